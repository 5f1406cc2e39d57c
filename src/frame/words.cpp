// Word and string routines over fixed-length, blank-padded text and over
// arrays of characters, half-words and words.
#include "frame/words.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <span>
#include <string_view>

#include "frame/pages.hpp"
#include "platform/uio.hpp"
#include "volmar/records.h"
#include "volmar/words.h"

namespace volmar::frame {
namespace {

// Scans, converts and splits blank-padded text by 1-based columns, and moves or fills raw arrays.
// Where a text routine takes a character count or limit, clamp cuts it to the text behind it. The
// scanners kknxwd and kknxpo carry their position in the caller's LAST, whereas kknxr keeps its
// own in rd, so a new text for it must be preceded by a call with a negative unit. The moves and
// fills have no length to check and rely on the count given. The exported entry points at the end
// build views from pointers and lengths and forward to the routines above.
constexpr std::string_view kDigits = "0123456789";
// Held in 64 bits so that kMaxInt + 1 and sums beyond it can be compared before a value is
// narrowed.
constexpr std::int64_t kMaxInt = std::numeric_limits<std::int32_t>::max();

// Position of a digit in the digit table, or -1.
int digit(char c) {
  // The view has ten characters and excludes the literal's closing NUL, so a NUL in the text gives
  // -1, not 10.
  const auto p = kDigits.find(c);
  return p == std::string_view::npos ? -1 : static_cast<int>(p);
}

// A caller's count, never more than the text behind it.
std::size_t clamp(std::int32_t n, std::size_t size) {
  // The sign is tested before the cast, since a negative count would become a huge unsigned one.
  return n <= 0 ? 0 : std::min(static_cast<std::size_t>(n), size);
}

// Column c (1-based) of a text.
char col(std::string_view s, std::int64_t c) { return s[static_cast<std::size_t>(c - 1)]; }

}  // namespace

std::int32_t lenstr(std::string_view strng) {
  // Blanks and NULs may alternate at the end: "AB", NUL, blank gives 2. Those before the last
  // other character are counted.
  std::size_t n = strng.size();
  while (n > 0 && (strng[n - 1] == ' ' || strng[n - 1] == '\0')) --n;
  return static_cast<std::int32_t>(n);
}

std::int32_t ulenth(std::string_view strng, std::int32_t lstrng) {
  if (ucmdbx_.ICMTRC > 1) {
    uline2(ucmdbx_.ICMPRU, 1);
    uio::write(ucmdbx_.ICMPRU, "(' *** ENTER ULENTH - LSTRNG=',I3)", {lstrng});
  }
  const auto length = static_cast<std::int32_t>(trimmed_length(strng.substr(0, clamp(lstrng, strng.size()))));
  if (ucmdbx_.ICMTRC > 1) {
    uline2(ucmdbx_.ICMPRU, 1);
    uio::write(ucmdbx_.ICMPRU, "(' *** EXIT ULENTH - LENGTH=',I3)", {length});
  }
  return length;
}

void kktrim(std::string_view string, std::int32_t& ibeg, std::int32_t& iend) {
  // The end is found first and stops at column 1, then the start stops at the end, so the two
  // cannot cross in a non-empty text. For "  AB " the end is 4 and the start 3.
  auto e = static_cast<std::int64_t>(string.size());
  while (e > 1 && col(string, e) == ' ') --e;
  std::int64_t b = 1;
  while (b < e && col(string, b) == ' ') ++b;
  ibeg = static_cast<std::int32_t>(b);
  iend = static_cast<std::int32_t>(e);
}

void kkend(std::string_view strng, std::int32_t& iend) {
  auto e = static_cast<std::int64_t>(strng.size());
  while (e > 1 && col(strng, e) == ' ') --e;
  // The bound matters for an empty text alone, which gives 1 here although kktrim reports 0 as its
  // end.
  iend = static_cast<std::int32_t>(std::max<std::int64_t>(e, 1));
}

std::int32_t kklast(std::int32_t min, std::string_view strng) {
  // The test c >= 1 keeps a negative MIN from sending the scan before column 1.
  for (auto c = static_cast<std::int64_t>(strng.size()); c > min && c >= 1; --c)
    if (col(strng, c) != ' ') return static_cast<std::int32_t>(c);
  return min;
}

void kkcaps(FixedText string) {
  // Relies on ASCII, where the two cases lie 32 apart; accented letters and other bytes stay as
  // they are.
  for (std::size_t i = 0; i < string.size(); ++i)
    if (string[i] >= 'a' && string[i] <= 'z') string[i] = static_cast<char>(string[i] - 32);
}

void kksmls(FixedText string) {
  for (std::size_t i = 0; i < string.size(); ++i)
    if (string[i] >= 'A' && string[i] <= 'Z') string[i] = static_cast<char>(string[i] + 32);
}

// The -1 for a non-digit is raised to 0, so "0" and "X" cannot be told apart by the result.
std::int32_t jnum(std::string_view chr) { return chr.empty() ? 0 : std::max(digit(chr[0]), 0); }

void kkpos(std::string_view strng, std::int32_t& numbr) {
  std::uint32_t value = 0;  // wraps as a 32-bit register would on too many digits
  for (char c : strng) {
    const int d = digit(c);
    // Stops at the first non-digit, so "12A3" gives 12 and a leading blank gives 0.
    if (d < 0) break;
    value = value * 10 + static_cast<std::uint32_t>(d);
  }
  // The wrapped value may come out negative: "4294967295" gives -1.
  numbr = static_cast<std::int32_t>(value);
}

void kka2id(std::string_view word, std::int32_t lword, std::int32_t& intgr, std::int32_t ideflt) {
  if (lword <= 0) return;
  const std::string_view w = word.substr(0, clamp(lword, word.size()));
  std::size_t i = 0;
  while (i < w.size() && w[i] == ' ') ++i;
  bool negative = false;
  // One sign at most is taken, and the index moves past it whichever it is; a second sign then
  // fails the digit test.
  if (i < w.size() && (w[i] == '+' || w[i] == '-')) negative = w[i++] == '-';
  // Every remaining character must be a digit: a blank after the sign or a
  // trailing blank makes the word invalid. Values outside 32 bits are invalid too.
  std::int64_t value = 0;
  // Starts out false when nothing is left, so a blank word or a lone sign gives the default.
  bool valid = i < w.size();
  for (; valid && i < w.size(); ++i) {
    const int d = digit(w[i]);
    // One more than the largest integer is let through because "-2147483648" is built as a
    // positive number first. Stopping at the first excess also keeps the product far from 64-bit
    // overflow.
    valid = d >= 0 && (value = value * 10 + d) <= kMaxInt + 1;
  }
  if (valid && negative) value = -value;
  // The second test turns away an unsigned 2147483648, which passed the loop; with a minus sign it
  // is in range.
  intgr = valid && value <= kMaxInt ? static_cast<std::int32_t>(value) : ideflt;
}

void kka2f(std::string_view word, std::int32_t lword, float& fnum, std::int32_t& istat) {
  if (lword <= 0) {
    istat = 2;
    return;
  }
  float value = 0;
  istat = uio::read_from(word.substr(0, clamp(lword, word.size())), "(F20.4)", {value});
  // A failed read leaves its item alone; the routine promises 0.0.
  fnum = istat == 0 ? value : 0.0f;
}

void kki2ap(std::int32_t numbr, FixedText kstr, std::int32_t& lkstr) {
  if (numbr <= 0) {
    kstr.assign("0");
    lkstr = 1;
    return;
  }
  // Ten characters hold the longest case, 2147483647; no sign or NUL is stored.
  char buf[10];
  std::size_t n = 0;
  // Digits come out lowest first, so 120 is collected as "021" and then reversed.
  for (; numbr > 0; numbr /= 10) buf[n++] = kDigits[static_cast<std::size_t>(numbr % 10)];
  std::reverse(buf, buf + n);
  // A text too short keeps the most significant digits.
  kstr.assign({buf, n});
  // The length is that of the stored digits: 12345 in a text of three characters gives "123" and
  // 3.
  lkstr = static_cast<std::int32_t>(std::min(n, kstr.size()));
}

void kknxwd(std::string_view line, std::int32_t& last, std::int32_t limit, FixedText word, std::int32_t wlim,
            std::int32_t& wlen) {
  // Columns are read up to lim, while wl bounds the writes; the two are independent, so a word
  // longer than WORD is still scanned to its end.
  const auto lim = static_cast<std::int64_t>(clamp(limit, line.size()));
  const std::size_t wl = clamp(wlim, word.size());
  std::int64_t at = std::max(last, 0);
  std::int64_t n = 0;
  bool found = false;
  while (!found && at < lim) found = col(line, ++at) != ' ';
  if (found) {
    // Counts the character at the current column, then steps on. The scan ends on the blank after
    // the word or on the limit, where the next call resumes: in "AB CD" the first call gives
    // length 2 and LAST 3, the second length 2 and LAST 5, the third length 0.
    for (;;) {
      ++n;
      // Counting goes on when WORD is full, so WLEN > WLIM tells the caller that the word was cut.
      if (n <= static_cast<std::int64_t>(wl)) word[static_cast<std::size_t>(n - 1)] = col(line, at);
      if (at >= lim) break;
      if (col(line, ++at) == ' ') break;
    }
  }
  // Characters of WORD beyond WLIM are never touched.
  for (auto i = static_cast<std::size_t>(std::min<std::int64_t>(n, static_cast<std::int64_t>(wl))); i < wl; ++i)
    word[i] = ' ';
  wlen = static_cast<std::int32_t>(n);
  // LAST never moves back: a value already beyond the limit is returned unchanged, a negative one
  // becomes at least 0.
  last = static_cast<std::int32_t>(std::max<std::int64_t>(at, last));
}

void kknxpo(std::string_view line, std::int32_t& last, std::int32_t limit, std::int32_t& num) {
  const auto lim = static_cast<std::int64_t>(clamp(limit, line.size()));
  std::int64_t at = std::max(last, 0);
  // Set before any return, so each early exit below reports -1.
  num = -1;
  bool found = false;
  while (!found && at < lim) found = col(line, ++at) != ' ';
  // Stored before the word is judged, so a bad first character is used up and the next call starts
  // behind it.
  last = static_cast<std::int32_t>(std::max<std::int64_t>(at, last));
  if (!found) return;
  std::int64_t value = digit(col(line, at));
  if (value < 0) return;
  while (at < lim) {
    const char c = col(line, ++at);
    last = static_cast<std::int32_t>(at);
    if (c == ' ') break;
    // A non-digit, or a value beyond 32 bits, is not a number; LAST stays on it.
    const int d = digit(c);
    // Testing after each digit keeps the product within 64 bits. For "12A 7" this returns -1 with
    // LAST 3, and the next call gives 7.
    if (d < 0 || (value = value * 10 + d) > kMaxInt) return;
  }
  num = static_cast<std::int32_t>(value);
}

// ---- kknxr -------------------------------------------------------------------

namespace {

// Saved state of the word reader, one process-wide set.
struct Reader {
  std::int32_t lbeg = -1;  // -1: the first call resets
  // The last column taken and the last column to scan are `last` and `maxlim`; when they meet, the
  // next line is fetched.
  std::int64_t maxl = 0, last = 0, maxlim = 0;
  // 1 when a separator from DLMS, met with no word under way, stands for an empty word. The start
  // of a word, group or field clears it.
  int ihavc = 1;
  // The value ihavc takes at each new line; 1 makes a leading separator yield an empty word.
  static constexpr int leaddl = 1;
  // Once non-zero it stays so until a reset, and calls meanwhile return no word.
  int lstat = 0;
  // Closer of a field whose opener ended the previous word; it outlives the call, unlike the
  // closer of a group. Blank when no field is open.
  char fdelim = ' ';
  // -1 until the caller's own line has been taken with IUN 0, then 1, so the next request for a
  // line means end of input.
  int ieol = -1;
};
// Shared by all units and lines, so two inputs cannot be read in turns: a reset for one drops the
// position in the other.
Reader rd;

// A set whose first character is blank is empty.
bool in_set(std::string_view set, char c) {
  return !set.empty() && set[0] != ' ' && set.find(c) != std::string_view::npos;
}

// Brackets close with their partner; other characters, such as a quote, close themselves.
char closer(char opener) {
  switch (opener) {
    case '(': return ')';
    case '[': return ']';
    case '{': return '}';
    case '<': return '>';
    default: return opener;
  }
}

// Appends columns s..e of LINE to the text collected in WORD (length `have`),
// capped at the length of WORD.
void append(FixedText word, std::int64_t& have, FixedText line, std::int64_t s, std::int64_t e) {
  // Whatever does not fit is dropped, and `have` stops at the size of WORD.
  for (std::int64_t c = s; c <= e && have < static_cast<std::int64_t>(word.size()); ++c)
    word[static_cast<std::size_t>(have++)] = line.col(static_cast<std::size_t>(c));
}

}  // namespace

void kknxr(std::int32_t iun, FixedText line, FixedText word, std::int32_t& lword, FixedText khdelm,
           std::int32_t& istat, std::string_view dlmg, std::string_view dlmf, std::string_view dlms) {
  const auto len = static_cast<std::int64_t>(line.size());
  if (rd.lbeg < 0 || iun < 0) {
    rd.lbeg = 0;
    // Equal positions mean nothing is left to scan, which makes the next call that reads fetch a
    // line first.
    rd.maxl = rd.last = rd.maxlim = len;
    rd.ihavc = Reader::leaddl;
    rd.lstat = 0;
    rd.fdelim = ' ';
    rd.ieol = -1;
  }
  word.fill();
  // -1 means no word yet and keeps the main loop going; 0 is a valid, empty word.
  lword = -1;
  khdelm.fill();
  auto set_khdelm = [&](char c) { khdelm.assign({&c, 1}); };
  if (iun < 0) {
    istat = rd.lstat;
    return;
  }
  // Positions saved from an earlier call never reach past the current line.
  rd.maxlim = std::min(rd.maxlim, len);
  rd.last = std::min(rd.last, len);
  const auto wsize = static_cast<std::int64_t>(word.size());

  char delim = ' ';  // closer of the open group, blank when none
  std::int64_t lasw = 0, lasf = 0;
  std::int64_t lim = rd.maxlim;
  // A field left open by the previous call starts right after its opener. With "(" in DLMF,
  // "NAME(12)" gives "NAME" with "(" in KHDELM, then "12" with ")".
  std::int64_t s = rd.fdelim != ' ' ? rd.last + 1 : 0;

  while (rd.lstat == 0 && lword == -1) {
    if (rd.last >= lim) {
      rd.last = 0;
      if (iun > 0) {
        for (;;) {
          rd.lstat = uio::read(iun, "(A)", {uio::Ref(std::span<char>(line.data(), line.size()))}, uio::kAll);
          // Inside a group or field a blank record or one starting with "#" is content, so it is
          // accepted as read.
          if (rd.lstat != 0 || delim != ' ' || rd.fdelim != ' ') break;
          // Outside a group or field, blank records and comments are skipped.
          const std::string_view t = line.view();
          const auto first = t.find_first_not_of(' ');
          if (first != std::string_view::npos && t[first] != '@' && t[first] != '#') break;
        }
      } else if (rd.ieol == -1) {
        rd.ieol = 1;  // the caller's line, once
      } else {
        rd.lstat = -1;
      }
      if (rd.lstat == 0) {
        rd.maxlim = static_cast<std::int64_t>(line.trimmed_length());
        lim = rd.maxlim;
        s = 0;
        rd.ihavc = Reader::leaddl;
        // A line break inside a group or field becomes one blank.
        auto line_break = [&](char close, std::int64_t& have) {
          // WORD was blank-filled, so counting one more character is enough to leave a blank: a
          // group "(AB" continued by "CD)" gives "AB CD", length 5.
          s = 1;
          if ((len == 0 || line.col(1) != close) && have > 0 && have < wsize) ++have;
        };
        if (delim != ' ')
          line_break(delim, lasw);
        else if (rd.fdelim != ' ')
          line_break(rd.fdelim, lasf);
      }
    }
    if (rd.lstat != 0) break;
    // A blank line taken inside a group or field has no columns, so the loop goes round for the
    // next one.
    if (rd.last >= lim) continue;
    // The column before c, which is where the word ends if c turns out to end it.
    std::int64_t e = rd.last;
    const char c = line.col(static_cast<std::size_t>(++rd.last));
    if (delim != ' ' || rd.fdelim != ' ') {
      // Inside a group (or a field): only the closer ends it.
      const bool group = delim != ' ';
      // References let groups and fields share the code below; clearing `close` on a field also
      // clears the saved rd.fdelim.
      char& close = group ? delim : rd.fdelim;
      std::int64_t& have = group ? lasw : lasf;
      const bool closed = c == close;
      if (!closed && rd.last < lim) continue;
      if (closed)
        close = ' ';
      else
        e = rd.last;  // the line ends; the group stays open
      const bool empty = !(s >= 1 && e >= s);
      if (!empty) append(word, have, line, s, e);
      // An unclosed piece leaves LWORD at -1 and the loop fetches the next line. A closed group
      // returns even when empty: "()" gives length 0.
      if (closed || empty) {
        lword = static_cast<std::int32_t>(have);
        set_khdelm(c);
      }
    } else if (s != 0) {
      bool ended = true;
      // A blank ends the word without a delimiter, so KHDELM stays blank.
      if (c == ' ') {
      } else if (in_set(dlmf, c)) {
        rd.fdelim = closer(c);
        rd.ihavc = 0;
        set_khdelm(c);
      } else if (in_set(dlms, c)) {
        set_khdelm(c);
      } else if (rd.last == lim) {
        // No column follows to end the word, so c itself is its last character.
        e = lim;
      } else {
        ended = false;
      }
      if (ended) {
        if (e < s) {
          lword = 0;
        } else {
          word.assign(line.view().substr(static_cast<std::size_t>(s - 1), static_cast<std::size_t>(e - s + 1)));
          // Length as stored, capped at the size of WORD, unlike the full length kknxwd reports.
          lword = static_cast<std::int32_t>(std::min(e - s + 1, wsize));
        }
      }
    } else if (in_set(dlmg, c)) {
      // Groups open only between words; an opener from DLMG met inside a word is an ordinary
      // character unless it is also in DLMF or DLMS.
      delim = closer(c);
      s = rd.last + 1;
      rd.ihavc = 0;
    } else if (c != ' ') {
      if (in_set(dlms, c)) {
        // A leading "," gives an empty word with "," in KHDELM. In "A ,B" the blank has already
        // ended A, so the comma is passed over and B follows.
        if (rd.ihavc == 1) {
          lword = 0;
          set_khdelm(c);
        } else {
          rd.ihavc = 1;
        }
      } else {
        rd.ihavc = 0;
        s = rd.last;
        // A single character in the last column is returned here, as no further pass would see it
        // end.
        if (rd.last == lim) {
          word.assign({&c, 1});
          lword = 1;
        }
      }
    }
  }
  // End of input with a group or field still open: it is the last word.
  if (rd.lstat < 0 && delim != ' ') {
    // The word comes back together with a negative ISTAT, so a caller must look at LWORD before
    // dropping the result. KHDELM holds the closer that never came.
    set_khdelm(delim);
    lword = static_cast<std::int32_t>(lasw);
  } else if (rd.lstat < 0 && rd.fdelim != ' ') {
    set_khdelm(rd.fdelim);
    // Cleared so that the next call does not report the same field again.
    rd.fdelim = ' ';
    lword = static_cast<std::int32_t>(lasf);
  }
  istat = rd.lstat;
}

// ---- moves and fills ------------------------------------------------------------
// One element at a time, ascending, through a small temporary: an overlapping
// move towards lower addresses shifts the data, one towards higher addresses
// repeats the leading elements, and callers rely on both.

namespace {
template <std::size_t Size>
void move_elements(const void* from, void* to, std::int64_t count) {
  auto* src = static_cast<const unsigned char*>(from);
  auto* dst = static_cast<unsigned char*>(to);
  for (std::int64_t i = 0; i < count; ++i) {
    // The whole element is read before any of it is written, which matters when source and target
    // overlap by part of an element. Copying by bytes also asks for no alignment.
    unsigned char element[Size];
    std::memcpy(element, src + i * Size, Size);
    std::memcpy(dst + i * Size, element, Size);
  }
}
}  // namespace

void umemov(const void* in, void* iout, std::int32_t num) { move_elements<4>(in, iout, num); }
void umemo2(const void* in, void* iout, std::int32_t num) { move_elements<2>(in, iout, num); }
// Moving "ABCD" one character up with a count of 3 gives "AAAA"; memmove would give "AABC".
void umove(const char* from, char* to, std::int32_t npos) { move_elements<1>(from, to, npos); }

void umovex(const char* from, std::int32_t ipos1, char* to, std::int32_t ipos2, std::int32_t npos) {
  for (std::int32_t i = 1; i <= npos; ++i) {
    // Converts 1-based positions to offsets, widened first so that large positions do not
    // overflow: IPOS1 1 and I 1 give offset 0.
    const std::int64_t src = std::int64_t{ipos1} + i - 2, dst = std::int64_t{ipos2} + i - 2;
    to[dst] = from[src];
    if (ucmdbx_.ICMDBG > 2)
      uio::write(ucmdbx_.ICMPRU,
                 "(' *** IN UMOVEX : ',' I=',I4,3X,'IPOS1=',I3,3X,'IPOS2=',I4,3X,'FROM(IPOS1+I-1)=',A,3X,"
                 "'TO(IPOS2+I-1)=',A)",
                 {i, ipos1, ipos2, std::string_view(from + src, 1), std::string_view(to + dst, 1)});
  }
}

void umemst(std::int32_t ivalue, std::int32_t* iarray, std::int32_t num) {
  for (std::int32_t i = 0; i < num; ++i) iarray[i] = ivalue;
}

void umems2(std::int32_t ival, std::int16_t* iarray, std::int32_t istart, std::int32_t num) {
  // Keeps the bit pattern rather than the value: 65535 is stored as -1 and 70000 as 4464.
  const auto half = static_cast<std::int16_t>(static_cast<std::uint16_t>(ival & 0xFFFF));
  for (std::int32_t i = 0; i < num; ++i) iarray[std::int64_t{istart} - 1 + i] = half;
}

}  // namespace volmar::frame

