// The GRIB record reader: one field per call, decoded by the GRIB2 bridge (or
// the edition-1 reader) and expanded into a grid of doubles in scan order 0100.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "grib2/bridge.hpp"
#include "gridded/grib_message.hpp"
#include "gridded/support.hpp"
#include "volmar/grib1.h"
#include "volmar/grib2_decoder.h"
#include "volmar/grib2_meta.h"
#include "volmar/grib2_names.h"
#include "volmar/grib2_reader.h"
#include "volmar/grib2_scan.h"
#include "volmar/grib_text.h"

namespace {

// The octets of a message as read, or in words whose octets were reversed.
struct AsRead {
  const unsigned char* c;
  unsigned char operator[](std::int64_t at) const { return c[at]; }
};
struct Reversed {
  const unsigned char* c;
  unsigned char operator[](std::int64_t at) const { return c[at ^ 3]; }
};

template <typename Octets>
std::uint32_t be32(Octets c, std::int64_t at) {
  return (std::uint32_t{c[at]} << 24) | (std::uint32_t{c[at + 1]} << 16) | (std::uint32_t{c[at + 2]} << 8) | c[at + 3];
}

// Octets 9-10 of section 3 lie at the end of the point count (octets 7-10); octets 10-11
// of section 5 hold the template: the shortest lengths the walk reads from.
int32_t min_length(int sect) { return sect == 3 ? 10 : sect == 5 ? 11 : 5; }

// Measures section `sect`, which starts at *curTot and whose number was checked:
// its length must be one the walk can read from and end inside the message.
template <typename Octets>
int measure(Octets c, int32_t gribLen, int32_t ns[8], int sect, int32_t* curTot, int32_t* nd2x3, int16_t* table50) {
  std::int64_t len = be32(c, *curTot);
  if (len < min_length(sect)) {
    errSprintf("ERROR: Section %d length %ld is too short\n", sect, static_cast<int32_t>(std::min<std::int64_t>(len, 0x7fffffff)));
    return -2;
  }
  if (*curTot + len > gribLen) {
    errSprintf("ERROR: Ran out of data in Section %d\n", sect);
    return -1;
  }
  const std::int64_t s = std::int64_t{*curTot} - 1;  // c[s + n] is octet n of the section
  if (sect == 3) *nd2x3 = std::max<int32_t>(*nd2x3, static_cast<int32_t>(std::min<std::uint32_t>(be32(c, s + 7), 0x7fffffff)));
  if (sect == 5) *table50 = static_cast<int16_t>((c[s + 10] << 8) | c[s + 11]);
  ns[sect] = std::max<int32_t>(ns[sect], static_cast<int32_t>(len));
  *curTot += static_cast<int32_t>(len);
  return 0;
}

// Checks that section `sect` follows at *curTot; `lost` is the text when fewer than 5 octets remain.
template <typename Octets>
int expect(Octets c, int32_t gribLen, int sect, int32_t curTot, const char* lost) {
  if (static_cast<std::int64_t>(curTot) + 5 > gribLen) {
    errSprintf(lost);
    return -1;
  }
  if (c[curTot + 4] != sect) {
    errSprintf("ERROR: Section %d labeled as %d\n", sect, static_cast<int>(c[curTot + 4]));
    return -2;
  }
  return 0;
}

template <typename Octets>
int walk_2to7(Octets c, int32_t gribLen, int32_t ns[8], int sectNum, int32_t* curTot, int32_t* nd2x3,
              int16_t* table50) {
  int rc;
  if (sectNum == 2 || sectNum == 3) {
    if (static_cast<std::int64_t>(*curTot) + 5 > gribLen) {
      errSprintf("ERROR: Ran out of data in Section 2 or 3\n");
      return -1;
    }
    const char* lost3 = "ERROR: Ran out of data in Section 2 or 3\n";
    if (c[*curTot + 4] == 2) {
      if ((rc = measure(c, gribLen, ns, 2, curTot, nd2x3, table50)) != 0) return rc;
      lost3 = "ERROR: Ran out of data in Section 3\n";
    }
    if ((rc = expect(c, gribLen, 3, *curTot, lost3)) != 0) return rc;
    if ((rc = measure(c, gribLen, ns, 3, curTot, nd2x3, table50)) != 0) return rc;
  }
  static const char* const kLost[] = {"ERROR: Ran out of data in Section 4\n", "ERROR: Ran out of data in Section 5\n",
                                      "ERROR: Ran out of data in Section 6\n", "ERROR: Ran out of data in Section 7\n"};
  for (int sect = 4; sect <= 7; ++sect) {
    if ((rc = expect(c, gribLen, sect, *curTot, kLost[sect - 4])) != 0) return rc;
    if ((rc = measure(c, gribLen, ns, sect, curTot, nd2x3, table50)) != 0) return rc;
  }
  return 0;
}

template <typename Octets>
int walk_sections(Octets c, int32_t gribLen, int32_t ns[8], int32_t* nd2x3, int16_t* table50) {
  ns[0] = 16;
  for (int i = 1; i < 8; ++i) ns[i] = -1;
  *nd2x3 = -1;
  if (gribLen < 21) {
    errSprintf("ERROR: Ran out of data in Section 1\n");
    return -1;
  }
  if (c[20] != 1) {
    errSprintf("ERROR: Section 1 labeled as %d\n", static_cast<int>(c[20]));
    return -2;
  }
  int32_t curTot = 16;
  int rc = measure(c, gribLen, ns, 1, &curTot, nd2x3, table50);
  if (rc != 0) return rc;
  int sectNum = 2;
  for (;;) {
    if ((rc = walk_2to7(c, gribLen, ns, sectNum, &curTot, nd2x3, table50)) != 0) return rc;
    if (static_cast<std::int64_t>(curTot) + 4 <= gribLen && c[curTot] == '7' && c[curTot + 1] == '7' &&
        c[curTot + 2] == '7' && c[curTot + 3] == '7')
      return 0;
    int next = static_cast<std::int64_t>(curTot) + 5 <= gribLen ? c[curTot + 4] : 0;
    if (next < 2 || next > 7) {
      errSprintf("ERROR (FindSectLen): Couldn't find the end of the message\n");
      errSprintf("and it doesn't appear to repeat sections.\n");
      errSprintf("so it is probably an ASCII / binary bug\n");
      errSprintf("Max Sect Lengths: %ld %ld %ld %ld %ld %ld %ld %ld\n", ns[0], ns[1], ns[2], ns[3], ns[4], ns[5],
                 ns[6], ns[7]);
      return -2;
    }
    sectNum = std::min(next, 4);
  }
}

}  // namespace

