// SHEF dates: calendar arithmetic and day-of-year against Python, year
// windows, the daylight-saving days and zone conversion against Python's
// calendar and zoneinfo, the date-code readers and the current date.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "shef/shef.hpp"
#include "shef_fixture.hpp"
#include "support/child.hpp"
#include "volmar/shef.h"

using namespace volmar::shef;
using volmar_test::ShefRun;

namespace {

// Gives each test a started run to work on; on_line and zone then put the scan or the zone
// registers in the state that a date reader would find inside a message.
class ShefDates : public ShefRun {
 protected:
  // Starts a run on the test parameter file (current date 15 August 2026)
  // with `line` as input and the scan on its first character.
  void on_line(const std::string& line) {
    // The run that is still open has to end before another starts, and the new one is left for the
    // fixture to close.
    TearDown();
    start(line + "\n", fixture_parm().c_str());
    shgetk(s_);
  }
  // West of Greenwich is positive, so Eastern standard time is 300. With flag 1 sh2loc applies the
  // daylight rules to that base, with flag 0 it returns the minutes unchanged.
  void zone(std::int32_t minutes, std::int32_t flag) {
    shsava('P', 0, minutes);
    shsavs('P', 0, flag);
  }
};

// shgjul and shgcal must be inverses over the whole range. 1 March 2025 is day 31 + 28 + 1 = 60,
// and day 60 of 2025 has to give month 3, day 1 again.
TEST_F(ShefDates, DayOfYearBothWaysForEveryDayAgainstPython) {
  // Per year: the day of the year of each month's first day and the month's length.
  const std::string out = python(
      "import datetime,calendar\n"
      "for y in range(1753,2200):\n"
      " print(y,' '.join('%d %d'%(datetime.date(y,m,1).timetuple().tm_yday,calendar.monthrange(y,m)[1])"
      " for m in range(1,13)))\n");
  std::istringstream in(out);
  // Mismatches are counted instead of reported one by one, so a broken rule gives one failure and
  // not one for every day.
  int years = 0, days = 0, bad = 0;
  for (std::int32_t y; in >> y; ++years) {
    for (std::int32_t m = 1; m <= 12; ++m) {
      std::int32_t first = 0, length = 0;
      in >> first >> length;
      if (month_length(y, m) != length) ++bad;
      for (std::int32_t d = 1; d <= length; ++d, ++days) {
        std::int32_t mo = 0, da = 0;
        shgcal(first + d - 1, y, mo, da);
        if (shgjul(y, m, d) != first + d - 1 || mo != m || da != d) ++bad;
      }
    }
  }
  EXPECT_EQ(years, 447);
  // 447 years of 365 days are 163155, and the 108 leap days from 1756 to 2196 (1800, 1900 and 2100
  // have none) make 163263. The totals also prove that Python's output was read to its end.
  EXPECT_EQ(days, 163263);
  EXPECT_EQ(bad, 0);
}

// Seconds to days carry through to the year, and hour 24 counts as the next midnight. Months and
// years leave the day alone, so 30 November plus 3 months is 30 February, whereas end-of-month
// steps land on the last day of the target month.
TEST_F(ShefDates, AdjustmentsInEveryUnit) {
  struct Case {
    Date6 from;
    int unit;
    std::int32_t inc;
    Date6 want;
    // Error 38 refuses an end-of-month step from a day that is not the last of its month and
    // leaves the date alone. Error 39 reports a year beyond 2199, but the moved date is still
    // stored.
    int error;
  };
  // Expected dates from Python's datetime and calendar.monthrange.
  const Case cases[] = {
      {{2024, 12, 31, 23, 59, 30}, kSeconds, 45, {2025, 1, 1, 0, 0, 15}, 0},
      {{2024, 3, 1, 0, 0, 10}, kSeconds, -20, {2024, 2, 29, 23, 59, 50}, 0},
      {{2025, 1, 1, 0, 5, 0}, kMinutes, -10, {2024, 12, 31, 23, 55, 0}, 0},
      {{2024, 2, 28, 23, 0, 0}, kHours, 25, {2024, 3, 1, 0, 0, 0}, 0},
      {{2025, 3, 1, 1, 0, 0}, kHours, -2, {2025, 2, 28, 23, 0, 0}, 0},
      {{2026, 8, 15, 24, 0, 0}, kMinutes, 30, {2026, 8, 16, 0, 30, 0}, 0},
      {{2024, 2, 28, 12, 0, 0}, kDays, 1, {2024, 2, 29, 12, 0, 0}, 0},
      {{2025, 2, 28, 12, 0, 0}, kDays, 1, {2025, 3, 1, 12, 0, 0}, 0},
      {{2000, 12, 31, 6, 0, 0}, kDays, 1, {2001, 1, 1, 6, 0, 0}, 0},
      {{2100, 3, 1, 6, 0, 0}, kDays, -1, {2100, 2, 28, 6, 0, 0}, 0},
      {{2026, 1, 15, 6, 0, 0}, kDays, -99, {2025, 10, 8, 6, 0, 0}, 0},
      {{99, 12, 31, 6, 0, 0}, kDays, 1, {0, 1, 1, 6, 0, 0}, 0},  // two-digit years wrap
      {{0, 1, 1, 6, 0, 0}, kHours, -7, {99, 12, 31, 23, 0, 0}, 0},
      {{2025, 11, 30, 0, 0, 0}, kMonths, 3, {2026, 2, 30, 0, 0, 0}, 0},  // the day does not change
      {{2025, 2, 3, 0, 0, 0}, kMonths, -14, {2023, 12, 3, 0, 0, 0}, 0},
      {{98, 2, 3, 0, 0, 0}, kMonths, 11, {99, 1, 3, 0, 0, 0}, 0},
      {{99, 12, 3, 0, 0, 0}, kMonths, 1, {0, 1, 3, 0, 0, 0}, 0},
      {{98, 6, 1, 0, 0, 0}, kYears, 3, {1, 6, 1, 0, 0, 0}, 0},
      {{2199, 6, 1, 0, 0, 0}, kYears, 1, {2200, 6, 1, 0, 0, 0}, 39},
      {{2024, 1, 31, 0, 0, 0}, kEndOfMonths, 1, {2024, 2, 29, 0, 0, 0}, 0},
      {{2023, 1, 31, 0, 0, 0}, kEndOfMonths, 1, {2023, 2, 28, 0, 0, 0}, 0},
      {{2024, 3, 31, 0, 0, 0}, kEndOfMonths, -1, {2024, 2, 29, 0, 0, 0}, 0},
      {{2024, 12, 31, 0, 0, 0}, kEndOfMonths, 2, {2025, 2, 28, 0, 0, 0}, 0},
      {{2024, 1, 30, 0, 0, 0}, kEndOfMonths, 1, {2024, 1, 30, 0, 0, 0}, 38},
      {{2199, 12, 31, 0, 0, 0}, kEndOfMonths, 1, {2200, 1, 31, 0, 0, 0}, 39},
  };
  for (const auto& c : cases) {
    // Every row needs a live line, because sh2adj does nothing on an abandoned one and some rows
    // end in an error.
    live_line();
    Date6 d = c.from;
    sh2adj(s_, d, c.inc, c.unit);
    EXPECT_EQ(d, c.want) << c.from[0] << "-" << c.from[1] << "-" << c.from[2] << " unit " << c.unit;
    EXPECT_EQ(last_messages().second, c.error) << c.from[0] << " unit " << c.unit;
  }
  Date6 d = {2024, 1, 1, 0, 0, 0};
  // The scan position itself holds the mark of an abandoned line, so setting it is enough to
  // imitate an earlier error.
  s_.khpos = kAbandoned;
  sh2adj(s_, d, 5, kDays);
  EXPECT_EQ(d, (Date6{2024, 1, 1, 0, 0, 0}));  // nothing on an abandoned line
}

// A date without a year goes to the year that puts it within about six months of 15 August 2026:
// 0215 stays in 2026, 0214 becomes 2027. A two-digit year may lie up to ten years ahead, so 360815
// is 2036 and 360816 is 1936.
TEST_F(ShefDates, YearWindows) {
  struct Case {
    const char* line;
    Date6 want;  // year, month, day
    int error;
  };
  const Case cases[] = {
      {"0214", {2027, 2, 14}, 0}, {"0215", {2026, 2, 15}, 0}, {"0216", {2026, 2, 16}, 0},
      {"0901", {2026, 9, 1}, 0},  {"0131", {2027, 1, 31}, 0}, {"0215", {2026, 2, 15}, 0},
      {"1231", {2026, 12, 31}, 0}, {"360816", {1936, 8, 16}, 0}, {"360815", {2036, 8, 15}, 0},
      {"370101", {1937, 1, 1}, 0}, {"20260815", {2026, 8, 15}, 0}, {"02145", {0, 2, 14}, 2},
      {"02", {0, 0, 0}, 15},      {"0230", {2026, 2, 30}, 16},
  };
  for (const auto& c : cases) {
    on_line(c.line);
    Date6 d{};
    sh3dt0(s_, d[0], d[1], d[2]);
    EXPECT_EQ(last_messages().second, c.error) << c.line;
    // Error 16 is raised after the date has been stored, so 30 February 2026 can still be
    // compared. After errors 2 and 15 the fields are not part of the check.
    if (c.error == 0 || c.error == 16) {
      EXPECT_EQ(d, c.want) << c.line;
    }
  }
  // Century at the -90 boundary: reference 15 August 1995.
  const std::pair<std::array<std::int32_t, 3>, std::int32_t> century[] = {
      {{5, 8, 14}, 2005}, {{5, 8, 16}, 1905}, {{4, 9, 1}, 2004}, {{6, 1, 1}, 1906}};
  for (const auto& [md, want] : century) {
    // ly goes in with two digits and comes back with four. Ten years after the reference is 15
    // August 2005, so 05-08-14 lies within the window and 05-08-16 falls back to 1905.
    std::int32_t lc = -1, ly = md[0];
    sh4dt0(19, 95, 8, 15, lc, ly, md[1], md[2]);
    EXPECT_EQ(ly, want) << md[0] << "-" << md[1] << "-" << md[2];
  }
  // Day of the year: 183 days ahead stays, 184 goes a year back; -182 stays, -183 goes ahead.
  const std::array<std::int32_t, 3> doy[] = {{10, 193, 2026}, {10, 194, 2025}, {227, 45, 2026}, {227, 44, 2027}};
  for (const auto& [refday, day, want] : doy) {
    std::int32_t mo = 0, da = 0, lc = -1, ly = -1;
    // sh4dt2 takes its reference as month and day, so the day number is converted first; day 227
    // of 2026 is 212 + 15, or 15 August.
    shgcal(refday, 2026, mo, da);
    sh4dt2(20, 26, mo, da, lc, ly, day);
    EXPECT_EQ(ly, want) << refday << " " << day;
  }
}

// daylight_days returns only the days of the month. Which months they belong to follows from the
// year: April and October before 2007, March and November from then on.
TEST_F(ShefDates, DaylightSavingDaysAgainstPythonCalendar) {
  const std::string out = python(
      "import calendar\n"
      "def sundays(y,m): return [d for d in range(1,calendar.monthrange(y,m)[1]+1) if calendar.weekday(y,m,d)==6]\n"
      "for y in range(1976,2061):\n"
      " if y<=1986: s,e=sundays(y,4)[-1],sundays(y,10)[-1]\n"
      " elif y<=2006: s,e=sundays(y,4)[0],sundays(y,10)[-1]\n"
      " else: s,e=sundays(y,3)[1],sundays(y,11)[0]\n"
      " print(y,s,e)\n");
  std::istringstream in(out);
  int n = 0;
  for (std::int32_t y, s, e; in >> y >> s >> e; ++n) {
    std::int32_t start = 0, end = 0;
    // Without a true result start and end mean nothing, so the test stops here.
    ASSERT_TRUE(daylight_days(y, start, end)) << y;
    EXPECT_EQ(std::make_pair(start, end), std::make_pair(s, e)) << y;
  }
  // 1976 to 2060 is 85 years; an empty answer from Python would otherwise pass unnoticed.
  EXPECT_EQ(n, 85);
  std::int32_t start = 0, end = 0;
  EXPECT_FALSE(daylight_days(1975, start, end));
}

TEST_F(ShefDates, ZoneConversionAgainstZoneinfo) {
  // The transition months, every half hour near the possible transition
  // days and every 2.5 hours elsewhere, local and Zulu input; the
  // instants where the decoder's rule is fixed otherwise are left out and
  // checked below from the worked examples.
  const std::string out = python(
      "import datetime,zoneinfo,calendar\n"
      "Z=[('E',300,'America/New_York'),('C',360,'America/Chicago'),('M',420,'America/Denver'),"
      "('P',480,'America/Los_Angeles')]\n"
      "utc=datetime.timezone.utc\n"
      "def sun(y,m): return [d for d in range(1,calendar.monthrange(y,m)[1]+1) if calendar.weekday(y,m,d)==6]\n"
      "days={y:[sun(y,4)[-1],sun(y,10)[-1],sun(y,4)[0],sun(y,3)[1],sun(y,11)[0]] for y in (1976,1987,2007,2026,2045)}\n"
      "for y in (1976,1987,2007,2026,2045):\n"
      " for code,m,name in Z:\n"
      "  tz=zoneinfo.ZoneInfo(name)\n"
      "  for mo in (3,4,10,11):\n"
      "   for d in range(1,calendar.monthrange(y,mo)[1]+1):\n"
      "    near=any(abs(d-x)<=1 for x in days[y])\n"
      "    for k in (range(48) if near else range(0,48,5)):\n"
      "     h,n=divmod(k*30,60)\n"
      "     t=datetime.datetime(y,mo,d,h,n,tzinfo=tz)\n"
      "     loc=-int(t.utcoffset().total_seconds()//60)\n"
      "     u=datetime.datetime(y,mo,d,h,n,tzinfo=utc).astimezone(tz)\n"
      "     zul=-int(u.utcoffset().total_seconds()//60)\n"
      "     print(code,m,y,mo,d,h,n,loc,zul)\n");
  std::istringstream in(out);
  int n = 0, bad = 0;
  std::string first_bad;
  for (std::string code; in >> code;) {
    std::int32_t m, y, mo, d, h, mi, loc, zul;
    in >> m >> y >> mo >> d >> h >> mi >> loc >> zul;
    ++n;
    zone(m, 1);
    std::int32_t start = 0, end = 0;
    daylight_days(y, start, end);
    // The month has to be checked along with the day number, since daylight_days gives the day
    // alone and other months have that day too.
    const bool spring = (y < 2007 ? mo == 4 : mo == 3) && d == start;
    const bool autumn = (y < 2007 ? mo == 10 : mo == 11) && d == end;
    const Date6 t = {y, mo, d, h, mi, 0};
    std::int32_t iadj = 0;
    // Hour 2 of the spring day does not exist on the local clock, and 2:00 exactly in autumn is
    // still daylight time for the decoder. The repeated hour from 1:00 needs no exception, as both
    // sides take its first, daylight pass.
    if (!(spring && h == 2) && !(autumn && h == 2 && mi == 0)) {
      live_line();
      sh2loc(s_, t, iadj, 0);
      // Only the first mismatch is kept as text, which is enough to find the rule at fault among
      // thousands of rows.
      if (iadj != loc && ++bad == 1) first_bad = "local " + code + " " + std::to_string(y) + "-" + std::to_string(mo) + "-" + std::to_string(d) + " " + std::to_string(h) + ":" + std::to_string(mi);
    }
    // The changes in Zulu time: 2:00 standard is m / 60 + 2 and 2:00 daylight m / 60 + 1, so 07:00
    // and 06:00 for zone E. At exactly these instants the decoder still gives the old offset and
    // Python the new one.
    const std::int32_t hz = m / 60;
    if (!(spring && h == hz + 2 && mi == 0) && !(autumn && h == hz + 1 && mi == 0)) {
      live_line();
      sh2loc(s_, t, iadj, 1);
      if (iadj != zul && ++bad == 1) first_bad = "zulu " + code + " " + std::to_string(y) + "-" + std::to_string(mo) + "-" + std::to_string(d) + " " + std::to_string(h) + ":" + std::to_string(mi);
    }
  }
  // The four months have 122 days, and the coarse step gives 10 times a day for 5 years and 4
  // zones. The days near a change have 48, so the true number must be larger.
  EXPECT_GT(n, 5 * 4 * 122 * 10);
  EXPECT_EQ(bad, 0) << first_bad;
}

// The offset changes only after the instant itself: 7:00:00 Zulu on 9 March 2025 still gives 300,
// one second later 240. A local time in the skipped hour gets error 44 together with the standard
// offset.
TEST_F(ShefDates, TransitionInstantsAndFixedZones) {
  struct Case {
    Date6 t;
    // 0 when t is local time, 1 when it is Zulu time; the result in iadj is minutes from local to
    // Zulu either way.
    int ii;
    std::int32_t iadj;
    int error;
  };
  const Case cases[] = {
      {{2025, 3, 9, 1, 30, 0}, 0, 300, 0},  // 06:30 Z
      {{2025, 3, 9, 2, 0, 0}, 0, 300, 0},
      {{2025, 3, 9, 2, 30, 0}, 0, 300, 44},
      {{2025, 3, 9, 3, 30, 0}, 0, 240, 0},  // 07:30 Z
      {{2025, 11, 2, 1, 30, 0}, 0, 240, 0},  // 05:30 Z: the repeated hour is daylight time
      {{2025, 11, 2, 2, 0, 0}, 0, 240, 0},   // 06:00 Z
      {{2025, 11, 2, 2, 30, 0}, 0, 300, 0},  // 07:30 Z
      {{2025, 3, 9, 7, 0, 0}, 1, 300, 0},
      {{2025, 3, 9, 7, 0, 1}, 1, 240, 0},
      {{2025, 11, 2, 6, 0, 0}, 1, 240, 0},
      {{2025, 11, 2, 6, 0, 1}, 1, 300, 0},
      {{25, 7, 1, 12, 0, 0}, 0, 240, 0},     // two-digit years: 0-6 and 7-40 are 20xx, 76-99 19xx
      {{91, 4, 1, 12, 0, 0}, 0, 300, 0},     // 1 April 1991, before the first Sunday
      {{60, 4, 1, 12, 0, 0}, 0, 240, 0},     // 41-75: April is a daylight month
      {{1970, 3, 20, 12, 0, 0}, 0, 300, 0},  // before 1976: March is standard
      {{1970, 10, 30, 12, 0, 0}, 0, 240, 0},
  };
  for (const auto& c : cases) {
    zone(300, 1);
    live_line();
    std::int32_t iadj = 0;
    sh2loc(s_, c.t, iadj, c.ii);
    EXPECT_EQ(iadj, c.iadj) << c.t[0] << "-" << c.t[1] << "-" << c.t[2] << " " << c.t[3] << ":" << c.t[4];
    EXPECT_EQ(last_messages().second, c.error) << c.t[3] << ":" << c.t[4];
  }
  // Zone codes of the positional part, their default hour and their offset in July and January.
  struct ZoneCase {
    const char* line;
    std::int32_t hour, july, january;
    char next;
  };
  // A letter alone follows the daylight rules where the zone has them, so B gives 600 in July and
  // 660 in January, while HD is 600 all year. Text that is not a zone, such as EST, leaves the
  // scan on its first character, with Zulu time and hour 12. The ':' is what the scan holds at the
  // end of a line.
  const ZoneCase zones[] = {
      {"ES DH", 24, 300, 300, ' '}, {"ED", 24, 240, 240, ':'},   {"E", 24, 240, 300, ':'},
      {"Z /", 12, 0, 0, ' '},      {"N", 24, 210, 210, ':'},    {"HD", 24, 600, 600, ':'},
      {"J", 24, -480, -480, ':'},  {"AD", 24, 180, 180, ':'},   {"B", 24, 600, 660, ':'},
      {"DH12", 12, 0, 0, 'D'},     {"EST", 12, 0, 0, 'E'},      {"Q", 12, 0, 0, 'Q'},
      {"9", 12, 0, 0, '9'},        {"E\"x\" Q", 12, 0, 0, 'E'},
  };
  for (const auto& z : zones) {
    on_line(z.line);
    std::int32_t hr = 0, mn = 1, se = 1;
    sh3tz0(s_, hr, mn, se);
    EXPECT_EQ(hr, z.hour) << z.line;
    EXPECT_EQ(s_.khar, z.next) << z.line;
    std::int32_t iadj = 0;
    // sh3tz0 returns no offset itself, so the registers it stored are probed through one summer
    // and one winter date.
    sh2loc(s_, Date6{2026, 7, 1, 12, 0, 0}, iadj, 0);
    EXPECT_EQ(iadj, z.july) << z.line;
    sh2loc(s_, Date6{2026, 1, 1, 12, 0, 0}, iadj, 0);
    EXPECT_EQ(iadj, z.january) << z.line;
  }
  // A restored scan re-reads a quoted text with its quote state.
  on_line("E\"x:y\"");
  std::int32_t hr, mn, se;
  sh3tz0(s_, hr, mn, se);
  std::string rest;
  // The colon within the quotes is the point here. Outside quotes SHEF takes a colon as the mark
  // of a comment, so it comes through only if the quote state was put back with the position.
  for (; live(s_); shgetk(s_)) rest += s_.khar;
  EXPECT_EQ(rest, "E\"x:y\"");
}

TEST_F(ShefDates, DateCodeReaders) {
  struct Case {
    const char* field;  // from the letter after "D"
    Date6 want;
    int error;
    char next;
  };
  // Hour 24 makes an untouched hour easy to see, and it is also why N45 and S15 end in error 17.
  const Date6 base = {2026, 8, 15, 24, 0, 0};
  const Case cases[] = {
      {"H08/", {2026, 8, 15, 8, 0, 0}, 0, '/'},
      {"H0830/", {2026, 8, 15, 8, 30, 0}, 0, '/'},
      {"N45", {2026, 8, 15, 24, 45, 0}, 17, ':'},  // hour 24 with minutes
      {"S15", {2026, 8, 15, 24, 0, 15}, 17, ':'},
      {"D1012", {2026, 8, 10, 12, 0, 0}, 0, ':'},
      {"M0301", {2026, 3, 1, 24, 0, 0}, 0, ':'},
      {"Y270101", {2027, 1, 1, 24, 0, 0}, 0, ':'},
      {"Y3708", {1937, 8, 15, 24, 0, 0}, 0, ':'},
      {"T20250704", {2025, 7, 4, 24, 0, 0}, 0, ':'},
      {"T19", {1926, 8, 15, 24, 0, 0}, 0, ':'},
      {"H8", base, 2, ':'},
      {"HX", base, 2, ':'},
      {"D32", {2026, 8, 32, 24, 0, 0}, 16, ':'},
      {"H25", {2026, 8, 15, 25, 0, 0}, 17, ':'},
      {"H2430", {2026, 8, 15, 24, 30, 0}, 17, ':'},
  };
  // One entry for each row of cases, in the same order, so a new row needs its number here too.
  // The number is the field where reading starts, from 1 for seconds to 7 for the century; D1012
  // starts at 4 and goes on to the hour.
  const int kodes[] = {3, 3, 2, 1, 4, 5, 6, 6, 7, 7, 3, 3, 4, 3, 3};
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    on_line(c.field);
    Date6 d = base;
    sh3dt1(s_, kodes[i], d);
    EXPECT_EQ(last_messages().second, c.error) << c.field;
    // Errors 16 and 17 come from the range check after the fields were stored, so the date is
    // still compared. After error 2 it is not.
    if (c.error != 2) {
      EXPECT_EQ(d, c.want) << c.field;
    }
    if (c.error == 0) {
      EXPECT_EQ(s_.khar, c.next) << c.field;
    }
  }

