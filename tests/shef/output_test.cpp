// SHEF decoded-value output: the text forms against lines gfortran renders
// from the same formats, the one-line header, binary records read back with
// Python's struct, a failed write and a second run.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <type_traits>
#include <string>
#include <vector>

#include "shef/shef.hpp"
#include "shef_fixture.hpp"
#include "support/capture.hpp"

using namespace volmar::shef;
using volmar_test::ShefRun;

namespace {

// Blank-pads `s` to the eight characters of a station, parameter or group field. The array starts
// without values, so the helper has to fill all eight: f8("GRP") is GRP and five blanks, as the
// binary test reads it back.
std::array<char, 8> f8(const char* s) {
  std::array<char, 8> a;
  volmar::assign_blank_padded(a.data(), 8, s);
  return a;
}

// The station, both dates, parameter code, qualifier, revision, group and time code set here stand
// as literal text in kTwoLine, kOneLine and the fields of the binary test, so a change here has to
// be made in those too.
DecodedValue value(double v, float codp, int idur, std::string_view quo) {
  DecodedValue d;
  d.id = f8("STN01");
  d.obs = {2026, 8, 15, 6, 0, 0};
  d.creation = {2026, 8, 14, 23, 30, 0};
  d.parcod = f8("HGIRZZ");
  d.idur = idur;
  d.codp = codp;
  d.value = v;
  d.qualifier = 'Z';
  d.irev = 1;
  d.group = f8("GRP");
  d.itime = 2;
  d.quo = quo;
  return d;
}

// The three fields that vary between the rendered lines. Row i of kRows belongs to line i of both
// kTwoLine and kOneLine, so the three arrays keep the same order and length.
struct Row {
  double v;
  float codp;
  int idur;
};
// Rendered by gfortran 12 from the formats of both forms.
const Row kRows[] = {{12.3456, -1.0f, 0}, {-9999.0, 0.5f, 1006}, {1234567.891, 123.456f, 5003}, {0.0005, -10.0f, 12345}};
// The value has ten columns and three decimals: 12.3456 becomes 12.346, while 1234567.891 needs
// eleven characters and turns into ten asterisks. In the last row -10.00 fills its six columns and
// 12345 its five, so no blank separates them from their neighbours.
const char* const kTwoLine[] = {
    "STN01   2026 815 6 0 0 2026 8142330 0 HG RZZ    12.346 Z -1.00    0 1 GRP     2",
    "STN01   2026 815 6 0 0 2026 8142330 0 HG RZZ -9999.000 Z  0.50 1006 1 GRP     2",
    "STN01   2026 815 6 0 0 2026 8142330 0 HG RZZ********** Z123.46 5003 1 GRP     2",
    "STN01   2026 815 6 0 0 2026 8142330 0 HG RZZ     0.001 Z-10.0012345 1 GRP     2",
};
// Here the value has fourteen columns and four decimals, so 1234567.891 fits. The duration is
// written with at least four digits, 0 as 0000, and an empty quote shows as one blank between
// quotation marks.
const char* const kOneLine[] = {
    "STN01     2026-08-15 06:00:00  2026-08-14 23:30:00  HGIRZZ         12.3456 Z   -1.000  0000 1 2  GRP       \" \"",
    "STN01     2026-08-15 06:00:00  2026-08-14 23:30:00  HGIRZZ      -9999.0000 Z    0.500  1006 1 2  GRP       \" \"",
    "STN01     2026-08-15 06:00:00  2026-08-14 23:30:00  HGIRZZ    1234567.8910 Z  123.456  5003 1 2  GRP       \" \"",
    "STN01     2026-08-15 06:00:00  2026-08-14 23:30:00  HGIRZZ          0.0005 Z  -10.000 12345 1 2  GRP       \" \"",
};

// A test calls start() first, then open_output(), then shout() for each value, and output_lines()
// last.
class ShefOutput : public ShefRun {
 protected:
  // A run writing on file `name` (unit kOut) in form `form`.
  void open_output(const std::string& name, char form, bool unformatted = false) {
    const std::string file = path(name);
    uio::OpenSpec spec{file, uio::Status::Replace};
    if (unformatted) spec.form = uio::Form::Unformatted;
    ASSERT_EQ(uio::open(kOut, spec), 0);
    // The unit and the form are both in place before reset_output, so the first value written
    // afterwards begins a run with these settings and not with those of an earlier one.
    put_unit(Stream::Out, kOut);
    shfmot(FormCmd::PutValue, form);
    reset_output();
  }
  std::vector<std::string> output_lines(const std::string& name) {
    // Closing first puts everything written on the file before it is read. Nothing more can go to
    // this output until open_output is called again.
    uio::close(kOut);
    return volmar_test::read_lines(path(name));
  }
};

TEST_F(ShefOutput, TwoLineForm) {
  start("");
  open_output("out", '2');
  for (const auto& r : kRows) EXPECT_EQ(shout(value(r.v, r.codp, r.idur, "")), 0);
  // 69 characters is the longest quote that stays whole. The blanks added to c69 are trailing and
  // don't count, while c70 is one character too long and comes out as its first 66 characters and
  // three dots, again 69.
  const std::string c69(69, 'c'), c70 = "d" + std::string(69, 'e');
  EXPECT_EQ(shout(value(1.0, -1.0f, 0, c69 + "   ")), 0);
  EXPECT_EQ(shout(value(1.0, -1.0f, 0, c70)), 0);
  const auto lines = output_lines("out");
  // The four rows without a quote give one line each and the two quoted values two each, 4 + 2 * 2
  // = 8. The quote lines are therefore at index 5 and 7.
  ASSERT_EQ(lines.size(), 8u);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(lines[i], kTwoLine[i]);
  EXPECT_EQ(lines[5], "        \"" + c69 + "\"");
  EXPECT_EQ(lines[7], "        \"d" + std::string(65, 'e') + "...\"");
}

TEST_F(ShefOutput, OneLineFormWithoutHeaderOnANamedFile) {
  start("");
  open_output("out", '1');
  for (const auto& r : kRows) EXPECT_EQ(shout(value(r.v, r.codp, r.idur, "")), 0);
  EXPECT_EQ(shout(value(2.5, -1.0f, 0, "  a \"quote\"  ")), 0);
  const auto lines = output_lines("out");
  ASSERT_EQ(lines.size(), 5u);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(lines[i], kOneLine[i]);
  // Column 97 is where the group starts: 8+2 for the station, 19+2 for each date, 8 for the code,
  // 14+1+1 for value and qualifier, 9+6+2+2 for the numbers and 2 blanks. Leading blanks of the
  // quote stay, trailing ones go, and inner quotation marks are not doubled.
  EXPECT_EQ(lines[4].substr(97), "GRP       \"  a \"quote\"\"");
  // The column header belongs to standard output only, so a run on a named file leaves the error
  // unit empty.
  EXPECT_TRUE(error_lines().empty());
}

// The one-line form against gfortran writing the same format, for values at
// the edges of its fields: ties and carries of F14.4 and F9.3 (RC: both round
// half away from zero on the exact binary value), values too wide for their
// field, negative zero, signs and overflows of the integer fields, and quotes
// empty, blank-padded, holding a quote or 80 characters long.
struct EdgeRow {
  double v;
  float codp;
  int idur, irev, itime;
  Date6 obs;
  const char* quo;
};
// No expected text stands here, because gfortran supplies it when the test runs. The first row is
// a tie in both reals: 1.03125 lies halfway between 1.0312 and 1.0313 and goes to 1.0313, and
// 0.0625 goes to 0.063. Later rows overflow, such as year 10000 in four columns, revision 100 in
// two and 1.0e15 in fourteen.
const EdgeRow kEdges[] = {
    {1.03125, 0.0625f, 0, 0, 0, {2026, 1, 2, 3, 4, 5}, ""},
    {-1.03125, -0.0625f, 5003, 1, 1, {0, 0, 0, 0, 0, 0}, "abc   "},
    {0.00005, 999.9995f, 123456, 10, 2, {9999, 12, 31, 23, 59, 59}, "a \"q\""},
    {-0.00004, 99999.9f, 1234567, -1, -5, {10000, 1, 1, 0, 0, 0}, "   lead"},
    {-0.0, 1.0e6f, -5, 100, 99, {-1, -1, 100, 24, 60, 61}, " "},
    {999999999.99995, -0.0005f, -12345, 0, 100, {2026, 8, 15, 6, 0, 0},
     "01234567890123456789012345678901234567890123456789012345678901234567890123456789"},
    {99999999.99995, -99999.9f, -123456, 0, 0, {2026, 8, 15, 6, 0, 0}, ""},
    {-9999999.99995, -1.0f, 0, 0, 0, {2026, 8, 15, 6, 0, 0}, ""},
    {1.0e15, 0.0f, 0, 0, 0, {2026, 8, 15, 6, 0, 0}, ""},
    {1.0e-300, 0.5f, 0, 0, 0, {2026, 8, 15, 6, 0, 0}, ""},
    {-9999.0, 123.4565f, 0, 0, 0, {2026, 8, 15, 6, 0, 0}, ""},
    {12345.67895, -10.0f, 0, 0, 0, {2026, 8, 15, 6, 0, 0}, ""},
};

// Passes a real to Fortran by its bits, since a decimal literal could be rounded differently on
// the way and negative zero could lose its sign. 1.03125 becomes
// transfer(int(z'3FF0800000000000',8),1.0d0).
template <class T>
std::string fortran_real(T v) {
  using Bits = std::conditional_t<sizeof(T) == 8, std::uint64_t, std::uint32_t>;
  Bits bits;
  std::memcpy(&bits, &v, sizeof v);
  char b[96];
  // The digit count is twice the size in bytes, sixteen for a double and eight for a float, and
  // leading zeros are kept. The longest result has 42 characters, well inside the buffer.
  std::snprintf(b, sizeof b, "transfer(int(z'%0*llX',%d),%s)", static_cast<int>(2 * sizeof(T)),
                static_cast<unsigned long long>(bits), static_cast<int>(sizeof(T)),
                sizeof(T) == 8 ? "1.0d0" : "1.0");
  return b;
}

// A Fortran literal in single quotes writes an inner single quote twice, so it's becomes 'it''s'.
// Double quotation marks pass unchanged.
std::string fortran_text(std::string_view t) {
  std::string r = "'";
  for (char c : t) r += c == '\'' ? std::string("''") : std::string(1, c);
  return r + "'";
}

TEST_F(ShefOutput, OneLineFormAsGfortranWritesItsFormat) {
  start("");
  std::ostringstream f;
  f << "program oneline\n  implicit none\n  character(len=*), parameter :: fm = \"(RC,A8,2X,I4.4,'-',I2.2,'-',"
       "I2.2,' ',I2.2,':',I2.2,':',I2.2,2X,I4.4,'-',I2.2,'-',I2.2,' ',I2.2,':',I2.2,':',I2.2,2X,A8,F14.4,1X,A1,"
       "F9.3,I6.4,I2,I2,2X,A8,2X,A)\"\n";
  for (const EdgeRow& r : kEdges) {
    const Date6& o = r.obs;
    // The creation date, parameter code and qualifier written here repeat what value() sets, and
    // STATION8 and GROUP_12 repeat what the loop below assigns. Both sides have to change
    // together, or the lines differ for a reason other than the format.
    f << "  write(*,fm) 'STATION8', " << o[0] << ", " << o[1] << ", " << o[2] << ", " << o[3] << ", " << o[4]
      << ", " << o[5] << ", 2026, 8, 14, 23, 30, 0, 'HGIRZZ  ', " << fortran_real(r.v) << ", 'Z', "
      << fortran_real(r.codp) << ", " << r.idur << ", " << r.irev << ", " << r.itime << ", 'GROUP_12', quoted("
      << fortran_text(r.quo) << ")\n";
  }
  // The quote rule is outside the format, so the Fortran side needs its own copy: a blank or empty
  // quote gives one blank between quotation marks, any other loses only its trailing blanks.
  f << "contains\n  function quoted(q) result(r)\n    character(len=*), intent(in) :: q\n"
       "    character(len=:), allocatable :: r\n    if (len_trim(q) == 0) then\n      r = '\" \"'\n"
       "    else\n      r = '\"' // trim(q) // '\"'\n    end if\n  end function quoted\nend program oneline\n";
  write_file("oneline.f90", f.str());
  const std::string exe = path("oneline");
  // Free-form Fortran lines normally end at 132 characters, which the format line exceeds, hence
  // the option lifting the limit. The compiler's messages go to a log that is printed if the build
  // fails.
  ASSERT_EQ(std::system((std::string(VOLMAR_FORTRAN_COMPILER) + " -ffree-line-length-none -o " + exe + " " +
                         path("oneline.f90") + " > " + path("compile.log") + " 2>&1")
                            .c_str()),
            0)
      << volmar_test::slurp(path("compile.log"));
  ASSERT_EQ(std::system((exe + " > " + path("gfortran.out")).c_str()), 0);

  open_output("out", '1');
  for (const EdgeRow& r : kEdges) {
    DecodedValue v = value(r.v, r.codp, r.idur, r.quo);
    v.id = f8("STATION8");
    v.obs = r.obs;
    v.irev = r.irev;
    v.itime = r.itime;
    v.group = f8("GROUP_12");
    EXPECT_EQ(shout(v), 0);
  }
  const auto ours = output_lines("out");
  const auto theirs = volmar_test::read_lines(path("gfortran.out"));
  // Checked before the comparison, so that two empty files can't count as equal.
  ASSERT_EQ(ours.size(), std::size(kEdges));
  EXPECT_EQ(ours, theirs);
}

TEST_F(ShefOutput, HeaderOnTheErrorUnitForStandardOutput) {
  start("");
  // Unit 6 is standard output. It is set directly and not through open_output, because the header
  // appears only for this unit.
  put_unit(Stream::Out, 6);
  char form = 'D';
  shfmot(FormCmd::PutValue, form);
  reset_output();
  // Two values are written to show that the header comes once for the run and not once for each
  // value.
  const std::string out = volmar_test::captured_stdout([] {
    shout(value(12.3456, -1.0f, 0, ""));
    shout(value(12.3456, -1.0f, 0, ""));
  });
  EXPECT_EQ(out, std::string(kOneLine[0]) + "\n" + kOneLine[0] + "\n");
  EXPECT_EQ(error_lines(),
            (std::vector<std::string>{
                "STATION   OBSERVATION-DATE/TM  CREATION-DATE/TIME   PARM-CD     DATA-VALUE Q  PROB-CD DURTN R T"
                "  GROUP-NM  QUOTE",
                "aaaaaaaa  yyyy mm dd hh nn ss  yyyy mm dd hh nn ss  pedtsep     rrrrr.dddd a  rrr.ddd iiiii i i"
                "  aaaaaaaa  \"aa...\"",
                "",
            }));
}

TEST_F(ShefOutput, BinaryRecordsAtTheirOffsets) {
  start("");
  open_output("bin", 'B', true);
  // A full 80-character comment gives the longest record here, 128 bytes of fixed fields and 80 of
  // quote, 208 in all. The second value keeps 10 characters and gives 138.
  std::string quo(80, ' ');
  quo.replace(0, 7, "comment");
  DecodedValue v = value(-12.25, 0.5f, 1006, quo);
  v.parcod = f8("HGQFFXA");
  v.qualifier = 'G';
  EXPECT_EQ(shout(v), 0);
  v.value = 3.0;
  v.quo = std::string_view(quo).substr(0, 10);  // the record follows the declared length
  EXPECT_EQ(shout(v), 0);
  uio::close(kOut);
  // Each record lies between two four-byte lengths, so the script steps by 8 + n. The = in the
  // format turns off alignment padding, which puts the double directly after the float, at offset
  // 84. The quote is whatever follows byte 128.
  const std::string script =
      "import struct,sys\n"
      "d=open(sys.argv[1],'rb').read();p=0\n"
      "while p<len(d):\n"
      " n,=struct.unpack_from('=i',d,p);r=d[p+4:p+4+n];p+=8+n\n"
      " f=struct.unpack_from('=8s6i6i4s4si4s4s4sfd4si8si8s8s',r)\n"
      " print(n,'|'.join(x.decode() if isinstance(x,bytes) else repr(x) for x in f),r[128:].decode()+'|')\n";
  write_file("read.py", script);
  std::string got;
  FILE* p = popen(("python3 " + path("read.py") + " " + path("bin")).c_str(), "r");
  ASSERT_NE(p, nullptr);
  char buf[4096];
  for (std::size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) got.append(buf, n);
  ASSERT_EQ(pclose(p), 0) << got;
  // The code HGQFFXA is stored in pieces: H and G, the duration as the number 1006 in place of its
  // letter, then F, F and X. The whole code appears again after the time code.
  const std::string fields =
      "STN01   |2026|8|15|6|0|0|2026|8|14|23|30|0|H   |G   |1006|F   |F   |X   |0.5|";
  EXPECT_EQ(got, "208 " + fields + "-12.25|G   |1|GRP     |2|HGQFFXA |         " + quo + "|\n" +
                     "138 " + fields + "3.0|G   |1|GRP     |2|HGQFFXA |         comment   |\n");
}

TEST_F(ShefOutput, FailedWriteAndASecondRunOnItsOwnUnitAndForm) {
  start("");
  open_output("first", '1');
  // The fault hits one write only: the first shout reports it and the next succeeds. The file then
  // holds just the second value, so the failed one leaves no partial line.
  uio::inject_fault(uio::Op::Write, 1);
  EXPECT_NE(shout(value(1.0, -1.0f, 0, "")), 0);
  EXPECT_EQ(shout(value(12.3456, -1.0f, 0, "")), 0);
  EXPECT_EQ(output_lines("first"), std::vector<std::string>{kOneLine[0]});
  open_output("second", '2');
  EXPECT_EQ(shout(value(12.3456, -1.0f, 0, "")), 0);
  EXPECT_EQ(output_lines("second"), std::vector<std::string>{kTwoLine[0]});
  put_unit(Stream::Out, 100);  // off
  reset_output();
  // With the output off, a value is accepted and counts as success although it is written nowhere.
  EXPECT_EQ(shout(value(1.0, -1.0f, 0, "")), 0);
}

TEST_F(ShefOutput, FormFromTheParameterFile) {
  char form = ' ';
  start("", "*1\n*9 output form\n2\n");
  shfmot(FormCmd::Initialize, form);
  shfmot(FormCmd::GetValue, form);
  EXPECT_EQ(form, '2');
  // Releases the units of the first run, because start() opens the same unit numbers again. `form`
  // still holds 2 at this point, so the D expected below has to come from the lookup in a file
  // without section *9.
  TearDown();
  start("", "*1\n");
  shfmot(FormCmd::Initialize, form);
  shfmot(FormCmd::GetValue, form);
  EXPECT_EQ(form, 'D');
}

}  // namespace
