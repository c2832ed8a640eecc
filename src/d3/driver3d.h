// The driver table of the 3D view: the operations every driver provides,
// in slot order, and the capabilities a driver states when it opens. While
// no driver is open the table holds the defaults (nothing happens), so the
// scene's data can be built and changed headless.
#pragma once
#include <cstdint>

namespace tobik {

struct Object3D;
struct Material;
struct TextureEntry;
struct Light;

struct Driver3D {
  void (*Close)();
  void (*Resize)();
  void (*Move)();
  void (*Present)();
  void (*ClearView)();
  void (*SetProjection)();
  void (*BeginFrame)();
  void (*SetView)();
  void (*EndFrame)();
  void (*DrawObject)(Object3D& object);
  void (*ReleaseMesh)(Object3D& object);  // drop the driver copy, clear its handles
  void (*SetFillMode)(bool solid);
  void (*SetLighting)(bool on);
  void (*SetShading)(bool smooth);
  void (*SetCulling)(int32_t mode);
  void (*SetMagFilter)(bool linear);
  void (*SetMinFilter)(bool linear, bool mipmap);
  void (*SetLight)(int32_t index, Light& light);
  void (*SetMaterial)(Material& material);
  void (*DropTexture)(TextureEntry& entry);
  bool (*SetTexture)(TextureEntry& entry);
  void (*EnableTexture)();
  void (*DisableTexture)();
  void (*DropMaterial)(Material& material);
  void (*DropLight)(int32_t index, Light& light);
  void (*SetAmbient)();
  int64_t (*FreeTextureMemory)();
  void (*SetFog)();
  void (*InitRenderStates)();
  void (*SetBlend)(Object3D& object);
  void (*SetAlphaTest)(Object3D& object);
  void (*SetTextureWrap)(Object3D& object);
  void (*Repaint)();
};
extern Driver3D Driver;
// Puts the defaults back (a driver closed).
void ResetDriverTable();

struct DriverCaps {
  int32_t maxTextureWidth = 32768;
  int32_t maxTextureHeight = 32768;
  int32_t maxAspect = 0;
  bool powerOfTwo = true;
  bool square = false;
  int32_t maxTerrainTexels = 65536;
};
extern DriverCaps Caps;
// driver type * 100 + device number of the open driver; 0 while closed.
// Texture images are made for one key.
extern int32_t DriverKey;

}  // namespace tobik
