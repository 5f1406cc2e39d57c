// Mutation run over the GRIB2 decoder: one input is one message, decoded
// field by field through both decoder entries and the bridge (on both of its
// routes) into section
// arrays of the GRIB reader's starting sizes, with the trace list checked.
//
// The same entry serves libFuzzer (built with -DVOLMAR_FUZZER=ON and clang)
// and the deterministic driver below, which CI runs: it takes the test
// messages of a directory as its corpus and mutates them from a fixed seed
// (octet flips, truncations, section lengths patched to 0, 4, all ones or
// near their value, counts and widths set to their limits). Any crash or
// sanitizer report fails the run, as does a trace list that does not end in
// a row or a failed call that says another field follows.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "fuzz_budget.hpp"
#include "grib2/bridge.hpp"
#include "volmar/grib2_decoder.h"

namespace {

struct Arrays {
  static constexpr std::int32_t kPoints = 4096, kRows = 22;
  std::vector<float> a = std::vector<float>(kPoints);
  std::vector<std::int32_t> ib = std::vector<std::int32_t>(kPoints), work = std::vector<std::int32_t>(4 * kPoints);
  std::vector<std::int32_t> is[8];
  std::int32_t ns[8] = {16, 21, 7, 96, 130, 49, 6, 8};
  std::vector<std::int32_t> idat = std::vector<std::int32_t>(64);
  std::vector<float> rdat = std::vector<float>(64);
  std::vector<std::int32_t> jer = std::vector<std::int32_t>(2 * kRows);
  Arrays() {
    for (int k = 0; k < 8; ++k) is[k].assign(static_cast<std::size_t>(ns[k]), 0);
  }
};

// Decodes every field through one entry (0 unpk_g2pav_, 1 unpk_grib2_, 2
// the bridge as it chooses, 3 the bridge on g2clib's path); false when a
// result breaks the contract.
bool decode_all(std::vector<std::int32_t>& words, int entry) {
  namespace g2 = volmar::grib2;
  g2::force_bridge_route(entry == 3 ? g2::BridgeRoute::G2clib : g2::BridgeRoute::Choose);
  Arrays z;
  std::int32_t kf = 6, nd2x3 = Arrays::kPoints, nidat = 64, nrdat = 64, nd5 = static_cast<std::int32_t>(words.size());
  std::int32_t ibitmap = 0, iclean = 0, l32 = 32, iendpk = 0, ndjer = Arrays::kRows, kjer = 0;
  float xmissp = 9999.0f, xmisss = 0.0f;
  std::int32_t* w = z.work.data();
  auto* ia = reinterpret_cast<std::int32_t*>(z.a.data());
  for (std::int32_t inew = 1, field = 0; field < 50; inew = 0, ++field) {
    iclean = field % 2;
    if (entry == 0) {
      unpk_g2pav_(&kf, w, w + nd2x3, w + 2 * nd2x3, w + 3 * nd2x3, z.a.data(), ia, &nd2x3, z.idat.data(), &nidat,
                  z.rdat.data(), &nrdat, z.is[0].data(), &z.ns[0], z.is[1].data(), &z.ns[1], z.is[2].data(), &z.ns[2],
                  z.is[3].data(), &z.ns[3], z.is[4].data(), &z.ns[4], z.is[5].data(), &z.ns[5], z.is[6].data(),
                  &z.ns[6], z.is[7].data(), &z.ns[7], z.ib.data(), &ibitmap, words.data(), &nd5, &xmissp, &xmisss,
                  &inew, &iclean, &l32, &iendpk, z.jer.data(), &ndjer, &kjer);
    } else if (entry >= 2) {
      unpk_grib2(&kf, z.a.data(), ia, &nd2x3, z.idat.data(), &nidat, z.rdat.data(), &nrdat, z.is[0].data(),
                 &z.ns[0], z.is[1].data(), &z.ns[1], z.is[2].data(), &z.ns[2], z.is[3].data(), &z.ns[3],
                 z.is[4].data(), &z.ns[4], z.is[5].data(), &z.ns[5], z.is[6].data(), &z.ns[6], z.is[7].data(),
                 &z.ns[7], z.ib.data(), &ibitmap, words.data(), &nd5, &xmissp, &xmisss, &inew, &iclean, &l32,
                 &iendpk, z.jer.data(), &ndjer, &kjer);
    } else {
      unpk_grib2_(&kf, z.a.data(), ia, &nd2x3, z.idat.data(), &nidat, z.rdat.data(), &nrdat, z.is[0].data(),
                  &z.ns[0], z.is[1].data(), &z.ns[1], z.is[2].data(), &z.ns[2], z.is[3].data(), &z.ns[3],
                  z.is[4].data(), &z.ns[4], z.is[5].data(), &z.ns[5], z.is[6].data(), &z.ns[6], z.is[7].data(),
                  &z.ns[7], z.ib.data(), &ibitmap, words.data(), &nd5, &xmissp, &xmisss, &inew, &iclean, &l32,
                  &iendpk, z.jer.data(), &ndjer, &kjer);
    }
    if (kjer < 1 || kjer > ndjer) return false;
    const std::int32_t severity = z.jer[static_cast<std::size_t>(ndjer + kjer - 1)];
    if (severity == 2 && iendpk != 1) return false;
    if (iendpk != 0) break;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::int32_t> words((size + 3) / 4, 0);
  for (std::size_t i = 0; i < size; ++i)
    words[i / 4] = static_cast<std::int32_t>(static_cast<std::uint32_t>(words[i / 4]) |
                                             std::uint32_t{data[i]} << (8 * (3 - i % 4)));
  if (words.empty()) words.push_back(0);
  const std::vector<std::int32_t> kept = words;
  for (int entry = 0; entry < 4; ++entry) {
    if (!decode_all(words, entry)) std::abort();
    if (words != kept) std::abort();  // the message is only read
  }
  return 0;
}

#ifndef VOLMAR_LIBFUZZER

namespace {

using Octets = std::vector<std::uint8_t>;

std::uint32_t get_be(const Octets& o, std::size_t at) {
  return std::uint32_t{o[at]} << 24 | std::uint32_t{o[at + 1]} << 16 | std::uint32_t{o[at + 2]} << 8 | o[at + 3];
}
void put_be(Octets& o, std::size_t at, std::uint32_t v, int n) {
  for (int i = n - 1; i >= 0 && at + static_cast<std::size_t>(i) < o.size(); --i, v >>= 8)
    o[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v);
}

// Where the sections of a message start (octet offsets), from their lengths.
std::vector<std::size_t> sections(const Octets& o) {
  std::vector<std::size_t> at;
  for (std::size_t k = 16; k + 5 <= o.size() && at.size() < 64;) {
    const std::uint32_t len = get_be(o, k);
    if (len == 0x37373737u || len < 5) break;
    at.push_back(k);
    k += len;
  }
  return at;
}

class Mutator {
 public:
  explicit Mutator(std::uint64_t seed) : g_(seed) {}
  std::size_t below(std::size_t n) { return n ? std::uniform_int_distribution<std::size_t>(0, n - 1)(g_) : 0; }

  Octets mutate(Octets o) {
    const auto at = sections(o);
    const int steps = 1 + static_cast<int>(below(3));
    for (int s = 0; s < steps && !o.empty(); ++s) {
      switch (below(6)) {
        case 0:  // flip octets
          for (std::size_t n = 1 + below(4); n; --n) o[below(o.size())] ^= static_cast<std::uint8_t>(1u << below(8));
          break;
        case 1:  // truncate
          o.resize(below(o.size() + 1));
          break;
        case 2:  // patch a section length
          if (!at.empty()) {
            const std::uint32_t choices[] = {0, 4, 5, 0xFFFFFFFFu, static_cast<std::uint32_t>(o.size()),
                                             get_be(o, at[below(at.size())]) + static_cast<std::uint32_t>(below(9)) - 4};
            put_be(o, at[below(at.size())], choices[below(6)], 4);
          }
          break;
        case 3:  // a field of a section (counts, widths, templates) at a limit
          if (!at.empty()) {
            const std::uint32_t choices[] = {0, 1, 2, 31, 32, 33, 254, 255, 0xFFFF, 0xFFFFFFFFu};
            const std::size_t k = at[below(at.size())] + 5 + below(44);
            put_be(o, k, choices[below(10)], 1 + static_cast<int>(below(4)));
          }
          break;
        case 4:  // the total length
          if (o.size() >= 16) put_be(o, 12, static_cast<std::uint32_t>(below(o.size() * 2 + 8)), 4);
          break;
        default:  // random octets
          for (std::size_t n = 1 + below(8); n; --n) o[below(o.size())] = static_cast<std::uint8_t>(below(256));
          break;
      }
    }
    return o;
  }

 private:
  std::mt19937_64 g_;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: grib2_fuzz INPUTS DIR... (the corpus: every *.grib2 in the directories)\n");
    return 2;
  }
  const long inputs = std::atol(argv[1]);
  std::vector<Octets> corpus;
  for (int k = 2; k < argc; ++k) {
    for (const auto& e : std::filesystem::directory_iterator(argv[k])) {
      if (e.path().extension() != ".grib2") continue;
      std::ifstream in(e.path(), std::ios::binary);
      corpus.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
  }
  if (corpus.empty()) {
    std::fprintf(stderr, "grib2_fuzz: no messages\n");
    return 2;
  }
  Mutator m(20261227);
  for (const Octets& o : corpus) LLVMFuzzerTestOneInput(o.data(), o.size());
  const volmar_test::FuzzBudget budget;
  long done = 0;
  for (; done < inputs && !budget.spent(); ++done) {
    const Octets o = m.mutate(corpus[m.below(corpus.size())]);
    LLVMFuzzerTestOneInput(o.data(), o.size());
  }
  std::printf("grib2_fuzz: %zu messages, %ld mutations\n", corpus.size(), done);
  return 0;
}

#endif
