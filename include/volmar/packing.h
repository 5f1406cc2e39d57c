/* Packed characters, word comparisons and key hashing: Fortran-callable
 * entries, every argument by reference. Character arguments are word arrays
 * (four characters per 32-bit word, in storage order); none takes a hidden
 * length, so a caller that passes CHARACTER arguments (whose hidden lengths
 * follow) is served as well. `unamcp_` compares 8 characters. */
#ifndef VOLMAR_PACKING_H
#define VOLMAR_PACKING_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

void unpaks_(const void* in, int32_t* iout, const int32_t* num, const int32_t* max, int32_t* istat);
void unpack_(const void* in, int32_t* iout, const int32_t* icount);
void upack1_(const int32_t* in, void* iout, const int32_t* icount);
void ufdstr_(const void* iastrn, const int32_t* iap, int32_t* iupsta, const int32_t* maxa, const int32_t* numwa,
             const int32_t* numca, const void* ibstrn, const int32_t* ibp, int32_t* iupstb, const int32_t* maxb,
             const int32_t* numb, int32_t* index, int32_t* istat);
void ucmpar_(const void* iray, const void* jray, const int32_t* num, int32_t* istat);
void unamcp_(const void* strng1, const void* strng2, int32_t* istat);
void pphash_(const int32_t* ihold, const void* key, int32_t* ihash);

#ifdef __cplusplus
}
#endif

#endif
