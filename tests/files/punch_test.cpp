// Punched cards: fields typed, trimmed, quoted and placed on 80-column
// cards with continuation cards, the track-allocation job-control cards, and
// a whole deck compared with its expected file.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "files/punch.hpp"
#include "platform/uio.hpp"
#include "support/capture.hpp"
#include "support/child.hpp"
#include "support/files.hpp"
#include "support/page_state.hpp"
#include "volmar/punch.h"
#include "volmar/records.h"

using volmar::FixedText;
using namespace volmar::files;

namespace {

class Punch : public testing::Test {
 protected:
  void SetUp() override {
    volmar_test::reset_page_state();
    ufreex_.ICDSTP = 72;
    card_.fill(' ');
    out_.open(kUnit);
  }
  std::vector<std::string> deck() { return out_.lines(kUnit); }
  // Appends one field through the Fortran entry.
  std::int32_t put(const std::string& field, std::int32_t itype, std::int32_t nspace = 0, std::int32_t ncheck = 0) {
    std::int32_t unit = kUnit, lchar = static_cast<std::int32_t>(field.size()), lnum = 0, istat = -9;
    utocrd_(&unit, &npos_, field.data(), &lchar, &nspace, card_.data(), &itype, &ncheck, &lnum, &istat,
            field.size(), card_.size());
    return istat;
  }
  std::string card() const { return {card_.data(), card_.size()}; }

