// String search, scanning and editing: word scanner, searches, moves with word
// fill, justification, and the prompted word reader over real unit files.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "cardio/strings.hpp"
#include "platform/uio.hpp"
#include "support/files.hpp"
#include "support/temp_dir.hpp"
#include "volmar/records.h"
#include "volmar/strings.h"

using namespace volmar::cardio;
using volmar::FixedText;

namespace {

using volmar_test::slurp;

struct ScanCase {
  const char* strng;
  const char* dlim;
  std::int32_t mdlim, nscan;
  const char* word;  // the whole WORD field (8 columns)
  std::int32_t lword, istat;
};

TEST(Uscan, CutsWordsByCharacterSetOrDelimiterText) {
  const ScanCase cases[] = {
      // Two blanks as a delimiter text cut phrases that keep their single blanks.
      {"AB CD  EF GH   IJ", "  ", -2, 1, "AB CD   ", 5, 0},
      {"AB CD  EF GH   IJ", "  ", -2, 2, "EF GH   ", 5, 0},
      {"AB CD  EF GH   IJ", "  ", -2, 3, "IJ      ", 2, 0},
      {"AB CD  EF GH   IJ", "  ", -2, 4, "        ", 0, 0},
      // Leading and repeated delimiters make no empty words.
      {",,A,,B", ",", 1, 1, "A       ", 1, 0},
      {",,A,,B", ",", 1, 2, "B       ", 1, 0},
      {",,A,,B", ",", 1, 0, "A       ", 1, 0},
      // Without a blank in the set, blanks after a delimiter stay in the word.
      {"A, B", ",", 1, 2, " B      ", 2, 0},
      // The next word starts one column after the last delimiter column.
      {"A--B--C", "--", -2, 1, "A       ", 1, 0},
      {"A--B--C", "--", -2, 2, "-B      ", 2, 0},
      {"A--B--C", "--", -2, 3, "-C      ", 2, 0},
      // Several delimiter characters; blank among them.
      {"  ONE, TWO (3)", " ,()", 4, 3, "3       ", 1, 0},
      {"        ", " ", 1, 1, "        ", 0, 0},
      // A word longer than WORD: its first MWORD characters and status 1.
      {"ABCDEFGHIJ", " ", 1, 1, "ABCDEFGH", 8, 1},
  };
  for (const auto& c : cases) {
    char word[8];
    std::string strng = c.strng;
    std::int32_t lword = -7, istat = -7;
    uscan(strng, static_cast<std::int32_t>(strng.size()), c.dlim, c.mdlim, c.nscan, {word, 8}, 8, lword, istat);
    EXPECT_EQ(std::string(word, 8), c.word) << c.strng << " / " << c.nscan;
    EXPECT_EQ(lword, c.lword) << c.strng << " / " << c.nscan;
    EXPECT_EQ(istat, c.istat) << c.strng << " / " << c.nscan;
  }
}

TEST(Uscan, BadCountsLeaveWordAloneAndCountsAreClamped) {
  char word[5] = {'X', 'X', 'X', 'X', 'X'};
  std::int32_t lword = -1, istat = -1;
  uscan("ABCDE", 5, " ", 1, 1, {word, 5}, 0, lword, istat);
  EXPECT_EQ(istat, 1);
  EXPECT_EQ(lword, 0);
  EXPECT_EQ(std::string(word, 5), "XXXXX");
  uscan("ABCDE", 0, " ", 1, 1, {word, 5}, 5, lword, istat);
  EXPECT_EQ(istat, 1);
  uscan("ABCDE", 5, " ", 0, 1, {word, 5}, 5, lword, istat);
  EXPECT_EQ(istat, 1);
  EXPECT_EQ(std::string(word, 5), "XXXXX");

  // MWORD 3 of a 5-column WORD: three characters stored, the rest blank.
  uscan("ABCDE", 5, " ", 1, 1, {word, 5}, 3, lword, istat);
  EXPECT_EQ(std::string(word, 5), "ABC  ");
  EXPECT_EQ(lword, 3);
  EXPECT_EQ(istat, 1);

  // Counts beyond the declared lengths are taken as those lengths: never read
  // or write past either buffer (the sanitizer build checks this).
  std::string strng = "AB CD";  // declared length 5
  uscan(strng, 500, " ", 500, 2, {word, 5}, 500, lword, istat);
  EXPECT_EQ(std::string(word, 5), "CD   ");
  EXPECT_EQ(istat, 0);
}

TEST(Uscan2, TakesTheDeclaredLengthsAndTheCharacterSetForm) {
  char word[10];
  std::int32_t lword = 0, istat = 9;
  uscan2("@INCLUDE (FILE1)", " ()", 2, {word, 10}, lword, istat);
  EXPECT_EQ(std::string(word, 10), "FILE1     ");
  EXPECT_EQ(lword, 5);
  EXPECT_EQ(istat, 0);
  // The Fortran entry takes its lengths from the hidden lengths.
  const std::int32_t two = 2;
  uscan2_("A--B", "--", &two, word, &lword, &istat, 4, 2, 10);
  EXPECT_EQ(std::string(word, 10), "B         ");
}

TEST(Search, UindexUindxcUbeginUckcmt) {
  struct IndexCase {
    const char* s1;
    std::int32_t l1;
    const char* s2;
    std::int32_t want;
  };
  const IndexCase idx[] = {{"XAAB", 4, "AB", 3}, {"XAB", 3, "ABC", 0}, {"XAB", 0, "A", 0},
                           {"XAB", 2, "AB", 0},  {"ABAB", 4, "B", 2},  {"AAAB", 4, "AAB", 2}};
  for (const auto& c : idx)
    EXPECT_EQ(uindex(c.s1, c.l1, c.s2, static_cast<std::int32_t>(std::string_view(c.s2).size())), c.want) << c.s1;

  struct SetCase {
    const char* s1;
    const char* kind;
    std::int32_t want;
  };
  const char* set = "+- 0123456789.";
  const SetCase sets[] = {{"12.5", "ONLY", 1}, {"1E5", "ONLY", 0}, {"", "ONLY", 1}, {"X1", "SOME", 1},
                          {"XY", "SOME", 0},   {"1", "ALL ", -1},  {"1", "only", -1}, {"", "SOME", 0}};
  for (const auto& c : sets)
    EXPECT_EQ(uindxc(c.s1, static_cast<std::int32_t>(std::string_view(c.s1).size()), set, 14, c.kind), c.want)
        << c.s1 << " " << c.kind;
  EXPECT_EQ(uindxc("1", 1, "", 0, "ONLY"), 0);  // an empty set holds nothing

  EXPECT_EQ(ubegin("   X ", 5), 4);
  EXPECT_EQ(ubegin("   X ", 3), 0);
  EXPECT_EQ(ubegin("X", 0), 0);

  EXPECT_EQ(uckcmt("   $ REMARK", "$*"), 4);
  EXPECT_EQ(uckcmt("  * NOTE", "$*"), 3);
  EXPECT_EQ(uckcmt("DATA", "$*"), 0);
  EXPECT_EQ(uckcmt("        ", "$*"), -1);
}

TEST(Substr, MovesCharactersAndBlanksToTheNextWordBoundary) {
  struct Case {
    std::int32_t num, ibeg2;
    const char* want;  // 12 columns of STRNG2, initially "............"
  };
  const Case cases[] = {
      {5, 1, "ABCDE   ...."},   // end column 5: 6..8 blanked
      {5, 2, ".ABCDE  ...."},   // end column 6: 7 and 8 blanked
      {4, 1, "ABCD........"},   // ends on a word boundary: nothing blanked
      {5, -1, "ABCDE......."},  // negative IBEG2: no fill
      {0, 1, "............"},   // nothing moved
      {-3, 1, "............"},
      {3, 11, "..........AB"},  // clamped to STRNG2's length, fill never past it
  };
  for (const auto& c : cases) {
    std::string s2(12, '.');
    substr("ABCDEFGH", 1, c.num, {s2.data(), s2.size()}, c.ibeg2);
    EXPECT_EQ(s2, c.want) << c.num << " " << c.ibeg2;
  }
  // A move to a higher position within one buffer repeats the leading characters.
  std::string buf = "ABCDEFGH";
  substr({buf.data(), buf.size()}, 1, 6, {buf.data(), buf.size()}, -3);
  EXPECT_EQ(buf, "ABABABAB");
}

TEST(Substr, FortranEntryFillFollowsTheHiddenLength) {
  // A scalar text of 6 characters: the word fill would reach column 8.
  char storage[9] = "zzzzzz##";
  const std::int32_t one = 1, five = 5;
  substr_("ABCDE", &one, &five, storage, &one, 5, 6);
  EXPECT_EQ(std::string(storage, 8), "ABCDE ##");
  // A one-character array (hidden length 1) has no size to clamp to: the fill
  // reaches the word boundary as callers of word-aligned buffers expect.
  char arr[8] = {'.', '.', '.', '.', '.', '.', '.', '.'};
  substr_("ABCDE", &one, &five, arr, &one, 5, 1);
  EXPECT_EQ(std::string(arr, 8), "ABCDE   ");
}

TEST(Concat, UcncatAppendsTrimmedTextOrRefuses) {
  struct Case {
    const char* strol;
    const char* strad;
    const char* want;
    std::int32_t istat;
  };
  const Case cases[] = {
      {"ABC   ", "DE", "ABCDE ", 0},
      {"ABCD  ", "EFG", "ABCD  ", 1},   // does not fit: unchanged
      {"ABC   ", "   ", "ABC   ", 0},   // blank STRAD
      {"A     ", " B ", "A B   ", 0},   // leading blanks of STRAD kept, no blank put between
      {"      ", "XY", "XY    ", 0},
  };
  for (const auto& c : cases) {
    std::string s = c.strol;
    std::int32_t istat = -1;
    ucncat({s.data(), s.size()}, c.strad, istat);
    EXPECT_EQ(s, c.want) << c.strol << "+" << c.strad;
    EXPECT_EQ(istat, c.istat) << c.strol << "+" << c.strad;
  }
}

TEST(Edit, FillReplaceAndLowerCase) {
  std::string s(6, '.');
  urepet('*', {s.data(), s.size()}, 4);
  EXPECT_EQ(s, "****..");
  urepet('-', {s.data(), s.size()}, 0);
  EXPECT_EQ(s, "****..");

  char arr[3][4];
  urepet2("XY", &arr[0][0], 4, 2);
  EXPECT_EQ(std::string(arr[0], 4), "XY  ");
  EXPECT_EQ(std::string(arr[1], 4), "XY  ");
  urepet2("LONGER", &arr[0][0], 4, 1);
  EXPECT_EQ(std::string(arr[0], 4), "LONG");

  std::string t = "A.B.C.";
  uchnge({t.data(), t.size()}, '.', ',', 4);
  EXPECT_EQ(t, "A,B,C.");

  std::string low(10, '#');
  std::int32_t istat = 5;
  ucp2lc("Abc-XYZ1", {low.data(), low.size()}, istat);
  EXPECT_EQ(low, "abc-xyz1  ");
  EXPECT_EQ(istat, 0);
  std::string cut(3, '#');
  ucp2lc("ABCD", {cut.data(), cut.size()}, istat);
  EXPECT_EQ(cut, "abc");
}

TEST(Justify, LeftAndRight) {
  struct Case {
    const char* in;
    std::int32_t nchar;
    const char* left;
    std::int32_t lchar;
    const char* right;
    std::int32_t lbegin;
  };
  const Case cases[] = {
      {"  AB ", 5, "AB   ", 2, "   AB", 4},
      {" AB  ", 5, "AB   ", 2, "   AB", 4},  // urghtc moves ' AB' to columns 3..5
      {"ABC", 3, "ABC", 3, "ABC", 1},
      {" A B ", 5, "A B  ", 3, "  A B", 3},
      {"     ", 5, "     ", 5, "     ", 0},  // all blank: LCHAR = NCHAR, LBEGIN = 0
      {" AB  ", 3, "AB   ", 2, " AB  ", 2},  // only columns 1..NCHAR take part
  };
  for (const auto& c : cases) {
    std::string l = c.in, r = c.in;
    std::int32_t lchar = -9, lbegin = -9;
    uleftc({l.data(), l.size()}, c.nchar, lchar);
    urghtc({r.data(), r.size()}, c.nchar, lbegin);
    EXPECT_EQ(l, c.left) << c.in;
    EXPECT_EQ(lchar, c.lchar) << c.in;
    EXPECT_EQ(r, c.right) << c.in;
    EXPECT_EQ(lbegin, c.lbegin) << c.in;
  }
  std::string s = " X ";
  std::int32_t out = -9;
  uleftc({s.data(), s.size()}, 0, out);
  EXPECT_EQ(out, -9);  // NCHAR 0: unwritten
  urghtc({s.data(), s.size()}, 0, out);
  EXPECT_EQ(out, -9);
  uleftc({s.data(), s.size()}, -4, out);
  EXPECT_EQ(out, -4);
  EXPECT_EQ(s, " X ");
}

// The prompted word reader over a card file, with the prompts on a print file.
class Udnxwd : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(tmp_.ok());
    // Use up whatever line an earlier test left in the shared buffer.
    char w[8];
    udnxwd("N", -1, -1, "", {w, 8});
  }
  void TearDown() override {
    uio::reset_for_tests();
  }
  void cards(const std::string& text) {
    std::ofstream(dir_ + "/cards") << text;
    ASSERT_EQ(uio::open(kCards, {.file = dir_ + "/cards", .status = uio::Status::Old}), 0);
  }
  std::string next(const char* ctl, std::int32_t lp = -1, const char* comn = "") {
    char w[8];
    udnxwd(ctl, lp, kCards, comn, {w, 8});
    return std::string(w, 8);
  }
  static constexpr int kCards = 41, kPrint = 42;
  volmar_test::TempDir tmp_{"udnxwd."};
  const std::string dir_ = tmp_.str();
};

