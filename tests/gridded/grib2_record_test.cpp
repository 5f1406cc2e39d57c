// The GRIB record reader on ecCodes-made files: metadata and values against
// grib_get and grib_get_data, every packing, bitmaps and missing values,
// messages of several fields, sub-grids, weather grids and the earth override.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "grib2/encode_support.hpp"
#include "grib_fixture.hpp"
#include "gridded_support.hpp"
#include "support/temp_dir.hpp"
#include "volmar/grib2_meta.h"
#include "volmar/grib2_reader.h"

namespace {

using volmar_test::grib_get;
using volmar_test::make_grib2;
using volmar_test::run_output;
using volmar_test::take_error_text;

// The base field: 4 x 3 points of temperature at 2 m, a 6-hour forecast.
constexpr const char* kBase = volmar_test::kLatLonField;

// The using-declarations above import four names from volmar_test and leave out its Point, so this
// type of the unnamed namespace doesn't clash with the one in grib_fixture.hpp.
struct Point {
  double lat, lon, value;
};

// grib_get_data's points of every field of a file, in the order it prints them.
std::vector<Point> get_data(const std::string& path, const std::string& options = "") {
  // Ten significant digits leave the printed values well inside the 1e-6 tolerance of
  // expect_values. Standard error is merged in, so an ecCodes failure reaches the parser as text,
  // gives too few points and shows up as a size mismatch.
  std::istringstream in(run_output("grib_get_data -F %.10g " + options + " " + path + " 2>&1"));
  std::vector<Point> out;
  std::string line;
  while (std::getline(in, line)) {
    Point p;
    // The column titles don't start with a number, so sscanf converts nothing and the line is
    // skipped, as is an error message. That is why files of several fields can be read without
    // counting headers.
    if (std::sscanf(line.c_str(), "%lf %lf %lf", &p.lat, &p.lon, &p.value) == 3) out.push_back(p);
  }
  return out;
}

std::vector<double> values_of(const std::vector<Point>& points) {
  std::vector<double> v;
  for (const Point& p : points) v.push_back(p.value);
  return v;
}

// A file read field by field the way a client walks it.
struct Reader {
  IS_dataType IS;
  grib_MetaData meta;
  // Handed to ReadGrib2Record by address together with len and kept from one call to the next, so
  // one buffer serves the whole walk. The destructor releases it with std::free.
  double* grid = nullptr;
  uint32_t len = 0;
  // Tells whether the last call read the final field of its message. Starting at 1 matches subgNum
  // at 0: the first call begins a new message.
  int32_t f_endMsg = 1;
  // Index of the field the next call asks for within the current message. It must stay in step
  // with f_endMsg, and next() is the only place that changes it.
  int subgNum = 0;
  // False until the first call, when meta holds only what MetaInit put there. From then on each
  // call frees the previous field's metadata before reading another.
  bool filled = false;
  std::FILE* fp;
  std::string error;

  explicit Reader(const std::string& path) : fp(std::fopen(path.c_str(), "rb")) {
    IS_Init(&IS);
    MetaInit(&meta);
  }
  // Releases what the walk has built up, including the metadata of the last field, which no later
  // next() would free. The file pointer is tested because fopen may have failed.
  ~Reader() {
    MetaFree(&meta);
    std::free(grid);
    IS_Free(&IS);
    if (fp) std::fclose(fp);
  }
  // The next field; the sub-grid box is lwlf, uprt (latitude -100: the whole grid).
  int next(int8_t f_unit = 0, double majEarth = 0, double minEarth = 0, LatLon lwlf = {-100, 0},
           LatLon uprt = {-100, 0}, int simpVer = 1) {
    // The strings and tables in meta belong to the field read last, so a test must finish with
    // them before it calls next() again.
    if (filled) MetaFree(&meta);
    filled = true;
    int rc = ReadGrib2Record(fp, f_unit, &grid, &len, &meta, &IS, subgNum, majEarth, minEarth, simpVer, &f_endMsg,
                             &lwlf, &uprt);
    // Works out the following request from the flag just returned. For a message of three fields
    // f_endMsg comes back 0, 0, 1, so subgNum goes 0, 1, 2 and then back to 0 for the next
    // message.
    subgNum = f_endMsg == 1 ? 0 : subgNum + 1;
    // Collected after successful calls too, so the text in error belongs to this call and can be
    // printed by the assertion that checks the return code.
    error = take_error_text();
    return rc;
  }
  // The cell count comes from the parsed grid and not from len, so after a sub-grid read the
  // result has the size of the box. The cast makes the multiplication run in size_t.
  std::vector<double> values() const {
    return std::vector<double>(grid, grid + static_cast<std::size_t>(meta.gds.Nx) * meta.gds.Ny);
  }
};

// The tolerance is relative above 1 and absolute below it: a wanted 300 allows 3e-4, a wanted 0
// allows 1e-6. The size check comes first because the loop indexes both vectors; when it fails,
// only this helper returns and the calling test goes on.
void expect_values(const std::vector<double>& got, const std::vector<double>& want, double tol = 1e-6) {
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t k = 0; k < got.size(); ++k)
    EXPECT_NEAR(got[k], want[k], tol * std::max(1.0, std::fabs(want[k]))) << "cell " << k;
}

