// The decoding bridge: each message decoded through both routes (the test
// seam forces one), values and section arrays compared after the documented
// differences are normalised; routing against what ecCodes reads; g2clib's
// path on the forms only it decodes; the bridge's own refusals.
extern "C" {
#include <grib2.h>  // declares its functions without C linkage for C++
}
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "decoder_support.hpp"
#include "grib2/bridge.hpp"
#include "volmar/grib2_scan.h"

using volmar_test::Decoded;
using volmar_test::EcView;
namespace g2 = volmar::grib2;

namespace {

// One call of the bridge with a Decoded's arrays.
void bridge(Decoded& d, std::vector<std::int32_t>& words, std::int32_t inew = 1, std::int32_t iclean = 0) {
  std::int32_t kf = 6, nd5 = static_cast<std::int32_t>(words.size()), l32 = 32;
  std::int32_t* ia = reinterpret_cast<std::int32_t*>(d.a.data());
  unpk_grib2(&kf, d.a.data(), ia, &d.nd2x3, d.idat.data(), &d.nidat, d.rdat.data(), &d.nrdat, d.is[0].data(),
             &d.ns[0], d.is[1].data(), &d.ns[1], d.is[2].data(), &d.ns[2], d.is[3].data(), &d.ns[3], d.is[4].data(),
             &d.ns[4], d.is[5].data(), &d.ns[5], d.is[6].data(), &d.ns[6], d.is[7].data(), &d.ns[7], d.ib.data(),
             &d.ibitmap, words.data(), &nd5, &d.xmissp, &d.xmisss, &inew, &iclean, &l32, &d.iendpk, d.jer.data(),
             &d.ndjer, &d.kjer);
}

// A route forced for one scope.
struct Forced {
  explicit Forced(g2::BridgeRoute r) { g2::force_bridge_route(r); }
  ~Forced() { g2::force_bridge_route(g2::BridgeRoute::Choose); }
};

Decoded decode_by(g2::BridgeRoute route, const std::string& name, std::int32_t iclean = 0) {
  auto words = volmar_test::to_words(volmar_test::read_octets(name));
  Forced f(route);
  Decoded d;
  for (auto& s : d.is) std::fill(s.begin(), s.end(), 0);  // g2clib's path refills without clearing
  bridge(d, words, 1, iclean);
  return d;
}

double step(const Decoded& d) { return 0.5 * std::ldexp(1.0, d.s(5, 16)) / std::pow(10.0, d.s(5, 18)); }

// The section arrays as the own decoder gives them, for comparison: the
// elements whose form the Part lets differ between the two routes.
void normalise(Decoded& d) {
  d.is[2][5] = 0;  // group count (own) or layout version (g2clib)
  // Missing values: subdivisions of the basic angle (own -2147483647, g2clib
  // -1), scaled values of the fixed surfaces (own -1, g2clib -2147483647),
  // the earth's axes of a shape that has none (own 0, g2clib all ones).
  if (d.s(3, 43) == -1) d.is[3][42] = -2147483647;
  for (int k : {25, 31})
    if (d.s(4, k) == -2147483647) d.is[4][static_cast<std::size_t>(k - 1)] = -1;
  for (int k : {21, 22, 26, 27})
    if (d.s(3, k) == -1 || d.s(3, k) == 255) d.is[3][static_cast<std::size_t>(k - 1)] = 0;
  if (d.s(3, 13) == 0) d.is[3][71] &= 0x0F;  // scanning mode: the g2clib path turns it to 0100
}

}  // namespace

