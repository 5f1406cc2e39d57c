/* Nested include files of a program's card input: Fortran-callable entries,
 * every argument by reference, the hidden lengths of the text arguments after
 * all others in argument order. The stack of open files is the record
 * UINCLX (records.h); the file of level k is read on unit 99 + k. */
#ifndef VOLMAR_INCLUDES_H
#define VOLMAR_INCLUDES_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

void uincld_(const char* inclkwd, char* recold, const int32_t* ickcol, int32_t* nstlvl, char* recnew,
             int32_t* lrecnew, const int32_t* iprerr, const char* typmsg, const int32_t* npunit, int32_t* istat,
             size_t inclkwd_len, size_t recold_len, size_t recnew_len, size_t typmsg_len);
void uincl2_(const char* xcard, const int32_t* lxcard, char* xscan, int32_t* lxscan, int32_t* istat,
             size_t xcard_len, size_t xscan_len);

#ifdef __cplusplus
}
#endif

#endif