std::string write_file(const std::string& path, const std::string& bytes) {
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before the path is handed to a reader or an ecCodes tool.
  std::ofstream(path, std::ios::binary) << bytes;
  return path;
}

std::string read_file(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  // Stream-buffer iterators copy raw bytes, so whitespace and zero octets inside a message
  // survive. The messages can then be joined by plain string addition.
  return std::string(std::istreambuf_iterator<char>(f), {});
}

std::string splice(const std::string& args) {
  // The script is expected to print nothing; any output, standard error included, fails the check
  // below.
  std::string msg = run_output("python3 " VOLMAR_TEST_DATA "/splice_grib2.py " + args + " 2>&1");
  EXPECT_EQ(msg, "") << args;
  return msg;
}

class Grib2Record : public testing::Test {
 protected:
  volmar_test::TempDir dir{"volmar_grib2record_"};
  // Twelve values 0, 1, ... 11 fill the 4 x 3 grid in message order, so the first cell is the
  // minimum, the last the maximum, and cell 11 holds 11. Keys in `more` are set after the base
  // ones, which lets centre=8 replace centre=7.
  std::string base(const std::string& name = "ll.grb2", const std::string& more = "") {
    return make_grib2(dir, name, std::string(kBase) + (more.empty() ? "" : "," + more), 12);
  }
  std::string path(const std::string& name) { return (dir / name).string(); }
};

TEST_F(Grib2Record, BaseFieldMetadataValuesAndUnits) {
  const std::string file = base();
  const std::vector<double> want = values_of(get_data(file));
  struct Case {
    int8_t f_unit;
    const char* unit;
    double m, b;
  };
  // The wanted values are the kelvin values of ecCodes times m plus b. For the last cell, 11 K,
  // Fahrenheit gives 11 * 1.8 - 459.67 = -439.87.
  const Case cases[] = {{0, "[K]", 1, 0}, {1, "[F]", 1.8, -459.67}, {2, "[C]", 1, -273.15}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.unit);
    // A new reader for each unit starts again at the beginning of the file, since the file holds
    // one message only.
    Reader r(file);
    ASSERT_EQ(r.next(c.f_unit), 0) << r.error;
    EXPECT_EQ(r.f_endMsg, 1);
    EXPECT_EQ(r.meta.GribVersion, 2);
    EXPECT_STREQ(r.meta.element, "TMP");
    EXPECT_STREQ(r.meta.unitName, c.unit);
    EXPECT_STREQ(r.meta.shortFstLevel, "2-HTGL");
    EXPECT_STREQ(r.meta.refTime, "200703201200");
    EXPECT_STREQ(r.meta.validTime, "200703201800");
    // Six hours of forecast, in seconds: 6 * 3600.
    EXPECT_EQ(r.meta.deltTime, 21600);
    EXPECT_EQ(r.meta.gridAttrib.numMissing, 0);
    std::vector<double> converted;
    for (double v : want) converted.push_back(v * c.m + c.b);
    expect_values(r.values(), converted);
    // The field rises from cell to cell and every m is positive, so the extremes remain the first
    // and last cell after conversion. They are compared far more tightly than the cells.
    EXPECT_DOUBLE_EQ(r.meta.gridAttrib.min, converted.front());
    EXPECT_DOUBLE_EQ(r.meta.gridAttrib.max, converted.back());
  }
  // The forecast database's centre names temperature "T".
  Reader nws(base("c8.grb2", "centre=8"));
  ASSERT_EQ(nws.next(), 0) << nws.error;
  EXPECT_STREQ(nws.meta.element, "T");
}

TEST_F(Grib2Record, BulletinHeaderBeforeTheMessage) {
  const std::string msg = read_file(base());
  for (const std::string& header : {std::string("ZZZZ99 XXXX 121200\r\r\n"), std::string(30, 'X')}) {
    // The header stands before the second message as well, so the search for the start of a
    // message is tested both at the beginning of the file and right after a message.
    Reader r(write_file(path("wmo.grb2"), header + msg + header + msg));
    for (int k = 0; k < 2; ++k) {
      ASSERT_EQ(r.next(), 0) << r.error;
      EXPECT_EQ(r.values().size(), 12u);
      // The last cell of the ramp is right only if the message was located exactly and decoded to
      // its end.
      EXPECT_DOUBLE_EQ(r.values()[11], 11);
    }
  }
}

