// The older card model's field splitter, the fixed-column converters and the
// column routines of both card models.
#include "cardio/oldfields.hpp"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <initializer_list>
#include <string>
#include <string_view>

#include "cardio/numbers.hpp"
#include "cardio/packing.hpp"
#include "platform/uio.hpp"
#include "volmar/fixed_text.hpp"
#include "volmar/oldfields.h"
#include "volmar/records.h"

namespace volmar::cardio {
namespace {

using uio::Val;

// Counted in bytes, which equals columns because this card stores one character per column, unlike
// the older card's one word per column.
constexpr std::int32_t kNewCardColumns = static_cast<std::int32_t>(sizeof(ufreex_.ICDBUF));

// A card column as a word: the character followed by three blanks.
std::int32_t char_word(char c) {
  // The word is built from bytes in memory order, not by shifting, so it compares equal to
  // blank-padded text stored in the card on either byte order.
  const char b[4] = {c, ' ', ' ', ' '};
  std::int32_t w;
  std::memcpy(&w, b, 4);
  return w;
}
bool holds(std::int32_t word, char c) { return word == char_word(c); }
// Looks at the first byte alone, so a word whose other three bytes are not blank still yields its
// character, whereas holds() would reject it.
char first_char(const void* word) { return *static_cast<const char*>(word); }

// 0..9 for a digit word, -1 for any other.
int digit(std::int32_t word) {
  // The result doubles as a test: a blank, a sign or a point gives -1, which is how unumic finds
  // the end of a number and how uckint and uckflt spot a foreign character.
  for (char c = '0'; c <= '9'; ++c)
    if (holds(word, c)) return c - '0';
  return -1;
}

// This is a view of the shared card, not a copy, so a later change to IBUF shows through a span
// already taken.
std::span<const std::int32_t> old_card() { return {ufreei_.IBUF, kOldCardColumns}; }
std::string_view new_card() { return {ufreex_.ICDBUF, sizeof(ufreex_.ICDBUF)}; }

// Columns i..j of `buf` that lie on it.
struct Cols {
  std::int32_t first, last;
};
// A range wholly off the card comes back with first > last, which callers must treat as empty.
// With 80 columns, 0..90 becomes 1..80, while 85..90 becomes 85..80.
Cols on_card(std::size_t size, std::int32_t i, std::int32_t j) {
  return {std::max(i, 1), std::min<std::int32_t>(j, static_cast<std::int32_t>(size))};
}
std::int32_t at(std::span<const std::int32_t> buf, std::int32_t c) { return buf[static_cast<std::size_t>(c - 1)]; }

// First column in i..j whose word passes `test`; j+1 when none does.
template <class Test>
std::int32_t first_col(std::span<const std::int32_t> buf, std::int32_t i, std::int32_t j, Test test) {
  const Cols r = on_card(buf.size(), i, j);
  for (std::int32_t c = r.first; c <= r.last; ++c)
    if (test(at(buf, c))) return c;
  // The miss value comes from the caller's j, not from the clamped end: j = 90 on an 80-column
  // card gives 91. Callers can therefore test "k > j" against the j they passed. At INT32_MAX, j
  // itself is returned because j + 1 would overflow.
  return j < INT32_MAX ? j + 1 : j;
}

// Logical texts of ucklog.
constexpr std::string_view kTrue8 = ".TRUE.  ", kFalse8 = ".FALSE. ", kTrue4 = ".T. ", kFalse4 = ".F. ";

void ufree_debug_start(std::int32_t ibcol, std::int32_t iecol) {
  const std::int32_t lpd = uio_.LPD;
  uio::write_list(lpd, {"*** ENTER UFREE"});
  uio::write_list(lpd, {" IBCOL=", ibcol, " IECOL=", iecol});
  // Each card word is reduced to its first character here, since the 80A1 format prints one
  // character per column.
  std::string card(kOldCardColumns, ' ');
  for (std::int32_t c = 1; c <= kOldCardColumns; ++c) card[static_cast<std::size_t>(c - 1)] = first_char(&ufreei_.IBUF[c - 1]);
  uio::write(lpd, "(A,80A1)", {" IBUF=", Val::pieces(card, 1)});
}

void ufree_debug_end() {
  const std::int32_t lpd = uio_.LPD;
  uio::write_list(lpd, {" NFIELD=", ufreei_.NFIELD});
  for (std::int32_t i = 1; i <= ufreei_.NFIELD; ++i)
    uio::write_list(lpd, {" I=", i, " IFTYPE(I)=", ufreei_.IFTYPE[i - 1], " IFCNT(I)=", ufreei_.IFCNT[i - 1],
                          " IFSTRT(I)=", ufreei_.IFSTRT[i - 1], " IFSTOP(I)=", ufreei_.IFSTOP[i - 1]});
  uio::write_list(lpd, {"*** EXIT UFREE"});
}

// Type of the value in columns i..j: 1 integer, 2 real, 3 character.
std::int32_t value_type(std::span<const std::int32_t> buf, std::int32_t i, std::int32_t j) {
  // The integer test has to come first, because uckflt also accepts plain digits. "12" gives 1,
  // "1.5" gives 2 and "1E5" gives 3. An empty range fails both tests and is therefore 3.
  std::int32_t ierr = 0, kk = 0;
  uckint(buf, i, j, ierr);
  if (ierr == 0) return 1;
  uckflt(buf, i, j, kk, ierr);
  return ierr == 0 ? 2 : 3;
}

// 10 to the power n in 32-bit reals, by squaring, as the Fortran run time
// raises a real to an integer power.
float pow10(std::int64_t n) {
  float r = 1.0f, b = 10.0f;
  // The magnitude is formed in unsigned arithmetic so that negating the lowest 64-bit value cannot
  // overflow. For n = -2, e is binary 10: the first pass only squares b to 100, the second sets r
  // to 100, and the result is 1/100.
  for (std::uint64_t e = n < 0 ? 0 - static_cast<std::uint64_t>(n) : static_cast<std::uint64_t>(n); e; e >>= 1) {
    if (e & 1) r *= b;
    b *= b;
  }
  // Taking the reciprocal of the positive power means that n = -39 gives 0: r has already passed
  // the 32-bit range and become infinity.
  return n < 0 ? 1.0f / r : r;
}

// Where a field holding a quote at column q ends: the column after its last
// one (k when no closing quote follows). A quoted value runs to its closing
// quote, doubled quotes inside it standing for themselves; the closing quote
// belongs to the field unless a blank or comma follows it directly. At most 40
// quotes are examined.
std::int32_t field_end(std::int32_t q, std::int32_t iecol, std::int32_t k) {
  // Take 'AB''C', from column 1. The search finds column 4, sees the pair at 4-5, goes on from 6
  // and stops at the closing quote in 7. The comma in 8 follows directly, so 7 is returned and the
  // caller's field ends at 6.
  const std::int32_t quote = char_word('\'');
  std::int32_t l = q;
  for (int examined = 0; examined < 40; ++examined) {
    std::int32_t next = 0;
    usrchr(quote, l + 1, iecol, next);
    if (next == 0) return k;  // no closing quote
    l = next;
    // IBUF[l] is column l + 1, counted from 0. The limit test has to stand before it, or a closing
    // quote in the last column would cause a read past the range.
    if (l + 1 > iecol || !holds(ufreei_.IBUF[l], '\'')) break;  // the closing quote
    l = l + 1;  // a doubled quote: search on after the pair
  }
  std::int32_t e = 0;
  usrblk(old_card(), l, iecol, e);
  // With text straight after the closing quote, e lies further on and the quote stays inside the
  // field: 'AB'C, from column 1 returns 6, so the field takes in columns 4 and 5 as well.
  return e == l + 1 ? l : e;
}

}  // namespace

// ---- older card ----------------------------------------------------------------------

void ufree(std::int32_t ibcol, std::int32_t iecol) {
  if (udsi_.NOBUG > 0) ufree_debug_start(ibcol, iecol);
  const auto card = old_card();
  // The limit also protects field_end, which indexes IBUF directly without clamping.
  const std::int32_t last = std::min(iecol, kOldCardColumns);
  ufreei_.NFIELD = 0;
  // The table holds 40 fields; a card with more ends its split at the 40th.
  auto record = [](std::int32_t type, std::int32_t strt, std::int32_t stop) {
    // A full table is reported by false with nothing stored, and both callers that go on to
    // further fields leave the loop on it.
    if (ufreei_.NFIELD >= kOldCardFields) return false;
    const std::int32_t n = ufreei_.NFIELD++;
    ufreei_.IFTYPE[n] = type;
    // One is the count of a field without a repeat prefix; a valid "n*" replaces it further down.
    ufreei_.IFCNT[n] = 1;
    ufreei_.IFSTRT[n] = strt;
    ufreei_.IFSTOP[n] = stop;
    return true;
  };
  // At the top of each pass, j is the first column not yet used by a field or its separator. Each
  // path through the body must either move j past the field just found or leave the loop.
  for (std::int32_t j = std::max(ibcol, 1); j <= last;) {
    std::int32_t i = 0, k = 0;
    unoblk(card, j, last, i);
    if (i > last) break;
    // "$" at the start of a field makes the rest of the card a comment; alone
    // on the card it is the card's one field.
    if (holds(at(card, i), '$')) {
      if (ufreei_.NFIELD == 0) record(3, i, i);
      break;
    }
    usrblk(card, i, last, k);
    // Column i is known not to be blank, so k == i can mean only a comma. In "A,,B" the first
    // comma is skipped as the separator of A and the second becomes the null field. "A ,B" also
    // gives a null field, because the blank is the separator there.
    if (k == i) {  // a comma right here: a null field
      if (!record(0, i, i)) break;
      j = i + 1;
      continue;
    }
    std::int32_t q = 0;
    // Only the part before the first blank or comma is searched for a quote. If one is there, the
    // field may run on across blanks and commas, so k is worked out again.
    usrchr(char_word('\''), i, k - 1, q);
    if (q != 0) k = field_end(q, last, k);
    // An opening quote in the first column is left out of the recorded range, and stop = k - 1
    // leaves out the closing one. An empty pair '' therefore has a stop one less than its start
    // and comes out as type 3. A quote further into the field leaves the start where it is.
    const std::int32_t start = q == i ? i + 1 : i;
    const std::int32_t stop = k - 1;
    if (!record(3, start, stop)) break;
    // Index of the entry just stored as text; its type, count and start are amended in place
    // below.
    const std::size_t n = static_cast<std::size_t>(ufreei_.NFIELD - 1);

    // A repeat count: a non-negative integer, "*" and the value. A "*" in any
    // other place leaves the field untyped text, except that a negative count
    // makes the whole field the value.
    bool typed = true;
    // usrast gives stop + 1 when there is no "*", so m <= stop means one was found. For "3*1.5"
    // from column 1, m is 2, the count 3 and the value start 3, and columns 3..5 are then typed as
    // real.
    std::int32_t m = 0;
    usrast(card, start, stop, m);
    if (m <= stop) {
      typed = false;
      std::int32_t ierr = 1, count = 0;
      // With "*" in the first column there is nothing to test, so ierr keeps its 1 and the field
      // stays type 3 with count 1.
      if (m > start) uckint(card, start, m - 1, ierr);
      if (ierr == 0) {
        unumic(card, start, m - 1, count);
        // unumic wraps, so a count too large for 32 bits can also arrive here as negative. A count
        // of zero is not negative and is stored as it stands.
        if (count < 0) {
          // A "(" after the "*" keeps the whole field as text, prefix included, with count 1. The
          // column test comes first so that a "*" in column 80 causes no read beyond the card.
          typed = true;
        } else if (m + 1 > kOldCardColumns || !holds(at(card, m + 1), '(')) {
          ufreei_.IFCNT[n] = count;
          ufreei_.IFSTRT[n] = m + 1;
          typed = true;
        }
      }
    }
    // The start is read back from the table because a repeat count may have moved it past the "*".
    if (typed) ufreei_.IFTYPE[n] = value_type(card, ufreei_.IFSTRT[n], stop);

    // On past the separator, and past a closing quote that stands before it.
    j = stop + 2;
    // For 'AB',5 from column 1, stop is 3, the closing quote is in 4 and the comma in 5, so the
    // next search starts at 6. Without the extra step it would start on the comma and record a
    // null field.
    if (stop + 1 <= kOldCardColumns && holds(at(card, stop + 1), '\'')) j = stop + 3;
  }
  if (udsi_.NOBUG > 0) ufree_debug_end();
}

void ufixed(std::span<const std::int32_t> ibuf, float& ans, std::int32_t istrt, std::int32_t ifin,
            std::int32_t itype, std::int32_t id, std::int32_t& ierr) {
  // Both results are set before any test, so a failed conversion leaves the caller with 0 and not
  // with an older value.
  ierr = 0;
  ans = 0.0f;
  if (itype < 1 || itype > 2) {
    ierr = 1;
    return;
  }
  const auto buf = ibuf.first(std::min<std::size_t>(ibuf.size(), kOldCardColumns));
  const Cols r = on_card(buf.size(), istrt, ifin);
  std::int32_t i = 0;
  unoblk(buf, r.first, r.last, i);
  if (i > r.last) return;  // blank columns are 0 (the same 32 bits for 0 and 0.0)
  if (itype == 1) {
    // An integer must fill the columns from its first character up to the last one: "  12" reads
    // as 12, but "12  " fails because a trailing blank is not a digit.
    uckint(buf, i, r.last, ierr);
    if (ierr != 0) return;
    std::int32_t n = 0;
    unumic(buf, i, r.last, n);
    // The bits are copied, not converted: a 32-bit real cannot hold every integer above 16777216,
    // and the caller reads these bits back as an integer.
    std::memcpy(&ans, &n, 4);
    return;
  }
  std::int32_t kk = 0;
  // This first pass covers the whole range and mainly finds out whether a point occurs. "1.5  "
  // fails at the blank but has kk set, so it goes on to be trimmed; "15  " fails with kk 0 and is
  // refused.
  uckflt(buf, i, r.last, kk, ierr);
  if (ierr != 0 && kk == 0) return;
  // The number ends at the first blank or comma; what follows is not looked at.
  std::int32_t b = 0;
  usrblk(buf, i, r.last, b);
  const std::int32_t e = b - 1;
  // The second pass judges the trimmed number alone and sets kk afresh. "1.2.3" and "1.5E3" are
  // still refused here.
  uckflt(buf, i, e, kk, ierr);
  if (ierr != 0) return;
  std::int32_t n = 0;
  // Implied decimals apply only when no point is punched: "125" with id 2 becomes 1.25, while
  // "12.5" ignores id. A negative id multiplies by a power of ten instead. The widening before the
  // minus sign keeps the lowest 32-bit id from overflowing.
  if (kk == 0) {
    unumic(buf, i, e, n);
    ans = static_cast<float>(n);
    if (id != 0) ans *= pow10(-static_cast<std::int64_t>(id));
    return;
  }
  const std::int32_t p = kk;
  std::int32_t whole = 0;
  // The parts on either side of the point are read separately as integers. In "-2.25" the whole
  // part is -2 and the fraction 25 * 10^-2 = 0.25, which must take the minus sign before the sum
  // gives -2.25. For ".5" or "5." the missing side stays 0.
  if (p > i) unumic(buf, i, p - 1, whole);
  float fraction = 0.0f;
  if (p < e) {
    unumic(buf, p + 1, e, n);
    fraction = static_cast<float>(n) * pow10(-(e - p));
  }
  if (whole < 0) fraction = -fraction;
  ans = static_cast<float>(whole) + fraction;
  // "-0.5": the whole part 0 carries no sign, so the sign is put back here.
  if (ans > 0.0f && holds(at(buf, i), '-')) ans = -ans;
}

void uintfx(std::int32_t& ians, std::int32_t istrt, std::int32_t iend, std::int32_t& istat) {
  float ans = 0.0f;
  std::int32_t ierr = 0;
  ufixed(old_card(), ans, istrt, iend, 1, 0, ierr);
  // The real serves only as a carrier for the integer's 32 bits. The copy is made before the error
  // test, so ians becomes 0 on failure.
  std::memcpy(&ians, &ans, 4);
  istat = 0;
  if (ierr == 0) return;
  istat = 1;
  if (istrt == iend) {
    uio::write(uio_.LP, "('0**ERROR** INTEGER VALUE EXPECTED IN ',                     'COLUMN ',I2,'.')", {istrt});
  } else {
    uio::write(uio_.LP,
               "('0**ERROR** INTEGER VALUE EXPECTED IN ',                     'COLUMNS ',I2,' THROUGH ',I2,'.')",
               {istrt, iend});
  }
}

// ISTAT is left alone on success: callers use it as a flag over several fields.
void urelfx(float& ans, std::int32_t istrt, std::int32_t iend, std::int32_t& istat, std::int32_t id) {
  std::int32_t ierr = 0;
  // A failed conversion still changes ans, which ufixed sets to 0 before it looks at the columns.
  ufixed(old_card(), ans, istrt, iend, 2, id, ierr);
  if (ierr == 0) return;
  istat = 1;
  if (istrt == iend) {
    uio::write(uiox_.LP, "('0**ERROR** REAL VALUE EXPECTED IN COLUMN ',I2,'.')", {istrt});
  } else {
    uio::write(uiox_.LP, "('0**ERROR** REAL VALUE EXPECTED IN COLUMNS ',I2,'-',I2,      '.')", {istrt, iend});
  }
}

void ucklog(std::int32_t is, std::int32_t ie, std::int32_t& num, std::int32_t& ierr) {
  ierr = 0;
  is = std::max(is, 1);
  // The clamped limits replace the arguments, so the count below and the trace line at the end
  // show these and not the caller's values.
  ie = std::min(ie, kOldCardColumns);
  // The second word shows the client's blank word when only four characters are packed.
  std::int32_t value[2] = {udatas_.IBLNK, udatas_.IBLNK};
  if (ie < is) {
    ierr = 1;
  } else {
    // KOUNT lives in the shared block and is set even when the range proves too wide; an empty
    // range leaves it as it was.
    ufreei_.KOUNT = ie - is + 1;
    if (ufreei_.KOUNT > 8) {
      ierr = 1;
    } else {
      upack1(&ufreei_.IBUF[is - 1], value, ufreei_.KOUNT);
      const std::string_view text = word_text(value, 2);
      std::int32_t st_true = 1, st_false = 1;
      // The number of columns decides which spelling is looked for: up to four are compared with
      // the .T. and .F. forms, five to eight with the .TRUE. and .FALSE. forms. A status of 0
      // means a match.
      if (ufreei_.KOUNT >= 5) {
        unamcp(text, kTrue8, st_true);
        if (st_true != 0) unamcp(text, kFalse8, st_false);
      } else {
        st_true = text.substr(0, 4) == kTrue4 ? 0 : 1;
        st_false = text.substr(0, 4) == kFalse4 ? 0 : 1;
      }
      if (st_true == 0) {
        num = 1;
      } else if (st_false == 0) {
        num = 0;
      } else {
        ierr = 1;
      }
    }
  }
  // Tests for exactly 3, so unlike the trace in ufree it stays silent at other positive levels.
  if (udsi_.NOBUG == 3)
    uio::write(uio_.LPD,
               "(' SUBROUTINE UCKLOG EXECUTED, START = ',I2,                 ' END = ',I2,' VALUE = ',2A4,"
               "' IERR = ',I2,' NUM = ',I2)",
               {is, ie, Val::pieces(word_text(value, 2), 4), ierr, num});
}

// ---- column routines ---------------------------------------------------------------

void unoblk(std::span<const std::int32_t> ibuf, std::int32_t i, std::int32_t j, std::int32_t& k) {
  // Anything other than the exact blank word counts as non-blank, a word of zero bits included.
  k = first_col(ibuf, i, j, [](std::int32_t w) { return !holds(w, ' '); });
}
void usrblk(std::span<const std::int32_t> ibuf, std::int32_t i, std::int32_t j, std::int32_t& k) {
  // This pair of characters defines where fields end in ufree and where a real number ends in
  // ufixed, so a change here alters both.
  k = first_col(ibuf, i, j, [](std::int32_t w) { return holds(w, ' ') || holds(w, ','); });
}
void usrast(std::span<const std::int32_t> ibuf, std::int32_t i, std::int32_t j, std::int32_t& k) {
  k = first_col(ibuf, i, j, [](std::int32_t w) { return holds(w, '*'); });
}
void usrdsh(std::span<const std::int32_t> ibuf, std::int32_t i, std::int32_t j, std::int32_t& k) {
  k = first_col(ibuf, i, j, [](std::int32_t w) { return holds(w, '-'); });
}

void usrchr(std::int32_t ichar, std::int32_t is, std::int32_t ie, std::int32_t& ix) {
  // The whole word is compared, so ichar must be a character padded with three blanks, as
  // char_word builds it.
  ix = first_col(old_card(), is, ie, [ichar](std::int32_t w) { return w == ichar; });
  // A miss arrives from first_col as ie + 1 and is turned into 0, the value ufree and field_end
  // test for.
  if (ix > ie) ix = 0;
}

void unumic(std::span<const std::int32_t> ibuf, std::int32_t i, std::int32_t j, std::int32_t& num) {
  const Cols r = on_card(ibuf.size(), i, j);
  std::int32_t c = r.first;
  const bool negative = c <= r.last && holds(at(ibuf, c), '-');
  if (negative) ++c;
  // Wraps as 32-bit arithmetic does; the callers test the columns first.
  std::uint32_t v = 0;
  for (int d; c <= r.last && (d = digit(at(ibuf, c))) >= 0; ++c) v = v * 10u + static_cast<std::uint32_t>(d);
  // The sign is applied in unsigned arithmetic, so "-2147483648" comes out exactly without signed
  // overflow. "2147483648" wraps to the same value.
  num = static_cast<std::int32_t>(negative ? 0u - v : v);
}

void uckint(std::span<const std::int32_t> ibuf, std::int32_t i, std::int32_t j, std::int32_t& ierr) {
  const Cols r = on_card(ibuf.size(), i, j);
  std::int32_t c = r.first;
  if (c <= r.last && holds(at(ibuf, c), '-')) ++c;
  // An empty range and a lone "-" are both refused here, since no column is left for a digit. Size
  // is not tested: a number too long for 32 bits passes and wraps in unumic.
  ierr = c > r.last ? 1 : 0;
  for (; c <= r.last && ierr == 0; ++c)
    if (digit(at(ibuf, c)) < 0) ierr = 1;
}

void uckflt(std::span<const std::int32_t> ibuf, std::int32_t i, std::int32_t j, std::int32_t& kk,
            std::int32_t& ierr) {
  const Cols r = on_card(ibuf.size(), i, j);
  kk = 0;
  ierr = 1;
  std::int32_t c = r.first;
  if (c <= r.last && holds(at(ibuf, c), '-')) ++c;
  // Leaves kk at 0 and ierr at 1 for an empty range or a lone "-".
  if (c > r.last) return;
  for (; c <= r.last; ++c) {
    const std::int32_t w = at(ibuf, c);
    if (digit(w) >= 0) continue;
    // An early return keeps the kk found so far, and ufixed depends on that to tell "1.5 X" from
    // "15 X".
    if (!holds(w, '.') || kk != 0) return;  // the scan stops at a second point or any other character
    kk = c;
  }
  // A lone "." gets this far too; ufixed then finds no digits on either side and returns 0.
  ierr = 0;
}

// Copies four raw bytes with no regard to their type, so reals, integers and characters pass
// unchanged, and the two words may overlap.
void uswitc(const void* j, void* i) { std::memmove(i, j, 4); }

// ---- newer card ----------------------------------------------------------------------

namespace {
// Card column of column IBEG of a field that starts at ISTRT, kept in range.
std::int32_t field_col(std::int32_t istrt, std::int32_t ibeg) {
  // Both numbers count from 1, hence the -1: column 3 of a field that starts at 11 is card column
  // 13. The sum is formed in 64 bits so that extreme arguments are clamped instead of overflowing.
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(std::int64_t{istrt} + ibeg - 1, INT32_MIN, INT32_MAX));
}
// Both ends count, so 3..5 gives 3. A reversed range gives zero or a negative count, which is
// passed on as it is.
std::int32_t col_count(std::int32_t ibeg, std::int32_t iend) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(std::int64_t{iend} - ibeg + 1, INT32_MIN, INT32_MAX));
}
void utl_trace(int level, std::string_view fmt, std::initializer_list<Val> items = {}) {
  if (udebug_.IUTLTR > level) uio::write(udebug_.IOGDB, fmt, items);
}
}  // namespace

