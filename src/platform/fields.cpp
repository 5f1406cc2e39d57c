// Field editors: one I, F, E or G field written or read on its own. The format
// engine edits every numeric field through these, and the card routines'
// number conversions call them directly, so each rule lives in one place.
#include "platform/fields.hpp"

#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "platform/uio.hpp"

namespace uio::fields {
namespace {

bool stars(std::span<char> out) {
  fill_chars(out.data(), '*', out.size());
  return false;
}

// Writes the decimal digits of `v` backwards ending just before `end`; returns
// the first digit written.
char* put_digits(char* end, std::uint64_t v) {
  do {
    *--end = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v != 0);
  return end;
}

constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                             1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr std::uint64_t kPow10Int[] = {1ULL,
                                       10ULL,
                                       100ULL,
                                       1000ULL,
                                       10000ULL,
                                       100000ULL,
                                       1000000ULL,
                                       10000000ULL,
                                       100000000ULL,
                                       1000000000ULL,
                                       10000000000ULL,
                                       100000000000ULL,
                                       1000000000000ULL,
                                       10000000000000ULL,
                                       100000000000000ULL,
                                       1000000000000000ULL};

// True when `a` (> 0) lies exactly halfway between two multiples of 10^-d
// (d < 0: of 10^|d|). With a = m * 2^e and m odd: for d >= 0 that is exactly
// e == -(d+1), since a * 10^(d+1) = m * 5^(d+1) is then an odd multiple of 5;
// for d < 0 also e == -(d+1), and 5^|d| must divide m.
bool is_tie(double a, int d) {
  int e2 = 0;
  double m = std::frexp(a, &e2);  // a = m * 2^e2, 0.5 <= m < 1
  auto mant = static_cast<std::uint64_t>(std::ldexp(m, 53));
  if (mant == 0) return false;
  int e = e2 - 53;
  while ((mant & 1) == 0) {
    mant >>= 1;
    ++e;
  }
  if (e != -(d + 1)) return false;
  if (d >= 0) return true;
  std::uint64_t p5 = 1;
  for (int k = 0; k < -d; ++k) {
    if (p5 > mant / 5) return false;  // 5^|d| > m
    p5 *= 5;
  }
  return mant % p5 == 0;
}

// Adds one unit in the last digit of the decimal digits in `s` (a "." is
// skipped); a carry out of the first digit puts a "1" in front.
void increment(std::string& s) {
  for (std::size_t i = s.size(); i-- > 0;) {
    if (s[i] == '.') continue;
    if (s[i] != '9') {
      ++s[i];
      return;
    }
    s[i] = '0';
  }
  s.insert(s.begin(), '1');
}

// Conversion text of the slow paths, reused by the thread; sized per call.
std::string& scratch() {
  thread_local std::string s;
  return s;
}

// printf into `s`, sized for any precision.
void print_to(std::string& s, const char* fmt, int prec, double a, std::size_t cap) {
  s.resize(cap);
  int n = std::snprintf(s.data(), s.size(), fmt, prec, a);
  s.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
}

// The digits of |x| rounded half away from zero to d decimals, split at the
// point: int_part holds the integer digits ("" when zero), frac_part d digits.
// Both point into `buf` (fast path) or into the thread's scratch text.
struct Fixed {
  std::string_view int_part, frac_part;
};

Fixed fixed_digits(double a, int d, char* buf, std::size_t cap) {
  Fixed r;
  if (d <= 15 && a * kPow10[d] < 4.0e15) {
    // Fast path: a * 10^d carries one rounding error of at most half an ulp; the
    // rounding decision taken on it is exact unless the fraction lies within
    // that error of one half.
    double s = a * kPow10[d];
    double fl = std::floor(s);
    double f = s - fl;
    double margin = s * 0x1p-51 + 0x1p-1000;
    // An exact tie (common for 4-byte reals) is representable here, so the
    // product is exact and the tie goes up.
    bool tie = std::fabs(f - 0.5) <= margin && is_tie(a, d);
    if (tie || std::fabs(f - 0.5) > margin) {
      auto n = static_cast<std::uint64_t>(fl) + (tie || f > 0.5 ? 1 : 0);
      std::uint64_t ip = n / kPow10Int[d], fp = n % kPow10Int[d];
      char* end = buf + cap;
      char* p = end;
      for (int i = 0; i < d; ++i) {
        *--p = static_cast<char>('0' + fp % 10);
        fp /= 10;
      }
      char* fstart = p;
      char* istart = ip ? put_digits(p, ip) : p;
      r.int_part = {istart, static_cast<std::size_t>(fstart - istart)};
      r.frac_part = {fstart, static_cast<std::size_t>(end - fstart)};
      return r;
    }
  }
  // Exact path: printf gives the correctly rounded digits of the exact binary
  // value (ties to even). At a true tie the exact expansion ends one digit
  // further, in a 5: print that, drop the 5 and round up by hand.
  bool tie = a != 0 && is_tie(a, d);
  std::string& s = scratch();
  int prec = tie ? d + 1 : d;
  print_to(s, "%.*f", prec, a, 320 + static_cast<std::size_t>(prec));
  if (tie) {
    s.pop_back();
    if (s.back() == '.') s.pop_back();
    increment(s);
  }
  std::string_view all(s);
  std::size_t dot = d > 0 ? all.find('.') : all.size();
  std::string_view ip = all.substr(0, dot);
  r.frac_part = d > 0 ? all.substr(dot + 1) : std::string_view{};
  r.int_part = ip == "0" ? std::string_view{} : ip;
  return r;
}

// The first n (>= 1) significant digits of a (>= 0) rounded half away from
// zero, and the decimal exponent of the first: a ~ 0.d1d2...dn * 10^(exp10+1).
// The digits are in the thread's scratch text.
std::string_view significant_digits(double a, int n, int& exp10) {
  std::string& s = scratch();
  auto cap = static_cast<std::size_t>(n) + 16;
  print_to(s, "%.*e", n - 1, a, cap);
  std::size_t epos = s.find('e');
  exp10 = std::atoi(s.c_str() + epos + 1);
  // A tie at digit n+1 (ties to even only goes the right way after a 9, and a
  // carry past a 9 changes the exponent, which a tie cannot: see is_tie).
  if (a != 0 && is_tie(a, n - 1 - exp10)) {
    print_to(s, "%.*e", n, a, cap + 1);
    s.resize(s.find('e') - 1);  // the digits without the final 5
    std::size_t before = s.size();
    increment(s);
    if (s.size() > before) ++exp10;  // 9.99 became 10.00
    epos = s.size();
  }
  std::size_t k = 0;
  for (std::size_t i = 0; i < epos; ++i)
    if (s[i] != '.') s[k++] = s[i];
  s.resize(std::min(k, static_cast<std::size_t>(n)));
  return s;
}
}  // namespace

bool write_i(std::span<char> out, std::int64_t value, int min_digits) {
  const std::size_t w = out.size();
  char tmp[24];
  char* end = tmp + sizeof tmp;
  bool neg = value < 0;
  std::uint64_t mag = neg ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
  char* p = end;
  if (!(min_digits == 0 && mag == 0)) p = put_digits(end, mag);  // Iw.0 of zero is all blanks
  std::size_t ndig = static_cast<std::size_t>(end - p);
  std::size_t digits = min_digits > 0 ? std::max(ndig, static_cast<std::size_t>(min_digits)) : ndig;
  std::size_t need = digits + (neg ? 1 : 0);
  if (need > w) return stars(out);
  std::size_t lead = w - need;
  fill_chars(out.data(), ' ', lead);
  char* q = out.data() + lead;
  if (neg) *q++ = '-';
  fill_chars(q, '0', digits - ndig);
  q += digits - ndig;
  copy_chars(q, p, ndig);
  return true;
}

bool write_f(std::span<char> out, double value, int decimals) {
  const std::size_t w = out.size();
  if (!std::isfinite(value) || decimals < 0) return stars(out);
  const double a = std::fabs(value);
  const auto d = static_cast<std::size_t>(decimals);
  // The sign follows the run time: also -0.0 and a negative value that rounds
  // to zero keep it, so -0.001 is "-.00" in F4.2 and does not fit in F3.2.
  const bool neg = std::signbit(value);
  // Quick rejects: the point, the decimals and the sign alone, or the integer
  // digits alone, cannot fit.
  if (d + 1 + (neg ? 1 : 0) > w || (w <= 22 && a >= kPow10[w])) return stars(out);
  char buf[40];
  Fixed f = fixed_digits(a, decimals, buf, sizeof buf);
  // Without decimals a value below one keeps its "0" ("0." in F2.0): a field
  // needs at least one digit.
  const bool zero_needed = f.int_part.empty() && d == 0;
  std::size_t need = f.int_part.size() + 1 + d + (neg ? 1 : 0) + (zero_needed ? 1 : 0);
  if (need > w) return stars(out);
  const bool lead_zero = zero_needed || (f.int_part.empty() && need < w);
  if (lead_zero && !zero_needed) ++need;
  char* q = out.data();
  fill_chars(q, ' ', w - need);
  q += w - need;
  if (neg) *q++ = '-';
  if (lead_zero) *q++ = '0';
  copy_chars(q, f.int_part.data(), f.int_part.size());
  q += f.int_part.size();
  *q++ = '.';
  copy_chars(q, f.frac_part.data(), d);
  return true;
}

bool write_e(std::span<char> out, double value, int decimals, int exp_digits) {
  const std::size_t w = out.size();
  if (!std::isfinite(value) || decimals <= 0) return stars(out);
  const double a = std::fabs(value);
  const bool neg = std::signbit(value);
  const auto nd = static_cast<std::size_t>(decimals);
  // Exponent text: Ew.d gives E+dd up to 99, +ddd up to 999; Ew.dEe gives E,
  // the sign and exactly e digits, and a field of asterisks when they do not hold it.
  const std::size_t ne = exp_digits < 0 ? 4 : 2 + static_cast<std::size_t>(exp_digits);
  if ((neg ? 1 : 0) + 1 + nd + ne > w) return stars(out);
  int exp10 = 0;
  std::string_view digits = significant_digits(a, decimals, exp10);
  const int expo = a == 0 ? 0 : exp10 + 1;  // 0.ddd form
  unsigned mag = static_cast<unsigned>(expo < 0 ? -expo : expo);
  char ex[8];  // the exponent's digits, backwards
  std::size_t nx = 0;
  do {
    ex[nx++] = static_cast<char>('0' + mag % 10);
    mag /= 10;
  } while (mag != 0);
  bool letter = true;
  std::size_t width = 2;
  if (exp_digits < 0) {
    if (nx > 3) return stars(out);
    if (nx == 3) letter = false, width = 3;
  } else {
    if (nx > static_cast<std::size_t>(exp_digits)) return stars(out);
    width = static_cast<std::size_t>(exp_digits);
  }
  std::size_t need = (neg ? 1 : 0) + 1 + nd + (letter ? 1 : 0) + 1 + width;
  if (need > w) return stars(out);
  const bool lead_zero = need < w;
  if (lead_zero) ++need;
  char* q = out.data();
  fill_chars(q, ' ', w - need);
  q += w - need;
  if (neg) *q++ = '-';
  if (lead_zero) *q++ = '0';
  *q++ = '.';
  copy_chars(q, digits.data(), nd);
  q += nd;
  if (letter) *q++ = 'E';
  *q++ = expo < 0 ? '-' : '+';
  fill_chars(q, '0', width - nx);
  q += width - nx;
  while (nx) *q++ = ex[--nx];
  return true;
}

bool write_g(std::span<char> out, double value, int decimals) {
  const std::size_t w = out.size();
  if (!std::isfinite(value) || decimals <= 0) return stars(out);
  // F form in w-4 columns plus 4 blanks when 0.1 <= |x| < 10^d after rounding
  // to d significant digits (zero too), else Ew.d.
  int k = 1;
  if (value != 0) {
    if (static_cast<std::size_t>(decimals) + 2 > w) return stars(out);  // fits in neither form
    int exp10 = 0;
    significant_digits(std::fabs(value), decimals, exp10);
    k = exp10 + 1;
    if (k < 0 || k > decimals) return write_e(out, value, decimals);
  }
  if (w < 4) return stars(out);
  bool ok = write_f(out.first(w - 4), value, decimals - k);
  fill_chars(out.data() + w - 4, ok ? ' ' : '*', 4);
  return ok;
}

// The integer and real readers are hot: the card reader meets them on every
// card, and the linker keeps hot code together, clear of the cold paths.
[[gnu::hot]] int read_i(std::string_view field, std::int32_t& value) {
  bool neg = false, sign = false, digit = false;
  std::int64_t mag = 0;
  for (char c : field) {
    if (c == ' ') continue;
    if (c == '+' || c == '-') {
      if (sign || digit) return kBadNumber;
      sign = true;
      neg = c == '-';
    } else if (c >= '0' && c <= '9') {
      digit = true;
      if (mag <= 2147483647) mag = mag * 10 + (c - '0');
    } else {
      return kBadNumber;
    }
  }
  if (sign && !digit) return kBadNumber;
  if (mag > 2147483647) return kOutOfRange;
  value = static_cast<std::int32_t>(neg ? -mag : mag);
  return kOk;
}

namespace {

// An F/E/G/D input field as its significant digits and a power of ten.
struct RealDigits {
  std::size_t count = 0;  // significant digits (leading zeros carry nothing)
  long scale = 0;         // the value is digits x 10^scale
  bool negative = false;  // with no digits: "-0.0" is -0.0, a lone "-" reads +0
};

// Scans a field, handing each significant digit to `digit` (which returns
// false for one it does not keep; the digits it drops count in the scale).
// Returns the status.
template <class Digit>
int scan_real(std::string_view field, int decimals, RealDigits& digits, Digit digit) {
  enum { Mant, Exp } part = Mant;
  bool neg = false, sign = false, point = false, mant_digit = false;
  bool exp_intro = false, exp_sign = false, exp_digit = false, exp_neg = false;
  long frac_digits = 0, exp = 0, dropped = 0;
  std::size_t n = 0;
  for (char c : field) {
    if (c == ' ') continue;
    if (part == Mant) {
      if (c >= '0' && c <= '9') {
        mant_digit = true;
        if (point) ++frac_digits;
        if (n == 0 && c == '0') continue;  // leading zeros carry nothing
        if (digit(n, c))
          ++n;
        else
          ++dropped;  // beyond any precision that matters
      } else if (c == '.') {
        if (point) return kBadNumber;
        point = true;
      } else if ((c == '+' || c == '-') && !sign && !mant_digit && !point) {
        sign = true;
        neg = c == '-';
      } else if (c == 'E' || c == 'e' || c == 'D' || c == 'd') {
        if (!mant_digit) return kBadNumber;
        part = Exp;
        exp_intro = true;
      } else if ((c == '+' || c == '-') && mant_digit) {
        part = Exp;
        exp_sign = true;
        exp_neg = c == '-';
      } else {
        return kBadNumber;
      }
    } else {
      if (c >= '0' && c <= '9') {
        exp_digit = true;
        if (exp < 100000) exp = exp * 10 + (c - '0');
      } else if ((c == '+' || c == '-') && exp_intro && !exp_sign && !exp_digit) {
        exp_sign = true;
        exp_neg = c == '-';
      } else {
        return kBadNumber;
      }
    }
  }
  if (part == Exp && !exp_digit) return kBadNumber;
  if (n == 0) {
    digits = {0, 0, neg && mant_digit};
    return kOk;
  }
  digits = {n, (exp_neg ? -exp : exp) - (point ? frac_digits : decimals) + dropped, neg};
  return kOk;
}

// The field as "digits e exponent" text for strtod/strtof (the sign before
// the digits), for fields beyond the short form; `text` holds `cap` + 1
// characters.
void real_text(std::string_view field, int decimals, char* text, std::size_t cap) {
  RealDigits digits;
  char* d = text + 1;  // room for the sign
  scan_real(field, decimals, digits, [&](std::size_t n, char c) {
    if (n + 1 >= cap - 32) return false;
    d[n] = c;
    return true;
  });
  std::size_t n = digits.count;
  // "e<scale>" after the digits; the text keeps 32 characters free for it.
  char exp_text[24];
  std::size_t e = sizeof exp_text;
  exp_text[--e] = '\0';
  const long scale = digits.scale;
  unsigned long mag = scale < 0 ? 0UL - static_cast<unsigned long>(scale) : static_cast<unsigned long>(scale);
  do {
    exp_text[--e] = static_cast<char>('0' + mag % 10);
    mag /= 10;
  } while (mag != 0);
  if (scale < 0) exp_text[--e] = '-';
  exp_text[--e] = 'e';
  char* at = d;
  if (digits.negative) {
    *--at = '-';
    ++n;
  }
  std::memmove(text, at, n);
  std::memcpy(text + n, exp_text + e, sizeof exp_text - e);
}

}  // namespace

namespace {

// Whether the double x, rounded to float, gives the float nearest the decimal
// value x was rounded from: always, except when x lies exactly halfway between
// two floats, where the decimal value may lie on either side. Such an x goes to
// the C library's correctly rounded conversion.
bool float_once(double x) {
  constexpr std::uint64_t kBelow = (std::uint64_t{1} << 29) - 1;  // fraction bits a float lacks
  return (std::bit_cast<std::uint64_t>(x) & kBelow) != (kBelow + 1) / 2;
}

// Powers of ten that a double holds exactly.
constexpr double kExactPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                   1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// The digits are taken straight from the field; only a field beyond the short
// form below is written out as text for the C library's conversion.
// The commonest field first: digits with at most one point, no sign, blank or
// exponent, at most 15 significant digits. Read as the general scan below
// would read it (the same digits, power of ten and one rounding); false for
// any other field, which the general scan then reads.
template <class T>
bool read_plain_real(std::string_view field, int decimals, T& value) {
  std::uint64_t m = 0;
  std::size_t n = 0;
  long frac_digits = 0;
  bool point = false, digit = false;
  for (char c : field) {
    if (c >= '0' && c <= '9') {
      digit = true;
      if (point) ++frac_digits;
      if (n == 0 && c == '0') continue;  // leading zeros carry nothing
      if (++n > 15) return false;
      m = m * 10 + static_cast<unsigned>(c - '0');
    } else if (c == '.' && !point) {
      point = true;
    } else {
      return false;
    }
  }
  if (!digit) return false;
  if (n == 0) {
    value = T(0);
    return true;
  }
  const long scale = point ? -frac_digits : -static_cast<long>(decimals);
  if (scale < -22 || scale > 22) return false;
  const double x = scale >= 0 ? static_cast<double>(m) * kExactPowers[scale] : static_cast<double>(m) / kExactPowers[-scale];
  if constexpr (sizeof(T) == sizeof(float))
    if (!float_once(x)) return false;
  value = static_cast<T>(x);  // at most 1e37: within a float
  return true;
}

template <class T>
[[gnu::hot]] int read_real(std::string_view field, int decimals, T& value) {
  if (read_plain_real(field, decimals, value)) return kOk;
  RealDigits digits;
  std::uint64_t m = 0;
  if (int st = scan_real(field, decimals, digits, [&m](std::size_t n, char c) {
        if (n < 15) m = m * 10 + static_cast<unsigned>(c - '0');
        return true;
      }))
    return st;
  if (digits.count == 0) {
    value = digits.negative ? -T(0) : T(0);
    return kOk;
  }
  // The usual short field: at most 15 digits (exact in a double) and a power
  // of ten that a double holds exactly. One multiplication or division is then
  // rounded once, so the double is the nearest one; rounding that to float
  // gives the nearest float unless the double is a float midpoint.
  if (digits.count <= 15 && digits.scale >= -22 && digits.scale <= 22) {
    double x = static_cast<double>(m);
    x = digits.scale >= 0 ? x * kExactPowers[digits.scale] : x / kExactPowers[-digits.scale];
    if (digits.negative) x = -x;
    if constexpr (sizeof(T) == sizeof(float)) {
      if (std::fabs(x) <= static_cast<double>(std::numeric_limits<float>::max()) && float_once(x)) {
        value = static_cast<float>(x);
        return kOk;
      }
    } else {
      value = x;
      return kOk;
    }
  }
  char text[800];
  real_text(field, decimals, text, sizeof text - 1);
  errno = 0;
  T v;
  if constexpr (sizeof(T) == sizeof(float))
    v = std::strtof(text, nullptr);
  else
    v = std::strtod(text, nullptr);
  if (errno == ERANGE && std::isinf(v)) return kOutOfRange;
  value = v;
  return kOk;
}

}  // namespace

[[gnu::hot]] int read_f4(std::string_view field, int decimals, float& value) {
  return read_real(field, decimals, value);
}
int read_f8(std::string_view field, int decimals, double& value) { return read_real(field, decimals, value); }

}  // namespace uio::fields