TEST_F(Grib2Record, EveryPackingGivesTheValuesOfEcCodes) {
  // A smooth field of 7 x 5 points with two decimals kept, and a ramp without
  // decimals (the only kind of field ecCodes writes in PNG packing here).
  const std::string raw =
      make_grib2(dir, "raw.grb2",
                 "Ni=7,Nj=5,latitudeOfFirstGridPointInDegrees=30,longitudeOfFirstGridPointInDegrees=260,"
                 "latitudeOfLastGridPointInDegrees=32,longitudeOfLastGridPointInDegrees=263,"
                 "iDirectionIncrementInDegrees=0.5,jDirectionIncrementInDegrees=0.5");
  auto smooth = [&](int decimals) {
    // Both calls write the same rules file, which works because grib_filter has finished with it
    // before the next call. The output name carries the number of decimals, so the two results
    // stay apart.
    const std::string rules = path("smooth.rules"), out = path("smooth" + std::to_string(decimals) + ".grb2");
    {
      std::ofstream f(rules);
      // The scale factor has to be set before the values, because ecCodes packs the values with
      // the factor in force when they are set.
      f << "set decimalScaleFactor = " << decimals << ";\nset values = {";
      // Without decimals the field is 1.5 + k, and only the last cell gets another 0.75: k = 34
      // gives 36.25.
      for (int k = 0; k < 35; ++k)
        f << (k ? "," : "") << (decimals ? 270 + 3.1 * std::sin(k / 4.0) + 0.07 * k : 1.5 + k + (k == 34) * 0.75);
      f << "};\nwrite;\n";
    }
    EXPECT_EQ(run_output("grib_filter -o " + out + " " + rules + " " + raw + " 2>&1"), "");
    return out;
  };
  const std::string two = smooth(2), none = smooth(0);
  struct Case {
    const char* packing;
    // Refers to `two` or `none`, which outlive the table of cases.
    const std::string& from;
  };
  const Case cases[] = {{"grid_simple", two}, {"grid_complex", two}, {"grid_complex_spatial_differencing", two},
                        {"grid_jpeg", two}, {"grid_png", none}, {"grid_simple", none}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.packing);
    const std::string file = path(std::string(c.packing) + ".grb2");
    // The -r option makes ecCodes pack the data again in the new packing type.
    ASSERT_EQ(run_output("grib_set -r -s packingType=" + std::string(c.packing) + " " + c.from + " " + file +
                         " 2>&1"),
              "");
    Reader r(file);
    ASSERT_EQ(r.next(), 0) << r.error;
    // Packing rounds the values, so the reader is held to what ecCodes decodes from the same
    // packed file and not to the formulas above.
    expect_values(r.values(), values_of(get_data(file)));
  }
}

TEST_F(Grib2Record, BitmapGapValues) {
  // Cells 2 and 7 absent; values 0..100 keep 9999 as the gap value, values up
  // to 10000 move it above the largest one.
  struct Case {
    const char* name;
    double first, step;
    double gap;
  };
  const Case cases[] = {{"0 to 100", 0, 10, 9999}, {"9000 to 10000", 9000, 100, 10001}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<double> v;
    // The cap acts in the second case only: cell 11 would be 9000 + 100 * 11 = 10100 and is held
    // at 10000. In the first case the same cell is 110.
    for (int k = 0; k < 12; ++k) v.push_back(k == 2 || k == 7 ? 9999 : std::min(c.first + c.step * k, 10000.0));
    const std::string rules = path("bitmap.rules");
    {
      std::ofstream f(rules);
      // The bitmap and the missing value must be in force before the values are set, for only then
      // are cells equal to 9999 stored as absent.
      f << "set bitmapPresent = 1;\nset missingValue = 9999;\nset values = {";
      for (int k = 0; k < 12; ++k) f << (k ? "," : "") << v[k];
      f << "};\nwrite;\n";
    }
    const std::string file = path("bitmap.grb2");
    ASSERT_EQ(run_output("grib_filter -o " + file + " " + rules + " " + base() + " 2>&1"), "");
    // Confirms that ecCodes wrote the bitmap as intended, so a later failure points to the reader.
    ASSERT_EQ(grib_get(file, "numberOfMissing"), "2");
    Reader r(file);
    ASSERT_EQ(r.next(), 0) << r.error;
    const gridAttribType& a = r.meta.gridAttrib;
    EXPECT_EQ(a.missManage, 1);
    // 9999 lies outside the data of the first case and stays. In the second it falls between 9000
    // and 10000 and could be mistaken for a value, so the gap becomes the maximum plus one, 10001.
    EXPECT_DOUBLE_EQ(a.missPrim, c.gap);
    EXPECT_EQ(a.numMissing, 2);
    // Without -m grib_get_data leaves absent cells out and later points would shift. With it all
    // 12 points are printed, and the two gaps are then overwritten with the value the reader
    // should use.
    std::vector<double> want = values_of(get_data(file, "-m 9999"));
    want[2] = want[7] = c.gap;
    expect_values(r.values(), want);
    // The extremes are taken over the present cells only, so a gap value that slipped into the
    // reader's minimum or maximum would show.
    double lo = 1e30, hi = -1e30;
    for (int k = 0; k < 12; ++k)
      if (k != 2 && k != 7) lo = std::min(lo, v[k]), hi = std::max(hi, v[k]);
    EXPECT_DOUBLE_EQ(a.min, lo);
    EXPECT_DOUBLE_EQ(a.max, hi);
  }
}

