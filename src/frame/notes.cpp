// Model-run notes and prefixed lines.
#include "frame/notes.hpp"

#include <cstring>
#include <string>

#include "frame/words.hpp"
#include "platform/uio.hpp"
#include "volmar/notes.h"
#include "volmar/records.h"

namespace volmar::frame {
namespace {

// Operation types by number; 65..80 are numbers without a type.
constexpr std::string_view kOperationTypes[80] = {
    "SAC-SMA ", "UNIT-HG ", "REDO-UHG", "CLEAR-TS", "SNOW-17 ", "MEAN-Q  ", "LAG/K   ", "CHANGE-T",
    "MUSKROUT", "ADD/SUB ", "LAY-COEF", "INSQPLOT", "TATUM   ", "ADJUST-Q", "WEIGH-TS", "STAT-QME",
    "WY-RDSN ", "PLOT-TUL", "SNOW-43 ", "CHANGE-R", "DWOPER  ", "STAGE-Q ", "STAGE-RT", "API-CONT",
    "PLOT-TS ", "RES-SNGL", "LIST-FTW", "CHANLOSS", "API-MKC ", "MERGE-TS", "SNOW-RDS", "FFG     ",
    "API-CIN ", "API-SLC ", "API-HAR ", "XIN-SMA ", "LIST-MSP", "BASEFLOW", "LOOKUP  ", "WATERBAL",
    "API-HAR2", "RSNWELEV", "API-HFD ", "SARROUTE", "DELTA-TS", "NOMSNG  ", "PEAKFLOW", "ADJUST-H",
    "STAT-QRS", "ASSIM   ", "SSARRESV", "SUMPOINT", "LOOKUP3 ", "SIMPLE-X", "FLDWAV  ", "GLACIER ",
    "CONS-USE", "RES-J   ", "TIDEREV ", "SNOW-GRD", "ADJUST-T", "EVAP-SUR", "MIX-TEMP", "DHM-OP  ",
    "        ", "        ", "        ", "        ", "        ", "        ", "        ", "        ",
    "        ", "        ", "        ", "        ", "        ", "        ", "        ", "        ",
};

// Once iecou reaches this limit, wlin returns before writing anything. Nothing here sets the
// counter back, so the stop lasts for the rest of the process.
constexpr std::int32_t kIeMax = 20;
std::int32_t iecou = 0;  // failed writes of wlin; only grows

// Views two adjacent words as 8 characters without copying them. The words must outlive the view,
// and a later change to the record shows through it.
std::string_view word_text8(const std::int32_t* words) { return {reinterpret_cast<const char*>(words), 8}; }

// The place in an operation's note, by operation number and main program.
// Empty when no note is printed.
std::string place(std::int32_t iopnum, std::int32_t mainum, std::string_view s, std::string_view t,
                  std::string_view n) {
  std::string p;
  auto seg = [&](std::string_view kind) { p.append(kind).append(" ").append(s).append(" FOR "); };
  // For type 1 with MAINUM 1 the result is "SEGMENT s FOR OPERATION SAC-SMA  AND OPERATION NAME
  // n"; with MAINUM 3 it is "OPERATION SAC-SMA  FOR n".
  if (iopnum > 0) {
    if (mainum <= 2) seg("SEGMENT");
    p.append("OPERATION ").append(t);
    p.append(mainum <= 2 ? " AND OPERATION NAME " : " FOR ").append(n);
    return p;
  }
  // From 0 down the note names a routine, not an operation. -1 matches no branch and gives just
  // "ROUTINE n", as does 0 when MAINUM is above 2. Below -3 the empty string tells errwrn to print
  // nothing.
  if (iopnum == 0 && mainum <= 2) seg("SEGMENT");
  else if (iopnum == -2) seg("AREA");
  else if (iopnum == -3) seg("STATION");
  else if (iopnum < -3) return p;
  p.append("ROUTINE ").append(n);
  return p;
}

}  // namespace

void error() { errwrn("ERROR"); }
void warn() { errwrn("WARN"); }

void errwrn(std::string_view caller) {
  if (fdbug_.ITRACE > 0)
    uio::write_list(fdbug_.IODBUG, {"ENTER ERRWRN :", " CALLER=", caller, " MAINUM=", fprog_.MAINUM, " IOPNUM=",
                                    where_.IOPNUM, " "});
  const std::string_view opname = word_text8(where_.OPNAME);
  // This return comes before the counters, so a call without a current operation neither counts,
  // nor raises the kill code, nor prints.
  if (opname == "        " || opname == "**NONE**") return;

  // A caller other than ERROR or WARN is printed under its own trimmed name, but changes no
  // counter and no kill code.
  std::string_view kind = trim_right(caller);
  if (blank_padded_equal(caller, "ERROR")) {
    ++errdat_.NERRS;
    ++toterz_.NERRST;
    // KLCODE is only ever raised here: an error lifts 0..7 to 8, a warning lifts 0..3 to 4. A
    // warning that follows an error therefore leaves 8 in place.
    if (killcd_.KLCODE <= 7) killcd_.KLCODE = 8;
  } else if (blank_padded_equal(caller, "WARN")) {
    ++errdat_.NWARN;
    ++toterz_.NWARNT;
    if (killcd_.KLCODE <= 3) killcd_.KLCODE = 4;
    kind = "WARNING";
  }

  // fopcdx resets numbers outside 1..80; it gets a copy so that WHERE, which
  // belongs to the client, stays as it is and the place follows its value.
  const std::int32_t iopnum = where_.IOPNUM;
  std::int32_t numop = iopnum;
  char type[8];
  fopcdx(FixedText{type, 8}, numop);
  const std::string p = place(iopnum, fprog_.MAINUM, word_text8(where_.ISEG), {type, 8}, opname);
  // Numbers below -3 end here, after the note has been counted and the kill code raised.
  if (p.empty()) return;
  const std::string body = std::string(kind) + " OCCURRED IN " + p + ".";
  uio::write(ionum_.IPR, "(A)", {" **NOTE** THE ABOVE " + body});
  if (errdat_.IOERR != ionum_.IPR) uio::write(errdat_.IOERR, "(A)", {" " + body});
}

void fopcdx(FixedText opid, std::int32_t& numop) {
  if (fdbug_.ITRACE > 2) uio::write(fdbug_.IODBUG, "('0','** FOPCDX ENTERED')");
  if (numop <= 0 || numop > 80) {
    opid.fill();
    numop = 0;
  } else {
    // Type n sits at index n - 1. Numbers 65..80 pass the range test, so they give a blank name
    // but keep their number, unlike those reset to 0.
    opid.assign(kOperationTypes[numop - 1]);
  }
  if (ifbug("SEGI") == 1)
    uio::write(fdbug_.IODBUG, "('0','   ROUTINE FOPCDX DEBUG-',5X,'I.D.=',A8,5X,'NUMBER=',I3)",
               {opid.view(), numop});
}

std::int32_t ifbug(std::string_view name) {
  // IALL at 1 turns on every code, whatever the list holds.
  if (sysbug_.IALL == 1) return 1;
  char code[4] = {' ', ' ', ' ', ' '};
  // Shorter names keep the blanks and longer ones are cut: "AB" becomes "AB  ", and "SEGINFO" is
  // looked up as "SEGI".
  std::memcpy(code, name.data(), name.size() < 4 ? name.size() : 4);
  // IDEBGS holds 20 codes: a larger count is taken as 20.
  const std::int32_t n = sysbug_.NDEBGS < 20 ? sysbug_.NDEBGS : 20;
  // With a count of zero or less the loop does not run and the code is off.
  for (std::int32_t i = 0; i < n; ++i)
    if (std::memcmp(&sysbug_.IDEBGS[i], code, 4) == 0) return 1;
  return 0;
}

void wlin(std::string_view cmd, std::string_view lin) {
  // A unit outside 0..99 uses up the whole failure allowance at once, so no write is tried on it.
  if (uiox_.LP < 0 || uiox_.LP > 99) iecou = kIeMax;
  if (iecou >= kIeMax) return;
  // An empty command becomes a blank, which ends in the default case below and writes nothing.
  const char c = cmd.empty() ? ' ' : cmd[0];
  int status = 0;
  if (c == 'B') {
    status = uio::write(uiox_.LP, "()", {}, uio::kAll);
  } else {
    const std::int32_t l = kklast(0, lin);
    // No text means no line, and it is not counted as a failure. Only "B" produces an empty line.
    if (l <= 0) return;
    const std::string_view text = lin.substr(0, static_cast<std::size_t>(l));
    std::string_view prefix;
    // Each prefix is 13 characters long, so texts line up under one another; "S" gives 13 blanks,
    // which suits continuation lines.
    switch (c) {
      case 'E': prefix = " ** ERROR ** "; break;
      case 'W': prefix = " ** WARNG ** "; break;
      case 'N': prefix = "    NOTE:    "; break;
      case 'C': prefix = "    CAUTION: "; break;
      case 'S': prefix = "             "; break;
      case 'M': break;
      default: return;
    }
    // "M" writes the text alone: its first character is the carriage control.
    status = c == 'M' ? uio::write(uiox_.LP, "(A)", {text}, uio::kAll)
                      : uio::write(uiox_.LP, "(A,A)", {prefix, text}, uio::kAll);
  }
  if (status != 0) ++iecou;
}

}  // namespace volmar::frame

extern "C" {

// Entry points for Fortran callers: arguments arrive by address, while the character lengths
// follow by value at the end of the list.
void error_(void) { volmar::frame::error(); }
void warn_(void) { volmar::frame::warn(); }
void errwrn_(const char* caller, std::size_t caller_len) { volmar::frame::errwrn({caller, caller_len}); }
void fopcdx_(char* opid, std::int32_t* numop, std::size_t opid_len) {
  volmar::frame::fopcdx(volmar::FixedText{opid, opid_len}, *numop);
}
// The name arrives as a word holding 4 characters, so there is no length argument and exactly 4
// bytes are read.
std::int32_t ifbug_(const std::int32_t* name) {
  return volmar::frame::ifbug({reinterpret_cast<const char*>(name), 4});
}
void wlin_(const char* cmd, const char* lin, std::size_t cmd_len, std::size_t lin_len) {
  volmar::frame::wlin({cmd, cmd_len}, {lin, lin_len});
}

}  // extern "C"
