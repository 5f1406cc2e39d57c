/* GRIB2 encoder: data preparation and choice of packing. Fortran-callable
 * entries, every argument by reference; integer results are 0 for success
 * and 1 for a fatal failure with its code in IER. Logical arguments are
 * Fortran LOGICALs (4 bytes, 0 false). The trace list JER(NDJER, 2) is
 * stored column after column. */
#ifndef VOLMAR_GRIB2_ENCODER_H
#define VOLMAR_GRIB2_ENCODER_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Prepares a field for packing (missing values, counting, alternate rows
 * for complex packing, scaling) and chooses the packing option IPKOPT 1-4;
 * fills IS5(1), IS5(6), IS5(10), IS5(48), IS5(49), IS6(6) and, for option 3,
 * IS7(6) to IS7(8). Missing points are told from the values of the field. */
int32_t prepr_(const int32_t* kfildo, float* a, int32_t* ia, int32_t* ib, const int32_t* nx, const int32_t* ny,
               int32_t* nval, int32_t* iclean, int32_t* ibitmap, int32_t* is5, const int32_t* ns5, int32_t* is6,
               const int32_t* ns6, int32_t* is7, const int32_t* ns7, const int32_t* id, const int32_t* ie,
               int32_t* mina, float* xmina, const int32_t* missp, const int32_t* misss, const float* xmissp,
               const float* xmisss, const int32_t* minpk, int32_t* ipkopt, int32_t* iwork, int32_t* ier,
               int32_t* jer, const int32_t* ndjer, int32_t* kjer);

/* Second-order spatial differencing test on the scaled integers IA(NXY),
 * without missing values (pk_nomiss_) or with missing points holding MISSP
 * (pk_missp_). SECOND is set when it pays: IA then holds the second
 * differences less MINIMUM; FIRST and SECOND_VALUE are the extra
 * descriptors, NUMOCTET their octets. IB and IWORK are work storage. */
void pk_nomiss_(const int32_t* kfildo, int32_t* ia, int32_t* ib, const int32_t* nxy, const int32_t* minpk,
                int32_t* first, int32_t* second_value, int32_t* minimum, int32_t* numoctet, int32_t* second,
                int32_t* ier);
void pk_missp_(const int32_t* kfildo, int32_t* ia, int32_t* ib, int32_t* iwork, const int32_t* nxy,
               const int32_t* missp, const int32_t* minpk, int32_t* first, int32_t* second_value, int32_t* minimum,
               int32_t* numoctet, int32_t* second, int32_t* ier);

/* Reverses rows 2, 4, 6, ... of an NX x NY field in place. */
void boustro_flt_(float* a, const int32_t* nx, const int32_t* ny);
void boustro_int_(int32_t* ia, const int32_t* nx, const int32_t* ny);

/* Group formation of complex packing on the scaled integers IC(NXY), missing
 * points holding MISSP (and MISSS) under the missing value management
 * IS5(23): groups in JMIN, JMAX, LBIT, NOV, MISSLX (at most NDG), their
 * descriptor widths and references. 0, with a warning 714-717 in IER or
 * none; 1 on 706 (or 716 when NDG is below 1). Exported under this name only:
 * g2clib has its own pack_gp. */
int32_t pack_gp_(const int32_t* kfildo, const int32_t* ic, const int32_t* nxy, const int32_t* is5,
                 const int32_t* ns5, const int32_t* minpk, const int32_t* inc, const int32_t* missp,
                 const int32_t* misss, int32_t* jmin, int32_t* jmax, int32_t* lbit, int32_t* nov, const int32_t* ndg,
                 int32_t* lx, int32_t* ibit, int32_t* jbit, int32_t* kbit, int32_t* novref, int32_t* lbitref,
                 int32_t* misslx, int32_t* newbox, int32_t* newboxp, int32_t* ier);
/* Splits long groups when that saves 2 per cent of the descriptor bits; IER
 * 0, 714 or 715. IBXX2 (powers of two) is not read. */
void reduce_(const int32_t* kfildo, int32_t* jmin, int32_t* jmax, int32_t* lbit, int32_t* nov, int32_t* lx,
             const int32_t* ndg, const int32_t* ibit, const int32_t* jbit, int32_t* kbit, const int32_t* novref,
             const int32_t* ibxx2, int32_t* newbox, int32_t* newboxp, int32_t* ier);

#ifdef __cplusplus
}
#endif

#endif
