// Command-language date fields.
//
// A date field is at most 16 characters within the first 24 of its text:
// month and day ("0115") with an optional year ("/2007/", two or four digits),
// hour and time-zone code; "*" (days from today, hour, zone), "#" (an interval
// in hours), "%" (a sign, hour, zone) and the keyword "LASTPP24", the last day
// of 24-hour precipitation in the preprocessor database. Problems are numbered
// warnings and errors of qdlerr; every one sets IERR even when nothing prints.
#include "cardio/dates.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <string>

#include "cardio/packing.hpp"
#include "frame/calendar.hpp"
#include "frame/clocks.hpp"
#include "frame/notes.hpp"
#include "frame/tokens.hpp"
#include "frame/words.hpp"
#include "platform/uio.hpp"
#include "shared/controls.hpp"
#include "volmar/dates.h"
#include "volmar/fixed_text.hpp"
#include "volmar/records.h"

namespace volmar::cardio {
namespace {

// A character word of up to four characters, blank-padded.
std::int32_t word(std::string_view text) {
  char b[4] = {' ', ' ', ' ', ' '};
  std::memcpy(b, text.data(), std::min<std::size_t>(text.size(), 4));
  std::int32_t w;
  std::memcpy(&w, b, 4);
  return w;
}

std::string_view word_chars(const std::int32_t& w) { return {reinterpret_cast<const char*>(&w), 4}; }

bool same_word(std::int32_t a, std::int32_t b) {
  std::int32_t differ = 1;
  ucmpar(&a, &b, 1, differ);
  return differ == 0;
}

// 12 - TIME(2) and the zone correction of client values, in 32-bit wrap-around.
std::int32_t narrow(std::int64_t v) { return static_cast<std::int32_t>(v); }

// ---- zone table -----------------------------------------------------------------------------

struct Zone {
  const char* code;
  std::int32_t hours;  // behind UTC; 100 internal time
};
// The last four slots are spare and hold "9999", so that code reads as "INTL".
constexpr Zone kZones[20] = {{"EDT", 4},   {"EST", 5},   {"CDT", 5},   {"CST", 6},   {"MDT", 6},
                             {"MST", 7},   {"PDT", 7},   {"PST", 8},   {"ADT", 8},   {"AST", 9},
                             {"HDT", 9},   {"HST", 10},  {"NDT", 10},  {"NST", 11},  {"Z", 0},
                             {"INTL", 100}, {"9999", 100}, {"9999", 100}, {"9999", 100}, {"9999", 100}};

constexpr const char* kClockZones[7] = {"Z", "E", "C", "M", "P", "A", "ANY"};

// ---- numbered messages ------------------------------------------------------------------------

constexpr const char* kMessages[45] = {
    "Date routine message 1.",
    "Number of characters in date field is incorrect.",
    "Reading preprocessor data base control records.",
    "Data type PP24 not found in preprocessor data base.",
    "Expected \"+\" or \"-\" not found in date field.",
    "\"HOUR\" specified in date field is not in 0 to 24 range.",
    "Specified hour does NOT divide evenly into 24.",
    "Date field starts with a bad character.",
    "Not enough numbers in date field.",
    "\"MONTH\" specified in date field is not in 1 to 12 range.",
    "\"DAY\" specified in date field is not in 1 to 31 range.",
    "Date routine message 12.",
    "Bad character conversion in hour field after year number.",
    "\"YEAR\" specified in date field is out of range.",
    "Number of characters in time zone code exceeds 4.",
    "Given time zone code is invalid.",
    "Unexpected end of characters in date field.",
    "Bad characters in the day field of the * format.",
    "Bad characters in the time interval of the # format.",
    "Bad character conversion in month field.",
    "Bad character conversion in day field.",
    "Bad character conversion in slash year field.",
    "Date routine message 23.",
    "Could not get year for given month-day in routine DDECML.",
    "Date routine message 25.",
    "Date routine message 26.",
    "\"HOUR\" specified in # date field is not in 1 to 24 range.",
    "Extra characters found at end of \"#\" format.",
    "Only one character given for hour number.",
    "Date routine message 30.",
    "Date routine message 31.",
    "Date routine message 32.",
    "Date routine message 33.",
    "Date routine message 34.",
    "Date routine message 35.",
    "Date routine message 36.",
    "Date routine message 37.",
    "Date routine message 38.",
    "Date routine message 39.",
    "Date routine message 40.",
    "Date routine message 41.",
    "Date routine message 42.",
    "Date routine message 43.",
    "Date routine message 44.",
    "Unknown error number given",
};

// qdlerr's saved state: units of the "W"/"E", "M" and "X" classes.
struct ErrState {
  bool initialised = false;
  bool on = true;
  std::int32_t unit_we = -1, unit_m = -1, unit_x = -1;
};
ErrState g_err;

// qdldbg's saved state.
struct DbgState {
  bool initialised = false;
  bool on = true;
  std::int32_t unit = -1;
  std::int32_t debug_threshold = 99, trace_threshold = 99;
};
DbgState g_dbg;

bool print_unit(std::int32_t u) { return u >= 0 && u <= 99; }

void init_qdlerr() {
  g_err.on = true;
  g_err.unit_we = g_err.unit_m = g_err.unit_x = -1;
  const std::int32_t lp = uiox_.LP;
  if (!print_unit(lp)) return;
  g_err.unit_we = g_err.unit_m = lp;
  if (modctl_.IWHERE <= 1 && fpwarn_.MODWRN != 0) g_err.unit_x = lp;
}

// A one- or two-character token reply read as a one- or two-column integer.
void level_token(const char* name, std::int32_t& member) {
  std::string value;
  if (frame::get_apps_defaults(name, value) != 0) return;
  std::int32_t v = 0;
  if (value.size() == 1 && uio::read_from(value, "(I1)", {v}) == uio::kOk) member = v;
  if (value.size() == 2 && uio::read_from(value, "(I2)", {v}) == uio::kOk) member = v;
}

std::int32_t threshold(std::int32_t level) { return level >= 1 && level <= 98 ? level : 99; }

void init_qdldbg() {
  g_dbg.on = true;
  level_token("IQDLDB", udebug_.IQDLDB);
  level_token("IQDLTR", udebug_.IQDLTR);
  g_dbg.debug_threshold = threshold(udebug_.IQDLDB);
  g_dbg.trace_threshold = threshold(udebug_.IQDLTR);
  if (print_unit(udebug_.IOGDB)) g_dbg.unit = udebug_.IOGDB;
}

// ---- the parser ---------------------------------------------------------------------------

enum class Form { Star, Percent, MonthDay };

class Parser {
 public:
  Parser(std::string_view strng, std::span<std::int32_t, 7> itbuf, std::int32_t& ierr) : itbuf_(itbuf), ierr_(ierr) {
    text_.fill(' ');
    std::memcpy(text_.data(), strng.data(), std::min<std::size_t>(strng.size(), kExamined));
    frame::kktrim({text_.data(), kExamined}, ibeg_, iend_);
  }

