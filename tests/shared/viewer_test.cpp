// The record viewer's print routines (golden lines counted by hand from the
// formats, real values from Python's struct) and the modification periods of
// run steps (cases worked out by hand, divisions truncating toward zero).
#include "shared/viewer.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "support/capture.hpp"
#include "volmar/viewer.h"

using namespace volmar::shared;

namespace {

constexpr int kUnit = 41;

class Viewer : public ::testing::Test {
 protected:
  void SetUp() override { out_.open(kUnit); }
  std::vector<std::string> lines() {
    std::vector<std::string> got = out_.lines(kUnit);
    out_.open(kUnit);
    return got;
  }
  static std::string padded(std::string s) {
    s.resize(50, ' ');
    return s;
  }
  template <class T>
  void put(std::size_t at, T v) {
    std::memcpy(buf_.data() + at, &v, sizeof v);
  }
  volmar_test::Printout out_;
  std::array<std::byte, kViewerBuffer> buf_{};
};

using Lines = std::vector<std::string>;

TEST_F(Viewer, BytesAsTextInGroupsOfFour) {
  std::memcpy(buf_.data(), "ABCDEFGH\x01", 9);
  prtasc(kUnit, buf_, 1, 9);
  EXPECT_EQ(lines(), Lines{padded(" ABCD EFGH  ")});  // \x01 shows as a blank

  // Ten groups fill a line; it goes out when the 41st byte arrives.
  std::memset(buf_.data(), 'a', 40);
  buf_[40] = std::byte{0x7f};
  prtasc(kUnit, buf_, 1, 40);
  EXPECT_EQ(lines(), Lines{" aaaa aaaa aaaa aaaa aaaa aaaa aaaa aaaa aaaa aaaa"});
  prtasc(kUnit, buf_, 1, 41);
  EXPECT_EQ(lines(), (Lines{" aaaa aaaa aaaa aaaa aaaa aaaa aaaa aaaa aaaa aaaa", padded("  ")}));
  prtasc(kUnit, buf_, 3, 6);  // groups start at the first byte printed
  EXPECT_EQ(lines(), Lines{padded(" aaaa")});
  prtasc(kUnit, buf_, 5, 4);  // first beyond last
  EXPECT_TRUE(lines().empty());
  prtasc(kUnit, std::span(buf_).first(3), 1, 9);  // nothing beyond the bytes given
  EXPECT_EQ(lines(), Lines{padded(" aaa")});

  // Through the Fortran entry, every argument by reference.
  const std::int8_t bytes[] = {'x', 'y', -1, 'z', 'w'};
  const std::int32_t unit = kUnit, first = 1, last = 5;
  prtasc_(&unit, bytes, &first, &last);
  EXPECT_EQ(lines(), Lines{padded(" xy z w")});
}

TEST_F(Viewer, WordRangesByDataTypeLayoutAndWordSize) {
  for (std::int32_t k = 1; k <= 25; ++k) put(4 * (k - 1), k);
  const std::span<const std::byte> record(buf_.data(), 100);
  prtval(kUnit, 7, 1, 1, 4, record, record, 1, 12);
  EXPECT_EQ(lines(), (Lines{" CONTENTS OF RECORD      7, WORDS      1 THRU     12, IN 10(1X,I5) FORMAT",
                            "     1     2     3     4     5     6     7     8     9    10", "    11    12"}));

  // Reals, integers, then text, each only for its data types; 5 a line with layout 2.
  put(0, 1.5f);
  put(4, -2.25f);
  std::memcpy(buf_.data() + 8, "ABCD", 4);
  prtval(kUnit, 123456, 4, 2, 4, record, record, 1, 3);
  EXPECT_EQ(lines(), (Lines{" CONTENTS OF RECORD 123456, WORDS      1 THRU      3, IN 5(1X,F10.3) FORMAT",
                            "      1.500     -2.250    781.035",
                            " CONTENTS OF RECORD 123456, WORDS      1 THRU      3, IN 10(1X,A4) FORMAT",
                            // 1.5 is 00 00 C0 3F, -2.25 is 00 00 10 C0: only "?" is printable
                            padded("    ?      ABCD")}));
  prtval(kUnit, 1, 2, 2, 4, record, record, 3, 4);
  EXPECT_EQ(lines(), (Lines{" CONTENTS OF RECORD      1, WORDS      3 THRU      4, IN 5(1X,I10) FORMAT",
                            " 1145258561          4",
                            " CONTENTS OF RECORD      1, WORDS      3 THRU      4, IN 10(1X,A4) FORMAT",
                            padded(" ABCD    ")}));

  // Word size 2 on a 100-byte record: integers are 2-byte words, reals still
  // the 4-byte reals from the start of the buffer. Type 5: reals, then integers.
  const std::int16_t halves[] = {1, 2};
  std::memcpy(buf_.data(), halves, sizeof halves);
  put(4, 2.5f);
  prtval(kUnit, 2, 5, 1, 2, record, record, 1, 2);
  EXPECT_EQ(lines(), (Lines{" CONTENTS OF RECORD      2, WORDS      1 THRU      2, IN 10(1X,F5.1) FORMAT",
                            "   0.0   2.5",  // the reals of bytes 1-4 (1 and 2 as halves: a denormal) and 5-8
                            " CONTENTS OF RECORD      2, WORDS      1 THRU      2, IN 10(1X,I5) FORMAT",
                            "     1     2"}));

  // Single bytes are signed; a real view stops at the record's last whole real.
  buf_[0] = std::byte{0xff};
  buf_[1] = std::byte{0x80};
  buf_[2] = std::byte{0x7f};
  const std::span<const std::byte> ten(buf_.data(), 10);
  prtval(kUnit, 3, 5, 1, 1, ten, ten, 1, 3);
  const Lines got = lines();
  ASSERT_EQ(got.size(), 4u);
  EXPECT_EQ(got[1].size(), 12u);  // two reals of 6 columns: bytes 1-8, none from bytes 9-12
  EXPECT_EQ(got[3], "    -1  -128   127");
}

TEST_F(Viewer, TheFortranEntryPrintsTheBufferOfTheWordSize) {
  alignas(4) std::array<std::byte, kViewerBuffer> b4{}, b2{}, b1{};
  const std::int32_t w = 123456;
  std::memcpy(b4.data(), &w, 4);
  const std::int16_t h = -2;
  std::memcpy(b2.data(), &h, 2);
  b1[0] = std::byte{5};
  const std::int32_t unit = kUnit, irec = 9, itype = 1, ilay = 1, first = 1, last = 1;
  for (const std::int32_t isize : {4, 2, 1})
    prtval_(&unit, &irec, &itype, &ilay, &isize, reinterpret_cast<const std::int32_t*>(b4.data()),
            reinterpret_cast<const std::int16_t*>(b2.data()), reinterpret_cast<const std::int8_t*>(b1.data()), &first,
            &last, reinterpret_cast<const float*>(b4.data()), reinterpret_cast<const float*>(b2.data()),
            reinterpret_cast<const float*>(b1.data()));
  const Lines got = lines();
  ASSERT_EQ(got.size(), 6u);
  EXPECT_EQ(got[1], " *****");  // 123456 does not fit I5
  EXPECT_EQ(got[3], "    -2");
  EXPECT_EQ(got[5], "     5");

  // putval copies the four bytes of a real to any position.
  const float v = -2.25f;
  std::array<std::byte, 7> place{};
  putval_(&v, place.data() + 3);
  EXPECT_EQ(std::memcmp(place.data() + 3, &v, 4), 0);
  EXPECT_EQ(place[2], std::byte{0});
}

TEST(ModificationPeriods, LastPeriodCoveringEachStep) {
  constexpr std::int32_t kUntouched = -7;
  struct Case {
    const char* what;
    std::int32_t start, end, interval;
    std::vector<std::int32_t> periods;  // start, end pairs
    std::vector<std::int32_t> want;     // entries 0.. ; the rest of the 1010 stay -7 unless `marked_to`
    std::int32_t marked_to = -1;        // entries want.size()..marked_to hold `marked_with`
    std::int32_t marked_with = 0;
  };
  const Case cases[] = {
      {"one period", 0, 48, 6, {12, 24}, {0, 1, 1, 1, 1, 0, 0, 0, 0}},
      {"overlap", 0, 48, 6, {12, 24, 18, 36}, {0, 1, 2, 2, 2, 2, 2, 0, 0}},
      {"ends just before the run", 100, 148, 6, {50, 97}, {1, 0, 0, 0, 0, 0, 0, 0, 0}},  // (97-100)/6 = 0
      {"ends earlier", 100, 148, 6, {50, 90}, {0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"no periods", 0, 48, 6, {}, {0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"past the run up to entry 999", 0, 48, 6, {12, 10000}, {0}, 999, 1},
      {"interval 0", 0, 48, 0, {12, 24}, {}},
      {"negative interval", 0, 48, -6, {12, 24}, {}},
      {"more than 1000 steps", 0, 6000, 1, {}, {}, 999, 0},
      {"end before start", 100, 0, 6, {100, 112}, {1, 1, 1}},
      {"a period beyond entry 999", 0, 48, 6, {7000, 8000}, {0, 0, 0, 0, 0, 0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    std::array<std::int32_t, 1010> plist;
    plist.fill(kUntouched);
    const std::int32_t n = static_cast<std::int32_t>(c.periods.size() / 2);
    sortingmods_(c.periods.data(), &n, &c.start, &c.end, &c.interval, plist.data());
    for (std::size_t k = 0; k < plist.size(); ++k) {
      std::int32_t want = kUntouched;
      if (k < c.want.size())
        want = c.want[k];
      else if (static_cast<std::int32_t>(k) <= c.marked_to)
        want = c.marked_with;
      ASSERT_EQ(plist[k], want) << c.what << ", entry " << k;
    }
  }
}

}  // namespace
