/* Database lock files. `lockset` and `lockfree` are C entries taking plain
 * values (the path's characters and their count, and the lock type's first
 * character) and returning their status; `lockset_` and `lockfree_` take the
 * same by reference. The other routines are Fortran-callable (every argument
 * by reference, the hidden length of each text argument after all others). */
#ifndef VOLMAR_LOCKS_H
#define VOLMAR_LOCKS_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

int lockset(const char* in_name, int32_t in_len, const char* type);
int lockset_(const char* in_name, const int32_t* in_len, const char* type);
int lockfree(const char* in_name, int32_t in_len);
int lockfree_(const char* in_name, const int32_t* in_len);

void lockon_(const char* dir, const int32_t* dlen, const char* name, const int32_t* nlen, const char* lock_type,
             const int32_t* maxt, const int32_t* intwt, int32_t* kond, size_t dir_len, size_t name_len,
             size_t lock_type_len);
void lockoff_(const char* dir, const int32_t* dlen, const char* name, const int32_t* nlen, int32_t* kond,
              size_t dir_len, size_t name_len);
void hmake_kud_lock_(const char* lock_id, char* lock_name, int32_t* lock_len, int32_t* kond, size_t lock_id_len,
                     size_t lock_name_len);
void make_kud_lock_(char* lock_name, int32_t* lock_len, int32_t* kond, size_t lock_name_len);
void hset_kud_lock_(const char* lock_type, const char* lock_id, int32_t* kond, size_t lock_type_len,
                    size_t lock_id_len);
void hfree_kud_lock_(const char* lock_id, int32_t* kond, size_t lock_id_len);
void hrequest_locks_(const char* lock_types, const char* lock_ids, int32_t* kond, size_t lock_types_len,
                     size_t lock_ids_len);
void hrelease_locks_(const char* lock_ids, int32_t* kond, size_t lock_ids_len);
void hlockfiles_(const char* progname, int32_t* kond, size_t progname_len);
void hunlockfiles_(const char* progname, int32_t* kond, size_t progname_len);
/* LOCK_TYPE is not used: the class GENERAL writes on every group. */
void set_kud_lock_(const char* lock_type, int32_t* kond, size_t lock_type_len);
void free_kud_lock_(int32_t* kond);

#ifdef __cplusplus
}
#endif

#endif
