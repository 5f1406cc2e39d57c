// The GRIB record reader on damaged messages: cut at every section boundary,
// without its end marker, and every octet of small ecCodes-made fixtures set
// to 0, 255 and its value + 1. Every read ends with one of the reader's codes
// and the text that goes with it (the sanitizer builds watch the memory).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "grib_fixture.hpp"
#include "gridded_support.hpp"
#include "support/temp_dir.hpp"
#include "volmar/grib2_meta.h"
#include "volmar/grib2_reader.h"

namespace {

using volmar_test::grib_get;
using volmar_test::make_grib2;
using volmar_test::run_output;
using volmar_test::take_error_text;

std::string read_file(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

// The result of reading a whole byte string: the code of the last call, the number of fields read
// successfully before a failure, and the collected error text.
struct Outcome {
  int rc = 0;
  int fields = 0;
  std::string error;
};

// Reads every field of the bytes (at most 8) until a call fails or the file ends.
Outcome read_all(std::string bytes) {
  Outcome out;
  // The stream reads straight from the by-value parameter, which therefore has to live until
  // fclose.
  std::FILE* fp = fmemopen(bytes.data(), bytes.size(), "rb");
  if (!fp) {
    // 99 is not a code that leads_as_its_code_says accepts, so a stream that fails to open can't
    // pass as a reader result.
    out.rc = 99;
    return out;
  }
  IS_dataType IS;
  IS_Init(&IS);
  grib_MetaData meta;
  MetaInit(&meta);
  double* grid = nullptr;
  uint32_t len = 0;
  // Starting at 1 means "between messages", so an end of file before the first call ends the loop
  // normally.
  int32_t f_endMsg = 1;
  int subgNum = 0;
  LatLon none{-100, 0};
  for (int call = 0; call < 8; ++call) {
    // Looks one octet ahead. The end of the file stops the loop only between messages: while
    // f_endMsg is not 1 the current message still has fields to deliver, though the stream may
    // already be past it.
    int c = std::fgetc(fp);
    if (c == EOF && f_endMsg == 1) break;
    if (c != EOF) std::ungetc(c, fp);
    LatLon lwlf = none, uprt = none;
    out.rc = ReadGrib2Record(fp, 0, &grid, &len, &meta, &IS, subgNum, 0, 0, 1, &f_endMsg, &lwlf, &uprt);
    // Metadata is released before the code is checked, so a failed call is cleaned up like a good
    // one. grid and IS are reused from call to call and released once at the end.
    MetaFree(&meta);
    if (out.rc != 0) break;
    ++out.fields;
    // Counts fields within one message. With two fields the calls use 0 and then 1, and the next
    // message starts again at 0.
    subgNum = f_endMsg == 1 ? 0 : subgNum + 1;
  }
  out.error = take_error_text();
  std::free(grid);
  IS_Free(&IS);
  std::fclose(fp);
  return out;
}

// The first line every failure of the reader puts in front, by code.
bool leads_as_its_code_says(const Outcome& o) {
  // Searching backwards from position 0 can match only at the very start, which makes this a
  // prefix test.
  auto starts = [&](const char* text) { return o.error.rfind(text, 0) == 0; };
  switch (o.rc) {
    case -1:
      return starts("Inside ReadGrib2Record\n") || starts("Ran out of file\n") ||
             starts("Problems with ReadGrib1Record called by ReadGrib2Record\n");
    case -2: return starts("Inside ReadGrib2Record.. Calling FindSectLen\n");
    case -3: return starts("ERROR: Unpack library error code (");
    case -4: return starts("Inside ReadGrib2Record.. Problems in MetaParse\n");
    // Code 1 also ends up here, so the sweep accepts it separately.
    default: return false;
  }
}

uint32_t be32(const std::string& b, std::size_t at) {
  // A plain char may be signed, and 0xff would then widen to 0xffffffff. Going through unsigned
  // char keeps it at 255.
  auto o = [&](std::size_t k) { return static_cast<uint32_t>(static_cast<unsigned char>(b[at + k])); };
  return (o(0) << 24) | (o(1) << 16) | (o(2) << 8) | o(3);
}

class Grib2RecordDamage : public testing::Test {
 protected:
  volmar_test::TempDir dir{"volmar_grib2damage_"};
  // The grid keys must agree with each other: four columns of 0.5 degrees run from 260 to 261.5,
  // three rows from 30 to 31, and 4 * 3 gives the 12 values.
  std::string base() {
    return make_grib2(dir, "b.grb2",
                      "Ni=4,Nj=3,latitudeOfFirstGridPointInDegrees=30,longitudeOfFirstGridPointInDegrees=260,"
                      "latitudeOfLastGridPointInDegrees=31,longitudeOfLastGridPointInDegrees=261.5,"
                      "iDirectionIncrementInDegrees=0.5,jDirectionIncrementInDegrees=0.5",
                      12);
  }
  std::string path(const std::string& name) { return (dir / name).string(); }
  std::string repacked(const std::string& from, const std::string& packing) {
    const std::string out = path(packing + ".grb2");
    // Error output is merged in, so an empty result means that grib_set had nothing to complain
    // about. ASSERT_EQ can't be used in a function that returns a value.
    EXPECT_EQ(run_output("grib_set -r -s packingType=" + packing + " " + from + " " + out + " 2>&1"), "");
    return out;
  }
};

TEST_F(Grib2RecordDamage, CutAtEverySectionBoundaryAndWithoutTheEndMarker) {
  const std::string file = base();
  const std::string msg = read_file(file);
  ASSERT_EQ(read_all(msg).fields, 1);
  // Cut at section 1 .. 7 and inside section 7: the message runs past the file.
  std::vector<std::size_t> cuts;
  // Hops from section to section by their lengths. At the end marker, at + 4 equals the message
  // size and the loop stops.
  for (std::size_t at = 16; at + 4 < msg.size(); at += be32(msg, at)) cuts.push_back(at);
  ASSERT_EQ(cuts.size(), 6u);  // sections 1, 3, 4, 5, 6, 7
  // The extra cuts, one inside section 7 and one just before the end marker, are appended, so
  // cuts[5] stays the start of section 7 for the code below.
  cuts.push_back(cuts.back() + 6);
  cuts.push_back(msg.size() - 4);
  for (std::size_t cut : cuts) {
    SCOPED_TRACE(cut);
    Outcome o = read_all(msg.substr(0, cut));
    EXPECT_EQ(o.rc, -1);
    EXPECT_EQ(o.error, "Ran out of file\n");
  }
  // Twelve octets end inside the 16 of section 0, before the total length is complete, so this
  // failure has its own text.
  Outcome head = read_all(msg.substr(0, 12));
  EXPECT_EQ(head.rc, -1);
  EXPECT_EQ(head.error, "Inside ReadGrib2Record\nERROR: Ran out of file reading SECT0\n");

  // The expected lengths come from ecCodes and not from the walk above, which keeps the check
  // independent.
  const std::string lengths = grib_get(file, "section1Length,section3Length,section4Length,section5Length,"
                                             "section6Length,section7Length");
  int l[6];
  ASSERT_EQ(std::sscanf(lengths.c_str(), "%d %d %d %d %d %d", &l[0], &l[1], &l[2], &l[3], &l[4], &l[5]), 6);
  // Builds the full expected text. Only the length of section 7 differs between the two cases
  // below, and -1 stands for the absent section 2.
  auto walk_texts = [&](int len7) {
    return "Inside ReadGrib2Record.. Calling FindSectLen\n"
           "ERROR (FindSectLen): Couldn't find the end of the message\n"
           "and it doesn't appear to repeat sections.\n"
           "so it is probably an ASCII / binary bug\n"
           "Max Sect Lengths: 16 " +
           std::to_string(l[0]) + " -1 " + std::to_string(l[1]) + " " + std::to_string(l[2]) + " " +
           std::to_string(l[3]) + " " + std::to_string(l[4]) + " " + std::to_string(len7) + "\n";
  };
  // "7777" cleared: no section follows section 7 either.
  std::string open = msg;
  // Four octets replace four, so the total length in section 0 still fits the message.
  open.replace(open.size() - 4, 4, std::string(4, '\0'));
  Outcome o = read_all(open);
  EXPECT_EQ(o.rc, -2);
  EXPECT_EQ(o.error, walk_texts(l[5]));
  // Section 7 declared 4 octets longer, over the end marker: no room is left for it.
  std::string over = msg;
  const std::size_t at7 = cuts[5];
  // With 4 more octets section 7 ends exactly at the end of the message, leaving nothing after it
  // to be recognised as the marker.
  const uint32_t len7 = be32(over, at7) + 4;
  for (int k = 0; k < 4; ++k) over[at7 + k] = static_cast<char>(len7 >> (24 - 8 * k));
  o = read_all(over);
  EXPECT_EQ(o.rc, -2);
  // The reported maximum is the declared length, including the 4 octets added above.
  EXPECT_EQ(o.error, walk_texts(l[5] + 4));
}

TEST_F(Grib2RecordDamage, EveryOctetSetToThreeValues) {
  const std::string simple = base();
  // A bitmap field, complex packing with spatial differencing, JPEG 2000 (the
  // g2clib path) and a message of two fields.
  const std::string rules = path("bitmap.rules");
  {
    // The enclosing block closes the stream, so the rules are written out before grib_filter reads
    // them.
    std::ofstream f(rules);
    // Two of the 12 values equal the missing value 9999, so the bitmap has points to mask.
    f << "set bitmapPresent = 1;\nset missingValue = 9999;\nset values = {0,1,9999,3,4,5,6,9999,8,9,10,11};\n"
         "write;\n";
  }
  const std::string bitmap = path("bitmap.grb2");
  ASSERT_EQ(run_output("grib_filter -o " + bitmap + " " + rules + " " + simple + " 2>&1"), "");
  const std::string two = path("two.grb2");
  ASSERT_EQ(run_output("python3 " VOLMAR_TEST_DATA "/splice_grib2.py fields " + two + " " + simple + " " + bitmap +
                       " 2>&1"),
            "");
  const std::string fixtures[] = {simple, bitmap, repacked(simple, "grid_complex_spatial_differencing"),
                                  repacked(simple, "grid_jpeg"), two};
  for (const std::string& file : fixtures) {
    SCOPED_TRACE(file);
    const std::string msg = read_file(file);
    const Outcome clean = read_all(msg);
    // The undamaged fixture has to read cleanly, otherwise failures in the sweep would say nothing
    // about the changed octet.
    ASSERT_EQ(clean.rc, 0) << clean.error;
    int failures = 0;
    for (std::size_t at = 0; at < msg.size(); ++at) {
      const unsigned char was = static_cast<unsigned char>(msg[at]);
      // The mask wraps 255 + 1 to 0. An octet of 0 is tried with 255 and 1, as its own value is
      // skipped below.
      for (int v : {0, 255, (was + 1) & 0xff}) {
        if (v == was) continue;
        std::string bad = msg;
        bad[at] = static_cast<char>(v);
        const Outcome o = read_all(bad);
        // Not each change is detectable, since an altered data octet may simply decode to another
        // value. A read that succeeds must then leave no error text behind.
        if (o.rc == 0) {
          EXPECT_EQ(o.error, "") << "octet " << at << " = " << v;
          continue;
        }
        ++failures;
        EXPECT_TRUE(o.rc == 1 || leads_as_its_code_says(o)) << "octet " << at << " = " << v << ": " << o.rc << "\n"
                                                            << o.error;
      }
    }
    // At least one change has to make the reader fail, or the sweep would pass without testing an
    // error path.
    EXPECT_GT(failures, 0);
  }
}

}  // namespace
