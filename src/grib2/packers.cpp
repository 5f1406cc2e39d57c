// Simple packing, the bitmap and complex packing.
#include "grib2/packers.hpp"

#include <algorithm>
#include <cassert>
#include <type_traits>

#include "grib2/base.hpp"
#include "grib2/prepare.hpp"
#include "volmar/grib2_encoder.h"

namespace volmar::grib2 {
namespace {

// Writes integers as bit fields at a message cursor, whose position carries on from one call to
// the next even though the cursor struct is passed by value. Simple packing, the bitmap and each
// block of complex packing end with zero bits up to an octet boundary. Complex packing first has
// the groups formed, then fills in section 5 through a second cursor, and writes references,
// widths, lengths and values in that order through the first. Results are 0 or 1 with the code in
// ier, which may hold a warning when the result is 0.
std::int32_t fail(std::int32_t& ier, std::int32_t code) {
  ier = code;
  return 1;
}

bool put(MessageCursor& m, std::int32_t value, std::int32_t nbit, std::int32_t& ier) {
  return pkbg(m.ipack, m.nd5, m.locn, m.ipos, value, nbit, m.l3264b, ier) == 0;
}

// Sign bit and magnitude in nbit bits.
bool put_signed(MessageCursor& m, std::int32_t value, std::int32_t nbit, std::int32_t& ier) {
  // Negated as unsigned, since the lowest int32 has no positive counterpart. For example, -5 in 8
  // bits is a 1 followed by 0000101.
  const std::uint32_t mag = value < 0 ? 0u - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
  return put(m, value < 0 ? 1 : 0, 1, ier) &&
         put(m, static_cast<std::int32_t>(mag & static_cast<std::uint32_t>(low_mask(nbit - 1))), nbit - 1, ier);
}

// The smallest width w with every value below 2^w.
std::int32_t width_of(std::int64_t max) {
  // 0 gives width 0, 7 gives 3 and 8 gives 4. The stop at 62 keeps the shift within a signed
  // 64-bit value.
  std::int32_t w = 0;
  while (w < 62 && max >= (std::int64_t{1} << w)) ++w;
  return w;
}

}  // namespace

std::int32_t fill_octet(MessageCursor m, std::int32_t& ier) {
  ier = 0;
  // Bit positions run from 1 to 32. At position 12, 21 % 8 = 5 zeros fill 12 to 16; at 1, 9, 17 or
  // 25 none are needed.
  const std::int32_t n = (33 - m.ipos) % 8;
  return put(m, 0, n, ier) ? 0 : 1;
}

std::int32_t pk_smple(MessageCursor m, const std::int32_t* ia, std::int32_t nval, std::int32_t& ibit,
                      std::int32_t& ier, std::int32_t top) {
  ier = 0;
  ibit = 0;
  // A negative top asks for a scan. A caller that passes the maximum must not pass one below the
  // largest value, as the width comes from it alone.
  if (top < 0) {
    top = 0;
    for (std::int64_t k = 0; k < nval; ++k) top = std::max(top, ia[k]);
  }
  // When the maximum is 0 no value bits are written and ibit stays 0, which tells the caller that
  // the field is constant.
  if (top > 0) {
    if (top >= (1 << 30)) return fail(ier, 706);
    ibit = width_of(top);
    if (pk_s7(m.ipack, m.nd5, m.locn, m.ipos, ia, nval, ibit, m.l3264b, ier) != 0) return 1;
  }
  return fill_octet(m, ier);
}

std::int32_t pk_bmap(MessageCursor m, const std::int32_t* ib, std::int32_t nxy, std::int32_t& ier) {
  ier = 0;
  // Tested for the whole bitmap at one bit a point, so a 605 leaves the words untouched.
  if (bits_left(m.nd5, m.locn, m.ipos) < nxy) return fail(ier, 605);
  if (pk_s7(m.ipack, m.nd5, m.locn, m.ipos, ib, nxy, 1, m.l3264b, ier) != 0) return 1;
  return fill_octet(m, ier);
}

namespace {

// The values of each group at its width, as one run of bits from the cursor;
// with `ref`, each group's values less its reference first (replacing them).
// A group without room fails before any of its bits (705), the groups before
// it written.
template <bool kLess>
std::int32_t put_groups(MessageCursor m, std::conditional_t<kLess, std::int32_t*, const std::int32_t*> ia,
                        const std::int32_t* nov, const std::int32_t* lbit, const std::int32_t* ref, std::int32_t lx,
                        std::int32_t& ncount, std::int32_t& ier) {
  ier = 0;
  ncount = 0;
  if (m.ipos < 1 || m.ipos > 32) return fail(ier, 2);
  if (m.locn < 1 || m.locn > m.nd5 || m.l3264b < 32) {
    // A cursor outside the words, or words of fewer bits: group by group,
    // each refused as the run writer refuses it.
    std::int64_t at = 0;
    // The references come off all groups before any is tested, so a refusal below leaves the
    // values in the same state as the main path does.
    for (std::int32_t g = 0; g < lx; ++g) {
      if constexpr (kLess)
        for (std::int64_t i = at; i < at + nov[g]; ++i) ia[i] -= ref[g];
      at += nov[g];
    }
    at = 0;
    for (std::int32_t g = 0; g < lx; ++g) {
      if (lbit[g] < 0 || lbit[g] > 32) return fail(ier, 3);
      if (bits_left(m.nd5, m.locn, m.ipos) < std::int64_t{nov[g]} * lbit[g]) return fail(ier, 705);
      if (lbit[g] > 0 && pk_s7(m.ipack, m.nd5, m.locn, m.ipos, ia + at, nov[g], lbit[g], m.l3264b, ier) != 0)
        return 1;
      at += nov[g];
      ncount += nov[g];
    }
    return 0;
  }
  // Measured once: the writer keeps its own position until finish, so the room left is this less
  // what it has written.
  const std::int64_t room = bits_left(m.nd5, m.locn, m.ipos);
  BitWriter out(m.ipack, m.locn, m.ipos);
  std::int64_t at = 0;
  std::int32_t g = 0;
  for (; g < lx; ++g) {
    if (lbit[g] < 0 || lbit[g] > 32) {
      ier = 3;
      break;
    }
    // With 100 bits of room and 90 written, a group of 4 values at 3 bits needs 12 and is refused.
    // The product is taken in 64 bits so that a long group cannot overflow it.
    if (room - out.written() < std::int64_t{nov[g]} * lbit[g]) {
      ier = 705;
      break;
    }
    // Called at width 0 too, because the values must be replaced even when they take no bits.
    if constexpr (kLess) {
      out.run_less(ia + at, nov[g], lbit[g], ref[g]);
    } else if (lbit[g] > 0) {
      out.run(ia + at, nov[g], lbit[g]);
    }
    at += nov[g];
    ncount += nov[g];
  }
  // Needed after a failure as well, so that the cursor stands behind the groups already written.
  out.finish(m.locn, m.ipos);
  if constexpr (kLess) {
    // The values of the groups not written are still replaced.
    for (; g < lx; ++g) {
      // Starts at the group that failed, whose values were not yet reduced; after a full pass g
      // equals lx and nothing is left to do.
      for (std::int64_t i = at; i < at + nov[g]; ++i) ia[i] -= ref[g];
      at += nov[g];
    }
  }
  return ier == 0 ? 0 : 1;
}

}  // namespace

// Takes full lengths and widths, not those less novref and lbitref that pack_gp leaves.
std::int32_t pk_c7(MessageCursor m, const std::int32_t* ia, const std::int32_t* nov, const std::int32_t* lbit,
                   std::int32_t lx, std::int32_t& ncount, std::int32_t& ier) {
  return put_groups<false>(m, ia, nov, lbit, nullptr, lx, ncount, ier);
}

std::int32_t pk_cmplx(MessageCursor m, std::int32_t* ia, std::int32_t nxy, const ComplexArgs& c,
                      const GroupArrays& g, std::int32_t& ibit, std::int32_t& ier) {
  ier = 0;
  ibit = 0;
  std::int32_t* is5 = c.is5;
  if (is5[21] != 1) return fail(ier, 712);
  const std::int32_t management = is5[22];
  if (management < 0 || management > 2) return fail(ier, 713);
  GroupSet s;
  // Kept apart from ier, which later calls such as fill_octet reset, and handed over at the end.
  std::int32_t warning = 0;
  if (pack_gp(ia, nxy, c.mask, management, c.minpk, c.inc, c.missp, c.misss, g, s, warning) != 0)
    return fail(ier, warning);
  // Each value less its group's reference; missing points get the group's all-ones codes.
  std::int64_t at = 0;
  for (std::int32_t k = 0; k < s.lx; ++k) {
    // pack_gp returns lengths and widths less their smallest, so both are added back: a stored 3
    // with novref 10 is a group of 13.
    const std::int64_t n = std::int64_t{g.nov[k]} + s.novref;
    const std::int32_t w = s.lbitref + g.lbit[k];
    assert(w >= 0 && w <= 30);
    // Two codes are reserved for missing points, and a width of 1 has just two, leaving none for a
    // present value.
    if (management == 2 && w <= 1) return fail(ier, 711);
    // At width 4 the primary code is 15 and the secondary 14. Group formation widens groups so
    // that present values stay below the reserved codes.
    const std::int32_t primary = static_cast<std::int32_t>((std::int64_t{1} << w) - 1);
    // put_groups subtracts the reference while writing, which saves a pass over the field.
    if (management == 0) {
      // No missing values: each point less the reference as it is written.
      at += n;
      continue;
    }
    for (std::int64_t i = at; i < at + n; ++i) {
      // A mask takes precedence over the values. Without one, the state must be read before ia[i]
      // is overwritten, since the missing value itself is the mark.
      std::uint8_t state = kPresent;
      if (c.mask != nullptr) {
        state = c.mask[i];
      } else if (management >= 1 && ia[i] == c.missp) {
        state = kPrimaryMissing;
      } else if (management == 2 && ia[i] == c.misss) {
        state = kSecondaryMissing;
      }
      if (management >= 1 && state == kPrimaryMissing) {
        ia[i] = primary;
      } else if (management == 2 && state == kSecondaryMissing) {
        ia[i] = primary - 1;
      } else {
        ia[i] -= g.jmin[k];
      }
    }
    at += n;
  }
  // A failure before the values are written still leaves them less their references.
  auto failed = [&] {
    // With management 1 or 2 the loop above has already replaced the values. This relies on g.nov
    // still being less novref, so it must not be called once the full lengths are restored.
    if (management == 0) {
      std::int64_t i = 0;
      for (std::int32_t k = 0; k < s.lx; ++k)
        for (const std::int64_t end = i + g.nov[k] + s.novref; i < end; ++i) ia[i] -= g.jmin[k];
    }
    return 1;
  };
  // is5 counts from 0, so is5[31] is octet 32.
  is5[31] = s.lx;
  is5[35] = s.lbitref;
  is5[36] = s.jbit;
  is5[37] = s.novref;
  is5[41] = 1;
  is5[42] = g.nov[s.lx - 1] + s.novref;
  is5[46] = s.kbit;
  // Octets 32-49 of section 5, written now that the groups are known.
  std::int32_t locn5 = c.locn5_32, ipos5 = c.ipos5_32;
  // A second cursor on local copies, so that m stays where the data begin.
  MessageCursor s5{m.ipack, m.nd5, locn5, ipos5, m.l3264b};
  if (!put(s5, is5[31], 32, ier) || !put(s5, is5[35], 8, ier) || !put(s5, is5[36], 8, ier) ||
      !put(s5, is5[37], 32, ier) || !put(s5, is5[41], 8, ier) || !put(s5, is5[42], 32, ier) ||
      !put(s5, is5[46], 8, ier))
    return failed();
  const bool spatial = is5[9] == 3;
  if (spatial && (!put(s5, is5[47], 8, ier) || !put(s5, is5[48], 8, ier))) return failed();
  // The extra descriptors of second-order differencing, sign and magnitude.
  if (spatial) {
    // is5[48] is the octet count of each descriptor: 2 gives three fields of 16 bits, and 0 writes
    // none.
    const std::int32_t bits = 8 * is5[48];
    for (int d = 5; d <= 7; ++d)
      if (bits > 0 && !put_signed(m, c.is7[d], std::min(bits, 32), ier)) return failed();
  }
  ibit = s.ibit;
  // References, widths and lengths go out in their reduced form, each block padded to an octet,
  // before the loop below restores the full values.
  if (pk_s7(m.ipack, m.nd5, m.locn, m.ipos, g.jmin, s.lx, s.ibit, m.l3264b, ier) != 0 || fill_octet(m, ier) != 0)
    return failed();
  if (pk_s7(m.ipack, m.nd5, m.locn, m.ipos, g.lbit, s.lx, s.jbit, m.l3264b, ier) != 0 || fill_octet(m, ier) != 0)
    return failed();
  if (pk_s7(m.ipack, m.nd5, m.locn, m.ipos, g.nov, s.lx, s.kbit, m.l3264b, ier) != 0 || fill_octet(m, ier) != 0)
    return failed();
  // From here a failure returns 1 directly, as the writers below need full lengths and put_groups
  // replaces the values itself.
  for (std::int32_t k = 0; k < s.lx; ++k) {
    g.nov[k] += s.novref;
    g.lbit[k] += s.lbitref;
  }
  std::int32_t ncount = 0;
  if (management == 0) {
    if (put_groups<true>(m, ia, g.nov, g.lbit, g.jmin, s.lx, ncount, ier) != 0) return 1;
  } else if (pk_c7(m, ia, g.nov, g.lbit, s.lx, ncount, ier) != 0) {
    return 1;
  }
  if (fill_octet(m, ier) != 0) return 1;
  // A warning such as 716 goes with result 0, so success is judged by the result and not by ier.
  ier = warning;
  return 0;
}

}  // namespace volmar::grib2

