// The map layer: grid definitions from ecCodes-made messages mapped against
// grib_get_data, edition-1 scan modes, sub-grids, the date line and interpolation.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "grib_fixture.hpp"
#include "gridded_support.hpp"
#include "volmar/grid_map.h"

namespace {

using volmar_test::make_grib2;
using volmar_test::Meta;
using volmar_test::read_sections;
using volmar_test::run_output;
using volmar_test::take_error_text;

struct Position {
  double lat, lon;
};

// The latitude and longitude of every value, in message order, as grib_get_data prints them.
std::vector<Position> grib_positions(const std::string& path) {
  std::istringstream in(run_output("grib_get_data -L '%.6f %.6f' " + path + " 2>&1"));
  std::string header;
  std::getline(in, header);
  std::vector<Position> out;
  double lat, lon, value;
  while (in >> lat >> lon >> value) out.push_back({lat, lon});
  return out;
}

double lon_difference(double a, double b) { return cperiodic(a - b, -180, 180); }

constexpr const char* kPolar = "polar_stereographic_sfc_grib2.tmpl";

struct Fixture {
  const char* name;
  const char* keys;
  int n;
  const char* sample;
};

// Every projection the map layer knows, scan 0100, exactly Nx * Ny values.
const Fixture kFixtures[] = {
    {"north polar", "Nx=5,Ny=4,LaDInDegrees=60,orientationOfTheGridInDegrees=255,DxInMetres=50000,"
                    "DyInMetres=60000,latitudeOfFirstGridPointInDegrees=30,longitudeOfFirstGridPointInDegrees=240",
     20, kPolar},
    {"south polar", "Nx=4,Ny=3,projectionCentreFlag=128,LaDInDegrees=-60,orientationOfTheGridInDegrees=-105,"
                    "DxInMetres=80000,DyInMetres=80000,latitudeOfFirstGridPointInDegrees=-55,"
                    "longitudeOfFirstGridPointInDegrees=250",
     12, kPolar},
    {"Lambert, WGS84", "shapeOfTheEarth=5,gridType=lambert,Nx=5,Ny=4,Latin1InDegrees=25,Latin2InDegrees=50,"
                       "LaDInDegrees=25,LoVInDegrees=265,DxInMetres=40000,DyInMetres=40000,"
                       "latitudeOfFirstGridPointInDegrees=20,longitudeOfFirstGridPointInDegrees=240,"
                       "latitudeOfSouthernPoleInDegrees=-90,longitudeOfSouthernPoleInDegrees=0",
     20, "GRIB2.tmpl"},
    {"Lambert tangent", "gridType=lambert,Nx=4,Ny=3,Latin1InDegrees=40,Latin2InDegrees=40,LaDInDegrees=40,"
                        "LoVInDegrees=10,DxInMetres=100000,DyInMetres=100000,latitudeOfFirstGridPointInDegrees=35,"
                        "longitudeOfFirstGridPointInDegrees=0,latitudeOfSouthernPoleInDegrees=-90,"
                        "longitudeOfSouthernPoleInDegrees=0",
     12, "GRIB2.tmpl"},
    {"Mercator", "gridType=mercator,Ni=4,Nj=3,LaDInDegrees=20,orientationOfTheGridInDegrees=0,DiInMetres=100000,"
                 "DjInMetres=100000,latitudeOfFirstGridPointInDegrees=10,longitudeOfFirstGridPointInDegrees=100,"
                 "latitudeOfLastGridPointInDegrees=11.8,longitudeOfLastGridPointInDegrees=102.8",
     12, "GRIB2.tmpl"},
    {"lat/lon", "Ni=5,Nj=3,latitudeOfFirstGridPointInDegrees=30,longitudeOfFirstGridPointInDegrees=350,"
                "latitudeOfLastGridPointInDegrees=31,longitudeOfLastGridPointInDegrees=2,"
                "iDirectionIncrementInDegrees=3,jDirectionIncrementInDegrees=0.5",
     15, "GRIB2.tmpl"},
};

class MapFixtures : public testing::Test {
 protected:
  volmar_test::TempDir dir{"volmar_gridmap_"};
};

TEST_F(MapFixtures, EveryCellAgreesWithEcCodes) {
  for (const Fixture& f : kFixtures) {
    SCOPED_TRACE(f.name);
    std::string path = make_grib2(dir, "f.grib2", f.keys, f.n, f.sample);
    volmar_test::Sections s = read_sections(path);
    Meta meta;
    ASSERT_EQ(meta.parse(s), 0) << take_error_text();
    const gdsType& g = meta.m.gds;
    ASSERT_EQ(GDSValid(&g), 0);
    myMaparam map{};
    SetMapParam(&map, &g);
    std::vector<Position> want = grib_positions(path);
    ASSERT_EQ(static_cast<int>(want.size()), g.Nx * g.Ny);
    for (int k = 0; k < g.Nx * g.Ny; ++k) {
      double x = k % g.Nx + 1, y = k / g.Nx + 1, lat, lon;
      myCxy2ll(&map, x, y, &lat, &lon);
      EXPECT_NEAR(lat, want[k].lat, 1e-5) << x << "," << y;
      EXPECT_NEAR(lon_difference(lon, want[k].lon), 0, 1e-5) << x << "," << y;
      EXPECT_GE(lon, -180);
      EXPECT_LE(lon, 180);
      double bx, by;
      myCll2xy(&map, lat, lon, &bx, &by);
      EXPECT_NEAR(bx, x, 1e-6);
      EXPECT_NEAR(by, y, 1e-6);
    }
  }
}

// An edition-1 definition of the same grid under another scan mode names another
// first point (and, for lat/lon, other corners); every cell of the grid the
// reader returns in scan order 0100 must still map to the same place.
TEST_F(MapFixtures, EditionOneScanModesMapLikeScan64) {
  for (int projected = 0; projected < 2; ++projected) {
    const Fixture& f = projected ? kFixtures[0] : kFixtures[5];
    SCOPED_TRACE(f.name);
    std::string path = make_grib2(dir, "f.grib2", f.keys, f.n, f.sample);
    volmar_test::Sections s = read_sections(path);
    Meta meta;
    ASSERT_EQ(meta.parse(s), 0) << take_error_text();
    const gdsType g64 = meta.m.gds;
    myMaparam m64{};
    SetMapParam(&m64, &g64);
    auto at = [&](double x, double y) {
      Position p;
      myCxy2ll(&m64, x, y, &p.lat, &p.lon);
      return p;
    };
    const double W = 1, E = g64.Nx, S = 1, N = g64.Ny;
    struct Case { int scan; double first_x, first_y, last_x, last_y; };
    const Case cases[] = {
        {0, W, N, E, S},    // rows run south: the first point is the north-west corner
        {128, E, N, W, S},  // and westward: north-east
        {192, E, S, W, N},  // westward, rows north: south-east
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.scan);
      gdsType g = g64;
      g.scan = static_cast<uint8_t>(c.scan);
      Position first = at(c.first_x, c.first_y), last = at(c.last_x, c.last_y);
      g.lat1 = first.lat;
      g.lon1 = first.lon;
      g.lat2 = last.lat;
      g.lon2 = last.lon;
      myMaparam m{};
      SetMapParam(&m, &g);
      for (int y = 1; y <= g.Ny; ++y) {
        for (int x = 1; x <= g.Nx; ++x) {
          Position p, q = at(x, y);
          myCxy2ll(&m, x, y, &p.lat, &p.lon);
          EXPECT_NEAR(p.lat, q.lat, 1e-9) << x << "," << y;
          EXPECT_NEAR(lon_difference(p.lon, q.lon), 0, 1e-9) << x << "," << y;
        }
      }
    }
  }
}

