// Pieces the export writers share with the resampler.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "volmar/gridded_records.h"

namespace volmar::gridded {

// The caller's name with its last three characters replaced by `ending`;
// empty (with the error text) when the name has three characters or fewer.
std::string export_name(std::string_view name, std::string_view ending);

// A value limited to `decimal` places (0..17) as a single-precision float.
float limit_decimals(double value, signed char decimal);

// The raster's undefined value: missPrim limited to `decimal` places when
// missing values are managed, else 9999, or max + 1 when the range holds 9999.
float raster_undefined(const gridAttribType& attrib, signed char decimal);

// The simple weather code of weather string `index`, or `undefined` when the
// index names no string of the record.
float simple_weather(const grib_MetaData& meta, double index, float undefined);

// One row of floats, byte-reversed when f_MSB is set; false on a write failure.
bool write_row(std::FILE* fp, std::span<const float> row, bool f_MSB);

struct FileCloser {
  void operator()(std::FILE* fp) const { std::fclose(fp); }
};
// A file closed when it goes.
using File = std::unique_ptr<std::FILE, FileCloser>;

// orientLon reduced into [-180, 180].
double reduced_orient(double orientLon);

}  // namespace volmar::gridded
