// Unpacking of the bitmap (section 6) and the data (section 7): simple
// packing, complex packing and complex packing with spatial differencing.
// Values are rebuilt as Y = (R + X x 2^E) / 10^D in single precision.
#pragma once

#include <cstdint>

#include "grib2/base.hpp"

namespace volmar::grib2 {

// The scaling of a field from its decimal (D) and binary (E) scale factors:
// iscal 0 none, 1 D only, 2 E only, 3 both; 10^D and 2^E as single-precision
// powers, rs = 1/10^D.
struct Scaling {
  std::int32_t iscal;
  float scal10, scal2, rs;
};
Scaling scaling(std::int32_t d, std::int32_t e);

// Moves the cursor to the next octet boundary.
void boundary(std::int32_t& ipos, std::int32_t& locn);
// Reverses rows 2, 4, 6, ... (of nx values each) of a grid of ny rows.
template <class T>
void unboustro(T* a, std::int64_t nx, std::int64_t ny) {
  for (std::int64_t j = 1; j < ny; j += 2) {
    T* row = a + j * nx;
    for (std::int64_t lo = 0, hi = nx - 1; lo < hi; ++lo, --hi) {
      const T t = row[lo];
      row[lo] = row[hi];
      row[hi] = t;
    }
  }
}

std::int32_t unpkbmap(const std::int32_t* ipack, std::int32_t nd5, std::int32_t* ib, std::int32_t nxy,
                      std::int32_t l3264b, std::int32_t& locn, std::int32_t& ipos, std::int32_t& ier);

// `n` values of `nbit` bits from bit `off` of the first `nwords` words,
// scaled as unpklxbm scales them.
struct SimpleRun {
  const std::uint32_t* words = nullptr;
  std::int32_t nwords = 0;
  std::int64_t off = 0;
  std::int32_t nbit = 0, iscal = 0;
  float ref = 0, scal2 = 1, rs = 1;
  std::int64_t n = 0;
  // Values k .. k + m - 1 into out[0 .. m - 1].
  void unpack(std::int64_t k, std::int64_t m, float* out) const;
  // The first values of k .. k + m - 1 into t.out[0 ..] as unpack gives
  // them, each also widened into t.wide[0 ..] (see WidenedRun) in the same
  // pass: the number done, in whole blocks of 32 (0 where this is not
  // available).
  std::int64_t unpack_widened(std::int64_t k, std::int64_t m, WidenedRun& t) const;
};

// The checks of unpklxbm for `present` values from the cursor; on success the
// run of those values and the cursor moved past them.
std::int32_t plan_simple(const std::int32_t* ipack, std::int32_t ndx, std::int32_t& locn, std::int32_t& ipos,
                         std::int64_t present, std::int32_t nbit, float ref, std::int32_t iscal, float scal10,
                         float scal2, std::int32_t l3264b, SimpleRun& run, std::int32_t& ier);

// NXY values of NBIT bits, scaled; with a bitmap a missing point takes FMISS,
// or is left out with CLEAN. The bit test counts the present points only.
std::int32_t unpklxbm(const std::int32_t* ipack, std::int32_t ndx, std::int32_t& locn, std::int32_t& ipos, float* a,
                      const std::int32_t* ibmp, std::int32_t nxy, std::int32_t nbit, float fmiss, float ref,
                      std::int32_t ibitmap, std::int32_t iscal, float scal10, float scal2, bool clean,
                      std::int32_t l3264b, std::int32_t& ier);

// Moves the present values (ib not 0) of the first n points to the front of a.
void compact(float* a, const std::int32_t* ib, std::int64_t n);

}  // namespace volmar::grib2

namespace volmar::grib2 {

// Work arrays of complex unpacking: group references, widths and lengths
// (as many as the field has groups) and ND2X3 integers.
struct ComplexWork {
  std::int32_t *jmin, *lbit, *nov, *iwork;
};

// A complex-packed field as sections 5 and 6 describe it.
struct ComplexField {
  const std::int32_t* ipack;
  std::int32_t nd5;
  std::int64_t end;  // bit offset where section 7 ends
  const std::int32_t* is5;
  std::int32_t nx, ny;
  float ref, xmissp, xmisss;
  std::int32_t ibitmap;
  std::int32_t* ib;
  std::int32_t option;  // 3 to 6
  bool boust;
  std::int32_t kfildo;
};

// Complex unpacking (templates 5.2 and 5.3) from the cursor after section
// 7's header into a(1..nx*ny); 0, or 1 with the code in ier.
std::int32_t unpack_complex(const ComplexField& f, const ComplexWork& w, float* a, std::int32_t nd2x3,
                            std::int32_t& locn, std::int32_t& ipos, std::int32_t& ier);

// Whether the group descriptors of a complex-packed field (after
// `skip_bits` of extra descriptors) and its group values fit section 7, with
// the group lengths adding up to `points`: the checks of unpack_complex,
// without unpacking. 0, or 1 with the code in ier.
std::int32_t check_complex_groups(const ComplexField& f, std::int64_t points, std::int64_t skip_bits,
                                  std::int32_t locn, std::int32_t ipos, std::int32_t& ier);

}  // namespace volmar::grib2
