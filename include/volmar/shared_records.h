/* Shared records of the single-print-unit family (the programs that print on
 * LP of UIOX only), laid out as the matching Fortran COMMON blocks: one
 * process-wide instance each, named as gfortran names a COMMON block (lower
 * case plus "_"), members in the record's order. None has initial values:
 * every member is 0 (text members NUL) until start-up or the client sets it.
 * Integers are 32-bit, page numbers 16-bit; text members are blank-padded
 * and never NUL-terminated. The controls of the databases are in
 * controls_records.h. */
#ifndef VOLMAR_SHARED_RECORDS_H
#define VOLMAR_SHARED_RECORDS_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Page state of LP: current page, page length (set by the client), lines on
 * this page, in total and in the run, and the new-page flag. */
struct volmar_supagx { int32_t NPSPAG, NPSMLN, NPSNLN, NPSNLT, NPSNLR, IPSNWP; };
extern struct volmar_supagx supagx_;

/* Error and warning accounting. IOERR: message unit (start-up sets LP).
 * ICMCDE, KLCODE: completion codes of the command and of the run. MPGWRN and
 * MPGERR: capacities of the page lists (client, 0 to 500); LPGWRN, LPGERR:
 * pages on which warnings and errors were counted, 0 a free slot. */
struct volmar_suerrx {
  int32_t IOERR, NWARN, NERR, NTWARN, NTERR, ICMCDE, KLCODE;
  int32_t MPGWRN, NPGWRN;
  int16_t LPGWRN[500];
  int32_t MPGERR, NPGERR;
  int16_t LPGERR[500];
  int32_t ISTDAY, ISTHMS, KLSTOP, IRNCDE, IELDAY, IELHMS, NRWARN, NRERR;
};
extern struct volmar_suerrx suerrx_;

/* Options, set by the client: IOPTLE title option 0 to 3, IOPOVP overprint,
 * IOPCLG(2) console-log switch and unit (start-up sets the unit to 1),
 * IOPMXE and IOPMXW the error and warning limits. */
struct volmar_suoptx {
  int32_t IOPNWP, IOPPLT, IOPUNT, IOPTLE, IOPDMP, IOPCND, IOPRCK, IOPOVP;
  int32_t IOPCLG[2];
  int32_t IOPTSO, IOPMXE, IOPSTP, IOPMXW;
  int32_t IOPOLG[2];
  int32_t IOPMLV, IOPNTW, IOPORD;
};
extern struct volmar_suoptx suoptx_;

/* Debug switches: IOSDBG unit of the trace and debug lines (start-up sets
 * LP), ISTRCE trace level, NSDBUG codes in SDBUG (0 to 20), ISALL every code
 * on at level ISDBGL, per code ISLDBG its level and SDRTN2 its routine
 * (ISDRTN on: a code with a routine gives level 0). */
struct volmar_sudbgx {
  int32_t IOSDBG, ISTRCE, NSDBUG;
  char SDBUG[20][4];
  int32_t ISALL, ISDBUG, ISDBGL;
  char SDBUG2[20][8];
  int32_t ISLTRC[20], ISLDBG[20];
  char SDRTN2[20][8];
  int32_t ISDRTN;
};
extern struct volmar_sudbgx sudbgx_;

/* CPU timer, in hundredths of a second: ITMAUT 1 prints the CPU-time note at
 * the end of the run; the last interval, the total and the sum of the
 * intervals measured. */
struct volmar_sutmrx { int32_t ITMAUT, ITMELA, ITMTOT, ITMUNT, ITMRUN; };
extern struct volmar_sutmrx sutmrx_;

/* Command counts printed at the end of the run: commands and card images not
 * decoded, card images after "@STOP", commands processed. */
struct volmar_surunx { int32_t NDCCMD, NDCCRD, NRDADD, NUMCMD; };
extern struct volmar_surunx surunx_;

/* Units of measure, loaded once from the member "DATAUNIT". MDDIMN, MDUNIT
 * and MNUCNV are set by the client (at most 13, 12 and 5). Unit codes and
 * factors are indexed (dimension, unit): DUUNIT(13,12) is DUUNIT[12][13], unit
 * u of dimension d is DUUNIT[u-1][d-1]; unit 1 of a dimension is its base
 * unit (value in base = value x DUCFAC, + DUTFAC of the unit's position for
 * temperatures). Slots never filled hold zero bytes. UCNVAL: values that a
 * conversion leaves alone, NNUCNV of them. */
struct volmar_uduntx {
  int32_t IDUFIL, MDDIMN, MDUNIT;
  char DUDIMN[13][4];
  char DUUNIT[12][13][4];
  double DUCFAC[12][13];
  double DUTFAC[13];
  int32_t NDUNDC[12][13];
  int32_t NNUCNV, MNUCNV;
  float UCNVAL[5];
};
extern struct volmar_uduntx uduntx_;

/* Data types, loaded once from the member "DATATYPE" by udtatr. Initial
 * values: MDTYPE 110, the integer arrays -999, the codes blank, DTSRCH zero
 * bytes. IDTMIS: missing data allowed 1, not 0, -1 not given; IDTWRT: process
 * code "PP" 0, "FC" 1, -1 not given. */
struct volmar_udtypx {
  int32_t IDTFIL, MDTYPE, NDTYPE;
  int32_t IDTMIS[110], NDTVAL[110], NDTADD[110], IDTWRT[110];
  char DTCODE[110][4], DTDIMN[110][4], DTUNIT[110][4], DTTIME[110][4];
  char DTSRCH[4];
};
extern struct volmar_udtypx udtypx_;

/* The program identity in the layout of UPVRSX, filled by the client; the end
 * of the run copies it into UPVRSX. */
struct volmar_cmtekova {
  char PGMVRN[10], PGMVRD[8], PGMNAM[8];
  int32_t MPGMRG; /* at offset 28, as in UPVRSX */
  char PGMCMP[4], PGMSYS[4];
};
extern struct volmar_cmtekova cmtekova_;

/* Database flags, 10 per array by database number. IDBWRT(4..6): the run
 * wrote the preprocessor, parametric, processed database (set by the client). */
struct volmar_suddsx { int32_t IDBFIL, IDBALC[10], IDBOPN[10], IDBWRT[10], IDBSAV[10]; };
extern struct volmar_suddsx suddsx_;

/* Record 2 of the user-parameter file: IPPSTA, the program status of the last run. */
struct volmar_huprm2 { int32_t IFLSTA, IPPSTA, IDUMMY[58]; };
extern struct volmar_huprm2 huprm2_;

/* Index control of the parametric database: USERPP holds the user as two
 * reals (start-up stores it for the preprocessor initialisation program). */
struct volmar_ppxctl { int32_t MXPXRC, MXPTYP, NMPTYP, NMPFIL, IPXRC1; float USERPP[2]; int32_t IPXDUM; };
extern struct volmar_ppxctl ppxctl_;

#ifdef __cplusplus
}
#endif

#endif
