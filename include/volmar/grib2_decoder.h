/* GRIB2 decoder: one field of a message held as 32-bit words (volmar/grib2.h)
 * per call into the section arrays IS0..IS7 (indexed by octet within the
 * section), the local-use lists, the bitmap and the values, with progress and
 * failures in the trace list JER(NDJER, 2). Every argument by reference.
 * NEW = 1 starts a message; later calls continue after the previous field
 * while IENDPK came back 0. A and IA may be one storage. */
#ifndef VOLMAR_GRIB2_DECODER_H
#define VOLMAR_GRIB2_DECODER_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* JMIN, LBIT, NOV: work of complex unpacking, at least as many elements as
 * the field has groups; IWORK: ND2X3 integers. */
void unpk_g2pav_(int32_t* kfildo, int32_t* jmin, int32_t* lbit, int32_t* nov, int32_t* iwork, float* a, int32_t* ia,
                 int32_t* nd2x3, int32_t* idat, int32_t* nidat, float* rdat, int32_t* nrdat, int32_t* is0, int32_t* ns0,
                 int32_t* is1, int32_t* ns1, int32_t* is2, int32_t* ns2, int32_t* is3, int32_t* ns3, int32_t* is4,
                 int32_t* ns4, int32_t* is5, int32_t* ns5, int32_t* is6, int32_t* ns6, int32_t* is7, int32_t* ns7,
                 int32_t* ib, int32_t* ibitmap, int32_t* ipack, int32_t* nd5, float* xmissp, float* xmisss,
                 int32_t* inew, int32_t* iclean, int32_t* l3264b, int32_t* iendpk, int32_t* jer, int32_t* ndjer,
                 int32_t* kjer);
/* The same without work arrays, with a saved cursor of its own. */
void unpk_grib2_(int32_t* kfildo, float* a, int32_t* ia, int32_t* nd2x3, int32_t* idat, int32_t* nidat, float* rdat,
                 int32_t* nrdat, int32_t* is0, int32_t* ns0, int32_t* is1, int32_t* ns1, int32_t* is2, int32_t* ns2,
                 int32_t* is3, int32_t* ns3, int32_t* is4, int32_t* ns4, int32_t* is5, int32_t* ns5, int32_t* is6,
                 int32_t* ns6, int32_t* is7, int32_t* ns7, int32_t* ib, int32_t* ibitmap, int32_t* ipack, int32_t* nd5,
                 float* xmissp, float* xmisss, int32_t* inew, int32_t* iclean, int32_t* l3264b, int32_t* iendpk,
                 int32_t* jer, int32_t* ndjer, int32_t* kjer);

/* The bridge: the same arguments as unpk_grib2_, each message decoded by the
 * own decoder or by g2clib (chosen from all its fields at INEW = 1) into one
 * layout; values of the g2clib path in the order 0100. unpk_grib2__ is a
 * second name for it. */
void unpk_grib2(int32_t* kfildo, float* ain, int32_t* iain, int32_t* nd2x3, int32_t* idat, int32_t* nidat, float* rdat,
                int32_t* nrdat, int32_t* is0, int32_t* ns0, int32_t* is1, int32_t* ns1, int32_t* is2, int32_t* ns2,
                int32_t* is3, int32_t* ns3, int32_t* is4, int32_t* ns4, int32_t* is5, int32_t* ns5, int32_t* is6,
                int32_t* ns6, int32_t* is7, int32_t* ns7, int32_t* ib, int32_t* ibitmap, int32_t* ipack, int32_t* nd5,
                float* xmissp, float* xmisss, int32_t* inew, int32_t* iclean, int32_t* l3264b, int32_t* iendpk,
                int32_t* jer, int32_t* ndjer, int32_t* kjer);
