// Encoder data preparation and the choice of packing.
#include "grib2/prepare.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>

#include "grib2/base.hpp"
#include "grib2/sse2.hpp"

namespace volmar::grib2 {
namespace {

constexpr std::int64_t k2p30 = std::int64_t{1} << 30;
constexpr std::int32_t kRise = 32768;  // a larger rise between neighbours: second order does not pay

std::int32_t fail(std::int32_t& ier, std::int32_t code) {
  ier = code;
  return 1;
}

bool complex_template(std::int32_t t) { return t == 2 || t == 3; }

// Mean range of the complete blocks of `minpk` consecutive entries of
// value(0..n-1), entries for which present() is false left out (a block
// without any counts with range 0); 99999 when there is no complete block.
template <typename Value, typename Present>
float mean_block_range(std::int64_t n, std::int32_t minpk, Value value, Present present) {
  const std::int64_t blocks = n > 0 ? n / minpk : 0;
  if (blocks == 0) return 99999.0f;
  std::int64_t sum = 0;
  for (std::int64_t b = 0; b < blocks; ++b) {
    std::int64_t lo = k2p30 + 1, hi = -(k2p30 + 1);
    for (std::int64_t k = b * minpk; k < (b + 1) * minpk; ++k) {
      if (!present(k)) continue;
      const std::int64_t v = value(k);
      lo = std::min(lo, v);
      hi = std::max(hi, v);
    }
    if (hi >= lo) sum += hi - lo;
  }
  return static_cast<float>(sum) / static_cast<float>(blocks);
}

// Octets of each extra descriptor: n magnitude bits and a sign bit.
std::int32_t descriptor_octets(const SecondOrder& s, std::int32_t& ier) {
  const std::int64_t l = std::max({std::llabs(s.first), std::llabs(s.second), std::llabs(s.minimum)});
  if (l >= k2p30) return fail(ier, 920), 0;
  std::int32_t n = 1;
  while (n < 30 && l >= (std::int64_t{1} << n)) ++n;
  return (n + 8) / 8;
}

#if defined(__SSE2__)
std::int32_t lane(__m128i v, int i) {
  alignas(16) std::int32_t l[4];
  _mm_store_si128(reinterpret_cast<__m128i*>(l), v);
  return l[i];
}
__m128i load(const std::int32_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
#endif

// What one pass over the blocks of minpk points gathers for the test.
struct SecondOrderScan {
  std::int64_t value_sum = 0, second_sum = 0;  // block ranges of the values and of the second differences
  std::int64_t lo = std::numeric_limits<std::int64_t>::max(), hi = std::numeric_limits<std::int64_t>::min();
  bool steep = false;  // a rise between neighbours above kRise
};

// The blocks from `first` on, one value at a time.
void scan_blocks(const std::int32_t* ia, std::int64_t n, std::int64_t minpk, std::int64_t first, SecondOrderScan& r) {
  const std::int64_t value_blocks = n / minpk, second_blocks = (n - 2) / minpk;
  for (std::int64_t b = first, from = first * minpk; from < n; ++b, from += minpk) {
    const std::int64_t to = std::min(from + minpk, n);
    // Block ranges start from the bounds of an empty group, as mean_block_range's do.
    std::int64_t vlo = k2p30 + 1, vhi = -(k2p30 + 1), dlo = k2p30 + 1, dhi = -(k2p30 + 1);
    for (std::int64_t k = from; k < to; ++k) {
      const std::int64_t v = ia[k];
      vlo = std::min(vlo, v);
      vhi = std::max(vhi, v);
      if (k + 2 < n) {
        const std::int64_t next = ia[k + 1];
        if (next - v > kRise) {
          r.steep = true;
          return;
        }
        const std::int64_t d = std::int64_t{ia[k + 2]} - 2 * next + v;
        dlo = std::min(dlo, d);
        dhi = std::max(dhi, d);
        r.lo = std::min(r.lo, d);
        r.hi = std::max(r.hi, d);
      } else if (k + 1 < n && std::int64_t{ia[k + 1]} - v > kRise) {
        r.steep = true;
        return;
      }
    }
    if (b < value_blocks && vhi >= vlo) r.value_sum += vhi - vlo;
    if (b < second_blocks && dhi >= dlo) r.second_sum += dhi - dlo;
  }
}

// The same pass; the blocks whose second differences are all inside the
// field four points at a time (loads overlap where minpk is not a multiple
// of four: a point seen twice changes no range). With rises of at most
// kRise, wrapping 32-bit differences are exact, and inside the bounds of an
// empty block, while the values lie within +-2^30 and span at most
// 2^30 - kRise; otherwise the pass starts again one value at a time.
SecondOrderScan scan_second_order(const std::int32_t* ia, std::int64_t n, std::int64_t minpk) {
  SecondOrderScan r;
  std::int64_t b = 0;
#if defined(__SSE2__)
  const std::int64_t whole = minpk >= 4 ? (n - 2) / minpk : 0;
  if (whole > 0) {
    const __m128i rise = _mm_set1_epi32(kRise);
    __m128i steep = _mm_setzero_si128(), glo = _mm_set1_epi32(INT32_MAX), ghi = _mm_set1_epi32(INT32_MIN);
    __m128i all_lo = glo, all_hi = ghi;
    for (; b < whole; ++b) {
      const std::int32_t* p = ia + b * minpk;
      __m128i vlo = _mm_set1_epi32(INT32_MAX), vhi = _mm_set1_epi32(INT32_MIN), dlo = vlo, dhi = vhi;
      for (std::int64_t o = 0;; o = std::min(o + 4, minpk - 4)) {
        const __m128i x0 = load(p + o), x1 = load(p + o + 1), x2 = load(p + o + 2);
        const __m128i r1 = _mm_sub_epi32(x1, x0);
        const __m128i d = _mm_sub_epi32(_mm_sub_epi32(x2, x1), r1);
        steep = _mm_or_si128(steep, _mm_cmpgt_epi32(r1, rise));
        vlo = min4(vlo, x0);
        vhi = max4(vhi, x0);
        dlo = min4(dlo, d);
        dhi = max4(dhi, d);
        if (o == minpk - 4) break;
      }
      // The four bounds side by side, then the largest of each across the lanes.
      const __m128i nvlo = _mm_sub_epi32(_mm_setzero_si128(), vlo), ndlo = _mm_sub_epi32(_mm_setzero_si128(), dlo);
      const __m128i t0 = _mm_unpacklo_epi32(vhi, nvlo), t1 = _mm_unpackhi_epi32(vhi, nvlo);
      const __m128i t2 = _mm_unpacklo_epi32(dhi, ndlo), t3 = _mm_unpackhi_epi32(dhi, ndlo);
      const __m128i m = max4(max4(_mm_unpacklo_epi64(t0, t2), _mm_unpackhi_epi64(t0, t2)),
                             max4(_mm_unpacklo_epi64(t1, t3), _mm_unpackhi_epi64(t1, t3)));
      r.value_sum += std::int64_t{lane(m, 0)} + lane(m, 1);
      r.second_sum += std::int64_t{lane(m, 2)} + lane(m, 3);
      glo = min4(glo, dlo);
      ghi = max4(ghi, dhi);
      all_lo = min4(all_lo, vlo);
      all_hi = max4(all_hi, vhi);
    }
    auto lowest = [](__m128i v) {
      v = min4(v, _mm_shuffle_epi32(v, _MM_SHUFFLE(1, 0, 3, 2)));
      return _mm_cvtsi128_si32(min4(v, _mm_shuffle_epi32(v, _MM_SHUFFLE(2, 3, 0, 1))));
    };
    auto highest = [](__m128i v) {
      v = max4(v, _mm_shuffle_epi32(v, _MM_SHUFFLE(1, 0, 3, 2)));
      return _mm_cvtsi128_si32(max4(v, _mm_shuffle_epi32(v, _MM_SHUFFLE(2, 3, 0, 1))));
    };
    // The points read: up to two past the last block, one value past it also in the scan below.
    const std::int64_t seen = whole * minpk + 2;
    std::int64_t top = highest(all_hi), bottom = lowest(all_lo);
    for (std::int64_t k = whole * minpk; k < seen; ++k) {
      top = std::max<std::int64_t>(top, ia[k]);
      bottom = std::min<std::int64_t>(bottom, ia[k]);
    }
    if (bottom < -k2p30 || top > k2p30 || top - bottom > k2p30 - kRise) {
      b = 0;  // the sums could wrap, or pass the bounds the block ranges start from
      r = SecondOrderScan{};
    } else {
      r.steep = _mm_movemask_epi8(steep) != 0;
      r.lo = lowest(glo);
      r.hi = highest(ghi);
      if (r.steep) return r;
    }
  }
#endif
  scan_blocks(ia, n, minpk, b, r);
  return r;
}

// In place, keeping the two values before the one being replaced: each
// value from the third on becomes its second difference less lo.
void to_second_differences(std::int32_t* ia, std::int64_t n, std::int64_t lo) {
  std::int64_t k = n;
#if defined(__SSE2__)
  // From the back, four at a time: the values a step reads are not yet replaced.
  const __m128i low = _mm_set1_epi32(static_cast<std::int32_t>(lo));
  for (; k - 4 >= 2; k -= 4) {
    const __m128i x0 = load(ia + k - 6), x1 = load(ia + k - 5), x2 = load(ia + k - 4);
    const __m128i d = _mm_sub_epi32(_mm_add_epi32(_mm_sub_epi32(x2, _mm_add_epi32(x1, x1)), x0), low);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(ia + k - 4), d);
  }
#endif
  for (--k; k >= 2; --k)
    ia[k] = static_cast<std::int32_t>(std::int64_t{ia[k]} - 2 * std::int64_t{ia[k - 1]} + ia[k - 2] - lo);
  ia[0] = ia[1] = 0;
}

// Without missing values: second differences compared with the values.
std::int32_t second_order_clean(std::int32_t* ia, std::int32_t nxy, std::int32_t minpk, SecondOrder& s,
                                std::int32_t& ier) {
  s.pays = false;
  if (nxy < 3) return 0;  // no second difference to pack
  s.first = ia[0];
  s.second = ia[1];
  // One pass over blocks of minpk points: the rises between neighbours, the
  // range of the second differences, and each complete block's range of the
  // values and of the second differences (starting at the same points).
  const std::int64_t n = nxy;
  const SecondOrderScan r = scan_second_order(ia, n, minpk);
  if (r.steep) return 0;
  auto mean = [](std::int64_t sum, std::int64_t blocks) {
    return blocks == 0 ? 99999.0f : static_cast<float>(sum) / static_cast<float>(blocks);
  };
  const float values = mean(r.value_sum, n / minpk);
  const float seconds = mean(r.second_sum, (n - 2) / minpk);
  // Second differences that span 30 bits or more would not pack: then 5.2.
  if (seconds >= values || r.hi - r.lo >= k2p30) return 0;
  s.minimum = static_cast<std::int32_t>(r.lo);
  s.numoctet = descriptor_octets(s, ier);
  if (ier != 0) return 1;
  to_second_differences(ia, n, r.lo);
  s.pays = true;
  return 0;
}

// With missing points (`missing(k)`): differences skip them; the first
// differences are compared with the values.
template <typename Missing>
std::int32_t second_order_missing(std::int32_t* ia, std::int32_t* d1, std::int32_t* d2, std::int32_t nxy,
                                  std::int32_t minpk, std::int32_t missp, Missing missing, SecondOrder& s,
                                  std::int32_t& ier) {
  s.pays = false;
  std::int64_t p1 = -1, p2 = -1, count = 0;
  for (std::int64_t k = 0; k < nxy && count < 3; ++k) {
    if (missing(k)) continue;
    if (count == 0) p1 = k;
    if (count == 1) p2 = k;
    ++count;
  }
  if (count < 3) return 0;  // needs two values and a second difference
  s.first = ia[p1];
  s.second = ia[p2];
  std::int64_t prev = -1;
  for (std::int64_t k = 0; k < nxy; ++k) {
    if (missing(k) || k < p1) {
      d1[k] = missp;
      continue;
    }
    if (k == p1) {
      d1[k] = 0;
    } else {
      const std::int64_t d = std::int64_t{ia[k]} - ia[prev];
      if (d > kRise) return 0;
      d1[k] = static_cast<std::int32_t>(d);
    }
    prev = k;
  }
  std::int64_t lo = std::numeric_limits<std::int64_t>::max(), hi = std::numeric_limits<std::int64_t>::min();
  prev = -1;
  for (std::int64_t k = 0; k < nxy; ++k) {
    if (missing(k) || k < p1) {
      d2[k] = missp;
      continue;
    }
    if (k == p1 || k == p2) {
      d2[k] = 0;
    } else {
      const std::int64_t d = std::int64_t{d1[k]} - d1[prev];
      d2[k] = static_cast<std::int32_t>(d);  // within +-(2^30 + 32768): the values are below 2^30
      lo = std::min(lo, d);
      hi = std::max(hi, d);
    }
    prev = k;
  }
  d1[p2] = 0;
  for (std::int64_t k = p2 + 1; k < nxy; ++k)
    if (!missing(k)) d2[k] = static_cast<std::int32_t>(d2[k] - lo);
  auto present = [&missing](std::int64_t k) { return !missing(k); };
  const float values = mean_block_range(nxy, minpk, [ia](std::int64_t k) { return std::int64_t{ia[k]}; }, present);
  // The first differences at positions 3 to NXY-2 (from 1), as the original method compares them.
  const float firsts = mean_block_range(
      std::int64_t{nxy} - 4, minpk, [d1](std::int64_t k) { return std::int64_t{d1[k + 2]}; },
      [&missing](std::int64_t k) { return !missing(k + 2); });
  if (firsts >= values || hi - lo >= k2p30) return 0;
  s.minimum = static_cast<std::int32_t>(lo);
  s.numoctet = descriptor_octets(s, ier);
  if (ier != 0) return 1;
  std::copy(d2, d2 + nxy, ia);
  s.pays = true;
  return 0;
}

// Values equal to a missing value, compared in the field's own type.
template <typename T>
std::uint8_t state_of(T v, T primary, T secondary, std::int32_t management) {
  if (v == primary) return kPrimaryMissing;
  if (management == 2 && v == secondary) return kSecondaryMissing;
  return kPresent;
}

// The bitmap step: a bitmap made for simple packing, or a bitmap spread back
// into missing values for complex packing.
template <typename T>
void map_field(T* v, FieldToPack& f, std::int64_t nxy, T primary, const TraceList& trace) {
  const std::int32_t tmpl = f.is5[9];
  if (tmpl == 0 && f.iclean == 0 && f.ibitmap == 0) {
    std::int64_t n = 0;
    for (std::int64_t k = 0; k < nxy; ++k) {
      f.ib[k] = v[k] == primary ? 0 : 1;
      if (f.ib[k] != 0) v[n++] = v[k];
    }
    f.iclean = 1;
    f.ibitmap = 1;
    trace.add(913, 0);
  } else if (complex_template(tmpl) && f.ibitmap == 1 && f.iclean == 1) {
    // From the back, so the compact values are read before they are overwritten.
    std::int64_t n = 0;
    for (std::int64_t k = 0; k < nxy; ++k) n += f.ib[k] != 0;
    for (std::int64_t k = nxy - 1; k >= 0; --k) v[k] = f.ib[k] != 0 ? v[--n] : primary;
    f.ibitmap = 0;
    f.iclean = 0;
    trace.add(914, 0);
  }
}

// The check step: values counted, missing values looked for, the missing
// value management lowered to what occurs; builds the mask.
template <typename T>
std::int32_t check_field(const T* v, FieldToPack& f, std::int64_t nxy, T primary, T secondary, Prepared& out,
                         bool& jmissp, bool& jmisss, std::int32_t& ier, const TraceList& trace) {
  std::int32_t* is5 = f.is5;
  const bool complex = complex_template(is5[9]);
  if (is5[22] == 2 && secondary == primary) {
    is5[22] = 1;
    trace.add(916, 1);
  }
  jmissp = jmisss = false;
  out.nval = 0;
  if (f.iclean == 1) {
    if (is5[9] == 0 && f.ibitmap == 1) {
      for (std::int64_t k = 0; k < nxy; ++k) out.nval += f.ib[k] == 1;
    } else {
      out.nval = static_cast<std::int32_t>(nxy);
    }
    return 0;
  }
  if (!complex || (is5[22] != 1 && is5[22] != 2)) return fail(ier, 901);
  out.nval = static_cast<std::int32_t>(nxy);
  const std::int32_t management = is5[22];
  out.mask.resize(static_cast<std::size_t>(nxy));
  for (std::int64_t k = 0; k < nxy; ++k) {
    const std::uint8_t s = state_of(v[k], primary, secondary, management);
    out.mask[static_cast<std::size_t>(k)] = s;
    jmissp = jmissp || s == kPrimaryMissing;
    jmisss = jmisss || s == kSecondaryMissing;
  }
  if (!jmissp && !jmisss) {
    f.iclean = 1;
    is5[22] = 0;
    out.mask.clear();
    trace.add(909, 1);
  } else if (management == 2 && !jmisss) {
    is5[22] = 1;
    trace.add(910, 1);
  }
  return 0;
}

bool present_at(const Prepared& out, std::int64_t k) {
  return out.mask.empty() || out.mask[static_cast<std::size_t>(k)] == kPresent;
}

// The first n values of the caller's field into a, if still to be copied.
void take_source(FieldToPack& f, std::int64_t n) {
  if (f.source == nullptr) return;
  std::copy(f.source, f.source + n, f.a);
  f.source = nullptr;
}

// The field times 10^D (read from `from`, stored in to when kStore) and
// its minimum. Stops at the first value that is not finite: its index, or n.
template <bool kStore>
std::int64_t times_ten_pass(const float* from, float* to, std::int64_t n, float ten, bool times, float& lo) {
  lo = std::numeric_limits<float>::infinity();
  std::int64_t k = 0;
#if defined(__SSE2__)
  __m128 low = _mm_set1_ps(lo);
  const __m128 t = _mm_set1_ps(times ? ten : 1.0f);
  const __m128i exponent = _mm_set1_epi32(0x7F800000);
  for (; k + 4 <= n; k += 4) {
    const __m128 x = _mm_loadu_ps(from + k);
    const __m128i e = _mm_and_si128(_mm_castps_si128(x), exponent);
    if (_mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(e, exponent))) != 0) break;
    const __m128 y = _mm_mul_ps(x, t);  // times 1 leaves a finite value as it is
    if constexpr (kStore) _mm_storeu_ps(to + k, y);
    low = _mm_min_ps(low, y);
  }
  alignas(16) float lanes[4];
  _mm_store_ps(lanes, low);
  for (float v : lanes) lo = std::min(lo, v);
#endif
  for (; k < n; ++k) {
    if (!std::isfinite(from[k])) break;
    const float y = times ? from[k] * ten : from[k];
    if constexpr (kStore) to[k] = y;
    lo = std::min(lo, y);
  }
  return k;
}