gdsType latlon(int Nx, int Ny, double lat1, double lon1, double lat2, double lon2, double dx, double dy) {
  gdsType g{};
  g.projType = 0;
  g.Nx = Nx;
  g.Ny = Ny;
  g.numPts = Nx * Ny;
  g.lat1 = lat1;
  g.lon1 = lon1;
  g.lat2 = lat2;
  g.lon2 = lon2;
  g.Dx = dx;
  g.Dy = dy;
  g.scan = 64;
  return g;
}

TEST(GridMap, ValidityTexts) {
  struct Case { int numPts, projType; double dx, dy; const char* text; };
  const Case cases[] = {
      {11, 0, 1, 1, "ERROR: numPts != Nx * Ny? (11 != 4 * 3)"},
      {12, 40, 1, 1, "Projection code can not handle this projection yet. \nSee section 3 template type 40\n"},
      {12, 20, 0, 1, "Projection code requires Dx (0.000000) > 0 and Dy (1.000000) > 0"},
      {12, 30, 5, -2.5, "Projection code requires Dx (5.000000) > 0 and Dy (-2.500000) > 0"},
  };
  for (const Case& c : cases) {
    gdsType g = latlon(4, 3, 0, 0, 1, 1, c.dx, c.dy);
    g.numPts = c.numPts;
    g.projType = static_cast<uint8_t>(c.projType);
    EXPECT_EQ(GDSValid(&g), -1);
    EXPECT_EQ(take_error_text(), c.text);
  }
  gdsType ok = latlon(4, 3, 0, 0, 1, 1, 1, 1);
  EXPECT_EQ(GDSValid(&ok), 0);
  EXPECT_EQ(take_error_text(), "");
}

