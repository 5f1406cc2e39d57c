// Storage and initial values of the file layer's shared records. The initial
// values are constant data: they hold from process start without any call.
#include "volmar/files_records.h"

#include <cstddef>

namespace {

constexpr volmar_updaio initial_updaio() {
  volmar_updaio r{};
  for (auto& e : r.UPRECL) e = -1;
  r.MUPRECL = 256;
  return r;
}

}  // namespace

extern "C" {
alignas(32) constinit volmar_updaio updaio_ = initial_updaio();
alignas(32) constinit volmar_ufiles ufiles_ = {256, {}};
alignas(32) volmar_uunits uunits_ = {};
}

static_assert(sizeof(volmar_updaio) == 4 * (6 + 256 + 1));
static_assert(offsetof(volmar_updaio, UPRECL) == 24 && offsetof(volmar_updaio, MUPRECL) == 1048);
static_assert(sizeof(volmar_ufiles) == 4 * 257 && offsetof(volmar_ufiles, IFILES) == 4);
static_assert(sizeof(volmar_uunits) == 24);
