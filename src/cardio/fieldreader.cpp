// The free-format field reader and the card echo.
//
// One call of ugtfld hands out one field of the current card, reading cards as
// needed. The reader keeps no position of its own: the caller's NFLD and ISTRT
// carry it from call to call, and the card with its field table stays in
// UFREEX between calls.
#include "cardio/fieldreader.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "cardio/dates.hpp"
#include "cardio/numbers.hpp"
#include "cardio/strings.hpp"
#include "frame/errors.hpp"
#include "frame/pages.hpp"
#include "frame/words.hpp"
#include "platform/fields.hpp"
#include "platform/uio.hpp"
#include "volmar/fieldreader.h"
#include "volmar/records.h"

namespace volmar::cardio {

namespace {

using uio::Val;

constexpr char kQuote = '\'';
constexpr std::int32_t kMstrng = 80;    // the work string of a field's text
constexpr std::int32_t kTableSize = 50; // field slots of UFREEX
constexpr std::int32_t kBufSize = 100;  // columns of ICDBUF
constexpr std::size_t kCard = 80;       // columns of a card image

// ICDBUF column c (1-based).
char& col(std::int32_t c) { return ufreex_.ICDBUF[c - 1]; }

// Field slots in use: MAXFLD kept within the table.
std::int32_t max_fields() { return std::clamp(ufreex_.MAXFLD, 1, kTableSize); }

// NFIELD as an index bound, whatever a client stored there.
std::int32_t field_count() { return std::clamp(ufreex_.NFIELD, 0, kTableSize); }

// Words of CHAR that the debug and result lines show for a capacity LCHAR.
std::size_t shown_chars(std::int32_t lchar, std::size_t available) {
  const std::int64_t words = lchar > 0 ? lchar : -static_cast<std::int64_t>(lchar) / 4;
  return std::min<std::size_t>(static_cast<std::size_t>(words) * 4, available / 4 * 4);
}

// The 20A4 lines show at most 20 words: a longer list would make the format
// revert to its integer field with a word, which ends the run. The reader's
// text is at most 80 characters, so nothing of it is lost.
constexpr std::size_t kLineChars = 20 * 4;

// The text and number routines this reader calls print their trace and debug
// lines above level 1. Below it their only effect is their result, so a result
// that is certain is taken without the call: the reader meets every field.
bool quiet() { return !tracing(1) && !debugging(1); }

// Whether every character of TEXT may stand in a number ("." for reals):
// a text with any other character is no number to the converters.
// Character classes of the field text, one table lookup per character: the
// number screens' bits, and which of the six special characters it is.
// kPlainInt: a digit or a sign, the characters of an integer that reads the
// same as a real (a blank is ignored in an integer but a zero in a real).
// kNoBlank and kNoSign: of the number characters, all but the blank, and all
// but the signs (a text without them reads the same without the screen).
enum : std::uint8_t { kIntChar = 1, kRealChar = 2, kPlainInt = 4, kNoBlank = 8, kNoSign = 16 };
enum Special : std::uint8_t { kNone, kAmp, kAt, kLpar, kRpar, kEqual, kAsk, kSpecials };

// Of the split: what ends a field, and the quote.
enum : std::uint8_t { kEnds = 1, kQuoteChar = 2 };

constexpr std::uint8_t kAllBits = kIntChar | kRealChar | kPlainInt | kNoBlank | kNoSign;

struct CharClasses {
  std::array<std::uint8_t, 256> screen{}, special{}, split{};
  // The screen bits a character lacks, and above them a bit for the special
  // character (bit s - 1 for kind s): a text's marks are the OR of its characters'.
  std::array<std::uint16_t, 256> marks{};
  std::array<char, kSpecials> special_char{};  // the character of each kind
  constexpr CharClasses() {
    split[' '] = split[','] = kEnds;
    split['\''] = kQuoteChar;
    for (char c : std::string_view("0123456789"))
      screen[static_cast<unsigned char>(c)] = kIntChar | kRealChar | kPlainInt | kNoBlank | kNoSign;
    screen['+'] = screen['-'] = kIntChar | kRealChar | kPlainInt | kNoBlank;
    screen[' '] = kIntChar | kRealChar | kNoSign;
    screen['.'] = kRealChar | kNoBlank | kNoSign;
    special['&'] = kAmp;
    special['@'] = kAt;
    special['('] = kLpar;
    special[')'] = kRpar;
    special['='] = kEqual;
    special['*'] = kAsk;
    for (std::size_t c = 0; c < 256; ++c) {
      const unsigned kind_bit = special[c] ? 1u << (special[c] - 1) : 0u;
      marks[c] = static_cast<std::uint16_t>((kAllBits & ~screen[c]) | kind_bit << 8);
      if (special[c]) special_char[special[c]] = static_cast<char>(c);
    }
  }
};
constexpr CharClasses kClasses;

// The screen bits that every character of TEXT has.
std::uint8_t screen_bits(std::string_view text) {
  std::uint8_t all = kAllBits;
  for (char c : text) all &= kClasses.screen[static_cast<unsigned char>(c)];
  return all;
}

// memcpy for a field's text: most are short, and two overlapping moves of a
// known size copy them without a call.
[[gnu::always_inline]] inline void copy_text(char* to, const char* from, std::size_t n) {
  if (n > 16) {
    std::memcpy(to, from, n);
  } else if (n >= 8) {
    std::memcpy(to, from, 8);
    std::memcpy(to + n - 8, from + n - 8, 8);
  } else if (n >= 4) {
    std::memcpy(to, from, 4);
    std::memcpy(to + n - 4, from + n - 4, 4);
  } else {
    for (std::size_t i = 0; i < n; ++i) to[i] = from[i];
  }
}

[[gnu::cold]] void uffind_error(std::string_view fmt, std::initializer_list<Val> items) {
  std::int32_t none = -1;
  frame::ueror(uiox_.LP, 2, none);
  uio::write(uiox_.LP, fmt, items);
}

// Records a field of columns start..end (end = start - 1 for a null field);
// fields beyond the table's `slots` (MAXFLD) are not kept.
[[gnu::always_inline]] inline bool record_field(std::int32_t start, std::int32_t end, std::int32_t slots) {
  const std::int32_t n = ufreex_.NFIELD;
  if (n >= slots) return false;
  ufreex_.NFIELD = n + 1;
  ufreex_.IFSTRT[n] = start;
  ufreex_.IFSTOP[n] = end;
  return true;
}

[[gnu::cold]] void field_debug(std::int32_t start, std::int32_t end) {
  trace_fmt("(' NFIELD=',I2,3X,'IBEGIN=',I2,3X,'IEND=',I2,3X,              'NFLDNQ=',I2)",
            {ufreex_.NFIELD, start, end, ufreex_.NFLDNQ});
}

// Columns of a card copy as bits (bit i for column i + 1): which are blank,
// commas, quotes.
constexpr std::size_t kMaskColumns = 128;
struct ColumnMasks {
  std::uint64_t blank[2], comma[2], quote[2];
};

// Columns past a card's width are looked at only when `last` reaches past it;
// otherwise their bits stay clear (the split counts them blank).
ColumnMasks column_masks(const char* card, std::int32_t last) {
  ColumnMasks m{};
#if defined(__SSE2__)
  const __m128i blank = _mm_set1_epi8(' '), comma = _mm_set1_epi8(','), quote = _mm_set1_epi8(kQuote);
  const auto block = [&](std::size_t i) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(card + i));
    const auto at = [i](int bits) { return static_cast<std::uint64_t>(static_cast<std::uint16_t>(bits)) << (i % 64); };
    m.blank[i / 64] |= at(_mm_movemask_epi8(_mm_cmpeq_epi8(v, blank)));
    m.comma[i / 64] |= at(_mm_movemask_epi8(_mm_cmpeq_epi8(v, comma)));
    m.quote[i / 64] |= at(_mm_movemask_epi8(_mm_cmpeq_epi8(v, quote)));
  };
#pragma GCC unroll 5
  for (std::size_t i = 0; i < kCard; i += 16) block(i);
  if (last > static_cast<std::int32_t>(kCard)) {
#pragma GCC unroll 3
    for (std::size_t i = kCard; i < kMaskColumns; i += 16) block(i);
  }
#else
  (void)last;
  for (std::size_t i = 0; i < kMaskColumns; ++i) {
    const std::uint64_t bit = std::uint64_t{1} << (i % 64);
    if (card[i] == ' ') m.blank[i / 64] |= bit;
    if (card[i] == ',') m.comma[i / 64] |= bit;
    if (card[i] == kQuote) m.quote[i / 64] |= bit;
  }
#endif
  return m;
}

