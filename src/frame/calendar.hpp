// Calendar arithmetic and internal time.
//
// The calendar is Julian up to 1752-09-02 and Gregorian from 1752-09-14; 1800
// and 1900 are not leap years and the 100/400 rule applies from 2100. Counts:
// day of year J1 (1 = January 1; 1752 numbered without its gap), day serial
// DS1 (1 = 0001-01-01), day number DU1 (1 = 1900-01-01) and internal hour
// HU1 = 24 * (DU1 - 1) + hour of day. Arguments come in the order count,
// year, month, day, hour whatever the direction of the conversion.
#pragma once

#include <cstdint>
#include <string_view>

#include "volmar/fixed_text.hpp"

namespace volmar::frame {

// Day of year of a date; a month outside 1..12 counts as January.
void ddgcj(std::int32_t& j1, std::int32_t y1, std::int32_t m1, std::int32_t d1);
// Month and day of a day of year.
void ddgjc(std::int32_t j1, std::int32_t y1, std::int32_t& m1, std::int32_t& d1);
// Days in a month (29 for February of a leap year, 19 for September 1752, 0 for a bad month).
void ddgcdm(std::int32_t y1, std::int32_t m1, std::int32_t& nodim);
// Day serial of a day of year, and back.
void ddgjd(std::int32_t& ds1, std::int32_t j1, std::int32_t y1);
void ddgdj(std::int32_t ds1, std::int32_t& j1, std::int32_t& y1);
// Day number of a day of year (0 before 1900), and back (DU1 <= 365 gives 1900, J1 = DU1).
void ddgjd2(std::int32_t& du1, std::int32_t j1, std::int32_t y1);
void ddgdj2(std::int32_t du1, std::int32_t& j1, std::int32_t& y1);
// Day number of a date, and back.
void ddgcd2(std::int32_t& du1, std::int32_t y1, std::int32_t m1, std::int32_t d1);
void ddgdc2(std::int32_t du1, std::int32_t& y1, std::int32_t& m1, std::int32_t& d1);
// Internal hour of a date and hour (0..23), and back (truncating: a negative HU1 gives a negative hour).
void ddgch2(std::int32_t& hu1, std::int32_t y1, std::int32_t m1, std::int32_t d1, std::int32_t h1);
void ddghc2(std::int32_t hu1, std::int32_t& y1, std::int32_t& m1, std::int32_t& d1, std::int32_t& h1);
// Days from date 1 to date 2.
void ddgccd(std::int32_t y1, std::int32_t m1, std::int32_t d1, std::int32_t y2, std::int32_t m2, std::int32_t d2,
            std::int32_t& dai);
// The date DAI days after date 1 (negative: before).
void ddvccd(std::int32_t y1, std::int32_t m1, std::int32_t d1, std::int32_t& y2, std::int32_t& m2, std::int32_t& d2,
            std::int32_t dai);
// Weekday 1 Sunday .. 7 Saturday and its English name, blank-padded or cut to DOW.
void ddgjw(std::int32_t j1, std::int32_t y1, std::int32_t& w1, FixedText dow);
// Date check: 0 valid, 1 invalid.
void ddec(std::int32_t y1, std::int32_t m1, std::int32_t d1, std::int32_t& cond);
// Status check: 3 year outside 1..2099, -1 year 1..135, 2 bad month, 1 bad day, 0 valid.
void ddsc(std::int32_t y1, std::int32_t m1, std::int32_t d1, std::int32_t& cond);
// The same date and hour (0..23) one hour later.
void ddich1(std::int32_t& y1, std::int32_t& m1, std::int32_t& d1, std::int32_t& h1);
// Widens a year 0..136 to four digits, in the window from 90 years before
// today to 10 years after it; other years are left alone.
void ddycdl(std::int32_t& y1, std::int32_t m1, std::int32_t d1);
// Chooses the year in which month M1 and day D1 lie nearest the reference
// date (Y1, M1, D1), or today when Y1 is 0. COND 0, or 1 with today's month
// and day when the date is impossible or no year is found.
void ddecml(std::int32_t& y1, std::int32_t& m1, std::int32_t& d1, std::int32_t& cond);

// Day number JDATE to month, day, year; -1 (all 0) when JDATE <= 0.
int rjulmdy_1900(std::int32_t jdate, std::int16_t* mdy);
// Month, day (1..900, carried over), year (1900..2200) to day number; -1205,
// -1206, -1204 for a bad month, day, year (JDATE 0).
int rmdyjul_1900(const std::int16_t* mdy, std::int32_t& jdate);

// Internal hour of a date and hour given in zone ITZC (hours behind UTC;
// above 20 means no correction), with the offsets of HDFLTS.
void ujlntc(std::int32_t mo, std::int32_t id, std::int32_t iy, std::int32_t ihr, std::int32_t& ijul,
            std::int32_t itzc);
// Hour offset (EST = -5) and daylight flag of a 4-character time-zone code;
// 100 (internal time) for an unknown code.
void fcitzc(std::int32_t& itz, std::int32_t& idsav, std::string_view code);
// Month, day, year and hour 1..24 in zone CODE (a character word) of internal
// day JDAY and hour INTHR. JDAY and INTHR are clamped in place; CODE becomes
// "INTL" when the local zone of FCTIME is unusable.
void mdyh2(std::int32_t& jday, std::int32_t& inthr, std::int32_t& m, std::int32_t& d, std::int32_t& y,
           std::int32_t& h, std::int32_t& itz, std::int32_t& idsav, std::int32_t& code);

}  // namespace volmar::frame
