// The decoder on messages ecCodes packed and on messages assembled from
// their sections with Python's struct: values against ecCodes' own decode,
// section arrays against ecCodes' keys, trace rows counted by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <tuple>
#include <string>
#include <vector>

#include "grib2/decoder.hpp"
#include "decoder_support.hpp"

using volmar_test::Decoded;
using volmar_test::EcView;
using Rows = std::vector<std::pair<int, int>>;

namespace {

struct Key {
  int section, element;
  const char* name;
};
const Key kKeys[] = {
    {0, 7, "discipline"},
    {0, 8, "editionNumber"},
    {0, 9, "totalLength"},
    {1, 1, "section1Length"},
    {1, 6, "centre"},
    {1, 8, "subCentre"},
    {1, 10, "tablesVersion"},
    {1, 11, "localTablesVersion"},
    {1, 12, "significanceOfReferenceTime"},
    {1, 13, "year"},
    {1, 15, "month"},
    {1, 16, "day"},
    {1, 17, "hour"},
    {1, 18, "minute"},
    {1, 19, "second"},
    {1, 20, "productionStatusOfProcessedData"},
    {1, 21, "typeOfProcessedData"},
    {3, 1, "section3Length"},
    {3, 7, "numberOfDataPoints"},
    {3, 13, "gridDefinitionTemplateNumber"},
    {3, 31, "Ni"},
    {3, 35, "Nj"},
    {4, 1, "section4Length"},
    {4, 8, "productDefinitionTemplateNumber"},
    {4, 10, "parameterCategory"},
    {4, 11, "parameterNumber"},
    {5, 1, "section5Length"},
    {5, 6, "numberOfValues"},
    {5, 10, "dataRepresentationTemplateNumber"},
    {5, 16, "binaryScaleFactor"},
    {5, 18, "decimalScaleFactor"},
    {5, 20, "bitsPerValue"},
    {5, 21, "typeOfOriginalFieldValues"},
    {6, 1, "section6Length"},
    {6, 6, "bitMapIndicator"},
    {7, 1, "section7Length"},
};
const Key kComplexKeys[] = {
    {5, 22, "groupSplittingMethodUsed"},
    {5, 23, "missingValueManagementUsed"},
    {5, 32, "numberOfGroupsOfDataValues"},
    {5, 36, "referenceForGroupWidths"},
    {5, 37, "numberOfBitsUsedForTheGroupWidths"},
    {5, 38, "referenceForGroupLengths"},
    {5, 42, "lengthIncrementForTheGroupLengths"},
    {5, 43, "trueLengthOfLastGroup"},
    {5, 47, "numberOfBitsForScaledGroupLengths"},
};

void expect_sections(const Decoded& d, const EcView& ec, bool complex) {
  for (const Key& k : kKeys) EXPECT_EQ(d.s(k.section, k.element), ec.get(k.name)) << k.name;
  if (complex) {
    for (const Key& k : kComplexKeys) EXPECT_EQ(d.s(k.section, k.element), ec.get(k.name)) << k.name;
  }
  EXPECT_EQ(d.s(5, 12), static_cast<std::int32_t>(std::trunc(ec.real("referenceValue"))));
  EXPECT_EQ(d.s(3, 72), ec.get("scanningMode") & ~0x10);  // alternating rows are put back
}

// Half a packing step (0.5 x 2^E x 10^-D) and 2 units in the last place.
double tolerance(const EcView& ec, double v) {
  return 0.5 * std::ldexp(1.0, static_cast<int>(ec.get("binaryScaleFactor"))) /
             std::pow(10.0, static_cast<double>(ec.get("decimalScaleFactor"))) +
         2.0 * std::fabs(v) * 0x1p-23;
}

}  // namespace