// The field times 10^D (read from `from`, stored in to) and its minimum,
// the first of equal values kept as a sequential minimum keeps it (so the
// sign of a zero minimum is that of the first zero). Stops at the first
// value that is not finite: its index, or n.
std::int64_t scale_by_ten(const float* from, float* to, std::int64_t n, float ten, bool times, float& lo) {
  const std::int64_t k = times_ten_pass<true>(from, to, n, ten, times, lo);
  if (lo == 0.0f) {
    for (std::int64_t i = 0; i < k; ++i)
      if (to[i] == 0.0f) {
        lo = to[i];
        break;
      }
  }
  return k;
}

// ((x times 10^D) - xmina) x 2^-E to the nearest integer, halves up, for the
// n values x of a row read from its start (or from its end when kReverse),
// at least xmina once scaled; stops at the first result beyond 2^30 (or not
// a number): its index, or n. `top` is the largest integer stored.
template <bool kReverse>
std::int64_t round_row(const float* a, std::int32_t* ia, std::int64_t n, float ten, bool times_ten, float xmina,
                       float two, bool times, std::int32_t& top) {
  // v is at least 0 and at most 2^30, so truncation and the exact remainder
  // give the nearest integer with halves away from zero.
  std::int64_t k = 0;
  std::int32_t hi = 0;
#if defined(__SSE2__)
  const __m128 m = _mm_set1_ps(xmina), t = _mm_set1_ps(two), limit = _mm_set1_ps(static_cast<float>(k2p30)),
               half = _mm_set1_ps(0.5f), tens = _mm_set1_ps(ten);
  __m128i high = _mm_setzero_si128();
  for (; k + 4 <= n; k += 4) {
    __m128 x;
    if constexpr (kReverse) {
      x = _mm_loadu_ps(a + n - 4 - k);
      x = _mm_shuffle_ps(x, x, _MM_SHUFFLE(0, 1, 2, 3));
    } else {
      x = _mm_loadu_ps(a + k);
    }
    if (times_ten) x = _mm_mul_ps(x, tens);
    __m128 v = _mm_sub_ps(x, m);
    if (times) v = _mm_mul_ps(v, t);
    if (_mm_movemask_ps(_mm_cmple_ps(v, limit)) != 0xF) break;
    const __m128i r = _mm_cvttps_epi32(v);
    const __m128 up = _mm_cmpge_ps(_mm_sub_ps(v, _mm_cvtepi32_ps(r)), half);
    const __m128i q = _mm_sub_epi32(r, _mm_castps_si128(up));  // the mask is -1 where a half or more remains
    _mm_storeu_si128(reinterpret_cast<__m128i*>(ia + k), q);
    const __m128i more = _mm_cmpgt_epi32(q, high);
    high = _mm_or_si128(_mm_and_si128(more, q), _mm_andnot_si128(more, high));
  }
  alignas(16) std::int32_t lanes[4];
  _mm_store_si128(reinterpret_cast<__m128i*>(lanes), high);
  for (std::int32_t v : lanes) hi = std::max(hi, v);
#endif
  for (; k < n; ++k) {
    float x = a[kReverse ? n - 1 - k : k];
    if (times_ten) x *= ten;
    float v = x - xmina;
    if (times) v *= two;
    if (!(v <= static_cast<float>(k2p30))) break;
    std::int32_t r = static_cast<std::int32_t>(v);
    r += v - static_cast<float>(r) >= 0.5f ? 1 : 0;
    ia[k] = r;
    hi = std::max(hi, r);
  }
  top = hi;
  return k;
}

