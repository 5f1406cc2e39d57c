// The five code tables of weather strings; the row index is the code stored.
#pragma once

#include "volmar/weather.h"

namespace volmar::gridded {

extern const WxTable WxCode[24];
extern const WxTable WxCover[12];
extern const WxTable WxIntens[5];
extern const WxTable WxVisib[14];
extern const WxTable WxAttrib[11];

}  // namespace volmar::gridded
