// Scan order and byte order conversions, byte-reversed file transfers and
// bit fields of a byte stream; positions counted by hand on small grids.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "support/temp_dir.hpp"
#include "volmar/grib2_scan.h"

namespace {

// A grid point with both coordinates counted from 1, x from the west and y from the south: on a 3
// x 2 grid (1, 2) is the north-west corner.
struct XY {
  long x, y;
};

// The result starts at (0, 0), outside the range from 1, so a position left unset fails the
// callers' checks.
XY xy(long row, unsigned char scan, long nx, long ny) {
  XY r{};
  ScanIndex2XY(row, &r.x, &r.y, scan, nx, ny);
  return r;
}

}  // namespace

TEST(Grib2Scan, StoredPositionsOnSmallGrids) {
  struct Case {
    unsigned char scan;
    // The row counts from 0 in storage order. With 0x10, row 4 = 1 * 3 + 1 is the second point of
    // the second row; that row runs back from x = 3, giving (2, 1).
    long row, x, y;
  };
  // Nx = 3, Ny = 2.
  const Case cases[] = {
      {0x00, 0, 1, 2}, {0x00, 3, 1, 1}, {0x00, 5, 3, 1},  // rows west to east, from the north
      {0x10, 4, 2, 1}, {0x10, 3, 3, 1}, {0x10, 2, 3, 2},  // second row runs back
      {0x60, 1, 1, 2}, {0x60, 2, 2, 1},                   // columns consecutive, from the south
      {0x40, 4, 2, 2}, {0x80, 0, 3, 2}, {0xC0, 0, 3, 1},
  };
  for (const Case& c : cases) {
    const XY p = xy(c.row, c.scan, 3, 2);
    EXPECT_EQ(p.x, c.x) << std::hex << int{c.scan} << " row " << c.row;
    EXPECT_EQ(p.y, c.y) << std::hex << int{c.scan} << " row " << c.row;
  }
  long row = -1;
  XY2ScanIndex(&row, 1, 1, 0x00, 3, 2);
  EXPECT_EQ(row, 3);
}

TEST(Grib2Scan, EveryFlagCombinationRoundTrips) {
  for (unsigned flags = 0; flags < 16; ++flags) {
    // The four flags sit in the high bits of the octet, so flags 0 to 15 become 0x00 to 0xF0.
    const auto scan = static_cast<unsigned char>(flags << 4);
    for (auto [nx, ny] : {std::pair{4L, 3L}, std::pair{3L, 5L}}) {
      std::vector<int> seen(static_cast<std::size_t>(nx * ny), 0);
      for (long row = 0; row < nx * ny; ++row) {
        const XY p = xy(row, scan, nx, ny);
        // Must stop the test here, since the point is used below as a subscript of the tally.
        ASSERT_TRUE(p.x >= 1 && p.x <= nx && p.y >= 1 && p.y <= ny);
        ++seen[static_cast<std::size_t>((p.y - 1) * nx + (p.x - 1))];
        long back = -1;
        XY2ScanIndex(&back, p.x, p.y, scan, nx, ny);
        EXPECT_EQ(back, row) << "scan " << std::hex << int{scan};
      }
      EXPECT_EQ(seen, std::vector<int>(seen.size(), 1));  // every point once
    }
  }
}

TEST(Grib2Scan, ByteReversal) {
  std::uint8_t d[6] = {1, 2, 3, 4, 5, 6};
  memswp(d, 2, 3);
  EXPECT_EQ(std::vector<int>(d, d + 6), (std::vector<int>{2, 1, 4, 3, 6, 5}));
  // Elements of one octet have nothing to reverse, so the array stays as the first call left it.
  memswp(d, 1, 6);
  EXPECT_EQ(d[0], 2);
  std::uint8_t r[6] = {};
  EXPECT_EQ(revmemcpy(r, d, 6), r);
  EXPECT_EQ(std::vector<int>(r, r + 6), (std::vector<int>{5, 6, 3, 4, 1, 2}));
  const std::uint8_t src[6] = {1, 2, 3, 4, 5, 6};
  // Each 3-octet element is reversed in place of order: the two elements themselves do not change
  // places, unlike in revmemcpy.
  revmemcpyRay(r, src, 3, 2);
  EXPECT_EQ(std::vector<int>(r, r + 6), (std::vector<int>{3, 2, 1, 6, 5, 4}));
  revmemcpyRay(r, src, 1, 6);
  EXPECT_EQ(std::vector<int>(r, r + 6), (std::vector<int>{1, 2, 3, 4, 5, 6}));
}

// Whole 4-octet words at any alignment and count, octets outside the run untouched.
TEST(Grib2Scan, WordReversalRuns) {
  for (std::size_t words : {0, 1, 3, 4, 5, 15, 16, 17, 35}) {
    for (std::size_t at : {0, 1, 3}) {
      std::vector<std::uint8_t> buf(at + 4 * words + 2);
      // The longest buffer has 145 octets, and i * 7 + 1 does not repeat modulo 256 within that
      // length, so a misplaced octet cannot pass for the right one.
      for (std::size_t i = 0; i < buf.size(); ++i) buf[i] = static_cast<std::uint8_t>(i * 7 + 1);
      const std::vector<std::uint8_t> was = buf;
      memswp(buf.data() + at, 4, words);
      for (std::size_t i = 0; i < buf.size(); ++i) {
        std::size_t from = i;
        // Mirrors the position within its word: with the run at 1, octet 2 has place 1 in word 0
        // and comes from 1 + 0 + 3 - 1 = 3.
        if (i >= at && i < at + 4 * words) from = at + (i - at) / 4 * 4 + 3 - (i - at) % 4;
        ASSERT_EQ(buf[i], was[from]) << words << " words at " << at << ", octet " << i;
      }
    }
  }
}