namespace g2 = volmar::grib2;

extern "C" std::int32_t pk_c7_(const std::int32_t*, std::int32_t* ipack, const std::int32_t* nd5, std::int32_t* locn,
                               std::int32_t* ipos, const std::int32_t* ia, const std::int32_t*,
                               const std::int32_t* nov, const std::int32_t* lbit, const std::int32_t* lx,
                               const std::int32_t* l3264b, std::int32_t* ncount, std::int32_t* ier) {
  return g2::pk_c7({ipack, *nd5, *locn, *ipos, *l3264b}, ia, nov, lbit, *lx, *ncount, *ier);
}

extern "C" std::int32_t pk_cmplx_(const std::int32_t*, std::int32_t* ia, const std::int32_t* nxy, std::int32_t* ipack,
                                  const std::int32_t* nd5, std::int32_t* locn, std::int32_t* ipos, std::int32_t* is5,
                                  const std::int32_t* ns5, const std::int32_t* is7, const std::int32_t* ns7,
                                  const std::int32_t* inc, const std::int32_t* minpk, const std::int32_t* missp,
                                  const std::int32_t* misss, std::int32_t* ibit, const std::int32_t* locn5_32,
                                  const std::int32_t* ipos5_32, const std::int32_t* l3264b, std::int32_t* jmax,
                                  std::int32_t* jmin, std::int32_t* lbit, std::int32_t* nov, std::int32_t* misslx,
                                  std::int32_t* newbox, std::int32_t* newboxp, std::int32_t* ier) {
  // The highest entries used are is5[48] and is7[7].
  if (*ns5 < 49 || *ns7 < 8) {
    *ier = *ns5 < 49 ? 502 : 702;
    return 1;
  }
  // The null mask makes missing points known by their values, missp and misss.
  const g2::ComplexArgs c{is5, *ns5, is7, *ns7, *inc, *minpk, *missp, *misss, *locn5_32, *ipos5_32, nullptr};
  // The nxy entries in each array are enough for one group per point. The struct takes jmin before
  // jmax, the reverse of the argument list.
  const g2::GroupArrays g{jmin, jmax, lbit, nov, misslx, newbox, newboxp, *nxy};
  return g2::pk_cmplx({ipack, *nd5, *locn, *ipos, *l3264b}, ia, *nxy, c, g, *ibit, *ier);
}

extern "C" std::int32_t pk_smple_(const std::int32_t*, const std::int32_t* ia, const std::int32_t* nval,
                                  std::int32_t* ipack, const std::int32_t* nd5, std::int32_t* locn, std::int32_t* ipos,
                                  std::int32_t* ibit, const std::int32_t* l3264b, std::int32_t* ier) {
  // No maximum is passed here, so the default of top applies.
  return g2::pk_smple({ipack, *nd5, *locn, *ipos, *l3264b}, ia, *nval, *ibit, *ier);
}

extern "C" std::int32_t pk_bmap_(const std::int32_t*, const std::int32_t* ib, const std::int32_t* nxy,
                                 std::int32_t* ipack, const std::int32_t* nd5, std::int32_t* locn, std::int32_t* ipos,
                                 const std::int32_t* l3264b, std::int32_t* ier) {
  return g2::pk_bmap({ipack, *nd5, *locn, *ipos, *l3264b}, ib, *nxy, *ier);
}
