// Grid and product definition templates: the tables and the one reader and
// one writer that walk them.
#include "grib2/templates.hpp"

#include <array>

#include "grib2/cursor_io.hpp"

namespace volmar::grib2 {
namespace {

// Describes each template as a list of fields, given by first octet, width and signedness, and
// moves those fields between a section array and the message. A reader and a writer for grids, and
// one shared routine for products, check the template number and array size, then walk the lists
// with a Mover; a repeated group follows the fixed fields, as often as a count field says. A value
// stands in the array element numbered by its first octet, so list order must equal message order,
// since the bits are moved in sequence.
constexpr TemplateField U8(int o) { return {static_cast<std::int16_t>(o), 8, false}; }
constexpr TemplateField U16(int o) { return {static_cast<std::int16_t>(o), 16, false}; }
constexpr TemplateField U24(int o) { return {static_cast<std::int16_t>(o), 24, false}; }
constexpr TemplateField U32(int o) { return {static_cast<std::int16_t>(o), 32, false}; }
// Signed fields are a sign bit followed by the magnitude, not two's complement: -5 in 16 bits goes
// out as 8005 hex.
constexpr TemplateField S8(int o) { return {static_cast<std::int16_t>(o), 8, true}; }
constexpr TemplateField S16(int o) { return {static_cast<std::int16_t>(o), 16, true}; }
constexpr TemplateField S32(int o) { return {static_cast<std::int16_t>(o), 32, true}; }

// earth and unearth address these entries by index: 0 is the shape, 1 and 2 the radius, 3 onward
// the two axes. Reordering them breaks both functions.
constexpr std::array kEarth{U8(15), U8(16), U32(17), U8(21), U32(22), U8(26), U32(27)};

// Grid templates after the shape of the earth. The subdivisions of the basic
// angle and the longitudes of 3.0 are signed here: messages this coder wrote
// carry them so.
constexpr std::array kGrid0{U32(31), U32(35), U32(39), S32(43), S32(47), S32(51), U8(55),
                            S32(56), S32(60), U32(64), U32(68), U8(72)};
constexpr std::array kGrid10Fields{U32(31), U32(35), S32(39), S32(43), U8(47), S32(48),
                                   S32(52), S32(56), U8(60),  U32(61), U32(65), U32(69)};
constexpr std::array kGrid20{U32(31), U32(35), S32(39), S32(43), U8(47), S32(48),
                             S32(52), U32(56), U32(60), U8(64),  U8(65)};
constexpr std::array kGrid30{U32(31), U32(35), S32(39), S32(43), U8(47), S32(48), S32(52), U32(56),
                             U32(60), U8(64),  U8(65),  S32(66), S32(70), S32(74), S32(78)};
constexpr std::array kGrid90{U32(31), U32(35), S32(39), S32(43), U8(47),  U32(48), U32(52),
                             U32(56), U32(60), U8(64),  S32(65), U32(69), U32(73), U32(77)};
constexpr std::array kGrid110{U32(31), U32(35), S32(39), S32(43), U8(47), U32(48), U32(52), U8(56), U8(57)};
constexpr std::array kGrid120{U32(15), U32(19), S32(23), S32(27), U32(31), U32(35), U8(39)};
// Octets in a repeated group are offsets from the start of the group, and the width of the group
// must equal the stride in its table entry: 2 + 2 = 4 here.
constexpr std::array kRadial{U16(0), S16(2)};

constexpr std::array kProduct40{U8(10), U8(11), U8(12), U8(13), U8(14), U16(15), U8(17), U8(18),
                                U32(19), U8(23), S8(24), U32(25), U8(29), S8(30), U32(31)};
constexpr std::array kProduct41{U8(35), U8(36), U8(37)};
constexpr std::array kProduct42{U8(35), U8(36)};
constexpr std::array kProduct48{U16(35), U8(37), U8(38), U8(39), U8(40), U8(41), U8(42), U32(43)};
constexpr std::array kProduct49{U8(35), U8(36), U8(37), S8(38), U32(39), S8(43), U32(44),
                                U16(48), U8(50), U8(51), U8(52), U8(53), U8(54), U8(55)};
// Kept apart from kProduct49 because it follows the group count in octet 55, and the count is
// checked against the array before this field is moved.
constexpr std::array kProduct49Tail{U32(56)};
constexpr std::array kTimeRange{U8(0), U8(1), U8(2), U32(3), U8(7), U32(8)};
constexpr std::array kProduct420{U8(10),  U8(11),  U8(12),  U8(13),  U8(14),  S32(15), S32(19), U16(23),
                                 U32(25), U16(29), U8(31),  U8(32),  U8(33),  U8(34),  U8(35),  U16(36),
                                 U8(38),  U24(39), U16(42)};
constexpr std::array kProduct430{U8(10), U8(11), U8(12), U8(13), U8(14)};
constexpr std::array kBand{U16(0), U16(2), U8(4), U8(5), U32(6)};

// A count_octet of 0 is what the walkers test to skip the repeated part.
constexpr TemplateRepeat kNoRepeat{};

// The third value is the smallest array accepted. It is the first octet of the last fixed field,
// not its end: template 10 needs 69 elements although that field fills octets 69 to 72. The number
// after the field list is the scanning mode octet, which the reader and writer treat specially.
const std::array kGridTemplates{
    Template{3, 0, 72, true, false, false, kGrid0, 72, kNoRepeat, {}},
    Template{3, 10, 69, true, false, false, kGrid10Fields, 60, kNoRepeat, {}},
    Template{3, 20, 65, true, false, false, kGrid20, 65, kNoRepeat, {}},
    Template{3, 30, 78, true, false, false, kGrid30, 65, kNoRepeat, {}},
    Template{3, 90, 77, true, false, false, kGrid90, 64, kNoRepeat, {}},
    Template{3, 110, 57, true, false, false, kGrid110, 57, kNoRepeat, {}},
    Template{3, 120, 39, false, false, false, kGrid120, 39, TemplateRepeat{19, 40, 4, kRadial}, {}},
};

// Templates 1, 2, 8 and 9 list only what follows octet 34, as the fields of 4.0 are moved ahead of
// theirs. In a repeat entry the numbers are the count's octet, the first group's octet and the
// group length.
const std::array kProductTemplates{
    Template{4, 0, 31, false, false, false, kProduct40, 0, kNoRepeat, {}},
    Template{4, 1, 37, false, true, false, kProduct41, 0, kNoRepeat, {}},
    Template{4, 2, 36, false, true, false, kProduct42, 0, kNoRepeat, {}},
    Template{4, 8, 43, false, true, false, kProduct48, 0, TemplateRepeat{42, 47, 12, kTimeRange}, {}},
    Template{4, 9, 55, false, true, true, kProduct49, 0, TemplateRepeat{55, 60, 12, kTimeRange}, kProduct49Tail},
    Template{4, 20, 42, false, false, false, kProduct420, 0, kNoRepeat, {}},
    Template{4, 30, 14, false, false, false, kProduct430, 0, TemplateRepeat{14, 15, 10, kBand}, {}},
};

constexpr std::int32_t kAlternateRows = 0x10;

// Moves fields between a section array and the message, in one direction.
class Mover {
 public:
  Mover(BitCursor c, std::int32_t* is, bool reading) : c_(c), is_(is), reading_(reading) {}

