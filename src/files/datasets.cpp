// Ddnames, dataset members read as card images, the file-name list and the
// file-control member, dataset attributes and disk-track arithmetic.
#include "files/datasets.hpp"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <string>

#include "cardio/numbers.hpp"
#include "cardio/strings.hpp"
#include "files/directories.hpp"
#include "files/units.hpp"
#include "frame/errors.hpp"
#include "frame/pages.hpp"
#include "platform/os.hpp"
#include "volmar/files.h"
#include "volmar/records.h"

namespace volmar::files {
namespace {

using cardio::Count;
using cardio::trace_fmt;
using cardio::tracing;

// Text comes back exactly n characters long, cut or blank-padded on the right, so it can be
// compared with a literal padded to the same width: "AB" at width 4 becomes "AB  ".
std::string fixed(std::string_view s, std::size_t n) {
  std::string r(s.substr(0, n));
  r.resize(n, ' ');
  return r;
}

// The result is a view into the caller's text, valid only while that text lives. All-blank and
// empty text both give an empty view, which is what blank() tests.
std::string_view strip(std::string_view s) {
  const std::size_t b = s.find_first_not_of(' ');
  if (b == std::string_view::npos) return {};
  return trim_right(s.substr(b));
}

bool blank(std::string_view s) { return strip(s).empty(); }

// Callers write their message right after this with a format that begins with '+', the carriage
// control for staying on the same line, so the text joins the banner line. Nothing may be written
// to LP in between.
void error_banner() {
  std::int32_t n = -1;
  frame::ueror(uiox_.LP, 1, n);
}

void warning_banner() {
  std::int32_t n = -1;
  frame::uwarn(uiox_.LP, 1, n);
}

// Fortran unit numbers count from 1, so unit 1 is element 0. A unit outside 1..256 gets one shared
// spare element, so that callers can read or assign without indexing outside IFILES.
std::int32_t& ifiles(std::int32_t unit) {
  static std::int32_t none = 0;
  return unit >= 1 && unit <= 256 ? ufiles_.IFILES[unit - 1] : none;
}

// udsfln's saved ddname and member.
std::array<char, 8> g_fln_ddname = {'F', 'T', '?', '?', 'F', '0', '0', '1'};
// Kept between calls: once udsfln has seen type VADI or KUD5 this holds FS5FFILE, and later calls
// with other types go on using it until forget_datasets blanks it.
std::string g_fln_member = "        ";

struct Disk {
  const char* type;
  std::int32_t track;
};
// Each capacity is the largest block for which blocks_per_track still gives 1. For the 3380,
// (47476 + 43) / 32 + 15 is 1499, and one byte more makes it 1500 and the quotient 0. Change the
// two together.
constexpr std::array<Disk, 3> kDisks = {{{"3330", 13030}, {"3350", 19254}, {"3380", 47476}}};

// All divisions are integer and drop the remainder. A 6160-byte block gives 13165 / 6295 = 2 on a
// 3330, 19439 / 6345 = 3 on a 3350 and 1499 / 208 = 7 on a 3380. Any type other than the first two
// takes the last formula, so the caller must have checked the type, and also that b is at least 1.
std::int32_t blocks_per_track(std::string_view type, std::int32_t b) {
  if (type == "3330") return (13030 + 135) / (b + 135);
  if (type == "3350") return (19254 + 185) / (b + 185);
  return 1499 / ((b + 43) / 32 + 15);
}

}  // namespace

// Clearing IFLDCX is what makes the next ufldcb read its member again. Without it the old table
// would go on answering lookups.
void forget_datasets() {
  g_fln_ddname = {'F', 'T', '?', '?', 'F', '0', '0', '1'};
  g_fln_member = "        ";
  ufldcx_.IFLDCX = 0;
  ufldcx_.NFILE = 0;
}

// Builds FTnnF001 from a unit of 1 to 99, so unit 5 gives FT05F001. Unit 0 means the caller's own
// ddname stands, which is an error (1) if it begins with NONE. A NONE name with a valid unit is
// left as it is with status 0. A unit outside 0..99 gives 2 and leaves the name alone.
void uddnst(FixedText ddname, std::int32_t nunit, std::int32_t, std::int32_t& istat) {
  istat = 0;
  const bool none = fixed(ddname.view(), 4) == "NONE";
  if (nunit == 0) {
    if (none) istat = 1;
  } else if (nunit < 0 || nunit > 99) {
    istat = 2;
  } else if (!none) {
    // Eight characters and the terminating null. The range test above keeps the unit to two
    // digits, so the name fills the buffer exactly.
    char name[9];
    std::snprintf(name, sizeof name, "FT%02dF001", nunit);
    ddname.assign(name);
  }
  if (istat == 0) return;
  error_banner();
  if (istat == 1)
    uio::write(uiox_.LP, "('+*** ERROR - IN UDDNST - ','DDNAME IS ',A,' AND ','UNIT NUMBER IS ',I2,'.')",
               {fixed(ddname.view(), 8), nunit}, uio::kAll);
  else
    uio::write(uiox_.LP, "('+*** ERROR - IN UDDNST - ',I3,' IS AN INVALID UNIT NUMBER.')", {nunit}, uio::kAll);
}

// Unlike uddnst this replaces only the two digits in columns 3 and 4 and keeps the rest of the
// name, so FT05F002 with unit 12 becomes FT12F002. Unit 0 is an error here.
void ufxddn(FixedText ddname, std::int32_t nunit, std::int32_t& istat) {
  if (tracing(0)) trace_fmt("(' *** ENTER UFXDDN')", {});
  istat = 0;
  if (nunit < 1 || nunit > 99) {
    error_banner();
    uio::write(uiox_.LP, "('+*** ERROR - IN UFXDDN - INVALID UNIT NUMBER - ',I4)", {nunit}, uio::kAll);
    istat = 1;
  } else if (ddname.size() >= 4) {
    // Single-digit units keep their leading zero: 7 gives '0' and '7'.
    ddname[2] = static_cast<char>('0' + nunit / 10);
    ddname[3] = static_cast<char>('0' + nunit % 10);
    if (cardio::debugging(0)) trace_fmt("(' NUNIT=',I3,3X,'DIGITS=',A)", {nunit, ddname.view().substr(2, 2)});
  }
  if (tracing(0)) trace_fmt("(' *** EXIT UFXDDN')", {});
}

// NUMREC selects the action. Zero or less with a member opens it on unit LSYS and reads the first
// card; zero or less with a blank member closes the unit; above zero reads the next card and
// ignores both names. Since the unit is shared, opening a second member ends the reading of the
// first. ISTAT is 4 at end, 8 not found, 12 nothing to close, 20 no access, 24 read error, 28 open
// failure and 32 close failure.
void urrpds(std::int32_t& numrec, std::string_view ddn, std::string_view member, FixedText rec, std::int32_t& lrecl,
            std::int32_t& istat) {
  istat = 0;
  lrecl = 80;
  const std::int32_t u = uiox_.LSYS;
  std::int32_t ic = 0;
  if (numrec <= 0) {
    if (blank(member)) {
      // Closing is accepted only while IFILES marks the unit as open, so a second close in a row
      // returns 12.
      if (ifiles(u) <= 0) {
        istat = 12;
        return;
      }
      upclos(u, " ", ic);
      if (ic == 0) ifiles(u) = 0;
      else istat = 32;
      return;
    }
    const std::string_view d = strip(ddn), m = strip(member);
    std::string path;
    // Member and ddname name a file below a directory: they must stay in it.
    const bool escapes = d.find('/') != std::string_view::npos || m.find('/') != std::string_view::npos ||
                         d.find("..") != std::string_view::npos || m.find("..") != std::string_view::npos;
    if (escapes) {
      udoe(u, EACCES, "cannot access seq file  ");
      istat = 20;
      return;
    }
    // These two ddnames go through uppfix_path with the member padded to 32 characters. Any other
    // ddname is used as a directory name: FT08F001 and ABC give FT08F001/ABC, cut at kNameLength.
    if (d == "FT03F001") path = uppfix_path("SYST", fixed(m, 32));
    else if (d == "MODSPDS") path = uppfix_path("MODS", fixed(m, 32));
    else path = (std::string(d) + "/" + std::string(m)).substr(0, kNameLength);
    upexis(u, path.empty() ? " " : path, ic);
    if (ic < 0) {
      udoe(u, ic, "seq file does not exist ");
      istat = 8;
      return;
    }
    if (ic > 0) {
      udoe(u, ic, "cannot access seq file  ");
      istat = 20;
      return;
    }
    // Whatever the unit still holds is closed before it is given the new file. A failure here is
    // not reported; the open that follows decides the status.
    upclos(u, " ", ic);
    if (ic == 0) ifiles(u) = 0;
    upopen(u, path, 0, "F", ic);
    if (ic != 0) {
      udoe(u, ic, "cannot open seqntl file ");
      istat = 28;
      return;
    }
    // A positive mark is what the blank-member close above looks for.
    ifiles(u) = 2;
  }
  std::array<char, 80> line{};
  const int st = uio::read(u, "(A)", {uio::Ref(std::span<char>(line))}, uio::kAll);
  // NUMREC goes back to 0 on end and on error alike. A following blank-member call therefore
  // closes the unit, while repeating the call with the member opens it again at its first card.
  if (st != uio::kOk) {
    istat = st == uio::kEnd ? 4 : 24;
    numrec = 0;
    return;
  }
  rec.sub(1, 80).assign(std::string_view(line.data(), line.size()));
  ++numrec;
}

// Wraps urrpds, turning its codes into statuses and messages. IFLAG is the count that urrpds works
// with, and NUMREC is the caller's count of cards. The caller passes both back unchanged between
// cards, starting with NUMREC 0, and ends with a blank-member call to close. At end of member
// ISTAT is 2 and nothing is printed.
void urdpds(std::string_view ddn, std::string_view mbr, std::int32_t iprerr, FixedText rec, std::int32_t& lrecl,
            std::int32_t& numrec, std::int32_t& iflag, std::int32_t& istat) {
  if (tracing(1)) trace_fmt("(' *** ENTER URDPDS')", {});
  istat = 0;
  // NUMREC 0 with a member means a fresh start, so a leftover IFLAG from an earlier member cannot
  // turn the open into a read of the next card.
  if (!blank(mbr) && numrec == 0) iflag = 0;
  if (cardio::debugging(2))
    trace_fmt("(' DDN=',A,3X,'MBR=',A,3X,'NUMREC=',I6,3X,'IFLAG=',I6)", {fixed(ddn, 8), fixed(mbr, 8), numrec, iflag});
  std::int32_t ierr = 0;
  urrpds(iflag, ddn, mbr, rec, lrecl, ierr);
  if (cardio::debugging(1)) trace_fmt("(' URRPDS STATUS=',I3)", {ierr});
  if (ierr == 0) {
    // A blank-member call that succeeds may only have closed the unit, so it does not count as a
    // card.
    if (!blank(mbr)) ++numrec;
  } else if (ierr == 4) {
    istat = 2;
  } else {
    // The member flag must agree with the format: true means it has an A edit for the member ahead
    // of the one for the ddname, and the item lists below are chosen by it.
    struct Row { std::int32_t ierr, status; const char* fmt; bool member; };
    static constexpr Row rows[] = {
        {8, 3, "('+*** ',A,' - IN URDPDS - MEMBER ',A,' NOT FOUND ',          'IN DATASET ALLOCATED TO DDNAME ',A,'.')", true},
        {12, 4, "('+*** ',A,' - IN URDPDS - NO DD STATEMENT OR BLANK ',        'MEMBER FOR DDNAME ',A,'.')", false},
        {20, 6, "('+*** ',A,' - IN URDPDS - FILE ACCESS ERROR OCCURED ',       'FOR MEMBER ',A,' IN DATASET ALLOCATED TO DDNAME ',A,'.')", true},
        {24, 7, "('+*** ',A,' - IN URDPDS - UNRECOGNIZED RECORD FORMAT ',      'FOR DATASET ALLOCATED TO DDNAME ',A,'.')", false},
        {28, 8, "('+*** ',A,' - IN URDPDS - UNSUCCESSFUL OPEN FOR ',           'DATASET ALLOCATED TO DDNAME ',A,'.')", false},
        {32, 9, "('+*** ',A,' - IN URDPDS - CANNOT CLOSE FILE FOR ',           'DATASET ALLOCATED TO DDNAME ',A,'.')", false},
    };
    const Row* row = nullptr;
    for (const Row& r : rows)
      if (r.ierr == ierr) row = &r;
    // A code without a row becomes status 1 and is printed as a number.
    istat = row ? row->status : 1;
    // IPRERR 0 keeps the failure silent, a positive value prints it as a warning and a negative
    // one as an error. ISTAT is the same in all three cases.
    if (iprerr != 0) {
      const char* word = iprerr > 0 ? "WARNING" : "ERROR";
      if (iprerr > 0) warning_banner();
      else error_banner();
      const std::string d = fixed(ddn, 8), m = fixed(mbr, 8);
      if (!row) uio::write(uiox_.LP, "('+*** ',A,' - IN URDPDS - UNEXPECTED RETURN CODE : ',I3)", {word, ierr}, uio::kAll);
      else if (row->member) uio::write(uiox_.LP, row->fmt, {word, m, d}, uio::kAll);
      else uio::write(uiox_.LP, row->fmt, {word, d}, uio::kAll);
    }
  }
  if (tracing(1)) trace_fmt("(' *** EXIT URDPDS - ISTAT=',I2)", {istat});
}

// Reads the file-name member card by card through urdpds and stores each name in FILE, in slots of
// 8 characters. A bad unit number or ddname gives ISTAT 1 and too many names give 2, yet reading
// goes on to the end of the member.
void udsfln(std::string_view type, std::string_view undef, std::int32_t mfile, std::int32_t& nfile,
            std::span<char> file, FixedText qulf, std::int32_t& istat) {
  if (tracing(0)) trace_fmt("(' *** ENTER UDSFLN')", {});
  istat = 0;
  nfile = 0;
  std::int32_t dropped = 0, count = 0, iflag = 0;
  // Bounded both by MFILE and by the whole 8-character names that FILE can hold. A negative MFILE
  // gives no slots.
  const std::size_t slots = std::min<std::size_t>(mfile > 0 ? static_cast<std::size_t>(mfile) : 0, file.size() / 8);
  auto slot = [&](std::size_t i) { return FixedText{file.data() + 8 * i, 8}; };
  // Slots that no card fills keep UNDEF, so a caller can tell them from real names.
  for (std::size_t i = 0; i < slots; ++i) slot(i).assign(undef.substr(0, 8));

  std::int32_t ierr = 0;
  uddnst(FixedText{g_fln_ddname.data(), 8}, uiox_.LSYS, 1, ierr);
  if (ierr > 0) {
    error_banner();
    uio::write(uiox_.LP, "('+*** ERROR - IN UDSFLN - SYSTEM DATASET NOT ',              'ALLOCATED TO UNIT ',I2,'.')",
               {uiox_.LSYS}, uio::kAll);
    istat = 1;
  } else {
    if (type.substr(0, 4) == "VADI" || type.substr(0, 4) == "KUD5") g_fln_member = "FS5FFILE";
    const std::string_view ddname(g_fln_ddname.data(), 8);
    if (cardio::debugging(0)) trace_fmt("(' DDNAME=',A,3X,'MEMBER=',A)", {ddname, g_fln_member});
    for (;;) {
      std::array<char, 80> rec{};
      std::int32_t lrecl = 0;
      urdpds(ddname, g_fln_member, 1, FixedText{rec.data(), rec.size()}, lrecl, count, iflag, ierr);
      if (ierr == 2) break;
      if (ierr != 0) {
        error_banner();
        uio::write(uiox_.LP, "('+*** ERROR - IN UDSFLN - URRPDS CALLED. STATUS CODE=',      I2,'.')", {ierr},
                   uio::kAll);
        break;
      }
      const std::string_view r(rec.data(), rec.size());
      if (cardio::debugging(2)) trace_fmt("(' REC=',A)", {trim_right(r)});
      // An asterisk in column 1 marks a comment card. The trace shows columns 73 to 80 first, then
      // the text.
      if (r[0] == '*') {
        if (cardio::debugging(0)) trace_fmt("(1X,A,1X,A)", {r.substr(72, 8), r.substr(0, 72)});
        continue;
      }
      if (r.substr(0, 4) == "QULF") {
        qulf.assign(r.substr(5, 44));
        continue;
      }
      std::int32_t iunit = 0, st = 0;
      cardio::ufa2i(r, 10, 2, iunit, 0, uiox_.LP, st);
      // A field that does not convert becomes unit 0, which the range test below then reports.
      if (st != 0) iunit = 0;
      if (cardio::debugging(2)) trace_fmt("(' XFILE=',A,3X,'IUNIT=',I3)", {r.substr(0, 8), iunit});
      if (iunit < 1 || iunit > 99) {
        error_banner();
        uio::write(uiox_.LP, "('+*** ERROR - IN UDSFLN - UNIT NUMBER (',I3,') MUST BE ',    'GREATER THAN 0 AND LESS THAN 100.')",
                   {iunit}, uio::kAll);
        istat = 1;
      }
      // A card with a bad unit number still counts as a file, and in the sequential layout below
      // its name is still stored.
      ++nfile;
      if (nfile > mfile) {
        // The banner and message appear for the first surplus name only; the rest are just counted
        // for the note after the loop.
        if (dropped == 0) {
          error_banner();
          uio::write(uiox_.LP, "('+*** ERROR - IN UDSFLN - MAXIMUM NUMBER OF FILE NAMES (',   I3,') EXCEEDED.')",
                     {mfile}, uio::kAll);
          istat = 2;
        }
        ++dropped;
      }
      if (istat == 0 || istat == 1) {
        // MFILE chooses the layout. Up to 98, names go in the order they are read. From 99 on, the
        // slot is the unit number, so the name for unit 12 goes to slot 12 and a later card for
        // the same unit replaces it.
        if (mfile <= 98) {
          if (nfile <= mfile && static_cast<std::size_t>(nfile) <= slots)
            slot(static_cast<std::size_t>(nfile - 1)).assign(r.substr(0, 8));
        } else if (iunit >= 1 && iunit <= 99 && static_cast<std::size_t>(iunit) <= slots) {
          slot(static_cast<std::size_t>(iunit - 1)).assign(r.substr(0, 8));
        }
      }
    }
    if (dropped > 0) {
      frame::uline(uiox_.LP, 2);
      uio::write(uiox_.LP, "('0*** NOTE - IN UDSFLN - ',I2,' FILE NAMES NOT ',            'PROCESSED BECAUSE MAXIMUM FILES EXECEDED.')",
                 {dropped}, uio::kAll);
      // The surplus was counted in NFILE too: with MFILE 40 and 43 names, 43 - 3 leaves 40.
      nfile -= dropped;
    }
    std::array<char, 80> rec{};
    std::int32_t lrecl = 0;
    // The blank member closes the unit. This works because IFLAG is 0 after the end of the member
    // or a failed read; with a positive IFLAG the call would read another card instead.
    urdpds(ddname, " ", 1, FixedText{rec.data(), rec.size()}, lrecl, count, iflag, ierr);
  }
  if (cardio::debugging(0)) {
    trace_fmt("(' NFILE=',I3)", {nfile});
    for (std::size_t i = 0; i < slots; i += 10) {
      const std::size_t n = std::min<std::size_t>(10, slots - i);
      trace_fmt("(' ',A)", {std::string_view(file.data() + 8 * i, 8 * n)});
    }
  }
  if (tracing(0)) trace_fmt("(' *** EXIT UDSFLN - ISTAT=',I2)", {istat});
}

// Looks up a file's record length and block size in a table kept in UFLDCX. The first successful
// call loads it from DDN and MEMBR, and later calls ignore those two names until forget_datasets.
// A blank FILE only loads the table. ISTAT is 1 for a bad ddname, 2 for a read failure and 3 for
// an unknown file.
void ufldcb(std::string_view ddn, std::string_view membr, std::string_view file, std::int32_t& lrecl,
            std::int32_t& lblk, std::int32_t& istat) {
  if (tracing(0)) trace_fmt("(' *** ENTER UFLDCB')", {}, Count::None);
  lrecl = 0;
  lblk = 0;
  istat = 0;
  // IFLDCX is set only once the end of the member is reached, so a load that fails partway is
  // started again from an empty table by the next call.
  if (ufldcx_.IFLDCX == 0) {
    ufldcx_.NFILE = 0;
    std::string d = fixed(ddn, 8);
    std::int32_t ierr = 0;
    // With unit 0 uddnst leaves the name alone and merely refuses NONE.
    uddnst(FixedText{d.data(), d.size()}, 0, 1, ierr);
    if (ierr != 0) {
      istat = 1;
      return;
    }
    std::int32_t count = 0, iflag = 0;
    bool full_noted = false;
    for (;;) {
      std::array<char, 80> rec{};
      std::int32_t len = 0;
      urdpds(d, membr, 1, FixedText{rec.data(), rec.size()}, len, count, iflag, ierr);
      if (ierr == 2) {
        urdpds(d, " ", 1, FixedText{rec.data(), rec.size()}, len, count, iflag, ierr);
        ufldcx_.IFLDCX = 1;
        if (cardio::debugging(0)) trace_fmt("(' MEMBER ',A,' DONE - NFILE=',I3)", {fixed(membr, 8), ufldcx_.NFILE}, Count::None);
        break;
      }
      if (ierr != 0) {
        istat = 2;
        return;
      }
      const std::string_view r(rec.data(), rec.size());
      if (cardio::debugging(0)) trace_fmt("(' REC=',A)", {trim_right(r)}, Count::None);
      if (r[0] == '*') continue;
      if (r.substr(0, 4) == "UNIT") {
        FixedText{ufldcx_.DUNITX, 4}.assign(r.substr(5, 4));
        continue;
      }
      // The table holds 99 files; further lines are reported once and left out.
      if (ufldcx_.NFILE >= 99) {
        if (!full_noted)
          uio::write(uiox_.LP, "('0*** ERROR - IN UFLDCB - MORE THAN ',I2,' FILES. FILE ',A8,' AND LATER IGNORED.')",
                     {99, r.substr(0, 8)}, uio::kAll);
        full_noted = true;
        continue;
      }
      // n is the 0-based row for the three parallel arrays, while NFILE becomes the number of rows
      // in use.
      const auto n = static_cast<std::size_t>(ufldcx_.NFILE++);
      FixedText{ufldcx_.FILEX[n], 8}.assign(r.substr(0, 8));
      std::int32_t st = 0;
      cardio::ffa2i(r, 10, 5, 1, &ufldcx_.LRECLX[n], st);
      cardio::ffa2i(r, 16, 5, 1, &ufldcx_.LBLKX[n], st);
      if (cardio::debugging(0))
        trace_fmt("(' FILEX=',A8,3X,'LRECLX=',I6,3X,'LBLKX=',I6)",
                  {std::string_view(ufldcx_.FILEX[n], 8), ufldcx_.LRECLX[n], ufldcx_.LBLKX[n]}, Count::None);
    }
  }
  if (!blank(file)) {
    // Padded to the width of the table entries, since the comparison covers all 8 characters.
    const std::string want = fixed(file, 8);
    std::int32_t found = -1;
    // The search stops at the first match, so the earlier of two cards with the same name wins.
    for (std::int32_t i = 0; i < ufldcx_.NFILE && found < 0; ++i)
      if (std::string_view(ufldcx_.FILEX[i], 8) == want) found = i;
    if (found >= 0) {
      lrecl = ufldcx_.LRECLX[found];
      lblk = ufldcx_.LBLKX[found];
      uio::write(uiox_.LP, "('0LOGICAL RECORD LENGTH IS ',I5,' AND BLOCK SIZE IS ',I5,    ' FOR FILE ',A8,'.')",
                 {lrecl, lblk, want}, uio::kAll);
    } else {
      uio::write(uiox_.LP, "('0*** ERROR - IN UFLDCB - FILE ',A8,' NOT RECOGNIZED.')", {want}, uio::kAll);
      istat = 3;
    }
  }
  if (tracing(0)) trace_fmt("(' *** EXIT UFLDCB')", {}, Count::None);
}

// Computes blocks per track and the unused share of a track. A 6160-byte block on a 3380 gives 7
// blocks, 47476 - 43120 = 4356 bytes left and 9 percent. ISTAT is 1 for a bad type or size, 2 for
// a block longer than the track and 3 for one above 32760.
void udkblk(std::string_view dsn, std::int32_t npunit, std::string_view unit, std::int32_t lblock,
            std::int32_t iprint, std::int32_t& nblks, std::int32_t& ipct, std::int32_t& istat) {
  if (tracing(0)) trace_fmt("(' *** ENTER UDKBLK')", {});
  istat = 0;
  nblks = 0;
  ipct = 0;
  const std::string type = fixed(unit, 4);
  if (cardio::debugging(0))
    trace_fmt("(' NPUNIT=',I3,3X,'UNIT=',A,3X,'LBLOCK=',I6,3X,'IPRINT=',I2)", {npunit, type, lblock, iprint});
  const Disk* disk = nullptr;
  for (const Disk& d : kDisks)
    if (type == d.type) disk = &d;
  std::int32_t nleft = 0;
  if (!disk) {
    error_banner();
    uio::write(uiox_.LP, "('+*** ERROR - IN UDKBLK - INVALID DISK UNIT TYPE : ',A)", {type}, uio::kAll);
    istat = 1;
  } else if (lblock < 1) {
    // A block of no bytes has no blocks per track (and would divide by zero).
    error_banner();
    uio::write(uiox_.LP, "('+*** ERROR - IN UDKBLK - INVALID BLOCK SIZE : ',I6)", {lblock}, uio::kAll);
    istat = 1;
  } else if (lblock > disk->track) {
    warning_banner();
    uio::write(uiox_.LP,
               "('+*** WARNING - IN UDKBLK - BLOCK SIZE (',I5,') EXCEEDS ',   'TRACK CAPACITY (',I5,') FOR A ',A,' DISK PACK.')",
               {lblock, disk->track, type}, uio::kAll);
    istat = 2;
    // An oversized block is only a warning and is taken as one block. The unused bytes and
    // percentage stay 0, and the report below is still printed.
    nblks = 1;
  } else if (lblock > 32760) {
    error_banner();
    uio::write(uiox_.LP,
               "('+*** ERROR - IN UDKBLK - BLOCK SIZE (',I5,') EXCEEDS ',     'MAXIMIM BLOCK SIZE (',I5,') ALLOWED FOR A DATASET ON AN ',       'IBM SYSTEM.')",
               {lblock, 32760}, uio::kAll);
    istat = 3;
  } else {
    // The 32760 test above can only be met by a 3380, as the other two tracks are shorter than
    // that. Here the block is at least 1 and fits the track, so nblks is at least 1.
    nblks = blocks_per_track(type, lblock);
    nleft = disk->track - lblock * nblks;
    ipct = nleft * 100 / disk->track;
  }
  if (disk && (istat == 0 || istat == 2) && iprint != 0) {
    // IPRINT 2 asks for double spacing: carriage control 0 skips a line first, so two lines are
    // counted instead of one.
    const char* cc = iprint == 2 ? "0" : " ";
    const std::int32_t lines = iprint == 2 ? 2 : 1;
    const bool dsn_blank = dsn.empty() || dsn[0] == ' ';
    std::int32_t out = -1;
    bool long_line = true;
    // A blank DSN reports to LP for NPUNIT 0 or to a positive NPUNIT. A given DSN needs a positive
    // NPUNIT and uses the form that names it. The other combinations leave out at -1 and print
    // nothing.
    if (dsn_blank && npunit == 0) out = uiox_.LP;
    else if (dsn_blank && npunit > 0) out = npunit;
    else if (!dsn_blank && npunit > 0) out = npunit, long_line = false;
    if (out >= 0) {
      frame::uline(out, lines);
      if (long_line)
        uio::write(out,
                   "(A,'BLKSIZE ',I5,' HAS ',I3,' BLOCKS/TRACK ',                 'ON A ',A,' DISK. ',I5,' OF THE ',I5,' BYTES/TRACK (',            I3,'%) UNUSED.')",
                   {cc, lblock, nblks, type, nleft, disk->track, ipct}, uio::kAll);
      else
        uio::write(out,
                   "(A,'BLKSIZE ',I5,' HAS ',I3,' BLOCKS/TRACK ',                 'ON A ',A,' DISK. ',I5,' (',I3,'%) BYTES UNUSED. ',               'DSN=',A)",
                   {cc, lblock, nblks, type, nleft, ipct, trim_right(dsn)}, uio::kAll);
    }
  }
  if (cardio::debugging(0))
    trace_fmt("(' NBLKS=',I4,3X,'NLEFT=',I6,3X,'IPCT=',I3,3X,'ISTAT=',I2)", {nblks, nleft, ipct, istat});
  if (tracing(0)) trace_fmt("(' *** EXIT UDKBLK')", {});
}

// Finds the file behind a ddname and works out its size in tracks from its length in bytes. Values
// that cannot be determined stay at -99 or blank. STEPLIB returns at once with status 0 and IPRERR
// untouched.
void udsatr(std::string_view ddn, FixedText pathname, FixedText vol, FixedText recfm, std::int32_t& lrecl,
            std::int32_t& lblock, FixedText dsorg, std::int32_t& ntrk, std::int32_t& ntrku, std::int32_t& iprerr,
            std::int32_t& istat) {
  istat = 0;
  pathname.fill();
  vol.fill();
  recfm.fill();
  dsorg.fill();
  lrecl = lblock = ntrk = ntrku = -99;
  const std::string d = fixed(ddn, 8);
  if (d == "STEPLIB ") return;
  iprerr = 1;
  std::int32_t iunit = 0, st = 0;
  // Takes the two digits of an FTnn name, so FT12F001 gives unit 12. A ddname without a number
  // there ends with status 1.
  cardio::ufa2i(d, 3, 2, iunit, 1, uiox_.LP, st);
  if (st != 0) {
    istat = 1;
    return;
  }
  const std::string_view pgm(upvrsx_.PGMNAM, 8);
  const char* key = pgm == "KELMRIS " || pgm == "ZIB     " ? "REOR" : "NORM";
  std::int32_t newun = 0, ic = 0;
  upfncu(key, std::string(32, ' '), iunit, pathname, newun, lrecl, lblock, ic);
  // A unit the file tables do not hold has no attributes: a failure, not a
  // dataset of record length -1.
  if (ic != 0 && ic != -2) {
    pathname.fill();
    lrecl = lblock = -99;
    istat = 1;
    return;
  }
  // Without a record length the size cannot be turned into records, so the track counts stay -99
  // while the status remains 0.
  if (lrecl <= 0) return;
  const std::string path(name_part(pathname.view()));
  if (!platform::file_status(path).exists) {
    istat = 1;  // a missing file has no size to measure
    return;
  }
  const std::int32_t isize = upfsiz(path, static_cast<std::int32_t>(path.size()));
  if (isize < 0) {
    istat = 1;
    return;
  }
  // Rounds up so that a partial last record counts: 8001 bytes of 80-byte records make 101. The
  // sum is taken in 64 bits because a size near the 32-bit limit would overflow.
  const std::int64_t nrec = (std::int64_t{isize} + lrecl - 1) / lrecl;
  // Without a known block size a block is one record, so that large files
  // raise no track-capacity banner.
  if (lblock <= 0) lblock = lrecl;
  FixedText{udsatx_.DSUNIT, 4}.assign("3380");
  std::int32_t nblks = 0, ipct = 0;
  // IPRINT 0 suppresses the report line, but a block that does not suit the disk still raises a
  // banner and ends here with status 1.
  udkblk(" ", 0, std::string_view(udsatx_.DSUNIT, 4), lblock, 0, nblks, ipct, st);
  if (st != 0) {
    istat = 1;
    return;
  }
  if (lblock < lrecl) lblock = lrecl;
  // Whole records per block times blocks per track: 6160 / 80 = 77, times 7 is 539. The floor of 1
  // keeps the divisor below from being zero.
  const std::int64_t nprtrk = std::max<std::int64_t>(1, std::int64_t{lblock / lrecl} * nblks);
  // Rounds up to whole tracks: 1000 records at 539 a track fill one and leave 461, so 2.
  ntrk = static_cast<std::int32_t>(nrec / nprtrk + (nrec % nprtrk != 0 ? 1 : 0));
  ntrku = ntrk;
}

}  // namespace volmar::files

