// The database file table read from FS5FFILE and FS5FLDCB, its lookup, the
// opening of database units by action code, and the file prompt.
#include <array>
#include <cerrno>
#include <string>

#include "files/directories.hpp"
#include "files/units.hpp"
#include "frame/words.hpp"
#include "platform/os.hpp"
#include "volmar/files.h"

namespace volmar::files {
namespace {

// Finds, opens, creates and deletes the database files that belong to unit numbers 1 to 99. Two
// text lists fill one table shared by the whole process: upfnls writes names, units and lengths,
// then upfnll overrides lengths and block sizes of names already there, so that order matters.
// upfncu loads the table on its first call and turns a unit or a name into a path; udopen builds
// on it, carrying out an action code and recording in ufiles_ whether the unit is direct or
// sequential. upfnin asks the user for a file, and the extern "C" functions at the end adapt
// Fortran calls.
constexpr std::size_t kEntries = 99;

struct Table {
  std::array<char, kEntries * 32> nam{};
  std::array<std::int32_t, kEntries> nurec{}, nublk{}, nty{};
  // The view refers to this object's own arrays, so what upfnls and upfnll write through it lands
  // in the table. It must not outlive the Table.
  FileTable view() { return {nam, nurec, nublk, nty}; }
};
Table g_table;
bool g_table_loaded = false;

bool is_blank(std::string_view s) { return trim_right(s).empty(); }

// The unit a list is read on: 99 when it is free, else the highest free unit
// below it, so a client's unit is never taken over; 0 when none is free.
std::int32_t reader_unit() {
  for (std::int32_t u = 99; u >= 1; --u) {
    // A unit passes two tests: UPRECL must be -1, the mark of a unit not opened through upopen,
    // and the unit layer itself must report it closed.
    if (updaio_.UPRECL[u - 1] != -1) continue;
    uio::UnitInfo ui;
    if (uio::inquire(u, ui) == uio::kOk && !ui.opened) return u;
  }
  return 0;
}

// Reads the list file `path` line by line into `apply`; `fail` is the
// reader's failure status and `who` its name in the error lines.
template <class Apply>
std::int32_t read_list(std::string_view path, std::int32_t fail, const char* who, Apply apply) {
  std::int32_t ic = 0;
  const std::string p(name_part(path));
  upexis(99, p, ic);
  if (ic != 0) {
    error_line(std::string("(' ") + who + "      ** ERROR = error returned from UPEXIS')");
    return fail;
  }
  const std::int32_t unit = reader_unit();
  // With no free unit the open is skipped and ic keeps its 0, which is why the next test looks at
  // unit as well. A negative ic is not a failure here.
  if (unit != 0) upopen(unit, p, 0, "F", ic);
  if (unit == 0 || ic >= 1) {
    error_line(std::string("(' ") + who + "      ** ERROR = error returned from UPOPEN')");
    return fail;
  }
  std::int32_t status = 0;
  for (;;) {
    std::array<char, 80> line{};
    const int st = uio::read(unit, "(A)", {uio::Ref(std::span<char>(line))}, uio::kAll);
    if (st == uio::kEnd) break;
    if (st != uio::kOk) {
      std::string field(path.substr(0, kNameLength));
      field.resize(kNameLength, ' ');
      error_line(std::string("(' ") + who + "      ** ERROR reading frm ',A)", {field});
      status = fail;
      break;
    }
    const std::string_view l(line.data(), line.size());
    const std::size_t first = l.find_first_not_of(' ');
    // Blank lines and lines whose first nonblank character is '*' are comments in the list and
    // never reach `apply`.
    if (first == std::string_view::npos || l[first] == '*') continue;
    apply(l);
  }
  // Closed on every path: a failed read must not leave the unit taken.
  upclos(unit, " ", ic);
  return status;
}

// First word (32 characters kept) and the integers after it.
struct ListLine {
  char name[32];
  // Scan position shared by first_word and next_number: each call starts where the one before it
  // stopped.
  std::int32_t last = 0;
};
ListLine first_word(std::string_view line) {
  ListLine r;
  std::int32_t wlen = 0;
  frame::kknxwd(line, r.last, static_cast<std::int32_t>(line.size()), FixedText{r.name, 32}, 32, wlen);
  return r;
}
std::int32_t next_number(std::string_view line, ListLine& l) {
  // Starts at -1, the same value upfnls stores for an unset length, so callers can test for a
  // missing number by its sign.
  std::int32_t n = -1;
  frame::kknxpo(line, l.last, static_cast<std::int32_t>(line.size()), n);
  return n;
}

void set_entry(FileTable t, std::int32_t unit, std::string_view name, std::int32_t rl, std::int32_t bs,
               std::int32_t nty) {
  // Units outside the table are dropped without an error. A list line with no usable unit number
  // therefore changes nothing.
  if (unit < 1 || unit > static_cast<std::int32_t>(t.size())) return;
  const auto i = static_cast<std::size_t>(unit - 1);
  FixedText{t.nam.data() + 32 * i, 32}.assign(name);
  t.nurec[i] = rl;
  t.nublk[i] = bs;
  t.nty[i] = nty;
}

// Whether entry name `nam` is a numbered member of family `stem`: the stem
// and one more character, or the stem and two digits.
bool family_member(std::string_view nam, std::string_view stem) {
  nam = trim_right(nam);
  // With stem "PRDTS" this accepts "PRDTS1", "PRDTSA" and "PRDTS12", but neither "PRDTS1A" nor the
  // bare "PRDTS".
  if (nam.size() == stem.size() + 1 && nam.starts_with(stem)) return true;
  return nam.size() == stem.size() + 2 && nam.starts_with(stem) && nam[stem.size()] >= '0' &&
         nam[stem.size()] <= '9' && nam[stem.size() + 1] >= '0' && nam[stem.size() + 1] <= '9';
}

}  // namespace

void forget_file_table() {
  // Clears the flag along with the table, so the next upfncu call reads both lists again.
  g_table_loaded = false;
  g_table = Table{};
}

void upfnls(std::string_view key, std::string_view afil, FileTable table, std::int32_t& ic) {
  // Every entry is reset first, so a blank list name gives an empty table with status 0. The type
  // -1 set here is what makes upfncu treat a unit as unknown.
  for (std::size_t i = 0; i < table.size(); ++i) set_entry(table, static_cast<std::int32_t>(i + 1), "", -1, -1, -1);
  ic = 0;
  if (is_blank(afil)) return;
  const bool reor = key.substr(0, 4) == "REOR";
  ic = read_list(afil, 2, "upfnls", [&](std::string_view line) {
    ListLine l = first_word(line);
    const std::string_view name(l.name, 32);
    // Declarators are evaluated from left to right, so the numbers are taken in column order:
    // three units, then record length and block size. Moving these calls into one argument list
    // would lose that order.
    const std::int32_t u1 = next_number(line, l), u2 = next_number(line, l), u3 = next_number(line, l);
    const std::int32_t rl = next_number(line, l), bs = next_number(line, l);
    // The name is joined to a database directory: it must stay inside it.
    if (name.find('/') != std::string_view::npos) return;
    if (reor) {
      // For key REOR one line can fill two entries with the same name, the second unit as type 1
      // and the third as type 2. upfncu maps type 1 to the OPER prefix and type 2 to REOR.
      set_entry(table, u2, name, rl, bs, 1);
      set_entry(table, u3, name, rl, bs, 2);
    } else {
      set_entry(table, u1, name, rl, bs, 1);
    }
  });
}

// Needs a table already filled by upfnls: it only changes entries whose names match and adds none.
// Running upfnls afterwards would wipe its work.
void upfnll(std::string_view bfil, FileTable table, std::int32_t& ic) {
  ic = 0;
  if (is_blank(bfil)) return;
  ic = read_list(bfil, 3, "upfnll", [&](std::string_view line) {
    ListLine l = first_word(line);
    const std::string_view name(l.name, 32);
    const std::int32_t rl = next_number(line, l), bs = next_number(line, l);
    if (rl < 1) return;
    const std::string_view stem = trim_right(name);
    // These four names stand for a whole numbered family, so one line sets the lengths of all its
    // members. Other names must match an entry in all 32 characters, padding included.
    const bool family = stem == "PDBDLY" || stem == "PRDTS" || stem == "PPPPARM" || stem == "ESPTS";
    for (std::size_t i = 0; i < table.size(); ++i) {
      const std::string_view nam = table.name(i);
      if (family ? !family_member(nam, stem) : nam != name) continue;
      table.nurec[i] = rl;
      // A missing block size keeps the one from the first list, while the record length is always
      // replaced.
      if (bs >= 0) table.nublk[i] = bs;
    }
  });
}

// IC is 0 for a path with a known record length, -2 for a path without one, 1 for not found, -1
// for not found on the call that loaded the table, and 4 when loading failed. RCLN and BKSZ stay
// -1 unless an entry was selected.
void upfncu(std::string_view key, std::string_view filnam, std::int32_t filun, FixedText newnam, std::int32_t& newun,
            std::int32_t& rcln, std::int32_t& bksz, std::int32_t& ic) {
  rcln = -1;
  bksz = -1;
  ic = 1;
  if (!g_table_loaded) {
    g_table_loaded = true;  // never retried
    ic = 4;
    const std::string list = uppfix_path("SYST", "FS5FFILE");
    const std::string dcb = uppfix_path("SYST", "FS5FLDCB");
    std::int32_t status = 0;
    upfnls(key, list.empty() ? " " : list, g_table.view(), status);
    if (status == 0) upfnll(dcb.empty() ? " " : dcb, g_table.view(), status);
    if (status != 0) {
      error_line("(' upfncu      ** ERROR = cannot initialize UPFNCU files')");
      return;
    }
    ic = -1;
  }
  std::size_t entry = 0;
  // A unit number in range wins and FILNAM is then ignored. Otherwise the name is searched, and
  // the first matching entry gives the unit.
  if (filun >= 1 && filun <= static_cast<std::int32_t>(kEntries)) {
    entry = static_cast<std::size_t>(filun);
    newun = filun;
  } else {
    if (is_blank(filnam)) return;
    // Padded to the 32 characters of a table name, because the comparison is exact, in case as
    // well.
    std::string want(filnam.substr(0, 32));
    want.resize(32, ' ');
    for (std::size_t i = 0; i < kEntries && entry == 0; ++i)
      if (g_table.view().name(i) == want) entry = i + 1;
    if (entry == 0) return;
    newun = static_cast<std::int32_t>(entry);
  }
  const std::size_t i = entry - 1;
  rcln = g_table.nurec[i];
  bksz = g_table.nublk[i];
  const std::int32_t nty = g_table.nty[i];
  if (nty != 1 && nty != 2) return;
  std::int32_t n = 0;
  uppfix(nty == 1 ? "OPER" : "REOR", g_table.view().name(i), newnam, n);
  if (n == 0) {
    ic = 1;  // no usable path
    return;
  }
  ic = rcln >= 0 ? 0 : -2;
}

// Blanks the last nonblank character within the first 32, so "PRDTS12" becomes "PRDTS1". An
// all-blank name stays as it is.
void upfngn(FixedText name) {
  const std::size_t n = std::min<std::size_t>(name.size(), 32);
  for (std::size_t i = n; i > 0; --i) {
    if (name[i - 1] != ' ') {
      name[i - 1] = ' ';
      return;
    }
  }
}

void upfnin(std::int32_t unr, std::int32_t unw, FixedText filnam, std::int32_t& frun, FixedText key) {
  filnam.fill();
  frun = 0;
  if (unr == updaio_.UTR) uio::write(unw, "(' Enter FS5F file name or unit number (N, R to initz):')", {}, uio::kAll);
  std::array<char, 80> line{};
  // The end of the input is left to the unit layer (its message and status).
  const int st = uio::read(unr, "(A)", {uio::Ref(std::span<char>(line))}, uio::kErr);
  if (st > 0) {
    uio::write(unw, "(' ERROR: Bad read in upfnin:',I8)", {st}, uio::kAll);
    uio::quit(16);  // a failed read is no success
  }
  const std::string_view l(line.data(), line.size());
  const auto limit = static_cast<std::int32_t>(l.size());
  char word[32], second[32];
  std::int32_t last = 0, wlen = 0, wlen2 = 0;
  frame::kknxwd(l, last, limit, FixedText{word, 32}, 32, wlen);
  frame::kknxwd(l, last, limit, FixedText{second, 32}, 32, wlen2);
  if (wlen > 32) uio::write(unw, "(' WARNING: Filename is too long and has been truncated.')", {}, uio::kAll);
  if (wlen == 0) uio::write(unw, "(' WARNING: No filename is given.')", {}, uio::kAll);
  // KEY is settled before the first word is examined, so it is returned for a unit number and a
  // name alike. Only the first letter of the second word counts.
  key.assign("    ");
  if (wlen2 > 0 && (second[0] == 'R' || second[0] == 'r')) key.assign("REOR");
  if (wlen2 > 0 && (second[0] == 'N' || second[0] == 'n')) key.assign("NORM");
  if (wlen == 0) return;
  // Scans again from the start of the line. A number goes to FRUN and leaves FILNAM blank;
  // otherwise the word is returned in capitals and FRUN stays 0.
  std::int32_t pos = 0, num = -1;
  frame::kknxpo(l, pos, limit, num);
  if (num >= 0) {
    frun = num;
    return;
  }
  FixedText w{word, 32};
  frame::kkcaps(w);
  filnam.assign(w.view());
}

void udoe(std::int32_t iunit, std::int32_t cz, std::string_view stmt) {
  std::string s(stmt.substr(0, 24));
  s.resize(24, ' ');
  error_line("(' un-sys ',I3,' **ERROR** ',I5,',  DAIO - ',A)", {iunit, cz, s});
}

void udopen(std::int32_t unt, std::int32_t kod, FixedText newnam, std::int32_t& lrecl, std::int32_t& istat) {
  // KOD packs two values as 8 * form + action: 19 is form 2 ("F") with action 3, create a new
  // file.
  const std::int32_t form = kod / 8;
  const std::int32_t action = kod - 8 * form;
  // Actions 0 and 7 open like action 1, and fail like it: never with status 0.
  const std::int32_t act = action >= 1 && action <= 6 ? action : 1;
  const char* fmt = form == 1 ? "U" : form == 2 ? "F" : " ";
  std::int32_t newun = 0, bksz = 0, ic = 0;
  upfncu(" ", " ", unt, newnam, newun, lrecl, bksz, ic);
  // Rounds bytes up to 4-byte words: 80 gives 20 and 81 gives 21. An unknown length of -1 becomes
  // 0.
  lrecl = (lrecl + 3) / 4;
  istat = 0;
  const bool open = unt >= 1 && unt <= 256 && updaio_.UPRECL[unt - 1] >= 0;
  // An open unit needs no more work, except for actions 3 and 4, which must still look at the file
  // itself.
  if (ic == 0 && open && act != 3 && act != 4) {
    if (act == 5) istat = -1;  // an open unit's file is present
    return;
  }
  if (ic != 0) {
    // -1 is the loading call's "not found", not a record-length problem.
    udoe(unt, ic, ic == 1 || ic == -1 ? "unit number not found   "
                  : ic > 1            ? "cannot get file informtn"
                                      : "bad record length       ");
    // Failures are reported as the action number, so actions 0 and 7 fail with 1.
    istat = act;
    return;
  }
  // Action 6 only looks up: the caller gets path and record length, and no file is touched.
  if (act == 6) return;

  // The name the file really has (temporary names move to /tmp), so the
  // test, the delete and the exclusive create all see one file.
  std::string moved(newnam.view().substr(0, kNameLength));
  moved.resize(kNameLength, ' ');
  upnofi(FixedText{moved.data(), moved.size()}, 1);
  const std::string real(name_part(moved));

  upexis(unt, newnam.view(), ic);
  // upexis answers below 0 for no file, 0 for an existing one and above 0 for a failed check. The
  // lines below refine that by action.
  enum { New, Old, Err, NotFound, Exists, Close, Delete } state = ic < 0 ? New : ic == 0 ? Old : Err;
  if (act == 2 && state == New) state = NotFound;
  if (act == 3 && state == Old) state = Exists;
  if (act == 4 && state == Old) state = open ? Close : Delete;
  if (state == Err) udoe(unt, ic, "cannot check for exstnce");
  if (state == NotFound) udoe(unt, ic, "cannot find file to open");
  if (state == Exists) udoe(unt, ic, "file already exists     ");
  if (state == Err || state == NotFound || state == Exists) istat = act;
  // Action 5 only tests and never opens: -1 means present, 0 absent and 5 that the check failed.
  if (act == 5) {
    if (state == Old) istat = -1;
    return;
  }
  if (istat != 0) return;
  if (state == Close) upclos(unt, newnam.view(), ic);
  if (state == Close || state == Delete) {
    // Action 4 replaces a file: an open unit is closed first, the old file is deleted, and control
    // runs on to upopen for a fresh one.
    updele(unt, real, ic);
    if (ic > 0) {
      istat = act;
      return;
    }
  }
  if (act == 3) {
    // Created here, exclusively: two processes cannot both make it new.
    const int err = platform::create_new_file(real);
    // Only an existing file stops the open here. After another error upopen is still tried, and
    // its status decides.
    if (err == EEXIST) {
      udoe(unt, err, "file already exists     ");
      istat = act;
      return;
    }
  }
  upopen(unt, newnam.view(), lrecl, fmt, ic);
  if (ic != 0) {
    istat = act;
    return;
  }
  // A positive record length marks the unit as direct (1), otherwise as sequential (2). The record
  // routines in direct.cpp refuse units in state 2.
  if (unt >= 1 && unt <= 256) ufiles_.IFILES[unt - 1] = lrecl > 0 ? 1 : 2;
}

}  // namespace volmar::files

