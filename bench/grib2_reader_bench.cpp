// The GRIB record reader end to end (open, read, decode, expansion into the
// scan-0100 grid of doubles) on one 2345 x 1597 field written by the
// project's encoder in simple packing and in complex packing with
// second-order differences, against ecCodes on the same file in the same run:
// the handle from the file with the "values" array, and codes_grib_get_data
// (values with their latitudes and longitudes). The files are checked against
// ecCodes' decode before anything is timed. The counter ns_per_value compares
// the rows (median of the repetitions).
#include <benchmark/benchmark.h>
#include <eccodes.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench_field.hpp"
#include "volmar/grib2_encoder.h"
#include "volmar/grib2_meta.h"
#include "volmar/grib2_reader.h"

namespace {

using volmar_bench::kN;
using volmar_bench::kNx;
using volmar_bench::kNy;

const std::vector<float>& field() {
  static const std::vector<float> f = volmar_bench::smooth_field();
  return f;
}

[[noreturn]] void fail(const std::string& what) {
  std::fprintf(stderr, "grib2_reader_bench: %s\n", what.c_str());
  std::abort();
}

// Temperature at 2 m on a 0.01-degree latitude/longitude grid from 20 N,
// 130 W, a 6-hour forecast, two decimals kept; data template `tmpl`.
std::vector<unsigned char> encode(std::int32_t tmpl) {
  std::int32_t is0[16] = {}, is1[21] = {}, is3[96] = {}, is4[60] = {}, is5[60] = {}, is6[6] = {}, is7[10] = {};
  is1[4] = 1, is1[5] = 7, is1[7] = 4, is1[9] = 2, is1[10] = 1, is1[11] = 1, is1[12] = 2026, is1[14] = 12;
  is1[15] = 27, is1[16] = 3, is1[19] = 0, is1[20] = 1;
  is3[4] = 3, is3[6] = kN, is3[14] = 1, is3[15] = 1, is3[16] = 63712000, is3[30] = kNx, is3[34] = kNy;
  is3[46] = 20000000, is3[50] = 230000000, is3[54] = 48, is3[55] = 20000000 + (kNy - 1) * 10000;
  is3[59] = 230000000 + (kNx - 1) * 10000, is3[63] = 10000, is3[67] = 10000, is3[71] = 0x40;
  is4[4] = 4, is4[11] = 2, is4[13] = 96, is4[17] = 1, is4[18] = 6, is4[22] = 103, is4[24] = 2, is4[28] = 255;
  is5[4] = 5, is5[9] = tmpl, is5[17] = 2, is5[21] = 1;
  is6[4] = 6, is7[4] = 7;
  std::vector<std::int32_t> ib(kN, 1), ipack(kN + 1024, 0);
  const std::int32_t kf = 6, nx = kNx, ny = kNy, zero = 0, one = 1, ns0 = 16, ns1 = 21, ns3 = 96, ns4 = 60, ns5 = 60,
                     ns6 = 6, ns7 = 10, nd5 = static_cast<std::int32_t>(ipack.size()), missp = 9999, misss = -9999,
                     minpk = 14, l32 = 32, ndjer = 40;
  const float xmissp = 9999, xmisss = -9999, rzero = 0;
  std::int32_t ibitmap = 0, iclean = 1, jer[80] = {}, kjer = 0;
  pk_grib2(&kf, field().data(), nullptr, &nx, &ny, &zero, &one, &rzero, &one, is0, &ns0, is1, &ns1, is3, &ns3, is4,
           &ns4, is5, &ns5, is6, &ns6, is7, &ns7, ib.data(), &ibitmap, ipack.data(), &nd5, &missp, &xmissp, &misss,
           &xmisss, &one, &minpk, &iclean, &l32, jer, &ndjer, &kjer);
  for (std::int32_t k = 0; k < kjer; ++k)
    if (jer[40 + k] == 2) fail("the encoder failed with " + std::to_string(jer[k]));
  if (is5[9] != tmpl) fail("the encoder chose template " + std::to_string(is5[9]));
  std::vector<unsigned char> o(static_cast<std::size_t>(is0[8]));
  for (std::size_t k = 0; k < o.size(); ++k)
    o[k] = static_cast<unsigned char>(static_cast<std::uint32_t>(ipack[k / 4]) >> (8 * (3 - k % 4)));
  return o;
}

// Our reader as a client walking files uses it: its buffers and the grid are
// kept from one read to the next; each read opens the file, reads, decodes
// and expands its field and closes the file.
struct OwnReader {
  IS_dataType IS;
  grib_MetaData meta;
  double* grid = nullptr;
  uint32_t len = 0;
  OwnReader() {
    IS_Init(&IS);
    MetaInit(&meta);
  }
  OwnReader(const OwnReader&) = delete;
  OwnReader& operator=(const OwnReader&) = delete;
  ~OwnReader() {
    std::free(grid);
    IS_Free(&IS);
  }
  bool read(const std::string& path) {
    std::FILE* fp = std::fopen(path.c_str(), "rb");
    if (!fp) return false;
    int32_t endMsg = 1;
    LatLon lwlf{-100, 0}, uprt{-100, 0};
    const bool ok = ReadGrib2Record(fp, 0, &grid, &len, &meta, &IS, 0, 0, 0, 1, &endMsg, &lwlf, &uprt) == 0;
    MetaFree(&meta);
    std::fclose(fp);
    return ok;
  }
};

// The file of template `tmpl`, written once and checked against ecCodes' values.
const std::string& file(std::int32_t tmpl) {
  static std::string paths[4];
  std::string& path = paths[tmpl];
  if (!path.empty()) return path;
  path = "/tmp/volmar_reader_bench_" + std::to_string(getpid()) + "_" + std::to_string(tmpl) + ".grb2";
  const std::vector<unsigned char> o = encode(tmpl);
  std::FILE* fp = std::fopen(path.c_str(), "wb");
  if (!fp || std::fwrite(o.data(), 1, o.size(), fp) != o.size() || std::fclose(fp) != 0) fail("cannot write " + path);
  std::atexit([] {
    for (const std::string& p : paths)
      if (!p.empty()) std::remove(p.c_str());
  });
  // ecCodes' decode against the field, ours against ecCodes'.
  fp = std::fopen(path.c_str(), "rb");
  int err = 0;
  codes_handle* h = codes_handle_new_from_file(nullptr, fp, PRODUCT_GRIB, &err);
  std::vector<double> ec(kN);
  std::size_t n = ec.size();
  if (!h || codes_get_double_array(h, "values", ec.data(), &n) != 0 || n != static_cast<std::size_t>(kN))
    fail("ecCodes does not read " + path);
  // Complex packing keeps every other row reversed, as its scan mode says;
  // ecCodes' "values" come in that order.
  long alternate = 0;
  codes_get_long(h, "alternativeRowScanning", &alternate);
  codes_handle_delete(h);
  std::fclose(fp);
  auto at = [&](std::int32_t k) {
    const std::int32_t i = k % kNx, j = k / kNx;
    return alternate && j % 2 == 1 ? j * kNx + (kNx - 1 - i) : k;
  };
  for (std::int32_t k = 0; k < kN; ++k)
    if (std::fabs(ec[k] - field()[at(k)]) > 0.005 + 1e-4) fail("ecCodes' value " + std::to_string(k) + " differs");
  OwnReader reader;
  if (!reader.read(path)) fail("the reader does not read " + path);
  for (std::int32_t k = 0; k < kN; ++k)
    if (std::fabs(reader.grid[k] - ec[at(k)]) > 1e-4) fail("the reader's value " + std::to_string(k) + " differs");
  return path;
}

void per_value(benchmark::State& state) {
  state.counters["ns_per_value"] = benchmark::Counter(
      static_cast<double>(kN), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// A client walking files (the buffers kept, as ecCodes' value array is below).
void BM_Grib2Reader_Own(benchmark::State& state) {
  const std::string& path = file(static_cast<std::int32_t>(state.range(0)));
  OwnReader reader;
  for (auto _ : state) {
    if (!reader.read(path)) state.SkipWithError("the reader failed");
    benchmark::DoNotOptimize(reader.grid);
  }
  per_value(state);
}

void BM_Grib2Reader_EcCodesValues(benchmark::State& state) {
  const std::string& path = file(static_cast<std::int32_t>(state.range(0)));
  std::vector<double> v(kN);
  for (auto _ : state) {
    std::FILE* fp = std::fopen(path.c_str(), "rb");
    int err = 0;
    codes_handle* h = codes_handle_new_from_file(nullptr, fp, PRODUCT_GRIB, &err);
    std::size_t n = v.size();
    codes_get_double_array(h, "values", v.data(), &n);
    codes_handle_delete(h);
    std::fclose(fp);
    benchmark::DoNotOptimize(v.data());
  }
  per_value(state);
}

void BM_Grib2Reader_EcCodesGetData(benchmark::State& state) {
  const std::string& path = file(static_cast<std::int32_t>(state.range(0)));
  std::vector<double> lats(kN), lons(kN), values(kN);
  for (auto _ : state) {
    std::FILE* fp = std::fopen(path.c_str(), "rb");
    int err = 0;
    codes_handle* h = codes_handle_new_from_file(nullptr, fp, PRODUCT_GRIB, &err);
    codes_grib_get_data(h, lats.data(), lons.data(), values.data());
    codes_handle_delete(h);
    std::fclose(fp);
    benchmark::DoNotOptimize(values.data());
  }
  per_value(state);
}

}  // namespace

// Argument: the data representation template (0 simple, 3 complex with second-order differences).
BENCHMARK(BM_Grib2Reader_Own)->Arg(0)->Arg(3)->Unit(benchmark::kMillisecond)->Repetitions(10)->ReportAggregatesOnly(true);
BENCHMARK(BM_Grib2Reader_EcCodesValues)->Arg(0)->Arg(3)->Unit(benchmark::kMillisecond)->Repetitions(10)->ReportAggregatesOnly(true);
BENCHMARK(BM_Grib2Reader_EcCodesGetData)->Arg(0)->Arg(3)->Unit(benchmark::kMillisecond)->Repetitions(10)->ReportAggregatesOnly(true);
