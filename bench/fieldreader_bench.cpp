// The free-format field reader on a file of 100,000 typical command cards,
// read field by field through the card unit; the same file read "(A80)" alone
// through the unit service, with std::getline (and split into blank- and
// comma-separated words), and with the Fortran run time's own READ.
// items_per_second is cards per second; BM_FieldReader_ratios runs every pass
// in turn and reports the rates and their ratios.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cardio/fieldreader.hpp"
#include "platform/uio.hpp"
#include "volmar/records.h"

extern "C" {
int volmar_bench_plain_read_a80(int unit);
int volmar_bench_plain_read_nonadvancing(int unit);
}

namespace {

constexpr int kCards = 100000;
constexpr int kCardUnit = 41;
constexpr int kPrintUnit = 42;

// Command cards as the batch programs read them: keywords, identifiers,
// quoted names, numbers, repeat factors, keyword=value pairs and comments.
const std::string& card_file() {
  static const std::string path = [] {
    std::string p = "/tmp/volmar_fieldreader_bench_" + std::to_string(::getpid()) + ".txt";
    std::ofstream f(p);
    char line[96];
    for (int i = 0; i < kCards; ++i) {
      switch (i % 5) {
        case 0:
          std::snprintf(line, sizeof line, "STATION ST%04d 'BASIN NO. %d' LAT=%.2f LON=-%.2f ELEV %d", i % 10000,
                        i % 97, 30.0 + (i % 1800) / 100.0, 70.0 + (i % 2500) / 100.0, 100 + i % 3000);
          break;
        case 1:
          std::snprintf(line, sizeof line, "DATES %02d%02d %02d%02d%02dEST", 1 + i % 12, 1 + i % 28, 1 + i % 12,
                        1 + i % 28, i % 24);
          break;
        case 2:
          std::snprintf(line, sizeof line, "TS QINE 6 'L3/T' %.1f,%.1f,3*0.0 $ INFLOW", (i % 500) / 10.0,
                        (i % 700) / 10.0);
          break;
        case 3:
          std::snprintf(line, sizeof line, "COMPUTE BASIN %d %.2f %.2f %.2f %d %d", i % 400, (i % 100) / 100.0,
                        (i % 50) / 50.0, (i % 25) / 25.0, i % 7, i % 11);
          break;
        default:
          std::snprintf(line, sizeof line, "PARM UZTWM=%d UZFWM=%d LZTWM=%d PCTIM=%.3f", 10 + i % 90, 5 + i % 60,
                        50 + i % 200, (i % 30) / 1000.0);
          break;
      }
      f << line << '\n';
    }
    return p;
  }();
  static const struct Remover {
    ~Remover() { std::remove(path.c_str()); }
  } remover;
  return path;
}

// One pass over the card file through ufield, field by field; the fields
// handed out are added to `fields`. Returns the cards read.
std::int64_t pass_ufield(const std::string& path, std::int64_t& fields) {
  uio::open(kCardUnit, uio::OpenSpec{path, uio::Status::Old});
  ufreex_.NRDCRD = 0;
  std::int32_t nfld = 0, istrt = 0, length, itype, nrep, integr, llpar, lrpar, lask, latsgn, lamps, lequal, istat;
  float real;
  char chr[80];
  for (;;) {
    volmar::cardio::ufield(nfld, istrt, length, itype, nrep, integr, real, -80, {chr, sizeof chr}, llpar, lrpar,
                           lask, latsgn, lamps, lequal, istat);
    if (istat == 3) break;
    ++fields;
    benchmark::DoNotOptimize(real);
  }
  uio::close(kCardUnit);
  return ufreex_.NRDCRD;
}

// The same cards from an array of card images (ufiel2): the reader's own
// work without any record read.
const std::string& card_images() {
  static const std::string images = [] {
    std::string all;
    std::ifstream in(card_file());
    for (std::string line; std::getline(in, line);) {
      line.resize(80, ' ');
      all += line;
    }
    return all;
  }();
  return images;
}

std::int64_t pass_ufiel2(const std::string& images, std::int64_t& fields) {
  ufreex_.NRDCRD = 0;
  const auto maxcrd = static_cast<std::int32_t>(images.size() / 80);
  std::int32_t nfld = 0, istrt = 0, length, itype, nrep, integr, llpar, lrpar, lask, latsgn, lamps, lequal, istat;
  float real;
  char chr[80];
  for (;;) {
    volmar::cardio::ufiel2(maxcrd, images, nfld, istrt, length, itype, nrep, integr, real, -80, {chr, sizeof chr},
                           llpar, lrpar, lask, latsgn, lamps, lequal, istat);
    if (istat == 3) break;
    ++fields;
    benchmark::DoNotOptimize(real);
  }
  return ufreex_.NRDCRD;
}

// The cards read with "(A80)" through the unit service and nothing else.
std::int64_t pass_read(const std::string& path) {
  std::int64_t cards = 0;
  char card[80];
  uio::open(kCardUnit, uio::OpenSpec{path, uio::Status::Old});
  while (uio::read(kCardUnit, "(A80)", {uio::Ref(std::span<char>(card, sizeof card))}, uio::kEndOk) == uio::kOk) {
    ++cards;
    benchmark::DoNotOptimize(card);
  }
  uio::close(kCardUnit);
  return cards;
}

// std::getline over the file, each line split into blank- and comma-separated
// words when `split` is set.
std::int64_t pass_getline(const std::string& path, bool split, std::int64_t& fields) {
  std::int64_t cards = 0;
  std::vector<std::string_view> words;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) {
    ++cards;
    benchmark::DoNotOptimize(line.data());
    if (!split) continue;
    words.clear();
    std::string_view s(line);
    std::size_t i = 0;
    while (i < s.size()) {
      if (s[i] == ' ' || s[i] == ',') {
        ++i;
        continue;
      }
      const std::size_t j = s.find_first_of(" ,", i);
      const std::size_t end = j == std::string_view::npos ? s.size() : j;
      words.push_back(s.substr(i, end - i));
      i = end;
    }
    fields += static_cast<std::int64_t>(words.size());
    benchmark::DoNotOptimize(words.data());
  }
  return cards;
}

