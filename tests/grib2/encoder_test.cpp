// The encoder driver, its section writers and simple packing: messages read
// back by ecCodes and g2clib, section octets against those Python's struct
// packs from the section arrays, appended fields, the local-use section and
// the failures the driver reports.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "grib2/encode_support.hpp"
#include "support/temp_dir.hpp"

namespace {

using namespace volmar_test;
using Fields = std::vector<std::pair<int, std::uint32_t>>;

// Offsets of sections 1-8 of the first field, walked by their length octets.
std::vector<std::size_t> section_offsets(const std::vector<unsigned char>& o) {
  std::vector<std::size_t> at(9, 0);
  auto be = [&](std::size_t k) {
    return std::uint32_t{o.at(k)} << 24 | std::uint32_t{o.at(k + 1)} << 16 | std::uint32_t{o.at(k + 2)} << 8 |
           o.at(k + 3);
  };
  for (std::size_t k = 16; k + 4 <= o.size();) {
    if (be(k) == 0x37373737u) {
      at[8] = k;
      break;
    }
    const int n = o.at(k + 4);
    if (n < 1 || n > 7 || at[n] != 0) break;
    at[n] = k;
    k += be(k);
  }
  return at;
}

// The section fields of the Part's tables, from the section arrays after the call.
Fields expected_sections(const Field& f) {
  auto s = [](const std::vector<std::int32_t>& v, int k) { return static_cast<std::uint32_t>(v[k - 1]); };
  Fields o{{32, 0x47524942u}, {16, 0}, {8, s(f.is0, 7)}, {8, 2}, {32, 0}, {32, s(f.is0, 9)}};
  // Section 1.
  o.insert(o.end(), {{32, 21}, {8, 1}, {16, s(f.is1, 6)}, {16, s(f.is1, 8)}, {8, s(f.is1, 10)}, {8, s(f.is1, 11)},
                     {8, s(f.is1, 12)}, {16, s(f.is1, 13)}});
  for (int k = 15; k <= 21; ++k) o.emplace_back(8, s(f.is1, k));
  return o;
}

Fields grid_section(const Field& f) {
  auto s = [&](int k) { return static_cast<std::uint32_t>(f.is3[k - 1]); };
  Fields o{{32, 72}, {8, 3}, {8, s(6)}, {32, s(7)}, {8, s(11)}, {8, s(12)}, {16, s(13)}, {8, s(15)},
           {8, s(16)}, {32, s(17)}, {8, s(21)}, {32, s(22)}, {8, s(26)}, {32, s(27)}, {32, s(31)}, {32, s(35)},
           {32, s(39)}, {32, s(43)}, {32, sm(f.is3[46], 32)}, {32, sm(f.is3[50], 32)}, {8, s(55)},
           {32, sm(f.is3[55], 32)}, {32, sm(f.is3[59], 32)}, {32, s(64)}, {32, s(68)}, {8, s(72)}};
  return o;
}

Fields product_section(const Field& f) {
  auto s = [&](int k) { return static_cast<std::uint32_t>(f.is4[k - 1]); };
  return {{32, 34}, {8, 4}, {16, s(6)}, {16, s(8)}, {8, s(10)}, {8, s(11)}, {8, s(12)}, {8, s(13)}, {8, s(14)},
          {16, s(15)}, {8, s(17)}, {8, s(18)}, {32, s(19)}, {8, s(23)}, {8, s(24)}, {32, s(25)}, {8, s(29)},
          {8, s(30)}, {32, s(31)}};
}

Fields data_sections(const Field& f, std::int32_t bits, float reference) {
  Fields o{{32, 21},
           {8, 5},
           {32, static_cast<std::uint32_t>(f.is5[5])},
           {16, 0},
           {32, ieee(reference)},
           {16, sm(f.is5[15], 16)},
           {16, sm(f.is5[17], 16)},
           {8, static_cast<std::uint32_t>(bits)},
           {8, static_cast<std::uint32_t>(f.is5[20])}};
  // Section 6, with the bitmap under option 2.
  const bool bitmap = f.is6[5] == 0;
  const std::size_t nxy = f.ain.size();
  o.insert(o.end(), {{32, static_cast<std::uint32_t>(6 + (bitmap ? (nxy + 7) / 8 : 0))}, {8, 6}, {8, bitmap ? 0u : 255u}});
  if (bitmap) {
    for (std::size_t k = 0; k < nxy; ++k) o.emplace_back(1, static_cast<std::uint32_t>(f.ib[k]));
    o.emplace_back(static_cast<int>((8 - nxy % 8) % 8), 0);
  }
  return o;
}

std::string struct_hex(const Fields& fields, std::size_t octets, const TempDir& dir) {
  return struct_octets(fields, dir.path()).substr(0, 2 * octets);
}

struct SimpleCase {
  const char* name;
  std::int32_t type;    // 0 real, 1 integer
  std::int32_t d, e;    // decimal and binary scale factors
  bool constant, bitmap, local;
  std::int32_t bits;    // bits per value, counted by hand
};

TEST(Grib2Encoder, SimplePackedFieldsReadBackWithTheirSections) {
  const SimpleCase cases[] = {
      {"real", 0, 2, 0, false, false, false, 10},     // 280 + 0.37 k: range 703 in hundredths
      {"real with E", 0, 2, 1, false, false, true, 9},  // halves of the range: 352
      {"integer", 1, 0, 0, false, false, true, 9},    // k^2 - 50: range 361
      {"constant", 0, 0, 0, true, false, false, 0},  // D = 0: both readers take R unscaled when B = 0
      {"bitmap", 0, 2, 0, false, true, true, 10},
  };
  TempDir dir;
  ASSERT_TRUE(dir.ok());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Field f(5, 4, c.type, 0);
    f.decimal() = c.d;
    f.binary() = c.e;
    std::vector<double> want(20);
    for (int k = 0; k < 20; ++k) {
      f.ain[k] = c.constant ? 7.5f : 280.0f + 0.37f * static_cast<float>(k);
      f.iain[k] = k * k - 50;
      want[k] = c.type == 1 ? f.iain[k] : f.ain[k];
    }
    if (c.bitmap) {
      // Points 3 and 11 missing: the present values at the front of the field.
      f.ibitmap = 1;
      f.ib[3] = f.ib[11] = 0;
      want[3] = want[11] = NAN;
      std::vector<float> compact;
      for (int k = 0; k < 20; ++k)
        if (f.ib[k] == 1) compact.push_back(f.ain[k]);
      std::copy(compact.begin(), compact.end(), f.ain.begin());
    }
    if (c.local) f.idat = {3, 0, 5, 6, 7, 0};
    f.encode();
    ASSERT_EQ(f.rows(), progress());
    EXPECT_EQ(f.is5[19], c.bits);
    const auto o = f.octets();
    ASSERT_GE(o.size(), 20u);
    EXPECT_EQ(hex(o, o.size() - 4, 4), "37373737");

    // Decoded by both outside decoders within the packing precision.
    EcMessage ec(o);
    ASSERT_EQ(ec.fields.size(), 1u);
    ASSERT_TRUE(ec.fields[0].ok);
    const G2Field g2 = g2_read(o, 1);
    ASSERT_EQ(g2.status, 0);
    ASSERT_EQ(ec.fields[0].values.size(), 20u);
    ASSERT_EQ(g2.values.size(), 20u);
    EXPECT_EQ(ec.fields[0].count_missing, c.bitmap ? 2 : 0);
    for (int k = 0; k < 20; ++k) {
      if (std::isnan(want[k])) {
        EXPECT_EQ(ec.fields[0].values[k], ec.fields[0].missing) << k;
        EXPECT_TRUE(std::isnan(g2.values[k])) << k;
        continue;
      }
      const double tol = tolerance(want[k], c.e, c.d);
      EXPECT_NEAR(ec.fields[0].values[k], want[k], tol) << k;
      EXPECT_NEAR(g2.values[k], want[k], tol) << k;
    }

    // Sections 0, 1, 3, 4, 5, 6 and 8 against the octets struct packs.
    const auto at = section_offsets(o);
    for (int n : {1, 3, 4, 5, 6, 7}) ASSERT_NE(at[n], 0u) << n;
    EXPECT_EQ(at[2] != 0, c.local);
    float minimum = std::numeric_limits<float>::max();
    for (int k = 0; k < 20; ++k)
      if (!std::isnan(want[k])) minimum = std::min(minimum, static_cast<float>(want[k]));
    const float reference = c.type == 1 ? minimum : minimum * std::pow(10.0f, static_cast<float>(c.d));
    EXPECT_EQ(hex(o, 0, 37), struct_hex(expected_sections(f), 37, dir));
    EXPECT_EQ(hex(o, at[3], 72), struct_hex(grid_section(f), 72, dir));
    EXPECT_EQ(hex(o, at[4], 34), struct_hex(product_section(f), 34, dir));
    const std::size_t n56 = at[7] - at[5];
    EXPECT_EQ(hex(o, at[5], n56), struct_hex(data_sections(f, c.bits, reference), n56, dir));
    // A constant field is a section 7 of its header only.
    if (c.constant) {
      EXPECT_EQ(hex(o, at[7], 5), "0000000507");
    }
    if (c.local) {
      // The Part's example: one integer group of 5, 6, 7 (R = 5, D = 0, B = 2).
      EXPECT_EQ(hex(o, at[2], 21), "000000150201000100000003" "40a00000" "0000020118");
      EXPECT_EQ(hex(g2.local, 0, g2.local.size()), "01000100000003" "40a00000" "0000020118");
    }
  }
}

