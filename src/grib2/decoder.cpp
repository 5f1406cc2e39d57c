// The GRIB2 decoder driver and its section readers.
//
// Every section is checked before it is read: its length must cover the
// section's header and stay inside the message (min(IS0(9), 4 x ND5)
// octets), else the fatal code n97; readers never read past their section
// (6, or 9 for packed values). After each section the cursor is set from the
// section's start and length, so octets a reader does not know are skipped.
#include "grib2/decoder.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "grib2/base.hpp"
#include "grib2/templates.hpp"
#include "grib2/unpack.hpp"
#include "volmar/grib2_decoder.h"

namespace volmar::grib2 {
namespace {

// Reported like the section codes, in a trace row of severity 2. Only complex() raises it, when a
// call brings no work arrays and the heap cannot supply them.
constexpr std::int32_t kAllocationFailed = 3001;  // work storage for the field could not be had

// Decodes one field in one pass. run() calls the section readers in message order; each opens its
// section with open_section(), reads through get() and its variants, and leaves its results in the
// caller's IS arrays or in the members that later sections need: nx_, ny_, boust_ and ref_. A
// reader returns false with the code in ier_, and run() turns that into the last trace row. An
// object serves a single run(), since those members start from zero and are not cleared again.
class FieldDecoder {
 public:
  // The cursor members are references into the state, so each move is kept for the next call even
  // when this one fails halfway.
  FieldDecoder(DecoderState& st, const FieldCall& c) : st_(st), c_(c), locn_(st.locn), ipos_(st.ipos) {}

  void run();

 private:
  enum class Opened { Present, Absent, Failed };

  std::int32_t* is(int n) const { return c_.is[n]; }
  std::int32_t ns(int n) const { return c_.ns[n]; }
  void trace_row(std::int32_t code, std::int32_t severity) { trace(c_.jer, c_.ndjer, *c_.kjer, code, severity); }
  // Gives false so that a reader can stop with "return fail(code)" in one step.
  bool fail(std::int32_t code) {
    ier_ = code;
    return false;
  }

  std::int64_t here() const { return bit_offset(locn_, ipos_); }
  // Words a reader may touch: those holding the current section.
  std::int32_t section_words() const {
    // Rounded up to whole words, so the limit can reach past the section: one ending at bit 1000
    // gives 32 words, or 1024 bits. Code that reads under this limit alone needs its own check of
    // here() against end_ afterwards.
    const std::int64_t w = (end_ + 31) / 32;
    return static_cast<std::int32_t>(std::min<std::int64_t>(w, c_.nd5));
  }
  // The next nbit bits of the section.
  bool get(std::int32_t nbit, std::int32_t& v) {
    // Tested before the read, so on code 6 neither the cursor nor v has changed.
    if (here() + nbit > end_) return fail(6);
    return unpkbg(c_.ipack, c_.nd5, locn_, ipos_, v, nbit, c_.l3264b, ier_) == 0;
  }
  // A field into element k (from 1) of a section array.
  bool get_into(std::int32_t* arr, int k, std::int32_t nbit) { return get(nbit, arr[k - 1]); }
  // Sign and magnitude of nbit bits in all.
  bool get_signed(std::int32_t nbit, std::int32_t& v) {
    // The top bit is the sign and the rest the magnitude, not two's complement: the 16 bits 0x8003
    // give -3. With 32 bits the magnitude has 31, so negating it cannot overflow.
    std::int32_t sign = 0, mag = 0;
    if (!get(1, sign) || !get(nbit - 1, mag)) return false;
    v = sign ? -mag : mag;
    return true;
  }
  bool get_real(float& r) {
    std::int32_t w = 0;
    if (!get(32, w)) return false;
    r = rdi3e(static_cast<std::uint32_t>(w));
    return true;
  }

  // The caller must have checked that array n holds at least five elements, because the length
  // goes to element 1 and the number to element 5 without a further test.
  Opened open_section(int n, std::int32_t header, bool optional);
  // Right only after open_section() returned Present. For an absent section end_ is still the end
  // of the message, and skipping would jump over all the remaining sections.
  void skip_section() { set_cursor(end_, locn_, ipos_); }

