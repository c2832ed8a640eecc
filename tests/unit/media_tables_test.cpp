/*
 * Assembles small programs, prepares them and looks at the icon, map and sprite tables that
 * result. The tables are static, and the exact counts hold only because each Load replaces what
 * the previous one left.
 */
#include <gtest/gtest.h>

#include "engine/value_kind_table.h"
#include "graphics/icon.h"
#include "graphics/map_value.h"
#include "graphics/sprite_state.h"
#include "test_support.h"

namespace tobik {
namespace {

using Icons = ValueKindTable<Icon, Kind::Icon>;
using Maps = ValueKindTable<Map, Kind::Map>;
using Sprites = ValueKindTable<Sprite, Kind::Sprite, SpriteState>;

void Load(const std::string& text) {
  // PrepareProgram takes no program argument, so ProgramBytes must be set first. ASSERT_TRUE
  // returns from the function it stands in, which is why this helper returns void.
  ProgramBytes = test::Assemble(text);
  std::string error;
  ASSERT_TRUE(PrepareProgram(error)) << error;
}

TEST(MediaTables, AProgramWithoutMediaHasTheMinimum) {
  Load("main\n  code\n    return\n");
  ASSERT_EQ(Icons::values.Count(), 1);
  EXPECT_TRUE(Icons::values[0].IsEmpty());
  ASSERT_EQ(Maps::values.Count(), 1);
  EXPECT_EQ(Maps::values[0].Width(), 15);
  EXPECT_EQ(Maps::values[0].Height(), 10);
  // Squares count from 0, so (14, 9) is the last of 15 x 10. It shares the record of icon 0.
  EXPECT_EQ(Maps::values[0].Square(14, 9).icon.Record(), Icons::values[0].Record());
  ASSERT_EQ(Sprites::values.Count(), 2);
  EXPECT_TRUE(Sprites::values[0].look.IsEmpty());
  EXPECT_TRUE(Sprites::values[1].look.IsEmpty());
  EXPECT_EQ(Sprites::values[0].visible, 1);
  EXPECT_EQ(Sprites::values[1].visible, 0);
  EXPECT_EQ(Sprites::values[1].pendingPhase, -1);
  EXPECT_EQ(Sprites::values[1].indicatorValue, -1);
}

TEST(MediaTables, StandardSpritesAreAddedUpToTwo) {
  // A sprite as its record: 2 phases, 3 directions, rest 9 (limited to 2),
  // 4 x 2 pixels, delay 110, level -5, steps 8.5, six empty blocks.
  const std::string record =
      "AgAAAAMAAAAJAAAABAACAG4AAAD7////AAAAAAAAIUAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA=";
  struct Case {
    int declared;
    int count;
  };
  // One declared sprite is topped up to two with an empty one; three stay three.
  for (Case c : {Case{1, 2}, Case{3, 3}}) {
    std::string text = "global\n";
    for (int i = 0; i < c.declared; ++i) text += "  sprite s" + std::to_string(i) + " = bytes \"" + record + "\"\n";
    Load(text + "main\n  code\n    return\n");
    ASSERT_EQ(Sprites::values.Count(), c.count) << c.declared;
    const SpriteData& d = Sprites::values[0].look.Data();
    EXPECT_EQ(d.phases, 2);
    EXPECT_EQ(d.directions, 3);
    EXPECT_EQ(d.restPhases, 2);
    EXPECT_EQ(d.delay, 110);
    EXPECT_EQ(d.level, -5);
    EXPECT_EQ(d.steps, 8.5);
    // Phase 1 and direction 2 are the last of 2 and 3, counted from 0.
    EXPECT_EQ(Sprites::values[0].look.PictureAt(1, 2).Width(), 4);
    EXPECT_EQ(Sprites::values[c.count - 1].look.IsEmpty(), c.declared < c.count);
  }
}

}  // namespace
}  // namespace tobik