extern "C" int FindSectLen2to7(const unsigned char* c, int32_t gribLen, int32_t ns[8], int sectNum, int32_t* curTot,
                               int32_t* nd2x3, int16_t* table50) {
  return walk_2to7(AsRead{c}, gribLen, ns, sectNum, curTot, nd2x3, table50);
}

extern "C" int FindSectLen(const unsigned char* c, int32_t gribLen, int32_t ns[8], int32_t* nd2x3, int16_t* table50) {
  return walk_sections(AsRead{c}, gribLen, ns, nd2x3, table50);
}

namespace {

using volmar::gridded::c_realloc;

// Value k of the decoded array: an integer or the pattern of a 32-bit real.
template <bool Integer>
double decoded(const int32_t* iain, std::size_t k) {
  if constexpr (Integer) {
    return iain[k];
  } else {
    float f;
    std::memcpy(&f, iain + k, sizeof f);
    return f;
  }
}

// out[i] = value i of p * m + b for n values, with the smallest and largest
// value as ordered integers: integers as they are, a real's bits with the
// magnitude flipped when negative. The loop has no call and no branch, so the
// compiler can vectorize it. With Stream the doubles bypass the cache (a grid
// far larger than it): the stores then need not read the lines they fill.
// Without Fence the values before and after the vector loop are streamed
// too and the caller orders the stores.
template <bool Integer, bool Stream, bool Fence = true>
__attribute__((optimize("O3"))) void convert_span(const int32_t* p, std::size_t n, double m, double b, double* out,
                                                  int32_t* lo, int32_t* hi) {
  int32_t l = *lo, h = *hi;
  std::size_t i = 0;
  auto scalar = [&](std::size_t end) {
    for (; i < end; ++i) {
      const int32_t w = p[i];
      double v;
      if constexpr (Integer) {
        v = w;
      } else {
        float f;
        std::memcpy(&f, &w, sizeof f);
        v = f;
      }
#if defined(__SSE2__)
      if constexpr (Stream && !Fence) {
        long long bits;
        const double o = v * m + b;
        std::memcpy(&bits, &o, sizeof bits);
        _mm_stream_si64(reinterpret_cast<long long*>(out + i), bits);
      } else {
        out[i] = v * m + b;
      }
#else
      out[i] = v * m + b;
#endif
      const int32_t key = Integer ? w : w ^ ((w >> 31) & 0x7fffffff);
      l = key < l ? key : l;
      h = key > h ? key : h;
    }
  };
#if defined(__SSE2__)
  if constexpr (Stream) {
    scalar(std::min(n, static_cast<std::size_t>((reinterpret_cast<std::uintptr_t>(out) >> 3) & 1)));
    if (n - i >= 4) {
      const __m128d mm = _mm_set1_pd(m), bb = _mm_set1_pd(b);
      const __m128i flip = _mm_set1_epi32(0x7fffffff);
      __m128i vl = _mm_set1_epi32(l), vh = _mm_set1_epi32(h);
      for (; i + 4 <= n; i += 4) {
        const __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        __m128d v0, v1;
        __m128i key;
        if constexpr (Integer) {
          v0 = _mm_cvtepi32_pd(w);
          v1 = _mm_cvtepi32_pd(_mm_unpackhi_epi64(w, w));
          key = w;
        } else {
          const __m128 f = _mm_castsi128_ps(w);
          v0 = _mm_cvtps_pd(f);
          v1 = _mm_cvtps_pd(_mm_movehl_ps(f, f));
          key = _mm_xor_si128(w, _mm_and_si128(_mm_srai_epi32(w, 31), flip));
        }
        _mm_stream_pd(out + i, _mm_add_pd(_mm_mul_pd(v0, mm), bb));
        _mm_stream_pd(out + i + 2, _mm_add_pd(_mm_mul_pd(v1, mm), bb));
        const __m128i less = _mm_cmplt_epi32(key, vl), more = _mm_cmpgt_epi32(key, vh);
        vl = _mm_or_si128(_mm_and_si128(less, key), _mm_andnot_si128(less, vl));
        vh = _mm_or_si128(_mm_and_si128(more, key), _mm_andnot_si128(more, vh));
      }
      if constexpr (Fence) _mm_sfence();
      alignas(16) int32_t ls[4], hs[4];
      _mm_store_si128(reinterpret_cast<__m128i*>(ls), vl);
      _mm_store_si128(reinterpret_cast<__m128i*>(hs), vh);
      for (int k = 0; k < 4; ++k) {
        l = std::min(l, ls[k]);
        h = std::max(h, hs[k]);
      }
    }
  }
#endif
  scalar(n);
  *lo = l;
  *hi = h;
}

// Running state of one expansion: the missing rules of the field, the unit
// conversion, the weather table and min/max of the cells that are not missing.
template <int Mode, bool Integer, bool Weather>
struct Cells {
  const int32_t* iain;
  double unitM, unitB;
  sect2_WxType* wx;
  double prim, sec;
  double min = std::numeric_limits<double>::infinity(), max = -std::numeric_limits<double>::infinity();
  bool found = false;
  int32_t missing = 0;
  bool stream = false;  // the output bypasses the cache

