// The GRIB2 record reader's section walk on ecCodes-made messages: lengths
// against grib_get, fields that repeat sections, and cut or mislabelled messages.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "grib_fixture.hpp"
#include "gridded_support.hpp"
#include "support/temp_dir.hpp"
#include "volmar/grib2_reader.h"

namespace {

using volmar_test::grib_get;
using volmar_test::take_error_text;
using Bytes = std::vector<unsigned char>;

// Binary mode keeps the octets unchanged. A file that can't be opened gives an empty vector.
Bytes read_file(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(f), {});
}

// Each octet that is shifted is widened first, so a top octet of 0x80 or more does not overflow a
// signed int. There is no bounds check: at + 3 must lie inside the message.
uint32_t be32(const Bytes& b, std::size_t at) {
  return (uint32_t{b[at]} << 24) | (uint32_t{b[at + 1]} << 16) | (uint32_t{b[at + 2]} << 8) | b[at + 3];
}

void set_be32(Bytes& b, std::size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<unsigned char>(v >> (24 - 8 * i));
}

// Start of section `sect` in a single-field message.
std::size_t section_at(const Bytes& b, int sect) {
  // Section 0 is always 16 octets long. From there each section starts with its length in four
  // octets, followed by its number, so the loop hops by length. The wanted section has to exist,
  // as nothing else ends the loop.
  std::size_t at = 16;
  while (b[at + 4] != sect) at += be32(b, at);
  return at;
}

// Runs the section walk once, on construction, and keeps its outputs together with the error text,
// which is fetched straight after the call so that it belongs to this walk.
struct Walk {
  int rc;
  int32_t ns[8];
  int32_t nd2x3;
  int16_t table50 = -1;
  std::string error;
  explicit Walk(const Bytes& b) {
    rc = FindSectLen(b.data(), static_cast<int32_t>(b.size()), ns, &nd2x3, &table50);
    error = take_error_text();
  }
};

class Grib2Walk : public testing::Test {
 protected:
  volmar_test::TempDir dir{"volmar_grib2walk_"};
};

TEST_F(Grib2Walk, SectionLengthsOfOneAndRepeatedFields) {
  std::string path = volmar_test::make_grib2(dir, "a.grb2", "Ni=4,Nj=3", 12);
  Bytes b = read_file(path);
  Walk w(b);
  ASSERT_EQ(w.rc, 0) << w.error;
  // Sections 0 and 2 have no key here. They are checked by hand, with -1 standing for a section
  // that is absent.
  const char* keys[8] = {nullptr, "section1Length", nullptr, "section3Length", "section4Length", "section5Length",
                         "section6Length", "section7Length"};
  EXPECT_EQ(w.ns[0], 16);
  EXPECT_EQ(w.ns[2], -1) << "no section 2";
  for (int k = 1; k < 8; ++k) {
    if (!keys[k]) continue;
    EXPECT_EQ(w.ns[k], std::stoi(grib_get(path, keys[k]))) << k;
  }
  EXPECT_EQ(w.nd2x3, 12);
  EXPECT_EQ(w.table50, std::stoi(grib_get(path, "dataRepresentationTemplateNumber")));

  // Sections 3 to 7 again, with a larger grid, as a second field: the walk keeps the largest.
  Bytes big = read_file(volmar_test::make_grib2(dir, "b.grb2", "Ni=5,Nj=4", 20));
  std::size_t from = section_at(big, 3);
  // The last four octets are the end marker "7777". It is dropped here, and the copied tail of the
  // second message brings its own.
  Bytes two(b.begin(), b.end() - 4);
  two.insert(two.end(), big.begin() + static_cast<long>(from), big.end());
  // Octets 13 to 16 are the low half of the total length in section 0, which has to cover the
  // added sections.
  set_be32(two, 12, static_cast<uint32_t>(two.size()));
  Walk w2(two);
  ASSERT_EQ(w2.rc, 0) << w2.error;
  EXPECT_EQ(w2.nd2x3, 20);
  EXPECT_EQ(w2.ns[3], static_cast<int32_t>(be32(big, from)));
  // Only a maximum over both fields gives the right answer here whichever section 7 is longer.
  EXPECT_EQ(w2.ns[7], std::max(w.ns[7], static_cast<int32_t>(be32(big, section_at(big, 7)))));
}

TEST_F(Grib2Walk, CutAndMislabelledMessages) {
  const Bytes good = read_file(volmar_test::make_grib2(dir, "a.grb2", "Ni=4,Nj=3", 12));
  // The offsets come from the intact message, so they hold for each case, which changes its own
  // fresh copy.
  const std::size_t s3 = section_at(good, 3), s5 = section_at(good, 5), s7 = section_at(good, 7);
  struct Case {
    const char* what;
    std::function<void(Bytes&)> change;
    int want;
    std::string error;
  };
  // Only the start of this text is compared: 16 and 21 are the lengths of sections 0 and 1, and -1
  // is the absent section 2. The later lengths are left out.
  const std::string fourTexts =
      "ERROR (FindSectLen): Couldn't find the end of the message\nand it doesn't appear to repeat sections.\n"
      "so it is probably an ASCII / binary bug\nMax Sect Lengths: 16 21 -1 ";
  // Code -1 stands for data that ends too early and -2 for contents that make no sense. In the
  // last case five zeros go before the marker and its final octet is cleared, so what follows
  // section 7 is neither "7777" nor a section with a number.
  const Case cases[] = {
      {"under 21 octets", [](Bytes& b) { b.resize(20); }, -1, "ERROR: Ran out of data in Section 1\n"},
      {"section 1 mislabelled", [](Bytes& b) { b[20] = 4; }, -2, "ERROR: Section 1 labeled as 4\n"},
      {"cut before section 3", [&](Bytes& b) { b.resize(s3 + 2); }, -1, "ERROR: Ran out of data in Section 2 or 3\n"},
      {"section 3 mislabelled", [&](Bytes& b) { b[s3 + 4] = 9; }, -2, "ERROR: Section 3 labeled as 9\n"},
      {"section 5 past the end", [&](Bytes& b) { b.resize(s5 + 8); }, -1, "ERROR: Ran out of data in Section 5\n"},
      {"section 5 of length 3", [&](Bytes& b) { set_be32(b, s5, 3); }, -2,
       "ERROR: Section 5 length 3 is too short\n"},
      {"cut before section 7", [&](Bytes& b) { b.resize(s7 + 3); }, -1, "ERROR: Ran out of data in Section 7\n"},
      {"no end marker, octet 5 zero", [&](Bytes& b) { b.insert(b.end() - 4, {0, 0, 0, 0, 0}); b.back() = 0; }, -2,
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes b = good;
    c.change(b);
    Walk w(b);
    EXPECT_EQ(w.rc, c.want);
    // An empty expected text marks the case that is checked by prefix.
    if (!c.error.empty())
      EXPECT_EQ(w.error, c.error);
    else
      EXPECT_EQ(w.error.substr(0, fourTexts.size()), fourTexts);
  }
}

}  // namespace