std::int64_t round_scaled(const float* a, std::int32_t* ia, std::int64_t n, float xmina, float two, bool times,
                          std::int32_t& top) {
  return round_row<false>(a, ia, n, 1.0f, false, xmina, two, times, top);
}

// The integers of a field without missing values straight from the caller's
// field, not stored in a: its minimum times 10^D, then each value scaled and
// rounded as scale_by_ten and round_scaled do, with every other row reversed
// when `turned`. 0, or 921 / 920 as those passes refuse.
std::int32_t scale_from_source(FieldToPack& f, Prepared& out, std::int64_t n, float ten, float two) {
  const bool times_ten = f.id != 0, times = f.ie != 0;
  const float* from = f.source;
  f.source = nullptr;
  float lo;
  if (times_ten_pass<false>(from, nullptr, n, ten, times_ten, lo) < n) return 921;
  const std::int64_t nx = f.turned ? f.nx : n, rows = f.turned ? f.ny : 1;
  if (lo == 0.0f) {
    // The sign of a zero minimum is that of the first zero in the order packed.
    bool found = false;
    for (std::int64_t j = 0; j < rows && !found; ++j)
      for (std::int64_t i = 0; i < nx && !found; ++i) {
        const float x = from[j * nx + (j % 2 == 1 ? nx - 1 - i : i)];
        const float y = times_ten ? x * ten : x;
        if (y == 0.0f) {
          lo = y;
          found = true;
        }
      }
  }
  out.xmina = std::isfinite(lo) ? lo : 0.0f;
  std::int32_t top = 0;
  for (std::int64_t j = 0; j < rows; ++j) {
    std::int32_t row_top = 0;
    const float* row = from + j * nx;
    std::int32_t* to = f.ia + j * nx;
    const std::int64_t done = j % 2 == 1 ? round_row<true>(row, to, nx, ten, times_ten, out.xmina, two, times, row_top)
                                         : round_row<false>(row, to, nx, ten, times_ten, out.xmina, two, times, row_top);
    if (done < nx) return 920;
    top = std::max(top, row_top);
  }
  out.top = n > 0 ? top : -1;
  return 0;
}

