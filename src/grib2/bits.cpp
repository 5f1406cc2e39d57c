// Bit fields at a word and bit cursor, runs of equal-width fields, octet
// spans and section lengths.
//
// The words are 32 bits: a bit position is refused past 32 even when the
// caller's bits per word (L3264B) says more.
#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>
#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "grib2/base.hpp"
#include "volmar/grib2.h"

namespace volmar::grib2 {
namespace {

constexpr bool position_ok(std::int32_t ipos, std::int32_t l3264b) { return ipos >= 1 && ipos <= l3264b && ipos <= 32; }
constexpr bool width_ok(std::int32_t nbit) { return nbit >= 0 && nbit <= 32; }

std::uint32_t word_at(const std::int32_t* ipack, std::int32_t loc) { return static_cast<std::uint32_t>(ipack[loc - 1]); }

// Replaces `nbit` bits of a word starting `shift` bits above its least
// significant end with the low bits of `v`; the other bits stay.
void merge(std::int32_t* ipack, std::int32_t loc, std::uint32_t v, std::int32_t nbit, std::int32_t shift) {
  const std::uint32_t m = static_cast<std::uint32_t>(low_mask(nbit) << shift);
  const std::uint32_t w = (word_at(ipack, loc) & ~m) | ((v << shift) & m);
  ipack[loc - 1] = static_cast<std::int32_t>(w);
}

// One field written at a cursor known to lie inside the words, with room
// for the whole field.
void put(std::int32_t* ipack, std::int32_t& loc, std::int32_t& ipos, std::uint32_t v, std::int32_t nbit) {
  const std::int32_t newipos = ipos + nbit;
  if (newipos <= 33) {
    merge(ipack, loc, v, nbit, 33 - newipos);
    if (newipos == 33) {
      ipos = 1;
      ++loc;
    } else {
      ipos = newipos;
    }
    return;
  }
  const std::int32_t nbit1 = 33 - ipos, nbit2 = nbit - nbit1;
  merge(ipack, loc, v >> nbit2, nbit1, 0);
  ++loc;
  merge(ipack, loc, v, nbit2, 32 - nbit2);
  ipos = nbit2 + 1;
}

}  // namespace

std::int32_t unpkbg(const std::int32_t* ipack, std::int32_t nd5, std::int32_t& loc, std::int32_t& ipos,
                    std::int32_t& nvalue, std::int32_t nbit, std::int32_t l3264b, std::int32_t& ier) {
  ier = 0;
  nvalue = 0;
  if (nbit == 0) return 0;
  if (loc < 1 || loc > nd5) ier = 6;
  if (!position_ok(ipos, l3264b)) ier = 7;
  if (!width_ok(nbit)) ier = 8;
  if (ier != 0) return 1;
  const std::uint32_t word = word_at(ipack, loc);
  if (nbit == l3264b && ipos == 1) {
    nvalue = static_cast<std::int32_t>(word);
    ++loc;
    return 0;
  }
  const std::int32_t newipos = ipos + nbit;
  if (newipos <= 33) {
    nvalue = static_cast<std::int32_t>((word >> (33 - newipos)) & low_mask(nbit));
    if (newipos == 33) {
      ipos = 1;
      ++loc;
    } else {
      ipos = newipos;
    }
    return 0;
  }
  const std::int32_t nbit1 = 33 - ipos, nbit2 = nbit - nbit1;
  const std::uint64_t high = word & low_mask(nbit1);
  ++loc;
  if (loc > nd5) {
    ier = 6;
    return 1;
  }
  const std::uint64_t low = word_at(ipack, loc) >> (32 - nbit2);
  nvalue = static_cast<std::int32_t>(static_cast<std::uint32_t>(high << nbit2 | low));
  ipos = nbit2 + 1;
  return 0;
}

std::int32_t pkbg(std::int32_t* ipack, std::int32_t nd5, std::int32_t& loc, std::int32_t& ipos, std::int32_t nvalue,
                  std::int32_t nbit, std::int32_t l3264b, std::int32_t& ier) {
  ier = 0;
  if (nbit == 0 && nvalue == 0) return 0;
  if (nbit == 0) ier = 4;
  if (loc < 1 || loc > nd5) ier = 1;
  if (!position_ok(ipos, l3264b)) ier = 2;
  if (!width_ok(nbit)) ier = 3;
  if (ier != 0) return 1;
  const std::uint32_t v = static_cast<std::uint32_t>(nvalue);
  if (ipos + nbit > 33 && loc == nd5) {
    // Only the high part fits: it is stored, and the cursor has moved on.
    const std::int32_t nbit1 = 33 - ipos;
    merge(ipack, loc, v >> (nbit - nbit1), nbit1, 0);
    ++loc;
    ier = 1;
    return 1;
  }
  put(ipack, loc, ipos, v, nbit);
  return 0;
}

std::int32_t unpklx(const std::int32_t* ipack, std::int32_t ndx, std::int32_t& loc, std::int32_t& ipos,
                    std::int32_t* ic, std::int32_t nxy, std::int32_t nbit, std::int32_t l3264b, std::int32_t& ier) {
  ier = 0;
  if (!position_ok(ipos, l3264b)) {
    ier = 7;
    return 1;
  }
  if (!width_ok(nbit)) {
    ier = 8;
    return 1;
  }
  const std::int64_t count = nxy > 0 ? nxy : 0;
  const std::int64_t need = std::int64_t{nbit} * count;
  if (need > 0 && (loc < 1 || loc > ndx || bits_left(ndx, loc, ipos) < need)) {
    ier = 6;
    return 1;
  }
  if (nbit == 0) {
    for (std::int64_t k = 0; k < count; ++k) ic[k] = 0;
    return 0;
  }
  BitReader in(ipack, ndx, bit_offset(loc, ipos));
  for (std::int64_t k = 0; k < count; ++k) ic[k] = static_cast<std::int32_t>(in.get(nbit));
  set_cursor(in.offset(), loc, ipos);
  return 0;
}

std::int32_t pk_s7(std::int32_t* ipack, std::int32_t nd5, std::int32_t& locn, std::int32_t& ipos,
                   const std::int32_t* ia, std::int32_t nval, std::int32_t ibit, std::int32_t l3264b,
                   std::int32_t& ier) {
  ier = 0;
  if (ibit == 0) return 0;
  if (!position_ok(ipos, l3264b)) {
    ier = 2;
    return 1;
  }
  if (!width_ok(ibit)) {
    ier = 3;
    return 1;
  }
  const std::int64_t count = nval > 0 ? nval : 0;
  const std::int64_t need = std::int64_t{ibit} * count;
  if (need > 0 && (locn < 1 || locn > nd5 || bits_left(nd5, locn, ipos) < need)) {
    ier = 705;
    return 1;
  }
  if (count == 0) return 0;
  BitWriter out(ipack, locn, ipos);
  out.run(ia, count, ibit);
  out.finish(locn, ipos);
  return 0;
}

void locpos(std::int32_t loc1, std::int32_t ipos1, std::int64_t nbytes, std::int32_t lbypwd, std::int32_t& loc,
            std::int32_t& ipos) {
  if (lbypwd < 1) {  // no octets per word: nowhere to go
    loc = loc1;
    ipos = ipos1;
    return;
  }
  const std::int64_t k = (std::int64_t{loc1} - 1) * lbypwd + (ipos1 - 1) / 8 + nbytes;
  const std::int64_t l = k / lbypwd + 1;
  const std::int64_t p = (k - (l - 1) * lbypwd) * 8 + 1;
  loc = l > INT32_MAX ? INT32_MAX : l < INT32_MIN ? INT32_MIN : static_cast<std::int32_t>(l);
  ipos = static_cast<std::int32_t>(p);
}

std::int32_t length(std::int32_t* ipack, std::int32_t nd5, std::int32_t l3264b, std::int32_t& loc1,
                    std::int32_t& ipos1, std::int32_t loc2, std::int32_t ipos2, std::int32_t& ier) {
  ier = 0;
  if (!position_ok(ipos1, l3264b) || !position_ok(ipos2, l3264b)) {
    ier = 2;
    return 0;
  }
  if (loc2 < loc1) {
    ier = 5;
    return 0;
  }
  const std::int64_t l = l3264b;
  const std::int64_t len = (loc2 * l) / 8 + (l + 1 - ipos1) / 8 - (l + 1 - ipos2) / 8 - (loc1 * l) / 8;
  const std::int32_t result = static_cast<std::int32_t>(static_cast<std::uint32_t>(len));
  if (loc2 == loc1) {
    if (ipos2 < ipos1) ier = 6;
    return ier ? 0 : result;  // a section never ends in the word it starts in: nothing written
  }
  pkbg(ipack, nd5, loc1, ipos1, result, 32, l3264b, ier);
  return result;
}

namespace {

// Value I of 32 values of B bits packed from bit 0 of u[0] (they fill B
// words): the word and shift are constants, so each value is a shift or two.
template <int B, int I>
inline std::uint32_t cut_one(const std::uint32_t* u) {
  constexpr int bit = I * B, j = bit >> 5, s = bit & 31;
  if constexpr (s + B <= 32)
    return (u[j] << s) >> (32 - B);
  else
    return static_cast<std::uint32_t>(((std::uint64_t{u[j]} << 32 | u[j + 1]) << s) >> (64 - B));
}

template <int B, std::size_t... I>
void cut_block(const std::uint32_t* u, std::uint32_t* out, std::index_sequence<I...>) {
  ((out[I] = cut_one<B, static_cast<int>(I)>(u)), ...);
}

// Words j0, j0 + 1, ... of w shifted left by s bits (0..31), the bits
// coming in from the next word: `count` words, which read count + 1.
inline void shift_words(const std::uint32_t* p, int s, std::int64_t count, std::uint32_t* u) {
  std::int64_t i = 0;
#if defined(__SSE2__)
  const __m128i left = _mm_cvtsi32_si128(s), right = _mm_cvtsi32_si128(31 - s);
  for (; i + 4 <= count; i += 4) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i + 1));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(u + i),
                     _mm_or_si128(_mm_sll_epi32(a, left), _mm_srl_epi32(_mm_srli_epi32(b, 1), right)));
  }
