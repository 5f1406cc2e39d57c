// Units of measure: reading "DATAUNIT", the process-wide table UDUNTX and the
// checks and conversions on it.
//
// The limits MDDIMN, MDUNIT and MNUCNV come from the client and are clamped
// to the table's 13 dimensions, 12 units and 5 exempt values wherever they
// index it. The table is filled at its own (dimension, unit) slots whatever
// the limits, so every routine finds what the load stored.
#include "shared/measures.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>

#include "cardio/numbers.hpp"
#include "cardio/strings.hpp"
#include "frame/errors.hpp"
#include "frame/pages.hpp"
#include "platform/uio.hpp"
#include "shared/members.hpp"
#include "volmar/measures.h"
#include "volmar/records.h"
#include "volmar/shared_records.h"

extern "C" {
// Process-wide storage with C linkage, zeroed at start-up, so IDUFIL begins at 0 and the first
// check or conversion triggers the load. The limits begin at 0 as well: until the client sets
// MDDIMN, the first BASE record already exceeds it and the load ends with status 4.
alignas(32) volmar_uduntx uduntx_;
}

// Pins the member offsets, since code outside C++ may address this block by position. The numbers
// follow from the array sizes: DUDIMN at 12 takes 13 x 4 bytes, so DUUNIT is at 64; that takes 13
// x 12 x 4 = 624 bytes, so DUCFAC is at 688.
#define VOLMAR_OFFSET(rec, member, off) static_assert(offsetof(rec, member) == (off), #rec "." #member)
VOLMAR_OFFSET(volmar_uduntx, DUDIMN, 12);
VOLMAR_OFFSET(volmar_uduntx, DUUNIT, 64);
VOLMAR_OFFSET(volmar_uduntx, DUCFAC, 688);
VOLMAR_OFFSET(volmar_uduntx, DUTFAC, 1936);
VOLMAR_OFFSET(volmar_uduntx, NDUNDC, 2040);
VOLMAR_OFFSET(volmar_uduntx, NNUCNV, 2664);
VOLMAR_OFFSET(volmar_uduntx, UCNVAL, 2672);
// 2692 bytes of members; the C struct rounds up to its 8-byte alignment.
static_assert(sizeof(volmar_uduntx) == 2696);

