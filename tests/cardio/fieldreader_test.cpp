// The free-format field reader: splitting, typing, repeat factors, quotes,
// comments, continuation, end of input, the NFLD/ISTRT protocol, the card
// echo, the status messages and the result lines.
// Golden message and result lines were rendered with gfortran from the same
// formats; echo lines are laid out by hand (ten ">", two blanks, 72 columns,
// eight columns of tail or card number, two blanks, twenty "<").
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "cardio/fieldreader.hpp"
#include "platform/uio.hpp"
#include "support/capture.hpp"
#include "support/page_state.hpp"
#include "volmar/fieldreader.h"
#include "volmar/records.h"

using namespace volmar::cardio;
using volmar::FixedText;

namespace {

constexpr int kLp = 61;
constexpr int kCd = 62;
constexpr int kTrace = 63;
const volmar_ufreex kInitialFreex = ufreex_;  // the record as the process starts

// One call's results.
struct Got {
  std::int32_t nfld = 0, istrt = 0, length = 0, itype = 0, nrep = 0, integr = 0;
  float real = 0;
  std::int32_t llpar = 0, lrpar = 0, lask = 0, latsgn = 0, lamps = 0, lequal = 0, istat = 0;
  std::string chr;  // CHAR without trailing blanks
};

// An expected field. `pos` lists the special characters found, each with its
// position in the text ("(2 )6 *4"); the others are expected at 0.
struct Want {
  const char* chr;
  std::int32_t istrt, length, itype, nrep, istat;
  const char* pos = "";
};

std::int32_t position_in(const char* pos, char c) {
  for (const char* p = pos; *p; ++p)
    if (*p == c && p[1] >= '0' && p[1] <= '9') return std::atoi(p + 1);
  return 0;
}

std::string card(std::string text) {
  text.resize(80, ' ');
  return text;
}

// A card with TEXT in the scanned columns and TAIL from column 73.
std::string card_with_tail(std::string text, const std::string& tail) {
  text.resize(72, ' ');
  return card(text + tail);
}

class FieldReader : public ::testing::Test {
 protected:
  void SetUp() override {
    volmar_test::reset_page_state();
    upagex_.IPSPAG[kLp - 1] = -1;  // no page headers on the print file
    uiox_.LP = kLp;
    uiox_.ICD = kCd;
    ufreex_ = kInitialFreex;
    ufielx_ = {};
    out_.open(kLp);
    nfld_ = 0;
    istrt_ = 0;
  }
  void TearDown() override { uio::reset_for_tests(); }
  // Trace and debug lines of every routine on (to a file of their own) or off:
  // the results must not depend on them.
  void traced(bool on) {
    if (on) out_.open(kTrace);
    ucmdbx_ = on ? volmar_ucmdbx{kTrace, 2, 2} : volmar_ucmdbx{6, 0, 0};
  }

  // Card input on ICD.
  void cards_on_unit(const std::vector<std::string>& cards) {
    const std::string path = out_.path(kCd);
    std::ofstream f(path);
    for (const auto& c : cards) f << c << '\n';
    f.close();
    ASSERT_EQ(uio::open(kCd, uio::OpenSpec{path, uio::Status::Old}), uio::kOk);
  }
  // Card images for ufiel2, 80 columns each.
  void cards_in_array(const std::vector<std::string>& cards) {
    array_.clear();
    for (const auto& c : cards) array_ += card(c);
  }

  // Next field through ufield (from_unit) or ufiel2.
  Got next(bool from_unit, std::int32_t lchar = 20) {
    Got g;
    std::array<char, 80> chr;
    chr.fill('#');
    const FixedText text{chr.data(), chr.size()};
    if (from_unit)
      ufield(nfld_, istrt_, g.length, g.itype, g.nrep, g.integr, g.real, lchar, text, g.llpar, g.lrpar, g.lask,
             g.latsgn, g.lamps, g.lequal, g.istat);
    else
      ufiel2(static_cast<std::int32_t>(array_.size() / 80), array_, nfld_, istrt_, g.length, g.itype, g.nrep,
             g.integr, g.real, lchar, text, g.llpar, g.lrpar, g.lask, g.latsgn, g.lamps, g.lequal, g.istat);
    g.nfld = nfld_;
    g.istrt = istrt_;
    const std::size_t cap = char_capacity(lchar);
    // Nothing is written past the capacity.
    for (std::size_t i = cap; i < chr.size(); ++i) EXPECT_EQ(chr[i], '#') << "column " << i + 1;
    g.chr = std::string(chr.data(), std::min(cap, chr.size()));
    g.chr.erase(g.chr.find_last_not_of(' ') + 1);
    return g;
  }
  // Every field up to end of input.
  std::vector<Got> all(bool from_unit) {
    std::vector<Got> v;
    for (int i = 0; i < 200; ++i) {
      Got g = next(from_unit);
      if (g.istat == 3) break;
      v.push_back(g);
    }
    return v;
  }
  std::vector<std::string> printed() { return out_.lines(kLp); }
  // Printed lines without the error and warning banners (a blank line, a
  // base line and the overprinted banner).
  std::vector<std::string> messages() {
    std::vector<std::string> v;
    for (auto& l : printed())
      if (l != " " && l != "+*** ERROR" && l != "+*** WARNING") v.push_back(l);
    return v;
  }
  std::string icdbuf(std::size_t n = 80) const { return std::string(ufreex_.ICDBUF, n); }

  void expect_field(const Got& g, const Want& w, const std::string& where) {
    EXPECT_EQ(g.chr, w.chr) << where;
    EXPECT_EQ(g.istrt, w.istrt) << where;
    EXPECT_EQ(g.length, w.length) << where;
    EXPECT_EQ(g.itype, w.itype) << where;
    EXPECT_EQ(g.nrep, w.nrep) << where;
    EXPECT_EQ(g.istat, w.istat) << where;
    EXPECT_EQ(g.llpar, position_in(w.pos, '(')) << where;
    EXPECT_EQ(g.lrpar, position_in(w.pos, ')')) << where;
    EXPECT_EQ(g.lask, position_in(w.pos, '*')) << where;
    EXPECT_EQ(g.latsgn, position_in(w.pos, '@')) << where;
    EXPECT_EQ(g.lamps, position_in(w.pos, '&')) << where;
    EXPECT_EQ(g.lequal, position_in(w.pos, '=')) << where;
  }

