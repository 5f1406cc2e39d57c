/* The file layer: unit table and file primitives, directories and database
 * file lists, datasets and members, direct-access records, start-up and
 * close-out. Fortran-heritage routines: every argument by reference, hidden
 * text lengths last. */
#ifndef VOLMAR_FILES_H
#define VOLMAR_FILES_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Unit table and file primitives. */
void upinio_(void);
int32_t std_err_unit_(void);
void upopen_(const int32_t* iunit, const char* filnm, const int32_t* irecl, const char* fmt, int32_t* ic,
             size_t filnm_len, size_t fmt_len);
void upclos_(const int32_t* iunit, const char* filnm, int32_t* ic, size_t filnm_len);
void upcloa_(void);
void updele_(const int32_t* iunit, const char* filnm, int32_t* ic, size_t filnm_len);
void upexis_(const int32_t* iunit, const char* filnm, int32_t* ic, size_t filnm_len);
void upstat_(const int32_t* iunit, const char* filnm, const char* status, int32_t* ic, size_t filnm_len,
             size_t status_len);
void upstae_(const int32_t* ju, const int32_t* iunit, const char* filnm, const char* status, const int32_t* ic,
             size_t filnm_len, size_t status_len);
void upstop_(const int32_t* num);
void upnofi_(char* path, const int32_t* imvtmp, size_t path_len);
/* PATHNM holds PATHLN characters (128 when PATHLN is not 1..128); the path
 * ends at its first blank or NUL. */
void upfsiz(const char* pathnm, const int32_t* pathln, int32_t* bytes);
void upfsiz_(const char* pathnm, const int32_t* pathln, int32_t* bytes);
void uphomf_(const char* fil, char* pth, size_t fil_len, size_t pth_len);

#ifdef __cplusplus
}
#endif

#endif
