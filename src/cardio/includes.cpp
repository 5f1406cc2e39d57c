// Nested include files of a program's card input.
#include "cardio/includes.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <system_error>
#include <vector>

#include "cardio/strings.hpp"
#include "frame/errors.hpp"
#include "frame/pages.hpp"
#include "frame/words.hpp"
#include "platform/uio.hpp"
#include "volmar/includes.h"
#include "volmar/records.h"

namespace volmar::cardio {
namespace {

using uio::Val;

constexpr std::int32_t kLevels = 99;         // slots of PATHINCL and NRINCL
constexpr std::int32_t kMaxPath = 132;       // characters of a path
constexpr std::int32_t kUnitBase = 99;       // the file of level k is read on unit 99 + k
constexpr std::int32_t kRecordLength = 80;   // records are read with (A80)

std::int32_t len32(std::size_t n) { return static_cast<std::int32_t>(std::min<std::size_t>(n, INT32_MAX)); }

FixedText path_of(std::int32_t level) { return {uinclx_.PATHINCL[level - 1], kMaxPath}; }

// A path as PATHINCL holds it: 132 characters, blank-padded.
std::string blank_padded(std::string_view path) {
  std::string p(kMaxPath, ' ');
  FixedText{p.data(), p.size()}.assign(path);
  return p;
}

// The limits of the record, never beyond the slots it has.
std::int32_t max_levels() { return std::min(uinclx_.MPINCL, kLevels); }
std::int32_t max_paths() { return std::min(uinclx_.MINCL, kLevels); }

// Prints one problem message on NPUNIT in the severity TYPMSG names: an error
// or warning banner first (counted), or nothing for "NONE". The message line
// is the control character, "*** ", TYPMSG, " - " and the text of `fmt`,
// whose first two items are the control character and TYPMSG.
void message(std::string_view typmsg, std::int32_t npunit, std::string_view fmt, std::initializer_list<Val> items) {
  const std::string_view type = trim_right(typmsg);
  if (type == "NONE") return;
  std::string_view control = "0";
  std::int32_t none = -1;
  if (type == "ERROR" || type == "WARNING") {
    if (type == "ERROR") {
      frame::ueror(npunit, 1, none);
    } else {
      frame::uwarn(npunit, 1, none);
    }
    control = uoptnx_.NOVPRT >= 0 ? "+" : "0";
  }
  std::vector<Val> all{control, type};
  all.insert(all.end(), items.begin(), items.end());
  uio::write(npunit, fmt, std::span<const Val>(all));
}

// Opens an include file on `unit`. Only a regular file is taken: a FIFO or a
// device would stall the run or feed it without end. The type is looked at
// before the open (opening a FIFO can block) and again after it (the name may
// have changed in between). Returns 0, or the status of the failed open.
int open_include(std::int32_t unit, std::string_view path) {
  namespace fs = std::filesystem;
  const std::string name(trim_right(path));
  std::error_code ec;
  const fs::file_type before = fs::status(name, ec).type();
  if (before != fs::file_type::not_found && before != fs::file_type::regular && !ec) return uio::kBadOpen;
  const int st = uio::open(unit, uio::OpenSpec{name, uio::Status::Old}, uio::kAll);
  if (st != uio::kOk) return st;
  if (fs::status(name, ec).type() != fs::file_type::regular) {
    uio::close(unit, uio::Dispose::Keep, uio::kAll);
    return uio::kBadOpen;
  }
  return 0;
}

bool unit_open(std::int32_t unit) {
  uio::UnitInfo info;
  return uio::inquire(unit, info) == uio::kOk && info.opened;
}

// Whether `path` is the file of one of the levels below `level`: the same
// path text, or the same file under another spelling or through a link, as
// the unit table knows it.
bool being_read(std::string_view path, std::int32_t level) {
  for (std::int32_t k = 1; k < level; ++k)
    if (path_of(k).view() == blank_padded(path)) return true;
  uio::FileInfo info;
  if (uio::inquire(trim_right(path), info) != uio::kOk || !info.opened) return false;
  return info.unit > kUnitBase && info.unit < kUnitBase + level;
}

// Step of an include statement: whether included records follow.
enum class Next { Return, Read };

struct Call {
  std::string_view kw;  // the keyword without trailing blanks
  FixedText recold;
  std::int32_t ickcol;
  std::int32_t& nstlvl;
  FixedText recnew;
  std::int32_t& lrecnew;
  std::string_view typmsg;
  std::int32_t npunit;
  std::int32_t& istat;
  bool opened_now = false;  // the file of the top level was opened by the statement just processed

