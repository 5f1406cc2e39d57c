// The single-print-unit family: titles (golden lines counted column by column
// at a frozen clock), line counting and page starts, the page lists, limits
// and completion codes, the fatal paths in child processes, debug codes,
// clock seconds (Python's arithmetic) and the CPU-time note.
#include "shared/printunit.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/uio.hpp"
#include "support/capture.hpp"
#include "support/child.hpp"
#include "support/files.hpp"
#include "support/page_state.hpp"
#include "volmar/printunit.h"
#include "volmar/records.h"
#include "volmar/shared_records.h"

using namespace volmar::shared;
using volmar_test::set_text;

namespace {

// The two LP units differ on purpose: kLp belongs to uiox_ and kUioLp to uio_, so a test can tell
// which one a routine printed on. kConsole is opened only inside the child processes.
constexpr int kLp = 31, kDebug = 32, kOther = 33, kConsole = 34, kUioLp = 35;

const std::string kError = "+*** ERROR", kWarning = "+*** WARNING";

// Fixture for routines that keep their state in global common blocks. Nothing carries over between
// tests only as long as SetUp resets every block a test changes; a test that touches another
// block, such as ufreex_, has to restore it itself.
class PrintUnit : public ::testing::Test {
 protected:
  void SetUp() override {
    volmar_test::reset_page_state();
    supagx_ = {};
    suerrx_ = {};
    suoptx_ = {};
    sudbgx_ = {};
    sutmrx_ = {};
    surunx_ = {};
    for (int u : {kLp, kDebug, kOther, kUioLp}) out_.open(u);
    uiox_.LP = kLp;
    // Both blocks have an LP, and they are kept different so that a line sent to the wrong one
    // shows up. CpuTimeNoteOnTheRightUnit later makes them equal for its last part.
    uio_ = {kUioLp, 5, kUioLp, kUioLp, 0};
    supagx_.NPSMLN = 60;
    suerrx_.IOERR = kLp;
    suerrx_.MPGERR = suerrx_.MPGWRN = 500;
    suoptx_.IOPOVP = 1;
    // Passing these limits ends the process, so they stay well above what an ordinary test counts.
    // Tests that need a limit of 0 go through a child process, or call sufatl, which does not test
    // it.
    suoptx_.IOPMXE = suoptx_.IOPMXW = 500;
    suoptx_.IOPCLG[1] = 1;
    sudbgx_.IOSDBG = kLp;
  }
  void TearDown() override { volmar_test::reset_page_state(); }

