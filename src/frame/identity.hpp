// Program identity, version banner, parameter string and process facts
// (process and host identifier, environment, working and home directory).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "volmar/fixed_text.hpp"

namespace volmar::frame {

// Per-process suffix of temporary-file names: the pid zero-filled to at least
// 5 digits, ".", the host id right-aligned in at least 10 columns with the
// blank columns on the left turned into "0" (pid 123, host -42 give
// "00123.0000000-42").
std::string process_suffix(std::int32_t pid, std::int32_t hostid);
// The suffix of the running process.
std::string process_suffix();

std::int32_t getpid2();     // process identifier
std::int32_t gethostid2();  // host identifier, signed 32-bit

// Copies the six identity values into UPVRSX, each at its fixed width.
void set_upvrsx(std::string_view pgmvrn, std::string_view pgmvrd, std::string_view pgmnam,
                std::int32_t mpgmrg, std::string_view pgmcmp, std::string_view pgmsys);

// First command argument "-version" or "-VERSION" (first 8 characters):
// prints the banner on unit 6 and ends the process with status 0.
void argver();

// The fixed parameter string of the current program (by PGMNAM) and its length.
void parmf(std::int32_t& lparm, FixedText parm);
// parmf with a trace line.
void ugtprm(std::int32_t& lpmfld, FixedText pmfld);

// Name of the file open on unit iun with suf inserted before the extension of
// its base name; istat is the inquiry's status, or -1 for an empty base name.
void usufit(std::int32_t iun, std::string_view suf, FixedText newnam, std::int32_t& istat);

// Adds or replaces NAME=VALUE in the environment; the environment keeps its
// own copy. Returns 0, or -1 when the text has no "=" or cannot be set.
int putenv_(std::string_view name_value);

// Runs the command through the shell and returns the shell's status. Callers
// never build the command from outside input.
int system_(std::string_view command);

// Value of PWD / HOME, empty when unset. PWD is what the environment says (it
// may be stale): it is not checked against the real working directory.
std::string get_pwd();
std::string gethomedirectory();

// Version text of a program: "Program <name> (Version:  <label> <date>)" for
// the built-in program names, else a Warning line is printed and
// "? no version information ?" returned. iprint 1 prints the text.
std::string get_prog_version(std::string_view progname, int iprint);

// Database version from a database name: the text up to its last digit, at
// most ldb_version - 1 characters from its end. Prints the NOTE, or the
// WARNING and istat 1 when there is no version.
std::string get_db_version(std::string_view apps_var, std::string_view db_name, int ldb_version,
                           int ldebug, int& istat);

// Seconds since 1970 of local midnight at the start of the given date; fields
// out of range carry over.
long get_time_secs(int year, int month, int day);

// Placeholders used inside the library: set the status to 0.
void pdendq(std::string_view action, std::int32_t& istat);
void uprdsa(std::string_view ddname, std::int32_t nunit, std::string_view dsname, std::int32_t iprerr,
            std::int32_t lpunit, std::int32_t& istat);

}  // namespace volmar::frame
