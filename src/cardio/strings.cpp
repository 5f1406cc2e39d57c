// String search, scanning and editing.
#include "cardio/strings.hpp"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <initializer_list>
#include <span>
#include <vector>

#include "frame/pages.hpp"
#include "frame/words.hpp"
#include "platform/uio.hpp"
#include "volmar/records.h"
#include "volmar/strings.h"

namespace volmar::cardio {

namespace {

using frame::ulenth;
using uio::Val;

// A count clamped to the characters that stand behind its text.
std::int32_t clamp_count(std::int32_t n, std::size_t len) {
  // Only the upper end is clamped, and in 64 bits so a large length is not cut first: with 8
  // characters a count of 12 becomes 8, while -3 stays -3. uscan rejects such a negative count and
  // uleftc hands it back, so it must not be turned into 0 here.
  return static_cast<std::int32_t>(std::min<std::int64_t>(n, static_cast<std::int64_t>(len)));
}

// Here a negative count does become 0. Without that floor the cast to std::size_t would turn it
// into a huge length and substr would return the whole text.
std::string_view cols(std::string_view s, std::int32_t n) {
  return s.substr(0, static_cast<std::size_t>(std::max<std::int32_t>(0, clamp_count(n, s.size()))));
}

}  // namespace

namespace {
// Count::None matches neither test, which lets a caller that has already counted its lines, as a
// heading of two lines has, write without counting them twice.
void count_line(Count count) {
  if (count == Count::Line) frame::uline(ucmdbx_.ICMPRU, 1);
  if (count == Count::Line2) frame::uline2(ucmdbx_.ICMPRU, 1);
}
}  // namespace

// One line is counted however many the format produces; a format that skips lines needs its own
// count and Count::None.
void trace_fmt(std::string_view fmt, std::initializer_list<uio::Val> items, Count count) {
  count_line(count);
  uio::write(ucmdbx_.ICMPRU, fmt, items);
}

void trace_list(std::initializer_list<uio::Val> items, Count count) {
  count_line(count);
  uio::write_list(ucmdbx_.ICMPRU, items);
}

// Writes HEAD and the first PER_LINE characters with FMT, then the rest on continuation lines,
// each counted separately. 230 characters at 100 per line give lines of 100, 100 and 30. PER_LINE
// must be positive, because the loop advances by it.
void trace_chars(std::string_view fmt, std::initializer_list<uio::Val> head, std::string_view chars,
                 std::size_t per_line, Count count) {
  std::vector<Val> items(head);
  const std::size_t first = std::min(per_line, chars.size());
  items.push_back(Val::pieces(chars.substr(0, first), 1));
  count_line(count);
  uio::write(ucmdbx_.ICMPRU, fmt, std::span<const Val>(items));
  // Continuation formats exist for 50 and 100 characters only, so a new PER_LINE value needs a
  // format of its own here.
  const std::string_view more = per_line == 50 ? "(1X,50A1)" : "(1X,100A1)";
  for (std::size_t at = first; at < chars.size(); at += per_line) {
    count_line(count);
    uio::write(ucmdbx_.ICMPRU, more, {Val::pieces(chars.substr(at, per_line), 1)});
  }
}

// Returns a 1-based column, which leaves 0 free to mean that the first LSTRNG columns are blank or
// that the count is not positive. "  AB" gives 3.
std::int32_t ubegin(std::string_view strng, std::int32_t lstrng) {
  if (tracing(0)) trace_list({"ENTER UBEGIN - LSTRNG=", lstrng});
  std::int32_t lbegin = 0;
  std::string_view s = cols(strng, lstrng);
  if (std::size_t f = s.find_first_not_of(' '); f != std::string_view::npos) lbegin = static_cast<std::int32_t>(f + 1);
  if (tracing(0)) trace_list({"EXIT UBEGIN - LBEGIN=", lbegin});
  return lbegin;
}

// Judges a line by its first non-blank character alone: the result is that character's column when
// CHECK contains it, 0 when it does not, and -1 for a blank line. With CHECK "*C" the line "  *X"
// gives 3 and "X *" gives 0.
std::int32_t uckcmt(std::string_view string, std::string_view check) {
  if (tracing(0)) {
    trace_fmt("(' *** ENTER UCKCMT')", {});
    trace_list({"STRING=", string, " CHECK=", check});
  }
  std::int32_t iretrn = 0;
  if (all_blank(string)) {
    iretrn = -1;
  } else {
    // Blank strings were dealt with above, so ubegin finds a column here and f - 1 is a valid
    // index.
    std::int32_t f = ubegin(string, static_cast<std::int32_t>(string.size()));
    if (check.find(string[static_cast<std::size_t>(f - 1)]) != std::string_view::npos) iretrn = f;
  }
  if (tracing(0)) trace_fmt("(' *** EXIT UCKCMT - IRETRN=',I2)", {iretrn});
  return iretrn;
}

// Plain left-to-right search giving the 1-based column of the first match, or 0 when there is none
// or either text is empty. Blanks inside the first LSTR2 columns belong to the pattern, so a
// caller who wants them ignored must pass the shorter length.
std::int32_t uindex(std::string_view str1, std::int32_t lstr1, std::string_view str2, std::int32_t lstr2) {
  std::string_view s1 = cols(str1, lstr1), s2 = cols(str2, lstr2);
  if (tracing(1)) trace_fmt("(' *** ENTER UINDEX')", {});
  if (debugging(1)) {
    trace_chars("(' LSTR1=',I3,3X,'STR1=',100A1)", {lstr1}, s1, 100);
    trace_chars("(' LSTR2=',I3,3X,'STR2=',100A1)", {lstr2}, s2, 100);
  }
  std::int32_t ipos = 0;
  const auto n1 = static_cast<std::int32_t>(s1.size()), n2 = static_cast<std::int32_t>(s2.size());
  for (std::int32_t i = 1; n2 >= 1 && i <= n1; ++i) {
    if (debugging(2))
      trace_fmt("(' I=',I3,3X,'STR1(I)=',A1,3X,'STR2(1)=',A1)", {i, s1.substr(i - 1, 1), s2.substr(0, 1)});
    if (s1[i - 1] != s2[0]) continue;
    if (n2 == 1) {
      ipos = i;
      break;
    }
    // Also keeps s1[i + j - 1] below in range. With n1 = 5 and n2 = 3 a match at column 4 would
    // need column 6, so the search ends there.
    if (n1 < i + n2 - 1) break;  // nothing can fit any more
    bool whole = true;
    // Starts at offset 1 because the first character has already matched.
    for (std::int32_t j = 1; j <= n2 - 1; ++j) {
      if (debugging(2))
        trace_fmt("(' I=',I3,3X,'J=',I3,3X,'STR(I+J)=',A1,3X,'STR2(J+1)=',A1)",
                  {i, j, s1.substr(i + j - 1, 1), s2.substr(j, 1)});
      if (s1[i + j - 1] != s2[j]) {
        whole = false;
        break;
      }
    }
    if (whole) {
      ipos = i;
      break;
    }
  }
  if (tracing(1)) trace_fmt("(' *** EXIT UINDEX - IPOS=',I3)", {ipos});
  return ipos;
}

// Tests STR1 against the set of characters in STR2: ONLY gives 1 when no character of STR1 lies
// outside the set, SOME gives 1 when at least one lies inside, and another CHKTYP gives -1. An
// empty STR1 gives 1 for ONLY and 0 for SOME. The fast and the listed search below must keep
// giving the same answers.
std::int32_t uindxc(std::string_view str1, std::int32_t lstr1, std::string_view str2, std::int32_t lstr2,
                    std::string_view chktyp) {
  std::string_view s1 = cols(str1, lstr1), s2 = cols(str2, lstr2);
  if (tracing(1)) trace_fmt("(' *** ENTER UINDXC')", {});
  if (debugging(1)) {
    trace_chars("(' LSTR1=',I3,3X,'STR1=',100A1)", {lstr1}, s1, 100);
    trace_chars("(' LSTR2=',I3,3X,'STR2=',100A1)", {lstr2}, s2, 100);
    trace_list({"CHKTYP=", chktyp});
  }
  // CHKTYP is a 4-character word: compared over 4 characters, upper case only.
  std::string_view kind = chktyp.substr(0, std::min<std::size_t>(4, chktyp.size()));
  const bool only = blank_padded_equal(kind, "ONLY"), some = blank_padded_equal(kind, "SOME");
  std::int32_t iretrn = 0;
  if (!only && !some) {
    iretrn = -1;
  } else if (!debugging(1)) {
    // Without the per-character lines: one bit set of STR2, one pass over STR1.
    std::array<std::uint64_t, 4> set{};
    // The 256 character codes are spread over four 64-bit words: the top two bits pick the word,
    // the low six the bit. 'A' (65) is bit 1 of word 1. The cast to unsigned char keeps codes
    // above 127 from becoming negative indexes where char is signed.
    for (char c : s2) set[static_cast<unsigned char>(c) >> 6] |= std::uint64_t{1} << (c & 63);
    const auto in_set = [&set](char c) { return (set[static_cast<unsigned char>(c) >> 6] >> (c & 63) & 1) != 0; };
    std::size_t i = 0;
    if (only) {
      while (i < s1.size() && in_set(s1[i])) ++i;
      // The scan stopped at the first character outside the set, so reaching the end means there
      // was none.
      iretrn = i == s1.size() ? 1 : 0;
    } else {
      while (i < s1.size() && !in_set(s1[i])) ++i;
      iretrn = i < s1.size() ? 1 : 0;
    }
  } else {
    // Same answer as the bit set, found by comparing character by character so that each
    // comparison can be listed. `done` marks that one character of STR1 has settled the result.
    bool done = false;
    for (std::size_t i = 0; i < s1.size() && !done; ++i) {
      bool matched = false;
      for (std::size_t j = 0; j < s2.size(); ++j) {
        if (debugging(1))
          trace_fmt("(' I=',I3,3X,'J=',I3,3X,'STR(I)=',A1,3X,'STR2(J)=',A1)",
                    {static_cast<std::int32_t>(i + 1), static_cast<std::int32_t>(j + 1), s1.substr(i, 1),
                     s2.substr(j, 1)});
        if (s1[i] == s2[j]) {
          matched = true;
          break;
        }
      }
      if (some && matched) {
        iretrn = 1;
        done = true;
      } else if (only && !matched) {
        done = true;  // IRETRN stays 0
      }
    }
    // No character of STR1 failed the test; this also covers an empty STR1.
    if (only && !done) iretrn = 1;
  }
  if (tracing(1)) trace_fmt("(' *** EXIT UINDXC - IRETRN=',I3)", {iretrn});
  return iretrn;
}

namespace {

// The word scanner's view of its arguments.
struct Scan {
  std::string_view strng;  // the whole declared text
  std::string_view dlim;   // the whole declared delimiter text
  // Never more than the length of DLIM, so delim_at can index DLIM by 1..M without a further
  // check.
  std::int32_t m;          // |MDLIM|, clamped
  // Chooses between two meanings of DLIM: one text to be matched as a whole, or a set of single
  // characters any of which delimits.
  bool text_form;          // MDLIM < 0

