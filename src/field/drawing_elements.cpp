// Drawing on the playing field: everything goes into the background layer,
// under the map's icons, and marks the squares it covers.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "engine/element_ids.h"
#include "engine/element_registry.h"
#include "engine/main_loop.h"
#include "engine/operands.h"
#include "engine/value_kind_table.h"
#include "field/blend_row.h"
#include "field/field_render.h"
#include "field/field_state.h"
#include "field/pen.h"
#include "graphics/palette.h"
#include "graphics/picture.h"
#include "platform/window.h"

namespace tobik {

namespace {

// The squares of a pixel rectangle (left, bottom inclusive; right, top
// exclusive) are composed again.
void MarkPixelsDirty(int64_t left, int64_t bottom, int64_t right, int64_t top) {
  const FieldState& f = Field;
  // Clipping comes first, so coordinates far outside the field are harmless to the narrowing
  // below, and an area wholly outside marks nothing.
  left = std::max<int64_t>(left, 0), bottom = std::max<int64_t>(bottom, 0);
  right = std::min<int64_t>(right, f.width), top = std::min<int64_t>(top, f.height);
  if (left >= right || bottom >= top) return;
  // The right and top edges are exclusive, hence the - 1: pixels 0 to 64 end in square 63 / 32 =
  // 1, not in square 2.
  MarkSquaresDirty(int32_t(left / 32), int32_t(bottom / 32), int32_t((right - 1) / 32), int32_t((top - 1) / 32));
}
void MarkPixelsDirty(const PixelRect& r) { MarkPixelsDirty(r.left, r.bottom, r.right, r.top); }

Canvas Background() {
  FieldState& f = Field;
  return {FieldBackground(), f.width, f.height};
}

// The pen: the last colour and width a command was given.
struct Pen {
  uint8_t colour = kBlackIndex;
  int32_t width = 1;
} ThePen;

// Rounds the number to a whole one, keeps its low 32 bits and lets NearestIndex turn that into a
// palette index. The pen remembers the index, not the number given.
uint8_t ReadColourOperand() {
  ThePen.colour = NearestIndex(Low32BitsOf(std::nearbyint(RunNumber())));
  return ThePen.colour;
}
int32_t ReadWidthOperand() {
  ThePen.width = ReadInt32Operand();
  return ThePen.width;
}

// Like the other commands here, it reads its operands in the order of its table row, one per
// declarator or statement. Reading them inside a call's argument list would leave their order
// open. The width is tested only after the last read, so a width of 0 or less draws nothing but
// still takes all operands and stays in the pen.
void ExecPoint() {
  uint8_t colour = ReadColourOperand();
  int32_t w = ReadWidthOperand();
  int64_t x = ReadPixelsOperand(), y = ReadPixelsOperand();
  if (w <= 0) return;
  PenDot(Background(), colour, w, x, y);
  MarkPixelsDirty(PenDotBounds(w, x, y));
}

void ExecLine() {
  uint8_t colour = ReadColourOperand();
  int32_t w = ReadWidthOperand();
  int64_t x1 = ReadPixelsOperand(), y1 = ReadPixelsOperand(), x2 = ReadPixelsOperand(), y2 = ReadPixelsOperand();
  if (w <= 0) return;
  PenLine(Background(), colour, w, x1, y1, x2, y2);
  // The band and its end dots, with room for the strokes' shifts.
  int64_t m = std::min(w, kMaxPenWidth) * 2 + 8;
  // The ends may come in any order. With width 1 the margin is 1 * 2 + 8 = 10, so a line from x
  // 100 to 200 marks 90 to 210; the margin also covers the exclusive right and top edges.
  MarkPixelsDirty(std::min(x1, x2) - m, std::min(y1, y2) - m, std::max(x1, x2) + m, std::max(y1, y2) + m);
}

void ExecRectangle() {
  uint8_t colour = ReadColourOperand();
  int32_t w = ReadWidthOperand();
  int64_t x1 = ReadPixelsOperand(), y1 = ReadPixelsOperand(), x2 = ReadPixelsOperand(), y2 = ReadPixelsOperand();
  if (w <= 0) return;
  PenRectangle(Background(), colour, w, x1, y1, x2, y2);
  // Sides run straight along the axes, so a single pen width plus 8 is the margin here, where a
  // line takes twice the width.
  int64_t m = std::min(w, kMaxPenWidth) + 8;
  MarkPixelsDirty(std::min(x1, x2) - m, std::min(y1, y2) - m, std::max(x1, x2) + m, std::max(y1, y2) + m);
}

// Takes no width, so the pen's width stays as it was. FillRectangle returns the area to mark,
// which saves working out bounds here.
void ExecFilledRectangle() {
  uint8_t colour = ReadColourOperand();
  int64_t x1 = ReadPixelsOperand(), y1 = ReadPixelsOperand(), x2 = ReadPixelsOperand(), y2 = ReadPixelsOperand();
  MarkPixelsDirty(FillRectangle(Background(), colour, x1, y1, x2, y2));
}

// Called back by FloodFill for a filled run of one row. The run's right end is inclusive, so 10 to
// 20 in row 5 is marked as 10 to 21 by 5 to 6. Marking run by run avoids composing a whole
// bounding box when the filled shape is thin or winding.
void MarkSpan(int64_t left, int64_t right, int64_t y, void*) { MarkPixelsDirty(left, y, right + 1, y + 1); }

void ExecFloodFill() {
  uint8_t colour = ReadColourOperand();
  int64_t x = ReadPixelsOperand(), y = ReadPixelsOperand();
  FloodFill(Background(), colour, x, y, MarkSpan, nullptr);
}

void ExecCircle() {
  uint8_t colour = ReadColourOperand();
  // The outline gets the width with its fraction, while the pen keeps it rounded; ReadWidthOperand
  // would lose the fraction before the circle is drawn.
  double ring = RunNumber();
  ThePen.width = RoundToInt32(ring);
  int64_t x = ReadPixelsOperand(), y = ReadPixelsOperand();
  double radius = RunNumber();
  MarkPixelsDirty(CircleOutline(Background(), colour, ring, x, y, radius));
}

// A radius in squares as a diameter in pixels.
int32_t ReadDiameterOperand() { return RoundToInt32(RunNumber() * 64.0); }

// A disc is a single pen dot as wide as its diameter: radius 1.5 gives 1.5 * 64 = 96 pixels. The
// diameter doesn't go into the pen, so a disc leaves the remembered width alone.
void ExecDisc() {
  uint8_t colour = ReadColourOperand();
  int64_t x = ReadPixelsOperand(), y = ReadPixelsOperand();
  int32_t d = ReadDiameterOperand();
  if (d <= 0) return;
  PenDot(Background(), colour, d, x, y);
  MarkPixelsDirty(PenDotBounds(d, x, y));
}

void ExecSphere() {
  uint8_t colour = ReadColourOperand();
  int64_t x = ReadPixelsOperand(), y = ReadPixelsOperand();
  int32_t d = ReadDiameterOperand();
  if (d <= 0) return;
  ShadedSphere(Background(), colour, d, x, y);
  // The sphere is marked with the bounds of a dot of the same diameter, so ShadedSphere must not
  // paint outside them.
  MarkPixelsDirty(PenDotBounds(d, x, y));
}

void ExecTriangle() {
  uint8_t colour = ReadColourOperand();
  int64_t x[3], y[3];
  // The comma operator keeps x before y for each corner, matching the operand order.
  for (int i = 0; i < 3; ++i) x[i] = ReadPixelsOperand(), y[i] = ReadPixelsOperand();
  FillTriangle(Background(), colour, x[0], y[0], x[1], y[1], x[2], y[2]);
  // Corners are pixels that belong to the triangle, so 1 is added to the largest x and y to make
  // exclusive edges.
  MarkPixelsDirty(std::min({x[0], x[1], x[2]}), std::min({y[0], y[1], y[2]}), std::max({x[0], x[1], x[2]}) + 1,
                  std::max({y[0], y[1], y[2]}) + 1);
}

// What the screen shows under the field becomes its background: the
// window steps aside for a moment so that the windows below repaint.
void ExecCopyScreen() {
  FieldState& f = Field;
  // Taken before the window is hidden: it tells where to grab and whether the window has to be
  // shown again. One that was already invisible stays so.
  PlatformWindowState w = PlatformWindowNow();
  bool hidden = w.visible;
  if (hidden) {
    PlatformShowWindow(false);
    WaitTicks(9);
  }
  PlatformFrame frame = PlatformWindowFrame();
  // In a window, the frame's left and top parts lie between the outer corner and the client area;
  // in full screen the outer corner is used directly.
  int32_t clientX = w.fullScreen ? w.outer.x : w.outer.x + frame.left;
  int32_t clientY = w.fullScreen ? w.outer.y : w.outer.y + frame.top;
  // The grabbed area has the field's unscaled size, moved in by half of what scaling adds: at
  // scale 2 and width 640 that is (2 - 1) * 640 / 2 = 320 pixels. At scale 1 the shift is 0.
  PlatformRect area{clientX + f.offsetX + int32_t(std::lround((f.scale - 1) * f.width / 2)),
                    clientY + f.offsetY + int32_t(std::lround((f.scale - 1) * f.height / 2)), f.width, f.height};
  std::vector<uint32_t> rgb(size_t(f.width) * size_t(f.height));
  PlatformGrabScreen(area, rgb.data());
  for (int32_t row = 0; row < f.height; ++row) {
    const uint32_t* in = &rgb[size_t(row) * size_t(f.width)];
    // The grab starts with the top row, the field with the bottom one, so in a field 480 high row
    // 0 goes to row 479.
    uint8_t* out = &FieldBackground()[size_t(f.height - 1 - row) * size_t(f.width)];
    for (int32_t col = 0; col < f.width; ++col)
      out[col] = NearestIndexOf(uint8_t(in[col] >> 16), uint8_t(in[col] >> 8), uint8_t(in[col]));
  }
  MarkAllDirty();
  if (hidden) PlatformShowWindow(true);
}

// A part of a picture with its lower left corner at (x, y).
void ExecDrawPicture() {
  Picture picture;
  RunValue(picture);
  int64_t x = ReadPixelsOperand(), y = ReadPixelsOperand();
  int64_t sx = ReadPixelsOperand(), sy = ReadPixelsOperand();
  int64_t w = ReadPixelsOperand(), h = ReadPixelsOperand();
  int64_t pw = picture.Width(), ph = picture.Height();
  // The source inside the picture.
  sx = std::clamp<int64_t>(sx, 0, pw);
  sy = std::clamp<int64_t>(sy, 0, ph);
  // A negative source start moves to 0 without shortening the part: start -10 and width 50 give 0
  // and 50. A start at or past the picture's edge leaves no width, and the command ends.
  w = std::min(w, pw - sx);
  h = std::min(h, ph - sy);
  if (w <= 0 || h <= 0) return;
  // The destination inside the field.
  FieldState& f = Field;
  // What hangs over the left edge is cut from the source too, so the rest stays in place: x = -10,
  // width 50 and source 0 become x = 0, width 40 and source 10. The source must move before x is
  // set to 0.
  if (x < 0) sx -= x, w += x, x = 0;
  if (y < 0) sy -= y, h += y, y = 0;
  w = std::min<int64_t>(w, f.width - x);
  h = std::min<int64_t>(h, f.height - y);
  // The cuts can make a size negative; leaving here keeps such sizes away from the row addresses
  // and the copy.
  if (w <= 0 || h <= 0) return;
  const uint8_t* pixels = picture.Pixels();
  PictureData* d = picture.Shared();
  // A state above kPictureInvisible is settled now by looking at the pixels. The result is stored
  // in the shared data for later draws and must be there before the tests below.
  if (d->state > kPictureInvisible) d->state = ClassifyPixels(pixels, picture.PixelCount());
  if (d->state != kPictureInvisible)
    for (int64_t r = 0; r < h; ++r) {
      // Source and field rows advance together without a flip; each has its own row length, the
      // picture's full width and the field's.
      const uint8_t* src = pixels + size_t(sy + r) * size_t(pw) + size_t(sx);
      uint8_t* dst = &FieldBackground()[size_t(y + r) * size_t(f.width) + size_t(x)];
      // An opaque picture has nothing to blend, so its rows are copied whole.
      if (d->state == kPictureOpaque) {
        std::memcpy(dst, src, size_t(w));
        continue;
      }
      BlendRow(dst, src, w);
    }
  // An invisible picture skips the copying, but its squares are still marked.
  MarkPixelsDirty(x, y, x + w, y + h);
}

// These lists must agree in number and order with the reads in the function of the same row.
constexpr Operand kPictureAt[] = {{Kind::Picture}, {Kind::Number}, {Kind::Number}, {Kind::Number},
                                  {Kind::Number},  {Kind::Number}, {Kind::Number}};

constexpr Operand N = {Kind::Number};
constexpr Operand kColourWidthXY[] = {N, N, N, N};
constexpr Operand kColourWidthLine[] = {N, N, N, N, N, N};
// Shared by the filled rectangle and the circle, as both take five numbers.
constexpr Operand kColourRect[] = {N, N, N, N, N};
constexpr Operand kColourXY[] = {N, N, N};
constexpr Operand kColourXYR[] = {N, N, N, N};
constexpr Operand kColourTriangle[] = {N, N, N, N, N, N, N};

#define DRAW(ID, FN, OPERANDS, MEANING)                                                                         \
  {.id = ID, .kind = Kind::Command, .shape = Shape::Positional, .fn = AsAny(FN), .operands = OPERANDS, \
   .meaning = MEANING}

// Copying the screen takes no operands, so its row has the plain shape and is written out without
// the macro.
const ElementRow kDrawingElements[] = {
    DRAW(kDrawPoint, ExecPoint, kColourWidthXY, "draw a point: colour, width, x, y"),
    DRAW(kDrawLine, ExecLine, kColourWidthLine, "draw a line: colour, width, x1, y1, x2, y2"),
    DRAW(kDrawRectangle, ExecRectangle, kColourWidthLine, "draw a rectangle: colour, width, x1, y1, x2, y2"),
    DRAW(kFillRectangle, ExecFilledRectangle, kColourRect, "fill a rectangle: colour, x1, y1, x2, y2"),
    DRAW(kFloodFill, ExecFloodFill, kColourXY, "fill the area around a point: colour, x, y"),
    DRAW(kDrawCircle, ExecCircle, kColourRect, "draw a circle: colour, width, x, y, radius"),
    DRAW(kDrawDisc, ExecDisc, kColourXYR, "draw a disc: colour, x, y, radius"),
    DRAW(kDrawSphere, ExecSphere, kColourXYR, "draw a shaded sphere: colour, x, y, radius"),
    DRAW(kDrawTriangle, ExecTriangle, kColourTriangle, "fill a triangle: colour, x1, y1, x2, y2, x3, y3"),
    {.id = kCopyScreen, .kind = Kind::Command, .shape = Shape::Plain, .fn = AsAny(ExecCopyScreen),
     .meaning = "copy the screen under the field to the field"},
    {.id = kDrawPicture, .kind = Kind::Command, .shape = Shape::Positional, .fn = AsAny(ExecDrawPicture),
     .operands = kPictureAt,
     .meaning = "draw a part of a picture on the field: picture, x, y, source x, source y, width, height"},
};

}  // namespace

void RegisterDrawingElements() { RegisterElements(kDrawingElements); }

}  // namespace tobik