TEST(Grib2Scan, ByteReversedFiles) {
  volmar_test::TempDir dir("volmar_g2scan_");
  const std::string path = (dir / "words.bin").string();
  const std::uint8_t words[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(revfwrite(words, 4, 2, f), 2u);
  EXPECT_EQ(revfwrite(words, 1, 3, f), 3u);
  std::fclose(f);
  f = std::fopen(path.c_str(), "rb");
  std::uint8_t raw[11] = {};
  ASSERT_EQ(std::fread(raw, 1, 11, f), 11u);
  EXPECT_EQ(std::vector<int>(raw, raw + 11), (std::vector<int>{4, 3, 2, 1, 8, 7, 6, 5, 1, 2, 3}));
  std::rewind(f);
  std::uint8_t back[12] = {};
  EXPECT_EQ(revfread(back, 4, 2, f), 2u);
  EXPECT_EQ(std::vector<int>(back, back + 8), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));
  // A short read (3 four-byte elements asked, 2 there) stays as read.
  std::rewind(f);
  std::memset(back, 0, sizeof back);
  // The file has 11 octets, so two whole elements and three octets of a third arrive; only the
  // first 8 are compared, because a partial element has no defined value.
  EXPECT_EQ(revfread(back, 4, 3, f), 2u);
  EXPECT_EQ(std::vector<int>(back, back + 8), (std::vector<int>{4, 3, 2, 1, 8, 7, 6, 5}));
  std::fclose(f);
  // A stream that takes no bytes: 0.
  f = std::fopen(path.c_str(), "rb");
  // The stream is open for reading only, so the write fails.
  EXPECT_EQ(revfwrite(words, 4, 2, f), 0u);
  std::fclose(f);
}

TEST(Grib2Scan, BitFieldsOfAByteStream) {
  const std::uint8_t s[2] = {0xAB, 0xCD};
  std::uint8_t v[4] = {9, 9, 9, 9};
  // Bits still free in the current byte, 8 for a fresh one; reads and writes update it, and the
  // next call must continue with it.
  unsigned char loc = 8;
  std::size_t used = 99;
  // The first 12 bits are 0xABC, delivered least significant octet first with the rest of the
  // destination zeroed. One byte is finished and 4 bits of the next remain.
  ASSERT_EQ(memBitRead(v, 4, s, 12, &loc, &used), 0);
  EXPECT_EQ(std::vector<int>(v, v + 4), (std::vector<int>{0xBC, 0x0A, 0, 0}));
  EXPECT_EQ(used, 1u);
  EXPECT_EQ(loc, 4);
  // The count of used bytes is relative to the pointer passed, so the caller advances the stream
  // itself.
  ASSERT_EQ(memBitRead(v, 1, s + used, 4, &loc, &used), 0);
  EXPECT_EQ(v[0], 0xD);
  EXPECT_EQ(used, 1u);
  EXPECT_EQ(loc, 8);
  // Whole octets at a fresh byte; a value wider than the destination; 0 bits.
  loc = 8;
  ASSERT_EQ(memBitRead(v, 4, s, 16, &loc, &used), 0);
  EXPECT_EQ(v[0], 0xCD);
  EXPECT_EQ(v[1], 0xAB);
  EXPECT_EQ(used, 2u);
  // Twelve bits need two octets and the destination has one, hence status 1.
  EXPECT_EQ(memBitRead(v, 1, s, 12, &loc, &used), 1);
  ASSERT_EQ(memBitRead(v, 4, s, 0, &loc, &used), 0);
  EXPECT_EQ(used, 0u);
  EXPECT_EQ(v[0] | v[1], 0);

  // Writing the same fields back makes the same stream.
  std::uint8_t out[3] = {0xFF, 0xFF, 0xFF};
  const std::uint8_t abc[2] = {0xBC, 0x0A}, d[1] = {0x0D};
  loc = 8;
  out[0] = 0;  // the current byte is ORed into, further bytes cleared first
  ASSERT_EQ(memBitWrite(abc, 2, out, 12, &loc, &used), 0);
  EXPECT_EQ(used, 1u);
  EXPECT_EQ(loc, 4);
  ASSERT_EQ(memBitWrite(d, 1, out + used, 4, &loc, &used), 0);
  EXPECT_EQ(used, 1u);
  EXPECT_EQ(loc, 8);
  // The 16 bits fill two octets, yet the third went from 0xFF to 0: the writer clears the byte
  // after the data, so the buffer needs room for it.
  EXPECT_EQ(std::vector<int>(out, out + 3), (std::vector<int>{0xAB, 0xCD, 0x00}));
  EXPECT_EQ(memBitWrite(abc, 1, out, 12, &loc, &used), 1);
  // Set again so that the next write does not depend on what the refused one left.
  loc = 8;
  ASSERT_EQ(memBitWrite(abc, 2, out, 16, &loc, &used), 0);
  // This octet held 0xAB after the earlier writes; ORing 0x0A into that would have left 0xAB.
  EXPECT_EQ(out[0], 0x0A);
  EXPECT_EQ(out[1], 0xBC);
  EXPECT_EQ(used, 2u);
}