TEST(Grib2Bridge, BothRoutesGiveOneLayout) {
  const char* names[] = {"simple", "constant", "integer", "bitmap", "rows", "rows00", "complex",
                         "c53o2",  "c53m1",    "c52m2",   "local1", "two_fields"};
  for (const char* name : names) {
    SCOPED_TRACE(name);
    Decoded own = decode_by(g2::BridgeRoute::Own, name);
    Decoded lib = decode_by(g2::BridgeRoute::G2clib, name);
    ASSERT_EQ(own.rows(), volmar_test::full_progress());
    ASSERT_EQ(lib.rows(), volmar_test::full_progress());
    EXPECT_EQ(own.iendpk, lib.iendpk);
    EXPECT_EQ(own.ibitmap, lib.ibitmap);
    EXPECT_EQ(own.xmissp, lib.xmissp);
    // The own route keeps the message's order (rows put back into one
    // direction); the g2clib route puts the points into the order 0100.
    const long nx = own.s(3, 31), ny = own.s(3, 35);
    const auto scan = static_cast<unsigned char>(own.s(3, 72));
    const bool integer = own.s(5, 21) == 1;
    const double tol = step(own) + 2.0 * 300.0 * 0x1p-23;
    for (long k = 0; k < nx * ny; ++k) {
      long x = 0, y = 0;
      ScanIndex2XY(k, &x, &y, scan, nx, ny);
      const std::size_t at = static_cast<std::size_t>((x - 1) + nx * (y - 1));
      if (integer) {
        EXPECT_EQ(own.as_int(static_cast<std::size_t>(k)), lib.as_int(at)) << k;
      } else {
        EXPECT_NEAR(own.a[static_cast<std::size_t>(k)], lib.a[at], tol) << k;
      }
      if (own.ibitmap) {
        EXPECT_EQ(own.ib[static_cast<std::size_t>(k)], lib.ib[at]) << k;
      }
    }
    EXPECT_EQ(lib.s(3, 72) & 0xF0, 0x40);
    normalise(own);
    normalise(lib);
    for (int n = 0; n < 8; ++n)
      for (int k = 1; k <= own.ns[n]; ++k) EXPECT_EQ(own.s(n, k), lib.s(n, k)) << "IS" << n << "(" << k << ")";
    if (own.s(2, 1) != 0) {
      EXPECT_EQ(std::vector<std::int32_t>(own.idat.begin(), own.idat.begin() + 6),
                std::vector<std::int32_t>(lib.idat.begin(), lib.idat.begin() + 6));
    }
  }
}

