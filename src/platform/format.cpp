// The format engine: parses format texts as Fortran source quotes them and
// runs them over items, building output records or taking input records apart.
//
// Parsing follows the source form of a FORMAT: blanks are insignificant outside
// literals and Hollerith texts (also inside descriptors and counts, "(F  8.  2)"),
// letters may be lower case, a literal is '...' or "..." with the quote doubled
// inside, nH takes exactly n characters, commas may be left out where nothing
// is ambiguous (around "/", between two literals). Text after the closing
// parenthesis is ignored, as for a format held in a character variable.
//
// Execution follows the standard rules: output stops at the first data
// descriptor that finds no item left (or at the end of the format); when items
// remain at the end of the format a new record starts and the format reverts
// to the last top-level group (with its repeat count), or to its start.
#include "platform/format.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/fields.hpp"

namespace uio::engine {

enum class Op : std::uint8_t { Lit, A, I, F, E, G, X, T, TL, TR, Slash, Colon, Open, Close };

struct Node {
  Op op;
  std::int32_t rep = 1;    // repeat count; the count of nX, the column of Tn
  std::int32_t w = -1;     // width (-1: A without width)
  std::int32_t d = -1;     // decimals; the m of Iw.m
  std::int32_t e = -1;     // exponent digits of Ew.dEe
  std::uint32_t off = 0;   // literal text in Format::text
  std::uint32_t len = 0;
  std::uint32_t jump = 0;  // Open: index of its Close; Close: index of its Open
};

class Format {
 public:
  std::vector<Node> nodes;
  std::string text;          // literal texts
  std::uint32_t revert = 0;  // where a format restarts when items remain
  bool has_data = false;     // a data descriptor anywhere
  bool revert_has_data = false;
};

namespace {

constexpr int kMaxDepth = 16;

bool is_data(Op op) { return op == Op::A || op == Op::I || op == Op::F || op == Op::E || op == Op::G; }

class Parser {
 public:
  explicit Parser(std::string_view s) : s_(s) {}

