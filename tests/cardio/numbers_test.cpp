// Number and text conversion: field readers and writers, the single-value
// routines with their error lines on a print file, right-justified text,
// decimals for display and rounding to a unit.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "cardio/numbers.hpp"
#include "platform/uio.hpp"
#include "support/child.hpp"
#include "support/files.hpp"
#include "support/temp_dir.hpp"
#include "volmar/numbers.h"
#include "volmar/records.h"

using namespace volmar::cardio;
using volmar::FixedText;

namespace {

// ---- readers ---------------------------------------------------------------

TEST(Ffa2i, ReadsIntegerFieldsWithScreenAndSignRules) {
  struct Case {
    const char* text;
    std::int32_t want, status;
  };
  const Case cases[] = {
      {"  12 ", 12, 0},
      {"     ", 0, 0},
      {"1 2", 12, 0},     // blanks are ignored wherever they stand
      {"0-5", -5, 0},     // a sign after leading zeros moves to the front
      {"00+3", 3, 0},
      {"+7", 7, 0},
      {"1A3", 103, 1},    // a bad character reads as 0 and flags the field
      {"1-2", 0, 1},      // a sign after a digit
      {"5-", 0, 1},
      {"--5", 0, 1},
      {"-", 0, 1},        // a sign that ends the field
      {"2147483647", 2147483647, 0},
      {"-2147483647", -2147483647, 0},
      {"-2147483648", 0, 1},  // outside -2147483647..2147483647
      {"2147483648", 0, 1},
  };
  for (const auto& c : cases) {
    std::string t = c.text;
    std::int32_t v = -99, st = -99;
    ffa2i(t, 1, static_cast<std::int32_t>(t.size()), 1, &v, st);
    EXPECT_EQ(v, c.want) << '"' << c.text << '"';
    EXPECT_EQ(st, c.status) << '"' << c.text << '"';
  }
}

TEST(Ffa2i, RunsOfFieldsAndBadArguments) {
  std::int32_t v[3] = {9, 9, 9}, st = -1;
  ffa2i("xx  1 2A  3", 3, 3, 3, v, st);  // fields "  1", " 2A", "  3"
  EXPECT_EQ(v[0], 1);
  EXPECT_EQ(v[1], 20);
  EXPECT_EQ(v[2], 3);
  EXPECT_EQ(st, 1);  // the flagged field does not stop the others

  for (std::int32_t width : {0, 101}) {
    std::int32_t w[1] = {9};
    ffa2i("123", 1, width, 1, w, st);
    EXPECT_EQ(st, 1);
    EXPECT_EQ(w[0], 9);  // nothing read
  }
  ffa2i("123", 1, 3, 0, v, st);
  EXPECT_EQ(st, 1);
  // A field that runs past the text is not read (never past the buffer).
  std::int32_t u[2] = {9, 9};
  ffa2i("12 34", 1, 3, 2, u, st);
  EXPECT_EQ(u[0], 12);
  EXPECT_EQ(u[1], 0);
  EXPECT_EQ(st, 1);
}

TEST(Ffa2f, ReadsRealFieldsWithBlanksAsZerosAndImpliedDecimals) {
  struct Case {
    const char* text;
    std::int32_t idec;
    float want;
    std::int32_t status, idec_after;
  };
  const Case cases[] = {
      {"  1.5", 0, 1.5f, 0, 0},
      {"15   ", 0, 15000.f, 0, 0},  // blanks count as zeros
      {"1 5", 0, 105.f, 0, 0},
      {"1.5-3", 0, 0.0015f, 0, 0},  // a sign after the digits starts the exponent
      {"2+2", 0, 200.f, 0, 0},
      {"12-1", 2, 0.012f, 0, 2},
      {"12345", 2, 123.45f, 0, 2},  // implied decimals
      {"1.25", 1, 1.25f, 0, 1},     // a written point overrides them
      {"  -5", 0, -5.f, 0, 0},
      {"12345", 7, 12345.f, 0, 0},  // IDEC beyond the width comes back as 0
      {"123", -1, 123.f, 0, 0},
      {"1.2.3", 0, 0.f, 1, 0},
      {"1.5-", 0, 0.f, 1, 0},       // an exponent sign without a digit
      {"1.5-3-", 0, 0.f, 1, 0},
      {"1A5", 0, 105.f, 1, 0},      // screened out, still read
      {"-", 0, 0.f, 0, 0},          // a lone sign reads as zero
      {".", 0, 0.f, 0, 0},
  };
  for (const auto& c : cases) {
    std::string t = c.text;
    std::int32_t idec = c.idec, st = -9;
    float v = -99;
    ffa2f(t, 1, static_cast<std::int32_t>(t.size()), idec, 1, &v, st);
    EXPECT_EQ(v, c.want) << '"' << c.text << '"';
    EXPECT_EQ(st, c.status) << '"' << c.text << '"';
    EXPECT_EQ(idec, c.idec_after) << '"' << c.text << '"';
  }
}

TEST(Ffa2f, NearestRealWithoutDoubleRounding) {
  // Just above the midpoint between 1 and the next float: the nearest double
  // is the midpoint itself, so a read through double would give 1.0.
  std::string t = "1.0000000596046448";
  std::int32_t idec = 0, st = -1;
  float v = 0;
  ffa2f(t, 1, static_cast<std::int32_t>(t.size()), idec, 1, &v, st);
  EXPECT_EQ(v, std::nextafter(1.0f, 2.0f));
  double d = 0;
  ffa2f8("0.1", 1, 3, idec, 1, &d, st);
  EXPECT_EQ(d, 0.1);
  ffa2f8("12-1", 1, 4, (idec = 2), 1, &d, st);
  EXPECT_EQ(d, 0.012);

  // NUM <= 0 fails before IDEC is looked at; a bad width after it is reset.
  idec = 9;
  ffa2f("123", 1, 3, idec, 0, &v, st);
  EXPECT_EQ(st, 1);
  EXPECT_EQ(idec, 9);
  idec = -1;
  ffa2f("123", 1, 101, idec, 1, &v, st);
  EXPECT_EQ(st, 1);
  EXPECT_EQ(idec, 0);
}

// ---- writers ---------------------------------------------------------------

TEST(Fff2a, RoundsHalfAwayOnTheExactValue) {
  struct Case {
    float value;
    std::int32_t width, idec;
    const char* want;
  };
  const Case cases[] = {
      {0.125f, 5, 2, " 0.13"},  // an exact half goes away from zero
      {-0.125f, 5, 2, "-0.13"},
      {0.375f, 5, 2, " 0.38"},
      {0.25f, 5, 1, "  0.3"},
      {1.005f, 6, 2, "  1.00"},  // stored as 1.00499999...: rounds down
      {0.5f, 4, 2, "0.50"},
      {0.5f, 3, 2, ".50"},       // no room for the leading zero
      {-0.001f, 5, 2, "-0.00"},  // a negative value keeps its sign
      {-0.0f, 5, 2, "-0.00"},    // so does -0.0, as the run time's F5.2 prints it
      {-0.0f, 3, 0, "  0"},      // an integer has no negative zero
      {2.7f, 3, 0, "  2"},       // no decimals: cut toward zero, no point
      {-2.7f, 3, 0, " -2"},
      {123.456f, 5, 2, "*****"},
      {std::numeric_limits<float>::quiet_NaN(), 4, 1, "****"},
      {std::numeric_limits<float>::infinity(), 4, 0, "****"},
  };
  for (const auto& c : cases) {
    std::string out(static_cast<std::size_t>(c.width), '?');
    std::int32_t idec = c.idec;
    fff2a({out.data(), out.size()}, 1, c.width, idec, 1, &c.value);
    EXPECT_EQ(out, c.want) << c.value << " " << c.width << " " << c.idec;
  }
}

// The writers print on NPUNIT as given: a negative unit is the unit service's
// unhandled bad-unit condition, which ends the process with its message.
TEST(Uff2a, NegativePrintUnitEndsTheProcessThroughTheUnitService) {
  volmar_test::ChildResult r = volmar_test::run_in_child([] {
    char out[3];
    const float v = 123456.0f;
    const std::int32_t ibeg = 1, nchar = 3, iprerr = 1, npunit = -6;
    std::int32_t ndec = 1, istat = 0;
    uff2a_(&v, out, &ibeg, &nchar, &ndec, &iprerr, &npunit, &istat, sizeof out);
  });
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("-6"), std::string::npos) << r.err;
}

