// Complex unpacking of the decoder, with and without spatial differencing, on
// messages g2clib's encoder and ecCodes packed: values against both libraries'
// decodes, missing points against ecCodes' count; and the Part's small
// cases on hand-made sections.
extern "C" {
#include <grib2.h>  // declares its functions without C linkage for C++
}
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "decoder_support.hpp"
#include "grib2/decoder.hpp"
#include "grib2/unpack.hpp"
#include "support/capture.hpp"
#include "volmar/grib2.h"

using volmar_test::Decoded;
using volmar_test::EcView;

namespace {

// g2clib's decode of field 1, expanded to the grid (missing points 0).
std::vector<float> g2clib_values(std::vector<std::uint8_t> octets) {
  gribfield* gf = nullptr;
  std::vector<float> v;
  if (g2_getfld(octets.data(), 1, 1, 1, &gf) == 0) v.assign(gf->fld, gf->fld + gf->ngrdpts);
  g2_free(gf);
  return v;
}

double step(const Decoded& d) {
  return 0.5 * std::ldexp(1.0, d.s(5, 16)) / std::pow(10.0, d.s(5, 18));
}

}  // namespace

TEST(Grib2Complex, ValuesMatchEcCodesAndG2clib) {
  const char* names[] = {"c53o2", "c53m1", "c53m2", "c53zero", "c52m2", "complex", "local1"};
  for (const char* name : names) {
    SCOPED_TRACE(name);
    const auto octets = volmar_test::read_octets(name);
    auto words = volmar_test::to_words(octets);
    const EcView ec(octets);
    Decoded d;
    d.xmissp = d.xmisss = -1.0f;
    d.call(words);
    ASSERT_EQ(d.rows(), volmar_test::full_progress());
    const std::int32_t management = d.s(5, 23);
    const std::vector<double> want = ec.values();  // 9999 at missing points
    const std::vector<float> g2 = g2clib_values(octets);
    ASSERT_EQ(want.size(), 2000u);
    ASSERT_EQ(g2.size(), 2000u);
    long missing = 0;
    for (std::size_t k = 0; k < want.size(); ++k) {
      const float v = d.a[k];
      const bool is_missing = management != 0 && (v == d.xmissp || (management == 2 && v == d.xmisss));
      if (want[k] == 9999.0 && management != 0) {
        EXPECT_TRUE(is_missing) << k << " " << v;
        ++missing;
        continue;
      }
      const double tol = step(d) + 2.0 * std::fabs(want[k]) * 0x1p-23;
      EXPECT_NEAR(v, want[k], tol) << k;
      EXPECT_NEAR(v, g2[k], tol) << k;
    }
    EXPECT_EQ(missing, ec.get("numberOfMissing"));
  }
}

TEST(Grib2Complex, SubstitutesArrive) {
  // Primary 9999.0 and secondary -9999.0, as reals and truncated integers.
  auto words = volmar_test::to_words(volmar_test::read_octets("c53m2"));
  Decoded d;
  d.call(words);
  EXPECT_EQ(d.xmissp, 9999.0f);
  EXPECT_EQ(d.xmisss, -9999.0f);
  EXPECT_EQ(d.s(5, 24), 9999);
  EXPECT_EQ(d.s(5, 28), -9999);
  EXPECT_EQ(d.s(5, 48), 2);
}

TEST(Grib2Complex, FormsThisDecoderRefuses) {
  using Rows = std::vector<std::pair<int, int>>;
  const Rows upto600 = {{0, 0}, {100, 0}, {200, 0}, {300, 0}, {400, 0}, {500, 0}, {600, 0}};
  struct Case {
    const char* name;
    std::pair<int, int> last;
  };
  // Spatial differencing of order 1 (g2clib) and 0 (ecCodes): 708.
  for (const Case& c : {Case{"c53o1", {708, 2}}, Case{"order0", {708, 2}}}) {
    auto words = volmar_test::to_words(volmar_test::read_octets(c.name));
    Decoded d;
    d.call(words);
    Rows want = upto600;
    want.push_back(c.last);
    EXPECT_EQ(d.rows(), want) << c.name;
  }
  // A second field reusing the first one's bitmap (254): 608.
  auto words = volmar_test::to_words(volmar_test::read_octets("reuse254"));
  Decoded d;
  d.call(words);
  ASSERT_EQ(d.rows(), volmar_test::full_progress());
  EXPECT_EQ(d.iendpk, 0);
  d.call(words, 0);
  EXPECT_EQ(d.last_row(), (std::pair{608, 2}));
}

