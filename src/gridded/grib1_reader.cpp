// GRIB message finding and the edition-1 record reader.
#include <sys/types.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

#include "gridded/grib_message.hpp"
#include "gridded/support.hpp"
#include "platform/uio.hpp"
#include "volmar/grib1.h"
#include "volmar/grib2_meta.h"
#include "volmar/grib2_names.h"
#include "volmar/grib2_scan.h"
#include "volmar/grib_text.h"

namespace volmar::gridded {
namespace {

// Minimum lengths of the sections: the octets the reader reads of each.
constexpr std::uint32_t kMinPds = 28, kMinGds = 32, kMinBms = 6, kMinBds = 11;
// Missing value of absent bitmap points before it is chosen.
constexpr double kBigMissing = 9.999e20;

// GRIB integers are big-endian. Building them octet by octet gives the same result whatever the
// byte order of the host: octets 1 and 44 give 1 * 256 + 44 = 300.
std::uint32_t u2(const std::uint8_t* p) { return (std::uint32_t{p[0]} << 8) | p[1]; }
std::uint32_t u3(const std::uint8_t* p) { return (std::uint32_t{p[0]} << 16) | (std::uint32_t{p[1]} << 8) | p[2]; }
std::uint32_t u4(const std::uint8_t* p) { return (u2(p) << 16) | u2(p + 2); }
// Sign and magnitude, not two's complement.
std::int32_t s2(const std::uint8_t* p) {
  // The top bit is masked off before the sign is applied. Octets 80 05 (hex) give -5, where a
  // two's complement reading would give -32763, and 80 00 gives 0.
  std::int32_t v = static_cast<std::int32_t>(u2(p) & 0x7fff);
  return (p[0] & 0x80) ? -v : v;
}
// The same form over 23 bits of magnitude, so the range is -8388607 to 8388607. Octets 80 75 30
// (hex) give -30000, which degrees() turns into -30.0.
std::int32_t s3(const std::uint8_t* p) {
  std::int32_t v = static_cast<std::int32_t>(u3(p) & 0x7fffff);
  return (p[0] & 0x80) ? -v : v;
}
// A latitude or longitude of 3 octets in thousandths of a degree.
double degrees(const std::uint8_t* p) { return s3(p) / 1000.0; }

// Seconds of `value` in GRIB1 time unit `unit`; false when the unit is not one
// of fixed length. GRIB1's 15 and 30 minutes (13, 14) and second (254) have
// other numbers in the GRIB2 table the rest goes through (there 13 is the second).
bool grib1_seconds(std::int32_t value, int unit, double* seconds) {
  // The three GRIB1 codes have to be caught before the default, because ParseSect4Time2sec knows
  // 13 too: a value of 4 in unit 13 is 3600 seconds here and would be 4 there.
  switch (unit) {
    case 13: *seconds = value * 900.0; return true;
    case 14: *seconds = value * 1800.0; return true;
    case 254: *seconds = value; return true;
    default: return ParseSect4Time2sec(value, unit, seconds) == 0;
  }
}

// Adds a forecast offset to the reference time; 6 in unit 1 (hours) gives refTime + 21600. A unit
// that cannot be converted is not an error: it prints a warning and the result is refTime itself,
// so the record still decodes with a zero offset.
std::int64_t after(std::int64_t refTime, std::int32_t value, int unit) {
  double seconds;
  if (!grib1_seconds(value, unit, &seconds)) {
    uio::printf_out("Warning! : Can't figure out time unit of %d\n", unit);
    return refTime;
  }
  return refTime + static_cast<std::int64_t>(seconds);
}

// Used to spot section space that was filled with zeros or ones instead of values. With n of 0 the
// answer is true.
bool all_octets(const std::uint8_t* p, std::size_t n, std::uint8_t v) {
  return std::all_of(p, p + n, [v](std::uint8_t c) { return c == v; });
}

// Increment of a latitude/longitude grid that does not give it: the span of
// the corners over the cells between them.
void derive_increments(gdsType& g) {
  // With scan bit 0x80 set the points run westward, so the span goes from lon2 up to lon1. A
  // negative span means the grid crosses the zero meridian: 350 to 10 gives -340, and adding 360
  // gives 20, which over 21 points is an increment of 1 degree.
  double lonSpan = (g.scan & 0x80) ? g.lon1 - g.lon2 : g.lon2 - g.lon1;
  while (lonSpan < 0) lonSpan += 360;
  // Nx points have Nx - 1 cells between them. A single column or row has no cell, so its increment
  // is 0 and the division by zero is avoided.
  g.Dx = g.Nx > 1 ? lonSpan / (g.Nx - 1) : 0;
  g.Dy = g.Ny > 1 ? std::fabs(g.lat2 - g.lat1) / (g.Ny - 1) : 0;
}

}  // namespace

// Fills IS->ipack with the whole message: the `have` octets the caller has already taken from the
// stream, then the rest from fp. `have` must not exceed gribLen or one chunk, since the first
// allocation is sized from the smaller of these. The buffer stays in IS for the next message and
// grows as data arrives, so a large gribLen on a short file costs about one chunk more than the
// file really holds.
bool read_message(std::FILE* fp, IS_dataType* IS, const void* head, std::uint32_t have, std::uint32_t gribLen,
                  bool reversed) {
  constexpr std::size_t kChunk = std::size_t{1} << 20;
  // Reversed words are reversed in pieces that stay in cache from the read.
  constexpr std::size_t kPiece = std::size_t{1} << 18;
  // Words before this index are already reversed, words from it on are still in file order. A word
  // must be turned exactly once, as a second reversal would restore it.
  std::size_t turned = 0;  // words reversed so far
  auto turn = [&](std::size_t upto) {
    if (!reversed) return;
    memswp(IS->ipack + turned, 4, upto - turned);
    turned = upto;
  };
  // Rounds octets up to whole words (9 octets need 3 words) and does not shrink the buffer.
  // ipackLen counts words, not octets. The buffer may move, so IS->ipack has to be read again
  // after a call instead of being kept in a local pointer.
  auto grow = [IS](std::size_t octets) {
    std::int32_t words = static_cast<std::int32_t>((octets + 3) / 4);
    if (IS->ipackLen < words) {
      IS->ipack = static_cast<std::int32_t*>(c_realloc(IS->ipack, static_cast<std::size_t>(words) * 4));
      IS->ipackLen = words;
    }
  };
  grow(std::min<std::size_t>(gribLen, kChunk));
  std::memcpy(IS->ipack, head, have);
  std::size_t done = have;
  while (done < gribLen) {
    std::size_t want = std::min<std::size_t>(gribLen - done, kChunk);
    grow(done + want);
    for (const std::size_t end = done + want; done < end;) {
      // A reversed read asks for small pieces so that turn() can work on them straight after the
      // read; otherwise the whole chunk is taken with one fread.
      const std::size_t ask = reversed ? std::min(kPiece, end - done) : end - done;
      const std::size_t got = std::fread(reinterpret_cast<char*>(IS->ipack) + done, 1, ask, fp);
      done += got;
      if (got < ask) {
        // The words turned so far are turned back, so that after a short read the buffer is in
        // file order throughout and not half and half.
        if (reversed) memswp(IS->ipack, 4, turned);
        errSprintf("Ran out of file\n");
        return false;
      }
      // The division rounds down, so a word with only some of its octets read waits for the next
      // piece: with 10 octets in place, 2 words are turned.
      turn(done / 4);
    }
  }
  grow(gribLen);
  std::size_t words = (std::size_t{gribLen} + 3) / 4;
  // The last word's octets beyond the message are cleared.
  std::memset(reinterpret_cast<char*>(IS->ipack) + gribLen, 0, words * 4 - gribLen);
  // This has to follow the clearing above, because reversing the last word moves its padding
  // octets to the other end of the word.
  turn(words);
  return true;
}

// Axes are in kilometres. A majEarth outside 6000 to 7000, such as 0, means no override and leaves
// what section 2 gave; the negated test sends NaN the same way. A good majEarth with a minEarth
// out of range gives a sphere: 6371.2 and 0 set both axes to 6371.2.
void override_earth(gdsType* gds, double majEarth, double minEarth) {
  if (!(majEarth > 6000 && majEarth < 7000)) return;
  if (minEarth > 6000 && minEarth < 7000) {
    gds->f_sphere = 0;
    gds->majEarth = majEarth;
    gds->minEarth = minEarth;
  } else {
    gds->f_sphere = 1;
    gds->majEarth = gds->minEarth = majEarth;
  }
}

// Writes UTC as year, month, day, hour and minute, so 0 gives "197001010000". The buffer must have
// room for 20 characters, the limit given to strftime. A time that cannot be converted gives an
// empty string.
void format_utc(std::int64_t seconds, char* out) {
  std::time_t t = static_cast<std::time_t>(seconds);
  std::tm tm{};
  if (!gmtime_r(&t, &tm) || std::strftime(out, 20, "%Y%m%d%H%M", &tm) == 0) out[0] = '\0';
}

}  // namespace volmar::gridded

