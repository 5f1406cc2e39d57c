/* Control records of the preprocessor database: Fortran-callable entries,
 * every argument by reference. `ipdckd_` is an INTEGER function whose DTYPE
 * is CHARACTER*4 (hidden length last); `iunrcd_` an INTEGER function. */
#ifndef VOLMAR_CONTROLS_H
#define VOLMAR_CONTROLS_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

int32_t iunrcd_(const int32_t* nwords, const int32_t* lrecl);
int32_t ipdckd_(const char* dtype, size_t dtype_len);
void rppdco_(int32_t* istat);

#ifdef __cplusplus
}
#endif

#endif