TEST_F(Grib2Record, BitmapWithoutPresentCells) {
  const std::string rules = path("none.rules");
  {
    std::ofstream f(rules);
    f << "set bitmapPresent = 1;\nset missingValue = 9999;\nset values = {";
    // Every cell equals the missing value, so the bitmap marks all twelve as absent and no data
    // value remains.
    for (int k = 0; k < 12; ++k) f << (k ? "," : "") << 9999;
    f << "};\nwrite;\n";
  }
  const std::string file = path("none.grb2");
  ASSERT_EQ(run_output("grib_filter -o " + file + " " + rules + " " + base() + " 2>&1"), "");
  ASSERT_EQ(grib_get(file, "numberOfMissing"), "12");
  Reader r(file);
  ASSERT_EQ(r.next(), 0) << r.error;
  const gridAttribType& a = r.meta.gridAttrib;
  EXPECT_EQ(a.numMissing, 12);
  // The extremes count as set even with no cell present, and both then hold the gap value 9999.
  EXPECT_EQ(a.f_maxmin, 1);
  EXPECT_DOUBLE_EQ(a.min, 9999);
  EXPECT_DOUBLE_EQ(a.max, 9999);
  expect_values(r.values(), std::vector<double>(12, 9999));
}

TEST_F(Grib2Record, MissingValuesMovedAboveTheData) {
  // Fields written by the project's encoder (ecCodes does not write missing
  // value management reliably) and checked with grib_get: values 0..10, 5
  // (and 7) the missing values, which lie inside the data and move above it.
  struct Case {
    int tmpl, management;
    std::vector<double> want;
    double prim, sec;
    int missing;
  };
  const Case cases[] = {
      {2, 1, {0, 1, 2, 3, 4, 11, 6, 7, 8, 9, 10}, 11, 7, 1},
      {3, 1, {0, 1, 2, 3, 4, 11, 6, 7, 8, 9, 10}, 11, 7, 1},
      {2, 2, {0, 1, 2, 3, 4, 11, 6, 12, 8, 9, 10}, 11, 12, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "5." << c.tmpl << " management " << c.management);
    volmar_test::Field f(11, 1, 0, c.tmpl);
    // The array counts from 0 while octets count from 1, so element 22 is octet 23 of section 5,
    // the missing value management.
    f.is5[22] = c.management;
    f.iclean = 0;
    // Each cell holds its own index, so 5 and 7 are at once ordinary values of the ramp and the
    // chosen missing values. Under management 1 only cell 5 is missing and cell 7 stays data.
    f.missp = 5;
    f.xmissp = 5;
    f.misss = 7;
    f.xmisss = 7;
    for (int k = 0; k < 11; ++k) f.ain[k] = static_cast<float>(k);
    f.encode(true);
    ASSERT_FALSE(f.failed()) << testing::PrintToString(f.rows());
    const auto o = f.octets();
    const std::string file = write_file(path("mm.grb2"), std::string(o.begin(), o.end()));
    // grib_get prints the two keys on one line with a space between them, for example "2 2". This
    // checks the encoder independently before the reader is tested on its output.
    ASSERT_EQ(grib_get(file, "missingValueManagementUsed,numberOfMissing"),
              std::to_string(c.management) + " " + std::to_string(c.missing));
    Reader r(file);
    ASSERT_EQ(r.next(), 0) << r.error;
    const gridAttribType& a = r.meta.gridAttrib;
    EXPECT_EQ(a.missManage, c.management);
    EXPECT_DOUBLE_EQ(a.missPrim, c.prim);
    // Under management 1 the secondary value isn't in use, so the 7 in the table is not compared.
    if (c.management == 2) {
      EXPECT_DOUBLE_EQ(a.missSec, c.sec);
    }
    EXPECT_EQ(a.numMissing, c.missing);
    EXPECT_DOUBLE_EQ(a.min, 0);
    // The maximum is that of the data alone. The primary value moves to 10 + 1 = 11 and the
    // secondary, where used, to 12, and neither may raise it.
    EXPECT_DOUBLE_EQ(a.max, 10);
    expect_values(r.values(), c.want);
  }
}

