// Colour numbers: made from components, and shades of a colour's hue group
// or of the greys.
#include <cmath>

#include "engine/compiler.h"
#include "engine/element_ids.h"
#include "engine/element_registry.h"
#include "engine/operands.h"
#include "graphics/image_codec.h"
#include "graphics/palette.h"

namespace tobik {

namespace {

using Wide = long double;

// A component in 0 ... 1 as a byte: x * 255 to the nearest integer, clamped.
int32_t ComponentByte(double x) {
  int32_t c = RoundToInt32(double(Wide(x) * 255));
  return c < 0 ? 0 : c > 255 ? 255 : c;
}

double ExecColourFromComponents() {
  int32_t r = ComponentByte(RunNumber());
  int32_t g = ComponentByte(RunNumber());
  int32_t b = ComponentByte(RunNumber());
  return ColourNumberOf(uint8_t(r), uint8_t(g), uint8_t(b));
}

// The colour's group (a hue group of six, or the twelve greys) from its
// brightest entry down; brightness 1 is the brightest, 0 or less black.
double ExecColourShade() {
  uint32_t colour = Low32BitsOf(std::nearbyint(RunNumber()));
  double brightness = RunNumber();
  int p = NearestIndex(colour);
  bool hue = p < kWhiteIndex;
  int first = hue ? 2 + 6 * ((p - 2) / 6) : kWhiteIndex;
  int k = hue ? 7 : 12;
  int32_t i = RoundToInt32(double(Wide(brightness) * (k - 1)));
  if (i <= 0) return 0;
  if (i >= k) i = k - 1;
  return ColourNumberTable[first + (k - 1 - i)];
}

// A colour constant: the colour of the middle pixel (byte 528) of the
// element's own icon, white when the icon index lies outside the icons.
bool CompileColourConstant(int32_t index, const ElementRow&) {
  const ProgItem& item = Program.Tree(kSecProgram)[size_t(index)];
  const ProgramImage& image = Program.image;
  const auto& records = image.records[kSecPicture];
  uint8_t colour = kWhiteIndex;
  if (records.empty() && item.icon == 0) {
    colour = kTransparentIndex;  // the one empty icon of a program without icons
  } else if (item.icon >= 0 && size_t(item.icon) < records.size()) {
    const uint8_t* record = image.At(records[size_t(item.icon)]);
    uint8_t pixels[1024] = {};
    DecompressImage(pixels, record + 4, ReadU32(record), 1024, 32);
    colour = pixels[528];
  }
  EmitNumberConstant(ColourNumberTable[colour]);
  return true;
}

constexpr Operand kThreeNumbers[] = {{Kind::Number}, {Kind::Number}, {Kind::Number}};
constexpr Operand kColourAndBrightness[] = {{Kind::Number}, {Kind::Number}};

const ElementRow kColourElements[] = {
    {.id = kColourFromComponents, .kind = Kind::Number, .shape = Shape::Positional,
     .fn = AsAny(ExecColourFromComponents), .operands = kThreeNumbers,
     .meaning = "colour number from red, green, blue in 0 to 1"},
    {.id = kColor, .kind = Kind::Number, .shape = Shape::Custom, .compile = CompileColourConstant,
     .meaning = "the colour of the element's own icon"},
    {.id = kColourShade, .kind = Kind::Number, .shape = Shape::Positional, .fn = AsAny(ExecColourShade),
     .operands = kColourAndBrightness, .meaning = "shade of a colour's group by brightness 0 to 1"},
};

}  // namespace

void RegisterColourElements() { RegisterElements(kColourElements); }

}  // namespace tobik
