// The single-print-unit family: titled pages on LP of UIOX, line counting
// (print first, then count), error and warning accounting with page lists,
// limits and completion codes, debug codes, clock seconds and CPU-time notes.
//
// Client-set limits are never trusted for indexing: the page lists hold 500
// pages and the debug table 20 codes, whatever MPGERR, MPGWRN or NSDBUG say.
#include "shared/printunit.hpp"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <span>

#include "cardio/fieldreader.hpp"
#include "cardio/strings.hpp"
#include "frame/clocks.hpp"
#include "platform/uio.hpp"
#include "volmar/printunit.h"
#include "volmar/records.h"
#include "volmar/shared_records.h"

namespace volmar::shared {

namespace {

constexpr int kPageList = 500;  // slots of LPGERR and LPGWRN
constexpr int kCodes = 20;      // entries of the debug tables

bool ending = false;

std::int32_t lp() { return uiox_.LP; }

// A trace line of the family: printed on IOSDBG, then counted there.
void trace(std::string_view fmt, std::initializer_list<uio::Val> items = {}) {
  uio::write(sudbgx_.IOSDBG, fmt, items);
  suline(sudbgx_.IOSDBG, 1);
}

void trace_list(std::initializer_list<uio::Val> items) {
  uio::write_list(sudbgx_.IOSDBG, items);
  suline(sudbgx_.IOSDBG, 1);
}

// suline's own trace lines count on LP directly, without a page test.
void suline_trace(std::string_view fmt, std::initializer_list<uio::Val> items = {}) {
  uio::write(sudbgx_.IOSDBG, fmt, items);
  if (sudbgx_.IOSDBG == lp()) {
    ++supagx_.NPSNLN;
    ++supagx_.NPSNLT;
    ++supagx_.NPSNLR;
  }
}

bool blank(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c == ' ' || c == '\0'; });
}

// ---- titles --------------------------------------------------------------------

// "Aug 15, 2026 @ 09.05": month to minutes of the clock text, the hyphen an
// "@", the colon a ".", blank digits of hours and minutes zero-filled.
std::array<char, 20> title_date() {
  std::array<char, 28> clock{};
  frame::datim2(FixedText(clock));
  std::array<char, 20> date{};
  date.fill(' ');
  cardio::substr(std::string_view(clock.data(), 27), 2, 20, FixedText(date), 1);
  FixedText d(date);
  d.col(14) = '@';
  d.col(18) = '.';
  for (int c : {16, 17, 19, 20})
    if (d.col(c) == ' ') d.col(c) = '0';
  return date;
}

void print_title(bool with_page) {
  std::array<char, 8> user{};
  supage2(FixedText(user));
  const std::array<char, 20> date = title_date();
  const uio::Val name = std::string_view(upvrsx_.PGMNAM, 8), version = std::string_view(upvrsx_.PGMVRN, 10),
                 vdate = std::string_view(upvrsx_.PGMVRD, 8), who = std::string_view(user.data(), 8),
                 when = std::string_view(date.data(), 20);
  if (with_page)
    uio::write(lp(),
               "('1VOLMAR FORECAST SYSTEM - PROGRAM ',A8,1X,'(VERSION: ',A10,' - ',A8,')',3X,'USER=',A8,3X,"
               "'DATE=',A20,5X,'PAGE=',I4)",
               {name, version, vdate, who, when, supagx_.NPSPAG});
  else
    uio::write(lp(),
               "('1VOLMAR FORECAST SYSTEM - PROGRAM ',A8,2X,'(VERSION: ',A10,' - ',A8,')',3X,'USER=',A8,3X,"
               "'DATE=',A20)",
               {name, version, vdate, who, when});
}

// ---- errors and warnings ---------------------------------------------------------

// What differs between an error and a warning.
struct Kind {
  const char *enter, *exit;
  std::int32_t &count, &total, &run;
  std::int32_t& capacity;
  std::int32_t& listed;
  std::span<std::int16_t, kPageList> pages;
  std::int32_t code;
  const std::int32_t& limit;
  const char* fatal_format;          // on LP
  const char* console_format;        // on the console log
  const char *enter_reporter, *exit_reporter;
  const char* banner_format;
};

