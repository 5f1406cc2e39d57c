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
#include <string>
#include <vector>

#include "cardio/packing.hpp"
#include "files/directories.hpp"
#include "files/units.hpp"
#include "shared/datatypes.hpp"
#include "cardio/strings.hpp"
#include "files/datasets.hpp"
#include "frame/identity.hpp"
#include "platform/uio.hpp"
#include "volmar/controls.h"
#include "volmar/controls_records.h"
#include "volmar/fixed_text.hpp"
#include "volmar/files_records.h"
#include "volmar/records.h"
#include "volmar/shared_records.h"

extern "C" {
// Keeps the control records of the preprocessor, parametric and processed databases in memory and
// moves them between there and the direct-access files. Most records exist twice, and IAMORD,
// which must be set before a call, picks the normal set or the new copy. rppdco loads the
// preprocessor controls, starting with the record whose counts and record numbers locate the
// others. wppdco, wpdhsh, wpppco and wpdbco write controls back, checking table counts against
// capacity first. Record transfers go through read_record and write_record to the file layer, and
// ipdckd and directory_day look things up in the loaded directory.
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
alignas(32) volmar_pdhshc pdhshc_ = {};
alignas(32) volmar_urhshc urhshc_ = {};
alignas(32) volmar_pdhshi pdhshi_ = {};
alignas(32) volmar_urhshi urhshi_ = {};
alignas(32) volmar_pdenqx pdenqx_ = {};
alignas(32) volmar_ppunts ppunts_ = {};
alignas(32) volmar_urxctl urxctl_ = {};
alignas(32) volmar_ppdtdr ppdtdr_ = {};
alignas(32) volmar_urppdt urppdt_ = {};
alignas(32) volmar_ppmctl ppmctl_ = {};
alignas(32) volmar_urppmc urppmc_ = {};
alignas(32) volmar_pppdta pppdta_ = {};
alignas(32) volmar_punits punits_ = {};
alignas(32) volmar_pmaxdm pmaxdm_ = {};
alignas(32) volmar_urmaxm urmaxm_ = {};
alignas(32) volmar_pdftbl pdftbl_ = {};
alignas(32) volmar_urftbl urftbl_ = {};
alignas(32) volmar_ptsctl ptsctl_ = {};
alignas(32) volmar_urtscl urtscl_ = {};
alignas(32) volmar_pdtrrx pdtrrx_ = {};
}

