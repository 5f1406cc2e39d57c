// The SHEF filter program `lorvat`, run as a child process in a temporary
// directory: options, files, refusals, the listing, the help text and the
// exit status.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "support/files.hpp"
#include "support/temp_dir.hpp"

namespace {

using volmar_test::slurp;

struct Outcome {
  int status = -1;
  std::string out, err;
};

class Lorvat : public ::testing::Test {
 protected:
  void SetUp() override {
    write("SHEFPARM", slurp(std::string(VOLMAR_TEST_DATA) + "/SHEFPARM"));
    write("msgs", ".A STN1 0815 Z DH08/HG 1.5/HP 2\n.A STN2 0815 Z DH08/HG X\n");
  }
  std::string path(const std::string& name) const { return (dir_ / name).string(); }
  void write(const std::string& name, const std::string& bytes) const {
    std::ofstream(path(name), std::ios::binary) << bytes;
  }
  std::string read(const std::string& name) const { return slurp(path(name)); }
  bool exists(const std::string& name) const { return access(path(name).c_str(), F_OK) == 0; }

  // Runs lorvat with `args` in the test directory; standard input from the
  // file `in` (or /dev/null), standard output and error on files. `env`
  // adds variables; `close_stderr` runs it with standard error closed.
  Outcome run(const std::vector<std::string>& args, const std::string& in = "",
          const std::map<std::string, std::string>& env = {}, bool close_stderr = false) {
    const std::string out = path(".stdout"), err = path(".stderr");
    pid_t pid = fork();
    if (pid == 0) {
      if (chdir(dir_.str().c_str()) != 0) _exit(98);
      const int fin = open(in.empty() ? "/dev/null" : path(in).c_str(), O_RDONLY);
      const int fout = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      const int ferr = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      dup2(fin, 0);
      dup2(fout, 1);
      dup2(ferr, 2);
      if (close_stderr) close(2);
      unsetenv("stderr_unitno");
      unsetenv("vtq_sys_dir");
      setenv("APPS_DEFAULTS", "/nonexistent", 1);
      setenv("APPS_DEFAULTS_SITE", "/nonexistent", 1);
      setenv("APPS_DEFAULTS_USER", "/nonexistent", 1);
      for (const auto& [k, v] : env) setenv(k.c_str(), v.c_str(), 1);
      std::vector<char*> argv;
      const std::string prog = std::string(VOLMAR_BUILD_DIR) + "/lorvat";
      argv.push_back(const_cast<char*>(prog.c_str()));
      for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      execv(prog.c_str(), argv.data());
      _exit(97);
    }
    int ws = 0;
    waitpid(pid, &ws, 0);
    Outcome r;
    r.status = WIFEXITED(ws) ? WEXITSTATUS(ws) : -WTERMSIG(ws);
    r.out = slurp(out);
    r.err = slurp(err);
    unlink(out.c_str());
    unlink(err.c_str());
    return r;
  }

