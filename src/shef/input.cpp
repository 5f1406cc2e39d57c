// SHEF input: the unit registry, the line reader with its echo and copy, the
// character getter and the small scanning routines every decoder routine uses.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/uio.hpp"
#include "shef/shef.hpp"
#include "volmar/shef.h"

namespace volmar::shef {

reader_detail::Reader reader_detail::g_reader;

namespace {

// ---- unit registry ----
std::array<std::int32_t, 5> g_units = {-1, -1, -1, -1, -1};

// ---- line reader state ----
// g_line[p - 1] is position p: 1-3 ":: ", 4-1003 the text, 1004 a ":" that
// is never overwritten.
std::array<char, kLineSize>& g_line = reader_detail::g_reader.line;
std::int32_t& g_lbeg = reader_detail::g_reader.lbeg;
std::int32_t& g_lend = reader_detail::g_reader.lend;
std::int32_t g_count = 0;
std::int32_t g_in = -1, g_err = -1, g_copy = -1;
bool g_copy_pending = false, g_echo_pending = false;
bool g_reader_ready = false;
std::string g_record;  // the record being read, kept to reuse its storage
std::string g_out;     // a line being written

// Quote state of the character getter: 0 outside quotes, else the opener.
char& g_quote = reader_detail::g_reader.quote;

char at(std::int32_t pos) { return g_line[static_cast<std::size_t>(pos - 1)]; }
std::string_view text_of_line() {
  return {g_line.data() + g_lbeg - 1, static_cast<std::size_t>(g_lend - g_lbeg + 1)};
}
bool line_empty() { return g_lend < g_lbeg; }

bool g_stopped = false;  // the scan went below 0 since the reader started

std::size_t g_filled = 0;  // text positions 4.. that the last record wrote

void fill_buffer() {
  g_filled = 0;
  g_line.fill(' ');
  g_line[0] = ':';
  g_line[1] = ':';
  g_line[kLineSize - 1] = ':';
}

void initialize(Scan& s) {
  fill_buffer();
  g_lbeg = 4;
  g_lend = 3;
  g_count = 0;
  g_stopped = false;
  g_in = get_unit(Stream::In);
  g_err = get_unit(Stream::Error);
  g_copy = get_unit(Stream::Copy);
  g_copy_pending = g_echo_pending = false;
  s.khar = ':';
  s.khpos = g_in >= 0 ? kLineEnd : kEndOfInput;
  g_reader_ready = true;
}

void get_new_line(Scan& s) {
  g_lbeg = 4;
  g_lend = 3;
  s.khpos = kEndOfInput;
  s.khar = ':';
  while (line_empty() && g_in >= 0) {
    const int status = uio::read_record_text(g_in, g_record, uio::kAll);
    if (status != uio::kOk) {
      s.khpos = status == uio::kEnd ? kEndOfInput : -status;
      s.khar = ':';
      return;
    }
    ++g_count;
    // The text after the record is blank: only what the previous record
    // left beyond this one's end is blanked again.
    const std::size_t n = std::min<std::size_t>(g_record.size(), 1000);
    std::memcpy(g_line.data() + 3, g_record.data(), n);
    if (g_filled > n) std::memset(g_line.data() + 3 + n, ' ', g_filled - n);
    g_filled = n;
    g_copy_pending = g_copy >= 0;
    g_echo_pending = g_err >= 0 && g_err != g_copy;
    shedln(g_lbeg, g_lend, std::span<const char, kLineSize>(g_line), 3 + static_cast<std::int32_t>(n));
    if (line_empty()) continue;
    // The scan starts just before the line's first column, which is LBEG
    // (4 unless a prefix or leading line feeds were skipped).
    s.khpos = g_lbeg - 1;
    s.khar = ' ';
  }
}

void get_next_char(Scan& s) {
  if (s.khpos == g_lend) {
    s.khpos = kLineEnd;
    s.khar = ':';
  } else if (s.khpos > kLineEnd) {
    ++s.khpos;
    s.khar = at(s.khpos);
  }
}

void write_copy() {
  if (!g_copy_pending) return;
  g_copy_pending = false;
  if (line_empty()) return;
  g_out.assign(1, ' ');
  g_out.append(text_of_line());
  uio::write_record_text(g_copy, g_out, uio::kAll);
}

void write_echo(const Scan& s) {
  if (g_echo_pending) {
    g_echo_pending = false;
    if (!line_empty()) {
      g_out.assign(1, ' ');
      g_out.append(text_of_line());
      char tail[32];
      std::snprintf(tail, sizeof tail, "   (line%8d)", static_cast<int>(g_count));
      g_out.append(tail);
      uio::write_record_text(g_err, g_out, uio::kAll);
    }
  }
  if (s.khpos < 1 || g_err < 0) return;
  // The "?" stands under the character at KHPOS of the echoed line, which
  // begins with one blank; before the line's start it marks its last character.
  std::int32_t n = s.khpos >= g_lbeg ? s.khpos - g_lbeg + 1 : g_lend - g_lbeg + 1;
  if (n > 999) return;
  if (n < 0) n = 0;
  g_out.assign(static_cast<std::size_t>(n), ' ');
  g_out.push_back('?');
  uio::write_record_text(g_err, g_out, uio::kAll);
}

bool is_delimiter(char c) { return c == ' ' || c == '/' || c == ',' || c == '"' || c == '\''; }

}  // namespace

// ---- unit registry ----
void put_unit(Stream s, std::int32_t lun) { g_units[static_cast<std::size_t>(s)] = lun >= 0 && lun <= 99 ? lun : -1; }
std::int32_t get_unit(Stream s) { return g_units[static_cast<std::size_t>(s)]; }

// ---- line reader ----
void shline(LineCmd cmd, Scan& s) {
  if (!g_reader_ready || cmd == LineCmd::Initialize) {
    initialize(s);
    if (cmd == LineCmd::Initialize) return;
  }
  switch (cmd) {
    case LineCmd::Initialize: break;
    case LineCmd::GetNewLine: get_new_line(s); break;
    case LineCmd::GetNextChar: get_next_char(s); break;
    case LineCmd::WriteCopy: write_copy(); break;
    case LineCmd::WriteWarning:
    case LineCmd::WriteError: write_echo(s); break;
    case LineCmd::WriteNumLines:
      uio::write(g_err, "('    TOTAL NUMBER OF LINES ..',I8)", {g_count}, uio::kAll);
      break;
  }
}

std::int32_t line_begin() { return g_lbeg; }
bool reader_stopped(const Scan& s) { return g_stopped || s.khpos < 0; }
std::int32_t line_count() { return g_count; }

void shedln(std::int32_t& lbeg, std::int32_t& lend, std::span<const char, kLineSize> line, std::int32_t last) {
  auto c = [&](std::int32_t pos) { return line[static_cast<std::size_t>(pos - 1)]; };
  // An "@" prefix: the next character's code n says 2n characters are skipped.
  if (lbeg >= 1 && lbeg + 1 <= kLineSize && c(lbeg) == '@') {
    const std::int32_t n = static_cast<unsigned char>(c(lbeg + 1));
    const std::int32_t start = lbeg + 2 * n;
    if (start > lbeg && start <= kLineSize) lbeg = start;
  }
  // Significant text ends at a NUL or after a run of 51 blanks and tabs; a
  // carriage return keeps the run going but is never significant. The blanks
  // after `last` cannot end the text earlier: the scan stops there.
  lend = lbeg - 1;
  std::int32_t stop = std::min(last, kLineSize - 1);
  if (lbeg <= stop) {
    // Usually the text has no NUL and no run of 51: then it ends at its last
    // character that is not a blank, tab or carriage return. Any run of 51
    // holds one of every 51st position from lbeg + 50, so only those are
    // looked at to rule it out.
    const char* base = line.data() - 1;  // base[p] is position p
    if (const void* nul = std::memchr(base + lbeg, '\0', static_cast<std::size_t>(stop - lbeg + 1)))
      stop = static_cast<std::int32_t>(static_cast<const char*>(nul) - base) - 1;
    bool run_possible = false;
    for (std::int32_t p = lbeg + 50; p <= stop && !run_possible; p += 51)
      run_possible = base[p] == ' ' || base[p] == '\t';
    if (!run_possible) {
      std::int32_t p = stop;
      while (p >= lbeg && (base[p] == ' ' || base[p] == '\t' || base[p] == '\r')) --p;
      lend = p;
      stop = lbeg - 1;  // nothing left to scan
    }
  }
  int run = 0;
  for (std::int32_t p = lbeg; p <= stop; ++p) {
    const char ch = c(p);
    if (ch == '\0') break;
    if (ch == ' ' || ch == '\t') {
      if (++run >= 51) break;
      continue;
    }
    run = 0;
    if (ch != '\r') lend = p;
  }
  if (lend >= lbeg && c(lbeg) != ':') {
    while (lend >= lbeg && (c(lend) == '=' || c(lend) == '&')) --lend;
  }
  while (lbeg <= lend && c(lbeg) == '\n') ++lbeg;
}

// ---- character getter ----
void next_char_in_full(Scan& s) {
  if (s.khpos > kLineEnd && s.khpos < g_lend) {
    const char ch = g_line[static_cast<std::size_t>(s.khpos)];  // position khpos + 1
    if (g_quote != 0) {
      if (ch == g_quote) g_quote = 0;
      ++s.khpos;
      s.khar = ch;
      return;
    }
  }
  bool comment = false;
  for (;;) {
    if (s.khpos <= 0) {
      if (s.khpos < 0) g_stopped = true;
      s.khpos = kEndOfInput;
      s.khar = ':';
      return;
    }
    if (s.khpos > kLineEnd) {
      shline(LineCmd::GetNextChar, s);
    } else {
      shline(LineCmd::GetNewLine, s);
      g_quote = 0;
      if (s.khpos < 0) {
        sherr('E', 4, s);
        s.khpos = -1;
        s.khar = ':';
      } else if (s.khpos > kLineEnd) {
        shline(LineCmd::WriteCopy, s);
        shline(LineCmd::GetNextChar, s);
      }
    }
    if (s.khpos <= kLineEnd) return;
    const char ch = s.khar;
    if (g_quote == 0) {
      if (ch == ':') {  // a comment runs from one colon to the next on its line
        comment = !comment;
        continue;
      }
      if (comment) continue;
      if (is_lower(ch))
        s.khar = static_cast<char>(ch - 'a' + 'A');
      else if (ch == '"' || ch == '\'')
        g_quote = ch;
      else if (ch == '\t')
        s.khar = ' ';
    } else if (ch == g_quote) {
      g_quote = 0;
    }
    return;
  }
}

std::int32_t take_digit_pairs(Scan& s, std::int32_t max, std::int32_t* groups) {
  const reader_detail::Reader& r = reader_detail::g_reader;
  if (!live(s) || !is_digit(s.khar) || r.quote != 0) return 0;
  // ahead[i] is the character i + 1 places after the scan's one.
  const char* ahead = r.line.data() + s.khpos;
  const std::int32_t known = std::min(r.lend - s.khpos, 2 * max);
  std::int32_t n = 0;
  char first = s.khar;
  while (2 * n + 2 <= known && is_digit(ahead[2 * n]) &&
         reader_detail::kPlainChar[static_cast<unsigned char>(ahead[2 * n + 1])] != 0) {
    groups[n] = (first - '0') * 10 + (ahead[2 * n] - '0');
    ++n;
    first = ahead[2 * n - 1];
    if (!is_digit(first)) break;
  }
  if (n > 0) {
    s.khpos += 2 * n;
    s.khar = reader_detail::kPlainChar[static_cast<unsigned char>(ahead[2 * n - 1])];
  }
  return n;
}

ScanMark mark_scan(const Scan& s) { return {s, g_quote}; }
void restore_scan(Scan& s, const ScanMark& m) {
  s = m.scan;
  g_quote = m.quote;
}

// ---- scanning routines ----
std::int32_t skip_blank_run(Scan& s) {
  std::int32_t n = 0;
  while (live(s) && s.khar == ' ') {
    ++n;
    shgetk(s);
  }
  return n;
}

void sh2beg(Scan& s) {
  while (s.khpos != kEndOfInput && (s.khpos <= kLineEnd || s.khar == ' ')) shgetk(s);
}

void sh2fnd(Scan& s, char chr) {
  while (live(s) && s.khar != chr) shgetk(s);
}

void sh2skp(Scan& s, char chr) {
  while (live(s) && s.khar == chr) shgetk(s);
}

void sh2nxd(Scan& s) {
  while (live(s) && !is_delimiter(s.khar)) shgetk(s);
  sh2bla(s);
}

// The word and its length are built in locals: stores through the callers'
// references could alias the scan and would have it read again at each step.
void sh2st1(Scan& s, std::int32_t& noflet, std::array<char, 4>& khlet) {
  std::array<char, 4> word;
  word.fill(' ');
  std::int32_t n = 0;
  while (live(s) && s.khar != ' ' && n < 4) {
    if (!is_upper(s.khar)) {
      n = -1;
      word.fill(' ');
      break;
    }
    word[static_cast<std::size_t>(n++)] = s.khar;
    shgetk(s);
  }
  khlet = word;
  noflet = n;
}

namespace {
bool identifier_char(char c) { return is_upper(c) || is_digit(c) || c == '_'; }
}  // namespace

void sh2st2(Scan& s, std::int32_t& nofstr, std::array<char, 8>& khstr) {
  std::array<char, 8> word;
  word.fill(' ');
  std::int32_t n = 0;
  while (live(s) && s.khar != ' ' && n < 8) {
    const char c = s.khar;
    if (!identifier_char(c)) {
      n = -1;
      word.fill(' ');
      break;
    }
    word[static_cast<std::size_t>(n++)] = c;
    shgetk(s);
  }
  khstr = word;
  nofstr = n;
}

void sh2num(Scan& s, std::int32_t mxlen, std::int32_t& nofdig, std::int32_t& numpos) {
  std::int32_t n = 0, v = 0;
  while (live(s) && is_digit(s.khar) && n < mxlen && n < 9) {
    v = v * 10 + (s.khar - '0');
    ++n;
    shgetk(s);
  }
  nofdig = n;
  numpos = v;
}

void sh2nu2(Scan& s, std::int32_t& kod, std::int32_t& numdat) {
  numdat = 0;
  if (!live(s) || !is_digit(s.khar)) {
    kod = 0;
    return;
  }
  const std::int32_t tens = s.khar - '0';
  shgetk(s);
  if (!live(s) || !is_digit(s.khar)) {
    numdat = tens;
    sherr('E', 2, s);
    kod = 0;
    return;
  }
  numdat = tens * 10 + (s.khar - '0');
  shgetk(s);
}

void sh2dt2(Scan& s, std::int32_t& nofd, char& kharsv) {
  if (!live(s) || !is_digit(s.khar)) return;
  ++nofd;
  kharsv = s.khar;
  shgetk(s);
}

// ---- data value ----
namespace {
// The value of a number read as `whole`, a point and the `nfrac` digits of
// `frac` (at most 10 of each).
double decimal_value(std::int64_t whole, std::int64_t frac, int nfrac) {
  static constexpr double kPow10[11] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10};
  return static_cast<double>(whole) + static_cast<double>(frac) / kPow10[nfrac];
}

// Digits with at most one point in the line from line[p] on, up to lend (the
// getter's view of a plain stretch: digits and the point are plain). False
// when there are none, or a side has a 10th digit: that is left to shdble's
// limits.
struct RawNumber {
  std::int64_t whole = 0, frac = 0;
  int nwhole = 0, nfrac = 0;
  bool point = false;
  std::int32_t end = 0;  // line[end] follows the number
  double value() const { return decimal_value(whole, frac, nfrac); }
  std::int32_t ndig() const { return nwhole + nfrac; }
  std::int32_t ndec() const { return point ? 1 : 0; }
};
[[gnu::always_inline]] inline bool raw_number(const char* line, std::int32_t p, std::int32_t lend, RawNumber& n) {
  const auto digits = [&](std::int64_t& v) {
    const std::int32_t start = p, stop = std::min(lend, p + 9);
    while (p < stop && is_digit(line[p])) v = v * 10 + (line[p++] - '0');
    return p - start;
  };
  n.nwhole = digits(n.whole);
  n.point = p < lend && line[p] == '.';
  if (n.point) {
    ++p;
    n.nfrac = digits(n.frac);
  }
  n.end = p;
  return n.nwhole + n.nfrac > 0 && !(p < lend && is_digit(line[p]));
}

}  // namespace

