// GRIB2 test messages made by make_messages.sh (ecCodes' grib_filter) before
// the tests run: the octets of a message, its sections, its coder word form,
// and the octet dump ecCodes wrote beside it.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <string>
#include <vector>

namespace volmar_test {

inline std::string grib2_message_dir() { return std::string(VOLMAR_BUILD_DIR) + "/tests/grib2_messages"; }

struct Grib2Message {
  std::vector<std::uint8_t> octets;
  std::map<int, std::size_t> section;  // section number -> offset of its first octet (first field only)

  std::uint32_t be(std::size_t at, int n) const {
    std::uint32_t v = 0;
    for (int i = 0; i < n; ++i) v = (v << 8) | octets.at(at + static_cast<std::size_t>(i));
    return v;
  }
  std::uint32_t section_length(int n) const { return be(section.at(n), 4); }
  // Octet `k` (from 1) of section `n`.
  std::uint8_t at(int n, int k) const { return octets.at(section.at(n) + static_cast<std::size_t>(k) - 1); }
  std::uint8_t& at(int n, int k) { return octets.at(section.at(n) + static_cast<std::size_t>(k) - 1); }

  // The coder's form: 32-bit words, octets most significant first.
  std::vector<std::int32_t> words() const {
    std::vector<std::int32_t> w((octets.size() + 3) / 4, 0);
    for (std::size_t i = 0; i < octets.size(); ++i)
      w[i / 4] = static_cast<std::int32_t>(static_cast<std::uint32_t>(w[i / 4]) |
                                           std::uint32_t{octets[i]} << (8 * (3 - i % 4)));
    return w;
  }
};

// The cursor (word from 1, bit from 1) of message octet `offset` (from 0).
struct OctetCursor {
  std::int32_t locn, ipos;
};
inline OctetCursor cursor_at(std::size_t offset) {
  return {static_cast<std::int32_t>(offset / 4 + 1), static_cast<std::int32_t>(offset % 4 * 8 + 1)};
}
inline std::size_t offset_of(std::int32_t locn, std::int32_t ipos) {
  return static_cast<std::size_t>(locn - 1) * 4 + static_cast<std::size_t>(ipos - 1) / 8;
}

// The octet `k` (from 0) of a word array.
inline std::uint8_t octet_of(const std::vector<std::int32_t>& w, std::size_t k) {
  return static_cast<std::uint8_t>(static_cast<std::uint32_t>(w.at(k / 4)) >> (8 * (3 - k % 4)));
}

inline Grib2Message load_grib2(const std::string& name) {
  Grib2Message m;
  std::ifstream in(grib2_message_dir() + "/" + name + ".grib2", std::ios::binary);
  m.octets.assign(std::istreambuf_iterator<char>(in), {});
  if (m.octets.size() < 16) {
    ADD_FAILURE() << "no message " << name;
    return m;
  }
  for (std::size_t at = 16; at + 5 <= m.octets.size();) {
    if (m.be(at, 4) == 0x37373737u) break;
    const int n = m.octets[at + 4];
    if (!m.section.count(n)) m.section[n] = at;
    at += m.be(at, 4);
  }
  return m;
}

// The fields ecCodes' octet dump shows for one section: first octet -> (width
// in octets, value as text; "MISSING" for all ones).
struct DumpField {
  int octets;
  std::string value;
};
inline std::map<int, DumpField> dump_section(const std::string& name, int section) {
  std::ifstream in(grib2_message_dir() + "/" + name + ".dump");
  std::map<int, DumpField> out;
  const std::regex head(R"(^=+\s+SECTION_(\d+) )");
  const std::regex field(R"(^(\d+)(?:-(\d+))?\s+\S+ = (-?\d+|MISSING))");
  int current = -1;
  for (std::string line; std::getline(in, line);) {
    std::smatch m;
    if (std::regex_search(line, m, head)) {
      current = std::stoi(m[1]);
    } else if (current == section && std::regex_search(line, m, field)) {
      const int a = std::stoi(m[1]);
      const int b = m[2].matched ? std::stoi(m[2]) : a;
      if (!out.count(a)) out[a] = {b - a + 1, m[3]};
    }
  }
  return out;
}

}  // namespace volmar_test
