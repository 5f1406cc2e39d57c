// XMRG files (made by a Python struct script in both byte orders), the grid
// converter program run as a process, and the office's HRAP window file.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "gridded_support.hpp"
#include "platform/uio.hpp"
#include "support/capture.hpp"
#include "support/child.hpp"
#include "support/env.hpp"
#include "support/files.hpp"
#include "support/temp_dir.hpp"
#include "volmar/calendar.h"
#include "volmar/files.h"
#include "volmar/files_records.h"
#include "volmar/hrap.h"
#include "volmar/xmrg.h"

namespace {

using volmar_test::read_lines;
using volmar_test::slurp;

// Writes an XMRG file; cell (c, r) of the file, from 1, holds 100 r + c.
void make_xmrg(const std::string& path, const char* order, int bc, int br, int nc, int nr, int rec2,
               long truncate = -1) {
  // The extra argument is passed on only when truncate is 0 or more, so the default of -1 leaves
  // the file whole. A cut is counted in bytes, record markers included.
  std::string cmd = "python3 " VOLMAR_TEST_DATA "/make_xmrg.py " + path + " " + order + " " + std::to_string(bc) +
                    " " + std::to_string(br) + " " + std::to_string(nc) + " " + std::to_string(nr) + " " +
                    std::to_string(rec2) + (truncate >= 0 ? " " + std::to_string(truncate) : "");
  // A fatal assertion leaves only this helper, so after a failed script the calling test still
  // runs on.
  ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
}

// Fixture for the grid reader. SetUp points kud_griddb_dir at a fresh directory, a test puts files
// there with make_xmrg, and read() fetches a window for the fixed hour hthoc and hands back the
// reader's status.
class Xmrg : public testing::Test {
 protected:
  volmar_test::TempDir dir{"volmar_xmrg_"};
  volmar_test::EnvSaver env;
  std::int32_t hthoc = 0;  // the internal hour of 2004-01-01 00: files of 2004-01-01 12

  void SetUp() override {
    upinio_();
    // The message units are global state shared by the tests; -1 switches both kinds of message
    // off. TearDown sets them back, since RefusalsAndMessages changes them.
    updaio_.UE = updaio_.UU = -1;
    env.set("kud_griddb_dir", dir.path().string());
    const std::int32_t y = 2004, m = 1, d = 1, h = 0;
    ddgch2_(&hthoc, &y, &m, &d, &h);
  }
  void TearDown() override {
    updaio_.UE = updaio_.UU = -1;
    uio::reset_for_tests();
  }
  std::string at(const std::string& name) const { return (dir.path() / name).string(); }

