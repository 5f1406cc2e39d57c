// Program start-up and close-out: the run timer, the unit table, the
// database locks of the program's class, the global directories, the prompted
// input, output and punch files, the program's fixed files and the standard
// units copied into the shared records; close-out closes the program's units
// and releases its locks. Also the three prompt routines.
#include "files/startup.hpp"

#include <array>
#include <cerrno>
#include <cstring>
#include <span>
#include <string>

#include "files/directories.hpp"
#include "files/locks.hpp"
#include "files/units.hpp"
#include "frame/clocks.hpp"
#include "volmar/files_records.h"
#include "volmar/records.h"
#include "volmar/shared_records.h"

namespace volmar::files {
namespace {

constexpr std::string_view kInputPrompt = " *** Enter input filename, TTY or Q:   ";
constexpr std::string_view kOutputPrompt = " *** Enter output filename, TTY or Q:  ";
constexpr std::string_view kPunchPrompt = " *** Enter punch filename, TTY or Q:   ";
constexpr std::string_view kUnit1Prompt = " *** Output file (unit 1), TTY or Q:";
constexpr std::string_view kUnit8Prompt = " *** Output file (unit 8), TTY or Q:";
constexpr std::string_view kUnit9Prompt = " *** Output file (unit 9), TTY or Q:";
constexpr std::string_view kUnit97Prompt = " *** Output file (unit 97), TTY or Q:";
constexpr std::string_view kErrorFilePrompt = " *** Output error file, TTY or Q:";
constexpr std::string_view kLookInputPrompt = " *** Enter input filename, TTY, or Q:  ";
constexpr std::string_view kLookOutputPrompt = " *** Enter output filename, TTY, or Q: ";
constexpr std::string_view kLookPunchPrompt = " *** Enter punch filename, TTY, or Q:  ";

enum class Answer { Terminal, Quit, File };

// The answer from its first to its last non-blank character; its first four
// characters, lower-cased and blank-padded, decide what it is.
Answer classify(std::string_view text, std::string& name) {
  const std::size_t b = text.find_first_not_of(' ');
  name = b == std::string_view::npos ? std::string() : std::string(trim_right(text.substr(b)));
  std::string key = name.substr(0, 4);
  key.resize(4, ' ');
  for (char& c : key) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  if (key == "    " || key == "tty ") return Answer::Terminal;
  if (key == "quit" || key == "q   ") return Answer::Quit;
  return Answer::File;
}

// A terminal answer: error lines go to standard error, the log goes off.
void to_terminal() {
  updaio_.UE = updaio_.UW;
  updaio_.UU = -1;
}

void prompt(std::string_view stmt) {
  if (updaio_.UW >= 0) uio::write(updaio_.UW, "(A)", {stmt}, uio::kAll);
}

// One answer line from UR. End of input or a read error is the unit
// service's unhandled condition: its message, and the process ends.
std::string read_answer() {
  std::array<char, 128> line{};
  uio::read(updaio_.UR, "(A)", {uio::Ref(std::span<char>(line))});
  return std::string(line.data(), line.size());
}

// Opens the file NAME on unit AVUN for a prompt; an existing file is first
// deleted when REPLACE. Returns AVUN, or -1 with the warning line.
std::int32_t open_answer(std::string_view name, std::string_view fmt, std::int32_t avun, bool replace) {
  // The name as the file layer resolves it: the existence test, the delete
  // and the open all see the one file the line names.
  std::string shown(kNameLength, ' ');
  FixedText{shown.data(), shown.size()}.assign(name);
  upnofi(FixedText{shown.data(), shown.size()}, 1);
  shown = std::string(name_part(shown));
  std::int32_t ic = 0;
  upexis(0, shown, ic);
  if (!replace) {
    if (ic == 0) upopen(avun, shown, 0, fmt, ic);
  } else {
    if (ic == 0) {
      // A file this run has open (its input) is never deleted for an output.
      uio::FileInfo fi;
      if (uio::inquire(shown, fi) == uio::kOk && fi.opened) ic = EBUSY;
      else updele(0, shown, ic);
    }
    if (ic <= 0) upopen(avun, shown, 0, fmt, ic);
  }
  if (updaio_.UW >= 0) {
    if (ic == 0)
      uio::write(updaio_.UW, "('    ',A,' opened on unit',I4)", {shown, avun}, uio::kAll);
    else
      uio::write(updaio_.UW, "('     WARNING: Cannot open file ',A,' on unit ',I4,'  err:',I6)", {shown, avun, ic},
                 uio::kAll);
  }
  return ic == 0 ? avun : -1;
}

// A prompt and its answer: the unit of an input (or, OUTPUT, a replaced
// output) file, the terminal unit, 0 for quit or -1.
std::int32_t prompted(std::string_view stmt, std::string_view fmt, std::int32_t avun, bool output) {
  prompt(stmt);
  std::string name;
  switch (classify(read_answer(), name)) {
    case Answer::Terminal: to_terminal(); return output ? updaio_.UTW : updaio_.UTR;
    case Answer::Quit: return 0;
    case Answer::File: break;
  }
  return open_answer(name, fmt, avun, output);
}

enum class Prog { Genstore, Molbisk, Tekova, Belsim, Tamburo, Nolk, Kelmris, Other };

std::string_view program_name() { return {upvrsx_.PGMNAM, 8}; }

Prog program() {
  struct Name { const char* name; Prog prog; };
  static constexpr Name names[] = {{"GENSTORE", Prog::Genstore}, {"MOLBISK ", Prog::Molbisk},
                                   {"TEKOVA  ", Prog::Tekova},   {"BELSIM  ", Prog::Belsim},
                                   {"TAMBURO ", Prog::Tamburo},  {"NOLK    ", Prog::Nolk},
                                   {"KELMRIS ", Prog::Kelmris}};
  for (const Name& n : names)
    if (program_name() == n.name) return n.prog;
  return Prog::Other;
}

void close_unit(std::int32_t unit) {
  std::int32_t ic = 0;
  upclos(unit, " ", ic);
}

// A refused start-up: the print, card and punch units obtained are closed,
// the locks released, and the process ends with STATUS and no text: 0 when
// the operator quit at a prompt, 16 when something needed was not there.
[[noreturn]] void refuse(int status) {
  for (std::int32_t u : {uio_.LP, uio_.ICD, uio_.ICDPUN})
    if (u > 0) close_unit(u);
  std::int32_t kond = 0;
  free_kud_lock(kond);
  uio::quit(status);
}

// A unit a prompt gave must be there: 0 (quit) or -1 (not opened) refuses.
std::int32_t required(std::int32_t unit) {
  if (unit <= 0) refuse(unit == 0 ? 0 : 16);
  return unit;
}

std::int32_t further_prompt(std::string_view stmt, std::int32_t avun) {
  std::int32_t iun = 0;
  uprimw(stmt, "F", avun, iun);
  return required(iun);
}

// A temporary or log file of the database directory on UNIT.
void fixed_file(std::string_view name, std::int32_t unit) {
  std::string field(32, ' ');
  field.replace(0, name.size(), name);
  const std::string path = uppfix_path("OPER", field);
  std::int32_t iun = -1;
  uprimt(path, "F", unit, iun);
  if (iun <= 0) refuse(16);
}

// The database file tables: the unit of a file by name (0 when not there),
// or only their loading for a blank name. A failure is reported on UE.
std::int32_t table_unit(std::string_view key, std::string_view name) {
  std::string field(32, ' ');
  field.replace(0, name.size(), name);
  std::array<char, kNameLength> path{};
  std::int32_t newun = 0, rcln = 0, bksz = 0, ic = 0;
  upfncu(key, field, 0, FixedText{path.data(), path.size()}, newun, rcln, bksz, ic);
  if (ic > 0) error_line("(' uprimo      ** ERROR = error returned from upfncu')");
  return ic == 0 ? newun : 0;
}

void ensemble_units() {
  eunit_.KEPARM = 96;
  eunit_.KESCRA = 90;
  for (int i = 0; i < 5; ++i) eunit_.KEPERM[i] = 91 + i;
  eunit_.KESTBL = 97;
}

void quiet_debug_of_shared_services() {
  sudbgx_.IOSDBG = uio_.LP;
  sudbgx_.ISTRCE = sudbgx_.NSDBUG = sudbgx_.ISALL = sudbgx_.ISDBUG = sudbgx_.ISDBGL = 0;
}

// The user "PRIME   " as the parametric database keeps it: each 4-character
// word read as a little-endian integer and converted to the nearest real.
float user_word(const char (&w)[5]) {
  const auto b = [&](int i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(w[i])); };
  return static_cast<float>(static_cast<std::int32_t>(b(0) | b(1) << 8 | b(2) << 16 | b(3) << 24));
}

}  // namespace

