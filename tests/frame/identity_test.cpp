// Program identity, version banner, parameter string and process facts.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "frame/identity.hpp"
#include "platform/uio.hpp"
#include "support/child.hpp"
#include "support/env.hpp"
#include "support/temp_dir.hpp"
#include "volmar/identity.h"
#include "volmar/records.h"

namespace fs = std::filesystem;
namespace vf = volmar::frame;

namespace {

// Copied during static initialization, before gtest runs a test body, so these hold the records as
// they were before a test wrote to them.
const volmar_upvrsx kInitialIdentity = upvrsx_;
const volmar_ucmdbx kInitialTrace = ucmdbx_;
const volmar_upagex kInitialPages = upagex_;

using volmar_test::ScopedEnv;

// The tests write process-wide records and open numbered units, so one test could change the
// result of the next. gtest runs TearDown even when a failed ASSERT leaves a body early, which
// makes it the right place to put the records back.
class Identity : public ::testing::Test {
 protected:
  void TearDown() override {
    upvrsx_ = kInitialIdentity;
    ucmdbx_ = kInitialTrace;
    upagex_ = kInitialPages;
    uio::reset_for_tests();
  }
};

// The pid is zero-filled to five columns and the host id to ten, with a dot between. A longer
// number widens its field instead of being cut. -42 is right-aligned behind seven fill columns,
// and all seven become zeros, which gives 0000000-42.
TEST_F(Identity, ProcessSuffixZeroFillsBothNumbers) {
  struct Case {
    std::int32_t pid, host;
    const char* want;
  };
  const Case cases[] = {
      {123, 7, "00123.0000000007"},
      {12, -42, "00012.0000000-42"},  // the sign stays where right-alignment put it
      {123456, 305419896, "123456.0305419896"},
      {1, -1465384703, "00001.-1465384703"},  // eleven columns, written whole
      {99999, 2147483647, "99999.2147483647"},
      {5, INT32_MIN, "00005.-2147483648"},
  };
  for (const Case& c : cases) EXPECT_EQ(vf::process_suffix(c.pid, c.host), c.want);
}

TEST_F(Identity, HostIdIsTheSigned32BitValueOfHostid) {
  FILE* p = popen("hostid 2>/dev/null", "r");
  ASSERT_NE(p, nullptr);
  char buf[64] = {};
  // popen starts a shell, so it succeeds even when the command does not exist. The missing command
  // shows up here as an empty pipe, and the test is skipped instead of failing.
  bool got = std::fgets(buf, sizeof buf, p) != nullptr;
  pclose(p);
  if (!got) GTEST_SKIP() << "no hostid command";
  // The command prints hexadecimal without a sign. Going through 32 unsigned bits and then to
  // signed makes a set top bit negative: fffffffe becomes -2, not 4294967294.
  std::uint32_t hex = static_cast<std::uint32_t>(std::strtoul(buf, nullptr, 16));
  std::int32_t want = static_cast<std::int32_t>(hex);
  std::int32_t h = 0;
  // One entry stores through a pointer and the other returns the value; both must agree with the
  // command.
  gethostid2_(&h);
  EXPECT_EQ(h, want);
  EXPECT_EQ(vf::gethostid2(), want);
}

// Each comparison passes an explicit length, because the padding blanks count and a filled field
// has no room for a NUL. The nine-character date loses its x, and the eleven-character name keeps
// eight characters.
TEST_F(Identity, SetIdentityCutsAndPadsToTheFixedWidths) {
  vf::set_upvrsx("1.2", "12/21/26x", "NAMETOOLONG", 7, "GNU", "VADI");
  EXPECT_EQ(std::string(upvrsx_.PGMVRN, 10), "1.2       ");
  EXPECT_EQ(std::string(upvrsx_.PGMVRD, 8), "12/21/26");
  EXPECT_EQ(std::string(upvrsx_.PGMNAM, 8), "NAMETOOL");
  EXPECT_EQ(upvrsx_.MPGMRG, 7);
  EXPECT_EQ(std::string(upvrsx_.PGMCMP, 4), "GNU ");
  EXPECT_EQ(std::string(upvrsx_.PGMSYS, 4), "VADI");
}

TEST_F(Identity, VersionArgumentPrintsTheBannerAndEnds) {
  struct Case {
    const char* arg;  // nullptr: no argument
    bool banner;
  };
  const Case cases[] = {
      {"-version", true}, {"-VERSIONXYZ", true}, {"-Version", false}, {"-versio", false}, {nullptr, false},
  };
  // Eight leading characters decide, in all lower or all upper case: -VERSIONXYZ matches, the
  // mixed-case -Version does not, and -versio is one character short.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arg ? c.arg : "(none)");
    // A matching argument ends the process, so each row needs its own child. Status 0 means argver
    // ended it, and 99 means control came back from the call.
    volmar_test::ChildResult r = volmar_test::run_in_child([&] {
      vf::set_upvrsx("1.2.3", "12/21/26", "TESTPGM", 0, "GNU", "UTIL");
      char prog[] = "prog";
      char* argv[] = {prog, const_cast<char*>(c.arg), nullptr};
      // The count must match the row: with no argument the vector holds only the program name,
      // followed by nulls.
      uio::set_command_line(c.arg ? 2 : 1, argv);
      vf::argver();
    });
    if (c.banner) {
      EXPECT_EQ(r.status, 0);
      EXPECT_EQ(r.out, "    Program:  TESTPGM     Version:  1.2.3         Date:  12/21/26\n");
      EXPECT_EQ(r.err, "");  // no STOP line
    } else {
      EXPECT_EQ(r.status, 99);  // argver returned
      EXPECT_EQ(r.out, "");
    }
  }
}