TEST(Grib2Encoder, ABitmapMadeFromThePrimaryMissingValue) {
  // Simple packing of a field holding XMISSP at two points: option 2 (913),
  // the bitmap and the 18 present values read back by both readers.
  Field f(5, 4, 0, 0);
  f.decimal() = 1;
  f.iclean = 0;
  for (int k = 0; k < 20; ++k) f.ain[k] = k == 6 || k == 13 ? f.xmissp : 0.5f * static_cast<float>(k);
  f.encode();
  ASSERT_EQ(f.rows(), progress({{913, 0}}));
  EXPECT_EQ(f.is5[5], 18);
  EXPECT_EQ(f.is6[5], 0);
  const auto o = f.octets();
  EcMessage ec(o);
  ASSERT_EQ(ec.fields.size(), 1u);
  EXPECT_EQ(ec.fields[0].count_missing, 2);
  const G2Field g = g2_read(o, 1);
  ASSERT_EQ(g.status, 0);
  for (int k = 0; k < 20; ++k) {
    if (k == 6 || k == 13) {
      EXPECT_EQ(ec.fields[0].values[k], ec.fields[0].missing);
      EXPECT_TRUE(std::isnan(g.values[k]));
    } else {
      EXPECT_NEAR(ec.fields[0].values[k], 0.5 * k, 0.051) << k;
      EXPECT_NEAR(g.values[k], 0.5 * k, 0.051) << k;
    }
  }
}