void uprimr(std::string_view stmt, std::string_view fmt, std::int32_t avun, std::int32_t& iun) {
  iun = prompted(stmt, fmt, avun, false);
}

void uprimw(std::string_view stmt, std::string_view fmt, std::int32_t avun, std::int32_t& iun) {
  iun = prompted(stmt, fmt, avun, true);
}

void uprimt(std::string_view filnam, std::string_view fmt, std::int32_t avun, std::int32_t& iun) {
  iun = -1;
  std::string name;
  switch (classify(filnam.substr(0, kNameLength), name)) {
    case Answer::Terminal: to_terminal(); iun = updaio_.UTW; return;
    case Answer::Quit: return;
    case Answer::File: iun = open_answer(name, fmt, avun, true); return;
  }
}

void uprimo() {
  std::int32_t laps = 0, total = 0;
  frame::urtimr(laps, total);
  upinio();
  const Prog prog = program();
  std::int32_t kond = 0;
  if (prog == Prog::Nolk) hlockfiles(trim_right(program_name()), kond);
  else set_kud_lock(kond);
  if (kond > 0) uio::stop(16);

  FixedText{upagex_.PUSRID, 8}.fill();
  sysbug_.NDEBGS = 0;
  sysbug_.IALL = 0;
  uunits_.KDTYPE = 3;
  uiox_.LSYS = uunits_.KDTYPE;
  fdbug_.ITRACE = 0;
  suoptx_.IOPCLG[1] = 1;

  std::string keys(24, ' ');
  keys.replace(0, 9, "SYST OPER");
  if (prog == Prog::Nolk) keys.replace(10, 9, "MODS GRID");
  if (prog == Prog::Kelmris) keys.replace(10, 14, "MODS GRID REOR");
  std::int32_t st = 0;
  upchkd(keys, st);
  if (st != 0) refuse(16);

  uio_.LP = uio_.ICD = uio_.ICDPUN = 0;
  const bool punch = prog == Prog::Molbisk || prog == Prog::Tekova || prog == Prog::Belsim || prog == Prog::Tamburo;
  uprimr(kInputPrompt, "F", 59, uio_.ICD);
  if (uio_.ICD > 0) uprimw(kOutputPrompt, "F", prog == Prog::Kelmris ? 97 : 98, uio_.LP);
  if (punch && uio_.LP > 0) uprimw(kPunchPrompt, "F", 8, uio_.ICDPUN);
  // The first of the standard units that is not there decides the refusal.
  required(uio_.ICD);
  required(uio_.LP);
  if (punch) required(uio_.ICDPUN);

  std::int32_t unit9 = 0, error_file = 0;
  if (prog == Prog::Nolk) {
    further_prompt(kUnit1Prompt, 1);
    further_prompt(kUnit8Prompt, 8);
    unit9 = further_prompt(kUnit9Prompt, 9);
    further_prompt(kUnit97Prompt, 97);
  } else if (prog == Prog::Tamburo) {
    unit9 = further_prompt(kUnit9Prompt, 9);
  } else if (prog == Prog::Kelmris) {
    error_file = further_prompt(kErrorFilePrompt, 9);
  }

  const std::int32_t lp = uio_.LP;
  switch (prog) {
    case Prog::Genstore:
      ensemble_units();
      ionum_.IPU = lp;
      suerrx_.IOERR = lp;
      break;
    case Prog::Molbisk:
      ionum_.IPU = lp;
      pudbug_.IOPDBG = lp;
      sudbgx_.IOSDBG = lp;
      udebug_.IPDTR = udebug_.IPDDB = 0;
      fdbug_.ITRACE = 0;
      udsi_.NOBUG = 0;
      suerrx_.IOERR = lp;
      break;
    case Prog::Tekova:
      fixed_file("TEMP.TEKOVA.02", 2);
      if (std::int32_t u = table_unit("NORM", "VIRN.CONTROL"); u > 0) dsunts_.KDSRCF = u;
      ppxctl_.USERPP[0] = user_word("PRIM");
      ppxctl_.USERPP[1] = user_word("E   ");
      suoptx_.IOPNWP = 0;
      uunits_.KUPARM = 4;
      udebug_.IUTLTR = udebug_.IUTLDB = 0;
      quiet_debug_of_shared_services();
      std::memcpy(sudbgx_.SDBUG[0], "DEFN", 4);
      suerrx_.IOERR = lp;
      ionum_.IPU = uio_.ICDPUN;
      break;
    case Prog::Belsim:
      fixed_file("TEMP.BELSIM.02", 2);
      fixed_file("TEMP.BELSIM.89", 89);
      errdat_.IOERR = lp;
      ionum_.IPU = uio_.ICDPUN;
      break;
    case Prog::Tamburo:
      errdat_.IOERR = lp;
      ensemble_units();
      ionum_.IPU = uio_.ICDPUN;
      break;
    case Prog::Nolk: {
      errdat_.IOERR = unit9 == updaio_.UTW ? lp : 9;
      for (std::int32_t u : {88, 70, 71, 72, 73, 74, 75, 76, 77, 78, 79}) {
        std::array<char, kNameLength> name{};
        std::int32_t lrecl = 0;
        udopen(u, 9, FixedText{name.data(), name.size()}, lrecl, st);
        if (st != 0) refuse(16);
      }
      fixed_file("TEMP.QDLPROC", 89);
      fixed_file("TEMP.NOLK.02", 2);
      ionum_.IPU = lp;
      break;
    }
    case Prog::Kelmris:
      fixed_file("KELMRIS.LOG", 8);
      uio_.ICDPUN = lp;
      suoptx_.IOPNWP = 0;
      uunits_.KUPARM = 4;
      udebug_.IUTLTR = udebug_.IUTLDB = 0;
      quiet_debug_of_shared_services();
      suerrx_.IOERR = error_file;
      table_unit("REOR", "");
      ionum_.IPU = uio_.ICDPUN;
      break;
    case Prog::Other:
      sudbgx_.IOSDBG = lp;
      udsi_.NOBUG = 0;
      suerrx_.IOERR = lp;
      ionum_.IPU = uio_.ICDPUN;
      break;
  }
  uio_.LPD = lp;
  uio_.LPE = lp;
  ionum_.IN = uio_.ICD;
  ionum_.IPR = lp;
  fdbug_.IODBUG = lp;
  udebug_.IOGDB = lp;

  uiox_.LP = uio_.LP;
  uiox_.ICD = uio_.ICD;
  uiox_.LPD = uio_.LPD;
  uiox_.LPE = uio_.LPE;
  uiox_.ICDPUN = uio_.ICDPUN;
  ucmdbx_ = {uio_.LP, 0, 0};
  FixedText{udsatx_.DSUNIT, 4}.assign("3380");
  pudbug_.IOPDBG = uio_.LP;
}

