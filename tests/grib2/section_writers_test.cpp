// The encoder's section writers and local-use scaling called one by one: a
// message built step by step at the caller's cursor, read back by g2clib and
// ecCodes; the failures each writer reports; the scaling of one group.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "grib2/encode_support.hpp"
#include "volmar/grib2.h"

namespace {

using namespace volmar_test;

constexpr std::int32_t kKf = 6, kL32 = 32;

// A cursor, the marks the writers hand on, and the last status.
struct Steps {
  Field& f;
  std::int32_t locn = 0, ipos = 0, locn0_9 = 0, ipos0_9 = 0, l20 = 0, p20 = 0, l32 = 0, p32 = 0;
  std::int32_t ier = -1, isevere = -1;
  explicit Steps(Field& field) : f(field) {}
  std::int32_t sect0(std::int32_t inew) {
    const std::int32_t edition = 2;
    return pk_sect0_(&kKf, f.ipack.data(), &f.nd5, f.is0.data(), &f.ns0, &inew, &edition, &kL32, &locn, &ipos,
                     &locn0_9, &ipos0_9, &ier, &isevere);
  }
  std::int32_t sect1(std::int32_t inew) {
    return pk_sect1_(&kKf, f.ipack.data(), &f.nd5, f.is1.data(), &f.ns1, &inew, &kL32, &locn, &ipos, &ier, &isevere);
  }
  std::int32_t sect2(std::int32_t& exists) {
    const auto ni = static_cast<std::int32_t>(f.idat.size()), nr = static_cast<std::int32_t>(f.rdat.size());
    return pk_sect2_(&kKf, f.ipack.data(), &f.nd5, f.rdat.data(), &nr, f.idat.data(), &ni, &kL32, &locn, &ipos,
                     &exists, &ier, &isevere);
  }
  std::int32_t sect3(std::int32_t ipkopt) {
    return pk_sect3_(&kKf, f.ipack.data(), &f.nd5, f.is3.data(), &f.ns3, &ipkopt, &kL32, &locn, &ipos, &ier,
                     &isevere);
  }
  std::int32_t sect4() {
    return pk_sect4_(&kKf, f.ipack.data(), &f.nd5, f.is4.data(), &f.ns4, &kL32, &locn, &ipos, &ier, &isevere);
  }
  std::int32_t sect5(std::int32_t mina, float xmina) {
    return pk_sect5_(&kKf, f.ipack.data(), &f.nd5, f.is5.data(), &f.ns5, &mina, &xmina, &f.missp, &f.xmissp,
                     &f.misss, &f.xmisss, &kL32, &locn, &ipos, &l20, &p20, &l32, &p32, &ier, &isevere);
  }
  std::int32_t sect6(std::int32_t ipkopt) {
    const auto nxy = f.nx * f.ny;
    return pk_sect6_(&kKf, f.ipack.data(), &f.nd5, f.is6.data(), &f.ns6, f.ib.data(), &nxy, &ipkopt, &kL32, &locn,
                     &ipos, &ier, &isevere);
  }
  std::int32_t sect7(std::vector<std::int32_t>& ia, std::int32_t ipkopt) {
    const auto nxy = f.nx * f.ny;
    const std::int32_t inc = 1;
    std::vector<std::int32_t> w(7 * static_cast<std::size_t>(nxy));
    std::int32_t* g = w.data();
    return pk_sect7_(&kKf, f.ipack.data(), &f.nd5, f.is7.data(), &f.ns7, ia.data(), &nxy, f.is5.data(), &f.ns5,
                     f.is6.data(), &f.ns6, &inc, &f.minpk, &f.missp, &f.misss, &ipkopt, &l20, &p20, &l32, &p32, g,
                     g + nxy, g + 2 * nxy, g + 3 * nxy, g + 4 * nxy, g + 5 * nxy, g + 6 * nxy, &kL32, &locn, &ipos,
                     &ier, &isevere);
  }
  std::int32_t sect8() { return pk_sect8_(&kKf, f.ipack.data(), &f.nd5, &kL32, &locn, &ipos, &ier, &isevere); }
  // The total length into octets 13-16, as the driver ends a message.
  void close() {
    f.is0[8] = 4 * (locn - 1) + (ipos - 1) / 8;
    std::int32_t l = locn0_9 + 1, p = ipos0_9, nbit = 32, e = 0;
    pkbg_(const_cast<std::int32_t*>(&kKf), f.ipack.data(), &f.nd5, &l, &p, &f.is0[8], &nbit,
          const_cast<std::int32_t*>(&kL32), &e);
  }
};

// Scaled integers of a field with D = 1 and no binary scaling, as the
// preparation makes them: round(10 v) less the smallest.
std::vector<std::int32_t> scaled(const std::vector<float>& v, float& xmina) {
  std::vector<std::int32_t> ia;
  xmina = INFINITY;
  for (float x : v) xmina = std::min(xmina, x * 10.0f);
  for (float x : v) ia.push_back(static_cast<std::int32_t>(std::lround(x * 10.0f - xmina)));
  return ia;
}

TEST(Grib2SectionWriters, AMessageBuiltStepByStepReadsBack) {
  for (const std::int32_t tmpl : {0, 2}) {
    SCOPED_TRACE(tmpl);
    Field f(7, 5, 0, tmpl);
    for (std::size_t k = 0; k < f.ain.size(); ++k) f.ain[k] = 20.0f + 0.7f * static_cast<float>(k % 7) - 0.3f * (k / 7);
    f.idat = {2, 1, 5, 7, 0};
    f.decimal() = 1;
    float xmina = 0;
    std::vector<std::int32_t> ia = scaled(f.ain, xmina);
    // The lengths and the template numbers the preparation would set.
    const std::int32_t ipkopt = tmpl == 0 ? 1 : 4;
    f.is5[0] = tmpl == 0 ? 21 : 47;
    f.is5[5] = f.nx * f.ny;
    f.is6[5] = 255;
    Steps s(f);
    std::int32_t exists = -1;
    ASSERT_EQ(s.sect0(1), 0);
    ASSERT_EQ(s.sect1(1), 0);
    ASSERT_EQ(s.sect2(exists), 0);
    EXPECT_EQ(exists, 1);
    ASSERT_EQ(s.sect3(ipkopt), 0);
    ASSERT_EQ(s.sect4(), 0);
    ASSERT_EQ(s.sect5(0, xmina), 0) << s.ier;
    ASSERT_EQ(s.sect6(ipkopt), 0);
    ASSERT_EQ(s.sect7(ia, ipkopt), 0) << s.ier;
    ASSERT_EQ(s.sect8(), 0);
    EXPECT_EQ(s.ier, 0);
    s.close();
    const auto octets = f.octets();
    ASSERT_EQ(hex(octets, octets.size() - 4, 4), "37373737");
    const G2Field g = g2_read(octets, 1);
    ASSERT_EQ(g.status, 0);
    EXPECT_EQ(g.idrtnum, tmpl);
    ASSERT_EQ(g.values.size(), f.ain.size());
    // Layout version and group count (3 octets), the group header (12) and 50, 70 less 50 in 5 bits (2).
    EXPECT_EQ(g.local.size(), 17u);
    EcMessage ec(octets);
    ASSERT_EQ(ec.fields.size(), 1u);
    ASSERT_TRUE(ec.fields[0].ok);
    for (std::size_t k = 0; k < f.ain.size(); ++k) {
      EXPECT_NEAR(g.values[k], f.ain[k], tolerance(f.ain[k], 0, 1)) << k;
      EXPECT_NEAR(ec.fields[0].values[k], f.ain[k], tolerance(f.ain[k], 0, 1)) << k;
    }
  }
}

// Each writer's own refusal: status 1, the code, severity 2.
TEST(Grib2SectionWriters, EachWriterReportsItsFailure) {
  struct Case {
    const char* what;
    std::int32_t code;
    std::int32_t (*call)(Steps&);
  };
  const Case cases[] = {
      {"section 0 array below 9", 1002, [](Steps& s) { s.f.ns0 = 8; return s.sect0(1); }},
      {"section 1 not marked 1", 101, [](Steps& s) { s.f.is1[4] = 2; return s.sect1(1); }},
      {"section 1 array below 21", 102, [](Steps& s) { s.f.ns1 = 20; return s.sect1(1); }},
      {"local group D negative", 209, [](Steps& s) { std::int32_t e; s.f.idat = {1, -1, 4, 0}; return s.sect2(e); }},
      {"local list too short", 202, [](Steps& s) { std::int32_t e; s.f.idat = {3, 0, 4}; return s.sect2(e); }},
      {"grid template unknown", 303, [](Steps& s) { s.f.is3[12] = 5; return s.sect3(1); }},
      {"product template unknown", 403, [](Steps& s) { s.f.is4[7] = 15; return s.sect4(); }},
      {"section 5 not marked 5", 501, [](Steps& s) { s.f.is5[4] = 4; return s.sect5(0, 0.0f); }},
      {"section 5 array too short for 5.2", 502, [](Steps& s) { s.f.is5[9] = 2; s.f.ns5 = 40; return s.sect5(0, 0.0f); }},
      {"section 6 array below 6", 602, [](Steps& s) { s.f.ns6 = 5; return s.sect6(1); }},
      {"section 7 not marked 7", 701, [](Steps& s) { std::vector<std::int32_t> ia(35); s.f.is7[4] = 6; return s.sect7(ia, 1); }},
      {"packing option unknown", 703, [](Steps& s) { std::vector<std::int32_t> ia(35); return s.sect7(ia, 5); }},
      {"a value of 2^30", 706, [](Steps& s) { std::vector<std::int32_t> ia(35, 1 << 30); s.f.is5[5] = 35; return s.sect7(ia, 1); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Field f(7, 5);
    Steps s(f);
    if (c.code != 1002) {
      ASSERT_EQ(s.sect0(1), 0);
    }
    EXPECT_EQ(c.call(s), 1);
    EXPECT_EQ(s.ier, c.code);
    EXPECT_EQ(s.isevere, 2);
  }
  // Section 1 of an appended field writes nothing and succeeds.
  Field f(7, 5);
  Steps s(f);
  ASSERT_EQ(s.sect0(1), 0);
  const std::int32_t at = s.locn;
  EXPECT_EQ(s.sect1(0), 0);
  EXPECT_EQ(s.locn, at);
  // A section 2 without any group is not written.
  std::int32_t exists = -1;
  f.idat = {0};
  EXPECT_EQ(s.sect2(exists), 0);
  EXPECT_EQ(exists, 0);
  EXPECT_EQ(s.locn, at);
}

// One group scaled by hand: integers times 10^D less the minimum; reals
// times 10^D less the minimum, rounded with halves away from zero.
TEST(Grib2SectionWriters, LocalGroupScaling) {
  std::vector<std::int32_t> js2{3, -2, 7};
  std::int32_t nval = 3, ib = 0, id = 2, mina = 0;
  prep_sect2_int_(js2.data(), &nval, &ib, &id, &mina);
  EXPECT_EQ(js2, (std::vector<std::int32_t>{500, 0, 900}));
  EXPECT_EQ(mina, -200);
  const std::vector<float> as2{1.25f, -0.5f, 2.0f};
  std::vector<std::int32_t> out(3, -1);
  float rmina = 0;
  id = 1;
  prep_sect2_real_(as2.data(), out.data(), &nval, &ib, &id, &rmina);
  EXPECT_EQ(out, (std::vector<std::int32_t>{18, 0, 25}));  // 17.5 goes up
  EXPECT_EQ(rmina, -5.0f);
  EXPECT_EQ(as2[0], 1.25f);
}

}  // namespace
