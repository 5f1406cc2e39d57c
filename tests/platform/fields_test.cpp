// Single-field editors: the rules the card routines rely on directly.
#include <gtest/gtest.h>

#include <bit>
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

// Exact ties and long fields. Expected texts: Python's decimal, rounding the
// exact binary value half away from zero (the same as gfortran with RC).
TEST(WriteFEG, ExactTiesRoundAwayWithoutOvershooting) {
  struct Case { char kind; double v; int w, d; const char* want; };
  const Case cases[] = {
      {'F', 10080765800555.84375, 23, 4, "    10080765800555.8438"},  // more digits than the double resolves
      {'G', 629796670227540.25, 25, 16, "    629796670227540.3    "},  // the list-directed form of 8-byte reals
      {'F', static_cast<double>(-89.2205352783203125f), 35, 15, "                -89.220535278320313"},
      {'F', 2.5, 4, 0, "  3."},
      {'F', -0.0625, 7, 3, " -0.063"},
      {'F', 1e15 + 0.5, 20, 0, "   1000000000000001."},
      {'E', 1.125, 10, 3, " 0.113E+01"},
      {'E', -2.5, 9, 1, " -0.3E+01"},
      {'E', 9.5, 8, 1, " 0.1E+02"},     // the carry moves the exponent
      {'E', 125.0, 9, 2, " 0.13E+03"},  // a tie left of the point
      {'E', 2.5e21, 10, 1, "   0.3E+22"},
      {'E', 1e-310, 12, 4, "  0.1000-309"},  // subnormal
      {'G', 0.125, 10, 2, "  0.13    "},
      {'G', -1234.5, 12, 4, "  -1235.    "},
      {'G', 8.5, 9, 1, "   9.    "},
  };
  for (const Case& c : cases) {
    std::string s(static_cast<std::size_t>(c.w), '?');
    if (c.kind == 'F') write_f(s, c.v, c.d);
    if (c.kind == 'E') write_e(s, c.v, c.d);
    if (c.kind == 'G') write_g(s, c.v, c.d);
    EXPECT_EQ(s, c.want) << c.kind << c.w << "." << c.d << " of " << c.v;
  }
}

TEST(WriteFEG, LongFieldsHoldTheWholeExactExpansion) {
  const std::string tenth = "1000000000000000055511151231257827021181583404541015625";  // 0.1 exactly
  auto pad = [](std::size_t n, char c = '0') { return std::string(n, c); };
  EXPECT_EQ(f_text(1.0, 1000, 500), pad(498, ' ') + "1." + pad(500));
  EXPECT_EQ(f_text(1.0, 6666, 606), pad(6666 - 608, ' ') + "1." + pad(606));
  std::string big =  // 1e299 as a double, from Python's decimal
      "100000000000000005250476025520442024870446858110815915491585411551180245798890819578637137508044786404370444"
      "383288387817694252323536043057564479218478670698284838720092657580373783023379478809005936895323497079994508"
      "111903896764088007465274278014249457925878882005684283811566947219638686545940054016";
  EXPECT_EQ(f_text(1e299, 600, 100), pad(600 - 401, ' ') + big + "." + pad(100));
  std::string s(420, '?');
  write_g(s, 0.1, 400);  // G with d of 395 and more
  EXPECT_EQ(s, pad(14, ' ') + "0." + tenth + pad(400 - tenth.size()) + pad(4, ' '));
  write_e(s, -0.1, 400);
  EXPECT_EQ(s, pad(13, ' ') + "-0." + tenth + pad(400 - tenth.size()) + "E+00");
  write_g(s, 1.5, 400);
  EXPECT_EQ(s, pad(416 - 401, ' ') + "1.5" + pad(398) + pad(4, ' '));
  write_g(s, 1.5, 418);  // neither form fits
  EXPECT_EQ(s, pad(420, '*'));
}

// Expected texts from gfortran (the negative zero and narrow fields as it prints them).
TEST(WriteFEG, NarrowFieldsExponentWidthsAndNegativeZero) {
  struct Case { char kind; double v; int w, d, e; const char* want; };
  const Case cases[] = {
      {'F', 0.3, 2, 0, 0, "0."},   {'F', 0.3, 1, 0, 0, "*"},     {'F', -0.3, 2, 0, 0, "**"},
      {'F', -0.3, 3, 0, 0, "-0."}, {'F', 0.0, 1, 0, 0, "*"},     {'F', 0.05, 2, 1, 0, ".1"},
      {'F', -0.0, 5, 2, 0, "-0.00"}, {'F', -0.0, 4, 2, 0, "-.00"}, {'F', -0.0, 3, 2, 0, "***"},
      {'E', -0.0, 10, 3, -1, "-0.000E+00"}, {'G', -0.0, 12, 3, 0, "   -0.00    "},
      {'E', -0.489125271994e-285, 19, 12, 2, "*******************"},  // three digits do not fit E2
      {'E', -0.489125271994e-285, 20, 12, -1, " -0.489125271994-285"},
      {'E', -0.489125271994e-285, 20, 12, 3, "-0.489125271994E-285"},
      {'E', 1.5, 12, 3, 5, "0.150E+00001"},
      {'E', 1.5, 12, 3, 12, "************"},
  };
  for (const Case& c : cases) {
    std::string s(static_cast<std::size_t>(c.w), '?');
    if (c.kind == 'F') write_f(s, c.v, c.d);
    if (c.kind == 'E') write_e(s, c.v, c.d, c.e);
    if (c.kind == 'G') write_g(s, c.v, c.d);
    EXPECT_EQ(s, c.want) << c.kind << c.w << "." << c.d << "E" << c.e << " of " << c.v;
  }
  float f = 1;
  double d = 1;
  ASSERT_EQ(read_f4("-0.0", 0, f), 0);
  EXPECT_TRUE(f == 0 && std::signbit(f));
  ASSERT_EQ(read_f8("  - 0", 0, d), 0);
  EXPECT_TRUE(d == 0 && std::signbit(d));
  ASSERT_EQ(read_f4("  -  ", 0, f), 0);  // no digit: +0, as in the run time
  EXPECT_TRUE(f == 0 && !std::signbit(f));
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
  // Short fields whose nearest double lies exactly halfway between two floats:
  // the float is gfortran's READ of the same field.
  const struct {
    const char* field;
    std::uint32_t bits;
  } midpoints[] = {{"1.49536794424057", 0x3FBF6837}, {"1.00000661611557", 0x3F800037}, {"-1.49536794424057", 0xBFBF6837}};
  for (const auto& c : midpoints) {
    float f = 0;
    ASSERT_EQ(uio::fields::read_f4(c.field, 0, f), 0) << c.field;
    EXPECT_EQ(std::bit_cast<std::uint32_t>(f), c.bits) << c.field;
  }
}
