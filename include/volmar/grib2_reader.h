/* The GRIB record reader: the next field of a GRIB1 or GRIB2 file decoded
 * into a grid of doubles in scan order 0100 with its metadata, units
 * converted on request, missing values, bitmap and an optional
 * latitude/longitude sub-grid applied; and the section walk that measures a
 * message before any buffer is sized. Failures leave their text in the error
 * text (errSprintf) and return a non-zero code. */
#ifndef VOLMAR_GRIB2_READER_H
#define VOLMAR_GRIB2_READER_H

#include <stdint.h>
#include <stdio.h>

#include "volmar/grid_map.h"
#include "volmar/gridded_records.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Reads field subgNum (from 0) of the current message into *Grib_Data (grown
 * to *grib_DataLen elements when too small) and meta. *f_endMsg 1 reads the
 * next message from fp, 0 decodes from the message kept in IS; it comes back
 * 1 after the message's last field. f_unit 0 keeps the message's units, 1
 * English, 2 metric. 6000 < majEarth < 7000 replaces the earth (a spheroid
 * with 6000 < minEarth < 7000, else a sphere). Both corner latitudes other
 * than -100 cut the sub-grid covering the box of lwlf and uprt. simpVer is
 * the simple weather code's version. 0 done; 1 the sub-grid failed; -1 no
 * message, a bad section 0, a failed edition-1 record or the file ended; -2
 * the section walk failed; -3 a fatal decoder trace; -4 the metadata failed. */
int ReadGrib2Record(FILE* fp, int8_t f_unit, double** Grib_Data, uint32_t* grib_DataLen, grib_MetaData* meta,
                    IS_dataType* IS, int subgNum, double majEarth, double minEarth, int simpVer, int32_t* f_endMsg,
                    LatLon* lwlf, LatLon* uprt);

/* Expands the decoded values iain (message scan order, Nx by Ny) into the
 * cells startX..stopX, startY..stopY (1-based) of *Grib_Data in scan order
 * 0100, values not missing converted as v * unitM + unitB; applies the
 * missing-value rules and the bitmap ib (ibitmap 1), fills attrib's min, max
 * and missing count and, for a weather grid (f_wxType 1), marks the strings
 * of WxType the cells use. */
void ParseGrid(gridAttribType* attrib, double** Grib_Data, uint32_t* grib_DataLen, uint32_t Nx, uint32_t Ny, int scan,
               int32_t* iain, int32_t ibitmap, int32_t* ib, double unitM, double unitB, uint8_t f_wxType,
               sect2_WxType* WxType, uint8_t f_subGrid, int startX, int startY, int stopX, int stopY);
/* The expansion of ParseGrid for scan mode 0100 without missing-value
 * management, with a primary missing value, and with both missing values;
 * subNx by subNy output cells; *missCnt counts the missing cells. */
void ParseGridNoMiss(gridAttribType* attrib, double* grib_Data, uint32_t Nx, uint32_t Ny, int32_t* iain,
                     double unitM, double unitB, uint8_t f_wxType, sect2_WxType* WxType, int startX, int startY,
                     int subNx, int subNy);
void ParseGridPrimMiss(gridAttribType* attrib, double* grib_Data, uint32_t Nx, uint32_t Ny, int32_t* iain,
                       double unitM, double unitB, int32_t* missCnt, uint8_t f_wxType, sect2_WxType* WxType,
                       int startX, int startY, int subNx, int subNy);
void ParseGridSecMiss(gridAttribType* attrib, double* grib_Data, uint32_t Nx, uint32_t Ny, int32_t* iain,
                      double unitM, double unitB, int32_t* missCnt, uint8_t f_wxType, sect2_WxType* WxType,
                      int startX, int startY, int subNx, int subNy);

/* Walks sections 1 to 7 of the message (gribLen octets at c_ipack, octets in
 * file order), fields repeating from section 2, 3 or 4: ns gets the largest
 * length of each section (-1 for one never met, 16 for section 0), nd2x3 the
 * largest number of points, table50 the data representation template of the
 * last field. 0; -1 for a section running past the message, -2 for a wrong
 * section number or length. */
int FindSectLen(const unsigned char* c_ipack, int32_t gribLen, int32_t ns[8], int32_t* nd2x3, int16_t* table50);
/* One field's sections from sectNum (2, 3 or 4) to 7, from octet *curTot on. */
int FindSectLen2to7(const unsigned char* c_ipack, int32_t gribLen, int32_t ns[8], int sectNum, int32_t* curTot,
                    int32_t* nd2x3, int16_t* table50);

#ifdef __cplusplus
}
#endif

#endif
