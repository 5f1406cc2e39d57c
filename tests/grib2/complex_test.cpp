// Complex packing with and without second-order differencing through the
// encoder entry pk_grib2: messages read back by ecCodes and g2clib, the group
// keys ecCodes shows against IS5, the worked case of 0..24, missing values
// (also a present value that equals the missing value once scaled), and the
// refusals of the entry and the packer; round trips of these messages and of
// g2clib's encoder's through each decoder entry.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "grib2/bridge.hpp"
#include "grib2/encode_support.hpp"
#include "support/capture.hpp"
#include "volmar/grib2_decoder.h"

namespace {

using namespace volmar_test;

struct ComplexCase {
  const char* name;
  std::int32_t tmpl, type, management;
  bool random;  // noisy values instead of a smooth field
};

// Rows 2, 4, ... of an NX x NY field reversed: the order complex packing stores.
template <typename T>
std::vector<T> alternate_rows(std::vector<T> v, int nx, int ny) {
  for (int j = 1; j < ny; j += 2) std::reverse(v.begin() + j * nx, v.begin() + (j + 1) * nx);
  return v;
}

TEST(Grib2Complex, FieldsReadBackWithTheirGroupKeys) {
  const ComplexCase cases[] = {
      {"5.2 real", 2, 0, 0, false},          {"5.2 real, primary missing", 2, 0, 1, false},
      {"5.2 integer, both missing", 2, 1, 2, true}, {"5.2 integer", 2, 1, 0, true},
      {"5.3 real", 3, 0, 0, false},          {"5.3 real, primary missing", 3, 0, 1, false},
      {"5.3 integer", 3, 1, 0, false},       {"5.3 integer, primary missing", 3, 1, 1, false},
  };
  const int nx = 37, ny = 23, n = nx * ny;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Field f(nx, ny, c.type, c.tmpl);
    f.sized(8192);
    f.decimal() = c.type == 0 ? 2 : 0;
    f.is5[22] = c.management;
    f.iclean = c.management == 0 ? 1 : 0;
    f.minpk = 8;
    std::mt19937 rng(7);
    std::vector<double> want(n);
    long missing = 0;
    for (int k = 0; k < n; ++k) {
      // Smooth along and across the rows, as complex packing expects.
      const int i = k % nx, j = k / nx;
      const double smooth = 280 + 10 * std::sin(i / 7.0) * std::cos(j / 5.0) + 0.01 * i * j;
      f.ain[k] = static_cast<float>(smooth);
      f.iain[k] = c.random ? static_cast<std::int32_t>(rng() % 500) - 100 : static_cast<std::int32_t>(smooth * 10);
      want[k] = c.type == 0 ? f.ain[k] : f.iain[k];
      if (c.management >= 1 && (k % 17 == 3 || (k >= 200 && k < 230))) {
        const bool secondary = c.management == 2 && k % 2 == 0;
        f.ain[k] = secondary ? f.xmisss : f.xmissp;
        f.iain[k] = secondary ? f.misss : f.missp;
        want[k] = NAN;
        ++missing;
      }
    }
    f.encode(true);
    ASSERT_FALSE(f.failed()) << ::testing::PrintToString(f.rows());
    EXPECT_EQ(f.is5[9], c.tmpl) << ::testing::PrintToString(f.rows());
    const auto o = f.octets();
    EcMessage ec(o);
    ASSERT_EQ(ec.fields.size(), 1u);
    ASSERT_TRUE(ec.fields[0].ok);
    const EcField& e = ec.fields[0];
    EXPECT_EQ(e.count_missing, missing);
    EXPECT_EQ(e.get("dataRepresentationTemplateNumber"), c.tmpl);
    EXPECT_EQ(e.get("bitsPerValue"), f.is5[19]);
    EXPECT_EQ(e.get("numberOfGroupsOfDataValues"), f.is5[31]);
    EXPECT_EQ(e.get("referenceForGroupWidths"), f.is5[35]);
    EXPECT_EQ(e.get("numberOfBitsUsedForTheGroupWidths"), f.is5[36]);
    EXPECT_EQ(e.get("referenceForGroupLengths"), f.is5[37]);
    EXPECT_EQ(e.get("trueLengthOfLastGroup"), f.is5[42]);
    EXPECT_EQ(e.get("numberOfBitsUsedForTheScaledGroupLengths"), f.is5[46]);
    EXPECT_EQ(e.get("missingValueManagementUsed"), f.is5[22]);
    EXPECT_EQ(e.get("alternativeRowScanning"), 1);
    if (c.tmpl == 3) {
      EXPECT_EQ(e.get("orderOfSpatialDifferencing"), 2);
      EXPECT_EQ(e.get("numberOfOctetsExtraDescriptors"), f.is5[48]);
    }
    EXPECT_GT(f.is5[31], 1);
    const G2Field g = g2_read(o, 1);
    ASSERT_EQ(g.status, 0);
    ASSERT_EQ(g.values.size(), static_cast<std::size_t>(n));
    // Both readers give the values in the order they are stored: every other row reversed.
    const auto stored = alternate_rows(want, nx, ny);
    int bad = 0;
    for (int k = 0; k < n && bad < 5; ++k) {
      if (std::isnan(stored[k])) {
        bad += e.values[k] != e.missing;
        bad += !std::isnan(g.values[k]);
        EXPECT_EQ(e.values[k], e.missing) << k;
        EXPECT_TRUE(std::isnan(g.values[k])) << k;
        continue;
      }
      const double tol = tolerance(stored[k], 0, f.decimal());
      bad += std::fabs(e.values[k] - stored[k]) > tol;
      bad += std::fabs(g.values[k] - stored[k]) > tol;
      EXPECT_NEAR(e.values[k], stored[k], tol) << k;
      EXPECT_NEAR(g.values[k], stored[k], tol) << k;
    }
  }
}

