/* The older card model's field splitter, fixed-column converters and column
 * routines: Fortran-callable entries, every argument by reference. Card
 * arrays are 80 character words (one column per word, the character followed
 * by three blanks); character arguments (`ichar`, `ichr`) are one word read
 * in storage order, so CHARACTER arguments serve as well. `ufixed_` stores an
 * integer (type 1) or a real (type 2) in the 32 bits of `ans`. */
#ifndef VOLMAR_OLDFIELDS_H
#define VOLMAR_OLDFIELDS_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

void ufree_(const int32_t* ibcol, const int32_t* iecol);
void ufixed_(const int32_t* ibuf, void* ans, const int32_t* istrt, const int32_t* ifin, const int32_t* itype,
             const int32_t* id, int32_t* ierr);
void uintfx_(int32_t* ians, const int32_t* istrt, const int32_t* iend, int32_t* istat);
void urelfx_(float* ans, const int32_t* istrt, const int32_t* iend, int32_t* istat, const int32_t* id);
void ucklog_(const int32_t* is, const int32_t* ie, int32_t* num, int32_t* ierr);
void unoblk_(const int32_t* ibuf, const int32_t* i, const int32_t* j, int32_t* k);
void usrblk_(const int32_t* ibuf, const int32_t* i, const int32_t* j, int32_t* k);
void usrast_(const int32_t* ibuf, const int32_t* i, const int32_t* j, int32_t* k);
void usrdsh_(const int32_t* ibuf, const int32_t* i, const int32_t* j, int32_t* k);
void usrchr_(const int32_t* ichar, const int32_t* is, const int32_t* ie, int32_t* ix);
void unumic_(const int32_t* ibuf, const int32_t* i, const int32_t* j, int32_t* num);
void uckint_(const int32_t* ibuf, const int32_t* i, const int32_t* j, int32_t* ierr);
void uckflt_(const int32_t* ibuf, const int32_t* i, const int32_t* j, int32_t* kk, int32_t* ierr);
void uswitc_(const void* j, void* i);
void ufinfx_(int32_t* ians, const int32_t* istrt, const int32_t* ibeg, const int32_t* iend, int32_t* istat);
void ufrlfx_(float* ans, const int32_t* istrt, const int32_t* ibeg, const int32_t* iend, const int32_t* id,
             int32_t* istat);
void ufpack_(const int32_t* npack, void* packed, const int32_t* istrt, const int32_t* ibeg, const int32_t* iend,
             int32_t* istat);
void uschbf_(const void* ichr, const int32_t* istrt, const int32_t* iend, int32_t* icol);
void uschfl_(const void* ichr, const int32_t* ifield, int32_t* icol);
void upackn_(const int32_t* len, const int32_t* unpked, const int32_t* nchar, void* packed, int32_t* istat);

#ifdef __cplusplus
}
#endif

#endif
