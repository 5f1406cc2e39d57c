// The projection library's shared pieces: unit factors and the grid transformation.
#pragma once

#include "volmar/projection.h"

namespace volmar::gridded {

constexpr double kRadPerDeg = 0.017453292519943295;
constexpr double kDegPerRad = 57.29577951308232;
constexpr double kAlmostOne = 0.9999999999999;  // sines and cone positions at or beyond a pole

// Offsets of a grid point from the plane's origin in semi-major axes.
struct PlaneOffset {
  double dx, dy;
};
inline PlaneOffset grid_offset(const maparam& p, double x, double y) {
  return {(x - p.x0) * p.gridszeq / p.arad, (y - p.y0) * p.gridszeq / p.arad};
}
// Grid coordinates to the normalized plane.
inline void grid_to_plane(const maparam& p, double x, double y, double& xi, double& eta) {
  PlaneOffset d = grid_offset(p, x, y);
  xi = p.crotate * d.dx - p.srotate * d.dy;
  eta = p.srotate * d.dx + p.crotate * d.dy;
}
// The radial function: grows with latitude; gamma * R is 1 at the cone's pole.
inline double radial(const maparam& p, double xi, double eta) { return 2 * eta - p.gamma * (xi * xi + eta * eta); }

}  // namespace volmar::gridded