// The first column at or after column c whose bit is set (kMaskColumns + 1 when none).
[[gnu::always_inline]] inline std::int32_t next_column(const std::uint64_t (&mask)[2], std::int32_t c) {
  constexpr auto kNone = static_cast<std::int32_t>(kMaskColumns) + 1;
  const auto i = static_cast<std::uint32_t>(c - 1);
  const auto at = [](std::uint32_t from, std::uint64_t bits) {
    return static_cast<std::int32_t>(from + static_cast<std::uint32_t>(std::countr_zero(bits))) + 1;
  };
  if (i < 64) {
    if (const std::uint64_t low = mask[0] >> i) return at(i, low);
    return mask[1] ? at(64, mask[1]) : kNone;
  }
  if (i >= kMaskColumns) return kNone;
  const std::uint64_t high = mask[1] >> (i - 64);
  return high ? at(i, high) : kNone;
}

// Whether a bit is set in columns a..b-1.
bool any_column(const std::uint64_t (&mask)[2], std::int32_t a, std::int32_t b) {
  return a < b && next_column(mask, a) < b;
}

// The split proper over columns first..last (within ICDBUF).
void split_columns(std::int32_t first, std::int32_t last, std::int32_t& istat) {
  ufreex_.NFLDNQ = 0;
  ufreex_.NFIELD = 0;
  // Every byte 0xFF is -1 in each slot. The whole table in stores of a known
  // size: a string instruction of a size known only at run time starts slowly.
  const std::int32_t nslots = max_fields();
  const auto clear_slots = [](std::int32_t* slot, std::size_t n) { std::memset(slot, 0xFF, n * sizeof *slot); };
  if (nslots == kTableSize) {
    clear_slots(ufreex_.IFTYPE, kTableSize);
    clear_slots(ufreex_.IFSTRT, kTableSize);
    clear_slots(ufreex_.IFSTOP, kTableSize);
  } else {
    clear_slots(ufreex_.IFTYPE, static_cast<std::size_t>(nslots));
    clear_slots(ufreex_.IFSTRT, static_cast<std::size_t>(nslots));
    clear_slots(ufreex_.IFSTOP, static_cast<std::size_t>(nslots));
  }
  // The card is scanned in a copy: the table's stores cannot change it.
  std::array<char, kMaskColumns> card;
  std::memcpy(card.data(), ufreex_.ICDBUF, kBufSize);
  std::memset(card.data() + kBufSize, ' ', kMaskColumns - kBufSize);
  const auto col = [&card](std::int32_t c) { return card[static_cast<std::size_t>(c - 1)]; };
  ColumnMasks masks = column_masks(card.data(), last);
  // Columns after `last` count as blank: a blank after it ends the field that
  // runs up to it.
  for (std::size_t w = 0; w < 2; ++w) {
    const auto from = static_cast<std::int32_t>(w * 64);
    const std::uint64_t kept = last >= from + 64 ? ~std::uint64_t{0}
                               : last <= from   ? 0
                                                : (std::uint64_t{1} << (last - from)) - 1;
    masks.blank[w] |= ~kept;
    masks.comma[w] &= kept;
    masks.quote[w] &= kept;
  }
  const std::uint64_t ends[2] = {masks.blank[0] | masks.comma[0], masks.blank[1] | masks.comma[1]};
  const std::uint64_t filled_cols[2] = {~masks.blank[0], ~masks.blank[1]};
  // Blanks after the last field start nothing: the scan for fields stops at
  // the last non-blank column (a quoted text still runs to `last`).
  std::int32_t filled = 0;
  for (int w = 1; w >= 0 && filled == 0; --w)
    if (filled_cols[w]) filled = w * 64 + 64 - std::countl_zero(filled_cols[w]);
  filled = std::min(filled, last);

  // The debug switch is tested once; the comma flag is kept here and stored
  // at the end (nothing in the loop reads it from the record).
  const bool debug = debugging(0);
  std::int32_t pfcoma = ufreex_.PFCOMA;
  std::int32_t j = first;
  while ((j = next_column(filled_cols, j)) <= filled) {
    if (col(j) == ',') {
      if (!pfcoma) {
        pfcoma = 1;  // the comma closes the field before it
      } else if (record_field(j, j - 1, nslots) && debug) {
        field_debug(j, j - 1);
      }
      ++j;
      continue;
    }
    // A field: up to the first blank or comma, or through its closing quote.
    std::int32_t s = next_column(ends, j);
    bool unclosed = false;
    if (any_column(masks.quote, j, s)) {
      // From the opening quote to the next quote not doubled, quote by quote.
      // (Folded into one loop condition it compiles to more instructions.)
      std::int32_t k = next_column(masks.quote, next_column(masks.quote, j) + 1);
      bool closed = false;
      while (k <= last) {
        if (k + 1 <= last && col(k + 1) == kQuote) {
          k = next_column(masks.quote, k + 2);  // a doubled quote inside the text
          continue;
        }
        closed = true;
        break;
      }
      if (closed) {
        s = k + 1;
      } else {
        s = last + 1;
        unclosed = true;
        istat = 1;
      }
    }
    // The separator column is consumed, whatever it holds.
    pfcoma = s <= last && col(s) == ',';
    if (record_field(j, s - 1, nslots)) {
      if (unclosed) ufreex_.NFLDNQ = ufreex_.NFIELD;
      if (debug) field_debug(j, s - 1);
    }
    j = s + 1;
  }
  ufreex_.PFCOMA = pfcoma;
}

}  // namespace

// ---- splitting ------------------------------------------------------------------

