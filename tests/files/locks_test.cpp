// Database lock files. The system's record locks never conflict within one
// process, so every conflict here is with a separate process: a forked holder,
// or a Python peer that takes fcntl locks without the library.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "files/fixture.hpp"
#include "files/locks.hpp"
#include "support/child.hpp"
#include "volmar/locks.h"

namespace fs = std::filesystem;
namespace vf = volmar::files;

namespace {

// A separate process holding a lock on PATH until it is let go or killed.
class Holder {
 public:
  // The child takes the lock, sends the result of lockset through the ready pipe and then blocks
  // on the release pipe. The constructor returns only when the result is in or the child has
  // ended, so a test never races with the locking.
  Holder(const std::string& path, const char* type) {
    int ready[2], release[2];
    if (pipe(ready) != 0 || pipe(release) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(ready[0]);
      // The child must not keep a write end of its own release pipe: its read below would then
      // never see the end of the pipe, and let_go would wait for ever.
      close(release[1]);
      updaio_.UE = -1;
      // Record locks are not inherited over fork, so a table copied from the parent would claim
      // locks that this process does not have.
      vf::forget_held_locks();
      const int r = vf::lockset(path, type);
      (void)!write(ready[1], &r, sizeof r);
      char c;
      (void)!read(release[0], &c, 1);  // until the parent lets go
      // _exit leaves out the parent's exit handlers and destructors, which the fork has copied.
      // The kernel frees the lock as the process ends.
      _exit(0);
    }
    // With this end still open here, the read below would never return if the child died before
    // reporting.
    close(ready[1]);
    close(release[0]);
    release_ = release[1];
    // A short read means that the child ended without a report. The -99 cannot be confused with
    // the results of lockset in these tests, which run from 0 to -3.
    if (read(ready[0], &status_, sizeof status_) != sizeof status_) status_ = -99;
    close(ready[0]);
  }
  ~Holder() { let_go(); }
  Holder(const Holder&) = delete;
  Holder& operator=(const Holder&) = delete;

  int status() const { return status_; }  // what lockset gave the holder
  pid_t pid() const { return pid_; }
  // Closing the pipe is the signal: the child's read returns and it exits. Waiting for it makes
  // sure that the lock is gone on return. Both members are reset, so a second call, such as the
  // destructor's, does nothing.
  void let_go() {
    if (release_ >= 0) close(release_);
    release_ = -1;
    if (pid_ > 0) waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }
  void kill_hard() {
    // SIGKILL gives the child no chance to unlock, so only the kernel can free the lock. let_go
    // then closes the pipe and collects the process.
    if (pid_ > 0) kill(pid_, SIGKILL);
    let_go();
  }

 private:
  pid_t pid_ = -1;
  int release_ = -1;
  int status_ = -99;
};

// Whether a process outside the library (Python's fcntl.lockf) gets a shared
// or an exclusive lock on PATH right now.
bool peer_can_lock(const std::string& path, bool exclusive) {
  // The probe does not wait, and its lock ends with its process, so it leaves nothing behind.
  // Write access is needed for an exclusive record lock. The file is not created: for a missing
  // file the open fails and the answer is false, so a true answer also proves that the file
  // exists.
  const std::string cmd = std::string("python3 -c 'import fcntl,os,sys\n"
                                      "fd=os.open(sys.argv[1],os.O_RDWR)\n"
                                      "try: fcntl.lockf(fd,fcntl.") +
                          (exclusive ? "LOCK_EX" : "LOCK_SH") +
                          "|fcntl.LOCK_NB)\n"
                          "except OSError: sys.exit(1)' '" +
                          path + "'";
  return std::system(cmd.c_str()) == 0;
}

// The locks the kernel lists in /proc/locks on the file at PATH, as
// "READ <pid>" or "WRITE <pid>". The list is read in one call, so it is one
// consistent picture.
std::vector<std::string> kernel_locks(const std::string& path) {
  struct stat st{};
  if (stat(path.c_str(), &st) != 0) return {};
  char dev[64];
  // The kernel names a file by major and minor device in hexadecimal and the inode in decimal, so
  // the path is brought into that form for comparison.
  std::snprintf(dev, sizeof dev, "%02x:%02x:%lu", major(st.st_dev), minor(st.st_dev),
                static_cast<unsigned long>(st.st_ino));
  // Static, so the megabyte is allocated once and not for each of the many pictures the last test
  // takes.
  static std::vector<char> buffer(1 << 20);
  const int fd = open("/proc/locks", O_RDONLY);
  const ssize_t n = fd >= 0 ? read(fd, buffer.data(), buffer.size()) : -1;
  if (fd >= 0) close(fd);
  const std::string text(buffer.data(), n > 0 ? static_cast<std::size_t>(n) : 0);
  std::vector<std::string> found;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) {
    std::istringstream f(l);
    std::string id, kind, advisory, mode, pid, file;
    // The second field tells a holder from a waiter. It has to be read first, because a waiter's
    // line has one field more and would shift the others.
    f >> id >> kind;
    if (kind == "->") continue;  // a blocked waiter
    f >> advisory >> mode >> pid >> file;
    if (file == dev) found.push_back(mode + " " + pid);
  }
  return found;
}

// The iterator's own descriptor is counted as well, so only the difference between two calls means
// anything.
std::ptrdiff_t open_descriptors() {
  return std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator{});
}

// The injected wait: counts the waits and their seconds, and runs a hook.
struct Waits {
  // The members are static because the library is given a plain function, which cannot carry an
  // object. SetUp resets them for each test.
  static inline int count = 0;
  static inline std::int64_t seconds = 0;
  static inline std::function<void()> hook;
  static void wait(std::int32_t s) {
    // The count goes up before the hook runs, so a hook sees the number of the wait it is in.
    // Nothing sleeps here, which lets a ten-minute limit pass at once.
    ++count;
    seconds += s;
    if (hook) hook();
  }
};