  Cells(const gridAttribType* a, const int32_t* values, double m, double b, sect2_WxType* table)
      : iain(values), unitM(m), unitB(b), wx(table), prim(a->missPrim), sec(a->missSec) {}

  bool is_missing(double v) const {
    if constexpr (Mode == 0) return false;
    return v == prim || (Mode == 2 && v == sec);
  }
  // The weather string a converted value indexes, or null.
  UglyStringType* string_of(double o) const {
    double t = std::trunc(o);
    return t >= 0 && t < wx->dataLen ? &wx->ugly[static_cast<std::size_t>(t)] : nullptr;
  }
  // A source cell outside the grid.
  double outside() {
    if constexpr (Mode == 0) return 9999;
    ++missing;
    return prim;
  }
  // The output of source value k.
  double put(std::size_t k) {
    const double v = decoded<Integer>(iain, k);
    if (is_missing(v)) {
      ++missing;
      return v;
    }
    const double o = v * unitM + unitB;
    if constexpr (Weather) {
      if (UglyStringType* u = string_of(o)) {
        if (u->f_valid == 1) {
          u->f_valid = 2;
        } else if (u->f_valid == 0) {
          if constexpr (Mode == 0) {
            u->f_valid = 3;
          } else {
            ++missing;
            return prim;
          }
        }
      }
    }
    found = true;
    min = std::min(min, o);
    max = std::max(max, o);
    return o;
  }
  // Source values k .. k + n - 1 into out[0 .. n - 1].
  void put_span(double* out, std::size_t k, std::size_t n) {
    if constexpr (Mode == 0 && !Weather) {
      if (n == 0) return;
      // Without missing values every cell counts: min and max are taken on
      // the decoded values as ordered integers (a real's bits made to sort as
      // integers do), which vectorizes; the conversion keeps the order.
      int32_t lo = std::numeric_limits<int32_t>::max(), hi = std::numeric_limits<int32_t>::min();
      convert(out, k, n, &lo, &hi);
      min_max(lo, hi, n);
    } else {
      for (std::size_t i = 0; i < n; ++i) out[i] = put(k + i);
    }
  }
  // Source values k .. k + n - 1 converted into out[0 .. n - 1], their
  // smallest and largest key taken into *lo and *hi (see put_span). Without
  // Fence a streamed grid's stores are left for the caller to order.
  template <bool Fence = true>
  void convert(double* out, std::size_t k, std::size_t n, int32_t* lo, int32_t* hi) const {
    if (stream)
      convert_span<Integer, true, Fence>(iain + k, n, unitM, unitB, out, lo, hi);
    else
      convert_span<Integer, false>(iain + k, n, unitM, unitB, out, lo, hi);
  }
  // Takes in the smallest and largest key of n > 0 values of a grid without
  // missing values (see put_span).
  void min_max(int32_t lo, int32_t hi, std::size_t n) {
    if (n == 0) return;
    auto value = [&](int32_t key) {
      const int32_t raw = Integer ? key : key ^ ((key >> 31) & 0x7fffffff);
      return decoded<Integer>(&raw, 0) * unitM + unitB;
    };
    const double a = value(lo), b = value(hi);
    found = true;
    min = std::min(min, std::min(a, b));
    max = std::max(max, std::max(a, b));
  }
  // Whether the cell of source value k came out missing (readjustment pass).
  bool came_out_missing(std::size_t k) const {
    const double v = decoded<Integer>(iain, k);
    if (is_missing(v)) return true;
    if constexpr (Weather && Mode != 0) {
      const UglyStringType* u = string_of(v * unitM + unitB);
      return u && u->f_valid == 0;
    }
    return false;
  }
  void finish(gridAttribType* a, int32_t* missCnt) {
    if (found) {
      if (a->f_maxmin) {
        a->min = std::min(a->min, min);
        a->max = std::max(a->max, max);
      } else {
        a->min = min;
        a->max = max;
      }
      a->f_maxmin = 1;
    }
    if (missCnt) *missCnt += missing;
  }
};

// Walks the output cells of a scan-0100 expansion row by row: outside(cell)
// for a cell whose source lies outside the source grid, inside(cell, source,
// n) for n cells in a row whose sources follow one another from `source`.
template <typename Outside, typename Inside>
void each_subgrid_span(uint32_t Nx, uint32_t Ny, int startX, int startY, int subNx, int subNy, Outside&& outside,
                       Inside&& inside) {
  // Output columns [cLo, cHi) lie inside the source grid.
  const std::int64_t cLo = std::clamp<std::int64_t>(1 - std::int64_t{startX}, 0, subNx);
  const std::int64_t cHi = std::clamp<std::int64_t>(std::int64_t{Nx} - startX + 1, cLo, subNx);
  std::size_t cell = 0;
  for (int r = 0; r < subNy; ++r) {
    const std::int64_t sy = std::int64_t{startY} + r;
    if (sy < 1 || sy > std::int64_t{Ny}) {
      for (int c = 0; c < subNx; ++c) outside(cell++);
      continue;
    }
    const std::int64_t base = (sy - 1) * Nx + (startX - 1);
    std::int64_t c = 0;
    for (; c < cLo; ++c) outside(cell++);
    if (cHi > cLo) inside(cell, static_cast<std::size_t>(base + cLo), static_cast<std::size_t>(cHi - cLo));
    cell += static_cast<std::size_t>(cHi - cLo);
    for (c = cHi; c < subNx; ++c) outside(cell++);
  }
}

// Calls fn(cell, source) for each output cell of a scan-0100 expansion; source
// is the index of its source value, or -1 outside the source grid.
template <typename Fn>
void each_subgrid_cell(uint32_t Nx, uint32_t Ny, int startX, int startY, int subNx, int subNy, Fn&& fn) {
  each_subgrid_span(
      Nx, Ny, startX, startY, subNx, subNy, [&](std::size_t cell) { fn(cell, std::int64_t{-1}); },
      [&](std::size_t cell, std::size_t src, std::size_t n) {
        for (std::size_t i = 0; i < n; ++i) fn(cell + i, static_cast<std::int64_t>(src + i));
      });
}

template <int Mode, bool Integer, bool Weather>
void expand64(gridAttribType* a, double* out, uint32_t Nx, uint32_t Ny, const int32_t* iain, double unitM,
              double unitB, int32_t* missCnt, sect2_WxType* wx, int startX, int startY, int subNx, int subNy) {
  Cells<Mode, Integer, Weather> cells(a, iain, unitM, unitB, wx);
  // A grid of more than half the last-level cache is written around it.
  cells.stream = std::uint64_t(subNx) * std::uint64_t(subNy) * sizeof(double) > (std::uint64_t{16} << 20);
  each_subgrid_span(
      Nx, Ny, startX, startY, subNx, subNy, [&](std::size_t cell) { out[cell] = cells.outside(); },
      [&](std::size_t cell, std::size_t src, std::size_t n) { cells.put_span(out + cell, src, n); });
  cells.finish(a, missCnt);
}

// The expansion of a whole grid of reals without missing values from the
// decoder's packed values, row by row: where it can, each value is cut,
// scaled, stored in iain and converted into the grid in one pass; the rest of
// a row (up to a 32-octet boundary of a streamed grid, the last values) is
// cut into iain and converted while it is still in the cache. Min and max are
// taken per row, as put_span takes them. A streamed grid is fenced once.
void expand_packed(gridAttribType* a, double* out, uint32_t Nx, uint32_t Ny, int32_t* iain,
                   const volmar::grib2::SimpleRun& run, double unitM, double unitB) {
  Cells<0, false, false> cells(a, iain, unitM, unitB, nullptr);
  cells.stream = std::uint64_t{Nx} * Ny * sizeof(double) > (std::uint64_t{16} << 20);
  for (std::size_t at = 0, end = std::size_t{Nx} * Ny; at < end; at += Nx) {
    int32_t lo = std::numeric_limits<int32_t>::max(), hi = std::numeric_limits<int32_t>::min();
    std::size_t i = at;  // the next value of the row
    auto piece = [&](std::size_t n) {
      run.unpack(static_cast<std::int64_t>(i), static_cast<std::int64_t>(n), reinterpret_cast<float*>(iain + i));
      cells.convert<false>(out + i, i, n, &lo, &hi);
      i += n;
    };
    if (cells.stream) piece(std::min<std::size_t>(Nx, (-(reinterpret_cast<std::uintptr_t>(out + i) >> 3)) & 3));
    volmar::grib2::WidenedRun t;
    t.out = reinterpret_cast<float*>(iain + i);
    t.wide = out + i;
    t.mul = unitM;
    t.add = unitB;
    t.stream = cells.stream;
    t.lo = lo;
    t.hi = hi;
    i += static_cast<std::size_t>(
        run.unpack_widened(static_cast<std::int64_t>(i), static_cast<std::int64_t>(at + Nx - i), t));
    lo = t.lo;
    hi = t.hi;
    piece(at + Nx - i);
    cells.min_max(lo, hi, Nx);
  }
#if defined(__SSE2__)
  if (cells.stream) _mm_sfence();
#endif
  cells.finish(a, nullptr);
}

using Yes = std::true_type;
using No = std::false_type;

// Calls fn(integer, weather) with the two as type constants, so that the cell
// rules are chosen once per grid and not per value.
template <typename Fn>
void with_types(const gridAttribType* a, bool weather, Fn&& fn) {
  if (a->fieldType != 0)
    weather ? fn(Yes{}, Yes{}) : fn(Yes{}, No{});
  else
    weather ? fn(No{}, Yes{}) : fn(No{}, No{});
}

// The same with the missing-value management (0, 1, 2) first.
template <typename Fn>
void with_rules(const gridAttribType* a, bool weather, Fn&& fn) {
  auto by = [&](auto mode) { with_types(a, weather, [&](auto integer, auto isWx) { fn(mode, integer, isWx); }); };
  switch (a->missManage) {
    case 1: by(std::integral_constant<int, 1>{}); break;
    case 2: by(std::integral_constant<int, 2>{}); break;
    default: by(std::integral_constant<int, 0>{}); break;
  }
}

template <int Mode>
void dispatch64(gridAttribType* a, double* out, uint32_t Nx, uint32_t Ny, const int32_t* iain, double unitM,
                double unitB, int32_t* missCnt, uint8_t f_wxType, sect2_WxType* wx, int startX, int startY,
                int subNx, int subNy) {
  with_types(a, f_wxType == 1 && wx != nullptr, [&](auto integer, auto isWx) {
    expand64<Mode, decltype(integer)::value, decltype(isWx)::value>(a, out, Nx, Ny, iain, unitM, unitB, missCnt, wx,
                                                                     startX, startY, subNx, subNy);
  });
}

// Calls fn(cell, source) for each value of a grid in another scan mode.
template <typename Fn>
void each_scanned_cell(uint32_t Nx, uint32_t Ny, int scan, Fn&& fn) {
  const std::size_t n = std::size_t{Nx} * Ny;
  for (std::size_t k = 0; k < n; ++k) {
    long x, y;
    ScanIndex2XY(static_cast<long>(k), &x, &y, static_cast<unsigned char>(scan), static_cast<long>(Nx),
                 static_cast<long>(Ny));
    fn(static_cast<std::size_t>(x - 1) + static_cast<std::size_t>(y - 1) * Nx, static_cast<std::int64_t>(k));
  }
}

// The passes after the expansion, for one instantiation of the cell rules:
// missing values moved out of the data range, then the bitmap.
template <int Mode, bool Integer, bool Weather, typename Each>
void after_expansion(gridAttribType* a, double* out, const int32_t* iain, int32_t ibitmap, const int32_t* ib,
                     double unitM, double unitB, sect2_WxType* wx, int32_t* missCnt, Each&& each) {
  Cells<Mode, Integer, Weather> cells(a, iain, unitM, unitB, wx);
  if constexpr (Mode != 0) {
    if (a->f_maxmin) {
      const double oldPrim = a->missPrim, oldSec = a->missSec;
      const bool movePrim = oldPrim >= a->min && oldPrim <= a->max;
      const bool moveSec = Mode == 2 && oldSec >= a->min && oldSec <= a->max;
      const double newPrim = movePrim ? a->max + 1 : oldPrim, newSec = moveSec ? a->max + 2 : oldSec;
      if (movePrim || moveSec) {
        each([&](std::size_t cell, std::int64_t src) {
          if (src < 0) {
            out[cell] = newPrim;
            return;
          }
          const double v = decoded<Integer>(iain, static_cast<std::size_t>(src));
          if (Mode == 2 && v == oldSec && v != oldPrim)
            out[cell] = newSec;
          else if (cells.came_out_missing(static_cast<std::size_t>(src)))
            out[cell] = newPrim;
        });
        a->missPrim = newPrim;
        a->missSec = newSec;
      }
    }
  }
  if (ibitmap != 1) return;
  if (a->missManage == 0) {
    const double gap = a->f_maxmin && 9999 >= a->min && 9999 <= a->max ? a->max + 1 : 9999;
    double min = std::numeric_limits<double>::infinity(), max = -min;
    bool found = false;
    int32_t count = 0;
    each([&](std::size_t cell, std::int64_t src) {
      if (src >= 0 && ib[src] == 1) {
        found = true;
        min = std::min(min, out[cell]);
        max = std::max(max, out[cell]);
      } else {
        out[cell] = gap;
        ++count;
      }
    });
    *missCnt = count;
    a->f_maxmin = found;
    if (found) {
      a->min = min;
      a->max = max;
    }
    a->missManage = 1;
    a->missPrim = gap;
  }
  if (!a->f_maxmin) {
    a->min = a->max = a->missPrim;
    a->f_maxmin = 1;
  }
}

// The expansion of a grid in a scan mode other than 0100: the whole grid.
template <int Mode, bool Integer, bool Weather>
void expand_scanned(gridAttribType* a, double* out, uint32_t Nx, uint32_t Ny, int scan, const int32_t* iain,
                    double unitM, double unitB, int32_t* missCnt, sect2_WxType* wx) {
  Cells<Mode, Integer, Weather> cells(a, iain, unitM, unitB, wx);
  each_scanned_cell(Nx, Ny, scan, [&](std::size_t cell, std::int64_t src) {
    out[cell] = cells.put(static_cast<std::size_t>(src));
  });
  cells.finish(a, missCnt);
}

}  // namespace

