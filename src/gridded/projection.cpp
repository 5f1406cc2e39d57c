// Conformal conic projections: ellipsoids, cones, grid anchoring, conversions
// between latitude/longitude and grid coordinates, and grid sizes.
#include "gridded/projection.hpp"

#include <cmath>
#include <limits>
#include <string>

#include "platform/uio.hpp"

namespace volmar::gridded {
namespace {

// The tag in each row tells mkGeoid how to read the two numbers. An AF row gives a semi-major axis
// in kilometres and an inverse flattening, and an AE row gives an axis and an eccentricity, where
// 0 makes a sphere.
const GeoidData GData[10] = {
    {"WGS84", AF, 6378.137, 298.257223563},  {"WGS72", AF, 6378.135, 298.26},
    {"WGS66", AF, 6378.145, 298.25},         {"WGS60", AF, 6378.165, 298.3},
    {"Clarke1880", AF, 6378.294145, 293.465}, {"International", AF, 6378.388, 297.0},
    {"Hayford", AF, 6378.388, 297.0},        {"IUGG1967", AF, 6378.16, 298.25},
    {"SphereGRIB", AE, 6367.47, 0},          {"SphereGRIB2", AE, 6371.229, 0},
};

constexpr double kSmallestLog = -708.3964185322641;  // ln of the smallest normal double

// Only the ASCII letters a to z are folded, so the result does not depend on the locale. A name
// that is merely the start of the other fails, because its ending NUL differs from the other's
// next letter.
bool same_name(const char* a, const char* b) {
  for (;; ++a, ++b) {
    char ca = (*a >= 'a' && *a <= 'z') ? static_cast<char>(*a - 32) : *a;
    char cb = (*b >= 'a' && *b <= 'z') ? static_cast<char>(*b - 32) : *b;
    if (ca != cb) return false;
    if (!ca) return true;
  }
}

}  // namespace
}  // namespace volmar::gridded

using namespace volmar::gridded;

// Each form supplies two of the three linked values arad, brad and eccen, and the third is
// derived. The checks come before the first assignment, so a return of 1 leaves p unchanged, and
// they are written as negated conditions so that a NaN argument fails them too.
extern "C" int mkGeoid(maparam* p, GspecType t, double arg1, double arg2) {
  switch (t) {
    case AF:
      if (!(arg1 > 0 && arg2 > 1)) return 1;
      p->arad = arg1;
      p->brad = (arg2 - 1) * arg1 / arg2;
      // With flattening f = 1/arg2, the squared eccentricity f(2 - f) becomes (2 arg2 - 1) /
      // arg2². For 298.257 the eccentricity is about 0.0818.
      p->eccen = std::sqrt(2 * arg2 - 1) / arg2;
      return 0;
    case AE:
      if (!(arg1 > 0 && arg2 >= 0 && arg2 < 1)) return 1;
      p->arad = arg1;
      p->eccen = arg2;
      // The product (1 - e)(1 + e) keeps digits that 1 - e² would lose when e is close to 1.
      p->brad = arg1 * std::sqrt((1 - arg2) * (1 + arg2));
      return 0;
    case AB:
      if (!(arg2 > 0 && arg2 <= arg1)) return 1;
      p->arad = arg1;
      p->brad = arg2;
      p->eccen = std::sqrt(((arg1 - arg2) / arg1) * (arg1 + arg2) / arg1);
      return 0;
    case BE:
      if (!(arg1 > 0 && arg2 >= 0 && arg2 < 1)) return 1;
      p->brad = arg1;
      p->eccen = arg2;
      p->arad = arg1 / std::sqrt((1 - arg2) * (1 + arg2));
      return 0;
    // TST ignores both arguments and changes nothing. It checks that the stored axes and
    // eccentricity describe the same ellipsoid, comparing squared eccentricities to within 1e-9.
    case TST: {
      double a = p->arad, b = p->brad, e = p->eccen;
      if (!(b > 0 && b <= a && e >= 0 && e < 1)) return 1;
      return std::fabs(((a - b) / a) * (a + b) / a - e * e) <= 1e-9 ? 0 : 1;
    }
    default:
      return 1;
  }
}

// An unlisted name returns 1 and leaves p as it was. The result of mkGeoid needs no check here
// because the rows of GData all meet its conditions.
extern "C" int useGeoid(maparam* p, const char* name) {
  for (const GeoidData& g : GData) {
    if (same_name(name, g.name)) {
      mkGeoid(p, g.t, g.arg1, g.arg2);
      return 0;
    }
  }
  return 1;
}

extern "C" void lsGeoid(void) {
  std::string text = "Known Geoids:\n\n";
  for (const GeoidData& g : GData) text.append(g.name).append("\n");
  uio::print_out(text);
}