TEST(Grib2Encoder, AppendedFieldsMakeOneMessage) {
  Field f(5, 4, 0, 0);
  f.decimal() = 1;
  for (int k = 0; k < 20; ++k) f.ain[k] = 10.0f + static_cast<float>(k);
  f.idat = {3, 0, 5, 6, 7, 0};
  f.encode();
  ASSERT_EQ(f.rows(), progress());
  const std::int32_t first = f.is0[8];

  // The second field: integers, without section 2, with a real group instead.
  Field g = f;
  g.inew = 0;
  g.is5[20] = 1;
  g.decimal() = 0;
  for (int k = 0; k < 20; ++k) g.iain[k] = 3 * k;
  g.idat = {0};
  g.rdat = {2.0f, 1.0f, 0.5f, 0.7f, 0.0f};
  g.encode();
  ASSERT_EQ(g.rows(), progress());
  const auto o = g.octets();
  EXPECT_GT(g.is0[8], first);
  EXPECT_EQ(hex(o, 8, 8), "00000000" + hex({static_cast<unsigned char>(g.is0[8] >> 24),
                                             static_cast<unsigned char>(g.is0[8] >> 16),
                                             static_cast<unsigned char>(g.is0[8] >> 8),
                                             static_cast<unsigned char>(g.is0[8])},
                                            0, 4));
  std::string all = hex(o, 0, o.size());
  EXPECT_EQ(all.find("37373737"), all.size() - 8) << "one end marker";

  // Each field read back by both decoders.
  EcMessage ec(o);
  ASSERT_EQ(ec.fields.size(), 2u);
  EXPECT_EQ(g2_count(o), 2);
  for (int fld = 0; fld < 2; ++fld) {
    const G2Field r = g2_read(o, fld + 1);
    ASSERT_EQ(r.status, 0);
    for (int k = 0; k < 20; ++k) {
      const double want = fld == 0 ? 10.0 + k : 3.0 * k;
      EXPECT_NEAR(ec.fields[fld].values[k], want, 0.06) << fld << ' ' << k;
      EXPECT_NEAR(r.values[k], want, 0.06) << fld << ' ' << k;
    }
  }
  // The second field's local section: one real group of 0.5, 0.7 at D = 1,
  // R = 5, B = 2, values 0 and 2.
  const G2Field r2 = g2_read(o, 2);
  EXPECT_EQ(hex(r2.local, 0, r2.local.size()), "01000100000002" "40a00000" "0001020020");
}