// ---- exported routines ------------------------------------------------------------

namespace vf = volmar::files;

extern "C" {

// These entries follow the Fortran calling convention: arguments arrive by address, and the
// lengths of the character arguments follow by value at the end, in the order of those arguments.
// Swapping two lengths would still compile.
void uddnst_(char* ddname, const int32_t* nunit, const int32_t* iprerr, int32_t* istat, size_t ddname_len) {
  vf::uddnst({ddname, ddname_len}, *nunit, *iprerr, *istat);
}

void ufxddn_(char* ddname, const int32_t* nunit, int32_t* istat, size_t ddname_len) {
  vf::ufxddn({ddname, ddname_len}, *nunit, *istat);
}

void urrpds_(int32_t* numrec, const char* ddn, const char* member, char* rec, int32_t* lrecl, int32_t* istat,
             size_t ddn_len, size_t member_len, size_t rec_len) {
  vf::urrpds(*numrec, {ddn, ddn_len}, {member, member_len}, {rec, rec_len}, *lrecl, *istat);
}

void urdpds_(const char* ddn, const char* mbr, const int32_t* iprerr, char* rec, int32_t* lrecl, int32_t* numrec,
             int32_t* iflag, int32_t* istat, size_t ddn_len, size_t mbr_len, size_t rec_len) {
  vf::urdpds({ddn, ddn_len}, {mbr, mbr_len}, *iprerr, {rec, rec_len}, *lrecl, *numrec, *iflag, *istat);
}

// The length passed for FILE is that of one element, not of the array, so the extent is taken as 8
// times MFILE. The caller's array must really have that many elements.
void udsfln_(const char* type, const char* undef, const int32_t* mfile, int32_t* nfile, char* file, char* qulf,
             int32_t* istat, size_t type_len, size_t undef_len, size_t /*file_len: 8*/, size_t qulf_len) {
  const std::size_t n = *mfile > 0 ? static_cast<std::size_t>(*mfile) : 0;
  vf::udsfln({type, type_len}, {undef, undef_len}, *mfile, *nfile, {file, 8 * n}, {qulf, qulf_len}, *istat);
}

void ufldcb_(const char* ddn, const char* membr, const char* file, int32_t* lrecl, int32_t* lblk, int32_t* istat,
             size_t ddn_len, size_t membr_len, size_t file_len) {
  vf::ufldcb({ddn, ddn_len}, {membr, membr_len}, {file, file_len}, *lrecl, *lblk, *istat);
}

void udsatr_(const char* ddn, char* pathname, char* vol, char* recfm, int32_t* lrecl, int32_t* lblock, char* dsorg,
             int32_t* ntrk, int32_t* ntrku, int32_t* iprerr, int32_t* istat, size_t ddn_len, size_t pathname_len,
             size_t vol_len, size_t recfm_len, size_t dsorg_len) {
  vf::udsatr({ddn, ddn_len}, {pathname, pathname_len}, {vol, vol_len}, {recfm, recfm_len}, *lrecl, *lblock,
             {dsorg, dsorg_len}, *ntrk, *ntrku, *iprerr, *istat);
}

void udkblk_(const char* dsn, const int32_t* npunit, const char* unit, const int32_t* lblock, const int32_t* iprint,
             int32_t* nblks, int32_t* ipct, int32_t* istat, size_t dsn_len, size_t unit_len) {
  vf::udkblk({dsn, dsn_len}, *npunit, {unit, unit_len}, *lblock, *iprint, *nblks, *ipct, *istat);
}

}  // extern "C"
