/* Units of measure: Fortran-callable entries, every argument by reference,
 * text lengths as hidden arguments after the others. The table UDUNTX is in
 * shared_records.h. */
#ifndef VOLMAR_MEASURES_H
#define VOLMAR_MEASURES_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Reads "DATAUNIT" into the caller's arrays DIMNS(MDIMN), UNITS(MDIMN,MUNIT),
 * FACTS(MDIMN,MUNIT), TEMPS(MUNIT), NDECML(MDIMN,MUNIT). */
void udunit_(const int32_t* mdimn, const int32_t* munit, char* dimns, char* units, double* facts, double* temps,
             int32_t* ndecml, int32_t* istat, size_t dimns_len, size_t units_len);
void uduchk_(const char* ddimn, const char* dunit, char* bunit, const int32_t* iprerr, int32_t* istat,
             size_t ddimn_len, size_t dunit_len, size_t bunit_len);
void uducnv_(const char* untin, const char* untout, const int32_t* iconv, const int32_t* nval, float* val1,
             float* val2, int32_t* istat, size_t untin_len, size_t untout_len);
void udundc_(const char* dunit, int32_t* ndec, int32_t* istat, size_t dunit_len);
void uducnn_(const int32_t* ncnval, const float* cnval, int32_t* istat);

#ifdef __cplusplus
}
#endif

#endif
