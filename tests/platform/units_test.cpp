// Units of the record I/O service: connections, inquiry, formatted records on
// files and the standard streams, unformatted and direct-access records, the
// handling of conditions, stop, and the fault seam.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/uio.hpp"
#include "support/files.hpp"
#include "support/temp_dir.hpp"

namespace fs = std::filesystem;

namespace {

using volmar_test::slurp;

void put_file(const fs::path& p, std::string_view content) {
  std::ofstream out(p, std::ios::binary);
  out << content;
}

std::vector<unsigned char> bytes(const fs::path& p) {
  std::string s = slurp(p);
  return {s.begin(), s.end()};
}

class Units : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(tmp_.ok());
  }
  void TearDown() override {
    uio::reset_for_tests();
  }
  std::string path(const char* name) const { return (dir_ / name).string(); }
  int open_file(int unit, const std::string& p, uio::Status st = uio::Status::Replace) {
    return uio::open(unit, uio::OpenSpec{p, st});
  }
  volmar_test::TempDir tmp_{"volmar_units_"};
  const fs::path dir_ = tmp_.path();
};

// ---- formatted records on files ---------------------------------------------

TEST_F(Units, FormattedWriteMakesTheRecordsOfTheFormat) {
  std::string f = path("print.txt");
  ASSERT_EQ(open_file(20, f), uio::kOk);
  EXPECT_EQ(uio::write(20, "('0',' PAGE',I4)", {7}), uio::kOk);
  EXPECT_EQ(uio::write(20, "(/A/)", {"X"}), uio::kOk);  // empty, "X", empty
  std::string wide(190, 'w');                           // no line is ever wrapped
  EXPECT_EQ(uio::write(20, "(A)", {wide}), uio::kOk);
  EXPECT_EQ(uio::write_partial(20, "left "), uio::kOk);
  EXPECT_EQ(uio::write_partial(20, "middle "), uio::kOk);
  EXPECT_EQ(uio::write_record_text(20, "right"), uio::kOk);
  EXPECT_EQ(uio::write_list(20, {"LIST"}), uio::kOk);
  ASSERT_EQ(uio::close(20), uio::kOk);
  std::string got = slurp(f);
  std::string want = "0 PAGE   7\n\nX\n\n" + wide + "\nleft middle right\n";
  ASSERT_GE(got.size(), want.size());
  EXPECT_EQ(got.substr(0, want.size()), want);
  // The list-directed record is one line holding the text.
  std::string list = got.substr(want.size());
  EXPECT_NE(list.find("LIST"), std::string::npos);
  EXPECT_EQ(std::count(list.begin(), list.end(), '\n'), 1);
}

TEST_F(Units, RecordsReadWholeAndEndOfFileRepeats) {
  std::string f = path("in.txt");
  std::string longline(1500, 'L');
  put_file(f, "abc\n\n" + longline + "\n  42\nlast");
  ASSERT_EQ(open_file(21, f, uio::Status::Old), uio::kOk);
  std::string rec;
  EXPECT_EQ(uio::read_record_text(21, rec), uio::kOk);
  EXPECT_EQ(rec, "abc");
  EXPECT_EQ(uio::read_record_text(21, rec), uio::kOk);
  EXPECT_EQ(rec, "");
  EXPECT_EQ(uio::read_record_text(21, rec), uio::kOk);
  EXPECT_EQ(rec, longline);
  std::int32_t n = 0;
  EXPECT_EQ(uio::read(21, "(I4)", {n}), uio::kOk);
  EXPECT_EQ(n, 42);
  char card[80];
  EXPECT_EQ(uio::read(21, "(A80)", {std::span<char>(card)}), uio::kOk);  // a last line without newline
  EXPECT_EQ(std::string(card, 80), "last" + std::string(76, ' '));
  EXPECT_EQ(uio::read_record_text(21, rec, uio::kAll), uio::kEnd);
  EXPECT_EQ(uio::read_record_text(21, rec, uio::kAll), uio::kEnd);  // and again
  EXPECT_EQ(uio::read(21, "(A80)", {std::span<char>(card)}, uio::kEndOk), uio::kEnd);
  // After a rewind the file reads from its start, and a write truncates there.
  EXPECT_EQ(uio::rewind(21), uio::kOk);
  EXPECT_EQ(uio::read_record_text(21, rec), uio::kOk);
  EXPECT_EQ(rec, "abc");
  EXPECT_EQ(uio::write_record_text(21, "new"), uio::kOk);
  ASSERT_EQ(uio::close(21), uio::kOk);
  EXPECT_EQ(slurp(f), "abc\nnew\n");
}

