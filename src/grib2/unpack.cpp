// Bitmap and simple unpacking.
#include "grib2/unpack.hpp"

#include <algorithm>
#include <cstdint>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "grib2/base.hpp"
#include "volmar/grib2_decoder.h"

namespace volmar::grib2 {

namespace {

// Values cut and scaled at a time.
constexpr std::int64_t kChunk = 512;

// y = x + R, (x + R)/10^D as (x + R)*rs, x*2^E + R or (x*2^E + R)*rs in
// single precision for scaling 0 to 3, for m values of nbit bits.
template <int Iscal>
void scale_loop(const std::uint32_t* x, std::int64_t m, std::int32_t nbit, float ref, float scal2, float rs,
                float* y) {
  // The scalar loop below starts from the same k, so it finishes what the vector loop leaves: with
  // m = 10 the vector loop does 0 to 7 and the scalar loop 8 and 9. Without SSE2 it does them all.
  std::int64_t k = 0;
#if defined(__SSE2__)
  if (nbit < 32) {
    // Below 2^31 the signed conversion gives the same floats.
    const __m128 r = _mm_set1_ps(ref), s2 = _mm_set1_ps(scal2), s10 = _mm_set1_ps(rs);
    for (; k + 4 <= m; k += 4) {
      __m128 v = _mm_cvtepi32_ps(_mm_loadu_si128(reinterpret_cast<const __m128i*>(x + k)));
      if constexpr (Iscal == 0) v = _mm_add_ps(v, r);
      if constexpr (Iscal == 1) v = _mm_mul_ps(_mm_add_ps(v, r), s10);
      if constexpr (Iscal == 2) v = _mm_add_ps(_mm_mul_ps(v, s2), r);
      if constexpr (Iscal == 3) v = _mm_mul_ps(_mm_add_ps(_mm_mul_ps(v, s2), r), s10);
      _mm_storeu_ps(y + k, v);
    }
  }
#else
  (void)nbit;
#endif
  // Values of 32 bits also come here whole: the conversion from unsigned keeps a set top bit as
  // magnitude, where the signed vector conversion would turn it into a minus sign.
  for (; k < m; ++k) {
    const float v = static_cast<float>(x[k]);
    if constexpr (Iscal == 0) y[k] = v + ref;
    if constexpr (Iscal == 1) y[k] = (v + ref) * rs;
    if constexpr (Iscal == 2) y[k] = v * scal2 + ref;
    if constexpr (Iscal == 3) y[k] = (v * scal2 + ref) * rs;
  }
}

void scale_values(const std::uint32_t* x, std::int64_t m, std::int32_t nbit, std::int32_t iscal, float ref,
                  float scal2, float rs, float* y) {
  // The scaling is fixed outside the loop, so the inner loops carry no test per value.
  switch (iscal) {
    case 0: scale_loop<0>(x, m, nbit, ref, scal2, rs, y); break;
    case 1: scale_loop<1>(x, m, nbit, ref, scal2, rs, y); break;
    case 2: scale_loop<2>(x, m, nbit, ref, scal2, rs, y); break;
    default: scale_loop<3>(x, m, nbit, ref, scal2, rs, y); break;
  }
}

}  // namespace

Scaling scaling(std::int32_t d, std::int32_t e) {
  Scaling s{};
  // Bit 0 stands for D and bit 1 for E. D = 2 and E = -3 give iscal 3, scal10 = 100, scal2 = 0.125
  // and rs = 0.01.
  s.iscal = (d != 0 ? 1 : 0) + (e != 0 ? 2 : 0);
  // Single-precision powers by repeated squaring, as a Fortran REAL**INTEGER.
  s.scal10 = d != 0 ? __builtin_powif(10.0f, d) : 1.0f;
  s.scal2 = e != 0 ? __builtin_powif(2.0f, e) : 1.0f;
  s.rs = 1.0f / s.scal10;
  return s;
}

void boundary(std::int32_t& ipos, std::int32_t& locn) {
  // ipos counts bits from 1, so octets start at 1, 9, 17 and 25. From 4 the step is 29 % 8 = 5, to
  // 9; from 9 it is 0; from 27 it is 6, to 33, which becomes bit 1 of the next word.
  ipos += (33 - ipos) % 8;
  if (ipos > 32) {
    ipos = 1;
    ++locn;
  }
}

std::int32_t unpkbmap(const std::int32_t* ipack, std::int32_t nd5, std::int32_t* ib, std::int32_t nxy,
                      std::int32_t l3264b, std::int32_t& locn, std::int32_t& ipos, std::int32_t& ier) {
  ier = 0;
  const std::int64_t n = nxy > 0 ? nxy : 0;
  if (n > 0) {
    if (ipos < 1 || ipos > 32) {
      ier = 7;
      return 1;
    }
    // One bit per point is needed, and the whole bitmap is tested before the first read, so a
    // failure leaves ib and the cursor as they were.
    if (locn < 1 || bits_left(nd5, locn, ipos) < n) {
      ier = 6;
      return 1;
    }
    BitReader in(ipack, nd5, bit_offset(locn, ipos));
    for (std::int64_t k = 0; k < n; ++k) ib[k] = static_cast<std::int32_t>(in.get(1));
    set_cursor(in.offset(), locn, ipos);
  }
  std::int32_t skip = 0;
  // The padding after the bitmap is read and thrown away, which leaves the cursor on an octet
  // boundary. This runs for an empty bitmap too, and its own failure comes back in ier.
  return unpkbg(ipack, nd5, locn, ipos, skip, (33 - ipos) % 8, l3264b, ier);
}

void SimpleRun::unpack(std::int64_t k, std::int64_t m, float* out) const {
  // The values go through a small buffer: cut from the words, then scaled
  // in one loop per scaling.
  std::uint32_t x[kChunk];
  // With m = 1200 the passes take 512, 512 and 176 values; k + done is the index within the run,
  // done alone the index in out.
  for (std::int64_t done = 0; done < m;) {
    const std::int64_t len = std::min(kChunk, m - done);
    // With no bits per value nothing is stored: each X is 0 and the result is the scaled reference
    // value.
    if (nbit > 0)
      extract_run(words, nwords, off + std::int64_t{nbit} * (k + done), nbit, len, x);
    else
      std::fill_n(x, len, 0u);
    scale_values(x, len, nbit, iscal, ref, scal2, rs, out + done);
    done += len;
  }
}

std::int64_t SimpleRun::unpack_widened(std::int64_t k, std::int64_t m, WidenedRun& t) const {
  // Zero tells the caller that no block was done, so a constant field has to go through unpack.
  if (nbit <= 0) return 0;
  // A factor of 1 for a scaling that does not apply leaves each value as it is.
  t.scal2 = (iscal & 2) != 0 ? scal2 : 1.0f;
  t.ref = ref;
  t.rs = (iscal & 1) != 0 ? rs : 1.0f;
  return extract_widen_blocks(words, nwords, off + std::int64_t{nbit} * k, nbit, m, t);
}

std::int32_t plan_simple(const std::int32_t* ipack, std::int32_t ndx, std::int32_t& locn, std::int32_t& ipos,
                         std::int64_t present, std::int32_t nbit, float ref, std::int32_t iscal, float scal10,
                         float scal2, std::int32_t l3264b, SimpleRun& run, std::int32_t& ier) {
  ier = 0;
  // The failures leave run and the cursor untouched: 7 for the bit position, 8 for the width, 9
  // for too few bits.
  if (ipos < 1 || ipos > l3264b || ipos > 32) {
    ier = 7;
    return 1;
  }
  if (nbit < 0 || nbit > 32) {
    ier = 8;
    return 1;
  }
  // The product needs 64 bits: 16 bits for 200 million points is 3.2 billion, past a 32-bit
  // integer. When it is 0 nothing will be read, so the word index is not tested.
  const std::int64_t need = std::int64_t{nbit} * present;
  if (need > 0 && (locn < 1 || bits_left(ndx, locn, ipos) < need)) {
    ier = 9;
    return 1;
  }
  run = SimpleRun{};
  // The run points into the message and copies nothing, so ipack must outlive it.
  run.words = reinterpret_cast<const std::uint32_t*>(ipack);
  run.nwords = ndx;
  run.off = need > 0 ? bit_offset(locn, ipos) : 0;
  run.nbit = nbit;
  run.iscal = iscal;
  run.ref = ref;
  run.scal2 = scal2;
  run.rs = 1.0f / scal10;
  run.n = present;
  // The cursor passes the values here, before any is cut. The run keeps its own offset, so unpack
  // can be called later, in pieces and in any order.
  if (need > 0) set_cursor(run.off + need, locn, ipos);
  return 0;
}

std::int32_t unpklxbm(const std::int32_t* ipack, std::int32_t ndx, std::int32_t& locn, std::int32_t& ipos, float* a,
                      const std::int32_t* ibmp, std::int32_t nxy, std::int32_t nbit, float fmiss, float ref,
                      std::int32_t ibitmap, std::int32_t iscal, float scal10, float scal2, bool clean,
                      std::int32_t l3264b, std::int32_t& ier) {
  const std::int64_t n = nxy > 0 ? nxy : 0;
  std::int64_t present = n;
  if (ibitmap != 0) {
    present = 0;
    for (std::int64_t k = 0; k < n; ++k) present += ibmp[k] != 0;
  }
  SimpleRun run;
  if (plan_simple(ipack, ndx, locn, ipos, present, nbit, ref, iscal, scal10, scal2, l3264b, run, ier) != 0) return 1;
  if (ibitmap == 0) {
    run.unpack(0, n, a);
    return 0;
  }
  // y holds one chunk of present values: cut counts those fetched from the run, have those in y
  // and taken those used from y. With 600 present points the refills are 512 and 88.
  float y[kChunk];
  std::int64_t out = 0, cut = 0, taken = 0, have = 0;
  for (std::int64_t k = 0; k < n; ++k) {
    if (ibmp[k] != 0) {
      if (taken == have) {
        have = std::min(kChunk, present - cut);
        run.unpack(cut, have, y);
        cut += have;
        taken = 0;
      }
      a[out++] = y[taken++];
    } else if (!clean) {
      // With clean set, out falls behind k and a ends up holding only the present values, in
      // order.
      a[out++] = fmiss;
    }
  }
  return 0;
}

void compact(float* a, const std::int32_t* ib, std::int64_t n) {
  std::int64_t out = 0;
  for (std::int64_t k = 0; k < n; ++k) {
    // Works in place because out never passes k. With ib = 1, 0, 1 the value a[2] moves to a[1];
    // elements behind the last one moved keep their old contents.
    if (ib[k] != 0) a[out++] = a[k];
  }
}

}  // namespace volmar::grib2

