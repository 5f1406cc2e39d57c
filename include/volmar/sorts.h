/* Multi-key sorts of word tables: Fortran-callable entries, every argument by
 * reference. Tables are IDIM1 x NUM words, item after item; ISPTR has NUM
 * elements and is written only when ISPTR(1) > 0 on entry. */
#ifndef VOLMAR_SORTS_H
#define VOLMAR_SORTS_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

void usort1_(const int32_t* idim1, const int32_t* num, const int32_t* iaray1, int32_t* iaray2, int32_t* isptr,
             int32_t* istat);
void usort2_(const int32_t* idim1, const int32_t* num, const int32_t* iword1, const int32_t* iword2,
             const int32_t* iaray1, int32_t* iaray2, int32_t* isptr, int32_t* istat);

#ifdef __cplusplus
}
#endif

#endif
