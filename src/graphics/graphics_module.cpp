#include "graphics/graphics_module.h"

#include <algorithm>
#include <cmath>

#include "engine/element_ids.h"
#include "engine/loader.h"
#include "engine/value_kind_table.h"
#include "graphics/icon.h"
#include "graphics/map_value.h"
#include "graphics/palette.h"
#include "graphics/picture.h"
#include "graphics/sprite_state.h"

namespace tobik {

void RegisterColourElements();
void RegisterIconMapElements();
void RegisterPictureElements();
void RegisterSpriteElements();

namespace {

using IconTable = ValueKindTable<Icon, Kind::Icon>;
using MapTable = ValueKindTable<Map, Kind::Map>;
using PictureTable = ValueKindTable<Picture, Kind::Picture>;
using SpriteTable = ValueKindTable<Sprite, Kind::Sprite, SpriteState>;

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

// Stored sprites, their pictures still compressed; at least the two
// standard sprites, the first visible.
void LoadSprites(const ProgramImage& image) {
  for (uint32_t at : image.records[kSecSprite]) {
    const uint8_t* r = image.At(at);
    int32_t phases = int32_t(ReadU32(r)), directions = int32_t(ReadU32(r + 4));
    int32_t stored = phases > 0 && directions > 0 ? phases * directions : 0;  // the reader checked the product
    Sprite sprite = Sprite::New(phases, directions);
    SpriteData& d = sprite.Mutable();
    d.restPhases = std::clamp(int32_t(ReadU32(r + 8)), 1, d.phases);
    int32_t width = ReadU16(r + 12), height = ReadU16(r + 14);
    // Delay and steps within the ranges sprite files allow; a step count
    // that is no number is the standard one.
    d.delay = std::clamp(int32_t(ReadU32(r + 16)), 0, kMaxSpriteDelay_ms);
    d.level = int32_t(ReadU32(r + 20));
    double steps = ReadF64(r + 24);
    d.steps = std::isnan(steps) ? kStandardSpriteSteps : std::clamp(steps, 0.0, kMaxSpriteSteps);
    const uint8_t* block = r + 32;
    for (int32_t i = 0; i < stored; ++i) {
      d.pictures[i] = Picture::FromBlock(width, height, block);
      block += 4 + ReadU32(block);
    }
    SpriteTable::values.Append(SpriteState(sprite));
  }
  while (SpriteTable::values.Count() < 2) SpriteTable::values.Append(SpriteState());
  SpriteTable::values[0].visible = 1;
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
  SpriteTable::Register(kSpriteSame);
  SetSectionLoader(kSecSprite, LoadSprites);
  RegisterSpriteElements();
  RegisterColourElements();
  RegisterIconMapElements();
}

void ResetGraphicsModule() {}

}  // namespace tobik