  // Whether `rec` is an include statement of the keyword.
  bool recognised(std::string_view rec) const {
    const std::int32_t lrec = frame::ulenth(rec, len32(rec.size()));
    if (debugging(0)) trace_list({"LRECOLD=", lrec, " RECOLD=", rec.substr(0, static_cast<std::size_t>(lrec))});
    if (lrec == 0) return false;
    if (uinclx_.ICINCL == 1 && uckcmt(rec, "$*") > 0) return false;
    std::string word(std::max<std::size_t>(rec.size(), 1), ' ');
    std::int32_t lword = 0, ierr = 0;
    uincl2(rec, lrec, FixedText{word.data(), word.size()}, lword, ierr);
    if (debugging(0)) trace_list({"UINCL2 CALLED : IERR=", ierr});
    if (ierr != 0 || trim_right(word) != kw) return false;
    if (ickcol > 0)
      return uindex(rec, lrec, kw, len32(kw.size())) == ickcol;
    return true;
  }

  // Processes the include statement in RECOLD: checks it and pushes its file.
  Next statement() {
    const std::string_view rec = recold.trimmed();
    const std::int32_t lrec = len32(rec.size());
    frame::uline(npunit, 3);
    uio::write(npunit,
               "('0*** NOTE - THE FOLLOWING ''',A,''' STATEMENT ',            'WILL BE PROCESSED:' /"
               "                                            T13,A)",
               {kw, rec});
    const std::int32_t level = uinclx_.NINCL + 1;
    if (level > max_levels()) {
      message(typmsg, npunit,
              "(A,'*** ',A,' - MAXIMUM NUMBER OF NESTED INCLUDES ',A,        ' BE PROCESSED (',I3,') EXCEEDED',A)",
              {"TO", max_levels(), ". INCLUDE WILL BE IGNORED."});
      istat = 1;
      return Next::Return;
    }
    std::array<char, 80> fname;
    std::int32_t lfile = 0, st = 0;
    uscan2(rec.substr(0, static_cast<std::size_t>(std::min(lrec, 72))), " ()", 2, FixedText{fname}, lfile, st);
    const std::string_view file{fname.data(), fname.size()};
    if (debugging(0)) trace_list({"LFILENAME=", lfile, " FILENAME=", file});

    std::array<char, kMaxPath> pathname;
    const FixedText path{pathname};
    const FixedText dir{uinclx_.DIRINCL, sizeof(uinclx_.DIRINCL)};
    const std::int32_t ldir = len32(dir.trimmed_length());
    if (ldir == 0) {
      path.assign(file);
    } else {
      const std::int32_t lpath = ldir + lfile;
      if (lpath > kMaxPath) {
        message(typmsg, npunit,
                "(A,'*** ',A,' - LENGTH OF PATHNAME (',I3,' ',                 'EXCEEDS MAXIMUM ALLOWED (',I3,').')",
                {lpath, kMaxPath});
        istat = 3;
        return Next::Return;
      }
      std::string joined(dir.trimmed());
      joined += file;
      path.assign(joined);
    }

    // Below an include directory a name may not leave it; such a name is
    // treated as one that does not exist. Without a directory the name is the
    // path the program was given. Existence is decided by opening the file,
    // except for a file an outer level is reading (it is refused below).
    const std::string_view name = trim_right(file);
    const bool escapes = ldir > 0 && (name.starts_with('/') || name.find("..") != std::string_view::npos);
    const std::int32_t unit = level + kUnitBase;
    bool exists = false;
    opened_now = false;
    if (!escapes) {
      if (being_read(path.view(), level)) {
        exists = true;
      } else if (!unit_open(unit)) {
        exists = open_include(unit, path.view()) == 0;
        opened_now = exists;
      } else {
        // The unit is taken: the file is looked at by name, and reading it
        // then fails on the unit.
        std::error_code ec;
        exists = std::filesystem::is_regular_file(std::string(path.trimmed()), ec);
      }
    }
    if (!exists) {
      message(typmsg, npunit, "(A,'*** ',A,' - FILE ',A,' DOES NOT EXIST.')", {path.trimmed()});
      istat = 4;
      recold.fill(' ');
      return Next::Return;
    }
    if (level > max_paths()) {
      if (opened_now) uio::close(unit, uio::Dispose::Keep, uio::kAll);
      opened_now = false;
      message(typmsg, npunit,
              "(A,'*** ',A,' - MAXIMUM NUMBER OF NESTED INCLUDES ',A,        ' BE PROCESSED (',I3,') EXCEEDED',A)",
              {"THAT CAN", max_paths(), "."});
      istat = 2;
      return Next::Return;
    }

    uinclx_.NINCL = level;
    path_of(level).assign(path.view());
    uinclx_.NRINCL[level - 1] = 0;
    nstlvl = level;
    if (debugging(0)) trace_list({"NINCL=", level, " PATHINCL(NINCL)=", path_of(level).view()});
    frame::uline(npunit, 2);
    uio::write(npunit,
               "('0*** NOTE - RECORDS WILL BE INCLUDED FROM ',                'FILENAME ',A,'. ',"
               "                                               'NEST LEVEL IS ',I2,'.')",
               {path.trimmed(), level});

    // A file an outer level is reading would be read again without end.
    if (being_read(path_of(level).view(), level)) {
      message(typmsg, npunit,
              "(A,'*** ',A,' - INCLUDE SPECIFIED IS SAME AS ONE ',           'CURRENTLY BEING PROCESSED AND WILL BE IGNORED.')",
              {});
      istat = 5;
      if (opened_now) uio::close(unit, uio::Dispose::Keep, uio::kAll);
      opened_now = false;
      uinclx_.NINCL = level - 1;
      recold.fill(' ');
    }
    return Next::Read;
  }