  // Column c of STRNG; columns past the declared length count as blanks.
  char at(std::int32_t c) const {
    // Reading past the end as blanks lets window() start near the last column, and lets uscan look
    // at a start column that has already run off the text.
    return c >= 1 && static_cast<std::size_t>(c) <= strng.size() ? strng[static_cast<std::size_t>(c - 1)] : ' ';
  }
  std::string window(std::int32_t i) const {
    std::string w;
    for (std::int32_t k = 0; k < m; ++k) w += at(i + k);
    return w;
  }
  // Whether a delimiter stands at column i; `step6` picks the label of the debug lines.
  bool delim_at(std::int32_t i, bool step6, std::int32_t ibeg, std::int32_t ldlim, std::int32_t ndlim) const {
    // The values IBEG, LDLIM and NDLIM serve the debug lines only and have no part in the result.
    if (text_form) {
      // The M columns against DLIM over its whole declared length, shorter side blank-padded.
      std::string w = window(i);
      // Characters of DLIM beyond M still count: with M = 3, "AND " matches a window "AND", but
      // "ANDX" matches none.
      bool hit = blank_padded_equal(w, dlim);
      if (debugging(1)) {
        if (step6)
          trace_list({" I=", i, " STRNG(I:I+MDLIM2-1)=", w, " DLIM=", dlim, " LDLIM=", ldlim, " NDLIM=", ndlim});
        else
          trace_list({" I=", i, "STRNG(I:I+MDLIM2-1)=", w, " DLIM=", dlim, " IBEG=", ibeg});
      }
      return hit;
    }
    // Set form: the single character at column i is tried against the first M characters of DLIM,
    // and the first hit ends the search.
    char c = at(i);
    for (std::int32_t j = 1; j <= m; ++j) {
      if (debugging(1)) {
        std::string_view cs(&c, 1), dj = dlim.substr(static_cast<std::size_t>(j - 1), 1);
        if (step6)
          trace_list({" I=", i, " STRNG(I:I)=", cs, " J=", j, " DLIM(J:J)=", dj, " LDLIM=", ldlim, " NDLIM=", ndlim});
        else
          trace_list({" I=", i, " STRNG(I:I)=", cs, " J=", j, " DLIM(J:J)=", dj, " IBEG=", ibeg});
      }
      if (c == dlim[static_cast<std::size_t>(j - 1)]) return true;
    }
    return false;
  }
};

}  // namespace

// Finds word NSCAN by walking from one run of delimiters to the next, so adjacent delimiters
// separate two words only once. In "A,,B C" with delimiter "," word 1 is "A", word 2 is "B C" and
// word 3 is blank with LWORD 0 and ISTAT 0. An NSCAN below 1 gets the first word.
void uscan(std::string_view strng, std::int32_t mstrng, std::string_view dlim, std::int32_t mdlim,
           std::int32_t nscan, FixedText word, std::int32_t mword, std::int32_t& lword, std::int32_t& istat) {
  if (tracing(0)) trace_list({"ENTER USCAN"});
  if (debugging(0)) {
    trace_list({" MSTRNG=", mstrng, " STRNG=", strng.substr(0, static_cast<std::size_t>(frame::lenstr(strng)))});
    trace_list({" MDLIM=", mdlim, " DLIM=", dlim.substr(0, static_cast<std::size_t>(frame::lenstr(dlim)))});
    trace_list({" NSCAN=", nscan, " MWORD=", mword});
  }
  istat = 0;
  lword = 0;
  const std::int32_t ms = clamp_count(mstrng, strng.size());
  const std::int32_t mw = clamp_count(mword, word.size());
  // abs(INT32_MIN) does not fit an int32_t, so that value is replaced before the clamp. The sign
  // is read separately, from MDLIM itself, when Scan is built.
  const std::int32_t m = clamp_count(mdlim == INT32_MIN ? INT32_MAX : std::abs(mdlim), dlim.size());
  // A count that leaves nothing to work on ends the call before WORD is filled: WORD keeps its old
  // contents and LWORD is 0.
  if (ms <= 0 || m <= 0 || mw <= 0) {
    istat = 1;
    if (tracing(0)) trace_list({"EXIT USCAN : ISTAT=", istat});
    return;
  }
  const Scan sc{strng, dlim, m, mdlim < 0};

  word.fill(' ');
  // All later column tests run against this end, so trailing blanks are neither delimiters nor
  // part of a word. A blank text leaves l at 0 and gives a blank word without an error.
  const std::int32_t l = ulenth(strng, ms);
  // Leading blanks are skipped whatever the delimiters are; leading delimiters are skipped next.
  std::int32_t ibeg = ubegin(strng, l);
  if (l > 0) {
    while (ibeg <= l && sc.delim_at(ibeg, false, ibeg, 0, 0)) ++ibeg;  // one column per match, also for a text
    std::int32_t ldlim = 0, ndlim = 0;
    for (std::int32_t nfound = 0;;) {
      if (debugging(0)) trace_list({"IBEG=", ibeg});
      // Reset on each pass, since the end of the word is worked out after the loop from the run
      // found by the last pass.
      ldlim = 0;
      ndlim = 0;
      // Finds the first run of delimiter columns from IBEG on: LDLIM ends as its last column,
      // NDLIM as its length. For "A,,B C" the first pass gives LDLIM 3 and NDLIM 2, and stops at
      // column 4.
      for (std::int32_t i = ibeg; i <= l; ++i) {
        if (sc.delim_at(i, true, ibeg, ldlim, ndlim)) {
          ldlim = i;
          ++ndlim;
        } else if (ndlim > 0) {
          break;
        }
      }
      // No delimiter is left, so this word runs to the end. The next start would be l + 2, past
      // the text, which ends the loop if further words are wanted.
      if (ldlim == 0) ldlim = l + 1;
      if (debugging(0)) trace_list({" LDLIM=", ldlim, " NDLIM=", ndlim});
      ++nfound;
      if (debugging(0)) trace_list({"NFOUND=", nfound, " NSCAN=", nscan});
      if (nfound >= nscan) break;
      // The next word starts after the last delimiter column; past the text
      // there are no more words, so the word asked for is blank.
      ibeg = ldlim + 1;
      if (ibeg > l) break;
    }
    // Needed when the delimiter is a text of several blanks. With two blanks as the text, "A   B"
    // matches at columns 2 and 3 but not at 4, where the window is " B"; the next word would start
    // on the blank at 4, and this moves it to the B at 5.
    if (all_blank(dlim) && sc.at(ibeg) == ' ') ++ibeg;
    // Steps back over the whole run: LDLIM 3 less NDLIM 2 gives column 1 for the "A" of "A,,B C".
    // When the words ran out, IBEG lies beyond this end, n is not positive and WORD stays blank.
    const std::int32_t iend = ndlim > 0 ? ldlim - ndlim : l;
    std::int32_t n = iend - ibeg + 1;
    if (debugging(0)) trace_list({"IBEG=", ibeg, " IEND=", iend, " NSTRNG=", n});
    if (n > 0) {
      // A word that is too long is still delivered, cut to MW characters; ISTAT 1 reports the cut.
      if (n > mw) {
        istat = 1;
        n = mw;
      }
      for (std::int32_t k = 0; k < n; ++k) word[static_cast<std::size_t>(k)] = sc.at(ibeg + k);
    }
    // Measured on the stored word, so blanks before a delimiter do not count: "A  ,B" gives LWORD
    // 1 for word 1.
    lword = ulenth(word.view(), mw);
    if (debugging(0))
      trace_list({"MWORD=", mword, "WORD(1:LENSTR(WORD))=",
                  word.view().substr(0, static_cast<std::size_t>(frame::lenstr(word.view())))});
  }
  if (tracing(0)) trace_list({"EXIT USCAN : ISTAT=", istat});
}

// Passes the declared lengths as counts. The delimiter count is therefore never negative, so DLIM
// is always a set of characters, and its padding counts too: a comma held in a two-character DLIM
// also splits at blanks.
void uscan2(std::string_view strng, std::string_view dlim, std::int32_t nscan, FixedText word, std::int32_t& lword,
            std::int32_t& istat) {
  if (tracing(0)) trace_list({"ENTER USCAN2"});
  if (debugging(0)) trace_list({"STRNG=", strng, " DLIM=", dlim, " NSCAN=", nscan});
  istat = 0;
  uscan(strng, static_cast<std::int32_t>(strng.size()), dlim, static_cast<std::int32_t>(dlim.size()), nscan, word,
        static_cast<std::int32_t>(word.size()), lword, istat);
  if (debugging(0)) trace_list({"WORD=", word.view(), " LWORD=", lword});
  if (tracing(0)) trace_list({"EXIT USCAN2 - ISTAT=", istat});
}

// Copies NUM characters from column IBEG1 of STRNG1 to column |IBEG2| of STRNG2. The sign of IBEG2
// is a switch: a negative one leaves the columns after the move alone, a positive one blanks the
// rest of the last word.
void substr(std::string_view strng1, std::int32_t ibeg1, std::int32_t num, FixedText strng2, std::int32_t ibeg2) {
  if (tracing(2)) trace_fmt("(' *** ENTER SUBSTR')", {});
  // Widened before abs, so the most negative IBEG2 does not overflow.
  const std::int64_t k = std::abs(static_cast<std::int64_t>(ibeg2));
  // Clamp the move to what both texts hold; a start column before column 1 moves nothing.
  std::int64_t n = num;
  if (ibeg1 < 1 || k < 1) n = 0;
  // The columns left from the start column on: 10 characters and IBEG1 = 8 allow at most 3. The
  // next line does the same for the target. A result of 0 or less skips the move and the blank
  // fill alike.
  n = std::min<std::int64_t>(n, static_cast<std::int64_t>(strng1.size()) - ibeg1 + 1);
  n = std::min<std::int64_t>(n, static_cast<std::int64_t>(strng2.size()) - k + 1);
  if (n > 0) {
    const char* src = strng1.data() + (ibeg1 - 1);
    char* dst = strng2.data() + (k - 1);
    if (debugging(2))
      trace_chars("(' IBEG1=',I4,3X,'NUM=',I4,3X,'IEND1=',I4,3X,'STRNG1(IBEG1...IBEG1+NUM)=',50A1)",
                  {ibeg1, num, static_cast<std::int64_t>(ibeg1) + num - 1}, {src, static_cast<std::size_t>(n)}, 50);
    // One character at a time, ascending: an overlapping move to a higher
    // position repeats the leading characters, and callers rely on that.
    for (std::int64_t j = 0; j < n; ++j) dst[j] = src[j];
    if (ibeg2 >= 0) {
      // Blank the rest of the last 4-byte word written, counted from the
      // start of STRNG2, never past its end.
      const std::int64_t iend = n + k - 1;
      // Rounds the last column written up to a multiple of 4. Four characters moved to column 3
      // end at 6, so columns 7 and 8 are blanked; a move that ends at 8 blanks nothing.
      const std::int64_t nbyte = (iend + 3) / 4 * 4;
      const std::int64_t stop = std::min<std::int64_t>(nbyte, static_cast<std::int64_t>(strng2.size()));
      if (debugging(2))
        trace_fmt("(' NBYTE=',I3,3X,'IEND=',I3,3X,'NFILL=',I3)", {nbyte, iend, nbyte - iend});
      for (std::int64_t c = iend + 1; c <= stop; ++c) strng2[static_cast<std::size_t>(c - 1)] = ' ';
    }
    if (debugging(2))
      trace_chars("(' ISTRT2=',I4,3X,'NUM=',I4,3X,'IEND2=',I4,3X,'STRNG2(ISTRT2...ISTRT2+NUM)=',50A1)",
                  {k, num, k + num - 1}, {dst, static_cast<std::size_t>(n)}, 50);
  }
  if (tracing(2)) trace_fmt("(' *** EXIT SUBSTR')", {});
}

// Puts STRAD straight after the last non-blank of STROL with no separator; leading blanks of STRAD
// are kept. It is all or nothing: "AB  " takes "CD" and becomes "ABCD", but "CDE" leaves it
// unchanged with ISTAT 1. A blank STRAD changes nothing and gives ISTAT 0.
void ucncat(FixedText strol, std::string_view strad, std::int32_t& istat) {
  if (tracing(0)) trace_list({"ENTER UCNCAT"});
  istat = 0;
  const std::int32_t lstrol = ulenth(strol.view(), static_cast<std::int32_t>(strol.size()));
  const std::int32_t lstrad = ulenth(strad, static_cast<std::int32_t>(strad.size()));
  if (debugging(0)) {
    trace_list({"LSTROL=", lstrol, " STROL=", strol.view()});
    trace_list({"LSTRAD=", lstrad, " STRAD=", strad});
  }
  if (lstrad > 0) {
    if (static_cast<std::size_t>(lstrol) + static_cast<std::size_t>(lstrad) > strol.size()) {
      istat = 1;
    } else {
      std::copy_n(strad.data(), lstrad, strol.data() + lstrol);
      if (debugging(0)) trace_list({"IBEG=", lstrol + 1, " IEND=", lstrol + lstrad, " STROL=", strol.view()});
    }
  }
  if (tracing(0)) trace_list({"EXIT UCNCAT -", " ISTAT=", istat});
}

// Columns after NREPET keep their contents, and a count of 0 or less writes nothing.
void urepet(char ch, FixedText string, std::int32_t nrepet) {
  if (tracing(1)) trace_fmt("(' *** ENTER UREPET - CHAR=',A1,3X,'NREPET=',I4)", {std::string_view(&ch, 1), nrepet});
  const std::int32_t n = clamp_count(nrepet, string.size());
  for (std::int32_t i = 0; i < n; ++i) string[static_cast<std::size_t>(i)] = ch;
  if (tracing(1)) trace_fmt("(' *** EXIT UREPET')", {});
}

// STRNG2 is an array of NREPET elements lying end to end, each ELEM_LEN characters long. No total
// size is passed, so the caller must provide NREPET * ELEM_LEN characters.
void urepet2(std::string_view strng1, char* strng2, std::size_t elem_len, std::int32_t nrepet) {
  if (tracing(1)) trace_list({"ENTER UREPET2 - ", "STRNG1=", strng1, " NREPET=", nrepet});
  for (std::int32_t i = 0; i < nrepet; ++i) assign_blank_padded(strng2 + static_cast<std::size_t>(i) * elem_len, elem_len, strng1);
  if (tracing(1)) trace_list({"EXIT UREPET2"});
}

void uchnge(FixedText string, char chrold, char chrnew, std::int32_t length) {
  if (tracing(0))
    trace_fmt("(' *** ENTER UCHNGE : CHROLD=',A1,3X,'CHRNEW=',A1,3X,'LENGTH=',I4)",
              {std::string_view(&chrold, 1), std::string_view(&chrnew, 1), length});
  const std::int32_t n = clamp_count(length, string.size());
  for (std::int32_t i = 0; i < n; ++i)
    if (string[static_cast<std::size_t>(i)] == chrold) string[static_cast<std::size_t>(i)] = chrnew;
  if (tracing(0)) trace_fmt("(' *** EXIT UCHNGE')", {});
}

// Shifts the first NCHAR columns left in place and sets LCHAR to the column of the last non-blank:
// "  AB " becomes "AB   " with LCHAR 2. Columns after NCHAR are not touched.
void uleftc(FixedText string, std::int32_t nchar, std::int32_t& lchar) {
  if (tracing(1)) trace_fmt("(' *** ENTER ULEFTC - NCHAR=',I2)", {nchar});
  const std::int32_t n = clamp_count(nchar, string.size());
  // A negative count comes back in LCHAR as it is. A count of 0 takes neither branch and leaves
  // LCHAR as the caller had it.
  if (n < 0) {
    lchar = n;
  } else if (n > 0) {
    std::string_view s = string.view().substr(0, static_cast<std::size_t>(n));
    const std::size_t f = s.find_first_not_of(' ');
    if (f == std::string_view::npos) {
      // An all-blank field reports its full width, not 0, so LCHAR alone does not show that there
      // is text.
      lchar = n;
    } else {
      if (f > 0) {
        const std::size_t len = static_cast<std::size_t>(n) - f;
        // Ascending order is needed here: the target lies below the source, so each character is
        // read before it is overwritten. The second loop blanks the f columns left free at the
        // end.
        for (std::size_t j = 0; j < len; ++j) string[j] = string[j + f];
        for (std::size_t j = len; j < static_cast<std::size_t>(n); ++j) string[j] = ' ';
      }
      std::int32_t l = n;
      while (l > 0 && string.col(static_cast<std::size_t>(l)) == ' ') --l;
      lchar = l;
    }
  }
  if (tracing(1)) {
    // With n = 0 LCHAR was never set, so 0 is shown in its place; a negative LCHAR must not become
    // a length.
    std::int32_t shown = n == 0 ? 0 : std::max(0, lchar);
    trace_chars("(' *** EXIT ULEFTC - LCHAR=',I2,3X,'STRING=',100A1)",
                {n == 0 ? std::int32_t{0} : lchar}, string.view().substr(0, static_cast<std::size_t>(shown)), 100);
  }
}

// Shifts the first NCHAR columns right in place, with LBEGIN as the column where the text now
// starts, or 0 for a blank field. A count of 0 or less leaves both STRING and LBEGIN alone.
void urghtc(FixedText string, std::int32_t nchar, std::int32_t& lbegin) {
  const std::int32_t n = std::max(0, clamp_count(nchar, string.size()));
  // A view of the characters of STRING itself, not a copy: the ubegin call after the shift and the
  // exit line rely on seeing the moved text through it.
  const std::string_view s = string.view().substr(0, static_cast<std::size_t>(n));
  if (tracing(0)) trace_chars("(' ENTER URGHTC - NCHAR=',I2,' STRING=',100A1)", {nchar}, s, 100);
  if (n > 0) {
    // The last column is already filled, so nothing moves and only the start is looked up.
    if (string.col(static_cast<std::size_t>(n)) != ' ') {
      lbegin = ubegin(s, n);
    } else if (all_blank(s)) {
      lbegin = 0;
    } else {
      const std::int32_t iend = ulenth(s, n);
      // "AB CD   " with n = 8 ends at column 5, so it moves 3 columns and LBEGIN becomes 4. The
      // columns freed on the left are blanked only after the move, since they still hold source
      // characters until then.
      const std::int32_t shift = n - iend;
      // From the last character down to the first: the target lies higher.
      for (std::int32_t c = iend; c >= 1; --c) string.col(static_cast<std::size_t>(c + shift)) = string.col(static_cast<std::size_t>(c));
      if (debugging(0)) trace_list({"IPUT=", shift + 1, " IEND=", shift});
      for (std::int32_t c = 1; c <= shift; ++c) {
        string.col(static_cast<std::size_t>(c)) = ' ';
        if (debugging(0)) trace_list({"I=", c, " IEND=", c});
      }
      lbegin = ubegin(s, n);
    }
  }
  if (tracing(0))
    trace_chars("(' EXIT URGHTC - LBEGIN=',I2,' STRING=',100A1)", {n > 0 ? lbegin : std::int32_t{0}}, s, 100);
}

// Changes only A to Z, relying on the letters having consecutive codes as in ASCII. ISTAT is 0 on
// every call.
void ucp2lc(std::string_view strold, FixedText strnew, std::int32_t& istat) {
  if (tracing(0)) trace_list({"ENTER UCP2LC"});
  istat = 0;
  strnew.assign(strold);
  // Limits the case change to characters that came from STROLD; anything beyond them in STRNEW
  // needs none.
  const std::size_t n = std::min(strold.size(), strnew.size());
  for (std::size_t i = 0; i < n; ++i)
    if (strnew[i] >= 'A' && strnew[i] <= 'Z') strnew[i] = static_cast<char>(strnew[i] - 'A' + 'a');
  if (tracing(0)) trace_list({"EXIT UCP2LC"});
}

namespace {
// The line udnxwd walks through, shared by all its callers; IX = 81 means used up.
constexpr std::int32_t kLinMxp = 81;
// One line for the whole process, not one per input unit: callers that alternate between units
// take words from the same line, and calls from several threads would need a lock around udnxwd.
char lin[80] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ',
                ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ',
                ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ',
                ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
// The 1-based column where the next word is looked for. It starts as used up, so the first call
// reads a line unless CTL is 'Q'.
std::int32_t ix = kLinMxp;
}  // namespace

// Hands out the blank-separated words of an input line one per call and reads a new line when the
// old one is used up. CTL 'N' drops what is left and reads at once; 'Q' never reads, so it gives a
// blank word once the line is used up.
void udnxwd(std::string_view ctl, std::int32_t lp, std::int32_t icd, std::string_view comn, FixedText word) {
  const char c = ctl.empty() ? ' ' : ctl[0];
  if (c == 'N') ix = kLinMxp;
  if (ix == kLinMxp && c != 'Q') {
    char prompt[80];
    assign_blank_padded(prompt, sizeof prompt, comn);
    // A negative LP or a blank COMN suppresses the prompt as well as the spacing line after the
    // read.
    const bool ask = lp >= 0 && !all_blank({prompt, sizeof prompt});
    if (ask) uio::write(lp, "(/A)", {std::string_view(prompt, sizeof prompt)}, uio::kAll);
    // Cleared first so that nothing of the previous line can show through. If the read fails or
    // ICD is negative, IX stays 81, the call returns a blank word and the next one tries to read
    // again.
    std::fill(std::begin(lin), std::end(lin), ' ');
    if (icd >= 0 && uio::read(icd, "(A)", {uio::Ref(std::span<char>(lin))}, uio::kAll) == uio::kOk) ix = 1;
    if (ask) uio::write(lp, "(/)", {}, uio::kAll);
  }
  std::string_view line(lin, sizeof lin);
  // IX = 81 gives 80, which is past the line, and so falls into the blank-word case below.
  const std::size_t from = static_cast<std::size_t>(ix - 1);
  std::size_t ibeg = from < line.size() ? line.find_first_not_of(' ', from) : std::string_view::npos;
  // A blank input line costs the caller one blank word; the next call then reads a new line.
  if (ibeg == std::string_view::npos) {
    ix = kLinMxp;
    word.fill(' ');
    return;
  }
  std::size_t blank = line.find(' ', ibeg);
  std::size_t iend = blank == std::string_view::npos ? line.size() : blank;  // one past the word
  std::size_t next = blank == std::string_view::npos ? std::string_view::npos : line.find_first_not_of(' ', blank);
  // Moves on to the start of the next word rather than to the blank, so trailing blanks mark the
  // line as used up at once and yield no extra blank word. For "GO  ON" IX becomes 5 after "GO"
  // and 81 after "ON".
  ix = next == std::string_view::npos ? kLinMxp : static_cast<std::int32_t>(next + 1);
  word.assign(line.substr(ibeg, iend - ibeg));
}

}  // namespace volmar::cardio

