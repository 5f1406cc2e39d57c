// Program start-up and close-out. Start-up runs in a child with standard input
// from a file of answers (or a pipe); its prompts and result lines are read
// back from standard error byte for byte, the unit records from a report the
// child writes after start-up returned (exit status 99), and the locks from
// another process. Expected lines are counted by hand; USERPP from Python's
// struct.pack('<f', float(int.from_bytes(b'PRIM', 'little'))).
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "files/directories.hpp"
#include "files/fixture.hpp"
#include "files/locks.hpp"
#include "files/startup.hpp"
#include "files/units.hpp"
#include "frame/identity.hpp"
#include "support/child.hpp"
#include "volmar/files_records.h"
#include "volmar/records.h"
#include "volmar/shared_records.h"

namespace fs = std::filesystem;
namespace vf = volmar::files;

namespace {

using Report = std::map<std::string, long>;

std::string prompt_line(const char* text) { return std::string(text) + "\n"; }

// True when another process holds a lock on FILE (asked without taking one).
bool locked_elsewhere(const std::string& file) {
  const int fd = ::open(file.c_str(), O_RDONLY);
  if (fd < 0) return false;
  struct flock fl {};
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  const bool held = fcntl(fd, F_GETLK, &fl) == 0 && fl.l_type != F_UNLCK;
  ::close(fd);
  return held;
}

const std::string kInput = prompt_line(" *** Enter input filename, TTY or Q:   ");
const std::string kOutput = prompt_line(" *** Enter output filename, TTY or Q:  ");
const std::string kPunch = prompt_line(" *** Enter punch filename, TTY or Q:   ");

class Startup : public volmar_test::FileLayer {
 protected:
  void SetUp() override {
    FileLayer::SetUp();
    for (const char* d : {"sys", "oper", "mods", "grid", "reor", "locks"}) fs::create_directory(d);
    env_.set("vtq_sys_dir", path("sys"));
    env_.set("kud_fs5files", path("oper"));
    env_.set("kud_mods_dir", path("mods"));
    env_.set("kud_griddb_dir", path("grid"));
    env_.set("kud_reorder_dir", path("reor"));
    env_.set("locks_dir", path("locks"));
    env_.set("kud_files", path(""));
    env_.set("kud_level", "oper");
    env_.set("stderr_unitno", "0");
    for (const char* t : {"kud_log_output", "kud_error_output", "kud_lock_max_wait", "kud_locks_max_pass"})
      env_.unset(t);
    std::string list = "VIRN.CONTROL 33 0 0 80\n";
    for (int u : {70, 71, 72, 73, 74, 75, 76, 77, 78, 79, 88}) list += "DB" + std::to_string(u) + " " + std::to_string(u) + " 0 0 64\n";
    std::ofstream("sys/FS5FFILE") << list;
    std::ofstream("sys/FS5FLDCB") << "\n";
    std::ofstream("in.txt") << "card one\n";
    std::ofstream("out.txt") << "an old printout\n";
    old_wait_ = vf::set_lock_wait([](std::int32_t) {});  // nothing sleeps between lock attempts
  }
  void TearDown() override {
    vf::set_lock_wait(old_wait_);
    FileLayer::TearDown();
  }
  vf::LockWait old_wait_ = nullptr;

  struct Result {
    int status = -1;
    std::string err;
    Report report;
  };

  // Runs START (uprimo by default) for program PGM with ANSWERS on standard
  // input; the records go to the report when start-up returns.
  Result run(const char* pgm, const std::string& answers, void (*start)() = vf::uprimo) {
    std::ofstream(path("answers")) << answers;
    const std::string answers_path = path("answers"), report_path = path("report");
    fs::remove(report_path);
    const auto r = volmar_test::run_in_child([&] {
      const int fd = ::open(answers_path.c_str(), O_RDONLY);
      dup2(fd, 0);
      volmar::FixedText{upvrsx_.PGMNAM, 8}.assign(pgm);
      start();
      write_report(report_path);
      remove_own_temporaries();
    });
    Result res{r.status, r.err, {}};
    std::ifstream in(report_path);
    for (std::string key; in >> key;) in >> res.report[key];
    return res;
  }

