// IEEE 754 single-precision patterns and reals, by arithmetic on the value
// (never by reinterpreting storage), so the coder gives the same results on
// any host; and the floor of a real.
#include <cmath>
#include <cstdint>
#include <limits>

#include "grib2/base.hpp"
#include "volmar/grib2.h"

namespace volmar::grib2 {

float rdi3e(std::uint32_t pattern) {
  const bool negative = (pattern >> 31) != 0;
  const int e = static_cast<int>((pattern >> 23) & 0xFF);
  const std::uint32_t m = pattern & 0x7FFFFF;
  double v;
  if (e == 255) {
    v = m != 0 ? std::numeric_limits<double>::quiet_NaN() : std::numeric_limits<double>::infinity();
  } else if (e == 0) {
    v = std::ldexp(static_cast<double>(m), -149);  // subnormal, or zero
  } else {
    v = std::ldexp(1.0 + std::ldexp(static_cast<double>(m), -23), e - 127);
  }
  return static_cast<float>(negative ? -v : v);  // -0.0 for the pattern with only the sign bit
}

std::uint32_t fmkieee(float a) {
  if (std::isnan(a)) return 0x7FC00000u;
  if (a == 0.0f) return 0;  // either sign
  const std::uint32_t sign = a < 0.0f ? 0x80000000u : 0;
  if (std::isinf(a)) return sign | 0x7F800000u;
  const double m = std::fabs(static_cast<double>(a));
  int x = 0;
  std::frexp(m, &x);
  const int e = x - 1;  // 2^e <= m < 2^(e+1)
  std::uint32_t field, fraction;
  if (e > 127) {
    field = 255;
    fraction = 0;
  } else if (e >= -126) {
    field = static_cast<std::uint32_t>(e + 127);
    fraction = static_cast<std::uint32_t>(std::round((std::ldexp(m, -e) - 1.0) * 8388608.0));
  } else {
    field = 0;
    fraction = static_cast<std::uint32_t>(std::round(std::ldexp(m, 149)));
  }
  // A fraction rounded up to 2^23 carries into the exponent field.
  return sign | ((field << 23) + fraction);
}

float flr(float value) { return std::floor(value); }

}  // namespace volmar::grib2

namespace g2 = volmar::grib2;

extern "C" {

float rdi3e_(std::int32_t* rieee) { return g2::rdi3e(static_cast<std::uint32_t>(*rieee)); }
float rdieee_(std::int32_t* rieee) { return g2::rdi3e(static_cast<std::uint32_t>(*rieee)); }
std::int32_t fmkieee_(float* a) { return static_cast<std::int32_t>(g2::fmkieee(*a)); }
float flr_(float* value) { return g2::flr(*value); }

}  // extern "C"
