// The single-print-unit family: pages, line counts, errors and warnings on LP
// of UIOX, debug codes, clock seconds and CPU-time notes. Its state is in the
// records of volmar/shared_records.h.
#pragma once

#include <cstdint>
#include <string_view>

#include "volmar/fixed_text.hpp"

namespace volmar::shared {

// Starts a new page on LP with the title of IOPTLE (0 to 3).
void supage();
// PUSRID of UPAGEX, blank-padded to the length of USERID.
void supage2(FixedText userid);
// Counts LINES lines printed on NUNIT (only LP's are added) and starts a new
// page when a further block of LINES would not fit.
void suline(std::int32_t nunit, std::int32_t lines);
// 1 when NLINES more lines do not fit on the current page of LP.
std::int32_t isleft(std::int32_t nlines);
// 1 when NUNIT is LP and its page has just been started.
std::int32_t isnwpg(std::int32_t nunit);

// Count one error, warning or fatal error; past IOPMXE (IOPMXW) the run ends
// through suend with code 16. sufatl never ends the run.
void sueror();
void suwarn();
void sufatl();
// After the caller's message line: count, overprint the banner on IUNIT,
// add 1 to a non-negative counter, count NLINES lines on IUNIT.
void suerrs(std::int32_t iunit, std::int32_t nlines, std::int32_t& numerr);
void suwrns(std::int32_t iunit, std::int32_t nlines, std::int32_t& numwrn);

// Debug level of a four-character code (a shorter code is blank-padded).
std::int32_t isbug(std::string_view code);
// Seconds since midnight of the time of day NHMS (HHMMSS).
void susecs(std::int32_t nhms, std::int32_t& nsecs);
// Measures CPU time (NUNIT negative or LP of UIO) and prints the CPU-time
// note (NUNIT not negative; 0 means LP of UIO).
void sutimr(std::int32_t nunit, std::int32_t& itela, std::int32_t& ittot);
// Prints the current card image once on LP of UIO.
void supcrd();

// Ends the run (banner, notes, write-back, status, summary, close-out) with
// its completion code as the exit status; does not return.
[[noreturn]] void suend();

// True once the end of the run has begun: the fatal path of sueror and suwarn
// then reports and raises the codes but does not end the run a second time.
bool run_is_ending();
void mark_run_ending();

}  // namespace volmar::shared
