// Writers of packed data: simple packing, the bitmap, and complex packing
// with its group descriptors (sections 6 and 7, and octets 32-49 of section 5).
#pragma once

#include <cstdint>

#include "grib2/groups.hpp"

namespace volmar::grib2 {

// A message being written: its words and the cursor.
struct MessageCursor {
  std::int32_t* ipack;
  std::int32_t nd5;
  std::int32_t& locn;
  std::int32_t& ipos;
  std::int32_t l3264b;
};

// Zero bits up to the next octet boundary.
std::int32_t fill_octet(MessageCursor m, std::int32_t& ier);

// The nval values of ia with the smallest common width (0 when none is above
// 0), then zero bits to the next octet. 0, or 1 with 706 or the bit writer's code.
// `top`, when not -1, is the largest of the values, known to the caller.
std::int32_t pk_smple(MessageCursor m, const std::int32_t* ia, std::int32_t nval, std::int32_t& ibit,
                      std::int32_t& ier, std::int32_t top = -1);

// The lowest bit of each ib(0..nxy-1), then zero bits to the next octet; 605 when they do not fit.
std::int32_t pk_bmap(MessageCursor m, const std::int32_t* ib, std::int32_t nxy, std::int32_t& ier);

// Each group's values with its width. 0, or 1 with 2, 3 or 705.
std::int32_t pk_c7(MessageCursor m, const std::int32_t* ia, const std::int32_t* nov, const std::int32_t* lbit,
                   std::int32_t lx, std::int32_t& ncount, std::int32_t& ier);

// Complex packing of ia(0..nxy-1), changed in place. `mask` gives missing
// points (nullptr: in-band, the values MISSP and MISSS). Writes octets 32-49
// of section 5 at (locn5_32, ipos5_32). 0 (a warning may stand in `ier`) or 1.
struct ComplexArgs {
  std::int32_t* is5;
  std::int32_t ns5;
  const std::int32_t* is7;
  std::int32_t ns7;
  std::int32_t inc, minpk, missp, misss;
  std::int32_t locn5_32, ipos5_32;
  const std::uint8_t* mask;
};
std::int32_t pk_cmplx(MessageCursor m, std::int32_t* ia, std::int32_t nxy, const ComplexArgs& c,
                      const GroupArrays& g, std::int32_t& ibit, std::int32_t& ier);

}  // namespace volmar::grib2
