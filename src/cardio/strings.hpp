// String search, scanning and editing on fixed-length, blank-padded text:
// first non-blank column, comment test, text and character-set search, the
// N-th word cut by delimiters, character moves with word fill, append, fill,
// replace, justification, lower-casing and the next word of prompted lines.
//
// Counts a caller passes with a text are clamped to the length of the view;
// columns are 1-based as the callers count them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string_view>

#include "platform/uio.hpp"
#include "volmar/fixed_text.hpp"
#include "volmar/records.h"

namespace volmar::cardio {

// Trace and debug lines of the text routines, switched by UCMDBX: a routine
// traces when ICMTRC exceeds its threshold and shows values when ICMDBG does.
inline bool tracing(int threshold) { return ucmdbx_.ICMTRC > threshold; }
inline bool debugging(int threshold) { return ucmdbx_.ICMDBG > threshold; }
// How a trace line is counted by the page layer before it is written on ICMPRU.
enum class Count { Line, Line2, None };
// Cold: the usual run has every switch off, and its paths stay out of the way.
[[gnu::cold]] void trace_fmt(std::string_view fmt, std::initializer_list<uio::Val> items, Count count = Count::Line);
[[gnu::cold]] void trace_list(std::initializer_list<uio::Val> items, Count count = Count::Line);
// A trace line whose format ends in an nA1 list over `chars` (n = per_line):
// the line takes the first per_line characters and the rest follow on lines
// of per_line characters after one blank, each counted like the first. (A
// reversion of such a format would give its integer fields a character.)
void trace_chars(std::string_view fmt, std::initializer_list<uio::Val> head, std::string_view chars,
                 std::size_t per_line, Count count = Count::Line);

// A Fortran character argument seen as `count` characters: a one-character
// array arrives with hidden length 1 and carries no size, so its count is
// taken on trust; any longer hidden length bounds the view.
inline std::size_t char_extent(std::size_t hidden_len, std::int64_t count) {
  if (hidden_len == 1 && count > 1) return static_cast<std::size_t>(count);
  return hidden_len;
}

// Whether every character of S is a blank, looked at eight at a time.
inline bool all_blank(std::string_view s) {
  constexpr std::uint64_t kBlanks = 0x2020202020202020;
  std::size_t i = 0;
  for (; i + 8 <= s.size(); i += 8) {
    std::uint64_t w;
    std::memcpy(&w, s.data() + i, 8);
    if (w != kBlanks) return false;
  }
  for (; i < s.size(); ++i)
    if (s[i] != ' ') return false;
  return true;
}

// First non-blank column of STRNG(1..LSTRNG); 0 when none.
std::int32_t ubegin(std::string_view strng, std::int32_t lstrng);

// Comment test of a card image: -1 when blank over its whole length, the
// column of the first non-blank character when it is one of CHECK, else 0.
std::int32_t uckcmt(std::string_view string, std::string_view check);

// First column of STR1(1..LSTR1) at which STR2(1..LSTR2) stands whole; 0 when none.
std::int32_t uindex(std::string_view str1, std::int32_t lstr1, std::string_view str2, std::int32_t lstr2);

// Character-set test: CHKTYP "ONLY" (every character of STR1 is in STR2) or
// "SOME" (at least one is); 1 yes, 0 no, -1 for any other CHKTYP.
std::int32_t uindxc(std::string_view str1, std::int32_t lstr1, std::string_view str2, std::int32_t lstr2,
                    std::string_view chktyp);

// The NSCAN-th word of STRNG(1..MSTRNG) cut by the characters DLIM(1..MDLIM)
// (MDLIM > 0) or by the delimiter text DLIM (MDLIM < 0, |MDLIM| characters).
void uscan(std::string_view strng, std::int32_t mstrng, std::string_view dlim, std::int32_t mdlim,
           std::int32_t nscan, FixedText word, std::int32_t mword, std::int32_t& lword, std::int32_t& istat);

// uscan with the counts taken from the lengths of STRNG, DLIM and WORD.
void uscan2(std::string_view strng, std::string_view dlim, std::int32_t nscan, FixedText word,
            std::int32_t& lword, std::int32_t& istat);

// STRNG2(|IBEG2|..) := STRNG1(IBEG1..IBEG1+NUM-1), one character at a time
// ascending; with IBEG2 >= 0 the rest of the last 4-byte word written is
// blanked. STRNG1 may lie inside STRNG2.
void substr(std::string_view strng1, std::int32_t ibeg1, std::int32_t num, FixedText strng2, std::int32_t ibeg2);

// Appends STRAD up to its last non-blank right after the last non-blank of
// STROL; ISTAT 1 (STROL unchanged) when it does not fit.
void ucncat(FixedText strol, std::string_view strad, std::int32_t& istat);

// STRING(1..NREPET) := CH.
void urepet(char ch, FixedText string, std::int32_t nrepet);

// Each of the NREPET elements (elem_len characters each, laid end to end from
// `strng2`) := STRNG1, blank-padded or cut.
void urepet2(std::string_view strng1, char* strng2, std::size_t elem_len, std::int32_t nrepet);

// Every CHROLD among STRING(1..LENGTH) becomes CHRNEW.
void uchnge(FixedText string, char chrold, char chrnew, std::int32_t length);

// Left-justifies STRING(1..NCHAR); LCHAR := last non-blank column (NCHAR when
// all blank). NCHAR 0 leaves LCHAR unwritten.
void uleftc(FixedText string, std::int32_t nchar, std::int32_t& lchar);

// Right-justifies STRING(1..NCHAR); LBEGIN := first non-blank column (0 when
// all blank). NCHAR 0 leaves LBEGIN unwritten.
void urghtc(FixedText string, std::int32_t nchar, std::int32_t& lbegin);

// STRNEW := STROLD with A-Z lower-cased; ISTAT := 0.
void ucp2lc(std::string_view strold, FixedText strnew, std::int32_t& istat);

// Next blank-delimited word of the current 80-column line of unit ICD; a new
// line is read (after the prompt COMN on LP) when the current one is used up.
// CTL "N" drops the rest of the line, "Q" forbids reading.
void udnxwd(std::string_view ctl, std::int32_t lp, std::int32_t icd, std::string_view comn, FixedText word);

}  // namespace volmar::cardio