TEST(Grib2Decoder, FieldsPackedByEcCodes) {
  struct Case {
    const char* name;
    std::int32_t iclean;
  };
  const Case cases[] = {{"simple", 0}, {"constant", 0}, {"integer", 0}, {"bitmap", 0}, {"bitmap", 1},
                        {"complex", 0}, {"rows00", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.name << " clean " << c.iclean);
    const auto octets = volmar_test::read_octets(c.name);
    auto words = volmar_test::to_words(octets);
    const EcView ec(octets);
    ASSERT_NE(ec.h, nullptr);
    Decoded d;
    d.call(words, 1, c.iclean);
    ASSERT_EQ(d.rows(), volmar_test::full_progress());
    EXPECT_EQ(d.iendpk, 1);
    expect_sections(d, ec, ec.get("dataRepresentationTemplateNumber") == 2);
    const std::vector<double> want = ec.values();  // missing points read 9999
    ASSERT_EQ(static_cast<std::int64_t>(want.size()), ec.get("numberOfDataPoints"));
    const bool bitmap = ec.get("bitMapIndicator") == 0;
    EXPECT_EQ(d.ibitmap, bitmap ? 1 : 0);
    std::size_t out = 0, missing = 0;
    for (std::size_t k = 0; k < want.size(); ++k) {
      if (bitmap && d.ib[k] == 0) {
        ++missing;
        EXPECT_EQ(want[k], 9999.0);
        if (c.iclean == 0) {
          EXPECT_EQ(d.a[out++], 9999.0f) << k;
        }
        continue;
      }
      if (ec.get("typeOfOriginalFieldValues") == 1) {
        EXPECT_EQ(d.as_int(out++), static_cast<std::int32_t>(want[k])) << k;
      } else {
        EXPECT_NEAR(d.a[out], want[k], tolerance(ec, want[k])) << k;
        ++out;
      }
    }
    EXPECT_EQ(static_cast<long>(missing), bitmap ? ec.get("numberOfMissing") : 0);
  }
}

TEST(Grib2Decoder, AlternatingRowsComeBackInOneDirection) {
  auto words = volmar_test::to_words(volmar_test::read_octets("rows"));
  Decoded d;
  d.call(words);
  ASSERT_EQ(d.rows(), volmar_test::full_progress());
  EXPECT_EQ(d.s(3, 72), 0x40);
  // Stored 1..20 in 5 x 4 with every second row running back.
  const float want[20] = {1, 2, 3, 4, 5, 10, 9, 8, 7, 6, 11, 12, 13, 14, 15, 20, 19, 18, 17, 16};
  EXPECT_EQ(std::vector<float>(d.a.begin(), d.a.begin() + 20), std::vector<float>(want, want + 20));
}

TEST(Grib2Decoder, FieldsOfOneMessageAndTheLocalSection) {
  auto words = volmar_test::to_words(volmar_test::read_octets("two_fields"));
  Decoded d;
  d.call(words);
  ASSERT_EQ(d.rows(), volmar_test::full_progress());
  EXPECT_EQ(d.iendpk, 0);
  EXPECT_EQ(d.s(2, 1), 21);
  EXPECT_EQ(d.s(2, 6), 1);  // one group
  EXPECT_EQ(std::vector<std::int32_t>(d.idat.begin(), d.idat.begin() + 6), (std::vector<std::int32_t>{3, 0, 5, 6, 7, 0}));
  EXPECT_EQ(d.rdat[0], 0.0f);
  const std::vector<float> first(d.a.begin(), d.a.begin() + 2000);
  // The second field has no sections 2 and 3: the grid of the first serves.
  d.call(words, 0);
  EXPECT_EQ(d.rows(), (Rows{{200, 0}, {300, 0}, {400, 0}, {500, 0}, {600, 0}, {700, 0}}));
  EXPECT_EQ(d.iendpk, 1);
  EXPECT_EQ(d.idat[0], 0);
  EXPECT_EQ(std::vector<float>(d.a.begin(), d.a.begin() + 2000), first);

  // The other entry keeps its own cursor: it starts this message afresh.
  Decoded e;
  e.call(words, 1, 0, true);
  EXPECT_EQ(e.iendpk, 0);
  d.call(words, 0);  // unpk_g2pav_ stands on the end marker: no section 2..7
  EXPECT_EQ(d.last_row().second, 2);
  e.call(words, 0, 0, true);
  EXPECT_EQ(e.iendpk, 1);
  EXPECT_EQ(std::vector<float>(e.a.begin(), e.a.begin() + 2000), first);
}

