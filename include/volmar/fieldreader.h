/* The free-format field reader and the card echo: Fortran-callable entries
 * (every argument by reference, the hidden length of each text argument after
 * all others, in argument order).
 *
 * CHAR (STRNG) is an array of four-character words whose capacity LCHAR gives
 * (words when positive, characters when negative); ICARDS is an array of card
 * images of 80 characters (20 words each). Neither carries a hidden length: a
 * CHARACTER actual argument works too, its hidden length is not read. */
#ifndef VOLMAR_FIELDREADER_H
#define VOLMAR_FIELDREADER_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

void ugtfld_(const int32_t* iread, const int32_t* lmxcrd, const int32_t* maxcrd, const void* icards, int32_t* nfld,
             int32_t* istrt, int32_t* length, int32_t* itype, int32_t* nrep, int32_t* integr, float* real,
             const int32_t* lchar, void* chr, int32_t* llpar, int32_t* lrpar, int32_t* lask, int32_t* latsgn,
             int32_t* lamps, int32_t* lequal, int32_t* istat);
void ufield_(int32_t* nfld, int32_t* istrt, int32_t* length, int32_t* itype, int32_t* nrep, int32_t* integr,
             float* real, const int32_t* lstrng, void* strng, int32_t* llpar, int32_t* lrpar, int32_t* lask,
             int32_t* latsgn, int32_t* lamps, int32_t* lequal, int32_t* istat);
void ufiel2_(const int32_t* maxcrd, const void* icards, int32_t* nfld, int32_t* istrt, int32_t* length,
             int32_t* itype, int32_t* nrep, int32_t* integr, float* real, const int32_t* lchar, void* chr,
             int32_t* llpar, int32_t* lrpar, int32_t* lask, int32_t* latsgn, int32_t* lamps, int32_t* lequal,
             int32_t* istat);
void uffind_(const int32_t* istrt, const int32_t* istop, int32_t* istat);
void ufibuf_(const char* ichr, const int32_t* istrt, const int32_t* iend, int32_t* icol, size_t ichr_len);
void uprcrd_(const int32_t* npunit);
void uprcr2_(const int32_t* nspace, const int32_t* iform, const int32_t* npunit, const char* card,
             const int32_t* ncard, size_t card_len);
void ufldst_(const int32_t* nfld, const int32_t* istrt, const int32_t* length, const int32_t* itype,
             const int32_t* nrep, const int32_t* integr, const float* real, const int32_t* lchar, const void* chr,
             const int32_t* llpar, const int32_t* lrpar, const int32_t* lask, const int32_t* latsgn,
             const int32_t* lamps, const int32_t* lequal, const int32_t* istat, int32_t* numerr, int32_t* numwrn);
void ufldrd_(int32_t* nfld, void* chr, const int32_t* lchar, const int32_t* iprint, int32_t* ierr);
void uprfld_(const int32_t* nfld, const int32_t* istrt, const int32_t* length, const int32_t* itype,
             const int32_t* nrep, const int32_t* integr, const float* real, const int32_t* lchar, const void* chr,
             const int32_t* llpar, const int32_t* lrpar, const int32_t* lask, const int32_t* latsgn,
             const int32_t* lamps, const int32_t* lequal, const int32_t* istat);

#ifdef __cplusplus
}
#endif

#endif