// ---- Fortran entries ----------------------------------------------------------
using volmar::FixedText;
using volmar::cardio::char_extent;

namespace {
// COUNT is the last column the call means to use, given for texts whose declared length may not
// tell their real size; char_extent settles the extent from both.
std::string_view in_text(const char* p, std::size_t len, std::int64_t count = 0) {
  return {p, char_extent(len, count)};
}
FixedText out_text(char* p, std::size_t len, std::int64_t count = 0) { return {p, char_extent(len, count)}; }
}  // namespace

extern "C" {

// As in the other entries, arguments come by address, and the lengths of the character arguments
// follow at the end by value, in the order of those arguments.
void ubegin_(const char* strng, const int32_t* lstrng, int32_t* lbegin, size_t strng_len) {
  *lbegin = volmar::cardio::ubegin(in_text(strng, strng_len, *lstrng), *lstrng);
}

void uckcmt_(const char* string, const char* check, int32_t* iretrn, size_t string_len, size_t check_len) {
  *iretrn = volmar::cardio::uckcmt({string, string_len}, {check, check_len});
}

void uindex_(const char* str1, const int32_t* lstr1, const char* str2, const int32_t* lstr2, int32_t* ipos,
             size_t str1_len, size_t str2_len) {
  *ipos = volmar::cardio::uindex(in_text(str1, str1_len, *lstr1), *lstr1, in_text(str2, str2_len, *lstr2), *lstr2);
}

void uindxc_(const char* str1, const int32_t* lstr1, const char* str2, const int32_t* lstr2, const char* chktyp,
             int32_t* iretrn, size_t str1_len, size_t str2_len, size_t chktyp_len) {
  *iretrn = volmar::cardio::uindxc(in_text(str1, str1_len, *lstr1), *lstr1, in_text(str2, str2_len, *lstr2), *lstr2,
                                   {chktyp, chktyp_len});
}

void uscan_(const char* strng, const int32_t* mstrng, const char* dlim, const int32_t* mdlim, const int32_t* nscan,
            char* word, const int32_t* mword, int32_t* lword, int32_t* istat, size_t strng_len, size_t dlim_len,
            size_t word_len) {
  // The declared lengths go in whole: uscan clamps the counts to them itself, and a text delimiter
  // is compared over all of DLIM.
  volmar::cardio::uscan({strng, strng_len}, *mstrng, {dlim, dlim_len}, *mdlim, *nscan, {word, word_len}, *mword,
                        *lword, *istat);
}

void uscan2_(const char* strng, const char* dlim, const int32_t* nscan, char* word, int32_t* lword, int32_t* istat,
             size_t strng_len, size_t dlim_len, size_t word_len) {
  volmar::cardio::uscan2({strng, strng_len}, {dlim, dlim_len}, *nscan, {word, word_len}, *lword, *istat);
}

void substr_(const char* strng1, const int32_t* ibeg1, const int32_t* num, char* strng2, const int32_t* ibeg2,
             size_t strng1_len, size_t strng2_len) {
  // A one-character array carries no size: it takes the move and, unless
  // IBEG2 < 0, the fill to the next word boundary on trust.
  const std::int64_t n = *num;
  // Last target column, in 64 bits. The extent below must use the same rounding to 4 as the fill
  // in substr: IBEG2 = 3 and NUM = 4 need 8 characters, IBEG2 = -3 only 6.
  const std::int64_t iend2 = std::abs(static_cast<std::int64_t>(*ibeg2)) + n - 1;
  volmar::cardio::substr(in_text(strng1, strng1_len, static_cast<std::int64_t>(*ibeg1) + n - 1), *ibeg1, *num,
                         out_text(strng2, strng2_len, *ibeg2 >= 0 ? (iend2 + 3) / 4 * 4 : iend2), *ibeg2);
}

void ucncat_(char* strol, const char* strad, int32_t* istat, size_t strol_len, size_t strad_len) {
  volmar::cardio::ucncat({strol, strol_len}, {strad, strad_len}, *istat);
}

void urepet_(const char* chr, char* string, const int32_t* nrepet, size_t chr_len, size_t string_len) {
  // A character argument of length zero has no first character to read, so a blank stands in for
  // it.
  volmar::cardio::urepet(chr_len ? chr[0] : ' ', out_text(string, string_len, *nrepet), *nrepet);
}

void urepet2_(const char* strng1, char* strng2, const int32_t* nrepet, size_t strng1_len, size_t strng2_len) {
  // For a character array the length passed is that of one element, which is just the stride
  // urepet2 needs.
  volmar::cardio::urepet2({strng1, strng1_len}, strng2, strng2_len, *nrepet);
}

void uchnge_(char* string, const char* chrold, const char* chrnew, const int32_t* length, size_t string_len,
             size_t chrold_len, size_t chrnew_len) {
  volmar::cardio::uchnge(out_text(string, string_len, *length), chrold_len ? chrold[0] : ' ',
                         chrnew_len ? chrnew[0] : ' ', *length);
}

void uleftc_(char* string, const int32_t* nchar, int32_t* lchar, size_t string_len) {
  volmar::cardio::uleftc(out_text(string, string_len, *nchar), *nchar, *lchar);
}

void urghtc_(char* string, const int32_t* nchar, int32_t* lbegin, size_t string_len) {
  volmar::cardio::urghtc(out_text(string, string_len, *nchar), *nchar, *lbegin);
}

void ucp2lc_(const char* strold, char* strnew, int32_t* istat, size_t strold_len, size_t strnew_len) {
  volmar::cardio::ucp2lc({strold, strold_len}, {strnew, strnew_len}, *istat);
}

void udnxwd_(const char* ctl, const int32_t* lp, const int32_t* icd, const char* comn, char* word, size_t ctl_len,
             size_t comn_len, size_t word_len) {
  // Uses the same stored line as direct callers of udnxwd, so both kinds of caller draw words from
  // one sequence.
  volmar::cardio::udnxwd({ctl, ctl_len}, *lp, *icd, {comn, comn_len}, {word, word_len});
}

}  // extern "C"