  struct DjCase {
    const char* field;
    Date6 want;
    int warning, error;
  };
  // One or two digits are accepted with warning 79. From day 227 of 2026, day 45 lies 182 days
  // back and stays in 2026, while day 5 lies 222 back and becomes 2027. J25366 is refused because
  // 2025 has 365 days, and a refused code leaves the date as it was.
  const DjCase dj[] = {
      {"J5", {2027, 1, 5, 24, 0, 0}, 79, 0},        {"J45", {2026, 2, 14, 24, 0, 0}, 79, 0},
      {"J045", {2026, 2, 14, 24, 0, 0}, 0, 0},       {"J26045", {2026, 2, 14, 24, 0, 0}, 0, 0},
      {"J2024366", {2024, 12, 31, 24, 0, 0}, 0, 0}, {"J25366", base, 0, 16},
      {"J0450", base, 0, 16},                       {"J12345678", base, 0, 16},
      {"J367", base, 0, 16},
  };
  for (const auto& c : dj) {
    on_line(c.field);
    Date6 d = base;
    sh3dt2(s_, d);
    EXPECT_EQ(last_messages(), std::make_pair(c.warning, c.error)) << c.field;
    EXPECT_EQ(d, c.want) << c.field;
  }

  struct DcCase {
    const char* field;
    std::int32_t zone;
    Date6 want;
    int error;
  };
  // Without an hour the creation date gets 12 in Zulu time and 24 in a local zone. An hour or
  // minute out of range is stored before error 17 is raised, hence minute 60 in the last row.
  const DcCase dc[] = {
      {"C08141230", 300, {2026, 8, 14, 12, 30, 0}, 0},
      {"C0814", 0, {2026, 8, 14, 12, 0, 0}, 0},
      {"C0814", 480, {2026, 8, 14, 24, 0, 0}, 0},
      {"C081406", 480, {2026, 8, 14, 6, 0, 0}, 0},
      {"C2501021230", 0, {2025, 1, 2, 12, 30, 0}, 0},
      {"C190101021230", 0, {1901, 1, 2, 12, 30, 0}, 0},
      {"C02140000", 0, {2027, 2, 14, 0, 0, 0}, 0},  // windowed against the explicit date
      {"C1901010212301", 0, {}, 80},
      {"C08", 0, {}, 19},
      {"C081", 0, {}, 2},
      {"C0814126", 0, {}, 2},
      {"C08141260", 0, {2026, 8, 14, 12, 60, 0}, 17},
  };
  for (const auto& c : dc) {
    on_line(c.field);
    zone(c.zone, 0);
    // Nines cannot be mistaken for a date the reader wrote, nor for the zeros of a cleared
    // register.
    Date6 k = {9, 9, 9, 9, 9, 9};
    shsavk('P', 0, k);
    sh3dt3(s_, base);
    shsavk('G', 0, k);
    EXPECT_EQ(last_messages().second, c.error) << c.field;
    if (c.error == 0 || c.error == 17) {
      EXPECT_EQ(k, c.want) << c.field;
    }
  }

