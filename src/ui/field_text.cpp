// Each line is rasterised into a one-bit mask of the whole field, and every
// inked pixel of the mask takes the colour in the background layer. Lines
// move straight down the field, also when the text is turned.
#include "ui/field_text.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "base/codepage.h"
#include "base/languages.h"
#include "engine/element_ids.h"
#include "engine/element_registry.h"
#include "engine/operands.h"
#include "field/field_state.h"
#include "graphics/palette.h"
#include "platform/platform_fonts.h"
#include "ui/font_cache.h"

namespace tobik {

int32_t TextBoxWidth = 0;

namespace {

// Rows of ((width + 15) / 16) x 2 bytes, top row first, all bits set
// between commands; kept and grown with the field.
std::vector<uint8_t> Mask;
int32_t MaskStride = 0, MaskHeight = 0;

bool PrepareMask() {
  const FieldState& f = Field;
  if (f.width <= 0 || f.height <= 0) return false;
  int32_t stride = (f.width + 15) / 16 * 2;
  if (stride != MaskStride || f.height != MaskHeight) {
    MaskStride = stride, MaskHeight = f.height;
    Mask.assign(size_t(stride) * size_t(f.height), 0xFF);
  }
  return true;
}

// Inked pixels of the touched rows into the background (its rows run
// bottom first), and the rows made blank again.
void PaintMask(uint8_t colour, PlatformRows rows) {
  FieldState& f = Field;
  for (int32_t r = std::max(rows.top, 0); r < std::min(rows.bottom, MaskHeight); ++r) {
    uint8_t* bits = &Mask[size_t(r) * size_t(MaskStride)];
    uint8_t* out = &FieldBackground()[size_t(f.height - 1 - r) * size_t(f.width)];
    for (int32_t b = 0; b < MaskStride; ++b) {
      uint8_t v = bits[b];
      if (v == 0xFF) continue;
      for (int32_t bit = 0; bit < 8; ++bit) {
        int32_t x = b * 8 + bit;
        if (!(v & (0x80 >> bit)) && x < f.width) out[x] = colour;
      }
      bits[b] = 0xFF;
    }
  }
}

struct Spacing {
  int32_t step, firstDrop;
};

// At the default height the lines stand as close as the plain faces set
// them; a width factor of 0 is the natural width, the same as 1.
Spacing LineSpacing(int32_t u, double angle, double width, const FontRequest& r) {
  bool natural = std::fabs(width) == 1 || width == 0;
  if (u != 16 || angle != 0 || r.italic || r.underline || r.strikeOut || r.serif || !natural) return {u, 0};
  if (r.bold && r.fixedPitch) return {15, 1};
  if (r.bold) return {16, 0};
  if (r.fixedPitch) return {10, 6};
  return {13, 3};
}

// |height x 32| truncated, 16 for 0; NaN counts as 0.
int32_t LineHeight(double height) {
  double h = std::fabs(height * 32);
  int32_t u = std::isnan(h) ? 0 : h >= 2147483647.0 ? INT32_MAX : int32_t(h);
  return u == 0 ? 16 : u;
}

// A double to a pixel position; false when it is no number.
bool ToPosition(double v, int64_t& out) {
  if (std::isnan(v)) return false;
  constexpr double kFar = 1e15;
  out = int64_t(std::trunc(std::clamp(v, -kFar, kFar)));
  return true;
}

}  // namespace

void DrawFieldText(const Text& text, uint8_t colour, int32_t x, int32_t y, double angle, double height,
                   double width, FontRequest r) {
  int32_t u = LineHeight(height);
  r.height = u, r.widthFactor = std::fabs(width), r.angle = angle;
  if (!PrepareMask()) return;
  int64_t left, top;
  if (!ToPosition(double(x) - double(u) * std::sin(angle), left) ||
      !ToPosition(double(Field.height) - double(y) - double(u) * std::cos(angle), top))
    return;
  int32_t slot = AcquireFont(r);
  PlatformFont* font = slot == kNoFont ? OpenUncachedFont(r) : FontInSlot(slot);
  if (!font) return;
  Spacing spacing = LineSpacing(u, angle, width, r);
  top += spacing.firstDrop;
  PlatformMask mask{Mask.data(), Field.width, MaskHeight, MaskStride};
  PlatformRows touched{0, 0};
  // Unturned lines below the field draw nothing; turned ones may still
  // reach up into it.
  bool unturned = angle == 0;
  int32_t lines = text.LineCount();
  std::string_view all = text.View();
  size_t start = 0;
  std::u16string wide;
  for (int32_t i = 0; i < lines && start <= all.size(); ++i) {
    if (unturned && top > MaskHeight) break;
    size_t end = all.find("\r\n", start);
    if (end == std::string_view::npos) end = all.size();
    CodePageToWide(all.substr(start, end - start), Language.currentCodePage, wide);
    int64_t c = 0;
    if (TextBoxWidth >= 1) {
      c = (int64_t(TextBoxWidth) - PlatformTextWidth(font, wide.data(), wide.size())) / 2;
      if (c < 0) c = 0;
    }
    PlatformDrawText(font, wide.data(), wide.size(), left + c, top, r.underline, r.strikeOut, mask, touched);
    top += spacing.step;
    start = end + 2;
  }
  if (slot == kNoFont)
    PlatformCloseFont(font);
  else
    ReleaseFont(slot);
  PaintMask(colour, touched);
  MarkAllDirty();
}

namespace {

void ExecDrawText() {
  Text text = ReadTextOperand();
  uint8_t colour = NearestIndex(Low32BitsOf(std::nearbyint(RunNumber())));
  int32_t x = ReadPixelsOperand(), y = ReadPixelsOperand();
  double angle = RunNumber(), height = RunNumber(), width = RunNumber();
  FontRequest r;
  r.bold = RunLogical() != 0, r.italic = RunLogical() != 0, r.underline = RunLogical() != 0;
  r.strikeOut = RunLogical() != 0, r.serif = RunLogical() != 0, r.fixedPitch = RunLogical() != 0;
  DrawFieldText(text, colour, x, y, angle, height, width, r);
}

void ExecSetTextBoxWidth() { TextBoxWidth = RoundToInt32(RunNumber() * 32.0); }
double ExecTextBoxWidth() { return TextBoxWidth / 32.0; }

constexpr Operand kDrawTextOperands[] = {
    {.kind = Kind::Text},
    {.kind = Kind::Number, .fallback = 16777215},
    {.kind = Kind::Number},  {.kind = Kind::Number},  {.kind = Kind::Number},  {.kind = Kind::Number},
    {.kind = Kind::Number},  {.kind = Kind::Logical}, {.kind = Kind::Logical}, {.kind = Kind::Logical},
    {.kind = Kind::Logical}, {.kind = Kind::Logical}, {.kind = Kind::Logical}};
constexpr Operand kNumberOperand[] = {{.kind = Kind::Number}};

const ElementRow kFieldTextElements[] = {
    {.id = kDrawText, .kind = Kind::Command, .shape = Shape::Positional, .fn = AsAny(ExecDrawText),
     .operands = kDrawTextOperands,
     .meaning = "write a text on the field: text, colour, x, y, angle, height, width factor, bold, italic, "
                "underline, strike-out, serif, fixed pitch"},
    {.id = kTextBoxWidth, .kind = Kind::Command, .shape = Shape::Positional, .fn = AsAny(ExecSetTextBoxWidth),
     .operands = kNumberOperand, .meaning = "set the width within which lines of field text are centred"},
    {.id = kTextBoxWidth, .kind = Kind::Number, .shape = Shape::Plain, .fn = AsAny(ExecTextBoxWidth),
     .meaning = "the width within which lines of field text are centred"},
};

}  // namespace

void RegisterFieldTextElements() { RegisterElements(kFieldTextElements); }

void ResetFieldText() {
  TextBoxWidth = 0;
  Mask.clear();
  Mask.shrink_to_fit();
  MaskStride = MaskHeight = 0;
}

}  // namespace tobik
