// Map records of grid definitions, conversions between 1-based grid
// coordinates and latitude/longitude, sub-grids, the date-line crossing and
// interpolation of grid values.
#include "gridded/grid_map.hpp"

#include <cmath>
#include <utility>

#include "gridded/support.hpp"
#include "volmar/grib2_scan.h"
#include "volmar/grib_text.h"

namespace volmar::gridded {
namespace {

constexpr unsigned char kScanWestToEast = 64;  // the order of every grid the reader returns

// Moves a longitude by whole turns into [0, 360).
double turn_into_circle(double lon) {
  while (lon < 0) lon += 360;
  while (lon >= 360) lon -= 360;
  return lon;
}

// A corner's value, or nothing when the corner is unusable.
bool corner(const double* data, std::int32_t x, std::int32_t y, std::int32_t Nx, std::int32_t Ny, double missing,
            std::uint8_t missManage, double missSec, double& value) {
  long index;
  XY2ScanIndex(&index, x, y, kScanWestToEast, Nx, Ny);
  if (index < 0 || index >= static_cast<long>(Nx) * Ny) return false;
  value = data[index];
  if (missManage == 2 && value == missSec) return false;
  return value != missing;
}

struct Corners {
  double x1y1, x1y2, x2y1, x2y2;
};

double bilinear(const Corners& v, double fx, double fy) {
  double t1 = (1 - fx) * v.x1y1 + fx * v.x2y1;
  double t2 = (1 - fx) * v.x1y2 + fx * v.x2y2;
  return static_cast<float>(t1 + fy * (t2 - t1));
}

// Reads the four corners of columns xa (left) and xb (right), rows y1 and y1 + 1,
// in the order (xa, y1), (xa, y2), (xb, y1), (xb, y2).
bool read_corners(const double* data, std::int32_t xa, std::int32_t xb, std::int32_t y1, std::int32_t Nx,
                  std::int32_t Ny, double missing, std::uint8_t missManage, double missSec, Corners& v) {
  std::int32_t y2 = y1 + 1;
  return corner(data, xa, y1, Nx, Ny, missing, missManage, missSec, v.x1y1) &&
         corner(data, xa, y2, Nx, Ny, missing, missManage, missSec, v.x1y2) &&
         corner(data, xb, y1, Nx, Ny, missing, missManage, missSec, v.x2y1) &&
         corner(data, xb, y2, Nx, Ny, missing, missManage, missSec, v.x2y2);
}

// Across the seam of a latitude/longitude grid that spans the whole circle:
// column Nx and column 1 are neighbours.
double bilinear_border(const double* data, const myMaparam& map, double X, double Y, double missing,
                       std::int32_t Nx, std::int32_t Ny, std::uint8_t missManage, double missSec) {
  // An exact comparison: only a grid whose increment closes the circle exactly has a seam.
  if (turn_into_circle(map.lonN + map.Dx) != map.lon1) return missing;
  std::int32_t y1 = saturate_int32(Y);
  Corners v;
  if (!read_corners(data, Nx, 1, y1, Nx, Ny, missing, missManage, missSec, v)) return missing;
  double fx = X > Nx ? X - Nx : X;  // left of column 1 lies the same fraction past column Nx
  return bilinear(v, fx, Y - y1);
}

// The east edge of a latitude/longitude grid in the grid's own turn: a grid
// that crosses longitude 0 (lon1 350, lonN 10) runs east past 360.
double east_edge(const myMaparam& map) { return map.lonN < map.lon1 ? map.lonN + 360 : map.lonN; }

// The span of one direction of a latitude/longitude grid per cell: one row or
// column has no span, and takes its increment.
double per_cell(double first, double last, double count, double increment) {
  return count > 1 ? (last - first) / (count - 1) : increment;
}

}  // namespace

void first_point_anchor(const gdsType& gds, double& x, double& y) {
  long X, Y;
  ScanIndex2XY(0, &X, &Y, gds.scan, gds.Nx, gds.Ny);
  x = static_cast<double>(X);
  y = (static_cast<double>(Y) - 1) * (gds.Dy / gds.Dx) + 1;
}

std::int32_t IndexNearest(const myMaparam& map, double lat, double lon, std::int32_t Nx, std::int32_t Ny) {
  double X, Y;
  myCll2xy(&map, lat, lon, &X, &Y);
  std::int32_t x = saturate_int32(X + 0.5), y = saturate_int32(Y + 0.5);
  if (x <= 0 || x > Nx || y <= 0 || y > Ny) return -1;
  long index;
  XY2ScanIndex(&index, x, y, kScanWestToEast, Nx, Ny);
  return static_cast<std::int32_t>(index);
}

}  // namespace volmar::gridded

