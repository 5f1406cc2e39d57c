// HRAP grid conversions. Each routine keeps its own degree factor and stores
// its results in single precision, so the grids they index stay the same.
#include <cmath>

#include "volmar/hrap.h"

namespace {

// Converts between latitude/longitude and HRAP cells on a polar stereographic plane whose pole is
// column 401, row 1601. llgd_ handles arrays in either direction, with range checks and a count of
// rejected points, while the other two convert one point without checks. Longitudes are positive
// to the west throughout.
constexpr double kEarthRadius = 6371.2;  // km
constexpr double kMesh = 4.7625;         // km at 60 N
constexpr double kPoleColumn = 401;
constexpr double kPoleRow = 1601;
constexpr double kTrueLatitude = 60;
constexpr double kStandardLongitude = 105;  // west

// Pole distance of latitude 0 in grid units: (1 + sin 60) * radius / mesh.
double pole_scale(double sin60) { return (1 + sin60) * kEarthRadius / kMesh; }

}  // namespace

// ILLGD 1 fills X and Y from FLAT and FLON, 0 does the reverse. ISTAT is -1 for a count below 1,
// -2 for another ILLGD, otherwise the number of rejected points.
extern "C" void llgd_(float* FLON, float* FLAT, const int32_t* NBPTS, float* X, float* Y, const int32_t* ILLGD,
                      int32_t* ISTAT) {
  constexpr double kRad = 0.01745329, kDeg = 57.2957795;
  if (*NBPTS < 1) {
    *ISTAT = -1;
    return;
  }
  if (*ILLGD != 0 && *ILLGD != 1) {
    *ISTAT = -2;
    return;
  }
  const double R = pole_scale(std::sin(kTrueLatitude * kRad));
  int32_t rejected = 0;
  for (int32_t i = 0; i < *NBPTS; ++i) {
    if (*ILLGD == 1) {
      float x = 0, y = 0;
      double lat = FLAT[i], lon = FLON[i];
      if (lat < 10 || lat > 80 || lon < 40 || lon > 180) {
        ++rejected;
      } else {
        double r = R * std::cos(lat * kRad) / (1 + std::sin(lat * kRad));
        // At 105 W the angle is 180 degrees, straight down the grid: 60 N gives r = 668.9, so
        // column 401 and row 932.1.
        double angle = (lon + 180 - kStandardLongitude) * kRad;
        x = static_cast<float>(r * std::sin(angle));
        y = static_cast<float>(r * std::cos(angle));
      }
      X[i] = x + static_cast<float>(kPoleColumn);  // a rejected point lands on the pole
      Y[i] = y + static_cast<float>(kPoleRow);
      continue;
    }
    // Pole values are stored first, so a rejected point keeps latitude 90 and longitude 0.
    FLON[i] = 0;
    FLAT[i] = 90;
    double x = X[i], y = Y[i];
    if (x < -300 || x > 1661 || y < 1 || y > 1601) {
      ++rejected;
      continue;
    }
    double dx = x - kPoleColumn, dy = y - kPoleRow, d = dx * dx + dy * dy;
    if (d == 0) {  // the pole itself has no longitude
      ++rejected;
      continue;
    }
    // d = 0 would give 90 degrees and d = R * R gives the equator.
    FLAT[i] = static_cast<float>(std::asin((R * R - d) / (R * R + d)) * kDeg);
    double a = std::atan2(dy, dx) * kDeg;
    if (a < 0) a += 360;
    // Straight below the pole a is 270, giving 105 - 270 + 270 = 105.
    float lon = static_cast<float>(kStandardLongitude - a) + 270.0f;
    if (lon < 0) lon += 360;
    if (lon >= 360) lon -= 360;
    FLON[i] = lon;
  }
  *ISTAT = rejected;
}

extern "C" HRAP LatLongToHrap(float lat, float lon) {
  constexpr double kRad = 0.017453293;
  const double R = pole_scale(std::sin(kTrueLatitude * kRad));
  double r = R * std::cos(lat * kRad) / (1 + std::sin(lat * kRad));
  double angle = (lon + 180 - kStandardLongitude) * kRad;
  // The pole offset is added in double and rounded once, whereas llgd_ rounds before adding, so
  // last digits may differ.
  return {static_cast<float>(r * std::sin(angle) + kPoleColumn), static_cast<float>(r * std::cos(angle) + kPoleRow)};
}

extern "C" HRAP HrapToLatLong(point hrap) {
  constexpr double kDeg = 57.29577951;
  const double R = pole_scale(std::sin(kTrueLatitude / kDeg));
  double dx = hrap.x - kPoleColumn, dy = hrap.y - kPoleRow, d = dx * dx + dy * dy;
  double lat = std::asin((R * R - d) / (R * R + d)) * kDeg;
  // At the pole atan2(0, 0) is 0, so the longitude becomes 375 - 360 = 15.
  double a = std::atan2(dy, dx) * kDeg;
  if (a < 0) a += 360;
  float lon = static_cast<float>(kStandardLongitude + 270 - a);
  if (lon < 0) lon += 360;
  if (lon > 360) lon -= 360;  // exactly 360 stays 360
  // Longitude goes first in the returned pair, latitude second.
  return {lon, static_cast<float>(lat)};
}