TEST(Grib2Complex, TheWorkedCaseAndAConstantField) {
  // 0..24 in one row (no row to reverse), MINPK 10: two groups of 16 and 9.
  Field f(25, 1, 1, 2);
  for (int k = 0; k < 25; ++k) f.iain[k] = k;
  f.encode(true);
  ASSERT_FALSE(f.failed());
  EXPECT_EQ(f.is5[31], 2);   // groups
  EXPECT_EQ(f.is5[19], 5);   // bits of the references 0 and 16
  EXPECT_EQ(f.is5[35], 4);   // reference for widths
  EXPECT_EQ(f.is5[36], 0);   // bits for widths
  EXPECT_EQ(f.is5[37], 9);   // reference for lengths
  EXPECT_EQ(f.is5[46], 3);   // bits for lengths (16 - 9 = 7)
  EXPECT_EQ(f.is5[42], 9);   // true length of the last group
  const auto o = f.octets();
  const G2Field g = g2_read(o, 1);
  ASSERT_EQ(g.status, 0);
  for (int k = 0; k < 25; ++k) EXPECT_EQ(g.values[k], k);

  // A constant field under 5.2: one group, every width 0, section 7 of 5 octets.
  Field c(6, 5, 0, 2);
  for (auto& v : c.ain) v = 12.0f;
  c.encode(true);
  ASSERT_FALSE(c.failed());
  EXPECT_EQ(c.is5[31], 1);
  EXPECT_EQ(c.is5[19], 0);
  EXPECT_EQ(c.is5[36], 0);
  EXPECT_EQ(c.is5[46], 0);
  EXPECT_EQ(c.is5[37], 30);
  const auto co = c.octets();
  EXPECT_EQ(hex(co, co.size() - 9, 9), "000000050737373737");
  EcMessage ec(co);
  ASSERT_EQ(ec.fields.size(), 1u);
  for (double v : ec.fields[0].values) EXPECT_EQ(v, 12.0);
}

TEST(Grib2Complex, APresentValueEqualToTheMissingValueStaysPresent) {
  // 99.99 at D = 2 above a minimum of 0 scales to 9999, the integer missing
  // value; it is present and must come back so from both readers.
  for (std::int32_t tmpl : {2, 3}) {
    SCOPED_TRACE(tmpl);
    Field f(10, 3, 0, tmpl);
    f.decimal() = 2;
    f.is5[22] = 1;
    f.iclean = 0;
    for (int k = 0; k < 30; ++k) f.ain[k] = static_cast<float>(k % 7);
    f.ain[0] = 0.0f;
    f.ain[4] = 99.99f;
    f.ain[12] = f.ain[25] = f.xmissp;
    f.encode(true);
    ASSERT_FALSE(f.failed()) << ::testing::PrintToString(f.rows());
    const auto o = f.octets();
    EcMessage ec(o);
    ASSERT_EQ(ec.fields.size(), 1u);
    EXPECT_EQ(ec.fields[0].count_missing, 2);
    EXPECT_NEAR(ec.fields[0].values[4], 99.99, 0.006);
    const G2Field g = g2_read(o, 1);
    ASSERT_EQ(g.status, 0);
    EXPECT_NEAR(g.values[4], 99.99, 0.006);
    // Row 2 is stored reversed: point 12 of the field is stored at 17.
    EXPECT_TRUE(std::isnan(g.values[17]));
    EXPECT_TRUE(std::isnan(g.values[25]));
  }
}