TEST(Fff2a, RunsAndArgumentRules) {
  const float xs[3] = {1.5f, -2.25f, 1000.f};
  std::string out(14, '?');
  std::int32_t idec = 1;
  fff2a({out.data(), out.size()}, 2, 4, idec, 3, xs);
  EXPECT_EQ(out, "? 1.5-2.3****?");

  idec = 9;  // more decimals than the width: 0 in the caller's variable
  std::string f(5, '?');
  const float x = 3.7f;
  fff2a({f.data(), f.size()}, 1, 5, idec, 1, &x);
  EXPECT_EQ(idec, 0);
  EXPECT_EQ(f, "    3");

  idec = -4;  // a bad width writes nothing and leaves IDEC alone
  fff2a({f.data(), f.size()}, 1, 0, idec, 1, &x);
  EXPECT_EQ(idec, -4);
  EXPECT_EQ(f, "    3");
}

TEST(Ffi2a, IntegersRightJustifiedAndZeroFilled) {
  const std::int32_t vals[4] = {42, -5, 123456, 0};
  std::string a(20, '?'), z(20, '?');
  ffi2a({a.data(), a.size()}, 1, 5, 4, vals);
  ufi2az({z.data(), z.size()}, 1, 5, 4, vals);
  EXPECT_EQ(a, "   42   -5*****    0");
  EXPECT_EQ(z, "00042000-5*****00000");

  const std::int32_t lowest = std::numeric_limits<std::int32_t>::min();
  std::string b(11, '?');
  ffi2a({b.data(), b.size()}, 1, 11, 1, &lowest);
  EXPECT_EQ(b, "-2147483648");

  // A run that reaches past the text writes only the fields that fit.
  std::string c(7, '?');
  ffi2a({c.data(), c.size()}, 1, 4, 2, vals);
  EXPECT_EQ(c, "  42???");
}