class Locks : public volmar_test::FileLayer {
 protected:
  void SetUp() override {
    FileLayer::SetUp();
    locks_ = path("locks");
    fs::create_directory(locks_);
    env_.set("locks_dir", locks_);
    // The three values agree: root, level and "fs5files" joined give exactly kud_fs5files. That is
    // what makes group lock names begin with "kud.oper_" in the tests that leave them alone. The
    // directories need not exist.
    env_.set("kud_files", "/d/sets");
    env_.set("kud_level", "oper");
    env_.set("kud_fs5files", "/d/sets/oper/fs5files");
    for (const char* t : {"kud_lock_wait_interval", "kud_lock_max_wait", "kud_locks_max_pass"}) env_.unset(t);
    Waits::count = 0;
    Waits::seconds = 0;
    Waits::hook = nullptr;
    old_wait_ = vf::set_lock_wait(&Waits::wait);
  }
  void TearDown() override {
    vf::set_lock_wait(old_wait_);
    // The table of held locks is shared by the whole process. A lock left behind would take one of
    // the ten entries away from the next test.
    vf::forget_held_locks();
    Waits::hook = nullptr;
    FileLayer::TearDown();
  }
  std::string lock_file(const std::string& name) const { return locks_ + "/" + name; }
  std::vector<std::string> ue_lines() { return take_lines().second; }
  // The UE lines without the time of day (the 24 characters after a timed line's text).
  std::vector<std::string> untimed_lines() {
    std::vector<std::string> lines = ue_lines();
    // A line is replaced only when its time field has exactly 24 characters, so a field of the
    // wrong width still shows up as a difference.
    for (auto& l : lines)
      for (const char* timed : {" Lock requested:", " Lock received :", " Lock released :"})
        if (l.rfind(timed, 0) == 0 && l.size() == 16 + 24) l = std::string(timed) + "<time>";
    return lines;
  }

  std::string locks_;
  vf::LockWait old_wait_ = nullptr;
};

// ---- primitives ------------------------------------------------------------------

TEST_F(Locks, AWriterRefusesEveryOtherHolder) {
  const std::string file = lock_file("db");
  Holder writer(file, "w");
  ASSERT_EQ(writer.status(), 0);
  EXPECT_EQ(kernel_locks(file), std::vector<std::string>{"WRITE " + std::to_string(writer.pid())});
  // A result of -1 means that someone else holds the lock. It is kept apart from -2, for a file
  // that cannot be opened or a full table, and from -3, for too many open files.
  for (const char* type : {"w", "W", "r", "R", "x", ""}) EXPECT_EQ(vf::lockset(file, type), -1) << type;
  EXPECT_FALSE(peer_can_lock(file, false));

  // The first try is immediate; with no time to wait the refusal is final at once.
  std::int32_t kond = -9;
  vf::lockon(locks_, static_cast<std::int32_t>(locks_.size()), "db", 2, "write", 0, 5, kond);
  // lockon puts the results into classes of its own: 0 for a lock taken, 1 for one still in use
  // when the time is up, and 2 for a failure that no waiting can cure.
  EXPECT_EQ(kond, 1);
  EXPECT_EQ(Waits::count, 0);
  const std::vector<std::string> want = {"",
                                         " Lock requested:<time>",
                                         "      lock dir.: " + locks_,
                                         "      lock name: db",
                                         "      lock type: write",
                                         " Lock file still in use after   0 min. wait!"};
  EXPECT_EQ(untimed_lines(), want);

  writer.let_go();
  EXPECT_EQ(vf::lockset(file, "w"), 0);
  EXPECT_EQ(vf::lockfree(file), 0);
}

TEST_F(Locks, ReadersShareAndRefuseAWriter) {
  const std::string file = lock_file("shared");
  // The second child inherits the first one's release pipe, so the first could not end while the
  // second lives. The destructors run in reverse order and let the second go first.
  Holder r1(file, "r"), r2(file, "R");
  ASSERT_EQ(r1.status(), 0);
  ASSERT_EQ(r2.status(), 0);
  EXPECT_EQ(kernel_locks(file).size(), 2u);
  EXPECT_EQ(vf::lockset(file, "r"), 0);
  EXPECT_EQ(vf::lockfree(file), 0);
  // This process has just given back its own read lock, so the refusal comes from the two other
  // readers.
  EXPECT_EQ(vf::lockset(file, "w"), -1);
  EXPECT_TRUE(peer_can_lock(file, false));
  EXPECT_FALSE(peer_can_lock(file, true));
}

TEST_F(Locks, AKilledHolderFreesItsLock) {
  const std::string file = lock_file("killed");
  Holder writer(file, "w");
  ASSERT_EQ(writer.status(), 0);
  EXPECT_EQ(vf::lockset(file, "w"), -1);
  writer.kill_hard();
  EXPECT_EQ(vf::lockset(file, "w"), 0);
  // The result of lockset alone would not prove a lock, so an outside process is asked as well.
  EXPECT_FALSE(peer_can_lock(file, false));
  EXPECT_EQ(vf::lockfree(file), 0);
  EXPECT_TRUE(peer_can_lock(file, true));
}