TEST_F(Udnxwd, WalksWordsAndLines) {
  cards("ONE  TWO\n\nTHREE\n");
  EXPECT_EQ(next(" "), "ONE     ");
  EXPECT_EQ(next(" "), "TWO     ");
  EXPECT_EQ(next("Q"), "        ");  // nothing left, and Q forbids reading
  EXPECT_EQ(next(" "), "        ");  // the blank line
  EXPECT_EQ(next(" "), "THREE   ");
  EXPECT_EQ(next(" "), "        ");  // end of file: blank, nothing reported
}

TEST_F(Udnxwd, NewLineDropsTheRestAndPromptsOnlyWhenAsked) {
  cards("ONE  TWO\nTHREE\nFOUR\n");
  ASSERT_EQ(uio::open(kPrint, {.file = dir_ + "/print"}), 0);
  EXPECT_EQ(next(" ", kPrint, "WORD?"), "ONE     ");
  EXPECT_EQ(next("N", kPrint, "        "), "THREE   ");  // blank prompt: not written
  EXPECT_EQ(next(" ", -1, "WORD?"), "FOUR    ");        // LP < 0: not written
  ASSERT_EQ(uio::close(kPrint), 0);
  // "(/A)": an empty record, then the prompt as 80 characters; "(/)" after the read.
  EXPECT_EQ(slurp(dir_ + "/print"), "\nWORD?" + std::string(75, ' ') + "\n\n\n");
}

