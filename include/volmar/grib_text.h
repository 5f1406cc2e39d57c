/* The error text of the GRIB reader and the grid code, the growing-string
 * formatter behind it, and three small routines of the same family.
 *
 * A growing string is an owned, NUL-ended C-heap buffer (null when nothing is
 * allocated) with an int length that always equals the text length plus one
 * (0 when nothing is allocated).
 *
 * The formatter knows a reduced set of printf conversions: d (with width and
 * precision digits, and an optional h, l or L that is dropped: the argument is
 * always a 32-bit int), f (a double), c, s (a null pointer appends "(null)")
 * and S (a null-ended list of texts joined by ","). Anything else after a "%"
 * is copied as text: "%%" gives "%", "%5s" gives "5s" and takes no argument. */
#ifndef VOLMAR_GRIB_TEXT_H
#define VOLMAR_GRIB_TEXT_H

#include <stdio.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The process-wide error text and its allocated length (0 when empty). */
extern char* errBuffer;
extern int errBuff_len;

/* Powers of ten from 1 (index 0) to 1e17 (index 17). */
extern const double POWERS_ONE[18];

/* Appends the formatted text to the growing string (*Ptr, *LenBuff). A null or
 * empty format changes nothing. */
void AllocSprintf(char** Ptr, int* LenBuff, const char* fmt, ...);
/* Sets *Ptr to null, then formats into a new string there. */
void mallocSprintf(char** Ptr, const char* fmt, ...);
/* Appends to the NUL-ended text at *Ptr (null allowed). */
void reallocSprintf(char** Ptr, const char* fmt, ...);
/* With a format: appends to the error text and returns null. With a null
 * format: returns the whole error text (null when empty), which the caller
 * frees, and leaves the error text empty. */
char* errSprintf(const char* fmt, ...);
/* Puts the formatted text in front of the error text. */
void preErrSprintf(const char* fmt, ...);

/* Index of the first entry of the null-ended list Opt equal to arg (stored in
 * *Index too), or -1 with *Index untouched. */
int GetIndexFromStr(const char* arg, char** Opt, int* Index);
/* Reads one line into the growing buffer (*Ptr, *LenBuff), line feed kept;
 * returns the number of characters stored (0 at end of file). */
int reallocFGets(char** Ptr, int* LenBuff, FILE* fp);
/* data reduced to place (0..17) decimal places; a half goes upward. */
double myRound(double data, signed char place);

#ifdef __cplusplus
}
#endif

#endif