// Layouts must match the COMMON blocks that Fortran clients declare.
#define VOLMAR_OFFSET(rec, member, off) static_assert(offsetof(rec, member) == (off), #rec "." #member)
static_assert(sizeof(volmar_uordrx) == 2 * 4);
static_assert(sizeof(volmar_pdunts) == 9 * 4);
// Offsets are in bytes, written as a number of 4-byte words: eight words come before KUPRMI.
VOLMAR_OFFSET(volmar_urunts, KUPRMI, 8 * 4);
VOLMAR_OFFSET(volmar_urunts, KRUNTS, 20 * 4);
VOLMAR_OFFSET(volmar_urunts, KUPRIX, 25 * 4);
VOLMAR_OFFSET(volmar_urunts, LFCGD, 39 * 4);
VOLMAR_OFFSET(volmar_urunts, KUPRDO, 51 * 4);
static_assert(sizeof(volmar_urunts) == 52 * 4);
VOLMAR_OFFSET(volmar_pdsifc, NMDTYP, 5 * 4);
VOLMAR_OFFSET(volmar_pdsifc, NUMDDF, 15 * 4);
// The equal size matters beyond Fortran: rppdco, wppdco and wpdhsh handle either twin through the
// type volmar_pdsifc.
static_assert(sizeof(volmar_pdsifc) == 16 * 4 && sizeof(volmar_ursifc) == 16 * 4);
VOLMAR_OFFSET(volmar_ursifc, NPDTYP, 5 * 4);
static_assert(sizeof(volmar_pdddfc) == 20 * 4 && sizeof(volmar_urpddd) == 20 * 4);
// 720 half-words are 30 directory entries of 24 half-words each, the figures of kMaxTypes and
// kEntryHalfWords.
static_assert(sizeof(volmar_pddtdr) == 720 * 2 && sizeof(volmar_urpddt) == 720 * 2);
VOLMAR_OFFSET(volmar_pdrrsc, INUSEF, 9 * 4);
VOLMAR_OFFSET(volmar_pdrrsc, IPUSER, 10 * 4);
static_assert(sizeof(volmar_pdrrsc) == 16 * 4 && sizeof(volmar_urrrsc) == 16 * 4);
VOLMAR_OFFSET(volmar_urrrsc, LPUSER, 10 * 4);
VOLMAR_OFFSET(volmar_pdhshc, MXHSHC, 40000);
// 40000 bytes are the 20000 half-words that wpdhsh takes as its limit; one more word follows them.
static_assert(sizeof(volmar_pdhshc) == 40004 && sizeof(volmar_urhshc) == 40004);
static_assert(sizeof(volmar_pdhshi) == 40004 && sizeof(volmar_urhshi) == 40004);
static_assert(sizeof(volmar_pdenqx) == 4);
static_assert(sizeof(volmar_ppunts) == 12 * 4 && sizeof(volmar_urxctl) == 8 * 4);
VOLMAR_OFFSET(volmar_urxctl, NAMTAZ, 5 * 4);
// 400 words are 50 types of 8 words, the capacity wpppco checks before it writes; the 72 words of
// the next pair are 9 files of 8 words.
static_assert(sizeof(volmar_ppdtdr) == 400 * 4 && sizeof(volmar_urppdt) == 400 * 4);
static_assert(sizeof(volmar_ppmctl) == 72 * 4 && sizeof(volmar_urppmc) == 72 * 4);
static_assert(sizeof(volmar_pppdta) == 8 * 4 && sizeof(volmar_punits) == 9 * 4);
VOLMAR_OFFSET(volmar_pmaxdm, MAXDTP, 2 * 4);
VOLMAR_OFFSET(volmar_pmaxdm, NUMTMS, 12 * 4);
static_assert(sizeof(volmar_pmaxdm) == 60 * 4 && sizeof(volmar_urmaxm) == 60 * 4);
VOLMAR_OFFSET(volmar_urmaxm, NMTYPE, 13 * 4);
VOLMAR_OFFSET(volmar_pdftbl, NWDDTP, 1800 * 4);
// 100 types of 18 words, plus the single word at the end. wpdbco steps through the table with this
// stride of 18.
static_assert(sizeof(volmar_pdftbl) == 1801 * 4 && sizeof(volmar_urftbl) == 1801 * 4);
// 80 words are 5 time-series files of 16 words, one record per file in wpdbco.
static_assert(sizeof(volmar_ptsctl) == 80 * 4 && sizeof(volmar_urtscl) == 80 * 4);
VOLMAR_OFFSET(volmar_pdtrrx, CHKMIN, 32 * 4);
VOLMAR_OFFSET(volmar_pdtrrx, NVALPO, 92 * 4);
VOLMAR_OFFSET(volmar_pdtrrx, NUMDEC, 212 * 4);
static_assert(sizeof(volmar_pdtrrx) == 242 * 4);

