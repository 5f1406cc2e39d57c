// The unit table and the file primitives: open kinds and forms, close,
// delete, existence and status checks, the stop, temporary-file names, sizes
// and home paths. Golden lines are hand-rendered from the routines' formats.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "files/fixture.hpp"
#include "files/units.hpp"
#include "frame/identity.hpp"
#include "support/capture.hpp"
#include "support/child.hpp"
#include "volmar/files.h"

namespace fs = std::filesystem;
namespace vf = volmar::files;

namespace {

using Lines = std::vector<std::string>;
using volmar_test::FileLayer;
using volmar_test::kLogUnit;
using volmar_test::run_in_child;
using volmar_test::split_lines;

// Suffix of the calling process without its leading dot, so expected names add the dot themselves,
// as in "/tmp/TEMP.X." + body().
std::string body() { return volmar::frame::process_suffix(); }

// Replaces whatever stood at P. The unnamed stream is closed at the end of the statement, so the
// text is in the file before the next line runs.
void make_file(const std::string& p, const std::string& text = "x\n") { std::ofstream(p) << text; }

TEST(StdErrUnit, TokenArithmeticWithoutDigitCheck) {
  struct Case { const char* value; int want; };
  // One character gives its code minus that of "0", so "A" is 65 - 48 = 17 and "/" is 47 - 48 =
  // -1. Two characters make tens and ones. An empty, unset or three-character value gives -1.
  const Case cases[] = {
      {nullptr, -1}, {"7", 7}, {"12", 12}, {"123", -1}, {"", -1},
      {"/", -1},  // one below "0"
      {"A", 17},  // no digit check
      {"0", 0},
  };
  for (const Case& c : cases) {
    volmar_test::ScopedEnv env("stderr_unitno", c.value);
    EXPECT_EQ(vf::std_err_unit(), c.want) << (c.value ? c.value : "(unset)");
  }
}

// upinio runs once per process: each case in a child of its own.
TEST(Upinio, FillsTheTableFromItsTokens) {
  // The last three fields are the expected units: uw follows stderr_unitno, while uu and ue repeat
  // that unit when kud_log_output or kud_error_output switches its lines on, and are -1 otherwise.
  struct Case { const char* unitno; const char* log; const char* err; int uw, uu, ue; };
  // "ON please" still switches the log on, so text after the word does no harm. In the third row
  // both switches are on, but without a unit number there is nowhere to write and all three stay
  // -1.
  const Case cases[] = {
      {"7", "ON please", "on", 7, 7, 7},
      {"7", "oN", "o", 7, -1, -1},  // only "on", "ON", "On" switch on
      {nullptr, "on", "On", -1, -1, -1},
      {"9", nullptr, "On", 9, -1, 9},
  };
  for (const Case& c : cases) {
    volmar_test::ChildResult r = run_in_child([&] {
      volmar_test::EnvSaver env;
      env.set_or_unset("stderr_unitno", c.unitno);
      env.set_or_unset("kud_log_output", c.log);
      env.set_or_unset("kud_error_output", c.err);
      upinio_();
      updaio_.UTW = 99;  // a second call changes nothing
      upinio_();
      bool ok = updaio_.UR == 5 && updaio_.UTR == 5 && updaio_.UTW == 99 && updaio_.UW == c.uw &&
                updaio_.UU == c.uu && updaio_.UE == c.ue && updaio_.MUPRECL == 256;
      // UPRECL is indexed by unit - 1. An entry is -1 for a closed unit, 0 for a sequential one
      // and the record length for a direct one. After set-up only unit 5 and the standard-error
      // unit, if there is one, count as open.
      for (int u = 1; u <= 256; ++u) {
        const bool standard = u == 5 || (u == c.uw && u > 0);
        ok = ok && updaio_.UPRECL[u - 1] == (standard ? 0 : -1);
      }
      // The verdict leaves the child as its exit status, because a failed expectation recorded
      // there would not reach the parent's test result.
      uio::quit(ok ? 0 : 1);
    });
    EXPECT_EQ(r.status, 0) << (c.unitno ? c.unitno : "-") << " " << (c.log ? c.log : "-");
  }
}

class FileUnits : public FileLayer {};

TEST_F(FileUnits, OpenKindsFormsAndTraceLines) {
  // Starts at a nonzero value, so the 0 checked below must have been stored by upopen.
  std::int32_t ic = 7;
  vf::upopen(20, "data.txt", 0, " ", ic);
  EXPECT_EQ(ic, 0);
  EXPECT_EQ(updaio_.UPRECL[19], 0);
  // Each call hands over the lines written since the last one, so every comparison lists new lines
  // only. A bare log_lines() further down discards the lines of the preparation.
  EXPECT_EQ(log_lines(), (Lines{" un-opn         create seq        data.txt",
                                " un-opn  20     seq on            data.txt"}));

  // A nonzero third argument asks for a direct file with records of that many four-byte words: 64
  // gives a recl of 256 bytes, and the 10 used below gives 40. The table and the trace line keep
  // the count in words.
  vf::upopen(21, "rec.dat", 64, " ", ic);
  EXPECT_EQ(ic, 0);
  EXPECT_EQ(updaio_.UPRECL[20], 64);
  uio::UnitInfo ui;
  uio::inquire(21, ui);
  EXPECT_EQ(ui.access, uio::Access::Direct);
  EXPECT_EQ(ui.form, uio::Form::Unformatted);
  EXPECT_EQ(ui.recl, 256);
  EXPECT_EQ(log_lines(), (Lines{" un-opn         create dam r=  64 rec.dat",
                                " un-opn  21     dam on     r=  64 rec.dat"}));

  // Reopening an open unit closes its old file first; "F" makes a direct file formatted.
  vf::upopen(21, "rec2.dat", 10, "f", ic);
  uio::inquire(21, ui);
  EXPECT_EQ(ui.form, uio::Form::Formatted);
  EXPECT_EQ(ui.recl, 40);
  EXPECT_EQ(log_lines(), (Lines{" un-opn  21     closed old file   rec.dat",
                                " un-opn         create dam r=  10 rec2.dat",
                                " un-opn  21     dam on     r=  10 rec2.dat"}));

  // An existing file: no "create" line; "u" makes a sequential file unformatted.
  make_file("exist.txt");
  vf::upopen(22, "exist.txt", 0, "U", ic);
  uio::inquire(22, ui);
  EXPECT_EQ(ui.form, uio::Form::Unformatted);
  EXPECT_EQ(log_lines(), (Lines{" un-opn  22     seq on            exist.txt"}));

  // Scratch files report no name.
  vf::upopen(23, " ", 0, " ", ic);
  // An empty name means a scratch file just as a blank one does, and the record length again
  // decides between sequential (tseq) and direct (tdam).
  vf::upopen(24, "", 5, " ", ic);
  EXPECT_EQ(ic, 0);
  EXPECT_EQ(log_lines(), (Lines{" un-opn  23     tseq -            ", " un-opn  24     tdam -     r=   5 "}));

  // Units outside 1..256: nothing opened, nothing written, nothing recorded.
  for (std::int32_t unit : {0, 257, 300, -4}) {
    // IC is the only sign of the refusal: the range check has to come before the table is indexed,
    // since unit 0 or 257 would fall outside its 256 entries.
    vf::upopen(unit, "never.txt", 0, " ", ic);
    EXPECT_EQ(ic, -1);
  }
  EXPECT_FALSE(fs::exists("never.txt"));
  auto [log, err] = take_lines();
  EXPECT_TRUE(log.empty() && err.empty());
}

TEST_F(FileUnits, OpenFailuresGiveTheErrorNumberAndLine) {
  std::int32_t ic = 0;
  vf::upopen(30, "no/such/dir/x.txt", 0, " ", ic);
  EXPECT_EQ(ic, ENOENT);
  EXPECT_EQ(updaio_.UPRECL[29], -1);
  // Makes the next open fail with 55, which must come back unchanged in IC and in the error line.
  // The line's kind word tells the cases apart: sam for sequential, dam for direct, tdm for a
  // direct scratch file.
  uio::inject_fault(uio::Op::Open, 1, 55);
  vf::upopen(31, "fault.dat", 8, " ", ic);
  EXPECT_EQ(ic, 55);
  uio::inject_fault(uio::Op::Open, 1, 56);
  vf::upopen(32, " ", 8, " ", ic);
  auto [log, err] = take_lines();
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(err, (Lines{" un-opn  30  **ERROR** is    2 sam no/such/dir/x.txt",
                        " un-opn  31  **ERROR** is   55 dam fault.dat", " un-opn  32  **ERROR** is   56 tdm "}));
}

TEST_F(FileUnits, CloseByUnitAndByNameKeepsStandardUnits) {
  std::int32_t ic = 0;
  vf::upopen(40, "a.txt", 0, " ", ic);
  log_lines();
  // Another spelling of the same file finds its unit.
  vf::upclos(0, "./sub/../a.txt", ic);
  EXPECT_FALSE(fs::exists("sub"));
  // The path leads to a.txt only once sub exists. The attempt made before that left unit 40 open,
  // otherwise the next call would find nothing to close and return -1.
  fs::create_directory("sub");
  vf::upclos(0, "./sub/../a.txt", ic);
  EXPECT_EQ(ic, 0);
  EXPECT_EQ(updaio_.UPRECL[39], -1);
  uio::UnitInfo ui;
  uio::inquire(40, ui);
  EXPECT_FALSE(ui.opened);

  vf::upclos(5, " ", ic);  // the standard input stays connected
  EXPECT_EQ(ic, 0);
  // The table entry is cleared although the unit itself stays connected, so table and runtime
  // differ here on purpose of the rule for standard units.
  EXPECT_EQ(updaio_.UPRECL[4], -1);
  uio::inquire(5, ui);
  EXPECT_TRUE(ui.opened);

  vf::upclos(0, "x", ic);  // not open: nothing
  EXPECT_EQ(ic, -1);
  vf::upclos(0, " ", ic);
  EXPECT_EQ(ic, -1);
  vf::upclos(41, " ", ic);
  EXPECT_EQ(ic, -1);
  // Two lines for all the calls above: those that returned -1 wrote nothing.
  EXPECT_EQ(log_lines(), (Lines{" un-clo  40     closed            a.txt",
                                " un-clo   5     closed            "}));

  // Closing the log unit switches trace lines off before its own line.
  vf::upclos(kLogUnit, " ", ic);
  EXPECT_EQ(ic, 0);
  EXPECT_EQ(updaio_.UU, -1);
  // Set before b.txt is opened, yet it strikes only the close, as faults are counted per kind of
  // operation.
  uio::inject_fault(uio::Op::Close, 1, 60);
  vf::upopen(42, "b.txt", 0, " ", ic);
  vf::upclos(42, " ", ic);
  EXPECT_EQ(ic, 60);
  // A failed close keeps the entry, so the unit still counts as open and sequential.
  EXPECT_EQ(updaio_.UPRECL[41], 0);
  auto [log, err] = take_lines();
  // With UU at -1 neither the closing of the log unit nor the opening of b.txt leaves a line.
  // Error lines go by UE and still appear.
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(err.size(), 1u);
  EXPECT_TRUE(err[0].starts_with(" un-clo  42 **ERROR** status is   60     ")) << err[0];
}

TEST_F(FileUnits, CloseAllLeavesTheLineAndStandardUnits) {
  std::int32_t ic = 0;
  // Units 10 and 99 lie inside the range that upcloa walks, 99 being its last; 150 lies beyond it.
  vf::upopen(10, "c.txt", 0, " ", ic);
  vf::upopen(99, "d.txt", 0, " ", ic);
  vf::upopen(150, "e.txt", 0, " ", ic);
  vf::upcloa();
  EXPECT_EQ(updaio_.UPRECL[9], -1);
  EXPECT_EQ(updaio_.UPRECL[98], -1);
  EXPECT_EQ(updaio_.UPRECL[149], 0);  // only units 1..99
  // The log unit and unit 7, the standard-error unit, are passed over, so trace and error lines
  // can still be written afterwards.
  EXPECT_EQ(updaio_.UPRECL[kLogUnit - 1], 0);
  EXPECT_EQ(updaio_.UPRECL[6], 0);
  EXPECT_EQ(updaio_.UU, kLogUnit);
}

TEST_F(FileUnits, DeleteByNameAndByUnit) {
  std::int32_t ic = 0;
  make_file(path("gone.txt"));
  // Deleting by name borrows a free unit, searched from 99 downwards, opens the file there and
  // closes it with deletion; the two trace lines show both steps.
  vf::updele(0, path("gone.txt"), ic);
  EXPECT_EQ(ic, 0);
  EXPECT_FALSE(fs::exists(path("gone.txt")));
  EXPECT_EQ(log_lines(), (Lines{" un-del  99     opened for delete " + path("gone.txt"),
                                " un-del  99     deleted           " + path("gone.txt")}));

  // A unit a client opened itself is never taken as the work unit.
  uio::open(99, uio::OpenSpec{path("client.txt"), uio::Status::Replace});
  vf::upopen(30, "open.txt", 0, " ", ic);
  log_lines();
  // The file is still open on unit 30, so that unit is closed first. Unit 99 is free by the table
  // but connected in the runtime, so the search must ask both and settles on 98.
  vf::updele(0, "open.txt", ic);
  EXPECT_EQ(ic, 0);
  EXPECT_EQ(updaio_.UPRECL[29], -1);
  EXPECT_EQ(log_lines(), (Lines{" un-del  30     closed            open.txt",
                                " un-del  98     opened for delete open.txt",
                                " un-del  98     deleted           open.txt"}));
  uio::UnitInfo ui;
  uio::inquire(99, ui);
  EXPECT_TRUE(ui.opened);
  EXPECT_TRUE(fs::exists(path("client.txt")));

  vf::upopen(31, "byunit.txt", 0, " ", ic);
  log_lines();
  // With a blank name the file is found through the unit, so its name has to be fetched before the
  // close. The same unit then serves for the deletion, and no work unit is searched for.
  vf::updele(31, " ", ic);
  EXPECT_EQ(ic, 0);
  EXPECT_FALSE(fs::exists("byunit.txt"));
  const std::string full = "byunit.txt";
  EXPECT_EQ(log_lines(), (Lines{" un-del  31     closed            " + full,
                                " un-del  31     opened for delete " + full,
                                " un-del  31     deleted           " + full}));

  vf::updele(0, "missing.txt", ic);
  EXPECT_EQ(ic, -1);
  vf::updele(33, " ", ic);
  EXPECT_EQ(ic, -1);
  vf::updele(0, " ", ic);
  EXPECT_EQ(ic, -1);
  // Only two lines for three refusals: a call with neither name nor unit returns -1 silently.
  EXPECT_EQ(log_lines(), (Lines{" un-del         does not exist    missing.txt", " un-del  33     does not exist    "}));

  for (auto& e : updaio_.UPRECL) e = 0;  // every unit marked open
  // The same missing file gave -1 above. With no unit to borrow the answer is 99, so the lack of a
  // unit takes precedence over the missing file.
  vf::updele(0, "missing.txt", ic);
  EXPECT_EQ(ic, 99);
  EXPECT_EQ(take_lines().second, (Lines{" un-del      ** ERROR - no units left"}));
}

TEST_F(FileUnits, ExistenceByNameByUnitAndForTemporaryNames) {
  std::int32_t ic = 0;
  make_file("here.txt");
  vf::upexis(0, "here.txt", ic);
  EXPECT_EQ(ic, 0);
  vf::upexis(0, "nothere.txt", ic);
  EXPECT_EQ(ic, -1);
  vf::upexis(7, " ", ic);  // the standard-error unit counts as open
  EXPECT_EQ(ic, 0);
  vf::upexis(44, " ", ic);
  EXPECT_EQ(ic, -1);
  // With kud_fs5files unset a bare TEMP. name is tested where upopen puts it.
  vf::upexis(0, "TEMP.X", ic);
  EXPECT_EQ(ic, -1);
  // The last line shows the name that was really tested, with /tmp/ in front and the process
  // suffix behind, not the one passed in.
  EXPECT_EQ(log_lines(), (Lines{" un-exi         exists            here.txt",
                                " un-exi         does not exist    nothere.txt", " un-exi   7     exists            ",
                                " un-exi  44     does not exist    ",
                                " un-exi         does not exist    /tmp/TEMP.X." + body()}));
}

TEST_F(FileUnits, StatusChecksAndTheirMessages) {
  make_file("old.txt");
  std::int32_t ic = 0;
  // Unit 50 holds a named file and unit 51 a scratch file, which is what separates the two "S"
  // cases below: 50 gives -2 and 51 gives 0.
  vf::upopen(50, "old.txt", 0, " ", ic);
  vf::upopen(51, " ", 0, " ", ic);
  log_lines();
  struct Case { int unit; const char* name; const char* status; int want; };
  // The codes: -2 scratch wanted but the unit has a named file, -3 old file not found, -4 new file
  // already there, -5 new file without a name, -6 unknown status letter. Letters are
  // case-sensitive here, so "n" is -6 where "N" is -4.
  const Case cases[] = {
      {0, " ", " ", 0},         {0, " ", "S", 0},        {0, " ", "N", -5},      {0, "old.txt", "n", -6},
      {0, "old.txt", "N", -4},  {0, "new.txt", "O", -3}, {50, " ", "S", -2},     {51, " ", "S", 0},
      {0, "old.txt", "U", 0},   {52, " ", "O", -3},
  };
  for (const Case& c : cases) {
    vf::upstat(c.unit, c.name, c.status, ic);
    EXPECT_EQ(ic, c.want) << c.unit << " " << c.name << " " << c.status;
  }
  auto [log, err] = take_lines();
  // The ten cases leave two trace lines and six error lines. The first two, with neither name nor
  // unit, pass without a line.
  EXPECT_EQ(log, (Lines{" un-s-S  51     status checks     ", " un-s-U         status checks     old.txt"}));
  EXPECT_EQ(err, (Lines{" un-s-N      ** ERROR unknown file", " un-s-       ** ERROR bad code \"n\"",
                        " un-s-N      ** ERROR new exists  old.txt", " un-s-O      ** ERROR old not fnd new.txt",
                        " un-s-S  50  ** ERROR scratch exs ", " un-s-O  52  ** ERROR old not fnd "}));

  volmar_test::Printout out;
  out.open(60);
  // The arguments are the unit to print on, then the unit, name and status that were checked, then
  // the code upstat gave.
  vf::upstae(60, 0, "old.txt", "new", -4);
  vf::upstae(60, 50, " ", "S", -2);
  vf::upstae(60, 52, " ", "O", -3);
  vf::upstae(60, 0, " ", "N", -5);
  // The message shows eight characters of the status, so "nEWFILE-LONG" appears as "nEWFILE-".
  vf::upstae(60, 0, "x.txt", "nEWFILE-LONG", -6);
  // A positive code is taken as a system error number and printed as a bad file access.
  vf::upstae(60, 7, " ", "O", 13);
  vf::upstae(60, 0, " ", "O", -1);   // not an upstat message
  vf::upstae(100, 0, " ", "O", -3);  // unit out of range
  vf::upstae(60, 0, " ", "O", 0);
  const std::string full = "old.txt";
  // Nine calls give six lines. For unit 50 the name was passed blank and the message takes it from
  // the open unit; unit 52 is not open, so its line has none.
  EXPECT_EQ(out.lines(60),
            (Lines{" **ERROR** (upstat) New file already exists for filename \"old.txt\"",
                   " **ERROR** (upstat) Scratch file already exists for unit \" 50\" for filename \"" + full + "\"",
                   " **ERROR** (upstat) Cannot find existing file for unit \" 52\"  ",
                   " **ERROR** (upstat) No filename or unit number given",
                   " **ERROR** (upstat) Bad status \"nEWFILE-\" given for filename \"x.txt\"",
                   " **ERROR** (upstat) Bad file access \"    13\" for unit \"  7\"  "}));
}

TEST(Upstop, StatusesAndStopLines) {
  struct Case { int num; int status; const char* err; };
  // Only 0, 8 and 16 write a STOP line. Numbers are held to what an exit status can carry: -5 ends
  // as 0, and 300 as 255, where plain truncation to eight bits would give 44.
  const Case cases[] = {
      {0, 0, "STOP 0\n"}, {8, 8, "STOP 8\n"}, {16, 16, "STOP 16\n"},
      {3, 3, ""},      // passed on, never reported as success
      {12, 12, ""}, {-5, 0, ""}, {300, 255, ""},
  };
  for (const Case& c : cases) {
    volmar_test::ChildResult r = run_in_child([&] { vf::upstop(c.num); });
    EXPECT_EQ(r.status, c.status) << c.num;
    EXPECT_EQ(r.err, c.err) << c.num;
  }
}

TEST_F(FileUnits, TemporaryNames) {
  // A fixed suffix in the usual shape, five digits, a dot and ten digits, makes the expected names
  // the same in every process.
  const std::string b = "00012.0305419896";
  struct Case { const char* fs5files; std::string path; int imvtmp; std::string want; };
  // With imvtmp 1 a name moves to /tmp only if its directory equals kud_fs5files, trailing slash
  // and blanks aside, and it starts with "TEMP."; anything else stays as it is. With 0 or 2 the
  // name keeps its directory and gains the suffix, in either case of TEMP and also for "TEMP"
  // alone or before an underscore, but not for "TEMPX".
  const Case cases[] = {
      {"/data/fs5files", "/data/fs5files/TEMP.SORT", 1, "/tmp/TEMP.SORT." + b},
      {"/data/fs5files/  ", "/data/fs5files/TEMP.SORT", 1, "/tmp/TEMP.SORT." + b},
      {"/data/fs5files/", "/data/fs5files/TEMP.SORT", 1, "/tmp/TEMP.SORT." + b},
      {"/data/fs5files", "/data/fs5files/TEMP", 1, "/data/fs5files/TEMP"},
      {"/data/fs5files", "/other/TEMP.SORT", 1, "/other/TEMP.SORT"},
      {"/data/fs5files", "TEMP.SORT", 1, "TEMP.SORT"},  // a bare name matches only an empty value
      {nullptr, "TEMP.X", 1, "/tmp/TEMP.X." + b},
      {nullptr, "./TEMP.X", 1, "./TEMP.X"},
      {nullptr, "/tmp/TEMP.X." + b, 1, "/tmp/TEMP.X." + b},  // already suffixed
      {nullptr, "work/temp_x", 0, "work/temp_x." + b},
      {nullptr, "   TEMP", 0, "TEMP." + b},
      {nullptr, "temp", 0, "temp." + b},
      {nullptr, "TEMPX", 0, "TEMPX"},
      {nullptr, "a/TEMP_1", 2, "a/TEMP_1." + b},
  };
  for (const Case& c : cases) {
    env_.set_or_unset("kud_fs5files", c.fs5files);
    std::string field(c.path);
    // The name is rewritten in place, so the field needs blank room for the longer result.
    field.resize(64, ' ');
    vf::upnofi(volmar::FixedText{field.data(), field.size()}, c.imvtmp, b);
    EXPECT_EQ(volmar::trim_right(field), c.want) << c.path;
  }
  // A rewritten name that does not fit is refused, never cut.
  std::string small = "TEMP.LONGNAME";
  // The result would take 5 + 13 + 1 + 16 = 35 characters, for "/tmp/", the name, the dot and the
  // suffix, and the field has 20.
  small.resize(20, ' ');
  EXPECT_EQ(vf::upnofi(volmar::FixedText{small.data(), small.size()}, 1, b), vf::Rewrite::TooLong);
  EXPECT_EQ(volmar::trim_right(small), "TEMP.LONGNAME");
  std::int32_t ic = 0;
  // The last case left kud_fs5files unset, so this bare name is moved as well: its 115 characters
  // grow to at least 137, and upopen passes the refusal on as an error number.
  vf::upopen(20, "TEMP." + std::string(110, 'L'), 0, " ", ic);
  EXPECT_EQ(ic, ENAMETOOLONG);

  // The exported routine with the process's own suffix, checked against printf.
  std::string real(80, ' ');
  real.replace(0, 6, "TEMP.Q");
  char expect[64];
  std::snprintf(expect, sizeof expect, "%05d.%10d", volmar::frame::getpid2(), volmar::frame::gethostid2());
  std::string want = expect;
  // %10d pads the host number with blanks while the suffix has zeros. For 12 and 305419896 printf
  // gives "00012. 305419896", which becomes "00012.0305419896".
  for (std::size_t i = want.find('.') + 1; i < want.size() && want[i] == ' '; ++i) want[i] = '0';
  const std::int32_t one = 1;
  // The exported form takes its arguments by address, with the length of the text passed by value
  // at the end.
  upnofi_(real.data(), &one, real.size());
  EXPECT_EQ(volmar::trim_right(real), "/tmp/TEMP.Q." + want);
}

TEST_F(FileUnits, TemporaryFilesAreCreatedPrivateAndPlantedOnesRefused) {
  // The process number in the name keeps test runs at the same time from meeting in the shared
  // /tmp.
  const std::string name = "TEMP.VOLMARTEST" + std::to_string(getpid());
  const std::string moved = "/tmp/" + name + "." + body();
  std::error_code ec;
  // Clears a leftover of an earlier run; the error code form does not throw.
  fs::remove(moved, ec);
  std::int32_t ic = 0;
  vf::upopen(20, name, 0, " ", ic);
  EXPECT_EQ(ic, 0);
  struct stat st{};
  // lstat looks at the entry itself, where stat would follow a link.
  ASSERT_EQ(lstat(moved.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  vf::upclos(20, " ", ic);
  vf::upopen(20, name, 0, " ", ic);  // our own file is opened again
  EXPECT_EQ(ic, 0);
  vf::upclos(20, " ", ic);
  // The name must be free again, as create_symlink fails on an existing entry.
  fs::remove(moved);

  // A link planted at the name is refused; its target is left alone.
  make_file(path("target"), "keep\n");
  fs::create_symlink(path("target"), moved);
  vf::upopen(20, name, 0, " ", ic);
  EXPECT_EQ(ic, ELOOP);
  EXPECT_EQ(volmar_test::slurp(path("target")), "keep\n");
  EXPECT_EQ(updaio_.UPRECL[19], -1);
  fs::remove(moved);
  // ELOOP is 40 on Linux, the number in the line, and the line shows the moved name.
  EXPECT_EQ(take_lines().second, (Lines{" un-opn  20  **ERROR** is   40 sam " + moved}));
}

TEST_F(FileUnits, PermissionFailuresInAnUnprivilegedChild) {
  // The superuser passes permission checks, so the failure can only be provoked by a child that
  // gives up its rights, which in turn takes root to do.
  if (geteuid() != 0) GTEST_SKIP() << "needs root to drop to another uid";
  fs::create_directory("locked");
  make_file("locked/f.txt");
  fs::permissions("locked", fs::perms::owner_all);
  volmar_test::ChildResult r = run_in_child([&] {
    // The group goes first, because after setuid the process may no longer change it. Status 90
    // sets a failed drop apart from a failed check.
    if (setgid(65534) != 0 || setuid(65534) != 0) uio::quit(90);
    std::int32_t open_ic = 0, exis_ic = 0;
    vf::upopen(20, "locked/f.txt", 0, " ", open_ic);
    vf::upexis(0, "locked/f.txt", exis_ic);
    uio::flush_all();
    // The file exists but its directory cannot be searched, so upexis must answer -1 just as for a
    // missing file, while upopen reports a real error number.
    uio::quit(open_ic > 0 && exis_ic == -1 ? 0 : 1);
  });
  EXPECT_EQ(r.status, 0);
  const Lines err = take_lines().second;
  ASSERT_EQ(err.size(), 1u);
  EXPECT_TRUE(err[0].starts_with(" un-opn  20  **ERROR** is ") && err[0].ends_with(" sam locked/f.txt")) << err[0];
}

TEST_F(FileUnits, FileSizeAndHomePath) {
  std::ofstream("sized.bin").close();
  fs::resize_file("sized.bin", 1000000);
  const std::string big = path("big.bin");
  std::ofstream(big).close();
  // Above 2147483647, the largest value the 32-bit result can hold.
  fs::resize_file(big, 5000000000LL);  // sparse
  std::int32_t bytes = -1;
  struct Case { std::string path; std::int32_t len; std::int32_t want; };
  // LEN limits the name only when it is usable: 7 cuts it to "sized.b", a file that does not exist
  // and so has size 0, while 0 and 500, the latter longer than the field, still find sized.bin up
  // to its first blank.
  const Case cases[] = {
      {"sized.bin", 9, 1000000},       {"sized.bin tail", 14, 1000000},  // the path ends at a blank
      {"sized.bin", 0, 1000000},       {"sized.bin", 500, 1000000},
      {"sized.b", 7, 0},               {"nosuch", 6, 0},
      {big, static_cast<std::int32_t>(big.size()), 2147483647},  // saturated
  };
  for (const Case& c : cases) {
    std::string field = c.path;
    field.resize(128, ' ');
    upfsiz_(field.data(), &c.len, &bytes);
    EXPECT_EQ(bytes, c.want) << c.path << " " << c.len;
  }

  // Room for 24 characters: "/home/volmar/notes.txt" takes 22 and is padded with two blanks, while
  // the longer name below would need 35.
  char pth[24];
  env_.set("HOME", "/home/volmar");
  vf::uphomf("notes.txt", volmar::FixedText{pth, sizeof pth});
  EXPECT_EQ(std::string(pth, sizeof pth), "/home/volmar/notes.txt  ");
  // A path that does not fit leaves the field all blank, not cut short; a blank name and an unset
  // HOME end the same way, so nothing of the previous result remains.
  vf::uphomf("a-much-longer-name.txt", volmar::FixedText{pth, sizeof pth});
  EXPECT_EQ(std::string(pth, sizeof pth), std::string(24, ' '));
  vf::uphomf("  ", volmar::FixedText{pth, sizeof pth});
  EXPECT_EQ(std::string(pth, sizeof pth), std::string(24, ' '));
  env_.unset("HOME");
  vf::uphomf("notes.txt", volmar::FixedText{pth, sizeof pth});
  EXPECT_EQ(std::string(pth, sizeof pth), std::string(24, ' '));
}

}  // namespace
