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

// Loads PDTRRX (at most 30 types) from "RRSTYPE2"; ISTAT as the reader's.
void pdtrrs(std::int32_t& istat);

// Writes the file control, daily-data-file controls and type directory to the
// control file and the observed-data control record (in-use flag cleared) of
// the selected set. ISTAT 0, 1 a zero record count or a count beyond the
// record's capacity (nothing written), else the failing write's status.
void wppdco(std::int32_t& istat);

// Writes the identifier hashes (IDXTYP 0 both, 1 character, 2 integer); a last
// record reaching past the usable size is merged into the record on file.
// ISTAT 0, 1 a failed transfer, 2 a zero unit, length or size, a record longer
// than 32 half-words to merge or a hash size beyond 20000.
void wpdhsh(std::int32_t idxtyp, std::int32_t& istat);

// Writes the parametric index controls, the type directory and record 1 of
// each parameter file of the selected set. ISTAT 0, 1 a count beyond its
// record (nothing written), else the first failing write's status.
void wpppco(std::int32_t& istat);

// Writes the limits record, the data-type file table and record 1 of each
// time-series file of the selected set (word 10 of each table entry cleared,
// TSCNTR(5,k) = 1 and (6,k) = 0 first). ISTAT as for wpppco.
void wpdbco(std::int32_t& istat);

// Dequeue placeholder.
void pddeq();

// Half-words 11 and 12 of entry ENTRY (1..30) of the selected set's type
// directory, read as the one 32-bit integer they hold (for "PP24": the day
// number of the last day with data); 0 for an entry outside 1..30.
std::int32_t directory_day(std::int32_t entry);

}  // namespace volmar::shared
