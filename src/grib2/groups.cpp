// Group formation and splitting of complex packing.
//
// One forward pass: group A grows while the next values fit its width; a
// trial group B formed after it decides when A ends, and when B would need
// fewer bits, values move back from the end of A into B (once per group,
// and only when A was not extended).
#include "grib2/groups.hpp"
#include "grib2/sse2.hpp"

#include "volmar/grib2_encoder.h"

#include <algorithm>
#include <bit>
#include <cstdint>

namespace volmar::grib2 {
namespace {

constexpr std::int64_t kBig = kNoMissingInGroup;  // 2^30 + 1: the empty minimum, minus the empty maximum

// Minimum and maximum of the present values of a span, with where they lie.
struct Range {
  std::int64_t lo = kBig, hi = -kBig;
  std::int64_t lo_at = 0, hi_at = 0;  // positions from 1; 0 when empty
  bool empty() const { return lo == kBig; }
  // Widened by value v at position k; `later` moves the position on ties.
  void add(std::int64_t v, std::int64_t k, bool later) {
    // Masks rather than branches: on a rough field either way is a guess.
    const std::int64_t low = -static_cast<std::int64_t>(v < lo || (later && v == lo));
    const std::int64_t high = -static_cast<std::int64_t>(v > hi || (later && v == hi));
    lo = (v & low) | (lo & ~low);
    lo_at = (k & low) | (lo_at & ~low);
    hi = (v & high) | (hi & ~high);
    hi_at = (k & high) | (hi_at & ~high);
  }
};

#if defined(__SSE2__)
std::int32_t lane_min(__m128i v) {
  v = min4(v, _mm_shuffle_epi32(v, _MM_SHUFFLE(1, 0, 3, 2)));
  return _mm_cvtsi128_si32(min4(v, _mm_shuffle_epi32(v, _MM_SHUFFLE(2, 3, 0, 1))));
}
std::int32_t lane_max(__m128i v) {
  v = max4(v, _mm_shuffle_epi32(v, _MM_SHUFFLE(1, 0, 3, 2)));
  return _mm_cvtsi128_si32(max4(v, _mm_shuffle_epi32(v, _MM_SHUFFLE(2, 3, 0, 1))));
}
__m128i load(const std::int32_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
// Bit i set where lane i of v equals that of want.
int matches(__m128i v, __m128i want) { return _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(v, want))); }
// Offset of the last of the n (at least 4) values equal to x, which occurs.
std::int64_t last_equal(const std::int32_t* p, std::int64_t n, std::int32_t x) {
  const __m128i want = _mm_set1_epi32(x);
  for (std::int64_t at = n - 4;; at = std::max<std::int64_t>(at - 4, 0)) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at));
    const int hit = _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(v, want)));
    if (hit != 0) return at + 31 - __builtin_clz(static_cast<unsigned>(hit));
  }
}
#endif

