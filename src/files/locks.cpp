// Database lock files: the held-lock table over the system's advisory
// record locks, polling, group lock names, lists and program classes.
#include "files/locks.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "files/units.hpp"
#include "frame/clocks.hpp"
#include "frame/tokens.hpp"
#include "frame/words.hpp"
#include "platform/os.hpp"
#include "volmar/locks.h"

namespace volmar::files {
namespace {

namespace os = volmar::platform;

// ---- held-lock table ----------------------------------------------------------
// One entry per lock file held. The system's locks belong to the process and
// closing ANY descriptor of a file drops them all, so every descriptor opened
// on a held file stays open until its last holder lets go.
struct Held {
  std::string path;      // as passed to lockset
  int fd = -1;           // the descriptor that took the lock
  bool fd_writes = false;
  int raise_fd = -1;     // opened for writing to raise a read lock to a write lock
  bool exclusive = false;
  int holders = 0;
};
constexpr std::size_t kMaxHeld = 10;
std::vector<Held> holdem;

void close_held(const Held& h) {
  os::close_descriptor(h.fd);
  if (h.raise_fd >= 0) os::close_descriptor(h.raise_fd);
}

int open_status(os::LockOpen s) { return s == os::LockOpen::TooManyFiles ? -3 : -2; }

// A read lock already held, raised to a write lock through a descriptor that
// may write. That descriptor is opened once and kept (closing it would drop the
// read lock too), so a raise polled again and again opens no further files.
int raise_to_write(Held& h) {
  if (!h.fd_writes && h.raise_fd < 0) {
    const os::LockFile f = os::open_lock_file(h.path, os::LockAccess::Write);
    if (f.status != os::LockOpen::Ok) return open_status(f.status);
    h.raise_fd = f.fd;
  }
  switch (os::take_whole_file_lock(h.fd_writes ? h.fd : h.raise_fd, true)) {
    case os::LockTake::Held:
      h.exclusive = true;
      ++h.holders;
      return 0;
    case os::LockTake::Busy: return -1;
    case os::LockTake::Failed: break;
  }
  return -2;
}

// ---- the wait -----------------------------------------------------------------
LockWait lock_wait = &frame::uwait;

// ---- lines on UE ----------------------------------------------------------------
void line(std::string_view text) { error_line("(A)", {text}); }
void timed_line(std::string_view text) {
  std::array<char, 28> now{};
  frame::datim2(FixedText(now));
  error_line("(A,A)", {text, std::string_view(now.data(), 24)});
}

std::string_view first(std::string_view s, std::int32_t n) {
  return s.substr(0, static_cast<std::size_t>(std::clamp<std::int32_t>(n, 0, static_cast<std::int32_t>(s.size()))));
}

std::string token(const char* name) {
  std::string value;
  frame::get_apps_defaults(name, value);
  return value;
}

// A wait setting: the leading digits of at most 4 characters of its token,
// the default when out of range or missing. Looked up anew for every request.
std::int32_t wait_setting(const char* name, std::int32_t low, std::int32_t high, std::int32_t fallback) {
  const std::string value = token(name);
  std::int32_t n = 0;
  frame::kkpos(std::string_view(value).substr(0, 4), n);
  return n >= low && n <= high ? n : fallback;
}
std::int32_t max_wait() { return wait_setting("kud_lock_max_wait", 1, 60, 10); }
std::int32_t wait_interval() { return wait_setting("kud_lock_wait_interval", 1, 300, 5); }
std::int32_t max_passes() { return wait_setting("kud_locks_max_pass", 1, 300, 4); }

// The group id of LOCK_ID: up to its first blank, at most 7 characters.
std::string group_id(std::string_view lock_id) {
  lock_id = lock_id.substr(0, std::min<std::size_t>(lock_id.find(' '), 7));
  return std::string(lock_id);
}
bool valid_group(std::string_view id) {
  return id == "PDB" || id == "PPP" || id == "PRD" || id == "FCESP" || id == "QDLUSER";
}

// The lock name of the current file set, without the "_<id>" part.
std::string file_set_lock_name(std::int32_t& kond) {
  kond = 0;
  const std::string files = token("kud_files"), level = token("kud_level"), fs5 = token("kud_fs5files");
  if (fs5 == files + "/" + level + "/fs5files") {
    if (level.find('/') != std::string::npos || level.find("..") != std::string::npos) {
      kond = 2;
      return {};
    }
    return "kud." + level;
  }
  std::string name = fs5;
  std::replace(name.begin(), name.end(), '/', '_');
  return name;
}

// Group locks this process took through hset_kud_lock, with the directory and
// name they were taken on, so that each is released where it was taken even
// after the file-set tokens changed.
struct GroupLock {
  std::string id, dir, name;
};
std::vector<GroupLock> group_locks;

// Text from its first to its last non-blank column.
std::string_view trimmed(std::string_view s) {
  std::int32_t b = 0, e = 0;
  frame::kktrim(s, b, e);
  return e >= b ? s.substr(static_cast<std::size_t>(b - 1), static_cast<std::size_t>(e - b + 1)) : std::string_view{};
}

// The next blank-separated word of LIST after column LAST, at most N characters kept.
struct Word {
  std::array<char, 7> text{};
  std::int32_t length = 0;
  std::string_view kept(std::size_t n) const { return {text.data(), std::min<std::size_t>(n, 7)}; }
};
Word next_word(std::string_view list, std::int32_t& last, std::int32_t keep) {
  Word w;
  frame::kknxwd(list, last, static_cast<std::int32_t>(list.size()), FixedText(w.text.data(), static_cast<std::size_t>(keep)),
                keep, w.length);
  return w;
}

// Gives back the first N groups of LOCK_IDS.
void give_back(std::string_view lock_ids, std::int32_t n) {
  std::int32_t last = 0, kond = 0;
  for (std::int32_t i = 0; i < n; ++i) hfree_kud_lock(next_word(lock_ids, last, 7).kept(7), kond);
}

struct LockClass {
  std::string_view name, request_ids, request_types, release_ids;
};
// Each class lists its groups in the global order PDB, PPP, PRD, FCESP,
// QDLUSER: taking them in one order everywhere is what keeps two classes from
// waiting for each other. The request texts keep their spacing: it shows in
// the "Requesting locks" line.
constexpr LockClass kGeneral = {"GENERAL", "PDB   PPP   PRD   FCESP QDLUSER", "write write write write write",
                                "PDB PPP PRD FCESP QDLUSER"};
constexpr std::array<LockClass, 9> kClasses = {{
    {"MERUVANT", "PDB", "write", "PDB"},
    {"NONNOLK", "QDLUSER", "write", "QDLUSER"},
    {"DRAVEK_NOFA", "PRD   FCESP QDLUSER", "write write read", "PRD FCESP QDLUSER"},
    {"DRAVEK_FA", "PPP  PRD    FCESP QDLUSER", "read write  write read", "PPP PRD FCESP QDLUSER"},
    {"NOLK", "QDLUSER", "read", "QDLUSER"},
    {"ESP_BLEND", "PRD  FCESP QDLUSER", "read write read", "PRD FCESP QDLUSER"},
    {"ESP_NOBLEND", "FCESP QDLUSER", "write read", "FCESP QDLUSER"},
    {"PREPROC", "PDB  PPP  PRD   QDLUSER", "write read write read", "PDB PPP PRD QDLUSER"},
    {"KESTRAVO", "PDB   QDLUSER", "write read", "PDB QDLUSER"},
}};

const LockClass& lock_class(std::string_view progname) {
  const std::string_view name = trimmed(progname);
  for (const auto& c : kClasses)
    if (c.name == name) return c;
  return kGeneral;
}

// A list text as the class table holds it: 48 characters, blank-padded.
std::string list_text(std::string_view s) {
  std::string t(s);
  t.resize(48, ' ');
  return t;
}

}  // namespace

LockWait set_lock_wait(LockWait wait) {
  const LockWait old = lock_wait;
  lock_wait = wait ? wait : &frame::uwait;
  return old;
}

void forget_held_locks() {
  for (const Held& h : holdem) close_held(h);
  holdem.clear();
  group_locks.clear();
}

int lockset(std::string_view path_in, std::string_view type) {
  const std::string path(path_in);
  if (path.size() >= os::longest_path()) return -2;
  const char c = type.empty() ? ' ' : static_cast<char>(std::tolower(static_cast<unsigned char>(type[0])));
  const os::LockAccess access = c == 'r'   ? os::LockAccess::Read
                                : c == 'w' ? os::LockAccess::Write
                                           : os::LockAccess::ReadWrite;
  const bool exclusive = c == 'w';

  const auto held = std::find_if(holdem.begin(), holdem.end(), [&](const Held& h) { return h.path == path; });
  if (held != holdem.end()) {
    if (held->exclusive || !exclusive) {
      ++held->holders;
      return 0;
    }
    return raise_to_write(*held);
  }
  if (holdem.size() >= kMaxHeld) return -2;

  // The file at the path may be deleted or replaced by another process between
  // the open and the lock: a lock on the old file protects nothing, so try again.
  for (int attempt = 0; attempt < 5; ++attempt) {
    const os::LockFile f = os::open_lock_file(path, access);
    if (f.status != os::LockOpen::Ok) return open_status(f.status);
    const os::LockTake taken = os::take_whole_file_lock(f.fd, exclusive);
    if (taken == os::LockTake::Held && os::is_file_at_path(f.fd, path)) {
      holdem.push_back({path, f.fd, access != os::LockAccess::Read, -1, exclusive, 1});
      return 0;
    }
    os::close_descriptor(f.fd);
    if (taken == os::LockTake::Busy) return -1;
    if (taken == os::LockTake::Failed) return -2;
  }
  return -2;
}

int lockfree(std::string_view path) {
  const auto held = std::find_if(holdem.begin(), holdem.end(), [&](const Held& h) { return h.path == path; });
  if (held == holdem.end()) return -1;
  if (--held->holders == 0) {
    close_held(*held);
    holdem.erase(held);
  }
  return 0;
}

void lockon(std::string_view dir, std::int32_t dlen, std::string_view name, std::int32_t nlen,
            std::string_view lock_type, std::int32_t maxt, std::int32_t intwt, std::int32_t& kond) {
  const std::int64_t limit = std::int64_t{maxt} * 60;
  const std::int32_t interval = std::max(intwt, 1);  // 0 or less would never use up the limit
  const std::string path = std::string(first(dir, dlen)) + "/" + std::string(first(name, nlen));
  line("");
  timed_line(" Lock requested:");
  error_line("(A,A)", {"      lock dir.: ", dir});
  error_line("(A,A)", {"      lock name: ", name});
  error_line("(A,A)", {"      lock type: ", lock_type});
  for (std::int64_t waited = 0;;) {
    const int r = lockset(path, lock_type);
    if (r == 0) {
      timed_line(" Lock received :");
      kond = 0;
      return;
    }
    if (r != -1) {
      kond = 2;
      line(" Error in setting lock file !");
      error_line("('    ITRY is: ',I4)", {r});
      return;
    }
    if (waited >= limit) {
      error_line("(' Lock file still in use after ',I3,' min. wait!')", {maxt});
      kond = 1;
      return;
    }
    waited += interval;
    lock_wait(interval);
  }
}

void lockoff(std::string_view dir, std::int32_t dlen, std::string_view name, std::int32_t nlen, std::int32_t& kond) {
  const std::string path = std::string(first(dir, dlen)) + "/" + std::string(first(name, nlen));
  line("");
  if (lockfree(path) == 0) timed_line(" Lock released :");
  kond = 0;
}

std::string kud_lock_name(std::string_view lock_id, std::int32_t& kond) {
  const std::string id = group_id(lock_id);
  if (!valid_group(id)) {
    kond = 1;
    return {};
  }
  const std::string name = file_set_lock_name(kond);
  return kond == 0 ? name + "_" + id : std::string{};
}

void hmake_kud_lock(std::string_view lock_id, FixedText lock_name, std::int32_t& lock_len, std::int32_t& kond) {
  kond = 0;
  const std::string name = kud_lock_name(lock_id, kond);
  if (kond != 0) return;
  lock_name.assign(name);
  lock_len = static_cast<std::int32_t>(name.size());
}

void make_kud_lock(FixedText lock_name, std::int32_t& lock_len, std::int32_t& kond) {
  const std::string name = file_set_lock_name(kond);
  if (kond != 0) return;
  lock_name.assign(name);
  lock_len = static_cast<std::int32_t>(name.size());
}

void hset_kud_lock(std::string_view lock_type, std::string_view lock_id, std::int32_t& kond) {
  const std::string dir = token("locks_dir");
  if (dir == "skip") {
    kond = 0;
    return;
  }
  if (dir.empty()) {  // never lock files in the root directory
    line(" Error in setting lock file: token locks_dir is not set !");
    kond = 2;
    return;
  }
  const std::string name = kud_lock_name(lock_id, kond);
  if (kond == 1) {
    kond = 3;
    return;
  }
  if (kond == 2) {
    line(" Error in setting lock file: kud_level holds \"/\" or \"..\" !");
    return;
  }
  lockon(dir, static_cast<std::int32_t>(dir.size()), name, static_cast<std::int32_t>(name.size()), lock_type,
         max_wait(), wait_interval(), kond);
  if (kond == 0) group_locks.push_back({group_id(lock_id), dir, name});
}

void hfree_kud_lock(std::string_view lock_id, std::int32_t& kond) {
  kond = 0;
  const std::string id = group_id(lock_id);
  // The latest lock of this group, released on the path it was taken on.
  const auto taken = std::find_if(group_locks.rbegin(), group_locks.rend(), [&](const GroupLock& g) { return g.id == id; });
  if (taken != group_locks.rend()) {
    const GroupLock g = *taken;
    group_locks.erase(std::next(taken).base());
    lockoff(g.dir, static_cast<std::int32_t>(g.dir.size()), g.name, static_cast<std::int32_t>(g.name.size()), kond);
    return;
  }
  const std::string dir = token("locks_dir");
  if (dir == "skip") return;
  const std::string name = kud_lock_name(lock_id, kond);
  if (kond == 1) {
    kond = 2;
    return;
  }
  // Without a lock directory or with a refused kud_level nothing can be held.
  if (kond == 2 || dir.empty()) {
    kond = 0;
    return;
  }
  lockoff(dir, static_cast<std::int32_t>(dir.size()), name, static_cast<std::int32_t>(name.size()), kond);
}

void hrequest_locks(std::string_view lock_types, std::string_view lock_ids, std::int32_t& kond) {
  const std::int32_t interval = wait_interval();
  const std::int32_t passes = max_passes();
  error_line("(A,A,A,A,A)", {"Requesting locks: {", trimmed(lock_ids), "}, {", trimmed(lock_types), "}"});
  std::int32_t pass = 1, taken = 0, type_at = 0, id_at = 0;
  for (;;) {
    const Word type = next_word(lock_types, type_at, 5);
    const Word id = next_word(lock_ids, id_at, 7);
    if (type.length == 0 && id.length == 0) {
      kond = 0;
      return;
    }
    if (type.length == 0 || id.length == 0) {
      give_back(lock_ids, taken);
      error_line("(A,A)", {"Invalid locks request.  The", " number of types and ids do not match!"});
      kond = 2;
      return;
    }
    hset_kud_lock(type.kept(5), id.kept(7), kond);
    if (kond == 0) {
      ++taken;
      continue;
    }
    // Refused (busy, not creatable or an invalid id): give back what this pass took.
    give_back(lock_ids, taken);
    taken = type_at = id_at = 0;
    if (++pass > passes) {
      error_line("('Could not acquire locks after ',I3,' passes!')", {passes});
      kond = 1;
      return;
    }
    lock_wait(interval);
    line("Requesting locks again...");
  }
}

void hrelease_locks(std::string_view lock_ids, std::int32_t& kond) {
  error_line("(A,A,A)", {"Releasing locks: {", trimmed(lock_ids), "}"});
  std::int32_t at = 0;
  for (;;) {
    const Word id = next_word(lock_ids, at, 7);
    error_line("(A,A)", {"  LOCK TO RELEASE...", id.kept(7)});
    if (id.length == 0) {
      kond = 0;
      return;
    }
    hfree_kud_lock(id.kept(7), kond);
    if (kond != 0) {
      kond = 1;
      return;
    }
  }
}

void hlockfiles(std::string_view progname, std::int32_t& kond) {
  const LockClass& c = lock_class(progname);
  hrequest_locks(list_text(c.request_types), list_text(c.request_ids), kond);
}

void hunlockfiles(std::string_view progname, std::int32_t& kond) {
  hrelease_locks(list_text(lock_class(progname).release_ids), kond);
}

void set_kud_lock(std::int32_t& kond) { hlockfiles("GENERAL", kond); }
void free_kud_lock(std::int32_t& kond) { hunlockfiles("GENERAL", kond); }

}  // namespace volmar::files

