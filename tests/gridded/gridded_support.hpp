// Helpers of the grid-code tests: the fetched error text as a string.
#pragma once

#include <cstdlib>
#include <string>

#include "volmar/grib_text.h"

namespace volmar_test {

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