// The range of the values of positions m to e (from 1) of a field without
// missing points, ties at the later position: what adding them one by one
// to an empty range with `later` gives.
Range window_range(const std::int32_t* ic, std::int64_t m, std::int64_t e) {
  Range r;
  const std::int32_t* p = ic + (m - 1);
  const std::int64_t n = e - m + 1;
#if defined(__SSE2__)
  if (n >= 8 && n <= 16) {
    // Four loads cover the window, the last two overlapping as needed; the
    // matches of each bound make one mask of the window's positions.
    const std::int64_t third = std::min<std::int64_t>(8, n - 4), last = n - 4;
    const __m128i v0 = load(p), v1 = load(p + 4), v2 = load(p + third), v3 = load(p + last);
    const std::int32_t low = lane_min(min4(min4(v0, v1), min4(v2, v3)));
    const std::int32_t high = lane_max(max4(max4(v0, v1), max4(v2, v3)));
    if (low < kBig && high > -kBig) {
      auto last_of = [&](std::int32_t x) {
        const __m128i want = _mm_set1_epi32(x);
        const unsigned hits = static_cast<unsigned>(matches(v0, want)) | static_cast<unsigned>(matches(v1, want)) << 4 |
                              static_cast<unsigned>(matches(v2, want)) << third |
                              static_cast<unsigned>(matches(v3, want)) << last;
        return std::int64_t{31 - __builtin_clz(hits)};
      };
      r.lo = low;
      r.hi = high;
      r.lo_at = m + last_of(low);
      r.hi_at = m + last_of(high);
      return r;
    }
  } else if (n > 16) {
    const auto* q = reinterpret_cast<const __m128i*>(p);
    __m128i lo = _mm_loadu_si128(q), hi = lo;
    std::int64_t i = 4;
    for (; i + 4 <= n; i += 4) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
      lo = min4(lo, v);
      hi = max4(hi, v);
    }
    if (i < n) {  // the last four, overlapping: a value seen twice changes no bound
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + n - 4));
      lo = min4(lo, v);
      hi = max4(hi, v);
    }
    const std::int32_t low = lane_min(lo), high = lane_max(hi);
    // Values beyond the empty range's bounds are left to the general path.
    if (low < kBig && high > -kBig) {
      r.lo = low;
      r.hi = high;
      r.lo_at = m + last_equal(p, n, low);
      r.hi_at = m + last_equal(p, n, high);
      return r;
    }
  }
#endif
  for (std::int64_t k = 0; k < n; ++k) r.add(p[k], m + k, true);
  return r;
}

// The smallest width in bits w such that every one of the values below `max` + 1 is under 2^w.
std::int32_t bits_for(std::int64_t max) {
  std::int32_t w = 0;
  while (w < 62 && max >= (std::int64_t{1} << w)) ++w;
  return w;
}

template <typename Missing>
class Former {
 public:
  Former(const std::int32_t* ic, std::int64_t nxy, Missing missing, std::int32_t management, std::int32_t missp,
         std::int32_t misss, const GroupArrays& g)
      : ic_(ic), nxy_(nxy), missing_(missing), management_(management), lmiss_(management), missp_(missp),
        misss_(misss), g_(g) {}

  // One formation: 0 done, 1 a group needs more than 30 bits, 2 more than NDG groups.
  int form(std::int64_t lminpk, std::int64_t kinc) {
    lminpk_ = lminpk;
    lx_ = 0;
    kstart_ = 1;
    run_first_ = run_last_ = 0;
    // The first group A.
    std::int64_t nenda = std::min(lminpk, nxy_);
    if (nxy_ - nenda <= lminpk / 2) {
      nenda = nxy_;
    } else if (same(2, 1)) {
      nenda = std::max(nenda, run_end(1, management_ != 0));
    }
    a_ = Range{};
    for (std::int64_t k = 1; k <= nenda; ++k)
      if (!missing_(k - 1)) a_.add(ic_[k - 1], k, false);
    ktotal_ = kounta_ = nenda;
    if (!width(a_, 0, ibita_)) return 1;
    bool extended = false;
    while (ktotal_ < nxy_) {
      if (!start_b()) return 1;
      for (;;) {
        if (ibitb_ < ibita_) {
          if (!extended && !move_back()) return 1;
          break;
        }
        // The next values tried on A.
        std::int64_t n = std::min(kinc, nxy_ - ktotal_);
        if (nxy_ - (ktotal_ + kinc) <= lminpk / 2) n = nxy_ - ktotal_;
        Range w = a_;
        for (std::int64_t k = ktotal_ + 1; k <= ktotal_ + n; ++k)
          if (!missing_(k - 1)) w.add(ic_[k - 1], k, false);
        const bool all_missing = a_.empty() && w.empty();
        if (!all_missing && !fits(w, ibita_)) break;
        ktotal_ += n;
        kounta_ += n;
        a_ = w;
        extended = true;
        if (ktotal_ >= nxy_) return finish_a() ? 0 : 2;
        if (b_.empty() || b_.lo_at <= ktotal_ || b_.hi_at <= ktotal_) {
          if (!start_b()) return 1;
        } else {
          mstart_ = nendb_ + 1;
          nendb_ = 1;
          if (!grow_b()) return 1;
        }
      }
      if (!finish_a()) return 2;
      // B becomes A.
      kstart_ = ktotal_ + 1;
      a_ = b_;
      ibita_ = ibitb_;
      kounta_ = kountb_;
      ktotal_ += kountb_;
      extended = false;
    }
    return finish_a() ? 0 : 2;
  }