// A last line without newline whose length is a whole number of the pieces
// a record is read in is still a record, by each way of reading it.
TEST_F(Units, UnterminatedLastLinesOfWholePiecesAreRecords) {
  for (std::size_t len : {511u, 512u, 1024u, 1100u}) {
    SCOPED_TRACE(len);
    std::string line(len, 'x');
    line.replace(0, 4, "head");
    std::string f = path(("last" + std::to_string(len) + ".txt").c_str());
    put_file(f, "first\n" + line);
    std::string rec;
    ASSERT_EQ(open_file(24, f, uio::Status::Old), uio::kOk);
    EXPECT_EQ(uio::read_record_text(24, rec), uio::kOk);
    EXPECT_EQ(uio::read_record_text(24, rec), uio::kOk);
    EXPECT_EQ(rec, line);
    EXPECT_EQ(uio::read_record_text(24, rec, uio::kAll), uio::kEnd);
    ASSERT_EQ(uio::rewind(24), uio::kOk);
    char card[80], a[4], b[4];
    EXPECT_EQ(uio::read(24, "(A80)", {std::span<char>(card)}), uio::kOk);
    EXPECT_EQ(uio::read(24, "(A80)", {std::span<char>(card)}), uio::kOk);
    EXPECT_EQ(std::string(card, 4), "head");
    EXPECT_EQ(uio::read(24, "(A80)", {std::span<char>(card)}, uio::kEndOk), uio::kEnd);
    ASSERT_EQ(uio::rewind(24), uio::kOk);
    EXPECT_EQ(uio::read(24, "(A4)", {std::span<char>(a)}), uio::kOk);
    EXPECT_EQ(uio::read(24, "(A2,A4)", {std::span<char>(a, 2), std::span<char>(b)}), uio::kOk);
    EXPECT_EQ(std::string(b, 4), "adxx");
    EXPECT_EQ(uio::read(24, "(A4)", {std::span<char>(a)}, uio::kEndOk), uio::kEnd);
    ASSERT_EQ(uio::close(24), uio::kOk);
  }
}

// Formatted reads take a record in pieces when it is long, pad a short one
// with blanks however wide the field, and see each record of a format afresh;
// a field wider than its item gives the item its rightmost characters.
TEST_F(Units, FormattedReadsOfLongShortAndSuccessiveRecords) {
  std::string f = path("records.txt");
  std::string longline(1500, 'L');
  longline.replace(1399, 10, "0123456789");
  std::string opening = longline;
  opening.replace(0, 12, "abcdefghijkl");
  put_file(f, opening + "\n" + longline + "\nshort\nfirst\nsecond\n");
  ASSERT_EQ(open_file(23, f, uio::Status::Old), uio::kOk);
  char ten[10], wide[300], a[8], b[8];
  EXPECT_EQ(uio::read(23, "(A12)", {std::span<char>(ten)}), uio::kOk);  // the rest of the record passed over
  EXPECT_EQ(std::string(ten, 10), "cdefghijkl");
  EXPECT_EQ(uio::read(23, "(T1400,A10)", {std::span<char>(ten)}), uio::kOk);
  EXPECT_EQ(std::string(ten, 10), "0123456789");
  EXPECT_EQ(uio::read(23, "(A300)", {std::span<char>(wide)}), uio::kOk);
  EXPECT_EQ(std::string(wide, 300), "short" + std::string(295, ' '));
  EXPECT_EQ(uio::read(23, "(A8/A8)", {std::span<char>(a), std::span<char>(b)}), uio::kOk);
  EXPECT_EQ(std::string(a, 8), "first   ");
  EXPECT_EQ(std::string(b, 8), "second  ");
  ASSERT_EQ(uio::close(23), uio::kOk);
}