namespace volmar::shared {
namespace {

constexpr std::int32_t kMaxTypes = 30;
constexpr std::int32_t kMaxDailyFiles = 5;
// 24 half-words are 12 full words, which is why the directory's record counts are taken from 12
// times the number of types.
constexpr int kEntryHalfWords = 24;

// Transfer statuses of the direct-access record routines.
constexpr std::int32_t kRecordNotPositive = -1;
// Also returned, for reads and writes alike, when a record number does not fit in 32 bits; no
// transfer is tried then.
constexpr std::int32_t kReadError = 3;

// Evaluated anew on each call, so a change of IAMORD takes effect with the next routine. Values
// other than 1 select the normal set.
bool new_copy() { return uordrx_.IAMORD == 1; }

// Lays the two-dimensional table out as one run, so that entry i starts at half-word (i - 1) * 24
// whichever copy is in use.
std::span<std::int16_t, 720> directory() {
  return new_copy() ? std::span<std::int16_t, 720>(&urpddt_.JDDTDR[0][0], 720)
                    : std::span<std::int16_t, 720>(&pddtdr_.IDDTDR[0][0], 720);
}

// The directory's entry count, at most the 30 entries it holds.
std::int32_t directory_count() {
  // A stored count of 45 gives 30 here. A negative one passes unchanged, and the loop in ipdckd
  // then does not run.
  return std::min(new_copy() ? ursifc_.NPDTYP : pdsifc_.NMDTYP, kMaxTypes);
}

// ---- direct-access reads of the control files ------------------------------------------------
// Through the file layer's record reads: a unit not yet open is opened from
// the database file tables on first use.

// Reads record REC of UNIT and keeps its first bytes, at most dest.size().
std::int32_t read_record(std::int32_t unit, std::int64_t rec, std::span<std::byte> dest) {
  // Record numbers arrive in 64 bits because callers add an offset to a number from the file; a
  // sum past the 32-bit range is refused here instead of wrapping.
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
    // A record lying wholly past DEST is still read, into an empty span, so its status counts.
    // With 16-word records, 30 directory entries need 23 records; the last starts at byte 1408 of
    // 1440 and only its first 32 bytes are kept.
    const std::int32_t st = read_record(unit, first + k, at < dest.size() ? dest.subspan(at) : std::span<std::byte>{});
    if (status == 0) status = st;
  }
  return status;
}

template <class Record>
std::span<std::byte> bytes(Record& r) {
  return std::as_writable_bytes(std::span<Record, 1>(&r, 1));
}

// ---- direct-access writes -----------------------------------------------------------------
// A record is written whole: the significant words, then zeros up to the
// unit's record length (known once the unit is open, else from the database
// file tables).

std::size_t unit_words(std::int32_t unit) {
  // A positive UPRECL entry answers at once; otherwise udopen is asked for the length. A result of
  // 0 means the length is unknown, and write_record then sizes the record from its data alone.
  if (unit >= 1 && unit <= 256 && updaio_.UPRECL[unit - 1] > 0) return static_cast<std::size_t>(updaio_.UPRECL[unit - 1]);
  std::string name(files::kNameLength, ' ');
  std::int32_t lrecl = 0, ierr = 0;
  files::udopen(unit, 6, FixedText{name.data(), name.size()}, lrecl, ierr);
  return ierr == 0 && lrecl > 0 ? static_cast<std::size_t>(lrecl) : 0;
}

// Writes record REC of UNIT from the bytes SIG (at most one record's worth).
std::int32_t write_record(std::int32_t unit, std::int64_t rec, std::span<const std::byte> sig) {
  if (rec <= 0) return kRecordNotPositive;
  if (rec > std::numeric_limits<std::int32_t>::max()) return kReadError;
  // The byte count is rounded up to whole words. For 64 bytes and a unit of 32-word records, 16
  // words carry data and the other 16 stay 0. SIG must not exceed the unit's record, as nothing
  // here cuts it to that length.
  std::vector<std::int32_t> words(std::max(unit_words(unit), (sig.size() + 3) / 4), 0);
  std::memcpy(words.data(), sig.data(), std::min(sig.size(), 4 * words.size()));
  return files::uwritt(unit, static_cast<std::int32_t>(rec), words);
}

// Writes NREC records from record FIRST, record k taking at most LRECL words
// from word 1 + (k-1)*LRECL of SIG; stops at the first failure and returns it.
std::int32_t write_records(std::int32_t unit, std::int64_t first, std::int32_t nrec, std::span<const std::byte> sig,
                           std::int32_t lrecl) {
  const std::size_t stride = 4 * static_cast<std::size_t>(std::max(lrecl, 0));
  for (std::int32_t k = 0; k < nrec; ++k) {
    const std::size_t at = static_cast<std::size_t>(k) * stride;
    // The last part may be shorter than a record, and a record past the end of SIG gets an empty
    // part; write_record fills both up with zeros.
    const std::span<const std::byte> part = at < sig.size() ? sig.subspan(at, std::min(stride, sig.size() - at))
                                                            : std::span<const std::byte>{};
    if (const std::int32_t st = write_record(unit, first + k, part); st != 0) return st;
  }
  return 0;
}

// A count from the database beyond the capacity of its record: refused
// before any record is written.
bool beyond(const char* routine, const char* member, std::int32_t value, std::int32_t capacity, std::int32_t unit) {
  // Only the upper limit is tested. Zero and negative counts pass, and callers meet them later
  // through iunrcd, which gives 0 records, or through loops that do not run. True means the caller
  // must give up.
  if (value <= capacity) return false;
  uio::write(unit, "('0*** ERROR - IN ',A,' - ',A,' (',I6,') EXCEEDS MAXIMUM (',I5,'). NOTHING WRITTEN.')",
             {routine, member, value, capacity}, uio::kAll);
  return true;
}

}  // namespace

// Runs at the end of a successful rppdco to fill the type columns of pdtrrx_ for the types already
// listed in it. The status is the one udtrrs returns.
void pdtrrs(std::int32_t& istat) {
  istat = 0;
  volmar_pdtrrx& t = pdtrrx_;
  // Slot 1 at 0 asks for these columns; class, output units and distribution are not wanted.
  t.NVALPO[0] = t.IUMISS[0] = t.IRSUNT[0] = t.LFIELD[0] = t.NUMDEC[0] = 0;
  t.CHKMIN[0] = t.CHKMAX[0] = 0.0f;
  // Placeholders for the columns not wanted, still sized for 30 types: one word each for the
  // class, four characters each for the output unit and the distribution.
  std::array<std::int32_t, kMaxTypes> iclass{};
  iclass[0] = -99;
  std::array<char, 4 * kMaxTypes> untout{}, distrb{};
  std::memcpy(untout.data(), "NONE", 4);
  std::memcpy(distrb.data(), "NONE", 4);
  auto text = [](std::int32_t* words) { return reinterpret_cast<char*>(words); };
  // MTYPE is held within 0 to 30, the number of types the local arrays have room for. The text
  // columns are stored as words, hence the cast to characters.
  udtrrs(std::clamp(t.MTYPE, 0, kMaxTypes), t.NTYPE,
         {text(t.IRTYPE), iclass.data(), t.NVALPO, text(t.IUMISS), text(t.IRSUNT), untout.data(), distrb.data(),
          t.LFIELD, t.NUMDEC, t.CHKMIN, t.CHKMAX},
         istat);
}

