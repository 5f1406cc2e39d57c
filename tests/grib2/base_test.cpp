// The coder's base: bit fields at a word and bit cursor, runs of fields,
// octet spans and section lengths, the end marker, IEEE singles, the trace
// list and the host routines. Expected octets come from Python's struct,
// IEEE patterns from struct.pack('>f'), cursors from hand counts.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "grib2/base.hpp"
#include "support/capture.hpp"
#include "support/child.hpp"
#include "support/files.hpp"
#include "support/temp_dir.hpp"
#include "volmar/grib2.h"

namespace g2 = volmar::grib2;

namespace {

std::int32_t kf = 6, l32 = 32;

struct Cursor {
  std::int32_t loc, ipos;
};

std::int32_t read_field(std::vector<std::int32_t>& w, Cursor& c, std::int32_t nbit, std::int32_t& value,
                        std::int32_t& ier) {
  std::int32_t nd5 = static_cast<std::int32_t>(w.size());
  return unpkbg_(&kf, w.data(), &nd5, &c.loc, &c.ipos, &value, &nbit, &l32, &ier);
}

std::int32_t write_field(std::vector<std::int32_t>& w, Cursor& c, std::int32_t nbit, std::int32_t value,
                         std::int32_t& ier) {
  std::int32_t nd5 = static_cast<std::int32_t>(w.size());
  return pkbg_(&kf, w.data(), &nd5, &c.loc, &c.ipos, &value, &nbit, &l32, &ier);
}

std::int32_t u(std::uint32_t v) { return static_cast<std::int32_t>(v); }

std::string hex_octets(const std::vector<std::int32_t>& w) {
  std::string s;
  char b[3];
  for (std::int32_t x : w) {
    const auto v = static_cast<std::uint32_t>(x);
    for (int sh = 24; sh >= 0; sh -= 8) {
      std::snprintf(b, sizeof b, "%02x", (v >> sh) & 0xFF);
      s += b;
    }
  }
  return s;
}

}  // namespace

TEST(Grib2Bits, ReadsFieldsAtTheCursor) {
  // Words: 0xF0F0F0F0 0x12345678 0x9ABCDEF0 0x80000001.
  std::vector<std::int32_t> w = {u(0xF0F0F0F0), 0x12345678, u(0x9ABCDEF0), u(0x80000001)};
  struct Case {
    Cursor at;
    std::int32_t nbit, want;
    Cursor after;
    std::int32_t ier, result;
  };
  const Case cases[] = {
      {{1, 1}, 32, u(0xF0F0F0F0), {2, 1}, 0, 0},  // whole word, negative when the first bit is set
      {{4, 1}, 32, u(0x80000001), {5, 1}, 0, 0},
      {{1, 1}, 4, 0xF, {1, 5}, 0, 0},
      {{1, 29}, 4, 0x0, {2, 1}, 0, 0},            // ends on bit 32: bit 1 of the next word
      {{3, 25}, 12, 0xF08, {4, 5}, 0, 0},         // 8 bits of word 3 and 4 of word 4
      {{2, 2}, 31, 0x12345678, {3, 1}, 0, 0},     // 31 bits ending the word
      {{1, 2}, 32, u(0xE1E1E1E0), {2, 2}, 0, 0},  // 32 bits spanning two words
      {{2, 17}, 32, 0x56789ABC, {3, 17}, 0, 0},
      {{9, 40}, 0, 0, {9, 40}, 0, 0},             // 0 bits: no test, no move
      {{0, 1}, 8, 0, {0, 1}, 6, 1},
      {{5, 1}, 8, 0, {5, 1}, 6, 1},
      {{1, 0}, 8, 0, {1, 0}, 7, 1},
      {{1, 33}, 8, 0, {1, 33}, 7, 1},
      {{1, 1}, 33, 0, {1, 1}, 8, 1},
      {{0, 0}, 40, 0, {0, 0}, 8, 1},              // the last failing check names the cause
      {{0, 5}, -1, 0, {0, 5}, 8, 1},
      {{4, 25}, 16, 0, {5, 25}, 6, 1},            // runs past the last word: LOC stays advanced
  };
  for (const Case& c : cases) {
    Cursor at = c.at;
    std::int32_t value = 77, ier = 77;
    const std::int32_t r = read_field(w, at, c.nbit, value, ier);
    SCOPED_TRACE(testing::Message() << "at (" << c.at.loc << "," << c.at.ipos << ") nbit " << c.nbit);
    EXPECT_EQ(r, c.result);
    EXPECT_EQ(ier, c.ier);
    EXPECT_EQ(value, c.want);
    EXPECT_EQ(at.loc, c.after.loc);
    EXPECT_EQ(at.ipos, c.after.ipos);
  }
}

