/* Compressed-file units: numbered units 0..298 on gzip files, apart from the
 * unit table of the file layer. C entries; every argument is a pointer and
 * texts carry their lengths as separate arguments (none hidden). Every
 * routine returns 0 and reports through `icond` (0 done, 1 error, 2 end of
 * file or file not created), except that `ugzcls` returns 1 when closing
 * loses data. Messages are lines on standard output. */
#ifndef VOLMAR_GZUNITS_H
#define VOLMAR_GZUNITS_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Opens `unit` on the first `lfn` characters of `filename`: for reading when
 * `status` is "O" (the name, then without its ".gz" or with ".gz" added),
 * otherwise on a new gzip file (".gz" added unless the name holds one).
 * `filenamen` (room for `lfn` + 4 characters) and `lfn` return the name
 * opened, NUL-terminated. Writing goes through zlib's gzopen "wb": an existing
 * file is emptied and a symbolic link at the name is followed, so a program
 * writing into a directory that others may write chooses a safe name itself. */
int ugzopn(int32_t* unit, const char* filename, char* filenamen, int32_t* lfn, const char* status,
           int32_t* icond);
int ugzcls(int32_t* unit);
/* The next line in `string` (`nchar` characters): the newline and the rest
 * blank; a longer line keeps its NUL and goes on at the next call. */
int ugzrd(int32_t* unit, char* string, int32_t* nchar, int32_t* icond);
/* One line of exactly `nchar` characters: the text (cut at a NUL)
 * right-justified, then a newline. */
int ugzwt(int32_t* unit, const char* string, int32_t* nchar, int32_t* icond);
int ugzrwd(int32_t* unit, int32_t* icond);
/* The unit's file name, NUL-terminated (`filename` holds 129 characters). */
int ugznam(int32_t* unit, char* filename, int32_t* lenname, int32_t* icond);
int ugzflh(int32_t* unit, int32_t* icond);

#ifdef __cplusplus
}
#endif

#endif