  // Reads what the unit holds and then opens it again, so each call returns only the lines printed
  // since the call before. Calling it twice for one check would find the second result empty.
  std::vector<std::string> lines(int unit) {
    std::vector<std::string> got = out_.lines(unit);
    out_.open(unit);
    return got;
  }
  // Compares the counters as one vector, so a failure shows all of them together. NPSNLR is left
  // out and has to be checked separately where it matters.
  static void page(int npspag, int npsnln, int npsnlt, int ipsnwp) {
    EXPECT_EQ((std::vector<int>{supagx_.NPSPAG, supagx_.NPSNLN, supagx_.NPSNLT, supagx_.IPSNWP}),
              (std::vector<int>{npspag, npsnln, npsnlt, ipsnwp}));
  }
  volmar_test::Printout out_;
};

// ---- titles at a frozen clock: 15 August 2026, 09:05:33 ---------------------------
// Frozen clock: FrozenPrintUnit.* at "2026-08-15 09:05:33" in UTC

class FrozenPrintUnit : public PrintUnit {};

TEST_F(FrozenPrintUnit, TitleLinesOfEveryOption) {
  VOLMAR_ONLY_UNDER_FROZEN_CLOCK();
  set_text(upvrsx_.PGMNAM, 8, "TESTPGM");
  set_text(upvrsx_.PGMVRN, 10, "1.2.3");
  set_text(upvrsx_.PGMVRD, 8, "20260815");
  set_text(upagex_.PUSRID, 8, "JSMITH");
  struct Case {
    int option;
    std::vector<std::string> lines;
    int npsnln;
  };
  // The option 1 line is 1 + 123 + 9 = 133 characters: one carriage control and 132 print columns.
  // A title block counts 3 lines although it prints two, because a "0" line advances by two.
  // Option 3 drops the page number and has one more blank after the program name.
  const Case cases[] = {
      {0, {"1"}, 1},
      {1, {"1" + std::string(123, ' ') + "PAGE=   7", "0"}, 3},
      {2,
       {"1VOLMAR FORECAST SYSTEM - PROGRAM TESTPGM  (VERSION: 1.2.3      - 20260815)   USER=JSMITH     "
        "DATE=Aug 15, 2026 @ 09.05     PAGE=   7",
        "0"},
       3},
      {3,
       {"1VOLMAR FORECAST SYSTEM - PROGRAM TESTPGM   (VERSION: 1.2.3      - 20260815)   USER=JSMITH     "
        "DATE=Aug 15, 2026 @ 09.05",
        "0"},
       3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.option);
    suoptx_.IOPTLE = c.option;
    // The order is NPSPAG, NPSMLN, NPSNLN, NPSNLT, NPSNLR, IPSNWP. The page number goes from 6 to
    // 7 and the line count restarts, while the totals 100 and 200 must come through unchanged:
    // title lines are not added to them.
    supagx_ = {6, 60, 40, 100, 200, 0};
    supage();
    EXPECT_EQ(lines(kLp), c.lines);
    EXPECT_EQ((std::vector<int>{supagx_.NPSPAG, supagx_.NPSNLN, supagx_.NPSNLT, supagx_.NPSNLR, supagx_.IPSNWP}),
              (std::vector<int>{7, c.npsnln, 100, 200, 1}));
    // A second call right after a title block starts no page; option 0 starts one.
    supage();
    EXPECT_EQ(supagx_.NPSPAG, c.option == 0 ? 8 : 7);
    EXPECT_EQ(lines(kLp).size(), c.option == 0 ? 1u : 0u);
  }
}

// ---- pages and lines -------------------------------------------------------------------

// An invalid title option is reported once, counted as one error, and set to
// 0 first, so that the pages the report starts never recurse.
TEST_F(PrintUnit, InvalidTitleOptionIsReportedOnce) {
  const std::string report = "0*** ERROR - IN SUPAGE -  7 IS AN INVALID TITLE OPTION VALUE. TITLE OPTION SET TO 0.";
  struct Case {
    int npsmln;
    std::vector<std::string> lines;
    int npspag;
  };
  // The banner appears twice because IOPOVP is 1. With room for only 1 or 0 lines the report
  // itself needs another page, which gives a second "1" and page number 2, but no second report.
  const Case cases[] = {
      {60, {"1", report, kError, kError}, 1},
      {1, {"1", "1", report, kError, kError}, 2},
      {0, {"1", "1", report, kError, kError}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.npsmln);
    supagx_ = {0, c.npsmln, 0, 0, 0, 0};
    // The cases share one block, so the counters are cleared here to let each case expect exactly
    // one error.
    suerrx_.NTERR = suerrx_.NERR = 0;
    suoptx_.IOPTLE = 7;
    supage();
    EXPECT_EQ(lines(kLp), c.lines);
    EXPECT_EQ(suoptx_.IOPTLE, 0);
    EXPECT_EQ(suerrx_.NTERR, 1);
    EXPECT_EQ(suerrx_.NERR, 1);
    page(c.npspag, 3, 3, 1);
  }
}

TEST_F(PrintUnit, LinesAreCountedThenTheNextBlockIsTested) {
  suoptx_.IOPTLE = 0;  // pages start with "1" alone
  struct Case {
    const char* what;
    int unit, lines, npsnln, ipsnwp;
    int want_npsnln, want_npsnlt, want_npspag, want_ipsnwp;
  };
  // With 60 lines to a page, the lines are added first and then the same number is tested again.
  // 52 + 5 = 57 and 57 + 5 = 62 is over 60, so page 4 starts with a count of 1. 50 + 5 = 55 and 55
  // + 5 = 60 still fits. On another unit 57 stays 57, but 62 is over, so LP gets a new page all
  // the same.
  const Case cases[] = {
      {"fits", kLp, 5, 10, 1, 15, 5, 3, 0},
      {"the next block of 5 would not fit", kLp, 5, 52, 0, 1, 5, 4, 1},
      {"exactly full after the next block", kLp, 5, 50, 0, 55, 5, 3, 0},
      {"another unit: not added, but the page test runs", kOther, 5, 57, 0, 1, 0, 4, 1},
      {"another unit that fits", kOther, 5, 10, 1, 10, 0, 3, 1},
      {"no lines clear the new-page flag", kLp, 0, 10, 1, 10, 0, 3, 0},
      {"no lines on an over-full page", kLp, 0, 61, 0, 1, 0, 4, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    supagx_ = {3, 60, c.npsnln, 0, 0, c.ipsnwp};
    suline(c.unit, c.lines);
    // NPSNLT and NPSNLR both start at 0 and must grow by the same amount, so want_npsnlt serves
    // for both.
    EXPECT_EQ((std::vector<int>{supagx_.NPSNLN, supagx_.NPSNLT, supagx_.NPSNLR, supagx_.NPSPAG, supagx_.IPSNWP}),
              (std::vector<int>{c.want_npsnln, c.want_npsnlt, c.want_npsnlt, c.want_npspag, c.want_ipsnwp}));
    EXPECT_EQ(lines(kLp).size(), c.want_npspag == 4 ? 1u : 0u);
  }
}

TEST_F(PrintUnit, RoomLeftAndNewPage) {
  supagx_ = {2, 60, 57, 0, 0, 1};
  struct Left {
    int nlines, want;
  };
  // isleft answers 1 when the lines do not fit: 57 + 3 = 60 gives 0 and 57 + 4 = 61 gives 1. Zero
  // and negative counts give 0 here.
  for (const Left& c : std::vector<Left>{{3, 0}, {4, 1}, {0, 0}, {-100, 0}}) EXPECT_EQ(isleft(c.nlines), c.want) << c.nlines;
  EXPECT_EQ(isnwpg(kLp), 1);
  EXPECT_EQ(isnwpg(kOther), 0);
  supagx_.IPSNWP = 0;
  EXPECT_EQ(isnwpg(kLp), 0);
  // Only the value 1 means a new page; another nonzero value such as 2 does not.
  supagx_.IPSNWP = 2;
  EXPECT_EQ(isnwpg(kLp), 0);
  EXPECT_TRUE(lines(kLp).empty());

  // Trace lines: isleft's is not counted, isnwpg's is; "SYS " switches them on too.
  supagx_ = {2, 60, 58, 0, 0, 1};
  std::memcpy(sudbgx_.SDBUG[0], "SYS ", 4);
  sudbgx_.NSDBUG = 1;
  sudbgx_.ISLDBG[0] = 2;
  EXPECT_EQ(isleft(3), 1);
  EXPECT_EQ(supagx_.NPSNLN, 58);
  EXPECT_EQ(isnwpg(kLp), 1);
  EXPECT_EQ(supagx_.NPSNLN, 59);
  EXPECT_EQ(lines(kLp),
            (std::vector<std::string>{
                "  EXIT ISLEFT - NPSNLN=          58  NLINES=           3  NPSMLN=          60  ISLEFT=           1",
                "  EXIT ISNWPG - NUNIT=          31  LP=          31  IPSNWP=           1  ISNWPG=           1"}));
  sudbgx_.ISLDBG[0] = 1;  // isnwpg wants a level above 1
  isnwpg(kLp);
  isleft(1);
  // The one line is isleft's, for which level 1 is enough.
  EXPECT_EQ(lines(kLp).size(), 1u);
}

// The user identifier for the title, cut or blank-padded to the caller's text.
TEST_F(PrintUnit, UserIdentifierFitsTheCallersText) {
  set_text(upagex_.PUSRID, 8, "JSMITH12");
  // The fill of '#' shows that every character of the caller's text is written, padding included.
  // The length travels as a separate argument, and no terminator is expected.
  std::string shorter(4, '#'), longer(12, '#');
  supage2_(shorter.data(), shorter.size());
  supage2_(longer.data(), longer.size());
  EXPECT_EQ(shorter, "JSMI");
  EXPECT_EQ(longer, "JSMITH12    ");
}

// The current card goes to LP of UIO once.
TEST_F(PrintUnit, CurrentCardPrintedOnce) {
  // SetUp does not reset this block, so the test puts the old contents back itself.
  const volmar_ufreex saved = ufreex_;
  ufreex_.IPRTCD = 0;
  // Only the first 10 characters of the card are set, so the check below searches for them within
  // the line and does not compare the whole line.
  std::memcpy(ufreex_.ICDBUF, "@STOP CARD", 10);
  supcrd();
  const std::vector<std::string> first = lines(kUioLp);
  // Stops the test here when nothing was printed, since back() on an empty vector is undefined.
  ASSERT_FALSE(first.empty());
  EXPECT_NE(first.back().find("@STOP CARD"), std::string::npos) << first.back();
  EXPECT_EQ(ufreex_.IPRTCD, 1);
  supcrd();
  EXPECT_TRUE(lines(kUioLp).empty());
  ufreex_ = saved;
  EXPECT_TRUE(lines(kLp).empty());
}

TEST_F(PrintUnit, SulineTraceLinesCountOnLpWithoutAPageTest) {
  sudbgx_.ISTRCE = 6;
  supagx_ = {1, 60, 10, 0, 0, 0};
  suline(kLp, 2);
  EXPECT_EQ(lines(kLp), (std::vector<std::string>{
                            " ENTER SULINE : NUNIT= 31   NPSNLN= 10   LINES=  2   NPSMLN= 60   LP= 31",
                            " EXIT SULINE"}));
  // 10 + 2 requested lines + 2 trace lines = 14, and the running count goes from 0 to 4. The entry
  // trace still shows 10 because it is printed before anything is added.
  EXPECT_EQ(supagx_.NPSNLN, 14);
  EXPECT_EQ(supagx_.NPSNLR, 4);
}

// ---- errors and warnings ---------------------------------------------------------------

TEST_F(PrintUnit, PageListsHoldEachPageOnce) {
  struct Case {
    const char* what;
    std::int32_t capacity;
    std::vector<int> pages;  // page of each error
    std::vector<int> listed;
  };
  // In the first case page 3 comes back after page 4 and is still not listed again, so comparing
  // with the last entry alone would not be enough. A list without room drops the page but never
  // the count.
  const Case cases[] = {
      {"a repeated page", 500, {3, 3, 4, 3}, {3, 4}},
      {"no capacity", 0, {1, 2}, {}},
      {"page 0 is never listed", 500, {0, 0, 1}, {1}},
      {"a full list", 2, {1, 2, 3}, {1, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The same cases run through both twins, which must fill their own list and counters and leave
    // the other's total at 0.
    for (bool warnings : {false, true}) {
      suerrx_ = {};
      suerrx_.MPGERR = suerrx_.MPGWRN = c.capacity;
      for (int p : c.pages) {
        supagx_.NPSPAG = p;
        warnings ? suwarn() : sueror();
      }
      const std::int16_t* list = warnings ? suerrx_.LPGWRN : suerrx_.LPGERR;
      // Takes one entry more than expected and wants a 0 there, so a page stored past the expected
      // end is noticed.
      std::vector<int> got(list, list + c.listed.size() + 1);
      std::vector<int> want = c.listed;
      want.push_back(0);
      EXPECT_EQ(got, want) << warnings;
      EXPECT_EQ(warnings ? suerrx_.NPGWRN : suerrx_.NPGERR, static_cast<int>(c.listed.size()));
      const int n = static_cast<int>(c.pages.size());
      if (warnings)
        EXPECT_EQ((std::vector<int>{suerrx_.NWARN, suerrx_.NTWARN, suerrx_.NRWARN, suerrx_.NTERR}),
                  (std::vector<int>{n, n, n, 0}));
      else
        EXPECT_EQ((std::vector<int>{suerrx_.NERR, suerrx_.NTERR, suerrx_.NRERR, suerrx_.NTWARN}),
                  (std::vector<int>{n, n, n, 0}));
    }
  }
}

// A capacity above 500 set by the client fills the 500 slots and no more.
TEST_F(PrintUnit, CapacityAboveTheListSizeStopsAtItsEnd) {
  suerrx_.MPGERR = suerrx_.MPGWRN = 700;
  // The limits are raised above 520 so that the loop does not end the test process.
  suoptx_.IOPMXE = suoptx_.IOPMXW = 10000;
  // This field and MPGERR lie directly behind the two lists, so they act as guards: a write past
  // slot 500 would change one of them.
  suerrx_.ISTDAY = 1234;
  // Every page number is new, so 520 entries ask for a slot and the last 20 must be dropped. Slot
  // 499 then holds page 500.
  for (int p = 1; p <= 520; ++p) {
    supagx_.NPSPAG = p;
    sueror();
    suwarn();
  }
  EXPECT_EQ(suerrx_.NPGERR, 500);
  EXPECT_EQ(suerrx_.NPGWRN, 500);
  EXPECT_EQ(suerrx_.LPGERR[499], 500);
  EXPECT_EQ(suerrx_.LPGWRN[499], 500);
  EXPECT_EQ(suerrx_.MPGERR, 700);  // after LPGWRN
  EXPECT_EQ(suerrx_.ISTDAY, 1234);  // after LPGERR
}

TEST_F(PrintUnit, CompletionCodesOnlyRise) {
  struct Case {
    void (*count)();
    int icmcde_before, want;
  };
  // A warning asks for 4, an error for 8 and a fatal error for 16, and the higher of the old and
  // new code stays. A warning at 8 therefore leaves 8. ICMCDE and KLCODE move together.
  const Case cases[] = {{suwarn, 0, 4}, {sueror, 4, 8}, {suwarn, 8, 8}, {sufatl, 8, 16}, {sueror, 16, 16},
                        {sufatl, 0, 16}};
  for (const Case& c : cases) {
    suerrx_.ICMCDE = c.icmcde_before;
    suerrx_.KLCODE = c.icmcde_before;
    c.count();
    EXPECT_EQ(suerrx_.ICMCDE, c.want);
    EXPECT_EQ(suerrx_.KLCODE, c.want);
  }
  // sufatl counts an error and makes no limit test.
  suoptx_.IOPMXE = 0;
  suerrx_.NTERR = 5;
  sufatl();
  EXPECT_EQ(suerrx_.NTERR, 6);
  EXPECT_TRUE(lines(kLp).empty());
}

TEST_F(PrintUnit, ReportsOverprintTheCallersLine) {
  struct Case {
    const char* what;
    bool warning;
    int iunit, nlines, number, iopovp, istrce;
    std::vector<std::string> lp;
    int want_number, npsnln;
  };
  // The banners begin with "+" and overprint, so they add nothing to the line count: an error with
  // 2 lines gives 10 + 2 = 12. IOPOVP 1 and 2 both print the banner twice here, unlike in the
  // fatal path. Unit 0 suppresses printing and line counting, yet the error is still counted.
  const Case cases[] = {
      {"error", false, kLp, 2, 0, 1, 0, {kError, kError}, 1, 12},
      {"warning", true, kLp, 1, 5, 2, 0, {kWarning, kWarning}, 6, 11},
      {"no overprint", false, kLp, 1, 0, 0, 0, {}, 1, 11},
      {"unit 0: nothing printed or counted", false, 0, 3, 0, 1, 0, {}, 1, 10},
      {"a negative counter is left alone", true, kLp, 0, -1, 1, 0, {kWarning, kWarning}, -1, 10},
      {"traced: an empty line first", false, kLp, 1, 0, 1, 3,
       {" *** ENTER SUERRS", " ENTER SUEROR", " EXIT SUEROR", " ", kError, kError, " *** EXIT SUERRS"}, 1, 15},
      {"traced warning", true, kLp, 1, 0, 1, 3,
       {" *** ENTER SUWRNS", " ENTER SUWARN", " EXIT SUWARN", " ", kWarning, kWarning, " *** EXIT SUWRNS"}, 1, 15},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    supagx_ = {1, 60, 10, 0, 0, 0};
    suoptx_.IOPOVP = c.iopovp;
    sudbgx_.ISTRCE = c.istrce;
    // The routines update the caller's counter through a reference, so each case works on its own
    // copy. A counter of 5 becomes 6, while -1 stays -1.
    std::int32_t number = c.number;
    c.warning ? suwrns(c.iunit, c.nlines, number) : suerrs(c.iunit, c.nlines, number);
    EXPECT_EQ(lines(kLp), c.lp);
    EXPECT_EQ(number, c.want_number);
    EXPECT_EQ(supagx_.NPSNLN, c.npsnln);
    EXPECT_EQ(c.warning ? suerrx_.NTWARN : suerrx_.NTERR, 1);
    // Cleared after each case so that the next one again expects a total of 1.
    suerrx_.NTWARN = suerrx_.NTERR = 0;
  }
  // On another unit the banner goes there and the lines count there only.
  supagx_ = {1, 60, 10, 0, 0, 0};
  sudbgx_.ISTRCE = 0;
  std::int32_t number = 0;
  suerrs(kOther, 2, number);
  EXPECT_EQ(lines(kOther), (std::vector<std::string>{kError, kError}));
  EXPECT_EQ(supagx_.NPSNLN, 10);
}

// ---- the fatal paths, in child processes -------------------------------------------

struct Fatal {
  const char* what;
  bool warning;
  // The limit is also the number of errors or warnings made before the one that must end the run.
  // iopclg1 goes into IOPCLG[0], the switch for the console copy.
  int limit, iopovp, iopclg1;
  std::vector<std::string> out;      // standard output (LP is unit 6) before the end of the run
  std::vector<std::string> console;  // the console-log unit before the end of the run's notes
};

// The first lines of `got`.
std::vector<std::string> concat(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The length is cut to what got holds, so a run that printed too little gives a failed comparison
// and not a read past the end.
std::vector<std::string> head(const std::vector<std::string>& got, std::size_t n) {
  return std::vector<std::string>(got.begin(), got.begin() + static_cast<std::ptrdiff_t>(std::min(n, got.size())));
}

TEST_F(PrintUnit, PassingTheLimitEndsTheRunWithCode16) {
  const std::string errors =
      "+*** FATAL ERROR - MAXIMUM NUMBER OF ERRORS ALLOWED (   0) EXCEEDED. PROGRAM EXECUTION STOPPED.";
  const std::string errors500 =
      "+*** FATAL ERROR - MAXIMUM NUMBER OF ERRORS ALLOWED ( 500) EXCEEDED. PROGRAM EXECUTION STOPPED.";
  const std::string warnings =
      "+*** FATAL ERROR - MAXIMUM NUMBER OF WARNINGS ALLOWED (   0) EXCEEDED. PROGRAM EXECUTION STOPPED.";
  // The limit is printed in a field of four characters, and a number that does not fit, such as
  // 12345, fills it with asterisks.
  const std::string big =
      "+*** FATAL ERROR - MAXIMUM NUMBER OF WARNINGS ALLOWED (****) EXCEEDED. PROGRAM EXECUTION STOPPED.";
  // IOPOVP 1 prints the fatal line three times in all, and 2 prints it once. The console copy of
  // an error has a blank in place of the "+", while the copy of a warning keeps it.
  const Fatal cases[] = {
      {"first error past 0", false, 0, 0, 0, {"0", errors}, {}},
      {"the 501st error", false, 500, 0, 0, {"0", errors500}, {}},
      {"overprinted three times", false, 0, 1, 0, {"0", errors, errors, errors}, {}},
      {"IOPOVP 2 prints once", false, 0, 2, 0, {"0", errors}, {}},
      {"console copy, blank carriage control", false, 0, 0, 1, {"0", errors}, {" " + errors.substr(1)}},
      {"IOPCLG(1) 2 copies nothing", false, 0, 0, 2, {"0", errors}, {}},
      {"the warning twin with its console copy", true, 0, 0, 1, {"0", warnings}, {warnings}},
      {"a limit above 9999", true, 12345, 0, 0, {"0", big}, {}},
  };
  for (const Fatal& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string console = out_.path(kConsole);
    // Ending the run ends the process, so each case needs a child. LP is set to unit 6 there
    // because the child's standard output is what the parent gets back.
    const volmar_test::ChildResult r = volmar_test::run_in_child([&] {
      uiox_.LP = 6;
      suoptx_.IOPOVP = c.iopovp;
      suoptx_.IOPCLG[0] = c.iopclg1;
      suoptx_.IOPCLG[1] = kConsole;
      // Every case uses the same path, so the file is replaced to keep an earlier case's lines out
      // of the log.
      uio::open(kConsole, uio::OpenSpec{console, uio::Status::Replace});
      (c.warning ? suoptx_.IOPMXW : suoptx_.IOPMXE) = c.limit;
      // Reaching the limit is allowed and only going past it is fatal: with a limit of 500 these
      // 500 calls must return, and the one after the check ends the run.
      for (int i = 0; i < c.limit; ++i) c.warning ? suwarn() : sueror();
      // Status 90 cannot be mistaken for the expected 16, so the status check below fails.
      if (suerrx_.ICMCDE == 16) uio::quit(90);  // ended too early
      c.warning ? suwarn() : sueror();
    });
    EXPECT_EQ(r.status, 16) << r.out << r.err;
    // The fatal lines, then the end of the run with code 16.
    const std::vector<std::string> out = volmar_test::split_lines(r.out);
    // The two extra lines are the first of the end-of-run output, which shows that nothing else is
    // printed between it and the fatal lines.
    EXPECT_EQ(head(out, c.out.size() + 2), (concat(c.out, {"0", "0"})));
    // Exactly one such line means the end of the run was carried out once.
    EXPECT_EQ(std::count(out.begin(), out.end(), "0               COMPLETION CODE = 16"), 1);
    EXPECT_EQ(out.back(), " Cleaning up kud temporary files...");
    EXPECT_NE(r.err.find("STOP 16"), std::string::npos) << r.err;
    const std::vector<std::string> log = volmar_test::read_lines(console);
    EXPECT_EQ(head(log, c.console.size()), c.console);
    if (c.iopclg1 == 0) {
      EXPECT_EQ(log, c.console);  // no end-of-run notes either
    }
  }
}

// While the run is ending, passing a limit again reports it but does not end
// the run a second time.
TEST_F(PrintUnit, FatalPathDuringTheEndOfTheRunDoesNotEndItAgain) {
  const volmar_test::ChildResult r = volmar_test::run_in_child([] {
    uiox_.LP = 6;
    suoptx_.IOPOVP = 0;
    suoptx_.IOPMXE = 0;
    mark_run_ending();
    sueror();
    // Reached only if sueror returns. Both codes are then 16, so the status is 32, which a run
    // ended by sueror with code 16 could not give.
    uio::quit(suerrx_.ICMCDE + suerrx_.KLCODE);
  });
  EXPECT_EQ(r.status, 32) << r.out << r.err;
  // The whole output is compared, so any end-of-run line after the fatal message would fail the
  // test.
  EXPECT_EQ(volmar_test::split_lines(r.out),
            (std::vector<std::string>{
                "0", "+*** FATAL ERROR - MAXIMUM NUMBER OF ERRORS ALLOWED (   0) EXCEEDED. PROGRAM EXECUTION STOPPED."}));
}

// ---- debug codes ----------------------------------------------------------------------

TEST_F(PrintUnit, DebugCodes) {
  const char* codes[] = {"SYS ", "UTIL", "SYS ", "DEFN"};
  // The levels are 1 to 4 in table order, so the result tells which entry matched: the two "SYS "
  // entries give 1 and 3.
  for (int j = 0; j < 4; ++j) {
    std::memcpy(sudbgx_.SDBUG[j], codes[j], 4);
    sudbgx_.ISLDBG[j] = j + 1;
  }
  // Gives only the "DEFN" entry a routine name. With ISDRTN set, isbug then passes over that entry
  // and returns 0, while "UTIL", without a name, still gives 2.
  std::memcpy(sudbgx_.SDRTN2[3], "SUPAGE  ", 8);
  std::memcpy(sudbgx_.SDBUG[20 - 1], "LAST", 4);  // past NSDBUG = 4: not searched
  sudbgx_.ISLDBG[19] = 9;
  struct Case {
    const char* what;
    std::string code;
    int isall, isdbgl, nsdbug, isdrtn, want;
  };
  // With ISALL above 0 the table does not matter: the result is ISDBGL, raised to 1 when it is
  // lower, so 3 stays 3 and -2 becomes 1. A count of 99 is cut to 20 and finds "LAST" with level
  // 9; 19 stops just before it.
  const Case cases[] = {
      {"the first entry wins", "SYS ", 0, 0, 4, 0, 1},
      {"a short code is blank-padded", "SYS", 0, 0, 4, 0, 1},
      {"the second code", "UTIL", 0, 0, 4, 0, 2},
      {"not listed", "FILE", 0, 0, 4, 0, 0},
      {"a longer code compares 4 characters", "UTILX", 0, 0, 4, 0, 2},
      {"a routine name without ISDRTN", "DEFN", 0, 0, 4, 0, 4},
      {"a routine name with ISDRTN", "DEFN", 0, 0, 4, 1, 0},
      {"ISDRTN and no routine name", "UTIL", 0, 0, 4, 1, 2},
      {"every code on, level 1", "FILE", 1, 0, 4, 0, 1},
      {"every code on, its level", "FILE", 5, 3, 4, 0, 3},
      {"every code on, negative level", "FILE", 1, -2, 4, 0, 1},
      {"no codes", "SYS ", 0, 0, 0, 0, 0},
      {"a negative count", "SYS ", 0, 0, -3, 0, 0},
      {"a count above 20 searches 20", "LAST", 0, 0, 99, 0, 9},
      {"a count below the entry", "LAST", 0, 0, 19, 0, 0},
  };
  for (const Case& c : cases) {
    sudbgx_.ISALL = c.isall;
    sudbgx_.ISDBGL = c.isdbgl;
    sudbgx_.NSDBUG = c.nsdbug;
    sudbgx_.ISDRTN = c.isdrtn;
    EXPECT_EQ(isbug(c.code), c.want) << c.what;
    // The entry point that takes a pointer and a length must agree with the C++ one, also for
    // codes shorter or longer than 4 characters.
    EXPECT_EQ(isbug_(c.code.data(), c.code.size()), c.want) << c.what;
  }
}

// ---- clock seconds and CPU time ---------------------------------------------------------

TEST_F(PrintUnit, SecondsOfAClockTime) {
  // Python: h, m, s = n // 10000, n // 100 % 100, n % 100; 3600*h + 60*m + s
  struct Case {
    int nhms, nsecs;
  };
  // For example 90533 is 9 hours, 5 minutes and 33 seconds: 32400 + 300 + 33 = 32733. A value
  // below 100 is seconds alone, so 5 stays 5.
  for (const Case& c : std::vector<Case>{{0, 0}, {120000, 43200}, {235959, 86399}, {90533, 32733}, {5, 5}}) {
    // Starts at -1, which no case expects, so a result that was never written is noticed, even for
    // time 0.
    std::int32_t s = -1;
    susecs(c.nhms, s);
    EXPECT_EQ(s, c.nsecs) << c.nhms;
  }
  EXPECT_TRUE(lines(kLp).empty());
  sudbgx_.ISTRCE = 1;
  sudbgx_.IOSDBG = kDebug;
  std::int32_t s = 0;
  susecs(235959, s);
  EXPECT_EQ(lines(kDebug), (std::vector<std::string>{
                               " EXIT SUSECS : NHMS=235959   NHR=23   NMIN=59   NSEC=59   NSECS= 86399"}));
  EXPECT_EQ(supagx_.NPSNLN, 0);  // counted on the debug unit, not on LP
}

TEST_F(PrintUnit, CpuTimeNoteOnTheRightUnit) {
  const auto note = [](const std::string& elapsed, const std::string& total) {
    return "0*** NOTE - ELAPSED CPU TIME IS " + elapsed + " SECONDS. TOTAL CPU TIME IS " + total + "  SECONDS.";
  };
  // Another unit: nothing measured; the last interval, or |ITELA| when negative.
  sutmrx_ = {0, 1234, 5000, 0, 777};
  // A positive itela is ignored in favour of the stored interval. The total comes from the
  // argument: 100000 would be 1000.00, seven characters for a field of six, so asterisks appear.
  std::int32_t itela = 5, ittot = 100000;
  sutimr(kOther, itela, ittot);
  itela = -4567;
  ittot = 250;
  sutimr(kOther, itela, ittot);
  EXPECT_EQ(lines(kOther), (std::vector<std::string>{note(" 12.34", "******"), note(" 45.67", "  2.50")}));
  EXPECT_EQ((std::vector<int>{sutmrx_.ITMELA, sutmrx_.ITMTOT, sutmrx_.ITMRUN}), (std::vector<int>{1234, 5000, 777}));

  // Unit 0: printed on LP of UIO, not measured.
  itela = 300;
  ittot = 600;
  sutimr(0, itela, ittot);
  EXPECT_EQ(lines(kUioLp), (std::vector<std::string>{note(" 12.34", "  6.00")}));
  EXPECT_EQ(sutmrx_.ITMRUN, 777);
  EXPECT_EQ(supagx_.NPSNLN, 0);  // counted on LP of UIO, which is not LP of UIOX

  // A negative unit measures and prints nothing; LP of UIO measures and prints.
  itela = ittot = -99;
  sutimr(-1, itela, ittot);
  // Real CPU time varies from run to run, so only its sign and its agreement with the stored
  // fields can be checked.
  EXPECT_GE(itela, 0);
  EXPECT_GE(ittot, 0);
  EXPECT_EQ((std::vector<int>{sutmrx_.ITMELA, sutmrx_.ITMTOT, sutmrx_.ITMRUN}),
            (std::vector<int>{itela, ittot, 777 + itela}));
  // Saved because the next call measures again and adds its own interval to this sum.
  const int run = sutmrx_.ITMRUN;
  sutimr(kUioLp, itela, ittot);
  EXPECT_EQ(sutmrx_.ITMRUN, run + itela);
  const std::vector<std::string> got = lines(kUioLp);
  ASSERT_EQ(got.size(), 1u);
  // Only the fixed start of the note is compared, since the measured times after it are not known.
  EXPECT_EQ(got[0].rfind("0*** NOTE - ELAPSED CPU TIME IS ", 0), 0u) << got[0];
  EXPECT_TRUE(lines(kOther).empty());

  // The trace lines count on LP (IOSDBG); the note on another unit does not.
  uio_.LP = kLp;
  // With the stored times at 0, the exit trace shows zeros although the arguments are 1 and 2: it
  // prints the block's fields and not what the caller passed.
  sutmrx_ = {0, 0, 0, 0, 0};
  sudbgx_.ISTRCE = 1;
  itela = 1;
  ittot = 2;
  sutimr(kOther, itela, ittot);
  EXPECT_EQ(lines(kLp), (std::vector<std::string>{" *** ENTER SUTIMR - NUNIT=33",
                                                  " *** EXIT SUTIMR - ITMELA=   0   ITMTOT=   0   ITMRUN=   0"}));
  EXPECT_EQ(supagx_.NPSNLN, 2);
}

}  // namespace
