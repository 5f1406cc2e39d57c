// Global directories, the database file lists, udopen's action codes, the
// file prompt and the file-set switch. Example lines are the lists' own
// layouts; golden lines are hand-rendered from the routines' formats.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "files/directories.hpp"
#include "files/fixture.hpp"
#include "files/units.hpp"
#include "support/capture.hpp"
#include "support/child.hpp"
#include "volmar/files.h"
#include "volmar/records.h"

namespace fs = std::filesystem;
namespace vf = volmar::files;

namespace {

using Lines = std::vector<std::string>;
using volmar::FixedText;

// Returns the path that uppfix builds, without trailing blanks, so a refused path comes back as an
// empty string. The count starts at -5, a value that the cases never expect, so a call that left
// it alone would be noticed.
std::string path_of(std::string_view key, std::string_view name, std::int32_t* n = nullptr) {
  std::string out(128, ' ');
  std::int32_t nofc = -5;
  vf::uppfix(key, name, FixedText{out.data(), out.size()}, nofc);
  if (n) *n = nofc;
  return std::string(volmar::trim_right(out));
}

// Gives -1 when the file cannot be examined. Comparing two inode numbers tells a file that was
// deleted and created again from one merely reopened under the same name.
long inode(const std::string& p) {
  struct stat st{};
  return ::stat(p.c_str(), &st) == 0 ? static_cast<long>(st.st_ino) : -1;
}

class Directories : public volmar_test::FileLayer {
 protected:
  // The library remembers directories and file lists between calls, so both are dropped here;
  // otherwise a test would work with the paths of the one before it.
  void SetUp() override {
    FileLayer::SetUp();
    vf::forget_directories();
    vf::forget_file_table();
    for (const char* t : {"vtq_sys_dir", "kud_reorder_dir", "kud_mods_dir", "kud_griddb_dir", "kud_files",
                          "kud_level", "other_token"})
      env_.unset(t);
    lp_ = uio_;
  }
  void TearDown() override {
    vf::forget_directories();
    vf::forget_file_table();
    uio_ = lp_;
    FileLayer::TearDown();
  }
  // SYST, OPER and REOR directories of their own under the working directory.
  void database_dirs() {
    // The directories are made relative to the temporary working directory while the tokens get
    // the paths from path(), so a test can write "sys/FS5FFILE" and still compare with
    // path("oper").
    for (const char* d : {"sys", "oper", "reor"}) fs::create_directory(d);
    env_.set("vtq_sys_dir", path("sys"));
    env_.set("kud_fs5files", path("oper"));
    env_.set("kud_reorder_dir", path("reor"));
  }
  void write(const std::string& name, const std::string& text) { std::ofstream(name) << text; }