  bool run(Format& f) {
    skip();
    if (!eat('(')) return false;
    std::vector<std::uint32_t> open;  // indices of unclosed groups
    open.push_back(UINT32_MAX);       // the outer parentheses
    for (;;) {
      skip();
      if (i_ >= s_.size()) return false;
      char c = s_[i_];
      if (c == ',') {
        ++i_;
        continue;
      }
      if (c == ')') {
        ++i_;
        std::uint32_t o = open.back();
        open.pop_back();
        if (o == UINT32_MAX) break;  // end of the format
        Node n{Op::Close};
        n.jump = o;
        f.nodes[o].jump = static_cast<std::uint32_t>(f.nodes.size());
        f.nodes.push_back(n);
        continue;
      }
      if (c == '\'' || c == '"') {
        if (!literal(f)) return false;
        continue;
      }
      if (c == '/') {
        ++i_;
        f.nodes.push_back(Node{Op::Slash});
        continue;
      }
      if (c == ':') {
        ++i_;
        f.nodes.push_back(Node{Op::Colon});
        continue;
      }
      bool counted = digit();
      std::int32_t count = counted ? number() : 1;
      if (count < 0) return false;
      skip();
      if (i_ >= s_.size()) return false;
      c = up(s_[i_]);
      if (c == '(') {
        ++i_;
        if (count < 1) return false;
        if (static_cast<int>(open.size()) > kMaxDepth) return false;
        Node n{Op::Open};
        n.rep = count;
        open.push_back(static_cast<std::uint32_t>(f.nodes.size()));
        f.nodes.push_back(n);
        continue;
      }
      if (c == '/') {
        ++i_;
        if (count < 1) return false;  // "0/", as the run time refuses it
        Node n{Op::Slash};
        n.rep = count;
        f.nodes.push_back(n);
        continue;
      }
      if (c == 'H') {  // Hollerith: exactly `count` characters, blanks included
        if (!counted || count < 1) return false;
        ++i_;
        if (s_.size() - i_ < static_cast<std::size_t>(count)) return false;
        add_literal(f, s_.substr(i_, static_cast<std::size_t>(count)));
        i_ += static_cast<std::size_t>(count);
        continue;
      }
      if (c == 'X') {
        ++i_;
        if (count < 1) return false;  // "0X"
        Node n{Op::X};
        n.rep = count;
        f.nodes.push_back(n);
        continue;
      }
      if (c == 'T') {
        if (counted) return false;
        ++i_;
        skip();
        Op op = Op::T;
        if (i_ < s_.size() && up(s_[i_]) == 'L') op = Op::TL, ++i_;
        else if (i_ < s_.size() && up(s_[i_]) == 'R') op = Op::TR, ++i_;
        if (!digit()) return false;
        Node n{op};
        n.rep = number();
        if (n.rep < 0 || (op == Op::T && n.rep < 1)) return false;
        f.nodes.push_back(n);
        continue;
      }
      Node n{Op::A};
      switch (c) {
        case 'A': n.op = Op::A; break;
        case 'I': n.op = Op::I; break;
        case 'F': n.op = Op::F; break;
        case 'E': n.op = Op::E; break;
        case 'D': n.op = Op::E; break;
        case 'G': n.op = Op::G; break;
        default: return false;
      }
      ++i_;
      if (count < 1) return false;
      n.rep = count;
      if (digit()) {
        n.w = number();
        if (n.w < 1) return false;
      } else if (n.op != Op::A) {
        return false;
      }
      if (n.op == Op::I) {
        if (eat('.')) {
          if (!digit()) return false;
          n.d = number();
          if (n.d < 0 || n.d > n.w) return false;  // Iw.m with m > w: the run time refuses it
        }
      } else if (n.op != Op::A) {
        if (!eat('.') || !digit()) return false;
        n.d = number();
        if (n.d < 0) return false;
        skip();
        if (n.op != Op::F && i_ < s_.size() && up(s_[i_]) == 'E') {
          ++i_;
          if (!digit()) return false;
          n.e = number();
          if (n.e < 1) return false;
        }
      }
      f.nodes.push_back(n);
    }
    // Reversion point: the last top-level group, else the start.
    int level = 0;
    for (std::uint32_t k = 0; k < f.nodes.size(); ++k) {
      const Node& n = f.nodes[k];
      if (n.op == Op::Open && level++ == 0) f.revert = k;
      if (n.op == Op::Close) --level;
      if (is_data(n.op)) f.has_data = true;
    }
    for (std::size_t k = f.revert; k < f.nodes.size(); ++k)
      if (is_data(f.nodes[k].op)) f.revert_has_data = true;
    return true;
  }

