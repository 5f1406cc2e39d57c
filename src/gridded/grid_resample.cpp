// Resampling of a mappable grid onto a latitude/longitude raster of about the
// source's mesh size, written with its ESRI header and a GrADS control file.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "gridded/grid_export.hpp"
#include "gridded/grid_map.hpp"
#include "volmar/grib_text.h"
#include "volmar/grid_export.h"

namespace volmar::gridded {
namespace {

// Turns a mappable grid into a latitude/longitude raster. Box collects the source's extent while
// bounding_box walks the grid's edge and checks both poles. gribInterpFloat then derives a cell
// size from one grid step, lays a target grid over the box and samples the source at each target
// cell, either at the nearest cell or bilinearly. The raster goes out first, then the optional
// control file, then the header, and the last two describe the same target grid. The box starts
// inverted, so the first point added sets all four bounds.
struct Box {
  double minLat = 1000, maxLat = -1000, minLon = 1000, maxLon = -1000;
  void add(double lat, double lon) {
    // fmin and fmax drop a NaN operand, so a perimeter point without a usable coordinate leaves
    // the bounds as they were.
    minLat = std::fmin(minLat, lat), maxLat = std::fmax(maxLat, lat);
    minLon = std::fmin(minLon, lon), maxLon = std::fmax(maxLon, lon);
  }
};

// The source's latitude/longitude extent from its perimeter, widened to a pole
// that lies inside the grid (the perimeter of a polar grid misses it).
Box bounding_box(const myMaparam& map, std::int32_t Nx, std::int32_t Ny) {
  Box box;
  auto add = [&](std::int32_t x, std::int32_t y) {
    double lat, lon;
    myCxy2ll(&map, x, y, &lat, &lon);
    box.add(lat, lon);
  };
  for (std::int32_t x = 1; x <= Nx; ++x) add(x, Ny);
  // The side columns skip rows 1 and Ny, which the two row loops cover, so in a grid of several
  // rows and columns the corners are not projected twice.
  for (std::int32_t y = Ny - 1; y >= 2; --y) {
    add(1, y);
    add(Nx, y);
  }
  for (std::int32_t x = 1; x <= Nx; ++x) add(x, 1);
  for (double pole : {90.0, -90.0}) {
    double X, Y;
    myCll2xy(&map, pole, 0, &X, &Y);
    // A pole that projects to NaN or infinity fails these comparisons and so leaves the box alone.
    if (X >= 1 && X <= Nx && Y >= 1 && Y <= Ny) {
      box.minLat = std::fmin(box.minLat, pole), box.maxLat = std::fmax(box.maxLat, pole);
      box.minLon = -180, box.maxLon = 180;  // every meridian meets at the pole
    }
  }
  return box;
}

}  // namespace
}  // namespace volmar::gridded

using namespace volmar::gridded;

