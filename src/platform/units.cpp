// The unit side of the record I/O service: connections, formatted and
// unformatted transfers on the Fortran run time's units, the process
// (arguments, stop), status mapping, condition handling and the fault seam.
//
// Every transfer goes through the binding in fortran_units.f90, so a Fortran
// client's own WRITE statements and the library's records meet in the same
// run-time buffers and keep their order.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <array>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "platform/format.hpp"
#include "platform/uio.hpp"
#include "platform/uio_test.h"

extern "C" {
void volmar_fu_open(int unit, const char* name, int nlen, int status, int access, int form, int recl, int* ios);
void volmar_fu_reopen_std(int unit, const char* name, int nlen, int* ios);
void volmar_fu_close(int unit, int dispose, int* ios);
void volmar_fu_position(int unit, int rewind, int* ios);
void volmar_fu_flush_all();
void volmar_fu_fd(int unit, int* fd);
void volmar_fu_inquire_unit(int unit, int* opened, int* named, char* name, int ncap, int* nlen, int* direct,
                            int* unformatted, int* recl, int* ios);
void volmar_fu_inquire_file(const char* name, int nlen, int* opened, int* number, int* ios);
void volmar_fu_put(int unit, const char* text, int n, int advance, int check, int* ios);
void volmar_fu_get(int unit, char* buf, int cap, int* got, int check, int* ios);
void volmar_fu_write_unf(int unit, const void* bytes, int n, int* ios);
void volmar_fu_read_unf(int unit, void* bytes, int n, int* ios);
void volmar_fu_write_dir(int unit, int rec, const void* bytes, int n, int* ios);
void volmar_fu_read_dir(int unit, int rec, void* bytes, int n, int* ios);
int volmar_fu_arg_count();
void volmar_fu_arg(int i, char* buf, int cap, int* alen, int* ios);

// The token lookup of the run frame.
int get_apps_defaults(const char* request, int* request_len, char* reply, int* reply_len);
}