extern "C" void ParseGridNoMiss(gridAttribType* attrib, double* grib_Data, uint32_t Nx, uint32_t Ny, int32_t* iain,
                                double unitM, double unitB, uint8_t f_wxType, sect2_WxType* WxType, int startX,
                                int startY, int subNx, int subNy) {
  dispatch64<0>(attrib, grib_Data, Nx, Ny, iain, unitM, unitB, nullptr, f_wxType, WxType, startX, startY, subNx,
                subNy);
}

extern "C" void ParseGridPrimMiss(gridAttribType* attrib, double* grib_Data, uint32_t Nx, uint32_t Ny, int32_t* iain,
                                  double unitM, double unitB, int32_t* missCnt, uint8_t f_wxType,
                                  sect2_WxType* WxType, int startX, int startY, int subNx, int subNy) {
  dispatch64<1>(attrib, grib_Data, Nx, Ny, iain, unitM, unitB, missCnt, f_wxType, WxType, startX, startY, subNx,
                subNy);
}

extern "C" void ParseGridSecMiss(gridAttribType* attrib, double* grib_Data, uint32_t Nx, uint32_t Ny, int32_t* iain,
                                 double unitM, double unitB, int32_t* missCnt, uint8_t f_wxType,
                                 sect2_WxType* WxType, int startX, int startY, int subNx, int subNy) {
  dispatch64<2>(attrib, grib_Data, Nx, Ny, iain, unitM, unitB, missCnt, f_wxType, WxType, startX, startY, subNx,
                subNy);
}

