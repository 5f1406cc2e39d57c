// Data types: "DATATYPE" groups read by search code, the table UDTYPX and the
// observed data types of "RRSTYPE2".
//
// The two members have their own comment rules: in "DATATYPE" a "*" or "$" in
// column 1 marks a comment only between groups (inside a group every record
// is the group's next one, so a stray comment shows as a type mismatch); in
// "RRSTYPE2" only "*" does, and "$" is data.
#include "shared/datatypes.hpp"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <utility>

#include "cardio/numbers.hpp"
#include "cardio/strings.hpp"
#include "frame/pages.hpp"
#include "platform/uio.hpp"
#include "shared/members.hpp"
#include "volmar/datatypes.h"
#include "volmar/records.h"
#include "volmar/shared_records.h"

namespace {

// Reads two fixed-column text members into caller arrays and answers lookups from a table kept for
// the whole process. udtype gathers groups of up to four records, checks them against each other
// and stores those the search code selects. udtatr runs it until one load succeeds, and from then
// on only searches udtypx_. udtrrs reads its own member separately, as pairs of records. Both
// readers preset the wanted arrays before reading, go on counting when the arrays are full, and
// report a bad code through the status instead of stopping at it.
constexpr int kTypes = 110;

// The filling values matter to the first load: udtatr hands these arrays to udtype, which leaves
// an array alone when its first element is "NONE" or -99. Blanks and -999 are neither, so every
// array gets filled. IDTFIL and NDTYPE stay 0 from the value initialisation, which marks the table
// as not loaded and empty.
constexpr volmar_udtypx initial_udtypx() {
  volmar_udtypx r{};
  r.MDTYPE = kTypes;
  for (int i = 0; i < kTypes; ++i) {
    r.IDTMIS[i] = r.NDTVAL[i] = r.NDTADD[i] = r.IDTWRT[i] = -999;
    for (int c = 0; c < 4; ++c) r.DTCODE[i][c] = r.DTDIMN[i][c] = r.DTUNIT[i][c] = r.DTTIME[i][c] = ' ';
  }
  return r;
}

}  // namespace

extern "C" {
// constinit makes the compiler reject an initial value that needs code at start-up, so the table
// already holds its filling when other static initialisers run.
alignas(32) constinit volmar_udtypx udtypx_ = initial_udtypx();
}

// These checks pin the byte layout of the shared record. Three 4-byte words come first, then eight
// arrays of 110 entries of 4 bytes, 440 bytes each, then the 4-character search code. DTCODE is
// thus at 12 + 1760 = 1772, DTSRCH at 3532, and the record is 3536 bytes long. A changed member or
// a different kTypes stops the build here.
#define VOLMAR_OFFSET(rec, member, off) static_assert(offsetof(rec, member) == (off), #rec "." #member)
VOLMAR_OFFSET(volmar_udtypx, IDTMIS, 12);
VOLMAR_OFFSET(volmar_udtypx, IDTWRT, 12 + 3 * 440);
VOLMAR_OFFSET(volmar_udtypx, DTCODE, 12 + 4 * 440);
VOLMAR_OFFSET(volmar_udtypx, DTTIME, 12 + 7 * 440);
VOLMAR_OFFSET(volmar_udtypx, DTSRCH, 12 + 8 * 440);
static_assert(sizeof(volmar_udtypx) == 12 + 8 * 440 + 4);

