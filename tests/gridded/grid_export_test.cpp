// Export files of a grid (rasters read back with Python's struct, headers and
// control files against PROJ, GrADS and hand-counted lines, the projection
// script's text) and the resampling onto a latitude/longitude raster, on
// records built here and on ecCodes-made GRIB1 and GRIB2 records read by the
// readers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "grib_fixture.hpp"
#include "gridded_support.hpp"
#include "support/capture.hpp"
#include "support/temp_dir.hpp"
#include "volmar/grib1.h"
#include "volmar/grib2_meta.h"
#include "volmar/grib2_reader.h"
#include "volmar/grid_export.h"

namespace {

using volmar_test::captured_stderr;
using volmar_test::run_output;
using volmar_test::take_error_text;
using volmar_test::TempDir;

// Kilometres here, while the PROJ strings below spell the same sphere in metres as +R=6371229. The
// two must change together, or each corner and cell size computed by PROJ will drift away from the
// one written from a Record.
constexpr double kRadius = 6371.229;  // km

// Binary mode keeps the newlines exactly as written, because the tests compare whole files byte
// for byte. A file that could not be opened gives an empty string, not an error, so a missing
// output appears as a text mismatch in the caller.
std::string slurp(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The floats of a raster as Python's struct reads them, "%.6g" each.
std::vector<std::string> read_floats(const std::filesystem::path& p, bool msb) {
  // The number of floats is taken from the file length, so the caller sees a short or long raster
  // as a wrong number of strings. struct.unpack wants an exact fit: a length that is not a
  // multiple of 4 makes Python fail and leaves no values. The ">" or "<" prefix fixes the byte
  // order whatever machine runs the test.
  std::string cmd = "python3 -c \"import struct,sys; d=open(sys.argv[1],'rb').read(); "
                    "print(' '.join('%.6g' % v for v in struct.unpack('" +
                    std::string(msb ? ">" : "<") + "%df' % (len(d)//4), d)))\" " + p.string();
  std::istringstream in(run_output(cmd));
  std::vector<std::string> out;
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

// A header line's number ("cellsize 0.500000" -> 0.5).
double header_value(const std::string& text, const std::string& key) {
  // The blank after the key is part of the search, and the first match wins. A missing key gives
  // NaN, which fails any EXPECT_NEAR it reaches, so an absent header line cannot pass as a zero.
  // stod stops at the end of the number, so the rest of the text does no harm.
  auto at = text.find(key + " ");
  if (at == std::string::npos) return NAN;
  return std::stod(text.substr(at + key.size() + 1));
}

// A metadata record owning its texts; the grid definition is set by the test.
struct Record {
  // Value initialisation zeroes attrib, so a new Record has no missing value management and no
  // known range until a test sets them. The raster writers receive attrib as their own argument,
  // while the control file is checked through meta.gridAttrib; the two are separate, and a test
  // sets the one it needs.
  grib_MetaData meta{};
  gridAttribType attrib{};
  std::vector<double> data;
  Record() {
    MetaInit(&meta);
    meta.GribVersion = 2;
    // Both texts are heap copies, so a test that wants another element name frees the old one and
    // stores a new strdup, as the weather code test does. A string literal must not be stored
    // here, because the destructor hands the whole structure to MetaFree.
    meta.element = strdup("Temp");
    meta.comment = strdup("Temperature [K] with a comment well over forty characters");
    meta.pds2.refTime = 1230789600;  // 2009-01-01 06:00 UTC
  }
  ~Record() { MetaFree(&meta); }
  gdsType& gds() { return meta.gds; }
  // The arguments describe the centre of the south-west cell, and the far corner is derived from
  // it. For example latlon(3, 2, 30, -100, 0.5) sets lat2 to 30 + 1 * 0.5 = 30.5 and lon2 to -100
  // + 2 * 0.5 = -99. The scan of 64 means that row 1 is the southern row, and a test that wants a
  // north-first grid must change scan and the latitudes together.
  void latlon(int Nx, int Ny, double lat1, double lon1, double d) {
    gdsType& g = gds();
    g.projType = 0, g.f_sphere = 1, g.majEarth = g.minEarth = kRadius;
    g.Nx = Nx, g.Ny = Ny, g.numPts = Nx * Ny, g.scan = 64;
    g.lat1 = lat1, g.lon1 = lon1, g.lat2 = lat1 + (Ny - 1) * d, g.lon2 = lon1 + (Nx - 1) * d;
    g.Dx = g.Dy = d;
  }
  // Here dx is in metres, where latlon takes degrees. lat1 and lon1 place cell (1, 1); lat2 and
  // lon2 are not touched, so they keep whatever the Record held before. The tests call this again
  // on the same Record to change from one projection to the next, and each call sets all the
  // fields a projected grid needs here.
  void projected(int type, int Nx, int Ny, double lat1, double lon1, double orient, double meshLat, double s1,
                 double s2, double dx) {
    gdsType& g = gds();
    g.projType = static_cast<uint8_t>(type), g.f_sphere = 1, g.majEarth = g.minEarth = kRadius;
    g.Nx = Nx, g.Ny = Ny, g.numPts = Nx * Ny, g.scan = 64;
    g.lat1 = lat1, g.lon1 = lon1, g.orientLon = orient, g.meshLat = meshLat;
    g.scaleLat1 = s1, g.scaleLat2 = s2, g.Dx = g.Dy = dx;
  }
  // Values are in scan order 64: the southern row first, each row from west to east. The vector
  // must hold Nx * Ny values, since only its bare pointer is passed to the writers.
  void fill(std::vector<double> v) { data = std::move(v); }
};

// ---- the float raster and its header -------------------------------------------------

TEST(GribWriteFloat, RastersByScanAndByteOrderWithDecimalsAndUndefinedValues) {
  TempDir dir;
  Record r;
  r.latlon(3, 2, 30, -100, 0.5);
  // Row 1 (south) then row 2; 7 is the secondary missing value under management 2.
  r.fill({1.234, 2.5, -3.456, 4.0, 7, 6.789});
  r.attrib.missManage = 2, r.attrib.missPrim = 9999.126, r.attrib.missSec = 7;
  std::string name = (dir / "out.grb").string();
  // Scan 64 keeps the southern row first and gives the file the extension tlf. With two decimals
  // 1.234 becomes 1.23 and -3.456 becomes -3.46. The secondary missing value 7 is written as the
  // primary one, 9999.126, which is itself rounded to 9999.13 and must match the nodata_value
  // line.
  ASSERT_EQ(gribWriteFloat(name.c_str(), r.data.data(), &r.meta, &r.attrib, 64, 0, 2, 0, 0), 0);
  EXPECT_EQ(read_floats(dir / "out.tlf", false),
            (std::vector<std::string>{"1.23", "2.5", "-3.46", "4", "9999.13", "6.79"}));
  EXPECT_FALSE(std::filesystem::exists(dir / "out.ave"));  // no script for a lat/lon grid
  // The corner is the outer edge of the south-west cell, half a cell out from its centre: -100 -
  // 0.25 = -100.25 and 30 - 0.25 = 29.75. The order of the lines is part of the expected text.
  EXPECT_EQ(slurp(dir / "out.hdr"),
            "ncols 3\nnrows 2\ncellsize 0.500000\nxllcorner -100.250000\nyllcorner 29.750000\n"
            "nodata_value 9999.130000\nbyteorder lsbfirst\n");

  r.attrib.missManage = 0;  // unmanaged: 9999 stands for nothing here, no nodata line
  // Scan 0 writes the northern row first into a file ending in flt, here with the high byte first.
  // With no decimals a half rounds up, so 2.5 becomes 3, while -3.456 becomes -3. The 7 now stays
  // an ordinary value, because missing value management is off. The header keeps the same corner,
  // since turning the rows round does not move the grid.
  ASSERT_EQ(gribWriteFloat(name.c_str(), r.data.data(), &r.meta, &r.attrib, 0, 1, 0, 0, 0), 0);
  EXPECT_EQ(read_floats(dir / "out.flt", true), (std::vector<std::string>{"4", "7", "7", "1", "3", "-3"}));
  EXPECT_EQ(slurp(dir / "out.hdr"),
            "ncols 3\nnrows 2\ncellsize 0.500000\nxllcorner -100.250000\nyllcorner 29.750000\n"
            "byteorder msbfirst\n");
}

TEST(GribWriteFloat, SimpleWeatherCodesAndTheUndefinedValueOfARange) {
  TempDir dir;
  Record r;
  r.latlon(4, 1, 30, -100, 0.5);
  std::free(r.meta.element);
  r.meta.element = strdup("Wx");
  sect2_WxType& wx = r.meta.pds2.sect2.wx;
  // dataLen must agree with the length of both arrays, because the values of the grid are indices
  // into them. With two entries, only 0 and 1 are valid indices.
  wx.dataLen = 2;
  wx.data = static_cast<char**>(calloc(2, sizeof(char*)));
  wx.ugly = static_cast<UglyStringType*>(calloc(2, sizeof(UglyStringType)));
  wx.data[0] = strdup("a"), wx.data[1] = strdup("b");
  wx.ugly[0].SimpleCode = 11, wx.ugly[1].SimpleCode = 22;
  // Index 1 becomes code 22 and index 0 becomes code 11. Indices 2 and -1 lie outside the table on
  // either side, so both cells get the undefined value.
  r.fill({1, 0, 2, -1});
  // The usual undefined value 9999 lies between 0 and 12000, so it would be taken for data. The
  // writer then uses the maximum plus one, 12001.
  r.attrib.f_maxmin = 1, r.attrib.min = 0, r.attrib.max = 12000;  // 9999 is a real value: max + 1
  std::string name = (dir / "wx.grb").string();
  ASSERT_EQ(gribWriteFloat(name.c_str(), r.data.data(), &r.meta, &r.attrib, 64, 0, 0, 0, 1), 0);
  EXPECT_EQ(read_floats(dir / "wx.tlf", false), (std::vector<std::string>{"22", "11", "12001", "12001"}));
}

TEST(GribWriteFloat, RefusalsComeBeforeAnyFile) {
  TempDir dir;
  Record r;
  r.latlon(2, 2, 0, 0, 1);
  r.fill({1, 2, 3, 4});
  struct Case {
    std::string name;
    uint8_t scan;
    int32_t numPts;
    int want;
    const char* text;
  };
  // Each case breaks one condition and keeps the others good: a scan that is neither 0 nor 64, a
  // point count that does not equal 2 * 2, a name too short to have its extension replaced, and a
  // directory that does not exist. The last two share the code -2 and are told apart by their
  // message.
  const Case cases[] = {
      {(dir / "a.grb").string(), 32, 4, -3, "ERROR: expecting scan to be 0 or GRIB2BIT_2 not 32"},
      {(dir / "a.grb").string(), 64, 5, -1, "ERROR: numPts != Nx * Ny? (5 != 2 * 2)"},
      {"abc", 64, 4, -2, "ERROR: File abc is too short in length (it may need an extension?)"},
      {(dir / "no/a.grb").string(), 64, 4, -2, "ERROR: Problems opening "},
  };
  for (const Case& c : cases) {
    r.gds().numPts = c.numPts;
    // Clears any text left by earlier calls, so the message read after the call belongs to this
    // case alone.
    take_error_text();
    EXPECT_EQ(gribWriteFloat(c.name.c_str(), r.data.data(), &r.meta, &r.attrib, c.scan, 0, 0, 0, 0), c.want);
    // rfind with position 0 can match only at the start, so this is a prefix test. It is needed
    // because the text for a failed open goes on with the path, which changes from run to run.
    EXPECT_EQ(take_error_text().rfind(c.text, 0), 0u) << c.name;
  }
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
  // An unmappable grid still gets its raster, but no header: 1.
  r.gds().numPts = 4, r.gds().projType = 40;
  std::string name = (dir / "b.grb").string();
  EXPECT_EQ(gribWriteFloat(name.c_str(), r.data.data(), &r.meta, &r.attrib, 64, 0, 0, 0, 0), 1);
  EXPECT_TRUE(std::filesystem::exists(dir / "b.tlf"));
  EXPECT_FALSE(std::filesystem::exists(dir / "b.hdr"));
  take_error_text();
}

// "a b" with ten decimals: PROJ's input to a tenth of a millimetre.
std::string pair_text(double a, double b) {
  // Shared by the inputs of proj, in longitude and latitude, and of invproj, in metres. Ten
  // decimals keep rounding in the text far below the tolerances of the header checks.
  char buf[96];
  std::snprintf(buf, sizeof buf, "%.10f %.10f", a, b);
  return buf;
}

// PROJ's forward projection of one point: "x y" in metres.
std::pair<double, double> proj_xy(const std::string& params, double lon, double lat) {
  // Input goes in as longitude then latitude, the order proj expects. If proj prints no numbers
  // for a point, y stays NaN and the EXPECT_NEAR that later receives it fails, so a refused point
  // cannot look like a match.
  std::istringstream in(run_output("echo '" + pair_text(lon, lat) + "' | proj -f %.6f " + params));
  double x = NAN, y = NAN;
  in >> x >> y;
  return {x, y};
}

// The header a projected grid should get, by PROJ: cell (1, 1) at (lat1,
// lon1) in the grid's own plane; the lower-left corner and the next column's
// edge there, back to latitude/longitude and into the script's plane.
struct ProjHeader {
  double xll, yll, cell;
};
ProjHeader proj_header(const std::string& gridPlane, const std::string& scriptPlane, double lat1, double lon1,
                       double dx, double dy) {
  // The corner is found in the grid's own plane, where cells are squares of dx by dy, and only
  // then carried to the script's plane. Doing the half-cell step in the script's plane would be
  // wrong where the two have a different scale. For the polar case a cell of 47625 m true at 60
  // degrees is about 51044 m in a plane true at 90, which is 47625 divided by (1 + sin 60) / 2.
  auto [x1, y1] = proj_xy(gridPlane, lon1, lat1);
  // Takes a point of the grid's plane to longitude and latitude and then forward again. The
  // geographic position is the only thing the two planes share, so it has to be the step between
  // them.
  auto through = [&](double x, double y) {
    std::istringstream in(run_output("echo '" + pair_text(x, y) + "' | invproj -f %.12f " + gridPlane));
    double lon, lat;
    in >> lon >> lat;
    return proj_xy(scriptPlane, lon, lat);
  };
  // The second point lies one whole column east on the same lower edge. The distance between the
  // two in the script's plane is the cell size, and hypot keeps this right even if the edge is not
  // parallel to the x axis there.
  auto [xll, yll] = through(x1 - dx / 2, y1 - dy / 2);
  auto [xe, ye] = through(x1 + dx / 2, y1 - dy / 2);
  return {xll, yll, std::hypot(xe - xll, ye - yll)};
}

// The tolerances are in metres. The header prints six decimals, so two millimetres leave room for
// the passes through PROJ's text output but not for a wrong scale or a missing half cell.
void expect_header(const std::string& text, const ProjHeader& want) {
  EXPECT_NEAR(header_value(text, "xllcorner"), want.xll, 0.002);
  EXPECT_NEAR(header_value(text, "yllcorner"), want.yll, 0.002);
  EXPECT_NEAR(header_value(text, "cellsize"), want.cell, 0.001);
}

TEST(GribWriteEsriHdr, ProjectedCornersAndCellsizesInTheScriptsPlaneAgreeWithProj) {
  // Each grid's own plane (Dx true at meshLat) and the plane its script describes.
  const std::string sphere = " +R=6371229 +units=m";
  struct Case {
    int type;
    double lat1, lon1, orient, meshLat, s1, s2, dx;
    std::string gridPlane, scriptPlane;
  };
  const Case cases[] = {
      {20, 20, -130, -105, 60, 90, 90, 47625, "+proj=stere +lat_0=90 +lat_ts=60 +lon_0=-105",
       "+proj=stere +lat_0=90 +lat_ts=90 +lon_0=-105"},
      {30, 20, -120, -95, 50, 50, 30, 12000, "+proj=lcc +lat_1=30 +lat_2=50 +lat_0=50 +lon_0=-95",
       "+proj=lcc +lat_1=30 +lat_2=50 +lat_0=50 +lon_0=-95"},
      {10, 5, -80, -90, 20, 0, 0, 20000, "+proj=merc +lat_ts=20 +lon_0=-90", "+proj=merc +lat_ts=20 +lon_0=-90"},
      // Dx given at 40, off the standard parallels: the grid's plane is the cone scaled to be true at 40.
      {30, 20, -120, -95, 40, 25, 25, 12000, "+proj=lcc +lat_1=25 +lat_2=25 +lat_0=25 +lon_0=-95",
       "+proj=lcc +lat_1=25 +lat_2=25 +lat_0=25 +lon_0=-95"},
      {30, 20, -120, -95, 40, 50, 30, 12000, "+proj=lcc +lat_1=30 +lat_2=50 +lat_0=50 +lon_0=-95",
       "+proj=lcc +lat_1=30 +lat_2=50 +lat_0=50 +lon_0=-95"},
  };
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    SCOPED_TRACE(c.meshLat);
    Record r;
    r.projected(c.type, 10, 8, c.lat1, c.lon1, c.orient, c.meshLat, c.s1, c.s2, c.dx);
    std::string gridPlane = c.gridPlane;
    // Polar and Mercator planes take the latitude of true scale through lat_ts, but the cone does
    // not, so it needs a factor when meshLat is neither standard parallel. The scale k at meshLat
    // is read from proj -V, and k_0 = 1 / k makes the plane true there. The scale of a cone
    // depends only on latitude, so any longitude would do.
    if (c.type == 30 && c.meshLat != c.s1 && c.meshLat != c.s2) {  // PROJ's parallel scale at meshLat
      std::string info = run_output("echo '" + pair_text(c.orient, c.meshLat) + "' | proj -V " + c.gridPlane + sphere);
      auto at = info.find("Parallel scale (k) :");
      ASSERT_NE(at, std::string::npos) << info;
      char k0[40];
      // The label searched for has 20 characters, so the number starts right after it and stod
      // skips the blanks. If the label is absent, the ASSERT above stops the test before this
      // offset is used.
      std::snprintf(k0, sizeof k0, " +k_0=%.12f", 1 / std::stod(info.substr(at + 20)));
      gridPlane += k0;
    }
    std::string path = (dir / "h.hdr").string();
    FILE* fp = std::fopen(path.c_str(), "w");
    ASSERT_TRUE(fp);
    // Called directly with an open stream, so the corner arithmetic is tested without a raster.
    // The stream belongs to the caller, who must close it before the text is read back.
    gribWriteEsriHdr(fp, &r.gds(), &r.attrib, c.dx, c.dx, c.orient, 0, 0);
    std::fclose(fp);
    expect_header(slurp(path), proj_header(gridPlane + sphere, c.scriptPlane + sphere, c.lat1, c.lon1, c.dx, c.dx));
  }
}

// ---- the projection script ---------------------------------------------------------------

TEST(GribWriteEsriAve, LambertScriptLineByLine) {
  TempDir dir;
  Record r;
  // The standard parallels are given as 50 then 30 on purpose. The script must list the lower one
  // first, 30 and then 50, while its reference latitude stays with the first one given, 50. The
  // meshLat of 25 must not appear anywhere in the script.
  r.projected(30, 10, 8, 20, -120, -95, 25, 50, 30, 12000);
  std::string path = (dir / "l.ave").string();
  ASSERT_EQ(gribWriteEsriAve(path.c_str(), &r.gds(), -95), 0);
  // The raw string needs its own delimiter, because the script contains a closing parenthesis
  // followed by a quote, in "View (Class)", which would end a plain raw string. The text is
  // compared whole, so blanks, blank lines and the final newline count too. The axes are the
  // radius of 6371.229 km turned into metres.
  EXPECT_EQ(slurp(path), R"ave('Look up "View (Class)" in ArcView 3.1 help
'Most of this from the SetSpheroid and Projection Class example.
'Although the CoordSys example is also useful.

'A rectangle for the entire world
aRect = Rect.MakeXY(-180,-90,180,90)

'Create the projection object
aPrj = Lambert.Make(aRect)
aPrj.SetDescription("GRIB-Lambert")
aPrj.SetCentralMeridian(-95.000000)
aPrj.SetReferenceLatitude(50.000000)
aPrj.SetLowerStandardParallel(30.000000)
aPrj.SetUpperStandardParallel(50.000000)
aPrj.SetFalseEasting(0)
aPrj.SetFalseNorthing(0)
aPrj.SetSpheroid(#SPHEROID_SPHERE)

'Get the name of the View to change.
aViewName = msgBox.Input("Name of view to change projection for", "Which View", "View1")
if (aViewName = nil) then
  exit
end

flag = MsgBox.YesNo ("To use the correct spheroid (of the earth) we have to create a coordinate system.  Shall I?", "Spheroid Correction?", false)
if (flag) then
  'Get the Projection's Spheroid and modify it
  aSphere = aPrj.GetSpheroid
  aSphere.SetName("GRIB Sphere")
  aSphere.SetMajorAndMinorAxes(6371229.000000,6371229.000000)
  aSphere.SetUnits(#UNITS_LINEAR_METERS)

  'Create a Coordinate System
  aPrjName = msgBox.Input("Enter a projection Category", "Projection Category?", "My Custom Projections")
  if (aPrjName = nil) then
    exit
  end
  aCoordSys = CoordSys.Make
  aCoordSys.SetName(aPrjName)
  thePrjs = aCoordSys.GetProjections
  thePrjs.Add(aPrj)
  aTypeName = msgBox.Input("Enter a projection type?", "Projection type", "GRIB")
  if (aTypeName = nil) then
    exit
  end
  aPrj.SetDescription(aTypeName)

  'Add this sphere & projection to the default.prj file.
  if (file.exists("$HOME/default.prj".AsFilename).not) then
    defprj = ODB.Make("$HOME/default.prj".AsFilename)
  else
    flag = MsgBox.YesNo ("Overwrite the custom projection file?", "Overwrite?", false)
    if (flag) then
      defprj = ODB.Make("$HOME/default.prj".AsFilename)
    else
      defprj = ODB.Open("$HOME/default.prj".AsFilename)
    end
  end
  defprj.Add(aCoordSys)
  defprj.Commit
end

' Apply the projection to the selected View
aView = av.GetProject.FindDoc(aViewName)
aView.SetProjection(aPrj)
)ave");
}

TEST(GribWriteEsriAve, PolarAndMercatorLinesAndRefusals) {
  TempDir dir;
  Record r;
  std::string path = (dir / "p.ave").string();
  r.projected(20, 10, 8, 20, -130, -105, 60, 90, 90, 47625);
  ASSERT_EQ(gribWriteEsriAve(path.c_str(), &r.gds(), -105), 0);
  // The search text runs from the comment before the projection to the one after it. It therefore
  // also proves that a polar script has no parallels, no false easting and no spheroid line
  // between its reference latitude and the question about the view.
  EXPECT_NE(slurp(path).find("'Create the projection object\naPrj = Stereographic.Make(aRect)\n"
                             "aPrj.SetDescription(\"GRIB-Polar\")\naPrj.SetCentralMeridian(-105.000000)\n"
                             "aPrj.SetReferenceLatitude(90.000000)\n\n'Get the name"),
            std::string::npos);
  r.projected(10, 10, 8, 5, -80, -90, 20, 0, 0, 20000);
  ASSERT_EQ(gribWriteEsriAve(path.c_str(), &r.gds(), -90), 0);
  EXPECT_NE(slurp(path).find("aPrj = Mercator.Make(aRect)\naPrj.SetDescription(\"GRIB-Mercator\")\n"
                             "aPrj.SetCentralMeridian(-90.000000)\naPrj.SetLatitudeOfTrueScale(20.000000)\n\n"),
            std::string::npos);
  // An unsupported projection gives -2 with a message naming the type, and a path that cannot be
  // opened gives -1. Putting the type back to 10 before the second check makes the path its only
  // fault.
  r.gds().projType = 40;
  take_error_text();
  EXPECT_EQ(gribWriteEsriAve(path.c_str(), &r.gds(), 0), -2);
  EXPECT_EQ(take_error_text(),
            "ERROR: Can not handle projection yet. \nSee Grid Definition Section (sect 3) type 40\n");
  r.gds().projType = 10;
  EXPECT_EQ(gribWriteEsriAve((dir / "no/p.ave").string().c_str(), &r.gds(), 0), -1);
  take_error_text();
}

// ---- the GrADS control file --------------------------------------------------------------

TEST(GribWriteGradsCTL, NorthScannedEditionOneGridIsPlacedByItsSouthWestCell) {
  TempDir dir;
  Record r;
  // An edition-1 grid scanned from the north: lat1 is its north row.
  r.latlon(3, 2, 30.5, -100, 0.5);
  // With scan 0 the first latitude is the northern one, so the southern row is lat2 = 30, and YDEF
  // has to start there and not at 30.5. The yrev option in the expected text comes from the scan
  // argument of the call, which tells how the raster is stored.
  r.gds().scan = 0, r.gds().lat2 = 30;
  r.meta.GribVersion = 1;
  r.meta.pds1.P1 = 1230789600 + 86400 * 40 + 1800;  // Python: 2009-02-10 06:30 UTC
  // The range 0 to 10 does not hold 9.999e20, so the control file can use that as its undefined
  // value.
  r.meta.gridAttrib.max = 10, r.meta.gridAttrib.min = 0;
  std::string ctl = (dir / "g.ctl").string(), dat = (dir / "g.flt").string();
  std::string err = captured_stderr([&] { gribWriteGradsCTL(ctl.c_str(), dat.c_str(), &r.meta, &r.gds(), 0, 0, 0, 0); });
  EXPECT_EQ(err, "");
  // DSET names the raster by its last path part after a caret, which GrADS reads as relative to
  // the control file, so the pair can be moved together. The comment of the element is cut at 40
  // characters, which here ends exactly after "over".
  EXPECT_EQ(slurp(ctl),
            "DSET ^g.flt\nOPTIONS little_endian\nOPTIONS yrev\nUNDEF 999900000000000000000.000000\n"
            "TITLE GrADS control file based on GRIB2 file.\nXDEF 3 LINEAR -100.000000 0.500000\n"
            "YDEF 2 LINEAR 30.000000 0.500000\nZDEF 1 LINEAR 0 1\nTDEF 1 LINEAR 06:30Z10Feb2009 1MN\n"
            "VARS 1\nTemp 1 99 Temperature [K] with a comment well over\nENDVARS\n");
}

TEST(GribWriteGradsCTL, ProjectedGridsWarningsAndDegreeIncrements) {
  TempDir dir;
  Record r;
  r.projected(30, 10, 8, 20, -120, -95, 25, 25, 25, 12000);
  r.meta.gridAttrib.max = 2e21, r.meta.gridAttrib.min = 0;  // the range holds 9.999e20: max + 1
  std::string ctl = (dir / "l.ctl").string();
  // The raster path carries a directory here, "d/l.dat", to show that only the last part reaches
  // DSET. The expected UNDEF line has no trailing 1, since adding one to 2e21 does not change a
  // double.
  std::string err = captured_stderr([&] { gribWriteGradsCTL(ctl.c_str(), "d/l.dat", &r.meta, &r.gds(), 64, 1, 0, 0); });
  EXPECT_EQ(err, "Warning! GrADS used radEarth = 6371.2, your data used radEarth = 6371.229000\n");
  // 12 km on a 6371.229 km sphere: 12000 / (6371229 * pi / 180) degrees (Python).
  EXPECT_EQ(slurp(ctl),
            "DSET ^l.dat\n* MAJEARTH 6371.229000 (GrADS used 6371.2) \n* MINEARTH 6371.229000 (GrADS used 6371.2) \n"
            "pdef 10 8 lcc 20.000000 -120.000000 1 1 25.000000 25.000000 -95.000000 12000.000000 12000.000000\n"
            "OPTIONS big_endian\nUNDEF 2000000000000000000000.000000\n"
            "TITLE GrADS control file based on GRIB2 file.\nXDEF 10 LINEAR -120.000000 0.107915\n"
            "YDEF 8 LINEAR 20.000000 0.107915\nZDEF 1 LINEAR 0 1\nTDEF 1 LINEAR 06:00Z01Jan2009 1MN\n"
            "VARS 1\nTemp 1 99 Temperature [K] with a comment well over\nENDVARS\n");

  r.projected(10, 10, 8, 5, -80, -90, 20, 0, 0, 20000);
  // Only the flag is changed and both radii stay equal, so the warning about a spherical earth is
  // seen to follow the flag and not the axes. The radius warning appears as well, because 6371.229
  // still differs from what GrADS uses.
  r.gds().f_sphere = 0;
  // The last argument asks for the undefined value passed just before it, so UNDEF must be 5
  // whatever range the metadata gives.
  err = captured_stderr([&] { gribWriteGradsCTL(ctl.c_str(), "l.dat", &r.meta, &r.gds(), 64, 0, 5, 1); });
  EXPECT_EQ(err,
            "Warning! GrADS does not provide explicit support for a mercator grid...\n Attempting to use lambert  "
            "conformal conic, since mercator could be considered  to be one.\n"
            "Warning! GrADS used radEarth = 6371.2, your data used radEarth = 6371.229000\n"
            "Warning! GrADS used a spherical earth, your data did not.\n");
  EXPECT_NE(slurp(ctl).find("\nUNDEF 5.000000\n"), std::string::npos);

  // A polar grid whose pole is cell (5, 6): the pdef names it in whole cells.
  r.projected(20, 9, 9, 0, 0, -105, 60, 90, 90, 50000);
  // With the radius GrADS itself uses, no warning is expected, and the MAJEARTH and MINEARTH lines
  // end without the blank they have in the differing case.
  r.gds().majEarth = r.gds().minEarth = 6371.2;
  // Python/PROJ: put the pole at (5, 6) by taking cell (1, 1) 4 and 5 cells from it in stere lat_ts=60.
  auto [lonA, latA] = [&] {
    // Dividing by the 50000 m spacing gives -4 columns and -5 rows from the pole, so a first cell
    // at (1, 1) puts the pole at (5, 6). The spacing in the pdef line is in kilometres, hence
    // 50.000000.
    std::istringstream in(run_output("echo '-200000 -250000' | invproj -f %.9f +proj=stere +lat_0=90 +lat_ts=60 "
                                     "+lon_0=-105 +R=6371200 +units=m"));
    double lon, lat;
    in >> lon >> lat;
    return std::pair{lon, lat};
  }();
  r.gds().lat1 = latA, r.gds().lon1 = lonA;
  err = captured_stderr([&] { gribWriteGradsCTL(ctl.c_str(), "p.dat", &r.meta, &r.gds(), 64, 0, 0, 0); });
  EXPECT_EQ(err, "");
  std::string text = slurp(ctl);
  EXPECT_NE(text.find("* MAJEARTH 6371.200000 (GrADS used 6371.2)\n* MINEARTH 6371.200000 (GrADS used 6371.2)\n"
                      "pdef 9 9 nps 5 6 -105.000000 50.000000\n"),
            std::string::npos)
      << text;
}

// What GrADS (batch mode) says of a variable of a control file: its sizes,
// counts and range, then the undefined value and the axes as GrADS read them.
std::string grads_stat(const TempDir& dir, const std::string& ctl, const std::string& var) {
  std::string script = (dir / "stat.gs").string();
  {
    // The stream lives in its own block so that the script is flushed and closed before GrADS is
    // started on it.
    std::ofstream f(script);
    f << "'open " << ctl << "'\n'set gxout stat'\n'd " << var << "'\nsay result\n'q ctlinfo'\nsay result\n'quit'\n";
  }
  // Batch mode needs no display, and changing to the test's directory first keeps GrADS working
  // beside its files. Only lines that start with one of the six known prefixes are kept, so the
  // banner and other chatter cannot affect the comparison. The kept lines stay in the order in
  // which GrADS printed them.
  std::istringstream in(run_output("cd " + dir.str() + " && grads -blc 'run " + script + "' 2>&1"));
  std::string out;
  for (std::string line; std::getline(in, line);)
    if (line.rfind("Sizes", 0) == 0 || line.rfind("Undef count", 0) == 0 || line.rfind("Min, Max", 0) == 0 ||
        line.rfind("undef ", 0) == 0 || line.rfind("xdef ", 0) == 0 || line.rfind("ydef ", 0) == 0)
      out += line + "\n";
  return out;
}

TEST(GribWriteGradsCTL, GradsReadsTheRasterWithItsUndefinedValue) {
  TempDir dir;
  Record r;
  r.latlon(3, 2, 30, -100, 0.5);
  r.fill({1.234, 2.5, -3.456, 4.0, 7, 6.789});
  r.attrib.missManage = 2, r.attrib.missPrim = 9999.126, r.attrib.missSec = 7;
  // Scan 0 is paired with the high byte first and scan 64 with the low byte first. Each pass
  // writes a different raster file but the same g.ctl. GrADS must report the same statistics both
  // times, which holds only if the row order and the byte order in the control file agree with the
  // raster. The undefined cell is left out, so the range ends at 6.79 and not at 9999.13.
  for (uint8_t scan : {0, 64}) {
    std::string name = (dir / "g.grb").string();
    std::string err;
    err = captured_stderr([&] {
      EXPECT_EQ(gribWriteFloat(name.c_str(), r.data.data(), &r.meta, &r.attrib, scan, scan == 0, 2, 1, 0), 0);
    });
    EXPECT_EQ(err, "");
    EXPECT_EQ(grads_stat(dir, (dir / "g.ctl").string(), "Temp"),
              "Sizes = 3 2 6\nUndef count = 1  Valid count = 5\nMin, Max = -3.46 6.79\nundef 9999.13\n"
              "xdef 3 linear -100 0.5\nydef 2 linear 30 0.5\n")
        << static_cast<int>(scan);
  }
}

TEST(GribWriteGradsCTL, UnusableGridOrFileWritesNothing) {
  TempDir dir;
  Record r;
  r.latlon(2, 2, 0, 0, 1);
  r.gds().numPts = 5;
  std::string ctl = (dir / "x.ctl").string();
  std::string err = captured_stderr([&] { gribWriteGradsCTL(ctl.c_str(), "x.dat", &r.meta, &r.gds(), 64, 0, 0, 0); });
  // The control file writer prints its reason to stderr itself and leaves nothing in the error
  // buffer, which is why the buffer is checked for being empty below. This differs from the raster
  // writers, whose callers read the text from that buffer.
  EXPECT_EQ(err, "\nError was: ERROR: numPts != Nx * Ny? (5 != 2 * 2)");
  EXPECT_FALSE(std::filesystem::exists(ctl));
  EXPECT_EQ(take_error_text(), "");
  r.gds().numPts = 4;
  std::string bad = (dir / "no/x.ctl").string();
  err = captured_stderr([&] { gribWriteGradsCTL(bad.c_str(), "x.dat", &r.meta, &r.gds(), 64, 0, 0, 0); });
  EXPECT_EQ(err, "ERROR: Problems opening " + bad + " for write.\n");
}

// ---- the GrADS data cube -----------------------------------------------------------------

TEST(WriteGradsCube, NewFileAppendSeekAndDelete) {
  TempDir dir;
  Record r;
  r.latlon(2, 1, 0, 0, 1);
  std::string name = (dir / "c.grb").string();
  // One grid is two floats, so 8 bytes, and the offsets below count in bytes. The offset is passed
  // by address and changed by the call, and the lambda returns what the call left in it: the place
  // where this grid starts, not the place after it.
  auto write = [&](std::vector<double> v, int64_t offset, char f_delete) {
    r.fill(std::move(v));
    EXPECT_EQ(WriteGradsCube(name.c_str(), r.data.data(), &r.meta, &r.attrib, 64, 0, 1, &offset, f_delete), 0);
    return offset;
  };
  // The requested offset 5 is dropped because there is no file to seek in, and the call reports 0
  // instead.
  EXPECT_EQ(write({1.26, 2}, 5, 0), 0);  // no file yet: a new one from 0
  EXPECT_EQ(write({3, 4}, -1, 0), 8);    // appended: the old length
  EXPECT_EQ(write({5, 6}, 8, 0), 8);     // over the second grid; not advanced
  EXPECT_EQ(read_floats(dir / "c.dat", false), (std::vector<std::string>{"1.3", "2", "5", "6"}));
  // The delete flag wins over the append request: the old 16 bytes are gone, and the file holds
  // this grid alone, starting at 0.
  EXPECT_EQ(write({7, 8}, -1, 1), 0);
  EXPECT_EQ(read_floats(dir / "c.dat", false), (std::vector<std::string>{"7", "8"}));
  int64_t offset = 0;
  EXPECT_EQ(WriteGradsCube("dat", r.data.data(), &r.meta, &r.attrib, 64, 0, 0, &offset, 0), -1);
  EXPECT_EQ(take_error_text(), "ERROR: File dat is too short in length (it may need an extension?)");
  // The delete flag is set, so this call takes the path that makes a new file, and the absent
  // directory makes that open fail.
  EXPECT_EQ(WriteGradsCube((dir / "no/c.grb").string().c_str(), r.data.data(), &r.meta, &r.attrib, 64, 0, 0,
                           &offset, 1),
            -1);
  EXPECT_EQ(take_error_text().rfind("ERROR: Problems opening ", 0), 0u);
}

}  // namespace

namespace {

// ---- resampling onto a latitude/longitude raster ----------------------------------------

TEST(GribInterpFloat, LatLonGridOntoItselfGivesItsValuesBack) {
  TempDir dir;
  Record r;
  const int Nx = 5, Ny = 4;
  r.latlon(Nx, Ny, 30, -100, 0.5);
  std::vector<double> v;
  // Steps of 1.25 have at most two decimals, so rounding to two decimals changes nothing and the
  // values can be compared as text.
  for (int i = 0; i < Nx * Ny; ++i) v.push_back(i * 1.25);
  r.fill(v);
  std::string name = (dir / "s.xyz").string();
  // Turns a cell of the source into the text that read_floats would give for it. The index y * Nx
  // + x counts rows from the south, the order in which the Record is filled.
  auto source = [&](int x, int y) {  // 0-based cell of the source
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.6g", v[y * Nx + x]);
    return std::string(buf);
  };
  // Nearest: every cell comes back, rows from the north.
  ASSERT_EQ(gribInterpFloat(name.c_str(), r.data.data(), &r.meta, &r.attrib, 0, 0, 2, 1, 0, 1), 0);
  std::vector<std::string> want;
  for (int y = Ny - 1; y >= 0; --y)
    for (int x = 0; x < Nx; ++x) want.push_back(source(x, y));
  EXPECT_EQ(read_floats(dir / "s.flt", false), want);
  EXPECT_EQ(slurp(dir / "s.hdr"),
            "ncols 5\nnrows 4\ncellsize 0.500000\nxllcorner -100.250000\nyllcorner 29.750000\nbyteorder lsbfirst\n");
  std::string ctl = slurp(dir / "s.ctl");
  EXPECT_NE(ctl.find("DSET ^s.flt\nOPTIONS little_endian\nOPTIONS yrev\nUNDEF 999900000000000000000.000000\n"),
            std::string::npos);
  EXPECT_NE(ctl.find("XDEF 5 LINEAR -100.000000 0.500000\nYDEF 4 LINEAR 30.000000 0.500000\n"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(dir / "s.ave"));
  // Bilinear, rows from the south: the cells below the north row and west of the east column.
  ASSERT_EQ(gribInterpFloat(name.c_str(), r.data.data(), &r.meta, &r.attrib, 64, 0, 2, 0, 0, 0), 0);
  std::vector<std::string> got = read_floats(dir / "s.flt", false);
  ASSERT_EQ(got.size(), want.size());
  for (int y = 0; y < Ny - 1; ++y)
    for (int x = 0; x < Nx - 1; ++x) EXPECT_EQ(got[y * Nx + x], source(x, y)) << x << " " << y;
}

// Grid coordinates of a Lambert grid by PROJ: cell (1, 1) at lat1/lon1, Dx metres a column.
struct LambertOracle {
  // These parameters must match the grid given to Record::projected in the test that uses this:
  // both parallels and meshLat at 25, the orientation at -95 and the same sphere. As meshLat lies
  // on the standard parallel, no extra scale factor is needed.
  std::string plane = "+proj=lcc +lat_1=25 +lat_2=25 +lat_0=25 +lon_0=-95 +R=6371229 +units=m";
  double x1, y1, dx;
  TempDir dir;
  // plane is initialised before the constructor body runs, so proj_xy can use it here. x1 and y1
  // are the position of cell (1, 1) in metres.
  LambertOracle(double lat1, double lon1, double d) : dx(d) { std::tie(x1, y1) = proj_xy(plane, lon1, lat1); }
  // Adding 1 makes the result count from 1, so the first cell is exactly (1, 1), and a point half
  // a column east of it has the first coordinate 1.5. The cells are square, so dx serves for the
  // rows as well.
  std::pair<double, double> cell(double lon, double lat) const {
    auto [x, y] = proj_xy(plane, lon, lat);
    return {(x - x1) / dx + 1, (y - y1) / dx + 1};
  }
  // Many points in one run of proj.
  std::vector<std::pair<double, double>> cells(const std::vector<std::pair<double, double>>& lonlat) const {
    // cell() starts a process for each point, which would be slow for a whole raster, so the
    // points go through a file instead. The inner block closes that file before proj reads it.
    // Reading stops at the first output that is not a number, which leaves the result shorter than
    // the input; the caller compares the sizes.
    std::string input = (dir / "points").string();
    {
      std::ofstream f(input);
      for (auto [lon, lat] : lonlat) f << pair_text(lon, lat) << "\n";
    }
    std::istringstream in(run_output("proj -f %.6f " + plane + " " + input));
    std::vector<std::pair<double, double>> out;
    for (double x, y; in >> x >> y;) out.push_back({(x - x1) / dx + 1, (y - y1) / dx + 1});
    return out;
  }
};

TEST(GribInterpFloat, LambertCellsAreBilinearInGridCoordinatesAndOutsideCellsGetMaxPlusOne) {
  TempDir dir;
  Record r;
  const int Nx = 12, Ny = 10;
  r.projected(30, Nx, Ny, 30, -100, -95, 25, 25, 25, 40000);
  // A field linear in the grid coordinates: bilinear interpolation gives it exactly.
  std::vector<double> v;
  for (int y = 1; y <= Ny; ++y)
    for (int x = 1; x <= Nx; ++x) v.push_back(10 * x + y);
  r.fill(v);
  r.attrib.f_maxmin = 1, r.attrib.min = 0, r.attrib.max = 12000;
  std::string name = (dir / "l.xyz").string();
  // The range 0 to 12000 set above contains 9999, so cells outside the grid get 12001. Three
  // decimals and bilinear weights are asked for, and the values are checked against the field 10 *
  // X + Y at the position PROJ gives for each target cell.
  ASSERT_EQ(gribInterpFloat(name.c_str(), r.data.data(), &r.meta, &r.attrib, 64, 0, 3, 1, 0, 0), 0);
  std::string hdr = slurp(dir / "l.hdr");
  int ncols = static_cast<int>(header_value(hdr, "ncols")), nrows = static_cast<int>(header_value(hdr, "nrows"));
  double size = header_value(hdr, "cellsize");
  // The header holds the outer edge of the corner cell, so half a cell is added to get back to its
  // centre. Each target point is then this centre plus whole steps, in the order in which the
  // raster is stored.
  double lon1 = header_value(hdr, "xllcorner") + size / 2, lat1 = header_value(hdr, "yllcorner") + size / 2;
  // The box holds the grid's corners (PROJ) and the size is one column at (meshLat, orient).
  LambertOracle proj(30, -100, 40000);
  EXPECT_NEAR(lat1, 30, 1e-5);  // the south-west corner is the southernmost point
  auto [cx, cy] = proj.cell(-95 + size, 25);
  auto [ox, oy] = proj.cell(-95, 25);
  EXPECT_NEAR(cx - ox, 1, 0.01);  // about one source column
  std::vector<std::string> got = read_floats(dir / "l.flt", false);
  ASSERT_EQ(got.size(), static_cast<std::size_t>(ncols * nrows));
  std::vector<std::pair<double, double>> points;
  for (int row = 0; row < nrows; ++row)
    for (int col = 0; col < ncols; ++col) points.push_back({lon1 + col * size, lat1 + row * size});
  std::vector<std::pair<double, double>> grid = proj.cells(points);
  ASSERT_EQ(grid.size(), points.size());
  int inside = 0, outside = 0;
  for (int row = 0; row < nrows; ++row)
    for (int col = 0; col < ncols; ++col) {
      auto [X, Y] = grid[row * ncols + col];
      double cell = std::stod(got[row * ncols + col]);
      // A cell in the grid is compared with the field, and a cell more than a hundredth of a step
      // outside is expected to be undefined. Those in between are not judged, because rounding in
      // the header's six decimals can move them over the border. The north edge, Y equal to Ny, is
      // left out of the inside part as well.
      if (X >= 1 && X <= Nx && Y >= 1 && Y < Ny) {
        EXPECT_NEAR(cell, 10 * X + Y, 2e-3) << row << " " << col;
        ++inside;
      } else if (X < 0.99 || X > Nx + 0.01 || Y < 0.99 || Y > Ny + 0.01) {
        EXPECT_EQ(cell, 12001) << row << " " << col;
        ++outside;
      }
    }
  // Guards against a test that passes because hardly any cell fell into one of the two branches.
  EXPECT_GT(inside, 20);
  EXPECT_GT(outside, 20);
  // Unmanaged: the control file states its own undefined value, not max + 1.
  EXPECT_NE(slurp(dir / "l.ctl").find("UNDEF 999900000000000000000.000000\n"), std::string::npos);
}

TEST(GribInterpFloat, NearestWithInterpOneAndAPolarGridKeepsItsCap) {
  TempDir dir;
  Record r;
  // A polar grid centred on the pole: 9 x 9 cells of 300 km, the pole at (5, 5).
  r.projected(20, 9, 9, 0, 0, -105, 60, 90, 90, 300000);
  std::istringstream in(run_output("echo '-1200000 -1200000' | invproj -f %.10f +proj=stere +lat_0=90 +lat_ts=60 "
                                   "+lon_0=-105 +R=6371229 +units=m"));
  in >> r.gds().lon1 >> r.gds().lat1;
  std::vector<double> v;
  for (int i = 0; i < 81; ++i) v.push_back(i);
  r.fill(v);
  std::string name = (dir / "p.xyz").string();
  ASSERT_EQ(gribInterpFloat(name.c_str(), r.data.data(), &r.meta, &r.attrib, 0, 0, 1, 0, 0, 1), 0);
  std::string hdr = slurp(dir / "p.hdr");
  double size = header_value(hdr, "cellsize");
  // Centre latitude of the north row: the lower edge plus half a cell gives the centre of the
  // south row, and nrows - 1 steps lead to the top. The row may lie a little above 90, but by less
  // than one cell.
  double top = header_value(hdr, "yllcorner") + size / 2 + (header_value(hdr, "nrows") - 1) * size;
  EXPECT_GE(top, 90);  // the cap round the pole is in the raster
  EXPECT_LT(top, 90 + size);
  EXPECT_EQ(header_value(hdr, "xllcorner") + size / 2, -180);
  // The north row is the pole: nearest cell (5, 5) = index 40 everywhere along it.
  std::vector<std::string> got = read_floats(dir / "p.flt", false);
  // The values equal their index, so the result names the chosen cell. Cell (5, 5) is index 4 * 9
  // + 4 = 40. Checking the first and the last column shows that the longitude does not matter at
  // the pole.
  EXPECT_EQ(got[0], "40");
  EXPECT_EQ(got[static_cast<int>(header_value(hdr, "ncols")) - 1], "40");
  // Nearest values are source values: no cell holds a fraction.
  for (const std::string& s : got) EXPECT_EQ(s.find('.'), std::string::npos) << s;
  EXPECT_FALSE(std::filesystem::exists(dir / "p.ctl"));
}

TEST(GribInterpFloat, Refusals) {
  TempDir dir;
  Record r;
  r.latlon(2, 2, 0, 0, 1);
  r.fill({1, 2, 3, 4});
  take_error_text();
  // The checks run in order from the name to the scan, the grid and the open. A wrong point count
  // gives -3 here, where gribWriteFloat gives -1, and its text starts with a line about section 3,
  // so only that prefix is compared.
  EXPECT_EQ(gribInterpFloat("abc", r.data.data(), &r.meta, &r.attrib, 64, 0, 0, 0, 0, 0), -2);
  EXPECT_EQ(take_error_text(), "ERROR: File abc is too short in length (it may need an extension?)");
  EXPECT_EQ(gribInterpFloat((dir / "a.xyz").string().c_str(), r.data.data(), &r.meta, &r.attrib, 1, 0, 0, 0, 0, 0),
            -3);
  EXPECT_EQ(take_error_text(), "ERROR: expecting scan to be 0 or GRIB2BIT_2 not 1");
  r.gds().numPts = 3;
  EXPECT_EQ(gribInterpFloat((dir / "a.xyz").string().c_str(), r.data.data(), &r.meta, &r.attrib, 64, 0, 0, 0, 0, 0),
            -3);
  EXPECT_EQ(take_error_text().rfind("ERROR: Sect3 was not Valid.\n", 0), 0u);
  r.gds().numPts = 4;
  EXPECT_EQ(gribInterpFloat((dir / "no/a.xyz").string().c_str(), r.data.data(), &r.meta, &r.attrib, 64, 0, 0, 0, 0,
                            0),
            -2);
  take_error_text();
  // All the refusals above must leave the directory empty, so not even a raster without a header
  // may be created.
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

}  // namespace

namespace {

// ---- ecCodes-made records of both editions: GRIB1 through the edition-1 reader, the same
// messages turned into GRIB2 by ecCodes through the record reader ----------------------------

using volmar_test::grib_get;
using volmar_test::grib_points;
using volmar_test::make_grib1;
using volmar_test::Point;

// One record: the reader's metadata and its grid (scan order 0100); edition 1 through
// ReadGrib1Record, edition 2 through ReadGrib2Record.
struct GribField {
  grib_MetaData meta;
  IS_dataType IS;
  double* grid = nullptr;
  uint32_t gridLen = 0;
  // This start value stays if the file could not be opened, so a test that asserts rc == 0 cannot
  // go on with a grid that was never read.
  int rc = -100;
  std::string error;
  GribField(const std::string& path, int edition) {
    // Both structures are initialised before anything can fail, because the destructor releases
    // them whatever the reader did.
    MetaInit(&meta);
    IS_Init(&IS);
    if (std::FILE* fp = std::fopen(path.c_str(), "rb")) {
      if (edition == 1) {
        char wmo[81];
        int32_t sect0[4];
        uint32_t gribLen, wmoLen;
        int version;
        // Edition 1 takes two steps. ReadSECT0 reads the start of the message and gives sect0 and
        // the length, and ReadGrib1Record goes on from that point of the stream with these values.
        // The second call is made only if the first one succeeded.
        rc = ReadSECT0(fp, 80, 40, wmo, sect0, &gribLen, &wmoLen, &version, 0);
        if (rc >= 0) rc = ReadGrib1Record(fp, 0, &grid, &gridLen, &meta, &IS, sect0, gribLen, 0, 0);
      } else {
        int32_t f_endMsg = 1;
        LatLon lwlf{-100, 0}, uprt{-100, 0};
        rc = ReadGrib2Record(fp, 0, &grid, &gridLen, &meta, &IS, 0, 0, 0, 1, &f_endMsg, &lwlf, &uprt);
        // A separate code marks a record that was read without error but is not edition 2. Without
        // it, a conversion that left the message in edition 1 would test the wrong path and still
        // pass.
        if (rc == 0 && meta.GribVersion != 2) rc = -200;
      }
      std::fclose(fp);
    }
    // The text is taken even after success, so it can be shown by a failing ASSERT and does not
    // leak into the error checks of a later step.
    error = take_error_text();
  }
  ~GribField() {
    MetaFree(&meta);
    IS_Free(&IS);
    std::free(grid);
  }
  // The object owns the grid and the texts inside the metadata, and a copy would release them a
  // second time, so copying is ruled out.
  GribField(const GribField&) = delete;
  GribField& operator=(const GribField&) = delete;
};

// "set values={...};" of a list.
std::string values_rule(const std::vector<double>& v) {
  // Three decimals are written, so callers should use values that need no more. For example {1.5,
  // 9999} becomes "set values={1.500,9999.000};".
  std::string out = "set values={";
  char buf[32];
  for (std::size_t i = 0; i < v.size(); ++i) {
    std::snprintf(buf, sizeof buf, "%s%.3f", i ? "," : "", v[i]);
    out += buf;
  }
  return out + "};";
}

// A value as the raster's reader prints it: the single-precision float, "%.6g".
std::string as_float(double v) {
  // The raster holds single precision, so the expected value must lose the same digits before it
  // is printed. Python's "%.6g" and C's agree, which lets the two sides be compared as strings.
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.6g", static_cast<double>(static_cast<float>(v)));
  return buf;
}

// stod throws if the tool's answer does not start with a number, so a misspelt key ends the test
// instead of giving a zero.
double key(const std::string& path, const std::string& name) { return std::stod(grib_get(path, name)); }

// PROJ parameters with each {key} replaced by the message's value (grib_get).
std::string with_keys(const std::string& path, std::string plane) {
  // Each pass replaces the first brace pair left, until none remains. With a message whose
  // LaDInDegrees is 20, "+lat_ts={LaDInDegrees}" becomes "+lat_ts=20". Each opening brace needs
  // its closing one, and the plane must be filled from the same message that the grid was read
  // from.
  for (std::size_t at; (at = plane.find('{')) != std::string::npos;) {
    std::size_t end = plane.find('}', at);
    plane.replace(at, end - at + 1, grib_get(path, plane.substr(at + 1, end - at - 1)));
  }
  return plane;
}

// The sphere of edition 1 (shapeOfTheEarth 0 once turned into edition 2).
constexpr const char* kSphere1 = " +R=6367470 +units=m";

// Each check on the edition-1 message made from ecCodes' GRIB1 sample and on that message
// turned into GRIB2.
class GribExport : public testing::TestWithParam<int> {
 protected:
  TempDir dir{"volmar_export_"};
  int edition() const { return GetParam(); }
  // The message of these grib_filter rules in this test's edition, at <dir>/<name>.
  std::string make(const std::string& name, const std::string& rules, const std::string& sample = "GRIB1.tmpl") {
    // For edition 2 the GRIB1 message is first made under the name with a "1" added, such as
    // f.grb1, and its conversion gets the plain name. The tests can therefore use the same path in
    // both editions.
    std::string one = make_grib1(dir, edition() == 1 ? name : name + "1", rules, sample);
    return edition() == 1 ? one : volmar_test::grib1_to_grib2(dir, one, name);
  }
};

INSTANTIATE_TEST_SUITE_P(Editions, GribExport, testing::Values(1, 2),
                         [](const testing::TestParamInfo<int>& e) { return "Grib" + std::to_string(e.param); });

TEST_P(GribExport, LatLonRecordWithABitmapRasterHeaderGradsAndResampledOntoItself) {
  // 5 x 4 cells of 0.5 degree, one missing value. Edition 1 scans rows from the north (the
  // sample's scan); edition 2 from the south, the only scan its reader takes.
  const int Nx = 5, Ny = 4, kMissingAt = 7;
  const bool north = edition() == 1;
  std::vector<double> v;
  for (int k = 0; k < Nx * Ny; ++k)
    v.push_back(k == kMissingAt ? 9999 : std::round(1000 * (10 * std::sin(0.7 * k) + 0.37 * k)) / 1000);
  std::string path = make(
      "f.grb",
      std::string("set centre=7; set table2Version=2; set indicatorOfParameter=11; set Ni=5; set Nj=4;"
                  "set dataDate=20090101; set dataTime=600; set indicatorOfUnitOfTimeRange=1; set P1=6;") +
          (north ? "set latitudeOfFirstGridPointInDegrees=40; set latitudeOfLastGridPointInDegrees=38.5;"
                 : "set jScansPositively=1; set latitudeOfFirstGridPointInDegrees=38.5;"
                   "set latitudeOfLastGridPointInDegrees=40;") +
          "set longitudeOfFirstGridPointInDegrees=-100; set longitudeOfLastGridPointInDegrees=-98;"
          "set iDirectionIncrementInDegrees=0.5; set jDirectionIncrementInDegrees=0.5;"
          "set bitsPerValue=24; set decimalScaleFactor=3; set bitmapPresent=1; set missingValue=9999;" +
          values_rule(v));
  GribField f(path, edition());
  ASSERT_EQ(f.rc, 0) << f.error;
  ASSERT_EQ(grib_get(path, "jScansPositively"), north ? "0" : "1");
  ASSERT_EQ(grib_get(path, "bitmapPresent"), "1");
  // The raster written from the north: grib_get_data's points row by row from the north; the
  // missing cell is the reader's 9999.
  std::vector<Point> points = grib_points(path, "-m 9999");
  ASSERT_EQ(points.size(), v.size());
  // The sort must be stable: points of one row share a latitude, and their order from west to east
  // has to survive. It changes nothing for edition 1 and turns the rows round for edition 2.
  std::stable_sort(points.begin(), points.end(), [](const Point& a, const Point& b) { return a.lat > b.lat; });
  std::vector<std::string> want;
  double lo = INFINITY, hi = -INFINITY;
  for (const Point& p : points) {
    // The same rounding as the raster's, half upwards at the third decimal. The missing value has
    // to stay out of the range below, because GrADS reports its minimum and maximum without
    // undefined cells.
    want.push_back(as_float(std::floor(p.value * 1000 + 0.5) / 1000));  // 3 decimals
    if (p.value != 9999) lo = std::fmin(lo, p.value), hi = std::fmax(hi, p.value);
  }
  const int missingAt = static_cast<int>(std::find(want.begin(), want.end(), "9999") - want.begin());
  // Position 7 is row 1, column 2. Counted from the north it stays 7 for edition 1; for edition 2
  // the rows are turned round and it becomes (3 - 1) * 5 + 2 = 12.
  EXPECT_EQ(missingAt, north ? kMissingAt : (Ny - 1 - kMissingAt / Nx) * Nx + kMissingAt % Nx);
  std::string name = (dir / "f.grb").string();
  std::string err = captured_stderr([&] {
    EXPECT_EQ(gribWriteFloat(name.c_str(), f.grid, &f.meta, &f.meta.gridAttrib, 0, 1, 3, 1, 0), 0);
  });
  EXPECT_EQ(err, "");  // GrADS takes a lat/lon grid as it is: no warning
  EXPECT_EQ(read_floats(dir / "f.flt", true), want);
  // Placed by its south-west cell: the southern row's latitude (grib_get), half a cell out.
  // The message's own longitude (GRIB2: 0 .. 360).
  double d = key(path, "iDirectionIncrementInDegrees"), lon1 = key(path, "longitudeOfFirstGridPointInDegrees");
  double south =
      std::fmin(key(path, "latitudeOfFirstGridPointInDegrees"), key(path, "latitudeOfLastGridPointInDegrees"));
  // Builds the expected header for a given western cell centre and byte order, so one text serves
  // both the direct raster and the resampled one. The southern edge is 38.5 - 0.25 = 38.25 in both
  // editions.
  auto header = [&](double west, const char* order) {
    char hdr[256];
    std::snprintf(hdr, sizeof hdr,
                  "ncols %d\nnrows %d\ncellsize %f\nxllcorner %f\nyllcorner %f\nnodata_value 9999.000000\n"
                  "byteorder %s\n",
                  static_cast<int>(key(path, "Ni")), static_cast<int>(key(path, "Nj")), d, west - d / 2,
                  south - d / 2, order);
    return std::string(hdr);
  };
  EXPECT_EQ(slurp(dir / "f.hdr"), header(lon1, "msbfirst"));
  // GrADS reads the raster through the control file: the same counts, range, undefined value and axes.
  char stat[256];
  std::snprintf(stat, sizeof stat,
                "Sizes = 5 4 20\nUndef count = 1  Valid count = 19\nMin, Max = %g %g\nundef 9999\n"
                "xdef 5 linear %g 0.5\nydef 4 linear %g 0.5\n",
                static_cast<double>(static_cast<float>(lo)), static_cast<double>(static_cast<float>(hi)), lon1, south);
  EXPECT_EQ(grads_stat(dir, (dir / "f.ctl").string(), f.meta.element), stat);
  // Its time: edition 1 the forecast's (the validity time), edition 2 the reference time, by Python.
  std::string date = grib_get(path, edition() == 1 ? "validityDate" : "dataDate");
  std::string time = grib_get(path, edition() == 1 ? "validityTime" : "dataTime");
  // zfill(4) is needed because a time of six o'clock comes back from the tool as 600, and strptime
  // wants 0600. The fixed strings asserted below make sure the oracle itself is right: P1 is six
  // hours, so edition 1 shows 12:00 and edition 2 shows 06:00.
  std::string tdef = run_output("python3 -c \"import datetime,sys; print(datetime.datetime.strptime("
                                "sys.argv[1] + sys.argv[2].zfill(4), '%Y%m%d%H%M').strftime("
                                "'TDEF 1 LINEAR %H:%MZ%d%b%Y 1MN'))\" " + date + " " + time);
  ASSERT_EQ(tdef, edition() == 1 ? "TDEF 1 LINEAR 12:00Z01Jan2009 1MN\n" : "TDEF 1 LINEAR 06:00Z01Jan2009 1MN\n");
  EXPECT_NE(slurp(dir / "f.ctl").find(tdef), std::string::npos) << slurp(dir / "f.ctl");

  // Resampled onto itself (nearest): the same cells and the same header, longitudes from -180.
  std::string again = (dir / "r.xyz").string();
  ASSERT_EQ(gribInterpFloat(again.c_str(), f.grid, &f.meta, &f.meta.gridAttrib, 0, 0, 3, 0, 0, 1), 0);
  EXPECT_EQ(read_floats(dir / "r.flt", false), want);
  // A longitude of 260 becomes -100 here, so the expected edge is -100.25, while the direct raster
  // kept the message's own 259.75.
  EXPECT_EQ(slurp(dir / "r.hdr"), header(lon1 > 180 ? lon1 - 360 : lon1, "lsbfirst"));
  // Bilinear: every cell below the north row and west of the east column comes back within
  // rounding; the missing cell stays missing (cells next to it may go either way).
  ASSERT_EQ(gribInterpFloat(again.c_str(), f.grid, &f.meta, &f.meta.gridAttrib, 0, 0, 3, 0, 0, 0), 0);
  std::vector<std::string> got = read_floats(dir / "r.flt", false);
  ASSERT_EQ(got.size(), want.size());
  const int mx = missingAt % Nx, my = missingAt / Nx;
  // The raster starts in the north, so row 0 is the north row, and leaving it out means starting
  // at 1. The loop ends before the last column for the same reason in the other direction.
  for (int row = 1; row < Ny; ++row)
    for (int col = 0; col < Nx - 1; ++col) {
      int k = row * Nx + col;
      if (k == missingAt) {
        EXPECT_EQ(got[k], "9999");
      } else if (std::abs(col - mx) > 1 || std::abs(row - my) > 1) {
        EXPECT_NEAR(std::stod(got[k]), std::stod(want[k]), 1.5e-3) << row << " " << col;
      }
    }
}

TEST_P(GribExport, ProjectedRecordsHeadersAgreeWithProjOnTheirKeys) {
  struct Case {
    const char* what;
    std::string rules;
    const char* sample;
    int points;
    std::string gridPlane, scriptPlane;  // with the message's keys put in below
    const char* scriptLine;
  };
  const std::string k0100 = "set scanningMode=64;";
  const Case cases[] = {
      {"polar",
       "set Nx=5; set Ny=4; set DxInMetres=60000; set DyInMetres=60000; set orientationOfTheGridInDegrees=255;",
       "polar_stereographic_sfc_grib1.tmpl", 20,
       "+proj=stere +lat_0=90 +lat_ts=60 +lon_0={orientationOfTheGridInDegrees}",
       "+proj=stere +lat_0=90 +lat_ts=90 +lon_0={orientationOfTheGridInDegrees}",
       "aPrj.SetCentralMeridian(-105.000000)\naPrj.SetReferenceLatitude(90.000000)\n"},
      {"Lambert",
       "set gridType=\"lambert\"; set Nx=4; set Ny=3; set Latin1InDegrees=25; set Latin2InDegrees=50;"
       "set LoVInDegrees=265; set DxInMetres=40000; set DyInMetres=40000;"
       "set latitudeOfFirstGridPointInDegrees=20; set longitudeOfFirstGridPointInDegrees=240;",
       "GRIB1.tmpl", 12,
       "+proj=lcc +lat_1={Latin1InDegrees} +lat_2={Latin2InDegrees} +lat_0={Latin1InDegrees} +lon_0={LoVInDegrees}",
       "+proj=lcc +lat_1={Latin1InDegrees} +lat_2={Latin2InDegrees} +lat_0={Latin1InDegrees} +lon_0={LoVInDegrees}",
       "aPrj.SetReferenceLatitude(25.000000)\naPrj.SetLowerStandardParallel(25.000000)\n"
       "aPrj.SetUpperStandardParallel(50.000000)\n"},
      // The message carries no orientation for Mercator: the plane's meridian 0 is the reader's.
      {"Mercator",
       "set gridType=\"mercator\"; set Ni=4; set Nj=3; set LaDInDegrees=20; set DiInMetres=100000;"
       "set DjInMetres=100000; set latitudeOfFirstGridPointInDegrees=10;"
       "set longitudeOfFirstGridPointInDegrees=100; set latitudeOfLastGridPointInDegrees=11.8;"
       "set longitudeOfLastGridPointInDegrees=102.8;",
       "GRIB1.tmpl", 12, "+proj=merc +lat_ts={LaDInDegrees} +lon_0=0", "+proj=merc +lat_ts={LaDInDegrees} +lon_0=0",
       "aPrj.SetCentralMeridian(0.000000)\naPrj.SetLatitudeOfTrueScale(20.000000)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<double> v;
    for (int k = 0; k < c.points; ++k) v.push_back(k * 1.5);
    std::string path = make("m.grb", c.rules + k0100 + values_rule(v), c.sample);
    // Fills the plane from the message under test, so the oracle uses the orientation and the
    // parallels as they were stored and not as they were asked for in the rules.
    auto fill = [&](const std::string& plane) { return with_keys(path, plane) + kSphere1; };
    GribField f(path, edition());
    ASSERT_EQ(f.rc, 0) << f.error;
    ASSERT_EQ(gribWriteFloat(path.c_str(), f.grid, &f.meta, &f.meta.gridAttrib, 64, 0, 1, 0, 0), 0)
        << take_error_text();
    // Mercator messages name their steps Di and Dj, the other two grids Dx and Dy, so the key has
    // to be chosen by the case.
    bool mercator = std::string(c.what) == "Mercator";
    double dx = key(path, mercator ? "DiInMetres" : "DxInMetres");
    double dy = key(path, mercator ? "DjInMetres" : "DyInMetres");
    // The first point is taken from the message as well, because its stored latitude and longitude
    // are rounded and may differ from the ones in the rules. Scanning mode 64 makes it the
    // south-west cell.
    Point first = grib_points(path).at(0);  // cell (1, 1): rows northward
    expect_header(slurp(dir / "m.hdr"),
                  proj_header(fill(c.gridPlane), fill(c.scriptPlane), first.lat, first.lon, dx, dy));
    std::string script = slurp(dir / "m.ave");
    EXPECT_NE(script.find(c.scriptLine), std::string::npos) << script;
    EXPECT_NE(script.find("  aSphere.SetMajorAndMinorAxes(6367470.000000,6367470.000000)\n"), std::string::npos);
  }
}

TEST_P(GribExport, ProjectedRecordsResampledAgainstAPythonBilinearOverGribGetData) {
  const int Nx = 12, Ny = 10;
  struct Case {
    const char* what;
    std::string rules;
    std::string plane;  // with the message's keys put in below
    const char *dxKey, *dyKey;
    int inside, outside;  // at least so many target cells inside and outside the grid
  };
  const Case cases[] = {
      {"Lambert",
       "set gridType=\"lambert\"; set Nx=12; set Ny=10; set Latin1InDegrees=25; set Latin2InDegrees=50;"
       "set LoVInDegrees=265; set DxInMetres=40000; set DyInMetres=40000;",
       "+proj=lcc +lat_1={Latin1InDegrees} +lat_2={Latin2InDegrees} +lat_0={Latin1InDegrees} +lon_0={LoVInDegrees}",
       "DxInMetres", "DyInMetres", 60, 20},
      // The last point where PROJ puts cell (12, 10) on the cylinder true at 20.
      {"Mercator",
       "set gridType=\"mercator\"; set Ni=12; set Nj=10; set LaDInDegrees=20; set DiInMetres=40000;"
       "set DjInMetres=40000; set latitudeOfLastGridPointInDegrees=32.94;"
       "set longitudeOfLastGridPointInDegrees=254.213;",
       "+proj=merc +lat_ts={LaDInDegrees} +lon_0=0", "DiInMetres", "DjInMetres", 60, 0},
  };
  // Not bilinear within a cell (x squared), so the weights are checked, not only the corners.
  std::vector<double> v;
  for (int y = 0; y < Ny; ++y)
    for (int x = 0; x < Nx; ++x) v.push_back(100 + 3 * x + 2 * y + 0.5 * x * y - 0.2 * x * x);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string path = make("l.grb", c.rules +
                                         "set scanningMode=64; set latitudeOfFirstGridPointInDegrees=30;"
                                         "set longitudeOfFirstGridPointInDegrees=250; set bitsPerValue=24;"
                                         "set decimalScaleFactor=3;" +
                                         values_rule(v));
    GribField f(path, edition());
    ASSERT_EQ(f.rc, 0) << f.error;
    std::string name = (dir / "l.xyz").string();
    ASSERT_EQ(gribInterpFloat(name.c_str(), f.grid, &f.meta, &f.meta.gridAttrib, 64, 0, 3, 0, 0, 0), 0)
        << take_error_text();
    std::string hdr = slurp(dir / "l.hdr");
    int ncols = static_cast<int>(header_value(hdr, "ncols")), nrows = static_cast<int>(header_value(hdr, "nrows"));
    double size = header_value(hdr, "cellsize");
    double lon0 = header_value(hdr, "xllcorner") + size / 2, lat0 = header_value(hdr, "yllcorner") + size / 2;
    // The target cells where the header puts them, rows from the south.
    std::string targets = (dir / "targets").string();
    {
      // The block closes the file before proj reads it. The points are written row by row from the
      // south, the order of a raster written with scan 64, so the results can be compared by
      // index.
      std::ofstream t(targets);
      for (int row = 0; row < nrows; ++row)
        for (int col = 0; col < ncols; ++col) t << pair_text(lon0 + col * size, lat0 + row * size) << "\n";
    }
    // Python: the message's points and the targets in the grid's plane (PROJ), then bilinear weights
    // on the lattice of the first point and the message's Dx; "out" off the lattice, "edge" on its last row
    // or column.
    std::string plane = with_keys(path, c.plane) + kSphere1;
    std::string script = (dir / "bilinear.py").string();
    // The temporary stream is closed at the end of this statement, so the script is complete
    // before Python runs it. In it, i and j count from 0: for i = 3.25 and j = 2.5 on 12 columns
    // the four corners are 27, 28, 39 and 40, with weights 0.25 and 0.5. Points up to a hundredth
    // of a step beyond the border count as "edge", and further ones as "out".
    std::ofstream(script) << R"py(import sys
grid = [tuple(map(float, l.split())) for l in open(sys.argv[1]) if l.strip()]
nx, ny, dx, dy = int(sys.argv[3]), int(sys.argv[4]), float(sys.argv[5]), float(sys.argv[6])
x0, y0 = grid[0][0], grid[0][1]
v = [p[2] for p in grid]
for l in open(sys.argv[2]):
    x, y = map(float, l.split())
    i, j = (x - x0) / dx, (y - y0) / dy
    if i < -0.01 or j < -0.01 or i > nx - 0.99 or j > ny - 0.99:
        print("out"); continue
    if i < 1e-6 or j < 1e-6 or i > nx - 1 - 1e-6 or j > ny - 1 - 1e-6:
        print("edge"); continue
    a, b = int(i), int(j)
    fx, fy = i - a, j - b
    t1 = (1 - fx) * v[b * nx + a] + fx * v[b * nx + a + 1]
    t2 = (1 - fx) * v[(b + 1) * nx + a] + fx * v[(b + 1) * nx + a + 1]
    print("%.6f" % (t1 + fy * (t2 - t1)))
)py";
    std::string gridxy = (dir / "grid.xy").string(), targetxy = (dir / "targets.xy").string();
    // tail drops the heading line of grib_get_data. The points come as latitude then longitude, so
    // proj needs -r, and it passes the value after them through, which gives the three columns the
    // script reads. The targets in the next command are already longitude first and need no -r.
    run_output("grib_get_data -L '%.6f %.6f' -F '%.10g' " + path + " | tail -n +2 | proj -r -f %.6f " + plane + " > " +
               gridxy);
    run_output("proj -f %.6f " + plane + " " + targets + " > " + targetxy);
    std::istringstream py(run_output("python3 " + script + " " + gridxy + " " + targetxy + " " + std::to_string(Nx) +
                                     " " + std::to_string(Ny) + " " + grib_get(path, c.dxKey) + " " +
                                     grib_get(path, c.dyKey)));
    std::vector<std::string> want;
    for (std::string w; py >> w;) want.push_back(w);
    std::vector<std::string> got = read_floats(dir / "l.flt", false);
    ASSERT_EQ(want.size(), static_cast<std::size_t>(ncols * nrows));
    ASSERT_EQ(got.size(), want.size());
    int inside = 0, outside = 0;
    for (std::size_t k = 0; k < got.size(); ++k) {
      // On the last row or column, rounding decides whether a cell is still inside, so both a
      // value and the undefined number are accepted.
      if (want[k] == "edge") continue;
      if (want[k] == "out") {
        EXPECT_EQ(got[k], "9999") << k;  // unmanaged, 9999 outside the range
        ++outside;
      } else {
        EXPECT_NEAR(std::stod(got[k]), std::stod(want[k]), 1.5e-3) << k;
        ++inside;
      }
    }
    EXPECT_GT(inside, c.inside);
    // The Mercator minimum is 0, because rows and columns there follow parallels and meridians:
    // the latitude/longitude box fits the grid and need not have cells outside it. The cone's grid
    // is curved in that box, so it must have some.
    EXPECT_GE(outside, c.outside);
  }
}

TEST_P(GribExport, PolarRecordRoundThePoleKeepsItsCap) {
  // 9 x 9 cells of 300 km round the pole: cell (1, 1) four cells south-west of it (PROJ).
  std::istringstream in(run_output("echo '-1200000 -1200000' | invproj -f %.6f +proj=stere +lat_0=90 +lat_ts=60 "
                                   "+lon_0=-105" + std::string(kSphere1)));
  double lon1, lat1;
  in >> lon1 >> lat1;
  std::vector<double> v;
  for (int k = 0; k < 81; ++k) v.push_back(k);
  char rules[512];
  // The position is written with three decimals, so the pole is only nearly at a cell centre,
  // which is enough for a nearest-cell check. Adding 360 keeps the longitude positive: the corner
  // lies at -150 degrees and is written as 210.000.
  std::snprintf(rules, sizeof rules,
                "set Nx=9; set Ny=9; set DxInMetres=300000; set DyInMetres=300000; set scanningMode=64;"
                "set orientationOfTheGridInDegrees=255; set latitudeOfFirstGridPointInDegrees=%.3f;"
                "set longitudeOfFirstGridPointInDegrees=%.3f;",
                lat1, lon1 + 360);
  std::string path = make("p.grb", rules + values_rule(v), "polar_stereographic_sfc_grib1.tmpl");
  GribField f(path, edition());
  ASSERT_EQ(f.rc, 0) << f.error;
  std::string name = (dir / "p.xyz").string();
  ASSERT_EQ(gribInterpFloat(name.c_str(), f.grid, &f.meta, &f.meta.gridAttrib, 0, 0, 1, 0, 0, 1), 0)
      << take_error_text();
  std::string hdr = slurp(dir / "p.hdr");
  double size = header_value(hdr, "cellsize");
  int ncols = static_cast<int>(header_value(hdr, "ncols"));
  double top = header_value(hdr, "yllcorner") + size / 2 + (header_value(hdr, "nrows") - 1) * size;
  EXPECT_GE(top, 90);  // the cap round the pole is in the raster
  EXPECT_LT(top, 90 + size);
  EXPECT_EQ(header_value(hdr, "xllcorner") + size / 2, -180);
  // The north row is the pole: the message point nearest to it (grib_get_data) all along.
  Point nearest{-90, 0, 0};
  for (const Point& p : grib_points(path))
    if (p.lat > nearest.lat) nearest = p;
  std::vector<std::string> got = read_floats(dir / "p.flt", false);
  ASSERT_GE(got.size(), static_cast<std::size_t>(ncols));
  for (int col = 0; col < ncols; ++col) EXPECT_EQ(got[col], as_float(nearest.value)) << col;
}

}  // namespace

namespace {

// ---- ecCodes-made GRIB2 messages of its own grid forms, through the record reader ----------

class Grib2Export : public testing::Test {
 protected:
  TempDir dir{"volmar_export2_"};
};

TEST_F(Grib2Export, GridsOfEditionTwoRasterWithABitmapAndHeadersAgreeWithGribGetAndProj) {
  struct Case {
    const char* what;
    const char* keys;
    int n;
    const char* sample;
    std::string gridPlane, scriptPlane;  // "" for a lat/lon grid
    const char* dxKey;
  };
  const std::string sphere = " +R=6371229 +units=m";  // shapeOfTheEarth 6
  // In the Lambert case the steps are given at 50 degrees, which is one of the standard parallels,
  // so the scale there is 1 and the plane needs no k_0. The last case crosses Greenwich with the
  // longitudes 350, 353, 356, 359 and 2, and its two steps differ on purpose.
  const Case cases[] = {
      {"polar, true at 60",
       "Nx=5,Ny=4,LaDInDegrees=60,orientationOfTheGridInDegrees=255,DxInMetres=50000,DyInMetres=50000,"
       "latitudeOfFirstGridPointInDegrees=30,longitudeOfFirstGridPointInDegrees=240",
       20, "polar_stereographic_sfc_grib2.tmpl", "+proj=stere +lat_0=90 +lat_ts=60 +lon_0=-105",
       "+proj=stere +lat_0=90 +lat_ts=90 +lon_0=-105", "DxInMetres"},
      {"Lambert 30/50, Dx at 50",
       "gridType=lambert,Nx=5,Ny=4,Latin1InDegrees=30,Latin2InDegrees=50,LaDInDegrees=50,LoVInDegrees=265,"
       "DxInMetres=40000,DyInMetres=40000,latitudeOfFirstGridPointInDegrees=20,"
       "longitudeOfFirstGridPointInDegrees=240,latitudeOfSouthernPoleInDegrees=-90,"
       "longitudeOfSouthernPoleInDegrees=0",
       20, "GRIB2.tmpl", "+proj=lcc +lat_1=30 +lat_2=50 +lat_0=30 +lon_0=-95",
       "+proj=lcc +lat_1=30 +lat_2=50 +lat_0=30 +lon_0=-95", "DxInMetres"},
      {"Mercator, true at 20",
       "gridType=mercator,Ni=4,Nj=3,LaDInDegrees=20,DiInMetres=100000,DjInMetres=100000,"
       "latitudeOfFirstGridPointInDegrees=10,longitudeOfFirstGridPointInDegrees=100,"
       "latitudeOfLastGridPointInDegrees=11.8,longitudeOfLastGridPointInDegrees=102.8",
       12, "GRIB2.tmpl", "+proj=merc +lat_ts=20 +lon_0=0", "+proj=merc +lat_ts=20 +lon_0=0", "DiInMetres"},
      {"lat/lon from 350",
       "Ni=5,Nj=3,latitudeOfFirstGridPointInDegrees=30,longitudeOfFirstGridPointInDegrees=350,"
       "latitudeOfLastGridPointInDegrees=31,longitudeOfLastGridPointInDegrees=2,"
       "iDirectionIncrementInDegrees=3,jDirectionIncrementInDegrees=0.5",
       15, "GRIB2.tmpl", "", "", "iDirectionIncrementInDegrees"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Values k * 1.5 behind a bitmap, cell 6 missing.
    std::string def = volmar_test::make_grib2(dir, "def.grib2", c.keys, 0, c.sample);
    std::vector<double> v;
    for (int k = 0; k < c.n; ++k) v.push_back(k == 6 ? 9999 : k * 1.5);
    std::string path = (dir / "f.grib2").string(), rules = (dir / "f.rules").string();
    // The temporary stream is closed at the end of the statement, before grib_filter reads the
    // rules. The values are multiples of 1.5, so one decimal and 16 bits hold them exactly, apart
    // from the cell marked as missing.
    std::ofstream(rules) << "set bitmapPresent=1; set missingValue=9999; set bitsPerValue=16;"
                         << "set decimalScaleFactor=1;" << values_rule(v) << "\nwrite;\n";
    // The message is made in two steps: first the grid, then this filter adds the bitmap and the
    // values. Any output, including errors sent to stdout by the redirection, fails the test here
    // and not later in the reader.
    ASSERT_EQ(run_output("grib_filter -o " + path + " " + rules + " " + def + " 2>&1"), "");
    ASSERT_EQ(grib_get(path, "bitmapPresent"), "1");
    GribField f(path, 2);
    ASSERT_EQ(f.rc, 0) << f.error;
    std::string name = (dir / "f.grb").string();
    ASSERT_EQ(gribWriteFloat(name.c_str(), f.grid, &f.meta, &f.meta.gridAttrib, 64, 0, 1, 0, 0), 0)
        << take_error_text();
    // The raster from the south is the message's own order: grib_get_data's values, 9999 missing.
    std::vector<Point> points = grib_points(path, "-m 9999");
    ASSERT_EQ(points.size(), v.size());
    std::vector<std::string> want;
    for (const Point& p : points) want.push_back(as_float(std::floor(p.value * 10 + 0.5) / 10));
    // Confirms that the oracle sees the missing cell at the index where it was put, before the two
    // rasters are compared.
    EXPECT_EQ(want[6], "9999");
    EXPECT_EQ(read_floats(dir / "f.tlf", false), want);
    std::string text = slurp(dir / "f.hdr");
    EXPECT_NE(text.find("nodata_value 9999.000000\n"), std::string::npos) << text;
    const Point& first = points[0];  // cell (1, 1): rows northward
    double dx = key(path, c.dxKey);
    if (c.gridPlane.empty()) {
      double dy = key(path, "jDirectionIncrementInDegrees");
      EXPECT_NEAR(header_value(text, "cellsize"), dx, 1e-6);
      // The longitude is kept as the message has it, so the edge is 350 - 1.5 = 348.5 and not a
      // negative number. The lower edge is 30 - 1.5 = 28.5.
      EXPECT_NEAR(header_value(text, "xllcorner"), key(path, "longitudeOfFirstGridPointInDegrees") - dx / 2, 1e-6);
      EXPECT_NEAR(header_value(text, "yllcorner"), first.lat - dx / 2, 1e-6);
      EXPECT_NE(dy, dx);  // one cellsize: both half-cell offsets use the column step
      continue;
    }
    // The column step is passed for both directions, as the projected messages here have equal
    // steps. In the polar case 50000 m true at 60 degrees must come out as a cell size of about
    // 53590 m in the script's plane.
    expect_header(text, proj_header(c.gridPlane + sphere, c.scriptPlane + sphere, first.lat, first.lon, dx, dx));
  }
}

}  // namespace
