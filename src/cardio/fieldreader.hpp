// The free-format field reader: card images from the card unit or from a
// caller's array, split into fields separated by blanks and commas, handed out
// one per call with type, converted value, repeat factor, the positions of six
// special characters and a status; and the echo of the current card on a
// print unit. The current card and its field table live in UFREEX.
//
// Types: 0 integer, 1 real, 2 character, -1 none. Statuses: 0 field, 1 null
// field, 2 text does not fit, 3 end of input, 4 bad repeat factor, 5 valid
// date, 6 closing quote missing, 7 text after the last scanned column ignored.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "volmar/fixed_text.hpp"

namespace volmar::cardio {

// Characters CHAR holds for a capacity LCHAR: LCHAR words when positive,
// -LCHAR characters when negative, none for 0.
inline std::size_t char_capacity(std::int32_t lchar) {
  if (lchar > 0) return static_cast<std::size_t>(lchar) * 4;
  return static_cast<std::size_t>(-static_cast<std::int64_t>(lchar));
}

// The worker. IREAD 1 reads cards from ICD, 0 takes card NRDCRD+1 of ICARDS
// (MAXCRD images of 80 characters laid end to end); end of input when NRDCRD
// has reached LMXCRD. NFLD in: 0 read a card, -1 split the current card again,
// n the field returned last; ISTRT in: -1 return field NFLD again, < -1 read
// no card. CHAR receives the text, blank-filled, up to char_capacity(LCHAR)
// characters (and never more than chr.size()).
void ugtfld(std::int32_t iread, std::int32_t lmxcrd, std::int32_t maxcrd, std::string_view icards,
            std::int32_t& nfld, std::int32_t& istrt, std::int32_t& length, std::int32_t& itype, std::int32_t& nrep,
            std::int32_t& integr, float& real, std::int32_t lchar, FixedText chr, std::int32_t& llpar,
            std::int32_t& lrpar, std::int32_t& lask, std::int32_t& latsgn, std::int32_t& lamps, std::int32_t& lequal,
            std::int32_t& istat);

// ugtfld with cards from ICD (LMXCRD 9999999); LSTRNG and STRNG are LCHAR and CHAR.
void ufield(std::int32_t& nfld, std::int32_t& istrt, std::int32_t& length, std::int32_t& itype, std::int32_t& nrep,
            std::int32_t& integr, float& real, std::int32_t lstrng, FixedText strng, std::int32_t& llpar,
            std::int32_t& lrpar, std::int32_t& lask, std::int32_t& latsgn, std::int32_t& lamps, std::int32_t& lequal,
            std::int32_t& istat);

// ugtfld with cards from ICARDS (MAXCRD images of 80 characters); the caller
// sets NRDCRD to 0 when it hands over a new array.
void ufiel2(std::int32_t maxcrd, std::string_view icards, std::int32_t& nfld, std::int32_t& istrt,
            std::int32_t& length, std::int32_t& itype, std::int32_t& nrep, std::int32_t& integr, float& real,
            std::int32_t lchar, FixedText chr, std::int32_t& llpar, std::int32_t& lrpar, std::int32_t& lask,
            std::int32_t& latsgn, std::int32_t& lamps, std::int32_t& lequal, std::int32_t& istat);

// Splits columns ISTRT..ISTOP of ICDBUF into the field table (NFIELD, IFSTRT,
// IFSTOP, IFTYPE, NFLDNQ, PFCOMA); ISTAT 1 when a closing quote is missing.
// A bad column range is reported as an error on LP and leaves the table alone.
void uffind(std::int32_t istrt, std::int32_t istop, std::int32_t& istat);

// ICOL := first column c in ISTRT..IEND with ICDBUF(c) = ICHR(1:1); 0 when none.
void ufibuf(std::string_view ichr, std::int32_t istrt, std::int32_t iend, std::int32_t& icol);

// Echoes the current card on NPUNIT once per card (IPRTCD).
void uprcrd(std::int32_t npunit);

// Prints CARD (80 columns) framed by arrows after NSPACE spacing lines, with
// columns 73-80, or the card number NCARD when they are blank.
void uprcr2(std::int32_t nspace, std::int32_t iform, std::int32_t npunit, std::string_view card, std::int32_t ncard);

// Prints the note, error or warning of field status ISTAT for field NFLD on LP;
// NUMERR and NUMWRN are the caller's counters (added to when not negative).
void ufldst(std::int32_t nfld, std::int32_t istrt, std::int32_t length, std::int32_t itype, std::int32_t nrep,
            std::int32_t integr, float real, std::int32_t lchar, std::string_view chr, std::int32_t llpar,
            std::int32_t lrpar, std::int32_t lask, std::int32_t latsgn, std::int32_t lamps, std::int32_t lequal,
            std::int32_t istat, std::int32_t& numerr, std::int32_t& numwrn);

// ufield into the record UFIELX; with IPRINT > 0 the results are printed by uprfld.
void ufldrd(std::int32_t& nfld, FixedText chr, std::int32_t lchar, std::int32_t iprint, std::int32_t& ierr);

// Prints every result of a field on LP in three counted lines.
void uprfld(std::int32_t nfld, std::int32_t istrt, std::int32_t length, std::int32_t itype, std::int32_t nrep,
            std::int32_t integr, float real, std::int32_t lchar, std::string_view chr, std::int32_t llpar,
            std::int32_t lrpar, std::int32_t lask, std::int32_t latsgn, std::int32_t lamps, std::int32_t lequal,
            std::int32_t istat);

}  // namespace volmar::cardio
