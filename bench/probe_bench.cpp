// The point probe at 10,000 latitude/longitude points (layout 1, written to a
// file) on a 2345 x 1597 Lambert conformal field packed by g2clib, against
// ecCodes' codes_grib_nearest_find_multiple on the same file in the same run
// (the handle made before the clock runs: the lookup alone). ecCodes walks
// the whole grid's coordinates for every point it is asked (seconds per
// point on this grid), so its row asks for the first kEcPoints points of the
// same list and its points_per_second is the rate to compare. Before anything
// is timed the probe's values are checked against ecCodes' at the grid points
// ecCodes picks for the first points.
#include <benchmark/benchmark.h>
#include <eccodes.h>

extern "C" {
#include <grib2.h>
}

#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "bench_field.hpp"
#include "volmar/grib2_meta.h"
#include "volmar/probe.h"

namespace {

using volmar_bench::kN;
using volmar_bench::kNx;
using volmar_bench::kNy;
constexpr int kPoints = 10000, kEcPoints = 2;

struct Files {
  std::string dir, grib, points, out;
  std::vector<double> lat, lon;
  Files() {
    char tmpl[] = "/tmp/volmar_probe_bench_XXXXXX";
    dir = mkdtemp(tmpl);
    grib = dir + "/conus.grb2";
    points = dir + "/points.txt";
    out = dir + "/probe.txt";
    write_field();
    std::mt19937 rng(20261227);
    std::uniform_real_distribution<double> la(26, 46), lo(-118, -76);
    std::ofstream p(points);
    p.precision(10);
    for (int k = 0; k < kPoints; ++k) {
      lat.push_back(la(rng));
      lon.push_back(lo(rng));
      p << "p" << k << " " << lat.back() << " " << lon.back() << "\n";
    }
  }
  ~Files() {
    for (const std::string& f : {grib, points, out, dir + "/probe.prb"}) std::remove(f.c_str());
    rmdir(dir.c_str());
  }
  // The 2.54 km forecast-database grid over the conterminous states, on a sphere.
  void write_field() const {
    g2int drs[7] = {0, 0, 2, 16, 0, 0, 255};
    const std::vector<unsigned char> g = volmar_bench::g2clib_message(
        volmar_bench::smooth_field(), 30,
        {6, 0, 0, 0, 0, 0, 0, kNx, kNy, 19229000, 233723400, 8, 25000000, 265000000, 2539703, 2539703, 0, 64, 25000000,
         25000000, -90000000, 0},
        0, drs, "probe_bench");
    std::ofstream(grib, std::ios::binary).write(reinterpret_cast<const char*>(g.data()),
                                                static_cast<std::streamsize>(g.size()));
  }
};

const Files& files() {
  static const Files f;
  return f;
}

int run_probe(const Files& f, const std::string& points) {
  IS_dataType is;
  grib_MetaData meta;
  IS_Init(&is);
  MetaInit(&meta);
  userType usr{};
  usr.inName = f.grib.c_str();
  usr.outName = f.out.c_str();
  usr.pntFile = points.c_str();
  usr.f_pntStyle = 1;
  usr.separator = ", ";
  usr.decimal = 6;
  usr.LatLon_Decimal = 2;
  usr.lwlf.lt = usr.uprt.lt = -100;
  int rc = GRIB2Probe(&usr, &is, &meta);
  MetaFree(&meta);
  IS_Free(&is);
  return rc;
}

// ecCodes' nearest grid points of the first `count` points.
struct EcLookup {
  codes_handle* h = nullptr;
  std::FILE* fp = nullptr;
  int count;
  std::vector<double> lats, lons, out_lat, out_lon, value, distance;
  std::vector<int> index;
  EcLookup(const Files& f, int n)
      : count(n), lats(f.lat.begin(), f.lat.begin() + n), lons(f.lon.begin(), f.lon.begin() + n), out_lat(n),
        out_lon(n), value(n), distance(n), index(n) {
    fp = std::fopen(f.grib.c_str(), "rb");
    int err = 0;
    h = fp ? codes_handle_new_from_file(nullptr, fp, PRODUCT_GRIB, &err) : nullptr;
    for (double& l : lons) l += 360;
  }
  ~EcLookup() {
    if (h) codes_handle_delete(h);
    if (fp) std::fclose(fp);
  }
  int find() {
    return codes_grib_nearest_find_multiple(h, 0, lats.data(), lons.data(), count, out_lat.data(), out_lon.data(),
                                            value.data(), distance.data(), index.data());
  }
};

// The probe at the grid points ecCodes picks for the first three points must
// print ecCodes' values there.
bool checked() {
  static const bool ok = [] {
    const Files& f = files();
    if (run_probe(f, f.points) != 0) return false;
    EcLookup ec(f, 3);
    if (!ec.h || ec.find() != 0) return false;
    const std::string at = f.dir + "/at.txt";
    {
      std::ofstream p(at);
      p.precision(12);
      for (int k = 0; k < ec.count; ++k) p << ec.out_lat[k] << " " << ec.out_lon[k] - 360 << "\n";
    }
    int rc = run_probe(f, at);
    std::remove(at.c_str());
    if (rc != 0) return false;
    std::ifstream in(f.dir + "/probe.prb");
    std::string line;
    std::getline(in, line);
    int k = 0;
    for (; k < ec.count && std::getline(in, line); ++k)
      if (std::fabs(std::stod(line.substr(line.rfind(", ") + 2)) - ec.value[k]) > 1e-4) return false;
    return k == ec.count;
  }();
  if (!ok) {
    std::fprintf(stderr, "probe_bench: the probe's values differ from ecCodes' nearest points\n");
    std::abort();
  }
  return ok;
}

void per_point(benchmark::State& state, int points) {
  state.counters["points_per_second"] =
      benchmark::Counter(static_cast<double>(points), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_Probe_Own(benchmark::State& state) {
  checked();
  const Files& f = files();
  for (auto _ : state) {
    if (run_probe(f, f.points) != 0) state.SkipWithError("the probe failed");
  }
  per_point(state, kPoints);
}

void BM_Probe_EcCodesNearestMultiple(benchmark::State& state) {
  checked();
  EcLookup ec(files(), kEcPoints);
  for (auto _ : state) {
    if (ec.find() != 0) state.SkipWithError("ecCodes' lookup failed");
    benchmark::DoNotOptimize(ec.value.data());
  }
  per_point(state, kEcPoints);
}

}  // namespace

BENCHMARK(BM_Probe_Own)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_Probe_EcCodesNearestMultiple)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true);
