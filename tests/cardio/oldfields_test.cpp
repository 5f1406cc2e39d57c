// The older card model's field splitter, the fixed-column converters and the
// column routines of both card models. Cards are given as text and laid into
// UFREEI one column per word (the character and three blanks); expected
// fields come from the worked examples and hand counts, message lines were
// rendered with gfortran from the same formats.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "cardio/oldfields.hpp"
#include "support/capture.hpp"
#include "support/page_state.hpp"
#include "support/words.hpp"
#include "volmar/oldfields.h"
#include "volmar/records.h"

namespace vc = volmar::cardio;
using Lines = std::vector<std::string>;

namespace {

using volmar_test::word;
std::int32_t col_word(char c) { return word(std::string(1, c)); }

// The card as 80 words, one column each, blank after the text.
std::vector<std::int32_t> words_of(const std::string& text) {
  // Column n of the card is element n - 1 here, while the routines take 1-based columns. Text
  // beyond column 80 is dropped.
  std::vector<std::int32_t> w(80, col_word(' '));
  for (std::size_t i = 0; i < text.size() && i < 80; ++i) w[i] = col_word(text[i]);
  return w;
}
void set_card(const std::string& text) {
  const auto w = words_of(text);
  // The size is that of the destination, so IBUF must not grow past the 80 words that words_of
  // builds, or the copy would read beyond the vector.
  std::memcpy(ufreei_.IBUF, w.data(), sizeof(ufreei_.IBUF));
}
// Reads the words in memory order, four characters to a word, so a packed result can be compared
// with a plain string literal.
std::string packed_text(const std::vector<std::int32_t>& w) {
  return std::string(reinterpret_cast<const char*>(w.data()), 4 * w.size());
}

// One entry of the splitter's tables. The type is 0 for a null field, 1 for an integer, 2 for a
// real and 3 for characters; count is the repeat count. Columns are 1-based and inclusive, so a
// field without text has a stop one less than its start, as "2*" gives 3 and 2.
struct Field {
  std::int32_t type, count, strt, stop;
  bool operator==(const Field&) const = default;
};
// Lets a failed comparison print the fields readably, for instance {2,3,3-5} for "3*4.5".
std::ostream& operator<<(std::ostream& o, const Field& f) {
  return o << "{" << f.type << "," << f.count << "," << f.strt << "-" << f.stop << "}";
}
// Reads just the first NFIELD entries, so leftovers further down the tables do not affect a
// comparison. NFIELD must not exceed the table length when this is called.
std::vector<Field> fields() {
  std::vector<Field> f;
  for (int i = 0; i < ufreei_.NFIELD; ++i)
    f.push_back({ufreei_.IFTYPE[i], ufreei_.IFCNT[i], ufreei_.IFSTRT[i], ufreei_.IFSTOP[i]});
  return f;
}

// The routines work on global blocks, so each test starts by setting these to known values and
// ends by putting them back. Without that, a debug switch or a unit number set in one test would
// change the lines printed in the next.
class OldFields : public ::testing::Test {
 protected:
  void SetUp() override {
    // Must come before the loop below, which sets page entries that a later reset would undo.
    volmar_test::reset_page_state();
    ufreei_ = {};
    // Each kind of output gets its own unit: LP of UIO is 31, LP of UIOX is 32, the older model's
    // debug lines go to 33 and the newer model's to 34. A line sent to the wrong unit therefore
    // shows up in the wrong capture.
    uio_ = {31, 5, 33, 31, 7};
    uiox_.LP = 32;
    udebug_.IOGDB = 34;
    for (int u : {31, 32, 33, 34}) {
      print_.open(u);
      // The page arrays are indexed by unit number less one, so unit 33 is element 32.
      upagex_.NPSPAG[u - 1] = 1;  // already on its first page: no header
      upagex_.NPSMLN[u - 1] = 5000;
    }
  }
  void TearDown() override {
    volmar_test::reset_page_state();
    uio_ = {};
    udebug_ = {};
    udsi_ = {};
    udatas_ = {};
    ufreei_ = {};
    // The error block gets back its saved contents rather than zeros, because SetUp does not set
    // it and the next test takes its own copy from it.
    uerorx_ = initial_errors_;
  }
  volmar_test::Printout print_;
  // Initialised when the fixture is constructed, which is before SetUp and the test body, so it
  // holds the error state from before the test.
  const volmar_uerorx initial_errors_ = uerorx_;
};

// ---- the field splitter ------------------------------------------------------------

TEST_F(OldFields, SplitsCardsIntoTypedFields) {
  struct Case {
    const char* card;
    std::vector<Field> want;
  };
  // Only an unsigned number before the asterisk is a repeat count: "3*4.5" gives count 3 and a
  // real in columns 3 to 5, while "-2*5" stays one character field over columns 1 to 4. A count of
  // 0 is kept as 0. Quotes are left out of the columns, so "'A B'" is 2 to 4, and quoted digits
  // are still typed as an integer.
  const Case cases[] = {
      {"12 3.5 ABC", {{1, 1, 1, 2}, {2, 1, 4, 6}, {3, 1, 8, 10}}},
      // the separator after a field is skipped, so a comma right after it is
      // not a null field, but the next comma is
      {"1,,2", {{1, 1, 1, 1}, {0, 1, 3, 3}, {1, 1, 4, 4}}},
      {",5", {{0, 1, 1, 1}, {1, 1, 2, 2}}},
      {"1 ,3", {{1, 1, 1, 1}, {0, 1, 3, 3}, {1, 1, 4, 4}}},
      {"A, ,B", {{3, 1, 1, 1}, {0, 1, 4, 4}, {3, 1, 5, 5}}},
      // repeat counts
      {"3*4.5", {{2, 3, 3, 5}}},
      {"0*7", {{1, 0, 3, 3}}},
      {"3*(A)", {{3, 1, 1, 5}}},
      {"*5", {{3, 1, 1, 2}}},
      {"X*5", {{3, 1, 1, 3}}},
      {"-2*5", {{3, 1, 1, 4}}},
      {"2*", {{3, 2, 3, 2}}},
      // quotes
      {"'A B' C", {{3, 1, 2, 4}, {3, 1, 7, 7}}},
      {"'IT''S'", {{3, 1, 2, 6}}},
      {"'12'", {{1, 1, 2, 3}}},
      {"'AB'C D", {{3, 1, 2, 5}, {3, 1, 7, 7}}},  // text after the closing quote keeps it in the field
      {"AB'C D'E", {{3, 1, 1, 8}}},               // a quote inside a word quotes too
      {"'AB CD", {{3, 1, 2, 3}, {3, 1, 5, 6}}},   // no closing quote: the field ends at the blank
      // comments
      {"A $ B", {{3, 1, 1, 1}}},
      {"$ X", {{3, 1, 1, 1}}},
      {"A$B", {{3, 1, 1, 3}}},  // "$" only counts at the start of a field
      // typing
      {"-.5 . - 1. -7", {{2, 1, 1, 3}, {2, 1, 5, 5}, {3, 1, 7, 7}, {2, 1, 9, 10}, {1, 1, 12, 13}}},
      {"1.2.3 1-2", {{3, 1, 1, 5}, {3, 1, 7, 9}}},
      {"", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.card);
    set_card(c.card);
    // A stale count shows that the splitter resets NFIELD itself, which matters most for the empty
    // card, where no field is added.
    ufreei_.NFIELD = 99;
    // The Fortran-style entry takes its arguments by address, so the columns need to be variables.
    const std::int32_t b = 1, e = 80;
    ufree_(&b, &e);
    EXPECT_EQ(fields(), c.want);
  }
}

TEST_F(OldFields, SplitKeepsToItsColumnsAndItsTable) {
  set_card("AB CD EF GH");
  // Only "CD" and "EF" lie within columns 4 to 9. The reported columns are still those of the
  // card, not counted from the first column asked for.
  vc::ufree(4, 9);
  EXPECT_EQ(fields(), (std::vector<Field>{{3, 1, 4, 5}, {3, 1, 7, 8}}));
  set_card("ABCDEF");
  vc::ufree(1, 4);  // a field is cut at IECOL
  EXPECT_EQ(fields(), (std::vector<Field>{{3, 1, 1, 4}}));
  set_card("'A B'");
  vc::ufree(1, 4);  // the closing quote lies beyond IECOL
  // With no closing quote in reach the opening one is dropped and the blank separates again,
  // leaving "A" in column 2 and "B" in column 4.
  EXPECT_EQ(fields(), (std::vector<Field>{{3, 1, 2, 2}, {3, 1, 4, 4}}));
  set_card("1 2");
  vc::ufree(-5, 500);  // columns off the card are not read
  EXPECT_EQ(fields(), (std::vector<Field>{{1, 1, 1, 1}, {1, 1, 3, 3}}));

  // Whole words only: a column whose word is "1" with other bytes after it is no digit.
  set_card("12");
  // Column 2 looks like a digit by its first byte only. Comparing just that byte would type the
  // field as an integer, not as the characters expected here.
  ufreei_.IBUF[1] = word("2X  ");
  vc::ufree(1, 80);
  EXPECT_EQ(fields(), (std::vector<Field>{{3, 1, 1, 2}}));

  // 80 commas would make 80 null fields: the table keeps 40, nothing past it is written.
  const std::string commas(80, ',');
  set_card(commas);
  vc::ufree(1, 80);
  EXPECT_EQ(ufreei_.NFIELD, 40);
  EXPECT_EQ(fields().back(), (Field{0, 1, 40, 40}));
  // These members share the block with the table that fills up. A 41st entry written past its end
  // could land on one of them, so the first count, the first start and the card text must be
  // unchanged.
  EXPECT_EQ(ufreei_.IFCNT[0], 1);
  EXPECT_EQ(ufreei_.IFSTRT[0], 1);
  EXPECT_EQ(packed_text(std::vector<std::int32_t>(ufreei_.IBUF, ufreei_.IBUF + 80)), packed_text(words_of(commas)));
}

TEST_F(OldFields, SplitDebugLines) {
  udsi_.NOBUG = 1;
  set_card("1,A");
  vc::ufree(1, 3);
  // The card is echoed in full, "1,A" and 77 blanks, although only columns 1 to 3 are split. Each
  // I= entry is one printed line: its two adjacent literals have no comma between them and are
  // joined, so adding one would change the number of expected lines.
  EXPECT_EQ(print_.lines(33), (Lines{
                                  " *** ENTER UFREE",
                                  "  IBCOL=           1  IECOL=           3",
                                  " IBUF=1,A" + std::string(77, ' '),
                                  "  NFIELD=           2",
                                  "  I=           1  IFTYPE(I)=           1  IFCNT(I)=           1  IFSTRT(I)=           1"
                                  "  IFSTOP(I)=           1",
                                  "  I=           2  IFTYPE(I)=           3  IFCNT(I)=           1  IFSTRT(I)=           3"
                                  "  IFSTOP(I)=           3",
                                  " *** EXIT UFREE",
                              }));
  EXPECT_EQ(upagex_.NPSNLN[32], 0);  // not counted
}

// ---- fixed-column converters ----------------------------------------------------------

TEST_F(OldFields, FixedColumnValues) {
  struct Case {
    const char* text;
    std::int32_t istrt, ifin, itype, id;
    double want;  // integer or real as the type says
    std::int32_t ierr;
  };
  // A positive ID divides by a power of ten and a negative one multiplies: "125" gives 1.25 with
  // ID 2 and 1250 with ID -1. On an error the answer is 0, not the value it held before.
  const Case cases[] = {
      {"  12", 1, 4, 1, 0, 12, 0},
      {"-12", 1, 3, 1, 0, -12, 0},
      {"12  ", 1, 4, 1, 0, 0, 1},  // no trailing blanks in an integer
      {"1 2", 1, 3, 1, 0, 0, 1},
      {"    ", 1, 4, 1, 0, 0, 0},  // blank columns are 0 without error
      {"    ", 1, 4, 2, 0, 0, 0},
      {"1.25", 1, 4, 2, 0, 1.25, 0},
      {"-0.5", 1, 4, 2, 0, -0.5, 0},  // the sign of a zero whole part is kept
      {"-1.5", 1, 4, 2, 0, -1.5, 0},
      {"-.5", 1, 3, 2, 0, -0.5, 0},
      {"1.", 1, 2, 2, 0, 1.0, 0},
      {"125", 1, 3, 2, 2, 1.25, 0},  // implied decimals apply without a point
      {"1.25", 1, 4, 2, 2, 1.25, 0},  // and not with one
      {"125", 1, 3, 2, -1, 1250, 0},
      {"1.5 X", 1, 5, 2, 0, 1.5, 0},  // after a point, what follows the first blank is not looked at
      {"1.5,2", 1, 5, 2, 0, 1.5, 0},
      {"12  ", 1, 4, 2, 0, 0, 1},  // no point: trailing blanks are an error
      {"1.2.3", 1, 5, 2, 0, 0, 1},
      {"1A", 1, 2, 2, 0, 0, 1},
      {"X 42", 3, 4, 1, 0, 42, 0},
      {"12", 1, 2, 3, 0, 0, 1},  // no such type
      {"12", 1, 2, 0, 0, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "'" << c.text << "' type " << c.itype << " id " << c.id);
    const auto card = words_of(c.text);
    // Both start at -1, which no case expects, so a result of 0 proves that the routine stored it.
    std::int32_t ans = -1, ierr = -1;
    ufixed_(card.data(), &ans, &c.istrt, &c.ifin, &c.itype, &c.id, &ierr);
    EXPECT_EQ(ierr, c.ierr);
    if (c.itype == 1) {
      EXPECT_EQ(ans, static_cast<std::int32_t>(c.want));
    } else {
      float real;
      // The answer is one word that holds either an integer or the bits of a real, so it is copied
      // bytewise instead of converted. The unknown types also come here; their expected 0 has the
      // same bits in both forms.
      std::memcpy(&real, &ans, 4);
      EXPECT_FLOAT_EQ(real, static_cast<float>(c.want));
    }
  }
  // Columns past the caller's card are not read.
  std::vector<std::int32_t> card = words_of(std::string(78, ' ') + "12");
  float ans = -1;
  std::int32_t ierr = -1;
  vc::ufixed(card, ans, 79, 200, 2, 0, ierr);
  EXPECT_EQ(ierr, 0);
  EXPECT_FLOAT_EQ(ans, 12.0f);
  vc::ufixed(card, ans, 70, 80, 1, 0, ierr);
  std::int32_t n;
  // With type 1 the integer's bits are stored in the float variable, so the value has to be read
  // back through a copy.
  std::memcpy(&n, &ans, 4);
  EXPECT_EQ(n, 12);
}

TEST_F(OldFields, IntegerAndRealFromTheCardWithErrorLines) {
  // Columns 1 to 2 hold 12, column 5 holds X, 7 to 9 hold 3.5 and 12 holds Y.
  set_card("12  X 3.5  Y");
  // The status starts at 5, a value neither routine returns, to tell a stored 0 from an untouched
  // status. The integer routine stores 0 on success.
  std::int32_t ians = -1, istat = 5;
  vc::uintfx(ians, 1, 2, istat);
  EXPECT_EQ(ians, 12);
  EXPECT_EQ(istat, 0);
  vc::uintfx(ians, 5, 5, istat);
  EXPECT_EQ(istat, 1);
  vc::uintfx(ians, 5, 12, istat);
  EXPECT_EQ(istat, 1);

  float ans = -1;
  istat = 5;
  vc::urelfx(ans, 7, 9, istat, 0);
  EXPECT_FLOAT_EQ(ans, 3.5f);
  EXPECT_EQ(istat, 5);  // success leaves the caller's value
  vc::urelfx(ans, 12, 12, istat, 0);
  EXPECT_EQ(istat, 1);
  // Cleared because the call before left 1 here, which would hide a failure that stores nothing.
  istat = 0;
  vc::urelfx(ans, 3, 9, istat, 0);
  EXPECT_EQ(istat, 1);

  // The integer lines go to LP of UIO, the real ones to LP of UIOX; neither is
  // counted nor accounted as an error.
  EXPECT_EQ(print_.lines(31), (Lines{
                                  "0**ERROR** INTEGER VALUE EXPECTED IN COLUMN  5.",
                                  "0**ERROR** INTEGER VALUE EXPECTED IN COLUMNS  5 THROUGH 12.",
                              }));
  EXPECT_EQ(print_.lines(32), (Lines{
                                  "0**ERROR** REAL VALUE EXPECTED IN COLUMN 12.",
                                  "0**ERROR** REAL VALUE EXPECTED IN COLUMNS  3- 9.",
                              }));
  EXPECT_EQ(upagex_.NPSNLN[30], 0);
  EXPECT_EQ(upagex_.NPSNLN[31], 0);
  EXPECT_EQ(uerorx_.MAXCDE, initial_errors_.MAXCDE);
}

TEST_F(OldFields, LogicalValues) {
  struct Case {
    const char* card;
    std::int32_t is, ie, num, ierr, kount;
  };
  // KOUNT is the number of columns in the range, blanks included, and is set even when the text is
  // no logical: "TRUE" gives 4 with an error.
  const Case cases[] = {
      {".TRUE.", 1, 6, 1, 0, 6},    {".FALSE.", 1, 7, 0, 0, 7}, {".T.", 1, 3, 1, 0, 3},
      {".F.", 1, 3, 0, 0, 3},       {".T.", 1, 4, 1, 0, 4},     {"X .TRUE.", 3, 8, 1, 0, 6},
      {".TRUE.", 1, 8, 1, 0, 8},    // blank-padded to 8 characters
      {"TRUE", 1, 4, 9, 1, 4},      // not a logical: NUM unchanged
      {".T.", 1, 2, 9, 1, 2},       // ".T" is not ".T."
      {".TRUE.", 1, 5, 9, 1, 5},
      {".TRUE.   ", 1, 9, 9, 1, 9},  // more than 8 columns: counted, not read
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.card << " " << c.is << ".." << c.ie);
    set_card(c.card);
    // 9 is neither of the logical results 0 and 1, so a NUM left alone can be recognised.
    std::int32_t num = 9, ierr = -1;
    ucklog_(&c.is, &c.ie, &num, &ierr);
    EXPECT_EQ(num, c.num);
    EXPECT_EQ(ierr, c.ierr);
    EXPECT_EQ(ufreei_.KOUNT, c.kount);
  }
  // With the end before the start the call fails without storing a length, so the 77 must survive.
  ufreei_.KOUNT = 77;
  std::int32_t num = 9, ierr = 0;
  vc::ucklog(5, 4, num, ierr);
  EXPECT_EQ(ierr, 1);
  EXPECT_EQ(ufreei_.KOUNT, 77);