void pddeq() {
  uio::write(ionum_.IPR, "(' >>>>> SUBROUTINE  PDDEQ  ENTERED - ','CURRENTLY STUBBED OFF')", {}, uio::kAll);
}

// Writes the main control record first, the daily-file controls directly behind it, the directory
// at IPTTYP, and last, on another unit, the record with the in-use flag. ISTAT is 1 for a refused
// or zero count, otherwise the status of the failing transfer.
void wppdco(std::int32_t& istat) {
  if (udebug_.IPDTR > 0) uio::write(udebug_.IOGDB, "(' *** ENTER WPPDCO')", {}, uio::kAll);
  istat = 0;
  const bool twin = new_copy();
  std::int32_t unit = twin ? urunts_.KURSIF : pdunts_.KPDSIF;
  volmar_pdsifc sifc{};  // the twin has the same layout
  // Counts and record length are taken from this copy, so the code below needs no second branch
  // for the twin's member names.
  std::memcpy(&sifc, twin ? static_cast<const void*>(&ursifc_) : &pdsifc_, sizeof sifc);
  const std::span<const std::byte> sifc_words = twin ? bytes(ursifc_) : bytes(pdsifc_);
  const std::span<const std::byte> ddfc = twin ? bytes(urpddd_) : bytes(pdddfc_);
  const std::span<const std::byte> dir = twin ? bytes(urpddt_) : bytes(pddtdr_);
  const std::int32_t lrecl = sifc.LRCPDI;
  auto done = [&] {
    if (udebug_.IPDTR > 0) uio::write(udebug_.IOGDB, "(' *** EXIT WPPDCO : ISTAT=',I3)", {istat}, uio::kAll);
  };
  // These checks come before the first transfer, so a count that is too large leaves the files as
  // they were. The limit of 16 for NWDCTL is the length of the record in words.
  if (beyond("WPPDCO", "NWDCTL", sifc.NWDCTL, 16, uio_.LP) || beyond("WPPDCO", "NUMDDF", sifc.NUMDDF, kMaxDailyFiles, uio_.LP) ||
      beyond("WPPDCO", "NMDTYP", sifc.NMDTYP, kMaxTypes, uio_.LP)) {
    istat = 1;
    return done();
  }
  struct Part {
    const char* name;
    std::int64_t first;
    std::int32_t nrec;
    std::span<const std::byte> words;
  };
  // With 16-word records, NWDCTL 16 gives one record, 5 daily files (20 words) give records 2 and
  // 3, and 30 types (360 words) give 23 records from IPTTYP on.
  const std::int32_t n1 = iunrcd(sifc.NWDCTL, lrecl);
  const Part parts[] = {
      {"SIF", 1, n1, sifc_words},
      {"DAILY DATA FILE CONTROL", std::int64_t{n1} + 1, iunrcd(4 * sifc.NUMDDF, lrecl), ddfc},
      {"DAILY DATA FILE DIRECTORY", sifc.IPTTYP, iunrcd(12 * sifc.NMDTYP, lrecl), dir},
  };
  for (const Part& p : parts) {
    // A count is 0 when the database has no such entries or when the record length is not
    // positive. The parts are taken in turn, so those before this one are already on file.
    if (p.nrec == 0) {
      uio::write(uio_.LP, "('0**ERROR** IN WPPDCO - NUMBER OF ',A,' RECORDS TO BE ','WRITTEN TO UNIT ',I2,' IS ZERO.')",
                 {p.name, unit}, uio::kAll);
      istat = 1;
      return done();
    }
    if ((istat = write_records(unit, p.first, p.nrec, p.words, lrecl)) != 0) break;
  }
  if (istat == 0) {
    // Reached only when all three parts are written: a failure above leaves the in-use flags as
    // they are, in memory and on file. Changing unit also makes the message below name the right
    // one.
    unit = twin ? urunts_.KURRRS : pdunts_.KPDRRS;
    // The normal copy's in-use flag is cleared whichever set is written, and
    // the new copy's own flag with it, so a finished run leaves neither set.
    pdrrsc_.INUSEF = 0;
    if (twin) urrrsc_.INUSFL = 0;
    istat = write_record(unit, 1, twin ? bytes(urrrsc_) : bytes(pdrrsc_));
    if (istat == 0 && pdenqx_.IPDENQ != 0) pddeq();
  }
  // Refused counts and empty parts have returned above with their own messages; this one is for
  // failed transfers.
  if (istat != 0)
    uio::write(uio_.LP, "('0**ERROR** IN WPPDCO - WRITING PPDB CONTROLS TO UNIT ',I2,'.')", {unit}, uio::kAll);
  done();
}