bool peek_slash_number(const Scan& s, SlashNumber& n) {
  const reader_detail::Reader& r = reader_detail::g_reader;
  if (!live(s) || s.khar != '/' || r.quote != 0) return false;
  // line[p] is the character after position p; the getter takes those up to lend.
  const char* line = r.line.data();
  const std::int32_t lend = r.lend;
  RawNumber raw;
  if (!raw_number(line, s.khpos, lend, raw)) return false;
  const std::int32_t p = raw.end;
  if (p < lend) {
    if (line[p] != '/') return false;
    n.after = {'/', p + 1};
  } else {
    n.after = {':', kLineEnd};  // the number ends the line
  }
  n.value = raw.value();
  n.ndig = raw.ndig();
  n.ndec = raw.ndec();
  return true;
}

void shdble(Scan& s, double& value, std::int32_t& ndig, std::int32_t& ndec) {
  value = 0.0;
  ndig = 0;
  ndec = 0;
  sh2bla(s);
  if (!live(s)) return;
  const char first = s.khar;
  if (first == 'M' || first == 'm') {
    value = -9999.0;
    ndig = 1;
    shgetk(s);
    return;
  }
  if (first == 'T' || first == 't') {
    value = -9.0e10;  // the trace marker
    ndig = 1;
    shgetk(s);
    return;
  }
  if (first == '?') {
    value = -9999.0;
    sherr('E', 53, s);
    sh2skp(s, '?');
    return;
  }
  // A plain number in the line, outside quotes, ended by what may follow a
  // value: read from the line buffer in one pass.
  if (const reader_detail::Reader& r = reader_detail::g_reader;
      (is_digit(first) || first == '.') && r.quote == 0 && r.line[static_cast<std::size_t>(s.khpos - 1)] == first) {
    RawNumber raw;
    if (raw_number(r.line.data(), s.khpos - 1, r.lend, raw)) {
      Scan after{':', kLineEnd};  // the number ends the line
      if (raw.end < r.lend)
        after = {reader_detail::kPlainChar[static_cast<unsigned char>(r.line[static_cast<std::size_t>(raw.end)])],
                 raw.end + 1};
      const char c = after.khar;
      if (after.khpos == kLineEnd || c == ' ' || c == '/' || c == ',' || is_letter(c)) {
        s = after;
        value = raw.value();
        ndig = raw.ndig();
        ndec = raw.ndec();
        return;
      }
    }
  }
  char sign = 0;
  if (first == '-' || first == '+') {
    sign = first;
    shgetk(s);
  }
  // Ten digits need more than 32 bits: each part is accumulated in 64.
  std::int64_t whole = 0, frac = 0;
  int nwhole = 0, nfrac = 0;
  bool point = false;
  if (live(s)) {
    // The scan runs on locals: a plain character inside the line, outside
    // quotes, is taken straight from the line buffer; everything else goes
    // through the character getter.
    const reader_detail::Reader& r = reader_detail::g_reader;
    std::int32_t p = s.khpos;
    char c = s.khar;
    std::int32_t lend = r.quote == 0 ? r.lend : 0;  // the plain stretch of the line
    const auto next = [&] {
      if (p < lend) {
        const char plain = reader_detail::kPlainChar[static_cast<unsigned char>(r.line[static_cast<std::size_t>(p)])];
        if (plain != 0) {
          c = plain;
          ++p;
          return;
        }
      }
      s.khpos = p;
      s.khar = c;
      shgetk(s);
      p = s.khpos;
      c = s.khar;
      lend = r.quote == 0 ? r.lend : 0;
    };
    while (p > kLineEnd && is_digit(c) && nwhole < 10) {
      whole = whole * 10 + (c - '0');
      ++nwhole;
      next();
    }
    if (p > kLineEnd && c == '.') {
      point = true;
      ndec = 1;
      next();
      while (p > kLineEnd && is_digit(c) && nfrac < 10) {
        frac = frac * 10 + (c - '0');
        ++nfrac;
        next();
      }
    }
    s.khpos = p;
    s.khar = c;
  }
  ndig = nwhole + nfrac;
  if (sign && ndig == 0) sh2skp(s, sign);
  value = decimal_value(whole, frac, nfrac);
  if (sign == '-') value = -value;
  if ((sign || point || ndig > 0) && live(s)) {
    const char c = s.khar;
    if (!(c == ' ' || c == '/' || c == ',' || c == '"' || c == '\'' || is_letter(c))) {
      sherr('A', 78, s);
      ndig = -1;
      sh2nxd(s);
      return;
    }
  }
  if (ndig == 0) {
    const bool ends = !live(s) || s.khar == ' ' || s.khar == '/' || s.khar == ',';
    if (sign || (point && ends)) {
      value = -9999.0;
      ndig = 1;
    }
  }
}