  static void write_report(const std::string& file) {
    std::ofstream o(file);
    std::uint32_t pp[2];
    std::memcpy(pp, ppxctl_.USERPP, 8);
    o << "LP " << uiox_.LP << " ICD " << uiox_.ICD << " LPD " << uiox_.LPD << " LPE " << uiox_.LPE << " ICDPUN "
      << uiox_.ICDPUN << " LSYS " << uiox_.LSYS << " UIO_LP " << uio_.LP << " UIO_ICDPUN " << uio_.ICDPUN << " IN "
      << ionum_.IN << " IPR " << ionum_.IPR << " IPU " << ionum_.IPU << " UE " << updaio_.UE << " UU " << updaio_.UU
      << " SUERR " << suerrx_.IOERR << " ERRDAT " << errdat_.IOERR << " IOSDBG " << sudbgx_.IOSDBG << " IOPDBG "
      << pudbug_.IOPDBG << " KDSRCF " << dsunts_.KDSRCF << " KUPARM " << uunits_.KUPARM << " KEPARM "
      << eunit_.KEPARM << " KESTBL " << eunit_.KESTBL << " ICMPRU " << ucmdbx_.ICMPRU << " IOPCLG2 "
      << suoptx_.IOPCLG[1] << " IOGDB " << udebug_.IOGDB << " IODBUG " << fdbug_.IODBUG << " USERPP0 " << pp[0]
      << " USERPP1 " << pp[1] << " DEFN " << (std::memcmp(sudbgx_.SDBUG[0], "DEFN", 4) == 0) << " DSUNIT3380 "
      << (std::memcmp(udsatx_.DSUNIT, "3380", 4) == 0) << " IDAERP " << udaiox_.IDAERP << "\n";
  }

