// SHEF decoding of 100,000 messages (mostly .E series and .A station reports,
// some .B groups), generated with a fixed seed: the decoder end to end with
// one-line output to a file, the decoder without an output unit, and the I/O
// floor (the same input read as records, the same number of already formatted
// lines written) through the same unit service, and its input half alone.
// Compare bytes_per_second.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "platform/uio.hpp"
#include "shef/shef.hpp"

namespace {

using namespace volmar::shef;

constexpr int kIn = 71, kOut = 72, kParm = 73, kErr = 74;

struct Input {
  std::string path, out, err, parm;
  std::size_t bytes = 0;
  long values = 0;
};

// The files live for the run and are removed at its end.
struct Cleanup {
  std::string paths[3];
  ~Cleanup() {
    for (const std::string& p : paths)
      if (!p.empty()) std::remove(p.c_str());
  }
};

const Input& input() {
  static Cleanup cleanup;
  static const Input in = [] {
    Input r;
    const std::string base = "/tmp/volmar_shef_bench_" + std::to_string(::getpid());
    r.path = base + ".shef";
    r.out = base + ".out";
    r.err = base + ".err";
    r.parm = VOLMAR_SHEF_PARM;
    std::mt19937 rng(20261227);
    std::uniform_int_distribution<int> pick(0, 99), station(1, 9999), count(6, 24), tenths(0, 999);
    std::ostringstream s;
    char buf[64];
    for (int m = 0; m < 100000; ++m) {
      const int kind = pick(rng);
      std::snprintf(buf, sizeof buf, "ST%04d", station(rng));
      if (kind < 60) {
        s << ".E " << buf << " 20260815 E DH00/HG/DIH01";
        for (int k = count(rng); k > 0; --k, ++r.values) s << '/' << tenths(rng) / 10.0;
        s << '\n';
      } else if (kind < 92) {
        s << ".A " << buf << " 20260815 C DH08/HG " << tenths(rng) / 100.0 << "/HP " << tenths(rng) / 100.0
          << "/TA " << tenths(rng) / 20.0 << "/PP " << tenths(rng) / 1000.0 << '\n';
        r.values += 4;
      } else {
        s << ".B GRP" << m % 100 << " 20260815 Z DH06/HG/HP/TA\n";
        for (int k = 0; k < 4; ++k, r.values += 3)
          s << "ST" << station(rng) << ' ' << tenths(rng) / 10.0 << '/' << tenths(rng) / 10.0 << '/'
            << tenths(rng) / 10.0 << '\n';
        s << ".END\n";
      }
    }
    const std::string text = s.str();
    r.bytes = text.size();
    std::ofstream(r.path, std::ios::binary) << text;
    return r;
  }();
  if (cleanup.paths[0].empty()) cleanup.paths[0] = in.path, cleanup.paths[1] = in.out, cleanup.paths[2] = in.err;
  return in;
}

void decode_once(bool with_output) {
  const Input& in = input();
  uio::open(kIn, uio::OpenSpec{in.path, uio::Status::Old});
  uio::open(kParm, uio::OpenSpec{in.parm, uio::Status::Old});
  uio::open(kErr, uio::OpenSpec{in.err, uio::Status::Replace});
  put_unit(Stream::In, kIn);
  put_unit(Stream::Parm, kParm);
  put_unit(Stream::Error, kErr);
  put_unit(Stream::Copy, -1);
  if (with_output) {
    uio::open(kOut, uio::OpenSpec{in.out, uio::Status::Replace});
    put_unit(Stream::Out, kOut);
  } else {
    put_unit(Stream::Out, -1);
  }
  char form = '1';
  shfmot(FormCmd::PutValue, form);
  shdcod();
  for (int u : {kIn, kParm, kErr}) uio::close(u);
  if (with_output) uio::close(kOut);
}

void BM_ShefDecodeToFile(benchmark::State& state) {
  input();  // made before the clock runs
  for (auto _ : state) decode_once(true);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * input().bytes));
  state.SetItemsProcessed(state.iterations() * input().values);
}
BENCHMARK(BM_ShefDecodeToFile)->Unit(benchmark::kMillisecond);

void BM_ShefDecodeNoOutput(benchmark::State& state) {
  input();
  for (auto _ : state) decode_once(false);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * input().bytes));
  state.SetItemsProcessed(state.iterations() * input().values);
}
BENCHMARK(BM_ShefDecodeNoOutput)->Unit(benchmark::kMillisecond);

// The input half of the floor: every input line read as a record, nothing written.
void BM_ShefInputFloor(benchmark::State& state) {
  const Input& in = input();
  std::string record;
  for (auto _ : state) {
    uio::open(kIn, uio::OpenSpec{in.path, uio::Status::Old});
    while (uio::read_record_text(kIn, record, uio::kAll) == uio::kOk) {
    }
    uio::close(kIn);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * in.bytes));
  state.SetItemsProcessed(state.iterations() * in.values);
}
BENCHMARK(BM_ShefInputFloor)->Unit(benchmark::kMillisecond);

// The floor: every input line read as a record, one formatted line written per value.
void BM_ShefIoFloor(benchmark::State& state) {
  const Input& in = input();
  const std::string line =
      "ST0001    2026-08-15 08:00:00  0000-00-00 00:00:00  HGIRZZ          1.5000 Z   -1.000  0000 0 0            \" \"";
  std::string record;
  for (auto _ : state) {
    uio::open(kIn, uio::OpenSpec{in.path, uio::Status::Old});
    uio::open(kOut, uio::OpenSpec{in.out, uio::Status::Replace});
    while (uio::read_record_text(kIn, record, uio::kAll) == uio::kOk) {
    }
    for (long v = 0; v < in.values; ++v) uio::write_record_text(kOut, line, uio::kAll);
    uio::close(kIn);
    uio::close(kOut);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * in.bytes));
  state.SetItemsProcessed(state.iterations() * in.values);
}
BENCHMARK(BM_ShefIoFloor)->Unit(benchmark::kMillisecond);

}  // namespace
