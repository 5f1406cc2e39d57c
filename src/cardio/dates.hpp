// Command-language date fields: absolute dates (month and day with optional
// year, hour and time-zone code), the relative forms "*", "#" and "%", and the
// keyword "LASTPP24", parsed into the 7-word time buffer; the zone table, the
// daylight-saving test, and the numbered message and debug line printers of
// the date routines.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace volmar::cardio {

// Card front end: columns ISX..IEX (clamped to 1..80) of IBUF of UFREEI, when
// they look like a date, parsed with qdldat. IERR 0: no date, or a date
// without problems; 1: a date with problems. WHERE is left as found.
void qdkdat(std::int32_t isx, std::int32_t iex, std::span<std::int32_t, 7> itbuf, std::int32_t& ierr);

// The date test of a card field, judged on its first 20 columns (blank-padded):
// "*", "#" or "%" first, two digits first, or exactly "LASTPP24".
bool looks_like_date(std::string_view field);

// Parses the first 24 characters of STRNG into ITBUF; IERR 1 when a warning
// or error was issued (printed or not).
void qdldat(std::string_view strng, std::span<std::int32_t, 7> itbuf, std::int32_t& ierr);

// Hours behind UTC of the zone code ICODE (a character word); 100 means
// internal time. ISTAT 1 and ITZC 0 for a code not in the table.
void qdkdtc(std::int32_t icode, std::int32_t& itzc, std::int32_t& istat);

// ICKDLS 1 when the date of IUDATE (year, day of year, month, day, hhmm,
// seconds*100) lies in daylight-saving time; IUDATL 1 reads the clock first.
void qdkdls(std::int32_t iudatl, std::span<std::int32_t, 6> iudate, std::int32_t& ickdls);

// Numbered messages: CMD "W" warning, "E" error, "X" third-class warning,
// "M" plain line (RTN is the line), "+" on, "-" off, "I" initialise again.
void qdlerr(std::string_view cmd, std::string_view rtn, std::int32_t num, std::int32_t& ierr);

// Debug ("D") and trace ("T") lines of level LVL; "+" on, "-" off, "I"
// initialise again (reads the tokens IQDLDB and IQDLTR).
void qdldbg(std::string_view cmd, std::int32_t lvl, std::string_view messg);

}  // namespace volmar::cardio
