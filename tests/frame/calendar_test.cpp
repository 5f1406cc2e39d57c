// Calendar arithmetic and internal time. Expected values come from Python's
// datetime (date.toordinal(), isoweekday(), differences of dates), the
// Julian day-number formula for dates before the reform, calendar facts of
// 1752, and lines rendered with gfortran from the same formats.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "frame/calendar.hpp"
#include "support/capture.hpp"
#include "support/child.hpp"
#include "support/words.hpp"
#include "volmar/calendar.h"
#include "volmar/records.h"

namespace vf = volmar::frame;

namespace {

using volmar_test::word;

// Drives the calendar routines with fixed dates and compares their output with values worked out
// elsewhere. Plain arithmetic comes first: dates go to day of year, serial, day number or hour
// count and usually back again, so a mistake in one direction shows up in the other. Range sweeps,
// validity checks and two-digit-year rules follow, some of them tied to a pinned "today". The last
// group uses a fixture, because its routines read settings from shared global records and print to
// units that have to be captured and reset around each test.
struct Date {
  std::int32_t y, m, d;
};

// Turns the three output references of ddgdc2 into a returned value, so the sweep below can hold
// the result in a const. The argument is a day number in which 1900-01-01 is 1.
Date from_day_number(std::int32_t du) {
  Date r{};
  vf::ddgdc2(du, r.y, r.m, r.d);
  return r;
}

// Python: date(1753, 1, 1).toordinal() == 639906; calendar.isleap() is False
// for exactly these multiples of 4 between 1753 and 3000.
constexpr std::int32_t kOrdinal1753 = 639906;
// The list leaves out 2000, 2400 and 2800, which fall through to the divisible-by-4 test and count
// as leap. It ends at 3000, so a sweep that goes to 3100 or beyond needs more entries.
bool python_leap(std::int32_t y) {
  for (std::int32_t c : {1800, 1900, 2100, 2200, 2300, 2500, 2600, 2700, 2900, 3000})
    if (y == c) return false;
  return y % 4 == 0;
}
// Python: date(1899, 12, 31).toordinal() == 693595, and ordinal 1 was a Monday.
constexpr std::int32_t kOrdinal18991231 = 693595;

// September 1752 jumps from the 2nd to the 14th, which removes 11 days: the month has 30 - 11 = 19
// and the leap year 366 - 11 = 355. January to August take 244 days, so September 2 is day 246 and
// September 14 is day 247.
TEST(CalendarFacts, TheReformOf1752) {
  std::int32_t n = 0;
  vf::ddgcdm(1752, 9, n);
  EXPECT_EQ(n, 19);
  std::int32_t j = 0;
  vf::ddgcj(j, 1752, 12, 31);
  EXPECT_EQ(j, 355);
  std::int32_t s1 = 0, s2 = 0;
  vf::ddgjd(s1, 1, 1752);
  vf::ddgjd(s2, 1, 1753);
  // The serials of two successive January 1sts differ by the length of the earlier year, so this
  // checks the 355 days by a second route.
  EXPECT_EQ(s2 - s1, 355);
  vf::ddgcj(j, 1752, 9, 14);
  EXPECT_EQ(j, 247);
  std::int32_t m = 0, d = 0;
  vf::ddgjc(247, 1752, m, d);
  // Month and day are packed into one number, so 914 means September 14 and a single comparison
  // covers both outputs.
  EXPECT_EQ(m * 100 + d, 914);
  vf::ddgjc(246, 1752, m, d);
  EXPECT_EQ(m * 100 + d, 902);
  vf::ddgjd(s1, 246, 1752);
  vf::ddgjd(s2, 247, 1752);
  EXPECT_EQ(s1, 639798);
  EXPECT_EQ(s2, 639799);
  std::int32_t dai = 0;
  // The two dates are neighbours across the gap, so the distance is 1 and not the 12 that their
  // day-of-month numbers suggest.
  vf::ddgccd(1752, 9, 2, 1752, 9, 14, dai);
  EXPECT_EQ(dai, 1);
}

// Weekdays count from Sunday = 1 to Saturday = 7. The name fills a fixed field without a
// terminator, so the checks build strings with an explicit length and compare the padding too.
TEST(CalendarFacts, WeekdaysAndTheirNames) {
  struct Case {
    std::int32_t j, y, w;
    const char* name;  // blank-padded to 10
  };
  const Case cases[] = {
      {1, 2000, 7, "Saturday  "},  {246, 1752, 4, "Wednesday "},  // September 2
      {247, 1752, 5, "Thursday  "}, {1, 1, 7, "Saturday  "},       // 0001-01-01 (Julian)
      {355, 2026, 2, "Monday    "},                               // 2026-12-21
  };
  for (const Case& c : cases) {
    std::int32_t w = 0;
    char dow[10];
    vf::ddgjw(c.j, c.y, w, volmar::FixedText{dow, 10});
    EXPECT_EQ(w, c.w) << c.y << " day " << c.j;
    EXPECT_EQ(std::string(dow, 10), c.name) << c.y << " day " << c.j;
  }
  std::int32_t w = 0;
  // A field shorter than the name receives its leading characters, here "Sat" from "Saturday".
  char dow[3];
  vf::ddgjw(1, 2000, w, volmar::FixedText{dow, 3});
  EXPECT_EQ(std::string(dow, 3), "Sat");
}

// Day 1 is 1900-01-01. By 2000-01-01, 100 * 365 + 24 leap days = 36524 days have passed, which
// gives day number 36525. Internal hours start at 0 on day 1, so the same date is hour 36524 * 24
// = 876576.
TEST(CalendarFacts, DayNumberAndInternalHourOf2000) {
  std::int32_t du = 0, hu = 0;
  vf::ddgcd2(du, 2000, 1, 1);
  EXPECT_EQ(du, 36525);
  vf::ddgch2(hu, 2000, 1, 1, 0);
  EXPECT_EQ(hu, 876576);
  vf::ddgch2(hu, 1900, 1, 1, 0);
  EXPECT_EQ(hu, 0);
  vf::ddgcd2(du, 1900, 1, 1);
  EXPECT_EQ(du, 1);
  vf::ddgcd2(du, 1899, 12, 31);
  EXPECT_EQ(du, 0);  // any date before 1900
  // Day numbers up to 365 are days of 1900, also 0 and below.
  for (std::int32_t n : {365, 1, 0, -5}) {
    // Both outputs start at values that differ from the expected ones, so a result that was never
    // written cannot pass.
    std::int32_t j = 99, yy = 0;
    vf::ddgdj2(n, j, yy);
    EXPECT_EQ(j * 10000 + yy, n * 10000 + 1900) << n;
  }
  std::int32_t y = 0, m = 0, d = 0, h = 0;
  vf::ddghc2(24, y, m, d, h);
  EXPECT_EQ((std::vector<std::int32_t>{y, m, d, h}), (std::vector<std::int32_t>{1900, 1, 2, 0}));
  // Truncating division: hour -1 is "hour -1 of 1900-01-01", the inverse of ddgch2.
  vf::ddghc2(-1, y, m, d, h);
  EXPECT_EQ((std::vector<std::int32_t>{y, m, d, h}), (std::vector<std::int32_t>{1900, 1, 1, -1}));
  // Python: (date(2026, 12, 21) - date(1899, 12, 31)).days == 46376.
  vf::ddghc2(24 * (46376 - 1) + 13, y, m, d, h);
  EXPECT_EQ((std::vector<std::int32_t>{y, m, d, h}), (std::vector<std::int32_t>{2026, 12, 21, 13}));
}

// Every year from 1753 to 3000: serials are Python ordinals plus 2, day
// numbers are ordinals minus that of 1899-12-31, weekdays follow the
// ordinals, and every conversion inverts.
TEST(CalendarRange, AgreesWithPythonOrdinalsFrom1753To3000) {
  // Holds the Python ordinal of January 1 of the year being tested. The loop must advance it by
  // the year's length at its end, or the expectations for later years are off.
  std::int32_t ord = kOrdinal1753;
  for (std::int32_t y = 1753; y <= 3000; ++y) {
    const bool leap = python_leap(y);
    const std::int32_t len = leap ? 366 : 365;
    SCOPED_TRACE(y);
    std::int32_t ds = 0, j = 0, yy = 0, m = 0, d = 0;
    vf::ddgjd(ds, 1, y);
    // The constant 2 between serials and ordinals comes from counting 0001-01-01 in the Julian
    // calendar. ASSERT is used through the loop so that the first bad year ends the test instead
    // of flooding the output.
    ASSERT_EQ(ds, ord + 2);
    vf::ddgdj(ord + 2, j, yy);
    ASSERT_EQ(j * 10000 + yy, 1 * 10000 + y);
    vf::ddgdj(ord + 1, j, yy);  // December 31 of the year before
    ASSERT_EQ(yy, y - 1);
    // 1752 needs its own case because python_leap knows nothing of the eleven dropped days.
    ASSERT_EQ(j, y == 1753 ? 355 : (python_leap(y - 1) ? 366 : 365));
    vf::ddgcj(j, y, 12, 31);
    ASSERT_EQ(j, len);
    vf::ddgcj(j, y, 3, 1);
    ASSERT_EQ(j, leap ? 61 : 60);
    vf::ddgjc(60, y, m, d);
    // Day 60 is the first day of the year on which leap and common years disagree: February 29 in
    // one, March 1 in the other.
    ASSERT_EQ(m * 100 + d, leap ? 229 : 301);
    std::int32_t n = 0;
    vf::ddgcdm(y, 2, n);
    ASSERT_EQ(n, leap ? 29 : 28);
    std::int32_t w = 0;
    char dow[9];
    vf::ddgjw(1, y, w, volmar::FixedText{dow, 9});
    // Ordinal 1 is a Monday, so (ord - 1) % 7 + 1 gives 1 for Monday. For 1753-01-01, 639905
    // divides evenly by 7, which makes it a Monday, and the next line turns that 1 into weekday 2.
    const std::int32_t isoweekday = (ord - 1) % 7 + 1;
    ASSERT_EQ(w, isoweekday % 7 + 1);  // Sunday (7) is 1
    // Dates before 1900 collapse to day number 0, so the day-number routines can be inverted only
    // from this year on.
    if (y >= 1900) {
      const std::int32_t du = ord - kOrdinal18991231;
      std::int32_t got = 0;
      vf::ddgcd2(got, y, 3, 1);
      // du is January 1 itself, so March 1 lies 31 + 28 = 59 days later, or 60 in a leap year.
      ASSERT_EQ(got, du + (leap ? 60 : 59));
      vf::ddgjd2(got, len, y);
      ASSERT_EQ(got, du + len - 1);
      vf::ddgdj2(du + len - 1, j, yy);
      ASSERT_EQ(j * 10000 + yy, len * 10000 + y);
      const Date mar1 = from_day_number(du + (leap ? 60 : 59));
      ASSERT_EQ(mar1.y * 10000 + mar1.m * 100 + mar1.d, y * 10000 + 301);
      // mdyh2 finds the year on its own rule; it agrees from 1900 on.
      std::int32_t jday = du, inthr = 12, hm = 0, hd = 0, hy = 0, hh = 0, itz = 0, idsav = 0, code = word("INTL");
      vf::mdyh2(jday, inthr, hm, hd, hy, hh, itz, idsav, code);
      ASSERT_EQ((std::vector<std::int32_t>{hy, hm, hd, hh}), (std::vector<std::int32_t>{y, 1, 1, 12}));
    }
    ord += len;
  }
}

// Before the reform the calendar is Julian: serials from the Julian
// day-number formula (Fliegel and Van Flandern), counted from 0001-01-01.
TEST(CalendarRange, JulianSerialsBeforeTheReform) {
  struct Case {
    std::int32_t y, m, d, serial;
  };
  const Case cases[] = {
      {1, 1, 1, 1},          {1, 3, 1, 60},          {4, 12, 31, 1461},      {100, 3, 1, 36220},
      {1000, 2, 29, 364944}, {1500, 6, 15, 547676}, {1700, 12, 31, 620925}, {1752, 9, 2, 639798},
  };
  for (const Case& c : cases) {
    std::int32_t j = 0, ds = 0, jj = 0, yy = 0, m = 0, d = 0;
    vf::ddgcj(j, c.y, c.m, c.d);
    vf::ddgjd(ds, j, c.y);
    EXPECT_EQ(ds, c.serial) << c.y << "-" << c.m << "-" << c.d;
    vf::ddgdj(c.serial, jj, yy);
    vf::ddgjc(jj, yy, m, d);
    EXPECT_EQ((std::vector<std::int32_t>{yy, m, d}), (std::vector<std::int32_t>{c.y, c.m, c.d}));
  }
}

// February shows which calendar applies: 1700 still has 29 days, 2100 has 28. Months outside 1 to
// 12 give 0 days.
TEST(CalendarArithmetic, DaysInMonthAndStepsAcrossGaps) {
  struct Month {
    std::int32_t y, m, n;
  };
  for (const Month& c : std::vector<Month>{{1900, 2, 28}, {2000, 2, 29}, {2100, 2, 28}, {1700, 2, 29},
                                           {2400, 2, 29}, {1752, 9, 19}, {2000, 13, 0}, {2000, 0, 0},
                                           {2000, -7, 0}, {2026, 4, 30}}) {
    // Starting at -1 tells a written 0 for a bad month from an output that was left alone.
    std::int32_t n = -1;
    vf::ddgcdm(c.y, c.m, n);
    EXPECT_EQ(n, c.n) << c.y << "/" << c.m;
  }
  struct Step {
    Date from;
    std::int32_t dai;
    Date to;  // Python: date + timedelta(dai) where both sides are Gregorian
  };
  const Step steps[] = {
      {{1752, 9, 2}, 1, {1752, 9, 14}},  {{1752, 9, 14}, -1, {1752, 9, 2}},
      {{1900, 2, 28}, 1, {1900, 3, 1}},  {{2000, 1, 1}, -1, {1999, 12, 31}},
      {{1753, 1, 1}, 100000, {2026, 10, 17}}, {{2100, 2, 28}, 1, {2100, 3, 1}},
  };
  // ddvccd steps by a signed number of days and ddgccd measures the distance between two dates, so
  // each row tests the pair as inverses of each other.
  for (const Step& s : steps) {
    Date r{};
    vf::ddvccd(s.from.y, s.from.m, s.from.d, r.y, r.m, r.d, s.dai);
    EXPECT_EQ((std::vector<std::int32_t>{r.y, r.m, r.d}), (std::vector<std::int32_t>{s.to.y, s.to.m, s.to.d}));
    std::int32_t dai = 0;
    vf::ddgccd(s.from.y, s.from.m, s.from.d, s.to.y, s.to.m, s.to.d, dai);
    EXPECT_EQ(dai, s.dai);
  }
}

// Hours here run from 0 to 23, so the hour after 23 is hour 0 of the next day. That day may lie
// across the 1752 gap or be the Julian February 29 of 1700.
TEST(CalendarArithmetic, HourSteps) {
  struct Case {
    std::int32_t y, m, d, h, y2, m2, d2, h2;
  };
  const Case cases[] = {
      {1752, 9, 2, 23, 1752, 9, 14, 0},   {1752, 9, 30, 23, 1752, 10, 1, 0}, {1999, 12, 31, 23, 2000, 1, 1, 0},
      {2000, 2, 28, 23, 2000, 2, 29, 0},  {1900, 2, 28, 23, 1900, 3, 1, 0},  {2026, 6, 15, 5, 2026, 6, 15, 6},
      {1700, 2, 28, 23, 1700, 2, 29, 0},
  };
  for (const Case& c : cases) {
    // ddich1 updates all four values in place, so it works on copies and the table row stays
    // intact for the failure message.
    std::int32_t y = c.y, m = c.m, d = c.d, h = c.h;
    vf::ddich1(y, m, d, h);
    EXPECT_EQ((std::vector<std::int32_t>{y, m, d, h}), (std::vector<std::int32_t>{c.y2, c.m2, c.d2, c.h2}))
        << c.y << "-" << c.m << "-" << c.d << " " << c.h;
  }
}

// ddec answers 0 for a real date and 1 otherwise. ddsc says which part failed: 3 for the year, 2
// for the month, 1 for the day. Years 50 and 135 give -1, even with month 13 and day 40, so that
// answer comes before month and day are looked at, while 136 is checked as an ordinary year.
TEST(CalendarChecks, DateCheckAndStatusCheck) {
  struct Case {
    std::int32_t y, m, d, ddec, ddsc;
  };
  const Case cases[] = {
      {1752, 9, 10, 1, 1},   // inside the gap
      {1752, 9, 2, 0, 0},    {1752, 9, 14, 0, 0}, {1752, 9, 30, 0, 0},
      {1900, 2, 29, 1, 1},   {2000, 2, 29, 0, 0}, {1999, 2, 29, 1, 1},
      {2100, 2, 29, 1, 3},   // ddsc tests the year first
      {1700, 2, 29, 0, 0},   {0, 1, 1, 1, 3},     {50, 1, 1, 0, -1}, {135, 13, 40, 1, -1},
      {2000, 13, 1, 1, 2},   {2000, 0, 1, 1, 2},  {2000, 1, 32, 1, 1}, {2000, 4, 31, 1, 1},
      {2000, 1, 0, 1, 1},    {136, 2, 29, 0, 0},  {2099, 12, 31, 0, 0},
  };
  for (const Case& c : cases) {
    std::int32_t cond = 99;
    vf::ddec(c.y, c.m, c.d, cond);
    EXPECT_EQ(cond, c.ddec) << "ddec " << c.y << "-" << c.m << "-" << c.d;
    cond = 99;
    vf::ddsc(c.y, c.m, c.d, cond);
    EXPECT_EQ(cond, c.ddsc) << "ddsc " << c.y << "-" << c.m << "-" << c.d;
  }
}

TEST(CalendarChecks, OutOfRangeInputsStayInTheTables) {
  // Months and days of year far outside their ranges: computed on, never
  // read outside a table (the sanitizer build would stop here).
  std::int32_t j = 0, m = 0, d = 0, ds = 0, y = 0;
  vf::ddgcj(j, 2000, 13, 5);
  EXPECT_EQ(j, 5);  // counts as January
  vf::ddgcj(j, 2000, -2147483647, 5);
  EXPECT_EQ(j, 5);
  // No result is asserted for these calls; they pass by returning. The arguments sit at the limits
  // of 32 bits, where an unguarded addition or table index would go wrong.
  vf::ddgjc(2147483647, 2000, m, d);
  vf::ddgjc(-2147483647, 1752, m, d);
  vf::ddgdj(-5, j, y);
  vf::ddgdj(2147483647, j, y);
  vf::ddgdj2(2147483647, j, y);
  vf::ddgjd(ds, 2147483647, 2147483647);
  std::int32_t h = 2147483647, yy = 2147483647, mm = 12, dd = 2147483647;
  vf::ddich1(yy, mm, dd, h);
  yy = 2000, mm = 77, dd = 3, h = 23;
  vf::ddich1(yy, mm, dd, h);
  std::int32_t w = 0;
  char dow[9];
  vf::ddgjw(-1000000, -5, w, volmar::FixedText{dow, 9});
  // A weekday has no agreed value for such input, but it must stay within 1 to 7 because it
  // selects a name.
  EXPECT_GE(w, 1);
  EXPECT_LE(w, 7);
}

// A day number of 0 is refused with -1 and clears all three fields, so old values in the caller's
// array do not survive a failure.
TEST(CalendarDayNumbers, SixteenBitForms) {
  std::int16_t mdy[3] = {9, 9, 9};
  EXPECT_EQ(vf::rjulmdy_1900(36525, mdy), 0);
  EXPECT_EQ((std::vector<std::int16_t>(mdy, mdy + 3)), (std::vector<std::int16_t>{1, 1, 2000}));
  EXPECT_EQ(rjulmdy_1900(0, mdy), -1);
  EXPECT_EQ((std::vector<std::int16_t>(mdy, mdy + 3)), (std::vector<std::int16_t>{0, 0, 0}));

  // Validation goes month, then day, then year: 13/45/1899 reports the month and 2/901/1899 the
  // day. A day beyond the month's end is carried over, so January 45, 2000 is 36525 + 44 = 36569.
  struct Case {
    std::int16_t m, d, y;
    int rc;
    std::int32_t jdate;
  };
  const Case cases[] = {
      {1, 45, 2000, 0, 36569},      // Python: 2000-02-14 is day 36569
      {12, 31, 2200, 0, 109938},    {1, 1, 1900, 0, 1},
      {13, 45, 1899, -1205, 0},     // month first
      {0, 1, 2000, -1205, 0},       {2, 901, 1899, -1206, 0}, {2, 0, 2000, -1206, 0},
      {1, 1, 1899, -1204, 0},       {1, 1, 2201, -1204, 0},
  };
  for (const Case& c : cases) {
    const std::int16_t in[3] = {c.m, c.d, c.y};
    // The preset -7 shows that a refused date still writes 0 to the output.
    std::int32_t jdate = -7;
    EXPECT_EQ(rmdyjul_1900(in, &jdate), c.rc) << c.m << "/" << c.d << "/" << c.y;
    EXPECT_EQ(jdate, c.jdate) << c.m << "/" << c.d << "/" << c.y;
  }
}

// Years far from the edges of the window, for any "today" in 2020..2085.
TEST(CalendarToday, TwoDigitYearsFarFromTheWindowEdges) {
  struct Case {
    std::int32_t y, want;
  };
  for (const Case& c : std::vector<Case>{{5, 2005}, {0, 2000}, {99, 1999}, {136, 2036}, {100, 2000},
                                         {150, 150}, {-1, -1}, {1999, 1999}}) {
    std::int32_t y = c.y;
    vf::ddycdl(y, 6, 15);
    EXPECT_EQ(y, c.want) << c.y;
  }
}

// Frozen clock: FrozenCalendar.WindowOn20260615 at "2026-06-15 12:00:00" in UTC
TEST(FrozenCalendar, WindowOn20260615) {
  VOLMAR_ONLY_UNDER_FROZEN_CLOCK();
  struct Case {
    std::int32_t y, m, d, want;
  };
  const Case cases[] = {
      {36, 6, 15, 2036}, {36, 1, 1, 2036}, {36, 6, 16, 1936}, {36, 7, 1, 1936},
      {37, 1, 1, 1937},  {35, 12, 31, 2035}, {136, 12, 31, 2036}, {26, 6, 15, 2026},
  };
  for (const Case& c : cases) {
    std::int32_t y = c.y;
    vf::ddycdl(y, c.m, c.d);
    EXPECT_EQ(y, c.want) << c.y << " " << c.m << "/" << c.d;
  }
  // Nearest year; Python: 2026-06-15 is 837 days after 2024-02-29 and 624
  // before 2028-02-29, 182 days after 2025-12-15 and 183 before 2026-12-15.
  struct Near {
    std::int32_t y, m, d, want_y, want_m, want_d, cond;
  };
  const Near near[] = {
      {0, 2, 29, 2028, 2, 29, 0},   {0, 12, 15, 2025, 12, 15, 0}, {0, 6, 15, 2026, 6, 15, 0},
      {0, 2, 30, 2026, 6, 15, 1},   {0, 4, 31, 2026, 6, 15, 1},   {0, 13, 1, 2026, 6, 15, 1},
      {1990, 2, 30, 1990, 6, 15, 1},  // a given start year is kept
      {2026, 2, 29, 2028, 2, 29, 0},  // from 2026-03-01: 731 days back, 730 ahead
      {2025, 2, 29, 2024, 2, 29, 0},  // from 2025-03-01: 366 back, 1095 ahead
      {1999, 7, 4, 1999, 7, 4, 0},
  };
  // ddecml rewrites the date in place. Year 0 asks for the year that brings the month and day
  // closest to today; an impossible month or day sets cond to 1 and puts today's month and day in
  // their place.
  for (const Near& c : near) {
    std::int32_t y = c.y, m = c.m, d = c.d, cond = 99;
    vf::ddecml(y, m, d, cond);
    EXPECT_EQ((std::vector<std::int32_t>{y, m, d, cond}),
              (std::vector<std::int32_t>{c.want_y, c.want_m, c.want_d, c.cond}))
        << c.y << " " << c.m << "/" << c.d;
  }
}

// Python: 2023-08-31 is 183 days after 2023-03-01 and 183 before 2024-03-01.
// Frozen clock: FrozenCalendar.NearestYearTieGoesToTheEarlier at "2023-08-31 08:00:00" in UTC
TEST(FrozenCalendar, NearestYearTieGoesToTheEarlier) {
  VOLMAR_ONLY_UNDER_FROZEN_CLOCK();
  std::int32_t y = 0, m = 3, d = 1, cond = 99;
  vf::ddecml(y, m, d, cond);
  EXPECT_EQ((std::vector<std::int32_t>{y, m, d, cond}), (std::vector<std::int32_t>{2023, 3, 1, 0}));
  // 2033 is exactly 10 years ahead: in the window up to today's month and day.
  for (auto [mm, dd, want] : std::vector<std::array<std::int32_t, 3>>{{8, 31, 2033}, {9, 1, 1933}}) {
    std::int32_t yy = 33;
    vf::ddycdl(yy, mm, dd);
    EXPECT_EQ(yy, want) << mm << "/" << dd;
  }
}

// The lower edge: 90 years before 2095-06-15 is 2005-06-15.
// Frozen clock: FrozenCalendar.WindowLowerEdgeOn20950615 at "2095-06-15 12:00:00" in UTC
TEST(FrozenCalendar, WindowLowerEdgeOn20950615) {
  VOLMAR_ONLY_UNDER_FROZEN_CLOCK();
  struct Case {
    std::int32_t y, m, d, want;
  };
  for (const Case& c : std::vector<Case>{{5, 6, 15, 2005}, {5, 6, 16, 2005}, {5, 6, 14, 2105}, {5, 1, 1, 2105},
                                         {4, 12, 31, 2104}, {6, 1, 1, 2006}, {100, 1, 1, 2000}}) {
    std::int32_t y = c.y;
    vf::ddycdl(y, c.m, c.d);
    EXPECT_EQ(y, c.want) << c.y << " " << c.m << "/" << c.d;
  }
}

// Daylight codes keep the standard offset and set idsav instead, so EDT is -5 with 1, not -4. An
// offset of 100 marks a code with no usable zone, which covers INTL, lower case, Z+13 and Z+0.
TEST(CalendarZones, TimeZoneCodes) {
  struct Case {
    const char* code;
    std::int32_t itz, idsav;
  };
  const Case cases[] = {
      {"EST ", -5, 0}, {"EDT ", -5, 1}, {"CST ", -6, 0}, {"MDT ", -7, 1}, {"PDT ", -8, 1}, {"AST ", -9, 0},
      {"HST ", -10, 0}, {"HDT ", -10, 1}, {"NST ", -11, 0}, {"NDT ", -11, 1}, {"Z   ", 0, 0}, {"Z0  ", 0, 0},
      {"Z+1 ", 1, 0}, {"Z+12", 12, 0}, {"Z-12", -12, 0}, {"Z-7 ", -7, 0}, {"Z+13", 100, 0}, {"Z+0 ", 100, 0},
      {"INTL", 100, 0}, {"est ", 100, 0},
  };
  for (const Case& c : cases) {
    std::int32_t itz = -99, idsav = -99, code = word(c.code);
    fcitzc_(&itz, &idsav, &code);
    EXPECT_EQ(itz, c.itz) << c.code;
    EXPECT_EQ(idsav, c.idsav) << c.code;
  }
}

// The routines under test take their settings from global records, so a value left behind by one
// test would change the next. Both ends of a test therefore reset them, and units 30 and 31 are
// captured for comparison.
class CalendarPrint : public ::testing::Test {
 protected:
  void SetUp() override {
    fctime_ = {};
    hdflts_ = {};
    fdbug_ = {};
    sysbug_ = {};
    udsi_ = {};
    uio_ = {6, 5, 31, 6, 7};
    ionum_ = {5, 30, 7};
    where_ = {};
    std::memset(where_.OPNAME, ' ', 8);  // no model-run note unless a test names a routine
    print_.open(30);
    print_.open(31);
  }
  // Clears more records than SetUp fills, because single tests also write to fprog_ and errdat_
  // and a warning raises a count in toterz_.
  void TearDown() override {
    fctime_ = {};
    hdflts_ = {};
    sysbug_ = {};
    udsi_ = {};
    uio_ = {};
    ionum_ = {};
    where_ = {};
    fprog_ = {};
    fdbug_ = {};
    errdat_ = {};
    toterz_ = {};
    killcd_ = {};
  }
  volmar_test::Printout print_;
};

// Zone hours run from 1 to 24, so midnight belongs to the day before: 05 UTC in EST is hour 0,
// reported as 24 on 1999-12-31. For PDT, 5 - 8 + 1 = -2, which is hour 22 of the day before.
TEST_F(CalendarPrint, ZoneTimesOfInternalTime) {
  struct Case {
    std::int32_t jday, inthr;
    const char* code;
    std::int32_t local, nlstz;
    Date want;
    std::int32_t h;
  };
  // Internal time is UTC with local zone EST (LOCAL = NLSTZ = -5) in the
  // zone cases; Python: 2000-01-01 05:00 UTC is 1999-12-31 22:00 PDT.
  const Case cases[] = {
      {1, 24, "INTL", 0, 0, {1900, 1, 1}, 24},      {1, 0, "INTL", 0, 0, {1899, 12, 31}, 24},
      {36525, 5, "PDT ", -5, -5, {1999, 12, 31}, 22}, {36525, 5, "EST ", -5, -5, {1999, 12, 31}, 24},
      {36525, 23, "Z   ", -5, -5, {2000, 1, 1}, 23}, {36525, 24, "Z+2 ", -5, -5, {2000, 1, 2}, 2},
      {36525, 24, "EDT ", 0, 0, {2000, 1, 1}, 20},   {0, 12, "INTL", 0, 0, {1899, 12, 31}, 12},
  };
  for (const Case& c : cases) {
    fctime_.LOCAL = c.local;
    fctime_.NLSTZ = c.nlstz;
    std::int32_t jday = c.jday, inthr = c.inthr, m = 0, d = 0, y = 0, h = 0, itz = 0, idsav = 0;
    std::int32_t code = word(c.code);
    mdyh2_(&jday, &inthr, &m, &d, &y, &h, &itz, &idsav, &code);
    EXPECT_EQ((std::vector<std::int32_t>{y, m, d, h}), (std::vector<std::int32_t>{c.want.y, c.want.m, c.want.d, c.h}))
        << c.jday << " " << c.inthr << " " << c.code;
    // The code is passed by address and could be replaced, so this checks that a usable zone comes
    // back untouched.
    EXPECT_EQ(code, word(c.code));
  }
  EXPECT_TRUE(print_.lines(30).empty());
}

TEST_F(CalendarPrint, OutOfRangeArgumentsAreClampedWithAWarning) {
  // A named routine in WHERE: the warning counts as a model-run warning.
  std::memcpy(where_.OPNAME, "MYRTN   ", 8);
  std::memcpy(where_.ISEG, "        ", 8);
  where_.IOPNUM = -1;
  fprog_.MAINUM = 3;
  errdat_.IOERR = 30;
  // JDAY "AAAA" stays, INTHR "    " (538976288) becomes 24.
  std::int32_t jday = 1094795585, inthr = 538976288, m = 0, d = 0, y = 0, h = 0, itz = 0, idsav = 0;
  std::int32_t code = word("INTL");
  vf::mdyh2(jday, inthr, m, d, y, h, itz, idsav, code);
  EXPECT_EQ(jday, 1094795585);
  EXPECT_EQ(inthr, 24);
  EXPECT_EQ(toterz_.NWARNT, 1);
  EXPECT_EQ(print_.lines(30), (std::vector<std::string>{
      "0          **WARNING** MDYH2 CALLED WITH ARGUMENTS OUT OF RANGE WERE RESET TO INDICATED VALUES.",
      "           JULIAN DAY     HOUR",
      "        1094795585       ****",
      "        1094795585         24",
      "0          ** JULIAN DAY AND HOUR INPUT IN A4 FORMAT AAAA     ",
      "           ** JULIAN DAY AND HOUR INPUT IN G15.7 FORMAT    12.07843       0.1356316E-18",
      " **NOTE** THE ABOVE WARNING OCCURRED IN ROUTINE MYRTN   .",
  }));

  // Opening the unit again starts an empty capture, so the line indexes below count from this
  // call's own warning.
  print_.open(30);
  // The bits of this day are those of the real -1.0, those of the hour a denormal.
  jday = -1082130432;
  inthr = 7;
  vf::mdyh2(jday, inthr, m, d, y, h, itz, idsav, code);
  // A negative day is raised to 0, which stands for 1899-12-31.
  EXPECT_EQ(jday, 0);
  EXPECT_EQ((std::vector<std::int32_t>{y, m, d, h}), (std::vector<std::int32_t>{1899, 12, 31, 7}));
  const std::vector<std::string> lines = print_.lines(30);
  ASSERT_GE(lines.size(), 6u);
  EXPECT_EQ(lines[2], "       -1082130432          7");
  EXPECT_EQ(lines[3], "                 0          7");
  // The text holds zero bytes, so its length is given explicitly; without it the string would end
  // at the first one. The four bytes of the day appear lowest first.
  EXPECT_EQ(lines[4], std::string("0          ** JULIAN DAY AND HOUR INPUT IN A4 FORMAT \0\0\x80\xBF \x07\0\0\0", 62));
  EXPECT_EQ(lines[5], "           ** JULIAN DAY AND HOUR INPUT IN G15.7 FORMAT   -1.000000       0.9809089E-44");

  // A negative hour becomes 0, which is hour 24 of the day before.
  print_.open(30);
  jday = 5;
  inthr = -1;
  vf::mdyh2(jday, inthr, m, d, y, h, itz, idsav, code);
  EXPECT_EQ(inthr, 0);
  EXPECT_EQ((std::vector<std::int32_t>{y, m, d, h}), (std::vector<std::int32_t>{1900, 1, 4, 24}));
  const std::vector<std::string> hour_lines = print_.lines(30);
  ASSERT_GE(hour_lines.size(), 4u);
  EXPECT_EQ(hour_lines[2], "                 5         -1");
  EXPECT_EQ(hour_lines[3], "                 5          0");
}

// NLSTZ = 13 makes a conversion from internal time impossible. The call still succeeds: it
// rewrites the code to INTL, sets the zone to 100 and returns 2000-01-01 hour 5 unconverted, so a
// caller can tell from the code what it got.
TEST_F(CalendarPrint, UnusableLocalZoneFallsBackToInternalTime) {
  fctime_.NLSTZ = 13;
  fctime_.LOCAL = 3;
  std::int32_t jday = 36525, inthr = 5, m = 0, d = 0, y = 0, h = 0, itz = 0, idsav = 0, code = word("EST ");
  vf::mdyh2(jday, inthr, m, d, y, h, itz, idsav, code);
  EXPECT_EQ(code, word("INTL"));
  EXPECT_EQ(itz, 100);
  EXPECT_EQ(idsav, 0);
  EXPECT_EQ((std::vector<std::int32_t>{y, m, d, h}), (std::vector<std::int32_t>{2000, 1, 1, 5}));
  EXPECT_EQ(print_.lines(30), (std::vector<std::string>{
      "0          **WARNING** MDYH2 UNABLE TO CONVERT FROM INTERMAL TIME TO REQUESTED TIME ZONE EST  BECAUSE",
      "           VARIABLE NLSTZ IN COMMON BLOCK FCTIME IS OUTSIDE THE RANGE -12 TO 12.",
  }));
  // Internal time asked for: no warning.
  print_.open(30);
  // NLSTZ is still 13 here, so the silence shows that it matters only when a real zone is
  // requested.
  code = word("INTL");
  vf::mdyh2(jday, inthr, m, d, y, h, itz, idsav, code);
  EXPECT_TRUE(print_.lines(30).empty());
}

// Debug values go to unit 30 and trace lines to unit 31. The first value line already shows zone
// 100 while the date fields are 0, so the zone code is decoded before the date is worked out.
// Adjacent literals without a comma form one expected line.
TEST_F(CalendarPrint, DebugCodeAndTraceLines) {
  sysbug_.NDEBGS = 1;
  sysbug_.IDEBGS[0] = word("MDYH");
  fdbug_.ITRACE = 3;
  fdbug_.IODBUG = 31;
  std::int32_t jday = 1, inthr = 24, m = 0, d = 0, y = 0, h = 0, itz = 0, idsav = 0, code = word("INTL");
  vf::mdyh2(jday, inthr, m, d, y, h, itz, idsav, code);
  EXPECT_EQ(print_.lines(30), (std::vector<std::string>{
      " JDAY,INTHR,M,D,H,Y,ITZ,IDSAV,CODE=          1         24          0          0          0          0"
      "        100          0 INTL",
      " JDAY,INTHR,M,D,H,Y,ITZ,IDSAV,CODE=          1         24          1          1         24       1900"
      "        100          0 INTL",
      " LEAP,NDOFF,ID1,JD,J1=          0          0          0          1          1",
  }));
  EXPECT_EQ(print_.lines(31), (std::vector<std::string>{"  **MDYH2 ENTERED", " ENTER FCITZC", " EXIT FCITZC",
                                                         "  **EXIT MDYH2"}));
}

// The correction added to the hour is NLSTZ - LOCAL + ITZC. With both at -5 and ITZC 5 it is 5;
// with LOCAL 0 and ITZC 10 it is -5 + 10 = 5, giving 876588.
TEST_F(CalendarPrint, InternalHourOfAZoneTime) {
  hdflts_.NLSTZ = -5;
  hdflts_.LOCAL = -5;
  std::int32_t ijul = 0;
  vf::ujlntc(1, 1, 2000, 7, ijul, 5);  // 07 EST, five hours behind UTC
  EXPECT_EQ(ijul, 876576 + 7 + 5);
  vf::ujlntc(1, 1, 2000, 7, ijul, 21);  // above 20: no correction
  EXPECT_EQ(ijul, 876576 + 7);
  hdflts_.LOCAL = 0;
  udsi_.NOBUG = 3;
  vf::ujlntc(1, 1, 2000, 7, ijul, 10);
  EXPECT_EQ(ijul, 876576 + 7 - 5 + 10);
  // This call leaves no line behind: the one expected line belongs to the call with 10, so an ITZC
  // above 20 skips the printout along with the correction.
  vf::ujlntc(1, 1, 2000, 7, ijul, 25);
  EXPECT_EQ(print_.lines(31), (std::vector<std::string>{" SUB UJLNTC-IJUL=    876588 NLSTZ=  -5 LOCAL=   0 ITZC=  10"}));
}

}  // namespace