namespace uio {
namespace {

constexpr int kNotConnected = -99;  // the binding's "unit not connected"
constexpr int kStdIn = 5, kStdOut = 6, kStdErr = 0;

enum class Ctx { Open, Transfer };

// The run time's IOSTAT values in our numbering: its system errors are errno
// values (kept when at most 79), its own errors are 5000 and up.
int map_status(int ios, Ctx ctx) {
  if (ios == 0) return kOk;
  if (ios < 0) return ios == kNotConnected ? kBadUnit : kEnd;
  if (ios < 80) return ios;
  if (ios < 5000) return kOtherSystem;
  switch (ios) {
    case 5001:  // conflicting options, wrong kind of transfer for the connection
    case 5002:  // bad option value, non-existing record number
      return ctx == Ctx::Open ? kBadOpen : kWrongConnection;
    case 5003:  // missing option
    case 5004:  // already open
      return kBadOpen;
    case 5005: return kBadUnit;
    case 5006: return kBadFormat;
    case 5007: return kWrongConnection;  // e.g. a write on a read-only connection
    case 5008: return kEnd;              // transfer after the end of file
    case 5009: return kShortRecord;      // bad unformatted record markers
    case 5010: return kBadNumber;
    case 5011: return kOutOfRange;
    case 5015: return kRecordOverflow;   // more than a direct record holds
    case 5016:                           // fewer bytes in the record than asked
    case 5017:                           // damaged record markers
      return kShortRecord;
    default: return kOtherSystem;
  }
}

const char* status_text(int status) {
  switch (status) {
    case kEnd: return "end of file";
    case kBadUnit: return "unit not connected or invalid unit number";
    case kBadFormat: return "invalid format";
    case kBadNumber: return "bad character in a numeric field";
    case kOutOfRange: return "numeric value out of range";
    case kRecordOverflow: return "record too long";
    case kShortRecord: return "record shorter than the items, or damaged";
    case kWrongConnection: return "operation does not fit the connection";
    case kBadOpen: return "invalid open specifiers";
    case kItemMismatch: return "item does not fit its edit descriptor";
    case kOtherSystem: return "system error";
    case kInjected: return "injected fault";
    default: return status > 0 && status < 80 ? std::strerror(status) : "error";
  }
}

// ---- fault seam -------------------------------------------------------------
struct Fault {
  int countdown = 0;  // 0: not armed
  int status = 0;
};
std::array<Fault, 4> g_faults;

int injected(Op op) {
  Fault& f = g_faults[static_cast<int>(op)];
  if (f.countdown > 0 && --f.countdown == 0) return f.status;
  return kOk;
}

// ---- process state ------------------------------------------------------------
bool g_args_set = false;
std::vector<std::string> g_args;  // [0] = the program
int g_stderr_unit = -2;           // -2: not resolved yet
int g_stdin_terminal = -1;        // whether descriptor 0 is a terminal; -1: not asked yet
std::set<int> g_opened;           // units this service opened (reset_for_tests)
std::set<int> g_replaced_std;     // standard units that were reopened on a file

void put_raw(int unit, std::string_view text, bool advance, bool check, int* ios) {
  volmar_fu_put(unit, text.data(), static_cast<int>(text.size()), advance ? 1 : 0, check ? 1 : 0, ios);
}

[[noreturn]] void fail(const char* what, int unit, int status) {
  flush_all();
  char line[256];
  std::snprintf(line, sizeof line, "uio: %s on unit %d: %s (status %d)", what, unit, status_text(status), status);
  int ios = 0;
  put_raw(kStdErr, line, true, false, &ios);
  std::exit(2);
}

// Applies the caller's choice of handled conditions to a status.
int handle(int status, On on, const char* what, int unit) {
  if (status > 0 && !(on & kErr)) fail(what, unit, status);
  if (status < 0 && !(on & kEndOk)) fail(what, unit, status);
  return status;
}

std::string_view trim_name(std::string_view name) {
  while (!name.empty() && (name.back() == ' ' || name.back() == '\0')) name.remove_suffix(1);
  return name;
}

bool is_std_unit(int unit) { return unit == kStdIn || unit == kStdOut || unit == kStdErr; }

const char* std_device(int unit) {
  return unit == kStdIn ? "/dev/stdin" : unit == kStdOut ? "/dev/stdout" : "/dev/stderr";
}

// The run time names its preconnected units "stdin", "stdout", "stderr"; after
// a restore they are on /dev/std*. Both are terminal connections: blank name.
bool is_terminal_name(int unit, std::string_view name) {
  if (!is_std_unit(unit) || g_replaced_std.count(unit)) return false;
  const char* pre = unit == kStdIn ? "stdin" : unit == kStdOut ? "stdout" : "stderr";
  return name == pre || name == std_device(unit);
}

struct RawInfo {
  bool opened = false;
  bool named = false;
  std::string name;
  bool direct = false;
  bool unformatted = false;
  int recl = 0;
};

int raw_inquire(int unit, RawInfo& info) {
  std::vector<char> buf(4096);
  int opened = 0, named = 0, nlen = 0, direct = 0, unf = 0, recl = 0, ios = 0;
  volmar_fu_inquire_unit(unit, &opened, &named, buf.data(), static_cast<int>(buf.size()), &nlen, &direct, &unf,
                         &recl, &ios);
  info.opened = opened != 0;
  info.named = named != 0;
  info.name.assign(buf.data(), static_cast<std::size_t>(nlen));
  info.direct = direct != 0;
  info.unformatted = unf != 0;
  info.recl = recl;
  return map_status(ios, Ctx::Transfer);
}

// ---- formatted records on a unit ------------------------------------------------

// Writes one record (or a piece of one); `check` inquires the unit first. A
// transfer on the standard-error unit that no client connected goes to unit 0.
int put_record(int& unit, std::string_view text, bool advance, bool check) {
  int ios = 0;
  put_raw(unit, text, advance, check, &ios);
  if (ios == kNotConnected && unit == stderr_unit()) {
    unit = kStdErr;
    put_raw(unit, text, advance, true, &ios);
  }
  return map_status(ios, Ctx::Transfer);
}

class UnitSink final : public engine::RecordSink {
 public:
  explicit UnitSink(int unit) : unit_(unit) {}
  int put(std::string_view record) override {
    int status = put_record(unit_, record, true, first_);
    first_ = false;
    return status;
  }