  // The level ends: the caller gets no record.
  void drop_level() {
    --uinclx_.NINCL;
    if (uinclx_.NINCL <= 0) {
      uinclx_.NINCL = 0;
      nstlvl = -1;
    }
  }

  // Reads the next record of the innermost file into RECNEW; false when the
  // level ended or failed instead.
  bool read_record() {
    const std::int32_t level = uinclx_.NINCL;
    if (level < 1 || level > kLevels) {
      // Nothing is open: the included input has ended.
      uinclx_.NINCL = 0;
      nstlvl = -1;
      return false;
    }
    const std::int32_t unit = level + kUnitBase;
    const std::string_view path = path_of(level).trimmed();
    std::int32_t& nread = uinclx_.NRINCL[level - 1];
    if (nread == 0 && !opened_now) {
      if (unit_open(unit)) {
        message(typmsg, npunit,
                "(A,'*** ',A,' - OPENING FILE ',A,'. '                         'UNIT ',I3,' IS ALREADY OPENED.')",
                {path, unit});
        istat = 6;
        drop_level();
        return false;
      }
      if (const int st = open_include(unit, path); st != 0) {
        message(typmsg, npunit, "(A,'*** ',A,' - OPENING FILE ',A,'. ',                        'IOSTAT=',I3)",
                {path, st});
        istat = 6;
        drop_level();
        return false;
      }
    }
    opened_now = false;
    std::array<char, kRecordLength> buf;
    buf.fill(' ');
    const int st = uio::read(unit, "(A80)", {uio::Ref(std::span<char>(buf))}, uio::kAll);
    if (st > 0) {
      message(typmsg, npunit, "(A,'*** ',A,' - READ ERROR READING RECORD ',                  I6,' FROM FILE ',A,'.')",
              {nread + 1, path});
      istat = 7;
      uio::close(unit, uio::Dispose::Keep, uio::kAll);
      drop_level();
      return false;
    }
    if (st == uio::kEnd) {
      frame::uline(npunit, 2);
      uio::write(npunit, "('0*** NOTE - ',I6,' RECORDS INCLUDED FROM FILE ',            A,'.')", {nread, path});
      uio::close(unit, uio::Dispose::Keep, uio::kAll);
      drop_level();
      return false;
    }
    recnew.assign({buf.data(), buf.size()});
    lrecnew = frame::lenstr(recnew.view());
    ++nread;
    if (debugging(0)) {
      trace_list({"RECNEW=", recnew.view()});
      trace_list({"NINCL=", level, " NRINCL(NINCL)", nread});
    }
    return true;
  }