// IDXTYP 1 writes only the hash that starts at record IH8CHR, 2 only the one at IHINRC, and other
// values, such as the 0 from sudcls, both. ISTAT is 2 when the arguments or lengths are refused
// before any write and 1 when a transfer fails.
void wpdhsh(std::int32_t idxtyp, std::int32_t& istat) {
  constexpr std::int32_t kHashSize = 20000, kWorkHalfWords = 32;
  if (udebug_.IPDTR > 0) uio::write(udebug_.IOGDB, "(' *** ENTER WPDHSH')", {}, uio::kAll);
  istat = 0;
  const bool twin = new_copy();
  const std::int32_t unit = twin ? urunts_.KURSIF : pdunts_.KPDSIF;
  // The twin is read through the normal type, which relies on both having the same layout.
  const volmar_pdsifc& sifc = *reinterpret_cast<const volmar_pdsifc*>(twin ? static_cast<const void*>(&ursifc_) : &pdsifc_);
  auto done = [&] {
    if (udebug_.IPDTR > 0) uio::write(udebug_.IOGDB, "(' *** EXIT WPDHSH : ISTAT=',I3)", {istat}, uio::kAll);
  };
  auto zero = [&](const char* item) {
    uio::write(uio_.LP, "('0*** ERROR - IN WPDHSH - ',A,' TO BE ','WRITTEN IS ZERO.')", {item}, uio::kAll);
    istat = 2;
    done();
  };
  if (unit == 0) return zero("UNIT NUMBER FOR FILE");
  // The record length is kept in words but the hash in half-words, so h is twice LRCPDI.
  const std::int32_t h = 2 * sifc.LRCPDI, m = sifc.NHASHR;
  if (h <= 0) return zero("LENGTH OF RECORDS");
  if (m <= 0) return zero("SIZE OF INDEX ARRAY");
  if (beyond("WPDHSH", "NHASHR", m, kHashSize, uio_.LP)) {
    istat = 2;
    return done();
  }
  // The number of half-words that may be taken from the array, never more than it holds.
  const std::int32_t usable = std::clamp(twin ? urhshc_.MURHSC : pdhshc_.MXHSHC, 0, kHashSize);
  std::int32_t nrec = iunrcd(m, h);
  const std::int64_t nwords = std::int64_t{nrec} * h;
  bool merge = false;
  std::int32_t ipos = 0, npos = 0;
  // Whole records may need more half-words than are usable. With h 32 and m 1000, 32 records cover
  // 1024; if only 1000 are usable, 31 go out whole and the last is merged, with ipos 992 and npos
  // 8. With 1024 or more usable, all 32 are written straight from the array.
  if (nwords > usable) {
    // The limit of 32 half-words applies only to a merged record; longer records are accepted when
    // no merge is needed.
    if (h > kWorkHalfWords) {
      uio::write(uio_.LP,
                 "('0*** ERROR - IN WPDHSH - LENGTH OF RECORD TO BE ','WRITTEN (',I3,') EXCEEDS LENGTH OF WORK ARRAY (',"
                 "I3,').')",
                 {h, kWorkHalfWords}, uio::kAll);
      istat = 2;
      return done();
    }
    merge = true;
    --nrec;
    ipos = nrec * h;
    npos = m - ipos;
  }
  if (udebug_.IPDDB > 0)
    uio::write_list(udebug_.IOGDB, {" NREC=", nrec, " LRCPD2=", h, " NWORDS=", static_cast<std::int32_t>(nwords),
                                    " MHASHR=", usable, " ILAST=", merge ? 1 : 0}, uio::kAll);
  // One hash: NREC whole records from FIRST, then the merged last record.
  auto write_hash = [&](const std::int16_t* hash, std::int64_t first) -> std::int32_t {
    const std::span<const std::byte> all(reinterpret_cast<const std::byte*>(hash), 2 * static_cast<std::size_t>(kHashSize));
    // The span covers the full 20000 half-words, yet the records stay inside it: without a merge
    // they fit in the usable part, and with one they end before m.
    std::int32_t st = write_records(unit, first, nrec, all, sifc.LRCPDI);
    if (st != 0 || !merge) return st;
    const std::int64_t irec = first + nrec;
    if (udebug_.IPDDB > 0)
      uio::write_list(udebug_.IOGDB, {" IREC=", static_cast<std::int32_t>(irec), " IPOS=", ipos, " NPOS=", npos},
                      uio::kAll);
    // The old record is read in full first, so that what lies behind the npos new half-words goes
    // back unchanged. In the example above that is 24 half-words. A failed read leaves this record
    // unwritten.
    std::vector<std::byte> record(std::max<std::size_t>(4 * unit_words(unit), 2 * kWorkHalfWords));
    st = read_record(unit, irec, record);
    if (st != 0) return st;
    std::memcpy(record.data(), hash + ipos, 2 * static_cast<std::size_t>(npos));
    return write_record(unit, irec, record);
  };
  std::int32_t st = 0;
  if (idxtyp != 2) st = write_hash(twin ? urhshc_.IURHSC : pdhshc_.IPDHSC, sifc.IH8CHR);
  // The second hash is tried only if the first went out or was not asked for.
  if (st == 0 && idxtyp != 1) st = write_hash(twin ? urhshi_.IURHSI : pdhshi_.IPDHSI, sifc.IHINRC);
  if (st != 0) {
    // Any failing transfer, a record number that is not positive included.
    istat = 1;
    if (udebug_.IPDDB > 0)
      uio::write(udebug_.IOGDB, "('0*** ERROR - IN WPDHSH - WRITING PPDB HASH RECORDS ','TO UNIT ',I2,'.')", {unit},
                 uio::kAll);
  }
  done();
}