TEST_F(Locks, LockingAHeldPathAgainKeepsOneLockUntilTheLastRelease) {
  const std::string file = lock_file("twice");
  const std::int32_t len = static_cast<std::int32_t>(file.size());
  // Through the C entries: plain values, and the same by reference.
  EXPECT_EQ(::lockset(file.c_str(), len, "write"), 0);
  // Both entries work on the same table entry. Two requests therefore need two releases, through
  // whichever entry, and a third release finds nothing and gives -1.
  EXPECT_EQ(::lockset_(file.c_str(), &len, "w"), 0);
  EXPECT_EQ(::lockfree(file.c_str(), len), 0);
  EXPECT_FALSE(peer_can_lock(file, false));  // still held for the other holder
  EXPECT_EQ(::lockfree_(file.c_str(), &len), 0);
  EXPECT_TRUE(peer_can_lock(file, true));
  EXPECT_EQ(::lockfree(file.c_str(), len), -1);

  // A write lock asked for later raises a held read lock; a read lock asked
  // for later never lowers a write lock.
  EXPECT_EQ(vf::lockset(file, "r"), 0);
  EXPECT_TRUE(peer_can_lock(file, false));
  EXPECT_EQ(vf::lockset(file, "w"), 0);
  EXPECT_FALSE(peer_can_lock(file, false));
  EXPECT_EQ(vf::lockset(file, "r"), 0);
  EXPECT_FALSE(peer_can_lock(file, false));
  // Three requests were granted, read, write and read, so three releases are needed. After the
  // first two the write lock must still be whole, not lowered to a read lock.
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(vf::lockfree(file), 0);
    EXPECT_FALSE(peer_can_lock(file, false));
  }
  EXPECT_EQ(vf::lockfree(file), 0);
  EXPECT_TRUE(peer_can_lock(file, true));

  // A raise refused by another reader leaves the read lock held, and asking
  // again and again (as polling does) opens no further descriptors.
  EXPECT_EQ(vf::lockset(file, "r"), 0);
  {
    Holder reader(file, "r");
    ASSERT_EQ(reader.status(), 0);
    EXPECT_EQ(vf::lockset(file, "w"), -1);
    const auto open_now = open_descriptors();
    // The system drops all record locks a process has on a file when it closes any descriptor of
    // that file. A refused raise that opened and closed a descriptor of its own would thus lose
    // the read lock that has to stay.
    for (int i = 0; i < 50; ++i) EXPECT_EQ(vf::lockset(file, "w"), -1);
    EXPECT_EQ(open_descriptors(), open_now);
  }
  EXPECT_TRUE(peer_can_lock(file, false));
  EXPECT_FALSE(peer_can_lock(file, true));
  EXPECT_EQ(vf::lockfree(file), 0);
  EXPECT_TRUE(peer_can_lock(file, true));
}

TEST_F(Locks, LockFilesAreCreatedOpenToAllWithoutTouchingWhatIsThere) {
  // This mask would turn 0666 into 0644 on creation, so the permissions checked below show that
  // the mode is set explicitly and not left to the mask.
  const mode_t old_umask = umask(022);
  const std::string file = lock_file("new");
  EXPECT_EQ(vf::lockset(file, "r"), 0);
  EXPECT_EQ(fs::status(file).permissions(), fs::perms(0666));
  // umask returns the mask it replaces, so one call both checks that 022 was still in force and
  // puts back the old one.
  EXPECT_EQ(umask(old_umask), 022);  // the process umask was never changed
  EXPECT_EQ(vf::lockfree(file), 0);

  // An existing file is neither truncated nor written.
  const std::string kept = lock_file("kept");
  std::ofstream(kept) << "contents";
  EXPECT_EQ(vf::lockset(kept, "w"), 0);
  EXPECT_EQ(vf::lockfree(kept), 0);
  EXPECT_EQ(volmar_test::slurp(kept), "contents");

  // A link planted in the lock directory is not followed.
  const std::string target = path("target");
  std::ofstream(target) << "precious";
  fs::create_symlink(target, lock_file("planted"));
  EXPECT_EQ(vf::lockset(lock_file("planted"), "w"), -2);
  // A dangling link is a case of its own: creating a file through it would make the file it points
  // to, which is why that target is checked to be absent.
  fs::create_symlink(path("nothing-here"), lock_file("dangling"));
  EXPECT_EQ(vf::lockset(lock_file("dangling"), "w"), -2);
  EXPECT_FALSE(fs::exists(path("nothing-here")));
  EXPECT_EQ(volmar_test::slurp(target), "precious");

  EXPECT_EQ(vf::lockset(path("no/such/dir/x"), "r"), -2);
  EXPECT_EQ(vf::lockset(locks_ + "/" + std::string(5000, 'p'), "r"), -2);  // beyond the longest path
  EXPECT_EQ(vf::lockfree(path("never-locked")), -1);
}

TEST_F(Locks, TheTableHoldsTenLocks) {
  for (int i = 0; i < 10; ++i) EXPECT_EQ(vf::lockset(lock_file("f" + std::to_string(i)), "r"), 0);
  // The file itself could be opened; it is the full table that gives -2.
  EXPECT_EQ(vf::lockset(lock_file("f10"), "r"), -2);
  EXPECT_EQ(vf::lockset(lock_file("f3"), "r"), 0);  // a held path needs no entry
  std::int32_t kond = -9;
  vf::lockon(locks_, static_cast<std::int32_t>(locks_.size()), "f10", 3, "read", 10, 5, kond);
  // A full table is a failure at once, without a single wait, because its entries belong to this
  // process and no other process can free them.
  EXPECT_EQ(kond, 2);
  EXPECT_EQ(Waits::count, 0);
  const std::vector<std::string> lines = ue_lines();
  // Five lines announce the request, the first of them blank, and two report the failure.
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines[5], " Error in setting lock file !");
  EXPECT_EQ(lines[6], "    ITRY is:   -2");
  // A closed gap: the entries after a released one move down.
  EXPECT_EQ(vf::lockfree(lock_file("f0")), 0);
  EXPECT_EQ(vf::lockset(lock_file("f10"), "r"), 0);
}

