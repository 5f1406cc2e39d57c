// End of a run of the single-print-unit family: the run-completed banner and
// the closing notes, the write-back of the databases the run wrote, the
// program status, the run summary with its completion code, the close-out and
// the exit. The summary may also be asked for during a run.
#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "files/datasets.hpp"
#include "files/startup.hpp"
#include "frame/clocks.hpp"
#include "frame/errors.hpp"
#include "frame/identity.hpp"
#include "platform/uio.hpp"
#include "shared/closedown.hpp"
#include "shared/printunit.hpp"
#include "volmar/closedown.h"
#include "volmar/printunit.h"
#include "volmar/records.h"
#include "volmar/shared_records.h"

namespace volmar::shared {

namespace {

constexpr int kPageList = 500;  // slots of LPGERR and LPGWRN
// Must agree with the repeat count in the 15(I4,1X) formats of the page lists, because page_list
// cuts its spans by this number.
constexpr int kPerLine = 15;    // page numbers on one line of a page list

std::int32_t lp() { return uiox_.LP; }
std::int32_t lpe() { return uiox_.LPE; }

// A line of the family: printed, then counted on its unit.
void print(std::int32_t unit, std::string_view fmt, std::initializer_list<uio::Val> items, std::int32_t lines) {
  // The write comes before the count because suline may start a new page. Counted first, the line
  // could land on the page after the one it was counted for.
  uio::write(unit, fmt, items);
  suline(unit, lines);
}

void trace(std::string_view fmt) {
  uio::write(sudbgx_.IOSDBG, fmt);
  suline(sudbgx_.IOSDBG, 1);
}

// ---- the summary ------------------------------------------------------------------

// One page list on UNIT: the first line holds up to 15 pages after its text,
// the next lines 15 each, lined up from position 57.
void page_list(std::int32_t unit, std::string_view first, std::span<const std::int16_t> pages) {
  // The list is cut into a head of at most 15 pages and further blocks of 15. With 40 pages the
  // lines hold 15, 15 and 10 numbers and are counted as 2 + 1 + 1 = 4 lines. An empty list still
  // prints its text.
  const std::size_t n = pages.size();
  const std::size_t head = std::min<std::size_t>(n, kPerLine);
  uio::write(unit, first, {uio::Val::shorts(pages.first(head))});
  // The first line counts as 2 because its format begins with carriage control '0', which skips a
  // line before printing.
  suline(unit, 2);
  for (std::size_t at = head; at < n; at += kPerLine) {
    const std::size_t k = std::min<std::size_t>(n - at, kPerLine);
    print(unit, "(T57,15(I4,1X))", {uio::Val::shorts(pages.subspan(at, k))}, 1);
  }
}

// The stored count is clamped to 0..500 before it becomes a span length, so a negative or
// oversized count cannot make the list run outside the array.
std::span<const std::int16_t> listed(const std::int16_t (&pages)[kPageList], std::int32_t count) {
  return std::span<const std::int16_t>(pages, static_cast<std::size_t>(std::clamp(count, 0, kPageList)));
}

// Filled once by sustop and then passed unchanged to the printing helpers, so LP, the console and
// LPE show the same figures.
struct Summary {
  std::int32_t errors, warnings;  // the counts shown
  std::int32_t cpu_min, cpu_sec, clock_min, clock_sec;
  std::int32_t code;
  std::array<char, 28> clock;  // datim2's text for the heading
};

void heading(std::int32_t unit, const Summary& s) {
  print(unit, "('0',15X,'TALMORAN VESTRIL COUNCIL   -   BASIN OUTLOOK MACHINE',15X,'DATE: ',A)",
        {std::string_view(s.clock.data() + 1, 23)}, 2);
}

void totals(std::int32_t unit, const Summary& s) {
  print(unit, "('0',15X,'SUMMARY OF ERRORS AND WARNINGS FOR THIS RUN :')", {}, 2);
  print(unit, "('0',23X,'TOTAL NUMBER OF ERRORS   = ',I4)", {s.errors}, 2);
  print(unit, "('0',23X,'TOTAL NUMBER OF WARNINGS = ',I4)", {s.warnings}, 2);
}

void times(std::int32_t unit, const Summary& s) {
  print(unit, "('0',15X,'CPU   TIME USED = ',I4,' MINUTES,',1X,I2,' SECONDS')", {s.cpu_min, s.cpu_sec}, 2);
  print(unit, "('0',15X,'CLOCK TIME USED = ',I4,' MINUTES,',1X,I2,' SECONDS')", {s.clock_min, s.clock_sec}, 2);
}

void code_line(std::int32_t unit, const Summary& s) {
  print(unit, "('0',15X,'COMPLETION CODE = ',I2)", {s.code}, 2);
}

constexpr std::string_view kStars = "('0',132('*'))";

}  // namespace

// ISTOP is both request and result. On entry -2 measures from the start of the run, -1 leaves this
// interval's errors and warnings out of the code, and other values measure from the marked
// interval. On return it holds the completion code, but control comes back only while KLSTOP is 0.
void sustop(std::int32_t& istop) {
  const std::int32_t i0 = istop;
  const std::int32_t debug = isbug("SYS ");
  const bool short_option = suoptx_.IOPTSO == 1;
  const bool other_lpe = lpe() != lp();
  if (sudbgx_.ISTRCE > 0) trace("(' ENTER SUSTOP')");
  if (isleft(15) != 0) supage();

  if (!short_option) {
    if (isleft(4) != 0) {
      supage();
    } else {
      print(lp(), "('0')", {}, 2);
      print(lp(), "('0')", {}, 2);
    }
    if (other_lpe && (suerrx_.NTERR != 0 || suerrx_.NTWARN != 0)) {
      print(lpe(), "('0')", {}, 2);
      print(lpe(), "('0')", {}, 2);
    }
  }

  // Page lists of the errors and warnings.
  if (suerrx_.NPGERR != 0 && suerrx_.NTERR != 0) {
    constexpr std::string_view first = "('0*** NOTE - ERRORS   OCCURRED ON THE FOLLOWING ','PAGES :  ',15(I4,1X))";
    const auto pages = listed(suerrx_.LPGERR, suerrx_.NPGERR);
    page_list(lp(), first, pages);
    if (other_lpe && !short_option) page_list(lpe(), first, pages);
  }
  if (suerrx_.NPGWRN != 0 && suerrx_.NTWARN != 0) {
    constexpr std::string_view first = "('0*** NOTE - WARNINGS OCCURRED ON THE FOLLOWING ','PAGES :  ',15(I4,1X))";
    const auto pages = listed(suerrx_.LPGWRN, suerrx_.NPGWRN);
    const std::int32_t n = suerrx_.NPGWRN;
    // Estimates the lines after the first: 40 pages give (40 - 15) / 15 = 1, plus 1 for the
    // remainder of 10, so 2. The page test then asks for 2 * (2 + 1) = 6 lines, which covers the 4
    // that page_list counts.
    const std::int32_t more = (n - kPerLine) / kPerLine + (n % kPerLine != 0 ? 1 : 0);
    if (isleft(2 * (more + 1)) != 0) supage();
    page_list(lp(), first, pages);
    if (other_lpe && !short_option) {
      if (isleft(2 * (more + 1)) != 0) supage();
      page_list(lpe(), first, pages);
    }
  }

  Summary s{};
  // Clock time from the start of the run (or of the interval the client
  // marked) to now, as the local clock sees it.
  std::int32_t imon = 0, iday = 0, iyear = 0, ihrmin = 0, isec = 0, juldat = 0, ist = 0;
  frame::udatei(imon, iday, iyear, ihrmin, isec, juldat, ist);
  // Builds HHMMSS from hours with minutes and hundredths of seconds: 1405 and 3000 give 140500 +
  // 30 = 140530, the same form as the stored start time.
  const std::int32_t now_hms = ihrmin * 100 + isec / 100;
  const bool from_start = i0 == -2;
  // Day and time must come from the same pair, run start or interval start, since the elapsed time
  // is worked out from both together.
  const std::int32_t start_day = from_start ? suerrx_.ISTDAY : suerrx_.IELDAY;
  const std::int32_t start_hms = from_start ? suerrx_.ISTHMS : suerrx_.IELHMS;
  std::int32_t nhms = now_hms;
  const std::int32_t elapsed = frame::elapsed_clock_seconds(start_day, start_hms, juldat, now_hms, nhms);
  s.clock_min = elapsed / 60;
  s.clock_sec = elapsed - 60 * s.clock_min;

  // suend has already taken the last CPU reading, so the total is just the sum sutimr kept in
  // ITMRUN. In the other case a fresh reading is taken here, without printing, and is also added
  // to ITMRUN.
  if (from_start)
    sutmrx_.ITMTOT = sutmrx_.ITMRUN;
  else
    sutimr(-1, sutmrx_.ITMELA, sutmrx_.ITMTOT);
  // Hundredths become seconds, rounded to nearest: 12350 gives 12400 / 100 = 124, shown as 2
  // minutes 4 seconds.
  const std::int32_t cpu = (sutmrx_.ITMTOT + 50) / 100;
  s.cpu_min = cpu / 60;
  s.cpu_sec = cpu - 60 * s.cpu_min;
  if (debug > 0) {
    uio::write(sudbgx_.IOSDBG, "(' NHMS=',I8,3X,'IHMS=',I8,3X,'NETMIN=',I6,3X,'NETSEC=',I6,3X,'ETUSD=',F8.2)",
               {nhms, start_hms, s.clock_min, s.clock_sec, static_cast<float>(elapsed) / 60.0f});
    suline(sudbgx_.IOSDBG, 1);
    uio::write(sudbgx_.IOSDBG, "(' ITMTOT=',I8,3X,'NCPMIN=',I6,3X,'NCPSEC=',I6,3X,'CPUSD=',F8.2)",
               {sutmrx_.ITMTOT, s.cpu_min, s.cpu_sec, static_cast<float>(sutmrx_.ITMTOT) / 100.0f});
    suline(sudbgx_.IOSDBG, 1);
  }

  // KLSTOP 1 shows the run counters instead of the NTERR and NTWARN totals. This choice affects
  // the figures shown; the code below is still chosen from NTERR and NTWARN.
  const bool run_counts = suerrx_.KLSTOP == 1;
  s.errors = run_counts ? suerrx_.NRERR : suerrx_.NTERR;
  s.warnings = run_counts ? suerrx_.NRWARN : suerrx_.NTWARN;
  bool long_form = true;
  if (i0 != -1 && (suerrx_.NTERR > 0 || suerrx_.NTWARN > 0)) {
    // Errors outrank warnings: 2 errors and 5 warnings give 8, 5 warnings alone give 4. A KLCODE
    // of 16, raised by sufatl or by passing a limit, overrides both.
    s.code = suerrx_.NTERR > 0 ? 8 : 4;
    if (suerrx_.KLCODE == 16) s.code = 16;
  } else {
    s.code = 0;
    // With the stop switch set, the highest code of earlier summaries still counts, so a quiet
    // last interval after one that ended with 8 reports 8.
    if (suerrx_.KLSTOP != 0) s.code = std::max(s.code, suerrx_.IRNCDE);
    // The short option takes effect only on this branch; a summary that takes its code from errors
    // or warnings is printed in long form regardless.
    long_form = !short_option;
  }
  frame::datim2(FixedText(s.clock));

  // The short form is the six lines of counts, times and code alone.
  if (long_form) {
    if (isleft(18) != 0) supage();
    print(lp(), "('0')", {}, 2);
    print(lp(), "('0')", {}, 2);
    print(lp(), kStars, {}, 2);
  }
  totals(lp(), s);
  times(lp(), s);
  code_line(lp(), s);
  if (long_form) {
    heading(lp(), s);
    // A count of 0 adds nothing to the line counters, though suline still makes its page test.
    print(lp(), kStars, {}, 0);
    uio::write_list(lp(), {s.code});
  }

  if (suoptx_.IOPCLG[0] == 1) {
    const std::int32_t console = suoptx_.IOPCLG[1];
    // Console lines are written directly, not through print, so suline neither counts them nor
    // tests the page for them.
    uio::write(console, "(' TOTAL NUMBER OF WARNINGS = ',I4)", {s.warnings});
    uio::write(console, "(' TOTAL NUMBER OF ERRORS   = ',I4)", {s.errors});
    uio::write(console, "(' CPU   TIME USED = ',I4,' MINUTES,',1X,I2,' SECONDS')", {s.cpu_min, s.cpu_sec});
    uio::write(console, "(' CLOCK TIME USED = ',I4,' MINUTES,',1X,I2,' SECONDS')", {s.clock_min, s.clock_sec});
    uio::write(console, "(' ','COMPLETION CODE = ',I2)", {s.code});
  }

  // LPE gets its own copy when IOPSTP is 1. Otherwise it needs the short option off and at least
  // one error or warning in the counts shown.
  if (other_lpe && (suoptx_.IOPSTP == 1 || (!short_option && (s.errors != 0 || s.warnings != 0)))) {
    print(lpe(), "('0')", {}, 2);
    print(lpe(), "('0')", {}, 2);
    print(lpe(), kStars, {}, 2);
    if (!(suoptx_.IOPSTP == 1 && from_start))
      print(lpe(), "('0',15X,'USER NAME = ',A8)", {std::string_view(upagex_.PUSRID, 8)}, 2);
    totals(lpe(), s);
    code_line(lpe(), s);
    times(lpe(), s);
    heading(lpe(), s);
    print(lpe(), "('0')", {}, 2);
    print(lpe(), kStars, {}, 0);
  }

  istop = s.code;
  if (suerrx_.KLSTOP == 0) {
    suerrx_.KLCODE = s.code;
    // IRNCDE keeps the maximum over the run: summaries ending with 4, 8 and 0 leave 8. KLCODE in
    // contrast is set to the code of this summary, even when that is lower.
    suerrx_.IRNCDE = std::max(suerrx_.IRNCDE, s.code);
    if (sudbgx_.ISTRCE > 0) trace("(' EXIT SUSTOP')");
    return;
  }
  // The stop switch ends the process here, leaving its temporary files.
  files::uprimc();
  // Only 4, 8 and 16 pass through as exit status; another value becomes 0.
  uio::stop(s.code == 16 || s.code == 8 || s.code == 4 ? s.code : 0);
}

// The order matters: notes are printed first, then the databases and status are dealt with and
// files closed, then CPU time is read and the summary made. Errors counted during the closing
// steps can thus still affect the completion code.
void suend() {
  // One end of run per process: errors counted from here on do not end it again.
  mark_run_ending();
  const volmar_cmtekova& id = cmtekova_;
  // The identity must be set before supage below, because the page title prints program name and
  // version from UPVRSX. Lengths are given explicitly since the fields have fixed widths.
  frame::set_upvrsx(std::string_view(id.PGMVRN, 10), std::string_view(id.PGMVRD, 8), std::string_view(id.PGMNAM, 8),
                    id.MPGMRG, std::string_view(id.PGMCMP, 4), std::string_view(id.PGMSYS, 4));
  const std::string_view name(id.PGMNAM, 8);
  if (sudbgx_.ISTRCE > 0) trace("(' ENTER SUEND')");
  if (suoptx_.IOPNWP == 1) supage();

  print(lp(), "('0')", {}, 2);
  print(lp(), "('0')", {}, 2);
  if (sudbgx_.ISALL == 1) print(lp(), "(' ')", {}, 1);
  constexpr std::string_view banner = "('+',3('*****   ',A8,' RUN COMPLETED   '),'*****')";
  // Carriage control '+' prints on the current line, so three passes darken one banner instead of
  // making three. That is why the count is 0.
  for (int times = suoptx_.IOPOVP == 1 ? 3 : 1; times > 0; --times) print(lp(), banner, {name, name, name}, 0);

  if (surunx_.NDCCMD > 0) {
    // Card images read after the stop command are taken out: 120 read with 5 added leaves 115. The
    // note appears only if the result is positive.
    surunx_.NDCCRD = ufreex_.NRDCRD - surunx_.NRDADD;
    if (surunx_.NDCCRD > 0)
      print(lp(), "('0*** NOTE - ',I4,'  COMMANDS AND  ',I4,'  CARD IMAGES ','NOT DECODED.')",
            {surunx_.NDCCMD, surunx_.NDCCRD}, 2);
  }
  print(lp(), "('0*** NOTE - ',I4,'  COMMANDS AND  ',I4,'  CARD ','IMAGES PROCESSED.')",
        {surunx_.NUMCMD, ufreex_.NRDCRD}, 2);
  if (surunx_.NRDADD > 0)
    print(lp(), "('0*** NOTE - ',I4,'  CARD IMAGES FOUND AFTER @STOP ','COMMAND.')", {surunx_.NRDADD}, 2);
  if (sutmrx_.ITMAUT == 1) sutimr(lp(), sutmrx_.ITMELA, sutmrx_.ITMTOT);

  // Punched lines are reported separately only when they went to a unit other than LP and there
  // were some.
  const bool punched = uiox_.ICDPUN != lp() && ufreex_.NPUCRD > 0;
  if (suoptx_.IOPCLG[0] != 0) {
    const std::int32_t console = suoptx_.IOPCLG[1];
    print(console, "(' ')", {}, 1);
    print(console, "(' *** ',A8,' RUN COMPLETED ***')", {name}, 1);
    print(console, "(' NOTE: ',I6,' PAGES WRITTEN TO UNIT ',I2.2,'.')", {supagx_.NPSPAG, lp()}, 1);
    print(console, "(' NOTE: ',I6,' LINES WRITTEN TO UNIT ',I2.2,'.')", {supagx_.NPSNLR, lp()}, 1);
    if (punched)
      print(console, "(' NOTE: ',I6,' LINES WRITTEN TO UNIT ',I2.2,'.')", {ufreex_.NPUCRD, uiox_.ICDPUN}, 1);
  }
  // NPSNLR is read before this note is counted, so the figure leaves out the note itself and the
  // summary that follows.
  print(lp(), "('0*** NOTE - ',I6,' LINES WRITTEN TO UNIT ',I2.2,'.')", {supagx_.NPSNLR, lp()}, 2);
  if (punched)
    print(lp(), "('0*** NOTE - ',I6,' LINES WRITTEN TO UNIT ',I2.2,'.')", {ufreex_.NPUCRD, uiox_.ICDPUN}, 2);

  std::int32_t status = 0;
  sudcls(status);
  suppst(0, status);
  files::uclosl();
  // The unit -1 measures without printing. This reading must precede sustop, which for -2 takes
  // its CPU total from ITMRUN and does not measure again.
  sutimr(-1, sutmrx_.ITMELA, sutmrx_.ITMTOT);

  std::int32_t code = -2;
  sustop(code);

  files::uprimc();
  // Reached only when KLSTOP is 0, as sustop otherwise ends the process itself. The code is stored
  // before ustop2 is called.
  ustopx_.ISTOPX = code;
  frame::ustop2();
}

}  // namespace volmar::shared

extern "C" {
void suend_() { volmar::shared::suend(); }
// The caller's variable is passed by reference, so it must hold the request before the call and is
// overwritten with the completion code.
void sustop_(std::int32_t* istop) { volmar::shared::sustop(*istop); }
}