[[gnu::hot]] void uffind(std::int32_t istrt, std::int32_t istop, std::int32_t& istat) {
  if (tracing(0)) trace_fmt("(' *** ENTER UFFIND : ISTRT=',I2,3X,'ISTOP=',I3)", {istrt, istop});
  istat = 0;
  bool bad = false;
  if (istrt <= 0) {
    uffind_error("('+*** ERROR - IN UFFIND - VALUE OF FIRST COLUMN TO BE ',     'PROCESSED (',I3,') IS NOT GREATER "
                 "THAN ZERO.')",
                 {istrt});
    bad = true;
  }
  if (istop <= 0) {
    uffind_error("('+*** ERROR - IN UFFIND - VALUE OF LAST COLUMN TO BE ',      'PROCESSED (',I3,') IS NOT GREATER "
                 "THAN ZERO.')",
                 {istop});
    bad = true;
  }
  if (!bad && istop < istrt) {
    uffind_error("('+*** ERROR - IN UFFIND - VALUE OF LAST COLUMN TO BE ',      'PROCESSED (',I3,') IS NOT GREATER "
                 "THAN FIRST (',I3,').')",
                 {istop, istrt});
    bad = true;
  }
  // The buffer ends at column 100: columns beyond it hold nothing to split.
  if (!bad) split_columns(istrt, std::min(istop, kBufSize), istat);
  if (tracing(0)) trace_fmt("(' *** EXIT UFFIND - ISTAT=',I2)", {istat});
}

void ufibuf(std::string_view ichr, std::int32_t istrt, std::int32_t iend, std::int32_t& icol) {
  const char want = ichr.empty() ? ' ' : ichr[0];
  icol = 0;
  const std::int32_t first = std::max(istrt, 1), last = std::min(iend, kBufSize);
  for (std::int32_t c = first; c <= last; ++c) {
    if (debugging(1))
      trace_fmt("(' ICDBUF(I:I)=',A1,3X,'ICHR=',A1)", {std::string_view(&col(c), 1), ichr.substr(0, 1)});
    if (col(c) == want) {
      icol = c;
      break;
    }
  }
  if (tracing(1))
    trace_fmt("(' *** EXIT UFIBUF : ICHR=',A1,3X,'ISTRT=',I3,3X,             'IEND=',I3,3X,'ICOL=',I3)",
              {ichr.substr(0, 1), istrt, iend, icol});
}

// ---- echo -----------------------------------------------------------------------

void uprcr2(std::int32_t nspace, std::int32_t iform, std::int32_t npunit, std::string_view card, std::int32_t ncard) {
  if (tracing(0))
    trace_list({"*** ENTER UPRCR2 - NSPACE=", nspace, " IFORM=", iform, " NPUNIT=", npunit, " NCARD=", ncard});
  const std::int32_t spacing = std::max(nspace, 0);
  const std::int32_t nlines = spacing + 1;
  if (tracing(0)) trace_list({"NLINES=", nlines});
  std::int32_t full = 0;
  frame::ulinel(npunit, nlines, full);
  if (full == 1) frame::upage(npunit);
  frame::uline(npunit, nlines);

  std::array<char, kCard> image;
  image.fill(' ');
  std::copy_n(card.begin(), std::min(card.size(), kCard), image.begin());
  const std::string_view body(image.data(), 72), tail(image.data() + 72, 8);
  const bool tail_blank = trimmed_length(tail) == 0;

  const std::int32_t unit = npunit < 0 ? -npunit : npunit;
  for (std::int32_t i = 0; spacing > 1 && i < spacing; ++i) uio::write(unit, "(' ')");
  // The first literal is the control character: "0" gives the one blank line.
  const bool one_blank = spacing == 1;
  if (!tail_blank)
    uio::write(unit, one_blank ? "('0',10('>'),2X,A,A,2X,20('<'))" : "(' ',10('>'),2X,A,A,2X,20('<'))", {body, tail});
  else if (ncard != 0)
    uio::write(unit, one_blank ? "('0',10('>'),2X,A,I8,2X,20('<'))" : "(' ',10('>'),2X,A,I8,2X,20('<'))",
               {body, ncard});
  else
    uio::write(unit, one_blank ? "('0',10('>'),2X,A,8X,2X,20('<'))" : "(' ',10('>'),2X,A,8X,2X,20('<'))", {body});
  if (tracing(0)) trace_list({"*** EXIT  UPRCR2"});
}

void uprcrd(std::int32_t npunit) {
  if (tracing(0))
    trace_list({"*** ENTER UPRCRD - NPUNIT=", npunit, " IPRTCD=", ufreex_.IPRTCD, " ICDSPC=", ufreex_.ICDSPC,
                " NRDCRD=", ufreex_.NRDCRD});
  if (ufreex_.IPRTCD == 0) {
    uprcr2(ufreex_.ICDSPC, 1, npunit, std::string_view(ufreex_.ICDBUF, kBufSize), ufreex_.NRDCRD);
    ufreex_.IPRTCD = 1;
  }
  if (tracing(0)) trace_list({"*** EXIT  UPRCRD"});
}

// ---- status messages and result lines ------------------------------------------

void ufldst(std::int32_t nfld, std::int32_t /*istrt*/, std::int32_t length, std::int32_t /*itype*/,
            std::int32_t /*nrep*/, std::int32_t /*integr*/, float /*real*/, std::int32_t lchar,
            std::string_view /*chr*/, std::int32_t /*llpar*/, std::int32_t /*lrpar*/, std::int32_t /*lask*/,
            std::int32_t /*latsgn*/, std::int32_t /*lamps*/, std::int32_t /*lequal*/, std::int32_t istat,
            std::int32_t& numerr, std::int32_t& numwrn) {
  const std::int32_t lp = uiox_.LP;
  switch (istat) {
    case 0:
      break;
    case 1:
      frame::uline(lp, 2);
      uio::write(lp, "('0*** NOTE - NULL FIELD FOUND IN CARD FIELD ',I2,'.')", {nfld});
      break;
    case 2:
      frame::ueror(lp, 1, numerr);
      uio::write(lp,
                 "('+*** ERROR - NOT ENOUGH ROOM IN VARIABLE TO HOLD ',         'CHARACTER STRING FOUND IN CARD "
                 "FIELD ',I2,'.')",
                 {nfld});
      frame::uline(lp, 1);
      uio::write(lp,
                 "(T14,'LENGTH OF FIELD IS ',I2,' CHARACTERS. ',                'DIMENSION OF CHARACTER STRING "
                 "VARIABLE IS ',I3,'.')",
                 {length, static_cast<std::int32_t>(std::min<std::int64_t>(std::abs(std::int64_t{lchar}), INT32_MAX))});
      break;
    case 3:
      frame::uline(lp, 2);
      uio::write(lp, "('0*** NOTE - END OF INPUT ENCOUNTERED.')");
      break;
    case 4:
      frame::ueror(lp, 1, numerr);
      uio::write(lp, "('+*** ERROR - INVALID VALUE FOR REPEAT FACTOR FOUND IN ',    'CARD FIELD ',I2,'.')", {nfld});
      break;
    case 5:
      frame::uline(lp, 2);
      uio::write(lp, "('0*** NOTE - VALID DATE FIELD FOUND IN CARD FIELD ',I2,      '.')", {nfld});
      break;
    case 6:
      frame::ueror(lp, 1, numerr);
      uio::write(lp, "('+*** ERROR - ENDING QUOTE NOT FOUND FOR CHARACTER ',        'STRING IN CARD FIELD ',I2,'.')",
                 {nfld});
      uprcrd(lp);
      break;
    default:
      frame::uwarn(lp, 1, numwrn);
      uio::write(lp, "('+*** WARNING - IN UFLDST - STATUS CODE NOT RECOGNZED : ',   I3)", {istat});
      break;
  }
}

