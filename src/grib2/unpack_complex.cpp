// Complex unpacking (template 5.2) and complex unpacking with second-order
// spatial differencing (template 5.3).
//
// The group descriptors are checked before any value is read: the counts,
// widths and lengths, and the bits they need inside section 7; the loops
// that follow read group by group without further tests. Missing points of
// 5.3 travel in a mask beside the integers, so a present value is never
// taken for a missing one.
#include <algorithm>
#include <cstdint>
#include <new>
#include <vector>

#include "grib2/base.hpp"
#include "grib2/unpack.hpp"
#include "grib2/diagnostic.hpp"

namespace volmar::grib2 {
namespace {

// kPresent is 0 and serves as the fill value of a new mask; the other two mark the primary and
// secondary missing points.
enum : std::uint8_t { kPresent = 0, kPrimary = 1, kSecondary = 2 };

// The group reader's failure lines (missing-value management 1).
void report_width(std::int32_t kfildo, std::int32_t lbit, std::int64_t l, std::int32_t ier) {
  diagnostic(kfildo,
             "(/' ****LBIT(L) = ',I6,' FOR L =',I6,' NOT IN THE RANGE',           ' 0 TO 30.  RETURN FROM UNPKPO "
             "WITH IER = ',I4)",
             {lbit, l, ier});
}
void report_bits(std::int32_t kfildo, std::int64_t nov, std::int32_t lbit, std::int64_t l, std::int32_t locn,
                 std::int32_t ipos, std::int32_t nd5, std::int32_t ier) {
  diagnostic(kfildo,
             "(/' ****NOV(L) = ',I9,' AND LBIT(L) = ',I6,' FOR L =',I6,         ' REQUIRE MORE BITS THAN ARE "
             "AVAILABLE IN IPACK( ),',/,           '     WITH LOCN =',I8,', IPOS =',I4,', AND ND5 =',I8,'.',         "
             "'  RETURN FROM UNPKPO WITH IER =',I4)",
             {nov, lbit, l, locn, ipos, nd5, ier});
}
void report_room(std::int32_t kfildo, std::int64_t nov, std::int64_t l, std::int32_t nd2x3, std::int32_t ier) {
  diagnostic(kfildo,
             "(/' ****NOV(L) = ',I9,' FOR L =',I6,                            ' INDICATES MORE VALUES THAN CAN BE "
             "PUT INTO IWORK( ),',/,        '     WITH ND2X3 =',I8,'.',/,                                     '  "
             "RETURN FROM UNPKPO WITH IER =',I4)",
             {nov, l, nd2x3, ier});
}

// What read_groups hands to the unpacking loops once its checks have passed.
struct Groups {
  std::int64_t count;
  std::int64_t bits;  // of all group values
};

// Reads the group references, widths and lengths and checks them: widths
// 0..30, lengths adding up to `points`, the values inside the section.
bool read_groups(const ComplexField& f, const ComplexWork& w, std::int64_t points, std::int32_t& locn,
                 std::int32_t& ipos, Groups& g, std::int32_t& ier, bool report) {
  // s is indexed by octet number less one, unlike the section arrays that are indexed by the octet
  // itself, so s[31] is the field at octet 32.
  const std::int32_t* s = f.is5;
  const std::int64_t lx = static_cast<std::uint32_t>(s[31]);
  g.count = lx;
  // Reads one descriptor list of lx values and moves to the next octet boundary, where the
  // following list starts. The bits are tested against the end of section 7, which can come before
  // the end of the array.
  auto run = [&](std::int32_t* out, std::int32_t nbit) {
    if (nbit > 32) {
      ier = 8;
      return false;
    }
    if (std::int64_t{nbit} * lx > f.end - bit_offset(locn, ipos)) {
      ier = 6;
      return false;
    }
    if (unpklx(f.ipack, f.nd5, locn, ipos, out, static_cast<std::int32_t>(lx), nbit, 32, ier) != 0) return false;
    boundary(ipos, locn);
    return true;
  };
  // The lists are read in message order, each from where the previous one ended; the first failure
  // stops the chain with ier set.
  if (!run(w.jmin, s[19]) || !run(w.lbit, s[36]) || !run(w.nov, s[46])) return false;
  // These rebuild the group lengths: a length is stored value x incr + add, and the last group has
  // its own length in last.
  const std::int64_t add = static_cast<std::uint32_t>(s[37]);
  const std::int64_t incr = static_cast<std::uint32_t>(s[41]);
  const std::int64_t last = static_cast<std::uint32_t>(s[42]);
  std::int64_t sum = 0, bits = 0;
  for (std::int64_t l = 0; l < lx; ++l) {
    std::int64_t width = static_cast<std::uint32_t>(w.lbit[l]);
    // The stored widths are offsets from a common reference width: a stored 3 with s[35] = 5 means
    // 8 bits. The sum is 64 bits wide, so a huge stored value fails the limit below instead of
    // wrapping.
    if (s[35] != 0) width += s[35];
    if (width > 30) {
      ier = 8;
      if (report) report_width(f.kfildo, static_cast<std::int32_t>(width), l + 1, ier);
      return false;
    }
    std::int64_t len = static_cast<std::uint32_t>(w.nov[l]);
    // The stored length of the last group is ignored. For the others, a stored 3 with incr = 2 and
    // add = 10 gives 16; with add = 0 and incr of 0 or 1 the stored length stands as it is.
    if (l == lx - 1) {
      len = last;
    } else if (add != 0 || incr > 1) {
      len = len * incr + add;
    }
    sum += len;
    // Testing after each group rather than at the end keeps the sum and each accepted length
    // within `points`, so the lengths fit back into 32 bits below.
    if (sum > points) {
      ier = 6;
      if (report) report_room(f.kfildo, len, l + 1, static_cast<std::int32_t>(points), ier);
      return false;
    }
    bits += width * len;
    // The work arrays now hold the final widths and lengths, so the unpacking loops must not apply
    // the reference or increment again.
    w.lbit[l] = static_cast<std::int32_t>(width);
    w.nov[l] = static_cast<std::int32_t>(len);
  }
  // Too few values is an error as well: the loops would otherwise leave the end of the grid unset.
  if (sum != points) {
    ier = 6;
    return false;
  }
  // The cursor now stands at the first group value, so this compares the total of width x length
  // with what is left of the section. The readers that follow rely on it.
  if (bits > f.end - bit_offset(locn, ipos)) {
    ier = 6;
    if (report) report_bits(f.kfildo, w.nov[lx - 1], w.lbit[lx - 1], lx, locn, ipos, f.nd5, ier);
    return false;
  }
  g.bits = bits;
  return true;
}

// Template 5.2: group L fills the next NOV(L) points (present points only,
// with a bitmap, where missing points take XMISSP).
bool unpack_groups(const ComplexField& f, const ComplexWork& w, const Groups& g, float* a, std::int64_t n,
                   std::int32_t& locn, std::int32_t& ipos, std::int32_t& ier) {
  const std::int32_t* s = f.is5;
  const std::int32_t imissing = s[22];
  const Scaling sc = scaling(s[17], s[15]);
  // Here the scaling is done in long double with a division by 10^D and rounded to float once,
  // where template 5.3 works in single precision with a multiplication by rs. The last digits can
  // differ, so the two paths are not interchangeable.
  const long double scal2 = sc.scal2, scal10 = sc.scal10, ref = f.ref;
  const std::uint64_t maxgpref = low_mask(s[19]);
  const bool mapbit = f.ibitmap != 0;
  // Without a bitmap, a missing-value management above 2 is accepted only if each group is
  // constant; one group with a width above 0 gives 18 before anything is written to a.
  if (!mapbit && imissing > 2) {
    for (std::int64_t l = 0; l < g.count; ++l) {
      if (w.lbit[l] != 0) {
        ier = 18;
        return false;
      }
    }
  }
  auto value = [&](std::int64_t x) { return static_cast<float>((static_cast<long double>(x) * scal2 + ref) / scal10); };
  BitReader in(f.ipack, f.nd5, bit_offset(locn, ipos));
  std::int64_t k = 0;  // next grid point
  for (std::int64_t l = 0; l < g.count; ++l) {
    const std::int32_t width = w.lbit[l];
    const std::int64_t jmin = static_cast<std::uint32_t>(w.jmin[l]);
    const std::int64_t len = w.nov[l];
    if (mapbit) {
      // Missing grid points are filled until a present one is found, and only then is a value
      // read. The lengths add up to the count of present points, so the values and those points
      // run out together.
      for (std::int64_t m = 0; m < len; ++m) {
        while (k < n && f.ib[k] == 0) a[k++] = f.xmissp;
        if (k < n) a[k++] = value(jmin + in.get(width));
      }
      continue;
    }
    // A group of width 0 has no bits in the message: all its points share the group reference. The
    // missing codes then sit in the reference itself, so with 8-bit references 255 is primary and,
    // under management 2, 254 is secondary.
    if (width == 0) {
      float v = value(jmin);
      if (imissing == 1 || imissing == 2) {
        if (static_cast<std::uint64_t>(jmin) == maxgpref) v = f.xmissp;
        else if (imissing == 2 && static_cast<std::uint64_t>(jmin) + 1 == maxgpref) v = f.xmisss;
      }
      std::fill(a + k, a + k + len, v);
      k += len;
      continue;
    }
    // In a group with bits the codes are taken from the group's own width: for 4 bits 15 is
    // primary and, under management 2, 14 is secondary. They are compared before jmin is added, as
    // the sum no longer shows them.
    const std::uint32_t primary = static_cast<std::uint32_t>(low_mask(width));
    for (std::int64_t m = 0; m < len; ++m) {
      const std::uint32_t x = in.get(width);
      if (imissing >= 1 && x == primary) a[k++] = f.xmissp;
      else if (imissing == 2 && x == primary - 1) a[k++] = f.xmisss;
      else a[k++] = value(jmin + x);
    }
  }
  while (mapbit && k < n) a[k++] = f.xmissp;  // missing points after the last present one
  set_cursor(in.offset(), locn, ipos);
  return true;
}

// y = p + R, (p + R)*rs, p*2^E + R or (p*2^E + R)*rs in single precision.
template <int Iscal>
inline float scale_point(std::int64_t p, float ref, float scal2, float rs) {
  // The integer is converted to float before scaling, so magnitudes above 2^24 are rounded here
  // already.
  const float v = static_cast<float>(p);
  if constexpr (Iscal == 0) return v + ref;
  if constexpr (Iscal == 1) return (v + ref) * rs;
  if constexpr (Iscal == 2) return v * scal2 + ref;
  return rs * (v * scal2 + ref);
}

// The first present point is the first value, the second the second; each
// later present point adds its difference (plus the minimum) to the slope.
// Without missing points every point is present and the loop tests nothing.
template <int Iscal>
void integrate(const ComplexField& f, const std::int32_t* iw, const std::uint8_t* mask, float* a, std::int64_t n,
               std::int64_t first, std::int64_t second, std::int64_t minimum, float ref, float scal2, float rs) {
  if (mask == nullptr) {
    if (n > 0) a[0] = scale_point<Iscal>(first, ref, scal2, rs);
    if (n > 1) a[1] = scale_point<Iscal>(second, ref, scal2, rs);
    // slope is the running first difference and p the running value. With first = 10, second = 12,
    // minimum = -1 and iw[2] = 3, the slope becomes 2 + 2 = 4 and p = 16; iw[3] = 0 then gives
    // slope 3 and p = 19. The sums are 64 bits wide.
    std::int64_t slope = second - first, p = second;
    for (std::int64_t q = 2; q < n; ++q) {
      slope += iw[q] + minimum;
      p += slope;
      a[q] = scale_point<Iscal>(p, ref, scal2, rs);
    }
    return;
  }
  // seen counts present points, which decide when first and second are used, wherever they lie in
  // the grid. A missing point leaves slope and p alone, so the next present point continues from
  // the last one before the gap.
  std::int64_t seen = 0, slope = 0, p = 0;
  for (std::int64_t q = 0; q < n; ++q) {
    const std::uint8_t m = mask[q];
    if (m == kPrimary) {
      a[q] = f.xmissp;
      continue;
    }
    if (m == kSecondary) {
      a[q] = f.xmisss;
      continue;
    }
    // d is used only from the third present point on, and that cannot come before q = 2, so the
    // differences that count do include the minimum.
    const std::int64_t d = iw[q] + (q >= 2 ? minimum : 0);
    if (seen == 0) {
      p = first;
    } else if (seen == 1) {
      slope = second - first;
      p = second;
    } else {
      slope += d;
      p += slope;
    }
    ++seen;
    a[q] = scale_point<Iscal>(p, ref, scal2, rs);
  }
}

// Template 5.3: group values, the minimum added back, the second-order
// differences undone over the present points, then scaled.
bool unpack_differences(const ComplexField& f, const ComplexWork& w, const Groups& g, float* a, std::int64_t n,
                        std::int64_t first, std::int64_t second, std::int64_t minimum, std::int32_t& locn,
                        std::int32_t& ipos, std::int32_t& ier) {
  const std::int32_t* s = f.is5;
  const std::int32_t imissing = s[22];
  const std::uint64_t maxgpref = low_mask(s[19]);
  // The mask stays empty without missing-value management, and that is what selects the loop
  // without tests in integrate. Otherwise n is at least 1, so the mask is never empty by accident.
  std::vector<std::uint8_t> mask;
  if (imissing != 0) {
    try {
      mask.assign(static_cast<std::size_t>(n), kPresent);
    } catch (const std::bad_alloc&) {
      ier = 3001;
      return false;
    }
  }
  std::int32_t* iw = w.iwork;
  // The group values are cut straight into IWORK (the bits were bounded by
  // the descriptors), then the group's minimum is added in place.
  auto* x = reinterpret_cast<std::uint32_t*>(iw);
  const auto* words = reinterpret_cast<const std::uint32_t*>(f.ipack);
  std::int64_t off = bit_offset(locn, ipos);
  std::int64_t k = 0;
  for (std::int64_t l = 0; l < g.count; ++l) {
    const std::int32_t width = w.lbit[l];
    const std::uint32_t jmin = static_cast<std::uint32_t>(w.jmin[l]);
    const std::int64_t len = w.nov[l];
    if (width == 0) {
      std::uint8_t m = kPresent;
      if (imissing != 0 && std::uint64_t{jmin} == maxgpref) m = kPrimary;
      else if (imissing >= 2 && std::uint64_t{jmin} + 1 == maxgpref) m = kSecondary;
      std::fill(iw + k, iw + k + len, static_cast<std::int32_t>(jmin));
      // Only a group marked missing touches the mask. Without management m stays kPresent, so the
      // empty mask is not written.
      if (m != kPresent) std::fill(mask.begin() + k, mask.begin() + k + len, m);
      k += len;
      continue;
    }
    // The length sum was checked against n, and the caller checked n against the size of the work
    // array, so the group fits from k on.
    extract_run(words, f.nd5, off, width, len, x + k);
    off += std::int64_t{width} * len;
    if (imissing == 0) {
      for (std::int64_t e = k + len; k < e; ++k) x[k] += jmin;
      continue;
    }
    const std::uint32_t primary = static_cast<std::uint32_t>(low_mask(width));
    for (std::int64_t e = k + len; k < e; ++k) {
      const std::uint32_t v = x[k];
      // The raw value is compared before jmin is added. A missing point also gets a number in x
      // below, but integrate looks at the mask first and ignores it.
      if (v == primary) mask[static_cast<std::size_t>(k)] = kPrimary;
      else if (imissing >= 2 && v == primary - 1) mask[static_cast<std::size_t>(k)] = kSecondary;
      x[k] = v + jmin;
    }
  }
  // off has advanced by the bits of the groups with a width above 0, so the cursor lands just
  // behind the last group value.
  set_cursor(off, locn, ipos);

  const Scaling sc = scaling(s[17], s[15]);
  const std::uint8_t* m = mask.empty() ? nullptr : mask.data();
  // The differences can be undone only now, since the mask and all the integers have to be in
  // place; one instance of the loop per scaling avoids a test at each point.
  switch (sc.iscal) {
    case 0: integrate<0>(f, iw, m, a, n, first, second, minimum, f.ref, sc.scal2, sc.rs); break;
    case 1: integrate<1>(f, iw, m, a, n, first, second, minimum, f.ref, sc.scal2, sc.rs); break;
    case 2: integrate<2>(f, iw, m, a, n, first, second, minimum, f.ref, sc.scal2, sc.rs); break;
    default: integrate<3>(f, iw, m, a, n, first, second, minimum, f.ref, sc.scal2, sc.rs); break;
  }
  return true;
}

// A signed extra descriptor of `octets` octets.
bool descriptor(const ComplexField& f, std::int32_t octets, std::int32_t& locn, std::int32_t& ipos, std::int64_t& v,
                std::int32_t& ier) {
  // The first bit is the sign and the rest is the magnitude. In two octets, 0x8005 gives sign 1
  // and magnitude 5, so -5. At most 4 octets are allowed by the caller, which leaves 31 bits of
  // magnitude, enough for a 32-bit integer.
  const std::int32_t nbit = 8 * octets;
  if (bit_offset(locn, ipos) + nbit > f.end) {
    ier = 6;
    return false;
  }
  std::int32_t sign = 0, mag = 0;
  if (unpkbg(f.ipack, f.nd5, locn, ipos, sign, 1, 32, ier) != 0 ||
      unpkbg(f.ipack, f.nd5, locn, ipos, mag, nbit - 1, 32, ier) != 0)
    return false;
  v = sign ? -std::int64_t{mag} : mag;
  return true;
}

}  // namespace

std::int32_t check_complex_groups(const ComplexField& f, std::int64_t points, std::int64_t skip_bits,
                                  std::int32_t locn, std::int32_t ipos, std::int32_t& ier) {
  ier = 0;
  const std::int64_t lx = static_cast<std::uint32_t>(f.is5[31]);
  // Refusing more groups than points also limits the memory taken below to three integers per
  // point. Without a group there would be no last length to read.
  if (lx < 1 || lx > points || skip_bits > f.end - bit_offset(locn, ipos)) {
    ier = 6;
    return 1;
  }
  // locn and ipos are copies here, so skipping the extra descriptors does not move the caller's
  // cursor.
  set_cursor(bit_offset(locn, ipos) + skip_bits, locn, ipos);
  std::vector<std::int32_t> work;
  try {
    work.resize(static_cast<std::size_t>(3 * lx));
  } catch (const std::bad_alloc&) {
    ier = 3001;
    return 1;
  }
  // One block holds the three lists of lx integers one after another. read_groups does not use
  // iwork, so it can be null.
  const ComplexWork w{work.data(), work.data() + lx, work.data() + 2 * lx, nullptr};
  Groups g{};
  // The group reader is the one unpack_complex uses, so both accept the same descriptors; here it
  // prints nothing.
  return read_groups(f, w, points, locn, ipos, g, ier, false) ? 0 : 1;
}

std::int32_t unpack_complex(const ComplexField& f, const ComplexWork& w, float* a, std::int32_t nd2x3,
                            std::int32_t& locn, std::int32_t& ipos, std::int32_t& ier) {
  ier = 0;
  const std::int64_t n = std::int64_t{f.nx} * f.ny;
  // A 3 in s[9] chooses spatial differencing; other values take the plain complex path.
  const bool differencing = f.is5[9] == 3;
  // On failure a differenced field is filled with 9999 over the full nd2x3 elements, while a plain
  // one keeps whatever a holds. The max turns a negative size into an empty range.
  auto failed = [&] {
    if (differencing) std::fill(a, a + std::max(nd2x3, 0), 9999.0f);
    return 1;
  };
  // nd2x3 bounds both a and the work array, so this comes before any write by grid point. The
  // product n is 64 bits wide.
  if (nd2x3 < n) {
    ier = 705;
    return failed();
  }
  const std::int64_t lx = static_cast<std::uint32_t>(f.is5[31]);
  if (lx < 1 || lx > n) {
    ier = 6;
    return failed();
  }
  std::int64_t first = 0, second = 0, minimum = 0;
  if (differencing) {
    const std::int32_t octets = f.is5[48];
    // Zero octets would ask for a magnitude of -1 bits, and more than 4 would not fit the 32-bit
    // magnitude in descriptor.
    if (octets < 1 || octets > 4) {
      ier = 6;
      return failed();
    }
    // The message holds the first value, the second value and the minimum in this order, ahead of
    // the group descriptors.
    if (!descriptor(f, octets, locn, ipos, first, ier) || !descriptor(f, octets, locn, ipos, second, ier) ||
        !descriptor(f, octets, locn, ipos, minimum, ier))
      return failed();
  }
  // 5.2 with a bitmap packs only the present points.
  std::int64_t points = n;
  // With differencing the groups cover the whole grid, missing points included, because those are
  // coded among the values themselves.
  if (!differencing && f.ibitmap != 0) points = std::count_if(f.ib, f.ib + n, [](std::int32_t b) { return b != 0; });
  Groups g{};
  // Diagnostics are printed only for differencing with management 1, the one case whose messages
  // name UNPKPO.
  if (!read_groups(f, w, points, locn, ipos, g, ier, differencing && f.is5[22] == 1)) return failed();
  const bool ok = differencing ? unpack_differences(f, w, g, a, n, first, second, minimum, locn, ipos, ier)
                               : unpack_groups(f, w, g, a, n, locn, ipos, ier);
  if (!ok) return failed();
  boundary(ipos, locn);
  // Rows are turned round only after unpacking, since both the groups and the differences follow
  // the order of the message. The bitmap is turned with them so that it still matches a, and both
  // must happen before compact, which relies on that match.
  if (f.boust) {
    unboustro(a, f.nx, f.ny);
    if (f.ibitmap) unboustro(f.ib, f.nx, f.ny);
  }
  // Options 3 and 5 keep the missing points in the grid; the others drop them, but only for a
  // plain complex field with a bitmap. A differenced field keeps its full size.
  const bool clean = f.option != 3 && f.option != 5;
  if (clean && f.ibitmap && !differencing) compact(a, f.ib, n);
  return 0;
}

}  // namespace volmar::grib2

