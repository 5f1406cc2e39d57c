// Conformal projections against PROJ (proj, proj -V), their edge cases, the
// local grid geometry, and the HRAP conversions.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "gridded_support.hpp"
#include "support/capture.hpp"
#include "volmar/hrap.h"
#include "volmar/projection.h"

namespace {

using volmar_test::run_output;

// Latitude comes first here, while proj reads longitude first, so the helpers below swap the two
// when they write the input.
struct LL { double lat, lon; };

// PROJ's plane coordinates (metres) of the points.
std::vector<std::pair<double, double>> proj_forward(const std::string& args, const std::vector<LL>& pts) {
  std::ostringstream in;
  // Seventeen significant digits carry a double through text unchanged, so PROJ computes with the
  // same coordinates as the library.
  in.precision(17);
  for (const LL& p : pts) in << p.lon << " " << p.lat << "\n";
  std::string out = run_output("printf '%s' '" + in.str() + "' | proj -f %.9f " + args);
  std::istringstream is(out);
  std::vector<std::pair<double, double>> xy;
  // Reading stops at the first token that is not a number, for instance the asterisks proj prints
  // for a point it cannot project. The list then comes out short, so callers must compare sizes
  // before indexing it.
  double e, n;
  while (is >> e >> n) xy.push_back({e, n});
  return xy;
}

// PROJ's parallel scale factor and meridian convergence (degrees) at a point.
std::pair<double, double> proj_scale_and_convergence(const std::string& args, LL p) {
  std::ostringstream in;
  in.precision(17);
  in << p.lon << " " << p.lat << "\n";
  std::string out = run_output("printf '%s' '" + in.str() + "' | proj -V " + args);
  // Finds the label, then the first delimiter after it, and lets strtod read the number that
  // follows. For convergence the delimiter is the bracket, which selects the decimal degrees
  // printed inside it.
  auto number_after = [&](const std::string& key, const std::string& after) {
    std::size_t at = out.find(key);
    // A missing label gives NaN, which makes the comparisons fail, where a default of 0 could pass
    // by chance.
    if (at == std::string::npos) return std::nan("");
    at = out.find(after, at);
    return std::strtod(out.c_str() + at + after.size(), nullptr);
  };
  return {number_after("Parallel scale (k)", ":"), number_after("Convergence", "[")};
}

// One projection described twice, by the library's parameters and by PROJ arguments. Both halves
// must agree on ellipsoid, standard latitudes and central meridian. The first of the points also
// serves as the anchor.
struct Grid {
  const char* name;
  const char* geoid;  // useGeoid name
  double lat1, lat2;  // standard latitudes (equal for a tangent cone)
  double reflon;
  // This must be a latitude where the PROJ arguments give true scale, such as lat_ts or a standard
  // parallel; otherwise the kilometre grid and PROJ's plane differ by a constant factor.
  double xlatg;       // latitude where the grid size is 1 km
  const char* proj;
  std::vector<LL> points;
};

// The order matters: the ellipsoid comes first because eqvlat and stlmbr fail without one, then
// the cone, then the anchoring. The checks are EXPECT because ASSERT cannot be used in a function
// that returns a value.
maparam make(const Grid& s, LL anchor) {
  maparam p{};
  EXPECT_EQ(useGeoid(&p, s.geoid), 0);
  // A cone touching at one latitude uses it directly, which covers the poles (90, 90) and Mercator
  // (0, 0). A secant pair such as 25 and 50 is first reduced to its single equivalent latitude.
  double tangent = s.lat1 == s.lat2 ? s.lat1 : eqvlat(&p, s.lat1, s.lat2);
  EXPECT_EQ(stlmbr(&p, tangent, s.reflon), 0);
  // The anchor becomes grid point (0, 0), with a grid size of 1 km at xlatg and no rotation, so
  // grid coordinates are kilometres from the anchor.
  stcm1p(&p, 0, 0, anchor.lat, anchor.lon, s.xlatg, s.reflon, 1.0, 0);
  return p;
}

const Grid kSetups[] = {
    {"north polar, sphere", "SphereGRIB2", 90, 90, -105, 60, "+proj=stere +lat_0=90 +lat_ts=60 +lon_0=-105 +R=6371229",
     {{60, -105}, {40, -95}, {20, -150}, {85, 60}, {35.5, -70.25}, {10, 175}}},
    {"south polar, WGS84", "WGS84", -90, -90, 0, -71, "+proj=stere +lat_0=-90 +lat_ts=-71 +lon_0=0 +ellps=WGS84",
     {{-60, 0}, {-71, 90}, {-80, -135}, {-45, 170}, {-89, 10}}},
    {"north polar, WGS84", "WGS84", 90, 90, -105, 60, "+proj=stere +lat_0=90 +lat_ts=60 +lon_0=-105 +ellps=WGS84",
     {{60, -105}, {40, -95}, {20, -150}, {85, 60}}},
    {"secant Lambert, sphere", "SphereGRIB2", 25, 50, -95, 25,
     "+proj=lcc +lat_1=25 +lat_2=50 +lat_0=25 +lon_0=-95 +R=6371229",
     {{25, -95}, {50, -120}, {30, -60}, {45.25, -100.5}, {10, -140}}},
    {"secant Lambert, WGS84", "WGS84", 33, 45, -97, 33, "+proj=lcc +lat_1=33 +lat_2=45 +lat_0=40 +lon_0=-97 +ellps=WGS84",
     {{33, -97}, {45, -80}, {25, -120}, {55, -60}}},
    {"tangent Lambert, sphere", "SphereGRIB", 40, 40, 10, 40, "+proj=lcc +lat_1=40 +lat_0=40 +lon_0=10 +R=6367470",
     {{40, 10}, {60, -20}, {20, 40}}},
    {"Mercator, WGS84", "WGS84", 0, 0, 100, 20, "+proj=merc +lat_ts=20 +lon_0=100 +ellps=WGS84",
     {{20, 100}, {0, 120}, {-30, 80}, {60, 179}}},
    {"Mercator, sphere", "SphereGRIB2", 0, 0, -60, 0, "+proj=merc +lon_0=-60 +R=6371229",
     {{0, -60}, {10, -50}, {-45, -100}}},
};

TEST(Projections, AgreeWithProj) {
  for (const Grid& s : kSetups) {
    SCOPED_TRACE(s.name);
    LL anchor = s.points[0];
    maparam p = make(s, anchor);
    std::vector<std::pair<double, double>> plane = proj_forward(s.proj, s.points);
    // ASSERT, because the loop indexes plane by the same i as the points.
    ASSERT_EQ(plane.size(), s.points.size());
    for (size_t i = 0; i < s.points.size(); ++i) {
      double x, y;
      // For the first point both sides are 0, so it tests the anchoring alone; the others test the
      // projection. Subtracting the anchor also cancels PROJ's own origin, which is why lat_0 may
      // differ from the anchor's latitude.
      cll2xy(&p, s.points[i].lat, s.points[i].lon, &x, &y);
      // PROJ's metres brought into grid units (km) through the anchor point.
      EXPECT_NEAR(x, (plane[i].first - plane[0].first) / 1000, 1e-6) << s.points[i].lat << " " << s.points[i].lon;
      EXPECT_NEAR(y, (plane[i].second - plane[0].second) / 1000, 1e-6) << s.points[i].lat << " " << s.points[i].lon;
      double lat, lon;
      cxy2ll(&p, x, y, &lat, &lon);
      EXPECT_NEAR(lat, s.points[i].lat, 1e-9);
      // Longitudes are compared without wrapping, so new points must use the range that cxy2ll
      // returns.
      EXPECT_NEAR(lon, s.points[i].lon, 1e-9);
      auto [k, convergence] = proj_scale_and_convergence(s.proj, s.points[i]);
      // PROJ's k is map distance over ground distance, while cgszll gives ground kilometres per
      // grid unit. With a nominal size of 1 km they are reciprocal: k = 2 would mean 0.5 km.
      EXPECT_NEAR(cgszll(&p, s.points[i].lat, s.points[i].lon), 1 / k, 2e-8);
      double ug, vg;
      cc2gll(&p, s.points[i].lat, s.points[i].lon, 0, 1, &ug, &vg);  // north in grid orientation
      // The minus sign makes the angle positive when north leans towards negative x. A north
      // vector of (-1, 0) gives atan2(1, 0), or 90 degrees.
      EXPECT_NEAR(std::atan2(-ug, vg) * 57.29577951308232, convergence, 1e-7);
    }
  }
}

TEST(Projections, EquivalentLatitude) {
  maparam p{};
  ASSERT_EQ(useGeoid(&p, "SphereGRIB2"), 0);
  // PROJ's cone constant: the meridian convergence 10 degrees from the central meridian is 10 n.
  double n = proj_scale_and_convergence("+proj=lcc +lat_1=30 +lat_2=60 +lat_0=45 +lon_0=0 +R=6371229", {45, 10})
                 .second / 10;
  // The sine of the equivalent latitude is the cone constant. For 30 and 60 on a sphere n is about
  // 0.7156, so the latitude is about 45.69, not the midpoint 45.
  EXPECT_NEAR(std::sin(eqvlat(&p, 30, 60) * 0.017453292519943295), n, 1e-8);
  EXPECT_NEAR(eqvlat(&p, 30, 30), 30, 1e-12);
  // Parallels symmetric about the equator give exactly 0, the Mercator case.
  EXPECT_EQ(eqvlat(&p, 30, -30), 0);
  // A pole in either position wins outright, and its sign is kept.
  EXPECT_EQ(eqvlat(&p, 90, 60), 90);
  EXPECT_EQ(eqvlat(&p, -60, -90), -90);
  // Nearly equal latitudes take the series; it agrees with the closed form.
  EXPECT_NEAR(eqvlat(&p, 45, 45.00001), eqvlat(&p, 45, 45.01) - (45.01 - 45.00001) / 2, 1e-6);
  // A zeroed maparam has no ellipsoid yet: eqvlat answers 999, which is no latitude, and stlmbr
  // reports 1.
  maparam none{};
  EXPECT_EQ(eqvlat(&none, 30, 60), 999);
  EXPECT_EQ(stlmbr(&none, 60, 0), 1);
}

TEST(Projections, Ellipsoids) {
  maparam p{};
  // The lower-case spelling is accepted although the listing below prints WGS84. The axes are in
  // kilometres.
  EXPECT_EQ(useGeoid(&p, "wgs84"), 0);
  EXPECT_EQ(p.arad, 6378.137);
  EXPECT_NEAR(p.brad, 6356.752314245, 1e-9);
  EXPECT_EQ(mkGeoid(&p, TST, 0, 0), 0);
  // Kept to show that each rejected name or parameter pair below leaves the axes as they were.
  maparam before = p;
  EXPECT_EQ(useGeoid(&p, "Mars"), 1);
  EXPECT_EQ(p.arad, before.arad);
  // A flattening of 1 would leave no polar axis. The calls after it try a zero equatorial axis, a
  // polar axis longer than the equatorial one, an eccentricity of 1, a negative axis and a mode
  // outside the enum.
  EXPECT_EQ(mkGeoid(&p, AF, 6378, 1), 1);
  EXPECT_EQ(mkGeoid(&p, AF, 0, 298), 1);
  EXPECT_EQ(mkGeoid(&p, AB, 6000, 6001), 1);
  EXPECT_EQ(mkGeoid(&p, AE, 6000, 1), 1);
  EXPECT_EQ(mkGeoid(&p, BE, -1, 0.1), 1);
  EXPECT_EQ(mkGeoid(&p, static_cast<GspecType>(9), 1, 1), 1);
  EXPECT_EQ(p.arad, before.arad);
  EXPECT_EQ(p.brad, before.brad);
  ASSERT_EQ(mkGeoid(&p, AB, 6378.137, 6356.752314245), 0);
  EXPECT_EQ(mkGeoid(&p, TST, 0, 0), 0);
  EXPECT_NEAR(p.eccen, 0.0818191908426, 1e-12);
  // The reverse derivation: the polar axis and eccentricity must give back the equatorial axis
  // used above.
  ASSERT_EQ(mkGeoid(&p, BE, 6356.752314245, 0.0818191908426), 0);
  EXPECT_NEAR(p.arad, 6378.137, 1e-9);
  // Changing the eccentricity alone makes it disagree with the axes, which the TST mode must
  // report as 1.
  p.eccen = 0.5;
  EXPECT_EQ(mkGeoid(&p, TST, 0, 0), 1);
  std::string out = volmar_test::captured_stdout([] { lsGeoid(); });
  EXPECT_EQ(out,
            "Known Geoids:\n\nWGS84\nWGS72\nWGS66\nWGS60\nClarke1880\nInternational\nHayford\nIUGG1967\n"
            "SphereGRIB\nSphereGRIB2\n");
}

TEST(Projections, NumericEdges) {
  struct Case { double v, b, e, want; };
  // The start of the range is included and its end is not, so 180 becomes -180 in the first form.
  // With start and end reversed, 180 is the included end: -190 becomes 170.
  const Case cases[] = {{190, -180, 180, -170}, {-180, -180, 180, -180}, {180, -180, 180, -180},
                        {-190, 180, -180, 170}, {725, 0, 360, 5},        {-0.5, 0, 360, 359.5}};
  for (const Case& c : cases) EXPECT_EQ(cperiodic(c.v, c.b, c.e), c.want) << c.v;
  // Here 1 + ab is 0, whose logarithm is not finite; the function must still return a finite
  // number.
  EXPECT_EQ(log1pabovera(-1, 1), -708.3964185322641);
  EXPECT_NEAR(log1pabovera(0.5, 0.001), std::log1p(0.0005) / 0.5, 1e-17);
  EXPECT_NEAR(log1pabovera(2, 0.3), std::log(1.6) / 2, 1e-15);
  maparam p{};
  ASSERT_EQ(useGeoid(&p, "WGS84"), 0);
  // The latitudes stop short of 90, where the Mercator ordinate is infinite.
  for (double lat : {-89.0, -45.0, 0.0, 12.5, 60.0, 89.9}) {
    EXPECT_NEAR(cymr2l(&p, cl2ymr(&p, lat)), lat, 1e-9) << lat;  // five fixed iterations
  }
}

TEST(Projections, PolesAndAnchoring) {
  maparam p{};
  ASSERT_EQ(useGeoid(&p, "SphereGRIB2"), 0);
  ASSERT_EQ(stlmbr(&p, 60, -100), 0);  // a Lambert cone, unanchored
  double xi, eta, lat, lon;
  cnllxy(&p, 90, 20, &xi, &eta);
  EXPECT_EQ(xi, 0);
  // In cone coordinates the pole lies 1/gamma up the central axis, whatever longitude is passed. A
  // tangent latitude of 60 on a sphere has gamma 0.866, so eta is about 1.155.
  EXPECT_DOUBLE_EQ(eta, 1 / p.gamma);
  cnllxy(&p, -90, 20, &xi, &eta);  // the south pole lands on the cone's pole too
  EXPECT_DOUBLE_EQ(eta, 1 / p.gamma);
  cnxyll(&p, 0, 1 / p.gamma, &lat, &lon);
  EXPECT_EQ(lat, 90);
  // Longitude has no meaning at the pole, so this pins the value chosen: 180 from cnxyll, but -180
  // from cxy2ll below.
  EXPECT_EQ(lon, 180);
  double x, y;
  stcm1p(&p, 10, 20, 45, -100, 60, -100, 5, 0);
  cll2xy(&p, 90, 0, &x, &y);
  cxy2ll(&p, x, y, &lat, &lon);
  EXPECT_EQ(lat, 90);
  EXPECT_EQ(lon, -180);
  EXPECT_NEAR(cgszll(&p, 60, 0), 5, 1e-12);  // the grid size holds at its latitude
  cll2xy(&p, 45, -100, &x, &y);
  EXPECT_NEAR(x, 10, 1e-9);
  EXPECT_NEAR(y, 20, 1e-9);

  // Mercator's cone pole lies at infinity.
  ASSERT_EQ(stlmbr(&p, 0, 0), 0);
  cnllxy(&p, 90, 0, &xi, &eta);
  EXPECT_TRUE(std::isinf(eta) && eta > 0);

  // Polar stereographic: the series and the closed form meet at +-0.01 radian.
  ASSERT_EQ(stlmbr(&p, 90, 0), 0);
  double xa, ea, xb, eb;
  // With a reference longitude of 0 the longitude itself is the offset, and 0.01 radian is about
  // 0.573 degrees. The paired calls straddle it by one part in 1e12, so a visible difference would
  // be a jump between the two formulas.
  double d = 0.01 * 57.29577951308232;
  cnllxy(&p, 40, d * (1 - 1e-12), &xa, &ea);
  cnllxy(&p, 40, d * (1 + 1e-12), &xb, &eb);
  EXPECT_NEAR(xa, xb, 1e-12);
  EXPECT_NEAR(ea, eb, 1e-12);
  cnllxy(&p, 40, -d * (1 - 1e-12), &xa, &ea);
  cnllxy(&p, 40, -d * (1 + 1e-12), &xb, &eb);
  EXPECT_NEAR(xa, xb, 1e-12);
  EXPECT_NEAR(ea, eb, 1e-12);

  // South polar stereographic: the grid size at its pole, by position and by grid point.
  maparam s{};
  ASSERT_EQ(useGeoid(&s, "WGS84"), 0);
  ASSERT_EQ(stlmbr(&s, -90, 0), 0);
  stcm1p(&s, 50, 50, -90, 0, -71, 0, 10, 0);
  double at_pole = cgszxy(&s, 50, 50);
  EXPECT_TRUE(std::isfinite(at_pole));
  EXPECT_NEAR(at_pole, cgszll(&s, -90, 0), 1e-12);
  // The lambda turns the grid point into its latitude. Longitude 0 will do for the other argument
  // because the grid size depends on latitude alone.
  EXPECT_NEAR(cgszxy(&s, 80, 20), cgszll(&s, [&] { double la, lo; cxy2ll(&s, 80, 20, &la, &lo); return la; }(), 0),
              1e-12);

  // Anchoring by two points puts both where they were asked to be.
  maparam two{};
  ASSERT_EQ(useGeoid(&two, "WGS84"), 0);
  ASSERT_EQ(stlmbr(&two, eqvlat(&two, 25, 50), -95), 0);
  // Two fixed points determine scale and rotation, so neither is passed. Each point is given as x,
  // y, latitude, longitude.
  stcm2p(&two, 1, 1, 20, -120, 100, 80, 50, -60);
  cll2xy(&two, 20, -120, &x, &y);
  EXPECT_NEAR(x, 1, 1e-9);
  EXPECT_NEAR(y, 1, 1e-9);
  cll2xy(&two, 50, -60, &x, &y);
  EXPECT_NEAR(x, 100, 1e-9);
  EXPECT_NEAR(y, 80, 1e-9);
}

TEST(GridGeometry, VectorsCurvatureAndAxis) {
  maparam p{};
  ASSERT_EQ(useGeoid(&p, "SphereGRIB2"), 0);
  ASSERT_EQ(stlmbr(&p, 90, -105), 0);
  double ug, vg, ue, vn;
  cc2gll(&p, 50, -105, 0, 1, &ug, &vg);
  EXPECT_NEAR(ug, 0, 1e-15);
  EXPECT_NEAR(vg, 1, 1e-15);
  // This is 90 degrees east of the reference meridian. On a polar stereographic grid directions
  // turn by the full longitude difference, so north points along negative x.
  cc2gll(&p, 50, -15, 0, 1, &ug, &vg);
  EXPECT_NEAR(ug, -1, 1e-15);
  EXPECT_NEAR(vg, 0, 1e-15);

  // Round trips on a rotated Lambert grid, by position and by grid point, both conventions.
  maparam l{};
  ASSERT_EQ(useGeoid(&l, "WGS84"), 0);
  ASSERT_EQ(stlmbr(&l, eqvlat(&l, 25, 50), -95), 0);
  stcm1p(&l, 1, 1, 20, -120, 25, -95, 12, 15);
  // The list holds the anchor, points half a degree from each pole, and one 265 degrees east of
  // the reference meridian, which must wrap to 95 west.
  for (LL pt : std::vector<LL>{{20, -120}, {45, -80}, {89.5, 30}, {-89.5, 0}, {0, 170}}) {
    cc2gll(&l, pt.lat, pt.lon, 3, -4, &ug, &vg);
    cg2cll(&l, pt.lat, pt.lon, ug, vg, &ue, &vn);
    EXPECT_NEAR(ue, 3, 1e-12);
    EXPECT_NEAR(vn, -4, 1e-12);
    // The conversion is a pure rotation, so the length survives: 9 + 16 = 25.
    EXPECT_NEAR(ug * ug + vg * vg, 25, 1e-12);
    cw2gll(&l, pt.lat, pt.lon, 3, -4, &ug, &vg);
    cg2wll(&l, pt.lat, pt.lon, ug, vg, &ue, &vn);
    EXPECT_NEAR(ue, 3, 1e-12);
    EXPECT_NEAR(vn, -4, 1e-12);
    double x, y, ugx, vgx;
    cll2xy(&l, pt.lat, pt.lon, &x, &y);
    // Computed again because cw2gll has overwritten ug and vg with the other convention's result.
    cc2gll(&l, pt.lat, pt.lon, 3, -4, &ug, &vg);
    cc2gxy(&l, x, y, 3, -4, &ugx, &vgx);
    EXPECT_NEAR(ugx, ug, 1e-9);
    EXPECT_NEAR(vgx, vg, 1e-9);
    cg2cxy(&l, x, y, ugx, vgx, &ue, &vn);
    EXPECT_NEAR(ue, 3, 1e-9);
    EXPECT_NEAR(vn, -4, 1e-9);
    cw2gll(&l, pt.lat, pt.lon, 3, -4, &ug, &vg);
    cw2gxy(&l, x, y, 3, -4, &ugx, &vgx);
    EXPECT_NEAR(ugx, ug, 1e-6) << pt.lat;
    EXPECT_NEAR(vgx, vg, 1e-6) << pt.lat;
    cg2wxy(&l, x, y, ugx, vgx, &ue, &vn);
    EXPECT_NEAR(ue, 3, 1e-6);
    EXPECT_NEAR(vn, -4, 1e-6);
    // Curvature and the earth's axis agree by position and by grid point.
    double gx, gy, gx2, gy2;
    ccrvll(&l, pt.lat, pt.lon, &gx, &gy);
    ccrvxy(&l, x, y, &gx2, &gy2);
    // The tolerance grows with the value, since an absolute limit would be too strict where the
    // curvature is large.
    EXPECT_NEAR(gx2, gx, 1e-9 * (1 + std::fabs(gx)));
    EXPECT_NEAR(gy2, gy, 1e-9 * (1 + std::fabs(gy)));
    double ex, ey, ez, ex2, ey2, ez2;
    cpolll(&l, pt.lat, pt.lon, &ex, &ey, &ez);
    cpolxy(&l, x, y, &ex2, &ey2, &ez2);
    EXPECT_NEAR(ex2, ex, 1e-9);
    EXPECT_NEAR(ey2, ey, 1e-9);
    EXPECT_NEAR(ez2, ez, 1e-9);
    // The axis is a unit vector in local components. Its vertical part is 1 at the north pole and
    // 0 on the equator, as checked further down.
    EXPECT_NEAR(ex * ex + ey * ey + ez * ez, 1, 1e-12);
  }

  // The cone's pole as a grid point.
  maparam ps{};
  ASSERT_EQ(useGeoid(&ps, "SphereGRIB2"), 0);
  ASSERT_EQ(stlmbr(&ps, 90, -105), 0);
  stcm1p(&ps, 401, 1601, 90, 0, 60, -105, 4.7625, 0);
  double ugp, vgp;
  cc2gxy(&ps, 401, 1601, 1, 2, &ug, &vg);
  // At the pole the direction of north depends on the longitude chosen; the grid-point form must
  // match longitude 180.
  cc2gll(&ps, 90, 180, 1, 2, &ugp, &vgp);
  EXPECT_NEAR(ug, ugp, 1e-12);
  EXPECT_NEAR(vg, vgp, 1e-12);
  double gx, gy, ex, ey, ez;
  ccrvxy(&ps, 401, 1601, &gx, &gy);
  EXPECT_EQ(gx, 0);
  EXPECT_EQ(gy, 0);
  cpolxy(&ps, 401, 1601, &ex, &ey, &ez);
  EXPECT_EQ(ez, 1);
  EXPECT_EQ(ex, 0);
  cpolll(&ps, 0, 30, &ex, &ey, &ez);
  EXPECT_NEAR(ez, 0, 1e-15);
  EXPECT_NEAR(ex * ex + ey * ey, 1, 1e-15);
  cpolll(&ps, 90, 30, &ex, &ey, &ez);
  EXPECT_EQ(ez, 1);
  maparam lc{};
  ASSERT_EQ(useGeoid(&lc, "SphereGRIB2"), 0);
  ASSERT_EQ(stlmbr(&lc, 40, 0), 0);
  // The cone's pole, 1/gamma from the origin in cone units, is turned by the grid's rotation and
  // scaled to grid units by gridszeq / arad.
  double px = lc.x0 + lc.srotate / (lc.gamma * lc.gridszeq / lc.arad);
  double py = lc.y0 + lc.crotate / (lc.gamma * lc.gridszeq / lc.arad);
  ccrvxy(&lc, px, py, &gx, &gy);
  // Curvature is unbounded at the tip of a Lambert cone, so a huge finite value is expected in
  // both components. The polar stereographic grid above has 0 there.
  EXPECT_EQ(gx, 1e20 / lc.arad);
  EXPECT_EQ(gy, 1e20 / lc.arad);
}

TEST(Hrap, AgainstProjAndEdges) {
  // The to_meter value makes PROJ answer in grid lengths, so only the pole's position (401, 1601)
  // has to be added.
  const std::string hrap = "+proj=stere +lat_0=90 +lat_ts=60 +lon_0=-105 +R=6371200 +to_meter=4762.5";
  const std::vector<LL> points = {{60, -105}, {40, -95}, {25, -80}, {50, -125}, {33.3, -110.7}};
  std::vector<std::pair<double, double>> plane = proj_forward(hrap, points);
  ASSERT_EQ(plane.size(), points.size());
  // Checks the reference itself: at 60 north the distance to the pole is R/2, or 3185600 / 4762.5
  // = 668.8924, and 1601 less that is 932.1076.
  EXPECT_NEAR(plane[0].second + 1601, 932.1076, 1e-4);
  for (size_t i = 0; i < points.size(); ++i) {
    // These functions take longitude positive to the west, so -105 is passed as 105. LatLongToHrap
    // wants latitude first, llgd_ longitude first.
    float west = static_cast<float>(-points[i].lon), lat = static_cast<float>(points[i].lat);
    HRAP h = LatLongToHrap(lat, west);
    EXPECT_NEAR(h.x, plane[i].first + 401, 1e-3);
    EXPECT_NEAR(h.y, plane[i].second + 1601, 1e-3);
    float x, y;
    // Direction 1 goes from longitude and latitude to grid, 0 goes back through the same argument
    // positions. Starting stat at -9 shows whether the call wrote it.
    int32_t n = 1, dir = 1, stat = -9;
    llgd_(&west, &lat, &n, &x, &y, &dir, &stat);
    EXPECT_EQ(stat, 0);
    EXPECT_NEAR(x, plane[i].first + 401, 1e-3);
    EXPECT_NEAR(y, plane[i].second + 1601, 1e-3);
    float lon2, lat2;
    dir = 0;
    llgd_(&lon2, &lat2, &n, &x, &y, &dir, &stat);
    EXPECT_EQ(stat, 0);
    EXPECT_NEAR(lon2, west, 2e-4);
    EXPECT_NEAR(lat2, lat, 2e-4);
  }
  // Rejected points come out at the pole, and the pole itself is counted.
  float lon[3] = {105, 30, 100}, lat[3] = {85, 50, 40}, x[3], y[3];
  int32_t n = 3, dir = 1, stat = 0;
  llgd_(lon, lat, &n, x, y, &dir, &stat);
  // A stat of 0 or more counts points placed at the pole: here the first two. The negative values
  // below report bad arguments, -1 for an empty count and -2 for an unknown direction.
  EXPECT_EQ(stat, 2);
  EXPECT_EQ(x[0], 401);
  EXPECT_EQ(y[0], 1601);
  EXPECT_EQ(x[1], 401);
  float hx[3] = {401, 2000, 500}, hy[3] = {1601, 10, 0.5f};
  dir = 0;
  llgd_(lon, lat, &n, hx, hy, &dir, &stat);
  EXPECT_EQ(stat, 3);
  EXPECT_EQ(lon[0], 0);
  EXPECT_EQ(lat[0], 90);
  n = 0;
  stat = 0;
  llgd_(lon, lat, &n, hx, hy, &dir, &stat);
  EXPECT_EQ(stat, -1);
  n = 1;
  dir = 2;
  llgd_(lon, lat, &n, hx, hy, &dir, &stat);
  EXPECT_EQ(stat, -2);

  HRAP ll = HrapToLatLong(point{401, 1});
  // The result holds longitude in x and latitude in y, hence the swapped arguments on the way
  // back. Column 401 is the pole's own, so the longitude is exactly the central meridian.
  EXPECT_EQ(ll.x, 105);
  HRAP back = LatLongToHrap(ll.y, ll.x);
  EXPECT_NEAR(back.x, 401, 1e-3);
  EXPECT_NEAR(back.y, 1, 1e-3);
  // A longitude that rounds to exactly 360 stays 360 (llgd would give 0).
  EXPECT_EQ(HrapToLatLong(point{2532, 2172}).x, 360.0f);
}

}  // namespace