void ufinfx(std::int32_t& ians, std::int32_t istrt, std::int32_t ibeg, std::int32_t iend, std::int32_t& istat) {
  utl_trace(1, "(' *** ENTER UFINFX')");
  std::int32_t st = 0;
  ufa2i(new_card(), field_col(istrt, ibeg), col_count(ibeg, iend), ians, 1, uio_.LP, st);
  // Whatever non-zero status the converter returns is reduced to 1 for the caller.
  istat = st != 0 ? 1 : 0;
  if (istat != 0 && udebug_.IUTLDB > 1) {
    if (ibeg == iend) {
      // The columns shown are relative to the field, as the caller gave them, and not absolute
      // card columns.
      uio::write(udebug_.IOGDB, "(' IN UFINFX - INTEGER VALUE EXPECTED IN COLUMN ',I2)", {ibeg});
    } else {
      uio::write(udebug_.IOGDB, "(' IN UFINFX - INTEGER VALUE EXPECTED IN COLUMNS ',I2,        '-',I2)",
                 {ibeg, iend});
    }
  }
  utl_trace(1, "(' *** EXIT UFINFX')");
}

void ufrlfx(float& ans, std::int32_t istrt, std::int32_t ibeg, std::int32_t iend, std::int32_t /*id*/,
            std::int32_t& istat) {
  utl_trace(1, "(' *** ENTER UFRLFX')");
  // ufa2f takes the decimals by reference and may reset them, so it gets a local zero.
  std::int32_t st = 0, ndec = 0;
  ufa2f(new_card(), field_col(istrt, ibeg), col_count(ibeg, iend), ndec, ans, 1, uio_.LP, st);
  istat = st != 0 ? 1 : 0;
  if (istat != 0 && udebug_.IUTLDB > 0) {
    if (ibeg == iend) {
      uio::write(udebug_.IOGDB, "(' IN UFRLFX - REAL VALUE EXPECTED IN COLUMN ',I2)", {ibeg});
    } else {
      uio::write(udebug_.IOGDB, "(' IN UFRLFX - REAL VALUE EXPECTED IN COLUMNS ',I2,'-',I2)", {ibeg, iend});
    }
  }
  utl_trace(1, "(' *** EXIT UFRLFX')");
}

