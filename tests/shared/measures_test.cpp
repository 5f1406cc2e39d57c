// Units of measure: "DATAUNIT" read from a temporary system directory, the
// load statuses and their precedence, the checks, conversions and decimal
// places on the process-wide table, values exempt from conversion, messages
// and trace lines. Converted values were worked out beforehand with Python's
// float32 rounding (struct); trace lines are gfortran's list-directed output.
#include "shared/measures.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "files/datasets.hpp"
#include "files/directories.hpp"
#include "files/fixture.hpp"
#include "support/capture.hpp"
#include "support/page_state.hpp"
#include "volmar/measures.h"
#include "volmar/records.h"
#include "volmar/shared_records.h"

namespace fs = std::filesystem;
namespace vs = volmar::shared;

namespace {

using Lines = std::vector<std::string>;

// SetUp gives this number to both uiox_.LP and ucmdbx_.ICMPRU, so listing and trace lines land in
// the same capture. Units count from 1, so arrays kept per unit are indexed with kLp - 1.
constexpr int kLp = 30;

// Columns: 1-4 dimension, 6-9 BASE, 11-14 unit, 17-48 description, 53
// decimals, 55-64 factor, 65-72 offset, 73-80 sequence.
const std::string kDataUnit =
    "$ UNITS OF MEASURE\n"
    "TEMP BASE DEGC  DEGREES CELSIUS                     1 1.0       0.0     00000010\n"
    "TEMP      DEGF  DEGREES FAHRENHEIT                  1 0.5555556 -17.777800000020\n"
    "TEMP      DEGK  DEGREES KELVIN                      2 1.0       -273.15 00000030\n"
    "\n"
    "   * AN INDENTED COMMENT\n"
    "L    BASE M     METERS                              2 1.0       .       00000040\n"
    "L         FT    FEET                                3 0.3048    .       00000050\n";

// Each message line of these routines stands on its error banner; the note
// stands alone. The message and note lines, in order.
Lines messages(const Lines& lines) {
  // Lines that are neither a message nor a note, such as page headers and trace lines, are
  // dropped, so tests can compare exact lists.
  Lines got;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& l = lines[i];
    // Searching backwards from position 0 can match only at the start of the line, so this is a
    // prefix test.
    if (l.rfind("+*** ERROR - IN UD", 0) == 0) {
      // A missing banner fails the test but the message is still collected, so the caller's
      // comparison shows the full list. The test on i keeps the first line from looking before the
      // vector.
      EXPECT_TRUE(i > 0 && lines[i - 1] == "+*** ERROR") << l << " after [" << (i > 0 ? lines[i - 1] : "") << "]";
      got.push_back(l);
    } else if (l.rfind("0*** NOTE", 0) == 0) {
      got.push_back(l);
    }
  }
  return got;
}

