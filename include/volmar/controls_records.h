/* Control records of the preprocessor database, laid out as the matching
 * Fortran COMMON blocks (named as gfortran names them: lower case plus "_"),
 * members in the record's order. Each record has a twin for the new copy of
 * the database (names beginning UR), chosen by IAMORD of UORDRX. Integers are
 * 32-bit, half-words 16-bit; Fortran arrays keep Fortran order
 * (IDDTDR(24,30) is IDDTDR[30][24]: entry j is IDDTDR[j-1]). */
#ifndef VOLMAR_CONTROLS_RECORDS_H
#define VOLMAR_CONTROLS_RECORDS_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Which set the control-record routines use: 0 normal, 1 new copy; IORDER 1:
 * the end of run writes the new copy too. Set by the client. */
struct volmar_uordrx { int32_t IAMORD, IORDER; };
extern struct volmar_uordrx uordrx_;

/* Units of the normal copy: control file, observed-data file, daily-data files. */
struct volmar_pdunts { int32_t KPDSIF, KPDRRS, KPDDDF[5], MXPPDF, NMPPDF; };
extern struct volmar_pdunts pdunts_;

/* Units of the new copy of every database. KRUNTS(5) holds the units named
 * KUMAPT, KUGENT, KUFMPT, KUFUTT and KUFCTT, in that order: C and C++ reach
 * them as KRUNTS[VOLMAR_KUMAPT] and so on. */
enum { VOLMAR_KUMAPT, VOLMAR_KUGENT, VOLMAR_KUFMPT, VOLMAR_KUFUTT, VOLMAR_KUFCTT };
struct volmar_urunts {
  int32_t KURSIF, KURRRS, KURDDF[5], KURIDX, KUPRMI[9], KUINDX, KUDFNL, KURFGD;
  int32_t KRUNTS[5];
  int32_t KUPRIX, KUFCPR, KUESPP, KUESPT[5], LUESPP, LUESPT[5];
  int32_t LFCGD, LFCRY, LFFGST, LFFGL, LFDFLT, LFSGPT, LFSGST, LFPARM, LFRTCV, LFRCPT;
  int32_t KUVOL, KURPRM, KUPRDO;
};
extern struct volmar_urunts urunts_;

/* File control of the preprocessor database (16 words), normal and new copy. */
struct volmar_pdsifc {
  int32_t NWDCTL, LRCPDD, LRCPDR, LRCPDI, MXDTYP, NMDTYP, IPTTYP, NHASHR;
  int32_t IH8CHR, IHINRC, INFREC, MXSIFR, LSTSIF, MXDDOD, MAXDDF, NUMDDF;
};
extern struct volmar_pdsifc pdsifc_;
struct volmar_ursifc {
  int32_t NWCTL, LRLURD, LRLURS, LRLURI, MPDTYP, NPDTYP, IPTDTP, IHASHR;
  int32_t NH8CHR, NHINRC, ISIFRC, MAXSIF, LTSIFR, MAXDOD, MXDDF, NMDDF;
};
extern struct volmar_ursifc ursifc_;

/* Four control words per daily data file: IPDDFC(4,5). */
struct volmar_pdddfc { int32_t IPDDFC[5][4]; };
extern struct volmar_pdddfc pdddfc_;
struct volmar_urpddd { int32_t JPDDFC[5][4]; };
extern struct volmar_urpddd urpddd_;

/* Data-type directory: 24 half-words per type, IDDTDR(24,30). Half-words 2-3
 * hold the type code, a negative half-word 4 minus the entry the type stands
 * for, half-words 11-12 one 32-bit integer (last day with data). */
struct volmar_pddtdr { int16_t IDDTDR[30][24]; };
extern struct volmar_pddtdr pddtdr_;
struct volmar_urpddt { int16_t JDDTDR[30][24]; };
extern struct volmar_urpddt urpddt_;

/* Control record of the observed-data file (16 words). IPUSER: 8 characters. */
struct volmar_pdrrsc {
  int32_t MXRRSF, LXRRSR, IFREE1, IFREEN, IFREEL, LUFREE, MXFRER, MAXRSZ, NPDSTA, INUSEF;
  int32_t IPUSER[2], IDUMRR[4];
};
extern struct volmar_pdrrsc pdrrsc_;
struct volmar_urrrsc {
  int32_t MAXRSF, LRRSXR, LFREE1, LFREEN, LFREEL, IUFREE, MAXFRC, MXSIZE, NUMSTA, INUSFL;
  int32_t LPUSER[2], IDUMUR[4];
};
extern struct volmar_urrrsc urrrsc_;