TEST_F(Grib2Record, RowsFromTheNorthRefusedUnlessTheBridgeReordersThem) {
  const std::string keys =
      "jScansPositively=0,latitudeOfFirstGridPointInDegrees=31,latitudeOfLastGridPointInDegrees=30";
  // The added keys follow the base ones and replace their scan direction and latitudes, so the
  // first row of the message lies at 31 N.
  const std::string north = make_grib2(dir, "north.grb2", std::string(kBase) + "," + keys, 12);
  {
    Reader r(north);
    EXPECT_EQ(r.next(), -4);
    EXPECT_EQ(r.error,
              "Inside ReadGrib2Record.. Problems in MetaParse\n"
              "Parse error Section 3\n"
              "Scan mode is expected to be 0100 (ie 64) not 0");
  }
  // JPEG 2000 goes through g2clib, whose values the bridge puts in the order 0100.
  const std::string jpeg = path("north_jpeg.grb2");
  ASSERT_EQ(run_output("grib_set -r -s packingType=grid_jpeg " + north + " " + jpeg + " 2>&1"), "");
  std::vector<Point> points = get_data(jpeg);
  // ecCodes lists the points in message order, north row first. Sorting by latitude and then
  // longitude gives rows from the south, each from west to east: 8..11, then 4..7, then 0..3.
  std::stable_sort(points.begin(), points.end(),
                   [](const Point& a, const Point& b) { return a.lat != b.lat ? a.lat < b.lat : a.lon < b.lon; });
  Reader r(jpeg);
  ASSERT_EQ(r.next(), 0) << r.error;
  // 64 is the bit pattern 0100 0000. The metadata must name the new order too, or a client would
  // place the rows upside down.
  EXPECT_EQ(r.meta.gds.scan, 64);
  expect_values(r.values(), values_of(points));
}

TEST_F(Grib2Record, MessagesOfThreeFieldsTwice) {
  // Three single-field files of one grid with other parameters and values.
  const char* params[3] = {"parameterNumber=0", "parameterNumber=6", "parameterCategory=1,parameterNumber=1"};
  const char* elements[3] = {"TMP", "DPT", "RH"};
  std::string files;
  std::vector<std::vector<double>> want;
  for (int k = 0; k < 3; ++k) {
    const std::string rules = path("f" + std::to_string(k) + ".rules");
    {
      std::ofstream f(rules);
      f << "set values = {";
      // The ranges differ from field to field, 0..11, 100..122 and 200..233, so values taken from
      // the wrong field can't pass.
      for (int i = 0; i < 12; ++i) f << (i ? "," : "") << 100 * k + i * (k + 1);
      f << "};\nwrite;\n";
    }
    const std::string raw = make_grib2(dir, "r" + std::to_string(k) + ".grb2", std::string(kBase) + "," + params[k]);
    const std::string one = path("f" + std::to_string(k) + ".grb2");
    ASSERT_EQ(run_output("grib_filter -o " + one + " " + rules + " " + raw + " 2>&1"), "");
    want.push_back(values_of(get_data(one)));
    files += " " + one;
  }
  const std::string three = path("three.grb2");
  splice("fields " + three + files);
  // One line per field shows that the joined file holds all three, in the order given.
  ASSERT_EQ(grib_get(three, "parameterNumber"), "0\n6\n1");
  const std::string msg = read_file(three);
  // Repeating the message tests the step from its last field to the first field of the next one,
  // where subgNum has to return to 0.
  Reader r(write_file(path("twice.grb2"), msg + msg));
  const int ends[6] = {0, 0, 1, 0, 0, 1};
  for (int call = 0; call < 6; ++call) {
    SCOPED_TRACE(call);
    // Must be read before next(), which already moves subgNum on to the following field.
    const int field = r.subgNum;
    EXPECT_EQ(field, call % 3);
    ASSERT_EQ(r.next(), 0) << r.error;
    EXPECT_EQ(r.f_endMsg, ends[call]);
    EXPECT_STREQ(r.meta.element, elements[field]);
    expect_values(r.values(), want[field]);
  }
}

