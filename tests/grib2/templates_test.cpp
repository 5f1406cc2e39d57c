// Grid and product definition templates against messages made by ecCodes:
// every field read equals ecCodes' octet dump, every writer gives back
// ecCodes' octets but for this coder's own choices, and the refusals come in
// their order.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "grib2/messages.hpp"
#include "volmar/grib2_templates.h"

namespace {

using volmar_test::cursor_at;
using volmar_test::Grib2Message;
using volmar_test::load_grib2;
using volmar_test::octet_of;
using volmar_test::offset_of;

const std::int32_t kfildo = 6, l3264b = 32;

using GridReader = std::int32_t (*)(const std::int32_t*, std::int32_t*, const std::int32_t*, std::int32_t*,
                                    const std::int32_t*, const std::int32_t*, std::int32_t*, std::int32_t*,
                                    std::int32_t*, std::int32_t*);
using GridWriter = std::int32_t (*)(const std::int32_t*, std::int32_t*, const std::int32_t*, std::int32_t*,
                                    const std::int32_t*, const std::int32_t*, const std::int32_t*, std::int32_t*,
                                    std::int32_t*, std::int32_t*);
using ProductRoutine = std::int32_t (*)(const std::int32_t*, std::int32_t*, const std::int32_t*, std::int32_t*,
                                        const std::int32_t*, const std::int32_t*, std::int32_t*, std::int32_t*,
                                        std::int32_t*);

struct GridEntry {
  int number;
  GridReader read;
  GridWriter write;
};
const GridEntry kGrid[] = {
    {0, unpk_cylinder_, pk_cylinder_},         {10, unpk_mercator_, pk_mercator_},
    {20, unpk_polster_, pk_polster_},          {30, unpk_lambert_, pk_lambert_},
    {90, unpk_orthographic_, pk_orthographic_}, {110, unpk_equator_, pk_equator_},
    {120, unpk_azimuth_, pk_azimuth_},
};
const GridEntry& grid_entry(int number) {
  for (const GridEntry& e : kGrid)
    if (e.number == number) return e;
  return kGrid[0];
}

struct ProductEntry {
  int number;
  ProductRoutine read, write;
};
const ProductEntry kProduct[] = {
    {0, unpk_temp40_, pk_temp40_},   {1, unpk_temp41_, pk_temp41_},   {2, unpk_temp42_, pk_temp42_},
    {8, unpk_temp48_, pk_temp48_},   {9, unpk_temp49_, pk_temp49_},   {20, unpk_temp420_, pk_temp420_},
    {30, unpk_temp430_, pk_temp430_},
};
const ProductEntry& product_entry(int number) {
  for (const ProductEntry& e : kProduct)
    if (e.number == number) return e;
  return kProduct[0];
}

// One template routine run on a message: the section array, the cursor, the result.
struct Moved {
  std::vector<std::int32_t> is;
  std::vector<std::int32_t> words;
  std::int32_t locn = 0, ipos = 0, boust = -7, ier = -7, result = -7;
  std::size_t offset() const { return offset_of(locn, ipos); }
};

// Reads the template of section `sec` (3 or 4) of a message with an array of `ns` elements.
Moved read_template(const Grib2Message& m, int sec, std::int32_t ns, std::int32_t nd5_cut = 0) {
  Moved r;
  r.is.assign(static_cast<std::size_t>(ns > 0 ? ns : 1), 0);
  r.words = m.words();
  const std::int32_t nd5 = nd5_cut > 0 ? nd5_cut : static_cast<std::int32_t>(r.words.size());
  const std::size_t start = m.section.at(sec) + (sec == 3 ? 14 : 9);
  auto c = cursor_at(start);
  r.locn = c.locn;
  r.ipos = c.ipos;
  if (sec == 3) {
    const int number = static_cast<int>(m.be(m.section.at(3) + 12, 2));
    if (ns >= 13) r.is[12] = number;
    r.result = grid_entry(number).read(&kfildo, r.words.data(), &nd5, r.is.data(), &ns, &l3264b, &r.locn, &r.ipos,
                                       &r.boust, &r.ier);
  } else {
    const int number = static_cast<int>(m.be(m.section.at(4) + 7, 2));
    if (ns >= 8) r.is[7] = number;
    r.result = product_entry(number).read(&kfildo, r.words.data(), &nd5, r.is.data(), &ns, &l3264b, &r.locn,
                                          &r.ipos, &r.ier);
  }
  return r;
}

// Writes a template from `is` into a cleared copy of the message's words at
// the same place; `ipkopt` is the packing option for grid templates.
Moved write_template(const Grib2Message& m, int sec, std::vector<std::int32_t> is, std::int32_t ipkopt = 1,
                   std::int32_t nd5_cut = 0) {
  Moved r;
  r.is = std::move(is);
  r.words.assign(m.words().size(), 0);
  const std::int32_t nd5 = nd5_cut > 0 ? nd5_cut : static_cast<std::int32_t>(r.words.size());
  const std::int32_t ns = static_cast<std::int32_t>(r.is.size());
  auto c = cursor_at(m.section.at(sec) + (sec == 3 ? 14 : 9));
  r.locn = c.locn;
  r.ipos = c.ipos;
  if (sec == 3) {
    r.result = grid_entry(r.is.size() > 12 ? r.is[12] : 0).write(&kfildo, r.words.data(), &nd5, r.is.data(), &ns, &ipkopt, &l3264b,
                                          &r.locn, &r.ipos, &r.ier);
  } else {
    r.result = product_entry(r.is.size() > 7 ? r.is[7] : 0).write(&kfildo, r.words.data(), &nd5, r.is.data(), &ns, &l3264b, &r.locn,
                                            &r.ipos, &r.ier);
  }
  return r;
}

// The value ecCodes shows for a field as this coder holds it: all ones of an
// unsigned field is its raw pattern; the sign-and-magnitude fields ecCodes
// shows missing in these messages read as the largest negative magnitude.
std::int64_t expected_value(int sec, int tmpl, int octet, const volmar_test::DumpField& f) {
  if (f.value != "MISSING") return std::stoll(f.value);
  const bool sign_magnitude = (sec == 3 && tmpl == 0 && octet == 43) ||
                              (sec == 4 && tmpl != 20 && tmpl != 30 && (octet == 24 || octet == 30));
  if (sign_magnitude) return -((std::int64_t{1} << (8 * f.octets - 1)) - 1);
  return f.octets == 4 ? -1 : (std::int64_t{1} << (8 * f.octets)) - 1;
}

struct MessageCase {
  const char* name;
  int section;
};
const MessageCase kMessages[] = {
    {"g0", 3},   {"g10", 3}, {"g20", 3}, {"g30", 3}, {"g90", 3}, {"g110", 3}, {"g120", 3}, {"s1", 3},
    {"s2", 3},   {"s3", 3},  {"s6", 3},  {"g0", 4},  {"p1", 4},  {"p2", 4},   {"p8", 4},   {"p9", 4},
    {"p20", 4},  {"p30", 4},
};

TEST(Grib2Templates, EveryFieldReadEqualsTheOctetDumpOfEcCodes) {
  for (const MessageCase& mc : kMessages) {
    SCOPED_TRACE(std::string(mc.name) + " section " + std::to_string(mc.section));
    const Grib2Message m = load_grib2(mc.name);
    ASSERT_TRUE(m.section.count(mc.section));
    const Moved r = read_template(m, mc.section, 200);
    ASSERT_EQ(r.result, 0);
    EXPECT_EQ(r.ier, 0);
    // The template fills its section exactly: the cursor stands at the next one.
    EXPECT_EQ(r.offset(), m.section.at(mc.section) + m.section_length(mc.section));
    const int tmpl = r.is[mc.section == 3 ? 12 : 7];
    const int first = mc.section == 3 ? 15 : 10;
    for (const auto& [octet, f] : volmar_test::dump_section(mc.name, mc.section)) {
      if (octet < first) continue;
      if (mc.section == 3 && tmpl != 120 && octet <= 30) {
        // The shape of the earth stores the radius or the axes it uses; the rest stays clear.
        const bool radius = m.at(3, 15) <= 1 || m.at(3, 15) == 6;
        if ((radius && octet >= 21) || (!radius && octet >= 16 && octet <= 20)) {
          EXPECT_EQ(r.is[static_cast<std::size_t>(octet - 1)], 0) << "octet " << octet;
          continue;
        }
      }
      std::int64_t want = expected_value(mc.section, tmpl, octet, f);
      if (mc.section == 3 && tmpl != 120 && octet == (tmpl == 0 ? 72 : tmpl == 10 ? 60 : tmpl == 90 ? 64 : tmpl == 110 ? 57 : 65))
        want &= ~0x10;  // the flag of alternating rows goes to BOUST
      EXPECT_EQ(r.is[static_cast<std::size_t>(octet - 1)], want) << "octet " << octet;
    }
  }
}

TEST(Grib2Templates, WritersGiveBackTheOctetsOfEcCodesButForTheCodersOwnChoices) {
  for (const MessageCase& mc : kMessages) {
    SCOPED_TRACE(std::string(mc.name) + " section " + std::to_string(mc.section));
    const Grib2Message m = load_grib2(mc.name);
    if (mc.section == 3 && m.at(3, 15) == 6) continue;  // shape 6 is read, never written
    const Moved in = read_template(m, mc.section, 200);
    ASSERT_EQ(in.result, 0);
    // The alternating rows come back from the packing option (3: complex with spatial differencing).
    const Moved out = write_template(m, mc.section, in.is, in.boust == 1 ? 3 : 1);
    ASSERT_EQ(out.result, 0) << out.ier;
    EXPECT_EQ(out.offset(), in.offset());
    std::vector<std::uint8_t> want(m.octets.begin() + static_cast<long>(m.section.at(mc.section)),
                                   m.octets.begin() + static_cast<long>(m.section.at(mc.section) +
                                                                        m.section_length(mc.section)));
    if (mc.section == 3 && in.is[12] != 120) {
      // Octets 16-30, the shape of the earth: ecCodes writes missing where a
      // shape uses no radius or axes; this coder writes zeros there, and the
      // fixed radius of shape 0 and axes of shape 2.
      const std::vector<std::uint8_t> zeros(15, 0);
      const std::uint8_t shape0[15] = {2, 0, 0x09, 0xB7, 0x4B, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};  // 636747
      const std::uint8_t shape2[15] = {0, 0,    0,    0,    0,    3, 0, 0x61, 0x52, 0xB0,
                                       3, 0, 0x60, 0xFF, 0x27};  // 6378160, 6356775
      switch (m.at(3, 15)) {
        case 0: std::copy(shape0, shape0 + 15, want.begin() + 15); break;
        case 1: std::fill(want.begin() + 20, want.begin() + 30, 0); break;
        case 2: std::copy(shape2, shape2 + 15, want.begin() + 15); break;
        case 3: std::fill(want.begin() + 15, want.begin() + 20, 0); break;
      }
    }
    const std::size_t first = mc.section == 3 ? 14 : 9;
    for (std::size_t k = first; k < want.size(); ++k)
      EXPECT_EQ(octet_of(out.words, m.section.at(mc.section) + k), want[k]) << "octet " << k + 1;
  }
}

}  // namespace

