// Group formation of complex packing: hand-counted cases and properties that
// every set of groups has.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <utility>
#include <vector>

#include "volmar/grib2_encoder.h"

namespace {

struct Groups {
  std::vector<std::int32_t> jmin, jmax, lbit, nov, misslx, newbox, newboxp;
  std::int32_t lx = -1, ibit = -1, jbit = -1, kbit = -1, novref = -1, lbitref = -1, ier = -1, result = -1;
};

Groups form(const std::vector<std::int32_t>& ic, std::int32_t minpk, std::int32_t management = 0,
            std::int32_t ndg = -1, std::int32_t inc = 1, std::int32_t missp = 9999, std::int32_t misss = 8888) {
  Groups g;
  const auto n = ic.size();
  const std::int32_t nxy = static_cast<std::int32_t>(n), kfildo = 6, ns5 = 49;
  const std::int32_t ndgv = ndg < 0 ? nxy : ndg;
  const auto size = static_cast<std::size_t>(std::max(ndgv, 1));
  for (auto* v : {&g.jmin, &g.jmax, &g.lbit, &g.nov, &g.misslx, &g.newbox, &g.newboxp}) v->assign(size, -7);
  std::int32_t is5[49] = {};
  is5[22] = management;
  g.result = pack_gp_(&kfildo, ic.data(), &nxy, is5, &ns5, &minpk, &inc, &missp, &misss, g.jmin.data(),
                      g.jmax.data(), g.lbit.data(), g.nov.data(), &ndgv, &g.lx, &g.ibit, &g.jbit, &g.kbit,
                      &g.novref, &g.lbitref, g.misslx.data(), g.newbox.data(), g.newboxp.data(), &g.ier);
  return g;
}

std::vector<std::int32_t> first(const std::vector<std::int32_t>& v, std::int32_t n) {
  return {v.begin(), v.begin() + n};
}

TEST(Grib2Groups, ARisingFieldFormsTwoGroups) {
  // 0, 1, ..., 24 with groups of at least 10: the first group grows one value
  // at a time up to 15 (16 would need 5 bits).
  std::vector<std::int32_t> ic;
  for (std::int32_t k = 0; k < 25; ++k) ic.push_back(k);
  const Groups g = form(ic, 10);
  ASSERT_EQ(g.result, 0);
  EXPECT_EQ(g.ier, 0);
  EXPECT_EQ(g.lx, 2);
  EXPECT_EQ(first(g.jmin, 2), (std::vector<std::int32_t>{0, 16}));
  EXPECT_EQ(first(g.lbit, 2), (std::vector<std::int32_t>{0, 0}));  // less LBITREF 4
  EXPECT_EQ(first(g.nov, 2), (std::vector<std::int32_t>{7, 0}));   // less NOVREF 9
  EXPECT_EQ((std::vector<std::int32_t>{g.ibit, g.lbitref, g.jbit, g.novref, g.kbit}),
            (std::vector<std::int32_t>{5, 4, 0, 9, 3}));
}

TEST(Grib2Groups, ConstantAndMissingGroups) {
  // A constant field is one group over the run of equal values, every width 0.
  const Groups c = form(std::vector<std::int32_t>(40, 0), 10);
  EXPECT_EQ(c.lx, 1);
  EXPECT_EQ((std::vector<std::int32_t>{c.ibit, c.jbit, c.kbit, c.novref, c.lbitref}),
            (std::vector<std::int32_t>{0, 0, 0, 40, 0}));

  // Management 1: a group of missing values only has width 0 and the all-ones
  // reference; a group of equal present values needs width 1.
  std::vector<std::int32_t> ic(12, 5);
  for (std::size_t k = 0; k < 6; ++k) ic[k] = 9999;
  const Groups m = form(ic, 6, 1);
  ASSERT_EQ(m.result, 0);
  ASSERT_EQ(m.lx, 2);
  EXPECT_EQ(m.ibit, 3);  // the reference 5
  EXPECT_EQ(first(m.jmin, 2), (std::vector<std::int32_t>{7, 5}));
  EXPECT_EQ(m.lbitref, 0);
  EXPECT_EQ(first(m.lbit, 2), (std::vector<std::int32_t>{0, 1}));
  EXPECT_EQ(first(m.misslx, 2), (std::vector<std::int32_t>{9999, (1 << 30) + 1}));

  // Management 2: a group of missing values only needs the two missing codes,
  // and takes a constant present value in those 2 bits.
  std::vector<std::int32_t> ic2(12, 5);
  for (std::size_t k = 0; k < 6; ++k) ic2[k] = k % 2 ? 9999 : 8888;
  const Groups all = form({9999, 8888, 9999, 8888}, 2, 2);
  EXPECT_EQ(all.lx, 1);
  EXPECT_EQ(all.lbitref, 2);
  EXPECT_EQ(all.misslx[0], 8888);
  const Groups m2 = form(ic2, 6, 2);
  EXPECT_EQ(m2.lx, 1);
  EXPECT_EQ(m2.lbitref, 2);
  EXPECT_EQ(m2.jmin[0], 5);
}

TEST(Grib2Groups, TooManyGroupsFormLongerOnes) {
  std::mt19937 rng(7);
  std::vector<std::int32_t> ic(400);
  for (auto& v : ic) v = static_cast<std::int32_t>(rng() % 1000);
  for (const std::int32_t minpk : {1, 2, 10}) {
    const Groups g = form(ic, minpk, 0, 3);
    ASSERT_EQ(g.result, 0) << minpk;
    EXPECT_EQ(g.ier, 716);
    EXPECT_LE(g.lx, 3);
  }
  EXPECT_EQ(form(ic, 10, 0, 0).ier, 716);
  EXPECT_EQ(form(ic, 10, 0, 0).result, 1);
  // INC below 1 is taken as 1, with a warning.
  EXPECT_EQ(form(ic, 10, 0, -1, 0).ier, 717);
  // A group whose range needs 31 bits.
  EXPECT_EQ(form({0, 1 << 30}, 2).ier, 706);
  EXPECT_EQ(form({0, (1 << 30) - 1}, 2).result, 0);
}

TEST(Grib2Groups, LongGroupsAreSplitWhenThatSaves) {
  // Many short groups of noise and one long constant run: the run is split
  // into pieces whose lengths add up and fit the narrower length field.
  std::mt19937 rng(11);
  std::vector<std::int32_t> ic;
  for (int k = 0; k < 600; ++k) ic.push_back(static_cast<std::int32_t>(rng() % 64) * ((k / 3) % 2 ? 16 : 1));
  ic.insert(ic.end(), 5000, 3);
  const Groups g = form(ic, 3);
  ASSERT_EQ(g.result, 0);
  std::int64_t total = 0, longest = 0;
  for (std::int32_t i = 0; i < g.lx; ++i) {
    total += g.nov[static_cast<std::size_t>(i)] + g.novref;
    longest = std::max<std::int64_t>(longest, g.nov[static_cast<std::size_t>(i)]);
  }
  EXPECT_EQ(total, static_cast<std::int64_t>(ic.size()));
  EXPECT_LT(longest, std::int64_t{1} << g.kbit);
  EXPECT_LT(g.kbit, 13);  // 5000 would need 13 bits

  // With room for the groups but not for the pieces, the split is refused
  // (715) and the groups are formed again without splitting.
  const Groups plain = form(ic, 3, 0, g.lx - 1);
  ASSERT_EQ(plain.result, 0);
  EXPECT_EQ(plain.ier, 715);
  EXPECT_LT(plain.lx, g.lx);
  EXPECT_GE(plain.kbit, 13);
  total = 0;
  for (std::int32_t i = 0; i < plain.lx; ++i) total += plain.nov[static_cast<std::size_t>(i)] + plain.novref;
  EXPECT_EQ(total, static_cast<std::int64_t>(ic.size()));

  // Runs of 8, 12, 8 and 8 equal values form four groups of width 0 (NOVREF
  // 8, scaled lengths 0 4 0 0, KBIT 3). Two bits per length would save (16
  // to 15 bits) by cutting the run of 12 in two, but no piece may be shorter
  // than 8: the split does not add up (714) and the four groups stand.
  std::vector<std::int32_t> runs;
  const std::pair<std::int32_t, std::size_t> parts[] = {{0, 8}, {1, 12}, {0, 8}, {1, 8}};
  for (const auto& [value, count] : parts) runs.insert(runs.end(), count, value);
  const Groups unsplit = form(runs, 8);
  ASSERT_EQ(unsplit.result, 0);
  EXPECT_EQ(unsplit.ier, 714);
  ASSERT_EQ(unsplit.lx, 4);
  EXPECT_EQ(first(unsplit.jmin, 4), (std::vector<std::int32_t>{0, 1, 0, 1}));
  EXPECT_EQ(first(unsplit.jmax, 4), (std::vector<std::int32_t>{0, 1, 0, 1}));
  EXPECT_EQ(first(unsplit.lbit, 4), (std::vector<std::int32_t>{0, 0, 0, 0}));
  EXPECT_EQ(first(unsplit.nov, 4), (std::vector<std::int32_t>{0, 4, 0, 0}));
  EXPECT_EQ((std::vector<std::int32_t>{unsplit.ibit, unsplit.lbitref, unsplit.jbit, unsplit.novref, unsplit.kbit}),
            (std::vector<std::int32_t>{1, 0, 0, 8, 3}));
}

TEST(Grib2Groups, GroupsCoverTheFieldAndHoldTheirValues) {
  std::mt19937 rng(3);
  for (int trial = 0; trial < 60; ++trial) {
    const std::int32_t management = trial % 3;
    const std::size_t n = 1 + rng() % 700;
    std::vector<std::int32_t> ic(n);
    double phase = 0;
    for (auto& v : ic) {
      phase += 0.05;
      v = trial % 2 ? static_cast<std::int32_t>(rng() % 5000) : static_cast<std::int32_t>(500 + 400 * std::sin(phase));
      if (management > 0 && rng() % 7 == 0) v = 9999;
      if (management == 2 && rng() % 11 == 0) v = 8888;
    }
    const std::int32_t minpk = 1 + static_cast<std::int32_t>(rng() % 20);
    const Groups g = form(ic, minpk, management);
    SCOPED_TRACE("trial " + std::to_string(trial));
    ASSERT_EQ(g.result, 0);
    ASSERT_GE(g.lx, 1);
    std::size_t at = 0;
    for (std::int32_t i = 0; i < g.lx; ++i) {
      const auto gi = static_cast<std::size_t>(i);
      const std::int64_t width = g.lbit[gi] + g.lbitref, len = g.nov[gi] + g.novref;
      ASSERT_GE(len, 1);
      ASSERT_LE(width, 30);
      for (std::int64_t k = 0; k < len; ++k, ++at) {
        ASSERT_LT(at, n);
        const std::int32_t v = ic[at];
        if (management >= 1 && (v == 9999 || (management == 2 && v == 8888))) continue;
        ASSERT_GE(v, g.jmin[gi]);
        ASSERT_LT(std::int64_t{v} - g.jmin[gi], (std::int64_t{1} << width) - management);
      }
    }
    EXPECT_EQ(at, n);
  }
}

}  // namespace