  void run();

 private:
  static constexpr std::size_t kExamined = 24;

  char at(std::int32_t p) const { return p >= 1 && p <= iend_ ? text_[static_cast<std::size_t>(p - 1)] : ' '; }
  bool digit(std::int32_t p) const { return at(p) >= '0' && at(p) <= '9'; }
  bool sign(std::int32_t p) const { return at(p) == '+' || at(p) == '-'; }
  std::string_view span(std::int32_t first, std::int32_t last) const {
    if (last < first) return {};
    return {text_.data() + first - 1, static_cast<std::size_t>(last - first + 1)};
  }
  // Two-column integer of positions P and P+1.
  int read2(std::int32_t p, std::int32_t& v) const {
    std::int32_t x = 0;
    const int st = uio::read_from({text_.data() + p - 1, 2}, "(I2)", {x});
    if (st == uio::kOk) v = x;
    return st;
  }
  // Free-form integer of positions FIRST..LAST: a value ends at a blank or comma.
  int read_free(std::int32_t first, std::int32_t last, std::int32_t& v) const {
    std::int32_t x = 0;
    const int st = uio::read_list_from(span(first, last), {x});
    if (st == uio::kOk) v = x;
    return st;
  }

  void warning(std::int32_t n) { qdlerr("W", "QDKDAT", n, ierr_); }
  void line(std::string_view text) const {
    std::int32_t scratch = 0;  // "M" clears its status: never qdldat's IERR
    qdlerr("M", text, 0, scratch);
  }
  void line_with(std::string_view fmt, std::int32_t value) const {
    std::array<char, 120> buf;
    uio::write_to(buf, fmt, {value});
    line({buf.data(), buf.size()});
  }

