// Command-language date fields: absolute and relative forms, zones and
// internal hours, the numbered message lines, the debug lines switched by
// tokens, the card front end and the daylight-saving test.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "cardio/dates.hpp"
#include "platform/uio.hpp"
#include "support/capture.hpp"
#include "support/child.hpp"
#include "support/words.hpp"
#include "volmar/records.h"

using namespace volmar::cardio;

namespace {

constexpr int kLp = 61, kDebug = 62, kLpe = 63, kIpr = 64;
constexpr std::int32_t S = 777;  // a word the parser must leave alone

using volmar_test::word;

const std::string kGiven = std::string(28, ' ') + "Given date string: ";

class Dates : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int u : {kLp, kDebug, kLpe, kIpr}) out_.open(u);
    uiox_.LP = kLp;
    uio_.LP = kLp;
    uio_.LPE = kLpe;
    udebug_ = {};
    udebug_.IOGDB = kDebug;
    ionum_.IPR = kIpr;
    errdat_.IOERR = kIpr;
    where_.IOPNUM = 0;
    where_.OPNAME[0] = where_.OPNAME[1] = word("    ");
    udatas_ = {};
    udatas_.IBLNK = word(" ");
    udatas_.IASTR = word("*");
    udatas_.IPOUND = word("#");
    udatas_.IPRCNT = word("%");
    hdflts_ = {};
    hdflts_.TIME[1] = 3;
    hdflts_.TIME[2] = word("CST");
    hdflts_.TDATES[3] = 2007;
    hdflts_.CLKZON = word("E");
    modctl_ = {0, 0, 0};
    fpwarn_ = {1, 0, 0};
    unsetenv("IQDLDB");
    unsetenv("IQDLTR");
    std::int32_t ierr;
    qdlerr("I", "", 0, ierr);
    qdldbg("I", 0, "");
  }
  void TearDown() override {
    uiox_.LP = 6;
    uio_ = {};
    udebug_ = {};
    ionum_ = {};
    errdat_ = {};
    unsetenv("IQDLDB");
    unsetenv("IQDLTR");
    std::int32_t ierr;
    qdlerr("I", "", 0, ierr);
    qdldbg("I", 0, "");
  }
  std::vector<std::string> lines(int unit) {
    auto l = out_.lines(unit);
    out_.open(unit);
    return l;
  }
  struct DateCase {
    const char* field;
    std::array<std::int32_t, 7> itbuf;
    std::int32_t ierr;
    std::vector<std::string> lines;  // on LP, in full
  };
  // Parses each field into a buffer of words the parser must leave alone.
  template <std::size_t N>
  void check(const DateCase (&cases)[N]) {
    for (const auto& c : cases) {
      std::array<std::int32_t, 7> itbuf;
      itbuf.fill(S);
      std::int32_t ierr = -5;
      qdldat(c.field, itbuf, ierr);
      EXPECT_EQ(itbuf, c.itbuf) << c.field;
      EXPECT_EQ(ierr, c.ierr) << c.field;
      EXPECT_EQ(lines(kLp), c.lines) << c.field;
    }
  }
  volmar_test::Printout out_;
};

std::string warning(const char* num_text) { return std::string("0**WARNING** in QDKDAT (") + num_text; }

