/* GRIB message finding and the edition-1 record reader: "GRIB" found in a
 * stream with the bulletin header in front of it, skipping to the n-th
 * message, and edition-1 records decoded into the metadata record and the
 * grid (scan order 0100) of an edition-2 field, named from the parameter and
 * level tables of the centre. Failures leave their text in the error text
 * (errSprintf) and return a negative code. */
#ifndef VOLMAR_GRIB1_H
#define VOLMAR_GRIB1_H

#include <stdint.h>
#include <stdio.h>

#include "volmar/gridded_records.h"

#ifdef __cplusplus
extern "C" {
#endif

/* One row of a parameter table (row k = parameter number k). */
typedef struct {
  const char* name;
  const char* comment;
  const char* unit;
  int convert;          /* unit_convert of grib2_names.h */
} GRIB1ParmTable;

/* One row of the level table (row k = level type k). */
typedef struct {
  const char* name;
  const char* comment;
  const char* unit;
  int f_twoPart;        /* 1: octets 11 and 12 are the top and bottom of a layer */
} GRIB1SurfTable;

/* What a listing shows of one message. */
typedef struct {
  uint8_t GribVersion;
  int64_t start;        /* file offset of the message */
  uint16_t msgNum;
  uint16_t subgNum;
  char* wmo;
  int64_t refTime;
  int64_t validTime;
  char* element;
  char* comment;
  char* unitName;
  double foreSec;
  char* shortFstLevel;
  char* longFstLevel;
} inventoryType;

enum { GB1S2_LATLON = 0, GB1S2_MERCATOR = 1, GB1S2_LAMBERT = 3, GB1S2_POLAR = 5 };

/* The 21 parameter tables and the level table. */
extern const GRIB1ParmTable parm_table_dorv_opn[256], parm_table_dorv_reanal[256], parm_table_dorvtab_129[256],
    parm_table_dorvtab_130[256], parm_table_dorv_vum[256], parm_table_dorv_pav[256], parm_table_zav[256],
    parm_table_ecmwf_128[256], parm_table_ecmwf_129[256], parm_table_ecmwf_130[256], parm_table_ecmwf_131[256],
    parm_table_ecmwf_140[256], parm_table_ecmwf_150[256], parm_table_ecmwf_160[256], parm_table_ecmwf_170[256],
    parm_table_ecmwf_180[256], parm_table_dwd_002[256], parm_table_dwd_201[256], parm_table_dwd_202[256],
    parm_table_dwd_203[256], parm_table_cptec_254[256];
extern const GRIB1SurfTable GRIB1Surface[256];

/* Finds the next "GRIB" and reads section 0. wmo (expect + 1 characters) gets
 * the header text in front of "GRIB"; sect0 gets 2 words (edition 1) or 4
 * (edition 2), octets in file order. limit > 0 gives up after limit + 1
 * characters. 0 found, 1 found with a header length other than 0, expect,
 * expect2 and 21; -1 to -5 failures. */
int ReadSECT0(FILE* fp, int expect, int expect2, char* wmo, int32_t* sect0, uint32_t* gribLen, uint32_t* wmoLen,
              int* version, int limit);
/* Positions fp at message msgNum (from 1), adding the bytes skipped to *offset. */
int FindGRIBMsg(FILE* fp, int msgNum, int64_t* offset);
/* Decodes the edition-1 record whose section 0 (8 octets) was just read. */
int ReadGrib1Record(FILE* fp, int8_t f_unit, double** Grib_Data, uint32_t* grib_DataLen, grib_MetaData* meta,
                    IS_dataType* IS, const int32_t sect0[2], uint32_t gribLen, double majEarth, double minEarth);
/* Reads only the product definition of the record for a listing. */
int GRIB1_Inventory(FILE* fp, uint32_t gribLen, inventoryType* inv);

int ReadGrib1Sect1(const uint8_t* pds, uint32_t gribLen, uint32_t* curLoc, pdsG1Type* pdsMeta, char* f_gds,
                   uint8_t* gridID, char* f_bms, short int* DSF);
int ReadGrib1Sect2(const uint8_t* gds, uint32_t gribLen, uint32_t* curLoc, gdsType* gdsMeta);
int ReadGrib1Sect3(const uint8_t* bms, uint32_t gribLen, uint32_t* curLoc, uint8_t* bitmap, uint32_t NxNy);
int ReadGrib1Sect4(const uint8_t* bds, uint32_t gribLen, uint32_t* curLoc, short int DSF, double* data,
                   grib_MetaData* meta, char f_bms, const uint8_t* bitmap, double unitM, double unitB);

const GRIB1ParmTable* Choose_ParmTable(const pdsG1Type* pdsMeta);
void GRIB1_Table2LookUp(const pdsG1Type* pdsMeta, const char** name, const char** comment, const char** unit,
                        int* convert);
void GRIB1_Table3LookUp(const pdsG1Type* pdsMeta, char** shortLevelName, char** longLevelName);
/* An IBM System/360 single-precision hexadecimal float. */
double fval_360(uint32_t aval);

#ifdef __cplusplus
}
#endif

#endif