TEST(Grib2Complex, FieldsAppendedWithComplexPacking) {
  Field f(9, 8, 0, 3);
  f.sized(2048);
  f.decimal() = 1;
  for (int k = 0; k < 72; ++k) f.ain[k] = static_cast<float>(50 + 3 * std::sin(k / 5.0));
  f.encode(true);
  ASSERT_FALSE(f.failed());
  Field g = f;
  g.inew = 0;
  g.is5[9] = 2;
  g.is5[20] = 1;
  g.decimal() = 0;
  for (int k = 0; k < 72; ++k) g.iain[k] = (k * 37) % 101;
  g.encode(true);
  ASSERT_FALSE(g.failed());
  const auto o = g.octets();
  EXPECT_EQ(g2_count(o), 2);
  EcMessage ec(o);
  ASSERT_EQ(ec.fields.size(), 2u);
  const auto first = alternate_rows(std::vector<float>(f.ain), 9, 8);
  const auto second = alternate_rows(std::vector<std::int32_t>(g.iain), 9, 8);
  for (int fld = 0; fld < 2; ++fld) {
    const G2Field r = g2_read(o, fld + 1);
    ASSERT_EQ(r.status, 0);
    for (int k = 0; k < 72; ++k) {
      const double want = fld == 0 ? first[k] : second[k];
      EXPECT_NEAR(r.values[k], want, 0.051) << fld << ' ' << k;
      EXPECT_NEAR(ec.fields[fld].values[k], want, 0.051) << fld << ' ' << k;
    }
  }
}