TEST_F(Grib2Record, LocalUseBuffersSizedFromSectionTwo) {
  // Section 2 of 100 and 200 octets (one group of 80 and 180 octets), and none.
  const std::string file = base();
  const std::string s100 = path("s100.grb2"), s200 = path("s200.grb2");
  splice("local " + s100 + " " + file + " 80");
  splice("local " + s200 + " " + file + " 180");
  ASSERT_EQ(grib_get(s100, "section2Length"), "100");
  ASSERT_EQ(grib_get(s200, "section2Length"), "200");
  // The message without section 2 comes last on purpose: its 10 after 6400 shows that the buffer
  // sizes are set for each message and don't stay at the largest seen.
  Reader r(write_file(path("all.grb2"), read_file(s100) + read_file(s200) + read_file(file)));
  for (int want : {4000, 6400, 10}) {
    SCOPED_TRACE(want);
    ASSERT_EQ(r.next(), 0) << r.error;
    EXPECT_EQ(r.IS.nidat, want);
    EXPECT_EQ(r.IS.nrdat, want);
    EXPECT_DOUBLE_EQ(r.values()[11], 11);
  }
}

TEST_F(Grib2Record, SubGridCellsOfTheBox) {
  // 10 x 10 cells of 1 degree from 30 N, 100 W; values 0..99.
  const std::string file = make_grib2(
      dir, "ten.grb2",
      "Ni=10,Nj=10,latitudeOfFirstGridPointInDegrees=30,longitudeOfFirstGridPointInDegrees=260,"
      "latitudeOfLastGridPointInDegrees=39,longitudeOfLastGridPointInDegrees=269,"
      "iDirectionIncrementInDegrees=1,jDirectionIncrementInDegrees=1",
      100);
  const std::vector<Point> all = get_data(file);
  // The cells of grib_get_data in a latitude and longitude range, rows from the south.
  auto cells = [&](double lat1, double lat2, double lon1, double lon2) {
    std::vector<Point> in;
    for (const Point& p : all)
      if (p.lat >= lat1 && p.lat <= lat2 && p.lon >= lon1 && p.lon <= lon2) in.push_back(p);
    std::stable_sort(in.begin(), in.end(),
                     [](const Point& a, const Point& b) { return a.lat != b.lat ? a.lat < b.lat : a.lon < b.lon; });
    return values_of(in);
  };
  {
    // The box gives cells 3..5 x 2..4: 31..33 N, 98..96 W.
    Reader r(file);
    // Corners between grid points are widened outward to whole cells: 31.5..32.5 becomes rows 31,
    // 32, 33 and 262.5..263.5 becomes columns 262, 263, 264.
    ASSERT_EQ(r.next(0, 0, 0, {31.5, -97.5}, {32.5, -96.5}), 0) << r.error;
    EXPECT_EQ(r.meta.gds.Nx, 3);
    EXPECT_EQ(r.meta.gds.Ny, 3);
    EXPECT_NEAR(r.meta.gds.lat1, 31, 1e-9);
    expect_values(r.values(), cells(31, 33, 262, 264));
    EXPECT_EQ(r.meta.gridAttrib.numMissing, 0);
    // A cell's value is 10 times its row plus its column, both from 0. The south-west corner of
    // the box is row 1, column 2, so 12; the north-east is row 3, column 4, so 34.
    EXPECT_DOUBLE_EQ(r.meta.gridAttrib.min, 12);
    EXPECT_DOUBLE_EQ(r.meta.gridAttrib.max, 34);
  }
  {
    // A box reaching two rows south of the grid: those cells hold 9999, not counted.
    Reader r(file);
    ASSERT_EQ(r.next(0, 0, 0, {28.5, -97.5}, {30.5, -96.5}), 0) << r.error;
    ASSERT_EQ(r.meta.gds.Nx, 3);
    ASSERT_EQ(r.meta.gds.Ny, 4);
    // Latitude 28.5 widens to 28, so the box has the rows 28 to 31. The first two lie outside the
    // grid and give 2 * 3 filler cells ahead of the real ones.
    std::vector<double> want(6, 9999);
    for (double v : cells(30, 31, 262, 264)) want.push_back(v);
    expect_values(r.values(), want);
    EXPECT_EQ(r.meta.gridAttrib.numMissing, 0);
    EXPECT_DOUBLE_EQ(r.meta.gridAttrib.max, 14);
  }
  {
    Reader r(file);
    // Both corners are the same grid point, 31 N 98 W, so widening adds nothing and the box has no
    // extent. The return code is positive here, unlike the negative codes for parse errors and end
    // of file.
    EXPECT_EQ(r.next(0, 0, 0, {31, -98}, {31, -98}), 1);  // no cell wide
    EXPECT_EQ(r.error, "ERROR: In compute subgrid.\nERROR: subgrid is not at least one cell wide/high\n");
  }
}