// read_text gives an item what "(An)" gives it, n its size, on every kind of
// record: short, empty, long, past the pieces a record is read in, and an
// unterminated last line; then end of file, again.
TEST_F(Units, ReadTextIsTheLoneAEditOfTheItemsSize) {
  std::string lines;
  for (std::size_t len : {0u, 5u, 80u, 81u, 511u, 512u, 513u, 1500u}) {
    std::string line(len, ' ');
    for (std::size_t i = 0; i < len; ++i) line[i] = static_cast<char>('a' + (i * 7 + len) % 26);
    lines += line + "\n";
  }
  lines += "tail without newline";
  const std::string f = path("text.txt"), twin = path("twin.txt");  // one file is open on one unit only
  put_file(f, lines);
  put_file(twin, lines);
  for (std::size_t size : {1u, 10u, 80u, 511u, 512u, 700u}) {
    SCOPED_TRACE(size);
    const std::string fmt = "(A" + std::to_string(size) + ")";
    ASSERT_EQ(open_file(25, f, uio::Status::Old), uio::kOk);
    ASSERT_EQ(open_file(26, twin, uio::Status::Old), uio::kOk);
    std::vector<char> got(size, '?'), want(size, '!');
    for (int rec = 0; rec < 9; ++rec) {
      ASSERT_EQ(uio::read_text(25, got), uio::kOk);
      ASSERT_EQ(uio::read(26, fmt, {std::span<char>(want)}), uio::kOk);
      EXPECT_EQ(std::string(got.begin(), got.end()), std::string(want.begin(), want.end())) << rec;
    }
    EXPECT_EQ(uio::read_text(25, got, uio::kEndOk), uio::kEnd);
    EXPECT_EQ(uio::read_text(25, got, uio::kEndOk), uio::kEnd);
    ASSERT_EQ(uio::close(25), uio::kOk);
    ASSERT_EQ(uio::close(26), uio::kOk);
  }
}

TEST_F(Units, NumbersReadFromAUnit) {
  std::string f = path("numbers.txt");
  put_file(f, "12A4\n 3\n  4.5\n");
  ASSERT_EQ(open_file(22, f, uio::Status::Old), uio::kOk);
  std::int32_t n = 0;
  float x = 0;
  EXPECT_EQ(uio::read(22, "(I4)", {n}, uio::kAll), uio::kBadNumber);
  EXPECT_EQ(uio::read_list(22, {n, x}), uio::kOk);  // list-directed items may span records
  EXPECT_EQ(n, 3);
  EXPECT_EQ(x, 4.5f);
  EXPECT_EQ(uio::read_list(22, {n}, uio::kAll), uio::kEnd);
}

// ---- connections ----------------------------------------------------------------

TEST_F(Units, UnitsNeverOpenedAreRefused) {
  std::string here = fs::current_path().string();
  ASSERT_EQ(chdir(dir_.c_str()), 0);
  std::string rec;
  std::int32_t n = 0;
  EXPECT_EQ(uio::write(55, "(A)", {"x"}, uio::kAll), uio::kBadUnit);
  EXPECT_EQ(uio::write_record_text(55, "x", uio::kAll), uio::kBadUnit);
  EXPECT_EQ(uio::read(55, "(I4)", {n}, uio::kAll), uio::kBadUnit);
  EXPECT_EQ(uio::read_record_text(55, rec, uio::kAll), uio::kBadUnit);
  char card[80];
  EXPECT_EQ(uio::read_text(55, card, uio::kAll), uio::kBadUnit);
  std::byte b[4]{};
  EXPECT_EQ(uio::write_unformatted(55, b, uio::kAll), uio::kBadUnit);
  EXPECT_EQ(uio::read_direct(55, 1, b, uio::kAll), uio::kBadUnit);
  EXPECT_EQ(uio::rewind(55, uio::kAll), uio::kBadUnit);
  EXPECT_EQ(uio::write(-3, "(A)", {"x"}, uio::kAll), uio::kBadUnit);
  EXPECT_EQ(uio::close(55), uio::kOk);  // closing a unit that is not open does nothing
  EXPECT_TRUE(fs::is_empty(dir_));      // no fort.55
  ASSERT_EQ(chdir(here.c_str()), 0);
}

