// The encoder driver and its section writers.
//
// Between calls the encoder keeps only its cursor and the place of octet 9 of
// section 0, so fields can be appended to the message one call built; one
// message is built at a time.
#include "grib2/encoder.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <vector>

#include "grib2/base.hpp"
#include "grib2/packers.hpp"
#include "grib2/prepare.hpp"
#include "grib2/templates.hpp"
#include "platform/uio.hpp"
#include "volmar/grib2_encoder.h"

namespace volmar::grib2 {
namespace {

// Saved state (process-wide): the cursor after "7777" and octet 9 of section 0.
struct Saved {
  // Word number and bit number, both counted from 1. Zeros stand for no message: a failed call
  // puts them back, so its half-built message is not carried on from here.
  std::int32_t locn = 0, ipos = 0, locn0_9 = 0, ipos0_9 = 0;
};
// Updated at the end of a successful pk_g2pav, except for the octet 9 mark, which pk_sect0 sets
// directly while a new message is being started.
Saved saved;
constexpr std::int32_t kEdition = 2;
constexpr std::int32_t kIncrement = 1;  // of the group-length search
// The ASCII letters GRIB and 7777 read as big-endian 32-bit numbers: 0x47524942 and 0x37373737.
constexpr std::int32_t kGrib = 1196575042, kSeven = 926365495;

// A section being written: fields at the cursor, the first failure kept.
class Writer {
 public:
  // The cursor and the error code are held by reference, so the section functions, the packers and
  // this class all see one position and one first failure.
  Writer(std::int32_t* ipack, std::int32_t nd5, std::int32_t l3264b, std::int32_t& locn, std::int32_t& ipos,
         std::int32_t& ier)
      : ipack_(ipack), nd5_(nd5), l3264b_(l3264b), locn_(locn), ipos_(ipos), ier_(ier) {}
  // Writes nbit bits of value; false (and nothing more written) after a failure.
  bool put(std::int32_t value, std::int32_t nbit) {
    // The test of ier_ comes first, so a chain of puts joined by && can be checked once at its
    // end, and the code kept is that of the first failure.
    return ier_ == 0 && pkbg(ipack_, nd5_, locn_, ipos_, value, nbit, l3264b_, ier_) == 0;
  }
  bool put_signed(std::int32_t value, std::int32_t nbit) {
    // GRIB2 stores signed numbers as a sign bit and a magnitude, not as two's complement: -5 in 16
    // bits is a 1 followed by 15 bits holding 5, or 0x8005. The negation is done unsigned because
    // negating INT32_MIN as a signed number would overflow.
    const std::uint32_t mag = value < 0 ? 0u - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
    return put(value < 0 ? 1 : 0, 1) &&
           put(static_cast<std::int32_t>(mag & static_cast<std::uint32_t>(low_mask(nbit - 1))), nbit - 1);
  }
  bool put_real(float v) { return put(static_cast<std::int32_t>(fmkieee(v)), 32); }
  bool fill() { return ier_ == 0 && fill_octet(cursor(), ier_) == 0; }
  // The section that started at (locn, ipos) is complete: its length goes into octets 1-4.
  bool close(std::int32_t locn, std::int32_t ipos, std::int32_t& length_out) {
    // The caller notes the cursor before writing the section's first four octets as zeros and
    // hands that place back here. The end is the present cursor, so a section whose data may stop
    // inside an octet must call fill first.
    if (ier_ != 0) return false;
    length_out = length(ipack_, nd5_, l3264b_, locn, ipos, locn_, ipos_, ier_);
    return ier_ == 0;
  }
  // A packer given this must move the section's own position, because the next put, fill or close
  // carries on from locn_ and ipos_.
  MessageCursor cursor() { return {ipack_, nd5_, locn_, ipos_, l3264b_}; }
  std::int32_t& locn() { return locn_; }
  std::int32_t& ipos() { return ipos_; }