namespace {

namespace g2 = volmar::grib2;

// Section 7's values written field by field, each run ending on an octet.
struct Packer {
  std::vector<std::int32_t> w = std::vector<std::int32_t>(16, 0);
  std::int32_t loc = 1, pos = 1;
  Packer& put(std::initializer_list<std::int32_t> values, std::int32_t nbit) {
    for (std::int32_t v : values) {
      std::int32_t kf = 6, nd5 = 16, l32 = 32, ier = 0, value = v, nb = nbit;
      EXPECT_EQ(pkbg_(&kf, w.data(), &nd5, &loc, &pos, &value, &nb, &l32, &ier), 0);
    }
    return *this;
  }
  Packer& align() {
    g2::boundary(pos, loc);
    return *this;
  }
};

struct Small {
  std::vector<std::int32_t> is5 = std::vector<std::int32_t>(60, 0);
  std::vector<float> a = std::vector<float>(16, -1.0f);
  std::vector<std::int32_t> ib = std::vector<std::int32_t>(16, 1);
  std::vector<std::int32_t> work = std::vector<std::int32_t>(64, 0);
  // Sets element k (from 1) of IS5.
  Small& set(int k, std::int32_t v) {
    is5[static_cast<std::size_t>(k - 1)] = v;
    return *this;
  }
  std::int32_t run(const Packer& p, std::int32_t nx, std::int32_t ny, std::int32_t nd2x3, bool boust,
                   std::int32_t& ier) {
    g2::ComplexField f{p.w.data(), 16, 16 * 32, is5.data(), nx, ny, 0.0f, 9999.0f, -9999.0f, 0, ib.data(), 3, boust, 6};
    g2::ComplexWork w{work.data(), work.data() + 16, work.data() + 32, work.data() + 48};
    std::int32_t loc = 1, pos = 1;
    return g2::unpack_complex(f, w, a.data(), nd2x3, loc, pos, ier);
  }
};

}  // namespace

TEST(Grib2Complex, SmallGroupsCountedByHand) {
  std::int32_t ier = 0;
  {
    // 5.2, primary and secondary missing values: one group of width 3 and
    // reference 10 holding 7, 6, 1, 0.
    Small s;
    s.set(10, 2).set(20, 4).set(23, 2).set(32, 1).set(37, 4).set(42, 1).set(43, 4).set(47, 4);
    Packer p;
    p.put({10}, 4).align().put({3}, 4).align().put({0}, 4).align().put({7, 6, 1, 0}, 3);
    ASSERT_EQ(s.run(p, 4, 1, 16, false, ier), 0) << ier;
    EXPECT_EQ(std::vector<float>(s.a.begin(), s.a.begin() + 4), (std::vector<float>{9999, -9999, 11, 10}));
  }
  {
    // 5.3 of order 2, one-octet descriptors 5, 7, 1; primary missing values:
    // a group of width 0 at the largest reference (15) is missing as a whole,
    // then 0, 0, 2 of 2 bits: 5, 7, then 7 + (2 + (2 + 1)) = 12.
    Small s;
    s.set(10, 3).set(20, 4).set(23, 1).set(32, 2).set(37, 4).set(42, 1).set(43, 3).set(47, 4).set(48, 2).set(49, 1);
    Packer p;
    p.put({5, 7, 1}, 8).put({15, 0}, 4).align().put({0, 2}, 4).align().put({3, 0}, 4).align().put({0, 0, 2}, 2);
    ASSERT_EQ(s.run(p, 6, 1, 16, false, ier), 0) << ier;
    EXPECT_EQ(std::vector<float>(s.a.begin(), s.a.begin() + 6), (std::vector<float>{9999, 9999, 9999, 5, 7, 12}));
    // The grid does not fit: 705, and every element 9999.0.
    EXPECT_EQ(s.run(p, 6, 1, 5, false, ier), 1);
    EXPECT_EQ(ier, 705);
    EXPECT_EQ(std::vector<float>(s.a.begin(), s.a.begin() + 5), std::vector<float>(5, 9999.0f));
  }
  {
    // Rows in alternating directions, 3 x 3 values 1 to 9 in one group.
    Small s;
    s.set(10, 2).set(20, 4).set(32, 1).set(37, 4).set(42, 1).set(43, 9).set(47, 4);
    Packer p;
    p.put({0}, 4).align().put({4}, 4).align().put({0}, 4).align().put({1, 2, 3, 4, 5, 6, 7, 8, 9}, 4);
    ASSERT_EQ(s.run(p, 3, 3, 16, true, ier), 0) << ier;
    EXPECT_EQ(std::vector<float>(s.a.begin(), s.a.begin() + 9), (std::vector<float>{1, 2, 3, 6, 5, 4, 7, 8, 9}));
  }
}

