// Calendar arithmetic and internal time.
#include "frame/calendar.hpp"

#include <cstring>

#include "frame/clocks.hpp"
#include "frame/notes.hpp"
#include "platform/uio.hpp"
#include "volmar/calendar.h"
#include "volmar/records.h"

namespace volmar::frame {
namespace {

// Lengths for a common year, indexed by month - 1. month_length adds the leap day and checks the
// month before it reads the table.
constexpr std::int32_t kDaysInMonth[13] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31, 0};
// Days before the first of each month in a common year, so the leap day must be added separately
// after February. mdyh2 also reads entry k as the last day of month k.
constexpr std::int32_t kDaysBefore[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
constexpr std::string_view kWeekday[7] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday",
                                          "Saturday"};

// The results are 32-bit like the callers' variables; the arithmetic is done
// in 64 bits so that absurd inputs wrap instead of overflowing.
constexpr std::int32_t narrow(std::int64_t v) { return static_cast<std::int32_t>(v); }

bool good_month(std::int32_t m) { return m >= 1 && m <= 12; }

// 1800 and 1900 are the only century years before 2100 that are not leap years.
bool is_leap(std::int64_t y) {
  if (y % 4 != 0) return false;
  // Century years up to 1700 stay leap years, as in the Julian calendar, and 2000 falls through to
  // true. From 2100 on the Gregorian 400-year rule decides.
  if (y == 1800 || y == 1900) return false;
  if (y >= 2100 && y % 100 == 0 && y % 400 != 0) return false;
  return true;
}

// Length of the month in the plain month table (September 1752 as 30 days);
// 0 for a bad month.
std::int32_t month_length(std::int64_t y, std::int32_t m) {
  if (!good_month(m)) return 0;
  return kDaysInMonth[m - 1] + (m == 2 && is_leap(y) ? 1 : 0);
}

// The calendar changes in September 1752: the 2nd is followed by the 14th, so the 3rd to the 13th
// are refused although month_length gives 30 days.
bool valid_date(std::int64_t y, std::int32_t m, std::int32_t d) {
  if (y < 1 || !good_month(m) || d < 1 || d > month_length(y, m)) return false;
  return !(y == 1752 && m == 9 && d > 2 && d < 14);
}

// Day serial of day J1 of year Y1.
std::int64_t serial(std::int64_t j1, std::int64_t y1) {
  // Starts from the Julian count, with a leap day every fourth year, so that January 1 of year 1
  // is serial 1.
  std::int64_t ds = j1 + 365 * (y1 - 1) + (y1 - 1) / 4;
  if (y1 >= 1801) {
    // Takes out the leap days that century years lost, except every fourth one. For 2001, b is 3
    // and 3 - 4/4 = 2 days go, those of 1800 and 1900; 2000 keeps its day.
    std::int64_t b = (y1 - 1701) / 100;
    ds -= b - (b + 1) / 4;
  }
  // The 11 dropped days are taken off from 1753 only, because day_of_year already leaves them out
  // within 1752. Day 355 of 1752 is serial 639907 and day 1 of 1753 is 639908, with no gap between
  // them.
  if (y1 >= 1753) ds -= 11;
  return ds;
}

// Does not check the date: a bad month counts as January and a day past the month's end simply
// runs on. Callers that need a real date use valid_date.
std::int64_t day_of_year(std::int64_t y1, std::int32_t m1, std::int64_t d1) {
  if (!good_month(m1)) m1 = 1;
  std::int64_t j = d1 + kDaysBefore[m1 - 1];
  if (m1 > 2 && is_leap(y1)) ++j;
  // September 2, 1752 is day 246; September 14 would be day 258 and becomes 247, so the numbering
  // has no gap.
  if (y1 == 1752 && j > 246) j -= 11;
  return j;
}

std::int64_t date_serial(std::int64_t y, std::int32_t m, std::int32_t d) { return serial(day_of_year(y, m, d), y); }

// Day number of day J1 of year Y1 (0 before 1900).
std::int64_t day_number(std::int64_t j1, std::int64_t y1) {
  // This count has January 1, 1900 as day 1, unlike serial, which starts at year 1. Earlier years
  // all collapse to 0, so the count cannot be turned back into such a date.
  if (y1 < 1900) return 0;
  if (y1 == 1900) return j1;
  // The constant makes day 1 of 1901 equal 366, as 1900 has 365 days. The quarter term adds a day
  // for each leap year already over, the first being 1904.
  std::int64_t du = j1 + 365 * y1 + (y1 - 1901) / 4 - 693500;
  // The quarter term alone counts 2100, 2200 and 2300 as leap years; this takes them out and keeps
  // 2400. For 2401 the correction is 1 - 4 = -3.
  if (y1 > 2100) du += (y1 - 2001) / 400 - (y1 - 2001) / 100;
  return du;
}

// Year and day of year of a count, given the count of the day before
// January 1 of a year: moves from a close estimate to the year that holds it.
template <class Before>
void split_count(std::int64_t count, std::int64_t estimate, Before before, std::int32_t& j1, std::int32_t& y1) {
  // The estimate need only be near, since the two loops correct it in either direction. They end
  // only because before(y) grows with y, which any function passed in must ensure.
  std::int64_t y = estimate;
  while (before(y) >= count) --y;
  while (before(y + 1) < count) ++y;
  // Here before(y) < count <= before(y + 1), so the day of year starts at 1 and the last day of a
  // year is not taken for day 0 of the next.
  j1 = narrow(count - before(y));
  y1 = narrow(y);
}

// Month and day of day K of year Y1.
void month_day(std::int64_t k, std::int64_t y1, std::int32_t& m1, std::int32_t& d1) {
  // Puts the 11 dropped days back, undoing the step in day_of_year, so that the month formula sees
  // an unbroken year.
  if (y1 == 1752 && k > 246) k += 11;
  // Pads February to 30 days, so March 1 is day 62 in every year and one formula serves both
  // kinds. Day 60 of 2023 becomes 62: the month is 6166 / 2048 = 3 and the day is 62 - 91 + 30 =
  // 1.
  if (!is_leap(y1)) {
    if (k > 59) k += 2;
  } else if (k > 60) {
    k += 1;
  }
  std::int64_t m = (67 * k + 2012) / 2048;
  m1 = narrow(m);
  d1 = narrow(k - (489 * m) / 16 + 30);
}

// The year must be found first, because month_day needs it for the leap day and for 1752.
void serial_to_date(std::int64_t ds, std::int32_t& y, std::int32_t& m, std::int32_t& d) {
  std::int32_t j = 0;
  ddgdj(narrow(ds), j, y);
  month_day(j, y, m, d);
}

// Packs up to four characters, padded with blanks, into an integer in memory order, the way
// Fortran holds A4 text. Longer text is cut.
std::int32_t word_of(std::string_view s) {
  char b[4] = {' ', ' ', ' ', ' '};
  std::memcpy(b, s.data(), s.size() < 4 ? s.size() : 4);
  std::int32_t w;
  std::memcpy(&w, b, 4);
  return w;
}

void today(std::int32_t& y, std::int32_t& m, std::int32_t& d) {
  std::int32_t h = 0, n = 0, s = 0;
  ddrmcl(y, m, d, h, n, s);
}

}  // namespace

