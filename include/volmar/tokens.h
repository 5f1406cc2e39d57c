/* Configuration tokens. C-heritage routines: NUL-ended texts, plain values.
 *
 * The typed readers (with a NOTE or debug level) and the token printer gad
 * write token values on standard output; a token that holds a credential is
 * printed like any other. */
#ifndef VOLMAR_TOKENS_H
#define VOLMAR_TOKENS_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Looks up the token named by the first *request_len characters of request
 * (1 to 128). reply receives the value and a NUL and must hold 512 characters;
 * *reply_len is the value's length. Returns 0 for a non-empty value, else 1. */
int get_apps_defaults(const char* request, int* request_len, char* reply, int* reply_len);

/* The same lookup for callers that pass text with its length (Fortran): the
 * value is stored in at most reply_size characters, *reply_len is the number
 * stored, and a NUL follows when there is room. *request_len is clamped to
 * request_size. */
int get_apps_defaults_(const char* request, int* request_len, char* reply, int* reply_len,
                       size_t request_size, size_t reply_size);

/* Typed readers; capps_val must hold 512 characters. */
void get_apps_charval(const char* apps_var, const char* capps_dflt, int iapps_req, char* capps_val, int iprint,
                      int ldebug, int* istat);
void get_apps_intval(const char* apps_var, const int* iapps_dflt, int iapps_req, int* iapps_val, int iprint,
                     int ldebug, int* istat);
void get_apps_floatval(const char* apps_var, const float* fapps_dflt, int iapps_req, float* fapps_val,
                       int iprint, int ldebug, int* istat);

/* Entry of the token printer: prints the value of argv[1] and a line end. */
int gad(int argc, char** argv);

#ifdef __cplusplus
}
#endif

#endif