  volmar_uio lp_{};
};

TEST_F(Directories, CacheAndPaths) {
  env_.set("vtq_sys_dir", "/sys/dir");
  env_.set("kud_mods_dir", "/m/");
  env_.set("kud_griddb_dir", std::string(127, 'g'));  // too long: unusable, not "./"
  std::int32_t n = 0;
  EXPECT_EQ(path_of("SYST", "FS5FFILE", &n), "/sys/dir/FS5FFILE");
  // The count is the length of the path: 9 characters for "/sys/dir/" and 8 for "FS5FFILE" make
  // 17.
  EXPECT_EQ(n, 17);
  EXPECT_EQ(path_of("MODS", "X"), "/m//X");  // "/" is appended even after one
  EXPECT_EQ(path_of("OPER", "X", &n), "./X");  // unset token
  EXPECT_EQ(n, 3);
  // A key is accepted in lower case, and the name ends at its first blank, so "a b" gives "./a".
  EXPECT_EQ(path_of("oper", "a b"), "./a");
  EXPECT_EQ(path_of("GRID", "X", &n), "");
  EXPECT_EQ(n, 0);
  EXPECT_EQ(path_of("NONE", "X", &n), "");
  EXPECT_EQ(n, 0);
  EXPECT_EQ(path_of("SYST", std::string(40, 'N')), "/sys/dir/" + std::string(32, 'N'));  // names keep 32

  // A path that does not fit its field is refused, not cut.
  char small[12];
  // The 17 characters do not go into 12. The field was never initialised, so the twelve blanks
  // checked below must have been written by uppfix.
  vf::uppfix("SYST", "FS5FFILE", FixedText{small, sizeof small}, n);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(std::string(small, sizeof small), std::string(12, ' '));

  env_.set("other_token", "/new/oper");
  // With the key OPNW the second argument names a token and not a file. The call itself gives no
  // path, but from then on OPER resolves to the value of that token.
  EXPECT_EQ(path_of("OPNW", "other_token", &n), "");
  EXPECT_EQ(n, 0);
  EXPECT_EQ(path_of("OPER", "X"), "/new/oper/X");

  const std::string g127(127, 'g');
  // The block of directory lines appears once although uppfix was called many times, because the
  // tokens are read on the first call and kept. The OPNW call adds one line for the directory it
  // changed.
  EXPECT_EQ(take_lines().second,
            (Lines{" uppfix      ** ERROR = directory token too long: kud_griddb_dir", " ",
                   " directory for system files:   /sys/dir/", " directory for oper files:     ./",
                   " directory for reorder files:  ./", " directory for mod files:      /m//",
                   " directory for grid files:     ", " ",
                   " uppfix      ** ERROR = path longer than  12 characters: /sys/dir/FS5FFILE",
                   " directory for oper files:     /new/oper/"}));

  char dir[10] = {'a', 'b', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
  std::int32_t len = 2;
  // The "/" is appended in place and the length follows, from 2 to 3. A length of 9 in this field
  // of 10 leaves no room, and the whole field is then replaced by "./".
  vf::uppfx1(FixedText{dir, sizeof dir}, len);
  EXPECT_EQ(std::string(dir, sizeof dir), "ab/       ");
  EXPECT_EQ(len, 3);
  len = 9;  // more than the field's length - 2
  vf::uppfx1(FixedText{dir, sizeof dir}, len);
  EXPECT_EQ(std::string(dir, sizeof dir), "./        ");
  EXPECT_EQ(len, 2);
}

TEST_F(Directories, CheckOfTheGlobalDirectories) {
  database_dirs();
  struct Case { const char* list; int want; };
  // SYST MODS passes with its token unset, since an unset token stands for "./", which exists.
  // REORDR fails, so a key is not cut to four characters before it is looked up.
  const Case cases[] = {{"SYST OPER", 0}, {"syst   oper reor", 0}, {"", 0}, {"SYST BAD", 2}, {"SYST MODS", 0},
                        {"REORDR", 2}};
  for (const Case& c : cases) {
    std::int32_t s = -1;
    vf::upchkd(c.list, s);
    EXPECT_EQ(s, c.want) << c.list;
  }
  env_.set("kud_mods_dir", path("nosuch"));
  // The cases above have already loaded the directories, so the changed token would go unnoticed
  // without this call.
  vf::forget_directories();
  std::int32_t s = -1;
  vf::upchkd("SYST MODS", s);
  EXPECT_EQ(s, 4);
  const Lines err = take_lines().second;
  EXPECT_EQ(err[err.size() - 1], " upchkd      ** ERROR =  4, bad global dirs");
  EXPECT_EQ(std::count(err.begin(), err.end(), " upchkd      ** ERROR =  2, bad global dirs"), 2);
}

TEST_F(Directories, FileListsNormalAndReorganisationLayouts) {
  // A row holds the name, the unit of the normal layout, the two units of the reorganisation
  // layout and two sizes. The odd rows matter: unit 150 lies beyond the 99 entries, "../ESC" must
  // not become a file name, and OLD and NEW compete for unit 30.
  write("FS5FFILE", "* comment line\n"
                    "\n"
                    "PDB 12 40 41 4096 8\n"
                    "X 150 0 0 80 1\n"
                    "PDBDLY1 20 0 0 -1\n"
                    "PDBDLY2 21\n"
                    "PDBDLY10 22 0 0\n"
                    "PDBDLY 23 0 0 100 2\n"
                    "../ESC 24 0 0 80 1\n"
                    "OLD 30 0 0 80 1\n"
                    "NEW 30 0 0 160 3\n");
  write("FS5FLDCB", "PDBDLY 2048 10\nY 0 5\nNEW 320 -1\n");
  struct Row { int unit; const char* name; int rl, bs, nty; };
  // The table is a view on these four arrays, indexed by unit - 1, with the 32-character names
  // laid end to end.
  std::array<char, 99 * 32> nam{};
  std::array<std::int32_t, 99> nurec{}, nublk{}, nty{};
  vf::FileTable t{nam, nurec, nublk, nty};
  auto row = [&](int u) {
    return Row{u, nullptr, nurec[u - 1], nublk[u - 1], nty[u - 1]};
  };
  auto name = [&](int u) { return std::string(volmar::trim_right(t.name(static_cast<std::size_t>(u - 1)))); };

  std::int32_t ic = -1;
  vf::upfnls("NORM", "FS5FFILE", t, ic);
  ASSERT_EQ(ic, 0);
  vf::upfnll("FS5FLDCB", t, ic);
  ASSERT_EQ(ic, 0);
  // The PDBDLY entry of FS5FLDCB fills in the numbered names on units 20 to 22, while unit 23
  // keeps its own 100 and 2. NEW takes 320 in place of 160, but the -1 beside it leaves the 3 as
  // it was.
  const Row want[] = {{12, "PDB", 4096, 8, 1},    {20, "PDBDLY1", 2048, 10, 1}, {21, "PDBDLY2", 2048, 10, 1},
                      {22, "PDBDLY10", 2048, 10, 1}, {23, "PDBDLY", 100, 2, 1},  {24, "", -1, -1, -1},
                      {30, "NEW", 320, 3, 1},     {40, "", -1, -1, -1}};
  for (const Row& w : want) {
    const Row got = row(w.unit);
    EXPECT_EQ(name(w.unit), w.name) << w.unit;
    EXPECT_EQ(got.rl, w.rl) << w.unit;
    EXPECT_EQ(got.bs, w.bs) << w.unit;
    EXPECT_EQ(got.nty, w.nty) << w.unit;
  }

  // The same row now lands on its second and third units, 40 and 41, told apart by nty 1 and 2.
  // Unit 12 is empty again, so a load clears what the former one left.
  vf::upfnls("REOR", "FS5FFILE", t, ic);
  EXPECT_EQ(name(12), "");
  EXPECT_EQ(name(40), "PDB");
  EXPECT_EQ(nty[39], 1);
  EXPECT_EQ(name(41), "PDB");
  EXPECT_EQ(nty[40], 2);
  EXPECT_EQ(nurec[40], 4096);

  // The work unit is 99 when free, else the highest free one; it is closed again.
  uio::open(99, uio::OpenSpec{path("client99")});
  vf::upfnls("NORM", "FS5FFILE", t, ic);
  EXPECT_EQ(ic, 0);
  uio::UnitInfo ui;
  uio::inquire(98, ui);
  EXPECT_FALSE(ui.opened);
  EXPECT_EQ(updaio_.UPRECL[97], -1);
  uio::inquire(99, ui);
  EXPECT_TRUE(ui.opened);

  vf::upfnls("NORM", "missing", t, ic);
  EXPECT_EQ(ic, 2);
  vf::upfnll("missing", t, ic);
  EXPECT_EQ(ic, 3);
  // This fault strikes after the list has been found, so upfnls returns the same 2 as for a
  // missing file but writes a different line.
  uio::inject_fault(uio::Op::Read, 2, 77);
  vf::upfnls("NORM", "FS5FFILE", t, ic);
  EXPECT_EQ(ic, 2);
  uio::inquire(98, ui);
  EXPECT_FALSE(ui.opened);  // closed after the read error too
  const Lines err = take_lines().second;
  std::string afil = "FS5FFILE";
  afil.resize(128, ' ');
  EXPECT_EQ(err, (Lines{" upfnls      ** ERROR = error returned from UPEXIS",
                        " upfnll      ** ERROR = error returned from UPEXIS", " upfnls      ** ERROR reading frm " + afil}));
}

TEST_F(Directories, LookupAndOpeningByActionCode) {
  database_dirs();
  write("sys/FS5FFILE", "PDB 12 0 0 4096 8\nNOLEN 13 0 0\nSEQ 14 0 0 0\nNEWF 15 0 0 64\nTEMP.SCR 16 0 0 40\n");
  write("sys/FS5FLDCB", "\n");
  std::string nn(128, ' ');
  std::int32_t newun = 0, rcln = 0, bksz = 0, ic = 0;
  // The same hopeless lookup is made twice on purpose: it gives -1 while the call also loads the
  // tables, and 1 once they are there.
  vf::upfncu("NORM", " ", 0, FixedText{nn.data(), nn.size()}, newun, rcln, bksz, ic);
  EXPECT_EQ(ic, -1);  // the loading call's "not found"
  vf::upfncu("NORM", " ", 0, FixedText{nn.data(), nn.size()}, newun, rcln, bksz, ic);
  EXPECT_EQ(ic, 1);
  // Asking for REOR now changes nothing. The first call loaded the normal layout, and PDB is still
  // found on unit 12.
  vf::upfncu("REOR", "PDB", 0, FixedText{nn.data(), nn.size()}, newun, rcln, bksz, ic);
  EXPECT_EQ(ic, 0);
  EXPECT_EQ(newun, 12);
  EXPECT_EQ(rcln, 4096);
  EXPECT_EQ(bksz, 8);
  EXPECT_EQ(volmar::trim_right(nn), path("oper") + "/PDB");
  // With a blank name the unit is the search key. A length missing from the list gives -2, yet the
  // path is filled in all the same.
  vf::upfncu(" ", " ", 13, FixedText{nn.data(), nn.size()}, newun, rcln, bksz, ic);
  EXPECT_EQ(ic, -2);
  EXPECT_EQ(volmar::trim_right(nn), path("oper") + "/NOLEN");
  vf::upfncu(" ", " ", 50, FixedText{nn.data(), nn.size()}, newun, rcln, bksz, ic);
  EXPECT_EQ(ic, 1);
  // Throws away the lines written so far on both units, so the comparison at the end covers the
  // udopen calls alone.
  log_lines();

  const std::string pdb = path("oper") + "/PDB";
  std::int32_t lrecl = 0, istat = 0;
  auto run = [&](int unit, int kod) {
    nn.assign(128, ' ');
    vf::udopen(unit, kod, FixedText{nn.data(), nn.size()}, lrecl, istat);
    return istat;
  };
  // Action 5 only asks: 0 for an absent file, -1 for a present one, and no error line either way.
  // Action 6 gives the name and the length without creating anything.
  EXPECT_EQ(run(12, 5), 0);  // absent
  EXPECT_EQ(run(12, 2), 2);  // must exist
  EXPECT_FALSE(fs::exists(pdb));
  EXPECT_EQ(run(12, 6), 0);
  // The length is counted in units of four bytes: 4096 / 4 = 1024. UPRECL keeps this figure too,
  // while the opened file itself reports 4096.
  EXPECT_EQ(lrecl, 1024);
  EXPECT_EQ(volmar::trim_right(nn), pdb);
  EXPECT_FALSE(fs::exists(pdb));
  EXPECT_EQ(run(12, 3), 0);  // new
  EXPECT_TRUE(fs::exists(pdb));
  EXPECT_EQ(ufiles_.IFILES[11], 1);
  EXPECT_EQ(updaio_.UPRECL[11], 1024);
  EXPECT_EQ(run(12, 5), -1);  // open and present
  EXPECT_EQ(run(12, 1), 0);   // open already: nothing to do
  // Without the link the new file could be given the freed inode number, and the comparison below
  // would fail although the file had been replaced.
  fs::create_hard_link(pdb, "pdb.link");  // keeps the old inode in use
  const long before = inode(pdb);
  EXPECT_EQ(run(12, 12), 0);  // replace: closed, deleted, opened anew
  EXPECT_NE(inode(pdb), before);
  EXPECT_EQ(ufiles_.IFILES[11], 1);
  uio::UnitInfo ui;
  uio::inquire(12, ui);
  EXPECT_EQ(ui.form, uio::Form::Unformatted);
  EXPECT_EQ(ui.recl, 4096);
  std::int32_t c = 0;
  vf::upclos(12, " ", c);
  EXPECT_EQ(run(12, 3), 3);  // exists
  EXPECT_EQ(run(12, 5), -1);
  EXPECT_EQ(run(12, 2), 0);
  vf::upclos(12, " ", c);
  EXPECT_EQ(run(14, 1), 0);  // no record length: sequential
  EXPECT_EQ(ufiles_.IFILES[13], 2);
  EXPECT_EQ(run(13, 1), 1);  // record length unknown
  EXPECT_EQ(run(50, 1), 1);  // not in the table
  EXPECT_EQ(run(15, 0), 0);  // action 0 opens like 1
  // A temporary name is tested and created where it really is, in /tmp.
  EXPECT_EQ(run(16, 3), 0);
  uio::inquire(16, ui);
  EXPECT_TRUE(vf::is_private_temp_name(ui.name)) << ui.name;
  vf::upclos(16, " ", c);
  EXPECT_EQ(run(16, 3), 3);
  // Action 4 accepts the existing file that action 3 has just refused.
  EXPECT_EQ(run(16, 4), 0);
  // The file lies in /tmp, outside the fixture's directory, so the test has to delete it itself.
  vf::updele(16, " ", c);

  const Lines err = take_lines().second;
  // For units 13 and 50 the number after the stars is what upfncu returned for them above, -2 and
  // 1, although udopen gives the caller status 1 in both cases.
  EXPECT_EQ(err, (Lines{" un-sys  12 **ERROR**    -1,  DAIO - cannot find file to open",
                        " un-sys  12 **ERROR**     0,  DAIO - file already exists     ",
                        " un-sys  13 **ERROR**    -2,  DAIO - bad record length       ",
                        " un-sys  50 **ERROR**     1,  DAIO - unit number not found   ",
                        " un-sys  16 **ERROR**     0,  DAIO - file already exists     "}));
}

TEST_F(Directories, TableThatCannotBeLoaded) {
  database_dirs();
  std::string nn(128, ' ');
  std::int32_t newun = 0, rcln = 0, bksz = 0, ic = 0, lrecl = 0, istat = 0;
  vf::udopen(12, 1, FixedText{nn.data(), nn.size()}, lrecl, istat);
  EXPECT_EQ(istat, 1);
  // The second call adds no line. The ten lines are seven for the directories and one each from
  // upfnls, upfncu and udopen, all caused by the first call.
  vf::upfncu(" ", " ", 12, FixedText{nn.data(), nn.size()}, newun, rcln, bksz, ic);
  EXPECT_EQ(ic, 1);  // never retried
  const Lines err = take_lines().second;
  ASSERT_EQ(err.size(), 10u);  // the directory lines first
  EXPECT_EQ(Lines(err.begin() + 7, err.end()),
            (Lines{" upfnls      ** ERROR = error returned from UPEXIS",
                   " upfncu      ** ERROR = cannot initialize UPFNCU files",
                   " un-sys  12 **ERROR**     4,  DAIO - cannot get file informtn"}));
}

TEST_F(Directories, FilePrompt) {
  // Four answers for four calls, in this order: a name with R, a unit number, an empty line, and a
  // 40-character name with N that has to be cut to 32.
  write("answers", "pdbfile r\n12\n\n" + std::string(40, 'L') + " n\n");
  volmar_test::Printout out;
  out.open(41);
  uio::open(40, uio::OpenSpec{path("answers")});
  updaio_.UTR = 40;  // the prompt shows when the answer unit is the terminal
  char fil[32], key[4];
  std::int32_t frun = -1;
  vf::upfnin(40, 41, FixedText{fil, 32}, frun, FixedText{key, 4});
  EXPECT_EQ(std::string(fil, 32), "PDBFILE" + std::string(25, ' '));
  EXPECT_EQ(std::string(key, 4), "REOR");
  updaio_.UTR = 5;
  vf::upfnin(40, 41, FixedText{fil, 32}, frun, FixedText{key, 4});
  EXPECT_EQ(frun, 12);
  EXPECT_EQ(std::string(fil, 32), std::string(32, ' '));
  EXPECT_EQ(std::string(key, 4), "    ");
  vf::upfnin(40, 41, FixedText{fil, 32}, frun, FixedText{key, 4});
  EXPECT_EQ(frun, 0);
  vf::upfnin(40, 41, FixedText{fil, 32}, frun, FixedText{key, 4});
  EXPECT_EQ(std::string(fil, 32), std::string(32, 'L'));
  EXPECT_EQ(std::string(key, 4), "NORM");
  EXPECT_EQ(out.lines(41), (Lines{" Enter FS5F file name or unit number (N, R to initz):",
                                  " WARNING: No filename is given.",
                                  " WARNING: Filename is too long and has been truncated."}));

  // A bad read ends the program with status 16, so it has to happen in a child. Unit 6 is passed
  // so that the message lands on the output the child's result captures.
  volmar_test::ChildResult r = volmar_test::run_in_child([&] {
    uio::inject_fault(uio::Op::Read, 1, 77);
    vf::upfnin(40, 6, FixedText{fil, 32}, frun, FixedText{key, 4});
  });
  EXPECT_EQ(r.status, 16);
  EXPECT_EQ(r.out, " ERROR: Bad read in upfnin:      77\n");
}

TEST_F(Directories, SwitchToAnotherUsersFileSet) {
  database_dirs();
  fs::create_directories("sets/userb/fs5files");
  write("sys/FS5FFILE", "USERPARM 4 0 0 64\n");
  write("sys/FS5FLDCB", "\n");
  volmar_test::Printout out;
  out.open(30);
  uio_.LP = 30;
  char pathn[100];
  std::int32_t istat = -1;

  // Refused names change nothing.
  const std::string refused[] = {"../x", "a/b", " ", "..", "x y", "u$er", std::string(33, 'u')};
  for (const std::string& bad : refused) {
    // The name has to be judged before the environment is touched: both variables are checked
    // below to be as they were before the loop.
    vf::usrnew(bad, FixedText{pathn, sizeof pathn}, istat);
    EXPECT_EQ(istat, 1) << bad;
  }
  EXPECT_EQ(std::getenv("kud_fs5files"), path("oper"));
  EXPECT_EQ(std::getenv("kud_level"), nullptr);

  env_.set("kud_files", path("sets"));  // a root without the closing "/"
  // Without a unit for USERPARM the call returns 1, but the switch itself has been made by then,
  // as the environment and the path show.
  uunits_.KUPARM = 0;
  vf::usrnew("userb", FixedText{pathn, sizeof pathn}, istat);
  EXPECT_EQ(istat, 1);
  const std::string dir = path("sets") + "/userb/fs5files";
  EXPECT_EQ(std::getenv("kud_fs5files"), dir);
  EXPECT_EQ(std::getenv("kud_level"), std::string("userb"));
  EXPECT_EQ(volmar::trim_right(std::string_view(pathn, sizeof pathn)), dir);
  // uppfix follows the switch at once; no call to forget_directories is needed.
  EXPECT_EQ(path_of("OPER", "X"), dir + "/X");

  uunits_.KUPARM = 4;
  env_.set("kud_files", path("sets") + "/");
  // Unit 4 is in the list but its file is missing, hence 1. The same call gives 0 as soon as the
  // file has been written.
  vf::usrnew("userb", FixedText{pathn, sizeof pathn}, istat);
  EXPECT_EQ(istat, 1);
  write(dir + "/USERPARM", "p");
  vf::usrnew("userb", FixedText{pathn, sizeof pathn}, istat);
  EXPECT_EQ(istat, 0);
  EXPECT_EQ(std::getenv("kud_fs5files"), dir);

  env_.set("kud_files", "/" + std::string(90, 'r'));  // kud_fs5files=... over 99 characters
  // The setting would take 119 characters: 13 for "kud_fs5files=", 91 for the root and 15 for
  // "/userb/fs5files". It is refused whole, and the directory of the last switch stays.
  vf::usrnew("userb", FixedText{pathn, sizeof pathn}, istat);
  EXPECT_EQ(istat, 1);
  EXPECT_EQ(std::getenv("kud_fs5files"), dir);
  // Neither fixture saves uunits_, so the unit number is put back by hand.
  uunits_.KUPARM = 0;

  EXPECT_EQ(out.lines(30), (Lines{"0**ERROR** CANNOT OBTAIN FILE NAME FOR FILE USERPARM.",
                                  "0**ERROR** USERPARM FILE DOES NOT EXIST FOR USER userb."}));
}

}  // namespace