  void last_pp24();
  void star();
  void pound();
  void percent();
  void month_day();
  void hour_and_zone(Form form);
  void widen_year(std::int32_t year);

  std::array<char, kExamined> text_;
  std::span<std::int32_t, 7> itbuf_;
  std::int32_t& ierr_;
  std::int32_t ibeg_ = 1, iend_ = 1;
  std::int32_t p_ = 1;
  std::int32_t month_ = 0, day_ = 0;
  std::int32_t zone_hours_ = 0;
};

void Parser::run() {
  ierr_ = 0;
  itbuf_[3] = 0;
  itbuf_[6] = 0;
  const char f = iend_ - ibeg_ <= 15 ? at(ibeg_) : ' ';
  p_ = ibeg_ + 1;
  if (f == ' ') {
    warning(2);
  } else if (std::string_view(text_.data(), 8) == "LASTPP24") {
    last_pp24();
  } else if (f == '*') {
    star();
  } else if (f == '#') {
    pound();
  } else if (f == '%') {
    percent();
  } else if (f >= '0' && f <= '9') {
    month_day();
  } else {
    warning(8);
  }
  if (ierr_ == 1) {
    std::array<char, 120> buf;
    uio::write_to(buf, "(28X,'Given date string: ',A)", {span(1, iend_)});
    line({buf.data(), buf.size()});
  }
}

void Parser::last_pp24() {
  std::int32_t status = 0;
  shared::rppdco(status);
  if (status != 0) {
    warning(3);
    return;
  }
  const std::int32_t entry = shared::ipdckd("PP24");
  if (entry == 0) {
    warning(4);
    return;
  }
  const std::int32_t last_day = shared::directory_day(entry);
  // mdyh2 rewrites its day, hour and zone arguments: it gets copies. Day D at
  // hour 0 comes out as hour 24 of the day before.
  std::int32_t jday = last_day, inthr = 0, code = hdflts_.TIME[2];
  std::int32_t m = 0, d = 0, y = 0, h = 0, itz = 0, idsav = 0;
  frame::mdyh2(jday, inthr, m, d, y, h, itz, idsav, code);
  itbuf_[0] = last_day;
  itbuf_[1] = m;
  itbuf_[2] = d;
  itbuf_[3] = y;
  itbuf_[4] = h;
  itbuf_[5] = hdflts_.TIME[2];
  std::array<char, 120> buf;
  uio::write_to(buf, "('0**NOTE** TODAY''S DATE SET TO ', I2.2,'/',I2.2,'/',I4.4,'-',I2.2,A4,'.')",
                {m, d, y, h, word_chars(itbuf_[5])});
  line({buf.data(), buf.size()});
}

// "*[sign days][/ or :][hour][zone]": days from today; of a run of more than
// three digits not closed by "/" or ":" the last two are the hour.
void Parser::star() {
  itbuf_[0] = 0;
  itbuf_[1] = udatas_.IASTR;
  itbuf_[2] = 0;
  itbuf_[3] = udatas_.IASTR;
  itbuf_[4] = -1;
  itbuf_[5] = udatas_.IBLNK;
  if (sign(p_)) {
    std::int32_t q = p_ + 1;
    while (digit(q)) ++q;
    const bool separator = at(q) == '/' || at(q) == ':';
    std::int32_t last = q - 1;
    if (!separator && q - 1 - p_ > 3) last = q - 3;
    if (last > p_ && read_free(p_, last, itbuf_[2]) != uio::kOk) warning(18);
    p_ = separator ? q + 1 : last + 1;
  } else if (at(p_) == '/' || at(p_) == ':') {
    ++p_;
  }
  hour_and_zone(Form::Star);
}

// "#[sign interval]": an interval of hours that divides 24.
void Parser::pound() {
  itbuf_[0] = 0;
  itbuf_[1] = udatas_.IPOUND;
  itbuf_[2] = 0;
  itbuf_[3] = 0;
  itbuf_[4] = 0;
  if (p_ > iend_) return;
  if (!sign(p_)) {
    warning(5);
    line_with("(28X,'Bad position field is',I3)", p_);
    return;
  }
  if (at(p_) == '+') itbuf_[2] = 1;
  std::int32_t q = p_ + 1;
  while (digit(q)) ++q;
  if (q <= iend_) warning(28);
  // A sign without digits reads nothing: a bad interval.
  std::int32_t n = 0;
  if (read_free(p_ + 1, q - 1, n) != uio::kOk) {
    warning(19);
  } else if (n < 1 || n > 24) {
    warning(27);
  } else if (24 % n != 0) {
    warning(7);
    line_with("(28X,'Given hour is',I3.2)", n);
  } else {
    itbuf_[4] = n;
  }
}

// "%[sign][hour][zone]": default hour 12 - TIME(2) and zone TIME(3).
void Parser::percent() {
  itbuf_[0] = 0;
  itbuf_[1] = udatas_.IPRCNT;
  itbuf_[2] = 0;
  itbuf_[3] = 0;
  itbuf_[4] = narrow(12 - std::int64_t{hdflts_.TIME[1]});
  itbuf_[5] = hdflts_.TIME[2];
  if (p_ <= iend_) {
    if (!sign(p_)) {
      warning(5);
      line_with("(28X,'Bad position field is',I3)", p_);
      return;
    }
    if (at(p_) == '+') itbuf_[2] = 1;
    if (p_ == iend_) warning(17);
    ++p_;
  }
  hour_and_zone(Form::Percent);
}

void Parser::widen_year(std::int32_t year) {
  frame::ddycdl(year, month_, day_);
  itbuf_[3] = year;
}

// "MMDD[year][hour][zone]". A pair after the day of 25 or more is a year; a
// smaller pair is a year only when four characters follow with no digit
// after them and the second pair could be an hour (<= 24); else the four
// digits are the year. A lone pair is the hour.
void Parser::month_day() {
  itbuf_[3] = udatas_.IASTR;
  itbuf_[4] = -1;
  itbuf_[5] = udatas_.IBLNK;
  if (iend_ - ibeg_ + 1 < 4) {
    warning(9);
    return;
  }
  if (read2(ibeg_, month_) != uio::kOk) {
    warning(20);
  } else if (month_ < 1 || month_ > 12) {
    warning(10);
  } else {
    itbuf_[1] = month_;
  }
  if (read2(ibeg_ + 2, day_) != uio::kOk) {
    warning(21);
  } else if (day_ < 1 || day_ > 31) {
    warning(11);
  } else {
    itbuf_[2] = day_;
  }
  p_ = ibeg_ + 4;
  if (ierr_ == 0 && iend_ == ibeg_ + 3) {
    std::int32_t m = month_, d = day_, status = 0;
    itbuf_[3] = hdflts_.TDATES[3];
    frame::ddecml(itbuf_[3], m, d, status);
    if (status != 0) warning(24);
  }
  if (ierr_ == 0 && p_ <= iend_) {
    if (at(p_) == '/') {
      std::int32_t q = p_ + 1;
      while (q <= iend_ && at(q) != '/') ++q;
      if (q > iend_) {
        warning(17);
      } else {
        std::int32_t year = 0;
        if (read_free(p_ + 1, q - 1, year) != uio::kOk) {
          warning(22);
        } else if (year < 0 || year > 3000) {
          warning(14);
        } else {
          widen_year(year);
          p_ = q + 1;
        }
      }
    } else if (digit(p_) && digit(p_ + 1)) {
      std::int32_t n = 0, m = 0;
      read2(p_, n);
      if (n >= 25) {
        widen_year(n);
        p_ += 2;
      } else if (iend_ - p_ + 1 >= 4 && read2(p_ + 2, m) == uio::kOk) {
        if (!digit(p_ + 4) && m <= 24) {
          widen_year(n);
          p_ += 2;
        } else {
          widen_year(n * 100 + m);
          p_ += 4;
        }
      }
    }
  }
  hour_and_zone(Form::MonthDay);
}

// Hour, zone, the year of a date without one, and the internal hour. Skipped
// after any problem; a problem found here does not stop the rest of it.
void Parser::hour_and_zone(Form form) {
  if (ierr_ != 0) return;
  if (digit(p_)) {
    const std::int32_t len = p_ < iend_ && digit(p_ + 1) ? 2 : 1;
    if (len == 1 && form == Form::MonthDay) qdlerr("E", "QDKDAT", 29, ierr_);
    std::int32_t hour = 0;
    if (read_free(p_, p_ + len - 1, hour) != uio::kOk) {
      warning(13);
    } else if (hour < 0 || hour > 24) {
      warning(6);
    } else {
      itbuf_[4] = hour;
    }
    p_ += len;
  }
  if (p_ <= iend_) {
    if (iend_ - p_ + 1 > 4) {
      warning(15);
    } else {
      char code[4] = {' ', ' ', ' ', ' '};
      std::memcpy(code, text_.data() + p_ - 1, static_cast<std::size_t>(iend_ - p_ + 1));
      frame::kkcaps({code, 4});
      itbuf_[5] = word({code, 4});
      std::int32_t status = 0;
      qdkdtc(itbuf_[5], zone_hours_, status);
      if (status != 0) qdlerr("X", "QDKDAT", 16, ierr_);
    }
  }
  if (form != Form::MonthDay) return;
  if (itbuf_[3] == 0 || itbuf_[3] == udatas_.IASTR) {
    std::int32_t m = itbuf_[1], d = itbuf_[2], status = 0;
    itbuf_[3] = hdflts_.TDATES[3];
    frame::ddecml(itbuf_[3], m, d, status);
    if (status != 0) warning(24);
  }
  // With a zone the internal hour is computed; an hour of -1 (none given) is
  // used as it stands: the hour before hour 0 of the day.
  if (itbuf_[5] != udatas_.IBLNK) {
    std::int32_t hour = 0;
    frame::ddgch2(hour, itbuf_[3], itbuf_[1], itbuf_[2], itbuf_[4]);
    std::int64_t h = hour;
    if (zone_hours_ <= 20) h += std::int64_t{hdflts_.NLSTZ} - hdflts_.LOCAL + zone_hours_;
    itbuf_[0] = narrow(h);
  }
}

// ---- daylight saving -------------------------------------------------------------------------

struct Change {
  std::int32_t month, day;
};

std::int32_t weekday(std::int32_t y, std::int32_t m, std::int32_t d) {  // 1 Sunday .. 7 Saturday
  std::int32_t j = 0, w = 0;
  char name[12];
  frame::ddgcj(j, y, m, d);
  frame::ddgjw(j, y, w, {name, sizeof name});
  return w;
}
// The N-th Sunday of a month.
Change nth_sunday(std::int32_t y, std::int32_t m, std::int32_t n) {
  return {m, 1 + (8 - weekday(y, m, 1)) % 7 + 7 * (n - 1)};
}
Change last_sunday(std::int32_t y, std::int32_t m) {
  std::int32_t days = 0;
  frame::ddgcdm(y, m, days);
  return {m, days - (weekday(y, m, days) - 1)};
}

// Start and end Sundays of daylight time in year Y by the United States rule
// of that year; false for a year without it (before 1967). 2000-2006 and
// 2007-2070, and every later year, are the two rules the system was built
// for; earlier years use the rules then in force (1974 and 1975 began early).
bool daylight_period(std::int32_t y, Change& start, Change& end) {
  if (y >= 2007) {
    start = nth_sunday(y, 3, 2);
    end = nth_sunday(y, 11, 1);
  } else if (y >= 1987) {
    start = nth_sunday(y, 4, 1);
    end = last_sunday(y, 10);
  } else if (y >= 1967) {
    start = y == 1974 ? Change{1, 6} : y == 1975 ? Change{2, 23} : last_sunday(y, 4);
    end = last_sunday(y, 10);
  } else {
    return false;
  }
  return true;
}

}  // namespace

void qdkdat(std::int32_t isx, std::int32_t iex, std::span<std::int32_t, 7> itbuf, std::int32_t& ierr) {
  const std::int32_t iopnum = where_.IOPNUM;
  std::int32_t opname[2] = {where_.OPNAME[0], where_.OPNAME[1]};
  // While OPNAME is blank, warn and error neither count nor print a note.
  where_.IOPNUM = 0;
  where_.OPNAME[0] = where_.OPNAME[1] = word("    ");

  // No columns when IEX < ISX as given; the columns read are kept within the 80 of the card.
  const bool none = iex < isx;
  const std::int32_t first = std::clamp(isx, 1, 80), last = std::clamp(iex, 1, 80);
  std::string columns;
  for (std::int32_t c = first; !none && c <= last; ++c) columns.push_back(word_chars(ufreei_.IBUF[c - 1])[0]);
  std::array<char, 120> buf;
  uio::write_to(buf, "(' IN QDKDAT - IS= ',I2,'  IE=',I3, '  IBUF=',80A1)",
                {isx, iex, uio::Val::pieces(columns, 1)});
  qdldbg("D", 1, {buf.data(), buf.size()});

  char field[20];
  std::memset(field, ' ', sizeof field);
  const std::int32_t count = none ? 0 : std::min(last - first + 1, 20);
  upack1(&ufreei_.IBUF[first - 1], field, count);
  const std::string_view f(field, sizeof field);
  ierr = 0;
  if (looks_like_date(f)) qdldat(f, itbuf, ierr);

  uio::write_to(buf, "(' EXIT QDKDAT - IERR=',I2,'  ITBUF=', I8,4I5,1X,A4,1X,I2)",
                {ierr, itbuf[0], itbuf[1], itbuf[2], itbuf[3], itbuf[4], word_chars(itbuf[5]), itbuf[6]});
  qdldbg("T", 1, {buf.data(), buf.size()});

  where_.IOPNUM = iopnum;
  where_.OPNAME[0] = opname[0];
  where_.OPNAME[1] = opname[1];
}

bool looks_like_date(std::string_view field) {
  field = field.substr(0, std::min<std::size_t>(field.size(), 20));
  const auto at = [&](std::size_t i) { return i < field.size() ? field[i] : ' '; };
  const auto is_digit = [](char c) { return c >= '0' && c <= '9'; };
  return at(0) == '*' || at(0) == '#' || at(0) == '%' || volmar::trim_right(field) == "LASTPP24" ||
         (is_digit(at(0)) && is_digit(at(1)));
}

void qdldat(std::string_view strng, std::span<std::int32_t, 7> itbuf, std::int32_t& ierr) {
  Parser(strng, itbuf, ierr).run();
}

void qdkdtc(std::int32_t icode, std::int32_t& itzc, std::int32_t& istat) {
  itzc = 0;
  istat = 1;
  for (const Zone& z : kZones) {
    if (same_word(icode, word(z.code))) {
      itzc = z.hours;
      istat = 0;
      break;
    }
  }
  if (udebug_.IQDLTR > 1)
    uio::write(udebug_.IOGDB, "(' EXIT QDKDTC - ISTAT=',I2,' ITZC=',I4)", {istat, itzc}, uio::kAll);
}

void qdkdls(std::int32_t iudatl, std::span<std::int32_t, 6> iudate, std::int32_t& ickdls) {
  const std::int32_t out = udebug_.IOGDB;
  if (udebug_.IQDLTR > 0) uio::write_list(out, {"ENTER QDKDLS"}, uio::kAll);
  const char* zone = nullptr;
  for (const char* z : kClockZones)
    if (!zone && same_word(hdflts_.CLKZON, word(z))) zone = z;
  if (!zone) {
    uio::write_list(out, {"IN QDKDLS - Valid Time Zone NOT FOUND, using E"}, uio::kAll);
    zone = "E";
  }
  ickdls = 0;
  if (std::string_view(zone) != "Z") {
    if (iudatl == 1) frame::udatl(iudate);
    const std::int32_t year = iudate[0], month = iudate[2], day = iudate[3], hhmm = iudate[4];
    if (udebug_.IQDLDB > 0)
      uio::write_list(out, {"IN QDKDLS - IMO=", month, " IDA=", day, " IYR=", year, " IHM=", hhmm}, uio::kAll);
    Change start{}, end{};
    if (daylight_period(year, start, end)) {
      // Daylight time starts at 2:00 on its first Sunday and ends at 2:00
      // (1:59 standard time is the last daylight minute) on its last.
      const bool after_start = month > start.month ||
                               (month == start.month && (day > start.day || (day == start.day && hhmm >= 200)));
      const bool before_end =
          month < end.month || (month == end.month && (day < end.day || (day == end.day && hhmm <= 129)));
      ickdls = after_start && before_end ? 1 : 0;
    }
  }
  if (udebug_.IQDLTR > 0) uio::write_list(out, {"EXIT QDKDLS - ICKDLS=", ickdls}, uio::kAll);
}

void qdlerr(std::string_view cmd, std::string_view rtn, std::int32_t num, std::int32_t& ierr) {
  ierr = 0;
  const char c = cmd.empty() ? ' ' : cmd[0];
  if (!g_err.initialised || c == 'I') {
    g_err.initialised = true;
    init_qdlerr();
  }
  switch (c) {
    case 'W':
    case 'E':
    case 'X': {
      ierr = 1;
      const std::int32_t unit = c == 'X' ? g_err.unit_x : g_err.unit_we;
      if (unit == -1 || !g_err.on) return;
      if (num < 1 || num > 45) num = 45;  // the caller's variable is left alone
      const std::string_view name = trim_right(rtn.substr(0, 16));
      const std::string_view text = trim_right(kMessages[num - 1]);
      if (c == 'E') {
        uio::write(unit, "(A,A,'(',I2,') ',A)", {"0**ERROR** in ", name, num, text}, uio::kAll);
        frame::error();
      } else {
        uio::write(unit, "(A,A,' (',I2,') ',A)", {"0**WARNING** in ", name, num, text}, uio::kAll);
        frame::warn();
      }
      return;
    }
    case 'M':
      if (g_err.unit_m != -1 && g_err.on) uio::write(g_err.unit_m, "(A)", {trim_right(rtn)}, uio::kAll);
      return;
    case '+': g_err.on = true; return;
    case '-': g_err.on = false; return;
    default: return;
  }
}

void qdldbg(std::string_view cmd, std::int32_t lvl, std::string_view messg) {
  const char c = cmd.empty() ? ' ' : cmd[0];
  if (!g_dbg.initialised || c == 'I') {
    g_dbg.initialised = true;
    init_qdldbg();
  }
  switch (c) {
    case 'D':
    case 'T': {
      const std::int32_t limit = c == 'D' ? g_dbg.debug_threshold : g_dbg.trace_threshold;
      if (g_dbg.unit != -1 && g_dbg.on && lvl >= limit)
        uio::write(g_dbg.unit, "(A)", {trim_right(messg)}, uio::kAll);
      return;
    }
    case '+': g_dbg.on = true; return;
    case '-': g_dbg.on = false; return;
    default: return;
  }
}

}  // namespace volmar::cardio