using namespace volmar::gridded;

// Decodes the IBM System/360 single format: a sign bit, a 7-bit power of 16 with an offset of 64,
// and a 24-bit fraction. For 0x41100000 the fraction is 1/16 and the exponent 65 - 64 = 1, which
// gives 1.0.
extern "C" double fval_360(uint32_t aval) {
  double mantissa = static_cast<double>(aval & 0xffffff) / 16777216.0;
  int exponent = static_cast<int>((aval >> 24) & 0x7f) - 64;
  double value = mantissa * std::pow(16.0, exponent);
  return (aval & 0x80000000u) ? -value : value;
}

// Scans forward to "GRIB", keeps what came before it as the WMO header, then reads section 0.
// Afterwards fp stands 8 octets into an edition 1 message or 16 into an edition 2 message. Returns
// 0 for a header of an accepted length, 1 for another length (the message is still usable) and a
// negative code on failure. wmo needs expect + 1 characters, and sect0 needs four words because
// edition 2 fills them.
extern "C" int ReadSECT0(FILE* fp, int expect, int expect2, char* wmo, int32_t* sect0, uint32_t* gribLen,
                         uint32_t* wmoLen, int* version, int limit) {
  static constexpr char kGrib[] = "GRIB";
  int matched = 0;
  std::uint32_t count = 0;
  while (matched < 4) {
    int c = std::getc(fp);
    // A limit of 0 or less means searching to the end of the file. The count includes the four
    // letters themselves and is tested before it goes up, so a limit of 300 lets 301 octets
    // through.
    if (c == EOF || (limit > 0 && count > static_cast<std::uint32_t>(limit))) {
      errSprintf("ERROR: Couldn't find 'GRIB'\n");
      return -1;
    }
    // The letters of "GRIB" may land in wmo as well, since it is not yet known that the header has
    // ended; the terminator written after the loop cuts them off.
    if (count < static_cast<std::uint32_t>(std::max(expect, 0))) wmo[count] = static_cast<char>(c);
    ++count;
    // A 'G' restarts the match at 1 instead of 0, so "GGRIB" is found. Nothing is lost by this, as
    // 'G' occurs in the word only at its start.
    if (c == 'G')
      matched = 1;
    else if (c == kGrib[matched])
      ++matched;
    else
      matched = 0;
  }
  *wmoLen = count - 4;
  // A header longer than expect is cut to expect characters, while wmoLen still reports its full
  // length.
  wmo[std::min<std::uint32_t>(*wmoLen, static_cast<std::uint32_t>(std::max(expect, 0)))] = '\0';
  int result = (*wmoLen == 0 || *wmoLen == static_cast<std::uint32_t>(expect) ||
                *wmoLen == static_cast<std::uint32_t>(expect2) || *wmoLen == 21)
                   ? 0
                   : 1;
  // The four letters were consumed by the search, so they are put back here to make the copy in
  // sect0 complete. Both editions keep their number in octet 8, which is why 8 octets are read
  // before the edition is known.
  std::uint8_t octets[16] = {'G', 'R', 'I', 'B'};
  if (std::fread(octets + 4, 1, 4, fp) != 4) {
    errSprintf("ERROR: Ran out of file reading SECT0\n");
    return -2;
  }
  *version = octets[7];
  if (*version == 1) {
    *gribLen = u3(octets + 4);
    std::memcpy(sect0, octets, 8);
  } else if (*version == 2) {
    if (std::fread(octets + 8, 1, 8, fp) != 8) {
      errSprintf("ERROR: Ran out of file reading SECT0\n");
      return -2;
    }
    std::memcpy(sect0, octets, 16);
    // Edition 2 has an 8-octet length. The upper half must be 0, because gribLen holds 32 bits and
    // takes the lower half alone.
    if (u4(octets + 8) != 0) {
      errSprintf("Most significant long int of GRIB length was not 0?\n");
      errSprintf("This is either an error, or we have a single GRIB message which is larger than 2^31 = "
                 "2,147,283,648 bytes.\n");
      return -4;
    }
    *gribLen = u4(octets + 12);
  } else {
    errSprintf("ERROR: Grib edition is not 1 or 2\n");
    return -3;
  }
  // This floor also keeps the subtraction of 8 or 16 octets in FindGRIBMsg from wrapping below
  // zero.
  if (*gribLen < 16) {
    errSprintf("GRIB length %ld was < 16?\n", static_cast<int32_t>(*gribLen));
    return -5;
  }
  return result;
}

