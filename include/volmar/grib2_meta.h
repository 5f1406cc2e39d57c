/* Metadata of one decoded GRIB2 field, parsed from the decoder's section
 * arrays (element n of ISk is the field that starts at octet n of section k;
 * the arrays are passed as C pointers to element 1). Refuses what the grid
 * code cannot handle: grids other than latitude/longitude, Mercator, polar
 * stereographic and Lambert conformal, a non-spherical earth, scan modes other
 * than 0100 and unknown templates. Failures leave their text in the error text
 * (errSprintf) and return a negative code. */
#ifndef VOLMAR_GRIB2_META_H
#define VOLMAR_GRIB2_META_H

#include <stdint.h>

#include "volmar/gridded_records.h"

#ifdef __cplusplus
extern "C" {
#endif

void MetaInit(grib_MetaData* meta);
/* Frees the local-use data (weather strings and their parsed forms, numbers). */
void MetaSect2Free(grib_MetaData* meta);
/* Frees everything the field owns; the record is ready for the next field. */
void MetaFree(grib_MetaData* meta);

int MetaParse(grib_MetaData* meta, const int32_t* is0, int32_t ns0, const int32_t* is1, int32_t ns1,
              const int32_t* is2, int32_t ns2, const float* rdat, int32_t nrdat, const int32_t* idat, int32_t nidat,
              const int32_t* is3, int32_t ns3, const int32_t* is4, int32_t ns4, const int32_t* is5, int32_t ns5,
              int32_t grib_len, float xmissp, float xmisss, int simpVer);
int ParseSect0(const int32_t* is0, int32_t ns0, int32_t grib_len, grib_MetaData* meta);
int ParseSect1(const int32_t* is1, int32_t ns1, grib_MetaData* meta);
int ParseSect3(const int32_t* is3, int32_t ns3, grib_MetaData* meta);
int ParseSect4(const int32_t* is4, int32_t ns4, grib_MetaData* meta);
int ParseSect5(const int32_t* is5, int32_t ns5, grib_MetaData* meta, float xmissp, float xmisss);
int ParseSect2_Wx(const float* rdat, int32_t nrdat, const int32_t* idat, int32_t nidat, sect2_WxType* Wx,
                  int simpVer);
int ParseSect2_Unknown(const float* rdat, int32_t nrdat, const int32_t* idat, int32_t nidat, grib_MetaData* meta);

/* Seconds since 1970-01-01 00:00 UTC of a UTC date and time, whatever the
 * process's time zone; 0, or -1 with error text for a year outside 1900..2100
 * or a field out of range. Month 0 is December of the year before, hour 24
 * 00 of the next day. */
int ParseTime(int64_t* AnsTime, int year, uint8_t mon, uint8_t day, uint8_t hour, uint8_t min, uint8_t sec);
/* A forecast time in a unit of WMO code table 4.4 as seconds; -1 with *ans 0
 * for month and longer units and unknown ones. */
int ParseSect4Time2sec(int32_t time, int32_t unit, double* ans);

#ifdef __cplusplus
}
#endif

#endif