  std::int32_t groups() const { return lx_; }

 private:
  // Whether point k (from 1) continues the run of equal values of point `first`.
  bool same(std::int64_t k, std::int64_t first) const {
    const bool m = missing_(k - 1), f = missing_(first - 1);
    if (m || f) return m && f;
    return ic_[k - 1] == ic_[first - 1];
  }
  // Last position of the run of values equal to point `first`; missing points
  // do not break it when `skip_missing`.
  std::int64_t run_end(std::int64_t first, bool skip_missing) const {
    std::int64_t k = first;
    while (k < nxy_ && (same(k + 1, first) || (skip_missing && missing_(k)))) ++k;
    return k;
  }
  // run_end(first, false), remembering the last run: a later start inside
  // it ends where it ends.
  std::int64_t run_end_cached(std::int64_t first) {
    if (first < run_first_ || first > run_last_) {
      run_first_ = first;
      run_last_ = run_end(first, false);
    }
    return run_last_;
  }
  bool fits(const Range& r, std::int32_t bits) const {
    return r.empty() || r.hi - r.lo < (std::int64_t{1} << bits) - lmiss_;
  }
  // The width a group needs, searched upwards from `from`; false beyond 30 bits.
  bool width(const Range& r, std::int32_t from, std::int32_t& w) const {
    if (r.empty()) {
      w = management_ == 2 ? 2 : 0;
      return true;
    }
    // fits(r, w) holds from the bit width of the range plus the codes kept free on.
    const auto need = static_cast<std::int32_t>(std::bit_width(static_cast<std::uint64_t>(r.hi - r.lo + lmiss_)));
    w = std::max(from, need);
    return w <= 30;
  }
  bool start_b() {
    mstart_ = ktotal_ + 1;
    b_ = Range{};
    nendb_ = 1;
    ibitb_ = 0;
    if (management_ == 0 && mstart_ < nxy_) nendb_ = run_end_cached(mstart_);
    return grow_b();
  }
  bool grow_b() {
    nendb_ = std::max(nendb_, std::min(ktotal_ + lminpk_, nxy_));
    if (nxy_ - nendb_ <= lminpk_ / 2) nendb_ = nxy_;
    if (Missing::kNone && b_.empty()) {
      if (mstart_ <= nendb_) b_ = window_range(ic_, mstart_, nendb_);
    } else {
      for (std::int64_t k = mstart_; k <= nendb_; ++k)
        if (!missing_(k - 1)) b_.add(ic_[k - 1], k, true);
    }
    kountb_ = nendb_ - ktotal_;
    return width(b_, ibitb_, ibitb_);
  }
  // Values move from the end of A into B while they fit B's width.
  bool move_back() {
    std::int64_t moved = 0;
    for (std::int64_t k = ktotal_; k >= kstart_; --k) {
      if (!missing_(k - 1)) {
        Range t = b_;
        t.add(ic_[k - 1], k, false);
        if (!fits(t, ibitb_)) break;
        b_ = t;
      }
      ++moved;
    }
    if (moved == 0) return true;
    ktotal_ -= moved;
    kounta_ -= moved;
    kountb_ += moved;
    if (a_.lo_at >= ktotal_ || a_.hi_at >= ktotal_) {
      a_ = Range{};
      for (std::int64_t k = kstart_; k <= ktotal_; ++k)
        if (!missing_(k - 1)) a_.add(ic_[k - 1], k, false);
      return width(a_, 0, ibita_);
    }
    return true;
  }
  // A becomes group LX; false when that is more than NDG groups.
  bool finish_a() {
    if (++lx_ > g_.ndg) return false;
    const std::size_t i = static_cast<std::size_t>(lx_ - 1);
    g_.jmin[i] = a_.empty() ? 0 : static_cast<std::int32_t>(a_.lo);
    g_.jmax[i] = a_.empty() ? 0 : static_cast<std::int32_t>(a_.hi);
    g_.lbit[i] = ibita_;
    g_.nov[i] = static_cast<std::int32_t>(kounta_);
    g_.misslx[i] = a_.empty() ? missing_value(ktotal_) : static_cast<std::int32_t>(kBig);
    return true;
  }
  // The missing value a point holds.
  std::int32_t missing_value(std::int64_t k) const;

