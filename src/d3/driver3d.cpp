/*
 * Keeps the table through which the scene calls the current driver, and fills it with do-nothing
 * functions while none is open. Callers can therefore call a slot without testing for null.
 * ResetDriverTable puts table, capabilities and key back together, so that no value of a closed
 * driver stays behind.
 */
#include "d3/driver3d.h"

namespace tobik {

namespace {

void Nothing() {}
void NoObject(Object3D&) {}
void NoFlag(bool) {}
void NoMode(int32_t) {}
void NoFilter(bool, bool) {}
void NoLight(int32_t, Light&) {}
void NoMaterial(Material&) {}
void NoTexture(TextureEntry&) {}
// False tells the caller that no texture was set.
bool NoTextureSet(TextureEntry&) { return false; }
int64_t NoMemory() { return 0; }

// A slot left out here would be null and crash its first caller; initialisers must follow the
// declaration order.
constexpr Driver3D kClosed = {
    .Close = Nothing,
    .Resize = Nothing,
    .Move = Nothing,
    .Present = Nothing,
    .ClearView = Nothing,
    .SetProjection = Nothing,
    .BeginFrame = Nothing,
    .SetView = Nothing,
    .EndFrame = Nothing,
    .DrawObject = NoObject,
    .ReleaseMesh = NoObject,
    .SetFillMode = NoFlag,
    .SetLighting = NoFlag,
    .SetShading = NoFlag,
    .SetCulling = NoMode,
    .SetMagFilter = NoFlag,
    .SetMinFilter = NoFilter,
    .SetLight = NoLight,
    .SetMaterial = NoMaterial,
    .DropTexture = NoTexture,
    .SetTexture = NoTextureSet,
    .EnableTexture = Nothing,
    .DisableTexture = Nothing,
    .DropMaterial = NoMaterial,
    .DropLight = NoLight,
    .SetAmbient = Nothing,
    .FreeTextureMemory = NoMemory,
    .SetFog = Nothing,
    .InitRenderStates = Nothing,
    .SetBlend = NoObject,
    .SetAlphaTest = NoObject,
    .SetTextureWrap = NoObject,
    .Repaint = Nothing,
};

}  // namespace

Driver3D Driver = kClosed;
DriverCaps Caps;
int32_t DriverKey = 0;

void ResetDriverTable() {
  Driver = kClosed;
  Caps = DriverCaps();
  DriverKey = 0;
}

}  // namespace tobik