TEST_F(Locks, TooManyOpenFilesAndNoRightToCreate) {
  const std::string file = lock_file("limited");
  // The lowered limit and the descriptors used up would spoil the later steps, so they stay in a
  // child.
  auto r = volmar_test::run_in_child([&] {
    const rlimit low{32, 32};
    setrlimit(RLIMIT_NOFILE, &low);
    // Opens files until the system refuses, so that no descriptor is left when lockset asks for
    // one.
    while (open("/dev/null", O_RDONLY) >= 0) {
    }
    std::_Exit(vf::lockset(file, "r") == -3 ? 0 : 1);
  });
  EXPECT_EQ(r.status, 0);

  if (geteuid() != 0) GTEST_SKIP() << "needs to switch to another user";
  chmod(dir_.str().c_str(), 0755);
  // With mode 0755 another user can enter the lock directory but cannot create a file in it, so
  // the -2 comes from the missing right to create.
  chmod(locks_.c_str(), 0755);
  r = volmar_test::run_in_child([&] {
    if (setgid(65534) != 0 || setuid(65534) != 0) std::_Exit(3);
    std::_Exit(vf::lockset(lock_file("not-mine"), "r") == -2 ? 0 : 1);
  });
  EXPECT_EQ(r.status, 0);
  EXPECT_FALSE(fs::exists(lock_file("not-mine")));
}

TEST_F(Locks, AFileThatCannotBeOpenedIsAFailureAtOnce) {
  fs::create_directory(lock_file("adir"));  // a directory cannot be opened for writing
  std::int32_t kond = -9;
  vf::lockon(locks_, static_cast<std::int32_t>(locks_.size()), "adir", 4, "w", 10, 5, kond);
  EXPECT_EQ(kond, 2);
  // Polling is only for a lock in use. An open that fails would fail again after each wait, so
  // lockon gives up at the first try.
  EXPECT_EQ(Waits::count, 0);
}

// ---- polling and wait settings --------------------------------------------------

TEST_F(Locks, PollingTriesUntilTheSumOfWaitsReachesTheLimit) {
  const std::string file = lock_file("busy");
  Holder writer(file, "w");
  ASSERT_EQ(writer.status(), 0);
  struct Case {
    std::int32_t maxt, intwt, waits;
    std::int64_t seconds;
  };
  // The limit is in minutes and the interval in seconds. Ten minutes are 600 seconds, which makes
  // 120 waits of 5. For one minute and 7 seconds, eight waits give 56, still under 60, so a ninth
  // follows and the sum ends at 63.
  const Case cases[] = {
      {10, 5, 120, 600},  // the defaults: 121 tries
      {1, 7, 9, 63},      // the last wait may pass the limit
      {1, 0, 60, 60},     // no interval is taken as one second
      {1, -3, 60, 60},
      {-1, 5, 0, 0},
  };
  for (const auto& c : cases) {
    Waits::count = 0;
    Waits::seconds = 0;
    std::int32_t kond = -9;
    vf::lockon(locks_, static_cast<std::int32_t>(locks_.size()), "busy", 4, "r", c.maxt, c.intwt, kond);
    EXPECT_EQ(kond, 1);
    EXPECT_EQ(Waits::count, c.waits) << c.maxt << " " << c.intwt;
    EXPECT_EQ(Waits::seconds, c.seconds) << c.maxt << " " << c.intwt;
  }
  const std::vector<std::string> lines = ue_lines();
  EXPECT_EQ(lines[5], " Lock file still in use after  10 min. wait!");

  // Released during the wait: the next try takes it.
  Waits::count = 0;
  // The lock is freed within the third wait, so the fourth try succeeds. let_go returns only after
  // the holder has ended, which makes the outcome independent of timing.
  Waits::hook = [&] {
    if (Waits::count == 3) writer.let_go();
  };
  std::int32_t kond = -9;
  // Trailing blanks in the type do no harm, and the type is printed as it was passed.
  vf::lockon(locks_, static_cast<std::int32_t>(locks_.size()), "busy", 4, "w    ", 10, 5, kond);
  EXPECT_EQ(kond, 0);
  EXPECT_EQ(Waits::count, 3);
  EXPECT_EQ(untimed_lines(), (std::vector<std::string>{"", " Lock requested:<time>", "      lock dir.: " + locks_,
                                                      "      lock name: busy", "      lock type: w    ",
                                                      " Lock received :<time>"}));
  vf::lockoff(locks_, static_cast<std::int32_t>(locks_.size()), "busy", 4, kond);
  EXPECT_EQ(kond, 0);
  // lockfree gives -1 for a path that is not held, but lockoff turns this into 0. It writes the
  // blank line only, since nothing was released.
  vf::lockoff(locks_, static_cast<std::int32_t>(locks_.size()), "busy", 4, kond);  // not held: still 0
  EXPECT_EQ(kond, 0);
  EXPECT_EQ(untimed_lines(), (std::vector<std::string>{"", " Lock released :<time>", ""}));
}