  const std::int32_t* ic_;
  std::int64_t nxy_;
  Missing missing_;
  std::int32_t management_, lmiss_, missp_, misss_;
  const GroupArrays& g_;
  std::int64_t lminpk_ = 1, kstart_ = 1, ktotal_ = 0, kounta_ = 0, kountb_ = 0, mstart_ = 1, nendb_ = 1;
  Range a_, b_;
  std::int32_t ibita_ = 0, ibitb_ = 0, lx_ = 0;
  std::int64_t run_first_ = 0, run_last_ = 0;
};

template <typename Missing>
std::int32_t Former<Missing>::missing_value(std::int64_t k) const {
  return missing_.secondary(k - 1) ? misss_ : missp_;
}

// A field without missing points.
struct NoMissing {
  static constexpr bool kNone = true;
  bool operator()(std::int64_t) const { return false; }
  bool secondary(std::int64_t) const { return false; }
};

// Presence from the preparation's mask.
struct MaskMissing {
  static constexpr bool kNone = false;
  const std::uint8_t* mask;
  bool operator()(std::int64_t i) const { return mask != nullptr && mask[i] != 0; }
  bool secondary(std::int64_t i) const { return mask != nullptr && mask[i] == 2; }
};

// Presence from the values themselves, as the exported entry's callers give them.
struct InBandMissing {
  static constexpr bool kNone = false;
  const std::int32_t* ic;
  std::int32_t management, missp, misss;
  bool operator()(std::int64_t i) const {
    return management >= 1 && (ic[i] == missp || (management == 2 && ic[i] == misss));
  }
  bool secondary(std::int64_t i) const { return management == 2 && ic[i] != missp && ic[i] == misss; }
};

// The scalars of a formed set of groups.
void describe(const GroupArrays& g, GroupSet& s, std::int32_t management, std::int32_t missp) {
  const std::size_t lx = static_cast<std::size_t>(s.lx);
  std::int64_t top = 0;
  for (std::size_t i = 0; i < lx; ++i) top = std::max<std::int64_t>(top, g.jmin[i]);
  s.ibit = bits_for(top);
  // Under management 1 a group of width 0 without present values is all missing: its reference is all ones.
  if (management == 1)
    for (std::size_t i = 0; i < lx; ++i)
      if (g.lbit[i] == 0 && g.misslx[i] == missp) g.jmin[i] = static_cast<std::int32_t>((std::int64_t{1} << s.ibit) - 1);
  s.lbitref = *std::min_element(g.lbit, g.lbit + lx);
  s.novref = *std::min_element(g.nov, g.nov + lx);
  std::int64_t wmax = 0, nmax = 0;
  for (std::size_t i = 0; i < lx; ++i) {
    g.lbit[i] -= s.lbitref;
    if (s.novref > 0) g.nov[i] -= s.novref;
    wmax = std::max<std::int64_t>(wmax, g.lbit[i]);
    nmax = std::max<std::int64_t>(nmax, g.nov[i]);
  }
  s.jbit = bits_for(wmax);
  s.kbit = bits_for(nmax);
}

