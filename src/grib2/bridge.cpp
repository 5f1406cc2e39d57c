// The decoding bridge: each field of a message through the own decoder or
// through g2clib, into one layout of section arrays, values, bitmap and
// trace list.
//
// The choice is made once per message (NEW = 1) from a walk over all its
// sections, which stays inside min(IS0(9), 4 x ND5) octets: field 0's
// templates choose, but any field that the own decoder would refuse or
// misread (a shape of the earth it does not know, spatial differencing of
// another order than 2, a bitmap given earlier in the message) sends the
// whole message to g2clib. g2clib trusts the section lengths, template sizes,
// counts of packed values and group descriptors of a message; the bridge
// checks them before g2clib sees it, on a copy of the octets made by shifts
// (IPACK is never changed).
#include "grib2/bridge.hpp"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "grib2/base.hpp"
#include "grib2/decoder.hpp"
#include "grib2/g2c_compat.h"
#include "grib2/templates.hpp"
#include "grib2/unpack.hpp"
#include "volmar/grib2_decoder.h"
#include "volmar/grib2_scan.h"

namespace volmar::grib2 {

namespace {

constexpr std::int32_t kWalkFailed = 3000;   // the message's sections do not hold together
constexpr std::int32_t kTooManyPoints = 2001;
constexpr std::int32_t kArrayTooSmall = 2002;  // a section array cannot take a value of the template

BridgeRoute forced_route = BridgeRoute::Choose;

using Octets = std::vector<std::uint8_t>;

// The message as octets, from the words by shifts, 8 zero octets after it.
Octets message_octets(const std::int32_t* ipack, std::int64_t octets) {
  Octets o(static_cast<std::size_t>(octets + 8), 0);
  for (std::int64_t k = 0; k < octets; ++k)
    o[static_cast<std::size_t>(k)] =
        static_cast<std::uint8_t>(static_cast<std::uint32_t>(ipack[k / 4]) >> (8 * (3 - k % 4)));
  return o;
}

// The message's octets read in place from the words, octet k from 0.
struct Msg {
  const std::int32_t* words = nullptr;
  std::uint8_t operator[](std::size_t k) const {
    return static_cast<std::uint8_t>(static_cast<std::uint32_t>(words[k / 4]) >> (8 * (3 - k % 4)));
  }
};

std::uint64_t be(const Msg& o, std::int64_t at, int n) {
  std::uint64_t v = 0;
  for (int i = 0; i < n; ++i) v = v << 8 | o[static_cast<std::size_t>(at + i)];
  return v;
}

struct Section {
  std::int32_t number;
  std::int64_t at, len;  // octets, from 0
  std::int32_t field;    // the field it belongs to, from 0
};

// What one field looks like, with the sections it lacks taken from the
// fields before it.
struct Field {
  std::int64_t sec[8] = {-1, -1, -1, -1, -1, -1, -1, -1};  // section offsets
  std::int64_t len[8] = {};
  std::int32_t gdt = -1, pdt = -1, drt = -1, shape = -1, order = -1, octets = -1, bitmap = -1;
  std::int64_t points = 0, groups = 0;
};

struct Walk {
  Msg m;     // the walk reads the words in place
  Octets o;  // g2clib's copy, made only for its route
  std::int64_t total = 0;
  std::vector<Section> sections;
  std::vector<Field> fields;
};

// Walks the sections of the message; false when they do not hold together.
bool walk(const std::int32_t* ipack, std::int32_t nd5, Walk& w) {
  if (nd5 < 4) return false;
  const std::int32_t* p = ipack;
  if (p[0] != kGribWord || (static_cast<std::uint32_t>(p[1]) & 0xFF) != 2) return false;
  w.total = std::min<std::int64_t>(static_cast<std::uint32_t>(p[3]), 4 * std::int64_t{nd5});
  if (w.total < 16 + 21 + 4) return false;
  w.m.words = ipack;
  const Msg& o = w.m;
  const std::int64_t end = w.total - 4;
  if (be(o, end, 4) != static_cast<std::uint32_t>(kEndWord)) return false;
  Field cur;
  std::int32_t last = 0;
  for (std::int64_t k = 16; k < end;) {
    if (k + 5 > end) return false;
    const std::int64_t len = static_cast<std::int64_t>(be(o, k, 4));
    const std::int32_t n = o[static_cast<std::size_t>(k + 4)];
    if (len < 5 || k + len > end || n < 1 || n > 7) return false;
    // Section 1 once, first; then 2..7 in order, a field ending with 7 and
    // the next one starting at 2, 3 or 4.
    if (last == 0 ? n != 1 : n == 1 || (last == 7 ? n < 2 || n > 4 : n <= last)) return false;
    cur.sec[n] = k;
    cur.len[n] = len;
    w.sections.push_back({n, k, len, static_cast<std::int32_t>(w.fields.size())});
    auto at = [&](std::int64_t octet, int width) {
      return octet + width - 1 <= len ? static_cast<std::int64_t>(be(o, k + octet - 1, width)) : -1;
    };
    switch (n) {
      case 3:
        cur.points = at(7, 4);
        cur.gdt = static_cast<std::int32_t>(at(13, 2));
        cur.shape = static_cast<std::int32_t>(at(15, 1));
        break;
      case 4: cur.pdt = static_cast<std::int32_t>(at(8, 2)); break;
      case 5:
        cur.drt = static_cast<std::int32_t>(at(10, 2));
        cur.groups = cur.drt == 2 || cur.drt == 3 ? at(32, 4) : 0;
        cur.order = cur.drt == 3 ? static_cast<std::int32_t>(at(48, 1)) : -1;
        cur.octets = cur.drt == 3 ? static_cast<std::int32_t>(at(49, 1)) : -1;
        break;
      case 6: cur.bitmap = static_cast<std::int32_t>(at(6, 1)); break;
      case 7:
        if (cur.sec[3] < 0 || cur.sec[4] < 0 || cur.sec[5] < 0 || cur.sec[6] < 0) return false;
        w.fields.push_back(cur);
        for (int s = 2; s <= 7; ++s) {
          if (s != 3) cur.sec[s] = -1;  // only the grid carries over
        }
        break;
      default: break;
    }
    last = n;
    k += len;
  }
  return last == 7 && !w.fields.empty();
}

bool own_templates(const Field& f) {
  static constexpr std::int32_t kGrids[] = {0, 10, 20, 30, 90, 110, 120};
  static constexpr std::int32_t kProducts[] = {0, 1, 2, 8, 9, 20, 30};
  return std::find(std::begin(kGrids), std::end(kGrids), f.gdt) != std::end(kGrids) &&
         std::find(std::begin(kProducts), std::end(kProducts), f.pdt) != std::end(kProducts) &&
         (f.drt == 0 || f.drt == 2 || f.drt == 3);
}

BridgeRoute choose(const Walk& w) {
  const Field& f0 = w.fields.front();
  if (!own_templates(f0) || ((f0.drt == 2 || f0.drt == 3) && f0.bitmap == 0)) return BridgeRoute::G2clib;
  for (const Field& f : w.fields) {
    const bool shape_ok = f.gdt == 120 || f.shape == 0 || f.shape == 1 || f.shape == 2 || f.shape == 3 || f.shape == 6;
    const bool order_ok = f.drt != 3 || (f.order == 2 && f.octets >= 1 && f.octets <= 4);
    if (!shape_ok || !order_ok || f.bitmap == 254) return BridgeRoute::G2clib;
  }
  return BridgeRoute::Own;
}

// The octet map of a template, in g2clib's form (widths, negative for signed
// values), from g2clib's tables, extended by the values it locates.
using Getter = gtemplate* (*)(g2int);
using Extender = gtemplate* (*)(g2int, g2int*);

// g2clib's map of a template; with `values` (the template's values, as far
// as known) the repeated part too, when the template has one.
bool g2clib_map(Getter get, Extender ext, std::int32_t number, const std::vector<g2int>* values,
                std::vector<g2int>& map, bool* needs_values = nullptr) {
  gtemplate* t = get(number);
  if (t == nullptr) return false;
  // The record is the caller's; its map is g2clib's own table, its
  // extension (from ext*template) the caller's too.
  map.assign(t->map, t->map + t->maplen);
  const bool needext = t->needext != 0;
  std::free(t);
  if (needs_values) *needs_values = needext;
  if (needext && values != nullptr) {
    std::vector<g2int> list(*values);
    list.resize(std::max(list.size(), map.size() + 1), 0);
    gtemplate* e = ext(number, list.data());
    if (e == nullptr) return false;
    map.insert(map.end(), e->ext, e->ext + e->extlen);
    std::free(e->ext);
    std::free(e);
  }
  return true;
}

// The values of a template read from the message along a map, as far as
// the section holds them.
std::vector<g2int> read_along(const Msg& o, std::int64_t from, std::int64_t end, const std::vector<g2int>& map) {
  std::vector<g2int> v;
  std::int64_t k = from;
  for (g2int m : map) {
    const int width = static_cast<int>(m < 0 ? -m : m);
    if (width < 1 || width > 8 || k + width > end) break;
    const std::uint64_t raw = be(o, k, width);
    g2int value = static_cast<g2int>(raw);
    if (m < 0) {
      const std::uint64_t sign = 1ULL << (8 * width - 1);
      value = raw & sign ? -static_cast<g2int>(raw & (sign - 1)) : static_cast<g2int>(raw);
    }
    v.push_back(value);
    k += width;
  }
  return v;
}

// The last octet (within the section) of a template of the own tables, its
// repeated groups counted from the message.
std::int64_t own_template_end(const Template& t, const Msg& o, std::int64_t section, std::int64_t len) {
  std::int64_t last = 0;
  auto take = [&](std::span<const TemplateField> fields) {
    for (const TemplateField& f : fields) last = std::max<std::int64_t>(last, f.octet + f.bits / 8 - 1);
  };
  if (t.earth) take(kEarthFields);
  if (t.on_40) take(kProduct40Fields);
  take(t.fields);
  take(t.tail);
  if (t.repeat.count_octet != 0 && !t.repeat.fields.empty()) {
    int width = 1;
    for (const TemplateField& f : t.fields)
      if (f.octet == t.repeat.count_octet) width = f.bits / 8;
    if (t.repeat.count_octet + width - 1 > len) return len + 1;
    const std::uint64_t count = be(o, section + t.repeat.count_octet - 1, width);
    if (count > 0)
      last = std::max<std::int64_t>(last, repeat_limit(t.repeat, static_cast<std::uint32_t>(count)) +
                                              t.repeat.fields.back().bits / 8 - 1);
  }
  return last;
}

// The last octet (within the section) of a template after g2clib's map,
// extended by the message's own values; -1 when g2clib does not know it
// (g2clib then refuses it itself).
std::int64_t g2clib_template_end(const Msg& o, std::int64_t section, std::int64_t len, std::int64_t first,
                                 Getter get, Extender ext, std::int32_t number) {
  std::vector<g2int> map;
  bool needs_values = false;
  if (!g2clib_map(get, ext, number, nullptr, map, &needs_values)) return -1;
  if (needs_values) {
    const std::vector<g2int> values = read_along(o, section + first - 1, section + len, map);
    if (values.size() < map.size()) return len + 1;  // cut short: too long for the section
    if (!g2clib_map(get, ext, number, &values, map)) return -1;
  }
  std::int64_t span = 0;
  for (g2int m : map) span += m < 0 ? -m : m;
  return first + span - 1;
}

// What g2clib trusts in each field, checked: templates inside their
// sections, the count of packed values against the points or the bitmap in
// force, section 7's bits for simple and complex packing, the image header
// of JPEG 2000 and PNG.
bool fits_g2clib(const Walk& w, const std::int32_t* ipack, std::int32_t nd5) {
  const Msg& o = w.m;
  std::int64_t bitmap_present = -1, bitmap_points = -1;  // the last bitmap of the message
  for (const Field& f : w.fields) {
    const std::int64_t s3 = f.sec[3], s4 = f.sec[4], s5 = f.sec[5], s6 = f.sec[6], s7 = f.sec[7];
    const std::int64_t e6 = s6 + f.len[6];
    if (f.len[3] < 14 || f.len[4] < 9 || f.len[5] < 11 || f.len[6] < 6) return false;
    const Template* gt = grid_template(f.gdt);
    const std::int64_t g = gt ? own_template_end(*gt, o, s3, f.len[3])
                              : g2clib_template_end(o, s3, f.len[3], 15, getgridtemplate, extgridtemplate, f.gdt);
    if (g > f.len[3]) return false;
    const Template* pt = product_template(f.pdt);
    const std::int64_t p = pt ? own_template_end(*pt, o, s4, f.len[4])
                              : g2clib_template_end(o, s4, f.len[4], 10, getpdstemplate, extpdstemplate, f.pdt);
    const std::int64_t ncoord = static_cast<std::int64_t>(be(o, s4 + 5, 2));
    if (std::max<std::int64_t>(p, 9) + 4 * ncoord > f.len[4]) return false;
    const std::int64_t d = g2clib_template_end(o, s5, f.len[5], 12, getdrstemplate, extdrstemplate, f.drt);
    if (d > f.len[5]) return false;
    if (f.points < 1 || f.points > INT32_MAX) return false;
    std::int64_t present = f.points;
    if (f.bitmap == 0) {
      if (e6 - (s6 + 6) < (f.points + 7) / 8) return false;
      present = 0;
      for (std::int64_t k = 0; k < f.points; ++k)
        present += (o[static_cast<std::size_t>(s6 + 6 + k / 8)] >> (7 - k % 8)) & 1;
      bitmap_present = present;
      bitmap_points = f.points;
    } else if (f.bitmap == 254) {
      if (bitmap_points != f.points) return false;
      present = bitmap_present;
    }
    const std::int64_t ndpts = static_cast<std::int64_t>(be(o, s5 + 5, 4));
    if (ndpts != present) return false;
    const std::int64_t bits7 = (f.len[7] - 5) * 8;
    if (f.drt == 40 || f.drt == 40000) {
      // JPEG 2000: g2clib takes the image the codestream's size marker
      // describes into room for the packed values; one component of exactly
      // that many points.
      const std::int64_t c = s7 + 5;
      if (f.len[7] < 5 + 2 + 4 + 38 || be(o, c, 2) != 0xFF4F || be(o, c + 2, 2) != 0xFF51) return false;
      const std::int64_t width = static_cast<std::int64_t>(be(o, c + 8, 4)) - static_cast<std::int64_t>(be(o, c + 16, 4));
      const std::int64_t height = static_cast<std::int64_t>(be(o, c + 12, 4)) - static_cast<std::int64_t>(be(o, c + 20, 4));
      if (width <= 0 || height <= 0 || width > ndpts || height > ndpts || width * height != ndpts ||
          be(o, c + 40, 2) != 1)
        return false;
    } else if (f.drt == 41 || f.drt == 40010) {
      // PNG: g2clib decodes the image the header describes into room for
      // four octets a packed value, and reads it right only when a pixel is
      // as wide as a packed value (ecCodes' 13-bit values in 16-bit pixels
      // come out wrong); one image of exactly that many such pixels.
      if (f.len[5] < 21) return false;
      const std::int64_t nbit = o[static_cast<std::size_t>(s5 + 19)];
      const std::int64_t c = s7 + 5;
      if (nbit == 0 && f.len[7] == 5) continue;  // a constant field: no image
      if (f.len[7] < 5 + 8 + 8 + 13 + 4 || be(o, c, 4) != 0x89504E47u || be(o, c + 4, 4) != 0x0D0A1A0Au ||
          be(o, c + 8, 4) != 13 || be(o, c + 12, 4) != 0x49484452u)
        return false;
      const std::int64_t width = static_cast<std::int64_t>(be(o, c + 16, 4));
      const std::int64_t height = static_cast<std::int64_t>(be(o, c + 20, 4));
      const std::int64_t depth = o[static_cast<std::size_t>(c + 24)], colour = o[static_cast<std::size_t>(c + 25)];
      const std::int64_t channels = colour == 0 ? 1 : colour == 2 ? 3 : colour == 4 ? 2 : colour == 6 ? 4 : 0;
      const std::int64_t pixel = depth * channels;
      if (width > ndpts || height > ndpts || width * height != ndpts || pixel == 0 || pixel > 32 ||
          (nbit != 0 && pixel != nbit))
        return false;
      // g2clib hands libpng the octets without their end: every chunk up to
      // the last (IEND) inside the section.
      const std::int64_t e7 = s7 + f.len[7];
      bool last = false;
      for (std::int64_t at = c + 8; !last;) {
        if (e7 - at < 12) return false;
        const std::int64_t n = static_cast<std::int64_t>(be(o, at, 4));
        if (n > e7 - at - 12) return false;
        last = be(o, at + 4, 4) == 0x49454E44u;
        at += 12 + n;
      }
    } else if (f.drt == 0) {
      if (f.len[5] < 21) return false;
      const std::int64_t nbit = o[static_cast<std::size_t>(s5 + 19)];
      if (nbit > 32 || nbit * ndpts > bits7) return false;
    } else if (f.drt == 2 || f.drt == 3) {
      if (f.len[5] < (f.drt == 2 ? 47 : 49)) return false;
      std::int32_t is5[49] = {};
      auto put = [&](int element, int width) {
        is5[element - 1] = static_cast<std::int32_t>(be(o, s5 + element - 1, width));
      };
      put(10, 2);
      put(20, 1);
      put(23, 1);
      put(32, 4);
      put(36, 1);
      put(37, 1);
      put(38, 4);
      put(42, 1);
      put(43, 4);
      put(47, 1);
      std::int64_t skip = 0;
      if (f.drt == 3) {
        put(48, 1);
        put(49, 1);
        if (is5[47] > 2) return false;
        skip = is5[47] == 0 ? 0 : std::int64_t{is5[47] + 1} * is5[48] * 8;
      }
      const std::int64_t start = (s7 + 5) * 8;
      ComplexField cf{ipack, nd5, (s7 + f.len[7]) * 8, is5, 1, 1, 0.0f, 0.0f, 0.0f, 0, nullptr, 3, false, 6};
      std::int32_t locn = 0, ipos = 0, ier = 0;
      set_cursor(start, locn, ipos);
      if (check_complex_groups(cf, ndpts, skip, locn, ipos, ier) != 0) return false;
    }
  }
  return true;
}

// The saved state of the bridge: the message's route and g2clib's count.
struct BridgeState {
  BridgeRoute route = BridgeRoute::Own;
  std::int64_t fields = 0, index = -1;
};
BridgeState bridge_state;

// The bridge's arguments, with the trace rows of the g2clib path.
struct Call {
  FieldCall c;