void uprimo_look() {
  std::int32_t laps = 0, total = 0;
  frame::urtimr(laps, total);
  upinio();
  std::int32_t kond = 0;
  set_kud_lock(kond);
  if (kond > 0) uio::stop(16);
  std::int32_t st = 0;
  upchkd("SYST OPER", st);
  uiox_.ICD = uiox_.LP = uiox_.ICDPUN = 0;
  if (st == 0) {
    uprimr(kLookInputPrompt, "F", 59, uiox_.ICD);
    if (uiox_.ICD > 0) uprimw(kLookOutputPrompt, "F", 6, uiox_.LP);
    if (uiox_.LP > 0) uprimw(kLookPunchPrompt, "F", 8, uiox_.ICDPUN);
  }
  if (uiox_.ICDPUN <= 0) {
    for (std::int32_t u : {uiox_.LP, uiox_.ICD})
      if (u > 0) close_unit(u);
    free_kud_lock(kond);
    uio::stop(32);
  }
  uiox_.LPD = uiox_.LP;
  uiox_.LPE = uiox_.LP;
  ucmdbx_ = {uiox_.LP, 0, 0};
  udaiox_.IDAERP = 1;
}

void uprimc() {
  // Units taken from a record are written as negative codes.
  enum : std::int16_t { ICD = -1, LP = -2, PUN = -3, LPE = -4, LCHN = -5, JCHN = -6 };
  struct Row {
    const char* name;
    std::array<std::int16_t, 16> units;  // 0 ends the list
  };
  static constexpr Row rows[] = {
      {"QUELMIRA", {ICD, LP, PUN}},
      {"GENSTORE", {ICD, LP}},
      {"VANTREK ", {ICD, LP}},
      {"MOLBISK ", {ICD, LP, PUN}},
      {"TEKOVA  ", {2, ICD, LP, PUN}},
      {"GRAVILON", {ICD, LP, PUN}},
      {"BELSIM  ", {ICD, LP, PUN, 89}},
      {"NOLK    ", {ICD, LP, 8, 9, 97, 70, 71, 72, 73, 74, 75, 76, 77, 78, 79, 88}},
      {"PANDURIX", {ICD, LP}},
      {"LUMOTREV", {ICD, LP, LCHN, JCHN}},
      {"KESTRAVO", {ICD, LP, LPE, JCHN}},
      {"WIRTAL  ", {ICD, LP}},
      {"VIRNDB  ", {ICD, LP}},
      {"KELMRIS ", {ICD, LP, 9}},
  };
  static constexpr Row other = {"", {ICD, LP, PUN}};
  const Row* row = &other;
  for (const Row& r : rows)
    if (program_name() == r.name) row = &r;
  for (std::int16_t code : row->units) {
    if (code == 0) break;
    if (code > 0) {
      close_unit(code);
      continue;
    }
    const std::int32_t unit = code == ICD    ? uiox_.ICD
                              : code == LP   ? uiox_.LP
                              : code == PUN  ? uiox_.ICDPUN
                              : code == LPE  ? uiox_.LPE
                              : code == LCHN ? luns_.LCHN
                                             : luns_.JCHN;
    if (unit != 1) close_unit(unit);
  }
  std::int32_t kond = 0;
  free_kud_lock(kond);
}

}  // namespace volmar::files

// ---- exported routines ------------------------------------------------------------

namespace vf = volmar::files;

extern "C" {

void uprimo_(void) { vf::uprimo(); }
void uprimo_look_(void) { vf::uprimo_look(); }
void uprimc_(void) { vf::uprimc(); }

void uprimr_(const char* stmt, const char* fmt, const int32_t* avun, int32_t* iun, size_t stmt_len, size_t fmt_len) {
  vf::uprimr({stmt, stmt_len}, {fmt, fmt_len}, *avun, *iun);
}
void uprimw_(const char* stmt, const char* fmt, const int32_t* avun, int32_t* iun, size_t stmt_len, size_t fmt_len) {
  vf::uprimw({stmt, stmt_len}, {fmt, fmt_len}, *avun, *iun);
}
void uprimt_(const char* filnam, const char* fmt, const int32_t* avun, int32_t* iun, size_t filnam_len,
             size_t fmt_len) {
  vf::uprimt({filnam, filnam_len}, {fmt, fmt_len}, *avun, *iun);
}

}  // extern "C"