template <typename Missing>
std::int32_t form_groups(const std::int32_t* ic, std::int32_t nxy, Missing missing, std::int32_t management,
                         std::int32_t minpk, std::int32_t inc, std::int32_t missp, std::int32_t misss,
                         const GroupArrays& g, GroupSet& s, std::int32_t& ier) {
  ier = 0;
  s = GroupSet{};
  if (g.ndg < 1) {
    ier = 716;
    return 1;
  }
  std::int32_t warning = 0;
  std::int64_t kinc = inc;
  if (inc < 1) {
    kinc = 1;
    warning = 717;
  }
  std::int64_t lminpk = std::max(minpk, 1);
  bool splitting = true;
  Former<Missing> former(ic, nxy, missing, management, missp, misss, g);
  for (;;) {
    const int r = former.form(lminpk, kinc);
    if (r == 1) {
      ier = 706;
      return 1;
    }
    if (r == 2) {
      // Too many groups: again with groups half as long again (at least one value longer).
      lminpk += std::max<std::int64_t>(lminpk / 2, 1);
      warning = 716;
      continue;
    }
    s.lx = former.groups();
    describe(g, s, management, missp);
    if (!splitting) break;
    std::int32_t code = 0;
    reduce(g, s, code);
    if (code == 0) break;
    // The split failed: once more from the start, without splitting.
    warning = code;
    splitting = false;
    lminpk = std::max(minpk, 1);
  }
  ier = warning;
  return 0;
}

}  // namespace

std::int32_t pack_gp(const std::int32_t* ic, std::int32_t nxy, const std::uint8_t* mask, std::int32_t management,
                     std::int32_t minpk, std::int32_t inc, std::int32_t missp, std::int32_t misss,
                     const GroupArrays& g, GroupSet& s, std::int32_t& ier) {
  if (mask == nullptr && management == 0)
    return form_groups(ic, nxy, NoMissing{}, management, minpk, inc, missp, misss, g, s, ier);
  if (mask != nullptr || management == 0)
    return form_groups(ic, nxy, MaskMissing{mask}, management, minpk, inc, missp, misss, g, s, ier);
  return form_groups(ic, nxy, InBandMissing{ic, management, missp, misss}, management, minpk, inc, missp, misss, g,
                     s, ier);
}