  udsi_.NOBUG = 3;
  // An odd filler makes visible where the traced value's blanks come from. ".T." fits in the first
  // word and its second word is taken from IBLNK, hence ".T. @@@@"; ".FALSE." fills part of both
  // words, so no filler is seen.
  udatas_.IBLNK = word("@@@@");
  set_card(".T.");
  vc::ucklog(1, 3, num, ierr);
  set_card(".FALSE.");
  vc::ucklog(1, 7, num, ierr);
  EXPECT_EQ(print_.lines(33),
            (Lines{
                " SUBROUTINE UCKLOG EXECUTED, START =  1 END =  3 VALUE = .T. @@@@ IERR =  0 NUM =  1",
                " SUBROUTINE UCKLOG EXECUTED, START =  1 END =  7 VALUE = .FALSE.  IERR =  0 NUM =  0",
            }));
}

// ---- column routines -----------------------------------------------------------------

TEST_F(OldFields, ColumnSearches) {
  const auto card = words_of("AB ,*-X");
  using Search = void (*)(const std::int32_t*, const std::int32_t*, const std::int32_t*, std::int32_t*);
  struct Case {
    const char* what;
    Search search;
    std::int32_t i, j, want;
  };
  // A search that finds nothing returns the column after the range, J + 1: columns 8 to 20 give
  // 21, and the empty range 5 to 4 gives 5. The blank search stops at a comma too.
  const Case cases[] = {
      {"unoblk", unoblk_, 3, 7, 4},  {"unoblk none", unoblk_, 8, 20, 21}, {"usrblk blank", usrblk_, 1, 7, 3},
      {"usrblk comma", usrblk_, 4, 7, 4}, {"usrblk none", usrblk_, 5, 7, 8}, {"usrast", usrast_, 1, 7, 5},
      {"usrast none", usrast_, 6, 7, 8},  {"usrdsh", usrdsh_, 1, 7, 6},      {"usrdsh none", usrdsh_, 1, 5, 6},
      {"empty range", unoblk_, 5, 4, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::int32_t k = -1;
    c.search(card.data(), &c.i, &c.j, &k);
    EXPECT_EQ(k, c.want);
  }
  // A word holding "*" with other bytes after it is not "*".
  auto odd = words_of("  *");
  odd[1] = word("*X  ");
  std::int32_t k = 0;
  vc::usrast(odd, 1, 3, k);
  EXPECT_EQ(k, 3);

  set_card("AB ,*-X");
  struct Chr {
    char c;
    std::int32_t is, ie, want;
  };
  // Unlike the searches above, this one reports a missing character as 0. An empty range also
  // gives 0, and the range -3 to 90 is cut to the card, so X is found in column 7.
  for (const Chr c : {Chr{'*', 1, 7, 5}, Chr{'A', 2, 7, 0}, Chr{'X', 7, 6, 0}, Chr{'X', -3, 90, 7}}) {
    SCOPED_TRACE(c.c);
    const std::int32_t w = col_word(c.c);
    std::int32_t ix = -1;
    usrchr_(&w, &c.is, &c.ie, &ix);
    EXPECT_EQ(ix, c.want);
  }
}

TEST_F(OldFields, NumberTestsAndConversion) {
  struct Case {
    const char* text;
    std::int32_t i, j;
    std::int32_t int_err, flt_err, kk, value;
  };
  // A lone sign has no digits and fails both tests, yet a lone point passes as a real. KK is the
  // place of the first point, or 0 if the scan meets a bad character before it, as in "1A.5". The
  // conversion does not report errors: it stops at the first character that is no digit and keeps
  // what it has, so "12A" gives 12 and "-1.5" gives -1.
  const Case cases[] = {
      {"-12", 1, 3, 0, 0, 0, -12},     {"007", 1, 3, 0, 0, 0, 7},   {"-", 1, 1, 1, 1, 0, 0},
      {"12A", 1, 3, 1, 1, 0, 12},      {"1-2", 1, 3, 1, 1, 0, 1},   {"-1.5", 1, 4, 1, 0, 3, -1},
      {".", 1, 1, 1, 0, 1, 0},         {"1.2.3", 1, 5, 1, 1, 2, 1}, {"1A.5", 1, 4, 1, 1, 0, 1},
      {"12 ", 1, 3, 1, 1, 0, 12},      {"5", 1, 0, 1, 1, 0, 0},     {"X42", 2, 3, 0, 0, 0, 42},
      {"2147483647", 1, 10, 0, 0, 0, 2147483647},
      {"2147483648", 1, 10, 0, 0, 0, INT32_MIN},  // 32-bit arithmetic wraps
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.text << " " << c.i << ".." << c.j);
    const auto card = words_of(c.text);
    std::int32_t ierr = -1, kk = -1, num = -1;
    uckint_(card.data(), &c.i, &c.j, &ierr);
    EXPECT_EQ(ierr, c.int_err);
    uckflt_(card.data(), &c.i, &c.j, &kk, &ierr);
    EXPECT_EQ(ierr, c.flt_err);
    EXPECT_EQ(kk, c.kk);
    unumic_(card.data(), &c.i, &c.j, &num);
    EXPECT_EQ(num, c.value);
  }
  // The word is moved bit for bit into an integer and back, so the comparison can be exact.
  const float x = -2.5f;
  std::int32_t bits = 0;
  uswitc_(&x, &bits);
  float back = 0;
  uswitc_(&bits, &back);
  EXPECT_EQ(back, x);
}

