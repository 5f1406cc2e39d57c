// Exported encoder entries: the driver `pk_g2pav_` and the bridge's encoder
// entry `pk_grib2`, which refuses templates the coder does not write and
// provides the work storage.
#include <cstdint>
#include <memory>
#include <new>
#include <vector>

#include "grib2/encoder.hpp"
#include "grib2/templates.hpp"
#include "platform/uio.hpp"
#include "volmar/grib2_encoder.h"

namespace g2 = volmar::grib2;

extern "C" void pk_g2pav_(const std::int32_t*, std::int32_t* jmax, std::int32_t* jmin, std::int32_t* lbit,
                          std::int32_t* nov, std::int32_t* misslx, float* a, std::int32_t* ia, std::int32_t* newbox,
                          std::int32_t* newboxp, const float* ain, const std::int32_t* iain, const std::int32_t* nx,
                          const std::int32_t* ny, const std::int32_t* idat, const std::int32_t* nidat,
                          const float* rdat, const std::int32_t* nrdat, std::int32_t* is0, const std::int32_t* ns0,
                          std::int32_t* is1, const std::int32_t* ns1, std::int32_t* is3, const std::int32_t* ns3,
                          std::int32_t* is4, const std::int32_t* ns4, std::int32_t* is5, const std::int32_t* ns5,
                          std::int32_t* is6, const std::int32_t* ns6, std::int32_t* is7, const std::int32_t* ns7,
                          std::int32_t* ib, std::int32_t* ibitmap, std::int32_t* ipack, const std::int32_t* nd5,
                          const std::int32_t* missp, const float* xmissp, const std::int32_t* misss,
                          const float* xmisss, const std::int32_t* inew, const std::int32_t* minpk,
                          std::int32_t* iclean, const std::int32_t* l3264b, std::int32_t* jer,
                          const std::int32_t* ndjer, std::int32_t* kjer) {
  g2::EncodeArgs e{jmax, jmin,  lbit, nov,    misslx, a,      ia,     newbox, newboxp, ain,    iain,    *nx,
                   *ny,  idat,  *nidat, rdat, *nrdat, is0,    *ns0,   is1,    *ns1,    is3,    *ns3,    is4,
                   *ns4, is5,   *ns5, is6,    *ns6,   is7,    *ns7,   ib,     *ibitmap, ipack, *nd5,    *missp,
                   *xmissp, *misss, *xmisss, *inew, *minpk, *iclean, *l3264b, jer,   *ndjer, *kjer};
  g2::pk_g2pav(e);
}

namespace {

void first_row(std::int32_t* jer, std::int32_t ndjer, std::int32_t& kjer, std::int32_t code) {
  if (ndjer < 1) return;
  jer[0] = code;
  jer[ndjer] = 2;
  kjer = 1;
}

}  // namespace