namespace {

// ParseGrid, with the decoded values either in iain or, when `packed` is
// pending, still packed: then they are cut into iain, straight along the
// expansion when the grid is one of reals taken whole without missing values.
void parse_grid(gridAttribType* attrib, double** Grib_Data, uint32_t* grib_DataLen, uint32_t Nx, uint32_t Ny,
                int scan, int32_t* iain, int32_t ibitmap, int32_t* ib, double unitM, double unitB, uint8_t f_wxType,
                sect2_WxType* WxType, int startX, int startY, int stopX, int stopY,
                volmar::grib2::PackedValues* packed) {
  const int subNx = std::max(0, stopX - startX + 1), subNy = std::max(0, stopY - startY + 1);
  const std::uint64_t cells = std::uint64_t(subNx) * std::uint64_t(subNy);
  if (cells > *grib_DataLen) {
    *Grib_Data = static_cast<double*>(c_realloc(*Grib_Data, cells * sizeof(double)));
    *grib_DataLen = static_cast<uint32_t>(cells);
  }
  double* out = *Grib_Data;
  int32_t missCnt = 0;
  attrib->f_maxmin = 0;
  const bool weather = f_wxType == 1 && WxType != nullptr;
  if (packed && packed->pending) {
    packed->pending = false;
    if (scan == 64 && attrib->missManage == 0 && attrib->fieldType == 0 && !weather && ibitmap != 1 &&
        startX == 1 && startY == 1 && subNx == static_cast<std::int64_t>(Nx) &&
        subNy == static_cast<std::int64_t>(Ny) && packed->run.n == std::int64_t{Nx} * Ny) {
      expand_packed(attrib, out, Nx, Ny, iain, packed->run, unitM, unitB);
      attrib->numMissing = 0;
      return;
    }
    packed->run.unpack(0, packed->run.n, reinterpret_cast<float*>(iain));
  }
  if (scan == 64) {
    switch (attrib->missManage) {
      case 1:
        ParseGridPrimMiss(attrib, out, Nx, Ny, iain, unitM, unitB, &missCnt, f_wxType, WxType, startX, startY,
                          subNx, subNy);
        break;
      case 2:
        ParseGridSecMiss(attrib, out, Nx, Ny, iain, unitM, unitB, &missCnt, f_wxType, WxType, startX, startY,
                         subNx, subNy);
        break;
      default:
        ParseGridNoMiss(attrib, out, Nx, Ny, iain, unitM, unitB, f_wxType, WxType, startX, startY, subNx, subNy);
        break;
    }
  }
  with_rules(attrib, weather, [&](auto mode, auto integer, auto isWx) {
    constexpr int M = decltype(mode)::value;
    constexpr bool I = decltype(integer)::value, W = decltype(isWx)::value;
    if (scan == 64) {
      after_expansion<M, I, W>(attrib, out, iain, ibitmap, ib, unitM, unitB, WxType, &missCnt, [&](auto&& fn) {
        each_subgrid_cell(Nx, Ny, startX, startY, subNx, subNy, fn);
      });
    } else {
      expand_scanned<M, I, W>(attrib, out, Nx, Ny, scan, iain, unitM, unitB, &missCnt, WxType);
      after_expansion<M, I, W>(attrib, out, iain, ibitmap, ib, unitM, unitB, WxType, &missCnt,
                               [&](auto&& fn) { each_scanned_cell(Nx, Ny, scan, fn); });
    }
  });
  attrib->numMissing = missCnt;
}

}  // namespace

