// End of a run of the single-print-unit family. For now the run's completion
// code goes straight to the run frame's exit: the closing notes, the
// write-back of the database controls and the summary come with the
// close-down routines.
#include "frame/errors.hpp"
#include "shared/printunit.hpp"
#include "volmar/printunit.h"
#include "volmar/records.h"
#include "volmar/shared_records.h"

namespace volmar::shared {

void suend() {
  mark_run_ending();
  ustopx_.ISTOPX = suerrx_.KLCODE;
  frame::ustop2();
}

}  // namespace volmar::shared

extern "C" void suend_() { volmar::shared::suend(); }