void uprfld(std::int32_t nfld, std::int32_t istrt, std::int32_t length, std::int32_t itype, std::int32_t nrep,
            std::int32_t integr, float real, std::int32_t lchar, std::string_view chr, std::int32_t llpar,
            std::int32_t lrpar, std::int32_t lask, std::int32_t latsgn, std::int32_t lamps, std::int32_t lequal,
            std::int32_t istat) {
  if (tracing(0)) trace_list({"*** ENTER UPRFLD"});
  const std::int32_t lp = uiox_.LP;
  frame::uline(lp, 1);
  uio::write(lp,
             "(' NFLD=',I2,3X,'ISTRT=',I2,3X,'LENGTH=',I2,3X,               'ITYPE=',I2,3X,'INTEGR=',I11,3X,"
             "'REAL=',G15.5)",
             {nfld, istrt, length, itype, integr, real});
  frame::uline(lp, 1);
  uio::write(lp, "(' LCHAR=',I3,3X,'CHAR=',20A4)",
             {lchar, Val::pieces(chr.substr(0, std::min(shown_chars(lchar, chr.size()), kLineChars)), 4)});
  frame::uline(lp, 1);
  uio::write(lp,
             "(' NREP=',I3,3X,' LLPAR=',I2,3X,'LRPAR=',I2,3X,               'LASK=',I2,3X,'LATSGN=',I2,3X,"
             "'LAMPS=',I2,3X,                     'LEQUAL=',I2,3X,'ISTAT=',I2,3X,'NRDCRD=',I3)",
             {nrep, llpar, lrpar, lask, latsgn, lamps, lequal, istat, ufreex_.NRDCRD});
  if (tracing(0)) trace_list({"*** EXIT UPRFLD"});
}

// ---- the reader -------------------------------------------------------------------

namespace {

// The trace and debug switches of a call. With both off (the usual run) they
// are constants, and the reader is compiled without their tests.
template <bool Switches>
struct SwitchState {
  // Tested once per call: nothing the reader calls changes them.
  const bool debug_ = debugging(0), quiet_ = quiet();
};
template <>
struct SwitchState<false> {
  static constexpr bool debug_ = false, quiet_ = true;
};

// Whether every trace and debug switch is off.
[[gnu::always_inline]] inline bool switches_off() { return (ucmdbx_.ICMTRC <= 0) & (ucmdbx_.ICMDBG <= 0); }

// One call of the reader: its arguments and working values.
template <bool Switches>
class FieldCall : SwitchState<Switches> {
  using SwitchState<Switches>::debug_;
  using SwitchState<Switches>::quiet_;

 public:
  FieldCall(std::int32_t iread, std::int32_t lmxcrd, std::int32_t maxcrd, std::string_view icards,
            std::int32_t& nfld, std::int32_t& istrt, std::int32_t& length, std::int32_t& itype, std::int32_t& nrep,
            std::int32_t& integr, float& real, std::int32_t lchar, FixedText chr, std::int32_t& llpar,
            std::int32_t& lrpar, std::int32_t& lask, std::int32_t& latsgn, std::int32_t& lamps, std::int32_t& lequal,
            std::int32_t& istat)
      : iread_(iread), lmxcrd_(lmxcrd), maxcrd_(maxcrd), icards_(icards), nfld_(nfld), istrt_(istrt),
        length_(length), itype_(itype), nrep_(nrep), integr_(integr), real_(real), lchar_(lchar),
        chr_(chr.data(), std::min(char_capacity(lchar), chr.size())), llpar_(llpar), lrpar_(lrpar), lask_(lask),
        latsgn_(latsgn), lamps_(lamps), lequal_(lequal), istat_(istat) {}

  void run();

 private:
  void run_body();
  enum class Next { Read, Split, Exhausted, Examine, Done };

  inline void clear_outputs();
  Next read_card();
  Next end_of_input();
  Next split();
  Next examine();
  // Quoted text from the opening quote at column `open` to the closing quote
  // at or before column ie_, doubled quotes reduced to one, into the work
  // string; is_, ie_ and length_ then describe the text.
  void take_quoted(std::int32_t open);
  void type_text();
  void check_date(std::string_view text);
  std::string_view text() const { return {strng_.data(), static_cast<std::size_t>(std::max(length_, 0))}; }
  std::int32_t position(std::string_view what) const {
    return uindex(text(), length_, what, static_cast<std::int32_t>(what.size()));
  }
  // The six positions in one pass over the text.
  void find_specials();

  const std::int32_t iread_, lmxcrd_, maxcrd_;
  const std::string_view icards_;
  std::int32_t &nfld_, &istrt_, &length_, &itype_, &nrep_, &integr_;
  float& real_;
  const std::int32_t lchar_;
  const FixedText chr_;  // MCHAR characters
  std::int32_t &llpar_, &lrpar_, &lask_, &latsgn_, &lamps_, &lequal_, &istat_;