TEST(Grib2Bits, ThirtyOneAndThirtyTwoBitFieldsAtEveryPosition) {
  std::mt19937 rng(35);
  for (std::int32_t nbit : {31, 32}) {
    for (std::int32_t ipos = 1; ipos <= 32; ++ipos) {
      std::vector<std::int32_t> w = {u(rng()), u(rng()), u(rng())};
      const std::uint64_t window = std::uint64_t{static_cast<std::uint32_t>(w[0])} << 32 |
                                   static_cast<std::uint32_t>(w[1]);
      const auto expect = static_cast<std::uint32_t>((window << (ipos - 1)) >> (64 - nbit));
      Cursor c{1, ipos};
      std::int32_t value, ier;
      ASSERT_EQ(read_field(w, c, nbit, value, ier), 0);
      EXPECT_EQ(static_cast<std::uint32_t>(value), expect) << nbit << " bits at " << ipos;
      const std::int64_t end = ipos - 1 + nbit;
      EXPECT_EQ(c.loc, 1 + end / 32);
      EXPECT_EQ(c.ipos, 1 + end % 32);
      // Written back over a word of ones, the field and only the field changes.
      std::vector<std::int32_t> o = {-1, -1, -1};
      Cursor d{1, ipos};
      ASSERT_EQ(write_field(o, d, nbit, value, ier), 0);
      EXPECT_EQ(d.loc, c.loc);
      EXPECT_EQ(d.ipos, c.ipos);
      const std::uint64_t field = g2::low_mask(nbit) << (64 - nbit - (ipos - 1));
      const std::uint64_t got = std::uint64_t{static_cast<std::uint32_t>(o[0])} << 32 | static_cast<std::uint32_t>(o[1]);
      EXPECT_EQ(got & ~field, ~field);
      EXPECT_EQ(got & field, window & field);
    }
  }
}

TEST(Grib2Bits, WritesMergeAndFailWithoutWriting) {
  std::vector<std::int32_t> w = {0, 0};
  std::int32_t ier;
  // Bits beyond the field, set by earlier writes, stay.
  Cursor c{1, 1};
  ASSERT_EQ(write_field(w, c, 32, u(0x0000FFFF), ier), 0);
  c = {1, 9};
  ASSERT_EQ(write_field(w, c, 5, 0x15, ier), 0);  // 10101 over bits 9..13
  EXPECT_EQ(static_cast<std::uint32_t>(w[0]), 0x00A8FFFFu);
  EXPECT_EQ(c.loc, 1);
  EXPECT_EQ(c.ipos, 14);
  // Higher bits of the value are ignored.
  c = {2, 1};
  ASSERT_EQ(write_field(w, c, 4, u(0xFFFFFFF3), ier), 0);
  EXPECT_EQ(static_cast<std::uint32_t>(w[1]), 0x30000000u);

  struct Case {
    Cursor at;
    std::int32_t nbit, value, ier;
  };
  const Case failures[] = {
      {{1, 1}, 0, 5, 4},    // no bits for a value other than 0
      {{0, 1}, 0, 5, 1},    // the last failing check names the cause
      {{3, 1}, 8, 5, 1},
      {{1, 0}, 8, 5, 2},
      {{1, 33}, 8, 5, 2},
      {{1, 1}, 33, 5, 3},
      {{0, 0}, -1, 5, 3},
  };
  for (const Case& f : failures) {
    std::vector<std::int32_t> x = {7, 7};
    Cursor at = f.at;
    EXPECT_EQ(write_field(x, at, f.nbit, f.value, ier), 1);
    EXPECT_EQ(ier, f.ier);
    EXPECT_EQ(x, (std::vector<std::int32_t>{7, 7}));
    EXPECT_EQ(at.loc, f.at.loc);
    EXPECT_EQ(at.ipos, f.at.ipos);
  }
  // Zero bits of value 0 succeed anywhere.
  Cursor bad{-3, 99};
  EXPECT_EQ(write_field(w, bad, 0, 0, ier), 0);
  EXPECT_EQ(ier, 0);
  EXPECT_EQ(bad.loc, -3);
  // Past the last word: the high part is stored, the cursor moved on.
  std::vector<std::int32_t> y = {0, 0};
  Cursor e{2, 29};
  EXPECT_EQ(write_field(y, e, 8, 0xFF, ier), 1);
  EXPECT_EQ(ier, 1);
  EXPECT_EQ(static_cast<std::uint32_t>(y[1]), 0xFu);
  EXPECT_EQ(e.loc, 3);
}

