/*
 * Draws lines, rectangles, triangles, circles, shaded spheres and flood fills straight into the
 * bytes of a canvas, one palette index per pixel. Thick shapes are built from round dots: DotRows
 * yields the rows of a dot, and PenDot, the ends of lines, the corners of rectangles and
 * ShadedSphere use it. Coordinates are 64-bit and may lie far outside the canvas, so each routine
 * clips before it writes. Several routines return a rectangle around what they touched, its right
 * and upper ends exclusive.
 */
#include "field/pen.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace tobik {

namespace {

// The small dots, row bands of (dy from, dy to, dx from, dx to).
struct DotBand {
  // Both ends of each range are included. Dots of even width have no middle pixel and reach one
  // further toward larger x and y, as {0, 1, 0, 1} does for width 2.
  int8_t dyFrom, dyTo, dxFrom, dxTo;
};
constexpr DotBand kDot1[] = {{0, 0, 0, 0}};
constexpr DotBand kDot2[] = {{0, 1, 0, 1}};
constexpr DotBand kDot3[] = {{-1, 1, -1, 1}};
constexpr DotBand kDot4[] = {{-1, -1, 0, 1}, {0, 1, -1, 2}, {2, 2, 0, 1}};
constexpr DotBand kDot5[] = {{-2, -2, -1, 1}, {-1, 1, -2, 2}, {2, 2, -1, 1}};
constexpr DotBand kDot6[] = {{-2, -2, -1, 2}, {-1, 2, -2, 3}, {3, 3, -1, 2}};
constexpr DotBand kDot7[] = {{-3, -3, -1, 1}, {-2, -2, -2, 2}, {-1, 1, -3, 3}, {2, 2, -2, 2}, {3, 3, -1, 1}};
constexpr DotBand kDot8[] = {{-3, -3, -1, 2}, {-2, -2, -2, 3}, {-1, 2, -3, 4}, {3, 3, -2, 3}, {4, 4, -1, 2}};
constexpr DotBand kDot9[] = {{-4, -4, -2, 2}, {-3, -3, -3, 3}, {-2, 2, -4, 4}, {3, 3, -3, 3}, {4, 4, -2, 2}};

struct DotShape {
  const DotBand* bands;
  int count;
};
// Indexed by the pen width itself, so entry 0 is there only to keep widths 1 to 9 in their places.
constexpr DotShape kDots[] = {
    {nullptr, 0}, {kDot1, 1}, {kDot2, 1}, {kDot3, 1}, {kDot4, 3},
    {kDot5, 3},   {kDot6, 3}, {kDot7, 5}, {kDot8, 5}, {kDot9, 5},
};

// Both x0 and x1 are painted. A span wholly beside the canvas ends up with x0 > x1 after clipping
// and writes nothing.
void Span(const Canvas& c, uint8_t colour, int64_t y, int64_t x0, int64_t x1) {
  if (y < 0 || y >= c.height) return;
  x0 = std::max<int64_t>(x0, 0);
  x1 = std::min<int64_t>(x1, int64_t(c.width) - 1);
  if (x0 <= x1) std::memset(c.At(x0, y), colour, size_t(x1 - x0 + 1));
}

void Plot(const Canvas& c, uint8_t colour, int64_t x, int64_t y) {
  if (c.Contains(x, y)) *c.At(x, y) = colour;
}

// Half the width of a large dot's row dy: the largest dx with
// (2dx)^2 + (2dy)^2 <= w^2, or -1 when the row is empty.
int64_t DiscHalf(int64_t w, int64_t dy) {
  // For w = 10, dy = 3 leaves 100 - 36 = 64 and gives 4; dy = 5 leaves 0 and gives 0, a single
  // pixel.
  int64_t rest = w * w - 4 * dy * dy;
  if (rest < 0) return -1;
  // The floating-point root is only an estimate; the two loops after it settle the result in whole
  // numbers, so rounding can't change a dot's shape.
  int64_t h = int64_t(std::sqrt(double(rest)) / 2);
  while (4 * (h + 1) * (h + 1) <= rest) ++h;
  while (h > 0 && 4 * h * h > rest) --h;
  return h;
}

// Calls row(y, x0, x1) for every row of a dot, clipped to the canvas rows.
template <typename Row>
void DotRows(const Canvas& c, int32_t w, int64_t x, int64_t y, Row row) {
  w = std::min(w, kMaxPenWidth);
  if (w <= 0) return;
  if (w < 10) {
    const DotShape& s = kDots[w];
    for (int b = 0; b < s.count; ++b)
      for (int dy = s.bands[b].dyFrom; dy <= s.bands[b].dyTo; ++dy)
        if (y + dy >= 0 && y + dy < c.height) row(y + dy, x + s.bands[b].dxFrom, x + s.bands[b].dxTo);
    return;
  }
  // The rows cover exactly w pixels: for w = 10 they run from -4 to 5, leaning the same way as the
  // small even dots.
  int64_t lo = -((w - 1) / 2), hi = w / 2;
  // Rows off the canvas are cut from the range beforehand, so a dot far outside costs no loop at
  // all.
  int64_t dyFrom = std::max(lo, -y), dyTo = std::min(hi, int64_t(c.height) - 1 - y);
  for (int64_t dy = dyFrom; dy <= dyTo; ++dy) {
    int64_t h = DiscHalf(w, dy);
    if (h < 0) continue;
    // For w = 10 the middle row has h = 5 and would be 11 pixels wide; lo cuts it to -4 to 5.
    // Columns are not clipped to the canvas here, so that is left to the row function.
    row(y + dy, x + std::max(-h, lo), x + std::min(h, hi));
  }
}

// Position along an edge at row y, truncated toward zero.
int64_t EdgeX(int64_t xa, int64_t ya, int64_t xb, int64_t yb, int64_t y) {
  // A level edge has no slope to divide by, so its end point is given.
  if (yb == ya) return xb;
  // The product is made in 128 bits since two 64-bit differences can overflow 64. From (0, 0) to
  // (10, 4), row 1 gives 10 * 1 / 4 = 2; toward -10 it gives -2.
  return xa + int64_t(__int128(xb - xa) * (y - ya) / (yb - ya));
}

}  // namespace