  // Reads the window into a buffer pre-set to -9.
  std::int32_t read(const char* type, int bcol, int ncol, int brow, int nrow, std::vector<std::int16_t>& buf,
                    int lbuff = -1) {
    // Cells made by make_xmrg hold 101 or more when counted from 1, so a -9 left after the call
    // marks a cell the reader did not touch.
    buf.assign(static_cast<std::size_t>(ncol * nrow), -9);
    // The status starts at -99, which no test expects, so a call that leaves it unset shows up.
    // Without lbuff the buffer length given is exactly ncol * nrow.
    std::int32_t st = -99, lb = lbuff < 0 ? ncol * nrow : lbuff;
    // The last argument is the hidden length that goes with a Fortran character argument; type
    // itself is passed without blank padding.
    rdgrid_(type, &hthoc, &bcol, &ncol, &brow, &nrow, buf.data(), &lb, &st, std::strlen(type));
    // Checked after every read, refused ones too, because a unit left open on an error path would
    // disturb the next read.
    uio::UnitInfo info;
    uio::inquire(3, info);
    EXPECT_FALSE(info.opened) << "the grid unit stays open";
    return st;
  }
};

// The files stay in place as new ones are added, so each later file must win over those before it.
// The origins and sizes differ so that cell (1, 1) of the grid has another value in each file:
// 101, then 202 (column 2, row 2 of a file starting at 0, 0), then 201 (column 1, row 2).
TEST_F(Xmrg, NamesTriedInOrder) {
  std::vector<std::int16_t> buf;
  EXPECT_EQ(read("xmrg", 1, 1, 1, 1, buf), -2);
  make_xmrg(at("xmrg01010412z"), "little", 1, 1, 1, 1, 66);  // o: two-digit year
  EXPECT_EQ(read("xmrg", 1, 1, 1, 1, buf), 0);
  EXPECT_EQ(buf[0], 101);
  make_xmrg(at("xmrg2004010112z"), "little", 0, 0, 2, 2, 66);  // g comes before o
  EXPECT_EQ(read("xmrg", 1, 1, 1, 1, buf), 0);
  EXPECT_EQ(buf[0], 202);
  make_xmrg(at("xmrg0101200412z"), "little", 1, 0, 1, 2, 66);  // b comes first
  EXPECT_EQ(read("xmrg", 1, 1, 1, 1, buf), 0);
  EXPECT_EQ(buf[0], 201);
  // A type naming another directory is no file.
  std::filesystem::create_directory(at("sub"));
  EXPECT_EQ(read("../x", 1, 1, 1, 1, buf), -2);

  struct Case { const char* cmd; int yr; const char* want; };
  // Years may come short or in full: 4 becomes 2004 and 99 becomes 1999, while form o cuts 2004
  // down to 04. An unknown letter such as x gives the same form as g.
  const Case cases[] = {{"b", 4, "/d/qpe0229200407z"}, {"g", 2004, "/d/qpe2004022907z"},
                        {"o", 2004, "/d/qpe02290407z"},  {"x", 99, "/d/qpe1999022907z"}};
  for (const Case& c : cases) {
    std::array<char, 40> pth;
    const std::int32_t mo = 2, da = 29, hr = 7;
    // Directory and type come with blanks on both sides, which must not reach the path. The rest
    // of the 40 columns is blank-filled, hence the padded text in the comparison.
    pagrid_(c.cmd, pth.data(), "  /d ", " qpe ", &c.yr, &mo, &da, &hr, 1, pth.size(), 5, 5);
    EXPECT_EQ(std::string(pth.data(), pth.size()), (c.want + std::string(40, ' ')).substr(0, 40)) << c.cmd;
  }
  std::array<char, 17> small;  // 2 + 3 + 12 fits; one column less does not
  const std::int32_t yr = 2004, mo = 2, da = 29, hr = 7;
  // The 12 is the slash, ten digits and the z. With 16 columns the whole result is blank, not a
  // cut path that might name another file.
  pagrid_("g", small.data(), "/d", "qpe", &yr, &mo, &da, &hr, 1, 16, 2, 3);
  EXPECT_EQ(std::string(small.data(), 16), std::string(16, ' '));
  pagrid_("g", small.data(), "/d", "qpe", &yr, &mo, &da, &hr, 1, 17, 2, 3);
  EXPECT_EQ(std::string(small.data(), 17), "/d/qpe2004022907z");
}

TEST_F(Xmrg, Windows) {
  make_xmrg(at("xmrg2004010112z"), "little", 100, 200, 6, 5, 38);  // columns 100-105, rows 200-204
  std::vector<std::int16_t> buf;
  // Columns 102-104 are the file's 3-5 and rows 201-202 its 2-3. The buffer runs along the columns
  // first, starting with the southernmost row.
  ASSERT_EQ(read("xmrg", 102, 3, 201, 2, buf), 0);  // inside
  EXPECT_EQ(buf, (std::vector<std::int16_t>{203, 204, 205, 303, 304, 305}));
  ASSERT_EQ(read("xmrg", 300, 2, 201, 2, buf), 0);  // outside: the buffer keeps its values
  EXPECT_EQ(buf, std::vector<std::int16_t>(4, -9));
  // The window covers columns 98-101 and rows 198-200. Only row 200 and columns 100-101 lie in the
  // file, so just the last two of twelve cells are filled.
  ASSERT_EQ(read("xmrg", 98, 4, 198, 3, buf), 0);  // west and south of the file
  EXPECT_EQ(buf, (std::vector<std::int16_t>{-9, -9, -9, -9, -9, -9, -9, -9, -9, -9, 101, 102}));
  ASSERT_EQ(read("xmrg", 104, 4, 203, 4, buf), 0);  // east and north
  EXPECT_EQ(buf, (std::vector<std::int16_t>{405, 406, -9, -9, 505, 506, -9, -9, -9, -9, -9, -9, -9, -9, -9, -9}));
  // The window has 100 * 100 = 10000 cells, one more than the stated buffer length, and is refused
  // with 99.
  EXPECT_EQ(read("xmrg", 50, 100, 150, 100, buf, 9999), 99);

  std::int16_t v = 7;
  std::int32_t nc = 3, nr = 2, lb = 4, st = -1;
  std::vector<std::int16_t> pre(6, 0);
  // Six cells are wanted but the length is 4: the fill stops there with status 1, and the last two
  // cells keep their zeros.
  ingrid_(&v, &nc, &nr, pre.data(), &lb, &st);
  EXPECT_EQ(st, 1);
  EXPECT_EQ(pre, (std::vector<std::int16_t>{7, 7, 7, 7, 0, 0}));
  lb = 6;
  ingrid_(&v, &nc, &nr, pre.data(), &lb, &st);
  EXPECT_EQ(st, 0);
}

TEST_F(Xmrg, RefusalsAndMessages) {
  volmar_test::Printout units;
  units.open(41);
  units.open(42);
  updaio_.UE = 41;
  updaio_.UU = 42;
  std::vector<std::int16_t> buf;
  const std::string file = at("xmrg2004010112z");
  make_xmrg(file, "little", 1, 1, 5001, 1, 66);
  EXPECT_EQ(read("xmrg", 1, 1, 1, 1, buf), 98);
  // The sum is the header (16 bytes and two 4-byte markers), the character record (37 + 8), two
  // rows of 4 two-byte cells with markers, and the first marker of row 3: 105 bytes in all.
  make_xmrg(file, "little", 1, 1, 4, 3, 37, 16 + 8 + 37 + 8 + 2 * (8 + 8) + 4);  // ends inside row 3
  EXPECT_EQ(read("xmrg", 1, 4, 1, 3, buf), 85);  // a short record
  // 24 bytes of header and 16 for one row. That row is taken up where the character record is
  // expected, so the file is at its end when the first row is due, giving -1 instead of 85.
  make_xmrg(file, "little", 1, 1, 4, 3, 0, 24 + 16);  // no character record: its place holds a row
  std::int32_t st = read("xmrg", 1, 4, 1, 3, buf);
  EXPECT_EQ(st, -1);
  std::vector<std::string> ue = units.lines(41), uu = units.lines(42);
  const std::vector<std::string> want_ue = {
      " upgrid      ** ERROR big row     " + file,
      " upgrid      ** ERROR bad rea  85 " + file,
      " ** Input XMRG file is not in standard format **",
      " upgrid      ** ERROR bad rea  -1 " + file,
      " ** Input XMRG file is not in standard format **",
  };
  EXPECT_EQ(ue, want_ue);
  // Only the lines for opening the file are counted, one for each of the three reads; other lines
  // on this unit do not matter here.
  int opened = 0;
  for (const std::string& line : uu) opened += line == " upgrid         open for grid   3 " + file;
  EXPECT_EQ(opened, 3) << testing::PrintToString(uu);

  // Switched off: no lines.
  updaio_.UE = updaio_.UU = -1;
  std::filesystem::remove(file);
  std::string out = volmar_test::captured_stdout([&] { EXPECT_EQ(read("xmrg", 1, 1, 1, 1, buf), -2); });
  EXPECT_EQ(out, "");
}

// ---- the converter program ----

volmar_test::ChildResult run_cvt(const std::vector<std::string>& args) {
  // The arguments are pointers into prog and args, which both outlive the execv call. The list
  // must end with a null pointer.
  return volmar_test::run_in_child([&] {
    std::vector<char*> argv;
    std::string prog = VOLMAR_BUILD_DIR "/cvt_griddb";
    argv.push_back(prog.data());
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(prog.c_str(), argv.data());
    // Reached only if execv fails. Status 127 cannot be mistaken for the 0 and 1 that the tests
    // expect of the program.
    _exit(127);
  });
}

TEST(GridConverter, ConvertsTheOtherByteOrder) {
  volmar_test::TempDir dir("volmar_cvt_");
  const std::string dashes = " " + std::string(50, '-') + "\n";
  const std::string usage = dashes + " Usage: cvt_griddb <file name>        \n" +
                            " Where: <file name> is the the original XMRG file\n Output: <file name>.out\n" + dashes;
  volmar_test::ChildResult r = run_cvt({});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, usage);
  // A name of 101 characters is turned away with the same usage text as a missing one.
  r = run_cvt({std::string(101, 'n')});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, usage);

  // The lengths are those of the character record, 0 meaning none. Both files come from the same
  // arguments and differ only in byte order, so the converted big one must equal the little one
  // byte for byte. The last pair, without a character record, is used again further down.
  for (int rec2 : {66, 38, 37, 0}) {
    SCOPED_TRACE(rec2);
    std::string big = (dir.path() / "big").string(), lit = (dir.path() / "lit").string();
    make_xmrg(big, "big", 17, 23, 5, 4, rec2);
    make_xmrg(lit, "little", 17, 23, 5, 4, rec2);
    r = run_cvt({big});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, " " + big + " conversion successful!\n");
    EXPECT_EQ(slurp(big + ".out"), slurp(lit));
    // od's view of the header of the converted file.
    EXPECT_EQ(volmar_test::run_output("od -A n -t d4 -w24 -N 24 --endian=little " + big + ".out | tr -s ' '"),
              " 16 17 23 5 4 16\n");
  }

  std::string lit = (dir.path() / "lit").string();
  // Input already in this machine's order is not an error: the status is 0, but nothing is
  // written.
  r = run_cvt({lit});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, lit + " conversion unsuccessful!  The system is LINUX, the input file is in Lit_Endian format.\n");
  EXPECT_EQ(r.err, "STOP NO CONVERSION.\n");
  EXPECT_FALSE(std::filesystem::exists(lit + ".out"));

  // Files that do not hold what their headers say make no output.
  struct Bad { int nc, nr, rec2; long truncate; };
  // In turn: a file ending 10 bytes into the 18 of row 4, one ending after the first marker behind
  // the header, one with no columns, and one with a negative row count.
  const Bad bad[] = {{5, 4, 66, 16 + 8 + 66 + 8 + 3 * 18 + 10}, {5, 4, 0, 24 + 4}, {0, 4, 66, -1}, {5, -1, 38, -1}};
  for (const Bad& b : bad) {
    std::string path = (dir.path() / "bad").string();
    make_xmrg(path, "big", 1, 1, b.nc, b.nr, b.rec2, b.truncate);
    r = run_cvt({path});
    EXPECT_EQ(r.err, "STOP Wrong XMRG Formati for UNIX\n") << b.nc << " " << b.nr << " " << b.truncate;
    EXPECT_FALSE(std::filesystem::exists(path + ".out"));
  }
  // A row marker that does not match the columns.
  std::string path = (dir.path() / "marker").string();
  make_xmrg(path, "big", 1, 1, 5, 2, 66);
  {
    std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
    // The first row's marker starts at byte 24 + 74 = 98, and 101 is its lowest byte in big-endian
    // order. The row of 5 cells then claims 12 bytes instead of 10. Opening for both input and
    // output keeps the rest of the file.
    f.seekp(66 + 32 + 3);
    f.put(static_cast<char>(12));
  }
  r = run_cvt({path});
  EXPECT_EQ(r.err, "STOP Wrong XMRG Formati for UNIX\n");
  EXPECT_FALSE(std::filesystem::exists(path + ".out"));

  // The output never goes through a link.
  std::string big = (dir.path() / "big").string(), target = (dir.path() / "elsewhere").string();
  // The loop above left a regular file under this name, and create_symlink fails if the name is
  // taken.
  std::filesystem::remove(big + ".out");
  { std::ofstream(target) << "keep"; }
  std::filesystem::create_symlink(target, big + ".out");
  r = run_cvt({big});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, " Output " + big + ".out is a link or the input file\n");
  EXPECT_EQ(slurp(target), "keep");
}

