// File checks against files the tests make, the PE-code map, and the message
// dialog under a virtual X server. Access is decided for the effective user,
// so the refused cases run in a child that has become the user "nobody".
#include <dlfcn.h>
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "frame/filecheck.hpp"
#include "platform/motif.hpp"
#include "platform/uio.hpp"
#include "support/capture.hpp"
#include "support/files.hpp"
#include "support/temp_dir.hpp"
#include "volmar/filecheck.h"

namespace fs = std::filesystem;
namespace vf = volmar::frame;

using volmar_test::captured_stdout;
using volmar_test::scratch_dir;
using volmar_test::slurp;

namespace {

// Used as both user and group id. The listing check below expects the system to show them as
// nobody and nogroup.
constexpr uid_t kNobody = 65534;

// The inner braces close the stream, so the content is on disk before owner and mode change. chmod
// sets the exact mode whatever the umask is. Without root the owner argument has no effect, since
// only root may give files away.
void make_file(const fs::path& p, const std::string& content, mode_t mode, uid_t owner = 0) {
  { std::ofstream(p, std::ios::binary) << content; }
  if (geteuid() == 0) {
    ASSERT_EQ(chown(p.c_str(), owner, owner), 0);
  }
  ASSERT_EQ(chmod(p.c_str(), mode), 0);
}

// What `/bin/ls -l -- path` prints in `dir`, run here for comparison.
// The listing as ls gives it in this process's environment (its TZ decides
// how the time stamps read), for comparison with the routine's own listing.
std::string ls_listing(const fs::path& dir, const std::string& path) {
  fs::path out = dir / ".listing";
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  // The output file is opened before the change of directory, as the actions run in the order they
  // are added. ls then runs inside dir, so short names such as own_ro appear in its listing as the
  // routine prints them.
  posix_spawn_file_actions_addopen(&fa, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addchdir_np(&fa, dir.c_str());
  // No shell is involved, so a name with blanks, quotes or $( ) reaches ls as one argument. The --
  // keeps a name like -rf from being read as options.
  char* argv[] = {const_cast<char*>("ls"), const_cast<char*>("-l"), const_cast<char*>("--"),
                  const_cast<char*>(path.c_str()), nullptr};
  pid_t pid = 0;
  int rc = posix_spawn(&pid, "/bin/ls", &fa, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&fa);
  // The text returned here matches no listing, so the comparison in the test fails and shows the
  // cause.
  if (rc != 0) return "spawn failed";
  int ws = 0;
  waitpid(pid, &ws, 0);
  std::string text = slurp(out);
  fs::remove(out);
  return text;
}

// Runs `body` in a child as the user nobody, in `dir`, with standard output on
// a file; returns that output.
std::string output_as_nobody(const fs::path& dir, const std::function<void()>& body) {
  fs::path out = dir / ".child_out";
  // Text still buffered at the fork would exist in both processes and could be written twice, so
  // everything is flushed first.
  uio::flush_all();
  std::fflush(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    // Opened while the child is still root: the scratch directory belongs to root and is not
    // writable for nobody, who only inherits the open descriptor.
    int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    // The order counts: groups first, then the group id, then the user id, because after setuid
    // the process may no longer change its groups. A failure ends with status 3, so the body never
    // runs with root's access.
    if (fd < 0 || setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0 ||
        chdir(dir.c_str()) != 0)
      _exit(3);
    dup2(fd, 1);
    body();
    uio::flush_all();
    // _exit skips the exit handlers and the C streams inherited from the test process. It flushes
    // nothing either, so the units are flushed just before.
    _exit(0);
  }
  int ws = 0;
  waitpid(pid, &ws, 0);
  if (!WIFEXITED(ws) || WEXITSTATUS(ws) != 0) return "child failed";
  return slurp(out);
}

// The check runs while the argument of print_out is still being built, so its message stands
// before the code line in the output. The start value -9 would show if no code were written.
std::string access_line(const char* path, const char* mode) {
  int ireturn = -9, iprint = 1;
  check_access_mode(const_cast<char*>(path), const_cast<char*>(mode), &ireturn, &iprint);
  return "code=" + std::to_string(ireturn) + "\n";
}

TEST(CheckAccessMode, NotFoundAndBadModeAndGranted) {
  fs::path dir = scratch_dir("access_root");
  fs::path f = dir / "plain";
  make_file(f, "data\n", 0644);
  std::string missing = (dir / "missing").string();
  std::string out = captured_stdout([&] {
    // Codes are 1 for a missing path, 2 for a mode that cannot be checked and 0 when access is
    // granted. The mode has to match exactly: w alone and r with a trailing blank are both
    // refused.
    uio::print_out(access_line(missing.c_str(), "r"));
    uio::print_out(access_line(f.c_str(), "w"));
    uio::print_out(access_line(f.c_str(), "r "));
    uio::print_out(access_line(f.c_str(), "r"));
    uio::print_out(access_line(f.c_str(), "rw"));
  });
  EXPECT_EQ(out, "ERROR in check_mode: pathname " + missing + " not found.\ncode=1\n" +
                     "ERROR in check_mode: pathname " + f.string() + " cannot be checked for mode 'w'.\ncode=2\n" +
                     "ERROR in check_mode: pathname " + f.string() + " cannot be checked for mode 'r '.\ncode=2\n" +
                     "code=0\ncode=0\n");
  // Without iprint 1 nothing is printed.
  int ireturn = -9, iprint = 0;
  // The entry point with the trailing underscore, the usual Fortran linkage name, is called here.
  // The code is still set when printing is off.
  out = captured_stdout([&] { check_access_mode_(missing.data(), const_cast<char*>("r"), &ireturn, &iprint); });
  EXPECT_EQ(out, "");
  EXPECT_EQ(ireturn, 1);
  fs::remove_all(dir);
}

TEST(CheckAccessMode, DecidedForTheEffectiveUserWithTheListing) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to run a child as nobody";
  fs::path dir = scratch_dir("access_nobody");
  // nobody needs search permission on the directory to reach the files; without it the checks
  // would fail for the directory and not for the files' modes.
  fs::permissions(dir, fs::perms(0755));
  make_file(dir / "own_ro", "r\n", 0444, kNobody);
  make_file(dir / "own_rx", "rx\n", 0544, kNobody);
  make_file(dir / "root_rw", "rw\n", 0600);
  make_file(dir / "root_other", "o\n", 0004);
  // If this name ever passed through a shell, the $( ) part would run and create a file named
  // pwned, which is looked for at the end.
  const std::string odd = "a b;$(touch pwned)'x";
  make_file(dir / odd, "odd\n", 0444, kNobody);
  make_file(dir / "-rf", "dash\n", 0444, kNobody);

  std::string out = output_as_nobody(dir, [&] {
    uio::print_out(access_line("own_ro", "r"));
    uio::print_out(access_line("own_ro", "rw"));
    uio::print_out(access_line("own_rx", "r"));      // read and execute grant reading
    uio::print_out(access_line("root_rw", "r"));     // the owner's bits are not this user's
    uio::print_out(access_line("root_other", "r"));  // others may read
    uio::print_out(access_line(odd.c_str(), "rw"));
    uio::print_out(access_line("-rf", "rw"));
  });
  // The expected text is put together by the test process, with ls run on the same files, so dates
  // and columns agree without being written out. Code 3 is a refusal, and it is the one followed
  // by a listing.
  std::string want = "code=0\n";
  want += "ERROR in check_mode: pathname own_ro cannot be opened for mode 'rw'.\n"
          "NOTE: output from UNIX command 'ls -l own_ro':\n" +
          ls_listing(dir, "own_ro") + "code=3\n";
  want += "code=0\n";
  want += "ERROR in check_mode: pathname root_rw cannot be opened for mode 'r'.\n"
          "NOTE: output from UNIX command 'ls -l root_rw':\n" +
          ls_listing(dir, "root_rw") + "code=3\n";
  want += "code=0\n";
  want += "ERROR in check_mode: pathname " + odd + " cannot be opened for mode 'rw'.\n" +
          "NOTE: output from UNIX command 'ls -l " + odd + "':\n" + ls_listing(dir, odd) +
          "code=3\n";
  want += "ERROR in check_mode: pathname -rf cannot be opened for mode 'rw'.\n"
          "NOTE: output from UNIX command 'ls -l -rf':\n" +
          ls_listing(dir, "-rf") + "code=3\n";
  EXPECT_EQ(out, want);
  // The listings are ls's own lines for those files, nothing else.
  EXPECT_NE(out.find("-r--r--r-- 1 nobody nogroup 2 "), std::string::npos) << out;
  EXPECT_NE(out.find(" -rf\ncode=3\n"), std::string::npos) << out;
  EXPECT_NE(out.find(" " + odd + "\ncode=3\n"), std::string::npos) << out;
  // The child changed into this directory, so a command run from the name would have left its file
  // here.
  EXPECT_FALSE(fs::exists(dir / "pwned"));
  fs::remove_all(dir);
}

TEST(CheckExist, CodesAndMessages) {
  fs::path dir = scratch_dir("exist");
  make_file(dir / "empty", "", 0644);
  make_file(dir / "full", "x", 0644);
  // A sparse file has content but no data blocks.
  {
    // Extending an empty file to 1 << 20 bytes without writing gives it a size of 1048576 but no
    // data. The expected code 1 shows that the size decides, not the blocks in use.
    int fd = open((dir / "sparse").c_str(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ftruncate(fd, 1 << 20), 0);
    close(fd);
  }
  fs::create_directory(dir / "sub");
  std::string d = dir.string() + "/";
  struct Case {
    std::string name;
    const char* type;
    int want;
    std::string message;
  };
  // A trailing slash alone makes a name a directory when a file is wanted, so data/ gives -1 and
  // need not exist. Asked for as a directory, even the empty regular file gives 1: the size is
  // tested only for files.
  const Case cases[] = {
      {"data/", "file", -1, "ERROR: file data/ should be a file but is a directory.\n"},  // not looked up
      {d + "missing", "file", 0, "ERROR: file " + d + "missing not found.\n"},
      {d + "missing", "directory", 0, "ERROR: directory " + d + "missing not found.\n"},
      {d + "empty", "file", -2, "ERROR: file " + d + "empty found but has a size of zero.\n"},
      {d + "empty", "directory", 1, ""},
      {d + "full", "file", 1, ""},
      {d + "sparse", "file", 1, ""},
      {d + "sub", "directory", 1, ""},
      {d + "sub/", "directory", 1, ""},
  };
  for (const Case& c : cases) {
    int iexist = -9;
    std::string out = captured_stdout([&] {
      check_exist(const_cast<char*>(c.name.c_str()), const_cast<char*>(c.type), &iexist, 1);
    });
    EXPECT_EQ(iexist, c.want) << c.name << " as " << c.type;
    EXPECT_EQ(out, c.message) << c.name << " as " << c.type;
    // The same call with the last argument 0 has to stay silent; the code was already checked in
    // the first call.
    out = captured_stdout([&] {
      check_exist(const_cast<char*>(c.name.c_str()), const_cast<char*>(c.type), &iexist, 0);
    });
    EXPECT_EQ(out, "");
  }
  fs::remove_all(dir);
}

TEST(CheckExistMsg, MessagesAndFatality) {
  struct Case {
    int iexist;
    const char* msgtype;
    int want_return;  // 7: left as it was
    const char* message;
  };
  // A missing file is fatal only when the type is exactly ERROR, so ERRORS gives 0 although it
  // begins the same way. A directory in place of a file and an empty file give 1 and say ERROR
  // even when WARNING was asked for.
  const Case cases[] = {
      {1, "ERROR", 7, ""},
      {0, "ERROR", 1, "ERROR: file in.dat not found."},
      {0, "WARNING", 0, "WARNING: file in.dat not found."},
      {0, "ERRORS", 0, "ERRORS: file in.dat not found."},
      {-1, "WARNING", 1, "ERROR: in.dat is a directory but should be a file."},
      {-2, "WARNING", 1, "ERROR: file in.dat found but has a size of zero."},
  };
  for (const Case& c : cases) {
    // The buffer belongs to the caller. Its first text shows that the routine leaves it alone when
    // the file exists.
    char msgstr[200] = "untouched";
    int ireturn = 7;
    std::string out = captured_stdout([&] {
      check_exist_msg(const_cast<char*>("in.dat"), const_cast<char*>("file"), c.iexist, msgstr,
                      const_cast<char*>(c.msgtype), nullptr, 0, &ireturn);
    });
    EXPECT_EQ(ireturn, c.want_return) << c.iexist << " " << c.msgtype;
    if (c.iexist == 1) {
      EXPECT_STREQ(msgstr, "untouched");
      EXPECT_EQ(out, "");
    } else {
      EXPECT_STREQ(msgstr, c.message);
      EXPECT_EQ(out, std::string(c.message) + "\n");
    }
  }
}

TEST(CheckExistMsg, WithoutMotifTheDialogIsLeftOut) {
  // This process has no Motif loaded: the report is printed and nothing else happens.
  ASSERT_FALSE(volmar::platform::motif_available());
  char msgstr[200];
  int ireturn = 7;
  std::string out = captured_stdout([&] {
    // The last 1 asks for the dialog. The message and the return code have to come out as they do
    // without it.
    check_exist_msg(const_cast<char*>("in.dat"), const_cast<char*>("file"), -1, msgstr,
                    const_cast<char*>("ERROR"), nullptr, 1, &ireturn);
  });
  EXPECT_EQ(out, "ERROR: in.dat is a directory but should be a file.\n");
  EXPECT_EQ(ireturn, 1);
}

TEST(CheckIfComment, Lines) {
  struct Case {
    const char* line;
    int want;
  };
  // Lines of at most one character and blank lines count as comments, as do lines with # or $ in
  // the first column. After leading blanks the mark no longer counts, so "  # x" is data, and so
  // is "ab", the shortest line of that kind here.
  const Case cases[] = {
      {"", 1}, {"\n", 1}, {"x", 1}, {"   \n", 1}, {"# x\n", 1}, {"$x\n", 1}, {"#", 1},
      {"  # x\n", 0}, {"HG PECRSEP\n", 0}, {" x\n", 0}, {"ab", 0},
  };
  for (const Case& c : cases) {
    int istat = -9;
    check_if_comment(const_cast<char*>(c.line), &istat);
    EXPECT_EQ(istat, c.want) << '"' << c.line << '"';
  }
}

// Each test gets a directory with its own file pe_map, the name the loader adds to the directory
// it is given. The table and its count are globals, and the fixture does not reset them.
class PeMap : public testing::Test {
 protected:
  void SetUp() override { dir = scratch_dir("pe_map"); }
  void TearDown() override { fs::remove_all(dir); }
  void write_map(const std::string& text) { std::ofstream(dir / "pe_map", std::ios::binary) << text; }
  std::string load(int& rows, int& istat) {
    // The console text is returned, while the row count and the status come back through the
    // references, so one call gives all three for checking.
    return captured_stdout([&] { read_pe_mapfile(const_cast<char*>(dir.c_str()), &rows, &istat); });
  }
  fs::path dir;
};

TEST_F(PeMap, LoadsRowsAndLooksUpCodes) {
  // The count is global and may be left over from another test, so it is cleared here to reach the
  // message for an empty table.
  num_pe_maps = 0;
  // 24 characters and the closing null, which is just what the longest name below is cut to.
  char table[25] = "before";
  int istat = -9;
  EXPECT_EQ(captured_stdout([&] { get_pe_table(const_cast<char*>("HG"), table, &istat); }),
            "ERROR: Number of pe map entries is zero.\n");
  EXPECT_EQ(istat, 1);

  write_map(
      "# PE code, table, optional override\n"
      "HG   PEHEIGHT\n"
      "   \n"
      "H    PEHOTHER\n"
      "PP   PRECIP    TABLE2\n"
      "PC   PCTAB     X\n"
      "TA   TEMPTAB   #note\n"
      "$ dollar comment\n"
      "LONGCODE AVERYLONGTABLENAMEOFMORETHAN24\n"
      "XX\n"
      "ZZ   ZTAB" + std::string(75, ' ') + "JUNK ROW\n"  // one row: the line is cut at 79 characters
      "QR   QTAB");                                      // no newline at the end
  int rows = -9;
  EXPECT_EQ(load(rows, istat), "Reading pe map file " + dir.string() + "/pe_map.\n");
  EXPECT_EQ(istat, 0);
  // The twelve lines hold one comment with #, one blank line and one with $, which leaves nine
  // rows. XX is counted although it has no table.
  EXPECT_EQ(rows, 9);
  EXPECT_EQ(num_pe_maps, 9);
  // Row 5 is LONGCODE, after HG, H, PP, PC and TA. The code is cut to 2 characters and the table
  // name to 24.
  EXPECT_STREQ(pe_map[5].pe, "LO");
  EXPECT_STREQ(pe_map[5].table, "AVERYLONGTABLENAMEOFMORE");

  struct Case {
    const char* code;
    const char* table;  // null: not found
    int istat;
  };
  // The first matching row wins: H and HP both find HG in row 0 and never reach the later row H.
  // Codes with P compare both characters, so PA and P find nothing although PP and PC are loaded.
  const Case cases[] = {
      {"HG", "PEHEIGHT", 0},
      {"HP", "PEHEIGHT", 0},  // only the first letter chooses a row for codes not beginning with "P"
      {"H", "PEHEIGHT", 0},
      {"PP", "TABLE2", 0},    // a third field of two or more characters replaces the table
      {"PC", "PCTAB", 0},     // a one-character third field does not
      {"TX", "TEMPTAB", 0},   // nor one that starts with "#"
      {"LO", "AVERYLONGTABLENAMEOFMORE", 0},
      {"XX", "", 1},          // a row without a table
      {"ZZ", "ZTAB", 0},
      {"QR", "QTAB", 0},
      {"PA", nullptr, 1},     // "P" codes compare both characters
      {"P", nullptr, 1},
      {"JR", nullptr, 1},
  };
  for (const Case& c : cases) {
    // The old text is put back for each case, because a code that is not found must leave the
    // table name as it was. XX does have a row, so it clears the name and gives status 1 without a
    // message.
    std::strcpy(table, "before");
    istat = -9;
    std::string out = captured_stdout([&] { get_pe_table(const_cast<char*>(c.code), table, &istat); });
    EXPECT_EQ(istat, c.istat) << c.code;
    if (c.table) {
      EXPECT_STREQ(table, c.table) << c.code;
      EXPECT_EQ(out, "") << c.code;
    } else {
      EXPECT_STREQ(table, "before") << c.code;
      EXPECT_EQ(out, std::string("ERROR: PE code ") + c.code + " not found in pe map table.\n");
    }
  }

  // A second load replaces the table and its count; the earlier table is not released.
  const _pe_map_struct* earlier = pe_map;
  write_map("SW SNOWTAB\n");
  EXPECT_EQ(load(rows, istat), "Reading pe map file " + dir.string() + "/pe_map.\n");
  EXPECT_EQ(rows, 1);
  EXPECT_EQ(num_pe_maps, 1);
  get_pe_table(const_cast<char*>("SW"), table, &istat);
  EXPECT_STREQ(table, "SNOWTAB");
  // Read through the pointer saved before the second load: the old rows are still there, although
  // pe_map and the count now describe the new file.
  EXPECT_STREQ(earlier[0].pe, "HG");
  EXPECT_STREQ(earlier[0].table, "PEHEIGHT");
}

TEST_F(PeMap, MissingAndEmptyFiles) {
  int rows = -9, istat = -9;
  std::string path = dir.string() + "/pe_map";
  EXPECT_EQ(load(rows, istat), "ERROR: Cannot open pe map file " + path + ".\n");
  EXPECT_EQ(istat, 1);
  EXPECT_EQ(rows, 0);
  // The file opens but gives no rows, so both messages appear, and status and count are the same
  // as for a missing file.
  write_map("# only comments\n\n$ here\n");
  rows = -9;
  EXPECT_EQ(load(rows, istat),
            "Reading pe map file " + path + ".\nERROR: No pe map information found in file " + path + ".\n");
  EXPECT_EQ(istat, 1);
  EXPECT_EQ(rows, 0);
}

}  // namespace

// ---- the message dialog under a virtual X server ------------------------------------
// Motif is loaded at run time as a host program would have it; its headers give
// the types and constants of the checks.
#if __has_include(<Xm/MessageB.h>)
#include <X11/Intrinsic.h>
#include <X11/StringDefs.h>
#include <X11/Xlib.h>
#include <Xm/MessageB.h>
#include <Xm/Xm.h>

namespace {

// Starts Xvfb on a free display; returns its pid and sets `display` (":N").
pid_t start_xvfb(std::string& display) {
  // Xvfb reports its display number through this pipe. The write end stays open across execl, so
  // its descriptor number can be handed over as an argument.
  int pfd[2];
  if (pipe(pfd) != 0) return -1;
  pid_t pid = fork();
  if (pid == 0) {
    close(pfd[0]);
    int devnull = open("/dev/null", O_RDWR);
    dup2(devnull, 1);
    dup2(devnull, 2);
    std::string fd = std::to_string(pfd[1]);
    execl("/usr/bin/Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", "-screen", "0", "640x480x24",
          static_cast<char*>(nullptr));
    // When Xvfb cannot be started, the child's end closes the pipe, and the parent reads an empty
    // number.
    _exit(127);
  }
  // The parent has to give up its own write end; otherwise the read below would never see the end
  // of the pipe if Xvfb died before writing.
  close(pfd[1]);
  std::string number;
  char c;
  // Xvfb writes the display number once it accepts clients.
  while (read(pfd[0], &c, 1) == 1 && c != '\n') number.push_back(c);
  close(pfd[0]);
  // No number means no usable server. The process is stopped and waited for, so that no zombie
  // stays behind.
  if (number.empty()) {
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    return -1;
  }
  display = ":" + number;
  return pid;
}

// Takes the function's type from the header and its address from the libraries loaded so far, so
// the test needs no link to Motif. It returns from the function around it and expands to more than
// one statement, so it fits only at block level in a function returning a string.
#define VOLMAR_RESOLVE(fn)                                                       \
  auto* p_##fn = reinterpret_cast<decltype(&fn)>(dlsym(RTLD_DEFAULT, #fn));      \
  if (!p_##fn) return std::string("missing ") + #fn

// The dialog scenario, in a child connected to `display`; "" when all is well.
std::string dialog_scenario(const std::string& display) {
  // RTLD_GLOBAL puts the symbols where the RTLD_DEFAULT lookups below can find them. The test
  // compares the returned text word for word to decide on a skip, so both places have to change
  // together.
  if (!dlopen("libXm.so.4", RTLD_NOW | RTLD_GLOBAL)) return "no Motif";
  setenv("DISPLAY", display.c_str(), 1);
  VOLMAR_RESOLVE(XtAppInitialize);
  VOLMAR_RESOLVE(XtRealizeWidget);
  VOLMAR_RESOLVE(XtAppPending);
  VOLMAR_RESOLVE(XtAppProcessEvent);
  VOLMAR_RESOLVE(XtNameToWidget);
  VOLMAR_RESOLVE(XtIsManaged);
  VOLMAR_RESOLVE(XtIsRealized);
  VOLMAR_RESOLVE(XtParent);
  VOLMAR_RESOLVE(XtWindow);
  VOLMAR_RESOLVE(XtDisplay);
  VOLMAR_RESOLVE(XtGetValues);
  VOLMAR_RESOLVE(XtFree);
  VOLMAR_RESOLVE(XmMessageBoxGetChild);
  VOLMAR_RESOLVE(XmStringUnparse);
  VOLMAR_RESOLVE(XmStringFree);
  VOLMAR_RESOLVE(XGetWindowAttributes);

  XtAppContext app = nullptr;
  int argc = 1;
  char name[] = "volmar_dialog_test";
  char* argv[] = {name, nullptr};
  // The shell has no children to give it a size, and Xt refuses to realize a shell of zero width
  // or height.
  Arg size[2];
  XtSetArg(size[0], const_cast<char*>("width"), 100);
  XtSetArg(size[1], const_cast<char*>("height"), 100);
  Widget top = p_XtAppInitialize(&app, "VolmarTest", nullptr, 0, &argc, argv, nullptr, size, 2);
  if (!top) return "no application shell";
  p_XtRealizeWidget(top);

  // Mapping a window takes a round of events, so they are processed here until the window is
  // viewable. 500 tries with a pause of 10 ms give it about 5 seconds. XtIsRealized comes first
  // because before that there is no window to ask about.
  auto shown = [&](Widget shell) {
    for (int i = 0; i < 500; ++i) {
      while (p_XtAppPending(app)) p_XtAppProcessEvent(app, XtIMAll);
      XWindowAttributes wa{};
      if (p_XtIsRealized(shell) && p_XGetWindowAttributes(p_XtDisplay(shell), p_XtWindow(shell), &wa) &&
          wa.map_state == IsViewable)
        return true;
      usleep(10000);
    }
    return false;
  };
  auto message_of = [&](Widget box) {
    XmString xs = nullptr;
    Arg a[1];
    XtSetArg(a[0], const_cast<char*>("messageString"), &xs);
    // Motif hands out its own copy of the string here, so it is released below, as is the unparsed
    // text once it has been copied into s.
    p_XtGetValues(box, a, 1);
    if (!xs) return std::string("(none)");
    char* text = static_cast<char*>(
        p_XmStringUnparse(xs, nullptr, XmCHARSET_TEXT, XmCHARSET_TEXT, nullptr, 0, XmOUTPUT_ALL));
    std::string s = text ? text : "(none)";
    p_XtFree(text);
    p_XmStringFree(xs);
    return s;
  };

  std::string diag;
  char msgstr[200];
  int ireturn = 0;
  check_exist_msg(const_cast<char*>("in.dat"), const_cast<char*>("file"), 0, msgstr, const_cast<char*>("ERROR"), top,
                  1, &ireturn);
  // The * finds the box at any depth below top. Everything after this needs the widget, so a
  // missing one ends the scenario instead of adding to the list.
  Widget box = p_XtNameToWidget(top, "*msgBox");
  if (!box) return "no widget msgBox";
  Widget shell = p_XtParent(box);
  if (!p_XtIsManaged(box)) diag += "dialog not managed; ";
  if (!shown(shell)) diag += "dialog shell not popped up; ";
  String title = nullptr;
  Arg a[1];
  // The title belongs to the shell around the box, so it is read there; a single blank is
  // expected.
  XtSetArg(a[0], const_cast<char*>("title"), &title);
  p_XtGetValues(shell, a, 1);
  if (!title || std::strcmp(title, " ") != 0) diag += std::string("title '") + (title ? title : "(null)") + "'; ";
  if (message_of(box) != "ERROR: file in.dat not found.") diag += "message '" + message_of(box) + "'; ";
  // A button that is not managed is not displayed, so these checks tell what the user can press:
  // only OK.
  if (p_XtIsManaged(p_XmMessageBoxGetChild(box, XmDIALOG_HELP_BUTTON))) diag += "Help shown; ";
  if (p_XtIsManaged(p_XmMessageBoxGetChild(box, XmDIALOG_CANCEL_BUTTON))) diag += "Cancel shown; ";
  if (!p_XtIsManaged(p_XmMessageBoxGetChild(box, XmDIALOG_OK_BUTTON))) diag += "OK hidden; ";

  // A second report reuses the same dialog with the new text.
  check_exist_msg(const_cast<char*>("in.dat"), const_cast<char*>("file"), -2, msgstr, const_cast<char*>("ERROR"),
                  nullptr, 1, &ireturn);
  if (p_XtNameToWidget(top, "*msgBox") != box) diag += "second dialog; ";
  if (!shown(shell)) diag += "second report not shown; ";
  if (message_of(box) != "ERROR: file in.dat found but has a size of zero.")
    diag += "second message '" + message_of(box) + "'; ";
  return diag;
}

TEST(MessageDialog, CreatedOnceWithOkOnlyAndReused) {
  if (access("/usr/bin/Xvfb", X_OK) != 0) GTEST_SKIP() << "Xvfb is not installed";
  std::string display;
  pid_t xvfb = start_xvfb(display);
  ASSERT_GT(xvfb, 0) << "Xvfb did not start";
  int pfd[2];
  ASSERT_EQ(pipe(pfd), 0);
  // As with any fork here, pending output is written first so that the child does not hold a
  // second copy.
  uio::flush_all();
  std::fflush(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    close(pfd[0]);
    int devnull = open("/dev/null", O_WRONLY);
    dup2(devnull, 1);
    // Test assertions made in the child would not reach this process, so the scenario gives its
    // findings as text, which goes through the pipe. An empty text means that nothing was wrong.
    std::string diag = dialog_scenario(display);
    if (write(pfd[1], diag.data(), diag.size()) < 0) _exit(2);
    _exit(0);
  }
  // While this process held the write end, the reading loop below would never come to an end.
  close(pfd[1]);
  std::string diag;
  char buf[256];
  // Reading goes on to the end before the wait, so a long report cannot block the child on a full
  // pipe.
  for (ssize_t n; (n = read(pfd[0], buf, sizeof buf)) > 0;) diag.append(buf, static_cast<std::size_t>(n));
  close(pfd[0]);
  int ws = 0;
  waitpid(pid, &ws, 0);
  // The server is stopped before any skip or check can leave the test, so it does not outlive it.
  kill(xvfb, SIGTERM);
  waitpid(xvfb, nullptr, 0);
  if (diag == "no Motif") GTEST_SKIP() << "Motif is not installed";
  // A child ended by a signal or by an X error would also send an empty text, so the exit status
  // has to be checked as well.
  EXPECT_TRUE(WIFEXITED(ws) && WEXITSTATUS(ws) == 0);
  EXPECT_EQ(diag, "");
}

}  // namespace
#else
// The test keeps its name without the headers, so a run lists it as skipped instead of dropping it
// unnoticed.
TEST(MessageDialog, CreatedOnceWithOkOnlyAndReused) { GTEST_SKIP() << "the Motif headers are not installed"; }
#endif