// ---- single values with error lines on a print file --------------------------

class PrintFile : public ::testing::Test {
 protected:
  static constexpr int kUnit = 44;
  void SetUp() override {
    tmp_.emplace("numbers.");  // a fresh directory on each call: tests call SetUp again
    ASSERT_TRUE(tmp_->ok());
    dir_ = tmp_->str();
    ASSERT_EQ(uio::open(kUnit, {.file = dir_ + "/print"}), 0);
  }
  void TearDown() override {
    uio::reset_for_tests();
    tmp_.reset();
  }
  // Everything written on the unit so far, as lines.
  std::vector<std::string> lines() {
    uio::close(kUnit);
    std::vector<std::string> out = volmar_test::read_lines(dir_ + "/print");
    EXPECT_EQ(uio::open(kUnit, {.file = dir_ + "/print", .status = uio::Status::Old}), 0);
    return out;
  }
  // The lines that carry a routine's error text (the banner lines do not).
  std::vector<std::string> errors(const char* name) {
    std::vector<std::string> out;
    for (const auto& l : lines())
      if (l.find(std::string("- IN ") + name + " -") != std::string::npos) out.push_back(l);
    return out;
  }
  std::optional<volmar_test::TempDir> tmp_;
  std::string dir_;
};

TEST_F(PrintFile, Ufa2iResultsAndErrorLines) {
  struct Case {
    const char* text;
    std::int32_t nchar, iprerr, want, status;
    const char* line;  // the error line, "" for none
  };
  const Case cases[] = {
      {"  12 ", 5, 1, 12, 0, ""},
      {"     ", 5, 1, 0, 0, ""},
      {"0-5", 3, 1, -5, 0, ""},
      {"1-2", 3, 1, 0, 1, "+*** ERROR - IN UFA2I - CONVERTING THE FOLLOWING CHARACTER STRING : 1-2"},
      {"1-2", 3, 2, 0, 1, "+*** ERROR - IN UFA2I - CONVERTING THE FOLLOWING CHARACTER STRING : 1-2"},
      {"1-2", 3, 0, 0, 1, ""},
      {"12.5", 4, 1, 0, 1, "+*** ERROR - IN UFA2I - CHARACTER STRING CONTAINS NON-NUMERIC CHARACTERS : 12.5"},
      {"12.5", 4, 2, 0, 1, ""},  // the screen line needs IPRERR 1
      {"-2147483648", 11, 1, 0, 1,
       "+*** ERROR - IN UFA2I - CONVERTING THE FOLLOWING CHARACTER STRING : -2147483648"},
      {"12", 0, 1, 0, 1, "+*** ERROR - IN UFA2I - NUMBER OF CHARACTERS TO BE CONVERTED (  0) IS NOT GREATER THAN ZERO."},
  };
  for (const auto& c : cases) {
    std::int32_t v = 77, st = 77;
    ufa2i(c.text, 1, c.nchar, v, c.iprerr, -kUnit, st);  // ufa2i prints on |NPUNIT|
    EXPECT_EQ(v, c.want) << c.text;
    EXPECT_EQ(st, c.status) << c.text;
    auto e = errors("UFA2I");
    if (*c.line) {
      ASSERT_EQ(e.size(), 1u) << c.text;
      EXPECT_EQ(e[0], c.line);
    } else {
      EXPECT_TRUE(e.empty()) << c.text;
    }
    TearDown();
    SetUp();
  }
}

