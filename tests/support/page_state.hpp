// The page layer's records put back to their values at process start.
#pragma once

#include <algorithm>
#include <cstddef>
#include <iterator>

#include "volmar/records.h"

namespace volmar_test {

// Blank-padded store into a record's text field.
inline void set_text(char* field, std::size_t n, const char* s) {
  for (std::size_t i = 0; i < n; ++i) field[i] = *s ? *s++ : ' ';
}

// Page state, standard units, traces and identity as a process starts, with a
// test identity whose fields show their full widths; run timers marked started.
inline void reset_page_state() {
  for (int i = 0; i < 99; ++i) {
    upagex_.IPSPAG[i] = 1;
    upagex_.IPSLIN[i] = 1;
    upagex_.NPSPAG[i] = 0;
    upagex_.NPSMLN[i] = 80;
    upagex_.NPSNLN[i] = 0;
    upagex_.NPSNLT[i] = 0;
    upagex_.IPSNWP[i] = 0;
  }
  std::fill(std::begin(upagex_.PUSRID), std::end(upagex_.PUSRID), ' ');
  uiox_ = {6, 5, 6, 6, 7, 3};
  ucmdbx_ = {6, 0, 0};
  set_text(upvrsx_.PGMNAM, 8, "TESTPGM");
  set_text(upvrsx_.PGMVRN, 10, "V1.2");
  set_text(upvrsx_.PGMVRD, 8, "03/20/07");
  set_text(upvrsx_.PGMSYS, 4, "UTIL");
  utimrx_.ITMFIL = 1;
}

}  // namespace volmar_test
