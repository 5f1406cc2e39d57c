// Group formation of complex packing: a field of scaled integers cut into
// consecutive groups, each with its reference (minimum), bit width and
// length, and long groups split where that saves descriptor bits.
#pragma once

#include <cstdint>

namespace volmar::grib2 {

// The caller's group arrays (NDG entries each; LX are used).
struct GroupArrays {
  std::int32_t* jmin;
  std::int32_t* jmax;
  std::int32_t* lbit;
  std::int32_t* nov;
  std::int32_t* misslx;
  std::int32_t* newbox;
  std::int32_t* newboxp;
  std::int32_t ndg;
};

// The scalars that describe a set of groups.
struct GroupSet {
  std::int32_t lx = 0;       // number of groups
  std::int32_t ibit = 0;     // bits of each reference
  std::int32_t jbit = 0;     // bits of each width (less lbitref)
  std::int32_t kbit = 0;     // bits of each length (less novref)
  std::int32_t novref = 0;   // smallest length
  std::int32_t lbitref = 0;  // smallest width
};

inline constexpr std::int32_t kNoMissingInGroup = (1 << 30) + 1;

// Forms the groups of ic(0..nxy-1). `mask` gives the state of each point (0
// present, 1 primary missing, 2 secondary missing) under missing value
// management 1 or 2; nullptr means the in-band form, where a point is
// missing when it holds `missp` (or `misss` under management 2). Result 0
// (a warning 714-717 may stand in `ier`) or 1 (706, or 716 for NDG below 1).
std::int32_t pack_gp(const std::int32_t* ic, std::int32_t nxy, const std::uint8_t* mask, std::int32_t management,
                     std::int32_t minpk, std::int32_t inc, std::int32_t missp, std::int32_t misss,
                     const GroupArrays& g, GroupSet& s, std::int32_t& ier);

// Splits long groups when that saves 2 per cent or more of the descriptor
// bits; `ier` 0, 714 (a split did not add up) or 715 (too many groups).
void reduce(const GroupArrays& g, GroupSet& s, std::int32_t& ier);

}  // namespace volmar::grib2
