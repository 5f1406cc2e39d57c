// Close-down of a run of the single-print-unit family: the control records of
// every database the run wrote are written back, the direct-access files
// closed, the program status recorded in the user-parameter file, and the run
// summary. suend itself is declared with the family (printunit.hpp).
#pragma once

#include <cstdint>

namespace volmar::shared {

// Writes back the controls of the databases flagged in IDBWRT(4..6) of SUDDSX
// (and of the new copies when IORDER is set), then closes the direct-access
// files. A failed write-back prints its line, counts an error and keeps the
// flag. ISTAT is always 0.
void sudcls(std::int32_t& istat);

// Closes every unit open for direct access and notes how many.
void sufcls();

// Records IPSTAT in record 2 of the user-parameter file (unit KUPARM).
// IPSTAT 0 only clears a status left by an earlier run. STAT 0, or 1 when
// reading or writing record 2 failed.
void suppst(std::int32_t ipstat, std::int32_t& stat);

// The run summary on LP (page lists, counts, CPU and clock time, completion
// code; the heading with the date in the long form), copies on the console
// log and LPE. ISTOP in: -2 from suend (times from the start of the run), -1
// forces code 0, any other value a summary during the run (clock time from
// IELDAY, IELHMS); out: the completion code. With KLSTOP set the process ends
// here with that code, its temporary files left in place.
void sustop(std::int32_t& istop);

}  // namespace volmar::shared
