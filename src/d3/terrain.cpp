// The terrain mesh and the height lookup.
#include "d3/terrain.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "base/memory.h"
#include "d3/driver3d.h"
#include "d3/objects.h"

namespace tobik {

void LimitTerrainSize(int32_t& width, int32_t& depth) {
  width = std::max(width, 1), depth = std::max(depth, 1);
  // Four vertices per cell turn the texel limit into a cell count: the lowest limit, 2048, allows
  // 512 cells. The product below is taken in 64 bits so that large sizes cannot overflow.
  int64_t cells = std::clamp(Caps.maxTerrainTexels, 2048, kMaxMeshVertices) / 4;
  if (int64_t(width) * depth <= cells) return;
  // The limits form a near-square grid: for 512 cells w is 22 and d is 23, together 506. Each side
  // is cut separately, so 10 x 100 becomes 10 x 23.
  int32_t w = int32_t(std::sqrt(double(cells)));
  int32_t d = int32_t(cells / w);
  width = std::min(width, w), depth = std::min(depth, d);
}

int32_t MakeTerrain(int32_t width, int32_t depth, const float* grid, const float* cellCoords) {
  const int32_t W = width, H = depth, stride = W + 1;
  // Each row followed by its first value, the last row copied in front:
  // the terrain joins itself when repeated.
  auto* heights = static_cast<float*>(MemAlloc(sizeof(float) * size_t(stride) * size_t(H + 1)));
  for (int32_t r = 0; r <= H; ++r) {
    const float* from = grid + size_t(r == 0 ? H - 1 : r - 1) * size_t(W);
    std::memcpy(heights + size_t(r) * stride, from, sizeof(float) * size_t(W));
    heights[size_t(r) * stride + W] = from[0];
  }
  auto S = [&](int32_t r, int32_t c) { return double(heights[size_t(r) * stride + c]); };

  const size_t cells = size_t(W) * size_t(H);
  // Cells share no vertices, so that neighbours can have different texture coordinates along a
  // common edge.
  std::vector<float> positions(cells * 12), normals(cells * 12), coords(cells * 8);
  std::vector<uint16_t> faces(cells * 6);
  for (int32_t r = 0; r < H; ++r)
    for (int32_t c = 0; c < W; ++c) {
      size_t cell = size_t(r) * W + c, base = cell * 4;
      double x0 = -0.5 + double(c) / W, x1 = -0.5 + double(c + 1) / W;
      double z0 = -0.5 + double(r) / H, z1 = -0.5 + double(r + 1) / H;
      // (x0, z0), (x0, z1), (x1, z1), (x1, z0)
      const double corner[4][3] = {
          {x0, S(r, c), z0}, {x0, S(r + 1, c), z1}, {x1, S(r + 1, c + 1), z1}, {x1, S(r, c + 1), z0}};
      const int32_t at[4][2] = {{c, r}, {c, r + 1}, {c + 1, r + 1}, {c + 1, r}};
      for (int k = 0; k < 4; ++k) {
        for (int a = 0; a < 3; ++a) positions[(base + k) * 3 + a] = float(corner[k][a]);
        // Every vertex takes the normal of its grid corner: the slopes
        // along x and z averaged over the cells on both sides of it,
        // around the edges where the terrain joins itself.
        int32_t gc = at[k][0] % W, gr = at[k][1] % H;
        // Adding the size less one before the remainder steps back without going negative: column
        // 0 leads to column W - 1.
        int32_t left = (gc + W - 1) % W, behind = (gr + H - 1) % H;
        // The normal is (-slope x, 1, -slope z) with all parts divided by W * H, which leaves the
        // height steps divided by H and W. For W = 4, H = 2 and a step of 0.1 along x, the slope
        // is 0.4, and 0.05 against 0.125 keeps that ratio. The result is not of unit length.
        double sx = ((S(gr, gc + 1) - S(gr, gc)) + (S(gr, left + 1) - S(gr, left))) / 2 / H;
        double sz = ((S(gr + 1, gc) - S(gr, gc)) + (S(behind + 1, gc) - S(behind, gc))) / 2 / W;
        normals[(base + k) * 3] = float(-sx);
        normals[(base + k) * 3 + 1] = float(1.0 / (double(W) * H));
        normals[(base + k) * 3 + 2] = float(-sz);
      }
      if (cellCoords) {
        std::memcpy(&coords[cell * 8], cellCoords + cell * 8, sizeof(float) * 8);
      } else {
        // The cell in column 6, row 5 gets u from 0.5 to 0.75 and v from 0.75 down to 0.5.
        double u0 = 0.25 * (c % 4), u1 = u0 + 0.25, v0 = 1 - 0.25 * (r % 4), v1 = v0 - 0.25;
        const double uv[8] = {u0, v0, u0, v1, u1, v1, u1, v0};
        for (int k = 0; k < 8; ++k) coords[cell * 8 + k] = float(uv[k]);
      }
      const size_t f = cell * 6;
      // Both triangles share the diagonal from corner 0 to corner 2. The 16-bit casts rely on a
      // size already limited by LimitTerrainSize.
      faces[f] = uint16_t(base), faces[f + 1] = uint16_t(base + 1), faces[f + 2] = uint16_t(base + 2);
      faces[f + 3] = uint16_t(base), faces[f + 4] = uint16_t(base + 2), faces[f + 5] = uint16_t(base + 3);
    }
  int32_t id = CreateMesh(int32_t(cells * 4), positions.data(), int32_t(cells * 2), faces.data());
  SetNormals(id, normals.data());
  SetTextureCoords(id, coords.data());
  Object3D& o = Objects.objects[id];
  o.terrain = 1;
  o.terrainWidth = W, o.terrainDepth = H;
  // The object keeps the height block from here on, for TerrainLevel to read; it must not be freed
  // in this function.
  o.heights = heights;
  CurrentObject = CurrentTerrain = id;
  return id;
}

double TerrainLevel(double x, double z) {
  const Object3D* t = ObjectAt(CurrentTerrain);
  if (!t || !t->terrain || !t->heights) return 0;
  const int32_t W = t->terrainWidth, H = t->terrainDepth, stride = W + 1;
  // Position in cells; not-a-number counts as the near edge.
  auto cell = [](double v, int32_t n, int32_t& index, double& fraction) {
    v = v * n;
    if (!(v > 0)) v = 0;
    // At or beyond the far edge the last cell is used with fraction 1: with 4 cells, position 4
    // gives index 3 and reads column 4, which the extra column provides.
    if (v >= n) {
      index = n - 1, fraction = 1;
    } else {
      index = std::min(int32_t(v), n - 1), fraction = v - index;
    }
  };
  int32_t c, r;
  double fx, fz;
  // Undoes the translation and scale, then moves -0.5..0.5 to 0..1.
  cell((x - t->translation[0]) / t->scale[0] + 0.5, W, c, fx);
  cell((z - t->translation[2]) / t->scale[2] + 0.5, H, r, fz);
  const float* row0 = t->heights + size_t(r) * stride;
  const float* row1 = row0 + stride;
  // Blends along x on both rows, then along z between them.
  double near = row0[c] * (1 - fx) + row0[c + 1] * fx;
  double far = row1[c] * (1 - fx) + row1[c + 1] * fx;
  double h = near * (1 - fz) + far * fz;
  return h * t->scale[1] + t->translation[1];
}

}  // namespace tobik