// The index unit has records of 4 words here, so each 8-word item takes two: the controls records
// 1 and 2, type i records 2i + 1 and 2i + 2. Type 1 is in 3 and 4, type 50 in 101 and 102. The
// parameter files follow once the index is complete.
void wpppco(std::int32_t& istat) {
  constexpr std::int32_t kParamTypes = 50, kParamFiles = 9;
  if (udebug_.IPPTR > 0) uio::write(udebug_.IOGDB, "(' *** ENTER WPPPCO')", {}, uio::kAll);
  istat = 0;
  const bool twin = new_copy();
  const std::int32_t index = twin ? urunts_.KURIDX : ppunts_.KPPIDX;
  const std::span<const std::byte> ctl = twin ? bytes(urxctl_) : bytes(ppxctl_);
  const std::int32_t ntypes = twin ? urxctl_.NUMPTP : ppxctl_.NMPTYP;
  const std::int32_t nfiles = twin ? urxctl_.NUMPFL : ppxctl_.NMPFIL;
  const std::int32_t* dir = twin ? &urppdt_.JPDTDR[0][0] : &ppdtdr_.IPDTDR[0][0];
  const std::int32_t* files = twin ? &urppmc_.JPMCTL[0][0] : &ppmctl_.IPMCTL[0][0];
  auto done = [&] {
    if (udebug_.IPPTR > 0) uio::write(udebug_.IOGDB, "(' *** EXIT WPPPCO : ISTAT=',I2)", {istat}, uio::kAll);
  };
  if (beyond("WPPPCO", "NMPTYP", ntypes, kParamTypes, uio_.LPE) ||
      beyond("WPPPCO", "NMPFIL", nfiles, kParamFiles, uio_.LPE)) {
    istat = 1;
    return done();
  }
  auto words = [](const std::int32_t* w, std::size_t n) { return std::as_bytes(std::span<const std::int32_t>(w, n)); };
  std::int32_t unit = index, rec = 0;
  // Notes the unit and record before each write, so that the message at the end names the one that
  // failed.
  auto put = [&](std::int32_t u, std::int32_t r, std::span<const std::byte> sig) {
    unit = u;
    rec = r;
    return istat = write_record(u, r, sig);
  };
  // Bytes 0 to 15 and 16 to 31 are the two halves of the control words. The chain of conditions
  // stops at the first failure, and the loops below test istat for the same reason.
  if (put(index, 1, ctl.first(16)) == 0 && put(index, 2, ctl.subspan(16, 16)) == 0) {
    for (std::int32_t i = 1; i <= ntypes && istat == 0; ++i) {
      const std::int32_t* e = dir + 8 * static_cast<std::size_t>(i - 1);
      if (put(index, 2 * i + 1, words(e, 4)) == 0) put(index, 2 * i + 2, words(e + 4, 4));
    }
    // Record 1 of each parameter file: its 8 control words, then zeros.
    const std::int32_t* units = twin ? urunts_.KUPRMI : ppunts_.KPPRMU;
    for (std::int32_t i = 1; i <= nfiles && istat == 0; ++i)
      put(units[i - 1], 1, words(files + 8 * static_cast<std::size_t>(i - 1), 8));
  }
  if (istat != 0)
    uio::write(uio_.LPE, "('0*** ERROR - IN WPPPCO - DAIO ERROR WRITING RECORD ',I6,'TO UNIT ',I2,'.')", {rec, unit},
               uio::kAll);
  done();
}

