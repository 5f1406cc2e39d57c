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

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <cstdint>
#include <limits>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// Appends fields of 0..32 bits at a word and bit cursor: they gather in a
// 64-bit accumulator and go out a word at a time; the bits before the
// cursor and after the last field stay as they were. The caller bounds the
// writes; the cursor's word is read only when it holds bits already.
class BitWriter {
 public:
  BitWriter(std::int32_t* ipack, std::int32_t locn, std::int32_t ipos)
      : first_(reinterpret_cast<std::uint32_t*>(ipack) + (locn - 1)), w_(first_), held_(ipos - 1), start_(ipos - 1) {
    if (held_ > 0) acc_ = std::uint64_t{*w_} >> (32 - held_);
  }
  // The n values of v at nbit bits each.
  void run(const std::int32_t* v, std::int64_t n, std::int32_t nbit) {
    const std::uint64_t mask = low_mask(nbit);
    std::int64_t k = 0;
    if (nbit <= 16) {
      // Two fields at a time: at most 32 bits join the 31 or fewer held.
      for (; k + 1 < n; k += 2)
        push((static_cast<std::uint32_t>(v[k]) & mask) << nbit | (static_cast<std::uint32_t>(v[k + 1]) & mask),
             2 * nbit);
    }
    for (; k < n; ++k) push(static_cast<std::uint32_t>(v[k]) & mask, nbit);
  }
  // The same for the n values of v less ref, which replace them.
  void run_less(std::int32_t* v, std::int64_t n, std::int32_t nbit, std::int32_t ref) {
    const std::uint64_t mask = low_mask(nbit);
    std::int64_t k = 0;
    if (nbit <= 16) {
      for (; k + 1 < n; k += 2) {
        v[k] -= ref;
        v[k + 1] -= ref;
        push((static_cast<std::uint32_t>(v[k]) & mask) << nbit | (static_cast<std::uint32_t>(v[k + 1]) & mask),
             2 * nbit);
      }
    }
    for (; k < n; ++k) {
      v[k] -= ref;
      push(static_cast<std::uint32_t>(v[k]) & mask, nbit);
    }
  }
  // Bits written since the start.
  std::int64_t written() const { return (w_ - first_) * 32 + held_ - start_; }
  // The last partial word merged with the bits after it; the cursor moved on.
  void finish(std::int32_t& locn, std::int32_t& ipos) {
    if (held_ > 0 && written() > 0) {
      const std::uint32_t keep = static_cast<std::uint32_t>(low_mask(32 - held_));
      *w_ = static_cast<std::uint32_t>(acc_ << (32 - held_)) | (*w_ & keep);
    }
    locn += static_cast<std::int32_t>(w_ - first_);
    ipos = held_ + 1;
  }

 private:
  void push(std::uint64_t bits, std::int32_t nbit) {
    acc_ = (acc_ << nbit) | bits;
    held_ += nbit;
    if (held_ >= 32) {
      held_ -= 32;
      *w_++ = static_cast<std::uint32_t>(acc_ >> held_);
      acc_ &= low_mask(held_);
    }
  }
  std::uint32_t* first_;
  std::uint32_t* w_;
  std::int32_t held_, start_;
  std::uint64_t acc_ = 0;
};

// Words i and i+1 as one 64-bit value, word i in the high half.
inline std::uint64_t word_pair(const std::uint32_t* w, std::int64_t i) {
  if constexpr (std::endian::native == std::endian::little) {
    std::uint64_t v;
    std::memcpy(&v, w + i, sizeof v);
    return v << 32 | v >> 32;
  } else {
    return std::uint64_t{w[i]} << 32 | w[i + 1];
  }
}

// Stores whole blocks of 32 values of nbit (1..31) bits from bit offset
// `off` in out, as many as fit in n values and in words before word nwords - 1,
// with shifts fixed per width; the number of values stored.
std::int64_t extract_blocks(const std::uint32_t* w, std::int64_t nwords, std::int64_t off, std::int32_t nbit,
                            std::int64_t n, std::uint32_t* out);

// What extract_widen_blocks makes of each value x it cuts: the float
// f = (x * scal2 + ref) * rs, stored in out, and the double f * mul + add,
// stored in wide; lo and hi take in the smallest and largest f's bits made
// to sort as integers (a negative's magnitude bits flipped).
struct WidenedRun {
  float scal2 = 1, ref = 0, rs = 1;
  double mul = 1, add = 0;
  float* out = nullptr;
  double* wide = nullptr;
  bool stream = false;  // wide, then 32-octet aligned, bypasses the cache; the caller fences
  std::int32_t lo = 0, hi = 0;
};

// On processors with AVX2 and for widths 1..24: the whole blocks of
// extract_blocks, each value scaled and widened into t.out[0..] and
// t.wide[0..] in the same pass; the number of values done (0 elsewhere).
std::int64_t extract_widen_blocks(const std::uint32_t* w, std::int64_t nwords, std::int64_t off, std::int32_t nbit,
                                  std::int64_t n, WidenedRun& t);