void ddgcj(std::int32_t& j1, std::int32_t y1, std::int32_t m1, std::int32_t d1) {
  j1 = narrow(day_of_year(y1, m1, d1));
}

void ddgjc(std::int32_t j1, std::int32_t y1, std::int32_t& m1, std::int32_t& d1) { month_day(j1, y1, m1, d1); }

void ddgcdm(std::int32_t y1, std::int32_t m1, std::int32_t& nodim) {
  // September 1752 has 30 - 11 = 19 days here, while month_length keeps 30 because its callers
  // compare day numbers that run up to 30.
  nodim = (y1 == 1752 && m1 == 9) ? 19 : month_length(y1, m1);
}

void ddgjd(std::int32_t& ds1, std::int32_t j1, std::int32_t y1) { ds1 = narrow(serial(j1, y1)); }

// The exact inverse of ddgjd for the serial of every valid date; 146097 days
// make 400 Gregorian years.
void ddgdj(std::int32_t ds1, std::int32_t& j1, std::int32_t& y1) {
  // The average Gregorian year gives the first guess, and serial(0, y) is the serial of the last
  // day before year y. The product is formed in 64 bits because it would pass 32 bits for serials
  // above about 5.3 million.
  split_count(ds1, std::int64_t{ds1} * 400 / 146097 + 1, [](std::int64_t y) { return serial(0, y); }, j1, y1);
}

void ddgjd2(std::int32_t& du1, std::int32_t j1, std::int32_t y1) { du1 = narrow(day_number(j1, y1)); }