Kind error_kind() {
  return {"ENTER SUEROR", "EXIT SUEROR", suerrx_.NERR, suerrx_.NTERR, suerrx_.NRERR, suerrx_.MPGERR,
          suerrx_.NPGERR, suerrx_.LPGERR, 8, suoptx_.IOPMXE,
          "('+*** FATAL ERROR - MAXIMUM NUMBER OF ERRORS ALLOWED (',I4,') EXCEEDED. PROGRAM EXECUTION STOPPED.')",
          "(' *** FATAL ERROR - MAXIMUM NUMBER OF ERRORS ALLOWED (',I4,') EXCEEDED. PROGRAM EXECUTION STOPPED.')",
          "(' *** ENTER SUERRS')", "(' *** EXIT SUERRS')", "('+*** ERROR')"};
}

Kind warning_kind() {
  return {"ENTER SUWARN", "EXIT SUWARN", suerrx_.NWARN, suerrx_.NTWARN, suerrx_.NRWARN, suerrx_.MPGWRN,
          suerrx_.NPGWRN, suerrx_.LPGWRN, 4, suoptx_.IOPMXW,
          "('+*** FATAL ERROR - MAXIMUM NUMBER OF WARNINGS ALLOWED (',I4,') EXCEEDED. PROGRAM EXECUTION STOPPED.')",
          "('+*** FATAL ERROR - MAXIMUM NUMBER OF WARNINGS ALLOWED (',I4,') EXCEEDED. PROGRAM EXECUTION STOPPED.')",
          "(' *** ENTER SUWRNS')", "(' *** EXIT SUWRNS')", "('+*** WARNING')"};
}

void raise_codes(std::int32_t code) {
  suerrx_.ICMCDE = std::max(suerrx_.ICMCDE, code);
  suerrx_.KLCODE = std::max(suerrx_.KLCODE, code);
}

// Counts one and enters the current page in the list: each page once, in
// order of first occurrence; page 0 matches the first free slot and is never
// entered.
void count(const Kind& k) {
  ++k.count;
  ++k.total;
  ++k.run;
  const int slots = std::clamp(k.capacity, 0, kPageList);
  for (int i = 0; i < slots; ++i) {
    if (k.pages[i] == supagx_.NPSPAG) break;
    if (k.pages[i] == 0) {
      k.pages[i] = static_cast<std::int16_t>(supagx_.NPSPAG);
      ++k.listed;
      break;
    }
  }
}

void announce(const Kind& k) {
  if (sudbgx_.ISTRCE > 2) trace_list({k.enter});
  count(k);
  raise_codes(k.code);
  if (k.total > k.limit) {
    uio::write(lp(), "('0')");
    suline(lp(), 1);
    const int times = suoptx_.IOPOVP == 1 ? 3 : 1;
    for (int j = 0; j < times; ++j) uio::write(lp(), k.fatal_format, {k.limit});
    suline(lp(), 0);
    if (suoptx_.IOPCLG[0] == 1) uio::write(suoptx_.IOPCLG[1], k.console_format, {k.limit});
    suerrx_.ICMCDE = 16;
    suerrx_.KLCODE = 16;
    // Ending the run may report errors of its own: they do not end it again.
    if (!run_is_ending()) suend();
  }
  if (sudbgx_.ISTRCE > 2) trace_list({k.exit});
}

void report(const Kind& k, void (*counter)(), std::int32_t iunit, std::int32_t nlines, std::int32_t& number) {
  if (sudbgx_.ISTRCE > 2) trace(k.enter_reporter);
  counter();
  if (iunit != 0 && suoptx_.IOPOVP != 0) {
    if (sudbgx_.ISTRCE > 2) uio::write(iunit, "(' ')");
    uio::write(iunit, k.banner_format);
    uio::write(iunit, k.banner_format);
  }
  if (number >= 0) ++number;
  if (iunit > 0 && nlines > 0) suline(iunit, nlines);
  if (sudbgx_.ISTRCE > 2) trace(k.exit_reporter);
}

}  // namespace

// ---- pages and lines ---------------------------------------------------------------