// The reported length is the text length or the field width, whichever is smaller. The KELMRIS
// text has 14 characters, so width 20 reports 14 and adds six blanks, while width 3 reports 3.
TEST_F(Identity, ParameterStringByProgramName) {
  struct Case {
    const char* program;
    std::size_t width;
    const char* want;
    std::int32_t length;
  };
  const Case cases[] = {
      {"KELMRIS", 20, "CHNG  OLD  NEW      ", 14},
      {"KELMRIS", 3, "CHN", 3},
      {"GENSTORE", 8, "NEW     ", 3},
      {"TEKOVA", 6, "      ", 0},
  };
  for (const Case& c : cases) {
    vf::set_upvrsx("1", "1", c.program, 0, "GNU", "UTIL");
    // The x fill and the -1 show that every column and the length are written, even for TEKOVA,
    // whose text is blank.
    std::string parm(c.width, 'x');
    std::int32_t lparm = -1;
    parmf_(&lparm, parm.data(), parm.size());
    EXPECT_EQ(parm, c.want) << c.program;
    EXPECT_EQ(lparm, c.length) << c.program;
  }
}

TEST_F(Identity, ParameterStringTraceFromLevelOne) {
  char tmpl[] = "/tmp/volmar_ugtprm_XXXXXX";
  // mkstemp is used only to get a unique file name. The descriptor is closed because the unit
  // opens the file again by name.
  const int fd = mkstemp(tmpl);
  ASSERT_GE(fd, 0);
  close(fd);
  ASSERT_EQ(uio::open(11, uio::OpenSpec{tmpl, uio::Status::Replace}), uio::kOk);
  // Trace lines go to the unit number held in this record, so pointing it at unit 11 sends them to
  // the temporary file.
  ucmdbx_.ICMPRU = 11;
  vf::set_upvrsx("1", "1", "GENSTORE", 0, "GNU", "UTIL");
  std::string field(8, 'x');
  std::int32_t length = 0;
  ucmdbx_.ICMTRC = 0;
  ugtprm_(&length, field.data(), field.size());
  ucmdbx_.ICMTRC = 1;
  ugtprm_(&length, field.data(), field.size());
  EXPECT_EQ(field, "NEW     ");
  EXPECT_EQ(length, 3);
  // Closed before the file is read back, so that lines still buffered are in it.
  uio::close(11);
  std::ifstream in(tmpl);
  std::vector<std::string> ours;
  for (std::string l; std::getline(in, l);)
    if (l.find("UGTPRM") != std::string::npos) ours.push_back(l);
  // Comparing the whole vector also checks the count: one line from the call at level 1 and none
  // from the call at level 0.
  EXPECT_EQ(ours, std::vector<std::string>{" EXIT UGTPRM - LPMFLD=           3  PMFLD=NEW     "});
  unlink(tmpl);
}

