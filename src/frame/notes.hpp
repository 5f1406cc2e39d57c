// Model-run notes and prefixed lines: the error and warning notes of the
// forecast operations (counted for the run, raising its kill code, printed
// with the place named by WHERE), operation-type names, the test of a named
// four-character debug code, and the prefixed message lines of the print unit.
#pragma once

#include <cstdint>
#include <string_view>

#include "volmar/fixed_text.hpp"

namespace volmar::frame {

// Reports an error / a warning of the current operation (errwrn "ERROR" / "WARN").
void error();
void warn();
// Counts the note, raises KLCODE and prints where it happened on IPR (and a
// second copy on IOERR when that is another unit). CALLER is "ERROR" or "WARN".
// WHERE is only read.
void errwrn(std::string_view caller);
// OPID := the 8-character name of operation type NUMOP; outside 1..80 OPID
// is blank and NUMOP is set to 0.
void fopcdx(FixedText opid, std::int32_t& numop);
// 1 when the debug code NAME (its first 4 characters, blank-padded) is on.
std::int32_t ifbug(std::string_view name);
// One line on LP prefixed by the command letter of CMD (E, W, N, C, S, M; B
// an empty line). Not counted by the page layer.
void wlin(std::string_view cmd, std::string_view lin);

}  // namespace volmar::frame
