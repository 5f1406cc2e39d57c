// The base of the GRIB2 coder: bit fields at a word and bit cursor, section
// lengths, the end marker, IEEE single conversion, the trace list and the
// float-to-integer conversions every part of the coder uses.
//
// A message is an array of 32-bit words; octet k (from 1) is byte
// (k-1) mod 4 of word (k-1)/4, counted from the most significant end, so
// fields come out by shifts and masks whatever the host's byte order. A
// cursor is (LOC, IPOS): the word from 1 and the bit from 1 (most
// significant) to 32. Statuses and results are those of the exported
// routines in volmar/grib2.h.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace volmar::grib2 {

inline constexpr std::int32_t kGribWord = 1196575042;  // "GRIB"
inline constexpr std::int32_t kEndWord = 926365495;    // "7777"

// 2^w - 1 for w = 0..32, in 64 bits so 31 and 32 do not overflow.
constexpr std::uint64_t low_mask(std::int64_t w) { return w <= 0 ? 0 : w >= 64 ? ~0ULL : (1ULL << w) - 1; }

// Absolute bit offset (from 0) of a cursor, and back.
constexpr std::int64_t bit_offset(std::int32_t loc, std::int32_t ipos) {
  return (std::int64_t{loc} - 1) * 32 + (ipos - 1);
}
constexpr void set_cursor(std::int64_t offset, std::int32_t& loc, std::int32_t& ipos) {
  loc = static_cast<std::int32_t>(offset / 32 + 1);
  ipos = static_cast<std::int32_t>(offset % 32 + 1);
}
// Bits from the cursor to the end of word nd5 (negative past it).
constexpr std::int64_t bits_left(std::int32_t nd5, std::int32_t loc, std::int32_t ipos) {
  return std::int64_t{nd5} * 32 - bit_offset(loc, ipos);
}

std::int32_t unpkbg(const std::int32_t* ipack, std::int32_t nd5, std::int32_t& loc, std::int32_t& ipos,
                    std::int32_t& nvalue, std::int32_t nbit, std::int32_t l3264b, std::int32_t& ier);
std::int32_t pkbg(std::int32_t* ipack, std::int32_t nd5, std::int32_t& loc, std::int32_t& ipos, std::int32_t nvalue,
                  std::int32_t nbit, std::int32_t l3264b, std::int32_t& ier);
std::int32_t unpklx(const std::int32_t* ipack, std::int32_t ndx, std::int32_t& loc, std::int32_t& ipos,
                    std::int32_t* ic, std::int32_t nxy, std::int32_t nbit, std::int32_t l3264b, std::int32_t& ier);
std::int32_t pk_s7(std::int32_t* ipack, std::int32_t nd5, std::int32_t& locn, std::int32_t& ipos,
                   const std::int32_t* ia, std::int32_t nval, std::int32_t ibit, std::int32_t l3264b,
                   std::int32_t& ier);
void locpos(std::int32_t loc1, std::int32_t ipos1, std::int64_t nbytes, std::int32_t lbypwd, std::int32_t& loc,
            std::int32_t& ipos);
std::int32_t length(std::int32_t* ipack, std::int32_t nd5, std::int32_t l3264b, std::int32_t& loc1,
                    std::int32_t& ipos1, std::int32_t loc2, std::int32_t ipos2, std::int32_t& ier);
constexpr bool endomess(std::int32_t lnum, std::int32_t l3264b) { return lnum == kEndWord && l3264b != 64; }

float rdi3e(std::uint32_t pattern);
std::uint32_t fmkieee(float a);
float flr(float value);

// Appends (nerr, isevere) to the column-major trace list jer(ndjer, 2).
void trace(std::int32_t* jer, std::int32_t ndjer, std::int32_t& kjer, std::int32_t nerr, std::int32_t isevere);

// Float to int32 without undefined behaviour: NaN gives 0, values beyond the
// range the nearest bound. `to_int_trunc` drops the fraction, `to_int_round`
// rounds halves away from zero.
inline std::int32_t saturate(double v) {
  if (std::isnan(v)) return 0;
  if (v >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
  if (v <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(v);
}
inline std::int32_t to_int_trunc(double v) { return saturate(std::trunc(v)); }
inline std::int32_t to_int_round(double v) { return saturate(std::round(v)); }

// Reads fields from an absolute bit offset, a 64-bit window over two words
// at a time. The caller bounds the reads (per group or per run); the word
// after the last is read as zeros.
class BitReader {
 public:
  BitReader(const std::int32_t* words, std::int64_t nwords, std::int64_t offset)
      : w_(reinterpret_cast<const std::uint32_t*>(words)), n_(nwords), off_(offset) {}
  // The next nbit (0..32) bits as an unsigned value.
  std::uint32_t get(std::int32_t nbit) {
    if (nbit <= 0) return 0;
    const std::int64_t i = off_ >> 5;
    const std::uint64_t hi = w_[i];
    const std::uint64_t lo = i + 1 < n_ ? w_[i + 1] : 0;
    const std::uint64_t window = (hi << 32 | lo) << (off_ & 31);
    off_ += nbit;
    return static_cast<std::uint32_t>(window >> (64 - nbit));
  }
  void skip(std::int64_t nbits) { off_ += nbits; }
  std::int64_t offset() const { return off_; }

 private:
  const std::uint32_t* w_;
  std::int64_t n_;
  std::int64_t off_;
};

}  // namespace volmar::grib2
