// The GRIB2 encoder: one field packed into a new message, or appended to the
// message the previous call built in the same words.
#pragma once

#include <cstdint>

namespace volmar::grib2 {

// The arguments of `pk_g2pav_`, in its order.
struct EncodeArgs {
  std::int32_t *jmax, *jmin, *lbit, *nov, *misslx;  // work of complex packing, NX x NY each
  float* a;                                          // work: the real field
  std::int32_t* ia;                                  // work: the integer field (may be a's storage)
  std::int32_t *newbox, *newboxp;                    // work of group splitting
  const float* ain;
  const std::int32_t* iain;
  std::int32_t nx, ny;
  const std::int32_t* idat;
  std::int32_t nidat;
  const float* rdat;
  std::int32_t nrdat;
  std::int32_t *is0, ns0, *is1, ns1, *is3, ns3, *is4, ns4, *is5, ns5, *is6, ns6, *is7, ns7;
  std::int32_t* ib;
  std::int32_t& ibitmap;
  std::int32_t* ipack;
  std::int32_t nd5;
  std::int32_t missp;
  float xmissp;
  std::int32_t misss;
  float xmisss;
  std::int32_t new_message;
  std::int32_t minpk;
  std::int32_t& iclean;
  std::int32_t l3264b;
  std::int32_t* jer;
  std::int32_t ndjer;
  std::int32_t& kjer;
  bool a_scratch = false;  // a is work storage of the call alone: nothing reads it after
};

void pk_g2pav(EncodeArgs& e);

}  // namespace volmar::grib2
