// Metadata of a decoded GRIB2 field from the decoder's section arrays.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "gridded/support.hpp"
#include "platform/uio.hpp"
#include "volmar/grib2_meta.h"
#include "volmar/grib2_names.h"
#include "volmar/grib_text.h"
#include "volmar/weather.h"

namespace volmar::gridded {
namespace {

constexpr int32_t kGRIB = 1196575042;  // "GRIB" as one 32-bit number
constexpr int32_t kScanWanted = 64;    // scan mode 0100: west to east, rows south to north

// One section array read by octet number, never beyond its count.
struct Section {
  const int32_t* a;
  int32_t n;
  // Octets count from 1 as in the standard. A field of several octets sits as one number at its
  // first octet, so s(47) is a whole 4-octet latitude. An octet beyond the count reads as 0, which
  // can pass for real data; the parsers therefore test the count where that matters.
  bool has(int octet) const { return octet >= 1 && octet <= n; }
  int32_t operator()(int octet) const { return has(octet) ? a[octet - 1] : 0; }
};

// A 32-bit field holding the standard's missing value: all ones read as an
// unsigned field (-1) or as sign and magnitude (-2147483647).
bool missing32(int32_t v) { return v == -1 || v == -2147483647; }
// An 8-bit scale factor holding all ones: 255 unsigned, -127 as sign and magnitude.
bool missing8(int32_t v) { return v == 255 || v == -127; }

// The factor is a count of decimal places: 25 with factor 1 is 2.5, and 850 with factor -2 is
// 85000.
double scaled(int32_t value, int32_t factor) { return value / std::pow(10.0, factor); }

// Sets the earth axes in kilometres; the section gives them in metres, so 6371200 with scale 0
// becomes 6371.2. Shapes that set f_sphere to 0 are parsed here but refused later by MetaParse
// with -10.
int parse_earth(const Section& s, gdsType& gds) {
  int32_t shape = s(15);
  switch (shape) {
    case 0:
      gds.f_sphere = 1;
      gds.majEarth = gds.minEarth = 6367.47;
      return 0;
    case 6:
      gds.f_sphere = 1;
      gds.majEarth = gds.minEarth = 6371.229;
      return 0;
    case 1:
      if (missing32(s(17)) || s(16) == 255) {
        errSprintf("Missing info on radius of Earth.\n");
        return -2;
      }
      gds.f_sphere = 1;
      gds.majEarth = gds.minEarth = scaled(s(17), s(16)) / 1000;
      return 0;
    case 2: case 3: case 4: case 5:
      if (missing32(s(22)) || missing32(s(27)) || s(21) == 255 || s(26) == 255) {
        errSprintf("Missing info on major / minor axis of Earth.\n");
        return -2;
      }
      gds.f_sphere = 0;
      gds.majEarth = scaled(s(22), s(21)) / 1000;
      gds.minEarth = scaled(s(27), s(26)) / 1000;
      return 0;
    default:
      errSprintf("Undefined shape of earth? %ld\n", shape);
      return -2;
  }
}

// Returns -1 when the array ends before the scan mode in octet 72 and -2 when the content cannot
// be used.
int parse_latlon(const Section& s, gdsType& gds) {
  if (s.n <= 71) return -1;
  // Angles are in millionths of a degree unless a basic angle is given. A basic angle of 1 with
  // 1000 subdivisions makes the unit 0.001, so 45500 means 45.5 degrees. The subdivisions are the
  // divisor and so must not be 0.
  double unit = 1e-6;
  if (s(39) != 0) {
    if (s(43) == 0) {
      errSprintf("subdivision of 0? Could not determine unit for latlon grid\n");
      return -2;
    }
    unit = static_cast<double>(s(39)) / s(43);
  }
  // Tested before the conversion, because a missing marker of -1 would otherwise pass as a tiny
  // negative angle.
  for (int octet : {47, 51, 56, 60, 64, 68}) {
    if (missing32(s(octet))) {
      errSprintf("Lat/Lon grid is not defined completely.\n");
      return -2;
    }
  }
  gds.lat1 = s(47) * unit;
  gds.lon1 = s(51) * unit;
  gds.lat2 = s(56) * unit;
  gds.lon2 = s(60) * unit;
  gds.Dx = static_cast<uint32_t>(s(64)) * unit;
  gds.Dy = static_cast<uint32_t>(s(68)) * unit;
  gds.resFlag = static_cast<uint8_t>(s(55));
  gds.scan = static_cast<uint8_t>(s(72));
  gds.meshLat = gds.orientLon = 0;
  // Flags 32 and 16 say which of the two increments is given. With just one of them, the other
  // direction takes the same value; with both or neither, the numbers stay as read.
  bool iGiven = gds.resFlag & 32, jGiven = gds.resFlag & 16;
  if (iGiven && !jGiven) gds.Dy = gds.Dx;
  if (jGiven && !iGiven) gds.Dx = gds.Dy;
  return 0;
}

int parse_mercator(const Section& s, gdsType& gds) {
  if (s.n <= 71) return -1;
  bool complete = true;
  for (int octet : {39, 43, 48, 52, 56, 61})
    if (missing32(s(octet))) complete = false;
  gds.resFlag = static_cast<uint8_t>(s(47));
  bool iGiven = gds.resFlag & 32, jGiven = gds.resFlag & 16;
  // An increment is required here only when it is the sole one given, as it then supplies both
  // directions.
  if (iGiven && !jGiven && missing32(s(65))) complete = false;
  if (jGiven && !iGiven && missing32(s(69))) complete = false;
  if (!complete) {
    errSprintf("Mercator grid is not defined completely.\n");
    return -2;
  }
  // Angles are in millionths of a degree and grid lengths in millimetres, so 5000000 becomes 5000
  // metres.
  gds.lat1 = s(39) / 1e6;
  gds.lon1 = s(43) / 1e6;
  gds.meshLat = s(48) / 1e6;
  gds.lat2 = s(52) / 1e6;
  gds.lon2 = s(56) / 1e6;
  gds.scan = static_cast<uint8_t>(s(60));
  gds.orientLon = s(61) / 1e6;
  gds.Dx = static_cast<uint32_t>(s(65)) / 1000.0;
  gds.Dy = static_cast<uint32_t>(s(69)) / 1000.0;
  if (iGiven && !jGiven) gds.Dy = gds.Dx;
  if (jGiven && !iGiven) gds.Dx = gds.Dy;
  return 0;
}

// Polar stereographic (20) and Lambert conformal (30) share their first octets.
int parse_conic(const Section& s, gdsType& gds, bool lambert) {
  // Lambert needs octets up to 81, polar stereographic up to 65. The further octets are tested for
  // Lambert alone, since they do not belong to the polar template.
  if (s.n <= (lambert ? 80 : 64)) return -1;
  bool complete = true;
  for (int octet : {39, 43, 48, 52})
    if (missing32(s(octet))) complete = false;
  if (lambert)
    for (int octet : {66, 70, 74, 78})
      if (missing32(s(octet))) complete = false;
  if (!complete) {
    errSprintf(lambert ? "Lambert Conformal grid is not defined completely.\n"
                       : "Polar Stereographic grid is not defined completely.\n");
    return -2;
  }
  gds.lat1 = s(39) / 1e6;
  gds.lon1 = s(43) / 1e6;
  gds.resFlag = static_cast<uint8_t>(s(47));
  gds.meshLat = s(48) / 1e6;
  gds.orientLon = s(52) / 1e6;
  gds.Dx = static_cast<uint32_t>(s(56)) / 1000.0;
  gds.Dy = static_cast<uint32_t>(s(60)) / 1000.0;
  gds.center = static_cast<uint8_t>(s(64));
  if (lambert) {
    gds.scan = static_cast<uint8_t>(s(65));
    gds.scaleLat1 = s(66) / 1e6;
    gds.scaleLat2 = s(70) / 1e6;
    gds.southLat = s(74) / 1e6;
    gds.southLon = s(78) / 1e6;
    return 0;
  }
  // The polar template has no scale latitudes. Both are set to the pole on the projection plane,
  // the south one when flag 128 is set, as the GRIB1 reader does.
  gds.scaleLat1 = gds.scaleLat2 = (gds.center & 128) ? -90 : 90;
  if (gds.center & 64) {
    errSprintf("Note (4) specifies no 'bi-polar stereograhic projections'.\n");
    return -2;
  }
  gds.scan = static_cast<uint8_t>(s(65));
  return 0;
}

// One fixed surface: its value unless the scale or the value is missing.
void parse_surface(const Section& s, int octet, uint8_t& type, uint8_t& scale, double& value) {
  type = static_cast<uint8_t>(s(octet));
  int32_t factor = s(octet + 1);
  // A surface with no usable level gets scale 255 and value 0; MetaParse compares the second
  // surface's scale with 255 to tell whether there is one. The stored value is already scaled, so
  // users must not apply the scale again.
  if (missing32(s(octet + 2)) || missing8(factor)) {
    scale = 255;
    value = 0;
  } else {
    scale = static_cast<uint8_t>(factor);
    value = scaled(s(octet + 2), factor);
  }
}

// The end of the overall time interval and the interval list of templates 4.8
// and 4.9, which start at `end` and `list`.
int parse_intervals(const Section& s, int end, grib_MetaData* meta) {
  sect4_type& s4 = meta->pds2.sect4;
  // The positions follow from `end`. For template 4.8 it is 35, so the count is at 42, the missing
  // number at 43 and the list at 47; for 4.9 it is 48, giving 55, 56 and 60.
  int count = end + 7, missing = end + 8, list = end + 12;
  if (!s.has(missing)) return -1;
  int64_t t = 0;
  if (ParseTime(&t, s(end), static_cast<uint8_t>(s(end + 2)), static_cast<uint8_t>(s(end + 3)),
                static_cast<uint8_t>(s(end + 4)), static_cast<uint8_t>(s(end + 5)),
                static_cast<uint8_t>(s(end + 6))) != 0) {
    preErrSprintf("Error in call to ParseTime from ParseSect4 (GRIB2)");
    return -1;
  }
  // The end of the overall interval replaces the valid time that ParseSect4 worked out from the
  // forecast offset.
  s4.validTime = t;
  int n = static_cast<uint8_t>(s(count));
  s4.numMissing = s(missing);
  // Every interval must lie within the array: a count that does not fit is a short array.
  if (n > 0 && !s.has(list + 12 * (n - 1) + 8)) return -1;
  // The array is kept when the count is unchanged. A count of 0 still asks for one element,
  // because realloc with size 0 may give null, which would look like a failure. If memory runs
  // out, the old array and its count stay in place for MetaFree.
  if (n != s4.numInterval || !s4.Interval) {
    void* grown = std::realloc(s4.Interval, static_cast<std::size_t>(n ? n : 1) * sizeof(sect4_IntervalType));
    if (!grown) {
      uio::print_out("Ran out of memory.");
      return -6;
    }
    s4.Interval = static_cast<sect4_IntervalType*>(grown);
  }
  s4.numInterval = static_cast<uint8_t>(n);
  for (int i = 0; i < n; ++i) {
    int o = list + 12 * i;
    sect4_IntervalType& iv = s4.Interval[i];
    iv.processID = static_cast<uint8_t>(s(o));
    iv.incrType = static_cast<uint8_t>(s(o + 1));
    iv.timeRangeUnit = static_cast<uint8_t>(s(o + 2));
    iv.lenTime = s(o + 3);
    iv.incrUnit = static_cast<uint8_t>(s(o + 7));
    iv.timeIncr = s(o + 8);
  }
  return 0;
}

// Reads the bands of template 4.30, 10 octets apiece from octet 15, the last field of each
// starting 6 octets in. With 3 bands, octet 41 must exist. That is checked before the array is
// changed, so a short section leaves the old bands intact.
int parse_bands(const Section& s, sect4_type& s4) {
  s4.genID = static_cast<uint8_t>(s(13));
  int n = static_cast<uint8_t>(s(14));
  if (n > 0 && !s.has(21 + 10 * (n - 1))) return -1;
  s4.bands = static_cast<sect4_BandType*>(c_realloc(s4.bands, static_cast<std::size_t>(n ? n : 1) *
                                                                  sizeof(sect4_BandType)));
  s4.numBands = static_cast<uint8_t>(n);
  for (int b = 0; b < n; ++b) {
    int o = 15 + 10 * b;
    sect4_BandType& band = s4.bands[b];
    band.series = static_cast<uint16_t>(s(o));
    band.numbers = static_cast<uint16_t>(s(o + 2));
    band.instType = static_cast<uint8_t>(s(o + 4));
    band.centWaveNum.factor = static_cast<int8_t>(s(o + 5));
    band.centWaveNum.value = s(o + 6);
  }
  return 0;
}

// Appends one weather string to the list.
void add_string(sect2_WxType* wx, const std::string& text) {
  // The list grows by one slot and holds its own copy of the text, which MetaSect2Free releases.
  // maxLen counts the terminating zero, so "AB" needs 3.
  wx->data = static_cast<char**>(c_realloc(wx->data, (static_cast<std::size_t>(wx->dataLen) + 1) * sizeof(char*)));
  wx->data[wx->dataLen++] = c_strdup(text);
  if (static_cast<int32_t>(text.size()) + 1 > wx->maxLen) wx->maxLen = static_cast<int32_t>(text.size()) + 1;
}

}  // namespace
}  // namespace volmar::gridded

