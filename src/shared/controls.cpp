// Control records of the preprocessor database: storage of the records and
// their new-copy twins, the load at the start of a run and the type lookup.
//
// Counts and record numbers come from the database file and are never
// trusted: the directory holds 30 entries and the daily-data controls 5
// files whatever the file says, and a "stands for" link outside the
// directory counts as not found.
#include "shared/controls.hpp"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <limits>
#include <span>
#include <vector>

#include "cardio/packing.hpp"
#include "cardio/strings.hpp"
#include "files/datasets.hpp"
#include "frame/identity.hpp"
#include "platform/uio.hpp"
#include "volmar/controls.h"
#include "volmar/controls_records.h"
#include "volmar/fixed_text.hpp"
#include "volmar/records.h"

extern "C" {
alignas(32) volmar_uordrx uordrx_ = {};
alignas(32) volmar_pdunts pdunts_ = {};
alignas(32) volmar_urunts urunts_ = {};
alignas(32) volmar_pdsifc pdsifc_ = {};
alignas(32) volmar_ursifc ursifc_ = {};
alignas(32) volmar_pdddfc pdddfc_ = {};
alignas(32) volmar_urpddd urpddd_ = {};
alignas(32) volmar_pddtdr pddtdr_ = {};
alignas(32) volmar_urpddt urpddt_ = {};
alignas(32) volmar_pdrrsc pdrrsc_ = {};
alignas(32) volmar_urrrsc urrrsc_ = {};
alignas(32) volmar_pdenqx pdenqx_ = {};
alignas(32) volmar_pdtrrx pdtrrx_ = {};
}

// Layouts must match the COMMON blocks that Fortran clients declare.
#define VOLMAR_OFFSET(rec, member, off) static_assert(offsetof(rec, member) == (off), #rec "." #member)
static_assert(sizeof(volmar_uordrx) == 2 * 4);
static_assert(sizeof(volmar_pdunts) == 9 * 4);
VOLMAR_OFFSET(volmar_urunts, KUPRMI, 8 * 4);
VOLMAR_OFFSET(volmar_urunts, KRUNTS, 20 * 4);
VOLMAR_OFFSET(volmar_urunts, KUPRIX, 25 * 4);
VOLMAR_OFFSET(volmar_urunts, LFCGD, 39 * 4);
VOLMAR_OFFSET(volmar_urunts, KUPRDO, 51 * 4);
static_assert(sizeof(volmar_urunts) == 52 * 4);
VOLMAR_OFFSET(volmar_pdsifc, NMDTYP, 5 * 4);
VOLMAR_OFFSET(volmar_pdsifc, NUMDDF, 15 * 4);
static_assert(sizeof(volmar_pdsifc) == 16 * 4 && sizeof(volmar_ursifc) == 16 * 4);
VOLMAR_OFFSET(volmar_ursifc, NPDTYP, 5 * 4);
static_assert(sizeof(volmar_pdddfc) == 20 * 4 && sizeof(volmar_urpddd) == 20 * 4);
static_assert(sizeof(volmar_pddtdr) == 720 * 2 && sizeof(volmar_urpddt) == 720 * 2);
VOLMAR_OFFSET(volmar_pdrrsc, INUSEF, 9 * 4);
VOLMAR_OFFSET(volmar_pdrrsc, IPUSER, 10 * 4);
static_assert(sizeof(volmar_pdrrsc) == 16 * 4 && sizeof(volmar_urrrsc) == 16 * 4);
VOLMAR_OFFSET(volmar_urrrsc, LPUSER, 10 * 4);
static_assert(sizeof(volmar_pdenqx) == 4);
VOLMAR_OFFSET(volmar_pdtrrx, CHKMIN, 32 * 4);
VOLMAR_OFFSET(volmar_pdtrrx, NVALPO, 92 * 4);
VOLMAR_OFFSET(volmar_pdtrrx, NUMDEC, 212 * 4);
static_assert(sizeof(volmar_pdtrrx) == 242 * 4);

