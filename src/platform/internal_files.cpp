// Internal files: formatted and list-directed transfers on a character buffer.
// The buffer is one record: a write blank-fills it, a second record (a "/" or
// reversion) or a record longer than the buffer is an error, and a read that
// needs a second record meets the end of the file.
#include <algorithm>

#include "platform/fields.hpp"
#include "platform/format.hpp"
#include "platform/uio.hpp"

namespace uio {

std::size_t Val::count() const {
  switch (kind_) {
    case Kind::Ints:
    case Kind::Shorts:
    case Kind::Reals4:
    case Kind::Reals8:
    case Kind::Pieces: return n_;
    default: return 1;
  }
}

namespace {

class BufferSink final : public engine::RecordSink {
 public:
  explicit BufferSink(std::span<char> buf) : buf_(buf) {}
  int put(std::string_view record) override {
    if (records_++ > 0) return kRecordOverflow;
    std::size_t n = std::min(record.size(), buf_.size());
    fields::copy_chars(buf_.data(), record.data(), n);
    return record.size() > buf_.size() ? kRecordOverflow : kOk;
  }

 private:
  std::span<char> buf_;
  int records_ = 0;
};

class BufferSource final : public engine::RecordSource {
 public:
  explicit BufferSource(std::string_view buf) : buf_(buf) {}
  int next(std::string_view& record) override {
    if (used_) return kEnd;
    used_ = true;
    record = buf_;
    return kOk;
  }

 private:
  std::string_view buf_;
  bool used_ = false;
};

}  // namespace

int write_to(std::span<char> buf, std::string_view fmt, std::initializer_list<Val> items) {
  return write_to(buf, fmt, std::span<const Val>(items.begin(), items.size()));
}

int write_to(std::span<char> buf, std::string_view fmt, std::span<const Val> items) {
  fields::fill_chars(buf.data(), ' ', buf.size());
  const engine::Format* f = engine::parse(fmt);
  if (!f) return kBadFormat;
  BufferSink sink(buf);
  return engine::render(*f, items, sink);
}

int read_from(std::string_view buf, std::string_view fmt, std::initializer_list<Ref> items) {
  const engine::Format* f = engine::parse(fmt);
  if (!f) return kBadFormat;
  BufferSource source(buf);
  return engine::scan(*f, std::span<const Ref>(items.begin(), items.size()), source);
}

int read_list_from(std::string_view buf, std::initializer_list<Ref> items) {
  BufferSource source(buf);
  return engine::scan_list(std::span<const Ref>(items.begin(), items.size()), source);
}

}  // namespace uio
