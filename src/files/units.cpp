// The unit table UPDAIO and the primitives every other file routine opens,
// closes, deletes and tests files through.
#include "files/units.hpp"

#include <cerrno>
#include <climits>
#include <cstring>
#include <string>

#include "frame/identity.hpp"
#include "frame/tokens.hpp"
#include "frame/words.hpp"
#include "platform/os.hpp"
#include "volmar/files.h"

namespace volmar::files {
namespace {

// Opens, closes, deletes and tests files by unit number or name through the uio run time, and
// notes in updaio_.UPRECL which units are open: -1 for closed, otherwise the record length given
// to upopen, 0 for sequential. upinio has to run first, since it resets that table and sets the
// standard units and the message units UU and UE. Results come back in ic: 0 for success, a
// positive error status, or a negative code such as not found. upcloa closes what the table lists,
// and upstop does so before ending the process. The exported wrappers at the end only convert
// arguments.
std::string token(std::string_view name) {
  std::string value;
  frame::get_apps_defaults(name, value);
  return value;
}

// First two characters "on", "ON" or "On".
bool switched_on(std::string_view value) {
  // A value shorter than two characters gives a shorter piece and no match, so an empty token is
  // off. "only" counts as on, "oN" does not.
  std::string_view two = value.substr(0, 2);
  return two == "on" || two == "ON" || two == "On";
}

// The first 128 characters of a name, blank-padded to 128.
std::string name_field(std::string_view filnm) {
  // The padding gives upnofi room to write a longer name back into the same field.
  std::string f(filnm.substr(0, kNameLength));
  f.resize(kNameLength, ' ');
  return f;
}

// Unit numbers count from 1 and the array from 0, so unit 256 is entry 255. set_entry ignores
// units outside this range, which lets upclos pass on whatever unit a file was found on.
bool in_table(std::int32_t unit) { return unit >= 1 && unit <= 256; }

void set_entry(std::int32_t unit, std::int32_t value) {
  if (in_table(unit)) updaio_.UPRECL[unit - 1] = value;
}

// upclos does not disconnect these units, because prompts, answers and messages still go through
// them.
bool standard_unit(std::int32_t unit) {
  return unit == updaio_.UR || unit == updaio_.UW || unit == updaio_.UTR || unit == updaio_.UTW;
}

// A second upinio would reset the table to -1 and lose track of the units opened since the first.
bool upinio_done = false;

}  // namespace

// The result points into the argument, which must outlive it. Callers that pass a temporary copy
// the result into a std::string within the same statement.
std::string_view name_part(std::string_view name) {
  return name.substr(0, static_cast<std::size_t>(frame::lenstr(name)));
}

void log_line(std::string_view fmt, std::initializer_list<uio::Val> items) {
  if (updaio_.UU >= 0) uio::write(updaio_.UU, fmt, items, uio::kAll);
}

void error_line(std::string_view fmt, std::initializer_list<uio::Val> items) {
  if (updaio_.UE >= 0) uio::write(updaio_.UE, fmt, items, uio::kAll);
}

// "6" gives unit 6 and "15" gives 10 * 1 + 5 = 15. An empty or longer value leaves -1, which keeps
// UW, and any message unit copied from it, switched off.
std::int32_t std_err_unit() {
  const std::string v = token("stderr_unitno");
  std::int32_t unit = -1;
  if (v.size() == 1) unit = v[0] - '0';
  else if (v.size() == 2) unit = 10 * (v[0] - '0') + (v[1] - '0');
  // A token of "-1" is computed as 10 * -3 + 1 = -29 and is brought back to -1 here.
  return unit < -1 || unit > 99 ? -1 : unit;
}

void upinio() {
  if (upinio_done) return;
  upinio_done = true;
  updaio_.UTR = 5;
  updaio_.UTW = 6;
  updaio_.UR = updaio_.UTR;
  updaio_.UW = std_err_unit();
  updaio_.UE = -1;
  updaio_.UU = -1;
  updaio_.MUPRECL = 256;
  for (auto& e : updaio_.UPRECL) e = -1;
  // UU and UE are copies of UW, so switching them on has no effect while UW is -1.
  if (switched_on(token("kud_log_output"))) updaio_.UU = updaio_.UW;
  if (switched_on(token("kud_error_output"))) updaio_.UE = updaio_.UW;
  // Entry 0 marks a unit as taken, so updele does not choose it as its work unit. The test leaves
  // out units that are switched off.
  for (std::int32_t unit : {updaio_.UR, updaio_.UW, updaio_.UU, updaio_.UE})
    if (unit > 0) set_entry(unit, 0);
}

// Recognises the names upnofi makes when it moves a file to /tmp. The dot belongs to the
// comparison: without it, suffix 23 would also accept a name ending in ".123".
bool is_private_temp_name(std::string_view name) {
  const std::string body = "." + frame::process_suffix();
  name = name_part(name);
  return name.starts_with("/tmp/") && name.ends_with(body);
}

// A blank name opens a scratch file, and irecl of 1 or more selects direct access. For a unit
// outside 1 to MUPRECL ic stays -1 and no message is written.
void upopen(std::int32_t iunit, std::string_view filnm, std::int32_t irecl, std::string_view fmt,
            std::int32_t& ic) {
  ic = -1;
  std::string field = name_field(filnm);
  const bool fits = upnofi(FixedText{field.data(), field.size()}, 1) != Rewrite::TooLong;
  std::string name(name_part(field));
  std::string old_name;

  // The record length sets the default form, and an F or U at the start of fmt overrides it. Any
  // other letter leaves the default.
  uio::Form form = irecl < 1 ? uio::Form::Formatted : uio::Form::Unformatted;
  const char f = fmt.empty() ? ' ' : fmt[0];
  if (f == 'F' || f == 'f') form = uio::Form::Formatted;
  if (f == 'U' || f == 'u') form = uio::Form::Unformatted;

  if (iunit < 1 || iunit > updaio_.MUPRECL) return;

  uio::UnitInfo before;
  if (int st = uio::inquire(iunit, before); st != uio::kOk) {
    ic = st;  // a failed inquiry of the unit gives no line
    return;
  }
  old_name = before.name;

  const bool named = !name.empty();
  const bool direct = irecl >= 1;
  const char* kind = named ? (direct ? " dam " : " sam ") : (direct ? " tdm " : " tsm ");
  // Must be found out before the open, which may itself create the file; the "create" log lines
  // depend on it.
  bool existed = false;
  int status = uio::kOk;
  if (named) {
    uio::FileInfo fi;
    status = uio::inquire(name, fi);
    existed = fi.exists;
  }
  // Each step runs only while status is still kOk, so the first failure is the one reported and a
  // name that does not fit is never opened.
  if (status == uio::kOk && !fits) status = ENAMETOOLONG;
  // A temporary file of this process in /tmp is opened only when it is our own
  // regular file, or created fresh: a planted file or link there is refused.
  if (status == uio::kOk && named && is_private_temp_name(name)) status = platform::prepare_private_file(name);
  if (status == uio::kOk) {
    uio::OpenSpec spec;
    spec.file = name;
    spec.status = named ? uio::Status::Unknown : uio::Status::Scratch;
    spec.access = direct ? uio::Access::Direct : uio::Access::Sequential;
    spec.form = form;
    // irecl counts 4-byte words: 80 gives a recl of 320.
    spec.recl = direct ? 4 * irecl : 0;
    status = uio::open(iunit, spec, uio::kAll);
  }
  if (status == uio::kOk) {
    // Asks for the name as the run time holds it, so the log can also name a scratch file.
    uio::UnitInfo after;
    status = uio::inquire(iunit, after);
    if (status == uio::kOk) name = after.name;
  }
  ic = status;
  if (ic > 0) {
    error_line(std::string("(' un-opn',I4,'  **ERROR** is',I5,'") + kind + "',A)", {iunit, ic, name});
    return;
  }
  if (before.opened) log_line("(' un-opn',I4,'     closed old file   ',A)", {iunit, name_part(old_name)});
  if (named && !direct && !existed) log_line("(' un-opn',4X,'     create seq        ',A)", {name});
  if (named && direct && !existed) log_line("(' un-opn',4X,'     create dam r=',I4,' ',A)", {irecl, name});
  if (named && !direct) log_line("(' un-opn',I4,'     seq on',4X,'        ',A)", {iunit, name});
  if (named && direct) log_line("(' un-opn',I4,'     dam on',4X,' r=',I4,' ',A)", {iunit, irecl, name});
  if (!named && !direct) log_line("(' un-opn',I4,'     tseq -',4X,'        ',A)", {iunit, name});
  if (!named && direct) log_line("(' un-opn',I4,'     tdam -',4X,' r=',I4,' ',A)", {iunit, irecl, name});
  set_entry(iunit, irecl);
}

// A positive iunit decides and filnm is then ignored; the name is looked up only when iunit is 0
// or less. With neither, or when nothing is open, ic stays -1 without a message.
void upclos(std::int32_t iunit, std::string_view filnm, std::int32_t& ic) {
  ic = -1;
  std::string name(name_part(name_field(filnm)));
  std::int32_t unit = iunit;
  bool open = false;
  int status = uio::kOk;
  if (iunit <= 0 && !name.empty()) {
    uio::FileInfo fi;
    status = uio::inquire(name, fi);
    open = fi.opened;
    unit = fi.unit;
  } else if (iunit > 0) {
    uio::UnitInfo ui;
    status = uio::inquire(iunit, ui);
    open = ui.opened;
  } else {
    return;
  }
  if (status == uio::kOk && open) {
    uio::UnitInfo ui;
    status = uio::inquire(unit, ui);
    if (status == uio::kOk) {
      name = ui.name;
      // For a standard unit the close is skipped but still counts as success, so its table entry
      // is cleared as well.
      if (!standard_unit(unit)) status = uio::close(unit, uio::Dispose::Default, uio::kAll);
    }
    if (status == uio::kOk) ic = 0;
  }
  if (status != uio::kOk) ic = status;
  if (ic == 0) {
    set_entry(unit, -1);
    // UU and UE are switched off before the log line, so nothing is written to the unit just
    // closed.
    if (updaio_.UU == unit) updaio_.UU = -1;
    if (updaio_.UE == unit) updaio_.UE = -1;
    log_line("(' un-clo',I4,'     closed            ',A)", {unit, name_part(name)});
  } else if (ic > 0) {
    error_line("(' un-clo',I4,' **ERROR** status is ',I4,'     ',A)", {unit, ic, name_part(name)});
  }
}

void upcloa() {
  for (std::int32_t n = 1; n <= 99; ++n) {
    if (updaio_.UPRECL[n - 1] < 0) continue;
    // Units that carry messages or answers stay open, so the closes in this loop can still be
    // logged.
    if (n == updaio_.UU || n == updaio_.UE || n == updaio_.UR || n == updaio_.UW) continue;
    std::int32_t ic = 0;
    upclos(n, " ", ic);
  }
}

// Unlike upopen and upexis, this does not pass the name through upnofi: the caller gives the name
// as already resolved, as open_answer does. A name takes precedence over iunit.
void updele(std::int32_t iunit, std::string_view filnm, std::int32_t& ic) {
  // The work unit must be free in the table and in the run time alike, so a
  // unit a client opened without upopen is never taken over.
  std::int32_t f = 0;
  // Searches from 99 downwards; f stays 0 when no unit is free, and ic then becomes 99.
  for (std::int32_t u = 99; u >= 1 && f == 0; --u) {
    if (updaio_.UPRECL[u - 1] != -1) continue;
    uio::UnitInfo ui;
    if (uio::inquire(u, ui) == uio::kOk && !ui.opened) f = u;
  }
  if (f == 0) {
    ic = 99;
    error_line("(' un-del    ','  ** ERROR - no units left')");
    return;
  }
  ic = -1;
  std::string name(name_part(name_field(filnm)));
  const bool by_name = !name.empty();
  if (!by_name && iunit <= 0) return;

  bool exists = false, was_open = false;
  std::int32_t open_unit = iunit;
  int status = uio::kOk;
  if (by_name) {
    uio::FileInfo fi;
    status = uio::inquire(name, fi);
    if (status == uio::kOk && fi.exists) {
      exists = true;
      name = fi.name;
      if (fi.opened) {
        was_open = true;
        open_unit = fi.unit;
        // An open file is first closed on its own unit so that it can be opened again on work unit
        // f.
        status = uio::close(open_unit, uio::Dispose::Default, uio::kAll);
      }
    }
  } else {
    uio::UnitInfo ui;
    status = uio::inquire(iunit, ui);
    if (status == uio::kOk && ui.opened) {
      exists = was_open = true;
      name = ui.name;
      status = uio::close(iunit, uio::Dispose::Default, uio::kAll);
      // The unit just closed serves as the work unit, so the file is reopened and deleted on the
      // same number.
      f = iunit;
    }
  }
  if (status == uio::kOk && exists) {
    // Deleting is done by the disposition of a close, so the file has to be connected to a unit
    // first.
    status = uio::open(f, uio::OpenSpec{name}, uio::kAll);
    if (status == uio::kOk) status = uio::close(f, uio::Dispose::Delete, uio::kAll);
    if (status == uio::kOk) ic = 0;
  }
  if (status != uio::kOk) ic = status;
  const std::string_view shown = name_part(name);
  if (by_name) {
    if (ic < 0) log_line("(' un-del',4X,'     does not exist    ',A)", {shown});
    if (was_open) log_line("(' un-del',I4,'     closed            ',A)", {open_unit, shown});
    if (exists) log_line("(' un-del',I4,'     opened for delete ',A)", {f, shown});
    if (ic == 0) log_line("(' un-del',I4,'     deleted           ',A)", {f, shown});
    if (ic > 0) error_line("(' un-del',4X,'  ** ERROR is',I5,'     ',A)", {ic, shown});
  } else {
    if (ic < 0) log_line("(' un-del',I4,'     does not exist    ')", {iunit});
    if (was_open) log_line("(' un-del',I4,'     closed            ',A)", {iunit, shown});
    if (was_open) log_line("(' un-del',I4,'     opened for delete ',A)", {iunit, shown});
    if (ic == 0) log_line("(' un-del',I4,'     deleted           ',A)", {iunit, shown});
    if (ic > 0) error_line("(' un-del',I4,'  ** ERROR is',I5,'     ')", {iunit, ic});
  }
  // In a delete by name, open_unit is the unit the file was found on, which need not be iunit.
  if (was_open) set_entry(open_unit, -1);
}

// A name takes precedence over the unit. For a unit, "exists" means that it is open. With neither,
// ic is -1 and nothing is logged.
void upexis(std::int32_t iunit, std::string_view filnm, std::int32_t& ic) {
  ic = -1;
  std::string field = name_field(filnm);
  upnofi(FixedText{field.data(), field.size()}, 1);
  std::string name(name_part(field));
  if (!name.empty()) {
    uio::FileInfo fi;
    const int status = uio::inquire(name, fi);
    if (status != uio::kOk) ic = status;
    else if (fi.exists) ic = 0;
    if (ic < 0) log_line("(' un-exi',4X,'     does not exist    ',A)", {name});
    if (ic == 0) log_line("(' un-exi',4X,'     exists            ',A)", {name});
    if (ic > 0) error_line("(' un-exi',4X,'  ** ERROR is',I5,'     ',A)", {ic, name});
  } else if (iunit > 0) {
    uio::UnitInfo ui;
    const int status = uio::inquire(iunit, ui);
    if (status != uio::kOk) ic = status;
    else if (ui.opened) ic = 0;
    if (ic < 0) log_line("(' un-exi',I4,'     does not exist    ')", {iunit});
    if (ic == 0) log_line("(' un-exi',I4,'     exists            ',A)", {iunit, name_part(ui.name)});
    if (ic > 0) error_line("(' un-exi',I4,'  ** ERROR is',I5,'     ')", {iunit, ic});
  }
}

void upstat(std::int32_t iunit, std::string_view filnm, std::string_view status, std::int32_t& ic) {
  ic = 0;
  const char s = status.empty() ? ' ' : status[0];
  // A blank status asks for no check and returns 0.
  if (s == ' ') return;
  const std::string code(1, s);
  if (s != 'N' && s != 'O' && s != 'U' && s != 'S') {
    ic = -6;
    error_line("(A)", {" un-s-       ** ERROR bad code \"" + code + "\""});
    return;
  }
  std::string name(name_part(name_field(filnm)));
  // Status S without a name or unit is valid and returns 0; the other codes need something to look
  // up.
  if (iunit <= 0 && name.empty()) {
    if (s != 'S') {
      ic = -5;
      error_line("(' un-s-',A1,4X,'  ** ERROR unknown file')", {code});
    }
    return;
  }
  // Four blanks stand in for the I4 unit number, so the messages line up in both cases.
  std::string unit_text = "    ";
  bool exists = false;
  int st = uio::kOk;
  if (!name.empty()) {
    uio::FileInfo fi;
    st = uio::inquire(name, fi);
    exists = fi.exists;
  } else {
    char buf[4];
    uio::write_to(buf, "(I4)", {iunit});
    unit_text.assign(buf, 4);
    uio::UnitInfo ui;
    st = uio::inquire(iunit, ui);
    exists = !ui.name.empty();
  }
  // An inquiry error comes before the status rules. U has no rule of its own, so it passes whether
  // or not the file exists.
  if (st != uio::kOk) ic = st;
  else if (s == 'N' && exists) ic = -4;
  else if (s == 'O' && !exists) ic = -3;
  else if (s == 'S' && exists) ic = -2;
  switch (ic) {
    case 0: log_line("(' un-s-',A1,A4,'     status checks     ',A)", {code, unit_text, name}); break;
    case -4: error_line("(' un-s-',A1,A4,'  ** ERROR new exists  ',A)", {code, unit_text, name}); break;
    case -3: error_line("(' un-s-',A1,A4,'  ** ERROR old not fnd ',A)", {code, unit_text, name}); break;
    case -2: error_line("(' un-s-',A1,A4,'  ** ERROR scratch exs ',A)", {code, unit_text, name}); break;
    default: error_line("(' un-s-',A1,A4,'  ** ERROR is',I5,'     ',A)", {code, unit_text, ic, name}); break;
  }
}

void upstae(std::int32_t ju, std::int32_t iunit, std::string_view filnm, std::string_view status,
            std::int32_t ic) {
  // Success needs no message, and one is written only to a unit from 1 to 99.
  if (ic == 0 || ju <= 0 || ju > 99) return;
  const std::string field = name_field(filnm);
  const std::string_view name = name_part(field);
  std::string unit_part = " ";
  if (name.empty() && iunit >= 0 && iunit <= updaio_.MUPRECL) {
    char buf[3];
    uio::write_to(buf, "(I3)", {iunit});
    unit_part = " for unit \"" + std::string(buf, 3) + "\" ";
  }
  std::string name_text = " ";
  if (!name.empty()) {
    name_text = "for filename \"" + std::string(name) + "\"";
  } else if (ic == -2 || ic == -4) {
    uio::UnitInfo ui;
    uio::inquire(iunit, ui);
    if (!name_part(ui.name).empty()) name_text = "for filename \"" + std::string(name_part(ui.name)) + "\"";
  }
  name_text = name_text.substr(0, 148);
  std::string line;
  switch (ic) {
    case -6:
      line = " **ERROR** (upstat) Bad status \"" + std::string(trim_right(status.substr(0, 8))) + "\" given" +
             unit_part + name_text;
      break;
    case -5: line = " **ERROR** (upstat) No filename or unit number given"; break;
    case -4: line = " **ERROR** (upstat) New file already exists" + unit_part + name_text; break;
    case -3: line = " **ERROR** (upstat) Cannot find existing file" + unit_part + name_text; break;
    case -2: line = " **ERROR** (upstat) Scratch file already exists" + unit_part + name_text; break;
    default: {
      // Other negative codes, such as the -1 of upexis, have no text and write nothing.
      if (ic < 0) return;
      char buf[6];
      uio::write_to(buf, "(I6)", {ic});
      line = " **ERROR** (upstat) Bad file access \"" + std::string(buf, 6) + "\"" + unit_part + name_text;
    }
  }
  uio::write(ju, "(A)", {line}, uio::kAll);
}

void upstop(std::int32_t num) {
  upcloa();
  switch (num) {
    // uio::stop ends the process, so these cases need no break.
    case 0: case 1: case 2: case 4: case 8: case 16: uio::stop(num);
    // Zero and negative codes end with 0. Codes above 255 are held at 255, because a POSIX exit
    // status keeps only the low eight bits and 256 would read as 0.
    default:
      // Any other positive code is passed on as it stands: a failure must
      // never end the process as a success.
      uio::quit(num <= 0 ? 0 : num > 255 ? 255 : num);
  }
}

Rewrite upnofi(FixedText path, std::int32_t imvtmp) { return upnofi(path, imvtmp, frame::process_suffix()); }

// With imvtmp 1, a TEMP. file of the configured directory moves to /tmp; with other values a
// temporary name stays in place and gains the suffix. path changes only when the whole result
// fits.
Rewrite upnofi(FixedText path, std::int32_t imvtmp, std::string_view body) {
  const std::string_view p = path.view();
  if (p.empty()) return Rewrite::Unchanged;
  // 0-based: e last non-blank (0 when all blank), b first non-blank, s start of the base name.
  std::size_t e = p.size();
  while (e > 0 && p[e - 1] == ' ') --e;
  e = e == 0 ? 0 : e - 1;
  std::size_t b = 0;
  while (b < e && p[b] == ' ') ++b;
  const std::size_t slash = p.substr(b, e - b + 1).rfind('/');
  // For "  /d/TEMP.A", b is 2 and the last slash lies 2 further on, so the base name starts at 2 +
  // 2 + 1 = 5.
  const std::size_t s = slash == std::string_view::npos ? b : b + slash + 1;
  const std::string_view whole = p.substr(0, e + 1);
  // A name that already carries the suffix is left alone, so resolving it a second time, as
  // open_answer followed by upexis does, adds nothing. An empty body matches every name.
  if (whole.ends_with(body)) return Rewrite::Unchanged;
  // A name ending in a slash puts s one past e, and the base is then empty.
  const std::string_view base = s <= e ? p.substr(s, e - s + 1) : std::string_view{};

  std::string result;
  Rewrite how = Rewrite::Unchanged;
  if (imvtmp == 1) {
    std::string dir = token("kud_fs5files");
    dir.resize(trimmed_length(dir));
    const std::string_view with_slash = p.substr(b, s - b);
    const std::string_view without = with_slash.empty() ? with_slash : with_slash.substr(0, with_slash.size() - 1);
    // The configured directory may be written with or without its final slash. A bare file name
    // matches only an empty setting.
    const bool dir_match = s == b ? dir.empty() : (without == dir || with_slash == dir);
    if (dir_match && base.size() >= 5 && base.starts_with("TEMP.")) {
      // With directory /data and body 77, "/data/TEMP.A" becomes "/tmp/TEMP.A.77".
      result = "/tmp/" + std::string(base) + "." + std::string(body);
      how = Rewrite::Moved;
    }
  } else {
    // This mode also accepts lower case, an underscore after the word, and the word alone, none of
    // which the move to /tmp does.
    const bool temp = base == "TEMP" || base == "temp" ||
                      (base.size() >= 5 && (base.starts_with("TEMP.") || base.starts_with("temp.") ||
                                            base.starts_with("TEMP_") || base.starts_with("temp_")));
    if (temp) {
      result = std::string(p.substr(b, e - b + 1)) + "." + std::string(body);
      how = Rewrite::Suffixed;
    }
  }
  if (how == Rewrite::Unchanged) return how;
  // A cut name would lose its suffix: two processes could share it.
  if (result.size() > path.size()) return Rewrite::TooLong;
  path.assign(result);
  return how;
}

std::int32_t upfsiz(std::string_view pathnm, std::int32_t pathln) {
  // A length outside 1 to 128 is read as 128.
  std::size_t n = pathln <= 0 || pathln > 128 ? 128 : static_cast<std::size_t>(pathln);
  std::string_view p = pathnm.substr(0, n);
  // The explicit length 2 keeps the NUL in the search set; built from the bare literal, the view
  // would end before it.
  p = p.substr(0, p.find_first_of(std::string_view(" \0", 2)));
  if (p.empty()) return 0;
  const platform::FileStatus st = platform::file_status(std::string(p));
  // A missing file gives 0, the same result as an empty one.
  if (!st.exists) return 0;
  // Sizes above 2147483647 are reported as that value, so the result never turns negative.
  return st.size > INT32_MAX ? INT32_MAX : static_cast<std::int32_t>(st.size);
}

void uphomf(std::string_view fil, FixedText pth) {
  pth.fill();
  std::string home = token("HOME").substr(0, 150);
  home.resize(trimmed_length(home));
  const std::string_view f = name_part(fil);
  // pth has already been blanked, so a blank result means no home, no name or too little room.
  // "/home/u" and "a.dat" need 7 + 1 + 5 = 13 characters.
  if (home.empty() || f.empty() || pth.size() < home.size() + 1 + f.size()) return;
  pth.assign(home + "/" + std::string(f));
}

}  // namespace volmar::files