void ufpack(std::int32_t npack, void* packed, std::int32_t istrt, std::int32_t ibeg, std::int32_t iend,
            std::int32_t& istat) {
  if (udebug_.IUTLTR > 1) uio::write_list(udebug_.IOGDB, {"ENTER UFPACK"});
  istat = 0;
  if (npack == 0) {
    istat = 2;
  } else {
    // A capacity given in characters is rounded down to whole words: -10 gives 2 words, so 8
    // characters can be used.
    const std::int64_t mpack = npack > 0 ? std::int64_t{npack} : -std::int64_t{npack} / 4;
    char* out = static_cast<char*>(packed);
    // The full capacity is blanked before the size test. When the text does not fit, the caller
    // therefore gets blanks with status 1, not a shortened text.
    std::memset(out, ' ', static_cast<std::size_t>(4 * mpack));
    const std::int64_t length = std::int64_t{iend} - ibeg + 1;
    // Rounds the character count up to words: 5 columns give (4 + 4) / 4 = 2, and 4 columns give
    // (3 + 4) / 4 = 1.
    const std::int64_t nwords = (std::int64_t{iend} - ibeg + 4) / 4;
    if (udebug_.IUTLDB > 1)
      uio::write_list(udebug_.IOGDB, {"LENGTH=", length, " NWORDS=", nwords, " MPACK=", mpack});
    if (mpack < nwords) {
      istat = 1;
    } else {
      // Columns off the card read as blanks.
      const std::int64_t first = std::int64_t{istrt} + ibeg - 1;
      // A reversed range has a length of zero or less, so nothing is copied and the blanks set
      // above are the result.
      for (std::int64_t n = 0; n < length; ++n) {
        const std::int64_t c = first + n;
        out[n] = c >= 1 && c <= kNewCardColumns ? ufreex_.ICDBUF[c - 1] : ' ';
      }
    }
  }
  if (udebug_.IUTLTR > 1) uio::write_list(udebug_.IOGDB, {"EXIT UFPACK"});
}

