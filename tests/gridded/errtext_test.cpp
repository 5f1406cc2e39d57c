// The error text, the growing-string formatter and its small siblings.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "support/files.hpp"
#include "support/temp_dir.hpp"
#include "gridded_support.hpp"
#include "volmar/grib_text.h"
#include "volmar/gridded_records.h"

using volmar_test::CText;
using volmar_test::take_error_text;

namespace {

// Checks the string formatters, the shared error text, the option lookup, the line reader,
// rounding and the section arrays. The platform overloads supply the C library's result for
// comparison with mallocSprintf. Formatters and line reader hand back malloc'ed memory through a
// pointer argument, which the caller frees. The error text lives in the globals errBuffer and
// errBuff_len, so its test empties them before it starts.
std::string platform(const char* fmt, int v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, fmt, v);
  return buf;
}
std::string platform(const char* fmt, double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, fmt, v);
  return buf;
}

TEST(GrowingString, AcceptedDirectivesAgreeWithTheCFormatter) {
  // Two formats are needed because the length letters differ from C: the l and L rows are passed a
  // plain int, and h does not narrow. 70000 must print as 70000, where a C short would give 4464.
  struct Case { const char* ours; const char* c; int i; double d; bool real; };
  const Case cases[] = {
      {"%d", "%d", -42, 0, false},        {"%5d", "%5d", 42, 0, false},      {"%.3d", "%.3d", 7, 0, false},
      {"%08d", "%08d", -3, 0, false},     {"%ld", "%d", 2147483647, 0, false}, {"%12ld", "%12d", -5, 0, false},
      {"%hd", "%d", 70000, 0, false},     {"%Ld", "%d", 9, 0, false},        {"%f", "%f", 0, 3.14159265, true},
      {"%.2f", "%.2f", 0, -2.675, true},  {"%10.4f", "%10.4f", 0, 1e6 / 7, true}, {"%.0f", "%.0f", 0, 2.5, true},
  };
  for (const Case& c : cases) {
    CText s;
    // The branch cannot be folded into one conditional argument, since that would turn the int
    // into a double and a %d would then read the wrong kind of argument.
    if (c.real)
      mallocSprintf(&s.p, c.ours, c.d);
    else
      mallocSprintf(&s.p, c.ours, c.i);
    EXPECT_EQ(s.str(), c.real ? platform(c.c, c.d) : platform(c.c, c.i)) << c.ours;
  }
}

// Each text is freed before s.p is used again, but the pointer is not cleared. This relies on
// mallocSprintf starting a new text instead of appending to what s.p points at.
TEST(GrowingString, TextListsAndLiteralDirectives) {
  const char* list[] = {"a", "b", "c", nullptr};
  const char* empty[] = {nullptr};
  struct Case { const char* fmt; std::string want; };
  CText s;
  mallocSprintf(&s.p, "x %d y %s\n", 7, "ab");
  EXPECT_EQ(s.str(), "x 7 y ab\n");
  std::free(s.p);
  // %S takes a list of strings ended by a null pointer and joins them with commas.
  mallocSprintf(&s.p, "[%S]", list);
  EXPECT_EQ(s.str(), "[a,b,c]");
  std::free(s.p);
  mallocSprintf(&s.p, "[%S]%d", empty, 5);  // the empty list still takes its argument
  EXPECT_EQ(s.str(), "[]5");
  std::free(s.p);
  mallocSprintf(&s.p, "%5s|%s", "taken");  // width before s: copied, no argument taken
  EXPECT_EQ(s.str(), "5s|taken");
  std::free(s.p);
  mallocSprintf(&s.p, "%3c%c", 'A', 'B');  // width of c ignored
  EXPECT_EQ(s.str(), "AB");
  std::free(s.p);
  mallocSprintf(&s.p, "100%% %-5d");  // "-" is the conversion: copied, then "5d" as text
  EXPECT_EQ(s.str(), "100% -5d");
  std::free(s.p);
  mallocSprintf(&s.p, "end%");
  EXPECT_EQ(s.str(), "end");
  std::free(s.p);
  mallocSprintf(&s.p, "end%12");
  EXPECT_EQ(s.str(), "end12");
  std::free(s.p);
  mallocSprintf(&s.p, "%123456789012345678.1f|", 1.0);  // 20 characters and more: literal
  EXPECT_EQ(s.str(), "%123456789012345678.1f|");
  std::free(s.p);
  mallocSprintf(&s.p, "<%s>", static_cast<const char*>(nullptr));
  EXPECT_EQ(s.str(), "<(null)>");
  std::free(s.p);
  // Cleared because an empty format produces no text; the comparison must not meet the pointer
  // freed just above.
  s.p = nullptr;
  mallocSprintf(&s.p, "");
  EXPECT_EQ(s.p, nullptr);
}