// Moves fp forward past msgNum - 1 messages, counting from 1 at the current position. *offset is
// added to, not set, so the caller must give it a starting value; it grows by header plus message
// length for each one passed. On success fp stands before any WMO header of the wanted message,
// ready for ReadSECT0.
extern "C" int FindGRIBMsg(FILE* fp, int msgNum, int64_t* offset) {
  int cnt = 1;
  char wmo[81];
  int32_t sect0[4];
  uint32_t gribLen, wmoLen;
  int version;
  for (;;) {
    // One octet is read and pushed back to tell the end of the file from further data. A result of
    // 0 therefore means that something follows, not that "GRIB" has been found there.
    int c = std::getc(fp);
    if (c == EOF) break;
    std::ungetc(c, fp);
    if (cnt >= msgNum) return 0;
    if (ReadSECT0(fp, 80, 40, wmo, sect0, &gribLen, &wmoLen, &version, 300) < 0) {
      preErrSprintf("Inside FindGRIBMsg\n");
      return -1;
    }
    // ReadSECT0 has consumed section 0 already, so for a message of 1000 octets 984 remain in
    // edition 2 and 992 in edition 1.
    std::uint32_t skip = gribLen - (version == 2 ? 16 : 8);
    if (fseeko(fp, static_cast<off_t>(skip), SEEK_CUR) != 0) {
      // A stream that cannot seek (a pipe) is read through.
      for (std::uint32_t i = 0; i < skip && std::getc(fp) != EOF; ++i) {
      }
    }
    *offset += static_cast<int64_t>(gribLen) + wmoLen;
    ++cnt;
  }
  errSprintf("ERROR: Ran out of file looking for msgNum %d.\n", msgNum);
  errSprintf("       Current msgNum %d\n", cnt);
  return -2;
}

