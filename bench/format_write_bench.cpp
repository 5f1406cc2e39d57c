// Formatted sequential write of a typical print line, through the layer and as
// a plain Fortran WRITE with the same format, both on a scratch unit.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>

#include "platform/uio.hpp"

extern "C" {
void volmar_bench_plain_open(int unit);
void volmar_bench_plain_close(int unit);
void volmar_bench_plain_write(int unit, int i, float x, const char* text, int j);
}

namespace {

// The number fills columns 2-9, the real 12-21 and the text 24-35; T60 then jumps to column 60 for
// the last integer, making a record of 63 characters.
constexpr const char* kFormat = "(1X,I8,2X,F10.3,2X,A,T60,I4)";
constexpr char kText[13] = "STATION ABCD";  // 12 characters
// At 20000 the real is 7400.000, which fits F10.3, and the remainder stays within I4.
constexpr int kRecords = 20000;              // record n carries n, 0.37 n, n mod 1000

void layer_write(int unit, std::int32_t n) {
  // The explicit length 12 keeps the terminating NUL out of the record.
  uio::write(unit, kFormat, {n, static_cast<float>(n) * 0.37f, std::string_view(kText, 12), n % 1000});
}

void plain_write(int unit, std::int32_t n) {
  volmar_bench_plain_write(unit, n, static_cast<float>(n) * 0.37f, kText, n % 1000);
}

void BM_LayerWrite(benchmark::State& state) {
  uio::open(61, uio::OpenSpec{"", uio::Status::Scratch});
  std::int32_t n = 0;
  // Cycles through records 1 to 20000: n = 19999 writes record 20000 and n = 20000 writes record 1
  // again. The unit is not rewound here, so the scratch file grows with the iterations.
  for (auto _ : state) layer_write(61, n++ % kRecords + 1);
  uio::close(61);
  state.counters["records_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                       benchmark::Counter::kIsRate);
}
BENCHMARK(BM_LayerWrite);

void BM_PlainFortranWrite(benchmark::State& state) {
  volmar_bench_plain_open(62);
  std::int32_t n = 0;
  for (auto _ : state) plain_write(62, n++ % kRecords + 1);
  volmar_bench_plain_close(62);
  state.counters["records_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                       benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PlainFortranWrite);

// Both loops in turn over the same records; reports both rates and their ratio.
void BM_Ratio(benchmark::State& state) {
  // Both units stay open together, so each loop needs its own number.
  uio::open(63, uio::OpenSpec{"", uio::Status::Scratch});
  volmar_bench_plain_open(64);
  double layer_s = 0, plain_s = 0;
  using clock = std::chrono::steady_clock;
  for (auto _ : state) {
    auto t0 = clock::now();
    for (int n = 1; n <= kRecords; ++n) layer_write(63, n);
    // t1 ends the layer's share and starts the plain one, so no time falls between the two sums.
    auto t1 = clock::now();
    for (int n = 1; n <= kRecords; ++n) plain_write(64, n);
    auto t2 = clock::now();
    layer_s += std::chrono::duration<double>(t1 - t0).count();
    plain_s += std::chrono::duration<double>(t2 - t1).count();
    // Rewinding after t2 keeps its cost out of both sums, and the next iteration starts again at
    // the first record.
    uio::rewind(63);
    uio::rewind(64);
  }
  uio::close(63);
  volmar_bench_plain_close(64);
  double records = static_cast<double>(state.iterations()) * kRecords;
  state.counters["layer_records_per_s"] = records / layer_s;
  state.counters["plain_records_per_s"] = records / plain_s;
  // The record count cancels, so this is the layer's rate over the plain one: 0.1 s against 0.2 s
  // gives 2, the layer being twice as fast.
  state.counters["ratio"] = plain_s / layer_s;
}
BENCHMARK(BM_Ratio)->Unit(benchmark::kMillisecond);

}  // namespace