TEST_F(Dates, AbsoluteDatesYearsHoursAndZones) {
  const std::int32_t BL = word(" "), AS = word("*"), EST = word("EST"), Z = word("Z");
  // Internal hours from Python: hours from 1900-01-01 00 to the date and hour,
  // plus the hours the zone is behind UTC.
  const DateCase cases[] = {
      {"0115", {S, 1, 15, 2007, -1, BL, 0}, 0, {}},
      {"011512", {S, 1, 15, 2007, 12, BL, 0}, 0, {}},  // no zone: no internal hour
      {"0115200712", {S, 1, 15, 2007, 12, BL, 0}, 0, {}},
      {"0115/2007/12Z", {938292, 1, 15, 2007, 12, Z, 0}, 0, {}},
      {"0115/2007/12est", {938297, 1, 15, 2007, 12, EST, 0}, 0, {}},
      // A zone without an hour: the hour before hour 0 (Jan 14 23:00 EST).
      {"0115EST", {938284, 1, 15, 2007, -1, EST, 0}, 0, {}},
      {"  0115  ", {S, 1, 15, 2007, -1, BL, 0}, 0, {}},
      {"01151",
       {S, 1, 15, 2007, 1, BL, 0},
       1,
       {"0**ERROR** in QDKDAT(29) Only one character given for hour number.", kGiven + "01151"}},
      {"0115/2007",
       {S, 1, 15, AS, -1, BL, 0},
       1,
       {warning("17) Unexpected end of characters in date field."), kGiven + "0115/2007"}},
      // An unknown zone is stored and corrects nothing.
      {"0115/2007/12XYZ",
       {938292, 1, 15, 2007, 12, word("XYZ"), 0},
       1,
       {warning("16) Given time zone code is invalid."), kGiven + "0115/2007/12XYZ"}},
      {"011512ABCDE",
       {S, 1, 15, 2007, 12, BL, 0},
       1,
       {warning("15) Number of characters in time zone code exceeds 4."), kGiven + "011512ABCDE"}},
      {"1315",
       {S, S, 15, AS, -1, BL, 0},
       1,
       {warning("10) \"MONTH\" specified in date field is not in 1 to 12 range."), kGiven + "1315"}},
      {"0132",
       {S, 1, S, AS, -1, BL, 0},
       1,
       {warning("11) \"DAY\" specified in date field is not in 1 to 31 range."), kGiven + "0132"}},
      {"0115/3001/",
       {S, 1, 15, AS, -1, BL, 0},
       1,
       {warning("14) \"YEAR\" specified in date field is out of range."), kGiven + "0115/3001/"}},
      {"0115//",
       {S, 1, 15, AS, -1, BL, 0},
       1,
       {warning("22) Bad character conversion in slash year field."), kGiven + "0115//"}},
      {"12", {S, S, S, AS, -1, BL, 0}, 1, {warning(" 9) Not enough numbers in date field."), kGiven + "12"}},
  };
  check(cases);
}

// Two-digit years are widened in the window from 90 years before today to 10
// years after it, so these cases run under a clock that stands at
// 2026-06-15: the window then runs from 1936-06-15 to 2036-06-15.
// Frozen clock: FrozenDates.* at "2026-06-15 12:00:00" in UTC
class FrozenDates : public Dates {};

TEST_F(FrozenDates, TwoDigitYearsOn20260615) {
  VOLMAR_ONLY_UNDER_FROZEN_CLOCK();
  const std::int32_t BL = word(" "), EST = word("EST"), Z = word("Z");
  const DateCase cases[] = {
      {"011530", {S, 1, 15, 2030, -1, BL, 0}, 0, {}},  // a pair of 25 or more is a year
      {"011525", {S, 1, 15, 2025, -1, BL, 0}, 0, {}},
      // The window's ends depend on the month and day of the field.
      {"061536", {S, 6, 15, 2036, -1, BL, 0}, 0, {}},
      {"061636", {S, 6, 16, 1936, -1, BL, 0}, 0, {}},
      {"0616/36/12", {S, 6, 16, 1936, 12, BL, 0}, 0, {}},
      {"011537", {S, 1, 15, 1937, -1, BL, 0}, 0, {}},
      {"01150712EST", {938297, 1, 15, 2007, 12, EST, 0}, 0, {}},
      // The second pair is at most 24 and a letter follows: two-digit year 20, hour 7.
      {"01152007EST", {1052244, 1, 15, 2020, 7, EST, 0}, 0, {}},
      // The slash year is read free-form: a comma ends the value.
      {"0115/1,2/12Z", {885708, 1, 15, 2001, 12, Z, 0}, 0, {}},
  };
  check(cases);
  // Without a reference year the nearest to today: 2025-12-31 is 166 days
  // back, 2026-12-31 199 ahead.
  hdflts_.TDATES[3] = 0;
  const DateCase today[] = {{"1231", {S, 12, 31, 2025, -1, BL, 0}, 0, {}}};
  check(today);
}

