// Local geometry of a projected grid: vectors turned between earth and grid
// orientation, grid curvature and the earth's axis in the grid's frame.
#include <cmath>

#include "gridded/projection.hpp"

namespace volmar::gridded {
namespace {

// The turn from earth to grid orientation as its two factors.
struct Turn {
  // P acts as the sine and Q as the cosine of the turn. to_earth undoes to_grid only while P * P +
  // Q * Q is 1.
  double P, Q;
};

// Adds the angle to the grid's own rotation by the sum formulas for sine and cosine. With crotate
// 1, srotate 0 and 90 degrees, P is 1 and Q is 0, so an eastward vector (1, 0) becomes (0, -1) on
// the grid.
Turn turn_of_angle(const maparam& p, double rot_deg) {
  double r = rot_deg * kRadPerDeg;
  return {p.crotate * std::sin(r) + p.srotate * std::cos(r), p.crotate * std::cos(r) - p.srotate * std::sin(r)};
}

// The wrap keeps the difference on the short way round before gamma scales it: longitude 170
// against a reference of -170 differs by 340, which becomes -20.
double delta_lon(const maparam& p, double longit) { return cperiodic(longit - p.reflon, -180, 180); }

// The turning angle of the pole-safe forms: tied to the longitude beyond +-89.
double pole_safe_angle(const maparam& p, double lat, double longit) {
  // Near a pole the local north swings with longitude, so the added longitude cancels that swing.
  // With gamma 1 and reflon -100, longitudes 20 and -50 both give -280, one fixed direction for
  // the whole cap. Latitudes of exactly +-89 still use the ordinary angle.
  double rot = -p.gamma * delta_lon(p, longit);
  if (lat > 89) return rot + longit - 180;
  if (lat < -89) return rot - longit;
  return rot;
}

// The direction towards the cone's pole at a grid point, and its length.
Turn turn_at_point(const maparam& p, double x, double y, double& length) {
  PlaneOffset d = grid_offset(p, x, y);
  // With gamma 0 the offset drops out and the turn is the same at every point.
  double P = p.srotate - p.gamma * d.dx, Q = p.crotate - p.gamma * d.dy;
  length = std::sqrt(P * P + Q * Q);
  // At the cone's pole the length is 0 and this division yields no usable direction. Callers must
  // test length or handle the polar area before they use the result.
  return {P / length, Q / length};
}

// Rotates earth components (ue east, vn north) into grid components (ug along x, vg along y); the
// length of the vector is kept.
void to_grid(Turn t, double ue, double vn, double* ug, double* vg) {
  *ug = t.Q * ue + t.P * vn;
  *vg = t.Q * vn - t.P * ue;
}

// The transpose of to_grid's rotation, which for unit factors is its inverse.
void to_earth(Turn t, double ug, double vg, double* ue, double* vn) {
  *ue = t.Q * ug - t.P * vg;
  *vn = t.Q * vg + t.P * ug;
}

void point_to_ll(const maparam& p, double x, double y, double& lat, double& longit) {
  double xi, eta;
  grid_to_plane(p, x, y, xi, eta);
  cnxyll(&p, xi, eta, &lat, &longit);
}

// Works on the radial coordinate, so callers pay for the conversion to latitude and longitude only
// where this returns true.
bool beyond_89(const maparam& p, double x, double y) {
  double xi, eta;
  grid_to_plane(p, x, y, xi, eta);
  double R = radial(p, xi, eta);
  return R > p.npwarn || R < p.spwarn;
}

// Curvature of the grid lines from the sine and cosine of the latitude.
double curvature(const maparam& p, double sinlat, double coslat) {
  double e = p.eccen;
  // The curvature is zero where sinlat equals gamma, which for gamma 0.5 is latitude 30. On a
  // sphere e is 0 and the root is 1, so gamma 0 at latitude 45 gives -1 / arad. The division needs
  // a non-zero coslat.
  return ((p.gamma - sinlat) / coslat) * std::sqrt((1 - e * sinlat) * (1 + e * sinlat)) / p.arad;
}

}  // namespace
}  // namespace volmar::gridded

using namespace volmar::gridded;

// The latitude is accepted but unused, because this turn depends on the longitude alone.
extern "C" void cc2gll(const maparam* p, double, double longit, double ue, double vn, double* ug, double* vg) {
  to_grid(turn_of_angle(*p, -p->gamma * delta_lon(*p, longit)), ue, vn, ug, vg);
}

extern "C" void cg2cll(const maparam* p, double, double longit, double ug, double vg, double* ue, double* vn) {
  to_earth(turn_of_angle(*p, -p->gamma * delta_lon(*p, longit)), ug, vg, ue, vn);
}

// Differs from cc2gll only beyond +-89, where components refer to a longitude-tied direction;
// vectors must come back through cg2wll to match.
extern "C" void cw2gll(const maparam* p, double lat, double longit, double ue, double vn, double* ug, double* vg) {
  to_grid(turn_of_angle(*p, pole_safe_angle(*p, lat, longit)), ue, vn, ug, vg);
}

extern "C" void cg2wll(const maparam* p, double lat, double longit, double ug, double vg, double* ue, double* vn) {
  to_earth(turn_of_angle(*p, pole_safe_angle(*p, lat, longit)), ug, vg, ue, vn);
}

