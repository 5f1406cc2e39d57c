// Number and text conversion on fixed-column fields: single values read with
// a character screen and error lines, runs of fields of one width read and
// written, right-justified integer and real text, the decimals for showing a
// value, and rounding to a multiple of a unit.
//
// Positions are 1-based. A run of NUM fields of width IWIDTH from IPOS holds
// field K in IPOS+(K-1)*IWIDTH .. IPOS+K*IWIDTH-1; widths are 1..100.
#pragma once

#include <cstdint>
#include <string_view>

#include "volmar/fixed_text.hpp"

namespace volmar::cardio {

// ---- single values, with error lines ------------------------------------
// Integer from CHAR(IBEG..IBEG+NCHAR-1); error lines on |NPUNIT|.
void ufa2i(std::string_view chr, std::int32_t ibeg, std::int32_t nchar, std::int32_t& integr,
           std::int32_t iprerr, std::int32_t npunit, std::int32_t& istat);
// 4-byte / 8-byte real with NDEC implied decimals (NDEC may be reset to 0).
void ufa2f(std::string_view chr, std::int32_t ibeg, std::int32_t nchar, std::int32_t& ndec, float& real,
           std::int32_t iprerr, std::int32_t npunit, std::int32_t& istat);
void ufa2f8(std::string_view chr, std::int32_t ibeg, std::int32_t nchar, std::int32_t& ndec, double& real,
            std::int32_t iprerr, std::int32_t npunit, std::int32_t& istat);
// Real REALVL into CHAR(IBEG..IBEG+NCHAR-1) with NDECML decimals; ISTAT 1 on asterisks.
void uff2a(float realvl, FixedText chr, std::int32_t ibeg, std::int32_t nchar, std::int32_t& ndecml,
           std::int32_t iprerr, std::int32_t npunit, std::int32_t& istat);
// Integer into CHAR(IBEG..IBEG+|NCHAR|-1); negative NCHAR zero-fills every blank.
void ufi2a(std::int32_t integr, FixedText chr, std::int32_t ibeg, std::int32_t nchar, std::int32_t iprerr,
           std::int32_t npunit, std::int32_t& istat);

// ---- runs of fields, no messages ----------------------------------------
void ffa2i(std::string_view ibuf, std::int32_t ipos, std::int32_t iwidth, std::int32_t num, std::int32_t* loc,
           std::int32_t& istat);
void ffa2f(std::string_view ibuf, std::int32_t ipos, std::int32_t iwidth, std::int32_t& idec, std::int32_t num,
           float* xloc, std::int32_t& ierr);
void ffa2f8(std::string_view ibuf, std::int32_t ipos, std::int32_t iwidth, std::int32_t& idec, std::int32_t num,
            double* xloc, std::int32_t& ierr);
void ffi2a(FixedText ibuf, std::int32_t ipos, std::int32_t iwidth, std::int32_t num, const std::int32_t* loc);
void fff2a(FixedText ibuf, std::int32_t ipos, std::int32_t iwidth, std::int32_t& idec, std::int32_t num,
           const float* xloc);
// ffi2a, then the leading blanks of each field become "0".
void ufi2az(FixedText ibuf, std::int32_t ipos, std::int32_t iwidth, std::int32_t num, const std::int32_t* loc);

// ---- stand-alone ----------------------------------------------------------
// Integer right-justified in CHAR(1..MAXCHR); LFILL characters used.
void uintch(std::int32_t integr, std::int32_t maxchr, FixedText chr, std::int32_t& lfill, std::int32_t& istat);
// Real right-justified in CHAR(1..|MCHAR|) with NUMDEC decimals; NFILL used.
void urelch(float real, std::int32_t mchar, FixedText chr, std::int32_t& numdec, std::int32_t& nfill,
            std::int32_t& istat);
// The digit "0".."9": decimals for showing VALUE in MAXFLD characters.
char fmtdig(float value, std::int32_t maxfld);
// Rounds the 4-byte word VALUE to a multiple of ROUND; TYPE "INT4"/"REAL4"
// says how the words are read, TROUND "HIGH"/"LOW" how to round.
// ISTAT 1 bad TYPE, 2 unit not positive, 3 bad TROUND; VALUER written only on 0.
void uround(std::string_view type, std::int32_t value, std::int32_t round, std::string_view tround,
            std::int32_t& valuer, std::int32_t& istat);

}  // namespace volmar::cardio