namespace g2 = volmar::grib2;

extern "C" {

std::int32_t unpkbmap_(std::int32_t*, std::int32_t* ipack, std::int32_t* nd5, std::int32_t* ib, std::int32_t* nxy,
                       std::int32_t* l3264b, std::int32_t* locn, std::int32_t* ipos, std::int32_t* ier) {
  // Fortran passes each argument by address; the unnamed first one is not used.
  return g2::unpkbmap(ipack, *nd5, ib, *nxy, *l3264b, *locn, *ipos, *ier);
}

std::int32_t unpklxbm_(std::int32_t*, std::int32_t* ipack, std::int32_t* ndx, std::int32_t* locn, std::int32_t* ipos,
                       float* a, std::int32_t* ibmp, std::int32_t* nxy, std::int32_t* nbit, float* fmiss, float* ref,
                       std::int32_t* ibitmap, std::int32_t* iscal, float* scal10, float* scal2, std::int32_t* clean,
                       std::int32_t* l3264b, std::int32_t* ier) {
  return g2::unpklxbm(ipack, *ndx, *locn, *ipos, a, ibmp, *nxy, *nbit, *fmiss, *ref, *ibitmap, *iscal, *scal10,
                      *scal2, *clean != 0, *l3264b, *ier);
}

void boundary_(std::int32_t* ipos, std::int32_t* locn) { g2::boundary(*ipos, *locn); }

void unboustro_(float* a, std::int32_t* nx, std::int32_t* ny) { g2::unboustro(a, *nx, *ny); }

}  // extern "C"