TEST_F(PrintFile, LongFieldRepeatsTheMessageOnAnOverprintLine) {
  const std::string text = "X" + std::string(59, '1');
  std::int32_t v = 0, st = 0;
  ufa2i(text, 1, 60, v, 1, kUnit, st);
  EXPECT_EQ(st, 1);
  const std::string head = "+*** ERROR - IN UFA2I - CHARACTER STRING CONTAINS NON-NUMERIC CHARACTERS : ";
  auto e = errors("UFA2I");
  ASSERT_EQ(e.size(), 2u);
  EXPECT_EQ(e[0], head + "X" + std::string(49, '1'));
  EXPECT_EQ(e[1], head + std::string(10, '1'));
}

TEST_F(PrintFile, Ufa2fAndUfa2f8) {
  std::int32_t ndec = 7, st = 9;
  float r = 1;
  ufa2f("12345", 1, 5, ndec, r, 1, kUnit, st);  // NDEC 7 with 5 characters comes back as 0
  EXPECT_EQ(r, 12345.f);
  EXPECT_EQ(ndec, 0);
  EXPECT_EQ(st, 0);
  ndec = 0;
  ufa2f("1.5E3", 1, 5, ndec, r, 1, kUnit, st);
  EXPECT_EQ(st, 1);
  EXPECT_EQ(r, 0.f);
  ufa2f("  1.5", 1, 5, ndec, r, 1, kUnit, st);
  EXPECT_EQ(r, 1.5f);
  ufa2f("1.2.3", 1, 5, ndec, r, 3, kUnit, st);
  EXPECT_EQ(st, 1);
  double d = 1;
  ndec = 2;
  ufa2f8("xx12345", 3, 5, ndec, d, 1, kUnit, st);
  EXPECT_EQ(d, 123.45);
  EXPECT_EQ(st, 0);
  ufa2f8("1,5", 1, 3, ndec, d, 1, kUnit, st);
  EXPECT_EQ(st, 1);
  ufa2f8("1", 1, 101, ndec, d, 1, kUnit, st);  // more than 100 characters fail
  EXPECT_EQ(st, 1);

  const std::vector<std::string> want4 = {
      "+*** ERROR - IN UFA2F - CHARACTER STRING CONTAINS NON-NUMERIC CHARACTERS : 1.5E3",
      "+*** ERROR - IN UFA2F - CONVERTING THE FOLLOWING CHARACTER STRING : 1.2.3"};
  EXPECT_EQ(errors("UFA2F"), want4);
  const std::vector<std::string> want8 = {
      "+*** ERROR - IN UFA2F8 - CHARACTER STRING CONTAINS NON-NUMERIC CHARACTERS : 1,5",
      "+*** ERROR - IN UFA2F8 - CONVERTING THE FOLLOWING CHARACTER STRING : 1"};
  EXPECT_EQ(errors("UFA2F8"), want8);
}