  void row(std::int32_t r, std::int32_t code, std::int32_t severity) {
    if (r > c.ndjer) return;
    c.jer[r - 1] = code;
    c.jer[c.ndjer + r - 1] = severity;
  }
  // Rows 1..8 stand for the stages of the decode.
  void stages() {
    for (std::int64_t k = 0; k < 2 * std::int64_t{c.ndjer}; ++k) c.jer[k] = 0;
    const std::int32_t rows = std::min(c.ndjer, 8);
    for (std::int32_t r = 1; r <= rows; ++r) row(r, (r - 1) * 100, 0);
    *c.kjer = rows;
  }
  // The stage of row r failed.
  void fail_stage(std::int32_t r) {
    row(r, (r - 1) * 100, 2);
    *c.kjer = std::min(r, c.ndjer);
    *c.iendpk = 1;
  }
  // A failure of the bridge's own in row 9, or in row 1 when only the walk
  // was made.
  void fail_row(std::int32_t r, std::int32_t code) {
    if (r == 1)
      for (std::int64_t k = 0; k < 2 * std::int64_t{c.ndjer}; ++k) c.jer[k] = 0;
    if (r <= c.ndjer) {
      row(r, code, 2);
      *c.kjer = r;
    } else {
      trace(c.jer, c.ndjer, *c.kjer, code, 2);
    }
    *c.iendpk = 1;
  }
};

// Element k (from 1) of section array n; false when the array is too small.
bool put(Call& call, int n, std::int64_t k, std::int64_t value) {
  if (k < 1 || k > call.c.ns[n]) return false;
  call.c.is[n][k - 1] = static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
  return true;
}

// Template values into section array n from octet `first`, each into the
// element of the octet where it starts: along the own table when it has one
// for this count of values, else along g2clib's map. 0; 1 g2clib does not
// know the template; 2 the array is too small.
int refill_template(Call& call, int n, std::int64_t first, const Template* own, Getter get, Extender ext,
                     std::int32_t number, const g2int* values, g2int count) {
  std::vector<std::int64_t> octets;
  if (own != nullptr) {
    const std::int32_t groups =
        own->repeat.count_octet == 0 || own->repeat.fields.empty()
            ? 0
            : static_cast<std::int32_t>(
                  std::max<std::int64_t>(0, (count - static_cast<std::int64_t>(template_octets(*own, 0).size())) /
                                                static_cast<std::int64_t>(own->repeat.fields.size())));
    const std::vector<TemplateField> fields = template_octets(*own, groups);
    if (static_cast<g2int>(fields.size()) == count)
      for (const TemplateField& f : fields) octets.push_back(f.octet);
  }
  if (octets.empty() && count > 0) {
    std::vector<g2int> map;
    const std::vector<g2int> list(values, values + count);
    if (!g2clib_map(get, ext, number, &list, map)) return 1;
    std::int64_t at = first;
    for (g2int m : map) {
      if (static_cast<g2int>(octets.size()) == count) break;
      octets.push_back(at);
      at += m < 0 ? -m : m;
    }
    if (static_cast<g2int>(octets.size()) < count) return 1;
  }
  for (g2int k = 0; k < count; ++k)
    if (!put(call, n, octets[static_cast<std::size_t>(k)], values[k])) return 2;
  return 0;
}

// The local-use groups of layout 1 from the octets of section 2 after its
// header: 0, or 1 groups of both types, 2 RDAT or 3 IDAT too small, 4 a
// width of 32 bits or more, 5 the section too short.
std::int32_t local_unpack(const unsigned char* local, std::int64_t n, std::int32_t* idat, std::int32_t nidat,
                          float* rdat, std::int32_t nrdat) {
  if (n < 3) return 5;
  const std::int64_t groups = std::int64_t{local[1]} << 8 | local[2];
  if (nidat > 0) idat[0] = 0;
  if (nrdat > 0) rdat[0] = 0;
  std::int64_t at = 3, used_i = 0, used_r = 0;
  int first_type = -1;
  for (std::int64_t g = 0; g < groups; ++g) {
    if (n - at < 12) return 5;
    auto get = [&](std::int64_t k, int width) {
      std::uint64_t v = 0;
      for (int i = 0; i < width; ++i) v = v << 8 | local[k + i];
      return v;
    };
    const std::int64_t nval = static_cast<std::int64_t>(get(at, 4));
    const float r = rdi3e(static_cast<std::uint32_t>(get(at + 4, 4)));
    const std::int64_t d = static_cast<std::int64_t>(get(at + 8, 2));
    const std::int32_t b = local[at + 10];
    const int type = local[at + 11] == 0 ? 0 : 1;
    at += 12;
    if (b >= 32) return 4;
    const std::int64_t octets = (nval * b + 7) / 8;
    if (n - at < octets) return 5;
    if (first_type < 0) first_type = type;
    if (type != first_type) return 1;
    std::int64_t& used = type == 1 ? used_i : used_r;
    if ((type == 1 ? nidat : nrdat) < used + nval + 3) return type == 1 ? 3 : 2;
    const double scale = 1.0 / __builtin_powi(10.0, static_cast<int>(d));
    std::uint64_t acc = 0;
    int have = 0;
    std::int64_t k = at;
    for (std::int64_t v = 0; v < nval; ++v) {
      while (have < b) {
        acc = acc << 8 | local[k++];
        have += 8;
      }
      const std::uint64_t x = b == 0 ? 0 : (acc >> (have - b)) & low_mask(b);
      have -= b;
      const double value = (static_cast<double>(x) + r) * scale;
      if (type == 1) idat[used + 2 + v] = to_int_trunc(value);
      else rdat[used + 2 + v] = static_cast<float>(value);
    }
    if (type == 1) {
      idat[used] = static_cast<std::int32_t>(nval);
      idat[used + 1] = static_cast<std::int32_t>(d);
      idat[used + nval + 2] = 0;
    } else {
      rdat[used] = static_cast<float>(nval);
      rdat[used + 1] = static_cast<float>(d);
      rdat[used + nval + 2] = 0;
    }
    used += nval + 2;
    at += octets;
  }
  return 0;
}

// Scanning-mode element of the grid templates whose layout g2clib and this
// coder share (0 for the others, whose values keep the message's order).
std::int32_t scan_element(std::int32_t gdt) {
  if ((gdt >= 0 && gdt <= 3) || (gdt >= 40 && gdt <= 43)) return 72;
  if (gdt == 10) return 60;
  if (gdt == 20 || gdt == 30 || gdt == 31) return 65;
  if (gdt == 90) return 64;
  if (gdt == 110) return 57;
  return 0;
}

// Moves the 32-bit elements of the present points (ib not 0) to the front.
void compact_words(void* base, const std::int32_t* ib, std::int64_t n) {
  auto* p = static_cast<unsigned char*>(base);
  std::int64_t out = 0;
  for (std::int64_t k = 0; k < n; ++k) {
    if (ib[k] != 0) {
      if (out != k) std::memmove(p + 4 * out, p + 4 * k, 4);
      ++out;
    }
  }
}

void decode_g2clib(Call& call, Walk& w) {
  FieldCall& c = call.c;
  BridgeState& st = bridge_state;
  call.stages();
  if (c.inew == 1) {
    st.index = 0;
    g2int sec0[3], sec1[13], nfields = 0, nlocal = 0;
    const g2int rc = g2_info(w.o.data(), sec0, sec1, &nfields, &nlocal);
    if (rc != 0) {
      if (rc >= 1 && rc <= 6) return call.fail_stage(1);
      return call.fail_row(9, 9999);
    }
    st.fields = nfields;
  } else {
    ++st.index;
  }
  if (st.index < 0 || st.index >= st.fields || st.index >= static_cast<std::int64_t>(w.fields.size()))
    return call.fail_stage(1);
  const Field& fd = w.fields[static_cast<std::size_t>(st.index)];
  if (fd.points > c.nd2x3) return call.fail_row(9, kTooManyPoints);

  // g2clib 1.7 releases the field record itself when it fails (a g2_free
  // then would free it twice): the record is ours only on success.
  gribfield* gf = nullptr;
  const g2int rc = g2_getfld(w.o.data(), st.index + 1, 1, 1, &gf);
  struct Release {
    gribfield* gf;
    ~Release() {
      if (gf) g2_free(gf);
    }
  } release{rc == 0 ? gf : nullptr};
  if (rc != 0) {
    switch (rc) {
      case 15: return call.fail_stage(2);
      case 16: return call.fail_stage(3);
      case 10: return call.fail_stage(4);
      case 11: return call.fail_stage(5);
      case 9:
      case 12: return call.fail_stage(6);
      case 13: return call.fail_stage(7);
      case 14: return call.fail_stage(8);
      case 1: case 2: case 3: case 4: case 6: case 7: case 8: return call.fail_stage(1);
      default: return call.fail_row(9, 9999);
    }
  }
  if (gf == nullptr || gf->unpacked == 0) return call.fail_stage(1);

  const Msg& o = w.m;
  bool ok = true;
  auto set = [&](int n, std::int64_t k, std::int64_t v) { ok = put(call, n, k, v) && ok; };
  // Section 0 and 1.
  set(0, 1, static_cast<std::int64_t>(be(o, 0, 4)));
  set(0, 7, o[6]);
  set(0, 8, o[7]);
  set(0, 9, static_cast<std::int64_t>(be(o, 12, 4)));
  set(1, 1, static_cast<std::int64_t>(be(o, 16, 4)));
  set(1, 5, 1);
  if (gf->idsectlen >= 13) {
    set(1, 6, gf->idsect[0]);
    set(1, 8, gf->idsect[1]);
    for (int k = 0; k < 4; ++k) set(1, 10 + k, gf->idsect[2 + k]);
    for (int k = 0; k < 7; ++k) set(1, 15 + k, gf->idsect[6 + k]);
  }
  // Section lengths up to this field's section 7, the last of each number.
  for (const Section& s : w.sections) {
    if (s.field > st.index) break;
    if (s.number >= 2) set(s.number, 1, s.len);
  }
  // Section 2.
  if (gf->locallen <= 0 || gf->local == nullptr) {
    set(2, 1, 0);
    if (c.nidat > 0) c.idat[0] = 0;
    if (c.nrdat > 0) c.rdat[0] = 0;
  } else {
    std::fill(c.is[2] + 1, c.is[2] + std::max(c.ns[2], 1), 0);
    set(2, 5, 2);
    set(2, 6, gf->local[0]);
    if (gf->local[0] == 1) {
      local_unpack(gf->local, gf->locallen, c.idat, c.nidat, c.rdat, c.nrdat);
    } else {
      for (g2int k = 0; k < gf->locallen; ++k) set(2, 6 + k, gf->local[k]);
    }
  }
  // Section 3.
  set(3, 5, 3);
  set(3, 6, gf->griddef);
  set(3, 7, gf->ngrdpts);
  if (gf->ngrdpts > c.nd2x3) return call.fail_row(9, kTooManyPoints);
  set(3, 11, gf->numoct_opt);
  set(3, 12, gf->interp_opt);
  set(3, 13, gf->igdtnum);
  std::int32_t failure = 0;
  auto refilled = [&](int rc, std::int32_t unknown) {
    if (rc != 0 && failure == 0) failure = rc == 1 ? unknown : kArrayTooSmall;
  };
  refilled(refill_template(call, 3, 15, grid_template(static_cast<std::int32_t>(gf->igdtnum)), getgridtemplate,
                           extgridtemplate, static_cast<std::int32_t>(gf->igdtnum), gf->igdtmpl, gf->igdtlen),
           2003);
  // Section 4.
  set(4, 5, 4);
  set(4, 6, gf->num_coord);
  set(4, 8, gf->ipdtnum);
  refilled(refill_template(call, 4, 10, product_template(static_cast<std::int32_t>(gf->ipdtnum)), getpdstemplate,
                           extpdstemplate, static_cast<std::int32_t>(gf->ipdtnum), gf->ipdtmpl, gf->ipdtlen),
           2004);
  // Section 5: the reference value and the substitutes as the own decoder
  // gives them.
  set(5, 5, 5);
  set(5, 6, gf->ndpts);
  set(5, 10, gf->idrtnum);
  refilled(refill_template(call, 5, 12, nullptr, getdrstemplate, extdrstemplate,
                           static_cast<std::int32_t>(gf->idrtnum), gf->idrtmpl, gf->idrtlen),
           2005);
  if (failure) return call.fail_row(9, failure);
  if (!ok) return call.fail_row(9, kArrayTooSmall);
  std::int32_t* is5 = c.is[5];
  const bool integer = c.ns[5] >= 21 && is5[20] == 1;
  if (c.ns[5] >= 12) is5[11] = to_int_trunc(rdi3e(static_cast<std::uint32_t>(is5[11])));
  if ((gf->idrtnum == 2 || gf->idrtnum == 3) && c.ns[5] >= 31) {
    for (auto [k, miss] : {std::pair{24, c.xmissp}, std::pair{28, c.xmisss}}) {
      const std::uint32_t bits = static_cast<std::uint32_t>(is5[k - 1]);
      if (integer) {
        const std::int32_t mag = static_cast<std::int32_t>(bits & 0x7FFFFFFFu);
        is5[k - 1] = bits >> 31 ? -mag : mag;
        *miss = static_cast<float>(is5[k - 1]);
      } else {
        *miss = rdi3e(bits);
        is5[k - 1] = to_int_trunc(*miss);
      }
    }
  }
  set(6, 5, 6);
  set(6, 6, gf->ibmap);
  set(7, 5, 7);
  if (!ok) return call.fail_row(9, kArrayTooSmall);
  *c.iendpk = st.index + 1 >= st.fields ? 1 : 0;
  const bool bitmap = gf->ibmap == 0 || gf->ibmap == 254;
  *c.ibitmap = bitmap ? 1 : 0;

  // The values, in the order 0100 where the grid template says the order.
  if (gf->expanded == 0 || gf->fld == nullptr) return call.fail_stage(1);
  const std::int64_t n = gf->ngrdpts;
  if (n > c.nd2x3) return call.fail_stage(1);
  const std::int32_t se = scan_element(static_cast<std::int32_t>(gf->igdtnum));
  const bool reorder = se != 0 && se <= c.ns[3] && (c.is[3][se - 1] & 0xF0) != 0x40;
  const unsigned char scan = se != 0 && se <= c.ns[3] ? static_cast<unsigned char>(c.is[3][se - 1]) : 0x40;
  const long nx = c.ns[3] >= 35 ? c.is[3][30] : 0, ny = c.ns[3] >= 35 ? c.is[3][34] : 0;
  if (reorder && std::int64_t{nx} * ny != n) return call.fail_stage(6);
  static constexpr std::int32_t kIntegerTemplates[] = {0, 1, 2, 3, 40, 41, 40000, 40010};
  const bool to_int = integer && std::find(std::begin(kIntegerTemplates), std::end(kIntegerTemplates),
                                           gf->idrtnum) != std::end(kIntegerTemplates);
  auto* words = reinterpret_cast<unsigned char*>(to_int ? static_cast<void*>(c.ia) : static_cast<void*>(c.a));
  for (std::int64_t k = 0; k < n; ++k) {
    std::int64_t at = k;
    if (reorder) {
      long x = 0, y = 0;
      ScanIndex2XY(static_cast<long>(k), &x, &y, scan, nx, ny);
      at = (x - 1) + std::int64_t{nx} * (y - 1);
    }
    const bool present = !bitmap || gf->bmap[k] != 0;
    if (bitmap) c.ib[at] = present ? 1 : 0;
    const float v = present ? gf->fld[k] : *c.xmissp;
    if (to_int) {
      const std::int32_t i = to_int_round(v);
      std::memcpy(words + 4 * at, &i, 4);
    } else {
      std::memcpy(words + 4 * at, &v, 4);
    }
  }
  if (reorder) c.is[3][se - 1] = (scan & 0x0F) | 0x40;
  if (bitmap && c.iclean != 0) compact_words(words, c.ib, n);
}

}  // namespace

void force_bridge_route(BridgeRoute route) { forced_route = route; }

void unpk_grib2_bridge(const FieldCall& fc) {
  Call call{fc};
  FieldCall& c = call.c;
  if (c.ndjer < 1) {
    *c.iendpk = 1;
    *c.kjer = 0;
    return;
  }
  Walk w;
  const bool walked = walk(c.ipack, c.nd5, w);
  if (c.inew == 1) {
    if (!walked) return call.fail_row(1, kWalkFailed);
    bridge_state.route = forced_route != BridgeRoute::Choose ? forced_route : choose(w);
  }
  if (bridge_state.route == BridgeRoute::Own) return decode_field(g2pav_decoder_state(), c);
  if (!walked || !fits_g2clib(w, c.ipack, c.nd5)) return call.fail_row(1, kWalkFailed);
  w.o = message_octets(c.ipack, w.total);
  decode_g2clib(call, w);
}

}  // namespace volmar::grib2

