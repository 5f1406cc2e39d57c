// Mutation run over the unit service's text paths: format texts and values
// through the engine's write and read sides, list-directed input, the field
// editors on their own, and card images through the free-format field reader.
//
// One input is one byte string (the first byte picks the path), so the same
// entry serves libFuzzer (built with -DVOLMAR_FUZZER=ON and clang) and the
// deterministic driver below, which CI runs: it generates format texts from
// their grammar with counts near the limits, values that are exact ties,
// subnormal, huge, NaN or -0.0, and cards of the command language, then
// mutates them, from a fixed seed. Any crash or sanitizer report fails the run.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_budget.hpp"
#include "platform/fields.hpp"
#include "platform/format.hpp"
#include "platform/uio.hpp"
#include "volmar/fieldreader.h"
#include "volmar/records.h"

namespace {

// Each input flows from LLVMFuzzerTestOneInput to one path function, which peels binary values off
// the front of the view with take and treats what is left as text. Generator writes inputs in that
// same layout, so the order and width of the fields in its input and item methods must change
// together with the take calls. What the write and read engine calls return is ignored: a finding
// is an abort or a sanitizer report. The driver's main runs one input after another in the same
// process, so the entry saves and restores the error and page state around each path.
enum Path : unsigned char { kWrite, kRead, kList, kEditors, kCards, kPaths };

// Takes records and checks their length; ends a transfer that would write
// without end ("(1000000(1000000/))" asks for 10^12 records, and may).
struct Sink final : uio::engine::RecordSink {
  int records = 0;
  // Records 1 to 2000 are accepted and number 2001 gets the overflow status. An overlong record is
  // a finding, so it aborts instead of returning a status.
  int put(std::string_view rec) override {
    if (rec.size() > uio::kMaxRecordLength) std::abort();
    return ++records > 2000 ? uio::kRecordOverflow : 0;
  }
};

// Hands out views, not copies, so the input bytes must outlive the transfer. Once the records run
// out, each further call returns kEnd and leaves rec untouched.
struct Source final : uio::engine::RecordSource {
  std::vector<std::string_view> recs;
  std::size_t at = 0;
  int next(std::string_view& rec) override {
    if (at >= recs.size()) return uio::kEnd;
    rec = recs[at++];
    return 0;
  }
};

// Running short is legal: only the bytes present are copied and the rest of v stays zero, so an
// exhausted view yields 0 and callers need no length check.
template <class T>
T take(std::string_view& s) {
  T v{};
  std::size_t n = std::min(sizeof v, s.size());
  std::memcpy(&v, s.data(), n);
  s.remove_prefix(n);
  return v;
}

// Splits "format \0 rest".
std::string_view split_format(std::string_view& s) {
  // Without a NUL, z is npos: the whole view becomes the format and the rest is empty, as can
  // happen once a mutation has removed the separator.
  std::size_t z = s.find('\0');
  std::string_view fmt = s.substr(0, z);
  s.remove_prefix(z == std::string_view::npos ? s.size() : z + 1);
  return fmt;
}

std::vector<std::string_view> lines(std::string_view s) {
  std::vector<std::string_view> r;
  // A closing newline adds no empty record, but an empty line inside does: "a\n\nb\n" gives "a",
  // "" and "b". Text after the 64th record is dropped.
  while (!s.empty() && r.size() < 64) {
    std::size_t nl = s.find('\n');
    r.push_back(s.substr(0, nl));
    s.remove_prefix(nl == std::string_view::npos ? s.size() : nl + 1);
  }
  return r;
}

void write_path(std::string_view s) {
  const uio::engine::Format* f = uio::engine::parse(split_format(s));
  if (!f) return;
  // Items: a kind byte, then its value.
  std::vector<uio::Val> items;
  std::vector<std::string> texts;
  // Text items are built from views of these strings. The reserve equals the cap of 16 items, so
  // the vector does not reallocate and move a short string out from under its view.
  texts.reserve(16);
  while (!s.empty() && items.size() < 16) {
    switch (take<unsigned char>(s) % 6) {
      case 0: items.emplace_back(take<std::int32_t>(s)); break;
      case 1: items.emplace_back(take<float>(s)); break;
      case 2: items.emplace_back(take<double>(s)); break;
      case 3: items.emplace_back(take<std::int64_t>(s)); break;
      case 4: items.emplace_back(take<unsigned char>(s) % 2 == 1); break;
      default: {
        // The length byte gives 0 to 39 characters, cut to what is left: a byte of 45 asks for 5.
        const std::size_t want = take<unsigned char>(s) % 40;
        const std::size_t n = std::min(want, s.size());
        texts.emplace_back(s.substr(0, n));
        s.remove_prefix(n);
        items.emplace_back(std::string_view(texts.back()));
      }
    }
  }
  Sink sink;
  uio::engine::render(*f, items, sink);
  std::string rec;
  uio::engine::render_list(items, rec);
}

struct Targets {
  std::int32_t ints[4] = {};
  std::int32_t i = 0;
  float r = 0, reals[3] = {};
  double d = 0;
  char text[10] = {};
  // The order mixes integer, real, double and character targets, so the edit descriptors of one
  // format meet differing types. The Targets object must outlive the transfer.
  std::vector<uio::Ref> refs() {
    return {uio::Ref::ints(ints), uio::Ref(r), uio::Ref(d), uio::Ref(std::span<char>(text)), uio::Ref::reals(reals),
            uio::Ref(i)};
  }
};

void read_path(std::string_view s, bool list) {
  // This must come before lines(s), since split_format removes the format from s and leaves only
  // the records. List-directed input carries no format, so there all of s is records.
  std::string_view fmt = list ? std::string_view{} : split_format(s);
  Source src;
  src.recs = lines(s);
  Targets t;
  std::vector<uio::Ref> refs = t.refs();
  if (list) {
    uio::engine::scan_list(refs, src);
    return;
  }
  if (const uio::engine::Format* f = uio::engine::parse(fmt)) uio::engine::scan(*f, refs, src);
}

void editors_path(std::string_view s) {
  // The width runs from 1 to 1200 and is never 0, while d runs from 0 to 1299 and so can exceed
  // the width.
  const int w = 1 + take<std::uint16_t>(s) % 1200;
  const int d = take<std::uint16_t>(s) % 1300;
  // Gives -1 to 10. The write_e call below turns 0 into -1, so bytes 0 and 1 both end up passing
  // -1.
  const int e = static_cast<int>(take<unsigned char>(s) % 12) - 1;
  const double v = take<double>(s);
  std::string out(static_cast<std::size_t>(w), '?');
  uio::fields::write_f(out, v, d);
  uio::fields::write_e(out, v, d, e == 0 ? -1 : e);
  uio::fields::write_g(out, v, d);
  uio::fields::write_i(out, take<std::int64_t>(s), d % 30 - 1);
  for (char c : out)
    if (c == '?') std::abort();  // every editor fills its whole field
  float f4;
  double f8;
  std::int32_t i4;
  // The readers get whatever follows the 21 bytes taken above (2 + 2 + 1 + 8 + 8), possibly
  // nothing.
  uio::fields::read_f4(s, d % 20, f4);
  uio::fields::read_f8(s, d % 20, f8);
  uio::fields::read_i(s, i4);
}

void cards_path(std::string_view s) {
  const std::int32_t lchar = static_cast<std::int32_t>(take<unsigned char>(s) % 24) - 4;  // words, or characters when negative
  // Room for 8 cards of 20 words, 80 characters each, filled with ASCII blanks so that a short
  // last card is padded.
  std::vector<std::int32_t> icards(20 * 8, 0x20202020);
  // Rounds up to whole cards: 81 bytes make 2 cards, and more than 640 bytes still make 8, the
  // size of the array. No bytes make 0 cards, and the call then passes a null card pointer.
  const auto maxcrd = static_cast<std::int32_t>(std::min<std::size_t>((s.size() + 79) / 80, 8));
  std::memcpy(icards.data(), s.data(), std::min<std::size_t>(s.size(), icards.size() * 4));
  std::vector<std::int32_t> chr(32, 0);
  std::int32_t nfld = 0, istrt = 0, length, itype, nrep, integr, llpar, lrpar, lask, latsgn, lamps, lequal, istat = 0;
  float real;
  // The position variables live outside the loop, so each call starts from what the previous one
  // left. The limit of 200 calls ends inputs that do not reach status 3.
  for (int call = 0; call < 200 && istat != 3; ++call)
    ufiel2_(&maxcrd, maxcrd ? icards.data() : nullptr, &nfld, &istrt, &length, &itype, &nrep, &integr, &real, &lchar,
            lchar == 0 ? nullptr : chr.data(), &llpar, &lrpar, &lask, &latsgn, &lamps, &lequal, &istat);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool once = [] {
    // The field reader's error lines go to a unit on /dev/null; its error
    // count is put back after each input, so no limit ends the run.
    uio::open(61, {.file = "/dev/null"});
    uiox_.LP = 61;
    return true;
  }();
  (void)once;
  if (size == 0) return 0;
  // Both globals are copied before the path runs and written back after it, so an input's outcome
  // does not depend on the errors or pages of earlier ones.
  const auto errors = uerorx_;
  const auto pages = upagex_;
  std::string_view s(reinterpret_cast<const char*>(data) + 1, size - 1);
  switch (data[0] % kPaths) {
    case kWrite: write_path(s); break;
    case kRead: read_path(s, false); break;
    case kList: read_path(s, true); break;
    case kEditors: editors_path(s); break;
    default: cards_path(s); break;
  }
  uerorx_ = errors;
  upagex_ = pages;
  return 0;
}

#ifndef VOLMAR_LIBFUZZER

namespace {

class Generator {
 public:
  explicit Generator(std::uint64_t seed) : g_(seed) {}

