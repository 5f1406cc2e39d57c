/* Data types: Fortran-callable entries, every argument by reference, text
 * lengths as hidden arguments after the others. The table UDTYPX is in
 * shared_records.h. Arrays have MTYPE elements, codes 4 characters each; an
 * array whose first element is "NONE" (text), -99 (integer) or -99.0 (real)
 * is not wanted and is left alone. */
#ifndef VOLMAR_DATATYPES_H
#define VOLMAR_DATATYPES_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Reads "DATATYPE" by search code "ALL", "VADI", "CALB" or "BOTH". With
 * status 1 after more selected types than MTYPE, NTYPE counts every selected
 * type while only MTYPE were stored: index no further than MTYPE. */
void udtype_(const char* srch, const int32_t* mtype, int32_t* ntype, char* type, char* dimn, char* unit,
             int32_t* miss, int32_t* nval, char* time, int32_t* nadd, int32_t* iwrt, int32_t* istat,
             size_t srch_len, size_t type_len, size_t dimn_len, size_t unit_len, size_t time_len);
/* Attributes of one data type from UDTYPX, loaded on first use with SRCH. */
void udtatr_(const char* srch, const char* dtype, char* xtdimn, char* xtunit, int32_t* ixtmis, int32_t* nxtval,
             char* xttime, int32_t* nxtadd, int32_t* ixtwrt, int32_t* istat, size_t srch_len, size_t dtype_len,
             size_t xtdimn_len, size_t xtunit_len, size_t xttime_len);
/* Reads "RRSTYPE2"; NTYPE never exceeds MTYPE. */
void udtrrs_(const int32_t* mtype, int32_t* ntype, char* type, int32_t* iclass, int32_t* itime, char* umiss,
             char* untin, char* untout, char* distrb, int32_t* lfield, int32_t* numdec, float* chkmin, float* chkmax,
             int32_t* istat, size_t type_len, size_t umiss_len, size_t untin_len, size_t untout_len,
             size_t distrb_len);

#ifdef __cplusplus
}
#endif

#endif
