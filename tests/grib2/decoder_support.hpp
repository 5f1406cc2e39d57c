// The decoder's arguments for a test: section arrays, value and work arrays
// and the trace list, around one call of an entry; messages made by
// make_decoder_messages.sh, and what ecCodes reads from them.
#pragma once

#include <eccodes.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "volmar/grib2_decoder.h"

namespace volmar_test {

inline std::string decoder_message_path(const std::string& name) {
  return std::string(VOLMAR_BUILD_DIR) + "/tests/grib2_decoder_messages/" + name + ".grib2";
}

// A missing or empty file is recorded as a test failure without ending the test, so the caller
// carries on with an empty vector.
inline std::vector<std::uint8_t> read_octets(const std::string& name) {
  std::ifstream in(decoder_message_path(name), std::ios::binary);
  std::vector<std::uint8_t> o{std::istreambuf_iterator<char>(in), {}};
  if (o.empty()) ADD_FAILURE() << "no message " << name;
  return o;
}

// The coder's form: 32-bit words, octets most significant first; `pad`
// words of zeros after the message.
inline std::vector<std::int32_t> to_words(const std::vector<std::uint8_t>& o, std::size_t pad = 0) {
  // Rounds up to whole words: 5 octets take 2 words, the last three octets of the second staying
  // zero.
  std::vector<std::int32_t> w((o.size() + 3) / 4 + pad, 0);
  // Octet 0 moves up 24 bits and octet 3 stays in place, so 01 02 03 04 becomes 0x01020304. The OR
  // is done unsigned to keep a high first octet out of signed arithmetic.
  for (std::size_t i = 0; i < o.size(); ++i)
    w[i / 4] = static_cast<std::int32_t>(static_cast<std::uint32_t>(w[i / 4]) | std::uint32_t{o[i]} << (8 * (3 - i % 4)));
  return w;
}

// Keeps its arrays between calls, so a call with inew 0 can take the next field on the grid left
// by the one before. The place in the message is held by the entry called, not here.
struct Decoded {
  explicit Decoded(std::int32_t points = 4000, std::int32_t rows = 20)
      : nd2x3(points), ndjer(rows), a(points), ib(points), work(4 * std::size_t(points)), jer(2 * std::size_t(rows)) {
    const std::int32_t sizes[8] = {16, 21, 7, 96, 130, 60, 6, 8};
    // The -7 fill lets a test tell elements the decoder wrote from those it left alone.
    for (int k = 0; k < 8; ++k) {
      ns[k] = sizes[k];
      is[k].assign(static_cast<std::size_t>(sizes[k]), -7);
    }
  }
  // One call of unpk_g2pav_ (or of unpk_grib2_ with `own_cursor`).
  void call(std::vector<std::int32_t>& words, std::int32_t inew = 1, std::int32_t iclean = 0, bool own_cursor = false) {
    // nd5 counts 32-bit words, padding included, not octets.
    std::int32_t kf = 6, nd5 = static_cast<std::int32_t>(words.size()), l32 = 32;
    std::int32_t* w = work.data();
    std::int32_t* ia = reinterpret_cast<std::int32_t*>(a.data());  // one storage, as the GRIB reader passes it
    if (own_cursor) {
      unpk_grib2_(&kf, a.data(), ia, &nd2x3, idat.data(), &nidat, rdat.data(), &nrdat, is[0].data(), &ns[0],
                  is[1].data(), &ns[1], is[2].data(), &ns[2], is[3].data(), &ns[3], is[4].data(), &ns[4],
                  is[5].data(), &ns[5], is[6].data(), &ns[6], is[7].data(), &ns[7], ib.data(), &ibitmap,
                  words.data(), &nd5, &xmissp, &xmisss, &inew, &iclean, &l32, &iendpk, jer.data(), &ndjer, &kjer);
    } else {
      // The work array is cut into four runs of nd2x3 words; with 4000 points they start at 0,
      // 4000, 8000 and 12000.
      unpk_g2pav_(&kf, w, w + nd2x3, w + 2 * std::size_t(nd2x3), w + 3 * std::size_t(nd2x3), a.data(), ia, &nd2x3,
                  idat.data(), &nidat, rdat.data(), &nrdat, is[0].data(), &ns[0], is[1].data(), &ns[1],
                  is[2].data(), &ns[2], is[3].data(), &ns[3], is[4].data(), &ns[4], is[5].data(), &ns[5],
                  is[6].data(), &ns[6], is[7].data(), &ns[7], ib.data(), &ibitmap, words.data(), &nd5, &xmissp,
                  &xmisss, &inew, &iclean, &l32, &iendpk, jer.data(), &ndjer, &kjer);
    }
  }
  // Element k (from 1) of section n.
  std::int32_t s(int n, int k) const { return is[n].at(static_cast<std::size_t>(k - 1)); }
  // Integer fields arrive in the storage of a, so the bits are copied out, not converted. Here k
  // counts from 0, unlike in s().
  std::int32_t as_int(std::size_t k) const {
    std::int32_t v;
    std::memcpy(&v, &a[k], 4);
    return v;
  }
  // The list is stored by columns: with ndjer 20, the second row is jer[1] and jer[21].
  std::vector<std::pair<int, int>> rows() const {
    std::vector<std::pair<int, int>> r;
    for (std::int32_t k = 0; k < kjer; ++k) r.emplace_back(jer[k], jer[ndjer + k]);
    return r;
  }
  std::pair<int, int> last_row() const { return kjer > 0 ? std::pair{jer[kjer - 1], jer[ndjer + kjer - 1]} : std::pair{-1, -1}; }

  std::int32_t nd2x3, ndjer;
  std::vector<float> a;
  std::vector<std::int32_t> ib, work, jer;
  std::vector<std::int32_t> is[8];
  std::int32_t ns[8];
  std::vector<std::int32_t> idat = std::vector<std::int32_t>(50, -7);
  std::vector<float> rdat = std::vector<float>(50, -7.0f);
  // A test may lower these to provoke a refusal, but they must not exceed the sizes of idat and
  // rdat.
  std::int32_t nidat = 50, nrdat = 50;
  std::int32_t ibitmap = -1, iendpk = -1, kjer = -1;
  float xmissp = 9999.0f, xmisss = 0.0f;
};

// The progress rows of a whole first field.
inline std::vector<std::pair<int, int>> full_progress() {
  // Section 2 has its row even when the message carries no such section.
  return {{0, 0}, {100, 0}, {200, 0}, {300, 0}, {400, 0}, {500, 0}, {600, 0}, {700, 0}};
}

// What ecCodes reads from a message.
struct EcView {
  // The handle refers to the caller's octets, so the vector must outlive this view.
  explicit EcView(const std::vector<std::uint8_t>& o) { h = codes_handle_new_from_message(nullptr, o.data(), o.size()); }
  ~EcView() {
    if (h) codes_handle_delete(h);
  }
  // The status is dropped; -999 comes back when the key leaves v unset.
  long get(const char* key) const {
    long v = -999;
    codes_get_long(h, key, &v);
    return v;
  }
  double real(const char* key) const {
    double v = -999;
    codes_get_double(h, key, &v);
    return v;
  }
  // Points masked by a bitmap are included, reading 9999.
  std::vector<double> values() const {
    size_t n = 0;
    codes_get_size(h, "values", &n);
    std::vector<double> v(n);
    codes_get_double_array(h, "values", v.data(), &n);
    return v;
  }
  codes_handle* h = nullptr;
};

}  // namespace volmar_test