TEST_F(Grib2Record, WeatherStringsMarkedAndNumbered) {
  // The forecast database's weather: cells index the strings of section 2.
  const std::string rules = path("wx.rules");
  {
    std::ofstream f(rules);
    f << "set values = {0,0,2,3,3,0,2,0,0,3,0,0};\nwrite;\n";
  }
  const std::string raw = make_grib2(dir, "wxraw.grb2",
                                     std::string(kBase) + ",centre=8,parameterCategory=1,parameterNumber=192");
  const std::string plain = path("wxplain.grb2"), file = path("wx.grb2");
  ASSERT_EQ(run_output("grib_filter -o " + plain + " " + rules + " " + raw + " 2>&1"), "");
  // The list of strings is in single quotes because the shell would otherwise take | as a pipe and
  // < and > as redirections.
  splice("local " + file + " " + plain +
         " 'Sct:RW:-:<NoVis>:|Lkly:S:m:<NoVis>:|<Invalid>:<Invalid>:<Invalid>:<Invalid>:|"
         "<NoCov>:<NoWx>:<NoInten>:<NoVis>:'");
  Reader r(file);
  ASSERT_EQ(r.next(), 0) << r.error;
  EXPECT_STREQ(r.meta.element, "Wx");
  const sect2_WxType& wx = r.meta.pds2.sect2.wx;
  ASSERT_EQ(wx.dataLen, 4);
  EXPECT_STREQ(wx.data[1], "Lkly:S:m:<NoVis>:");
  // String 1 is well formed but no cell uses it, so it gets 1 and no number. String 2 is invalid,
  // so it gets 0, yet cells refer to it and it is numbered. The index counts the strings in use:
  // 0, 1, 2 for strings 0, 2 and 3.
  const int valid[4] = {2, 1, 0, 2}, index[4] = {0, -1, 1, 2};
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(wx.ugly[k].f_valid, valid[k]) << k;
    EXPECT_EQ(wx.ugly[k].validIndex, index[k]) << k;
  }
  // Without missing-value management a cell of the invalid string keeps its index.
  expect_values(r.values(), {0, 0, 2, 3, 3, 0, 2, 0, 0, 3, 0, 0});
  EXPECT_EQ(r.meta.gridAttrib.numMissing, 0);
}

TEST_F(Grib2Record, WeatherCellsOfInvalidStringsUnderMissingValues) {
  // A weather grid with a primary missing value (5) inside its data, written by
  // the project's encoder: the cells of the invalid string are missing and move
  // with the missing value, as the cells that hold it do.
  const char* strings[3] = {"Sct:RW:-:<NoVis>:", "<Invalid>:<Invalid>:<Invalid>:<Invalid>:",
                            "<NoCov>:<NoWx>:<NoInten>:<NoVis>:"};
  // The cells hold string indices 0 to 2, the missing value 5 twice, and a 9 that is beyond the
  // three strings but still counts as data and sets the maximum.
  const std::vector<float> cells = {0, 1, 2, 5, 9, 0, 1, 5, 2, 0, 0, 2};
  volmar_test::Field f(12, 1, 0, 2);
  f.is1[5] = 8;  // the forecast database: centre 8, sub-centre 0
  f.is1[7] = 0;
  // Elements 9 and 10 are octets 10 and 11 of section 4, parameter category 1 and number 192, the
  // pair that the previous test sets through ecCodes keys.
  f.is4[9] = 1;
  f.is4[10] = 192;
  f.is5[22] = 1;
  f.iclean = 0;
  f.missp = 5;
  f.xmissp = 5;
  f.ain = cells;
  std::vector<std::int32_t> chars;
  for (const char* text : strings) {
    for (const char* c = text; *c; ++c) chars.push_back(*c);
    // Each string ends with a zero, which is included in the count placed at the front of idat.
    chars.push_back(0);
  }
  // The local-use data consist of the count of values, a 0, the characters themselves and a
  // closing 0.
  f.idat = {static_cast<std::int32_t>(chars.size()), 0};
  f.idat.insert(f.idat.end(), chars.begin(), chars.end());
  f.idat.push_back(0);
  f.encode(true);
  ASSERT_FALSE(f.failed()) << testing::PrintToString(f.rows());
  const auto o = f.octets();
  const std::string file = write_file(path("wxmm.grb2"), std::string(o.begin(), o.end()));
  // ecCodes sees only the two cells that hold 5. The cells of the invalid string become missing
  // later, in the reader.
  ASSERT_EQ(grib_get(file, "missingValueManagementUsed,numberOfMissing"), "1 2");
  Reader r(file);
  ASSERT_EQ(r.next(), 0) << r.error;
  EXPECT_STREQ(r.meta.element, "Wx");
  const gridAttribType& a = r.meta.gridAttrib;
  EXPECT_DOUBLE_EQ(a.min, 0);
  EXPECT_DOUBLE_EQ(a.max, 9);
  EXPECT_DOUBLE_EQ(a.missPrim, 10);
  // Two cells with 5 and two with index 1, the invalid string. All four take the new missing value
  // 10, one above the maximum of 9.
  EXPECT_EQ(a.numMissing, 4);
  expect_values(r.values(), {0, 10, 2, 10, 9, 0, 10, 10, 2, 0, 0, 2});
  const sect2_WxType& wx = r.meta.pds2.sect2.wx;
  ASSERT_EQ(wx.dataLen, 3);
  // Here the invalid string gets no number, since its cells have become missing, and the string
  // after it takes index 1. Without missing values, as in the previous test, it would keep a
  // number.
  const int valid[3] = {2, 0, 2}, index[3] = {0, -1, 1};
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(wx.ugly[k].f_valid, valid[k]) << k;
    EXPECT_EQ(wx.ugly[k].validIndex, index[k]) << k;
  }
}