TEST_F(PrintFile, Uff2aAndUfi2aOverflowLines) {
  std::string f(5, '?');
  std::int32_t ndec = 2, st = 9;
  uff2a(123.456f, {f.data(), f.size()}, 1, 5, ndec, 1, kUnit, st);
  EXPECT_EQ(f, "*****");
  EXPECT_EQ(st, 1);
  uff2a(12.345f, {f.data(), f.size()}, 1, 5, ndec, 1, kUnit, st);
  EXPECT_EQ(f, "12.35");  // 12.345 is stored as 12.3450002...
  EXPECT_EQ(st, 0);

  std::string g(4, '?');
  ufi2a(-5, {g.data(), g.size()}, 1, -4, 1, kUnit, st);
  EXPECT_EQ(g, "00-5");  // zero fill also left of the sign
  EXPECT_EQ(st, 0);
  std::string h(3, '?');
  ufi2a(123456, {h.data(), h.size()}, 1, 3, 1, kUnit, st);
  EXPECT_EQ(h, "***");
  EXPECT_EQ(st, 1);
  ufi2a(123456, {h.data(), h.size()}, 1, 3, 0, kUnit, st);  // IPRERR 0: status only
  EXPECT_EQ(st, 1);

  EXPECT_EQ(errors("UFF2A"), std::vector<std::string>{"+*** ERROR - IN UFF2A - REAL VALUE       123.456 CANNOT BE "
                                                      "STORED IN  5 CHARACTERS USING  2 DECIMAL PLACES."});
  EXPECT_EQ(errors("UFI2A"), std::vector<std::string>{
                                 "+*** ERROR - IN UFI2A - INTEGER VALUE  123456 CANNOT BE STORED IN       3 CHARACTERS."});
}

TEST_F(PrintFile, UroundRulesAndErrors) {
  const auto saved_lp = uiox_.LP;
  uiox_.LP = kUnit;
  auto bits = [](float f) { return std::bit_cast<std::int32_t>(f); };
  struct Case {
    const char* type;
    std::int32_t value, unit;
    const char* tround;
    std::int32_t want, status;
  };
  const std::int32_t untouched = 4242;
  const Case cases[] = {
      {"INT4", 11, 5, "HIGH", 15, 0},
      {"INT4", -11, 5, "HIGH", -15, 0},
      {"INT4", -3, 5, "HIGH", -5, 0},
      {"INT4", 10, 5, "HIGH", 10, 0},  // an exact multiple stays
      {"INT4", 7, 5, "LOW", 5, 0},
      {"INT4", 8, 5, "LOW", 10, 0},
      {"INT4", -8, 5, "LOW", -10, 0},
      {"INT4", 2, 4, "LOW", 4, 0},     // a half goes away from zero
      {"INT4", -2, 4, "LOW", -4, 0},
      {"INT4    ", 2147483647, 10, "HIGH", 2147483640, 0},  // kept within 32 bits
      {"INT4", 11, 0, "HIGH", untouched, 2},
      {"REAL4", bits(10.f), bits(5.f), "HIGH", bits(15.f), 0},  // moves a whole unit
      {"REAL4", bits(7.5f), bits(5.f), "LOW", bits(10.f), 0},
      {"REAL4", bits(-7.5f), bits(5.f), "LOW", bits(-10.f), 0},
      {"REAL4", bits(7.4f), bits(5.f), "LOW ", bits(5.f), 0},
      {"REAL4", bits(7.4f), bits(-1.f), "LOW", untouched, 2},
      {"INT8", 11, 5, "HIGH", untouched, 1},
      {"INT4", 11, 5, "MID ", untouched, 3},  // no rounding rule: fails, result unwritten
      {"int4", 11, 5, "HIGH", untouched, 1},
  };
  for (const auto& c : cases) {
    std::int32_t r = untouched, st = -1;
    uround(c.type, c.value, c.unit, c.tround, r, st);
    EXPECT_EQ(r, c.want) << c.type << " " << c.value << " " << c.tround;
    EXPECT_EQ(st, c.status) << c.type << " " << c.value << " " << c.tround;
  }
  const std::vector<std::string> want = {
      "+*** ERROR - IN UROUND -     0 IS AN INVALID VALUE THE ROUNDOFF UNIT. VALUE MUST BE GREATER THAN ZERO.",
      "+*** ERROR - IN UROUND -  -1.00000     IS AN INVALID VALUE THE ROUNDOFF UNIT. VALUE MUST BE GREATER THAN "
      "ZERO.",
      "+*** ERROR - IN UROUND - INT8 IS AN INVALID TYPE OF DATA VALUE INDICATOR. VALID VALUES ARE 'INT4' AND 'REAL4'.",
      "+*** ERROR - IN UROUND - MID  IS AN INVALID ROUNDOFF TYPE. VALID VALUES ARE 'HIGH' AND 'LOW'.",
      "+*** ERROR - IN UROUND - int4 IS AN INVALID TYPE OF DATA VALUE INDICATOR. VALID VALUES ARE 'INT4' AND 'REAL4'.",
  };
  EXPECT_EQ(errors("UROUND"), want);
  uiox_.LP = saved_lp;
}

