// Compressed-file units: numbered units 0..298 on gzip files through zlib,
// apart from the unit table. Outcomes in `icond`: 0 done, 1 error, 2 end of
// file (read) or file not created (open).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace volmar::files {

inline constexpr std::int32_t kGzUnits = 299;      // units 0..298
inline constexpr std::size_t kGzNameLength = 128;  // longest file name

// Opens UNIT on NAME: reading for STATUS 'O' (NAME, else NAME less its last
// three characters when it holds ".gz", else NAME + ".gz"; ".Z" refused),
// otherwise writing a new gzip file (".gz" added unless NAME holds one).
// OPENED is the name opened, or NAME when nothing was opened.
void ugzopn(std::int32_t unit, std::string_view name, char status, std::string& opened, std::int32_t& icond);
// Closes UNIT when it is open; false when zlib reports that data were lost.
bool ugzcls(std::int32_t unit);
// Reads the next line into LINE (NCHAR characters) as zlib's gzgets gives it:
// one blank and NULs first, the newline and what follows it blanked.
void ugzrd(std::int32_t unit, char* line, std::int32_t nchar, std::int32_t& icond);
// Writes TEXT right-justified in NCHAR columns and a newline.
void ugzwt(std::int32_t unit, std::string_view text, std::int32_t nchar, std::int32_t& icond);
void ugzrwd(std::int32_t unit, std::int32_t& icond);
// The name of the file open on UNIT.
void ugznam(std::int32_t unit, std::string& name, std::int32_t& icond);
void ugzflh(std::int32_t unit, std::int32_t& icond);

}  // namespace volmar::files