TEST_F(Dates, RelativeFormsAndFieldLimits) {
  const std::int32_t BL = word(" "), AS = word("*"), PD = word("#"), PC = word("%");
  const std::int32_t CST = word("CST"), EST = word("EST");
  const DateCase cases[] = {
      {"*", {0, AS, 0, AS, -1, BL, 0}, 0, {}},
      {"*-1012", {0, AS, -10, AS, 12, BL, 0}, 0, {}},  // the last two of four digits are the hour
      {"*+2/6EST", {0, AS, 2, AS, 6, EST, 0}, 0, {}},  // one hour digit is allowed here
      {"*+1012/", {0, AS, 1012, AS, -1, BL, 0}, 0, {}},
      {"*+99999999999/",
       {0, AS, 0, AS, -1, BL, 0},
       1,
       {warning("18) Bad characters in the day field of the * format."), kGiven + "*+99999999999/"}},
      {"#", {0, PD, 0, 0, 0, S, 0}, 0, {}},
      {"#+6", {0, PD, 1, 0, 6, S, 0}, 0, {}},
      {"#-24", {0, PD, 0, 0, 24, S, 0}, 0, {}},
      {"#+5",
       {0, PD, 1, 0, 0, S, 0},
       1,
       {warning(" 7) Specified hour does NOT divide evenly into 24."), std::string(28, ' ') + "Given hour is 05",
        kGiven + "#+5"}},
      {"#6",
       {0, PD, 0, 0, 0, S, 0},
       1,
       {warning(" 5) Expected \"+\" or \"-\" not found in date field."),
        std::string(28, ' ') + "Bad position field is  2", kGiven + "#6"}},
      {"#+30",
       {0, PD, 1, 0, 0, S, 0},
       1,
       {warning("27) \"HOUR\" specified in # date field is not in 1 to 24 range."), kGiven + "#+30"}},
      // Extra characters are reported and the digits before them still count.
      {"#+6X",
       {0, PD, 1, 0, 6, S, 0},
       1,
       {warning("28) Extra characters found at end of \"#\" format."), kGiven + "#+6X"}},
      // A sign without digits is a bad interval.
      {"#+",
       {0, PD, 1, 0, 0, S, 0},
       1,
       {warning("19) Bad characters in the time interval of the # format."), kGiven + "#+"}},
      {"%", {0, PC, 0, 0, 9, CST, 0}, 0, {}},
      {"%-6EST", {0, PC, 0, 0, 6, EST, 0}, 0, {}},
      {"%+",
       {0, PC, 1, 0, 9, CST, 0},
       1,
       {warning("17) Unexpected end of characters in date field."), kGiven + "%+"}},
      {"01234567890123456",
       {S, S, S, 0, S, S, 0},
       1,
       {warning(" 2) Number of characters in date field is incorrect."), kGiven + "01234567890123456"}},
      {"        ",
       {S, S, S, 0, S, S, 0},
       1,
       {warning(" 2) Number of characters in date field is incorrect."), std::string(28, ' ') + "Given date string:"}},
      {"A115",
       {S, S, S, 0, S, S, 0},
       1,
       {warning(" 8) Date field starts with a bad character."), kGiven + "A115"}},
      {" LASTPP24",
       {S, S, S, 0, S, S, 0},
       1,
       {warning(" 8) Date field starts with a bad character."), kGiven + " LASTPP24"}},
      // Only the first 24 characters are examined: "01" is too short.
      {"                      0115",
       {S, S, S, AS, -1, BL, 0},
       1,
       {warning(" 9) Not enough numbers in date field."), kGiven + std::string(22, ' ') + "01"}},
  };
  check(cases);
}

TEST_F(Dates, LastPp24WithoutDatabaseIsWarningThree) {
  std::array<std::int32_t, 7> itbuf;
  itbuf.fill(S);
  std::int32_t ierr = 0;
  qdldat("LASTPP24 more", itbuf, ierr);  // unit 0 of PDUNTS is no database unit
  EXPECT_EQ(ierr, 1);
  EXPECT_EQ(itbuf, (std::array<std::int32_t, 7>{S, S, S, 0, S, S, 0}));
  EXPECT_EQ(lines(kLp), (std::vector<std::string>{"0**ERROR** UNIT NUMBER    0 IS INVALID. VALID UNIT NUMBERS ARE 1 THRU 256.",
                                                  warning(" 3) Reading preprocessor data base control records."),
                                                  kGiven + "LASTPP24 more"}));
  EXPECT_EQ(lines(kLpe), (std::vector<std::string>{" **ERROR** IN RPPDCO - READING PPDB CONTROLS FROM UNIT  0."}));
}

