// The free-format field reader on a file of 100,000 typical command cards,
// read field by field through the card unit, against a plain std::getline
// and split of the same file into blank- and comma-separated words.
// items_per_second is cards per second; compare the two benchmarks.
#include <benchmark/benchmark.h>
#include <unistd.h>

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

void BM_FieldReader_ufield(benchmark::State& state) {
  const std::string& path = card_file();
  uio::open(kPrintUnit, uio::OpenSpec{"/dev/null", uio::Status::Old});
  const volmar_uiox saved = uiox_;
  uiox_.LP = kPrintUnit;
  uiox_.ICD = kCardUnit;
  ufreex_.IPRBLN = 0;
  std::int64_t fields = 0, cards = 0;
  for (auto _ : state) {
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
    cards += ufreex_.NRDCRD;
    uio::close(kCardUnit);
  }
  uiox_ = saved;
  uio::close(kPrintUnit);
  state.SetItemsProcessed(cards);
  state.counters["fields_per_card"] = static_cast<double>(fields) / static_cast<double>(cards);
}

// The floor the unit service sets: the cards read with "(A80)" and nothing else.
void BM_FieldReader_read_only(benchmark::State& state) {
  const std::string& path = card_file();
  std::int64_t cards = 0;
  char card[80];
  for (auto _ : state) {
    uio::open(kCardUnit, uio::OpenSpec{path, uio::Status::Old});
    while (uio::read(kCardUnit, "(A80)", {uio::Ref(std::span<char>(card, sizeof card))}, uio::kEndOk) == uio::kOk) {
      ++cards;
      benchmark::DoNotOptimize(card);
    }
    uio::close(kCardUnit);
  }
  state.SetItemsProcessed(cards);
}

void BM_FieldReader_getline_split(benchmark::State& state) {
  const std::string& path = card_file();
  std::int64_t fields = 0, cards = 0;
  std::vector<std::string_view> words;
  for (auto _ : state) {
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
      ++cards;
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
  }
  state.SetItemsProcessed(cards);
  state.counters["fields_per_card"] = static_cast<double>(fields) / static_cast<double>(cards);
}

}  // namespace

BENCHMARK(BM_FieldReader_ufield)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FieldReader_read_only)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FieldReader_getline_split)->Unit(benchmark::kMillisecond);
