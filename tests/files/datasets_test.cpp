// Ddnames, members, the file-name list and file-control members, dataset
// attributes and track arithmetic; direct-access records, logical records,
// closing and the dataset copy. Track figures are the worked examples, counted
// by hand; record bytes are read back with Python's struct.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <array>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

#include "files/datasets.hpp"
#include "files/directories.hpp"
#include "files/fixture.hpp"
#include "files/units.hpp"
#include "support/capture.hpp"
#include "support/child.hpp"
#include "support/page_state.hpp"
#include "volmar/files.h"
#include "volmar/records.h"

namespace fs = std::filesystem;
namespace vf = volmar::files;

namespace {

using Lines = std::vector<std::string>;
using volmar::FixedText;

// Errors (or warnings) counted against print unit UNIT.
int counted(int unit, bool warnings = false) {
  // A unit absent from the table gives 0, the same answer as a unit with nothing counted, so an
  // expectation of 0 does not show that the unit has a slot.
  for (int i = 0; i < 256; ++i)
    if (uerorx_.LUEROR[i] == unit) return warnings ? uerorx_.NWRN[i] : uerorx_.NERR[i];
  return 0;
}

// The whole line must match, including the carriage-control character in column 1 (blank, 0 or +)
// and any trailing blanks.
bool has(const Lines& lines, const std::string& want) {
  return std::find(lines.begin(), lines.end(), want) != lines.end();
}

// Only standard output is collected and the exit status is dropped, so a command that fails shows
// up as an empty or short string in the caller's comparison.
std::string shell(const std::string& cmd) {
  std::string out;
  if (FILE* p = popen(cmd.c_str(), "r")) {
    char buf[512];
    for (std::size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
    pclose(p);
  }
  return out;
}

// Needs kud_fs5files in the environment, which SetUp provides; getenv gives null without it, and a
// std::string must not be built from null.
std::string path_of_oper(const std::string& name) {
  return std::string(std::getenv("kud_fs5files")) + "/" + name;
}

// Database directories, the file lists and a print unit LP on a file.
class Datasets : public volmar_test::FileLayer {
 protected:
  // The base SetUp comes first. The directories are then made by relative name but handed to the
  // library through path(), so the working directory has to be the one path() refers to.
  void SetUp() override {
    FileLayer::SetUp();
    vf::forget_directories();
    vf::forget_file_table();
    vf::forget_datasets();
    // The global blocks are copied before LP is changed below, and TearDown puts the copies back,
    // so that unit numbers, open marks and error counts set here do not reach other tests.
    saved_files_ = ufiles_;
    saved_uio_ = uiox_;
    saved_daio_ = udaiox_;
    saved_errors_ = std::make_unique<volmar_uerorx>(uerorx_);
    volmar_test::reset_page_state();
    for (const char* d : {"sys", "oper", "mods"}) fs::create_directory(d);
    env_.set("vtq_sys_dir", path("sys"));
    env_.set("kud_fs5files", path("oper"));
    env_.set("kud_mods_dir", path("mods"));
    env_.unset("kud_reorder_dir");
    write("sys/FS5FLDCB", "\n");
    // Unit 30 is both the capture file and LP, which is why lp() finds the messages and
    // counted(30) finds their counts.
    out_.open(30);
    uiox_.LP = 30;
  }
  void TearDown() override {
    vf::forget_directories();
    vf::forget_file_table();
    vf::forget_datasets();
    ufiles_ = saved_files_;
    uiox_ = saved_uio_;
    udaiox_ = saved_daio_;
    uerorx_ = *saved_errors_;
    FileLayer::TearDown();
  }
  // The stream is a temporary, so the text is flushed and the file closed when the statement ends;
  // a second write to the same name replaces the member.
  void write(const std::string& name, const std::string& text) { std::ofstream(name) << text; }
  // Reopening the unit empties the capture, so a call returns just the lines printed since the
  // previous one. Tests also call it for that effect alone and ignore the result.
  Lines lp() {
    Lines l = out_.lines(30);
    out_.open(30);
    return l;
  }

  volmar_test::Printout out_;
  volmar_ufiles saved_files_{};
  volmar_uiox saved_uio_{};
  volmar_udaiox saved_daio_{};
  std::unique_ptr<volmar_uerorx> saved_errors_;
};

TEST_F(Datasets, Ddnames) {
  struct Case { const char* in; int unit; const char* want; int status; };
  // A name already complete passes unchanged even with unit 0, while FTXXF001 and a foreign name
  // such as X take the unit's two digits. Status 1 is NONE without a unit, status 2 a unit outside
  // 1 to 99; both leave the name as it was.
  const Case cases[] = {
      {"FTXXF001", 3, "FT03F001", 0}, {"NONE    ", 3, "NONE    ", 0}, {"NONE    ", 0, "NONE    ", 1},
      {"FT03F001", 0, "FT03F001", 0}, {"ABC     ", 100, "ABC     ", 2}, {"ABC     ", -1, "ABC     ", 2},
      {"X       ", 12, "FT12F001", 0},
  };
  for (const Case& c : cases) {
    std::string d = c.in;
    std::int32_t st = -9;
    vf::uddnst(FixedText{d.data(), d.size()}, c.unit, 1, st);
    EXPECT_EQ(d, c.want) << c.in << " " << c.unit;
    EXPECT_EQ(st, c.status) << c.in << " " << c.unit;
  }
  std::string longer = "ABCDEFGHIJ";  // longer than 8: blank-padded
  std::int32_t st = 0;
  vf::uddnst(FixedText{longer.data(), longer.size()}, 7, 1, st);
  EXPECT_EQ(longer, "FT07F001  ");

  struct Fx { int unit; const char* want; int status; };
  // The two question marks are replaced by the unit's digits, with a leading zero below 10. On a
  // bad unit they stay in the name and the status is 1.
  const Fx fx[] = {{3, "FT03F001", 0}, {10, "FT10F001", 0}, {99, "FT99F001", 0}, {0, "FT??F001", 1},
                   {100, "FT??F001", 1}};
  for (const Fx& c : fx) {
    std::string d = "FT??F001";
    vf::ufxddn(FixedText{d.data(), d.size()}, c.unit, st);
    EXPECT_EQ(d, c.want) << c.unit;
    EXPECT_EQ(st, c.status) << c.unit;
  }
  const Lines l = lp();
  EXPECT_TRUE(has(l, "+*** ERROR - IN UDDNST - DDNAME IS NONE     AND UNIT NUMBER IS  0."));
  EXPECT_TRUE(has(l, "+*** ERROR - IN UDDNST - 100 IS AN INVALID UNIT NUMBER."));
  EXPECT_TRUE(has(l, "+*** ERROR - IN UFXDDN - INVALID UNIT NUMBER -  100"));
  // Three come from UDDNST (NONE with unit 0, then units 100 and -1) and two from UFXDDN (units 0
  // and 100).
  EXPECT_EQ(counted(30), 5);  // each failure counted as an error on LP
}

TEST_F(Datasets, MemberReadingProtocol) {
  // One record longer than the 80-byte buffer, one shorter and a last one, so that cutting, blank
  // padding and the end of the member are met in turn.
  write("sys/DATAUNIT", std::string(100, 'A') + "\n" + std::string(10, 'B') + "\nlast\n");
  write("mods/EMPTY", "");
  fs::create_directory("MYDS");
  write("MYDS/MEMB", "one\n");
  std::array<char, 80> rec{};
  FixedText r{rec.data(), rec.size()};
  std::int32_t lrecl = 0, numrec = 0, iflag = 0, st = -1;
  // The record buffer, NUMREC and the status are shared by all calls. NUMREC carries over from
  // call to call, so the test zeroes it before starting another member.
  auto read = [&](std::string_view ddn, std::string_view mbr) {
    vf::urdpds(ddn, mbr, 1, r, lrecl, numrec, iflag, st);
    return st;
  };
  EXPECT_EQ(read("FT03F001", "DATAUNIT"), 0);
  EXPECT_EQ(std::string(rec.data(), 80), std::string(80, 'A'));  // cut at 80
  EXPECT_EQ(lrecl, 80);
  // IFILES is indexed by unit minus 1, so unit 3 is element 2. The value 2 marks a sequential file
  // in use; 1 marks direct access and 0 a closed unit.
  EXPECT_EQ(ufiles_.IFILES[2], 2);
  EXPECT_EQ(read("FT03F001", "DATAUNIT"), 0);
  EXPECT_EQ(std::string(rec.data(), 80), std::string(10, 'B') + std::string(70, ' '));
  // A blank member while the member is being read delivers the next record, uncounted.
  EXPECT_EQ(read("FT03F001", " "), 0);
  EXPECT_EQ(std::string(rec.data(), 4), "last");
  EXPECT_EQ(numrec, 2);
  // Status 2 reports the end of the data but does not release the unit; the blank-member call that
  // follows does that and sets IFILES back to 0.
  EXPECT_EQ(read("FT03F001", "DATAUNIT"), 2);
  EXPECT_EQ(read("FT03F001", " "), 0);  // closes
  EXPECT_EQ(ufiles_.IFILES[2], 0);

  numrec = 0;
  EXPECT_EQ(read("MODSPDS", "EMPTY"), 2);
  EXPECT_EQ(numrec, 0);
  EXPECT_EQ(read("MODSPDS", " "), 0);
  numrec = 0;
  EXPECT_EQ(read(" MYDS ", "MEMB"), 0);
  EXPECT_EQ(std::string(rec.data(), 3), "one");
  // MEMB has one record, already delivered. The first blank call therefore runs into the end of
  // the data and the second closes the member.
  read("MYDS", " ");
  read("MYDS", " ");

  // Failures: missing member, a name that leaves the directory, nothing open, read error.
  numrec = 0;
  EXPECT_EQ(read("FT03F001", "NOSUCH"), 3);
  numrec = 0;
  EXPECT_EQ(read("MYDS", "../sys/DATAUNIT"), 6);
  EXPECT_EQ(read("FT03F001", " "), 4);
  numrec = 0;
  // The second argument picks which operation of that kind fails, here the next one, and the third
  // is the error code that later appears on the error output.
  uio::inject_fault(uio::Op::Read, 1, 77);
  EXPECT_EQ(read("FT03F001", "DATAUNIT"), 7);
  // Ends the member left over from the failed read, so that the next call has to open the file
  // again and meets the injected open fault.
  read("FT03F001", " ");
  numrec = 0;
  uio::inject_fault(uio::Op::Open, 1, 77);
  // The flag after the member name sets how a failure is reported: 1 prints and counts a warning,
  // -1 an error, and 0 keeps quiet and returns just the status.
  vf::urdpds("FT03F001", "DATAUNIT", -1, r, lrecl, numrec, iflag, st);
  EXPECT_EQ(st, 8);
  numrec = 0;
  vf::urdpds("FT03F001", "NOSUCH", 0, r, lrecl, numrec, iflag, st);  // silent
  EXPECT_EQ(st, 3);

  const Lines l = lp();
  EXPECT_TRUE(has(l, "+*** WARNING - IN URDPDS - MEMBER NOSUCH   NOT FOUND IN DATASET ALLOCATED TO DDNAME FT03F001."));
  // Member names are cut to 8 characters in the message, so ../sys/DATAUNIT shows as ../sys/D.
  EXPECT_TRUE(has(l, "+*** WARNING - IN URDPDS - FILE ACCESS ERROR OCCURED FOR MEMBER ../sys/D IN DATASET "
                     "ALLOCATED TO DDNAME MYDS    ."));
  EXPECT_TRUE(has(l, "+*** WARNING - IN URDPDS - NO DD STATEMENT OR BLANK MEMBER FOR DDNAME FT03F001."));
  EXPECT_TRUE(has(l, "+*** WARNING - IN URDPDS - UNRECOGNIZED RECORD FORMAT FOR DATASET ALLOCATED TO DDNAME FT03F001."));
  EXPECT_TRUE(has(l, "+*** ERROR - IN URDPDS - UNSUCCESSFUL OPEN FOR DATASET ALLOCATED TO DDNAME FT03F001."));
  // The four warnings are statuses 3, 6, 4 and 7, all called with flag 1; the one error is the
  // failed open with flag -1. Reaching the end of a member counts as neither.
  EXPECT_EQ(counted(30, true), 4);
  EXPECT_EQ(counted(30), 1);
  const Lines err = take_lines().second;
  EXPECT_TRUE(has(err, " un-sys   3 **ERROR**    -1,  DAIO - seq file does not exist "));
  EXPECT_TRUE(has(err, " un-sys   3 **ERROR**    13,  DAIO - cannot access seq file  "));
  EXPECT_TRUE(has(err, " un-sys   3 **ERROR**    77,  DAIO - cannot open seqntl file "));
}

TEST_F(Datasets, FileNameList) {
  // Seven name lines follow the comment and the qualifier. BADU has no usable unit number, which
  // is reported as unit 0, yet its name still goes into the list.
  write("sys/FS5FFILE", "* the files\n"
                        "QULF,FS5.QUALIFIER\n"
                        "PDB       3\n"
                        "PPP      12\n"
                        "BADU     XX\n"
                        "F4        4\n"
                        "F5        5\n"
                        "F6        6\n"
                        "F7        7\n");
  std::array<char, 8 * 99> files{};
  char qulf[44];
  std::int32_t nfile = 0, st = -1;
  // A first call with another system type has no member name.
  vf::udsfln("XXXX", "UNDEF", 5, nfile, files, FixedText{qulf, 44}, st);
  // The failure shows in the message alone: the status is 0, no files are counted, and the slots
  // have still been filled with the UNDEF text, so the caller never sees raw storage.
  EXPECT_EQ(st, 0);
  EXPECT_EQ(nfile, 0);
  EXPECT_EQ(std::string(files.data(), 8), "UNDEF   ");
  Lines l = lp();
  EXPECT_TRUE(has(l, "+*** ERROR - IN UDSFLN - URRPDS CALLED. STATUS CODE= 4."));

  vf::udsfln("VADI", "UNDEF", 5, nfile, files, FixedText{qulf, 44}, st);
  EXPECT_EQ(st, 2);  // the dropped lines set it last
  EXPECT_EQ(nfile, 5);
  // With room for 5, names are stored in the order of the lines. PDB, PPP, BADU, F4 and F5 fill
  // the list, and F6 and F7 are the 2 names reported as not processed.
  EXPECT_EQ(std::string(files.data(), 40), "PDB     PPP     BADU    F4      F5      ");
  EXPECT_EQ(std::string(qulf, 44), "FS5.QUALIFIER" + std::string(31, ' '));
  l = lp();
  EXPECT_TRUE(has(l, "+*** ERROR - IN UDSFLN - UNIT NUMBER (  0) MUST BE GREATER THAN 0 AND LESS THAN 100."));
  EXPECT_TRUE(has(l, "+*** ERROR - IN UDSFLN - MAXIMUM NUMBER OF FILE NAMES (  5) EXCEEDED."));
  EXPECT_TRUE(has(l, "0*** NOTE - IN UDSFLN -  2 FILE NAMES NOT PROCESSED BECAUSE MAXIMUM FILES EXECEDED."));

  // By unit number with 99 slots; the type is no longer needed.
  vf::udsfln("    ", "UNDEF", 99, nfile, files, FixedText{qulf, 44}, st);
  EXPECT_EQ(st, 1);
  // All seven name lines are counted, BADU included, although it has no slot of its own. PDB with
  // unit 3 lands in slot 3, at byte offset 16, and slots without a file keep UNDEF.
  EXPECT_EQ(nfile, 7);
  EXPECT_EQ(std::string(files.data() + 8 * 2, 8), "PDB     ");
  EXPECT_EQ(std::string(files.data() + 8 * 11, 8), "PPP     ");
  EXPECT_EQ(std::string(files.data() + 8 * 0, 8), "UNDEF   ");
  EXPECT_EQ(std::string(files.data() + 8 * 6, 8), "F7      ");
}

TEST_F(Datasets, FileControlMember) {
  std::string text = "* control\nUNIT 3380\nPDB      4096  6160\nPPP        80   800\n";
  write("sys/FCTL", text);
  std::int32_t lrecl = -1, lblk = -1, st = -1;
  vf::ufldcb("FT03F001", " ", " ", lrecl, lblk, st);  // blank member: nothing open to read
  EXPECT_EQ(st, 2);
  vf::ufldcb("FT03F001", "FCTL", "PDB", lrecl, lblk, st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(lrecl, 4096);
  EXPECT_EQ(lblk, 6160);
  EXPECT_EQ(std::string(ufldcx_.DUNITX, 4), "3380");
  // The earlier call loaded the table, so neither the ddname nor the member is looked at here;
  // names that would not resolve prove it.
  vf::ufldcb("NONE", "OTHER", "PPP", lrecl, lblk, st);  // answered from the table
  EXPECT_EQ(st, 0);
  EXPECT_EQ(lrecl, 80);
  vf::ufldcb("FT03F001", "FCTL", "QQQ", lrecl, lblk, st);
  EXPECT_EQ(st, 3);
  // An unknown file clears the length left by the previous call, so a caller that ignores the
  // status does not go on with 80.
  EXPECT_EQ(lrecl, 0);
  const Lines l = lp();
  EXPECT_TRUE(has(l, "0LOGICAL RECORD LENGTH IS  4096 AND BLOCK SIZE IS  6160 FOR FILE PDB     ."));
  EXPECT_TRUE(has(l, "0*** ERROR - IN UFLDCB - FILE QQQ      NOT RECOGNIZED."));

  // The table holds 99 files: the 100th line is reported, not stored past the end.
  vf::forget_datasets();
  text.clear();
  // Name in 8 columns, then the record length and a block size twice as large, so F99 must come
  // back with 198. Of the 101 lines two do not fit, and the message names the first of them, F100.
  for (int i = 1; i <= 101; ++i) {
    char line[32];
    std::snprintf(line, sizeof line, "F%-7d %5d %5d\n", i, i, 2 * i);
    text += line;
  }
  write("sys/BIG", text);
  vf::ufldcb("FT03F001", "BIG", "F99", lrecl, lblk, st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(lblk, 198);
  EXPECT_EQ(ufldcx_.NFILE, 99);
  vf::ufldcb("FT03F001", "BIG", "F100", lrecl, lblk, st);
  EXPECT_EQ(st, 3);
  EXPECT_TRUE(has(lp(), "0*** ERROR - IN UFLDCB - MORE THAN 99 FILES. FILE F100     AND LATER IGNORED."));
}

TEST_F(Datasets, BlocksPerTrack) {
  struct Case { const char* unit; int block, nblks, ipct, status; };
  // IPCT is the unused part of the track, cut to a whole percent: one 32760-byte block on a 3380
  // leaves 14716 of 47476 bytes, 30.997 percent, given as 30. Status 1 is an unknown unit or a
  // block size not above 0, status 2 a block longer than the track, and status 3 a block within
  // the track length of which none fits.
  const Case cases[] = {
      {"3380", 6160, 7, 9, 0},  {"3330", 6160, 2, 5, 0},   {"3350", 6160, 3, 4, 0}, {"3380", 32760, 1, 30, 0},
      {"3380", 800, 36, 39, 0}, {"3380", 40000, 0, 0, 3},  {"3380", 50000, 1, 0, 2}, {"3390", 6160, 0, 0, 1},
      {"3330", 20000, 1, 0, 2}, {"3380", 0, 0, 0, 1},      {"3330", -135, 0, 0, 1},
  };
  for (const Case& c : cases) {
    std::int32_t nblks = -1, ipct = -1, st = -1;
    vf::udkblk(" ", 0, c.unit, c.block, 0, nblks, ipct, st);
    EXPECT_EQ(nblks, c.nblks) << c.unit << " " << c.block;
    EXPECT_EQ(ipct, c.ipct) << c.unit << " " << c.block;
    EXPECT_EQ(st, c.status) << c.unit << " " << c.block;
  }
  lp();
  volmar_test::Printout other;
  // A second capture unit separates lines sent to an explicit print unit from those that go to LP
  // when the unit is 0. The argument after the block size is the spacing: 0 prints no line, 1
  // gives a blank in column 1 and 2 gives a 0.
  other.open(31);
  std::int32_t nblks = 0, ipct = 0, st = 0;
  vf::udkblk(" ", 0, "3380", 6160, 1, nblks, ipct, st);
  vf::udkblk(" ", 31, "3330", 6160, 2, nblks, ipct, st);
  vf::udkblk("MY.DSN", 31, "3350", 6160, 1, nblks, ipct, st);
  vf::udkblk("MY.DSN", 0, "3350", 6160, 1, nblks, ipct, st);  // nothing
  EXPECT_TRUE(has(lp(), " BLKSIZE  6160 HAS   7 BLOCKS/TRACK ON A 3380 DISK.  4356 OF THE 47476 BYTES/TRACK (  9%) UNUSED."));
  const Lines l31 = other.lines(31);
  EXPECT_TRUE(has(l31, "0BLKSIZE  6160 HAS   2 BLOCKS/TRACK ON A 3330 DISK.   710 OF THE 13030 BYTES/TRACK (  5%) UNUSED."));
  EXPECT_TRUE(has(l31, " BLKSIZE  6160 HAS   3 BLOCKS/TRACK ON A 3350 DISK.   774 (  4%) BYTES UNUSED. DSN=MY.DSN"));
}

TEST_F(Datasets, DatasetAttributes) {
  write("sys/FS5FFILE", "PDB 12 0 0 400 6160\nPDN 13 0 0 400\nGONE 14 0 0 400 6160\n");
  std::ofstream("oper/PDB").close();
  // Extending the file sets its size without writing data. Size is what the track figures need:
  // 1000000 bytes over 400 make 2500 records, and 2500 over 105 a track round up to 24.
  fs::resize_file("oper/PDB", 1000000);
  std::ofstream("oper/PDN").close();
  fs::resize_file("oper/PDN", 1000000);
  std::string path(128, ' ');
  char vol[6], recfm[4], dsorg[2];
  std::int32_t lrecl = 0, lblock = 0, ntrk = 0, ntrku = 0, iprerr = 0, st = -1;
  auto attr = [&](std::string_view ddn) {
    vf::udsatr(ddn, FixedText{path.data(), path.size()}, FixedText{vol, 6}, FixedText{recfm, 4}, lrecl, lblock,
               FixedText{dsorg, 2}, ntrk, ntrku, iprerr, st);
    return st;
  };
  EXPECT_EQ(attr("FT12F001"), 0);
  EXPECT_EQ(volmar::trim_right(path), path_of_oper("PDB"));
  EXPECT_EQ(lrecl, 400);
  EXPECT_EQ(lblock, 6160);
  EXPECT_EQ(ntrk, 24);  // 2500 records, 15 a block, 105 a track
  EXPECT_EQ(ntrku, 24);
  EXPECT_EQ(iprerr, 1);
  EXPECT_EQ(std::string(udsatx_.DSUNIT, 4), "3380");
  // No block size: a block is one record (53 a track), and no banner.
  EXPECT_EQ(attr("FT13F001"), 0);
  EXPECT_EQ(lblock, 400);
  // 2500 records at 53 a track take 47.2 tracks, rounded up to 48.
  EXPECT_EQ(ntrk, 48);
  EXPECT_EQ(counted(30, true) + counted(30), 0);

  // STEPLIB succeeds but has no figures: the numbers are set to -99 and the path to blanks, so
  // nothing from the call before survives.
  EXPECT_EQ(attr("STEPLIB "), 0);
  EXPECT_EQ(lrecl, -99);
  EXPECT_EQ(ntrk, -99);
  EXPECT_EQ(volmar::trim_right(path), "");
  EXPECT_EQ(attr("FT50F001"), 1);  // not in the file tables
  EXPECT_EQ(lrecl, -99);
  EXPECT_EQ(attr("FT14F001"), 1);  // the file is missing
  EXPECT_EQ(ntrk, -99);
  EXPECT_EQ(attr("FTXXF001"), 1);
  // The count belongs to FTXXF001 alone; a unit missing from the tables or a missing file returns
  // status 1 without counting an error.
  EXPECT_EQ(counted(30), 1);  // the conversion error
}

class DirectRecords : public Datasets {
 protected:
  void SetUp() override {
    Datasets::SetUp();
    // The fifth column is the record length in bytes: 256 is 64 words for PDB and OUT, 128 is 32
    // words for SMALL and 512 is 128 words for BIG. The list must be in place before the first
    // record call opens a unit.
    write("sys/FS5FFILE", "PDB 12 0 0 256\nOUT 13 0 0 256\nSMALL 14 0 0 128\nBIG 15 0 0 512\nNOFILE 16 0 0 0\n");
  }
  // Consecutive values from the seed make a record recognisable from any word: record(200) runs
  // from 200 to 263.
  std::vector<std::int32_t> record(std::int32_t seed, std::size_t words = 64) {
    std::vector<std::int32_t> r(words);
    std::iota(r.begin(), r.end(), seed);
    return r;
  }
};

TEST_F(DirectRecords, RoundTripCheckedFromOutside) {
  // No open call comes first: the first write opens unit 12 from the file tables, marks it as
  // direct access and stores its record length in words.
  for (std::int32_t k = 1; k <= 3; ++k) EXPECT_EQ(vf::uwritt(12, k, record(100 * k)), 0);
  EXPECT_EQ(ufiles_.IFILES[11], 1);
  EXPECT_EQ(updaio_.UPRECL[11], 64);
  std::vector<std::int32_t> got(64, -1);
  EXPECT_EQ(vf::ureadt(12, 2, got), 0);
  EXPECT_EQ(got, record(200));
  EXPECT_EQ(vf::ureadt(12, 9, got), 0);  // never written: zeros, never stale data
  EXPECT_EQ(got, std::vector<std::int32_t>(64, 0));
  vf::uclosl();
  EXPECT_EQ(ufiles_.IFILES[11], 0);
  EXPECT_EQ(updaio_.UPRECL[11], -1);
  const std::string file = path_of_oper("PDB");
  // Three records and no more, so reading record 9 beyond the end did not extend the file.
  EXPECT_EQ(fs::file_size(file), 3u * 256u);
  // Record 2 occupies bytes 256 to 511, read as 64 little-endian 4-byte integers.
  const std::string py = shell("python3 -c \"import struct;d=open('" + file +
                               "','rb').read();r=struct.unpack('<64i',d[256:512]);print(r[0],r[63])\"");
  EXPECT_EQ(py, "200 263\n");

  // Logical records: ISTRT 10, NREC 3, LRECL 64 at words 1, 65 and 129.
  std::vector<std::int32_t> logical(192);
  std::iota(logical.begin(), logical.end(), 1);
  std::int32_t st = -5;
  vf::wvlrcd(12, 10, 3, logical, 64, st);
  EXPECT_EQ(st, 0);
  std::vector<std::int32_t> back(192, 0);
  vf::rvlrcd(12, 10, 3, back, 64, st);
  EXPECT_EQ(back, logical);
  // Logical record 2 goes to direct record 11, which starts at byte 10 * 256, and its first word
  // is word 65 of the array.
  EXPECT_EQ(shell("python3 -c \"import struct;d=open('" + file +
                  "','rb').read();print(struct.unpack('<i',d[10*256:10*256+4])[0])\""),
            "65\n");
  uio::inject_fault(uio::Op::Read, 2, 77);  // record 11 fails, 12 succeeds
  vf::rvlrcd(12, 10, 3, back, 64, st);
  EXPECT_EQ(st, 3);  // the first failure is kept
  // A count of zero does no transfer and leaves the status as the caller had it, so 42 must
  // survive.
  st = 42;
  vf::rvlrcd(12, 10, 0, back, 64, st);
  EXPECT_EQ(st, 42);
}

TEST_F(DirectRecords, StatusesAndErrorLines) {
  std::vector<std::int32_t> buf(64);
  EXPECT_EQ(vf::ureadt(0, 1, buf), 1);
  EXPECT_EQ(vf::ureadt(257, 1, buf), 1);
  EXPECT_EQ(vf::ureadt(12, 0, buf), -1);
  // Marking the unit by hand is enough to make it sequential for the check; no file is opened on
  // unit 20.
  ufiles_.IFILES[19] = 2;
  EXPECT_EQ(vf::uwritt(20, 1, buf), 1);
  EXPECT_EQ(vf::ureadt(50, 1, buf), 2);  // not in the file tables
  std::vector<std::int32_t> small(10);
  EXPECT_EQ(vf::ureadt(12, 1, small), 3);  // a buffer shorter than the record
  uio::inject_fault(uio::Op::Read, 1, 77);
  EXPECT_EQ(vf::ureadt(12, 1, buf), 3);
  uio::inject_fault(uio::Op::Write, 1, 78);
  EXPECT_EQ(vf::uwritt(12, 1, buf), 3);
  const Lines l = lp();
  // The full list is compared, so a missing, extra or reordered line fails too. The short buffer
  // and the injected read fault print the same line here; the codes 84 and 77 on the error output
  // tell them apart.
  EXPECT_EQ(l, (Lines{"0**ERROR** UNIT NUMBER    0 IS INVALID. VALID UNIT NUMBERS ARE 1 THRU 256.",
                      "0**ERROR** UNIT NUMBER  257 IS INVALID. VALID UNIT NUMBERS ARE 1 THRU 256.",
                      "0**ERROR** TRYING TO READ USING ZERO OR NEGATIVE RECORD NUMBER FOR UNIT  12.",
                      "0**ERROR** ATTEMPT TO USE DAIO WRITE ON SEQUENTIAL FILE UNIT  20.",
                      "0**ERROR** DAIO ERROR OPENING FILE FOR UNIT  50.",
                      "0**ERROR** DAIO ERROR READING RECORD     1 FROM UNIT  12.",
                      "0**ERROR** DAIO ERROR READING RECORD     1 FROM UNIT  12.",
                      "0**ERROR** DAIO ERROR WRITING RECORD      1 TO UNIT  12."}));
  const Lines err = take_lines().second;
  EXPECT_TRUE(has(err, " ureadt  50  ** ERROR    1  at rec      1  from UDOPEN"));
  EXPECT_TRUE(has(err, " ureadt  12  ** ERROR   84  at rec      1  bad read"));
  EXPECT_TRUE(has(err, " ureadt  12  ** ERROR   77  at rec      1  bad read"));
  EXPECT_TRUE(has(err, " uwritt  12  ** ERROR   78  at rec      1  bad write"));

  udaiox_.IDAERP = 0;  // statuses only
  EXPECT_EQ(vf::ureadt(0, 1, buf), 1);
  EXPECT_TRUE(lp().empty());
}

// A full disk: the writes beyond the file-size limit fail with status 3, the
// records before it stand. The child's exit status has bit k-1 set for each
// record k that failed with status 3.
TEST_F(DirectRecords, FileSizeLimitInAChild) {
  // The limit and the ignored signal belong to the process, so they are set in a child to leave
  // the other tests alone. With SIGXFSZ ignored, a write past the limit returns an error instead
  // of ending the process.
  const auto r = volmar_test::run_in_child([] {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{3 * 256, 3 * 256};
    setrlimit(RLIMIT_FSIZE, &limit);
    std::vector<std::int32_t> buf(64, 7);
    int failed = 0;
    for (std::int32_t k = 1; k <= 5; ++k) {
      const std::int32_t st = vf::uwritt(12, k, buf);
      // Any status other than 0 or 3 sets bit 6, which keeps an unexpected failure apart from the
      // five record bits. Three records fit the limit, so records 4 and 5 set bits 3 and 4, giving
      // 0b11000.
      if (st == 3) failed |= 1 << (k - 1);
      else if (st != 0) failed |= 64;
    }
    uio::quit(failed);
  });
  EXPECT_EQ(r.status, 0b11000) << r.err;
  EXPECT_EQ(fs::file_size(path_of_oper("PDB")), 3u * 256u);
  EXPECT_TRUE(has(take_lines().second, " uwritt  12  ** ERROR   27  at rec      4  bad write"));  // EFBIG
}

TEST_F(DirectRecords, ClosingOneUnitOrAll) {
  std::vector<std::int32_t> buf(64);
  vf::uwritt(12, 1, buf);
  std::int32_t ic = 0;
  write("seq.txt", "a\nb\n");
  vf::upopen(40, "seq.txt", 0, " ", ic);
  // The file was opened directly, without the library's own member reading, so the sequential mark
  // has to be set here for UCLOST and UCLOSL to treat the unit as such.
  ufiles_.IFILES[39] = 2;
  std::string line;
  uio::read_record_text(40, line);
  vf::uclost(40);  // sequential: rewound, stays open
  // Without the rewind this read would deliver b.
  uio::read_record_text(40, line);
  EXPECT_EQ(line, "a");
  vf::uclost(300);
  vf::uclosl();  // sequential units untouched
  uio::UnitInfo ui;
  uio::inquire(40, ui);
  EXPECT_TRUE(ui.opened);
  uio::inquire(12, ui);
  EXPECT_FALSE(ui.opened);
  // Writing again reopens unit 12 after UCLOSL, so that closing it singly can be tested.
  vf::uwritt(12, 1, buf);
  vf::uclost(12);
  EXPECT_EQ(ufiles_.IFILES[11], 0);
  uio::inquire(12, ui);
  EXPECT_FALSE(ui.opened);
}

TEST_F(DirectRecords, CopyingDatasets) {
  for (std::int32_t k = 1; k <= 10; ++k) vf::uwritt(12, k, record(k));
  vf::uwritt(12, 100, record(100));  // 100 records: two tracks
  for (std::int32_t k = 1; k <= 4; ++k) vf::uwritt(14, k, record(1000 * k, 32));
  vf::uwritt(15, 1, record(0, 128));
  vf::uwritt(13, 2, record(0));  // the output dataset has 2 records
  // The units are closed before copying so that the copies start from complete files and open them
  // afresh.
  vf::uclosl();
  lp();
  std::vector<std::int32_t> array(128, -1);
  std::int32_t numdsn = 0, nrtin = 1, nrtout = 0, st = -1;
  // The four lists run in parallel, one entry per dataset pair. The work array and counters are
  // captured by reference, so what a test sets in them goes into the next call and the results
  // carry over.
  auto copy = [&](std::vector<std::int32_t> in, std::vector<std::int32_t> outs, std::vector<std::int32_t> first,
                  std::vector<std::int32_t> last, std::int32_t lprint = 0) {
    vf::udacpy(lprint, static_cast<std::int32_t>(in.size()), in, outs, first, last, array, numdsn, nrtin, nrtout, st);
    return lp();
  };
  // Records 3-6 copied to the same numbers; totals asked for.
  Lines l = copy({12}, {13}, {3}, {6});
  EXPECT_EQ(st, 0);
  EXPECT_EQ(numdsn, 1);
  // NRTIN is also an input: nonzero asks for the totals and restarts the counters, so the result
  // is 4 and not 5.
  EXPECT_EQ(nrtin, 4);
  EXPECT_EQ(nrtout, 4);
  EXPECT_TRUE(has(l, "0*** NOTE - RECORDS      3 THRU      6 WILL BE COPIED FROM UNIT 12 TO UNIT 13."));
  EXPECT_TRUE(has(l, "0*** NOTE -      4 RECORDS WRITTEN TO OUTPUT UNIT 13."));
  EXPECT_TRUE(has(l, "0*** NOTE -    1 TOTAL DATASETS PROCESSED."));
  EXPECT_TRUE(has(l, "0*** NOTE -      4 RECORDS COPIED FROM INPUT DATASETS TO OUTPUT DATASETS."));
  EXPECT_TRUE(has(l, "0" + std::string(132, '-')));
  std::vector<std::int32_t> got(64);
  EXPECT_EQ(vf::ureadt(13, 5, got), 0);
  EXPECT_EQ(got, record(5));
  EXPECT_EQ(ufiles_.IFILES[12], 1);
  vf::uclosl();

  // Counters go on without totals; read only; first record 0; same units; lengths.
  nrtin = 0;
  // Four pairs in one call. First record -5 with last 10 reads records 5 to 10 and writes none;
  // first record 0, equal units and a 512-byte input for a 256-byte output copy nothing. NRTIN
  // thus goes from 0 to 6, NRTOUT stays at 4, and NUMDSN rises from 1 to 2 for the one pair
  // processed.
  l = copy({12, 12, 12, 15}, {13, 13, 12, 13}, {-5, 0, 1, 1}, {10, 3, 3, 3});
  EXPECT_EQ(st, 1);
  EXPECT_EQ(nrtin, 6);
  EXPECT_EQ(nrtout, 4);
  EXPECT_EQ(numdsn, 2);
  EXPECT_TRUE(has(l, "0*** NOTE - RECORDS WILL BE READ FROM INPUT FILE BUT NOT WRITTEN TO OUTPUT FILE."));
  EXPECT_TRUE(has(l, "0*** NOTE -      6 RECORDS READ FROM INPUT UNIT 12.      0 RECORDS WRITTEN TO OUTPUT UNIT 13."));
  EXPECT_TRUE(has(l, "0*** NOTE - RECORD NUMBER OF FIRST RECORD TO BE COPIED IS NEGATIVE. NO RECORDS WILL BE READ OR WRITTEN."));
  EXPECT_TRUE(has(l, "+*** ERROR - IN UDACPY - INPUT UNIT NUMBER (12) IS SAME AS OUTPUT UNIT NUMBER (12)."));
  EXPECT_TRUE(has(l, "+*** ERROR - INPUT LOGICAL RECORD LENGTH (  512) NOT COMPATIBLE WITH OUTPUT LOGICAL RECORD LENGTH (  256)."));
  EXPECT_TRUE(has(l, "0*** NOTE - DATASET WILL NOT BE COPIED."));
  EXPECT_FALSE(has(l, "0*** NOTE -    2 TOTAL DATASETS PROCESSED."));

  // A shorter input record: the tail of each output record is zero.
  nrtin = 1;
  l = copy({14}, {13}, {1}, {2});
  EXPECT_EQ(st, 0);
  EXPECT_EQ(vf::ureadt(13, 1, got), 0);
  // SMALL's record 1 holds 1000 to 1031 in 32 words; the other 32 words of the output record must
  // not keep what the work array or the old record held.
  std::vector<std::int32_t> want = record(1000, 32);
  want.resize(64, 0);
  EXPECT_EQ(got, want);
  vf::uclosl();

  // The last record from the smaller dataset's size (the output): note and track note.
  nrtin = 1;
  l = copy({12}, {13}, {1}, {-2}, 2);
  EXPECT_TRUE(has(l, "0*** NOTE - THE NUMBER OF RECORDS COPIED WILL BE DETERMINED FROM THE SMALLER OF THE INPUT AND OUTPUT DATASETS."));
  const std::string out_path = path_of_oper("OUT");
  EXPECT_TRUE(has(l, "0*** NOTE - THERE ARE    1 TRACKS (    62 RECORDS) IN DATASET " + out_path + "."));
  // 62 blocks of 256 bytes use 15872 bytes of the track and leave 31604, which is 66.6 percent,
  // cut to 66.
  EXPECT_TRUE(has(l, "0BLKSIZE   256 HAS  62 BLOCKS/TRACK ON A 3380 DISK. 31604 OF THE 47476 BYTES/TRACK ( 66%) UNUSED."));

  // The last record from a dataset's size: 0 and below -2 the input, -1 the
  // output, -2 the one with fewer tracks (input on a tie). PDB has 2 tracks of
  // 62 records; OUT grows to 2 tracks; SMALL has 1 track of 74 records.
  struct Sized { std::int32_t in, last, thru; const char* note; };
  // The order of the rows matters: the first copies 124 records and so grows OUT to 2 tracks, on
  // which the next two rely. Sizes count whole tracks, so 124 records are copied from PDB though
  // its last written one is 100, and SMALL with 4 records still gives 74.
  const Sized sized[] = {
      {12, 0, 124, nullptr},
      {14, -1, 124, "OUTPUT DATASET"},
      {14, -2, 74, "SMALLER OF THE INPUT AND OUTPUT DATASETS"},
      {14, -3, 74, nullptr},
  };
  for (const Sized& c : sized) {
    // Set again on each pass because the copy overwrites it with its count, and NRTOUT is to be
    // compared with one copy alone.
    nrtin = 1;
    l = copy({c.in}, {13}, {1}, {c.last});
    char want[96];
    std::snprintf(want, sizeof want, "0*** NOTE - RECORDS      1 THRU %6d WILL BE COPIED FROM UNIT %2d TO UNIT 13.",
                  c.thru, c.in);
    EXPECT_TRUE(has(l, want)) << c.last;
    EXPECT_EQ(nrtout, c.thru) << c.last;
    if (c.note) {
      EXPECT_TRUE(has(l, std::string("0*** NOTE - THE NUMBER OF RECORDS COPIED WILL BE DETERMINED FROM THE ") +
                             c.note + "."));
    }
  }

  // A dataset that is not there, or a work array shorter than one record: not copied.
  nrtin = 1;
  l = copy({16}, {13}, {1}, {2});
  EXPECT_EQ(st, 1);
  EXPECT_TRUE(has(l, "0*** NOTE - DATASET WILL NOT BE COPIED."));
  // Ten words cannot hold a 64-word record. The copy is refused before any record is read, hence
  // NRTIN comes back as 0.
  array.assign(10, -1);
  nrtin = 1;
  l = copy({12}, {13}, {1}, {2});
  EXPECT_EQ(st, 1);
  EXPECT_EQ(nrtin, 0);
  EXPECT_TRUE(has(l, "+*** ERROR - IN UDACPY - WORK ARRAY (    10 WORDS) SMALLER THAN ONE RECORD (    64 WORDS)."));
}

}  // namespace