// Decodes the product definition section, checks its length against the message and moves curLoc
// past it. The three length octets at pds must be readable before the call, as they are read
// before the check. f_gds and f_bms tell the caller which optional sections follow, and DSF is the
// decimal scale that ReadGrib1Sect4 needs.
extern "C" int ReadGrib1Sect1(const uint8_t* pds, uint32_t gribLen, uint32_t* curLoc, pdsG1Type* pdsMeta,
                              char* f_gds, uint8_t* gridID, char* f_bms, short int* DSF) {
  std::uint32_t len = u3(pds);
  if (len < kMinPds || static_cast<std::uint64_t>(*curLoc) + len > gribLen) {
    errSprintf("Ran out of data in PDS (GRIB 1 Section 1)\n");
    return -1;
  }
  *curLoc += len;
  const std::uint8_t* o = pds - 1;  // o[n] is octet n of the section
  pdsMeta->mstrVersion = o[4];
  pdsMeta->center = o[5];
  pdsMeta->genProcess = o[6];
  *gridID = o[7];
  *f_gds = (o[8] & 128) ? 1 : 0;
  *f_bms = (o[8] & 64) ? 1 : 0;
  pdsMeta->cat = o[9];
  pdsMeta->levelType = o[10];
  pdsMeta->levelVal = static_cast<int32_t>(u2(o + 11));
  // Octet 25 is the century and octet 13 the year within it, running from 1 to 100. Year 2000 is
  // century 20, year 100: 100 + 100 * 19. A year written as 0 is taken as the end of its century,
  // so 0 with century 20 also gives 2000.
  int year = o[13] == 0 ? 100 * o[25] : o[13] + 100 * (o[25] - 1);
  if (ParseTime(&pdsMeta->refTime, year, o[14], o[15], o[16], o[17], 0) != 0) {
    preErrSprintf("Error In call to ParseTime\n");
    errSprintf("(Probably a corrupt file)\n");
    return -1;
  }
  pdsMeta->timeRange = o[21];
  // Range 10 joins octets 19 and 20 into one 16-bit offset, so octets 1 and 44 mean 300 units.
  // Read apart, as in the other branch, they would be two unrelated short offsets.
  if (pdsMeta->timeRange == 10) {
    pdsMeta->P1 = after(pdsMeta->refTime, static_cast<int32_t>(u2(o + 19)), o[18]);
    pdsMeta->P2 = pdsMeta->P1;
    pdsMeta->validTime = pdsMeta->P1;
  } else {
    pdsMeta->P1 = after(pdsMeta->refTime, o[19], o[18]);
    pdsMeta->P2 = after(pdsMeta->refTime, o[20], o[18]);
    switch (pdsMeta->timeRange) {
      // These ranges describe a period from P1 to P2 and are valid at its end: an accumulation (4)
      // with P1 = 0 and P2 = 6 hours is valid at 6 hours. Other ranges use P1.
      case 2: case 3: case 4: case 5: case 51: pdsMeta->validTime = pdsMeta->P2; break;
      default: pdsMeta->validTime = pdsMeta->P1; break;
    }
  }
  pdsMeta->Average = static_cast<int32_t>(u2(o + 22));
  pdsMeta->numberMissing = o[24];
  pdsMeta->subcenter = o[26];
  *DSF = static_cast<short>(s2(o + 27));
  return 0;
}