TEST_F(PrintFile, TraceLinesOfUintchAreNotCounted) {
  // Not counted by the page layer, so no page header comes before them.
  const auto saved = ucmdbx_;
  ucmdbx_ = {kUnit, 1, 1};
  std::string out(4, '?');
  std::int32_t lfill = 0, st = 0;
  uintch(-12, 4, {out.data(), out.size()}, lfill, st);
  ucmdbx_ = saved;
  const std::vector<std::string> want = {" *** ENTER UINTCH", " LFILL=  3   CHAR= -12", " *** EXIT UINTCH"};
  EXPECT_EQ(lines(), want);
}

TEST_F(PrintFile, LongFieldInTheValueLineGoesOnOnAFurtherLine) {
  const auto saved = ucmdbx_;
  ucmdbx_ = {kUnit, 0, 2};
  const std::string text = std::string(50, ' ') + "1234567890";
  std::int32_t v = 0, st = 9;
  ufa2i(text, 1, 60, v, 1, kUnit, st);
  ucmdbx_ = saved;
  EXPECT_EQ(v, 1234567890);
  EXPECT_EQ(st, 0);
  const auto got = lines();
  auto at = std::find(got.begin(), got.end(),
                      " NVALUE=  1   IBEG=  1   NCHAR= 60   CHAR(IBEG...IBEG+NCHAR-1)=" + std::string(50, ' '));
  ASSERT_NE(at, got.end());
  EXPECT_NE(std::find(at, got.end(), " 1234567890"), got.end());
  EXPECT_NE(std::find(at, got.end(), " INTEGR=1234567890"), got.end());
}

TEST_F(PrintFile, ValueLinesOfTheWritersAndUround) {
  // uff2a and uround show their values when ICMDBG exceeds 0, ufi2a when it exceeds 1.
  const auto saved = ucmdbx_;
  const auto saved_lp = uiox_.LP;
  uiox_.LP = kUnit;
  std::string f(6, '?'), g(4, '?');
  std::int32_t ndec = 2, st = 0, r = 0;
  ucmdbx_ = {kUnit, 0, 1};
  uff2a(1.5f, {f.data(), f.size()}, 1, 6, ndec, 0, kUnit, st);
  ufi2a(-5, {g.data(), g.size()}, 1, -4, 0, kUnit, st);
  uround("REAL4", std::bit_cast<std::int32_t>(7.5f), std::bit_cast<std::int32_t>(5.f), "LOW ", r, st);
  uround("INT4", 11, 0, "HIGH", r, st);
  ucmdbx_ = {kUnit, 0, 2};
  ufi2a(-5, {g.data(), g.size()}, 1, -4, 0, kUnit, st);
  ucmdbx_ = saved;
  uiox_.LP = saved_lp;
  // As gfortran writes these items list-directed. The lines that hold reals
  // are matched up to the first real: the list form of reals is the unit
  // layer's own business.
  const std::vector<std::string> want = {
      " REALVL=",
      " CHAR(IBEG...IBEG+NCHAR-1)=  1.50",
      " TYPE=REAL4 VALUE=",
      " ISTAT=           0  VALUER=",
      " TYPE=INT4 VALUE=          11  ROUND=           0  TROUND=HIGH",
      " ISTAT=           2",
      " INTEGR=          -5  IBEG=           1  NCHAR=          -4",
      " CHAR(IBEG...IBEG+NCHAR-1)=00-5",
  };
  std::vector<std::string> got;
  for (const auto& l : lines())
    for (const char* head : {" REALVL=", " CHAR(", " INTEGR=", " TYPE=", " ISTAT="})
      if (l.rfind(head, 0) == 0) got.push_back(l);
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    const bool prefix_only = i == 0 || i == 2 || i == 3;
    EXPECT_EQ(prefix_only ? got[i].substr(0, want[i].size()) : got[i], want[i]);
  }
}

// ---- stand-alone ----------------------------------------------------------------

