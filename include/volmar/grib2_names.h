/* Names of GRIB2 fields: element, unit and unit conversion from the
 * discipline, category and parameter number; conversion of the unit to English
 * or metric units; names of the fixed surface (level). The names are pointers
 * into constant tables, never owned by the caller. */
#ifndef VOLMAR_GRIB2_NAMES_H
#define VOLMAR_GRIB2_NAMES_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef enum {
  UC_NONE = 0,
  UC_K2F = 1,        /* kelvin */
  UC_InchWater = 2,  /* kg/m^2 of water */
  UC_M2Feet = 3,     /* metres shown as feet */
  UC_M2Inch = 4,     /* metres shown as inches */
  UC_MS2Knots = 5    /* metres per second */
} unit_convert;

typedef struct {
  const char* name;     /* short name; "" when the table gives none */
  const char* comment;  /* long name */
  const char* unit;
  unit_convert convert;
} GRIB2ParmTable;

typedef struct {
  int32_t prodType;     /* discipline */
  int32_t cat;
  int32_t subcat;
  const char* name;
  const char* comment;
  const char* unit;
  unit_convert convert;
} GRIB2LocalTable;

typedef struct {
  const char* GRIB2name;
  const char* KOLPname;
} KOLP_AbrevOverideTable;

typedef struct {
  const char* name;
  const char* comment;
  const char* unit;
} GRIB2SurfTable;

/* Element names of a field; lenTime is the length of the first statistical
 * interval (0 when none). Always fills all four outputs. */
void ParseElemName(uint16_t center, uint16_t subcenter, int prodType, int templat, int cat, int subcat,
                   int32_t lenTime, const char** name, const char** comment, const char** unit, int* convert);
/* The parameter table of a discipline and category, or null with *tableLen 0. */
const GRIB2ParmTable* Choose_GRIB2ParmTable(int prodType, int cat, size_t* tableLen);
/* The local parameter table of a centre, or null with *tableLen 0. */
const GRIB2LocalTable* Choose_LocalParmTable(uint16_t center, uint16_t subcenter, size_t* tableLen);
/* 1 for the forecast database's data: centre 8 with sub-centre 0 or 65535. */
int IsData_KOLP(uint16_t center, uint16_t subcenter);
/* Factor and offset (value * M + B) of a unit conversion; f_unit 1 English,
 * 2 metric. The label goes to name (at least 13 characters) in both cases.
 * 0 when a conversion applies, 1 when not. */
int ComputeUnit(int convert, int8_t f_unit, double* unitM, double* unitB, char* name);
/* Row of the fixed-surface table for a code; 191 for a reserved code; the
 * code itself for codes 192 and up. */
int Table45Index(int i);
/* Frees both texts and builds the short and long names of a level. */
void ParseLevelName(uint16_t center, uint16_t subcenter, uint8_t surfType, double value, int8_t f_sndValue,
                    double sndValue, char** shortLevelName, char** longLevelName);

#ifdef __cplusplus
}
#endif

#endif