  std::string input() {
    auto path = static_cast<Path>(g_() % kPaths);
    std::string s(1, static_cast<char>(path));
    switch (path) {
      case kWrite:
        s += format(true) + '\0';
        for (int n = pick(0, 8); n > 0; --n) s += item();
        break;
      case kRead:
        s += format(false) + '\0';
        [[fallthrough]];
      case kList:
        for (int n = pick(0, 5); n > 0; --n) s += record() + '\n';
        break;
      case kEditors: {
        // Only the low 16 bits are stored, and editors_path reduces them again: 1000000 is stored
        // as 16960 and becomes a width of 1 + 16960 % 1200 = 161.
        const int w = g_() % 4 ? pick(1, 40) : count();
        const int d = g_() % 4 ? pick(0, 20) : count();
        bytes(s, static_cast<std::uint16_t>(w));
        bytes(s, static_cast<std::uint16_t>(d));
        s += static_cast<char>(g_() % 12);
        bytes(s, real());
        bytes(s, static_cast<std::int64_t>(g_()));
        s += record();
        break;
      }
      default:
        s += static_cast<char>(g_() % 24);
        for (int n = pick(1, 4); n > 0; --n) {
          std::string c = card();
          // Pads or cuts to exactly 80 characters, so that each card starts where cards_path
          // expects one.
          c.resize(80, ' ');
          s += c;
        }
        break;
    }
    if (g_() % 3 == 0) mutate(s);
    return s;
  }

