/* HRAP grid conversions. The HRAP grid is polar stereographic on a sphere of
 * radius 6371.2 km, true at 60 N, columns parallel to 105 W, mesh 4.7625 km,
 * the north pole at column 401, row 1601. Longitudes are positive west. */
#ifndef VOLMAR_HRAP_H
#define VOLMAR_HRAP_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct {
  float x;  /* HRAP column, or west longitude */
  float y;  /* HRAP row, or latitude */
} HRAP;

typedef struct {
  int32_t x;
  int32_t y;
} point;

/* Converts NBPTS points: ILLGD 1 longitude/latitude (FLON, FLAT) to HRAP
 * (X, Y), ILLGD 0 back. ISTAT: 0 all converted, > 0 points rejected (returned
 * at the pole), -1 NBPTS < 1, -2 ILLGD neither 0 nor 1. */
void llgd_(float* FLON, float* FLAT, const int32_t* NBPTS, float* X, float* Y, const int32_t* ILLGD,
           int32_t* ISTAT);
/* One point, latitude and west longitude in degrees, to HRAP; no range check. */
HRAP LatLongToHrap(float lat, float lon);
/* One HRAP cell to x = west longitude in [0, 360] and y = latitude. */
HRAP HrapToLatLong(point hrap);

/* Reads the office's HRAP window from <geo_data>/<wem_taz>/ascii/coord_<wem_taz>.dat
 * on unit IUGEO: west column, south row, number of columns and rows. GEOPATH
 * receives the path; messages go to IUPR. ISTAT 0 read, 1 failed. */
void get_geo_coord_(const int32_t* IUPR, const int32_t* IUGEO, char* GEOPATH, int32_t* NHWCOL, int32_t* NHCOL,
                    int32_t* NHSROW, int32_t* NHROW, int32_t* ISTAT, size_t GEOPATH_len);

#ifdef __cplusplus
}
#endif

#endif