TEST_F(Units, OpenStatuses) {
  std::string existing = path("there.txt");
  put_file(existing, "old\n");
  struct Case {
    std::string file;
    uio::Status status;
    uio::Access access;
    std::int32_t recl;
    int want;
  };
  const Case cases[] = {
      {path("missing.txt"), uio::Status::Old, uio::Access::Sequential, 0, ENOENT},
      {existing, uio::Status::New, uio::Access::Sequential, 0, EEXIST},
      {path("nodir/x.txt"), uio::Status::Unknown, uio::Access::Sequential, 0, ENOENT},
      {"   ", uio::Status::Unknown, uio::Access::Sequential, 0, uio::kBadOpen},  // blank name
      {path("d.bin"), uio::Status::Unknown, uio::Access::Direct, 0, uio::kBadOpen},  // direct without a length
      {path("made.txt"), uio::Status::Unknown, uio::Access::Sequential, 0, uio::kOk},
      {existing + "   ", uio::Status::Old, uio::Access::Sequential, 0, uio::kOk},  // trailing blanks cut
  };
  for (const Case& c : cases) {
    EXPECT_EQ(uio::open(23, uio::OpenSpec{c.file, c.status, c.access, uio::Form::Formatted, c.recl}), c.want)
        << c.file;
    uio::close(23);
  }
  EXPECT_TRUE(fs::exists(path("made.txt")));
  EXPECT_FALSE(fs::exists(path("missing.txt")));
  EXPECT_EQ(slurp(existing), "old\n");  // opening does not truncate
}

TEST_F(Units, ReopeningAUnitClosesItsFileFirst) {
  std::string a = path("a.txt"), b = path("b.txt");
  ASSERT_EQ(open_file(24, a), uio::kOk);
  uio::write_record_text(24, "to a");
  ASSERT_EQ(open_file(24, b), uio::kOk);
  uio::write_record_text(24, "to b");
  uio::FileInfo fa;
  ASSERT_EQ(uio::inquire(a, fa), uio::kOk);
  EXPECT_FALSE(fa.opened);
  ASSERT_EQ(uio::close(24), uio::kOk);
  EXPECT_EQ(slurp(a), "to a\n");
  EXPECT_EQ(slurp(b), "to b\n");
}

TEST_F(Units, InquiryByName) {
  std::string f = path("named.txt");
  ASSERT_EQ(open_file(25, f), uio::kOk);
  fs::create_directory(dir_ / "sub");
  fs::create_symlink(f, dir_ / "link.txt");
  uio::FileInfo info;
  for (const std::string& spelling :
       {f, (dir_ / "." / "named.txt").string(), (dir_ / "sub" / ".." / "named.txt").string(), path("link.txt")}) {
    ASSERT_EQ(uio::inquire(spelling, info), uio::kOk);
    EXPECT_TRUE(info.exists) << spelling;
    EXPECT_TRUE(info.opened) << spelling;
    EXPECT_EQ(info.unit, 25) << spelling;
  }
  ASSERT_EQ(uio::inquire(dir_.string(), info), uio::kOk);  // a directory exists
  EXPECT_TRUE(info.exists);
  EXPECT_FALSE(info.opened);
  ASSERT_EQ(uio::inquire(path("nothing.txt"), info), uio::kOk);
  EXPECT_FALSE(info.exists);
  EXPECT_FALSE(info.opened);
  EXPECT_EQ(info.unit, -1);
}

TEST_F(Units, InquiryByUnit) {
  std::string f = path("u.txt");
  ASSERT_EQ(open_file(26, f + "  "), uio::kOk);
  ASSERT_EQ(uio::open(27, uio::OpenSpec{"", uio::Status::Scratch}), uio::kOk);
  ASSERT_EQ(uio::open(28, uio::OpenSpec{path("d.bin"), uio::Status::Replace, uio::Access::Direct,
                                        uio::Form::Unformatted, 12}),
            uio::kOk);
  uio::set_stderr_unit(9);
  struct Case {
    int unit;
    bool opened;
    std::string name;
  };
  const Case cases[] = {
      {26, true, f},   // the name as opened, without its trailing blanks
      {27, true, ""},  // scratch: no name
      {0, true, ""}, {5, true, ""}, {6, true, ""},  // terminal units: no name
      {9, true, ""},   // the standard-error unit reaches standard error
      {29, false, ""},
  };
  for (const Case& c : cases) {
    uio::UnitInfo info;
    ASSERT_EQ(uio::inquire(c.unit, info), uio::kOk) << c.unit;
    EXPECT_EQ(info.opened, c.opened) << c.unit;
    EXPECT_EQ(info.name, c.name) << c.unit;
  }
  uio::UnitInfo d;
  ASSERT_EQ(uio::inquire(28, d), uio::kOk);
  EXPECT_EQ(d.access, uio::Access::Direct);
  EXPECT_EQ(d.form, uio::Form::Unformatted);
  EXPECT_EQ(d.recl, 12);
}