 private:
  // Both ends are included, and hi must not be below lo.
  int pick(int lo, int hi) { return lo + static_cast<int>(g_() % static_cast<unsigned>(hi - lo + 1)); }
  template <class T>
  void bytes(std::string& s, T v) {
    s.append(reinterpret_cast<const char*>(&v), sizeof v);
  }
  // Counts: mostly small, sometimes at or past a limit or a buffer size.
  int count() {
    static const int edges[] = {0, 1, 2, 99, 100, 394, 395, 400, 401, 606, 1000, 6666, 65535, 1000000, 1048576, 1048577};
    return g_() % 5 ? pick(0, 30) : edges[g_() % std::size(edges)];
  }
  std::string num(int v) { return std::to_string(v); }

  std::string descriptor(bool output) {
    switch (g_() % 14) {
      case 0: return "I" + num(count()) + (g_() % 3 ? "" : "." + num(count()));
      case 1: return "F" + num(count()) + "." + num(count());
      case 2: return "E" + num(count()) + "." + num(count()) + (g_() % 2 ? "" : "E" + num(pick(0, 5)));
      case 3: return "G" + num(count()) + "." + num(count());
      case 4: return "D" + num(count()) + "." + num(count());
      case 5: return g_() % 2 ? "A" : "A" + num(count());
      case 6: return num(count()) + "X";
      case 7: return (g_() % 3 == 0 ? "TL" : g_() % 2 ? "TR" : "T") + num(count());
      case 8: return g_() % 2 ? "/" : num(count()) + "/";
      case 9: return ":";
      case 10: return output ? "'ab''c'" : "I2";
      case 11: return output ? num(pick(1, 4)) + "Hxyzw" : "F5.1";
      // Puts a count before another descriptor, which may itself start with one, so digits can run
      // together: 3 before 12X gives "312X".
      case 12: return num(count()) + descriptor(output);
      default: return "";
    }
  }
  std::string list(bool output, int depth) {
    std::string s;
    for (int n = pick(1, 4); n > 0; --n) {
      // One time in four the comma is left out, so neighbours touch, as in "I5F6.2". The depth
      // test below stops groups from nesting without end.
      if (!s.empty() && g_() % 4) s += ',';
      if (depth < 4 && g_() % 5 == 0)
        s += (g_() % 2 ? num(count()) : "") + "(" + list(output, depth + 1) + ")";
      else
        s += descriptor(output);
    }
    return s;
  }
  std::string format(bool output) { return "(" + list(output, 0) + ")"; }