TEST_F(Dates, MessagePrinterClassesSwitchesAndNumbers) {
  std::int32_t ierr = 0;
  qdlerr("W", "QDKDAT", 0, ierr);
  EXPECT_EQ(ierr, 1);
  qdlerr("E", "A_NAME_LONGER_THAN_16", 46, ierr);
  EXPECT_EQ(ierr, 1);
  qdlerr("M", "  plain line   ", 0, ierr);
  EXPECT_EQ(ierr, 0);
  qdlerr("-", "", 0, ierr);
  qdlerr("W", "QDKDAT", 8, ierr);
  EXPECT_EQ(ierr, 1);  // set even when nothing prints
  qdlerr("M", "not printed", 0, ierr);
  qdlerr("+", "", 0, ierr);
  qdlerr("X", "QDKDAT", 8, ierr);
  qdlerr("Q", "QDKDAT", 8, ierr);
  EXPECT_EQ(ierr, 0);
  EXPECT_EQ(lines(kLp), (std::vector<std::string>{
                            "0**WARNING** in QDKDAT (45) Unknown error number given",
                            "0**ERROR** in A_NAME_LONGER_TH(45) Unknown error number given",
                            "  plain line",
                            "0**WARNING** in QDKDAT ( 8) Date field starts with a bad character.",
                        }));

  // The third class prints only when IWHERE <= 1 and MODWRN != 0 at initialisation.
  modctl_.IWHERE = 2;
  qdlerr("I", "", 0, ierr);
  qdlerr("X", "QDKDAT", 16, ierr);
  EXPECT_EQ(ierr, 1);
  qdlerr("W", "QDKDAT", 16, ierr);
  EXPECT_EQ(lines(kLp), (std::vector<std::string>{"0**WARNING** in QDKDAT (16) Given time zone code is invalid."}));

  // A print unit outside 0..99 leaves every class without a unit.
  uiox_.LP = 100;
  qdlerr("I", "", 0, ierr);
  qdlerr("W", "QDKDAT", 2, ierr);
  EXPECT_EQ(ierr, 1);
  uiox_.LP = kLp;
  qdlerr("M", "still no unit", 0, ierr);
  EXPECT_TRUE(lines(kLp).empty());
}

TEST_F(Dates, WarningsCountAsModelRunNotesExceptThroughTheCardFrontEnd) {
  where_.OPNAME[0] = word("FLOW");
  where_.OPNAME[1] = word("OP");
  where_.IOPNUM = 3;
  errdat_.NWARN = 0;
  toterz_.NWARNT = 0;
  const char* card = "0115/2007";
  for (int c = 0; c < 80; ++c) ufreei_.IBUF[c] = word(c < 9 ? std::string(1, card[c]).c_str() : " ");
  std::array<std::int32_t, 7> itbuf{};
  std::int32_t ierr = 0;
  qdkdat(1, 9, itbuf, ierr);
  EXPECT_EQ(ierr, 1);
  EXPECT_EQ(errdat_.NWARN, 0);
  EXPECT_EQ(where_.IOPNUM, 3);
  EXPECT_EQ(where_.OPNAME[0], word("FLOW"));
  EXPECT_EQ(where_.OPNAME[1], word("OP"));
  qdldat(card, itbuf, ierr);
  EXPECT_EQ(errdat_.NWARN, 1);
  where_.OPNAME[0] = where_.OPNAME[1] = word(" ");
  toterz_ = {};
  killcd_ = {};
}