  // Moves one field whose first octet is `base` + f.octet; false on a failed
  // read or write, with the bit primitive's code in `ier`.
  bool move(const TemplateField& f, std::int32_t& ier, std::int32_t base = 0) {
    // Octets count from 1 and the array from 0. For a repeated group, base is the group's first
    // octet: base 40 with offset 2 selects element 41, which is octet 42.
    std::int32_t& element = is_[base + f.octet - 1];
    if (!f.sign) return reading_ ? get(element, f.bits, ier) : put(element, f.bits, ier);
    const std::int32_t mbits = f.bits - 1;
    if (reading_) {
      std::int32_t s = 0, m = 0;
      if (!get(s, 1, ier) || !get(m, mbits, ier)) return false;
      // A set sign bit with magnitude 0 reads as plain 0.
      element = s != 0 ? -m : m;
      return true;
    }
    const std::int32_t v = element;
    // Unsigned negation: the magnitude of INT32_MIN keeps its low bits, no overflow.
    const std::uint32_t mag = v < 0 ? 0u - static_cast<std::uint32_t>(v) : static_cast<std::uint32_t>(v);
    // A magnitude too large for the field loses its high bits without an error: -200 in a signed
    // 8-bit field keeps 200 & 127 = 72 and goes out as -72.
    const auto low = static_cast<std::int32_t>(mag & ((std::uint32_t{1} << mbits) - 1));
    return put(v < 0 ? 1 : 0, 1, ier) && put(low, mbits, ier);
  }

