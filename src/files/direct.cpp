// Direct-access records by record number, logical records over consecutive
// records, closing direct-access units, and the copy of direct datasets.
#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "cardio/strings.hpp"
#include "files/datasets.hpp"
#include "files/directories.hpp"
#include "files/units.hpp"
#include "frame/errors.hpp"
#include "frame/identity.hpp"
#include "frame/pages.hpp"
#include "volmar/files.h"
#include "volmar/records.h"

namespace volmar::files {
namespace {

using cardio::Count;
using cardio::trace_fmt;
using cardio::tracing;

// Error lines of the record routines: straight to LP, not counted.
void lp_error(std::string_view fmt, std::initializer_list<uio::Val> items) {
  if (udaiox_.IDAERP > 0) uio::write(uiox_.LP, fmt, items, uio::kAll);
}

void debug(std::string_view fmt, std::initializer_list<uio::Val> items) {
  if (cardio::debugging(0)) trace_fmt(fmt, items, Count::None);
}

// Besides holding the message formats, the two instances select the direction: transfer compares
// the address of its argument with &kRead. Pass kRead or kWrite themselves, since a copy of kRead
// would be taken for a write.
struct Texts {
  const char* name;  // "ureadt" / "uwritt"
  const char* sequential;
  const char* not_positive;
  const char* calling;
  const char* bad;
  const char* lp_bad;
};
constexpr Texts kRead = {
    "ureadt",
    "('0**ERROR** ATTEMPT TO USE DAIO READ ON SEQUENTIAL ',             'FILE UNIT ',I3,'.')",
    "('0**ERROR** TRYING TO READ USING ZERO OR NEGATIVE ',              'RECORD NUMBER FOR UNIT ',I3,'.')",
    "(' CALLING UREADT TO READ RECORD NUMBER ',I6,' FROM UNIT ',        I3)",
    "(' ureadt',I4,'  ** ERROR',I5,'  at rec',I7,'  bad read')",
    "('0**ERROR** DAIO ERROR READING RECORD ',I5,' FROM UNIT ',         I3,'.')",
};
constexpr Texts kWrite = {
    "uwritt",
    "('0**ERROR** ATTEMPT TO USE DAIO WRITE ON SEQUENTIAL',             ' FILE UNIT ',I3,'.')",
    "('0**ERROR** TRYING TO WRITE USING ZERO OR NEGATIVE ',             'RECORD NUMBER FOR UNIT ',I3,'.')",
    "(' CALLING DWRITE TO WRITE RECORD NUMBER ',I6,' TO UNIT ',         I3)",
    "(' uwritt',I4,'  ** ERROR',I5,'  at rec',I7,'  bad write')",
    "('0**ERROR** DAIO ERROR WRITING RECORD ',I6,' TO UNIT ',           I3,'.')",
};

// One record transfer; `words` is the caller's buffer size in words. With
// `prefix` a read keeps the first words of a longer record instead of failing.
std::int32_t transfer(const Texts& t, std::int32_t iunit, std::int32_t irec, std::int32_t* data, std::size_t words,
                      bool prefix = false) {
  // MFILES is a run-time value, so the limit of 256 is tested separately before the unit is used
  // as an index into IFILES and UPRECL.
  if (iunit < 1 || iunit > ufiles_.MFILES || iunit > 256) {
    lp_error("('0**ERROR** UNIT NUMBER ',I4,' IS INVALID. VALID UNIT ',          'NUMBERS ARE 1 THRU ',I3,'.')",
             {iunit, ufiles_.MFILES});
    return 1;
  }
  // A reference, so that marking the unit as direct after the open below is seen by uclosl and
  // uclost.
  std::int32_t& state = ufiles_.IFILES[iunit - 1];
  debug("(' IUNIT=',I3,3X,'IFILES(IUNIT)=',I2)", {iunit, state});
  // State 2 is set by udopen for units without a record length. They have no record numbers to
  // address, so both directions are refused.
  if (state == 2) {
    lp_error(t.sequential, {iunit});
    return 1;
  }
  if (irec <= 0) {
    lp_error(t.not_positive, {iunit});
    return -1;
  }
  std::int32_t lrecl = updaio_.UPRECL[iunit - 1];
  // A unit that is not open yet is opened on first use: code 1 is action 1 with no form given.
  // udopen returns the record length in words through lrecl, replacing the value read from UPRECL.
  if (lrecl <= 0) {
    std::string name(kNameLength, ' ');
    std::int32_t ierr = 0;
    udopen(iunit, 1, FixedText{name.data(), name.size()}, lrecl, ierr);
    if (ierr != 0) {
      error_line(std::string("(' ") + t.name + "',I4,'  ** ERROR',I5,'  at rec',I7,'  from UDOPEN')",
                 {iunit, ierr, irec});
      lp_error("('0**ERROR** DAIO ERROR OPENING FILE FOR UNIT ',I3,'.')", {iunit});
      return 2;
    }
    state = 1;
    debug("(' UNIT ',I3,' SUCCESSFULLY OPENED')", {iunit});
  }
  debug(t.calling, {irec, iunit});
  int status = uio::kOk;
  const auto n = static_cast<std::size_t>(std::max(lrecl, 0));
  // The record is longer than the caller's buffer, so it is read whole into a temporary and only
  // its first words are kept. The copy is made even after a failed read, so callers must look at
  // the status before using the data.
  if (n > words && prefix && &t == &kRead) {
    std::vector<std::int32_t> whole(n);
    status = uio::read_direct(iunit, irec, uio::bytes_of(std::span<std::int32_t>(whole)), uio::kAll);
    if (status == uio::kEnd) status = uio::kOk;
    std::copy_n(whole.begin(), words, data);
  } else if (n > words) {
    // No transfer is attempted. A record of 20 words with a buffer of 10 ends here and is reported
    // as status 3, like a failed read or write.
    status = uio::kRecordOverflow;  // the caller's buffer does not hold one record
  } else {
    // Exactly one record is moved. Words of the caller's buffer beyond n are left alone, which is
    // why udacpy clears its buffer beforehand.
    const std::span<std::byte> bytes(reinterpret_cast<std::byte*>(data), 4 * n);
    if (&t == &kRead) {
      status = uio::read_direct(iunit, irec, bytes, uio::kAll);
    } else {
      // Written through at once, so that a full disk fails this record's
      // write rather than a later close that nobody checks.
      status = uio::write_direct_through(iunit, irec, bytes, uio::kAll);
    }
    // A record never written reads as zeros (the service fills them).
    if (status == uio::kEnd) status = uio::kOk;
  }
  if (status == uio::kOk) return 0;
  error_line(t.bad, {iunit, status, irec});
  lp_error(t.lp_bad, {irec, iunit});
  return 3;
}

// A logical record of NREC physical records; the first failure is kept.
template <class Word>
void logical(const Texts& t, const char* name, std::int32_t iunit, std::int32_t istrt, std::int32_t nrec,
             std::span<Word> array, std::int32_t lrecl, std::int32_t& istat) {
  if (tracing(1)) trace_fmt(std::string("(' *** ENTER ") + name + "')", {}, Count::None);
  // Without records to move, ISTAT keeps whatever the caller had in it, and the exit trace prints
  // that value.
  if (nrec > 0) {
    istat = 0;
    for (std::int32_t k = 0; k < nrec; ++k) {
      // Records lie LRECL words apart, whatever their real length: with LRECL 20 the third one (k
      // = 2) starts at word 40. A negative LRECL counts as 0.
      const std::size_t at = static_cast<std::size_t>(k) * static_cast<std::size_t>(std::max(lrecl, 0));
      Word* p = at < array.size() ? array.data() + at : array.data();
      // When the offset lies past the end of the array, p falls back to the start but room is 0.
      // transfer then finds the buffer too small and moves nothing.
      const std::size_t room = at < array.size() ? array.size() - at : 0;
      // The cast lets reads and writes share transfer. Word is const only when called from wvlrcd,
      // and with kWrite the data serves only as the source.
      const std::int32_t st = transfer(t, iunit, istrt + k, const_cast<std::int32_t*>(p), room);
      // The loop does not stop at a failure: later records are still transferred, and only the
      // first nonzero status is kept.
      if (istat == 0) istat = st;
    }
  }
  if (tracing(1)) trace_fmt(std::string("(' *** EXIT ") + name + " - ISTAT=',I2)", {istat}, Count::None);
}

// The two ddname holders of the dataset copy.
std::array<char, 8> g_in_ddname = {'F', 'T', 'X', 'X', 'F', '0', '0', '1'};
// Kept apart from the input name because both are in use at once while a pair is examined. uddnst
// rewrites both for each pair.
std::array<char, 8> g_out_ddname = {'F', 'T', 'X', 'X', 'F', '0', '0', '1'};

// Lines of the copy on LP, counted: a line whose format begins with "0" as two.
void copy_line(std::string_view fmt, std::initializer_list<uio::Val> items) {
  frame::uline(uiox_.LP, fmt.starts_with("('0") ? 2 : 1);
  uio::write(uiox_.LP, fmt, items, uio::kAll);
}
void copy_error(std::string_view fmt, std::initializer_list<uio::Val> items) {
  // The formats passed here start with '+', the Fortran carriage control for printing without a
  // line advance, so the ueror call has to come before the write. copy_warning follows the same
  // order with uwarn.
  std::int32_t n = -1;
  frame::ueror(uiox_.LP, 1, n);
  uio::write(uiox_.LP, fmt, items, uio::kAll);
}
void copy_warning(std::string_view fmt, std::initializer_list<uio::Val> items) {
  std::int32_t n = -1;
  frame::uwarn(uiox_.LP, 1, n);
  uio::write(uiox_.LP, fmt, items, uio::kAll);
}

constexpr const char* kRule = "('0',132('-'))";
constexpr const char* kNotCopied = "('0*** NOTE - DATASET WILL NOT BE COPIED.')";

struct Attributes {
  std::string path;
  std::int32_t lrecl = 0, lblock = 0, ntrk = 0, status = 0;
  std::string unit;
};

// Collects what udacpy needs to know about one dataset. A nonzero status means it could not be
// described, and udacpy then skips the pair. Volume, record format and organization are requested
// but not kept.
Attributes attributes(std::string_view ddname) {
  Attributes a;
  std::string path(kNameLength, ' ');
  char vol[6], recfm[4], dsorg[2];
  std::int32_t ntrku = 0, iprerr = 1;
  udsatr(ddname, FixedText{path.data(), path.size()}, FixedText{vol, 6}, FixedText{recfm, 4}, a.lrecl, a.lblock,
         FixedText{dsorg, 2}, a.ntrk, ntrku, iprerr, a.status);
  a.path = std::string(name_part(path));
  // DSUNIT is a shared field and not an argument of udsatr. Copying it here keeps each dataset's
  // own value when attributes is called for the other one.
  a.unit.assign(udsatx_.DSUNIT, 4);
  std::int32_t st = 0;
  // The status of this call is dropped and has no influence on the copy.
  frame::uprdsa(ddname, 0, "**SAME**", 1, uiox_.LP, st);
  return a;
}

}  // namespace

std::int32_t ureadt(std::int32_t iunit, std::int32_t irec, std::span<std::int32_t> iarr) {
  return transfer(kRead, iunit, irec, iarr.data(), iarr.size());
}

std::int32_t ureadt_prefix(std::int32_t iunit, std::int32_t irec, std::span<std::byte> dest) {
  // Rounds up to whole words, since transfer counts in words: 10 bytes need 3 words. The surplus
  // bytes are cut off again below.
  std::vector<std::int32_t> words((dest.size() + 3) / 4);
  const std::int32_t st = transfer(kRead, iunit, irec, words.data(), words.size(), true);
  // Only the record's own bytes: the rest of DEST stays as it was.
  const std::size_t record = iunit >= 1 && iunit <= 256 ? 4 * static_cast<std::size_t>(std::max(updaio_.UPRECL[iunit - 1], 0)) : 0;
  // The record length has to be read after transfer, which may have opened the unit just now. A
  // DEST of 100 bytes and a record of 20 words copy 80 bytes.
  const std::size_t n = std::min(dest.size(), record);
  if (st == 0 && n) std::memcpy(dest.data(), words.data(), n);
  return st;
}

std::int32_t uwritt(std::int32_t iunit, std::int32_t irec, std::span<const std::int32_t> iarr) {
  return transfer(kWrite, iunit, irec, const_cast<std::int32_t*>(iarr.data()), iarr.size());
}

void rvlrcd(std::int32_t iunit, std::int32_t istrt, std::int32_t nrec, std::span<std::int32_t> array,
            std::int32_t lrecl, std::int32_t& istat) {
  logical(kRead, "RVLRCD", iunit, istrt, nrec, array, lrecl, istat);
}

void wvlrcd(std::int32_t iunit, std::int32_t istrt, std::int32_t nrec, std::span<const std::int32_t> array,
            std::int32_t lrecl, std::int32_t& istat) {
  logical(kWrite, "WVLRCD", iunit, istrt, nrec, array, lrecl, istat);
}

// Handles only units in state 1; sequential units stay open. A unit whose close fails keeps state
// 1, so a later call tries it again.
void uclosl() {
  for (std::int32_t u = 1; u <= ufiles_.MFILES && u <= 256; ++u) {
    if (ufiles_.IFILES[u - 1] != 1) continue;
    debug("(' CALLING UPCLOS TO CLOSE UNIT ',I3)", {u});
    std::int32_t ic = 0;
    upclos(u, " ", ic);
    if (ic == 0) ufiles_.IFILES[u - 1] = 0;
  }
}

// Units out of range are ignored without a message. A rewound sequential unit stays open and keeps
// state 2, while a closed unit goes back to state 0 only if the close succeeded.
void uclost(std::int32_t iunit) {
  if (iunit < 1 || iunit > ufiles_.MFILES || iunit > 256) return;
  if (ufiles_.IFILES[iunit - 1] == 2) {
    uio::rewind(iunit);
    return;
  }
  std::int32_t ic = 0;
  upclos(iunit, " ", ic);
  if (ic == 0) ufiles_.IFILES[iunit - 1] = 0;
}

void udacpy(std::int32_t lprint, std::int32_t nunit, std::span<const std::int32_t> nunin,
            std::span<const std::int32_t> nunout, std::span<const std::int32_t> nrec1,
            std::span<const std::int32_t> nrecl, std::span<std::int32_t> array, std::int32_t& numdsn,
            std::int32_t& nrtin, std::int32_t& nrtout, std::int32_t& istat) {
  if (tracing(0)) trace_fmt("(' *** ENTER UDACPY')", {});
  istat = 0;
  auto failed = [&] { istat = 1; };
  // NRTIN is input as well as output. A positive value on entry asks for the final totals and
  // clears the three counters; otherwise they go on counting from the caller's values.
  const bool totals = nrtin > 0;
  if (totals) numdsn = nrtin = nrtout = 0;
  const auto pairs = static_cast<std::size_t>(std::max(nunit, 0));
  // The shortest of the four lists ends the loop, and a negative NUNIT copies nothing.
  for (std::size_t j = 0; j < pairs && j < nunin.size() && j < nunout.size() && j < nrec1.size() &&
                          j < nrecl.size();
       ++j) {
    const std::int32_t nin = nunin[j], nout = nunout[j];
    if (cardio::debugging(0))
      trace_fmt("(' NIN=',I3,3X,'NOUT=',I3,3X,'NREC1=',I6,3X,'NRECL=',I6)", {nin, nout, nrec1[j], nrecl[j]});
    std::int32_t ret = 0;
    frame::ulinel(uiox_.LP, 5, ret);
    if (ret != 0) frame::upage(uiox_.LP);
    copy_line(kRule, {});
    if (nin == nout) {
      copy_error("('+*** ERROR - IN UDACPY - INPUT UNIT NUMBER (',I2,           ') IS SAME AS OUTPUT UNIT NUMBER (',I2,').')",
                 {nin, nout});
      failed();
      continue;
    }
    std::int32_t s1 = 0, s2 = 0;
    // Both names are built before either status is tested, so a bad input unit does not keep the
    // output unit from being checked.
    uddnst(FixedText{g_in_ddname.data(), 8}, nin, 1, s1);
    uddnst(FixedText{g_out_ddname.data(), 8}, nout, 1, s2);
    if (s1 != 0 || s2 != 0) {
      copy_line(kNotCopied, {});
      failed();
      continue;
    }
    const Attributes in = attributes(std::string_view(g_in_ddname.data(), 8));
    const Attributes out = attributes(std::string_view(g_out_ddname.data(), 8));
    // Datasets whose size or record length is unknown are not copied: their
    // record count cannot be worked out.
    if (in.status != 0 || out.status != 0 || in.lrecl <= 0 || out.lrecl <= 0) {
      copy_line(kNotCopied, {});
      failed();
      continue;
    }
    // A shorter input record is accepted and padded, but a longer one would not fit into the
    // output record.
    if (in.lrecl > out.lrecl) {
      copy_error("('+*** ERROR - INPUT LOGICAL RECORD LENGTH (',I5,             ') NOT COMPATIBLE WITH OUTPUT LOGICAL RECORD LENGTH (',           I5,').')",
                 {in.lrecl, out.lrecl});
      copy_line(kNotCopied, {});
      failed();
      continue;
    }
    // Sized by the output record, rounded up to words: 81 bytes need 21. Since the input record is
    // no longer than that, one buffer serves both sides.
    const std::size_t words = static_cast<std::size_t>((out.lrecl + 3) / 4);
    if (array.size() < words) {
      copy_error("('+*** ERROR - IN UDACPY - WORK ARRAY (',I6,' WORDS) SMALLER THAN ONE RECORD (',I6,' WORDS).')",
                 {static_cast<std::int32_t>(array.size()), static_cast<std::int32_t>(words)});
      copy_line(kNotCopied, {});
      failed();
      continue;
    }
    // Only a warning: the copy goes ahead, and writes that fail are reported record by record.
    if (in.ntrk > out.ntrk)
      copy_warning("('+*** WARNING - INPUT DATASET SIZE (',I5,                    ' TRKS) MAY BE LARGER THAN OUTPUT DATASET SIZE (',I5,             ' TRKS).')",
                   {in.ntrk, out.ntrk});
    std::int32_t nrf = nrec1[j], nrl = nrecl[j];
    bool writing = true;
    // The sign of the first record number selects the mode. 0 skips the pair without setting
    // ISTAT, a negative number such as -5 reads from record 5 on without writing, and a positive
    // one copies.
    if (nrf == 0) {
      copy_line("('0*** NOTE - RECORD NUMBER OF FIRST RECORD TO BE COPIED ',   'IS NEGATIVE. NO RECORDS WILL BE READ OR WRITTEN.')", {});
      continue;
    }
    if (nrf < 0) {
      writing = false;
      nrf = -nrf;
      copy_line("('0*** NOTE - RECORDS WILL BE READ FROM INPUT FILE ',         'BUT NOT WRITTEN TO OUTPUT FILE.')", {});
    }
    // NRECL is the number of the last record and not a count: 5 and 10 transfer six records. Zero
    // or less means that the end is worked out from a dataset's size: -2 takes the one with fewer
    // tracks, -1 the output, and other values the input.
    if (nrl <= 0) {
      const Attributes* sized = &in;
      constexpr const char* kFrom = "('0*** NOTE - THE NUMBER OF RECORDS COPIED WILL BE ',         'DETERMINED FROM THE ',A,'.')";
      if (nrl == -2) {
        copy_line(kFrom, {"SMALLER OF THE INPUT AND OUTPUT DATASETS"});
        if (out.ntrk < in.ntrk) sized = &out;
      } else if (nrl == -1) {
        copy_line(kFrom, {"OUTPUT DATASET"});
        sized = &out;
      }
      std::int32_t nblks = 0, ipct = 0, ierr = 0;
      udkblk(" ", 0, sized->unit, sized->lblock, lprint, nblks, ipct, ierr);
      // Whole records per block, times blocks per track, times tracks. A block of 6160 bytes with
      // records of 80 holds 77, so 3 blocks per track on 10 tracks give 2310. The divisor cannot
      // be 0, because pairs without a positive record length were skipped above.
      const std::int32_t maxrec = (sized->lblock / sized->lrecl) * nblks * sized->ntrk;
      if (lprint > 1)
        copy_line("('0*** NOTE - THERE ARE ',I4,' TRACKS (',I6,                  ' RECORDS) IN DATASET ',A,'.')",
                  {sized->ntrk, maxrec, sized->path});
      nrl = maxrec;
    }
    copy_line("('0*** NOTE - RECORDS ',I6,' THRU ',I6,' WILL BE COPIED ',    'FROM UNIT ',I2,' TO UNIT ',I2,'.')",
              {nrf, nrl, nin, nout});
    // A shorter input record leaves the tail of each output record zero, never
    // the previous record's words.
    std::fill(array.begin(), array.begin() + static_cast<std::ptrdiff_t>(words), 0);
    const std::span<std::int32_t> record = array.first(words);
    std::int32_t nread = 0, nwrite = 0, nreaderr = 0;
    // Failed records are reported and the loop goes on with the next one. If the last number is
    // below the first, nothing is read.
    for (std::int32_t irec = nrf; irec <= nrl; ++irec) {
      if (cardio::debugging(0)) trace_fmt("(' READING RECORD ',I6,' FROM UNIT ',I3)", {irec, nin});
      const std::int32_t ierr = ureadt(nin, irec, record);
      if (ierr <= 0) {
        ++nread;
        ++nrtin;
        // In read-only mode the record has already been counted as read, so nread and nwrite
        // differ and the longer of the two summary lines is printed.
        if (!writing) continue;
        if (cardio::debugging(0)) trace_fmt("(' WRITING RECORD ',I6,' TO UNIT ',I3)", {irec, nout});
        if (uwritt(nout, irec, record) <= 0) {
          ++nwrite;
          ++nrtout;
        } else {
          copy_error("('+*** ERROR - FILE WRITE ERROR AT RECORD ',I6,               'OF UNIT ',I2,'.')", {irec, nout});
          failed();
        }
      } else if (ierr == 2) {
        ++nreaderr;
        copy_error("('+*** ERROR - FILE READ ERROR AT RECORD ',I6,                ' OF UNIT ',I2,                                                   '. RECORD NOT WRITTEN.')",
                   {irec, nin});
        failed();
      } else {
        copy_error("('+*** ERROR - FILE ERROR AT RECORD ',I6,                     ' OF UNIT ',I2,'. UREADT STATUS CODE IS ',I2,                     '. RECORD NOT WRITTEN.')",
                   {irec, nin, ierr});
        failed();
      }
    }
    if (nread == nwrite)
      copy_line("('0*** NOTE - ',I6,' RECORDS WRITTEN TO OUTPUT UNIT ',I2,     '.')", {nwrite, nout});
    else
      copy_line("('0*** NOTE - ',I6,' RECORDS READ FROM INPUT UNIT ',I2,       '. ',I6,' RECORDS WRITTEN TO OUTPUT UNIT ',I2,'.')",
                {nread, nin, nwrite, nout});
    if (nreaderr > 0) copy_line("('0*** NOTE - ',I6,' FILE READ ERRORS ENCOUNTERED.')", {nreaderr});
    if (cardio::debugging(0)) trace_fmt("(' CLOSING UNITS ',I3,' AND ',I3)", {nin, nout});
    // Each pair gives up its units before the next one starts. A direct unit named again later is
    // opened anew by its first transfer.
    uclost(nin);
    uclost(nout);
    // Counts the pairs that got as far as the record loop, even if some of their records failed.
    // Pairs skipped earlier are not included.
    ++numdsn;
    copy_line(kRule, {});
  }
  if (totals) {
    copy_line("('0*** NOTE - ',I4,' TOTAL DATASETS PROCESSED.')", {numdsn});
    if (nrtin == nrtout)
      copy_line("('0*** NOTE - ',I6,' RECORDS COPIED FROM INPUT DATASETS ',    'TO OUTPUT DATASETS.')", {nrtin});
    else
      copy_line("('0*** NOTE - ',I6,' RECORDS READ FROM INPUT DATASETS. ',     I6,' RECORDS WRITTEN TO OUTPUT DATASETS.')",
                {nrtin, nrtout});
  }
  if (tracing(0)) trace_fmt("(' *** EXIT UDACPY')", {});
}

}  // namespace volmar::files