using namespace volmar::gridded;

// Turns a UTC date into seconds since 1970 by arithmetic alone, with no use of the C library's
// time zone. On failure it returns -1 and leaves *AnsTime untouched.
extern "C" int ParseTime(int64_t* AnsTime, int year, uint8_t mon, uint8_t day, uint8_t hour, uint8_t min,
                         uint8_t sec) {
  if (year < 1900 || year > 2100) {
    errSprintf("ParseTime:: year %d is invalid\n", year);
    return -1;
  }
  // The upper limits are inclusive on purpose of the sum below: hour 24 counts on into the next
  // day, so day 1 at 24:00 equals day 2 at 00:00.
  if (mon > 12 || day == 0 || day > 31 || hour > 24 || min > 60 || sec > 61) {
    errSprintf("ParseTime:: Problems with %d/%d %d:%d:%d\n", mon, day, hour, min, sec);
    return -1;
  }
  // Days from 1970-01-01 of the civil date (month 0 is December of the year before).
  int64_t y = year, m = mon;
  if (m == 0) {
    m = 12;
    --y;
  }
  // The year is made to start in March, so that a leap day falls at its end and does not shift the
  // months. January and February belong to the year before.
  y -= m <= 2;
  int64_t era = (y >= 0 ? y : y - 399) / 400;
  int64_t yoe = y - era * 400;
  // Days since 1 March, then days within a 400-year cycle of 146097 days; 719468 moves the origin
  // to 1970. For 2000-03-01 the era is 5 and the rest 0: 730485 - 719468 = 11017 days.
  int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  int64_t days = era * 146097 + doe - 719468;
  *AnsTime = days * 86400 + hour * 3600 + min * 60 + sec;
  return 0;
}