#endif
  for (; i < count; ++i) u[i] = p[i] << s | (p[i + 1] >> 1) >> (31 - s);
}

#if defined(__x86_64__) && defined(__GNUC__)
#define VOLMAR_AVX2 1
// Whether the processor has AVX2, asked once.
bool has_avx2() {
  static const bool yes = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
  }();
  return yes;
}

// For values 8q .. 8q + 7 of a block of B-bit values: the word (from the
// group's first) holding each value's first bit, the next word, and the
// shifts that bring the value to the top of a word.
template <int B>
struct GroupLanes {
  std::int32_t first[4], hi[4][8], lo[4][8], left[4][8], right[4][8];
};

template <int B>
constexpr GroupLanes<B> group_lanes() {
  GroupLanes<B> g{};
  for (int q = 0; q < 4; ++q) {
    g.first[q] = 8 * q * B / 32;
    for (int k = 0; k < 8; ++k) {
      const int bit = (8 * q + k) * B, j = bit / 32 - g.first[q], s = bit % 32;
      g.hi[q][k] = j;
      g.lo[q][k] = j + 1 < 8 ? j + 1 : 7;  // a value ending in word j does not use it
      g.left[q][k] = s;
      g.right[q][k] = 32 - s;  // 32 gives 0
    }
  }
  return g;
}