// Writes the limits to record 1 of their unit, the type table from record 2 on, and then record 1
// of each time-series file. A failure at any stage ends the writing and is reported with its unit
// and record.
void wpdbco(std::int32_t& istat) {
  constexpr std::int32_t kTableTypes = 100, kSeriesFiles = 5, kLimitWords = 60;
  if (udebug_.IPRTR > 0) uio::write(udebug_.IOGDB, "(' *** ENTER WPDBCO')", {}, uio::kAll);
  istat = 0;
  const bool twin = new_copy();
  const std::int32_t limits = twin ? urunts_.KUFCPR : punits_.KTAZPR;
  const std::int32_t ntypes = twin ? urmaxm_.MXTYPE : pmaxdm_.MAXDTP;
  std::int32_t* table = twin ? &urftbl_.IDATFL[0][0] : &pdftbl_.DATFIL[0][0];
  std::int32_t* series = twin ? &urtscl_.ITSCNT[0][0] : &ptsctl_.TSCNTR[0][0];
  const std::int32_t* units = twin ? urunts_.KRUNTS : punits_.KPRDTU;
  auto done = [&] {
    if (udebug_.IPRTR > 0) uio::write(udebug_.IOGDB, "(' *** EXIT WPDBCO : ISTAT=',I2)", {istat}, uio::kAll);
  };
  // The number of time-series files of PUNITS serves both sets.
  if (beyond("WPDBCO", "MAXDTP", ntypes, kTableTypes, uio_.LPE) ||
      beyond("WPDBCO", "NMPRDF", punits_.NMPRDF, kSeriesFiles, uio_.LPE)) {
    istat = 1;
    return done();
  }
  std::int32_t unit = limits, rec = 1;
  istat = write_record(limits, 1, twin ? bytes(urmaxm_) : bytes(pmaxdm_));
  if (istat == 0) {
    // A negative count passes the check above and is taken as an empty table, which writes no
    // records.
    const std::int32_t t = std::max(ntypes, 0);
    // Word 10 of each 18-word entry is cleared in memory too, so the loaded table and the file
    // agree afterwards.
    for (std::int32_t k = 0; k < t; ++k) table[18 * static_cast<std::size_t>(k) + 9] = 0;
    // The table as one run of 60-word records; each write tested like record 1.
    const auto run = std::as_bytes(std::span<const std::int32_t>(table, 18 * static_cast<std::size_t>(t)));
    // Entries run on across record ends. 7 types make 126 words and 3 records, numbers 2 to 4; the
    // last holds 6 words of the table and zeros after them.
    const std::int32_t n = iunrcd(18 * t, kLimitWords);
    for (std::int32_t k = 0; k < n && istat == 0; ++k) {
      rec = 2 + k;
      const std::size_t at = 4 * static_cast<std::size_t>(k) * kLimitWords;
      istat = write_record(limits, rec, run.subspan(at, std::min<std::size_t>(4 * kLimitWords, run.size() - at)));
    }
  }
  if (istat == 0) {
    const std::int32_t files = std::max(punits_.NMPRDF, 0);
    for (std::int32_t k = 0; k < files; ++k) {
      // Words 5 and 6 of every file's record are set before the first of these writes, so memory
      // holds the new values even if a write then fails.
      series[16 * static_cast<std::size_t>(k) + 4] = 1;
      series[16 * static_cast<std::size_t>(k) + 5] = 0;
    }
    for (std::int32_t k = 0; k < files && istat == 0; ++k) {
      unit = units[k];
      rec = 1;
      istat = write_record(unit, 1, std::as_bytes(std::span<const std::int32_t>(series + 16 * static_cast<std::size_t>(k), 16)));
    }
  }
  if (istat != 0) {
    uio::write(uio_.LPE, "('0*** ERROR - IN WPDBCO - DAIO ERROR WRITING RECORD ',I6,' TO UNIT ',I2,'.')", {rec, unit},
               uio::kAll);
  } else if (udebug_.IPRDB > 0) {
    const std::int32_t* user = twin ? urmaxm_.INAMRF : pmaxdm_.USERPR;
    uio::write(udebug_.IOGDB, twin ? "(' INAMRF=',2A4)" : "(' USERPR=',2A4)", {uio::Val::pieces(word_text(user, 2), 4)},
               uio::kAll);
    uio::write_list(udebug_.IOGDB, {"MAXDTP=", pmaxdm_.MAXDTP, " MAXTMS=", pmaxdm_.MAXTMS, " NUMDTP=", pmaxdm_.NUMDTP,
                                    " NUMTMS=", pmaxdm_.NUMTMS}, uio::kAll);
  }
  done();
}

