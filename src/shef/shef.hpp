// The SHEF decoder's internal interface: scan state, unit registry, line
// reader and scanning routines, numbered messages, decoder registers and the
// parameter-file section finder.
//
// Every routine works on one scan state, the current character KHAR and the
// scan position KHPOS, passed from routine to routine; each first looks at
// KHPOS and does nothing once the line has been abandoned.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "volmar/fixed_text.hpp"

namespace volmar::shef {

// ---- scan state ------------------------------------------------------------
// KHPOS: below 0 stop (read error or error limit), 0 end of input, 1 rest of
// the line abandoned, 2 end of the line (KHAR ":"), 3 and above a position in
// the line buffer (column c of the line is position c + 3 when the line
// starts at position 4).
struct Scan {
  char khar = ':';
  std::int32_t khpos = 2;
};
inline constexpr std::int32_t kEndOfInput = 0;
inline constexpr std::int32_t kAbandoned = 1;
inline constexpr std::int32_t kLineEnd = 2;
inline bool live(const Scan& s) { return s.khpos > kLineEnd; }
// Not abandoned: live, or at the end of a line whose fields are still in force.
inline bool usable(const Scan& s) { return s.khpos >= kLineEnd; }

inline bool is_upper(char c) { return c >= 'A' && c <= 'Z'; }
inline bool is_lower(char c) { return c >= 'a' && c <= 'z'; }
inline bool is_letter(char c) { return is_upper(c) || is_lower(c); }
inline bool is_digit(char c) { return c >= '0' && c <= '9'; }

// ---- unit registry ---------------------------------------------------------
enum class Stream { In, Out, Parm, Error, Copy };
void put_unit(Stream s, std::int32_t lun);  // a number outside 0-99 is stored as -1
std::int32_t get_unit(Stream s);

// ---- line reader -------------------------------------------------------------
inline constexpr int kLineSize = 1004;  // positions 1..1004
enum class LineCmd { Initialize, GetNewLine, GetNextChar, WriteCopy, WriteWarning, WriteError, WriteNumLines };
void shline(LineCmd cmd, Scan& s);
// Trims a freshly read line in `line` (positions 1..1004 are line[0..1003]);
// positions after `last` are known to be blanks.
void shedln(std::int32_t& lbeg, std::int32_t& lend, std::span<const char, kLineSize> line,
            std::int32_t last = kLineSize - 1);
std::int32_t line_begin();  // LBEG of the current line: its column 1
// Whether the scan went below 0 (read error, error limit, parameter file)
// since the reader was initialised.
bool reader_stopped(const Scan& s);
std::int32_t line_count();

// The current line as the character getter reads it (owned by the line
// reader): line[p - 1] is position p, lend the last significant position,
// quote the opener of quoted text being read (0 outside quotes).
namespace reader_detail {
struct Reader {
  std::array<char, kLineSize> line;
  std::int32_t lbeg = 4, lend = 3;
  char quote = 0;
};
extern Reader g_reader;
// A character outside quotes as the getter hands it on: lower case as upper
// case, a tab as a blank; 0 for the ones that need the full rules (a colon
// opens a comment, a quote opens quoted text, NUL).
inline constexpr std::array<char, 256> kPlainChar = [] {
  std::array<char, 256> t{};
  for (int c = 1; c < 256; ++c) t[static_cast<std::size_t>(c)] = static_cast<char>(c);
  for (int c = 'a'; c <= 'z'; ++c) t[static_cast<std::size_t>(c)] = static_cast<char>(c - 'a' + 'A');
  t['\t'] = ' ';
  t[':'] = t['"'] = t['\''] = 0;
  return t;
}();
}  // namespace reader_detail
// Everything but a plain character inside the line: the line's end, a new
// line, comments and quoted text.
void next_char_in_full(Scan& s);
// The next character: a plain one before the line's last is taken here,
// without the line reader.
[[gnu::always_inline]] inline void shgetk(Scan& s) {
  const reader_detail::Reader& r = reader_detail::g_reader;
  if (s.khpos > kLineEnd && s.khpos < r.lend && r.quote == 0) {
    const char plain = reader_detail::kPlainChar[static_cast<unsigned char>(r.line[static_cast<std::size_t>(s.khpos)])];
    if (plain != 0) {
      ++s.khpos;
      s.khar = plain;
      return;
    }
  }
  next_char_in_full(s);
}
// Two-digit groups from the scan's digit on, at most `max`, while each group
// and the character after it are plain ones inside the line outside quotes:
// stored in `groups`, the scan moved onto the character after the last one.
// Returns how many were taken.
std::int32_t take_digit_pairs(Scan& s, std::int32_t max, std::int32_t* groups);
// A scan position to come back to on the same line (the quote state with it).
struct ScanMark {
  Scan scan;
  char quote;
};
ScanMark mark_scan(const Scan& s);
void restore_scan(Scan& s, const ScanMark& m);
void shdble(Scan& s, double& value, std::int32_t& ndig, std::int32_t& ndec);
// A plain number after the "/" the scan is on, all in the current line
// outside quotes: digits with at most one point, at most 9 on each side and
// at least one in all, then a "/" or the line's end. True with what shdble
// gives for it and the scan that follows it (on the next "/" or at the
// line's end); false for anything else. The scan is not moved.
struct SlashNumber {
  double value = 0;
  std::int32_t ndig = 0, ndec = 0;
  Scan after;
};
bool peek_slash_number(const Scan& s, SlashNumber& n);
void sh3dlm(Scan& s, std::int32_t& ndig);
inline constexpr std::size_t kQuoteLength = 80;  // the decoder's quoted-text field
// Returns how many characters it stored (0: the field is all blank).
std::size_t shquot(Scan& s, FixedText quo);

// Skips blanks and returns how many; a scan not on a blank returns at once.
std::int32_t skip_blank_run(Scan& s);
[[gnu::always_inline]] inline std::int32_t sh2bla(Scan& s) { return live(s) && s.khar == ' ' ? skip_blank_run(s) : 0; }
void sh2beg(Scan& s);
void sh2fnd(Scan& s, char chr);
void sh2skp(Scan& s, char chr);
void sh2nxd(Scan& s);
void sh2st1(Scan& s, std::int32_t& noflet, std::array<char, 4>& khlet);
void sh2st2(Scan& s, std::int32_t& nofstr, std::array<char, 8>& khstr);
void sh2num(Scan& s, std::int32_t mxlen, std::int32_t& nofdig, std::int32_t& numpos);
void sh2nu2(Scan& s, std::int32_t& kod, std::int32_t& numdat);
void sh2dt2(Scan& s, std::int32_t& nofd, char& kharsv);

// ---- numbered messages ---------------------------------------------------------
// Letters: 'I' initialise, 'S' summary, 'W' warning, 'E' error abandoning the
// line, 'A' error losing one value.
void sherr(char letter, int num, Scan& s);
void sherrk(char letter, int num, std::int32_t& nwar, std::int32_t& nerr);
void sherrm(char letter, int num);  // 'W', 'E' or 'M' (a bare line)
enum class SummaryCmd { WriteSummary, Initialize };
void sherrs(SummaryCmd cmd, std::int32_t nwar, std::int32_t nerr);
enum class VersionCmd { GetVersion, WriteVersion, Initialize };
void shvern(VersionCmd cmd, std::array<char, 8>& vern, std::int32_t& lenv);
std::string_view message_text(int num);  // text of message num (90 outside 1-90), untrimmed

// ---- decoder registers ---------------------------------------------------------
// Commands: 'I' reset to the default, 'P' store, 'G' fetch, 'S' save into slot
// item (1-200), 'R' restore from slot item; any other letter does nothing.
using Date6 = std::array<std::int32_t, 6>;
using Offsets7 = std::array<std::int32_t, 7>;
using ParCode = std::array<char, 8>;
void shsava(char cmd, int item, std::int32_t& ladj);
void shsavd(char cmd, int item, std::int32_t& kodu);
void shsavi(char cmd, int item, std::int32_t& idco);
void shsavj(char cmd, int item, std::int32_t& icod);
void shsavk(char cmd, int item, Date6& creation);
void shsavl(char cmd, int item, Date6& explicit_date);
void shsavm(char cmd, int item, Offsets7& offsets);
void shsavn(char cmd, int item, std::int32_t& nflag);
void shsavp(char cmd, int item, ParCode& parcod);
void shsavq(char cmd, int item, char& kwal);
void shsavs(char cmd, int item, std::int32_t& lsvg);

// ---- parameter file -----------------------------------------------------------------
// Positions unit lunp after the line whose columns 1-2 hold `marker`: 0 found,
// 99 no unit, below 0 not found before the end, above 0 a read error.
std::int32_t shpabg(std::int32_t lunp, std::string_view marker);
enum class TableCmd { Initialize, GetValue };
void shmaxe(TableCmd cmd, Scan& s, std::int32_t& nofer);
// Code tables of the parameter code (characters 1-2 element, 3 duration, 4
// type, 5 source, 6 extremum, 7 probability). Each loads its section on first
// use; on an abandoned line each gives its neutral answer without a message.
void shfact(TableCmd cmd, Scan& s, const ParCode& parcod, double& factor);
void shdura(TableCmd cmd, Scan& s, const ParCode& parcod, std::int32_t isend, std::int32_t& icodd);
void shtscd(TableCmd cmd, Scan& s, const ParCode& parcod);
void shexcd(TableCmd cmd, Scan& s, const ParCode& parcod);
void shprob(TableCmd cmd, Scan& s, const ParCode& parcod, float& codp);
void shsend(TableCmd cmd, Scan& s, ParCode& parcod, std::int32_t& isend, std::int32_t& nflag);
void shqual(TableCmd cmd, Scan& s, char& kwal);
bool qualifier_table_loaded();  // in this generation: shqual loads nothing
// At the start of a decoder run: when the parameter unit reaches another file
// than the one the tables came from, every section loads again on first use.
void check_parameter_file();
// Changes whenever check_parameter_file finds another file; readers of
// one-line sections ("*8", "*9") reload when it differs from their load.
std::int32_t parameter_file_generation();
// Changes whenever a code table loads (or loads again).
std::int32_t table_load_count();

// ---- dates, time zones and daylight saving ----------------------------------------
// A date is year, month, day, hour, minute, second.
enum DateField { kYear, kMonth, kDay, kHour, kMinute, kSecond };
enum AdjustUnit { kMinutes = 1, kHours = 2, kDays = 3, kMonths = 4, kYears = 5, kEndOfMonths = 6, kSeconds = 7 };

void shcurd(std::int32_t& yr, std::int32_t& mo, std::int32_t& da);
void shyear(char cmd, std::int32_t& cn, std::int32_t& yr, std::int32_t& mo, std::int32_t& da);
void sh4dt0(std::int32_t jcn, std::int32_t jyr, std::int32_t jmo, std::int32_t jda, std::int32_t& lc, std::int32_t& ly,
            std::int32_t lm, std::int32_t ld);
void sh4dt2(std::int32_t jcn, std::int32_t jyr, std::int32_t jmo, std::int32_t jda, std::int32_t& lc, std::int32_t& ly,
            std::int32_t ldoy);
void sh3dt0(Scan& s, std::int32_t& iyr, std::int32_t& imo, std::int32_t& ida);
void sh3tz0(Scan& s, std::int32_t& ihr, std::int32_t& imn, std::int32_t& ise);
void sh3dt1(Scan& s, int kode, Date6& d);  // KODE 1 DS ... 7 DT
void sh3dt2(Scan& s, Date6& d);            // DJ: year, month and day of d
void sh3dt3(Scan& s, const Date6& explicit_date);  // DC into the creation register
void sh3dt4(Scan& s, char& kwal);
void sh3dt5(Scan& s);
void sh3dt6(Scan& s);
void sh3dt7(Scan& s, std::int32_t& iunit, std::int32_t& intval);
void sh3dt8(Scan& s);
// A four-digit year the calendar routines take.
inline bool four_digit_ok(std::int32_t yr) { return yr >= 1753 && yr <= 2199; }
// shcdat for a date outside days 1-28 of a month of a year it takes.
int shcdat_full(std::int32_t yr, std::int32_t mo, std::int32_t da);
inline int shcdat(std::int32_t yr, std::int32_t mo, std::int32_t da) {
  if (da >= 1 && da <= 28 && mo >= 1 && mo <= 12 && four_digit_ok(yr)) return 0;  // in every month
  return shcdat_full(yr, mo, da);
}
int shctim(std::int32_t hr, std::int32_t mn, std::int32_t se);
// Every step of sh2adj that may carry into another hour, day or month.
void sh2adj_carry(Scan& s, Date6& d, std::int32_t inc, int ii);
inline void sh2adj(Scan& s, Date6& d, std::int32_t inc, int ii) {
  if (s.khpos <= kAbandoned || inc == 0) return;
  // A step of minutes or hours that stays within its hour or day of a
  // month's first 28 days carries nothing.
  if ((ii == kMinutes || ii == kHours) && d[kDay] >= 1 && d[kDay] <= 28 && d[kMonth] >= 1 && d[kMonth] <= 12) {
    const std::int32_t minute = d[kMinute] + (ii == kMinutes ? inc : 0);
    const std::int32_t hour = d[kHour] + (ii == kHours ? inc : 0);
    if (minute >= 0 && minute < 60 && hour >= 0 && hour < 24) {
      d[kMinute] = minute;
      d[kHour] = hour;
      return;
    }
  }
  sh2adj_carry(s, d, inc, ii);
}
void sh2loc(Scan& s, const Date6& d, std::int32_t& iadj, int ii);  // ii 0 local, 1 Zulu
std::int32_t shgjul(std::int32_t yr, std::int32_t mo, std::int32_t da);
void shgcal(std::int32_t jul, std::int32_t yr, std::int32_t& mo, std::int32_t& da);
void shijul(std::int32_t& jul, std::int32_t& yr, std::int32_t inc);
bool leap_year(std::int32_t yr);
std::int32_t month_length(std::int32_t yr, std::int32_t mo);  // 0 outside 1-12
// Days of the month on which daylight time starts and ends in year yr
// (March/November from 2007, April/October before); false when the year
// has no transition days.
bool daylight_days(std::int32_t yr, std::int32_t& start, std::int32_t& end);

// ---- value assembly -------------------------------------------------------------
// The positional part: station identifier, date and zone; stores the explicit
// date register with the zone's default time.
void shpos(Scan& s, std::array<char, 8>& khid);
void shpcod(Scan& s);                // scans a parameter code into its register
void shpdec(Scan& s, float& codp);   // expands and checks it; stores code, send flag, duration
void sh2tya(Scan& s);                // one D-code of a .A message, .B header or .E message
void sh2tyd(Scan& s, std::array<std::int32_t, 6>& jc);  // one D-code of a .B body line
void sh3dec(Scan& s, double& value, std::int32_t ndec);
void sh3adk(Scan& s, Date6& k);      // creation date in Zulu time, all 0 without one
void sh3add(Scan& s, std::int32_t& idur);
void sh3adt(Scan& s, double& value);
void sh3ady(Scan& s, Date6& d);      // offsets in days, months, years, end-of-month months
void sh3adh(Scan& s, Date6& d, std::int32_t mhr, std::int32_t mmn, std::int32_t mse);
void sh3ad7(Scan& s, Date6& d);
void shoza1(Scan& s, Date6& n);      // observation date of a .A or .B value in Zulu time
void shoze1(Scan& s, std::int32_t iunit, std::int32_t intval, std::int32_t& itmser, Date6& t);
void shoze2(Scan& s, std::int32_t iunit, const Date6& t, Date6& n);
void shhrfx(std::int32_t& iyr, std::int32_t& imo, std::int32_t& ida, std::int32_t& ihr);

// ---- message decoding -------------------------------------------------------------
// Decodes the whole registered input (.A, .B and .E messages) to the output.
void shdcod();
struct DecodeOutcome {
  bool stopped = false;       // before the end of the input: read error, error limit, parameter file
  bool write_failed = false;  // a value could not be written (message 70)
};
DecodeOutcome last_decode_outcome();  // of the latest shdcod

// ---- filter program ---------------------------------------------------------------
// Runs the filter on the process's command line; returns the exit status: 0
// decoded to the end (or help), 1 not run, 2 stopped early or a value lost.
int lorvat();

// ---- decoded-value output -----------------------------------------------------------
enum class FormCmd { PutValue, GetValue, Initialize };
void shfmot(FormCmd cmd, char& ftyp);

struct DecodedValue {
  std::array<char, 8> id;  // station, blank-padded
  Date6 obs;               // Zulu
  Date6 creation;          // Zulu, all 0 when none
  ParCode parcod;
  std::int32_t idur = 0;
  float codp = -1.0f;
  double value = 0;
  char qualifier = 'Z';
  std::int32_t irev = 0;
  std::array<char, 8> group;  // JID
  std::int32_t itime = 0;
  std::string_view quo;       // at its declared length
};
// Writes one value on the output stream; returns IERR (0 on success).
std::int32_t shout(const DecodedValue& v);
// Whether shout writes nothing in this run (no output unit): it then returns
// 0 for any value.
bool shout_discards();
// Each decoder run: shout fetches its units and form again and writes its
// own one-line header.
void reset_output();

}  // namespace volmar::shef
