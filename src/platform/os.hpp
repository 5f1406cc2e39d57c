// Process, clock, environment and file-system facts from the operating
// system, for the layers above that must not know its interfaces.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace volmar::platform {

// ---- clocks ----------------------------------------------------------------
struct ProcessTicks {
  std::int64_t real = 0;    // elapsed real time since an arbitrary point
  std::int64_t user = 0;    // CPU time spent in this process
  std::int64_t system = 0;  // CPU time the system spent for this process
};
// The process times, in clock ticks.
ProcessTicks process_ticks();
// Clock ticks per second; 100 when the system does not say.
std::int64_t ticks_per_second();

struct WallClock {
  std::int64_t seconds = 0;       // since 1970-01-01 00:00:00 UTC
  std::int64_t microseconds = 0;  // 0..999999 within the second
};
WallClock wall_clock();

struct LocalDate {
  std::int32_t year = 0, month = 0, day = 0;  // four-digit year, month 1-12, day of the month
};
// Today's date by the host's local time zone (TZ).
LocalDate local_date();

// ---- process and host ---------------------------------------------------------
std::int32_t process_id();
// The host id: the low 32 bits of the system's value, as a signed number.
std::int32_t host_id();
// Sets (or replaces) the environment variable `name`; the environment keeps
// its own copy. False when the system refuses it.
bool set_environment(const std::string& name, const std::string& value);
// Flushes all units, then runs `command` through the shell and waits for it.
// Returns what the C library's system() returns.
int run_shell_command(const std::string& command);

// ---- files -------------------------------------------------------------------
// The names of the entries of directory `dir` in the order the system lists
// them ("." and ".." included); empty when it cannot be read.
std::vector<std::string> directory_entries(const std::string& dir);
// Whether `name` matches the shell wildcard `pattern` (*, ?, [...]); '/' and a
// leading '.' match like any other character, a backslash quotes the next one.
bool matches_wildcard(const std::string& pattern, const std::string& name);
// Removes `path` only when it is itself (not through a link) a regular file
// owned by the effective user. True when it was removed.
bool remove_own_regular_file(const std::string& path);
// Removes the directory entry `path` (a file or a link, never what a link
// points to). True when it was removed.
bool remove_name(const std::string& path);

struct FileStatus {
  bool exists = false;    // a link counts by what it points to
  std::int64_t size = 0;  // bytes
};
FileStatus file_status(const std::string& path);

// Which file a name reaches (through links): its device and inode and its
// kind, with its size and modification time to tell a changed file.
struct FileIdentity {
  enum class Kind { None, Regular, Fifo, CharDevice, Directory, Other };
  Kind kind = Kind::None;  // None: the name reaches no file
  std::uint64_t device = 0, inode = 0;
  std::int64_t size = 0, mtime_ns = 0;
  bool same_file(const FileIdentity& o) const {
    return kind != Kind::None && o.kind != Kind::None && device == o.device && inode == o.inode;
  }
};
FileIdentity file_identity(const std::string& path);
// Whether the effective user may read (and, with `write`, also write) `path`,
// as the system grants it: permission bits, groups and privileges alike.
bool effective_access(const std::string& path, bool write);

// Makes sure `path` is a private file of this user before a unit is opened on
// it: an existing entry must itself (not through a link) be a regular file
// owned by the effective user; a missing one is created fresh (exclusive
// create, links not followed, mode 0600). Returns 0, or the error number:
// ELOOP for a link, EACCES for anything else in the way.
int prepare_private_file(const std::string& path);
// Creates `path` as a new empty file, failing when anything (also a link) is
// already there. Returns 0, or the error number (EEXIST when it exists).
int create_new_file(const std::string& path);

// ---- text --------------------------------------------------------------------
// printf formatting in the C locale whatever the process's locale, so numbers
// always carry a decimal point.
[[gnu::format(printf, 1, 0)]] std::string vformat_c_locale(const char* fmt, std::va_list ap);
[[gnu::format(printf, 1, 2)]] std::string format_c_locale(const char* fmt, ...);

// ---- advisory lock files -------------------------------------------------------
// How a lock file is opened: read only, write only, or read and write.
enum class LockAccess { Read, Write, ReadWrite };
enum class LockOpen { Ok, TooManyFiles, Failed };
struct LockFile {
  int fd = -1;
  LockOpen status = LockOpen::Failed;
};
// Opens the lock file `path` without blocking, close-on-exec, without following
// a symbolic link and without truncating it. A missing file is created
// (exclusive create) and given mode 0666 through its descriptor, so that every
// user can lock it in either mode; the process umask is left alone.
LockFile open_lock_file(const std::string& path, LockAccess access);
enum class LockTake { Held, Busy, Failed };
// Asks for a read (shared) or write (exclusive) lock on the whole file, without
// waiting. Busy only when another process holds a conflicting lock.
LockTake take_whole_file_lock(int fd, bool exclusive);
// Whether descriptor `fd` is open on the file that `path` names now (same
// device and inode): a lock file deleted or replaced meanwhile is not.
bool is_file_at_path(int fd, const std::string& path);
void close_descriptor(int fd);
// The longest path the system takes, its terminating NUL included.
std::size_t longest_path();

}  // namespace volmar::platform
