/* Program identity, version banner, parameter string and process environment. */
#ifndef VOLMAR_IDENTITY_H
#define VOLMAR_IDENTITY_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Fortran-heritage routines: every argument by reference, hidden text lengths last. */
void set_upvrsx_(const char* pgmvrn, const char* pgmvrd, const char* pgmnam, const int32_t* mpgmrg,
                 const char* pgmcmp, const char* pgmsys, size_t pgmvrn_len, size_t pgmvrd_len,
                 size_t pgmnam_len, size_t pgmcmp_len, size_t pgmsys_len);
void argver_(void);
void parmf_(int32_t* lparm, char* parm, size_t parm_len);
void ugtprm_(int32_t* lpmfld, char* pmfld, size_t pmfld_len);
void usufit_(const int32_t* iun, const char* suf, char* newnam, int32_t* istat, size_t suf_len,
             size_t newnam_len);

/* NAME=VALUE, NUL-ended; the environment keeps its own copy. 0 on success. */
int putenv_(const char* string);
/* Runs the NUL-ended command through the shell; returns the shell's status.
 * The text is run as it stands: never build it from outside input. */
int system_(const char* command);
void getpid2(int32_t* pid);
void getpid2_(int32_t* pid);
void gethostid2(int32_t* hostid);
void gethostid2_(int32_t* hostid);

/* Routines for client programs. Output texts are NUL-ended and cut to the
 * capacity given in the trailing length (which a Fortran caller passes
 * hidden). PWD is taken from the environment as it stands and may be stale. */
void get_pwd(char* pwd, int* length, size_t pwd_len);
void gethomedirectory(char* home_directory, int* length, size_t home_directory_len);
void get_prog_pathname(const char* argv, char* progpath, int iprint, size_t argv_len, size_t progpath_len);
void get_prog_version(const char* progname, char* version, int iprint, size_t progname_len,
                      size_t version_len);
/* db_version has room for ldb_version characters including its NUL. */
void get_db_version(const char* apps_var, int iapps_req, const char* db_name, char* db_version,
                    int ldb_version, int iprint, int ldebug, int* istat);
long get_time_secs(int year, int month, int day);

/* Placeholders of mainframe facilities: each only sets its status to 0. */
void pdendq_(const char* action, int32_t* istat, size_t action_len);
void ualcdb_(const char* cntl, const char* xusern, const int32_t* iprqlf, const char* qlfnew,
             const char* typmsg, int32_t* ierr, size_t cntl_len, size_t xusern_len, size_t qlfnew_len,
             size_t typmsg_len);
void uddst_(const char* ddn, const int32_t* ipr, int32_t* istat, size_t ddn_len);
void uddtbl_(const int32_t* n1, const int32_t* n2, const char* ddname, const int32_t* iprhdr,
             const int32_t* iround, const int32_t* lbufrs, const int32_t* lp, int32_t* ierr,
             size_t ddname_len);
void udsal3_(const int32_t* nunit, const char* ddname, const char* dsname, const char* typalc,
             const int32_t* ickddn, const int32_t* iprerr, const char* typmsg, const int32_t* iprmsg,
             const int32_t* nbline, int32_t* istat, size_t ddname_len, size_t dsname_len,
             size_t typalc_len, size_t typmsg_len);
void ugtres_(const int32_t* ickrgn, const int32_t* minrgn, const int32_t* nrqrgn, const int32_t* navrgn,
             const int32_t* ickcpu, const int32_t* mincpu, const int32_t* navcpu, const int32_t* iprerr,
             const int32_t* ipunit, const double* typerr, const int32_t* ldebug, int32_t* ierr);
void uprdsa_(const char* ddname, const int32_t* nunit, const char* dsname, const int32_t* iprerr,
             const int32_t* lpunit, int32_t* istat, size_t ddname_len, size_t dsname_len);
void uprdsn_(const char* ddname, const int32_t* nunit, const char* dsname, const int32_t* iprerr,
             const int32_t* lpunit, int32_t* istat, size_t ddname_len, size_t dsname_len);
void uprmpt_(const int32_t* iprmpt, int32_t* ierr);
void w3ak18_(const char* ddname, const char* dsname, const int32_t* key, int32_t* istat,
             size_t ddname_len, size_t dsname_len);

#ifdef __cplusplus
}
#endif

#endif