// cut_block eight values at a time, for widths whose eight values lie in
// eight words (B up to 24): the words are spread to the lanes, shifted per
// lane, and the value taken from the top. u holds 8 words past the block.
template <int B>
__attribute__((target("avx2"))) void cut_block_avx2(const std::uint32_t* u, std::uint32_t* out) {
  static constexpr GroupLanes<B> g = group_lanes<B>();
  for (int q = 0; q < 4; ++q) {
    const __m256i w = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(u + g.first[q]));
    const __m256i hi = _mm256_permutevar8x32_epi32(w, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(g.hi[q])));
    const __m256i lo = _mm256_permutevar8x32_epi32(w, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(g.lo[q])));
    const __m256i v =
        _mm256_or_si256(_mm256_sllv_epi32(hi, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(g.left[q]))),
                        _mm256_srlv_epi32(lo, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(g.right[q]))));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 8 * q), _mm256_srli_epi32(v, 32 - B));
  }
}

// Eight cut values (the lanes of v) scaled and widened as WidenedRun says
// into out[0..7] and wide[0..7], which with Stream is 32-octet aligned.
template <bool Stream>
__attribute__((target("avx2"))) inline void widen_eight(__m256i v, float* out, double* wide, __m256 s2, __m256 r,
                                                        __m256 rs, __m256d mul, __m256d add, __m256i& lo,
                                                        __m256i& hi) {
  // Below 2^24 the conversion is exact; the operations round as the scalar ones do.
  const __m256 f = _mm256_mul_ps(_mm256_add_ps(_mm256_mul_ps(_mm256_cvtepi32_ps(v), s2), r), rs);
  const __m256i bits = _mm256_castps_si256(f);
  _mm256_storeu_ps(out, f);
  const __m256d d0 = _mm256_add_pd(_mm256_mul_pd(_mm256_cvtps_pd(_mm256_castps256_ps128(f)), mul), add);
  const __m256d d1 = _mm256_add_pd(_mm256_mul_pd(_mm256_cvtps_pd(_mm256_extractf128_ps(f, 1)), mul), add);
  if constexpr (Stream) {
    _mm256_stream_pd(wide, d0);
    _mm256_stream_pd(wide + 4, d1);
  } else {
    _mm256_storeu_pd(wide, d0);
    _mm256_storeu_pd(wide + 4, d1);
  }
  const __m256i key =
      _mm256_xor_si256(bits, _mm256_and_si256(_mm256_srai_epi32(bits, 31), _mm256_set1_epi32(0x7fffffff)));
  lo = _mm256_min_epi32(lo, key);
  hi = _mm256_max_epi32(hi, key);
}

