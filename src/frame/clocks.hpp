// Clocks and timers: process CPU and real time, the local and UTC clock in
// the forms the system uses, the run timers' CPU laps, a stopwatch for client
// programs, and a wait.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "volmar/fixed_text.hpp"

namespace volmar::frame {

// User plus system CPU time of the process, thousandths of a second.
void getcpu(std::int32_t& cpu_thsdth_sec);
// Elapsed real time from a fixed origin, user and system CPU time, thousandths.
void utim(std::int32_t& clk_thsdth, std::int32_t& usr_thsdth, std::int32_t& sys_thsdth);
// CPU lap since the previous call by anyone and total since the first, hundredths.
void urtimr(std::int32_t& itlaps, std::int32_t& ittot);
// NUNIT < 0: read only; NUNIT = LP: read and print the note; other: print the
// caller's values (NUNIT 0 prints on LP).
void ucputm(std::int32_t nunit, std::int32_t& itela, std::int32_t& ittot);
// Day of the year and time of day HHMMSS; IERR 0.
void uclktm(std::int32_t& julday, std::int32_t& nhrmns, std::int32_t& ierr);
// Local month, day, year, hour*100+minute, second*100, day of the year; ISTAT 0.
void udatei(std::int32_t& imon, std::int32_t& iday, std::int32_t& iyear, std::int32_t& ihrmin, std::int32_t& isec,
            std::int32_t& juldat, std::int32_t& istat);
// Month, day (I2.2), year and hhmm (I4.4) as digit texts.
void udatc1(FixedText month, FixedText day, FixedText year, FixedText time);
// HHMMSS to seconds since midnight, no validation.
void udsecs(std::int32_t nhms, std::int32_t& nsecs);
// " Mon dd, yyyy - hh:mm:ss.00" and a NUL: 28 characters, cut to the text's length.
void datim2(FixedText time_out);
// Local year, month, day, hour, minute, second.
void ddrmcl(std::int32_t& y1, std::int32_t& m1, std::int32_t& d1, std::int32_t& h1, std::int32_t& n1,
            std::int32_t& s1);
// Local day of the year, year, hour, minute, second.
void ddrmjl(std::int32_t& j1, std::int32_t& y1, std::int32_t& h1, std::int32_t& n1, std::int32_t& s1);
// Date-and-time array: year, day of year, month, day, hhmm, second*100.
void udatl(std::span<std::int32_t, 6> time_out);  // local
void udatg(std::span<std::int32_t, 6> time_out);  // UTC
// The given local time (or now when word 1 is 0) normalised, daylight-saving flag in word 7.
void udatld(std::span<std::int32_t, 7> time_out);
// Stopwatch for client programs (thousandths of a second).
void utimf(std::string_view cmd, FixedText stmt, std::int32_t iun, std::int32_t& ntim);
// The stopwatch's 12-character text of NTIM thousandths: "   1m 15.25s", "       5.25s".
std::string stopwatch_text(std::int32_t ntim);
// Waits NOFTU seconds; a negative count or one that does not fit 8 columns returns at once.
void uwait(std::int32_t noftu);

}  // namespace volmar::frame
