// The format engine against the Fortran run time: a table of formats and
// values is written into a small Fortran program at test time, compiled with
// gfortran and run; its output records (and its internal reads) must equal
// ours. The rules where we differ from gfortran on purpose are asserted at the
// end, against both.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/format.hpp"
#include "platform/uio.hpp"
#include "support/temp_dir.hpp"

namespace {

// One output case, given twice: as Fortran source text and as our values. Nothing checks that the
// two agree, so a change to one must be made in the other. The format has to start with its
// opening parenthesis, because program_text cuts off the first character and puts its own back.
struct OutCase {
  std::string fmt;
  std::string fortran_items;  // the same items as Fortran constants
  std::vector<uio::Val> items;
  // With "RC," the format "(F6.2)" goes to gfortran as "(RC,F6.2)", while ours_out parses the
  // plain text.
  std::string fortran_mode = "";  // put before the descriptors for gfortran ("RC," rounds half away)
};

// The rows that use these arrays spell out the same values as Fortran constants in the same order.
// The twelve reals are two more than the ten that "(10(1X,F5.1))" takes in one pass, so that row
// also covers reversion to a second record.
const std::int32_t kInts[] = {1, 22, -333, 4444, 5, 66, 777};
const float kReals[] = {1.5f, -2.35f, 3.0f, 12.7f, 0.05f, 99.9f, -0.5f, 7.0f, 8.125f, 10.0f, 11.5f, 1234.5f};

// A row's position is its case number in the Fortran program, starting at 0. No expected text is
// stored, since what gfortran prints is the expectation.
const std::vector<OutCase>& out_cases() {
  static const std::vector<OutCase> cases = {
      // literals, doubled quotes, Hollerith, a missing comma, groups of literals
      {"('0')", "", {}},
      {"('0',132('*'))", "", {}},
      {"(' ',10('>'),2X,A,A,2X,20('<'))", "'ab', 'cd'", {"ab", "cd"}},
      {"('0**NOTE** TODAY''S DATE SET TO ', I2.2,'/',I2.2,'/',I4.4,'-',I2.2,A4,'.')",
       "3, 7, 2024, 5, 'EST'",
       {3, 7, 2024, 5, "EST"}},
      {"(A,'*** ',A,' - OPENING FILE ',A,'. ' 'UNIT ',I3,' IS ALREADY OPENED.')",
       "'x', 'y', 'f.dat', 100",
       {"x", "y", "f.dat", 100}},
      {"(A,25h conversion unsuccessful!,2x, 10hThe system, 50h is UNIX, the input file is in Big_Endian format. )",
       "'cvt'",
       {"cvt"}},
      {"(' directory for system files:   ',a)", "'/sys'", {"/sys"}},
      {"(2x,i3,3X,f6.2)", "5, 1.5", {5, 1.5f}},
      {"(I  8)", "12345", {12345}},
      {"(F  8.  2)", "3.14159", {3.14159f}},
      {"(001X,'?')", "", {}},
      {"()", "", {}},
      // positions: T moves left and overwrites, X and T leave no trailing blanks
      {"(1X,F10.3,T3,A)", "1234.5, 'zz'", {1234.5f, "zz"}},
      {"(T10,'abc',T5,'XY',T11,'Q')", "", {}},
      {"(A,5X)", "'ab'", {"ab"}},
      {"(A,T30)", "'ab'", {"ab"}},
      {"(A,T200,A)", "'a', 'b'", {"a", "b"}},
      {"(1X,I8,2X,F10.3,2X,A,T60,I4)", "42, 3.14159, 'abc', 7", {42, 3.14159f, "abc", 7}},
      // records: slashes, termination, reversion
      {"(/)", "", {}},
      {"(/A)", "'x'", {"x"}},
      {"(/,'    NUMBER OF WARNINGS  ....',I8  )", "3", {3}},
      {"(  '    NUMBER OF ERRORS  ......',I8,/)", "4", {4}},
      {"(' File to be accessed is: ',A,' on unit:',I3/)", "'f', 12", {"f", 12}},
      {"(' A=',I3,' B=',I3,' END')", "5", {5}},
      {"(' A=',I3,' B=',I3,' END')", "", {}},
      {"(I3,2(A,I2))", "1,'a',2,'b',3,'c',4", {1, "a", 2, "b", 3, "c", 4}},
      {"(I1,2(I2),3(I3))", "1,2,3,4,5,6,7,8,9,10,11,12", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
      {"(10(1X,F5.1))", "1.5,-2.35,3.0,12.7,0.05,99.9,-0.5,7.0,8.125,10.0,11.5,1234.5",
       {uio::Val::reals(kReals)}},
      {"(' LIST',(1X,I4))", "1,22,-333", {1, 22, -333}},
      {"(T57,15(I4,1X))", "1,22,-333,4444,5,66,777", {uio::Val::ints(kInts)}},
      {"('+*** ERROR - NON-NUMERIC : ',5A1)", "'a','b','c','d','e','f','g'",
       {uio::Val::pieces("abcdefg", 1)}},
      {"(' ',12(E9.3,1X))", "12.3, -12.3, 0.0", {12.3f, -12.3f, 0.0f}},
      // I
      {"(I5,I5,I3,I4,I4)", "-42, 0, 1000, -999, -1000", {-42, 0, 1000, -999, -1000}},
      {"(I3.2,I6.4,I2.2,'|',I5.0,'|',I4.4)", "5, -45, 0, 0, 12345", {5, -45, 0, 0, 12345}},
      {"(I12,I11)", "-2147483647-1, 2147483647", {INT32_MIN, INT32_MAX}},
      // F
      {"(F6.2,F6.2,F5.2)", "3.14159, 1000.0, 123.456", {3.14159f, 1000.0f, 123.456f}},
      {"(F4.2,'|',F3.2,'|',F5.0,'|',F5.0)", "0.5, 0.5, 0.4, -0.4", {0.5f, 0.5f, 0.4f, -0.4f}},
      {"(F10.3,F13.3,F6.1)", "-1.0005, 1.0e10, -0.04", {-1.0005f, 1.0e10f, -0.04f}},
      {"(F5.2,'|',F4.2,'|',F3.2,'|',F12.10)", "-0.001, -0.001, -0.001, 0.1", {-0.001f, -0.001f, -0.001f, 0.1f}},
      {"(F15.12,F25.3,F8.3)", "1.23456789012d0, 123456789012345.678d0, 1.0e30",
       {1.23456789012, 123456789012345.678, 1.0e30f}},
      {"(F10.4,F8.1,F8.0)", "2.0d0/3.0d0, 1.0d0/3.0d0, 1.0d0", {2.0 / 3.0, 1.0 / 3.0, 1.0}},
      // E and G
      {"(E9.3,1X,E10.3,1X,E12.3,1X,E8.3)", "12.3, -12.3, 0.0, 12.3", {12.3f, -12.3f, 0.0f, 12.3f}},
      {"(E12.4,E11.3,E12.3E3,E10.3)", "1.0e-5, 9.9996, 1.5, 1.0d-120", {1.0e-5f, 9.9996f, 1.5f, 1.0e-120}},
      {"(' REAL=',G12.3,G12.3,G12.3,G12.3)", "0.0, 0.05, 999.6, 99.96", {0.0f, 0.05f, 999.6f, 99.96f}},
      {"(G12.3,G15.5,G15.2,G15.7)", "1.0e10, 3.14159, -2.5e-3, 123456.7",
       {1.0e10f, 3.14159f, -2.5e-3f, 123456.7f}},
      {"(G8.2,'|',G12.3)", "5, 0.1", {5, 0.1f}},
      // A
      {"(A3,'|',A6,'|',A,'|',2A4)", "'abcdef', 'ab', 'hello', 'ABCD', 'EFGH'",
       {"abcdef", "ab", "hello", uio::Val::pieces("ABCDEFGH", 4)}},
  };
  return cases;
}

// Input: an internal read of `rec` with `fmt` into items typed by `types`
// ("I" integer, "R" 4-byte real, "D" 8-byte real, "A<n>" text of n characters).
struct InCase {
  const char* fmt;
  // The Fortran variable takes exactly this length on assignment, so a short or empty record stays
  // short and both sides have to deal with the missing columns.
  const char* rec;
  // Types are separated by blanks, one per item. ours_in has room for eight items and for texts of
  // up to 100 characters.
  const char* types;
};

const InCase kInCases[] = {
    {"(I5)", "  1 2", "I"},
    {"(I5)", "   -7", "I"},
    {"(I5)", "     ", "I"},
    {"(I3)", "", "I"},
    {"(I3)", "1-2", "I"},
    {"(I3)", " - ", "I"},
    {"(I3)", "+-1", "I"},
    {"(I3)", "1A2", "I"},
    {"(I11)", " 2147483647", "I"},
    {"(I11)", " 2147483648", "I"},
    {"(I11)", "-2147483647", "I"},
    {"(I2,I2,I3,I3)", "1224 10  5", "I I I I"},
    {"(2X,I3)", "ab123", "I"},
    {"(i4)", "12345", "I"},
    {"(I3)", "123", "I I"},
    {"(F20.4)", "125", "R"},
    {"(F20.4)", "125", "D"},
    {"(F8.2)", "12345", "R"},
    {"(F8.2)", "1.5", "R"},
    {"(F8.2)", "-1 5", "R"},
    {"(F8.2)", "1.5-3", "R"},
    {"(F8.2)", "2+2", "R"},
    {"(F8.2)", "1.5E2", "R"},
    {"(F8.2)", "1.5D2", "R"},
    {"(F8.2)", "1.5e-2", "R"},
    {"(F8.2)", "15E1", "R"},
    {"(F5.0)", "1e 5", "R"},
    {"(F5.0)", "  -  ", "R"},
    {"(F8.2)", "1.2.3", "R"},
    {"(F8.2)", "1.5E", "R"},
    {"(F8.2)", "ABC", "R"},
    {"(F8.2)", "1.5E+", "R"},
    {"(F8.2)", "", "R"},
    {"(F5.2)", "  .  ", "R"},
    {"(F10.0)", "0.1", "R"},
    {"(F10.0)", "0.1", "D"},
    {"(F25.0)", "3.4028235E38", "R"},
    {"(F25.0)", "1.40129846E-45", "R"},
    {"(F25.0)", "0.1000000000000000055511151231257827", "D"},
    {"(A1,A1,1X,G20.0)", "*7 3.25", "A1 A1 R"},
    {"(A1,A1,G20.0)", "*8-12.5E1", "A1 A1 R"},
    {"(A1,A1,1X,I5)", "*7 123", "A1 A1 I"},
    {"(A1,A1,1X,A8,I2)", "*7 ABCDEFGH12", "A1 A1 A8 I"},
    {"(A)", "ab", "A5"},
    {"(A)", "abcdefg", "A5"},
    {"(A3)", "xyzw", "A5"},
    {"(A8)", "abcdefghij", "A5"},
    {"(A80)", "0123456789012345678901234567890123456789012345678901234567890123456789012345678X", "A10"},
    {"(A2)", "*9", "A2"},
};

// Where we differ from gfortran on purpose: its text and ours, both written out.
struct OutDifference {
  // The items have to stay plain here, without a rounding mode, since the default behaviour of
  // gfortran is what the row records.
  OutCase c;
  const char* gfortran;
  const char* ours;
};

// Both texts are fixed, so a change of behaviour on either side fails the test. NaN and infinity
// have no Fortran literal, so that row builds them with transfer from their bit patterns.
const std::vector<OutDifference>& out_differences() {
  static const std::vector<OutDifference> cases = {
      // F rounds half away from zero on the exact binary value; gfortran rounds ties to even.
      {{"(F5.2,F5.1,F4.0)", "0.125, -2.25, 2.5", {0.125f, -2.25f, 2.5f}}, " 0.12 -2.2  2.\n", " 0.13 -2.3  3.\n"},
      // NaN and infinities fill the field with asterisks.
      {{"(F6.2,F6.2)", "transfer(2143289344, 1.0), transfer(2139095040, 1.0)",
        {std::nanf(""), HUGE_VALF}},
       "   NaN   Inf\n",
       "************\n"},
  };
  return cases;
}

struct InDifference {
  // The expected texts below use the input case notation: ERR for an error, brackets around text,
  // hexadecimal bits for a real, and a newline after each value.
  InCase c;
  const char* gfortran;
  const char* ours;
};

const InDifference kInDifferences[] = {
    // The integer range is symmetric: -2147483648 does not read.
    {{"(I11)", "-2147483648", "I"}, "-2147483648\n", "ERR\n"},
    // A short record is padded before Aw takes the rightmost characters of its
    // field; gfortran narrows the field to what the record holds.
    {{"(A80)", "short", "A10"}, "[short     ]\n", "[          ]\n"},
    // An exponent needs digits before it; gfortran reads "e5" as 0.
    {{"(F5.0)", "e5", "R"}, "00000000\n", "ERR\n"},
};

// A double quote inside the text is doubled, as Fortran requires: say "hi" becomes "say ""hi""".
// Apostrophes, which are frequent in formats, need no change between double quotes.
std::string fortran_string(std::string_view s) {
  std::string r = "\"";
  for (char c : s) {
    if (c == '"') r += '"';
    r += c;
  }
  return r + "\"";
}

std::vector<std::string> split_types(const char* types) {
  std::vector<std::string> r;
  std::istringstream in(types);
  for (std::string t; in >> t;) r.push_back(t);
  return r;
}

// A real as a Fortran expression of its exact bits.
template <class T>
std::string hex_real(T v) {
  using Bits = std::conditional_t<sizeof(T) == 8, std::uint64_t, std::uint32_t>;
  Bits bits;
  // The sign is taken off before the bits are copied, which keeps the hexadecimal constant within
  // the positive range of the Fortran integer. It comes back below as a leading minus.
  T a = std::fabs(v);
  std::memcpy(&bits, &a, sizeof a);
  char b[80];
  // Passing bits instead of decimals keeps the Fortran compiler's own number conversion out of the
  // comparison. For example, -1.5f becomes -transfer(int(z'3FC00000',4),1.0), with 8 hexadecimal
  // digits for a float and 16 for a double.
  std::snprintf(b, sizeof b, "%stransfer(int(z'%0*llX',%d),%s)", std::signbit(v) ? "-" : "",
                static_cast<int>(2 * sizeof(T)), static_cast<unsigned long long>(bits), static_cast<int>(sizeof(T)),
                sizeof(T) == 8 ? "1.0d0" : "1.0");
  return b;
}

// Decimal digits of the exact value: before the point, and after it up to the last non-zero one.
void exact_digits(double a, int& before, int& after) {
  // The largest double has 309 digits before the point. With the point, 1100 decimals and the
  // terminator that makes 1411 characters, which fits.
  static char b[1500];
  // The smallest double, 2^-1074, needs 1074 decimals, so 1100 show any double in full and the
  // digits counted below are exact.
  std::snprintf(b, sizeof b, "%.1100f", std::fabs(a));
  std::string t(b);
  std::size_t dot = t.find('.');
  // A lone "0" before the point counts as no digits: 0.375 gives before 0 and after 3, and 12.375
  // gives 2 and 3.
  before = t.compare(0, dot, "0") == 0 ? 0 : static_cast<int>(dot);
  // For a whole number the search stops at the point itself, so last equals dot and after becomes
  // 0.
  std::size_t last = t.find_last_not_of('0');
  after = last > dot ? static_cast<int>(last - dot) : 0;
}

// Random values of both kinds, many of them exact ties at the digit the field
// rounds to (F and G with many decimals, E with and without exponent widths),
// and values of any exponent. gfortran rounds them with RC: half away from zero.
const std::vector<OutCase>& random_cases() {
  // The list is built once and kept, because program_text and the test that compares results must
  // see the same cases in the same order.
  static const std::vector<OutCase> cases = [] {
    std::vector<OutCase> r;
    // The fixed seed repeats the same cases from run to run, so a failure can be reproduced. An
    // extra draw anywhere in the loop changes the cases that follow it.
    std::mt19937_64 gen(20261226);
    auto pick = [&](int lo, int hi) { return lo + static_cast<int>(gen() % static_cast<unsigned>(hi - lo + 1)); };
    // The type of v, float or double, selects both the Fortran kind in hex_real and the kind of
    // our item, so the two cannot drift apart.
    auto add = [&](const std::string& fmt, auto v) {
      r.push_back({fmt, hex_real(v), {uio::Val(v)}, "RC,"});
    };
    for (int i = 0; i < 300; ++i) {
      bool four = i % 2;
      double v;
      if (i % 8 < 6) {  // an odd multiple of 2^-j: an exact tie one digit past its last
        // Shifting by 11 to 40 leaves at most 53 bits, which a double holds exactly. Setting the
        // lowest bit makes the number odd, so the division by a power of two below does not
        // cancel.
        std::uint64_t k = (gen() >> pick(11, 40)) | 1;
        // An odd number over 2^j has exactly j decimals, the last of them 5. For instance 11/2^3
        // is 1.375, which lies exactly halfway between 1.37 and 1.38 when rounded to two decimals.
        v = std::ldexp(static_cast<double>(k), -pick(1, 24));
      } else {  // any finite value
        // The mask clears the sign and the lowest exponent bit. The exponent can then not be all
        // ones, which would mean infinity or NaN. The sign is drawn separately below.
        std::uint64_t bits = gen() & 0x7FEFFFFFFFFFFFFFULL;
        std::memcpy(&v, &bits, 8);
      }
      if (four) v = static_cast<float>(v);
      if (gen() % 2) v = -v;
      // Narrowing to float can turn a large value into infinity and a tiny one into zero. Zero has
      // no significant digits to count, and infinities are covered by the table of differences, so
      // such draws add no case.
      if (!std::isfinite(v) || v == 0) continue;
      int before = 0, after = 0;
      exact_digits(v, before, after);
      int sig = before + after;  // significant digits of the exact value, counted from the first
      // Zeros between the point and the first digit are not significant, so the decimal exponent
      // is used to take them off. For 0.046875, after is 6 and the printed form is "5e-02", giving
      // 6 - 2 + 1 = 5 digits: 46875.
      if (before == 0) {
        char b[40];
        std::snprintf(b, sizeof b, "%.0e", std::fabs(v));
        sig = after + std::atoi(std::strchr(b, 'e') + 1) + 1;
      }
      // v is a double even when it holds a float value, so the cast back is what selects the
      // 4-byte case. It loses nothing, as v was already narrowed above.
      auto emit = [&](const std::string& fmt) {
        if (four)
          add(fmt, static_cast<float>(v));
        else
          add(fmt, v);
      };
      char fmt[64];
      // One decimal fewer than the exact value puts the rounding on its final 5. A whole number
      // has no decimals to drop and gets d = 0.
      int d = std::max(after - 1, 0);
      if (before + d < 300 && i % 3 != 2) {
        // The three extra columns hold the sign, the point and either a leading zero or a carry
        // into a new digit. 1.375 has before 1 and d 2, which gives (F6.2).
        std::snprintf(fmt, sizeof fmt, "(F%d.%d)", before + d + 3, d);
        emit(fmt);
      }
      // G counts significant digits, so one fewer than the exact number again meets the tie: 1.375
      // has four and gives (G12.3).
      int g = std::max(sig - 1, 1);
      std::snprintf(fmt, sizeof fmt, "(G%d.%d)", g + 9, g);
      emit(fmt);
      const char* exps[] = {"", "E1", "E2", "E3", "E4"};
      // The tie is kept for values of up to 41 significant digits. Longer ones are cut at 40 and
      // round as ordinary values.
      int e = std::min(sig - 1, 40);
      if (e < 1) e = pick(1, 20);
      // Sign, point and a four-character exponent take e + 6 columns, so the narrowest width
      // leaves no room for a leading zero, and wider exponents may not fit at all. Overflowing
      // fields are thus compared as well.
      std::snprintf(fmt, sizeof fmt, "(E%d.%d%s)", e + pick(6, 9), e, exps[gen() % 5]);
      emit(fmt);
    }
    return r;
  }();
  return cases;
}

// The Fortran program: each case prints "@@<n>" and then its records (output
// cases) or its status and values (input cases).
std::vector<OutCase> all_out_cases() {
  // The order is fixed: table, differences, random values. The tests work out their first case
  // number from the sizes of these lists, so a change of order here must be followed there.
  std::vector<OutCase> r = out_cases();
  for (const OutDifference& d : out_differences()) r.push_back(d.c);
  for (const OutCase& c : random_cases()) r.push_back(c);
  return r;
}

std::vector<InCase> all_in_cases() {
  // Input cases are numbered after the output cases, with the plain table ahead of the
  // differences.
  std::vector<InCase> r(std::begin(kInCases), std::end(kInCases));
  for (const InDifference& d : kInDifferences) r.push_back(d.c);
  return r;
}

std::string program_text() {
  std::ostringstream p;
  p << "program diff\n  implicit none\n  character(len=:), allocatable :: f, rec\n  integer :: ios\n";
  // The counter runs on from output to input cases without a restart, so each marker is unique.
  int n = 0;
  for (const OutCase& c : all_out_cases()) {
    p << "  write(*,'(A)') '@@" << n++ << "'\n";
    p << "  f = " << fortran_string("(" + c.fortran_mode + c.fmt.substr(1)) << "\n";
    // This write has no iostat, so a run-time error ends the program and the cases after it are
    // missing from the results.
    p << "  write(*,f) " << c.fortran_items << "\n";
  }
  for (const InCase& c : all_in_cases()) {
    // Each input case gets its own block so that v0, v1 and so on can be declared again with other
    // types.
    p << "  write(*,'(A)') '@@" << n++ << "'\n  block\n";
    std::vector<std::string> t = split_types(c.types);
    std::string list;
    for (std::size_t k = 0; k < t.size(); ++k) {
      std::string v = "v" + std::to_string(k);
      if (t[k] == "I") p << "    integer :: " << v << "\n";
      if (t[k] == "R") p << "    real :: " << v << "\n";
      if (t[k] == "D") p << "    real(8) :: " << v << "\n";
      if (t[k][0] == 'A') p << "    character(len=" << t[k].substr(1) << ") :: " << v << "\n";
      list += (k ? ", " : "") + v;
    }
    p << "    rec = " << fortran_string(c.rec) << "\n    f = " << fortran_string(c.fmt) << "\n";
    p << "    read(rec, f, iostat=ios) " << list << "\n";
    // Values are printed only after a successful read, because a failed one may leave the items
    // undefined. An error and the end of the record are told apart by the sign of ios, not by its
    // number.
    p << "    if (ios > 0) then\n      write(*,'(A)') 'ERR'\n    else if (ios < 0) then\n"
         "      write(*,'(A)') 'END'\n    else\n";
    for (std::size_t k = 0; k < t.size(); ++k) {
      std::string v = "v" + std::to_string(k);
      if (t[k] == "I") p << "      write(*,'(I0)') " << v << "\n";
      // Reals are printed as their bits, so a difference in the last place shows: 1.5 comes out as
      // 3FC00000.
      if (t[k] == "R") p << "      write(*,'(Z8.8)') transfer(" << v << ", 0)\n";
      if (t[k] == "D") p << "      write(*,'(Z16.16)') transfer(" << v << ", 0_8)\n";
      if (t[k][0] == 'A') p << "      write(*,'(A)') '['//" << v << "//']'\n";
    }
    p << "    end if\n  end block\n";
  }
  p << "end program diff\n";
  return p.str();
}

// Runs the program once and returns the text of each case.
const std::map<int, std::string>& gfortran_results() {
  // The tests share one compilation and one run. When a step fails the map comes back empty, which
  // each test checks for first.
  static const std::map<int, std::string> results = [] {
    std::map<int, std::string> r;
    volmar_test::TempDir dir("volmar_fmtdiff_");
    if (!dir.ok()) return r;
    const std::string d = dir.str();
    // The unnamed stream is destroyed at the end of this statement, which writes out and closes
    // the source before the compiler reads it.
    std::ofstream(d + "/diff.f90") << program_text();
    // Many generated lines are longer than the 132 columns gfortran takes by default in free form,
    // hence the option.
    std::string cmd = std::string(VOLMAR_FORTRAN_COMPILER) + " -ffree-line-length-none -o " + d + "/diff " + d +
                      "/diff.f90 > " + d + "/compile.log 2>&1";
    if (std::system(cmd.c_str()) != 0) return r;
    FILE* p = popen((d + "/diff").c_str(), "r");
    if (!p) return r;
    std::string out;
    char buf[4096];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
    pclose(p);
    int cur = -1;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) {
      // A line starting with "@@" is taken as a marker, so no case may write a record that begins
      // this way.
      if (line.rfind("@@", 0) == 0) {
        cur = std::stoi(line.substr(2));
        // The bare lookup creates the entry, so a case that prints nothing is still found, with
        // empty text, and differs from one that was never reached.
        r[cur];
      } else {
        r[cur] += line + "\n";
      }
    }
    return r;
  }();
  return results;
}

// Records are joined with a newline after each, the same form in which gfortran_results stores the
// lines it reads.
struct Collect final : uio::engine::RecordSink {
  std::string text;
  int put(std::string_view rec) override {
    text.append(rec);
    text += '\n';
    return 0;
  }
};

std::string ours_out(const OutCase& c) {
  const uio::engine::Format* f = uio::engine::parse(c.fmt);
  if (!f) return "<bad format>\n";
  Collect sink;
  int st = uio::engine::render(*f, c.items, sink);
  // A failure status is added to the text, so a transfer that failed after the right records does
  // not pass as a match.
  if (st) sink.text += "<status " + std::to_string(st) + ">\n";
  return sink.text;
}

std::string ours_in(const InCase& c) {
  std::vector<std::string> t = split_types(c.types);
  // Item k uses slot k of the array for its type, and the slots at k in the other arrays stay
  // unused. The references point into these arrays, so the values can be read back here after the
  // scan.
  std::int32_t ints[8] = {};
  float reals[8] = {};
  double doubles[8] = {};
  char texts[8][100];
  std::vector<uio::Ref> refs;
  for (std::size_t k = 0; k < t.size(); ++k) {
    if (t[k] == "I") refs.emplace_back(ints[k]);
    if (t[k] == "R") refs.emplace_back(reals[k]);
    if (t[k] == "D") refs.emplace_back(doubles[k]);
    if (t[k][0] == 'A') refs.emplace_back(std::span<char>(texts[k], std::stoul(t[k].substr(1))));
  }
  const uio::engine::Format* f = uio::engine::parse(c.fmt);
  if (!f) return "<bad format>\n";
  // The source hands out its single record once and then reports the end, matching the Fortran
  // side, which reads from one scalar string.
  struct One final : uio::engine::RecordSource {
    std::string_view rec;
    bool used = false;
    int next(std::string_view& r) override {
      if (used) return uio::kEnd;
      used = true;
      r = rec;
      return 0;
    }
  } src;
  src.rec = c.rec;
  int st = uio::engine::scan(*f, refs, src);
  // Positive means error and negative means end, the same convention as iostat, so the status
  // reduces to the words the Fortran program prints.
  if (st > 0) return "ERR\n";
  if (st < 0) return "END\n";
  std::string r;
  char buf[128];
  for (std::size_t k = 0; k < t.size(); ++k) {
    if (t[k] == "I") std::snprintf(buf, sizeof buf, "%d\n", ints[k]);
    if (t[k] == "R") {
      std::uint32_t b;
      std::memcpy(&b, &reals[k], 4);
      // Eight upper-case digits with leading zeros match the Z8.8 edit descriptor, as the sixteen
      // below match Z16.16.
      std::snprintf(buf, sizeof buf, "%08X\n", b);
    }
    if (t[k] == "D") {
      std::uint64_t b;
      std::memcpy(&b, &doubles[k], 8);
      std::snprintf(buf, sizeof buf, "%016llX\n", static_cast<unsigned long long>(b));
    }
    // The precision limits the copy to the item's length, because the text is blank-padded and has
    // no terminator.
    if (t[k][0] == 'A')
      std::snprintf(buf, sizeof buf, "[%.*s]\n", static_cast<int>(std::stoul(t[k].substr(1))), texts[k]);
    r += buf;
  }
  return r;
}

TEST(GfortranDiff, OutputRecordsMatchTheRunTime) {
  const auto& g = gfortran_results();
  ASSERT_FALSE(g.empty()) << "the Fortran program did not build or run";
  int n = 0;
  for (const OutCase& c : out_cases()) {
    auto it = g.find(n++);
    // A missing entry means the program stopped before this case, so the test ends here instead of
    // reading past the map.
    ASSERT_NE(it, g.end());
    EXPECT_EQ(ours_out(c), it->second) << "format " << c.fmt << " items " << c.fortran_items;
  }
}

TEST(GfortranDiff, RandomValuesAndExactTiesMatchTheRunTimeRoundingHalfAway) {
  const auto& g = gfortran_results();
  ASSERT_FALSE(g.empty()) << "the Fortran program did not build or run";
  // Random cases start after the table and the differences, in the order all_out_cases joins them.
  int n = static_cast<int>(out_cases().size() + out_differences().size());
  // 300 draws give at most 800 cases: 600 with G and E and 200 with F. The limit allows for
  // dropped draws but catches a generator that skips too many.
  ASSERT_GT(random_cases().size(), 650u);
  for (const OutCase& c : random_cases()) {
    auto it = g.find(n++);
    ASSERT_NE(it, g.end());
    EXPECT_EQ(ours_out(c), it->second) << "format " << c.fmt << " items " << c.fortran_items;
  }
}

TEST(GfortranDiff, InternalReadsMatchTheRunTime) {
  const auto& g = gfortran_results();
  ASSERT_FALSE(g.empty()) << "the Fortran program did not build or run";
  int n = static_cast<int>(all_out_cases().size());
  for (const InCase& c : kInCases) {
    auto it = g.find(n++);
    ASSERT_NE(it, g.end());
    EXPECT_EQ(ours_in(c), it->second) << "format " << c.fmt << " record [" << c.rec << "] items " << c.types;
  }
}

// Both sides are compared with fixed text here. If gfortran's own result changes, the first check
// of a pair fails, and if ours does, the second.
TEST(GfortranDiff, IntendedDifferencesHold) {
  const auto& g = gfortran_results();
  ASSERT_FALSE(g.empty()) << "the Fortran program did not build or run";
  int n = static_cast<int>(out_cases().size());
  for (const OutDifference& d : out_differences()) {
    EXPECT_EQ(g.at(n++), d.gfortran) << "gfortran, format " << d.c.fmt;
    EXPECT_EQ(ours_out(d.c), d.ours) << "format " << d.c.fmt;
  }
  // The input differences come last, after the output cases and the plain input table.
  n = static_cast<int>(all_out_cases().size() + std::size(kInCases));
  for (const InDifference& d : kInDifferences) {
    EXPECT_EQ(g.at(n++), d.gfortran) << "gfortran, format " << d.c.fmt;
    EXPECT_EQ(ours_in(d.c), d.ours) << "format " << d.c.fmt;
  }
}

}  // namespace