void PenDot(const Canvas& c, uint8_t colour, int32_t w, int64_t x, int64_t y) {
  DotRows(c, w, x, y, [&](int64_t row, int64_t x0, int64_t x1) { Span(c, colour, row, x0, x1); });
}

// Not clipped to the canvas. Below width 10 a reach of 4 each way is used, enough for the largest
// small dot and loose for the others. Width 10 gives x - 4 to x + 6, the end exclusive.
PixelRect PenDotBounds(int32_t w, int64_t x, int64_t y) {
  w = std::clamp(w, 0, kMaxPenWidth);
  int64_t lo = w < 10 ? 4 : (w - 1) / 2, hi = w < 10 ? 4 : w / 2;
  return {x - lo, y - lo, x + hi + 1, y + hi + 1};
}

void PenLine(const Canvas& c, uint8_t colour, int32_t w, int64_t x1, int64_t y1, int64_t x2, int64_t y2) {
  w = std::min(w, kMaxPenWidth);
  if (w <= 0) return;
  if (x1 > x2) std::swap(x1, x2), std::swap(y1, y2);
  int64_t dx = x2 - x1, dy = y2 - y1;
  // Walking along the longer axis keeps the slope between -1 and 1, so a stroke has no gaps. Equal
  // lengths go along x.
  bool alongX = dx >= (dy < 0 ? -dy : dy);
  // Major axis m, minor axis n, walked with m increasing.
  int64_t m0 = x1, m1 = x2, n0 = y1, n1 = y2;
  if (!alongX) {
    m0 = y1, m1 = y2, n0 = x1, n1 = x2;
    if (m0 > m1) std::swap(m0, m1), std::swap(n0, n1);
  }
  // Both ends are the same only for a line of a single point, which is then drawn as if level.
  double slope = m1 == m0 ? 0 : double(n1 - n0) / double(m1 - m0);
  double s = std::fabs(slope);
  // Strokes are stacked along the minor axis, so a slanted band needs more of them for the same
  // thickness: width 5 takes 5 when level and int(5 * 1.414 + 0.4) = 7 at slope 1.
  int64_t strokes = int64_t(w * std::sqrt(1 + s * s) + 0.4);
  int64_t majorSize = alongX ? c.width : c.height, minorSize = alongX ? c.height : c.width;
  for (int64_t i = 0; i < strokes; ++i) {
    // Offsets lie around the line, -3 to 3 for seven strokes; an even number has its extra one on
    // the positive side, as dots do. At slope 1 the stroke with o = 2 is shifted by floor(-1.4 +
    // 0.5) = -1.
    int64_t o = i - (strokes - 1) / 2;
    // Strokes beside the line start and end further along, so that the
    // band's ends stay square to it.
    int64_t shift = int64_t(std::floor(-double(o) * 0.7 * slope + 0.5));
    // Only the part of the stroke over the canvas is walked.
    int64_t from = std::max(m0 + shift, int64_t(0)), to = std::min(m1 + shift, majorSize - 1);
    for (int64_t m = from; m <= to; ++m) {
      // Measured from the unshifted m0, so a shifted stroke stays parallel to the line instead of
      // starting again at n0. The test below is still needed, as only the major axis was clipped.
      int64_t n = int64_t(std::floor(double(n0) + double(m - m0) * slope + 0.5)) + o;
      if (n < 0 || n >= minorSize) continue;
      if (alongX) *c.At(m, n) = colour;
      else *c.At(n, m) = colour;
    }
  }
  // The dots round off both ends and also cover a line without length.
  PenDot(c, colour, w, x1, y1);
  PenDot(c, colour, w, x2, y2);
}

