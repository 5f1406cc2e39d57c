// Word and string routines: trimmed lengths, first and last non-blank
// columns, case changes, single-word conversions, next-word scanners, and
// element-by-element moves and fills of character, half-word and word arrays.
#pragma once

#include <cstdint>
#include <string_view>

#include "volmar/fixed_text.hpp"

namespace volmar::frame {

// Last column that is neither blank nor NUL; 0 when there is none.
std::int32_t lenstr(std::string_view strng);
// Last non-blank column among columns 1..LSTRNG (clamped to the text); 0 when
// all are blank or LSTRNG <= 0. Traces on ICMPRU when ICMTRC > 1.
std::int32_t ulenth(std::string_view strng, std::int32_t lstrng);
// First and last non-blank columns; all blank gives 1,1; an empty text 1,0.
void kktrim(std::string_view string, std::int32_t& ibeg, std::int32_t& iend);
// Last non-blank column; 1 when no column after column 1 is non-blank.
void kkend(std::string_view strng, std::int32_t& iend);
// Last non-blank column after column MIN, or MIN when there is none.
std::int32_t kklast(std::int32_t min, std::string_view strng);
// a..z to upper case / A..Z to lower case over the whole text.
void kkcaps(FixedText string);
void kksmls(FixedText string);

// Digit value of the first character ("0".."9"), 0 for any other.
std::int32_t jnum(std::string_view chr);
// Value of the run of digits at the start of the text; 0 when none.
void kkpos(std::string_view strng, std::int32_t& numbr);
// Signed integer of the first LWORD characters, else IDEFLT; LWORD <= 0
// leaves INTGR alone.
void kka2id(std::string_view word, std::int32_t lword, std::int32_t& intgr, std::int32_t ideflt);
// Real of the first LWORD characters read with (F20.4); ISTAT 2 when
// LWORD <= 0 (FNUM untouched), the read status otherwise (FNUM 0.0 on failure).
void kka2f(std::string_view word, std::int32_t lword, float& fnum, std::int32_t& istat);
// Left-justified digits of a positive NUMBR; NUMBR <= 0 gives "0", length 1.
void kki2ap(std::int32_t numbr, FixedText kstr, std::int32_t& lkstr);

// Next blank-delimited word of LINE after column LAST, not beyond LIMIT.
// WLEN is the full length of the word; only WLIM characters are stored.
void kknxwd(std::string_view line, std::int32_t& last, std::int32_t limit, FixedText word, std::int32_t wlim,
            std::int32_t& wlen);
// Next blank-delimited word as a non-negative integer; -1 when none or not digits.
void kknxpo(std::string_view line, std::int32_t& last, std::int32_t limit, std::int32_t& num);
// Delimiter-aware word reader over LINE (IUN 0) or records of unit IUN (> 0);
// IUN < 0 resets. Keeps its position between calls.
void kknxr(std::int32_t iun, FixedText line, FixedText word, std::int32_t& lword, FixedText khdelm,
           std::int32_t& istat, std::string_view dlmg, std::string_view dlmf, std::string_view dlms);

// Moves and fills, one element at a time in ascending order: an overlapping
// move downwards shifts the data, one upwards repeats the leading elements.
// A count <= 0 does nothing.
void umemov(const void* in, void* iout, std::int32_t num);   // 4-byte words
void umemo2(const void* in, void* iout, std::int32_t num);   // 16-bit half-words
void umove(const char* from, char* to, std::int32_t npos);   // characters
// TO(IPOS2+I-1) := FROM(IPOS1+I-1), I = 1..NPOS; debug line per character when ICMDBG > 2.
void umovex(const char* from, std::int32_t ipos1, char* to, std::int32_t ipos2, std::int32_t npos);
void umemst(std::int32_t ivalue, std::int32_t* iarray, std::int32_t num);
// IARRAY(ISTART..ISTART+NUM-1) := low 16 bits of IVAL.
void umems2(std::int32_t ival, std::int16_t* iarray, std::int32_t istart, std::int32_t num);

}  // namespace volmar::frame