TEST(GridMap, LatLonConversions) {
  myMaparam m{};
  // Scanned from the north: lat1 is the definition's last latitude.
  gdsType north = latlon(3, 3, 50, -10, 40, 10, 10, 5);
  north.scan = 0;
  SetMapParam(&m, &north);
  double lat, lon, x, y;
  myCxy2ll(&m, 1, 1, &lat, &lon);
  EXPECT_EQ(lat, 40);
  EXPECT_EQ(lon, -10);
  EXPECT_EQ(m.lon1, 350);  // corners kept in [0, 360)
  myCxy2ll(&m, 3, 3, &lat, &lon);
  EXPECT_EQ(lat, 50);
  EXPECT_EQ(lon, 10);
  myCll2xy(&m, 45, -5, &x, &y);  // across 0: the longitude is brought into the span
  EXPECT_DOUBLE_EQ(x, 1.5);
  EXPECT_DOUBLE_EQ(y, 2);

  // Global grid: latitudes clamp at the poles, longitudes come out in [-180, 180].
  gdsType global = latlon(360, 181, -90, 0, 90, 359, 1, 1);
  SetMapParam(&m, &global);
  myCxy2ll(&m, 200, 183, &lat, &lon);
  EXPECT_EQ(lat, 90);
  EXPECT_EQ(lon, -161);
  myCxy2ll(&m, 181, -2, &lat, &lon);
  EXPECT_EQ(lat, -90);
  EXPECT_EQ(lon, 180);
  myCll2xy(&m, 0, 359.5, &x, &y);  // the seam lies left of column 1
  EXPECT_DOUBLE_EQ(x, 0.5);
  myCll2xy(&m, 0, -0.5, &x, &y);
  EXPECT_DOUBLE_EQ(x, 0.5);

  // A single row and a single column take their increments.
  gdsType row = latlon(4, 1, 20, 100, 20, 103, 1, 0.25);
  SetMapParam(&m, &row);
  myCxy2ll(&m, 2, 3, &lat, &lon);
  EXPECT_EQ(lat, 20.5);
  EXPECT_EQ(lon, 101);
  myCll2xy(&m, 20.75, 102, &x, &y);
  EXPECT_EQ(x, 3);
  EXPECT_EQ(y, 4);
  gdsType column = latlon(1, 3, 20, 100, 22, 100, 0.5, 1);
  SetMapParam(&m, &column);
  myCxy2ll(&m, 3, 2, &lat, &lon);
  EXPECT_EQ(lat, 21);
  EXPECT_EQ(lon, 101);
  EXPECT_TRUE(std::isfinite(lon));
}