TEST_F(Units, CloseKeepsOrDeletes) {
  std::string kept = path("kept.txt"), gone = path("gone.txt");
  ASSERT_EQ(open_file(30, kept), uio::kOk);
  ASSERT_EQ(open_file(31, gone), uio::kOk);
  EXPECT_EQ(uio::close(30), uio::kOk);
  EXPECT_EQ(uio::close(31, uio::Dispose::Delete), uio::kOk);
  EXPECT_TRUE(fs::exists(kept));
  EXPECT_FALSE(fs::exists(gone));
  // A scratch file is written and read back, and it has no name to be found by.
  ASSERT_EQ(uio::open(32, uio::OpenSpec{"", uio::Status::Scratch}), uio::kOk);
  uio::write_record_text(32, "scratch line");
  uio::rewind(32);
  std::string rec;
  EXPECT_EQ(uio::read_record_text(32, rec), uio::kOk);
  EXPECT_EQ(rec, "scratch line");
  EXPECT_EQ(uio::close(32, uio::Dispose::Keep), uio::kOk);  // a scratch file cannot be kept
  // Closing a terminal unit only flushes it: unit 6 still prints.
  EXPECT_EQ(uio::close(6), uio::kOk);
  uio::UnitInfo info;
  uio::inquire(6, info);
  EXPECT_TRUE(info.opened);
}

TEST_F(Units, AStandardUnitOpenedOnAFileIsRestoredByClose) {
  std::string f = path("six.txt"), out = path("stdout.txt");
  // In a child process with its standard output on a file, so this process's unit 6 stays as it is.
  EXPECT_EXIT(
      {
        int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(fd, 1);
        open_file(6, f);
        uio::write_record_text(6, "to the file");
        uio::close(6);
        uio::write_record_text(6, "to standard output");
        // An open that fails takes the unit off its file and back to standard output.
        open_file(6, f, uio::Status::Old);
        if (open_file(6, path("missing.txt"), uio::Status::Old) != ENOENT) uio::quit(1);
        uio::UnitInfo info;
        if (uio::inquire(6, info) != uio::kOk || !info.opened || !info.name.empty()) uio::quit(1);
        uio::write_record_text(6, "again");
        uio::quit(0);
      },
      testing::ExitedWithCode(0), "");
  EXPECT_EQ(slurp(out), "to standard output\nagain\n");
  EXPECT_EQ(slurp(f), "to the file\n");
}

// ---- the standard streams ---------------------------------------------------------------

TEST_F(Units, PrintedTextKeepsItsOrderOnStandardOutput) {
  testing::internal::CaptureStdout();
  std::printf("c first\n");
  std::fflush(stdout);  // as a C client hands the stream over
  uio::printf_out("%s %d\npart", "printf", 1);
  uio::print_out("ial\n");
  uio::write(6, "(' WRITE',I3)", {2});
  uio::print_out("no newline");
  uio::write_record_text(6, " then a record");
  uio::flush_all();
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "c first\n"
            "printf 1\n"
            "partial\n"
            " WRITE  2\n"
            "no newline then a record\n");
}

TEST_F(Units, StandardErrorUnits) {
  uio::set_stderr_unit(9);
  testing::internal::CaptureStderr();
  EXPECT_EQ(uio::write(0, "(A)", {"unit 0"}), uio::kOk);
  EXPECT_EQ(uio::write(9, "(A/A)", {"unit 9", "second"}), uio::kOk);
  uio::printf_err("printf_err %d\n", 3);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "unit 0\nunit 9\nsecond\nprintf_err 3\n");
  // A client that connects the unit to a file gets the lines there.
  std::string f = path("err.txt");
  ASSERT_EQ(open_file(9, f), uio::kOk);
  testing::internal::CaptureStderr();
  EXPECT_EQ(uio::write(9, "(A)", {"to the file"}), uio::kOk);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  uio::close(9);
  EXPECT_EQ(slurp(f), "to the file\n");
}