// Trace and debug lines written on a trace file through UCMDBX.
class Trace : public ::testing::Test {
 protected:
  static constexpr int kUnit = 43;
  void SetUp() override {
    ASSERT_TRUE(tmp_.ok());
    ASSERT_EQ(uio::open(kUnit, {.file = dir_ + "/trace"}), 0);
    saved_ = ucmdbx_;
  }
  void TearDown() override {
    ucmdbx_ = saved_;
    uio::reset_for_tests();
  }
  // Everything written so far; the trace switches are restored first.
  std::string text() {
    ucmdbx_ = saved_;
    EXPECT_EQ(uio::close(kUnit), 0);
    return slurp(dir_ + "/trace");
  }
  volmar_test::TempDir tmp_{"strtrace."};
  const std::string dir_ = tmp_.str();
  volmar_ucmdbx saved_{};
};

TEST_F(Trace, EnterAndExitLinesOnTheTraceUnit) {
  ucmdbx_ = {kUnit, 1, 0};
  std::string s = "  AB ";
  std::int32_t lchar = 0;
  uleftc({s.data(), s.size()}, 5, lchar);  // threshold 1: silent at level 1
  EXPECT_EQ(uckcmt(" $", "$*"), 2);        // threshold 0, with ubegin's lines between
  const std::string out = text();
  EXPECT_NE(out.find(" *** ENTER UCKCMT\n"), std::string::npos) << out;
  EXPECT_NE(out.find(" ENTER UBEGIN - LSTRNG="), std::string::npos) << out;
  EXPECT_NE(out.find(" *** EXIT UCKCMT - IRETRN= 2\n"), std::string::npos) << out;
  EXPECT_EQ(out.find("ULEFTC"), std::string::npos) << out;
}

