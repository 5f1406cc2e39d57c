// Exported entries of the encoder's data preparation.
#include "grib2/prepare.hpp"
#include "volmar/grib2_encoder.h"

namespace g2 = volmar::grib2;

// Gives the data preparation a C interface in which every argument arrives as a pointer. Each
// entry turns scalar pointers into values or references, runs the matching routine on the caller's
// own arrays, and copies the results held in a local struct back out. No state is kept between
// calls. The integer first in the two packing tests and in prepr_ is unnamed and unused, and stays
// for the argument order.
extern "C" std::int32_t prepr_(const std::int32_t*, float* a, std::int32_t* ia, std::int32_t* ib,
                               const std::int32_t* nx, const std::int32_t* ny, std::int32_t* nval,
                               std::int32_t* iclean, std::int32_t* ibitmap, std::int32_t* is5,
                               const std::int32_t* ns5, std::int32_t* is6, const std::int32_t* ns6,
                               std::int32_t* is7, const std::int32_t* ns7, const std::int32_t* id,
                               const std::int32_t* ie, std::int32_t* mina, float* xmina, const std::int32_t* missp,
                               const std::int32_t* misss, const float* xmissp, const float* xmisss,
                               const std::int32_t* minpk, std::int32_t* ipkopt, std::int32_t* iwork,
                               std::int32_t* ier, std::int32_t* jer, const std::int32_t* ndjer, std::int32_t* kjer) {
  // The initializers follow the member order of FieldToPack, so a member added or moved there must
  // be matched here. The last three members keep their defaults; a null source means a already
  // holds the field.
  g2::FieldToPack f{a,    ia,   ib,   *nx,   *ny, *iclean, *ibitmap, is5,     *ns5,    is6,     *ns6,  is7,
                    *ns7, *id,  *ie,  *missp, *misss, *xmissp, *xmisss, *minpk, iwork};
  g2::Prepared out;
  // The results below are copied out even when this returns 1; fields the preparation had not yet
  // set then carry the defaults of Prepared.
  const std::int32_t result = g2::prepr(f, out, *ier, g2::TraceList{jer, *ndjer, *kjer});
  *nval = out.nval;
  *mina = out.mina;
  *xmina = out.xmina;
  *ipkopt = out.ipkopt;
  return result;
}

extern "C" void pk_nomiss_(const std::int32_t*, std::int32_t* ia, std::int32_t* ib, const std::int32_t* nxy,
                           const std::int32_t* minpk, std::int32_t* first, std::int32_t* second_value,
                           std::int32_t* minimum, std::int32_t* numoctet, std::int32_t* second, std::int32_t* ier) {
  g2::SecondOrder s;
  // With no presence mask every point counts as present, so the 0 passed for missp marks no point.
  // The return value is dropped because ier carries the failure code.
  g2::second_order(ia, ib, nullptr, *nxy, *minpk, nullptr, 0, s, *ier);
  *first = s.first;
  *second_value = s.second;
  *minimum = s.minimum;
  *numoctet = s.numoctet;
  *second = s.pays ? 1 : 0;
}

extern "C" void pk_missp_(const std::int32_t*, std::int32_t* ia, std::int32_t* ib, std::int32_t* iwork,
                          const std::int32_t* nxy, const std::int32_t* missp, const std::int32_t* minpk,
                          std::int32_t* first, std::int32_t* second_value, std::int32_t* minimum,
                          std::int32_t* numoctet, std::int32_t* second, std::int32_t* ier) {
  g2::SecondOrder s;
  // Missing points are found by their value in ia, so a point equal to missp counts as missing
  // here.
  g2::second_order_inband(ia, ib, iwork, *nxy, *minpk, *missp, s, *ier);
  *first = s.first;
  *second_value = s.second;
  *minimum = s.minimum;
  *numoctet = s.numoctet;
  *second = s.pays ? 1 : 0;
}

extern "C" void boustro_flt_(float* a, const std::int32_t* nx, const std::int32_t* ny) {
  // With nx = 3 and ny = 2, 1 2 3 4 5 6 becomes 1 2 3 6 5 4; a second call restores the field.
  g2::reverse_alternate_rows(a, *nx, *ny);
}

extern "C" void boustro_int_(std::int32_t* ia, const std::int32_t* nx, const std::int32_t* ny) {
  g2::reverse_alternate_rows(ia, *nx, *ny);
}