TEST(GridConverter, ByteReaders) {
  volmar_test::TempDir dir("volmar_bytes_");
  std::string path = (dir.path() / "b").string();
  { std::ofstream(path, std::ios::binary) << std::string("\x00\x00\x01\x02\xff\xfe" "AB", 8); }
  uio::OpenSpec spec;
  spec.file = path;
  spec.status = uio::Status::Old;
  spec.access = uio::Access::Direct;
  spec.form = uio::Form::Unformatted;
  // With records of one byte the record number is the byte's position from 1, so the readers below
  // are given the first and last byte to take.
  spec.recl = 1;
  ASSERT_EQ(uio::open(33, spec), 0);
  const std::int32_t u = 33, one = 1, four = 4, five = 5, six = 6, seven = 7, eight = 8;
  std::int32_t i4 = 0;
  readbigint4_(&u, &one, &four, &i4);
  EXPECT_EQ(i4, 258);
  readlitint4_(&u, &one, &four, &i4);
  EXPECT_EQ(i4, 0x02010000);
  checkendian_(&u, &one, &four, &i4);
  EXPECT_EQ(i4, 258);
  std::int16_t i2[2];
  // Bytes 5 and 6 are ff fe: 0xfffe is -2 in big-endian order, 0xfeff is -257 in little-endian
  // order.
  readbigint2_(&u, &five, &six, i2);
  EXPECT_EQ(i2[0], -2);
  readlitint2_(&u, &five, &six, i2);
  EXPECT_EQ(i2[0], -257);
  char text[2];
  readchr1_(&u, &seven, &eight, text, 2);
  EXPECT_EQ(std::string(text, 2), "AB");
  std::int32_t flag = -1;
  checksystem_(&flag);
  EXPECT_EQ(flag, 0);  // this machine is little-endian
  uio::reset_for_tests();
}

