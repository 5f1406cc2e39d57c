// Clocks and timers. "Now" is pinned: the tests that read the clock run as
// their own ctest entries under a frozen clock (Debian's faketime) and a fixed
// zone, as the "Frozen clock:" lines below say; expected values come from
// Python's time and datetime.
#include "frame/clocks.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "support/capture.hpp"
#include "support/child.hpp"
#include "support/env.hpp"
#include "support/page_state.hpp"
#include "volmar/clocks.h"
#include "volmar/records.h"

using namespace volmar::frame;
using volmar::FixedText;

namespace {

using Six = std::array<std::int32_t, 6>;

// Spends CPU time until the process clock has moved on by `ms` thousandths.
void spend_cpu(std::int32_t ms) {
  std::int32_t start = 0, now = 0;
  getcpu(start);
  volatile std::uint64_t x = 0;
  do {
    for (int i = 0; i < 100000; ++i) x = x + static_cast<std::uint64_t>(i);
    getcpu(now);
  } while (now - start < ms);
}

// ---- 3 March 2008, 09:05:07 EST (14:05:07 UTC), day 63 ------------------------
// Frozen clock: FrozenClocks.* at "2008-03-03 09:05:07" in America/New_York

TEST(FrozenClocks, DateAndTimeInEveryForm) {
  VOLMAR_ONLY_UNDER_FROZEN_CLOCK();
  Six t{};
  udatl(t);
  EXPECT_EQ(t, (Six{2008, 63, 3, 3, 905, 700}));
  udatg(t);
  EXPECT_EQ(t, (Six{2008, 63, 3, 3, 1405, 700}));
  t = {};
  udatl_(t.data());
  EXPECT_EQ(t[4], 905);

  std::int32_t mon, day, year, hhmm, sec, jday, st = -1;
  udatei(mon, day, year, hhmm, sec, jday, st);
  EXPECT_EQ((std::vector<std::int32_t>{mon, day, year, hhmm, sec, jday, st}),
            (std::vector<std::int32_t>{3, 3, 2008, 905, 700, 63, 0}));
  std::int32_t hms = 0, err = -1;
  uclktm(jday, hms, err);
  EXPECT_EQ(jday, 63);
  EXPECT_EQ(hms, 90507);
  EXPECT_EQ(err, 0);

  std::int32_t y, m, d, h, n, s;
  ddrmcl(y, m, d, h, n, s);
  EXPECT_EQ((std::vector<std::int32_t>{y, m, d, h, n, s}), (std::vector<std::int32_t>{2008, 3, 3, 9, 5, 7}));
  ddrmjl(jday, y, h, n, s);
  EXPECT_EQ((std::vector<std::int32_t>{jday, y, h, n, s}), (std::vector<std::int32_t>{63, 2008, 9, 5, 7}));

  std::array<std::int32_t, 7> now7{};  // year 0: the current time, with its daylight-saving flag
  udatld(now7);
  EXPECT_EQ(now7, (std::array<std::int32_t, 7>{2008, 63, 3, 3, 905, 700, 0}));
}

TEST(FrozenClocks, DateTexts) {
  VOLMAR_ONLY_UNDER_FROZEN_CLOCK();
  std::string buf(32, '#');
  datim2(FixedText{buf.data(), 28});
  EXPECT_EQ(buf, std::string(" Mar  3, 2008 - 09:05:07.00\0####", 32));
  buf.assign(32, '#');
  ::datim2(buf.data());
  EXPECT_EQ(buf, std::string(" Mar  3, 2008 - 09:05:07.00\0####", 32));
  buf.assign(32, '#');
  datim2_(buf.data(), 10);  // never past the caller's length
  EXPECT_EQ(buf, " Mar  3, 2" + std::string(22, '#'));

  std::string mm(2, '#'), dd(4, '#'), yyyy(4, '#'), hhmm(4, '#');
  udatc1_(mm.data(), dd.data(), yyyy.data(), hhmm.data(), 2, 4, 4, 4);
  EXPECT_EQ(mm, "03");
  EXPECT_EQ(dd, "03  ");
  EXPECT_EQ(yyyy, "2008");
  EXPECT_EQ(hhmm, "0905");
}

TEST(FrozenClocks, TraceLinesOfTheClockRoutines) {
  VOLMAR_ONLY_UNDER_FROZEN_CLOCK();
  volmar_test::reset_page_state();
  volmar_test::Printout out;
  out.open(23);
  ucmdbx_ = {23, 1, 1};
  std::int32_t jday, hms, err;
  uclktm(jday, hms, err);  // counted straight into the page's count
  EXPECT_EQ(upagex_.NPSNLN[22], 5);
  EXPECT_EQ(upagex_.NPSNLT[22], 0);
  std::string mm(2, ' '), dd(2, ' '), yyyy(4, ' '), hhmm(4, ' ');
  udatc1({mm.data(), 2}, {dd.data(), 2}, {yyyy.data(), 4}, {hhmm.data(), 4});  // counted through uline2
  EXPECT_EQ(upagex_.NPSNLN[22], 8);
  EXPECT_EQ(upagex_.NPSNLT[22], 3);
  ucmdbx_ = {6, 0, 0};
  EXPECT_EQ(out.lines(23), (std::vector<std::string>{
                               " *** ENTER UCLKTM",
                               " *** ENTER UDATEI",
                               " IMON= 3   IDAY= 3   IYEAR=2008   IHRMIN= 905    ISEC= 700   JULDAT=  63",
                               " *** EXIT UDATEI",
                               " *** IN UCLKTM : JULDAY=  63   NHRMNS=   90507",
                               " *** ENTER UDATC1",
                               " MONTH=03   DAY=03   YEAR=2008   TIME=0905",
                               " *** EXIT UDATC1",
                           }));
  EXPECT_EQ(upagex_.NPSPAG[22], 0);
  volmar_test::reset_page_state();
}

// ---- 31 December 2016, the leap second 23:59:60 UTC --------------------------------

// Frozen clock: FrozenLeapSecond.* at "2016-12-31 23:59:60" in right/UTC
TEST(FrozenLeapSecond, ReadsAsSecond59) {
  VOLMAR_ONLY_UNDER_FROZEN_CLOCK();
  Six t{};
  udatl(t);
  EXPECT_EQ(t, (Six{2016, 366, 12, 31, 2359, 5900}));
  std::string buf(28, '#');
  datim2(FixedText{buf.data(), 28});
  EXPECT_EQ(buf, std::string(" Dec 31, 2016 - 23:59:59.00\0", 28));
  std::int32_t y, m, d, h, n, s;
  ddrmcl(y, m, d, h, n, s);
  EXPECT_EQ(s, 59);
}

// ---- first calls of a process ------------------------------------------------------

// Frozen clock: FrozenFirstCalls.* at "+0" in UTC
TEST(FrozenFirstCalls, CpuLapsAndTheStopwatch) {
  VOLMAR_ONLY_UNDER_FROZEN_CLOCK();
  std::int32_t lap = -1, total = -1;
  urtimr(lap, total);
  EXPECT_EQ(lap, 0);
  EXPECT_EQ(total, 0);
  spend_cpu(30);
  urtimr(lap, total);
  EXPECT_GT(lap, 0);
  EXPECT_EQ(total, lap);
  spend_cpu(20);
  std::int32_t lap2 = -1, total2 = -1;
  urtimr(lap2, total2);
  EXPECT_GT(lap2, 0);
  EXPECT_EQ(total2, lap + lap2);

  // Whatever it asks, the first stopwatch call starts it and gives 0.
  std::int32_t ntim = -1;
  std::string stmt(12, '#');
  utimf("SetOutTotCpu", {stmt.data(), stmt.size()}, -1, ntim);
  EXPECT_EQ(ntim, 0);
  EXPECT_EQ(stmt, std::string(12, '#'));
  spend_cpu(30);
  utimf("SetOutTotCpu", {stmt.data(), stmt.size()}, -1, ntim);
  EXPECT_GE(ntim, 30);
  EXPECT_EQ(stmt, stopwatch_text(ntim));
  std::int32_t user = -1;
  utimf("   GetLapUsr", {}, -1, user);  // previous minus second-previous
  EXPECT_GE(user, 0);
  EXPECT_LE(user, ntim);
  utimf("   GetTotXyz", {}, -1, user);  // an unknown clock gives 0
  EXPECT_EQ(user, 0);

  // "W" writes STMT and the text as one line; a negative unit writes nothing.
  volmar_test::Printout out;
  out.open(23);
  std::string label = "LAP:";
  utimf("   WriTotCpu", {label.data(), label.size()}, 23, ntim);
  std::int32_t none = -1;
  utimf("   WriTotCpu", {label.data(), label.size()}, -1, none);
  EXPECT_EQ(none, ntim);
  EXPECT_EQ(label, "LAP:");
  EXPECT_EQ(out.lines(23), (std::vector<std::string>{"LAP:" + stopwatch_text(ntim)}));
}

// ---- without the clock ---------------------------------------------------------------

TEST(Clocks, SecondsOfAnHhmmssTime) {
  struct Case {
    int hms, secs;
  };
  const Case cases[] = {{123456, 45296}, {0, 0}, {6099, 3699}, {-123456, -45296}, {235959, 86399}};
  for (const Case& c : cases) {
    std::int32_t s = -1;
    udsecs(c.hms, s);
    EXPECT_EQ(s, c.secs) << c.hms;
  }
  volmar_test::reset_page_state();
  volmar_test::Printout out;
  out.open(23);
  ucmdbx_ = {23, 1, 0};
  std::int32_t s;
  udsecs(123456, s);
  ucmdbx_ = {6, 0, 0};
  EXPECT_EQ(out.lines(23), (std::vector<std::string>{
                               " *** EXIT UDSECS : NHMS=123456   NHR=12   NMIN=34   NSEC=56   NSECS= 45296"}));
  EXPECT_EQ(upagex_.NPSNLN[22], 1);
  EXPECT_EQ(upagex_.NPSNLT[22], 0);
  volmar_test::reset_page_state();
}

// Fields out of range carry over as mktime carries them; word 2 is not used.
TEST(Clocks, GivenLocalTimesAreNormalised) {
  volmar_test::EnvSaver env;
  struct Case {
    const char* tz;
    std::array<std::int32_t, 7> in, want;
  };
  const Case cases[] = {
      {"UTC", {2007, 0, 1, 31, 2400, 0, 9}, {2007, 32, 2, 1, 0, 0, 0}},
      {"UTC", {2007, 5, 12, 31, 2359, 6100, 9}, {2008, 1, 1, 1, 0, 100, 0}},
      {"America/New_York", {2007, 99, 7, 4, 1230, 4500, 9}, {2007, 185, 7, 4, 1230, 4500, 1}},
      {"America/New_York", {2007, 0, 1, 15, 800, 0, 9}, {2007, 15, 1, 15, 800, 0, 0}},
  };
  for (const Case& c : cases) {
    env.set("TZ", c.tz);
    tzset();
    std::array<std::int32_t, 7> t = c.in;
    udatld(t);
    EXPECT_EQ(t, c.want) << c.tz << " " << c.in[0] << "-" << c.in[2] << "-" << c.in[3];
  }
  env.restore();
  tzset();
}

TEST(Clocks, CpuNoteOnTheRightUnit) {
  volmar_test::reset_page_state();
  volmar_test::Printout out;
  out.open(24);
  out.open(25);
  uiox_.LP = 24;
  // Another unit: the caller's values, |lap| and plain total, not read again.
  std::int32_t lap = -1234, total = 100000;
  ucputm(25, lap, total);
  EXPECT_EQ(lap, -1234);
  EXPECT_EQ(total, 100000);
  lap = 4567, total = 89012;
  ucputm(0, lap, total);  // unit 0 prints on LP, without a reading
  EXPECT_EQ(lap, 4567);
  // Negative: a reading, nothing printed; LP: a reading, printed.
  lap = total = -999999;
  ucputm(-1, lap, total);
  EXPECT_GE(total, 0);
  lap = total = -999999;
  ucputm(24, lap, total);
  EXPECT_GE(total, 0);
  EXPECT_EQ(out.lines(25),
            (std::vector<std::string>{
                "0*** NOTE - ELAPSED CPU TIME IS  12.34 SECONDS. TOTAL CPU TIME IS ****** SECONDS."}));
  const auto lp = out.lines(24);
  ASSERT_EQ(lp.size(), 2u);
  EXPECT_EQ(lp[0], "0*** NOTE - ELAPSED CPU TIME IS  45.67 SECONDS. TOTAL CPU TIME IS 890.12 SECONDS.");
  EXPECT_EQ(lp[1].substr(0, 32), "0*** NOTE - ELAPSED CPU TIME IS ");
  EXPECT_EQ(upagex_.NPSNLN[23], 4);  // two lines counted per note
  EXPECT_EQ(upagex_.NPSNLN[24], 2);
  EXPECT_EQ(upagex_.NPSPAG[23], 0);
  volmar_test::reset_page_state();
}

// Its trace lines are counted with uline2 on the trace unit: no page there.
TEST(Clocks, CpuNoteTraceLines) {
  volmar_test::reset_page_state();
  volmar_test::Printout out;
  out.open(23);
  out.open(25);
  ucmdbx_ = {23, 1, 0};
  std::int32_t lap = -1234, total = 100000;
  ucputm(25, lap, total);
  ucmdbx_ = {6, 0, 0};
  EXPECT_EQ(out.lines(23), (std::vector<std::string>{
                               " *** ENTER UCPUTM - NUNIT=25",
                               " *** EXIT UCPUTM - ITMELA=-1234   ITMTOT=100000   ITMRUN=1000",
                           }));
  EXPECT_EQ(out.lines(25).size(), 1u);
  EXPECT_EQ(upagex_.NPSNLN[22], 2);
  EXPECT_EQ(upagex_.NPSNLT[22], 2);
  EXPECT_EQ(upagex_.NPSPAG[22], 0);
  EXPECT_EQ(upagex_.NPSNLN[24], 2);
  volmar_test::reset_page_state();
}

TEST(Clocks, StopwatchTexts) {
  struct Case {
    int ntim;
    const char* text;
  };
  // Rendered with gfortran from the same formats.
  const Case cases[] = {
      {75250, "   1m 15.25s"}, {5250, "       5.25s"},     {0, "       0.00s"},
      {60000, "   1m  0.00s"}, {600000000, "       0.00s"},  // above 9999 minutes: seconds only
  };
  for (const Case& c : cases) EXPECT_EQ(stopwatch_text(c.ntim), c.text) << c.ntim;
}

TEST(Clocks, ProcessTimesMoveOn) {
  std::int32_t a = -1, b = -1, clk0, usr0, sys0, clk1, usr1, sys1;
  getcpu(a);
  utim(clk0, usr0, sys0);
  spend_cpu(20);
  getcpu_(&b);
  utim_(&clk1, &usr1, &sys1);
  EXPECT_GE(a, 0);
  EXPECT_GE(b - a, 20);
  EXPECT_GE(usr1 + sys1 - usr0 - sys0, 20);
  EXPECT_GE(clk1, clk0);
}

// Counts the wait cannot express return at once (a test that waited would hang).
TEST(Clocks, WaitReturnsAtOnceForCountsItCannotExpress) {
  for (std::int32_t n : {0, -5, -10000000, 100000000, INT32_MAX}) uwait(n);
  const std::int32_t n = -1;
  uwait_(&n);
}

}  // namespace
