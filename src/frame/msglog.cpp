// Message log and routine trace.
#include "frame/msglog.hpp"

#include <algorithm>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "platform/os.hpp"
#include "platform/uio.hpp"
#include "volmar/msglog.h"

namespace volmar::frame {
namespace {

// Event 0 has no name; events 1 to 10 are padded to 10 characters.
const char* const MSG_DEF_EVENTS[MSG_NUMBER_EVENTS] = {"",           "LOGGING   ", "START RTN ", "FINISH RTN",
                                                      "PROGRESS  ", "PARAMETERS", "SOURCE I/O", "DATA      ",
                                                      "MISC      ", "REGRESSION", "GUI       "};
constexpr int MSG_DEF_LEVEL = 1;
const char* const MSG_DEF_SEV[MSG_NUMBER_SEV] = {"DEBUG  ", "INFO   ", "WARNING", "ERROR  "};

// Bitcodes of the trace messages.
constexpr std::int32_t kEnterBitcode = 16532;  // EVT_START_RTN + SEV_INFO + TIER_1
// log_text decodes this as event 2, severity 2, level 20. A message is written only if its level
// is at most its event's required level, so with the default of 1 the trace lines stay silent
// until event 2 (entering) or 3 (leaving) is given 20 or more.
constexpr std::int32_t kStackBitcode = 16660;  // EVT_START_RTN + SEV_WARNING + TIER_1
constexpr std::int32_t kLeaveBitcode = 24724;  // EVT_FINISH_RTN + SEV_INFO + TIER_1
constexpr int kStackWarnSize = 1000;

Messenger* GLOBAL_MSG = nullptr;
SubRoutineStack* GLOBAL_STACK = nullptr;
char timestamp_buffer[256];

}  // namespace

// ---- Messenger ------------------------------------------------------------------

Messenger::Messenger(int numevents, const char* const* eventnames, const char* filename, const int* reqdlevels) {
  if (numevents <= 0) return;  // a log without events writes nothing
  _numevents = numevents;
  _reqdlevels.assign(static_cast<std::size_t>(numevents), MSG_DEF_LEVEL);
  _eventnames.resize(static_cast<std::size_t>(numevents));
  for (int i = 0; i < numevents; ++i) {
    auto k = static_cast<std::size_t>(i);
    // Reads numevents entries from the caller's array. initmsg replaces negative levels for events
    // 0 to 10 only; a later event keeps its negative level, which blocks its messages of level 0
    // and above.
    if (reqdlevels) _reqdlevels[k] = reqdlevels[i];
    if (eventnames) {
      if (eventnames[i]) _eventnames[k] = eventnames[i];
    } else if (i < MSG_NUMBER_EVENTS) {
      _eventnames[k] = MSG_DEF_EVENTS[i];
    }
  }
  _filename = filename ? filename : "stdout";
  openFile();
}

Messenger::~Messenger() {
  // Standard output and standard error stay open.
  if (_fileptr) std::fclose(_fileptr);
}

// Can be called again: the old stream is closed first, and append mode keeps what the file already
// holds. The names "stdout" and "stderr" select the streams, so they never open a file.
void Messenger::openFile() {
  if (_fileptr) {
    std::fclose(_fileptr);
    _fileptr = nullptr;
  }
  if (_filename.empty() || _filename == "stdout") {
    _sink = Sink::Out;
  } else if (_filename == "stderr") {
    _sink = Sink::Err;
  } else if ((_fileptr = std::fopen(_filename.c_str(), "a")) != nullptr) {
    _sink = Sink::File;
  } else {
    // The log stays usable when the file cannot be opened. _filename keeps the requested name, so
    // filename() still reports it and another openFile tries it again.
    std::string w = "MESSENGER WARNING: Unable to open output file, \"" + _filename + "\".\n";
    uio::print_err(w);
    uio::print_err("MESSENGER WARNING: Defaulting to standard output.\n");
    _sink = Sink::Out;
  }
}

void Messenger::setRequiredLevel(int event, int level) {
  if (event >= 0 && event < _numevents) _reqdlevels[static_cast<std::size_t>(event)] = level;
}

void Messenger::writeMessage(int event, int severity, int level, int /*problem_status*/, int /*data_quality*/,
                             const char* message) {
  if (_numevents <= 0 || event < 0 || event >= _numevents) return;
  if (severity < 0 || severity >= MSG_NUMBER_SEV) return;
  if (_reqdlevels[static_cast<std::size_t>(event)] < level) return;
  std::string line = _eventnames[static_cast<std::size_t>(event)];
  line += ' ';
  line += MSG_DEF_SEV[severity];
  line += " >> ";
  line += message ? message : "";
  // No newline is added (the message carries its own) and nothing is flushed.
  switch (_sink) {
    case Sink::Out: uio::print_out(line); break;
    case Sink::Err: uio::print_err(line); break;
    case Sink::File: std::fwrite(line.data(), 1, line.size(), _fileptr); break;
  }
}

Messenger* global_msg() { return GLOBAL_MSG; }
SubRoutineStack* global_stack() { return GLOBAL_STACK; }

// ---- the process log --------------------------------------------------------------

void initmsg(std::int32_t& numevents, const char* const* eventnames, const char* filename,
             std::int32_t* reqdlevels) {
  // A name table would not match the replaced count, so it is dropped too. Zero is not replaced:
  // it gives a log that writes nothing, and log_in_use keeps that log because the pointer is set.
  if (numevents < 0) {
    numevents = MSG_NUMBER_EVENTS;
    eventnames = nullptr;
  }
  if (filename && !*filename) filename = nullptr;
  if (reqdlevels) {
    for (int i = 0; i < std::min<int>(numevents, MSG_NUMBER_EVENTS); ++i)
      if (reqdlevels[i] < 0) reqdlevels[i] = MSG_DEF_LEVEL;
  }
  // Beyond the 11 defaults, events without a name get an empty one and level 1.
  auto* log = new Messenger(numevents, eventnames, filename, reqdlevels);
  // The log it replaces is closed, so its file is flushed and released.
  delete GLOBAL_MSG;
  // No message may be written between the delete and this line, since log_in_use would return the
  // deleted log.
  GLOBAL_MSG = log;
}

char** breakstr(std::int32_t numstrings, std::int32_t stringlen, const char* string) {
  if (numstrings < 0 || stringlen < 0 || !string) return nullptr;
  auto** out = static_cast<char**>(std::malloc(sizeof(char*) * static_cast<std::size_t>(std::max(numstrings, 1))));
  for (std::int32_t i = 0; i < numstrings; ++i) {
    auto n = static_cast<std::size_t>(stringlen);
    out[i] = static_cast<char*>(std::malloc(n + 1));
    // Cuts by position, not at blanks or a NUL: "ABCDEF" as 2 strings of 3 gives "ABC" and "DEF".
    // The block must hold numstrings times stringlen characters.
    std::memcpy(out[i], string + static_cast<std::size_t>(i) * n, n);
    out[i][n] = '\0';
  }
  return out;
}

static void free_strings(char** strings, std::int32_t n) {
  if (!strings) return;
  for (std::int32_t i = 0; i < n; ++i) std::free(strings[i]);
  std::free(strings);
}

void initmsgc(std::int32_t& numevents, const char* eventnames, const char* filename, std::int32_t* reqdlevels,
              std::int32_t namelen) {
  if (namelen < 0) numevents = -999;
  // Kept because initmsg turns a negative numevents into 11, while free_strings needs the count
  // that breakstr was given.
  std::int32_t n = numevents;
  char** names = breakstr(n, namelen, eventnames);
  initmsg(numevents, names, filename, reqdlevels);
  free_strings(names, n);
}

void closemsg() {
  delete GLOBAL_MSG;
  // Cleared so that the next message makes a new default log through log_in_use.
  GLOBAL_MSG = nullptr;
}

// The log a first message creates: 11 default events on standard output.
static Messenger& log_in_use() {
  if (!GLOBAL_MSG) {
    std::int32_t n = -999;
    initmsg(n, nullptr, nullptr, nullptr);
  }
  return *GLOBAL_MSG;
}

static void log_text(std::int32_t bitcode, const char* text) {
  // Fetched before the bitcode is tested, so even a negative bitcode creates the log when there is
  // none.
  Messenger& log = log_in_use();
  // A negative bitcode names no event.
  if (bitcode < 0) return;
  // The fields are packed from the low end: the level below 128, three fields of two bits, then
  // the event from 8192 up. For 24724 the level is 24724 % 128 = 20, the severity 193 % 4 = 1
  // (INFO), the next two 48 % 4 = 0 and 12 % 4 = 0, and the event 24724 / 8192 = 3 (FINISH RTN).
  int level = bitcode % EVT_MOD_LEVEL;
  int severity = (bitcode / 128) % 4;
  int problem_status = (bitcode / 512) % 4;
  int data_quality = (bitcode / 2048) % 4;
  int event = (bitcode % EVT_MOD_EVT) / 8192;
  log.writeMessage(event, severity, level, problem_status, data_quality, text);
}

void vwritemsg(std::int32_t bitcode, const char* format, va_list ap) {
  char buffer[MSG_MAX_LENGTH] = "";
  if (format) std::vsnprintf(buffer, sizeof buffer, format, ap);
  log_text(bitcode, buffer);
}

void writemsg(std::int32_t bitcode, const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  vwritemsg(bitcode, format, ap);
  va_end(ap);
}

void writemsgc(std::int32_t bitcode, std::string_view message) {
  char buffer[MSG_MAX_LENGTH];
  std::size_t n = std::min<std::size_t>(message.size(), MSG_MAX_LENGTH - 1);
  std::memcpy(buffer, message.data(), n);
  buffer[n] = '\0';
  log_text(bitcode, buffer);
}

std::string format_timestamp(std::int64_t seconds, std::int64_t microseconds) {
  std::time_t t = static_cast<std::time_t>(seconds);
  std::tm tm{};
  localtime_r(&t, &tm);
  // Milliseconds in three digits, so that stamps read and sort correctly.
  char buf[sizeof timestamp_buffer];
  // Integer division cuts rather than rounds: 45678 microseconds print as ".045". microseconds
  // must be 0 to 999999 for the last field to keep three digits.
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d.%03d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>(microseconds / 1000));
  return buf;
}