  double real() {
    switch (g_() % 6) {
      // The shift leaves at most 53 bits, which a double holds exactly, and the low bit makes the
      // integer odd. An odd number over a power of two lies halfway between two decimals: 5 / 2 =
      // 2.5 is a tie at no decimals, 5 / 4 = 1.25 at one.
      case 0: return std::ldexp(static_cast<double>((g_() >> pick(11, 50)) | 1), -pick(1, 30));  // an exact tie
      // The same with 24 bits, the precision of a float, so the conversion loses nothing.
      case 1: return static_cast<float>(std::ldexp(static_cast<double>(g_() >> 40 | 1), -pick(1, 30)));
      case 2: {
        double v;
        std::uint64_t b = g_();
        std::memcpy(&v, &b, 8);  // anything, NaN and infinities included
        return v;
      }
      case 3: {
        const double special[] = {-0.0, 0.0, 5e-324, -1e-310, 1e308, -1.7976931348623157e308, 0.5, 9.5, 99.5, 1e22};
        return special[g_() % std::size(special)];
      }
      default: return (static_cast<double>(g_() % 2000000) - 1e6) / std::pow(10.0, pick(0, 8));
    }
  }
  // Mirrors the switch in write_path: the kind byte is already below 6, and a text carries its
  // length byte, 5, before "hello".
  std::string item() {
    std::string s(1, static_cast<char>(g_() % 6));
    switch (s[0]) {
      case 0: bytes(s, static_cast<std::int32_t>(g_())); break;
      case 1: bytes(s, static_cast<float>(real())); break;
      case 2: bytes(s, real()); break;
      case 3: bytes(s, static_cast<std::int64_t>(g_())); break;
      case 4: s += static_cast<char>(g_() % 2); break;
      default: s += static_cast<char>(5), s += "hello"; break;
    }
    return s;
  }
  // The pieces are fragments that join into longer tokens, such as "1.5", "E" and "-3" into
  // 1.5E-3. 2147483648 is one more than a 32-bit integer holds, and 1e400 is beyond a double.
  std::string record() {
    static const char* pieces[] = {"12", "-", "+", ".", "1.5", "E", "D", "-3", " ", ",", "/", "'", "\"", "e+",
                                   "0", "9999999999", "-0.0", "1e400", "x", "\t", "2147483648", ".5E-320"};
    std::string s;
    for (int n = pick(0, 10); n > 0; --n) s += pieces[g_() % std::size(pieces)];
    return s;
  }
  std::string card() {
    static const char* pieces[] = {"ABC", "12", "-1.5", "3*", "'X Y'", "''", "(", ")", "=", "&", "@", "$", ",",
                                   " ", "   ", "4*'Q'", "1E5", "-", "*", "'", "0-5", "12/31/2024", "@INCLUDE"};
    std::string s;
    for (int n = pick(0, 14); n > 0; --n) s += pieces[g_() % std::size(pieces)];
    return s;
  }
  void mutate(std::string& s) {
    for (int n = pick(1, 4); n > 0 && s.size() > 1; --n) {
      // Position 0 is never picked, so the path byte survives. The size test in the loop is
      // repeated each round because an erase can shrink s to that one byte, which would make this
      // a modulo by zero.
      std::size_t at = 1 + g_() % (s.size() - 1);
      switch (g_() % 4) {
        case 0: s[at] = static_cast<char>(g_()); break;
        case 1: s.erase(at, 1); break;
        // The modulus must equal the length of the literal, 24 characters.
        case 2: s.insert(at, 1, "()0123456789,./'*XTAIFEG"[g_() % 24]); break;
        default: s.insert(at, s.substr(at, g_() % 8)); break;
      }
    }
  }

  // Every choice draws from this one engine, so an added or removed draw changes all later inputs
  // of a seed.
  std::mt19937_64 g_;
};

}  // namespace

// Usage: volmar_format_fuzz [inputs] [seed]; VOLMAR_FUZZ_SECONDS bounds the run's time.
int main(int argc, char** argv) {
  const long inputs = argc > 1 ? std::atol(argv[1]) : 200000;
  const std::uint64_t seed = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 20261226;
  Generator gen(seed);
  const volmar_test::FuzzBudget budget;
  long done = 0;
  for (; done < inputs && !budget.spent(); ++done) {
    std::string s = gen.input();
    LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(s.data()), s.size());
  }
  // Prints the number actually run, which is below the request when the time budget ends the loop
  // first.
  uio::printf_out("%ld inputs, seed %llu: no fault\n", done, static_cast<unsigned long long>(seed));
  return 0;
}

#endif