// Stores the n values of nbit (1..32) bits from bit offset `off` in out.
// A value is cut from the pair of words it spans, so the values do not wait
// on one another; the last ones, whose second word may lie past word nwords,
// read zeros there. The caller bounds the run.
inline void extract_run(const std::uint32_t* w, std::int64_t nwords, std::int64_t off, std::int32_t nbit,
                        std::int64_t n, std::uint32_t* out) {
  if (n >= 64 && nbit != 8 && nbit != 16 && nbit < 32) {
    const std::int64_t done = extract_blocks(w, nwords, off, nbit, n, out);
    off += done * nbit;
    n -= done;
    out += done;
  }
  const int down = 64 - nbit;
  // Values starting before the last word have both words inside.
  std::int64_t inside = (nwords - 1) * 32 - off;
  inside = inside <= 0 ? 0 : (inside + nbit - 1) / nbit;
  if (inside > n) inside = n;
  std::int64_t k = 0;
  if (nbit == 8 || nbit == 16 || nbit == 32) {
    // Widths dividing a word: every 32 bits from the cursor on, taken with
    // one fixed shift from two words, hold 32/nbit whole values.
    const std::int64_t j0 = off >> 5;
    const int s = static_cast<int>(off & 31);
    const std::int64_t per = 32 / nbit;
    const std::int64_t units = std::max<std::int64_t>(0, std::min(n / per, nwords - 1 - j0));
    const std::uint32_t* p = w + j0;
    auto unit = [&](std::int64_t j) { return p[j] << s | (p[j + 1] >> 1) >> (31 - s); };
    std::int64_t j = 0;
#if defined(__SSE2__)
    // Four units at a time.
    const __m128i left = _mm_cvtsi32_si128(s), right = _mm_cvtsi32_si128(31 - s);
    auto units4 = [&](std::int64_t at) {
      const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at));
      const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at + 1));
      return _mm_or_si128(_mm_sll_epi32(a, left), _mm_srl_epi32(_mm_srli_epi32(b, 1), right));
    };
    auto store = [&](std::int64_t at, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(out + at), v); };
    const __m128i low16 = _mm_set1_epi32(0xFFFF), low8 = _mm_set1_epi32(0xFF);
    for (; j + 4 <= units; j += 4) {
      const __m128i u = units4(j);
      if (nbit == 32) {
        store(j, u);
      } else if (nbit == 16) {
        const __m128i hi = _mm_srli_epi32(u, 16), lo = _mm_and_si128(u, low16);
        store(2 * j, _mm_unpacklo_epi32(hi, lo));
        store(2 * j + 4, _mm_unpackhi_epi32(hi, lo));
      } else {
        // Octets 3..0 of each unit, then a 4 x 4 transpose.
        const __m128i b3 = _mm_srli_epi32(u, 24), b2 = _mm_and_si128(_mm_srli_epi32(u, 16), low8),
                      b1 = _mm_and_si128(_mm_srli_epi32(u, 8), low8), b0 = _mm_and_si128(u, low8);
        const __m128i t0 = _mm_unpacklo_epi32(b3, b2), t1 = _mm_unpacklo_epi32(b1, b0),
                      t2 = _mm_unpackhi_epi32(b3, b2), t3 = _mm_unpackhi_epi32(b1, b0);
        store(4 * j, _mm_unpacklo_epi64(t0, t1));
        store(4 * j + 4, _mm_unpackhi_epi64(t0, t1));
        store(4 * j + 8, _mm_unpacklo_epi64(t2, t3));
        store(4 * j + 12, _mm_unpackhi_epi64(t2, t3));
      }
    }
#endif
    if (nbit == 32) {
      for (; j < units; ++j) out[j] = unit(j);
    } else if (nbit == 16) {
      for (; j < units; ++j) {
        const std::uint32_t u = unit(j);
        out[2 * j] = u >> 16;
        out[2 * j + 1] = u & 0xFFFFu;
      }
    } else {
      for (; j < units; ++j) {
        const std::uint32_t u = unit(j);
        out[4 * j] = u >> 24;
        out[4 * j + 1] = u >> 16 & 0xFFu;
        out[4 * j + 2] = u >> 8 & 0xFFu;
        out[4 * j + 3] = u & 0xFFu;
      }
    }
    k = units * per;
  } else if (nbit <= 16) {
    // At least 33 bits of a pair follow any cursor in its first word: two values.
    const std::int32_t two = 2 * nbit;
    for (std::int64_t o = off; k + 1 < inside; k += 2, o += two) {
      const std::uint64_t v = word_pair(w, o >> 5) << (o & 31);
      out[k] = static_cast<std::uint32_t>(v >> down);
      out[k + 1] = static_cast<std::uint32_t>((v << nbit) >> down);
    }
  }
  for (std::int64_t o = off + k * nbit; k < inside; ++k, o += nbit)
    out[k] = static_cast<std::uint32_t>((word_pair(w, o >> 5) << (o & 31)) >> down);
  for (std::int64_t o = off + k * nbit; k < n; ++k, o += nbit) {
    const std::int64_t i = o >> 5;
    const std::uint64_t pair = std::uint64_t{w[i]} << 32 | (i + 1 < nwords ? w[i + 1] : 0);
    out[k] = static_cast<std::uint32_t>((pair << (o & 31)) >> down);
  }
}

}  // namespace volmar::grib2