namespace volmar::grib2 {

// The group readers of spatial differencing with missing values in band, as
// exported: group L gives JMIN(L) + X to the next NOV(L) elements of IWORK;
// with management 1 (2) the all-ones (all-ones less one) value of a group is
// MISSP (MISSS), and a value equal to either is lowered by one. `level` is
// the management: 0, 1 or 2. Only level 1 prints its failures.
std::int32_t unpack_group_values(std::int32_t kfildo, const std::int32_t* ipack, std::int32_t nd5, std::int32_t& locn,
                                 std::int32_t& ipos, int level, std::int32_t missp, std::int32_t misss,
                                 const std::int32_t* jmin, const std::int32_t* lbit, const std::int32_t* nov,
                                 std::int32_t lx, std::int32_t maxgpref, std::int32_t* iwork, std::int32_t nd2x3,
                                 std::int32_t l3264b, std::int32_t& ier) {
  ier = 0;
  const bool report = level == 1;
  if (ipos < 1 || ipos > l3264b || ipos > 32) {
    ier = 7;
    if (report)
      diagnostic(kfildo, "(/' IPOS = ',I6,' NOT IN THE RANGE 1 TO L3264B.',                   '  RETURN FROM UNPKPO "
                 "WITH IER = ',I4)", {ipos, ier});
    return 1;
  }
  // off is the working position. The caller's cursor is written at the end or when a group does
  // not fit; a bad width returns with the cursor still where it was on entry.
  std::int64_t k = 0, off = bit_offset(locn, ipos);
  for (std::int64_t l = 0; l < lx; ++l) {
    const std::int32_t width = lbit[l];
    const std::int64_t len = nov[l];
    if (width < 0 || width > 30) {
      ier = 8;
      if (report) report_width(kfildo, width, l + 1, ier);
      return 1;
    }
    // The limit is the end of the whole array, as no section end is passed in. The cursor is first
    // set to the start of the failing group, so the printed LOCN and IPOS show where it stopped.
    if (len < 0 || locn < 1 || width * len > std::int64_t{nd5} * 32 - off) {
      set_cursor(off, locn, ipos);
      ier = 6;
      if (report) report_bits(kfildo, len, width, l + 1, locn, ipos, nd5, ier);
      return 1;
    }
    // Groups before this one are already in iwork, so a failure can leave it partly filled.
    if (k + len > nd2x3) {
      set_cursor(off, locn, ipos);
      ier = 6;
      if (report) report_room(kfildo, len, l + 1, nd2x3, ier);
      return 1;
    }
    const std::int64_t ref = jmin[l];
    if (width == 0) {
      // At level 0 the reference is used as it is and maxgpref is ignored. From level 1 a
      // reference equal to maxgpref marks the whole group primary missing, and at level 2 one less
      // marks it secondary.
      std::int32_t v = static_cast<std::int32_t>(ref);
      if (level >= 1 && ref == maxgpref) v = missp;
      else if (level >= 2 && ref == std::int64_t{maxgpref} - 1) v = misss;
      std::fill(iwork + k, iwork + k + len, v);
      k += len;
      continue;
    }
    BitReader in(ipack, nd5, off);
    // For width 3, 7 is the primary code and, at level 2, 6 the secondary one.
    const std::uint32_t all = static_cast<std::uint32_t>(low_mask(width));
    for (std::int64_t e = k + len; k < e; ++k) {
      const std::uint32_t x = in.get(width);
      if (level >= 1 && x == all) {
        iwork[k] = missp;
      } else if (level >= 2 && x == all - 1) {
        iwork[k] = misss;
      } else {
        std::int32_t v = static_cast<std::int32_t>(ref + x);
        // The marker shares the array with the data, so a real value equal to it has to give way:
        // at level 1 with missp = 9999, ref 9990 and x = 9 sum to 9999 and are stored as 9998.
        // Level 0 has no markers and changes nothing.
        if (level >= 1 && (v == missp || (level >= 2 && v == misss))) v = static_cast<std::int32_t>(std::int64_t{v} - 1);
        iwork[k] = v;
      }
    }
    off = in.offset();
  }
  set_cursor(off, locn, ipos);
  return 0;
}

}  // namespace volmar::grib2

