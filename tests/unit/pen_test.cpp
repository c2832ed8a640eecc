// The pen on layers too large or with operands too far out to draw
// naively: everything stays inside the layer and ends promptly.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "field/pen.h"

namespace tobik {
namespace {

struct Layer {
  std::vector<uint8_t> pixels;
  Canvas canvas;
  Layer(int32_t w, int32_t h) : pixels(size_t(w) * size_t(h) + 64, 7), canvas{pixels.data(), w, h} {}
  size_t Count(uint8_t c) const {
    size_t n = 0;
    for (size_t i = 0; i < size_t(canvas.width) * size_t(canvas.height); ++i) n += pixels[i] == c;
    return n;
  }
  // The guard bytes behind the layer are never written.
  bool GuardIntact() const {
    for (size_t i = size_t(canvas.width) * size_t(canvas.height); i < pixels.size(); ++i)
      if (pixels[i] != 7) return false;
    return true;
  }
};

void CountSpans(int64_t l, int64_t r, int64_t, void* n) { *static_cast<int64_t*>(n) += r - l + 1; }

TEST(Pen, FloodFillOfAHugeLayerAndAMaze) {
  // 10000 x 10000 open: every pixel once.
  Layer big(10000, 10000);
  int64_t filled = 0;
  FloodFill(big.canvas, 9, 5000, 5000, CountSpans, &filled);
  EXPECT_EQ(filled, int64_t(10000) * 10000);
  EXPECT_TRUE(big.GuardIntact());
  // A comb: walls on every other column, open at alternate ends; one
  // path through all of it.
  Layer maze(101, 50);
  for (int32_t x = 1; x < 101; x += 2)
    for (int32_t y = 0; y < 50; ++y)
      if (!((x / 2) % 2 == 0 ? y == 49 : y == 0)) *maze.canvas.At(x, y) = 3;
  FloodFill(maze.canvas, 9, 0, 0, CountSpans, &filled);
  EXPECT_EQ(maze.Count(7), 0u);
  EXPECT_EQ(maze.Count(9), size_t(51 * 50 + 50));
  // The pen's own colour: nothing.
  size_t before = maze.Count(9);
  FloodFill(maze.canvas, 9, 0, 0, CountSpans, &filled);
  FloodFill(maze.canvas, 9, -1, 0, CountSpans, &filled);
  EXPECT_EQ(maze.Count(9), before);
}

TEST(Pen, OperandsFarOutOfRange) {
  Layer l(640, 480);
  const int64_t far = INT32_MIN, farUp = INT32_MAX;
  // The widest pen from corner to corner of the 32-bit plane.
  PenLine(l.canvas, 1, 20000, far, far, farUp, farUp);
  EXPECT_EQ(l.Count(7), 0u);
  PenLine(l.canvas, 2, 1, far, 0, farUp, 1);
  PenRectangle(l.canvas, 3, 20000, far, far, farUp, farUp);
  FillTriangle(l.canvas, 4, far, far, farUp, 0, 0, farUp);
  EXPECT_EQ(FillRectangle(l.canvas, 5, far, far, farUp, farUp).right, 640);
  EXPECT_EQ(l.Count(5), size_t(640 * 480));
  PenDot(l.canvas, 6, INT32_MAX, 320, 240);
  ShadedSphere(l.canvas, 20, INT32_MAX, far, farUp);
  // A circle of every ring width and radius the pen allows.
  CircleOutline(l.canvas, 8, 1e300, 320, 240, 1e300);
  CircleOutline(l.canvas, 8, NAN, 320, 240, 1);
  CircleOutline(l.canvas, 8, 2, 320, 240, NAN);
  EXPECT_TRUE(l.GuardIntact());
}

TEST(Pen, SmallDotsAndTheSphereShades) {
  // Width 3 at the lower left corner: the 4 pixels inside.
  Layer l(64, 64);
  PenDot(l.canvas, 1, 3, 0, 0);
  EXPECT_EQ(l.Count(1), 4u);
  // Width 10 by the disc rule: rows -4 to 5.
  Layer d(64, 64);
  PenDot(d.canvas, 1, 10, 30, 30);
  EXPECT_EQ(*d.canvas.At(30, 26), 1);
  EXPECT_EQ(*d.canvas.At(30, 25), 7);
  EXPECT_EQ(*d.canvas.At(30, 35), 1);
  EXPECT_EQ(*d.canvas.At(30, 36), 7);
  EXPECT_EQ(*d.canvas.At(35, 30), 1);
  EXPECT_EQ(*d.canvas.At(36, 30), 7);
  // A sphere of the base red uses its six reds and black, the brightest
  // up and to the left.
  Layer s(64, 64);
  ShadedSphere(s.canvas, 2, 64, 32, 32);
  for (uint8_t c : {2, 3, 4, 5, 6, 7, 223}) EXPECT_GT(s.Count(c), 0u) << int(c);
  EXPECT_EQ(*s.canvas.At(16, 48), 2);
  EXPECT_EQ(*s.canvas.At(0, 63), 7);
}

}  // namespace
}  // namespace tobik