 private:
  std::int32_t* ipack_;
  std::int32_t nd5_, l3264b_;
  std::int32_t& locn_;
  std::int32_t& ipos_;
  std::int32_t& ier_;
};

// Returns 1 so that a writer can set its code and leave in one statement.
std::int32_t fail(std::int32_t& ier, std::int32_t code) {
  ier = code;
  return 1;
}

// Section 0; (locn0_9, ipos0_9) is the cursor of its octet 9, set for a new
// message and read for an append.
std::int32_t pk_sect0(EncodeArgs& e, Writer& w, std::int32_t edition, std::int32_t& locn0_9, std::int32_t& ipos0_9,
                      std::int32_t& ier) {
  // Any value of new_message other than 1 means an append.
  if (e.new_message == 1) {
    w.locn() = 1;
    w.ipos() = 1;
    // A negative nd5 would give a reversed range, hence the max.
    std::fill(e.ipack, e.ipack + std::max(e.nd5, 0), 0);
    // Entry n of IS0 stands for octet n + 1. Entry 6 is the caller's and is kept; the others
    // touched here are overwritten.
    e.is0[0] = kGrib;
    e.is0[4] = e.is0[5] = 0;
    e.is0[7] = edition;
    // Needs ns0 of at least 8 or the range runs backwards. Both callers refuse anything below 9
    // before they get here.
    std::fill(e.is0 + 8, e.is0 + e.ns0, 0);
    if (!w.put(kGrib, 32) || !w.put(0, 16) || !w.put(e.is0[6], 8) || !w.put(edition, 8)) return 1;
    // Eight octets are out by now, so with 32-bit words the mark is word 3, bit 1.
    locn0_9 = w.locn();
    ipos0_9 = w.ipos();
    // The 64-bit total length is reserved as two halves. The driver later fills in the second one,
    // octets 13-16, when the message is complete.
    return w.put(0, 32) && w.put(0, 32) ? 0 : 1;
  }
  // Append: the new field's sections overwrite the "7777" that ended the message.
  w.locn() -= 1;
  // put moves the cursor on by 32 bits, so it has to step back a second time. With the saved
  // cursor at word 52, "7777" lies in word 51: back to 51, zeros written, at 52 again, back to 51,
  // where the next section starts.
  if (!w.put(0, 32)) return 1;
  w.locn() -= 1;
  // pkbg advances the position it is given. Working on copies keeps the mark of octet 9 intact for
  // the total length and for later appends.
  std::int32_t l = locn0_9, p = ipos0_9;
  return pkbg(e.ipack, e.nd5, l, p, 0, 32, e.l3264b, ier) == 0 ? 0 : 1;
}

std::int32_t pk_sect1(EncodeArgs& e, Writer& w, std::int32_t& ier) {
  // An appended field shares the section 1 already in the message, so IS1 is not even checked.
  if (e.new_message != 1) return 0;
  if (e.ns1 < 21) return fail(ier, 102);
  const std::int32_t* s = e.is1;
  if (s[4] != 1) return fail(ier, 101);
  const std::int32_t l = w.locn(), p = w.ipos();
  // Entry n of IS1 is octet n + 1, and a 16-bit value sits at the entry of its first octet, so
  // s[6], s[8] and s[13] are skipped. The widths add up to 168 bits, the 21 octets demanded above.
  const bool ok = w.put(0, 32) && w.put(1, 8) && w.put(s[5], 16) && w.put(s[7], 16) && w.put(s[9], 8) &&
                  w.put(s[10], 8) && w.put(s[11], 8) && w.put(s[12], 16) && w.put(s[14], 8) && w.put(s[15], 8) &&
                  w.put(s[16], 8) && w.put(s[17], 8) && w.put(s[18], 8) && w.put(s[19], 8) && w.put(s[20], 8);
  return ok && w.close(l, p, e.is1[0]) ? 0 : 1;
}

// The largest difference accepted is 2^30 - 1, which needs 30 bits.
constexpr std::int64_t k2p30 = std::int64_t{1} << 30;

// One integer group of the local-use section scaled: each value times the
// integer power 10^D (D from 0 to 9), less the minimum `lo`, into out;
// false when a difference reaches 2^30 (out then holds it saturated).
bool scale_local_int(const std::int32_t* in, std::int64_t nval, std::int32_t d, std::int32_t* out,
                     std::int64_t& lo) {
  // The products are formed in 64 bits: 2^31 times 10^9 is about 2.1e18, and even the difference
  // of two such products, about 4.3e18, stays below the limit of 9.2e18.
  std::int64_t ten = 1;
  for (std::int32_t i = 0; i < d; ++i) ten *= 10;
  lo = std::numeric_limits<std::int64_t>::max();
  // The minimum needs a pass of its own before anything is stored, which also lets in and out be
  // the same array, as in prep_sect2_int_. With nval 0, lo keeps the largest 64-bit number and the
  // caller must not use it.
  for (std::int64_t i = 0; i < nval; ++i) lo = std::min(lo, in[i] * ten);
  bool fits = true;
  for (std::int64_t i = 0; i < nval; ++i) {
    // Values 12, 15, 10 with D = 1 become 120, 150, 100; lo is 100 and out gets 20, 50, 0.
    const std::int64_t v = in[i] * ten - lo;
    fits = fits && v < k2p30;
    out[i] = v > std::numeric_limits<std::int32_t>::max() ? std::numeric_limits<std::int32_t>::max()
                                                          : static_cast<std::int32_t>(v);
  }
  return fits;
}

// One real group scaled: each value times 10.0^D in single precision, less
// the minimum `lo`, rounded to the nearest integer (halves away from zero)
// into out; false when a difference is not below 2^30 (or not a number).
bool scale_local_real(const float* in, std::int64_t nval, std::int32_t d, std::int32_t* out, float& lo) {
  // The power may also be negative here: local_groups refuses such a D, but prep_sect2_real_
  // passes it through, and D = -2 multiplies by 0.01.
  const float ten = d != 0 ? std::pow(10.0f, static_cast<float>(d)) : 1.0f;
  lo = std::numeric_limits<float>::infinity();
  // The order of the arguments matters: std::min returns its first one when the comparison is
  // false, so a NaN product leaves lo as it was. With no values lo stays infinite.
  for (std::int64_t i = 0; i < nval; ++i) lo = std::min(lo, in[i] * ten);
  bool fits = true;
  for (std::int64_t i = 0; i < nval; ++i) {
    const float v = std::round(in[i] * ten - lo);
    // A NaN compares false, so it clears fits just as a difference that is too large does. 2^30 is
    // a power of two and therefore exact as a float.
    fits = fits && v < static_cast<float>(k2p30);
    out[i] = saturate(v);
  }
  return fits;
}

// One group of the local-use section: header, then the values less their minimum.
bool put_group(Writer& w, std::int32_t nval, float reference, std::int32_t d, std::int32_t type,
               const std::vector<std::int32_t>& values, std::int32_t& ier) {
  // A group's header takes 12 octets: count 4, reference 4, D 2, bits per value 1, type 1.
  if (!w.put(nval, 32) || !w.put_real(reference) || !w.put(d, 16)) return false;
  // The bits per value are known once pk_smple has run, so the place of that octet is noted and a
  // zero is written there for now.
  std::int32_t lb = w.locn(), pb = w.ipos();
  std::int32_t ibit = 0;
  if (!w.put(0, 8) || !w.put(type, 8)) return false;
  if (pk_smple(w.cursor(), values.data(), nval, ibit, ier) != 0) return false;
  const MessageCursor m = w.cursor();
  // Goes through the noted place, not through put, so the cursor stays behind the packed values,
  // where the next group begins.
  return pkbg(m.ipack, m.nd5, lb, pb, ibit, 8, m.l3264b, ier) == 0;
}

std::int32_t local_groups(EncodeArgs& e, Writer& w, std::int32_t& groups, std::int32_t& ier) {
  std::vector<std::int32_t> values;
  // Integer groups: NVAL, D, then the values; ended by an entry of 0 or below.
  for (std::int64_t k = 1; e.nidat >= 1 && k <= e.nidat && e.idat[k - 1] > 0;) {
    // k counts from 1 and is 64 bits wide, so adding a large NVAL cannot overflow.
    const std::int64_t nval = e.idat[k - 1];
    // The entry after the group must exist too, since the loop reads it as the next NVAL or the
    // end mark. At k = 1 with NVAL 3 the group uses 5 entries and 6 are required; k then moves to
    // 6.
    if (e.nidat < k + nval + 2) return fail(ier, 202);
    const std::int32_t d = e.idat[k];
    if (d < 0 || d > 9) return fail(ier, 209);  // read back unsigned; 10^10 overflows
    values.resize(static_cast<std::size_t>(nval));
    std::int64_t lo = 0;
    if (!scale_local_int(e.idat + k + 1, nval, d, values.data(), lo)) return fail(ier, 706);
    if (!put_group(w, static_cast<std::int32_t>(nval), static_cast<float>(lo), d, 1, values, ier)) return 1;
    ++groups;
    k += nval + 2;
  }
  // Real groups, NVAL and D as reals that round to integers.
  for (std::int64_t k = 1; e.nrdat >= 1 && k <= e.nrdat && to_int_round(e.rdat[k - 1]) > 0;) {
    const std::int64_t nval = to_int_round(e.rdat[k - 1]);
    if (e.nrdat < k + nval + 2) return fail(ier, 202);
    const std::int32_t d = to_int_round(e.rdat[k]);
    // No upper limit is needed here: from D = 39 the power is infinite in single precision, the
    // differences come out infinite or NaN, and the scaling refuses them with 706.
    if (d < 0) return fail(ier, 209);
    values.resize(static_cast<std::size_t>(nval));
    float lo = 0.0f;
    if (!scale_local_real(e.rdat + k + 1, nval, d, values.data(), lo)) return fail(ier, 706);
    if (!put_group(w, static_cast<std::int32_t>(nval), lo, d, 0, values, ier)) return 1;
    ++groups;
    k += nval + 2;
  }
  return 0;
}

std::int32_t pk_sect2(EncodeArgs& e, Writer& w, bool& exists, std::int32_t& ier) {
  exists = false;
  // A section 2 without any group is not written: the readers refuse it.
  const bool ints = e.nidat >= 1 && e.idat[0] > 0;
  const bool reals = e.nrdat >= 1 && to_int_round(e.rdat[0]) > 0;
  if (!ints && !reals) return 0;
  // Set before anything is written, so it is also true when the section fails later.
  exists = true;
  const std::int32_t l = w.locn(), p = w.ipos();
  if (!w.put(0, 32) || !w.put(2, 8) || !w.put(1, 8)) return 1;
  // The place of the 16-bit group count, filled in after both kinds of groups have been written
  // and counted.
  std::int32_t lc = w.locn(), pc = w.ipos();
  if (!w.put(0, 16)) return 1;
  std::int32_t groups = 0;
  try {
    if (local_groups(e, w, groups, ier) != 0) return 1;
  } catch (const std::bad_alloc&) {
    uio::printf_err("Memory allocation failed\n");
    uio::quit(1);
  }
  if (pkbg(e.ipack, e.nd5, lc, pc, groups, 16, e.l3264b, ier) != 0) return 1;
  // There is no IS2 array to return the length in, so it is dropped once it is in the message.
  std::int32_t len = 0;
  return w.close(l, p, len) ? 0 : 1;
}

std::int32_t pk_sect3(EncodeArgs& e, Writer& w, std::int32_t ipkopt, std::int32_t& ier) {
  // 13 entries reach the template number in IS3(13), the last one this function reads itself.
  if (e.ns3 < 13) return fail(ier, 302);
  const std::int32_t* s = e.is3;
  if (s[4] != 3) return fail(ier, 301);
  const Template* t = grid_template(s[12]);
  // An unknown template is refused before the first put, so the cursor has not moved.
  if (t == nullptr) return fail(ier, 303);
  const std::int32_t l = w.locn(), p = w.ipos();
  if (!w.put(0, 32) || !w.put(3, 8) || !w.put(s[5], 8) || !w.put(s[6], 32) || !w.put(s[10], 8) ||
      !w.put(s[11], 8) || !w.put(s[12], 16))
    return 1;
  // The header above fills 14 octets. The template continues from octet 15 at the shared cursor,
  // so that the close below measures both.
  if (write_grid_template(*t, {0, e.ipack, e.nd5, e.l3264b, w.locn(), w.ipos()}, e.is3, e.ns3, ipkopt, ier) != 0)
    return 1;
  return w.close(l, p, e.is3[0]) ? 0 : 1;
}

std::int32_t pk_sect4(EncodeArgs& e, Writer& w, std::int32_t& ier) {
  if (e.ns4 < 8) return fail(ier, 402);
  const std::int32_t* s = e.is4;
  if (s[4] != 4) return fail(ier, 401);
  const Template* t = product_template(s[7]);
  if (t == nullptr) return fail(ier, 403);
  const std::int32_t l = w.locn(), p = w.ipos();
  // Nine octets of header; the template entries follow from octet 10.
  if (!w.put(0, 32) || !w.put(4, 8) || !w.put(s[5], 16) || !w.put(s[7], 16)) return 1;
  if (write_product_template(*t, {0, e.ipack, e.nd5, e.l3264b, w.locn(), w.ipos()}, e.is4, e.ns4, ier) != 0)
    return 1;
  return w.close(l, p, e.is4[0]) ? 0 : 1;
}

// Section 5 precedes the data it describes, so these places (octets 20 and 32) are kept for
// section 7 to fill in after packing. Template 0 has no octet 32 and leaves that pair at 0.
struct Section5Marks {
  std::int32_t locn5_20 = 0, ipos5_20 = 0, locn5_32 = 0, ipos5_32 = 0;
};

std::int32_t pk_sect5(EncodeArgs& e, Writer& w, const Prepared& prep, Section5Marks& marks, std::int32_t& ier) {
  std::int32_t* s = e.is5;
  if (s[4] != 5) return fail(ier, 501);
  const std::int32_t tmpl = s[9];
  // The sizes equal what is written below: template 0 ends at octet 21, template 2 at 47, and
  // template 3 adds two more octets.
  const std::int32_t need = tmpl == 0 ? 21 : tmpl == 2 ? 47 : 49;
  if (e.ns5 < need) return fail(ier, 502);
  // IS5(21) tells a real field (0) from an integer one and selects which minimum and which missing
  // values are used.
  const bool real = s[20] == 0;
  const float xmina = real ? prep.xmina : static_cast<float>(prep.mina);
  // The message carries the reference as a 32-bit float for either type, while IS5(12) returns it
  // to the caller as an integer, rounded for real fields.
  s[11] = real ? to_int_round(prep.xmina) : prep.mina;
  // The section's length is taken from IS5(1) as it stands. Unlike the other numbered sections
  // this one is not closed, so IS5(1) must be right before the call.
  if (!w.put(s[0], 32) || !w.put(s[4], 8) || !w.put(s[5], 32) || !w.put(tmpl, 16) || !w.put_real(xmina) ||
      !w.put_signed(s[15], 16) || !w.put_signed(s[17], 16))
    return 1;
  marks.locn5_20 = w.locn();
  marks.ipos5_20 = w.ipos();
  if (!w.put(0, 8) || !w.put(s[20], 8)) return 1;
  if (tmpl == 0) return 0;
  if (!w.put(s[21], 8) || !w.put(s[22], 8)) return 1;
  // The missing values go out as IEEE floats for a real field and as sign and magnitude for an
  // integer one. IS5 receives integers in both cases, rounded from the reals.
  if (real) {
    s[23] = to_int_round(e.xmissp);
    s[27] = to_int_round(e.xmisss);
    if (!w.put_real(e.xmissp) || !w.put_real(e.xmisss)) return 1;
  } else {
    s[23] = e.missp;
    s[27] = e.misss;
    if (!w.put_signed(e.missp, 32) || !w.put_signed(e.misss, 32)) return 1;
  }
  marks.locn5_32 = w.locn();
  marks.ipos5_32 = w.ipos();
  // Octets 32 to 47 are reserved as zeros; their contents depend on the grouping that complex
  // packing chooses later.
  if (!w.put(0, 32) || !w.put(0, 8) || !w.put(0, 8) || !w.put(0, 32) || !w.put(0, 8) || !w.put(0, 32) ||
      !w.put(0, 8))
    return 1;
  return tmpl == 3 && !(w.put(0, 8) && w.put(0, 8)) ? 1 : 0;
}

std::int32_t pk_sect6(EncodeArgs& e, Writer& w, std::int32_t nxy, std::int32_t ipkopt, std::int32_t& ier) {
  if (e.ns6 < 6) return fail(ier, 602);
  if (e.is6[4] != 6) return fail(ier, 601);
  const std::int32_t l = w.locn(), p = w.ipos();
  if (!w.put(0, 32) || !w.put(e.is6[4], 8) || !w.put(e.is6[5], 8)) return 1;
  // Packing option 2 is the one that carries a bitmap. One bit per point seldom ends on an octet,
  // so fill pads it: 10 points take 10 bits and 6 bits of padding.
  if (ipkopt == 2 && pk_bmap(w.cursor(), e.ib, nxy, ier) != 0) return 1;
  return w.fill() && w.close(l, p, e.is6[0]) ? 0 : 1;
}

std::int32_t pk_sect7(EncodeArgs& e, Writer& w, std::int32_t nxy, std::int32_t ipkopt, const Prepared& prep,
                      const Section5Marks& marks, std::int32_t inc, std::int32_t& ier, std::int32_t& isevere) {
  if (e.ns7 < 5) return fail(ier, 702);
  if (e.is7[4] != 7) return fail(ier, 701);
  const std::int32_t l = w.locn(), p = w.ipos();
  if (!w.put(0, 32)) return 1;
  // The place of the section number, kept so that a failure further down can overwrite it.
  std::int32_t l5 = w.locn(), p5 = w.ipos();
  if (!w.put(e.is7[4], 8)) return 1;
  std::int32_t ibit = 0, warning = 0;
  bool ok = true;
  if (ipkopt == 1 || ipkopt == 2) {
    // The number of values packed is IS5(6), not nxy.
    ok = pk_smple(w.cursor(), e.ia, e.is5[5], ibit, ier, prep.top) == 0;
  } else if (ipkopt == 3 || ipkopt == 4) {
    const ComplexArgs c{e.is5,    e.ns5,          e.is7,          e.ns7,
                        inc,      e.minpk,        e.missp,        e.misss,
                        marks.locn5_32, marks.ipos5_32, prep.mask.empty() ? nullptr : prep.mask.data()};
    const GroupArrays g{e.jmin, e.jmax, e.lbit, e.nov, e.misslx, e.newbox, e.newboxp, nxy};
    // pk_cmplx can succeed and still return a code. Put straight into ier, that warning would make
    // the writer refuse the fill and close below, so it is held apart until the section is
    // complete.
    std::int32_t code = 0;
    ok = pk_cmplx(w.cursor(), e.ia, nxy, c, g, ibit, code) == 0;
    (ok ? warning : ier) = code;
  } else {
    ier = 703;
    ok = false;
  }
  if (ok) {
    // The width the packer settled on goes back to the caller and into octet 20 of section 5,
    // already written further up in the message.
    e.is5[19] = ibit;
    std::int32_t l20 = marks.locn5_20, p20 = marks.ipos5_20;
    ok = pkbg(e.ipack, e.nd5, l20, p20, ibit, 8, e.l3264b, ier) == 0 && w.fill() && w.close(l, p, e.is7[0]);
  }
  if (!ok) {
    // A reader of the incomplete message must not see a section 7 here.
    std::int32_t code = 0;
    // Uses a code of its own, so that ier keeps the failure that led here.
    pkbg(e.ipack, e.nd5, l5, p5, 99, 8, e.l3264b, code);
    return 1;
  }
  if (warning != 0) {
    ier = warning;
    isevere = 1;
  }
  return 0;
}

// The end mark has neither a length nor a section number, so nothing is closed.
std::int32_t pk_sect8(Writer& w) { return w.put(kSeven, 32) ? 0 : 1; }

}  // namespace

void pk_g2pav(EncodeArgs& e) {
  std::int32_t ier = 0, isevere = 2;
  e.kjer = 0;
  // Two entries per trace line, a code and a severity; the size is computed in 64 bits.
  if (e.ndjer >= 1) std::fill(e.jer, e.jer + 2 * std::int64_t{e.ndjer}, 0);
  const TraceList trace{e.jer, e.ndjer, e.kjer};
  // The product is tested in 64 bits before nxy is formed in 32: a 50000 x 50000 grid has 2.5e9
  // points and is refused. This return and the next leave both the message and the saved state
  // alone, so an append is still possible afterwards.
  if (e.nx < 1 || e.ny < 1 || std::int64_t{e.nx} * e.ny > std::numeric_limits<std::int32_t>::max()) {
    trace.add(306, 2);
    return;
  }
  const std::int32_t nxy = e.nx * e.ny;
  // The type sits in entry 21, so a shorter IS5 counts as an invalid type instead of being read
  // past its end.
  const std::int32_t type = e.ns5 >= 21 ? e.is5[20] : -1;
  if (type != 0 && type != 1) {
    trace.add(8, 2);
    return;
  }
  // A real field reaches a through the preparation, which scales it on the way.
  const float* source = type == 0 && e.a != e.ain ? e.ain : nullptr;
  // Loads a from ain if that is still pending, unless a is scratch that nobody reads later.
  // Clearing source makes a second call do nothing, which matters because failed calls this too.
  auto take_source = [&] {
    if (source != nullptr && !e.a_scratch) std::copy(source, source + nxy, e.a);
    source = nullptr;
  };
  if (type == 1 && e.ia != e.iain) std::copy(e.iain, e.iain + nxy, e.ia);
  // A failure leaves the message incomplete: the next call must start a new one.
  std::int32_t locn = saved.locn, ipos = saved.ipos;
  Writer w(e.ipack, e.nd5, e.l3264b, locn, ipos, ier);
  auto failed = [&] {
    take_source();
    trace.add(ier, isevere);
    saved = Saved{};
  };
  // Severity 0 entries mark progress: the last one in the trace shows which stage a failed call
  // had reached.
  trace.add(0, 0);
  if (e.ns0 < 9) {  // IS0(9) receives the total length, also when a field is appended
    ier = 1002;
    return failed();
  }
  if (pk_sect0(e, w, kEdition, saved.locn0_9, saved.ipos0_9, ier) != 0) return failed();
  trace.add(100, 0);
  if (pk_sect1(e, w, ier) != 0) return failed();
  trace.add(200, 0);
  bool exists = false;
  if (pk_sect2(e, w, exists, ier) != 0) return failed();
  trace.add(900, 0);
  // Preparation has to come before section 3, because the packing option it settles is used by
  // sections 3, 6 and 7 and its minimum by section 5.
  FieldToPack f{e.a,   e.ia,   e.ib,       e.nx,      e.ny,      e.iclean,  e.ibitmap,
                e.is5, e.ns5,  e.is6,      e.ns6,     e.is7,     e.ns7,     e.is5[17],
                e.is5[15], e.missp, e.misss, e.xmissp, e.xmisss, e.minpk,   e.newbox, source,
                e.a_scratch};
  Prepared prep;
  const std::int32_t prepared = prepr(f, prep, ier, trace);
  // What is left in f.source tells whether a still has to be loaded, so take_source must run after
  // this line and before the result is tested.
  source = f.source;
  take_source();
  if (prepared != 0) return failed();
  trace.add(300, 0);
  // Tested ahead of pk_sect3, so with a section 2 present a wrong IS3(5) gives 305 instead of 301.
  if (exists && e.is3[4] != 3) {
    ier = 305;
    return failed();
  }
  if (pk_sect3(e, w, prep.ipkopt, ier) != 0) return failed();
  trace.add(400, 0);
  if (pk_sect4(e, w, ier) != 0) return failed();
  trace.add(500, 0);
  Section5Marks marks;
  if (pk_sect5(e, w, prep, marks, ier) != 0) return failed();
  trace.add(600, 0);
  if (pk_sect6(e, w, nxy, prep.ipkopt, ier) != 0) return failed();
  trace.add(700, 0);
  if (pk_sect7(e, w, nxy, prep.ipkopt, prep, marks, kIncrement, ier, isevere) != 0) return failed();
  // A code left after success is a warning. It is traced with severity 1 and must be cleared, or
  // the writer would refuse the closing "7777".
  if (ier != 0) {
    trace.add(ier, 1);
    ier = 0;
  }
  trace.add(800, 0);
  if (pk_sect8(w) != 0) return failed();
  // The total length, octets before the cursor, in octets 13-16.
  e.is0[8] = static_cast<std::int32_t>(std::int64_t{locn} * e.l3264b / 8 - (e.l3264b + 1 - ipos) / 8);
  // Octet 13 lies 32 bits after octet 9, one word further on at the same bit.
  std::int32_t l = saved.locn0_9 + 1, p = saved.ipos0_9;
  if (pkbg(e.ipack, e.nd5, l, p, e.is0[8], 32, e.l3264b, ier) != 0) return failed();
  saved.locn = locn;
  saved.ipos = ipos;
}

}  // namespace volmar::grib2

