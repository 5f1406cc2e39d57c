// Close-down of a run: database write-back, closing of the direct-access
// files and the program status in the user-parameter file.
#include "shared/closedown.hpp"

#include <cstdint>
#include <span>
#include <string_view>

#include "files/datasets.hpp"
#include "platform/uio.hpp"
#include "shared/controls.hpp"
#include "shared/printunit.hpp"
#include "volmar/closedown.h"
#include "volmar/controls_records.h"
#include "volmar/files_records.h"
#include "volmar/records.h"
#include "volmar/shared_records.h"

namespace volmar::shared {
namespace {

// Ends a run. sudcls goes through the flags in IDBWRT, has the control records of each flagged
// database written back, repeats this for the new copies of a reorganisation, and then calls
// sufcls to close the direct-access units. suppst stands apart from that path and keeps the
// program status in record 2 of unit KUPARM. State passes through shared records rather than
// arguments: IDBWRT says what is still to be written, and IAMORD tells the writers which set to
// take.
std::int32_t lp() { return uiox_.LP; }

// A line of the family on LP: printed, then counted.
void print(std::string_view fmt, std::initializer_list<uio::Val> items, std::int32_t lines) {
  // The formats passed in start with carriage control 0, which skips a line before printing, so
  // callers count 2 lines for one line of text.
  uio::write(lp(), fmt, items);
  suline(lp(), lines);
}

void trace(std::string_view fmt, std::initializer_list<uio::Val> items = {}) {
  uio::write(sudbgx_.IOSDBG, fmt, items);
  suline(sudbgx_.IOSDBG, 1);
}

// The error of a failed write-back: its line, then one error counted on LP.
void failed(std::string_view fmt, std::initializer_list<uio::Val> items) {
  uio::write(lp(), fmt, items);
  std::int32_t no_counter = -1;
  suerrs(lp(), 2, no_counter);
}

constexpr std::string_view kUpdated = "DATA BASE FILE CONTROL INFORMATION SUCCESSFULLY UPDATED.";

}  // namespace

void sudcls(std::int32_t& istat) {
  if (sudbgx_.ISTRCE > 0) trace("(' ENTER SUDCLS')");
  istat = 0;
  std::int32_t* written = suddsx_.IDBWRT;
  // Only flags 4 to 6 are acted on below; 7 to 10 are dropped without a write.
  for (int d = 7; d <= 10; ++d) written[d - 1] = 0;
  // Any status other than 0 is a failure: a negative one (a record number
  // that is not positive) wrote nothing either.
  if (written[3] != 0) {
    std::int32_t ierr = 0, ierr2 = 0;
    // Both writers run even if the first one fails, so the message can show both statuses, and the
    // flag falls only when both are 0.
    wppdco(ierr);
    wpdhsh(0, ierr2);
    if (ierr != 0 || ierr2 != 0) {
      failed("('0*** ERROR - IN SUDCLS - PREPROCESSOR DATA BASE ','FILE INFORMATION NOT SUCCESSFULLY WRITTEN. "
             "IERR=',I2,3X,'IERR2=',I2)",
             {ierr, ierr2});
    } else {
      print("('0*** NOTE - PREPROCESSOR ',A)", {kUpdated}, 2);
      // With the flag down, a second call of sudcls does not write this database again.
      written[3] = 0;
    }
  }
  if (written[4] != 0) {
    std::int32_t ierr = 0;
    wpppco(ierr);
    if (ierr != 0) {
      failed("('0*** ERROR - IN SUDCLS - PARAMETRIC ',2X,'DATA BASE FILE CONTROL INFORMATION NOT SUCCESSFULLY ',"
             "'WRITTEN. IERR=',I2)",
             {ierr});
    } else {
      print("('0*** NOTE - PARAMETRIC ',2X,A)", {kUpdated}, 2);
      written[4] = 0;
    }
  }
  if (written[5] != 0) {
    std::int32_t ierr = 0;
    wpdbco(ierr);
    if (ierr != 0) {
      failed("('0*** ERROR - IN SUDCLS - PROCESSED ',3X,'DATA BASE FILE CONTROL INFORMATION NOT SUCCESSFULLY ',"
             "'UPDATED. IERR=',I2)",
             {ierr});
    } else {
      print("('0*** NOTE - PROCESSED ',3X,A)", {kUpdated}, 2);
      written[5] = 0;
    }
  }
  if (uordrx_.IORDER != 0) {
    // The new copies of a reorganisation, tested like the normal ones. IAMORD stays 1.
    uordrx_.IAMORD = 1;
    // IAMORD at 1 turns the same writers to the new units and records. IDBWRT is neither tested
    // nor cleared here, and a failure in one database does not stop the next.
    std::int32_t ierr = 0, ierr2 = 0;
    wpdhsh(0, ierr2);
    wppdco(ierr);
    if (ierr != 0 || ierr2 != 0)
      failed("('0*** ERROR - IN SUDCLS - NEW PREPROCESSOR DATA BASE ','FILE INFORMATION NOT SUCCESSFULLY WRITTEN. "
             "IERR=',I2,3X,'IERR2=',I2)",
             {ierr, ierr2});
    else
      print("('0*** NOTE - NEW PREPROCESSOR ',A)", {kUpdated}, 2);
    // ierr can be reused because each writer sets its status to 0 on entry.
    wpppco(ierr);
    if (ierr != 0)
      failed("('0*** ERROR - IN SUDCLS - NEW PARAMETRIC ',2X,'DATA BASE FILE CONTROL INFORMATION NOT SUCCESSFULLY ',"
             "'WRITTEN. IERR=',I2)",
             {ierr});
    else
      print("('0*** NOTE - NEW PARAMETRIC ',2X,A)", {kUpdated}, 2);
    wpdbco(ierr);
    if (ierr != 0)
      failed("('0*** ERROR - IN SUDCLS - NEW PROCESSED ',3X,'DATA BASE FILE CONTROL INFORMATION NOT SUCCESSFULLY ',"
             "'UPDATED. IERR=',I2)",
             {ierr});
    else
      print("('0*** NOTE - NEW PROCESSED ',3X,A)", {kUpdated}, 2);
  }
  // Runs after failed write-backs too, and must follow the writers, which still need the units.
  sufcls();
  if (sudbgx_.ISTRCE > 0) trace("(' EXIT SUDCLS')");
}

void sufcls() {
  if (sudbgx_.ISTRCE > 0) trace("(' ENTER SUFCLS')");
  std::int32_t closed = 0;
  // j is the unit number itself, so entry j - 1 of the table belongs to unit j; the scan ends at
  // unit 256 even if MFILES is larger.
  for (std::int32_t j = 1; j <= ufiles_.MFILES && j <= 256; ++j) {
    if (ufiles_.IFILES[j - 1] != 1) continue;
    files::uclost(j);
    ++closed;
  }
  if (closed == 0)
    print("('0*** NOTE - NO FILES CLOSED BECAUSE NO FILES ARE ','CURRENTLY OPEN.')", {}, 2);
  else
    print("('0*** NOTE - ',I2,' FILES SUCCESSFULLY CLOSED.')", {closed}, 2);
  if (sudbgx_.ISTRCE > 0) trace("(' EXIT SUFCLS')");
}

void suppst(std::int32_t ipstat, std::int32_t& stat) {
  if (sudbgx_.ISTRCE > 0) trace("(' *** ENTER SUPPST')");
  stat = 0;
  const bool debug = isbug("SYS ") > 0;
  if (debug) {
    uio::write_list(sudbgx_.IOSDBG, {"IPSTAT=", ipstat});
    suline(sudbgx_.IOSDBG, 1);
  }
  const std::int32_t unit = uunits_.KUPARM;
  // The span covers huprm2_ as 60 words, and a write sends them all. With IPSTAT other than 0
  // nothing is read first, so the words around IPPSTA must already be in place.
  auto record = std::span<std::int32_t>(reinterpret_cast<std::int32_t*>(&huprm2_), 60);
  bool write = true;
  if (ipstat == 0) {
    // A normal end clears a status left by an earlier run, and only then writes.
    if (files::ureadt(unit, 2, record) > 0) {
      stat = 1;
      write = false;
    } else {
      if (debug) {
        uio::write_list(sudbgx_.IOSDBG, {"IPPSTA=", huprm2_.IPPSTA});
        suline(sudbgx_.IOSDBG, 1);
      }
      // With IPSTAT 0, a stored 3 is replaced by 0, while a stored 0 leaves the file unwritten.
      write = huprm2_.IPPSTA != 0;
    }
  }
  if (write) {
    huprm2_.IPPSTA = ipstat;
    if (files::uwritt(unit, 2, record) > 0) stat = 1;
    // Reached after a failed write as well, but not when nothing was to be written.
    files::uclost(unit);
  }
  if (sudbgx_.ISTRCE > 0) trace("(' *** EXIT SUPPST')");
}

}  // namespace volmar::shared

extern "C" {
// Entry points for Fortran callers, which pass arguments by address.
void sudcls_(std::int32_t* istat) { volmar::shared::sudcls(*istat); }
void sufcls_() { volmar::shared::sufcls(); }
void suppst_(const std::int32_t* ipstat, std::int32_t* stat) { volmar::shared::suppst(*ipstat, *stat); }
}
