// Database lock files: advisory whole-file locks on lock files in the
// directory of the token locks_dir, one file per database group, taken in
// read (shared) or write (exclusive) mode without waiting in the system and
// polled at an interval; lists of groups taken all or nothing; and the
// program classes that name the lists, each in the one global order of the
// groups (PDB, PPP, PRD, FCESP, QDLUSER) that keeps classes from deadlocking.
//
// Every line goes to the error-line unit UE of UPDAIO while it is on.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "volmar/fixed_text.hpp"

namespace volmar::files {

// ---- lock-file primitives ------------------------------------------------
// Takes a lock on the file PATH without waiting: TYPE's first character "w"
// (either case) a write lock, "r" a read lock on a read-only open, any other a
// read lock on a read-write open. A path this process holds already is held
// once more through the same entry (a read lock is raised to a write lock when
// one is asked for). 0 held; -1 another process holds a conflicting lock; -2
// the file cannot be created, opened or locked, the table of 10 is full, or
// the path is too long; -3 too many open files.
int lockset(std::string_view path, std::string_view type);
// Drops one hold of PATH (byte for byte as it was locked); the lock itself
// goes with its last holder. 0 released; -1 not held.
int lockfree(std::string_view path);

// ---- polling -------------------------------------------------------------
// Takes the lock on DIR(1:DLEN) "/" NAME(1:NLEN), trying again every INTWT
// seconds (at least 1) until MAXT minutes of waiting have passed. KOND 0
// held, 1 still refused, 2 cannot be locked.
void lockon(std::string_view dir, std::int32_t dlen, std::string_view name, std::int32_t nlen,
            std::string_view lock_type, std::int32_t maxt, std::int32_t intwt, std::int32_t& kond);
// Drops that lock; KOND 0 also when it was not held.
void lockoff(std::string_view dir, std::int32_t dlen, std::string_view name, std::int32_t nlen, std::int32_t& kond);

// ---- group locks -----------------------------------------------------------
// The lock name of group LOCK_ID (its first word, at most 7 characters) for
// the current file set: "kud.<kud_level>_<id>" in the standard layout, else
// kud_fs5files with "/" as "_", then "_<id>". KOND 1 invalid id, 2 a
// kud_level that holds "/" or ".." (the name would leave the lock directory).
std::string kud_lock_name(std::string_view lock_id, std::int32_t& kond);
void hmake_kud_lock(std::string_view lock_id, FixedText lock_name, std::int32_t& lock_len, std::int32_t& kond);
// The same name without "_<id>".
void make_kud_lock(FixedText lock_name, std::int32_t& lock_len, std::int32_t& kond);
// Takes the lock of one group with the wait settings of the tokens. KOND 0,
// 1, 2 as lockon (2 also for an unset locks_dir or a refused kud_level), 3
// invalid id; locks_dir "skip" takes nothing.
void hset_kud_lock(std::string_view lock_type, std::string_view lock_id, std::int32_t& kond);
// Drops the lock of one group by the path it was taken on. KOND 0, 2 invalid id.
void hfree_kud_lock(std::string_view lock_id, std::int32_t& kond);

// ---- lists and program classes ---------------------------------------------
// Takes the groups of LOCK_IDS with the types of LOCK_TYPES all or nothing,
// in up to kud_locks_max_pass passes. KOND 0 all held, 1 not within the
// passes, 2 the lists differ in length; after 1 or 2 none of them is held.
void hrequest_locks(std::string_view lock_types, std::string_view lock_ids, std::int32_t& kond);
// Drops the groups of LOCK_IDS in order; KOND 1 at an invalid id (the rest stay held).
void hrelease_locks(std::string_view lock_ids, std::int32_t& kond);
// The locks of program class PROGNAME (trimmed, exact case; unknown: GENERAL).
void hlockfiles(std::string_view progname, std::int32_t& kond);
void hunlockfiles(std::string_view progname, std::int32_t& kond);
void set_kud_lock(std::int32_t& kond);
void free_kud_lock(std::int32_t& kond);

// Closes every held lock file and forgets the group locks taken, as at process
// start (tests, and a forked child, which inherits the table but none of the
// locks). Library code never calls it.
void forget_held_locks();

// ---- the wait between attempts ------------------------------------------------
// The run frame's wait by default; tests put their own in so that nothing
// sleeps. Returns the wait it replaces.
using LockWait = void (*)(std::int32_t seconds);
LockWait set_lock_wait(LockWait wait);

}  // namespace volmar::files