 private:
  static char up(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
  void skip() {
    while (i_ < s_.size() && s_[i_] == ' ') ++i_;
  }
  bool eat(char c) {
    skip();
    if (i_ < s_.size() && s_[i_] == c) {
      ++i_;
      return true;
    }
    return false;
  }
  bool digit() {
    skip();
    return i_ < s_.size() && s_[i_] >= '0' && s_[i_] <= '9';
  }
  // Digits with blanks between them ("  8", "0 01"); -1 when too large.
  std::int32_t number() {
    std::int64_t v = 0;
    while (digit()) {
      v = v * 10 + (s_[i_++] - '0');
      if (v > kMaxFormatCount) return -1;
    }
    return static_cast<std::int32_t>(v);
  }
  void add_literal(Format& f, std::string_view t) {
    Node n{Op::Lit};
    n.off = static_cast<std::uint32_t>(f.text.size());
    n.len = static_cast<std::uint32_t>(t.size());
    f.text.append(t);
    f.nodes.push_back(n);
  }
  bool literal(Format& f) {
    char q = s_[i_++];
    std::string t;
    for (;;) {
      if (i_ >= s_.size()) return false;
      char c = s_[i_++];
      if (c == q) {
        if (i_ < s_.size() && s_[i_] == q) {  // doubled quote, immediately following
          t.push_back(q);
          ++i_;
          continue;
        }
        break;
      }
      t.push_back(c);
    }
    add_literal(f, t);
    return true;
  }

  std::string_view s_;
  std::size_t i_ = 0;
};

// Heterogeneous lookup so a cached format is found without building a string.
struct TextHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

std::mutex cache_mutex;
std::unordered_map<std::string, std::unique_ptr<Format>, TextHash, std::equal_to<>> cache;

// ---- items ------------------------------------------------------------------

// One output item taken from the list.
struct OutItem {
  enum Kind { Int, Real4, Real8, Text, Bool } kind;
  std::int64_t i = 0;
  double d = 0;
  std::string_view s;
};

class OutCursor {
 public:
  explicit OutCursor(std::span<const Val> v) : v_(v) { settle(); }
  bool done() const { return k_ >= v_.size(); }
  OutItem next() {
    const Val& v = v_[k_];
    auto integer = [](std::int64_t i) { return OutItem{OutItem::Int, i, 0, {}}; };
    auto real = [](OutItem::Kind k, double d) { return OutItem{k, 0, d, {}}; };
    OutItem r = integer(0);
    switch (v.kind()) {
      case Val::Kind::Int: r = integer(v.int_value()); break;
      case Val::Kind::Real4: r = real(OutItem::Real4, v.real_value()); break;
      case Val::Kind::Real8: r = real(OutItem::Real8, v.real_value()); break;
      case Val::Kind::Bool: r = OutItem{OutItem::Bool, v.int_value(), 0, {}}; break;
      case Val::Kind::Text: r = OutItem{OutItem::Text, 0, 0, {static_cast<const char*>(v.data()), v.size()}}; break;
      case Val::Kind::Ints: r = integer(static_cast<const std::int32_t*>(v.data())[j_]); break;
      case Val::Kind::Shorts: r = integer(static_cast<const std::int16_t*>(v.data())[j_]); break;
      case Val::Kind::Reals4: r = real(OutItem::Real4, static_cast<const float*>(v.data())[j_]); break;
      case Val::Kind::Reals8: r = real(OutItem::Real8, static_cast<const double*>(v.data())[j_]); break;
      case Val::Kind::Pieces: {
        // A short last piece is blank-padded to the width (i carries the width).
        const char* p = static_cast<const char*>(v.data());
        std::size_t off = j_ * v.width();
        r = OutItem{OutItem::Text, static_cast<std::int64_t>(v.width()), 0,
                    {p + off, std::min(v.width(), v.total() - off)}};
        break;
      }
    }
    ++j_;
    settle();
    return r;
  }

 private:
  void settle() {
    while (k_ < v_.size() && j_ >= v_[k_].count()) {
      ++k_;
      j_ = 0;
    }
  }
  std::span<const Val> v_;
  std::size_t k_ = 0, j_ = 0;
};

struct InItem {
  Ref::Kind kind;
  void* p;
  std::size_t n;  // text length
};

class InCursor {
 public:
  explicit InCursor(std::span<const Ref> v) : v_(v) { settle(); }
  bool done() const { return k_ >= v_.size(); }
  InItem next() {
    const Ref& r = v_[k_];
    InItem it{r.kind(), r.data(), r.size()};
    if (r.kind() == Ref::Kind::Ints) it = {Ref::Kind::Int, static_cast<std::int32_t*>(r.data()) + j_, 1};
    if (r.kind() == Ref::Kind::Reals4) it = {Ref::Kind::Real4, static_cast<float*>(r.data()) + j_, 1};
    ++j_;
    settle();
    return it;
  }