TEST(Uintch, RightJustifiedDigitsAndOverflow) {
  struct Case {
    std::int32_t value, width;
    const char* want;
    std::int32_t lfill, status;
  };
  const Case cases[] = {
      {12345, 3, "345", 3, 1},   // low-order digits kept
      {-12, 2, "12", 2, 1},      // no room for the sign
      {0, 4, "   0", 1, 0},
      {-12, 4, " -12", 3, 0},
      {7, 1, "7", 1, 0},
      {std::numeric_limits<std::int32_t>::min(), 11, "-2147483648", 11, 0},
  };
  for (const auto& c : cases) {
    std::string out(static_cast<std::size_t>(c.width), '?');
    std::int32_t lfill = -1, st = -1;
    uintch(c.value, c.width, {out.data(), out.size()}, lfill, st);
    EXPECT_EQ(out, c.want) << c.value;
    EXPECT_EQ(lfill, c.lfill) << c.value;
    EXPECT_EQ(st, c.status) << c.value;
  }
  std::string out = "??";
  std::int32_t lfill = -1, st = -1;
  uintch(5, 0, {out.data(), out.size()}, lfill, st);
  EXPECT_EQ(st, 1);
  EXPECT_EQ(lfill, 0);
  EXPECT_EQ(out, "??");
}

TEST(Urelch, FixedDecimalsRightJustified) {
  struct Case {
    float value;
    std::int32_t mchar, numdec;
    const char* want;
    std::int32_t nfill, status, numdec_after;
  };
  const Case cases[] = {
      {5.0f, 6, 2, "    5.", 2, 0, 2},  // trailing zeros dropped, even all decimals
      {5.0f, -6, 2, "  5.00", 4, 0, 2},  // negative width keeps them
      {-5.2f, 6, 2, "  -5.2", 4, 0, 2},
      {5.0f, 6, 1, "   5.0", 3, 0, 1},  // one decimal is always kept
      {5.006f, 6, 2, "  5.01", 4, 0, 2},
      {5.005f, 6, 2, "  5.01", 4, 0, 2},  // rounds up from 0.499 of the last unit on
      {5.0049f, 6, 2, "    5.", 2, 0, 2},
      {1.5f, 20, 12, "                 1.5", 3, 2, 9},  // decimals cut to 9
      {1.5f, 12, 12, "            ", 0, 1, 12},         // no room for the point
      {2.5f, 3, -1, "  3", 1, 0, -1},                   // no point: halves up in magnitude
      {-2.5f, 3, -1, " -3", 2, 0, -1},
      {2.5f, 3, 0, " 3.", 2, 0, 0},
      {123.0f, 3, 1, "3.0", 3, 1, 1},  // integer part does not fit: low digits kept
      {-1.0f, 3, 1, "1.0", 3, 1, 1},   // no room for the sign
      {3.0e9f, 20, 2, "                    ", 0, 3, 2},
      {1.0f, 4, -2, "    ", 0, 1, -2},
  };
  for (const auto& c : cases) {
    std::string out(static_cast<std::size_t>(std::abs(c.mchar)), '?');
    std::int32_t numdec = c.numdec, nfill = -1, st = -1;
    urelch(c.value, c.mchar, {out.data(), out.size()}, numdec, nfill, st);
    EXPECT_EQ(out, c.want) << c.value << " " << c.mchar << " " << c.numdec;
    EXPECT_EQ(nfill, c.nfill) << c.value << " " << c.mchar << " " << c.numdec;
    EXPECT_EQ(st, c.status) << c.value << " " << c.mchar << " " << c.numdec;
    EXPECT_EQ(numdec, c.numdec_after) << c.value;
  }
}

TEST(Fmtdig, DecimalsForAFieldInSinglePrecision) {
  struct Case {
    float value;
    std::int32_t maxfld;
    char want;
  };
  const Case cases[] = {
      {0.05f, 8, '3'},  {0.1f, 8, '3'},  // log10 of 0.1 is -1 in 4 bytes
      {0.001f, 8, '5'}, {0.5f, 8, '2'},   {5.f, 8, '2'},     {-5.f, 8, '2'}, {50.f, 8, '1'},
      {500.f, 8, '0'},  {5e6f, 8, '0'},   {0.f, 8, '0'},     {0.0005f, 3, '4'},  // at least 4
      {1e-9f, 20, '9'},  // at most 9
      {std::numeric_limits<float>::infinity(), 8, '0'},
  };
  for (const auto& c : cases) EXPECT_EQ(fmtdig(c.value, c.maxfld), c.want) << c.value << " " << c.maxfld;
  char r[2] = {'?', '?'};
  const float v = 0.05f;
  const std::int32_t m = 8;
  fmtdig_(r, 2, &v, &m);
  EXPECT_EQ(std::string(r, 2), "3 ");
}

}  // namespace