  // Stops at the first failure; fields moved before it stay moved.
  bool move_all(std::span<const TemplateField> fields, std::int32_t& ier, std::int32_t base = 0) {
    for (const TemplateField& f : fields)
      if (!move(f, ier, base)) return false;
    return true;
  }

  bool get(std::int32_t& value, std::int32_t nbit, std::int32_t& ier) {
    return read_bits(c_, value, nbit, ier) == 0;
  }
  bool put(std::int32_t value, std::int32_t nbit, std::int32_t& ier) {
    return write_bits(c_, value, nbit, ier) == 0;
  }
  // Passes over bits when reading and writes zeros when writing; the section array is not touched
  // either way.
  bool skip(std::int32_t nbit, std::int32_t& ier) {
    std::int32_t dummy = 0;
    return reading_ ? get(dummy, nbit, ier) : put(0, nbit, ier);
  }

 private:
  BitCursor c_;
  std::int32_t* is_;
  bool reading_;
};

std::int32_t fail(std::int32_t& ier, std::int32_t code) {
  ier = code;
  return 1;
}

// The count of a repeated group as the unsigned field it is.
std::uint32_t count_of(const Template& t, const std::int32_t* is) {
  // Unsigned matters for the size test: an element of -1 becomes 4294967295 and is refused, where
  // a signed count would pass as no groups at all.
  return static_cast<std::uint32_t>(is[t.repeat.count_octet - 1]);
}

}  // namespace

const std::span<const TemplateField> kEarthFields{kEarth};
const std::span<const TemplateField> kProduct40Fields{kProduct40};

// Returns a pointer into the static table, which the caller must not free, or nullptr for a number
// not listed.
const Template* grid_template(std::int32_t number) {
  for (const Template& t : kGridTemplates)
    if (t.number == number) return &t;
  return nullptr;
}

const Template* product_template(std::int32_t number) {
  for (const Template& t : kProductTemplates)
    if (t.number == number) return &t;
  return nullptr;
}

// Gives the highest element the groups touch. Two groups of template 4.8 need 47 + 12 * 1 + 8 =
// 67. The 64-bit arithmetic holds any 32-bit count without overflow, and the last field of a group
// must have its largest offset. With a count of 0, template 4.9 gives 60 - 12 + 8 = 56, which
// still covers its tail field.
std::int64_t repeat_limit(const TemplateRepeat& r, std::uint32_t count) {
  const std::int64_t last = r.fields.empty() ? 0 : r.fields.back().octet;
  return r.first + std::int64_t{r.stride} * (std::int64_t{count} - 1) + last;
}

// Lists the fields in message order, with group offsets turned into absolute octets: the second
// group of grid template 120 has base 40 + 4 = 44 and yields octets 44 and 46. A count of 0 or
// less adds no groups.
std::vector<TemplateField> template_octets(const Template& t, std::int32_t count) {
  std::vector<TemplateField> out;
  if (t.earth) out.assign(kEarthFields.begin(), kEarthFields.end());
  if (t.on_40) out.insert(out.end(), kProduct40Fields.begin(), kProduct40Fields.end());
  out.insert(out.end(), t.fields.begin(), t.fields.end());
  out.insert(out.end(), t.tail.begin(), t.tail.end());
  if (t.repeat.count_octet != 0) {
    for (std::int32_t l = 0; l < count; ++l) {
      const std::int32_t base = t.repeat.first + t.repeat.stride * l;
      for (const TemplateField& f : t.repeat.fields)
        out.push_back({static_cast<std::int16_t>(base + f.octet), f.bits, f.sign});
    }
  }
  return out;
}

std::int32_t unearth(BitCursor c, std::int32_t* is3, std::int32_t ns3, std::int32_t& ier) {
  ier = 0;
  if (ns3 < 30) return fail(ier, 302);
  Mover m(c, is3, true);
  if (!m.move(kEarth[0], ier)) return 1;
  // The shape just read decides which elements are filled. Those belonging to passed-over octets
  // keep whatever the caller had there. Each accepted shape consumes octets 16 to 30 in full, so
  // that the next field starts at octet 31.
  switch (is3[14]) {
    case 0:
    case 1:
    case 6:
      // The radius as the message carries it; the axes are passed over.
      if (!m.move(kEarth[1], ier) || !m.move(kEarth[2], ier) || !m.skip(32, ier) || !m.skip(32, ier) ||
          !m.skip(16, ier))
        return 1;
      return 0;
    case 2:
    case 3:
      if (!m.skip(32, ier) || !m.skip(8, ier)) return 1;
      // Skips the 40 bits of the radius, then reads both axes from octet 21 on.
      return m.move_all(std::span(kEarth).subspan(3), ier) ? 0 : 1;
    default:
      return fail(ier, 307);
  }
}

void earth(BitCursor c, std::int32_t* is3, std::int32_t ns3, std::int32_t& ier) {
  ier = 0;
  if (ns3 < 30) {
    ier = 302;
    return;
  }
  Mover m(c, is3, false);
  // Octet 15 goes out before the shape is looked at, also for a shape refused below.
  if (!m.move(kEarth[0], ier)) return;
  const std::int32_t shape = is3[14];
  // Narrower than the reader, which also accepts shape 6.
  if (shape < 0 || shape > 3) {
    ier = 310;
    return;
  }
  // Shapes 0 and 2 are written with this coder's fixed radius and axes, which
  // go back into the caller's array; unused fields are zeros, never missing.
  if (shape == 0) {
    is3[15] = 2;
    is3[16] = 636747;
  } else if (shape == 2) {
    is3[20] = 3;
    is3[21] = 6378160;
    is3[25] = 3;
    is3[26] = 6356775;
  }
  // Both branches write 120 bits after the shape: 40 of radius and 80 of zeros, or 40 of zeros and
  // 80 of axes. A failed step ends the chain with its code already in ier.
  if (shape <= 1) {
    if (m.move(kEarth[1], ier) && m.move(kEarth[2], ier) && m.skip(32, ier) && m.skip(32, ier)) m.skip(16, ier);
  } else {
    if (m.skip(32, ier) && m.skip(8, ier)) m.move_all(std::span(kEarth).subspan(3), ier);
  }
}

std::int32_t read_grid_template(const Template& t, BitCursor c, std::int32_t* is3, std::int32_t ns3,
                                std::int32_t& boust, std::int32_t& ier) {
  ier = 0;
  // The template number stands in IS3(13): an array too short to hold it is refused first.
  if (ns3 < 13) return fail(ier, 302);
  if (is3[12] != t.number) return fail(ier, 303);
  if (ns3 < t.min_size) return fail(ier, 302);
  // Must run before the field loop, since the bits of octets 15 to 30 come before those of
  // t.fields.
  if (t.earth && unearth(c, is3, ns3, ier) != 0) return 1;
  Mover m(c, is3, true);
  for (const TemplateField& f : t.fields) {
    if (!m.move(f, ier)) return 1;
    if (f.octet == t.scan_octet) {
      std::int32_t& scan = is3[t.scan_octet - 1];
      // The flag moves out of the scanning mode into boust: 50 hex gives boust 1 and leaves 40 hex
      // in the array. If an earlier field fails, boust keeps the caller's value.
      boust = (scan & kAlternateRows) != 0 ? 1 : 0;
      scan &= ~kAlternateRows;
    }
  }
  if (t.repeat.count_octet != 0) {
    const std::uint32_t n = count_of(t, is3);
    // The count comes from the message, so it is tested before any group is stored; without this a
    // large count would write past the end of is3.
    if (repeat_limit(t.repeat, n) > ns3) return fail(ier, 302);
    for (std::uint32_t l = 0; l < n; ++l)
      if (!m.move_all(t.repeat.fields, ier, t.repeat.first + t.repeat.stride * static_cast<std::int32_t>(l)))
        return 1;
  }
  return 0;
}

std::int32_t write_grid_template(const Template& t, BitCursor c, std::int32_t* is3, std::int32_t ns3,
                                 std::int32_t ipkopt, std::int32_t& ier) {
  ier = 0;
  if (ns3 < 13) return fail(ier, 302);
  if (is3[12] != t.number) return fail(ier, 304);
  if (ns3 < t.min_size) return fail(ier, 302);
  // Every size test comes before the first octet is written.
  if (t.repeat.count_octet != 0 && repeat_limit(t.repeat, count_of(t, is3)) > ns3) return fail(ier, 302);
  if (t.earth) {
    earth(c, is3, ns3, ier);
    // earth returns nothing, so its failure shows only in ier.
    if (ier != 0) return 1;
  }
  Mover m(c, is3, false);
  for (const TemplateField& f : t.fields) {
    if (f.octet == t.scan_octet) {
      // Complex packing reverses every other row; the scanning mode says so.
      std::int32_t& scan = is3[t.scan_octet - 1];
      // Changed in the caller's array before the field is moved, so message and array agree: 40
      // hex becomes 50 hex under option 3, and 50 hex becomes 40 hex under option 1.
      scan = (ipkopt == 3 || ipkopt == 4) ? (scan | kAlternateRows) : (scan & ~kAlternateRows);
    }
    if (!m.move(f, ier)) return 1;
  }
  if (t.repeat.count_octet != 0) {
    const std::uint32_t n = count_of(t, is3);
    for (std::uint32_t l = 0; l < n; ++l)
      if (!m.move_all(t.repeat.fields, ier, t.repeat.first + t.repeat.stride * static_cast<std::int32_t>(l)))
        return 1;
  }
  return 0;
}

namespace {

// Serves both directions; the flag selects the Mover's direction and whether the template number
// is compared. Returns 0, or 1 with 402 for an array too short, 403 for a wrong number, or the
// code of a failed bit operation.
std::int32_t move_product(const Template& t, BitCursor c, std::int32_t* is4, std::int32_t ns4, std::int32_t& ier,
                          bool reading) {
  ier = 0;
  // The template number stands in IS4(8): an array too short to hold it is refused first.
  if (ns4 < 8) return fail(ier, 402);
  // Template 0 is not compared with IS4(8) in either direction, and when writing the others are
  // compared only where the table asks for it.
  const bool checks = t.number != 0 && (reading || t.writer_checks);
  if (checks && is4[7] != t.number) return fail(ier, 403);
  if (ns4 < t.min_size) return fail(ier, 402);
  Mover m(c, is4, reading);
  // These fill octets 10 to 34, ahead of the template's own fields from octet 35.
  if (t.on_40 && !m.move_all(kProduct40Fields, ier)) return 1;
  if (!m.move_all(t.fields, ier)) return 1;
  if (t.repeat.count_octet == 0) return 0;
  // The count has been moved: the groups it announces must fit the array.
  const std::uint32_t n = count_of(t, is4);
  // Comes after the fixed fields, so a writer refused here has already put them into the message,
  // unlike the grid writer, which tests its groups first.
  if (repeat_limit(t.repeat, n) > ns4) return fail(ier, 402);
  if (!m.move_all(t.tail, ier)) return 1;
  for (std::uint32_t l = 0; l < n; ++l)
    if (!m.move_all(t.repeat.fields, ier, t.repeat.first + t.repeat.stride * static_cast<std::int32_t>(l)))
      return 1;
  return 0;
}

}  // namespace

std::int32_t read_product_template(const Template& t, BitCursor c, std::int32_t* is4, std::int32_t ns4,
                                   std::int32_t& ier) {
  return move_product(t, c, is4, ns4, ier, true);
}

std::int32_t write_product_template(const Template& t, BitCursor c, std::int32_t* is4, std::int32_t ns4,
                                    std::int32_t& ier) {
  return move_product(t, c, is4, ns4, ier, false);
}

}  // namespace volmar::grib2