// The section writers and the local-use scaling as entries of their own, for
// callers that build a message step by step. Each writer starts with IER 0
// and ISEVERE 2 and returns 0, or 1 on a fatal failure; the cursor and the
// marks it takes are the caller's, not the driver's saved state.
namespace {

namespace g2 = volmar::grib2;

// A call's arguments around one section: only the message, its word length
// and what the writer reads are set.
struct SectionCall {
  // EncodeArgs refers to these three by reference, so they live beside it. A copied SectionCall
  // would still refer to the members of the first one.
  std::int32_t ibitmap = 0, iclean = 1, kjer = 0;
  g2::EncodeArgs e;
  // The initializers go by position, so a field added to or moved within EncodeArgs has to be
  // matched here.
  SectionCall(std::int32_t* ipack, std::int32_t nd5, std::int32_t l3264b)
      : e{nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
          0,       0,       nullptr, 0,       nullptr, 0,       nullptr, 0,       nullptr, 0,       nullptr,
          0,       nullptr, 0,       nullptr, 0,       nullptr, 0,       nullptr, 0,       nullptr, ibitmap,
          ipack,   nd5,     0,       0.0f,    0,       0.0f,    0,       0,       iclean,  l3264b,  nullptr,
          0,       kjer} {}
};

// The severity is preset to 2 and stays so on success, which means callers have to look at IER
// first.
std::int32_t start(std::int32_t* ier, std::int32_t* isevere) {
  *ier = 0;
  *isevere = 2;
  return 0;
}

}  // namespace

