/* Model-run notes and prefixed lines: Fortran-callable entries (every argument
 * by reference, the hidden length of each text argument after all others).
 * `error` and `warn` exist only as `error_` and `warn_` (the C library has
 * functions of those names). `ifbug_` is an INTEGER function whose NAME is a
 * character word (four characters in a 32-bit integer). */
#ifndef VOLMAR_NOTES_H
#define VOLMAR_NOTES_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

void error_(void);
void warn_(void);
void errwrn_(const char* caller, size_t caller_len);
void fopcdx_(char* opid, int32_t* numop, size_t opid_len);
int32_t ifbug_(const int32_t* name);
void wlin_(const char* cmd, const char* lin, size_t cmd_len, size_t lin_len);

#ifdef __cplusplus
}
#endif

#endif