TEST_F(Trace, LongTextsInDebugLinesGoOnOnFurtherLines) {
  // The characters of a debug line run 50 (or 100) to a line; what is left
  // goes on further lines instead of ending the run on a format error.
  ucmdbx_ = {kUnit, 0, 3};
  const std::string s1 = std::string(50, 'A') + "BCDEFGHIJK";
  std::string s2(60, '.');
  substr(s1, 1, 60, {s2.data(), s2.size()}, -1);
  const std::string s3 = std::string(100, 'X') + "YZ";
  EXPECT_EQ(uindex(s3, 102, "YZ", 2), 101);
  EXPECT_EQ(s2, s1);
  const std::vector<std::string> lines = volmar_test::split_lines(text());
  auto has = [&](const std::string& want) { return std::find(lines.begin(), lines.end(), want) != lines.end(); };
  EXPECT_TRUE(has(" IBEG1=   1   NUM=  60   IEND1=  60   STRNG1(IBEG1...IBEG1+NUM)=" + std::string(50, 'A')));
  EXPECT_TRUE(has(" ISTRT2=   1   NUM=  60   IEND2=  60   STRNG2(ISTRT2...ISTRT2+NUM)=" + std::string(50, 'A')));
  EXPECT_EQ(std::count(lines.begin(), lines.end(), " BCDEFGHIJK"), 2);
  EXPECT_TRUE(has(" LSTR1=102   STR1=" + std::string(100, 'X')));
  EXPECT_TRUE(has(" YZ"));
}

}  // namespace