TEST(Grib2Bits, RandomFieldsMatchPythonsPacking) {
  std::mt19937 rng(4242);
  std::vector<std::pair<std::int32_t, std::uint32_t>> fields;
  std::int64_t bits = 0;
  for (int k = 0; k < 10000; ++k) {
    const auto nbit = static_cast<std::int32_t>(rng() % 33);
    const std::uint32_t value = static_cast<std::uint32_t>(rng()) & static_cast<std::uint32_t>(g2::low_mask(nbit));
    fields.emplace_back(nbit, value);
    bits += nbit;
  }
  std::vector<std::int32_t> w(static_cast<std::size_t>((bits + 31) / 32), 0);
  Cursor c{1, 1};
  std::int32_t ier;
  for (auto [nbit, value] : fields) ASSERT_EQ(write_field(w, c, nbit, u(value), ier), 0) << ier;

  volmar_test::TempDir dir("volmar_g2bits_");
  {
    std::ofstream f(dir / "fields.txt");
    for (auto [nbit, value] : fields) f << nbit << ' ' << value << '\n';
  }
  const std::string cmd =
      "python3 " + std::string(VOLMAR_TEST_DATA) + "/pack_fields.py " + (dir / "fields.txt").string();
  FILE* p = popen(cmd.c_str(), "r");
  ASSERT_NE(p, nullptr);
  std::string out;
  char buf[4096];
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
  ASSERT_EQ(pclose(p), 0);
  while (!out.empty() && out.back() == '\n') out.pop_back();
  EXPECT_EQ(hex_octets(w), out);

  // Read back one at a time, and as runs of equal widths.
  c = {1, 1};
  for (auto [nbit, value] : fields) {
    std::int32_t v;
    ASSERT_EQ(read_field(w, c, nbit, v, ier), 0);
    ASSERT_EQ(static_cast<std::uint32_t>(v), value);
  }
  std::vector<std::int32_t> run(300);
  for (std::int32_t nbit : {1, 7, 13, 31, 32}) {
    std::vector<std::int32_t> packed(static_cast<std::size_t>(nbit * 300 / 32 + 1), 0);
    std::vector<std::int32_t> values(300);
    for (auto& v : values) v = u(static_cast<std::uint32_t>(rng()) & static_cast<std::uint32_t>(g2::low_mask(nbit)));
    std::int32_t nd5 = static_cast<std::int32_t>(packed.size()), n = 300, nb = nbit, loc = 1, ipos = 1;
    ASSERT_EQ(pk_s7_(&kf, packed.data(), &nd5, &loc, &ipos, values.data(), &n, &nb, &l32, &ier), 0);
    const Cursor end{loc, ipos};
    loc = 1;
    ipos = 1;
    ASSERT_EQ(unpklx_(&kf, packed.data(), &nd5, &loc, &ipos, run.data(), &n, &nb, &l32, &ier), 0);
    EXPECT_EQ(run, values) << nbit;
    EXPECT_EQ(loc, end.loc);
    EXPECT_EQ(ipos, end.ipos);
  }
}