TEST(Grib2Encoder, FailuresOfTheDriver) {
  struct Case {
    const char* name;
    void (*setup)(Field&);
    Rows last;  // rows from the end of the list
  };
  const Case cases[] = {
      {"NIDAT leaves no room after the group",
       [](Field& f) {
         f.idat = {3, 0, 5, 6, 7};
       },
       {{200, 0}, {202, 2}}},
      // After a failure no message is open, whatever an earlier test left.
      {"append before any message", [](Field& f) { f.inew = 0; }, {{0, 0}, {2, 2}}},
      {"a real group with NRDAT of 2", [](Field& f) { f.rdat = {1.0f, 0.0f}; }, {{200, 0}, {202, 2}}},
      {"negative D in a local group", [](Field& f) { f.idat = {1, -1, 5, 0}; }, {{200, 0}, {209, 2}}},
      {"D of 10 in an integer group", [](Field& f) { f.idat = {1, 10, 5, 0}; }, {{200, 0}, {209, 2}}},
      {"NS0 of 8", [](Field& f) { f.ns0 = 8; }, {{0, 0}, {1002, 2}}},
      {"NS1 of 20", [](Field& f) { f.ns1 = 20; }, {{100, 0}, {102, 2}}},
      {"IS1(5) not 1", [](Field& f) { f.is1[4] = 2; }, {{100, 0}, {101, 2}}},
      {"NS3 of 12", [](Field& f) { f.ns3 = 12; }, {{300, 0}, {302, 2}}},
      {"grid template 3.1", [](Field& f) { f.is3[12] = 1; }, {{300, 0}, {303, 2}}},
      {"section 3 mislabelled after a section 2",
       [](Field& f) {
         f.idat = {1, 0, 5, 0};
         f.is3[4] = 4;
       },
       {{300, 0}, {305, 2}}},
      {"NS4 of 7", [](Field& f) { f.ns4 = 7; }, {{400, 0}, {402, 2}}},
      {"product template 4.15", [](Field& f) { f.is4[7] = 15; }, {{400, 0}, {403, 2}}},
      {"IS5(5) not 5", [](Field& f) { f.is5[4] = 4; }, {{500, 0}, {501, 2}}},
      {"NS5 of 20", [](Field& f) { f.ns5 = 20; }, {{8, 2}}},
      {"NS5 of 46 for complex packing",
       [](Field& f) {
         f.is5[9] = 2;
         f.ns5 = 46;
       },
       {{500, 0}, {502, 2}}},
      {"NS6 of 5", [](Field& f) { f.ns6 = 5; }, {{900, 0}, {602, 2}}},  // the preparation sets IS6(6)
      {"IS6(5) not 6", [](Field& f) { f.is6[4] = 7; }, {{600, 0}, {601, 2}}},
      {"NS7 of 4", [](Field& f) { f.ns7 = 4; }, {{700, 0}, {702, 2}}},
      {"a value that is not finite", [](Field& f) { f.ain[7] = NAN; }, {{900, 0}, {921, 2}}},
      {"an infinite value", [](Field& f) { f.ain[0] = INFINITY; }, {{900, 0}, {921, 2}}},
      {"an integer field with D below 0",
       [](Field& f) {
         f.is5[20] = 1;
         f.decimal() = -1;
       },
       {{900, 0}, {922, 2}}},
      {"an integer field with E above 0",
       [](Field& f) {
         f.is5[20] = 1;
         f.binary() = 1;
       },
       {{900, 0}, {922, 2}}},
      {"a span above 2^30 after the E scaling",
       [](Field& f) {
         f.decimal() = 0;
         f.binary() = -8;
         f.ain[0] = 1.0e7f;
       },
       {{900, 0}, {920, 2}}},
      {"NX of 0", [](Field& f) { f.nx = 0; }, {{306, 2}}},
      {"NX x NY above 2^31 - 1", [](Field& f) { f.nx = f.ny = 65536; }, {{306, 2}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Field f(5, 4, 0, 0);
    for (int k = 0; k < 20; ++k) f.ain[k] = static_cast<float>(k);
    c.setup(f);
    f.encode();
    const Rows r = f.rows();
    ASSERT_GE(r.size(), c.last.size());
    EXPECT_EQ(Rows(r.end() - static_cast<std::ptrdiff_t>(c.last.size()), r.end()), c.last);
    if (c.last.size() == 1) {
      EXPECT_EQ(r.size(), 1u);
    }
  }

  // IS5(21) of 2: only the row (8, 2), the message words untouched.
  Field f(5, 4, 2, 0);
  f.ipack.assign(f.ipack.size(), 0x5a5a5a5a);
  f.encode();
  EXPECT_EQ(f.rows(), (Rows{{8, 2}}));
  EXPECT_TRUE(std::all_of(f.ipack.begin(), f.ipack.end(), [](std::int32_t w) { return w == 0x5a5a5a5a; }));
}

TEST(Grib2Encoder, AFullTraceListAndAFailedSection7) {
  // Ten rows and a warning (913 then 906): the last row becomes (999, 2).
  Field f(5, 4, 0, 0);
  for (int k = 0; k < 20; ++k) f.ain[k] = static_cast<float>(k);
  f.iclean = 0;
  f.ndjer = 10;
  f.encode();
  ASSERT_EQ(f.kjer, 10);
  EXPECT_EQ(f.jer[9], 999);
  EXPECT_EQ(f.jer[19], 2);

  // Room for section 6 and octet 5 of section 7 but not the values: 705 (or
  // the bit writer's code), with 99 in that octet; an append afterwards
  // fails in section 0 with 2, as before any message.
  Field full(5, 4, 0, 0);
  full.decimal() = 2;
  for (int k = 0; k < 20; ++k) full.ain[k] = 280.0f + 0.37f * static_cast<float>(k);
  full.encode();
  ASSERT_EQ(full.rows(), progress());
  const auto at = section_offsets(full.octets());
  Field cut = full;
  cut.is0.assign(16, 0);
  cut.is0[6] = 0;
  cut.sized(static_cast<std::int32_t>((at[7] + 5 + 3) / 4));
  cut.encode();
  const Rows r = cut.rows();
  ASSERT_FALSE(r.empty());
  EXPECT_EQ(r[r.size() - 2], (std::pair<std::int32_t, std::int32_t>{700, 0}));
  EXPECT_EQ(r.back().second, 2);
  const std::size_t o5 = at[7] + 4;
  EXPECT_EQ(static_cast<std::uint32_t>(cut.ipack[o5 / 4]) >> (8 * (3 - o5 % 4)) & 0xffu, 99u);
  cut.inew = 0;
  cut.sized(full.nd5);
  cut.encode();
  EXPECT_EQ(cut.rows(), (Rows{{0, 0}, {2, 2}}));
}

TEST(Grib2Encoder, EveryMessageSizeTooSmallFailsCleanly) {
  // ND5 from 0 words up to the message's own size: each call fails with a
  // fatal row and writes nothing past ND5; the full size succeeds.
  Field full(5, 4, 0, 0);
  full.decimal() = 2;
  full.idat = {3, 0, 5, 6, 7, 0};
  full.ibitmap = 1;
  full.ib[2] = 0;
  for (int k = 0; k < 20; ++k) full.ain[k] = 280.0f + 0.37f * static_cast<float>(k);
  full.encode();
  ASSERT_EQ(full.rows(), progress());
  const std::int32_t words = (full.is0[8] + 3) / 4;
  for (std::int32_t nd5 = 0; nd5 <= words; ++nd5) {
    Field f(5, 4, 0, 0);
    f.decimal() = 2;
    f.idat = full.idat;
    f.ibitmap = 1;
    f.ib[2] = 0;
    for (int k = 0; k < 20; ++k) f.ain[k] = 280.0f + 0.37f * static_cast<float>(k);
    f.nd5 = nd5;
    f.ipack.assign(static_cast<std::size_t>(nd5), 0);  // exact size: ASan sees any write past it
    f.encode();
    EXPECT_EQ(f.failed(), nd5 < words) << nd5;
  }
}

}  // namespace