// Converts units of fixed length to seconds using the GRIB2 numbers, where 13 is the second. Other
// units, such as months and years, have no single length here and give -1 with *ans set to 0. The
// product is formed in 64 bits: 30000 days are 2592000000 seconds, too many for 32.
extern "C" int ParseSect4Time2sec(int32_t time, int32_t unit, double* ans) {
  int64_t seconds;
  switch (unit) {
    case 0: seconds = 60; break;
    case 1: seconds = 3600; break;
    case 2: seconds = 86400; break;
    case 10: seconds = 10800; break;
    case 11: seconds = 21600; break;
    case 12: seconds = 43200; break;
    case 13: seconds = 1; break;
    default: *ans = 0; return -1;
  }
  *ans = static_cast<double>(static_cast<int64_t>(time) * seconds);
  return 0;
}

// Must run once before the first parse, because later calls free and reallocate the pointers they
// find. On a structure already in use, MetaFree has to come first, or its memory is lost.
extern "C" void MetaInit(grib_MetaData* meta) {
  std::memset(meta, 0, sizeof *meta);
  meta->pds2.sect2.ptrType = GS2_NONE;
}

// Releases both forms of section 2 data, whatever ptrType says, and leaves null pointers and zero
// counts. A second call then finds nothing to free, and the parsers, which append, start from
// empty lists.
extern "C" void MetaSect2Free(grib_MetaData* meta) {
  sect2_WxType& wx = meta->pds2.sect2.wx;
  for (int32_t i = 0; i < wx.dataLen; ++i) {
    std::free(wx.data[i]);
    // ParseSect2_Wx allocates ugly after the strings have been collected, so a parse that stopped
    // early leaves strings without it.
    if (wx.ugly) FreeUglyString(&wx.ugly[i]);
  }
  std::free(wx.data);
  std::free(wx.ugly);
  wx.data = nullptr;
  wx.ugly = nullptr;
  wx.dataLen = 0;
  wx.maxLen = 0;
  for (int32_t& e : wx.maxEng) e = 0;
  sect2_UnknownType& unknown = meta->pds2.sect2.unknown;
  std::free(unknown.data);
  unknown.data = nullptr;
  unknown.dataLen = 0;
  meta->pds2.sect2.ptrType = GS2_NONE;
}

