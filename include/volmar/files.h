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

/* Global directories, database file lists, unit opening, file-set switch.
 * NAM of upfnls/upfnll is CHARACTER*32 NAM(LMOF). */
void uppfix_(const char* key, const char* inname, char* otname, int32_t* nofc, size_t key_len, size_t inname_len,
             size_t otname_len);
void uppfx1_(char* nmdir, int32_t* lndir, size_t nmdir_len);
void uppfx2_(const char* str1, const int32_t* lnstr1, const char* str2, const int32_t* lnstr2, char* str3,
             int32_t* lnstr3, size_t str1_len, size_t str2_len, size_t str3_len);
void upchkd_(const char* glodir, int32_t* status, size_t glodir_len);
void upfncu_(const char* key, const char* filnam, const int32_t* filun, char* newnam, int32_t* newun, int32_t* rcln,
             int32_t* bksz, int32_t* ic, size_t key_len, size_t filnam_len, size_t newnam_len);
void upfngn_(char* name, size_t name_len);
void upfnin_(const int32_t* unr, const int32_t* unw, char* filnam, int32_t* frun, char* key, size_t filnam_len,
             size_t key_len);
void upfnls_(const char* key, const char* afil, const int32_t* lmof, char* nam, int32_t* nurec, int32_t* nublk,
             int32_t* nty, int32_t* ic, size_t key_len, size_t afil_len, size_t nam_len);
void upfnll_(const char* bfil, const int32_t* lmof, char* nam, int32_t* nurec, int32_t* nublk, int32_t* ic,
             size_t bfil_len, size_t nam_len);
void udoe_(const int32_t* iunit, const int32_t* cz, const char* stmt, size_t stmt_len);
void udopen_(const int32_t* unt, const int32_t* kod, char* newnam, int32_t* lrecl, int32_t* istat,
             size_t newnam_len);
void usrnew_(const char* usern, char* pathn, int32_t* istat, size_t usern_len, size_t pathn_len);

#ifdef __cplusplus
}
#endif

#endif