TEST_F(Dates, CardFrontEndTellsDatesFromOtherFields) {
  const std::string card = "* 0115  AB12 1A  * #3 12 LASTPP24X";
  for (int c = 0; c < 80; ++c) {
    const char ch = c < static_cast<int>(card.size()) ? card[static_cast<std::size_t>(c)] : ' ';
    ufreei_.IBUF[c] = word(std::string(1, ch).c_str());
  }
  struct Cols {
    std::int32_t isx, iex;
    bool parsed;
    std::int32_t ierr;
  };
  const Cols cases[] = {
      {3, 6, true, 0},     // 0115
      {9, 12, false, 0},   // AB12
      {14, 15, false, 0},  // 1A
      {18, 18, true, 0},   // *
      {20, 21, true, 1},   // #3: does not divide 24
      {23, 24, true, 1},   // 12: too short
      {26, 34, false, 0},  // LASTPP24X is not the keyword
      {0, 200, true, 1},   // clamped to 1..80: "*" and 19 more columns, too long
      {6, 3, false, 0},    // no columns
      {1, 0, false, 0},    // no columns, though column 1 would make a date
  };
  for (const auto& c : cases) {
    std::array<std::int32_t, 7> itbuf;
    itbuf.fill(S);
    std::int32_t ierr = -5;
    qdkdat(c.isx, c.iex, itbuf, ierr);
    EXPECT_EQ(ierr, c.ierr) << c.isx;
    EXPECT_EQ(itbuf[6] == 0, c.parsed) << c.isx;  // word 7 is cleared by the parser
  }
}

TEST_F(Dates, DebugLinesFollowTokenThresholds) {
  for (int c = 0; c < 80; ++c) ufreei_.IBUF[c] = word(c >= 2 && c < 6 ? std::string(1, "0115"[c - 2]).c_str() : " ");
  setenv("IQDLDB", "1", 1);
  setenv("IQDLTR", "1", 1);
  qdldbg("I", 0, "");
  EXPECT_EQ(udebug_.IQDLDB, 1);
  std::array<std::int32_t, 7> itbuf;
  itbuf.fill(S);
  std::int32_t ierr;
  qdkdat(3, 6, itbuf, ierr);
  EXPECT_EQ(lines(kDebug), (std::vector<std::string>{
                               " IN QDKDAT - IS=  3  IE=  6  IBUF=0115",
                               " EXIT QDKDAT - IERR= 0  ITBUF=     777    1   15 2007   -1       0",
                           }));
  qdkdat(1, 0, itbuf, ierr);  // no columns: the values as given, the buffer left alone
  EXPECT_EQ(lines(kDebug), (std::vector<std::string>{
                               " IN QDKDAT - IS=  1  IE=  0  IBUF=",
                               " EXIT QDKDAT - IERR= 0  ITBUF=     777    1   15 2007   -1       0",
                           }));

  // Thresholds are inverse levels: a higher token prints fewer lines.
  struct Case {
    const char* token;  // nullptr: unset
    std::int32_t preset, lvl;
    bool printed;
    std::int32_t member;
  };
  const Case cases[] = {
      {"3", 0, 1, false, 3}, {"3", 0, 3, true, 3},   {"0", 5, 98, false, 0}, {"0", 5, 99, true, 0},
      {nullptr, 2, 2, true, 2}, {"abc", 4, 4, true, 4}, {"-1", 0, 98, false, -1}, {"99", 0, 98, false, 99},
  };
  for (const auto& c : cases) {
    udebug_.IQDLDB = c.preset;
    if (c.token) {
      setenv("IQDLDB", c.token, 1);
    } else {
      unsetenv("IQDLDB");
    }
    qdldbg("I", 0, "");
    qdldbg("D", c.lvl, "debug line   ");
    EXPECT_EQ(udebug_.IQDLDB, c.member) << (c.token ? c.token : "unset");
    EXPECT_EQ(lines(kDebug), c.printed ? std::vector<std::string>{"debug line"} : std::vector<std::string>{})
        << (c.token ? c.token : "unset") << " " << c.lvl;
  }
  setenv("IQDLDB", "1", 1);
  qdldbg("I", 0, "");
  qdldbg("-", 0, "");
  qdldbg("D", 5, "off");
  qdldbg("+", 0, "");
  qdldbg("T", 1, "trace");
  EXPECT_EQ(lines(kDebug), std::vector<std::string>{"trace"});
}

