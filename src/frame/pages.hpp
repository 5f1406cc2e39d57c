// The page layer of the multi-unit print family: line counting per print
// unit 1..99, page breaks and page headers. A negative unit number stands for
// its absolute value; units outside 1..99 change no unit's state.
#pragma once

#include <cstdint>

namespace volmar::frame {

// Counts LINES lines about to be printed on NUNIT; opens the first page and
// starts new pages as needed.
void uline(std::int32_t nunit, std::int32_t lines);
// Counts LINES lines without ever starting a page.
void uline2(std::int32_t nunit, std::int32_t lines);
// IRETRN 1 when LINES more lines do not fit on the current page, else 0.
void ulinel(std::int32_t npunit, std::int32_t lines, std::int32_t& iretrn);
// Starts a new page (header by upage2); the first call of the run starts the run timers.
void upage(std::int32_t nunit);
// Prints the page header of NUNIT in the style of PGMSYS and resets its line count.
void upage2(std::int32_t nunit);

// Adds 1 to the page's line count of UNIT (no page test, total untouched): how
// the page layer and the clock routines it calls count their own trace lines.
void count_trace_line(std::int32_t unit);

}  // namespace volmar::frame