// Decodes the grid definition section and moves curLoc past it. Returns -1 for a length that does
// not fit and -2 for a grid the reader does not take. *gdsMeta stays as it was until the
// projection has been accepted, then it is cleared and refilled.
extern "C" int ReadGrib1Sect2(const uint8_t* gds, uint32_t gribLen, uint32_t* curLoc, gdsType* gdsMeta) {
  std::uint32_t len = u3(gds);
  if (len < kMinGds || static_cast<std::uint64_t>(*curLoc) + len > gribLen) {
    errSprintf("Ran out of data in GDS (GRIB 1 Section 2)\n");
    return -1;
  }
  *curLoc += len;
  const std::uint8_t* o = gds - 1;
  // 255 says that no list of vertical coordinates or row lengths follows the grid. The fixed
  // layout and exact lengths expected below depend on that.
  if (o[5] != 255) {
    errSprintf("GRIB1 GDS: Expect PV = 255 != %d\n", static_cast<int>(o[5]));
    return -2;
  }
  int type = o[6];
  if (type != GB1S2_LATLON && type != GB1S2_MERCATOR && type != GB1S2_LAMBERT && type != GB1S2_POLAR) {
    errSprintf("Grid projection number is %d\n", type);
    errSprintf("Don't know how to handle this grid projection.\n");
    return -2;
  }
  gdsType& g = *gdsMeta;
  // The projections set different fields, so clearing first keeps values of an earlier grid out of
  // those that this one leaves alone.
  g = gdsType{};
  g.Nx = static_cast<int32_t>(u2(o + 7));
  g.Ny = static_cast<int32_t>(u2(o + 9));
  g.lat1 = degrees(o + 11);
  g.lon1 = degrees(o + 14);
  g.resFlag = o[17];
  if (g.resFlag & 64) {
    g.f_sphere = 0;
    g.majEarth = 6378.160;
    g.minEarth = 6356.775;
  } else {
    g.f_sphere = 1;
    g.majEarth = g.minEarth = 6367.47;
  }
  g.scan = o[28];
  // The product is formed in 64 bits, as 65535 by 65535 does not fit in 32, and is compared with
  // kMaxPoints before it is narrowed.
  std::uint64_t points = static_cast<std::uint64_t>(g.Nx) * static_cast<std::uint64_t>(g.Ny);
  if (points > kMaxPoints) {
    errSprintf("Grid of %ld by %ld points is larger than the reader takes.\n", g.Nx, g.Ny);
    return -2;
  }
  g.numPts = static_cast<int32_t>(points);
  switch (type) {
    case GB1S2_LATLON:
      if (len != 32 && len != 42 && len != 52) {
        errSprintf("For LatLon GDS, should have 32 or 42 or 52 bytes of data\n");
        return -1;
      }
      g.projType = 0;
      g.lat2 = degrees(o + 18);
      g.lon2 = degrees(o + 21);
      g.Dx = u2(o + 24) / 1000.0;
      g.Dy = u2(o + 26) / 1000.0;
      // Without flag 128 the two increments just read carry no value and are replaced.
      // derive_increments works from the corners, the scan mode, Nx and Ny, so these must be set
      // first.
      if (!(g.resFlag & 128)) derive_increments(g);
      // The longer forms carry extra parameters after octet 32: 10 octets for a stretched grid, 20
      // for a rotated one with stretching. Space filled with zeros or ones counts as absent, and
      // f_typeLatLon then stays 0.
      if (len == 42 && !all_octets(o + 33, 10, 0) && !all_octets(o + 33, 10, 255)) {
        g.f_typeLatLon = 1;
        g.poleLat = degrees(o + 33);
        g.poleLon = degrees(o + 36);
        g.stretchFactor = fval_360(u4(o + 39));
      } else if (len == 52 && !all_octets(o + 33, 20, 0) && !all_octets(o + 33, 20, 255)) {
        g.f_typeLatLon = 2;
        g.southLat = degrees(o + 33);
        g.southLon = degrees(o + 36);
        g.angleRotate = fval_360(u4(o + 39));
        g.poleLat = degrees(o + 43);
        g.poleLon = degrees(o + 46);
        g.stretchFactor = fval_360(u4(o + 49));
      }
      break;
    case GB1S2_MERCATOR:
      if (len != 42) {
        errSprintf("For Mercator GDS, should have 42 bytes of data\n");
        return -1;
      }
      g.projType = 10;
      g.lat2 = degrees(o + 18);
      g.lon2 = degrees(o + 21);
      g.meshLat = degrees(o + 24);
      g.Dx = u3(o + 29);
      g.Dy = u3(o + 32);
      break;
    case GB1S2_LAMBERT:
      if (len != 42) {
        errSprintf("For Lambert GDS, should have 42 bytes of data\n");
        return -1;
      }
      g.projType = 30;
      g.orientLon = degrees(o + 18);
      g.Dx = u3(o + 21);
      g.Dy = u3(o + 24);
      g.center = o[27];
      g.scaleLat1 = degrees(o + 29);
      g.meshLat = g.scaleLat1;
      g.scaleLat2 = degrees(o + 32);
      g.southLat = degrees(o + 35);
      g.southLon = degrees(o + 38);
      break;
    default:  // polar stereographic
      if (len != 32) {
        errSprintf("For Polar GDS, should have 32 bytes of data\n");
        return -1;
      }
      g.projType = 20;
      g.orientLon = degrees(o + 18);
      g.Dx = u3(o + 21);
      g.Dy = u3(o + 24);
      // The standard fixes the latitude of the grid length for this projection at 60 degrees, so
      // there is no octet to read it from.
      g.meshLat = 60;
      g.center = o[27];
      g.scaleLat1 = g.scaleLat2 = (g.center & 128) ? -90 : 90;
      break;
  }
  return 0;
}