  volmar_test::Printout out_;
  std::string array_;
  std::int32_t nfld_ = 0, istrt_ = 0;
};

TEST(Ufreex, InitialValues) {
  const volmar_ufreex& r = kInitialFreex;
  EXPECT_EQ(std::string(r.ICDBUF, 100), std::string(100, ' '));
  EXPECT_EQ(r.ICDSTR, 1);
  EXPECT_EQ(r.ICDSTP, 72);
  EXPECT_EQ(r.IPRBLN, 1);
  EXPECT_EQ(r.MAXFLD, 50);
  EXPECT_EQ(r.PFCOMA, 1);
  EXPECT_EQ(r.ICDTMP, 2);
  EXPECT_EQ(r.ICDSPC, 1);
  EXPECT_EQ(r.ICDQTE, 1);
  EXPECT_EQ(r.CMTCHR[0], '$');
  for (std::int32_t v : {r.NFIELD, r.IFTYPE[0], r.IFCNT[49], r.IFSTRT[0], r.IFSTOP[49], r.NRDCRD, r.IPRCRD, r.IPRMPT,
                         r.NPUCRD, r.IPRTCD, r.ICKDAT, r.IOPREP, r.NFLDNQ})
    EXPECT_EQ(v, 0);
}

// ---- one card, field by field ---------------------------------------------------

TEST_F(FieldReader, SplitsTheWorkedExampleCard) {
  cards_in_array({"A,B  'C D',,7*2.5 $ X", "NEXT"});
  Got g = next(false);
  // The split: columns 1-1, 3-3, 6-10, a null field at 12, 13-17, 19-19, 21-21.
  ASSERT_EQ(ufreex_.NFIELD, 7);
  const std::int32_t starts[] = {1, 3, 6, 12, 13, 19, 21}, stops[] = {1, 3, 10, 11, 17, 19, 21};
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(ufreex_.IFSTRT[i], starts[i]) << i;
    EXPECT_EQ(ufreex_.IFSTOP[i], stops[i]) << i;
  }
  EXPECT_EQ(ufreex_.IFSTRT[7], -1);  // unfilled slots
  EXPECT_EQ(ufreex_.IFSTOP[49], -1);
  expect_field(g, {"A", 1, 1, 2, -1, 0}, "A");
  EXPECT_EQ(ufreex_.IFTYPE[0], 2);
  EXPECT_EQ(ufreex_.IFTYPE[1], -1);  // not returned yet
  expect_field(next(false), {"B", 3, 1, 2, -1, 0}, "B");
  expect_field(next(false), {"C D", 6, 3, 2, -1, 0}, "C D");
  expect_field(next(false), {"", 12, 0, -1, -1, 1}, "null");
  expect_field(next(false), {"7*2.5", 13, 5, 2, 7, 0, "*2"}, "7*2.5");
  // The "$" field ends the card: the next call returns field 1 of the next card.
  g = next(false);
  expect_field(g, {"NEXT", 1, 4, 2, -1, 0}, "NEXT");
  EXPECT_EQ(g.nfld, 1);
  EXPECT_EQ(ufreex_.NRDCRD, 2);
}

// Where the split puts a card's fields near its last scanned column (72): a
// field ending there, a trailing comma, an unclosed quote (it runs to column
// 72 over the blanks), and a card of blanks after its one field.
TEST_F(FieldReader, SplitBoundsAtTheLastScannedColumn) {
  struct Case {
    std::string card;
    std::vector<std::pair<std::int32_t, std::int32_t>> fields;  // IFSTRT, IFSTOP
    std::int32_t nfldnq;
  };
  const Case cases[] = {
      {std::string(69, ' ') + "XYZ", {{70, 72}}, 0},
      {std::string(69, ' ') + "XYZ" + "OVER", {{70, 72}}, 0},
      {"A,", {{1, 1}}, 0},
      {"A,,", {{1, 1}, {3, 2}}, 0},
      {"A 'BC", {{1, 1}, {3, 72}}, 2},
      {"A 'B''", {{1, 1}, {3, 72}}, 2},
      {"  AB" + std::string(60, ' '), {{3, 4}}, 0},
  };
  for (const auto& c : cases) {
    ufreex_ = kInitialFreex;
    ufreex_.ICDQTE = 0;
    nfld_ = istrt_ = 0;
    cards_in_array({c.card});
    next(false);
    ASSERT_EQ(ufreex_.NFIELD, static_cast<std::int32_t>(c.fields.size())) << c.card;
    for (std::size_t i = 0; i < c.fields.size(); ++i) {
      EXPECT_EQ(ufreex_.IFSTRT[i], c.fields[i].first) << c.card << " field " << i + 1;
      EXPECT_EQ(ufreex_.IFSTOP[i], c.fields[i].second) << c.card << " field " << i + 1;
    }
    EXPECT_EQ(ufreex_.IFSTRT[c.fields.size()], -1) << c.card;
    EXPECT_EQ(ufreex_.NFLDNQ, c.nfldnq) << c.card;
  }
}