void uschbf(const void* ichr, std::int32_t istrt, std::int32_t iend, std::int32_t& icol) {
  const char want = first_char(ichr);
  icol = 0;
  const Cols r = on_card(sizeof(ufreex_.ICDBUF), istrt, iend);
  for (std::int32_t c = r.first; c <= r.last; ++c) {
    const char have = ufreex_.ICDBUF[c - 1];
    if (udebug_.IUTLDB > 4)
      uio::write(udebug_.IOGDB, "(' ICDBUF(I)=',A,3X,'XCHR=',A)", {std::string_view(&have, 1), std::string_view(&want, 1)});
    if (have == want) {
      icol = c;
      break;
    }
  }
  utl_trace(2, "(' *** EXIT USCHBF : ICHR=',A4,3X,'ISTRT=',I3,3X,             'IEND=',I3,3X,'ICOL=',I3)",
            {word_text(ichr, 1), istrt, iend, icol});
}

void uschfl(const void* ichr, std::int32_t ifield, std::int32_t& icol) {
  const char want = first_char(ichr);
  icol = 0;
  // The limit of 50 holds whatever NFIELD says, so a wrong count in the shared block cannot lead
  // to an index beyond it.
  if (ifield >= 1 && ifield <= ufreex_.NFIELD && ifield <= 50) {
    const std::int32_t strt = ufreex_.IFSTRT[ifield - 1];
    const Cols r = on_card(sizeof(ufreex_.ICDBUF), strt, ufreex_.IFSTOP[ifield - 1]);
    for (std::int32_t c = r.first; c <= r.last; ++c) {
      const char have = ufreex_.ICDBUF[c - 1];
      if (udebug_.IUTLDB > 4)
        uio::write(udebug_.IOGDB, "(' ICDBUF(I:I)=',A,3X,'XCHR=',A)",
                   {std::string_view(&have, 1), std::string_view(&want, 1)});
      if (have == want) {
        // Counted from the field's recorded start, not from the clamped one: with a start of 11, a
        // match in card column 13 gives 3.
        icol = c - strt + 1;
        break;
      }
    }
  }
  if (udebug_.IUTLDB > 2)
    uio::write(udebug_.IOGDB, "(' *** EXIT USCHFL : ICHR=',A4,3X,'IFIELD=',I3,3X,            'ICOL=',I3)",
               {word_text(ichr, 1), ifield, icol});
}

