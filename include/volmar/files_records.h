/* Shared records of the file layer, laid out as the matching Fortran COMMON
 * blocks (see records.h for the conventions). */
#ifndef VOLMAR_FILES_RECORDS_H
#define VOLMAR_FILES_RECORDS_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The unit table: standard input, standard-error, terminal read and write
 * units, error-line and log units (negative: off), and per unit 1..256 the
 * open state (-1 not open, 0 sequential, > 0 direct with records of that many
 * 4-byte words). */
struct volmar_updaio {
  int32_t UR, UW, UTR, UTW, UE, UU;
  int32_t UPRECL[256];
  int32_t MUPRECL;
};
extern struct volmar_updaio updaio_;

/* Open state of units 1..256 as the direct-access and dataset routines see
 * it: 0 closed, 1 direct, 2 sequential. */
struct volmar_ufiles {
  int32_t MFILES;
  int32_t IFILES[256];
};
extern struct volmar_ufiles ufiles_;

/* Units of the definition files: data types (start-up sets 3), the
 * user-parameter file (4 for programs that use it), KDCONV unused, spares. */
struct volmar_uunits { int32_t KDTYPE, KUPARM, KDCONV, KDUMUU[3]; };
extern struct volmar_uunits uunits_;

#ifdef __cplusplus
}
#endif

#endif