TEST_F(Units, StandardErrorUnitFromTheToken) {
  struct Case {
    const char* value;  // nullptr: token unset
    int want;
  };
  const Case cases[] = {
      {nullptr, 7}, {"12", 12}, {"3", 3}, {"09", 9}, {"123", 7}, {"-1", 7}, {"", 7},
      {"A", 17},  // no digit check: 'A' - '0'
      {"/", 7},   // one below the code of '0': no unit
      {"1A", 27},
  };
  for (const Case& c : cases) {
    if (c.value) setenv("stderr_unitno", c.value, 1);
    else unsetenv("stderr_unitno");
    uio::reset_for_tests();
    EXPECT_EQ(uio::stderr_unit(), c.want) << (c.value ? c.value : "unset");
  }
  unsetenv("stderr_unitno");
}

// ---- unformatted and direct-access records ---------------------------------------------

TEST_F(Units, UnformattedRecordsHaveLengthMarkers) {
  std::string f = path("u.bin");
  ASSERT_EQ(uio::open(33, uio::OpenSpec{f, uio::Status::Replace, uio::Access::Sequential, uio::Form::Unformatted}),
            uio::kOk);
  const std::int32_t head[4] = {1, 2, 3, 4};
  const std::int16_t row[2] = {-1, 5};
  EXPECT_EQ(uio::write_unformatted(33, uio::bytes_of(std::span<const std::int32_t>(head))), uio::kOk);
  EXPECT_EQ(uio::write_unformatted(33, uio::bytes_of(std::span<const std::int16_t>(row))), uio::kOk);
  EXPECT_EQ(uio::write_unformatted(33, uio::bytes_of(std::span<const std::int16_t>(row))), uio::kOk);
  ASSERT_EQ(uio::close(33), uio::kOk);
  // Little-endian host: marker 16, four integers, marker 16; then 4, two halves, 4 (twice).
  const std::vector<unsigned char> want = {
      16, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4, 0, 0, 0, 16, 0, 0, 0,
      4, 0, 0, 0, 0xff, 0xff, 5, 0, 4, 0, 0, 0,
      4, 0, 0, 0, 0xff, 0xff, 5, 0, 4, 0, 0, 0};
  EXPECT_EQ(bytes(f), want);

  ASSERT_EQ(uio::open(33, uio::OpenSpec{f, uio::Status::Old, uio::Access::Sequential, uio::Form::Unformatted}),
            uio::kOk);
  std::int32_t first[2] = {};
  EXPECT_EQ(uio::read_unformatted(33, uio::bytes_of(std::span<std::int32_t>(first))), uio::kOk);  // rest skipped
  EXPECT_EQ(first[0], 1);
  EXPECT_EQ(first[1], 2);
  EXPECT_EQ(uio::read_unformatted(33, {}), uio::kOk);  // no items: skips a record
  std::int32_t too_many[2] = {};
  EXPECT_EQ(uio::read_unformatted(33, uio::bytes_of(std::span<std::int32_t>(too_many)), uio::kAll),
            uio::kShortRecord);
  EXPECT_EQ(uio::read_unformatted(33, {}, uio::kAll), uio::kEnd);
  EXPECT_EQ(uio::read_unformatted(33, {}, uio::kAll), uio::kEnd);
  // A formatted transfer does not fit an unformatted connection.
  EXPECT_EQ(uio::write(33, "(A)", {"x"}, uio::kAll), uio::kWrongConnection);
}

