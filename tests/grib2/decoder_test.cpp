// The decoder on messages ecCodes packed and on messages assembled from
// their sections with Python's struct: values against ecCodes' own decode,
// section arrays against ecCodes' keys, trace rows counted by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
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
