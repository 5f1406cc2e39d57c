// The GRIB1 parameter and level tables (constant data, generated).
#pragma once

#include "volmar/grib1.h"
#include "volmar/grib2_names.h"