  volmar_test::TempDir dir_{"volmar_lorvat_"};
};

const std::string kLine1 =
    "STN1      2026-08-15 08:00:00  0000-00-00 00:00:00  HGIRZZ          1.5000 Z   -1.000  0000 0 0            \" \"\n";
const std::string kLine2 =
    "STN1      2026-08-15 08:00:00  0000-00-00 00:00:00  HPIRZZ          2.0000 Z   -1.000  0000 0 0            \" \"\n";
const std::string kErrorLines =
    " .A STN2 0815 Z DH08/HG X   (line       2)\n"
    "                        ?\n"
    "  ** ERROR 37 ** No value given after parameter code and before slash or eol\n";
const std::string kSummary =
    "\n"
    "    NUMBER OF WARNINGS  ....       0\n"
    "    NUMBER OF ERRORS  ......       1\n"
    "\n"
    "    TOTAL NUMBER OF LINES ..       2\n";

TEST_F(Lorvat, StandardStreamsAndNamedFiles) {
  // No arguments: standard input to standard output; the header, the
  // messages, the summary, the version line and the listing (the parameter
  // file only) on standard error.
  const Outcome piped = run({}, "msgs");
  EXPECT_EQ(piped.status, 0);
  EXPECT_EQ(piped.out, kLine1 + kLine2);
  const std::string head =
      "STATION   OBSERVATION-DATE/TM  CREATION-DATE/TIME   PARM-CD     DATA-VALUE Q  PROB-CD DURTN R T  "
      "GROUP-NM  QUOTE\n"
      "aaaaaaaa  yyyy mm dd hh nn ss  yyyy mm dd hh nn ss  pedtsep     rrrrr.dddd a  rrr.ddd iiiii i i  "
      "aaaaaaaa  \"aa...\"\n\n" +
      kErrorLines + kSummary + "    (parsing routines: ";
  EXPECT_EQ(piped.err.substr(0, head.size()), head);
  const std::string tail = ")\n\n  shefparm file used:  SHEFPARM\n\n";
  ASSERT_GT(piped.err.size(), head.size() + tail.size());
  EXPECT_EQ(piped.err.substr(piped.err.size() - tail.size()), tail);

  // Named files, an existing output replaced; the listing on both units.
  write("out", "old contents\n");
  const Outcome named = run({"msgs", "out", "err"});
  EXPECT_EQ(named.status, 0);
  EXPECT_EQ(named.out, "");
  EXPECT_EQ(read("out"), kLine1 + kLine2);
  const std::string listing = "\n  shefparm file used:  SHEFPARM\n     Input file used:  msgs\n"
                              " Output file created:  out\n  Error file created:  err\n\n";
  EXPECT_EQ(named.err, listing);
  const std::string err = read("err");
  EXPECT_EQ(err.substr(0, kErrorLines.size() + kSummary.size()), kErrorLines + kSummary);
  EXPECT_EQ(err.substr(err.size() - listing.size()), listing);
}

TEST_F(Lorvat, OptionsPickTheForm) {
  struct Case {
    std::vector<std::string> args;
    char form;  // '1' one line, '2' two lines, 'B' binary, 'H' help
  };
  const Case cases[] = {
      {{"-b", "msgs", "out"}, 'B'}, {{"-B", "msgs", "out"}, 'B'}, {{"-b", "msgs"}, '1'},
      {{"-x", "msgs", "out"}, '1'}, {{"-", "msgs", "out"}, '1'},  {{"-1", "-2", "msgs", "out"}, '2'},
      {{"msgs", "-2", "out"}, '2'},  // every dash argument is an option
      {{"-2", "-h"}, 'H'},          {{"-h", "-2", "msgs", "out"}, '2'},
  };
  for (const auto& c : cases) {
    unlink(path("out").c_str());
    const Outcome r = run(c.args);
    EXPECT_EQ(r.status, 0) << c.args[0];
    const std::string got = exists("out") ? read("out") : r.out;
    switch (c.form) {
      case '1': EXPECT_EQ(got, kLine1 + kLine2) << c.args[0]; break;
      case '2':
        EXPECT_EQ(got, "STN1    2026 815 8 0 0    0 0 0 0 0 0 HG RZZ     1.500 Z -1.00    0 0         0\n"
                       "STN1    2026 815 8 0 0    0 0 0 0 0 0 HP RZZ     2.000 Z -1.00    0 0         0\n")
            << c.args[0];
        break;
      case 'B': EXPECT_EQ(got.size(), 2u * (8 + 208)) << c.args[0]; break;  // two records with their markers
      case 'H': EXPECT_EQ(r.out, slurp(std::string(VOLMAR_TEST_DATA) + "/lorvat_help.txt")); break;
    }
  }
}

TEST_F(Lorvat, BinaryRecordsReadWithPythonStruct) {
  ASSERT_EQ(run({"-b", "msgs", "out"}).status, 0);
  write("unpack.py",
        "import struct,sys\n"
        "d=open(sys.argv[1],'rb').read()\n"
        "while d:\n"
        " n=struct.unpack('<i',d[:4])[0]; r=d[4:4+n]; d=d[8+n:]\n"
        " print(n,r[:8].decode(),*struct.unpack('<6i',r[8:32]),*struct.unpack('<6i',r[32:56]),"
        "struct.unpack('<i',r[64:68])[0],struct.unpack('<f',r[80:84])[0],struct.unpack('<d',r[84:92])[0],"
        "r[92:93].decode(),r[112:120].decode())\n");
  std::string got;
  if (FILE* p = popen(("python3 " + path("unpack.py") + " " + path("out")).c_str(), "r")) {
    char buf[4096];
    for (std::size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) got.append(buf, n);
    EXPECT_EQ(pclose(p), 0);
  }
  EXPECT_EQ(got,
            "208 STN1     2026 8 15 8 0 0 0 0 0 0 0 0 0 -1.0 1.5 Z HGIRZZ  \n"
            "208 STN1     2026 8 15 8 0 0 0 0 0 0 0 0 0 -1.0 2.0 Z HPIRZZ  \n");
}

TEST_F(Lorvat, FilesThatCannotBeOpenedOrWouldBeOverwritten) {
  auto abort_lines = [](const char* status, const char* what, const std::string& name) {
    std::string padded = name;
    if (padded.size() < 128) padded.resize(128, ' ');
    return std::string("ABORT: (") + status + ") cannot " + what + "\n file: " + padded + "\n";
  };
  const Outcome missing = run({"nothere", "out"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.err, abort_lines("    -1", "open input file!", "nothere"));
  EXPECT_FALSE(exists("out"));

  // The output or error name reaching the input or the output: refused, nothing deleted.
  symlink("msgs", path("link").c_str());
  link(path("msgs").c_str(), path("hard").c_str());
  const std::string input = read("msgs");
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"msgs", "msgs"}, {"msgs", "link"}, {"msgs", "hard"}, {"msgs", "out", "out"},
        {"msgs", "out", "SHEFPARM"}}) {
    const Outcome r = run(args);
    EXPECT_EQ(r.status, 1) << args[1];
    EXPECT_NE(r.err.find("ABORT: (    87) cannot open "), std::string::npos) << r.err;
    EXPECT_EQ(read("msgs"), input);
  }
  EXPECT_FALSE(slurp(path("SHEFPARM")).empty());

  // A link at an output name that reaches another file: the link is replaced, its target kept.
  write("target", "keep me\n");
  symlink("target", path("outlink").c_str());
  EXPECT_EQ(run({"msgs", "outlink"}).status, 0);
  EXPECT_EQ(read("target"), "keep me\n");
  EXPECT_EQ(read("outlink"), kLine1 + kLine2);

  // A FIFO as the error file is written as it stands; /dev/null works as output.
  ASSERT_EQ(mkfifo(path("fifo").c_str(), 0600), 0);
  pid_t reader = fork();
  if (reader == 0) {
    std::ofstream(path("fromfifo")) << slurp(path("fifo"));
    _exit(0);
  }
  const Outcome fifo = run({"msgs", "/dev/null", "fifo"});
  waitpid(reader, nullptr, 0);
  EXPECT_EQ(fifo.status, 0);
  EXPECT_EQ(read("fromfifo").substr(0, kErrorLines.size()), kErrorLines);

  // A name over 128 characters is never cut.
  const std::string longname(129, 'n');
  const Outcome toolong = run({"msgs", longname});
  EXPECT_EQ(toolong.status, 1);
  EXPECT_EQ(toolong.err, abort_lines("    36", "open output file!", longname));
}

