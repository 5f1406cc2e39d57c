// Packed characters, word comparisons and key hashing. Words are built from
// their bytes, so the expectations hold on any host; the hash values were
// counted by hand from the key's half-words.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "cardio/packing.hpp"
#include "support/capture.hpp"
#include "volmar/packing.h"
#include "volmar/records.h"

namespace vc = volmar::cardio;
using Lines = std::vector<std::string>;

namespace {

// Characters packed four to a word.
std::vector<std::int32_t> packed(const std::string& s) {
  std::vector<std::int32_t> w((s.size() + 3) / 4);
  std::string padded = s + std::string(w.size() * 4 - s.size(), ' ');
  std::memcpy(w.data(), padded.data(), padded.size());
  return w;
}
// One character per word, blank form ('A' and three blanks).
std::vector<std::int32_t> spread(const std::string& s) {
  std::vector<std::int32_t> w;
  for (char c : s) w.push_back(packed(std::string(1, c))[0]);
  return w;
}
std::string bytes_of(const std::vector<std::int32_t>& w) {
  return std::string(reinterpret_cast<const char*>(w.data()), w.size() * 4);
}

class Packing : public ::testing::Test {
 protected:
  void SetUp() override {
    uiox_.LP = 30;
    print_.open(30);
    print_.open(31);
  }
  void TearDown() override {
    uiox_ = {6, 5, 6, 6, 7, 3};
    udebug_ = {};
    udsi_ = {};
    uio_ = {};
    udatas_ = {};
    ucmdbx_ = {6, 0, 0};
  }
  volmar_test::Printout print_;
};

TEST_F(Packing, UnpackToBlankForm) {
  const std::vector<std::int32_t> in = packed("ABCDEFGH");
  std::vector<std::int32_t> out(10, 7);
  std::int32_t istat = 9;
  vc::unpaks(in.data(), out.data(), 2, 10, istat);
  EXPECT_EQ(istat, 0);
  EXPECT_EQ(bytes_of(out), bytes_of(spread("ABCDEFGH  ")));

  std::vector<std::int32_t> small(7, 7);
  const std::int32_t num = 2, max = 7;
  unpaks_(in.data(), small.data(), &num, &max, &istat);
  EXPECT_EQ(istat, 1);
  EXPECT_EQ(small, std::vector<std::int32_t>(7, 7));

  std::vector<std::int32_t> none(3, 7);
  vc::unpaks(in.data(), none.data(), 0, 3, istat);
  EXPECT_EQ(bytes_of(none), std::string(12, ' '));
  vc::unpaks(in.data(), none.data(), -2, 3, istat);  // a negative count blanks what is there
  EXPECT_EQ(bytes_of(none), std::string(12, ' '));
  EXPECT_EQ(print_.lines(30),
            (Lines{"0**ERROR** IN UNPAKS - NUMBER OF CHARACTERS TO BE  PACKED (  8) EXCEEDS SIZE OF OUTPUT ARRAY (  7)."}));
}

TEST_F(Packing, ZeroFormAndRepacking) {
  std::vector<std::int32_t> out(2);
  vc::unpack("AB", out.data(), 2);
  EXPECT_EQ(bytes_of(out), std::string("\0\0\0A\0\0\0B", 8));
  std::uint32_t first;
  std::memcpy(&first, out.data(), 4);
  if constexpr (std::endian::native == std::endian::little) {
    EXPECT_EQ(first, 0x41000000u);
  }

  const std::vector<std::int32_t> words = spread("ABCDE");
  char buf[10];
  std::memset(buf, '#', sizeof buf);
  const std::int32_t five = 5;
  upack1_(words.data(), buf, &five);
  EXPECT_EQ(std::string(buf, 10), "ABCDE   ##");  // blank-filled to the word boundary
  std::memset(buf, '#', sizeof buf);
  vc::upack1(words.data(), buf, 4);
  EXPECT_EQ(std::string(buf, 10), "ABCD######");
}

TEST_F(Packing, TraceLines) {
  udebug_.IUTLTR = 1;
  udebug_.IOGDB = 31;
  udsi_.NOBUG = 1;
  uio_.LPD = 31;
  const std::vector<std::int32_t> in = packed("ABCD");
  std::vector<std::int32_t> out(4);
  std::int32_t istat = 0;
  vc::unpaks(in.data(), out.data(), 1, 4, istat);
  vc::unpack("A", out.data(), 1);
  char buf[4];
  vc::upack1(out.data(), buf, 1);
  EXPECT_EQ(print_.lines(31),
            (Lines{" ENTER UNPAKS", " EXIT UNPAKS", " *** EXIT UNPACK", " ENTER UPACK1", " EXIT UPACK1"}));
}

TEST_F(Packing, FindStringInEitherForm) {
  udatas_.IBLNK = packed("    ")[0];
  struct Case {
    std::string a;
    bool a_packed;
    std::int32_t numca, maxa;
    std::string b;
    bool b_packed;
    std::int32_t maxb;
    std::int32_t index, istat;
  };
  const Case cases[] = {
      {"CD", false, 2, 2, "ABCDE", false, 5, 3, 0},
      {"CD", true, 2, 4, "ABCDE", false, 5, 3, 0},
      {"CD", false, 2, 2, "ABCDE", true, 8, 3, 0},
      {"CD", true, 2, 4, "ABCDE", true, 8, 3, 0},
      {"AB", false, 2, 2, "AAB", false, 3, 2, 0},      // a failed partial match is looked at again
      {"ABAC", false, 4, 4, "ABABAC", false, 6, 3, 0},
      {"XY", false, 2, 2, "ABCDE", false, 5, 0, 0},
      {"E", false, 2, 2, "ABCDE", false, 6, 5, 0},     // the blank fill takes part in the scan
      {"CD", true, 2, 3, "ABCDE", false, 5, 0, 1},     // packed A does not fit its work array
      {"CD", false, 2, 2, "ABCDE", true, 7, 0, 1},     // nor does packed B
      {"CD", false, 3, 2, "ABCDE", false, 5, 0, 1},    // NUMCA above MAXA
      {"CD", false, 0, 2, "ABCDE", false, 5, 0, 1},    // NUMCA below 1
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.a + " in " + c.b);
    const std::vector<std::int32_t> a = c.a_packed ? packed(c.a) : spread(c.a);
    const std::vector<std::int32_t> b = c.b_packed ? packed(c.b) : spread(c.b);
    // Work arrays of exactly MAXA / MAXB words: the sanitizer build catches any overrun.
    std::vector<std::int32_t> wa(static_cast<std::size_t>(c.maxa)), wb(static_cast<std::size_t>(c.maxb));
    std::int32_t index = -1, istat = 77;
    vc::ufdstr(a.data(), c.a_packed, wa.data(), c.maxa, static_cast<std::int32_t>(a.size()), c.numca, b.data(),
               c.b_packed, wb.data(), c.maxb, static_cast<std::int32_t>(b.size()), index, istat);
    EXPECT_EQ(index, c.index);
    EXPECT_EQ(istat, c.istat);
  }
}