TEST(Grib2Bits, RunsCheckBeforeTheyRead) {
  std::vector<std::int32_t> w = {u(0xFFFFFFFF), u(0xFFFFFFFF)};
  std::vector<std::int32_t> ic(8, 5);
  struct Case {
    std::int32_t loc, ipos, nxy, nbit, ier;
  };
  const Case cases[] = {
      {1, 1, 2, 32, 0},
      {1, 1, 3, 32, 6},   // one bit short
      {1, 33, 1, 1, 7},
      {1, 1, 1, 33, 8},
      {9, 99, 1, 40, 7},  // position before width
      {0, 1, 1, 8, 6},    // a word index below 1
      {-5, 1, 1, 8, 6},
      {3, 1, 1, 1, 6},
      {1, 1, 1 << 30, 32, 6},  // bit count in 64 bits
  };
  for (const Case& c : cases) {
    std::int32_t nd5 = 2, loc = c.loc, ipos = c.ipos, nxy = c.nxy, nbit = c.nbit, ier = -1;
    const std::int32_t r = unpklx_(&kf, w.data(), &nd5, &loc, &ipos, ic.data(), &nxy, &nbit, &l32, &ier);
    SCOPED_TRACE(testing::Message() << c.loc << "," << c.ipos << " " << c.nxy << "x" << c.nbit);
    EXPECT_EQ(ier, c.ier);
    EXPECT_EQ(r, c.ier ? 1 : 0);
    if (c.ier) {
      EXPECT_EQ(loc, c.loc);
    }
  }
  // Zero bits give zeros and leave the cursor, also at the end of the words.
  std::int32_t nd5 = 2, loc = 3, ipos = 1, nxy = 4, nbit = 0, ier;
  EXPECT_EQ(unpklx_(&kf, w.data(), &nd5, &loc, &ipos, ic.data(), &nxy, &nbit, &l32, &ier), 0);
  EXPECT_EQ(ic[0] | ic[1] | ic[2] | ic[3], 0);
  EXPECT_EQ(loc, 3);

  // pk_s7: 0 bits write nothing before any check; then position, width, room.
  const Case writes[] = {
      {9, 99, 5, 0, 0}, {1, 0, 1, 8, 2}, {1, 1, 1, 33, 3}, {1, 1, 3, 32, 705}, {0, 1, 1, 8, 705},
      {1, 1, 1 << 30, 32, 705},
  };
  for (const Case& c : writes) {
    std::vector<std::int32_t> x = {1, 2};
    std::int32_t loc2 = c.loc, ipos2 = c.ipos, nval = c.nxy, ibit = c.nbit, ier2 = -1;
    const std::int32_t r = pk_s7_(&kf, x.data(), &nd5, &loc2, &ipos2, ic.data(), &nval, &ibit, &l32, &ier2);
    EXPECT_EQ(ier2, c.ier);
    EXPECT_EQ(r, c.ier ? 1 : 0);
    EXPECT_EQ(x, (std::vector<std::int32_t>{1, 2}));
  }
}

TEST(Grib2Bits, OctetSpansSectionLengthsAndTheEndMarker) {
  struct Span {
    std::int32_t loc1, ipos1, nbytes, loc, ipos;
  };
  const Span spans[] = {{1, 1, 16, 5, 1}, {3, 9, 21, 8, 17}, {1, 25, 1, 2, 1}, {2, 1, 0, 2, 1}};
  for (const Span& s : spans) {
    std::int32_t loc1 = s.loc1, ipos1 = s.ipos1, nb = s.nbytes, four = 4, loc, ipos;
    locpos_(&kf, &loc1, &ipos1, &nb, &four, &loc, &ipos);
    EXPECT_EQ(loc, s.loc);
    EXPECT_EQ(ipos, s.ipos);
  }
  // A section from (1, 1) to (6, 17): 22 octets, written at its start.
  std::vector<std::int32_t> w(8, -1);
  std::int32_t nd5 = 8, loc1 = 1, ipos1 = 1, loc2 = 6, ipos2 = 17, ier;
  EXPECT_EQ(length_(&kf, w.data(), &nd5, &l32, &loc1, &ipos1, &loc2, &ipos2, &ier), 22);
  EXPECT_EQ(ier, 0);
  EXPECT_EQ(w[0], 22);
  EXPECT_EQ(loc1, 2);
  EXPECT_EQ(ipos1, 1);
  // From the middle of a word: (2, 9) to (4, 1) is 7 octets, the field spans two words.
  loc1 = 2, ipos1 = 9, loc2 = 4, ipos2 = 1;
  EXPECT_EQ(length_(&kf, w.data(), &nd5, &l32, &loc1, &ipos1, &loc2, &ipos2, &ier), 7);
  EXPECT_EQ(static_cast<std::uint32_t>(w[1]), 0xFF000000u);
  EXPECT_EQ(static_cast<std::uint32_t>(w[2]), 0x07FFFFFFu);
  struct Bad {
    std::int32_t loc1, ipos1, loc2, ipos2, ier;
  };
  const Bad bad[] = {{1, 0, 3, 1, 2}, {1, 1, 3, 33, 2}, {3, 1, 2, 1, 5}, {3, 17, 3, 9, 6}, {9, 1, 10, 1, 1}};
  for (const Bad& b : bad) {
    std::vector<std::int32_t> x(8, 3);
    std::int32_t l1 = b.loc1, p1 = b.ipos1, l2 = b.loc2, p2 = b.ipos2;
    length_(&kf, x.data(), &nd5, &l32, &l1, &p1, &l2, &p2, &ier);
    EXPECT_EQ(ier, b.ier);
    EXPECT_EQ(x, std::vector<std::int32_t>(8, 3));
  }
  std::int32_t marker = 926365495, grib = 1196575042, l64 = 64;
  EXPECT_EQ(endomess_(&marker, &l32), 1);
  EXPECT_EQ(endomess_(&grib, &l32), 0);
  EXPECT_EQ(endomess_(&marker, &l64), 0);
}