TEST_F(Lorvat, ParameterFileAndStandardErrorUnit) {
  // Through vtq_sys_dir, and missing altogether (nothing runs, nothing printed).
  ASSERT_EQ(mkdir(path("sys").c_str(), 0700), 0);
  rename(path("SHEFPARM").c_str(), path("sys/SHEFPARM").c_str());
  const Outcome via = run({"msgs", "out"}, "", {{"vtq_sys_dir", path("sys")}});
  EXPECT_EQ(via.status, 0);
  EXPECT_EQ(read("out"), kLine1 + kLine2);
  EXPECT_NE(via.err.find("  shefparm file used:  " + path("sys") + "/SHEFPARM\n"), std::string::npos) << via.err;
  const Outcome none = run({"msgs", "out2"});
  EXPECT_EQ(none.status, 1);
  EXPECT_EQ(none.err, "");
  EXPECT_FALSE(exists("out2"));
  rename(path("sys/SHEFPARM").c_str(), path("SHEFPARM").c_str());

  // The standard-error unit from stderr_unitno: whichever unit it names
  // reaches standard error, so the ABORT lines always arrive.
  for (const char* value : {"9", " 9", "9 ", "ab", "123", "", "42"}) {
    const Outcome r = run({"nothere"}, "", {{"stderr_unitno", value}});
    EXPECT_EQ(r.status, 1) << value;
    EXPECT_EQ(r.err.substr(0, 34), "ABORT: (    -1) cannot open input ") << "[" << value << "]";
  }
  // Standard error closed: the values still come out.
  const Outcome closed = run({}, "msgs", {}, true);
  EXPECT_EQ(closed.status, 0);
  EXPECT_EQ(closed.out, kLine1 + kLine2);
}

TEST_F(Lorvat, ExitStatusAfterAStop) {
  // Error limit 1: decoding stops at the first error.
  std::string parm = read("SHEFPARM");
  parm.replace(parm.find("** ERROR LIMIT\n  50"), std::string("** ERROR LIMIT\n  50").size(), "** ERROR LIMIT\n   1");
  write("SHEFPARM", parm);
  write("two", ".A STN2 0815 Z DH08/HG X\n.A STN1 0815 Z DH08/HG 1.5\n");
  const Outcome r = run({"two", "out", "err"});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(read("out"), "");
}

}  // namespace