// ---- newer card -------------------------------------------------------------------------

class NewCard : public OldFields {
 protected:
  void SetUp() override {
    // The base setup does not touch the newer card's block, so the block is saved here before the
    // card text is laid into it.
    OldFields::SetUp();
    saved_ = ufreex_;
    // This card holds one character per column: X in column 1, 123 in 4 to 6, 4.5 in 8 to 10 and
    // AB in 12 to 13. The column numbers in the tests below rest on this layout.
    volmar_test::set_text(ufreex_.ICDBUF, sizeof(ufreex_.ICDBUF), "X  123 4.5 AB");
  }
  void TearDown() override {
    ufreex_ = saved_;
    OldFields::TearDown();
  }
  volmar_ufreex saved_{};
};

TEST_F(NewCard, ConvertsColumnsCountedFromTheField) {
  std::int32_t ians = -1, istat = -1;
  // Columns count from the field's start, which is itself column 1: start 3 with columns 2 to 4
  // means 3 + 2 - 1 = 4 to 3 + 4 - 1 = 6.
  vc::ufinfx(ians, 3, 2, 4, istat);  // card columns 4..6
  EXPECT_EQ(ians, 123);
  EXPECT_EQ(istat, 0);
  float ans = -1;
  vc::ufrlfx(ans, 8, 1, 3, 2, istat);  // no implied decimals, whatever ID says
  EXPECT_FLOAT_EQ(ans, 4.5f);
  EXPECT_EQ(istat, 0);
  // "123" has no point, so an ID of 2 would give 1.23 if it were applied.
  vc::ufrlfx(ans, 4, 1, 3, 2, istat);
  EXPECT_FLOAT_EQ(ans, 123.0f);

  // Failures: the converters' own error lines on LP of UIO, counted as errors,
  // and the debug lines on IOGDB.
  udebug_.IUTLDB = 2;
  // Start 11 with columns 2 to 3 is card columns 12 to 13, "AB"; the real call below reads column
  // 12 alone.
  vc::ufinfx(ians, 11, 2, 3, istat);
  EXPECT_EQ(istat, 1);
  vc::ufrlfx(ans, 12, 1, 1, 0, istat);
  EXPECT_EQ(istat, 1);
  EXPECT_EQ(uerorx_.MAXCDE, 8);
  EXPECT_EQ(print_.lines(31), (Lines{
                                  " ",
                                  " ",
                                  "+*** ERROR",
                                  "+*** ERROR",
                                  "+*** ERROR - IN UFA2I - CHARACTER STRING CONTAINS NON-NUMERIC CHARACTERS : AB",
                                  " ",
                                  " ",
                                  "+*** ERROR",
                                  "+*** ERROR",
                                  "+*** ERROR - IN UFA2F - CHARACTER STRING CONTAINS NON-NUMERIC CHARACTERS : A",
                              }));
  // The columns in these lines are those passed by the caller, counted from the field, not card
  // columns.
  EXPECT_EQ(print_.lines(34), (Lines{
                                  " IN UFINFX - INTEGER VALUE EXPECTED IN COLUMNS  2- 3",
                                  " IN UFRLFX - REAL VALUE EXPECTED IN COLUMN  1",
                              }));
}