extern "C" {

std::int32_t pk_sect0_(const std::int32_t*, std::int32_t* ipack, const std::int32_t* nd5, std::int32_t* is0,
                       const std::int32_t* ns0, const std::int32_t* inew, const std::int32_t* iedition,
                       const std::int32_t* l3264b, std::int32_t* locn, std::int32_t* ipos, std::int32_t* locn0_9,
                       std::int32_t* ipos0_9, std::int32_t* ier, std::int32_t* isevere) {
  start(ier, isevere);
  // pk_sect0 clears IS0 from entry 9 to its end and relies on this minimum.
  if (*ns0 < 9) {
    *ier = 1002;
    return 1;
  }
  SectionCall c(ipack, *nd5, *l3264b);
  c.e.is0 = is0;
  c.e.ns0 = *ns0;
  c.e.new_message = *inew;
  // Bound to the caller's own cursor, which is therefore already at the next section when the call
  // returns.
  g2::Writer w(ipack, *nd5, *l3264b, *locn, *ipos, *ier);
  return g2::pk_sect0(c.e, w, *iedition, *locn0_9, *ipos0_9, *ier);
}

// Unless INEW is 1 this returns 0 and leaves the message, the cursor and IS1 untouched.
std::int32_t pk_sect1_(const std::int32_t*, std::int32_t* ipack, const std::int32_t* nd5, std::int32_t* is1,
                       const std::int32_t* ns1, const std::int32_t* inew, const std::int32_t* l3264b,
                       std::int32_t* locn, std::int32_t* ipos, std::int32_t* ier, std::int32_t* isevere) {
  start(ier, isevere);
  SectionCall c(ipack, *nd5, *l3264b);
  c.e.is1 = is1;
  c.e.ns1 = *ns1;
  c.e.new_message = *inew;
  g2::Writer w(ipack, *nd5, *l3264b, *locn, *ipos, *ier);
  return g2::pk_sect1(c.e, w, *ier);
}

std::int32_t pk_sect2_(const std::int32_t*, std::int32_t* ipack, const std::int32_t* nd5, const float* rdat,
                       const std::int32_t* nrdat, const std::int32_t* idat, const std::int32_t* nidat,
                       const std::int32_t* l3264b, std::int32_t* locn, std::int32_t* ipos, std::int32_t* exists,
                       std::int32_t* ier, std::int32_t* isevere) {
  start(ier, isevere);
  SectionCall c(ipack, *nd5, *l3264b);
  c.e.rdat = rdat;
  c.e.nrdat = *nrdat;
  c.e.idat = idat;
  c.e.nidat = *nidat;
  g2::Writer w(ipack, *nd5, *l3264b, *locn, *ipos, *ier);
  bool wrote = false;
  // EXISTS can be 1 although the call failed, since the flag is set before the groups are written;
  // the return value decides.
  const std::int32_t r = g2::pk_sect2(c.e, w, wrote, *ier);
  *exists = wrote ? 1 : 0;
  return r;
}

std::int32_t pk_sect3_(const std::int32_t*, std::int32_t* ipack, const std::int32_t* nd5, std::int32_t* is3,
                       const std::int32_t* ns3, const std::int32_t* ipkopt, const std::int32_t* l3264b,
                       std::int32_t* locn, std::int32_t* ipos, std::int32_t* ier, std::int32_t* isevere) {
  start(ier, isevere);
  SectionCall c(ipack, *nd5, *l3264b);
  c.e.is3 = is3;
  c.e.ns3 = *ns3;
  g2::Writer w(ipack, *nd5, *l3264b, *locn, *ipos, *ier);
  return g2::pk_sect3(c.e, w, *ipkopt, *ier);
}

std::int32_t pk_sect4_(const std::int32_t*, std::int32_t* ipack, const std::int32_t* nd5, std::int32_t* is4,
                       const std::int32_t* ns4, const std::int32_t* l3264b, std::int32_t* locn, std::int32_t* ipos,
                       std::int32_t* ier, std::int32_t* isevere) {
  start(ier, isevere);
  SectionCall c(ipack, *nd5, *l3264b);
  c.e.is4 = is4;
  c.e.ns4 = *ns4;
  g2::Writer w(ipack, *nd5, *l3264b, *locn, *ipos, *ier);
  return g2::pk_sect4(c.e, w, *ier);
}

std::int32_t pk_sect5_(const std::int32_t*, std::int32_t* ipack, const std::int32_t* nd5, std::int32_t* is5,
                       const std::int32_t* ns5, const std::int32_t* mina, const float* xmina,
                       const std::int32_t* missp, const float* xmissp, const std::int32_t* misss, const float* xmisss,
                       const std::int32_t* l3264b, std::int32_t* locn, std::int32_t* ipos, std::int32_t* locn5_20,
                       std::int32_t* ipos5_20, std::int32_t* locn5_32, std::int32_t* ipos5_32, std::int32_t* ier,
                       std::int32_t* isevere) {
  start(ier, isevere);
  SectionCall c(ipack, *nd5, *l3264b);
  c.e.is5 = is5;
  c.e.ns5 = *ns5;
  c.e.missp = *missp;
  c.e.xmissp = *xmissp;
  c.e.misss = *misss;
  c.e.xmisss = *xmisss;
  // pk_sect5 reads the template number before it compares sizes, so that entry must exist first.
  // The marks are not set on this path.
  if (*ns5 < 10) {  // the template number, IS5(10), decides the size needed
    *ier = 502;
    return 1;
  }
  g2::Prepared prep;
  prep.mina = *mina;
  prep.xmina = *xmina;
  g2::Section5Marks marks;
  g2::Writer w(ipack, *nd5, *l3264b, *locn, *ipos, *ier);
  // The marks are handed out whatever the result, and the caller passes them on to pk_sect7_.
  const std::int32_t r = g2::pk_sect5(c.e, w, prep, marks, *ier);
  *locn5_20 = marks.locn5_20;
  *ipos5_20 = marks.ipos5_20;
  *locn5_32 = marks.locn5_32;
  *ipos5_32 = marks.ipos5_32;
  return r;
}

std::int32_t pk_sect6_(const std::int32_t*, std::int32_t* ipack, const std::int32_t* nd5, std::int32_t* is6,
                       const std::int32_t* ns6, std::int32_t* ib, const std::int32_t* nxy, const std::int32_t* ipkopt,
                       const std::int32_t* l3264b, std::int32_t* locn, std::int32_t* ipos, std::int32_t* ier,
                       std::int32_t* isevere) {
  start(ier, isevere);
  SectionCall c(ipack, *nd5, *l3264b);
  c.e.is6 = is6;
  c.e.ns6 = *ns6;
  c.e.ib = ib;
  g2::Writer w(ipack, *nd5, *l3264b, *locn, *ipos, *ier);
  // IB is read for packing option 2; with other options the section has no bitmap.
  return g2::pk_sect6(c.e, w, *nxy, *ipkopt, *ier);
}

std::int32_t pk_sect7_(const std::int32_t*, std::int32_t* ipack, const std::int32_t* nd5, std::int32_t* is7,
                       const std::int32_t* ns7, std::int32_t* ia, const std::int32_t* nxy, std::int32_t* is5,
                       const std::int32_t* ns5, const std::int32_t*, const std::int32_t*, const std::int32_t* inc,
                       const std::int32_t* minpk, const std::int32_t* missp, const std::int32_t* misss,
                       const std::int32_t* ipkopt, const std::int32_t* locn5_20, const std::int32_t* ipos5_20,
                       const std::int32_t* locn5_32, const std::int32_t* ipos5_32, std::int32_t* jmax,
                       std::int32_t* jmin, std::int32_t* lbit, std::int32_t* nov, std::int32_t* misslx,
                       std::int32_t* newbox, std::int32_t* newboxp, const std::int32_t* l3264b, std::int32_t* locn,
                       std::int32_t* ipos, std::int32_t* ier, std::int32_t* isevere) {
  start(ier, isevere);
  SectionCall c(ipack, *nd5, *l3264b);
  c.e.is7 = is7;
  c.e.ns7 = *ns7;
  c.e.ia = ia;
  c.e.is5 = is5;
  c.e.ns5 = *ns5;
  c.e.minpk = *minpk;
  c.e.missp = *missp;
  c.e.misss = *misss;
  c.e.jmax = jmax;
  c.e.jmin = jmin;
  c.e.lbit = lbit;
  c.e.nov = nov;
  c.e.misslx = misslx;
  c.e.newbox = newbox;
  c.e.newboxp = newboxp;
  // IS5(6) holds the count of simple-packed values; complex packing fills IS5(32) to IS5(47) or IS5(49).
  const std::int32_t need5 = *ipkopt == 3 ? 49 : *ipkopt == 4 ? 47 : 6;
  // When both arrays are too short, 502 is reported. Nothing has been written at this point.
  if (*ns5 < need5 || (*ipkopt == 3 && *ns7 < 8)) {
    *ier = *ns5 < need5 ? 502 : 702;
    return 1;
  }
  // Missing points hold MISSP (and MISSS) among the values, as for pk_cmplx_.
  const g2::Prepared prep;
  // These are the places pk_sect5_ returned for the same field; packing writes its results back
  // through them.
  const g2::Section5Marks marks{*locn5_20, *ipos5_20, *locn5_32, *ipos5_32};
  g2::Writer w(ipack, *nd5, *l3264b, *locn, *ipos, *ier);
  // A warning from complex packing returns 0 with a nonzero IER and ISEVERE lowered to 1.
  return g2::pk_sect7(c.e, w, *nxy, *ipkopt, prep, marks, *inc, *ier, *isevere);
}

std::int32_t pk_sect8_(const std::int32_t*, std::int32_t* ipack, const std::int32_t* nd5, const std::int32_t* l3264b,
                       std::int32_t* locn, std::int32_t* ipos, std::int32_t* ier, std::int32_t* isevere) {
  start(ier, isevere);
  g2::Writer w(ipack, *nd5, *l3264b, *locn, *ipos, *ier);
  // The total length in section 0 is not updated here, as the driver does after its own section 8;
  // that remains with the caller.
  return g2::pk_sect8(w);
}

void prep_sect2_int_(std::int32_t* js2, const std::int32_t* nval, const std::int32_t*, const std::int32_t* id,
                     std::int32_t* mina) {
  // A negative count is treated as an empty group.
  const std::int64_t n = std::max(*nval, 0);
  std::int64_t lo = 0;
  // There is no error argument, so D is held to 0 through 9 and a spread that is too wide shows up
  // as saturated values. The scaling is done in place in js2.
  g2::scale_local_int(js2, n, std::clamp(*id, 0, 9), js2, lo);
  *mina = n > 0 ? static_cast<std::int32_t>(std::clamp<std::int64_t>(lo, INT32_MIN, INT32_MAX)) : 0;
}

void prep_sect2_real_(const float* as2, std::int32_t* js2, const std::int32_t* nval, const std::int32_t*,
                      const std::int32_t* id, float* rmina) {
  const std::int64_t n = std::max(*nval, 0);
  float lo = 0.0f;
  // For an empty group lo comes back infinite, which is why the minimum reported then is 0.
  g2::scale_local_real(as2, n, *id, js2, lo);
  *rmina = n > 0 ? lo : 0.0f;
}

}  // extern "C"
