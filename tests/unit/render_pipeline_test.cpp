// The frame of the 3D view: the projection's near and far rules, the
// re-send schedule, the render-state caches and the drawing order, seen
// through the calls the open driver receives (the OpenGL renderer on the
// software rasteriser, each call also written down here).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "d3/driver3d.h"
#include "d3/objects.h"
#include "d3/pipeline.h"
#include "d3/shapes.h"
#include "d3/surfaces.h"
#include "field/field_state.h"
#include "graphics/picture.h"
#include "test_support.h"

namespace tobik {
namespace {

TEST(RenderProjection, NearAndFarRules) {
  struct Case {
    double front, back, aspect;
    bool openGl;
    double nearD, farD;
  } cases[] = {
      {1, 100, 0.75, true, 1, 100},
      {0, 100, 1, true, 1.0 / 128, 100},            // front 0: near 1/128
      {-5, 2, 1, false, 2, 5},                      // the smaller magnitude is near
      {10, 10, 2, true, 10, 10 + 1.0 / 128},        // far at least near + 1/128
      {1, 100, 0.75, false, 1, 100},
  };
  for (const Case& c : cases) {
    float m[16];
    BuildProjection(m, c.front, c.back, c.aspect, c.openGl);
    double n2 = c.openGl ? c.nearD / 2 : c.nearD / 4;
    EXPECT_FLOAT_EQ(m[0], float(c.nearD * (c.aspect + 1)));
    EXPECT_FLOAT_EQ(m[5], float(c.nearD * (1 / c.aspect + 1)));
    EXPECT_FLOAT_EQ(m[11], 1);
    EXPECT_FLOAT_EQ(m[10], float(c.farD / (c.farD - n2)));
    EXPECT_FLOAT_EQ(m[14], float(-n2 * c.farD / (c.farD - n2)));
    for (int i : {1, 2, 3, 4, 6, 7, 8, 9, 12, 13, 15}) EXPECT_EQ(m[i], 0) << i;
  }
}

std::vector<std::string> calls;
Driver3D real;

class RenderPipeline : public test::ModuleTest {
 protected:
  void SetUp() override {
    test::ModuleTest::SetUp();
    Field.width = 128, Field.height = 96;
    Field.scale = 1, Field.shownWidth = 128, Field.shownHeight = 96;
    ChooseDriver(2, 1);
    if (!Pipe.open) GTEST_SKIP() << "no GL here";
    real = Driver;
    Driver.SetFillMode = [](bool on) { calls.push_back("fill"), real.SetFillMode(on); };
    Driver.SetLighting = [](bool on) { calls.push_back("lighting"), real.SetLighting(on); };
    Driver.SetShading = [](bool on) { calls.push_back("shading"), real.SetShading(on); };
    Driver.SetCulling = [](int32_t mode) { calls.push_back("culling"), real.SetCulling(mode); };
    Driver.SetTexture = [](TextureEntry& e) { return calls.push_back("texture"), real.SetTexture(e); };
    Driver.InitRenderStates = [] { calls.push_back("init"), real.InitRenderStates(); };
    Driver.DrawObject = [](Object3D& o) {
      calls.push_back("draw " + std::to_string(&o - Objects.objects)), real.DrawObject(o);
    };
    calls.clear();
  }
  void TearDown() override {
    Close3D();
    test::ModuleTest::TearDown();
  }
  static int Count(const std::string& name) {
    int n = 0;
    for (const std::string& c : calls) n += c == name;
    return n;
  }
  static std::vector<std::string> Draws() {
    std::vector<std::string> out;
    for (const std::string& c : calls)
      if (c.rfind("draw ", 0) == 0) out.push_back(c);
    return out;
  }
  static Picture Filled(uint8_t index) {
    Picture p = Picture::New(8, 8);
    std::memset(p.MutablePixels(), index, 64);
    return p;
  }
};

TEST_F(RenderPipeline, ResendsInFrames0_2_5_10_19) {
  std::vector<int> frames;
  for (int f = 0; f < 40; ++f) {
    calls.clear();
    RenderFrame();
    if (Count("init")) frames.push_back(f);
  }
  EXPECT_EQ(frames, (std::vector<int>{0, 2, 5, 10, 19, 36}));
}

TEST_F(RenderPipeline, StatesAreSentWhenTheyChangeOrATextureForcesThem) {
  int32_t a = MakeWall(), b = MakeWall();
  RenderFrame();  // frame 0 sends everything
  calls.clear();
  RenderFrame();  // frame 1: no re-send is due
  EXPECT_EQ(Count("fill") + Count("lighting") + Count("shading") + Count("culling"), 0);
  EXPECT_EQ(Count("draw " + std::to_string(a)) + Count("draw " + std::to_string(b)), 2);
  // A different culling on the second wall: sent for it and again for the first.
  Objects.objects[b].culling = 2;
  calls.clear();
  RenderFrame();  // frame 2 re-sends anyway
  calls.clear();
  RenderFrame();
  RenderFrame();
  EXPECT_EQ(Count("culling"), 4);
  EXPECT_EQ(Count("fill"), 0);
  // Two textures: each upload sends the states again; one shared texture
  // is made current once.
  Objects.objects[b].culling = 1;
  Objects.objects[a].texture = AddTexture(Filled(3));
  Objects.objects[b].texture = AddTexture(Filled(4));
  for (int f = 0; f < 3; ++f) RenderFrame();  // past frame 5's re-send
  calls.clear();
  RenderFrame();
  EXPECT_EQ(Count("texture"), 2);
  EXPECT_EQ(Count("fill"), 2);
  ReleaseTexture(Objects.objects[b].texture);
  Objects.objects[b].texture = Objects.objects[a].texture;
  Textures.items[Objects.objects[a].texture].refCount++;
  RenderFrame();
  RenderFrame();  // frame 10 re-sends
  calls.clear();
  RenderFrame();
  EXPECT_EQ(Count("texture"), 0);
  EXPECT_EQ(Count("fill"), 0);
}

TEST_F(RenderPipeline, OpaqueFirstThenTransparentFarToNear) {
  auto at = [](int32_t id, double z) { SetTranslation(Objects.objects[id], 2, z); };
  int32_t nearGlass = MakeWall(), solid = MakeWall(), farGlass = MakeWall();
  at(nearGlass, 1), at(solid, 5), at(farGlass, 3);
  Objects.objects[nearGlass].sorted = Objects.objects[farGlass].sorted = 1;
  // An invisible group hides its visible child; a mesh without texture
  // coordinates is not drawn.
  int32_t group = CreateObject();
  int32_t hidden = MakeWall();
  CurrentObject = group;
  Link(group, hidden);
  Objects.objects[group].visible = 0;
  const float positions[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
  const uint16_t faces[3] = {0, 1, 2};
  int32_t bare = CreateMesh(3, positions, 1, faces);
  const float normals[9] = {0, 0, -1, 0, 0, -1, 0, 0, -1};
  SetNormals(bare, normals);
  RenderFrame();
  auto draw = [](int32_t id) { return "draw " + std::to_string(id); };
  EXPECT_EQ(Draws(), (std::vector<std::string>{draw(solid), draw(farGlass), draw(nearGlass)}));
}

TEST_F(RenderPipeline, DeviceTwoLeavesOpenGlClosed) {
  ChooseDriver(1, 2);
  EXPECT_FALSE(Pipe.open);
  EXPECT_EQ(Pipe.type, 0);
  EXPECT_EQ(Driver.FreeTextureMemory(), 0);
  ChooseDriver(0, 0);
  EXPECT_EQ(Pipe.type, 8);
  EXPECT_EQ(Pipe.device, 1);
}

}  // namespace
}  // namespace tobik