void PenRectangle(const Canvas& c, uint8_t colour, int32_t w, int64_t x1, int64_t y1, int64_t x2, int64_t y2) {
  w = std::min(w, kMaxPenWidth);
  if (w <= 0) return;
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  // Centres the border on the given edges: width 4 covers 1 pixel before and 2 after, matching the
  // rows of a dot.
  int64_t back = (w - 1) / 2;
  for (int64_t i = 0; i < w; ++i) {
    Span(c, colour, y1 + i - back, x1, x2);
    Span(c, colour, y2 + i - back, x1, x2);
  }
  // The sides run only from y1 to y2 and the horizontal bars only from x1 to x2. That leaves the
  // outer corners open, and the four dots fill them with a rounded shape.
  int64_t from = std::max<int64_t>(y1, 0), to = std::min<int64_t>(y2, int64_t(c.height) - 1);
  for (int64_t y = from; y <= to; ++y) {
    Span(c, colour, y, x1 - back, x1 - back + w - 1);
    Span(c, colour, y, x2 - back, x2 - back + w - 1);
  }
  PenDot(c, colour, w, x1, y1);
  PenDot(c, colour, w, x2, y1);
  PenDot(c, colour, w, x1, y2);
  PenDot(c, colour, w, x2, y2);
}

// Here x2 and y2 are exclusive, unlike in PenRectangle, so rectangles sharing an edge don't
// overlap. The result is the part really painted.
PixelRect FillRectangle(const Canvas& c, uint8_t colour, int64_t x1, int64_t y1, int64_t x2, int64_t y2) {
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  // A rectangle wholly outside has both ends clamped to the same value, which the next test takes
  // as empty.
  x1 = std::clamp<int64_t>(x1, 0, c.width), x2 = std::clamp<int64_t>(x2, 0, c.width);
  y1 = std::clamp<int64_t>(y1, 0, c.height), y2 = std::clamp<int64_t>(y2, 0, c.height);
  if (x1 == x2 || y1 == y2) return {0, 0, 0, 0};
  for (int64_t y = y1; y < y2; ++y) std::memset(c.At(x1, y), colour, size_t(x2 - x1));
  return {x1, y1, x2, y2};
}