 private:
  static std::size_t count(const Ref& r) {
    return (r.kind() == Ref::Kind::Ints || r.kind() == Ref::Kind::Reals4) ? r.size() : 1;
  }
  void settle() {
    while (k_ < v_.size() && j_ >= count(v_[k_])) {
      ++k_;
      j_ = 0;
    }
  }
  std::span<const Ref> v_;
  std::size_t k_ = 0, j_ = 0;
};

// ---- output records -------------------------------------------------------------

// The record being built: a position that X and T move freely, and the length
// written so far. Skipped columns become blanks only when something is written
// after them. Nothing goes past the longest record: field() is then null and
// put() and move_to() false.
class Out {
 public:
  explicit Out(std::string& buf) : b_(buf) {}
  char* field(std::size_t w) {
    if (w > kMaxRecordLength - std::min(pos_, kMaxRecordLength)) return nullptr;
    if (pos_ + w > b_.size()) b_.resize(std::max(pos_ + w, b_.size() * 2));
    if (pos_ > len_) fields::fill_chars(b_.data() + len_, ' ', pos_ - len_);
    char* p = b_.data() + pos_;
    pos_ += w;
    len_ = std::max(len_, pos_);
    return p;
  }
  bool put(std::string_view s) {
    char* p = field(s.size());
    if (p) fields::copy_chars(p, s.data(), s.size());
    return p != nullptr;
  }
  bool move_to(std::size_t p) {
    pos_ = std::min(p, kMaxRecordLength + 1);
    return p <= kMaxRecordLength;
  }
  std::size_t pos() const { return pos_; }
  int emit(RecordSink& sink) {
    int st = sink.put({b_.data(), len_});
    pos_ = len_ = 0;
    return st;
  }

 private:
  std::string& b_;
  std::size_t pos_ = 0, len_ = 0;
};

// Record buffers reused across transfers; a transfer started from inside a
// sink (a message about a failed write) gets a buffer of its own.
class BufferLease {
 public:
  BufferLease() : slot_(depth_++) {}
  ~BufferLease() { --depth_; }
  std::string& get() { return slot_ < 4 ? pool_[slot_] : own_; }

 private:
  static thread_local int depth_;
  static thread_local std::string pool_[4];
  int slot_;
  std::string own_;
};
thread_local int BufferLease::depth_ = 0;
thread_local std::string BufferLease::pool_[4];

int edit_out(const Node& n, const OutItem& it, Out& out) {
  switch (n.op) {
    case Op::A: {
      if (it.kind != OutItem::Text) return kItemMismatch;
      std::size_t len = it.i > 0 ? static_cast<std::size_t>(it.i) : it.s.size();
      std::size_t w = n.w < 0 ? len : static_cast<std::size_t>(n.w);
      char* p = out.field(w);
      if (!p) return kBadFormat;
      // Aw shorter than the item: its leftmost w characters; longer: blanks first.
      std::size_t lead = w > len ? w - len : 0;
      fields::fill_chars(p, ' ', w);
      fields::copy_chars(p + lead, it.s.data(), std::min(it.s.size(), w - lead));
      return kOk;
    }
    case Op::I:
      if (it.kind != OutItem::Int) return kItemMismatch;
      break;
    default:
      break;
  }
  char* p = out.field(static_cast<std::size_t>(n.w));
  if (!p) return kBadFormat;
  std::span<char> f{p, static_cast<std::size_t>(n.w)};
  if (n.op == Op::I) {
    fields::write_i(f, it.i, n.d);
    return kOk;
  }
  double v;
  if (it.kind == OutItem::Real4 || it.kind == OutItem::Real8) {
    v = it.d;
  } else if (it.kind == OutItem::Int) {
    if (n.op == Op::G) {  // Gw.d of an integer is Iw
      fields::write_i(f, it.i, -1);
      return kOk;
    }
    v = static_cast<double>(it.i);
  } else {
    fields::fill_chars(f.data(), ' ', f.size());
    return kItemMismatch;
  }
  if (n.op == Op::F)
    fields::write_f(f, v, n.d);
  else if (n.op == Op::E)
    fields::write_e(f, v, n.d, n.e);
  else
    fields::write_g(f, v, n.d);
  return kOk;
}

// ---- input records --------------------------------------------------------------

class In {
 public:
  explicit In(RecordSource& src) : src_(src) {}
  int next() {
    pos_ = 0;
    return src_.next(rec_);
  }
  // The next w columns, blank-padded past the end of the record.
  std::string_view field(std::size_t w) {
    std::size_t p = pos_;
    pos_ += w;
    if (p + w <= rec_.size()) return rec_.substr(p, w);
    // A card's field fits the inline buffer; only a wide one takes the string.
    char* pad = small_;
    if (w > sizeof small_) {
      if (pad_.size() < w) pad_.resize(w);
      pad = pad_.data();
    }
    std::size_t have = p < rec_.size() ? rec_.size() - p : 0;
    if (have) fields::copy_chars(pad, rec_.data() + p, have);
    fields::fill_chars(pad + have, ' ', w - have);
    return {pad, w};
  }
  bool move_to(std::size_t p) {
    pos_ = std::min(p, kMaxRecordLength + 1);
    return p <= kMaxRecordLength;
  }
  // Whether w more columns stay within the longest record.
  bool room(std::size_t w) const { return w <= kMaxRecordLength - std::min(pos_, kMaxRecordLength); }
  std::size_t pos() const { return pos_; }

