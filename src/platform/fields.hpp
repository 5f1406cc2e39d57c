// Field editors of the format engine: one field of I, F, E or G, read or
// written on its own. The number conversions of the card routines use these
// so every rule has one implementation.
#pragma once

#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>

namespace uio::fields {

// memcpy and memset that accept empty ranges (whose pointers may be null).
inline void copy_chars(char* to, const char* from, std::size_t n) {
  if (n) std::memcpy(to, from, n);
}
inline void fill_chars(char* to, char c, std::size_t n) {
  if (n) std::memset(to, c, n);
}

// Output: each writes exactly out.size() characters (the field width w).
// A value that does not fit, and a NaN or infinity, fills the field with
// asterisks and returns false.
bool write_i(std::span<char> out, std::int64_t value, int min_digits = -1);  // Iw or Iw.m
// Fw.d: d decimals rounded half away from zero on the exact binary value;
// the "0" before the point only when there is room, except that F2.0 of 0.3
// is "0." (a field shows at least one digit). The minus sign is kept as the
// Fortran run time keeps it: for -0.0, and for a negative value that rounds
// to zero ("-0.00"), which so needs room for it.
bool write_f(std::span<char> out, double value, int decimals);
// Ew.d (exp_digits < 0): "E+dd" up to 99, "+ddd" up to 999; Ew.dEe: "E", the
// sign and exactly e digits. A field too narrow for the exponent is asterisks.
bool write_e(std::span<char> out, double value, int decimals, int exp_digits = -1);
bool write_g(std::span<char> out, double value, int decimals);  // Gw.d

// Input, as formatted READ takes a field of w columns (the view is the field).
// Status: 0, kBadNumber for a bad character, kOutOfRange for a value outside
// -2147483647..2147483647 (so "-2147483648" fails).
int read_i(std::string_view field, std::int32_t& value);
// Fw.d input: blanks ignored, an all-blank field reads 0, without a written point
// the last d digits are the fraction, an exponent starts with E, D or a sign
// directly after the digits. A field that is only "+", "-" or "." reads 0.
// The result is the nearest 4-byte (read_f4) or 8-byte (read_f8) real; a
// minus sign before digits that are all zero gives -0.0, as in the run time.
int read_f4(std::string_view field, int decimals, float& value);
int read_f8(std::string_view field, int decimals, double& value);

}  // namespace uio::fields
