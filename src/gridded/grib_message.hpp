// Pieces the GRIB1 and GRIB2 record readers share: the message read into the
// packed-message buffer, the point cap, the earth override, and UTC times as
// the metadata shows them.
#pragma once

#include <cstdint>
#include <cstdio>

#include "volmar/gridded_records.h"

namespace volmar::gridded {

// Grows IS->ipack to (gribLen + 3) / 4 words (last word cleared), puts the
// `have` octets of `head` in front and reads gribLen - have octets behind them.
// The buffer grows with what arrives, so a length that the file cannot back
// costs no more memory than the file holds. false with "Ran out of file\n".
// With `reversed`, the octets of each word end reversed (memswp), each piece
// as soon as it is read; on a failure the buffer holds the octets as read.
bool read_message(std::FILE* fp, IS_dataType* IS, const void* head, std::uint32_t have, std::uint32_t gribLen,
                  bool reversed = false);

// Largest grid the readers take (points); 512 MiB of doubles.
constexpr std::uint64_t kMaxPoints = std::uint64_t{1} << 26;

// Replaces the earth of a grid when 6000 < majEarth < 7000 (km): a spheroid
// when also 6000 < minEarth < 7000, else a sphere of radius majEarth.
void override_earth(gdsType* gds, double majEarth, double minEarth);

// "%Y%m%d%H%M" of seconds since 1970 in UTC into out (at least 20 characters).
void format_utc(std::int64_t seconds, char* out);

}  // namespace volmar::gridded