TEST_F(Locks, WaitSettingsComeFromTheTokensOnEveryRequest) {
  // This is the file that hset_kud_lock derives from the level and the group. It stays held
  // throughout, so each request runs to its limit and the waits reveal the settings used.
  Holder writer(lock_file("kud.oper_PDB"), "w");
  ASSERT_EQ(writer.status(), 0);
  struct Case {
    const char* max_wait;
    const char* interval;
    int waits;
    std::int64_t seconds;
  };
  // Each count is the limit divided by the interval, rounded up. A refused 75 falls back to 10
  // minutes, so 600 / 30 = 20 waits. For 2 minutes and 45 seconds the sums are 45, 90 and 135, and
  // the third passes 120.
  const Case cases[] = {
      {nullptr, nullptr, 120, 600},  // 10 minutes every 5 seconds
      {"75", "30", 20, 600},         // out of range: 10 minutes
      {"5x", "30", 10, 300},         // leading digits: 5
      {"", "60", 10, 600},
      {"1", "0", 12, 60},            // interval out of range: 5
      {"1", "301", 12, 60},
      {"1", "20000", 12, 60},        // only 4 characters are read: 2000, out of range
      {"2", "45abc", 3, 135},
  };
  for (const auto& c : cases) {
    // Nothing is reset between the cases, so a value remembered from an earlier request would give
    // the wrong number of waits.
    env_.set_or_unset("kud_lock_max_wait", c.max_wait);
    env_.set_or_unset("kud_lock_wait_interval", c.interval);
    Waits::count = 0;
    Waits::seconds = 0;
    std::int32_t kond = -9;
    vf::hset_kud_lock("write", "PDB", kond);
    EXPECT_EQ(kond, 1);
    EXPECT_EQ(Waits::count, c.waits) << (c.max_wait ? c.max_wait : "-") << " " << (c.interval ? c.interval : "-");
    EXPECT_EQ(Waits::seconds, c.seconds);
  }
}

// ---- names -----------------------------------------------------------------------

TEST_F(Locks, GroupLockNames) {
  struct Case {
    const char* files;
    const char* level;
    const char* fs5;
    const char* id;
    std::int32_t kond;
    const char* name;
    std::int32_t len;
  };
  // When root, level and "fs5files" joined equal kud_fs5files, the name is short: "kud.oper_" and
  // "PDB" make 12 characters. Otherwise the path itself is used with each "/" turned into "_", and
  // a closing "/" is enough to cause that. Result 1 is an unknown group, 2 a level unfit for a
  // file name.
  const Case cases[] = {
      {"/d/sets", "oper", "/d/sets/oper/fs5files", "PDB    ", 0, "kud.oper_PDB", 12},
      {"/d/sets", "oper", "/d/x/fs5files", "FCESP  ", 0, "_d_x_fs5files_FCESP", 19},
      {"/d/sets", "oper", "/d/sets/oper/fs5files/", "QDLUSER", 0, "_d_sets_oper_fs5files__QDLUSER", 30},
      {"/d/sets", "oper", "/d/sets/oper/fs5files", "PRD X  ", 0, "kud.oper_PRD", 12},  // the first word
      {"/d/sets", "oper", "/d/sets/oper/fs5files", "PD     ", 1, "", -1},
      {"/d/sets", "oper", "/d/sets/oper/fs5files", "pdb    ", 1, "", -1},
      {"/d/sets", "x/../../y", "/d/sets/x/../../y/fs5files", "PDB    ", 2, "", -1},
      {"/d/sets", "..", "/d/sets/../fs5files", "PDB    ", 2, "", -1},
      {"/d/sets", "a/b", "/d/other", "PPP    ", 0, "_d_other_PPP", 12},  // kud_level not part of the name
  };
  for (const auto& c : cases) {
    env_.set("kud_files", c.files);
    env_.set("kud_level", c.level);
    env_.set("kud_fs5files", c.fs5);
    std::array<char, 40> name;
    // The "#" shows what was written: a success pads the name with blanks to the end of the field,
    // while a failure leaves both the name and the length untouched.
    name.fill('#');
    std::int32_t len = -1, kond = -9;
    // The last two arguments are the lengths of the texts, 7 for the group and 40 for the name,
    // passed by value at the end as Fortran compilers do.
    hmake_kud_lock_(c.id, name.data(), &len, &kond, 7, name.size());
    EXPECT_EQ(kond, c.kond) << c.id << " " << c.fs5;
    EXPECT_EQ(len, c.len) << c.id;
    if (c.kond == 0)
      EXPECT_EQ(std::string(name.data(), name.size()), c.name + std::string(name.size() - std::strlen(c.name), ' '));
    else
      EXPECT_EQ(std::string(name.data(), name.size()), std::string(40, '#'));
  }
  env_.set("kud_level", "oper");
  env_.set("kud_fs5files", "/d/sets/oper/fs5files");
  std::array<char, 12> name;
  std::int32_t len = -1, kond = -9;
  make_kud_lock_(name.data(), &len, &kond, name.size());
  EXPECT_EQ(kond, 0);
  EXPECT_EQ(len, 8);
  EXPECT_EQ(std::string(name.data(), 12), "kud.oper    ");
  env_.set("kud_fs5files", "/d/x/fs5files");
  make_kud_lock_(name.data(), &len, &kond, name.size());
  // The length is that of the whole name even when the field holds only 12 characters, so a length
  // greater than the field tells the caller that the name was cut.
  EXPECT_EQ(len, 13);
  EXPECT_EQ(std::string(name.data(), 12), "_d_x_fs5file");  // cut to the text
}

// ---- group locks -------------------------------------------------------------------

