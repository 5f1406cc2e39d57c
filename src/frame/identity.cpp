// Program identity, version banner, parameter string and the process facts
// the rest of the system asks for. The process and environment calls of the
// run frame are made here and nowhere else above the platform layer.
#include "frame/identity.hpp"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "frame/pages.hpp"
#include "frame/words.hpp"
#include "platform/os.hpp"
#include "platform/uio.hpp"
#include "volmar/identity.h"
#include "volmar/records.h"

#ifndef VOLMAR_VERSION_LABEL
// Must stay a string literal, because get_prog_version joins it to its neighbouring literals at
// compile time.
#define VOLMAR_VERSION_LABEL "0.0.0"
#endif

namespace volmar::frame {

namespace {

// Version date of get_prog_version's text (a build setting, as the label).
constexpr const char* kVersionDate = "03/20/07";

// Programs that carry built-in version information.
constexpr const char* kVersionedPrograms[] = {"GRAVILON", "GENSTORE", "MOLBISK", "TEKOVA", "BELSIM",
                                              "TAMBURO",  "NOLK",     "KELMRIS", "LORVAT"};

// An unset variable and one set to nothing both come back as the empty string. The result is a
// copy, so a later change of the environment does not reach it.
std::string env_value(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}

// Copies `value` into a caller's NUL-ended text of `capacity` bytes, cutting
// it so the NUL fits. Returns the number of characters copied.
int copy_out(std::string_view value, char* out, std::size_t capacity) {
  // Without room for even the NUL nothing is written. Otherwise the text is cut: "GRAVILON" into 5
  // bytes leaves "GRAV" plus the NUL and returns 4.
  if (out == nullptr || capacity == 0) return 0;
  std::size_t n = std::min(value.size(), capacity - 1);
  if (n) std::memcpy(out, value.data(), n);
  out[n] = '\0';
  return static_cast<int>(n);
}

// A NUL-ended text that arrived with a hidden length: up to the first NUL,
// never beyond the length.
std::string_view c_text(const char* s, std::size_t len) {
  if (s == nullptr) return {};
  return {s, strnlen(s, len)};
}

// Only blanks are stripped, not tabs. Text that is all blanks gives an empty view, which usufit
// takes as "no suffix".
std::string_view trim_blanks(std::string_view s) {
  std::size_t b = s.find_first_not_of(' ');
  if (b == std::string_view::npos) return {};
  std::size_t e = s.find_last_not_of(' ');
  return s.substr(b, e - b + 1);
}

}  // namespace

// The widths are minimums, not limits: pid 42 and host id 1234 give "00042.0000001234", while a
// pid of six or more digits is kept whole and makes the suffix longer.
std::string process_suffix(std::int32_t pid, std::int32_t hostid) {
  std::string p = std::to_string(pid);
  if (p.size() < 5) p.insert(0, 5 - p.size(), '0');
  // Right-aligned in 10 columns, the blank columns then turned into "0": a
  // minus sign stays where right-alignment put it ("0000000-42").
  std::string h = std::to_string(hostid);
  if (h.size() < 10) h.insert(0, 10 - h.size(), '0');
  return p + "." + h;
}

std::string process_suffix() { return process_suffix(getpid2(), gethostid2()); }

std::int32_t getpid2() { return platform::process_id(); }

std::int32_t gethostid2() { return platform::host_id(); }

// The texts of the record have a fixed width and no NUL, so argver and parmf read them by their
// sizeof. Both take their values from this record, so it has to be filled before they are called.
void set_upvrsx(std::string_view pgmvrn, std::string_view pgmvrd, std::string_view pgmnam,
                std::int32_t mpgmrg, std::string_view pgmcmp, std::string_view pgmsys) {
  assign_blank_padded(upvrsx_.PGMVRN, sizeof upvrsx_.PGMVRN, pgmvrn);
  assign_blank_padded(upvrsx_.PGMVRD, sizeof upvrsx_.PGMVRD, pgmvrd);
  assign_blank_padded(upvrsx_.PGMNAM, sizeof upvrsx_.PGMNAM, pgmnam);
  upvrsx_.MPGMRG = mpgmrg;
  assign_blank_padded(upvrsx_.PGMCMP, sizeof upvrsx_.PGMCMP, pgmcmp);
  assign_blank_padded(upvrsx_.PGMSYS, sizeof upvrsx_.PGMSYS, pgmsys);
}

// Must follow set_upvrsx, whose fields it prints. Only the first 8 characters of the argument
// count, so "-versions" is accepted too, while "-Version" and "-v" let the program carry on.
void argver() {
  // The first 8 characters of the first argument, blank-padded.
  std::string first = uio::arg(1).substr(0, 8);
  first.resize(8, ' ');
  if (first != "-version" && first != "-VERSION") return;
  uio::write(6, "('    Program:  ',A,'    Version:  ',A,'    Date:  ',A)",
             {std::string_view(upvrsx_.PGMNAM, sizeof upvrsx_.PGMNAM),
              std::string_view(upvrsx_.PGMVRN, sizeof upvrsx_.PGMVRN),
              std::string_view(upvrsx_.PGMVRD, sizeof upvrsx_.PGMVRD)});
  uio::quit(0);
}

// The built-in parameter string depends only on the program name in the record; a program not
// named here gets blanks.
void parmf(std::int32_t& lparm, FixedText parm) {
  std::string_view name(upvrsx_.PGMNAM, sizeof upvrsx_.PGMNAM);
  if (blank_padded_equal(name, "KELMRIS"))
    parm.assign("CHNG  OLD  NEW");
  else if (blank_padded_equal(name, "GENSTORE"))
    parm.assign("NEW");
  else
    parm.fill(' ');
  // Measured on the caller's field after it is filled, not on the literal.
  lparm = lenstr(parm);
}

// Does the work of parmf and adds a trace line on unit ICMPRU when ICMTRC is above 0. The trace
// comes after the call so that it shows the values being returned.
void ugtprm(std::int32_t& lpmfld, FixedText pmfld) {
  parmf(lpmfld, pmfld);
  if (ucmdbx_.ICMTRC > 0) {
    uline(ucmdbx_.ICMPRU, 1);
    uio::write_list(ucmdbx_.ICMPRU, {"EXIT UGTPRM -", " LPMFLD=", lpmfld, " PMFLD=", pmfld.view()});
  }
}

// Builds a new name from the file name open on unit iun by putting suf before the extension:
// "/data/run.log" with "_a" gives "/data/run_a.log". newnam is assigned on every path, and gets
// the empty text when the inquiry fails, when the unit is not open (istat stays 0) or when the
// name has no base part (istat -1).
void usufit(std::int32_t iun, std::string_view suf, FixedText newnam, std::int32_t& istat) {
  constexpr std::size_t kNameLength = 128;
  std::string result;
  uio::UnitInfo info;
  istat = uio::inquire(iun, info);
  if (istat == 0 && info.opened) {
    std::string name = info.name.substr(0, kNameLength);
    std::string_view suffix = trim_blanks(suf.substr(0, std::min<std::size_t>(suf.size(), 32)));
    if (suffix.empty()) {
      // With no suffix the name goes back as it is, without the test for a base part.
      result = name;
    } else {
      // The base name runs from after the last "/" to the name's last
      // non-blank character: blanks inside a base name belong to it.
      name.resize(trimmed_length(name));
      std::size_t slash = name.rfind('/');
      std::size_t base = slash == std::string::npos ? 0 : slash + 1;
      // True for a name that ends in "/" and for a blank one: there is nothing to attach the
      // suffix to.
      if (base >= name.size()) {
        istat = -1;
      } else {
        // The first dot of the base name that is not its first character:
        // ".cfg.old" takes the suffix before ".old".
        std::size_t dot = name.find('.', base + 1);
        // The search started inside the base name, so dots in directories do not count:
        // "dir.d/out" with "_a" becomes "dir.d/out_a".
        if (dot == std::string::npos)
          result = name + std::string(suffix);
        else
          result = name.substr(0, dot) + std::string(suffix) + name.substr(dot);
        // The cut falls at the end of the name: 120 characters plus a suffix of 10 lose the last
        // 2.
        result.resize(std::min(result.size(), kNameLength));
      }
    }
  }
  newnam.assign(result);
}

// Splits at the first "=", so "A=b=c" sets A to "b=c" and "A=" passes an empty value. Text without
// "=" or with nothing before it is refused with -1.
int putenv_(std::string_view name_value) {
  std::size_t eq = name_value.find('=');
  if (eq == std::string_view::npos || eq == 0) return -1;
  std::string name(name_value.substr(0, eq));
  std::string value(name_value.substr(eq + 1));
  // The environment keeps its own copy, so the caller may reuse its text.
  return platform::set_environment(name, value) ? 0 : -1;
}

int system_(std::string_view command) {
  return platform::run_shell_command(std::string(command));
}

// This is the environment's PWD, not a question to the system: a chdir alone does not change it.
std::string get_pwd() { return env_value("PWD"); }

std::string gethomedirectory() { return env_value("HOME"); }

std::string get_prog_version(std::string_view progname, int iprint) {
  std::string version;
  // The name must match exactly, in upper case and without trailing blanks.
  bool known = std::any_of(std::begin(kVersionedPrograms), std::end(kVersionedPrograms),
                           [&](const char* p) { return progname == p; });
  std::string name(progname);
  if (known) {
    // With the default label NOLK gives "Program NOLK (Version:  0.0.0 03/20/07)".
    version = "Program " + name + " (Version:  " VOLMAR_VERSION_LABEL " " + kVersionDate + ")";
  } else {
    // Printed whatever iprint says; iprint governs only the version line below.
    uio::printf_out("Warning: Default version information not available for program %s.\n", name.c_str());
    version = "? no version information ?";
  }
  if (iprint == 1) uio::print_out(version + "\n");
  return version;
}

// Takes the version from the database name: the characters that end at its last digit, at most
// ldb_version - 1 of them. For "my_ab12xy" and ldb_version 5 the last digit ends character 7, so
// the 4 characters "ab12" are kept. A name without a digit gives an empty version and istat 1.
std::string get_db_version(std::string_view apps_var, std::string_view db_name, int ldb_version,
                           int ldebug, int& istat) {
  if (ldebug > 1) uio::print_out("enter get_db_version\n");
  istat = 0;
  std::string version;
  std::size_t last = db_name.find_last_of("0123456789");
  if (last != std::string_view::npos) {
    std::size_t upto = last + 1;  // characters up to and including the last digit
    // Strictly less, because ldb_version counts the NUL as well: "ab12" fits whole in 5 but not in
    // 4, where "b12" remains.
    if (static_cast<long>(upto) < ldb_version) {
      version = db_name.substr(0, upto);
    } else {
      // An ldb_version of 1 or less keeps nothing and so ends in the warning below. The test also
      // keeps a negative value from turning into a huge unsigned count.
      std::size_t keep = ldb_version > 1 ? static_cast<std::size_t>(ldb_version - 1) : 0;
      version = db_name.substr(upto - keep, keep);
    }
  }
  std::string var(apps_var), name(db_name);
  if (!version.empty() && version != " ") {
    uio::printf_out("NOTE: %s (%s) obtained from db_name (%s).\n", var.c_str(), version.c_str(), name.c_str());
  } else {
    uio::printf_out("WARNING in get_db_version: cannot apps_default get %s from %s.\n", var.c_str(),
                    name.c_str());
    istat = 1;
  }
  if (ldebug > 0) uio::printf_out("in get_dbversion - %s=%s\n", var.c_str(), version.c_str());
  if (ldebug > 1) uio::print_out("exit get_db_version\n");
  return version;
}

// Seconds since the epoch at local midnight starting the given date, since the hour, minute and
// second stay zero. Two neighbouring dates can differ by other than 86400 where daylight saving
// changes. The -1 of mktime for a time it cannot represent is passed on.
long get_time_secs(int year, int month, int day) {
  // The fields go to mktime as they are, so day 100 of January becomes a day
  // of April and month 13 the January after.
  std::tm t{};
  // std::tm counts years from 1900 and months from 0, so the year must be given in full: 2007
  // becomes 107.
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  // A negative value lets the library find out whether daylight saving holds on that date; 0 would
  // shift summer dates by the hour.
  t.tm_isdst = -1;
  return static_cast<long>(std::mktime(&t));
}

void pdendq(std::string_view, std::int32_t& istat) { istat = 0; }

void uprdsa(std::string_view, std::int32_t, std::string_view, std::int32_t, std::int32_t,
            std::int32_t& istat) {
  istat = 0;
}

}  // namespace volmar::frame