extern "C" int gribInterpFloat(const char* Filename, const double* grib_Data, const grib_MetaData* meta,
                               const gridAttribType* attrib, uint8_t scan, char f_MSB, signed char decimal,
                               char f_GrADS, char f_SimpleWx, char f_interp) {
  const gdsType& gds = meta->gds;
  // Only these two row orders are written: 0 puts the northernmost row first, 64 the southernmost.
  if (scan != 0 && scan != 64) {
    errSprintf("ERROR: expecting scan to be 0 or GRIB2BIT_2 not %d", static_cast<int>(scan));
    return -3;
  }
  if (GDSValid(&gds) != 0) {
    preErrSprintf("ERROR: Sect3 was not Valid.\n");
    return -3;
  }
  myMaparam map{};
  SetMapParam(&map, &gds);
  std::string_view name = Filename;
  std::string raster = export_name(name, "flt");
  if (raster.empty()) return -2;

  double orient = reduced_orient(gds.orientLon);
  double X, Y, lat, lon;
  myCll2xy(&map, gds.meshLat, orient, &X, &Y);
  myCxy2ll(&map, X + 1, Y, &lat, &lon);
  // The step of one column at the mesh latitude, measured in degrees and capped at 1: a move of
  // 0.03 in latitude and 0.04 in longitude gives cells of 0.05.
  double size = std::fmin(std::hypot(lat - gds.meshLat, lon - orient), 1.0);
  Box box = bounding_box(map, gds.Nx, gds.Ny);
  // The extra 1 counts the starting point: 10 degrees at 0.25 is 40 steps and 41 columns.
  double nx = std::ceil((box.maxLon - box.minLon) / size) + 1;
  double ny = std::ceil((box.maxLat - box.minLat) / size) + 1;
  // The product is taken in double, where it can't overflow, and the negated tests also reject
  // NaN. The 32-bit casts and numPts below rely on this check.
  if (!(size > 0) || !std::isfinite(size) || !(nx * ny <= INT32_MAX)) {
    errSprintf("ERROR: cell size %f gives no usable latitude/longitude grid", size);
    return -3;
  }

  // The target's cell (1, 1) is its south-west point: scan 64 tells the
  // header and control-file writers so, whichever order the rows go out in.
  gdsType target{};
  target.projType = 0;
  target.f_sphere = 1;
  target.majEarth = target.minEarth = gds.majEarth;
  target.resFlag = 0;
  target.scan = 64;
  target.lat1 = box.minLat;
  target.lon1 = box.minLon;
  target.Dx = target.Dy = size;
  target.Nx = static_cast<std::int32_t>(nx);
  target.Ny = static_cast<std::int32_t>(ny);
  target.numPts = target.Nx * target.Ny;
  target.lon2 = target.lon1 + target.Nx * size;
  target.lat2 = target.lat1 + target.Ny * size;

  float missing = raster_undefined(*attrib, decimal);
  bool weather = f_SimpleWx && meta->element && std::strcmp(meta->element, "Wx") == 0;
  // Weather values are row numbers of a string table, so blending neighbours would give a
  // meaningless row; they always take the nearest cell.
  bool nearest = f_interp == 1 || weather;
  auto value_at = [&](double cellLat, double cellLon) -> double {
    if (!nearest) {
      return BiLinearCompute(grib_Data, &map, cellLat, cellLon, missing, gds.Nx, gds.Ny, attrib->missManage,
                             attrib->missSec);
    }
    std::int32_t index = IndexNearest(map, cellLat, cellLon, gds.Nx, gds.Ny);
    if (index < 0) return missing;
    double v = grib_Data[index];
    // The raster has a single undefined value, so a secondary missing value is folded into it.
    if (attrib->missManage == 2 && v == attrib->missSec) return missing;
    // An explicit nearest-cell request (f_interp 1) keeps the raw table index; otherwise weather
    // goes out as its simple code.
    if (weather && f_interp != 1) return simple_weather(*meta, v, missing);
    return v;
  };
  {
    File fp(std::fopen(raster.c_str(), "wb"));
    if (!fp) {
      errSprintf("ERROR: Problems opening %s for write.", raster.c_str());
      return -2;
    }
    std::vector<float> row(static_cast<std::size_t>(target.Nx));
    for (std::int32_t y = 0; y < target.Ny; ++y) {
      // With 41 rows of 0.25 from latitude 20, scan 0 starts at 20 + 40 * 0.25 = 30 and works
      // south, while scan 64 starts at 20.
      double rowLat = target.lat1 + (scan == 0 ? target.Ny - 1 - y : y) * size;
      for (std::int32_t x = 0; x < target.Nx; ++x)
        row[x] = limit_decimals(value_at(rowLat, target.lon1 + x * size), decimal);
      write_row(fp.get(), row, f_MSB);
    }
  }
  if (f_GrADS) {
    double unDef = attrib->missManage ? limit_decimals(attrib->missPrim, decimal) : 9999.0;
    gribWriteGradsCTL(export_name(name, "ctl").c_str(), raster.c_str(), meta, &target, scan, f_MSB, unDef,
                      attrib->missManage != 0);
  }
  std::string header = export_name(name, "hdr");
  // A failure here returns -2 with the raster, and any control file, already on disk.
  File fp(std::fopen(header.c_str(), "wt"));
  if (!fp) {
    errSprintf("ERROR: Problems opening %s for write.", header.c_str());
    return -2;
  }
  gribWriteEsriHdr(fp.get(), &target, attrib, size, size, orient, f_MSB, decimal);
  return 0;
}