 private:
  RecordSource& src_;
  std::string_view rec_;
  std::size_t pos_ = 0;
  char small_[256];
  std::string pad_;
};

void store_text(const InItem& it, std::string_view field) {
  char* p = static_cast<char*>(it.p);
  // Aw wider than the item: its rightmost characters; narrower: left-justified.
  if (field.size() >= it.n) {
    fields::copy_chars(p, field.data() + field.size() - it.n, it.n);
  } else {
    fields::copy_chars(p, field.data(), field.size());
    fields::fill_chars(p + field.size(), ' ', it.n - field.size());
  }
}

int edit_in(const Node& n, const InItem& it, In& in) {
  if (n.op == Op::A) {
    if (it.kind != Ref::Kind::Text) return kItemMismatch;
    std::size_t w = n.w < 0 ? it.n : static_cast<std::size_t>(n.w);
    if (!in.room(w)) return kBadFormat;
    store_text(it, in.field(w));
    return kOk;
  }
  if (!in.room(static_cast<std::size_t>(n.w))) return kBadFormat;
  std::string_view f = in.field(static_cast<std::size_t>(n.w));
  if (it.kind == Ref::Kind::Int) {
    if (n.op != Op::I && n.op != Op::G) return kItemMismatch;
    return fields::read_i(f, *static_cast<std::int32_t*>(it.p));
  }
  if (n.op == Op::I) return kItemMismatch;
  if (it.kind == Ref::Kind::Real4) return fields::read_f4(f, n.d, *static_cast<float*>(it.p));
  if (it.kind == Ref::Kind::Real8) return fields::read_f8(f, n.d, *static_cast<double*>(it.p));
  return kItemMismatch;
}

// Runs the format's control over the items: `data(node, item)` edits one item,
// `record()` ends a record and starts the next ("/" and reversion); `pos` is
// the current record's position. Returns at termination or at the first error.
// Nested repeat counts can ask for 10^18 steps that do nothing ("(1000000(
// 1000000(1000000TL1)))"): such a run is cut off as a bad format once it has
// gone kMaxIdleSteps steps (a literal counts its characters) without taking an
// item or ending a record.
template <class Cursor, class Data, class Pos, class Record>
int drive(const Format& f, Cursor& cur, Data data, Pos& pos, Record record, bool input) {
  int counts[kMaxDepth + 1];
  int depth = 0;
  std::size_t pc = 0, idle = 0;
  const std::size_t end = f.nodes.size();
  for (;;) {
    if (++idle > kMaxIdleSteps) return kBadFormat;
    if (pc == end) {
      if (cur.done()) return kOk;
      if (!f.revert_has_data) return kItemMismatch;  // items no descriptor takes
      if (int st = record()) return st;
      idle = 0;
      pc = f.revert;
      depth = 0;
      continue;
    }
    const Node& n = f.nodes[pc];
    bool placed = true;
    switch (n.op) {
      case Op::Lit:
        if (input) return kBadFormat;
        idle += n.len;
        placed = pos.put({f.text.data() + n.off, n.len});
        break;
      case Op::X:
      case Op::TR: placed = pos.move_to(pos.pos() + static_cast<std::size_t>(n.rep)); break;
      case Op::TL: placed = pos.move_to(pos.pos() - std::min(pos.pos(), static_cast<std::size_t>(n.rep))); break;
      case Op::T: placed = pos.move_to(static_cast<std::size_t>(n.rep - 1)); break;
      case Op::Slash:
        for (std::int32_t k = 0; k < n.rep; ++k)
          if (int st = record()) return st;
        idle = 0;
        break;
      case Op::Colon:
        if (cur.done()) return kOk;
        break;
      case Op::Open: counts[depth++] = n.rep; break;
      case Op::Close:
        if (--counts[depth - 1] > 0) {
          pc = n.jump + 1;
          continue;
        }
        --depth;
        break;
      default:
        for (std::int32_t k = 0; k < n.rep; ++k) {
          if (cur.done()) return kOk;
          if (int st = data(n, cur.next())) return st;
          idle = 0;
        }
        break;
    }
    if (!placed) return kBadFormat;  // past the longest record
    ++pc;
  }
}

// Adapts In to the put/move interface drive() uses (no literals on input).
struct InPos {
  In& in;
  bool put(std::string_view) { return true; }
  bool move_to(std::size_t p) { return in.move_to(p); }
  std::size_t pos() const { return in.pos(); }
};

}  // namespace

const Format* parse(std::string_view text) {
  // Most formats are constants at fixed addresses: a small per-thread table by
  // address answers them without the lock. The text is compared too, since a
  // format built in a buffer changes under the same address.
  struct Recent {
    const char* at = nullptr;
    const std::string* text = nullptr;
    const Format* fmt = nullptr;
  };
  thread_local Recent recent[64];
  Recent& r = recent[(reinterpret_cast<std::uintptr_t>(text.data()) >> 3 ^ text.size()) & 63];
  if (r.at == text.data() && r.text && *r.text == text) return r.fmt;
  std::lock_guard<std::mutex> lock(cache_mutex);
  auto it = cache.find(text);
  if (it == cache.end()) {
    auto f = std::make_unique<Format>();
    if (!Parser(text).run(*f)) f.reset();  // a bad text is remembered as bad
    it = cache.emplace(std::string(text), std::move(f)).first;
  }
  r = {text.data(), &it->first, it->second.get()};  // map nodes never move or go away
  return r.fmt;
}

bool lone_text_edit(const Format& fmt, std::int32_t& width) {
  if (fmt.nodes.size() != 1 || fmt.nodes[0].op != Op::A) return false;
  width = fmt.nodes[0].w;
  return true;
}

// Hot: every card read ends here.
[[gnu::hot]] void take_text(std::string_view record, std::int32_t width, std::span<char> item) {
  // As store_text takes the field of w columns (the record blank-padded):
  // its rightmost characters when it is wider than the item, else all of it.
  const std::size_t n = item.size(), w = width < 0 ? n : static_cast<std::size_t>(width);
  const std::size_t from = w >= n ? w - n : 0, len = std::min(w, n);
  const std::size_t have = from < record.size() ? std::min(len, record.size() - from) : 0;
  fields::copy_chars(item.data(), record.data() + from, have);
  fields::fill_chars(item.data() + have, ' ', n - have);
}

int render(const Format& fmt, std::span<const Val> items, RecordSink& sink) {
  BufferLease lease;
  Out out(lease.get());
  OutCursor cur(items);
  bool sink_failed = false;
  int st = drive(
      fmt, cur, [&](const Node& n, const OutItem& it) { return edit_out(n, it, out); }, out,
      [&] {
        int s = out.emit(sink);
        sink_failed = s != kOk;
        return s;
      },
      false);
  if (sink_failed) return st;
  int st2 = out.emit(sink);  // the record in progress ends the transfer, also after an item error
  return st != kOk ? st : st2;
}

int scan(const Format& fmt, std::span<const Ref> items, RecordSource& source) {
  In in(source);
  if (int st = in.next()) return st;
  InCursor cur(items);
  InPos pos{in};
  return drive(
      fmt, cur, [&](const Node& n, const InItem& it) { return edit_in(n, it, in); }, pos,
      [&] { return in.next(); }, true);
}

// ---- list-directed ------------------------------------------------------------------
//
// Output form: the record begins with a blank; a character item is copied as it
// is; an integer is right-justified in 11 columns, a 4-byte real is written as
// G15.8 and an 8-byte real as G25.16, a logical as T or F. One blank separates
// two neighbouring items unless both are character items. One record, never
// wrapped.
void render_list(std::span<const Val> items, std::string& record) {
  record.assign(1, ' ');
  OutCursor cur(items);
  bool first = true, prev_text = false;
  char buf[40];
  while (!cur.done()) {
    OutItem it = cur.next();
    bool text = it.kind == OutItem::Text;
    if (!first && !(text && prev_text)) record.push_back(' ');
    first = false;
    prev_text = text;
    switch (it.kind) {
      case OutItem::Text:
        record.append(it.s);
        if (it.i > 0 && it.s.size() < static_cast<std::size_t>(it.i))
          record.append(static_cast<std::size_t>(it.i) - it.s.size(), ' ');
        break;
      case OutItem::Int: {
        std::size_t w = 11;
        while (!fields::write_i({buf, w}, it.i, -1)) ++w;  // a 64-bit value widens its field
        record.append(buf, w);
        break;
      }
      case OutItem::Real4:
        fields::write_g({buf, 15}, it.d, 8);
        record.append(buf, 15);
        break;
      case OutItem::Real8:
        fields::write_g({buf, 25}, it.d, 16);
        record.append(buf, 25);
        break;
      case OutItem::Bool: record.push_back(it.i ? 'T' : 'F'); break;
    }
  }
}

// Input: values are separated by blanks (or tabs), a comma (with blanks around it) or the
// end of a record; ",," or a leading comma is a null value that leaves its item
// unchanged; "/" ends the list, leaving the remaining items unchanged. Text is
// quoted ('...' or "...", the quote doubled inside, ended by the end of the
// record when unclosed) or a token ending at a blank, comma or "/". A list that
// needs more values continues on the next record.
int scan_list(std::span<const Ref> items, RecordSource& source) {
  InCursor cur(items);
  std::string_view rec;
  std::size_t p = 0;
  if (int st = source.next(rec)) return st;
  bool after_value = false;  // a comma now only separates
  std::string token;
  auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (!cur.done()) {
    while (p < rec.size() && blank(rec[p])) ++p;
    if (p >= rec.size()) {
      if (int st = source.next(rec)) return st;
      p = 0;
      continue;
    }
    char c = rec[p];
    if (c == '/') return kOk;
    if (c == ',') {
      ++p;
      if (after_value) {
        after_value = false;
      } else {
        cur.next();  // null value
      }
      continue;
    }
    token.clear();
    bool quoted = c == '\'' || c == '"';
    if (quoted) {
      ++p;
      while (p < rec.size()) {
        if (rec[p] == c) {
          if (p + 1 < rec.size() && rec[p + 1] == c) {
            token.push_back(c);
            p += 2;
            continue;
          }
          ++p;
          break;
        }
        token.push_back(rec[p++]);
      }
    } else {
      while (p < rec.size() && !blank(rec[p]) && rec[p] != ',' && rec[p] != '/') token.push_back(rec[p++]);
    }
    InItem it = cur.next();
    after_value = true;
    int st = kOk;
    switch (it.kind) {
      case Ref::Kind::Text: {
        char* t = static_cast<char*>(it.p);
        std::size_t n = std::min(token.size(), it.n);
        fields::copy_chars(t, token.data(), n);
        fields::fill_chars(t + n, ' ', it.n - n);
        break;
      }
      case Ref::Kind::Int:
        st = quoted ? kBadNumber : fields::read_i(token, *static_cast<std::int32_t*>(it.p));
        break;
      case Ref::Kind::Real4:
        st = quoted ? kBadNumber : fields::read_f4(token, 0, *static_cast<float*>(it.p));
        break;
      case Ref::Kind::Real8:
        st = quoted ? kBadNumber : fields::read_f8(token, 0, *static_cast<double*>(it.p));
        break;
      default: st = kItemMismatch; break;
    }
    if (st) return st;
  }
  return kOk;
}

}  // namespace uio::engine