const char* gettimestamp() {
  const platform::WallClock now = platform::wall_clock();
  std::string s = format_timestamp(now.seconds, now.microseconds);
  std::snprintf(timestamp_buffer, sizeof timestamp_buffer, "%s", s.c_str());
  return timestamp_buffer;
}

// ---- trace entries -------------------------------------------------------------------

SubRoutineInfo::SubRoutineInfo(const char* name, const char* version)
    : _name(name ? name : ""), _version(version ? version : ""), _timestamp(gettimestamp()) {}

int SubRoutineInfo::removeFromList() {
  if (!_next && !_prev) return 0;
  if (_prev) _prev->_next = _next;
  if (_next) _next->_prev = _prev;
  _next = _prev = nullptr;
  return 1;
}

// Both neighbours' links are kept right, also when inserting mid-list.
int SubRoutineInfo::addToListAfter(SubRoutineInfo* link) {
  // The entry's own links are overwritten, not unhooked, so it must not be in a list already. The
  // list methods do not touch _top, _bottom or _count; the stack has to keep those in step itself.
  if (!link || link == this) return 0;
  _next = link->_next;
  _prev = link;
  if (link->_next) link->_next->_prev = this;
  link->_next = this;
  return 1;
}

int SubRoutineInfo::addToListBefore(SubRoutineInfo* link) {
  if (!link || link == this) return 0;
  _prev = link->_prev;
  _next = link;
  if (link->_prev) link->_prev->_next = this;
  link->_prev = this;
  return 1;
}