namespace volmar::shared {
namespace {

using cardio::trace_list;
using cardio::tracing;
using cardio::debugging;

// These are the physical array extents. Changing one means changing the record layout and the
// offsets asserted above, not just the loops.
constexpr std::int32_t kDims = 13, kUnits = 12, kExempt = 5;
// The value of MemberReader::next that ends the load normally; other nonzero values are treated as
// read errors.
constexpr std::int32_t kReaderEnd = 2;

using Code = std::string_view;

std::int32_t lp() { return uiox_.LP; }

// Where the load puts what it reads: the caller's arrays of MDIMN x MUNIT
// slots, or the table's 13 x 12 slots with the client's limits.
struct Target {
  std::int32_t max_dims, max_units;  // limits of the counts
  std::int32_t stride;               // dimensions per column of the (dimension, unit) arrays
  // Codes are packed 4 characters each with no terminator, here and in units, so entry n starts at
  // byte 4 * (n - 1).
  char* dimns;
  char* units;
  double* facts;
  double* temps;
  std::int32_t* ndecml;
};

// Writes one record into slot (d, u), both counted from 1. There is no range check here: load
// calls it only after both counts have passed their limits.
void store(const Target& t, std::int32_t d, std::int32_t u, std::string_view rec, std::int32_t ndec, double conv1,
           double conv2) {
  // Column-major order, with the dimension varying fastest. For d = 3, u = 2 and a stride of 13
  // the slot is 13 + 2 = 15, and its unit code starts at byte 60.
  const std::size_t slot = static_cast<std::size_t>(u - 1) * static_cast<std::size_t>(t.stride) +
                           static_cast<std::size_t>(d - 1);
  // The dimension code is rewritten by each stored record of the group, so the last one stored
  // stands.
  std::memcpy(t.dimns + 4 * static_cast<std::size_t>(d - 1), rec.data(), 4);
  std::memcpy(t.units + 4 * slot, rec.data() + 10, 4);
  t.ndecml[slot] = ndec;
  t.facts[slot] = conv1;
  // Offsets are indexed by unit alone, as a single row serving the TEMP dimension. For other
  // dimensions conv2 is dropped.
  if (rec.substr(0, 4) == "TEMP") t.temps[u - 1] = conv2;
}

// Reads the member record by record. A BASE record opens the next dimension and the records after
// it are further units of that dimension. Status: 0 good, 1 read error, 2 no dataset, 3
// undecodable or misplaced record, 4 too many dimensions, 5 too many units, 6 both. Slots that no
// record reaches keep their old contents.
void load(const Target& t, std::int32_t& istat) {
  if (tracing(0)) trace_list({"*** ENTER UDUNIT"});
  istat = 0;
  std::int32_t ndimn = 0, nunit = 0;
  MemberReader member("DATAUNIT", 1);
  if (!member.formed()) {
    error_line("('+*** ERROR - IN UDUNIT - DATASET NOT ALLOCATED TO ',        'FILE ',A,'.')", {member.ddname()});
    istat = 2;
    if (tracing(0)) trace_list({"*** EXIT UDUNIT -", " ISTAT=", istat});
    return;
  }
  for (;;) {
    const std::int32_t ircpds = member.next();
    if (ircpds == kReaderEnd) break;
    // Replaces any status gathered so far. Slots stored before the read error stay filled.
    if (ircpds != 0) {
      error_line("('+*** ERROR - IN UDUNIT - UNEXPECTED RETURN CODE FROM ',     'URDPDS : IRCPDS=',I3)", {ircpds});
      istat = 1;
      break;
    }
    const std::string_view rec = member.record();
    if (debugging(1)) trace_list({" REC=", rec});
    // Only columns 1 to 72 decide whether the record is blank or a comment; columns 73 to 80 are
    // traced separately as the sequence number.
    const std::int32_t comment = cardio::uckcmt(rec.substr(0, 72), "$*");
    if (comment < 0) continue;  // blank
    if (comment > 0) {
      if (debugging(0)) trace_list({" SEQNUM=", rec.substr(72, 8), " REC(1:72)=", rec.substr(0, 72)});
      continue;
    }
    // A unit record.
    std::int32_t ndec = 0, st = 0, no_implied = 0;
    double conv1 = 0, conv2 = 0;
    // The decoders take columns counted from 1 while substr counts from 0, so column 53 here is
    // offset 52 in the message below. A decoding failure sets status 3 but does not stop the
    // record, so its remaining fields are checked and reported too.
    cardio::ufa2i(rec, 53, 1, ndec, 1, lp(), st);
    if (st != 0) {
      error_line("('+*** ERROR - IN UDUNIT - NUMBER OF DECIMAL PLACES ',        'PLACES CANNOT BE DECODED : ',A1)",
                 {rec.substr(52, 1)});
      istat = 3;
    }
    cardio::ufa2f8(rec, 55, 10, no_implied, conv1, 1, lp(), st);
    if (st != 0) {
      error_line("('+*** ERROR - IN UDUNIT - CONVERSION FACTOR CANNOT BE ',     'DECODED : ',A10)", {rec.substr(54, 10)});
      istat = 3;
    }
    // A lone point in column 65 followed by a blank means no second factor is given, and -999.0 is
    // put in its place instead of decoding the field.
    if (rec.substr(64, 2) == ". ") {
      conv2 = -999.0;
    } else {
      no_implied = 0;
      cardio::ufa2f8(rec, 65, 8, no_implied, conv2, 1, lp(), st);
      if (st != 0) {
        error_line("('+*** ERROR - IN UDUNIT - CONVERSION FACTOR CANNOT BE ',     'DECODED : ',A10)",
                   {rec.substr(64, 8)});
        istat = 3;
      }
    }
    if (debugging(1))
      trace_list({" XDIMN=", rec.substr(0, 4), " XTYPE=", rec.substr(5, 4), " XUNIT=", rec.substr(10, 4),
                  " XDESC=", rec.substr(16, 32), " NDEC=", ndec, " CONV1=", conv1, " CONV2=", conv2});
    // Grouping depends on the BASE marker, not on a change of dimension code. The base unit
    // therefore always lands in unit position 1, which uduchk relies on to return it.
    if (rec.substr(5, 4) == "BASE") {
      ++ndimn;
      nunit = 1;
    } else {
      ++nunit;
    }
    if (ndimn == 0) {
      // No dimension to put the unit in: reported, never stored.
      error_line("('+*** ERROR - IN UDUNIT - UNIT ',A,' COMES BEFORE THE FIRST BASE RECORD.')", {rec.substr(10, 4)});
      istat = 3;
    }
    // The message appears only while the status is 3 or lower, so a long member does not repeat it
    // for each further record. An earlier 5 becomes 6, and anything up to 3 becomes 4.
    if (ndimn > t.max_dims) {
      if (istat <= 3)
        error_line("('+*** ERROR - IN UDUNIT - MAXIMUM NUMBER OF ',               'DATA ',A,' (',I3,') EXCEEDED.')",
                   {"DIMENSIONS", t.max_dims});
      if (istat == 5) istat = 6;
      if (istat <= 3) istat = 4;
    }
    // Mirrors the dimension check. If one record breaks both limits, the check above sets 4 and
    // this one turns it into 6, with both messages printed when the status was 3 or lower before.
    if (nunit > t.max_units) {
      if (istat <= 4)
        error_line("('+*** ERROR - IN UDUNIT - MAXIMUM NUMBER OF ',               'DATA ',A,' (',I3,') EXCEEDED.')",
                   {"UNITS", t.max_units});
      if (istat == 4) istat = 6;
      if (istat <= 3) istat = 5;
    }
    // Status 0 here guarantees that both counts lie between 1 and their limits. After the first
    // failing record nothing more is stored; the remaining records are read just to report their
    // errors.
    if (istat == 0) store(t, ndimn, nunit, rec, ndec, conv1, conv2);
  }
  member.close();
  if (tracing(0)) trace_list({"*** EXIT UDUNIT -", " ISTAT=", istat});
}

// ---- the table ---------------------------------------------------------------------

std::int32_t table_dims() { return std::clamp(uduntx_.MDDIMN, 0, kDims); }
std::int32_t table_units() { return std::clamp(uduntx_.MDUNIT, 0, kUnits); }

// A view of exactly 4 characters into the table, blank padding included. It is not a copy, so it
// changes if the slot is reloaded.
Code unit_code(std::int32_t d, std::int32_t u) { return {uduntx_.DUUNIT[u - 1][d - 1], 4}; }

// The table's rows after a load, at debug level above 0.
void show_table() {
  const std::int32_t nd = table_dims(), nu = table_units();
  // The leading '0' in the format is carriage control for double spacing, which matches the 2
  // lines given to uline; the rows below use a blank and 1 line.
  auto heading = [](const char* what) {
    frame::uline(ucmdbx_.ICMPRU, 2);
    uio::write(ucmdbx_.ICMPRU, "('0THE ',A,' ARE AS FOLLOWS:')", {what});
  };
  auto row = [](std::string_view fmt, std::initializer_list<uio::Val> items) {
    frame::uline(ucmdbx_.ICMPRU, 1);
    uio::write(ucmdbx_.ICMPRU, fmt, items);
  };
  heading("DIMENSIONS");
  row("(' ',13(A,1X))", {uio::Val::pieces({&uduntx_.DUDIMN[0][0], 4 * static_cast<std::size_t>(nd)}, 4)});
  heading("UNITS");
  // All dimensions of one unit position lie next to each other, so a row can be printed straight
  // from the table as 4-character pieces.
  for (std::int32_t u = 1; u <= nu; ++u)
    row("(' ',13(A,1X))", {uio::Val::pieces({&uduntx_.DUUNIT[u - 1][0][0], 4 * static_cast<std::size_t>(nd)}, 4)});
  heading("CONVERSION FACTORS");
  for (std::int32_t d = 1; d <= nd; ++d) {
    // A row here runs across the units of one dimension, whose values are 13 entries apart in the
    // table, so they are gathered into a contiguous array first.
    std::array<double, kUnits> f{};
    for (std::int32_t u = 1; u <= nu; ++u) f[static_cast<std::size_t>(u - 1)] = uduntx_.DUCFAC[u - 1][d - 1];
    row("(' ',12(E9.3,1X))", {uio::Val::reals8(std::span<const double>(f.data(), static_cast<std::size_t>(nu)))});
  }
  heading("TEMPERATURE FACTORS");
  row("(' ',12(E9.3,1X))", {uio::Val::reals8(std::span<const double>(uduntx_.DUTFAC, static_cast<std::size_t>(nu)))});
  heading("NUMBER OF DECIMAL PLACES");
  for (std::int32_t d = 1; d <= nd; ++d) {
    std::array<std::int32_t, kUnits> n{};
    for (std::int32_t u = 1; u <= nu; ++u) n[static_cast<std::size_t>(u - 1)] = uduntx_.NDUNDC[u - 1][d - 1];
    row("(' ',12(I9,1X))", {uio::Val::ints(std::span<const std::int32_t>(n.data(), static_cast<std::size_t>(nu)))});
  }
}

// Loads the table from the member; the status of the load.
std::int32_t load_table() {
  // The stride is the full 13 even when the client's limit is smaller. With MDDIMN = 5, unit 2 of
  // dimension 1 still goes to slot 13, where the lookups by [u - 1][d - 1] expect it.
  const Target t{table_dims(),
                 table_units(),
                 kDims,
                 &uduntx_.DUDIMN[0][0],
                 &uduntx_.DUUNIT[0][0][0],
                 &uduntx_.DUCFAC[0][0],
                 uduntx_.DUTFAC,
                 &uduntx_.NDUNDC[0][0]};
  std::int32_t status = 0;
  load(t, status);
  if (debugging(0)) show_table();
  return status;
}

struct Slot {
  std::int32_t dim = 0, unit = 0;  // 0: not found
};

// The first slot holding CODE, dimension outer, unit inner, over every slot.
Slot find_anywhere(std::string_view code) {
  for (std::int32_t d = 1; d <= table_dims(); ++d)
    for (std::int32_t u = 1; u <= table_units(); ++u)
      if (blank_padded_equal(unit_code(d, u), code)) return {d, u};
  return {};
}

// NUL counts as empty along with blank, because slots never filled still hold the zeros of static
// storage.
bool empty_slot(Code c) {
  return std::all_of(c.begin(), c.end(), [](char ch) { return ch == ' ' || ch == '\0'; });
}

// Position of CODE among the units of dimension D, up to its first empty slot; 0 when absent.
std::int32_t find_in_dimension(std::int32_t d, std::string_view code) {
  for (std::int32_t u = 1; u <= table_units(); ++u) {
    const Code c = unit_code(d, u);
    if (empty_slot(c)) break;
    if (blank_padded_equal(c, code)) return u;
  }
  return 0;
}

// These codes decide whether uducnv adds an offset to the scaling.
bool temperature_unit(std::string_view code) {
  for (const char* t : {"DEGC", "DEGF", "DEGK", "DEGR"})
    if (blank_padded_equal(code, t)) return true;
  return false;
}

}  // namespace

void udunit(std::int32_t mdimn, std::int32_t munit, char* dimns, char* units, double* facts, double* temps,
            std::int32_t* ndecml, std::int32_t& istat) {
  // The caller's arrays are exactly mdimn entries per column, so mdimn is also the stride. A
  // negative mdimn becomes a stride of 0 that is never used, since each unit record then fails a
  // check before it can be stored.
  load({mdimn, munit, std::max(mdimn, 0), dimns, units, facts, temps, ndecml}, istat);
}

// Checks a dimension code, a unit code, or the pair, and returns the base unit of the unit's
// dimension. Status: 1 both blank, 2 load failed, 3 bad dimension, 4 bad unit, 5 both bad, 6 unit
// belongs to another dimension. bunit is left alone unless the unit is found.
void uduchk(std::string_view ddimn, std::string_view dunit, FixedText bunit, std::int32_t iprerr,
            std::int32_t& istat) {
  if (tracing(0)) trace_list({"*** ENTER UDUCHK -", " DDIMN=", ddimn, " DUNIT=", dunit});
  // This switch silences the messages of this routine only; those issued inside load are printed
  // regardless.
  const bool print = iprerr == 1;
  auto message = [print](std::string_view fmt, std::initializer_list<uio::Val> items) {
    if (print) error_line(fmt, items);
  };
  istat = 0;
  const bool no_dimn = trimmed_length(ddimn) == 0, no_unit = trimmed_length(dunit) == 0;
  if (no_dimn && no_unit) {
    message("('+*** ERROR - IN UDUCHK - DATA DIMENSIONS AND UNITS ',       'ARE BOTH BLANK.')", {});
    istat = 1;
  }
  auto done = [&] {
    if (tracing(0)) trace_list({"*** EXIT UDUCHK -", " ISTAT=", istat});
  };
  // Any value other than 1 causes a load here. Status 3 is accepted, leaving the records stored
  // before the first bad one in use, while other failures leave IDUFIL unset so that the next call
  // tries again.
  if (uduntx_.IDUFIL != 1) {
    const std::int32_t load = load_table();
    if (load > 0 && load != 3) {
      message("('+*** ERROR - IN UDUCHK - ERROR READING DATA UNIT FILE. ',   'UDUNIT STATUS CODE = ',I2,'.')",
              {load});
      istat = 2;
      return done();
    }
    uduntx_.IDUFIL = 1;
  }
  std::int32_t dim = 0;
  if (!no_dimn) {
    for (std::int32_t d = 1; d <= table_dims() && dim == 0; ++d)
      if (blank_padded_equal(Code(uduntx_.DUDIMN[d - 1], 4), ddimn)) dim = d;
    if (dim == 0) {
      message("('+*** ERROR - IN UDUCHK - ',A,' IS AN INVALID ',A,           ' CODE.')", {ddimn, "DIMENSION"});
      istat = 3;
    }
  }
  if (no_unit) return done();
  const Slot slot = find_anywhere(dunit);
  if (slot.dim == 0) {
    message("('+*** ERROR - IN UDUCHK - ',A,' IS AN INVALID ',A,           ' CODE.')", {dunit, "UNIT"});
    // Status can only be 0 or 3 at this point, as the both-blank case has already returned. An
    // earlier bad dimension thus turns 4 into 5.
    istat = istat != 0 ? 5 : 4;
    return done();
  }
  bunit.assign(unit_code(slot.dim, 1));
  if (debugging(0)) trace_list({" IROW=", slot.dim, " ICOL=", slot.unit, " BUNIT=", bunit.view()});
  // dim is 0 when the dimension was blank or invalid; there is then nothing to compare the unit
  // with, and the earlier status stands.
  if (dim != 0 && slot.dim != dim) {
    message("('+*** ERROR - IN UDUCHK - UNITS ',A,                         ' IS NOT A VALID FOR DIMENSION ',A,'.')",
            {dunit, ddimn});
    istat = 6;
  }
  done();
}

// Converts nval values from val1 into val2 (iconv 1), or returns the factor in val1[0] and the
// offset in val2[0] (iconv 2). Status: 2 unit unknown or not convertible, 3 bad option, 4 load
// failed, 5 zero factor, 6 negative count.
void uducnv(std::string_view untin, std::string_view untout, std::int32_t iconv, std::int32_t nval, float* val1,
            float* val2, std::int32_t& istat) {
  if (tracing(0)) {
    trace_list({"ENTER ", "UDUCNV"});
    trace_list({" UNTIN=", untin, " UNTOUT=", untout, " ICONV=", iconv, " NVAL=", nval});
  }
  auto done = [&] {
    if (tracing(0)) trace_list({"EXIT ", "UDUCNV", " - ISTAT=", istat});
  };
  istat = 0;
  float tfact = 0;
  if (iconv != 1 && iconv != 2) {
    error_line("('+*** ERROR - IN UDUCNV - ',I3,' IS AN INVALID ',            'CONVERSION OPTION.')", {iconv});
    istat = 3;
    return done();
  }
  if (uduntx_.IDUFIL == 0) {
    const std::int32_t load = load_table();
    if (load > 0 && load != 3) {
      error_line("('+*** ERROR - IN UDUCNV - ERROR READING DATA UNIT FILE. ',   'UDUNIT STATUS CODE = ',I2,'.')",
                 {load});
      istat = 4;
      return done();
    }
    uduntx_.IDUFIL = 1;
  }
  if (debugging(0))
    trace_list({" IDUFIL=", uduntx_.IDUFIL, " MDDIMN=", uduntx_.MDDIMN, " MDUNIT=", uduntx_.MDUNIT});
  std::int32_t din = 0, uin = 0;
  // The first dimension holding the input unit is settled on, and the output unit is then sought
  // in that dimension alone. This is what rejects conversions between unlike quantities.
  for (std::int32_t d = 1; d <= table_dims() && din == 0; ++d)
    if (const std::int32_t u = find_in_dimension(d, untin); u != 0) {
      din = d;
      uin = u;
    }
  if (din == 0) {
    error_line("('+*** ERROR - IN UDUCNV - ',A,' IS AN INVALID ',             'INPUT UNIT.')", {untin});
    error_line("('+*** ERROR - IN UDUCNV - A UNITS CONVERSION FROM ',A,       ' TO ',A,' IS INVALID.')",
               {untin, untout});
    istat = 2;
    return done();
  }
  const std::int32_t uout = find_in_dimension(din, untout);
  if (debugging(0)) trace_list({" IROW=", din, " ICOLIN=", uin, " ICOLOT=", uout});
  if (uout == 0) {
    error_line("('+*** ERROR - IN UDUCNV - A UNITS CONVERSION FROM ',A,       ' TO ',A,' IS INVALID.')",
               {untin, untout});
    istat = 2;
    return done();
  }
  const double facttb = uduntx_.DUCFAC[uin - 1][din - 1];
  const double fout = uduntx_.DUCFAC[uout - 1][din - 1];
  // Must precede the reciprocal below, which would otherwise become infinite and spread into the
  // results.
  if (fout == 0.0) {
    error_line("('+*** ERROR - IN UDUCNV - CONVERTION FACTOR FOR UNITS ',     A,' IS 0.0')", {untin});
    istat = 5;
    return done();
  }
  const double factfb = 1.0 / fout;
  // Goes through the base unit: multiply by the input factor, divide by the output factor. With
  // factors 1000 in and 10 out, the result is 100.
  const double factor = facttb * factfb;
  if (temperature_unit(untin)) {
    const float tfact1 = static_cast<float>(uduntx_.DUTFAC[uin - 1]);
    const float tfact2 = static_cast<float>(-uduntx_.DUTFAC[uout - 1] * factfb);
    // Offsets are held in base units, so both are divided by the output factor. With input factor
    // 1 and offset 0, output factor 0.5 and offset -16, factor is 2 and tfact is 16 x 2 = 32, so
    // 10 converts to 52. Both parts are rounded to single precision before being combined.
    tfact = static_cast<float>(double{tfact2} + double{tfact1} * factfb);
    if (debugging(0)) trace_list({" TFACT1=", tfact1, " TFACT2=", tfact2, " TFACT=", tfact});
  }
  if (debugging(0)) trace_list({" FACTTB=", facttb, " FACTFB=", factfb, " FACTOR=", factor});
  // Returns before nval is looked at, so the count does not matter for this option. val1[0] is
  // overwritten, and both arrays need room for one value.
  if (iconv == 2) {
    val1[0] = static_cast<float>(factor);
    val2[0] = tfact;
    if (debugging(0)) trace_list({" VAL1(1)=", val1[0], " VAL2(1)=", val2[0]});
    return done();
  }
  // Zero values is a note rather than an error: the status stays 0 and neither array is touched.
  if (nval == 0) {
    frame::uline(lp(), 2);
    uio::write(lp(), "('0*** NOTE - IN UDUCNV - NUMBER OF VALUES TO BE ',           'CONVERTED IS ZERO.')");
    return done();
  }
  if (nval < 0) {
    error_line("('+*** ERROR - IN UDUCNV - NUMBER OF VALUES TO BE ',          'CONVERTED (',I5,') IS LESS THAN ZERO.')",
               {nval});
    istat = 6;
    return done();
  }
  const std::int32_t nexempt = std::clamp(uduntx_.NNUCNV, 0, kExempt);
  const float* exempt = uduntx_.UCNVAL;
  for (std::int32_t k = 0; k < nval; ++k) {
    const float v = val1[k];
    // Exempt values are matched by exact single-precision equality. For a match val2[k] is not
    // written: it keeps its previous content, which is the value itself when the caller passes the
    // same array twice.
    if (std::find(exempt, exempt + nexempt, v) != exempt + nexempt) continue;
    // Scaling and offset are worked out in double precision and rounded once. Each element is read
    // before its result is written, so val1 and val2 may be the same array.
    val2[k] = static_cast<float>(double{v} * factor + double{tfact});
  }
  done();
}

// Looks up the number of decimal places for a unit, in the first dimension that holds it. ndec
// keeps the caller's value when the load fails (status 2) or the unit is not found (status 1).
void udundc(std::string_view dunit, std::int32_t& ndec, std::int32_t& istat) {
  if (tracing(0)) trace_list({"*** ENTER UDUNDC"});
  istat = 0;
  bool loaded = uduntx_.IDUFIL != 0;
  if (!loaded) {
    const std::int32_t load = load_table();
    // Stricter than the other routines: status 3 is refused here too. IDUFIL then stays 0, and the
    // next call reads the member again.
    if (load != 0) {
      error_line("('+*** ERROR - IN UDUNDC - ERROR READING DATA UNIT FILE. ',   'UDUNIT STATUS CODE = ',I2,'.')",
                 {load});
      istat = 2;
    } else {
      uduntx_.IDUFIL = 1;
      loaded = true;
    }
  }
  if (loaded) {
    const Slot slot = find_anywhere(dunit);
    if (slot.dim == 0) {
      error_line("('+*** ERROR - IN UDUNDC - ',A,' IS AN INVALID ',             'INPUT UNIT.')", {dunit});
      istat = 1;
    } else {
      ndec = uduntx_.NDUNDC[slot.unit - 1][slot.dim - 1];
    }
  }
  if (tracing(0)) trace_list({"*** EXIT UDUNDC -", " NDEC=", ndec, " ISTAT=", istat});
}

// Maintains the values that uducnv leaves unconverted. ncnval 0 clears the list; otherwise it is
// the position to set, counted from 1, and also becomes the new length.
void uducnn(std::int32_t ncnval, float cnval, std::int32_t& istat) {
  if (tracing(0)) trace_list({"ENTER UDUCNN"});
  istat = 0;
  const std::int32_t capacity = std::clamp(uduntx_.MNUCNV, 0, kExempt);
  if (ncnval == 0) {
    uduntx_.NNUCNV = 0;
    std::fill(uduntx_.UCNVAL, uduntx_.UCNVAL + capacity, 0.0f);
  } else if (ncnval < 0 || ncnval > capacity) {
    error_line("('+*** ERROR - IN UDUCNN - MAXIMUM NUMBER OF ',               'VALUES NOT TO BE CONVERTED (',I2,') EXCEEDED.')",
               {uduntx_.MNUCNV});
    istat = 1;
  } else {
    // Positions should be set in ascending order. Setting 3 and then 1 cuts the list to one value,
    // while setting 3 straight after a clear leaves 0.0 in positions 1 and 2, which makes zero
    // exempt too.
    uduntx_.UCNVAL[ncnval - 1] = cnval;
    uduntx_.NNUCNV = ncnval;
  }
  if (tracing(0)) trace_list({"EXIT UDUCNN - ISTAT=", istat});
}

}  // namespace volmar::shared

