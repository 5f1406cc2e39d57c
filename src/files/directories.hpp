// Global directories, the database file lists FS5FFILE and FS5FLDCB, opening
// database units by action code, and switching to another user's file set.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "volmar/fixed_text.hpp"

namespace volmar::files {

// ---- directory cache -------------------------------------------------------------
// With a directory key (SYST, OPER, REOR, MODS, GRID): OTNAME = directory +
// INNAME (up to its first blank or NUL, at most 32 characters), NOFC its
// length. With a refresh key (SYNW, OPNW, RENW, MONW, GRNW): reloads that
// directory from the token named by INNAME; OTNAME blank, NOFC 0. A path that
// does not fit OTNAME, or a directory whose token is too long, gives blank, 0.
void uppfix(std::string_view key, std::string_view inname, FixedText otname, std::int32_t& nofc);
// The same into a 128-character field; empty when refused.
std::string uppfix_path(std::string_view key, std::string_view inname);
// Appends "/" to NMDIR(1..LNDIR); a length outside 1..len-2 gives ".".
void uppfx1(FixedText nmdir, std::int32_t& lndir);
// STR3 (160) = STR1(1..LNSTR1, at most 128) + STR2(1..LNSTR2, at most 32).
void uppfx2(std::string_view str1, std::int32_t lnstr1, std::string_view str2, std::int32_t lnstr2, FixedText str3,
            std::int32_t& lnstr3);
// 0 when every listed directory exists, 2 a word is no directory key, 4 a
// directory is missing or unusable.
void upchkd(std::string_view glodir, std::int32_t& status);
// Forgets the directory cache (tests).
void forget_directories();

// ---- database file table ---------------------------------------------------------
// One view of a file table of `lmof` entries (NAM 32 characters each).
struct FileTable {
  std::span<char> nam;  // lmof * 32
  std::span<std::int32_t> nurec, nublk, nty;
  std::size_t size() const { return nurec.size(); }
  std::string_view name(std::size_t i) const { return {nam.data() + 32 * i, 32}; }
};
// Reads FS5FFILE (layout by KEY: "REOR" or normal) into the table; 0 or 2.
void upfnls(std::string_view key, std::string_view afil, FileTable table, std::int32_t& ic);
// Applies FS5FLDCB record lengths and block sizes to the table; 0 or 3.
void upfnll(std::string_view bfil, FileTable table, std::int32_t& ic);
// Looks a database file up by unit (1..99) or by name; loads the table on the
// first call. IC 0 found, -2 no record length, 1 not found, 4 not loaded, -1
// not found on the loading call.
void upfncu(std::string_view key, std::string_view filnam, std::int32_t filun, FixedText newnam, std::int32_t& newun,
            std::int32_t& rcln, std::int32_t& bksz, std::int32_t& ic);
// Blanks the last non-blank character of NAME.
void upfngn(FixedText name);
// Asks for a file name or unit number and an optional N or R.
void upfnin(std::int32_t unr, std::int32_t unw, FixedText filnam, std::int32_t& frun, FixedText key);
// One unit-opening error line on UE.
void udoe(std::int32_t iunit, std::int32_t cz, std::string_view stmt);
// Opens database unit UNT as KOD = 8 * form + action says.
void udopen(std::int32_t unt, std::int32_t kod, FixedText newnam, std::int32_t& lrecl, std::int32_t& istat);
// Forgets the database file table (tests).
void forget_file_table();

// ---- file-set switch -------------------------------------------------------------
// Switches the process to the file set of user USERN; PATHN the new database
// directory. ISTAT 1 for a refused user name or environment value, or a
// missing user-parameter file.
void usrnew(std::string_view usern, FixedText pathn, std::int32_t& istat);

}  // namespace volmar::files
