// Element, unit and level names of GRIB2 fields.
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "gridded/grib2_tables.hpp"
#include "gridded/support.hpp"
#include "volmar/grib_text.h"

namespace volmar::gridded {

// Turns the numeric codes of a GRIB2 field into text and unit factors by searching constant
// tables. ParseElemName tries two special cases, then the table for the product type and category,
// then the table of the originating center, and ends at "unknown". The conversion code it hands
// back is what ComputeUnit takes to pick a factor and an offset. ParseLevelName works apart from
// these: Table45Index turns a surface code into a row of Surface, and the level texts are
// formatted from that row. The only memory managed here is the pair of level strings, which
// ParseLevelName frees and builds again on each call.
const GRIB2LocalTable KOLP_LclTable[4] = {
    {0, 1, 192, "Wx", "Weather string", "-", UC_NONE},
    {0, 10, 8, "PoP12", "Prob of 0.01 In. of Precip", "%", UC_NONE},
    {0, 14, 192, "O3MR", "Ozone Mixing Ratio", "kg/kg", UC_NONE},
    {0, 14, 193, "OZCON", "Ozone Concentration", "PPB", UC_NONE},
};

// Applied only to names found through Choose_GRIB2ParmTable, by exact match on the first column.
// Only the name changes; comment, unit and conversion stay those of the table row.
const KOLP_AbrevOverideTable KOLP_Overide[10] = {
    {"TMP", "T"},          {"TMAX", "MaxT"},      {"TMIN", "MinT"},    {"DPT", "Td"},   {"APCP", "QPF"},
    {"SNOD", "SnowDepth"}, {"WDIR", "WindDir"},   {"WIND", "WindSpd"}, {"TCDC", "Sky"}, {"WVHGT", "WaveHeight"},
};

// Rows are found by position, so this table and kSurfaceCodes must change together. The number
// after each row is its surface code, not its index: code 100 sits at index 10.
const GRIB2SurfTable Surface[23] = {
    {"SFC", "Ground or water surface", "-"},                                          // 1
    {"CBL", "Cloud base level", "-"},                                                 // 2
    {"CTL", "Level of cloud tops", "-"},                                              // 3
    {"0DEG", "Level of 0 degree C isotherm", "-"},                                    // 4
    {"ADCL", "Level of adiabatic condensation lifted from the surface", "-"},         // 5
    {"MWSL", "Maximum wind level", "-"},                                              // 6
    {"TRO", "Tropopause", "-"},                                                       // 7
    {"NTAT", "Nominal top of atmosphere", "-"},                                       // 8
    {"SEAB", "Sea bottom", "-"},                                                      // 9
    {"TMPL", "Isothermal level", "K"},                                                // 20
    {"ISBL", "Isobaric surface", "Pa"},                                               // 100
    {"MSL", "Mean sea level", "-"},                                                   // 101
    {"GPML", "Specific altitude above mean sea level", "m"},                          // 102
    {"HTGL", "Specified height level above ground", "m"},                             // 103
    {"SIGL", "Sigma level", "'sigma' value"},                                         // 104
    {"HYBL", "Hybrid level", "-"},                                                    // 105
    {"DBLL", "Depth below land surface", "m"},                                        // 106
    {"THEL", "Isentropic (theta) level", "K"},                                        // 107
    {"SPDL", "Level at specified pressure difference from ground to level", "Pa"},    // 108
    {"PVL", "Potential vorticity surface", "(K M^2)/(kg s)"},                         // 109
    {"EtaL", "Eta* level", "-"},                                                      // 111
    {"unknown", "Mixed layer depth", "m"},                                            // 117
    {"DBSL", "Depth below sea level", "m"},                                           // 160
};

namespace {

// Keeps the length beside the pointer, because the table's size is lost once it is held as a
// pointer and ParseElemName needs it to bound subcat.
struct ParmTableKey {
  int prodType, cat;
  const GRIB2ParmTable* table;
  std::size_t len;
};

// Takes the array by reference so that N is deduced; a row added to a table then extends its
// length here without further edits.
template <std::size_t N>
constexpr ParmTableKey key(int prodType, int cat, const GRIB2ParmTable (&table)[N]) {
  return {prodType, cat, table, N};
}

// Searched from the top, first match wins. Categories 190 and 253 of product type 0 share one
// table.
const ParmTableKey kParmTables[] = {
    key(0, 0, MeteoTemp),          key(0, 1, MeteoMoist),       key(0, 2, MeteoMoment),
    key(0, 3, MeteoMass),          key(0, 4, MeteoShortRadiate), key(0, 5, MeteoLongRadiate),
    key(0, 6, MeteoCloud),         key(0, 7, MeteoStability),   key(0, 13, MeteoAerosols),
    key(0, 14, MeteoGases),        key(0, 15, MeteoRadar),      key(0, 18, MeteoNuclear),
    key(0, 19, MeteoAtmos),        key(0, 190, MeteoText),      key(0, 253, MeteoText),
    key(1, 0, HydroBasic),         key(1, 1, HydroProb),        key(2, 0, LandVeg),
    key(2, 3, LandSoil),           key(3, 0, SpaceImage),       key(3, 1, SpaceQuantitative),
    key(10, 0, OceanWaves),        key(10, 1, OceanCurrents),   key(10, 2, OceanIce),
    key(10, 3, OceanSurface),      key(10, 4, OceanSubSurface),
};

// Fixed-surface codes in the order of the rows of Surface.
constexpr int kSurfaceCodes[23] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 20, 100, 101, 102, 103, 104, 105, 106, 107, 108, 109,
                                   111, 117, 160};
// Also the answer of Table45Index for a code without a row. It lies above every row index (0 to
// 22), so "index < kReservedSurface" means a real row of Surface.
constexpr int kReservedSurface = 191;
constexpr int kFirstLocalSurface = 192;

void set(const char* name, const char* comment, const char* unit, int convert, const char** n, const char** c,
         const char** u, int* conv) {
  *n = name;
  *c = comment;
  *u = unit;
  *conv = convert;
}

// Level value as printed: the integer part of value + 0.5, toward zero.
int level_number(double value) { return saturate_int32(value + 0.5); }

}  // namespace
}  // namespace volmar::gridded