// Scaling of a real field: x 10^D, less the minimum, x 2^-E, to the nearest integer.
std::int32_t scale_real(FieldToPack& f, Prepared& out, std::int32_t& ier) {
  const std::int64_t n = out.nval;
  const float ten = f.id != 0 ? std::pow(10.0f, static_cast<float>(f.id)) : 1.0f;
  const float two = f.ie != 0 ? std::ldexp(1.0f, -f.ie) : 1.0f;
  if (out.mask.empty() && f.a_scratch && f.source != nullptr) {
    const std::int32_t code = scale_from_source(f, out, n, ten, two);
    return code == 0 ? 0 : fail(ier, code);
  }
  if (out.mask.empty()) {
    // Every point present: two tight passes, the copy of the caller's field
    // made by the first.
    const std::int64_t nxy = std::int64_t{f.nx} * f.ny;
    const float* from = f.source != nullptr ? f.source : f.a;
    float lo;
    const std::int64_t done = scale_by_ten(from, f.a, n, ten, f.id != 0, lo);
    if (f.source != nullptr) {
      // What the pass did not reach stays as the caller gave it.
      std::copy(f.source + done, f.source + nxy, f.a + done);
      f.source = nullptr;
    }
    if (done < n) return fail(ier, 921);
    out.xmina = std::isfinite(lo) ? lo : 0.0f;
    std::int32_t top = 0;
    if (round_scaled(f.a, f.ia, n, out.xmina, two, f.ie != 0, top) < n) return fail(ier, 920);
    out.top = n > 0 ? top : -1;
    return 0;
  }
  take_source(f, n);
  float lo = std::numeric_limits<float>::infinity();
  for (std::int64_t k = 0; k < n; ++k) {
    if (!present_at(out, k)) continue;
    if (!std::isfinite(f.a[k])) return fail(ier, 921);
    if (f.id != 0) f.a[k] *= ten;
    lo = std::min(lo, f.a[k]);
  }
  out.xmina = std::isfinite(lo) ? lo : 0.0f;
  for (std::int64_t k = 0; k < n; ++k) {
    if (!present_at(out, k)) {
      f.ia[k] = to_int_round(out.mask[static_cast<std::size_t>(k)] == kPrimaryMissing ? f.xmissp : f.xmisss);
      continue;
    }
    float v = f.a[k] - out.xmina;
    if (f.ie != 0) v *= two;
    if (!(v <= static_cast<float>(k2p30))) return fail(ier, 920);  // also an overflow to infinity
    f.ia[k] = to_int_round(v);
  }
  return 0;
}

