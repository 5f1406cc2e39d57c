/* Error and warning accounting, print options and end of run. Fortran-heritage
 * routines: every argument by reference, text lengths as hidden trailing
 * arguments. */
#ifndef VOLMAR_ERRORS_H
#define VOLMAR_ERRORS_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

void ueror_(const int32_t* nunit, const int32_t* nlines, int32_t* numerr);
void uwarn_(const int32_t* nunit, const int32_t* nlines, int32_t* numwrn);
void ustop_(const int32_t* nunit, const int32_t* nstop);
#ifdef __cplusplus
[[noreturn]]
#endif
void ustop2_(void);
void kudcln_(void);
/* Removes this process's temporary files from /tmp; *stat 0, or 1 when the
 * token HOME or kud_fs5files has no value. */
void kudclean(int32_t* stat);
void kudclean_(int32_t* stat);
void useto1_(const char* option, int32_t* istat, size_t option_len);
void usetop_(const int32_t* ipage, const int32_t* ierwrn, const int32_t* icond, const int32_t* itime);
void usetps_(const int32_t* npagsz, const int32_t* minval, const int32_t* maxval, int32_t* istat);

#ifdef __cplusplus
}
#endif

#endif
