// Punched cards: 80-column card images written as text lines on a punch
// unit, built field by field in the free-format card layout (blanks and
// commas between fields, "'" quotes, continuation cards from column 6), and
// the job-control cards that size a database's datasets in tracks.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "volmar/fixed_text.hpp"

namespace volmar::files {

// Punches CARD up to its last character that is neither blank nor NUL as one
// line on IPUNIT, counts the line, and blanks CARD.
void upncrd(std::int32_t ipunit, FixedText card);
// Appends the field CHR (its LCHAR characters) to CARD at column NPOS, typed
// by ITYPE (1 integer, 2 real, 3 character, 4 as is, -1 determined and never
// quoted, other values determined); punches the card first and goes on at
// column 6 when the field and NSPACE blanks, or NCHECK columns, do not fit
// before UFREEX.ICDSTP. ISTAT 1 (nothing placed) for a field longer than the
// 72-character work field, quotes included.
void utocrd(std::int32_t ipunit, std::int32_t& npos, std::string_view chr, std::int32_t lchar, std::int32_t nspace,
            FixedText card, std::int32_t itype, std::int32_t ncheck, std::int32_t lnum, std::int32_t& istat);
// Punches the track-allocation cards for the datasets whose tracks IDSTRK
// are not 0: "//     Fnn=tracks," cards, then the space cards
// "//FS5FCRT.FTnnF001 DD SPACE=(ABSTR,(tracks,first))"; NABSTR advances.
void upntrk(std::int32_t ipunit, std::span<const std::int32_t> idstrk, std::int32_t& nabstr);

}  // namespace volmar::files