namespace volmar::shared {
namespace {

using cardio::Count;
using cardio::debugging;
using cardio::trace_fmt;
using cardio::trace_list;
using cardio::tracing;

// The reader's status for the end of the member; both loops treat it as a normal finish and any
// other nonzero status as a failure.
constexpr std::int32_t kEnd = 2;

std::int32_t lp() { return uiox_.LP; }

// Only columns 1 to 72 count, so a record that carries nothing but a sequence number in columns 73
// to 80 is blank too.
bool blank72(std::string_view rec) { return trim_right(rec.substr(0, 72)).empty(); }

// Slot i (0-based) of an array of 4-character codes.
FixedText code_at(char* a, std::int32_t i) { return {a + 4 * static_cast<std::size_t>(i), 4}; }

// A null pointer also means not wanted. For a pointer that is not null the first element is read
// even when MTYPE is 0, so the caller must supply and set at least one element.
bool text_wanted(const char* a) { return a && std::string_view(a, 4) != "NONE"; }
bool int_wanted(const std::int32_t* a) { return a && a[0] != -99; }
bool real_wanted(const float* a) { return a && a[0] != -99.0f; }

void preset_codes(char* a, std::int32_t n, std::string_view with) {
  for (std::int32_t i = 0; i < n; ++i) code_at(a, i).assign(with);
}
template <class T>
void preset(T* a, std::int32_t n, T v) {
  std::fill(a, a + n, v);
}

std::int32_t read_int(std::string_view rec, std::int32_t col, std::int32_t n) {
  std::int32_t v = 0, st = 0;
  cardio::ufa2i(rec, col, n, v, 1, lp(), st);
  return v;  // an undecodable field reads as zero
}

float read_real(std::string_view rec, std::int32_t col, std::int32_t n) {
  float v = 0;
  std::int32_t st = 0, no_implied = 0;
  cardio::ufa2f(rec, col, n, no_implied, v, 1, lp(), st);
  return v;
}

// ---- DATATYPE -----------------------------------------------------------------------

// One record of a group: the text and its number as the reader counts records.
struct Numbered {
  // An own copy of the text, since the first record of a group is still compared and quoted after
  // the reader has moved on to the later ones.
  std::string text;
  std::int32_t number = 0;
};

void udtype_message_mismatch(std::string_view code, std::int32_t nrec, std::string_view group, std::int32_t nrec1) {
  error_line("('+*** ERROR - IN UDTYPE - '                                  'DATA TYPE ',A,' AT RECORD ',I3,  "
             "                                ' DOES NOT MATCH ',                                               "
             "'DATA TYPE ',A,' AT RECORD ',I3,'.')",
             {code, nrec, group, nrec1});
}

void udtype_message_application(std::string_view code, std::string_view type, std::int32_t nrec) {
  error_line("('+*** ERROR - IN UDTYPE - INVALID ',                         'APPLICATION CODE (',A,') FOR ',    "
             "                              'DATA TYPE ',A,' AT RECORD ',I3,'.')",
             {code, type, nrec});
}

}  // namespace

// Each group is read to its end whether or not it is selected, because only its second record
// tells how many follow. VADI or CALB makes three records and BOTH makes four. Errors in an
// unselected group therefore set the status as well. The status keeps the latest problem, not the
// first.
void udtype(std::string_view srch, std::int32_t mtype, std::int32_t& ntype, const DataTypeArrays& out,
            std::int32_t& istat) {
  if (tracing(0)) trace_fmt("(' ENTER UDTYPE')", {});
  istat = 0;
  ntype = 0;
  std::int32_t extra = 0;
  auto done = [&] {
    if (tracing(0)) trace_fmt("(' EXIT UDTYPE')", {});
  };
  // Comparing blank-padded lets "ALL" match "ALL ", and the later tests can then compare four
  // characters exactly. With no match the routine leaves before the presets, so the caller's
  // arrays are untouched.
  std::string search;  // the code blank-padded to 4
  for (const char* code : {"ALL ", "BOTH", "CALB", "VADI"})
    if (blank_padded_equal(srch, code)) search = code;
  if (search.empty()) {
    error_line("('+*** ERROR - IN UDTYPE - INVALID ',                         'SEARCH CODE (',A,') SPECIFIED.')",
               {srch});
    istat = 2;
    return done();
  }
  // A negative size counts as 0: nothing is preset or stored, and each selected type is counted as
  // an overflow.
  mtype = std::max(mtype, 0);
  // The wishes are taken once, before the presets and the stored values overwrite the first
  // elements that carry them.
  const bool want_dimn = text_wanted(out.dimn), want_unit = text_wanted(out.unit), want_time = text_wanted(out.time);
  const bool want_miss = int_wanted(out.miss), want_nval = int_wanted(out.nval), want_nadd = int_wanted(out.nadd),
             want_iwrt = int_wanted(out.iwrt);
  if (debugging(0)) {
    const std::pair<const char*, bool> arrays[] = {{"DIMN", want_dimn}, {"UNIT", want_unit}, {"MISS", want_miss},
                                                   {"NVAL", want_nval}, {"TIME", want_time}, {"NADD", want_nadd},
                                                   {"IWRT", want_iwrt}};
    for (const auto& [name, wanted] : arrays)
      if (!wanted) trace_fmt("(' ARRAY ',A,' WILL NOT BE FILLED')", {name});
  }
  // Entries that are never filled stay recognisable by "----" or -1. The -1 is also the mark for
  // an undecodable code, which the checks after the store look for.
  preset_codes(out.type, mtype, "----");
  if (want_dimn) preset_codes(out.dimn, mtype, "----");
  if (want_unit) preset_codes(out.unit, mtype, "----");
  if (want_time) preset_codes(out.time, mtype, "----");
  if (want_miss) preset(out.miss, mtype, -1);
  if (want_nval) preset(out.nval, mtype, -1);
  if (want_nadd) preset(out.nadd, mtype, -1);
  if (want_iwrt) preset(out.iwrt, mtype, -1);

  MemberReader member("DATATYPE", debugging(3) ? 1 : 0);
  if (!member.formed()) {
    istat = 1;
    return done();
  }
  // The next record: nullopt at the end of the member or after a reader
  // failure (reported; the reading stops with status 1).
  bool failed = false;
  // No record can mean the end of the member or a reader failure. The flag keeps the two apart for
  // group_record, because the end is normal between groups but an error inside one.
  auto next = [&]() -> std::optional<Numbered> {
    const std::int32_t ierr = member.next();
    if (debugging(0)) trace_list({" IERR=", ierr});
    if (ierr == kEnd) return std::nullopt;
    if (ierr != 0) {
      error_line("('+*** ERROR - IN UDTYPE - URDPDS STATUS CODE=',I3)", {ierr});
      istat = 1;
      failed = true;
      return std::nullopt;
    }
    if (debugging(0)) trace_list({" RECORD= ", member.record()});
    return Numbered{std::string(member.record()), member.records_read()};
  };
  // A record of the group after the first: its type code checked against the group's.
  auto group_record = [&](const Numbered& first) -> std::optional<Numbered> {
    // A record of another type is reported and still returned, so it is used up as part of this
    // group and reading goes on from the record after it. The end of the member here gives status
    // 4, replacing an earlier one, while a reader failure keeps its status 1.
    std::optional<Numbered> r = next();
    if (!r) {
      if (!failed) istat = 4;
      return r;
    }
    const std::string_view code = std::string_view(r->text).substr(0, 4);
    if (code != std::string_view(first.text).substr(0, 4)) {
      udtype_message_mismatch(code, r->number, std::string_view(first.text).substr(0, 4), first.number);
      istat = 3;
    }
    return r;
  };

  for (;;) {
    std::optional<Numbered> first = next();
    // Reached between groups, so the end of the member leaves the status as the groups have set
    // it.
    if (!first) break;
    const std::string_view r1 = first->text;
    // Blank and comment records are passed over only at this point. Once a group has begun,
    // group_record checks the type code of whatever comes next.
    if (blank72(r1)) continue;
    if (r1[0] == '*' || r1[0] == '$') {
      if (debugging(0))
        trace_fmt("(' COMMENT RECORD FOUND AT RECORD ',I3,' : ',A)", {first->number, trim_right(r1)});
      continue;
    }
    const std::string_view type = r1.substr(0, 4);
    if (debugging(0)) trace_list({" NRECORD1=", first->number, " TYPE1=", type, " DESC1=", r1.substr(5, 67)});

    const std::optional<Numbered> second = group_record(*first);
    if (!second) break;
    const std::string_view r2 = second->text;
    const std::string_view dimn = r2.substr(5, 4), time = r2.substr(15, 4), appl = r2.substr(20, 4);
    const std::int32_t nval = read_int(r2, 27, 1);
    if (debugging(0))
      trace_list({" NRECORD2=", second->number, " TYPE2=", r2.substr(0, 4), " DIMNZ=", dimn, " SPACEZ=",
                  r2.substr(10, 4), " TIMEZ=", time, " APPL=", appl, " NVALZ=", nval});
    // BOTH turns on both flags, so such a group has a VADI record followed by a CALB record, in
    // that order.
    const bool vadi = appl == "VADI" || appl == "BOTH", calb = appl == "CALB" || appl == "BOTH";
    // With an unknown application code neither further record is read, so the group ends after two
    // records and the next one is taken as the start of a new group. An ALL search still stores
    // the type, with status 3.
    if (!vadi && !calb) {
      udtype_message_application(appl, type, second->number);
      istat = 3;
    }
    // Record 3: unit, missing-data and process codes, additional values.
    std::string unit = "    ", miss = "    ", wrt = "    ";
    // last follows the most recently read record of the group, so the messages after the store
    // name the group's end.
    std::int32_t nadd = -1, last = second->number;
    if (vadi) {
      const std::optional<Numbered> third = group_record(*first);
      if (!third) break;
      const std::string_view r3 = third->text;
      if (r3.substr(5, 4) != "VADI") {
        udtype_message_application(r3.substr(5, 4), type, third->number);
        istat = 3;
      }
      // The three codes are copied into strings declared outside this block, because the record
      // they are cut from is gone when the block ends.
      unit = r3.substr(10, 4);
      miss = r3.substr(15, 4);
      wrt = r3.substr(20, 4);
      nadd = read_int(r3, 27, 1);
      last = third->number;
      if (debugging(0))
        trace_list({" NRECORD3=", third->number, " TYPE3=", r3.substr(0, 4), " FCSTZ=", r3.substr(5, 4), " UNITZ=",
                    unit, " MISSZ=", miss, " WRTZ=", wrt, " NADDZ=", nadd});
    }
    // The CALB record contributes no values; it is read to check its code and to move the reader
    // past it.
    if (calb) {
      const std::optional<Numbered> fourth = group_record(*first);
      if (!fourth) break;
      const std::string_view r4 = fourth->text;
      if (r4.substr(5, 4) != "CALB") {
        udtype_message_application(r4.substr(5, 4), type, fourth->number);
        istat = 3;
      }
      last = fourth->number;
      if (debugging(0)) trace_list({" NRECORD4=", fourth->number, " TYPE4=", r4.substr(0, 4), " CALBZ=", r4.substr(5, 4)});
    }

    // A VADI or CALB search also takes the types marked BOTH, whereas a BOTH search takes those
    // alone.
    const bool selected = search == "ALL " || appl == search || appl == "BOTH";
    if (!selected) continue;
    // The message appears for the first surplus type only, but reading goes on so that the full
    // number is known. With MTYPE 2 and five selected types, extra ends at 3.
    if (ntype >= mtype) {
      if (extra == 0)
        error_line("('+*** ERROR - IN UDTYPE - MAXIMUM NUMBER OF DATA TYPES (',   I3,') EXCEEDED.')", {mtype});
      ++extra;
      istat = 1;
      continue;
    }
    const std::int32_t k = ntype++;
    code_at(out.type, k).assign(type);
    // A blank dimension or unit keeps the "----" preset, while a blank time code is stored as it
    // is.
    if (want_dimn && trimmed_length(dimn) > 0) code_at(out.dimn, k).assign(dimn);
    if (want_unit && trimmed_length(unit) > 0) code_at(out.unit, k).assign(unit);
    if (want_time) code_at(out.time, k).assign(time);
    if (want_nval) out.nval[k] = nval;
    // nadd, like the missing-data and process codes below, comes from the VADI record; for a type
    // without one the entry keeps its preset -1.
    if (want_nadd && vadi) out.nadd[k] = nadd;
    // The codes must match with their trailing blanks: "YES " gives 1, "NO  " gives 0 and anything
    // else -1. In the same way "PP  " gives 0 and "FC  " gives 1, so "PPX " is invalid.
    const std::int32_t missing = miss == "YES " ? 1 : miss == "NO  " ? 0 : -1;
    const std::int32_t process = wrt.substr(0, 2) == "PP" && wrt.substr(2) == "  "   ? 0
                                 : wrt.substr(0, 2) == "FC" && wrt.substr(2) == "  " ? 1
                                                                                      : -1;
    if (want_miss && vadi) out.miss[k] = missing;
    if (want_iwrt && vadi) out.iwrt[k] = process;
    // A CALB search skips both checks. A type marked BOTH still has its two codes stored then, but
    // a bad one goes unreported.
    if (search != "CALB") {
      if (want_miss && out.miss[k] == -1) {
        error_line("('+*** ERROR - IN UDTYPE - INVALID ',                         'CODE FOR MISSING DATA ALLOWED (',"
                   "A,') FOR ',                     'DATA TYPE ',A,' AT RECORD ',I3,'.')",
                   {miss, type, last});
        istat = 3;
      }
      if (want_iwrt && out.iwrt[k] == -1) {
        error_line("('+*** ERROR - IN UDTYPE - INVALID ',                         'PROCESS CODE (',A,') FOR ',    "
                   "                                  'DATA TYPE ',A,' AT RECORD ',I3,'.')",
                   {wrt, type, last});
        istat = 3;
      }
    }
    if (debugging(0)) trace_list({" NTYPE=", ntype, " NTYPEA=", ntype + extra});
  }
  // Only a final status of 1 brings the surplus into NTYPE: 2 stored and 3 surplus return 5. If a
  // later group error has changed the status to 3, NTYPE stays at the stored count.
  if (istat == 1) ntype += extra;
  member.close();
  done();
}

// A linear search in which the first matching entry wins. When the load fails or the type is
// absent, none of the attribute arguments is written, so callers must look at ISTAT before using
// them.
void udtatr(std::string_view srch, std::string_view dtype, FixedText xtdimn, FixedText xtunit, std::int32_t& ixtmis,
            std::int32_t& nxtval, FixedText xttime, std::int32_t& nxtadd, std::int32_t& ixtwrt, std::int32_t& istat) {
  if (tracing(0)) trace_list({"*** ENTER UDTATR -", " SRCH=", srch, " DTYPE=", dtype});
  istat = 0;
  auto done = [&] {
    if (tracing(0)) trace_list({"*** EXIT UDTATR -", " ISTAT=", istat});
  };
  volmar_udtypx& t = udtypx_;
  // MDTYPE lies in a shared record that other code can change, so it is held to the real array
  // length before it is used as a size.
  const std::int32_t capacity = std::clamp(t.MDTYPE, 0, kTypes);
  // The search code of the call that loads the table decides its contents for good. If the first
  // successful call passes "CALB", a later call with "VADI" does not reload and finds only the
  // types marked CALB or BOTH.
  if (t.IDTFIL != 1) {
    FixedText{t.DTSRCH, 4}.assign(srch);
    std::int32_t load = 0;
    udtype({t.DTSRCH, 4}, capacity, t.NDTYPE,
           {&t.DTCODE[0][0], &t.DTDIMN[0][0], &t.DTUNIT[0][0], t.IDTMIS, t.NDTVAL, &t.DTTIME[0][0], t.NDTADD, t.IDTWRT},
           load);
    if (load > 0) {
      error_line("('+*** ERROR - IN UDTATR - ERROR READING DATA UNIT FILE. ',   'UDTYPE STATUS CODE = ',I2,'.')",
                 {load});
      istat = 1;
      return done();
    }
    // Set only after a load with status 0, so after a failure the next call reads the member
    // again.
    t.IDTFIL = 1;
  }
  // The stored count is also bounded before it serves as a loop limit, which keeps the search
  // inside the arrays.
  const std::int32_t n = std::clamp(t.NDTYPE, 0, capacity);
  for (std::int32_t i = 0; i < n; ++i) {
    if (!blank_padded_equal(std::string_view(t.DTCODE[i], 4), dtype)) continue;
    xtdimn.assign({t.DTDIMN[i], 4});
    xtunit.assign({t.DTUNIT[i], 4});
    ixtmis = t.IDTMIS[i];
    nxtval = t.NDTVAL[i];
    xttime.assign({t.DTTIME[i], 4});
    nxtadd = t.NDTADD[i];
    ixtwrt = t.IDTWRT[i];
    if (debugging(0))
      trace_list({" XTDIMN=", xtdimn.view(), " XTUNIT=", xtunit.view(), " IXTMIS=", ixtmis, " NXTVAL=", nxtval,
                  " XTTIME=", xttime.view(), " NXTADD=", nxtadd, " IXTWRT=", ixtwrt});
    return done();
  }
  error_line("('+*** ERROR - IN UDTATR - ',A,' IS AN INVALID ',             'DATA TYPE CODE.')", {dtype});
  istat = 2;
  done();
}

// ---- RRSTYPE2 -----------------------------------------------------------------------

void udtrrs(std::int32_t mtype, std::int32_t& ntype, const ObservedTypeArrays& out, std::int32_t& istat) {
  // Every line of this routine goes out uncounted.
  auto line = [](std::int32_t unit, std::string_view fmt, std::initializer_list<uio::Val> items) {
    uio::write(unit, fmt, items);
  };
  // Trace lines go to this unit, whereas warnings and errors go to the unit from lp().
  const std::int32_t dbg = ucmdbx_.ICMPRU;
  if (tracing(0)) line(dbg, "(' *** ENTER UDTRRS')", {});
  istat = 0;
  ntype = 0;
  std::int32_t extra = 0;
  mtype = std::max(mtype, 0);
  if (debugging(0)) line(dbg, "(' MTYPE=',I3)", {mtype});
  // As in udtype, the wishes must be taken before anything is stored: a check limit of -99 read
  // from the member would otherwise look like the mark for an unwanted array.
  const bool w_class = int_wanted(out.iclass), w_time = int_wanted(out.itime), w_umiss = text_wanted(out.umiss),
             w_untin = text_wanted(out.untin), w_untout = text_wanted(out.untout), w_distrb = text_wanted(out.distrb),
             w_lfield = int_wanted(out.lfield), w_numdec = int_wanted(out.numdec), w_min = real_wanted(out.chkmin),
             w_max = real_wanted(out.chkmax);
  preset_codes(out.type, mtype, "????");
  if (w_class) preset(out.iclass, mtype, -1);
  if (w_time) preset(out.itime, mtype, -1);
  if (w_umiss) preset_codes(out.umiss, mtype, "????");
  if (w_untin) preset_codes(out.untin, mtype, "????");
  if (w_untout) preset_codes(out.untout, mtype, "????");
  if (w_distrb) preset_codes(out.distrb, mtype, "????");
  if (w_lfield) preset(out.lfield, mtype, -1);
  if (w_numdec) preset(out.numdec, mtype, -1);
  if (w_min) preset(out.chkmin, mtype, -999.0f);
  if (w_max) preset(out.chkmax, mtype, -999.0f);
  auto done = [&] {
    if (tracing(0)) line(dbg, "(' *** EXIT UDTRRS : STATUS CODE=',I2)", {istat});
  };

  MemberReader member("RRSTYPE2", 1);
  if (!member.formed()) {
    istat = 1;
    return done();
  }
  if (debugging(0)) line(dbg, "(' DDN=',A,3X,'PDSMBR=',A)", {member.ddname(), "RRSTYPE2"});
  // Types come as a description record followed by a data record, and this flag tells which is
  // due. Blank and "*" records leave it alone, so they may stand between the two. A description
  // with no data record after it adds no type.
  bool description = true;
  for (;;) {
    const std::int32_t ierr = member.next();
    if (ierr == kEnd) break;
    // A reader failure ends the loop but not the routine: the types stored so far remain, and the
    // count is still corrected below.
    if (ierr != 0) {
      line(lp(), "('0*** ERROR - IN UDTRRS - URRPDS CALLED. STATUS CODE=',      I2,'.')", {ierr});
      istat = 1;
      break;
    }
    const std::string_view rec = member.record();
    if (debugging(1)) line(dbg, "(' LRECL=',I2,' REC=',A) ", {80, rec});
    if (blank72(rec)) continue;
    if (rec[0] == '*') {
      if (debugging(0)) line(dbg, "(' ',A,1X,A)", {rec.substr(0, 72), rec.substr(72, 8)});
      continue;
    }
    if (description) {
      description = false;
      if (debugging(1)) line(dbg, "(' SEQNUM=',A,3X,'DESC=',A)", {rec.substr(72, 8), rec.substr(5, 48)});
      continue;
    }
    description = true;
    // The fields stand in fixed columns with one blank between them: type in 1 to 4, class in 6 to
    // 8, time code in 10 to 13, and so on.
    const std::string_view xtype = rec.substr(0, 4), xclass = rec.substr(5, 3), xtime = rec.substr(9, 4),
                           xumiss = rec.substr(14, 4), xuntin = rec.substr(19, 4), xuntout = rec.substr(24, 4),
                           xdist = rec.substr(29, 4);
    if (debugging(1))
      line(dbg,
           "(' XTYPE=',A,3X,'XTIME=',A,3X,'XUMISS=',A,3X,                 'XCLASS=',A,3X,'XUTIN=',A,3X,'XUTOUT=',A,"
           "3X,'XDIST=',A)",
           {xtype, xtime, xumiss, xclass, xuntin, xuntout, xdist});
    static constexpr std::string_view kClasses[] = {"STG", "INQ", "MNQ", "RES", "INM", "MNM"};
    // The class number is the position in the list counted from 1, so "STG" gives 1 and "MNM"
    // gives 6. Reordering the list would change the numbers callers receive; 0 is kept for an
    // unknown class.
    std::int32_t iclass = 0;
    for (std::int32_t i = 0; i < 6; ++i)
      if (xclass == kClasses[i]) iclass = i + 1;
    if (iclass == 0) {
      line(lp(), "('0*** WARNING - IN UDTRRS - INVALID ICLASS INDICATOR : ',      A)", {xclass});
      istat = 1;
    }
    const std::int32_t itime = xtime == "MEAN" ? 3 : xtime == "INST" ? 2 : 0;
    if (itime == 0) {
      line(lp(), "('0*** WARNING - IN UDTRRS - INVALID ITIME INDICATOR : ',       A)", {xtime});
      istat = 1;
    }
    const std::int32_t lfield = read_int(rec, 35, 1), numdec = read_int(rec, 37, 1);
    const float chkmin = read_real(rec, 39, 4), chkmax = read_real(rec, 45, 8);
    // Types are counted before the limit is tested, so beyond MTYPE ntype is too high by exactly
    // extra until the subtraction at the end.
    ++ntype;
    if (ntype > mtype) {
      if (extra == 0)
        line(lp(), "('0*** ERROR - IN UDTRRS - MAXIMUM NUMBER OF DATA TYPES (',   I3,') EXCEEDED.')", {mtype});
      ++extra;
      istat = 2;
    }
    // Storing stops at the first nonzero status, since nothing sets it back to 0. After one bad
    // class or time code, that type and the later ones are counted but keep their presets. The
    // same test keeps k below MTYPE, because an overflow sets status 2 just above.
    if (istat == 0) {
      const std::int32_t k = ntype - 1;
      code_at(out.type, k).assign(xtype);
      if (w_class) out.iclass[k] = iclass;
      if (w_time) out.itime[k] = itime;
      if (w_umiss) code_at(out.umiss, k).assign(xumiss);
      if (w_untin) code_at(out.untin, k).assign(xuntin);
      if (w_untout) code_at(out.untout, k).assign(xuntout);
      if (w_distrb) code_at(out.distrb, k).assign(xdist);
      if (w_lfield) out.lfield[k] = lfield;
      if (w_numdec) out.numdec[k] = numdec;
      if (w_min) out.chkmin[k] = chkmin;
      if (w_max) out.chkmax[k] = chkmax;
    }
    if (debugging(0)) line(dbg, "(' NTYPE=',I3)", {ntype});
  }
  if (debugging(0)) line(dbg, "(' ',I5,' RECORDS READ FROM MEMBER ',A)", {member.records_read(), "RRSTYPE2"});
  // The stored count: never above MTYPE, so callers can index by it.
  if (extra > 0) {
    // Once the arrays are full, each further type ends with status 2, so status 1 together with a
    // surplus can only come from a reader failure after the overflow. The note then tells of the
    // surplus that the status no longer shows.
    if (istat == 1)
      line(lp(), "('0*** NOTE - IN UDTRRS - ',I2,' DATA TYPES NOT ',            'PROCESSED BECAUSE MAXIMUM TYPES EXECEDED.')",
           {extra});
    ntype -= extra;
  }
  member.close();
  done();
}

}  // namespace volmar::shared

