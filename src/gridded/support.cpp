// C-heap memory and the saturating conversion of the grid code.
#include "gridded/support.hpp"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "platform/uio.hpp"

namespace volmar::gridded {
namespace {

[[noreturn]] void out_of_memory(std::size_t bytes) {
  uio::printf_err("Memory allocation failed (%zu bytes)\n", bytes);
  uio::quit(1);
}

}  // namespace

void* c_malloc(std::size_t bytes) {
  // A request for 0 bytes asks for 1, because malloc(0) may return null and would then look like a
  // failure.
  void* p = std::malloc(bytes ? bytes : 1);
  if (!p) out_of_memory(bytes);
  return p;
}

void* c_realloc(void* p, std::size_t bytes) {
  // realloc with size 0 may free the block, so 1 byte is the least requested.
  void* q = std::realloc(p, bytes ? bytes : 1);
  if (!q) out_of_memory(bytes);
  return q;
}

void* c_calloc(std::size_t count, std::size_t size) {
  void* p = std::calloc(count ? count : 1, size ? size : 1);
  if (!p) out_of_memory(count * size);
  return p;
}

char* c_strdup(std::string_view text) {
  char* p = static_cast<char*>(c_malloc(text.size() + 1));
  std::memcpy(p, text.data(), text.size());
  p[text.size()] = '\0';
  return p;
}

void replace_text(char** slot, std::string_view text) {
  // The old text is freed before the copy is made, so `text` must not point into *slot.
  std::free(*slot);
  *slot = c_strdup(text);
}

std::int32_t saturate_int32(double v) {
  // Converting a NaN or out-of-range double to an integer is undefined in C++, so these tests must
  // come before the cast. For example, -3.9 gives -3 and 3e9 gives 2147483647.
  if (std::isnan(v)) return 0;
  if (v >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
  if (v <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(v);
}

}  // namespace volmar::gridded
