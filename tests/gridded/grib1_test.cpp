// GRIB message finding and the edition-1 record reader: ecCodes-made records
// read against grib_get and grib_get_data, headers, joined files, the century
// rule, parameter and level tables, bitmaps, scan modes, map positions, and
// every octet of small records corrupted in turn.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "grib_fixture.hpp"
#include "gridded_support.hpp"
#include "support/capture.hpp"
#include "support/temp_dir.hpp"
#include "volmar/grib1.h"
#include "volmar/grib2_meta.h"
#include "volmar/grib2_names.h"
#include "volmar/grib2_scan.h"
#include "volmar/grid_map.h"

namespace {

using volmar_test::grib_get;
using volmar_test::grib_points;
using volmar_test::make_grib1;
using volmar_test::Point;
using volmar_test::run_output;
using volmar_test::take_error_text;
using Bytes = std::vector<unsigned char>;

// Checks how GRIB messages are found in a stream and how edition-1 records are decoded. Test
// records are built by make_grib1 from rule text, then read whole, joined or with octets patched.
// Record runs the two steps in their required order: ReadSECT0 consumes any header and section 0,
// then ReadGrib1Record goes on from that stream position. Decoded grids start in the southwest
// with rows going north, while ecCodes lists points in message order, so comparisons go through
// the scan mode. Error text sits in a shared buffer that is emptied after each read; warnings go
// to standard output and are captured.
Bytes read_file(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(f), {});
}

