/* The single-print-unit family: Fortran-callable entries, every argument by
 * reference, text lengths as hidden arguments after the others. The records
 * are in shared_records.h. */
#ifndef VOLMAR_PRINTUNIT_H
#define VOLMAR_PRINTUNIT_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

void supage_(void);
void supage2_(char* userid, size_t userid_len);
void suline_(const int32_t* nunit, const int32_t* lines);
int32_t isleft_(const int32_t* nlines);
int32_t isnwpg_(const int32_t* nunit);
void sueror_(void);
void suwarn_(void);
void sufatl_(void);
void suerrs_(const int32_t* iunit, const int32_t* nlines, int32_t* numerr);
void suwrns_(const int32_t* iunit, const int32_t* nlines, int32_t* numwrn);
int32_t isbug_(const char* code, size_t code_len);
void susecs_(const int32_t* nhms, int32_t* nsecs);
void sutimr_(const int32_t* nunit, int32_t* itela, int32_t* ittot);
void supcrd_(void);
/* Ends the run: banner and notes, write-back of the databases written, the
 * program status, the summary, close-out; the completion code is the exit
 * status. Does not return. */
void suend_(void);

#ifdef __cplusplus
}
#endif

#endif
