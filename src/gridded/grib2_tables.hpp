// The GRIB2 parameter, local and fixed-surface tables (constant data).
#pragma once

#include "volmar/grib2_names.h"

namespace volmar::gridded {

// WMO code table 4.2, one table per discipline and category; row k is parameter k.
extern const GRIB2ParmTable MeteoTemp[16], MeteoMoist[33], MeteoMoment[25], MeteoMass[15],
    MeteoShortRadiate[7], MeteoLongRadiate[3], MeteoCloud[14], MeteoStability[10], MeteoAerosols[1],
    MeteoGases[1], MeteoRadar[9], MeteoNuclear[9], MeteoAtmos[17], MeteoText[1], HydroBasic[5], HydroProb[3],
    LandVeg[9], LandSoil[5], SpaceImage[8], SpaceQuantitative[1], OceanWaves[14], OceanCurrents[4], OceanIce[8],
    OceanSurface[2], OceanSubSurface[4];

// Local numbers (192 and up) of the national centre and of the forecast database.
extern const GRIB2LocalTable DORV_LclTable[74];
extern const GRIB2LocalTable KOLP_LclTable[4];
// The forecast database's names for standard short names, searched in order.
extern const KOLP_AbrevOverideTable KOLP_Overide[10];
// WMO code table 4.5, the fixed surfaces that have a row.
extern const GRIB2SurfTable Surface[23];

}  // namespace volmar::gridded
