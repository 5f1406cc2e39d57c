/* Close-down of a run of the single-print-unit family: Fortran-callable
 * entries, every argument by reference. The records CMTEKOVA, SUDDSX and
 * HUPRM2 are in shared_records.h. */
#ifndef VOLMAR_CLOSEDOWN_H
#define VOLMAR_CLOSEDOWN_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Writes back the controls of the databases the run wrote; closes the direct-access files. */
void sudcls_(int32_t* istat);
/* Closes every unit open for direct access and notes how many. */
void sufcls_(void);
/* Records the program status IPSTAT in record 2 of the user-parameter file. */
void suppst_(const int32_t* ipstat, int32_t* stat);
/* The run summary; ISTOP in -2 (from suend), -1 (code 0) or any other value,
 * out the completion code. Ends the process when KLSTOP of SUERRX is set. */
void sustop_(int32_t* istop);

#ifdef __cplusplus
}
#endif

#endif
