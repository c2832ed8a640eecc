// Texture images under the driver's capabilities, and the life of texture
// entries with the pictures that hold them.
#include <gtest/gtest.h>

#include <cstring>

#include "d3/driver3d.h"
#include "d3/objects.h"
#include "d3/surfaces.h"
#include "graphics/palette.h"
#include "graphics/picture.h"
#include "test_support.h"

namespace tobik {
namespace {

class SceneTextures : public test::ModuleTest {};

Picture Filled(int32_t w, int32_t h, uint8_t index) {
  Picture p = Picture::New(w, h);
  std::memset(p.MutablePixels(), index, size_t(w) * size_t(h));
  return p;
}

TEST_F(SceneTextures, SizesFollowTheCapabilities) {
  struct Case {
    int32_t w, h;
    double reduction;
    bool powerOfTwo, square;
    int32_t maxW, maxH;
    int32_t wantW, wantH, wantLevels;
  } cases[] = {
      {100, 60, 1, true, false, 32768, 32768, 128, 64, 8},
      {64, 64, 4, true, false, 32768, 32768, 16, 16, 5},
      {100, 60, 1, false, false, 32768, 32768, 100, 60, 7},
      {100, 60, 1, false, true, 32768, 32768, 80, 80, 7},
      {100, 60, 1, true, true, 32768, 32768, 64, 64, 7},
      {300, 20, 1, true, false, 128, 32768, 128, 16, 8},
      {5, 3, 1000, true, false, 32768, 32768, 1, 1, 1},
      // The first level stays within 2^24 texels whatever the driver allows.
      {8192, 4096, 1, false, false, 32768, 32768, 4096, 4096, 13},
  };
  for (const Case& c : cases) {
    ResetDriverTable();
    Caps.powerOfTwo = c.powerOfTwo, Caps.square = c.square;
    Caps.maxTextureWidth = c.maxW, Caps.maxTextureHeight = c.maxH;
    Scene.reduction = c.reduction;
    int32_t t = AddTexture(Filled(c.w, c.h, kWhiteIndex));
    const TextureImage* image = TextureImageOf(t);
    ASSERT_NE(image, nullptr);
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " reduction " << c.reduction);
    EXPECT_EQ(image->width, c.wantW);
    EXPECT_EQ(image->height, c.wantH);
    EXPECT_EQ(image->levels, c.wantLevels);
    EXPECT_EQ(image->pixels[0], 0xFFFFFFFFu);
    ReleaseTexture(t);
  }
}

TEST_F(SceneTextures, AnImageIsMadeAgainOnlyForASmallerSize) {
  Picture p = Filled(100, 60, kBlackIndex);
  int32_t t = AddTexture(p);
  Caps.maxTextureWidth = 32;
  EXPECT_EQ(TextureImageOf(t)->width, 32);
  // Another driver that allows more keeps the image; one that allows less
  // makes it again.
  DriverKey = 801;
  Caps.maxTextureWidth = 32768;
  EXPECT_EQ(TextureImageOf(t)->width, 32);
  EXPECT_EQ(TextureImageOf(t)->height, 64);
  DriverKey = 104;
  Caps.maxTextureWidth = 16;
  EXPECT_EQ(TextureImageOf(t)->width, 16);
  EXPECT_EQ(TextureImageOf(t)->pixels[0], 0xFF000000u);
}

TEST_F(SceneTextures, EntriesLiveWhileObjectsOrThePictureHoldThem) {
  Picture p = Filled(8, 8, kTransparentIndex);
  int32_t t = AddTexture(p);
  EXPECT_EQ(AddTexture(p), t);  // a second object
  EXPECT_EQ(Textures.items[t].refCount, 3);
  ReleaseTexture(t);
  ReleaseTexture(t);  // no object left; the program still holds the picture
  EXPECT_EQ(Textures.items[t].refCount, 1);
  EXPECT_EQ(TextureImageOf(t)->pixels[0], 0u);  // transparent texels
  p = Picture();  // the last holder lets go: the entry is free
  EXPECT_EQ(Textures.items[t].refCount, 0);
  EXPECT_FALSE(IsTexture(t));
  // The free entry is taken first.
  Picture q = Filled(2, 2, kShadowIndex);
  EXPECT_EQ(AddTexture(q), t);
  EXPECT_EQ(TextureImageOf(t)->pixels[0], 0xFF000000u);  // shadow: opaque black
  // An object that lets go of a picture nobody else holds frees the entry.
  q = Picture();
  EXPECT_TRUE(IsTexture(t));
  ReleaseTexture(t);
  EXPECT_FALSE(IsTexture(t));
}

TEST_F(SceneTextures, CloningAndDeletingCountTheTexture) {
  Picture p = Filled(4, 4, kWhiteIndex);
  int32_t id = CreateObject();
  Objects.objects[id].texture = AddTexture(p);
  int32_t t = Objects.objects[id].texture;
  int32_t copy = CloneTree(id);
  EXPECT_EQ(Textures.items[t].refCount, 3);
  DeleteObject(id);
  DeleteObject(copy);
  EXPECT_EQ(Textures.items[t].refCount, 1);
  p = Picture();
  EXPECT_FALSE(IsTexture(t));
}

}  // namespace
}  // namespace tobik
