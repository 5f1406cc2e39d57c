// The numbered-unit record I/O service.
//
// Units are the Fortran run time's own units (libgfortran), reached through a
// small bind(C) binding, so a Fortran client and the library share one unit
// table: a client may open a unit, write its own lines on it with WRITE, and
// call library routines that write on the same unit in between.
//
// Above the binding everything is C++: a format engine that parses format
// texts exactly as Fortran source quotes them ("(' *** EXIT ULENTH - LENGTH=',I3)")
// and builds finished records, list-directed forms, internal reads and writes
// on character buffers, status mapping and condition handling.
//
// Status numbers: 0 success, -1 end of file, 1..97 errors (see kStatus* below).
// Each transfer names the conditions its caller handles (like ERR=/END=/IOSTAT=);
// an unhandled condition writes a short message on standard error and ends the
// process with status 2.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

namespace uio {

// ---- status numbers ---------------------------------------------------------
inline constexpr int kOk = 0;
inline constexpr int kEnd = -1;
// 1..79: errno of the failing system call when it is at most 79.
inline constexpr int kBadUnit = 80;        // negative or unusable unit number, unit never opened
inline constexpr int kBadFormat = 81;      // format text that does not parse
inline constexpr int kBadNumber = 82;      // bad character in a numeric input field
inline constexpr int kOutOfRange = 83;     // numeric input out of range
inline constexpr int kRecordOverflow = 84; // output longer than an internal or direct record
inline constexpr int kShortRecord = 85;    // unformatted record shorter than the items, or damaged markers
inline constexpr int kWrongConnection = 86;// operation does not fit how the unit is connected
inline constexpr int kBadOpen = 87;        // invalid or conflicting open specifiers
inline constexpr int kItemMismatch = 88;   // item type does not fit its edit descriptor
inline constexpr int kOtherSystem = 89;    // any other system error
inline constexpr int kInjected = 97;       // default status of an injected fault

// Limits of formatted transfers. A format whose width, decimal or exponent
// count, position or repeat count exceeds kMaxFormatCount does not parse
// (kBadFormat); a transfer that would write or read past column
// kMaxRecordLength of a record, or that runs kMaxIdleSteps steps of its format
// without taking an item or ending a record, ends with kBadFormat at once.
inline constexpr std::int32_t kMaxFormatCount = 1 << 20;
inline constexpr std::size_t kMaxRecordLength = std::size_t{1} << 20;
inline constexpr std::size_t kMaxIdleSteps = std::size_t{1} << 22;

// Which conditions the caller handles (as ERR=, END=, IOSTAT= would).
enum On : unsigned { kNone = 0, kErr = 1, kEndOk = 2, kAll = 3 };

// ---- items of formatted and list-directed transfers ------------------------
// One output item, or an array of items of one kind (each element is one item
// for the format: 80A1 over an 80-element array takes one element per A1).
class Val {
 public:
  enum class Kind { Int, Real4, Real8, Text, Bool, Ints, Shorts, Reals4, Reals8, Pieces };
  Val(std::int32_t v) : kind_(Kind::Int), i_(v) {}
  Val(std::int64_t v) : kind_(Kind::Int), i_(v) {}
  Val(float v) : kind_(Kind::Real4), d_(v) {}
  Val(double v) : kind_(Kind::Real8), d_(v) {}
  Val(bool v) : kind_(Kind::Bool), i_(v) {}
  Val(std::string_view s) : kind_(Kind::Text), p_(s.data()), n_(s.size()) {}
  Val(const char* s) : Val(std::string_view(s)) {}
  Val(const std::string& s) : Val(std::string_view(s)) {}
  static Val ints(std::span<const std::int32_t> a) { return Val(Kind::Ints, a.data(), a.size()); }
  static Val shorts(std::span<const std::int16_t> a) { return Val(Kind::Shorts, a.data(), a.size()); }
  static Val reals(std::span<const float> a) { return Val(Kind::Reals4, a.data(), a.size()); }
  static Val reals8(std::span<const double> a) { return Val(Kind::Reals8, a.data(), a.size()); }
  // `text` cut into items of `width` characters (20A4 over a 80-character text,
  // or characters held in 4-byte words: pass the words' bytes with width 4).
  static Val pieces(std::string_view text, std::size_t width) {
    Val v(Kind::Pieces, text.data(), width ? (text.size() + width - 1) / width : 0);
    v.width_ = width;
    v.total_ = text.size();
    return v;
  }