namespace {

// A message from the fixtures with some octets of one section replaced.
Grib2Message patched(const char* name, int sec, std::initializer_list<std::pair<int, std::uint8_t>> octets) {
  Grib2Message m = load_grib2(name);
  for (auto [k, v] : octets) m.at(sec, k) = v;
  return m;
}

TEST(Grib2Templates, AlternatingRowsAreReportedOnReadingAndComeFromThePackingOptionOnWriting) {
  const Grib2Message m = patched("g0", 3, {{72, 0x50}});
  const Moved in = read_template(m, 3, 72);
  ASSERT_EQ(in.result, 0);
  EXPECT_EQ(in.is[71], 0x40);
  EXPECT_EQ(in.boust, 1);
  const Moved plain = read_template(load_grib2("g0"), 3, 72);
  EXPECT_EQ(plain.boust, 0);
  const std::size_t at = m.section.at(3) + 71;
  struct Case {
    std::int32_t ipkopt;
    std::uint8_t octet;
  };
  for (const Case c : {Case{1, 0x40}, Case{2, 0x40}, Case{3, 0x50}, Case{4, 0x50}}) {
    const Moved out = write_template(m, 3, in.is, c.ipkopt);
    ASSERT_EQ(out.result, 0);
    EXPECT_EQ(octet_of(out.words, at), c.octet) << c.ipkopt;
    EXPECT_EQ(out.is[71], c.octet) << "the value written stays in the caller's array";
  }
}

TEST(Grib2Templates, SignAndMagnitudeFields) {
  // 3.0 octets 43-46 all ones read as -2147483647; a sign bit with magnitude 0 reads 0.
  Grib2Message m = patched("g0", 3, {{43, 0xFF}, {44, 0xFF}, {45, 0xFF}, {46, 0xFF}, {47, 0x80}, {48, 0}, {49, 0}, {50, 0}});
  Moved in = read_template(m, 3, 72);
  ASSERT_EQ(in.result, 0);
  EXPECT_EQ(in.is[42], -2147483647);
  EXPECT_EQ(in.is[46], 0);
  // -1 goes out as the sign bit and magnitude 1, never as all ones; INT32_MIN keeps its low 31 bits.
  in.is[42] = -1;
  in.is[46] = INT32_MIN;
  in.is[50] = -7;
  const Moved out = write_template(m, 3, in.is);
  ASSERT_EQ(out.result, 0);
  const std::size_t s3 = m.section.at(3);
  const std::uint8_t want[] = {0x80, 0, 0, 1, 0x80, 0, 0, 0, 0x80, 0, 0, 7};
  for (std::size_t k = 0; k < 12; ++k) EXPECT_EQ(octet_of(out.words, s3 + 42 + k), want[k]) << k;

  // S8 of 4.0: 0xFF reads -127; -1 is written 0x81, -127 0xFF, -2 0x82; the U32 -1 is all ones.
  Grib2Message p = patched("g0", 4, {{29, 255}, {30, 0xFF}, {31, 0xFF}, {32, 0xFF}, {33, 0xFF}, {34, 0xFF}});
  Moved pin = read_template(p, 4, 31);
  ASSERT_EQ(pin.result, 0);
  EXPECT_EQ(pin.is[28], 255);
  EXPECT_EQ(pin.is[29], -127);
  EXPECT_EQ(pin.is[30], -1);
  const std::size_t s4 = p.section.at(4);
  for (const auto& [v, octet] : {std::pair{-1, 0x81}, std::pair{-127, 0xFF}, std::pair{-2, 0x82}}) {
    pin.is[23] = v;
    const Moved pout = write_template(p, 4, pin.is);
    ASSERT_EQ(pout.result, 0);
    EXPECT_EQ(octet_of(pout.words, s4 + 23), octet) << v;
    EXPECT_EQ(octet_of(pout.words, s4 + 30), 0xFF);
  }
  // 4.20: a negative site latitude goes out with its sign bit and reads back the same.
  const Grib2Message r = load_grib2("p20");
  Moved rin = read_template(r, 4, 42);
  ASSERT_EQ(rin.result, 0);
  rin.is[14] = -33500000;
  Moved rout = write_template(r, 4, rin.is);
  ASSERT_EQ(rout.result, 0);
  EXPECT_EQ(octet_of(rout.words, r.section.at(4) + 14), 0x81);  // 33500000 = 0x01FF2A60
  Grib2Message back = r;
  for (std::size_t k = 0; k < back.octets.size(); ++k) back.octets[k] = octet_of(rout.words, k);
  back.octets[back.section.at(4) + 7] = 0;  // the writer left octets 1-9 clear
  back.octets[back.section.at(4) + 8] = 20;
  EXPECT_EQ(read_template(back, 4, 42).is[14], -33500000);
}

TEST(Grib2Templates, ShapesOfTheEarth) {
  // Shape 6 is read with its radius fields as found, and refused on writing after octet 15.
  const Grib2Message s6 = load_grib2("s6");
  const Moved in = read_template(s6, 3, 72);
  ASSERT_EQ(in.result, 0);
  EXPECT_EQ(in.is[14], 6);
  EXPECT_EQ(in.is[15], 255);
  EXPECT_EQ(in.is[16], -1);
  const Moved out = write_template(s6, 3, in.is);
  EXPECT_EQ(out.result, 1);
  EXPECT_EQ(out.ier, 310);
  EXPECT_EQ(octet_of(out.words, s6.section.at(3) + 14), 6);
  EXPECT_EQ(out.offset(), s6.section.at(3) + 15);
  // Shapes 4, 5 and 7 are refused on reading with the cursor after octet 15.
  for (const std::uint8_t shape : {4, 5, 7, 255}) {
    const Grib2Message m = patched("g0", 3, {{15, shape}});
    const Moved r = read_template(m, 3, 72);
    EXPECT_EQ(r.result, 1) << int{shape};
    EXPECT_EQ(r.ier, 307);
    EXPECT_EQ(r.offset(), m.section.at(3) + 15);
    EXPECT_EQ(r.boust, -7) << "BOUST is left as passed";
  }
  // Shape 0 and 2 put their fixed values into the caller's array whatever it held.
  std::vector<std::int32_t> is = read_template(load_grib2("s1"), 3, 72).is;
  is[14] = 0;
  Moved w0 = write_template(load_grib2("s1"), 3, is);
  ASSERT_EQ(w0.result, 0);
  EXPECT_EQ(w0.is[15], 2);
  EXPECT_EQ(w0.is[16], 636747);
  is[14] = 2;
  Moved w2 = write_template(load_grib2("s1"), 3, is);
  ASSERT_EQ(w2.result, 0);
  EXPECT_EQ(std::vector<std::int32_t>(w2.is.begin() + 20, w2.is.begin() + 27),
            (std::vector<std::int32_t>{3, 6378160, 0, 0, 0, 3, 6356775}));
}

TEST(Grib2Templates, SizeAndTemplateTestsComeInTheirOrder) {
  const Grib2Message g0 = load_grib2("g0");
  const std::size_t s3 = g0.section.at(3) + 14;
  struct Case {
    const char* what;
    const char* name;
    int sec;
    std::int32_t ns;
    std::int32_t code;
    std::size_t cursor_after;  // octets moved before the refusal
  };
  const Case reads[] = {
      {"3.0 below 72", "g0", 3, 71, 302, 0},
      {"3.0 negative size", "g0", 3, -5, 302, 0},
      {"4.0 below 31", "g0", 4, 30, 402, 0},
      {"4.1 below 37 although 10-34 fit", "p1", 4, 36, 402, 0},
      {"4.8 with n = 2 needs 67", "p8", 4, 66, 402, 37},  // after octets 10-46
      {"4.9 with n = 2 needs 80", "p9", 4, 79, 402, 46},  // after octet 55, before 56-59
      {"4.30 with 3 bands needs 41", "p30", 4, 40, 402, 5},
      {"4.20 below 42", "p20", 4, 41, 402, 0},
      {"4.0 negative size", "g0", 4, -1, 402, 0},
  };
  for (const Case& c : reads) {
    SCOPED_TRACE(c.what);
    const Grib2Message m = load_grib2(c.name);
    const Moved r = read_template(m, c.sec, c.ns);
    EXPECT_EQ(r.result, 1);
    EXPECT_EQ(r.ier, c.code);
    EXPECT_EQ(r.offset(), m.section.at(c.sec) + (c.sec == 3 ? 14 : 9) + c.cursor_after);
  }
  for (const char* name : {"p8", "p9", "p30"}) {
    const Grib2Message m = load_grib2(name);
    const std::int32_t need = name[1] == '8' ? 67 : name[1] == '9' ? 80 : 41;
    EXPECT_EQ(read_template(m, 4, need).result, 0) << name;
  }
  // 3.120 with Nr = 15 and 96 elements: refused after octets 15-39 (98 needed).
  const Grib2Message az = patched("g120", 3, {{19, 0}, {20, 0}, {21, 0}, {22, 15}, {39, 0x50}});
  const Moved r120 = read_template(az, 3, 96);
  EXPECT_EQ(r120.ier, 302);
  EXPECT_EQ(r120.is[18], 15);
  EXPECT_EQ(r120.is[38], 0x40);
  EXPECT_EQ(r120.boust, 1);
  EXPECT_EQ(r120.offset(), az.section.at(3) + 39);
  EXPECT_EQ(write_template(az, 3, r120.is).ier, 302);
  // Nr at the limits of its 32 bits gives a refusal, not a wrapped limit.
  for (const std::uint8_t top : {0x40, 0xFF}) {
    const Grib2Message big = patched("g120", 3, {{19, top}, {20, top == 0x40 ? 0 : 0xFF}, {21, top == 0x40 ? 0 : 0xFF}, {22, top == 0x40 ? 0 : 0xFF}});
    const Moved r = read_template(big, 3, 200);
    EXPECT_EQ(r.ier, 302) << int{top};
    std::vector<std::int32_t> is(200, 0);
    is[12] = 120;
    is[18] = top == 0x40 ? 0x40000000 : -1;
    const Moved w = write_template(big, 3, is);
    EXPECT_EQ(w.ier, 302);
    EXPECT_EQ(w.offset(), big.section.at(3) + 14) << "nothing written";
  }
  // Nr = 0 needs only 39 elements.
  const Moved r0 = read_template(patched("g120", 3, {{22, 0}}), 3, 39);
  EXPECT_EQ(r0.result, 0);

  // Writers: 13 elements before the template number, then 304, then the template's size.
  const Moved in = read_template(g0, 3, 72);
  std::vector<std::int32_t> is12(in.is.begin(), in.is.begin() + 12);
  EXPECT_EQ(write_template(g0, 3, is12).ier, 302);
  std::vector<std::int32_t> wrong = in.is;
  wrong[12] = 10;
  const std::int32_t nd5 = static_cast<std::int32_t>(g0.words().size()), ns3 = 72, one = 1;
  std::vector<std::int32_t> words(static_cast<std::size_t>(nd5), 0);
  auto c = cursor_at(s3);
  std::int32_t ier = 0;
  EXPECT_EQ(pk_cylinder_(&kfildo, words.data(), &nd5, wrong.data(), &ns3, &one, &l3264b, &c.locn, &c.ipos, &ier), 1);
  EXPECT_EQ(ier, 304);
  std::int32_t boust = 0;
  EXPECT_EQ(unpk_cylinder_(&kfildo, words.data(), &nd5, wrong.data(), &ns3, &l3264b, &c.locn, &c.ipos, &boust, &ier), 1);
  EXPECT_EQ(ier, 303);
  std::vector<std::int32_t> is71(in.is.begin(), in.is.begin() + 71);
  EXPECT_EQ(write_template(g0, 3, is71).ier, 302);

  // Of the product writers only 4.9 tests the template number; the readers all but 4.0 do.
  const Grib2Message p8 = load_grib2("p8");
  std::vector<std::int32_t> is4 = read_template(p8, 4, 70).is;
  is4[7] = 0;
  const std::int32_t ns4 = 70, nd = static_cast<std::int32_t>(p8.words().size());
  std::vector<std::int32_t> out(static_cast<std::size_t>(nd), 0);
  auto c4 = cursor_at(p8.section.at(4) + 9);
  ASSERT_EQ(pk_temp48_(&kfildo, out.data(), &nd, is4.data(), &ns4, &l3264b, &c4.locn, &c4.ipos, &ier), 0);
  for (std::size_t k = 9; k < 70; ++k) EXPECT_EQ(octet_of(out, p8.section.at(4) + k), p8.at(4, static_cast<int>(k) + 1)) << k;
  std::vector<std::int32_t> words8 = p8.words();
  c4 = cursor_at(p8.section.at(4) + 9);
  EXPECT_EQ(unpk_temp48_(&kfildo, words8.data(), &nd, is4.data(), &ns4, &l3264b, &c4.locn, &c4.ipos, &ier), 1);
  EXPECT_EQ(ier, 403);
  c4 = cursor_at(p8.section.at(4) + 9);
  EXPECT_EQ(pk_temp49_(&kfildo, out.data(), &nd, is4.data(), &ns4, &l3264b, &c4.locn, &c4.ipos, &ier), 1);
  EXPECT_EQ(ier, 403);
}

TEST(Grib2Templates, RepeatedGroupsGoToTheElementsOfTheirOctets) {
  // 4.8 with two ranges: the second fills 59, 60, 61, 62, 66, 67.
  Grib2Message p8 = patched("p8", 4, {{59, 1}, {60, 2}, {61, 3}, {65, 4}, {66, 5}, {70, 6}});
  const Moved r8 = read_template(p8, 4, 67);
  ASSERT_EQ(r8.result, 0);
  EXPECT_EQ(std::vector<std::int32_t>({r8.is[58], r8.is[59], r8.is[60], r8.is[61], r8.is[65], r8.is[66]}),
            (std::vector<std::int32_t>{1, 2, 3, 4, 5, 6}));
  // 4.9 with no range still moves its count of missing values and needs 56.
  Grib2Message p9 = patched("p9", 4, {{55, 0}, {59, 9}});
  const Moved r9 = read_template(p9, 4, 56);
  ASSERT_EQ(r9.result, 0);
  EXPECT_EQ(r9.is[55], 9);
  EXPECT_EQ(r9.offset(), p9.section.at(4) + 59);
  // 4.30, band 3: 35, 37, 39, 40, 41.
  Grib2Message p30 = patched("p30", 4, {{36, 1}, {38, 2}, {39, 3}, {40, 4}, {41, 0}, {42, 0}, {43, 0}, {44, 5}});
  const Moved r30 = read_template(p30, 4, 41);
  ASSERT_EQ(r30.result, 0);
  EXPECT_EQ(std::vector<std::int32_t>({r30.is[34], r30.is[36], r30.is[38], r30.is[39], r30.is[40]}),
            (std::vector<std::int32_t>{1, 2, 3, 4, 5}));
}

TEST(Grib2Templates, MessagesCutShortGiveTheBitCodes) {
  // Every template read from a message whose words end inside it fails with 6; written, with 1.
  for (const MessageCase& mc : kMessages) {
    SCOPED_TRACE(std::string(mc.name) + " section " + std::to_string(mc.section));
    Grib2Message m = load_grib2(mc.name);
    const std::size_t end = m.section.at(mc.section) + m.section_length(mc.section);
    const Moved full = read_template(m, mc.section, 200);
    const auto nd5 = static_cast<std::int32_t>((end - 2) / 4);
    const Moved cut = read_template(m, mc.section, 200, nd5);
    EXPECT_EQ(cut.result, 1);
    EXPECT_EQ(cut.ier, 6);
    if (mc.section == 3 && m.at(3, 15) == 6) continue;
    const Moved w = write_template(m, mc.section, full.is, 1, nd5);
    EXPECT_EQ(w.result, 1);
    EXPECT_EQ(w.ier, 1);
  }
}

}  // namespace
