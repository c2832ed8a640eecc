// The icon and map elements: squares of maps and their parameter words,
// new and copied maps, icon files. Those that read the playing field or
// the sprites belong to the field's module.
#include <cmath>

#include "engine/compiler.h"
#include "engine/element_ids.h"
#include "engine/element_registry.h"
#include "engine/operands.h"
#include "engine/value_kind_table.h"
#include "graphics/icon.h"
#include "graphics/icon_files.h"
#include "graphics/map_value.h"

namespace tobik {

namespace {

using MapTable = ValueKindTable<Map, Kind::Map>;

Map ReadMap() {
  Map m;
  RunValue(m);
  return m;
}

// The playing field: the first map variable.
Map FieldMap() { return MapTable::values.Count() > 0 ? MapTable::values[0] : Map(); }

void ExecEmptyIcon(Icon& out) { out = Icon(); }


void ExecSquareIcon(Icon& out) {
  Map m = ReadMap();
  int32_t x = ReadInt32Operand(), y = ReadInt32Operand();
  if (m.Contains(x, y)) out = m.Square(x, y).icon;
  else out = Icon();
}

void ExecReadIcon(Icon& out) { out = ReadIconFile(); }
void ExecWriteIcon() {
  Icon icon;
  RunValue(icon);
  WriteIconFile(icon);
}

// The parameter word of a square (map, x, y), 0 outside the map.
uint32_t ReadParameter() {
  Map m = ReadMap();
  int32_t x = ReadInt32Operand(), y = ReadInt32Operand();
  return m.Contains(x, y) ? m.Square(x, y).parameter : 0;
}

template <int kField>
double ExecNumberField() {
  return NumberField(ReadParameter(), kField);
}

template <int kFlag>
uint8_t ExecFlag() {
  return FlagOf(ReadParameter(), kFlag);
}

// A new map of the operands' size, every square the first icon of the
// icon table; sizes below 1 take the playing field's.
void ExecNewMap(Map& out) {
  int32_t w = TruncToInt32(RunNumber()), h = TruncToInt32(RunNumber());
  Map field = FieldMap();
  if (w < 1) w = field.Width();
  if (h < 1) h = field.Height();
  Map m = Map::New(w, h);
  const auto& icons = ValueKindTable<Icon, Kind::Icon>::values;
  if (icons.Count() > 0)
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x) m.MutableSquare(x, y).icon = icons[0];
  out = m;
}

// A copy of the target with a rectangle of the source's squares in it,
// clipped first against the target, then against the source.
void ExecCopyRect(Map& out) {
  Map target = ReadMap();
  int32_t tx = ReadInt32Operand(), ty = ReadInt32Operand();
  Map source = ReadMap();
  int32_t sx = ReadInt32Operand(), sy = ReadInt32Operand();
  int64_t w = ReadInt32Operand(), h = ReadInt32Operand();
  out = target;
  if (tx >= target.Width() || ty >= target.Height()) return;
  if (tx < 0) sx -= tx, w += tx, tx = 0;
  if (ty < 0) sy -= ty, h += ty, ty = 0;
  w = std::min<int64_t>(w, target.Width() - tx);
  h = std::min<int64_t>(h, target.Height() - ty);
  if (sx >= source.Width() || sy >= source.Height()) return;
  if (sx < 0) tx -= sx, w += sx, sx = 0;
  if (sy < 0) ty -= sy, h += sy, sy = 0;
  w = std::min<int64_t>(w, source.Width() - sx);
  h = std::min<int64_t>(h, source.Height() - sy);
  if (w <= 0 || h <= 0 || !target.Contains(tx, ty)) return;
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      if (!target.Contains(tx + x, ty + y)) continue;
      out.MutableSquare(tx + x, ty + y) = source.Square(sx + x, sy + y);
    }
}

double ExecMapWidth() { return ReadMap().Width(); }
double ExecMapHeight() { return ReadMap().Height(); }

