/* Export files of a decoded grid (values in scan order 0100, the reader's
 * metadata): a raw float raster with an ESRI header, an ArcView projection
 * script for projected grids, a GrADS control file and a GrADS data cube; and
 * the resampling of any mappable grid onto a latitude/longitude raster.
 *
 * File names come from the caller's name by replacing its last three
 * characters: "flt" raster with rows from the north, "tlf" from the south,
 * "hdr" header, "ave" script, "ctl" control file, "dat" data cube. Errors are
 * left in the error text (errSprintf); the control-file writer reports on
 * standard error. */
#ifndef VOLMAR_GRID_EXPORT_H
#define VOLMAR_GRID_EXPORT_H

#include <stdint.h>
#include <stdio.h>

#include "volmar/gridded_records.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Raster, header, script and (f_GrADS) control file. 0 all written; 1 raster
 * written but the grid cannot be mapped (no header or script); 2 header
 * failed; 4 script failed; -1 numPts != Nx * Ny; -2 name too short or a file
 * that cannot be opened; -3 scan not 0 or 64. */
int gribWriteFloat(const char* Filename, const double* grib_Data, const grib_MetaData* meta,
                   const gridAttribType* attrib, uint8_t scan, char f_MSB, signed char decimal, char f_GrADS,
                   char f_SimpleWx);
/* The ESRI header lines on an open text file. 0. */
int gribWriteEsriHdr(FILE* fp, const gdsType* gds, const gridAttribType* attrib, double Dx, double Dy,
                     double orient, char f_MSB, signed char decimal);
/* The ArcView 3.1 projection script: 0 written (nothing for a lat/lon grid),
 * -1 open failure, -2 unsupported projection. */
int gribWriteEsriAve(const char* filename, const gdsType* gds, double orient);
/* The GrADS control file of DataFile; warnings and failures on standard error. */
void gribWriteGradsCTL(const char* CLTFile, const char* DataFile, const grib_MetaData* meta, const gdsType* gds,
                       uint8_t scan, char f_MSB, double unDef, char f_unDef);
/* Writes the grid into the "dat" cube: a new file with f_delete (or when none
 * exists), else at *offset (< 0 appends and sets *offset to the old length).
 * *offset is not advanced by the write. 0 written, -1 name too short or open
 * failure. */
int WriteGradsCube(const char* filename, const double* grib_Data, const grib_MetaData* meta,
                   const gridAttribType* attrib, uint8_t scan, char f_MSB, signed char decimal, int64_t* offset,
                   char f_delete);
/* Resamples the grid onto a latitude/longitude raster ("flt") with its header
 * and (f_GrADS) control file; f_interp 1 takes the nearest cell, otherwise
 * bilinear. 0 written, -2 name or file problem, -3 unusable grid, scan or
 * target size. */
int gribInterpFloat(const char* Filename, const double* grib_Data, const grib_MetaData* meta,
                    const gridAttribType* attrib, uint8_t scan, char f_MSB, signed char decimal, char f_GrADS,
                    char f_SimpleWx, char f_interp);

#ifdef __cplusplus
}
#endif

#endif