  static constexpr std::int32_t kUnit = 7;  // UIOX.ICDPUN
  volmar_test::Printout out_;
  std::array<char, 80> card_{};
  std::int32_t npos_ = 1;
};

TEST_F(Punch, FieldsAreTrimmedTypedAndQuoted) {
  struct Case {
    std::int32_t itype;
    const char* field;
    const char* placed;
  };
  const Case cases[] = {
      {2, "0.500", ".5"},           // zeros that are not significant go
      {2, "1.0", "1."},
      {2, "0.0", "0."},             // "." alone becomes "0."
      {2, "-0.50", "-0.5"},
      {2, " 0.250  ", ".25"},
      {2, "100", "100"},            // trailing zeros of a whole number stay
      {0, "100", "100"},            // determined an integer
      {0, "1.0e10", "1.0e10"},      // an exponent stays whole
      {0, "10/20", "10/20"},        // text that is no number keeps its zeros
      {2, "1.50E3", "1.50E3"},      // an upper-case letter: no zero trimming
      {2, "007.50", "7.5"},
      {1, ".", "0."},
      {3, ".", "."},
      {3, "A B", "'A B'"},
      {3, "A,B", "'A,B'"},
      {3, " A ", "A"},              // one character kept: never quoted
      {3, "   ", "'   '"},          // a blank field keeps its columns and is quoted
      {-1, "   ", "   "},
      {-1, "F001 DD SPACE=", "F001 DD SPACE="},
      {4, " a b,c ", "a b,c"},      // as is: only the blanks at the ends go
      {0, "X Y", "'X Y'"},          // determined text is quoted
      {5, "0.10", ".1"},            // any other type is determined (a real here)
  };
  for (const auto& c : cases) {
    card_.fill(' ');
    npos_ = 1;
    EXPECT_EQ(put(c.field, c.itype), 0) << c.field;
    const std::string placed = c.placed;
    EXPECT_EQ(card(), placed + std::string(80 - placed.size(), ' ')) << c.itype << " " << c.field;
    EXPECT_EQ(npos_, 1 + static_cast<std::int32_t>(placed.size())) << c.field;
  }
  EXPECT_TRUE(deck().empty());
}

TEST_F(Punch, FieldsThatDoNotFitStartAContinuationCard) {
  npos_ = 71;  // a card filled to column 70
  EXPECT_EQ(put("X", 3), 0);
  EXPECT_EQ(npos_, 72);
  EXPECT_EQ(card()[70], 'X');
  EXPECT_EQ(put("Y", 3), 0);  // 72 + 1 passes column 72
  EXPECT_EQ(card(), "     Y" + std::string(74, ' '));
  EXPECT_EQ(npos_, 7);

  // Blanks after the field count; so do NCHECK columns that must stay free.
  npos_ = 68;
  EXPECT_EQ(put("AB", 3, 2), 0);  // 68 + 2 + 2 = 72
  EXPECT_EQ(npos_, 72);
  npos_ = 65;
  EXPECT_EQ(put("Z", 3, 0, 10), 0);  // 65 + 10 > 72: punched before even one column
  EXPECT_EQ(npos_, 7);
  EXPECT_EQ(card(), "     Z" + std::string(74, ' '));

  const std::vector<std::string> want = {std::string(70, ' ') + "X", std::string(5, ' ') + "Y" +
                                                                          std::string(61, ' ') + "AB"};
  EXPECT_EQ(deck(), want);
}

TEST_F(Punch, FieldsLongerThanTheWorkFieldAreRefused) {
  const std::string longest(72, 'L'), too_long(73, 'L'), widest(71, 'W');
  EXPECT_EQ(put(too_long, -1), 1);
  EXPECT_EQ(card(), std::string(80, ' '));
  EXPECT_EQ(npos_, 1);
  // 71 characters with a blank would need 73 columns quoted.
  EXPECT_EQ(put("A " + std::string(69, 'B'), 3), 1);
  EXPECT_EQ(npos_, 1);
  EXPECT_EQ(put(widest, -1), 0);  // the last usable column is 71
  EXPECT_EQ(card(), widest + std::string(9, ' '));
  EXPECT_EQ(npos_, 72);
  card_.fill(' ');
  npos_ = 1;
  EXPECT_EQ(put(longest, -1), 0);  // fits the work field, but only a continuation card
  EXPECT_EQ(card(), "     " + longest + "   ");
  EXPECT_EQ(npos_, 78);
  EXPECT_EQ(deck(), std::vector<std::string>{""});
}

TEST_F(Punch, TrackAllocationCards) {
  const std::int32_t unit = kUnit, ndstrk = 3;
  const std::int32_t tracks[] = {25, 0, 10};
  std::int32_t nabstr = 0;
  upntrk_(&unit, &ndstrk, tracks, &nabstr);
  EXPECT_EQ(nabstr, 35);

  // Two-digit dataset numbers replace the "0"; three digits keep it; negative
  // and oversized numbers as the 8-column form writes them.
  std::vector<std::int32_t> many(100, 0);
  many[11] = -4;
  many[99] = 123456789;
  nabstr = 100;
  upntrk(kUnit, many, nabstr);
  EXPECT_EQ(nabstr, 100 - 4 + 123456789);

  const std::vector<std::string> want = {
      "//     F01=25,",
      "//     F03=10,",
      "//FS5FCRT.FT01F001 DD SPACE=(ABSTR,(25,0))",
      "//FS5FCRT.FT03F001 DD SPACE=(ABSTR,(10,25))",
      "//     F12=-4,",
      "//     F0100=********,",
      "//FS5FCRT.FT12F001 DD SPACE=(ABSTR,(-4,100))",
      "//FS5FCRT.FT0100F001 DD SPACE=(ABSTR,(********,96))",
  };
  EXPECT_EQ(deck(), want);
}

TEST_F(Punch, ADeckOnThePunchUnitMatchesItsExpectedFile) {
  EXPECT_EQ(put("STATION", 3, 1), 0);
  EXPECT_EQ(put("A B", 3, 1), 0);
  EXPECT_EQ(put("0.500", 2, 1), 0);
  EXPECT_EQ(put("100", 0, 1), 0);
  for (int i = 1; i <= 10; ++i) EXPECT_EQ(put("FIELD" + std::string(i < 10 ? "0" : "") + std::to_string(i), 3, 1), 0);
  upncrd(kUnit, FixedText(card_));
  EXPECT_EQ(card(), std::string(80, ' '));
  std::vector<std::int32_t> tracks = {25, 0, 10};
  std::int32_t nabstr = 0;
  upntrk(kUnit, tracks, nabstr);

  // A punch on ICDPUN gets no page headers: the file holds the cards only.
  EXPECT_EQ(deck(), volmar_test::read_lines(std::string(VOLMAR_TEST_DATA) + "/punched_deck.txt"));
  EXPECT_EQ(upagex_.NPSNLT[kUnit - 1], 6);  // each card counted
}

TEST_F(Punch, ABlankCardIsAnEmptyLineAndCounted) {
  upncrd(kUnit, FixedText(card_));
  card_[0] = 'A';
  card_[1] = '\0';  // a NUL ends the card like a blank
  upncrd(kUnit, FixedText(card_));
  EXPECT_EQ(deck(), (std::vector<std::string>{"", "A"}));
  EXPECT_EQ(upagex_.NPSNLT[kUnit - 1], 2);
}

TEST_F(Punch, TraceLinesOfThePunch) {
  volmar_test::Printout trace;
  trace.open(20);
  ucmdbx_ = {20, 1, 0};
  upncrd(kUnit, FixedText(card_));
  const std::vector<std::string> lines = trace.lines(20);  // the page layer traces its start of page between
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines.front(), " ENTER UPNCRD");
  EXPECT_EQ(lines.back(), " EXIT UPNCRD");
  EXPECT_EQ(upagex_.NPSNLT[20 - 1], 0);  // not counted

  ucmdbx_ = {20, 0, 1};
  trace.open(20);
  card_[0] = 'Q';
  upncrd(kUnit, FixedText(card_));
  EXPECT_EQ(trace.lines(20), std::vector<std::string>{" CARD=Q" + std::string(79, ' ')});
}

TEST(PunchFailure, AFailedCardWriteEndsTheRun) {
  volmar_test::reset_page_state();  // no trace left on by an earlier test: the card is the first write
  volmar_test::Printout out;
  out.open(7);
  const auto r = volmar_test::run_in_child([] {
    uio::inject_fault(uio::Op::Write, 1);
    std::array<char, 80> card;
    card.fill('C');
    upncrd(7, FixedText(card));
    uio::quit(0);  // not reached: the failed write ends the process
  });
  EXPECT_EQ(r.status, 2) << r.err;
  EXPECT_NE(r.err.find("uio: "), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("unit 7"), std::string::npos) << r.err;
}

}  // namespace