TEST(Grib2Complex, MalformedDescriptorsAreRefused) {
  struct Case {
    const char* what;
    int element;
    std::int32_t value, ier;
  };
  const Case cases[] = {
      {"no groups", 32, 0, 6},
      {"more groups than points", 32, 10, 6},
      {"groups all ones", 32, -1, 6},
      {"references of 33 bits", 20, 33, 8},
      {"widths past 30", 36, 28, 8},
      {"lengths summing short", 43, 2, 6},
      {"lengths summing over", 43, 9, 6},
      {"lengths all ones", 43, -1, 6},
  };
  for (const Case& c : cases) {
    Small s;
    s.set(10, 2).set(20, 4).set(32, 1).set(37, 4).set(42, 1).set(43, 4).set(47, 4);
    s.set(c.element, c.value);
    Packer p;
    p.put({0}, 4).align().put({4}, 4).align().put({0}, 4).align().put({1, 2, 3, 4}, 4);
    std::int32_t ier = 0;
    EXPECT_EQ(s.run(p, 4, 1, 16, false, ier), 1) << c.what;
    EXPECT_EQ(ier, c.ier) << c.what;
  }
  // Descriptors of 5.3 cut by the section's end.
  Small s;
  s.set(10, 3).set(20, 4).set(32, 1).set(37, 4).set(42, 1).set(43, 4).set(47, 4).set(48, 2).set(49, 4);
  Packer p;
  g2::ComplexField f{p.w.data(), 16, 64, s.is5.data(), 4, 1, 0.0f, 9999.0f, 0.0f, 0, s.ib.data(), 5, false, 6};
  g2::ComplexWork w{s.work.data(), s.work.data() + 16, s.work.data() + 32, s.work.data() + 48};
  std::int32_t loc = 1, pos = 1, ier = 0;
  EXPECT_EQ(g2::unpack_complex(f, w, s.a.data(), 16, loc, pos, ier), 1);
  EXPECT_EQ(ier, 6);
}

