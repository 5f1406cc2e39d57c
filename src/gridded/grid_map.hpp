// The map layer's pieces for the rest of the grid code.
#pragma once

#include <cstdint>

#include "volmar/grid_map.h"

namespace volmar::gridded {

// Grid coordinate of a projected grid's first point: the reader returns grids in
// scan order 0100, so the message's first point lies at the cell that its scan
// mode gives for position 0 (column Nx when rows run west, row Ny when columns
// run south), in the projection's row units (rows scaled by Dy/Dx).
void first_point_anchor(const gdsType& gds, double& x, double& y);

// Scan-0100 index of the cell nearest a latitude/longitude, or -1 outside the grid.
std::int32_t IndexNearest(const myMaparam& map, double lat, double lon, std::int32_t Nx, std::int32_t Ny);

}  // namespace volmar::gridded
