// Test helpers of the page layer, the clocks and the word routines: print
// units captured in files, the page state put back to its initial values, and
// a frozen clock for the tests that read "now".
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/uio.hpp"
#include "volmar/records.h"

namespace volmar_test {

namespace fs = std::filesystem;

// Units opened on files of a temporary directory; lines() closes a unit and
// gives back its records.
class Printout {
 public:
  Printout() {
    char tmpl[] = "/tmp/volmar_pages_XXXXXX";
    if (mkdtemp(tmpl)) dir_ = tmpl;
  }
  ~Printout() {
    uio::reset_for_tests();
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  std::string path(int unit) const { return (dir_ / ("unit" + std::to_string(unit))).string(); }
  void open(int unit) const { uio::open(unit, uio::OpenSpec{path(unit), uio::Status::Replace}); }
  std::vector<std::string> lines(int unit) const {
    uio::close(unit);
    std::ifstream in(path(unit));
    std::vector<std::string> out;
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
  }

 private:
  fs::path dir_;
};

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

// True in a child started by run_frozen.
inline bool frozen() { return std::getenv("VOLMAR_FROZEN_CLOCK") != nullptr; }

// Runs the tests of this executable that match `filter` again, in a child
// whose clock stands still at `when` (local time of `tz`), through Debian's
// faketime. Returns the child's exit status; its output goes to `output`.
inline int run_frozen(const char* when, const char* tz, const char* filter, std::string& output) {
  std::array<char, 4096> self{};
  const ssize_t n = readlink("/proc/self/exe", self.data(), self.size() - 1);
  if (n <= 0) return -1;
  const std::string cmd = std::string("TZ='") + tz +
                          "' VOLMAR_FROZEN_CLOCK=1 ASAN_OPTIONS=detect_leaks=0:verify_asan_link_order=0 "
                          "faketime -f '" + when + "' '" + std::string(self.data(), static_cast<std::size_t>(n)) +
                          "' --gtest_filter='" + filter + "' 2>&1";
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return -1;
  std::array<char, 4096> buf{};
  for (std::size_t got; (got = fread(buf.data(), 1, buf.size(), p)) > 0;) output.append(buf.data(), got);
  return pclose(p);
}

#define VOLMAR_ONLY_UNDER_FROZEN_CLOCK() \
  if (!volmar_test::frozen()) GTEST_SKIP() << "runs in a child under a frozen clock"

}  // namespace volmar_test
