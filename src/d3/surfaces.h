// What objects refer to by index: materials, textures made from pictures
// and lights, and the scene-wide settings (background, ambient light, fog,
// switches for new shapes and for drawing).
#pragma once
#include <cstdint>

#include "graphics/picture.h"

namespace tobik {

struct Object3D;

// The first five fields are compared bit for bit when materials are added.
struct Material {
  float diffuse[4];  // red, green, blue, alpha
  float ambient[4];
  float specular[4];
  float emissive[4];
  float power;
  void* driverHandle[2];
};
constexpr int kMaterialWords = 17;

struct MaterialTable {
  Material* items = nullptr;
  int32_t count = 0, capacity = 0;
  int32_t selected = -1;
};
extern MaterialTable Materials;

int32_t AddMaterial(const Material& m);
void SelectMaterial(int32_t index);
void ReleaseMaterials();
// The object's material from its colour values (colour mode 2).
void BuildObjectMaterial(Object3D& o);

// Program colour numbers (red in the low byte) to floats and to the
// drivers' A8R8G8B8 with alpha 255.
void ColourToFloats(int32_t colour, float out[3]);
uint32_t ColourToPacked(int32_t colour);

struct TextureImage {
  uint32_t* pixels = nullptr;  // every level, level 0 first; rows reversed
  int32_t width = 0, height = 0, levels = 0;
  int32_t key = -1;  // the driver key it was made for
  double reduction = 1;  // 0 once made under a key
};

struct TextureEntry {
  int32_t refCount;  // 0: free
  Picture picture;   // holds one reference
  void* driverHandle[2];
};
struct TextureTable {
  TextureEntry* items = nullptr;
  int32_t count = 0, capacity = 0;
  int32_t selected = -1;
  bool enabled = false;
};
extern TextureTable Textures;

// The picture's entry (a new one with count 2, or one more count); the
// caller keeps its own picture reference.
int32_t AddTexture(const Picture& picture);
void ReleaseTexture(int32_t index);
bool SelectTexture(int32_t index);
void ReleaseTextures();
// The image of a used entry for the open driver, made when needed; null
// for an invalid index. Sizes follow the driver's capabilities.
const TextureImage* TextureImageOf(int32_t index);
// The picture of a used entry, or the empty picture.
Picture TexturePicture(int32_t index);
bool IsTexture(int32_t index);

struct Light {
  uint8_t used, changed, enabled;
  // The block drivers read.
  int32_t type;  // 1 point, 2 spot, 3 directional
  float diffuse[4], specular[4], ambient[4];
  float position[3], direction[3];
  float range, falloff;
  float attenuation[3];
  float inner, outer;
  // The values as set.
  int32_t owner;
  int32_t colour;
  double rangeValue;
  double attenuationValue[3];
  double innerValue, outerValue;
  void* driverHandle[2];
};
struct LightTable {
  Light* items = nullptr;
  int32_t count = 0, capacity = 0;
};
extern LightTable Lights;

int32_t CreateLight();
void FreeLight(int32_t index);
void UpdateLights();
void ResetLights();
// Diffuse, cone and attenuation of the block from the values as set.
void RecomputeLight(Light& l);
inline Light* LightAt(int32_t index) {
  return index >= 0 && index < Lights.count && Lights.items[index].used ? &Lights.items[index] : nullptr;
}

struct SceneSettings {
  int32_t backColour = 0;     // -1: the colour buffer is not cleared
  int32_t backPicture = -1;   // a texture entry
  int32_t ambientColour = 0x404040;
  float ambient[4] = {0.25f, 0.25f, 0.25f, 1};
  uint32_t ambientPacked = 0xFF404040;
  int32_t fogColour = -1;  // -1: fog off
  int32_t fogMode = 1;     // 0 linear, 1 exponential, 2 squared
  bool vertexFog = false;
  double fogStart = 0, fogEnd = 20, fogDensity = 0.1;
  double reduction = 1;  // texture size divisor, 1..1000
  double viewFront = 1, viewBack = 100;
  bool backChanged = true, ambientChanged = true, fogChanged = true, viewChanged = true;
  // Global switches of drawing.
  bool fill = true, lighting = true, smooth = true, minLinear = true, magLinear = true, mipmap = true;
  // For new shapes.
  int32_t splits = 4;
  bool upper = true, lower = true;
};
extern SceneSettings Scene;

// Texture coordinates, vertex colours or face colours from a projection
// of the current object (method 0, 1, 2; type 0 planar, 1 cylindrical,
// 2 spherical).
struct TextureMapping {
  int32_t method = 0, type = 0;
  double origin[3] = {0, 0, 0};
  double rotationZ = 0, rotationX = 0, rotationY = 0;
  double offsetU = -0.5, offsetV = -0.5;
  double scaleU = 1, scaleV = 1;
};
void MapTexture(Object3D& o, TextureMapping m);

// Per-vertex colours of an object drawn without lighting.
void MakeUnlitColours(Object3D& o);

}  // namespace tobik