// Scaling of an integer field in 64 bits; negative D and positive E have no integer power.
std::int32_t scale_integer(FieldToPack& f, Prepared& out, std::int32_t& ier) {
  if (f.id < 0 || f.ie > 0) return fail(ier, 922);
  std::int64_t ten = 1;
  bool ten_overflows = false;
  for (std::int32_t d = 0; d < f.id && !ten_overflows; ++d) ten_overflows = __builtin_mul_overflow(ten, 10, &ten);
  const std::int64_t n = out.nval;
  auto scaled = [&](std::int64_t k, std::int64_t& v) {
    v = f.ia[k];
    if (v == 0) return true;
    return !ten_overflows && !__builtin_mul_overflow(v, ten, &v);
  };
  std::int64_t lo = std::numeric_limits<std::int64_t>::max();
  for (std::int64_t k = 0; k < n; ++k) {
    std::int64_t v;
    if (!present_at(out, k)) continue;
    if (!scaled(k, v)) return fail(ier, 920);
    lo = std::min(lo, v);
  }
  if (lo == std::numeric_limits<std::int64_t>::max()) lo = 0;
  if (lo < std::numeric_limits<std::int32_t>::min() || lo > std::numeric_limits<std::int32_t>::max())
    return fail(ier, 920);
  out.mina = static_cast<std::int32_t>(lo);
  const std::int32_t shift = -f.ie;
  for (std::int64_t k = 0; k < n; ++k) {
    if (!present_at(out, k)) continue;  // missing points keep their missing value
    std::int64_t v;
    scaled(k, v);
    v -= lo;
    if (v > k2p30 || (shift > 0 && (shift > 30 || v > (k2p30 >> shift)))) return fail(ier, 920);
    f.ia[k] = static_cast<std::int32_t>(v << shift);
  }
  return 0;
}

}  // namespace