void ddgdj2(std::int32_t du1, std::int32_t& j1, std::int32_t& y1) {
  // Counts up to 365 belong to 1900 and pass through unchanged, including zero and negative ones.
  if (du1 <= 365) {
    j1 = du1;
    y1 = 1900;
    return;
  }
  // day_number is flat at 0 before 1900, which would break the growth split_count relies on, so
  // years up to 1901 use a straight line. Both forms give 365 for 1901, and count 366 becomes day
  // 1 of 1901.
  split_count(du1, std::int64_t{du1} * 400 / 146097 + 1900, [](std::int64_t y) {
    return y <= 1901 ? (y - 1900) * 365 : day_number(0, y);
  }, j1, y1);
}

void ddgcd2(std::int32_t& du1, std::int32_t y1, std::int32_t m1, std::int32_t d1) {
  du1 = narrow(day_number(day_of_year(y1, m1, d1), y1));
}

void ddgdc2(std::int32_t du1, std::int32_t& y1, std::int32_t& m1, std::int32_t& d1) {
  std::int32_t j1 = 0;
  ddgdj2(du1, j1, y1);
  month_day(j1, y1, m1, d1);
}

// Hours since 1900-01-01 hour 0: the day number starts at 1, so one day is taken off first. Hour 5
// of that date gives 5.
void ddgch2(std::int32_t& hu1, std::int32_t y1, std::int32_t m1, std::int32_t d1, std::int32_t h1) {
  hu1 = narrow(24 * (day_number(day_of_year(y1, m1, d1), y1) - 1) + h1);
}

// Splits a count from ddgch2 for counts of 0 and up: 25 is hour 1 of January 2, 1900. Hours come
// back as 0 to 23, so a count made with hour 24 returns as hour 0 of the next day.
void ddghc2(std::int32_t hu1, std::int32_t& y1, std::int32_t& m1, std::int32_t& d1, std::int32_t& h1) {
  ddgdc2(hu1 / 24 + 1, y1, m1, d1);
  h1 = hu1 % 24;
}

// Second date minus first, so the result is negative when the second is earlier. From September 2
// to September 14, 1752 is 1 day.
void ddgccd(std::int32_t y1, std::int32_t m1, std::int32_t d1, std::int32_t y2, std::int32_t m2, std::int32_t d2,
            std::int32_t& dai) {
  dai = narrow(date_serial(y2, m2, d2) - date_serial(y1, m1, d1));
}

// Goes through the serial, so month ends, leap days and the 1752 gap need no special case, and a
// negative DAI moves back.
void ddvccd(std::int32_t y1, std::int32_t m1, std::int32_t d1, std::int32_t& y2, std::int32_t& m2, std::int32_t& d2,
            std::int32_t dai) {
  serial_to_date(date_serial(y1, m1, d1) + dai, y2, m2, d2);
}

// Serial mod 7: 0 Friday, 1 Saturday, 2 Sunday ... 6 Thursday (0001-01-01 was a Saturday).
void ddgjw(std::int32_t j1, std::int32_t y1, std::int32_t& w1, FixedText dow) {
  std::int64_t r = serial(j1, y1) % 7;
  // The remainder takes the sign of the serial in C++, so a negative one is moved up before it
  // helps to pick a table entry.
  if (r < 0) r += 7;
  // Turns the remainder into 1 for Sunday to 7 for Saturday. Serial 1 gives (1 + 5) % 7 + 1 = 7, a
  // Saturday.
  w1 = narrow((r + 5) % 7 + 1);
  dow.assign(kWeekday[w1 - 1]);
}

void ddec(std::int32_t y1, std::int32_t m1, std::int32_t d1, std::int32_t& cond) {
  cond = valid_date(y1, m1, d1) ? 0 : 1;
}

// The tests run in this order, so 2100-02-29 is a bad year (3), not a bad day.
void ddsc(std::int32_t y1, std::int32_t m1, std::int32_t d1, std::int32_t& cond) {
  if (y1 < 1 || y1 > 2099) {
    cond = 3;
  } else if (y1 <= 135) {
    // Years 1 to 135 are reported as short years to be completed, without looking at the month or
    // day.
    cond = -1;
  } else if (!good_month(m1)) {
    cond = 2;
  } else if (d1 < 1 || d1 > 31) {
    cond = 1;
  } else {
    std::int32_t y = y1;
    // Works on a copy, so the caller's year is not changed. Of the years that get this far ddycdl
    // alters only 136, which becomes 2036 while the clock is in the 2000s.
    ddycdl(y, m1, d1);
    cond = valid_date(y, m1, d1) ? 0 : 1;
  }
}

