// Helpers of the grid-code tests: oracle tools' output, the fetched error text.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

#include "volmar/grib_text.h"

namespace volmar_test {

// What a shell command (an oracle tool) prints on standard output.
inline std::string run_output(const std::string& command) {
  std::string out;
  if (std::FILE* p = ::popen(command.c_str(), "r")) {
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    ::pclose(p);
  }
  return out;
}

// Fetches (and so empties) the process error text; "" when nothing was recorded.
inline std::string take_error_text() {
  char* text = errSprintf(nullptr);
  std::string out = text ? text : "";
  std::free(text);
  return out;
}

// A C-heap text owned by a test, freed when it goes.
struct CText {
  char* p = nullptr;
  ~CText() { std::free(p); }
  std::string str() const { return p ? p : "<null>"; }
};

}  // namespace volmar_test