void FillTriangle(const Canvas& c, uint8_t colour, int64_t x1, int64_t y1, int64_t x2, int64_t y2, int64_t x3,
                  int64_t y3) {
  struct V {
    int64_t x, y;
  } v[3] = {{x1, y1}, {x2, y2}, {x3, y3}};
  // After sorting, a has the smallest y and t the largest, so the edge from a to t spans every row
  // and the other two edges meet at b.
  std::stable_sort(v, v + 3, [](const V& a, const V& b) { return a.y < b.y; });
  const V &a = v[0], &b = v[1], &t = v[2];
  int64_t from = std::max<int64_t>(a.y, 0), to = std::min<int64_t>(t.y, int64_t(c.height) - 1);
  for (int64_t y = from; y <= to; ++y) {
    int64_t p, q;
    if (a.y == t.y) {
      // All three corners in one row: the triangle is a line from the smallest x to the largest.
      p = std::min({a.x, b.x, t.x}), q = std::max({a.x, b.x, t.x});
    } else if (y == t.y && b.y == t.y) {
      p = b.x, q = t.x;  // the top row between the two top vertices
    } else {
      // For (0, 0), (10, 4), (0, 8), row 2 runs from 0 to 5 on the edge from a to b, and row 6
      // also from 0 to 5 on the edge from b to t.
      p = EdgeX(a.x, a.y, t.x, t.y, y);
      q = y < b.y ? EdgeX(a.x, a.y, b.x, b.y, y) : EdgeX(b.x, b.y, t.x, t.y, y);
    }
    if (p > q) std::swap(p, q);
    Span(c, colour, y, p, q);
  }
}

PixelRect CircleOutline(const Canvas& c, uint8_t colour, double ringWidth, int64_t x, int64_t y, double radius) {
  // The diameter in whole pixels, with the radius in squares of 32: radius 1 gives trunc(32.2 * 2)
  // = 64.
  double outer = std::trunc((32 * radius + 0.2) * 2);
  // Has to come before the clamp, which lets a NaN through to the integer conversions below.
  if (std::isnan(outer)) return {0, 0, 0, 0};
  outer = std::clamp(outer, -double(kMaxPenWidth), double(kMaxPenWidth));
  double ring = std::min(ringWidth - 0.4, double(kMaxPenWidth));
  // The ring lies half inside and half outside the outline. A ring width of 3 gives 2.6, so the
  // circles start at 32 - 1.3 = 30.7 for radius 1 and go outward.
  double r = outer / 2 - ring / 2;
  // Written as a negation so that a NaN ring width also comes in here and is then turned away by
  // the next test. For tiny circles the part of the ring below radius 0.5 is cut off.
  if (!(r >= 0.5)) {
    ring -= 0.5 - r;
    r = 0.5;
  }
  if (!(ring > 0)) return {0, 0, 0, 0};
  double last = r;
  for (double left = ring; left > 0; left -= 0.7, r += 0.7) {
    last = r;
    // Walks a little over an eighth of the circle, as 0.72 is just above the 0.707 of the
    // diagonal, and mirrors each point eight ways, so the eighths meet without gaps.
    for (int64_t n = int64_t(0.72 * r + 0.8); n >= 0; --n) {
      double f2 = r * r - double(n) * double(n);
      if (f2 < 0) continue;
      int64_t f = int64_t(std::sqrt(f2) + 0.5);
      Plot(c, colour, x + n, y + f), Plot(c, colour, x - n, y + f);
      Plot(c, colour, x + n, y - f), Plot(c, colour, x - n, y - f);
      Plot(c, colour, x + f, y + n), Plot(c, colour, x - f, y + n);
      Plot(c, colour, x + f, y - n), Plot(c, colour, x - f, y - n);
    }
  }
  // Uses the last radius drawn, since r has already been raised once more when the loop ends.
  int64_t e = int64_t(last + 1.5);
  return {x - e, y - e, x + e + 1, y + e + 1};
}