  // Working values, left unset here: run sets the first three, examine the
  // field's (before any use), find_specials the positions and screen bits.
  std::int32_t iproc_, kprcrd_;
  bool noread_;
  std::int32_t is_, ie_;  // card columns of the field's text
  bool second_pass_, quoted_value_;  // quoted_value_: the value after "*" was quoted
  std::array<char, kMstrng> strng_;  // read only as far as written
  bool found_;  // positions and screen bits below are those of the text
  std::int32_t amp_, at_, lpar_, rpar_, equal_, ask_;
  std::uint8_t text_bits_;
};

template <bool Switches>
[[gnu::always_inline]] inline void FieldCall<Switches>::find_specials() {
  // The screen of the whole text on the way; most texts hold no special character.
  const std::int32_t length = length_;
  std::uint16_t marks = 0;
#pragma GCC unroll 4
  for (std::int32_t i = 0; i < length; ++i)
    marks |= kClasses.marks[static_cast<unsigned char>(strng_[static_cast<std::size_t>(i)])];
  const unsigned kinds = marks >> 8;  // a bit for each kind of special character in the text
  text_bits_ = static_cast<std::uint8_t>(kAllBits & ~marks);
  found_ = true;
  if (!kinds) {
    amp_ = at_ = lpar_ = rpar_ = equal_ = ask_ = 0;
    return;
  }
  std::array<std::int32_t, kSpecials> at{};
  if ((kinds & (kinds - 1)) == 0) {
    // One kind: its first position, up to where it stands.
    const auto kind = static_cast<std::size_t>(std::countr_zero(kinds)) + 1;
    const char c = kClasses.special_char[kind];
    std::int32_t i = 0;
    while (strng_[static_cast<std::size_t>(i)] != c) ++i;
    at[kind] = i + 1;
  } else {
    // Backwards, so each slot ends with the first position; slot kNone takes the rest.
    for (std::int32_t i = length; i >= 1; --i)
      at[kClasses.special[static_cast<unsigned char>(strng_[static_cast<std::size_t>(i - 1)])]] = i;
  }
  amp_ = at[kAmp];
  at_ = at[kAt];
  lpar_ = at[kLpar];
  rpar_ = at[kRpar];
  equal_ = at[kEqual];
  ask_ = at[kAsk];
}

template <bool Switches>
[[gnu::always_inline]] inline void FieldCall<Switches>::clear_outputs() {
  length_ = 0;
  itype_ = -1;
  nrep_ = -1;
  integr_ = 0;
  real_ = 0.0f;
  llpar_ = lrpar_ = lask_ = latsgn_ = lamps_ = lequal_ = 0;
  // The usual capacity of a card's width in stores of a known size.
  if (chr_.size() == kCard)
    std::memset(chr_.data(), ' ', kCard);
  else
    chr_.fill(' ');
}

template <bool Switches>
[[gnu::always_inline]] inline void FieldCall<Switches>::run_body() {
  istat_ = 0;
  clear_outputs();
  iproc_ = istrt_;
  istrt_ = -2;
  noread_ = iproc_ < -1;
  kprcrd_ = iproc_ == -1 ? 0 : ufreex_.IPRCRD;
  if (debug_)
    trace_list({" IPROC=", iproc_, " KPRCRD=", kprcrd_, " NFIELD=", ufreex_.NFIELD, " NOREAD=", noread_});

  // Where to start; NFLD outside -1..NFIELD names no field and counts as the
  // end of the card.
  const std::int32_t nfield = field_count();
  Next next;
  if (nfld_ == 0) {
    next = Next::Read;
  } else if (iproc_ == -1 && nfld_ >= 1 && nfld_ <= nfield) {
    next = Next::Examine;
  } else if (nfld_ == -1) {
    nfld_ = 1;
    next = Next::Split;
  } else if (nfld_ >= nfield || nfld_ < -1 || iproc_ == -1) {
    next = Next::Exhausted;
  } else {
    ++nfld_;
    next = Next::Examine;
  }

  while (next != Next::Done) {
    switch (next) {
      case Next::Read:
        next = read_card();
        break;
      case Next::Split:
        next = split();
        break;
      case Next::Exhausted:
        if (noread_) istrt_ = -2;
        next = noread_ ? Next::Done : Next::Read;
        break;
      case Next::Examine:
        next = examine();
        break;
      case Next::Done:
        break;
    }
  }
}

// Out of line: every entry inlines its call. The untraced reader is kept in
// the hot part of the text with the rest of the card path, so that it and the
// run time's read statement share the instruction cache without evicting each
// other; the traced one is out of the way.
template <>
[[gnu::noinline, gnu::hot]] void FieldCall<false>::run() {
  run_body();
}
template <>
[[gnu::noinline, gnu::cold]] void FieldCall<true>::run() {
  run_body();
}

template <bool Switches>
typename FieldCall<Switches>::Next FieldCall<Switches>::read_card() {
  const bool from_unit = iread_ == 1;
  if (ufreex_.NRDCRD >= lmxcrd_) return end_of_input();
  // The array is never indexed outside its cards: a counter below 0 takes card
  // 1, one at or past MAXCRD is end of input (and NRDCRD stays as it is).
  const std::int32_t taken = std::max(ufreex_.NRDCRD, 0);
  if (!from_unit && (taken >= maxcrd_ || static_cast<std::size_t>(taken) >= icards_.size() / kCard))
    return end_of_input();
  nfld_ = 1;
  if (ufreex_.IPRMPT == 1) {
    frame::uline(uiox_.LP, 1);
    uio::write(uiox_.LP, "(' ?')");
  }
  ufreex_.IPRTCD = 0;
  char* card = ufreex_.ICDBUF;
  if (from_unit) {
    if (uio::read_text(uiox_.ICD, std::span<char>(card, kCard), uio::kEndOk) == uio::kEnd) {
      if (debug_) trace_fmt("(' END FILE ENCOUNTERED ON UNIT ',I2)", {uiox_.ICD});
      return end_of_input();
    }
    ++ufreex_.NRDCRD;
  } else {
    ufreex_.NRDCRD = taken + 1;
    std::memcpy(card, icards_.data() + static_cast<std::size_t>(taken) * kCard, kCard);
  }

  // Text after the last scanned column is reported unless a comment starts
  // before it (the comment character in column 1 or after a blank), or the
  // scanned columns are blank. The tail is looked at first: it is mostly blank.
  const std::int32_t stop = ufreex_.ICDSTP;
  const std::string_view image(card, kCard);
  if (stop >= 1 && stop < static_cast<std::int32_t>(kCard) &&
      !all_blank(image.substr(static_cast<std::size_t>(stop))) &&
      trimmed_length(image.substr(0, static_cast<std::size_t>(stop))) != 0) {
    bool comment = false;
    for (std::int32_t c = stop; c >= 1 && !comment; --c)
      comment = col(c) == ufreex_.CMTCHR[0] && (c == 1 || col(c - 1) == ' ');
    if (!comment) istat_ = 7;
  }
  return Next::Split;
}

template <bool Switches>
typename FieldCall<Switches>::Next FieldCall<Switches>::end_of_input() {
  nfld_ = -1;
  istrt_ = -2;
  clear_outputs();
  istat_ = 3;
  static constexpr char kStop[kCard + 1] =
      "@STOP                                                                           ";
  std::memcpy(ufreex_.ICDBUF, kStop, kCard);
  if (kprcrd_ == -1) uprcrd(uiox_.LP);
  std::int32_t ierr = 0;
  uffind(ufreex_.ICDSTR, ufreex_.ICDSTP, ierr);
  return Next::Done;
}

template <bool Switches>
typename FieldCall<Switches>::Next FieldCall<Switches>::split() {
  if (kprcrd_ == -1) uprcrd(uiox_.LP);
  std::int32_t ierr = 0;
  uffind(ufreex_.ICDSTR, ufreex_.ICDSTP, ierr);
  if (debug_) trace_list({" NFIELD=", ufreex_.NFIELD});
  if (field_count() == 0) {
    if (ufreex_.IPRBLN == 1) uprcrd(uiox_.LP);
    return Next::Exhausted;
  }
  return Next::Examine;
}

template <bool Switches>
[[gnu::hot]] void FieldCall<Switches>::take_quoted(std::int32_t open) {
  std::int32_t n = 0;
  // The text ends before the last quote found: the closing quote, or, when
  // there is none, the kept quote of the last pair (the opening quote if none).
  std::int32_t end = open - 1, kept = -1;
  for (std::int32_t k = open + 1; k <= ie_;) {
    if (col(k) == kQuote) {
      end = k - 1;
      kept = n;
      if (k + 1 > ie_ || col(k + 1) != kQuote) break;  // the closing quote
      k += 2;
    } else {
      ++k;
    }
    if (n < kMstrng) strng_[static_cast<std::size_t>(n)] = col(k - 1);
    ++n;
  }
  is_ = open + 1;
  ie_ = end;
  length_ = kept;
}

template <bool Switches>
typename FieldCall<Switches>::Next FieldCall<Switches>::examine() {
  const std::int32_t n = nfld_;
  // A table a client wrote into still addresses only ICDBUF.
  const std::int32_t is = std::clamp(ufreex_.IFSTRT[n - 1], 1, kBufSize + 1);
  const std::int32_t ie = std::clamp(ufreex_.IFSTOP[n - 1], is - 1, kBufSize);
  is_ = is;
  ie_ = ie;
  istrt_ = is;
  length_ = ie - is + 1;
  second_pass_ = quoted_value_ = found_ = false;

  if (length_ <= 0) {  // null field
    istat_ = 1;
    if (debug_) trace_fmt("(' FIELD ',I2,' IS NULL')", {n});
    return Next::Done;
  }
  if (n == ufreex_.NFLDNQ) {  // closing quote missing
    istat_ = 6;
    if (ufreex_.ICDQTE == 1) {
      std::int32_t none = -1;
      ufldst(nfld_, istrt_, length_, itype_, nrep_, integr_, real_, lchar_, chr_.view(), llpar_, lrpar_, lask_,
             latsgn_, lamps_, lequal_, istat_, none, none);
    }
    return Next::Done;
  }

  std::int32_t at = is_;  // the examination column
  for (;;) {
    // Quotes: doubled quotes are reduced in the work string only, so the card
    // stays as read for a second look at the field and for the echo.
    if (col(at) == kQuote) {
      if (col(ie_) == kQuote && ie_ - is_ == 1) {  // ''
        length_ = 0;
        istat_ = 1;
        if (debug_) trace_fmt("(' FIELD ',I2,' IS NULL')", {n});
        return Next::Done;
      }
      take_quoted(at);
      quoted_value_ = second_pass_;
    } else if (!second_pass_) {
      copy_text(strng_.data(), &col(is_), static_cast<std::size_t>(std::min(length_, kMstrng)));
    }
    // Text.
    if (debug_) trace_list({" LENGTH=", length_, " MSTRNG=", kMstrng});
    if (length_ < 1 || length_ > kMstrng) {
      istat_ = 2;
      return Next::Done;
    }
    // Only the debug line shows the work string past the text.
    if (debug_) {
      std::fill(strng_.begin() + length_, strng_.end(), ' ');
      trace_list({" STRNG=", std::string_view(strng_.data(), strng_.size())});
      trace_fmt("(' LENGTH=',I3,3X,'FIELD=',80A1)", {length_, Val::pieces(text(), 1)});
    }
    if (second_pass_) break;

    // Comment: the rest of the card is ignored.
    const bool comment = strng_[0] == ufreex_.CMTCHR[0];
    if (debug_) trace_list({" LDOLR=", static_cast<std::int32_t>(comment)});
    if (comment) {
      if (n == 1 && ufreex_.IPRBLN == 1) uprcrd(uiox_.LP);
      if (noread_) {
        istrt_ = -2;
        return Next::Done;
      }
      return Next::Read;
    }

    // Special characters; a lone "&" continues on the next card.
    if (quiet_) find_specials();
    lamps_ = found_ ? amp_ : position("&");
    if (length_ == 1 && strng_[0] == '&') {
      if (iproc_ == -2) {
        lamps_ = 1;
        itype_ = -1;
        return Next::Done;
      }
      return Next::Read;
    }
    latsgn_ = found_ ? at_ : position("@");
    if (latsgn_ == 1 && debug_) uprcrd(uiox_.LP);
    if (n == 1 && kprcrd_ == 1) uprcrd(uiox_.LP);
    llpar_ = found_ ? lpar_ : position("(");
    lrpar_ = found_ ? rpar_ : position(")");
    lequal_ = found_ ? equal_ : position("=");
    lask_ = found_ ? ask_ : position("*");

    // Repeat factor: the count between the first "(" (or the text's start)
    // and the first "*".
    if (lask_ <= 0) break;
    const std::int32_t from = llpar_ > 0 ? llpar_ + 1 : 1;
    if (lask_ - from <= 0) {
      nrep_ = 1;
      break;
    }
    std::int32_t count = 0, st = 1;
    const std::string_view digits = text().substr(static_cast<std::size_t>(from - 1),
                                                  static_cast<std::size_t>(lask_ - from));
    if (!quiet_) {
      ufa2i(text(), from, lask_ - from, count, 0, uiox_.LP, st);
    } else if (screen_bits(digits) & kIntChar) {  // as in type_text: what ufa2i ends in
      ffa2i(digits, 1, lask_ - from, 1, &count, st);
      st = st > 0 ? 1 : 0;
    }
    if (debug_) trace_list({" NREP=", st == 0 ? count : nrep_, " LASK=", lask_});
    if (st != 0) {
      istat_ = 4;
      if (debug_)
        trace_fmt("(' FIELD ',I2,' HAS AN INVALID REPEAT FACTOR : ',A)", {n, text()});
      break;
    }
    nrep_ = count;
    if (llpar_ != 0) break;
    // Once more from the card column after the "*": a quoted value becomes the
    // field's text. The count holds no quote, so its columns map one to one.
    second_pass_ = true;
    at = is_ + lask_;
    if (at > ie_ || col(at) != kQuote) break;
  }

  type_text();
  return Next::Done;
}

template <bool Switches>
void FieldCall<Switches>::type_text() {
  // The text is blank after LENGTH characters (most texts end in neither a blank nor a NUL).
  const std::string_view t = text();
  const std::int32_t nchar = !t.empty() && t.back() != ' ' && t.back() != '\0' ? length_ : frame::lenstr(t);
  if (static_cast<std::size_t>(nchar) > chr_.size()) {
    if (istat_ == 0) istat_ = 2;
  } else {
    copy_text(chr_.data(), strng_.data(), static_cast<std::size_t>(nchar));  // CHAR may be null when empty
    itype_ = 2;
  }
  // With IOPREP 1 a repeated value is converted from the text after the "*".
  const std::int32_t first = ufreex_.IOPREP == 1 && nrep_ > 0 ? lask_ : 0;
  const std::string_view value(strng_.data() + first, static_cast<std::size_t>(std::max(nchar - first, 0)));
  const auto nvalue = static_cast<std::int32_t>(value.size());
  // The screen found with the special characters holds when the value is the
  // whole text of the first pass.
  const bool whole = found_ && !second_pass_ && first == 0 && nchar == length_;
  const std::uint8_t bits = !quiet_ ? 0 : whole ? text_bits_ : screen_bits(value);
  const bool sure_no_real = quiet_ && (nvalue <= 0 || !(bits & kRealChar));
  const bool sure_no_integer = sure_no_real || (quiet_ && !(bits & kIntChar));
  // A sign after leading zeros is moved to the front before a number is read.
  const bool no_sign_to_lift = value.empty() || value[0] != '0' || (bits & kNoSign);
  // Quiet, a text that passed the character screen goes straight to the field
  // readers that ufa2i and ufa2f end in: they would print nothing and answer
  // the same. Without a sign to move (and, for a real, without a blank to
  // read as zero) the screened text is the text itself.
  std::int32_t iv = 0, st = 1;
  if (!sure_no_integer && quiet_ && (bits & kPlainInt) && (bits & kNoSign) && nvalue <= 9) {
    for (char c : value) iv = iv * 10 + (c - '0');  // digits only, too few to overflow: as read_i
    st = 0;
  } else if (!sure_no_integer && quiet_ && no_sign_to_lift) {
    st = uio::fields::read_i(value, iv) != 0;
  } else if (!sure_no_integer && quiet_) {
    ffa2i(value, 1, nvalue, 1, &iv, st);
    st = st > 0 ? 1 : 0;
  } else if (!sure_no_integer) {
    ufa2i(value, 1, nvalue, iv, 0, uiox_.LP, st);
  }
  if (st == 0) {
    integr_ = iv;
    itype_ = 0;
  }
  // Digits with signs only that read as a nonzero integer read as the same
  // real: no point, no exponent, at most ten digits, one rounding to float.
  // ("-0" is an integer 0 but the real -0.0, and a blank is a zero in a real.)
  const bool real_is_integer = st == 0 && quiet_ && (bits & kPlainInt) && iv != 0;
  float rv = 0.0f;
  std::int32_t ndec = 0;
  st = 1;
  if (real_is_integer) {
    rv = static_cast<float>(iv);
    st = 0;
  } else if (!sure_no_real && quiet_ && no_sign_to_lift && (bits & kNoBlank)) {
    st = uio::fields::read_f4(value, 0, rv) != 0;
  } else if (!sure_no_real && quiet_) {
    ffa2f(value, 1, nvalue, ndec, 1, &rv, st);
    st = st > 0 ? 1 : 0;
  } else if (!sure_no_real) {
    ufa2f(value, 1, nvalue, ndec, rv, 0, uiox_.LP, st);
  }
  if (st == 0) {
    real_ = rv;
    if (itype_ != 0) itype_ = 1;
  }
  ufreex_.IFTYPE[nfld_ - 1] = itype_;
  if (debug_) {
    trace_fmt("(' CHAR=',20A4)", {Val::pieces(chr_.view().substr(0, kLineChars), 4)});
    trace_fmt("(' INTEGR=',I6)", {integr_});
    trace_fmt("(' REAL=',G15.2)", {real_});
  }

  if (ufreex_.ICKDAT != 0 && istat_ == 0) {
    // The value's own text: a repeat prefix before an unquoted value is not part of it.
    std::string_view own = text();
    if (second_pass_ && !quoted_value_) own.remove_prefix(static_cast<std::size_t>(lask_));
    check_date(own);
  }
}

template <bool Switches>
void FieldCall<Switches>::check_date(std::string_view text) {
  // The date front end reads the text from the card words of UFREEI, one
  // character per word followed by three blanks; the words are left for the
  // caller to parse the date again.
  for (std::size_t i = 0; i < 80; ++i) {
    const char w[4] = {i < text.size() ? text[i] : ' ', ' ', ' ', ' '};
    std::memcpy(&ufreei_.IBUF[i], w, 4);
  }
  std::array<std::int32_t, 7> itbuf{};
  std::int32_t ierr = 0;
  qdkdat(1, static_cast<std::int32_t>(text.size()), itbuf, ierr);
  // The front end answers 0 for a good date and for no date alike.
  if (ierr == 0 && looks_like_date(text)) istat_ = 5;
}

// The reader with every switch off: no trace line and no debug line.
[[gnu::always_inline]] inline void plain_field(std::int32_t iread, std::int32_t lmxcrd, std::int32_t maxcrd,
                                             std::string_view icards, std::int32_t& nfld, std::int32_t& istrt,
                                             std::int32_t& length, std::int32_t& itype, std::int32_t& nrep,
                                             std::int32_t& integr, float& real, std::int32_t lchar, FixedText chr,
                                             std::int32_t& llpar, std::int32_t& lrpar, std::int32_t& lask,
                                             std::int32_t& latsgn, std::int32_t& lamps, std::int32_t& lequal,
                                             std::int32_t& istat) {
  FieldCall<false> call(iread, lmxcrd, maxcrd, icards, nfld, istrt, length, itype, nrep, integr, real, lchar, chr,
                        llpar, lrpar, lask, latsgn, lamps, lequal, istat);
  call.run();
}

[[gnu::always_inline]] inline void get_field(std::int32_t iread, std::int32_t lmxcrd, std::int32_t maxcrd,
                                             std::string_view icards, std::int32_t& nfld, std::int32_t& istrt,
                                             std::int32_t& length, std::int32_t& itype, std::int32_t& nrep,
                                             std::int32_t& integr, float& real, std::int32_t lchar, FixedText chr,
                                             std::int32_t& llpar, std::int32_t& lrpar, std::int32_t& lask,
                                             std::int32_t& latsgn, std::int32_t& lamps, std::int32_t& lequal,
                                             std::int32_t& istat) {
  if (switches_off())
    return plain_field(iread, lmxcrd, maxcrd, icards, nfld, istrt, length, itype, nrep, integr, real, lchar, chr,
                       llpar, lrpar, lask, latsgn, lamps, lequal, istat);
  if (tracing(0)) trace_fmt("(' *** ENTER UGTFLD')", {});
  if (debugging(0)) trace_list({" NFLD=", nfld, " ISTRT=", istrt, " LCHAR=", lchar});
  FieldCall<true> call(iread, lmxcrd, maxcrd, icards, nfld, istrt, length, itype, nrep, integr, real, lchar, chr,
                       llpar, lrpar, lask, latsgn, lamps, lequal, istat);
  call.run();
  if (debugging(0))
    uprfld(nfld, istrt, length, itype, nrep, integr, real, lchar, chr.view(), llpar, lrpar, lask, latsgn, lamps,
           lequal, istat);
  if (tracing(0)) trace_fmt("(' *** EXIT UGTFLD - ISTAT=',I2)", {istat});
}

[[gnu::always_inline]] inline void field_from_unit(std::int32_t& nfld, std::int32_t& istrt, std::int32_t& length,
                                                   std::int32_t& itype, std::int32_t& nrep, std::int32_t& integr,
                                                   float& real, std::int32_t lstrng, FixedText strng,
                                                   std::int32_t& llpar, std::int32_t& lrpar, std::int32_t& lask,
                                                   std::int32_t& latsgn, std::int32_t& lamps, std::int32_t& lequal,
                                                   std::int32_t& istat) {
  if (switches_off())
    return plain_field(1, 9999999, 0, {}, nfld, istrt, length, itype, nrep, integr, real, lstrng, strng, llpar, lrpar,
                       lask, latsgn, lamps, lequal, istat);
  if (tracing(0)) trace_list({"ENTER UFIELD"});
  get_field(1, 9999999, 0, {}, nfld, istrt, length, itype, nrep, integr, real, lstrng, strng, llpar, lrpar, lask,
            latsgn, lamps, lequal, istat);
  if (debugging(0))
    trace_list({" STRNG=", Val::pieces(strng.view().substr(0, shown_chars(lstrng, strng.size())), 4)});
  if (tracing(0)) trace_list({"EXIT UFIELD - ISTAT=", istat});
}

[[gnu::always_inline]] inline void field_from_cards(std::int32_t maxcrd, std::string_view icards, std::int32_t& nfld,
                                                    std::int32_t& istrt, std::int32_t& length, std::int32_t& itype,
                                                    std::int32_t& nrep, std::int32_t& integr, float& real,
                                                    std::int32_t lchar, FixedText chr, std::int32_t& llpar,
                                                    std::int32_t& lrpar, std::int32_t& lask, std::int32_t& latsgn,
                                                    std::int32_t& lamps, std::int32_t& lequal, std::int32_t& istat) {
  if (switches_off())
    return plain_field(0, maxcrd, maxcrd, icards, nfld, istrt, length, itype, nrep, integr, real, lchar, chr, llpar,
                       lrpar, lask, latsgn, lamps, lequal, istat);
  if (tracing(0)) trace_fmt("(' *** ENTER UFIEL2')", {});
  get_field(0, maxcrd, maxcrd, icards, nfld, istrt, length, itype, nrep, integr, real, lchar, chr, llpar, lrpar, lask,
            latsgn, lamps, lequal, istat);
  if (tracing(0)) trace_fmt("(' *** EXIT UFIEL2 - ISTAT=',I2)", {istat});
}

}  // namespace