using namespace volmar::frame;
using volmar::FixedText;

extern "C" {
// Entry points in the Fortran manner: arguments arrive by address, and text lengths follow by
// value after the ordinary arguments. Pointers are dereferenced without a null test.
std::int32_t lenstr_(const char* strng, std::size_t strng_len) { return lenstr({strng, strng_len}); }
void ulenth_(const char* strng, const std::int32_t* lstrng, std::int32_t* length, std::size_t strng_len) {
  *length = ulenth({strng, strng_len}, *lstrng);
}
void kktrim_(const char* string, std::int32_t* ibeg, std::int32_t* iend, std::size_t string_len) {
  kktrim({string, string_len}, *ibeg, *iend);
}
void kkend_(const char* strng, std::int32_t* iend, std::size_t strng_len) { kkend({strng, strng_len}, *iend); }
std::int32_t kklast_(const std::int32_t* min, const char* strng, std::size_t strng_len) {
  return kklast(*min, {strng, strng_len});
}
void kkcaps_(char* string, std::size_t string_len) { kkcaps({string, string_len}); }
void kksmls_(char* string, std::size_t string_len) { kksmls({string, string_len}); }
std::int32_t jnum_(const char* chr, std::size_t chr_len) { return jnum({chr, chr_len}); }
void kkpos_(const char* strng, std::int32_t* numbr, std::size_t strng_len) { kkpos({strng, strng_len}, *numbr); }
void kka2id_(const char* word, const std::int32_t* lword, std::int32_t* intgr, const std::int32_t* ideflt,
             std::size_t word_len) {
  kka2id({word, word_len}, *lword, *intgr, *ideflt);
}
void kka2f_(const char* word, const std::int32_t* lword, float* fnum, std::int32_t* istat, std::size_t word_len) {
  kka2f({word, word_len}, *lword, *fnum, *istat);
}
void kki2ap_(const std::int32_t* numbr, char* kstr, std::int32_t* lkstr, std::size_t kstr_len) {
  kki2ap(*numbr, {kstr, kstr_len}, *lkstr);
}
void kknxwd_(const char* line, std::int32_t* last, const std::int32_t* limit, char* word, const std::int32_t* wlim,
             std::int32_t* wlen, std::size_t line_len, std::size_t word_len) {
  kknxwd({line, line_len}, *last, *limit, {word, word_len}, *wlim, *wlen);
}
void kknxpo_(const char* line, std::int32_t* last, const std::int32_t* limit, std::int32_t* num,
             std::size_t line_len) {
  kknxpo({line, line_len}, *last, *limit, *num);
}
void kknxr_(const std::int32_t* iun, char* line, char* word, std::int32_t* lword, char* khdelm, std::int32_t* istat,
            const char* dlmg, const char* dlmf, const char* dlms, std::size_t line_len, std::size_t word_len,
            std::size_t khdelm_len, std::size_t dlmg_len, std::size_t dlmf_len, std::size_t dlms_len) {
  // The hidden lengths must stay in the order of the text arguments, since swapping two of them
  // would still compile.
  kknxr(*iun, {line, line_len}, {word, word_len}, *lword, {khdelm, khdelm_len}, *istat, {dlmg, dlmg_len},
        {dlmf, dlmf_len}, {dlms, dlms_len});
}
void umemov_(const void* in, void* iout, const std::int32_t* num) { umemov(in, iout, *num); }
void umemo2_(const void* in, void* iout, const std::int32_t* num) { umemo2(in, iout, *num); }
// The hidden lengths are those of one array element, not of the storage: not used.
void umove_(const char* from, char* to, const std::int32_t* npos, std::size_t, std::size_t) {
  umove(from, to, *npos);
}
void umovex_(const char* from, const std::int32_t* ipos1, char* to, const std::int32_t* ipos2,
             const std::int32_t* npos, std::size_t, std::size_t) {
  umovex(from, *ipos1, to, *ipos2, *npos);
}
void umemst_(const std::int32_t* ivalue, std::int32_t* iarray, const std::int32_t* num) {
  umemst(*ivalue, iarray, *num);
}
void umems2_(const std::int32_t* ival, std::int16_t* iarray, const std::int32_t* istart, const std::int32_t* num) {
  umems2(*ival, iarray, *istart, *num);
}
}