TEST_F(Identity, SuffixGoesBeforeTheExtensionOfTheBaseName) {
  volmar_test::TempDir tmp("volmar_usufit_");
  ASSERT_TRUE(tmp.ok());
  const std::string dir = tmp.str();
  struct Case {
    const char* file;
    const char* suffix;
    std::string want;  // after the directory
  };
  const Case cases[] = {
      {"flow.dat", "_a", "flow_a.dat"},
      {".cfg.old", "_a", ".cfg_a.old"},  // a leading dot is not the extension
      {"README", "_a", "README_a"},
      {"flow.dat", "  _b  ", "flow_b.dat"},  // the suffix without its blanks
      {"flow.dat", "", "flow.dat"},
      {"my file.dat", "_a", "my file_a.dat"},  // blanks inside the base name are kept
      {"f.x", "0123456789012345678901234567890123456789", "f01234567890123456789012345678901.x"},
  };
  // The name comes from the file connected to the unit, so each row opens a real file first. In
  // the last row the forty-character suffix is cut to 32 characters before it is inserted.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string name = dir + "/" + c.file;
    ASSERT_EQ(uio::open(21, uio::OpenSpec{name, uio::Status::Replace}), uio::kOk);
    std::string out(128, '?');
    std::int32_t istat = 5;
    vf::usufit(21, c.suffix, {out.data(), out.size()}, istat);
    EXPECT_EQ(istat, 0);
    std::string want = dir + "/" + c.want;
    // The result is blank-filled to the full 128 columns and carries no NUL, so the expected text
    // is padded the same way.
    want.resize(128, ' ');
    EXPECT_EQ(out, want);
    uio::close(21, uio::Dispose::Delete);
  }
  // A unit that is not open gives a blank name; a scratch file has no base name.
  std::string out(16, '?');
  // The preset 5 shows that the status is written in both cases. Status 0 alone does not prove
  // that a name was found: an unopened unit also gives 0, with a blank name, while the scratch
  // file gives -1.
  std::int32_t istat = 5;
  vf::usufit(22, "_a", {out.data(), out.size()}, istat);
  EXPECT_EQ(istat, 0);
  EXPECT_EQ(out, std::string(16, ' '));
  ASSERT_EQ(uio::open(22, uio::OpenSpec{"", uio::Status::Scratch}), uio::kOk);
  out.assign(16, '?');
  vf::usufit(22, "_a", {out.data(), out.size()}, istat);
  EXPECT_EQ(istat, -1);
  EXPECT_EQ(out, std::string(16, ' '));
  uio::close(22);
  fs::remove_all(dir);
}

TEST_F(Identity, EnvironmentKeepsItsOwnCopy) {
  ScopedEnv guard("VOLMAR_ID_TEST", nullptr);
  char text[] = "VOLMAR_ID_TEST=first";
  EXPECT_EQ(putenv_(text), 0);
  // The C library's putenv keeps the caller's pointer, so this overwrite would change the
  // environment if the text were not copied first. Both values have five letters, so the new text
  // fits the array.
  std::strcpy(text, "VOLMAR_ID_TEST=other");  // the caller reuses its text
  ASSERT_NE(std::getenv("VOLMAR_ID_TEST"), nullptr);
  EXPECT_STREQ(std::getenv("VOLMAR_ID_TEST"), "first");
  EXPECT_EQ(putenv_("VOLMAR_ID_TEST=second"), 0);
  EXPECT_STREQ(std::getenv("VOLMAR_ID_TEST"), "second");
  // glibc's putenv takes a string without an equals sign as a request to remove the variable; this
  // entry reports an error instead.
  EXPECT_NE(putenv_("NO_EQUALS_SIGN"), 0);
}

TEST_F(Identity, ShellCommandGivesTheShellsStatus) {
  // The result is a wait status, not an exit code. On Linux exit 3 arrives as 768, so it has to be
  // unpacked with the wait macros.
  int st = system_("exit 3");
  ASSERT_TRUE(WIFEXITED(st));
  EXPECT_EQ(WEXITSTATUS(st), 3);
}

// The size argument includes the NUL, and the reported length counts the characters stored, not
// those of the full value. Six bytes hold /home and its NUL, so the length is 5 although HOME has
// 16 characters.
TEST_F(Identity, DirectoriesAreCutToTheCallersText) {
  ScopedEnv home("HOME", "/home/forecaster");
  ScopedEnv pwd("PWD", nullptr);
  char big[64], small[6];
  int length = -1;
  gethomedirectory(big, &length, sizeof big);
  EXPECT_STREQ(big, "/home/forecaster");
  EXPECT_EQ(length, 16);
  gethomedirectory(small, &length, sizeof small);
  EXPECT_STREQ(small, "/home");
  EXPECT_EQ(length, 5);
  // With PWD unset the answer is empty with length 0; the working directory is not looked up in
  // another way.
  get_pwd(big, &length, sizeof big);
  EXPECT_STREQ(big, "");
  EXPECT_EQ(length, 0);
  {
    ScopedEnv no_home("HOME", nullptr);
    gethomedirectory(big, &length, sizeof big);
    EXPECT_STREQ(big, "");
    EXPECT_EQ(length, 0);
  }
}