 private:
  int unit_;
  bool first_ = true;
};

// What was printed is shown before a read waits at a terminal. Whether the
// standard input is one is asked once: a system call on every card read from
// it would cost more than the read.
[[gnu::hot]] void before_read(int unit) {
  if (unit != kStdIn || g_replaced_std.count(kStdIn)) return;
  if (g_stdin_terminal < 0) g_stdin_terminal = isatty(0) ? 1 : 0;
  if (g_stdin_terminal) flush_all();
}

constexpr int kChunk = 512;  // characters taken per read statement

// Reads the rest of a record whose first `got` characters are in `chunk` and
// continue (ios 0), appending all of it to `out`. End of file here ends the
// record: an unterminated last line that fills whole chunks.
int get_rest(int unit, const char* chunk, int got, std::string& out) {
  out.assign(chunk, static_cast<std::size_t>(got));
  char more[kChunk];
  for (;;) {
    int ios = 0;
    got = 0;
    volmar_fu_get(unit, more, kChunk, &got, 0, &ios);
    if (got > 0) out.append(more, static_cast<std::size_t>(got));
    if (ios == 0) continue;  // the record goes on
    if (ios == 1 || ios == -1) return kOk;
    return map_status(ios, Ctx::Transfer);
  }
}

// Reads one whole record, any length.
int get_record(int unit, std::string& out, bool check) {
  char chunk[kChunk];
  int got = 0, ios = 0;
  volmar_fu_get(unit, chunk, kChunk, &got, check ? 1 : 0, &ios);
  if (ios == 0) return get_rest(unit, chunk, got, out);
  out.assign(chunk, static_cast<std::size_t>(std::max(got, 0)));
  return ios == 1 ? kOk : map_status(ios, Ctx::Transfer);
}

// A record of up to one chunk (a card, a print line) is read straight into the
// source's own buffer; only a longer one goes through a string.
class UnitSource final : public engine::RecordSource {
 public:
  explicit UnitSource(int unit) : unit_(unit) {}
  int next(std::string_view& record) override {
    int got = 0, ios = 0;
    volmar_fu_get(unit_, chunk_, kChunk, &got, first_ ? 1 : 0, &ios);
    first_ = false;
    if (ios == 0) {
      const int status = get_rest(unit_, chunk_, got, long_);
      record = long_;
      return status;
    }
    record = std::string_view(chunk_, static_cast<std::size_t>(std::max(got, 0)));
    return ios == 1 ? kOk : map_status(ios, Ctx::Transfer);
  }

