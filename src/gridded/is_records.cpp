// Preparation and release of the reader's section arrays and buffers.
#include <cstdlib>

#include "gridded/support.hpp"
#include "volmar/gridded_records.h"

namespace {
// Element counts of IS0..IS7: enough for every grid and product template the reader takes.
constexpr int kSectionSizes[8] = {16, 21, 7, 96, 130, 49, 6, 8};
}  // namespace

extern "C" void IS_Init(IS_dataType* IS) {
  for (int i = 0; i < 8; ++i) {
    IS->ns[i] = kSectionSizes[i];
    IS->is[i] = static_cast<int32_t*>(volmar::gridded::c_calloc(kSectionSizes[i], sizeof(int32_t)));
  }
  IS->nd2x3 = 0;
  IS->iain = nullptr;
  IS->ib = nullptr;
  IS->nidat = 0;
  IS->idat = nullptr;
  IS->nrdat = 0;
  IS->rdat = nullptr;
  IS->ipackLen = 0;
  IS->ipack = nullptr;
}

extern "C" void IS_Free(IS_dataType* IS) {
  for (int i = 0; i < 8; ++i) {
    std::free(IS->is[i]);
    IS->is[i] = nullptr;
    IS->ns[i] = 0;
  }
  std::free(IS->iain);
  std::free(IS->ib);
  std::free(IS->idat);
  std::free(IS->rdat);
  std::free(IS->ipack);
  IS->iain = IS->ib = IS->idat = IS->ipack = nullptr;
  IS->rdat = nullptr;
  IS->nd2x3 = IS->nidat = IS->nrdat = IS->ipackLen = 0;
}