// AllocSprintf appends, and len counts the closing NUL as well: "abc12" gives 5 + 1 = 6, and "-z"
// raises it to 8. A null or empty format allocates nothing.
TEST(GrowingString, LengthStaysTextPlusOne) {
  char* p = nullptr;
  int len = 0;
  AllocSprintf(&p, &len, nullptr);
  AllocSprintf(&p, &len, "");
  EXPECT_EQ(p, nullptr);
  EXPECT_EQ(len, 0);
  AllocSprintf(&p, &len, "abc%d", 12);
  EXPECT_EQ(len, 6);
  AllocSprintf(&p, &len, "-%s", "z");
  EXPECT_STREQ(p, "abc12-z");
  EXPECT_EQ(len, 8);
  // reallocSprintf is given no length, so len still says 8 afterwards and no longer fits the text.
  reallocSprintf(&p, "%c", '!');
  EXPECT_STREQ(p, "abc12-z!");
  std::free(p);
  p = nullptr;
  reallocSprintf(&p, "new");
  EXPECT_STREQ(p, "new");
  std::free(p);
}

TEST(ErrorText, ContextGoesInFrontAndFetchingEmptiesIt) {
  // Drops whatever earlier tests in this process may have left in the shared buffer.
  take_error_text();
  EXPECT_EQ(errSprintf(nullptr), nullptr);
  EXPECT_EQ(errBuff_len, 0);
  preErrSprintf(nullptr);
  preErrSprintf("alone\n");
  EXPECT_EQ(take_error_text(), "alone\n");
  // errSprintf appends and preErrSprintf prepends, so the text grows from "A\n" to "B\nA\n" to
  // "B\nA\nx5y", 7 characters and a NUL. A caller that adds its context last therefore stands
  // first.
  errSprintf("A\n");
  preErrSprintf("B\n");
  errSprintf("x%dy", 5);
  EXPECT_EQ(errBuff_len, 8);
  preErrSprintf("Inside %s\n", "ReadGrib2Record");
  EXPECT_EQ(take_error_text(), "Inside ReadGrib2Record\nB\nA\nx5y");
  EXPECT_EQ(errBuffer, nullptr);
  EXPECT_EQ(errBuff_len, 0);
}

// Matching is by whole word and case: "-i" does not find "-in". Of the two "-out" entries the
// first wins, and a miss returns -1 and leaves index as it was.
TEST(WordList, FindsTheFirstExactEntry) {
  const char* opts[] = {"-in", "-out", "-IN", "-out", nullptr};
  char** list = const_cast<char**>(opts);
  int index = 99;
  EXPECT_EQ(GetIndexFromStr("-out", list, &index), 1);
  EXPECT_EQ(index, 1);
  EXPECT_EQ(GetIndexFromStr("-IN", list, &index), 2);
  index = 99;
  EXPECT_EQ(GetIndexFromStr("-i", list, &index), -1);
  EXPECT_EQ(index, 99);
}