TEST(Grib2Decoder, TraceRowsOfRefusedAndShortMessages) {
  struct Case {
    const char* name;
    Rows want;
  };
  const Case cases[] = {
      {"local3", {{0, 0}, {100, 0}, {200, 0}, {208, 1}, {300, 0}, {400, 0}, {500, 0}, {600, 0}, {700, 0}}},
      {"no_section3", {{0, 0}, {100, 0}, {200, 0}, {300, 0}, {300, 2}}},
      {"cut4", {{0, 0}, {100, 0}, {200, 0}, {300, 0}, {400, 0}, {500, 0}, {599, 2}}},
      {"order0", {{0, 0}, {100, 0}, {200, 0}, {300, 0}, {400, 0}, {500, 0}, {600, 0}, {708, 2}}},
  };
  for (const Case& c : cases) {
    auto words = volmar_test::to_words(volmar_test::read_octets(c.name));
    Decoded d;
    d.call(words);
    EXPECT_EQ(d.rows(), c.want) << c.name;
    EXPECT_EQ(d.iendpk, 1) << c.name;
  }
  // A list of 5 rows ends in the fatal 999 row, though the field decoded.
  auto words = volmar_test::to_words(volmar_test::read_octets("simple"));
  Decoded d(4000, 5);
  d.call(words);
  EXPECT_EQ(d.rows(), (Rows{{0, 0}, {100, 0}, {200, 0}, {300, 0}, {999, 2}}));
  // No rows at all: nothing written, IENDPK 1.
  Decoded z(4000, 0);
  z.jer.assign(2, 77);
  z.call(words);
  EXPECT_EQ(z.kjer, 0);
  EXPECT_EQ(z.iendpk, 1);
  EXPECT_EQ(z.jer[0], 77);
}

namespace {

// Offsets of the sections of a one-field message, from its octets.
std::map<int, std::size_t> section_offsets(const std::vector<std::uint8_t>& o) {
  std::map<int, std::size_t> at;
  for (std::size_t k = 16; k + 5 <= o.size();) {
    const std::uint32_t len = std::uint32_t{o[k]} << 24 | std::uint32_t{o[k + 1]} << 16 | std::uint32_t{o[k + 2]} << 8 | o[k + 3];
    if (len == 0x37373737u || len < 5) break;
    at[o[k + 4]] = k;
    k += len;
  }
  return at;
}

void put_be(std::vector<std::uint8_t>& o, std::size_t at, std::uint32_t v, int n) {
  for (int i = n - 1; i >= 0; --i, v >>= 8) o.at(at + static_cast<std::size_t>(i)) = static_cast<std::uint8_t>(v);
}

// The last trace row of a first call; `keep` octets only when not 0 (the
// last word padded with zeros).
std::pair<int, int> decode_last(std::vector<std::uint8_t> octets, std::size_t keep = 0) {
  if (keep) octets.resize(keep);
  auto words = volmar_test::to_words(octets);
  Decoded d;
  d.call(words);
  EXPECT_EQ(d.iendpk, 1);
  return d.last_row();
}

}  // namespace

TEST(Grib2Decoder, MalformedMessagesEndInAFatalRow) {
  const auto good = volmar_test::read_octets("simple");
  const auto at = section_offsets(good);
  ASSERT_EQ(at.size(), 6u);  // no section 2
  // Cut at each section boundary (IS0(9) still says more): the next
  // section's length cannot be read.
  for (auto [n, off] : at) EXPECT_EQ(decode_last(good, off), (std::pair{6, 2})) << "cut before section " << n;
  // Cut one octet short of a boundary, IS0(9) saying so: the section before
  // runs past the end of the message.
  for (auto it = std::next(at.begin()); it != at.end(); ++it) {
    const int before = std::prev(it)->first;
    auto o = good;
    put_be(o, 12, static_cast<std::uint32_t>(it->second - 1), 4);
    EXPECT_EQ(decode_last(o, it->second - 1), (std::pair{before * 100 + 97, 2})) << "cut inside section " << before;
  }
  struct Patch {
    const char* what;
    int section, octet, width;
    std::uint32_t value;
    std::pair<int, int> last;
  };
  const Patch patches[] = {
      {"section 4 length 0", 4, 1, 4, 0, {497, 2}},
      {"section 4 length 4", 4, 1, 4, 4, {497, 2}},
      {"section 5 length all ones", 5, 1, 4, 0xFFFFFFFFu, {597, 2}},
      {"section 7 past the end", 7, 1, 4, 100000, {797, 2}},
      {"section 1 shorter than its header", 1, 1, 4, 20, {197, 2}},
      {"Ni all ones", 3, 31, 4, 0xFFFFFFFFu, {306, 2}},
      {"Nj 0", 3, 35, 4, 0, {306, 2}},
      {"33 bits per value", 5, 20, 1, 33, {8, 2}},
      {"32 bits per value, short section 7", 5, 20, 1, 32, {9, 2}},
      {"31 bits per value, short section 7", 5, 20, 1, 31, {9, 2}},
      {"edition 1", 0, 8, 1, 1, {1011, 2}},
      {"no GRIB", 0, 1, 1, 'X', {1010, 2}},
      {"grid template 3.1", 3, 13, 2, 1, {303, 2}},
      {"product template 4.15", 4, 8, 2, 15, {403, 2}},
      {"data template 5.4", 5, 10, 2, 4, {508, 2}},
      {"bitmap indicator 254", 6, 6, 1, 254, {608, 2}},
      {"section 4 numbered 9", 4, 5, 1, 9, {401, 2}},
  };
  for (const Patch& p : patches) {
    auto o = good;
    put_be(o, (p.section == 0 ? 0 : at.at(p.section)) + static_cast<std::size_t>(p.octet) - 1, p.value, p.width);
    EXPECT_EQ(decode_last(o), p.last) << p.what;
  }
}