void ugtfld(std::int32_t iread, std::int32_t lmxcrd, std::int32_t maxcrd, std::string_view icards,
            std::int32_t& nfld, std::int32_t& istrt, std::int32_t& length, std::int32_t& itype, std::int32_t& nrep,
            std::int32_t& integr, float& real, std::int32_t lchar, FixedText chr, std::int32_t& llpar,
            std::int32_t& lrpar, std::int32_t& lask, std::int32_t& latsgn, std::int32_t& lamps, std::int32_t& lequal,
            std::int32_t& istat) {
  get_field(iread, lmxcrd, maxcrd, icards, nfld, istrt, length, itype, nrep, integr, real, lchar, chr, llpar, lrpar,
            lask, latsgn, lamps, lequal, istat);
}

void ufield(std::int32_t& nfld, std::int32_t& istrt, std::int32_t& length, std::int32_t& itype, std::int32_t& nrep,
            std::int32_t& integr, float& real, std::int32_t lstrng, FixedText strng, std::int32_t& llpar,
            std::int32_t& lrpar, std::int32_t& lask, std::int32_t& latsgn, std::int32_t& lamps, std::int32_t& lequal,
            std::int32_t& istat) {
  field_from_unit(nfld, istrt, length, itype, nrep, integr, real, lstrng, strng, llpar, lrpar, lask, latsgn, lamps,
                  lequal, istat);
}