  bool section0();
  bool section1();
  bool section2(bool& exists);
  bool section3(bool& exists);
  bool section4();
  bool section5();
  bool section6();
  bool section7(std::int32_t option);
  bool simple(std::int32_t option);
  bool complex(std::int32_t option);

  DecoderState& st_;
  const FieldCall& c_;
  std::int32_t& locn_;
  std::int32_t& ipos_;
  // Code of the last failure, or the warning 208 from section2(), which returns true with it set.
  // open_section() clears it for each section.
  std::int32_t ier_ = 0;
  std::int64_t end_ = 0;  // bit offset where the current section (or the message) ends
  std::int32_t nx_ = 0, ny_ = 0;
  // Set while the grid template is read. When it is not zero, simple() puts the rows back in order
  // and complex() hands the flag to its unpacker.
  std::int32_t boust_ = 0;
  float ref_ = 0;
};

// Checks and opens section n at the cursor: size of its array, the end
// marker, the section number, the length; then clears the array and stores
// the length and the number.
FieldDecoder::Opened FieldDecoder::open_section(int n, std::int32_t header, bool optional) {
  ier_ = 0;
  const std::int32_t at_locn = locn_, at_ipos = ipos_;
  const std::int64_t start = here();
  // Until the section's own length is known and checked, its first five octets are bounded by the
  // message.
  end_ = st_.octets * 8;
  std::int32_t len = 0, num = 0;
  if (!get(32, len)) return Opened::Failed;
  // The end marker stands where a length would. Meeting it here means that the message stopped
  // before section n, which gets a code of its own: 499 for section 4.
  if (endomess(len, c_.l3264b)) {
    ier_ = n * 100 + 99;
    return Opened::Failed;
  }
  if (!get(8, num)) return Opened::Failed;
  if (num != n) {
    // Another section's number was found, so the cursor goes back to the start of that section.
    // The reader of the next section then sees its length and number again.
    locn_ = at_locn;
    ipos_ = at_ipos;
    if (optional) return Opened::Absent;
    // A missing section 1 gives 100, the others their hundred plus 1, such as 501 for section 5.
    ier_ = n == 1 ? 100 : n * 100 + 1;
    return Opened::Failed;
  }
  // Taken as unsigned, so a length with the top bit set becomes a large number that fails the test
  // below instead of a negative one.
  const std::int64_t octets = static_cast<std::uint32_t>(len);
  if (octets < std::max(5, header) || start / 8 + octets > st_.octets) {
    ier_ = n * 100 + 97;
    return Opened::Failed;
  }
  std::int32_t* arr = is(n);
  std::fill(arr, arr + ns(n), 0);
  arr[0] = len;
  arr[4] = n;
  end_ = start + octets * 8;
  return Opened::Present;
}

bool FieldDecoder::section0() {
  ier_ = 0;
  if (ns(0) < 9) return fail(1002);
  locn_ = 1;
  ipos_ = 1;
  // The message length is not known yet, so the reads of this section are bounded by the caller's
  // array. A negative nd5 counts as empty and the first read fails with 6.
  end_ = std::int64_t{c_.nd5 > 0 ? c_.nd5 : 0} * 32;
  std::int32_t* s = is(0);
  std::fill(s, s + ns(0), 0);
  std::int32_t skip = 0;
  if (!get_into(s, 1, 32)) return false;
  if (s[0] != kGribWord || c_.l3264b == 64) return fail(1010);
  if (!get(16, skip) || !get_into(s, 7, 8) || !get_into(s, 8, 8)) return false;
  if (s[7] != 2) return fail(1011);
  // The total length takes eight octets. The first four are passed over and the last four go to
  // IS0(9), which leaves the cursor after octet 16, where section 1 starts.
  if (!get(32, skip) || !get_into(s, 9, 32)) return false;
  // The smaller of the two lengths bounds all later sections: a message that states 5000 octets in
  // an array of 1000 words is read as one of 4000.
  st_.octets = std::min<std::int64_t>(static_cast<std::uint32_t>(s[8]), std::int64_t{c_.nd5} * 4);
  return true;
}

bool FieldDecoder::section1() {
  if (ns(1) < 21) return fail(102);
  if (open_section(1, 21, false) != Opened::Present) return false;
  std::int32_t* s = is(1);
  if (!get_into(s, 6, 16) || !get_into(s, 8, 16)) return false;
  // In the section arrays, element k holds the value that starts at octet k of the section. That
  // is why element 14 stays 0: the 16 bits of element 13 cover it.
  for (int k : {10, 11, 12})
    if (!get_into(s, k, 8)) return false;
  if (!get_into(s, 13, 16)) return false;
  for (int k = 15; k <= 21; ++k)
    if (!get_into(s, k, 8)) return false;
  return true;
}

bool FieldDecoder::section2(bool& exists) {
  exists = false;
  if (ns(2) < 7) return fail(202);
  const Opened o = open_section(2, 5, true);
  if (o == Opened::Failed) return false;
  if (o == Opened::Absent) {
    // A zero count in the first element tells the caller that there are no local groups, without
    // clearing the rest of the arrays.
    is(2)[0] = 0;
    if (c_.nidat > 0) c_.idat[0] = 0;
    if (c_.nrdat > 0) c_.rdat[0] = 0;
    return true;
  }
  exists = true;
  std::fill(c_.idat, c_.idat + std::max(c_.nidat, 0), 0);
  std::fill(c_.rdat, c_.rdat + std::max(c_.nrdat, 0), 0.0f);
  std::int32_t version = 0, count = 0;
  if (!get(8, version)) return false;
  if (version != 1) {
    ier_ = 208;  // a layout this decoder does not know: a warning, the section is skipped
    return true;
  }
  if (!get(16, count)) return false;
  if (count == 0) return fail(204);
  is(2)[5] = count;
  std::int64_t gi = 1, gr = 1;  // next free elements of IDAT and RDAT
  std::vector<float> values;
  for (std::int32_t g = 0; g < count; ++g) {
    std::int32_t nval_bits = 0, d = 0, b = 0, type = 0;
    float r = 0;
    if (!get(32, nval_bits) || !get_real(r) || !get(16, d) || !get(8, b) || !get(8, type)) return false;
    if (type != 0 && type != 1) return fail(206);
    const std::int64_t nval = static_cast<std::uint32_t>(nval_bits);
    // Type 1 groups go to IDAT and type 0 groups to RDAT. Being a reference, it advances the right
    // position at the end of the loop.
    std::int64_t& at = type == 1 ? gi : gr;
    // A group takes its count, its decimal scale and nval values, and one more element must remain
    // as the closing zero. With at = 1 and nval = 3, elements 1 to 5 are filled and element 6
    // stays 0, so six are needed. Testing this before the resize also keeps a huge count from
    // asking for memory.
    if ((type == 1 ? c_.nidat : c_.nrdat) < at + nval + 2) return fail(202);
    if (std::int64_t{b} * nval > end_ - here()) return fail(9);
    values.resize(static_cast<std::size_t>(nval));
    const Scaling sc = scaling(d, 0);
    if (unpklxbm(c_.ipack, c_.nd5, locn_, ipos_, values.data(), nullptr, static_cast<std::int32_t>(nval), b, 0.0f, r,
                 0, 1, sc.scal10, 1.0f, false, c_.l3264b, ier_) != 0)
      return false;
    if (type == 1) {
      c_.idat[at - 1] = static_cast<std::int32_t>(nval);
      c_.idat[at] = d;
      for (std::int64_t k = 0; k < nval; ++k) c_.idat[at + 1 + k] = to_int_trunc(values[static_cast<std::size_t>(k)]);
    } else {
      c_.rdat[at - 1] = static_cast<float>(nval);
      c_.rdat[at] = static_cast<float>(d);
      std::copy(values.begin(), values.end(), c_.rdat + at + 1);
    }
    at += nval + 2;
    boundary(ipos_, locn_);
  }
  return true;
}

bool FieldDecoder::section3(bool& exists) {
  exists = false;
  if (ns(3) < 13) return fail(302);
  const Opened o = open_section(3, 14, true);
  // An absent section is a success with exists false; run() decides whether the field can do
  // without it.
  if (o != Opened::Present) return o == Opened::Absent;
  exists = true;
  std::int32_t* s = is(3);
  if (!get_into(s, 6, 8) || !get_into(s, 7, 32) || !get_into(s, 11, 8) || !get_into(s, 12, 8) ||
      !get_into(s, 13, 16))
    return false;
  const Template* t = grid_template(s[12]);
  if (t == nullptr) return fail(303);
  BitCursor cur{c_.kfildo, const_cast<std::int32_t*>(c_.ipack), section_words(), c_.l3264b, locn_, ipos_};
  if (read_grid_template(*t, cur, s, ns(3), boust_, ier_) != 0) return false;
  // The template was read under a limit of whole words, so it may have run up to three octets into
  // the next section. That is caught here.
  if (here() > end_) return fail(6);
  // Template 120 has its two dimensions at elements 15 and 19, the others at 31 and 35.
  const std::int64_t nx = t->number == 120 ? s[14] : s[30];
  const std::int64_t ny = t->number == 120 ? s[18] : s[34];
  // Multiplied in 64 bits. Later code narrows the point count to 32 bits and relies on this limit,
  // and on both dimensions being at least 1.
  if (nx < 1 || ny < 1 || nx * ny > INT32_MAX) return fail(306);
  nx_ = static_cast<std::int32_t>(nx);
  ny_ = static_cast<std::int32_t>(ny);
  return true;
}

bool FieldDecoder::section4() {
  if (ns(4) < 8) return fail(402);
  if (open_section(4, 9, false) != Opened::Present) return false;
  std::int32_t* s = is(4);
  if (!get_into(s, 6, 16) || !get_into(s, 8, 16)) return false;
  const Template* t = product_template(s[7]);
  if (t == nullptr) return fail(403);
  BitCursor cur{c_.kfildo, const_cast<std::int32_t*>(c_.ipack), section_words(), c_.l3264b, locn_, ipos_};
  if (read_product_template(*t, cur, s, ns(4), ier_) != 0) return false;
  // The same check as in section3(): the word limit alone does not stop at the section's end.
  if (here() > end_) return fail(6);
  return true;
}

bool FieldDecoder::section5() {
  if (ns(5) < 21) return fail(502);
  if (open_section(5, 21, false) != Opened::Present) return false;
  std::int32_t* s = is(5);
  if (!get_into(s, 6, 32) || !get_into(s, 10, 16) || !get_real(ref_)) return false;
  // IS5 holds integers, so it gets the reference value without its fraction. Unpacking uses the
  // exact one in ref_.
  s[11] = to_int_trunc(ref_);
  if (!get_signed(16, s[15]) || !get_signed(16, s[17]) || !get_into(s, 20, 8) || !get_into(s, 21, 8)) return false;
  switch (s[9]) {
    case 0:
      return true;
    // This layout is read into IS5 in full, but unpk_refer() has no option for it, so run() ends
    // such a field with 708 after section 6.
    case 1: {
      if (ns(5) < 36) return fail(502);
      if (!get_into(s, 22, 8) || !get_into(s, 23, 32) || !get_into(s, 27, 16) || !get_into(s, 29, 16)) return false;
      for (int k = 31; k <= 36; ++k)
        if (!get_into(s, k, 8)) return false;
      const std::int64_t nc = std::int64_t{s[31]} + s[33];
      // The nc coefficients lie four elements apart from element 37 on. With nc = 2 they go to
      // elements 37 and 41, and 33 + 4 x 2 = 41 is the size needed.
      if (ns(5) < 33 + 4 * nc) return fail(502);
      for (std::int64_t k = 1; k <= nc; ++k)
        if (!get(32, s[33 + 4 * k - 1])) return false;
      return true;
    }
    case 2:
    case 3: {
      if (ns(5) < (s[9] == 2 ? 47 : 49)) return fail(502);
      if (!get_into(s, 22, 8) || !get_into(s, 23, 8)) return false;
      // The type decides how the two missing values below are coded, so it has to be known first.
      if (s[20] != 0 && s[20] != 1) return fail(509);
      // Each missing value is delivered twice, as a real to the caller's variable and as an
      // integer in IS5. For real fields the integer is the truncated copy; for integer fields the
      // real is converted from it.
      for (auto [k, miss] : {std::pair{24, c_.xmissp}, std::pair{28, c_.xmisss}}) {
        if (s[20] == 0) {
          if (!get_real(*miss)) return false;
          s[k - 1] = to_int_trunc(*miss);
        } else {
          if (!get_signed(32, s[k - 1])) return false;
          *miss = static_cast<float>(s[k - 1]);
        }
      }
      if (!get_into(s, 32, 32) || !get_into(s, 36, 8) || !get_into(s, 37, 8) || !get_into(s, 38, 32) ||
          !get_into(s, 42, 8) || !get_into(s, 43, 32) || !get_into(s, 47, 8))
        return false;
      if (s[9] == 3 && (!get_into(s, 48, 8) || !get_into(s, 49, 8))) return false;
      return true;
    }
    default:
      return fail(508);
  }
}

bool FieldDecoder::section6() {
  *c_.ibitmap = 0;
  if (ns(6) < 6) return fail(602);
  if (open_section(6, 6, false) != Opened::Present) return false;
  std::int32_t* s = is(6);
  if (!get_into(s, 6, 8)) return false;
  // 255 means that no bitmap applies: all grid points have a value and ibitmap stays 0.
  if (s[5] == 255) return true;
  // A predefined bitmap (1-253) or one given earlier in the message (254) is
  // not held here: unpacking without it would read a wrong count of values.
  if (s[5] != 0) return fail(608);
  // The bitmap has one bit for each grid point, so the grid from section 3, or the one kept from
  // an earlier field, must be set before this section is read.
  const std::int64_t n = std::int64_t{nx_} * ny_;
  if (c_.nd2x3 < n) return fail(605);
  if (n > end_ - here()) return fail(6);
  if (unpkbmap(c_.ipack, section_words(), c_.ib, static_cast<std::int32_t>(n), c_.l3264b, locn_, ipos_, ier_) != 0)
    return false;
  *c_.ibitmap = 1;
  return true;
}

bool FieldDecoder::section7(std::int32_t option) {
  if (ns(7) < 6) return fail(702);
  if (open_section(7, 5, false) != Opened::Present) return false;
  // Odd options unpack only, and the even one after each is the same with the clean option;
  // unpk_refer() gives the numbers.
  if (option == 1 || option == 2) return simple(option);
  if (option >= 3 && option <= 6) return complex(option);
  return fail(709);
}

bool FieldDecoder::simple(std::int32_t option) {
  const std::int64_t n = std::int64_t{nx_} * ny_;
  if (c_.nd2x3 < n) return fail(705);
  const std::int32_t* s5 = is(5);
  const std::int32_t nbit = s5[19];
  const Scaling sc = scaling(s5[17], s5[15]);
  std::int64_t present = n;
  // Only points marked in the bitmap have packed values. With 100 points, 60 of them marked, and
  // 12 bits each, 720 bits must remain in the section, not 1200.
  if (*c_.ibitmap) present = std::count_if(c_.ib, c_.ib + n, [](std::int32_t b) { return b != 0; });
  if (nbit >= 0 && nbit <= 32 && std::int64_t{nbit} * present > end_ - here()) return fail(9);
  // Integer fields are excluded because run() rounds them from A, which would not be filled here.
  // A bitmap or reversed rows need the values in A as well.
  if (c_.simple != nullptr && *c_.ibitmap == 0 && !boust_ && s5[20] != 1) {
    // Checked, and left for the caller to cut.
    if (plan_simple(c_.ipack, section_words(), locn_, ipos_, n, nbit, ref_, sc.iscal, sc.scal10, sc.scal2, c_.l3264b,
                    c_.simple->run, ier_) != 0)
      return false;
    c_.simple->pending = true;
    return true;
  }
  if (unpklxbm(c_.ipack, section_words(), locn_, ipos_, c_.a, c_.ib, static_cast<std::int32_t>(n), nbit, *c_.xmissp,
               ref_, *c_.ibitmap, sc.iscal, sc.scal10, sc.scal2, false, c_.l3264b, ier_) != 0)
    return false;
  // The values and the bitmap are turned together, and before compact(), which takes the two as a
  // pair and needs them in the same order.
  if (boust_) {
    unboustro(c_.a, nx_, ny_);
    if (*c_.ibitmap) unboustro(c_.ib, nx_, ny_);
  }
  if (option == 2 && *c_.ibitmap) compact(c_.a, c_.ib, n);
  return true;
}

bool FieldDecoder::complex(std::int32_t option) {
  const std::int64_t n = std::int64_t{nx_} * ny_;
  if (c_.nd2x3 < n) return fail(705);
  const std::int32_t* s5 = is(5);
  const std::int64_t ng = static_cast<std::uint32_t>(s5[31]);
  // Having no more groups than points also bounds the work storage below to four times the grid.
  if (ng < 1 || ng > n) return fail(6);
  ComplexWork w{c_.jmin, c_.lbit, c_.nov, c_.iwork};
  // Work storage of this field when the caller gives none; the unpacker
  // writes every element it reads, so it is not cleared first.
  std::unique_ptr<std::int32_t[]> own;
  // Only jmin is tested, so a caller gives all four arrays or none. Its arrays must be as long as
  // the slices made here: ng elements for the first three, n for iwork.
  if (w.jmin == nullptr) {
    try {
      own = std::make_unique_for_overwrite<std::int32_t[]>(static_cast<std::size_t>(3 * ng + n));
    } catch (const std::bad_alloc&) {
      return fail(kAllocationFailed);
    }
    // One block cut in four. With 40 groups and 1000 points it has 1120 elements, and the slices
    // start at 0, 40, 80 and 120.
    w = {own.get(), own.get() + ng, own.get() + 2 * ng, own.get() + 3 * ng};
  }
  ComplexField f{c_.ipack, c_.nd5, end_, s5, nx_, ny_, ref_, *c_.xmissp, *c_.xmisss, *c_.ibitmap, c_.ib, option,
                 boust_ != 0, c_.kfildo};
  return unpack_complex(f, w, c_.a, c_.nd2x3, locn_, ipos_, ier_) == 0;
}

void FieldDecoder::run() {
  const std::int32_t rows = c_.ndjer;
  // jer is a table of two columns with ndjer rows each, the codes first and then the severities.
  for (std::int64_t k = 0; k < 2 * std::int64_t{rows}; ++k) c_.jer[k] = 0;
  *c_.kjer = 0;
  *c_.iendpk = 1;
  // Without a row to report in, nothing is decoded. The caller sees kjer = 0 and iendpk = 1, which
  // ends its loop over the fields.
  if (rows < 1) return;
  // Severity 2 marks the fatal row, 1 a warning, and 0 the progress rows written before each
  // section. A failure therefore stands after the row of the section it came from.
  auto failed = [&] {
    trace_row(ier_, 2);
    return;
  };
  // Any other value goes on with the message of the previous call, from the saved cursor and under
  // the saved length.
  if (c_.inew == 1) {
    locn_ = 1;
    ipos_ = 1;
    trace_row(0, 0);
    // No skip_section() follows, because end_ is here the end of the whole array. The reads of
    // section 0 end exactly where section 1 begins.
    if (!section0()) return failed();
    trace_row(100, 0);
    if (!section1()) return failed();
    skip_section();
  }
  trace_row(200, 0);
  bool exists = false;
  if (!section2(exists)) return failed();
  if (exists) {
    skip_section();
    if (ier_ == 208) trace_row(208, 1);
  }
  trace_row(300, 0);
  if (!section3(exists)) return failed();
  if (exists) {
    skip_section();
    st_.nx = nx_;
    st_.ny = ny_;
  } else {
    // The first field of a message must bring a grid. A later one may leave section 3 out and then
    // takes the dimensions kept in the state.
    if (c_.inew == 1) {
      ier_ = 300;
      return failed();
    }
    nx_ = st_.nx;
    ny_ = st_.ny;
  }
  trace_row(400, 0);
  if (!section4()) return failed();
  skip_section();
  trace_row(500, 0);
  if (!section5()) return failed();
  skip_section();
  trace_row(600, 0);
  if (!section6()) return failed();
  // Settled before section 7 is opened, so a packing without an option ends with 708 and no value
  // is read.
  const std::int32_t option = unpk_refer(is(5), ns(5), c_.iclean, ier_);
  if (option == 0) return failed();
  skip_section();
  trace_row(700, 0);
  if (!section7(option)) return failed();
  skip_section();
  // The end marker, looked at without being consumed.
  std::int32_t next = 0;
  // With fewer than 32 bits left there can be no further field, and iendpk keeps the 1 set at the
  // start.
  if (here() + 32 <= st_.octets * 8) {
    // Copies of the cursor are moved, so the saved one stays at the first section of the next
    // field.
    std::int32_t l = locn_, p = ipos_, e = 0;
    unpkbg(c_.ipack, c_.nd5, l, p, next, 32, c_.l3264b, e);
    *c_.iendpk = endomess(next, c_.l3264b) ? 1 : 0;
  }
  if (is(5)[20] == 1) {
    // Integer fields: the nearest integer, element by element (A and IA may
    // be one storage).
    const std::int64_t n = std::int64_t{nx_} * ny_;
    // Both arrays are accessed as bytes through memcpy, since the same storage may hold a real
    // before and an integer after. Each element is read before its own place is written, so
    // sharing loses nothing.
    auto* abytes = reinterpret_cast<unsigned char*>(c_.a);
    auto* ibytes = reinterpret_cast<unsigned char*>(c_.ia);
    for (std::int64_t k = 0; k < n; ++k) {
      float v;
      std::memcpy(&v, abytes + 4 * k, 4);
      const std::int32_t i = to_int_round(v);
      std::memcpy(ibytes + 4 * k, &i, 4);
    }
  }
}

}  // namespace

// Maps the template number in IS5(10) to a pair of options: 0 to 1 or 2, 2 to 3 or 4, 3 to 5 or 6.
// Any iclean other than zero picks the second, so template 2 with iclean = 1 gives 4. An array too
// short for the elements tested gives 708, like an unknown template.
std::int32_t unpk_refer(const std::int32_t* is5, std::int32_t ns5, std::int32_t iclean, std::int32_t& ier) {
  ier = 0;
  const std::int32_t clean = iclean != 0 ? 1 : 0;
  if (ns5 >= 10) {
    switch (is5[9]) {
      case 0: return 1 + clean;
      case 2: return 3 + clean;
      case 3:
        // Spatial differencing of the second order only, with descriptors of
        // 1 to 4 octets: the group references of any other form would be
        // read misaligned.
        if (ns5 >= 49 && is5[47] == 2 && is5[48] >= 1 && is5[48] <= 4) return 5 + clean;
        break;
      default: break;
    }
  }
  ier = 708;
  return 0;
}

void decode_field(DecoderState& state, const FieldCall& call) { FieldDecoder(state, call).run(); }

// Scalars are copied when the call is made, while results go back through the kept pointers. All
// the pointers to scalars must therefore be valid, including the eight sizes.
FieldCall call_of(std::int32_t* kfildo, float* a, std::int32_t* ia, std::int32_t* nd2x3, std::int32_t* idat,
                      std::int32_t* nidat, float* rdat, std::int32_t* nrdat, std::int32_t* const is[8],
                      std::int32_t* const ns[8], std::int32_t* ib, std::int32_t* ibitmap, std::int32_t* ipack,
                      std::int32_t* nd5, float* xmissp, float* xmisss, std::int32_t* inew, std::int32_t* iclean,
                      std::int32_t* l3264b, std::int32_t* iendpk, std::int32_t* jer, std::int32_t* ndjer,
                      std::int32_t* kjer) {
  FieldCall c;
  c.kfildo = *kfildo;
  c.a = a;
  c.ia = ia;
  c.nd2x3 = *nd2x3;
  c.idat = idat;
  c.nidat = *nidat;
  c.rdat = rdat;
  c.nrdat = *nrdat;
  for (int k = 0; k < 8; ++k) {
    c.is[k] = is[k];
    c.ns[k] = *ns[k];
  }
  c.ib = ib;
  c.ibitmap = ibitmap;
  c.ipack = ipack;
  c.nd5 = *nd5;
  c.xmissp = xmissp;
  c.xmisss = xmisss;
  c.inew = *inew;
  c.iclean = *iclean;
  c.l3264b = *l3264b;
  c.iendpk = iendpk;
  c.jer = jer;
  c.ndjer = *ndjer;
  c.kjer = kjer;
  return c;
}

}  // namespace volmar::grib2

