/* GRIB2 encoder: the driver, the packers, data preparation and choice of
 * packing, and the encoder entry of client programs. Fortran-callable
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

/* Packs one field into a new message (NEW = 1) or appends it to the message
 * the previous call built in IPACK: sections 0 to 8, the local-use section 2
 * from the IDAT and RDAT groups, the total length in octets 13-16. Every
 * outcome is in IPACK, the section arrays and the trace list JER (NDJER, 2);
 * a row of severity 2 means the call failed and the next must start a new
 * message. A and IA may be one storage. Nothing is printed. */
void pk_g2pav_(const int32_t* kfildo, int32_t* jmax, int32_t* jmin, int32_t* lbit, int32_t* nov, int32_t* misslx,
               float* a, int32_t* ia, int32_t* newbox, int32_t* newboxp, const float* ain, const int32_t* iain,
               const int32_t* nx, const int32_t* ny, const int32_t* idat, const int32_t* nidat, const float* rdat,
               const int32_t* nrdat, int32_t* is0, const int32_t* ns0, int32_t* is1, const int32_t* ns1, int32_t* is3,
               const int32_t* ns3, int32_t* is4, const int32_t* ns4, int32_t* is5, const int32_t* ns5, int32_t* is6,
               const int32_t* ns6, int32_t* is7, const int32_t* ns7, int32_t* ib, int32_t* ibitmap, int32_t* ipack,
               const int32_t* nd5, const int32_t* missp, const float* xmissp, const int32_t* misss,
               const float* xmisss, const int32_t* inew, const int32_t* minpk, int32_t* iclean,
               const int32_t* l3264b, int32_t* jer, const int32_t* ndjer, int32_t* kjer);

/* The encoder entry of client programs: refuses templates the coder does not
 * write (two lines on standard output, row 1 (0, 2)), else provides the work
 * storage and calls pk_g2pav_. pk_grib2_ is the same routine. */
void pk_grib2(const int32_t* kfildo, const float* ain, const int32_t* iain, const int32_t* nx, const int32_t* ny,
              const int32_t* idat, const int32_t* nidat, const float* rdat, const int32_t* nrdat, int32_t* is0,
              const int32_t* ns0, int32_t* is1, const int32_t* ns1, int32_t* is3, const int32_t* ns3, int32_t* is4,
              const int32_t* ns4, int32_t* is5, const int32_t* ns5, int32_t* is6, const int32_t* ns6, int32_t* is7,
              const int32_t* ns7, int32_t* ib, int32_t* ibitmap, int32_t* ipack, const int32_t* nd5,
              const int32_t* missp, const float* xmissp, const int32_t* misss, const float* xmisss,
              const int32_t* inew, const int32_t* minpk, int32_t* iclean, const int32_t* l3264b, int32_t* jer,
              const int32_t* ndjer, int32_t* kjer);
void pk_grib2_(const int32_t* kfildo, const float* ain, const int32_t* iain, const int32_t* nx, const int32_t* ny,
               const int32_t* idat, const int32_t* nidat, const float* rdat, const int32_t* nrdat, int32_t* is0,
               const int32_t* ns0, int32_t* is1, const int32_t* ns1, int32_t* is3, const int32_t* ns3, int32_t* is4,
               const int32_t* ns4, int32_t* is5, const int32_t* ns5, int32_t* is6, const int32_t* ns6, int32_t* is7,
               const int32_t* ns7, int32_t* ib, int32_t* ibitmap, int32_t* ipack, const int32_t* nd5,
               const int32_t* missp, const float* xmissp, const int32_t* misss, const float* xmisss,
               const int32_t* inew, const int32_t* minpk, int32_t* iclean, const int32_t* l3264b, int32_t* jer,
               const int32_t* ndjer, int32_t* kjer);

/* Simple packing of IA(NVAL) at the cursor with the smallest common width
 * IBIT (0 when no value is above 0), then zero bits to the next octet; 706
 * for a value of 2^30 or more, 705 when IPACK cannot hold them. */