TEST_F(FieldReader, FieldsOfSingleCards) {
  struct Case {
    const char* card;
    std::vector<Want> fields;
  };
  const Case cases[] = {
      {"1,,3", {{"1", 1, 1, 0, -1, 0}, {"", 3, 0, -1, -1, 1}, {"3", 4, 1, 0, -1, 0}}},
      {"1, ,3", {{"1", 1, 1, 0, -1, 0}, {"", 4, 0, -1, -1, 1}, {"3", 5, 1, 0, -1, 0}}},
      {"1 ,3", {{"1", 1, 1, 0, -1, 0}, {"3", 4, 1, 0, -1, 0}}},
      {"1, 3", {{"1", 1, 1, 0, -1, 0}, {"3", 4, 1, 0, -1, 0}}},
      {",5", {{"", 1, 0, -1, -1, 1}, {"5", 2, 1, 0, -1, 0}}},  // the comma flag starts true
      {"'A B,C'", {{"A B,C", 1, 5, 2, -1, 0}}},
      {"'IT''S' X", {{"IT'S", 1, 4, 2, -1, 0}, {"X", 9, 1, 2, -1, 0}}},
      {"'' Z", {{"", 1, 0, -1, -1, 1}, {"Z", 4, 1, 2, -1, 0}}},
      {"'12'", {{"12", 1, 2, 0, -1, 0}}},  // quotes do not force the character type
      {"'AB'X,Y", {{"AB", 1, 2, 2, -1, 0}, {"Y", 7, 1, 2, -1, 0}}},  // the X after the quote is consumed
      {"3*1.5", {{"3*1.5", 1, 5, 2, 3, 0, "*2"}}},
      {"*5", {{"*5", 1, 2, 2, 1, 0, "*1"}}},
      {"X*5", {{"X*5", 1, 3, 2, -1, 4, "*2"}}},
      {"A(2*3)", {{"A(2*3)", 1, 6, 2, 2, 0, "(2 )6 *4"}}},
      {"3*(5)", {{"3*(5)", 1, 5, 2, 1, 0, "(3 )5 *2"}}},
      {"3*'A B'", {{"A B", 1, 3, 2, 3, 0, "*2"}}},
      {"3*''", {{"", 1, 0, -1, 3, 2, "*2"}}},
      {"0*5", {{"0*5", 1, 3, 2, 0, 0, "*2"}}},
      {"A(B)=C*D", {{"A(B)=C*D", 1, 8, 2, -1, 4, "(2 )4 *7 =5"}}},
      {"A&B X@Y", {{"A&B", 1, 3, 2, -1, 0, "&2"}, {"X@Y", 5, 3, 2, -1, 0, "@2"}}},
      {"A $B C", {{"A", 1, 1, 2, -1, 0}}},
      {"A,$B C", {{"A", 1, 1, 2, -1, 0}}},
      {"'$'", {}},  // the comment test looks at the text without its quotes
      {"A 'BC", {{"A", 1, 1, 2, -1, 0}, {"", 3, 70, -1, -1, 6}}},  // runs to column 72
  };
  for (bool trace : {false, true})
    for (const auto& c : cases) {
      SetUp();
      traced(trace);
      ufreex_.ICDQTE = 0;  // the unclosed quote's report is tested on its own
      cards_in_array({c.card});
      const auto got = all(false);
      const std::string where = std::string(c.card) + (trace ? " (traced)" : "");
      ASSERT_EQ(got.size(), c.fields.size()) << where;
      for (std::size_t i = 0; i < got.size(); ++i)
        expect_field(got[i], c.fields[i], where + " field " + std::to_string(i + 1));
      TearDown();
    }
}

TEST_F(FieldReader, TypesAndValues) {
  struct Case {
    const char* card;
    std::int32_t ioprep, itype, integr;
    float real;
    const char* chr;
  };
  const Case cases[] = {
      {"-12", 0, 0, -12, -12.0f, "-12"},
      {"1.5", 0, 1, 0, 1.5f, "1.5"},
      {"ABC", 0, 2, 0, 0.0f, "ABC"},
      {"'1 2'", 0, 0, 12, 102.0f, "1 2"},  // blanks: ignored as integer, zeros as real
      {"12345678901", 0, 1, 0, 12345678901.0f, "12345678901"},  // too large for an integer
      {"3*1.5", 1, 1, 0, 1.5f, "3*1.5"},  // IOPREP 1 converts the text after "*"
      {"3*15", 1, 0, 15, 15.0f, "3*15"},
      {"3*15", 0, 2, 0, 0.0f, "3*15"},
      {"A(2*3)", 1, 2, 0, 0.0f, "A(2*3)"},  // the text after "*" is "3)"
      {"0-5", 0, 0, -5, -5.0f, "0-5"},       // a sign after leading zeros moves to the front
      {"-2.5E", 0, 2, 0, 0.0f, "-2.5E"},     // a letter makes it text
      {"1.2.3", 0, 2, 0, 0.0f, "1.2.3"},     // two points: no number
  };
  for (bool trace : {false, true})
    for (const auto& c : cases) {
      SetUp();
      traced(trace);
      ufreex_.IOPREP = c.ioprep;
      cards_in_array({c.card});
      Got g = next(false);
      const std::string where = std::string(c.card) + (trace ? " (traced)" : "");
      EXPECT_EQ(g.itype, c.itype) << where;
      EXPECT_EQ(g.integr, c.integr) << where;
      EXPECT_FLOAT_EQ(g.real, c.real) << where;
      EXPECT_EQ(g.chr, c.chr) << where;
      EXPECT_EQ(g.istat, 0) << where;
      TearDown();
    }
}

// The real of an integer field, bit for bit: nearest float, and the sign of
// a negative zero, traced or not.
TEST_F(FieldReader, RealOfAnIntegerFieldIsExact) {
  struct Case {
    const char* card;
    std::int32_t integr;
    float real;
  };
  const Case cases[] = {
      {"-0", 0, -0.0f},  {"-000", 0, -0.0f},   {"+0", 0, 0.0f},
      {"00-0", 0, -0.0f}, {"16777217", 16777217, 16777216.0f}, {"2147483647", 2147483647, 2147483648.0f},
      {"-16777219", -16777219, -16777220.0f}, {"+7", 7, 7.0f},
  };
  for (bool trace : {false, true})
    for (const auto& c : cases) {
      SetUp();
      traced(trace);
      cards_in_array({c.card});
      Got g = next(false);
      const std::string where = std::string(c.card) + (trace ? " (traced)" : "");
      EXPECT_EQ(g.itype, 0) << where;
      EXPECT_EQ(g.integr, c.integr) << where;
      EXPECT_EQ(std::bit_cast<std::uint32_t>(g.real), std::bit_cast<std::uint32_t>(c.real)) << where << " " << g.real;
      TearDown();
    }
}

