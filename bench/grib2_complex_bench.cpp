// The GRIB2 decoder on complex packing: a 2345 x 1597 smooth field (D = 2)
// packed by g2clib's g2_addfield as second-order spatial differencing (5.3,
// order 2, two descriptor octets), the same with 15 % of the points missing
// (management 1, primary missing value 9999.0), and as complex packing
// without differencing (5.2). Each message is decoded by the coder's own
// decoder (unpk_g2pav_ with work arrays, and the bridge unpk_grib2, which
// walks the message first and takes the own route), by g2clib's g2_getfld
// (unpacked and expanded, then g2_free) and by ecCodes' handle and value
// array, in the same run. Before anything is timed the own values are
// checked against g2clib's and ecCodes' (within the packing precision,
// missing points at the same places). The counter ns_per_value (printed
// with the prefix n) compares the rows (median of the repetitions).
#include <benchmark/benchmark.h>
#include <eccodes.h>

extern "C" {
#include <grib2.h>
}

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "bench_field.hpp"
#include "volmar/grib2_decoder.h"

namespace {

using volmar_bench::kN;
using volmar_bench::words_of;
constexpr float kMissing = 9999.0f;

enum Packing { kSecondOrder, kSecondOrderMissing, kComplex };

bool is_missing_point(std::int32_t i) { return (i * 7919LL) % 100 < 15; }

float value_at(std::int32_t i) { return static_cast<float>(volmar_bench::smooth_value(i)); }

std::vector<unsigned char> pack(Packing p) {
  std::vector<float> f(kN);
  for (std::int32_t i = 0; i < kN; ++i) f[i] = p == kSecondOrderMissing && is_missing_point(i) ? kMissing : value_at(i);
  std::uint32_t missing_bits;
  std::memcpy(&missing_bits, &kMissing, 4);
  // ref, E, D, bits, type, splitting, management, primary, secondary, groups
  // (filled by g2clib), order, descriptor octets.
  g2int drs[18] = {0, 0, 2, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0};
  if (p == kSecondOrderMissing) {
    drs[6] = 1;
    drs[7] = static_cast<g2int>(missing_bits);
  }
  const g2int drt = p == kComplex ? 2 : 3;
  return volmar_bench::g2clib_message(f, 0, volmar_bench::latlon_grid(), drt, drs, "grib2_complex_bench");
}

const std::vector<unsigned char>& message(Packing p) {
  static const std::vector<unsigned char> m[3] = {pack(kSecondOrder), pack(kSecondOrderMissing), pack(kComplex)};
  return m[p];
}

// The own decoder's arguments for one message.
struct Own {
  std::vector<std::int32_t> ipack;
  std::vector<float> a = std::vector<float>(kN);
  std::vector<std::int32_t> ib = std::vector<std::int32_t>(kN);
  std::vector<std::int32_t> jmin = std::vector<std::int32_t>(kN), lbit = std::vector<std::int32_t>(kN),
                            nov = std::vector<std::int32_t>(kN), iwork = std::vector<std::int32_t>(kN);
  std::int32_t is0[16], is1[21], is2[7], is3[96], is4[130], is5[49], is6[6], is7[8];
  std::int32_t ns[8] = {16, 21, 7, 96, 130, 49, 6, 8};
  std::int32_t idat[8], jer[44], kjer = 0, iendpk = 0, ibitmap = 0;
  float rdat[8], xmissp = kMissing, xmisss = 0;
  explicit Own(Packing p) : ipack(words_of(message(p))) {}
  bool done() const { return kjer == 8 && jer[22 + 7] == 0; }
  void decode() {
    std::int32_t kf = 6, nd2x3 = kN, nid = 8, nrd = 8, nd5 = static_cast<std::int32_t>(ipack.size()), inew = 1,
                 iclean = 0, l32 = 32, ndjer = 22;
    unpk_g2pav_(&kf, jmin.data(), lbit.data(), nov.data(), iwork.data(), a.data(),
                reinterpret_cast<std::int32_t*>(a.data()), &nd2x3, idat, &nid, rdat, &nrd, is0, &ns[0], is1, &ns[1],
                is2, &ns[2], is3, &ns[3], is4, &ns[4], is5, &ns[5], is6, &ns[6], is7, &ns[7], ib.data(), &ibitmap,
                ipack.data(), &nd5, &xmissp, &xmisss, &inew, &iclean, &l32, &iendpk, jer, &ndjer, &kjer);
  }
  void bridge() {
    std::int32_t kf = 6, nd2x3 = kN, nid = 8, nrd = 8, nd5 = static_cast<std::int32_t>(ipack.size()), inew = 1,
                 iclean = 0, l32 = 32, ndjer = 22;
    unpk_grib2(&kf, a.data(), reinterpret_cast<std::int32_t*>(a.data()), &nd2x3, idat, &nid, rdat, &nrd, is0, &ns[0],
               is1, &ns[1], is2, &ns[2], is3, &ns[3], is4, &ns[4], is5, &ns[5], is6, &ns[6], is7, &ns[7], ib.data(),
               &ibitmap, ipack.data(), &nd5, &xmissp, &xmisss, &inew, &iclean, &l32, &iendpk, jer, &ndjer, &kjer);
  }
};

// The own decoder's and the bridge's values against g2clib's and ecCodes',
// once per message: present points within the packing precision, missing
// points (as many as ecCodes counts) in the same places.
void check(Packing p) {
  static bool checked[3] = {};
  if (checked[p]) return;
  const std::vector<unsigned char>& m = message(p);
  Own own(p), via_bridge(p);
  own.decode();
  via_bridge.bridge();
  bool ok = own.done() && via_bridge.done();
  std::vector<unsigned char> copy = m;
  gribfield* gf = nullptr;
  ok = ok && g2_getfld(copy.data(), 1, 1, 1, &gf) == 0 && gf->ngrdpts == kN;
  codes_handle* h = codes_handle_new_from_message(nullptr, m.data(), m.size());
  std::vector<double> ec(kN);
  std::size_t n = ec.size();
  long ec_missing = -1;
  double ec_missing_value = 0;
  ok = ok && h != nullptr && codes_get_double_array(h, "values", ec.data(), &n) == 0 && n == ec.size() &&
       codes_get_long(h, "numberOfMissing", &ec_missing) == 0 &&
       codes_get_double(h, "missingValue", &ec_missing_value) == 0;
  long missing = 0;
  const double tol = 0.005 + 1e-4;
  for (std::int32_t k = 0; ok && k < kN; ++k) {
    const bool gone = p == kSecondOrderMissing && is_missing_point(k);
    missing += gone;
    if (gone) {
      ok = own.a[k] == kMissing && via_bridge.a[k] == kMissing && gf->fld[k] == kMissing &&
           ec[k] == ec_missing_value;
    } else {
      ok = std::fabs(own.a[k] - value_at(k)) <= tol && own.a[k] == via_bridge.a[k] &&
           std::fabs(own.a[k] - gf->fld[k]) <= tol && std::fabs(own.a[k] - ec[k]) <= tol;
    }
  }
  ok = ok && missing == ec_missing;
  if (gf) g2_free(gf);
  if (h) codes_handle_delete(h);
  if (!ok) {
    std::fprintf(stderr, "grib2_complex_bench: values of packing %d differ from g2clib's or ecCodes'\n", p);
    std::abort();
  }
  checked[p] = true;
}

void per_value(benchmark::State& state, Packing p) {
  state.counters["ns_per_value"] =
      benchmark::Counter(static_cast<double>(kN), benchmark::Counter::kIsIterationInvariantRate |
                                                             benchmark::Counter::kInvert);
  state.counters["octets"] = static_cast<double>(message(p).size());
}

void BM_Grib2Complex_Own(benchmark::State& state, Packing p) {
  check(p);
  Own own(p);
  for (auto _ : state) {
    own.decode();
    benchmark::DoNotOptimize(own.a.data());
  }
  per_value(state, p);
}

void BM_Grib2Complex_Bridge(benchmark::State& state, Packing p) {
  check(p);
  Own own(p);
  for (auto _ : state) {
    own.bridge();
    benchmark::DoNotOptimize(own.a.data());
  }
  per_value(state, p);
}

void BM_Grib2Complex_G2clib(benchmark::State& state, Packing p) {
  check(p);
  std::vector<unsigned char> m = message(p);
  for (auto _ : state) {
    gribfield* gf = nullptr;
    g2_getfld(m.data(), 1, 1, 1, &gf);
    benchmark::DoNotOptimize(gf->fld);
    g2_free(gf);
  }
  per_value(state, p);
}

void BM_Grib2Complex_EcCodes(benchmark::State& state, Packing p) {
  check(p);
  const std::vector<unsigned char>& m = message(p);
  std::vector<double> v(kN);
  for (auto _ : state) {
    volmar_bench::eccodes_values(m, v);
    benchmark::DoNotOptimize(v.data());
  }
  per_value(state, p);
}

}  // namespace

#define VOLMAR_COMPLEX_ROWS(fn)                                                                            \
  BENCHMARK_CAPTURE(fn, second_order, kSecondOrder)                                                       \
      ->Unit(benchmark::kMillisecond)                                                                     \
      ->Repetitions(10)                                                                                   \
      ->ReportAggregatesOnly(true);                                                                       \
  BENCHMARK_CAPTURE(fn, second_order_missing, kSecondOrderMissing)                                        \
      ->Unit(benchmark::kMillisecond)                                                                     \
      ->Repetitions(10)                                                                                   \
      ->ReportAggregatesOnly(true);                                                                       \
  BENCHMARK_CAPTURE(fn, complex, kComplex)->Unit(benchmark::kMillisecond)->Repetitions(10)->ReportAggregatesOnly(true)

VOLMAR_COMPLEX_ROWS(BM_Grib2Complex_Own);
VOLMAR_COMPLEX_ROWS(BM_Grib2Complex_Bridge);
VOLMAR_COMPLEX_ROWS(BM_Grib2Complex_G2clib);
VOLMAR_COMPLEX_ROWS(BM_Grib2Complex_EcCodes);
