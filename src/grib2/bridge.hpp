// The decoding bridge: own decoder or g2clib, chosen per message.
#pragma once

#include "grib2/decoder.hpp"

namespace volmar::grib2 {

enum class BridgeRoute { Choose, Own, G2clib };

// One call of unpk_grib2.
void unpk_grib2_bridge(const FieldCall& call);
// For tests: every message takes `route` (Choose restores the rule).
void force_bridge_route(BridgeRoute route);

}  // namespace volmar::grib2
