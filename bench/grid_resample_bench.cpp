// Resampling a 2345 x 1597 Lambert field (the 2.5 km national grid: tangent
// at 25 N, oriented 95 W, a sphere of 6371.2 km) onto its latitude/longitude
// raster, and the projection of that raster's cells into the source grid:
// the map layer's myCll2xy against PROJ's proj_trans_generic with the same
// cone and sphere on the same points in the same run. PROJ is handed the
// points already in radians and its metres are turned into grid coordinates
// in the timed loop, so both rows give the same grid coordinates. Before
// anything is timed the positions are compared: the counter max_mm is the
// largest distance (millimetres in the plane) between the two. The counter
// ns_per_point (printed with the prefix n) compares the rows.
#include <benchmark/benchmark.h>
#include <proj.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "volmar/grib2_meta.h"
#include "volmar/grid_export.h"
#include "volmar/grid_map.h"

namespace {

constexpr std::int32_t kNx = 2345, kNy = 1597;
constexpr double kLat1 = 19.229, kLon1 = 233.7234, kOrient = 265, kTrue = 25, kDx = 2539.703, kRadius = 6371.2;
constexpr const char* kProjLcc = "+proj=lcc +lat_1=25 +lat_2=25 +lat_0=25 +lon_0=-95 +R=6371200 +units=m";

// The source field and its metadata (texts owned by the record).
struct Source {
  grib_MetaData meta{};
  gridAttribType attrib{};
  std::vector<double> data;
  Source() {
    MetaInit(&meta);
    meta.GribVersion = 2;
    meta.element = strdup("Temp");
    meta.comment = strdup("Temperature [K]");
    gdsType& g = meta.gds;
    g.projType = 30, g.f_sphere = 1, g.majEarth = g.minEarth = kRadius;
    g.Nx = kNx, g.Ny = kNy, g.numPts = kNx * kNy, g.scan = 64;
    g.lat1 = kLat1, g.lon1 = kLon1, g.orientLon = kOrient, g.meshLat = kTrue;
    g.scaleLat1 = g.scaleLat2 = kTrue, g.Dx = g.Dy = kDx;
    data.resize(static_cast<std::size_t>(g.numPts));
    for (std::size_t i = 0; i < data.size(); ++i)
      data[i] =
          280 + 10 * std::sin(static_cast<double>(i % kNx) / 37.0) * std::cos(static_cast<double>(i / kNx) / 53.0);
  }
  ~Source() { MetaFree(&meta); }
};

const Source& source() {
  static const Source s;
  return s;
}

// A scratch directory for the raster files, removed at exit.
const std::string& scratch() {
  static const std::string dir = [] {
    char tmpl[] = "/tmp/volmar_resample_bench_XXXXXX";
    if (!mkdtemp(tmpl)) std::abort();
    std::string d = tmpl;
    static std::string cleanup;
    cleanup = d;
    std::atexit([] {
      for (const char* end : {"flt", "hdr"}) std::remove((cleanup + "/r." + end).c_str());
      rmdir(cleanup.c_str());
    });
    return d;
  }();
  return dir;
}

int resample(const Source& s) {
  std::string name = scratch() + "/r.xyz";
  return gribInterpFloat(name.c_str(), s.data.data(), &s.meta, &s.attrib, 0, 0, 2, 0, 0, 0);
}

// The raster's cells, read from the header the resampler wrote.
struct Targets {
  std::vector<double> lat, lon;
  Targets() {
    if (resample(source()) != 0) {
      std::fprintf(stderr, "grid_resample_bench: the resampler failed\n");
      std::abort();
    }
    std::ifstream in(scratch() + "/r.hdr");
    long ncols = 0, nrows = 0;
    double size = 0, xll = 0, yll = 0;
    for (std::string key; in >> key;) {
      if (key == "ncols")
        in >> ncols;
      else if (key == "nrows")
        in >> nrows;
      else if (key == "cellsize")
        in >> size;
      else if (key == "xllcorner")
        in >> xll;
      else if (key == "yllcorner")
        in >> yll;
      else
        in >> key;
    }
    for (long r = 0; r < nrows; ++r)
      for (long c = 0; c < ncols; ++c) {
        lat.push_back(yll + size / 2 + static_cast<double>(r) * size);
        lon.push_back(xll + size / 2 + static_cast<double>(c) * size);
      }
  }
  std::size_t size() const { return lat.size(); }
};

const Targets& targets() {
  static const Targets t;
  return t;
}

struct Own {
  myMaparam map{};
  Own() { SetMapParam(&map, &source().meta.gds); }
  void run(const Targets& t, std::vector<double>& x, std::vector<double>& y) const {
    for (std::size_t i = 0; i < t.size(); ++i) myCll2xy(&map, t.lat[i], t.lon[i], &x[i], &y[i]);
  }
};

struct Proj {
  PJ* pj = proj_create(PJ_DEFAULT_CTX, kProjLcc);
  std::vector<double> lam, phi;
  double x0 = 0, y0 = 0;  // cell (1, 1) in the plane
  explicit Proj(const Targets& t) {
    if (!pj) {
      std::fprintf(stderr, "grid_resample_bench: PROJ refused %s\n", kProjLcc);
      std::abort();
    }
    for (std::size_t i = 0; i < t.size(); ++i) lam.push_back(proj_torad(t.lon[i])), phi.push_back(proj_torad(t.lat[i]));
    PJ_COORD c = proj_trans(pj, PJ_FWD, proj_coord(proj_torad(kLon1 - 360), proj_torad(kLat1), 0, 0));
    x0 = c.xy.x, y0 = c.xy.y;
  }
  ~Proj() { proj_destroy(pj); }
  void run(std::vector<double>& x, std::vector<double>& y) const {
    std::copy(lam.begin(), lam.end(), x.begin());
    std::copy(phi.begin(), phi.end(), y.begin());
    proj_trans_generic(pj, PJ_FWD, x.data(), sizeof(double), x.size(), y.data(), sizeof(double), y.size(), nullptr, 0,
                       0, nullptr, 0, 0);
    for (std::size_t i = 0; i < x.size(); ++i) x[i] = (x[i] - x0) / kDx + 1, y[i] = (y[i] - y0) / kDx + 1;
  }
};

// Largest distance between the two rows' positions, in millimetres of the plane.
double max_mm() {
  static const double mm = [] {
    const Targets& t = targets();
    std::vector<double> ox(t.size()), oy(t.size()), px(t.size()), py(t.size());
    Own().run(t, ox, oy);
    Proj(t).run(px, py);
    double worst = 0;
    for (std::size_t i = 0; i < t.size(); ++i)
      worst = std::max(worst, std::hypot(ox[i] - px[i], oy[i] - py[i]) * kDx * 1000);
    return worst;
  }();
  return mm;
}

void per_point(benchmark::State& state, std::size_t n) {
  state.counters["ns_per_point"] = benchmark::Counter(
      static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.counters["points"] = static_cast<double>(n);
}

void BM_Resample_Lambert(benchmark::State& state) {
  const Source& s = source();
  std::size_t n = targets().size();
  for (auto _ : state)
    if (resample(s) != 0) state.SkipWithError("the resampler failed");
  per_point(state, n);
}

void BM_Cll2xy_Own(benchmark::State& state) {
  const Targets& t = targets();
  Own own;
  std::vector<double> x(t.size()), y(t.size());
  for (auto _ : state) {
    own.run(t, x, y);
    benchmark::DoNotOptimize(x.data());
    benchmark::DoNotOptimize(y.data());
  }
  per_point(state, t.size());
  state.counters["max_mm"] = max_mm();
}

void BM_Cll2xy_Proj(benchmark::State& state) {
  const Targets& t = targets();
  Proj proj(t);
  std::vector<double> x(t.size()), y(t.size());
  for (auto _ : state) {
    proj.run(x, y);
    benchmark::DoNotOptimize(x.data());
    benchmark::DoNotOptimize(y.data());
  }
  per_point(state, t.size());
  state.counters["max_mm"] = max_mm();
}

}  // namespace

BENCHMARK(BM_Resample_Lambert)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_Cll2xy_Own)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_Cll2xy_Proj)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
