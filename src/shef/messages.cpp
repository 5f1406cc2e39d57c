// SHEF numbered messages: dispatch with counting and the error limit, the
// message lines, the summary and the version line.
#include <array>
#include <cstdint>
#include <string_view>

#include "platform/uio.hpp"
#include "shef/shef.hpp"

#ifndef VOLMAR_VERSION_LABEL
// Used only when the build defines no label of its own. A label given by the build has to be a
// string literal, since it initializes a string_view.
#define VOLMAR_VERSION_LABEL "0.0.0"
#endif

namespace volmar::shef {
namespace {

// The index is the message number, so a text added or removed in the middle would renumber those
// after it and break the sherr calls that pass fixed numbers. Entry 0 only fills the place before
// message 1, and entry 90 doubles as the answer for numbers out of range.
constexpr std::string_view kMessages[91] = {
    "",
    /*  1 */ "",
    /*  2 */ "Two digits are required in date or time group",
    /*  3 */ "An expected parameter code is missing",
    /*  4 */ "File read error while accessing data file",
    /*  5 */ "No dot in column 1 when looking for new message",
    /*  6 */ "Dot found but not in column 1 of new message",
    /*  7 */ "Unknown message type, looking for .A, .B, or .E",
    /*  8 */ "Bad char in message type format (or missing blank delimiter)",
    /*  9 */ "Last message format was different from this continuation messg",
    /* 10 */ "Last message was NOT a revision unlike this continuation messg",
    /* 11 */ "Last message had an error so cannot continue",
    /* 12 */ "No positional data or no blank before it",
    /* 13 */ "Bad character in station id",
    /* 14 */ "Station id has more than 8 characters",
    /* 15 */ "Bad number in positional data date group",
    /* 16 */ "Incorrect number in date group",
    /* 17 */ "Incorrect number in time group",
    /* 18 */ "Missing blank char in positional data",
    /* 19 */ "Bad creation date",
    /* 20 */ "Bad date code letter after the character \"D\"",
    /* 21 */ "Unknown data qualifier, data value is lost",
    /* 22 */ "Unknown data units code (need S or E)",
    /* 23 */ "Unknown duration code",
    /* 24 */ "Bad 2-digit number following duration code",
    /* 25 */ "Unknown time interval code (need Y,M,D,H,N,S,E)",
    /* 26 */ "Bad 2-digit number following time interval code",
    /* 27 */ "Bad character after \"DR\" (relative date code)",
    /* 28 */ "Bad 1- or 2-digit number in relative date code",
    /* 29 */ "Bad character in parameter code",
    /* 30 */ "Bad parameter code calls for send code",
    /* 31 */ "Trace for code other than PP, PC, PY, SD, SF, SW",
    /* 32 */ "Variable duration not defined",
    /* 33 */ "Bad character where delimiter is expected",
    /* 34 */ "Non-existent value for given type and source parameter code",
    /* 35 */ "ZULU, DR, or DI has send code QY, PY, or HY",
    /* 36 */ "Forecast data given without creation date",
    /* 37 */ "No value given after parameter code and before slash or eol",
    /* 38 */ "Explicit date for codes DRE or DIE is not the end-of-month",
    /* 39 */ "Year not in good range (1753-2199)",
    /* 40 */ "Exceeded limit of data items",
    /* 41 */ "Too many data items for given .B format",
    /* 42 */ "Not enough data items for given .B format",
    /* 43 */ "Cannot adjust forecast date to Zulu time",
    /* 44 */ "Time between 0201 & 0259 on day changing from stnd to daylight",
    /* 45 */ "No time increment specified (use DI code)",
    /* 46 */ "No \".END\" message for previous \".B\" format",
    /* 47 */ "ID requires 3 to 8 characters",
    /* 48 */ "For DST, check Apr/Mar or Oct/Nov for 1976 thru 2040 only",
    /* 49 */ "Bad character in the message",
    /* 50 */ "Missing parameter code",
    /* 51 */ "Bad value chars (or missing delimiter), data may be lost",
    /* 52 */ "Bad character in data field",
    /* 53 */ "\"?\" not accepted for missing, use \"M\" or \"+\"",
    /* 54 */ "Parameter code is too long or too short",
    /* 55 */ "Missing delimiter between data type fields",
    /* 56 */ "Missing delimiter after data type field",
    /* 57 */ "Should use \"/\" after date, time, or other D-code; before data",
    /* 58 */ "Parm codes PP and PC require decimal value",
    /* 59 */ "Abort, cannot read \"shefparm\" file correctly",
    /* 60 */ "Non-existent value for given duration parameter code",
    /* 61 */ "Non-existent value for given extremum parameter code",
    /* 62 */ "Non-existent value for given conversion factor parameter code",
    /* 63 */ "Non-existent value for given probability parameter code",
    /* 64 */ "Parameter code too short or field misinterpreted as param-code",
    /* 65 */ "Comma not allowed in data field, data value is lost",
    /* 66 */ "Date check for yr-mo-da shows bad date",
    /* 67 */ "No data on line identified with a message type format",
    /* 68 */ "An unexpected \".END\" message was encountered",
    /* 69 */ " BUMMER!!!  Maximum number of errors reached, abort message",
    /* 70 */ "Cannot output to binary lumotrev file",
    /* 71 */ "Cannot access \"PE conversion factors\" from the \"shefparm\" file",
    /* 72 */ "Cannot access \"send codes\" from the \"shefparm\" file",
    /* 73 */ "Cannot access \"duration codes\" from the \"shefparm\" file",
    /* 74 */ "Cannot access \"type/source codes\" from the \"shefparm\" file",
    /* 75 */ "Cannot access \"extremum codes\" from the \"shefparm\" file",
    /* 76 */ "Cannot access \"probability codes\" from the \"shefparm\" file",
    /* 77 */ "Cannot read \"SHEFPARM\" file!!!!!",
    /* 78 */ "Bad character in data value, data value is lost",
    /* 79 */ "Julian day should be written with 3 digits",
    /* 80 */ "Too many digits in date group!",
    /* 81 */ "Too many characters in quotes",
    /* 82 */ "Data line found before completing .B format line(s)",
    /* 83 */ "Missing slash delimiter or bad time zone code",
    /* 84 */ "Too many chars in qualifier code, data value is lost",
    /* 85 */ "Bad data qualifier, rest of format is lost",
    /* 86 */ "Retained comment found without a data value, comment is lost",
    /* 87 */ "Unexpected slash found after parameter code, before data value",
    /* 88 */ "Cannot access \"qualifier codes\" from the \"shefparm\" file",
    /* 89 */ "",
    /* 90 */ "Unknown error number given",
};

constexpr std::string_view kVersion = VOLMAR_VERSION_LABEL;
// shvern copies the label into an array of 8 characters with no bounds check of its own, so a
// longer label has to fail here at compile time.
static_assert(!kVersion.empty() && kVersion.size() <= 8, "the version label holds at most 8 characters");

// Counters of sherrk.
std::int32_t g_nwar = 0, g_nerr = 0, g_last_war = 0, g_last_err = 0;
// The error limit; 0 or less means none.
std::int32_t g_limit = 500;
bool g_dispatch_ready = false;
// The error unit of the printers, fetched on first use or on INITIALIZE.
std::int32_t g_err = -1;
// Kept apart from the unit's value because -1 is also a valid answer, meaning no error output;
// testing the value alone would ask the registry again at each message.
bool g_err_fetched = false;

// The cached unit stays in use even if put_unit changes the error stream later. A new unit takes
// effect here once sherr initializes, or sherrs or shvern gets its Initialize command. The line
// reader holds its own copy, fetched when the reader is initialized.
std::int32_t error_unit() {
  if (!g_err_fetched) {
    g_err = get_unit(Stream::Error);
    g_err_fetched = true;
  }
  return g_err;
}

}  // namespace

// Numbers outside 1 to 90 give the text of entry 90, so 0 and 91 both read "Unknown error number
// given". Numbers 1 and 89 are in range but have empty texts.
std::string_view message_text(int num) { return kMessages[num >= 1 && num <= 90 ? num : 90]; }

// One routine both updates and reads the counters, chosen by the letter. W and E add one and
// remember the number, leaving the two references alone; N returns the totals and L the last
// warning and error numbers through them. An unknown letter changes nothing.
void sherrk(char letter, int num, std::int32_t& nwar, std::int32_t& nerr) {
  switch (letter) {
    case 'W': ++g_nwar; g_last_war = num; break;
    case 'E': ++g_nerr; g_last_err = num; break;
    case 'I': g_nwar = g_nerr = g_last_war = g_last_err = 0; break;
    case 'N': nwar = g_nwar; nerr = g_nerr; break;
    case 'L': nwar = g_last_war; nerr = g_last_err; break;
    default: break;
  }
}

// Prints without counting; sherr does the counting through sherrk. With no error unit the message
// is dropped, though it has been counted by then.
void sherrm(char letter, int num) {
  const std::int32_t unit = error_unit();
  if (unit < 0) return;
  std::string_view text = trim_right(message_text(num));
  // Messages 1 and 89 are empty, and are printed as a single blank.
  if (text.empty()) text = " ";
  switch (letter) {
    // I3 right-justifies the number in three columns: warning 51 starts "  ** WARNG 51 ** ".
    case 'W': uio::write(unit, "('  ** WARNG',I3,' ** ',A)", {num, text}, uio::kAll); break;
    case 'E': uio::write(unit, "('  ** ERROR',I3,' ** ',A)", {num, text}, uio::kAll); break;
    // M prints the text without a number and without the WARNG or ERROR label; sherr uses it for
    // the notice that the error limit is reached.
    case 'M': uio::write(unit, "(1X,A)", {text}, uio::kAll); break;
    default: break;
  }
}

// The totals come from the caller, not from the counters here. The slashes in the two formats put
// a blank line before the first total and after the second.
void sherrs(SummaryCmd cmd, std::int32_t nwar, std::int32_t nerr) {
  if (cmd == SummaryCmd::Initialize) {
    g_err_fetched = false;
    return;
  }
  const std::int32_t unit = error_unit();
  if (unit < 0) return;
  uio::write(unit, "(/,'    NUMBER OF WARNINGS  ....',I8  )", {nwar}, uio::kAll);
  uio::write(unit, "(  '    NUMBER OF ERRORS  ......',I8,/)", {nerr}, uio::kAll);
}

void shvern(VersionCmd cmd, std::array<char, 8>& vern, std::int32_t& lenv) {
  switch (cmd) {
    case VersionCmd::Initialize: g_err_fetched = false; break;
    case VersionCmd::GetVersion:
      // The blanks pad a short label: "0.0.0" fills five places, leaves three blanks and sets lenv
      // to 5.
      vern.fill(' ');
      kVersion.copy(vern.data(), kVersion.size());
      lenv = static_cast<std::int32_t>(kVersion.size());
      break;
    case VersionCmd::WriteVersion:
      if (const std::int32_t unit = error_unit(); unit >= 0)
        uio::write(unit, "('    (parsing routines: ',A,')')", {kVersion}, uio::kAll);
      break;
  }
}

void sherr(char letter, int num, Scan& s) {
  std::int32_t nwar = 0, nerr = 0;
  // A first call with W or E runs this setup and then goes on to report its message. The flag is
  // set before the calls inside, so a nested report would not start the setup again.
  if (!g_dispatch_ready || letter == 'I') {
    g_dispatch_ready = true;
    sherrk('I', 0, nwar, nerr);
    // Each run fetches the error unit again, for the printers too.
    g_err_fetched = false;
    shmaxe(TableCmd::GetValue, s, g_limit);
  }
  switch (letter) {
    case 'S':
      sherrk('N', 0, nwar, nerr);
      sherrs(SummaryCmd::WriteSummary, nwar, nerr);
      // The line count belongs to the reader, so it is written there, after the two totals.
      shline(LineCmd::WriteNumLines, s);
      return;
    case 'W':
      // Once an E has abandoned the scan, further messages are neither counted nor printed until
      // the position changes, so one bad message does not set off a string of others.
      if (s.khpos == kAbandoned) return;
      sherrk('W', num, nwar, nerr);
      shline(LineCmd::WriteWarning, s);
      sherrm('W', num);
      return;
    case 'E':
    case 'A':
      if (s.khpos == kAbandoned) return;
      sherrk('E', num, nwar, nerr);
      // This has to come before the scan is changed below, because the "?" is placed from khpos.
      // The line itself is echoed only for its first message; later ones add just the marker and
      // their text.
      shline(LineCmd::WriteError, s);
      sherrm('E', num);
      // A counts and prints as an error but leaves the scan in place, so the caller can carry on:
      // shdble reports 78 this way and then skips to the next field.
      if (letter == 'E') {
        s.khar = ':';
        s.khpos = kAbandoned;
      }
      sherrk('N', 0, nwar, nerr);
      // Warnings do not count towards the limit. With a limit of 500, the 500th error prints
      // message 69 and sets the position to -1, replacing the abandoned mark; next_char_in_full
      // turns a negative position into end of input and records that the reader stopped.
      if (g_limit > 0 && nerr >= g_limit) {
        sherrm('M', 69);
        s.khar = ':';
        s.khpos = -1;
      }
      return;
    default: return;
  }
}

}  // namespace volmar::shef