// Rounds up: 360 words in records of 16 give 23. The sum is formed in 64 bits because adding the
// record length could pass the 32-bit range. Callers rely on the 0 for a length or count that is
// not positive, as it keeps their loops from running.
std::int32_t iunrcd(std::int32_t nwords, std::int32_t lrecl) {
  if (nwords <= 0 || lrecl <= 0) return 0;
  return static_cast<std::int32_t>((std::int64_t{nwords} + lrecl - 1) / lrecl);
}

// Returns the entry's number counted from 1, or 0 when nothing matches. Codes shorter than four
// characters are filled with blanks, and longer ones are cut.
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
    // A negative fourth half-word stands for another entry: -7 leads to entry 7, or to 0 if the
    // directory has only 5. The link is followed once, without looking at the target's own link.
    // After a refused link found is 0 again, so the search goes on with the later entries.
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

// The value spans half-words 11 and 12 of the entry and is copied bytewise, as the directory is an
// array of half-words. The entry is checked against the capacity of 30, not against the number of
// types loaded.
std::int32_t directory_day(std::int32_t entry) {
  if (entry < 1 || entry > kMaxTypes) return 0;
  std::int32_t day = 0;
  std::memcpy(&day, &directory()[static_cast<std::size_t>(entry - 1) * kEntryHalfWords + 10], 4);
  return day;
}

// Reads the main control record, uses its counts to fetch the daily-file controls and the
// directory, then takes the in-use record from a second unit. The first failure ends the reading,
// and later steps depend on all of these being present.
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

  // Read into a local record first, so a failure leaves the controls in memory as they were.
  istat = read_record(unit, 1, bytes(sifc));
  if (istat == 0) {
    std::memcpy(sifc_target.data(), &sifc, sizeof sifc);
    const std::int32_t lrecl = sifc.LRCPDI;
    const std::int32_t n1 = iunrcd(sifc.NWDCTL, lrecl);
    // The counts are limited for reading only; the record in memory keeps the values of the file,
    // so later users such as directory_count must limit them again. A count of 0 reads nothing and
    // is no error here, unlike in wppdco.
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
    // A set flag only brings a warning; the load goes on and the status does not change.
    if (pdrrsc_.INUSEF != 0)
      uio::write(uio_.LP,
                 "(' **WARNING ** THE PPDB IN-USE FLAG IS SET ', 'FOR USER ',2A4,'. FILES ARE BEING UPDATED BY AN ', "
                 "'AUTOMATIC TRANSFER PROGRAM OR ' / T15,'A PREVIOUS TRANSFER RUN TERMINATED ABNORMALLY.')",
                 {uio::Val::pieces(word_text(pdrrsc_.IPUSER, 2), 4)}, uio::kAll);
    // The status of the type lookup becomes the result of the whole load.
    pdtrrs(istat);
    if (pdenqx_.IPDENQ != 0) {
      std::int32_t enq = 1;
      frame::pdendq("ENQ ", enq);
      // The sign records that the request came back with 0. Tests for a value other than 0, as in
      // wppdco, still hold. Negating in 64 bits avoids overflow for the smallest 32-bit value.
      if (enq == 0) pdenqx_.IPDENQ = static_cast<std::int32_t>(-std::int64_t{pdenqx_.IPDENQ});
    }
  } else {
    // unit is the one in use at the failure: the control unit, or the in-use record's unit once
    // that read was reached.
    uio::write(uio_.LPE, "(' **ERROR** IN RPPDCO - READING PPDB CONTROLS FROM UNIT ', I2,'.')", {unit}, uio::kAll);
  }
  if (udebug_.IPDTR > 0) uio::write(udebug_.IOGDB, "(' *** EXIT RPPDCO : ISTAT',I3)", {istat}, uio::kAll);
}

}  // namespace volmar::shared

extern "C" {

// Fortran entry points; the routines above do the work on dereferenced arguments.
std::int32_t iunrcd_(const std::int32_t* nwords, const std::int32_t* lrecl) {
  return volmar::shared::iunrcd(*nwords, *lrecl);
}
// The text's length comes as an extra argument by value, since Fortran strings carry no
// terminating null.
std::int32_t ipdckd_(const char* dtype, std::size_t dtype_len) {
  return volmar::shared::ipdckd({dtype, dtype_len});
}
void rppdco_(std::int32_t* istat) { volmar::shared::rppdco(*istat); }
void pdtrrs_(std::int32_t* istat) { volmar::shared::pdtrrs(*istat); }
void wppdco_(std::int32_t* istat) { volmar::shared::wppdco(*istat); }
void wpdhsh_(const std::int32_t* idxtyp, std::int32_t* istat) { volmar::shared::wpdhsh(*idxtyp, *istat); }
void pddeq_() { volmar::shared::pddeq(); }
void wpppco_(std::int32_t* istat) { volmar::shared::wpppco(*istat); }
void wpdbco_(std::int32_t* istat) { volmar::shared::wpdbco(*istat); }

}  // extern "C"
