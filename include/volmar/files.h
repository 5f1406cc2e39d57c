/* The file layer: unit table and file primitives, directories and database
 * file lists, datasets and members, direct-access records, start-up and
 * close-out. Fortran-heritage routines: every argument by reference, hidden
 * text lengths last. */
#ifndef VOLMAR_FILES_H
#define VOLMAR_FILES_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Unit table and file primitives. */
void upinio_(void);
/* This is the only routine in this header that returns a value. A Fortran caller has to declare it
   INTEGER, because implicit typing makes a name beginning with S REAL and the result would be
   misread. */
int32_t std_err_unit_(void);
/* FILNM_LEN and FMT_LEN are passed by value after IC, in the order of the texts they belong to.
   The open state it shares with other routines is UPRECL in updaio_, where unit 20 is element 19:
   -1 is not open, 0 sequential, and 25 direct with records of 100 bytes. */
void upopen_(const int32_t* iunit, const char* filnm, const int32_t* irecl, const char* fmt, int32_t* ic,
             size_t filnm_len, size_t fmt_len);
void upclos_(const int32_t* iunit, const char* filnm, int32_t* ic, size_t filnm_len);
/* With no arguments there is no IC, so a caller gets no status back from this call as it does from
   upclos_. */
void upcloa_(void);
void updele_(const int32_t* iunit, const char* filnm, int32_t* ic, size_t filnm_len);
void upexis_(const int32_t* iunit, const char* filnm, int32_t* ic, size_t filnm_len);
void upstat_(const int32_t* iunit, const char* filnm, const char* status, int32_t* ic, size_t filnm_len,
             size_t status_len);
/* IC is const here, unlike in upstat_: the caller hands in a status it already has, and nothing
   comes back through the arguments. */
void upstae_(const int32_t* ju, const int32_t* iunit, const char* filnm, const char* status, const int32_t* ic,
             size_t filnm_len, size_t status_len);
void upstop_(const int32_t* num);
void upnofi_(char* path, const int32_t* imvtmp, size_t path_len);
/* PATHNM holds PATHLN characters (128 when PATHLN is not 1..128); the path
 * ends at its first blank or NUL. */
void upfsiz(const char* pathnm, const int32_t* pathln, int32_t* bytes);
/* The text has no hidden length, so PATHLN alone bounds it. A PATHLN of 0 or 200 counts as 128,
   and a shorter buffer then needs a blank or NUL to end the path inside it. */
void upfsiz_(const char* pathnm, const int32_t* pathln, int32_t* bytes);
/* PTH comes back as fixed-length text without a terminating NUL, so a C caller must go by PTH_LEN
   and not use strlen. */
void uphomf_(const char* fil, char* pth, size_t fil_len, size_t pth_len);

/* Global directories, database file lists, unit opening, file-set switch.
 * NAM of upfnls/upfnll is CHARACTER*32 NAM(LMOF). */
void uppfix_(const char* key, const char* inname, char* otname, int32_t* nofc, size_t key_len, size_t inname_len,
             size_t otname_len);
void uppfx1_(char* nmdir, int32_t* lndir, size_t nmdir_len);
/* Each text has two lengths: an explicit one by reference and the hidden size by value at the end.
   LNSTR3 is not const, so it needs a variable of its own. */
void uppfx2_(const char* str1, const int32_t* lnstr1, const char* str2, const int32_t* lnstr2, char* str3,
             int32_t* lnstr3, size_t str1_len, size_t str2_len, size_t str3_len);
void upchkd_(const char* glodir, int32_t* status, size_t glodir_len);
void upfncu_(const char* key, const char* filnam, const int32_t* filun, char* newnam, int32_t* newun, int32_t* rcln,
             int32_t* bksz, int32_t* ic, size_t key_len, size_t filnam_len, size_t newnam_len);
void upfngn_(char* name, size_t name_len);
void upfnin_(const int32_t* unr, const int32_t* unw, char* filnam, int32_t* frun, char* key, size_t filnam_len,
             size_t key_len);
/* NAM_LEN is the length of one element, 32, not of the whole array. With LMOF = 100 the caller
   must provide 3200 characters. */
void upfnls_(const char* key, const char* afil, const int32_t* lmof, char* nam, int32_t* nurec, int32_t* nublk,
             int32_t* nty, int32_t* ic, size_t key_len, size_t afil_len, size_t nam_len);
void upfnll_(const char* bfil, const int32_t* lmof, char* nam, int32_t* nurec, int32_t* nublk, int32_t* ic,
             size_t bfil_len, size_t nam_len);
void udoe_(const int32_t* iunit, const int32_t* cz, const char* stmt, size_t stmt_len);
void udopen_(const int32_t* unt, const int32_t* kod, char* newnam, int32_t* lrecl, int32_t* istat,
             size_t newnam_len);
