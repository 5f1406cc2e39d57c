// Encoder test support: one field's section arrays on a small
// latitude/longitude grid, the call of the encoder, and the two outside
// decoders (ecCodes and g2clib) that read what it wrote.
#pragma once

#include <eccodes.h>
extern "C" {
#include <grib2.h>
}
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "volmar/grib2_encoder.h"

namespace volmar_test {

using Rows = std::vector<std::pair<std::int32_t, std::int32_t>>;

// One field to encode; the section arrays are indexed by octet (is5[k-1] is IS5(k)).
struct Field {
  std::int32_t nx, ny;
  std::vector<float> ain;
  std::vector<std::int32_t> iain, ib, idat{0}, ipack;
  std::vector<float> rdat{0.0f};
  std::vector<std::int32_t> is0 = std::vector<std::int32_t>(16), is1 = std::vector<std::int32_t>(21),
                            is3 = std::vector<std::int32_t>(96), is4 = std::vector<std::int32_t>(60),
                            is5 = std::vector<std::int32_t>(60), is6 = std::vector<std::int32_t>(6),
                            is7 = std::vector<std::int32_t>(10);
  std::int32_t ns0 = 16, ns1 = 21, ns3 = 96, ns4 = 60, ns5 = 60, ns6 = 6, ns7 = 10;
  std::int32_t ibitmap = 0, nd5 = 4096, missp = 9999, misss = -9999, inew = 1, minpk = 10, iclean = 1;
  float xmissp = 9999.0f, xmisss = -9999.0f;
  std::int32_t ndjer = 40, kjer = 0;
  std::vector<std::int32_t> jer = std::vector<std::int32_t>(80);

  // A real field (type 0) or an integer one (type 1) asking for data template `tmpl`.
  Field(std::int32_t nx_, std::int32_t ny_, std::int32_t type = 0, std::int32_t tmpl = 0) : nx(nx_), ny(ny_) {
    const auto n = static_cast<std::size_t>(nx) * static_cast<std::size_t>(ny);
    ain.assign(n, 0.0f);
    iain.assign(n, 0);
    ib.assign(n, 1);
    ipack.assign(static_cast<std::size_t>(nd5), 0);
    is0[6] = 0;  // discipline
    is1[4] = 1;
    is1[5] = 7;
    is1[7] = 4;
    is1[9] = 2;
    is1[10] = 1;
    is1[11] = 1;
    is1[12] = 2026;
    is1[14] = 12;
    is1[15] = 27;
    is1[16] = 3;
    is1[17] = 15;
    is1[18] = 30;
    is1[19] = 0;
    is1[20] = 1;
    // Grid 3.0, shape of the earth 1 (radius 6371.2 km), rows from the south.
    is3[4] = 3;
    is3[6] = nx * ny;
    is3[12] = 0;
    is3[14] = 1;
    is3[15] = 1;
    is3[16] = 63712000;
    is3[30] = nx;
    is3[34] = ny;
    is3[46] = -30000000;
    is3[50] = 350000000;
    is3[54] = 48;
    is3[55] = -30000000 + (ny - 1) * 1000000;
    is3[59] = 350000000 + (nx - 1) * 1000000;
    is3[63] = 1000000;
    is3[67] = 1000000;
    is3[71] = 0x40;
    // Product 4.0: temperature at 2 m, a 6-hour forecast.
    is4[4] = 4;
    is4[7] = 0;
    is4[9] = 0;
    is4[10] = 0;
    is4[11] = 2;
    is4[12] = 0;
    is4[13] = 96;
    is4[17] = 1;
    is4[18] = 6;
    is4[22] = 103;
    is4[23] = 0;
    is4[24] = 2;
    is4[28] = 255;
    is5[4] = 5;
    is5[9] = tmpl;
    is5[20] = type;
    is5[21] = 1;
    is6[4] = 6;
    is7[4] = 7;
  }
  std::int32_t& decimal() { return is5[17]; }
  std::int32_t& binary() { return is5[15]; }

