/* The point probe: every field of a GRIB1 or GRIB2 file printed at a list of
 * latitude/longitude points, at grid cells given by number or at every cell,
 * one line per field (layout 0) or one line per point (layout 1), nearest
 * cell or bilinear, weather cells as strings, English words or simple codes.
 * Failures leave their text in the error text (errSprintf) and return a
 * negative code. Numbers are read and written in the C locale. */
#ifndef VOLMAR_PROBE_H
#define VOLMAR_PROBE_H

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>

#include "volmar/grid_map.h"
#include "volmar/gridded_records.h"

#ifdef __cplusplus
extern "C" {
#endif

/* One probe point: X longitude (or column), Y latitude (or row). */
typedef struct {
  uint8_t f_valid;
  double X;
  double Y;
} Point;

/* The probe's options, filled by the client. Texts are NUL-ended; null means
 * none (standard input or output for inName and outName). */
typedef struct {
  const char* inName;     /* GRIB file */
  const char* outName;    /* output: its last three characters become "prb" */
  Point pnt;              /* one point, used when f_valid is set */
  const char* pntFile;    /* file of points (ReadPntFile) */
  int8_t f_cellsAll;      /* 0 latitude/longitude points, 1 grid cells (X column, Y row), 2 every cell */
  int8_t f_pntStyle;      /* 0 one line per field, 1 one line per point, 2 as 1 with the level */
  int8_t f_surface;       /* 0 no level, 1 short level name, 2 long level name */
  const char* separator;  /* between columns */
  int8_t decimal;         /* decimal places of values (0..17) */
  int8_t LatLon_Decimal;  /* decimal places of computed coordinates (0..17) */
  int8_t f_interp;        /* 1 bilinear at latitude/longitude points, 0 nearest cell */
  int8_t f_nLabel;        /* layout 1: coordinates instead of the point's label */
  const char* logName;    /* weather-string errors are appended here */
  int8_t f_WxParse;       /* weather: 0 the string, 1 English words, 2 the simple code */
  int8_t f_unit;          /* for the reader: 0 the message's units, 1 English, 2 metric */
  double majEarth;        /* for the reader: earth override in km */
  double minEarth;
  int8_t f_SimpleVer;     /* for the reader: version of the simple weather code */
  LatLon lwlf;            /* for the reader: sub-grid corners (latitude -100: whole grid) */
  LatLon uprt;
} userType;

/* Prints every field of usr->inName at the points. is and meta come prepared
 * by IS_Init and MetaInit. 0; -1 input not opened; -2 no points or a bad point
 * file; -3 a record failed; -4 a grid cannot be mapped; -5 the output cannot
 * be used (name too short, the input or the point file itself, not opened). */
int GRIB2Probe(const userType* usr, IS_dataType* is, grib_MetaData* meta);

/* Appends the points of pntFile ("label lat lon" or "lat lon" lines; blanks
 * and commas separate; empty lines and lines starting "#" skipped) to the
 * C-heap lists *pnts and *labels of *NumPnts entries. 0; -1 with error text,
 * the points before the bad line kept and counted. */
int ReadPntFile(const char* pntFile, Point** pnts, size_t* NumPnts, char*** labels);

/* Layout 0: the header line (f_label 1) or the line of one field. */
void GRIB2ProbeStyle0(uint8_t f_label, FILE* out_fp, const double* grib_Data, uint32_t grib_DataLen,
                      const userType* usr, size_t numPnts, const Point* pnts, char* const* labels,
                      const grib_MetaData* meta, const myMaparam* map, double missing, int8_t f_surface);

/* Layout 1: the header line (f_label 1) or one line per point (f_cells 0
 * latitude/longitude, 1 grid cells) or per cell (f_cells 2) of one field. */
void GRIB2ProbeStyle1(uint8_t f_label, FILE* out_fp, const double* grib_Data, uint32_t grib_DataLen,
                      const userType* usr, size_t numPnts, const Point* pnts, char* const* labels,
                      const grib_MetaData* meta, const myMaparam* map, double missing, int8_t f_surface,
                      int8_t f_cells);

/* One weather cell's text; a string with parse errors is logged to logName
 * (appended) first. */
void PrintProbeWx(FILE* out_fp, double value, const sect2_WxType* wx, const char* logName, int32_t x, int32_t y,
                  double lat, double lon, const char* separator, const char* element, const char* unitName,
                  const char* comment, const char* refTime, const char* validTime, int8_t f_WxParse);

#ifdef __cplusplus
}
#endif

#endif
