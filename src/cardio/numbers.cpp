// Number and text conversion on fixed-column fields. Fields are read and
// written by the unit layer's I and F field editors, so the rules of the
// card routines and of formatted transfers have one implementation.
#include "cardio/numbers.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <span>

#include "cardio/strings.hpp"
#include "frame/errors.hpp"
#include "platform/fields.hpp"
#include "platform/uio.hpp"
#include "volmar/numbers.h"
#include "volmar/records.h"

namespace volmar::cardio {

namespace {

using uio::Val;

// Width checks against this limit come before read_run, which copies each field into a buffer of
// exactly this size and tests nothing itself. A new caller of read_run has to make the same check.
constexpr std::int32_t kMaxWidth = 100;  // every field passes through a 100-character work field

bool digit(char c) { return c >= '0' && c <= '9'; }

// Field K of a run, or an empty span when it does not lie wholly within the text.
std::string_view field_at(std::string_view text, std::int32_t ipos, std::int32_t iwidth, std::int32_t k) {
  // Worked out in 64 bits, since K times the width can pass the 32-bit range. With IPOS 5 and
  // width 4, field K=2 starts at column 5 + 2*4 = 13 and covers 13..16.
  const std::int64_t first = ipos + static_cast<std::int64_t>(k) * iwidth;  // 1-based
  // A field that only partly fits is refused whole, never cut: columns 13..16 of a 15-character
  // text give an empty result.
  if (first < 1 || first - 1 + iwidth > static_cast<std::int64_t>(text.size())) return {};
  return text.substr(static_cast<std::size_t>(first - 1), static_cast<std::size_t>(iwidth));
}

// Writable twin of field_at with the same bounds rule. The span points into the caller's text, so
// writing to it changes the record; an empty span tells the writers to skip the field.
std::span<char> field_out(FixedText buf, std::int32_t ipos, std::int32_t iwidth, std::int32_t k) {
  const std::int64_t first = ipos + static_cast<std::int64_t>(k) * iwidth;
  if (first < 1 || first - 1 + iwidth > static_cast<std::int64_t>(buf.size())) return {};
  return {buf.data() + (first - 1), static_cast<std::size_t>(iwidth)};
}

// A sign after leading zeros moves to the front ("0-5" reads -5).
void lift_sign(char* w, std::int32_t n) {
  // Only a field that begins with "0" can have a sign to lift. Integer fields keep their blanks,
  // so "  -5" leaves here unchanged, while a real field has already become "00-5" and goes on.
  if (n <= 1 || w[0] != '0') return;
  std::int32_t j = 1;
  while (j < n && w[j] == '0') ++j;
  // The sign and the leading zero trade places, so the width and the value stay as they were:
  // "00-42" becomes "-0042". A field of zeros alone ends with J = N and is left as it is.
  if (j < n && (w[j] == '+' || w[j] == '-')) {
    w[0] = w[j];
    w[j] = '0';
  }
}

// Reads NUM fields of a checked width through the 100-character work field:
// `screen` turns each character into what the reader sees and returns false
// for one it screened out (the field still reads, with "0" in its place, and
// the run is flagged); then a sign after leading zeros moves to the front.
template <class T, class Screen, class Reader>
void read_run(std::string_view ibuf, std::int32_t ipos, std::int32_t iwidth, std::int32_t num, T* out,
              std::int32_t& status, Screen screen, Reader reader) {
  // Holds one field at a time and has no terminator; the reader gets its length through the
  // string_view.
  char w[kMaxWidth];
  for (std::int32_t k = 0; k < num; ++k) {
    std::string_view f = field_at(ibuf, ipos, iwidth, k);
    // Zero is stored before anything can fail, so a field outside the text or refused by the
    // reader comes back as 0, not as an old value.
    out[k] = 0;
    if (f.empty()) {  // past the end of the text: not read
      status = 1;
      continue;
    }
    // A screened-out character flags the run but does not stop the field: "1A3" is read as "103",
    // and 103 is stored with status 1. STATUS is only ever raised here, so callers must clear it
    // first.
    for (std::int32_t i = 0; i < iwidth; ++i)
      if (!screen(f[static_cast<std::size_t>(i)], w[i])) status = 1;
    lift_sign(w, iwidth);
    T v{};
    // A failing field does not end the run; the fields after it are still read and stored.
    if (reader(std::string_view(w, static_cast<std::size_t>(iwidth)), v) != 0)
      status = 1;
    else
      out[k] = v;
  }
}

// Integer fields keep their blanks (the reader ignores them).
bool screen_int(char c, char& to) {
  // Accepts signs at any position; whether the field as a whole makes a number is left to the
  // reader.
  const bool ok = c == ' ' || digit(c) || c == '+' || c == '-';
  to = ok ? c : '0';
  return ok;
}

// Real fields: blanks count as zeros.
bool screen_real(char c, char& to) {
  // The blank is replaced before the test, so it never flags the run. It does count as a digit: "1
  // 5" reaches the reader as "105". Exponent letters do not pass the screen, so "1E3" becomes
  // "103" and is flagged.
  if (c == ' ') c = '0';
  const bool ok = digit(c) || c == '+' || c == '-' || c == '.';
  to = ok ? c : '0';
  return ok;
}

// Shared body of the 4-byte and 8-byte runs. When the count or the width is refused, XLOC is not
// touched; once read_run starts, each of the NUM elements is set.
template <class Real, class Reader>
void read_reals(std::string_view ibuf, std::int32_t ipos, std::int32_t iwidth, std::int32_t& idec, std::int32_t num,
                Real* xloc, std::int32_t& ierr, Reader reader) {
  ierr = 0;
  if (num <= 0) {
    ierr = 1;
    return;
  }
  // The correction is made in the caller's own variable: a decimal count below 0 or above the
  // width comes back as 0. It comes after the NUM check, so a run of no fields leaves IDEC alone.
  if (idec < 0 || idec > iwidth) idec = 0;
  if (iwidth <= 0 || iwidth > kMaxWidth) {
    ierr = 1;
    return;
  }
  // Taken after the correction. As in Fortran F editing, this is the number of implied decimals
  // for a field without a point: "1234" with D=2 reads 12.34.
  const std::int32_t d = idec;
  read_run(ibuf, ipos, iwidth, num, xloc, ierr, screen_real,
           [&](std::string_view field, Real& v) { return reader(field, d, v); });
}

// The characters of a single-value field, clamped to the text.
std::string_view single_field(std::string_view chr, std::int32_t ibeg, std::int32_t nchar) {
  // Tested before substr, which throws when the start lies beyond the end of the text.
  if (ibeg < 1 || static_cast<std::size_t>(ibeg) > chr.size()) return {};
  // substr cuts the field at the end of the text, so the result can be shorter than NCHAR. The max
  // keeps a negative count from turning into a huge unsigned length.
  return chr.substr(static_cast<std::size_t>(ibeg - 1), static_cast<std::size_t>(std::max(0, nchar)));
}

// Announces one error on `unit` and prints its line there.
void error_line(std::int32_t unit, std::string_view fmt, std::initializer_list<Val> items) {
  // The announcement is made before the line is written. The error formats open with "+", which in
  // Fortran carriage control means no advance to a new line.
  std::int32_t none = -1;
  frame::ueror(unit, 1, none);
  uio::write(unit, fmt, items);
}

// What tells the single-value readers apart: their error lines, trace lines
// and the characters their screen lets through.
struct ReaderSpec {
  // screen_fmt and convert_fmt print the characters of the field, count_fmt prints NCHAR. The
  // views refer to string literals, so the constant specs below stay valid for the whole run of
  // the program.
  std::string_view screen_fmt, convert_fmt, count_fmt;
  // Passed to uindxc as the complete set of characters a field may hold, the blank included.
  std::string_view charset;
  std::string_view enter_fmt, exit_fmt;
};

// Checks the count, then the characters, then calls CONVERT, which returns false on failure and
// stores the result itself on success. This function never touches the value, so the caller must
// set it to 0 beforehand.
template <class Convert>
void read_single(const ReaderSpec& spec, std::string_view chr, std::int32_t ibeg, std::int32_t nchar,
                 std::int32_t iprerr, std::int32_t unit, std::int32_t& istat, Convert convert) {
  istat = 0;
  // Count and screening errors are printed only when IPRERR is exactly 1, a failed conversion for
  // any IPRERR above 0. With IPRERR 2 only the latter is reported; ISTAT is 1 in all three cases.
  if (nchar <= 0) {
    istat = 1;
    if (iprerr == 1) error_line(unit, spec.count_fmt, {nchar});
    return;
  }
  std::string_view text = single_field(chr, ibeg, nchar);
  // Split into one-character items, because the formats print the field with 50A1.
  const auto shown = Val::pieces(text, 1);
  // Stricter than the screen in read_run: a foreign character ends the call here, without a
  // substitute "0". "1A3" gives status 1 and the value 0, where ffa2i alone would store 103.
  if (uindxc(text, nchar, spec.charset, static_cast<std::int32_t>(spec.charset.size()), "ONLY") != 1) {
    istat = 1;
    if (iprerr == 1) error_line(unit, spec.screen_fmt, {shown});
    return;
  }
  // TEXT may have been cut at the end of the record, yet the converters still ask for NCHAR
  // columns. field_at then finds the field incomplete, so a field running past the text fails
  // here; so does one wider than kMaxWidth.
  if (!convert(text)) {
    istat = 1;
    if (iprerr > 0) error_line(unit, spec.convert_fmt, {shown});
  }
}

// The set has the point but no exponent letter, so a value such as "1E3" is refused before
// conversion.
constexpr ReaderSpec kUfa2f{
    "('+*** ERROR - IN UFA2F - CHARACTER STRING CONTAINS ', 'NON-NUMERIC CHARACTERS : ',50A1)",
    "('+*** ERROR - IN UFA2F - CONVERTING THE FOLLOWING ', 'CHARACTER STRING : ',50A1)",
    "('+*** ERROR - IN UFA2F - NUMBER OF CHARACTERS TO BE ', 'CONVERTED (',I3,') IS NOT GREATER THAN ZERO.')",
    "+- 0123456789.",
    "(' *** ENTER UFA2F')",
    "(' *** EXIT UFA2F - ISTAT=',I2)"};
constexpr ReaderSpec kUfa2f8{
    "('+*** ERROR - IN UFA2F8 - CHARACTER STRING CONTAINS ', 'NON-NUMERIC CHARACTERS : ',50A1)",
    "('+*** ERROR - IN UFA2F8 - CONVERTING THE FOLLOWING ', 'CHARACTER STRING : ',50A1)",
    "('+*** ERROR - IN UFA2F8 - NUMBER OF CHARACTERS TO BE ', 'CONVERTED (',I3,') IS NOT GREATER THAN ZERO.')",
    "+- 0123456789.",
    "(' *** ENTER UFA2F8')",
    "(' *** EXIT UFA2F8 - ISTAT=',I2)"};
// Without the point in the set, "1.5" is refused as non-numeric, not cut to 1.
constexpr ReaderSpec kUfa2i{
    "('+*** ERROR - IN UFA2I - CHARACTER STRING CONTAINS ', 'NON-NUMERIC CHARACTERS : ',50A1)",
    "('+*** ERROR - IN UFA2I - CONVERTING THE FOLLOWING ', 'CHARACTER STRING : ',50A1)",
    "('+*** ERROR - IN UFA2I - NUMBER OF CHARACTERS TO BE ', 'CONVERTED (',I3,') IS NOT GREATER THAN ZERO.')",
    "+- 0123456789",
    "(' *** ENTER UFA2I')",
    "(' *** EXIT UFA2I - ISTAT=',I2)"};

// Takes three integers and then up to 50 single characters. The single-value readers pass 1 for
// NVALUE.
constexpr std::string_view kValueFmt =
    "(' NVALUE=',I3,3X,'IBEG=',I3,3X,'NCHAR=',I3,3X,'CHAR(IBEG...IBEG+NCHAR-1)=',50A1)";

// Common body of ufa2f and ufa2f8. REAL is 0 from the start and receives a value only after a
// conversion without any flag, so each failure returns 0.
template <class Real, class Reader>
void ufa2f_any(const ReaderSpec& spec, std::string_view chr, std::int32_t ibeg, std::int32_t nchar,
               std::int32_t& ndec, Real& real, std::int32_t iprerr, std::int32_t npunit, std::int32_t& istat,
               Reader reader) {
  if (tracing(1)) trace_fmt(spec.enter_fmt, {});
  if (debugging(1)) trace_chars(kValueFmt, {std::int32_t{1}, ibeg, nchar}, single_field(chr, ibeg, nchar), 50);
  real = 0;
  read_single(spec, chr, ibeg, nchar, iprerr, npunit, istat, [&](std::string_view text) {
    std::int32_t st = 0;
    Real v = 0;
    // The text already starts at the field, hence position 1 and a run of one. NDEC goes through
    // by reference, so an out-of-range count is returned to the caller as 0, but only if the count
    // and character checks were passed.
    read_reals(text, 1, nchar, ndec, 1, &v, st, reader);
    if (st > 0) return false;
    real = v;
    return true;
  });
  if (debugging(1)) trace_fmt("(' REAL=',G12.3)", {real});
  if (tracing(1)) trace_fmt(spec.exit_fmt, {istat});
}

}  // namespace

// ---- runs of fields ---------------------------------------------------------------

// Hot, as the unit service's number readers are: the card reader calls it for
// a repeat count, and the linker keeps it with the rest of the card path.
[[gnu::hot]] void ffa2i(std::string_view ibuf, std::int32_t ipos, std::int32_t iwidth, std::int32_t num,
                        std::int32_t* loc, std::int32_t& istat) {
  istat = 0;
  // A refused run leaves LOC as it was. This differs from a single field outside the text, which
  // read_run sets to 0.
  if (num <= 0 || iwidth <= 0 || iwidth > kMaxWidth) {
    istat = 1;
    return;
  }
  // read_run only raises ISTAT, so the reset at the top is what makes 0 mean that the whole run
  // was read cleanly.
  read_run(ibuf, ipos, iwidth, num, loc, istat, screen_int, uio::fields::read_i);
}

// IDEC is both input and output: read_reals puts 0 in it when it is negative or larger than the
// width.
void ffa2f(std::string_view ibuf, std::int32_t ipos, std::int32_t iwidth, std::int32_t& idec, std::int32_t num,
           float* xloc, std::int32_t& ierr) {
  read_reals(ibuf, ipos, iwidth, idec, num, xloc, ierr, uio::fields::read_f4);
}

// Same rules as ffa2f, but each field is converted directly to 8 bytes and not by way of a 4-byte
// value.
void ffa2f8(std::string_view ibuf, std::int32_t ipos, std::int32_t iwidth, std::int32_t& idec, std::int32_t num,
            double* xloc, std::int32_t& ierr) {
  read_reals(ibuf, ipos, iwidth, idec, num, xloc, ierr, uio::fields::read_f8);
}

void ffi2a(FixedText ibuf, std::int32_t ipos, std::int32_t iwidth, std::int32_t num, const std::int32_t* loc) {
  if (num <= 0 || iwidth <= 0 || iwidth > kMaxWidth) return;
  for (std::int32_t k = 0; k < num; ++k)
    if (std::span<char> f = field_out(ibuf, ipos, iwidth, k); !f.empty()) uio::fields::write_i(f, loc[k]);
}

void fff2a(FixedText ibuf, std::int32_t ipos, std::int32_t iwidth, std::int32_t& idec, std::int32_t num,
           const float* xloc) {
  if (num <= 0 || iwidth <= 0 || iwidth > kMaxWidth) return;
  // Corrects the caller's count, as read_reals does, but only after the width has been accepted. A
  // count of 9 for a width of 5 becomes 0, and the values are then written as integers.
  if (idec < 0 || idec > iwidth) idec = 0;
  for (std::int32_t k = 0; k < num; ++k) {
    std::span<char> f = field_out(ibuf, ipos, iwidth, k);
    if (f.empty()) continue;
    const float x = xloc[k];
    // With decimals the F editor writes the field. Without them the fraction is dropped, not
    // rounded: 3.9 becomes "3", and -0.5 becomes "0" without a sign, because the integer zero has
    // none.
    if (idec > 0) {
      uio::fields::write_f(f, x, idec);
    } else if (std::isfinite(x) && std::fabs(x) < 9.2e18f) {
      // No decimals: cut toward zero and written as an integer, without a point.
      uio::fields::write_i(f, static_cast<std::int64_t>(std::trunc(x)));
    } else {
      // Reached by NaN, the infinities and magnitudes from 9.2e18 on. That limit lies just under
      // 2**63, about 9.223e18, so the cast in the branch above stays within 64 bits. The asterisks
      // are what uff2a tests for.
      std::fill(f.begin(), f.end(), '*');
    }
  }
}

// Writes the run with ffi2a, then turns the leading blanks of each field into zeros: 42 in width 5
// gives "00042", -42 gives "00-42". The latter reads back as -42, since lift_sign moves the sign
// to the front.
void ufi2az(FixedText ibuf, std::int32_t ipos, std::int32_t iwidth, std::int32_t num, const std::int32_t* loc) {
  ffi2a(ibuf, ipos, iwidth, num, loc);
  // Repeated because ffi2a does not tell whether it wrote anything. Without it, blanks in fields
  // of a refused width would still be turned into zeros.
  if (num <= 0 || iwidth <= 0 || iwidth > kMaxWidth) return;
  for (std::int32_t k = 0; k < num; ++k) {
    std::span<char> f = field_out(ibuf, ipos, iwidth, k);
    for (char& c : f) {
      if (c != ' ') break;
      c = '0';
    }
  }
}

// ---- single values ----------------------------------------------------------------

void ufa2i(std::string_view chr, std::int32_t ibeg, std::int32_t nchar, std::int32_t& integr, std::int32_t iprerr,
           std::int32_t npunit, std::int32_t& istat) {
  if (tracing(1)) trace_fmt(kUfa2i.enter_fmt, {}, Count::Line2);
  if (debugging(1))
    trace_chars(kValueFmt, {std::int32_t{1}, ibeg, nchar}, single_field(chr, ibeg, nchar), 50, Count::Line2);
  integr = 0;
  // A negative unit number stands for its magnitude here, unlike in ufa2f and ufa2f8, which pass
  // NPUNIT on unchanged. The smallest 32-bit integer has no positive counterpart, so it is handled
  // before std::abs.
  const std::int32_t unit = npunit == INT32_MIN ? INT32_MAX : std::abs(npunit);
  read_single(kUfa2i, chr, ibeg, nchar, iprerr, unit, istat, [&](std::string_view text) {
    std::int32_t st = 0, v = 0;
    // Reads into a local: ffa2i may store a number even when it flags the field, and such a number
    // must not reach INTEGR.
    ffa2i(text, 1, nchar, 1, &v, st);
    if (st > 0) return false;
    integr = v;
    return true;
  });
  if (debugging(1)) trace_fmt("(' INTEGR=',I10)", {integr}, Count::Line2);
  if (tracing(1)) trace_fmt(kUfa2i.exit_fmt, {istat}, Count::Line2);
}

// NDEC may come back as 0 when the count passed in does not suit the width.
void ufa2f(std::string_view chr, std::int32_t ibeg, std::int32_t nchar, std::int32_t& ndec, float& real,
           std::int32_t iprerr, std::int32_t npunit, std::int32_t& istat) {
  ufa2f_any(kUfa2f, chr, ibeg, nchar, ndec, real, iprerr, npunit, istat, uio::fields::read_f4);
}

void ufa2f8(std::string_view chr, std::int32_t ibeg, std::int32_t nchar, std::int32_t& ndec, double& real,
            std::int32_t iprerr, std::int32_t npunit, std::int32_t& istat) {
  ufa2f_any(kUfa2f8, chr, ibeg, nchar, ndec, real, iprerr, npunit, istat, uio::fields::read_f8);
}

namespace {
// The characters of a written field as far as they lie within the text.
std::string_view shown_field(FixedText chr, std::int32_t ibeg, std::int32_t nchar) {
  // The cap keeps a traced field to 100 characters at most; single_field turns a negative count
  // into an empty text.
  return single_field(chr.view(), ibeg, std::min(nchar, kMaxWidth));
}
// The first character of a single-value field, blank when there is none.
char first_of_field(FixedText chr, std::int32_t ibeg) {
  // Both bounds are tested before col is called, so a start column outside the text does no
  // access.
  return ibeg >= 1 && static_cast<std::size_t>(ibeg) <= chr.size() ? chr.col(static_cast<std::size_t>(ibeg)) : ' ';
}
}  // namespace

void uff2a(float realvl, FixedText chr, std::int32_t ibeg, std::int32_t nchar, std::int32_t& ndecml,
           std::int32_t iprerr, std::int32_t npunit, std::int32_t& istat) {
  if (tracing(0)) trace_list({"ENTER UFF2A"});
  if (debugging(0)) trace_list({"REALVL=", realvl, " IBEG=", ibeg, " NCHAR=", nchar, " NDECML=", ndecml});
  istat = 0;
  // Runs before the error line is built, so the message shows NDECML as corrected by fff2a, not
  // necessarily as it was passed in.
  fff2a(chr, ibeg, nchar, ndecml, 1, &realvl);
  // fff2a has no status, so a value that did not fit is recognised by the asterisk in the first
  // column. 12345.6 with 2 decimals needs 8 characters; in a field of 5 it gives asterisks and
  // ISTAT 1.
  if (first_of_field(chr, ibeg) == '*') {
    istat = 1;
    if (iprerr > 0)
      error_line(npunit,
                 "('+*** ERROR - IN UFF2A - REAL VALUE ',F13.3,' CANNOT BE ', 'STORED IN ',I2,' CHARACTERS USING ',"
                 "I2,' DECIMAL PLACES.')",
                 {realvl, nchar, ndecml});
  }
  if (debugging(0)) trace_list({"CHAR(IBEG...IBEG+NCHAR-1)=", shown_field(chr, ibeg, nchar)});
  if (tracing(0)) trace_list({"EXIT UFF2A - ISTAT=", istat});
}

// The sign of NCHAR is a switch: its magnitude is the width, and a negative value asks for zero
// fill.
void ufi2a(std::int32_t integr, FixedText chr, std::int32_t ibeg, std::int32_t nchar, std::int32_t iprerr,
           std::int32_t npunit, std::int32_t& istat) {
  if (tracing(1)) trace_list({"ENTER UFI2A"}, Count::Line2);
  if (debugging(1)) trace_list({"INTEGR=", integr, " IBEG=", ibeg, " NCHAR=", nchar}, Count::Line2);
  istat = 0;
  // Taken in 64 bits, because the magnitude of the smallest 32-bit integer does not fit in 32. The
  // next line brings it back into range, and ffi2a refuses such a width anyway.
  const std::int64_t width = std::abs(static_cast<std::int64_t>(nchar));
  const std::int32_t w = static_cast<std::int32_t>(std::min<std::int64_t>(width, INT32_MAX));
  ffi2a(chr, ibeg, w, 1, &integr);
  if (first_of_field(chr, ibeg) == '*') {
    istat = 1;
    if (iprerr > 0)
      error_line(npunit, "('+*** ERROR - IN UFI2A - INTEGER VALUE ',I7, ' CANNOT BE STORED IN ',I7,' CHARACTERS.')",
                 {integr, width});
  }
  // INTEGR -42 with NCHAR -5 is first written as "  -42" and becomes "00-42". Asterisks contain no
  // blanks and survive. The width test matches that of ffi2a, so a field it refused to write is
  // not altered here.
  if (nchar < 0 && w <= kMaxWidth)  // zero fill: every blank of the field, also left of a sign
    for (char& c : field_out(chr, ibeg, w, 0))
      if (c == ' ') c = '0';
  if (debugging(1))
    trace_list({"CHAR(IBEG...IBEG+NCHAR-1)=", shown_field(chr, ibeg, nchar < 0 ? -nchar : nchar)}, Count::Line2);
  if (tracing(1)) trace_list({"EXIT UFI2A - ISTAT=", istat}, Count::Line2);
}

// ---- stand-alone ------------------------------------------------------------------

void uintch(std::int32_t integr, std::int32_t maxchr, FixedText chr, std::int32_t& lfill, std::int32_t& istat) {
  if (tracing(0)) trace_fmt("(' *** ENTER UINTCH')", {}, Count::None);
  istat = 0;
  lfill = 0;
  // The field is limited to the text actually there. M can be negative when MAXCHR is, which is
  // why the trace below takes the larger of 0 and M.
  const std::int32_t m = static_cast<std::int32_t>(std::min<std::int64_t>(maxchr, static_cast<std::int64_t>(chr.size())));
  if (maxchr <= 0) {
    istat = 1;
  } else {
    std::fill_n(chr.data(), m, ' ');
    if (integr == 0) {
      if (m > 0) {
        // Zero needs its own branch: the digit loop below stops at V = 0 and would leave the field
        // blank.
        chr.col(static_cast<std::size_t>(m)) = '0';
        lfill = 1;
      }
    } else {
      // The magnitude of -2147483648 is taken in 64 bits: its digits are written whole.
      std::int64_t v = std::abs(static_cast<std::int64_t>(integr));
      // POS is the next free column, moving left from the end; ND counts the digits written. For
      // 123 in 5 columns, columns 5, 4 and 3 get 3, 2 and 1, leaving POS 2 and LFILL 3.
      std::int32_t pos = m, nd = 0;
      while (v > 0 && pos >= 1) {
        chr.col(static_cast<std::size_t>(pos--)) = static_cast<char>('0' + v % 10);
        v /= 10;
        ++nd;
      }
      // 12345 in 3 columns leaves "345" with status 1 and LFILL 3. No sign is written in this
      // case.
      if (v > 0) {  // digits left over: the low-order ones stay
        istat = 1;
        lfill = m;
      } else {
        lfill = nd;
        if (integr < 0) {
          // The sign goes directly left of the leading digit and counts in LFILL: -123 in 5
          // columns gives " -123" and LFILL 4.
          if (pos >= 1) {
            chr.col(static_cast<std::size_t>(pos)) = '-';
            ++lfill;
          } else {
            // The digits took every column: -123 in 3 columns stays "123", and only the status
            // tells that the sign is missing.
            istat = 1;
          }
        }
      }
    }
  }
  if (debugging(0))
    trace_chars("(' LFILL=',I3,3X,'CHAR=',100A1)", {lfill}, chr.view().substr(0, static_cast<std::size_t>(std::max(0, m))),
                100, Count::None);
  if (tracing(0)) trace_fmt("(' *** EXIT UINTCH')", {}, Count::None);
}

// Builds the number from right to left: decimals, point, integer part, sign. NUMDEC -1 writes an
// integer without a point, 0 an integer with a closing point, more than 0 that many decimals. The
// magnitude of MCHAR is the width; a negative MCHAR keeps trailing zeros.
void urelch(float real, std::int32_t mchar, FixedText chr, std::int32_t& numdec, std::int32_t& nfill,
            std::int32_t& istat) {
  if (tracing(0)) trace_list({"ENTER URELCH"}, Count::None);
  const std::int64_t mfull = std::abs(static_cast<std::int64_t>(mchar));
  const std::int32_t m = static_cast<std::int32_t>(std::min<std::int64_t>(mfull, static_cast<std::int64_t>(chr.size())));
  // The sign is noted here because the work below uses only the magnitude.
  const bool neg = real < 0, keep = mchar < 0;
  double v = std::fabs(static_cast<double>(real));
  // E is the last column still free; each part written moves it to the left.
  std::int32_t e = m;
  istat = 0;
  nfill = 0;
  urepet(' ', chr, m);

  // Each return goes through this lambda, so the entry trace always has its exit trace.
  auto finish = [&] {
    if (debugging(0))
      trace_chars("(' NFILL=',I2,3X,'CHAR=',100A1)", {nfill}, chr.view().substr(0, static_cast<std::size_t>(m)), 100,
                  Count::None);
    if (tracing(0)) trace_list({"EXIT URELCH"}, Count::None);
  };
  // Too large for the integer part (also NaN): status 3, the field stays blank.
  auto too_large = [&] { return !(v <= 2147483647.0); };

  if (numdec < -1) {
    istat = 1;
    return finish();
  }
  if (numdec == -1) {
    // Half a unit is added here and the fraction cut when the integer part is written: 2.5 becomes
    // 3, 7.4 becomes 7. The size is tested after the addition, since that sum is what gets cast to
    // 32 bits.
    v += 0.5;
    if (too_large()) {
      istat = 3;
      return finish();
    }
  } else if (numdec == 0) {
    // Without any column there is no place even for the point.
    if (m == 0) {
      istat = 1;
      return finish();
    }
    v += 0.5;
    if (too_large()) {
      istat = 3;
      return finish();
    }
    chr.col(static_cast<std::size_t>(e)) = '.';
    --e;
    nfill = 1;
  } else {
    // The point needs a column besides the decimals, so 4 decimals in 4 columns are refused.
    if (numdec >= m) {
      istat = 1;
      return finish();
    }
    // Nine decimals are the most whose digits, up to 999999999, fit the 32-bit integer used below.
    // The caller's NUMDEC becomes 9 and the number is still written; a later status 1 or 3
    // replaces the 2.
    if (numdec > 9) {
      istat = 2;
      numdec = 9;
    }
    // The addend is a 4-byte real: the last decimal rounds up from 0.499 of its unit on.
    const float addend = 0.501f * std::pow(10.0f, static_cast<float>(-numdec));
    v += static_cast<double>(addend);
    if (too_large()) {
      istat = 3;
      return finish();
    }
    const double whole = std::trunc(v);
    // The decimals become an integer of their own. For 3.14159 with 2 decimals the addend is
    // 0.00501, the sum 3.1466, WHOLE 3 and F 14.
    const auto f = static_cast<std::int32_t>(std::pow(10.0, numdec) * (v - whole));
    // The last NUMDEC free columns; for width 8 and 2 decimals these are 7 and 8.
    FixedText decimals = chr.sub(static_cast<std::size_t>(e - numdec + 1), static_cast<std::size_t>(numdec));
    std::int32_t lf = 0, st = 0;
    uintch(f, numdec, decimals, lf, st);
    // uintch pads on the left with blanks, which would be a gap after the point: 0.05 with 2
    // decimals gives F = 5 and " 5", which must read "05".
    for (std::size_t i = 0; i < decimals.size() && decimals[i] == ' '; ++i) decimals[i] = '0';
    // Trailing zeros are blanked within the decimals only, so the zeros of 100 are never reached.
    // 2.5 with 2 decimals loses its last zero, 2.0 ends as "2.". A single decimal is kept, so
    // "2.0" stays.
    if (numdec != 1 && !keep)
      for (std::int32_t c = m; c > e - numdec && chr.col(static_cast<std::size_t>(c)) == '0'; --c)
        chr.col(static_cast<std::size_t>(c)) = ' ';
    // Counts the blanked zeros too, because NFILL is used below to find the column left of the
    // number.
    nfill += numdec;
    e -= numdec;
    chr.col(static_cast<std::size_t>(e)) = '.';
    --e;
    ++nfill;
  }
  // The integer part; when it does not fit its low-order digits stay.
  std::int32_t lf = 0, st = 0;
  // Right-adjusted in columns 1..E, so it ends directly before the point or at the end of the
  // field. With E = 0, as for 3 decimals in 4 columns, uintch returns status 1 and writes nothing.
  uintch(static_cast<std::int32_t>(std::trunc(v)), e, chr.sub(1, static_cast<std::size_t>(std::max(0, e))), lf, st);
  nfill += lf;
  if (st == 1) istat = 1;
  if (neg) {
    // M - NFILL is the column left of what has been written. If there is none, the unsigned number
    // stays in place with status 1. The sign follows the original value, so -0.2 with NUMDEC -1
    // gives "-0".
    if (m - nfill < 1) {
      istat = 1;
      return finish();
    }
    chr.col(static_cast<std::size_t>(m - nfill)) = '-';
    ++nfill;
  }
  std::int32_t lbegin = 0;
  // Closes the gap that blanked zeros left on the right, then NFILL is counted anew. -2.5 with 2
  // decimals in width 8 stands in columns 4..7 and moves to 5..8: LBEGIN 5, NFILL 8 - 5 + 1 = 4.
  urghtc(chr, m, lbegin);
  nfill = lbegin > 0 ? m - lbegin + 1 : 0;
  finish();
}

// Picks the number of decimals from the size of the value, as one character: 250 gives "0", 50
// gives "1", 5 gives "2", 0.1 gives "3". The upper limit is MAXFLD - 1 held within 4..9, so the
// result is always a single digit.
char fmtdig(float value, std::int32_t maxfld) {
  const std::int32_t d = std::clamp(maxfld - 1, 4, 9);
  std::int32_t n = 0;
  const float a = std::fabs(value);
  // Zero, NaN and the infinities skip the logarithm, whose result could not be cast to an integer,
  // and give "0".
  if (a > 0 && std::isfinite(a)) {
    // Single precision on purpose: log10 of 0.1 is exactly -1 in 4 bytes, so 0.1 shows 3 decimals.
    n = 2 - static_cast<std::int32_t>(std::trunc(std::log10(a)));
    if (n >= d) n = d;
    if (n < 1) n = 0;
  }
  return static_cast<char>('0' + n);
}

// VALUE, ROUND and VALUER are 4-byte words holding an integer or the bits of a real, as TYPE says.
// ISTAT is 1 for an unknown type, 2 for a unit that is not positive and 3 for an unknown rounding
// type. There is no print level: each error is written to the unit in LP.
void uround(std::string_view type, std::int32_t value, std::int32_t round, std::string_view tround,
            std::int32_t& valuer, std::int32_t& istat) {
  if (tracing(0)) trace_list({"*** ENTER UROUND"});
  // The words shown as what TYPE says they hold.
  const bool real4 = blank_padded_equal(type, "REAL4");
  // Shows the same bits as a real or as an integer, so the traces print the number the caller
  // meant.
  auto word = [real4](std::int32_t w) { return real4 ? Val(std::bit_cast<float>(w)) : Val(w); };
  if (debugging(0)) trace_list({"TYPE=", type, " VALUE=", word(value), " ROUND=", word(round), " TROUND=", tround});
  istat = 0;
  const bool high = blank_padded_equal(tround, "HIGH"), low = blank_padded_equal(tround, "LOW");
  const std::int32_t lp = uiox_.LP;
  if (!high && !low)
    error_line(lp,
               "('+*** ERROR - IN UROUND - ',A, ' IS AN INVALID ROUNDOFF TYPE. ', 'VALID VALUES ARE ''HIGH'' AND "
               "''LOW''.')",
               {tround});
  std::int32_t result = 0;
  if (blank_padded_equal(type, "INT4")) {
    // Widened to 64 bits because adding the unit to a value near the limit would overflow 32.
    const std::int64_t v = value, u = round;
    if (u <= 0) {
      error_line(lp,
                 "('+*** ERROR - IN UROUND - ',I5,' IS AN INVALID VALUE ', 'THE ROUNDOFF UNIT. VALUE MUST BE GREATER "
                 "THAN ZERO.')",
                 {round});
      istat = 2;
    } else {
      // HIGH: the next multiple away from zero, exact multiples kept. LOW: the
      // nearest multiple, a half (even units) going away from zero as in REAL4.
      std::int64_t s = 0;
      // With unit 5, 7 becomes 11 and is cut to 10, while 10 becomes 14 and stays 10; -7 becomes
      // -11 and then -10.
      if (high) s = v >= 0 ? v + u - 1 : v - u + 1;
      // With unit 5, 7 becomes 9 and is cut to 5, while 8 becomes 10. With unit 4, the half case 6
      // becomes 8.
      if (low) s = v >= 0 ? v + u / 2 : v - u / 2;
      // Integer division cuts toward zero, which is why the addends above carry the sign of the
      // value.
      std::int64_t r = s / u * u;
      // A multiple beyond the 32-bit range gives way to the next one toward zero.
      if (r > INT32_MAX) r -= u;
      if (r < INT32_MIN) r += u;
      // The step back brings R into range for this cast: 2147483647 rounded HIGH by 10 first gives
      // 2147483650 and then 2147483640.
      result = static_cast<std::int32_t>(r);
    }
  } else if (real4) {
    const float v = std::bit_cast<float>(value), u = std::bit_cast<float>(round);
    // Written as a negation so that a NaN unit is refused as well.
    if (!(u > 0)) {
      error_line(lp,
                 "('+*** ERROR - IN UROUND - ',G13.6,' IS AN INVALID VALUE ', 'THE ROUNDOFF UNIT. VALUE MUST BE "
                 "GREATER THAN ZERO.')",
                 {u});
      istat = 2;
    } else {
      float s = 0;
      // Adds the full unit, where INT4 adds one less: 7.0 by 5.0 gives 10.0, and an exact 10.0
      // goes on to 15.0.
      if (high) s = v >= 0 ? v + u : v - u;
      // 7.5 by 5.0 becomes 10.0 and stays there, so a half goes away from zero; 7.0 becomes 9.5
      // and is cut to 5.0.
      if (low) s = v >= 0 ? v + u / 2 : v - u / 2;
      result = std::bit_cast<std::int32_t>(std::trunc(s / u) * u);
    }
  } else {
    error_line(lp,
               "('+*** ERROR - IN UROUND - ',A, ' IS AN INVALID TYPE OF DATA VALUE INDICATOR. ', 'VALID VALUES ARE "
               "''INT4'' AND ''REAL4''.')",
               {type});
    istat = 1;
  }
  // An invalid rounding type has no result: it fails with status 3 and leaves VALUER alone.
  if (istat == 0 && !high && !low) istat = 3;
  // The only place VALUER is set, so after any error the caller still has its former value.
  if (istat == 0) valuer = result;
  if (debugging(0)) {
    if (istat == 0)
      trace_list({"ISTAT=", istat, " VALUER=", word(valuer)});
    else
      trace_list({"ISTAT=", istat});
  }
  if (tracing(0)) trace_list({"*** EXIT UROUND"});
}

}  // namespace volmar::cardio