void ShadedSphere(const Canvas& c, uint8_t colour, int32_t d, int64_t x, int64_t y) {
  d = std::min(d, kMaxPenWidth);
  if (d <= 0) return;
  // The colour, the darker entries of its group, then black.
  int first = colour, shades;
  // Colours 2 to 211 form groups of six: colour 2 has the shades 2 to 7 and then 223, seven in
  // all, while colour 7 has just itself and 223.
  if (colour >= 2 && colour <= 211) shades = 7 - (colour - 2) % 6;
  else if (colour >= 212 && colour <= 223) shades = 224 - colour;
  else shades = 1;
  auto shade = [&](int k) { return uint8_t(k >= shades - 1 ? 223 : first + k); };
  // The bright spot lies a quarter of the diameter from the middle, toward smaller x and larger y,
  // and the shade darkens with distance from it.
  int64_t hx = x - d / 4, hy = y + d / 4;
  // Makes a count quarter shades. With d = 40 and 7 shades k is 0.385, so a pixel 20 to the side
  // of the bright spot gets a = int(40 * 0.385) = 15: shade 3 and three quarters.
  double k = shades * 2.2 / d;
  DotRows(c, d, x, y, [&](int64_t py, int64_t x0, int64_t x1) {
    // DotRows clips only the rows, so the columns are clipped here before the row is written
    // directly.
    x0 = std::max<int64_t>(x0, 0);
    x1 = std::min<int64_t>(x1, int64_t(c.width) - 1);
    uint8_t* row = c.At(0, py);
    double ey = double(2 * (py - hy));
    for (int64_t px = x0; px <= x1; ++px) {
      double ex = double(2 * (px - hx));
      int64_t a = int64_t(std::sqrt(ex * ex + ey * ey) * k);
      int64_t n = a / 4;
      bool oddX = px & 1, oddY = py & 1;
      // The remaining quarters are mixed in a pattern of 2 by 2 pixels: one, two or three of the
      // four take the next darker shade, which hides the steps between shades.
      switch (a % 4) {
        case 1: n += oddX && oddY; break;
        case 2: n += oddX != oddY; break;
        case 3: n += oddX || oddY; break;
        default: break;
      }
      row[px] = shade(int(std::min<int64_t>(n, shades - 1)));
    }
  });
}

void FloodFill(const Canvas& c, uint8_t colour, int64_t x, int64_t y,
               void (*filled)(int64_t left, int64_t right, int64_t y, void* context), void* context) {
  if (!c.Contains(x, y)) return;
  uint8_t region = *c.At(x, y);
  // Painted pixels must differ from the region's colour, since that is how the loop knows them as
  // done; with equal colours it would never end.
  if (region == colour) return;
  struct Seed {
    int32_t x, y;
  };
  // The start passed Contains, and further seeds stay within the canvas. An explicit stack keeps
  // large regions from using up the call stack.
  std::vector<Seed> stack{{int32_t(x), int32_t(y)}};
  // Pushes the start of every run of the region's colour in row y between
  // x0 and x1.
  auto seedRow = [&](int64_t x0, int64_t x1, int64_t row) {
    if (row < 0 || row >= c.height) return;
    const uint8_t* p = c.At(0, row);
    for (int64_t i = x0; i <= x1; ++i) {
      if (p[i] != region) continue;
      // One seed is enough for a whole run, since the main loop widens it both ways, even past x0
      // and x1.
      stack.push_back({int32_t(i), int32_t(row)});
      while (i <= x1 && p[i] == region) ++i;
    }
  };
  while (!stack.empty()) {
    Seed s = stack.back();
    stack.pop_back();
    uint8_t* p = c.At(0, s.y);
    // Two seeds may fall in the same run when it is reached from different rows; the later one
    // finds it painted already.
    if (p[s.x] != region) continue;
    int64_t l = s.x, r = s.x;
    while (l > 0 && p[l - 1] == region) --l;
    while (r + 1 < c.width && p[r + 1] == region) ++r;
    std::memset(p + l, colour, size_t(r - l + 1));
    // Called once for each painted run with both ends included, after the pixels are written. It
    // is called without a test, so it must not be null.
    filled(l, r, s.y, context);
    // Only the columns of this run are looked at in the rows beside it, so the fill doesn't slip
    // through where pixels touch just at a corner.
    seedRow(l, r, s.y - 1);
    seedRow(l, r, s.y + 1);
  }
}

}  // namespace tobik
