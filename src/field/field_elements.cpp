// Elements of the playing field itself: the colour of a point, the icon
// and picture of a part of it, the sprites' clip rectangle, shifting all
// sprites.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/element_ids.h"
#include "engine/element_registry.h"
#include "engine/operands.h"
#include "engine/value_kind_table.h"
#include "field/field_render.h"
#include "field/field_state.h"
#include "field/sprites.h"
#include "graphics/icon.h"
#include "graphics/palette.h"
#include "graphics/picture.h"

namespace tobik {

namespace {

double ExecPointColour() {
  int32_t x = ReadPixelsOperand(), y = ReadPixelsOperand();
  const FieldState& f = Field;
  if (x < 0 || y < 0 || x >= f.width || y >= f.height) return 0;
  return ColourNumberTable[FieldBackground()[size_t(y) * size_t(f.width) + size_t(x)]];
}

// The part of the background from (x, y) (lower left) of w x h pixels,
// clipped to the field: start and size after clipping.
bool ClipToField(int64_t& x, int64_t& w, int64_t& y, int64_t& h) {
  auto clip = [](int64_t& start, int64_t& size, int64_t limit) {
    if (start < 0) size += start, start = 0;
    start = std::min(start, limit);
    size = std::min(size, limit - start);
  };
  clip(x, w, Field.width);
  clip(y, h, Field.height);
  return w > 0 && h > 0;
}

// 32 x 32 pixels of the background; a part cut by the field's edges lies
// centred in a transparent icon.
void ExecFieldIcon(Icon& out) {
  int64_t x = ReadPixelsOperand(), y = ReadPixelsOperand(), w = 32, h = 32;
  if (!ClipToField(x, w, y, h)) {
    out = Icon();
    return;
  }
  Icon icon = Icon::New();
  uint8_t* p = icon.MutablePixels();
  if (w < 32 || h < 32) std::memset(p, kTransparentIndex, kIconPixels);
  int64_t col = (32 - w) / 2, row = (32 - h) / 2;
  for (int64_t r = 0; r < h; ++r)
    std::memcpy(p + (row + r) * 32 + col, &FieldBackground()[size_t(y + r) * size_t(Field.width) + size_t(x)],
                size_t(w));
  out = icon;
}

// A rectangle of the background in squares (x, y lower left, width,
// height), clipped to the field.
void ExecFieldPicture(Picture& out) {
  int64_t x = ReadPixelsOperand(), y = ReadPixelsOperand();
  int64_t w = ReadPixelsOperand(), h = ReadPixelsOperand();
  if (w > kMaxPictureSide) w = kMaxPictureSide;
  if (h > kMaxPictureSide) h = kMaxPictureSide;
  if (!ClipToField(x, w, y, h)) {
    out = Picture();
    return;
  }
  Picture picture = Picture::New(int32_t(w), int32_t(h));
  uint8_t* p = picture.MutablePixels();
  for (int64_t r = 0; r < h; ++r)
    std::memcpy(p + r * w, &FieldBackground()[size_t(y + r) * size_t(Field.width) + size_t(x)], size_t(w));
  out = picture;
}

// The clip rectangle's edges: set in squares, read back in squares.
constexpr int32_t kClipLimit = 32000000;

int32_t* ClipEdge(int edge) {
  int32_t* edges[4] = {&Clip.left, &Clip.bottom, &Clip.right, &Clip.top};
  return edges[edge];
}

template <int kEdge>
void ExecSetClip() {
  double v = std::nearbyint(RunNumber() * 32);
  int32_t pixels = std::isnan(v) ? 0 : int32_t(std::clamp(v, -double(kClipLimit), double(kClipLimit)));
  if (!Clip.set) {
    // Until now the whole field.
    Clip = {true, 0, 0, Field.width, Field.height};
  }
  if (*ClipEdge(kEdge) == pixels) return;
  *ClipEdge(kEdge) = pixels;
  MarkAllDirty();
}

template <int kEdge>
double ExecClip() {
  if (!Clip.set) return (kEdge == 2 ? Field.width : kEdge == 3 ? Field.height : 0) / 32.0;
  return *ClipEdge(kEdge) / 32.0;
}

void ExecShiftX() { ShiftSprites(RunNumber(), 0); }
void ExecShiftY() { ShiftSprites(0, RunNumber()); }

constexpr Operand kXY[] = {{Kind::Number}, {Kind::Number}};
constexpr Operand kRect[] = {{Kind::Number}, {Kind::Number}, {Kind::Number}, {Kind::Number}};
constexpr Operand kNumber[] = {{Kind::Number}};

#define CLIP(ID, EDGE, NAME)                                                                               \
  ElementRow{.id = ID, .kind = Kind::Command, .shape = Shape::Positional, .fn = AsAny(ExecSetClip<EDGE>), \
             .operands = kNumber, .meaning = "set the " NAME " edge of the sprites' clip rectangle"},        \
      ElementRow {                                                                                          \
    .id = ID, .kind = Kind::Number, .shape = Shape::Plain, .fn = AsAny(ExecClip<EDGE>),                     \
    .meaning = "the " NAME " edge of the sprites' clip rectangle"                                           \
  }

const ElementRow kFieldElements[] = {
    {.id = kPointColour, .kind = Kind::Number, .shape = Shape::Positional, .fn = AsAny(ExecPointColour),
     .operands = kXY, .meaning = "colour number of the field's background at x, y"},
    {.id = kFieldIcon, .kind = Kind::Icon, .shape = Shape::Positional, .fn = AsAny(ExecFieldIcon), .operands = kXY,
     .meaning = "32 x 32 pixels of the field's background from x, y"},
    {.id = kFieldPicture, .kind = Kind::Picture, .shape = Shape::Positional, .fn = AsAny(ExecFieldPicture),
     .operands = kRect, .meaning = "a picture of the field's background: x, y, width, height"},
    CLIP(kClipLeft, 0, "left"),
    CLIP(kClipBottom, 1, "bottom"),
    CLIP(kClipRight, 2, "right"),
    CLIP(kClipTop, 3, "top"),
    {.id = kShiftSpritesX, .kind = Kind::Command, .shape = Shape::Positional, .fn = AsAny(ExecShiftX),
     .operands = kNumber, .meaning = "move every sprite right by the squares"},
    {.id = kShiftSpritesY, .kind = Kind::Command, .shape = Shape::Positional, .fn = AsAny(ExecShiftY),
     .operands = kNumber, .meaning = "move every sprite up by the squares"},
};

}  // namespace

void RegisterFieldElements() { RegisterElements(kFieldElements); }

}  // namespace tobik
