// Metadata of GRIB2 fields: ecCodes-made messages and hand-changed section arrays.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "grib_fixture.hpp"
#include "gridded_support.hpp"
#include "support/env.hpp"
#include "volmar/grib2_meta.h"

namespace {

using volmar_test::grib_get;
using volmar_test::make_grib2;
using volmar_test::Meta;
using volmar_test::read_sections;
using volmar_test::Sections;
using volmar_test::take_error_text;

// Checks how the section arrays of a GRIB2 message become a grib_MetaData, and which status and
// error text come back when they cannot. The fixture tests have ecCodes write a message, read its
// sections into arrays and parse them through Meta. Expected values are either asked of ecCodes
// with grib_get or written as fixed numbers. Refusals are provoked by overwriting elements or
// cutting an array short before the parse. Error text gathers in a shared buffer that
// take_error_text empties, so leftover text from one call would show up in a later comparison. Two
// tests without the fixture call the time and weather-string parsers directly.
double num(const std::string& text) { return std::strtod(text.c_str(), nullptr); }

// Seconds since 1970 of grib_get's validityDate and validityTime.
std::int64_t validity(const std::string& path) {
  // The date is one decimal number, so 20070320 splits into 2007, 3 and 20. The time is hours
  // times 100 plus minutes, so 1800 splits into 18 and 0.
  int date = std::atoi(grib_get(path, "validityDate").c_str());
  int time = std::atoi(grib_get(path, "validityTime").c_str());
  std::int64_t t = 0;
  // An ASSERT macro returns without a value and would not compile in a function that returns one,
  // so a failure is recorded here and the function goes on. The conversion uses ParseTime itself,
  // whose own results are held to fixed numbers in the ParseTime test.
  EXPECT_EQ(ParseTime(&t, date / 10000, static_cast<uint8_t>(date / 100 % 100), static_cast<uint8_t>(date % 100),
                      static_cast<uint8_t>(time / 100), static_cast<uint8_t>(time % 100), 0),
            0);
  return t;
}

// GoogleTest builds a new fixture object for each test, so file names only have to differ within
// one test.
class GribFixtures : public testing::Test {
 protected:
  volmar_test::TempDir dir{"volmar_grib2meta_"};
  // The default n of 12 agrees with the 4 by 3 grid of the lat/lon field. The 3 by 2 projected
  // grids pass 6 instead.
  std::string make(const std::string& name, const std::string& keys, int n = 12,
                   const std::string& sample = "GRIB2.tmpl") {
    return make_grib2(dir, name, keys, n, sample);
  }
};

// Tests extend this key list by appending text that starts with a comma, so the added settings
// stand after the base ones.
constexpr const char* kLatLon = volmar_test::kLatLonField;

TEST_F(GribFixtures, LatLonFieldNamesTimesAndGrid) {
  std::string path = make("ll", kLatLon);
  Sections s = read_sections(path);
  Meta meta;
  // GoogleTest evaluates the streamed message only when the assertion fails, so a passing parse
  // leaves the error buffer as it was.
  ASSERT_EQ(meta.parse(s), 0) << take_error_text();
  const grib_MetaData& m = meta.m;
  EXPECT_EQ(m.pds2.prodType, 0);
  EXPECT_EQ(m.pds2.center, 7);
  EXPECT_EQ(m.pds2.mstrVersion, 2);
  EXPECT_STREQ(m.element, "TMP");
  EXPECT_STREQ(m.unitName, "[K]");
  EXPECT_STREQ(m.comment, "Temperature [K]");
  EXPECT_EQ(m.convert, 1);
  EXPECT_STREQ(m.shortFstLevel, "2-HTGL");
  EXPECT_STREQ(m.longFstLevel, "2[m] HTGL=\"Specified height level above ground\"");
  EXPECT_EQ(m.pds2.refTime, 1174392000);  // 2007-03-20 12:00 UTC (Python calendar.timegm)
  // The reference time is 12:00 and the forecast 21600 seconds, or 6 hours, so the field is valid
  // at 18:00 the same day.
  EXPECT_EQ(m.pds2.sect4.validTime, validity(path));
  EXPECT_EQ(m.pds2.sect4.foreSec, 21600);
  EXPECT_EQ(m.pds2.sect4.fstSurfScale, 0);
  // GRIB2 marks a missing octet by setting all its bits, so 255 says that the second surface has
  // no scale factor.
  EXPECT_EQ(m.pds2.sect4.sndSurfScale, 255);
  EXPECT_EQ(m.pds2.f_sect2, 0);
  const gdsType& g = m.gds;
  EXPECT_EQ(g.projType, 0);
  EXPECT_EQ(g.f_sphere, 1);
  // The radius is held in kilometres, while the explicit radii in the sections are in metres.
  EXPECT_EQ(g.majEarth, 6371.229);
  EXPECT_EQ(g.numPts, 12);
  EXPECT_EQ(g.Nx, 4);
  EXPECT_EQ(g.Ny, 3);
  EXPECT_DOUBLE_EQ(g.lat1, num(grib_get(path, "latitudeOfFirstGridPointInDegrees")));
  EXPECT_DOUBLE_EQ(g.lon1, num(grib_get(path, "longitudeOfFirstGridPointInDegrees")));
  EXPECT_DOUBLE_EQ(g.lat2, num(grib_get(path, "latitudeOfLastGridPointInDegrees")));
  EXPECT_DOUBLE_EQ(g.lon2, num(grib_get(path, "longitudeOfLastGridPointInDegrees")));
  EXPECT_DOUBLE_EQ(g.Dx, 0.5);
  EXPECT_DOUBLE_EQ(g.Dy, 0.5);
  // 64 is the second-highest bit of the scan octet: rows run from south to north. The parser
  // insists on this value for lat/lon grids, as the scan mode refusal further down shows.
  EXPECT_EQ(g.scan, 64);
  EXPECT_EQ(m.gridAttrib.packType, 0);
  EXPECT_EQ(m.gridAttrib.missPrim, 9999.f);
  EXPECT_EQ(m.gridAttrib.DSF, std::atoi(grib_get(path, "decimalScaleFactor").c_str()));
  EXPECT_EQ(m.gridAttrib.ESF, std::atoi(grib_get(path, "binaryScaleFactor").c_str()));

  // The forecast database's data take its names.
  Sections s8 = read_sections(make("ll8", std::string(kLatLon) + ",centre=8"));
  Meta meta8;
  ASSERT_EQ(meta8.parse(s8), 0);
  EXPECT_STREQ(meta8.m.element, "T");
}

TEST_F(GribFixtures, ShapesOfTheEarthAndLatLonUnits) {
  // The radius is in kilometres and is compared only when the result is 0. An empty error also
  // demands that a successful parse wrote no text.
  struct Case { const char* keys; int result; double radius; std::string error; };
  // In the third case the scale factor 2 divides the stored integer by 100: 637122900 becomes
  // 6371229 metres, or 6371.229 km. The last case gives axes of 6378137 and 6356752 metres, which
  // differ, so the shape is no sphere and the parse returns -10.
  const Case cases[] = {
      {"shapeOfTheEarth=0", 0, 6367.47, ""},
      {"shapeOfTheEarth=6", 0, 6371.229, ""},
      {"shapeOfTheEarth=1,scaleFactorOfRadiusOfSphericalEarth=2,scaledValueOfRadiusOfSphericalEarth=637122900", 0,
       6371.229, ""},
      {"shapeOfTheEarth=5,scaleFactorOfEarthMajorAxis=0,scaledValueOfEarthMajorAxis=6378137,"
       "scaleFactorOfEarthMinorAxis=0,scaledValueOfEarthMinorAxis=6356752",
       -10, 0, "Driver Filter: Can only handle spheres.\n"},
  };
  int k = 0;
  for (const Case& c : cases) {
    Sections s = read_sections(make("e" + std::to_string(k++), std::string(kLatLon) + "," + c.keys));
    Meta meta;
    EXPECT_EQ(meta.parse(s), c.result) << c.keys;
    EXPECT_EQ(take_error_text(), c.error) << c.keys;
    if (c.result == 0) {
      EXPECT_NEAR(meta.m.gds.majEarth, c.radius, 1e-9) << c.keys;
    }
  }
  // Basic angle 1 in 1000 subdivisions: La1 = 20000 is 20 degrees.
  Sections s = read_sections(make("angle", kLatLon));
  s.set(3, 39, 1);
  s.set(3, 43, 1000);
  s.set(3, 47, 20000);
  Meta meta;
  ASSERT_EQ(meta.parse(s), 0) << take_error_text();
  EXPECT_DOUBLE_EQ(meta.m.gds.lat1, 20);
  // With a basic angle of 0 the unit falls back to a millionth of a degree, so 20000000 is again
  // 20 degrees. Octet 43 still holds 1000, which shows that the subdivisions are ignored in this
  // case.
  s.set(3, 39, 0);
  s.set(3, 47, 20000000);
  ASSERT_EQ(meta.parse(s), 0);
  EXPECT_DOUBLE_EQ(meta.m.gds.lat1, 20);
}

TEST_F(GribFixtures, ProjectedGrids) {
  // Dx and Dy are deliberately unequal, so that swapping them in the parser would show. The grid
  // sits in the southern hemisphere to exercise the projection centre flag.
  std::string ps = make("ps",
                        "Nx=3,Ny=2,projectionCentreFlag=128,LaDInDegrees=-60,orientationOfTheGridInDegrees=-105,"
                        "DxInMetres=5000,DyInMetres=6000,latitudeOfFirstGridPointInDegrees=-40,"
                        "longitudeOfFirstGridPointInDegrees=250",
                        6, "polar_stereographic_sfc_grib2.tmpl");
  Sections s = read_sections(ps);
  Meta meta;
  ASSERT_EQ(meta.parse(s), 0) << take_error_text();
  const gdsType& g = meta.m.gds;
  EXPECT_EQ(g.projType, 20);
  EXPECT_DOUBLE_EQ(g.lat1, -40);
  EXPECT_DOUBLE_EQ(g.lon1, 250);
  EXPECT_DOUBLE_EQ(g.meshLat, num(grib_get(ps, "LaDInDegrees")));
  // The orientation is compared with what ecCodes reads back, so the check does not depend on
  // whether -105 is reported as such or as 255.
  EXPECT_DOUBLE_EQ(g.orientLon, num(grib_get(ps, "orientationOfTheGridInDegrees")));
  EXPECT_DOUBLE_EQ(g.Dx, 5000);
  EXPECT_DOUBLE_EQ(g.Dy, 6000);
  // Flag 128 puts the south pole on the projection plane, and both scale latitudes then come out
  // as -90, the pole itself, although the mesh latitude is -60.
  EXPECT_EQ(g.center, 128);
  EXPECT_EQ(g.scaleLat1, -90);
  EXPECT_EQ(g.scaleLat2, -90);

  std::string lc = make("lc",
                        "gridType=lambert,Nx=3,Ny=2,Latin1InDegrees=25,Latin2InDegrees=50,LaDInDegrees=25,"
                        "LoVInDegrees=265,DxInMetres=5000,DyInMetres=5000,latitudeOfFirstGridPointInDegrees=20,"
                        "longitudeOfFirstGridPointInDegrees=240,latitudeOfSouthernPoleInDegrees=-90,"
                        "longitudeOfSouthernPoleInDegrees=0",
                        6);
  Sections l = read_sections(lc);
  Meta lm;
  ASSERT_EQ(lm.parse(l), 0) << take_error_text();
  EXPECT_EQ(lm.m.gds.projType, 30);
  // The two standard parallels differ, 25 and 50, so exchanging them would fail. LaD equals the
  // first one, so the mesh latitude check alone cannot tell LaD from Latin1.
  EXPECT_DOUBLE_EQ(lm.m.gds.scaleLat1, num(grib_get(lc, "Latin1InDegrees")));
  EXPECT_DOUBLE_EQ(lm.m.gds.scaleLat2, num(grib_get(lc, "Latin2InDegrees")));
  EXPECT_DOUBLE_EQ(lm.m.gds.meshLat, 25);
  EXPECT_DOUBLE_EQ(lm.m.gds.orientLon, num(grib_get(lc, "LoVInDegrees")));
  EXPECT_DOUBLE_EQ(lm.m.gds.southLat, -90);
  EXPECT_DOUBLE_EQ(lm.m.gds.Dx, 5000);

  std::string me = make("me",
                        "gridType=mercator,Ni=3,Nj=2,LaDInDegrees=20,orientationOfTheGridInDegrees=0,"
                        "DiInMetres=10000,DjInMetres=12000,latitudeOfFirstGridPointInDegrees=10,"
                        "longitudeOfFirstGridPointInDegrees=100,latitudeOfLastGridPointInDegrees=10.2,"
                        "longitudeOfLastGridPointInDegrees=100.2",
                        6);
  Sections ms = read_sections(me);
  Meta mm;
  ASSERT_EQ(mm.parse(ms), 0) << take_error_text();
  EXPECT_EQ(mm.m.gds.projType, 10);
  // For Mercator the latitude where the mesh lengths hold goes into meshLat, while scaleLat1 is
  // expected to be 0.
  EXPECT_DOUBLE_EQ(mm.m.gds.meshLat, 20);
  EXPECT_DOUBLE_EQ(mm.m.gds.lat2, num(grib_get(me, "latitudeOfLastGridPointInDegrees")));
  EXPECT_DOUBLE_EQ(mm.m.gds.Dx, 10000);
  EXPECT_DOUBLE_EQ(mm.m.gds.Dy, 12000);
  EXPECT_EQ(mm.m.gds.scaleLat1, 0);
}

TEST_F(GribFixtures, ProductTemplatesAndTimeUnits) {
  std::string t8 = make("t8", std::string(kLatLon) +
                                  ",productDefinitionTemplateNumber=8,typeOfStatisticalProcessing=1,stepUnits=1,"
                                  "startStep=0,endStep=6");
  Sections s = read_sections(t8);
  Meta meta;
  ASSERT_EQ(meta.parse(s), 0) << take_error_text();
  EXPECT_EQ(meta.m.pds2.sect4.templat, 8);
  // For a statistic over a time range the valid time is the end of the range: 12:00 plus the 6
  // hours of the single interval. Process 1 is an accumulation.
  EXPECT_EQ(meta.m.pds2.sect4.validTime, validity(t8));
  EXPECT_EQ(meta.m.pds2.sect4.numInterval, 1);
  EXPECT_EQ(meta.m.pds2.sect4.Interval[0].lenTime, 6);
  EXPECT_EQ(meta.m.pds2.sect4.Interval[0].processID, 1);

  std::string t9 = make("t9", std::string(kLatLon) +
                                  ",productDefinitionTemplateNumber=9,centre=8,parameterCategory=1,parameterNumber=8,"
                                  "probabilityType=1,scaleFactorOfLowerLimit=3,scaledValueOfLowerLimit=254,"
                                  "stepUnits=1,startStep=0,endStep=12");
  Sections s9 = read_sections(t9);
  Meta m9;
  ASSERT_EQ(m9.parse(s9), 0) << take_error_text();
  // The 12 in the name goes with the interval from 0 to 12 hours, so changing endStep would call
  // for another look at the expected name.
  EXPECT_STREQ(m9.m.element, "PoP12");
  EXPECT_EQ(m9.m.pds2.sect4.validTime, validity(t9));
  EXPECT_EQ(m9.m.pds2.sect4.probType, 1);
  // The limit stays as a stored integer and its scale factor, not multiplied out: 254 with factor
  // 3 stands for 254 / 1000 = 0.254.
  EXPECT_EQ(m9.m.pds2.sect4.lowerLimit.value, 254);
  EXPECT_EQ(m9.m.pds2.sect4.lowerLimit.factor, 3);

  std::string t1 = make("t1", std::string(kLatLon) +
                                  ",productDefinitionTemplateNumber=1,typeOfEnsembleForecast=3,perturbationNumber=5,"
                                  "numberOfForecastsInEnsemble=20");
  Sections s1 = read_sections(t1);
  Meta m1;
  ASSERT_EQ(m1.parse(s1), 0) << take_error_text();
  EXPECT_EQ(m1.m.pds2.sect4.typeEnsemble, 3);
  EXPECT_EQ(m1.m.pds2.sect4.perturbNum, 5);
  EXPECT_EQ(m1.m.pds2.sect4.numberFcsts, 20);

  struct Unit { int unit, time; int result; double seconds; std::string error; };
  // Unit 11 counts steps of 6 hours, so 6 of them are 6 * 21600 = 129600 seconds. Unit 10 counts
  // steps of 3 hours, so 2 are 21600. Unit 3 is the month, which has no fixed number of seconds,
  // and is refused with -5.
  const Unit units[] = {
      {11, 6, 0, 129600, ""},
      {10, 2, 0, 21600, ""},
      {3, 1, -5, 0, "Parse error Section 4\nUnable to convert this TimeUnit: 3\n"},
  };
  for (const Unit& u : units) {
    Sections su = read_sections(make("u" + std::to_string(u.unit),
                                     std::string(kLatLon) + ",indicatorOfUnitOfTimeRange=" +
                                         std::to_string(u.unit) + ",forecastTime=" + std::to_string(u.time)));
    Meta mu;
    EXPECT_EQ(mu.parse(su), u.result);
    EXPECT_EQ(take_error_text(), u.error);
    if (u.result == 0) {
      EXPECT_EQ(mu.m.pds2.sect4.foreSec, u.seconds);
    }
  }
}

// Each refusal, made by changing one element of a good field's arrays.
TEST_F(GribFixtures, RefusalsCarryTheirWholeText) {
  const Sections good = read_sections(make("good", kLatLon));
  // The message length is part of the section 0 error text, so it is taken from the field instead
  // of being written into the expected strings.
  const std::string len = std::to_string(good.length());
  struct Change { int section, octet, value; };
  // A shrink of -1 leaves the arrays at full length; otherwise it is the number of the section
  // whose array is cut.
  struct Case { std::vector<Change> changes; int shrink; int result; std::string error; };
  // Here -1 means an array too short, -3 an unsupported grid, -4 an unsupported product, -5 a
  // missing forecast time, -6 an unsupported packing, -11 weather without its strings, and -2
  // other bad values. 1196575042 is the four letters GRIB as a big-endian integer. Nx of 5 fails
  // because 5 * 3 is 15, not 12. Both -1 and -2147483647 count as missing coordinates: they are
  // all bits set, read as two's complement and as sign and magnitude.
  const Case cases[] = {
      {{{0, 1, 0}}, -1, -2,
       "Parse error Section 0\nERROR IS0 has unexpected values: 0 2 " + len + "\nShould be 1196575042 2 " + len + "\n"},
      {{{0, 8, 1}}, -1, -2,
       "Parse error Section 0\nERROR IS0 has unexpected values: 1196575042 1 " + len + "\nShould be 1196575042 2 " +
           len + "\n"},
      {{{1, 5, 2}}, -1, -2, "ERROR IS1 not labeled correctly. 2\n"},
      {{{1, 10, 4}}, -1, -2,
       "Master table version supported (1,2) yours is 4... Local table version supported (0,1) yours is 0...\n"},
      {{{1, 11, 2}}, -1, -2,
       "Master table version supported (1,2) yours is 2... Local table version supported (0,1) yours is 2...\n"},
      {{{1, 13, 1899}}, -1, -2, "Error in call to ParseTime from ParseSect1 (GRIB2)ParseTime:: year 1899 is invalid\n"},
      {{{1, 16, 0}}, -1, -2, "Error in call to ParseTime from ParseSect1 (GRIB2)ParseTime:: Problems with 3/0 12:0:0\n"},
      {{{3, 5, 4}}, -1, -2, "Parse error Section 3\nERROR IS3 not labeled correctly. 4\n"},
      {{{3, 6, 1}}, -1, -3,
       "Parse error Section 3\nCan not handle 'Source of Grid Definition' = 1\nCan only handle grids defined in Code "
       "table 3.1\n"},
      {{{3, 11, 1}}, -1, -3,
       "Parse error Section 3\nUn-supported Map Projection.\n  All Supported projections have 0 bytes following the "
       "template.\n"},
      {{{3, 13, 40}}, -1, -3, "Parse error Section 3\nUn-supported Map Projection 40\n"},
      {{{3, 15, 7}}, -1, -2, "Parse error Section 3\nUndefined shape of earth? 7\n"},
      {{{3, 15, 1}, {3, 16, 255}}, -1, -2, "Parse error Section 3\nMissing info on radius of Earth.\n"},
      {{{3, 15, 2}, {3, 22, -1}}, -1, -2, "Parse error Section 3\nMissing info on major / minor axis of Earth.\n"},
      {{{3, 31, 5}}, -1, -2, "Parse error Section 3\nNx * Ny != number of points?\n"},
      {{{3, 39, 1}, {3, 43, 0}}, -1, -2,
       "Parse error Section 3\nsubdivision of 0? Could not determine unit for latlon grid\n"},
      {{{3, 47, -1}}, -1, -2, "Parse error Section 3\nLat/Lon grid is not defined completely.\n"},
      {{{3, 60, -2147483647}}, -1, -2, "Parse error Section 3\nLat/Lon grid is not defined completely.\n"},
      {{{3, 72, 0}}, -1, -2, "Parse error Section 3\nScan mode is expected to be 0100 (ie 64) not 0"},
      {{{4, 5, 3}}, -1, -2, "Parse error Section 4\nERROR IS4 not labeled correctly. 3\n"},
      {{{4, 6, 2}}, -1, -4,
       "Parse error Section 4\nUn-supported template.\n  All Supported template have 0 coordinate vertical values "
       "after template."},
      {{{4, 8, 15}}, -1, -4, "Parse error Section 4\nUn-supported Template. 15\n"},
      {{{4, 19, -1}}, -1, -5, "Parse error Section 4\nMissing 'forecast' time?\n"},
      {{{5, 5, 6}}, -1, -2, "Parse error Section 5\nERROR IS5 not labeled correctly. 6\n"},
      {{{5, 10, 1}}, -1, -6, "Parse error Section 5\nUn-supported Packing? 1\n"},
      {{{5, 21, 2}}, -1, -2, "Parse error Section 5\nInvalid field type. 2\n"},
      {{{5, 10, 2}, {5, 23, 3}}, -1, -2, "Parse error Section 5\nInvalid missing management type, missManage = 3\n"},
      {{{4, 10, 1}, {4, 11, 192}, {1, 6, 8}}, -1, -11, "Weather grid does not have look up table?"},
      {{}, 0, -1, "Parse error Section 0\n"},
      {{}, 1, -1, ""},
      {{}, 2, -1, "ns2 was too small in MetaParse\n"},
      {{}, 3, -1, "Parse error Section 3\n"},
      {{}, 4, -1, "Parse error Section 4\n"},
      {{}, 5, -1, "Parse error Section 5\n"},
      // Template 4.8 whose interval list does not fit in the array: a short array, never read past it.
      {{{4, 8, 8}, {4, 42, 9}}, -1, -1, "Parse error Section 4\n"},
  };
  for (const Case& c : cases) {
    // Work on a copy, so that one case's damage does not carry into the next.
    Sections s = good;
    for (const Change& ch : c.changes) s.set(ch.section, ch.octet, ch.value);
    if (c.shrink >= 0) s.is[c.shrink].resize(c.shrink == 2 ? 6 : 8);
    // This condition picks out the last case by its first change, octet 8 set to 8. A new case
    // with two changes that starts the same way would get these edits too.
    if (c.changes.size() == 2 && c.changes[0].octet == 8 && c.changes[0].value == 8) {
      s.set(4, 35, 2007);  // a valid end time, so the count is what fails
      s.set(4, 37, 3);
      s.set(4, 38, 20);
      // Nine intervals of 12 octets starting at octet 47 would end at octet 154, well past the 70
      // elements kept. The parser has to compare the count with the array length before it reads
      // the list.
      s.is[4].resize(70);
    }
    // Empty the buffer first, so that the comparison below sees only what this parse wrote.
    take_error_text();
    Meta meta;
    EXPECT_EQ(meta.parse(s), c.result) << c.error;
    EXPECT_EQ(take_error_text(), c.error);
  }
}

TEST_F(GribFixtures, PackingTemplatesAndMissingManagement) {
  Sections s = read_sections(make("pack", kLatLon));
  Meta meta;
  // These are marker values. Packing 41 must leave both alone, so finding 123 and 7 after the
  // parse proves that the parser did not fill them from section 5.
  meta.m.gridAttrib.refVal = 123.f;
  meta.m.gridAttrib.DSF = 7;
  s.set(5, 10, 41);
  ASSERT_EQ(meta.parse(s), 0);
  EXPECT_EQ(meta.m.gridAttrib.packType, 41);
  EXPECT_EQ(meta.m.gridAttrib.refVal, 123.f);
  EXPECT_EQ(meta.m.gridAttrib.DSF, 7);
  EXPECT_EQ(meta.m.gridAttrib.missManage, 0);
  // The same Meta is parsed again with packing 2, which does read section 5: the -5 at octet 12
  // replaces the 123 kept so far. Missing management 2 means both primary and secondary missing
  // values, whereas 3 is refused in the test above.
  s.set(5, 10, 2);
  s.set(5, 12, -5);
  s.set(5, 23, 2);
  ASSERT_EQ(meta.parse(s), 0);
  EXPECT_EQ(meta.m.gridAttrib.refVal, -5.f);
  EXPECT_EQ(meta.m.gridAttrib.missManage, 2);
  EXPECT_EQ(meta.m.gridAttrib.missSec, 9998.f);
}

TEST(ParseTime, AgreesWithPythonInEveryZone) {
  struct Case { int y, mo, d, h, mi, s; long long want; };
  // The years 1900 and 2100 are the ends of the accepted range, and 2147483648 is the first second
  // that a signed 32-bit count cannot hold. In the last row 24:60:61 adds 86400 + 3600 + 61 =
  // 90061 seconds to the start of February 29, 951782400, which gives 951872461.
  const Case cases[] = {
      {2000, 2, 29, 12, 0, 0, 951825600},  {2038, 1, 19, 3, 14, 8, 2147483648LL},
      {2100, 12, 31, 23, 59, 59, 4133980799LL}, {1900, 1, 1, 0, 0, 0, -2208988800LL},
      {2000, 0, 31, 0, 0, 0, 946598400},   // month 0: December of the year before
      {2000, 12, 31, 24, 0, 0, 978307200},  // hour 24: the next day
      {2004, 2, 30, 0, 0, 0, 1078099200},   // February 30 carries into March
      {2000, 2, 29, 24, 60, 61, 951872461},
  };
  // Results must be the same in every zone, so a conversion through local time would fail here.
  // Kolkata and Chatham add offsets that are not whole hours.
  const char* zones[] = {"UTC", "America/New_York", "Asia/Kolkata", "Pacific/Chatham"};
  for (const char* zone : zones) {
    volmar_test::ScopedEnv tz("TZ", zone);
    // The C library may keep the zone it read earlier, so tzset makes it read the changed TZ.
    tzset();
    for (const Case& c : cases) {
      std::int64_t t = 0;
      ASSERT_EQ(ParseTime(&t, c.y, static_cast<uint8_t>(c.mo), static_cast<uint8_t>(c.d), static_cast<uint8_t>(c.h),
                          static_cast<uint8_t>(c.mi), static_cast<uint8_t>(c.s)),
                0);
      EXPECT_EQ(t, c.want) << zone << " " << c.y << "-" << c.mo << "-" << c.d;
    }
  }
  // The last ScopedEnv is gone by now, so the library has to read TZ once more or it could keep
  // the final zone of the loop.
  tzset();
  // 7 is a marker: a refused date must not write to the output, which is checked after the four
  // calls.
  std::int64_t t = 7;
  EXPECT_EQ(ParseTime(&t, 1899, 12, 31, 0, 0, 0), -1);
  EXPECT_EQ(ParseTime(&t, 2101, 1, 1, 0, 0, 0), -1);
  // Month 13 and hour 25 lie just past what is accepted, since month 0 and hour 24 both pass in
  // the table above.
  EXPECT_EQ(ParseTime(&t, 2000, 13, 1, 0, 0, 0), -1);
  EXPECT_EQ(ParseTime(&t, 2000, 1, 1, 25, 0, 0), -1);
  // The buffer was not emptied between the four calls, so their messages stand one after another
  // in call order.
  EXPECT_EQ(take_error_text(),
            "ParseTime:: year 1899 is invalid\nParseTime:: year 2101 is invalid\n"
            "ParseTime:: Problems with 13/1 0:0:0\nParseTime:: Problems with 1/1 25:0:0\n");
  EXPECT_EQ(t, 7);
  double ans = -1;
  EXPECT_EQ(ParseSect4Time2sec(6, 11, &ans), 0);
  EXPECT_EQ(ans, 129600);
  // The product is 2000000000 * 3600 = 7.2e12, so the multiplication has to be done in floating
  // point or 64 bits.
  EXPECT_EQ(ParseSect4Time2sec(2000000000, 1, &ans), 0);  // no 32-bit wrap
  EXPECT_EQ(ans, 7.2e12);
  EXPECT_EQ(ParseSect4Time2sec(5, 3, &ans), -1);
  // Unlike ParseTime, a refused unit does write its output: the 7.2e12 of the previous call is
  // replaced by 0.
  EXPECT_EQ(ans, 0);
}

TEST(LocalUse, WeatherStringsFromCharacterGroups) {
  struct Case { std::vector<std::int32_t> idat; std::vector<float> rdat; int result; std::vector<std::string> strings; int maxLen; std::string error; };
  // The integers come in groups: a count, a second number (0 here), then that many characters. A
  // count of 0 ends the list and a 0 among the characters ends a string. The first row has 7
  // characters, AB, 0, CDE, 0, and then the closing count. The longest string has 3 letters, and
  // maxLen is 4 because it includes the terminator. Counts of 50 and -3 must both be refused
  // before any character is read. A real-number list must be present but hold only its closing 0.
  const Case cases[] = {
      {{7, 0, 65, 66, 0, 67, 68, 69, 0, 0}, {0}, 0, {"AB", "CDE"}, 4, ""},
      {{2, 0, 65, 66, 3, 0, 0, 67, 68, 0}, {0}, 0, {"AB", "CD"}, 3, ""},  // across groups, a last string left open
      {{7, 0, 65, 66, 0, 67, 68, 69, 0}, {0}, -1, {}, 0, "ERROR: Ran out of idat data\n"},  // no room after the group
      {{2, 0, 65, 0, 50, 0, 1, 0}, {0}, -1, {}, 0, "ERROR: Ran out of idat data\n"},
      {{2, 0, 65, 0, -3, 0, 1, 0}, {0}, -1, {}, 0, "ERROR: Ran out of idat data\n"},
      {{3, 0, 65, 0, 0}, {1, 0}, -2, {}, 0,
       "ERROR: Expected rdat to be empty when dealing with section 2 Weather data\n"},
      {{3, 0, 65, 0, 0}, {}, -1, {}, 0, ""},
  };
  for (const Case& c : cases) {
    Meta meta;
    std::vector<float> rdat = c.rdat;
    std::vector<std::int32_t> idat = c.idat;
    sect2_WxType& wx = meta.m.pds2.sect2.wx;
    EXPECT_EQ(ParseSect2_Wx(rdat.data(), static_cast<std::int32_t>(rdat.size()), idat.data(),
                            static_cast<std::int32_t>(idat.size()), &wx, 1),
              c.result);
    EXPECT_EQ(take_error_text(), c.error);
    if (c.result != 0) continue;
    // This must stop the test on a mismatch, because the loop below indexes wx.data by the
    // expected number of strings.
    ASSERT_EQ(wx.dataLen, static_cast<std::int32_t>(c.strings.size()));
    for (size_t i = 0; i < c.strings.size(); ++i) EXPECT_STREQ(wx.data[i], c.strings[i].c_str());
    EXPECT_EQ(wx.maxLen, c.maxLen);
    // ParseSect2_Wx received only wx and cannot set ptrType, which lies outside it. It is set by
    // hand to mark the section as holding weather strings before Meta goes out of scope.
    meta.m.pds2.sect2.ptrType = GS2_WXTYPE;
  }
}

TEST_F(GribFixtures, WeatherFieldParsesItsStrings) {
  Sections s = read_sections(make("wx", std::string(kLatLon) + ",centre=8,parameterCategory=1,parameterNumber=192"));
  s.set(2, 1, 20);  // a local-use section is present
  s.set(2, 6, 1);
  Meta meta;
  std::string a = "Sct:RW:-:<NoVis>:", b = "Def:T:+:1SM:HvyRn,GW";
  // The group's count covers both strings and their two terminators: 17 + 20 + 2 = 39. The last 0
  // pushed below is the count that closes the list.
  meta.idat = {static_cast<std::int32_t>(a.size() + b.size() + 2), 0};
  for (char c : a) meta.idat.push_back(c);
  meta.idat.push_back(0);
  for (char c : b) meta.idat.push_back(c);
  meta.idat.push_back(0);
  meta.idat.push_back(0);
  // The second argument affects the simple weather codes: the first string gets 11 with 2 here,
  // but 6 with 1 in the later parse.
  ASSERT_EQ(meta.parse(s, 2), 0) << take_error_text();
  const sect2_WxType& wx = meta.m.pds2.sect2.wx;
  EXPECT_STREQ(meta.m.element, "Wx");
  EXPECT_EQ(meta.m.pds2.sect2.ptrType, GS2_WXTYPE);
  EXPECT_EQ(meta.m.pds2.sect2NumGroups, 1);
  ASSERT_EQ(wx.dataLen, 2);
  EXPECT_EQ(wx.maxLen, static_cast<std::int32_t>(b.size() + 1));
  EXPECT_EQ(wx.ugly[0].SimpleCode, 11);
  EXPECT_EQ(wx.ugly[1].SimpleCode, 38);
  // maxEng is indexed by the position of a weather entry within a string, not by string. Slot 0
  // holds the longest English text among the first entries, here that of the second string; slot 1
  // is 0 because neither string has a second entry.
  EXPECT_EQ(wx.maxEng[0], static_cast<std::int32_t>(std::string(wx.ugly[1].english[0]).size()));
  EXPECT_EQ(wx.maxEng[1], 0);
  // A second parse releases the first field's strings itself.
  ASSERT_EQ(meta.parse(s, 1), 0);
  EXPECT_EQ(meta.m.pds2.sect2.wx.dataLen, 2);
  EXPECT_EQ(meta.m.pds2.sect2.wx.ugly[0].SimpleCode, 6);

  // Local numbers of another element.
  Sections n = read_sections(make("num", kLatLon));
  // Only the section's length is set. The element is a temperature, not weather, so the local data
  // is taken as plain numbers.
  n.set(2, 1, 20);
  Meta nm;
  // The groups have the same layout as the weather strings. Reals are stored first and integers
  // after them, so 1.5, 2.5 and 7 end up in one array of three.
  nm.rdat = {2, 0, 1.5f, 2.5f, 0};
  nm.idat = {1, 0, 7, 0};
  ASSERT_EQ(nm.parse(n), 0) << take_error_text();
  const sect2_UnknownType& u = nm.m.pds2.sect2.unknown;
  EXPECT_EQ(nm.m.pds2.sect2.ptrType, GS2_UNKNOWN);
  ASSERT_EQ(u.dataLen, 3);
  EXPECT_EQ(u.data[0], 1.5);
  EXPECT_EQ(u.data[1], 2.5);
  EXPECT_EQ(u.data[2], 7);
  // The group promises 5 values but only one follows, so the parser must stop at the end of the
  // list.
  nm.rdat = {5, 0, 1};
  EXPECT_EQ(nm.parse(n), -1);
  EXPECT_EQ(take_error_text(), "Parse error Section 2 : Unknown Data type\nERROR: Ran out of rdat data\n");
  nm.rdat = {0};
  nm.idat = {};
  nm.idat.resize(0);
  // A real address with a count of 0 is passed, since data() of an empty vector may be null. The
  // real-number list holds a valid closing 0, so the refusal comes from the empty integer list.
  std::int32_t none = 0;
  EXPECT_EQ(MetaParse(&nm.m, n.a(0), n.n(0), n.a(1), n.n(1), n.a(2), n.n(2), nm.rdat.data(), 1, &none, 0, n.a(3),
                      n.n(3), n.a(4), n.n(4), n.a(5), n.n(5), n.length(), 0, 0, 1),
            -1);
  EXPECT_EQ(take_error_text(), "Parse error Section 2 : Unknown Data type\nERROR: Ran out of idat data\n");
}

}  // namespace
