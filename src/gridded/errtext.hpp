// The growing-string formatter for callers inside the library.
#pragma once

#include <cstdarg>

namespace volmar::gridded {

// Appends the formatted text to the growing string (*ptr, *len): the work of AllocSprintf.
void append_formatted(char** ptr, int* len, const char* fmt, std::va_list ap);

}  // namespace volmar::gridded
