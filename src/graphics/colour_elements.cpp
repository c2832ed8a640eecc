// Colour numbers: made from components, and shades of a colour's hue group
// or of the greys.
#include <cmath>

#include "engine/compiler.h"
#include "engine/element_ids.h"
#include "engine/element_registry.h"
#include "engine/operands.h"
#include "engine/value_kind_table.h"
#include "graphics/icon.h"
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
// element's own icon in the icon table, white for an index outside it.
bool CompileColourConstant(int32_t index, const ElementRow&) {
  int32_t icon = Program.Tree(kSecProgram)[size_t(index)].icon;
  const auto& icons = ValueKindTable<Icon, Kind::Icon>::values;
  uint8_t colour = icon >= 0 && icon < icons.Count() ? icons[icon].Pixels()[528] : kWhiteIndex;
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