// Releases the memory that the parsers attached to meta, but not meta itself. Pointers and counts
// are reset, so the structure can take another field without a new MetaInit; plain numbers such as
// the grid keep their values.
extern "C" void MetaFree(grib_MetaData* meta) {
  sect4_type& s4 = meta->pds2.sect4;
  std::free(s4.bands);
  s4.bands = nullptr;
  s4.numBands = 0;
  std::free(s4.Interval);
  s4.Interval = nullptr;
  s4.numInterval = 0;
  MetaSect2Free(meta);
  for (char** text : {&meta->unitName, &meta->comment, &meta->element, &meta->shortFstLevel,
                      &meta->longFstLevel}) {
    std::free(*text);
    *text = nullptr;
  }
  meta->convert = 0;
}

// Checks that the decoder's section 0 belongs to an edition 2 message of the expected length. It
// also stores the discipline from octet 7, which MetaParse later needs to look up the element
// name.
extern "C" int ParseSect0(const int32_t* is0, int32_t ns0, int32_t grib_len, grib_MetaData* meta) {
  Section s{is0, ns0};
  if (ns0 < 9) return -1;
  // The decoder keeps the total length (octets 13-16) in element 9.
  if (s(1) != kGRIB || s(8) != 2 || s(9) != grib_len) {
    errSprintf("ERROR IS0 has unexpected values: %ld %ld %ld\n", s(1), s(8), s(9));
    errSprintf("Should be %ld %d %ld\n", kGRIB, 2, grib_len);
    return -2;
  }
  meta->pds2.prodType = static_cast<uint8_t>(s(7));
  return 0;
}

