// Terrains: a grid of heights over the unit square (x and z from -0.5 to
// 0.5, heights 0..1 before the object's scale) as a mesh of one quad per
// cell, and the height of the current terrain at a point.
#pragma once
#include <cstdint>

#include "graphics/map_value.h"
#include "graphics/picture.h"

namespace tobik {

// The grid size the driver allows: four vertices per cell, at most its
// terrain texels (and at most what 16-bit faces reach); never larger than
// the size asked for.
void LimitTerrainSize(int32_t& width, int32_t& depth);

// A new terrain of width x depth cells (already limited) from `grid`
// (width x depth heights, row by row along x, rows along z). `cellCoords`
// holds 8 texture coordinates per cell in vertex order, or is null for a
// texture repeated every 4 x 4 cells. The terrain becomes the current
// object and the current terrain.
int32_t MakeTerrain(int32_t width, int32_t depth, const float* grid, const float* cellCoords);

// From a picture: heights from its colours, the picture as texture.
int32_t MakeTerrainFromPicture(const Picture& picture);
// From a map: heights from the square parameters, a texture sheet of the
// icons.
int32_t MakeTerrainFromMap(const Map& map);
// The sheet of 40 x 40 tiles, each icon with borders from its most
// frequent neighbours; `tileOfCell` gets the tile of every cell of the
// width x depth grid (the map's first columns and rows).
Picture MakeTerrainSheet(const Map& map, int32_t width, int32_t depth, int32_t* tileOfCell, int32_t& tilesPerRow);

// The current terrain's height at (x, z) in its parent's space; 0 without
// a terrain.
double TerrainLevel(double x, double z);

}  // namespace tobik
