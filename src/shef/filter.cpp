// The SHEF filter program: options and file names from the command line, the
// files opened on their fixed units, the decoder run, the summary, the list
// of files used, and the help text.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "frame/tokens.hpp"
#include "platform/os.hpp"
#include "platform/uio.hpp"
#include "shef/shef.hpp"

namespace volmar::shef {
namespace {

constexpr int kParmUnit = 10, kInUnit = 11, kOutUnit = 12, kErrUnit = 13;
constexpr std::size_t kNameLength = 128;
constexpr int kNameTooLong = 36;  // the status of a name that does not fit
constexpr int kRefused = 87;      // an output that would overwrite this run's own files

// The standard-error unit: a token value of one or two characters, digits
// with at most one blank, gives that unit; anything else 7.
int stderr_unit_from_token() {
  std::string v;
  if (frame::get_apps_defaults("stderr_unitno", v) != 0 || v.empty() || v.size() > 2) return 7;
  int unit = 0, digits = 0;
  for (const char c : v) {
    if (is_digit(c)) {
      unit = unit * 10 + (c - '0');
      ++digits;
    } else if (c != ' ') {
      return 7;
    }
  }
  return digits ? unit : 7;
}

// The files this run has opened, which a "NEW" file must not overwrite.
struct Guard {
  std::vector<platform::FileIdentity> files;
  void add(const std::string& path) { files.push_back(platform::file_identity(path)); }
  bool covers(const platform::FileIdentity& id) const {
    if (id.kind != platform::FileIdentity::Kind::Regular) return false;
    for (const auto& f : files)
      if (f.same_file(id)) return true;
    return false;
  }
};

enum class Mode { Old, New };

// Opens one file (see the ABORT lines below for a failure). A blank name
// keeps the default unit and opens nothing.
void shopfl(int& ie, int iu, int& luxx, int nuxxdf, int nuxx, const std::string& fnam, Mode mode, uio::Form form,
            std::string_view messg, const Guard& guard) {
  luxx = nuxxdf;
  if (ie != 0 || trim_right(fnam).empty()) return;
  luxx = nuxx;
  if (fnam.size() > kNameLength) {
    ie = kNameTooLong;  // never cut: a shorter name is another file
  } else if (mode == Mode::Old) {
    uio::FileInfo info;
    uio::inquire(fnam, info);
    ie = info.exists ? uio::open(nuxx, uio::OpenSpec{fnam, uio::Status::Old, uio::Access::Sequential, form},
                                 uio::kNone)
                     : -1;
  } else {
    using Kind = platform::FileIdentity::Kind;
    const platform::FileIdentity id = platform::file_identity(fnam);
    if (guard.covers(id)) {
      ie = kRefused;
    } else if (id.kind == Kind::Regular || id.kind == Kind::None) {
      // A regular file is deleted and made anew; a link at the name is
      // replaced, its target left alone.
      if (id.kind == Kind::Regular) platform::remove_name(fnam);
      ie = uio::open(nuxx, uio::OpenSpec{fnam, uio::Status::New, uio::Access::Sequential, form}, uio::kNone);
    } else if (id.kind == Kind::Fifo || id.kind == Kind::CharDevice) {
      ie = uio::open(nuxx, uio::OpenSpec{fnam, uio::Status::Old, uio::Access::Sequential, form}, uio::kNone);
    } else {
      ie = kRefused;
    }
  }
  if (ie == 0) return;
  std::string name = fnam;
  if (name.size() < kNameLength) name.resize(kNameLength, ' ');
  uio::write(iu, "('ABORT: (',I6,') cannot ',A)", {ie, messg}, uio::kAll);
  uio::write(iu, "(' file: ',A)", {std::string_view(name)}, uio::kAll);
}

struct Units {
  int in = -1, out = -1, parm = -1, err = -1, copy = -1;
  void off() { in = out = parm = err = copy = -1; }
};

void close_if(int unit, int file_unit) {
  if (unit == file_unit) uio::close(unit, uio::Dispose::Keep, uio::kNone);
}

void shhelp() {
  static constexpr std::string_view kLines[] = {
      "",
      "",
      " Lorvat is a UNIX filter program to decode shef messages.",
      " It can be used by piping messages into it and redirecting",
      " output to a file; or by giving it filename arguments for",
      " input, output, and errors.",
      "",
      " One of the following options may be given as the first",
      " argument:",
      "",
      "  -1 .. Text output as one long line, full quotes (default)",
      "  -2 .. Text output as two lines, quotes limited to 66 chars",
      "  -b .. Binary output if output is to a file",
      "  -h .. Output a help message on how to run lorvat (stdout)",
      "",
      " General forms:",
      "",
      "  lorvat  [option]  input_file  [output_file]  [error_file]",
      "  cmd-mesg  |  lorvat  [option]  [> out_file]  [2> err_file]",
      "",
      " Examples:",
      "",
      "  lorvat  shef_messg_in",
      "  lorvat  -b  shef_messg_in  decode_out  err_out",
      "  lorvat  -2  shef_messg_in  >  decode_out",
      "  echo \".A SAMPL 0615 Z DH12/HG 4.2\"  |  lorvat  2>&-",
      "  cat  shef_messg_in  |  lorvat  >  decode_out  2>  err_out",
      "",
  };
  for (const std::string_view line : kLines) uio::write_record_text(6, line, uio::kAll);
}

// Start-up: returns the five units, all -1 when the program is not to run.
Units shopit(bool& helped) {
  Units u;
  helped = false;
  const int iu = stderr_unit_from_token();
  std::string parm = "SHEFPARM";
  if (uio::FileInfo info; uio::inquire(parm, info) != 0 || !info.exists) {
    std::string dir;
    if (frame::get_apps_defaults("vtq_sys_dir", dir) != 0) return u;
    parm = dir + "/SHEFPARM";
    if (parm.size() > kNameLength) return u;  // never cut to another name
  }
  char letter = 'D';
  std::array<std::string, 3> names;
  std::size_t named = 0;
  for (int i = 1; i <= uio::arg_count(); ++i) {
    const std::string a = uio::arg(i);
    if (!a.empty() && a[0] == '-') {
      const char c = a.size() > 1 ? a[1] : ' ';
      letter = is_lower(c) ? static_cast<char>(c - 'a' + 'A') : c;
    } else if (named < names.size()) {
      names[named++] = a;
    }
  }
  if (letter == 'H') {
    shhelp();
    helped = true;
    return u;
  }
  Guard guard;
  int ie = 0;
  shopfl(ie, iu, u.parm, kParmUnit, kParmUnit, parm, Mode::Old, uio::Form::Formatted, "open SHEFPARM!", guard);
  if (ie == 0) guard.add(parm);
  shopfl(ie, iu, u.in, 5, kInUnit, names[0], Mode::Old, uio::Form::Formatted, "open input file!", guard);
  if (ie != 0) {
    close_if(u.parm, kParmUnit);
    u.off();
    return u;
  }
  guard.add(u.in == kInUnit ? names[0] : std::string("/dev/stdin"));
  const bool out_named = !trim_right(names[1]).empty();
  if (letter == 'B' && !out_named) letter = 'D';  // binary never goes to standard output
  shfmot(FormCmd::PutValue, letter);
  const uio::Form out_form = letter == 'B' ? uio::Form::Unformatted : uio::Form::Formatted;
  shopfl(ie, iu, u.out, 6, kOutUnit, names[1], Mode::New, out_form, "open output file!", guard);
  if (ie != 0) {
    close_if(u.parm, kParmUnit);
    close_if(u.in, kInUnit);
    u.off();
    return u;
  }
  guard.add(u.out == kOutUnit ? names[1] : std::string("/dev/stdout"));
  shopfl(ie, iu, u.err, iu, kErrUnit, names[2], Mode::New, uio::Form::Formatted, "open error file!", guard);
  if (ie != 0) {
    close_if(u.parm, kParmUnit);
    close_if(u.in, kInUnit);
    close_if(u.out, kOutUnit);
    u.off();
    return u;
  }
  u.copy = -1;
  return u;
}

// Registers the units and decodes; false when the units do not fit together.
bool shdriv(const Units& u) {
  auto out_of_range = [](int n) { return n < 0 || n > 99; };
  if (out_of_range(u.in) || out_of_range(u.out) || out_of_range(u.parm) || u.in == u.out || u.in == u.parm ||
      u.out == u.parm || u.err == u.in || u.err == u.parm || u.copy == u.in || u.copy == u.parm)
    return false;
  put_unit(Stream::In, u.in);
  put_unit(Stream::Out, u.out);
  put_unit(Stream::Parm, u.parm);
  put_unit(Stream::Error, u.err);
  put_unit(Stream::Copy, u.copy);
  shdcod();
  Scan s;
  sherr('S', 0, s);
  std::array<char, 8> vern;
  std::int32_t lenv = 0;
  shvern(VersionCmd::WriteVersion, vern, lenv);
  return true;
}

// One listing line, on the listing unit and on the error unit when it differs.
void listing_line(int iu, int luer, std::string_view text) {
  uio::write_record_text(iu, text, uio::kAll);
  if (luer != iu && luer >= 0) uio::write_record_text(luer, text, uio::kAll);
}

void shclwr(int iu, int luer, int luxx, int nuxx, std::string_view label) {
  if (luxx != nuxx) return;
  uio::UnitInfo info;
  if (uio::inquire(luxx, info) != 0) return;
  const std::string_view name = trim_right(info.name);
  if (name.empty()) return;
  uio::write(iu, "(A,A)", {label, name}, uio::kAll);
  if (luer != iu && luer >= 0) uio::write(luer, "(A,A)", {label, name}, uio::kAll);
}

void shclit(Units& u) {
  if (u.in < 0) return;
  const int iu = stderr_unit_from_token();
  if (iu >= 0) {
    listing_line(iu, u.err, "");
    shclwr(iu, u.err, u.parm, kParmUnit, "  shefparm file used:  ");
    shclwr(iu, u.err, u.in, kInUnit, "     Input file used:  ");
    shclwr(iu, u.err, u.out, kOutUnit, " Output file created:  ");
    shclwr(iu, u.err, u.err, kErrUnit, "  Error file created:  ");
    listing_line(iu, u.err, "");
  }
  close_if(u.parm, kParmUnit);
  close_if(u.in, kInUnit);
  close_if(u.out, kOutUnit);
  close_if(u.err, kErrUnit);
  if (u.copy > 0) uio::close(u.copy, uio::Dispose::Keep, uio::kNone);
  u.off();
}

}  // namespace

int lorvat() {
  // The standard-error unit of the run reaches standard error while it runs.
  const int old_stderr = uio::stderr_unit();
  const int iu = stderr_unit_from_token();
  if (iu != old_stderr && iu >= 0 && iu <= 99) uio::set_stderr_unit(iu);
  bool helped = false;
  Units u = shopit(helped);
  int status = 1;
  if (helped) {
    status = 0;
  } else if (u.in >= 0) {
    if (shdriv(u)) {
      const DecodeOutcome o = last_decode_outcome();
      status = o.stopped || o.write_failed ? 2 : 0;
    }
  }
  shclit(u);
  uio::flush_all();
  if (uio::stderr_unit() != old_stderr) uio::set_stderr_unit(old_stderr);
  return status;
}

}  // namespace volmar::shef

extern "C" void lorvat_main() { volmar::shef::lorvat(); }
extern "C" void lorvat_main_() { volmar::shef::lorvat(); }