void TraceList::add(std::int32_t code, std::int32_t severity) const {
  if (ndjer >= 1) trace(jer, ndjer, kjer, code, severity);
}

std::int32_t second_order(std::int32_t* ia, std::int32_t* work1, std::int32_t* work2, std::int32_t nxy,
                          std::int32_t minpk, const std::uint8_t* present, std::int32_t missp, SecondOrder& out,
                          std::int32_t& ier) {
  ier = 0;
  minpk = std::max(minpk, 1);  // blocks of no point never end
  if (present == nullptr) return second_order_clean(ia, nxy, minpk, out, ier);
  return second_order_missing(ia, work1, work2, nxy, minpk, missp,
                              [present](std::int64_t k) { return present[k] != kPresent; }, out, ier);
}

std::int32_t second_order_inband(std::int32_t* ia, std::int32_t* work1, std::int32_t* work2, std::int32_t nxy,
                                 std::int32_t minpk, std::int32_t missp, SecondOrder& out, std::int32_t& ier) {
  ier = 0;
  minpk = std::max(minpk, 1);
  return second_order_missing(ia, work1, work2, nxy, minpk, missp,
                              [ia, missp](std::int64_t k) { return ia[k] == missp; }, out, ier);
}

namespace {

// The packing option, with its warnings.
std::int32_t pack_opt(FieldToPack& f, Prepared& out, bool jmisss, std::int32_t& ier, const TraceList& trace) {
  std::int32_t* is5 = f.is5;
  const std::int64_t nxy = std::int64_t{f.nx} * f.ny;
  SecondOrder s;
  auto second_order_step = [&](const std::uint8_t* mask) {
    std::int32_t code = 0;
    if (second_order(f.ia, f.ib, f.iwork, static_cast<std::int32_t>(nxy), f.minpk, mask, f.missp, s, code) != 0) {
      ier = code;  // the driver traces it, severity 2
      return false;
    }
    if (s.pays) {
      if (f.ns7 < 8) {
        ier = 702;
        return false;
      }
      out.ipkopt = 3;
      f.is7[5] = s.first;
      f.is7[6] = s.second;
      f.is7[7] = s.minimum;
      out.numoctet = s.numoctet;
    } else {
      out.ipkopt = 4;
      is5[9] = 2;
      trace.add(911, 0);
    }
    return true;
  };
  if (f.iclean == 1) {
    if (is5[9] == 0) {
      if (f.ibitmap == 1 && out.nval == nxy) {
        out.ipkopt = 1;
        trace.add(906, 1);
      } else {
        out.ipkopt = f.ibitmap == 1 ? 2 : 1;
      }
      return 0;
    }
    if (is5[9] == 2) {
      out.ipkopt = 4;
    } else if (!second_order_step(nullptr)) {
      return 1;
    }
    if (is5[22] != 0) {
      is5[22] = 0;
      trace.add(908, 1);
    }
    return 0;
  }
  if (jmisss) {
    if (is5[22] != 2) trace.add(912, 1);
    is5[22] = 2;
  } else {
    if (is5[22] != 1) trace.add(910, 1);
    is5[22] = 1;
  }
  // Second-order differencing never goes with secondary missing values.
  if (is5[9] == 2 || jmisss) {
    out.ipkopt = 4;
    if (is5[9] == 3) {
      is5[9] = 2;
      trace.add(915, 1);
    }
    return 0;
  }
  return second_order_step(out.mask.data()) ? 0 : 1;
}

}  // namespace