using namespace volmar::gridded;

// Writes *tableLen on both paths: a pair of codes without a table gives null and length 0.
extern "C" const GRIB2ParmTable* Choose_GRIB2ParmTable(int prodType, int cat, size_t* tableLen) {
  for (const ParmTableKey& k : kParmTables) {
    if (k.prodType == prodType && k.cat == cat) {
      *tableLen = k.len;
      return k.table;
    }
  }
  *tableLen = 0;
  return nullptr;
}

extern "C" int IsData_KOLP(uint16_t center, uint16_t subcenter) {
  return center == 8 && (subcenter == 0 || subcenter == 65535) ? 1 : 0;
}

extern "C" const GRIB2LocalTable* Choose_LocalParmTable(uint16_t center, uint16_t subcenter, size_t* tableLen) {
  if (center == 7 && subcenter == 0) {
    *tableLen = std::size(DORV_LclTable);
    return DORV_LclTable;
  }
  // Center 7 with subcenter 65535 shares these rows, yet IsData_KOLP is 0 for it, so ParseElemName
  // gives it neither the renamed elements nor the PoP12 case.
  if (IsData_KOLP(center, subcenter) || (center == 7 && subcenter == 65535)) {
    *tableLen = std::size(KOLP_LclTable);
    return KOLP_LclTable;
  }
  *tableLen = 0;
  return nullptr;
}

// The texts handed back point to literals or constant tables, so the caller must not free or
// modify them. All four outputs are set on every path.
extern "C" void ParseElemName(uint16_t center, uint16_t subcenter, int prodType, int templat, int cat,
                              int subcat, int32_t lenTime, const char** name, const char** comment,
                              const char** unit, int* convert) {
  // Averaged ozone: its name tells the length of the average.
  if (templat == 8 && prodType == 0 && cat == 14 && subcat == 193) {
    if (lenTime == 8)
      set("Ozone08", "8 hour Average Ozone Concentration", "PPB", UC_NONE, name, comment, unit, convert);
    else if (lenTime == 1)
      set("Ozone01", "1 hour Average Ozone Concentration", "PPB", UC_NONE, name, comment, unit, convert);
    else
      set("AVGOZCON", "Average Ozone Concentration", "PPB", UC_NONE, name, comment, unit, convert);
    return;
  }
  bool kolp = IsData_KOLP(center, subcenter);
  // Has to come before the table lookup, which would return its own row 8 if the table reaches
  // that far.
  if (kolp && templat == 9 && prodType == 0 && cat == 1 && subcat == 8) {
    set("PoP12", "Prob of 0.01 In. of Precip", "%", UC_NONE, name, comment, unit, convert);
    return;
  }
  std::size_t len = 0;
  const GRIB2ParmTable* table = Choose_GRIB2ParmTable(prodType, cat, &len);
  // A subcat past the end of the table is not an error: it falls through to the center's local
  // table, whose rows may carry numbers such as 192.
  if (table && subcat >= 0 && static_cast<std::size_t>(subcat) < len) {
    const GRIB2ParmTable& row = table[subcat];
    set(row.name, row.comment, row.unit, row.convert, name, comment, unit, convert);
    if (kolp) {
      for (const KOLP_AbrevOverideTable& o : KOLP_Overide) {
        if (std::strcmp(row.name, o.GRIB2name) == 0) {
          *name = o.KOLPname;
          break;
        }
      }
    }
    return;
  }
  // Local rows are sparse, so they are matched on all three codes instead of being indexed by
  // subcat. A null table skips the loop.
  const GRIB2LocalTable* local = Choose_LocalParmTable(center, subcenter, &len);
  for (std::size_t i = 0; local && i < len; ++i) {
    const GRIB2LocalTable& row = local[i];
    if (row.prodType == prodType && row.cat == cat && row.subcat == subcat) {
      set(row.name, row.comment, row.unit, row.convert, name, comment, unit, convert);
      return;
    }
  }
  set("", "unknown", "-", UC_NONE, name, comment, unit, convert);
}

