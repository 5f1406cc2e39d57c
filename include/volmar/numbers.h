/* Number and text conversion: Fortran-callable entries (every argument by
 * reference, the hidden length of each text argument after all others, in
 * argument order). `fmtdig_` is a CHARACTER*1 function: its result buffer and
 * length come first, as gfortran passes them. `uround_` takes 4-byte words
 * that hold an INTEGER*4 or a REAL*4 as TYPE says. A text of hidden length 1
 * is taken as a one-character array whose count the caller vouches for.
 * `ufa2f_`, `ufa2f8_`, `uff2a_` and `ufi2a_` print on NPUNIT as given: a
 * negative unit ends the process through the unit service (status 2). */
#ifndef VOLMAR_NUMBERS_H
#define VOLMAR_NUMBERS_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

void ufa2i_(const char* chr, const int32_t* ibeg, const int32_t* nchar, int32_t* integr, const int32_t* iprerr,
            const int32_t* npunit, int32_t* istat, size_t chr_len);
void ufa2f_(const char* chr, const int32_t* ibeg, const int32_t* nchar, int32_t* ndec, float* real,
            const int32_t* iprerr, const int32_t* npunit, int32_t* istat, size_t chr_len);
void ufa2f8_(const char* chr, const int32_t* ibeg, const int32_t* nchar, int32_t* ndec, double* real,
             const int32_t* iprerr, const int32_t* npunit, int32_t* istat, size_t chr_len);
void uff2a_(const float* realvl, char* chr, const int32_t* ibeg, const int32_t* nchar, int32_t* ndecml,
            const int32_t* iprerr, const int32_t* npunit, int32_t* istat, size_t chr_len);
void ufi2a_(const int32_t* integr, char* chr, const int32_t* ibeg, const int32_t* nchar, const int32_t* iprerr,
            const int32_t* npunit, int32_t* istat, size_t chr_len);

void ffa2i_(const char* ibuf, const int32_t* ipos, const int32_t* iwidth, const int32_t* num, int32_t* loc,
            int32_t* istat, size_t ibuf_len);
void ffa2f_(const char* ibuf, const int32_t* ipos, const int32_t* iwidth, int32_t* idec, const int32_t* num,
            float* xloc, int32_t* ierr, size_t ibuf_len);
void ffa2f8_(const char* ibuf, const int32_t* ipos, const int32_t* iwidth, int32_t* idec, const int32_t* num,
             double* xloc, int32_t* ierr, size_t ibuf_len);
void ffi2a_(char* ibuf, const int32_t* ipos, const int32_t* iwidth, const int32_t* num, const int32_t* loc,
            size_t ibuf_len);
void fff2a_(char* ibuf, const int32_t* ipos, const int32_t* iwidth, int32_t* idec, const int32_t* num,
            const float* xloc, size_t ibuf_len);
void ufi2az_(char* ibuf, const int32_t* ipos, const int32_t* iwidth, const int32_t* num, const int32_t* loc,
             size_t ibuf_len);

void uintch_(const int32_t* integr, const int32_t* maxchr, char* chr, int32_t* lfill, int32_t* istat,
             size_t chr_len);
void urelch_(const float* real, const int32_t* mchar, char* chr, int32_t* numdec, int32_t* nfill, int32_t* istat,
             size_t chr_len);
void fmtdig_(char* result, size_t result_len, const float* value, const int32_t* maxfld);
void uround_(const char* type, const void* value, const void* round, const char* tround, void* valuer,
             int32_t* istat, size_t type_len, size_t tround_len);

#ifdef __cplusplus
}
#endif

#endif
