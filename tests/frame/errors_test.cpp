// Error and warning announcements, the end-of-run summary, the exit status,
// the print options and the removal of the process's temporary files.
// Golden lines were rendered with gfortran from the same formats.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "frame/errors.hpp"
#include "frame/identity.hpp"
#include "platform/uio.hpp"
#include "support/child.hpp"
#include "support/env.hpp"
#include "support/files.hpp"
#include "support/temp_dir.hpp"
#include "volmar/records.h"

namespace fs = std::filesystem;
namespace vf = volmar::frame;

namespace {

using volmar_test::run_in_child;
using volmar_test::slurp;
using volmar_test::split_lines;
using Lines = std::vector<std::string>;

// The leading 0 is the Fortran carriage control for a skipped line, so a rule is 133 characters:
// the control and 132 stars. When printed it takes 2 lines of the page.
const std::string kStars = "0" + std::string(132, '*');

// The records these routines change, as they are at process start.
const volmar_uerorx kInitialErrors = uerorx_;
const volmar_upagex kInitialPages = upagex_;
const volmar_uoptnx kInitialOptions = uoptnx_;
const volmar_utimrx kInitialTimers = utimrx_;
const volmar_ustopx kInitialStop = ustopx_;
const volmar_ucmdbx kInitialTrace = ucmdbx_;
const volmar_uiox kInitialUnits = uiox_;

// The routines under test keep their state in process-wide records rather than in arguments, so
// each test starts from the saved copies and may change any field without undoing it. A test that
// changes a further global record needs a saved copy above and a line in TearDown.
class Errors : public ::testing::Test {
 protected:
  // A failed ASSERT here keeps the test body from running, so no test opens units in a directory
  // that could not be made.
  void SetUp() override {
    ASSERT_TRUE(tmp_.ok());
    utimrx_.ITMPRT = 0;  // golden summaries leave out the times
  }
  // The records are assigned whole, so error slots, page counts and switches left by one test
  // cannot reach the next. Slot 0 is free again at the start of every test, which the checks on
  // index 0 rely on.
  void TearDown() override {
    uio::reset_for_tests();
    uerorx_ = kInitialErrors;
    upagex_ = kInitialPages;
    uoptnx_ = kInitialOptions;
    utimrx_ = kInitialTimers;
    ustopx_ = kInitialStop;
    ucmdbx_ = kInitialTrace;
    uiox_ = kInitialUnits;
  }

  // Opens `unit` on a file as a print unit already on its page 1 (no header
  // is printed), with room for many lines.
  void open_print(int unit) {
    // Replace lets a loop open the same unit again for its next case and find an empty file. A
    // failing ASSERT in a helper leaves only the helper; the calling test goes on.
    ASSERT_EQ(uio::open(unit, uio::OpenSpec{path(unit), uio::Status::Replace}), uio::kOk);
    // The page arrays have an entry for units 1 to 99, stored at unit - 1. Unit 150 is still
    // opened but leaves the page record untouched.
    if (unit >= 1 && unit <= 99) {
      upagex_.NPSPAG[unit - 1] = 1;
      upagex_.NPSNLN[unit - 1] = 0;
      upagex_.NPSNLT[unit - 1] = 0;
      // The room has to exceed the longest single-page run here, the 501-error test with 1013
      // lines; a smaller value would put page headers between the expected lines.
      upagex_.NPSMLN[unit - 1] = 5000;
    }
  }
  std::string path(int unit) const { return (dir_ / ("unit" + std::to_string(unit))).string(); }
  // The unit is closed first so that buffered output is in the file before it is read. Call it
  // after the last print on that unit, or open the unit again.
  Lines lines_of(int unit) {
    uio::close(unit);
    return split_lines(slurp(path(unit)));
  }