// The Fortran run time's own read of the file, with nothing of ours in it.
std::int64_t pass_fortran(const std::string& path, int (*read_all)(int)) {
  uio::open(kCardUnit, uio::OpenSpec{path, uio::Status::Old});
  const std::int64_t cards = read_all(kCardUnit);
  uio::close(kCardUnit);
  return cards;
}

// The print unit of the reader's messages, set for a run and put back after.
struct ReaderSetup {
  volmar_uiox saved = uiox_;
  ReaderSetup() {
    uio::open(kPrintUnit, uio::OpenSpec{"/dev/null", uio::Status::Old});
    uiox_.LP = kPrintUnit;
    uiox_.ICD = kCardUnit;
    ufreex_.IPRBLN = 0;
  }
  ~ReaderSetup() {
    uiox_ = saved;
    uio::close(kPrintUnit);
  }
};

void BM_FieldReader_ufield(benchmark::State& state) {
  const std::string& path = card_file();
  ReaderSetup setup;
  std::int64_t fields = 0, cards = 0;
  for (auto _ : state) cards += pass_ufield(path, fields);
  state.SetItemsProcessed(cards);
  state.counters["fields_per_card"] = static_cast<double>(fields) / static_cast<double>(cards);
}

void BM_FieldReader_ufiel2_array(benchmark::State& state) {
  const std::string& images = card_images();
  ReaderSetup setup;
  std::int64_t fields = 0, cards = 0;
  for (auto _ : state) cards += pass_ufiel2(images, fields);
  state.SetItemsProcessed(cards);
  state.counters["fields_per_card"] = static_cast<double>(fields) / static_cast<double>(cards);
}

