// Element, unit and level names of GRIB2 fields.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "gridded/grib2_tables.hpp"
#include "volmar/grib2_names.h"

namespace {

using namespace volmar::gridded;

// The place of a word in the string is the parameter number and the count of words is the expected
// table length. A row without a name therefore still needs its "-", or each later row would be
// checked against the wrong entry.
struct TableRows {
  int disc, cat;
  const char* shorts;  // space-separated short names, "-" none, "NAME/k" conversion code k
};

// The short names and conversion codes of every parameter table, row for row.
const TableRows kTables[] = {
    {0, 0, "TMP/1 VTMP/1 POT/1 EPOT/1 TMAX/1 TMIN/1 DPT/1 DEPR/1 LAPR TMPA/1 LHTFL SHTFL HeatIndex/1 WCI/1 -/1 "
           "VPTMP/1"},
    {0, 1, "SPFH RH MIXR PWAT VAPP SATD EVP PRATE APCP/2 NCPCP ACPCP SNOD/4 SRWEQ WEASD SNOC SNOL SNOM - - - - - "
           "CLWMR - RWMR SNMR - - - SnowAmt/4 - - -"},
    {0, 2, "WDIR WIND/5 UGRD VGRD STRM VPOT MNTSF SGCVV VVEL DZDT ABSV ABSD RELV RELD PVORT VUCSH VVCSH UFLX VFLX "
           "WMIXE BLYDP - - - -"},
    {0, 3, "PRES PRMSL PTEND ICAHT GP HGT DIST HSTDV PRESA GPA DEN - - - -"},
    {0, 4, "NSWRS NSWRT SWAVR GRAD BRTMP LWRAD SWRAD"},
    {0, 5, "NLWRS NLWRT LWAVR"},
    {0, 6, "CICE TCDC CDCON LCDC MCDC HCDC CWAT - - - - - - -"},
    {0, 7, "PLI BLI KX - - SX CAPE CIN HLCY -"},
    {0, 13, "-"},
    {0, 14, "TOZNE"},
    {0, 15, "- - - - - - RDSP1 RDSP2 RDSP3"},
    {0, 18, "- - - - - - - - -"},
    {0, 19, "VIS ALBDO TSTM MIXHT - - - - - - - TKE - - - - -"},
    {0, 190, "-"},
    {0, 253, "-"},
    {1, 0, "- - - - -"},
    {1, 1, "- - -"},
    {2, 0, "LAND SFCR TSOIL SOILM VEG WATR - - -"},
    {2, 3, "SOTYP - - - -"},
    {3, 0, "- - - - - - - -"},
    {3, 1, "-"},
    {10, 0, "WVSP1 WVSP2 WVSP3 HTSGW WVDIR WVHGT/3 WVPER SWDIR SWELL SWPER DIRPW PERPW DIRSW PERSW"},
    {10, 1, "DIRC SPC UOGRD VOGRD"},
    {10, 2, "ICEC ICETK DICED SICED UICE VICE ICEG ICED"},
    {10, 3, "WTMP DSLM"},
    {10, 4, "MTHD MTHA TTHDP SALTY"},
};

// Splits at spaces and drops empty pieces, so doubled spaces or an empty text add no word.
std::vector<std::string> words(const char* text) {
  std::vector<std::string> out;
  std::string cur;
  for (const char* p = text;; ++p) {
    // The terminator takes the same branch as a space, so the last word is stored before the loop
    // ends.
    if (*p == ' ' || *p == '\0') {
      if (!cur.empty()) out.push_back(cur);
      cur.clear();
      if (!*p) break;
    } else {
      cur.push_back(*p);
    }
  }
  return out;
}

TEST(Grib2Tables, ParameterTablesMatchRowForRow) {
  for (const TableRows& t : kTables) {
    // No table listed here has 99 rows, so a call that left the length unwritten would fail the
    // comparison below.
    size_t len = 99;
    const GRIB2ParmTable* table = Choose_GRIB2ParmTable(t.disc, t.cat, &len);
    // These two checks assert instead of expect because the loop below indexes both the table and
    // the word list up to len.
    ASSERT_NE(table, nullptr) << t.disc << "-" << t.cat;
    std::vector<std::string> rows = words(t.shorts);
    ASSERT_EQ(len, rows.size()) << t.disc << "-" << t.cat;
    for (size_t k = 0; k < len; ++k) {
      // A word without a slash means conversion code 0. "TMP/1" becomes the name "TMP" with code
      // 1.
      std::string want = rows[k], conv = "0";
      if (auto slash = want.find('/'); slash != std::string::npos) {
        conv = want.substr(slash + 1);
        want.resize(slash);
      }
      // This runs after the suffix is cut off, so "-/1" gives an empty name that still has
      // conversion code 1.
      if (want == "-") want.clear();
      EXPECT_EQ(table[k].name, want) << t.disc << "-" << t.cat << "-" << k;
      EXPECT_EQ(table[k].convert, std::stoi(conv)) << t.disc << "-" << t.cat << "-" << k;
      // A row may lack a short name, but it still has to carry a comment and a unit.
      EXPECT_STRNE(table[k].comment, "") << t.disc << "-" << t.cat << "-" << k;
      EXPECT_STRNE(table[k].unit, "") << t.disc << "-" << t.cat << "-" << k;
    }
  }
  // The length is set back to 99 to show that a failed lookup returns null and also writes 0.
  size_t len = 99;
  EXPECT_EQ(Choose_GRIB2ParmTable(0, 8, &len), nullptr);
  EXPECT_EQ(len, 0u);
  // This compares pointers: both categories must lead to the same array, not to two equal ones.
  EXPECT_EQ(Choose_GRIB2ParmTable(0, 190, &len), Choose_GRIB2ParmTable(0, 253, &len));
}

// Together with the numeric codes in kTables this pins the constants. Row 0-1-11 is "SNOD/4" there
// and UC_M2Inch here, so UC_M2Inch must be 4, and by the same route UC_K2F must be 1.
TEST(Grib2Tables, QuotedRowsVerbatim) {
  struct Row { int disc, cat, num; const char *name, *comment, *unit; int convert; };
  const Row rows[] = {
      {0, 0, 0, "TMP", "Temperature", "K", UC_K2F},
      {0, 1, 8, "APCP", "Total precipitation", "kg/(m^2)", UC_InchWater},
      {0, 1, 11, "SNOD", "Snow depth", "m", UC_M2Inch},
      {0, 1, 29, "SnowAmt", "Total snowfall", "m", UC_M2Inch},
      {0, 2, 1, "WIND", "Wind speed", "m/s", UC_MS2Knots},
      {10, 0, 5, "WVHGT", "Significant height of wind waves", "m", UC_M2Feet},
      {0, 0, 12, "HeatIndex", "Heat index", "K", UC_K2F},
      {0, 13, 0, "", "Aerosol type", "(0 Aerosol not present, 1 Aerosol present, 255 missing)", UC_NONE},
  };
  for (const Row& r : rows) {
    size_t len;
    // The result is indexed without a null or length check, so a new row here needs a category
    // that has a table and a number inside it.
    const GRIB2ParmTable& row = Choose_GRIB2ParmTable(r.disc, r.cat, &len)[r.num];
    EXPECT_STREQ(row.name, r.name);
    EXPECT_STREQ(row.comment, r.comment);
    EXPECT_STREQ(row.unit, r.unit);
    EXPECT_EQ(row.convert, r.convert);
  }
}

TEST(Grib2Tables, LocalTables) {
  struct Key { int disc, cat, num; const char* name; };
  // Local entries are found by discipline, category and number. The one with an empty name shows
  // that a nameless parameter is still listed.
  const Key dorv[] = {
      {0, 0, 192, "SNOHF"}, {0, 1, 198, ""}, {0, 3, 193, "5WAVH"}, {0, 3, 196, "HPBL"}, {0, 7, 193, "4LFTX"},
      {0, 191, 194, "secPriorInitRef"}, {2, 0, 205, "RCSOL"}, {3, 1, 193, "ScatEstVWind"},
  };
  size_t len = 0;
  const GRIB2LocalTable* table = Choose_LocalParmTable(7, 0, &len);
  // Table and length are asserted first because rows 0 and 73 are read directly afterwards.
  ASSERT_EQ(table, DORV_LclTable);
  ASSERT_EQ(len, 74u);
  // Joining the first and last names checks both ends of the table in one comparison.
  EXPECT_EQ(std::string(table[0].name) + table[73].name, "SNOHFScatEstVWind");
  for (size_t i = 0; i < len; ++i) EXPECT_EQ(table[i].convert, UC_NONE);
  for (const Key& k : dorv) {
    // The name is compared only on a matching row, so without this flag a key missing from the
    // table would pass unnoticed.
    bool found = false;
    for (size_t i = 0; i < len; ++i)
      if (table[i].prodType == k.disc && table[i].cat == k.cat && table[i].subcat == k.num) {
        EXPECT_STREQ(table[i].name, k.name);
        found = true;
      }
    EXPECT_TRUE(found) << k.name;
  }
  // Here index is the position in the array, not a parameter number, so inserting a local row
  // earlier in the table shifts these entries.
  struct Quoted { int index; const char *name, *comment, *unit; };
  const Quoted quoted[] = {
      {47, "NLAT", "Latitude (-90 to 90)", "deg"},
      {48, "ELON", "East Longitude (0 to 360)", "deg"},
      {49, "secPriorInitRef", "Seconds prior to initial reference time", "sec"},
      {7, "", "Percent Frozen Precipitation", "-"},
  };
  for (const Quoted& q : quoted) {
    EXPECT_STREQ(table[q.index].name, q.name);
    EXPECT_STREQ(table[q.index].comment, q.comment);
    EXPECT_STREQ(table[q.index].unit, q.unit);
  }
  EXPECT_EQ(Choose_LocalParmTable(8, 0, &len), KOLP_LclTable);
  EXPECT_EQ(len, 4u);
  EXPECT_EQ(Choose_LocalParmTable(8, 65535, &len), KOLP_LclTable);
  // The subcenter decides as well as the center: 7 with 0 gives the first table, 7 with 65535 this
  // one, and 7 with 3 none.
  EXPECT_EQ(Choose_LocalParmTable(7, 65535, &len), KOLP_LclTable);
  EXPECT_EQ(Choose_LocalParmTable(7, 3, &len), nullptr);
  EXPECT_EQ(len, 0u);
  EXPECT_EQ(Choose_LocalParmTable(98, 0, &len), nullptr);
  EXPECT_EQ(IsData_KOLP(8, 0) + IsData_KOLP(8, 65535) + IsData_KOLP(8, 1) + IsData_KOLP(7, 0), 2);
}

TEST(ElementNames, RulesInOrder) {
  struct Case {
    int center, sub, disc, templat, cat, num, lenTime;
    const char *name, *comment, *unit;
    int convert;
  };
  // Neighbouring rows differ in few inputs to show which rule wins. Parameter 0-1-8 is "PoP12" for
  // center 8 with template 9, "QPF" for center 8 with template 0, and plain "APCP" for center 7
  // even with template 9. For ozone, a lenTime of 8 becomes "Ozone08" with two digits, while
  // center 8 keeps "AVGOZCON".
  const Case cases[] = {
      {7, 0, 0, 0, 0, 0, 0, "TMP", "Temperature", "K", UC_K2F},
      {8, 0, 0, 0, 0, 0, 0, "T", "Temperature", "K", UC_K2F},           // the forecast database's name
      {8, 65535, 0, 0, 2, 1, 0, "WindSpd", "Wind speed", "m/s", UC_MS2Knots},
      {8, 0, 0, 9, 1, 8, 0, "PoP12", "Prob of 0.01 In. of Precip", "%", UC_NONE},
      {8, 0, 0, 0, 1, 8, 0, "QPF", "Total precipitation", "kg/(m^2)", UC_InchWater},
      {7, 0, 0, 9, 1, 8, 0, "APCP", "Total precipitation", "kg/(m^2)", UC_InchWater},
      {8, 0, 0, 0, 1, 192, 0, "Wx", "Weather string", "-", UC_NONE},
      {7, 0, 0, 0, 1, 192, 0, "CRAIN", "Categorical rain", "(0 No, 1 Yes, 255 missing)", UC_NONE},
      {98, 0, 0, 0, 1, 192, 0, "", "unknown", "-", UC_NONE},
      {7, 0, 10, 0, 4, 3, 0, "SALTY", "Salinity", "kg/kg", UC_NONE},
      {7, 0, 0, 8, 14, 193, 8, "Ozone08", "8 hour Average Ozone Concentration", "PPB", UC_NONE},
      {98, 0, 0, 8, 14, 193, 1, "Ozone01", "1 hour Average Ozone Concentration", "PPB", UC_NONE},
      {8, 0, 0, 8, 14, 193, 3, "AVGOZCON", "Average Ozone Concentration", "PPB", UC_NONE},
      {8, 0, 0, 0, 14, 193, 8, "OZCON", "Ozone Concentration", "PPB", UC_NONE},
      {8, 0, 0, 0, 10, 8, 0, "PoP12", "Prob of 0.01 In. of Precip", "%", UC_NONE},  // no table 0-10: local
      {7, 0, 0, 0, 0, 16, 0, "", "unknown", "-", UC_NONE},   // beyond the table, no local row
  };
  for (const Case& c : cases) {
    // Null and -1 match no expected value, so an output that the call leaves unwritten fails the
    // checks.
    const char *name = nullptr, *comment = nullptr, *unit = nullptr;
    int convert = -1;
    ParseElemName(c.center, c.sub, c.disc, c.templat, c.cat, c.num, c.lenTime, &name, &comment, &unit, &convert);
    EXPECT_STREQ(name, c.name) << c.center << " " << c.disc << "-" << c.cat << "-" << c.num;
    EXPECT_STREQ(comment, c.comment) << c.name;
    EXPECT_STREQ(unit, c.unit) << c.name;
    EXPECT_EQ(convert, c.convert) << c.name;
  }
}

TEST(UnitConversion, FactorsAndLabels) {
  struct Case { int convert, f_unit; const char* label; double m, b; int result; };
  // m and b are the slope and offset of the conversion: 300 K with f_unit 1 gives 1.8 * 300 -
  // 459.67 = 80.33 F. The result is 0 when a conversion applies and 1 when the value keeps its
  // GRIB2 unit, in which case m is 1 and b is 0.
  const Case cases[] = {
      {UC_K2F, 1, "[F]", 1.8, -459.67, 0},          {UC_K2F, 2, "[C]", 1, -273.15, 0},
      {UC_InchWater, 1, "[inch]", 1.0 / 25.4, 0, 0}, {UC_M2Feet, 1, "[feet]", 1.0 / 0.3048, 0, 0},
      {UC_M2Inch, 1, "[inch]", 1000.0 / 25.4, 0, 0}, {UC_MS2Knots, 1, "[knots]", 3600.0 / 1852.0, 0, 0},
      {UC_M2Feet, 2, "[GRIB2 unit]", 1, 0, 1},      {UC_K2F, 0, "[GRIB2 unit]", 1, 0, 1},
      {UC_NONE, 1, "[GRIB2 unit]", 1, 0, 1},        {UC_MS2Knots, 2, "[GRIB2 unit]", 1, 0, 1},
  };
  for (const Case& c : cases) {
    // The longest label, "[GRIB2 unit]", has 12 characters and fills this buffer exactly with its
    // terminator. A longer label needs a larger array.
    char name[13] = "xxxxxxxxxxxx";
    double m = -1, b = -1;
    EXPECT_EQ(ComputeUnit(c.convert, static_cast<int8_t>(c.f_unit), &m, &b, name), c.result);
    EXPECT_STREQ(name, c.label);
    // The comparison is exact, so the factors above are written as quotients and not as rounded
    // decimals.
    EXPECT_EQ(m, c.m);
    EXPECT_EQ(b, c.b);
  }
  // EXPECT_DOUBLE_EQ allows a few units in the last place, which suits these decimal spellings of
  // the two quotients.
  EXPECT_DOUBLE_EQ(1.0 / 25.4, 0.03937007874015748);
  EXPECT_DOUBLE_EQ(3600.0 / 1852.0, 1.9438444924406046);
}

TEST(LevelNames, ShortAndLongForms) {
  struct Case { int code; double value; bool snd; double sndValue; const char *shortName, *longName; };
  // Level values are printed as whole numbers: 2.5 becomes 3, 0.1 becomes 0, -1.2 becomes 0, and
  // 1e12 stops at 2147483647. The second value appears only when snd is true.
  const Case cases[] = {
      {103, 2, false, 0, "2-HTGL", "2[m] HTGL=\"Specified height level above ground\""},
      {106, 0, true, 0.1, "0-0-DBLL", "0-0[m] DBLL=\"Depth below land surface\""},
      {111, 1, false, 0, "1-EtaL", "1[-] EtaL=\"Eta* level\""},
      {160, 10, false, 0, "10-DBSL", "10[m] DBSL=\"Depth below sea level\""},
      {110, 5, false, 0, "5-reserved(110)", "5[-] reserved(110) ()"},
      {110, 5, true, 7, "5-7-reserved(110)", "5-7[-] reserved(110) ()"},
      {200, 3, false, 0, "3-reservedLocal(200)", "3[-] reservedLocal(200) ()"},
      {200, 3, true, 4, "3-4-reservedLocal(200)", "3[-] reservedLocal(200) ()"},  // the local form drops it
      {1, 2.5, false, 0, "3-SFC", "3[-] SFC=\"Ground or water surface\""},
      {1, -1.2, false, 0, "0-SFC", "0[-] SFC=\"Ground or water surface\""},
      {100, 1e12, false, 0, "2147483647-ISBL", "2147483647[Pa] ISBL=\"Isobaric surface\""},
      {109, 2, false, 0, "2-PVL", "2[(K M^2)/(kg s)] PVL=\"Potential vorticity surface\""},
  };
  // The same two pointers go into each call and are freed once after the loop. They start as null
  // because no string has been allocated yet.
  char* shortName = nullptr;
  char* longName = nullptr;
  for (const Case& c : cases) {
    ParseLevelName(7, 0, static_cast<uint8_t>(c.code), c.value, c.snd, c.sndValue, &shortName, &longName);
    EXPECT_STREQ(shortName, c.shortName);
    EXPECT_STREQ(longName, c.longName);
  }
  std::free(shortName);
  std::free(longName);
  // Codes and rows are read with the same index, so both arrays must grow together. Defined codes
  // are packed without gaps (9 gives 8, 20 gives 9), undefined codes up to 191 share row 191, and
  // the tested codes 192 and 255 map to themselves.
  const int codes[] = {1, 9, 20, 100, 109, 111, 117, 160, 0, 10, 110, 118, 161, 191, 192, 255};
  const int rows[] = {0, 8, 9, 10, 19, 20, 21, 22, 191, 191, 191, 191, 191, 191, 192, 255};
  for (size_t i = 0; i < std::size(codes); ++i) EXPECT_EQ(Table45Index(codes[i]), rows[i]) << codes[i];
}

}  // namespace