TEST(Grib2Ieee, PatternsMatchPythonsStruct) {
  struct Case {
    float value;
    std::uint32_t pattern;
  };
  // struct.pack('>f', value) for each value.
  const Case cases[] = {
      {1.0f, 0x3f800000},        {8192.0f, 0x46000000},      {-1.5f, 0xbfc00000},
      {0x1p-149f, 0x00000001},   {0x1p-126f, 0x00800000},    {1.17549421e-38f, 0x007fffff},
      {3.40282347e38f, 0x7f7fffff}, {-3.40282347e38f, 0xff7fffff}, {0.1f, 0x3dcccccd},
      {-273.15f, 0xc3889333},    {1e-40f, 0x000116c2},       {123456.789f, 0x47f12065},
  };
  for (const Case& c : cases) {
    float v = c.value;
    std::int32_t p = static_cast<std::int32_t>(c.pattern);
    EXPECT_EQ(static_cast<std::uint32_t>(fmkieee_(&v)), c.pattern) << c.value;
    EXPECT_EQ(std::bit_cast<std::uint32_t>(rdi3e_(&p)), c.pattern) << c.value;
    EXPECT_EQ(std::bit_cast<std::uint32_t>(rdieee_(&p)), c.pattern);
  }
  // Zero of either sign encodes as 0; the pattern of only the sign bit reads -0.
  float z = -0.0f;
  EXPECT_EQ(fmkieee_(&z), 0);
  std::int32_t sign = std::numeric_limits<std::int32_t>::min();
  EXPECT_TRUE(std::signbit(rdi3e_(&sign)));
  EXPECT_EQ(rdi3e_(&sign), 0.0f);
  // Exponent field 255: infinities and NaN, both ways.
  float inf = std::numeric_limits<float>::infinity(), ninf = -inf, nan = std::nanf("");
  EXPECT_EQ(static_cast<std::uint32_t>(fmkieee_(&inf)), 0x7f800000u);
  EXPECT_EQ(static_cast<std::uint32_t>(fmkieee_(&ninf)), 0xff800000u);
  EXPECT_EQ(static_cast<std::uint32_t>(fmkieee_(&nan)), 0x7fc00000u);
  std::int32_t pinf = 0x7f800000, pnan = 0x7fc00001;
  EXPECT_EQ(rdi3e_(&pinf), inf);
  EXPECT_TRUE(std::isnan(rdi3e_(&pnan)));
}

TEST(Grib2Ieee, RandomFinitePatternsRoundTrip) {
  std::mt19937 rng(1000000);
  for (int k = 0; k < 1000000; ++k) {
    std::uint32_t p = static_cast<std::uint32_t>(rng());
    if (((p >> 23) & 0xFF) == 0xFF) continue;
    const float v = g2::rdi3e(p);
    ASSERT_EQ(std::bit_cast<std::uint32_t>(v), p);
    ASSERT_EQ(g2::fmkieee(v), p == 0x80000000u ? 0u : p);
  }
}

TEST(Grib2Ieee, Floor) {
  const float cases[][2] = {{-2.0f, -2.0f}, {-2.5f, -3.0f}, {2.7f, 2.0f}, {0.0f, 0.0f}, {-0.1f, -1.0f}, {5.0f, 5.0f}};
  for (auto [v, want] : cases) {
    float x = v;
    EXPECT_EQ(flr_(&x), want) << v;
  }
}