namespace vf = volmar::frame;

extern "C" {

// The lengths come by value after all other arguments, one for each text in the order of the
// texts, as Fortran compilers pass them. The texts need no NUL.
void set_upvrsx_(const char* pgmvrn, const char* pgmvrd, const char* pgmnam, const int32_t* mpgmrg,
                 const char* pgmcmp, const char* pgmsys, size_t pgmvrn_len, size_t pgmvrd_len,
                 size_t pgmnam_len, size_t pgmcmp_len, size_t pgmsys_len) {
  vf::set_upvrsx({pgmvrn, pgmvrn_len}, {pgmvrd, pgmvrd_len}, {pgmnam, pgmnam_len}, *mpgmrg,
                 {pgmcmp, pgmcmp_len}, {pgmsys, pgmsys_len});
}

void argver_(void) { vf::argver(); }

void parmf_(int32_t* lparm, char* parm, size_t parm_len) { vf::parmf(*lparm, {parm, parm_len}); }

void ugtprm_(int32_t* lpmfld, char* pmfld, size_t pmfld_len) { vf::ugtprm(*lpmfld, {pmfld, pmfld_len}); }

void usufit_(const int32_t* iun, const char* suf, char* newnam, int32_t* istat, size_t suf_len,
             size_t newnam_len) {
  vf::usufit(*iun, {suf, suf_len}, {newnam, newnam_len}, *istat);
}

// Takes a NUL-ended string with no hidden length. The vf:: is needed: a bare putenv_ here would
// call this function itself.
int putenv_(const char* string) { return string ? vf::putenv_(string) : -1; }

int system_(const char* command) { return vf::system_(command ? command : ""); }

// Each of the two calls exists with and without the trailing underscore, so that both C and
// Fortran callers link; the value comes back through the pointer.
void getpid2(int32_t* pid) { *pid = vf::getpid2(); }
void getpid2_(int32_t* pid) { *pid = vf::getpid2(); }
void gethostid2(int32_t* hostid) { *hostid = vf::gethostid2(); }
void gethostid2_(int32_t* hostid) { *hostid = vf::gethostid2(); }

// pwd_len is the full size of the buffer, NUL included, and length receives the characters
// actually copied: "/home/user1" into 10 bytes gives "/home/use" and 9.
void get_pwd(char* pwd, int* length, size_t pwd_len) { *length = vf::copy_out(vf::get_pwd(), pwd, pwd_len); }

void gethomedirectory(char* home_directory, int* length, size_t home_directory_len) {
  *length = vf::copy_out(vf::gethomedirectory(), home_directory, home_directory_len);
}

void get_prog_pathname(const char* argv, char* progpath, int iprint, size_t argv_len, size_t progpath_len) {
  vf::copy_out(vf::c_text(argv, argv_len), progpath, progpath_len);
  // With a zero progpath_len copy_out writes no NUL, so progpath could not be printed as a string.
  if (iprint == 1 && progpath_len > 0) uio::printf_out("Program pathname is %s.\n", progpath);
}

void get_prog_version(const char* progname, char* version, int iprint, size_t progname_len,
                      size_t version_len) {
  vf::copy_out(vf::get_prog_version(vf::c_text(progname, progname_len), iprint), version, version_len);
}

void get_db_version(const char* apps_var, int /*iapps_req*/, const char* db_name, char* db_version,
                    int ldb_version, int /*iprint*/, int ldebug, int* istat) {
  std::string v = vf::get_db_version(apps_var ? apps_var : "", db_name ? db_name : "", ldb_version, ldebug,
                                     *istat);
  // ldb_version is both the limit for the version and the size of db_version. The version has at
  // most ldb_version - 1 characters, so copy_out never cuts it here.
  if (ldb_version > 0) vf::copy_out(v, db_version, static_cast<size_t>(ldb_version));
}

long get_time_secs(int year, int month, int day) { return vf::get_time_secs(year, month, day); }

void pdendq_(const char* action, int32_t* istat, size_t action_len) { vf::pdendq({action, action_len}, *istat); }

// The unnamed lengths at the end belong to the four text arguments and keep the signature in step
// with what Fortran callers pass.
void ualcdb_(const char*, const char*, const int32_t*, const char*, const char*, int32_t* ierr, size_t, size_t,
             size_t, size_t) {
  *ierr = 0;
}

void uddst_(const char*, const int32_t*, int32_t* istat, size_t) { *istat = 0; }

void uddtbl_(const int32_t*, const int32_t*, const char*, const int32_t*, const int32_t*, const int32_t*,
             const int32_t*, int32_t* ierr, size_t) {
  *ierr = 0;
}

void udsal3_(const int32_t*, const char*, const char*, const char*, const int32_t*, const int32_t*, const char*,
             const int32_t*, const int32_t*, int32_t* istat, size_t, size_t, size_t, size_t) {
  *istat = 0;
}

void ugtres_(const int32_t*, const int32_t*, const int32_t*, const int32_t*, const int32_t*, const int32_t*,
             const int32_t*, const int32_t*, const int32_t*, const double*, const int32_t*, int32_t* ierr) {
  *ierr = 0;
}

void uprdsa_(const char* ddname, const int32_t* nunit, const char* dsname, const int32_t* iprerr,
             const int32_t* lpunit, int32_t* istat, size_t ddname_len, size_t dsname_len) {
  // The integer arguments are dereferenced here, so they must point to values even though uprdsa
  // does not use them.
  vf::uprdsa({ddname, ddname_len}, *nunit, {dsname, dsname_len}, *iprerr, *lpunit, *istat);
}

void uprdsn_(const char*, const int32_t*, const char*, const int32_t*, const int32_t*, int32_t* istat, size_t,
             size_t) {
  *istat = 0;
}

void uprmpt_(const int32_t*, int32_t* ierr) { *ierr = 0; }

void w3ak18_(const char*, const char*, const int32_t*, int32_t* istat, size_t, size_t) { *istat = 0; }

}  // extern "C"