// cut_blocks with each group of eight values scaled, stored and widened as
// soon as it is cut, so that each value is written once and never read back.
template <int B, bool Stream>
__attribute__((target("avx2"))) std::int64_t cut_widen_blocks(const std::uint32_t* w, std::int64_t nwords,
                                                              std::int64_t off, std::int64_t n, WidenedRun& t) {
  static constexpr GroupLanes<B> g = group_lanes<B>();
  constexpr std::int64_t kBlocks = 8;
  std::uint32_t u[kBlocks * B + 8];
  const __m256 s2 = _mm256_set1_ps(t.scal2), r = _mm256_set1_ps(t.ref), rs = _mm256_set1_ps(t.rs);
  const __m256d mul = _mm256_set1_pd(t.mul), add = _mm256_set1_pd(t.add);
  __m256i lo = _mm256_set1_epi32(t.lo), hi = _mm256_set1_epi32(t.hi);
  float* const out = t.out;
  double* const wide = t.wide;
  std::int64_t done = 0;
  for (;;) {
    const std::int64_t j0 = off >> 5;
    const std::int64_t blocks = std::min({kBlocks, (n - done) / 32, (nwords - 1 - j0) / B});
    if (blocks <= 0) break;
    shift_words(w + j0, static_cast<int>(off & 31), blocks * B, u);
    std::fill_n(u + blocks * B, 8, 0u);
    for (std::int64_t b = 0; b < blocks; ++b) {
      for (int q = 0; q < 4; ++q) {
        const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(u + b * B + g.first[q]));
        const __m256i xh =
            _mm256_permutevar8x32_epi32(x, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(g.hi[q])));
        const __m256i xl =
            _mm256_permutevar8x32_epi32(x, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(g.lo[q])));
        const __m256i v =
            _mm256_or_si256(_mm256_sllv_epi32(xh, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(g.left[q]))),
                            _mm256_srlv_epi32(xl, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(g.right[q]))));
        const std::int64_t i = done + b * 32 + 8 * q;
        widen_eight<Stream>(_mm256_srli_epi32(v, 32 - B), out + i, wide + i, s2, r, rs, mul, add, lo, hi);
      }
    }
    done += blocks * 32;
    off += blocks * 32 * B;
  }
  alignas(32) std::int32_t ls[8], hs[8];
  _mm256_store_si256(reinterpret_cast<__m256i*>(ls), lo);
  _mm256_store_si256(reinterpret_cast<__m256i*>(hs), hi);
  for (int k = 0; k < 8; ++k) {
    t.lo = std::min(t.lo, ls[k]);
    t.hi = std::max(t.hi, hs[k]);
  }
  return done;
}

