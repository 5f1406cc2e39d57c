// Grid definition templates (section 3) and product definition templates
// (section 4): one table per template, shared by the reader and the writer.
//
// A section array is indexed by the octet at which a field starts (element k
// of IS3 holds the field that starts at octet k of section 3). The tables give,
// for every field, that octet, its width in bits and whether it is carried as
// sign and magnitude; the readers and writers below walk them in octet order
// through the bit cursor. The same tables are the octet maps of the supported
// templates for whoever fills a section array from a list of template values.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace volmar::grib2 {

struct TemplateField {
  std::int16_t octet;  // first octet of the field (within the section, or within a group)
  std::uint8_t bits;   // 8, 16, 24 or 32
  bool sign;           // sign bit and magnitude, never two's complement
};

// A group of fields repeated as often as a count field of the template says:
// group L (from 1) starts at octet first + stride x (L - 1).
struct TemplateRepeat {
  std::int16_t count_octet = 0;  // 0: the template has no repeated group
  std::int16_t first = 0;
  std::int16_t stride = 0;
  std::span<const TemplateField> fields;  // octets counted from 0 within the group
};

struct Template {
  std::int32_t section;     // 3 or 4
  std::int32_t number;      // template number (IS3(13) or IS4(8))
  std::int32_t min_size;    // the section array must hold at least this many elements
  bool earth;               // 3.x: octets 15-30 are the shape of the earth
  bool on_40;               // 4.x: octets 10-34 are template 4.0
  bool writer_checks;       // 4.x: the writer refuses another template number too
  std::span<const TemplateField> fields;  // moved first, in order
  std::int16_t scan_octet;  // 3.x: scanning mode (flag 0x10 handled there); 0 none
  TemplateRepeat repeat;    // moved after the count test
  std::span<const TemplateField> tail;    // moved after the count test, before the groups
};

// The shape of the earth, octets 15-30 of every supported grid template but 3.120.
extern const std::span<const TemplateField> kEarthFields;
// Template 4.0, octets 10-34, also the start of 4.1, 4.2, 4.8 and 4.9.
extern const std::span<const TemplateField> kProduct40Fields;

// The table of a supported template, or nullptr.
const Template* grid_template(std::int32_t number);
const Template* product_template(std::int32_t number);

// Every field of a template in octet order, with `count` repeated groups, as
// octets within the section: the octet map of the template's values.
std::vector<TemplateField> template_octets(const Template& t, std::int32_t count);

// Index of the last field of group `count`: the size a section array needs
// for that many groups (64 bits: a count from a message can be any U32).
std::int64_t repeat_limit(const TemplateRepeat& r, std::uint32_t count);

// The bit cursor over a message and where the routines report: the arguments
// every template routine shares.
struct BitCursor {
  std::int32_t kfildo;
  std::int32_t* ipack;
  std::int32_t nd5;
  std::int32_t l3264b;
  std::int32_t& locn;
  std::int32_t& ipos;
};

// Template readers and writers (the result is 0, or 1 with the code in `ier`).
// `boust` is a Fortran logical: set to 1 when the message's scanning mode had
// the flag 0x10 (rows in alternating directions), which is then removed from
// the section array.
std::int32_t read_grid_template(const Template& t, BitCursor c, std::int32_t* is3, std::int32_t ns3,
                                std::int32_t& boust, std::int32_t& ier);
std::int32_t write_grid_template(const Template& t, BitCursor c, std::int32_t* is3, std::int32_t ns3,
                                 std::int32_t ipkopt, std::int32_t& ier);
std::int32_t read_product_template(const Template& t, BitCursor c, std::int32_t* is4, std::int32_t ns4,
                                   std::int32_t& ier);
std::int32_t write_product_template(const Template& t, BitCursor c, std::int32_t* is4, std::int32_t ns4,
                                    std::int32_t& ier);

// Shape of the earth, octets 15-30.
std::int32_t unearth(BitCursor c, std::int32_t* is3, std::int32_t ns3, std::int32_t& ier);
void earth(BitCursor c, std::int32_t* is3, std::int32_t ns3, std::int32_t& ier);

}  // namespace volmar::grib2