  // The per-process temporary files of the database directory the child made.
  static void remove_own_temporaries() {
    const std::string body = "." + volmar::frame::process_suffix();
    for (const char* n : {"TEMP.TEKOVA.02", "TEMP.BELSIM.02", "TEMP.BELSIM.89", "TEMP.QDLPROC", "TEMP.NOLK.02"})
      fs::remove(std::string("/tmp/") + n + body);
  }
};

TEST_F(Startup, ProgramsPromptsAndTheUnitRecords) {
  struct Case {
    const char* pgm;
    std::string answers;
    int status;
    std::string err;  // standard error exactly; empty: not compared
    Report want;
  };
  const std::string in_ok = "    in.txt opened on unit  59\n";
  const std::string out_ok = "    out.txt opened on unit  98\n";
  const Case cases[] = {
      {"VANTREK", "in.txt\nout.txt\n", 99, kInput + in_ok + kOutput + out_ok,
       {{"LP", 98}, {"ICD", 59}, {"LPD", 98}, {"LPE", 98}, {"ICDPUN", 0}, {"LSYS", 3}, {"IN", 59}, {"IPR", 98},
        {"IPU", 0}, {"SUERR", 98}, {"IOSDBG", 98}, {"ICMPRU", 98}, {"IOPCLG2", 1}, {"IOGDB", 98}, {"IODBUG", 98},
        {"IOPDBG", 98}, {"DSUNIT3380", 1}, {"UE", -1}}},
      // Quit at the input prompt: no further prompt, status 0.
      {"VANTREK", "Q\n", 0, kInput, {}},
      {"VANTREK", "  QUIT  \n", 0, kInput, {}},
      {"VANTREK", "quit.dat\n", 0, kInput, {}},
      // The terminal: UTR for input, UTW for output; error lines to standard error, log off.
      {"VANTREK", "\ntty\n", 99, kInput + kOutput, {{"ICD", 5}, {"LP", 6}, {"UE", 0}, {"UU", -1}}},
      {"VANTREK", "in.txt\nTTY please\n", 99, "", {{"LP", 6}}},
      {"VANTREK", "in.txt\ntty2\n", 99, kInput + in_ok + kOutput + "    tty2 opened on unit  98\n", {{"LP", 98}}},
      // A missing input file: the warning with err -1, refused with 16.
      {"VANTREK", "missing.txt\n", 16,
       kInput + "     WARNING: Cannot open file missing.txt on unit   59  err:    -1\n", {}},
      // The input file named as output is refused, not deleted (EBUSY).
      {"VANTREK", "in.txt\nin.txt\n", 16,
       kInput + in_ok + kOutput + "     WARNING: Cannot open file in.txt on unit   98  err:    16\n", {}},
      {"MOLBISK", "in.txt\nout.txt\nq\n", 0, kInput + in_ok + kOutput + out_ok + kPunch, {}},
      {"MOLBISK", "in.txt\nout.txt\npunch.txt\n", 99,
       kInput + in_ok + kOutput + out_ok + kPunch + "    punch.txt opened on unit   8\n",
       {{"ICDPUN", 8}, {"IPU", 98}, {"IOPDBG", 98}, {"IOSDBG", 98}, {"SUERR", 98}}},
      {"TAMBURO", "in.txt\nout.txt\npunch.txt\nnine.txt\n", 99,
       kInput + in_ok + kOutput + out_ok + kPunch + "    punch.txt opened on unit   8\n" +
           prompt_line(" *** Output file (unit 9), TTY or Q:") + "    nine.txt opened on unit   9\n",
       {{"ERRDAT", 98}, {"KEPARM", 96}, {"KESTBL", 97}, {"IPU", 8}}},
      {"TAMBURO", "in.txt\nout.txt\npunch.txt\nq\n", 0, "", {}},
      // KELMRIS: output on 97, the punch is LP, IOERR the error file's unit.
      {"KELMRIS", "in.txt\nout.txt\nerrors.txt\n", 99,
       kInput + in_ok + kOutput + "    out.txt opened on unit  97\n" +
           prompt_line(" *** Output error file, TTY or Q:") + "    errors.txt opened on unit   9\n" +
           "    " + path("oper") + "/KELMRIS.LOG opened on unit   8\n",
       {{"LP", 97}, {"ICDPUN", 97}, {"SUERR", 9}, {"KUPARM", 4}, {"IPU", 97}}},
      {"KELMRIS", "in.txt\nout.txt\ntty\n", 99, "", {{"SUERR", 6}}},
      // TEKOVA: USERPP as the reals of "PRIM" and "E   "; KDSRCF from the file tables.
      {"TEKOVA", "in.txt\nout.txt\npunch.txt\n", 99, "",
       {{"USERPP0", 0x4E9A92A5}, {"USERPP1", 0x4E008081}, {"KDSRCF", 33}, {"KUPARM", 4}, {"DEFN", 1}, {"IPU", 8}}},
      // NOLK: IOERR is LP after a terminal unit-9 answer, else 9.
      {"NOLK", "in.txt\nout.txt\none\neight\ntty\nn97\n", 99, "", {{"ERRDAT", 98}, {"IPU", 98}}},
      {"NOLK", "in.txt\nout.txt\none\neight\nnine\nn97\n", 99, "", {{"ERRDAT", 9}}},
      {"NOLK", "in.txt\nout.txt\none\nq\n", 0, "", {}},
      // Lower case is not the program NOLK: two prompts only.
      {"nolk", "in.txt\nout.txt\n", 99, kInput + in_ok + kOutput + out_ok, {{"IPU", 0}}},
  };
  for (const Case& c : cases) {
    std::ofstream("out.txt") << "an old printout\n";
    const Result r = run(c.pgm, c.answers, vf::uprimo);
    SCOPED_TRACE(std::string(c.pgm) + " answers " + c.answers);
    EXPECT_EQ(r.status, c.status) << r.err;
    if (!c.err.empty()) {
      EXPECT_EQ(r.err, c.err);
    }
    for (const auto& [key, value] : c.want) EXPECT_EQ(r.report.count(key) ? r.report.at(key) : -999, value) << key;
  }
  EXPECT_EQ(volmar_test::slurp("in.txt"), "card one\n");  // never deleted
}

TEST_F(Startup, FilesItOpensAndRefusals) {
  // An existing output file is replaced by a new one.
  Result r = run("VANTREK", "in.txt\nout.txt\n");
  EXPECT_EQ(r.status, 99);
  EXPECT_EQ(fs::file_size("out.txt"), 0u);
  // The temporary file of the database directory is the per-process one in /tmp.
  r = run("BELSIM", "in.txt\nout.txt\npunch.txt\n");
  EXPECT_EQ(r.status, 99) << r.err;
  EXPECT_NE(r.err.find("    /tmp/TEMP.BELSIM.89."), std::string::npos) << r.err;
  EXPECT_NE(r.err.find(" opened on unit  89\n"), std::string::npos);
  // NOLK opens its database units from the file tables.
  r = run("NOLK", "in.txt\nout.txt\none\neight\nnine\nn97\n");
  EXPECT_EQ(r.status, 99) << r.err;
  EXPECT_TRUE(fs::exists("oper/DB70") && fs::exists("oper/DB88"));

  // A fixed file that cannot be opened (a directory stands at its name) refuses with 16.
  fs::create_directory("oper/KELMRIS.LOG");
  r = run("KELMRIS", "in.txt\nout.txt\nerrors.txt\n");
  EXPECT_EQ(r.status, 16);
  EXPECT_NE(r.err.find("     WARNING: Cannot open file " + path("oper") + "/KELMRIS.LOG on unit    8  err:"),
            std::string::npos) << r.err;
  fs::remove("oper/KELMRIS.LOG");

  // A missing global directory: no prompt, status 16.
  env_.set("vtq_sys_dir", path("nowhere"));
  r = run("VANTREK", "in.txt\nout.txt\n");
  EXPECT_EQ(r.status, 16);
  EXPECT_EQ(r.err.find("Enter input"), std::string::npos);
  env_.set("vtq_sys_dir", path("sys"));

  // No lock directory: STOP 16 before anything is opened.
  env_.unset("locks_dir");
  r = run("VANTREK", "in.txt\nout.txt\n");
  EXPECT_EQ(r.status, 16);
  EXPECT_NE(r.err.find("STOP 16"), std::string::npos);
  EXPECT_EQ(r.err.find("Enter input"), std::string::npos);
  env_.set("locks_dir", path("locks"));

  // End of standard input at a prompt: the unit service's end-of-file.
  r = run("VANTREK", "");
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err.substr(0, kInput.size()), kInput);
  EXPECT_GT(r.err.size(), kInput.size());

