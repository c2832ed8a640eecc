/*
 * Holds a map as a counted record that copies share until one of them is changed. MutableSquare
 * first calls MakeUnique, which copies a record with other holders, so a write is not seen through
 * them. Release destroys the squares and frees the record when its last holder goes.
 */
#include "graphics/map_value.h"

#include <new>

#include "base/exit.h"
#include "base/memory.h"

namespace tobik {

namespace {

// The empty map: one square, holding the empty icon, made on first use
// (the empty icon must exist first).
MapData* EmptyMap() {
  static MapData* empty = [] {
    auto* d = static_cast<MapData*>(MemAlloc(sizeof(MapData)));
    d->refCount = 1;
    d->width = d->height = 1;
    // MemAlloc gives raw storage, so the square is constructed in place, not assigned.
    new (&d->squares[0]) MapSquare{Icon(), 0};
    return d;
  }();
  return empty;
}

MapData* NewRecord(int32_t width, int32_t height) {
  int64_t squares = int64_t(width) * height;
  size_t bytes = offsetof(MapData, squares) + size_t(squares) * sizeof(MapSquare);
  // For huge sizes the byte count above may have wrapped, so this check must precede its use.
  if (squares > (int64_t(1) << 31) / int64_t(sizeof(MapSquare))) OutOfMemory();
  auto* d = static_cast<MapData*>(MemAlloc(bytes));
  d->refCount = 1;
  d->width = width;
  d->height = height;
  for (int64_t i = 0; i < squares; ++i) new (&d->squares[i]) MapSquare{Icon(), 0};
  return d;
}

}  // namespace

// The static pointer's own count of 1 keeps the shared empty record from ever being freed.
Map::Map() : d_(EmptyMap()) { ++d_->refCount; }

Map& Map::operator=(const Map& other) {
  // Counting up before Release keeps the record alive when a map is assigned to itself.
  ++other.d_->refCount;
  Release();
  d_ = other.d_;
  return *this;
}

void Map::Release() {
  if (--d_->refCount == 0) {
    for (int64_t i = 0, n = int64_t(d_->width) * d_->height; i < n; ++i) d_->squares[i].~MapSquare();
    MemFree(d_);
  }
}

bool Map::IsEmpty() const { return d_ == EmptyMap(); }

Map Map::New(int32_t width, int32_t height) { return Map(NewRecord(width < 1 ? 1 : width, height < 1 ? 1 : height)); }

void Map::MakeUnique() {
  if (d_->refCount <= 1) return;
  MapData* copy = NewRecord(d_->width, d_->height);
  for (int64_t i = 0, n = int64_t(d_->width) * d_->height; i < n; ++i) copy->squares[i] = d_->squares[i];
  --d_->refCount;
  d_ = copy;
}

MapSquare& Map::MutableSquare(int32_t x, int32_t y) {
  MakeUnique();
  return d_->squares[x + y * d_->width];
}

}  // namespace tobik