extern "C" void pk_grib2(const std::int32_t* kfildo, const float* ain, const std::int32_t* iain,
                         const std::int32_t* nx, const std::int32_t* ny, const std::int32_t* idat,
                         const std::int32_t* nidat, const float* rdat, const std::int32_t* nrdat, std::int32_t* is0,
                         const std::int32_t* ns0, std::int32_t* is1, const std::int32_t* ns1, std::int32_t* is3,
                         const std::int32_t* ns3, std::int32_t* is4, const std::int32_t* ns4, std::int32_t* is5,
                         const std::int32_t* ns5, std::int32_t* is6, const std::int32_t* ns6, std::int32_t* is7,
                         const std::int32_t* ns7, std::int32_t* ib, std::int32_t* ibitmap, std::int32_t* ipack,
                         const std::int32_t* nd5, const std::int32_t* missp, const float* xmissp,
                         const std::int32_t* misss, const float* xmisss, const std::int32_t* inew,
                         const std::int32_t* minpk, std::int32_t* iclean, const std::int32_t* l3264b,
                         std::int32_t* jer, const std::int32_t* ndjer, std::int32_t* kjer) {
  const std::int32_t rows = *ndjer;
  for (std::int64_t k = 0; k < 2 * std::int64_t{rows}; ++k) jer[k] = 0;
  for (std::int32_t k = 0; k < 8 && k < rows; ++k) jer[k] = 100 * k;
  *kjer = rows < 8 ? rows : 8;
  const std::int32_t gds = *ns3 >= 13 ? is3[12] : -1, pds = *ns4 >= 8 ? is4[7] : -1,
                     drs = *ns5 >= 10 ? is5[9] : -1;
  if (g2::grid_template(gds) == nullptr || g2::product_template(pds) == nullptr ||
      (drs != 0 && drs != 2 && drs != 3)) {
    uio::printf_out("Unable to use PAV Pack library?\n");
    uio::printf_out("gdsTmpl : %ld , pdsTmpl %ld : drsTmpl %ld\n", static_cast<long>(gds), static_cast<long>(pds),
                    static_cast<long>(drs));
    first_row(jer, rows, *kjer, 0);
    return;
  }
  const std::int64_t nxy = std::int64_t{*nx} * *ny;
  if (*nx < 1 || *ny < 1 || nxy > INT32_MAX) {
    first_row(jer, rows, *kjer, 306);
    return;
  }
  // Work storage for the call, left uninitialised: only what is used is touched.
  struct Work {
    std::unique_ptr<std::int32_t[]> jmax, jmin, lbit, nov, misslx, ia, newbox, newboxp;
    std::unique_ptr<float[]> a;
  } w;
  try {
    const auto n = static_cast<std::size_t>(nxy);
    for (auto* p : {&w.jmax, &w.jmin, &w.lbit, &w.nov, &w.misslx, &w.ia, &w.newbox, &w.newboxp})
      *p = std::make_unique_for_overwrite<std::int32_t[]>(n);
    w.a = std::make_unique_for_overwrite<float[]>(n);
  } catch (const std::bad_alloc&) {
    first_row(jer, rows, *kjer, 3001);
    return;
  }
  pk_g2pav_(kfildo, w.jmax.get(), w.jmin.get(), w.lbit.get(), w.nov.get(), w.misslx.get(), w.a.get(), w.ia.get(),
            w.newbox.get(), w.newboxp.get(), ain, iain, nx, ny, idat, nidat, rdat, nrdat, is0, ns0, is1, ns1, is3,
            ns3, is4, ns4, is5, ns5, is6, ns6, is7, ns7, ib, ibitmap, ipack, nd5, missp, xmissp, misss, xmisss, inew,
            minpk, iclean, l3264b, jer, ndjer, kjer);
}

extern "C" void pk_grib2_(const std::int32_t* kfildo, const float* ain, const std::int32_t* iain,
                          const std::int32_t* nx, const std::int32_t* ny, const std::int32_t* idat,
                          const std::int32_t* nidat, const float* rdat, const std::int32_t* nrdat,
                          std::int32_t* is0, const std::int32_t* ns0, std::int32_t* is1, const std::int32_t* ns1,
                          std::int32_t* is3, const std::int32_t* ns3, std::int32_t* is4, const std::int32_t* ns4,
                          std::int32_t* is5, const std::int32_t* ns5, std::int32_t* is6, const std::int32_t* ns6,
                          std::int32_t* is7, const std::int32_t* ns7, std::int32_t* ib, std::int32_t* ibitmap,
                          std::int32_t* ipack, const std::int32_t* nd5, const std::int32_t* missp,
                          const float* xmissp, const std::int32_t* misss, const float* xmisss,
                          const std::int32_t* inew, const std::int32_t* minpk, std::int32_t* iclean,
                          const std::int32_t* l3264b, std::int32_t* jer, const std::int32_t* ndjer,
                          std::int32_t* kjer) {
  pk_grib2(kfildo, ain, iain, nx, ny, idat, nidat, rdat, nrdat, is0, ns0, is1, ns1, is3, ns3, is4, ns4, is5, ns5,
           is6, ns6, is7, ns7, ib, ibitmap, ipack, nd5, missp, xmissp, misss, xmisss, inew, minpk, iclean, l3264b,
           jer, ndjer, kjer);
}