// Expands the bitmap to one octet of 0 or 1 per point; `bitmap` must have room for NxNy of them.
// The result is in the order of the message, not of the output grid, and ReadGrib1Sect4 indexes it
// that way.
extern "C" int ReadGrib1Sect3(const uint8_t* bms, uint32_t gribLen, uint32_t* curLoc, uint8_t* bitmap,
                              uint32_t NxNy) {
  std::uint32_t len = u3(bms);
  if (len < kMinBms || static_cast<std::uint64_t>(*curLoc) + len > gribLen) {
    errSprintf("Ran out of data in BMS (GRIB 1 Section 3)\n");
    return -1;
  }
  *curLoc += len;
  const std::uint8_t* o = bms - 1;
  std::uint64_t bits = static_cast<std::uint64_t>(NxNy) + o[4];
  std::uint64_t available = static_cast<std::uint64_t>(len - 6) * 8;
  // Points and padding must fill the section exactly. A grid of 100 points in a section of 20
  // octets has 14 * 8 = 112 bits available, so octet 4 has to say 12 unused.
  if (bits != available) {
    errSprintf("NxNy + # of unused bits %ld != # of available bits %ld\n", static_cast<int32_t>(bits),
               static_cast<int32_t>(available));
    return -2;
  }
  if (o[5] != 0 || o[6] != 0) {
    errSprintf("Don't handle predefined bitmaps yet.\n");
    return -2;
  }
  // The first point is in the highest bit. Point 10 is taken from the second bitmap octet, shifted
  // right by 7 - 2 = 5.
  for (std::uint32_t j = 0; j < NxNy; ++j) bitmap[j] = (o[7 + j / 8] >> (7 - j % 8)) & 1;
  return 0;
}

// Unpacks simple packing: value = (R + X * 2^E) / 10^DSF, then unitM and unitB convert the unit.
// `data` must hold numPts values, and with f_bms set `bitmap` must hold numPts flags. Minimum,
// maximum and the missing value go to meta->gridAttrib.
extern "C" int ReadGrib1Sect4(const uint8_t* bds, uint32_t gribLen, uint32_t* curLoc, short int DSF, double* data,
                              grib_MetaData* meta, char f_bms, const uint8_t* bitmap, double unitM, double unitB) {
  const gdsType& g = meta->gds;
  if (static_cast<std::int64_t>(g.Nx) * g.Ny != g.numPts) {
    errSprintf("(Nx * Ny != numPts) ?? in BDS (GRIB 1 Section 4)\n");
    return -2;
  }
  std::uint32_t len = u3(bds);
  if (len < kMinBds || static_cast<std::uint64_t>(*curLoc) + len > gribLen) {
    errSprintf("Ran out of data in BDS (GRIB 1 Section 4)\n");
    return -1;
  }
  *curLoc += len;
  const std::uint8_t* o = bds - 1;
  std::uint8_t flags = o[4];
  if (flags & 128) {
    errSprintf("Don't know how to handle Spherical Harmonics yet.\n");
    return -2;
  }
  if (flags & 16) {
    errSprintf("Don't know how to handle Octet 14 data yet.\n");
    return -2;
  }
  if (flags & 64) {
    errSprintf("Don't know how to handle Complex GRIB1 packing yet.\n");
    return -2;
  }
  gridAttribType& a = meta->gridAttrib;
  a.fieldType = (flags & 32) ? 32 : 0;
  a.packType = 0;
  std::uint32_t fill = flags & 0x0f;
  int E = s2(o + 5);
  double R = fval_360(u4(o + 7));
  int numBits = o[11];
  std::uint64_t numPts = static_cast<std::uint32_t>(g.numPts);
  std::uint64_t available = (static_cast<std::uint64_t>(len) - 11) * 8;
  // A wrong total only brings a warning, since the points may still be there in full; 88 is the 11
  // header octets in bits. With a bitmap the test is skipped, because absent points take no space.
  // A real shortage is refused further down.
  if (!f_bms && static_cast<std::uint64_t>(len) * 8 != numPts * numBits + fill + 88) {
    uio::printf_out("numPts * (numBits in a Group) + # of unused bits %d != # of available bits %d\n",
                    static_cast<int32_t>(numPts * numBits + fill), static_cast<int32_t>(available));
  }
  if (numBits > 32) {
    errSprintf("The number of bits per number is larger than 32?\n");
    return -2;
  }
  // Absent points have no packed number. With 60 of 100 points present at 12 bits, 720 bits or 90
  // octets are needed, not 150.
  std::uint64_t present = f_bms ? static_cast<std::uint64_t>(std::count(bitmap, bitmap + numPts, 1)) : numPts;
  if (present * numBits > available) {
    errSprintf("Ran out of data in BDS (GRIB 1 Section 4)\n");
    return -1;
  }
  double tenD = std::pow(10.0, DSF);
  double twoE = std::ldexp(1.0, E);
  a.refVal = static_cast<float>(R);
  a.ESF = static_cast<int16_t>(E);
  a.DSF = DSF;
  // Both limits start from the value for X = 0, which also serves when the bitmap leaves no point
  // present. The loop widens both, as a negative unitM would turn the order round.
  a.min = R / tenD * unitM + unitB;
  a.max = a.min;
  a.f_maxmin = 1;
  a.numMissing = 0;
  // Scan mode 0x40 stores points in the order of the output, so the index is used as it is. Other
  // modes go through ScanIndex2XY, whose x and y count from 1.
  const bool direct = (g.scan & 0xE0) == 0x40;
  auto cell = [&](std::uint64_t k) -> std::uint64_t {
    if (direct) return k;
    long x, y;
    ScanIndex2XY(static_cast<long>(k), &x, &y, g.scan, g.Nx, g.Ny);
    return static_cast<std::uint64_t>(x - 1) + static_cast<std::uint64_t>(y - 1) * static_cast<std::uint64_t>(g.Nx);
  };
  const std::uint8_t* src = o + 12;
  // src and bufLoc together hold the bit position. Packed numbers need not end on an octet
  // boundary, so both must carry over from one point to the next.
  unsigned char bufLoc = 8;
  for (std::uint64_t k = 0; k < numPts; ++k) {
    std::uint64_t c = cell(k);
    // An absent point must be skipped before the bit read. Reading for it would shift the numbers
    // of the points after it.
    if (f_bms && !bitmap[k]) {
      data[c] = kBigMissing;
      ++a.numMissing;
      continue;
    }
    std::uint32_t X = 0;
    // With 0 bits per number the field is constant: X stays 0 and present points get the reference
    // value.
    if (numBits > 0) {
      std::size_t used;
      memBitRead(&X, sizeof X, src, static_cast<std::size_t>(numBits), &bufLoc, &used);
      src += used;
    }
    double v = (R + X * twoE) / tenD * unitM + unitB;
    data[c] = v;
    if (v < a.min) a.min = v;
    if (v > a.max) a.max = v;
  }
  if (!f_bms) {
    a.missManage = 0;
    return 0;
  }
  a.missManage = 1;
  double missing = kBigMissing;
  // The missing value must not be a value the field can hold. Data from 950 to 1050 gets 9999;
  // data from 0 to 12000 contains 9999 and keeps 9.999e20; if that lies in the range too, max + 1
  // is used.
  if (9999 < a.min || 9999 > a.max)
    missing = 9999;
  else if (kBigMissing >= a.min && kBigMissing <= a.max)
    missing = a.max + 1;
  if (missing != kBigMissing) {
    // Absent points were filled with kBigMissing before the range was known, so a different choice
    // needs this second pass through the same cell mapping.
    for (std::uint64_t k = 0; k < numPts; ++k)
      if (!bitmap[k]) data[cell(k)] = missing;
  }
  a.missPrim = missing;
  return 0;
}