void upackn(std::int32_t len, const std::int32_t* unpked, std::int32_t nchar, void* packed, std::int32_t& istat) {
  utl_trace(1, "(' *** ENTER UPACKN')");
  istat = 0;
  // With a length of zero or less, packed is left untouched and the status is 0.
  if (len > 0) {
    std::int64_t n = len;
    // Capacity is worked out in 64 bits so that the product cannot overflow. For 10 characters
    // into 2 words, n drops to 8 and the status is 1; a negative nchar gives n = 0.
    if (4 * std::int64_t{nchar} < len) {
      istat = 1;
      n = std::max<std::int64_t>(0, 4 * std::int64_t{nchar});
    }
    char* out = static_cast<char*>(packed);
    for (std::int64_t c = 0; c < n; ++c) out[c] = first_char(&unpked[c]);
    // Blanks are added only up to the end of the last word used: 5 characters fill 8 bytes. Any
    // further words of packed keep their old contents.
    const std::int64_t filled = (n + 3) / 4 * 4;
    std::memset(out + n, ' ', static_cast<std::size_t>(filled - n));
    if (udebug_.IUTLDB > 1)
      uio::write(udebug_.IOGDB, "(' PACKED=',100A1)",
                 {Val::pieces(std::string_view(out, static_cast<std::size_t>(filled)), 1)});
  }
  utl_trace(1, "(' *** EXIT UPACKN : ISTAT=',I2)", {istat});
}

}  // namespace volmar::cardio

