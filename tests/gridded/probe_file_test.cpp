// The probe on whole GRIB files: GRIB2 and GRIB1 fields made by ecCodes'
// tools and weather fields made with the library's encoder. Values against
// grib_get_data and the point grib_ls -l picks as nearest; bilinear values
// from a few lines of Python over grib_get_data's output.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "grib2/encode_support.hpp"
#include "grib_fixture.hpp"
#include "gridded_support.hpp"
#include "support/capture.hpp"
#include "support/files.hpp"
#include "support/temp_dir.hpp"
#include "volmar/grib2_meta.h"
#include "volmar/probe.h"

namespace {

using GridPoint = volmar_test::Point;
using volmar_test::grib_points;
using volmar_test::make_grib1;
using volmar_test::make_grib2;
using volmar_test::run_output;
using volmar_test::slurp;
using volmar_test::split_lines;
using volmar_test::take_error_text;
using volmar_test::TempDir;

// The probe with its own reader records, on options that outlive the call.
struct Probe {
  // The reader's two records. The constructor sets them up before a run and the destructor frees
  // them, so each Probe starts with fresh records and nothing carries over between cases.
  IS_dataType is;
  grib_MetaData meta;
  // Value-initialised, so an option a test leaves alone is zero or null: layout 0, nearest cell,
  // no point file, no log, no level column.
  userType usr{};
  // usr stores bare char pointers into these strings, so they must stay unchanged and alive until
  // the run is over. A copied Probe would still point into the strings of the one it was copied
  // from.
  std::string in, out, pnts, log;
  Probe(const std::string& input, const std::string& output) : in(input), out(output) {
    IS_Init(&is);
    MetaInit(&meta);
    usr.inName = in.c_str();
    // A null outName, not an empty one, is what sends the result to standard output.
    usr.outName = out.empty() ? nullptr : out.c_str();
    usr.separator = ", ";
    usr.decimal = 1;
    usr.LatLon_Decimal = 2;
    usr.lwlf.lt = usr.uprt.lt = -100;  // the whole grid
  }
  ~Probe() {
    MetaFree(&meta);
    IS_Free(&is);
  }
  // Call it before run(). The path is copied into pnts first because pntFile only borrows the
  // characters, and the caller's string may be a temporary.
  void points(const std::string& path) {
    pnts = path;
    usr.pntFile = pnts.c_str();
  }
  // Gives 0 on success. The refusals tested below give -1 for an input that cannot be opened, -2
  // for trouble with the points and -5 for trouble with the output, each with its error text
  // recorded.
  int run() { return GRIB2Probe(&usr, &is, &meta); }
  // What the run wrote: outName with "prb" for its last three characters.
  std::string written() const { return slurp(out.substr(0, out.size() - 3) + "prb"); }
};

// 4 x 3 cells of 1 degree from (30 N, 100 W), values 0 .. 11 row by row from the south.
constexpr const char* kLatLon =
    "Ni=4,Nj=3,latitudeOfFirstGridPointInDegrees=30,longitudeOfFirstGridPointInDegrees=260,"
    "latitudeOfLastGridPointInDegrees=32,longitudeOfLastGridPointInDegrees=263,"
    "iDirectionIncrementInDegrees=1,jDirectionIncrementInDegrees=1";

// The index ecCodes' nearest-point search picks for (lat, lon).
long ec_nearest(const std::string& path, double lat, double lon) {
  char where[64];
  // Six decimals, the same as std::to_string writes into the point files, so ecCodes and the probe
  // search from the same coordinates.
  std::snprintf(where, sizeof where, "%.6f,%.6f,1", lat, lon);
  // run_output reads standard output only. With 2>&1 a failing grib_ls leaves its message in the
  // text, the marker is not found and the result is -1.
  std::string out = run_output("grib_ls -l " + std::string(where) + " " + path + " 2>&1");
  auto at = out.find("Grid Point chosen");
  if (at == std::string::npos) return -1;
  // The search starts at the marker, so an "index=" printed earlier is not taken by mistake. The 6
  // added below is the length of "index=", and std::stol stops at the first character after the
  // digits.
  at = out.find("index=", at);
  return at == std::string::npos ? -1 : std::stol(out.substr(at + 6));
}

// The bilinear value at (lat, lon) from grib_get_data's points of a regular
// latitude/longitude grid of `d` degrees from (lat1, lon1).
double python_bilinear(const std::string& path, double lat, double lon, double lat1, double lon1, double d) {
  std::ostringstream cmd;
  // 17 significant digits carry a double to Python without loss.
  cmd.precision(17);
  // The script skips the header line and keys the points by coordinates rounded to 3 decimals, so
  // floating-point noise does not miss a key. For (31.4, 261.6) from (30, 260) with d = 1: x =
  // 1.6, y = 1.4, the corners are 5, 6, 9 and 10, t1 = 5.6, t2 = 9.6 and the result is 7.2. It
  // needs all four corners: a point on the last row or column finds no key and prints nothing.
  cmd << "grib_get_data " << path << " | python3 -c \"import sys\n"
      << "p={(round(float(a),3),round(float(b),3)):float(c) for a,b,c in (l.split() for l in sys.stdin.read().splitlines()[1:])}\n"
      << "lat,lon,la,lo,d=map(float,sys.argv[1:])\n"
      << "x=(lon-lo)/d; y=(lat-la)/d; i=int(x); j=int(y); fx=x-i; fy=y-j\n"
      << "v=lambda i,j: p[(round(la+j*d,3),round(lo+i*d,3))]\n"
      << "t1=(1-fx)*v(i,j)+fx*v(i+1,j); t2=(1-fx)*v(i,j+1)+fx*v(i+1,j+1)\n"
      << "print(repr(t1+fy*(t2-t1)))\" " << lat << " " << lon << " " << lat1 << " " << lon1 << " " << d;
  // std::stod throws on empty text, so a failed command ends the test instead of passing as a
  // value.
  return std::stod(run_output(cmd.str()));
}

// The values of a layout-0 line after its four leading columns.
std::vector<double> line_values(const std::string& line, const std::string& sep) {
  std::vector<double> out;
  std::size_t pos = 0;
  // The four columns skipped are element, unit, reference time and valid time, so the line must
  // come from a run without the level column. "TMP, [K], r, v, 6.0, 4.0" gives {6, 4}. A value
  // that is not a number makes std::stod throw.
  for (int col = 0; pos != std::string::npos; ++col) {
    std::size_t next = line.find(sep, pos);
    if (col >= 4) out.push_back(std::stod(line.substr(pos, next == std::string::npos ? next : next - pos)));
    pos = next == std::string::npos ? next : next + sep.size();
  }
  return out;
}

// ---- layouts on an ecCodes field -----------------------------------------------------

class ProbeFile : public ::testing::Test {
 protected:
  // Must stay the first member: the initialisers below build their paths from it, and members are
  // initialised in order of declaration.
  TempDir dir;
  std::string grib = make_grib2(dir, "ll.grb2", kLatLon, 12);
  std::string points = (dir / "points.txt").string();
  std::string out = (dir / "probe.txt").string();
  // One point with a label and one without, which is then labelled by its coordinates. A lies at
  // column 2.6, row 2.4, so its nearest cell is (3, 2) with value 4 * 1 + 2 = 6. The other is
  // exactly cell (1, 2) with value 4.
  void SetUp() override { std::ofstream(points) << "# two points\nA 31.4 -98.4\n31 -100\n"; }
};

TEST_F(ProbeFile, BothLayoutsWithAndWithoutTheLevel) {
  struct Case {
    const char* sep;
    int8_t style, surface, nLabel;
    std::string want;
  };
  const Case cases[] = {
      {", ", 0, 0, 0,
       "element, unit, refTime, validTime, A, (31.000000,-100.000000)\n"
       "TMP, [K], 200703231200, 200703231200, 6.0, 4.0\n"},
      {"\t", 0, 1, 0,
       "element\tunit\tSurface\trefTime\tvalidTime\tA\t(31.000000,-100.000000)\n"
       "TMP\t[K]\t0-SFC\t200703231200\t200703231200\t6.0\t4.0\n"},
      {", ", 2, 0, 0,  // layout 1 with the short level
       "Location, Element[Unit], Surface, refTime, validTime, Value\n"
       "A, TMP[K], 0-SFC, 200703231200, 200703231200, 6.0\n"
       "(31.000000,-100.000000), TMP[K], 0-SFC, 200703231200, 200703231200, 4.0\n"},
      {"\t", 1, 2, 1,  // the long level and coordinates for labels
       "Location\tElement[Unit]\tSurface\trefTime\tvalidTime\tValue\n"
       "(2.600000,2.400000,31.400000,-98.400000)\tTMP[K]\t0[-] SFC=\"Ground or water surface\"\t200703231200\t"
       "200703231200\t6.0\n"
       "(1.000000,2.000000,31.000000,-100.000000)\tTMP[K]\t0[-] SFC=\"Ground or water surface\"\t200703231200\t"
       "200703231200\t4.0\n"},
  };
  // All cases write to the same file and compare its whole text, so this also checks that a run
  // replaces earlier output and does not append to it.
  for (const Case& c : cases) {
    Probe p(grib, out);
    p.points(points);
    p.usr.separator = c.sep;
    p.usr.f_pntStyle = c.style;
    p.usr.f_surface = c.surface;
    p.usr.f_nLabel = c.nLabel;
    ASSERT_EQ(p.run(), 0) << take_error_text();
    EXPECT_EQ(p.written(), c.want) << int(c.style) << " " << int(c.surface);
  }
}

TEST_F(ProbeFile, ValuesAgainstEcCodesNearestAndPythonBilinear) {
  const std::vector<GridPoint> grid = grib_points(grib);
  ASSERT_EQ(grid.size(), 12u);
  // Points away from the cells' midlines, inside and on the edges.
  const double where[][2] = {{31.4, -98.4}, {30.1, -99.8}, {32, -97}, {31.7, -97.2}, {30.45, -99.3}, {30.8, -98.9}};
  // Replaces the two points from SetUp. The lines have no labels, only latitude and longitude.
  std::string text;
  for (auto& w : where) text += std::to_string(w[0]) + " " + std::to_string(w[1]) + "\n";
  std::ofstream(points) << text;
  for (int8_t interp : {0, 1}) {
    Probe p(grib, out);
    p.points(points);
    // Printing six decimals keeps the rounding of the text well below the 1e-5 allowed for
    // bilinear values.
    p.usr.decimal = 6;
    p.usr.f_interp = interp;
    ASSERT_EQ(p.run(), 0) << take_error_text();
    std::vector<std::string> lines = split_lines(p.written());
    // One header and one line for the single field, with all points side by side on it.
    ASSERT_EQ(lines.size(), 2u);
    std::vector<double> got = line_values(lines[1], ", ");
    ASSERT_EQ(got.size(), std::size(where));
    for (std::size_t k = 0; k < got.size(); ++k) {
      double lat = where[k][0], lon = where[k][1];
      if (interp == 0) {
        long index = ec_nearest(grib, lat, lon);
        ASSERT_GE(index, 0);
        // ecCodes' index counts from 0 in the order grib_get_data lists the points, so it selects
        // directly from grid.
        EXPECT_EQ(got[k], grid[index].value) << lat << " " << lon;
      } else if (lat < 32) {  // bilinear on the last row has no upper corners: missing
        // grib_get_data lists these longitudes as 260 to 263, while the probe's points use -100 to
        // -97, hence the 360 added.
        EXPECT_NEAR(got[k], python_bilinear(grib, lat, lon + 360, 30, 260, 1), 1e-5) << lat << " " << lon;
      } else {
        EXPECT_EQ(got[k], 9999) << lat << " " << lon;
      }
    }
  }
}

TEST_F(ProbeFile, EveryCellAtItsOwnCoordinates) {
  const std::vector<GridPoint> grid = grib_points(grib);
  Probe p(grib, out);
  p.usr.f_cellsAll = 2;  // no points needed; layout 1 whatever f_pntStyle says
  p.usr.decimal = 0;
  ASSERT_EQ(p.run(), 0) << take_error_text();
  std::vector<std::string> lines = split_lines(p.written());
  // A header and one line for each of the 12 cells.
  ASSERT_EQ(lines.size(), 13u);
  EXPECT_EQ(lines[0], "Location, Element[Unit], refTime, validTime, Value");
  for (int k = 0; k < 12; ++k) {
    char want[160];
    // Columns and rows count from 1 and the column runs fastest. For k = 6 the cell is (3, 2) at
    // 31 N, 262 - 360 = -98, with value 6.
    std::snprintf(want, sizeof want, "(%d.000000,%d.000000,%f,%f), TMP[K], 200703231200, 200703231200, %.0f",
                  k % 4 + 1, k / 4 + 1, grid[k].lat, grid[k].lon - 360, grid[k].value);
    EXPECT_EQ(lines[k + 1], want);
  }
}

// Covers where the result goes and which error stops a run, including output names that would land
// on one of the run's own input files.
TEST_F(ProbeFile, OutputNamesAndRefusals) {
  // The output name's last three characters become "prb"; standard output without one.
  {
    Probe p(grib, out);
    // Point takes the valid flag, then X and Y, so longitude comes before latitude. This is cell
    // (1, 1), value 0.
    p.usr.pnt = Point{1, -100, 30};
    ASSERT_EQ(p.run(), 0) << take_error_text();
    EXPECT_EQ(slurp((dir / "probe.prb").string()),
              "element, unit, refTime, validTime, (30.000000,-100.000000)\n"
              "TMP, [K], 200703231200, 200703231200, 0.0\n");
  }
  {
    Probe p(grib, "");
    p.usr.pnt = Point{1, -100, 30};
    std::string shown = volmar_test::captured_stdout([&] { EXPECT_EQ(p.run(), 0); });
    EXPECT_EQ(shown, "element, unit, refTime, validTime, (30.000000,-100.000000)\nTMP, [K], 200703231200, 200703231200, 0.0\n");
  }
  // Named so that the output name "in.txt" turns into this very path once its ending is replaced.
  const std::string grib_copy = (dir / "in.prb").string();
  std::ofstream(grib_copy, std::ios::binary) << slurp(grib);
  const std::string before = slurp(grib_copy);
  struct Case {
    std::string in, out, pnts;
    bool pnt;
    int want;
    std::string error;
  };
  const std::string missing = (dir / "none.grb").string();
  // The first line is a good point. The second has a single field, so the whole file is refused
  // although its start could be read.
  const std::string bad_points = (dir / "bad.txt").string();
  std::ofstream(bad_points) << "A 31 -98\n40\n";
  const std::string pts = (dir / "pts.prb").string();
  std::ofstream(pts) << "A 31 -98\n";
  // The folder "no" is never created, so opening the output fails.
  const std::string no_dir = (dir / "no/probe.txt").string();
  // "abc" has nothing left once its last three characters are replaced, so it is refused before
  // any file is opened for writing. The bad point file is refused even though a point is also
  // given directly.
  const Case cases[] = {
      {missing, out, "", true, -1, "Problems opening " + missing + " for read\n"},
      {grib, out, "", false, -2, "ERROR: -pnt was not initialized.\n"},
      {grib, out, bad_points, true, -2, "ERROR: In call to ReadPntFile.\nERROR: problems parsing '40'"},
      {grib, "abc", "", true, -5, "ERROR: File abc is too short in length (it may need an extension?)"},
      {grib_copy, (dir / "in.txt").string(), "", true, -5,
       "ERROR: Problems opening " + grib_copy + " for write."},  // would be the input itself
      {grib, (dir / "pts.txt").string(), pts, true, -5,
       "ERROR: Problems opening " + pts + " for write."},  // would be the point file
      {grib, no_dir, "", true, -5, "ERROR: Problems opening " + (dir / "no/probe.prb").string() + " for write."},
  };
  for (const Case& c : cases) {
    Probe p(c.in, c.out);
    if (!c.pnts.empty()) p.points(c.pnts);
    if (c.pnt) p.usr.pnt = Point{1, -100, 30};
    EXPECT_EQ(p.run(), c.want) << c.out;
    // Fetching the text also empties it, so one case's error cannot show up in the next.
    EXPECT_EQ(take_error_text(), c.error);
  }
  // Checking the error code is not enough: opening a file for writing would already have cut it to
  // nothing, so the contents are compared too.
  EXPECT_EQ(slurp(grib_copy), before);
  EXPECT_EQ(slurp(pts), "A 31 -98\n");
}

// ---- other grids and editions ---------------------------------------------------------

TEST(ProbeGrids, Grib1AndLambertNearestCellsAgreeWithEcCodes) {
  TempDir dir;
  // Rows run from 40 N down to 38 N, so the first four values belong to the northernmost row. One
  // decimal is kept for 273.5: the span is (273.5 - 250) * 10 = 235 steps, which 12 bits hold
  // easily.
  const std::string grib1_rules =
      "set centre=7; set subCentre=0; set table2Version=2; set indicatorOfParameter=11;"
      "set indicatorOfTypeOfLevel=105; set level=2; set Ni=4; set Nj=3;"
      "set latitudeOfFirstGridPointInDegrees=40; set longitudeOfFirstGridPointInDegrees=-100;"
      "set latitudeOfLastGridPointInDegrees=38; set longitudeOfLastGridPointInDegrees=-97;"
      "set iDirectionIncrementInDegrees=1; set jDirectionIncrementInDegrees=1; set bitsPerValue=12;"
      "set decimalScaleFactor=1; set values={250,251,252,253,260,261,262,263,270,271,272,273.5};";
  // 5 x 4 points 40 km apart. The shifts of at most 0.03 degrees used below are about 3 km, far
  // from the 20 km at which another cell would be nearer.
  const std::string lambert =
      "gridType=lambert,Nx=5,Ny=4,Latin1InDegrees=25,Latin2InDegrees=50,LaDInDegrees=25,LoVInDegrees=265,"
      "DxInMetres=40000,DyInMetres=40000,latitudeOfFirstGridPointInDegrees=20,"
      "longitudeOfFirstGridPointInDegrees=240,latitudeOfSouthernPoleInDegrees=-90,"
      "longitudeOfSouthernPoleInDegrees=0";
  struct Case {
    const char* what;
    std::string path;
  };
  const Case cases[] = {
      {"GRIB1, rows southward", make_grib1(dir, "t.grb1", grib1_rules)},
      {"GRIB2 Lambert", make_grib2(dir, "lc.grb2", lambert, 20)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<GridPoint> grid = grib_points(c.path);
    ASSERT_FALSE(grid.empty());
    // Every grid point, moved a little toward the middle of the grid (far less
    // than half a cell), and one point off the grid.
    double midLat = 0, midLon = 0;
    // Dividing each term by the count makes these sums the mean latitude and longitude.
    for (const GridPoint& g : grid) midLat += g.lat / grid.size(), midLon += g.lon / grid.size();
    std::string text;
    std::vector<std::pair<double, double>> where;
    for (std::size_t k = 0; k < grid.size(); ++k) {
      // std::copysign takes the size from the first argument and the sign from the second. At 40 N
      // with the middle at 39 the sign is negative, so k = 0 moves to 39.98. A point level with
      // the middle still moves, because a zero has a sign too.
      double lat = grid[k].lat + std::copysign(k % 2 ? 0.03 : 0.02, midLat - grid[k].lat);
      double lon = grid[k].lon + std::copysign(k % 3 ? 0.02 : 0.03, midLon - grid[k].lon);
      where.emplace_back(lat, lon);
      text += std::to_string(lat) + "," + std::to_string(lon) + "\n";
    }
    // Latitude 0, longitude 0 lies outside both grids, so the last value must be the missing
    // value.
    text += "0 0\n";
    const std::string points = (dir / "points.txt").string();
    std::ofstream(points) << text;
    Probe p(c.path, (dir / "probe.txt").string());
    p.points(points);
    p.usr.decimal = 2;
    ASSERT_EQ(p.run(), 0) << take_error_text();
    std::vector<std::string> lines = split_lines(p.written());
    ASSERT_EQ(lines.size(), 2u);
    std::vector<double> got = line_values(lines[1], ", ");
    // One more than where, for the point off the grid.
    ASSERT_EQ(got.size(), where.size() + 1);
    std::size_t compared = 0;
    for (std::size_t k = 0; k < where.size(); ++k) {
      long index = ec_nearest(c.path, where[k].first, where[k].second);
      if (index < 0) continue;  // ecCodes finds a point of the grid's edge outside its area
      EXPECT_NEAR(got[k], grid[index].value, 1e-9) << where[k].first << " " << where[k].second;
      ++compared;
    }
    // Keeps the skipped points from emptying the test: at least 6 of the 12 GRIB1 points and 10 of
    // the 20 Lambert points must really be compared.
    EXPECT_GE(compared, where.size() / 2);
    EXPECT_EQ(got.back(), 9999);
  }
}

// ---- weather fields made with the library's encoder ---------------------------------

TEST(ProbeWeatherFile, StringsEnglishCodesTheLogAndTheMessagesLastField) {
  TempDir dir;
  const std::vector<std::string> strings = {"<NoCov>:<NoWx>:<NoInten>:<NoVis>:", "Sct:RW:-:<NoVis>:",
                                            "Sct:XX:-:<NoVis>:"};
  volmar_test::Field wx(3, 2, 1, 0);  // integer cells, simple packing
  wx.is1[5] = 8;                      // the forecast database: centre 8, sub-centre 0
  wx.is1[7] = 0;
  wx.is4[9] = 1;  // weather strings (category 1, number 192)
  wx.is4[10] = 192;
  // Two leading entries, then the strings one character per entry, each closed by a 0. The first
  // entry is filled in once the length is known.
  wx.idat = {0, 0};
  for (const std::string& s : strings) {
    for (char ch : s) wx.idat.push_back(ch);
    wx.idat.push_back(0);
  }
  // Counts the characters and closing zeros but not the two leading entries: 33 + 17 + 17
  // characters and 3 zeros make 70. The 0 appended next comes after the count is taken and is not
  // part of it.
  wx.idat[0] = static_cast<std::int32_t>(wx.idat.size() - 2);
  wx.idat.push_back(0);
  // Each cell holds the index of its string, row by row. Only the third cell, (3, 1), uses the
  // string with the unknown code XX.
  wx.iain = {0, 1, 2, 1, 0, 1};
  wx.encode();
  ASSERT_FALSE(wx.failed());
  // A copy made after encoding, so it keeps the grid, the times and the message so far. Encoding
  // it again adds to that message, and the file must be written from t, not from wx.
  volmar_test::Field t = wx;  // a temperature appended to the same message
  t.inew = 0;
  t.is4[9] = 0;
  t.is4[10] = 0;
  t.is5[20] = 0;
  t.decimal() = 1;
  // A count of 0 drops the weather strings copied from wx.
  t.idat = {0};
  for (int k = 0; k < 6; ++k) t.ain[k] = 10.0f + static_cast<float>(k);
  t.encode();
  ASSERT_FALSE(t.failed());
  const std::string path = (dir / "wx.grb2").string();
  {
    std::vector<unsigned char> o = t.octets();
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(o.data()), static_cast<std::streamsize>(o.size()));
  }
  const std::string where[6] = {"(1.000000,1.000000,-30.000000,-10.000000)", "(2.000000,1.000000,-30.000000,-9.000000)",
                                "(3.000000,1.000000,-30.000000,-8.000000)",  "(1.000000,2.000000,-29.000000,-10.000000)",
                                "(2.000000,2.000000,-29.000000,-9.000000)", "(3.000000,2.000000,-29.000000,-8.000000)"};
  // The unknown code XX reads as "No Weather" but keeps its coverage word.
  const std::string english[3] = {"No Weather", "Scattered Light Rain Showers", "Scattered No Weather"};
  const int cell[6] = {0, 1, 2, 1, 0, 1};
  // Strings as stored, then English words. Both runs use the same output and log names: the output
  // is replaced, while the log grows.
  for (int8_t parse : {0, 1}) {
    Probe p(path, (dir / "wx.txt").string());
    p.log = (dir / "wx.log").string();
    p.usr.logName = p.log.c_str();
    p.usr.f_cellsAll = 2;
    p.usr.f_pntStyle = 2;  // with the short level: the field's second surface has scale 0, so a second value
    p.usr.f_WxParse = parse;
    p.usr.f_SimpleVer = 1;
    ASSERT_EQ(p.run(), 0) << take_error_text();
    std::string want = "Location, Element[Unit], Surface, refTime, validTime, Value\n";
    for (int k = 0; k < 6; ++k)
      want += where[k] + ", Wx[-], 2-0-HTGL, 202612270315, 202612270915, " +
              (parse ? english[cell[k]] : strings[cell[k]]) + "\n";
    // The second field follows in the same file without a header of its own, after all cells of
    // the first.
    for (int k = 0; k < 6; ++k)
      want += where[k] + ", T[K], 2-0-HTGL, 202612270315, 202612270915, " + std::to_string(10 + k) + ".0\n";
    EXPECT_EQ(p.written(), want);
  }
  // Each run logged the one cell whose string has errors.
  const std::string entry = "(3,1,-30.000000,-8.000000), Wx[-], 202612270315, 202612270915, \n"
                            "Couldn't find 'XX' in WxCode Table 'Sct:XX:-:<NoVis>:'\n\n";
  // Two entries for two runs: the error is logged whether the string is printed raw or in English,
  // and the log is appended to.
  EXPECT_EQ(slurp((dir / "wx.log").string()), entry + entry);

  // Simple codes at two cells, in layout 0.
  Probe p(path, (dir / "wx.txt").string());
  // Index 1 in both fields: the string "Sct:RW:-:<NoVis>:", whose simple code is 6, and the
  // temperature 10 + 1 = 11.
  p.usr.pnt = Point{1, -9, -30};  // cell (2, 1)
  p.usr.f_WxParse = 2;
  p.usr.f_SimpleVer = 1;
  ASSERT_EQ(p.run(), 0) << take_error_text();
  EXPECT_EQ(p.written(),
            "element, unit, refTime, validTime, (-30.000000,-9.000000)\n"
            "Wx, [-], 202612270315, 202612270915, 6\n"
            "T, [K], 202612270315, 202612270915, 11.0\n");
}

}  // namespace