  // The record viewer: output on unit 6, quit at the punch prompt is STOP 32.
  r = run("GRAVILON", "in.txt\ntty\nq\n", vf::uprimo_look);
  EXPECT_EQ(r.status, 32);
  EXPECT_EQ(r.err.substr(0, 40), prompt_line(" *** Enter input filename, TTY, or Q:  "));
  EXPECT_NE(r.err.find(" *** Enter output filename, TTY, or Q: \n"), std::string::npos);
  EXPECT_NE(r.err.find(" *** Enter punch filename, TTY, or Q:  \n"), std::string::npos);
  EXPECT_NE(r.err.find("STOP 32"), std::string::npos);
  r = run("GRAVILON", "in.txt\ntty\npunch.txt\n", vf::uprimo_look);
  EXPECT_EQ(r.status, 99) << r.err;
  EXPECT_EQ(r.report["LP"], 6);
  EXPECT_EQ(r.report["ICDPUN"], 8);
  EXPECT_EQ(r.report["LPE"], 6);
  EXPECT_EQ(r.report["IDAERP"], 1);
}

TEST_F(Startup, PromptRoutinesForAClient) {
  // uprimt classifies a name without a prompt: quit gives -1.
  struct Case { const char* name; int avun, want; };
  const Case cases[] = {{"q", 40, -1}, {"QUIT", 40, -1}, {"tty", 40, 6}, {"made.txt", 40, 40}, {"nodir/x.txt", 41, -1}};
  updaio_.UW = -1;  // no prompt lines
  updaio_.UTW = 6;
  for (const Case& c : cases) {
    std::string field(128, ' ');
    field.replace(0, std::strlen(c.name), c.name);
    std::int32_t iun = 0;
    vf::uprimt(field, "F", c.avun, iun);
    EXPECT_EQ(iun, c.want) << c.name;
  }
  EXPECT_TRUE(fs::exists("made.txt"));
  std::int32_t ic = 0;
  vf::upclos(40, " ", ic);
}

