// Multi-key sorts. Character words are built from their bytes, so the
// expected orders hold on any host; listing lines were rendered with gfortran
// from the same formats.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "cardio/sorts.hpp"
#include "support/capture.hpp"
#include "support/page_state.hpp"
#include "volmar/records.h"
#include "volmar/sorts.h"

namespace vc = volmar::cardio;
using Lines = std::vector<std::string>;
using Words = std::vector<std::int32_t>;

namespace {

// Items of character words, each text blank-padded to 4 characters.
Words text_table(const std::vector<std::vector<std::string>>& items) {
  Words w;
  for (const auto& item : items)
    for (const std::string& t : item) {
      std::string four = (t + "    ").substr(0, 4);
      std::int32_t v;
      std::memcpy(&v, four.data(), 4);
      w.push_back(v);
    }
  return w;
}
std::string bytes(const std::int32_t* w, std::size_t n) { return std::string(reinterpret_cast<const char*>(w), 4 * n); }

class Sorts : public ::testing::Test {
 protected:
  void SetUp() override {
    volmar_test::reset_page_state();
    ucmdbx_ = {30, 0, 0};
    print_.open(30);
    upagex_.NPSPAG[29] = 1;  // already on its first page: no header
    upagex_.NPSMLN[29] = 5000;
  }
  void TearDown() override { volmar_test::reset_page_state(); }
  volmar_test::Printout print_;
};

TEST_F(Sorts, CharacterSortOrdersByCodesOnEveryWordInTurn) {
  struct Case {
    const char* what;
    std::vector<std::vector<std::string>> items;
    std::vector<std::int32_t> order;  // ISPTR: input item in each place
  };
  const Case cases[] = {
      {"second word breaks ties of the first", {{"B", "X"}, {"A", "Z"}, {"A", "Y"}, {"B", "A"}}, {3, 2, 4, 1}},
      // compared as text, not as numbers, and by character codes
      {"digits compare by character", {{"9"}, {"10"}}, {2, 1}},
      {"upper case before lower case", {{"a"}, {"Z"}}, {2, 1}},
      // all four characters of a word count, in storage order
      {"the last character decides", {{"ABCZ"}, {"ABCA"}, {"ABC"}}, {3, 2, 1}},
      {"bytes above 127 are above 'z'", {{"\xC4"}, {"z"}}, {2, 1}},
      {"equal items keep their input order", {{"A", "B"}, {"A", "A"}, {"A", "B"}, {"A", "A"}}, {2, 4, 1, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::int32_t idim1 = static_cast<std::int32_t>(c.items[0].size());
    const std::int32_t num = static_cast<std::int32_t>(c.items.size());
    const Words in = text_table(c.items);
    Words out(in.size(), -7), isptr(c.items.size(), 0);
    isptr[0] = 1;
    std::int32_t istat = 9;
    usort1_(&idim1, &num, in.data(), out.data(), isptr.data(), &istat);
    EXPECT_EQ(istat, 0);
    EXPECT_EQ(isptr, c.order);
    Words want;
    for (std::int32_t src : c.order)
      want.insert(want.end(), in.begin() + (src - 1) * idim1, in.begin() + src * idim1);
    EXPECT_EQ(bytes(out.data(), out.size()), bytes(want.data(), want.size()));
    EXPECT_EQ(in, text_table(c.items));  // the input table is left alone
  }
}

TEST_F(Sorts, IntegerSortUsesOnlyTheKeyRangeAsSignedWords) {
  struct Case {
    const char* what;
    std::int32_t idim1, iword1, iword2;
    Words in, want;
    std::vector<std::int32_t> order;
  };
  const Case cases[] = {
      {"one key word, the others travel along", 2, 2, 2, {1, 5, 2, -3, 3, 0}, {2, -3, 3, 0, 1, 5}, {2, 3, 1}},
      // signed: the most negative word sorts first, not last
      {"signed comparison", 1, 1, 1, {0, INT32_MIN, -1, INT32_MAX}, {INT32_MIN, -1, 0, INT32_MAX}, {2, 3, 1, 4}},
      // items that differ only outside the key range keep their order
      {"stable outside the key range", 3, 1, 2, {7, 1, 30, 7, 1, 10, 2, 9, 20, 7, 0, 5},
       {2, 9, 20, 7, 0, 5, 7, 1, 30, 7, 1, 10}, {3, 4, 1, 2}},
      {"two keys: the second orders within equal firsts", 2, 1, 2, {2, 2, 1, 9, 2, 1, 1, 3},
       {1, 3, 1, 9, 2, 1, 2, 2}, {4, 2, 3, 1}},
      {"IWORD1 > IWORD2 copies unsorted", 2, 2, 1, {3, 0, 1, 0}, {3, 0, 1, 0}, {1, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::int32_t num = static_cast<std::int32_t>(c.in.size()) / c.idim1;
    Words out(c.in.size(), -7), isptr(static_cast<std::size_t>(num), 0);
    isptr[0] = 5;
    std::int32_t istat = 9;
    usort2_(&c.idim1, &num, &c.iword1, &c.iword2, c.in.data(), out.data(), isptr.data(), &istat);
    EXPECT_EQ(istat, 0);
    EXPECT_EQ(out, c.want);
    EXPECT_EQ(isptr, c.order);
  }
}

TEST_F(Sorts, SmallTablesPermutationSwitchAndBadKeyRange) {
  const Words one = text_table({{"Q", "R"}});
  Words out(2, -7), isptr{1};
  std::int32_t istat = 9;
  // A one-item table still gets its sorted copy and permutation.
  vc::usort1(2, 1, one.data(), out.data(), isptr.data(), istat);
  EXPECT_EQ(istat, 0);
  EXPECT_EQ(out, one);
  EXPECT_EQ(isptr, Words{1});
  out = {-7, -7};
  isptr = {4};
  vc::usort2(2, 1, 1, 2, one.data(), out.data(), isptr.data(), istat);
  EXPECT_EQ(out, one);
  EXPECT_EQ(isptr, Words{1});

  // No items: nothing is written.
  out = {-7, -7};
  isptr = {4};
  vc::usort1(2, 0, one.data(), out.data(), isptr.data(), istat);
  EXPECT_EQ(istat, 0);
  EXPECT_EQ(out, (Words{-7, -7}));
  EXPECT_EQ(isptr, Words{4});

  // ISPTR(1) 0 or below: the permutation is not written, the sort is the same.
  const Words in{3, 1, 2};
  Words sorted(3, -7), keep{0, 77, 77};
  vc::usort2(1, 3, 1, 1, in.data(), sorted.data(), keep.data(), istat);
  EXPECT_EQ(sorted, (Words{1, 2, 3}));
  EXPECT_EQ(keep, (Words{0, 77, 77}));
  keep = {-1, 77, 77};
  vc::usort1(1, 3, in.data(), sorted.data(), keep.data(), istat);
  EXPECT_EQ(keep, (Words{-1, 77, 77}));

  // A key range outside the item is refused before anything is read or written.
  struct Range {
    std::int32_t iword1, iword2;
  };
  for (const Range r : {Range{0, 1}, Range{1, 2}, Range{-5, -6}}) {
    SCOPED_TRACE(::testing::Message() << r.iword1 << ".." << r.iword2);
    Words untouched(3, -7), perm{1, 77, 77};
    vc::usort2(1, 3, r.iword1, r.iword2, in.data(), untouched.data(), perm.data(), istat);
    EXPECT_EQ(istat, 1);
    EXPECT_EQ(untouched, Words(3, -7));
    EXPECT_EQ(perm, (Words{1, 77, 77}));
  }
  EXPECT_EQ(print_.lines(30), Lines{});
}

TEST_F(Sorts, DebugListingsOfTheIntegerSort) {
  ucmdbx_.ICMTRC = 1;
  ucmdbx_.ICMDBG = 2;
  const Words in{1, 5, 2, -3, 3, 0};
  Words out(6), isptr{1, 0, 0};
  std::int32_t istat = 9;
  vc::usort2(2, 3, 2, 2, in.data(), out.data(), isptr.data(), istat);
  auto text = [&](const char* prefix, const std::int32_t* item) {
    return std::string(prefix) + " " + bytes(item, 1) + " " + bytes(item + 1, 1);
  };
  const Lines want{
      " *** ENTER USORT2",
      " IDIM1=  2   NUM=     3   IWORD1=  2   IWORD2=  2",
      "0ARRAY BEFORE SORTING",
      "0PRINTED IN (I4,1X) FORMAT",
      " I=    1        1     5",
      " I=    2        2    -3",
      " I=    3        3     0",
      "0PRINTED IN (A4,1X) FORMAT",
      text(" I=    1   ", &in[0]),
      text(" I=    2   ", &in[2]),
      text(" I=    3   ", &in[4]),
      " NUMBER OF PASSES=           3   NUMBER OF SWITCHES=           2",
      "0ARRAY AFTER SORTING",
      "0PRINTED IN (I4,1X) FORMAT",
      " I=    1   ISPTR(I)=    2        2    -3",
      " I=    2   ISPTR(I)=    3        3     0",
      " I=    3   ISPTR(I)=    1        1     5",
      "0PRINTED IN (A4,1X) FORMAT",
      text(" I=    1   ISPTR(I)=    2   ", &in[2]),
      text(" I=    2   ISPTR(I)=    3   ", &in[4]),
      text(" I=    3   ISPTR(I)=    1   ", &in[0]),
      " *** EXIT USORT2 - ISTAT=  0",
  };
  EXPECT_EQ(print_.lines(30), want);
  // Headings count two lines (a blank line first), every other line one.
  EXPECT_EQ(upagex_.NPSNLN[29], 16 + 2 * 6);
}

TEST_F(Sorts, DebugLinesOfTheCharacterSort) {
  ucmdbx_.ICMDBG = 2;
  // An already sorted table: one pass per key word, no exchange.
  const Words in = text_table({{"A", "B"}, {"A", "C"}, {"B", "A"}});
  Words out(6), isptr{0, 0, 0};
  std::int32_t istat = 9;
  vc::usort1(2, 3, in.data(), out.data(), isptr.data(), istat);
  EXPECT_EQ(print_.lines(30),
            (Lines{
                " IDIM1=  2   NUM=     3",
                " NUMBER OF PASSES=           4   NUMBER OF SWITCHES=           0",
                "0ARRAY SORTED IN ASCENDING ORDER",
                "0PRINTED IN 10(1X,I5) FORMAT",
                // character words do not fit I5
                " I=    1    ***** *****",
                " I=    2    ***** *****",
                " I=    3    ***** *****",
                "0PRINTED IN 10(1X,A4) FORMAT",
                " I=    1    A    B   ",
                " I=    2    A    C   ",
                " I=    3    B    A   ",
            }));

  // More than ten words wrap to a line of their own, counted with their item.
  print_.open(30);
  upagex_.NPSNLN[29] = 0;
  std::vector<std::string> first, second;
  for (char c = 'A'; c < 'A' + 12; ++c) {
    first.push_back(std::string(1, c));
    second.push_back(std::string(1, static_cast<char>(c + 1)));
  }
  const Words wide = text_table({first, second});
  Words wide_out(24);
  vc::usort1(12, 2, wide.data(), wide_out.data(), isptr.data(), istat);
  EXPECT_EQ(wide_out, wide);
  const std::string stars10 = " ***** ***** ***** ***** ***** ***** ***** ***** ***** *****";
  EXPECT_EQ(print_.lines(30), (Lines{
                                  " IDIM1= 12   NUM=     2",
                                  " NUMBER OF PASSES=          12   NUMBER OF SWITCHES=           0",
                                  "0ARRAY SORTED IN ASCENDING ORDER",
                                  "0PRINTED IN 10(1X,I5) FORMAT",
                                  " I=    1   " + stars10,
                                  " ***** *****",
                                  " I=    2   " + stars10,
                                  " ***** *****",
                                  "0PRINTED IN 10(1X,A4) FORMAT",
                                  " I=    1    A    B    C    D    E    F    G    H    I    J   ",
                                  " K    L   ",
                                  " I=    2    B    C    D    E    F    G    H    I    J    K   ",
                                  " L    M   ",
                              }));
  EXPECT_EQ(upagex_.NPSNLN[29], 2 + 3 * 2 + 4);
}

}  // namespace