// Decodes one edition 1 message whose 8 octets of section 0 were already read into sect0. The
// sections run in file order, since each moves curLoc to the start of the next. The negative
// result tells the stage: -1 reading or section 1, -2 grid, -3 bitmap, -4 data, -5 end marker.
// *Grib_Data belongs to the caller and is enlarged here when *grib_DataLen, counted in doubles, is
// too small.
extern "C" int ReadGrib1Record(FILE* fp, int8_t f_unit, double** Grib_Data, uint32_t* grib_DataLen,
                               grib_MetaData* meta, IS_dataType* IS, const int32_t sect0[2], uint32_t gribLen,
                               double majEarth, double minEarth) {
  if (!read_message(fp, IS, sect0, 8, gribLen)) return -1;
  const std::uint8_t* c = reinterpret_cast<const std::uint8_t*>(IS->ipack);
  // Every section reads its 3 length octets before it checks its length.
  auto room = [&](std::uint32_t at) { return static_cast<std::uint64_t>(at) + 3 <= gribLen; };
  std::uint32_t curLoc = 8;
  char f_gds = 0, f_bms = 0;
  std::uint8_t gridID = 0;
  short DSF = 0;
  meta->GribVersion = 1;
  if (!room(curLoc)) {
    errSprintf("Ran out of data in PDS (GRIB 1 Section 1)\n");
    preErrSprintf("Inside ReadGrib1Record\n");
    return -1;
  }
  if (ReadGrib1Sect1(c + curLoc, gribLen, &curLoc, &meta->pds1, &f_gds, &gridID, &f_bms, &DSF) != 0) {
    preErrSprintf("Inside ReadGrib1Record\n");
    return -1;
  }
  if (!f_gds) {
    errSprintf("Don't know how to handle a gridID lookup yet.\n");
    return -2;
  }
  // This line only sets the message. The condition below tests room again and stops before
  // ReadGrib1Sect2 can touch the length octets; the bitmap and data sections follow the same
  // pattern.
  if (!room(curLoc)) errSprintf("Ran out of data in GDS (GRIB 1 Section 2)\n");
  if (!room(curLoc) || ReadGrib1Sect2(c + curLoc, gribLen, &curLoc, &meta->gds) != 0) {
    preErrSprintf("Inside ReadGrib1Record\n");
    return -2;
  }
  meta->pds1.gridID = gridID;
  // This must follow ReadGrib1Sect2, which clears the grid and sets its own earth axes.
  override_earth(&meta->gds, majEarth, minEarth);
  std::uint32_t numPts = static_cast<std::uint32_t>(meta->gds.numPts);
  if (*grib_DataLen < numPts) {
    *Grib_Data = static_cast<double*>(c_realloc(*Grib_Data, std::size_t{numPts} * sizeof(double)));
    *grib_DataLen = numPts;
  }
  std::vector<std::uint8_t> bitmap;
  if (f_bms) {
    bitmap.assign(numPts, 0);
    if (!room(curLoc)) errSprintf("Ran out of data in BMS (GRIB 1 Section 3)\n");
    if (!room(curLoc) || ReadGrib1Sect3(c + curLoc, gribLen, &curLoc, bitmap.data(), numPts) != 0) {
      preErrSprintf("Inside ReadGrib1Record\n");
      return -3;
    }
  }
  const char *name, *comment, *unit;
  int convert;
  GRIB1_Table2LookUp(&meta->pds1, &name, &comment, &unit, &convert);
  replace_text(&meta->element, name);
  std::free(meta->unitName);
  meta->unitName = nullptr;
  mallocSprintf(&meta->unitName, "[%s]", unit);
  std::free(meta->comment);
  meta->comment = nullptr;
  mallocSprintf(&meta->comment, "%s [%s]", comment, unit);
  meta->convert = convert;
  double unitM = 1, unitB = 0;
  char label[32];
  // When ComputeUnit gives a non-zero result the factors go back to 1 and 0, so data and unitName
  // both keep the table's unit. The comment text names the table's unit in either case.
  if (ComputeUnit(convert, f_unit, &unitM, &unitB, label) == 0) {
    replace_text(&meta->unitName, label);
  } else {
    unitM = 1;
    unitB = 0;
  }
  if (!room(curLoc)) errSprintf("Ran out of data in BDS (GRIB 1 Section 4)\n");
  if (!room(curLoc) ||
      ReadGrib1Sect4(c + curLoc, gribLen, &curLoc, DSF, *Grib_Data, meta, f_bms, bitmap.data(), unitM, unitB) != 0) {
    preErrSprintf("Inside ReadGrib1Record\n");
    return -4;
  }
  GRIB1_Table3LookUp(&meta->pds1, &meta->shortFstLevel, &meta->longFstLevel);
  format_utc(meta->pds1.refTime, meta->refTime);
  format_utc(meta->pds1.validTime, meta->validTime);
  meta->deltTime = saturate_int32(static_cast<double>(meta->pds1.validTime - meta->pds1.refTime));
  std::strcpy(meta->wfo, "----");
  // The marker is tested last, so on -5 the data and metadata have already been filled in.
  if (static_cast<std::uint64_t>(curLoc) + 4 > gribLen || std::memcmp(c + curLoc, "7777", 4) != 0) {
    errSprintf("Did not find the end of the message.\n");
    return -5;
  }
  return 0;
}