  Kind kind() const { return kind_; }
  std::size_t count() const;  // number of items it stands for
  std::int64_t int_value() const { return i_; }
  double real_value() const { return d_; }
  const void* data() const { return p_; }
  std::size_t size() const { return n_; }
  std::size_t width() const { return width_; }
  std::size_t total() const { return total_; }

 private:
  Val(Kind k, const void* p, std::size_t n) : kind_(k), p_(p), n_(n) {}
  Kind kind_;
  std::int64_t i_ = 0;
  double d_ = 0;
  const void* p_ = nullptr;
  std::size_t n_ = 0;
  std::size_t width_ = 0, total_ = 0;
};

// One input item, or an array of them.
class Ref {
 public:
  enum class Kind { Int, Real4, Real8, Text, Ints, Reals4 };
  Ref(std::int32_t& v) : kind_(Kind::Int), p_(&v), n_(1) {}
  Ref(float& v) : kind_(Kind::Real4), p_(&v), n_(1) {}
  Ref(double& v) : kind_(Kind::Real8), p_(&v), n_(1) {}
  Ref(std::span<char> text) : kind_(Kind::Text), p_(text.data()), n_(text.size()) {}  // blank-padded field
  static Ref ints(std::span<std::int32_t> a) { return Ref(Kind::Ints, a.data(), a.size()); }
  static Ref reals(std::span<float> a) { return Ref(Kind::Reals4, a.data(), a.size()); }

  Kind kind() const { return kind_; }
  void* data() const { return p_; }
  std::size_t size() const { return n_; }