namespace files = volmar::files;

namespace {
std::string_view text(const char* p, std::size_t n) { return {p, n}; }
std::string_view type_char(const char* type) { return type ? std::string_view(type, 1) : std::string_view{}; }
std::size_t length(std::int32_t n) { return n > 0 ? static_cast<std::size_t>(n) : 0; }
}  // namespace

extern "C" {
int lockset(const char* in_name, std::int32_t in_len, const char* type) {
  return files::lockset(text(in_name, length(in_len)), type_char(type));
}
int lockset_(const char* in_name, const std::int32_t* in_len, const char* type) {
  return files::lockset(text(in_name, length(*in_len)), type_char(type));
}
int lockfree(const char* in_name, std::int32_t in_len) { return files::lockfree(text(in_name, length(in_len))); }
int lockfree_(const char* in_name, const std::int32_t* in_len) { return files::lockfree(text(in_name, length(*in_len))); }

void lockon_(const char* dir, const std::int32_t* dlen, const char* name, const std::int32_t* nlen,
             const char* lock_type, const std::int32_t* maxt, const std::int32_t* intwt, std::int32_t* kond,
             std::size_t dir_len, std::size_t name_len, std::size_t lock_type_len) {
  files::lockon(text(dir, dir_len), *dlen, text(name, name_len), *nlen, text(lock_type, lock_type_len), *maxt,
                *intwt, *kond);
}
void lockoff_(const char* dir, const std::int32_t* dlen, const char* name, const std::int32_t* nlen,
              std::int32_t* kond, std::size_t dir_len, std::size_t name_len) {
  files::lockoff(text(dir, dir_len), *dlen, text(name, name_len), *nlen, *kond);
}
void hmake_kud_lock_(const char* lock_id, char* lock_name, std::int32_t* lock_len, std::int32_t* kond,
                     std::size_t lock_id_len, std::size_t lock_name_len) {
  files::hmake_kud_lock(text(lock_id, lock_id_len), {lock_name, lock_name_len}, *lock_len, *kond);
}
void make_kud_lock_(char* lock_name, std::int32_t* lock_len, std::int32_t* kond, std::size_t lock_name_len) {
  files::make_kud_lock({lock_name, lock_name_len}, *lock_len, *kond);
}
void hset_kud_lock_(const char* lock_type, const char* lock_id, std::int32_t* kond, std::size_t lock_type_len,
                    std::size_t lock_id_len) {
  files::hset_kud_lock(text(lock_type, lock_type_len), text(lock_id, lock_id_len), *kond);
}
void hfree_kud_lock_(const char* lock_id, std::int32_t* kond, std::size_t lock_id_len) {
  files::hfree_kud_lock(text(lock_id, lock_id_len), *kond);
}
void hrequest_locks_(const char* lock_types, const char* lock_ids, std::int32_t* kond, std::size_t lock_types_len,
                     std::size_t lock_ids_len) {
  files::hrequest_locks(text(lock_types, lock_types_len), text(lock_ids, lock_ids_len), *kond);
}
void hrelease_locks_(const char* lock_ids, std::int32_t* kond, std::size_t lock_ids_len) {
  files::hrelease_locks(text(lock_ids, lock_ids_len), *kond);
}
void hlockfiles_(const char* progname, std::int32_t* kond, std::size_t progname_len) {
  files::hlockfiles(text(progname, progname_len), *kond);
}
void hunlockfiles_(const char* progname, std::int32_t* kond, std::size_t progname_len) {
  files::hunlockfiles(text(progname, progname_len), *kond);
}
void set_kud_lock_(const char* /*lock_type*/, std::int32_t* kond, std::size_t /*lock_type_len*/) {
  files::set_kud_lock(*kond);
}
void free_kud_lock_(std::int32_t* kond) { files::free_kud_lock(*kond); }
}
