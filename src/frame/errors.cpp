// Error and warning accounting of the print units, the print options and the
// end of a run: summary, removal of the process's temporary files, exit.
#include "frame/errors.hpp"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <ctime>
#include <span>
#include <string>
#include <vector>

#include "frame/clocks.hpp"
#include "frame/identity.hpp"
#include "frame/pages.hpp"
#include "frame/tokens.hpp"
#include "platform/os.hpp"
#include "platform/uio.hpp"
#include "volmar/errors.h"
#include "volmar/fixed_text.hpp"
#include "volmar/records.h"

namespace volmar::frame {

namespace {

constexpr int kSlots = 256;      // entries of the error table
constexpr int kPageUnits = 99;   // print units with page state
constexpr int kPageList = 1000;  // entries of a page list

std::int32_t unit_of(std::int32_t nunit) {
  if (nunit == INT32_MIN) return INT32_MAX;
  return nunit < 0 ? -nunit : nunit;
}

// Units 1..99 keep page state in UPAGEX; any other unit is printed on
// without pages, headers or line counts.
bool has_pages(std::int32_t u) { return u >= 1 && u <= kPageUnits; }

void count_lines(std::int32_t u, std::int32_t lines) {
  if (has_pages(u)) uline(u, lines);
}

// The current page of u, or 0 for a unit without page state.
std::int32_t page_of(std::int32_t u) { return has_pages(u) ? upagex_.NPSPAG[u - 1] : 0; }

// Starts a new page on u when `lines` more lines would not fit.
void keep_together(std::int32_t u, std::int32_t lines) {
  if (!has_pages(u)) return;
  std::int32_t r = 0;
  ulinel(u, lines, r);
  if (r > 0) upage(u);
}

int slot_count() { return std::clamp(uerorx_.MXUERR, 0, kSlots); }

// Slot (0-based) of unit u, or -1. A slot whose unit is 0 is free: unit 0
// never has one.
int find_slot(std::int32_t u) {
  if (u == 0) return -1;
  for (int i = 0; i < slot_count(); ++i)
    if (uerorx_.LUEROR[i] == u) return i;
  return -1;
}

// The first free slot (0-based), or -1 when the table is full.
int free_slot() {
  for (int i = 0; i < slot_count(); ++i)
    if (uerorx_.LUEROR[i] == 0) return i;
  return -1;
}

// A trace or debug line of the utilities: counted on ICMPRU, then written.
void trace(std::initializer_list<uio::Val> items) {
  uline(ucmdbx_.ICMPRU, 1);
  uio::write_list(ucmdbx_.ICMPRU, items);
}

// What differs between an error and a warning.
struct Kind {
  const char* name_enter;
  const char* name_exit;
  std::int32_t* counted;  // NERR / NWRN
  std::int32_t* total;    // NTERR / NTWRN
  const std::int32_t* limit;
  const char* fatal_format;
  const char* banner_format;
  const char* full_format;
  std::int32_t* capacity;  // MPGERR / MPGWRN
  std::int32_t* listed;    // NPGERR / NPGWRN
  std::int16_t (*pages)[kSlots];  // LPGERR / LPGWRN
  const char* page_label;
  std::int32_t code;
};

Kind error_kind() {
  return {"ENTER UEROR",
          "EXIT UEROR",
          uerorx_.NERR,
          uerorx_.NTERR,
          &uerorx_.MAXERR,
          "('+*** FATAL ERROR - MAXIMUM NUMBER OF ERRORS ALLOWED (', I4,') EXCEEDED.')",
          "('+*** ERROR')",
          "('0*** WARNING - IN UEROR - UNIT ',I2,' CANNOT HAVE ', 'ERRORS COUNTED BECAUSE MAXIMUM UNIT ', "
          "'IS ',I2,'.')",
          uerorx_.MPGERR,
          uerorx_.NPGERR,
          uerorx_.LPGERR,
          " LPGERR(LUNIT,I)=",
          8};
}

Kind warning_kind() {
  return {"ENTER UWARN",
          "EXIT UWARN",
          uerorx_.NWRN,
          uerorx_.NTWRN,
          &uerorx_.MAXWRN,
          "('+*** FATAL ERROR - MAXIMUM NUMBER OF WARNINGS ALLOWED (', I4,') EXCEEDED.')",
          "('+*** WARNING')",
          "('0*** WARNING - IN UEROR - UNIT ',I2,' CANNOT HAVE ', 'ERRORS COUNTED BECAUSE MAXIMUM UNIT IS ',"
          "I2,'.')",
          uerorx_.MPGWRN,
          uerorx_.NPGWRN,
          uerorx_.LPGWRN,
          " LPGWRN(LUNIT,I)=",
          4};
}

void raise_code(std::int32_t code) { uerorx_.MAXCDE = std::max(uerorx_.MAXCDE, code); }

// ueror and uwarn: one announcement, counted on the unit's slot.
void announce(const Kind& k, std::int32_t nunit, std::int32_t nlines, std::int32_t& number) {
  const std::int32_t u = unit_of(nunit);
  const std::int32_t n = unit_of(nlines);
  if (ucmdbx_.ICMTRC > 1) trace({k.name_enter});

  if (u == 0) {
    if (number >= 0) ++number;
    raise_code(k.code);
    return;
  }

  // The first page opens before anything is printed.
  if (has_pages(u) && upagex_.NPSPAG[u - 1] == 0) upage(nunit);

  int slot = find_slot(u);
  if (slot < 0) slot = free_slot();
  if (slot < 0) {
    count_lines(u, 2);
    uio::write(u, k.full_format, {u, uerorx_.MXUERR});
    // Not counted for the unit, but the run still cannot end clean.
    raise_code(k.code);
    if (ucmdbx_.ICMTRC > 1) trace({k.name_exit});
    return;
  }
  uerorx_.LUEROR[slot] = u;

  // The limit is tested before counting: the 501st announcement ends the run.
  if (*k.limit > 0 && k.total[slot] >= *k.limit) {
    count_lines(u, 2);
    uio::write(u, "('0')");
    for (int j = 0; j < std::max(uoptnx_.NOVPRT, 1); ++j) uio::write(u, k.fatal_format, {*k.limit});
    uerorx_.MAXCDE = 16;
    ustop(u, 0);
    return;
  }

  keep_together(u, nlines > 0 ? n + 1 : n);
  if (nlines > 0) {
    count_lines(u, 1);
    if (uoptnx_.NOVPRT > 0) uio::write(u, "(' ')");
  }
  if (uoptnx_.NOVPRT > 0) {
    // The base line, then the banner printed over it NOVPRT times so that it
    // comes out bold; the caller's first line ("+...") lands on it as well.
    if (nlines > 0) uio::write(u, "(' ')");
    for (int j = 0; j < uoptnx_.NOVPRT; ++j) uio::write(u, k.banner_format);
  }

  if (number >= 0) ++number;
  if (n > 0) count_lines(u, n);
  ++k.counted[slot];
  ++k.total[slot];
  if (ucmdbx_.ICMDBG > 1) {
    uline(ucmdbx_.ICMPRU, 1);
    uio::write(ucmdbx_.ICMPRU, "(' IUNIT=',I2,3X,'LP=',I2)", {u, uiox_.LP});
  }

  // Page list: each page once, in order of first occurrence; page 0 (no page
  // yet) is never listed, nor are unnumbered pages (NPSPAG -1).
  const std::int32_t page = page_of(u);
  if (has_pages(u) && page >= 0) {
    const int cap = std::clamp(k.capacity[slot], 0, kPageList);
    for (int e = 0; e < cap; ++e) {
      std::int16_t& entry = k.pages[e][slot];
      if (ucmdbx_.ICMDBG > 1)
        trace({"LUNIT=", slot + 1, " I=", e + 1, " IUNIT=", u, " NPSPAG(IUNIT)=", page, k.page_label,
               static_cast<std::int32_t>(entry)});
      if (entry == static_cast<std::int16_t>(page)) break;
      if (entry == 0) {
        entry = static_cast<std::int16_t>(page);
        ++k.listed[slot];
        break;
      }
    }
  }

  raise_code(k.code);
  if (ucmdbx_.ICMTRC > 1) trace({k.name_exit});
}

// The page list of one slot: 10 numbers a line, starting in column 74.
void print_page_list(std::int32_t u, const char* first_format, std::int32_t count,
                     const std::int16_t (*pages)[kSlots], int slot) {
  const int p = std::clamp(count, 0, kPageList);
  const int k = (p - 10) / 10 + (p % 10 != 0 ? 1 : 0);
  keep_together(u, k + 2);
  std::vector<std::int16_t> list(static_cast<std::size_t>(p));
  for (int e = 0; e < p; ++e) list[static_cast<std::size_t>(e)] = pages[e][slot];
  std::span<const std::int16_t> all(list);
  count_lines(u, 1);
  uio::write(u, first_format, {uio::Val::shorts(all.first(std::min(p, 10)))});
  for (int start = 10; start < p; start += 10) {
    count_lines(u, 1);
    uio::write(u, "(T74,10I5)", {uio::Val::shorts(all.subspan(start, std::min(10, p - start)))});
  }
}

}  // namespace

// Whole seconds from the clock reading (start_day, start_hms) to the reading
// (today, now_hms) taken just now, as the local clock sees them: across
// midnight, New Year and days of running, with daylight-saving changes taken
// into account. nhms_days receives now_hms with 240000 added per day passed,
// for the debug lines of the summaries.
std::int32_t elapsed_clock_seconds(std::int32_t start_day, std::int32_t start_hms, std::int32_t today,
                                   std::int32_t now_hms, std::int32_t& nhms_days) {
  nhms_days = now_hms;
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  int year = local.tm_year + 1900;
  if (local.tm_yday + 1 < today) --year;  // the reading was taken just before New Year
  auto moment = [](int y, std::int32_t yday, std::int32_t hms) {
    std::tm t{};
    t.tm_year = y - 1900;
    t.tm_mon = 0;
    t.tm_mday = yday;
    t.tm_hour = hms / 10000;
    t.tm_min = hms / 100 % 100;
    t.tm_sec = hms % 100;
    t.tm_isdst = -1;
    return std::mktime(&t);
  };
  // The start lies in the reading's year unless its day of the year is later
  // than today's: then the run crossed New Year.
  const int start_year = start_day > today ? year - 1 : year;
  const double e = std::difftime(moment(year, today, now_hms), moment(start_year, start_day, start_hms));
  const long days = std::lround(std::difftime(moment(year, today, 0), moment(start_year, start_day, 0)) / 86400.0);
  if (days > 0) nhms_days = now_hms + 240000 * static_cast<std::int32_t>(days);
  return static_cast<std::int32_t>(e);
}

void ueror(std::int32_t nunit, std::int32_t nlines, std::int32_t& numerr) {
  announce(error_kind(), nunit, nlines, numerr);
}

void uwarn(std::int32_t nunit, std::int32_t nlines, std::int32_t& numwrn) {
  announce(warning_kind(), nunit, nlines, numwrn);
}

void ustop(std::int32_t nunit, std::int32_t nstop) {
  const std::int32_t u = unit_of(nunit);
  const std::int32_t ipspag = has_pages(u) ? upagex_.IPSPAG[u - 1] : 0;
  if (ucmdbx_.ICMTRC > 0) trace({"*** ENTER USTOP :", " NUNIT=", nunit, " NSTOP=", nstop});
  if (ucmdbx_.ICMDBG > 0) {
    uline(ucmdbx_.ICMPRU, 1);
    uio::write(ucmdbx_.ICMPRU, "(' IPSPAG(IUNIT)=',I2,3X, 'IERPRT=',I2,3X, 'ICDPRT=',I2,3X, 'ITMPRT=',I2)",
               {ipspag, uerorx_.IERPRT, uerorx_.ICDPRT, utimrx_.ITMPRT});
  }

  const int slot = find_slot(u);
  const std::int32_t perr = slot >= 0 ? uerorx_.NPGERR[slot] : 0;
  const std::int32_t pwrn = slot >= 0 ? uerorx_.NPGWRN[slot] : 0;
  if (ipspag > 0) keep_together(u, 18 + (perr + 9) / 10 + (pwrn + 9) / 10);

  count_lines(u, 2);
  uio::write(u, "('0',132('*'))");

  if (slot >= 0) {
    if (uerorx_.NTERR[slot] > 0) ustopx_.ISTOPX = 8;
    if (uerorx_.NTWRN[slot] > 0) ustopx_.ISTOPX = 4;
    ustopx_.ISTOPX = std::max(ustopx_.ISTOPX, uerorx_.MAXCDE);
    if (uerorx_.IERPRT != 0) {
      count_lines(u, 2);
      uio::write(u, "('0',15X,'SUMMARY OF ERRORS AND WARNINGS PRINTED ON ', 'UNIT ',I2.2,' : ')", {u});
      count_lines(u, 1);
      uio::write(u, "(' ',23X,'TOTAL NUMBER OF ERRORS   = ',I3)", {uerorx_.NTERR[slot]});
      if (perr != 0 && uerorx_.NTERR[slot] != 0)
        print_page_list(u, "(' ',28X,'ERRORS   OCCURRED ON THE FOLLOWING ', 'PAGES :  ',10I5)", perr,
                        uerorx_.LPGERR, slot);
      count_lines(u, 1);
      uio::write(u, "(' ',23X,'TOTAL NUMBER OF WARNINGS = ',I3)", {uerorx_.NTWRN[slot]});
      if (pwrn != 0 && uerorx_.NTWRN[slot] != 0)
        print_page_list(u, "(' ',28X,'WARNINGS OCCURRED ON THE FOLLOWING ', 'PAGES :  ',10I5)", pwrn,
                        uerorx_.LPGWRN, slot);
    }
  }

  if (nstop > 0) ustopx_.ISTOPX = nstop;
  if (uerorx_.ICDPRT == 1) {
    count_lines(u, 2);
    uio::write(u, "('0',15X,'COMPLETION CODE = ',I2)", {ustopx_.ISTOPX});
  }

  if (utimrx_.ITMPRT != 0) {
    ucputm(-1, utimrx_.ITMELA, utimrx_.ITMTOT);
    const std::int32_t s = (utimrx_.ITMTOT + 50) / 100;
    count_lines(u, 2);
    uio::write(u, "('0',15X,'CPU   TIME USED = ',I4,' MINUTES,',1X, I2,' SECONDS')", {s / 60, s % 60});

    std::int32_t today = 0, now_hms = 0, ierr = 0;
    uclktm(today, now_hms, ierr);
    std::int32_t nhms = now_hms, e = 0;  // timers never started: no clock time
    if (utimrx_.ITMFIL > 0) e = elapsed_clock_seconds(utimrx_.ISTDAY, utimrx_.ISTHMS, today, now_hms, nhms);
    count_lines(u, 2);
    uio::write(u, "('0',15X,'CLOCK TIME USED = ',I4,' MINUTES,',1X, I2,' SECONDS')", {e / 60, e % 60});
    if (ucmdbx_.ICMDBG > 0) {
      uline(ucmdbx_.ICMPRU, 1);
      uio::write(ucmdbx_.ICMPRU,
                 "(' NHMS=',I8,3X,'IHMS=',I8,3X,'NETMIN=',I6,3X, 'NETSEC=',I6,3X,'ETUSD=',F8.2)",
                 {nhms, utimrx_.ISTHMS, e / 60, e % 60, static_cast<float>(e) / 60.0f});
    }
  }

  if (ipspag == 1) {
    count_lines(u, 2);
    uio::write(u,
               "('0',15X,'NUMBER OF PAGES PRINTED ON UNIT ',I2.2,' = ',I4, 10X, 'NUMBER OF LINES PRINTED ON "
               "UNIT ',I2.2,' = ',I6)",
               {u, std::max(upagex_.NPSPAG[u - 1], 0), u, upagex_.NPSNLT[u - 1]});
  }
  uio::write(u, "('0',132('*'))");  // counted as no line

  if (ucmdbx_.ICMDBG > 0) trace({"MAXCDE=", uerorx_.MAXCDE, " ISTOP=", unit_of(nstop), " ISTOPX=", ustopx_.ISTOPX});
  if (nstop != -1) ustop2();
  if (ucmdbx_.ICMTRC >= 1) trace({"*** EXIT USTOP :", " ISTOPX=", ustopx_.ISTOPX});
}

std::int32_t exit_status(std::int32_t istopx) {
  if (istopx <= 0) return 0;
  return istopx <= 255 ? istopx : 16;
}

void ustop2() {
  kudcln();
  uio::stop(exit_status(ustopx_.ISTOPX));
}

void kudcln() {
  uio::write_list(6, {"Cleaning up kud temporary files..."});
  kudclean();
}

std::int32_t kudclean() {
  const std::string suffix = process_suffix();
  std::string value;
  if (get_apps_defaults("HOME", value) != 0) return 1;
  if (get_apps_defaults("kud_fs5files", value) != 0) return 1;

  // The files are found and removed here rather than by "rm -f" through a
  // shell: only regular files of this user that carry this process's suffix.
  const std::array<std::string, 2> patterns = {"TEMP.*." + suffix, "mirk_tmp_file.*." + suffix};
  for (const std::string& name : platform::directory_entries("/tmp")) {
    bool ours = std::any_of(patterns.begin(), patterns.end(),
                            [&](const std::string& p) { return platform::matches_wildcard(p, name); });
    if (ours) platform::remove_own_regular_file("/tmp/" + name);
  }
  return 0;
}

void useto1(std::string_view option, std::int32_t& istat) {
  istat = 0;
  const std::int32_t lp = uiox_.LP;
  auto page_switch = [&](std::int32_t* member, std::int32_t value) {
    if (has_pages(lp)) member[lp - 1] = value;
  };
  struct Word {
    const char* word;
    std::int32_t* member;  // a switch, or a per-unit array indexed by LP
    bool per_unit;
    std::int32_t value;
  };
  const Word words[] = {
      {"PAGHDR", upagex_.IPSPAG, true, 1},      {"NOPAGHDR", upagex_.IPSPAG, true, -1},
      {"PAGNUM", upagex_.IPSPAG, true, 1},      {"NOPAGNUM", upagex_.IPSPAG, true, 0},
      {"LINCNT", upagex_.IPSLIN, true, 1},      {"NOLINCNT", upagex_.IPSLIN, true, 0},
      {"ERWRPR", &uerorx_.IERPRT, false, 1},    {"NOERWRPR", &uerorx_.IERPRT, false, 0},
      {"CONDPR", &uerorx_.ICDPRT, false, 1},    {"NOCONDPR", &uerorx_.ICDPRT, false, 0},
      {"TIMRPR", &utimrx_.ITMPRT, false, 1},    {"NOTIMRPR", &utimrx_.ITMPRT, false, 0},
      {"OVERPRINT", &uoptnx_.NOVPRT, false, 2}, {"NOOVERPRINT", &uoptnx_.NOVPRT, false, 0},
  };
  for (const Word& w : words) {
    if (!blank_padded_equal(option, w.word)) continue;
    if (w.per_unit)
      page_switch(w.member, w.value);
    else
      *w.member = w.value;
    return;
  }
  std::int32_t none = -1;
  uwarn(lp, 1, none);
  uio::write(lp, "('+*** WARNING - IN USETO1 - OPTION ',A, ' NOT RECOGNIZED.')", {option});
  istat = 1;
}

void usetop(std::int32_t ipage, std::int32_t ierwrn, std::int32_t icond, std::int32_t itime) {
  auto set = [](std::int32_t& member, std::int32_t value) {
    if (value == 0 || value == 1) member = value;
  };
  if (has_pages(uiox_.LP)) set(upagex_.IPSPAG[uiox_.LP - 1], ipage);
  set(uerorx_.IERPRT, ierwrn);
  set(uerorx_.ICDPRT, icond);
  set(utimrx_.ITMPRT, itime);
}

void usetps(std::int32_t npagsz, std::int32_t minval, std::int32_t maxval, std::int32_t& istat) {
  if (ucmdbx_.ICMTRC > 0) trace({"*** ENTER USETPS - NPAGSZ=", npagsz, " MINVAL=", minval, " MAXVAL=", maxval});
  istat = 0;
  if (minval > 0 && maxval > 0 && (npagsz < minval || npagsz > maxval)) {
    std::int32_t none = -1;
    ueror(uiox_.LP, 1, none);
    uio::write(uiox_.LP, "('+*** ERROR - IN USETPS - PAGESIZE ',I3, ' IS LESS THAN ',I3,' OR GREATER THAN ',I3,'.')",
               {npagsz, minval, maxval});
    istat = 1;
  } else {
    std::fill(std::begin(upagex_.NPSMLN), std::end(upagex_.NPSMLN), npagsz);
  }
  if (ucmdbx_.ICMTRC > 0) trace({"*** EXIT  USETPS - ISTAT=", istat});
}

}  // namespace volmar::frame

namespace vf = volmar::frame;

extern "C" {

void ueror_(const int32_t* nunit, const int32_t* nlines, int32_t* numerr) { vf::ueror(*nunit, *nlines, *numerr); }
void uwarn_(const int32_t* nunit, const int32_t* nlines, int32_t* numwrn) { vf::uwarn(*nunit, *nlines, *numwrn); }
void ustop_(const int32_t* nunit, const int32_t* nstop) { vf::ustop(*nunit, *nstop); }
void ustop2_(void) { vf::ustop2(); }
void kudcln_(void) { vf::kudcln(); }
void kudclean(int32_t* stat) { *stat = vf::kudclean(); }
void kudclean_(int32_t* stat) { *stat = vf::kudclean(); }
void useto1_(const char* option, int32_t* istat, size_t option_len) { vf::useto1({option, option_len}, *istat); }
void usetop_(const int32_t* ipage, const int32_t* ierwrn, const int32_t* icond, const int32_t* itime) {
  vf::usetop(*ipage, *ierwrn, *icond, *itime);
}
void usetps_(const int32_t* npagsz, const int32_t* minval, const int32_t* maxval, int32_t* istat) {
  vf::usetps(*npagsz, *minval, *maxval, *istat);
}

}  // extern "C"
