// Fields of 0 to 32 bits at a template routine's cursor.
#pragma once

#include <cstdint>

#include "grib2/base.hpp"
#include "grib2/templates.hpp"

namespace volmar::grib2 {

inline std::int32_t read_bits(BitCursor& c, std::int32_t& value, std::int32_t nbit, std::int32_t& ier) {
  return unpkbg(c.ipack, c.nd5, c.locn, c.ipos, value, nbit, c.l3264b, ier);
}

inline std::int32_t write_bits(BitCursor& c, std::int32_t value, std::int32_t nbit, std::int32_t& ier) {
  return pkbg(c.ipack, c.nd5, c.locn, c.ipos, value, nbit, c.l3264b, ier);
}

}  // namespace volmar::grib2