// ---- Fortran entries ----------------------------------------------------------
using volmar::FixedText;
using volmar::cardio::char_extent;

namespace {
// Last column a single field uses, 1-based: start 5 and width 4 give 8. char_extent receives it
// along with the length passed by the caller.
std::int64_t span_end(const int32_t* ibeg, std::int64_t width) { return static_cast<std::int64_t>(*ibeg) + width - 1; }
// The same for a run of fields: start 1, width 10 and 8 fields give 80. A negative count is taken
// as no fields.
std::int64_t run_end(const int32_t* ipos, const int32_t* iwidth, const int32_t* num) {
  return static_cast<std::int64_t>(*ipos) + static_cast<std::int64_t>(*iwidth) * std::max(0, *num) - 1;
}
}  // namespace

extern "C" {

// Fortran passes its arguments by reference and the length of a character argument as a hidden
// value at the end. The entries below follow the same pattern and leave all checks to the C++
// functions.
void ufa2i_(const char* chr, const int32_t* ibeg, const int32_t* nchar, int32_t* integr, const int32_t* iprerr,
            const int32_t* npunit, int32_t* istat, size_t chr_len) {
  volmar::cardio::ufa2i({chr, char_extent(chr_len, span_end(ibeg, *nchar))}, *ibeg, *nchar, *integr, *iprerr, *npunit,
                        *istat);
}

void ufa2f_(const char* chr, const int32_t* ibeg, const int32_t* nchar, int32_t* ndec, float* real,
            const int32_t* iprerr, const int32_t* npunit, int32_t* istat, size_t chr_len) {
  volmar::cardio::ufa2f({chr, char_extent(chr_len, span_end(ibeg, *nchar))}, *ibeg, *nchar, *ndec, *real, *iprerr,
                        *npunit, *istat);
}

void ufa2f8_(const char* chr, const int32_t* ibeg, const int32_t* nchar, int32_t* ndec, double* real,
             const int32_t* iprerr, const int32_t* npunit, int32_t* istat, size_t chr_len) {
  volmar::cardio::ufa2f8({chr, char_extent(chr_len, span_end(ibeg, *nchar))}, *ibeg, *nchar, *ndec, *real, *iprerr,
                         *npunit, *istat);
}

void uff2a_(const float* realvl, char* chr, const int32_t* ibeg, const int32_t* nchar, int32_t* ndecml,
            const int32_t* iprerr, const int32_t* npunit, int32_t* istat, size_t chr_len) {
  volmar::cardio::uff2a(*realvl, {chr, char_extent(chr_len, span_end(ibeg, *nchar))}, *ibeg, *nchar, *ndecml,
                        *iprerr, *npunit, *istat);
}

void ufi2a_(const int32_t* integr, char* chr, const int32_t* ibeg, const int32_t* nchar, const int32_t* iprerr,
            const int32_t* npunit, int32_t* istat, size_t chr_len) {
  // NCHAR may be negative to ask for zero fill, so the extent is computed from its magnitude while
  // the signed value is passed on.
  const std::int64_t w = std::abs(static_cast<std::int64_t>(*nchar));
  volmar::cardio::ufi2a(*integr, {chr, char_extent(chr_len, span_end(ibeg, w))}, *ibeg, *nchar, *iprerr, *npunit,
                        *istat);
}

void ffa2i_(const char* ibuf, const int32_t* ipos, const int32_t* iwidth, const int32_t* num, int32_t* loc,
            int32_t* istat, size_t ibuf_len) {
  volmar::cardio::ffa2i({ibuf, char_extent(ibuf_len, run_end(ipos, iwidth, num))}, *ipos, *iwidth, *num, loc, *istat);
}

void ffa2f_(const char* ibuf, const int32_t* ipos, const int32_t* iwidth, int32_t* idec, const int32_t* num,
            float* xloc, int32_t* ierr, size_t ibuf_len) {
  volmar::cardio::ffa2f({ibuf, char_extent(ibuf_len, run_end(ipos, iwidth, num))}, *ipos, *iwidth, *idec, *num, xloc,
                        *ierr);
}

void ffa2f8_(const char* ibuf, const int32_t* ipos, const int32_t* iwidth, int32_t* idec, const int32_t* num,
             double* xloc, int32_t* ierr, size_t ibuf_len) {
  volmar::cardio::ffa2f8({ibuf, char_extent(ibuf_len, run_end(ipos, iwidth, num))}, *ipos, *iwidth, *idec, *num,
                         xloc, *ierr);
}

void ffi2a_(char* ibuf, const int32_t* ipos, const int32_t* iwidth, const int32_t* num, const int32_t* loc,
            size_t ibuf_len) {
  volmar::cardio::ffi2a({ibuf, char_extent(ibuf_len, run_end(ipos, iwidth, num))}, *ipos, *iwidth, *num, loc);
}

void fff2a_(char* ibuf, const int32_t* ipos, const int32_t* iwidth, int32_t* idec, const int32_t* num,
            const float* xloc, size_t ibuf_len) {
  volmar::cardio::fff2a({ibuf, char_extent(ibuf_len, run_end(ipos, iwidth, num))}, *ipos, *iwidth, *idec, *num, xloc);
}

void ufi2az_(char* ibuf, const int32_t* ipos, const int32_t* iwidth, const int32_t* num, const int32_t* loc,
             size_t ibuf_len) {
  volmar::cardio::ufi2az({ibuf, char_extent(ibuf_len, run_end(ipos, iwidth, num))}, *ipos, *iwidth, *num, loc);
}

void uintch_(const int32_t* integr, const int32_t* maxchr, char* chr, int32_t* lfill, int32_t* istat,
             size_t chr_len) {
  volmar::cardio::uintch(*integr, *maxchr, {chr, char_extent(chr_len, *maxchr)}, *lfill, *istat);
}

void urelch_(const float* real, const int32_t* mchar, char* chr, int32_t* numdec, int32_t* nfill, int32_t* istat,
             size_t chr_len) {
  volmar::cardio::urelch(*real, *mchar, {chr, char_extent(chr_len, std::abs(static_cast<std::int64_t>(*mchar)))},
                         *numdec, *nfill, *istat);
}

// A Fortran character function gets its result buffer and the length of it as the first two
// arguments.
void fmtdig_(char* result, size_t result_len, const float* value, const int32_t* maxfld) {
  if (result_len == 0) return;
  result[0] = volmar::cardio::fmtdig(*value, *maxfld);
  // A Fortran character result must be defined over its full length, so the rest is filled with
  // blanks.
  for (size_t i = 1; i < result_len; ++i) result[i] = ' ';
}

// The three values are untyped because callers pass either integers or reals; copying the 4 bytes
// keeps their bits and avoids reading a real through an integer pointer.
void uround_(const char* type, const void* value, const void* round, const char* tround, void* valuer,
             int32_t* istat, size_t type_len, size_t tround_len) {
  std::int32_t v, u, r;
  std::memcpy(&v, value, 4);
  std::memcpy(&u, round, 4);
  // R starts with the caller's present value, so when uround fails and leaves it alone, the copy
  // back stores the same bits.
  std::memcpy(&r, valuer, 4);
  volmar::cardio::uround({type, type_len}, v, u, {tround, tround_len}, r, *istat);
  std::memcpy(valuer, &r, 4);
}

}  // extern "C"
