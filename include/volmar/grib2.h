/* GRIB2 coder base: message words, bit cursor, IEEE conversion, trace list
 * and host routines. A message is an array of 32-bit words, octets most
 * significant first within each word; a cursor is (word from 1, bit from 1
 * at the most significant end). Every argument is passed by reference;
 * text arguments carry their lengths as hidden size_t arguments after the
 * others. Results marked 0/1 are 0 on success, 1 when IER is set. */
#ifndef VOLMAR_GRIB2_H
#define VOLMAR_GRIB2_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* One field of NBIT (0..32) bits at (LOC, IPOS): read into NVALUE, or the low
 * NBIT bits of NVALUE written; the cursor moves past the field. */
int32_t unpkbg_(int32_t* kfildo, int32_t* ipack, int32_t* nd5, int32_t* loc, int32_t* ipos, int32_t* nvalue,
                int32_t* nbit, int32_t* l3264b, int32_t* ier);
int32_t pkbg_(int32_t* kfildo, int32_t* ipack, int32_t* nd5, int32_t* loc, int32_t* ipos, int32_t* nvalue,
              int32_t* nbit, int32_t* l3264b, int32_t* ier);
/* NXY (NVAL) fields of NBIT (IBIT) bits each, read into IC or written from IA. */
int32_t unpklx_(int32_t* kfildo, int32_t* ipack, int32_t* ndx, int32_t* loc, int32_t* ipos, int32_t* ic,
                int32_t* nxy, int32_t* nbit, int32_t* l3264b, int32_t* ier);
int32_t pk_s7_(int32_t* kfildo, int32_t* ipack, int32_t* nd5, int32_t* locn, int32_t* ipos, int32_t* ia,
               int32_t* nval, int32_t* ibit, int32_t* l3264b, int32_t* ier);
/* The cursor NBYTES octets after the octet-aligned cursor (LOC1, IPOS1). */
void locpos_(int32_t* kfildo, int32_t* loc1, int32_t* ipos1, int32_t* nbytes, int32_t* lbypwd, int32_t* loc,
             int32_t* ipos);
/* Octets from (LOC1, IPOS1) to (LOC2, IPOS2), written as a 32-bit field at
 * (LOC1, IPOS1), which then stands after it. */
int32_t length_(int32_t* kfildo, int32_t* ipack, int32_t* nd5, int32_t* l3264b, int32_t* loc1, int32_t* ipos1,
                int32_t* loc2, int32_t* ipos2, int32_t* ier);
/* Fortran LOGICAL: 1 when LNUM is the end marker "7777". */
int32_t endomess_(int32_t* lnum, int32_t* l3264b);
/* The real value of a 32-bit IEEE single pattern, and the pattern of a real
 * (as a 32-bit word; zero of either sign gives 0). */
float rdi3e_(int32_t* rieee);
float rdieee_(int32_t* rieee);
int32_t fmkieee_(float* a);
/* The largest integral value not above VALUE. */
float flr_(float* value);
/* Appends (NERR, ISEVERE) to the trace list JER(NDIER, 2) with count KIER. */
void unpk_trace_(int32_t* kfildo, int32_t* jer, int32_t* ndier, int32_t* kier, int32_t* nerr, int32_t* isevere);
void pk_trace_(int32_t* kfildo, int32_t* jer, int32_t* ndier, int32_t* kier, int32_t* nerr, int32_t* isevere);
/* Fortran LOGICAL: 1 on a host that stores the most significant byte first. */
int32_t unpk_endian_(void);
int32_t pk_endian_(void);
/* Reverses the four bytes of each of NUM_ELEMENTS words in place. */
void unpk_swap_(uint32_t* p_data, size_t* num_elements);
void pk_swap_(uint32_t* p_data, size_t* num_elements);
/* Status-code line on KFILDO (and IP1 when it differs). */
void ierx_(int32_t* kfildo, int32_t* ip1, int32_t* ios, const char* rutine, const char* statmt, size_t rutine_len,
           size_t statmt_len);
/* A 20-character title with the local date and time on KFILDO. */
void timpr_(int32_t* kfilds, int32_t* kfildo, const char* ititle, size_t ititle_len);
/* Demonstration program: writes pk_endian on unit 6. */
void grib2packer_test_main(void);

#ifdef __cplusplus
}
#endif

#endif