// Folds value into the span from the lower bound up to the higher one, whichever order the bounds
// come in; they must differ. With -180 and 180, 190 gives fmod(370, 360) = 10 and so -170, while
// 180 itself becomes -180.
extern "C" double cperiodic(double value, double begin, double end) {
  double lo = begin < end ? begin : end, hi = begin < end ? end : begin;
  double r = std::fmod(value - lo, hi - lo);
  // fmod keeps the sign of its first argument. For a negative r, adding hi equals adding one
  // period and then lo.
  return r < 0 ? r + hi : r + lo;
}

// Computes ln(1 + a·b) / a, including its limit b as a goes to 0, which is the Mercator case.
// Where the logarithm has no finite value, kSmallestLog is returned in its place.
extern "C" double log1pabovera(double a, double b) {
  double p = a * b;
  if (p <= -1) return kSmallestLog;
  if (p > -0.01 && p < 0.01) {
    // This is the series of 2·atanh(p / (p + 2)), which equals ln(1 + p). The factor a is
    // cancelled beforehand, so a zero a never becomes a divisor.
    double t = p / (p + 2), t2 = t * t;
    return (2 * b / (p + 2)) * (1 + t2 * (1.0 / 3 + t2 * (1.0 / 5 + t2 * (1.0 / 7 + t2 / 9))));
  }
  return std::log(1 + p) / a;
}

// The grid size formula of cgszll rearranged so that the factor vanishing at the pole cancels when
// the cone constant is 1. Callers negate s and g for the south pole. On a sphere with s = g = 1 it
// gives 2, twice the equatorial scale.
extern "C" double gszlim(double e, double s, double g) {
  return std::exp(0.5 * ((1 + g) * std::log(1 + s) + e * g * std::log((1 - e * s) / (1 + e * s)))) /
         std::sqrt(1 - e * e * s * s);
}

// The Mercator ordinate of a latitude, in semi-major axes. The latitude must lie strictly between
// the poles, since a sine of 1 or -1 leaves no finite result; callers sort out the poles first.
extern "C" double cl2ymr(const maparam* p, double lat) {
  double s = std::sin(lat * kRadPerDeg), e = p->eccen;
  return 0.5 * std::log((1 + s) / (1 - s)) + (e / 2) * std::log((1 - e * s) / (1 + e * s));
}

// Inverts cl2ymr by repeated substitution. With f = 1 the first pass gives the sphere's answer,
// and each pass then refines f from the sine just found. On a sphere f stays 1.
extern "C" void cmr2sc(const maparam* p, double ymerc, double* sinlat, double* coslat) {
  double e = p->eccen, f = 1, up = std::exp(ymerc), down = std::exp(-ymerc);
  double c = 0, s = 0;
  for (int i = 0; i < 5; ++i) {  // a fixed count: the series converges well before
    c = 2 / (up * f + down / f);
    s = 0.5 * (up * f - down / f) * c;
    f = std::exp((e / 2) * std::log((1 + e * s) / (1 - e * s)));
  }
  *sinlat = s;
  *coslat = c;
}

extern "C" double cymr2l(const maparam* p, double ymerc) {
  double s, c;
  cmr2sc(p, ymerc, &s, &c);
  return std::atan2(s, c) * kDegPerRad;
}

// Projects to the normalized plane, measured in semi-major axes, with its origin where the
// reference longitude meets the equator.
extern "C" void cnllxy(const maparam* p, double lat, double longit, double* xi, double* eta) {
  double g0 = p->gamma;
  double dl = cperiodic(longit - p->reflon, -180, 180) * kRadPerDeg;
  double g = g0 * dl, S, C;
  if (g < -0.01 || g > 0.01) {
    S = std::sin(g) / g0;
    C = (1 - std::cos(g)) / (g0 * g0);
  } else {
    // Near g = 0 the closed forms lose digits and on Mercator would divide by zero. These series
    // tend to S = dl and C = dl²/2 instead.
    double q = g * g;
    S = dl * (1 - (q / 6) * (1 - (q / 20) * (1 - q / 42)));
    C = 0.5 * dl * dl * (1 - (q / 12) * (1 - (q / 30) * (1 - q / 56)));
  }
  double s = std::sin(lat * kRadPerDeg);
  if (s >= kAlmostOne || s <= -kAlmostOne) {
    // Either pole of the earth maps to the cone's pole; on Mercator that lies at infinity.
    *xi = 0;
    *eta = g0 == 0 ? std::numeric_limits<double>::infinity() : 1 / g0;
    return;
  }
  // rho is the distance from the equator along the reference meridian. The factor 1 - g0·rho used
  // below equals exp(-pp), the share of the cone's radius that is left at this latitude. On
  // Mercator rho is simply y.
  double y = cl2ymr(p, lat), pp = g0 * y, rho;
  if (pp < -0.01 || pp > 0.01)
    rho = (1 - std::exp(-pp)) / g0;
  else
    rho = y * (1 - (pp / 2) * (1 - (pp / 3) * (1 - pp / 4)));
  *eta = rho + (1 - g0 * rho) * g0 * C;
  *xi = (1 - g0 * rho) * S;
}

