// Lane-wise minimum and maximum of four 32-bit integers with SSE2 alone
// (SSE4.1's pminsd and pmaxsd are not assumed).
#pragma once

#if defined(__SSE2__)
#include <emmintrin.h>

namespace volmar::grib2 {

inline __m128i min4(__m128i a, __m128i b) {
  const __m128i more = _mm_cmpgt_epi32(a, b);
  return _mm_or_si128(_mm_and_si128(more, b), _mm_andnot_si128(more, a));
}

inline __m128i max4(__m128i a, __m128i b) {
  const __m128i more = _mm_cmpgt_epi32(a, b);
  return _mm_or_si128(_mm_and_si128(more, a), _mm_andnot_si128(more, b));
}

}  // namespace volmar::grib2
#endif