 private:
  Ref(Kind k, void* p, std::size_t n) : kind_(k), p_(p), n_(n) {}
  Kind kind_;
  void* p_;
  std::size_t n_;
};

// ---- process ---------------------------------------------------------------
void set_command_line(int argc, char** argv);  // first thing in every thin main
int arg_count();                               // arguments without the program name
std::string arg(int i);                        // 1-based; "" when missing
[[noreturn]] void stop(int code);              // flush all, "STOP <code>" on standard error, exit(code)
[[noreturn]] void stop(std::string_view text); // "STOP <text>" on standard error, exit(0)
[[noreturn]] void quit(int status);            // flush all, no text, exit(status)
// A record read from UNIT whose conversion the caller made itself failed with
// STATUS: the same message and end as an unhandled condition of a read.
[[noreturn]] void input_failure(int unit, int status);
void flush_all();                              // before running a program, reading a terminal, exit
void set_stderr_unit(int unit);                // make `unit` (0..99) reach standard error
int stderr_unit();                             // the configurable standard-error unit (7 by default)

// ---- connections -----------------------------------------------------------
enum class Status { Unknown, Old, New, Replace, Scratch };
enum class Access { Sequential, Direct };
enum class Form { Formatted, Unformatted };
enum class Dispose { Default, Keep, Delete };  // Default: keep named files, delete scratch files

struct OpenSpec {
  std::string_view file;  // trailing blanks and NULs are not part of the name
  Status status = Status::Unknown;
  Access access = Access::Sequential;
  Form form = Form::Formatted;
  std::int32_t recl = 0;  // direct access: record length in bytes (> 0)
};
int open(int unit, const OpenSpec& spec, On on = kAll);
int close(int unit, Dispose dispose = Dispose::Default, On on = kAll);
int rewind(int unit, On on = kNone);

struct UnitInfo {
  bool opened = false;
  std::string name;  // blank (empty) for scratch and terminal units
  Access access = Access::Sequential;
  Form form = Form::Formatted;
  std::int32_t recl = 0;
};
struct FileInfo {
  bool exists = false;  // true for directories too
  bool opened = false;  // the same file under any spelling
  int unit = -1;
  std::string name;
};
int inquire(int unit, UnitInfo& info);
int inquire(std::string_view file, FileInfo& info);

// ---- formatted sequential transfers ------------------------------------------
// `fmt` is a format text as Fortran quotes it, parenthesised; parsed forms are cached.
int write(int unit, std::string_view fmt, std::initializer_list<Val> items = {}, On on = kNone);
int write(int unit, std::string_view fmt, std::span<const Val> items, On on = kNone);
int read(int unit, std::string_view fmt, std::initializer_list<Ref> items = {}, On on = kNone);
int read(int unit, std::string_view fmt, std::span<const Ref> items, On on = kNone);
// List-directed: exactly one output record per call, never wrapped. It begins
// with a blank; a character item is copied as it is, an integer is
// right-justified in 11 columns, a 4-byte real is written as G15.8, an 8-byte
// real as G25.16, a logical as T or F; one blank separates two items unless
// both are character items. Input takes values separated by blanks, tabs, a
// comma or the end of a record, ",," as a null value, "/" as the end of the
// list, and quoted or bare text for character items.
int write_list(int unit, std::initializer_list<Val> items, On on = kNone);
int read_list(int unit, std::initializer_list<Ref> items, On on = kNone);
// One prepared record written as it is, or a piece of a record without ending it.
int write_record_text(int unit, std::string_view text, On on = kNone);
int write_partial(int unit, std::string_view text, On on = kNone);
// Reads one record as text (the whole record, any length).
int read_record_text(int unit, std::string& text, On on = kNone);
// Reads the next record into one text item as read(unit, "(An)", {item}) does
// for n = item.size(), without the format: blank-padded, or its first n
// characters.
int read_text(int unit, std::span<char> item, On on = kNone);

// Text printed "with printf" by C-style routines: goes to unit 6 (standard
// output) or the error unit, complete lines as records, a trailing partial line
// without advancing, so one stream keeps one order.
void print_out(std::string_view text);
void print_err(std::string_view text);
[[gnu::format(printf, 1, 2)]] void printf_out(const char* fmt, ...);
[[gnu::format(printf, 1, 2)]] void printf_err(const char* fmt, ...);

// ---- internal files: the buffer is one record --------------------------------
int write_to(std::span<char> buf, std::string_view fmt, std::initializer_list<Val> items);  // blank-fills
int write_to(std::span<char> buf, std::string_view fmt, std::span<const Val> items);
int read_from(std::string_view buf, std::string_view fmt, std::initializer_list<Ref> items);
int read_list_from(std::string_view buf, std::initializer_list<Ref> items);

// ---- unformatted and direct-access records -------------------------------------
int write_unformatted(int unit, std::span<const std::byte> data, On on = kNone);  // 4-byte markers
int read_unformatted(int unit, std::span<std::byte> data, On on = kNone);  // first bytes; empty span skips a record
int write_direct(int unit, std::int32_t rec, std::span<const std::byte> data, On on = kNone);  // short data zero-padded
int read_direct(int unit, std::int32_t rec, std::span<std::byte> data, On on = kNone);  // past end: kEnd, zeros
// write_direct, then the record is on the file before the call returns: a full
// disk or a file-size limit fails this write (with its system error) instead
// of vanishing in a later flush or close.
int write_direct_through(int unit, std::int32_t rec, std::span<const std::byte> data, On on = kNone);

template <class T>
std::span<const std::byte> bytes_of(std::span<const T> s) { return std::as_bytes(s); }
template <class T>
std::span<std::byte> bytes_of(std::span<T> s) { return std::as_writable_bytes(s); }

// ---- tests -----------------------------------------------------------------------
enum class Op { Open, Close, Read, Write };
// The nth (1-based, counted from now) operation of kind `op` fails with `status`.
void inject_fault(Op op, int nth, int status = kInjected);
void clear_faults();
void reset_for_tests();  // closes every unit the tests opened, restores the standard-error unit

}  // namespace uio
