// Storage and initial values of the file layer's shared records. The initial
// values are constant data: they hold from process start without any call.
#include "volmar/files_records.h"

#include <cstddef>

namespace {

// Defines the storage of the file layer's records, each a C-linkage object aligned to 32 bytes.
// Records whose start values are not plain zeros or a short list are built by constexpr functions
// that zero the whole record and then set the fields that differ, so constinit can hold them to
// compile-time initialisation. The static assertions stop the build when a member's offset or a
// record's size changes.
constexpr volmar_updaio initial_updaio() {
  volmar_updaio r{};
  for (auto& e : r.UPRECL) e = -1;
  r.MUPRECL = 256;
  return r;
}

// N is taken from the array's own bound, so the whole field is filled and no terminating NUL is
// left.
template <std::size_t N>
constexpr void blank(char (&field)[N]) {
  for (auto& c : field) c = ' ';
}

constexpr volmar_udsatx initial_udsatx() {
  // Members not blanked below keep the zero given here.
  volmar_udsatx r{};
  blank(r.DSDDN), blank(r.DSDSN), blank(r.DSMEMB), blank(r.DSUNIT), blank(r.DSDISP), blank(r.DSRCFM);
  blank(r.DSALLC), blank(r.DSDORG), blank(r.DSVOL), blank(r.DSCVOL), blank(r.DSLABL), blank(r.DSOPCD);
  blank(r.DSINOT), blank(r.DSEROP);
  return r;
}

constexpr volmar_ufldcx initial_ufldcx() {
  volmar_ufldcx r{};
  for (auto& f : r.FILEX) blank(f);
  blank(r.DUNITX);
  return r;
}

}  // namespace

extern "C" {
alignas(32) constinit volmar_updaio updaio_ = initial_updaio();
alignas(32) constinit volmar_ufiles ufiles_ = {256, {}};
alignas(32) volmar_uunits uunits_ = {};
alignas(32) constinit volmar_udsatx udsatx_ = initial_udsatx();
alignas(32) constinit volmar_ufldcx ufldcx_ = initial_ufldcx();
alignas(32) volmar_udaiox udaiox_ = {1};
alignas(32) volmar_udacpx udacpx_ = {0, 1};
alignas(32) volmar_luns luns_ = {};
alignas(32) volmar_eunit eunit_ = {};
alignas(32) volmar_dsunts dsunts_ = {};
alignas(32) volmar_pudbug pudbug_ = {};
}

static_assert(sizeof(volmar_updaio) == 4 * (6 + 256 + 1));
// Six 4-byte words put UPRECL at 24, and its 256 entries take 1024 bytes, so MUPRECL follows at
// 1048.
static_assert(offsetof(volmar_updaio, UPRECL) == 24 && offsetof(volmar_updaio, MUPRECL) == 1048);
static_assert(sizeof(volmar_ufiles) == 4 * 257 && offsetof(volmar_ufiles, IFILES) == 4);
static_assert(sizeof(volmar_uunits) == 24);
static_assert(offsetof(volmar_udsatx, DSDDN) == 24 && offsetof(volmar_udsatx, DSUNIT) == 84);
static_assert(offsetof(volmar_udsatx, NDRECL) == 96 && offsetof(volmar_udsatx, DSALLC) == 148);
static_assert(offsetof(volmar_udsatx, DSEROP) == 173 && sizeof(volmar_udsatx) == 176);
static_assert(offsetof(volmar_ufldcx, LRECLX) == 800 && offsetof(volmar_ufldcx, DUNITX) == 1592);
static_assert(sizeof(volmar_ufldcx) == 1596);
static_assert(sizeof(volmar_udaiox) == 4 && sizeof(volmar_udacpx) == 8);
static_assert(sizeof(volmar_luns) == 24 && sizeof(volmar_dsunts) == 24);
static_assert(offsetof(volmar_eunit, KESTBL) == 28 && sizeof(volmar_eunit) == 32);
static_assert(offsetof(volmar_pudbug, PDBUG) == 12 && offsetof(volmar_pudbug, IPALL) == 92);