TEST(LineReader, GrowsEightyAtATimeAndKeepsTheLineFeed) {
  volmar_test::TempDir dir;
  std::string path = (dir / "lines").string();
  std::string longline(200, 'x');
  longline[10] = '\r';
  {
    std::FILE* f = std::fopen(path.c_str(), "w");
    std::fputs(("abc\n" + longline + "\nlast").c_str(), f);
    std::fclose(f);
  }
  std::FILE* f = std::fopen(path.c_str(), "r");
  char* buf = nullptr;
  int len = 0;
  EXPECT_EQ(reallocFGets(&buf, &len, f), 4);
  EXPECT_STREQ(buf, "abc\n");
  EXPECT_EQ(len, 80);
  EXPECT_EQ(reallocFGets(&buf, &len, f), 201);
  EXPECT_EQ(std::string(buf), longline + "\n");  // carriage return kept
  // The line needs 201 characters and a NUL, 202 in all: 80 and 160 are too small.
  EXPECT_EQ(len, 240);                            // grown three times by 80
  EXPECT_EQ(reallocFGets(&buf, &len, f), 4);  // a last line without a line feed
  EXPECT_STREQ(buf, "last");
  // A return of 0 means the end of the file, since a blank line would still count its line feed.
  EXPECT_EQ(reallocFGets(&buf, &len, f), 0);
  EXPECT_STREQ(buf, "");
  std::fclose(f);
  std::free(buf);

  // From nothing: a line that exactly fills the buffer grows it to hold the line feed and NUL.
  std::string exact(79, 'y');
  {
    std::FILE* g = std::fopen(path.c_str(), "w");
    std::fputs((exact + "\n").c_str(), g);
    std::fclose(g);
  }
  f = std::fopen(path.c_str(), "r");
  buf = nullptr;
  len = 0;
  EXPECT_EQ(reallocFGets(&buf, &len, f), 80);
  // 79 letters, a line feed and a NUL make 81, so this last step grows the buffer by one octet and
  // not by 80.
  EXPECT_EQ(len, 81);
  EXPECT_EQ(std::string(buf), exact + "\n");
  std::fclose(f);
  std::free(buf);

  // An empty file.
  { std::FILE* g = std::fopen(path.c_str(), "w"); std::fclose(g); }
  f = std::fopen(path.c_str(), "r");
  buf = nullptr;
  len = 0;
  EXPECT_EQ(reallocFGets(&buf, &len, f), 0);
  EXPECT_EQ(len, 1);
  EXPECT_STREQ(buf, "");
  std::fclose(f);
  std::free(buf);
}

// Halves go towards plus infinity, so 2.5 gives 3 but -2.5 gives -2. A place of -3 acts like 0,
// and 25 still leaves 17 digits of the value.
TEST(Rounding, PlacesClampedAndHalvesGoUp) {
  struct Case { double data; int place; double want; };
  const Case cases[] = {
      {3.14159, 2, 3.14}, {2.5, 0, 3}, {-2.5, 0, -2}, {-1.2, 0, -1}, {2.5, -3, 3},
      {0.123456789012345678, 25, 0.12345678901234568}, {1234.5678, 1, 1234.6},
  };
  for (const Case& c : cases)
    EXPECT_DOUBLE_EQ(myRound(c.data, static_cast<signed char>(c.place)), c.want) << c.data << " " << c.place;
  EXPECT_EQ(POWERS_ONE[0], 1.0);
  EXPECT_EQ(POWERS_ONE[17], 1e17);
}

TEST(SectionArrays, InitFreeCyclesLeaveNothingBehind) {
  const int sizes[8] = {16, 21, 7, 96, 130, 49, 6, 8};
  for (int round = 0; round < 3; ++round) {
    IS_dataType is;
    // Set before IS_Init and checked after IS_Free: neither call may touch nd5.
    is.nd5 = 1234;
    IS_Init(&is);
    for (int k = 0; k < 8; ++k) {
      ASSERT_EQ(is.ns[k], sizes[k]);
      for (int i = 0; i < sizes[k]; ++i) ASSERT_EQ(is.is[k][i], 0);
    }
    EXPECT_EQ(is.nd2x3 + is.nidat + is.nrdat + is.ipackLen, 0);
    EXPECT_TRUE(!is.iain && !is.ib && !is.idat && !is.rdat && !is.ipack);
    // Stands in for buffers a reader would have allocated. IS_Free takes them over, releasing them
    // and resetting pointers and counts, so the test must not free them itself.
    is.ipack = static_cast<int32_t*>(std::malloc(40));
    is.ipackLen = 10;
    is.rdat = static_cast<float*>(std::malloc(8));
    is.nrdat = 2;
    IS_Free(&is);
    for (int k = 0; k < 8; ++k) EXPECT_TRUE(is.is[k] == nullptr && is.ns[k] == 0);
    EXPECT_TRUE(!is.ipack && !is.rdat && is.ipackLen == 0 && is.nrdat == 0);
    EXPECT_EQ(is.nd5, 1234);
  }
}

}  // namespace