// While start-up waits at a prompt the program's locks are held, as another
// process sees them; close-out releases them before the program ends.
TEST_F(Startup, LocksHeldFromStartUpToCloseOut) {
  std::int32_t kond = 0;
  const std::string lock = path("locks") + "/" + vf::kud_lock_name("PDB", kond);
  ASSERT_EQ(kond, 0);
  int answers[2], done[2], go_on[2];
  ASSERT_EQ(pipe(answers), 0);
  ASSERT_EQ(pipe(done), 0);
  ASSERT_EQ(pipe(go_on), 0);
  uio::flush_all();
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(answers[0], 0);
    const int out = ::open("/dev/null", O_WRONLY);
    dup2(out, 2);
    volmar::FixedText{upvrsx_.PGMNAM, 8}.assign("VANTREK");
    vf::uprimo();
    vf::uprimc();
    char c = 'x';
    if (write(done[1], &c, 1) != 1 || read(go_on[0], &c, 1) != 1) _exit(3);
    _exit(0);
  }
  // Held while the child waits for its answers.
  bool held = false;
  for (int i = 0; i < 5000 && !held; ++i) {
    held = locked_elsewhere(lock);
    if (!held) usleep(1000);
  }
  EXPECT_TRUE(held);
  const std::string text = "in.txt\nout.txt\n";
  ASSERT_EQ(write(answers[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
  char c = 0;
  ASSERT_EQ(read(done[0], &c, 1), 1);
  EXPECT_FALSE(locked_elsewhere(lock));  // released by close-out, the child still running
  ASSERT_EQ(write(go_on[1], &c, 1), 1);
  int ws = 0;
  waitpid(pid, &ws, 0);
  EXPECT_TRUE(WIFEXITED(ws) && WEXITSTATUS(ws) == 0);
  for (int fd : {answers[0], answers[1], done[0], done[1], go_on[0], go_on[1]}) close(fd);
}

TEST_F(Startup, CloseOutByProgram) {
  // NOLK closes its sixteen units, opened or not; unit 1 as ICD stays open.
  struct Case { const char* pgm; std::vector<int> open, closed, kept; int icd; };
  const Case cases[] = {
      {"NOLK", {1, 8, 9, 70, 79, 88, 30}, {8, 9, 70, 79, 88}, {1, 30}, 1},
      {"TEKOVA", {2, 31, 32}, {2, 31, 32}, {}, 31},
      {"ANYOTHER", {31, 32, 2}, {31, 32}, {2}, 31},
  };
  for (const Case& c : cases) {
    for (int u : c.open) {
      std::int32_t ic = 0;
      vf::upopen(u, "unit" + std::to_string(u) + ".txt", 0, "F", ic);
      ASSERT_EQ(ic, 0) << u;
    }
    volmar::FixedText{upvrsx_.PGMNAM, 8}.assign(c.pgm);
    uiox_ = {32, c.icd, 32, 32, 0, 3};
    vf::uprimc();
    for (int u : c.closed) {
      uio::UnitInfo ui;
      uio::inquire(u, ui);
      EXPECT_FALSE(ui.opened) << c.pgm << " " << u;
    }
    for (int u : c.kept) {
      uio::UnitInfo ui;
      uio::inquire(u, ui);
      EXPECT_TRUE(ui.opened) << c.pgm << " " << u;
      std::int32_t ic = 0;
      vf::upclos(u, " ", ic);
    }
  }
}

}  // namespace