extern "C" void ParseGrid(gridAttribType* attrib, double** Grib_Data, uint32_t* grib_DataLen, uint32_t Nx,
                          uint32_t Ny, int scan, int32_t* iain, int32_t ibitmap, int32_t* ib, double unitM,
                          double unitB, uint8_t f_wxType, sect2_WxType* WxType, uint8_t /*f_subGrid*/, int startX,
                          int startY, int stopX, int stopY) {
  parse_grid(attrib, Grib_Data, grib_DataLen, Nx, Ny, scan, iain, ibitmap, ib, unitM, unitB, f_wxType, WxType, startX,
             startY, stopX, stopY, nullptr);
}

namespace {

using volmar::gridded::kMaxPoints;

// Rows of the decoder's trace list.
constexpr int32_t kTraceRows = 22;

template <typename T>
void grow(T** buf, int32_t* count, int32_t want) {
  if (want <= *count) return;
  *buf = static_cast<T*>(c_realloc(*buf, static_cast<std::size_t>(want) * sizeof(T)));
  *count = want;
}

// Sets n words to zero. The words past a message are mostly still zero from
// the message before, so each block is looked at first and written only when
// it is not: reading a block costs about half of writing it.
__attribute__((optimize("O3"))) void clear_words(int32_t* w, std::size_t n) {
  constexpr std::size_t kBlock = 1024;
  for (std::size_t at = 0; at < n; at += kBlock) {
    const std::size_t len = std::min(kBlock, n - at);
    int32_t any = 0;
    for (std::size_t k = 0; k < len; ++k) any |= w[at + k];
    if (any != 0) std::memset(w + at, 0, len * sizeof(int32_t));
  }
}

// Reads the message whose section 0 was just read into IS->ipack, measures
// it and sizes the decoder's buffers; the words end most significant octet first.
int load_message(FILE* fp, IS_dataType* IS, const int32_t sect0[4], uint32_t gribLen) {
  // The words are reversed as they arrive; a message refused here is left as read.
  if (!volmar::gridded::read_message(fp, IS, sect0, 16, gribLen, true)) return -1;
  const Reversed octets{reinterpret_cast<const unsigned char*>(IS->ipack)};
  auto refuse = [&] {
    memswp(IS->ipack, 4, (std::size_t{gribLen} + 3) / 4);
    preErrSprintf("Inside ReadGrib2Record.. Calling FindSectLen\n");
    return -2;
  };
  int32_t ns[8], nd2x3;
  int16_t table50 = -1;
  if (gribLen > 0x7fffffffu) {
    errSprintf("ERROR: Message length %ld is larger than the reader takes\n", static_cast<int32_t>(0x7fffffff));
    return refuse();
  }
  if (walk_sections(octets, static_cast<int32_t>(gribLen), ns, &nd2x3, &table50) < 0) return refuse();
  if (static_cast<std::uint64_t>(std::max(nd2x3, 0)) > kMaxPoints) {
    errSprintf("ERROR: %ld points are more than the reader takes (%ld)\n", nd2x3, static_cast<int32_t>(kMaxPoints));
    return refuse();
  }
  for (int k = 0; k < 7; ++k) grow(&IS->is[k], &IS->ns[k], ns[k]);
  // Local-use data: 32 values per octet of section 2 at the most, capped at the point cap.
  const std::int64_t local =
      ns[2] < 0 ? 10 : std::min<std::int64_t>(std::max<std::int64_t>(32 * std::int64_t{ns[2]}, 4000), kMaxPoints);
  int32_t have = IS->nidat;
  grow(&IS->idat, &have, static_cast<int32_t>(local));
  have = IS->nrdat;
  grow(&IS->rdat, &have, static_cast<int32_t>(local));
  IS->nidat = IS->nrdat = static_cast<int32_t>(local);
  if (IS->nd2x3 < nd2x3) {
    IS->iain = static_cast<int32_t*>(c_realloc(IS->iain, static_cast<std::size_t>(nd2x3) * sizeof(int32_t)));
    IS->ib = static_cast<int32_t*>(c_realloc(IS->ib, static_cast<std::size_t>(nd2x3) * sizeof(int32_t)));
    IS->nd2x3 = nd2x3;
  }
  int32_t nd5 = static_cast<int32_t>((std::size_t{gribLen} + 3) / 4);
  if ((table50 == 0 || table50 == 3) && nd2x3 > nd5) {
    if (IS->ipackLen < nd2x3) {
      IS->ipack = static_cast<int32_t*>(c_realloc(IS->ipack, static_cast<std::size_t>(nd2x3) * sizeof(int32_t)));
      IS->ipackLen = nd2x3;
    }
    clear_words(IS->ipack + nd5, static_cast<std::size_t>(nd2x3 - nd5));
    nd5 = nd2x3;
  }
  IS->nd5 = nd5;
  return 0;
}

// Values of a field the decoder left packed: cut into iain when the read
// ends before the expansion took them.
struct PendingValues {
  int32_t* iain;
  volmar::grib2::PackedValues values;
  explicit PendingValues(int32_t* a) : iain(a) {}
  PendingValues(const PendingValues&) = delete;
  PendingValues& operator=(const PendingValues&) = delete;
  ~PendingValues() {
    if (values.pending) values.run.unpack(0, values.run.n, reinterpret_cast<float*>(iain));
  }
};

// Numbers the weather strings the grid uses, in table order.
void number_weather(sect2_WxType* wx) {
  int32_t next = 0;
  for (int32_t i = 0; i < wx->dataLen; ++i) {
    UglyStringType& u = wx->ugly[i];
    if (u.f_valid == 2) {
      u.validIndex = next++;
    } else if (u.f_valid == 3) {
      u.validIndex = next++;
      u.f_valid = 0;
    } else {
      u.validIndex = -1;
    }
  }
}

}  // namespace

