// SHEF dates: calendar arithmetic, the current date, year windows, the
// positional date and zone, the date and time codes, and local time to Zulu
// time with the zone table and the United States daylight-saving rule.
#include <array>
#include <cstdint>
#include <string_view>

#include "platform/os.hpp"
#include "platform/uio.hpp"
#include "shef/shef.hpp"

namespace volmar::shef {
namespace {

// ---- daylight-saving days ----
// Day of the week, 0 Sunday, of a date of the Gregorian calendar.
constexpr int weekday(int y, int m, int d) {
  // One offset per month, January first, standing for the days of the preceding months modulo 7.
  constexpr int t[12] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
  // January and February count with the year before, so a leap day comes at the end of the counted
  // year. For 1 March 2007 the sum is 2007 + 501 - 20 + 5 + 2 + 1 = 2496, and 2496 % 7 = 4, a
  // Thursday.
  if (m < 3) y -= 1;
  return (y + y / 4 - y / 100 + y / 400 + t[m - 1] + d) % 7;
}
// The middle term is the wait from the 1st to the first Sunday, 0 when the 1st is one. March 2007
// opens on a Thursday (4), so its second Sunday is 1 + 3 + 7 = 11.
constexpr int nth_sunday(int y, int m, int n) { return 1 + (7 - weekday(y, m, 1)) % 7 + 7 * (n - 1); }
// Steps back from the month's last day by its weekday: 30 April 1976 is a Friday (5), which gives
// the 25th.
constexpr int last_sunday(int y, int m, int days) { return days - weekday(y, m, days); }

// Days of the month only. The months follow from the year, and sh2loc must choose them by the same
// split at 2007.
struct DstDays {
  int start, end;
};
// The United States rule: 1976-1986 last Sunday of April to last Sunday of
// October; 1987-2006 first Sunday of April to last Sunday of October; from
// 2007 second Sunday of March to first Sunday of November.
constexpr DstDays us_rule(int y) {
  if (y <= 1986) return {last_sunday(y, 4, 30), last_sunday(y, 10, 31)};
  if (y <= 2006) return {nth_sunday(y, 4, 1), last_sunday(y, 10, 31)};
  return {nth_sunday(y, 3, 2), nth_sunday(y, 11, 1)};
}
constexpr int kDstFirst = 1976, kDstLast = 2040;
// Built at compile time, indexed by year minus kDstFirst.
constexpr auto kDstTable = [] {
  std::array<DstDays, kDstLast - kDstFirst + 1> t{};
  for (int y = kDstFirst; y <= kDstLast; ++y) t[static_cast<std::size_t>(y - kDstFirst)] = us_rule(y);
  return t;
}();
constexpr bool row_is(int y, int start, int end) {
  return kDstTable[static_cast<std::size_t>(y - kDstFirst)].start == start &&
         kDstTable[static_cast<std::size_t>(y - kDstFirst)].end == end;
}
// Stops the build if the weekday arithmetic or the rule goes wrong. The years checked include
// those on both sides of each rule change.
static_assert(row_is(1976, 25, 31) && row_is(1977, 24, 30) && row_is(1986, 27, 26) && row_is(1987, 5, 25) &&
              row_is(2006, 2, 29) && row_is(2007, 11, 4) && row_is(2040, 11, 4));

// ---- zones ----
struct Zone {
  std::string_view code;
  // Standard time for zones that follow the rule; sh2loc takes 60 off while daylight time holds.
  // For E, 12:00 plus 300 minutes is 17:00 Zulu. J is ahead of Zulu, so its value is negative.
  std::int32_t minutes;  // added to local time to give Zulu time
  std::int32_t daylight; // 1: the zone's clock follows the daylight-saving rule
};
// Where a letter has daylight flag 1, its S and D forms fix the clock instead: E switches between
// 300 and 240, ES stays at 300 and ED at 240.
constexpr Zone kZones[] = {
    {"Z", 0, 0},     {"N", 210, 0},  {"NS", 210, 0}, {"ND", 210, 0},  {"A", 240, 1},  {"AS", 240, 0},
    {"AD", 180, 0},  {"E", 300, 1},  {"ES", 300, 0}, {"ED", 240, 0},  {"C", 360, 1},  {"CS", 360, 0},
    {"CD", 300, 0},  {"M", 420, 1},  {"MS", 420, 0}, {"MD", 360, 0},  {"P", 480, 1},  {"PS", 480, 0},
    {"PD", 420, 0},  {"Y", 540, 1},  {"YS", 540, 0}, {"YD", 480, 0},  {"L", 540, 1},  {"LS", 540, 0},
    {"LD", 480, 0},  {"H", 600, 0},  {"HS", 600, 0}, {"HD", 600, 0},  {"B", 660, 1},  {"BS", 660, 0},
    {"BD", 600, 0},  {"J", -480, 0},
};
static_assert(std::size(kZones) == 32);
// Where each code stands in kZones, plus one (0: no such zone), by its first
// letter and its second (0 for none, 1-26 for A-Z).
constexpr auto kZoneIndex = [] {
  // Each first letter owns 27 slots: E is slot 4 * 27 = 108, and ES is 108 + 19 = 127. The lookup
  // in sh3tz0 must use the same formula.
  std::array<std::int8_t, 26 * 27> t{};
  for (std::size_t i = 0; i < std::size(kZones); ++i) {
    const std::string_view c = kZones[i].code;
    t[static_cast<std::size_t>((c[0] - 'A') * 27 + (c.size() == 2 ? c[1] - 'A' + 1 : 0))] =
        static_cast<std::int8_t>(i + 1);
  }
  return t;
}();

// For a common year; shgjul adds the leap day itself.
constexpr std::int32_t kDaysBefore[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};

// Years 0 to 99 are years without a century. The arithmetic below keeps them in that range by
// wrapping, where full years simply count on.
bool two_digit(std::int32_t yr) { return yr >= 0 && yr <= 99; }
std::int32_t year_length(std::int32_t yr) { return leap_year(yr) ? 366 : 365; }

// Floor division and its remainder (a negative remainder borrows).
void carry(std::int32_t& field, std::int32_t& next, std::int32_t base) {
  if (field >= 0 && field < base) return;  // in range: nothing carries
  // C++ division truncates toward zero, hence the correction. For -5 with base 60, q is 0 and r is
  // -5, which becomes field 55 and one less in the next field.
  std::int32_t q = field / base, r = field % base;
  if (r < 0) {
    r += base;
    --q;
  }
  field = r;
  next += q;
}

void abandon_with(Scan& s, int num) { sherr('E', num, s); }

// ---- current date ----
struct CurrentDate {
  // The year is held in two parts, so 2024 is cn 20 and yr 24.
  std::int32_t cn = 0, yr = 0, mo = 0, da = 0;
  bool fixed = false;  // from "*8" (or "P"): no longer read from the clock
  bool ready = false;
  // The parameter file generation at loading; shyear loads again when it has changed.
  std::int32_t generation = -1;
} g_current;

void system_date(CurrentDate& c) {
  std::int32_t y = 0, m = 0, d = 0;
  shcurd(y, m, d);
  c.cn = y / 100;
  c.yr = y % 100;
  c.mo = m;
  c.da = d;
}

void load_current_date() {
  g_current.ready = true;
  g_current.fixed = false;
  g_current.generation = parameter_file_generation();
  const std::int32_t unit = get_unit(Stream::Parm);
  // Without the record, fixed stays false and shyear takes the date from the clock at each
  // request.
  if (shpabg(unit, "*8") != 0) return;
  // Set before the record is checked, so an unusable record still fixes the date: the clock's date
  // at loading then stays in force.
  g_current.fixed = true;
  std::int32_t cn = 0, yr = 0, mo = 0, da = 0;
  const int status = uio::read(unit, "(I2,I2,I3,I3)", {cn, yr, mo, da}, uio::kAll);
  // The day is checked only against 31, not against the length of its month.
  if (status == uio::kOk && cn >= 17 && cn <= 20 && yr >= 0 && yr <= 99 && mo >= 1 && mo <= 12 && da >= 1 &&
      da <= 31) {
    g_current.cn = cn;
    g_current.yr = yr;
    g_current.mo = mo;
    g_current.da = da;
  } else {
    system_date(g_current);
  }
}

// Reads two-digit groups while digits follow, at most `max`; false when a
// group of one digit abandoned the line.
bool read_groups(Scan& s, int max, std::array<std::int32_t, 7>& g, int& n) {
  // Whole groups in the line ahead are taken in one step while the character
  // after them is known; the loop below goes on from there.
  n = take_digit_pairs(s, max, g.data());
  // MAX must not exceed the seven places of the array.
  while (n < max && live(s) && is_digit(s.khar)) {
    std::int32_t kod = 1, v = 0;
    sh2nu2(s, kod, v);
    if (kod == 0) return false;
    g[static_cast<std::size_t>(n++)] = v;
  }
  return true;
}

// An optional sign and up to `max` digits after it.
void signed_number(Scan& s, int max, std::int32_t& nd, std::int32_t& value) {
  int sign = 1;
  if (live(s) && (s.khar == '-' || s.khar == '+')) {
    if (s.khar == '-') sign = -1;
    shgetk(s);
  }
  // ND counts digits without the sign, so a sign alone gives 0 and the callers report a missing
  // number.
  sh2num(s, max, nd, value);
  value *= sign;
}

}  // namespace

// ---- calendar ----
bool leap_year(std::int32_t yr) { return yr % 4 == 0 && yr != 1800 && yr != 1900 && yr != 2100; }

std::int32_t month_length(std::int32_t yr, std::int32_t mo) {
  static constexpr std::int32_t kLength[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // A bad month has length 0, so no day from 1 up fits it and shcdat_full can rely on the month
  // check alone coming first.
  if (mo < 1 || mo > 12) return 0;
  return mo == 2 && leap_year(yr) ? 29 : kLength[mo - 1];
}

bool daylight_days(std::int32_t yr, std::int32_t& start, std::int32_t& end) {
  // Earlier years leave START and END untouched, so the caller must test the result.
  if (yr < kDstFirst) return false;
  // After the table's last year the rule of its last years goes on.
  const DstDays d = yr <= kDstLast ? kDstTable[static_cast<std::size_t>(yr - kDstFirst)] : us_rule(yr);
  start = d.start;
  end = d.end;
  return true;
}

int shcdat_full(std::int32_t yr, std::int32_t mo, std::int32_t da) {
  // The result tells which part failed: 1 year, 2 month, 3 day. The month is checked before the
  // day because the day's limit depends on it.
  if (!four_digit_ok(yr)) return 1;
  if (mo < 1 || mo > 12) return 2;
  if (da < 1 || da > month_length(yr, mo)) return 3;
  return 0;
}

int shctim(std::int32_t hr, std::int32_t mn, std::int32_t se) {
  if (hr < 0 || hr > 24) return 1;
  if (mn < 0 || mn > 59) return 2;
  if (se < 0 || se > 59) return 3;
  // Hour 24 is allowed only as 24:00:00, the end of the day.
  if (hr == 24 && (mn != 0 || se != 0)) return 4;
  return 0;
}

std::int32_t shgjul(std::int32_t yr, std::int32_t mo, std::int32_t da) {
  // With no valid month there is nothing to add, so the day comes back as it is.
  if (mo < 1 || mo > 12) return da;
  // The day is not checked, which the carries rely on: 32 December of a common year gives 334 + 32
  // = 366, and shijul then moves it into the next year.
  return kDaysBefore[mo - 1] + da + (mo > 2 && leap_year(yr) ? 1 : 0);
}

void shgcal(std::int32_t jul, std::int32_t yr, std::int32_t& mo, std::int32_t& da) {
  // Days after February are shifted as if February had 30 days, which lets one integer formula
  // serve all months. Day 61 of a leap year becomes 62, so the month is 6166 / 2048 = 3 and the
  // day 62 - 91 + 30 = 1, the 1st of March. JUL must lie within the year.
  const std::int32_t c = leap_year(yr) ? 1 : 2;
  if (jul > 61 - c) jul += c;
  mo = (67 * jul + 2012) / 2048;
  da = jul - mo * 489 / 16 + 30;
}

void shijul(std::int32_t& jul, std::int32_t& yr, std::int32_t inc) {
  jul += inc;
  // Each turn moves a whole year; the increments are small, so few turns.
  for (int guard = 0; guard < 1000; ++guard) {
    // Going back, the year changes first and the length of the new year is added: day 1 of 2024
    // less one day is day 0, which becomes day 365 of 2023. Going forward, the length of the old
    // year comes off before the year changes.
    if (jul < 1) {
      yr = two_digit(yr) ? (yr + 99) % 100 : yr - 1;
      jul += year_length(yr);
    } else if (jul > year_length(yr)) {
      jul -= year_length(yr);
      yr = two_digit(yr) ? (yr + 1) % 100 : yr + 1;
    } else {
      return;
    }
  }
}

void shise(std::int32_t& jmn, std::int32_t& jse, std::int32_t inc) {
  jse += inc;
  // Carries into the minute only, which may now be out of range; the caller goes on with shimn and
  // shihr.
  carry(jse, jmn, 60);
}
void shimn(std::int32_t& jhr, std::int32_t& jmn, std::int32_t inc) {
  jmn += inc;
  carry(jmn, jhr, 60);
}
void shihr(std::int32_t& jda, std::int32_t& jhr, std::int32_t inc) {
  jhr += inc;
  // Hour 24 does not stay: it becomes hour 0 of the next day. The day may then lie outside its
  // month.
  carry(jhr, jda, 24);
}
void shimo(std::int32_t& jyr, std::int32_t& jmo, std::int32_t inc) {
  // Months are counted from 0 for the division: November plus 3 is 10 + 3 = 13, which leaves 1 and
  // carries a year, so February. The day is not adjusted to the new month.
  std::int32_t m = jmo - 1 + inc, years = 0;
  carry(m, years, 12);
  jmo = m + 1;
  jyr += years;
  // Tests the year as it was before the carry, so 99 plus one wraps to 0 instead of becoming the
  // year 100.
  if (two_digit(jyr - years)) jyr = ((jyr % 100) + 100) % 100;
}
void shiyr(std::int32_t& jyr, std::int32_t inc, std::int32_t& istat) {
  istat = 0;
  if (two_digit(jyr)) {
    // The second remainder brings a negative result back into 0 to 99.
    jyr = (((jyr + inc) % 100) + 100) % 100;
    return;
  }
  jyr += inc;
  // Only the year is checked. 29 February moved by one year keeps its day, so callers must check
  // the whole date, as sh3ady does.
  if (!four_digit_ok(jyr)) istat = 39;
}
void shieom(std::int32_t& jyr, std::int32_t& jmo, std::int32_t& jda, std::int32_t inc, std::int32_t& istat) {
  istat = 0;
  // The date must stand on the last day of its month. Otherwise it is left unchanged and status 38
  // is returned.
  if (jda != month_length(jyr, jmo)) {
    istat = 38;
    return;
  }
  shimo(jyr, jmo, inc);
  // The day follows the new month's length: 31 January 2024 plus one month is 29 February.
  jda = month_length(jyr, jmo);
  if (!two_digit(jyr) && !four_digit_ok(jyr)) istat = 39;
}

void sh2adj_carry(Scan& s, Date6& d, std::int32_t inc, int ii) {
  std::int32_t status = 0;
  auto day_of_year_carry = [&d](std::int32_t days) {
    std::int32_t jul = shgjul(d[kYear], d[kMonth], d[kDay]);
    shijul(jul, d[kYear], days);
    shgcal(jul, d[kYear], d[kMonth], d[kDay]);
  };
  switch (ii) {
    case kSeconds:
    case kMinutes:
    case kHours:
      // Runs from the smallest unit up, with increment 0 for units not asked for, so a carry from
      // one reaches the next.
      if (ii == kSeconds) shise(d[kMinute], d[kSecond], inc);
      shimn(d[kHour], d[kMinute], ii == kMinutes ? inc : 0);
      shihr(d[kDay], d[kHour], ii == kHours ? inc : 0);
      // A day still within its month goes through the day of the year unchanged.
      if (d[kDay] < 1 || d[kDay] > month_length(d[kYear], d[kMonth])) day_of_year_carry(0);
      break;
    case kDays: day_of_year_carry(inc); break;
    // Gives no status, and the day may not exist in the new month; callers check the date after
    // their last adjustment.
    case kMonths: shimo(d[kYear], d[kMonth], inc); break;
    case kYears: shiyr(d[kYear], inc, status); break;
    case kEndOfMonths: shieom(d[kYear], d[kMonth], d[kDay], inc, status); break;
    default: break;
  }
  if (status) abandon_with(s, status);
}

void sh2loc(Scan& s, const Date6& d, std::int32_t& iadj, int ii) {
  std::int32_t m = 0, f = 0;
  shsava('G', 0, m);
  shsavs('G', 0, f);
  iadj = m;
  // Zones without the daylight rule, and abandoned lines, keep the standard offset.
  if (s.khpos <= kAbandoned || f != 1) return;
  std::int32_t yr = d[kYear];
  // Years 41 to 75 stay without a century, so they have no known changeover days and the fixed
  // months below apply.
  if (yr >= 76 && yr <= 99) yr += 1900;
  else if (yr >= 0 && yr <= 40) yr += 2000;
  std::int32_t start = 0, end = 0;
  const bool known = !two_digit(yr) && daylight_days(yr, start, end);
  // The rule changed months in 2007, so the year decides which months hold the changeover days.
  const bool march_rule = known && yr >= 2007;
  const bool april_rule = known && yr < 2007;
  enum { Standard, Daylight, Spring, Autumn } cls = Standard;
  // Without known days, April to October is all daylight time and the other months standard time.
  switch (d[kMonth]) {
    case 5: case 6: case 7: case 8: case 9: cls = Daylight; break;
    case 3: cls = march_rule ? Spring : Standard; break;
    case 11: cls = march_rule ? Autumn : Standard; break;
    case 4: cls = april_rule ? Spring : Daylight; break;
    case 10: cls = april_rule ? Autumn : Daylight; break;
    default: cls = Standard; break;
  }
  bool daylight = cls == Daylight;
  const std::int32_t t = d[kHour] * 3600 + d[kMinute] * 60 + d[kSecond];
  // The zone's whole hours to Zulu time. With II not 0 the date is already in Zulu time, so the
  // change at 02:00 local must be moved by them.
  const std::int32_t h = m / 60;
  if (cls == Spring) {
    if (d[kDay] != start) {
      daylight = d[kDay] > start;
    } else if (ii == 0) {
      // The local hour from 02:00:01 to 02:59:59 does not exist on this day.
      if (t > 2 * 3600 && t < 3 * 3600) abandon_with(s, 44);
      daylight = t >= 3 * 3600;
    } else {
      // The clock leaves standard time at 02:00, which for E (h = 5) is 07:00 Zulu.
      daylight = t > (h + 2) * 3600;
    }
  } else if (cls == Autumn) {
    if (d[kDay] != end) {
      daylight = d[kDay] < end;
    } else if (ii == 0) {
      daylight = t <= 2 * 3600;  // the repeated hour counts as daylight time
    } else {
      // The clock leaves daylight time at 02:00, one hour closer to Zulu than in spring: for E
      // that is 06:00 Zulu.
      daylight = t <= (h + 1) * 3600;
    }
  }
  // Minutes to add to local time to get Zulu time; callers going the other way subtract them.
  iadj = daylight ? m - 60 : m;
}

// ---- current date ----
void shcurd(std::int32_t& yr, std::int32_t& mo, std::int32_t& da) {
  const platform::LocalDate today = platform::local_date();
  yr = today.year;
  mo = today.month;
  da = today.day;
}

void shyear(char cmd, std::int32_t& cn, std::int32_t& yr, std::int32_t& mo, std::int32_t& da) {
  switch (cmd) {
    case 'P':
      // Carries the present generation, so the next 'G' returns this date instead of loading. A
      // later change of the parameter file replaces it.
      g_current = {cn, yr, mo, da, true, true, parameter_file_generation()};
      return;
    case 'I': load_current_date(); return;
    case 'G':
      if (!g_current.ready || g_current.generation != parameter_file_generation()) load_current_date();
      // A date that is not fixed is read anew at each request, so it follows the clock past
      // midnight.
      if (!g_current.fixed) system_date(g_current);
      cn = g_current.cn;
      yr = g_current.yr;
      mo = g_current.mo;
      da = g_current.da;
      return;
    default: return;
  }
}

// ---- year windows ----
namespace {
// A two-digit year one step from the reference year, wrapping 99 <-> 0.
std::int32_t wrap_year(std::int32_t yy) { return yy < 0 ? 99 : yy > 99 ? 0 : yy; }

// The full year of two-digit year yy: from 90 years before to 10 years after
// the reference year; at the edges the date within the year decides
// (`earlier` and `later` than the reference date).
std::int32_t windowed(std::int32_t jcn, std::int32_t jyr, std::int32_t lc, std::int32_t yy, bool earlier, bool later) {
  // A century that was given is used as it stands.
  std::int32_t cc = lc;
  if (lc < 0) {
    cc = jcn;
    const std::int32_t d = yy - jyr;
    // With reference year 2024, year 35 is 11 ahead and becomes 1935. Year 34 is exactly 10 ahead,
    // so it is 1934 if its date falls later in the year than the reference date, else 2034.
    if (d > 10 || (d == 10 && later)) --cc;
    // The other direction: with reference year 1995, year 03 is 92 behind and becomes 2003.
    if (d < -90 || (d == -90 && earlier)) ++cc;
  }
  return cc * 100 + yy;
}
}  // namespace

void sh4dt0(std::int32_t jcn, std::int32_t jyr, std::int32_t jmo, std::int32_t jda, std::int32_t& lc, std::int32_t& ly,
            std::int32_t lm, std::int32_t ld) {
  // A full year needs no window, and a bad month or day leaves the year as it was. The callers
  // check the date afterwards.
  if (four_digit_ok(ly) || lm < 1 || lm > 12 || ld < 1 || ld > 31) return;
  std::int32_t yy = ly;
  if (ly < 0) {  // within six months of the reference date
    const std::int32_t d = lm - jmo;
    yy = jyr;
    // For the reference date 10 January 2024, December is 11 months ahead and so belongs to 2023.
    if (d > 6 || (d == 6 && ld > jda)) --yy;
    if (d < -6 || (d == -6 && ld < jda)) ++yy;
    // For a reference in January 2000, December gives -1 and so 99. The window then sees 99 years
    // ahead and lowers the century, which makes 1999.
    yy = wrap_year(yy);
  }
  const bool earlier = lm < jmo || (lm == jmo && ld < jda);
  const bool later = lm > jmo || (lm == jmo && ld > jda);
  ly = windowed(jcn, jyr, lc, yy, earlier, later);
}

void sh4dt2(std::int32_t jcn, std::int32_t jyr, std::int32_t jmo, std::int32_t jda, std::int32_t& lc, std::int32_t& ly,
            std::int32_t ldoy) {
  if (four_digit_ok(ly) || ldoy < 1 || ldoy > 366) return;
  // The reference date as a day of the year, to compare with LDOY.
  const std::int32_t ref = shgjul(jcn * 100 + jyr, jmo, jda);
  std::int32_t yy = ly;
  if (ly < 0) {  // within half a year of the reference day
    const std::int32_t d = ldoy - ref;
    yy = jyr;
    // With reference day 5, day 360 is 355 ahead and so belongs to the year before.
    if (d > 183) --yy;
    if (d < -182) ++yy;
    yy = wrap_year(yy);
  }
  // Unlike sh4dt0, the reference day itself counts as earlier.
  ly = windowed(jcn, jyr, lc, yy, ref >= ldoy, ref < ldoy);
}

// ---- positional date and zone ----
void sh3dt0(Scan& s, std::int32_t& iyr, std::int32_t& imo, std::int32_t& ida) {
  std::array<std::int32_t, 7> g{};
  int n = 0;
  if (!read_groups(s, 4, g, n)) return;
  if (n < 2) {
    abandon_with(s, 15);
    return;
  }
  std::int32_t cn = 0, yr = 0, mo = 0, da = 0;
  shyear('G', cn, yr, mo, da);
  std::int32_t lc = -1, ly = -1;
  // The number of two-digit groups decides their meaning: month and day, then a year before them,
  // then a century before that. Parts left at -1 are worked out by sh4dt0 from the current date.
  if (n == 2) {
    imo = g[0];
    ida = g[1];
  } else if (n == 3) {
    ly = g[0];
    imo = g[1];
    ida = g[2];
  } else {
    lc = g[0];
    ly = g[1];
    imo = g[2];
    ida = g[3];
  }
  sh4dt0(cn, yr, mo, da, lc, ly, imo, ida);
  iyr = ly;
  if (shcdat(iyr, imo, ida) != 0) abandon_with(s, 16);
}

void sh3tz0(Scan& s, std::int32_t& ihr, std::int32_t& imn, std::int32_t& ise) {
  // With no zone in the message these defaults stand: Zulu time, no daylight rule, noon. They are
  // stored at the end in every case, so no zone is left over from an earlier message.
  std::int32_t minutes = 0, flag = 0;
  ihr = 12;
  imn = 0;
  ise = 0;
  if (live(s)) {
    // The word may belong to the next field, so the scan goes back to this place if it is not a
    // zone.
    const ScanMark mark = mark_scan(s);
    std::int32_t n = 0;
    std::array<char, 4> word;
    sh2st1(s, n, word);
    const Zone* found = nullptr;
    if (n >= 1 && n <= 2) {
      // Codes are one or two capital letters, as the word is.
      const int at = (word[0] - 'A') * 27 + (n == 2 ? word[1] - 'A' + 1 : 0);
      if (const int i = kZoneIndex[static_cast<std::size_t>(at)]; i != 0) found = &kZones[i - 1];
    }
    if (found) {
      minutes = found->minutes;
      flag = found->daylight;
      ihr = found->code == "Z" ? 12 : 24;  // a zone's dates mean the end of the day
    } else {
      restore_scan(s, mark);
    }
  }
  shsava('P', 0, minutes);
  shsavs('P', 0, flag);
}

// ---- date and time codes ----
void sh3dt1(Scan& s, int kode, Date6& d) {
  if (!live(s) || kode < 1 || kode > 7) return;
  // Steps past the code letter to its first digit.
  shgetk(s);
  if (!live(s) || !is_digit(s.khar)) {
    abandon_with(s, 2);
    return;
  }
  // A two-digit year is placed relative to this date, because the loop below overwrites D.
  const Date6 before = d;
  // Codes for the hour or anything larger clear the minute and second, so an hour given alone
  // means the full hour. The hour itself is kept unless digits replace it.
  if (kode >= 3) d[kMinute] = d[kSecond] = 0;
  if (kode == 2) d[kSecond] = 0;
  // The fields a code carries, from its own downwards; -1 the century, -2 the two-digit year.
  static constexpr int kFields[] = {-1, -2, kMonth, kDay, kHour, kMinute, kSecond};
  std::int32_t century = -1, year = -1;
  // The code sets the first field and the digits given set the last. KODE 4 starts at the day, so
  // 1506 is day 15, hour 6, while 15 alone changes only the day.
  for (int i = 7 - kode; i < 7; ++i) {
    if (!live(s) || !is_digit(s.khar)) break;
    std::int32_t kod = 1, v = 0;
    sh2nu2(s, kod, v);
    if (kod == 0) return;
    const int f = kFields[i];
    if (f == -1) century = v;
    else if (f == -2) year = v;
    else d[static_cast<std::size_t>(f)] = v;
  }
  if (kode == 7 && century >= 0) {
    // A century alone keeps the last two digits of the present year.
    const std::int32_t yy = year >= 0 ? year : ((d[kYear] % 100) + 100) % 100;
    d[kYear] = century * 100 + yy;
  } else if (kode == 6 && year >= 0) {
    std::int32_t lc = -1, ly = year;
    sh4dt0(before[kYear] / 100, before[kYear] % 100, before[kMonth], before[kDay], lc, ly, d[kMonth], d[kDay]);
    d[kYear] = ly;
  }
  if (shcdat(d[kYear], d[kMonth], d[kDay]) != 0)
    abandon_with(s, 16);
  else if (shctim(d[kHour], d[kMinute], d[kSecond]) != 0)
    abandon_with(s, 17);
}

void sh3dt2(Scan& s, Date6& d) {
  if (!live(s)) return;
  shgetk(s);
  // One place more than the longest valid form of 7 digits, so an eighth digit is seen and refused
  // below.
  std::array<char, 8> digits{};
  std::int32_t n = 0;
  while (n < 8 && live(s) && is_digit(s.khar)) {
    char c = 0;
    std::int32_t before = n;
    sh2dt2(s, n, c);
    // Without a new digit the loop would not advance.
    if (n == before) break;
    digits[static_cast<std::size_t>(n - 1)] = c;
  }
  auto number = [&](int from, int count) {
    std::int32_t v = 0;
    for (int i = from; i < from + count; ++i) v = v * 10 + (digits[static_cast<std::size_t>(i)] - '0');
    return v;
  };
  std::int32_t lc = -1, ly = -1, doy = 0;
  // Three digits are the day of the year, five put a year before it, seven a century before that.
  // One or two digits are accepted as a day, with message 79.
  switch (n) {
    case 1:
    case 2:
      doy = number(0, n);
      sherr('W', 79, s);
      break;
    case 3: doy = number(0, 3); break;
    case 5:
      ly = number(0, 2);
      doy = number(2, 3);
      break;
    case 7:
      lc = number(0, 2);
      ly = number(2, 2);
      doy = number(4, 3);
      break;
    default: abandon_with(s, 16); return;
  }
  if (doy < 1 || doy > 366) {
    abandon_with(s, 16);
    return;
  }
  sh4dt2(d[kYear] / 100, d[kYear] % 100, d[kMonth], d[kDay], lc, ly, doy);
  if (lc >= 0 && ly >= 0 && ly <= 99) ly = lc * 100 + ly;
  // Day 366 passes the range check above but is valid only in a leap year, which is known only
  // now.
  if (!four_digit_ok(ly) || doy > year_length(ly)) {
    abandon_with(s, 16);
    return;
  }
  d[kYear] = ly;
  shgcal(doy, ly, d[kMonth], d[kDay]);
}

void sh3dt3(Scan& s, const Date6& explicit_date) {
  if (!live(s)) return;
  shgetk(s);
  std::array<std::int32_t, 7> g{};
  int n = 0;
  if (!read_groups(s, 6, g, n)) return;
  // read_groups stops after six groups, so a digit still waiting means the date is too long.
  if (n == 6 && live(s) && is_digit(s.khar)) {
    abandon_with(s, 80);
    return;
  }
  if (n < 2) {
    abandon_with(s, 19);
    return;
  }
  Date6 c{};
  std::int32_t lc = -1, ly = -1;
  int i = 0;
  // Groups are taken from the front: the century only with six, the year with five or more, then
  // month, day, hour and minute.
  if (n == 6) lc = g[static_cast<std::size_t>(i++)];
  if (n >= 5) ly = g[static_cast<std::size_t>(i++)];
  c[kMonth] = g[static_cast<std::size_t>(i++)];
  c[kDay] = g[static_cast<std::size_t>(i++)];
  if (n >= 3) {
    c[kHour] = g[static_cast<std::size_t>(i++)];
  } else {
    std::int32_t zone = 0;
    shsava('G', 0, zone);
    // The same default hour as in sh3tz0: noon when the offset is 0, else the end of the day.
    c[kHour] = zone == 0 ? 12 : 24;
  }
  if (n >= 4) c[kMinute] = g[static_cast<std::size_t>(i++)];
  // The missing year parts are placed relative to the explicit date, not the current date.
  sh4dt0(explicit_date[kYear] / 100, explicit_date[kYear] % 100, explicit_date[kMonth], explicit_date[kDay], lc, ly,
         c[kMonth], c[kDay]);
  c[kYear] = ly;
  if (shcdat(c[kYear], c[kMonth], c[kDay]) != 0)
    abandon_with(s, 16);
  else if (shctim(c[kHour], c[kMinute], c[kSecond]) != 0)
    abandon_with(s, 17);
  // Stored in local time; sh3adk changes it to Zulu time for each value.
  shsavk('P', 0, c);
}

void sh3dt4(Scan& s, char& kwal) {
  // KWAL tells the caller the outcome: the letter when accepted, blank when there is no qualifier,
  // '-' when a wrong character follows it. Only an accepted one is stored.
  kwal = ' ';
  if (!live(s)) return;
  // Only a letter can be a qualifier; with the table loaded, nothing else is asked of it.
  if (!is_upper(s.khar) && qualifier_table_loaded()) return;
  shqual(TableCmd::GetValue, s, kwal);
  if (!is_upper(kwal)) return;
  shgetk(s);
  if (live(s)) {
    const char c = s.khar;
    if (!(c == ' ' || c == '"' || c == '\'' || c == '/' || c == ',')) {
      sherr('A', 84, s);
      sh2nxd(s);
      kwal = '-';
      return;
    }
  }
  shsavq('P', 0, kwal);
}

void sh3dt5(Scan& s) {
  if (!live(s)) return;
  shgetk(s);
  // Stored as 0 for S and 1 for E; sh3adt converts values only when it is 0.
  std::int32_t units = -1;
  if (live(s) && s.khar == 'S') units = 0;
  if (live(s) && s.khar == 'E') units = 1;
  if (units < 0) {
    abandon_with(s, 22);
    return;
  }
  shsavd('P', 0, units);
  shgetk(s);
}

void sh3dt6(Scan& s) {
  if (!live(s)) return;
  shgetk(s);
  const char c = live(s) ? s.khar : ' ';
  std::int32_t code = 0;
  // The letter gives the base and up to two digits are added: H06 is stored as 1006. Two digits
  // cannot reach the next base.
  switch (c) {
    case 'S': code = 7000; break;
    case 'N': code = 0; break;
    case 'H': code = 1000; break;
    case 'D': code = 2000; break;
    case 'M': code = 3000; break;
    case 'Y': code = 4000; break;
    case 'Z':
      // Takes no number. The stored 5000 makes sh3add report message 32 when the duration code is
      // 5003.
      code = 5000;
      shgetk(s);
      shsavi('P', 0, code);
      return;
    default: abandon_with(s, 23); return;
  }
  shgetk(s);
  std::int32_t nd = 0, v = 0;
  sh2num(s, 2, nd, v);
  if (nd == 0) {
    abandon_with(s, 24);
    return;
  }
  code += v;
  shsavi('P', 0, code);
}

void sh3dt7(Scan& s, std::int32_t& iunit, std::int32_t& intval) {
  if (!live(s)) return;
  shgetk(s);
  switch (live(s) ? s.khar : ' ') {
    case 'S': iunit = kSeconds; break;
    case 'N': iunit = kMinutes; break;
    case 'H': iunit = kHours; break;
    case 'D': iunit = kDays; break;
    case 'M': iunit = kMonths; break;
    case 'Y': iunit = kYears; break;
    case 'E': iunit = kEndOfMonths; break;
    default:
      // -9999 marks the part that failed: the unit here, the interval below.
      iunit = -9999;
      abandon_with(s, 25);
      return;
  }
  shgetk(s);
  std::int32_t nd = 0, v = 0;
  // The interval may be negative: H-6 gives hours and -6.
  signed_number(s, 2, nd, v);
  if (nd == 0) {
    intval = -9999;
    abandon_with(s, 26);
    return;
  }
  intval = v;
}

void sh3dt8(Scan& s) {
  if (!live(s)) return;
  shgetk(s);
  // Each letter's position is its index in the offsets: years, months, days, hours, minutes,
  // seconds, ends of months. sh3ady and sh3adh rely on this order. C, at 7, has no place of its
  // own.
  static constexpr std::string_view kLetters = "YMDHNSEC";
  const std::size_t field = live(s) ? kLetters.find(s.khar) : std::string_view::npos;
  if (field == std::string_view::npos) {
    abandon_with(s, 27);
    return;
  }
  shgetk(s);
  std::int32_t nd = 0, v = 0;
  // Reads up to three digits though two are the limit, so a third is refused instead of being left
  // for the next field.
  signed_number(s, 3, nd, v);
  if (nd == 0 || nd > 2) {
    abandon_with(s, 28);
    return;
  }
  Offsets7 m{};
  // Only the named field changes here. dispatch clears all seven before calling, so there each
  // code starts from zero.
  shsavm('G', 0, m);
  if (field == 7)
    m[0] = v * 100;  // centuries are years
  else
    m[field] = v;
  shsavm('P', 0, m);
}

}  // namespace volmar::shef

// ---- exported ----
extern "C" void shcurd(int* yr, int* mo, int* da) {
  // The results pass through local variables, and the qualified call reaches the namespace's
  // routine rather than this one. The three pointers must be valid.
  std::int32_t y = 0, m = 0, d = 0;
  volmar::shef::shcurd(y, m, d);
  *yr = y;
  *mo = m;
  *da = d;
}
// The same entry under the name with a trailing underscore, for Fortran callers.
extern "C" void shcurd_(int* yr, int* mo, int* da) { shcurd(yr, mo, da); }
