// Thin wrappers over the POSIX calls the library needs above the unit layer.
#include "platform/os.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <locale.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/times.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "platform/uio.hpp"

namespace volmar::platform {

ProcessTicks process_ticks() {
  struct tms t{};
  // The elapsed time is the return value of times(), while the two CPU times come back through the
  // struct; all three count the same ticks, so dividing by ticks_per_second() gives seconds.
  const clock_t real = ::times(&t);
  return {static_cast<std::int64_t>(real), static_cast<std::int64_t>(t.tms_utime),
          static_cast<std::int64_t>(t.tms_stime)};
}

std::int64_t ticks_per_second() {
  const long tck = ::sysconf(_SC_CLK_TCK);
  // sysconf returns -1 when it has no value, so the fallback also keeps a caller's divisor above
  // zero.
  return tck > 0 ? tck : 100;
}

WallClock wall_clock() {
  timeval tv{};
  ::gettimeofday(&tv, nullptr);
  return {static_cast<std::int64_t>(tv.tv_sec), static_cast<std::int64_t>(tv.tv_usec)};
}

LocalDate local_date() {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  // On failure the date is all zeros, which no real date matches because months and days start at
  // 1. Otherwise tm_year 124 with tm_mon 0 becomes year 2024, month 1.
  if (!::localtime_r(&now, &tm)) return {};
  return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday};
}

std::int32_t process_id() { return static_cast<std::int32_t>(::getpid()); }

// gethostid gives a long; only its low 32 bits are the host id, and the high
// bit of those is the sign.
std::int32_t host_id() {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(::gethostid() & 0xffffffffL));
}

bool set_environment(const std::string& name, const std::string& value) {
  return ::setenv(name.c_str(), value.c_str(), 1) == 0;
}

int run_shell_command(const std::string& command) {
  uio::flush_all();  // lines written so far come before the command's own
  return std::system(command.c_str());
}

std::vector<std::string> directory_entries(const std::string& dir) {
  std::vector<std::string> names;
  DIR* d = ::opendir(dir.c_str());
  if (d == nullptr) return names;
  while (const dirent* entry = ::readdir(d)) names.emplace_back(entry->d_name);
  ::closedir(d);
  return names;
}

bool matches_wildcard(const std::string& pattern, const std::string& name) {
  return ::fnmatch(pattern.c_str(), name.c_str(), 0) == 0;
}

bool remove_own_regular_file(const std::string& path) {
  struct stat st{};
  if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) return false;
  return ::unlink(path.c_str()) == 0;
}

bool remove_name(const std::string& path) { return ::unlink(path.c_str()) == 0; }

FileStatus file_status(const std::string& path) {
  struct stat st{};
  if (::stat(path.c_str(), &st) != 0) return {};
  return {true, static_cast<std::int64_t>(st.st_size)};
}

