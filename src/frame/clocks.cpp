// Clocks and timers: process times, the local and UTC clock in the system's
// forms, CPU laps for the run timers, a stopwatch and a wait.
#include "frame/clocks.hpp"

#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <span>
#include <string>
#include <string_view>
#include <thread>

#include "frame/pages.hpp"
#include "platform/os.hpp"
#include "platform/uio.hpp"
#include "volmar/clocks.h"
#include "volmar/records.h"

namespace volmar::frame {
namespace {

// Readings are computed in 64 bits and handed out as 32-bit values that wrap.
std::int32_t wrap(std::int64_t v) { return static_cast<std::int32_t>(v); }

// Kept in 64 bits so that scaling ticks and adding user to system time happen at full width;
// narrowing is left to wrap at the point where a reading is handed out.
struct ProcessTimes {
  std::int64_t real, user, system;  // thousandths of a second
};

// Multiplying before dividing keeps the part below a second: at 100 ticks a second, 7 ticks give 7
// * 1000 / 100 = 70, while dividing first would give 0. One snapshot feeds the three values, so
// they belong to the same moment.
ProcessTimes process_times() {
  const platform::ProcessTicks t = platform::process_ticks();
  const std::int64_t tck = platform::ticks_per_second();
  auto ms = [tck](std::int64_t ticks) { return ticks * 1000 / tck; };
  return {ms(t.real), ms(t.user), ms(t.system)};
}

// The clock now, as local time or UTC. A leap second reads as 59.
std::tm now(bool utc) {
  const std::time_t t = std::time(nullptr);
  // The library hands back a pointer to storage it reuses, so the fields are copied out at once; a
  // later gmtime or localtime call would overwrite them.
  std::tm tm = *(utc ? std::gmtime(&t) : std::localtime(&t));
  if (tm.tm_sec > 59) tm.tm_sec = 59;
  return tm;
}

// Turns the library's offsets (years from 1900, month and day of year from 0) into the six-word
// form. 5 March 2023, 14:07:09 becomes 2023, 64, 3, 5, 1407, 900.
void store(const std::tm& tm, std::span<std::int32_t, 6> out) {
  out[0] = tm.tm_year + 1900;
  out[1] = tm.tm_yday + 1;
  out[2] = tm.tm_mon + 1;
  out[3] = tm.tm_mday;
  out[4] = tm.tm_hour * 100 + tm.tm_min;
  // The limit of 59 is applied here as well because udatld can pass a time that mktime built and
  // now never saw.
  out[5] = (tm.tm_sec > 59 ? 59 : tm.tm_sec) * 100;
}

// Trace line of a routine that the page layer calls while it starts a page:
// counted on ICMPRU without a page test, through uline2 or directly.
void trace_uline2() { uline2(ucmdbx_.ICMPRU, 1); }
void trace_direct() { count_trace_line(ucmdbx_.ICMPRU); }

}  // namespace

void getcpu(std::int32_t& cpu_thsdth_sec) {
  const ProcessTimes p = process_times();
  cpu_thsdth_sec = wrap(p.user + p.system);
}

void utim(std::int32_t& clk_thsdth, std::int32_t& usr_thsdth, std::int32_t& sys_thsdth) {
  const ProcessTimes p = process_times();
  clk_thsdth = wrap(p.real);
  usr_thsdth = wrap(p.user);
  sys_thsdth = wrap(p.system);
}

namespace {
// First and previous CPU readings, shared by every caller of urtimr.
bool have_first = false;
// have_first, not the -1, marks the unset state; both readings are set by the first urtimr call
// before they are used.
std::int32_t first_reading = -1, previous_reading = 0;
}  // namespace

// The first call sets the origin and returns 0 for both values. Readings of 120, 150 and 210 then
// give laps 0, 30, 60 and totals 0, 30, 90. Since the state is shared, a call from one place ends
// the lap that another place was timing.
void urtimr(std::int32_t& itlaps, std::int32_t& ittot) {
  std::int32_t cpu = 0;
  getcpu(cpu);
  // Thousandths are cut to hundredths before subtracting, so successive laps add up exactly to the
  // total; rounding each lap separately would let them drift apart.
  const std::int32_t reading = cpu / 10;
  if (!have_first) {
    have_first = true;
    first_reading = previous_reading = reading;
  }
  itlaps = wrap(std::int64_t{reading} - previous_reading);
  ittot = wrap(std::int64_t{reading} - first_reading);
  previous_reading = reading;
}

void ucputm(std::int32_t nunit, std::int32_t& itela, std::int32_t& ittot) {
  if (ucmdbx_.ICMTRC > 0) {
    trace_uline2();
    uio::write(ucmdbx_.ICMPRU, "(' *** ENTER UCPUTM - NUNIT=',I2)", {nunit});
  }
  // The shared timer advances just for a negative unit or LP itself. With 0 or another unit the
  // caller's ITELA and ITTOT are printed as they stand, so they must be set beforehand, and the
  // running lap is not disturbed.
  if (nunit < 0 || nunit == uiox_.LP) urtimr(itela, ittot);
  if (nunit >= 0) {
    const std::int32_t u = nunit == 0 ? uiox_.LP : nunit;
    // The leading 0 of the format is double-space carriage control, so the note takes two lines,
    // counted before it is written.
    uline2(u, 2);
    // The lap is printed without its sign, as it can go negative when the CPU reading wraps.
    // Widening first matters because the lowest 32-bit value has no positive counterpart.
    const float lap = static_cast<float>(itela < 0 ? -std::int64_t{itela} : itela) / 100.0f;
    const float total = static_cast<float>(ittot) / 100.0f;
    uio::write(u,
               "('0*** NOTE - ELAPSED CPU TIME IS ',F6.2,' SECONDS. ', 'TOTAL CPU TIME IS ',F6.2,' SECONDS.')",
               {lap, total});
  }
  if (ucmdbx_.ICMTRC > 0) {
    trace_uline2();
    // The third field shows the total in whole seconds.
    uio::write(ucmdbx_.ICMPRU, "(' *** EXIT UCPUTM - ITMELA=',I5,3X,'ITMTOT=',I6,3X, 'ITMRUN=',I4)",
               {itela, ittot, ittot / 100});
  }
}

void uclktm(std::int32_t& julday, std::int32_t& nhrmns, std::int32_t& ierr) {
  if (ucmdbx_.ICMTRC > 0) {
    trace_direct();
    uio::write(ucmdbx_.ICMPRU, "(' *** ENTER UCLKTM')");
  }
  std::int32_t imon, iday, iyear, ihrmin, isec;
  udatei(imon, iday, iyear, ihrmin, isec, julday, ierr);
  // Joins hhmm and hundredths of seconds into HHMMSS: 1407 and 900 give 140000 + 700 + 9 = 140709.
  nhrmns = (ihrmin / 100) * 10000 + (ihrmin % 100) * 100 + isec / 100;
  if (ucmdbx_.ICMDBG > 0) {
    trace_direct();
    uio::write(ucmdbx_.ICMPRU, "(' *** IN UCLKTM : JULDAY=',I4,3X,'NHRMNS=',I8)", {julday, nhrmns});
  }
}

void udatei(std::int32_t& imon, std::int32_t& iday, std::int32_t& iyear, std::int32_t& ihrmin, std::int32_t& isec,
            std::int32_t& juldat, std::int32_t& istat) {
  if (ucmdbx_.ICMTRC > 0) {
    trace_direct();
    uio::write(ucmdbx_.ICMPRU, "(' *** ENTER UDATEI')");
  }
  istat = 0;
  std::array<std::int32_t, 6> t{};
  // One udatl call supplies all the fields, so date and time cannot come from different sides of
  // midnight. The array runs year, day of year, month, day, hhmm, seconds * 100, hence the crossed
  // indexes below.
  udatl(t);
  imon = t[2];
  iday = t[3];
  iyear = t[0];
  ihrmin = t[4];
  isec = t[5];
  juldat = t[1];
  if (ucmdbx_.ICMDBG > 0) {
    trace_direct();
    uio::write(ucmdbx_.ICMPRU,
               "(' IMON=',I2,'   IDAY=',I2,'   IYEAR=', I4,'   IHRMIN=',I4,'    ISEC=',I4,'   JULDAT=',I4)",
               {imon, iday, iyear, ihrmin, isec, juldat});
  }
  if (ucmdbx_.ICMTRC > 0) {
    trace_direct();
    uio::write(ucmdbx_.ICMPRU, "(' *** EXIT UDATEI')");
  }
}

void udatc1(FixedText month, FixedText day, FixedText year, FixedText time) {
  if (ucmdbx_.ICMTRC > 0) {
    trace_uline2();
    uio::write(ucmdbx_.ICMPRU, "(' *** ENTER UDATC1')");
  }
  std::array<std::int32_t, 6> t{};
  udatl(t);
  auto span = [](FixedText f) { return std::span<char>(f.data(), f.size()); };
  // The .2 and .4 in the formats force leading zeros: March gives 03 and five past nine gives
  // 0905.
  uio::write_to(span(month), "(I2.2)", {t[2]});
  uio::write_to(span(day), "(I2.2)", {t[3]});
  uio::write_to(span(year), "(I4.4)", {t[0]});
  uio::write_to(span(time), "(I4.4)", {t[4]});
  if (ucmdbx_.ICMDBG > 0) {
    trace_uline2();
    uio::write(ucmdbx_.ICMPRU, "(' MONTH=',A,'   DAY=',A,'   YEAR=',A, '   TIME=',A)",
               {month.view(), day.view(), year.view(), time.view()});
  }
  if (ucmdbx_.ICMTRC > 0) {
    trace_uline2();
    uio::write(ucmdbx_.ICMPRU, "(' *** EXIT UDATC1')");
  }
}

void udsecs(std::int32_t nhms, std::int32_t& nsecs) {
  // Splits by integer division: 140709 gives 14, 7 and 9, hence 50400 + 420 + 9 = 50829 seconds.
  // Minutes or seconds above 59 are simply added in, so 7590 counts as 75 minutes and 90 seconds,
  // 4590 in all.
  const std::int64_t h = nhms / 10000, m = nhms / 100 - 100 * h, s = nhms - 100 * (nhms / 100);
  nsecs = wrap(3600 * h + 60 * m + s);
  if (ucmdbx_.ICMTRC > 0) {
    trace_direct();
    uio::write(ucmdbx_.ICMPRU,
               "(' *** EXIT UDSECS : NHMS=',I6,3X,'NHR=',I2,3X,'NMIN=',I2, 3X,'NSEC=',I2,3X,'NSECS=',I6)",
               {nhms, h, m, s, nsecs});
  }
}

void datim2(FixedText time_out) {
  // Fixed English month names: the locale's names would change the header.
  static constexpr std::array<const char*, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const std::tm tm = now(false);
  char buf[64];
  // The day is blank-padded to two columns, so a four-digit year makes exactly 27 characters and
  // the NUL is the 28th. The hundredths are a literal .00 because the clock structure holds whole
  // seconds.
  std::snprintf(buf, sizeof buf, " %s %2d, %d - %02d:%02d:%02d.00", kMonths[static_cast<std::size_t>(tm.tm_mon)],
                tm.tm_mday, tm.tm_year + 1900, tm.tm_hour, tm.tm_min, tm.tm_sec);
  std::array<char, 28> text{};
  std::string_view(buf).copy(text.data(), 27);
  text[27] = '\0';
  // A shorter text receives the leading part without the NUL; in a longer one the characters after
  // the 28th are left untouched.
  const std::size_t n = time_out.size() < text.size() ? time_out.size() : text.size();
  std::string_view(text.data(), n).copy(time_out.data(), n);
}

// All six values come from one clock reading. Seconds are whole here, not multiplied by 100 as in
// the udatl array.
void ddrmcl(std::int32_t& y1, std::int32_t& m1, std::int32_t& d1, std::int32_t& h1, std::int32_t& n1,
            std::int32_t& s1) {
  const std::tm tm = now(false);
  y1 = tm.tm_year + 1900;
  m1 = tm.tm_mon + 1;
  d1 = tm.tm_mday;
  h1 = tm.tm_hour;
  n1 = tm.tm_min;
  s1 = tm.tm_sec;
}

void ddrmjl(std::int32_t& j1, std::int32_t& y1, std::int32_t& h1, std::int32_t& n1, std::int32_t& s1) {
  const std::tm tm = now(false);
  j1 = tm.tm_yday + 1;
  y1 = tm.tm_year + 1900;
  h1 = tm.tm_hour;
  n1 = tm.tm_min;
  s1 = tm.tm_sec;
}

void udatl(std::span<std::int32_t, 6> time_out) { store(now(false), time_out); }
void udatg(std::span<std::int32_t, 6> time_out) { store(now(true), time_out); }

// Word 2, the day of year, is not read on input; month and day decide and it is recomputed. Year
// 2023, month 1, day 32, time 1475 comes back as 1 February, day of year 32, time 1515.
void udatld(std::span<std::int32_t, 7> time_out) {
  std::tm tm{};
  if (time_out[0] != 0) {
    // Out-of-range fields carry into the next larger one; the zone rules decide daylight saving.
    tm.tm_year = time_out[0] - 1900;
    tm.tm_mon = time_out[2] - 1;
    tm.tm_mday = time_out[3];
    tm.tm_hour = time_out[4] / 100;
    tm.tm_min = time_out[4] % 100;
    tm.tm_sec = time_out[5] / 100;
    // A negative flag makes mktime work out daylight saving itself; 0 would declare the fields
    // standard time and move a summer time by the daylight offset.
    tm.tm_isdst = -1;
    // Called for its side effect: it rewrites the fields in place and fills in the day of year and
    // daylight flag that are stored below.
    std::mktime(&tm);
  } else {
    tm = now(false);
  }
  store(tm, time_out.first<6>());
  time_out[6] = tm.tm_isdst;
}

namespace {
// The stopwatch: started flag and begin, previous and second-previous readings.
struct Reading {
  std::int32_t real = 0, user = 0, system = 0;
};
bool watch_started = false;
// watch_prev is the latest reading taken. A lap is watch_prev minus watch_prev2, a total is
// watch_prev minus watch_begin.
Reading watch_begin, watch_prev, watch_prev2;

// The known flag separates an unrecognised clock letter from a clock that really reads 0.
std::int64_t clock_of(const Reading& r, char which, bool& known) {
  known = true;
  switch (which) {
    case 'R': return r.real;
    case 'U': return r.user;
    case 'S': return r.system;
    case 'C': return std::int64_t{r.user} + r.system;
    default: known = false; return 0;
  }
}
}  // namespace

// The command is decoded by the letters in positions 1, 4, 7 and 10. SetGetLapCpu takes a reading
// (S), returns a value (G), measures from the reading before (L) and uses user plus system time
// (C). An unrecognised letter in position 7 or 10 leaves NTIM at 0.
void utimf(std::string_view cmd, FixedText stmt, std::int32_t iun, std::int32_t& ntim) {
  ntim = 0;
  std::array<char, 12> c{};
  // Copying to a fixed 12-character array lets every position be tested even when the command is
  // shorter.
  FixedText{c.data(), c.size()}.assign(cmd);
  // The first call of the process always starts the stopwatch.
  if (!watch_started) {
    // This replaces the first six characters, so whatever the first call asked for, it sets the
    // origin and returns 0 without writing any text.
    std::string_view("SetBeg").copy(c.data(), 6);
    watch_started = true;
  }
  if (c[0] == 'S') {
    Reading r;
    utim(r.real, r.user, r.system);
    if (c[3] == 'B') {
      watch_begin = watch_prev = watch_prev2 = r;
    } else {
      // The old reading must move down before the new one replaces it, or each lap would be 0.
      watch_prev2 = watch_prev;
      watch_prev = r;
    }
  }
  // Without a leading S no reading is taken, so repeated queries return the same value from the
  // stored readings.
  const char op = c[3];
  if (op == 'G' || op == 'W' || op == 'O') {
    const Reading* from = c[6] == 'L' ? &watch_prev2 : c[6] == 'T' ? &watch_begin : nullptr;
    bool known_to = false, known_from = false;
    if (from) {
      const std::int64_t to = clock_of(watch_prev, c[9], known_to);
      const std::int64_t base = clock_of(*from, c[9], known_from);
      // Wrapping the difference cancels a wrap of the clock between readings: from 2147483600 to
      // -2147483600 the difference is -4294967200, which wraps to 96.
      if (known_to && known_from) ntim = wrap(to - base);
    }
  }
  if (op == 'W' || op == 'O') {
    const std::string text = stopwatch_text(ntim);
    if (op == 'W' && iun >= 0)
      uio::write(iun, "(A,A)", {stmt.view(), text}, uio::kAll);  // a failed write is ignored
    else if (op == 'O' && stmt.size() > 0)
      stmt.assign(text);
  }
}

// Hundredths are cut, not rounded: 75250 splits into 75 seconds and 25 hundredths, then 1 minute
// and 15 seconds. Both layouts fill 12 columns, so seconds line up with or without minutes.
std::string stopwatch_text(std::int32_t ntim) {
  std::int32_t s = ntim / 1000;
  const std::int32_t h = (ntim - 1000 * s) / 10;
  const std::int32_t m = s / 60;
  s -= 60 * m;
  std::string text(12, ' ');
  if (m <= 0 || m > 9999)
    uio::write_to(text, "(5X,I3,'.',I2.2,'s')", {s, h});
  else
    uio::write_to(text, "(I4,'m',I3,'.',I2.2,'s')", {m, s, h});
  return text;
}

void uwait(std::int32_t noftu) {
  // Slept in the process, without a shell. A count that the 8-column form
  // cannot hold, or a negative one, returns at once.
  if (noftu <= 0 || noftu > 99999999) return;
  // Blocks the calling thread for at least this long.
  std::this_thread::sleep_for(std::chrono::seconds(noftu));
}

}  // namespace volmar::frame