// ---- exported routines ------------------------------------------------------------

namespace vf = volmar::files;

extern "C" {

// A Fortran caller passes no array size, so the buffer check in transfer cannot apply: IARR must
// hold at least one full record of the unit. kUnknownSize is small enough that its size in bytes
// still fits in size_t.
void ureadt_(const int32_t* iunit, const int32_t* irec, int32_t* iarr, int32_t* istat) {
  *istat = vf::ureadt(*iunit, *irec, {iarr, vf::kUnknownSize});
}

void uwritt_(const int32_t* iunit, const int32_t* irec, const int32_t* iarr, int32_t* istat) {
  *istat = vf::uwritt(*iunit, *irec, {iarr, vf::kUnknownSize});
}

void rvlrcd_(const int32_t* iunit, const int32_t* istrt, const int32_t* nrec, int32_t* array, const int32_t* lrecl,
             int32_t* istat) {
  // ARRAY must reach to the end of the last record, that is (NREC - 1) * LRECL words plus one
  // record of the unit.
  vf::rvlrcd(*iunit, *istrt, *nrec, {array, vf::kUnknownSize}, *lrecl, *istat);
}

void wvlrcd_(const int32_t* iunit, const int32_t* istrt, const int32_t* nrec, const int32_t* array,
             const int32_t* lrecl, int32_t* istat) {
  vf::wvlrcd(*iunit, *istrt, *nrec, {array, vf::kUnknownSize}, *lrecl, *istat);
}

void uclosl_(void) { vf::uclosl(); }
void uclost_(const int32_t* iunit) { vf::uclost(*iunit); }

void udacpy_(const int32_t* lprint, const int32_t* nunit, const int32_t* nunin, const int32_t* nunout,
             const int32_t* nrec1, const int32_t* nrecl, const int32_t* larray, int32_t* array, int32_t* numdsn,
             int32_t* nrtin, int32_t* nrtout, int32_t* istat) {
  // The four lists must each hold NUNIT entries, as their length is taken from it. A negative
  // count gives empty lists.
  const auto n = static_cast<std::size_t>(std::max(*nunit, 0));
  // LARRAY is the array's size in words when the caller gives one.
  const std::size_t words = *larray > 0 ? static_cast<std::size_t>(*larray) : vf::kUnknownSize;
  vf::udacpy(*lprint, *nunit, {nunin, n}, {nunout, n}, {nrec1, n}, {nrecl, n}, {array, words}, *numdsn, *nrtin,
             *nrtout, *istat);
}

}  // extern "C"
