// The map: a grid of squares, each an icon and a parameter word, row 0 at
// the bottom; one shared, reference-counted record.
#pragma once
#include <cstdint>

#include "graphics/icon.h"

namespace tobik {

struct MapSquare {
  Icon icon;
  uint32_t parameter;
};

struct MapData {
  int32_t refCount;
  int32_t width;   // squares per row, at least 1
  int32_t height;  // rows, at least 1
  MapSquare squares[1];  // width * height, row by row from the bottom
};

class Map {
 public:
  Map();
  Map(const Map& other) : d_(other.d_) { ++d_->refCount; }
  Map& operator=(const Map& other);
  ~Map() { Release(); }

  // Sizes below 1 become 1; every square the empty icon and parameter 0.
  static Map New(int32_t width, int32_t height);

  const void* Record() const { return d_; }
  bool IsEmpty() const;
  int32_t Width() const { return d_->width; }
  int32_t Height() const { return d_->height; }
  bool Contains(int32_t x, int32_t y) const { return x >= 0 && y >= 0 && x < d_->width && y < d_->height; }
  const MapSquare& Square(int32_t x, int32_t y) const { return d_->squares[x + y * d_->width]; }
  // A record of its own first; then the square to change.
  MapSquare& MutableSquare(int32_t x, int32_t y);
  void MakeUnique();

 private:
  explicit Map(MapData* adopted) : d_(adopted) {}
  void Release();
  MapData* d_;
};

// The parameter word's fields: three numbers and five flags.
inline uint32_t NumberField(uint32_t parameter, int field) {
  return field == 1 ? parameter & 1023 : field == 2 ? parameter >> 10 & 1023 : parameter >> 20 & 127;
}
inline bool FlagOf(uint32_t parameter, int flag) { return parameter >> (26 + flag) & 1; }

}  // namespace tobik