void usrnew_(const char* usern, char* pathn, int32_t* istat, size_t usern_len, size_t pathn_len);

/* Datasets and members. FILE of udsfln is CHARACTER*8 FILE(MFILE). */
void uddnst_(char* ddname, const int32_t* nunit, const int32_t* iprerr, int32_t* istat, size_t ddname_len);
void ufxddn_(char* ddname, const int32_t* nunit, int32_t* istat, size_t ddname_len);
void urrpds_(int32_t* numrec, const char* ddn, const char* member, char* rec, int32_t* lrecl, int32_t* istat,
             size_t ddn_len, size_t member_len, size_t rec_len);
/* LRECL and NUMREC are neighbours of the same type, so the compiler does not notice when they are
   swapped. In urrpds_ NUMREC comes first instead. */
void urdpds_(const char* ddn, const char* mbr, const int32_t* iprerr, char* rec, int32_t* lrecl, int32_t* numrec,
             int32_t* iflag, int32_t* istat, size_t ddn_len, size_t mbr_len, size_t rec_len);
/* FILE_LEN is 8, the length of one element. MFILE = 99, the capacity of the file-control table,
   takes 792 characters. */
void udsfln_(const char* type, const char* undef, const int32_t* mfile, int32_t* nfile, char* file, char* qulf,
             int32_t* istat, size_t type_len, size_t undef_len, size_t file_len, size_t qulf_len);
void ufldcb_(const char* ddn, const char* membr, const char* file, int32_t* lrecl, int32_t* lblk, int32_t* istat,
             size_t ddn_len, size_t membr_len, size_t file_len);
/* IPRERR is not const here, unlike in uddnst_ and urdpds_, so pass a variable and not a shared
   constant. */
void udsatr_(const char* ddn, char* pathname, char* vol, char* recfm, int32_t* lrecl, int32_t* lblock, char* dsorg,
             int32_t* ntrk, int32_t* ntrku, int32_t* iprerr, int32_t* istat, size_t ddn_len, size_t pathname_len,
             size_t vol_len, size_t recfm_len, size_t dsorg_len);
void udkblk_(const char* dsn, const int32_t* npunit, const char* unit, const int32_t* lblock, const int32_t* iprint,
             int32_t* nblks, int32_t* ipct, int32_t* istat, size_t dsn_len, size_t unit_len);

/* Direct-access records: IARR holds one record of the unit; ARRAY of
 * rvlrcd/wvlrcd NREC*LRECL words; ARRAY of udacpy LARRAY words when LARRAY > 0. */
void ureadt_(const int32_t* iunit, const int32_t* irec, int32_t* iarr, int32_t* istat);
/* No length is passed, so IARR must cover a whole record of the unit: 400 bytes for records of 100
   words. */
void uwritt_(const int32_t* iunit, const int32_t* irec, const int32_t* iarr, int32_t* istat);
/* NREC = 5 with LRECL = 100 needs 500 words, or 2000 bytes, in ARRAY. */
void rvlrcd_(const int32_t* iunit, const int32_t* istrt, const int32_t* nrec, int32_t* array, const int32_t* lrecl,
             int32_t* istat);
void wvlrcd_(const int32_t* iunit, const int32_t* istrt, const int32_t* nrec, const int32_t* array,
             const int32_t* lrecl, int32_t* istat);
/* The direct-access side keeps its open state in IFILES of ufiles_, coded differently from UPRECL:
   0 is closed there but sequential in UPRECL, so the two values cannot be compared directly. */
void uclosl_(void);
void uclost_(const int32_t* iunit);
/* LARRAY counts 4-byte words, so 1000 means 4000 bytes of ARRAY. */
void udacpy_(const int32_t* lprint, const int32_t* nunit, const int32_t* nunin, const int32_t* nunout,
             const int32_t* nrec1, const int32_t* nrecl, const int32_t* larray, int32_t* array, int32_t* numdsn,
             int32_t* nrtin, int32_t* nrtout, int32_t* istat);

/* Program start-up and close-out, and the prompt routines. */
void uprimo_(void);
void uprimo_look_(void);
void uprimc_(void);
void uprimr_(const char* stmt, const char* fmt, const int32_t* avun, int32_t* iun, size_t stmt_len, size_t fmt_len);
void uprimw_(const char* stmt, const char* fmt, const int32_t* avun, int32_t* iun, size_t stmt_len, size_t fmt_len);
/* The argument types match those of uprimr_ and uprimw_, but the first text is FILNAM instead of
   STMT, so a call to the wrong one still compiles. */
void uprimt_(const char* filnam, const char* fmt, const int32_t* avun, int32_t* iun, size_t filnam_len,
             size_t fmt_len);

#ifdef __cplusplus
}
#endif

#endif