TEST(GridMap, SubGrids) {
  gdsType g = latlon(10, 10, 30, 250, 39, 259, 1, 1);
  gdsType sub{};
  int32_t x1, y1, x2, y2;
  struct Box { LatLon a, b; int32_t x1, y1, x2, y2; };
  const Box boxes[] = {
      {{32.5, 252.2}, {34.1, 254}, 3, 3, 5, 6},
      {{34.1, 254}, {32.5, 252.2}, 3, 3, 5, 6},   // corners swapped
      {{34.1, 252.2}, {32.5, 254}, 3, 3, 5, 6},   // one coordinate swapped
      {{33.2, 251.2}, {33.8, 251.9}, 2, 4, 3, 5}, // inside one cell: 2 x 2
      {{28, -112}, {31, -108}, -1, -1, 3, 2},      // not clipped to the grid
  };
  for (const Box& b : boxes) {
    LatLon lwlf = b.a, uprt = b.b;
    ASSERT_EQ(computeSubGrid(&lwlf, &x1, &y1, &uprt, &x2, &y2, &g, &sub), 0) << take_error_text();
    EXPECT_EQ(x1, b.x1);
    EXPECT_EQ(y1, b.y1);
    EXPECT_EQ(x2, b.x2);
    EXPECT_EQ(y2, b.y2);
    EXPECT_LE(lwlf.lt, uprt.lt);
    EXPECT_LE(lwlf.lg, uprt.lg);
    EXPECT_EQ(sub.Nx, b.x2 - b.x1 + 1);
    EXPECT_EQ(sub.Ny, b.y2 - b.y1 + 1);
    EXPECT_EQ(sub.numPts, sub.Nx * sub.Ny);
    EXPECT_EQ(sub.lat1, 30 + b.y1 - 1);
    EXPECT_EQ(sub.lon1, 250 + b.x1 - 1 - 360);
    EXPECT_EQ(sub.lat2, 30 + b.y2 - 1);
    EXPECT_EQ(sub.lon2, 250 + b.x2 - 1 - 360);
  }
  LatLon p1{33, 252}, p2{33, 252};  // both corners on one grid point
  EXPECT_EQ(computeSubGrid(&p1, &x1, &y1, &p2, &x2, &y2, &g, &sub), -1);
  EXPECT_EQ(take_error_text(), "ERROR: subgrid is not at least one cell wide/high\n");
  gdsType bad = g;
  bad.numPts = 7;
  EXPECT_EQ(computeSubGrid(&p1, &x1, &y1, &p2, &x2, &y2, &bad, &sub), -1);
  EXPECT_EQ(take_error_text(), "ERROR: gds was not Valid.\nERROR: numPts != Nx * Ny? (7 != 10 * 10)");

  // A projected sub-grid's definition maps its cell (1, 1) onto the source's (x1, y1).
  gdsType ps{};
  ps.projType = 20;
  ps.Nx = 20;
  ps.Ny = 20;
  ps.numPts = 400;
  ps.majEarth = ps.minEarth = 6371.2;
  ps.lat1 = 25;
  ps.lon1 = -120;
  ps.orientLon = 255;
  ps.meshLat = 60;
  ps.Dx = ps.Dy = 200000;
  ps.scaleLat1 = ps.scaleLat2 = 90;
  ps.scan = 64;
  myMaparam src{};
  SetMapParam(&src, &ps);
  double lat, lon;
  myCxy2ll(&src, 8.5, 6.5, &lat, &lon);
  LatLon a{lat, lon}, b = a;
  myCxy2ll(&src, 12.5, 9.5, &b.lt, &b.lg);
  ASSERT_EQ(computeSubGrid(&a, &x1, &y1, &b, &x2, &y2, &ps, &sub), 0) << take_error_text();
  myMaparam cut{};
  SetMapParam(&cut, &sub);
  double lat_s, lon_s;
  myCxy2ll(&src, x1 + 2, y1 + 1, &lat, &lon);
  myCxy2ll(&cut, 3, 2, &lat_s, &lon_s);
  EXPECT_NEAR(lat_s, lat, 1e-9);
  EXPECT_NEAR(lon_s, lon, 1e-9);
}