// One variable passed for two positions ends with the one stored last, in
// the order LAMPS, LATSGN, LLPAR, LRPAR, LEQUAL, LASK, traced or not.
TEST_F(FieldReader, PositionsSharingOneVariableEndWithTheLastStored) {
  enum Position { kLlpar, kLrpar, kLask, kLatsgn, kLamps, kLequal };  // argument order
  struct Case {
    const char* card;
    Position a, b;
    std::int32_t shared, length;
  };
  const Case cases[] = {
      {"(A)", kLlpar, kLrpar, 3, 3}, {"A)(", kLlpar, kLrpar, 2, 3}, {"A=B", kLamps, kLequal, 2, 3},
      {"A&B", kLamps, kLequal, 0, 3}, {"&=", kLamps, kLequal, 2, 2},
  };
  for (bool from_unit : {false, true})
    for (bool trace : {false, true})
      for (const auto& c : cases) {
        SetUp();
        traced(trace);
        if (from_unit)
          cards_on_unit({c.card});
        else
          cards_in_array({c.card});
        std::int32_t length = 0, itype = 0, nrep = 0, integr = 0, istat = 0, shared = -9;
        std::array<std::int32_t, 6> own{};
        std::array<std::int32_t*, 6> p{};
        for (std::size_t i = 0; i < p.size(); ++i) p[i] = &own[i];
        p[c.a] = p[c.b] = &shared;
        float real = 0;
        std::array<char, 80> chr;
        const FixedText text{chr.data(), chr.size()};
        if (from_unit)
          ufield(nfld_, istrt_, length, itype, nrep, integr, real, -80, text, *p[0], *p[1], *p[2], *p[3], *p[4],
                 *p[5], istat);
        else
          ufiel2(1, array_, nfld_, istrt_, length, itype, nrep, integr, real, -80, text, *p[0], *p[1], *p[2], *p[3],
                 *p[4], *p[5], istat);
        const std::string where = std::string(c.card) + (from_unit ? " (unit)" : "") + (trace ? " (traced)" : "");
        EXPECT_EQ(shared, c.shared) << where;
        EXPECT_EQ(length, c.length) << where;
        EXPECT_EQ(itype, 2) << where;
        EXPECT_EQ(istat, 0) << where;
        TearDown();
      }
}

TEST_F(FieldReader, CapacityOfChar) {
  struct Case {
    std::int32_t lchar;
    const char* card;
    std::int32_t istat, itype, integr;
    const char* chr;
  };
  const Case cases[] = {
      {1, "ABCDE", 2, -1, 0, ""},        // does not fit: CHAR stays blank
      {1, "12345", 2, 0, 12345, ""},     // still typed and converted
      {1, "ABCD", 0, 2, 0, "ABCD"},
      {-3, "ABC", 0, 2, 0, "ABC"},
      {-3, "ABCD", 2, -1, 0, ""},
      {0, "A", 2, -1, 0, ""},
      {2, "'AB  '", 0, 2, 0, "AB"},      // trailing blanks of the text do not count
  };
  for (const auto& c : cases) {
    SetUp();
    cards_in_array({c.card});
    Got g = next(false, c.lchar);
    EXPECT_EQ(g.istat, c.istat) << c.card << " LCHAR " << c.lchar;
    EXPECT_EQ(g.itype, c.itype) << c.card << " LCHAR " << c.lchar;
    EXPECT_EQ(g.integr, c.integr) << c.card;
    EXPECT_EQ(g.chr, c.chr) << c.card;
    TearDown();
  }
}

// ---- several cards ---------------------------------------------------------------------

TEST_F(FieldReader, CommaFlagCommentsAndContinuationAcrossCards) {
  struct Case {
    std::vector<std::string> cards;
    std::vector<std::string> fields;  // texts, "-" for a null field
    std::vector<std::int32_t> nflds;
  };
  const Case cases[] = {
      {{"7", ",5"}, {"7", "5"}, {1, 1}},      // a card ending without a comma: the comma is dropped
      {{"1,", ",3"}, {"1", "-", "3"}, {1, 1, 2}},
      {{"A,", "", ",B"}, {"A", "-", "B"}, {1, 1, 2}},  // a blank card leaves the flag alone
      {{"A $B", "C"}, {"A", "C"}, {1, 1}},
      {{"$ NOTE", "D"}, {"D"}, {1}},
      {{"A &", "B"}, {"A", "B"}, {1, 1}},
      {{"A&B"}, {"A&B"}, {1}},
      {{"", "", "E F"}, {"E", "F"}, {1, 2}},
      {{"&"}, {}, {}},
      {{"'&'", "B"}, {"B"}, {1}},  // the continuation test looks at the text without its quotes
  };
  for (const auto& c : cases) {
    SetUp();
    cards_in_array(c.cards);
    std::vector<std::string> texts;
    std::vector<std::int32_t> nflds;
    for (const auto& g : all(false)) {
      texts.push_back(g.istat == 1 ? "-" : g.chr);
      nflds.push_back(g.nfld);
    }
    EXPECT_EQ(texts, c.fields) << c.cards[0];
    EXPECT_EQ(nflds, c.nflds) << c.cards[0];
    EXPECT_EQ(ufreex_.NRDCRD, static_cast<std::int32_t>(c.cards.size()));
    TearDown();
  }
}

TEST_F(FieldReader, EndOfInputOnTheCardUnit) {
  cards_on_unit({"A"});
  expect_field(next(true), {"A", 1, 1, 2, -1, 0}, "A");
  Got g = next(true);
  EXPECT_EQ(g.istat, 3);
  EXPECT_EQ(g.nfld, -1);
  EXPECT_EQ(g.istrt, -2);
  EXPECT_EQ(g.itype, -1);
  EXPECT_EQ(g.length, 0);
  EXPECT_EQ(ufreex_.NRDCRD, 1);
  EXPECT_EQ(icdbuf(), card("@STOP"));
  g = next(true);
  expect_field(g, {"@STOP", 1, 5, 2, -1, 0, "@1"}, "@STOP");
  EXPECT_EQ(g.nfld, 1);
  // End of input is no state: the next request tries again.
  EXPECT_EQ(next(true).istat, 3);
  EXPECT_EQ(ufreex_.NRDCRD, 1);
}

TEST_F(FieldReader, EndOfInputOfACardArray) {
  cards_in_array({"A B", "C"});
  auto got = all(false);
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[2].chr, "C");
  EXPECT_EQ(ufreex_.NRDCRD, 2);
  EXPECT_EQ(next(false).chr, "@STOP");
  EXPECT_EQ(next(false).istat, 3);
  // A new array: the caller sets NRDCRD back to 0.
  cards_in_array({"D"});
  ufreex_.NRDCRD = 0;
  nfld_ = 0;
  EXPECT_EQ(next(false).chr, "D");
  // A counter outside the array never indexes it.
  ufreex_.NRDCRD = -5;
  nfld_ = 0;
  EXPECT_EQ(next(false).chr, "D");
  ufreex_.NRDCRD = 7;
  nfld_ = 0;
  EXPECT_EQ(next(false).istat, 3);
  EXPECT_EQ(ufreex_.NRDCRD, 7);
  // End of input leaves the counter alone, also one below 0.
  cards_in_array({});
  ufreex_.NRDCRD = -5;
  nfld_ = 0;
  EXPECT_EQ(next(false).istat, 3);
  EXPECT_EQ(ufreex_.NRDCRD, -5);
}