void sh3dlm(Scan& s, std::int32_t& ndig) {
  if (!live(s)) return;
  if (ndig != 0) {
    if (s.khar == ' ') {
      sh2bla(s);
      if (live(s) && s.khar != '/' && s.khar != ',') sherr('W', 51, s);
    } else if (s.khar != '/' && s.khar != ',') {
      ndig = 0;
      sherr('W', 51, s);
      sh2fnd(s, ',');
    }
    return;
  }
  if (s.khar != ',' && s.khar != '/') sherr('W', 52, s);
  sh2fnd(s, ',');
}

std::size_t shquot(Scan& s, FixedText quo) {
  // The decoder's own field has a known length: blanked without a call.
  if (quo.size() == kQuoteLength)
    std::memset(quo.data(), ' ', kQuoteLength);
  else
    quo.fill(' ');
  if (!live(s)) return 0;
  sh2bla(s);
  if (!live(s) || (s.khar != '"' && s.khar != '\'')) return 0;
  const char q = s.khar;
  shgetk(s);
  sh2bla(s);
  std::size_t n = 0;
  bool dropped = false;
  while (live(s) && s.khar != q) {
    if (n < quo.size()) {
      quo[n++] = s.khar;
    } else if (!dropped) {
      dropped = true;
      sherr('W', 81, s);
    }
    shgetk(s);
  }
  if (live(s) && s.khar == q) shgetk(s);
  return n;
}

}  // namespace volmar::shef

// ---- exported ----
extern "C" void shsavu_(const char* cmd, std::int32_t* lun, std::size_t cmd_len) {
  using volmar::shef::Stream;
  const std::string_view c = volmar::trim_right(std::string_view(cmd, cmd_len));
  static constexpr std::pair<std::string_view, Stream> kKeys[] = {
      {"SHEFIN", Stream::In}, {"SHEFOUT", Stream::Out}, {"SHEFPARM", Stream::Parm},
      {"SHEFERROR", Stream::Error}, {"SHEFCOPY", Stream::Copy}};
  if (c.size() < 3 || c[1] != '_') return;
  for (const auto& [key, stream] : kKeys) {
    if (c.substr(2) != key) continue;
    if (c[0] == 'P') volmar::shef::put_unit(stream, *lun);
    if (c[0] == 'G') *lun = volmar::shef::get_unit(stream);
  }
}
