/* Shared records of the run frame, laid out as the matching Fortran COMMON
 * blocks: one process-wide instance each, named as gfortran names a COMMON
 * block (lower case plus "_"), members in the record's order.
 * Integers are 32-bit unless stated; text members are blank-padded and never
 * NUL-terminated; a "character word" is a 32-bit integer holding four
 * characters, characters first. Layouts follow gfortran's default COMMON
 * alignment (a member is aligned to its own size; UPVRSX has 2 padding bytes
 * before MPGMRG). */
#ifndef VOLMAR_RECORDS_H
#define VOLMAR_RECORDS_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Standard units: print, card input, debug print, error print, punch, system dataset. */
struct volmar_uiox { int32_t LP, ICD, LPD, LPE, ICDPUN, LSYS; };
extern struct volmar_uiox uiox_;

/* Older form of the standard units, filled by start-up only. */
struct volmar_uio { int32_t LP, ICD, LPD, LPE, ICDPUN; };
extern struct volmar_uio uio_;

/* Unit, trace level and debug level of the utilities' trace and debug lines. */
struct volmar_ucmdbx { int32_t ICMPRU, ICMTRC, ICMDBG; };
extern struct volmar_ucmdbx ucmdbx_;

/* Page state of print units 1..99 (index unit-1). */
struct volmar_upagex {
  char PUSRID[8];
  int32_t IPSPAG[99], IPSLIN[99], NPSPAG[99], NPSMLN[99], NPSNLN[99], NPSNLT[99], IPSNWP[99];
};
extern struct volmar_upagex upagex_;

/* Program identity. */
struct volmar_upvrsx {
  char PGMVRN[10];
  char PGMVRD[8];
  char PGMNAM[8];
  int32_t MPGMRG; /* at offset 28: gfortran aligns it */
  char PGMCMP[4];
  char PGMSYS[4];
};
extern struct volmar_upvrsx upvrsx_;

/* Error and warning accounting of up to 256 print units. The page lists are
 * Fortran arrays LPGWRN(256,1000): element (slot, k) is LPGWRN[k-1][slot-1]. */
struct volmar_uerorx {
  int32_t MAXCDE, IERPRT, ICDPRT, MXUERR;
  int32_t LUEROR[256];
  int32_t MAXERR;
  int32_t NERR[256], NTERR[256], MPGWRN[256], NPGWRN[256];
  int16_t LPGWRN[1000][256];
  int32_t MAXWRN;
  int32_t NWRN[256], NTWRN[256], MPGERR[256], NPGERR[256];
  int16_t LPGERR[1000][256];
};
extern struct volmar_uerorx uerorx_;

/* Number of times an error or warning banner is printed over its base line. */
struct volmar_uoptnx { int32_t NOVPRT; };
extern struct volmar_uoptnx uoptnx_;

/* Run timers. */
struct volmar_utimrx { int32_t ITMTOT, ITMELA, ISTDAY, ISTHMS, ITMFIL, ITMPRT; };
extern struct volmar_utimrx utimrx_;

/* Completion code of the run. */
struct volmar_ustopx { int32_t ISTOPX; };
extern struct volmar_ustopx ustopx_;

/* Debug unit and trace/debug level pairs per component. */
struct volmar_udebug {
  int32_t IOGDB;
  int32_t IQDLTR, IQDLDB, IPRTR, IPRDB, IPDTR, IPDDB, IPPTR, IPPDB, IUTLTR, IUTLDB, IDETR, IDEDB;
  int32_t IDBDUM[4];
};
extern struct volmar_udebug udebug_;

/* Debug switch of the older text routines. */
struct volmar_udsi { int32_t NOBUG; };
extern struct volmar_udsi udsi_;

/* Where the current model operation runs (ISEG and OPNAME: two character words each). */
struct volmar_where { int32_t ISEG[2]; int32_t IOPNUM; int32_t OPNAME[2]; };
extern struct volmar_where where_;

/* Model-run note unit and counts. */
struct volmar_errdat { int32_t IOERR, NWARN, NERRS; };
extern struct volmar_errdat errdat_;
struct volmar_toterz { int32_t NWARNT, NERRST; };
extern struct volmar_toterz toterz_;
struct volmar_killcd { int32_t KLCODE, NKILLS, KLSTOP; };
extern struct volmar_killcd killcd_;

/* Identity of the main program running the models (VDATE 2 words, PNAME 5 words). */
struct volmar_fprog { int32_t MAINUM; float VERS; int32_t VDATE[2]; int32_t PNAME[5]; int32_t NDD; };
extern struct volmar_fprog fprog_;

/* Forecast-component debug switches. The member NDEBUG shares its name with
 * the standard macro, which is set aside while the record is declared. */