// The unit table, error counts, options and file records are process-wide, so the fixture saves or
// resets them around each test. Without that, a table loaded by one test would answer in the next.
class Measures : public volmar_test::FileLayer {
 protected:
  void SetUp() override {
    FileLayer::SetUp();
    volmar::files::forget_directories();
    volmar::files::forget_datasets();
    saved_files_ = ufiles_;
    volmar_test::reset_page_state();
    // Copied after the page state is reset, as are the options below, so TearDown restores the
    // values as they stood after the reset. The file records were copied before it.
    saved_errors_ = std::make_unique<volmar_uerorx>(uerorx_);
    saved_options_ = uoptnx_;
    uoptnx_.NOVPRT = 1;
    fs::create_directory("sys");
    env_.set("vtq_sys_dir", path("sys"));
    write(kDataUnit);
    out_.open(kLp);
    uiox_.LP = kLp;
    ucmdbx_.ICMPRU = kLp;
    clear_table();
  }
  // Shared records are put back before the base class takes its own set-up down, and the table is
  // emptied so that nothing read from this test's DATAUNIT outlives it.
  void TearDown() override {
    volmar::files::forget_directories();
    volmar::files::forget_datasets();
    ufiles_ = saved_files_;
    uerorx_ = *saved_errors_;
    uoptnx_ = saved_options_;
    clear_table();
    FileLayer::TearDown();
  }
  static void clear_table() {
    // Zeroing the record also sets IDUFIL to 0, which makes the next check or conversion load
    // DATAUNIT again. The limits must be set after this, because a limit of 0 lets no dimension
    // in.
    uduntx_ = {};
    uduntx_.MDDIMN = 13;
    uduntx_.MDUNIT = 12;
    uduntx_.MNUCNV = 5;
  }
  // Replaces the whole member, and the stream closes at once, so the text is complete before the
  // next load. A table already loaded does not notice the change; call clear_table for that.
  void write(const std::string& text) { std::ofstream("sys/DATAUNIT") << text; }
  Lines lp() {
    // Reading also starts a new capture, so each call returns just the lines printed since the one
    // before. A test must therefore take all it needs from one result.
    Lines l = out_.lines(kLp);
    out_.open(kLp);
    return l;
  }
  static int errors_on_lp() {
    // Error counts are kept in slots that carry their unit number, so the slot has to be searched
    // for. A unit without a slot has had no error counted and gives 0.
    for (int i = 0; i < 256; ++i)
      if (uerorx_.LUEROR[i] == kLp) return uerorx_.NERR[i];
    return 0;
  }
  // Dimension and unit count from 1, and the array takes the unit index first. The codes are four
  // characters with no terminator, so the length has to be given.
  static std::string unit_at(int d, int u) { return {uduntx_.DUUNIT[u - 1][d - 1], 4}; }

  volmar_test::Printout out_;
  volmar_ufiles saved_files_{};
  std::unique_ptr<volmar_uerorx> saved_errors_;
  volmar_uoptnx saved_options_{};
};

std::int32_t convert(const char* in, const char* out, float v, float& got, int iconv = 1) {
  float a[1] = {v}, b[1] = {0};
  // No routine here returns -1, so a status that was never set shows up as a failure. The other
  // tests start their status the same way.
  std::int32_t st = -1;
  vs::uducnv(in, out, iconv, 1, a, b, st);
  // With ICONV 2 the first array is an output and receives the factor; otherwise the converted
  // value is in the second.
  got = iconv == 2 ? a[0] : b[0];
  return st;
}

// ---- loading ----------------------------------------------------------------------