void unpk_grib2__(int32_t* kfildo, float* ain, int32_t* iain, int32_t* nd2x3, int32_t* idat, int32_t* nidat,
                  float* rdat, int32_t* nrdat, int32_t* is0, int32_t* ns0, int32_t* is1, int32_t* ns1, int32_t* is2,
                  int32_t* ns2, int32_t* is3, int32_t* ns3, int32_t* is4, int32_t* ns4, int32_t* is5, int32_t* ns5,
                  int32_t* is6, int32_t* ns6, int32_t* is7, int32_t* ns7, int32_t* ib, int32_t* ibitmap,
                  int32_t* ipack, int32_t* nd5, float* xmissp, float* xmisss, int32_t* inew, int32_t* iclean,
                  int32_t* l3264b, int32_t* iendpk, int32_t* jer, int32_t* ndjer, int32_t* kjer);

/* Unpacking option for the data representation template IS5(10) and the
 * clean option: 1/2 simple, 3/4 complex, 5/6 spatial differencing; else IER
 * 708 and 1. */
int32_t unpk_refer_(int32_t* is5, int32_t* ns5, int32_t* iclean, int32_t* iunpkopt, int32_t* ier);
/* NXY bitmap bits into IB (1 present), then to the next octet boundary. */
int32_t unpkbmap_(int32_t* kfildo, int32_t* ipack, int32_t* nd5, int32_t* ib, int32_t* nxy, int32_t* l3264b,
                  int32_t* locn, int32_t* ipos, int32_t* ier);
/* NXY values of NBIT bits scaled by ISCAL (0 none, 1 D, 2 E, 3 both); with a
 * bitmap a missing point takes FMISS, or is left out when CLEAN (LOGICAL). */
int32_t unpklxbm_(int32_t* kfildo, int32_t* ipack, int32_t* ndx, int32_t* locn, int32_t* ipos, float* a, int32_t* ibmp,
                  int32_t* nxy, int32_t* nbit, float* fmiss, float* ref, int32_t* ibitmap, int32_t* iscal,
                  float* scal10, float* scal2, int32_t* clean, int32_t* l3264b, int32_t* ier);
/* The cursor to the next octet boundary. */
void boundary_(int32_t* ipos, int32_t* locn);
/* Reverses rows 2, 4, 6, ... of an NX by NY grid. */
void unboustro_(float* a, int32_t* nx, int32_t* ny);

/* Group values of spatial differencing into IWORK: group L gives JMIN(L) + X
 * (X of LBIT(L) bits) to its NOV(L) elements. UNPKPO: the all-ones value is
 * MISSP, a width-0 group at MAXGPREF all MISSP; UNPKPS: also all-ones less one
 * (MAXGPREF - 1) is MISSS. A value equal to a missing value is lowered by one.
 * 7 bad IPOS, 8 width outside 0..30, 6 past IPACK or past ND2X3 values;
 * UNPKPO prints a line on KFILDO for each. */
int32_t unpkoo_(int32_t* kfildo, int32_t* ipack, int32_t* nd5, int32_t* locn, int32_t* ipos, int32_t* jmin,
                int32_t* lbit, int32_t* nov, int32_t* lx, int32_t* iwork, int32_t* nd2x3, int32_t* l3264b,
                int32_t* ier);
int32_t unpkpo_(int32_t* kfildo, int32_t* ipack, int32_t* nd5, int32_t* locn, int32_t* ipos, int32_t* missp,
                int32_t* jmin, int32_t* lbit, int32_t* nov, int32_t* lx, int32_t* maxgpref, int32_t* iwork,
                int32_t* nd2x3, int32_t* l3264b, int32_t* ier);
int32_t unpkps_(int32_t* kfildo, int32_t* ipack, int32_t* nd5, int32_t* locn, int32_t* ipos, int32_t* missp,
                int32_t* misss, int32_t* jmin, int32_t* lbit, int32_t* nov, int32_t* lx, int32_t* maxgpref,
                int32_t* iwork, int32_t* nd2x3, int32_t* l3264b, int32_t* ier);

#ifdef __cplusplus
}
#endif

#endif