TEST_F(FieldReader, ReturnAgainSplitAgainAndNoRead) {
  cards_in_array({"'IT''S' B", "NEXT"});
  Got g = next(false);
  EXPECT_EQ(g.chr, "IT'S");
  // The field again: the card still holds its doubled quote.
  istrt_ = -1;
  g = next(false);
  EXPECT_EQ(g.chr, "IT'S");
  EXPECT_EQ(g.length, 4);
  EXPECT_EQ(g.nfld, 1);
  EXPECT_EQ(icdbuf(10), "'IT''S' B ");
  // Split again from field 1.
  nfld_ = -1;
  g = next(false);
  EXPECT_EQ(g.chr, "IT'S");
  EXPECT_EQ(g.istat, 0);
  EXPECT_EQ(g.nfld, 1);
  EXPECT_EQ(next(false).chr, "B");
  // No-read mode with the card used up: nothing is read.
  istrt_ = -2;
  g = next(false);
  EXPECT_EQ(g.istrt, -2);
  EXPECT_EQ(g.istat, 0);
  EXPECT_EQ(g.nfld, 2);
  EXPECT_EQ(ufreex_.NRDCRD, 1);
  // NFLD 0 wins over ISTRT -1.
  nfld_ = 0;
  istrt_ = -1;
  EXPECT_EQ(next(false).chr, "NEXT");
  // A field number the card does not have ends the card.
  cards_in_array({"P Q", "R"});
  ufreex_.NRDCRD = 0;
  nfld_ = 0;
  next(false);
  for (std::int32_t bad : {9, -7}) {
    nfld_ = bad;
    istrt_ = -2;
    g = next(false);
    EXPECT_EQ(g.istrt, -2) << bad;
    EXPECT_EQ(ufreex_.NRDCRD, 1) << bad;
  }
  nfld_ = 9;
  istrt_ = 0;
  EXPECT_EQ(next(false).chr, "R");
}

TEST_F(FieldReader, NoReadModeStopsAtCommentAndReturnsContinuation) {
  cards_in_array({"A $B", "C &", "D"});
  next(false);
  istrt_ = -2;
  Got g = next(false);
  EXPECT_EQ(g.istrt, -2);
  EXPECT_EQ(ufreex_.NRDCRD, 1);
  nfld_ = 0;
  next(false);  // C
  istrt_ = -2;
  g = next(false);
  EXPECT_EQ(g.lamps, 1);
  EXPECT_EQ(g.itype, -1);
  EXPECT_EQ(g.istrt, 3);
  EXPECT_EQ(ufreex_.NRDCRD, 2);
}

TEST_F(FieldReader, TextAfterTheScannedColumns) {
  struct Case {
    std::string card;
    const char* first;  // text of the first field returned
    std::int32_t istat;
  };
  const Case cases[] = {
      {card_with_tail("X", "12345678"), "X", 7},
      {card_with_tail("", "12345678") , "Y", 0},  // a blank card gives no 7: the next card's field
      {card_with_tail("A $C", "1"), "A", 0},     // a comment before the tail
      {card_with_tail("A$B", "1"), "A$B", 7},    // "$" inside a field is no comment
      {card_with_tail(",,", "1"), "", 1},        // a null field replaces the 7
      {card_with_tail("ABCDE", "1"), "", 7},     // a text too long for CHAR does not
      {card_with_tail("&", "1"), "Y", 7},        // a card that only continues passes its 7 on
  };
  for (const auto& c : cases) {
    SetUp();
    cards_on_unit({c.card, "Y"});
    Got g = next(true, 1);
    EXPECT_EQ(g.chr, std::string(c.first).substr(0, 4)) << c.card;
    EXPECT_EQ(g.istat, c.istat) << c.card;
    TearDown();
  }
}

TEST_F(FieldReader, MoreFieldsThanTheTableHolds) {
  cards_in_array({std::string(72, ','), "Z"});
  std::vector<Got> got = all(false);
  ASSERT_EQ(got.size(), 51u);  // 50 null fields are kept, the rest of the card is ignored
  EXPECT_EQ(ufreex_.NFIELD, 1);
  EXPECT_EQ(got[49].istat, 1);
  EXPECT_EQ(got[49].istrt, 50);
  EXPECT_EQ(got[50].chr, "Z");

  for (std::int32_t maxfld : {2, 0, 99}) {
    SetUp();
    ufreex_.MAXFLD = maxfld;
    cards_in_array({"A B C", "D"});
    std::vector<std::string> texts;
    for (const auto& g : all(false)) texts.push_back(g.chr);
    const std::vector<std::string> want =
        maxfld == 2 ? std::vector<std::string>{"A", "B", "D"}
                    : maxfld == 0 ? std::vector<std::string>{"A", "D"} : std::vector<std::string>{"A", "B", "C", "D"};
    EXPECT_EQ(texts, want) << "MAXFLD " << maxfld;
    TearDown();
  }
}

TEST_F(FieldReader, DateCheck) {
  struct Case {
    const char* card;
    std::int32_t istat;
    const char* ibuf;  // first columns of IBUF as the date front end reads them
  };
  const Case cases[] = {
      {"0115", 5, "0115"},
      {"ABC", 0, "ABC"},        // no date is no valid date
      {"'0115'", 5, "0115"},    // the text without its quotes
      {"3*0115", 5, "0115"},    // the value after the repeat factor
      {"X*5", 4, ""},           // the date check runs only on status 0
      {"1A", 0, "1A"},
  };
  for (const auto& c : cases) {
    SetUp();
    std::fill(std::begin(ufreei_.IBUF), std::end(ufreei_.IBUF), 0);
    ufreex_.ICKDAT = 1;
    cards_in_array({c.card});
    Got g = next(false);
    EXPECT_EQ(g.istat, c.istat) << c.card;
    if (*c.ibuf) {
      const std::string want = card(c.ibuf);
      for (std::size_t i = 0; i < 80; ++i) {
        char w[4];
        std::memcpy(w, &ufreei_.IBUF[i], 4);
        ASSERT_EQ(std::string(w, 4), std::string(1, want[i]) + "   ") << c.card << " word " << i + 1;
      }
    }
    TearDown();
  }
}