TEST_F(Locks, GroupLocksAreReleasedWhereTheyWereTakenAfterAFileSetSwitch) {
  std::int32_t kond = -9;
  vf::hset_kud_lock("write", "PDB", kond);
  ASSERT_EQ(kond, 0);
  const std::string taken = lock_file("kud.oper_PDB");
  EXPECT_FALSE(peer_can_lock(taken, false));
  // Another user's file set, as usrnew sets it in the environment.
  env_.set("kud_level", "other");
  env_.set("kud_fs5files", "/d/sets/other/fs5files");
  // The release has to use the path remembered when the lock was taken. A name built anew from the
  // environment would be kud.other_PDB, and the first lock would stay held.
  vf::hfree_kud_lock("PDB    ", kond);
  EXPECT_EQ(kond, 0);
  EXPECT_TRUE(peer_can_lock(taken, true));
  EXPECT_FALSE(fs::exists(lock_file("kud.other_PDB")));
  EXPECT_EQ(untimed_lines(), (std::vector<std::string>{"", " Lock requested:<time>", "      lock dir.: " + locks_,
                                                      "      lock name: kud.oper_PDB", "      lock type: write",
                                                      " Lock received :<time>", "", " Lock released :<time>"}));
  vf::hfree_kud_lock("XYZ", kond);
  // An unknown group is told apart by the call that met it: 2 from the release and 3 from the
  // request.
  EXPECT_EQ(kond, 2);
  vf::hset_kud_lock("write", "XYZ", kond);
  EXPECT_EQ(kond, 3);
}

TEST_F(Locks, LockDirectorySkipOrUnset) {
  env_.set("locks_dir", "skip");
  std::int32_t kond = -9;
  vf::hset_kud_lock("write", "PDB", kond);
  EXPECT_EQ(kond, 0);
  vf::hfree_kud_lock("PDB", kond);
  EXPECT_EQ(kond, 0);
  // With "skip" both calls succeed without doing anything, so there must be neither lines nor lock
  // files.
  EXPECT_TRUE(ue_lines().empty());
  EXPECT_TRUE(fs::is_empty(locks_));

  // An empty directory joined to the name would give this very path. If it existed beforehand, the
  // checks in the loop would prove nothing.
  ASSERT_FALSE(fs::exists("/kud.oper_PDB"));
  // The casts give both elements the same type, which the list needs for its own type to be
  // deduced.
  for (const char* unset : {static_cast<const char*>(""), static_cast<const char*>(nullptr)}) {
    env_.set_or_unset("locks_dir", unset);
    vf::hset_kud_lock("write", "PDB", kond);
    EXPECT_EQ(kond, 2);
    EXPECT_EQ(ue_lines(), std::vector<std::string>{" Error in setting lock file: token locks_dir is not set !"});
    EXPECT_FALSE(fs::exists("/kud.oper_PDB"));  // never in the root directory
  }

  env_.set("locks_dir", locks_);
  env_.set("kud_level", "../x");
  env_.set("kud_fs5files", "/d/sets/../x/fs5files");
  vf::hset_kud_lock("write", "PDB", kond);
  EXPECT_EQ(kond, 2);
  EXPECT_EQ(ue_lines(), std::vector<std::string>{" Error in setting lock file: kud_level holds \"/\" or \"..\" !"});
}

// ---- lists and classes ---------------------------------------------------------------

TEST_F(Locks, ARefusedListGivesBackWhatItTookBeforeTheNextPass) {
  // One minute with a 60-second interval makes one wait for each refused lock, which keeps the
  // sequence of waits below short enough to check in full.
  env_.set("kud_lock_max_wait", "1");
  env_.set("kud_lock_wait_interval", "60");
  env_.set("kud_locks_max_pass", "2");
  Holder prd(lock_file("kud.oper_PRD"), "w");
  ASSERT_EQ(prd.status(), 0);
  // Each wait looks from outside whether PDB is held: inside lockon it is,
  // between the passes it must not be.
  std::vector<bool> pdb_free;
  Waits::hook = [&] { pdb_free.push_back(peer_can_lock(lock_file("kud.oper_PDB"), true)); };
  std::int32_t kond = -9;
  vf::hrequest_locks("write write write", "PDB PPP PRD", kond);
  EXPECT_EQ(kond, 1);
  // In the first pass PDB and PPP are taken and PRD is waited for, so PDB is not free. Both are
  // given back before the wait between the passes, so it is. The second pass repeats the first,
  // and no wait follows the last one.
  EXPECT_EQ(pdb_free, (std::vector<bool>{false, true, false}));
  EXPECT_TRUE(peer_can_lock(lock_file("kud.oper_PDB"), true));
  EXPECT_TRUE(peer_can_lock(lock_file("kud.oper_PPP"), true));
  std::vector<std::string> list_lines;
  // The lines of single locks are empty or begin with a blank, so this keeps only the lines about
  // the list as a whole.
  for (const auto& l : ue_lines())
    if (!l.empty() && l[0] != ' ') list_lines.push_back(l);
  EXPECT_EQ(list_lines, (std::vector<std::string>{"Requesting locks: {PDB PPP PRD}, {write write write}",
                                                  "Requesting locks again...",
                                                  "Could not acquire locks after   2 passes!"}));

  // A group held before the request stays held when the request gives back.
  vf::hset_kud_lock("write", "PDB", kond);
  ASSERT_EQ(kond, 0);
  env_.set("kud_locks_max_pass", "1");
  // PDB is now held twice, once from the call before and once by this request. The request gives
  // back only its own hold when PRD is refused, which is why one more release is needed to free
  // it.
  vf::hrequest_locks("write write", "PDB PRD", kond);
  EXPECT_EQ(kond, 1);
  EXPECT_FALSE(peer_can_lock(lock_file("kud.oper_PDB"), false));
  vf::hfree_kud_lock("PDB", kond);
  EXPECT_TRUE(peer_can_lock(lock_file("kud.oper_PDB"), true));

  // Once the holder is gone the whole list is taken.
  prd.let_go();
  vf::hrequest_locks("write write write", "PDB PPP PRD", kond);
  EXPECT_EQ(kond, 0);
  for (const char* id : {"PDB", "PPP", "PRD"}) EXPECT_FALSE(peer_can_lock(lock_file(std::string("kud.oper_") + id), false));
}