// Must run before ParseSect4, which builds the valid time on the refTime set here.
extern "C" int ParseSect1(const int32_t* is1, int32_t ns1, grib_MetaData* meta) {
  Section s{is1, ns1};
  if (ns1 < 21) return -1;
  if (s(5) != 1) {
    errSprintf("ERROR IS1 not labeled correctly. %ld\n", s(5));
    return -2;
  }
  pdsG2Type& p = meta->pds2;
  p.center = static_cast<uint16_t>(s(6));
  p.subcenter = static_cast<uint16_t>(s(8));
  p.mstrVersion = static_cast<uint8_t>(s(10));
  p.lclVersion = static_cast<uint8_t>(s(11));
  if ((p.mstrVersion != 1 && p.mstrVersion != 2) || p.lclVersion > 1) {
    errSprintf("Master table version supported (1,2) yours is %d... Local table version supported (0,1) yours "
               "is %d...\n",
               p.mstrVersion, p.lclVersion);
    return -2;
  }
  p.sigTime = static_cast<uint8_t>(s(12));
  if (ParseTime(&p.refTime, s(13), static_cast<uint8_t>(s(15)), static_cast<uint8_t>(s(16)),
                static_cast<uint8_t>(s(17)), static_cast<uint8_t>(s(18)), static_cast<uint8_t>(s(19))) != 0) {
    preErrSprintf("Error in call to ParseTime from ParseSect1 (GRIB2)");
    return -2;
  }
  p.operStatus = static_cast<uint8_t>(s(20));
  p.dataType = static_cast<uint8_t>(s(21));
  return 0;
}

// Parses the grid and returns -1 for a short array, -2 for bad content and -3 for a grid type not
// supported. Fields are stored as they are read, so after a failure meta->gds is only partly
// filled and must not be used.
extern "C" int ParseSect3(const int32_t* is3, int32_t ns3, grib_MetaData* meta) {
  Section s{is3, ns3};
  gdsType& gds = meta->gds;
  if (ns3 < 14) return -1;
  if (s(5) != 3) {
    errSprintf("ERROR IS3 not labeled correctly. %ld\n", s(5));
    return -2;
  }
  if (s(6) != 0) {
    errSprintf("Can not handle 'Source of Grid Definition' = %ld\n", s(6));
    errSprintf("Can only handle grids defined in Code table 3.1\n");
    return -3;
  }
  gds.numPts = s(7);
  if (s(11) != 0 || s(12) != 0) {
    errSprintf("Un-supported Map Projection.\n  All Supported projections have 0 bytes following the template.\n");
    return -3;
  }
  int32_t templat = s(13);
  if (templat != 0 && templat != 10 && templat != 20 && templat != 30) {
    errSprintf("Un-supported Map Projection %ld\n", templat);
    return -3;
  }
  gds.projType = static_cast<uint8_t>(templat);
  if (ns3 < 38) return -1;
  if (int r = parse_earth(s, gds); r != 0) return r;
  gds.Nx = s(31);
  gds.Ny = s(35);
  // The product is formed in 64 bits so that large dimensions cannot wrap round to a matching
  // number.
  if (static_cast<int64_t>(gds.Nx) * gds.Ny != static_cast<int64_t>(gds.numPts)) {
    errSprintf("Nx * Ny != number of points?\n");
    return -2;
  }
  // Not every template sets these, and meta may still hold the previous field's grid, so they are
  // cleared before the template is read.
  gds.center = 0;
  gds.lat2 = gds.lon2 = gds.scaleLat1 = gds.scaleLat2 = gds.southLat = gds.southLon = 0;
  int r = 0;
  switch (templat) {
    case 0: r = parse_latlon(s, gds); break;
    case 10: r = parse_mercator(s, gds); break;
    case 20: r = parse_conic(s, gds, false); break;
    default: r = parse_conic(s, gds, true); break;
  }
  if (r != 0) return r;
  // The whole octet must equal 64, so further flags in it are refused as well. There is no
  // reordering here as in the GRIB1 reader.
  if (gds.scan != kScanWanted) {
    errSprintf("Scan mode is expected to be 0100 (ie %d) not %d", kScanWanted, gds.scan);
    return -2;
  }
  return 0;
}