TEST_F(Measures, LoadIntoCallerArraysAndStatusPrecedence) {
  struct Case {
    const char* what;
    std::string member;
    int mdimn, munit, lsys, status;
    Lines lines;
  };
  const std::string bad_decimals =
      "L    BASE M     METERS                              X 1.0       .       00000040\n";
  const std::string bad_offset =
      "TEMP BASE DEGC  DEGREES CELSIUS                     1 1.0       -17.7X78        \n";
  const std::string orphan = "L         FT    FEET                                3 0.3048    .       00000050\n";
  // The failures cover both a record that cannot be used and a limit that is too small. Statuses 4
  // and 5 stand for too many dimensions and too many units, and 6 for both in one load.
  const Case cases[] = {
      {"loaded", kDataUnit, 13, 12, 3, 0, {}},
      {"empty member", "", 2, 2, 3, 0, {}},
      {"too many dimensions", kDataUnit, 1, 12, 3, 4,
       {"+*** ERROR - IN UDUNIT - MAXIMUM NUMBER OF DATA DIMENSIONS (  1) EXCEEDED."}},
      // the third TEMP unit gives 5; L is then a second dimension too many: 6, unprinted
      {"too many units, then dimensions", kDataUnit, 1, 2, 3, 6,
       {"+*** ERROR - IN UDUNIT - MAXIMUM NUMBER OF DATA UNITS (  2) EXCEEDED."}},
      {"decimals not decoded", kDataUnit + bad_decimals, 13, 12, 3, 3,
       {"+*** ERROR - IN UDUNIT - NUMBER OF DECIMAL PLACES PLACES CANNOT BE DECODED : X"}},
      {"offset not decoded", bad_offset + kDataUnit, 13, 12, 3, 3,
       {"+*** ERROR - IN UDUNIT - CONVERSION FACTOR CANNOT BE DECODED :   -17.7X78"}},
      {"unit before any base record", orphan + kDataUnit, 13, 12, 3, 3,
       {"+*** ERROR - IN UDUNIT - UNIT FT   COMES BEFORE THE FIRST BASE RECORD."}},
      {"no ddname", kDataUnit, 13, 12, 100, 2,
       {"+*** ERROR - IN UDDNST - 100 IS AN INVALID UNIT NUMBER.",
        "+*** ERROR - IN UDUNIT - DATASET NOT ALLOCATED TO FILE FTXXF001."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    write(c.member);
    uiox_.LSYS = c.lsys;
    // Sized for the largest limits, 13 by 12; cases with smaller limits use the front part. They
    // are made anew and zeroed for each case, which the check after status 4 relies on.
    std::array<char, 4 * 13> dimns{};
    std::array<char, 4 * 13 * 12> units{};
    std::array<double, 13 * 12> facts{};
    std::array<double, 12> temps{};
    std::array<std::int32_t, 13 * 12> ndec{};
    std::int32_t st = -1;
    vs::udunit(c.mdimn, c.munit, dimns.data(), units.data(), facts.data(), temps.data(), ndec.data(), st);
    EXPECT_EQ(st, c.status);
    EXPECT_EQ(messages(lp()), c.lines);
    // Index 2 is unit 3, as units count from 1.
    EXPECT_EQ(ufiles_.IFILES[2], 0);  // the member closed on every path
    // The empty member also loads with status 0 but stores nothing, so there is no content to
    // compare.
    if (c.status == 0 && !c.member.empty()) {
      // (dimension, unit) in the caller's MDIMN x MUNIT layout
      auto unit = [&](int d, int u) { return std::string(&units[4 * ((u - 1) * c.mdimn + d - 1)], 4); };
      EXPECT_EQ(std::string(dimns.data(), 8), "TEMPL   ");
      // The caller's limit MDIMN is the stride: dimension 1, unit 3 starts at character 4 * (2 *
      // 13 + 0) = 104.
      EXPECT_EQ(unit(1, 3), "DEGK");
      EXPECT_EQ(unit(2, 2), "FT  ");
      // Dimension 2, unit 2 is element 1 * 13 + 1 = 14. The factor is kept in double precision, so
      // it equals the literal exactly.
      EXPECT_EQ(facts[(2 - 1) * 13 + 1], 0.3048);
      EXPECT_EQ(ndec[(2 - 1) * 13 + 1], 3);
      // In the DEGF record the offset fills columns 65-72 completely, so -17.7778 runs straight
      // into the sequence number 00000020. The value shows that the field is cut by column and not
      // at a blank.
      EXPECT_EQ(temps[1], -17.7778);  // the offsets of L's units (".") never reach TEMPS
      EXPECT_EQ(temps[2], -273.15);
    }
    if (c.status == 4) {
      EXPECT_EQ(std::string(dimns.data(), 8), std::string("TEMP\0\0\0\0", 8));  // only the first stored
    }
  }
  // The last case left unit 100 here. Without this the call below would stop with status 2 and
  // never get as far as the missing member.
  uiox_.LSYS = 3;
  std::remove("sys/DATAUNIT");
  std::int32_t st = -1;
  std::array<char, 4> one{};
  std::array<double, 1> f{}, t{};
  std::array<std::int32_t, 1> n{};
  vs::udunit(1, 1, one.data(), one.data(), f.data(), t.data(), n.data(), st);
  EXPECT_EQ(st, 1);
  EXPECT_EQ(messages(lp()), Lines{"+*** ERROR - IN UDUNIT - UNEXPECTED RETURN CODE FROM URDPDS : IRCPDS=  3"});
}

TEST_F(Measures, TableLoadedOnceFailedLoadTriedAgainLimitsClamped) {
  uduntx_.MDDIMN = 99;  // clamped to the table's 13 x 12
  uduntx_.MDUNIT = 99;
  std::array<char, 4> base{};
  std::int32_t st = -1;
  // The table is still empty, so this check loads it first. Several later tests lean on the same
  // first-call load.
  vs::uduchk("L", "FT", {base.data(), base.size()}, 1, st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(uduntx_.IDUFIL, 1);
  EXPECT_EQ(std::string(uduntx_.DUDIMN[1], 4), "L   ");
  EXPECT_EQ(unit_at(1, 2), "DEGF");
  EXPECT_EQ(uduntx_.DUTFAC[2], -273.15);
  // TEMP has three units, so the place of a fourth keeps the zero bytes from clear_table.
  EXPECT_EQ(unit_at(1, 4), std::string(4, '\0'));  // never filled

  std::remove("sys/DATAUNIT");  // loaded once: the table still answers
  std::int32_t nd = -1;
  vs::udundc("FT", nd, st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(nd, 3);

  clear_table();  // a failed load leaves IDUFIL 0 and is tried at the next call
  float got = 0;
  // Status 4 is the conversion's own code for a failed load. The load's status, 1, appears only in
  // the second message below.
  EXPECT_EQ(convert("FT", "M", 10, got), 4);
  EXPECT_EQ(uduntx_.IDUFIL, 0);
  EXPECT_EQ(messages(lp()),
            (Lines{"+*** ERROR - IN UDUNIT - UNEXPECTED RETURN CODE FROM URDPDS : IRCPDS=  3",
                   "+*** ERROR - IN UDUCNV - ERROR READING DATA UNIT FILE. UDUNIT STATUS CODE =  1."}));
  // No clear_table is needed before the next call: IDUFIL is still 0 after the failure, so the new
  // member is read.
  write(kDataUnit);
  EXPECT_EQ(convert("FT", "M", 10, got), 0);
  EXPECT_EQ(got, 3.0480000972747803f);

  clear_table();  // limits left at 0 (except here): the first base record already too many
  // Must follow clear_table, which sets the limit back to 13. The load then fails with too many
  // dimensions, which uduchk turns into its status 2.
  uduntx_.MDDIMN = 0;
  vs::uduchk("L", "FT", {base.data(), base.size()}, 0, st);
  EXPECT_EQ(st, 2);
}

// After a load with status 3 the table holds the records before the faulty one:
// kept by uduchk and uducnv, refused by udundc, which loads again next time.
TEST_F(Measures, PartialTableAsEachRoutineSeesIt) {
  // The question mark stands in the decimals column of the third record, so DEGC and DEGF are
  // stored and loading stops before DEGK and L.
  const std::string faulty =
      "TEMP BASE DEGC  DEGREES CELSIUS                     1 1.0       0.0     00000010\n"
      "TEMP      DEGF  DEGREES FAHRENHEIT                  1 0.5555556 -17.777800000020\n"
      "TEMP      DEGK  DEGREES KELVIN                      ? 1.0       -273.15 00000030\n"
      "L    BASE M     METERS                              2 1.0       .       00000040\n";
  write(faulty);
  // The 7 is a marker: after a failed load udundc must leave the caller's number of decimals as it
  // was.
  std::int32_t nd = 7, st = -1;
  vs::udundc("DEGC", nd, st);
  EXPECT_EQ(st, 2);
  EXPECT_EQ(nd, 7);
  EXPECT_EQ(uduntx_.IDUFIL, 0);
  vs::udundc("DEGC", nd, st);  // loads again
  EXPECT_EQ(st, 2);
  // The same pair of messages twice is the proof of a second load; a kept table would have given
  // no UDUNIT message the second time.
  EXPECT_EQ(messages(lp()),
            (Lines{"+*** ERROR - IN UDUNIT - NUMBER OF DECIMAL PLACES PLACES CANNOT BE DECODED : ?",
                   "+*** ERROR - IN UDUNDC - ERROR READING DATA UNIT FILE. UDUNIT STATUS CODE =  3.",
                   "+*** ERROR - IN UDUNIT - NUMBER OF DECIMAL PLACES PLACES CANNOT BE DECODED : ?",
                   "+*** ERROR - IN UDUNDC - ERROR READING DATA UNIT FILE. UDUNIT STATUS CODE =  3."}));

  clear_table();
  float got = 0;
  EXPECT_EQ(convert("DEGF", "DEGC", 212, got), 0);  // the load's status 3 is not the conversion's
  // 212 * 0.5555556 - 17.7778 is 99.9999872, and this literal is the nearest float to it. The
  // result is not 100 because the factor in the file is rounded.
  EXPECT_EQ(got, 99.99998474121094f);
  EXPECT_EQ(uduntx_.IDUFIL, 1);
  EXPECT_EQ(convert("DEGK", "DEGC", 0, got), 2);  // DEGK was not stored
  std::array<char, 4> base{};
  vs::uduchk("L", " ", {base.data(), base.size()}, 1, st);
  EXPECT_EQ(st, 3);  // neither was L, which followed it
  vs::udundc("DEGF", nd, st);  // the kept table serves udundc too
  EXPECT_EQ(st, 0);
  EXPECT_EQ(nd, 1);

  // Cleared so that uduchk does the faulty load itself. Like uducnv it goes on with the two stored
  // units and marks the table as loaded.
  clear_table();
  vs::uduchk("TEMP", "DEGF", {base.data(), base.size()}, 1, st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(uduntx_.IDUFIL, 1);
}

// ---- checks -------------------------------------------------------------------------

TEST_F(Measures, UnitChecks) {
  struct Case {
    const char *dimn, *unit;
    int status;
    const char* base;  // BUNIT afterwards ("?" untouched)
    Lines lines;
  };
  // BUNIT is filled whenever the unit code is found, even if the dimension is wrong, as XX with FT
  // shows. Status 5 joins the faults of 3 and 4 and prints both messages; 6 means that both codes
  // exist but do not belong together.
  const Case cases[] = {
      {"L   ", "FT  ", 0, "M     ", {}},
      {"    ", "FT  ", 0, "M     ", {}},
      {"TEMP", "    ", 0, "??????", {}},
      {"L", "M", 0, "M     ", {}},  // codes of any length, compared blank-padded
      {"    ", "    ", 1, "??????", {"+*** ERROR - IN UDUCHK - DATA DIMENSIONS AND UNITS ARE BOTH BLANK."}},
      {"XX  ", "FT  ", 3, "M     ", {"+*** ERROR - IN UDUCHK - XX   IS AN INVALID DIMENSION CODE."}},
      {"TEMP", "YY  ", 4, "??????", {"+*** ERROR - IN UDUCHK - YY   IS AN INVALID UNIT CODE."}},
      {"XX  ", "YY  ", 5, "??????",
       {"+*** ERROR - IN UDUCHK - XX   IS AN INVALID DIMENSION CODE.",
        "+*** ERROR - IN UDUCHK - YY   IS AN INVALID UNIT CODE."}},
      {"TEMP", "FT  ", 6, "M     ", {"+*** ERROR - IN UDUCHK - UNITS FT   IS NOT A VALID FOR DIMENSION TEMP."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.dimn) + "/" + c.unit);
    // The option must affect printing alone, so status and base unit are checked again for each
    // value.
    for (int iprerr : {1, 0, 2}) {
      // Two characters longer than a unit code, so that the expected M with five blanks shows
      // padding to the caller's length.
      std::string base = "??????";
      std::int32_t st = -1;
      vs::uduchk(c.dimn, c.unit, {base.data(), base.size()}, iprerr, st);
      EXPECT_EQ(st, c.status);
      EXPECT_EQ(base, c.base);
      EXPECT_EQ(messages(lp()), iprerr == 1 ? c.lines : Lines{});  // prints for IPRERR 1 only
    }
  }
  std::string shorter = "?";
  std::int32_t st = -1;
  vs::uduchk(" ", "DEGK", {shorter.data(), shorter.size()}, 1, st);
  EXPECT_EQ(shorter, "D");  // the base unit cut to BUNIT's length

  std::int32_t nd = 9;
  vs::udundc("YY", nd, st);
  // An unknown unit gives status 1 and leaves the 9 in place.
  EXPECT_EQ(st, 1);
  EXPECT_EQ(nd, 9);
  vs::udundc("DEGK", nd, st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(nd, 2);
  // The code is printed at the length passed in: YY here, without the two blanks that the
  // four-character codes above bring into their messages.
  EXPECT_EQ(messages(lp()), Lines{"+*** ERROR - IN UDUNDC - YY IS AN INVALID INPUT UNIT."});
}

// A unit in two dimensions is found in the lower-numbered one by every routine.
TEST_F(Measures, UnitInTwoDimensionsAndZeroFactor) {
  // Written before the first call of the test, so the first load already sees the three added LX
  // records. FT now stands under both L and LX, with different factors and decimals.
  write(kDataUnit +
        "LX   BASE KM    KILOMETERS                          1 1000.0    .       00000060\n"
        "LX        FT    FEET AGAIN                          5 304.8     .       00000070\n"
        "LX        NIL   NO FACTOR                           0 0.0       .       00000080\n");
  std::array<char, 4> base{};
  std::int32_t st = -1, nd = -1;
  vs::uduchk("LX", "FT", {base.data(), base.size()}, 1, st);
  // FT does exist in LX, but the search stops at L, the lower-numbered dimension. That is why the
  // dimensions do not agree and the base unit is M, not KM.
  EXPECT_EQ(st, 6);
  EXPECT_EQ(std::string(base.data(), 4), "M   ");
  vs::udundc("FT", nd, st);
  EXPECT_EQ(nd, 3);
  float got = 0;
  EXPECT_EQ(convert("FT", "KM", 1, got), 2);  // KM is not in L, where FT was found
  // A conversion divides by the factor of the output unit. NIL has 0.0 there, so the request is
  // refused with status 5.
  EXPECT_EQ(convert("KM", "NIL", 1, got), 5);
  EXPECT_EQ(messages(lp()),
            (Lines{"+*** ERROR - IN UDUCHK - UNITS FT IS NOT A VALID FOR DIMENSION LX.",
                   "+*** ERROR - IN UDUCNV - A UNITS CONVERSION FROM FT TO KM IS INVALID.",
                   "+*** ERROR - IN UDUCNV - CONVERTION FACTOR FOR UNITS KM IS 0.0"}));
}

// ---- conversions --------------------------------------------------------------------

TEST_F(Measures, ConversionsFactorsAndOffsets) {
  struct Case {
    const char *in, *out;
    float value;
    int iconv;
    float want;  // VAL2(1), or for ICONV 2 the factor in VAL1(1)
    int status;
  };
  // The value is multiplied by the input factor and its offset added; then the output offset is
  // taken off and the result divided by the output factor. DEGC 100 to DEGF is (100 + 17.7778) /
  // 0.5555556, about 212.00002, which rounds to the float given. A want of -1.0 means that VAL2
  // was not written.
  const Case cases[] = {
      {"FT  ", "M   ", 10.0f, 1, 3.0480000972747803f, 0},
      {"M   ", "FT  ", 1.0f, 1, 3.2808399200439453f, 0},
      {"DEGF", "DEGC", 212.0f, 1, 99.99998474121094f, 0},
      {"DEGC", "DEGF", 100.0f, 1, 212.00003051757812f, 0},
      {"DEGC", "DEGK", 0.0f, 1, 273.1499938964844f, 0},
      {"DEGK", "DEGC", 273.15f, 1, 0.0f, 0},
      {"FT  ", "FT  ", 2.5f, 1, 2.5f, 0},
      {"DEGF", "DEGC", 0.0f, 2, 0.5555555820465088f, 0},
      {"M   ", "FT  ", 0.0f, 2, 3.2808399200439453f, 0},
      {"DEGC", "FT  ", 1.0f, 1, -1.0f, 2},
      {"XYZ ", "M   ", 1.0f, 1, -1.0f, 2},
      {"FT  ", "M   ", 1.0f, 3, -1.0f, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.in) + " to " + c.out + " iconv " + std::to_string(c.iconv));
    float a[1] = {c.value}, b[1] = {-1.0f};
    std::int32_t st = -1;
    vs::uducnv(c.in, c.out, c.iconv, 1, a, b, st);
    EXPECT_EQ(st, c.status);
    EXPECT_EQ(c.iconv == 2 ? a[0] : b[0], c.want);
  }
  // Read once after the loop, so the messages stand in case order. The unknown XYZ gives two of
  // them: the invalid unit first, then the conversion that cannot be made.
  EXPECT_EQ(messages(lp()),
            (Lines{"+*** ERROR - IN UDUCNV - A UNITS CONVERSION FROM DEGC TO FT   IS INVALID.",
                   "+*** ERROR - IN UDUCNV - XYZ  IS AN INVALID INPUT UNIT.",
                   "+*** ERROR - IN UDUCNV - A UNITS CONVERSION FROM XYZ  TO M    IS INVALID.",
                   "+*** ERROR - IN UDUCNV -   3 IS AN INVALID CONVERSION OPTION."}));

  // ICONV 2 gives the offset in VAL2(1) and ignores NVAL; no offset unless
  // the input unit is a temperature unit.
  float a[1] = {0}, b[1] = {0};
  std::int32_t st = -1;
  vs::uducnv("DEGF", "DEGC", 2, -5, a, b, st);
  EXPECT_EQ(st, 0);
  // The offset is the input offset less the output offset, divided by the output factor: (-17.7778
  // - 0) / 1 here, and (0 + 273.15) / 1 for DEGC to DEGK below.
  EXPECT_EQ(b[0], -17.777799606323242f);
  vs::uducnv("DEGC", "DEGK", 2, 0, a, b, st);
  EXPECT_EQ(b[0], 273.1499938964844f);
}

TEST_F(Measures, ExemptValuesInPlaceAndValueCounts) {
  std::int32_t st = -1;
  // Position 1 of the list now holds -999.0, and a value equal to it is passed over by the
  // conversions that follow.
  vs::uducnn(1, -999.0f, st);
  EXPECT_EQ(st, 0);
  float v[] = {1.0f, -999.0f, 2.5f, 0.0f};
  // Input and output are the same array, so the exempt second value survives simply because
  // nothing is stored over it.
  vs::uducnv("FT", "M", 1, 4, v, v, st);  // in place
  EXPECT_EQ(st, 0);
  EXPECT_EQ(v[0], 0.30480000376701355f);
  EXPECT_EQ(v[1], -999.0f);
  EXPECT_EQ(v[2], 0.7620000243186951f);
  EXPECT_EQ(v[3], 0.0f);
  float out[2] = {7.0f, 7.0f}, in[2] = {-999.0f, 10.0f};
  vs::uducnv("FT", "M", 1, 2, in, out, st);
  EXPECT_EQ(out[0], 7.0f);  // an exempt value is not written at all

  // Positions 1 then 3: count 3, position 2 as it was. 0 clears the list.
  vs::uducnn(3, 5.0f, st);
  // The count is the highest position set, not the number of calls, so the unset position 2 lies
  // within it.
  EXPECT_EQ(uduntx_.NNUCNV, 3);
  EXPECT_EQ(uduntx_.UCNVAL[1], 0.0f);
  EXPECT_EQ(uduntx_.UCNVAL[2], 5.0f);
  for (int bad : {6, -1}) {
    vs::uducnn(bad, 8.0f, st);
    EXPECT_EQ(st, 1) << bad;
  }
  // The message for this call prints the 9 as given, while the limit applied is 5, so position 6
  // is still refused.
  uduntx_.MNUCNV = 9;  // clamped to the list's 5
  vs::uducnn(6, 8.0f, st);
  EXPECT_EQ(st, 1);
  // A refused call changes nothing: the count is still 3.
  EXPECT_EQ(uduntx_.NNUCNV, 3);
  vs::uducnn(0, 0.0f, st);
  EXPECT_EQ(uduntx_.NNUCNV, 0);
  EXPECT_EQ(uduntx_.UCNVAL[0], 0.0f);
  EXPECT_EQ(uduntx_.UCNVAL[2], 0.0f);

  // NVAL 0: the note, counted as 2 lines, no error; negative: status 6.
  const int before = upagex_.NPSNLN[kLp - 1], errors = errors_on_lp();
  vs::uducnv("FT", "M", 1, 0, in, out, st);
  EXPECT_EQ(st, 0);
  // The note begins with 0, the Fortran carriage control for double spacing, so one line of text
  // advances the page count by 2.
  EXPECT_EQ(upagex_.NPSNLN[kLp - 1] - before, 2);
  // A count of zero is reported as a note, so it must not add to the errors counted for the unit.
  EXPECT_EQ(errors_on_lp(), errors);
  vs::uducnv("FT", "M", 1, -2, in, out, st);
  EXPECT_EQ(st, 6);
  EXPECT_EQ(messages(lp()),
            (Lines{"+*** ERROR - IN UDUCNN - MAXIMUM NUMBER OF VALUES NOT TO BE CONVERTED ( 5) EXCEEDED.",
                   "+*** ERROR - IN UDUCNN - MAXIMUM NUMBER OF VALUES NOT TO BE CONVERTED ( 5) EXCEEDED.",
                   "+*** ERROR - IN UDUCNN - MAXIMUM NUMBER OF VALUES NOT TO BE CONVERTED ( 9) EXCEEDED.",
                   "0*** NOTE - IN UDUCNV - NUMBER OF VALUES TO BE CONVERTED IS ZERO.",
                   "+*** ERROR - IN UDUCNV - NUMBER OF VALUES TO BE CONVERTED (   -2) IS LESS THAN ZERO."}));
}

TEST_F(Measures, TraceLines) {
  ucmdbx_.ICMTRC = 1;
  std::array<char, 4> base{};
  std::int32_t st = -1, nd = 0;
  // The first call finds no table, so the load's ENTER and EXIT lines fall between those of
  // uduchk. The calls after it find the table loaded and show no UDUNIT lines.
  vs::uduchk("TEMP", "DEGF", {base.data(), base.size()}, 1, st);
  float a[1] = {1}, b[1] = {0};
  vs::uducnv("DEGF", "DEGC", 1, 1, a, b, st);
  vs::udundc("DEGF", nd, st);
  vs::uducnn(1, 1.0f, st);
  ucmdbx_.ICMTRC = 0;
  Lines got;
  // Keeps the trace lines of these routines and the argument line of uducnv, which names no
  // routine and has to be matched by UNTIN.
  for (const std::string& l : lp())
    if (l.find(" UDU") != std::string::npos || l.find("UNTIN") != std::string::npos)
      got.push_back(l);
  EXPECT_EQ(got, (Lines{" *** ENTER UDUCHK - DDIMN=TEMP DUNIT=DEGF",
                        " *** ENTER UDUNIT",
                        " *** EXIT UDUNIT - ISTAT=           0",
                        " *** EXIT UDUCHK - ISTAT=           0",
                        " ENTER UDUCNV",
                        "  UNTIN=DEGF UNTOUT=DEGC ICONV=           1  NVAL=           1",
                        " EXIT UDUCNV - ISTAT=           0",
                        " *** ENTER UDUNDC",
                        " *** EXIT UDUNDC - NDEC=           1  ISTAT=           0",
                        " ENTER UDUCNN",
                        " EXIT UDUCNN - ISTAT=           0"}));

  // At debug level 1 the loaded table follows, a heading per array.
  clear_table();
  // The listing is printed by the load, which is why the table had to be cleared just before; with
  // a loaded table udundc would print none of it.
  ucmdbx_.ICMDBG = 1;
  vs::udundc("FT", nd, st);
  ucmdbx_.ICMDBG = 0;
  const Lines l = lp();
  auto at = [&](const std::string& s) { return std::find(l.begin(), l.end(), s) - l.begin(); };
  const auto dims = at("0THE DIMENSIONS ARE AS FOLLOWS:");
  // Stops before the lines after the headings are indexed, since a heading that was not found
  // gives the size of the vector.
  ASSERT_LT(dims + 1, static_cast<long>(l.size()));
  EXPECT_EQ(l[dims + 1].substr(0, 11), " TEMP L    ");
  const auto temps = at("0THE TEMPERATURE FACTORS ARE AS FOLLOWS:");
  ASSERT_LT(temps + 1, static_cast<long>(l.size()));
  // These are the three TEMP offsets in unit order, each with three digits and ten columns wide:
  // 0, -17.7778 and -273.15.
  EXPECT_EQ(l[temps + 1].substr(0, 31), " 0.000E+00 -.178E+02 -.273E+03 ");
  // The debug listing shows records as they are read, so even the $ heading, which adds nothing to
  // the table, must appear. It is too short to have a sequence number, so that field is blank.
  EXPECT_TRUE(std::any_of(l.begin(), l.end(), [](const std::string& s) {
    return s.rfind("  SEQNUM=         REC(1:72)=$ UNITS OF MEASURE  ", 0) == 0;
  }));
}

}  // namespace
