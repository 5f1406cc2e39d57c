/* The database record viewer's library routines (Fortran entries: every
 * argument by reference) and the modification periods of run steps. */
#ifndef VOLMAR_VIEWER_H
#define VOLMAR_VIEWER_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The record viewer program's dialogue on ICD and LP of UIOX; ends the process. */
void gravilon_(void);
/* Bytes FIRST..LAST of BYTES printed as text on UNIT. */
void prtasc_(const int32_t* unit, const int8_t* bytes, const int32_t* first, const int32_t* last);
/* Words FIRST..LAST of record IREC on UNIT by data type ITYPE (1 integer, 2
 * integer or text, 3 real, 4 real or text, 5 integer and real), layout ILAY
 * (2: 5 a line, else 10) and word size ISIZE (4, 2 or 1). I4, I2, I1 are the
 * record buffer (32760 bytes) of each word size, R4, R2, R1 the same buffers as
 * 4-byte reals; the buffer of ISIZE is printed. */
void prtval_(const int32_t* unit, const int32_t* irec, const int32_t* itype, const int32_t* ilay,
             const int32_t* isize, const int32_t* i4, const int16_t* i2, const int8_t* i1, const int32_t* first,
             const int32_t* last, const float* r4, const float* r2, const float* r1);
/* Copies the four bytes of VALUE unchanged to PLACE (any alignment). */
void putval_(const float* value, void* place);

/* For every step of the run SRunDate..ERunDate at Interval, PList (1000
 * entries) gets the number of the last of the ndtuhg periods of ModDates
 * (start, end pairs) that covers it, 0 for none. */
void sortingmods(const int32_t* ModDates, const int32_t* ndtuhg, const int32_t* SRunDate, const int32_t* ERunDate,
                 const int32_t* Interval, int32_t* PList);
void sortingmods_(const int32_t* ModDates, const int32_t* ndtuhg, const int32_t* SRunDate,
                  const int32_t* ERunDate, const int32_t* Interval, int32_t* PList);

#ifdef __cplusplus
}
#endif

#endif
