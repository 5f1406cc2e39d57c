// Message log and routine trace for client programs.
//
// The log writes a message only when the detail level carried in its bitcode
// is within the level required for its event; each line is "%s %s >> %s"
// (event name, severity name, message) with no newline added and no flush.
// The trace is a stack of the routines a program has entered, logged on
// entering and leaving through the same log. No library routine writes to
// either.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "volmar/fixed_text.hpp"

namespace volmar::frame {

inline constexpr int EVT_MOD_LEVEL = 128;
inline constexpr int EVT_MOD_SEV = 512;
inline constexpr int EVT_MOD_PS = 2048;
inline constexpr int EVT_MOD_DQ = 8192;
inline constexpr int EVT_MOD_EVT = 2097152;
inline constexpr int MSG_NUMBER_EVENTS = 11;
inline constexpr int MSG_NUMBER_SEV = 4;
inline constexpr int MSG_NUMBER_PS = 4;
inline constexpr int MSG_NUMBER_DQ = 4;
inline constexpr int MSG_MAX_LENGTH = 1024;

// The log: per event a name and a required level, and one output stream.
class Messenger {
 public:
  // numevents <= 0 gives a log that writes nothing (_numevents -1) and opens no file.
  Messenger(int numevents, const char* const* eventnames, const char* filename, const int* reqdlevels);
  ~Messenger();
  Messenger(const Messenger&) = delete;
  Messenger& operator=(const Messenger&) = delete;

  void writeMessage(int event, int severity, int level, int problem_status, int data_quality, const char* message);
  void setRequiredLevel(int event, int level);
  void openFile();

  int numevents() const { return _numevents; }
  int requiredLevel(int event) const { return _reqdlevels[static_cast<std::size_t>(event)]; }
  const std::string& filename() const { return _filename; }
  // Stream of a log file of its own; null for standard output and standard error.
  std::FILE* fileptr() const { return _fileptr; }

 private:
  enum class Sink { Out, Err, File };
  int _numevents = -1;
  std::vector<int> _reqdlevels;
  std::string _filename;
  std::vector<std::string> _eventnames;
  Sink _sink = Sink::Out;
  std::FILE* _fileptr = nullptr;
};

// One trace entry: a routine's name, version and time of entry.
class SubRoutineInfo {
 public:
  SubRoutineInfo(const char* name, const char* version);  // time stamp taken now
  ~SubRoutineInfo() = default;

  int removeFromList();
  int addToListAfter(SubRoutineInfo* link);
  int addToListBefore(SubRoutineInfo* link);
  int setName(const char* name);
  int setVersion(const char* version);
  int setTimeStamp(const char* timestamp);
  void setNext(SubRoutineInfo* next) { _next = next; }
  void setPrev(SubRoutineInfo* prev) { _prev = prev; }
  const char* getName() const { return _name.c_str(); }
  const char* getVersion() const { return _version.c_str(); }
  const char* getTimeStamp() const { return _timestamp.c_str(); }
  SubRoutineInfo* getNext() const { return _next; }
  SubRoutineInfo* getPrev() const { return _prev; }

 private:
  std::string _name, _version, _timestamp;
  SubRoutineInfo* _next = nullptr;  // towards the top
  SubRoutineInfo* _prev = nullptr;  // towards the bottom
};

// The trace stack.
class SubRoutineStack {
 public:
  SubRoutineStack() = default;
  ~SubRoutineStack();
  SubRoutineStack(const SubRoutineStack&) = delete;
  SubRoutineStack& operator=(const SubRoutineStack&) = delete;

  int pushRoutine(const char* name, const char* version);  // 1 pushed, 0 refused
  int popRoutine();                                        // 0 when empty
  int popRoutine(const char* name);                        // 0 when empty or not found
  SubRoutineInfo* getTopSubRoutine() const { return _top; }
  SubRoutineInfo* getBottom() const { return _bottom; }
  int count() const { return _count; }

 private:
  SubRoutineInfo* _bottom = nullptr;
  SubRoutineInfo* _top = nullptr;
  int _count = 0;
};

// The process log and trace stack (null before first use).
Messenger* global_msg();
SubRoutineStack* global_stack();

// Creates the process log; numevents < 0 becomes 11 (written back), negative
// levels of events 0..10 in reqdlevels become 1 in place. Replaces (and
// closes) a log already in use.
void initmsg(std::int32_t& numevents, const char* const* eventnames, const char* filename,
             std::int32_t* reqdlevels);
// initmsg with the names cut from one block of namelen characters each;
// namelen < 0 means the default events.
void initmsgc(std::int32_t& numevents, const char* eventnames, const char* filename, std::int32_t* reqdlevels,
              std::int32_t namelen);
// numstrings new NUL-terminated strings of stringlen characters cut from the
// block (malloc'ed, the caller frees each and the array); null for a negative
// count or a null block.
char** breakstr(std::int32_t numstrings, std::int32_t stringlen, const char* string);
// Closes the log's own file, frees the log and clears the process log.
void closemsg();
// Formats into a 1024-byte buffer (cut to 1023 characters) and logs it.
[[gnu::format(printf, 2, 3)]] void writemsg(std::int32_t bitcode, const char* format, ...);
[[gnu::format(printf, 2, 0)]] void vwritemsg(std::int32_t bitcode, const char* format, std::va_list ap);
// Logs `message` as text (never as a format), cut to 1023 characters.
void writemsgc(std::int32_t bitcode, std::string_view message);
// Local time now as "YYYY-MM-DD hh:mm:ss.mmm" in a static buffer every call overwrites.
const char* gettimestamp();
// The same form for a given time (seconds since 1970, microseconds).
std::string format_timestamp(std::int64_t seconds, std::int64_t microseconds);

void createglobalstack();
void enterrtn(const char* name, const char* version);
void leavertn(const char* name);

// Blank-padded entries.
void initmsgf(std::int32_t evnum, std::string_view events, std::string_view filnam, std::int32_t* rqdlvs,
              std::int32_t evlen);
void writemsgf(std::int32_t bitcod, std::string_view line);
void enterrtnf(std::string_view snam, std::string_view sver);
void leavertnf(std::string_view snam);
// OUTSTR := INSTR, then a NUL after the last non-blank of the first length-1
// columns (column 1 when all blank).
void endzro(std::string_view instr, FixedText outstr);
// As endzro within the first length-2 columns, with a newline before the NUL.
void endnlz(std::string_view instr, FixedText outstr);

}  // namespace volmar::frame