  // Calls pk_g2pav_ (or pk_grib2 when `bridge`) on this field and message.
  Field& encode(bool bridge = false) {
    const std::int32_t kfildo = 6, l3264b = 32;
    const auto nidat = static_cast<std::int32_t>(idat.size()), nrdat = static_cast<std::int32_t>(rdat.size());
    if (bridge) {
      pk_grib2(&kfildo, ain.data(), iain.data(), &nx, &ny, idat.data(), &nidat, rdat.data(), &nrdat, is0.data(),
               &ns0, is1.data(), &ns1, is3.data(), &ns3, is4.data(), &ns4, is5.data(), &ns5, is6.data(), &ns6,
               is7.data(), &ns7, ib.data(), &ibitmap, ipack.data(), &nd5, &missp, &xmissp, &misss, &xmisss, &inew,
               &minpk, &iclean, &l3264b, jer.data(), &ndjer, &kjer);
      return *this;
    }
    const auto n = ain.size();
    std::vector<std::int32_t> jmax(n), jmin(n), lbit(n), nov(n), misslx(n), ia(n), newbox(n), newboxp(n);
    std::vector<float> a(n);
    pk_g2pav_(&kfildo, jmax.data(), jmin.data(), lbit.data(), nov.data(), misslx.data(), a.data(), ia.data(),
              newbox.data(), newboxp.data(), ain.data(), iain.data(), &nx, &ny, idat.data(), &nidat, rdat.data(),
              &nrdat, is0.data(), &ns0, is1.data(), &ns1, is3.data(), &ns3, is4.data(), &ns4, is5.data(), &ns5,
              is6.data(), &ns6, is7.data(), &ns7, ib.data(), &ibitmap, ipack.data(), &nd5, &missp, &xmissp, &misss,
              &xmisss, &inew, &minpk, &iclean, &l3264b, jer.data(), &ndjer, &kjer);
    return *this;
  }
  Field& sized(std::int32_t words) {
    nd5 = words;
    ipack.assign(static_cast<std::size_t>(std::max(words, 1)), 0);
    return *this;
  }
  Rows rows() const {
    Rows r;
    for (std::int32_t k = 0; k < kjer; ++k) r.emplace_back(jer[k], jer[ndjer + k]);
    return r;
  }
  bool failed() const {
    for (std::int32_t k = 0; k < kjer; ++k)
      if (jer[ndjer + k] == 2) return true;
    return false;
  }
  // The message's octets, IS0(9) of them.
  std::vector<unsigned char> octets() const {
    std::vector<unsigned char> o(static_cast<std::size_t>(std::max(is0[8], 0)));
    for (std::size_t k = 0; k < o.size(); ++k)
      o[k] = static_cast<unsigned char>(static_cast<std::uint32_t>(ipack.at(k / 4)) >> (8 * (3 - k % 4)));
    return o;
  }
};

// The progress rows of a complete call, with `warnings` after the row 900.
inline Rows progress(const Rows& warnings = {}, const Rows& late = {}) {
  Rows r{{0, 0}, {100, 0}, {200, 0}, {900, 0}};
  r.insert(r.end(), warnings.begin(), warnings.end());
  for (std::int32_t c : {300, 400, 500, 600, 700}) r.emplace_back(c, 0);
  r.insert(r.end(), late.begin(), late.end());
  r.emplace_back(800, 0);
  return r;
}

// The packing precision of a value: half a step of the packed integers plus
// the single-precision rounding of the coder.
inline double tolerance(double value, std::int32_t e, std::int32_t d) {
  const float f = static_cast<float>(std::fabs(value));
  const double ulp = std::nextafter(f, INFINITY) - f;
  return 0.5 * std::ldexp(1.0, e) * std::pow(10.0, -d) + 2 * ulp;
}

// What ecCodes reads from one field of a message.
struct EcField {
  std::vector<double> values;
  double missing = 0;
  long count_missing = 0;
  bool ok = false;
  long get(const char* key) const {
    long v = -1;
    if (h) codes_get_long(h, key, &v);
    return v;
  }
  codes_handle* h = nullptr;
};

// Every field of the message as ecCodes reads it; `keys` are read from each.
struct EcMessage {
  std::vector<EcField> fields;
  std::vector<codes_handle*> handles;
  explicit EcMessage(const std::vector<unsigned char>& octets) {
    codes_grib_multi_support_on(nullptr);
    const void* data = octets.data();
    std::size_t len = octets.size();
    for (int k = 0; k < 16; ++k) {
      int err = 0;
      codes_handle* h = codes_grib_handle_new_from_multi_message(nullptr, const_cast<void**>(&data), &len, &err);
      if (h == nullptr) break;
      handles.push_back(h);
      EcField f;
      f.h = h;
      std::size_t n = 0;
      f.ok = codes_get_size(h, "values", &n) == 0;
      f.values.resize(n);
      f.ok = f.ok && codes_get_double_array(h, "values", f.values.data(), &n) == 0;
      codes_get_double(h, "missingValue", &f.missing);
      codes_get_long(h, "numberOfMissing", &f.count_missing);
      fields.push_back(std::move(f));
    }
    codes_grib_multi_support_reset_file(nullptr, nullptr);
  }
  ~EcMessage() {
    for (auto* h : handles) codes_handle_delete(h);
  }
};

// One field as g2clib reads it: the values (missing points as NaN) and the
// local-use octets.
struct G2Field {
  g2int status = -1;
  std::vector<double> values;
  std::vector<unsigned char> local;
  g2int ndpts = 0, idrtnum = -1;
  std::vector<g2int> idrtmpl;
};
inline G2Field g2_read(std::vector<unsigned char> octets, int field) {
  G2Field out;
  gribfield* g = nullptr;
  out.status = g2_getfld(octets.data(), field, 1, 1, &g);
  if (out.status == 0 && g != nullptr) {
    out.ndpts = g->ndpts;
    out.idrtnum = g->idrtnum;
    out.idrtmpl.assign(g->idrtmpl, g->idrtmpl + g->idrtlen);
    // Complex packing with missing value management gives its missing points
    // the missing values themselves; they are NaN here, as bitmap gaps are.
    std::vector<float> missing;
    if ((g->idrtnum == 2 || g->idrtnum == 3) && g->idrtmpl[6] >= 1) {
      for (int k = 7; k < 7 + g->idrtmpl[6]; ++k) {
        const std::uint32_t bits = static_cast<std::uint32_t>(g->idrtmpl[k]);
        missing.push_back(g->idrtmpl[4] == 0 ? std::bit_cast<float>(bits) : static_cast<float>(g->idrtmpl[k]));
      }
    }
    const g2int n = g->ngrdpts;
    for (g2int k = 0; k < n; ++k) {
      const bool gap = (g->ibmap == 0 && g->bmap != nullptr && g->bmap[k] == 0) ||
                       std::find(missing.begin(), missing.end(), g->fld[k]) != missing.end();
      out.values.push_back(gap ? NAN : g->fld[k]);
    }
    if (g->local != nullptr) out.local.assign(g->local, g->local + g->locallen);
  }
  if (g != nullptr) g2_free(g);
  return out;
}
inline g2int g2_count(std::vector<unsigned char> octets) {
  g2int s0[3], s1[13], nfields = 0, nlocal = 0;
  return g2_info(octets.data(), s0, s1, &nfields, &nlocal) == 0 ? nfields : -1;
}

// Octets of bit fields (width, value) as Python's struct packs them,
// most significant bit first.
inline std::string struct_octets(const std::vector<std::pair<int, std::uint32_t>>& fields,
                                 const std::filesystem::path& dir) {
  {
    std::ofstream f(dir / "fields.txt");
    for (auto [nbit, value] : fields) f << nbit << ' ' << value << '\n';
  }
  const std::string cmd = "python3 " + std::string(VOLMAR_TEST_DATA) + "/pack_fields.py " + (dir / "fields.txt").string();
  FILE* p = popen(cmd.c_str(), "r");
  if (p == nullptr) return {};
  std::string out;
  char buf[4096];
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
  pclose(p);
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

inline std::string hex(const std::vector<unsigned char>& o, std::size_t from, std::size_t n) {
  std::string s;
  char b[3];
  for (std::size_t k = from; k < from + n && k < o.size(); ++k) {
    std::snprintf(b, sizeof b, "%02x", o[k]);
    s += b;
  }
  return s;
}

// Sign bit and magnitude in `nbit` bits, as a message carries a signed field.
inline std::uint32_t sm(std::int64_t v, int nbit) {
  return v < 0 ? (std::uint32_t{1} << (nbit - 1)) | static_cast<std::uint32_t>(-v) : static_cast<std::uint32_t>(v);
}
inline std::uint32_t ieee(float v) { return std::bit_cast<std::uint32_t>(v); }

}  // namespace volmar_test
