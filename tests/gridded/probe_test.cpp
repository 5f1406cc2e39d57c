// The point probe's layouts on grids built here (golden lines hand-counted,
// values worked out by hand), weather cells and their log, and point files.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "gridded/probe.hpp"
#include "gridded_support.hpp"
#include "support/capture.hpp"
#include "support/files.hpp"
#include "support/temp_dir.hpp"
#include "volmar/grib2_meta.h"
#include "volmar/probe.h"
#include "volmar/weather.h"

namespace {

using volmar_test::captured_stdout;
using volmar_test::slurp;
using volmar_test::take_error_text;
using volmar_test::TempDir;

// One decoded field on a latitude/longitude grid from (30 N, 100 W), cells of
// `d` degrees; by default 4 x 3 cells holding 10 * row + column.
struct Field {
  grib_MetaData meta{};
  myMaparam map{};
  std::vector<double> data;
  explicit Field(int Nx = 4, int Ny = 3, double d = 1) {
    MetaInit(&meta);
    meta.element = strdup("Temp");
    meta.unitName = strdup("[K]");
    meta.comment = strdup("Temperature [K]");
    meta.shortFstLevel = strdup("0-SFC");
    meta.longFstLevel = strdup("0[-] SFC=\"Ground or water surface\"");
    std::strcpy(meta.refTime, "200901010600");
    std::strcpy(meta.validTime, "200901011200");
    gdsType& g = meta.gds;
    g.projType = 0, g.f_sphere = 1, g.majEarth = g.minEarth = 6371.2;
    g.Nx = Nx, g.Ny = Ny, g.numPts = Nx * Ny, g.scan = 64;
    g.lat1 = 30, g.lon1 = -100, g.lat2 = 30 + (Ny - 1) * d, g.lon2 = -100 + (Nx - 1) * d;
    g.Dx = g.Dy = d;
    SetMapParam(&map, &g);
    for (int y = 1; y <= Ny; ++y)
      for (int x = 1; x <= Nx; ++x) data.push_back(10 * y + x);
  }
  ~Field() { MetaFree(&meta); }
  void rename(const char* element) {
    std::free(meta.element);
    meta.element = strdup(element);
  }
};

// Probe points with their labels, as the probe holds them.
struct Points {
  std::vector<Point> pnts;
  std::vector<std::string> names;
  std::vector<char*> labels;
  void add(double lat, double lon, const std::string& label = "") {
    pnts.push_back(Point{1, lon, lat});
    names.push_back(label);
  }
  char* const* label_list() {
    labels.clear();
    for (auto& n : names) labels.push_back(n.data());
    return labels.data();
  }
};

userType options(const char* sep = ", ") {
  userType usr{};
  usr.separator = sep;
  usr.decimal = 1;
  usr.LatLon_Decimal = 2;
  return usr;
}

// Runs one layout into a file and gives back what it wrote.
std::string layout0(uint8_t f_label, Field& f, const userType& usr, Points& p, int8_t f_surface) {
  TempDir dir;
  std::string name = (dir / "out.prb").string();
  std::FILE* fp = std::fopen(name.c_str(), "wt");
  GRIB2ProbeStyle0(f_label, fp, f.data.data(), static_cast<uint32_t>(f.data.size()), &usr, p.pnts.size(),
                   p.pnts.data(), p.label_list(), &f.meta, &f.map, 9999, f_surface);
  std::fclose(fp);
  return slurp(name);
}

std::string layout1(uint8_t f_label, Field& f, const userType& usr, Points& p, int8_t f_surface, int8_t f_cells) {
  TempDir dir;
  std::string name = (dir / "out.prb").string();
  std::FILE* fp = std::fopen(name.c_str(), "wt");
  GRIB2ProbeStyle1(f_label, fp, f.data.data(), static_cast<uint32_t>(f.data.size()), &usr, p.pnts.size(),
                   p.pnts.data(), p.label_list(), &f.meta, &f.map, 9999, f_surface, f_cells);
  std::fclose(fp);
  return slurp(name);
}

// ---- layout 0: one line per field ------------------------------------------------

TEST(ProbeLayout0, HeaderAndLineWithACommaSeparator) {
  Field f;
  Points p;
  p.add(31, -98, "A");  // cell (3, 2)
  userType usr = options(", ");
  EXPECT_EQ(layout0(1, f, usr, p, 0), "element, unit, refTime, validTime, A\n");
  EXPECT_EQ(layout0(0, f, usr, p, 0), "Temp, [K], 200901010600, 200901011200, 23.0\n");
}

TEST(ProbeLayout0, TabsLevelsTheRowsLastPointAndHalfACellBeyondIt) {
  Field f;
  Points p;
  p.add(30, -97, "A");    // exactly the last point of row 1
  p.add(30, -96.5, "B");  // half a cell east of it: off the grid
  userType usr = options("\t");
  usr.decimal = 2;
  EXPECT_EQ(layout0(1, f, usr, p, 1), "element\tunit\tSurface\trefTime\tvalidTime\tA\tB\n");
  EXPECT_EQ(layout0(0, f, usr, p, 1), "Temp\t[K]\t0-SFC\t200901010600\t200901011200\t14.00\t9999.00\n");
  std::free(f.meta.unitName);
  f.meta.unitName = nullptr;  // the comment stands in for a missing unit name
  EXPECT_EQ(layout0(0, f, usr, p, 2),
            "Temp\tTemperature [K]\t0[-] SFC=\"Ground or water surface\"\t200901010600\t200901011200\t14.00\t"
            "9999.00\n");
}

TEST(ProbeLayout0, GridCellPointsAreTruncatedNotReadAsLatitudeLongitude) {
  Field f;
  Points p;
  p.pnts.push_back(Point{1, 4.9, 1.2});  // column 4.9, row 1.2: cell (4, 1)
  p.names.push_back("c1");
  p.pnts.push_back(Point{1, 0.5, 2});  // column 0: off the grid
  p.names.push_back("c2");
  userType usr = options();
  usr.f_cellsAll = 1;
  EXPECT_EQ(layout0(0, f, usr, p, 0), "Temp, [K], 200901010600, 200901011200, 14.0, 9999.0\n");
}

// ---- layout 1: one line per point --------------------------------------------------

TEST(ProbeLayout1, HeadersLabelsAndComputedLocations) {
  Field f;
  Points p;
  p.add(31, -98, "A");
  p.add(30.333, -98.5, "B");  // column 2.5, row 1.333 (printed 1.33); nearest cell (3, 1)
  userType usr = options(", ");
  EXPECT_EQ(layout1(1, f, usr, p, 0, 0), "Location, Element[Unit], refTime, validTime, Value\n");
  EXPECT_EQ(layout1(1, f, usr, p, 1, 0), "Location, Element[Unit], Surface, refTime, validTime, Value\n");
  EXPECT_EQ(layout1(0, f, usr, p, 0, 0),
            "A, Temp[K], 200901010600, 200901011200, 23.0\n"
            "B, Temp[K], 200901010600, 200901011200, 13.0\n");
  usr = options("\t");
  usr.f_nLabel = 1;
  EXPECT_EQ(layout1(0, f, usr, p, 1, 0),
            "(3.000000,2.000000,31.000000,-98.000000)\tTemp[K]\t0-SFC\t200901010600\t200901011200\t23.0\n"
            "(2.500000,1.330000,30.333000,-98.500000)\tTemp[K]\t0-SFC\t200901010600\t200901011200\t13.0\n");
}

TEST(ProbeLayout1, CellPointsPrintAsGivenWithTheCellsComputedCoordinates) {
  Field f(4, 3, 1.0 / 3);  // cell (2, 3) lies at 30.666667 N, 99.666667 W
  Points p;
  p.pnts.push_back(Point{1, 2.7, 3.2});
  p.names.push_back("k");
  p.pnts.push_back(Point{1, 5, 1});  // column 5 of 4
  p.names.push_back("off");
  userType usr = options();
  usr.f_nLabel = 1;
  EXPECT_EQ(layout1(0, f, usr, p, 2, 1),
            "(2.700000,3.200000,30.670000,-99.670000), Temp[K], 0[-] SFC=\"Ground or water surface\", "
            "200901010600, 200901011200, 32.0\n"
            "(5.000000,1.000000,30.000000,-98.670000), Temp[K], 0[-] SFC=\"Ground or water surface\", "
            "200901010600, 200901011200, 9999.0\n");
  usr.f_nLabel = 0;  // labels again
  EXPECT_EQ(layout1(0, f, usr, p, 0, 1),
            "k, Temp[K], 200901010600, 200901011200, 32.0\n"
            "off, Temp[K], 200901010600, 200901011200, 9999.0\n");
}

TEST(ProbeLayout1, EveryCellInScanOrderWithCoordinatesNotLabels) {
  Field f(2, 2, 1.0 / 3);
  f.data = {1.25, 2, 3, 4};
  Points none;
  userType usr = options();
  usr.decimal = 0;
  EXPECT_EQ(layout1(0, f, usr, none, 0, 2),
            "(1.000000,1.000000,30.000000,-100.000000), Temp[K], 200901010600, 200901011200, 1\n"
            "(2.000000,1.000000,30.000000,-99.670000), Temp[K], 200901010600, 200901011200, 2\n"
            "(1.000000,2.000000,30.330000,-100.000000), Temp[K], 200901010600, 200901011200, 3\n"
            "(2.000000,2.000000,30.330000,-99.670000), Temp[K], 200901010600, 200901011200, 4\n");
}

// ---- values at latitude/longitude points -----------------------------------------

TEST(ProbeValues, NearestCellBilinearAndOffTheGrid) {
  struct Case {
    double lat, lon;
    int8_t interp;
    const char* want;
  };
  const Case cases[] = {
      {30, -97, 0, "14.00"},        // the last point of a row
      {30, -96.5, 0, "9999.00"},    // half a cell east of it
      {30, -96.99, 0, "9999.00"},   // east of the last column a longitude wraps into the grid's span: far west
      {32.49, -100, 0, "31.00"},    // just under half a cell north of the last row: still its cell
      {32.5, -100, 0, "9999.00"},   // half a cell north: row 4 of 3
      {29.5, -100, 0, "11.00"},     // half a cell below row 1: (int)(0.5 + 0.5) is row 1
      {29.49, -100, 0, "9999.00"},  // further: row 0
      {31.49, -98.51, 0, "22.00"},  // column and row 2.49: cell (2, 2)
      {NAN, -98, 0, "9999.00"},     // no grid coordinate: off the grid
      {30, 1e20, 0, "9999.00"},     // a longitude no number of turns brings near: off the grid
      {30, INFINITY, 1, "9999.00"},
      {30.5, -98.5, 1, "17.50"},    // centre of a cell: the mean of 12, 13, 22, 23
      {30.25, -99.75, 1, "13.75"},  // (1 - .25)(.75*11 + .25*12) + .25(.75*21 + .25*22)
      {30, -96.5, 1, "9999.00"},    // bilinear off the grid
  };
  Field f;
  for (const Case& c : cases) {
    Points p;
    p.add(c.lat, c.lon, "P");
    userType usr = options();
    usr.decimal = 2;
    usr.f_interp = c.interp;
    EXPECT_EQ(layout0(0, f, usr, p, 0), std::string("Temp, [K], 200901010600, 200901011200, ") + c.want + "\n")
        << c.lat << " " << c.lon << " interp " << int(c.interp);
  }
}

TEST(ProbeValues, TheMissingValueOfAField) {
  struct Case {
    uint8_t missManage, f_maxmin;
    double min, max, missPrim, want;
  };
  const Case cases[] = {
      {1, 1, 0, 100, -9999, -9999},  // managed: the primary missing value
      {2, 1, 0, 100, 7, 7},
      {0, 1, 0, 10000, 0, 10001},    // 9999 is a real value here: max + 1
      {0, 1, 0, 50, 0, 9999},
      {0, 1, 9999, 9999, 0, 10000},  // the range's ends count
      {0, 0, 0, 10000, 0, 9999},     // no range known
  };
  for (const Case& c : cases) {
    gridAttribType a{};
    a.missManage = c.missManage, a.f_maxmin = c.f_maxmin, a.min = c.min, a.max = c.max, a.missPrim = c.missPrim;
    EXPECT_EQ(volmar::gridded::probe_missing(a), c.want) << int(c.missManage) << " " << c.max;
  }
}

TEST(ProbeValues, DecimalsRoundHalfUpward) {
  Field f(2, 1, 1);
  f.data = {2.125, -2.125};  // exact in binary: printf alone would give 2.12
  Points p;
  p.add(30, -100, "a");
  p.add(30, -99, "b");
  userType usr = options();
  usr.decimal = 2;
  EXPECT_EQ(layout0(0, f, usr, p, 0), "Temp, [K], 200901010600, 200901011200, 2.13, -2.12\n");
}

// ---- weather cells ------------------------------------------------------------------

// A weather field of 5 x 1 cells whose values index the strings given.
struct WxField : Field {
  explicit WxField(const std::vector<std::string>& strings) : Field(5, 1, 1) {
    rename("Wx");
    std::free(meta.unitName);
    meta.unitName = strdup("[-]");
    sect2_WxType& wx = meta.pds2.sect2.wx;
    wx.dataLen = static_cast<int32_t>(strings.size());
    wx.data = static_cast<char**>(calloc(strings.size(), sizeof(char*)));
    wx.ugly = static_cast<UglyStringType*>(calloc(strings.size(), sizeof(UglyStringType)));
    for (size_t i = 0; i < strings.size(); ++i) {
      wx.data[i] = strdup(strings[i].c_str());
      ParseUglyString(&wx.ugly[i], wx.data[i], 1);
    }
    meta.pds2.sect2.ptrType = GS2_WXTYPE;
  }
};

TEST(ProbeWeather, StringsEnglishWordsAndSimpleCodes) {
  WxField f({"<NoCov>:<NoWx>:<NoInten>:<NoVis>:", "Sct:RW:-:<NoVis>:", "Def:T:+:1SM:HvyRn,GW",
             "Sct:RW:-:<NoVis>:^Def:T:+:1SM:HvyRn,GW"});
  f.data = {0, 1, 2, 3, 7};  // 7 names no string
  Points p;
  for (int x = 0; x < 5; ++x) p.add(30, -100 + x, "p");
  p.add(30, -90, "off");
  userType usr = options("|");
  usr.decimal = 3;
  EXPECT_EQ(layout0(0, f, usr, p, 0),
            "Wx|[-]|200901010600|200901011200|<NoCov>:<NoWx>:<NoInten>:<NoVis>:|Sct:RW:-:<NoVis>:|"
            "Def:T:+:1SM:HvyRn,GW|Sct:RW:-:<NoVis>:^Def:T:+:1SM:HvyRn,GW|7|9999\n");
  usr.f_WxParse = 1;
  EXPECT_EQ(layout0(0, f, usr, p, 0),
            "Wx|[-]|200901010600|200901011200|No Weather|Scattered Light Rain Showers|"
            "Definite Heavy Thunderstorms with Heavy Rain, Gusty Winds|Scattered Light Rain Showers and "
            "Definite Heavy Thunderstorms with Heavy Rain, Gusty Winds|7|9999\n");
  usr.f_WxParse = 2;
  Points two;
  two.add(30, -99, "b");
  two.add(30, -98, "c");
  two.add(30, -90, "off");  // layout 1 prints the missing value of a cell off the grid with %.0f
  EXPECT_EQ(layout1(0, f, usr, two, 0, 0),
            "b|Wx[-]|200901010600|200901011200|6\n"
            "c|Wx[-]|200901010600|200901011200|17\n"
            "off|Wx[-]|200901010600|200901011200|9999\n");
}

TEST(ProbeWeather, AStringWithErrorsIsLoggedBeforeItPrints) {
  TempDir dir;
  WxField f({"Sct:RW:-:<NoVis>:", "Sct:XX:-:<NoVis>:"});
  f.data = {0, 1, 1, 0, 0};
  std::string log = (dir / "wx.log").string();
  { std::ofstream(log) << "earlier\n"; }
  Points p;
  p.add(30, -99, "a");  // cell (2, 1), a string with errors
  p.add(30, -100, "b");
  userType usr = options(", ");
  usr.logName = log.c_str();
  const std::string errors = f.meta.pds2.sect2.wx.ugly[1].errors;
  EXPECT_EQ(layout1(0, f, usr, p, 0, 0),
            "a, Wx[-], 200901010600, 200901011200, Sct:XX:-:<NoVis>:\n"
            "b, Wx[-], 200901010600, 200901011200, Sct:RW:-:<NoVis>:\n");
  EXPECT_EQ(slurp(log),
            "earlier\n(2,1,30.000000,-99.000000), Wx[-], 200901010600, 200901011200, \n" + errors + "\n");

  const std::string folder = dir.str();
  usr.logName = folder.c_str();  // a directory: no log, the value still prints
  EXPECT_EQ(layout1(0, f, usr, p, 0, 0),
            "a, Wx[-], 200901010600, 200901011200, Sct:XX:-:<NoVis>:\n"
            "b, Wx[-], 200901010600, 200901011200, Sct:RW:-:<NoVis>:\n");
}

// ---- where lines go ------------------------------------------------------------------

TEST(ProbeOutput, StandardOutputThroughTheUnitsAndNothingThroughAFailedStream) {
  Field f;
  Points p;
  p.add(31, -98, "A");
  userType usr = options();
  std::string out = captured_stdout([&] {
    GRIB2ProbeStyle0(1, stdout, f.data.data(), 12, &usr, 1, p.pnts.data(), p.label_list(), &f.meta, &f.map, 9999, 0);
    PrintProbeWx(stdout, 2, nullptr, nullptr, 1, 1, 0, 0, ", ", "Wx", "[-]", nullptr, "a", "b", 0);
    GRIB2ProbeStyle1(0, nullptr, f.data.data(), 12, &usr, 1, p.pnts.data(), p.label_list(), &f.meta, &f.map,
                     9999, 0, 0);
  });
  EXPECT_EQ(out, "element, unit, refTime, validTime, A\n2");
}

// ---- point files -----------------------------------------------------------------------

struct PointList {
  Point* pnts = nullptr;
  size_t n = 0;
  char** labels = nullptr;
  ~PointList() {
    for (size_t i = 0; i < n; ++i) std::free(labels[i]);
    std::free(pnts);
    std::free(labels);
  }
  int read(const std::string& name) { return ReadPntFile(name.c_str(), &pnts, &n, &labels); }
};

TEST(ReadPntFile, CommentsEmptyLinesTwoAndThreeFieldsBlanksAndCommas) {
  TempDir dir;
  std::string name = (dir / "points.txt").string();
  std::ofstream(name) << "# lat lon\n"
                         "\n"
                         "   \t \n"
                         "A 31 -98\n"
                         "32.5,-99.25\n"
                         "  B ,  30.0 , -97\r\n"
                         "#C 1 2\n"
                         "Denver\t39.75\t-104.9875\n"
                         "+40 1e1";  // no line end at the end
  PointList l;
  ASSERT_EQ(l.read(name), 0) << take_error_text();
  ASSERT_EQ(l.n, 5u);
  const char* labels[] = {"A", "(32.500000,-99.250000)", "B", "Denver", "(40.000000,10.000000)"};
  const double lat[] = {31, 32.5, 30, 39.75, 40}, lon[] = {-98, -99.25, -97, -104.9875, 10};
  for (size_t i = 0; i < l.n; ++i) {
    EXPECT_STREQ(l.labels[i], labels[i]);
    EXPECT_EQ(l.pnts[i].Y, lat[i]);
    EXPECT_EQ(l.pnts[i].X, lon[i]);
    EXPECT_EQ(l.pnts[i].f_valid, 1);
  }
}

TEST(ReadPntFile, ABadLineFailsWithItsTextKeepingThePointsBeforeIt) {
  TempDir dir;
  struct Case {
    const char* text;
    const char* error;
  };
  const Case cases[] = {
      {"A 31 -98\n40\nB 1 2\n", "ERROR: problems parsing '40'"},       // a single field
      {"A 31 -98\nDenver 39.7\n", "ERROR: problems parsing 'Denver 39.7'"},  // a label where a number goes
      {"A 31 -98\nB 10 inf\n", "ERROR: problems parsing 'B 10 inf'"},        // not a decimal number
  };
  for (const Case& c : cases) {
    std::string name = (dir / "points.txt").string();
    std::ofstream(name) << c.text;
    PointList l;
    l.pnts = static_cast<Point*>(std::malloc(sizeof(Point)));  // a point already held stays first
    l.labels = static_cast<char**>(std::malloc(sizeof(char*)));
    l.pnts[0] = Point{1, 5, 6};
    l.labels[0] = strdup("given");
    l.n = 1;
    EXPECT_EQ(l.read(name), -1);
    EXPECT_EQ(take_error_text(), c.error);
    ASSERT_EQ(l.n, 2u);
    EXPECT_STREQ(l.labels[0], "given");
    EXPECT_STREQ(l.labels[1], "A");
  }
  PointList none;
  std::string missing = (dir / "none.txt").string();
  EXPECT_EQ(none.read(missing), -1);
  EXPECT_EQ(take_error_text(), "ERROR: opening file " + missing + " for read");
  EXPECT_EQ(none.n, 0u);
}

}  // namespace
