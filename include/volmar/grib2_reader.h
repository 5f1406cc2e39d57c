/* The GRIB2 record reader's section walk: the sections of a message measured
 * before any buffer is sized. Failures leave their text in the error text
 * (errSprintf) and return a negative code. */
#ifndef VOLMAR_GRIB2_READER_H
#define VOLMAR_GRIB2_READER_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Walks sections 1 to 7 of the message (gribLen octets at c_ipack, octets in
 * file order), fields repeating from section 2, 3 or 4: ns gets the largest
 * length of each section (-1 for one never met, 16 for section 0), nd2x3 the
 * largest number of points, table50 the data representation template of the
 * last field. 0; -1 for a section running past the message, -2 for a wrong
 * section number or length. */
int FindSectLen(const unsigned char* c_ipack, int32_t gribLen, int32_t ns[8], int32_t* nd2x3, int16_t* table50);
/* One field's sections from sectNum (2, 3 or 4) to 7, from octet *curTot on. */
int FindSectLen2to7(const unsigned char* c_ipack, int32_t gribLen, int32_t ns[8], int sectNum, int32_t* curTot,
                    int32_t* nd2x3, int16_t* table50);

#ifdef __cplusplus
}
#endif

#endif
