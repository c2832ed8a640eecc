// Drawing with the pen into an 8-bit layer whose rows run bottom first
// (y grows upward): dots, lines, rectangles, triangles, circles, shaded
// spheres and flood fill. Everything is clipped to the layer; coordinates
// may lie anywhere in the 32-bit range and cost only what they cover.
#pragma once
#include <cstddef>
#include <cstdint>

namespace tobik {

struct Canvas {
  uint8_t* pixels;
  int32_t width, height;
  uint8_t* At(int64_t x, int64_t y) const { return pixels + size_t(y) * size_t(width) + size_t(x); }
  bool Contains(int64_t x, int64_t y) const { return x >= 0 && y >= 0 && x < width && y < height; }
};

constexpr int32_t kMaxPenWidth = 20000;

// A pixel rectangle, left and bottom included, right and top excluded.
struct PixelRect {
  int64_t left, bottom, right, top;
};

// The dot of a pen of width w (limited to 20000) centred on (x, y).
void PenDot(const Canvas& c, uint8_t colour, int32_t w, int64_t x, int64_t y);
PixelRect PenDotBounds(int32_t w, int64_t x, int64_t y);
// A band w pixels wide from end to end, with dots at both ends.
void PenLine(const Canvas& c, uint8_t colour, int32_t w, int64_t x1, int64_t y1, int64_t x2, int64_t y2);
// Bands w pixels wide along the edges, dots at the corners.
void PenRectangle(const Canvas& c, uint8_t colour, int32_t w, int64_t x1, int64_t y1, int64_t x2, int64_t y2);
// Columns x1 to x2 - 1 of rows y1 to y2 - 1 (corners in any order); the
// rectangle actually set, empty when nothing is.
PixelRect FillRectangle(const Canvas& c, uint8_t colour, int64_t x1, int64_t y1, int64_t x2, int64_t y2);
void FillTriangle(const Canvas& c, uint8_t colour, int64_t x1, int64_t y1, int64_t x2, int64_t y2, int64_t x3,
                  int64_t y3);
// A ring of width `ringWidth` (pixels, not rounded) and radius `radius`
// (squares, not rounded); returns the outer circle's bounds.
PixelRect CircleOutline(const Canvas& c, uint8_t colour, double ringWidth, int64_t x, int64_t y, double radius);
// A disc of diameter d shaded from the colour's brightest entry at the
// highlight, up and left of the centre, down to black.
void ShadedSphere(const Canvas& c, uint8_t colour, int32_t d, int64_t x, int64_t y);
// Every pixel of the start pixel's index connected to it through its four
// neighbours becomes `colour`; `filled` gets each row span set.
void FloodFill(const Canvas& c, uint8_t colour, int64_t x, int64_t y,
               void (*filled)(int64_t left, int64_t right, int64_t y, void* context), void* context);

}  // namespace tobik