// ---- the office's HRAP window ----

class SiteWindow : public testing::Test {
 protected:
  volmar_test::TempDir dir{"volmar_geo_"};
  volmar_test::EnvSaver env;
  volmar_test::Printout units;
  std::array<char, 256> path;
  std::int32_t w = -1, nc = -1, s = -1, nr = -1;

  void SetUp() override { units.open(44); }
  std::int32_t run() {
    const std::int32_t iupr = 44, iugeo = 45;
    std::int32_t st = -1;
    // Reset before each call so that values from an earlier run cannot pass for new ones.
    w = nc = s = nr = -1;
    get_geo_coord_(&iupr, &iugeo, path.data(), &w, &nc, &s, &nr, &st, path.size());
    return st;
  }
  void write_file(const std::string& office, const std::string& text) {
    std::filesystem::create_directories(dir.path() / office / "ascii");
    std::ofstream(dir.path() / office / "ascii" / ("coord_" + office + ".dat")) << text;
  }
};

TEST_F(SiteWindow, ReadsTheWindowAndReportsEachProblem) {
  env.set("geo_data", dir.path().string());
  env.set("wem_taz", "tsju");
  // The records hold west column, south row, column count and row count, whereas the arguments of
  // get_geo_coord_ run w, nc, s, nr. Four different numbers reveal any mix-up.
  write_file("tsju", "  250\n  180\n  100\n   90\n");
  EXPECT_EQ(run(), 0);
  const std::string file = dir.path().string() + "/tsju/ascii/coord_tsju.dat";
  EXPECT_EQ(std::string(path.data(), path.size()), file + std::string(256 - file.size(), ' '));
  EXPECT_EQ(w, 250);
  EXPECT_EQ(s, 180);
  EXPECT_EQ(nc, 100);
  EXPECT_EQ(nr, 90);
  EXPECT_EQ(units.lines(44), std::vector<std::string>{});
  // Opened afresh after the lines are taken, so that the next check sees only the messages of its
  // own run.
  units.open(44);

  write_file("tsju", "12A\n  180\n  100\n   90\n");  // the other three are still converted
  EXPECT_EQ(run(), 1);
  EXPECT_EQ(w, 0);
  EXPECT_EQ(s, 180);
  EXPECT_EQ(nr, 90);
  std::vector<std::string> lines = units.lines(44);
  // Guards the back() below, which is undefined on an empty vector.
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(),
            " ERROR: IN GET_GEO_COORD - CONVERTING THE CONTENTS OF VARIABLE GEOREC1 (12A) TO AN INTEGER VALUE.");
  units.open(44);

  write_file("tsju", "  250\n  180\n  100\n");  // ends before record 4
  EXPECT_EQ(run(), 1);
  EXPECT_EQ(units.lines(44), std::vector<std::string>{" ERROR: IN GET_GEO_COORD - READING RECORD  4 FROM FILE " + file + "."});
  uio::close(45);
  units.open(44);

  env.set("wem_taz", "none");
  EXPECT_EQ(run(), 1);
  EXPECT_EQ(units.lines(44), std::vector<std::string>{" ERROR: IN GET_GEO_COORD - FILE " + dir.path().string() +
                                                      "/none/ascii/coord_none.dat NOT FOUND."});
  units.open(44);

  // Both tokens are examined: one too long, one unset.
  env.set("geo_data", std::string(128, 'g') + "x");
  env.unset("wem_taz");
  EXPECT_EQ(run(), 1);
  // The 129 characters of geo_data need three digits, so the two-column number field prints
  // asterisks; the 21 of the next case fits.
  EXPECT_EQ(units.lines(44),
            (std::vector<std::string>{
                " ERROR: IN GET_GEO_COORD - LENGTH OF APPS_DEFAULT ENVIRONMENT VARIABLE geo_data (**) EXCEEDS MAXIMUM (**).",
                " ERROR: IN GET_GEO_COORD - CANNOT GET APPS_DEFAULT VALUE FOR ENVIRONMENT VARIABLE wem_taz."}));
  units.open(44);
  env.set("geo_data", dir.path().string());
  env.set("wem_taz", std::string(21, 'w'));
  EXPECT_EQ(run(), 1);
  EXPECT_EQ(units.lines(44), std::vector<std::string>{" ERROR: IN GET_GEO_COORD - LENGTH OF APPS_DEFAULT ENVIRONMENT "
                                                      "VARIABLE wem_taz (21) EXCEEDS MAXIMUM (20)."});
  units.open(44);
}

}  // namespace