// Parses the product definition: the element's category, the forecast time, the surfaces and the
// part that depends on the template. It needs refTime from ParseSect1. Returns -1 for a short
// array, -4 for a template not supported and -5 for a forecast time that is missing or cannot be
// converted; parse_intervals can add -6 when memory runs out.
extern "C" int ParseSect4(const int32_t* is4, int32_t ns4, grib_MetaData* meta) {
  Section s{is4, ns4};
  sect4_type& s4 = meta->pds2.sect4;
  if (ns4 < 9) return -1;
  if (s(5) != 4) {
    errSprintf("ERROR IS4 not labeled correctly. %ld\n", s(5));
    return -2;
  }
  if (s(6) != 0) {
    errSprintf("Un-supported template.\n  All Supported template have 0 coordinate vertical values after "
               "template.");
    return -4;
  }
  int32_t templat = s(8);
  if (templat != 0 && templat != 1 && templat != 2 && templat != 8 && templat != 9 && templat != 30) {
    errSprintf("Un-supported Template. %ld\n", templat);
    return -4;
  }
  s4.templat = static_cast<uint16_t>(templat);
  if (ns4 < 34) return -1;
  s4.cat = static_cast<uint8_t>(s(10));
  s4.subcat = static_cast<uint8_t>(s(11));
  s4.genProcess = static_cast<uint8_t>(s(12));
  // These are set by some templates only, so they are cleared for the others. The valid time
  // starts as the reference time, which is what template 30 keeps.
  s4.typeEnsemble = s4.perturbNum = s4.numberFcsts = s4.derivedVadi = 0;
  s4.validTime = meta->pds2.refTime;
  if (templat == 30) {
    // No surfaces: cleared, so the level names never carry an earlier field's level.
    s4.fstSurfType = s4.sndSurfType = 0;
    s4.fstSurfScale = s4.sndSurfScale = 255;
    s4.fstSurfValue = s4.sndSurfValue = 0;
    s4.foreSec = 0;
    return parse_bands(s, s4);
  }
  s4.bgGenID = static_cast<uint8_t>(s(13));
  s4.genID = static_cast<uint8_t>(s(14));
  // 65535 hours or 255 minutes are the missing markers, and either one makes the cut-off invalid.
  // Otherwise 3 hours and 30 minutes give 3 * 3600 + 30 * 60 = 12600 seconds.
  if (s(15) == 65535 || s(17) == 255) {
    s4.f_validCutOff = 0;
    s4.cutOff = 0;
  } else {
    s4.f_validCutOff = 1;
    s4.cutOff = s(15) * 3600 + s(17) * 60;
  }
  if (missing32(s(19))) {
    errSprintf("Missing 'forecast' time?\n");
    return -5;
  }
  if (ParseSect4Time2sec(s(19), s(18), &s4.foreSec) != 0) {
    errSprintf("Unable to convert this TimeUnit: %ld\n", s(18));
    return -5;
  }
  s4.validTime = meta->pds2.refTime + static_cast<int64_t>(s4.foreSec);
  parse_surface(s, 23, s4.fstSurfType, s4.fstSurfScale, s4.fstSurfValue);
  parse_surface(s, 29, s4.sndSurfType, s4.sndSurfScale, s4.sndSurfValue);
  switch (templat) {
    case 1:
      if (!s.has(37)) return -1;
      s4.typeEnsemble = static_cast<uint8_t>(s(35));
      s4.perturbNum = static_cast<uint8_t>(s(36));
      s4.numberFcsts = static_cast<uint8_t>(s(37));
      return 0;
    case 2:
      if (!s.has(36)) return -1;
      s4.derivedVadi = static_cast<uint8_t>(s(35));
      s4.numberFcsts = static_cast<uint8_t>(s(36));
      return 0;
    case 8:
      return parse_intervals(s, 35, meta);
    case 9:
      // Template 9 puts its probability fields in octets 35 to 47, ahead of the interval data, so
      // that data starts at 48 instead of 35.
      if (!s.has(47)) return -1;
      s4.foreProbNum = static_cast<uint8_t>(s(35));
      s4.numForeProbs = static_cast<uint8_t>(s(36));
      s4.probType = static_cast<uint8_t>(s(37));
      s4.lowerLimit.factor = static_cast<int8_t>(s(38));
      s4.lowerLimit.value = s(39);
      s4.upperLimit.factor = static_cast<int8_t>(s(43));
      s4.upperLimit.value = s(44);
      return parse_intervals(s, 48, meta);
    default:
      return 0;
  }
}