TEST_F(Grib2Record, EarthOverride) {
  const std::string file = base();
  struct Case {
    // Axes in kilometres. With both at 0 the message's own earth is kept, and a major axis alone
    // gives a sphere of that radius.
    double maj, min;
    int sphere;
    double wantMaj, wantMin;
  };
  const Case cases[] = {
      {0, 0, 1, 6371.229, 6371.229},           // the message's earth
      {6371.2, 0, 1, 6371.2, 6371.2},          // a sphere
      {6378.137, 6356.752, 0, 6378.137, 6356.752},  // a spheroid
      {7000, 6356.752, 1, 6371.229, 6371.229},  // out of range: kept
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.maj);
    Reader r(file);
    ASSERT_EQ(r.next(0, c.maj, c.min), 0) << r.error;
    // The last case passes two different axes, which would make a spheroid if accepted. A sphere
    // here shows that the pair was dropped as a whole, with its valid minor axis.
    EXPECT_EQ(r.meta.gds.f_sphere, c.sphere);
    EXPECT_NEAR(r.meta.gds.majEarth, c.wantMaj, 1e-9);
    EXPECT_NEAR(r.meta.gds.minEarth, c.wantMin, 1e-9);
  }
}

TEST_F(Grib2Record, EditionOneRecordsBetweenEditionTwoMessages) {
  const std::string g1 = path("g1.grb");
  ASSERT_EQ(run_output("grib_set -s centre=7,table2Version=2,indicatorOfParameter=11,indicatorOfTypeOfLevel=105,"
                       "level=2,Ni=4,Nj=3,latitudeOfFirstGridPointInDegrees=30,"
                       "longitudeOfFirstGridPointInDegrees=260,latitudeOfLastGridPointInDegrees=31,"
                       "longitudeOfLastGridPointInDegrees=261.5,iDirectionIncrementInDegrees=0.5,"
                       "jDirectionIncrementInDegrees=0.5,jScansPositively=1,dataDate=20000101,dataTime=0,"
                       "timeRangeIndicator=0,unitOfTimeRange=1,P1=6 /usr/share/eccodes/samples/GRIB1.tmpl " +
                       g1 + ".raw 2>&1"),
            "");
  {
    std::ofstream f(path("g1.rules"));
    f << "set values = {";
    for (int i = 0; i < 12; ++i) f << (i ? "," : "") << 250 + i;
    f << "};\nwrite;\n";
  }
  ASSERT_EQ(run_output("grib_filter -o " + g1 + " " + path("g1.rules") + " " + g1 + ".raw 2>&1"), "");
  const std::vector<double> want1 = values_of(get_data(g1));
  // Putting the edition 2 message in the middle tests the change of edition in both directions
  // within one walk.
  Reader r(write_file(path("mixed.grb"), read_file(g1) + read_file(base()) + read_file(g1)));
  for (int call = 0; call < 3; ++call) {
    SCOPED_TRACE(call);
    // Fahrenheit is requested for every record, so the unit conversion is tested for edition 1 as
    // well: 250 K becomes 250 * 1.8 - 459.67 = -9.67.
    ASSERT_EQ(r.next(1), 0) << r.error;
    EXPECT_EQ(r.f_endMsg, 1);
    EXPECT_EQ(r.meta.GribVersion, call == 1 ? 2 : 1);
    EXPECT_STREQ(r.meta.element, "TMP");
    EXPECT_STREQ(r.meta.unitName, "[F]");
    if (call != 1) {
      std::vector<double> f;
      for (double v : want1) f.push_back(v * 1.8 - 459.67);
      expect_values(r.values(), f, 1e-5);
      // Reference time 2000-01-01 00 UTC plus P1 = 6 with hours as the unit.
      EXPECT_STREQ(r.meta.validTime, "200001010600");
    }
  }
  // The file is used up after three records, so the fourth call finds no further message and
  // returns -1.
  EXPECT_EQ(r.next(), -1);
  EXPECT_EQ(r.error, "Inside ReadGrib2Record\nERROR: Couldn't find 'GRIB'\n");
}

}  // namespace
