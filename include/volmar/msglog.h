/* Message log and routine trace for client programs. The plain functions take
 * NUL-terminated strings; the "_" entries take the same arguments for callers
 * that pass everything by reference; the "f" entries take blank-padded texts
 * with their hidden lengths. */
#ifndef VOLMAR_MSGLOG_H
#define VOLMAR_MSGLOG_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

void initmsg(int* numevents, char** eventnames, char* filename, int* reqdlevels);
void initmsgc(int* numevents, char* eventnames, char* filename, int* reqdlevels, int* namelen);
void initmsgc_(int* numevents, char* eventnames, char* filename, int* reqdlevels, int* namelen);
char** breakstr(int numstrings, int stringlen, const char* string);
void closemsg(void);
void writemsg(int bitcode, const char* format, ...) __attribute__((format(printf, 2, 3)));
void writemsgc(const int* bitcode, const char* message);
void writemsgc_(const int* bitcode, const char* message);
char* gettimestamp(void);
void createglobalstack(void);
void enterrtn(const char* name, const char* version);
void enterrtn_(const char* name, const char* version);
void leavertn(const char* name);
void leavertn_(const char* name);

void initmsgf_(const int32_t* evnum, const char* events, const char* filnam, int32_t* rqdlvs,
               const int32_t* evlen, size_t events_len, size_t filnam_len);
void writemsgf_(const int32_t* bitcod, const char* line, size_t line_len);
void enterrtnf_(const char* snam, const char* sver, size_t snam_len, size_t sver_len);
void leavertnf_(const char* snam, size_t snam_len);
void endzro_(const char* instr, char* outstr, size_t instr_len, size_t outstr_len);
void endnlz_(const char* instr, char* outstr, size_t instr_len, size_t outstr_len);

#ifdef __cplusplus
}
#endif

#endif
