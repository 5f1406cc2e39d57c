/* GRIB2 grid definition templates (section 3) and product definition
 * templates (section 4), read from and written into a message held as 32-bit
 * words: Fortran-callable entries, every argument by reference. Each returns
 * 0, or 1 with the refusal code in IER; `earth_` returns nothing (test IER).
 * The cursor (LOCN, IPOS) stands at octet 15 of section 3 or octet 10 of
 * section 4 on entry and after the template's last octet on success. BOUST is
 * a Fortran logical (4 bytes): set when the message's rows alternate. */
#ifndef VOLMAR_GRIB2_TEMPLATES_H
#define VOLMAR_GRIB2_TEMPLATES_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define VOLMAR_GRID_READER(name)                                                                       \
  int32_t name(const int32_t* kfildo, int32_t* ipack, const int32_t* nd5, int32_t* is3, const int32_t* ns3, \
               const int32_t* l3264b, int32_t* locn, int32_t* ipos, int32_t* boust, int32_t* ier)
#define VOLMAR_GRID_WRITER(name)                                                                       \
  int32_t name(const int32_t* kfildo, int32_t* ipack, const int32_t* nd5, int32_t* is3, const int32_t* ns3, \
               const int32_t* ipkopt, const int32_t* l3264b, int32_t* locn, int32_t* ipos, int32_t* ier)
#define VOLMAR_PRODUCT_ROUTINE(name)                                                                   \
  int32_t name(const int32_t* kfildo, int32_t* ipack, const int32_t* nd5, int32_t* is4, const int32_t* ns4, \
               const int32_t* l3264b, int32_t* locn, int32_t* ipos, int32_t* ier)

VOLMAR_GRID_READER(unpk_cylinder_);
VOLMAR_GRID_READER(unpk_mercator_);
VOLMAR_GRID_READER(unpk_polster_);
VOLMAR_GRID_READER(unpk_lambert_);
VOLMAR_GRID_READER(unpk_orthographic_);
VOLMAR_GRID_READER(unpk_equator_);
VOLMAR_GRID_READER(unpk_azimuth_);
VOLMAR_GRID_WRITER(pk_cylinder_);
VOLMAR_GRID_WRITER(pk_mercator_);
VOLMAR_GRID_WRITER(pk_polster_);
VOLMAR_GRID_WRITER(pk_lambert_);
VOLMAR_GRID_WRITER(pk_orthographic_);
VOLMAR_GRID_WRITER(pk_equator_);
VOLMAR_GRID_WRITER(pk_azimuth_);

int32_t unearth_(const int32_t* kfildo, int32_t* ipack, const int32_t* nd5, int32_t* is3, const int32_t* ns3,
                 const int32_t* l3264b, int32_t* locn, int32_t* ipos, int32_t* ier);
void earth_(const int32_t* kfildo, int32_t* ipack, const int32_t* nd5, int32_t* is3, const int32_t* ns3,
            const int32_t* l3264b, int32_t* locn, int32_t* ipos, int32_t* ier);

VOLMAR_PRODUCT_ROUTINE(unpk_temp40_);
VOLMAR_PRODUCT_ROUTINE(unpk_temp41_);
VOLMAR_PRODUCT_ROUTINE(unpk_temp42_);
VOLMAR_PRODUCT_ROUTINE(unpk_temp48_);
VOLMAR_PRODUCT_ROUTINE(unpk_temp49_);
VOLMAR_PRODUCT_ROUTINE(unpk_temp420_);
VOLMAR_PRODUCT_ROUTINE(unpk_temp430_);
VOLMAR_PRODUCT_ROUTINE(pk_temp40_);
VOLMAR_PRODUCT_ROUTINE(pk_temp41_);
VOLMAR_PRODUCT_ROUTINE(pk_temp42_);
VOLMAR_PRODUCT_ROUTINE(pk_temp48_);
VOLMAR_PRODUCT_ROUTINE(pk_temp49_);
VOLMAR_PRODUCT_ROUTINE(pk_temp420_);
VOLMAR_PRODUCT_ROUTINE(pk_temp430_);

#undef VOLMAR_GRID_READER
#undef VOLMAR_GRID_WRITER
#undef VOLMAR_PRODUCT_ROUTINE

#ifdef __cplusplus
}
#endif

#endif
