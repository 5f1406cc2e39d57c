/* Command-language date fields: Fortran-callable entries, every argument by
 * reference, the hidden length of each text argument after all others.
 * ITBUF is 7 words, IUDATE 6 words; ICODE is a character word. */
#ifndef VOLMAR_DATES_H
#define VOLMAR_DATES_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

void qdkdat_(const int32_t* isx, const int32_t* iex, int32_t* itbuf, int32_t* ierr);
void qdldat_(const char* strng, int32_t* itbuf, int32_t* ierr, size_t strng_len);
void qdkdtc_(const int32_t* icode, int32_t* itzc, int32_t* istat);
void qdkdls_(const int32_t* iudatl, int32_t* iudate, int32_t* ickdls);
void qdlerr_(const char* cmd, const char* rtn, const int32_t* num, int32_t* ierr, size_t cmd_len, size_t rtn_len);
void qdldbg_(const char* cmd, const int32_t* lvl, const char* messg, size_t cmd_len, size_t messg_len);

#ifdef __cplusplus
}
#endif

#endif