  // Qualifier, units, variable duration, interval, relative date.
  struct OtherCase {
    const char* field;
    char code;
    // The meaning depends on the code: qualifier character, units or duration in want1 alone; unit
    // and count of an interval; index and value of the relative offset that was set.
    std::int32_t want1, want2;
    int error;
  };
  // A duration is the unit times 1000 plus the count, so VH06 is 1006 and VS5 is 7005. A relative
  // century goes into element 0 as 100. -9999 marks an interval part that could not be read.
  const OtherCase others[] = {
      {"G /", 'Q', 'G', 0, 0},    {"GX", 'Q', '-', 0, 84},   {"K ", 'Q', '-', 0, 21},
      {"US", 'U', 0, 0, 0},       {"UE", 'U', 1, 0, 0},      {"UX", 'U', -1, 0, 22},
      {"VH06", 'V', 1006, 0, 0},  {"VZ", 'V', 5000, 0, 0},   {"VS5", 'V', 7005, 0, 0},
      {"VD", 'V', -1, 0, 24},     {"VQ", 'V', -1, 0, 23},    {"IH01", 'I', 2, 1, 0},
      {"IN-15", 'I', 1, -15, 0},  {"IE1", 'I', 6, 1, 0},     {"IX1", 'I', -9999, 0, 25},
      {"IH", 'I', 2, -9999, 26},  {"RD-1", 'R', 2, -1, 0},   {"RC+1", 'R', 0, 100, 0},
      {"RE2", 'R', 6, 2, 0},      {"RH123", 'R', -1, 0, 28}, {"RW1", 'R', -1, 0, 27},
  };
  for (const auto& c : others) {
    on_line(c.field);
    std::int32_t got1 = -1, got2 = 0;
    // Units and duration start at -1, which the readers leave in place when they refuse a code, as
    // in UX and VD.
    std::int32_t preset = -1;
    shsavd('P', 0, preset);
    shsavi('P', 0, preset);
    Offsets7 m{};
    shsavm('P', 0, m);
    switch (c.code) {
      case 'Q': {
        char kwal = 0;
        sh3dt4(s_, kwal);
        got1 = kwal;
        break;
      }
      case 'U': sh3dt5(s_); shsavd('G', 0, got1); break;
      case 'V': sh3dt6(s_); shsavi('G', 0, got1); break;
      case 'I': sh3dt7(s_, got1, got2); break;
      case 'R': {
        sh3dt8(s_);
        shsavm('G', 0, m);
        // Finds which element the code set; with none set, got1 stays -1, which is what the
        // refused rows expect.
        for (std::size_t i = 0; i < m.size(); ++i)
          if (m[i] != 0) got1 = static_cast<std::int32_t>(i), got2 = m[i];
        if (c.error == 0 && got1 == -1) got1 = 0;
        break;
      }
    }
    EXPECT_EQ(got1, c.want1) << c.field;
    if (c.code == 'I' || c.code == 'R') {
      EXPECT_EQ(got2, c.want2) << c.field;
    }
    EXPECT_EQ(last_messages().second, c.error) << c.field;
  }
}