TEST_F(Packing, FindStringWorkArraysAndCounts) {
  // The work arrays are filled with the client's blank word; an unpacked
  // string longer than its work array is cut to it.
  udatas_.IBLNK = packed("....")[0];
  const std::vector<std::int32_t> a = spread("CDEF"), b = spread("ABC");
  std::vector<std::int32_t> wa(3), wb(5);
  std::int32_t index = -1, istat = 77;
  const std::int32_t iap = 0, maxa = 3, numwa = 4, numca = 1, ibp = 0, maxb = 5, numb = 3;
  ufdstr_(a.data(), &iap, wa.data(), &maxa, &numwa, &numca, b.data(), &ibp, wb.data(), &maxb, &numb, &index, &istat);
  EXPECT_EQ(index, 3);
  EXPECT_EQ(istat, 0);
  EXPECT_EQ(bytes_of(wa), bytes_of(spread("CDE")));
  EXPECT_EQ(bytes_of(wb), bytes_of(spread("ABC")) + "........");

  // NUMCA beyond A's work array fails the search; the work arrays still hold A and B.
  std::vector<std::int32_t> wa2(3, 7), wb2(5, 7);
  vc::ufdstr(a.data(), 0, wa2.data(), 3, 4, 4, b.data(), 0, wb2.data(), 5, 3, index, istat);
  EXPECT_EQ(index, 0);
  EXPECT_EQ(istat, 1);
  EXPECT_EQ(bytes_of(wa2), bytes_of(spread("CDE")));
  EXPECT_EQ(bytes_of(wb2), bytes_of(spread("ABC")) + "........");

  udsi_.NOBUG = 3;
  uio_.LPD = 31;
  vc::ufdstr(a.data(), 0, wa.data(), 3, 3, 1, b.data(), 0, wb.data(), 5, 3, index, istat);
  EXPECT_EQ(print_.lines(31), (Lines{" *** EXIT UFDSTR-INDEX= 3   ISTAT= 0"}));
}