TEST_F(Dates, ZoneTable) {
  struct Case {
    const char* code;
    std::int32_t hours, status;
  };
  const Case cases[] = {{"EDT", 4, 0}, {"EST", 5, 0}, {"NST", 11, 0}, {"Z", 0, 0},
                        {"INTL", 100, 0}, {"9999", 100, 0}, {"ZZZ", 0, 1}, {"est", 0, 1}};
  for (const auto& c : cases) {
    std::int32_t itzc = -1, istat = -1;
    qdkdtc(word(c.code), itzc, istat);
    EXPECT_EQ(itzc, c.hours) << c.code;
    EXPECT_EQ(istat, c.status) << c.code;
  }
  udebug_.IQDLTR = 2;
  std::int32_t itzc, istat;
  qdkdtc(word("PST"), itzc, istat);
  EXPECT_EQ(lines(kDebug), std::vector<std::string>{" EXIT QDKDTC - ISTAT= 0 ITZC=   8"});
}

TEST_F(Dates, DaylightSavingByTheRuleOfTheYear) {
  struct Case {
    std::int32_t year, month, day, hhmm, want;
  };
  // Sundays from Python's calendar.
  const Case cases[] = {
      {2007, 3, 11, 159, 0},  {2007, 3, 11, 200, 1},  {2007, 11, 4, 129, 1}, {2007, 11, 4, 130, 0},
      {2007, 3, 10, 2359, 0}, {2007, 3, 15, 0, 1},    {2007, 7, 1, 0, 1},    {2007, 1, 15, 1200, 0},
      {2006, 4, 2, 200, 1},   {2006, 4, 2, 159, 0},   {2006, 10, 29, 129, 1}, {2006, 10, 29, 130, 0},
      {2006, 3, 20, 1200, 0}, {2006, 11, 1, 1200, 0}, {2000, 4, 2, 200, 1},  {2000, 10, 29, 129, 1},
      {2070, 3, 9, 200, 1},   {2070, 3, 9, 159, 0},   {2070, 11, 2, 129, 1}, {2070, 11, 2, 130, 0},
      // Outside 2000-2070: the rule in force that year.
      {2071, 3, 8, 200, 1},   {2071, 11, 1, 129, 1},  {2080, 3, 10, 159, 0}, {2080, 3, 10, 200, 1},
      {1995, 4, 2, 200, 1},   {1995, 4, 2, 159, 0},   {1980, 4, 20, 1200, 0}, {1980, 4, 27, 200, 1},
      {1980, 10, 26, 129, 1}, {1974, 1, 6, 200, 1},   {1974, 1, 5, 1200, 0}, {1960, 7, 1, 1200, 0},
  };
  for (const auto& c : cases) {
    std::array<std::int32_t, 6> date = {c.year, 0, c.month, c.day, c.hhmm, 0};
    std::int32_t dls = -1;
    qdkdls(0, date, dls);
    EXPECT_EQ(dls, c.want) << c.year << "-" << c.month << "-" << c.day << " " << c.hhmm;
  }
  EXPECT_TRUE(lines(kDebug).empty());

  // Clock zone "Z": never daylight time, and the date is neither read nor filled.
  hdflts_.CLKZON = word("Z");
  std::array<std::int32_t, 6> date = {2007, 0, 7, 1, 1200, 0};
  std::int32_t dls = -1;
  qdkdls(1, date, dls);
  EXPECT_EQ(dls, 0);
  EXPECT_EQ(date, (std::array<std::int32_t, 6>{2007, 0, 7, 1, 1200, 0}));

  // An unknown clock zone is reported and counts as "E"; trace and debug lines.
  hdflts_.CLKZON = word("Q");
  udebug_.IQDLTR = 1;
  udebug_.IQDLDB = 1;
  qdkdls(0, date, dls);
  EXPECT_EQ(dls, 1);
  EXPECT_EQ(lines(kDebug), (std::vector<std::string>{
                               " ENTER QDKDLS",
                               " IN QDKDLS - Valid Time Zone NOT FOUND, using E",
                               " IN QDKDLS - IMO=           7  IDA=           1  IYR=        2007  IHM=        1200",
                               " EXIT QDKDLS - ICKDLS=           1",
                           }));
}

}  // namespace