// shyear hands out the century and the year as two numbers, 20 and 26. The date comes from the
// parameter file only if it is acceptable there.
TEST_F(ShefDates, CurrentDateFromTheParameterFileOrTheClock) {
  std::int32_t cn = 0, yr = 0, mo = 0, da = 0;
  start("L\n", fixture_parm().c_str());
  shyear('G', cn, yr, mo, da);
  EXPECT_EQ((std::array<std::int32_t, 4>{cn, yr, mo, da}), (std::array<std::int32_t, 4>{20, 26, 8, 15}));
  TearDown();
  // A year out of range, a thirteenth month, letters in the year and no date at all must each lead
  // to the clock.
  for (const char* rejected : {"*8\n2126  8 15\n", "*8\n2026 13 15\n", "*8\n20xx  8 15\n", "*1\n"}) {
    start("L\n", rejected);
    shyear('G', cn, yr, mo, da);
    std::int32_t y = 0, m = 0, d = 0;
    shcurd(y, m, d);
    // shcurd gives the year in one piece, so it is split here to match the two parts from shyear.
    EXPECT_EQ((std::array<std::int32_t, 4>{cn, yr, mo, da}), (std::array<std::int32_t, 4>{y / 100, y % 100, m, d}))
        << rejected;
    TearDown();
  }
}

