// Every driver type on the one OpenGL renderer. The OpenGL types (1, 2)
// are drawn as they are; the DirectX family's types keep their own
// projection, depth range, blend factors, alpha comparison, vertex
// colours and fog rules on the same calls.
#include <cmath>
#include <vector>

#include "d3/driver3d.h"
#include "d3/objects.h"
#include "d3/pipeline.h"
#include "d3/surfaces.h"
#include "platform/platform_gl.h"
#include "platform/window.h"

namespace tobik {

namespace {

struct GlDriverState {
  int32_t type = 0, device = 0;
  bool openGl = false;
  int32_t lastBackColour = -2;
  bool fogAllowed = true;  // DirectX types switch fog off where they only have vertex fog
  bool tableFog = true;
};
GlDriverState D;
std::vector<float> colourScratch;

void Close() {
  PlatformGlClose();
  D = GlDriverState();
}

void Resize() {
  if (!PlatformGlOpen(Pipe.view.outWidth, Pipe.view.outHeight)) return;
  PlatformGlViewport(Pipe.view.outWidth, Pipe.view.outHeight);
  PlatformGlDepthZeroToOne(!D.openGl);
  // A new surface starts without the states of the old one.
  D.lastBackColour = -2;
}

void Move() {}

void Present() {
  PlatformGlSwap();
  int32_t w = 0, h = 0;
  const uint32_t* image = PlatformGlImage(w, h);
  PlatformRect where{Pipe.view.left, Pipe.view.top, Pipe.view.outWidth, Pipe.view.outHeight};
  if (image) PlatformPresentOverlay(image, w, h, where);
}

void ClearView() {
  if (Scene.backColour != D.lastBackColour) {
    D.lastBackColour = Scene.backColour;
    if (Scene.backColour >= 0) {
      uint32_t c = uint32_t(Scene.backColour);
      PlatformGlClearColour((c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF));
    }
  }
  PlatformGlClear(Scene.backPicture < 0 && Scene.backColour != -1);
}

void SetProjection() { PlatformGlLoadProjection(Pipe.projection); }
void Nothing() {}
void SetView() { PlatformGlLoadView(ViewMatrix); }

void DrawObject(Object3D& o) {
  bool lit = Scene.lighting && o.lighting;
  // OpenGL: the float colours of colour mode 0. DirectX: the packed
  // colours of colour mode 0, or of any mode while unlit.
  bool colours = D.openGl ? (o.floatColours && o.colourMode == 0)
                          : ((o.packedColours || o.floatColours) && (o.colourMode == 0 || !lit));
  const float* c = nullptr;
  if (colours && o.floatColours) {
    c = o.floatColours;
  } else if (colours) {
    colourScratch.resize(size_t(o.vertexCount) * 4);
    for (int32_t i = 0; i < o.vertexCount; ++i) {
      uint32_t p = o.packedColours[i];
      float* to = &colourScratch[size_t(i) * 4];
      to[0] = float(p >> 16 & 255) / 255, to[1] = float(p >> 8 & 255) / 255, to[2] = float(p & 255) / 255, to[3] = 1;
    }
    c = colourScratch.data();
  }
  GlMesh m{.view = ViewMatrix,
           .world = o.world,
           .vertexCount = o.vertexCount,
           .positions = o.positions,
           .normals = o.normals,
           .texCoords = o.texCoords,
           .colours = c,
           .faceCount = o.faceCount,
           .faces = o.faces,
           .arrays = D.type != 1};
  PlatformGlDraw(m);
}

void ReleaseMesh(Object3D& o) { o.driverHandle[0] = o.driverHandle[1] = nullptr; }
void SetFillMode(bool solid) { PlatformGlFill(solid); }
void SetLighting(bool on) { PlatformGlLighting(on); }
void SetShading(bool smooth) { PlatformGlShading(smooth); }
// Both families: 1 culls the counter-clockwise faces, 2 the clockwise ones.
void SetCulling(int32_t mode) { PlatformGlCulling(mode == 1 || mode == 2, mode == 1); }
void SetMagFilter(bool linear) { PlatformGlMagFilter(linear); }
void SetMinFilter(bool linear, bool mipmap) { PlatformGlMinFilter(linear, mipmap); }

void SetLight(int32_t index, Light& l) {
  GlLight g{};
  g.type = l.type;
  for (int k = 0; k < 4; ++k) g.diffuse[k] = l.diffuse[k], g.specular[k] = l.specular[k], g.ambient[k] = l.ambient[k];
  for (int k = 0; k < 3; ++k) g.position[k] = l.position[k], g.direction[k] = l.direction[k];
  for (int k = 0; k < 3; ++k) g.attenuation[k] = l.attenuation[k];
  g.cutoffDegrees = l.type == 2 ? float((l.inner + l.outer) / 4 * 180 / M_PI) : 180;
  if (g.cutoffDegrees > 90 && l.type == 2) g.cutoffDegrees = 90;  // GL's limit for a cone
  PlatformGlSetLight(index, g, l.changed, l.used && l.enabled);
}

void SetMaterial(Material& m) { PlatformGlSetMaterial(m.diffuse, m.ambient, m.specular, m.emissive, m.power); }

uint32_t NameOf(const TextureEntry& e) { return uint32_t(reinterpret_cast<uintptr_t>(e.driverHandle[0])); }

void DropTexture(TextureEntry& e) {
  PlatformGlDeleteTexture(NameOf(e));
  e.driverHandle[0] = nullptr;
}

bool SetTexture(TextureEntry& e) {
  uint32_t name = NameOf(e);
  if (!name) {
    int32_t index = int32_t(&e - Textures.items);
    const TextureImage* image = TextureImageOf(index);
    if (!image || !image->pixels) return false;
    name = PlatformGlNewTexture(image->pixels, image->width, image->height, image->levels);
    if (!name) return false;
    e.driverHandle[0] = reinterpret_cast<void*>(uintptr_t(name));
  }
  PlatformGlBindTexture(name);
  // Filters and wrap belong to the texture in GL: send them again.
  ForceRenderStates();
  States.wrap = -1;
  return true;
}

void EnableTexture() { PlatformGlTexturing(true); }
void DisableTexture() { PlatformGlTexturing(false); }
void NoMaterial(Material&) {}
void NoLight(int32_t, Light&) {}
void SetAmbient() { PlatformGlAmbient(Scene.ambient); }
int64_t FreeTextureMemory() { return 16777216; }

void SetFog() {
  GlFog f{};
  f.on = Scene.fogColour != -1 && D.fogAllowed;
  f.vertex = Scene.vertexFog || !D.tableFog;
  f.mode = Scene.fogMode;
  ColourToFloats(Scene.fogColour < 0 ? 0 : Scene.fogColour, f.colour);
  f.colour[3] = 1;
  f.start = float(Scene.fogStart), f.end = float(Scene.fogEnd), f.density = float(Scene.fogDensity);
  PlatformGlFog(f);
}

void InitRenderStates() {
  PlatformGlInitStates(Scene.minLinear);
  PlatformGlDepthZeroToOne(!D.openGl);
}

// OpenGL 1.0 takes source colours only as destination factors and the
// destination's only as source factors: those become the alpha factors.
void SetBlend(Object3D& o) {
  int32_t s = o.sourceBlend, d = o.destBlend;
  if (D.openGl) {
    if (s == 2 || s == 3) s += 2;
    if (d == 6 || d == 7) d += 2;
  }
  PlatformGlBlend(s, d, o.blending);
}

void SetAlphaTest(Object3D& o) {
  if (D.openGl) PlatformGlAlphaTest(o.alphaTest, float(o.alphaReference), false);
  else PlatformGlAlphaTest(o.alphaTest, float(o.alphaReferenceByte) / 255, true);
}

void SetTextureWrap(Object3D& o) { PlatformGlWrap(o.wrapU, o.wrapV); }
void Repaint() {}

constexpr Driver3D kGlDriver = {
    .Close = Close,
    .Resize = Resize,
    .Move = Move,
    .Present = Present,
    .ClearView = ClearView,
    .SetProjection = SetProjection,
    .BeginFrame = Nothing,
    .SetView = SetView,
    .EndFrame = PlatformGlFinishFrame,
    .DrawObject = DrawObject,
    .ReleaseMesh = ReleaseMesh,
    .SetFillMode = SetFillMode,
    .SetLighting = SetLighting,
    .SetShading = SetShading,
    .SetCulling = SetCulling,
    .SetMagFilter = SetMagFilter,
    .SetMinFilter = SetMinFilter,
    .SetLight = SetLight,
    .SetMaterial = SetMaterial,
    .DropTexture = DropTexture,
    .SetTexture = SetTexture,
    .EnableTexture = EnableTexture,
    .DisableTexture = DisableTexture,
    .DropMaterial = NoMaterial,
    .DropLight = NoLight,
    .SetAmbient = SetAmbient,
    .FreeTextureMemory = FreeTextureMemory,
    .SetFog = SetFog,
    .InitRenderStates = InitRenderStates,
    .SetBlend = SetBlend,
    .SetAlphaTest = SetAlphaTest,
    .SetTextureWrap = SetTextureWrap,
    .Repaint = Repaint,
};

// The devices each type takes: OpenGL the hardware device only; Direct3D 8
// hardware, reference and software; the older DirectX types every device
// but the null one (which draws nothing), Direct3D 7 with transform and
// lighting too.
bool TakesDevice(int32_t type, int32_t device) {
  switch (type) {
    case 1:
    case 2:
      return device == 1;
    case 4:
    case 5:
    case 6:
      return device == 1 || (device >= 3 && device <= 6);
    case 7:
      return device >= 1 && device <= 6;
    case 8:
      return device == 1 || device == 3 || device == 4;
    default:
      return false;
  }
}

}  // namespace

bool OpenGlDriver(int32_t type, int32_t device) {
  if (!TakesDevice(type, device)) return false;
  if (!PlatformGlOpen(Pipe.view.outWidth, Pipe.view.outHeight)) return false;
  if (type == 2 && !PlatformGlHasArrays()) {
    PlatformGlClose();
    return false;
  }
  D = GlDriverState();
  D.type = type, D.device = device;
  D.openGl = type == 1 || type == 2;
  // Table fog on hardware rasterisation and the reference device, else
  // per vertex; types 5 and 6 have no vertex fog, type 7 none on ramp.
  D.tableFog = D.openGl || device == 1 || device == 2 || device == 3;
  D.fogAllowed = !((type == 5 || type == 6) && !D.tableFog) && !(type == 7 && device == 6);
  PlatformGlViewport(Pipe.view.outWidth, Pipe.view.outHeight);
  Driver = kGlDriver;
  int32_t size = PlatformGlMaxTextureSize();
  Caps = DriverCaps();
  Caps.maxTextureWidth = Caps.maxTextureHeight = size;
  Caps.powerOfTwo = true;
  Caps.square = false;
  Caps.maxTerrainTexels = 65536;
  return true;
}

}  // namespace tobik
