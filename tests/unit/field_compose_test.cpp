// Composing only the dirty squares of the field: after each tick of moves,
// shows and hides, the composite must be what the composing rules give
// for the whole field. Sprites of every size, some over many squares, some
// reaching off the field; see-through icons and sprites with shadow pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "engine/value_kind_table.h"
#include "field/field_render.h"
#include "field/field_state.h"
#include "field/sprites.h"
#include "graphics/icon.h"
#include "graphics/map_value.h"
#include "graphics/palette.h"
#include "graphics/picture.h"
#include "graphics/sprite.h"
#include "test_support.h"

namespace tobik {
namespace {

constexpr int32_t kWide = 12, kHigh = 9;

void Load() {
  ProgramBytes = test::Assemble("main\n  code\n    return\n");
  std::string error;
  ASSERT_TRUE(PrepareProgram(error)) << error;
  BuildPaletteTables();
  ResetSprites();
  Clip = SpriteClip();
  for (int32_t i = 0; i < SpriteCount(); ++i) SetSpriteVisible(i, false);
}

// Clear, shadow and colour pixels in runs; `kind` 0 opaque, 1 see-through.
void Paint(std::mt19937& random, uint8_t* p, int64_t n, int kind) {
  for (int64_t k = 0; k < n;) {
    int64_t run = 1 + random() % 24;
    int what = kind == 0 ? 2 : int(random() % 3);
    for (; run > 0 && k < n; --run, ++k)
      p[k] = what == 0 ? kTransparentIndex : what == 1 ? kShadowIndex : uint8_t(2 + random() % 200);
  }
}

void NewField(std::mt19937& random) {
  Map map = Map::New(kWide, kHigh);
  for (int32_t y = 0; y < kHigh; ++y)
    for (int32_t x = 0; x < kWide; ++x) {
      Icon icon = Icon::New();
      Paint(random, icon.MutablePixels(), 32 * 32, int(random() % 2));
      map.MutableSquare(x, y).icon = icon;
    }
  ValueKindTable<Map, Kind::Map>::values[0] = map;
  FieldMapChanged();
  for (size_t k = 0; k < size_t(Field.width) * size_t(Field.height); ++k) FieldBackground()[k] = uint8_t(2 + random() % 200);
}

int32_t NewSprite(std::mt19937& random, int32_t level) {
  // From a speck to more than the 16 squares a sprite is listed under.
  static const int32_t sizes[][2] = {{8, 8}, {32, 32}, {40, 40}, {100, 70}, {200, 150}, {384, 40}};
  const int32_t* size = sizes[random() % 6];
  Sprite look = Sprite::New(1, 1);
  SpriteData& d = look.Mutable();
  d.level = level;
  d.steps = 0;  // moves arrive at once
  d.pictures[0] = Picture::New(size[0], size[1]);
  Paint(random, d.pictures[0].MutablePixels(), int64_t(size[0]) * size[1], 1);
  SpriteTable::values.Append(SpriteState(look));
  return SpriteCount() - 1;
}

// Anywhere on the field or reaching off it. No two sprites are ever at the
// same height (the fraction is below a pixel), so that the order of
// drawing follows from the rules alone.
void Place(std::mt19937& random, int32_t i, int32_t tick) {
  double x = (int32_t(random() % (kWide * 32 + 120)) - 80) / 32.0;
  double y = (int32_t(random() % (kHigh * 32 + 120)) - 80) / 32.0 + (tick * 64 + i) * 1e-7;
  MoveSprite(i, x, y);
}

void BlendPixel(uint8_t& at, uint8_t p) {
  if (p == kShadowIndex) at = ShadowTable[at];
  else if (p != kTransparentIndex) at = p;
}

// The whole field by the rules: the background, sprites under the icons,
// the icons, sprites over them; lower levels first, and within a level
// the sprite higher up first.
std::vector<uint8_t> Expected() {
  const FieldState& f = Field;
  std::vector<uint8_t> out(FieldBackground(), FieldBackground() + int64_t(f.width) * f.height);
  std::vector<int32_t> order = Sprites.visible;
  std::sort(order.begin(), order.end(), [](int32_t a, int32_t b) {
    const SpriteState &p = SpriteAt(a), &q = SpriteAt(b);
    if (p.look.Data().level != q.look.Data().level) return p.look.Data().level < q.look.Data().level;
    return p.currentY > q.currentY;
  });
  auto draw = [&](int32_t i) {
    const SpriteState& s = SpriteAt(i);
    const Picture& pic = s.look.Data().pictures[0];
    for (int32_t y = 0; y < pic.Height(); ++y)
      for (int32_t x = 0; x < pic.Width(); ++x) {
        int32_t fx = s.pixelX + x, fy = s.pixelY + y;
        if (fx >= 0 && fx < f.width && fy >= 0 && fy < f.height)
          BlendPixel(out[size_t(fy) * size_t(f.width) + size_t(fx)], pic.Pixels()[y * pic.Width() + x]);
      }
  };
  for (int32_t i : order)
    if (SpriteAt(i).look.Data().level < 0) draw(i);
  Map map = FieldMap();
  for (int32_t y = 0; y < f.height; ++y)
    for (int32_t x = 0; x < f.width; ++x)
      BlendPixel(out[size_t(y) * size_t(f.width) + size_t(x)],
                 map.Square(x / 32, y / 32).icon.Pixels()[y % 32 * 32 + x % 32]);
  for (int32_t i : order)
    if (SpriteAt(i).look.Data().level >= 0) draw(i);
  return out;
}

std::vector<uint8_t> Composite() {
  return std::vector<uint8_t>(FieldComposite(), FieldComposite() + int64_t(Field.width) * Field.height);
}

TEST(FieldCompose, TicksComposeWhatTheRulesGiveForTheWholeField) {
  Load();
  std::mt19937 random(11);
  NewField(random);
  std::vector<int32_t> sprites;
  for (int k = 0; k < 40; ++k) sprites.push_back(NewSprite(random, int32_t(random() % 5) - 2));
  for (int32_t i : sprites) {
    Place(random, i, 0);
    SetSpriteVisible(i, true);
  }
  ComposeDirty();
  ASSERT_EQ(Composite(), Expected());
  for (int32_t tick = 1; tick <= 150; ++tick) {
    // A few sprites move, now and then one hides or shows, or a square's
    // icon changes.
    for (int n = int(random() % 5); n >= 0; --n) {
      int32_t i = sprites[random() % sprites.size()];
      if (random() % 6 == 0) SetSpriteVisible(i, !SpriteAt(i).visible);
      else Place(random, i, tick);
    }
    if (random() % 4 == 0) {
      int32_t x = int32_t(random() % kWide), y = int32_t(random() % kHigh);
      Icon icon = Icon::New();
      Paint(random, icon.MutablePixels(), 32 * 32, int(random() % 2));
      ValueKindTable<Map, Kind::Map>::values[0].MutableSquare(x, y).icon = icon;
      MarkSquaresDirty(x, y, x, y);
    }
    ComposeDirty();
    ASSERT_EQ(Composite(), Expected()) << "tick " << tick;
  }
}

// Of two sprites of one level at one height, the one made visible first is
// in front, whichever of them covers many squares.
TEST(FieldCompose, OfTwoEqualSpritesTheFirstIsInFront) {
  for (bool wideFirst : {false, true}) {
    Load();
    std::mt19937 random(5);
    NewField(random);
    auto make = [](int32_t w, int32_t h, uint8_t colour) {
      Sprite look = Sprite::New(1, 1);
      SpriteData& d = look.Mutable();
      d.level = 2;
      d.steps = 0;
      d.pictures[0] = Picture::New(w, h);
      std::fill_n(d.pictures[0].MutablePixels(), w * h, colour);
      SpriteTable::values.Append(SpriteState(look));
      return SpriteCount() - 1;
    };
    // Both over the top right square, the first one composed, and at one
    // height; the narrow one is listed under its squares.
    int32_t wide = make(200, 150, 30), narrow = make(32, 150, 40);
    MoveSprite(wide, kWide - 6.0, kHigh - 5.0);
    MoveSprite(narrow, kWide - 1.0, kHigh - 5.0);
    ComposeDirty();  // the moves queued them, hidden
    SetSpriteVisible(wideFirst ? wide : narrow, true);
    SetSpriteVisible(wideFirst ? narrow : wide, true);
    MarkAllDirty();
    ComposeDirty();
    uint8_t front = FieldComposite()[size_t(kHigh * 32 - 16) * size_t(Field.width) + size_t(kWide * 32 - 16)];
    EXPECT_EQ(front, wideFirst ? 30 : 40) << (wideFirst ? "wide first" : "narrow first");
  }
}

}  // namespace
}  // namespace tobik
