// Lines of the coder on the diagnostic unit KFILDO.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "platform/uio.hpp"

namespace volmar::grib2 {

// A line on unit `unit` with a Fortran format; one that cannot be written
// there (standard input, unit 5, which the GRIB reader passes) goes to
// standard error instead. No write failure ends the run.
void diagnostic(std::int32_t unit, std::string_view fmt, std::initializer_list<uio::Val> items);

}  // namespace volmar::grib2