// Width and height of a map operand, or of the playing field without one.
bool CompileMapMeasure(int32_t index, const ElementRow& row) {
  EmitItem(row.fn);
  bool given = false;
  ForEachChild(index, [&](int32_t c) {
    if (!given && !Program.Tree(kSecProgram)[size_t(c)].IsOff()) given = CompileAs(Kind::Map, c);
  });
  if (!given) EmitItem(KindOpsOf(Kind::Map).access.read[int(Form::Global)], 0);
  return true;
}

constexpr Operand kXY[] = {{Kind::Number}, {Kind::Number}};
constexpr Operand kMapXY[] = {{Kind::Map}, {Kind::Number}, {Kind::Number}};
constexpr Operand kIcon[] = {{Kind::Icon}};
constexpr Operand kCopy[] = {{Kind::Map},    {Kind::Number}, {Kind::Number}, {Kind::Map},
                             {Kind::Number}, {Kind::Number}, {Kind::Number}, {Kind::Number}};

#define SQUARE(ID, KIND, FN, MEANING) \
  ElementRow { .id = ID, .kind = KIND, .shape = Shape::Positional, .fn = AsAny(FN), .operands = kMapXY, .meaning = MEANING }

const ElementRow kIconMapElements[] = {
    {.id = kEmptyIcon, .kind = Kind::Icon, .shape = Shape::Plain, .fn = AsAny(ExecEmptyIcon), .meaning = "the empty icon"},
    SQUARE(kSquareIcon, Kind::Icon, ExecSquareIcon, "the icon of a square of a map"),
    {.id = kIconFile, .kind = Kind::Icon, .shape = Shape::Plain, .fn = AsAny(ExecReadIcon),
     .meaning = "an icon read from the input file"},
    {.id = kIconFile, .kind = Kind::Command, .shape = Shape::Operand, .fn = AsAny(ExecWriteIcon), .operands = kIcon,
     .meaning = "write the icon to the output file as an icon file"},
    SQUARE(kSquareNumber1, Kind::Number, ExecNumberField<1>, "number field 1 of a square"),
    SQUARE(kSquareNumber2, Kind::Number, ExecNumberField<2>, "number field 2 of a square"),
    SQUARE(kSquareNumber3, Kind::Number, ExecNumberField<3>, "number field 3 of a square"),
    SQUARE(kSquareFlag1, Kind::Logical, ExecFlag<1>, "flag 1 of a square"),
    SQUARE(kSquareFlag2, Kind::Logical, ExecFlag<2>, "flag 2 of a square"),
    SQUARE(kSquareFlag3, Kind::Logical, ExecFlag<3>, "flag 3 of a square"),
    SQUARE(kSquareFlag4, Kind::Logical, ExecFlag<4>, "flag 4 of a square"),
    SQUARE(kSquareFlag5, Kind::Logical, ExecFlag<5>, "flag 5 of a square"),
    {.id = kNewMap, .kind = Kind::Map, .shape = Shape::Positional, .fn = AsAny(ExecNewMap), .operands = kXY,
     .meaning = "a new map of the first icon"},
    {.id = kCopyMapRect, .kind = Kind::Map, .shape = Shape::Positional, .fn = AsAny(ExecCopyRect), .operands = kCopy,
     .meaning = "a copy of a map with a rectangle of another's squares"},
    {.id = kMapWidth, .kind = Kind::Number, .shape = Shape::Custom, .fn = AsAny(ExecMapWidth),
     .compile = CompileMapMeasure, .meaning = "width of a map, or of the playing field"},
    {.id = kMapHeight, .kind = Kind::Number, .shape = Shape::Custom, .fn = AsAny(ExecMapHeight),
     .compile = CompileMapMeasure, .meaning = "height of a map, or of the playing field"},
};

}  // namespace

void RegisterIconMapElements() { RegisterElements(kIconMapElements); }

}  // namespace tobik
