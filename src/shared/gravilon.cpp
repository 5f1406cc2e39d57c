// gravilon: the interactive record viewer and patcher of the forecast
// database files. Prompts and messages go to LP, answers come from ICD one
// line each; listings go to LP and, when ICDPUN is another unit, a copy there.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>

#include "files/datasets.hpp"
#include "files/directories.hpp"
#include "files/units.hpp"
#include "frame/errors.hpp"
#include "frame/identity.hpp"
#include "frame/pages.hpp"
#include "platform/uio.hpp"
#include "shared/viewer.hpp"
#include "volmar/fixed_text.hpp"
#include "volmar/records.h"
#include "volmar/viewer.h"

namespace volmar::shared {
namespace {

namespace vf = volmar::files;

// Runs a question-and-answer session that shows and patches records of a direct-access file.
// gravilon sets up one Viewer and loops: choose_file opens a file, then main_menu takes options
// until another file or the end is asked for. Choosing a word size leads through options to
// records, which reads one record at a time into the shared buffer and passes it to print_words or
// record_menu. Changes touch that buffer alone until write_record sends it back. The steps share
// their state through the Viewer's fields, so a file must be open and a word size chosen before
// any record is handled.
constexpr std::int32_t kCalibrationWords = 31;  // one logical record of a calibration dataset

struct Viewer {
  std::int32_t lp = 0, icd = 0, copy = 0;  // copy 0: none
  // The file.
  std::string answered;  // file name as answered (blank for a unit number)
  std::string path;
  std::int32_t unit = 0, record_bytes = 0;
  // One buffer, seen as 4-byte, 2-byte or 1-byte words.
  alignas(4) std::array<std::int32_t, kViewerBuffer / 4> buffer{};
  // words is the record length divided by size, so main_menu sets both together. A 496-byte record
  // has 124 words of 4 bytes, 248 of 2 or 496 of 1.
  std::int32_t size = 4, words = 0, layout = 1, type = 1;
  bool print_only = false;
  std::int32_t first = 0, last = 0;  // default word range, 0 when not set
  bool calibration = false;
  std::int32_t rec = 0;
  bool changed = false;

  // Only the part of the buffer that belongs to the record. first() needs record_bytes to be
  // within the buffer, which choose_file makes sure of by refusing longer records.
  std::span<std::byte> bytes() { return std::as_writable_bytes(std::span(buffer)).first(record_bytes); }
  // Logical records of a calibration block: the block is read as one record.
  std::int32_t per_block() const { return record_bytes / 4 / kCalibrationWords; }

  void say(std::string_view fmt, std::initializer_list<uio::Val> items = {}) const { uio::write(lp, fmt, items); }
  // n starts at 0, so if the read leaves it alone the answer counts as 0.
  std::int32_t number() const {
    std::int32_t n = 0;
    uio::read_list(icd, {n});
    return n;
  }
  void two_numbers(std::int32_t& a, std::int32_t& b) const {
    a = b = 0;
    uio::read_list(icd, {a, b});
  }
  // The result is always 80 characters, blank-filled, so callers can look at its first character
  // without testing for an empty answer.
  std::string text() const {
    std::array<char, 80> t;
    t.fill(' ');
    uio::read(icd, "(A)", {uio::Ref(std::span<char>(t))});
    return std::string(t.data(), t.size());
  }