TEST_F(Packing, WordAndNameComparisons) {
  const std::vector<std::int32_t> x = packed("ABCDEFGH"), y = packed("ABCDEFGX");
  struct Case {
    const std::vector<std::int32_t>* j;
    std::int32_t num, istat;
  };
  for (const Case& c : std::vector<Case>{{&x, 2, 0}, {&y, 2, 1}, {&y, 1, 0}, {&y, 0, 0}, {&y, -3, 0}}) {
    std::int32_t istat = 9;
    ucmpar_(x.data(), c.j->data(), &c.num, &istat);
    EXPECT_EQ(istat, c.istat) << c.num;
  }
  std::int32_t istat = 9;
  unamcp_("ABCDEFGH", "ABCDEFGH", &istat);
  EXPECT_EQ(istat, 0);
  ucmdbx_ = {31, 1, 0};
  vc::unamcp("ABCDEFGH", "ABCDEFGX", istat);
  EXPECT_EQ(istat, 1);
  EXPECT_EQ(print_.lines(31), (Lines{" *** EXIT UNAMCP : STRNG1=ABCDEFGH STRNG2=ABCDEFGX ISTAT= 1"}));
}

TEST(PackingHash, HashIndexOfTwelveByteKeys) {
  struct Case {
    std::vector<std::int16_t> halfwords;  // as the key's bytes read little-endian
    std::int32_t ihold, ihash;
  };
  // S: 12 blanks 1031983; 1..6 641; (-1,0,0,0,0,-100) -6402 (divisions truncate).
  const Case cases[] = {
      {{8224, 8224, 8224, 8224, 8224, 8224}, 100, 84},
      {{1, 2, 3, 4, 5, 6}, 10, 2},
      {{-1, 0, 0, 0, 0, -100}, 7, 5},
      {{1, 2, 3, 4, 5, 6}, 0, 0},  // no slots: no index, no division
  };
  for (const Case& c : cases) {
    unsigned char key[12];
    for (int i = 0; i < 6; ++i) {
      const auto u = static_cast<std::uint16_t>(c.halfwords[i]);
      key[2 * i] = static_cast<unsigned char>(u & 0xff);
      key[2 * i + 1] = static_cast<unsigned char>(u >> 8);
    }
    std::int32_t ihash = -1;
    pphash_(&c.ihold, key, &ihash);
    EXPECT_EQ(ihash, c.ihash) << c.ihold;
  }
  // "PP24" and 8 blanks: half-words 20560, 13362 (the "2" in the low byte)
  // and 8224 x4, S = 1066155. Reading "24" as 0x3234 gives S = 1063988 and 89.
  std::int32_t ihash = 0;
  vc::pphash(100, "PP24        ", ihash);
  EXPECT_EQ(ihash, 56);
}

}  // namespace