extern "C" void cll2xy(const maparam* p, double lat, double longit, double* x, double* y) {
  double xi, eta;
  cnllxy(p, lat, longit, &xi, &eta);
  // Turns semi-major axes into grid cells. The rotation that follows is the inverse of the one in
  // grid_to_plane, so a sign changed in one must change in the other.
  double f = p->arad / p->gridszeq;
  *x = p->x0 + f * (p->crotate * xi + p->srotate * eta);
  *y = p->y0 + f * (p->crotate * eta - p->srotate * xi);
}

extern "C" void cnxyll(const maparam* p, double xi, double eta, double* lat, double* longit) {
  double g = p->gamma;
  double R = radial(*p, xi, eta);
  // The cone's pole has no longitude of its own, so a fixed one is given: 180 at the north pole
  // and 0 at the south.
  if (g * R >= kAlmostOne) {
    *lat = g > 0 ? 90 : -90;
    *longit = *lat + 90;
    return;
  }
  *lat = cymr2l(p, 0.5 * log1pabovera(-g, R));
  // For small angles the series avoids dividing by g, and on Mercator it gives along = xi. The
  // test needs a positive w, so points on the far side of the cone's pole go to atan2.
  double u = g * xi, w = 1 - g * eta, along;
  if (std::fabs(u) < 0.01 * w) {
    double t2 = (u / w) * (u / w);
    along = (xi / w) * (1 - t2 * (1.0 / 3 - t2 * (1.0 / 5 - t2 / 7)));
  } else {
    along = std::atan2(u, w) / g;
  }
  *longit = p->reflon + along * kDegPerRad;
}

extern "C" void cxy2ll(const maparam* p, double x, double y, double* lat, double* longit) {
  double xi, eta;
  grid_to_plane(*p, x, y, xi, eta);
  cnxyll(p, xi, eta, lat, longit);
  *longit = cperiodic(*longit, -180, 180);
}

// The ellipsoid must already be set in p, or this returns 1 with p unchanged. The grid left behind
// has cells one semi-major axis wide; stcm1p or stcm2p then gives it its real size, turn and
// position.
extern "C" int stlmbr(maparam* p, double tnglat, double reflon) {
  if (mkGeoid(p, TST, 0, 0) != 0) return 1;
  p->reflon = reflon;
  p->gamma = std::sin(tnglat * kRadPerDeg);
  p->x0 = p->y0 = p->srotate = 0;
  p->crotate = 1;
  p->gridszeq = p->arad;
  double xi, eta;
  cnllxy(p, 89, reflon, &xi, &eta);
  // This is the radial function at 89 degrees north. On the reference longitude xi is 0, so its
  // term is left out.
  p->npwarn = 2 * eta - p->gamma * eta * eta;
  cnllxy(p, -89, reflon, &xi, &eta);
  p->spwarn = 2 * eta - p->gamma * eta * eta;
  return 0;
}

// Finds the tangent latitude of the cone that has equal scale at both latitudes. An inconsistent
// ellipsoid gives 999, and latitudes mirrored about the equator, such as 30 and -30, give 0.
extern "C" double eqvlat(maparam* p, double lat1, double lat2) {
  if (mkGeoid(p, TST, 0, 0) != 0) return 999;
  double s1 = std::sin(lat1 * kRadPerDeg), s2 = std::sin(lat2 * kRadPerDeg);
  if (s1 < s2) std::swap(s1, s2);
  if (s1 == s2) return std::asin(s1) * kDegPerRad;
  if (s1 == -s2) return 0;
  if (s1 >= 1) return 90;
  if (s2 <= -1) return -90;
  double m = (s1 + s2) / 2, d = s1 - s2, e = p->eccen, sin_t;
  // When the sines nearly agree, the quotient approaches 0/0, so a series around their mean is
  // used. Swapping s1 and s2 earlier does no harm to the quotient, as exchanging the latitudes
  // flips the sign of both its parts.
  if (std::fabs(d) > 0.0001 * (1 - m) * (1 + m)) {
    double t1 = (p->brad / p->arad) * std::tan(lat1 * kRadPerDeg);
    double t2 = (p->brad / p->arad) * std::tan(lat2 * kRadPerDeg);
    sin_t = 0.5 * (std::log(1 + t2 * t2) - std::log(1 + t1 * t1)) / (cl2ymr(p, lat2) - cl2ymr(p, lat1));
  } else {
    sin_t = m * (1 + (d * d / 6) * (1 / ((1 - m) * (1 + m)) + e * e / ((1 - e * m) * (1 + e * m))));
  }
  return std::atan2(sin_t, std::sqrt((1 - sin_t) * (1 + sin_t))) * kDegPerRad;
}

