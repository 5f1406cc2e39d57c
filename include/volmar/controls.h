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
/* Loads the observed-data type table PDTRRX from "RRSTYPE2". */
void pdtrrs_(int32_t* istat);
/* Writes the preprocessor controls of the selected set and clears the in-use flag. */
void wppdco_(int32_t* istat);
/* Writes the identifier hashes: IDXTYP 0 both, 1 the character hash, 2 the integer hash. */
void wpdhsh_(const int32_t* idxtyp, int32_t* istat);
/* Writes the parametric controls: index records and parameter-file headers. */
void wpppco_(int32_t* istat);
/* Writes the processed-database controls: limits, data-type table, time-series controls. */
void wpdbco_(int32_t* istat);
/* Dequeue placeholder: prints one line on IPR of IONUM. */
void pddeq_(void);

#ifdef __cplusplus
}
#endif

#endif