// ---- bad column ranges -----------------------------------------------------------------

TEST_F(FieldReader, BadColumnRangesAreErrorsAndKeepTheTable) {
  std::memcpy(ufreex_.ICDBUF, "A B", 3);
  std::int32_t st = -1;
  uffind(1, 72, st);
  ASSERT_EQ(ufreex_.NFIELD, 2);
  struct Case {
    std::int32_t first, last;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {0, 72, {"+*** ERROR - IN UFFIND - VALUE OF FIRST COLUMN TO BE PROCESSED (  0) IS NOT GREATER THAN ZERO."}},
      {5, -1, {"+*** ERROR - IN UFFIND - VALUE OF LAST COLUMN TO BE PROCESSED ( -1) IS NOT GREATER THAN ZERO."}},
      {0, 0,
       {"+*** ERROR - IN UFFIND - VALUE OF FIRST COLUMN TO BE PROCESSED (  0) IS NOT GREATER THAN ZERO.",
        "+*** ERROR - IN UFFIND - VALUE OF LAST COLUMN TO BE PROCESSED (  0) IS NOT GREATER THAN ZERO."}},
      {10, 5, {"+*** ERROR - IN UFFIND - VALUE OF LAST COLUMN TO BE PROCESSED (  5) IS NOT GREATER THAN FIRST ( 10)."}},
  };
  for (const auto& c : cases) {
    uffind(c.first, c.last, st);
    EXPECT_EQ(ufreex_.NFIELD, 2);
    EXPECT_EQ(ufreex_.IFSTRT[1], 3);
    EXPECT_EQ(messages(), c.lines) << c.first << ".." << c.last;
    out_.open(kLp);
  }
  // A last column past the buffer splits up to column 100.
  std::memcpy(ufreex_.ICDBUF + 97, "XYZ", 3);
  uffind(1, 500, st);
  EXPECT_EQ(ufreex_.NFIELD, 3);
  EXPECT_EQ(ufreex_.IFSTOP[2], 100);
}

TEST_F(FieldReader, FirstColumnZeroRunsThroughTheInput) {
  ufreex_.ICDSTR = 0;
  cards_in_array({"A", "B"});
  Got g = next(false);
  EXPECT_EQ(g.istat, 3);
  EXPECT_EQ(ufreex_.NRDCRD, 2);
  // One error per card and one for the "@STOP" card; a card that yields no
  // field is echoed like a blank card.
  const std::string first_column =
      "+*** ERROR - IN UFFIND - VALUE OF FIRST COLUMN TO BE PROCESSED (  0) IS NOT GREATER THAN ZERO.";
  EXPECT_EQ(messages(),
            (std::vector<std::string>{
                first_column,
                "0>>>>>>>>>>  A                                                                              1  "
                "<<<<<<<<<<<<<<<<<<<<",
                first_column,
                "0>>>>>>>>>>  B                                                                              2  "
                "<<<<<<<<<<<<<<<<<<<<",
                first_column}));
}

TEST(Ufibuf, FirstColumnOfACharacter) {
  const volmar_ufreex saved = ufreex_;
  std::fill(std::begin(ufreex_.ICDBUF), std::end(ufreex_.ICDBUF), ' ');
  std::memcpy(ufreex_.ICDBUF, "AB,CD,", 6);
  ufreex_.ICDBUF[99] = 'Q';
  struct Case {
    const char* ichr;
    std::int32_t first, last, want;
  };
  const Case cases[] = {
      {"C", 1, 72, 4}, {",", 4, 72, 6}, {"C", 1, 3, 0}, {"A", 2, 1, 0},
      {" ", 1, 100, 7}, {"Q", -5, 500, 100}, {"CD", 1, 72, 4},  // one character is looked for
  };
  for (const auto& c : cases) {
    std::int32_t icol = -9;
    ufibuf(c.ichr, c.first, c.last, icol);
    EXPECT_EQ(icol, c.want) << c.ichr << " " << c.first << ".." << c.last;
  }
  ufreex_ = saved;
}

// ---- echo --------------------------------------------------------------------------------

TEST_F(FieldReader, EchoLineLayoutAndSpacing) {
  struct Case {
    std::int32_t nspace;
    std::string card;
    std::int32_t ncard;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {0, "X", 17,
       {" >>>>>>>>>>  X                                                                             17  "
        "<<<<<<<<<<<<<<<<<<<<"}},
      {1, card_with_tail("X", "12345678"), 17,
       {"0>>>>>>>>>>  X                                                                       12345678  "
        "<<<<<<<<<<<<<<<<<<<<"}},
      {0, "X", 0,
       {" >>>>>>>>>>  X                                                                                 "
        "<<<<<<<<<<<<<<<<<<<<"}},
      {3, "X", 17,
       {" ", " ", " ",
        " >>>>>>>>>>  X                                                                             17  "
        "<<<<<<<<<<<<<<<<<<<<"}},
  };
  for (const auto& c : cases) {
    const std::int32_t before = upagex_.NPSNLT[kLp - 1];
    uprcr2(c.nspace, 1, kLp, card(c.card), c.ncard);
    EXPECT_EQ(upagex_.NPSNLT[kLp - 1] - before, c.nspace + 1) << "NSPACE " << c.nspace;
    EXPECT_EQ(printed(), c.lines) << "NSPACE " << c.nspace;
    out_.open(kLp);
  }
}