namespace g2 = volmar::grib2;

namespace {

// One state per entry, so a message being read through one is not disturbed by calls of the other.
// Within an entry, messages must be read one after another, because a new one overwrites the
// cursor.
g2::DecoderState g2pav_state;
g2::DecoderState grib2_state;


}  // namespace

namespace volmar::grib2 {
DecoderState& g2pav_decoder_state() { return g2pav_state; }

// For tests: both entries start afresh.
void reset_decoder_states() {
  // The length goes back to 0, so a call that tries to go on without a new message finds no bits
  // and fails with 6 on opening section 2.
  g2pav_state = {};
  grib2_state = {};
}
}  // namespace volmar::grib2

extern "C" {

void unpk_g2pav_(std::int32_t* kfildo, std::int32_t* jmin, std::int32_t* lbit, std::int32_t* nov, std::int32_t* iwork,
                 float* a, std::int32_t* ia, std::int32_t* nd2x3, std::int32_t* idat, std::int32_t* nidat, float* rdat,
                 std::int32_t* nrdat, std::int32_t* is0, std::int32_t* ns0, std::int32_t* is1, std::int32_t* ns1,
                 std::int32_t* is2, std::int32_t* ns2, std::int32_t* is3, std::int32_t* ns3, std::int32_t* is4,
                 std::int32_t* ns4, std::int32_t* is5, std::int32_t* ns5, std::int32_t* is6, std::int32_t* ns6,
                 std::int32_t* is7, std::int32_t* ns7, std::int32_t* ib, std::int32_t* ibitmap, std::int32_t* ipack,
                 std::int32_t* nd5, float* xmissp, float* xmisss, std::int32_t* inew, std::int32_t* iclean,
                 std::int32_t* l3264b, std::int32_t* iendpk, std::int32_t* jer, std::int32_t* ndjer,
                 std::int32_t* kjer) {
  std::int32_t* const is[8] = {is0, is1, is2, is3, is4, is5, is6, is7};
  std::int32_t* const ns[8] = {ns0, ns1, ns2, ns3, ns4, ns5, ns6, ns7};
  // Unlike unpk_grib2_, this entry passes the caller's work arrays on, and complex() uses them in
  // place of its own storage.
  g2::FieldCall c = g2::call_of(kfildo, a, ia, nd2x3, idat, nidat, rdat, nrdat, is, ns, ib, ibitmap, ipack, nd5,
                                xmissp, xmisss, inew, iclean, l3264b, iendpk, jer, ndjer, kjer);
  c.jmin = jmin;
  c.lbit = lbit;
  c.nov = nov;
  c.iwork = iwork;
  g2::decode_field(g2pav_state, c);
}

void unpk_grib2_(std::int32_t* kfildo, float* a, std::int32_t* ia, std::int32_t* nd2x3, std::int32_t* idat,
                 std::int32_t* nidat, float* rdat, std::int32_t* nrdat, std::int32_t* is0, std::int32_t* ns0,
                 std::int32_t* is1, std::int32_t* ns1, std::int32_t* is2, std::int32_t* ns2, std::int32_t* is3,
                 std::int32_t* ns3, std::int32_t* is4, std::int32_t* ns4, std::int32_t* is5, std::int32_t* ns5,
                 std::int32_t* is6, std::int32_t* ns6, std::int32_t* is7, std::int32_t* ns7, std::int32_t* ib,
                 std::int32_t* ibitmap, std::int32_t* ipack, std::int32_t* nd5, float* xmissp, float* xmisss,
                 std::int32_t* inew, std::int32_t* iclean, std::int32_t* l3264b, std::int32_t* iendpk,
                 std::int32_t* jer, std::int32_t* ndjer, std::int32_t* kjer) {
  std::int32_t* const is[8] = {is0, is1, is2, is3, is4, is5, is6, is7};
  std::int32_t* const ns[8] = {ns0, ns1, ns2, ns3, ns4, ns5, ns6, ns7};
  g2::decode_field(grib2_state, g2::call_of(kfildo, a, ia, nd2x3, idat, nidat, rdat, nrdat, is, ns, ib, ibitmap,
                                            ipack, nd5, xmissp, xmisss, inew, iclean, l3264b, iendpk, jer, ndjer,
                                            kjer));
}

std::int32_t unpk_refer_(std::int32_t* is5, std::int32_t* ns5, std::int32_t* iclean, std::int32_t* iunpkopt,
                         std::int32_t* ier) {
  const std::int32_t option = g2::unpk_refer(is5, *ns5, *iclean, *ier);
  // On failure iunpkopt keeps its old value; the caller must look at the result or at ier first.
  if (option == 0) return 1;
  *iunpkopt = option;
  return 0;
}

}  // extern "C"