TEST_F(Units, DirectAccessRecords) {
  std::string f = path("d.bin");
  put_file(f, std::string(16, '\x11'));  // two records of 8 bytes, all 0x11
  ASSERT_EQ(uio::open(34, uio::OpenSpec{f, uio::Status::Old, uio::Access::Direct, uio::Form::Unformatted, 8}),
            uio::kOk);
  const std::byte three[3] = {std::byte{1}, std::byte{2}, std::byte{3}};
  EXPECT_EQ(uio::write_direct(34, 2, three), uio::kOk);  // the rest of the record becomes zeros
  EXPECT_EQ(uio::write_direct(34, 4, three), uio::kOk);  // past the end: record 3 is a hole
  std::byte nine[9]{};
  EXPECT_EQ(uio::write_direct(34, 1, nine, uio::kAll), uio::kRecordOverflow);
  EXPECT_EQ(uio::write_direct(34, 0, three, uio::kAll), uio::kWrongConnection);

  struct Case {
    std::int32_t rec;
    int want;
    std::vector<int> data;
  };
  const Case cases[] = {
      {1, uio::kOk, {0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11}},
      {2, uio::kOk, {1, 2, 3, 0, 0, 0, 0, 0}},
      {3, uio::kOk, {0, 0, 0, 0, 0, 0, 0, 0}},  // hole
      {5, uio::kEnd, {0, 0, 0, 0, 0, 0, 0, 0}},  // past the end: end of file, zeros
      {9, uio::kEnd, {0, 0, 0, 0, 0, 0, 0, 0}},
      {0, uio::kWrongConnection, {0xee, 0xee, 0xee, 0xee, 0xee, 0xee, 0xee, 0xee}},
  };
  for (const Case& c : cases) {
    std::byte buf[8];
    std::memset(buf, 0xee, sizeof buf);
    EXPECT_EQ(uio::read_direct(34, c.rec, buf, uio::kAll), c.want) << c.rec;
    for (int i = 0; i < 8; ++i) EXPECT_EQ(static_cast<int>(buf[i]), c.data[i]) << c.rec << " byte " << i;
  }
  std::byte two[2];
  EXPECT_EQ(uio::read_direct(34, 2, two), uio::kOk);  // fewer bytes than the record
  EXPECT_EQ(static_cast<int>(two[1]), 2);
  ASSERT_EQ(uio::close(34), uio::kOk);
  EXPECT_EQ(fs::file_size(f), 32u);

  // One-byte records: byte n is record n.
  put_file(f, "ABC");
  ASSERT_EQ(uio::open(35, uio::OpenSpec{f, uio::Status::Old, uio::Access::Direct, uio::Form::Unformatted, 1}),
            uio::kOk);
  std::byte one[1];
  EXPECT_EQ(uio::read_direct(35, 3, one), uio::kOk);
  EXPECT_EQ(static_cast<char>(one[0]), 'C');
  EXPECT_EQ(uio::read_direct(35, 4, one, uio::kEndOk), uio::kEnd);

  // A last record the file holds only in part: its missing bytes read as zeros.
  put_file(f, "ABCDEFGHIJ");
  ASSERT_EQ(uio::open(35, uio::OpenSpec{f, uio::Status::Old, uio::Access::Direct, uio::Form::Unformatted, 8}),
            uio::kOk);
  std::byte rec2[8];
  std::memset(rec2, 0xee, sizeof rec2);
  EXPECT_EQ(uio::read_direct(35, 2, rec2, uio::kAll), uio::kOk);
  const int want2[8] = {'I', 'J', 0, 0, 0, 0, 0, 0};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(static_cast<int>(rec2[i]), want2[i]) << "byte " << i;
}

// ---- conditions, stop and faults -----------------------------------------------------------

TEST_F(Units, UnhandledConditionsEndTheProcess) {
  std::string f = path("empty.txt");
  put_file(f, "");
  ASSERT_EQ(open_file(36, f, uio::Status::Old), uio::kOk);
  std::string rec;
  EXPECT_EXIT(uio::read_record_text(36, rec), testing::ExitedWithCode(2), "end of file");
  EXPECT_EXIT(uio::read_record_text(36, rec, uio::kErr), testing::ExitedWithCode(2), "unit 36");
  EXPECT_EQ(uio::read_record_text(36, rec, uio::kEndOk), uio::kEnd);
  std::int32_t n = 0;
  put_file(path("bad.txt"), "ABC\n");
  ASSERT_EQ(open_file(37, path("bad.txt"), uio::Status::Old), uio::kOk);
  EXPECT_EXIT(uio::read(37, "(I3)", {n}, uio::kEndOk), testing::ExitedWithCode(2), "uio: read");
  EXPECT_EXIT(uio::write(77, "(A)", {"x"}), testing::ExitedWithCode(2), "unit 77");
}

// Before each read from a terminal on the standard input, what was printed
// is out, also what a C client left in its stream's buffer. The child makes a pseudo-terminal its standard input and a file its
// standard output, and ends with 0 when each prompt was in the file before
// the card typed after it was read.
[[noreturn]] void read_cards_typed_at_a_terminal(const std::string& out) {
  int master = -1, slave = -1;
  if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) std::_Exit(3);
  const int file = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (file < 0 || dup2(file, 1) < 0 || dup2(slave, 0) < 0) std::_Exit(3);
  const std::string typed = "first card\nsecond card\n";
  if (::write(master, typed.data(), typed.size()) != static_cast<ssize_t>(typed.size())) std::_Exit(3);
  char card[80];
  bool shown = true;
  for (const char* prompt : {"first prompt", "second prompt"}) {
    std::printf("%s\n", prompt);  // as a C client prompts, into the C stream's buffer
    if (uio::read_text(5, card) != uio::kOk) std::_Exit(4);
    shown = shown && slurp(out).find(prompt) != std::string::npos;
  }
  std::_Exit(shown && std::string(card, 11) == "second card" ? 0 : 1);
}