extern "C" {

void qdkdat_(const std::int32_t* isx, const std::int32_t* iex, std::int32_t* itbuf, std::int32_t* ierr) {
  volmar::cardio::qdkdat(*isx, *iex, std::span<std::int32_t, 7>(itbuf, 7), *ierr);
}
void qdldat_(const char* strng, std::int32_t* itbuf, std::int32_t* ierr, std::size_t strng_len) {
  volmar::cardio::qdldat({strng, strng_len}, std::span<std::int32_t, 7>(itbuf, 7), *ierr);
}
void qdkdtc_(const std::int32_t* icode, std::int32_t* itzc, std::int32_t* istat) {
  volmar::cardio::qdkdtc(*icode, *itzc, *istat);
}
void qdkdls_(const std::int32_t* iudatl, std::int32_t* iudate, std::int32_t* ickdls) {
  volmar::cardio::qdkdls(*iudatl, std::span<std::int32_t, 6>(iudate, 6), *ickdls);
}
void qdlerr_(const char* cmd, const char* rtn, const std::int32_t* num, std::int32_t* ierr, std::size_t cmd_len,
             std::size_t rtn_len) {
  volmar::cardio::qdlerr({cmd, cmd_len}, {rtn, rtn_len}, *num, *ierr);
}
void qdldbg_(const char* cmd, const std::int32_t* lvl, const char* messg, std::size_t cmd_len,
             std::size_t messg_len) {
  volmar::cardio::qdldbg({cmd, cmd_len}, *lvl, {messg, messg_len});
}

}  // extern "C"