  bool choose_file();
  void main_menu();
  void options();
  void records();
  void print_words();
  bool change_words();
  void record_menu();
  void listing(std::int32_t from, std::int32_t to);
  void default_listing();
  void write_record();
  [[noreturn]] void end();
};

// Exact comparison: the words count in all capitals or all small letters, and "Quit" is taken as a
// file name.
bool is_quit(std::string_view w) {
  for (const char* q : {"QUIT", "quit", "END", "end", "Q", "q"})
    if (w == q) return true;
  return false;
}

// Returns a view into the caller's characters, valid only while those live.
std::string_view trimmed(std::string_view s) {
  const auto e = s.find_last_not_of(' ');
  return e == std::string_view::npos ? std::string_view{} : s.substr(0, e + 1);
}

// Steps 4 to 6: a file to work on; false when the answer ends the program.
bool Viewer::choose_file() {
  for (;;) {
    std::array<char, 32> filnam;
    std::array<char, 4> key;
    std::int32_t frun = 0;
    vf::upfnin(icd, lp, FixedText(filnam), frun, FixedText(key));
    const std::string_view name = trimmed({filnam.data(), filnam.size()});
    // The words that end the program are looked for only when no unit number was given.
    if (frun == 0 && is_quit(name)) return false;
    std::array<char, 128> newnam;
    newnam.fill(' ');
    std::int32_t newun = 0, rcln = 0, bksz = 0, ic = 0;
    vf::upfncu({key.data(), key.size()}, {filnam.data(), filnam.size()}, frun, FixedText(newnam), newun, rcln, bksz,
               ic);
    const std::string_view found = trimmed({newnam.data(), newnam.size()});
    // A failed lookup, or one that yields neither a name nor a unit, starts the questions again.
    if (ic != 0 || (found.empty() && newun == 0)) continue;
    say("(' File to be accessed is: ',A,' on unit:',I3/)", {found, newun});
    std::int32_t lrecl = 0, istat = 0;
    vf::udopen(newun, 6, FixedText(newnam), lrecl, istat);
    // A record the buffer cannot hold is refused like a file that cannot be opened.
    if (istat != 0 || lrecl <= 0 || lrecl > kViewerBuffer / 4) {
      say("('  WARNING, Cannot open desired file')");
      continue;
    }
    // name and found are views into arrays of this loop pass, so they are copied into the Viewer's
    // own strings before returning. The default word range and the calibration option are not
    // reset and carry over to the new file.
    answered = name;
    path = found;
    unit = newun;
    record_bytes = lrecl * 4;
    return true;
  }
}

// Step 7, until a new file is asked for.
void Viewer::main_menu() {
  for (;;) {
    say("(' ENTER  0 TO END EXECUTION,' /                              7X,' 1 FOR I*1, ',                      "
        "                             '2 FOR I*2, ',                                                    '4 FOR I*4 "
        "RECORDS,' /                                         7X,'-1 FOR NEW INPUT UNIT,' /                         "
        "            7X,'-2 FOR NEW DATASET ON SAME VOLUME,' /                         7X,'-3 TO SPECIFY DEFAULT WORD "
        "RANGE,' /                          7X,'-4 IF PROCESSING VOLMAR CALIBRATION DATASET,' /               7X,'-5 "
        "TO RESET OPTIONS, OR' /                                    7X,'-6 TO PRINT DATASET NAME AND ATTRIBUTES')");
    const std::int32_t n = number();
    switch (n) {
      case 0: end();
      case -1: return;
      case -2:
        say("(/'  On the PRIME, need to re-execute GRAVILON with new',           ' file level.'/)");
        break;
      case -3:
        say("(' ENTER NUMBER OF FIRST AND LAST WORDS TO BE PRINTED')");
        two_numbers(first, last);
        say("(' *** NOTE - DEFAULT WORD RANGE FOR PRINTING IS ',I5,        ' THRU ',I5,'.')", {first, last});
        break;
      case -4:
        calibration = true;
        say("(' *** NOTE - VOLMAR CALIBRATION DATASET OPTION SET.')");
        break;
      case -5:
        first = last = 0;
        calibration = false;
        say("(' *** NOTE - VOLMAR CALIBRATION DATASET AND ',               'FIRST AND LAST WORDS TO BE PROCESSED "
            "OPTIONS RESET.')");
        break;
      case -6: {
        // Whole records in the file as it is now (0 when it is not there yet).
        const std::int64_t size = vf::upfsiz(path, static_cast<std::int32_t>(path.size()));
        // The division drops an incomplete last record, and record_bytes cannot be 0 because
        // choose_file refuses such files. A file of 4960 bytes with 496-byte records has 10; with
        // the calibration option, at 4 logical records to a block, 40 are reported.
        std::int64_t count = size / record_bytes;
        if (calibration) count *= per_block();
        say("('  File to be accessed is:  ',A,'   on unit:',I4/)", {answered, unit});
        say("(' *** NOTE - NUMBER OF LOGICAL RECORDS IN DATASET IS ',      I6,'.')",
            {static_cast<std::int32_t>(std::min<std::int64_t>(count, INT32_MAX))});
        break;
      }
      case 1:
      case 2:
      case 4:
        size = n;
        words = record_bytes / size;
        options();
        records();
        break;
      default: break;  // not an answer of the menu: the menu again
    }
  }
}

// Steps 8 to 10.
void Viewer::options() {
  say("(' ENTER 1 FOR PRINT IN I5 OR F5, 2 FOR I10 OR F10')");
  // The layout is taken as entered, whereas the data type below is asked for until it is 1 to 5,
  // because the later steps choose their input form by it.
  layout = number();
  do {
    say("(' ENTER 1 FOR INTEGER,' /                                    7X,'2 FOR INTEGER OR CHARACTER ',        "
        "                            '(ENTER CHARACTER DATA IN QUOTES),' /                          7X,'3 FOR REAL, "
        "OR' /                                             7X,'4 FOR REAL OR CHARACTER ',                           "
        "            '(ENTER CHARACTER DATA IN QUOTES)' /                           7X,'5 FOR INTEGER AND REAL')");
    type = number();
  } while (type < 1 || type > 5);
}

void Viewer::listing(std::int32_t from, std::int32_t to) {
  // The lower end is corrected here, but both callers must have cut the upper end to the record's
  // word count already.
  if (to < 1) return;  // nothing of the record in the range
  from = std::max(from, 1);
  const std::span<const std::byte> b = bytes();
  prtval(lp, rec, type, layout, size, b, b, from, to);
  if (copy > 0) prtval(copy, rec, type, layout, size, b, b, from, to);
}

// The default range, cut to the record without the warnings.
void Viewer::default_listing() {
  listing(first > 0 ? first : 1, std::min(last > 0 ? last : words, words));
}

// Steps 11 to 14.
void Viewer::records() {
  for (;;) {
    // Step 10: data type 5 has no form for a new value, so it only prints.
    say("(' ENTER ''PRINT'' TO ONLY PRINT RECORDS ',                   'OR <RETURN> TO CHANGE RECORDS')");
    say("(' ?')");
    print_only = text().starts_with("PRIN") || type == 5;
    // The inner loop asks for records with the same print choice. It is left by 0, back to the
    // main menu, or by -2, which asks the print question again.
    for (bool again = true; again;) {
      say("(' ENTER  0 TO END,' /                                        7X,'-1 TO CLOSE FILE,' /                  "
          "                        7X,'-2 TO CHANGE PRINT OPTION, OR' /                              7X,'RECORD "
          "NUMBER')");
      std::int32_t n = number();
      if (n == 0) return;
      if (n == -1) {
        vf::uclosl();
        say("(' UNIT ',I3,' SUCCESSFULLY CLOSED')", {unit});
        continue;
      }
      if (n == -2) break;
      rec = n;
      if (calibration) {
        const std::int32_t p = per_block();
        // Zero when the record is shorter than one logical record of 31 words, that is 124 bytes.
        // It must be caught before the division below.
        if (p == 0) {
          say("(' *** ERROR - RECORD LENGTH OF ',I5,' BYTES IS TOO SMALL FOR A CALIBRATION DATASET.')",
              {record_bytes});
          continue;
        }
        // Turns a logical record number into a block and a word range. With 4 logical records to a
        // block, number 6 gives block (6 + 3) / 4 = 2 and words (6 - 1 - 4) * 31 + 1 = 32 to 62.
        // The 64-bit sum cannot overflow for a large answer. The range replaces the one set from
        // the main menu.
        const std::int64_t block = (std::int64_t{n} + p - 1) / p;
        first = static_cast<std::int32_t>((n - 1 - (block - 1) * p) * kCalibrationWords + 1);
        last = first + kCalibrationWords - 1;
        rec = block == 0 ? 1 : static_cast<std::int32_t>(block);
        say("(' *** NOTE - RECORD NUMBER SET TO ',I6,'.')", {rec});
        say("(' *** NOTE - DEFAULT WORD RANGE FOR PRINTING IS ',I5,        ' THRU ',I5,'.')", {first, last});
      }
      const std::int32_t st = vf::ureadt(unit, rec, buffer);
      if (st != 0) {
        say("('0*** ERROR - DAIO READ ERROR : IERR=',I6)", {st});
        say("(' OKAY TO CONTINUE (<RETURN> FOR NO)')");
        // Only a capital Y goes on after a read error, and the next step then works on whatever
        // the buffer holds.
        if (text()[0] != 'Y') continue;
      } else {
        say("(' RECORD ',I6,' SUCCESSFULLY READ FROM UNIT ',I3)", {rec, unit});
      }
      if (print_only)
        print_words();
      else
        record_menu();
    }
  }
}

// Steps 15 to 17.
void Viewer::print_words() {
  for (;;) {
    say("(' ENTER FIRST AND LAST WORD POSITION, ',                     '''-1 0'' FOR ALL OR ',                     "
        "                      '''0 0'' TO END PRINTING')");
    std::int32_t from = 0, to = 0;
    two_numbers(from, to);
    // Only the first number ends the dialogue. An answer of "5 0" goes on: the first word is
    // lowered to 0, and listing prints nothing because the last word is below 1.
    if (from == 0) return;
    // Any negative first number selects the default range and makes the second number irrelevant.
    if (from < 0) {
      from = first > 0 ? first : 1;
      to = last > 0 ? last : words;
    }
    if (from > to) {
      say("('0*** WARNING - FIRST WORD TO BE PROCESSED (',I4,            ') EXCEEDS LAST WORD TO BE PROCESSED (',I4, "
          "                      '). FIRST WORD SET TO ',I4,'.')",
          {from, to, to});
      from = to;
    }
    if (to > words) {
      say("('0*** WARNING - LAST WORD TO BE PROCESSED (',I4,             ') EXCEEDS MAXIMUM WORDS IN RECORD (',I4,   "
          "                      '). LAST WORD SET TO ',I4,'.')",
          {to, words, words});
      to = words;
    }
    listing(from, to);
  }
}

// Steps 18 to 21; then the record menu decides. True when a word was changed.
bool Viewer::change_words() {
  for (;;) {
    say("(' ENTER WORD POSITION AND NEW VALUE, ' /                     7X,'''-1 0'' TO PRINT OR ' /                "
        "                      7X,'''0 0'' TO END CHANGES')");
    std::string line;
    uio::read_record_text(icd, line);
    std::int32_t p = 0;
    std::int32_t ivalue = 0;
    float rvalue = 0;
    std::string quoted;
    bool is_text = false;
    const bool text_allowed = type == 2 || type == 4;
    // For the types that allow text, a quote decides the form of the answer: "5 'AB'" gives
    // position 5 and the text AB. Without a quote, type 2 reads an integer and type 4 a real.
    const auto quote = line.find('\'');
    int st = 0;
    if (text_allowed && quote != std::string::npos) {
      st = uio::read_list_from(std::string_view(line).substr(0, quote), {p});
      // If the closing quote is absent, the rest of the line is the text.
      const auto close = line.find('\'', quote + 1);
      quoted = line.substr(quote + 1, close == std::string::npos ? std::string::npos : close - quote - 1);
      is_text = true;
    } else if (type == 1 || type == 2) {
      st = uio::read_list_from(line, {p, ivalue});
    } else {
      st = uio::read_list_from(line, {p, rvalue});
    }
    if (st > 0) uio::input_failure(icd, st);
    // changed also covers earlier rounds on the same record, since only record_menu clears it.
    if (p == 0) return changed;
    if (p < 0) {
      default_listing();
      continue;
    }
    // With a default range set, positions count from its first word: when first is 32, position 2
    // means word 33. The 64-bit type keeps a large answer from overflowing before it is checked.
    const std::int64_t w = first > 0 ? std::int64_t{p} + first - 1 : p;
    const bool real = !is_text && (type == 3 || type == 4);
    // Nothing outside the record is touched: the word, or the real's four bytes, must lie in it.
    const std::int64_t end_byte = real ? (w - 1) * size + 4 : w * size;
    // Both tests are needed. In a record of 124 4-byte words with first at 32, position 100 passes
    // the first test, but word 131 ends at byte 524, beyond the 496 of the record.
    if (p > words || end_byte > record_bytes) {
      say("(' *** ERROR - INVALID WORD POSITION. LRECL IS ',I5,'.')", {record_bytes});
      continue;
    }
    std::byte* at = bytes().data() + (w - 1) * size;
    if (real) {
      putval_(&rvalue, at);
    } else if (is_text) {
      // One answer fills one word: with 4-byte words "ABCDE" is cut to "ABCD" and "AB" is padded
      // with blanks.
      std::string word = quoted.substr(0, static_cast<std::size_t>(size));
      word.resize(static_cast<std::size_t>(size), ' ');
      std::memcpy(at, word.data(), word.size());
    } else if (size == 4) {
      std::memcpy(at, &ivalue, 4);
    } else if (size == 2) {
      // A value too large for the word wraps without a message: 70000 is stored as 4464 here, and
      // 300 as 44 in a 1-byte word.
      const auto v = static_cast<std::int16_t>(ivalue);  // the low 16 bits
      std::memcpy(at, &v, 2);
    } else {
      const auto v = static_cast<std::int8_t>(ivalue);  // the low 8 bits
      std::memcpy(at, &v, 1);
    }
    changed = true;
  }
}

void Viewer::write_record() {
  // rec is the number that was read, which under the calibration option is the block, so its other
  // logical records go back along with the changed one. A failed write is only reported;
  // record_menu returns to the record question either way.
  const std::int32_t st = vf::uwritt(unit, rec, buffer);
  if (st != 0)
    say("('0*** ERROR - DAIO WRITE ERROR : IERR=',I6)", {st});
  else
    say("(' RECORD ',I6,' SUCCESSFULLY WRITTEN TO UNIT ',I3)", {rec, unit});
}

// Step 22, after the change dialogue of step 18.
void Viewer::record_menu() {
  // Cleared here and not in change_words, so that answer 2 can reopen the dialogue without
  // forgetting earlier changes.
  changed = false;
  change_words();
  for (;;) {
    say("(' ENTER  0 FOR NEW RECORD, ' /                               7X,'-1 TO PRINT, ' /                        "
        "                      7X,' 1 TO WRITE RECORD OR,' /                                     7X,' 2 FOR SAME "
        "RECORD')");
    const std::int32_t k = number();
    if (k < 0) {
      default_listing();
      continue;
    }
    if (k == 1) {
      write_record();
      return;
    }
    if (k == 2) {  // the same record again; its changes, and that there are some, are kept
      change_words();
      continue;
    }
    // Any other answer, not just 0, leaves the record. Unwritten changes bring one more question,
    // since the next read replaces the buffer.
    if (changed) {
      say("('0*** WARNING - RECORD WAS CHANGED BUT WAS NOT WRITTEN.' /   ' ENTER 0 TO CONTINUE OR ' /              "
          "                        7X,'1 TO WRITE RECORD')");
      if (number() != 0) write_record();
    }
    return;
  }
}

// Step 23.
void Viewer::end() {
  vf::uclosl();
  // The closing message must go out before the loop below closes the units it is written to.
  say("('0- PROCESSING COMPLETED -')");
  if (copy > 0) uio::write(copy, "('0- PROCESSING COMPLETED -')");
  for (const std::int32_t u : {icd, lp, uiox_.ICDPUN}) {
    std::int32_t ic = 0;
    if (u != 1) vf::upclos(u, " ", ic);
  }
  uio::quit(0);
}

}  // namespace

void gravilon() {
  frame::argver();
  Viewer v;
  v.lp = uiox_.LP;
  v.icd = uiox_.ICD;
  // The copy is switched off when both units are the same; otherwise each listing would appear
  // twice there.
  v.copy = uiox_.ICDPUN > 0 && uiox_.ICDPUN != uiox_.LP ? uiox_.ICDPUN : 0;
  std::int32_t istat = 0;
  frame::useto1("NOPAGNUM", istat);
  frame::upage(v.lp);
  frame::useto1("NOPAGHDR", istat);
  // The loop has no exit of its own: the program ends through end(), which does not return, called
  // here or from the main menu.
  for (;;) {
    if (!v.choose_file()) v.end();
    v.main_menu();
  }
}

}  // namespace volmar::shared

extern "C" void gravilon_() { volmar::shared::gravilon(); }