TEST_F(Units, PrintedLinesAreOutBeforeATerminalRead) {
  EXPECT_EXIT(read_cards_typed_at_a_terminal(path("shown.txt")), testing::ExitedWithCode(0), "");
}

TEST_F(Units, StopFlushesAndEnds) {
  std::string f = path("stop.txt");
  ASSERT_EQ(open_file(38, f), uio::kOk);
  uio::write_record_text(38, "before stop");
  EXPECT_EXIT(uio::stop(8), testing::ExitedWithCode(8), "^STOP 8\n$");
  EXPECT_EQ(slurp(f), "before stop\n");  // the child flushed the unit it shares with us
  EXPECT_EXIT(uio::stop(0), testing::ExitedWithCode(0), "^STOP 0\n$");
  EXPECT_EXIT(uio::stop("NO CONVERSION."), testing::ExitedWithCode(0), "^STOP NO CONVERSION.\n$");
  EXPECT_EXIT(uio::quit(3), testing::ExitedWithCode(3), "^$");
}

TEST_F(Units, InjectedFaultsFailTheNthOperation) {
  std::string f = path("fault.txt");
  ASSERT_EQ(open_file(39, f), uio::kOk);
  uio::inject_fault(uio::Op::Write, 2, 28);
  EXPECT_EQ(uio::write_record_text(39, "one", uio::kAll), uio::kOk);
  EXPECT_EQ(uio::write(39, "(A)", {"two"}, uio::kAll), 28);
  EXPECT_EQ(uio::write_record_text(39, "three", uio::kAll), uio::kOk);
  uio::inject_fault(uio::Op::Close, 1);
  EXPECT_EQ(uio::close(39), uio::kInjected);
  EXPECT_EQ(uio::close(39), uio::kOk);
  EXPECT_EQ(slurp(f), "one\nthree\n");

  uio::inject_fault(uio::Op::Open, 1, 13);
  EXPECT_EQ(open_file(40, f, uio::Status::Old), 13);
  ASSERT_EQ(open_file(40, f, uio::Status::Old), uio::kOk);
  uio::inject_fault(uio::Op::Read, 2, 5);
  std::string rec;
  EXPECT_EQ(uio::read_record_text(40, rec, uio::kAll), uio::kOk);
  EXPECT_EQ(uio::read_record_text(40, rec, uio::kAll), 5);
  uio::inject_fault(uio::Op::Read, 1, 5);
  uio::clear_faults();
  EXPECT_EQ(uio::read_record_text(40, rec, uio::kAll), uio::kOk);
  EXPECT_EQ(rec, "three");
  // An injected fault the caller does not handle ends the process like a real one.
  uio::inject_fault(uio::Op::Write, 1, 28);
  EXPECT_EXIT(uio::write_record_text(40, "x"), testing::ExitedWithCode(2), "status 28");
}

TEST_F(Units, CommandLineHandedOver) {
  char prog[] = "prog", a1[] = "-version", a2[] = "two words";
  char* argv[] = {prog, a1, a2, nullptr};
  uio::set_command_line(3, argv);
  EXPECT_EQ(uio::arg_count(), 2);
  EXPECT_EQ(uio::arg(1), "-version");
  EXPECT_EQ(uio::arg(2), "two words");
  EXPECT_EQ(uio::arg(3), "");
  EXPECT_EQ(uio::arg(0), "");
}

TEST_F(Units, CommandLineFromTheProcessWhenNotHandedOver) {
  uio::reset_for_tests();  // forget any command line handed over before
  const std::vector<std::string> argv = testing::internal::GetArgvs();
  ASSERT_FALSE(argv.empty());
  EXPECT_EQ(uio::arg_count(), static_cast<int>(argv.size()) - 1);
  for (std::size_t i = 1; i < argv.size(); ++i) EXPECT_EQ(uio::arg(static_cast<int>(i)), argv[i]);
}

}  // namespace
