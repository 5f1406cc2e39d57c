// The format engine: parses format texts and turns items into finished records
// (output) or records into items (input). It knows nothing of units; the unit
// layer hands it a sink or a source of records.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/uio.hpp"

namespace uio::engine {

class Format;  // parsed format (opaque)

// Parses `text` once and caches the result by its contents; nullptr when the
// text is not a valid format (callers report kBadFormat).
const Format* parse(std::string_view text);

// Receives each finished output record, in order; a non-zero return ends the
// transfer with that status.
class RecordSink {
 public:
  virtual int put(std::string_view record) = 0;

 protected:
  ~RecordSink() = default;
};

// Hands out input records: 0 with the record, kEnd at end of file, or an error.
class RecordSource {
 public:
  virtual int next(std::string_view& record) = 0;

 protected:
  ~RecordSource() = default;
};

// Formatted output: builds the records `fmt` makes with `items`.
int render(const Format& fmt, std::span<const Val> items, RecordSink& sink);
// Formatted input: reads as many records as `fmt` needs for `items`.
int scan(const Format& fmt, std::span<const Ref> items, RecordSource& source);

// A format that is one A edit and nothing else ("(A80)", "(A)"): true, with its
// width (-1 for none, the item's length). Read into one text item, it takes the
// item from the record's first columns, as take_text does.
bool lone_text_edit(const Format& fmt, std::int32_t& width);
// The A edit of width w (-1: the item's length) at the start of `record` into
// the text item `item`, the record blank-padded as formatted input pads it.
void take_text(std::string_view record, std::int32_t width, std::span<char> item);

// List-directed output: one record.
void render_list(std::span<const Val> items, std::string& record);
// List-directed input: reads records until every item has a value, a "/" ends
// the list, or the source ends (kEnd).
int scan_list(std::span<const Ref> items, RecordSource& source);

}  // namespace uio::engine