// Parses how the data is packed. xmissp and xmisss are the missing values the caller uses; they
// are stored even where missManage ends up 0, so missManage has to be consulted first.
extern "C" int ParseSect5(const int32_t* is5, int32_t ns5, grib_MetaData* meta, float xmissp, float xmisss) {
  Section s{is5, ns5};
  gridAttribType& g = meta->gridAttrib;
  if (ns5 < 22) return -1;
  if (s(5) != 5) {
    errSprintf("ERROR IS5 not labeled correctly. %ld\n", s(5));
    return -2;
  }
  int32_t templat = s(10);
  // 40 is JPEG 2000 under its WMO number, 40000 the same packing under its older local one.
  if (templat != 0 && templat != 2 && templat != 3 && templat != 40 && templat != 50 && templat != 41 &&
      templat != 40000 && templat != 40010) {
    errSprintf("Un-supported Packing? %ld\n", templat);
    return -6;
  }
  g.packType = templat;
  g.f_maxmin = 0;
  g.missPrim = xmissp;
  g.missSec = xmisss;
  // For these two packings the scale fields are not read, and refVal, ESF and DSF are not set
  // here.
  if (templat == 50 || templat == 41) {
    g.fieldType = 0;
    g.missManage = 0;
    return 0;
  }
  if (s(21) != 0 && s(21) != 1) {
    errSprintf("Invalid field type. %ld\n", s(21));
    return -2;
  }
  g.refVal = static_cast<float>(s(12));
  g.ESF = static_cast<int16_t>(s(16));
  g.DSF = static_cast<int16_t>(s(18));
  g.fieldType = static_cast<uint8_t>(s(21));
  // Simple, JPEG 2000 and PNG packing have no octet for missing value management. Templates 2 and
  // 3 go on to octet 23, which is why the longer array is demanded only below.
  if (templat == 0 || templat == 40 || templat == 40000 || templat == 40010) {
    g.missManage = 0;
    return 0;
  }
  if (ns5 < 23) return -1;
  if (s(23) < 0 || s(23) >= 3) {
    errSprintf("Invalid missing management type, missManage = %ld\n", s(23));
    return -2;
  }
  g.missManage = static_cast<uint8_t>(s(23));
  return 0;
}

// Rebuilds the weather strings from the integer list. A group is a count, one element that is
// skipped, then that many characters; a count of 0 ends the list. With 5, 0, 'A', 'B', 0, 'C', 0,
// 0 the strings are "AB" and "C". Wx should be empty on entry, as MetaParse arranges, because
// strings are appended.
extern "C" int ParseSect2_Wx(const float* rdat, int32_t nrdat, const int32_t* idat, int32_t nidat,
                             sect2_WxType* Wx, int simpVer) {
  if (nrdat <= 0) return -1;
  if (rdat[0] != 0) {
    errSprintf("ERROR: Expected rdat to be empty when dealing with section 2 Weather data\n");
    return -2;
  }
  // The comparison is >= because an element must still follow the group, be it the next count or
  // the closing 0.
  if (nidat <= 0 || idat[0] < 0 || static_cast<int64_t>(idat[0]) + 2 >= nidat) {
    errSprintf("ERROR: Ran out of idat data\n");
    return -1;
  }
  std::string text;
  int64_t pos = 0;
  while (true) {
    int64_t count = idat[pos];
    for (int64_t i = 0; i < count; ++i) {
      int32_t c = idat[pos + 2 + i];
      // A zero ends a string, not a group. The text is kept between groups, so a string may start
      // in one and end in the next.
      if (c == 0) {
        add_string(Wx, text);
        text.clear();
      } else {
        text.push_back(static_cast<char>(c));
      }
    }
    pos += count + 2;
    if (pos >= nidat) break;
    count = idat[pos];
    if (count == 0) break;
    if (count < 0 || pos + count + 2 >= nidat) {
      errSprintf("ERROR: Ran out of idat data\n");
      return -1;
    }
  }
  // A last string that lacks its closing zero is still kept.
  if (!text.empty()) add_string(Wx, text);
  // Allocated once the number of strings is final, with one parsed entry per string at the same
  // index.
  Wx->ugly = static_cast<UglyStringType*>(
      c_malloc(static_cast<std::size_t>(Wx->dataLen ? Wx->dataLen : 1) * sizeof(UglyStringType)));
  for (int32_t& e : Wx->maxEng) e = 0;
  for (int32_t i = 0; i < Wx->dataLen; ++i) {
    UglyStringType& u = Wx->ugly[i];
    ParseUglyString(&u, Wx->data[i], simpVer);
    for (int w = 0; w < 5; ++w) {
      // Records the longest English text for each of the five word positions, for instance to size
      // columns. A missing word counts as 0, and unlike maxLen the terminating zero is not
      // included.
      int32_t len = u.english[w] ? static_cast<int32_t>(std::strlen(u.english[w])) : 0;
      if (len > Wx->maxEng[w]) Wx->maxEng[w] = len;
    }
  }
  return 0;
}

// Collects section 2 data of unknown meaning into one array of doubles, the real list first and
// the integer list after it. Group boundaries are not kept. If the second list fails, the values
// gathered so far stay in meta until MetaSect2Free.
extern "C" int ParseSect2_Unknown(const float* rdat, int32_t nrdat, const int32_t* idat, int32_t nidat,
                                  grib_MetaData* meta) {
  sect2_UnknownType& u = meta->pds2.sect2.unknown;
  // One generic function serves both the float and the integer list. A list of 2, x, 7, 8, 0
  // appends 7 and 8: the count is 2, the next element is skipped, and the 0 ends it.
  auto append = [&](auto list, int32_t n, const char* text) {
    if (n <= 0) {
      errSprintf(text);
      return false;
    }
    int64_t pos = 0;
    while (pos < n) {
      // The count may come from a float, so it is brought into the 32-bit range before it is used
      // as an integer. Huge values then fail the bounds test below.
      int64_t count = saturate_int32(static_cast<double>(list[pos]));
      if (count == 0) break;
      int64_t start = pos + 2;
      if (count < 0 || start + count >= n) {
        errSprintf(text);
        return false;
      }
      u.data = static_cast<double*>(
          c_realloc(u.data, static_cast<std::size_t>(u.dataLen + count) * sizeof(double)));
      for (int64_t i = 0; i < count; ++i) u.data[u.dataLen++] = static_cast<double>(list[start + i]);
      pos = start + count;
    }
    return true;
  };
  if (!append(rdat, nrdat, "ERROR: Ran out of rdat data\n")) return -1;
  if (!append(idat, nidat, "ERROR: Ran out of idat data\n")) return -1;
  return 0;
}