  // tmp_ must stay declared before dir_: members are initialized in order of declaration, and dir_
  // takes its path from tmp_.
  volmar_test::TempDir tmp_{"volmar_errors_"};
  const fs::path dir_ = tmp_.path();
};

// ---- banners ----------------------------------------------------------------

TEST_F(Errors, BannerLinesAndCountsFollowLineCountAndOverprint) {
  struct Case {
    bool warning;
    int nlines, novprt;
    Lines want;
    int counted;  // lines added to NPSNLN
    int code;
  };
  // A positive nlines counts one line more for the blank line, so 3 gives 4; a negative one counts
  // its magnitude, so -1 gives 1. The banner copies, NOVPRT of them, have the control + and print
  // over the line before, so they add nothing to the count.
  const Case cases[] = {
      // a blank line, a blank base line, the banner over it twice
      {false, 1, 2, {" ", " ", "+*** ERROR", "+*** ERROR"}, 2, 8},
      {true, 1, 2, {" ", " ", "+*** WARNING", "+*** WARNING"}, 2, 4},
      // no overprinting: nothing printed, the blank line still counted
      {false, 2, 0, {}, 3, 8},
      // over the previous line: no blank line, one line counted
      {false, -1, 2, {"+*** ERROR", "+*** ERROR"}, 1, 8},
      {false, 0, 2, {"+*** ERROR", "+*** ERROR"}, 0, 8},
      {true, 3, 1, {" ", " ", "+*** WARNING"}, 4, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << (c.warning ? "uwarn" : "ueror") << " nlines=" << c.nlines
                                      << " novprt=" << c.novprt);
    // Without this reset the counts of slot 0 would add up from case to case, and the 8 raised by
    // the first error would hide the 4 expected from the warning after it.
    uerorx_ = kInitialErrors;
    uoptnx_.NOVPRT = c.novprt;
    open_print(9);
    // The caller's own counter is passed by reference and goes from 4 to 5, whatever nlines and
    // NOVPRT are.
    std::int32_t mine = 4;
    if (c.warning)
      vf::uwarn(9, c.nlines, mine);
    else
      vf::ueror(9, c.nlines, mine);
    EXPECT_EQ(lines_of(9), c.want);
    // Two kinds of index meet here: page entries are found by unit, so unit 9 is entry 8, while
    // error counts are found by slot, and the first unit to report takes slot 0.
    EXPECT_EQ(upagex_.NPSNLN[8], c.counted);
    EXPECT_EQ(mine, 5);
    EXPECT_EQ(uerorx_.MAXCDE, c.code);
    EXPECT_EQ(c.warning ? uerorx_.NTWRN[0] : uerorx_.NTERR[0], 1);
    EXPECT_EQ(c.warning ? uerorx_.NTERR[0] : uerorx_.NTWRN[0], 0);
  }
}

TEST_F(Errors, UnitZeroOnlyCountsAndRaisesTheCode) {
  // The warning goes first so that MAXCDE can be seen to rise from 4 to 8. In the other order the
  // warning's own code would not show.
  std::int32_t mine = 0, theirs = -1;
  vf::uwarn(0, 1, mine);
  EXPECT_EQ(uerorx_.MAXCDE, 4);
  vf::ueror(0, 1, theirs);
  EXPECT_EQ(mine, 1);
  EXPECT_EQ(theirs, -1);  // a negative counter is left alone
  EXPECT_EQ(uerorx_.MAXCDE, 8);
  EXPECT_EQ(uerorx_.LUEROR[0], 0);  // no slot taken
}

TEST_F(Errors, BannerThatDoesNotFitStartsANewPageFirst) {
  open_print(9);
  // With 79 lines used, 2 more would make 81, one over the limit of 80, so the break has to come
  // before the banner and not inside it.
  upagex_.NPSMLN[8] = 80;
  upagex_.NPSNLN[8] = 79;  // the blank line and one message line need 2
  std::int32_t n = -1;
  vf::ueror(9, 1, n);
  Lines got = lines_of(9);
  // The checks below index the first line and step back 4 from the end, so a shorter file has to
  // stop the test here.
  ASSERT_GE(got.size(), 5u);
  EXPECT_EQ(got[0].substr(0, 1), "1");  // the new page's header
  EXPECT_EQ(Lines(got.end() - 4, got.end()), (Lines{" ", " ", "+*** ERROR", "+*** ERROR"}));
  EXPECT_EQ(upagex_.NPSPAG[8], 2);
  // The page noted for the error is the one the banner landed on, 2, not page 1, which was current
  // when ueror was called.
  EXPECT_EQ(uerorx_.LPGERR[0][0], 2);
}

TEST_F(Errors, UnitsBeyondThePageRecordAreCountedWithoutPageState) {
  open_print(150);
  std::int32_t n = 0;
  vf::ueror(150, 1, n);
  // A negative unit is taken by its magnitude: the warning goes to the same file and the same slot
  // as the error on 150, which is why both counts below are 1.
  vf::uwarn(-150, 1, n);
  EXPECT_EQ(lines_of(150), (Lines{" ", " ", "+*** ERROR", "+*** ERROR", " ", " ", "+*** WARNING", "+*** WARNING"}));
  EXPECT_EQ(uerorx_.LUEROR[0], 150);
  EXPECT_EQ(uerorx_.NTERR[0], 1);
  EXPECT_EQ(uerorx_.NTWRN[0], 1);
  EXPECT_EQ(uerorx_.NPGERR[0], 0);  // no page to list
  // Comparing the whole record also catches a stray write to an entry of some other unit. It
  // depends on open_print leaving the record alone for unit 150.
  EXPECT_EQ(std::memcmp(&upagex_, &kInitialPages, sizeof upagex_), 0);
}

TEST_F(Errors, FullTableWarnsButStillRaisesTheCode) {
  // With room for one unit, the warning on 9 fills the table. The error on 10 then gets a message
  // in place of its banner and no slot, and n stays at 1, yet MAXCDE still goes from 4 to 8.
  uerorx_.MXUERR = 1;
  open_print(9);
  open_print(10);
  std::int32_t n = 0;
  vf::uwarn(9, 1, n);  // takes the only slot
  EXPECT_EQ(uerorx_.MAXCDE, 4);
  vf::ueror(10, 1, n);
  EXPECT_EQ(lines_of(10),
            (Lines{"0*** WARNING - IN UEROR - UNIT 10 CANNOT HAVE ERRORS COUNTED BECAUSE MAXIMUM UNIT IS  1."}));
  EXPECT_EQ(n, 1);  // only the warning was counted
  EXPECT_EQ(uerorx_.LUEROR[1], 0);
  EXPECT_EQ(uerorx_.MAXCDE, 8);
}

TEST_F(Errors, TraceLinesFromLevelTwo) {
  open_print(9);
  open_print(11);
  ucmdbx_.ICMPRU = 11;
  std::int32_t n = 0;
  // The error at level 1 must leave no trace and the warning at level 2 must leave its pair. If
  // level 1 already traced, four lines would be found below instead of two.
  ucmdbx_.ICMTRC = 1;
  vf::ueror(9, 1, n);
  ucmdbx_.ICMTRC = 2;
  vf::uwarn(9, 1, n);
  // The page layer adds its own trace lines; ours name the routine.
  Lines ours;
  for (const std::string& l : lines_of(11))
    if (l.find("UEROR") != std::string::npos || l.find("UWARN") != std::string::npos) ours.push_back(l);
  ASSERT_EQ(ours.size(), 2u);
  EXPECT_EQ(ours[0], " ENTER UWARN");
  EXPECT_EQ(ours[1], " EXIT UWARN");
}

TEST_F(Errors, SummaryAndPageLengthTraceFromLevelOne) {
  open_print(9);
  open_print(11);
  uiox_.LP = 9;
  ucmdbx_.ICMPRU = 11;
  ucmdbx_.ICMTRC = 1;  // ueror and uwarn trace only above 1
  ucmdbx_.ICMDBG = 1;
  std::int32_t n = 0, istat = 0;
  vf::ueror(9, 1, n);
  // Both bounds are 0, so no range applies to the 60 and the status is 0, as the EXIT line shows.
  vf::usetps(60, 0, 0, istat);
  // NSTOP -1 prints the summary and returns, so the test can go on to read the files; with 0 or a
  // code of its own, ustop ends the process. The -9 stands for unit 9 and appears with its sign in
  // the trace.
  vf::ustop(-9, -1);
  Lines ours;
  // The page layer writes to the same trace unit, so only the lines with these names are kept, in
  // the order they were printed.
  for (const std::string& l : lines_of(11))
    if (l.find("UEROR") != std::string::npos || l.find("USTOP") != std::string::npos ||
        l.find("USETPS") != std::string::npos || l.find("IPSPAG(IUNIT)") != std::string::npos ||
        l.find("MAXCDE=") != std::string::npos)
      ours.push_back(l);
  EXPECT_EQ(ours, (Lines{
                      " *** ENTER USETPS - NPAGSZ=          60  MINVAL=           0  MAXVAL=           0",
                      " *** EXIT  USETPS - ISTAT=           0",
                      " *** ENTER USTOP : NUNIT=          -9  NSTOP=          -1",
                      " IPSPAG(IUNIT)= 1   IERPRT= 1   ICDPRT= 1   ITMPRT= 0",
                      " MAXCDE=           8  ISTOP=           1  ISTOPX=           8",
                      " *** EXIT USTOP : ISTOPX=           8",
                  }));
}

// ---- summary ------------------------------------------------------------------

TEST_F(Errors, SummaryListsEachPageOnceTenToALine) {
  open_print(9);
  std::int32_t n = 0;
  // The page number is set directly and no page is printed. Pages 1, 1, 3, 3 give 4 errors but
  // only two listed pages, since a repeated page is entered once.
  for (int page : {1, 1, 3, 3}) {
    upagex_.NPSPAG[8] = page;
    vf::ueror(9, 1, n);
  }
  // One warning on each of 25 pages fills two rows of ten and leaves five for a third, so both the
  // full and the partly filled row are covered.
  for (int page = 1; page <= 25; ++page) {
    upagex_.NPSPAG[8] = page;
    vf::uwarn(9, 1, n);
  }
  vf::ustop(9, -1);
  // 4 errors and 25 warnings of 2 lines each, then 14 summary lines.
  Lines got = lines_of(9);
  // Twelve lines are 11 of summary and the last warning's banner, which shows that nothing is
  // printed between them. The printed count of 72 is 58 for the 29 messages and 14 for the summary
  // up to and including the count line; lines with the control 0 count twice, and the closing
  // stars come too late to be counted.
  Lines summary(got.end() - 12, got.end());
  Lines want = {
      kStars,
      "0               SUMMARY OF ERRORS AND WARNINGS PRINTED ON UNIT 09 : ",
      "                        TOTAL NUMBER OF ERRORS   =   4",
      "                             ERRORS   OCCURRED ON THE FOLLOWING PAGES :      1    3",
      "                        TOTAL NUMBER OF WARNINGS =  25",
      "                             WARNINGS OCCURRED ON THE FOLLOWING PAGES :      1    2    3    4    5    6    7    8"
      "    9   10",
      "                                                                            11   12   13   14   15   16   17   18"
      "   19   20",
      "                                                                            21   22   23   24   25",
      "0               COMPLETION CODE =  8",
      "0               NUMBER OF PAGES PRINTED ON UNIT 09 =   25          NUMBER OF LINES PRINTED ON UNIT 09 =     72",
      kStars,
  };
  want.insert(want.begin(), "+*** WARNING");  // the last banner
  EXPECT_EQ(summary, want);
  EXPECT_EQ(ustopx_.ISTOPX, 8);
}

TEST_F(Errors, SummaryOfAUnitWithoutSlotKeepsTheCompletionCode) {
  open_print(9);
  open_print(10);
  std::int32_t n = 0;
  vf::ueror(9, 1, n);
  // The error belongs to unit 9, so the summary of unit 10 gives code 0 although MAXCDE has been
  // raised. The 6 lines are three entries of 2 each: the opening stars, the completion code and
  // the count line itself.
  vf::ustop(10, -1);
  EXPECT_EQ(lines_of(10), (Lines{kStars, "0               COMPLETION CODE =  0",
                                 "0               NUMBER OF PAGES PRINTED ON UNIT 10 =    1          NUMBER OF "
                                 "LINES PRINTED ON UNIT 10 =      6",
                                 kStars}));
  EXPECT_EQ(ustopx_.ISTOPX, 0);
}

TEST_F(Errors, UnitZeroHasNoSlotInTheSummary) {
  // Free slots hold unit 0; they are not unit 0's slot.
  volmar_test::ChildResult r = run_in_child([&] {
    open_print(9);
    std::int32_t n = 0;
    vf::ueror(9, 1, n);
    vf::ustop(0, -1);
    // The offset of 40 tells a child that came this far with code 0 from one that ended early with
    // status 0. An error code picked up from a slot would be added to it.
    uio::quit(40 + ustopx_.ISTOPX);
  });
  EXPECT_EQ(r.status, 40);
  EXPECT_EQ(split_lines(r.err), (Lines{kStars, "0               COMPLETION CODE =  0", kStars}));
}

TEST_F(Errors, SummarySwitchesLeaveOutTheirLines) {
  open_print(9);
  std::int32_t n = 0;
  vf::ueror(9, 1, n);
  // usetop takes no unit and changes the page switch of the unit in LP, so LP has to name unit 9
  // before the call.
  uiox_.LP = 9;
  vf::usetop(0, 0, 0, 0);
  vf::ustop(9, -1);
  Lines got = lines_of(9);
  // Two rules next to each other show that nothing was printed between them.
  EXPECT_EQ(Lines(got.end() - 2, got.end()), (Lines{kStars, kStars}));
  EXPECT_EQ(ustopx_.ISTOPX, 8);  // the code is still set
}

TEST_F(Errors, ClockTimeCountsWholeDaysAndCrossesNewYear) {
  // The summary's debug line shows the elapsed minutes in six columns.
  std::time_t now = std::time(nullptr);
  std::tm today{};
  localtime_r(&now, &today);
  struct Case {
    long days;
    long extra_seconds;
  };
  // On 10 January tm_yday is 9, so going back 10 days reaches 31 December. The cap of 364 days
  // keeps the start from falling on the same day number a year earlier, where the day of the year
  // would show no time passed.
  const Case cases[] = {
      {1, 61},                 // across midnight: 1441 minutes, 1 second
      {3, 0},                  // more than two days
      // started on the previous year's last day: under a year ago, so the day of
      // the year alone still tells the two years apart
      {std::min<long>(today.tm_yday + 1, 364), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.days);
    open_print(9);
    open_print(11);
    ucmdbx_.ICMPRU = 11;
    ucmdbx_.ICMDBG = 1;
    // The fixture turns the times off for the golden summaries; here they are what is tested, so
    // they go on again for each case.
    utimrx_.ITMPRT = 1;
    std::time_t start = now - c.days * 86400 - c.extra_seconds;
    std::tm s{};
    localtime_r(&start, &s);
    utimrx_.ITMFIL = 1;
    utimrx_.ISTDAY = s.tm_yday + 1;
    // The start is packed as hours, minutes and seconds in decimal, so 13:05:09 becomes 130509.
    // The day beside it counts from 1, while tm_yday counts from 0.
    utimrx_.ISTHMS = s.tm_hour * 10000 + s.tm_min * 100 + s.tm_sec;
    vf::ustop(9, -1);
    // Called only to close unit 9, so that the next case can open it afresh.
    lines_of(9);
    std::string debug;
    for (const std::string& l : lines_of(11))
      if (l.rfind(" NHMS=", 0) == 0) debug = l;
    ASSERT_FALSE(debug.empty());
    long want = c.days * 86400 + c.extra_seconds;  // seconds, give or take the test's own run
    int minutes = 0, seconds = 0;
    // The 7 skips the label, and %d skips the blanks that pad the column. For the first case 1441
    // minutes and 1 second make 86461 seconds, which is 86400 + 61.
    ASSERT_EQ(std::sscanf(debug.c_str() + debug.find("NETMIN=") + 7, "%d", &minutes), 1);
    ASSERT_EQ(std::sscanf(debug.c_str() + debug.find("NETSEC=") + 7, "%d", &seconds), 1);
    long got = minutes * 60L + seconds;
    // now was read before the loop and ustop reads the clock later, so the result cannot fall
    // below want. The 2 seconds above it have to cover the whole loop up to this case.
    EXPECT_GE(got, want);
    EXPECT_LE(got, want + 2);
  }
}

// ---- end of the run --------------------------------------------------------------

TEST_F(Errors, ExitStatusOfTheCompletionCode) {
  struct Case {
    int istopx, status;
  };
  // Codes from 0 to 255 pass unchanged. A process status keeps only its low 8 bits, so 256 would
  // come out as 0 and look like success; it becomes 16 instead. Negative codes give 0.
  const Case cases[] = {{0, 0},  {4, 4},    {8, 8},  {12, 12}, {16, 16}, {1, 1},
                        {3, 3},  {20, 20},  {32, 32}, {255, 255}, {256, 16}, {100000, 16},
                        {-4, 0}};
  for (const Case& c : cases) EXPECT_EQ(vf::exit_status(c.istopx), c.status) << c.istopx;
}

TEST_F(Errors, RunEndsWithTheCompletionCodeAsExitStatus) {
  struct Case {
    const char* what;
    std::function<void()> run;
    int status;
  };
  // With 0, ustop takes the code from the slot of the unit it is given: a warning on 9 gives 4,
  // while an error on 10 leaves the end on 9 at 0. A code other than 0 is used as given.
  const Case cases[] = {
      {"warnings only", [] { std::int32_t n = 0; vf::uwarn(9, 1, n); vf::ustop(9, 0); }, 4},
      {"given code", [] { vf::ustop(9, 12); }, 12},
      {"a client's code 20", [] { vf::ustop(9, 20); }, 20},
      {"errors on another unit", [] { std::int32_t n = 0; vf::ueror(10, 1, n); vf::ustop(9, 0); }, 0},
      {"direct end", [] { ustopx_.ISTOPX = 8; vf::ustop2(); }, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each of these runs ends its process, so it needs a child of its own; the status and both
    // output streams are checked from here.
    volmar_test::ChildResult r = run_in_child([&] {
      open_print(9);
      open_print(10);
      c.run();
    });
    EXPECT_EQ(r.status, c.status);
    EXPECT_NE(r.err.find("STOP " + std::to_string(c.status)), std::string::npos) << r.err;
    EXPECT_NE(r.out.find("Cleaning up kud temporary files..."), std::string::npos) << r.out;
  }
}

TEST_F(Errors, ErrorAfterTheLimitEndsTheRunWithSixteen) {
  volmar_test::ChildResult r = run_in_child([&] {
    open_print(9);
    std::int32_t n = -1;
    // The limit is 500, so the last of the 501 calls does not return. With n at -1 the caller's
    // counter stays out of it.
    for (int i = 0; i < 501; ++i) vf::ueror(9, 1, n);
  });
  EXPECT_EQ(r.status, 16);
  EXPECT_NE(r.err.find("STOP 16"), std::string::npos) << r.err;
  // The file is read directly because the unit was opened only in the child, and its end has
  // already put the text there.
  Lines got = split_lines(slurp(path(9)));
  ASSERT_GE(got.size(), 11u);
  // 500 errors of 2 lines, the fatal lines 2, the summary 11.
  Lines want = {
      "+*** ERROR",
      "0",
      "+*** FATAL ERROR - MAXIMUM NUMBER OF ERRORS ALLOWED ( 500) EXCEEDED.",
      "+*** FATAL ERROR - MAXIMUM NUMBER OF ERRORS ALLOWED ( 500) EXCEEDED.",
      kStars,
      "0               SUMMARY OF ERRORS AND WARNINGS PRINTED ON UNIT 09 : ",
      "                        TOTAL NUMBER OF ERRORS   = 500",
      "                             ERRORS   OCCURRED ON THE FOLLOWING PAGES :      1",
      "                        TOTAL NUMBER OF WARNINGS =   0",
      "0               COMPLETION CODE = 16",
      "0               NUMBER OF PAGES PRINTED ON UNIT 09 =    1          NUMBER OF LINES PRINTED ON UNIT 09 =   1013",
      kStars,
  };
  // The total stays at 500 because the call over the limit is not counted as an error. The 1013
  // lines are 1000 for the errors, 2 for the fatal message and 11 for the summary up to its count
  // line.
  EXPECT_EQ(Lines(got.end() - static_cast<long>(want.size()), got.end()), want);
}

TEST_F(Errors, WarningAfterItsLimitEndsTheRunLikeAnError) {
  volmar_test::ChildResult r = run_in_child([&] {
    open_print(9);
    uerorx_.MAXWRN = 2;
    uoptnx_.NOVPRT = 0;  // the fatal line is still printed once
    std::int32_t n = -1;
    for (int i = 0; i < 3; ++i) vf::uwarn(9, 1, n);
  });
  EXPECT_EQ(r.status, 16);
  std::string file = slurp(path(9));
  // The stars directly after the message show that it stands there just once; with overprinting a
  // second copy would come between.
  EXPECT_NE(file.find("0\n+*** FATAL ERROR - MAXIMUM NUMBER OF WARNINGS ALLOWED (   2) EXCEEDED.\n" + kStars),
            std::string::npos)
      << file;
}

// ---- temporary files ---------------------------------------------------------------

TEST_F(Errors, CleanUpRemovesOnlyThisProcesssRegularFiles) {
  const std::string mine = vf::process_suffix();
  const std::string other = vf::process_suffix(vf::getpid2() + 1, vf::gethostid2());
  // /tmp is shared, so the process id in the names keeps two test runs at the same time from
  // touching each other's files.
  const std::string tag = std::to_string(vf::getpid2()) + "x";
  const Lines removed = {"/tmp/TEMP." + tag + "." + mine, "/tmp/mirk_tmp_file." + tag + ".a.b." + mine};
  // Each name misses in one way only: the suffix of another process, a character after the suffix,
  // no dot after TEMP, and a prefix that is not on the list.
  const Lines kept = {"/tmp/TEMP." + tag + "." + other, "/tmp/TEMP." + tag + "." + mine + "0",
                      "/tmp/TEMPX" + tag + "." + mine, "/tmp/other." + tag + "." + mine};
  const std::string link = "/tmp/TEMP." + tag + "link." + mine;
  auto make_all = [&] {
    for (const auto& f : removed) std::ofstream(f) << "x";
    for (const auto& f : kept) std::ofstream(f) << "x";
    ASSERT_EQ(symlink(kept[0].c_str(), link.c_str()), 0);
  };
  auto exists = [](const std::string& f) {
    struct stat st;
    // lstat looks at the link itself; stat would follow it and report on its target, which is
    // another of the kept files.
    return lstat(f.c_str(), &st) == 0;
  };
  auto remove_all = [&] {
    for (const auto& f : removed) unlink(f.c_str());
    for (const auto& f : kept) unlink(f.c_str());
    unlink(link.c_str());
  };

  volmar_test::EnvSaver env;
  env.set("HOME", "/home/someone");
  env.set("kud_fs5files", "/data/fs5files");
  make_all();
  EXPECT_EQ(vf::kudclean(), 0);
  for (const auto& f : removed) EXPECT_FALSE(exists(f)) << f;
  for (const auto& f : kept) EXPECT_TRUE(exists(f)) << f;
  EXPECT_TRUE(exists(link));  // not a regular file
  remove_all();

  // Without the tokens nothing is removed.
  make_all();
  env.unset("kud_fs5files");
  EXPECT_EQ(vf::kudclean(), 1);
  for (const auto& f : removed) EXPECT_TRUE(exists(f)) << f;
  remove_all();
}

// ---- print options --------------------------------------------------------------------

TEST_F(Errors, OptionWordsSetTheirSwitches) {
  struct Case {
    const char* word;
    const std::int32_t* member;
    std::int32_t want;
  };
  uiox_.LP = 9;
  // The pointers lead into the live records, so the value is read after the call. The second word
  // of each pair has to change what the first one set, and the blanks after NOTIMRPR show that
  // padding is ignored.
  const Case cases[] = {
      {"NOPAGHDR", &upagex_.IPSPAG[8], -1}, {"PAGHDR", &upagex_.IPSPAG[8], 1},
      {"NOPAGNUM", &upagex_.IPSPAG[8], 0},  {"PAGNUM", &upagex_.IPSPAG[8], 1},
      {"NOLINCNT", &upagex_.IPSLIN[8], 0},  {"LINCNT", &upagex_.IPSLIN[8], 1},
      {"NOERWRPR", &uerorx_.IERPRT, 0},     {"ERWRPR", &uerorx_.IERPRT, 1},
      {"NOCONDPR", &uerorx_.ICDPRT, 0},     {"CONDPR", &uerorx_.ICDPRT, 1},
      {"NOTIMRPR  ", &utimrx_.ITMPRT, 0},   {"TIMRPR", &utimrx_.ITMPRT, 1},
      {"NOOVERPRINT", &uoptnx_.NOVPRT, 0},  {"OVERPRINT", &uoptnx_.NOVPRT, 2},
  };
  for (const Case& c : cases) {
    // Starting from 7 shows that the 0 is really written.
    std::int32_t istat = 7;
    vf::useto1(c.word, istat);
    EXPECT_EQ(istat, 0) << c.word;
    EXPECT_EQ(*c.member, c.want) << c.word;
  }
  EXPECT_EQ(upagex_.IPSPAG[5], 1);  // other units untouched
}

TEST_F(Errors, UnknownOptionWordWarnsWithTheWholeWord) {
  uiox_.LP = 9;
  open_print(9);
  std::int32_t istat = 0;
  vf::useto1("PAGEHDR   ", istat);
  EXPECT_EQ(istat, 1);
  vf::useto1("paghdr", istat);  // upper case only
  EXPECT_EQ(istat, 1);
  // The word is printed as it was given: PAGEHDR keeps its three blanks, and one more separates it
  // from NOT. Both attempts count as warnings, and the page switch keeps its 1.
  EXPECT_EQ(lines_of(9), (Lines{" ", " ", "+*** WARNING", "+*** WARNING",
                                "+*** WARNING - IN USETO1 - OPTION PAGEHDR    NOT RECOGNIZED.", " ", " ",
                                "+*** WARNING", "+*** WARNING",
                                "+*** WARNING - IN USETO1 - OPTION paghdr NOT RECOGNIZED."}));
  EXPECT_EQ(uerorx_.NTWRN[0], 2);
  EXPECT_EQ(upagex_.IPSPAG[8], 1);
}

TEST_F(Errors, SwitchesTakeOnlyZeroAndOne) {
  uiox_.LP = 9;
  vf::usetop(0, 0, 1, 0);
  EXPECT_EQ(upagex_.IPSPAG[8], 0);
  EXPECT_EQ(uerorx_.IERPRT, 0);
  EXPECT_EQ(uerorx_.ICDPRT, 1);
  EXPECT_EQ(utimrx_.ITMPRT, 0);
  // Values other than 0 and 1 leave their switch as it was: -1, 2 and 5 change nothing, and only
  // the last argument, 1, takes effect.
  vf::usetop(-1, 2, 5, 1);
  EXPECT_EQ(upagex_.IPSPAG[8], 0);
  EXPECT_EQ(uerorx_.IERPRT, 0);
  EXPECT_EQ(uerorx_.ICDPRT, 1);
  EXPECT_EQ(utimrx_.ITMPRT, 1);
}

TEST_F(Errors, PageLengthWithinBounds) {
  uiox_.LP = 9;
  open_print(9);
  struct Case {
    int size, min, max, status, length;
  };
  // The cases build on each other: the refused 40 has to leave the 60 set by the first one, so
  // their order matters.
  const Case cases[] = {
      {60, 50, 100, 0, 60},
      {40, 50, 100, 1, 60},  // out of bounds: the error, the length kept
      {0, 0, 0, 0, 0},       // no page breaks
      {200, 0, 100, 0, 200}, // bounds apply only when both are given
  };
  for (const Case& c : cases) {
    std::int32_t istat = -5;
    vf::usetps(c.size, c.min, c.max, istat);
    EXPECT_EQ(istat, c.status) << c.size;
    // usetps takes no unit. The first and last entries, units 1 and 99, are checked to show that
    // the length goes to the whole range.
    EXPECT_EQ(upagex_.NPSMLN[0], c.length) << c.size;
    EXPECT_EQ(upagex_.NPSMLN[98], c.length) << c.size;
  }
  EXPECT_EQ(lines_of(9), (Lines{" ", " ", "+*** ERROR", "+*** ERROR",
                                "+*** ERROR - IN USETPS - PAGESIZE  40 IS LESS THAN  50 OR GREATER THAN 100."}));
}

}  // namespace
