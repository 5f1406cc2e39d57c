// Compressed-file units: gzip files written and read by unit number, checked
// with the gzip tools from outside; the name rules, line pieces, unit checks
// and the failures zlib reports.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/capture.hpp"
#include "support/child.hpp"
#include "support/files.hpp"
#include "support/temp_dir.hpp"
#include "volmar/gzunits.h"

namespace {

using volmar_test::captured_stdout;
using volmar_test::slurp;
using volmar_test::TempDir;

// What a shell command prints on standard output, and its exit status.
struct Run {
  // Holds what pclose returned, which is a wait status and not a bare exit code; 0 still means
  // that the command ended with 0. It stays -1 when the command could not be started.
  int status;
  std::string out;
};
// The pipe is read to its end before pclose, which waits for the command. Closing earlier could
// break off a command that is still writing.
Run run(const std::string& cmd) {
  Run r{-1, {}};
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return r;
  std::array<char, 4096> buf{};
  for (std::size_t got; (got = fread(buf.data(), 1, buf.size(), p)) > 0;) r.out.append(buf.data(), got);
  r.status = pclose(p);
  return r;
}

void write_file(const std::filesystem::path& p, const std::string& text) { std::ofstream(p) << text; }

// A gzip file made by the gzip tool from TEXT.
void gzip_file(const std::filesystem::path& plain, const std::string& text) {
  // The gzip tool replaces the plain file by one with ".gz" added, so only the compressed file is
  // left for the library to find. A failed ASSERT here leaves only this helper, and the calling
  // test goes on.
  write_file(plain, text);
  ASSERT_EQ(run("gzip -f '" + plain.string() + "'").status, 0);
}

struct Opened {
  // The -9 stands for "not set", as the tests expect only 0, 1 or 2. lfn goes in as the length of
  // the name given and comes back as the length of the name used.
  std::int32_t icond = -9, lfn = 0;
  std::string name;  // filenamen up to its NUL
  std::string out;   // what went to standard output
};
Opened open_unit(std::int32_t unit, const std::string& name, const char* status) {
  Opened o;
  // The buffer starts as NULs, so the result can be read as a string up to its first NUL.
  std::array<char, 300> filenamen{};
  o.lfn = static_cast<std::int32_t>(name.size());
  o.out = captured_stdout([&] { ugzopn(&unit, name.data(), filenamen.data(), &o.lfn, status, &o.icond); });
  o.name = filenamen.data();
  return o;
}

std::string unit_name(std::int32_t unit, std::int32_t& icond) {
  std::array<char, 129> name{};
  std::int32_t len = -1;
  ugznam(&unit, name.data(), &len, &icond);
  if (icond != 0) return {};
  // The length is compared with the text only after a success, because a failed ugznam leaves it
  // at -1.
  EXPECT_EQ(len, static_cast<std::int32_t>(std::string(name.data()).size()));
  return name.data();
}

void write_line(std::int32_t unit, const char* text, std::int32_t nchar) {
  std::int32_t icond = -9;
  ugzwt(&unit, text, &nchar, &icond);
  EXPECT_EQ(icond, 0) << text;
}

TEST(GzUnits, WrittenLinesAreWhatPrintfWidthsMakeInAValidGzipFile) {
  TempDir dir;
  const std::string base = (dir / "out").string();
  const Opened o = open_unit(11, base, "N");
  ASSERT_EQ(o.icond, 0) << o.out;
  EXPECT_EQ(o.name, base + ".gz");
  EXPECT_EQ(o.lfn, static_cast<std::int32_t>(base.size()) + 3);

  struct Case {
    const char* text;
    std::int32_t nchar;
    const char* printf_arg;  // what printf '%<nchar>s\n' is given
  };
  const Case cases[] = {
      {"abc", 5, "abc"},         // NUL-terminated and shorter: right-justified
      {"abcdef", 4, "abcd"},     // only the first nchar characters
      {"a\0bc", 4, "a"},         // cut at a NUL
      {"  x  ", 5, "  x  "},     // blanks are characters like any other
      {"", 3, ""},               // an empty text: three blanks
      {"%s%n%d", 6, "%s%n%d"},   // a caller's text is never a format
  };
  std::string expected;
  for (const auto& c : cases) {
    write_line(11, c.text, c.nchar);
    // The shell's own printf serves as the outside reference for the padding. The argument stands
    // in single quotes, so a case text must not contain one.
    expected += run("printf '%" + std::to_string(c.nchar) + "s\\n' '" + c.printf_arg + "'").out;
  }
  std::int32_t unit = 11, icond = -9;
  std::string out = captured_stdout([&] { ugzflh(&unit, &icond); });
  EXPECT_EQ(icond, 0);
  EXPECT_EQ(out, "");
  // The unit is closed before the tools look at the file, since a gzip stream that is still open
  // may lack its end.
  EXPECT_EQ(ugzcls(&unit), 0);

  EXPECT_EQ(run("gzip -t '" + o.name + "'").status, 0);
  EXPECT_EQ(run("zcat '" + o.name + "'").out, expected);
  // The literal text guards the reference itself: a shell whose printf behaved differently could
  // otherwise set a wrong expectation.
  EXPECT_EQ(expected, "  abc\nabcd\n   a\n  x  \n   \n%s%n%d\n");
}

TEST(GzUnits, ReadingFindsTheFileWithOrWithoutGzAndGivesLinesInPieces) {
  TempDir dir;
  // data.txt.gz only: data.txt is opened as data.txt.gz.
  gzip_file(dir / "data.txt", "first line\n0123456789ABCDEF\nlast");
  const std::string plain = (dir / "data.txt").string();
  Opened o = open_unit(4, plain, "O");
  ASSERT_EQ(o.icond, 0) << o.out;
  EXPECT_EQ(o.name, plain + ".gz");
  EXPECT_EQ(o.lfn, static_cast<std::int32_t>(plain.size()) + 3);
  std::int32_t icond = -9;
  EXPECT_EQ(unit_name(4, icond), plain + ".gz");

  std::int32_t unit = 4, nchar = 12;
  std::array<char, 12> line{};
  const auto read = [&] {
    // Filling with "#" first proves that ugzrd writes all 12 characters, since a "#" left over
    // would show in the comparison.
    line.fill('#');
    ugzrd(&unit, line.data(), &nchar, &icond);
    return std::string(line.data(), line.size());
  };
  EXPECT_EQ(read(), "first line  ");                           // newline and the rest blanked
  EXPECT_EQ(icond, 0);
  // The 16-character line comes in two pieces, 11 and 5. Blanks replace the newline and what
  // follows it, so a piece that ends in a NUL tells the caller that no newline has been reached
  // yet.
  EXPECT_EQ(read(), std::string("0123456789A\0", 12));         // 11 characters and the NUL
  EXPECT_EQ(read(), std::string("BCDEF       ", 12));          // the rest of the line
  EXPECT_EQ(read(), std::string("last\0\0\0\0\0\0\0\0", 12));  // no newline: ends at its NUL
  EXPECT_EQ(icond, 0);
  EXPECT_EQ(read(), std::string(" \0\0\0\0\0\0\0\0\0\0\0", 12));
  // End of file is 2, apart from the 1 of an error. The last line, without a newline, was still
  // delivered with 0 by the call before.
  EXPECT_EQ(icond, 2);

  // Rewound, the first line comes again.
  ugzrwd(&unit, &icond);
  EXPECT_EQ(icond, 0);
  EXPECT_EQ(read(), "first line  ");
  EXPECT_EQ(ugzcls(&unit), 0);
  EXPECT_EQ(unit_name(4, icond), "");
  EXPECT_EQ(icond, 1);

  // plain.txt only: plain.txt.gz loses its ".gz" and is read as it stands.
  write_file(dir / "plain.txt", "not compressed\n");
  const std::string gz = (dir / "plain.txt.gz").string();
  o = open_unit(5, gz, "O");
  ASSERT_EQ(o.icond, 0) << o.out;
  EXPECT_EQ(o.name, (dir / "plain.txt").string());
  EXPECT_EQ(o.lfn, static_cast<std::int32_t>(gz.size()) - 3);
  unit = 5;
  nchar = 16;
  std::array<char, 16> text{};
  ugzrd(&unit, text.data(), &nchar, &icond);
  // zlib hands on a file without a gzip header unchanged, so the same read call serves plain text.
  // The 14 characters are padded to 16.
  EXPECT_EQ(std::string(text.data(), 16), "not compressed  ");
  ugzcls(&unit);
}

TEST(GzUnits, NameRulesAndRefusals) {
  TempDir dir;
  const std::string d = dir.str();
  write_file(dir / "x.Zone", "z\n");
  struct Case {
    std::int32_t unit;
    std::string name;
    const char* status;
    std::int32_t icond;
    std::string out;
  };
  // Both names are measured from the length of the directory, so they come to exactly 129 and 127
  // characters wherever it lies. The directory may have at most 126 characters, or the unsigned
  // subtraction wraps.
  const std::string long_name = d + "/" + std::string(129 - d.size() - 1, 'n');
  const std::string near_limit = d + "/" + std::string(127 - d.size() - 1, 'm');  // 127 + ".gz" = 130
  // Only x.Zone exists, yet both names get the same refusal, so ".Z" is looked for within the name
  // and not just at its end. For none.gz the message shows the last name tried, the one without
  // ".gz".
  const Case cases[] = {
      {1, d + "/x.Z", "O", 1, "ERROR in ugzopn: file " + d + "/x.Z is a compressed (.Z) file.\n"},
      {1, d + "/x.Zone", "O", 1, "ERROR in ugzopn: file " + d + "/x.Zone is a compressed (.Z) file.\n"},
      {1, d + "/none", "O", 1, "ERROR in ugzopn: cannot open file " + d + "/none.\n"},
      {1, d + "/none.gz", "O", 1, "ERROR in ugzopn: cannot open file " + d + "/none.\n"},
      {1, d + "/no/such/dir", "N", 2, "ERROR in ugzopn: cannot create file " + d + "/no/such/dir.gz.\n"},
      {1, long_name, "O", 1,
       "ERROR in ugzopn: number of characters in file name " + long_name + " (129) exceeds 128.\n"},
      {1, near_limit, "N", 1,
       "ERROR in ugzopn: number of characters in file name " + near_limit + ".gz (130) exceeds 128.\n"},
      {299, d + "/a", "N", 1, "ERROR in ugzopn: unit 299 is outside 0 to 298.\n"},
      {-1, d + "/a", "N", 1, "ERROR in ugzopn: unit -1 is outside 0 to 298.\n"},
  };
  for (const auto& c : cases) {
    const Opened o = open_unit(c.unit, c.name, c.status);
    EXPECT_EQ(o.icond, c.icond) << c.name;
    EXPECT_EQ(o.out, c.out);
    EXPECT_EQ(o.name, c.name);  // the name as passed
    EXPECT_EQ(o.lfn, static_cast<std::int32_t>(c.name.size()));
  }
  // The length with ".gz" has to be checked before the file is created, or the refusal would leave
  // an empty file behind.
  EXPECT_FALSE(std::filesystem::exists(near_limit + ".gz"));

  // Lower-case "o" writes; a name holding ".gz" keeps it.
  Opened o = open_unit(2, d + "/w.gz", "o");
  EXPECT_EQ(o.icond, 0);
  EXPECT_EQ(o.name, d + "/w.gz");
  EXPECT_TRUE(std::filesystem::exists(d + "/w.gz"));
  // A second open of an open unit is refused and leaves it on its file.
  o = open_unit(2, d + "/other", "o");
  EXPECT_EQ(o.icond, 1);
  EXPECT_EQ(o.out, "ERROR in ugzopn: unit 2 is already open on file " + d + "/w.gz.\n");
  EXPECT_EQ(o.name, d + "/other");
  std::int32_t icond = -9;
  EXPECT_EQ(unit_name(2, icond), d + "/w.gz");
  EXPECT_FALSE(std::filesystem::exists(d + "/other.gz"));
  // A write unit cannot be rewound.
  std::int32_t unit = 2;
  std::string out = captured_stdout([&] { ugzrwd(&unit, &icond); });
  EXPECT_EQ(icond, 1);
  EXPECT_EQ(out, "ERROR in ugzrwd: rewinding unit 2.\n");
  ugzcls(&unit);
  // An existing file opened for writing is emptied.
  o = open_unit(2, d + "/w.gz", "N");
  ugzcls(&unit);
  EXPECT_EQ(run("zcat '" + d + "/w.gz' | wc -c").out, "0\n");
}

TEST(GzUnits, UnitsThatAreNotOpenOrOutsideTheTable) {
  // Units 0, 17 and 298 lie in the table but are not open; the others lie outside it. These calls
  // treat both kinds alike, unlike ugzopn, which has a message of its own for the range.
  for (std::int32_t unit : {0, 17, 298, 299, -5, 100000}) {
    const std::string u = std::to_string(unit);
    std::int32_t icond = -9, nchar = 4;
    std::array<char, 129> buf{};
    const auto check = [&](auto call, const std::string& want) {
      // One icond serves all the calls, so it is reset each time; a 1 from the previous call would
      // otherwise hide a call that sets nothing.
      icond = -9;
      EXPECT_EQ(captured_stdout(call), want);
      EXPECT_EQ(icond, 1) << want;
    };
    check([&] { ugzrd(&unit, buf.data(), &nchar, &icond); },
          "ERROR in ugzrd: cannot read from unit " + u + " because it is not open.\n");
    check([&] { ugzwt(&unit, "abcd", &nchar, &icond); },
          "ERROR in ugzwt: cannot write to unit " + u + " because it is not open.\n");
    check([&] { ugzrwd(&unit, &icond); }, "ERROR in ugzrwd: cannot reqind unit " + u + " because it is not open.\n");
    std::int32_t len = -7;
    check([&] { ugznam(&unit, buf.data(), &len, &icond); },
          "ERROR in ugznam: cannot get file name for unit " + u + " because it is not open.\n");
    EXPECT_EQ(len, -7);
    check([&] { ugzflh(&unit, &icond); }, "ERROR in ugzflh: cannot write to unit " + u + " because it is not open.\n");
    // Closing is the exception: a unit that is not open gives 0 and no message.
    EXPECT_EQ(captured_stdout([&] { EXPECT_EQ(ugzcls(&unit), 0); }), "");
  }
}

TEST(GzUnits, LostDataAtFlushAndCloseIsReported) {
  TempDir dir;
  // The device /dev/full can be opened but refuses each write for lack of space. The link already
  // ends in ".gz", so the library opens it under that name.
  std::filesystem::create_symlink("/dev/full", dir / "full.gz");
  const Opened o = open_unit(7, (dir / "full.gz").string(), "N");
  ASSERT_EQ(o.icond, 0) << o.out;
  // The write still succeeds, because zlib keeps the 31 bytes in its buffer. The loss shows only
  // at the flush, and the close has to report it again.
  write_line(7, "data that cannot be stored", 30);
  std::int32_t unit = 7, icond = -9;
  EXPECT_EQ(captured_stdout([&] { ugzflh(&unit, &icond); }), "ERROR in ugzflh: flushing unit 7.\n");
  EXPECT_EQ(icond, 1);
  EXPECT_EQ(captured_stdout([&] { EXPECT_EQ(ugzcls(&unit), 1); }), "ERROR in ugzcls: closing unit 7.\n");
}

TEST(GzUnits, ACutOffFileEndsInAnErrorNotAnEndOfFile) {
  TempDir dir;
  std::string lines;
  for (int i = 1; i <= 3000; ++i) lines += std::to_string(i) + "\n";
  gzip_file(dir / "d", lines);
  const std::string whole = slurp(dir / "d.gz");
  write_file(dir / "cut.gz", whole.substr(0, whole.size() / 2));
  // The gzip tool must agree that the file is damaged before the library is judged by it.
  ASSERT_NE(run("gzip -t '" + (dir / "cut.gz").string() + "' 2>/dev/null").status, 0);

  ASSERT_EQ(open_unit(8, (dir / "cut.gz").string(), "O").icond, 0);
  // Ten characters hold the longest line, four digits with newline and NUL, so each successful
  // read is one whole line and good can be compared with 3000.
  std::int32_t unit = 8, nchar = 10, icond = 0, good = 0;
  std::array<char, 10> line{};
  while ((ugzrd(&unit, line.data(), &nchar, &icond), icond == 0)) ++good;
  EXPECT_GT(good, 0);
  EXPECT_LT(good, 3000);
  // The result has to be 1 and not 2, or a caller would take half a file for a complete one.
  EXPECT_EQ(icond, 1);
  captured_stdout([&] { ugzcls(&unit); });
}

TEST(GzUnits, AFileTheUserMayNotReadIsNotOpened) {
  if (geteuid() != 0) GTEST_SKIP() << "needs to switch to another user";
  TempDir dir;
  // The directory is opened to everyone, so only the file's own mode 0600 can be the cause of the
  // refusal.
  chmod(dir.path().c_str(), 0755);
  gzip_file(dir / "secret", "x\n");
  chmod((dir / "secret.gz").c_str(), 0600);
  const std::string name = (dir / "secret.gz").string();
  const auto r = volmar_test::run_in_child([&] {
    // The group goes first, because after setuid the process no longer has the right to change it.
    // All this happens in a child, as root cannot be regained afterwards.
    if (setgid(65534) != 0 || setuid(65534) != 0) std::_Exit(3);
    const Opened o = open_unit(9, name, "O");
    std::printf("%d|%s", o.icond, o.out.c_str());
    // _Exit does not write out buffered output, so the result would be lost without this flush.
    std::fflush(stdout);
    std::_Exit(0);
  });
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "1|ERROR in ugzopn: cannot open file " + (dir / "secret").string() + ".\n");
}

}  // namespace