extern "C" {

void unpk_grib2(std::int32_t* kfildo, float* ain, std::int32_t* iain, std::int32_t* nd2x3, std::int32_t* idat,
                std::int32_t* nidat, float* rdat, std::int32_t* nrdat, std::int32_t* is0, std::int32_t* ns0,
                std::int32_t* is1, std::int32_t* ns1, std::int32_t* is2, std::int32_t* ns2, std::int32_t* is3,
                std::int32_t* ns3, std::int32_t* is4, std::int32_t* ns4, std::int32_t* is5, std::int32_t* ns5,
                std::int32_t* is6, std::int32_t* ns6, std::int32_t* is7, std::int32_t* ns7, std::int32_t* ib,
                std::int32_t* ibitmap, std::int32_t* ipack, std::int32_t* nd5, float* xmissp, float* xmisss,
                std::int32_t* inew, std::int32_t* iclean, std::int32_t* l3264b, std::int32_t* iendpk,
                std::int32_t* jer, std::int32_t* ndjer, std::int32_t* kjer) {
  std::int32_t* const is[8] = {is0, is1, is2, is3, is4, is5, is6, is7};
  std::int32_t* const ns[8] = {ns0, ns1, ns2, ns3, ns4, ns5, ns6, ns7};
  const volmar::grib2::FieldCall c = volmar::grib2::call_of(kfildo, ain, iain, nd2x3, idat, nidat, rdat, nrdat, is, ns,
                                                            ib, ibitmap, ipack, nd5, xmissp, xmisss, inew, iclean,
                                                            l3264b, iendpk, jer, ndjer, kjer);
  volmar::grib2::unpk_grib2_bridge(c);
}

void unpk_grib2__(std::int32_t* kfildo, float* ain, std::int32_t* iain, std::int32_t* nd2x3, std::int32_t* idat,
                  std::int32_t* nidat, float* rdat, std::int32_t* nrdat, std::int32_t* is0, std::int32_t* ns0,
                  std::int32_t* is1, std::int32_t* ns1, std::int32_t* is2, std::int32_t* ns2, std::int32_t* is3,
                  std::int32_t* ns3, std::int32_t* is4, std::int32_t* ns4, std::int32_t* is5, std::int32_t* ns5,
                  std::int32_t* is6, std::int32_t* ns6, std::int32_t* is7, std::int32_t* ns7, std::int32_t* ib,
                  std::int32_t* ibitmap, std::int32_t* ipack, std::int32_t* nd5, float* xmissp, float* xmisss,
                  std::int32_t* inew, std::int32_t* iclean, std::int32_t* l3264b, std::int32_t* iendpk,
                  std::int32_t* jer, std::int32_t* ndjer, std::int32_t* kjer) {
  unpk_grib2(kfildo, ain, iain, nd2x3, idat, nidat, rdat, nrdat, is0, ns0, is1, ns1, is2, ns2, is3, ns3, is4, ns4, is5,
             ns5, is6, ns6, is7, ns7, ib, ibitmap, ipack, nd5, xmissp, xmisss, inew, iclean, l3264b, iendpk, jer,
             ndjer, kjer);
}

}  // extern "C"
