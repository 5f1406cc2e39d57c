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

/* Image of a dataset-control block; only DSUNIT, the disk unit type, is used. */
struct volmar_udsatx {
  int32_t IDEVTP, ISDSCB, IDSSIO, IDSCTL, IDSRLS, IDSCTG;
  char DSDDN[8];
  char DSDSN[44];
  char DSMEMB[8];
  char DSUNIT[4];
  char DSDISP[4];
  char DSRCFM[4];
  int32_t NDRECL, NDBLK, NDSCRT, NDTRK, NDTRKU, NDTRKE, NDDIR, NDDIRU, NDDIRE, NDSTK1, NDSEXT, NDSSEC, NDSTSQ;
  char DSALLC[4];
  char DSDORG[2];
  char DSVOL[6];
  char DSCVOL[6];
  char DSLABL[3];
  char DSOPCD[1];
  char DSINOT[3];
  char DSEROP[3];
};
extern struct volmar_udsatx udsatx_;

/* The file-control table: loaded flag, count, names, record lengths and
 * block sizes (bytes) of up to 99 files, and the disk unit type. */
struct volmar_ufldcx {
  int32_t IFLDCX, NFILE;
  char FILEX[99][8];
  int32_t LRECLX[99], LBLKX[99];
  char DUNITX[4];
};
extern struct volmar_ufldcx ufldcx_;

/* Above 0 the direct-access record routines print their error lines on LP. */
struct volmar_udaiox { int32_t IDAERP; };
extern struct volmar_udaiox udaiox_;

/* Two words of the dataset copy that no behaviour depends on. */
struct volmar_udacpx { int32_t ICPDMY, IDAIOE; };
extern struct volmar_udacpx udacpx_;

/* Units of the SHEF programs, set by the client; close-out closes LCHN and JCHN. */
struct volmar_luns { int32_t LCHN, JCHN, KCHN, MCHN, MREC, ICHER; };
extern struct volmar_luns luns_;

/* Units of the ensemble files of the client programs. */
struct volmar_eunit { int32_t KEPARM, KESCRA, KEPERM[5], KESTBL; };
extern struct volmar_eunit eunit_;

/* Units for client programs; KDSRCF is the unit of the control file VIRN.CONTROL. */
struct volmar_dsunts { int32_t KDSADP, KDSSFC, KDSHMF, KDSRCF, KDSAID, KDSMID; };
extern struct volmar_dsunts dsunts_;

/* Debug switches of client programs; IOPDBG is the unit of their debug lines. */
struct volmar_pudbug { int32_t IOPDBG, IPTRCE, NDBUG; float PDBUG[20]; int32_t IPALL; };
extern struct volmar_pudbug pudbug_;

#ifdef __cplusplus
}
#endif

#endif
