// Single-field editors: the rules the card routines rely on directly.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <random>
#include <string>

#include "platform/fields.hpp"
#include "platform/uio.hpp"

namespace {

using namespace uio::fields;

std::string f_text(double v, int w, int d) {
  std::string s(static_cast<std::size_t>(w), '?');
  write_f(s, v, d);
  return s;
}

TEST(WriteF, RoundsHalfAwayOnTheExactValueAndDropsTheZeroWhenTight) {
  struct Case { double v; int w, d; const char* want; };
  const Case cases[] = {
      {0.125, 5, 2, " 0.13"},    // an exact tie goes away from zero
      {-0.125, 6, 2, " -0.13"},
      {2.5, 4, 0, "  3."},
      {12345.0625, 10, 3, " 12345.063"},
      {0.145, 5, 2, " 0.14"},    // the double is 0.14499999999999999, below the tie
      {1e15 + 0.5, 20, 0, "   1000000000000001."},  // a tie beyond the fast path
      {0.5, 4, 2, "0.50"},
      {0.5, 3, 2, ".50"},
      {-0.5, 4, 2, "-.50"},
      {0.0, 5, 2, " 0.00"},
      {-0.001, 5, 2, "-0.00"},   // rounds to zero and keeps its sign
      {-0.001, 4, 2, "-.00"},
      {-0.001, 3, 2, "***"},     // so "-.00" does not fit
      {123.456, 5, 2, "*****"},
      {999.999, 6, 2, "******"},  // rounds up to 1000.00
      {99.999, 6, 2, "100.00"},
      {static_cast<double>(0.1f), 12, 10, "0.1000000015"},  // a 4-byte real is rounded on its own value
      {1e300, 8, 2, "********"},
      {std::nan(""), 5, 2, "*****"},
      {-HUGE_VAL, 5, 2, "*****"},
  };
  for (const Case& c : cases) EXPECT_EQ(f_text(c.v, c.w, c.d), c.want) << c.v << " F" << c.w << "." << c.d;
}

TEST(WriteI, WidthsMinimumDigitsAndOverflow) {
  struct Case { std::int64_t v; int w, m; const char* want; };
  const Case cases[] = {
      {-42, 5, -1, "  -42"}, {9999, 4, -1, "9999"},   {10000, 4, -1, "****"}, {-999, 4, -1, "-999"},
      {-1000, 4, -1, "****"}, {5, 3, 2, " 05"},       {-5, 3, 2, "-05"},      {-5, 2, 2, "**"},
      {45, 6, 4, "  0045"},   {0, 5, 0, "     "},     {0, 2, 2, "00"},
      {INT64_MIN, 20, -1, "-9223372036854775808"},
  };
  for (const Case& c : cases) {
    std::string s(static_cast<std::size_t>(c.w), '?');
    write_i(s, c.v, c.m);
    EXPECT_EQ(s, c.want) << c.v << " I" << c.w << "." << c.m;
  }
}

TEST(WriteEG, ExponentFormsAndTheGChoice) {
  struct Case { char kind; double v; int w, d; const char* want; };
  const Case cases[] = {
      {'E', 12.3, 9, 3, "0.123E+02"},   {'E', -12.3, 9, 3, "-.123E+02"},   {'E', 12.3, 8, 3, ".123E+02"},
      {'E', 12.3, 7, 3, "*******"},     {'E', 1e-120, 10, 3, " 0.100-119"}, {'E', 9.9996, 10, 3, " 0.100E+02"},
      {'E', 0.0, 10, 3, " 0.000E+00"},  {'G', 0.0, 12, 3, "    0.00    "}, {'G', 0.05, 12, 3, "   0.500E-01"},
      {'G', 99.96, 12, 3, "    100.    "}, {'G', 999.6, 12, 3, "   0.100E+04"}, {'G', 3.5, 10, 3, "  3.50    "},
  };
  for (const Case& c : cases) {
    std::string s(static_cast<std::size_t>(c.w), '?');
    if (c.kind == 'E')
      write_e(s, c.v, c.d);
    else
      write_g(s, c.v, c.d);
    EXPECT_EQ(s, c.want) << c.kind << c.w << "." << c.d << " of " << c.v;
  }
}

TEST(ReadI, BlanksSignsAndTheSymmetricRange) {
  struct Case { const char* field; std::int32_t want; int status; };
  const Case cases[] = {
      {"1 2", 12, 0},           {"   -7", -7, 0},          {"     ", 0, 0},
      {"", 0, 0},               {"+15", 15, 0},            {"- 3", -3, 0},
      {"2147483647", 2147483647, 0}, {"-2147483647", -2147483647, 0},
      {"-", 0, uio::kBadNumber},  {"  -", 0, uio::kBadNumber}, {"1-", 0, uio::kBadNumber},
      {"+-1", 0, uio::kBadNumber}, {"1.0", 0, uio::kBadNumber}, {"1A", 0, uio::kBadNumber},
      {"-2147483648", 0, uio::kOutOfRange}, {"2147483648", 0, uio::kOutOfRange},
      {"99999999999999999999999", 0, uio::kOutOfRange},
  };
  for (const Case& c : cases) {
    std::int32_t v = -1;
    EXPECT_EQ(read_i(c.field, v), c.status) << "[" << c.field << "]";
    if (c.status == 0) {
      EXPECT_EQ(v, c.want) << "[" << c.field << "]";
    }
  }
}

TEST(ReadF, ImpliedDecimalsExponentsAndErrors) {
  struct Case { const char* field; int d; float want; int status; };
  const Case cases[] = {
      {"125", 4, 0.0125f, 0},      // no point: the last d digits are the fraction
      {"12345", 2, 123.45f, 0},
      {"1 2 3 4 5", 2, 123.45f, 0},  // blanks are ignored
      {"1.5", 2, 1.5f, 0},         // a written point overrides d
      {"-1.5", 0, -1.5f, 0},
      {"1.5-3", 0, 0.0015f, 0},    // a sign after the digits starts the exponent
      {"2+2", 0, 200.0f, 0},
      {"1.5E2", 0, 150.0f, 0},
      {"1.5d-2", 0, 0.015f, 0},
      {"15E1", 2, 1.5f, 0},        // implied decimals, then the exponent
      {".5", 0, 0.5f, 0},
      {"", 3, 0.0f, 0},
      {"-", 0, 0.0f, 0},
      {".", 0, 0.0f, 0},
      {"1.2.3", 0, 0, uio::kBadNumber},
      {"1.5E", 0, 0, uio::kBadNumber},
      {"1.5E+", 0, 0, uio::kBadNumber},
      {"1.5-", 0, 0, uio::kBadNumber},
      {"--1", 0, 0, uio::kBadNumber},
      {"1-2-3", 0, 0, uio::kBadNumber},
      {"E5", 0, 0, uio::kBadNumber},
      {"ABC", 0, 0, uio::kBadNumber},
      {"1E39", 0, 0, uio::kOutOfRange},
  };
  for (const Case& c : cases) {
    float v = -1;
    EXPECT_EQ(read_f4(c.field, c.d, v), c.status) << "[" << c.field << "] d=" << c.d;
    if (c.status == 0) {
      EXPECT_EQ(v, c.want) << "[" << c.field << "] d=" << c.d;
    }
  }
}

TEST(ReadF, EightByteResultIsTheNearestDouble) {
  double v = 0;
  ASSERT_EQ(read_f8("0.1", 0, v), 0);
  EXPECT_EQ(v, 0.1);
  ASSERT_EQ(read_f8("125", 4, v), 0);
  EXPECT_EQ(v, 0.0125);
  ASSERT_EQ(read_f8("1E39", 0, v), 0);
  EXPECT_EQ(v, 1e39);
  // More digits than any buffer holds still round to the nearest value.
  std::string many = "0." + std::string(900, '3');
  ASSERT_EQ(read_f8(many, 0, v), 0);
  EXPECT_EQ(v, 1.0 / 3.0);
}

}  // namespace

// Fields with a written point are plain decimal numbers: the reader must give
// exactly what the C library's correctly rounded conversion gives, for short
// fields (converted without a text round trip) and long ones alike.
TEST(ReadF, NearestRealAgreesWithTheCLibrary) {
  std::mt19937_64 gen(20261221);
  for (int i = 0; i < 20000; ++i) {
    std::string digits;
    for (int k = 0, n = 1 + static_cast<int>(gen() % 20); k < n; ++k) digits += static_cast<char>('0' + gen() % 10);
    std::size_t point = gen() % (digits.size() + 1);
    std::string field = (gen() % 2 ? "-" : "") + digits.substr(0, point) + "." + digits.substr(point);
    if (gen() % 3 == 0) field += "E" + std::to_string(static_cast<int>(gen() % 41) - 25);  // within float range
    float f = 0;
    double d = 0;
    ASSERT_EQ(uio::fields::read_f4(field, 0, f), 0) << field;
    ASSERT_EQ(uio::fields::read_f8(field, 0, d), 0) << field;
    EXPECT_EQ(f, std::strtof(field.c_str(), nullptr)) << field;
    EXPECT_EQ(d, std::strtod(field.c_str(), nullptr)) << field;
  }
}
