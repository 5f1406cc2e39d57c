// Encoder data preparation: the bitmap and missing-value steps, scaling and
// the choice of packing, with the warnings they leave in the trace list.
// Expected values are counted by hand from the inputs, or computed by a
// Python script (data/second_order.py) from the same input.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "support/temp_dir.hpp"
#include "volmar/grib2_encoder.h"

namespace {

// One call of prepr_ on a small field.
struct Prep {
  std::int32_t nx = 1, ny = 1;
  std::vector<float> a;
  std::vector<std::int32_t> ia, ib, iwork;
  std::int32_t is5[60] = {}, is6[10] = {}, is7[10] = {};
  std::int32_t iclean = 1, ibitmap = 0, id = 0, ie = 0, minpk = 4;
  std::int32_t missp = 9999, misss = -9999;
  float xmissp = 9999.0f, xmisss = -9999.0f;
  std::int32_t nval = -1, mina = -1, ipkopt = -1, ier = -1, kjer = 0, result = -1;
  float xmina = -1.0f;
  std::int32_t jer[2 * 20] = {};
  std::int32_t ndjer = 20;

  // A real field (type 0) or an integer field (type 1) asking for template `tmpl`.
  Prep(std::int32_t tmpl, std::int32_t type, std::int32_t nx_, std::int32_t ny_) : nx(nx_), ny(ny_) {
    const auto n = static_cast<std::size_t>(nx) * static_cast<std::size_t>(ny);
    a.assign(n, 0.0f);
    ia.assign(n, 0);
    ib.assign(n, 0);
    iwork.assign(n, 0);
    is5[9] = tmpl;
    is5[20] = type;
  }
  Prep& run() {
    const std::int32_t kfildo = 6, ns5 = 60, ns6 = 10, ns7 = 10;
    result = prepr_(&kfildo, a.data(), ia.data(), ib.data(), &nx, &ny, &nval, &iclean, &ibitmap, is5, &ns5, is6,
                    &ns6, is7, &ns7, &id, &ie, &mina, &xmina, &missp, &misss, &xmissp, &xmisss, &minpk, &ipkopt,
                    iwork.data(), &ier, jer, &ndjer, &kjer);
    return *this;
  }
  // The trace rows as (code, severity).
  std::vector<std::pair<std::int32_t, std::int32_t>> rows() const {
    std::vector<std::pair<std::int32_t, std::int32_t>> r;
    for (std::int32_t k = 0; k < kjer; ++k) r.emplace_back(jer[k], jer[ndjer + k]);
    return r;
  }
};

using Rows = std::vector<std::pair<std::int32_t, std::int32_t>>;

TEST(Grib2Prepare, SimplePackingMakesABitmapFromThePrimaryMissingValue) {
  // No value equal to XMISSP: the bitmap made is dropped again (913 then 906).
  Prep p(0, 0, 3, 2);
  p.a = {1.5f, 2.0f, 2.5f, 3.0f, 3.5f, 4.0f};
  p.iclean = 0;
  p.id = 1;
  p.run();
  ASSERT_EQ(p.result, 0);
  EXPECT_EQ(p.rows(), (Rows{{913, 0}, {906, 1}}));
  EXPECT_EQ(p.ipkopt, 1);
  EXPECT_EQ(p.is6[5], 255);
  EXPECT_EQ(p.is5[0], 21);
  EXPECT_EQ(p.is5[5], 6);
  EXPECT_FLOAT_EQ(p.xmina, 15.0f);
  EXPECT_EQ(p.ia, (std::vector<std::int32_t>{0, 5, 10, 15, 20, 25}));

  // Two missing points: option 2, the present values packed in scan order.
  Prep q(0, 0, 3, 2);
  q.a = {1.5f, 9999.0f, 2.5f, 3.0f, 9999.0f, 4.0f};
  q.iclean = 0;
  q.id = 1;
  q.run();
  ASSERT_EQ(q.result, 0);
  EXPECT_EQ(q.rows(), (Rows{{913, 0}}));
  EXPECT_EQ(q.ipkopt, 2);
  EXPECT_EQ(q.is6[5], 0);
  EXPECT_EQ(q.is5[5], 4);
  EXPECT_EQ(q.nval, 4);
  EXPECT_EQ(q.ib, (std::vector<std::int32_t>{1, 0, 1, 1, 0, 1}));
  EXPECT_EQ(std::vector<std::int32_t>(q.ia.begin(), q.ia.begin() + 4), (std::vector<std::int32_t>{0, 10, 15, 25}));
}

TEST(Grib2Prepare, ChoiceOfPacking) {
  struct Case {
    const char* what;
    std::int32_t tmpl, nx, ny, minpk, management;
    std::vector<std::int32_t> values;  // integer field
    std::int32_t ipkopt, is5_10;
    Rows rows;
  };
  std::vector<Case> cases = {
      {"single rising row: second order pays", 3, 10, 1, 2, 0, {100, 103, 106, 109, 112, 115, 118, 121, 124, 127},
       3, 3, {}},
      {"constant field: both means 0, no second order", 3, 4, 2, 2, 0, {7, 7, 7, 7, 7, 7, 7, 7}, 4, 2, {{911, 0}}},
      {"a rise above 32768", 3, 6, 1, 2, 0, {0, 1, 2, 40000, 40001, 40002}, 4, 2, {{911, 0}}},
      {"5.2 asked", 2, 10, 1, 2, 0, {100, 103, 106, 109, 112, 115, 118, 121, 124, 127}, 4, 2, {}},
      {"management announced without missing values", 2, 3, 1, 2, 1, {1, 2, 3}, 4, 2, {{909, 1}}},
      {"secondary announced, only primary present", 2, 3, 1, 2, 2, {1, 9999, 3}, 4, 2, {{910, 1}}},
      {"secondary values with 5.3: 5.2", 3, 4, 1, 2, 2, {1, 9999, -9999, 3}, 4, 2, {{915, 1}}},
      {"clean rising 5.3", 3, 4, 1, 2, 0, {1, 2, 3, 4}, 3, 3, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Prep p(c.tmpl, 1, c.nx, c.ny);
    p.ia = c.values;
    p.minpk = c.minpk;
    p.is5[22] = c.management;
    p.iclean = c.management == 0 ? 1 : 0;
    p.run();
    ASSERT_EQ(p.result, 0) << p.ier;
    EXPECT_EQ(p.ipkopt, c.ipkopt);
    EXPECT_EQ(p.is5[9], c.is5_10);
    EXPECT_EQ(p.rows(), c.rows);
    EXPECT_EQ(p.is5[0], c.ipkopt == 3 ? 49 : 47);
    EXPECT_EQ(p.is5[5], c.nx * c.ny);
    EXPECT_EQ(p.is6[5], 255);
  }
  // The rising row: second differences 0, minimum 0, descriptors 0 and 3 in one octet.
  Prep p(3, 1, 10, 1);
  p.ia = {100, 103, 106, 109, 112, 115, 118, 121, 124, 127};
  p.minpk = 2;
  p.run();
  EXPECT_EQ(p.mina, 100);
  EXPECT_EQ(p.is5[47], 2);
  EXPECT_EQ(p.is5[48], 1);
  EXPECT_EQ((std::vector<std::int32_t>{p.is7[5], p.is7[6], p.is7[7]}), (std::vector<std::int32_t>{0, 3, 0}));
  EXPECT_EQ(p.ia, std::vector<std::int32_t>(10, 0));
  // A clean field asked with missing value management 1: set to 0 (908).
  Prep q(2, 1, 3, 1);
  q.ia = {4, 5, 6};
  q.is5[22] = 1;
  q.run();
  EXPECT_EQ(q.rows(), (Rows{{908, 1}}));
  EXPECT_EQ(q.is5[22], 0);
}

TEST(Grib2Prepare, ComplexPackingReversesEveryOtherRow) {
  Prep p(2, 1, 3, 2);
  p.ia = {1, 2, 3, 4, 5, 6};
  p.run();
  ASSERT_EQ(p.result, 0);
  EXPECT_EQ(p.ia, (std::vector<std::int32_t>{0, 1, 2, 5, 4, 3}));
  std::vector<float> a = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  const std::int32_t three = 3;
  boustro_flt_(a.data(), &three, &three);
  EXPECT_EQ(a, (std::vector<float>{1, 2, 3, 6, 5, 4, 7, 8, 9}));
}

TEST(Grib2Prepare, ABitmapUnderComplexPackingBecomesMissingValues) {
  Prep p(2, 1, 2, 2);
  p.ia = {10, 20, 30, 0};
  p.ib = {1, 0, 1, 1};
  p.ibitmap = 1;
  p.is5[22] = 1;
  p.run();
  ASSERT_EQ(p.result, 0);
  EXPECT_EQ(p.rows(), (Rows{{914, 0}}));
  EXPECT_EQ(p.ibitmap, 0);
  EXPECT_EQ(p.iclean, 0);
  EXPECT_EQ(p.ipkopt, 4);
  EXPECT_EQ(p.is5[22], 1);
  EXPECT_EQ(p.ia, (std::vector<std::int32_t>{0, 9999, 20, 10}));  // row 2 reversed, missing kept

  Prep q(2, 1, 2, 2);
  q.ia = {10, 20, 30, 0};
  q.ib = {1, 0, 1, 1};
  q.ibitmap = 1;
  q.run();
  EXPECT_EQ(q.result, 1);
  EXPECT_EQ(q.ier, 901);
}

TEST(Grib2Prepare, SecondOrderWithMissingValuesComparesTheFirstDifferences) {
  // Steps alternating 1 and 5, blocks of 3: the values' blocks span 6, the
  // first differences' 4, the second differences' 8. Without missing values
  // the second differences are compared (no second order); with one missing
  // point the first differences are (second order), as the method has it.
  std::vector<std::int32_t> v;
  for (std::int32_t j = 0; j < 15; ++j) v.insert(v.end(), {6 * j, 6 * j + 1});
  Prep clean(3, 1, 30, 1);
  clean.ia = v;
  clean.minpk = 3;
  clean.run();
  EXPECT_EQ(clean.ipkopt, 4);
  EXPECT_EQ(clean.rows(), (Rows{{911, 0}}));

  Prep miss(3, 1, 30, 1);
  miss.ia = v;
  miss.ia[29] = 9999;
  miss.minpk = 3;
  miss.is5[22] = 1;
  miss.iclean = 0;
  miss.run();
  ASSERT_EQ(miss.result, 0);
  EXPECT_EQ(miss.ipkopt, 3);
  EXPECT_EQ((std::vector<std::int32_t>{miss.is7[5], miss.is7[6], miss.is7[7]}),
            (std::vector<std::int32_t>{0, 1, -4}));
  std::vector<std::int32_t> want = {0, 0};
  for (std::int32_t k = 2; k < 29; ++k) want.push_back(k % 2 == 0 ? 8 : 0);  // 4 - (-4), -4 - (-4)
  want.push_back(9999);
  EXPECT_EQ(miss.ia, want);

  // The in-band entry gives the same.
  std::vector<std::int32_t> ia = v, ib(30), iwork(30);
  ia[29] = 9999;
  const std::int32_t kfildo = 6, nxy = 30, missp = 9999, minpk = 3;
  std::int32_t first = -1, second_value = -1, minimum = -1, numoctet = -1, second = -1, ier = -1;
  pk_missp_(&kfildo, ia.data(), ib.data(), iwork.data(), &nxy, &missp, &minpk, &first, &second_value, &minimum,
            &numoctet, &second, &ier);
  EXPECT_EQ(second, 1);
  EXPECT_EQ(numoctet, 1);
  EXPECT_EQ(ia, want);
}

// The field after second-order differencing and its three descriptors, as
// data/second_order.py computes them from the field (values row by row).
struct SecondOrderWant {
  std::int32_t mina = 0, first = 0, second = 0, minimum = 0;
  std::vector<std::int32_t> ia;
};
SecondOrderWant second_order_by_python(std::int32_t nx, std::int32_t ny, std::int32_t missp,
                                       const std::vector<std::int32_t>& values) {
  volmar_test::TempDir dir("volmar_g2second_");
  {
    std::ofstream f(dir / "field.txt");
    f << nx << ' ' << ny << ' ' << missp << '\n';
    for (std::int32_t v : values) f << v << '\n';
  }
  const std::string cmd =
      "python3 " + std::string(VOLMAR_TEST_DATA) + "/second_order.py " + (dir / "field.txt").string();
  SecondOrderWant w;
  FILE* p = popen(cmd.c_str(), "r");
  if (p == nullptr) return w;
  std::string out;
  char buf[4096];
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
  pclose(p);
  std::istringstream in(out);
  in >> w.mina >> w.first >> w.second >> w.minimum;
  for (std::int32_t v; in >> v;) w.ia.push_back(v);
  return w;
}

TEST(Grib2Prepare, SecondOrderStepMatchesPython) {
  // A smooth integer field, negative in parts, on 9 x 6 points (rows
  // reversed alternately before differencing); clean, then with points
  // missing (management 1), among them the first one.
  constexpr std::int32_t nx = 9, ny = 6, missp = 9999;
  std::vector<std::int32_t> field;
  for (std::int32_t j = 0; j < ny; ++j)
    for (std::int32_t i = 0; i < nx; ++i)
      field.push_back(static_cast<std::int32_t>(std::lround(300 * std::sin(0.35 * i + 0.2 * j) + 2.0 * i * j)) -
                      150 + (i * 7 + j * 3) % 3);
  std::vector<std::int32_t> holes = field;
  for (std::size_t k : {0u, 10u, 11u, 25u, 40u, 53u}) holes[k] = missp;
  for (bool missing : {false, true}) {
    SCOPED_TRACE(missing ? "missing points" : "clean");
    const std::vector<std::int32_t>& values = missing ? holes : field;
    const SecondOrderWant want = second_order_by_python(nx, ny, missing ? missp : 0, values);
    ASSERT_EQ(want.ia.size(), values.size());
    Prep p(3, 1, nx, ny);
    p.ia = values;
    p.minpk = 3;
    p.is5[22] = missing ? 1 : 0;
    p.iclean = missing ? 0 : 1;
    p.run();
    ASSERT_EQ(p.result, 0) << p.ier;
    ASSERT_EQ(p.ipkopt, 3);
    EXPECT_EQ(p.mina, want.mina);
    EXPECT_EQ((std::vector<std::int32_t>{p.is7[5], p.is7[6], p.is7[7]}),
              (std::vector<std::int32_t>{want.first, want.second, want.minimum}));
    EXPECT_EQ(p.ia, want.ia);
  }
}

TEST(Grib2Prepare, ASteepFallChoosesComplexPackingInsteadOfFailing) {
  // Triangles rising and falling by 32768, then a fall from the top to 0:
  // the mean test would choose second order, but the second differences
  // there span 2^31 and cannot be packed.
  std::vector<std::int32_t> v;
  std::int32_t x = 0;
  for (int k = 0; k < 20000; ++k) v.push_back(x += 32768);
  for (int k = 0; k < 20000; ++k) v.push_back(x -= 32768);
  for (int k = 0; k < 20000; ++k) v.push_back(x += 32768);
  x = 0;
  for (int k = 0; k < 140000; ++k) v.push_back(k % 40000 < 20000 ? (x += 32768) : (x -= 32768));
  Prep p(3, 1, static_cast<std::int32_t>(v.size()), 1);
  p.ia = v;
  p.minpk = 10;
  p.run();
  ASSERT_EQ(p.result, 0) << p.ier;
  EXPECT_EQ(p.ipkopt, 4);
  EXPECT_EQ(p.rows(), (Rows{{911, 0}}));
}

TEST(Grib2Prepare, Refusals) {
  struct Case {
    const char* what;
    std::int32_t tmpl, type, id, ie;
    std::vector<float> values;
    std::int32_t ier;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const Case cases[] = {
      {"template 5.1", 1, 0, 0, 0, {1, 2}, 508},
      {"a span above 2^30", 0, 0, 0, 0, {0, 1.1e9f}, 920},
      {"a span above 2^30 from a minimum of 0", 2, 0, 0, 0, {0, 2e9f}, 920},
      {"a span above 2^30 after the binary scaling", 0, 0, 0, -2, {0, 3e8f}, 920},
      {"NaN among the values", 0, 0, 0, 0, {1, nan}, 921},
      {"infinity among the values", 2, 0, 0, 0, {1, INFINITY}, 921},
      {"integer field with D below 0", 0, 1, -1, 0, {1, 2}, 922},
      {"integer field with E above 0", 0, 1, 0, 1, {1, 2}, 922},
      {"integer field whose scaled values overflow", 0, 1, 9, 0, {3, 0}, 920},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Prep p(c.tmpl, c.type, static_cast<std::int32_t>(c.values.size()), 1);
    for (std::size_t k = 0; k < c.values.size(); ++k) {
      p.a[k] = c.values[k];
      p.ia[k] = static_cast<std::int32_t>(c.values[k]);
    }
    p.id = c.id;
    p.ie = c.ie;
    p.run();
    EXPECT_EQ(p.result, 1);
    EXPECT_EQ(p.ier, c.ier);
  }
  // Simple packing with missing values and a bitmap given.
  Prep b(0, 0, 2, 1);
  b.iclean = 0;
  b.ibitmap = 1;
  b.ib = {1, 1};
  b.run();
  EXPECT_EQ(b.ier, 901);
  // A bitmap of zeros: no value, option 2 (902); one with a value other than 0 or 1 (903).
  Prep z(0, 0, 2, 2);
  z.ibitmap = 1;
  z.run();
  EXPECT_EQ(z.result, 0);
  EXPECT_EQ(z.ipkopt, 2);
  EXPECT_EQ(z.nval, 0);
  EXPECT_EQ(z.rows(), (Rows{{902, 1}}));
  EXPECT_EQ(z.is6[5], 0);
  z.ib = {0, 2, 0, 0};
  z.kjer = 0;
  z.run();
  EXPECT_EQ(z.ier, 903);
  // A grid of no point.
  Prep e(0, 0, 1, 1);
  e.nx = 0;
  e.run();
  EXPECT_EQ(e.ier, 306);
}

TEST(Grib2Prepare, SmallAndEmptyFields) {
  // One and two points, block sizes of 0, 1 and above the field, every point missing.
  for (const std::int32_t n : {1, 2, 3}) {
    for (const std::int32_t minpk : {0, 1, 5}) {
      SCOPED_TRACE(std::to_string(n) + " points, MINPK " + std::to_string(minpk));
      Prep p(3, 1, n, 1);
      for (std::int32_t k = 0; k < n; ++k) p.ia[static_cast<std::size_t>(k)] = 5 * k;
      p.minpk = minpk;
      p.run();
      EXPECT_EQ(p.result, 0);
      EXPECT_TRUE(p.ipkopt == 3 || p.ipkopt == 4);
      Prep m(3, 1, n, 1);
      m.ia.assign(static_cast<std::size_t>(n), 9999);
      m.minpk = minpk;
      m.is5[22] = 1;
      m.iclean = 0;
      m.run();
      EXPECT_EQ(m.result, 0);
      EXPECT_EQ(m.ipkopt, 4);  // fewer than three present values: no second order
      EXPECT_EQ(m.ia, std::vector<std::int32_t>(static_cast<std::size_t>(n), 9999));
    }
  }
}

TEST(Grib2Prepare, AFullTraceListEndsInTheFatalRow) {
  Prep p(3, 1, 4, 1);
  p.ia = {9999, 1, -9999, 3};
  p.is5[22] = 2;
  p.iclean = 0;
  p.misss = 9999;  // equal to the primary: 916, then no second order (911)
  p.ndjer = 1;
  p.run();
  EXPECT_EQ(p.kjer, 1);
  EXPECT_EQ(p.rows(), (Rows{{999, 2}}));
}

}  // namespace
