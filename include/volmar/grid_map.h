/* The map layer between a GRIB grid definition (gdsType) and the projection
 * library: tests and maps a grid definition, converts 1-based grid coordinates
 * (cell (1, 1) is the first value of a grid in scan order 0100: x from the
 * west, y from the south) to latitude/longitude and back, cuts the sub-grid
 * that covers a latitude/longitude box, finds where a segment crosses
 * longitude 180 and interpolates grid values. Errors are left in the error
 * text (errSprintf). */
#ifndef VOLMAR_GRID_MAP_H
#define VOLMAR_GRID_MAP_H

#include <stdint.h>

#include "volmar/gridded_records.h"
#include "volmar/projection.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct {
  maparam stcprm;  /* the projection; set for projected grids only */
  char f_latlon;   /* 1 latitude/longitude grid, 0 projected */
  double lat1;     /* cell (1, 1) of a latitude/longitude grid */
  double lon1;
  double latN;     /* cell (Nx, Ny) */
  double lonN;
  double Nx;
  double Ny;
  double Dx;       /* cell sizes in degrees */
  double Dy;
  double ratio;    /* Dy / Dx of a projected grid, 1 otherwise */
} myMaparam;

typedef struct {
  double lt;
  double lg;
} LatLon;

/* 0 when the definition can be mapped, -1 (with error text) when not. */
int GDSValid(const gdsType* gds);
/* Builds the map record of a grid definition; run GDSValid first. */
void SetMapParam(myMaparam* map, const gdsType* gds);
/* Grid coordinate to latitude (clamped to +-90) and longitude in [-180, 180]. */
void myCxy2ll(const myMaparam* map, double x, double y, double* lat, double* lon);
/* Latitude/longitude to grid coordinate. */
void myCll2xy(const myMaparam* map, double lat, double lon, double* x, double* y);
/* The cells x1..x2, y1..y2 (not clipped to the grid) covering the box of the
 * two corners, which are put in order in place, and the sub-grid's definition.
 * 0 done, -1 failed (with error text). */
int computeSubGrid(LatLon* lwlf, int32_t* x1, int32_t* y1, LatLon* uprt, int32_t* x2, int32_t* y2,
                   const gdsType* gds, gdsType* newGds);
/* Latitude where the segment crosses longitude 180 in *ans; 1 when both
 * longitudes are equal (*ans = lat1), else 0. */
int DateLineLat(double lon1, double lat1, double lon2, double lat2, double* ans);
/* Bilinear value of a scan-0100 grid at a latitude/longitude (a single
 * precision value), or MISSING when a corner is unusable: outside the grid,
 * equal to MISSING, or equal to MISSSEC under MISSMANAGE 2. */
double BiLinearCompute(const double* grib_Data, const myMaparam* map, double lat, double lon, double missing,
                       int32_t Nx, int32_t Ny, uint8_t missManage, double missSec);

#ifdef __cplusplus
}
#endif

#endif