  void run() {
    istat = 0;
    recnew.fill(' ');
    lrecnew = 0;
    if (debugging(0)) trace_list({"LINCLKWD=", len32(kw.size()), " INCLKWD=", kw});
    bool is_statement = recognised(recold.view());
    if (!is_statement && nstlvl == 0) return;
    for (;;) {
      if (is_statement && statement() == Next::Return) return;
      if (!read_record()) return;
      is_statement = recognised(recnew.view());
      if (!is_statement) return;
      // A nested include statement: it is processed in place of a record.
      recold.assign(recnew.view());
      recnew.fill(' ');
      lrecnew = 0;
    }
  }
};

}  // namespace

void uincld(std::string_view inclkwd, FixedText recold, std::int32_t ickcol, std::int32_t& nstlvl,
            FixedText recnew, std::int32_t& lrecnew, std::int32_t /*iprerr*/, std::string_view typmsg,
            std::int32_t npunit, std::int32_t& istat) {
  if (tracing(0)) trace_list({"ENTER UINCLD - NSTLVL=", nstlvl});
  const std::int32_t lkw = frame::ulenth(inclkwd, len32(inclkwd.size()));
  Call call{inclkwd.substr(0, static_cast<std::size_t>(lkw)), recold, ickcol, nstlvl, recnew, lrecnew, typmsg,
            npunit, istat};
  call.run();
  if (tracing(0)) trace_list({"EXIT  UINCLD - NSTLVL=", nstlvl});
}

void uincl2(std::string_view xcard, std::int32_t lxcard, FixedText xscan, std::int32_t& lxscan,
            std::int32_t& istat) {
  if (tracing(0)) trace_list({"ENTER UINCL2"});
  std::int32_t lword = 0;
  istat = 0;
  if (lxcard > 0 && xscan.size() > 0) {
    uscan(xcard, lxcard, " ", 1, 1, xscan, len32(xscan.size()), lword, istat);
  } else {
    xscan.fill(' ');
  }
  lxscan = lword + 1;
  if (debugging(0)) trace_list({"IERR=", istat, " LXSCAN=", lxscan, " XSCAN=", xscan.view()});
  if (tracing(0)) trace_list({"EXIT UINCL2"});
}

}  // namespace volmar::cardio

extern "C" {

void uincld_(const char* inclkwd, char* recold, const int32_t* ickcol, int32_t* nstlvl, char* recnew,
             int32_t* lrecnew, const int32_t* iprerr, const char* typmsg, const int32_t* npunit, int32_t* istat,
             size_t inclkwd_len, size_t recold_len, size_t recnew_len, size_t typmsg_len) {
  volmar::cardio::uincld({inclkwd, inclkwd_len}, {recold, recold_len}, *ickcol, *nstlvl, {recnew, recnew_len},
                         *lrecnew, *iprerr, {typmsg, typmsg_len}, *npunit, *istat);
}

void uincl2_(const char* xcard, const int32_t* lxcard, char* xscan, int32_t* lxscan, int32_t* istat,
             size_t xcard_len, size_t xscan_len) {
  volmar::cardio::uincl2({xcard, xcard_len}, *lxcard, {xscan, xscan_len}, *lxscan, *istat);
}

}  // extern "C"