/* Identifier hashes: 20000 half-words each and the usable size in half-words
 * (set by the client): the character-identifier hash PDHSHC and the
 * integer-identifier hash PDHSHI, with their new-copy twins. */
struct volmar_pdhshc { int16_t IPDHSC[20000]; int32_t MXHSHC; };
extern struct volmar_pdhshc pdhshc_;
struct volmar_urhshc { int16_t IURHSC[20000]; int32_t MURHSC; };
extern struct volmar_urhshc urhshc_;
struct volmar_pdhshi { int16_t IPDHSI[20000]; int32_t MXHSHI; };
extern struct volmar_pdhshi pdhshi_;
struct volmar_urhshi { int16_t IURHSI[20000]; int32_t MURHSI; };
extern struct volmar_urhshi urhshi_;

/* Enqueue flag: not 0 when the client asked for the database to be enqueued. */
struct volmar_pdenqx { int32_t IPDENQ; };
extern struct volmar_pdenqx pdenqx_;

/* Observed-data type table: capacity MTYPE (set by the client, at most 30),
 * NTYPE loaded; per type the code, check limits, values per observation,
 * data units, units of the missing indicator, field length and decimals. */
struct volmar_pdtrrx {
  int32_t MTYPE, NTYPE;
  int32_t IRTYPE[30];
  float CHKMIN[30], CHKMAX[30];
  int32_t NVALPO[30], IRSUNT[30], IUMISS[30], LFIELD[30], NUMDEC[30];
};
extern struct volmar_pdtrrx pdtrrx_;

/* Parametric database. Units: the index file and the parameter files
 * KPPRM1..KPPRM9 (KPPRMU(9)). The index control PPXCTL is in
 * shared_records.h; URXCTL is its new-copy twin. */
struct volmar_ppunts { int32_t KPPIDX, KPPRMU[9], MXPPPF, NMPPPF; };
extern struct volmar_ppunts ppunts_;
struct volmar_urxctl { int32_t MAXPXR, MAXPTP, NUMPTP, NUMPFL, IXPRC1; float NAMTAZ[2]; int32_t IPXDM; };
extern struct volmar_urxctl urxctl_;
/* Parameter-type directory, 8 words per type: IPDTDR(8,50). */
struct volmar_ppdtdr { int32_t IPDTDR[50][8]; };
extern struct volmar_ppdtdr ppdtdr_;
struct volmar_urppdt { int32_t JPDTDR[50][8]; };
extern struct volmar_urppdt urppdt_;
/* Control words of each parameter file: IPMCTL(8,9). */
struct volmar_ppmctl { int32_t IPMCTL[9][8]; };
extern struct volmar_ppmctl ppmctl_;
struct volmar_urppmc { int32_t JPMCTL[9][8]; };
extern struct volmar_urppmc urppmc_;
/* Record length of the parameter files in words (at most 16). */
struct volmar_pppdta { int32_t LRECPP, NPPHED, IPDDUM[6]; };
extern struct volmar_pppdta pppdta_;

/* Processed database. Units: KPRDTU(5) time-series files (KMAPTS, KGENTS,
 * KFMPTS, KFUTTS, KFCTTS), KINDEX, KTAZPR the limits file, NMPRDF files used. */
struct volmar_punits { int32_t KPRDTU[5], KINDEX, KTAZPR, MXPRDF, NMPRDF; };
extern struct volmar_punits punits_;
/* Limits record, 60 words; USERPR 8 characters. */
struct volmar_pmaxdm {
  int32_t USERPR[2], MAXDTP, MAXTMS, MINDAY, MAXDAT, MAXDUM[6], NUMTMS, NUMDTP, NUMDUM[46];
};
extern struct volmar_pmaxdm pmaxdm_;
struct volmar_urmaxm {
  int32_t INAMRF[2], MXTYPE, MXTIME, MNDAYS, MAXDWD, MXDUMM[6], NMTIMS, NMTYPE, NMDUMM[46];
};
extern struct volmar_urmaxm urmaxm_;
/* Data-type file table: DATFIL(18,100), 18 words per data type. */
struct volmar_pdftbl { int32_t DATFIL[100][18]; int32_t NWDDTP; };
extern struct volmar_pdftbl pdftbl_;
struct volmar_urftbl { int32_t IDATFL[100][18]; int32_t NWDDTP; };
extern struct volmar_urftbl urftbl_;
/* Control words of each time-series file: TSCNTR(16,5). */
struct volmar_ptsctl { int32_t TSCNTR[5][16]; };
extern struct volmar_ptsctl ptsctl_;
struct volmar_urtscl { int32_t ITSCNT[5][16]; };
extern struct volmar_urtscl urtscl_;

#ifdef __cplusplus
}
#endif

#endif