void reduce(const GroupArrays& g, GroupSet& s, std::int32_t& ier) {
  ier = 0;
  if (s.lx <= 1 || s.kbit <= 2) return;
  const std::size_t lx = static_cast<std::size_t>(s.lx);
  const std::int64_t current = std::int64_t{s.ibit + s.jbit + s.kbit} * s.lx;
  std::int64_t best_cost = current, best_extra = 0;
  std::int32_t best = s.kbit;
  std::fill(g.newboxp, g.newboxp + lx, 0);
  for (std::int32_t j = std::min(s.kbit - 1, 30); j >= 2; --j) {
    const std::int64_t top = std::int64_t{1} << j;
    std::int64_t extra = 0;
    for (std::size_t i = 0; i < lx; ++i) {
      const std::int64_t nov = g.nov[i];
      std::int64_t m = 1;
      if (nov >= top) {
        m = (nov - 1) / (top - 1) + 1;
        while ((nov + m - 1) / m >= top) ++m;
      }
      g.newbox[i] = static_cast<std::int32_t>(m - 1);
      extra += m - 1;
    }
    const std::int64_t cost = std::int64_t{s.ibit + s.jbit + j} * (s.lx + extra);
    if (cost >= best_cost) break;
    std::copy(g.newbox, g.newbox + lx, g.newboxp);
    best_cost = cost;
    best_extra = extra;
    best = j;
  }
  const float saving = static_cast<float>(current - best_cost) / static_cast<float>(current) * 100.0f;
  if (best == s.kbit || saving < 2.0f) return;
  const std::int64_t count = s.lx + best_extra;
  if (count > g.ndg) {
    ier = 715;
    return;
  }
  // Rewritten from the last group to the first into their new places, from
  // the end backwards; the first piece of a group takes the remainder.
  const std::int64_t longest = (std::int64_t{1} << best) - 1;
  std::int64_t w = count;
  for (std::int64_t i = s.lx; i >= 1; --i) {
    const std::size_t gi = static_cast<std::size_t>(i - 1);
    const std::int64_t nov = g.nov[gi], k = g.newboxp[gi];
    const std::int32_t jmin = g.jmin[gi], jmax = g.jmax[gi], lbit = g.lbit[gi];
    const std::int32_t misslx = g.misslx != nullptr ? g.misslx[gi] : 0;
    std::int64_t piece = longest;
    if (k > 0) {
      if (nov + s.novref < k * (s.novref + longest) + s.novref) piece = (nov - s.novref * k) / k;
      const std::int64_t whole = nov + s.novref, p = s.novref + piece;
      if (k * p + s.novref > whole || (k + 1) * p < whole) {
        ier = 714;
        return;
      }
    }
    std::int64_t left = nov;
    for (std::int64_t n = 0; n <= k; ++n, --w) {
      const std::size_t o = static_cast<std::size_t>(w - 1);
      const std::int64_t take = std::min(piece, left);
      g.jmin[o] = jmin;
      g.jmax[o] = jmax;
      g.lbit[o] = lbit;
      if (g.misslx != nullptr) g.misslx[o] = misslx;
      g.nov[o] = static_cast<std::int32_t>(take);
      left -= s.novref + take;
    }
  }
  s.lx = static_cast<std::int32_t>(count);
  s.kbit = best;
}

}  // namespace volmar::grib2

namespace g2 = volmar::grib2;

extern "C" std::int32_t pack_gp_(const std::int32_t*, const std::int32_t* ic, const std::int32_t* nxy,
                                 const std::int32_t* is5, const std::int32_t* ns5, const std::int32_t* minpk,
                                 const std::int32_t* inc, const std::int32_t* missp, const std::int32_t* misss,
                                 std::int32_t* jmin, std::int32_t* jmax, std::int32_t* lbit, std::int32_t* nov,
                                 const std::int32_t* ndg, std::int32_t* lx, std::int32_t* ibit, std::int32_t* jbit,
                                 std::int32_t* kbit, std::int32_t* novref, std::int32_t* lbitref,
                                 std::int32_t* misslx, std::int32_t* newbox, std::int32_t* newboxp,
                                 std::int32_t* ier) {
  if (*ns5 < 23) {
    *ier = 502;
    return 1;
  }
  const g2::GroupArrays g{jmin, jmax, lbit, nov, misslx, newbox, newboxp, *ndg};
  g2::GroupSet s;
  const std::int32_t result = g2::pack_gp(ic, *nxy, nullptr, is5[22], *minpk, *inc, *missp, *misss, g, s, *ier);
  *lx = s.lx;
  *ibit = s.ibit;
  *jbit = s.jbit;
  *kbit = s.kbit;
  *novref = s.novref;
  *lbitref = s.lbitref;
  return result;
}

extern "C" void reduce_(const std::int32_t*, std::int32_t* jmin, std::int32_t* jmax, std::int32_t* lbit,
                        std::int32_t* nov, std::int32_t* lx, const std::int32_t* ndg, const std::int32_t* ibit,
                        const std::int32_t* jbit, std::int32_t* kbit, const std::int32_t* novref,
                        const std::int32_t*, std::int32_t* newbox, std::int32_t* newboxp, std::int32_t* ier) {
  const g2::GroupArrays g{jmin, jmax, lbit, nov, nullptr, newbox, newboxp, *ndg};
  g2::GroupSet s{*lx, *ibit, *jbit, *kbit, *novref, 0};
  g2::reduce(g, s, *ier);
  *lx = s.lx;
  *kbit = s.kbit;
}