// Written so that no step can overflow, whatever the caller passes.
void ddich1(std::int32_t& y1, std::int32_t& m1, std::int32_t& d1, std::int32_t& h1) {
  // Hours run 0 to 23 here; 23 or more rolls over to hour 0 of the next day.
  if (h1 < 23) {
    ++h1;
    return;
  }
  h1 = 0;
  if (y1 == 1752 && m1 == 9 && d1 == 2) {
    d1 = 14;
  } else if (d1 < month_length(y1, m1)) {
    // A bad month has length 0, so a positive day in it goes straight on to the first of the next
    // month, or to January of the next year when the month is 12 or more.
    ++d1;
  } else {
    d1 = 1;
    if (m1 < 12) {
      ++m1;
    } else {
      m1 = 1;
      y1 = narrow(std::int64_t{y1} + 1);
    }
  }
}

// Completes a short year in place from the machine's date, so the result depends on the day it
// runs. Years outside 0 to 136 are taken as complete already.
void ddycdl(std::int32_t& y1, std::int32_t m1, std::int32_t d1) {
  if (y1 < 0 || y1 > 136) return;
  std::int32_t ty = 0, tm = 0, td = 0;
  today(ty, tm, td);
  const std::int32_t c = ty / 100 * 100;
  const std::int32_t diff = y1 - (ty - c);
  if (y1 >= 100) {
    // Three-digit values count from 1900: 124 becomes 2024 whether the clock is in the 1900s or
    // the 2000s.
    y1 = c > 1900 ? c + y1 - 100 : c + y1;
    return;
  }
  const bool later = m1 > tm || (m1 == tm && d1 > td);
  const bool earlier = m1 < tm || (m1 == tm && d1 < td);
  std::int32_t y = c + y1;
  // The result lies from 90 years back to 10 years ahead of today, to the day. On 2025-06-15, year
  // 35 means 2035 up to June 15 and 1935 from June 16.
  if (diff > 10 || (diff == 10 && later)) y -= 100;
  // The other end of the window matters late in a century: in 1995, year 3 is 92 years back as
  // 1903 and becomes 2003.
  if (diff < -90 || (diff == -90 && earlier)) y += 100;
  y1 = y;
}

// Finds the year nearest the reference date in which the month and day exist. The reference is the
// given date, or today when the year is 0; a complete valid date therefore keeps its year.
void ddecml(std::int32_t& y1, std::int32_t& m1, std::int32_t& d1, std::int32_t& cond) {
  std::int32_t ty = 0, tm = 0, td = 0;
  today(ty, tm, td);
  const std::int64_t start = y1 != 0 ? y1 : ty;
  const std::int64_t ref = y1 != 0 ? date_serial(y1, m1, d1) : date_serial(ty, tm, td);
  // A failure still leaves a usable month and day, those of today, with the given year or, for
  // year 0, the current one.
  auto fail = [&] {
    cond = 1;
    m1 = tm;
    d1 = td;
    y1 = narrow(start);
  };
  // Turns away days that exist in no year. February 29 passes, because the search below can find a
  // leap year for it.
  const bool short_month = m1 == 2 || m1 == 4 || m1 == 6 || m1 == 9 || m1 == 11;
  if (d1 < 1 || d1 > 31 || !good_month(m1) || (d1 == 31 && short_month) || (d1 == 30 && m1 == 2)) {
    fail();
    return;
  }
  bool have_before = false, have_after = false;
  std::int64_t y_before = 0, y_after = 0;
  if (valid_date(start, m1, d1)) {
    // A date equal to the reference counts as the earlier candidate at distance 0, so it wins the
    // comparison at the end.
    if (date_serial(start, m1, d1) <= ref) {
      have_before = true;
      y_before = start;
    } else {
      have_after = true;
      y_after = start;
    }
  }
  // Nine years are enough for February 29, as leap years are at most eight apart, for example 1896
  // and 1904. Years below 1 are never valid, so February 29 of year 3 finds no earlier candidate
  // and fails.
  for (std::int32_t k = 1; k <= 9 && !have_before; ++k) {
    if (valid_date(start - k, m1, d1)) {
      have_before = true;
      y_before = start - k;
    }
  }
  for (std::int32_t k = 1; k <= 9 && !have_after; ++k) {
    if (valid_date(start + k, m1, d1)) {
      have_after = true;
      y_after = start + k;
    }
  }
  if (!have_before || !have_after) {
    fail();
    return;
  }
  const std::int64_t back = ref - date_serial(y_before, m1, d1);
  const std::int64_t ahead = date_serial(y_after, m1, d1) - ref;
  // A tie goes to the earlier year. For February 29, 2023 the reference counts as March 1; 2020 is
  // 1096 days back and 2024 is 365 ahead, so 2024 is chosen.
  y1 = narrow(ahead < back ? y_after : y_before);
  cond = 0;
}