TEST_F(Locks, ListsOfDifferentLengthsOrWithAnInvalidId) {
  std::int32_t kond = -9;
  vf::hrequest_locks("write write write", "PDB PPP", kond);
  EXPECT_EQ(kond, 2);
  // These probes can succeed only on files that exist, and the lock directory was empty at the
  // start. So both locks were taken and then given back when the lists turned out to differ in
  // length.
  EXPECT_TRUE(peer_can_lock(lock_file("kud.oper_PDB"), true));
  EXPECT_TRUE(peer_can_lock(lock_file("kud.oper_PPP"), true));
  EXPECT_EQ(ue_lines().back(), "Invalid locks request.  The number of types and ids do not match!");

  env_.set("kud_locks_max_pass", "3");
  vf::hrequest_locks("read read", "PDB XYZ", kond);
  // An invalid group makes a pass fail like a lock in use does, so all the passes are run and the
  // result is 1, not the 2 of lists that do not match.
  EXPECT_EQ(kond, 1);
  EXPECT_EQ(Waits::count, 2);  // between the three passes
  EXPECT_TRUE(peer_can_lock(lock_file("kud.oper_PDB"), true));
  EXPECT_EQ(ue_lines().back(), "Could not acquire locks after   3 passes!");
}

TEST_F(Locks, ReleaseListsStopAtAnInvalidId) {
  std::int32_t kond = -9;
  vf::hrequest_locks("write write", "PDB PPP", kond);
  ASSERT_EQ(kond, 0);
  // Discards the lines of the request, so the comparison below holds only those of the release.
  ue_lines();
  vf::hrelease_locks("PDB XYZ PPP", kond);
  EXPECT_EQ(kond, 1);
  EXPECT_TRUE(peer_can_lock(lock_file("kud.oper_PDB"), true));
  // The release stops at XYZ, so PPP after it stays locked. The caller has to release it in a
  // further call, as is done next.
  EXPECT_FALSE(peer_can_lock(lock_file("kud.oper_PPP"), false));
  EXPECT_EQ(untimed_lines(), (std::vector<std::string>{"Releasing locks: {PDB XYZ PPP}", "  LOCK TO RELEASE...PDB    ",
                                                      "", " Lock released :<time>", "  LOCK TO RELEASE...XYZ    "}));
  vf::hrelease_locks("  PPP  ", kond);
  EXPECT_EQ(kond, 0);
  EXPECT_TRUE(peer_can_lock(lock_file("kud.oper_PPP"), true));
  // The list is printed without its outer blanks. Each word is announced before it is examined, so
  // a list worked through to its end closes with a line for an empty word, which the stopped
  // release above does not have.
  EXPECT_EQ(untimed_lines(), (std::vector<std::string>{"Releasing locks: {PPP}", "  LOCK TO RELEASE...PPP    ", "",
                                                      " Lock released :<time>", "  LOCK TO RELEASE...       "}));
}

TEST_F(Locks, ProgramClassesRequestTheirListsInTheGlobalOrder) {
  env_.set("locks_dir", "skip");  // the list lines only
  struct Case {
    const char* progname;
    const char* requesting;
  };
  // Outer blanks of the program name are ignored, but its case counts: "nolk" gets the full list
  // of the general class and not the short one of NOLK. The uneven blanks within the lists are
  // part of the expected text.
  const Case cases[] = {
      {"DRAVEK_FA", "Requesting locks: {PPP  PRD    FCESP QDLUSER}, {read write  write read}"},
      {"  NOLK  ", "Requesting locks: {QDLUSER}, {read}"},
      {"nolk", "Requesting locks: {PDB   PPP   PRD   FCESP QDLUSER}, {write write write write write}"},
      {"GENERAL", "Requesting locks: {PDB   PPP   PRD   FCESP QDLUSER}, {write write write write write}"},
      {"MERUVANT", "Requesting locks: {PDB}, {write}"},
      {"NONNOLK", "Requesting locks: {QDLUSER}, {write}"},
      {"DRAVEK_NOFA", "Requesting locks: {PRD   FCESP QDLUSER}, {write write read}"},
      {"ESP_BLEND", "Requesting locks: {PRD  FCESP QDLUSER}, {read write read}"},
      {"ESP_NOBLEND", "Requesting locks: {FCESP QDLUSER}, {write read}"},
      {"PREPROC", "Requesting locks: {PDB  PPP  PRD   QDLUSER}, {write read write read}"},
      {"KESTRAVO", "Requesting locks: {PDB   QDLUSER}, {write read}"},
  };
  for (const auto& c : cases) {
    std::int32_t kond = -9;
    const std::string name = c.progname;
    hlockfiles_(name.data(), &kond, name.size());
    EXPECT_EQ(kond, 0);
    EXPECT_EQ(ue_lines(), std::vector<std::string>{c.requesting}) << c.progname;
  }
  std::int32_t kond = -9;
  // The groups to release are worked out from the program name again, so a caller has to pass the
  // same name as for the request.
  hunlockfiles_("ESP_BLEND", &kond, 9);
  EXPECT_EQ(kond, 0);
  EXPECT_EQ(ue_lines(), (std::vector<std::string>{"Releasing locks: {PRD FCESP QDLUSER}", "  LOCK TO RELEASE...PRD    ",
                                                 "  LOCK TO RELEASE...FCESP  ", "  LOCK TO RELEASE...QDLUSER",
                                                 "  LOCK TO RELEASE...       "}));
  EXPECT_TRUE(fs::is_empty(locks_));

  // The general class takes and gives back every group.
  env_.set("locks_dir", locks_);
  set_kud_lock_("write", &kond, 5);
  EXPECT_EQ(kond, 0);
  for (const char* id : {"PDB", "PPP", "PRD", "FCESP", "QDLUSER"})
    EXPECT_FALSE(peer_can_lock(lock_file(std::string("kud.oper_") + id), false)) << id;
  free_kud_lock_(&kond);
  EXPECT_EQ(kond, 0);
  for (const char* id : {"PDB", "PPP", "PRD", "FCESP", "QDLUSER"})
    EXPECT_TRUE(peer_can_lock(lock_file(std::string("kud.oper_") + id), true)) << id;
}