int SubRoutineInfo::setName(const char* name) {
  if (!name) return 0;
  _name = name;
  return 1;
}
int SubRoutineInfo::setVersion(const char* version) {
  if (!version) return 0;
  _version = version;
  return 1;
}
int SubRoutineInfo::setTimeStamp(const char* timestamp) {
  if (!timestamp) return 0;
  _timestamp = timestamp;
  return 1;
}

// ---- the trace stack --------------------------------------------------------------

SubRoutineStack::~SubRoutineStack() {
  // The unnamed pop writes no trace line, so destroying or replacing a stack logs nothing about
  // the routines still on it.
  while (popRoutine()) {
  }
}

int SubRoutineStack::pushRoutine(const char* name, const char* version) {
  if (!name || !version || !*name) return 0;
  auto* entry = new SubRoutineInfo(name, version);
  if (_top) {
    entry->addToListAfter(_top);
  } else {
    _bottom = entry;
  }
  _top = entry;
  writemsg(kEnterBitcode, "Entering routine %s (%s) at %s.\n", entry->getName(), entry->getVersion(),
           entry->getTimeStamp());
  // Raised before the test: the 1001st entry is the first to warn, and each later push that leaves
  // more than 1000 entries warns again.
  ++_count;
  // A warning only: the push is made whatever the size.
  if (_count > kStackWarnSize) writemsg(kStackBitcode, "The stack size has become larger than %d.\n", kStackWarnSize);
  return 1;
}