// Fills month, day, year in that order. A count of 0 or less gives three zeros and -1 instead of a
// date.
int rjulmdy_1900(std::int32_t jdate, std::int16_t* mdy) {
  if (jdate <= 0) {
    mdy[0] = mdy[1] = mdy[2] = 0;
    return -1;
  }
  std::int32_t y = 0, m = 0, d = 0;
  ddgdc2(jdate, y, m, d);
  mdy[0] = static_cast<std::int16_t>(m);
  mdy[1] = static_cast<std::int16_t>(d);
  mdy[2] = static_cast<std::int16_t>(y);
  return 0;
}

int rmdyjul_1900(const std::int16_t* mdy, std::int32_t& jdate) {
  // Cleared before the checks, so each error return leaves 0 in the result.
  jdate = 0;
  if (!good_month(mdy[0])) return -1205;
  if (mdy[1] < 1 || mdy[1] > 900) return -1206;
  if (mdy[2] < 1900 || mdy[2] > 2200) return -1204;
  // Days past the end of the month carry over: January 45 is February 14.
  jdate = narrow(day_number(day_of_year(mdy[2], mdy[0], 1), mdy[2]) + mdy[1] - 1);
  return 0;
}

void ujlntc(std::int32_t mo, std::int32_t id, std::int32_t iy, std::int32_t ihr, std::int32_t& ijul,
            std::int32_t itzc) {
  ddgch2(ijul, iy, mo, id, ihr);
  // A zone above 20, such as the 100 fcitzc gives for an unknown code, leaves the hour count
  // unconverted and also skips the trace line.
  if (itzc > 20) return;
  ijul = narrow(std::int64_t{ijul} + hdflts_.NLSTZ - hdflts_.LOCAL + itzc);
  if (udsi_.NOBUG == 3)
    uio::write(uio_.LPD, "(' SUB UJLNTC-IJUL=',I10,' NLSTZ=',I4,' LOCAL=',I4,' ITZC=',I4)",
               {ijul, hdflts_.NLSTZ, hdflts_.LOCAL, itzc});
}

// Turns a zone code into an offset in hours and a daylight flag. The match is on four characters
// with trailing blanks, in capitals only; an unknown code gives 100, which callers take as no
// conversion.
void fcitzc(std::int32_t& itz, std::int32_t& idsav, std::string_view code) {
  if (fdbug_.ITRACE > 2) uio::write_list(fdbug_.IODBUG, {"ENTER FCITZC"});
  char c[4] = {' ', ' ', ' ', ' '};
  std::memcpy(c, code.data(), code.size() < 4 ? code.size() : 4);
  const std::string_view w(c, 4);
  // The order matters: the position sets the offset in both tables, from -5 for the first to -11
  // for the last.
  static constexpr std::string_view kDaylight[7] = {"EDT ", "CDT ", "MDT ", "PDT ", "ADT ", "HDT ", "NDT "};
  static constexpr std::string_view kStandard[7] = {"EST ", "CST ", "MST ", "PST ", "AST ", "HST ", "NST "};
  itz = 100;
  idsav = 0;
  bool found = false;
  for (int i = 0; i < 7 && !found; ++i) {
    if (w == kDaylight[i]) {
      // Daylight codes give the same offset as standard ones; the extra hour is left to the caller
      // through IDSAV. EDT gives -5 and 1, EST gives -5 and 0.
      itz = -5 - i;
      idsav = 1;
      found = true;
    } else if (w == kStandard[i]) {
      itz = -5 - i;
      found = true;
    }
  }
  if (!found && (w == "Z   " || w == "Z0  ")) {
    itz = 0;
  } else if (!found && c[0] == 'Z' && (c[1] == '+' || c[1] == '-')) {
    // "Z+1 " to "Z+12" and "Z-1 " to "Z-12".
    auto digit = [](char ch) { return ch >= '0' && ch <= '9'; };
    int n = -1;
    // One digit must be followed by a blank and may not be 0, so "Z+0 " stays at 100, as does
    // "Z+13", which the next test refuses.
    if (digit(c[2]) && c[2] != '0' && c[3] == ' ') n = c[2] - '0';
    if (c[2] == '1' && c[3] >= '0' && c[3] <= '2') n = 10 + (c[3] - '0');
    if (n > 0) itz = c[1] == '+' ? n : -n;
  }
  if (fdbug_.ITRACE > 2) uio::write_list(fdbug_.IODBUG, {"EXIT FCITZC"});
}

