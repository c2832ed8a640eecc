#include "field/field_render.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "field/blend_row.h"
#include "field/field_state.h"
#include "field/sprites.h"
#include "graphics/palette.h"

namespace tobik {

SpriteClip Clip;

namespace {

constexpr uint8_t kIndicatorFrame = kWhiteIndex;
constexpr uint8_t kIndicatorGood = 80, kIndicatorHalf = 56, kIndicatorLow = 2;

void Widen(int32_t left, int32_t bottom, int32_t right, int32_t top) {
  FieldState& f = Field;
  // The output rectangle counts its top from the top edge.
  int32_t outTop = f.height - top, outBottom = f.height - bottom;
  if (f.outLeft >= f.outRight || f.outTop >= f.outBottom) {
    f.outLeft = left, f.outRight = right, f.outTop = outTop, f.outBottom = outBottom;
    return;
  }
  f.outLeft = std::min(f.outLeft, left);
  f.outRight = std::max(f.outRight, right);
  f.outTop = std::min(f.outTop, outTop);
  f.outBottom = std::max(f.outBottom, outBottom);
}

// The class kept in an image's state, found on first use.
template <class Data>
int32_t ClassOf(Data* d, const uint8_t* pixels, int64_t count) {
  if (d->state > kImageInvisible) d->state = ClassifyPixels(pixels, count);
  return d->state;
}

void DrawIcon(int32_t sx, int32_t sy, const Icon& icon) {
  FieldState& f = Field;
  const uint8_t* pixels = icon.Pixels();
  int32_t cls = ClassOf(icon.Shared(), pixels, kIconPixels);
  if (cls == kImageInvisible) return;
  uint8_t* dst = &FieldComposite()[size_t(sy) * 32 * size_t(f.width) + size_t(sx) * 32];
  for (int32_t r = 0; r < 32; ++r, dst += f.width, pixels += 32) {
    if (cls == kImageOpaque) std::memcpy(dst, pixels, 32);
    else BlendRow(dst, pixels, 32);
  }
}

void DrawSprite(int32_t i) {
  FieldState& f = Field;
  const SpriteState& s = SpriteAt(i);
  const SpriteData& d = s.look.Data();
  int32_t phase = std::clamp(s.phase, 0, d.phases - 1), direction = std::clamp(s.direction, 0, d.directions - 1);
  const Picture& picture = s.look.PictureAt(phase, direction);
  int32_t w = picture.Width(), h = picture.Height();
  // The clip rectangle, inside the field and the right way round.
  int32_t cl = 0, cb = 0, cr = f.width, ct = f.height;
  if (Clip.set) {
    cl = std::clamp(std::min(Clip.left, Clip.right), 0, f.width);
    cr = std::clamp(std::max(Clip.left, Clip.right), 0, f.width);
    cb = std::clamp(std::min(Clip.bottom, Clip.top), 0, f.height);
    ct = std::clamp(std::max(Clip.bottom, Clip.top), 0, f.height);
  }
  int64_t x0 = std::max<int64_t>(s.pixelX, cl), x1 = std::min<int64_t>(int64_t(s.pixelX) + w, cr);
  int64_t y0 = std::max<int64_t>(s.pixelY, cb), y1 = std::min<int64_t>(int64_t(s.pixelY) + h, ct);
  if (x0 >= x1 || y0 >= y1) return;
  const uint8_t* pixels = picture.Pixels();
  int32_t cls = ClassOf(picture.Shared(), pixels, picture.PixelCount());
  int32_t n = int32_t(x1 - x0);
  if (cls != kImageInvisible)
    for (int64_t y = y0; y < y1; ++y) {
      const uint8_t* src = pixels + size_t(y - s.pixelY) * size_t(w) + size_t(x0 - s.pixelX);
      uint8_t* dst = &FieldComposite()[size_t(y) * size_t(f.width) + size_t(x0)];
      if (cls == kImageOpaque) std::memcpy(dst, src, size_t(n));
      else BlendRow(dst, src, n);
    }
  if (s.indicatorShown && n > 2 && y1 - y0 > 4) {
    auto at = [&](int64_t x, int64_t y) -> uint8_t& { return FieldComposite()[size_t(y) * size_t(f.width) + size_t(x)]; };
    for (int64_t x = x0; x < x1; ++x) at(x, y0) = kIndicatorFrame;
    for (int64_t y = y0; y < y1; ++y) at(x0, y) = at(x1 - 1, y) = kIndicatorFrame;
    double v = s.indicatorValue;
    int64_t filled = v >= 1 ? n : v <= 0 ? 0 : std::min<int64_t>(n, int64_t(std::nearbyint(v * n)));
    uint8_t colour = v >= 0.5 ? kIndicatorGood : v >= 0.25 ? kIndicatorHalf : kIndicatorLow;
    for (int64_t y = y1 - 3; y < y1; ++y)
      for (int64_t x = x0; x < x1; ++x) at(x, y) = x - x0 < filled ? colour : kBlackIndex;
  }
  Widen(int32_t(x0), int32_t(y0), int32_t(x1), int32_t(y1));
}

struct SquareRange {
  int32_t left, bottom, right, top;  // inclusive; empty when left > right
};

int32_t SquareOf(int64_t pixel) { return int32_t(pixel >= 0 ? pixel / 32 : (pixel - 31) / 32); }

SquareRange SquaresUnder(int32_t i, const FieldState& f) {
  int32_t left, bottom, width, height;
  SpriteRect(i, left, bottom, width, height);
  SquareRange r{SquareOf(left), SquareOf(bottom), SquareOf(int64_t(left) + width - 1),
                SquareOf(int64_t(bottom) + height - 1)};
  r.left = std::max(r.left, 0), r.bottom = std::max(r.bottom, 0);
  r.right = std::min(r.right, f.squaresWide - 1), r.top = std::min(r.top, f.squaresHigh - 1);
  return r;
}

int64_t SquareCount(const SquareRange& r) {
  return r.left > r.right || r.bottom > r.top ? 0 : int64_t(r.right - r.left + 1) * (r.top - r.bottom + 1);
}

// Sprites over more squares than this are looked at for every square
// instead of being listed under each, which keeps the lists small.
constexpr int64_t kListedSquares = 16;

// What one redraw works with, kept between redraws for its memory.
// Per square, the visible sprites over it (positions in Sprites.visible,
// ascending): `listed` from listStart[sq] to listStart[sq + 1]; sprites
// over many squares are in `wide` instead.
struct ComposeWork {
  std::vector<SquareRange> ranges;
  std::vector<uint8_t> handled;
  std::vector<int32_t> stack;
  std::vector<size_t> listStart;
  std::vector<int32_t> listed, wide;
  std::vector<size_t> order;
};
ComposeWork Work;

void ListSpritesBySquare(const FieldState& f) {
  ComposeWork& w = Work;
  size_t squares = size_t(f.squaresWide) * size_t(f.squaresHigh);
  w.listStart.assign(squares + 1, 0);
  w.wide.clear();
  for (size_t v = 0; v < w.ranges.size(); ++v) {
    const SquareRange& r = w.ranges[v];
    int64_t n = SquareCount(r);
    if (n == 0) continue;
    if (n > kListedSquares) {
      w.wide.push_back(int32_t(v));
      continue;
    }
    for (int32_t sy = r.bottom; sy <= r.top; ++sy)
      for (int32_t sx = r.left; sx <= r.right; ++sx) ++w.listStart[size_t(sy) * size_t(f.squaresWide) + size_t(sx) + 1];
  }
  for (size_t sq = 0; sq < squares; ++sq) w.listStart[sq + 1] += w.listStart[sq];
  w.listed.resize(w.listStart[squares]);
  // Filled in order of v, so each square's list is ascending; the starts
  // move on while filling and are moved back after.
  for (size_t v = 0; v < w.ranges.size(); ++v) {
    const SquareRange& r = w.ranges[v];
    int64_t n = SquareCount(r);
    if (n == 0 || n > kListedSquares) continue;
    for (int32_t sy = r.bottom; sy <= r.top; ++sy)
      for (int32_t sx = r.left; sx <= r.right; ++sx)
        w.listed[w.listStart[size_t(sy) * size_t(f.squaresWide) + size_t(sx)]++] = int32_t(v);
  }
  for (size_t sq = squares; sq > 0; --sq) w.listStart[sq] = w.listStart[sq - 1];
  w.listStart[0] = 0;
}

// A dirty square widens the output; visible sprites over it are queued,
// and the squares under them become dirty and are handled at once.
void Propagate(int32_t square) {
  FieldState& f = Field;
  ComposeWork& w = Work;
  w.stack.push_back(square);
  w.handled[size_t(square)] = 1;
  auto visit = [&](int32_t v) {
    int32_t i = Sprites.visible[size_t(v)];
    if (SpriteAt(i).queued) return;
    QueueSpriteForDrawing(i);
    const SquareRange& r = w.ranges[size_t(v)];
    for (int32_t sy = r.bottom; sy <= r.top; ++sy)
      for (int32_t sx = r.left; sx <= r.right; ++sx) {
        size_t at = size_t(sy) * size_t(f.squaresWide) + size_t(sx);
        f.dirty[at] = 1;
        if (!w.handled[at]) {
          w.handled[at] = 1;
          w.stack.push_back(int32_t(at));
        }
      }
  };
  while (!w.stack.empty()) {
    int32_t sq = w.stack.back();
    w.stack.pop_back();
    int32_t x = sq % f.squaresWide, y = sq / f.squaresWide;
    Widen(x * 32, y * 32, (x + 1) * 32, (y + 1) * 32);
    // The square's own list and the wide sprites over it, merged in the
    // order of the visible list.
    size_t k = w.listStart[size_t(sq)], end = w.listStart[size_t(sq) + 1];
    for (int32_t v : w.wide) {
      const SquareRange& r = w.ranges[size_t(v)];
      if (x < r.left || x > r.right || y < r.bottom || y > r.top) continue;
      for (; k < end && w.listed[k] < v; ++k) visit(w.listed[k]);
      visit(v);
    }
    for (; k < end; ++k) visit(w.listed[k]);
  }
}

// The queue in its order at drawing time: sprites moved or given a new
// look after they were queued take their place by where they are now.
void SortQueue() {
  SpriteLists& q = Sprites;
  for (size_t k = 0; k < q.queueIndex.size(); ++k) {
    int32_t i = q.queueIndex[k];
    if (i >= SpriteCount()) continue;
    q.queueLevel[k] = SpriteAt(i).look.Data().level;
    q.queueY[k] = SpriteAt(i).currentY;
  }
  auto before = [&](size_t a, size_t b) {
    if (q.queueLevel[a] != q.queueLevel[b]) return q.queueLevel[a] > q.queueLevel[b];
    return q.queueY[a] < q.queueY[b];
  };
  // Mostly nothing moved since it was queued.
  bool inOrder = true;
  for (size_t k = 1; k < q.queueIndex.size() && inOrder; ++k) inOrder = !before(k, k - 1);
  if (inOrder) return;
  std::vector<size_t>& order = Work.order;
  order.resize(q.queueIndex.size());
  for (size_t k = 0; k < order.size(); ++k) order[k] = k;
  std::stable_sort(order.begin(), order.end(), before);
  SpriteLists sorted;
  for (size_t k : order) {
    sorted.queueIndex.push_back(q.queueIndex[k]);
    sorted.queueLevel.push_back(q.queueLevel[k]);
    sorted.queueY.push_back(q.queueY[k]);
  }
  q.queueIndex.swap(sorted.queueIndex);
  q.queueLevel.swap(sorted.queueLevel);
  q.queueY.swap(sorted.queueY);
}

void DrawQueued(bool low) {
  SpriteLists& q = Sprites;
  // From the end of the queue: lower levels first, and within a level the
  // sprites higher up on the field first.
  for (size_t k = q.queueIndex.size(); k-- > 0;) {
    if ((q.queueLevel[k] < 0) != low) continue;
    int32_t i = q.queueIndex[k];
    if (i < SpriteCount() && SpriteAt(i).visible) DrawSprite(i);
  }
}

}  // namespace

int32_t ClassifyPixels(const uint8_t* pixels, int64_t count) {
  bool clear = false, other = false;
  for (int64_t k = 0; k < count; ++k) {
    uint8_t p = pixels[k];
    if (p == kTransparentIndex) clear = true;
    else other = true;
    if (p == kShadowIndex) clear = true;
    if (clear && other) return kImageSeeThrough;
  }
  return other ? kImageOpaque : kImageInvisible;
}

void ComposeDirty() {
  FieldState& f = Field;
  int32_t squares = f.squaresWide * f.squaresHigh;
  Map map = FieldMap();
  if (map.Width() != f.squaresWide || map.Height() != f.squaresHigh) return;
  ComposeWork& w = Work;
  w.ranges.clear();
  for (int32_t i : Sprites.visible) w.ranges.push_back(SquaresUnder(i, f));
  ListSpritesBySquare(f);
  w.handled.assign(size_t(squares), 0);
  // A sprite queued before this redraw (it moved) has its squares composed too.
  for (int32_t i : Sprites.queueIndex)
    if (i < SpriteCount() && SpriteAt(i).visible) {
      SquareRange r = SquaresUnder(i, f);
      for (int32_t sy = r.bottom; sy <= r.top; ++sy)
        for (int32_t sx = r.left; sx <= r.right; ++sx) f.dirty[size_t(sy * f.squaresWide + sx)] = 1;
    }
  for (int32_t sq = squares - 1; sq >= 0; --sq)
    if (f.dirty[size_t(sq)] && !w.handled[size_t(sq)]) Propagate(sq);
  // The background under icons that let it show.
  for (int32_t sq = squares - 1; sq >= 0; --sq) {
    if (!f.dirty[size_t(sq)]) continue;
    int32_t x = sq % f.squaresWide, y = sq / f.squaresWide;
    const Icon& icon = map.Square(x, y).icon;
    icon.Pixels();
    if (icon.Shared()->state == kImageOpaque) continue;
    for (int32_t r = 0; r < 32; ++r) {
      size_t at = size_t(y * 32 + r) * size_t(f.width) + size_t(x) * 32;
      std::memcpy(&FieldComposite()[at], &FieldBackground()[at], 32);
    }
  }
  SortQueue();
  DrawQueued(true);
  for (int32_t sq = squares - 1; sq >= 0; --sq) {
    if (!f.dirty[size_t(sq)]) continue;
    f.dirty[size_t(sq)] = 0;
    int32_t x = sq % f.squaresWide, y = sq / f.squaresWide;
    DrawIcon(x, y, map.Square(x, y).icon);
  }
  DrawQueued(false);
  for (int32_t i : Sprites.queueIndex)
    if (i < SpriteCount()) SpriteAt(i).queued = 0;
  Sprites.queueIndex.clear();
  Sprites.queueLevel.clear();
  Sprites.queueY.clear();
}

}  // namespace tobik