 private:
  int unit_;
  bool first_ = true;
  char chunk_[kChunk];
  std::string long_;
};

int write_items(int unit, std::string_view fmt, std::span<const Val> items, On on) {
  if (unit < 0) return handle(kBadUnit, on, "write", unit);
  if (int f = injected(Op::Write)) return handle(f, on, "write", unit);
  const engine::Format* parsed = engine::parse(fmt);
  if (!parsed) return handle(kBadFormat, on, "write", unit);
  UnitSink sink(unit);
  return handle(engine::render(*parsed, items, sink), on, "write", unit);
}

// One text item under a lone A edit whose field is shorter than a chunk ("(A80)"
// into a card): the record is read in the statements the unit source uses,
// but only its first chunk is kept; the field lies within it.
[[gnu::always_inline]] inline int read_lone_text(int unit, std::int32_t width, std::span<char> item) {
  char chunk[kChunk];
  int got = 0, ios = 0;
  volmar_fu_get(unit, chunk, kChunk, &got, 1, &ios);
  while (ios == 0) {  // the record goes on past the chunk
    char rest[kChunk];
    int more = 0;
    volmar_fu_get(unit, rest, kChunk, &more, 0, &ios);
    if (ios == -1) ios = 1;  // an unterminated last line of whole chunks
  }
  if (ios != 1) return map_status(ios, Ctx::Transfer);
  engine::take_text({chunk, static_cast<std::size_t>(std::clamp(got, 0, kChunk))}, width, item);
  return kOk;
}

int read_items(int unit, std::string_view fmt, std::span<const Ref> items, On on) {
  if (unit < 0) return handle(kBadUnit, on, "read", unit);
  if (int f = injected(Op::Read)) return handle(f, on, "read", unit);
  const engine::Format* parsed = engine::parse(fmt);
  if (!parsed) return handle(kBadFormat, on, "read", unit);
  before_read(unit);
  std::int32_t width = 0;
  if (items.size() == 1 && items[0].kind() == Ref::Kind::Text && engine::lone_text_edit(*parsed, width)) {
    const std::size_t w = width < 0 ? items[0].size() : static_cast<std::size_t>(width);
    if (w < kChunk) {
      const std::span<char> item(static_cast<char*>(items[0].data()), items[0].size());
      return handle(read_lone_text(unit, width, item), on, "read", unit);
    }
  }
  UnitSource source(unit);
  return handle(engine::scan(*parsed, items, source), on, "read", unit);
}

int write_text(int unit, std::string_view text, bool advance, On on) {
  if (unit < 0) return handle(kBadUnit, on, "write", unit);
  if (int f = injected(Op::Write)) return handle(f, on, "write", unit);
  return handle(put_record(unit, text, advance, true), on, "write", unit);
}

// Lines printed "with printf": complete lines as records, the rest of the text
// as a piece of the next line. Nobody is told of a failure, as with printf.
void print_lines(int unit, std::string_view text) {
  while (!text.empty()) {
    std::size_t nl = text.find('\n');
    bool whole = nl != std::string_view::npos;
    std::string_view line = whole ? text.substr(0, nl) : text;
    put_record(unit, line, whole, true);
    text.remove_prefix(whole ? nl + 1 : text.size());
  }
}

std::string vformat(const char* fmt, std::va_list ap) {
  std::va_list copy;
  va_copy(copy, ap);
  int n = std::vsnprintf(nullptr, 0, fmt, copy);
  va_end(copy);
  if (n <= 0) return {};
  std::string s(static_cast<std::size_t>(n) + 1, '\0');
  std::vsnprintf(s.data(), s.size(), fmt, ap);
  s.resize(static_cast<std::size_t>(n));
  return s;
}

// The command line as /proc shows it, for clients whose main did not hand it over.
std::vector<std::string> proc_args() {
  std::vector<std::string> args;
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::size_t start = 0;
  while (start < all.size()) {
    std::size_t end = all.find('\0', start);
    if (end == std::string::npos) end = all.size();
    args.emplace_back(all, start, end - start);
    start = end + 1;
  }
  return args;
}

const std::vector<std::string>& args() {
  if (!g_args_set) {
    g_args_set = true;
    int n = volmar_fu_arg_count();
    if (n > 0) {
      for (int i = 0; i <= n; ++i) {
        int alen = 0, ios = 0;
        std::string a(256, ' ');
        volmar_fu_arg(i, a.data(), static_cast<int>(a.size()), &alen, &ios);
        if (alen > static_cast<int>(a.size())) {
          a.assign(static_cast<std::size_t>(alen), ' ');
          volmar_fu_arg(i, a.data(), alen, &alen, &ios);
        }
        a.resize(static_cast<std::size_t>(std::max(alen, 0)));
        g_args.push_back(a);
      }
    } else {
      g_args = proc_args();
    }
  }
  return g_args;
}

// The rule of the standard-error unit token: one character c is c-'0', two are
// 10*(c1-'0')+(c2-'0'); anything else, or a result outside 0..99, is no unit.
int token_stderr_unit() {
  char request[] = "stderr_unitno";
  int request_len = static_cast<int>(sizeof request - 1);
  char reply[513] = {};
  int reply_len = 0;
  get_apps_defaults(request, &request_len, reply, &reply_len);
  int v = -1;
  if (reply_len == 1) v = reply[0] - '0';
  else if (reply_len == 2) v = 10 * (reply[0] - '0') + (reply[1] - '0');
  return v >= 0 && v <= 99 ? v : -1;
}

}  // namespace

// ---- process ------------------------------------------------------------------------

void set_command_line(int argc, char** argv) {
  g_args.clear();
  for (int i = 0; i < argc; ++i) g_args.emplace_back(argv[i] ? argv[i] : "");
  g_args_set = true;
}

int arg_count() {
  const auto& a = args();
  return a.empty() ? 0 : static_cast<int>(a.size()) - 1;
}

std::string arg(int i) {
  const auto& a = args();
  return i >= 1 && i < static_cast<int>(a.size()) ? a[static_cast<std::size_t>(i)] : std::string();
}

void flush_all() {
  volmar_fu_flush_all();
  std::fflush(nullptr);
}

void stop(int code) {
  flush_all();
  int ios = 0;
  put_raw(kStdErr, "STOP " + std::to_string(code), true, false, &ios);
  std::exit(code);
}

void stop(std::string_view text) {
  flush_all();
  int ios = 0;
  put_raw(kStdErr, "STOP " + std::string(text), true, false, &ios);
  std::exit(0);
}

void quit(int status) {
  flush_all();
  std::exit(status);
}

void input_failure(int unit, int status) { fail("read", unit, status); }

void set_stderr_unit(int unit) {
  if (unit >= 0 && unit <= 99) g_stderr_unit = unit;
}

int stderr_unit() {
  if (g_stderr_unit == -2) {
    g_stderr_unit = 7;  // in force while the token is looked up
    int u = token_stderr_unit();
    if (u >= 0) g_stderr_unit = u;
  }
  return g_stderr_unit;
}

// ---- connections ----------------------------------------------------------------------

int open(int unit, const OpenSpec& spec, On on) {
  if (int f = injected(Op::Open)) return handle(f, on, "open", unit);
  if (unit < 0) return handle(kBadUnit, on, "open", unit);
  std::string_view name = trim_name(spec.file);
  if ((spec.status != Status::Scratch && name.empty()) || (spec.access == Access::Direct && spec.recl <= 0))
    return handle(kBadOpen, on, "open", unit);
  // A unit already connected is closed first (named files kept, scratch files
  // deleted), also when it is reopened on the same file: it starts anew.
  RawInfo info;
  if (raw_inquire(unit, info) == kOk && info.opened) {
    int ios = 0;
    volmar_fu_close(unit, 0, &ios);
  }
  int ios = 0;
  volmar_fu_open(unit, name.data(), static_cast<int>(name.size()), static_cast<int>(spec.status),
                 spec.access == Access::Direct ? 1 : 0, spec.form == Form::Unformatted ? 1 : 0, spec.recl, &ios);
  int status = map_status(ios, Ctx::Open);
  if (status == kOk) {
    g_opened.insert(unit);
    if (is_std_unit(unit)) g_replaced_std.insert(unit);
  } else {
    g_opened.erase(unit);  // whatever it had was closed above
    if (is_std_unit(unit) && info.opened) {  // a standard unit goes back to its stream
      int rios = 0;
      volmar_fu_reopen_std(unit, std_device(unit), static_cast<int>(std::strlen(std_device(unit))), &rios);
      g_replaced_std.erase(unit);
    }
  }
  return handle(status, on, "open", unit);
}

int close(int unit, Dispose dispose, On on) {
  if (int f = injected(Op::Close)) return handle(f, on, "close", unit);
  if (unit < 0) return handle(kBadUnit, on, "close", unit);
  RawInfo info;
  int status = raw_inquire(unit, info);
  if (status != kOk) return handle(status, on, "close", unit);
  if (!info.opened) return kOk;  // nothing to close
  if (is_terminal_name(unit, info.name)) {  // a terminal unit stays: flush only
    int ios = 0;
    volmar_fu_position(unit, 0, &ios);
    return kOk;
  }
  // Scratch files cannot be kept; their default is deletion.
  int code = dispose == Dispose::Delete ? 1 : (dispose == Dispose::Keep && info.named) ? 2 : 0;
  int ios = 0;
  volmar_fu_close(unit, code, &ios);
  status = map_status(ios, Ctx::Transfer);
  g_opened.erase(unit);
  if (g_replaced_std.erase(unit)) {
    int rios = 0;
    volmar_fu_reopen_std(unit, std_device(unit), static_cast<int>(std::strlen(std_device(unit))), &rios);
  }
  return handle(status, on, "close", unit);
}

int rewind(int unit, On on) {
  if (unit < 0) return handle(kBadUnit, on, "rewind", unit);
  int ios = 0;
  volmar_fu_position(unit, 1, &ios);
  return handle(map_status(ios, Ctx::Transfer), on, "rewind", unit);
}

int inquire(int unit, UnitInfo& info) {
  info = UnitInfo{};
  if (unit < 0) return kBadUnit;
  RawInfo raw;
  int status = raw_inquire(unit, raw);
  if (status != kOk) return status;
  if (!raw.opened) {
    // The standard-error unit reaches standard error until a client connects it.
    if (unit == stderr_unit()) info.opened = true;
    return kOk;
  }
  info.opened = true;
  if (raw.named && !is_terminal_name(unit, raw.name)) info.name = raw.name;
  info.access = raw.direct ? Access::Direct : Access::Sequential;
  info.form = raw.unformatted ? Form::Unformatted : Form::Formatted;
  info.recl = raw.direct ? raw.recl : 0;
  return kOk;
}

int inquire(std::string_view file, FileInfo& info) {
  info = FileInfo{};
  std::string name(trim_name(file));
  info.name = name;
  if (name.empty()) return kOk;
  struct stat st;
  info.exists = ::stat(name.c_str(), &st) == 0;
  int opened = 0, number = -1, ios = 0;
  volmar_fu_inquire_file(name.data(), static_cast<int>(name.size()), &opened, &number, &ios);
  int status = map_status(ios, Ctx::Transfer);
  if (status != kOk) return status;
  info.opened = opened != 0;
  info.unit = info.opened ? number : -1;
  return kOk;
}

// ---- formatted sequential transfers ------------------------------------------------------

int write(int unit, std::string_view fmt, std::initializer_list<Val> items, On on) {
  return write_items(unit, fmt, std::span<const Val>(items.begin(), items.size()), on);
}
int write(int unit, std::string_view fmt, std::span<const Val> items, On on) {
  return write_items(unit, fmt, items, on);
}
int read(int unit, std::string_view fmt, std::initializer_list<Ref> items, On on) {
  return read_items(unit, fmt, std::span<const Ref>(items.begin(), items.size()), on);
}
int read(int unit, std::string_view fmt, std::span<const Ref> items, On on) {
  return read_items(unit, fmt, items, on);
}

int write_list(int unit, std::initializer_list<Val> items, On on) {
  if (unit < 0) return handle(kBadUnit, on, "write", unit);
  if (int f = injected(Op::Write)) return handle(f, on, "write", unit);
  std::string record;
  engine::render_list(std::span<const Val>(items.begin(), items.size()), record);
  return handle(put_record(unit, record, true, true), on, "write", unit);
}

int read_list(int unit, std::initializer_list<Ref> items, On on) {
  if (unit < 0) return handle(kBadUnit, on, "read", unit);
  if (int f = injected(Op::Read)) return handle(f, on, "read", unit);
  before_read(unit);
  UnitSource source(unit);
  return handle(engine::scan_list(std::span<const Ref>(items.begin(), items.size()), source), on, "read", unit);
}

int write_record_text(int unit, std::string_view text, On on) { return write_text(unit, text, true, on); }
int write_partial(int unit, std::string_view text, On on) { return write_text(unit, text, false, on); }

// The card reader's read: "(An)" without looking up the format. This path and
// the card reader are marked hot, so the linker keeps them together and they
// take few cache lines beside the run time's read statement.
[[gnu::hot]] int read_text(int unit, std::span<char> item, On on) {
  if (item.size() >= kChunk) return read_items(unit, "(A)", {{Ref(item)}}, on);
  if (unit < 0) return handle(kBadUnit, on, "read", unit);
  if (int f = injected(Op::Read)) return handle(f, on, "read", unit);
  before_read(unit);
  return handle(read_lone_text(unit, -1, item), on, "read", unit);
}

int read_record_text(int unit, std::string& text, On on) {
  text.clear();
  if (unit < 0) return handle(kBadUnit, on, "read", unit);
  if (int f = injected(Op::Read)) return handle(f, on, "read", unit);
  before_read(unit);
  return handle(get_record(unit, text, true), on, "read", unit);
}

void print_out(std::string_view text) { print_lines(kStdOut, text); }
void print_err(std::string_view text) { print_lines(kStdErr, text); }

void printf_out(const char* fmt, ...) {
  std::va_list ap;
  va_start(ap, fmt);
  print_lines(kStdOut, vformat(fmt, ap));
  va_end(ap);
}

void printf_err(const char* fmt, ...) {
  std::va_list ap;
  va_start(ap, fmt);
  print_lines(kStdErr, vformat(fmt, ap));
  va_end(ap);
}

// ---- unformatted and direct-access records ------------------------------------------------

int write_unformatted(int unit, std::span<const std::byte> data, On on) {
  if (unit < 0) return handle(kBadUnit, on, "write", unit);
  if (int f = injected(Op::Write)) return handle(f, on, "write", unit);
  int ios = 0;
  volmar_fu_write_unf(unit, data.data(), static_cast<int>(data.size()), &ios);
  return handle(map_status(ios, Ctx::Transfer), on, "write", unit);
}

int read_unformatted(int unit, std::span<std::byte> data, On on) {
  if (unit < 0) return handle(kBadUnit, on, "read", unit);
  if (int f = injected(Op::Read)) return handle(f, on, "read", unit);
  std::byte none{};
  int ios = 0;
  volmar_fu_read_unf(unit, data.empty() ? &none : data.data(), static_cast<int>(data.size()), &ios);
  return handle(map_status(ios, Ctx::Transfer), on, "read", unit);
}

int write_direct(int unit, std::int32_t rec, std::span<const std::byte> data, On on) {
  if (unit < 0) return handle(kBadUnit, on, "write", unit);
  if (int f = injected(Op::Write)) return handle(f, on, "write", unit);
  if (rec <= 0) return handle(kWrongConnection, on, "write", unit);
  std::byte none{};
  int ios = 0;
  volmar_fu_write_dir(unit, rec, data.empty() ? &none : data.data(), static_cast<int>(data.size()), &ios);
  return handle(map_status(ios, Ctx::Transfer), on, "write", unit);
}

int write_direct_through(int unit, std::int32_t rec, std::span<const std::byte> data, On on) {
  const int status = write_direct(unit, rec, data, on);
  if (status != kOk) return status;
  // The run time's flush keeps a failed write of its buffer to itself; the
  // file's length shows whether the record reached it. A record that did not
  // is written once more straight to the file, which gives its system error.
  int ios = 0;
  volmar_fu_position(unit, 0, &ios);
  RawInfo info;
  int fd = -1;
  volmar_fu_fd(unit, &fd);
  struct stat st {};
  if (raw_inquire(unit, info) != kOk || info.recl <= 0 || fd < 0 || fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
    return kOk;
  const off_t end = static_cast<off_t>(rec) * info.recl;
  if (st.st_size >= end) return kOk;
  std::vector<std::byte> record(static_cast<std::size_t>(info.recl));
  std::copy_n(data.begin(), std::min(data.size(), record.size()), record.begin());
  const ssize_t n = pwrite(fd, record.data(), record.size(), end - info.recl);
  if (n == static_cast<ssize_t>(record.size())) return kOk;
  const int err = n < 0 && errno > 0 && errno <= 79 ? errno : kOtherSystem;
  return handle(err, on, "write", unit);
}

int read_direct(int unit, std::int32_t rec, std::span<std::byte> data, On on) {
  if (unit < 0) return handle(kBadUnit, on, "read", unit);
  if (int f = injected(Op::Read)) return handle(f, on, "read", unit);
  if (rec <= 0) return handle(kWrongConnection, on, "read", unit);
  std::byte none{};
  int ios = 0;
  volmar_fu_read_dir(unit, rec, data.empty() ? &none : data.data(), static_cast<int>(data.size()), &ios);
  return handle(map_status(ios, Ctx::Transfer), on, "read", unit);
}

// ---- tests ------------------------------------------------------------------------------------

void inject_fault(Op op, int nth, int status) {
  g_faults[static_cast<int>(op)] = Fault{nth > 0 ? nth : 0, status};
}

void clear_faults() { g_faults = {}; }

void reset_for_tests() {
  clear_faults();
  std::set<int> units = g_opened;
  for (int unit : units) close(unit, Dispose::Default, kAll);
  g_opened.clear();
  g_stderr_unit = -2;
  g_stdin_terminal = -1;
  g_args_set = false;
  g_args.clear();
  flush_all();
}

}  // namespace uio

// ---- entries for Fortran test clients ------------------------------------------------------------

extern "C" void volmar_uio_open_(const std::int32_t* unit, const char* name, std::size_t name_len) {
  uio::open(*unit, uio::OpenSpec{std::string_view(name, name_len)}, uio::kAll);
}

extern "C" void volmar_uio_write_line_(const std::int32_t* unit, const char* text, std::size_t text_len) {
  uio::write(*unit, "(A)", {std::string_view(text, text_len)}, uio::kAll);
}

extern "C" void volmar_uio_print_out_(const char* text, std::size_t text_len) {
  uio::print_out(std::string_view(text, text_len));
}