// Converts an internal day and hour to a calendar date and hour in the zone CODE names. JDAY,
// INTHR and CODE can be changed for the caller too, when they are out of range or the zone cannot
// be used.
void mdyh2(std::int32_t& jday, std::int32_t& inthr, std::int32_t& m, std::int32_t& d, std::int32_t& y,
           std::int32_t& h, std::int32_t& itz, std::int32_t& idsav, std::int32_t& code) {
  static constexpr std::string_view kArgs = "(' JDAY,INTHR,M,D,H,Y,ITZ,IDSAV,CODE=',8I11,1X,A4)";
  // Reads CODE afresh at each call, so the closing trace shows INTL if the code was replaced.
  auto code_text = [&] { return std::string_view(reinterpret_cast<const char*>(&code), 4); };
  if (fdbug_.ITRACE > 1) uio::write_list(fdbug_.IODBUG, {" **MDYH2 ENTERED"});
  fcitzc(itz, idsav, code_text());
  const bool debug = ifbug("MDYH") == 1;
  if (debug) uio::write(ionum_.IPR, kArgs, {jday, inthr, m, d, h, y, itz, idsav, code_text()});

  const std::int32_t nlstz = fctime_.NLSTZ;
  // A bad NLSTZ matters only when a conversion is wanted; with an offset of 100 it is not used and
  // no warning is given.
  if ((nlstz < -12 || nlstz > 12) && itz >= -12 && itz <= 12) {
    uio::write(ionum_.IPR,
               "('0',10X,'**WARNING** MDYH2 UNABLE TO CONVERT ','FROM INTERMAL TIME TO REQUESTED TIME ZONE ',A4,"
               "' BECAUSE'/11X,'VARIABLE NLSTZ IN COMMON BLOCK FCTIME IS OUTSIDE ','THE RANGE -12 TO 12.')",
               {code_text()});
    warn();
    // Falls back to internal time: 100 switches off the conversion below, and the caller sees INTL
    // as the zone of the result.
    itz = 100;
    idsav = 0;
    code = word_of("INTL");
  }

  // Kept so that the warning can show the values as they came in, after the arguments themselves
  // have been limited.
  const std::int32_t day_given = jday, hour_given = inthr;
  if (jday < 0) jday = 0;
  if (inthr < 0) inthr = 0;
  if (inthr > 24) inthr = 24;
  if (jday != day_given || inthr != hour_given) {
    // The same bits are also printed as real numbers and as text, which helps to spot an argument
    // passed with the wrong type.
    float day_bits, hour_bits;
    std::memcpy(&day_bits, &day_given, 4);
    std::memcpy(&hour_bits, &hour_given, 4);
    uio::write(ionum_.IPR,
               "('0',10X,'**WARNING** MDYH2 CALLED WITH ','ARGUMENTS OUT OF RANGE WERE RESET TO INDICATED VALUES.'"
               "/11X,'JULIAN DAY     HOUR'/7X,I11,7X,I4/7X,I11,7X,I4"
               "/'0',10X,'** JULIAN DAY AND HOUR INPUT IN A4 FORMAT ',A4,1X,A4"
               "/11X,'** JULIAN DAY AND HOUR INPUT IN G15.7 FORMAT ',G15.7,1X,G15.7)",
               {day_given, hour_given, jday, inthr, std::string_view(reinterpret_cast<const char*>(&day_given), 4),
                std::string_view(reinterpret_cast<const char*>(&hour_given), 4), day_bits, hour_bits});
    warn();
  }

  std::int64_t hr = inthr;
  // With INTHR 12, LOCAL 12, NLSTZ -6 and EDT, this gives 12 + 12 - 5 + 6 + 1 = 26, which the next
  // step turns into hour 2 of the following day.
  if (itz >= -12 && itz <= 12) hr = std::int64_t{inthr} + fctime_.LOCAL + itz - nlstz + (idsav == 1 ? 1 : 0);

  // Whole days are carried so that the hour lies in 1..24: hour 0 is hour 24
  // of the day before.
  std::int64_t ndoff;
  // Division drops the fraction toward zero, so both signs need their own form. Hour -3 gives -27
  // / 24 = -1 and becomes 21 of the day before; hour 24 gives 1, lowered to 0, and stays 24.
  if (hr <= 0) {
    ndoff = (hr - 24) / 24;
  } else {
    ndoff = hr / 24;
    if (ndoff > 0 && hr % 24 == 0) --ndoff;
  }
  const std::int64_t jd = jday + ndoff;
  hr -= 24 * ndoff;

  // Year and day of year on the Gregorian rule (day 1 = 1900-01-01).
  auto leap_of = [](std::int64_t yr) { return (yr % 4 == 0 && yr % 100 != 0) || yr % 400 == 0 ? 1 : 0; };
  // Days before January 1 of the year. The leap terms already include the year itself, so its own
  // leap day is taken off again; 1900 gives 0.
  auto before = [&](std::int64_t yr) {
    return 365 * yr + yr / 4 + yr / 400 - yr / 100 - 693960 - leap_of(yr);
  };
  std::int64_t yr = 400 * jd / 146097 + 1900;
  std::int64_t id1 = before(yr);
  while (id1 >= jd) id1 = before(--yr);
  std::int64_t leap = leap_of(yr);
  std::int64_t j1 = jd - id1;
  // The guess may be a year low; whole years are taken off until the day fits, with 366 allowed in
  // a leap year.
  while (j1 > 365 + leap) {
    j1 -= 365 + leap;
    leap = leap_of(++yr);
  }
  std::int32_t mo = 12;
  if (j1 < 32) {
    mo = 1;
  } else {
    // Picks the first month whose last day reaches J1; December remains if none does. January is
    // handled before because the leap day must not lengthen it. Day 60 of a leap year meets 59 +
    // 1, so it is February 29.
    for (std::int32_t k = 2; k <= 11; ++k) {
      if (kDaysBefore[k] + leap >= j1) {
        mo = k;
        break;
      }
    }
  }
  m = mo;
  d = narrow(j1 - kDaysBefore[mo - 1] - (mo > 2 ? leap : 0));
  y = narrow(yr);
  h = narrow(hr);

  if (debug) {
    uio::write(ionum_.IPR, kArgs, {jday, inthr, m, d, h, y, itz, idsav, code_text()});
    uio::write(ionum_.IPR, "(' LEAP,NDOFF,ID1,JD,J1=',5I11)",
               {narrow(leap), narrow(ndoff), narrow(id1), narrow(jd), narrow(j1)});
  }
  if (fdbug_.ITRACE > 2) uio::write_list(fdbug_.IODBUG, {" **EXIT MDYH2"});
}

}  // namespace volmar::frame