TEST_F(NewCard, PacksColumnsIntoWords) {
  struct Case {
    const char* what;
    std::int32_t npack, istrt, ibeg, iend;
    std::int32_t istat;
    std::string want;  // the target's bytes afterwards
  };
  // A positive capacity counts words and a negative one characters, so -8 is two words and -3 is
  // none. Five characters need two words: with room for one, that word is blanked and the status
  // is 1. A capacity of 0 gives status 2 and writes nothing.
  const Case cases[] = {
      {"too small", 1, 4, 1, 5, 1, "    ...."},
      {"characters", -8, 4, 1, 5, 0, "123 4   "},
      {"words", 2, 2, 3, 10, 0, "123 4.5 "},
      {"capacity 0", 0, 4, 1, 5, 2, "........"},
      {"-3 characters hold no word", -3, 4, 1, 1, 1, "........"},
      {"columns off the card are blanks", 2, 98, 1, 5, 0, "?!      "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Puts known characters at columns 98 to 100. The last case starts at 98 and runs to 102, past
    // the card's end.
    ufreex_.ICDBUF[97] = '?';
    ufreex_.ICDBUF[98] = '!';
    ufreex_.ICDBUF[99] = ' ';
    // The dots mark words that the routine did not write.
    std::vector<std::int32_t> packed(2, word("...."));
    std::int32_t istat = -1;
    ufpack_(&c.npack, packed.data(), &c.istrt, &c.ibeg, &c.iend, &istat);
    EXPECT_EQ(istat, c.istat);
    EXPECT_EQ(packed_text(packed), c.want);
  }

  std::vector<std::int32_t> unpacked = words_of("ABCDEF");
  struct Pack {
    std::int32_t len, nchar, istat;
    std::string want;
  };
  // NCHAR is the room in words. When it is too small, the part that fits is still packed, so six
  // characters into one word leave "ABCD" with status 1, where UFPACK blanks the word. Only words
  // that receive a character are written: four characters leave the second word alone, five pad it
  // with blanks.
  for (const Pack& p : {Pack{6, 1, 1, "ABCD...."}, Pack{5, 2, 0, "ABCDE   "}, Pack{4, 2, 0, "ABCD...."},
                       Pack{0, 2, 0, "........"}}) {
    SCOPED_TRACE(p.len);
    std::vector<std::int32_t> packed(2, word("...."));
    std::int32_t istat = -1;
    upackn_(&p.len, unpacked.data(), &p.nchar, packed.data(), &istat);
    EXPECT_EQ(istat, p.istat);
    EXPECT_EQ(packed_text(packed), p.want);
  }
}

TEST_F(NewCard, FindsCharactersOnTheCardAndInFields) {
  struct Case {
    char c;
    std::int32_t istrt, iend, want;
  };
  // The result is a card column, or 0 if the character is missing or the range is reversed. Ranges
  // are cut to columns 1 to 100, so Q is found at 100 although the end is 500.
  for (const Case c : {Case{'4', 1, 13, 8}, Case{'A', 13, 12, 0}, Case{'A', 1, 11, 0}, Case{'B', 13, 13, 13},
                       Case{'Q', 95, 500, 100}, Case{'X', -4, 3, 1}}) {
    SCOPED_TRACE(c.c);
    ufreex_.ICDBUF[99] = 'Q';
    const std::int32_t w = col_word(c.c);
    std::int32_t icol = -1;
    uschbf_(&w, &c.istrt, &c.iend, &icol);
    EXPECT_EQ(icol, c.want);
  }

  // The field table is filled by hand because no splitter runs here. Field 1 is the X and field 2
  // is 4.5 in columns 8 to 10.
  ufreex_.NFIELD = 2;
  ufreex_.IFSTRT[0] = 1;
  ufreex_.IFSTOP[0] = 1;
  ufreex_.IFSTRT[1] = 8;
  ufreex_.IFSTOP[1] = 10;
  struct Fld {
    char c;
    std::int32_t ifield, want;
  };
  // The result counts from the field's start, not from the card's: the point in column 9 gives 9 -
  // 8 + 1 = 2. Field numbers below 1 or above NFIELD give 0.
  for (const Fld f : {Fld{'.', 2, 2}, Fld{'5', 2, 3}, Fld{'X', 2, 0}, Fld{'X', 1, 1}, Fld{'X', 3, 0}, Fld{'X', 0, 0},
                      Fld{'X', -1, 0}}) {
    SCOPED_TRACE(::testing::Message() << f.c << " in field " << f.ifield);
    const std::int32_t w = col_word(f.c);
    std::int32_t icol = -1;
    uschfl_(&w, &f.ifield, &icol);
    EXPECT_EQ(icol, f.want);
  }
}

TEST_F(NewCard, TraceAndDebugLinesGoToTheDebugUnit) {
  udebug_.IUTLTR = 3;
  udebug_.IUTLDB = 3;
  std::int32_t ians = 0, istat = 0, icol = 0;
  vc::ufinfx(ians, 3, 2, 4, istat);
  std::int32_t packed[2];
  // Five characters round up to two words, which is the NWORDS=2 in the expected trace.
  vc::ufpack(2, packed, 4, 1, 5, istat);
  const std::int32_t x = word("X   ");
  vc::uschbf(&x, 1, 5, icol);
  const std::int32_t unp[4] = {word("A"), word("B"), word("C"), word("D")};
  vc::upackn(4, unp, 1, packed, istat);
  // The routines word their trace lines differently: UFPACK has no asterisks and USCHBF prints
  // only an exit line, so the expected text cannot be built from one pattern.
  EXPECT_EQ(print_.lines(34), (Lines{
                                  " *** ENTER UFINFX",
                                  " *** EXIT UFINFX",
                                  " ENTER UFPACK",
                                  " LENGTH=           5  NWORDS=           2  MPACK=           2",
                                  " EXIT UFPACK",
                                  " *** EXIT USCHBF : ICHR=X      ISTRT=  1   IEND=  5   ICOL=  1",
                                  " *** ENTER UPACKN",
                                  " PACKED=ABCD",
                                  " *** EXIT UPACKN : ISTAT= 0",
                              }));
}

}  // namespace