// The host's local date, not the UTC date: 23:30 in New York is already the
// next day in UTC, 00:30 in Tokyo still the day before.
// Frozen clock: FrozenShefNewYork.* at "2026-08-15 23:30:00" in America/New_York
TEST(FrozenShefNewYork, LocalDateNearMidnight) {
  VOLMAR_ONLY_UNDER_FROZEN_CLOCK();
  int y = 0, m = 0, d = 0;
  shcurd_(&y, &m, &d);
  // A date taken from UTC would be 16 August, since 23:30 EDT is 03:30 UTC on the next day.
  EXPECT_EQ((std::array<int, 3>{y, m, d}), (std::array<int, 3>{2026, 8, 15}));
}

// Frozen clock: FrozenShefTokyo.* at "2026-08-16 00:30:00" in Asia/Tokyo
TEST(FrozenShefTokyo, LocalDateNearMidnight) {
  VOLMAR_ONLY_UNDER_FROZEN_CLOCK();
  int y = 0, m = 0, d = 0;
  shcurd(&y, &m, &d);
  // Here UTC is at 15:30 on 15 August, so a UTC date would be one day too early.
  EXPECT_EQ((std::array<int, 3>{y, m, d}), (std::array<int, 3>{2026, 8, 16}));
}

}  // namespace