TEST(Grib2Decoder, WidestValuesDecode) {
  // A field of 0, 31 and 32 bits per value with its data: the values, as
  // packed with Python's arithmetic, come back.
  const auto good = volmar_test::read_octets("simple");
  const auto at = section_offsets(good);
  for (std::uint32_t nbit : {0u, 31u, 32u}) {
    std::vector<std::uint8_t> o(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(at.at(7)));
    put_be(o, at.at(5) + 19, nbit, 1);  // bits per value
    put_be(o, at.at(5) + 15, 0, 2);     // E = 0
    put_be(o, at.at(5) + 17, 0, 2);     // D = 0
    put_be(o, at.at(5) + 11, 0, 4);     // R = 0.0
    // Section 7: 2000 values k x 1000003 (mod 2^nbit), most significant bit first.
    std::vector<std::uint8_t> s7(5, 0);
    std::uint64_t acc = 0;
    int have = 0;
    for (std::uint64_t k = 0; k < 2000 && nbit; ++k) {
      acc = acc << nbit | ((k * 1000003u) & ((1ULL << nbit) - 1));
      have += static_cast<int>(nbit);
      while (have >= 8) {
        s7.push_back(static_cast<std::uint8_t>(acc >> (have - 8)));
        have -= 8;
      }
    }
    if (have) s7.push_back(static_cast<std::uint8_t>(acc << (8 - have)));
    put_be(s7, 0, static_cast<std::uint32_t>(s7.size()), 4);
    s7[4] = 7;
    o.insert(o.end(), s7.begin(), s7.end());
    for (char c : std::string("7777")) o.push_back(static_cast<std::uint8_t>(c));
    put_be(o, 12, static_cast<std::uint32_t>(o.size()), 4);
    auto words = volmar_test::to_words(o);
    Decoded d;
    d.call(words);
    ASSERT_EQ(d.rows(), volmar_test::full_progress()) << nbit;
    for (std::uint64_t k = 0; k < 2000; k += 97) {
      const std::uint64_t x = nbit ? (k * 1000003u) & ((1ULL << nbit) - 1) : 0;
      EXPECT_EQ(d.a[k], static_cast<float>(x)) << nbit << " bits, value " << k;
    }
  }
}

TEST(Grib2Decoder, LocalSectionLimits) {
  auto o = volmar_test::read_octets("two_fields");
  auto words = volmar_test::to_words(o);
  {
    Decoded d;
    d.nidat = 5;  // the group and the entry after it need 6
    d.call(words);
    EXPECT_EQ(d.last_row(), (std::pair{202, 2}));
  }
  // A huge count of values in the group (NVAL all ones), and a group type of 2.
  const std::size_t s2 = section_offsets(o).at(2);
  for (auto [octet, width, value, code] : {std::tuple{9, 4, 0xFFFFFFFFu, 202}, std::tuple{20, 1, 2u, 206}}) {
    auto m = o;
    put_be(m, s2 + static_cast<std::size_t>(octet) - 1, value, width);
    auto w = volmar_test::to_words(m);
    Decoded d;
    d.call(w);
    EXPECT_EQ(d.last_row(), (std::pair{code, 2})) << code;
  }
}