void BM_FieldReader_read_only(benchmark::State& state) {
  const std::string& path = card_file();
  std::int64_t cards = 0;
  for (auto _ : state) cards += pass_read(path);
  state.SetItemsProcessed(cards);
}

void BM_FieldReader_getline_split(benchmark::State& state) {
  const std::string& path = card_file();
  std::int64_t fields = 0, cards = 0;
  for (auto _ : state) cards += pass_getline(path, true, fields);
  state.SetItemsProcessed(cards);
  state.counters["fields_per_card"] = static_cast<double>(fields) / static_cast<double>(cards);
}

void BM_FieldReader_getline(benchmark::State& state) {
  const std::string& path = card_file();
  std::int64_t fields = 0, cards = 0;
  for (auto _ : state) cards += pass_getline(path, false, fields);
  state.SetItemsProcessed(cards);
}

// "(A80)", and the non-advancing statement the unit service issues per record.
void BM_FieldReader_fortran_a80(benchmark::State& state) {
  const std::string& path = card_file();
  std::int64_t cards = 0;
  for (auto _ : state) cards += pass_fortran(path, volmar_bench_plain_read_a80);
  state.SetItemsProcessed(cards);
}

void BM_FieldReader_fortran_nonadvancing(benchmark::State& state) {
  const std::string& path = card_file();
  std::int64_t cards = 0;
  for (auto _ : state) cards += pass_fortran(path, volmar_bench_plain_read_nonadvancing);
  state.SetItemsProcessed(cards);
}

// Every pass in turn over the same file: cards per second of each, and the
// ratios (above 1: the first is faster than the second).
void BM_FieldReader_ratios(benchmark::State& state) {
  const std::string& path = card_file();
  ReaderSetup setup;
  using clock = std::chrono::steady_clock;
  const std::string& images = card_images();
  double t_ufiel2 = 0, t_ufield = 0, t_read = 0, t_split = 0, t_getline = 0, t_fortran = 0;
  std::int64_t cards = 0, fields = 0;
  const auto timed = [](double& total, auto&& pass) {
    const auto t0 = clock::now();
    pass();
    total += std::chrono::duration<double>(clock::now() - t0).count();
  };
  for (auto _ : state) {
    timed(t_ufield, [&] { cards += pass_ufield(path, fields); });
    timed(t_ufiel2, [&] { pass_ufiel2(images, fields); });
    timed(t_read, [&] { pass_read(path); });
    timed(t_split, [&] { pass_getline(path, true, fields); });
    timed(t_getline, [&] { pass_getline(path, false, fields); });
    timed(t_fortran, [&] { pass_fortran(path, volmar_bench_plain_read_nonadvancing); });
  }
  const auto n = static_cast<double>(cards);
  state.counters["ufield_per_s"] = n / t_ufield;
  state.counters["ufiel2_array_per_s"] = n / t_ufiel2;
  state.counters["read_per_s"] = n / t_read;
  state.counters["getline_split_per_s"] = n / t_split;
  state.counters["getline_per_s"] = n / t_getline;
  state.counters["fortran_read_per_s"] = n / t_fortran;
  state.counters["ufield_vs_read"] = t_read / t_ufield;
  state.counters["ufield_vs_getline_split"] = t_split / t_ufield;
  state.counters["read_vs_getline"] = t_getline / t_read;
  state.counters["fortran_read_vs_getline"] = t_getline / t_fortran;
}

}  // namespace

BENCHMARK(BM_FieldReader_ufield)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FieldReader_ufiel2_array)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FieldReader_read_only)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FieldReader_getline_split)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FieldReader_getline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FieldReader_fortran_a80)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FieldReader_fortran_nonadvancing)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FieldReader_ratios)->Unit(benchmark::kMillisecond);