void supage() {
  if (supagx_.NPSPAG != 0 && supagx_.NPSNLN == 3) return;  // the page holds only its title block
  ++supagx_.NPSPAG;
  supagx_.NPSNLN = 0;
  switch (suoptx_.IOPTLE) {
    case 0:
      uio::write(lp(), "('1')");
      supagx_.NPSNLN = 1;
      break;
    case 1:
      uio::write(lp(), "('1',T125,'PAGE=',I4)", {supagx_.NPSPAG});
      uio::write(lp(), "('0')");
      supagx_.NPSNLN = 3;
      break;
    case 2:
    case 3:
      print_title(suoptx_.IOPTLE == 2);
      uio::write(lp(), "('0')");
      supagx_.NPSNLN = 3;
      break;
    default: {
      // The option goes back to 0 before the report, so that the pages the
      // report may start are plain ones, whatever the page length.
      const std::int32_t given = suoptx_.IOPTLE;
      suoptx_.IOPTLE = 0;
      uio::write(lp(), "('1')");
      suline(lp(), 1);
      uio::write(lp(), "('0*** ERROR - IN SUPAGE - ',I2,' IS AN INVALID TITLE ','OPTION VALUE. TITLE OPTION SET TO 0.')",
                 {given});
      std::int32_t numerr = 0;
      suerrs(lp(), 2, numerr);
      break;
    }
  }
  supagx_.IPSNWP = 1;
}

void supage2(FixedText userid) {
  const std::size_t n = std::min<std::size_t>(userid.size(), 8);
  std::fill_n(userid.data(), userid.size(), ' ');
  std::copy_n(upagex_.PUSRID, n, userid.data());
}

void suline(std::int32_t nunit, std::int32_t lines) {
  if (sudbgx_.ISTRCE > 5)
    suline_trace("(' ENTER SULINE : NUNIT=',I3,3X,'NPSNLN=',I3,3X,'LINES=',I3,3X,'NPSMLN=',I3,3X,'LP=',I3)",
                 {nunit, supagx_.NPSNLN, lines, supagx_.NPSMLN, lp()});
  if (nunit == lp()) {
    supagx_.NPSNLN += lines;
    supagx_.NPSNLT += lines;
    supagx_.NPSNLR += lines;
    supagx_.IPSNWP = 0;
  }
  // The next block of the same size must fit too; the test runs for any unit.
  if (supagx_.NPSNLN + lines > supagx_.NPSMLN) supage();
  if (sudbgx_.ISTRCE > 5) suline_trace("(' EXIT SULINE')");
}

std::int32_t isleft(std::int32_t nlines) {
  const std::int32_t left = supagx_.NPSNLN + nlines > supagx_.NPSMLN ? 1 : 0;
  if (sudbgx_.ISTRCE > 0 || isbug("SYS ") > 0)
    uio::write_list(sudbgx_.IOSDBG, {" EXIT ISLEFT -", " NPSNLN=", supagx_.NPSNLN, " NLINES=", nlines, " NPSMLN=",
                                     supagx_.NPSMLN, " ISLEFT=", left});
  return left;
}

std::int32_t isnwpg(std::int32_t nunit) {
  const std::int32_t fresh = nunit == lp() && supagx_.IPSNWP == 1 ? 1 : 0;
  if (sudbgx_.ISTRCE > 1 || isbug("SYS ") > 1)
    trace_list({" EXIT ISNWPG -", " NUNIT=", nunit, " LP=", lp(), " IPSNWP=", supagx_.IPSNWP, " ISNWPG=", fresh});
  return fresh;
}

// ---- errors and warnings ---------------------------------------------------------

void sueror() { announce(error_kind()); }
void suwarn() { announce(warning_kind()); }

void sufatl() {
  if (sudbgx_.ISTRCE > 2) trace_list({"ENTER SUFATL"});
  count(error_kind());
  raise_codes(16);
  if (sudbgx_.ISTRCE > 2) trace_list({"EXIT SUFATL"});
}

void suerrs(std::int32_t iunit, std::int32_t nlines, std::int32_t& numerr) {
  report(error_kind(), sueror, iunit, nlines, numerr);
}

void suwrns(std::int32_t iunit, std::int32_t nlines, std::int32_t& numwrn) {
  report(warning_kind(), suwarn, iunit, nlines, numwrn);
}

bool run_is_ending() { return ending; }
void mark_run_ending() { ending = true; }

// ---- debug codes, clock seconds, CPU time, card images ------------------------------