// The caller converts as value * unitM + unitB. Returns 0 when a conversion was chosen and 1 when
// values stay as they are; ReadGrib2Record replaces the unit name only on 0. The name buffer must
// hold at least 13 bytes, for "[GRIB2 unit]" and its terminator.
extern "C" int ComputeUnit(int convert, int8_t f_unit, double* unitM, double* unitB, char* name) {
  struct Conversion {
    const char* label;
    double m, b;
  };
  const Conversion* c = nullptr;
  // 273.15 K gives 491.67 - 459.67 = 32.
  static const Conversion kF = {"[F]", 1.8, -459.67};
  static const Conversion kC = {"[C]", 1, -273.15};
  static const Conversion kInchWater = {"[inch]", 1.0 / 25.4, 0};
  static const Conversion kFeet = {"[feet]", 1.0 / 0.3048, 0};
  static const Conversion kInch = {"[inch]", 1000.0 / 25.4, 0};
  // 10 m/s gives 10 * 3600 / 1852, about 19.44 knots.
  static const Conversion kKnots = {"[knots]", 3600.0 / 1852.0, 0};
  // With f_unit 1 five conversion codes have an effect; with 2 only UC_K2F does, giving Celsius.
  // Any other pairing leaves c null and so the identity conversion.
  if (f_unit == 1) {
    switch (convert) {
      case UC_K2F: c = &kF; break;
      case UC_InchWater: c = &kInchWater; break;
      case UC_M2Feet: c = &kFeet; break;
      case UC_M2Inch: c = &kInch; break;
      case UC_MS2Knots: c = &kKnots; break;
      default: break;
    }
  } else if (f_unit == 2 && convert == UC_K2F) {
    c = &kC;
  }
  if (!c) {
    std::strcpy(name, "[GRIB2 unit]");
    *unitM = 1;
    *unitB = 0;
    return 1;
  }
  std::strcpy(name, c->label);
  *unitM = c->m;
  *unitB = c->b;
  return 0;
}

// The result is either a row index or a code: 100 gives row 10, 10 has no row and gives 191, and
// 200 comes back as 200.
extern "C" int Table45Index(int i) {
  if (i >= kFirstLocalSurface) return i;
  for (int row = 0; row < static_cast<int>(std::size(kSurfaceCodes)); ++row)
    if (kSurfaceCodes[row] == i) return row;
  return kReservedSurface;
}

// Both pointers must be null or hold heap memory on entry, since they are freed first. A single
// surface of code 100 with value 85000 gives "85000-ISBL" and 85000[Pa] ISBL="Isobaric surface".
extern "C" void ParseLevelName(uint16_t /*center*/, uint16_t /*subcenter*/, uint8_t surfType, double value,
                               int8_t f_sndValue, double sndValue, char** shortLevelName, char** longLevelName) {
  std::free(*shortLevelName);
  *shortLevelName = nullptr;
  std::free(*longLevelName);
  *longLevelName = nullptr;
  int index = Table45Index(surfType);
  // Only whole numbers are printed, so a sigma value of 0.995 appears as 1.
  int first = level_number(value);
  int code = surfType;
  const char* kind = index >= kFirstLocalSurface ? "reservedLocal" : "reserved";
  if (f_sndValue) {
    int second = level_number(sndValue);
    // This test guards the access to Surface; 191 and above would index past its 23 rows.
    if (index < kReservedSurface) {
      const GRIB2SurfTable& row = Surface[index];
      reallocSprintf(shortLevelName, "%d-%d-%s", first, second, row.name);
      reallocSprintf(longLevelName, "%d-%d[%s] %s=\"%s\"", first, second, row.unit, row.name, row.comment);
    } else if (index == kReservedSurface) {
      // Prints the original code, because index is 191 for every code without a row. Code 10 with
      // values 5 and 8 gives "5-8-reserved(10)".
      reallocSprintf(shortLevelName, "%d-%d-%s(%d)", first, second, kind, code);
      reallocSprintf(longLevelName, "%d-%d[%s] %s(%d) (%s)", first, second, "-", kind, code, "");
    } else {
      // The local form's long name carries the first value only.
      reallocSprintf(shortLevelName, "%d-%d-%s(%d)", first, second, kind, code);
      reallocSprintf(longLevelName, "%d[%s] %s(%d) (%s)", first, "-", kind, code, "");
    }
    return;
  }
  if (index < kReservedSurface) {
    const GRIB2SurfTable& row = Surface[index];
    reallocSprintf(shortLevelName, "%d-%s", first, row.name);
    reallocSprintf(longLevelName, "%d[%s] %s=\"%s\"", first, row.unit, row.name, row.comment);
  } else {
    // Serves reserved and local codes alike, with kind telling them apart: code 200 with value 5
    // gives "5-reservedLocal(200)".
    reallocSprintf(shortLevelName, "%d-%s(%d)", first, kind, code);
    reallocSprintf(longLevelName, "%d[%s] %s(%d) (%s)", first, "-", kind, code, "");
  }
}
