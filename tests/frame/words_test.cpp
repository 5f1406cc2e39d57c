// Word and string routines: lengths and trims, case, single-word conversions,
// the three word scanners, and element-by-element moves and fills.
#include "frame/words.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "support/capture.hpp"
#include "support/page_state.hpp"
#include "volmar/records.h"
#include "volmar/words.h"

using namespace volmar::frame;
using volmar::FixedText;

namespace {

FixedText ft(std::string& s) { return {s.data(), s.size()}; }

TEST(Words, LengthsAndTrims) {
  struct Case {
    std::string text;
    int lenstr, ibeg, iend, kkend;
  };
  const Case cases[] = {
      {"", 0, 1, 0, 1},
      {"   ", 0, 1, 1, 1},          // all blank: 1 and 1
      {" AB ", 3, 2, 3, 3},
      {"  X", 3, 3, 3, 3},
      {"X   ", 1, 1, 1, 1},
      {std::string("AB\0\0 \0", 6), 2, 1, 6, 6},  // only lenstr takes NUL for blank
      {std::string("\0\0", 2), 0, 1, 2, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("'" + c.text + "'");
    EXPECT_EQ(lenstr(c.text), c.lenstr);
    std::int32_t b = -9, e = -9;
    kktrim(c.text, b, e);
    EXPECT_EQ(b, c.ibeg);
    EXPECT_EQ(e, c.iend);
    kkend(c.text, e);
    EXPECT_EQ(e, c.kkend);
  }
  struct Limit {
    const char* text;
    int n, want;
  };
  const Limit lengths[] = {{"AB  CD  ", 8, 6},  {"AB  CD  ", 3, 2},   {"AB  CD  ", 0, 0},
                           {"AB  CD  ", -4, 0}, {"AB  CD  ", 100, 6}, {"    ", 4, 0}};
  for (const Limit& c : lengths) EXPECT_EQ(ulenth(c.text, c.n), c.want) << c.text << " " << c.n;
  // kklast never looks at columns up to MIN.
  const Limit lasts[] = {{"AB", 5, 5}, {"AB ", 0, 2}, {"AB", 1, 2}, {"AB", 2, 2}, {"A   ", 1, 1}, {"", 0, 0}};
  for (const Limit& c : lasts) EXPECT_EQ(kklast(c.n, c.text), c.want) << c.text << " " << c.n;
}

TEST(Words, UlenthTraceIsCountedWithoutPage) {
  volmar_test::reset_page_state();
  volmar_test::Printout out;
  out.open(23);
  ucmdbx_ = {23, 1, 0};
  EXPECT_EQ(ulenth("AB  CD  ", 8), 6);  // level 1: no trace
  ucmdbx_ = {23, 2, 0};
  EXPECT_EQ(ulenth("AB  CD  ", 8), 6);
  ucmdbx_ = {6, 0, 0};
  EXPECT_EQ(out.lines(23),
            (std::vector<std::string>{" *** ENTER ULENTH - LSTRNG=  8", " *** EXIT ULENTH - LENGTH=  6"}));
  EXPECT_EQ(upagex_.NPSNLN[22], 2);
  EXPECT_EQ(upagex_.NPSNLT[22], 2);
  EXPECT_EQ(upagex_.NPSPAG[22], 0);
  volmar_test::reset_page_state();
}

TEST(Words, CaseChangesTouchAsciiLettersOnly) {
  std::string up = "az`{AZ09 \xe9";
  kkcaps(ft(up));
  EXPECT_EQ(up, "AZ`{AZ09 \xe9");
  std::string low = "AZ@[az09\xc9";
  kksmls(ft(low));
  EXPECT_EQ(low, "az@[az09\xc9");
}

TEST(Words, DigitsAndIntegers) {
  struct Value {
    const char* text;
    int want;
  };
  const Value digits[] = {{"0", 0}, {"7", 7}, {"9", 9}, {"A", 0}, {" ", 0}, {"/", 0}, {":", 0}, {"", 0}};
  for (auto [c, v] : digits) EXPECT_EQ(jnum(c), v) << c;
  const Value leading[] = {{"123AB", 123}, {" 12", 0}, {"-5", 0}, {"42", 42}, {"", 0}};
  for (auto [s, v] : leading) {
    std::int32_t n = -1;
    kkpos(s, n);
    EXPECT_EQ(n, v) << s;
  }
  struct Case {
    const char* word;
    int lword, want;
  };
  constexpr int kDef = -777;
  const Case cases[] = {
      {"  -42", 5, -42}, {"+7", 2, 7}, {"4213", 2, 42}, {"17", 100, 17},
      {"- 5", 3, kDef},  // no blank after the sign
      {"4 2", 3, kDef},  {"42 ", 3, kDef},  // a trailing blank makes the word invalid
      {"+", 1, kDef},    {"+-3", 3, kDef},  {"   ", 3, kDef},
      {"2147483647", 10, 2147483647}, {"-2147483648", 11, INT32_MIN},
      {"2147483648", 10, kDef},  // outside 32 bits: not a number
      {"99999999999999999999", 20, kDef},
  };
  for (const Case& c : cases) {
    std::int32_t n = 5;
    kka2id(c.word, c.lword, n, kDef);
    EXPECT_EQ(n, c.want) << "'" << c.word << "' " << c.lword;
  }
  std::int32_t n = 5;
  kka2id("12", 0, n, kDef);
  EXPECT_EQ(n, 5);  // LWORD 0 writes nothing
}

TEST(Words, RealsReadAsF20Point4) {
  struct Case {
    const char* word;
    int lword;
    float want;
    bool ok;
  };
  // Values and statuses from gfortran's READ(w,'(F20.4)').
  const Case cases[] = {
      {"3.5", 3, 3.5f, true},      {"35", 2, 3.5e-3f, true},     // four implied decimals
      {"125", 3, 1.25e-2f, true},  {"125.", 4, 125.0f, true},
      {"1 2", 3, 1.2e-3f, true},   // blanks are ignored
      {"1.5+3", 5, 1500.0f, true}, {"2.5E1", 5, 25.0f, true},
      {"   ", 3, 0.0f, true},
      {"                   1.5", 22, 1.0e-4f, true},  // only 20 characters count
      {"ABC", 3, 0.0f, false},
  };
  for (const Case& c : cases) {
    float f = -7.0f;
    std::int32_t st = -9;
    kka2f(c.word, c.lword, f, st);
    EXPECT_FLOAT_EQ(f, c.want) << c.word;
    EXPECT_EQ(st == 0, c.ok) << c.word << " status " << st;
  }
  float f = -7.0f;
  std::int32_t st = -9;
  kka2f("12", 0, f, st);
  EXPECT_EQ(st, 2);
  EXPECT_EQ(f, -7.0f);
}

TEST(Words, IntegerToDigits) {
  struct Case {
    int number;
    std::size_t size;
    const char* want;
    int length;
  };
  const Case cases[] = {
      {0, 4, "0   ", 1},   {-5, 3, "0  ", 1},
      {12345, 3, "123", 3},  // the most significant digits are kept
      {12345, 8, "12345   ", 5}, {2147483647, 12, "2147483647  ", 10}, {7, 1, "7", 1},
  };
  for (const Case& c : cases) {
    std::string s(c.size, '#');
    std::int32_t n = -1;
    kki2ap(c.number, ft(s), n);
    EXPECT_EQ(s, c.want) << c.number;
    EXPECT_EQ(n, c.length) << c.number;
  }
}

TEST(Words, NextWordScanners) {
  // Columns:              1234567890123
  const std::string line = "  AB CDEFG  H";
  struct Step {
    int limit;
    const char* word;  // 5 characters: WLIM 3 plus 2 never touched
    int wlen, last;
  };
  const Step steps[] = {
      {13, "AB ##", 2, 5},
      {13, "CDE##", 5, 11},  // the full length, beyond WLIM
      {13, "H  ##", 1, 13},
      {13, "   ##", 0, 13},
  };
  std::int32_t last = 0;
  for (const Step& s : steps) {
    std::string word(5, '#');
    std::int32_t wlen = -1;
    kknxwd(line, last, s.limit, ft(word), 3, wlen);
    EXPECT_EQ(word, s.word);
    EXPECT_EQ(wlen, s.wlen);
    EXPECT_EQ(last, s.last);
  }
  last = 5;
  std::string word(5, '#');
  std::int32_t wlen = -1;
  kknxwd(line, last, 8, ft(word), 5, wlen);  // the limit cuts the word
  EXPECT_EQ(word, "CDE  ");
  EXPECT_EQ(wlen, 3);
  EXPECT_EQ(last, 8);

  struct Num {
    const char* line;
    int last_in, want, last_out;
  };
  const Num nums[] = {
      {"  12 x", 0, 12, 5}, {"  12 x", 5, -1, 6},  {" 1x", 0, -1, 3}, {"   ", 0, -1, 3},
      {"2147483647", 0, 2147483647, 10}, {"21474836470", 0, -1, 11}, {"7", 0, 7, 1},
  };
  for (const Num& n : nums) {
    std::int32_t at = n.last_in, v = -9;
    kknxpo(n.line, at, static_cast<std::int32_t>(std::string_view(n.line).size()), v);
    EXPECT_EQ(v, n.want) << n.line;
    EXPECT_EQ(at, n.last_out) << n.line;
  }
}

// ---- kknxr ---------------------------------------------------------------------

struct Got {
  std::string word;
  int lword;
  char delim;
  int istat;
  bool operator==(const Got&) const = default;
};
std::ostream& operator<<(std::ostream& o, const Got& g) {
  return o << "'" << g.word << "' " << g.lword << " '" << g.delim << "' " << g.istat;
}

Got next(int iun, std::string& line, const char* dlmg, const char* dlmf, const char* dlms, std::size_t wsize = 8) {
  std::string word(wsize, '#');
  char k = '#';
  std::int32_t lw = -9, st = -9;
  kknxr(iun, ft(line), ft(word), lw, FixedText{&k, 1}, st, dlmg, dlmf, dlms);
  return {word.substr(0, lw > 0 ? static_cast<std::size_t>(lw) : 0), lw, k, st};
}

TEST(WordReader, WordsOfTheCallersLine) {
  struct Case {
    const char* line;
    const char *dlmg, *dlmf, *dlms;
    std::vector<Got> want;
  };
  const Case cases[] = {
      {"A, B", " ", " ", ",", {{"A", 1, ',', 0}, {"B", 1, ' ', 0}, {"", -1, ' ', -1}}},
      // A separator first on a line gives an empty word; one that ends a word does not.
      {",B", " ", " ", ",", {{"", 0, ',', 0}, {"B", 1, ' ', 0}}},
      {"A,,B", " ", " ", ",", {{"A", 1, ',', 0}, {"B", 1, ' ', 0}, {"", -1, ' ', -1}}},
      {",,B", " ", " ", ",", {{"", 0, ',', 0}, {"", 0, ',', 0}, {"B", 1, ' ', 0}}},
      // A group: blanks inside are ordinary characters.
      {"'A B' C", "'", " ", ",", {{"A B", 3, '\'', 0}, {"C", 1, ' ', 0}}},
      // A field opens after a word and comes back as the next word.
      {"KEY(A B)", " ", "(", ",", {{"KEY", 3, '(', 0}, {"A B", 3, ')', 0}, {"", -1, ' ', -1}}},
      // Left open at the end of input: returned with its closer and the end status.
      {"KEY(A B", " ", "(", " ", {{"KEY", 3, '(', 0}, {"A B", 3, ')', -1}, {"", -1, ' ', -1}}},
      {"X [A B", "[", " ", " ", {{"X", 1, ' ', 0}, {"A B", 3, ']', -1}}},
      // An opener that is not a bracket closes itself; a word longer than WORD is cut.
      {"ABCDEFGHIJ/P Q/", " ", "/", " ", {{"ABCDEFGH", 8, '/', 0}, {"P Q", 3, '/', 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    std::string line = c.line;
    EXPECT_EQ(next(-1, line, c.dlmg, c.dlmf, c.dlms).istat, 0);  // reset
    for (const Got& w : c.want) EXPECT_EQ(next(0, line, c.dlmg, c.dlmf, c.dlms), w);
  }
  // The end status sticks until a reset.
  std::string line = "A";
  next(-1, line, " ", " ", " ");
  next(0, line, " ", " ", " ");
  EXPECT_EQ(next(0, line, " ", " ", " ").istat, -1);
  EXPECT_EQ(next(0, line, " ", " ", " ").istat, -1);
  EXPECT_EQ(next(-1, line, " ", " ", " ").istat, 0);
}

// Positions kept from a longer line never reach past a shorter one.
TEST(WordReader, SavedPositionsAreClampedToTheCurrentLine) {
  std::string longer(40, ' ');
  longer.replace(0, 11, "A B C D E F");
  next(-1, longer, " ", " ", " ");
  EXPECT_EQ(next(0, longer, " ", " ", " ").word, "A");
  std::string shorter = "XYZ";
  EXPECT_EQ(next(0, shorter, " ", " ", " "), (Got{"Z", 1, ' ', 0}));
  EXPECT_EQ(next(0, shorter, " ", " ", " ").istat, -1);
}

TEST(WordReader, RecordsOfAUnit) {
  volmar_test::Printout files;
  constexpr int kUnit = 31;
  {
    std::ofstream f(files.path(kUnit));
    f << "\n   \n@ comment\n  # note\nONE 'TWO\n@ inside\nTHREE' FOUR\n\nFIVE\nKEY(A\n# x\nB)\n";
  }
  uio::open(kUnit, uio::OpenSpec{files.path(kUnit), uio::Status::Old});
  std::string line(20, ' ');
  next(-1, line, "'", " ", " ");
  const std::vector<Got> want = {
      {"ONE", 3, ' ', 0},
      // Inside a group every record is taken, and each line break becomes one blank.
      {"TWO @ inside THREE", 18, '\'', 0},
      {"FOUR", 4, ' ', 0},
      {"FIVE", 4, ' ', 0},
      // So is every record while a field is open across calls.
      {"KEY", 3, '(', 0},
      {"A # x B", 7, ')', 0},
      {"", -1, ' ', -1},
  };
  for (const Got& w : want) EXPECT_EQ(next(kUnit, line, "'", "(", " ", 24), w);
  next(-1, line, " ", " ", " ");
}

// ---- moves and fills --------------------------------------------------------------

TEST(Words, MovesRunOneElementAtATimeAscending) {
  std::int32_t w[5] = {1, 2, 3, 4, 5};
  umemov(w + 1, w, 4);  // towards lower addresses: a shift
  EXPECT_EQ(std::vector<std::int32_t>(w, w + 5), (std::vector<std::int32_t>{2, 3, 4, 5, 5}));
  umemov(w, w + 1, 4);  // towards higher addresses: the leading element repeats
  EXPECT_EQ(std::vector<std::int32_t>(w, w + 5), (std::vector<std::int32_t>{2, 2, 2, 2, 2}));
  umemov(w + 2, w, 0);
  umemov(w + 2, w, -3);

  std::int16_t h[4] = {10, 20, 30, 40};
  umemo2(h, h + 1, 3);
  EXPECT_EQ(std::vector<std::int16_t>(h, h + 4), (std::vector<std::int16_t>{10, 10, 10, 10}));

  std::string s = "ABCDE";
  umove(s.data() + 1, s.data(), 4);
  EXPECT_EQ(s, "BCDEE");
  umove(s.data(), s.data() + 1, 4);
  EXPECT_EQ(s, "BBBBB");

  std::string to = "-----";
  umovex("HELLO", 2, to.data(), 3, 3);
  EXPECT_EQ(to, "--ELL");
}

TEST(Words, UmovexDebugLinesAreNotCounted) {
  volmar_test::reset_page_state();
  volmar_test::Printout out;
  out.open(23);
  ucmdbx_ = {23, 0, 3};
  std::string to = "-----";
  umovex("HELLO", 2, to.data(), 3, 2);
  ucmdbx_ = {6, 0, 0};
  EXPECT_EQ(out.lines(23),
            (std::vector<std::string>{
                " *** IN UMOVEX :  I=   1   IPOS1=  2   IPOS2=   3   FROM(IPOS1+I-1)=E   TO(IPOS2+I-1)=E",
                " *** IN UMOVEX :  I=   2   IPOS1=  2   IPOS2=   3   FROM(IPOS1+I-1)=L   TO(IPOS2+I-1)=L"}));
  EXPECT_EQ(upagex_.NPSNLN[22], 0);
  volmar_test::reset_page_state();
}

TEST(Words, Fills) {
  std::int32_t w[5] = {0, 0, 0, 0, 0};
  umemst(7, w, 3);
  umemst(9, w, 0);
  EXPECT_EQ(std::vector<std::int32_t>(w, w + 5), (std::vector<std::int32_t>{7, 7, 7, 0, 0}));
  std::int16_t h[5] = {0, 0, 0, 0, 0};
  umems2(0x12345, h, 2, 2);  // the low 16 bits, from element ISTART
  umems2(-1, h, 5, 1);
  umems2(4, h, 1, 0);
  EXPECT_EQ(std::vector<std::int16_t>(h, h + 5), (std::vector<std::int16_t>{0, 0x2345, 0x2345, 0, -1}));
}

TEST(Words, FortranEntriesTakeHiddenLengths) {
  char text[8] = {'a', 'b', ' ', 'c', ' ', ' ', '#', '#'};
  std::int32_t n = 6, len = -1, b = 0, e = 0;
  ulenth_(text, &n, &len, 6);
  EXPECT_EQ(len, 4);
  kktrim_(text, &b, &e, 6);
  EXPECT_EQ(e, 4);
  kkcaps_(text, 6);
  EXPECT_EQ(std::string(text, 8), "AB C  ##");  // nothing past the hidden length
  const std::int32_t lword = 50, def = -1;
  std::int32_t v = 0;
  kka2id_("42##", &lword, &v, &def, 2);  // LWORD clamped to the hidden length
  EXPECT_EQ(v, 42);
}

}  // namespace