void write_file(const std::string& path, const Bytes& b) {
  std::ofstream f(path, std::ios::binary);
  f.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

// A 4 x 3 temperature at 2 m, six hours after 2007-03-15 12 UTC, scan 0 (rows southward).
constexpr const char* kTemperature =
    "set centre=7; set subCentre=0; set table2Version=2; set generatingProcessIdentifier=96;"
    "set indicatorOfParameter=11; set indicatorOfTypeOfLevel=105; set level=2;"
    "set Ni=4; set Nj=3; set latitudeOfFirstGridPointInDegrees=40; set longitudeOfFirstGridPointInDegrees=-100;"
    "set latitudeOfLastGridPointInDegrees=38; set longitudeOfLastGridPointInDegrees=-97;"
    "set iDirectionIncrementInDegrees=1; set jDirectionIncrementInDegrees=1;"
    "set dataDate=20070315; set dataTime=1200; set unitOfTimeRange=1; set P1=6; set timeRangeIndicator=0;"
    "set bitsPerValue=12; set decimalScaleFactor=1;";
// Kept apart from kTemperature so that a test can set further rules ahead of the values, or give
// values of its own.
constexpr const char* kTemperatureValues = "set values={250,251,252,253,260,261,262,263,270,271,272,273.5};";

// One record read from a file: section 0, then the edition-1 reader.
struct Record {
  grib_MetaData meta;
  IS_dataType IS;
  // ReadGrib1Record sets this pointer through its address, and the destructor frees it. It may
  // still be null when a read fails early.
  double* grid = nullptr;
  uint32_t gridLen = 0;
  int sect0rc = 0, rc = 0;
  std::string error, wmo;
  // Both structures are initialised here so that the destructor can release them even if no read
  // takes place or a read stops halfway.
  Record() {
    MetaInit(&meta);
    IS_Init(&IS);
  }
  // Owns the grid and the section buffers through raw pointers, so a Record must not be copied:
  // both copies would free the same memory.
  ~Record() {
    MetaFree(&meta);
    IS_Free(&IS);
    std::free(grid);
  }
  // Reads one record from the current position of fp and leaves the stream open. Calls on a joined
  // file therefore work once FindGRIBMsg has placed the stream at a message.
  int read(std::FILE* fp, int8_t f_unit = 0, double majEarth = 0, double minEarth = 0) {
    char header[81];
    int32_t sect0[4];
    uint32_t gribLen, wmoLen;
    int version;
    // Up to 80 header characters fit in the 81 octets, with one left for the NUL. The version is
    // not looked at here, so callers must hand over edition-1 messages.
    sect0rc = ReadSECT0(fp, 80, 40, header, sect0, &gribLen, &wmoLen, &version, 0);
    wmo = header;
    // A result of 1 also means a message was found, merely behind a header of unexpected length,
    // so only negative codes stop the read.
    if (sect0rc < 0) {
      error = take_error_text();
      return rc = sect0rc;
    }
    rc = ReadGrib1Record(fp, f_unit, &grid, &gridLen, &meta, &IS, sect0, gribLen, majEarth, minEarth);
    // Fetched after success as well, which empties the shared buffer for the next record.
    error = take_error_text();
    return rc;
  }
  int read(const std::string& path, int8_t f_unit = 0) {
    std::FILE* fp = std::fopen(path.c_str(), "rb");
    EXPECT_NE(fp, nullptr) << path;
    // -100 lies outside the reader's own range of -5 to 1 and cannot be taken for one of its
    // codes.
    if (!fp) return -100;
    read(fp, f_unit);
    std::fclose(fp);
    return rc;
  }
  int read(const Bytes& b) {
    // The end of the vector acts as the end of the file, which lets tests cut a message short. The
    // stream is opened for reading, so the const_cast does not lead to a write, and b must outlive
    // it.
    std::FILE* fp = fmemopen(const_cast<unsigned char*>(b.data()), b.size(), "rb");
    read(fp);
    std::fclose(fp);
    return rc;
  }
  // The value of message point k, found in the 0100 grid through the scan mode.
  double at_message_point(long k) const {
    long x, y;
    ScanIndex2XY(k, &x, &y, meta.gds.scan, meta.gds.Nx, meta.gds.Ny);
    // ScanIndex2XY counts x and y from 1. In the 4 x 3 temperature record message point 0 is the
    // northwest corner, x = 1 and y = 3, and so lands in grid[8].
    return grid[(x - 1) + (y - 1) * meta.gds.Nx];
  }
};

// The directory belongs to one test. Cases within a test reuse a file name, so each must finish
// reading before the next record is made.
class Grib1 : public testing::Test {
 protected:
  volmar_test::TempDir dir{"volmar_grib1_"};
};

// A word holds a sign bit, a power of 16 offset by 64 and a 24-bit fraction. 0xC2640000 is thus
// -(16^2 * 0x64/256) = -100, and 0x3F100000 is 16^-1 * 1/16 = 1/256. These values are exact in a
// double, so plain equality is used.
TEST(Grib1Numbers, Ibm360Singles) {
  struct Case {
    uint32_t word;
    double want;
  };
  const Case cases[] = {
      {0x41100000u, 1.0}, {0xC2640000u, -100.0}, {0x42640000u, 100.0}, {0x00000000u, 0.0},
      {0x40800000u, 0.5}, {0x3F100000u, 1.0 / 256},
  };
  for (const Case& c : cases) EXPECT_EQ(fval_360(c.word), c.want) << std::hex << c.word;
}

// Section 0 of edition 1 with length `len`, behind `header`.
Bytes ed1_head(const std::string& header, uint32_t len) {
  Bytes b(header.begin(), header.end());
  // The length takes three octets, highest first, and the edition number is octet 8. No body
  // follows: the length is only a claim, which is enough for ReadSECT0.
  const unsigned char s0[] = {'G', 'R', 'I', 'B', static_cast<unsigned char>(len >> 16),
                              static_cast<unsigned char>(len >> 8), static_cast<unsigned char>(len), 1};
  b.insert(b.end(), std::begin(s0), std::end(s0));
  return b;
}

// A return of 0 stands for no header or one of an expected length, 21 or the 40 passed in; 1
// stands for another length. Negative codes tell the failures apart. With a limit of 7 a header of
// 4 characters is still passed over, but one of 5 is not.
TEST(Grib1Sect0, HeadersEditionsAndLengths) {
  struct Case {
    const char* what;
    Bytes bytes;
    int limit, want;
    const char* wmo;
    uint32_t wmoLen, gribLen;
    const char* error;
  };
  const std::string forty(40, 'x');
  // Edition 2 has a section 0 of 16 octets with an 8-octet length in its second half; here 1, 0 at
  // the end gives 256.
  Bytes ed2 = {'G', 'R', 'I', 'B', 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 1, 0};
  Bytes ed2big = ed2;
  // Octet 12 is the lowest octet of the upper half of the length, so this claims 2^32 + 256
  // octets.
  ed2big[11] = 1;
  Bytes ed3 = ed1_head("", 100);
  ed3[7] = 3;
  Bytes cut = ed1_head("", 100);
  // Leaves "GRIB" and two more octets, so the search succeeds and reading the rest of section 0
  // fails.
  cut.resize(6);
  const Case cases[] = {
      {"21-character header", ed1_head("TTAA00 KWBC 271200\r\r\n", 100), 0, 0, "TTAA00 KWBC 271200\r\r\n", 21,
       100, ""},
      {"30-character header", ed1_head("TTAA00 KWBC 271200 RRA\r\r\n12345", 100), 0, 1,
       "TTAA00 KWBC 271200 RRA\r\r\n12345", 30, 100, ""},
      {"G restarts the match", ed1_head("GG", 100), 0, 1, "GG", 2, 100, ""},
      {"none", ed1_head("", 100), 0, 0, "", 0, 100, ""},
      {"header of 40", ed1_head(forty, 100), 0, 0, forty.c_str(), 40, 100, ""},
      {"edition 2", ed2, 0, 0, "", 0, 256, ""},
      {"limit reached", ed1_head("12345", 100), 7, -1, "", 0, 0, "ERROR: Couldn't find 'GRIB'\n"},
      {"limit just enough", ed1_head("1234", 100), 7, 1, "1234", 4, 100, ""},
      {"no GRIB", Bytes{'G', 'R', 'I', 'X'}, 0, -1, "", 0, 0, "ERROR: Couldn't find 'GRIB'\n"},
      {"cut in section 0", cut, 0, -2, "", 0, 0, "ERROR: Ran out of file reading SECT0\n"},
      {"edition 3", ed3, 0, -3, "", 0, 0, "ERROR: Grib edition is not 1 or 2\n"},
      {"edition 2 above 2^32", ed2big, 0, -4, "", 0, 0,
       "Most significant long int of GRIB length was not 0?\nThis is either an error, or we have a single GRIB "
       "message which is larger than 2^31 = 2,147,283,648 bytes.\n"},
      {"length under 16", ed1_head("", 15), 0, -5, "", 0, 0, "GRIB length 15 was < 16?\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::FILE* fp = fmemopen(const_cast<unsigned char*>(c.bytes.data()), c.bytes.size(), "rb");
    char wmo[81] = "";
    int32_t sect0[4];
    uint32_t gribLen = 0, wmoLen = 0;
    int version = 0;
    EXPECT_EQ(ReadSECT0(fp, 80, 40, wmo, sect0, &gribLen, &wmoLen, &version, c.limit), c.want);
    std::fclose(fp);
    EXPECT_EQ(take_error_text(), c.error);
    // After a failure just the code and the text are compared, not the output arguments.
    if (c.want < 0) continue;
    EXPECT_EQ(std::string(wmo), c.wmo);
    EXPECT_EQ(wmoLen, c.wmoLen);
    EXPECT_EQ(gribLen, c.gribLen);
    // sect0 keeps the octets in file order, so the marker can be compared as memory whatever the
    // byte order of the machine.
    EXPECT_EQ(std::memcmp(sect0, "GRIB", 4), 0);
  }
}

// Joins an edition-1 message, a 21-character header with an edition-2 message, and the first
// message again. Offsets point at the header where there is one: message 2 starts at n1, and
// message 3 at n1 + 21 + n2.
TEST_F(Grib1, FindsMessagesOfJoinedFiles) {
  Bytes one = read_file(make_grib1(dir, "t.grb", std::string(kTemperature) + kTemperatureValues));
  Bytes two = read_file(volmar_test::make_grib2(dir, "e2.grb", "", 4));
  std::string header = "TTAA00 KWBC 271200\r\r\n";
  Bytes joined = one;
  joined.insert(joined.end(), header.begin(), header.end());
  joined.insert(joined.end(), two.begin(), two.end());
  joined.insert(joined.end(), one.begin(), one.end());
  std::string path = (dir / "joined.grb").string();
  write_file(path, joined);
  struct Case {
    int msgNum, want;
    int64_t offset;
  };
  const int64_t n1 = static_cast<int64_t>(one.size()), n2 = static_cast<int64_t>(two.size());
  const Case cases[] = {{1, 0, 0}, {2, 0, n1}, {3, 0, n1 + 21 + n2}};
  for (const Case& c : cases) {
    // Opened anew for each case so that messages are counted from the start of the file.
    std::FILE* fp = std::fopen(path.c_str(), "rb");
    int64_t offset = 0;
    EXPECT_EQ(FindGRIBMsg(fp, c.msgNum, &offset), c.want) << c.msgNum;
    EXPECT_EQ(offset, c.offset) << c.msgNum;
    EXPECT_EQ(std::ftell(fp), c.offset) << "the stream stands at the message's header";
    Record r;
    // Message 2 is of edition 2, which Record::read cannot decode. For the others a full read
    // proves that the stream was left where ReadSECT0 can take over.
    if (c.msgNum != 2) {
      EXPECT_EQ(r.read(fp), 0) << r.error;
      EXPECT_STREQ(r.meta.element, "TMP");
    }
    std::fclose(fp);
  }
  std::FILE* fp = std::fopen(path.c_str(), "rb");
  int64_t offset = 0;
  // The file holds three messages, so the search gives up while looking for the fourth, which is
  // the number the error text reports.
  EXPECT_EQ(FindGRIBMsg(fp, 5, &offset), -2);
  std::fclose(fp);
  EXPECT_EQ(take_error_text(), "ERROR: Ran out of file looking for msgNum 5.\n       Current msgNum 4\n");
}

TEST_F(Grib1, TemperatureRecordAgainstEcCodes) {
  std::string path = make_grib1(dir, "t.grb", std::string(kTemperature) + kTemperatureValues);
  Record r;
  // Capturing the output lets the test insist that an ordinary record is read without printing a
  // line.
  std::string out = volmar_test::captured_stdout([&] { r.read(path); });
  ASSERT_EQ(r.rc, 0) << r.error;
  EXPECT_EQ(out, "");
  EXPECT_EQ(r.meta.GribVersion, 1);
  EXPECT_STREQ(r.meta.element, "TMP");
  EXPECT_STREQ(r.meta.unitName, "[K]");
  EXPECT_STREQ(r.meta.comment, "Temperature [K]");
  EXPECT_STREQ(r.meta.shortFstLevel, "2-HTGL");
  EXPECT_STREQ(r.meta.longFstLevel, "2[m] HTGL (Specified height level above ground)");
  EXPECT_STREQ(r.meta.refTime, "200703151200");
  EXPECT_STREQ(r.meta.validTime, "200703151800");
  EXPECT_EQ(r.meta.deltTime, 6 * 3600);
  EXPECT_STREQ(r.meta.wfo, "----");
  EXPECT_EQ(r.meta.pds1.center, 7);
  EXPECT_EQ(r.meta.pds1.genProcess, 96);
  EXPECT_EQ(r.meta.gds.projType, 0);
  EXPECT_EQ(r.meta.gds.Nx, 4);
  EXPECT_EQ(r.meta.gds.Ny, 3);
  EXPECT_DOUBLE_EQ(r.meta.gds.lat1, 40);
  EXPECT_DOUBLE_EQ(r.meta.gds.lon2, -97);
  EXPECT_DOUBLE_EQ(r.meta.gds.Dx, 1);
  EXPECT_EQ(r.meta.gds.f_sphere, 1);
  EXPECT_DOUBLE_EQ(r.meta.gds.majEarth, 6367.47);
  EXPECT_EQ(r.meta.gridAttrib.missManage, 0);
  EXPECT_EQ(r.meta.gridAttrib.DSF, std::stoi(grib_get(path, "decimalScaleFactor")));
  std::vector<Point> want = grib_points(path);
  ASSERT_EQ(want.size(), 12u);
  // Both sides are in message order here, because at_message_point undoes the reordering done by
  // the reader.
  for (long k = 0; k < 12; ++k) EXPECT_NEAR(r.at_message_point(k), want[k].value, 1e-9) << k;
  EXPECT_NEAR(r.meta.gridAttrib.min, std::stod(grib_get(path, "min")), 1e-9);
  EXPECT_NEAR(r.meta.gridAttrib.max, std::stod(grib_get(path, "max")), 1e-9);
  // Rows southward in the message, northward in the grid.
  EXPECT_NEAR(r.grid[0], 270, 1e-9);
  EXPECT_NEAR(r.grid[11], 253, 1e-9);

  // A unit argument of 1 asks for Fahrenheit. The limits must be converted along with the grid:
  // 273.5 K becomes 492.3 - 459.67 = 32.63.
  Record f;
  ASSERT_EQ(f.read(path, 1), 0) << f.error;
  EXPECT_STREQ(f.meta.unitName, "[F]");
  for (long k = 0; k < 12; ++k) EXPECT_NEAR(f.at_message_point(k), want[k].value * 1.8 - 459.67, 1e-9) << k;
  EXPECT_NEAR(f.meta.gridAttrib.max, 273.5 * 1.8 - 459.67, 1e-9);

  std::FILE* fp = std::fopen(path.c_str(), "rb");
  char wmo[81];
  int32_t sect0[4];
  uint32_t gribLen, wmoLen;
  int version;
  // The inventory call, like the record reader, expects section 0 to have been consumed and needs
  // the length found there.
  ASSERT_EQ(ReadSECT0(fp, 80, 40, wmo, sect0, &gribLen, &wmoLen, &version, 0), 0);
  inventoryType inv{};
  ASSERT_EQ(GRIB1_Inventory(fp, gribLen, &inv), 0) << take_error_text();
  // The 8 octets of section 0 and the 28 of section 1 have been read, nothing more. A caller that
  // wants the next message has to skip the remainder itself.
  EXPECT_EQ(std::ftell(fp), 8 + 28) << "left behind section 1";
  std::fclose(fp);
  EXPECT_STREQ(inv.element, "TMP");
  EXPECT_STREQ(inv.unitName, "[K]");
  EXPECT_STREQ(inv.comment, "Temperature [K]");
  EXPECT_STREQ(inv.shortFstLevel, "2-HTGL");
  EXPECT_EQ(inv.foreSec, 21600.0);
  EXPECT_EQ(inv.validTime - inv.refTime, 21600);
  // The inventory's strings are allocated for the caller, who frees them one by one.
  for (char* p : {inv.element, inv.unitName, inv.comment, inv.shortFstLevel, inv.longFstLevel}) std::free(p);
}

// Covers how the time range, the time unit and the century octet lead to the reference and valid
// times. Range 10 joins P1 and P2 into one number, 1 * 256 + 2 = 258 hours, or 10 days and 18
// hours. Six units of 15 minutes are 90 minutes. Year 0 of century 20 reads as 2000, and year 7 of
// century 21 as 2007. A unit of months adds nothing and prints a warning, yet the read succeeds.
TEST_F(Grib1, TimesLevelsAndCenturies) {
  std::string base = std::string(kTemperature) + kTemperatureValues;
  struct Case {
    const char* what;
    const char* rules;
    std::vector<std::pair<int, int>> patch;  // message octet (from 1), value
    const char* ref;
    const char* valid;
    // A null pointer means that the level texts are not compared in this case.
    const char* shortLevel;
    const char* longLevel;
    const char* out;
  };
  const Case cases[] = {
      {"layer of two isobaric levels", "set indicatorOfTypeOfLevel=101; set topLevel=50; set bottomLevel=100;",
       {}, "200703151200", "200703151800", "50-100-ISBY", "50-100[kPa] ISBY (layer between 2 isobaric levels)", ""},
      {"isobaric", "set indicatorOfTypeOfLevel=100; set level=500;", {}, "200703151200", "200703151800",
       "500-ISBL", "500[hPa] ISBL (Isobaric surface)", ""},
      {"year 0 of century 20", "", {{8 + 13, 0}, {8 + 25, 20}}, "200003151200", "200003151800", nullptr, nullptr,
       ""},
      {"year 7 of century 21", "", {{8 + 13, 7}, {8 + 25, 21}}, "200703151200", "200703151800", nullptr, nullptr,
       ""},
      {"accumulation: valid at P2", "set timeRangeIndicator=4; set P1=0; set P2=12;", {}, "200703151200",
       "200703160000", nullptr, nullptr, ""},
      {"range 10: P1 of two octets", "set timeRangeIndicator=10;", {{8 + 19, 1}, {8 + 20, 2}}, "200703151200",
       "200703260600", nullptr, nullptr, ""},  // 258 hours
      {"15 minutes", "set unitOfTimeRange=13;", {}, "200703151200", "200703151330", nullptr, nullptr, ""},
      {"30 minutes", "set unitOfTimeRange=14;", {}, "200703151200", "200703151500", nullptr, nullptr, ""},
      {"seconds", "set unitOfTimeRange=254; set P1=120;", {}, "200703151200", "200703151202", nullptr, nullptr,
       ""},
      {"month: not converted", "set unitOfTimeRange=3;", {}, "200703151200", "200703151200", nullptr, nullptr,
       "Warning! : Can't figure out time unit of 3\nWarning! : Can't figure out time unit of 3\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string path = make_grib1(dir, "c.grb", base + c.rules);
    Bytes b = read_file(path);
    // Octets are counted from 1 and the vector from 0. The patches write the year and century
    // straight into section 1, behind the 8 octets of section 0.
    for (auto [octet, value] : c.patch) b[octet - 1] = static_cast<unsigned char>(value);
    Record r;
    std::string out = volmar_test::captured_stdout([&] { r.read(b); });
    ASSERT_EQ(r.rc, 0) << r.error;
    EXPECT_EQ(out, c.out);
    EXPECT_STREQ(r.meta.refTime, c.ref);
    EXPECT_STREQ(r.meta.validTime, c.valid);
    if (c.shortLevel) {
      EXPECT_STREQ(r.meta.shortFstLevel, c.shortLevel);
      EXPECT_STREQ(r.meta.longFstLevel, c.longLevel);
    }
  }
}

// Centre, table number and parameter number together pick the name, and the comment carries the
// unit in brackets. A table number unknown for the centre is no failure: the default table is used
// and a line is printed. In the last case time range 3 yields the name and comment of an average.
TEST_F(Grib1, ParameterTablesByCentre) {
  struct Case {
    const char* what;
    const char* rules;
    const char* element;
    const char* comment;
    const char* out;
  };
  const Case cases[] = {
      {"ECMWF table 128", "set centre=98; set table2Version=128; set indicatorOfParameter=129;", "Z", "Geopotential [m^2/s^2]", ""},
      {"ECMWF table 128, 2 m temperature", "set centre=98; set table2Version=128; set indicatorOfParameter=167;", "2T", "2 metre temperature [K]", ""},
      {"centre 34, version 3", "set centre=34; set table2Version=3; set indicatorOfParameter=11;", "TMP",
       "Temperature [K]", ""},
      {"centre 34, version 140", "set centre=34; set table2Version=140; set indicatorOfParameter=11;", "TMP",
       "Temperature [K]", "Undefined parameter table (center 34-0 table 140), using DORV-opn\n"},
      {"centre 7, local number of version 2", "set centre=7; set table2Version=2; set indicatorOfParameter=153;",
       "CLWMR", "Cloud water [kg/kg]", ""},
      {"centre 7, version 129, ozone average",
       "set centre=7; set table2Version=129; set indicatorOfParameter=180; set timeRangeIndicator=3;", "AVGOZCON",
       "Average Ozone Concentration [PPB]", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string path = make_grib1(dir, "p.grb", std::string(kTemperature) + c.rules + kTemperatureValues);
    Record r;
    std::string out = volmar_test::captured_stdout([&] { r.read(path); });
    ASSERT_EQ(r.rc, 0) << r.error;
    EXPECT_STREQ(r.meta.element, c.element);
    EXPECT_STREQ(r.meta.comment, c.comment);
    EXPECT_EQ(out, c.out);
  }
}

// For centre 7 the subcentre and the generating process matter too: with subcentre 0 and table 2,
// process 80 or 180 picks the reanalysis table and 96 the default one. For centre 98 with table 3
// the parameter number decides whether falling back is worth a warning: 11 is silent, 200 is not.
TEST(Grib1Tables, ChoiceByCentreSubCentreAndVersion) {
  struct Case {
    int center, subcenter, version, process, cat;
    const GRIB1ParmTable* want;
    bool warns;
  };
  const Case cases[] = {
      {7, 0, 2, 80, 11, parm_table_dorv_reanal, false},   {7, 0, 2, 180, 11, parm_table_dorv_reanal, false},
      {7, 0, 2, 96, 11, parm_table_dorv_opn, false},      {7, 5, 1, 80, 11, parm_table_dorv_opn, false},
      {7, 1, 3, 96, 11, parm_table_dorv_reanal, false},   {7, 11, 2, 96, 11, parm_table_dorv_vum, false},
      {7, 14, 0, 96, 11, parm_table_dorv_pav, false},     {7, 14, 128, 96, 11, parm_table_zav, false},
      {7, 0, 129, 96, 11, parm_table_dorvtab_129, false}, {7, 0, 130, 96, 11, parm_table_dorvtab_130, false},
      {7, 0, 131, 96, 11, parm_table_dorv_opn, true},     {98, 0, 180, 0, 11, parm_table_ecmwf_180, false},
      {98, 0, 3, 0, 11, parm_table_dorv_opn, false},      {98, 0, 3, 0, 200, parm_table_dorv_opn, true},
      {78, 0, 203, 0, 11, parm_table_dwd_203, false},     {78, 0, 2, 0, 11, parm_table_dwd_002, false},
      {46, 0, 254, 0, 11, parm_table_cptec_254, false},   {46, 0, 253, 0, 11, parm_table_dorv_opn, true},
  };
  for (const Case& c : cases) {
    pdsG1Type p{};
    p.center = static_cast<uint8_t>(c.center);
    p.subcenter = static_cast<uint8_t>(c.subcenter);
    p.mstrVersion = static_cast<uint8_t>(c.version);
    p.genProcess = static_cast<uint8_t>(c.process);
    p.cat = static_cast<uint8_t>(c.cat);
    const GRIB1ParmTable* got = nullptr;
    std::string out = volmar_test::captured_stdout([&] { got = Choose_ParmTable(&p); });
    // Compares addresses, because two tables can hold the same name in a given row and a check by
    // name would not tell them apart.
    EXPECT_EQ(got, c.want) << c.center << "/" << c.subcenter << "/" << c.version;
    EXPECT_EQ(!out.empty(), c.warns) << out;
  }
}

TEST(Grib1Tables, RowsTheReaderNames) {
  // The default table's converted rows.
  struct Row {
    int n;
    const char* name;
    int convert;
  };
  const Row rows[] = {{11, "TMP", UC_K2F},    {12, "VTMP", UC_K2F},  {13, "POT", UC_K2F},
                      {14, "EPOT", UC_K2F},   {15, "TMAX", UC_K2F},  {16, "TMIN", UC_K2F},
                      {17, "DPT", UC_K2F},    {80, "WTMP", UC_K2F},  {85, "TSOIL", UC_K2F},
                      {118, "BRTMP", UC_K2F}, {189, "VPTMP", UC_K2F}, {239, "SNOT", UC_K2F},
                      {61, "APCP", UC_InchWater}, {1, "PRES", UC_NONE}, {7, "HGT", UC_NONE}, {127, "IMGD", UC_NONE}};
  for (const Row& r : rows) {
    EXPECT_STREQ(parm_table_dorv_opn[r.n].name, r.name) << r.n;
    EXPECT_EQ(parm_table_dorv_opn[r.n].convert, r.convert) << r.n;
  }
  int converted = 0;
  for (const GRIB1ParmTable& r : parm_table_dorv_opn) converted += r.convert != UC_NONE;
  // The 12 Kelvin rows above and APCP make 13. Counting over the whole table catches a conversion
  // added to a row that the list does not name.
  EXPECT_EQ(converted, 13) << "only the listed rows convert in the default table";
  EXPECT_STREQ(parm_table_dorv_opn[189].comment, "Virtual potential temperature");
  EXPECT_STREQ(parm_table_dorv_opn[239].comment, "Snow temperature");
  // Rows without a definition are named "var" and their number. Row 11 shows that a special table
  // need not define what the default table does.
  EXPECT_STREQ(parm_table_dorv_opn[0].name, "var0");
  EXPECT_STREQ(parm_table_dorv_opn[0].unit, "-");
  EXPECT_STREQ(parm_table_dorv_vum[11].name, "var11");
  EXPECT_STREQ(parm_table_ecmwf_128[228].name, "TP");
  EXPECT_EQ(parm_table_ecmwf_128[228].convert, UC_M2Inch);
  EXPECT_EQ(parm_table_ecmwf_128[167].convert, UC_K2F);

  // Level table: every defined short name, the two-part rows, the quoted rows.
  const std::pair<int, const char*> levels[] = {
      {1, "SFC"},    {2, "CBL"},    {3, "CTL"},    {4, "0DEG"},   {5, "ADCL"},   {6, "MWSL"},   {7, "TRO"},
      {8, "NTAT"},   {9, "SEAB"},   {20, "TMPL"},  {100, "ISBL"}, {101, "ISBY"}, {102, "MSL"},  {103, "GPML"},
      {104, "GPMY"}, {105, "HTGL"}, {106, "HTGY"}, {107, "SIGL"}, {108, "SIGY"}, {109, "HYBL"}, {110, "HYBY"},
      {111, "DBLL"}, {112, "DBLY"}, {113, "THEL"}, {114, "THEY"}, {115, "SPDL"}, {116, "SPDY"}, {117, "PVL"},
      {119, "EtaL"}, {120, "EtaY"}, {121, "IBYH"}, {125, "HGLH"}, {126, "ISBP"}, {128, "SGYH"}, {141, "IBYM"},
      {160, "DBSL"}, {200, "EATM"}, {201, "EOCN"}, {204, "HTFL"}, {206, "GCBL"}, {207, "GCTL"}, {209, "BCBL"},
      {210, "BCTL"}, {211, "BCY"},  {212, "LCBL"}, {213, "LCTL"}, {214, "LCY"},  {222, "MCBL"}, {223, "MCTL"},
      {224, "MCY"},  {232, "HCBL"}, {233, "HCTL"}, {234, "HCY"},  {242, "CCBL"}, {243, "CCTL"}, {244, "CCY"},
      {246, "MTHE"}, {247, "EHLT"}, {248, "SCBL"}, {249, "SCTL"}, {251, "SCBL"}, {252, "SCTL"}};
  int defined = 0;
  // Counts the names that are not placeholders. Together with the list comparison below, this
  // detects a missing row as well as an unlisted one.
  for (int n = 0; n < 256; ++n) defined += std::string(GRIB1Surface[n].name) != "var" + std::to_string(n);
  EXPECT_EQ(defined, static_cast<int>(std::size(levels)));
  for (auto [n, name] : levels) EXPECT_STREQ(GRIB1Surface[n].name, name) << n;
  for (int n = 0; n < 256; ++n) {
    // In these rows the two level octets hold two separate numbers, such as 50 and 100 for a
    // layer. In the others they form one number, which is how level 500 fits: 1 * 256 + 244.
    bool two = n == 101 || n == 104 || n == 106 || n == 108 || n == 110 || n == 112 || n == 114 || n == 116 ||
               n == 120 || n == 121 || n == 128 || n == 141;
    EXPECT_EQ(GRIB1Surface[n].f_twoPart, two ? 1 : 0) << n;
  }
  struct Quoted {
    int n;
    const char* comment;
    const char* unit;
  };
  // The units of 100 and 101 differ: a single level is in hPa, while a layer's bounds are in kPa
  // so that each fits in one octet.
  const Quoted quoted[] = {{100, "Isobaric surface", "hPa"},
                           {105, "Specified height level above ground", "m"},
                           {101, "layer between 2 isobaric levels", "kPa"},
                           {111, "Depth below land surface", "cm"},
                           {204, "Highest tropospheric freezing level", "-"},
                           {214, "Low cloud layer", "-"},
                           {0, "reserved", "-"},
                           {255, "undefined", "-"}};
  for (const Quoted& q : quoted) {
    EXPECT_STREQ(GRIB1Surface[q.n].comment, q.comment) << q.n;
    EXPECT_STREQ(GRIB1Surface[q.n].unit, q.unit) << q.n;
  }
}

TEST(Grib1Tables, WmoRowsTakeTheGrib2ShortNameOfTheSameParameter) {
  // Rows 1-127 of the national centre's and DWD's tables carry the GRIB2 short name of the
  // same parameter; the rows below are those whose GRIB2 place is least obvious.
  struct Row {
    // n is the edition-1 row; the next three numbers are the place of the same parameter in the
    // edition-2 tables. Row 65, for instance, belongs to discipline 0, category 1, number 13.
    int n, discipline, category, number;
    const char* name;
  };
  const Row rows[] = {{4, 0, 2, 14, "PVORT"},  {10, 0, 14, 0, "TOZNE"}, {18, 0, 0, 7, "DEPR"},
                      {24, 0, 7, 0, "PLI"},    {58, 0, 6, 0, "CICE"},   {64, 0, 1, 12, "SRWEQ"},
                      {65, 0, 1, 13, "WEASD"}, {66, 0, 1, 11, "SNOD"},  {68, 10, 4, 2, "TTHDP"},
                      {69, 10, 4, 0, "MTHD"},  {70, 10, 4, 1, "MTHA"},  {98, 10, 2, 7, "ICED"},
                      {121, 0, 0, 10, "LHTFL"}, {126, 0, 2, 19, "WMIXE"}};
  const GRIB1ParmTable* tables[] = {parm_table_dorv_opn, parm_table_dorvtab_129, parm_table_dorvtab_130,
                                    parm_table_zav, parm_table_dwd_002};
  for (const Row& r : rows) {
    size_t len = 0;
    const GRIB2ParmTable* g2 = Choose_GRIB2ParmTable(r.discipline, r.category, &len);
    ASSERT_NE(g2, nullptr) << r.n;
    // Guards the indexing below, since the length differs between edition-2 tables.
    ASSERT_LT(static_cast<size_t>(r.number), len) << r.n;
    EXPECT_STREQ(g2[r.number].name, r.name) << r.n;
    for (const GRIB1ParmTable* t : tables) EXPECT_STREQ(t[r.n].name, r.name) << r.n;
  }
  // Image data has no GRIB2 counterpart and keeps its abbreviation.
  for (const GRIB1ParmTable* t : tables) EXPECT_STREQ(t[127].name, "IMGD");
}

// The reader has to choose a missing marker that no data value could be confused with. For values
// from 0 to 100 it takes 9999; for 5000 to 10000 that number lies inside the range, and it takes
// 9.999e20.
TEST_F(Grib1, BitmapsAndMissingValues) {
  struct Case {
    const char* what;
    const char* values;  // 9999 marks a missing point
    double missing;
  };
  const Case cases[] = {
      {"values 0..100", "set values={0,9999,50,100,9999,20,30,40,9999,60,70,80};", 9999},
      {"values 5000..10000", "set values={5000,9999,6000,10000,9999,7000,7500,8000,9999,9000,9500,9800};",
       9.999e20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The bitmap and the missing value are set before the values, so that ecCodes encodes each
    // 9999 as a missing point and not as data.
    std::string path = make_grib1(dir, "b.grb",
                                  std::string(kTemperature) + "set bitmapPresent=1; set missingValue=9999;" +
                                      "set decimalScaleFactor=0; set bitsPerValue=16;" + c.values);
    Record r;
    ASSERT_EQ(r.read(path), 0) << r.error;
    // Without -m, grib_get_data leaves missing points out, which would shift the later ones and
    // break the match by index.
    std::vector<Point> want = grib_points(path, "-m 9999");
    ASSERT_EQ(want.size(), 12u);
    EXPECT_EQ(r.meta.gridAttrib.missManage, 1);
    EXPECT_EQ(r.meta.gridAttrib.missPrim, c.missing);
    EXPECT_EQ(r.meta.gridAttrib.numMissing, std::stoi(grib_get(path, "numberOfMissing")));
    for (long k = 0; k < 12; ++k) {
      // Translates the 9999 of the ecCodes listing into the marker this record is expected to use.
      double w = want[k].value == 9999 ? c.missing : want[k].value;
      EXPECT_NEAR(r.at_message_point(k), w, 1e-6) << k;
    }
    // Missing points must stay out of the limits: a marker of 9.999e20 counted as data would
    // become the maximum.
    EXPECT_NEAR(r.meta.gridAttrib.min, std::stod(grib_get(path, "min")), 1e-6);
    EXPECT_NEAR(r.meta.gridAttrib.max, std::stod(grib_get(path, "max")), 1e-6);
  }
}

TEST_F(Grib1, ScanModesComeBackIn0100Order) {
  // i negative, j positive, j consecutive, and their mixes: every message point lands
  // on the cell of its position in a grid whose rows run northward from the west.
  for (int scan : {0, 128, 64, 192, 32, 96, 224}) {
    SCOPED_TRACE(scan);
    // Bit 128 means points run westward, bit 64 that rows run northward, and bit 32 that points
    // follow each other along columns; 224 has all three. The corners are swapped to match, so
    // each mode covers the same area.
    bool iNegative = scan & 128, jPositive = scan & 64;
    std::string rules = std::string(kTemperature) + "set scanningMode=" + std::to_string(scan) + ";" +
                        "set longitudeOfFirstGridPointInDegrees=" + (iNegative ? "-97" : "-100") + ";" +
                        "set longitudeOfLastGridPointInDegrees=" + (iNegative ? "-100" : "-97") + ";" +
                        "set latitudeOfFirstGridPointInDegrees=" + (jPositive ? "38" : "40") + ";" +
                        "set latitudeOfLastGridPointInDegrees=" + (jPositive ? "40" : "38") + ";" +
                        "set values={1,2,3,4,5,6,7,8,9,10,11,12};";
    std::string path = make_grib1(dir, "s.grb", rules);
    Record r;
    ASSERT_EQ(r.read(path), 0) << r.error;
    std::vector<Point> want = grib_points(path);
    ASSERT_EQ(want.size(), 12u);
    // The southwest corner is taken from the listed points, not from the decoded record, which
    // keeps the expected cell independent of the reader and of how longitudes are written.
    double west = 1e9, south = 1e9;
    for (const Point& p : want) west = std::min(west, p.lon), south = std::min(south, p.lat);
    for (const Point& p : want) {
      // The increments are 1 degree, so a difference in degrees is already a cell number; rounding
      // absorbs small deviations. With scan 0 the first point, at 40 north and 100 west, gives x =
      // 0 and y = 2.
      int x = static_cast<int>(std::lround(p.lon - west)), y = static_cast<int>(std::lround(p.lat - south));
      // Stops the test before a bad position is used as an index into the grid.
      ASSERT_TRUE(x >= 0 && x < 4 && y >= 0 && y < 3) << p.lat << " " << p.lon;
      EXPECT_NEAR(r.grid[x + y * 4], p.value, 1e-9) << p.lat << " " << p.lon;
    }
  }
}

TEST_F(Grib1, IncrementsNotGivenComeFromTheCorners) {
  std::string path = make_grib1(dir, "i.grb", std::string(kTemperature) + "set ijDirectionIncrementGiven=0;" + kTemperatureValues);
  Bytes b = read_file(path);
  // Makes sure that the rule really cleared octet 17 of the grid section. Otherwise the increments
  // could come from the record and the test would prove nothing.
  ASSERT_EQ(b[8 + 28 + 16], 0) << "resolution flags";
  Record r;
  ASSERT_EQ(r.read(b), 0) << r.error;
  // (-97 + 100) / (4 - 1) and (40 - 38) / (3 - 1) are both 1: n points span n - 1 steps.
  EXPECT_DOUBLE_EQ(r.meta.gds.Dx, 1);
  EXPECT_DOUBLE_EQ(r.meta.gds.Dy, 1);
}

TEST_F(Grib1, LatLonDefinitionsOf42Octets) {
  // ecCodes' rotated grid (type 10) read as a type-0 definition of 42 octets:
  // octets 33-42 all 0 give a plain grid, anything else the pole and stretching.
  struct Case {
    const char* rules;
    int kind;
    // Receives the number that the rule sets as the angle of rotation, 15 in the second case.
    double poleLat, poleLon, stretch;
  };
  const Case cases[] = {
      {"", 0, 0, 0, 0},
      {"set latitudeOfSouthernPoleInDegrees=-30; set longitudeOfSouthernPoleInDegrees=10;"
       "set angleOfRotationInDegrees=15;",
       1, -30, 10, 15},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    std::string path = make_grib1(dir, "r.grb", std::string("set Ni=3; set Nj=2;") + c.rules +
                                                   "set values={1,2,3,4,5,6};", "rotated_ll_sfc_grib1.tmpl");
    Bytes b = read_file(path);
    // The grid section starts after section 0 and section 1. The length of section 1 is taken from
    // its first three octets, not assumed to be 28, because this sample may differ.
    const std::size_t gds = 8 + (b[8] << 16 | b[9] << 8 | b[10]);
    ASSERT_EQ(b[gds + 5], 10);
    // Only the type octet changes. The section keeps its 42 octets, so the reader meets a type-0
    // definition with pole data behind the usual 32.
    b[gds + 5] = 0;
    Record r;
    ASSERT_EQ(r.read(b), 0) << r.error;
    EXPECT_EQ(r.meta.gds.f_typeLatLon, c.kind);
    EXPECT_DOUBLE_EQ(r.meta.gds.poleLat, c.poleLat);
    EXPECT_DOUBLE_EQ(r.meta.gds.poleLon, c.poleLon);
    EXPECT_DOUBLE_EQ(r.meta.gds.stretchFactor, c.stretch);
    for (int k = 0; k < 6; ++k) EXPECT_NEAR(r.at_message_point(k), k + 1, 1e-9) << k;
  }
}

TEST_F(Grib1, ProjectedCellsThroughTheMapLayer) {
  // ecCodes places the points of projected edition-1 grids as in scan 0100
  // whatever the scan says, so it is the oracle for that scan; for rows
  // southward the first message point must sit at (lat1, lon1).
  const std::string kPolar = "set Nx=5; set Ny=4; set DxInMetres=60000; set DyInMetres=60000;"
                             "set orientationOfTheGridInDegrees=255;";
  const std::string kLambert =
      "set gridType=\"lambert\"; set Nx=4; set Ny=3; set Latin1InDegrees=25; set Latin2InDegrees=50;"
      "set LoVInDegrees=265; set DxInMetres=40000; set DyInMetres=40000;"
      "set latitudeOfFirstGridPointInDegrees=20; set longitudeOfFirstGridPointInDegrees=240;";
  const std::string kMercator =
      "set gridType=\"mercator\"; set Ni=4; set Nj=3; set LaDInDegrees=20; set DiInMetres=100000;"
      "set DjInMetres=100000; set latitudeOfFirstGridPointInDegrees=10;"
      "set longitudeOfFirstGridPointInDegrees=100; set latitudeOfLastGridPointInDegrees=11.8;"
      "set longitudeOfLastGridPointInDegrees=102.8;";
  // Appended to the other rules, it makes points run eastward and rows northward, the order in
  // which the decoded grid is stored.
  const std::string k0100 = "set scanningMode=64;";
  struct Case {
    const char* what;
    std::string rules;
    const char* sample;
    int projType;
    // False for rows southward, where the ecCodes positions serve for the first point alone.
    bool allPoints;
  };
  const Case cases[] = {
      {"polar", kPolar + k0100, "polar_stereographic_sfc_grib1.tmpl", 20, true},
      {"Lambert", kLambert + k0100, "GRIB1.tmpl", 30, true},
      {"Mercator", kMercator + k0100, "GRIB1.tmpl", 10, true},
      {"polar, rows southward", kPolar, "polar_stereographic_sfc_grib1.tmpl", 20, false},
      {"Lambert, rows southward", kLambert, "GRIB1.tmpl", 30, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string path = make_grib1(dir, "m.grb", c.rules, c.sample);
    Record r;
    volmar_test::captured_stdout([&] { r.read(path); });  // constant fields: a bit-count line
    ASSERT_EQ(r.rc, 0) << r.error;
    ASSERT_EQ(r.meta.gds.projType, c.projType);
    if (c.projType == 10) {
      EXPECT_DOUBLE_EQ(r.meta.gds.meshLat, 20);
      EXPECT_EQ(r.meta.gds.scaleLat1, 0);
    }
    // The definition is checked before map parameters are derived from it; a refused one ends the
    // test here.
    ASSERT_EQ(GDSValid(&r.meta.gds), 0) << take_error_text();
    myMaparam map;
    SetMapParam(&map, &r.meta.gds);
    std::vector<Point> want = grib_points(path);
    // Secures the loop below, which indexes the ecCodes points by message number.
    ASSERT_EQ(static_cast<int>(want.size()), r.meta.gds.numPts);
    for (long k = 0; k < (c.allPoints ? r.meta.gds.numPts : 1); ++k) {
      long x, y;
      ScanIndex2XY(k, &x, &y, r.meta.gds.scan, r.meta.gds.Nx, r.meta.gds.Ny);
      double lat, lon;
      // The map layer counts grid positions from 1, as ScanIndex2XY does, so x and y go in without
      // a shift.
      myCxy2ll(&map, static_cast<double>(x), static_cast<double>(y), &lat, &lon);
      EXPECT_NEAR(lat, want[k].lat, 2e-3) << k;
      // Longitudes may differ by a full turn, such as 260 and -100. The remainder by 360 brings
      // their difference to 0.
      EXPECT_NEAR(std::remainder(lon - want[k].lon, 360.0), 0, 2e-3) << k;
    }
  }
}

// Breaks one property of a good record at a time and expects the exact code and text. -1 stands
// for section 1 or an early end of the file, -2 for the grid section, -4 for the data section and
// -5 for the end marker. Most failures carry the reader's name as context in front.
TEST_F(Grib1, FailuresAndTheirTexts) {
  std::string path = make_grib1(dir, "t.grb", std::string(kTemperature) + kTemperatureValues);
  const Bytes good = read_file(path);
  // Section 0 has 8 octets, section 1 has 28 and the grid section 32. The record has no bitmap, so
  // the data section follows at once, at 68.
  const std::size_t pds = 8, gds = 8 + 28, bds = gds + 32;
  // Writes a 24-bit number with its highest octet first, the form of the section lengths.
  auto set3 = [](Bytes& b, std::size_t at, uint32_t v) {
    b[at] = static_cast<unsigned char>(v >> 16), b[at + 1] = static_cast<unsigned char>(v >> 8),
    b[at + 2] = static_cast<unsigned char>(v);
  };
  struct Case {
    const char* what;
    // Alters a private copy of the good record. The octet offsets are counted from 0 within a
    // section, so bds + 10 holds the number of bits per value.
    std::function<void(Bytes&)> change;
    int want;
    const char* error;
    const char* out;
  };
  const Case cases[] = {
      {"PDS shorter than 28", [&](Bytes& b) { set3(b, pds, 20); }, -1,
       "Inside ReadGrib1Record\nRan out of data in PDS (GRIB 1 Section 1)\n", ""},
      {"PDS past the message", [&](Bytes& b) { set3(b, pds, 200); }, -1,
       "Inside ReadGrib1Record\nRan out of data in PDS (GRIB 1 Section 1)\n", ""},
      {"month 13", [&](Bytes& b) { b[pds + 13] = 13; }, -1,
       "Inside ReadGrib1Record\nError In call to ParseTime\nParseTime:: Problems with 13/15 12:0:0\n"
       "(Probably a corrupt file)\n",
       ""},
      {"no GDS", [&](Bytes& b) { b[pds + 7] = 0; }, -2, "Don't know how to handle a gridID lookup yet.\n", ""},
      {"PV octet", [&](Bytes& b) { b[gds + 4] = 0; }, -2, "Inside ReadGrib1Record\nGRIB1 GDS: Expect PV = 255 != 0\n",
       ""},
      {"projection 2", [&](Bytes& b) { b[gds + 5] = 2; }, -2,
       "Inside ReadGrib1Record\nGrid projection number is 2\nDon't know how to handle this grid projection.\n", ""},
      {"Lambert of 32 octets", [&](Bytes& b) { b[gds + 5] = 3; }, -2,
       "Inside ReadGrib1Record\nFor Lambert GDS, should have 42 bytes of data\n", ""},
      {"GDS shorter than 32", [&](Bytes& b) { set3(b, gds, 20); }, -2,
       "Inside ReadGrib1Record\nRan out of data in GDS (GRIB 1 Section 2)\n", ""},
      {"grid too large", [&](Bytes& b) { b[gds + 6] = b[gds + 8] = 255; }, -2,
       "Inside ReadGrib1Record\nGrid of 65284 by 65283 points is larger than the reader takes.\n", ""},
      {"spherical harmonics", [&](Bytes& b) { b[bds + 3] |= 128; }, -4,
       "Inside ReadGrib1Record\nDon't know how to handle Spherical Harmonics yet.\n", ""},
      {"complex packing", [&](Bytes& b) { b[bds + 3] |= 64; }, -4,
       "Inside ReadGrib1Record\nDon't know how to handle Complex GRIB1 packing yet.\n", ""},
      {"octet 14 flags", [&](Bytes& b) { b[bds + 3] |= 16; }, -4,
       "Inside ReadGrib1Record\nDon't know how to handle Octet 14 data yet.\n", ""},
      {"33 bits", [&](Bytes& b) { b[bds + 10] = 33; }, -4,
       "Inside ReadGrib1Record\nThe number of bits per number is larger than 32?\n",
       "numPts * (numBits in a Group) + # of unused bits 404 != # of available bits 152\n"},
      {"more bits than the BDS holds", [&](Bytes& b) { b[bds + 10] = 16; }, -4,
       "Inside ReadGrib1Record\nRan out of data in BDS (GRIB 1 Section 4)\n",
       "numPts * (numBits in a Group) + # of unused bits 200 != # of available bits 152\n"},
      {"fewer bits than the BDS holds: read on", [&](Bytes& b) { b[bds + 10] = 8; }, 0, "",
       "numPts * (numBits in a Group) + # of unused bits 104 != # of available bits 152\n"},
      {"no end marker", [&](Bytes& b) { b[b.size() - 1] = '8'; }, -5, "Did not find the end of the message.\n", ""},
      {"file ends early", [&](Bytes& b) { b.resize(b.size() - 5); }, -1, "Ran out of file\n", ""},
  };
  // The bit-count lines can be worked out by hand. There are 12 points, 8 unused bits and 152 bits
  // of data, which fits 12 * 12 + 8. With 16 bits the need is 200, more than there is, and the
  // read fails; with 8 bits it is 104, and the reader prints the mismatch and goes on.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes b = good;
    c.change(b);
    Record r;
    std::string out = volmar_test::captured_stdout([&] { r.read(b); });
    EXPECT_EQ(r.rc, c.want);
    EXPECT_EQ(r.error, c.error);
    EXPECT_EQ(out, c.out);
  }
}

TEST_F(Grib1, EveryOctetCorruptedInTurn) {
  // Each read ends with 0 or one of the reader's codes, without reading outside
  // the message or writing outside the grid (checked under the sanitizers).
  const std::string files[] = {
      make_grib1(dir, "t.grb", std::string(kTemperature) + kTemperatureValues),
      make_grib1(dir, "b.grb", std::string(kTemperature) + "set bitmapPresent=1; set missingValue=9999;" +
                                   "set values={0,9999,50,100,9999,20,30,40,9999,60,70,80};"),
      make_grib1(dir, "r.grb",
                 "set Ni=3; set Nj=2; set latitudeOfSouthernPoleInDegrees=-30; set values={1,2,3,4,5,6};",
                 "rotated_ll_sfc_grib1.tmpl"),
      make_grib1(dir, "p.grb", "set Nx=3; set Ny=2; set values={1,2,3,4,5,6};", "polar_stereographic_sfc_grib1.tmpl"),
  };
  for (const std::string& path : files) {
    Bytes good = read_file(path);
    // Taken from the length of section 1, since the four records come from different samples.
    const std::size_t gds = 8 + (good[8] << 16 | good[9] << 8 | good[10]);
    if (good[gds + 5] == 10) good[gds + 5] = 0;  // the rotated grid as a type-0 definition of 42 octets
    for (std::size_t i = 0; i < good.size(); ++i) {
      // Tries both extremes and a neighbour of the right value. For an octet of 255 the sum 256
      // wraps to 0 in the cast below.
      for (int v : {0, 255, good[i] + 1}) {
        // Starts from the good record again, so that one octet differs at a time and a failure
        // names its cause.
        Bytes b = good;
        b[i] = static_cast<unsigned char>(v);
        // Created inside the loop, so memory is also released after reads that stopped partway,
        // which lets a leak or double free there come to light under the sanitizers.
        Record r;
        // What is printed does not matter here; capturing it keeps the warnings of many broken
        // records out of the test log.
        volmar_test::captured_stdout([&] { r.read(b); });
        EXPECT_TRUE(r.rc >= -5 && r.rc <= 1) << path << " octet " << i + 1 << " = " << v << ": " << r.rc;
      }
    }
  }
}

}  // namespace
