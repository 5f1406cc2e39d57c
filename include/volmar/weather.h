/* Weather strings of the forecast database's weather grids: up to five words
 * separated by "^", each of up to five places separated by ":" (coverage,
 * weather type, intensity, visibility, attributes; attributes separated by
 * ","). Parsed into codes, English texts, a weather-and-intensity code and a
 * hazard code per word, and one simple weather code (versions 1, 2, 3). */
#ifndef VOLMAR_WEATHER_H
#define VOLMAR_WEATHER_H

#include <stddef.h>
#include <stdint.h>

#include "volmar/gridded_records.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct {
  const char* abrev;  /* abbreviation */
  const char* name;   /* English text; for visibility the value in 1/32 mile as digits */
  uint8_t number;
} WxTable;

enum {
  WX_NOWX, WX_K, WX_BD, WX_BS, WX_H, WX_F, WX_L, WX_R, WX_RW, WX_A, WX_FR, WX_ZL, WX_ZR, WX_IP, WX_S, WX_SW,
  WX_T, WX_BN, WX_ZF, WX_IC, WX_IF, WX_VA, WX_ZY, WX_WP
};
enum {
  COV_NOCOV, COV_ISO, COV_SCT, COV_NUM, COV_WIDE, COV_OCNL, COV_SCHC, COV_CHC, COV_LKLY, COV_DEF, COV_PATCHY,
  COV_AREAS
};
enum { INT_NOINT, INT_DD, INT_D, INT_M, INT_P };

/* Parses wxData (not changed) into *ugly; simpleVer 1, 2 or another value
 * chooses the simple code's version (3). 0, or -1 after an error (the record
 * is filled as far as the parse got, its error texts in ugly->errors). */
int ParseUglyString(UglyStringType* ugly, const char* wxData, int simpleVer);
void InitUglyString(UglyStringType* ugly);
/* Frees the English texts and the error text. */
void FreeUglyString(UglyStringType* ugly);
/* Looks up one place's text: 0; -2 not in its table (error text added); -1 a place above 4. */
int UglyLookUp(UglyStringType* ugly, const char* data, uint8_t word, uint8_t place, uint8_t attNum);
/* 0 found (*index set), 1 the text is "<Invalid>", -1 not found. */
int FindInTable(const WxTable* table, int tableLen, const char* data, uint8_t* index);
void Ugly2English(UglyStringType* ugly);
int KOLP_WxTable1(const UglyStringType* ugly);
int KOLP_WxTable2(const UglyStringType* ugly);
int KOLP_WxTable3(const UglyStringType* ugly);
/* base - 1 for a light intensity ("--", "-"), base + 1 for heavy ("+"), else base. */
int KOLP_WxTable2_StdInten(int base, int intens);
/* Prints the record on standard output (diagnostics). */
void PrintUglyString(const UglyStringType* ugly);

#ifdef __cplusplus
}
#endif

#endif