int SubRoutineStack::popRoutine() {
  if (!_top) return 0;
  SubRoutineInfo* old = _top;
  // Read before removeFromList, which clears the entry's links.
  _top = old->getPrev();
  old->removeFromList();
  if (!_top) _bottom = nullptr;
  delete old;
  --_count;
  return 1;
}

// Searches from the top, so in a recursion the innermost call of that name is left. With A, B, C
// on the stack, leaving B logs one line for B and removes C and B; an unknown name removes and
// logs nothing.
int SubRoutineStack::popRoutine(const char* name) {
  if (!_top || !name) return 0;
  SubRoutineInfo* found = _top;
  while (found && std::strcmp(found->getName(), name) != 0) found = found->getPrev();
  if (!found) return 0;
  // Written while the entry still exists, since its version is needed. The time is that of
  // leaving, not the stored time of entry.
  writemsg(kLeaveBitcode, "Leaving routine %s (%s) at %s.\n", name, found->getVersion(), gettimestamp());
  // The routines entered after it leave with it, without lines of their own.
  while (_top != found) popRoutine();
  popRoutine();
  return 1;
}

void createglobalstack() {
  delete GLOBAL_STACK;
  GLOBAL_STACK = new SubRoutineStack;
}

void enterrtn(const char* name, const char* version) {
  if (!GLOBAL_STACK) createglobalstack();
  GLOBAL_STACK->pushRoutine(name, version);
}

void leavertn(const char* name) {
  if (GLOBAL_STACK) GLOBAL_STACK->popRoutine(name);
}

// ---- blank-padded entries ---------------------------------------------------------

// Copies instr into outstr, then ends it after the last non-blank of the first
// `within` columns with `tail` (column 1 when those are all blank).
static void end_text(std::string_view instr, FixedText out, std::size_t reserve, std::string_view tail) {
  out.assign(instr);
  if (out.size() == 0) return;
  if (out.size() < reserve) {  // no room for the tail: the text ends at once
    out[0] = '\0';
    return;
  }
  // Holding back the tail's columns makes sure it fits. With 8 columns and a tail of 2, the text
  // is at most 6 long; "ABC" gets its newline in column 4 and its NUL in column 5.
  std::size_t within = out.size() - reserve;
  std::size_t end = trimmed_length(std::string_view(out.data(), within));
  std::memcpy(out.data() + end, tail.data(), tail.size());
}

// The length is given because a view made from the literal alone would stop at the NUL and be
// empty. The reserve must match the tail's length.
void endzro(std::string_view instr, FixedText outstr) { end_text(instr, outstr, 1, std::string_view("\0", 1)); }

void endnlz(std::string_view instr, FixedText outstr) { end_text(instr, outstr, 2, std::string_view("\n\0", 2)); }

void initmsgf(std::int32_t evnum, std::string_view events, std::string_view filnam, std::int32_t* rqdlvs,
              std::int32_t evlen) {
  // Holds 159 characters and a NUL; longer names are cut. An all-blank name becomes empty, which
  // initmsg takes as standard output.
  char file[160];
  endzro(filnam, {file, sizeof file});
  // The names block is read only within its own length; columns beyond it are blanks.
  std::string block(events);
  if (evnum > 0 && evlen > 0) {
    // breakstr copies by position, so the block must cover every name: 3 names of 10 characters
    // need 30. Widening both factors first avoids 32-bit overflow in the product.
    std::size_t need = static_cast<std::size_t>(evnum) * static_cast<std::size_t>(evlen);
    if (block.size() < need) block.resize(need, ' ');
  }
  // evnum is this function's own copy, so a count replaced by 11 does not get back to the caller.
  initmsgc(evnum, block.c_str(), file, rqdlvs, evlen);
}