// ---- exported routines ------------------------------------------------------------

namespace vf = volmar::files;

extern "C" {

void upinio_(void) { vf::upinio(); }
int32_t std_err_unit_(void) { return vf::std_err_unit(); }

// Arguments come by address, and the string lengths follow at the end in the order of the strings,
// as Fortran compilers commonly pass them. The text need not end in NUL.
void upopen_(const int32_t* iunit, const char* filnm, const int32_t* irecl, const char* fmt, int32_t* ic,
             size_t filnm_len, size_t fmt_len) {
  vf::upopen(*iunit, {filnm, filnm_len}, *irecl, {fmt, fmt_len}, *ic);
}

void upclos_(const int32_t* iunit, const char* filnm, int32_t* ic, size_t filnm_len) {
  vf::upclos(*iunit, {filnm, filnm_len}, *ic);
}

void upcloa_(void) { vf::upcloa(); }

void updele_(const int32_t* iunit, const char* filnm, int32_t* ic, size_t filnm_len) {
  vf::updele(*iunit, {filnm, filnm_len}, *ic);
}

void upexis_(const int32_t* iunit, const char* filnm, int32_t* ic, size_t filnm_len) {
  vf::upexis(*iunit, {filnm, filnm_len}, *ic);
}

void upstat_(const int32_t* iunit, const char* filnm, const char* status, int32_t* ic, size_t filnm_len,
             size_t status_len) {
  vf::upstat(*iunit, {filnm, filnm_len}, {status, status_len}, *ic);
}

void upstae_(const int32_t* ju, const int32_t* iunit, const char* filnm, const char* status, const int32_t* ic,
             size_t filnm_len, size_t status_len) {
  vf::upstae(*ju, *iunit, {filnm, filnm_len}, {status, status_len}, *ic);
}

void upstop_(const int32_t* num) { vf::upstop(*num); }

// The Rewrite result is dropped, so a caller cannot tell a name that was too long from one that
// needed no change.
void upnofi_(char* path, const int32_t* imvtmp, size_t path_len) { vf::upnofi({path, path_len}, *imvtmp); }

void upfsiz(const char* pathnm, const int32_t* pathln, int32_t* bytes) {
  // Applies the length rule before strnlen, so at most n characters of pathnm are read when no NUL
  // comes earlier.
  const std::size_t n = *pathln <= 0 || *pathln > 128 ? 128 : static_cast<std::size_t>(*pathln);
  *bytes = vf::upfsiz(std::string_view(pathnm, ::strnlen(pathnm, n)), *pathln);
}

void upfsiz_(const char* pathnm, const int32_t* pathln, int32_t* bytes) { upfsiz(pathnm, pathln, bytes); }

void uphomf_(const char* fil, char* pth, size_t fil_len, size_t pth_len) {
  vf::uphomf({fil, fil_len}, {pth, pth_len});
}

}  // extern "C"
