// Drawing on the playing field: everything goes into the background layer,
// under the map's icons, and marks the squares it covers.
#include <algorithm>
#include <cstring>

#include "engine/element_ids.h"
#include "engine/element_registry.h"
#include "engine/operands.h"
#include "engine/value_kind_table.h"
#include "field/field_render.h"
#include "field/field_state.h"
#include "graphics/palette.h"
#include "graphics/picture.h"

namespace tobik {

namespace {

int32_t SquareOf(int64_t pixel) { return int32_t(pixel >= 0 ? pixel / 32 : (pixel - 31) / 32); }

// The squares of a pixel rectangle (left, bottom inclusive; right, top
// exclusive) are composed again.
void MarkPixelsDirty(int64_t left, int64_t bottom, int64_t right, int64_t top) {
  MarkSquaresDirty(SquareOf(left), SquareOf(bottom), SquareOf(right - 1), SquareOf(top - 1));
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
  w = std::min(w, pw - sx);
  h = std::min(h, ph - sy);
  if (w <= 0 || h <= 0) return;
  // The destination inside the field.
  FieldState& f = Field;
  if (x < 0) sx -= x, w += x, x = 0;
  if (y < 0) sy -= y, h += y, y = 0;
  w = std::min<int64_t>(w, f.width - x);
  h = std::min<int64_t>(h, f.height - y);
  if (w <= 0 || h <= 0) return;
  const uint8_t* pixels = picture.Pixels();
  PictureData* d = picture.Shared();
  if (d->state > kPictureInvisible) d->state = ClassifyPixels(pixels, picture.PixelCount());
  if (d->state != kPictureInvisible)
    for (int64_t r = 0; r < h; ++r) {
      const uint8_t* src = pixels + size_t(sy + r) * size_t(pw) + size_t(sx);
      uint8_t* dst = &f.background[size_t(y + r) * size_t(f.width) + size_t(x)];
      if (d->state == kPictureOpaque) {
        std::memcpy(dst, src, size_t(w));
        continue;
      }
      for (int64_t c = 0; c < w; ++c) {
        uint8_t p = src[c];
        if (p == kTransparentIndex) continue;
        dst[c] = p == kShadowIndex ? ShadowTable[dst[c]] : p;
      }
    }
  MarkPixelsDirty(x, y, x + w, y + h);
}

constexpr Operand kPictureAt[] = {{Kind::Picture}, {Kind::Number}, {Kind::Number}, {Kind::Number},
                                  {Kind::Number},  {Kind::Number}, {Kind::Number}};

const ElementRow kDrawingElements[] = {
    {.id = kDrawPicture, .kind = Kind::Command, .shape = Shape::Positional, .fn = AsAny(ExecDrawPicture),
     .operands = kPictureAt,
     .meaning = "draw a part of a picture on the field: picture, x, y, source x, source y, width, height"},
};

}  // namespace

void RegisterDrawingElements() { RegisterElements(kDrawingElements); }

}  // namespace tobik