TEST_F(FieldReader, EchoModes) {
  const std::string a1 =
      "0>>>>>>>>>>  A                                                                              1  <<<<<<<<<<<<<<<<<<<<";
  const std::string blank2 =
      "0>>>>>>>>>>                                                                                 2  <<<<<<<<<<<<<<<<<<<<";
  const std::string stop2 =
      "0>>>>>>>>>>  @STOP                                                                          2  <<<<<<<<<<<<<<<<<<<<";
  const std::string comment2 =
      "0>>>>>>>>>>  $ C                                                                            2  <<<<<<<<<<<<<<<<<<<<";
  const std::string blank1 =
      "0>>>>>>>>>>                                                                                 1  <<<<<<<<<<<<<<<<<<<<";

  // Every card at its split; "@STOP" only when the card before it was not
  // echoed: after end of file the reading has started a new card.
  ufreex_.IPRCRD = -1;
  cards_on_unit({"A", ""});
  all(true);
  EXPECT_EQ(printed(), (std::vector<std::string>{a1, blank2, stop2}));

  SetUp();
  ufreex_.IPRCRD = -1;
  cards_in_array({"A", ""});
  all(false);
  EXPECT_EQ(printed(), (std::vector<std::string>{a1, blank2}));

  // Blank and comment cards only.
  SetUp();
  cards_in_array({"", "$ C", "B"});
  all(false);
  EXPECT_EQ(printed(), (std::vector<std::string>{blank1, comment2}));

  SetUp();
  ufreex_.IPRBLN = 0;
  cards_in_array({"", "$ C", "B"});
  all(false);
  EXPECT_TRUE(printed().empty());

  // At field 1, once per card; not for a card read for a field asked again.
  SetUp();
  ufreex_.IPRCRD = 1;
  cards_in_array({"A", "C"});
  next(false);
  istrt_ = -1;
  nfld_ = 0;
  next(false);
  EXPECT_EQ(printed(), std::vector<std::string>{a1});

  // The echo goes with field 1 passing its tests: a null field 1 has none.
  SetUp();
  ufreex_.IPRCRD = 1;
  cards_in_array({",X"});
  all(false);
  EXPECT_TRUE(printed().empty());
}

TEST_F(FieldReader, PromptBeforeEachCard) {
  ufreex_.IPRMPT = 1;
  cards_on_unit({"A"});
  all(true);
  EXPECT_EQ(printed(), (std::vector<std::string>{" ?", " ?"}));  // the card, then the try at end of file
}

TEST_F(FieldReader, UnclosedQuoteIsReportedAndEchoed) {
  cards_in_array({"A 'BC"});
  next(false);
  Got g = next(false);
  EXPECT_EQ(g.istat, 6);
  EXPECT_EQ(g.itype, -1);
  EXPECT_EQ(g.istrt, 3);
  EXPECT_EQ(ufreex_.NFLDNQ, 2);
  EXPECT_EQ(messages(),
            (std::vector<std::string>{
                "+*** ERROR - ENDING QUOTE NOT FOUND FOR CHARACTER STRING IN CARD FIELD  2.",
                "0>>>>>>>>>>  A 'BC                                                                          1  "
                "<<<<<<<<<<<<<<<<<<<<"}));
}

// ---- status messages and result lines ---------------------------------------------------

TEST_F(FieldReader, StatusMessages) {
  struct Case {
    std::int32_t istat, length, lchar;
    std::vector<std::string> lines;
    std::int32_t errors, warnings, lines_counted;
  };
  const Case cases[] = {
      {0, 0, 20, {}, 0, 0, 0},
      {1, 0, 20, {"0*** NOTE - NULL FIELD FOUND IN CARD FIELD  3."}, 0, 0, 2},
      {2, 5, 1,
       {"+*** ERROR - NOT ENOUGH ROOM IN VARIABLE TO HOLD CHARACTER STRING FOUND IN CARD FIELD  3.",
        "             LENGTH OF FIELD IS  5 CHARACTERS. DIMENSION OF CHARACTER STRING VARIABLE IS   1."},
       1, 0, -1},
      {2, 5, -3,
       {"+*** ERROR - NOT ENOUGH ROOM IN VARIABLE TO HOLD CHARACTER STRING FOUND IN CARD FIELD  3.",
        "             LENGTH OF FIELD IS  5 CHARACTERS. DIMENSION OF CHARACTER STRING VARIABLE IS   3."},
       1, 0, -1},
      {3, 0, 20, {"0*** NOTE - END OF INPUT ENCOUNTERED."}, 0, 0, 2},
      {4, 3, 20, {"+*** ERROR - INVALID VALUE FOR REPEAT FACTOR FOUND IN CARD FIELD  3."}, 1, 0, -1},
      {5, 4, 20, {"0*** NOTE - VALID DATE FIELD FOUND IN CARD FIELD  3."}, 0, 0, 2},
      {7, 1, 20, {"+*** WARNING - IN UFLDST - STATUS CODE NOT RECOGNZED :   7"}, 0, 1, -1},
      {-1, 1, 20, {"+*** WARNING - IN UFLDST - STATUS CODE NOT RECOGNZED :  -1"}, 0, 1, -1},
  };
  for (const auto& c : cases) {
    std::int32_t numerr = 0, numwrn = 0, skipped = -1;
    const std::int32_t before = upagex_.NPSNLT[kLp - 1];
    ufldst(3, 1, c.length, 2, -1, 0, 0.0f, c.lchar, "", 0, 0, 0, 0, 0, 0, c.istat, numerr, numwrn);
    EXPECT_EQ(numerr, c.errors) << c.istat;
    EXPECT_EQ(numwrn, c.warnings) << c.istat;
    if (c.lines_counted >= 0) {
      EXPECT_EQ(upagex_.NPSNLT[kLp - 1] - before, c.lines_counted) << c.istat;
    }
    EXPECT_EQ(messages(), c.lines) << c.istat;
    out_.open(kLp);
    // A counter below 0 is not counted.
    ufldst(3, 1, c.length, 2, -1, 0, 0.0f, c.lchar, "", 0, 0, 0, 0, 0, 0, c.istat, skipped, skipped);
    EXPECT_EQ(skipped, -1);
    printed();
    out_.open(kLp);
  }
}

TEST_F(FieldReader, FieldReadIntoTheRecordAndPrinted) {
  ufreex_.IOPREP = 1;
  cards_on_unit({"A,B  'C D',,7*2.5 $ X"});
  std::array<char, 8> chr;
  std::int32_t nfld = 0, ierr = -1;
  for (int i = 0; i < 4; ++i) ufldrd(nfld, {chr.data(), chr.size()}, 2, 0, ierr);
  EXPECT_TRUE(printed().empty());
  out_.open(kLp);
  ufldrd(nfld, {chr.data(), chr.size()}, 2, 1, ierr);
  EXPECT_EQ(nfld, 5);
  EXPECT_EQ(ierr, 0);
  EXPECT_EQ(ufielx_.ISTRT, 13);
  EXPECT_EQ(ufielx_.LENGTH, 5);
  EXPECT_EQ(ufielx_.ITYPE, 1);
  EXPECT_EQ(ufielx_.NREP, 7);
  EXPECT_FLOAT_EQ(ufielx_.REAL, 2.5f);
  EXPECT_EQ(ufielx_.LASK, 2);
  EXPECT_EQ(std::string(chr.data(), 8), "7*2.5   ");
  EXPECT_EQ(printed(),
            (std::vector<std::string>{
                " NFLD= 5   ISTRT=13   LENGTH= 5   ITYPE= 1   INTEGR=          0   REAL=     2.5000    ",
                " LCHAR=  2   CHAR=7*2.5   ",
                " NREP=  7    LLPAR= 0   LRPAR= 0   LASK= 2   LATSGN= 0   LAMPS= 0   LEQUAL= 0   ISTAT= 0   "
                "NRDCRD=  1"}));
}