using WidenCutter = std::int64_t (*)(const std::uint32_t*, std::int64_t, std::int64_t, std::int64_t, WidenedRun&);

template <bool Stream, std::size_t... B>
constexpr std::array<WidenCutter, sizeof...(B)> widen_cutters(std::index_sequence<B...>) {
  return {cut_widen_blocks<static_cast<int>(B) + 1, Stream>...};
}

constexpr auto kWidenCutters = widen_cutters<false>(std::make_index_sequence<24>{});
constexpr auto kWidenCuttersStream = widen_cutters<true>(std::make_index_sequence<24>{});
#endif

// Blocks of 32 values of B bits: the words are first shifted so that the
// run starts at bit 0 of a word.
template <int B, bool Avx2>
std::int64_t cut_blocks(const std::uint32_t* w, std::int64_t nwords, std::int64_t off, std::int64_t n,
                        std::uint32_t* out) {
  constexpr std::int64_t kBlocks = 8;  // per pass through the shifted words
  std::uint32_t u[kBlocks * B + 8];
  std::int64_t done = 0;
  for (;;) {
    const std::int64_t j0 = off >> 5;
    // Shifted word i takes words j0 + i and j0 + i + 1, both inside.
    const std::int64_t blocks = std::min({kBlocks, (n - done) / 32, (nwords - 1 - j0) / B});
    if (blocks <= 0) return done;
    shift_words(w + j0, static_cast<int>(off & 31), blocks * B, u);
    std::fill_n(u + blocks * B, 8, 0u);  // read past the last block's words, never used
    for (std::int64_t b = 0; b < blocks; ++b) {
#if defined(VOLMAR_AVX2)
      if constexpr (Avx2) {
        cut_block_avx2<B>(u + b * B, out + done + b * 32);
        continue;
      }
#endif
      cut_block<B>(u + b * B, out + done + b * 32, std::make_index_sequence<32>{});
    }
    done += blocks * 32;
    off += blocks * 32 * B;
  }
}

using BlockCutter = std::int64_t (*)(const std::uint32_t*, std::int64_t, std::int64_t, std::int64_t, std::uint32_t*);

// Widths 1 to 31; with Avx2 those up to 24 take cut_block_avx2.
template <bool Avx2, std::size_t... B>
constexpr std::array<BlockCutter, sizeof...(B)> block_cutters(std::index_sequence<B...>) {
  return {cut_blocks<static_cast<int>(B) + 1, Avx2 && B + 1 <= 24>...};
}

constexpr auto kBlockCutters = block_cutters<false>(std::make_index_sequence<31>{});
#if defined(VOLMAR_AVX2)
constexpr auto kBlockCuttersAvx2 = block_cutters<true>(std::make_index_sequence<31>{});
#endif

}  // namespace