// Runs the section parsers in the order their results depend on each other, then derives names and
// section 2 data. The first non-zero result is returned as it is, so the same number can come from
// different sections and the error text tells them apart. It adds two codes of its own: -10 for an
// earth that is not a sphere and -11 for a weather grid without its table.
extern "C" int MetaParse(grib_MetaData* meta, const int32_t* is0, int32_t ns0, const int32_t* is1, int32_t ns1,
                         const int32_t* is2, int32_t ns2, const float* rdat, int32_t nrdat, const int32_t* idat,
                         int32_t nidat, const int32_t* is3, int32_t ns3, const int32_t* is4, int32_t ns4,
                         const int32_t* is5, int32_t ns5, int32_t grib_len, float xmissp, float xmisss,
                         int simpVer) {
  int r = ParseSect0(is0, ns0, grib_len, meta);
  if (r != 0) {
    preErrSprintf("Parse error Section 0\n");
    return r;
  }
  if ((r = ParseSect1(is1, ns1, meta)) != 0) return r;
  if (ns2 < 7) {
    errSprintf("ns2 was too small in MetaParse\n");
    return -1;
  }
  pdsG2Type& p = meta->pds2;
  p.f_sect2 = is2[0] != 0;
  p.sect2NumGroups = p.f_sect2 ? is2[5] : 0;
  if ((r = ParseSect3(is3, ns3, meta)) != 0) {
    preErrSprintf("Parse error Section 3\n");
    return r;
  }
  if (meta->gds.f_sphere == 0) {
    errSprintf("Driver Filter: Can only handle spheres.\n");
    return -10;
  }
  if ((r = ParseSect4(is4, ns4, meta)) != 0) {
    preErrSprintf("Parse error Section 4\n");
    return r;
  }
  if ((r = ParseSect5(is5, ns5, meta, xmissp, xmisss)) != 0) {
    preErrSprintf("Parse error Section 5\n");
    return r;
  }
  const sect4_type& s4 = p.sect4;
  const char *name, *comment, *unit;
  int convert;
  int32_t lenTime = s4.numInterval > 0 && s4.Interval ? s4.Interval[0].lenTime : 0;
  ParseElemName(p.center, p.subcenter, p.prodType, s4.templat, s4.cat, s4.subcat, lenTime, &name, &comment,
                &unit, &convert);
  // ParseElemName can give an empty name; "unknown" is stored then, so element is not left blank.
  replace_text(&meta->element, *name ? name : "unknown");
  replace_text(&meta->unitName, std::string("[") + unit + "]");
  replace_text(&meta->comment, std::string(comment) + " [" + unit + "]");
  meta->convert = convert;
  ParseLevelName(p.center, p.subcenter, s4.fstSurfType, s4.fstSurfValue, s4.sndSurfScale != 255,
                 s4.sndSurfValue, &meta->shortFstLevel, &meta->longFstLevel);
  // Weather is recognised by the element name just stored, so this test has to come after the name
  // lookup. Such a grid needs its strings from section 2, while for other elements that section is
  // optional.
  bool weather = std::strcmp(meta->element, "Wx") == 0;
  if (!p.f_sect2) {
    if (weather) {
      errSprintf("Weather grid does not have look up table?");
      return -11;
    }
    return 0;
  }
  // Both parsers append to what is already in meta, so the previous message's section 2 data must
  // be released first. This also resets ptrType, which is why it is set afterwards.
  MetaSect2Free(meta);
  if (weather) {
    p.sect2.ptrType = GS2_WXTYPE;
    if ((r = ParseSect2_Wx(rdat, nrdat, idat, nidat, &p.sect2.wx, simpVer)) != 0) {
      preErrSprintf("Parse error Section 2 : Weather Data\n");
      return r;
    }
  } else {
    p.sect2.ptrType = GS2_UNKNOWN;
    if ((r = ParseSect2_Unknown(rdat, nrdat, idat, nidat, meta)) != 0) {
      preErrSprintf("Parse error Section 2 : Unknown Data type\n");
      return r;
    }
  }
  return 0;
}
