// Integer and real text conversion of card fields: the field-run readers and
// writers against the C library doing the same job (strtol / strtof on a
// NUL-terminated copy of each field, then snprintf back into the field).
// Each iteration reads and rewrites a run of 64 fields; compare the
// per-field times (items_per_second) of the paired benchmarks.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "cardio/numbers.hpp"

namespace {

constexpr int kFields = 64;
constexpr int kIntWidth = 8;
constexpr int kRealWidth = 10;
constexpr int kDecimals = 2;

// Right-justified fields of varied values, as a card run would hold them.
std::string int_fields() {
  // The values run from -150000 (k = 0) to 348897 (k = 63), so the remainder leaves them unchanged
  // and each fits in 8 columns. Both signs occur, and the first field is " -150000".
  std::string s;
  // One octet more than the field, for the NUL that snprintf writes; a shorter size would cut the
  // last digit.
  char f[kIntWidth + 1];
  for (int k = 0; k < kFields; ++k) {
    std::snprintf(f, sizeof f, "%*d", kIntWidth, (k * 7919 - 150000) % 9999991);
    s += f;
  }
  return s;
}

std::string real_fields() {
  // From -911.70 to 1498.74, right-justified in 10 columns with two decimals, the form the writers
  // must reproduce octet for octet.
  std::string s;
  char f[kRealWidth + 1];
  for (int k = 0; k < kFields; ++k) {
    std::snprintf(f, sizeof f, "%*.*f", kRealWidth, kDecimals, (k * 37.77 - 900.0) * 1.013);
    s += f;
  }
  return s;
}

void BM_IntFields_ffa2i_ffi2a(benchmark::State& state) {
  std::string in = int_fields(), out(in.size(), ' ');
  std::int32_t vals[kFields], istat = 0;
  for (auto _ : state) {
    volmar::cardio::ffa2i(in, 1, kIntWidth, kFields, vals, istat);
    volmar::cardio::ffi2a({out.data(), out.size()}, 1, kIntWidth, kFields, vals);
    benchmark::DoNotOptimize(out.data());
  }
  // Tested once after the loop, so it judges the last pass; the text can match exactly because it
  // was made with the same width and justification.
  if (out != in || istat != 0) state.SkipWithError("round trip changed the fields");
  // One item is a field both read and written back, 64 per pass.
  state.SetItemsProcessed(state.iterations() * kFields);
}

void BM_IntFields_strtol_snprintf(benchmark::State& state) {
  std::string in = int_fields(), out(in.size(), ' ');
  std::int32_t vals[kFields];
  char f[kIntWidth + 1];
  for (auto _ : state) {
    for (int k = 0; k < kFields; ++k) {
      // The fields adjoin without a separator, so strtol needs a terminated copy to stop at the
      // field's end; field 3 starts at offset 24.
      std::memcpy(f, in.data() + k * kIntWidth, kIntWidth);
      f[kIntWidth] = '\0';
      vals[k] = static_cast<std::int32_t>(std::strtol(f, nullptr, 10));
    }
    for (int k = 0; k < kFields; ++k) {
      std::snprintf(f, sizeof f, "%*d", kIntWidth, vals[k]);
      // Copies the 8 columns without snprintf's NUL, which would otherwise land on the first
      // column of the next field.
      std::memcpy(out.data() + k * kIntWidth, f, kIntWidth);
    }
    benchmark::DoNotOptimize(out.data());
  }
  if (out != in) state.SkipWithError("round trip changed the fields");
  state.SetItemsProcessed(state.iterations() * kFields);
}

void BM_RealFields_ffa2f_fff2a(benchmark::State& state) {
  std::string in = real_fields(), out(in.size(), ' ');
  float vals[kFields];
  std::int32_t ierr = 0;
  for (auto _ : state) {
    // Set afresh on each pass, so every pass starts from two decimals.
    std::int32_t idec = kDecimals;
    volmar::cardio::ffa2f(in, 1, kRealWidth, idec, kFields, vals, ierr);
    volmar::cardio::fff2a({out.data(), out.size()}, 1, kRealWidth, idec, kFields, vals);
    benchmark::DoNotOptimize(out.data());
  }
  if (out != in || ierr != 0) state.SkipWithError("round trip changed the fields");
  state.SetItemsProcessed(state.iterations() * kFields);
}

void BM_RealFields_strtof_snprintf(benchmark::State& state) {
  std::string in = real_fields(), out(in.size(), ' ');
  float vals[kFields];
  char f[kRealWidth + 1];
  for (auto _ : state) {
    for (int k = 0; k < kFields; ++k) {
      std::memcpy(f, in.data() + k * kRealWidth, kRealWidth);
      f[kRealWidth] = '\0';
      vals[k] = std::strtof(f, nullptr);
    }
    for (int k = 0; k < kFields; ++k) {
      // Near 1498.74 neighbouring floats lie about 0.00012 apart, far less than half a unit of the
      // second decimal, so the original text comes back.
      std::snprintf(f, sizeof f, "%*.*f", kRealWidth, kDecimals, static_cast<double>(vals[k]));
      std::memcpy(out.data() + k * kRealWidth, f, kRealWidth);
    }
    benchmark::DoNotOptimize(out.data());
  }
  if (out != in) state.SkipWithError("round trip changed the fields");
  state.SetItemsProcessed(state.iterations() * kFields);
}

}  // namespace

BENCHMARK(BM_IntFields_ffa2i_ffi2a);
BENCHMARK(BM_IntFields_strtol_snprintf);
BENCHMARK(BM_RealFields_ffa2f_fff2a);
BENCHMARK(BM_RealFields_strtof_snprintf);
