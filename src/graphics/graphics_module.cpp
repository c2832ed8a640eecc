#include "graphics/graphics_module.h"

#include "engine/element_ids.h"
#include "engine/loader.h"
#include "engine/value_kind_table.h"
#include "graphics/icon.h"
#include "graphics/map_value.h"
#include "graphics/palette.h"
#include "graphics/picture.h"

namespace tobik {

void RegisterColourElements();
void RegisterIconMapElements();
void RegisterPictureElements();

namespace {

using IconTable = ValueKindTable<Icon, Kind::Icon>;
using MapTable = ValueKindTable<Map, Kind::Map>;
using PictureTable = ValueKindTable<Picture, Kind::Picture>;

// Stored icons, still compressed; at least one icon.
void LoadIcons(const ProgramImage& image) {
  for (uint32_t record : image.records[kSecPicture]) IconTable::values.Append(Icon::FromRecord(image.At(record)));
  if (IconTable::values.Count() == 0) IconTable::values.Append(Icon());
}

// Maps of the icon table's icons (the empty icon for indexes outside it);
// at least one map, of 15 x 10 squares of the first icon.
void LoadMaps(const ProgramImage& image) {
  const auto& icons = IconTable::values;
  for (uint32_t at : image.records[kSecMap]) {
    const uint8_t* record = image.At(at);
    int32_t width = int32_t(ReadU32(record)), height = int32_t(ReadU32(record + 4));
    Map m = Map::New(width, height);
    const uint8_t* square = record + 8;
    for (int32_t y = 0; y < height; ++y)
      for (int32_t x = 0; x < width; ++x, square += 8) {
        uint32_t icon = ReadU32(square);
        MapSquare& s = m.MutableSquare(x, y);
        s.icon = icon < uint32_t(icons.Count()) ? icons[int32_t(icon)] : Icon();
        s.parameter = ReadU32(square + 4);
      }
    MapTable::values.Append(m);
  }
  if (MapTable::values.Count() == 0) {
    Map m = Map::New(15, 10);
    for (int32_t y = 0; y < 10; ++y)
      for (int32_t x = 0; x < 15; ++x) m.MutableSquare(x, y).icon = icons[0];
    MapTable::values.Append(m);
  }
}

// Stored pictures, still compressed.
void LoadPictures(const ProgramImage& image) {
  for (uint32_t record : image.records[kSecBackgrnd]) PictureTable::values.Append(Picture::FromRecord(image.At(record)));
}

}  // namespace

void RegisterGraphicsModule() {
  BuildPaletteTables();
  IconTable::Register(kIconSame);
  MapTable::Register(kMapSame);
  SetSectionLoader(kSecPicture, LoadIcons);
  SetSectionLoader(kSecMap, LoadMaps);
  PictureTable::Register(kPictureSame);
  SetSectionLoader(kSecBackgrnd, LoadPictures);
  RegisterPictureElements();
  RegisterColourElements();
  RegisterIconMapElements();
}

}  // namespace tobik