using namespace volmar::frame;

extern "C" {

// The entries from here on pass the caller's variables by reference to the functions above, so
// each pointer must be valid. Names ending in _c do the same work as those ending in a bare
// underscore.
void ddgcj_(std::int32_t* j1, const std::int32_t* y1, const std::int32_t* m1, const std::int32_t* d1) {
  ddgcj(*j1, *y1, *m1, *d1);
}
void ddgcj_c(std::int32_t* j1, const std::int32_t* y1, const std::int32_t* m1, const std::int32_t* d1) {
  ddgcj(*j1, *y1, *m1, *d1);
}
void ddgjc_(const std::int32_t* j1, const std::int32_t* y1, std::int32_t* m1, std::int32_t* d1) {
  ddgjc(*j1, *y1, *m1, *d1);
}
void ddgjc_c(const std::int32_t* j1, const std::int32_t* y1, std::int32_t* m1, std::int32_t* d1) {
  ddgjc(*j1, *y1, *m1, *d1);
}
void ddgcdm_(const std::int32_t* y1, const std::int32_t* m1, std::int32_t* nodim) { ddgcdm(*y1, *m1, *nodim); }
void ddgjd_(std::int32_t* ds1, const std::int32_t* j1, const std::int32_t* y1) { ddgjd(*ds1, *j1, *y1); }
void ddgdj_(const std::int32_t* ds1, std::int32_t* j1, std::int32_t* y1) { ddgdj(*ds1, *j1, *y1); }
void ddgjd2_(std::int32_t* du1, const std::int32_t* j1, const std::int32_t* y1) { ddgjd2(*du1, *j1, *y1); }
void ddgjd2_c(std::int32_t* du1, const std::int32_t* j1, const std::int32_t* y1) { ddgjd2(*du1, *j1, *y1); }
void ddgdj2_(const std::int32_t* du1, std::int32_t* j1, std::int32_t* y1) { ddgdj2(*du1, *j1, *y1); }
void ddgdj2_c(const std::int32_t* du1, std::int32_t* j1, std::int32_t* y1) { ddgdj2(*du1, *j1, *y1); }
void ddgcd2_(std::int32_t* du1, const std::int32_t* y1, const std::int32_t* m1, const std::int32_t* d1) {
  ddgcd2(*du1, *y1, *m1, *d1);
}
void ddgcd2_c(std::int32_t* du1, const std::int32_t* y1, const std::int32_t* m1, const std::int32_t* d1) {
  ddgcd2(*du1, *y1, *m1, *d1);
}
void ddgdc2_c(const std::int32_t* du1, std::int32_t* y1, std::int32_t* m1, std::int32_t* d1) {
  ddgdc2(*du1, *y1, *m1, *d1);
}
void ddgch2_(std::int32_t* hu1, const std::int32_t* y1, const std::int32_t* m1, const std::int32_t* d1,
             const std::int32_t* h1) {
  ddgch2(*hu1, *y1, *m1, *d1, *h1);
}
void ddghc2_(const std::int32_t* hu1, std::int32_t* y1, std::int32_t* m1, std::int32_t* d1, std::int32_t* h1) {
  ddghc2(*hu1, *y1, *m1, *d1, *h1);
}
void ddgccd_(const std::int32_t* y1, const std::int32_t* m1, const std::int32_t* d1, const std::int32_t* y2,
             const std::int32_t* m2, const std::int32_t* d2, std::int32_t* dai) {
  ddgccd(*y1, *m1, *d1, *y2, *m2, *d2, *dai);
}
// The inputs are copied before any result is stored, so a caller may pass the same variables for
// both dates.
void ddvccd_(const std::int32_t* y1, const std::int32_t* m1, const std::int32_t* d1, std::int32_t* y2,
             std::int32_t* m2, std::int32_t* d2, const std::int32_t* dai) {
  ddvccd(*y1, *m1, *d1, *y2, *m2, *d2, *dai);
}
// DOW_LEN is the hidden CHARACTER length that Fortran compilers add after the declared arguments.
void ddgjw_(const std::int32_t* j1, const std::int32_t* y1, std::int32_t* w1, char* dow, std::size_t dow_len) {
  ddgjw(*j1, *y1, *w1, volmar::FixedText{dow, dow_len});
}
void ddec_(const std::int32_t* y1, const std::int32_t* m1, const std::int32_t* d1, std::int32_t* cond) {
  ddec(*y1, *m1, *d1, *cond);
}
void ddsc_(const std::int32_t* y1, const std::int32_t* m1, const std::int32_t* d1, std::int32_t* cond) {
  ddsc(*y1, *m1, *d1, *cond);
}
void ddich1_(std::int32_t* y1, std::int32_t* m1, std::int32_t* d1, std::int32_t* h1) { ddich1(*y1, *m1, *d1, *h1); }
void ddycdl_(std::int32_t* y1, const std::int32_t* m1, const std::int32_t* d1) { ddycdl(*y1, *m1, *d1); }
void ddecml_(std::int32_t* y1, std::int32_t* m1, std::int32_t* d1, std::int32_t* cond) {
  ddecml(*y1, *m1, *d1, *cond);
}

// The full qualification selects the C++ function; the bare name would also match this entry.
int rjulmdy_1900(std::int32_t jdate, std::int16_t mdy[3]) { return volmar::frame::rjulmdy_1900(jdate, mdy); }
int rmdyjul_1900(const std::int16_t mdy[3], std::int32_t* jdate) { return volmar::frame::rmdyjul_1900(mdy, *jdate); }

void ujlntc_(const std::int32_t* mo, const std::int32_t* id, const std::int32_t* iy, const std::int32_t* ihr,
             std::int32_t* ijul, const std::int32_t* itzc) {
  ujlntc(*mo, *id, *iy, *ihr, *ijul, *itzc);
}
// CODE is an integer holding four characters, so its bytes are read as text without conversion.
void fcitzc_(std::int32_t* itz, std::int32_t* idsav, const std::int32_t* code) {
  fcitzc(*itz, *idsav, std::string_view(reinterpret_cast<const char*>(code), 4));
}
void mdyh2_(std::int32_t* jday, std::int32_t* inthr, std::int32_t* m, std::int32_t* d, std::int32_t* y,
            std::int32_t* h, std::int32_t* itz, std::int32_t* idsav, std::int32_t* code) {
  mdyh2(*jday, *inthr, *m, *d, *y, *h, *itz, *idsav, *code);
}

}  // extern "C"