TEST(Grib2Bridge, RoutingSendsWhatTheOwnDecoderRefusesToG2clib) {
  // Each of these the own decoder refuses or would misread (unpk_g2pav_ on
  // its own fails); through the bridge every one decodes like ecCodes.
  struct Case {
    const char* name;
    std::pair<int, int> own_last;  // the own decoder's last row
    int field;                     // the field to compare (from 1)
  };
  const Case cases[] = {
      {"order0", {708, 2}, 1},   {"c53o1", {708, 2}, 1},  {"reuse254", {608, 2}, 2}, {"shape4", {307, 2}, 1},
      {"shape5", {307, 2}, 1},   {"c53bmap", {6, 2}, 1},  {"jpeg", {508, 2}, 1},   {"png", {508, 2}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto octets = volmar_test::read_octets(c.name);
    auto words = volmar_test::to_words(octets);
    Decoded own, d;
    for (int f = 1; f <= c.field; ++f) own.call(words, f == 1 ? 1 : 0);
    EXPECT_EQ(own.last_row(), c.own_last);
    for (int f = 1; f <= c.field; ++f) bridge(d, words, f == 1 ? 1 : 0);
    ASSERT_EQ(d.rows(), volmar_test::full_progress());
    EXPECT_EQ(d.iendpk, 1);
    EXPECT_EQ(words, volmar_test::to_words(octets));  // the message is only read
    // ecCodes' values of that field, in the order 0100 (the fixtures scan 0100).
    codes_grib_multi_support_on(nullptr);
    void* at = const_cast<std::uint8_t*>(octets.data());
    std::size_t left = octets.size();
    int err = 0;
    std::vector<codes_handle*> handles;
    for (int f = 1; f <= c.field; ++f) handles.push_back(codes_grib_handle_new_from_multi_message(nullptr, &at, &left, &err));
    codes_handle* h = handles.back();
    ASSERT_NE(h, nullptr);
    std::size_t n = 0;
    codes_get_size(h, "values", &n);
    std::vector<double> want(n);
    codes_get_double_array(h, "values", want.data(), &n);
    double missing = 9999;
    codes_get_double(h, "missingValue", &missing);
    for (codes_handle* k : handles) codes_handle_delete(k);
    codes_grib_multi_support_off(nullptr);
    ASSERT_EQ(n, 2000u);
    for (std::size_t k = 0; k < n; ++k) {
      if (want[k] == missing && d.ibitmap) {
        EXPECT_EQ(d.ib[k], 0) << k;
        EXPECT_EQ(d.a[k], d.xmissp) << k;
      } else {
        EXPECT_NEAR(d.a[k], want[k], step(d) + 2.0 * std::fabs(want[k]) * 0x1p-23) << k;
      }
    }
  }
}

TEST(Grib2Bridge, G2clibPathCases) {
  using Rows = std::vector<std::pair<int, int>>;
  {
    // A call past the last field: row 1 fatal, KJER 1.
    auto words = volmar_test::to_words(volmar_test::read_octets("jpeg"));
    Decoded d;
    bridge(d, words);
    ASSERT_EQ(d.rows(), volmar_test::full_progress());
    bridge(d, words, 0);
    EXPECT_EQ(d.rows(), (Rows{{0, 2}}));
  }
  {
    // Rows from the north (mode 0x00) come back in the order 0100: the
    // first row of the result is the message's last, and IS3(72) is 0x40.
    Decoded d = decode_by(g2::BridgeRoute::G2clib, "rows00");
    ASSERT_EQ(d.rows(), volmar_test::full_progress());
    EXPECT_EQ(d.s(3, 72), 0x40);
    EXPECT_EQ(std::vector<float>(d.a.begin(), d.a.begin() + 7), (std::vector<float>{16, 17, 18, 19, 20, 11, 12}));
  }
  // IEEE and CCSDS packing, which g2clib cannot decode: fatal in row 6.
  for (const char* name : {"ieee", "ccsds"}) {
    auto words = volmar_test::to_words(volmar_test::read_octets(name));
    Decoded d;
    bridge(d, words);
    EXPECT_EQ(d.last_row(), (std::pair{500, 2})) << name;
    EXPECT_EQ(d.kjer, 6) << name;
  }
  {
    // A local section of an integer group and then a real one: the integer
    // group arrives, the real one is refused, RDAT stays empty.
    Decoded d = decode_by(g2::BridgeRoute::G2clib, "local2");
    ASSERT_EQ(d.rows(), volmar_test::full_progress());
    EXPECT_EQ(std::vector<std::int32_t>(d.idat.begin(), d.idat.begin() + 6), (std::vector<std::int32_t>{3, 0, 5, 6, 7, 0}));
    EXPECT_EQ(d.rdat[0], 0.0f);
  }
  {
    // The clean option: only the present values, at the front.
    Decoded all = decode_by(g2::BridgeRoute::G2clib, "bitmap");
    Decoded clean = decode_by(g2::BridgeRoute::G2clib, "bitmap", 1);
    std::vector<float> present;
    for (std::size_t k = 0; k < 2000; ++k)
      if (all.ib[k]) present.push_back(all.a[k]);
    EXPECT_EQ(present.size(), 2000u - 118u);
    EXPECT_EQ(std::vector<float>(clean.a.begin(), clean.a.begin() + static_cast<std::ptrdiff_t>(present.size())), present);
  }
}

TEST(Grib2Bridge, RefusalsOfTheBridge) {
  const auto good = volmar_test::read_octets("jpeg");
  {
    // More points than ND2X3: (2001, 2) in row 9 before g2clib unpacks.
    auto words = volmar_test::to_words(good);
    Decoded d(1999);
    bridge(d, words);
    EXPECT_EQ(d.last_row(), (std::pair{2001, 2}));
    EXPECT_EQ(d.kjer, 9);
  }
  {
    // A section array too small for the template: (2002, 2), nothing past NS.
    auto words = volmar_test::to_words(good);
    Decoded d;
    d.ns[3] = 40;
    d.is[3].assign(40, -7);
    bridge(d, words);
    EXPECT_EQ(d.last_row(), (std::pair{2002, 2}));
  }
  // PNG images g2clib would decode into room for the packed values: more
  // pixels than values (it writes past its buffer), 64 bits a pixel, 13
  // bits a value in 16-bit pixels (ecCodes' form, which g2clib misreads),
  // an image cut inside its data (libpng reads on past the section).
  for (const char* name : {"png_tall", "png_deep", "png13", "png_cut"}) {
    auto words = volmar_test::to_words(volmar_test::read_octets(name));
    Decoded d;
    bridge(d, words);
    EXPECT_EQ(d.rows(), (std::vector<std::pair<int, int>>{{3000, 2}})) << name;
  }
  // Sections that do not hold together: (3000, 2) in row 1 on both routes.
  for (auto route : {g2::BridgeRoute::Choose, g2::BridgeRoute::G2clib}) {
    Forced f(route);
    for (std::size_t cut : {std::size_t{0}, std::size_t{40}, good.size() - 1}) {
      auto o = good;
      if (cut) o.resize(cut);
      else o[o.size() - 1] = '6';  // no end marker
      auto words = volmar_test::to_words(o);
      Decoded d;
      bridge(d, words);
      EXPECT_EQ(d.rows(), (std::vector<std::pair<int, int>>{{3000, 2}})) << cut;
      EXPECT_EQ(d.iendpk, 1);
    }
  }
}

TEST(Grib2Bridge, G2clibsOwnPackersAndReadersStayItsOwn) {
  // Encoded here with g2clib (its pack_gp, reduce, mkieee), decoded through
  // its path (rdieee, int_power): the values ecCodes reads.
  static unsigned char g[200000];
  g2int sec0[2] = {0, 2}, sec1[13] = {7, 0, 2, 1, 1, 2026, 12, 27, 0, 0, 0, 0, 1};
  g2int igds[5] = {0, 2000, 0, 0, 0};
  g2int gdt[19] = {6, 0, 0, 0, 0, 0, 0, 40, 50, 0, 0, 20000000, 230000000, 48, 69000000, 269000000, 1000000,
                   1000000, 64};
  g2int pdt[15] = {0, 0, 2, 0, 96, 0, 0, 1, 6, 1, 0, 0, 255, 0, 0};
  std::vector<float> f(2000);
  for (int i = 0; i < 2000; ++i) f[static_cast<std::size_t>(i)] = static_cast<float>(250 + 20 * std::sin(i / 37.0));
  for (g2int drt : {2, 3}) {
    g2int drs[18] = {0, 0, 2, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0};
    std::vector<float> copy = f;
    ASSERT_GT(g2_create(g, sec0, sec1), 0);
    ASSERT_GT(g2_addgrid(g, igds, gdt, nullptr, 0), 0);
    ASSERT_GT(g2_addfield(g, 0, pdt, nullptr, 0, drt, drs, copy.data(), 2000, 255, nullptr), 0);
    const g2int len = g2_gribend(g);
    ASSERT_GT(len, 0);
    const std::vector<std::uint8_t> octets(g, g + len);
    auto words = volmar_test::to_words(octets);
    Forced forced(g2::BridgeRoute::G2clib);
    Decoded d;
    bridge(d, words);
    ASSERT_EQ(d.rows(), volmar_test::full_progress()) << drt;
    const std::vector<double> want = EcView(octets).values();
    ASSERT_EQ(want.size(), 2000u);
    for (std::size_t k = 0; k < 2000; ++k) EXPECT_NEAR(d.a[k], want[k], 0.005 + 1e-4) << drt << " " << k;
  }
}

TEST(Grib2Bridge, TemplatesLongerThanTheArrays) {
  // 40 radials (3.120) and 12 time ranges (4.8) into the arrays the GRIB
  // reader passes: g2clib's path refuses with (2002, 2) in row 9, the own
  // decoder with its section's "array too small" (302, 402), and neither
  // route writes past NS (guard elements after it stay as they were).
  constexpr std::size_t kGuard = 64;
  struct Case {
    const char* name;
    int own_code;
  };
  for (const Case c : {Case{"radials", 302}, Case{"ranges", 402}}) {
    for (auto route : {g2::BridgeRoute::G2clib, g2::BridgeRoute::Own}) {
      SCOPED_TRACE(std::string(c.name) + (route == g2::BridgeRoute::Own ? " own" : " g2clib"));
      auto words = volmar_test::to_words(volmar_test::read_octets(c.name));
      Forced f(route);
      Decoded d;
      for (auto& s : d.is) s.resize(s.size() + kGuard, -7);
      bridge(d, words);
      if (route == g2::BridgeRoute::G2clib) {
        EXPECT_EQ(d.last_row(), (std::pair{2002, 2}));
        EXPECT_EQ(d.kjer, 9);
      } else {
        EXPECT_EQ(d.last_row(), (std::pair{c.own_code, 2}));
      }
      EXPECT_EQ(d.iendpk, 1);
      for (int n = 0; n < 8; ++n)
        EXPECT_EQ(std::vector<std::int32_t>(d.is[n].end() - kGuard, d.is[n].end()), std::vector<std::int32_t>(kGuard, -7))
            << "IS" << n;
    }
  }
}