std::int32_t isbug(std::string_view code) {
  if (sudbgx_.ISALL != 0) return sudbgx_.ISDBGL > 0 ? sudbgx_.ISDBGL : 1;
  std::array<char, 4> want;
  want.fill(' ');
  std::copy_n(code.data(), std::min<std::size_t>(code.size(), 4), want.data());
  const int n = std::clamp(sudbgx_.NSDBUG, 0, kCodes);
  for (int j = 0; j < n; ++j) {
    if (!std::equal(want.begin(), want.end(), sudbgx_.SDBUG[j])) continue;
    if (sudbgx_.ISDRTN != 0 && !blank(std::string_view(sudbgx_.SDRTN2[j], 8))) return 0;
    return sudbgx_.ISLDBG[j];
  }
  return 0;
}

void susecs(std::int32_t nhms, std::int32_t& nsecs) {
  const std::int32_t hh = nhms / 10000;
  const std::int32_t mm = nhms / 100 - 100 * hh;
  const std::int32_t ss = nhms - 100 * (nhms / 100);
  nsecs = 3600 * hh + 60 * mm + ss;
  if (sudbgx_.ISTRCE > 0)
    trace("(' EXIT SUSECS : NHMS=',I6,3X,'NHR=',I2,3X,'NMIN=',I2,3X,     'NSEC=',I2,3X,'NSECS=',I6)",
          {nhms, hh, mm, ss, nsecs});
}

void sutimr(std::int32_t nunit, std::int32_t& itela, std::int32_t& ittot) {
  if (sudbgx_.ISTRCE > 0) trace("(' *** ENTER SUTIMR - NUNIT=',I2)", {nunit});
  if (nunit < 0 || nunit == uio_.LP) {
    frame::urtimr(itela, ittot);
    sutmrx_.ITMELA = itela;
    sutmrx_.ITMTOT = ittot;
    sutmrx_.ITMRUN += itela;
  }
  if (nunit >= 0) {
    const std::int32_t unit = nunit == 0 ? uio_.LP : nunit;
    const float elapsed =
        itela >= 0 ? static_cast<float>(sutmrx_.ITMELA) / 100.0f : static_cast<float>(std::abs(itela)) / 100.0f;
    const float total = static_cast<float>(ittot) / 100.0f;
    uio::write(unit, "('0*** NOTE - ELAPSED CPU TIME IS ',F6.2,' SECONDS. ','TOTAL CPU TIME IS ',F6.2,2X,'SECONDS.')",
               {elapsed, total});
    suline(unit, 2);
  }
  if (sudbgx_.ISTRCE > 0)
    trace("(' *** EXIT SUTIMR - ITMELA=',I4,3X,'ITMTOT=',I4,3X,          'ITMRUN=',I4)",
          {sutmrx_.ITMELA, sutmrx_.ITMTOT, sutmrx_.ITMRUN});
}

void supcrd() { cardio::uprcrd(uio_.LP); }

}  // namespace volmar::shared

namespace vs = volmar::shared;

extern "C" {
void supage_() { vs::supage(); }
void supage2_(char* userid, std::size_t userid_len) { vs::supage2({userid, userid_len}); }
void suline_(const std::int32_t* nunit, const std::int32_t* lines) { vs::suline(*nunit, *lines); }
std::int32_t isleft_(const std::int32_t* nlines) { return vs::isleft(*nlines); }
std::int32_t isnwpg_(const std::int32_t* nunit) { return vs::isnwpg(*nunit); }
void sueror_() { vs::sueror(); }
void suwarn_() { vs::suwarn(); }
void sufatl_() { vs::sufatl(); }
void suerrs_(const std::int32_t* iunit, const std::int32_t* nlines, std::int32_t* numerr) {
  vs::suerrs(*iunit, *nlines, *numerr);
}
void suwrns_(const std::int32_t* iunit, const std::int32_t* nlines, std::int32_t* numwrn) {
  vs::suwrns(*iunit, *nlines, *numwrn);
}
std::int32_t isbug_(const char* code, std::size_t code_len) { return vs::isbug({code, code_len}); }
void susecs_(const std::int32_t* nhms, std::int32_t* nsecs) { vs::susecs(*nhms, *nsecs); }
void sutimr_(const std::int32_t* nunit, std::int32_t* itela, std::int32_t* ittot) {
  vs::sutimr(*nunit, *itela, *ittot);
}
void supcrd_() { vs::supcrd(); }
}