using namespace volmar::cardio;

namespace {
// The older card routines see the caller's array as one card.
std::span<const std::int32_t> card_of(const std::int32_t* ibuf) { return {ibuf, kOldCardColumns}; }
}  // namespace

extern "C" {

// These entry points follow the usual Fortran calling convention, a trailing underscore and
// arguments passed by address, so the pointers must not be null.
void ufree_(const int32_t* ibcol, const int32_t* iecol) { ufree(*ibcol, *iecol); }
void ufixed_(const int32_t* ibuf, void* ans, const int32_t* istrt, const int32_t* ifin, const int32_t* itype,
             const int32_t* id, int32_t* ierr) {
  // The answer may be an integer or a real on the caller's side, so it is built in a local real
  // and its four bytes are copied out unchanged.
  float a = 0.0f;
  ufixed(card_of(ibuf), a, *istrt, *ifin, *itype, *id, *ierr);
  std::memcpy(ans, &a, 4);
}
void uintfx_(int32_t* ians, const int32_t* istrt, const int32_t* iend, int32_t* istat) {
  uintfx(*ians, *istrt, *iend, *istat);
}
void urelfx_(float* ans, const int32_t* istrt, const int32_t* iend, int32_t* istat, const int32_t* id) {
  urelfx(*ans, *istrt, *iend, *istat, *id);
}
void ucklog_(const int32_t* is, const int32_t* ie, int32_t* num, int32_t* ierr) { ucklog(*is, *ie, *num, *ierr); }
// The span assumes 80 words whatever the length of the caller's array, and clamping works against
// that figure. With a shorter array, the caller must keep the column range inside it.
void unoblk_(const int32_t* ibuf, const int32_t* i, const int32_t* j, int32_t* k) { unoblk(card_of(ibuf), *i, *j, *k); }
void usrblk_(const int32_t* ibuf, const int32_t* i, const int32_t* j, int32_t* k) { usrblk(card_of(ibuf), *i, *j, *k); }
void usrast_(const int32_t* ibuf, const int32_t* i, const int32_t* j, int32_t* k) { usrast(card_of(ibuf), *i, *j, *k); }
void usrdsh_(const int32_t* ibuf, const int32_t* i, const int32_t* j, int32_t* k) { usrdsh(card_of(ibuf), *i, *j, *k); }
void usrchr_(const int32_t* ichar, const int32_t* is, const int32_t* ie, int32_t* ix) {
  // No array is passed, since the search always runs over the shared older card.
  usrchr(*ichar, *is, *ie, *ix);
}
void unumic_(const int32_t* ibuf, const int32_t* i, const int32_t* j, int32_t* num) {
  unumic(card_of(ibuf), *i, *j, *num);
}
void uckint_(const int32_t* ibuf, const int32_t* i, const int32_t* j, int32_t* ierr) {
  uckint(card_of(ibuf), *i, *j, *ierr);
}
void uckflt_(const int32_t* ibuf, const int32_t* i, const int32_t* j, int32_t* kk, int32_t* ierr) {
  uckflt(card_of(ibuf), *i, *j, *kk, *ierr);
}
void uswitc_(const void* j, void* i) { uswitc(j, i); }
void ufinfx_(int32_t* ians, const int32_t* istrt, const int32_t* ibeg, const int32_t* iend, int32_t* istat) {
  ufinfx(*ians, *istrt, *ibeg, *iend, *istat);
}
void ufrlfx_(float* ans, const int32_t* istrt, const int32_t* ibeg, const int32_t* iend, const int32_t* id,
             int32_t* istat) {
  ufrlfx(*ans, *istrt, *ibeg, *iend, *id, *istat);
}
void ufpack_(const int32_t* npack, void* packed, const int32_t* istrt, const int32_t* ibeg, const int32_t* iend,
             int32_t* istat) {
  ufpack(*npack, packed, *istrt, *ibeg, *iend, *istat);
}
void uschbf_(const void* ichr, const int32_t* istrt, const int32_t* iend, int32_t* icol) {
  uschbf(ichr, *istrt, *iend, *icol);
}
void uschfl_(const void* ichr, const int32_t* ifield, int32_t* icol) { uschfl(ichr, *ifield, *icol); }
void upackn_(const int32_t* len, const int32_t* unpked, const int32_t* nchar, void* packed, int32_t* istat) {
  upackn(*len, unpked, *nchar, packed, *istat);
}

}  // extern "C"