std::int64_t extract_blocks(const std::uint32_t* w, std::int64_t nwords, std::int64_t off, std::int32_t nbit,
                            std::int64_t n, std::uint32_t* out) {
  if (nbit < 1 || nbit > 31) return 0;
  const auto k = static_cast<std::size_t>(nbit - 1);
#if defined(VOLMAR_AVX2)
  if (has_avx2()) return kBlockCuttersAvx2[k](w, nwords, off, n, out);
#endif
  return kBlockCutters[k](w, nwords, off, n, out);
}

std::int64_t extract_widen_blocks(const std::uint32_t* w, std::int64_t nwords, std::int64_t off, std::int32_t nbit,
                                  std::int64_t n, WidenedRun& t) {
#if defined(VOLMAR_AVX2)
  if (nbit >= 1 && nbit <= 24 && has_avx2()) {
    const auto k = static_cast<std::size_t>(nbit - 1);
    return t.stream ? kWidenCuttersStream[k](w, nwords, off, n, t) : kWidenCutters[k](w, nwords, off, n, t);
  }
#else
  (void)w, (void)nwords, (void)off, (void)nbit, (void)n, (void)t;
#endif
  return 0;
}

}  // namespace volmar::grib2

namespace g2 = volmar::grib2;

extern "C" {

std::int32_t unpkbg_(std::int32_t*, std::int32_t* ipack, std::int32_t* nd5, std::int32_t* loc, std::int32_t* ipos,
                     std::int32_t* nvalue, std::int32_t* nbit, std::int32_t* l3264b, std::int32_t* ier) {
  return g2::unpkbg(ipack, *nd5, *loc, *ipos, *nvalue, *nbit, *l3264b, *ier);
}

std::int32_t pkbg_(std::int32_t*, std::int32_t* ipack, std::int32_t* nd5, std::int32_t* loc, std::int32_t* ipos,
                   std::int32_t* nvalue, std::int32_t* nbit, std::int32_t* l3264b, std::int32_t* ier) {
  return g2::pkbg(ipack, *nd5, *loc, *ipos, *nvalue, *nbit, *l3264b, *ier);
}

std::int32_t unpklx_(std::int32_t*, std::int32_t* ipack, std::int32_t* ndx, std::int32_t* loc, std::int32_t* ipos,
                     std::int32_t* ic, std::int32_t* nxy, std::int32_t* nbit, std::int32_t* l3264b, std::int32_t* ier) {
  return g2::unpklx(ipack, *ndx, *loc, *ipos, ic, *nxy, *nbit, *l3264b, *ier);
}

std::int32_t pk_s7_(std::int32_t*, std::int32_t* ipack, std::int32_t* nd5, std::int32_t* locn, std::int32_t* ipos,
                    std::int32_t* ia, std::int32_t* nval, std::int32_t* ibit, std::int32_t* l3264b, std::int32_t* ier) {
  return g2::pk_s7(ipack, *nd5, *locn, *ipos, ia, *nval, *ibit, *l3264b, *ier);
}

void locpos_(std::int32_t*, std::int32_t* loc1, std::int32_t* ipos1, std::int32_t* nbytes, std::int32_t* lbypwd,
             std::int32_t* loc, std::int32_t* ipos) {
  g2::locpos(*loc1, *ipos1, *nbytes, *lbypwd, *loc, *ipos);
}

std::int32_t length_(std::int32_t*, std::int32_t* ipack, std::int32_t* nd5, std::int32_t* l3264b, std::int32_t* loc1,
                     std::int32_t* ipos1, std::int32_t* loc2, std::int32_t* ipos2, std::int32_t* ier) {
  return g2::length(ipack, *nd5, *l3264b, *loc1, *ipos1, *loc2, *ipos2, *ier);
}

std::int32_t endomess_(std::int32_t* lnum, std::int32_t* l3264b) { return g2::endomess(*lnum, *l3264b) ? 1 : 0; }

}  // extern "C"