TEST_F(Identity, ProgramPathAndVersionTexts) {
  volmar_test::ChildResult r = volmar_test::run_in_child([] {
    char path[8];
    get_prog_pathname("/opt/bin/tekova", path, 1, 16, sizeof path);
    char version[128];
    get_prog_version("TEKOVA", version, 1, 7, sizeof version);
    // A zero flag leaves out the Program line but not the warning. This call overwrites the TEKOVA
    // text, so the bracketed line shows the fallback.
    get_prog_version("NOSUCH", version, 0, 7, sizeof version);
    uio::print_out(std::string("[") + version + "]\n");
  });
  EXPECT_EQ(r.status, 99);
  std::string label = r.out.substr(0, r.out.find('\n'));
  EXPECT_EQ(label, "Program pathname is /opt/bi.");  // cut to the caller's 8 bytes
  EXPECT_NE(r.out.find("\nProgram TEKOVA (Version:  "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find(" 03/20/07)\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\nWarning: Default version information not available for program NOSUCH.\n"
                       "[? no version information ?]\n"),
            std::string::npos)
      << r.out;
}

TEST_F(Identity, DatabaseVersionUpToTheLastDigit) {
  struct Case {
    const char* db;
    int room;
    const char* want;
    int istat;
    const char* line;
  };
  const Case cases[] = {
      {"flow27x", 21, "flow27", 0, "NOTE: db_ver (flow27) obtained from db_name (flow27x).\n"},
      {"flow27x", 4, "w27", 0, "NOTE: db_ver (w27) obtained from db_name (flow27x).\n"},
      {"flow", 21, "", 1, "WARNING in get_db_version: cannot apps_default get db_ver from flow.\n"},
  };
  // The name is cut after its last digit, and if it is still too long its tail is kept: flow27 in
  // four bytes becomes w27 plus the NUL. A name without digits gives status 1.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.db);
    volmar_test::ChildResult r = volmar_test::run_in_child([&] {
      char version[32];
      // Filled with question marks so that a missing NUL would show in the printed text, also in
      // the row that fails.
      std::memset(version, '?', sizeof version);
      int istat = -1;
      get_db_version("db_ver", 0, c.db, version, c.room, 0, 0, &istat);
      uio::print_out(std::string(version) + "|" + std::to_string(istat) + "\n");
    });
    EXPECT_EQ(r.out, std::string(c.line) + c.want + "|" + std::to_string(c.istat) + "\n");
  }
}

TEST_F(Identity, MidnightSecondsCarryFieldsOverLikeMktime) {
  struct Case {
    int y, m, d;
    long want;  // GNU date -d 'TZ="America/New_York" <date> 00:00' +%s
  };
  // The zone offset has to follow the date. Midnight on March 11 is still five hours behind UTC,
  // while April 10 and November 4 are four hours behind. Day 100 of January runs past 31 + 28 + 31
  // = 90 days and lands on April 10.
  const Case cases[] = {
      {2007, 3, 11, 1173589200},   // the night daylight saving begins
      {2007, 1, 100, 1176177600},  // 2007-04-10
      {2007, 13, 1, 1199163600},   // 2008-01-01
      {2007, 2, 0, 1170219600},    // 2007-01-31
      {2007, 0, 1, 1164949200},    // 2006-12-01
      {2007, 1, -1, 1167454800},   // 2006-12-30
      {2007, 11, 4, 1194148800},   // the day daylight saving ends
  };
  {
    ScopedEnv tz("TZ", "America/New_York");
    tzset();
    for (const Case& c : cases)
      EXPECT_EQ(get_time_secs(c.y, c.m, c.d), c.want) << c.y << "-" << c.m << "-" << c.d;
  }
  // The guard's scope has ended, so the C library must read the zone again before later tests use
  // local time.
  tzset();
}

TEST_F(Identity, PlaceholdersOnlyClearTheirStatus) {
  std::int32_t s[10];
  // Each call gets its own element, so an entry that leaves its status alone shows up as a 99. The
  // numbers after each status pointer are text lengths, one per text argument.
  for (auto& v : s) v = 99;
  const std::int32_t i = 1;
  const double r = 0;
  const char t[] = "XXXXXXXX";
  pdendq_("ENQ ", &s[0], 4);
  ualcdb_(t, t, &i, t, t, &s[1], 4, 8, 8, 8);
  uddst_(t, &i, &s[2], 8);
  uddtbl_(&i, &i, t, &i, &i, &i, &i, &s[3], 8);
  udsal3_(&i, t, t, t, &i, &i, t, &i, &i, &s[4], 8, 8, 8, 8);
  ugtres_(&i, &i, &i, &i, &i, &i, &i, &i, &i, &r, &i, &s[5]);
  uprdsa_(t, &i, t, &i, &i, &s[6], 8, 8);
  uprdsn_(t, &i, t, &i, &i, &s[7], 8, 8);
  uprmpt_(&i, &s[8]);
  w3ak18_(t, t, &i, &s[9], 8, 8);
  for (auto v : s) EXPECT_EQ(v, 0);
}

}  // namespace
