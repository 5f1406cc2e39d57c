// The point probe's helpers shared by its driver and tests.
#pragma once

#include "volmar/gridded_records.h"

namespace volmar::gridded {

// The value printed for points off the grid: missPrim when missing values are
// managed, else 9999, or max + 1 when the field's range holds 9999.
double probe_missing(const gridAttribType& attrib);

}  // namespace volmar::gridded