using namespace volmar::gridded;

extern "C" int GDSValid(const gdsType* gds) {
  if (static_cast<std::int64_t>(gds->numPts) != static_cast<std::int64_t>(gds->Nx) * gds->Ny) {
    errSprintf("ERROR: numPts != Nx * Ny? (%ld != %ld * %ld)", gds->numPts, gds->Nx, gds->Ny);
    return -1;
  }
  if (gds->projType != 0 && gds->projType != 10 && gds->projType != 20 && gds->projType != 30) {
    errSprintf("Projection code can not handle this projection yet. \nSee section 3 template type %d\n",
               static_cast<int>(gds->projType));
    return -1;
  }
  if (gds->Dx <= 0 || gds->Dy <= 0) {
    errSprintf("Projection code requires Dx (%f) > 0 and Dy (%f) > 0", gds->Dx, gds->Dy);
    return -1;
  }
  return 0;
}

extern "C" void SetMapParam(myMaparam* map, const gdsType* gds) {
  if (gds->projType == 0) {
    map->f_latlon = 1;
    switch (gds->scan) {  // (lat1, lon1) the south-west corner, (latN, lonN) the north-east
      case 0:
        map->lat1 = gds->lat2, map->lon1 = gds->lon1, map->latN = gds->lat1, map->lonN = gds->lon2;
        break;
      case 128:
        map->lat1 = gds->lat2, map->lon1 = gds->lon2, map->latN = gds->lat1, map->lonN = gds->lon1;
        break;
      case 192:
        map->lat1 = gds->lat1, map->lon1 = gds->lon2, map->latN = gds->lat2, map->lonN = gds->lon1;
        break;
      default:
        map->lat1 = gds->lat1, map->lon1 = gds->lon1, map->latN = gds->lat2, map->lonN = gds->lon2;
        break;
    }
    map->lon1 = turn_into_circle(map->lon1);
    map->lonN = turn_into_circle(map->lonN);
    map->Nx = gds->Nx;
    map->Ny = gds->Ny;
    map->Dx = gds->Dx;
    map->Dy = gds->Dy;
    map->ratio = 1;
    return;
  }
  // The set-up's results are not examined: callers test the definition with GDSValid.
  mkGeoid(&map->stcprm, AB, gds->majEarth, gds->minEarth);
  map->f_latlon = 0;
  double orient = gds->orientLon;
  while (orient > 180) orient -= 360;
  while (orient < -180) orient += 360;
  double tangent = gds->projType == 20 ? gds->scaleLat1 : eqvlat(&map->stcprm, gds->scaleLat1, gds->scaleLat2);
  stlmbr(&map->stcprm, tangent, orient);
  double x, y;
  first_point_anchor(*gds, x, y);
  stcm1p(&map->stcprm, x, y, gds->lat1, gds->lon1, gds->meshLat, orient, gds->Dx / 1000, 0);
  map->ratio = gds->Dy / gds->Dx;
}

extern "C" void myCxy2ll(const myMaparam* map, double x, double y, double* lat, double* lon) {
  if (!map->f_latlon) {
    cxy2ll(&map->stcprm, x, (y - 1) * map->ratio + 1, lat, lon);
    return;
  }
  *lat = map->lat1 + per_cell(map->lat1, map->latN, map->Ny, map->Dy) * (y - 1);
  *lon = map->lon1 + per_cell(map->lon1, east_edge(*map), map->Nx, map->Dx) * (x - 1);
  while (*lon > 180) *lon -= 360;
  while (*lon < -180) *lon += 360;
  if (*lat > 90) *lat = 90;
  if (*lat < -90) *lat = -90;
}