int32_t pk_smple_(const int32_t* kfildo, const int32_t* ia, const int32_t* nval, int32_t* ipack, const int32_t* nd5,
                  int32_t* locn, int32_t* ipos, int32_t* ibit, const int32_t* l3264b, int32_t* ier);
/* The lowest bit of each IB(NXY), then zero bits to the next octet; 605
 * when they do not fit. */
int32_t pk_bmap_(const int32_t* kfildo, const int32_t* ib, const int32_t* nxy, int32_t* ipack, const int32_t* nd5,
                 int32_t* locn, int32_t* ipos, const int32_t* l3264b, int32_t* ier);

/* Complex packing of IA(NXY) (missing points hold MISSP and MISSS): group
 * descriptors written into octets 32-49 of section 5 at LOCN5_32/IPOS5_32,
 * the 5.3 extra descriptors from IS7(6..8), references, widths, lengths and
 * values at the cursor. 0 (a warning 714-717 may stand in IER) or 1. */
int32_t pk_cmplx_(const int32_t* kfildo, int32_t* ia, const int32_t* nxy, int32_t* ipack, const int32_t* nd5,
                  int32_t* locn, int32_t* ipos, int32_t* is5, const int32_t* ns5, const int32_t* is7,
                  const int32_t* ns7, const int32_t* inc, const int32_t* minpk, const int32_t* missp,
                  const int32_t* misss, int32_t* ibit, const int32_t* locn5_32, const int32_t* ipos5_32,
                  const int32_t* l3264b, int32_t* jmax, int32_t* jmin, int32_t* lbit, int32_t* nov, int32_t* misslx,
                  int32_t* newbox, int32_t* newboxp, int32_t* ier);
/* Each of the LX groups' NOV(g) values with LBIT(g) bits; NCOUNT values written. */
int32_t pk_c7_(const int32_t* kfildo, int32_t* ipack, const int32_t* nd5, int32_t* locn, int32_t* ipos,
               const int32_t* ia, const int32_t* nxy, const int32_t* nov, const int32_t* lbit, const int32_t* lx,
               const int32_t* l3264b, int32_t* ncount, int32_t* ier);

/* The section writers of pk_g2pav_, for a message built step by step at the
 * caller's cursor (LOCN, IPOS). Each returns 0, or 1 on a fatal failure with
 * the code in IER and ISEVERE 2 (pk_sect7_ returns 0 with ISEVERE 1 for a
 * warning). pk_sect0_ starts a message (NEW = 1: all ND5 words cleared, the
 * cursor of octet 9 set in LOCN0_9/IPOS0_9) or reopens it before "7777"
 * (octets 13-16 cleared through LOCN0_9/IPOS0_9); pk_sect1_ writes only when
 * NEW = 1; pk_sect2_ writes the local-use groups of IDAT and RDAT, EXISTS 1
 * when it wrote a section; pk_sect5_ writes placeholders for the width
 * (LOCN5_20/IPOS5_20) and for complex packing's octets 32-49
 * (LOCN5_32/IPOS5_32), which pk_sect7_ fills; pk_sect7_ packs IA by option
 * IPKOPT (1, 2 simple; 3, 4 complex, missing points holding MISSP and MISSS);
 * pk_sect8_ writes "7777". IS6 and NS6 of pk_sect7_ are not read. */
int32_t pk_sect0_(const int32_t* kfildo, int32_t* ipack, const int32_t* nd5, int32_t* is0, const int32_t* ns0,
                  const int32_t* inew, const int32_t* iedition, const int32_t* l3264b, int32_t* locn, int32_t* ipos,
                  int32_t* locn0_9, int32_t* ipos0_9, int32_t* ier, int32_t* isevere);
