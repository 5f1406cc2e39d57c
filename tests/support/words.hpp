// Character words: four characters in an integer, blank-padded.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace volmar_test {

// The word holding the first four characters of `text`, blanks after it.
inline std::int32_t word(std::string_view text) {
  char b[4] = {' ', ' ', ' ', ' '};
  std::memcpy(b, text.data(), std::min<std::size_t>(text.size(), 4));
  std::int32_t v;
  std::memcpy(&v, b, 4);
  return v;
}

}  // namespace volmar_test