using namespace volmar::frame;

extern "C" {
// The entries with a trailing underscore follow the Fortran convention: arguments arrive by
// address and must point to real storage.
void getcpu_(std::int32_t* cpu_thsdth_sec) { getcpu(*cpu_thsdth_sec); }
void utim(std::int32_t* clk, std::int32_t* usr, std::int32_t* sys) { volmar::frame::utim(*clk, *usr, *sys); }
void utim_(std::int32_t* clk, std::int32_t* usr, std::int32_t* sys) { volmar::frame::utim(*clk, *usr, *sys); }
void urtimr_(std::int32_t* itlaps, std::int32_t* ittot) { urtimr(*itlaps, *ittot); }
void ucputm_(const std::int32_t* nunit, std::int32_t* itela, std::int32_t* ittot) { ucputm(*nunit, *itela, *ittot); }
void uclktm_(std::int32_t* julday, std::int32_t* nhrmns, std::int32_t* ierr) { uclktm(*julday, *nhrmns, *ierr); }
void udatei_(std::int32_t* imon, std::int32_t* iday, std::int32_t* iyear, std::int32_t* ihrmin, std::int32_t* isec,
             std::int32_t* juldat, std::int32_t* istat) {
  udatei(*imon, *iday, *iyear, *ihrmin, *isec, *juldat, *istat);
}
// Fortran passes the lengths of character arguments by value after all the others, in the order of
// the texts.
void udatc1_(char* month, char* day, char* year, char* time, std::size_t month_len, std::size_t day_len,
             std::size_t year_len, std::size_t time_len) {
  udatc1({month, month_len}, {day, day_len}, {year, year_len}, {time, time_len});
}
void udsecs_(const std::int32_t* nhms, std::int32_t* nsecs) { udsecs(*nhms, *nsecs); }
// The C entry's caller holds 28 characters; the Fortran entry gets at most its hidden length.
void datim2(char* time_out) { volmar::frame::datim2({time_out, 28}); }
void datim2_(char* time_out, std::size_t time_out_len) { volmar::frame::datim2({time_out, time_out_len}); }
void ddrmcl(std::int32_t* y1, std::int32_t* m1, std::int32_t* d1, std::int32_t* h1, std::int32_t* n1,
            std::int32_t* s1) {
  volmar::frame::ddrmcl(*y1, *m1, *d1, *h1, *n1, *s1);
}
void ddrmcl_(std::int32_t* y1, std::int32_t* m1, std::int32_t* d1, std::int32_t* h1, std::int32_t* n1,
             std::int32_t* s1) {
  volmar::frame::ddrmcl(*y1, *m1, *d1, *h1, *n1, *s1);
}
void ddrmjl_(std::int32_t* j1, std::int32_t* y1, std::int32_t* h1, std::int32_t* n1, std::int32_t* s1) {
  ddrmjl(*j1, *y1, *h1, *n1, *s1);
}
void udatl(std::int32_t* time_out) { volmar::frame::udatl(std::span<std::int32_t, 6>(time_out, 6)); }
void udatl_(std::int32_t* time_out) { volmar::frame::udatl(std::span<std::int32_t, 6>(time_out, 6)); }
void udatg_(std::int32_t* time_out) { udatg(std::span<std::int32_t, 6>(time_out, 6)); }
// The caller's array must hold seven words, one more than for udatl_ and udatg_, and is both input
// and output.
void udatld_(std::int32_t* time_out) { udatld(std::span<std::int32_t, 7>(time_out, 7)); }
void utimf_(const char* cmd, char* stmt, const std::int32_t* iun, std::int32_t* ntim, std::size_t cmd_len,
            std::size_t stmt_len) {
  utimf({cmd, cmd_len}, {stmt, stmt_len}, *iun, *ntim);
}
void uwait_(const std::int32_t* noftu) { uwait(*noftu); }
}