#pragma push_macro("NDEBUG")
#undef NDEBUG
struct volmar_fdbug { int32_t IODBUG, ITRACE, IDBALL, NDEBUG; int32_t IDEBUG[20]; };
#pragma pop_macro("NDEBUG")
extern struct volmar_fdbug fdbug_;

/* Named four-character debug codes (character words) and the all-codes switch. */
struct volmar_sysbug { int32_t NDEBGS; int32_t IDEBGS[20]; int32_t IALL; };
extern struct volmar_sysbug sysbug_;

/* Card input, print and punch units of the model run. */
struct volmar_ionum { int32_t IN, IPR, IPU; };
extern struct volmar_ionum ionum_;

/* Forecast run times, filled by the client program. */
struct volmar_fctime {
  int32_t IDARUN, IHRRUN, LDARUN, LHRRUN, LDACPD, LHRCPD;
  int32_t NOW[5];
  int32_t LOCAL, NOUTZ, NOUTDS, NLSTZ, IDA, IHR, LDA, LHR, IDADAT;
};
extern struct volmar_fctime fctime_;

/* Defaults of the command language (25 words), filled by the client program. */
struct volmar_hdflts {
  int32_t TIME[3];
  int32_t HNAMRF[2];
  int32_t METRIC, ZOFF, CLKZON, INTDFL;
  int32_t XOPEN[5];
  int32_t TDATES[7];
  int32_t LOCAL, NLSTZ, NHOPDB, NHOCAL;
};
extern struct volmar_hdflts hdflts_;

/* Character constants (10 words), filled by the client program. */
struct volmar_udatas {
  int32_t IBLNK; float ZAPR;
  int32_t IDSI, IDOLR, IZAP, IASTR, COMMA, IEQUAL, IPOUND, IPRCNT;
};
extern struct volmar_udatas udatas_;

/* Constants of the message bitcode, for callers that add a bitcode up. */
struct volmar_messg {
  int32_t EVT_UNKNOWN, EVT_LOGGING, EVT_START_RTN, EVT_FINISH_RTN, EVT_PROGRESS, EVT_PARAMETERS,
      EVT_SOURCE_IO, EVT_DATA, EVT_MISC, EVT_REGRESSION, EVT_GUI;
  int32_t ALWAYS_PRINT, TIER_1, TIER_2, TIER_3, TIER_4, TIER_5;
  int32_t SEV_DEBUG, SEV_INFO, SEV_WARNING, SEV_ERROR;
  int32_t PS_UNKNOWN, PS_NONE, PS_CORRECT, PS_NON_CORRECT;
  int32_t DQ_UNKNOWN, DQ_GOOD, DQ_QUESTIONABLE, DQ_BAD;
};
extern struct volmar_messg messg_;

/* The newer card model: the current card, its split into fields and the
 * field reader's options. PFCOMA is a Fortran LOGICAL (0 false, 1 true). */
struct volmar_ufreex {
  int32_t NFIELD;
  int32_t IFTYPE[50], IFCNT[50], IFSTRT[50], IFSTOP[50];
  char ICDBUF[100];
  int32_t ICDSTR, ICDSTP, NRDCRD, IPRBLN, IPRCRD, MAXFLD, IPRMPT, NPUCRD;
  int32_t PFCOMA;
  int32_t IPRTCD, ICKDAT, ICDTMP, IOPREP, ICDSPC, ICDQTE, NFLDNQ;
  char CMTCHR[1];
};
extern struct volmar_ufreex ufreex_;

/* Results of the last field read by ufldrd. */
struct volmar_ufielx {
  int32_t ISTRT, LENGTH, ITYPE, NREP, INTEGR;
  float REAL;
  int32_t LLPAR, LRPAR, LASK, LATSGN, LAMPS, LEQUAL;
};
extern struct volmar_ufielx ufielx_;

/* The older card model: the fields of the last split and the card as 80
 * words, one column per word (the character followed by three blanks). */
struct volmar_ufreei {
  int32_t NFIELD;
  int32_t IFTYPE[40], IFCNT[40], IFSTRT[40], IFSTOP[40];
  int32_t IBUF[80];
  int32_t KOUNT;
};
extern struct volmar_ufreei ufreei_;

/* Nested include files: limits, the comment switch, the open levels with
 * their paths and record counts, and the include directory. */
struct volmar_uinclx {
  int32_t MINCL, MPINCL, ICINCL, NINCL;
  char PATHINCL[99][132];
  int32_t NRINCL[99];
  char DIRINCL[120];
};
extern struct volmar_uinclx uinclx_;

/* Model-run place and warning switches, filled by the client program. */
struct volmar_modctl { int32_t IWHERE, IBTWEN, IAFTER; };
extern struct volmar_modctl modctl_;
struct volmar_fpwarn { int32_t MODWRN, IRWWRN, IDTWRN; };
extern struct volmar_fpwarn fpwarn_;

#ifdef __cplusplus
}
#endif

#endif