TEST(Grib2Complex, RefusalsOfTheEntryAndThePacker) {
  // Product template 4.15: the two lines, nothing encoded, row 1 (0, 2).
  Field f(4, 3, 0, 2);
  f.is4[7] = 15;
  f.ipack.assign(f.ipack.size(), 0x11111111);
  const std::string out = captured_stdout([&] { f.encode(true); });
  EXPECT_EQ(out, "Unable to use PAV Pack library?\ngdsTmpl : 0 , pdsTmpl 15 : drsTmpl 2\n");
  EXPECT_EQ(f.rows(), (Rows{{0, 2}}));
  EXPECT_EQ(f.ipack[0], 0x11111111);

  struct Case {
    const char* name;
    void (*setup)(Field&);
    Rows last;
  };
  const Case cases[] = {
      {"group splitting method 2", [](Field& x) { x.is5[21] = 2; }, {{700, 0}, {712, 2}}},
      {"NX of 0", [](Field& x) { x.nx = 0; }, {{306, 2}}},
      {"NX x NY above 2^31 - 1", [](Field& x) { x.nx = x.ny = 50000; }, {{306, 2}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Field x(4, 3, 0, 2);
    for (int k = 0; k < 12; ++k) x.ain[k] = static_cast<float>(k * k);
    c.setup(x);
    x.encode(true);
    const Rows r = x.rows();
    ASSERT_GE(r.size(), c.last.size());
    EXPECT_EQ(Rows(r.end() - static_cast<std::ptrdiff_t>(c.last.size()), r.end()), c.last);
  }

  // Management 3 reaches the packer only from a caller of pk_cmplx_.
  {
    std::int32_t ia[4] = {0, 1, 2, 3}, is5[49] = {}, is7[8] = {}, ipack[16] = {}, work[7][4] = {};
    is5[9] = 2;
    is5[21] = 1;
    is5[22] = 3;
    const std::int32_t kf = 6, nxy = 4, nd5 = 16, ns5 = 49, ns7 = 8, inc = 1, minpk = 2, missp = 9999,
                       misss = -9999, l5 = 1, p5 = 1, l32 = 32;
    std::int32_t locn = 2, ipos = 1, ibit = 0, ier = 0;
    EXPECT_EQ(pk_cmplx_(&kf, ia, &nxy, ipack, &nd5, &locn, &ipos, is5, &ns5, is7, &ns7, &inc, &minpk, &missp,
                        &misss, &ibit, &l5, &p5, &l32, work[0], work[1], work[2], work[3], work[4], work[5],
                        work[6], &ier),
              1);
    EXPECT_EQ(ier, 713);
  }

  // ND5 too small for the bitmap (605) and, under complex packing, for the
  // values (705, octet 5 of section 7 set to 99); every size up to the full
  // one fails cleanly.
  for (std::int32_t tmpl : {0, 2, 3}) {
    SCOPED_TRACE(tmpl);
    auto make = [tmpl](std::int32_t nd5) {
      Field x(40, 3, 0, tmpl);
      x.decimal() = 1;
      x.iclean = 0;
      x.is5[22] = tmpl == 0 ? 0 : 1;
      for (int k = 0; k < 120; ++k) x.ain[k] = k % 9 == 4 ? x.xmissp : static_cast<float>(k % 23);
      x.sized(nd5);
      return x;
    };
    Field full = make(4096);
    full.encode(true);
    ASSERT_FALSE(full.failed());
    const std::int32_t words = (full.is0[8] + 3) / 4;
    bool saw605 = false, saw705 = false;
    for (std::int32_t nd5 = 1; nd5 <= words; ++nd5) {
      Field x = make(nd5);
      x.encode(true);
      EXPECT_EQ(x.failed(), nd5 < words) << nd5;
      if (!x.failed()) continue;
      const auto last = x.rows().back().first;
      saw605 |= last == 605;
      if (last == 705) {
        saw705 = true;
        std::vector<unsigned char> o(static_cast<std::size_t>(nd5) * 4);
        for (std::size_t k = 0; k < o.size(); ++k)
          o[k] = static_cast<unsigned char>(static_cast<std::uint32_t>(x.ipack[k / 4]) >> (8 * (3 - k % 4)));
        // The section 7 mark: its length octets are zero and octet 5 reads 99.
        const std::string h = hex(o, 0, o.size());
        EXPECT_NE(h.find("0000000063"), std::string::npos) << nd5;
      }
    }
    EXPECT_EQ(saw605, tmpl == 0);
    EXPECT_TRUE(saw705);
  }
}

}  // namespace

namespace {

// The decoder entries a client reads with: the coder's own decoder
// (unpk_grib2_) and the bridge (unpk_grib2) on each of its routes.
enum class Reader { Own, BridgeOwn, BridgeG2clib };
const Reader kReaders[] = {Reader::Own, Reader::BridgeOwn, Reader::BridgeG2clib};
const char* reader_name(Reader r) {
  return r == Reader::Own ? "unpk_grib2_" : r == Reader::BridgeOwn ? "unpk_grib2, own route" : "unpk_grib2, g2clib";
}

// One field as an entry reads it.
struct ReadField {
  std::vector<float> a;
  std::vector<std::int32_t> ib;
  std::int32_t ibitmap = 0, iendpk = 0;
  float xmissp = 9999.0f;
  bool ok = false;
  // Whether point k came back missing.
  bool missing(std::size_t k) const { return a[k] == xmissp || (ibitmap == 1 && ib[k] == 0); }
};

// Every field of a message (in the coder's words) read by `reader`, field by
// field with NEW = 1 and then 0; values into the order 0100.
std::vector<ReadField> read_fields(Reader reader, std::vector<std::int32_t> words, int fields, int n) {
  namespace g2 = volmar::grib2;
  g2::force_bridge_route(reader == Reader::BridgeOwn      ? g2::BridgeRoute::Own
                         : reader == Reader::BridgeG2clib ? g2::BridgeRoute::G2clib
                                                          : g2::BridgeRoute::Choose);
  std::int32_t kf = 6, nd2x3 = n, nidat = 10, nrdat = 10, ns[8] = {16, 21, 10, 96, 60, 60, 6, 10};
  std::vector<std::int32_t> is[8];
  for (int s = 0; s < 8; ++s) is[s].assign(static_cast<std::size_t>(ns[s]), 0);
  std::vector<std::int32_t> idat(10), jer(80);
  std::vector<float> rdat(10);
  std::int32_t nd5 = static_cast<std::int32_t>(words.size()), inew = 1, iclean = 0, l32 = 32, ndjer = 40, kjer = 0;
  float xmisss = -9999.0f;
  auto entry = reader == Reader::Own ? unpk_grib2_ : unpk_grib2;
  std::vector<ReadField> out;
  for (int field = 0; field < fields; ++field, inew = 0) {
    ReadField r;
    r.a.assign(static_cast<std::size_t>(n), 0.0f);
    r.ib.assign(static_cast<std::size_t>(n), 1);
    entry(&kf, r.a.data(), reinterpret_cast<std::int32_t*>(r.a.data()), &nd2x3, idat.data(), &nidat, rdat.data(),
          &nrdat, is[0].data(), &ns[0], is[1].data(), &ns[1], is[2].data(), &ns[2], is[3].data(), &ns[3],
          is[4].data(), &ns[4], is[5].data(), &ns[5], is[6].data(), &ns[6], is[7].data(), &ns[7], r.ib.data(),
          &r.ibitmap, words.data(), &nd5, &r.xmissp, &xmisss, &inew, &iclean, &l32, &r.iendpk, jer.data(), &ndjer,
          &kjer);
    r.ok = kjer >= 1;
    for (std::int32_t k = 0; k < kjer; ++k) r.ok = r.ok && jer[ndjer + k] < 2;
    out.push_back(std::move(r));
  }
  g2::force_bridge_route(g2::BridgeRoute::Choose);
  return out;
}

TEST(Grib2Complex, RoundTripsThroughTheDecoderEntries) {
  // Every packing the encoder writes, a real field in a message of two
  // fields (the second appended with NEW = 0), read back by each entry.
  struct Case {
    std::int32_t tmpl, management;
  };
  const Case cases[] = {{0, 0}, {2, 0}, {2, 1}, {3, 0}, {3, 1}};
  const int nx = 11, ny = 6, n = nx * ny;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.tmpl) + " management " + std::to_string(c.management));
    Field f(nx, ny, 0, c.tmpl);
    f.sized(4096);
    f.decimal() = 2;
    f.is5[22] = c.management;
    f.iclean = c.management == 0 ? 1 : 0;
    f.minpk = 4;
    for (int k = 0; k < n; ++k)
      f.ain[k] = static_cast<float>(12 + std::sin(k % nx / 3.0) * std::cos(k / nx / 2.0));
    if (c.management == 1) f.ain[9] = f.ain[30] = f.xmissp;
    const std::vector<float> input = f.ain;
    f.encode(true);
    ASSERT_FALSE(f.failed()) << ::testing::PrintToString(f.rows());
    Field g = f;  // a second field appended, the same values
    g.inew = 0;
    g.ain = input;
    g.is5[9] = c.tmpl;
    g.is5[22] = c.management;
    g.iclean = c.management == 0 ? 1 : 0;
    g.encode(true);
    ASSERT_FALSE(g.failed());
    for (Reader reader : kReaders) {
      SCOPED_TRACE(reader_name(reader));
      const auto read = read_fields(reader, g.ipack, 2, n);
      for (int field = 0; field < 2; ++field) {
        SCOPED_TRACE(field);
        const ReadField& r = read[static_cast<std::size_t>(field)];
        ASSERT_TRUE(r.ok);
        EXPECT_EQ(r.iendpk, field == 1 ? 1 : 0);
        for (std::size_t k = 0; k < static_cast<std::size_t>(n); ++k) {
          const bool gone = input[k] == f.xmissp;
          EXPECT_EQ(r.missing(k), gone) << k;
          if (!gone) {
            EXPECT_NEAR(r.a[k], input[k], tolerance(input[k], 0, 2)) << k;
          }
        }
      }
    }
  }
}