// Lists a message from its section 1 alone, without decoding the grid. fp must stand just after
// the 8 octets of section 0 and is left after section 1. The strings in inv are newly allocated
// and stored without freeing earlier ones, so inv must not own any on entry.
extern "C" int GRIB1_Inventory(FILE* fp, uint32_t gribLen, inventoryType* inv) {
  std::uint8_t head[3];
  if (std::fread(head, 1, 3, fp) != 3) {
    errSprintf("Ran out of file.\n");
    return -1;
  }
  std::uint32_t len = u3(head);
  std::uint32_t curLoc = 8;
  if (static_cast<std::uint64_t>(curLoc) + len > gribLen) {
    errSprintf("Ran out of data in PDS (GRIB1_Inventory)\n");
    return -1;
  }
  // A section too short to hold what the reader reads is refused by ReadGrib1Sect1.
  std::vector<std::uint8_t> pds(std::max<std::uint32_t>(len, kMinPds), 0);
  std::memcpy(pds.data(), head, 3);
  if (len > 3 && std::fread(pds.data() + 3, 1, len - 3, fp) != len - 3) {
    errSprintf("Ran out of file.\n");
    return -1;
  }
  pdsG1Type pds1{};
  char f_gds, f_bms;
  std::uint8_t gridID;
  short DSF;
  if (ReadGrib1Sect1(pds.data(), gribLen, &curLoc, &pds1, &f_gds, &gridID, &f_bms, &DSF) != 0) {
    preErrSprintf("Inside GRIB1_Inventory\n");
    return -1;
  }
  inv->refTime = pds1.refTime;
  inv->validTime = pds1.validTime;
  inv->foreSec = static_cast<double>(inv->validTime - inv->refTime);
  const char *name, *comment, *unit;
  int convert;
  GRIB1_Table2LookUp(&pds1, &name, &comment, &unit, &convert);
  inv->element = c_strdup(name);
  inv->unitName = nullptr;
  mallocSprintf(&inv->unitName, "[%s]", unit);
  inv->comment = nullptr;
  mallocSprintf(&inv->comment, "%s [%s]", comment, unit);
  inv->shortFstLevel = nullptr;
  inv->longFstLevel = nullptr;
  GRIB1_Table3LookUp(&pds1, &inv->shortFstLevel, &inv->longFstLevel);
  return 0;
}