// ---- exported routines ------------------------------------------------------------

namespace vf = volmar::files;

namespace {
// LMOF is the number of table entries; zero or less gives an empty table. NTY may be null, as from
// upfnll_, because upfnll never touches the types.
vf::FileTable table_of(char* nam, const int32_t* lmof, int32_t* nurec, int32_t* nublk, int32_t* nty) {
  const auto n = static_cast<std::size_t>(*lmof > 0 ? *lmof : 0);
  return {{nam, 32 * n}, {nurec, n}, {nublk, n}, {nty, nty ? n : 0}};
}
}  // namespace

extern "C" {

// The trailing size_t arguments are the hidden lengths a Fortran caller adds for its character
// arguments, in the order of those arguments. The strings carry no terminating null.
void upfncu_(const char* key, const char* filnam, const int32_t* filun, char* newnam, int32_t* newun, int32_t* rcln,
             int32_t* bksz, int32_t* ic, size_t key_len, size_t filnam_len, size_t newnam_len) {
  vf::upfncu({key, key_len}, {filnam, filnam_len}, *filun, {newnam, newnam_len}, *newun, *rcln, *bksz, *ic);
}

void upfngn_(char* name, size_t name_len) { vf::upfngn({name, name_len}); }

void upfnin_(const int32_t* unr, const int32_t* unw, char* filnam, int32_t* frun, char* key, size_t filnam_len,
             size_t key_len) {
  vf::upfnin(*unr, *unw, {filnam, filnam_len}, *frun, {key, key_len});
}

void upfnls_(const char* key, const char* afil, const int32_t* lmof, char* nam, int32_t* nurec, int32_t* nublk,
             int32_t* nty, int32_t* ic, size_t key_len, size_t afil_len, size_t /*nam_len: 32*/) {
  vf::upfnls({key, key_len}, {afil, afil_len}, table_of(nam, lmof, nurec, nublk, nty), *ic);
}

void upfnll_(const char* bfil, const int32_t* lmof, char* nam, int32_t* nurec, int32_t* nublk, int32_t* ic,
             size_t bfil_len, size_t /*nam_len: 32*/) {
  vf::upfnll({bfil, bfil_len}, table_of(nam, lmof, nurec, nublk, nullptr), *ic);
}

void udoe_(const int32_t* iunit, const int32_t* cz, const char* stmt, size_t stmt_len) {
  vf::udoe(*iunit, *cz, {stmt, stmt_len});
}

void udopen_(const int32_t* unt, const int32_t* kod, char* newnam, int32_t* lrecl, int32_t* istat,
             size_t newnam_len) {
  vf::udopen(*unt, *kod, {newnam, newnam_len}, *lrecl, *istat);
}

}  // extern "C"