TEST(GridMap, DateLine) {
  struct Case { double lon1, lat1, lon2, lat2; int result; double ans; };
  const Case cases[] = {
      {170, 10, -170, 20, 0, 15}, {-180, 5, 170, 9, 0, 5}, {160, 5, 540, 9, 0, 9},
      {30, 7, 390, 8, 1, 7},      {178, 0, 186, 8, 0, 2},
  };
  for (const Case& c : cases) {
    double ans = -1;
    EXPECT_EQ(DateLineLat(c.lon1, c.lat1, c.lon2, c.lat2, &ans), c.result) << c.lon1 << " " << c.lon2;
    EXPECT_DOUBLE_EQ(ans, c.ans) << c.lon1 << " " << c.lon2;
  }
}

TEST(GridMap, Interpolation) {
  // 4 x 3 cells at 1-degree spacing, value 10 * column + row.
  gdsType g = latlon(4, 3, 10, 20, 12, 23, 1, 1);
  myMaparam m{};
  SetMapParam(&m, &g);
  std::vector<double> v(12);
  for (int y = 1; y <= 3; ++y)
    for (int x = 1; x <= 4; ++x) v[(x - 1) + 4 * (y - 1)] = 10 * x + y;
  const double miss = 9999;
  struct Case { double lat, lon, want; };
  const Case cases[] = {
      {11, 21, 22},         // a grid point
      {10.5, 21.5, 26.5},   // a cell centre: the mean of its corners
      {10.25, 20.1, 12.25}, // weights along both axes
      {12, 21, miss},       // the last row has no upper corners
      {10, 23, 41},         // the last column borrows the next index with weight 0
      {9.5, 21, miss},      // outside and not a full circle
  };
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(BiLinearCompute(v.data(), &m, c.lat, c.lon, miss, 4, 3, 0, 0), c.want) << c.lat << " " << c.lon;
  }
  // The result is a single-precision value.
  EXPECT_EQ(BiLinearCompute(v.data(), &m, 10 + 1.0 / 3, 20, miss, 4, 3, 0, 0), static_cast<float>(11 + 1.0 / 3));
  // Missing corners: the caller's missing value, or the secondary one under management 2.
  std::vector<double> w = v;
  w[1] = miss;
  EXPECT_EQ(BiLinearCompute(w.data(), &m, 10.5, 21.5, miss, 4, 3, 0, 0), miss);
  w[1] = -5;
  EXPECT_EQ(BiLinearCompute(w.data(), &m, 10.5, 21.5, miss, 4, 3, 2, -5), miss);
  EXPECT_NE(BiLinearCompute(w.data(), &m, 10.5, 21.5, miss, 4, 3, 1, -5), miss);

  // A full circle of longitude: 359.5 lies half way between columns 360 and 1.
  gdsType global = latlon(360, 3, 0, 0, 2, 359, 1, 1);
  SetMapParam(&m, &global);
  std::vector<double> gv(360 * 3, 1);
  for (int y = 0; y < 3; ++y) {
    gv[0 + 360 * y] = 100;
    gv[359 + 360 * y] = 300;
  }
  EXPECT_EQ(BiLinearCompute(gv.data(), &m, 0.5, 359.5, miss, 360, 3, 0, 0), 200);
  EXPECT_EQ(BiLinearCompute(gv.data(), &m, 1, -0.25, miss, 360, 3, 0, 0), 150);
  EXPECT_EQ(BiLinearCompute(gv.data(), &m, 2, 359.5, miss, 360, 3, 0, 0), miss);  // last row
  gdsType short_circle = latlon(359, 3, 0, 0, 2, 358, 1, 1);                         // lonN + Dx != lon1
  SetMapParam(&m, &short_circle);
  EXPECT_EQ(BiLinearCompute(gv.data(), &m, 0.5, 358.5, miss, 359, 3, 0, 0), miss);
}

}  // namespace
