// The GRIB2 decoder on a 2345 x 1597 smooth field (D = 2) packed by g2clib's
// g2_addfield as simple packing with 16 bits, against g2clib's g2_getfld
// (unpacked and expanded, then g2_free) and ecCodes' handle and value array
// on the same message in the same run; the reader's conversion of the octets
// into the coder's words on its own row. The values are checked against
// g2clib's before anything is timed. The counter ns_per_value (printed with
// the prefix n) compares the rows (median of the repetitions).
#include <benchmark/benchmark.h>
#include <eccodes.h>

extern "C" {
#include <grib2.h>
}

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench_field.hpp"
#include "volmar/grib2_decoder.h"

namespace {

using volmar_bench::kN;
using volmar_bench::words_of;

// Serves templates 5.0 (drt 0, simple packing) and 5.40 (drt 40, JPEG 2000). The first five
// entries are common to both: reference, E, D, bits and value type; the last two are 5.40's
// compression type and target ratio.
std::vector<unsigned char> pack(g2int drt) {
  g2int drs[7] = {0, 0, 2, 16, 0, 0, 255};
  return volmar_bench::g2clib_message(volmar_bench::smooth_field(), 0, volmar_bench::latlon_grid(), drt, drs,
                                      "grib2_decode_bench");
}

// Packed on the first call and kept, so all rows that use it work on the same octets.
const std::vector<unsigned char>& message() {
  static const std::vector<unsigned char> m = pack(0);
  return m;
}

const std::vector<unsigned char>& jpeg_message() {
  static const std::vector<unsigned char> m = pack(40);
  return m;
}

// Holds the decoder's arguments and buffers across passes, so the timed loops allocate none of
// them. The octets become words in the constructor, outside the timing.
struct Own {
  std::vector<std::int32_t> ipack;
  std::vector<float> a = std::vector<float>(kN);
  // The four work arguments of decode() get one word each, where the complex-packing benchmark
  // gives kN each; decode() is called here just for the simple-packed message.
  std::vector<std::int32_t> ib = std::vector<std::int32_t>(kN), work = std::vector<std::int32_t>(4);
  std::int32_t is0[16], is1[21], is2[7], is3[96], is4[130], is5[49], is6[6], is7[8];
  // Entry k is the length of array isk and has to change with it.
  std::int32_t ns[8] = {16, 21, 7, 96, 130, 49, 6, 8};
  // jer is two columns of 22 entries, the second starting at index 22, so ndjer must stay half its
  // size.
  std::int32_t idat[8], jer[44], kjer = 0, iendpk = 0, ibitmap = 0;
  float rdat[8], xmissp = 9999, xmisss = 0;
  explicit Own(const std::vector<unsigned char>& m = message()) : ipack(words_of(m)) {}
  // Through the bridge.
  void bridge() {
    // The routine takes its arguments by pointer, so these need variables; setting them on each
    // call gives every decode the same start. The array a is passed twice, as reals and as
    // integers over the same storage.
    std::int32_t kf = 6, nd2x3 = kN, nid = 8, nrd = 8, nd5 = static_cast<std::int32_t>(ipack.size()), inew = 1,
                 iclean = 0, l32 = 32, ndjer = 22;
    unpk_grib2(&kf, a.data(), reinterpret_cast<std::int32_t*>(a.data()), &nd2x3, idat, &nid, rdat, &nrd, is0, &ns[0],
               is1, &ns[1], is2, &ns[2], is3, &ns[3], is4, &ns[4], is5, &ns[5], is6, &ns[6], is7, &ns[7], ib.data(),
               &ibitmap, ipack.data(), &nd5, &xmissp, &xmisss, &inew, &iclean, &l32, &iendpk, jer, &ndjer, &kjer);
  }
  void decode() {
    std::int32_t kf = 6, nd2x3 = kN, nid = 8, nrd = 8, nd5 = static_cast<std::int32_t>(ipack.size()), inew = 1,
                 iclean = 0, l32 = 32, ndjer = 22;
    std::int32_t* w = work.data();
    unpk_g2pav_(&kf, w, w + 1, w + 2, w + 3, a.data(), reinterpret_cast<std::int32_t*>(a.data()), &nd2x3, idat, &nid,
                rdat, &nrd, is0, &ns[0], is1, &ns[1], is2, &ns[2], is3, &ns[3], is4, &ns[4], is5, &ns[5], is6,
                &ns[6], is7, &ns[7], ib.data(), &ibitmap, ipack.data(), &nd5, &xmissp, &xmisss, &inew, &iclean,
                &l32, &iendpk, jer, &ndjer, &kjer);
  }
};

// Our values against g2clib's, once.
bool checked() {
  // The comparison runs at the first call and its result is kept. A failure aborts the program, so
  // no row that calls this gets timed on differing values.
  static const bool ok = [] {
    Own own;
    own.decode();
    // Eight entries must be reported, and the eighth one's second column, jer[22 + 7], must be
    // zero.
    if (own.kjer != 8 || own.jer[22 + 7] != 0) return false;
    std::vector<unsigned char> m = message();
    gribfield* gf = nullptr;
    if (g2_getfld(m.data(), 1, 1, 1, &gf) != 0) return false;
    bool same = gf->ngrdpts == kN;
    // With D = 2 the packed step is 0.01, so half a step, 0.005, is allowed, plus 1e-4 for float
    // rounding near 280. A difference of 0.004 passes and 0.01 fails; the first failure ends the
    // loop.
    for (std::int32_t k = 0; same && k < kN; ++k) same = std::fabs(own.a[k] - gf->fld[k]) <= 0.005f + 1e-4f;
    g2_free(gf);
    return same;
  }();
  if (!ok) {
    std::fprintf(stderr, "grib2_decode_bench: values differ from g2clib's\n");
    std::abort();
  }
  return ok;
}

void per_value(benchmark::State& state) {
  // The rate flag multiplies kN by the iterations and divides by the time, and the inversion turns
  // that into seconds per value. For 3744965 values, 7.49 ms a pass gives about 2 ns.
  state.counters["ns_per_value"] =
      benchmark::Counter(static_cast<double>(kN), benchmark::Counter::kIsIterationInvariantRate |
                                                             benchmark::Counter::kInvert);
}

void BM_Grib2Decode_Own(benchmark::State& state) {
  checked();
  Own own;
  for (auto _ : state) {
    own.decode();
    benchmark::DoNotOptimize(own.a.data());
  }
  per_value(state);
}

void BM_Grib2Decode_Words(benchmark::State& state) {
  for (auto _ : state) {
    // The word vector is allocated anew on each pass, so its cost counts here; the own decoder's
    // rows leave this conversion out.
    auto w = words_of(message());
    benchmark::DoNotOptimize(w.data());
  }
  per_value(state);
}

void BM_Grib2Decode_G2clib(benchmark::State& state) {
  checked();
  // g2_getfld takes a non-const pointer, so it gets a copy of the shared message.
  std::vector<unsigned char> m = message();
  for (auto _ : state) {
    gribfield* gf = nullptr;
    g2_getfld(m.data(), 1, 1, 1, &gf);
    benchmark::DoNotOptimize(gf->fld);
    // g2clib allocates a new field on each pass, so freeing it belongs to the timed work; without
    // it every pass would leak the whole grid.
    g2_free(gf);
  }
  per_value(state);
}

void BM_Grib2Decode_EcCodes(benchmark::State& state) {
  checked();
  const std::vector<unsigned char>& m = message();
  // ecCodes delivers doubles here, where the other decoders fill floats.
  std::vector<double> v(kN);
  for (auto _ : state) {
    volmar_bench::eccodes_values(m, v);
    benchmark::DoNotOptimize(v.data());
  }
  per_value(state);
}

void BM_Grib2Decode_BridgeOwnRoute(benchmark::State& state) {
  checked();
  Own own;
  for (auto _ : state) {
    own.bridge();
    benchmark::DoNotOptimize(own.a.data());
  }
  // checked() compares the values of decode(), so the bridge's own result is tested here, by its
  // entry count after the last pass.
  if (own.kjer != 8) state.SkipWithError("the bridge did not decode the field");
  per_value(state);
}

void BM_Grib2Decode_BridgeJpeg(benchmark::State& state) {
  // The JPEG 2000 message is packed and turned into words here, before the loop starts.
  Own own(jpeg_message());
  for (auto _ : state) {
    own.bridge();
    benchmark::DoNotOptimize(own.a.data());
  }
  if (own.kjer != 8) state.SkipWithError("the bridge did not decode the field");
  per_value(state);
}

void BM_Grib2Decode_G2clibJpeg(benchmark::State& state) {
  std::vector<unsigned char> m = jpeg_message();
  for (auto _ : state) {
    gribfield* gf = nullptr;
    g2_getfld(m.data(), 1, 1, 1, &gf);
    benchmark::DoNotOptimize(gf->fld);
    g2_free(gf);
  }
  per_value(state);
}

}  // namespace

// Rows run in the order registered, so in a full run message() is already packed when the word
// conversion is timed.
BENCHMARK(BM_Grib2Decode_BridgeOwnRoute)->Unit(benchmark::kMillisecond)->Repetitions(10)->ReportAggregatesOnly(true);
BENCHMARK(BM_Grib2Decode_BridgeJpeg)->Unit(benchmark::kMillisecond)->Repetitions(10)->ReportAggregatesOnly(true);
BENCHMARK(BM_Grib2Decode_G2clibJpeg)->Unit(benchmark::kMillisecond)->Repetitions(10)->ReportAggregatesOnly(true);
BENCHMARK(BM_Grib2Decode_Own)->Unit(benchmark::kMillisecond)->Repetitions(10)->ReportAggregatesOnly(true);
BENCHMARK(BM_Grib2Decode_Words)->Unit(benchmark::kMillisecond)->Repetitions(10)->ReportAggregatesOnly(true);
BENCHMARK(BM_Grib2Decode_G2clib)->Unit(benchmark::kMillisecond)->Repetitions(10)->ReportAggregatesOnly(true);
BENCHMARK(BM_Grib2Decode_EcCodes)->Unit(benchmark::kMillisecond)->Repetitions(10)->ReportAggregatesOnly(true);
