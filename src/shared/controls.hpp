// Control records of the preprocessor database: loading them from the
// control file and the observed-data file of the selected set (normal or new
// copy, IAMORD of UORDRX), and finding a data type in the type directory.
#pragma once

#include <cstdint>
#include <string_view>

namespace volmar::shared {

// Records of LRECL words needed for NWORDS words; 0 when either is not positive.
std::int32_t iunrcd(std::int32_t nwords, std::int32_t lrecl);

// Entry number (1..count) of the data type DTYPE (4 characters) in the type
// directory of the selected set, following a "stands for" link; 0 when absent.
std::int32_t ipdckd(std::string_view dtype);

// Loads PDSIFC, PDDDFC, PDDTDR and PDRRSC (or their twins) and the
// observed-data type table. ISTAT 0 when everything was read, else the
// failing read's status (-1 record number not positive, 1 invalid unit,
// 2 open error, 3 read error) or the type table loader's status.
void rppdco(std::int32_t& istat);

// Half-words 11 and 12 of entry ENTRY (1..30) of the selected set's type
// directory, read as the one 32-bit integer they hold (for "PP24": the day
// number of the last day with data); 0 for an entry outside 1..30.
std::int32_t directory_day(std::int32_t entry);

}  // namespace volmar::shared
