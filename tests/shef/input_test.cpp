// SHEF input layer: line editing, the character getter, values, delimiters
// and retained comments, numbered messages with their echo and markers, and
// the decoder registers.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "shef/shef.hpp"
#include "shef_fixture.hpp"
#include "volmar/shef.h"

using namespace volmar::shef;
using volmar_test::ShefRun;

namespace {

// ---- line editing on buffers given directly ----

struct EditCase {
  // Built with an explicit length where the text holds a NUL, because construction from a plain
  // literal would stop at the first zero byte and the case would lose its point.
  std::string text;   // placed from position `at` on
  int at;             // first position of the text (4 for a line as read)
  // Both are 1-based and inclusive, so an empty result shows as lend = lbeg - 1: for "==" at
  // position 4 the pair is 4 and 3.
  int lbeg, lend;     // expected
  const char* why;
};

TEST(ShefLineEdit, TrimsPrefixesRunsAndTrailingMarks) {
  const std::string b50(50, ' '), b51(51, ' '), b30(30, ' ');
  // A prefix is "@" followed by a count byte, and the start moves on by twice that count, measured
  // from the "@" itself: count 3 at position 4 gives 4 + 6 = 10. The byte has to be taken as
  // unsigned, since \xC8 is 200 and gives 404. At 998 the same count lands on 1004, which is still
  // accepted; at 999 it would be 1005, so nothing is skipped and both prefix characters stay as
  // text.
  const EditCase cases[] = {
      {"ABC", 4, 4, 6, "plain line"},
      {std::string("@\x03XXXXABC"), 4, 10, 12, "prefix of 2 x 3 characters skipped"},
      {std::string("@\0ABC", 5), 4, 4, 4, "code 0: no skip; the NUL then ends the line"},
      {std::string("@\xC8") + "ABC", 4, 404, 403, "code 200: start moves to 404, nothing after"},
      {std::string("@\x03"), 998, 1004, 1003, "start exactly at the last position"},
      {std::string("@\x03"), 999, 999, 1000, "one past the buffer: no skip"},
      {"A" + b50 + "B", 4, 4, 55, "50 blanks are kept"},
      {"A" + b51 + "B", 4, 4, 4, "51 blanks end the line"},
      {"A" + std::string(25, '\t') + std::string(26, ' ') + "B", 4, 4, 4, "tabs count with blanks"},
      {std::string("AB\0CD", 5), 4, 4, 5, "a NUL ends the line"},
      {"AB\r", 4, 4, 5, "a carriage return is not significant"},
      {"A\rB", 4, 4, 6, "inside a line it stays"},
      {"A" + b30 + "\r" + b30 + "B", 4, 4, 66, "a carriage return restarts the blank count"},
      {"ABC==&", 4, 4, 6, "trailing = and & dropped"},
      {":ABC=&", 4, 4, 9, "kept on a line starting with a colon"},
      {"==", 4, 4, 3, "nothing left"},
      {"\n\nAB", 4, 6, 7, "leading line feeds skipped"},
  };
  for (const auto& c : cases) {
    std::array<char, kLineSize> line;
    line.fill(' ');
    // Positions 1, 2 and the last one hold colons, as guards around the text area. The blanks
    // filled in before them make everything behind the text count as trailing blanks.
    line[0] = line[1] = line[kLineSize - 1] = ':';
    // Position p lives at index p - 1. The length is capped so that no text goes past position
    // 1003, which keeps the closing colon intact.
    std::memcpy(line.data() + c.at - 1, c.text.data(), std::min<std::size_t>(c.text.size(), 1003 - c.at + 1));
    std::int32_t lbeg = c.at, lend = 0;
    shedln(lbeg, lend, std::span<const char, kLineSize>(line));
    EXPECT_EQ(lbeg, c.lbeg) << c.why;
    EXPECT_EQ(lend, c.lend) << c.why;
  }
}

// ---- characters through a registered file ----

class ShefInput : public ShefRun {
 protected:
  // Every character delivered up to the end of input; a line end shows as "|".
  std::string scan_all() {
    std::string got;
    // The loop ends on 0 (end of input) as well as on -1 (stopped by an error), so a test that
    // cares which one it was checks khpos afterwards. The line end code is positive and therefore
    // has to be told apart inside the loop, where khar is not line text.
    for (shgetk(s_); s_.khpos > 0; shgetk(s_)) got += s_.khpos == kLineEnd ? '|' : s_.khar;
    return got;
  }
};

TEST_F(ShefInput, CommentsQuotesCaseAndTabs) {
  // A comment between colons vanishes but the blanks on both sides stay, hence two blanks before
  // HG. Inside either kind of quote colons and lower case survive, and a double quote within
  // single quotes is plain text. An unclosed comment runs to the line end. The last line starts 2
  // x 3 characters after its "@", at "ok".
  start(".a stn :a comment: hg 1\n"
        "x \"a:b\" 'c\"d:e' \"lower\" :open comment\n"
        "\tt\tab\n"
        "\n"
        "@\x03zzzzok\n");
  // There are four line ends for five lines: the empty line delivers nothing at all, not even a
  // line end.
  EXPECT_EQ(scan_all(),
            ".A STN  HG 1|"
            "X \"a:b\" 'c\"d:e' \"lower\" |"
            " T AB|"
            "OK|");
  EXPECT_EQ(line_count(), 5);  // the empty line counts
}

TEST_F(ShefInput, MarkerStandsUnderTheCharacterAfterAPrefix) {
  start("@\x02zzAB\n");  // the prefix is "@", the count and two more
  shgetk(s_);
  shgetk(s_);
  ASSERT_EQ(s_.khar, 'B');
  // The echo shows the line from its edited start behind one blank, so the marker column has to be
  // counted from there too. B is the sixth character as read but the second one shown, which puts
  // the "?" in column 3.
  sherr('W', 55, s_);
  EXPECT_EQ(error_lines(), (std::vector<std::string>{
                               " AB   (line       1)",
                               "  ?",
                               "  ** WARNG 55 ** Missing delimiter between data type fields",
                           }));
}

TEST_F(ShefInput, CrLfInputReadsLikeLfInput) {
  // Returns the delivered characters as element 0, followed by the lines of the error file, so one
  // comparison covers both. The warning at each E makes the echo and marker part of the
  // comparison, and the teardown lets the next call start a new run.
  auto run = [this](const std::string& text) {
    start(text);
    std::string chars;
    for (shgetk(s_); s_.khpos > 0; shgetk(s_)) {
      chars += s_.khpos == kLineEnd ? '|' : s_.khar;
      if (s_.khar == 'E') sherr('W', 52, s_);
    }
    sherr('S', 0, s_);
    std::vector<std::string> lines = error_lines();
    lines.insert(lines.begin(), chars);
    TearDown();
    return lines;
  };
  const auto lf = run(".A ONE\n\n.E TWO x\n");
  const auto crlf = run(".A ONE\r\n\r\n.E TWO x\r\n");
  EXPECT_EQ(lf, crlf);
  EXPECT_EQ(lf[0], ".A ONE|.E TWO X|");
  // The summary counts lines read, so the empty one is included although it delivered no
  // characters.
  EXPECT_EQ(lf.back(), "    TOTAL NUMBER OF LINES ..       3");
}

TEST_F(ShefInput, CopyUnitGetsEachLineOnce) {
  ASSERT_EQ(uio::open(kCopy, uio::OpenSpec{path("copy"), uio::Status::Replace}), 0);
  put_unit(Stream::Copy, kCopy);
  start("AB  \n\nCD=\n");
  scan_all();
  uio::close(kCopy);
  // The copy holds the edited line behind one blank: the trailing "=" is gone, and the empty line
  // leaves no record.
  EXPECT_EQ(volmar_test::read_lines(path("copy")), (std::vector<std::string>{" AB", " CD"}));
}

TEST_F(ShefInput, ReadErrorIsMessage4AndStops) {
  start("AB\nCD\n");
  // Set after start(), so the count covers only reads made from here on: the first delivers AB and
  // the second, for CD, fails.
  uio::inject_fault(uio::Op::Read, 2);
  EXPECT_EQ(scan_all(), "AB|");
  // The failing call itself reports -1; only the call after it turns to the ordinary end of input,
  // 0. The message counts as an error but has no echo or marker.
  EXPECT_EQ(s_.khpos, -1);
  shgetk(s_);
  EXPECT_EQ(s_.khpos, 0);
  EXPECT_EQ(counts(), std::make_pair(0, 1));
  EXPECT_EQ(error_lines(), std::vector<std::string>{"  ** ERROR  4 ** File read error while accessing data file"});
}

// ---- values ----

struct ValueCase {
  const char* line;
  double value;
  // ndig counts digits on both sides of the point and is -1 when the value is reported as bad.
  // ndec is a flag for a decimal point, not a number of decimals: "+3.14159" gives 6 and 1.
  int ndig, ndec;
  char next;        // KHAR afterwards (":" at a line end)
  int error;        // last error number, 0 none
};

TEST_F(ShefInput, DataValues) {
  // M, a lone sign and a lone point all give the missing value -9999, while T gives -9.0e10. After
  // the bad character in "12#4 5" the rest of that field is skipped, so reading resumes at the 5.
  // Ten digits are accepted on each side of the point; 9999999999.9999999999 then rounds to 1e10
  // in a double.
  const ValueCase cases[] = {
      {"M/", -9999.0, 1, 0, '/', 0},
      {"  m x", -9999.0, 1, 0, ' ', 0},
      {"T/", -9.0e10, 1, 0, '/', 0},
      {"?? 5", -9999.0, 0, 0, ':', 53},
      {"+ 3", -9999.0, 1, 0, ' ', 0},
      {"--/", -9999.0, 1, 0, '/', 0},
      {"./", -9999.0, 1, 1, '/', 0},
      {".", -9999.0, 1, 1, ':', 0},
      {"12.5Q", 12.5, 3, 1, 'Q', 0},
      {"12#4 5", 12.0, -1, 0, '5', 78},
      {"-0.25/", -0.25, 3, 1, '/', 0},
      {"+3.14159\"c\"", 3.14159, 6, 1, '"', 0},
      {"12345678901", 1234567890.0, -1, 0, ':', 78},  // the eleventh digit is left unread
      {"1234567890.0123456789", 1234567890.0123458, 20, 1, ':', 0},
      {"9999999999.9999999999,", 10000000000.0, 20, 1, ',', 0},
      {"5.", 5.0, 1, 1, ':', 0},
  };
  for (const auto& c : cases) {
    start(std::string(c.line) + "\n");
    // shdble starts from the character already in khar, so the first one must be fetched
    // beforehand.
    shgetk(s_);
    double value = 0;
    std::int32_t ndig = 0, ndec = 0;
    shdble(s_, value, ndig, ndec);
    std::int32_t lastw = 0, laste = 0;
    // Fetches the numbers of the last warning and the last error without reporting anything.
    sherrk('L', 0, lastw, laste);
    // Compared exactly, not within a tolerance, so a change in how the digits are accumulated can
    // fail here by a single last bit.
    EXPECT_EQ(value, c.value) << c.line;
    EXPECT_EQ(ndig, c.ndig) << c.line;
    EXPECT_EQ(ndec, c.ndec) << c.line;
    EXPECT_EQ(s_.khar, c.next) << c.line;
    EXPECT_EQ(laste, c.error) << c.line;
    TearDown();
  }
}

struct DelimCase {
  const char* line;   // starts where the value ended
  int ndig_in, ndig_out;
  char next;
  int warning;
};

TEST_F(ShefInput, DelimiterAfterBodyValue) {
  // With digits read, blanks before a slash or the line end are harmless, but "   2" draws warning
  // 51 and stays on the 2. Stray text, as in "x3,4", sets ndig to 0 and skips to the comma. With
  // ndig already 0 a slash does not stop the skip: "/3,4" ends on the comma and "x3/4" runs to the
  // line end with warning 52.
  const DelimCase cases[] = {
      {"/2", 1, 1, '/', 0},
      {",2", 1, 1, ',', 0},
      {"   /2", 1, 1, '/', 0},
      {"   2", 1, 1, '2', 51},
      {"  ", 1, 1, ':', 0},
      {"x3,4", 1, 0, ',', 51},
      {"x3/4", 0, 0, ':', 52},
      {"/3,4", 0, 0, ',', 0},
  };
  for (const auto& c : cases) {
    // The V stands in for the value: the first fetch takes it and the second leaves khar on the
    // first character of the case.
    start(std::string("V") + c.line + "\n");
    shgetk(s_);
    shgetk(s_);
    std::int32_t ndig = c.ndig_in;
    sh3dlm(s_, ndig);
    std::int32_t lastw = 0, laste = 0;
    sherrk('L', 0, lastw, laste);
    EXPECT_EQ(ndig, c.ndig_out) << c.line;
    EXPECT_EQ(s_.khar, c.next) << c.line;
    EXPECT_EQ(lastw, c.warning) << c.line;
    TearDown();
  }
}

TEST_F(ShefInput, RetainedComments) {
  struct Case {
    std::string line;
    std::string quo;  // trimmed
    char next;
    int warning;
  };
  const std::string eighty(80, 'c');
  // Blanks before the opening quote and just inside it are dropped, and the other kind of quote is
  // kept as text. A missing closing quote is accepted silently. When there is no quote, the
  // character found is left for the next reader.
  const Case cases[] = {
      {"  \"  Keep: Case 'x'\" 5", "Keep: Case 'x'", ' ', 0},
      {"'say \"hi\"'/", "say \"hi\"", '/', 0},
      {"\"unclosed", "unclosed", ':', 0},
      {"5 \"x\"", "", '5', 0},
      {"\"" + eighty + "xyz\"", eighty, ':', 81},
  };
  for (const auto& c : cases) {
    start(c.line + "\n");
    shgetk(s_);
    // Not initialised, so the comparison below also depends on shquot filling the unused rest with
    // blanks.
    std::array<char, 80> quo;
    shquot(s_, volmar::FixedText(quo));
    std::int32_t lastw = 0, laste = 0;
    sherrk('L', 0, lastw, laste);
    EXPECT_EQ(volmar::trim_right(std::string_view(quo.data(), quo.size())), c.quo) << c.line;
    EXPECT_EQ(s_.khar, c.next) << c.line;
    EXPECT_EQ(lastw, c.warning) << c.line;
    // One warning per comment, not per lost character: the three characters beyond 80 are reported
    // once.
    EXPECT_EQ(counts().first, c.warning ? 1 : 0) << c.line;
    TearDown();
  }
}

// ---- numbered messages ----

class ShefMessages : public ShefRun {
 protected:
  void advance(int n) {
    for (int i = 0; i < n; ++i) shgetk(s_);
  }
};

TEST_F(ShefMessages, WarningThenErrorOnOneLineEchoesOnce) {
  start("ABCDEF\nGH\n");
  advance(2);  // B
  sherr('W', 51, s_);
  advance(2);  // D
  sherr('E', 13, s_);
  // An "E" error gives up the rest of the line, so the next fetch begins with the following one.
  // An "A" error, used on the second line, is counted the same way but leaves the line usable.
  EXPECT_EQ(s_.khpos, kAbandoned);
  sherr('W', 52, s_);  // ignored: the line is abandoned
  shgetk(s_);          // G
  sherr('A', 78, s_);
  shgetk(s_);
  sherr('W', 57, s_);  // after an "A" error warnings still count
  sherr('S', 0, s_);
  std::array<char, 8> vern;
  std::int32_t lenv = 0;
  shvern(VersionCmd::WriteVersion, vern, lenv);
  // Takes no reader state, so it writes the message alone, without echo or marker, and the totals
  // checked at the end do not include it.
  sherrm('E', 95);
  EXPECT_EQ(error_lines(), (std::vector<std::string>{
                               " ABCDEF   (line       1)",
                               "  ?",
                               "  ** WARNG 51 ** Bad value chars (or missing delimiter), data may be lost",
                               "    ?",
                               "  ** ERROR 13 ** Bad character in station id",
                               " GH   (line       2)",
                               " ?",
                               "  ** ERROR 78 ** Bad character in data value, data value is lost",
                               "  ?",
                               "  ** WARNG 57 ** Should use \"/\" after date, time, or other D-code; before data",
                               "",
                               "    NUMBER OF WARNINGS  ....       2",
                               "    NUMBER OF ERRORS  ......       2",
                               "",
                               "    TOTAL NUMBER OF LINES ..       2",
                               "    (parsing routines: 0.1.0)",
                               "  ** ERROR 95 ** Unknown error number given",
                           }));
  EXPECT_EQ(counts(), std::make_pair(2, 2));
}

TEST_F(ShefMessages, AtLineEndTheMarkerStandsUnderTheLastCharacter) {
  start("XYZ\n");
  // Three characters and then the line end, which has no column of its own.
  advance(4);
  ASSERT_EQ(s_.khpos, kLineEnd);
  sherr('E', 37, s_);
  EXPECT_EQ(error_lines(), (std::vector<std::string>{
                               " XYZ   (line       1)",
                               "   ?",
                               "  ** ERROR 37 ** No value given after parameter code and before slash or eol",
                           }));
}

TEST_F(ShefMessages, ErrorLimitStopsDecoding) {
  // The limit is the number on the line after the "**" heading, and the third error reaches it. L4
  // is therefore never delivered.
  start("L1\nL2\nL3\nL4\n", "*1 factors\n**  error limit\n   3\n");
  for (int i = 0; i < 3; ++i) {
    shgetk(s_);
    sherr('E', 16, s_);
  }
  EXPECT_EQ(s_.khpos, -1);
  shgetk(s_);
  EXPECT_EQ(s_.khpos, 0);
  const auto lines = error_lines();
  // Three errors on separate lines give an echo, a marker and a message each, 9 lines, and the
  // closing notice makes 10.
  ASSERT_EQ(lines.size(), 10u);
  EXPECT_EQ(lines[6], " L3   (line       3)");
  EXPECT_EQ(lines[8], "  ** ERROR 16 ** Incorrect number in date group");
  EXPECT_EQ(lines[9], "  BUMMER!!!  Maximum number of errors reached, abort message");
}

TEST_F(ShefMessages, LimitZeroNeverStopsAndNoErrorUnitStillCounts) {
  start("L1\nL2\nL3\nL4\n", "**\n   0\n", false);
  for (int i = 0; i < 4; ++i) {
    shgetk(s_);
    sherr('E', 16, s_);
  }
  // Abandoned, not -1: each error gave up its line only, and the run could go on.
  EXPECT_EQ(s_.khpos, kAbandoned);
  EXPECT_EQ(counts(), std::make_pair(0, 4));
  EXPECT_EQ(volmar_test::slurp(path("err")), "");
}

TEST_F(ShefMessages, LimitDefaultsAndDamagedLimit) {
  std::int32_t limit = 0;
  start("L1\n", "*1\n");
  shmaxe(TableCmd::GetValue, s_, limit);
  EXPECT_EQ(limit, 500);  // no "**" section
  TearDown();
  // The unreadable limit is met while the run is being set up, so message 77 is already written
  // when start() returns, and both counts stand at zero.
  start("L1\n", "**\n  x9\n");
  EXPECT_EQ(s_.khpos, kLineEnd);  // the line reader starts afresh
  EXPECT_EQ(counts(), std::make_pair(0, 0));
  // No line has been read: the marker stands in column 1.
  EXPECT_EQ(error_lines(), (std::vector<std::string>{"?", "  ** ERROR 77 ** Cannot read \"SHEFPARM\" file!!!!!"}));
}

TEST(ShefRegistry, StoresUnitsInRange) {
  struct Case { const char* cmd; std::int32_t put, got; };
  // Units 0 and 99 are kept as given, while 100 and -5 are stored as -1.
  const Case cases[] = {{"P_SHEFIN", 11, 11}, {"P_SHEFOUT", 99, 99}, {"P_SHEFERROR", 100, -1},
                        {"P_SHEFCOPY", -5, -1}, {"P_SHEFPARM", 0, 0}};
  for (const auto& c : cases) {
    std::int32_t lun = c.put;
    shsavu_(c.cmd, &lun, std::strlen(c.cmd));
    // Swaps the P_ of the command for G_ and pads with four blanks, as a fixed-length caller
    // would, so trailing blanks must not matter in the lookup.
    std::string get = std::string("G_") + (c.cmd + 2) + "    ";
    // A value no case expects, so a lookup that returned nothing would show.
    lun = 1234;
    shsavu_(get.c_str(), &lun, get.size());
    EXPECT_EQ(lun, c.got) << c.cmd;
  }
  std::int32_t lun = 7;
  shsavu_("X_SHEFIN", &lun, 8);
  EXPECT_EQ(lun, 7);
  // The units outlive this test, which has no fixture to reset them, so they are put back to -1
  // here.
  for (const char* c : {"P_SHEFIN", "P_SHEFOUT", "P_SHEFERROR", "P_SHEFCOPY", "P_SHEFPARM"}) {
    lun = -1;
    shsavu_(c, &lun, std::strlen(c));
  }
}

// ---- registers ----

TEST(ShefRegisters, SaveStoreRestoreAndDefaults) {
  std::int32_t v = 41;
  // P sets the current value, S copies it to a numbered slot, R copies a slot back and G reads the
  // current value. The 99 put in between proves that the 41 came from slot 7.
  shsavd('P', 0, v);
  shsavd('S', 7, v);
  v = 99;
  shsavd('P', 0, v);
  shsavd('R', 7, v);
  shsavd('G', 0, v);
  EXPECT_EQ(v, 41);

  Date6 d = {2026, 8, 15, 24, 0, 0}, got{};
  shsavl('P', 0, d);
  shsavl('S', 200, d);
  Date6 other = {1, 2, 3, 4, 5, 6};
  shsavl('P', 0, other);
  shsavl('S', 0, other);    // slot 0 and 201 change nothing
  shsavl('S', 201, other);
  shsavl('R', 201, other);
  // Still the second date: restoring from slot 201 did nothing. The restore from slot 200 below
  // then brings back the first one, with its hour 24 unchanged.
  shsavl('G', 0, got);
  EXPECT_EQ(got, other);
  shsavl('R', 200, other);
  shsavl('G', 0, got);
  EXPECT_EQ(got, d);
  shsavl('X', 0, other);  // an unknown letter neither stores nor returns
  shsavl('G', 0, got);
  EXPECT_EQ(got, d);

  char q = 'x';
  shsavq('I', 0, q);
  shsavq('G', 0, q);
  EXPECT_EQ(q, 'Z');
  shsavi('I', 0, v);
  shsavi('G', 0, v);
  EXPECT_EQ(v, 5000);
  shsavd('I', 0, v);
  shsavd('G', 0, v);
  EXPECT_EQ(v, 1);
  ParCode p;
  p.fill('x');
  shsavp('I', 0, p);
  shsavp('G', 0, p);
  EXPECT_EQ(std::string(p.data(), 8), "        ");
  Offsets7 m = {1, 2, 3, 4, 5, 6, 7};
  // Nonzero offsets go in first, so that the zeros read back can only come from the reset.
  shsavm('P', 0, m);
  shsavm('I', 0, m);
  shsavm('G', 0, m);
  EXPECT_EQ(m, Offsets7{});
}

}  // namespace