namespace vs = volmar::shared;

extern "C" {

// Fortran calling convention: arguments arrive by address and the character lengths follow by
// value, one for each text argument in order. Only the length of the search code is used, because
// the arrays are taken as 4-character elements whatever length was declared.
void udtype_(const char* srch, const std::int32_t* mtype, std::int32_t* ntype, char* type, char* dimn, char* unit,
             std::int32_t* miss, std::int32_t* nval, char* time, std::int32_t* nadd, std::int32_t* iwrt,
             std::int32_t* istat, std::size_t srch_len, std::size_t, std::size_t, std::size_t, std::size_t) {
  vs::udtype({srch, srch_len}, *mtype, *ntype, {type, dimn, unit, miss, nval, time, nadd, iwrt}, *istat);
}

// Here all five lengths are used, since each text argument is a single field whose size belongs to
// the caller.
void udtatr_(const char* srch, const char* dtype, char* xtdimn, char* xtunit, std::int32_t* ixtmis,
             std::int32_t* nxtval, char* xttime, std::int32_t* nxtadd, std::int32_t* ixtwrt, std::int32_t* istat,
             std::size_t srch_len, std::size_t dtype_len, std::size_t xtdimn_len, std::size_t xtunit_len,
             std::size_t xttime_len) {
  vs::udtatr({srch, srch_len}, {dtype, dtype_len}, {xtdimn, xtdimn_len}, {xtunit, xtunit_len}, *ixtmis, *nxtval,
             {xttime, xttime_len}, *nxtadd, *ixtwrt, *istat);
}

void udtrrs_(const std::int32_t* mtype, std::int32_t* ntype, char* type, std::int32_t* iclass, std::int32_t* itime,
             char* umiss, char* untin, char* untout, char* distrb, std::int32_t* lfield, std::int32_t* numdec,
             float* chkmin, float* chkmax, std::int32_t* istat, std::size_t, std::size_t, std::size_t, std::size_t,
             std::size_t) {
  vs::udtrrs(*mtype, *ntype, {type, iclass, itime, umiss, untin, untout, distrb, lfield, numdec, chkmin, chkmax},
             *istat);
}

}  // extern "C"