void ufiel2(std::int32_t maxcrd, std::string_view icards, std::int32_t& nfld, std::int32_t& istrt,
            std::int32_t& length, std::int32_t& itype, std::int32_t& nrep, std::int32_t& integr, float& real,
            std::int32_t lchar, FixedText chr, std::int32_t& llpar, std::int32_t& lrpar, std::int32_t& lask,
            std::int32_t& latsgn, std::int32_t& lamps, std::int32_t& lequal, std::int32_t& istat) {
  field_from_cards(maxcrd, icards, nfld, istrt, length, itype, nrep, integr, real, lchar, chr, llpar, lrpar, lask,
                   latsgn, lamps, lequal, istat);
}

void ufldrd(std::int32_t& nfld, FixedText chr, std::int32_t lchar, std::int32_t iprint, std::int32_t& ierr) {
  auto& f = ufielx_;
  ufield(nfld, f.ISTRT, f.LENGTH, f.ITYPE, f.NREP, f.INTEGR, f.REAL, lchar, chr, f.LLPAR, f.LRPAR, f.LASK, f.LATSGN,
         f.LAMPS, f.LEQUAL, ierr);
  if (iprint > 0)
    uprfld(nfld, f.ISTRT, f.LENGTH, f.ITYPE, f.NREP, f.INTEGR, f.REAL, lchar, chr.view(), f.LLPAR, f.LRPAR, f.LASK,
           f.LATSGN, f.LAMPS, f.LEQUAL, ierr);
}

}  // namespace volmar::cardio

