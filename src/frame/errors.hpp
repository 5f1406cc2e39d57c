// Error and warning accounting of the print units, print options and the end
// of a run (summary, removal of the process's temporary files, exit status).
#pragma once

#include <cstdint>
#include <string_view>

namespace volmar::frame {

// Announces and counts one error on print unit |nunit|: page start, the
// overprinted "+*** ERROR" banner, the page list and condition code 8. The
// caller then prints |nlines| message lines, the first beginning with "+".
// numerr is the caller's own counter, incremented when it is not negative.
// The error after the unit's limit (MAXERR) ends the run with status 16.
void ueror(std::int32_t nunit, std::int32_t nlines, std::int32_t& numerr);

// The same for one warning: "+*** WARNING", limit MAXWRN, condition code 4.
void uwarn(std::int32_t nunit, std::int32_t nlines, std::int32_t& numwrn);

// Prints the end-of-run summary of unit |nunit|. nstop > 0 replaces the
// completion code; nstop == -1 prints and returns; any other value ends the
// process through ustop2.
void ustop(std::int32_t nunit, std::int32_t nstop);

// Whole seconds of local clock time from the reading (start_day, start_hms)
// (day of the year, HHMMSS) to the reading (today, now_hms) just taken: right
// across midnight, New Year, daylight-saving changes and several days.
// nhms_days: now_hms with 240000 added per day passed.
std::int32_t elapsed_clock_seconds(std::int32_t start_day, std::int32_t start_hms, std::int32_t today,
                                   std::int32_t now_hms, std::int32_t& nhms_days);

// Removes the process's temporary files and ends the process with the
// completion code ISTOPX as its exit status.
[[noreturn]] void ustop2();

// The exit status ustop2 gives a completion code: the code itself for 1..255
// (4, 8, 12, 16 among them), 16 above 255, 0 for 0 and below.
std::int32_t exit_status(std::int32_t istopx);

// Writes the clean-up notice on unit 6 and removes the temporary files.
void kudcln();

// Removes this process's temporary files /tmp/TEMP.*.<suffix> and
// /tmp/mirk_tmp_file.*.<suffix>. Returns 0, or 1 when the token HOME or
// kud_fs5files has no value (nothing is removed then).
std::int32_t kudclean();

// Sets one print option of unit LP by keyword ("PAGHDR", "NOOVERPRINT", ...);
// istat 0, or 1 for a word not in the table (with a warning on LP).
void useto1(std::string_view option, std::int32_t& istat);

// Sets the page, error-summary, completion-code and timer switches; only the
// values 0 and 1 are taken, any other leaves its switch unchanged.
void usetop(std::int32_t ipage, std::int32_t ierwrn, std::int32_t icond, std::int32_t itime);

// Sets the page length of all 99 print units; when minval and maxval are both
// above 0, npagsz must lie within them (else an error on LP and istat 1).
void usetps(std::int32_t npagsz, std::int32_t minval, std::int32_t maxval, std::int32_t& istat);

}  // namespace volmar::frame
