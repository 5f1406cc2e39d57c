// Fields of 0 to 32 bits at a template routine's cursor, through the coder's
// bit reader and writer.
#pragma once

#include <cstdint>

#include "grib2/templates.hpp"

extern "C" {
std::int32_t unpkbg_(std::int32_t* kfildo, std::int32_t* ipack, std::int32_t* nd5, std::int32_t* loc,
                     std::int32_t* ipos, std::int32_t* nvalue, std::int32_t* nbit, std::int32_t* l3264b,
                     std::int32_t* ier);
std::int32_t pkbg_(std::int32_t* kfildo, std::int32_t* ipack, std::int32_t* nd5, std::int32_t* loc,
                   std::int32_t* ipos, std::int32_t* nvalue, std::int32_t* nbit, std::int32_t* l3264b,
                   std::int32_t* ier);
}

namespace volmar::grib2 {

inline std::int32_t read_bits(BitCursor& c, std::int32_t& value, std::int32_t nbit, std::int32_t& ier) {
  return unpkbg_(&c.kfildo, c.ipack, &c.nd5, &c.locn, &c.ipos, &value, &nbit, &c.l3264b, &ier);
}

inline std::int32_t write_bits(BitCursor& c, std::int32_t value, std::int32_t nbit, std::int32_t& ier) {
  return pkbg_(&c.kfildo, c.ipack, &c.nd5, &c.locn, &c.ipos, &value, &nbit, &c.l3264b, &ier);
}

}  // namespace volmar::grib2
