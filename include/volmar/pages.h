/* The page layer: Fortran-callable entries, every argument by reference. */
#ifndef VOLMAR_PAGES_H
#define VOLMAR_PAGES_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

void uline_(const int32_t* nunit, const int32_t* lines);
void uline2_(const int32_t* nunit, const int32_t* lines);
void ulinel_(const int32_t* npunit, const int32_t* lines, int32_t* iretrn);
void upage_(const int32_t* nunit);
void upage2_(const int32_t* nunit);

#ifdef __cplusplus
}
#endif

#endif