int32_t pk_sect1_(const int32_t* kfildo, int32_t* ipack, const int32_t* nd5, int32_t* is1, const int32_t* ns1,
                  const int32_t* inew, const int32_t* l3264b, int32_t* locn, int32_t* ipos, int32_t* ier,
                  int32_t* isevere);
int32_t pk_sect2_(const int32_t* kfildo, int32_t* ipack, const int32_t* nd5, const float* rdat, const int32_t* nrdat,
                  const int32_t* idat, const int32_t* nidat, const int32_t* l3264b, int32_t* locn, int32_t* ipos,
                  int32_t* exists, int32_t* ier, int32_t* isevere);
int32_t pk_sect3_(const int32_t* kfildo, int32_t* ipack, const int32_t* nd5, int32_t* is3, const int32_t* ns3,
                  const int32_t* ipkopt, const int32_t* l3264b, int32_t* locn, int32_t* ipos, int32_t* ier,
                  int32_t* isevere);
int32_t pk_sect4_(const int32_t* kfildo, int32_t* ipack, const int32_t* nd5, int32_t* is4, const int32_t* ns4,
                  const int32_t* l3264b, int32_t* locn, int32_t* ipos, int32_t* ier, int32_t* isevere);
int32_t pk_sect5_(const int32_t* kfildo, int32_t* ipack, const int32_t* nd5, int32_t* is5, const int32_t* ns5,
                  const int32_t* mina, const float* xmina, const int32_t* missp, const float* xmissp,
                  const int32_t* misss, const float* xmisss, const int32_t* l3264b, int32_t* locn, int32_t* ipos,
                  int32_t* locn5_20, int32_t* ipos5_20, int32_t* locn5_32, int32_t* ipos5_32, int32_t* ier,
                  int32_t* isevere);
int32_t pk_sect6_(const int32_t* kfildo, int32_t* ipack, const int32_t* nd5, int32_t* is6, const int32_t* ns6,
                  int32_t* ib, const int32_t* nxy, const int32_t* ipkopt, const int32_t* l3264b, int32_t* locn,
                  int32_t* ipos, int32_t* ier, int32_t* isevere);
int32_t pk_sect7_(const int32_t* kfildo, int32_t* ipack, const int32_t* nd5, int32_t* is7, const int32_t* ns7,
                  int32_t* ia, const int32_t* nxy, int32_t* is5, const int32_t* ns5, const int32_t* is6,
                  const int32_t* ns6, const int32_t* inc, const int32_t* minpk, const int32_t* missp,
                  const int32_t* misss, const int32_t* ipkopt, const int32_t* locn5_20, const int32_t* ipos5_20,
                  const int32_t* locn5_32, const int32_t* ipos5_32, int32_t* jmax, int32_t* jmin, int32_t* lbit,
                  int32_t* nov, int32_t* misslx, int32_t* newbox, int32_t* newboxp, const int32_t* l3264b,
                  int32_t* locn, int32_t* ipos, int32_t* ier, int32_t* isevere);
int32_t pk_sect8_(const int32_t* kfildo, int32_t* ipack, const int32_t* nd5, const int32_t* l3264b, int32_t* locn,
                  int32_t* ipos, int32_t* ier, int32_t* isevere);

/* One local-use group scaled: JS2(NVAL) times the integer power 10^ID (ID
 * from 0 to 9; beyond, the nearer bound) less their minimum MINA, in place;
 * or AS2(NVAL) times 10.0^ID in single precision less their minimum RMINA,
 * rounded (halves away from zero) into JS2. IB, the binary scale factor, is
 * not applied: the layout has none. Differences beyond 2^31 - 1 saturate. */
void prep_sect2_int_(int32_t* js2, const int32_t* nval, const int32_t* ib, const int32_t* id, int32_t* mina);
void prep_sect2_real_(const float* as2, int32_t* js2, const int32_t* nval, const int32_t* ib, const int32_t* id,
                      float* rmina);

#ifdef __cplusplus
}
#endif

#endif