// ---- exported entries -----------------------------------------------------------------

namespace {
using volmar::FixedText;
namespace vc = volmar::cardio;

FixedText words_of(void* chr, std::int32_t lchar) { return {static_cast<char*>(chr), vc::char_capacity(lchar)}; }
std::string_view words_of(const void* chr, std::int32_t lchar) {
  return {static_cast<const char*>(chr), chr ? vc::char_capacity(lchar) : 0};
}
std::string_view cards_of(const void* icards, std::int32_t maxcrd) {
  if (!icards || maxcrd <= 0) return {};
  return {static_cast<const char*>(icards), static_cast<std::size_t>(maxcrd) * 80};
}
}  // namespace

extern "C" {

void ugtfld_(const int32_t* iread, const int32_t* lmxcrd, const int32_t* maxcrd, const void* icards, int32_t* nfld,
             int32_t* istrt, int32_t* length, int32_t* itype, int32_t* nrep, int32_t* integr, float* real,
             const int32_t* lchar, void* chr, int32_t* llpar, int32_t* lrpar, int32_t* lask, int32_t* latsgn,
             int32_t* lamps, int32_t* lequal, int32_t* istat) {
  vc::get_field(*iread, *lmxcrd, *maxcrd, *iread == 1 ? std::string_view{} : cards_of(icards, *maxcrd), *nfld,
                *istrt, *length, *itype, *nrep, *integr, *real, *lchar, words_of(chr, *lchar), *llpar, *lrpar, *lask,
                *latsgn, *lamps, *lequal, *istat);
}

void ufield_(int32_t* nfld, int32_t* istrt, int32_t* length, int32_t* itype, int32_t* nrep, int32_t* integr,
             float* real, const int32_t* lstrng, void* strng, int32_t* llpar, int32_t* lrpar, int32_t* lask,
             int32_t* latsgn, int32_t* lamps, int32_t* lequal, int32_t* istat) {
  vc::field_from_unit(*nfld, *istrt, *length, *itype, *nrep, *integr, *real, *lstrng, words_of(strng, *lstrng),
                      *llpar, *lrpar, *lask, *latsgn, *lamps, *lequal, *istat);
}

void ufiel2_(const int32_t* maxcrd, const void* icards, int32_t* nfld, int32_t* istrt, int32_t* length,
             int32_t* itype, int32_t* nrep, int32_t* integr, float* real, const int32_t* lchar, void* chr,
             int32_t* llpar, int32_t* lrpar, int32_t* lask, int32_t* latsgn, int32_t* lamps, int32_t* lequal,
             int32_t* istat) {
  vc::field_from_cards(*maxcrd, cards_of(icards, *maxcrd), *nfld, *istrt, *length, *itype, *nrep, *integr, *real,
                       *lchar, words_of(chr, *lchar), *llpar, *lrpar, *lask, *latsgn, *lamps, *lequal, *istat);
}

void uffind_(const int32_t* istrt, const int32_t* istop, int32_t* istat) { vc::uffind(*istrt, *istop, *istat); }

void ufibuf_(const char* ichr, const int32_t* istrt, const int32_t* iend, int32_t* icol, size_t ichr_len) {
  vc::ufibuf({ichr, ichr_len}, *istrt, *iend, *icol);
}

void uprcrd_(const int32_t* npunit) { vc::uprcrd(*npunit); }

void uprcr2_(const int32_t* nspace, const int32_t* iform, const int32_t* npunit, const char* card,
             const int32_t* ncard, size_t card_len) {
  vc::uprcr2(*nspace, *iform, *npunit, {card, card_len}, *ncard);
}

void ufldst_(const int32_t* nfld, const int32_t* istrt, const int32_t* length, const int32_t* itype,
             const int32_t* nrep, const int32_t* integr, const float* real, const int32_t* lchar, const void* chr,
             const int32_t* llpar, const int32_t* lrpar, const int32_t* lask, const int32_t* latsgn,
             const int32_t* lamps, const int32_t* lequal, const int32_t* istat, int32_t* numerr, int32_t* numwrn) {
  vc::ufldst(*nfld, *istrt, *length, *itype, *nrep, *integr, *real, *lchar, words_of(chr, *lchar), *llpar, *lrpar,
             *lask, *latsgn, *lamps, *lequal, *istat, *numerr, *numwrn);
}

void ufldrd_(int32_t* nfld, void* chr, const int32_t* lchar, const int32_t* iprint, int32_t* ierr) {
  vc::ufldrd(*nfld, words_of(chr, *lchar), *lchar, *iprint, *ierr);
}

void uprfld_(const int32_t* nfld, const int32_t* istrt, const int32_t* length, const int32_t* itype,
             const int32_t* nrep, const int32_t* integr, const float* real, const int32_t* lchar, const void* chr,
             const int32_t* llpar, const int32_t* lrpar, const int32_t* lask, const int32_t* latsgn,
             const int32_t* lamps, const int32_t* lequal, const int32_t* istat) {
  vc::uprfld(*nfld, *istrt, *length, *itype, *nrep, *integr, *real, *lchar, words_of(chr, *lchar), *llpar, *lrpar,
             *lask, *latsgn, *lamps, *lequal, *istat);
}

}  // extern "C"
