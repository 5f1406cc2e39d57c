// Helpers shared by the GRIB reader and the grid code: C-heap memory that
// clients free themselves, and the saturating conversion to a 32-bit integer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace volmar::gridded {

// malloc, realloc and calloc for memory a caller frees with free(). A failed
// allocation ends the process with a line on standard error: no caller of the
// grid code expects a report of it.
void* c_malloc(std::size_t bytes);
void* c_realloc(void* p, std::size_t bytes);
void* c_calloc(std::size_t count, std::size_t size);
// A NUL-ended C-heap copy of `text`.
char* c_strdup(std::string_view text);
// Frees the owned text at *slot and puts a copy of `text` there.
void replace_text(char** slot, std::string_view text);

// The integer part of v toward zero, clamped to the range of int32_t; NaN gives 0.
std::int32_t saturate_int32(double v);

}  // namespace volmar::gridded