extern "C" void cc2gxy(const maparam* p, double x, double y, double ue, double vn, double* ug, double* vg) {
  double length;
  Turn t = turn_at_point(*p, x, y, length);
  // The test must come before t is used, since its factors were divided by this length.
  if (length < 1e-6) {  // the cone's pole: no direction towards it
    double lat, longit;
    point_to_ll(*p, x, y, lat, longit);
    cc2gll(p, lat, longit, ue, vn, ug, vg);
    return;
  }
  to_grid(t, ue, vn, ug, vg);
}

extern "C" void cg2cxy(const maparam* p, double x, double y, double ug, double vg, double* ue, double* vn) {
  double length;
  Turn t = turn_at_point(*p, x, y, length);
  if (length < 1e-6) {
    double lat, longit;
    point_to_ll(*p, x, y, lat, longit);
    cg2cll(p, lat, longit, ug, vg, ue, vn);
    return;
  }
  to_earth(t, ug, vg, ue, vn);
}

extern "C" void cw2gxy(const maparam* p, double x, double y, double ue, double vn, double* ug, double* vg) {
  // This branch also takes the cone's pole out of the way, which is why the length below goes
  // unchecked.
  if (beyond_89(*p, x, y)) {
    double lat, longit;
    point_to_ll(*p, x, y, lat, longit);
    cw2gll(p, lat, longit, ue, vn, ug, vg);
    return;
  }
  double length;
  to_grid(turn_at_point(*p, x, y, length), ue, vn, ug, vg);
}

extern "C" void cg2wxy(const maparam* p, double x, double y, double ug, double vg, double* ue, double* vn) {
  if (beyond_89(*p, x, y)) {
    double lat, longit;
    point_to_ll(*p, x, y, lat, longit);
    cg2wll(p, lat, longit, ug, vg, ue, vn);
    return;
  }
  double length;
  to_earth(turn_at_point(*p, x, y, length), ug, vg, ue, vn);
}

extern "C" void ccrvll(const maparam* p, double lat, double longit, double* gx, double* gy) {
  double g = p->gamma * delta_lon(*p, longit) * kRadPerDeg;
  // The same factors as turn_of_angle gives for the negated angle, with the sign worked into the
  // formulas.
  double P = p->srotate * std::cos(g) - p->crotate * std::sin(g);
  double Q = p->crotate * std::cos(g) + p->srotate * std::sin(g);
  double k = curvature(*p, std::sin(lat * kRadPerDeg), std::cos(lat * kRadPerDeg));
  *gx = k * P;
  *gy = k * Q;
}

extern "C" void ccrvxy(const maparam* p, double x, double y, double* gx, double* gy) {
  double f = p->gamma * p->gridszeq / p->arad;
  double P = p->srotate + (p->x0 - x) * f, Q = p->crotate + (p->y0 - y) * f;
  double L = std::sqrt(P * P + Q * Q);
  // Both the logarithm and the division by L need a non-zero distance from the cone's pole.
  if (L > 0) {
    double sinlat, coslat;
    cmr2sc(p, -std::log(L) / p->gamma, &sinlat, &coslat);
    double k = curvature(*p, sinlat, coslat);
    *gx = P * k / L;
    *gy = Q * k / L;
    return;
  }
  // At the cone's pole: a polar stereographic grid is flat there, any other cone has a cusp.
  *gx = *gy = (p->gamma == 1 || p->gamma == -1) ? 0 : 1e20 / p->arad;
}

extern "C" void cpolll(const maparam* p, double lat, double longit, double* enx, double* eny, double* enz) {
  // The horizontal part has length cos(lat) and the vertical part sin(lat), so the result is a
  // unit vector: at latitude 30 these are 0.866 and 0.5.
  double r = -p->gamma * delta_lon(*p, longit) * kRadPerDeg, c = std::cos(lat * kRadPerDeg);
  *enx = c * (p->crotate * std::sin(r) + p->srotate * std::cos(r));
  *eny = c * (p->crotate * std::cos(r) - p->srotate * std::sin(r));
  *enz = std::sin(lat * kRadPerDeg);
}

extern "C" void cpolxy(const maparam* p, double x, double y, double* enx, double* eny, double* enz) {
  double xi, eta, g = p->gamma;
  grid_to_plane(*p, x, y, xi, eta);
  double R = radial(*p, xi, eta), h = g * R;
  // Close to the cone's pole 1 - h nears zero and would spoil the division below, so the axis is
  // set vertical, its sign taken from the pole that gamma selects.
  if (h >= kAlmostOne) {
    *enx = *eny = 0;
    *enz = g < 0 ? -1 : 1;
    return;
  }
  double sinlat, coslat;
  cmr2sc(p, 0.5 * log1pabovera(-g, R), &sinlat, &coslat);
  *enz = sinlat;
  double f = coslat / std::sqrt(1 - h);
  // The direction in plane coordinates, before the grid's rotation is applied below.
  double P = -g * xi * f, Q = (1 - g * eta) * f;
  *enx = p->crotate * P + p->srotate * Q;
  *eny = p->crotate * Q - p->srotate * P;
}
