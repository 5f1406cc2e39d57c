// Units of measure: the member "DATAUNIT" of the system dataset read into a
// table of dimensions and units (UDUNTX, loaded once per process by the first
// check, conversion or decimals lookup), unit checks, conversions with factors
// and temperature offsets, decimal places and values exempt from conversion.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "volmar/fixed_text.hpp"

namespace volmar::shared {

// Reads "DATAUNIT" into caller arrays of MDIMN dimensions with MUNIT units
// each: DIMNS(MDIMN) and UNITS(MDIMN,MUNIT) 4-character codes, FACTS(MDIMN,MUNIT),
// TEMPS(MUNIT) (offsets of the "TEMP" units) and NDECML(MDIMN,MUNIT).
// ISTAT 0 loaded, 1 member reader failure, 2 ddname not formed, 3 a field not
// decoded, 4 too many dimensions, 5 too many units in a dimension, 6 both.
void udunit(std::int32_t mdimn, std::int32_t munit, char* dimns, char* units, double* facts, double* temps,
            std::int32_t* ndecml, std::int32_t& istat);

// Checks the dimension and unit pair and returns the base unit of the unit's
// dimension in BUNIT. Messages only for IPRERR 1.
void uduchk(std::string_view ddimn, std::string_view dunit, FixedText bunit, std::int32_t iprerr,
            std::int32_t& istat);

// ICONV 1: VAL2(k) = VAL1(k) converted from UNTIN to UNTOUT, k = 1..NVAL
// (VAL1 and VAL2 may be one array; exempt values are not written).
// ICONV 2: factor into VAL1(1), offset into VAL2(1).
void uducnv(std::string_view untin, std::string_view untout, std::int32_t iconv, std::int32_t nval, float* val1,
            float* val2, std::int32_t& istat);

// Decimal places of unit DUNIT.
void udundc(std::string_view dunit, std::int32_t& ndec, std::int32_t& istat);

// Registers CNVAL at position NCNVAL (1..MNUCNV) of the values not converted;
// position 0 clears the list.
void uducnn(std::int32_t ncnval, float cnval, std::int32_t& istat);

}  // namespace volmar::shared