TEST_F(Locks, SixteenProcessesNeverHoldConflictingLocks) {
  // Each process notes in a shared journal (appends are atomic) when it holds
  // the lock and just before it lets go; the journal must never show a writer
  // beside anyone else. Meanwhile this process watches the kernel's own list,
  // and lets the others stop only once it has seen a writer and readers
  // sharing, so the watch never depends on how fast anything runs.
  const std::string journal = path("journal");
  const std::string file = lock_file("contended");
  int stop[2];
  ASSERT_EQ(pipe(stop), 0);
  std::vector<pid_t> pids;
  for (int p = 0; p < 16; ++p) {
    const pid_t pid = fork();
    if (pid == 0) {
      // The pipe reads as closed only when no process holds its write end any more, so each child
      // must drop its inherited copy.
      close(stop[1]);
      fcntl(stop[0], F_SETFL, O_NONBLOCK);
      updaio_.UE = -1;
      vf::forget_held_locks();
      // lockon still counts each of these short waits as a full second. Its limit of 60 minutes is
      // thus 3600 waits, which may pass in well under a second, and a result of 1 is to be
      // expected on a busy machine.
      vf::set_lock_wait([](std::int32_t) { std::this_thread::sleep_for(std::chrono::microseconds(100)); });
      const int fd = open(journal.c_str(), O_WRONLY | O_APPEND | O_CREAT, 0600);
      // Processes 0, 4, 8 and 12 write and the other twelve read.
      const char kind = p % 4 == 0 ? 'W' : 'R';
      char c;
      // The read does not block: it gives -1 while the parent keeps the pipe open and 0 once it is
      // closed. Each process therefore does at least 15 rounds and goes on until it is told to
      // stop.
      for (int i = 0; i < 15 || read(stop[0], &c, 1) != 0; ++i) {  // until the pipe is closed
        std::int32_t kond = -9;
        vf::lockon(locks_, static_cast<std::int32_t>(locks_.size()), "contended", 9, kind == 'W' ? "w" : "r", 60, 1,
                   kond);
        if (kond == 1) {  // waited out by a busy machine's readers: ask again
          // Cancels the step of the loop, so that a round without a lock does not count towards
          // the 15.
          --i;
          continue;
        }
        if (kond != 0) _exit(2);
        // The "+" line is written after the lock is taken and the "-" line before it is given
        // back. The noted span thus lies within the real one, and an overlap in the journal proves
        // an overlap of the locks.
        const std::string in = std::string(1, kind) + "+" + std::to_string(p) + "\n";
        const std::string out = std::string(1, kind) + "-" + std::to_string(p) + "\n";
        (void)!write(fd, in.data(), in.size());
        std::this_thread::sleep_for(std::chrono::microseconds(100));
        (void)!write(fd, out.data(), out.size());
        vf::lockoff(locks_, static_cast<std::int32_t>(locks_.size()), "contended", 9, kond);
        std::this_thread::sleep_for(std::chrono::microseconds(300));  // gaps in which a writer gets its turn
      }
      _exit(0);
    }
    pids.push_back(pid);
  }
  close(stop[0]);
  // One writer alone, or readers only, in every picture of the kernel's list.
  int with_writer = 0, with_readers = 0;
  // The bound on the pictures ends the watch if one of the two situations never turns up; the
  // checks after the loop then fail instead of the test hanging.
  for (long pictures = 0; (with_writer < 20 || with_readers < 20) && pictures < 200'000; ++pictures) {
    const std::vector<std::string> held = kernel_locks(file);
    const auto writers = std::count_if(held.begin(), held.end(), [](const std::string& l) { return l[0] == 'W'; });
    // A writer is allowed only as the sole entry of the list. Without a writer the number of
    // entries does not matter.
    EXPECT_TRUE(writers == 0 || held.size() == 1) << held.size() << " locks, " << writers << " of them WRITE";
    with_writer += writers > 0;
    // Counts only pictures with at least two readers, since a single one would not show that
    // readers share.
    with_readers += writers == 0 && held.size() > 1;
  }
  // This is the signal to stop. It has to come before the waiting below, as the children run on
  // until the pipe is closed.
  close(stop[1]);
  for (const pid_t pid : pids) {
    int ws = 0;
    waitpid(pid, &ws, 0);
    // A child exits with 2 when lockon fails for a reason other than a lock in use, and that would
    // show here.
    EXPECT_TRUE(WIFEXITED(ws) && WEXITSTATUS(ws) == 0);
  }
  EXPECT_GE(with_writer, 20);
  EXPECT_GE(with_readers, 20);

  int readers = 0, writers = 0, events = 0;
  std::ifstream in(journal);
  for (std::string l; std::getline(in, l); ++events) {
    // The first character chooses the counter and the second the direction. The rule is checked
    // after each line, so the message names the first event that breaks it.
    int& n = l[0] == 'W' ? writers : readers;
    n += l[1] == '+' ? 1 : -1;
    EXPECT_TRUE(writers == 0 || (writers == 1 && readers == 0)) << "event " << events << ": " << l;
  }
  // Sixteen processes with at least 15 rounds and two lines a round make 480 events or more.
  EXPECT_GE(events, 16 * 15 * 2);
  // Each "+" must have its "-", so both counters end at nought.
  EXPECT_EQ(readers + writers, 0);
}

}  // namespace