std::int32_t prepr(FieldToPack& f, Prepared& out, std::int32_t& ier, const TraceList& trace) {
  ier = 0;
  out = Prepared{};
  std::int32_t* is5 = f.is5;
  if (f.nx < 1 || f.ny < 1 || std::int64_t{f.nx} * f.ny > std::numeric_limits<std::int32_t>::max())
    return fail(ier, 306);
  if (f.ns5 < 23) return fail(ier, 502);
  if (f.ns6 < 6) return fail(ier, 602);
  if (is5[9] != 0 && !complex_template(is5[9])) return fail(ier, 508);
  const std::int64_t nxy = std::int64_t{f.nx} * f.ny;
  const bool real = is5[20] == 0;
  bool jmissp = false, jmisss = false;
  // Only the scaling of a simple-packed field without missing values reads
  // the caller's field on its way into a. A complex-packed field that no
  // step reads before its rows are turned is copied with every other row
  // reversed; every other path copies it first.
  const bool turned_on_copy =
      real && complex_template(is5[9]) && f.iclean == 1 && f.ibitmap != 1 && f.source != nullptr;
  if (turned_on_copy && f.a_scratch) {
    f.turned = true;  // the scaling reads the caller's field in that order
  } else if (turned_on_copy) {
    for (std::int64_t j = 0; j < f.ny; ++j) {
      const float* from = f.source + j * f.nx;
      float* to = f.a + j * f.nx;
      if (j % 2 == 0) {
        std::copy(from, from + f.nx, to);
      } else {
        std::reverse_copy(from, from + f.nx, to);
      }
    }
    f.source = nullptr;
  } else if (!real || f.iclean != 1 || is5[9] != 0) {
    take_source(f, nxy);
  }
  try {
    if (real) {
      map_field(f.a, f, nxy, f.xmissp, trace);
      if (check_field<float>(f.a, f, nxy, f.xmissp, f.xmisss, out, jmissp, jmisss, ier, trace) != 0) return 1;
    } else {
      map_field(f.ia, f, nxy, f.missp, trace);
      if (check_field<std::int32_t>(f.ia, f, nxy, f.missp, f.misss, out, jmissp, jmisss, ier, trace) != 0)
        return 1;
    }
  } catch (const std::bad_alloc&) {
    return fail(ier, 3001);
  }
  if (out.nval > 0) {
    if (complex_template(is5[9])) {
      if (real) {
        if (!turned_on_copy) reverse_alternate_rows(f.a, f.nx, f.ny);
      } else {
        reverse_alternate_rows(f.ia, f.nx, f.ny);
      }
      if (!out.mask.empty()) reverse_alternate_rows(out.mask.data(), f.nx, f.ny);
    }
    if ((real ? scale_real(f, out, ier) : scale_integer(f, out, ier)) != 0) return 1;
  } else {
    // No value to pack: only a bitmap of zeros can say so.
    if (f.ibitmap != 1) return fail(ier, 904);
    for (std::int64_t k = 0; k < nxy; ++k)
      if (f.ib[k] != 0) return fail(ier, 903);
    out.ipkopt = 2;
    trace.add(902, 1);
  }
  if (out.ipkopt == 0 && pack_opt(f, out, jmisss, ier, trace) != 0) return 1;
  static constexpr std::int32_t kLength[] = {0, 21, 21, 49, 47};
  is5[0] = kLength[out.ipkopt];
  is5[5] = out.ipkopt <= 2 ? out.nval : static_cast<std::int32_t>(nxy);
  is5[9] = out.ipkopt <= 2 ? 0 : out.ipkopt == 3 ? 3 : 2;
  if (out.ipkopt == 3) {
    if (f.ns5 < 49) return fail(ier, 502);
    is5[47] = 2;
    is5[48] = out.numoctet;
  }
  f.is6[5] = out.ipkopt == 2 ? 0 : 255;
  return 0;
}

}  // namespace volmar::grib2
