// Terrains made from pictures and from maps: the heights, the texture
// sheet of a map's icons and the cells' texture coordinates.
#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "d3/objects.h"
#include "d3/surfaces.h"
#include "d3/terrain.h"
#include "graphics/expanded_image.h"
#include "graphics/picture_resample.h"

namespace tobik {

namespace {

// Pixels around the picture taken from its opposite edges, so that the
// smoothing sees the picture as tiled.
constexpr int32_t kTileMargin = 8;
constexpr int32_t kTileSide = 40, kTileBorder = 4;
constexpr uint8_t kSheetFill = 223;
// 128 tiles a row hold the most cells a terrain has.
constexpr int32_t kMaxSheetSide = 8192;

}  // namespace

int32_t MakeTerrainFromPicture(const Picture& picture) {
  int32_t pw = picture.Width(), ph = picture.Height();
  const int32_t fullW = std::max(pw / 2, 1), fullD = std::max(ph / 2, 1);
  int32_t w = fullW, d = fullD;
  LimitTerrainSize(w, d);
  // A limited grid takes the picture's first columns and rows.
  if (w < fullW) pw = 2 * w;
  if (d < fullD) ph = 2 * d;
  int32_t stride = picture.Width();

  ExpandedImage big;
  big.width = pw + 2 * kTileMargin, big.height = ph + 2 * kTileMargin;
  big.bytes.resize(size_t(big.width) * size_t(big.height) * kExpandedBytes);
  std::vector<uint8_t> row(size_t(pw) * kExpandedBytes);
  const uint8_t* pixels = picture.Pixels();
  for (int32_t y = 0; y < big.height; ++y) {
    int32_t from = ((y - kTileMargin) % ph + ph) % ph;
    ExpandIndices(pixels + size_t(from) * size_t(stride), pw, row.data());
    uint8_t* to = big.bytes.data() + size_t(y) * size_t(big.width) * kExpandedBytes;
    for (int32_t x = 0; x < big.width; ++x) {
      int32_t c = ((x - kTileMargin) % pw + pw) % pw;
      std::memcpy(to + size_t(x) * kExpandedBytes, row.data() + size_t(c) * kExpandedBytes, kExpandedBytes);
    }
  }
  // A quarter of the size, the inner samples without the margin.
  const int32_t half = kTileMargin / 2;
  ExpandedImage small = ResampleImage(big, w + kTileMargin, d + kTileMargin);
  std::vector<float> grid(size_t(w) * size_t(d));
  for (int32_t r = 0; r < d; ++r)
    for (int32_t c = 0; c < w; ++c) {
      const uint8_t* p = small.bytes.data() + (size_t(r + half) * size_t(small.width) + size_t(c + half)) * kExpandedBytes;
      grid[size_t(r) * w + c] = float((p[0] + p[1] + p[2]) / 765.0);
    }
  int32_t id = MakeTerrain(w, d, grid.data(), nullptr);
  Object3D& o = Objects.objects[id];
  o.texture = AddTexture(picture);
  o.wrapU = o.wrapV = 1;
  return id;
}

Picture MakeTerrainSheet(const Map& map, int32_t width, int32_t depth, int32_t* tileOfCell, int32_t& tilesPerRow) {
  // The distinct icons in the order met, row by row from the bottom.
  std::unordered_map<const void*, int32_t> index;
  std::vector<const Icon*> icons;
  for (int32_t y = 0; y < depth; ++y)
    for (int32_t x = 0; x < width; ++x) {
      const Icon& icon = map.Square(x, y).icon;
      auto [it, added] = index.emplace(icon.Record(), int32_t(icons.size()));
      if (added) icons.push_back(&icon);
      tileOfCell[size_t(y) * width + x] = it->second;
    }
  const int32_t n = int32_t(icons.size());
  int32_t side = 64;
  while (side < kMaxSheetSide && int64_t(side / kTileSide) * (side / kTileSide) < n) side *= 2;
  tilesPerRow = side / kTileSide;

  Picture sheet = Picture::New(side, side);
  uint8_t* out = sheet.MutablePixels();
  std::memset(out, kSheetFill, size_t(side) * size_t(side));
  // Pixel (x, y) of tile k, x and y from 0 to 39 from its lower left corner.
  auto tilePixel = [&](int32_t k, int32_t x, int32_t y) -> uint8_t& {
    return out[size_t((k / tilesPerRow) * kTileSide + y) * size_t(side) + size_t((k % tilesPerRow) * kTileSide + x)];
  };
  // The part of the tile a direction fills (0: the icon itself, -1 the
  // low border, 1 the high one) and where it reads the neighbour.
  auto span = [](int32_t dir, int32_t& from, int32_t& to) {
    from = dir < 0 ? 0 : dir == 0 ? kTileBorder : kTileBorder + kIconSide;
    to = dir == 0 ? from + kIconSide : from + kTileBorder;
  };
  auto copy = [&](int32_t k, const Icon& icon, int32_t dx, int32_t dy) {
    const uint8_t* p = icon.Pixels();
    int32_t x0, x1, y0, y1;
    span(dx, x0, x1), span(dy, y0, y1);
    for (int32_t y = y0; y < y1; ++y)
      for (int32_t x = x0; x < x1; ++x)
        tilePixel(k, x, y) = p[(y - kTileBorder - kIconSide * dy) * kIconSide + (x - kTileBorder - kIconSide * dx)];
  };
  for (int32_t k = 0; k < n && k < tilesPerRow * tilesPerRow; ++k) copy(k, *icons[size_t(k)], 0, 0);

  // Borders: per icon and direction the neighbour met most often there
  // (the map wraps around), the one met first on equal counts.
  static constexpr int32_t kDirections[8][2] = {{1, 0}, {1, -1}, {0, -1}, {-1, -1}, {-1, 0}, {-1, 1}, {0, 1}, {1, 1}};
  struct Count {
    int32_t count, first;
  };
  for (const auto& dir : kDirections) {
    std::unordered_map<int64_t, Count> counts;
    std::vector<int64_t> best(size_t(n), -1);
    int32_t order = 0;
    for (int32_t y = 0; y < depth; ++y)
      for (int32_t x = 0; x < width; ++x, ++order) {
        int32_t a = tileOfCell[size_t(y) * width + x];
        int32_t nx = (x + dir[0] + width) % width, ny = (y + dir[1] + depth) % depth;
        int32_t b = tileOfCell[size_t(ny) * width + nx];
        int64_t key = int64_t(a) * n + b;
        Count& c = counts.try_emplace(key, Count{0, order}).first->second;
        ++c.count;
        int64_t& top = best[size_t(a)];
        if (top < 0) {
          top = key;
          continue;
        }
        const Count& t = counts[top];
        if (c.count > t.count || (c.count == t.count && c.first < t.first)) top = key;
      }
    for (int32_t a = 0; a < n && a < tilesPerRow * tilesPerRow; ++a)
      copy(a, *icons[size_t(best[size_t(a)] % n)], dir[0], dir[1]);
  }
  return sheet;
}

int32_t MakeTerrainFromMap(const Map& map) {
  int32_t w = map.Width(), d = map.Height();
  LimitTerrainSize(w, d);
  std::vector<float> grid(size_t(w) * size_t(d));
  for (int32_t y = 0; y < d; ++y)
    for (int32_t x = 0; x < w; ++x) grid[size_t(y) * w + x] = float((map.Square(x, y).parameter & 1023) * 0.001);
  std::vector<int32_t> tiles(size_t(w) * size_t(d));
  int32_t perRow = 1;
  Picture sheet = MakeTerrainSheet(map, w, d, tiles.data(), perRow);
  // Each cell shows its icon's inner 32 x 32 pixels; v runs from the top
  // of the sheet.
  const double side = sheet.Width();
  std::vector<float> coords(size_t(w) * size_t(d) * 8);
  for (size_t cell = 0; cell < tiles.size(); ++cell) {
    int32_t k = std::min(tiles[cell], perRow * perRow - 1);
    double left = (k % perRow) * kTileSide + kTileBorder, bottom = (k / perRow) * kTileSide + kTileBorder;
    double u0 = left / side, u1 = (left + kIconSide) / side;
    double v0 = 1 - bottom / side, v1 = 1 - (bottom + kIconSide) / side;
    const double uv[8] = {u0, v0, u0, v1, u1, v1, u1, v0};
    for (int i = 0; i < 8; ++i) coords[cell * 8 + size_t(i)] = float(uv[i]);
  }
  int32_t id = MakeTerrain(w, d, grid.data(), coords.data());
  Object3D& o = Objects.objects[id];
  o.texture = AddTexture(sheet);
  o.wrapU = o.wrapV = 0;
  o.colourMode = 2;
  BuildObjectMaterial(o);
  return id;
}

}  // namespace tobik