extern "C" int ReadGrib2Record(FILE* fp, int8_t f_unit, double** Grib_Data, uint32_t* grib_DataLen,
                               grib_MetaData* meta, IS_dataType* IS, int subgNum, double majEarth, double minEarth,
                               int simpVer, int32_t* f_endMsg, LatLon* lwlf, LatLon* uprt) {
  uint32_t gribLen;
  if (*f_endMsg == 1) {
    char wmo[81];
    int32_t sect0[4];
    uint32_t wmoLen;
    int version;
    if (ReadSECT0(fp, 80, 40, wmo, sect0, &gribLen, &wmoLen, &version, -1) < 0) {
      preErrSprintf("Inside ReadGrib2Record\n");
      return -1;
    }
    meta->GribVersion = static_cast<uint8_t>(version);
    if (version == 1) {
      *f_endMsg = 1;
      if (ReadGrib1Record(fp, f_unit, Grib_Data, grib_DataLen, meta, IS, sect0, gribLen, majEarth, minEarth) != 0) {
        preErrSprintf("Problems with ReadGrib1Record called by ReadGrib2Record\n");
        return -1;
      }
      return 0;
    }
    if (int rc = load_message(fp, IS, sect0, gribLen); rc != 0) return rc;
  } else {
    gribLen = static_cast<uint32_t>(IS->ipack[3]);
  }

  // Every field before the one asked for is decoded again: the decoder's
  // cursor only moves forward through a message.
  int32_t kfildo = 5, ibitmap = 0, iclean = 0, l3264b = 32, ndjer = kTraceRows, kjer = 0;
  int32_t jer[2 * kTraceRows] = {};
  float xmissp = 0, xmisss = 0;
  // The asked field's values, when the decoder leaves them packed, go to
  // iain along the expansion, or on the way out before it.
  PendingValues packed(IS->iain);
  for (int j = 0; j <= subgNum; ++j) {
    int32_t inew = j == 0 ? 1 : 0;
    // A bitmap field's gap cells take the primary missing value: never one left by the field before.
    xmissp = xmisss = 0;
    kjer = 0;
    std::int32_t* const is[8] = {IS->is[0], IS->is[1], IS->is[2], IS->is[3],
                                 IS->is[4], IS->is[5], IS->is[6], IS->is[7]};
    std::int32_t* const ns[8] = {&IS->ns[0], &IS->ns[1], &IS->ns[2], &IS->ns[3],
                                 &IS->ns[4], &IS->ns[5], &IS->ns[6], &IS->ns[7]};
    volmar::grib2::FieldCall call = volmar::grib2::call_of(
        &kfildo, reinterpret_cast<float*>(IS->iain), IS->iain, &IS->nd2x3, IS->idat, &IS->nidat, IS->rdat,
        &IS->nrdat, is, ns, IS->ib, &ibitmap, IS->ipack, &IS->nd5, &xmissp, &xmisss, &inew, &iclean, &l3264b,
        f_endMsg, jer, &ndjer, &kjer);
    if (j == subgNum) call.simple = &packed.values;
    volmar::grib2::unpk_grib2_bridge(call);
    for (int32_t i = 0; i < std::min(kjer, ndjer); ++i) {
      if (jer[ndjer + i] != 0 && jer[ndjer + i] != 1) {
        errSprintf("ERROR: Unpack library error code (%ld %ld)\n", jer[i], jer[ndjer + i]);
        *f_endMsg = 1;
        return -3;
      }
    }
  }

  if (MetaParse(meta, IS->is[0], IS->ns[0], IS->is[1], IS->ns[1], IS->is[2], IS->ns[2], IS->rdat, IS->nrdat,
                IS->idat, IS->nidat, IS->is[3], IS->ns[3], IS->is[4], IS->ns[4], IS->is[5], IS->ns[5],
                static_cast<int32_t>(gribLen), xmissp, xmisss, simpVer) != 0) {
    preErrSprintf("Inside ReadGrib2Record.. Problems in MetaParse\n");
    return -4;
  }
  gdsType& gds = meta->gds;
  // The decoded values must cover the grid the metadata describes.
  if (gds.Nx <= 0 || gds.Ny <= 0 || std::int64_t{gds.Nx} * gds.Ny > IS->nd2x3) {
    errSprintf("ERROR: Grid of %ld by %ld points does not match the decoded values\n", gds.Nx, gds.Ny);
    preErrSprintf("Inside ReadGrib2Record.. Problems in MetaParse\n");
    return -4;
  }
  volmar::gridded::override_earth(&gds, majEarth, minEarth);

  double unitM = 1, unitB = 0;
  char label[32];
  if (ComputeUnit(meta->convert, f_unit, &unitM, &unitB, label) == 0) {
    volmar::gridded::replace_text(&meta->unitName, label);
  } else {
    unitM = 1;
    unitB = 0;
  }

  const uint32_t Nx = static_cast<uint32_t>(gds.Nx), Ny = static_cast<uint32_t>(gds.Ny);
  const int scan = gds.scan;
  int32_t x1 = 1, y1 = 1, x2 = gds.Nx, y2 = gds.Ny;
  if (lwlf->lt != -100 && uprt->lt != -100) {
    gdsType sub;
    if (computeSubGrid(lwlf, &x1, &y1, uprt, &x2, &y2, &gds, &sub) != 0) {
      preErrSprintf("ERROR: In compute subgrid.\n");
      return 1;
    }
    const std::int64_t cells = (std::int64_t{x2} - x1 + 1) * (std::int64_t{y2} - y1 + 1);
    if (cells <= 0 || static_cast<std::uint64_t>(cells) > kMaxPoints) {
      errSprintf("ERROR: Sub-grid of %ld by %ld cells is larger than the reader takes\n",
                 static_cast<int32_t>(std::min<std::int64_t>(std::int64_t{x2} - x1 + 1, 0x7fffffff)),
                 static_cast<int32_t>(std::min<std::int64_t>(std::int64_t{y2} - y1 + 1, 0x7fffffff)));
      preErrSprintf("ERROR: In compute subgrid.\n");
      return 1;
    }
    gds = sub;
  }

  sect2_WxType* wx = &meta->pds2.sect2.wx;
  const uint8_t f_wxType = std::strcmp(meta->element, "Wx") == 0 ? 1 : 0;
  parse_grid(&meta->gridAttrib, Grib_Data, grib_DataLen, Nx, Ny, scan, IS->iain, ibitmap, IS->ib, unitM, unitB,
             f_wxType, wx, x1, y1, x2, y2, &packed.values);
  if (f_wxType) number_weather(wx);

  volmar::gridded::format_utc(meta->pds2.refTime, meta->refTime);
  volmar::gridded::format_utc(meta->pds2.sect4.validTime, meta->validTime);
  meta->deltTime =
      volmar::gridded::saturate_int32(static_cast<double>(meta->pds2.sect4.validTime - meta->pds2.refTime));
  return 0;
}