// The size of a grid cell depends on latitude alone. At a pole it is 0 unless the cone constant
// reaches 1 towards that pole, where gszlim supplies the finite limit.
extern "C" double cgszll(const maparam* p, double lat, double /*longit*/) {
  double s = std::sin(lat * kRadPerDeg), e = p->eccen, g = p->gamma;
  if (s <= -kAlmostOne) return g < -kAlmostOne ? p->gridszeq * gszlim(e, -s, -g) : 0;
  if (s >= kAlmostOne) return g > kAlmostOne ? p->gridszeq * gszlim(e, s, g) : 0;
  return p->gridszeq * std::exp(g * cl2ymr(p, lat)) * std::fabs(std::cos(lat * kRadPerDeg)) /
         std::sqrt(1 - e * e * s * s);
}

extern "C" double cgszxy(const maparam* p, double x, double y) {
  double xi, eta, e = p->eccen, g = p->gamma;
  grid_to_plane(*p, x, y, xi, eta);
  double R = radial(*p, xi, eta);
  double pole_north = g > kAlmostOne ? p->gridszeq * gszlim(e, 1, g) : 0;
  double pole_south = g < -kAlmostOne ? p->gridszeq * gszlim(e, 1, -g) : 0;
  if (g * R >= kAlmostOne) return g < -kAlmostOne ? pole_south : pole_north;
  double ym = 0.5 * log1pabovera(-g, R);
  // Beyond 15 the latitude is within about 0.00004 degrees of the pole, so the pole's value stands
  // in for the formula.
  if (ym > 15) return pole_north;
  if (ym < -15) return pole_south;
  double sinlat, coslat;
  cmr2sc(p, ym, &sinlat, &coslat);
  return p->gridszeq * std::exp(g * ym) * coslat / std::sqrt(1 - e * e * sinlat * sinlat);
}

extern "C" void stcm1p(maparam* p, double x1, double y1, double xlat1, double xlong1, double xlatg, double xlong,
                       double gridsz, double orient) {
  // Meridians lean by gamma times their distance from the reference longitude. With gamma 0.5,
  // xlong 20 degrees east of it and orient 0, the turn is -10 degrees.
  double turn = (orient - p->gamma * cperiodic(xlong - p->reflon, -180, 180)) * kRadPerDeg;
  p->x0 = p->y0 = 0;
  p->gridszeq = 1;
  p->crotate = std::cos(turn);
  p->srotate = -std::sin(turn);
  // gridszeq has to be 1 during this call, so that cgszll returns the bare scale at xlatg.
  // Dividing gridsz by that scale gives the equatorial size.
  p->gridszeq = gridsz / cgszll(p, xlatg, p->reflon);
  double X, Y;
  cll2xy(p, xlat1, xlong1, &X, &Y);
  p->x0 = x1 - X;
  p->y0 = y1 - Y;
}

// Maps both points on a trial grid without turn or offset, then compares the vector between them
// with the wanted one. Their dot and cross products give the rotation and their lengths the cell
// size. The two points must differ, or the lengths divide by zero.
extern "C" void stcm2p(maparam* p, double x1, double y1, double xlat1, double xlong1, double x2, double y2,
                       double xlat2, double xlong2) {
  p->x0 = p->y0 = p->srotate = 0;
  p->crotate = p->gridszeq = 1;
  double X1, Y1, X2, Y2;
  cll2xy(p, xlat1, xlong1, &X1, &Y1);
  cll2xy(p, xlat2, xlong2, &X2, &Y2);
  double G = std::hypot(x1 - x2, y1 - y2), P = std::hypot(X1 - X2, Y1 - Y2);
  p->crotate = ((X1 - X2) * (x1 - x2) + (Y1 - Y2) * (y1 - y2)) / G / P;
  p->srotate = ((Y1 - Y2) * (x1 - x2) - (X1 - X2) * (y1 - y2)) / G / P;
  p->gridszeq = P / G;
  double X, Y;
  // The first point is mapped again because X1 and Y1 belong to the trial grid. The offset must
  // match the final turn and size.
  cll2xy(p, xlat1, xlong1, &X, &Y);
  p->x0 = x1 - X;
  p->y0 = y1 - Y;
}