TEST(Grib2Complex, ExportedGroupReadersKeepMissingValuesInBand) {
  // Two groups of references 5 and 9 and widths 2 and 0, then 3 and 0:
  // values 3, 0, 1, 2 of 2 bits; MISSP 6 and MISSS 7, MAXGPREF 9.
  Packer p;
  p.put({3, 0, 1, 2}, 2);
  std::vector<std::int32_t> jmin{5, 9}, lbit{2, 0}, nov{4, 2}, iwork(8, -1);
  std::int32_t kf = 6, nd5 = 16, lx = 2, nd2x3 = 8, l32 = 32, ier = -1;
  std::int32_t missp = 6, misss = 7, maxg = 9;
  struct Case {
    int level;
    std::int32_t misss;
    std::vector<std::int32_t> want;
  };
  // 5 + 1 = 6 is MISSP and lowered to 5; at level 2 with MISSS 5, 5 + 0 is
  // lowered to 4 and 2 (all ones less one) is MISSS. The width-0 group at
  // MAXGPREF is missing as a whole.
  for (const Case& c : {Case{0, 7, {8, 5, 6, 7, 9, 9}}, Case{1, 7, {6, 5, 5, 7, 6, 6}},
                        Case{2, 5, {6, 4, 5, 5, 6, 6}}}) {
    std::int32_t loc = 1, pos = 1;
    misss = c.misss;
    std::fill(iwork.begin(), iwork.end(), -1);
    const std::int32_t rc =
        c.level == 0   ? unpkoo_(&kf, p.w.data(), &nd5, &loc, &pos, jmin.data(), lbit.data(), nov.data(), &lx,
                                 iwork.data(), &nd2x3, &l32, &ier)
        : c.level == 1 ? unpkpo_(&kf, p.w.data(), &nd5, &loc, &pos, &missp, jmin.data(), lbit.data(), nov.data(), &lx,
                                 &maxg, iwork.data(), &nd2x3, &l32, &ier)
                       : unpkps_(&kf, p.w.data(), &nd5, &loc, &pos, &missp, &misss, jmin.data(), lbit.data(),
                                 nov.data(), &lx, &maxg, iwork.data(), &nd2x3, &l32, &ier);
    ASSERT_EQ(rc, 0) << c.level;
    EXPECT_EQ(std::vector<std::int32_t>(iwork.begin(), iwork.begin() + 6), c.want) << c.level;
    EXPECT_EQ(std::pair(loc, pos), std::pair(1, 9)) << c.level;
  }
  // Failures: a width of 31 (8), more values than IWORK holds (6), each with
  // its line from UNPKPO.
  lbit = {31, 0};
  std::int32_t loc = 1, pos = 1;
  std::string out = volmar_test::captured_stdout([&] {
    EXPECT_EQ(unpkpo_(&kf, p.w.data(), &nd5, &loc, &pos, &missp, jmin.data(), lbit.data(), nov.data(), &lx, &maxg,
                      iwork.data(), &nd2x3, &l32, &ier), 1);
  });
  EXPECT_EQ(ier, 8);
  EXPECT_EQ(out, "\n ****LBIT(L) =     31 FOR L =     1 NOT IN THE RANGE 0 TO 30.  RETURN FROM UNPKPO WITH IER =    8\n");
  lbit = {2, 0};
  nd2x3 = 5;
  out = volmar_test::captured_stdout([&] {
    EXPECT_EQ(unpkpo_(&kf, p.w.data(), &nd5, &loc, &pos, &missp, jmin.data(), lbit.data(), nov.data(), &lx, &maxg,
                      iwork.data(), &nd2x3, &l32, &ier), 1);
  });
  EXPECT_EQ(ier, 6);
  EXPECT_EQ(out, "\n ****NOV(L) =         2 FOR L =     2 INDICATES MORE VALUES THAN CAN BE PUT INTO IWORK( ),\n"
                 "     WITH ND2X3 =       5.\n  RETURN FROM UNPKPO WITH IER =   6\n");
}

TEST(Grib2Complex, DescriptorOctetsOutsideOneToFourAreRefused) {
  std::vector<std::int32_t> is5(49, 0);
  is5[9] = 3;
  is5[47] = 2;
  for (std::int32_t octets : {0, 1, 4, 5}) {
    is5[48] = octets;
    std::int32_t ier = 0;
    const bool ok = octets >= 1 && octets <= 4;
    EXPECT_EQ(volmar::grib2::unpk_refer(is5.data(), 49, 0, ier), ok ? 5 : 0) << octets;
    EXPECT_EQ(ier, ok ? 0 : 708) << octets;
  }
}