void writemsgf(std::int32_t bitcod, std::string_view line) {
  // endnlz keeps up to 1022 characters plus newline and NUL, so the cut at 1023 in writemsgc
  // cannot remove the newline.
  char text[MSG_MAX_LENGTH];
  endnlz(line, {text, sizeof text});
  writemsgc(bitcod, text);
}

void enterrtnf(std::string_view snam, std::string_view sver) {
  // Names are kept to 33 characters and versions to 69. leavertnf must use the same name size, or
  // a cut name would not match its entry.
  char name[34], version[70];
  endzro(snam, {name, sizeof name});
  endzro(sver, {version, sizeof version});
  enterrtn(name, version);
}

void leavertnf(std::string_view snam) {
  char name[34];
  endzro(snam, {name, sizeof name});
  leavertn(name);
}

}  // namespace volmar::frame

// ---- exported entries ----------------------------------------------------------------

namespace f = volmar::frame;

extern "C" {

void initmsg(int* numevents, char** eventnames, char* filename, int* reqdlevels) {
  std::int32_t n = numevents ? *numevents : -999;
  f::initmsg(n, eventnames, filename, reqdlevels);
  if (numevents) *numevents = n;
}

void initmsgc(int* numevents, char* eventnames, char* filename, int* reqdlevels, int* namelen) {
  std::int32_t n = numevents ? *numevents : -999;
  f::initmsgc(n, eventnames, filename, reqdlevels, namelen ? *namelen : -1);
  if (numevents) *numevents = n;
}

void initmsgc_(int* numevents, char* eventnames, char* filename, int* reqdlevels, int* namelen) {
  initmsgc(numevents, eventnames, filename, reqdlevels, namelen);
}

char** breakstr(int numstrings, int stringlen, const char* string) {
  return f::breakstr(numstrings, stringlen, string);
}

void closemsg(void) { f::closemsg(); }

void writemsg(int bitcode, const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  f::vwritemsg(bitcode, format, ap);
  va_end(ap);
}

void writemsgc(const int* bitcode, const char* message) { f::writemsgc(*bitcode, message ? message : ""); }
void writemsgc_(const int* bitcode, const char* message) { writemsgc(bitcode, message); }

char* gettimestamp(void) { return const_cast<char*>(f::gettimestamp()); }

void createglobalstack(void) { f::createglobalstack(); }
void enterrtn(const char* name, const char* version) { f::enterrtn(name, version); }
void enterrtn_(const char* name, const char* version) { f::enterrtn(name, version); }
void leavertn(const char* name) { f::leavertn(name); }
void leavertn_(const char* name) { f::leavertn(name); }

// EVNUM is read only: a Fortran caller may pass a constant.
void initmsgf_(const int32_t* evnum, const char* events, const char* filnam, int32_t* rqdlvs, const int32_t* evlen,
               size_t events_len, size_t filnam_len) {
  // The text lengths come after the other arguments, as Fortran compilers commonly pass them, so
  // the texts need no NUL. rqdlvs must be writable, because negative levels in it are replaced in
  // place.
  f::initmsgf(*evnum, {events, events_len}, {filnam, filnam_len}, rqdlvs, *evlen);
}

void writemsgf_(const int32_t* bitcod, const char* line, size_t line_len) { f::writemsgf(*bitcod, {line, line_len}); }

void enterrtnf_(const char* snam, const char* sver, size_t snam_len, size_t sver_len) {
  f::enterrtnf({snam, snam_len}, {sver, sver_len});
}

void leavertnf_(const char* snam, size_t snam_len) { f::leavertnf({snam, snam_len}); }

// outstr_len is the full size of outstr. Its last column is kept for the NUL, so a text that fills
// every column loses its last character.
void endzro_(const char* instr, char* outstr, size_t instr_len, size_t outstr_len) {
  f::endzro({instr, instr_len}, {outstr, outstr_len});
}

void endnlz_(const char* instr, char* outstr, size_t instr_len, size_t outstr_len) {
  f::endnlz({instr, instr_len}, {outstr, outstr_len});
}

}  // extern "C"