TEST_F(FieldReader, ResultLinesShowCharByItsCapacity) {
  const char words[8] = {'C', ' ', 'D', ' ', ' ', ' ', ' ', ' '};
  const std::int32_t before = upagex_.NPSNLT[kLp - 1];
  uprfld(1, 1, 5, 0, -1, 12345, 12345.0f, -5, {words, 8}, 0, 0, 0, 0, 0, 0, 0);
  EXPECT_EQ(upagex_.NPSNLT[kLp - 1] - before, 3);
  const auto lines = printed();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], " NFLD= 1   ISTRT= 1   LENGTH= 5   ITYPE= 0   INTEGR=      12345   REAL=     12345.    ");
  EXPECT_EQ(lines[1], " LCHAR= -5   CHAR=C D ");  // -5 characters: one whole word

  // More than 20 words: the line holds 20 (gfortran ends the run on the
  // reversion to I3 with the 21st word).
  out_.open(kLp);
  const std::string many(100, 'W');
  uprfld(1, 1, 5, 2, -1, 0, 0.0f, 25, many, 0, 0, 0, 0, 0, 0, 0);
  EXPECT_EQ(printed().at(1), " LCHAR= 25   CHAR=" + std::string(80, 'W'));
}

TEST_F(FieldReader, DebugLinesOfAWideChar) {
  traced(true);
  cards_in_array({"ABC"});
  std::array<char, 100> chr;
  std::int32_t nfld = 0, istrt = 0, length, itype, nrep, integr, llpar, lrpar, lask, latsgn, lamps, lequal, istat;
  float real;
  ufiel2(1, array_, nfld, istrt, length, itype, nrep, integr, real, 25, {chr.data(), chr.size()}, llpar, lrpar, lask,
         latsgn, lamps, lequal, istat);
  EXPECT_EQ(std::string(chr.data(), 4), "ABC ");
  const auto traces = out_.lines(kTrace);
  EXPECT_NE(std::find(traces.begin(), traces.end(), " CHAR=ABC" + std::string(77, ' ')), traces.end());
}

TEST_F(FieldReader, TraceLines) {
  ucmdbx_ = {kLp, 1, 0};
  cards_in_array({"A"});
  next(false);
  ucmdbx_ = {6, 0, 0};
  std::vector<std::string> ours;
  for (const auto& l : printed())
    if (l.find("UFIEL2") != std::string::npos || l.find("UGTFLD") != std::string::npos ||
        l.find("UFFIND") != std::string::npos)
      ours.push_back(l);
  EXPECT_EQ(ours, (std::vector<std::string>{" *** ENTER UFIEL2", " *** ENTER UGTFLD",
                                            " *** ENTER UFFIND : ISTRT= 1   ISTOP= 72", " *** EXIT UFFIND - ISTAT= 0",
                                            " *** EXIT UGTFLD - ISTAT= 0", " *** EXIT UFIEL2 - ISTAT= 0"}));
}

// ---- Fortran entries ------------------------------------------------------------------------

TEST_F(FieldReader, FortranEntriesTakeWordArrays) {
  // Two cards as a Fortran INTEGER ICARDS(20,2) holds them.
  std::array<std::int32_t, 40> icards;
  const std::string images = card("AB 12") + card("3*'X Y'");
  std::memcpy(icards.data(), images.data(), 160);
  std::array<std::int32_t, 3> chr;
  const std::int32_t maxcrd = 2, lchar = 2;
  std::int32_t nfld = 0, istrt = 0, length, itype, nrep, integr, llpar, lrpar, lask, latsgn, lamps, lequal, istat;
  float real;
  chr.fill(0x23232323);
  std::vector<std::string> texts;
  for (int i = 0; i < 5; ++i) {
    ufiel2_(&maxcrd, icards.data(), &nfld, &istrt, &length, &itype, &nrep, &integr, &real, &lchar, chr.data(), &llpar,
            &lrpar, &lask, &latsgn, &lamps, &lequal, &istat);
    if (istat == 3) break;
    texts.push_back(std::string(reinterpret_cast<const char*>(chr.data()), 8) + "/" + std::to_string(itype));
  }
  EXPECT_EQ(texts, (std::vector<std::string>{"AB      /2", "12      /0", "X Y     /2"}));
  EXPECT_EQ(chr[2], 0x23232323);  // LCHAR 2: two words only
  EXPECT_EQ(istat, 3);
}

TEST_F(FieldReader, FortranEntryWithoutATextArray) {
  // CHAR absent (null, LCHAR 0) and a blank quoted field: nothing is copied.
  std::array<std::int32_t, 20> icards;
  std::memcpy(icards.data(), card("' ' 7").data(), 80);
  const std::int32_t maxcrd = 1, lchar = 0;
  std::int32_t nfld = 0, istrt = 0, length, itype, nrep, integr, llpar, lrpar, lask, latsgn, lamps, lequal, istat;
  float real;
  ufiel2_(&maxcrd, icards.data(), &nfld, &istrt, &length, &itype, &nrep, &integr, &real, &lchar, nullptr, &llpar,
          &lrpar, &lask, &latsgn, &lamps, &lequal, &istat);
  EXPECT_EQ(nfld, 1);
  EXPECT_EQ(itype, 2);
  ufiel2_(&maxcrd, icards.data(), &nfld, &istrt, &length, &itype, &nrep, &integr, &real, &lchar, nullptr, &llpar,
          &lrpar, &lask, &latsgn, &lamps, &lequal, &istat);
  EXPECT_EQ(integr, 7);
}

}  // namespace