TEST(Grib2Complex, G2clibsEncoderIntoTheDecoderEntries) {
  // One message of g2clib's g2_addfield (its own group formation and
  // descriptors): simple packing with a bitmap, complex packing with missing
  // values, second-order differencing without and with them; each entry
  // reads every field as the input within the packing precision, with the
  // missing points g2clib marks.
  const int nx = 40, ny = 50, n = nx * ny;
  static unsigned char g[400000];
  g2int sec0[2] = {0, 2}, sec1[13] = {7, 0, 2, 1, 1, 2026, 12, 27, 0, 0, 0, 0, 1};
  g2int igds[5] = {0, n, 0, 0, 0};
  g2int gdt[19] = {6, 0, 0, 0, 0, 0, 0, nx, ny, 0, 0, 20000000, 230000000, 48, 69000000, 269000000, 1000000,
                   1000000, 64};
  g2int pdt[15] = {0, 0, 2, 0, 96, 0, 0, 1, 6, 1, 0, 0, 255, 0, 0};
  std::vector<float> input(n);
  std::vector<g2int> bmap(n);
  for (int k = 0; k < n; ++k) {
    const bool gone = (k * 7919) % 100 < 15;
    input[static_cast<std::size_t>(k)] =
        gone ? 9999.0f : static_cast<float>(250 + 20 * std::sin(k / 37.0) + 7.5 * std::cos(k / 11.0));
    bmap[static_cast<std::size_t>(k)] = gone ? 0 : 1;
  }
  const g2int missing = ieee(9999.0f);
  struct Packing {
    g2int drt;
    std::vector<g2int> drs;
    g2int ibmap;
  };
  const Packing packings[] = {
      {0, {0, 0, 2, 0, 0}, 0},
      {2, {0, 0, 2, 0, 0, 1, 1, missing, 0, 0, 0, 0, 0, 0, 0, 0}, 255},
      {3, {0, 0, 2, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0}, 255},
      {3, {0, 0, 2, 0, 0, 1, 1, missing, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0}, 255},
  };
  ASSERT_GT(g2_create(g, sec0, sec1), 0);
  ASSERT_GT(g2_addgrid(g, igds, gdt, nullptr, 0), 0);
  std::vector<float> smooth(n);
  for (int k = 0; k < n; ++k)
    smooth[static_cast<std::size_t>(k)] = static_cast<float>(250 + 20 * std::sin(k / 37.0) + 7.5 * std::cos(k / 11.0));
  for (const Packing& p : packings) {
    const bool holes = p.ibmap == 0 || p.drs[6] != 0;
    std::vector<float> copy = holes ? input : smooth;
    std::vector<g2int> drs = p.drs;
    ASSERT_GT(g2_addfield(g, 0, pdt, nullptr, 0, p.drt, drs.data(), copy.data(), n, p.ibmap, bmap.data()), 0);
  }
  const g2int len = g2_gribend(g);
  ASSERT_GT(len, 0);
  const std::vector<unsigned char> octets(g, g + len);
  std::vector<std::int32_t> words((octets.size() + 3) / 4, 0);
  for (std::size_t k = 0; k < octets.size(); ++k)
    words[k / 4] = static_cast<std::int32_t>(static_cast<std::uint32_t>(words[k / 4]) |
                                             std::uint32_t{octets[k]} << (8 * (3 - k % 4)));
  const int fields = static_cast<int>(std::size(packings));
  for (Reader reader : kReaders) {
    SCOPED_TRACE(reader_name(reader));
    const auto read = read_fields(reader, words, fields, n);
    for (int field = 0; field < fields; ++field) {
      SCOPED_TRACE(field);
      const Packing& p = packings[field];
      const bool holes = p.ibmap == 0 || p.drs[6] != 0;
      const G2Field want = g2_read(octets, field + 1);
      ASSERT_EQ(want.status, 0);
      const ReadField& r = read[static_cast<std::size_t>(field)];
      ASSERT_TRUE(r.ok);
      EXPECT_EQ(r.iendpk, field + 1 == fields ? 1 : 0);
      long gaps = 0;
      for (std::size_t k = 0; k < static_cast<std::size_t>(n); ++k) {
        const float in = holes ? input[k] : smooth[k];
        const bool gone = in == 9999.0f;
        gaps += gone;
        EXPECT_EQ(std::isnan(want.values[k]), gone) << k;
        EXPECT_EQ(r.missing(k), gone) << k;
        if (!gone) {
          EXPECT_NEAR(r.a[k], in, tolerance(in, 0, 2)) << k;
        }
      }
      EXPECT_EQ(gaps > 0, holes);
    }
  }
}

}  // namespace
