// The unit table and the file primitives: open, close, delete and test files
// by unit number or by name, status checks, the stop of the file layer, and
// the names of per-process temporary files.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "platform/uio.hpp"
#include "volmar/files_records.h"
#include "volmar/fixed_text.hpp"

namespace volmar::files {

// File names are at most this many characters.
inline constexpr std::size_t kNameLength = 128;

// A trace line on the log unit UU / an error line on the error-line unit UE,
// each only while that unit is on (>= 0). These lines are not counted.
void log_line(std::string_view fmt, std::initializer_list<uio::Val> items = {});
void error_line(std::string_view fmt, std::initializer_list<uio::Val> items = {});

// A name cut at its last character that is neither blank nor NUL.
std::string_view name_part(std::string_view name);

// Fills UPDAIO on the first call of the process; later calls do nothing.
void upinio();
// The unit named by the token stderr_unitno (one or two characters taken as
// digits, unchecked), or -1.
std::int32_t std_err_unit();

// Opens IUNIT on FILNM (a scratch file when blank): sequential when IRECL < 1,
// else direct with records of IRECL 4-byte words. FMT "F"/"U" forces the form.
// IC: -1 unit outside 1..256, 0 opened, > 0 error number.
void upopen(std::int32_t iunit, std::string_view filnm, std::int32_t irecl, std::string_view fmt,
            std::int32_t& ic);
// Closes IUNIT, or for IUNIT <= 0 the unit the file FILNM is open on. The
// standard units stay connected. IC: -1 nothing open, 0 closed, > 0 error.
void upclos(std::int32_t iunit, std::string_view filnm, std::int32_t& ic);
// Closes every unit 1..99 the table marks open except UU, UE, UR and UW.
void upcloa();
// Deletes the file FILNM, or for a blank name the file on IUNIT. IC: -1 no
// such file or unit not open, 0 deleted, > 0 error, 99 no free unit.
void updele(std::int32_t iunit, std::string_view filnm, std::int32_t& ic);
// IC 0 when the file exists (blank name: when IUNIT is open), -1 when not.
void upexis(std::int32_t iunit, std::string_view filnm, std::int32_t& ic);
// Checks a file or unit against the open status N, O, U or S.
void upstat(std::int32_t iunit, std::string_view filnm, std::string_view status, std::int32_t& ic);
// Prints on JU the message of an upstat result.
void upstae(std::int32_t ju, std::int32_t iunit, std::string_view filnm, std::string_view status, std::int32_t ic);
// Closes the units and ends the process: 0, 1, 2, 4, 8, 16 with "STOP n";
// any other positive code with that status (at most 255) and no text.
[[noreturn]] void upstop(std::int32_t num);

// How upnofi treated a name.
enum class Rewrite { Unchanged, Moved, Suffixed, TooLong };
// The per-process name of a temporary file, rewritten in place. A rewritten
// name that does not fit PATH leaves PATH as it was (TooLong).
Rewrite upnofi(FixedText path, std::int32_t imvtmp);
// upnofi with an injected process suffix body (tests).
Rewrite upnofi(FixedText path, std::int32_t imvtmp, std::string_view body);
// True for a name upnofi gives a temporary file of this process in /tmp.
bool is_private_temp_name(std::string_view name);

// Size in bytes of the file PATHNM(1..PATHLN) names, up to its first blank;
// 0 when it cannot be queried; at most 2147483647.
std::int32_t upfsiz(std::string_view pathnm, std::int32_t pathln);
// HOME + "/" + FIL into PTH; blank when that cannot be built.
void uphomf(std::string_view fil, FixedText pth);

}  // namespace volmar::files