TEST(Grib2Trace, FillsInOrderAndEndsAFullListInAFatalRow) {
  std::int32_t jer[6] = {}, nd = 3, kjer = 0;
  const std::int32_t entries[5][2] = {{0, 0}, {100, 0}, {208, 1}, {200, 0}, {300, 2}};
  for (auto [code, sev] : entries) {
    std::int32_t c = code, s = sev;
    unpk_trace_(&kf, jer, &nd, &kjer, &c, &s);
  }
  // Column after column: codes 0, 100, 999, then severities 0, 0, 2.
  EXPECT_EQ(std::vector<std::int32_t>(jer, jer + 6), (std::vector<std::int32_t>{0, 100, 999, 0, 0, 2}));
  EXPECT_EQ(kjer, 3);
  std::int32_t jer1[2] = {}, one = 1, k1 = 0, c = 7, s = 1;
  pk_trace_(&kf, jer1, &one, &k1, &c, &s);
  EXPECT_EQ(jer1[0], 7);
  EXPECT_EQ(jer1[1], 1);
  EXPECT_EQ(k1, 1);
  // A list without rows takes nothing.
  std::int32_t none = 0, k0 = 0, guard = 55;
  pk_trace_(&kf, &guard, &none, &k0, &c, &s);
  EXPECT_EQ(guard, 55);
  EXPECT_EQ(k0, 0);
}

TEST(Grib2Host, ByteOrderAndWordSwap) {
  const std::uint32_t one = 1;
  unsigned char first;
  std::memcpy(&first, &one, 1);
  EXPECT_EQ(pk_endian_(), first == 0 ? 1 : 0);
  EXPECT_EQ(unpk_endian_(), pk_endian_());
  std::uint32_t w[3] = {0x01020304u, 0xA0B0C0D0u, 0};
  std::size_t n = 2;
  pk_swap_(w, &n);
  EXPECT_EQ(w[0], 0x04030201u);
  EXPECT_EQ(w[1], 0xD0C0B0A0u);
  unpk_swap_(w, &n);
  EXPECT_EQ(w[0], 0x01020304u);
}

TEST(Grib2Host, LinesForStandardInputGoToStandardError) {
  std::int32_t five = 5, ios = 7;
  const std::string err = volmar_test::captured_stderr([&] { ierx_(&five, &five, &ios, "PKBG", "S1", 4, 2); });
  EXPECT_EQ(err, "\n ****SYSTEM STATUS CODE ERROR =    7 IN ROUTINE   PKBG NEAR   S1\n");
}

// timpr's line under a frozen clock, with a one-digit day of the month; the
// golden line is gfortran's fdate written with the same format at that instant.
// Frozen clock: FrozenGrib2Host.* at "2026-03-04 09:26:53" in America/Chicago

TEST(FrozenGrib2Host, TitleAndDateLine) {
  VOLMAR_ONLY_UNDER_FROZEN_CLOCK();
  volmar_test::Printout units;
  std::int32_t twelve = 12;
  units.open(twelve);
  timpr_(&kf, &twelve, "GRIB2 ENCODER RUN   ", 20);
  EXPECT_EQ(units.lines(twelve),
            std::vector<std::string>{" GRIB2 ENCODER RUN      DATE/TIME:  Wed Mar  4 09:26:53 2026"});
}

// The library exports none of g2clib's or ecCodes' names: a shared name would
// take over their internal calls (g2clib calls rdieee, reduce, pack_gp through
// the dynamic linker).
TEST(Grib2Host, ExportsNoNameOfItsDependencies) {
  auto names = [](const std::string& lib) {
    std::set<std::string> out;
    FILE* p = popen(("nm -D --defined-only '" + lib + "'").c_str(), "r");
    if (!p) return out;
    char line[512];
    while (std::fgets(line, sizeof line, p)) {
      std::string s(line);
      const auto sp = s.find_last_of(' ');
      if (sp != std::string::npos) out.insert(s.substr(sp + 1, s.size() - sp - 2));
    }
    pclose(p);
    return out;
  };
  const auto ours = names(VOLMAR_LIBRARY);
  ASSERT_TRUE(ours.count("unpkbg_"));
  EXPECT_FALSE(ours.count("rdieee"));
  for (const char* lib : {VOLMAR_G2C_LIBRARY, VOLMAR_ECCODES_LIBRARY}) {
    const auto theirs = names(lib);
    ASSERT_FALSE(theirs.empty()) << lib;
    for (const auto& n : theirs) EXPECT_FALSE(ours.count(n)) << n << " is also in " << lib;
  }
}

TEST(Grib2Host, DemonstrationProgramPrintsTheByteOrder) {
  FILE* p = popen((std::string(VOLMAR_BUILD_DIR) + "/grib2packer_test").c_str(), "r");
  ASSERT_NE(p, nullptr);
  char line[64] = {};
  ASSERT_NE(std::fgets(line, sizeof line, p), nullptr);
  EXPECT_EQ(pclose(p), 0);
  EXPECT_STREQ(line, pk_endian_() ? " T\n" : " F\n");  // list-directed logical
}
