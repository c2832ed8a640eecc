// Terrain sizes under the driver's terrain texels, and the grid a
// terrain keeps for the height lookup.
#include <gtest/gtest.h>

#include <cstring>

#include "d3/driver3d.h"
#include "d3/objects.h"
#include "d3/terrain.h"
#include "graphics/map_value.h"
#include "test_support.h"

namespace tobik {
namespace {

class SceneTerrain : public test::ModuleTest {
 protected:
  void TearDown() override {
    Caps = DriverCaps();
    test::ModuleTest::TearDown();
  }
};

TEST_F(SceneTerrain, SizesFollowTheDriversTexels) {
  struct Case {
    int32_t texels, w, h, wantW, wantH;
  } cases[] = {
      {65536, 128, 128, 128, 128},  // four vertices a cell: exactly the limit
      {65536, 200, 100, 128, 100},  // cut to the first 128 columns
      {65536, 16384, 1, 16384, 1},
      {65536, 16385, 1, 128, 1},
      {2048, 100, 100, 22, 23},
      {100, 100, 100, 22, 23},  // below 2048 counts as 2048
      // Above what 16-bit faces reach counts as 65536.
      {1 << 20, 300, 300, 128, 128},
      {65536, 0, -5, 1, 1},
  };
  for (const Case& c : cases) {
    Caps.maxTerrainTexels = c.texels;
    int32_t w = c.w, h = c.h;
    LimitTerrainSize(w, h);
    EXPECT_EQ(w, c.wantW) << c.texels << " " << c.w << "x" << c.h;
    EXPECT_EQ(h, c.wantH) << c.texels << " " << c.w << "x" << c.h;
  }
}

TEST_F(SceneTerrain, MapTerrainKeepsItsLimitedGrid) {
  Caps.maxTerrainTexels = 2048;
  Map map = Map::New(40, 30);
  for (int32_t y = 0; y < 30; ++y)
    for (int32_t x = 0; x < 40; ++x) map.MutableSquare(x, y).parameter = uint32_t(x + 40 * y);
  int32_t id = MakeTerrainFromMap(map);
  const Object3D& o = Objects.objects[id];
  ASSERT_TRUE(o.terrain);
  EXPECT_EQ(o.terrainWidth, 22);
  EXPECT_EQ(o.terrainDepth, 23);
  EXPECT_EQ(o.vertexCount, 22 * 23 * 4);
  EXPECT_EQ(CurrentTerrain, id);
  // Stored row 1 is grid row 0, its 23rd value the row's first again;
  // stored row 0 is the last grid row (22).
  const float* s = o.heights;
  EXPECT_FLOAT_EQ(s[23 + 5], 0.005f);
  EXPECT_FLOAT_EQ(s[23 + 22], 0.0f);
  EXPECT_FLOAT_EQ(s[3], float((3 + 40 * 22) * 0.001));
  EXPECT_FLOAT_EQ(s[22 * 23 + 22], float(40 * 21 * 0.001));
}

}  // namespace
}  // namespace tobik
