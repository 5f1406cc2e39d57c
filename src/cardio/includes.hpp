// Nested include files of a program's card input. The stack of open include
// files is the record UINCLX; the file of level k is read on unit 99 + k.
#pragma once

#include <cstdint>
#include <string_view>

#include "volmar/fixed_text.hpp"

namespace volmar::cardio {

// Hands the caller's record RECOLD over; when it (or a record of an included
// file) is an include statement of keyword INCLKWD, opens the named file and
// returns its records one per call in RECNEW. NSTLVL: 0 none, > 0 included
// records coming, -1 the outermost file has ended. ISTAT 0 or a cause 1..7.
void uincld(std::string_view inclkwd, FixedText recold, std::int32_t ickcol, std::int32_t& nstlvl,
            FixedText recnew, std::int32_t& lrecnew, std::int32_t iprerr, std::string_view typmsg,
            std::int32_t npunit, std::int32_t& istat);

// XSCAN := first blank-delimited word of XCARD(1..LXCARD); LXSCAN := its length
// + 1; ISTAT 1 when the word does not fit XSCAN.
void uincl2(std::string_view xcard, std::int32_t lxcard, FixedText xscan, std::int32_t& lxscan,
            std::int32_t& istat);

}  // namespace volmar::cardio