namespace vs = volmar::shared;

extern "C" {

// Fortran-callable entry points start here: arguments come by address and the lengths of character
// arguments follow by value at the end. The two lengths are ignored here because the codes are
// taken as 4 characters each.
void udunit_(const std::int32_t* mdimn, const std::int32_t* munit, char* dimns, char* units, double* facts,
             double* temps, std::int32_t* ndecml, std::int32_t* istat, std::size_t, std::size_t) {
  vs::udunit(*mdimn, *munit, dimns, units, facts, temps, ndecml, *istat);
}

// The trailing lengths come in the order of the character arguments. They are needed to form the
// views, as Fortran strings carry no terminator.
void uduchk_(const char* ddimn, const char* dunit, char* bunit, const std::int32_t* iprerr, std::int32_t* istat,
             std::size_t ddimn_len, std::size_t dunit_len, std::size_t bunit_len) {
  vs::uduchk({ddimn, ddimn_len}, {dunit, dunit_len}, {bunit, bunit_len}, *iprerr, *istat);
}

void uducnv_(const char* untin, const char* untout, const std::int32_t* iconv, const std::int32_t* nval, float* val1,
             float* val2, std::int32_t* istat, std::size_t untin_len, std::size_t untout_len) {
  vs::uducnv({untin, untin_len}, {untout, untout_len}, *iconv, *nval, val1, val2, *istat);
}

void udundc_(const char* dunit, std::int32_t* ndec, std::int32_t* istat, std::size_t dunit_len) {
  vs::udundc({dunit, dunit_len}, *ndec, *istat);
}

void uducnn_(const std::int32_t* ncnval, const float* cnval, std::int32_t* istat) {
  vs::uducnn(*ncnval, *cnval, *istat);
}

}  // extern "C"