extern "C" void myCll2xy(const myMaparam* map, double lat, double lon, double* x, double* y) {
  if (!map->f_latlon) {
    cll2xy(&map->stcprm, lat, lon, x, y);
    *y = (*y - 1) / map->ratio + 1;
    return;
  }
  // Into the grid's span; the seam of a full circle comes out left of column 1.
  double east = east_edge(*map);
  // A longitude many turns away (or not finite) first comes within one turn:
  // stepping by 360 would never reach the span.
  if (!(std::fabs(lon - map->lon1) <= 720)) lon = map->lon1 + std::fmod(lon - map->lon1, 360.0);
  while (lon < map->lon1) lon += 360;
  while (lon > east) lon -= 360;
  *y = (lat - map->lat1) / per_cell(map->lat1, map->latN, map->Ny, map->Dy) + 1;
  *x = (lon - map->lon1) / per_cell(map->lon1, east, map->Nx, map->Dx) + 1;
}

extern "C" int computeSubGrid(LatLon* lwlf, int32_t* x1, int32_t* y1, LatLon* uprt, int32_t* x2, int32_t* y2,
                              const gdsType* gds, gdsType* newGds) {
  if (GDSValid(gds) != 0) {
    preErrSprintf("ERROR: gds was not Valid.\n");
    return -1;
  }
  if (lwlf->lt > uprt->lt) std::swap(lwlf->lt, uprt->lt);
  if (lwlf->lg > uprt->lg) std::swap(lwlf->lg, uprt->lg);
  myMaparam map{};
  SetMapParam(&map, gds);
  double x, y;
  myCll2xy(&map, lwlf->lt, lwlf->lg, &x, &y);
  *x1 = saturate_int32(std::floor(x));
  *y1 = saturate_int32(std::floor(y));
  myCll2xy(&map, uprt->lt, uprt->lg, &x, &y);
  *x2 = saturate_int32(std::ceil(x));
  *y2 = saturate_int32(std::ceil(y));
  if (*x1 >= *x2 || *y1 >= *y2) {
    errSprintf("ERROR: subgrid is not at least one cell wide/high\n");
    return -1;
  }
  *newGds = *gds;
  newGds->Nx = *x2 - *x1 + 1;
  newGds->Ny = *y2 - *y1 + 1;
  newGds->numPts = newGds->Nx * newGds->Ny;
  myCxy2ll(&map, *x1, *y1, &newGds->lat1, &newGds->lon1);
  if (map.f_latlon) myCxy2ll(&map, *x2, *y2, &newGds->lat2, &newGds->lon2);
  return 0;
}

extern "C" int DateLineLat(double lon1, double lat1, double lon2, double lat2, double* ans) {
  lon1 = turn_into_circle(lon1);
  lon2 = turn_into_circle(lon2);
  if (lon1 == 180) {
    *ans = lat1;
    return 0;
  }
  if (lon2 == 180) {
    *ans = lat2;
    return 0;
  }
  if (lon1 == lon2) {
    *ans = lat1;
    return 1;
  }
  *ans = lat1 + (180 - lon1) * (lat2 - lat1) / (lon2 - lon1);
  return 0;
}

extern "C" double BiLinearCompute(const double* grib_Data, const myMaparam* map, double lat, double lon,
                                  double missing, int32_t Nx, int32_t Ny, uint8_t missManage, double missSec) {
  double X, Y;
  myCll2xy(map, lat, lon, &X, &Y);
  if (X < 1 || X > Nx || Y < 1 || Y > Ny) {
    return map->f_latlon ? bilinear_border(grib_Data, *map, X, Y, missing, Nx, Ny, missManage, missSec) : missing;
  }
  // Inside the grid: the last row has no upper corners (missing); the last column
  // borrows the next index with weight 0.
  std::int32_t x1 = saturate_int32(X), y1 = saturate_int32(Y);
  Corners v;
  if (!read_corners(grib_Data, x1, x1 + 1, y1, Nx, Ny, missing, missManage, missSec, v)) return missing;
  return bilinear(v, X - x1, Y - y1);
}
