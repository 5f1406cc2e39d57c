// The page layer: page headers in every style, line counting and page breaks,
// the units that get no header, and the layer's own trace lines.
#include "frame/pages.hpp"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "support/capture.hpp"
#include "support/child.hpp"
#include "support/page_state.hpp"
#include "volmar/pages.h"
#include "volmar/records.h"

using namespace volmar::frame;
using volmar_test::Printout;

namespace {

constexpr int kUnit = 21;  // a print unit of the tests
constexpr int kSlot = kUnit - 1;

class Pages : public ::testing::Test {
 protected:
  void SetUp() override {
    volmar_test::reset_page_state();
    out_.open(kUnit);
  }
  void TearDown() override { volmar_test::reset_page_state(); }
  void system_code(const char* code) { volmar_test::set_text(upvrsx_.PGMSYS, 4, code); }
  void user(const char* id) { volmar_test::set_text(upagex_.PUSRID, 8, id); }
  // Header lines (control character "1") among the unit's lines.
  static int headers(const std::vector<std::string>& lines) {
    int n = 0;
    for (const auto& l : lines) n += !l.empty() && l[0] == '1';
    return n;
  }
  // Lines added to a unit's page count only: no page opened there, no total.
  static void expect_counted_on_page_only(int unit, int lines) {
    EXPECT_EQ(upagex_.NPSNLN[unit - 1], lines);
    EXPECT_EQ(upagex_.NPSNLT[unit - 1], 0);
    EXPECT_EQ(upagex_.NPSPAG[unit - 1], 0);
  }
  Printout out_;
};

// ---- headers at a frozen clock: 3 March 2008, 09:05:07 local -----------------
// Frozen clock: FrozenPages.* at "2008-03-03 09:05:07" in America/New_York

class FrozenPages : public Pages {};

struct HeaderCase {
  const char* pgmsys;
  const char* pusrid;
  int ipspag;
  int npspag_before;
  std::vector<std::string> lines;  // everything printed on the unit
  int npspag, npsnln;
};

// Columns:          1         2         3         4         5         6         7         8         9        10        11        12        13
//          1234567890123456789012345678901234567890123456789012345678901234567890123456789012345678901234567890123456789012345678901234567890123
const HeaderCase kHeaders[] = {
    // Short style: "1*", the prefix, the identity at full widths, DATE=mm/dd/yyyy.hhmm, PAGE= in 125-133.
    {"UTIL", "", 1, 0,
     {"1* PROGRAM TESTPGM  (VERSION: V1.2       - 03/20/07) *          DATE=03/03/2008.0905                                        PAGE=   1",
      "0"},
     1, 3},
    {"UTIL", "HYDRO1", 1, 0,
     {"1* PROGRAM TESTPGM  (VERSION: V1.2       - 03/20/07) *          DATE=03/03/2008.0905          USER=HYDRO1                   PAGE=   1",
      "0"},
     1, 3},
    // Without page numbers the short header is one line, with no "0" after it.
    {"UTIL", "", 0, 0, {"1* PROGRAM TESTPGM  (VERSION: V1.2       - 03/20/07) *          DATE=03/03/2008.0905"}, -1, 1},
    {"????", "HYDRO1", 0, 0,
     {"1* PROGRAM TESTPGM  (VERSION: V1.2       - 03/20/07) *          DATE=03/03/2008.0905          USER=HYDRO1  "},
     -1, 1},
    {"VRAX", "", 1, 4,
     {"1* VRAX PROGRAM TESTPGM  (VERSION: V1.2       - 03/20/07) *          DATE=03/03/2008.0905                                   PAGE=   5",
      "0"},
     5, 3},
    // Long style, all four user-id and page-number combinations.
    {"VADI", "HYDRO1", 1, 0,
     {"1VOLMAR FORECAST SYSTEM - PROGRAM TESTPGM  (VERSION: V1.2       - 03/20/07)   USER=HYDRO1    DATE=Mar  3, 2008 - 09:05:07   PAGE=   1",
      "0"},
     1, 3},
    {"VTQ5", "HYDRO1", 0, 0,
     {"1VOLMAR FORECAST SYSTEM - PROGRAM TESTPGM  (VERSION: V1.2       - 03/20/07)   USER=HYDRO1    DATE=Mar  3, 2008 - 09:05:07",
      "0"},
     -1, 3},
    {"VADI", "", 1, 0,
     {"1VOLMAR FORECAST SYSTEM - PROGRAM TESTPGM  (VERSION: V1.2       - 03/20/07)                 DATE=Mar  3, 2008 - 09:05:07    PAGE=   1",
      "0"},
     1, 3},
    {"VADI", "", 0, 0,
     {"1VOLMAR FORECAST SYSTEM - PROGRAM TESTPGM  (VERSION: V1.2       - 03/20/07)                 DATE=Mar  3, 2008 - 09:05:07",
      "0"},
     -1, 3},
    // An unknown code: twelve question marks; "USER=" overwrites the ")" in
    // column 79, and a page number above 9999 prints as asterisks.
    {"ABCD", "HYDRO1", 1, 12344,
     {"1VOLMAR ???????????? SYSTEM - PROGRAM TESTPGM  (VERSION: V1.2       - 03/20/07USER=HYDRO1    DATE=Mar  3, 2008 - 09:05:07   PAGE=****",
      "0"},
     12345, 3},
    {"CALB", "", 1, 1,
     {"1VOLMAR CALIBRATION SYSTEM - PROGRAM TESTPGM  (VERSION: V1.2       - 03/20/07)              DATE=Mar  3, 2008 - 09:05:07    PAGE=   2",
      "0"},
     2, 3},
};

TEST_F(FrozenPages, Headers) {
  VOLMAR_ONLY_UNDER_FROZEN_CLOCK();
  for (const HeaderCase& c : kHeaders) {
    SCOPED_TRACE(std::string(c.pgmsys) + " user '" + c.pusrid + "' IPSPAG " + std::to_string(c.ipspag));
    volmar_test::reset_page_state();
    system_code(c.pgmsys);
    user(c.pusrid);
    upagex_.IPSPAG[kSlot] = c.ipspag;
    upagex_.NPSPAG[kSlot] = c.npspag_before;
    upagex_.NPSNLT[kSlot] = 10;
    upage(kUnit);
    EXPECT_EQ(out_.lines(kUnit), c.lines);
    EXPECT_EQ(upagex_.NPSPAG[kSlot], c.npspag);
    EXPECT_EQ(upagex_.NPSNLN[kSlot], c.npsnln);
    EXPECT_EQ(upagex_.NPSNLT[kSlot], 10 + c.npsnln);
    EXPECT_EQ(upagex_.IPSNWP[kSlot], 1);
    out_.open(kUnit);
  }
}

TEST_F(FrozenPages, FirstLineOpensThePage) {
  VOLMAR_ONLY_UNDER_FROZEN_CLOCK();
  uline(kUnit, 1);
  EXPECT_EQ(out_.lines(kUnit),
            (std::vector<std::string>{"1* PROGRAM TESTPGM  (VERSION: V1.2       - 03/20/07) *          "
                                      "DATE=03/03/2008.0905                                        PAGE=   1",
                                      "0"}));
  EXPECT_EQ(upagex_.NPSPAG[kSlot], 1);
  EXPECT_EQ(upagex_.NPSNLN[kSlot], 4);
  EXPECT_EQ(upagex_.NPSNLT[kSlot], 4);
  EXPECT_EQ(upagex_.IPSNWP[kSlot], 0);
}

// The first page of the run starts the run timers, also on unit 0, which gets no header.
TEST_F(FrozenPages, FirstPageStartsTheRunTimers) {
  VOLMAR_ONLY_UNDER_FROZEN_CLOCK();
  constexpr int kTrace = 23;
  out_.open(kTrace);
  utimrx_ = {-5, -5, 0, 0, 0, 1};
  ucmdbx_ = {kTrace, 0, 1};
  upage(0);
  ucmdbx_ = {6, 0, 0};
  // The debug lines of the timer start are counted like the layer's own trace lines.
  EXPECT_EQ(out_.lines(kTrace),
            (std::vector<std::string>{" IMON= 3   IDAY= 3   IYEAR=2008   IHRMIN= 905    ISEC= 700   JULDAT=  63",
                                      " *** IN UCLKTM : JULDAY=  63   NHRMNS=   90507",
                                      " *** IN UPAGE - ISTDAY=  63   ISTHMS=   90507"}));
  expect_counted_on_page_only(kTrace, 3);
  EXPECT_EQ(utimrx_.ITMFIL, 1);
  EXPECT_EQ(utimrx_.ISTDAY, 63);
  EXPECT_EQ(utimrx_.ISTHMS, 90507);
  EXPECT_GE(utimrx_.ITMTOT, 0);
  EXPECT_GE(utimrx_.ITMELA, 0);
  utimrx_.ISTDAY = 1;
  upage(kUnit);  // later pages leave the timers alone
  EXPECT_EQ(utimrx_.ISTDAY, 1);
  EXPECT_EQ(out_.lines(kUnit).size(), 2u);
}

// ---- line counting and page breaks ----------------------------------------------

TEST_F(Pages, BlocksAreCountedWholeAndBreakPages) {
  system_code("VADI");  // long style: a new page starts with 3 lines
  struct Step {
    int preset;  // NPSNLN before the call, -1 to keep
    int lines;
    int npsnln, npsnlt, npspag;
  };
  const Step steps[] = {
      {-1, 1, 4, 4, 1},        // the first line opens page 1
      {78, 2, 80, 6, 1},       // exactly full: same page
      {78, 3, 6, 12, 2},       // 78 + 3 > 80: new page, the block counted on top of the header
      {-1, 100, 103, 115, 3},  // a block longer than a page is counted whole
      {-1, 1, 4, 119, 4},      // ... and the next line breaks again
  };
  for (const Step& s : steps) {
    SCOPED_TRACE("lines " + std::to_string(s.lines));
    if (s.preset >= 0) upagex_.NPSNLN[kSlot] = s.preset;
    uline(kUnit, s.lines);
    EXPECT_EQ(upagex_.NPSNLN[kSlot], s.npsnln);
    EXPECT_EQ(upagex_.NPSNLT[kSlot], s.npsnlt);
    EXPECT_EQ(upagex_.NPSPAG[kSlot], s.npspag);
    EXPECT_EQ(upagex_.IPSNWP[kSlot], 0);
  }
  EXPECT_EQ(headers(out_.lines(kUnit)), 4);
}

TEST_F(Pages, SwitchesChangeCountingAndHeaders) {
  // Page length 0: only the first page; ulinel still answers 1.
  upagex_.NPSMLN[kSlot] = 0;
  uline(kUnit, 1);
  uline(kUnit, 500);
  EXPECT_EQ(upagex_.NPSPAG[kSlot], 1);
  EXPECT_EQ(upagex_.NPSNLN[kSlot], 504);
  std::int32_t r = -1;
  ulinel(kUnit, 1, r);
  EXPECT_EQ(r, 1);
  EXPECT_EQ(headers(out_.lines(kUnit)), 1);

  // Counting off: the first uline still prints the header, counts nothing, IPSNWP stays 1.
  volmar_test::reset_page_state();
  out_.open(kUnit);
  upagex_.IPSLIN[kSlot] = 0;
  uline(kUnit, 5);
  uline2(kUnit, 5);
  EXPECT_EQ(upagex_.NPSPAG[kSlot], 1);
  EXPECT_EQ(upagex_.NPSNLN[kSlot], 3);
  EXPECT_EQ(upagex_.NPSNLT[kSlot], 3);
  EXPECT_EQ(upagex_.IPSNWP[kSlot], 1);
  EXPECT_EQ(out_.lines(kUnit).size(), 2u);

  // No headers: the unit never gets a page and its count grows without breaks.
  volmar_test::reset_page_state();
  out_.open(kUnit);
  upagex_.IPSPAG[kSlot] = -1;
  upagex_.NPSNLN[kSlot] = 79;
  uline(kUnit, 5);
  uline(kUnit, 5);
  EXPECT_EQ(upagex_.NPSPAG[kSlot], 0);
  EXPECT_EQ(upagex_.NPSNLN[kSlot], 89);
  EXPECT_EQ(upagex_.IPSNWP[kSlot], 0);
  EXPECT_TRUE(out_.lines(kUnit).empty());
}

TEST_F(Pages, PunchUnitGetsHeadersOnlyWhenItIsThePrintUnit) {
  uiox_.ICDPUN = kUnit;
  uline(kUnit, 1);
  uline(kUnit, 1);
  EXPECT_EQ(upagex_.NPSPAG[kSlot], 0);
  EXPECT_EQ(upagex_.NPSNLN[kSlot], 2);
  EXPECT_TRUE(out_.lines(kUnit).empty());

  volmar_test::reset_page_state();
  out_.open(kUnit);
  uiox_.ICDPUN = uiox_.LP = kUnit;
  uline(kUnit, 1);
  EXPECT_EQ(upagex_.NPSPAG[kSlot], 1);
  EXPECT_EQ(headers(out_.lines(kUnit)), 1);
}

// A unit that printed unnumbered pages and is switched to numbered pages
// starts at page 1, with one header.
TEST_F(Pages, NumberedAfterUnnumberedPagesStartsAtPageOne) {
  upagex_.IPSPAG[kSlot] = 0;
  uline(kUnit, 1);
  EXPECT_EQ(upagex_.NPSPAG[kSlot], -1);
  upagex_.IPSPAG[kSlot] = 1;
  upage(kUnit);
  uline(kUnit, 1);
  EXPECT_EQ(upagex_.NPSPAG[kSlot], 1);
  EXPECT_EQ(upagex_.NPSNLN[kSlot], 4);
  const auto lines = out_.lines(kUnit);
  ASSERT_EQ(lines.size(), 3u);  // unnumbered header, numbered header, "0"
  EXPECT_EQ(lines[1].substr(124), "PAGE=   1");
  EXPECT_EQ(headers(lines), 2);
}

TEST_F(Pages, UlinelAsksWithoutChangingState) {
  struct Case {
    int npsnln, npsmln, ipslin, lines, want;
  };
  const Case cases[] = {
      {78, 80, 1, 2, 0}, {78, 80, 1, 3, 1}, {0, 0, 1, 0, 0},
      {0, 0, 1, 1, 1},   // page length 0: any line "does not fit"
      {0, -5, 1, 0, 1},  // the sign of the page length is not looked at
      {78, 80, 0, 3, 1}, // nor the counting switch
  };
  upagex_.NPSPAG[kSlot] = 1;
  for (const Case& c : cases) {
    upagex_.NPSNLN[kSlot] = c.npsnln;
    upagex_.NPSMLN[kSlot] = c.npsmln;
    upagex_.IPSLIN[kSlot] = c.ipslin;
    std::int32_t r = -1;
    ulinel(-kUnit, c.lines, r);
    EXPECT_EQ(r, c.want) << c.npsnln << "+" << c.lines << " on " << c.npsmln;
    EXPECT_EQ(upagex_.NPSNLN[kSlot], c.npsnln);
  }
  EXPECT_TRUE(out_.lines(kUnit).empty());
}

TEST_F(Pages, NegativeUnitIsItsAbsoluteValue) {
  const std::int32_t unit = -kUnit, lines = 2;
  uline_(&unit, &lines);
  uline2_(&unit, &lines);
  EXPECT_EQ(upagex_.NPSPAG[kSlot], 1);
  EXPECT_EQ(upagex_.NPSNLN[kSlot], 3 + 2 + 2);
  EXPECT_EQ(upagex_.NPSNLT[kSlot], 3 + 2 + 2);
  EXPECT_EQ(headers(out_.lines(kUnit)), 1);
}

TEST_F(Pages, UnitsOutsideTheRecordChangeNoState) {
  volmar_upagex before;
  std::memcpy(&before, &upagex_, sizeof before);
  for (std::int32_t unit : {0, 100, -100, 150, INT_MIN, INT_MAX}) {
    uline(unit, 5);
    uline2(unit, 5);
    upage2(unit);
    std::int32_t r = -1;
    ulinel(unit, 5, r);
    EXPECT_EQ(r, 0) << unit;
  }
  upage(0);
  EXPECT_EQ(std::memcmp(&before, &upagex_, sizeof before), 0);
}

// ---- the layer's own trace lines ------------------------------------------------

TEST_F(Pages, TraceLinesOfAPageStartAreCountedWithoutPageTest) {
  constexpr int kTrace = 23;
  out_.open(kTrace);
  system_code("VADI");
  user("HYDRO1");
  ucmdbx_ = {kTrace, 1, 0};
  upage(kUnit);
  EXPECT_EQ(out_.lines(kTrace),
            (std::vector<std::string>{" *** ENTER UPAGE - NUNIT=21",
                                      " ENTER UPAGE2 - NUNIT=21   IPSPAG(IUNIT)= 1   PUSRID=HYDRO1  ",
                                      " EXIT UPAGE2 - IUNIT=21   NPSPAG(IUNIT)=   1   NPSNLN(IUNIT)=   3"}));
  expect_counted_on_page_only(kTrace, 3);
}

TEST_F(Pages, UlinelTraceLinesAreCountedThroughUline) {
  constexpr int kTrace = 23;
  out_.open(kTrace);
  upagex_.NPSPAG[kTrace - 1] = 1;  // the trace unit has its page already
  upagex_.NPSPAG[kSlot] = 1;
  ucmdbx_ = {kTrace, 1, 1};
  std::int32_t r = -1;
  ulinel(kUnit, 1, r);
  const auto lines = out_.lines(kTrace);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_NE(lines[0].find("ENTER ULINEL -"), std::string::npos);
  EXPECT_NE(lines[1].find("NPSMLN(IPUNIT)="), std::string::npos);
  EXPECT_NE(lines[2].find("IRETRN="), std::string::npos);
  EXPECT_EQ(upagex_.NPSNLT[kTrace - 1], 3);
  EXPECT_EQ(r, 0);
}

TEST_F(Pages, UlineDebugLinesAreNotCounted) {
  constexpr int kTrace = 23;
  out_.open(kTrace);
  upagex_.NPSPAG[kSlot] = 1;
  upagex_.NPSNLN[kSlot] = 7;
  ucmdbx_ = {kTrace, 0, 3};
  uline(kUnit, 4);
  EXPECT_EQ(out_.lines(kTrace),
            (std::vector<std::string>{" IN ULINE - IUNIT=21   NPSPAG(IUNIT)= 1",
                                      " IN ULINE - IUNIT=21   NPSNLN(IUNIT)= 7   LINES= 4   NPSMLN(IUNIT)=80"}));
  EXPECT_EQ(upagex_.NPSNLN[kTrace - 1], 0);
  EXPECT_EQ(upagex_.NPSNLN[kSlot], 11);
}

}  // namespace