extern "C" {

std::int32_t unpkoo_(std::int32_t* kfildo, std::int32_t* ipack, std::int32_t* nd5, std::int32_t* locn,
                     std::int32_t* ipos, std::int32_t* jmin, std::int32_t* lbit, std::int32_t* nov, std::int32_t* lx,
                     std::int32_t* iwork, std::int32_t* nd2x3, std::int32_t* l3264b, std::int32_t* ier) {
  // Level 0 does not look at the markers or maxgpref, so zeros are passed for them.
  return volmar::grib2::unpack_group_values(*kfildo, ipack, *nd5, *locn, *ipos, 0, 0, 0, jmin, lbit, nov, *lx, 0,
                                            iwork, *nd2x3, *l3264b, *ier);
}

std::int32_t unpkpo_(std::int32_t* kfildo, std::int32_t* ipack, std::int32_t* nd5, std::int32_t* locn,
                     std::int32_t* ipos, std::int32_t* missp, std::int32_t* jmin, std::int32_t* lbit, std::int32_t* nov,
                     std::int32_t* lx, std::int32_t* maxgpref, std::int32_t* iwork, std::int32_t* nd2x3,
                     std::int32_t* l3264b, std::int32_t* ier) {
  // Level 1 knows only the primary marker; the 0 in place of misss is not looked at.
  return volmar::grib2::unpack_group_values(*kfildo, ipack, *nd5, *locn, *ipos, 1, *missp, 0, jmin, lbit, nov, *lx,
                                            *maxgpref, iwork, *nd2x3, *l3264b, *ier);
}

std::int32_t unpkps_(std::int32_t* kfildo, std::int32_t* ipack, std::int32_t* nd5, std::int32_t* locn,
                     std::int32_t* ipos, std::int32_t* missp, std::int32_t* misss, std::int32_t* jmin,
                     std::int32_t* lbit, std::int32_t* nov, std::int32_t* lx, std::int32_t* maxgpref,
                     std::int32_t* iwork, std::int32_t* nd2x3, std::int32_t* l3264b, std::int32_t* ier) {
  // Level 2 uses both markers and, unlike level 1, reports a failure only through the result and
  // ier.
  return volmar::grib2::unpack_group_values(*kfildo, ipack, *nd5, *locn, *ipos, 2, *missp, *misss, jmin, lbit, nov,
                                            *lx, *maxgpref, iwork, *nd2x3, *l3264b, *ier);
}

}  // extern "C"
