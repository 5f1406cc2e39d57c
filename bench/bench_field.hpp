// The field every GRIB benchmark works on: 2345 x 1597 points (the size of the
// 2.54 km forecast-database grid) of a smooth temperature around 280 K, and
// g2clib's packing of one such field into a message, so each peer is timed on
// the same octets, and ecCodes' decode of it.
#pragma once

#include <eccodes.h>

extern "C" {
#include <grib2.h>
}

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace volmar_bench {

constexpr std::int32_t kNx = 2345, kNy = 1597, kN = kNx * kNy;

inline double smooth_value(std::int32_t i) { return 280 + 10 * std::sin(i % kNx / 37.0) * std::cos(i / kNx / 53.0); }

inline std::vector<float> smooth_field() {
  std::vector<float> f(kN);
  for (std::int32_t i = 0; i < kN; ++i) f[i] = static_cast<float>(smooth_value(i));
  return f;
}

// Template 3.0: 0.01-degree latitude/longitude grid from 20 N, 130 W, scan 64.
inline std::vector<g2int> latlon_grid() {
  return {6, 0, 0, 0, 0, 0, 0, kNx, kNy, 0, 0, 20000000, 230000000, 48, 69000000, 269000000, 10000, 10000, 64};
}

// Temperature at 2 m, a 6-hour forecast of 2026-12-27 00 UTC, on grid template
// `gdtn`, data representation template `drtn` with its values `drs`.
inline std::vector<unsigned char> g2clib_message(const std::vector<float>& f, g2int gdtn, std::vector<g2int> gdt,
                                                 g2int drtn, g2int* drs, const char* who) {
  std::vector<unsigned char> g(f.size() * 4 + 4096);
  g2int sec0[2] = {0, 2}, sec1[13] = {7, 0, 2, 1, 1, 2026, 12, 27, 0, 0, 0, 0, 1};
  g2int igds[5] = {0, static_cast<g2int>(f.size()), 0, 0, gdtn};
  g2int pdt[15] = {0, 0, 2, 0, 96, 0, 0, 1, 6, 1, 0, 0, 255, 0, 0};
  if (g2_create(g.data(), sec0, sec1) < 0 || g2_addgrid(g.data(), igds, gdt.data(), nullptr, 0) < 0 ||
      g2_addfield(g.data(), 0, pdt, nullptr, 0, drtn, drs, const_cast<float*>(f.data()),
                  static_cast<g2int>(f.size()), 255, nullptr) < 0) {
    std::fprintf(stderr, "%s: g2clib did not pack the field\n", who);
    std::abort();
  }
  g.resize(static_cast<std::size_t>(g2_gribend(g.data())));
  return g;
}

// The message's octets as the coder's 32-bit words, first octet highest.
inline std::vector<std::int32_t> words_of(const std::vector<unsigned char>& o) {
  std::vector<std::int32_t> w((o.size() + 3) / 4, 0);
  for (std::size_t i = 0; i < o.size(); ++i)
    w[i / 4] = static_cast<std::int32_t>(static_cast<std::uint32_t>(w[i / 4]) | std::uint32_t{o[i]} << (8 * (3 - i % 4)));
  return w;
}

// ecCodes' decode of a message into `v`: a handle, its "values", the handle freed.
inline void eccodes_values(const std::vector<unsigned char>& m, std::vector<double>& v) {
  codes_handle* h = codes_handle_new_from_message(nullptr, m.data(), m.size());
  std::size_t n = v.size();
  codes_get_double_array(h, "values", v.data(), &n);
  codes_handle_delete(h);
}

}  // namespace volmar_bench