FileIdentity file_identity(const std::string& path) {
  struct stat st{};
  if (::stat(path.c_str(), &st) != 0) return {};
  using Kind = FileIdentity::Kind;
  const Kind kind = S_ISREG(st.st_mode)    ? Kind::Regular
                    : S_ISFIFO(st.st_mode) ? Kind::Fifo
                    : S_ISCHR(st.st_mode)  ? Kind::CharDevice
                    : S_ISDIR(st.st_mode)  ? Kind::Directory
                                           : Kind::Other;
  // The time is one count of nanoseconds, so 2 s and 5 ns give 2000000005 and two changes within
  // one second can still differ.
  return {kind, static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
          static_cast<std::int64_t>(st.st_size),
          static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

bool effective_access(const std::string& path, bool write) {
  const int want = write ? (R_OK | W_OK) : R_OK;
  // AT_EACCESS makes the check use the effective user and group; plain access() would test the
  // real ones.
  return ::faccessat(AT_FDCWD, path.c_str(), want, AT_EACCESS) == 0;
}

int prepare_private_file(const std::string& path) {
  struct stat st{};
  // Any lstat failure, not just a missing entry, goes on to the open below, whose errno is then
  // the one reported. An existing file that passes keeps its contents and mode.
  if (::lstat(path.c_str(), &st) == 0) {
    if (S_ISLNK(st.st_mode)) return ELOOP;
    if (!S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) return EACCES;
    return 0;
  }
  // O_EXCL turns an entry that appears after the lstat into EEXIST instead of opening it.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return errno;
  ::close(fd);
  return 0;
}

int create_new_file(const std::string& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) return errno;
  ::close(fd);
  return 0;
}

std::string vformat_c_locale(const char* fmt, std::va_list ap) {
  // Made once, on the first call, and kept for the life of the process. uselocale switches the
  // calling thread only, so other threads keep their locale.
  static const locale_t c_locale = ::newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
  const locale_t previous = c_locale ? ::uselocale(c_locale) : static_cast<locale_t>(0);
  std::va_list again;
  // The measuring pass uses up ap, so the writing pass needs its own copy.
  va_copy(again, ap);
  const int n = std::vsnprintf(nullptr, 0, fmt, ap);
  std::string out(n > 0 ? static_cast<std::size_t>(n) : 0, '\0');
  // The size passed counts the terminating NUL, which lands on the string's own terminator: for
  // "%d" with 42, n is 2 and the limit is 3.
  if (n > 0) std::vsnprintf(out.data(), out.size() + 1, fmt, again);
  va_end(again);
  if (c_locale) ::uselocale(previous);
  return out;
}

std::string format_c_locale(const char* fmt, ...) {
  std::va_list ap;
  va_start(ap, fmt);
  std::string out = vformat_c_locale(fmt, ap);
  va_end(ap);
  return out;
}

LockFile open_lock_file(const std::string& path, LockAccess access) {
  const int mode = access == LockAccess::Read ? O_RDONLY : access == LockAccess::Write ? O_WRONLY : O_RDWR;
  const int flags = mode | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW;
  const auto failed = [](int err) {
    return LockFile{-1, err == EMFILE || err == ENFILE ? LockOpen::TooManyFiles : LockOpen::Failed};
  };
  // Twice at most: a file created by another process between the two opens is simply opened.
  for (int attempt = 0; attempt < 2; ++attempt) {
    // An existing file is opened without O_CREAT, so only a file made here reaches the fchmod
    // below.
    int fd = ::open(path.c_str(), flags);
    if (fd >= 0) return {fd, LockOpen::Ok};
    if (errno != ENOENT) return failed(errno);
    fd = ::open(path.c_str(), flags | O_CREAT | O_EXCL, 0666);
    if (fd >= 0) {
      // The umask trims the mode given to open: 022 would leave 0644, and other users could not
      // open the file for writing.
      if (::fchmod(fd, 0666) != 0) {
        const int err = errno;
        ::close(fd);
        return failed(err);
      }
      return {fd, LockOpen::Ok};
    }
    if (errno != EEXIST) return failed(errno);
  }
  // Reached only when both rounds found the file missing and then, at the create, already there.
  return {-1, LockOpen::Failed};
}

LockTake take_whole_file_lock(int fd, bool exclusive) {
  struct flock fl{};
  // fcntl grants a read lock only on a descriptor open for reading and a write lock only on one
  // open for writing; a mismatch ends as Failed. The lock belongs to the process, and closing any
  // of its descriptors for this file drops it.
  fl.l_type = exclusive ? F_WRLCK : F_RDLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = 0;
  fl.l_len = 0;  // the whole file, also beyond its end
  if (::fcntl(fd, F_SETLK, &fl) == 0) return LockTake::Held;
  // POSIX lets a system report a conflicting lock with either number.
  return errno == EACCES || errno == EAGAIN ? LockTake::Busy : LockTake::Failed;
}

bool is_file_at_path(int fd, const std::string& path) {
  struct stat held{}, named{};
  // lstat takes a link at the path as itself, so a link to the held file does not match.
  if (::fstat(fd, &held) != 0 || ::lstat(path.c_str(), &named) != 0) return false;
  return held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

void close_descriptor(int fd) { ::close(fd); }

std::size_t longest_path() { return PATH_MAX; }

}  // namespace volmar::platform