namespace volmar::shared {
namespace {

constexpr std::int32_t kMaxTypes = 30;
constexpr std::int32_t kMaxDailyFiles = 5;
constexpr int kEntryHalfWords = 24;

// Transfer statuses of the direct-access record routines.
constexpr std::int32_t kRecordNotPositive = -1;
constexpr std::int32_t kReadError = 3;

bool new_copy() { return uordrx_.IAMORD == 1; }

std::span<std::int16_t, 720> directory() {
  return new_copy() ? std::span<std::int16_t, 720>(&urpddt_.JDDTDR[0][0], 720)
                    : std::span<std::int16_t, 720>(&pddtdr_.IDDTDR[0][0], 720);
}

// The directory's entry count, at most the 30 entries it holds.
std::int32_t directory_count() {
  return std::min(new_copy() ? ursifc_.NPDTYP : pdsifc_.NMDTYP, kMaxTypes);
}

// ---- direct-access reads of the control files ------------------------------------------------
// Through the file layer's record reads: a unit not yet open is opened from
// the database file tables on first use.

// Reads record REC of UNIT and keeps its first bytes, at most dest.size().
std::int32_t read_record(std::int32_t unit, std::int64_t rec, std::span<std::byte> dest) {
  if (rec <= 0) return kRecordNotPositive;
  if (rec > std::numeric_limits<std::int32_t>::max()) return kReadError;
  return files::ureadt_prefix(unit, static_cast<std::int32_t>(rec), dest);
}

// Reads NREC records from record FIRST, record k at word 1 + (k-1)*LRECL of
// DEST; does not stop at a failure and returns the first failure, as rvlrcd does.
std::int32_t read_records(std::int32_t unit, std::int64_t first, std::int32_t nrec, std::span<std::byte> dest,
                          std::int32_t lrecl) {
  std::int32_t status = 0;
  for (std::int32_t k = 0; k < nrec; ++k) {
    const std::size_t at = static_cast<std::size_t>(k) * static_cast<std::size_t>(lrecl) * 4;
    const std::int32_t st = read_record(unit, first + k, at < dest.size() ? dest.subspan(at) : std::span<std::byte>{});
    if (status == 0) status = st;
  }
  return status;
}

// Observed-data type table (PDTRRX). Its loader reads the type definitions
// through the data-type table reader, which is not part of the library yet:
// until it is, the table stays as the client left it and the load succeeds.
void pdtrrs(std::int32_t& istat) { istat = 0; }

template <class Record>
std::span<std::byte> bytes(Record& r) {
  return std::as_writable_bytes(std::span<Record, 1>(&r, 1));
}

}  // namespace

std::int32_t iunrcd(std::int32_t nwords, std::int32_t lrecl) {
  if (nwords <= 0 || lrecl <= 0) return 0;
  return static_cast<std::int32_t>((std::int64_t{nwords} + lrecl - 1) / lrecl);
}

std::int32_t ipdckd(std::string_view dtype) {
  char code[4] = {' ', ' ', ' ', ' '};
  std::memcpy(code, dtype.data(), std::min<std::size_t>(dtype.size(), 4));
  const auto dir = directory();
  const std::int32_t count = directory_count();
  std::int32_t found = 0;
  for (std::int32_t i = 1; i <= count && found == 0; ++i) {
    const std::int16_t* entry = &dir[static_cast<std::size_t>(i - 1) * kEntryHalfWords];
    std::int32_t differ = 1;
    cardio::ucmpar(entry + 1, code, 1, differ);  // half-words 2 and 3 against the four characters
    if (differ != 0) continue;
    found = i;
    if (entry[3] < 0) {
      const std::int32_t link = -std::int32_t{entry[3]};
      found = link <= count ? link : 0;
    }
  }
  if (udebug_.IPDTR > 0)
    uio::write(udebug_.IOGDB, "(' EXIT IPDCKD - ITYPE=',2A2,' IPDCKD=',I4)",
               {uio::Val::pieces({code, 4}, 2), found}, uio::kAll);
  return found;
}

std::int32_t directory_day(std::int32_t entry) {
  if (entry < 1 || entry > kMaxTypes) return 0;
  std::int32_t day = 0;
  std::memcpy(&day, &directory()[static_cast<std::size_t>(entry - 1) * kEntryHalfWords + 10], 4);
  return day;
}

void rppdco(std::int32_t& istat) {
  if (udebug_.IPDTR > 0) uio::write(udebug_.IOGDB, "(' *** ENTER RPPDCO')", {}, uio::kAll);
  istat = 0;
  const bool twin = new_copy();
  std::int32_t unit = twin ? urunts_.KURSIF : pdunts_.KPDSIF;

  volmar_pdsifc sifc{};  // the twin has the same layout
  const std::span<std::byte> sifc_target = twin ? bytes(ursifc_) : bytes(pdsifc_);
  const std::span<std::byte> ddfc_target = twin ? bytes(urpddd_) : bytes(pdddfc_);
  const std::span<std::byte> dir_target = twin ? bytes(urpddt_) : bytes(pddtdr_);
  const std::span<std::byte> rrsc_target = twin ? bytes(urrrsc_) : bytes(pdrrsc_);

  istat = read_record(unit, 1, bytes(sifc));
  if (istat == 0) {
    std::memcpy(sifc_target.data(), &sifc, sizeof sifc);
    const std::int32_t lrecl = sifc.LRCPDI;
    const std::int32_t n1 = iunrcd(sifc.NWDCTL, lrecl);
    const std::int32_t n2 = iunrcd(4 * std::clamp(sifc.NUMDDF, 0, kMaxDailyFiles), lrecl);
    const std::int32_t n3 = iunrcd(12 * std::clamp(sifc.NMDTYP, 0, kMaxTypes), lrecl);
    istat = read_records(unit, std::int64_t{n1} + 1, n2, ddfc_target, lrecl);
    if (istat == 0) istat = read_records(unit, sifc.IPTTYP, n3, dir_target, lrecl);
  }
  if (istat == 0) {
    unit = twin ? urunts_.KURRRS : pdunts_.KPDRRS;
    istat = read_record(unit, 1, rrsc_target);
  }
  if (istat == 0) {
    // The user and the in-use flag are those of the normal copy's record,
    // whichever set was read.
    if (pdrrsc_.IPUSER[0] == 0) cardio::urepet('?', FixedText{reinterpret_cast<char*>(pdrrsc_.IPUSER), 8}, 8);
    if (pdrrsc_.INUSEF != 0)
      uio::write(uio_.LP,
                 "(' **WARNING ** THE PPDB IN-USE FLAG IS SET ', 'FOR USER ',2A4,'. FILES ARE BEING UPDATED BY AN ', "
                 "'AUTOMATIC TRANSFER PROGRAM OR ' / T15,'A PREVIOUS TRANSFER RUN TERMINATED ABNORMALLY.')",
                 {uio::Val::pieces(word_text(pdrrsc_.IPUSER, 2), 4)}, uio::kAll);
    pdtrrs(istat);
    if (pdenqx_.IPDENQ != 0) {
      std::int32_t enq = 1;
      frame::pdendq("ENQ ", enq);
      if (enq == 0) pdenqx_.IPDENQ = static_cast<std::int32_t>(-std::int64_t{pdenqx_.IPDENQ});
    }
  } else {
    uio::write(uio_.LPE, "(' **ERROR** IN RPPDCO - READING PPDB CONTROLS FROM UNIT ', I2,'.')", {unit}, uio::kAll);
  }
  if (udebug_.IPDTR > 0) uio::write(udebug_.IOGDB, "(' *** EXIT RPPDCO : ISTAT',I3)", {istat}, uio::kAll);
}

}  // namespace volmar::shared

extern "C" {

std::int32_t iunrcd_(const std::int32_t* nwords, const std::int32_t* lrecl) {
  return volmar::shared::iunrcd(*nwords, *lrecl);
}
std::int32_t ipdckd_(const char* dtype, std::size_t dtype_len) {
  return volmar::shared::ipdckd({dtype, dtype_len});
}
void rppdco_(std::int32_t* istat) { volmar::shared::rppdco(*istat); }

}  // extern "C"
