/*
 * Runs the 3D view from choosing a driver to the finished frame. Open3D picks a type and device,
 * which fills Driver and Caps, then marks the whole scene state for sending. RenderFrame updates
 * the world, passes on the states whose change flags are set and walks the object tree, drawing as
 * it goes. States holds what the driver was last told, so DrawOne sends differences only; whatever
 * loses states in the driver must force them or reset that cache. The view rectangle is kept in
 * field squares and turned into field and window pixels again whenever it, the window or the
 * driver changes.
 */
#include "d3/pipeline.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "d3/driver3d.h"
#include "d3/objects.h"
#include "d3/surfaces.h"
#include "field/field_state.h"
#include "platform/platform.h"
#include "platform/platform_gl.h"
#include "platform/window.h"

namespace tobik {

Pipeline Pipe;
StateCache States;

// The cached values stay; the flags make the next comparison send even an equal value. Blending,
// alpha test and wrap have no flag here and go by their cached value alone.
void ForceRenderStates() {
  States.forceFill = States.forceLighting = States.forceShading = States.forceCulling = true;
  States.forceMag = States.forceMin = States.forceMipmap = true;
}

namespace {

// 32 pixels to a square, so 2.5 gives 80. The negated test also catches NaN, which ends up as the
// large negative value; both limits stay well inside 32 bits.
int32_t Pixels(double squares) {
  double v = std::nearbyint(squares * 32);
  if (!(v > -2e9)) return INT32_MIN / 2;
  if (v > 2e9) return INT32_MAX / 2;
  return int32_t(v);
}

void ResetCaches() {
  States = StateCache();
}

void StartResends() {
  Pipe.resendCountdown = 0;
  Pipe.resendInterval = 1;
}

// Sends everything again at growing distances, in case the driver lost it. After StartResends that
// is on frames 1, 3, 6, 11 and 20; the wait doubles until it stays at 256 frames between two
// resends.
void ResendStep() {
  if (--Pipe.resendCountdown >= 0) return;
  Pipe.resendCountdown = Pipe.resendInterval;
  Pipe.resendInterval = std::min(Pipe.resendInterval * 2, 256);
  ForceRenderStates();
  Scene.viewChanged = Scene.backChanged = Scene.fogChanged = Scene.ambientChanged = true;
  Pipe.initStates = true;
}

// ---- frame timing

void TimeFrame() {
  int64_t now = PlatformNow_ms();
  double dt = double(now - Pipe.lastFrame_ms) / 1000;
  Pipe.lastFrame_ms = now;
  // A clock that stands still or runs backwards counts as no time.
  if (!(dt > 0)) dt = 0;
  // Only the published frame time is capped; the average below works with the full dt.
  Pipe.frameTime = std::min(dt, 0.25);
  double& a = Pipe.average;
  if (a <= 0) {
    a = dt;
  } else if (Pipe.warmUp > 0) {
    --Pipe.warmUp;
    a = (a + dt) / 2;
  } else {
    // The closer dt is to the average, the more frames the average spans. At 60 fps an equal dt
    // gives r = 1, k = 8 and n = 3840, while half or double the average gives k = 4 and n = 240. A
    // jump gives a small n, so the average follows quickly; n = 1 replaces it by dt.
    double r = std::max(dt, a) > 0 ? std::min(dt, a) / std::max(dt, a) : 1;
    static constexpr double kScale[9] = {1.0 / 16, 1.0 / 4, 1, 2, 4, 8, 16, 32, 64};
    int k = std::clamp(int(std::lround(8 * r)), 0, 8);
    double n = std::max(1.0, Pipe.fps * kScale[k]);
    a = ((n - 1) * a + dt) / n;
  }
  if (a > 0) {
    double rate = 1 / a;
    // Keeps the shown number from flickering between two values. With 60 shown and a last rate of
    // 59.8, a new rate of 59.3 becomes 59.7 and still rounds to 60; 59.0 becomes 59.4 and shows
    // 59.
    double h = Pipe.fps > Pipe.lastRate ? 0.4 : -0.4;
    Pipe.lastRate = rate;
    Pipe.fps = int32_t(std::min(std::nearbyint(rate + h), 1e6));
  }
  // Between 40 and 180 the setting stays as it was, so it doesn't toggle around a single limit.
  if (Pipe.fps > 180) Pipe.verticalBlank = true;
  else if (Pipe.fps < 40) Pipe.verticalBlank = false;
}

// ---- drawing the scene

struct SortedObject {
  int64_t key;
  int32_t id;
};
std::vector<SortedObject> sortList;
// The material and texture are what the parent hands down, not the object's own.
struct WalkEntry {
  int32_t id, material, texture;
};
std::vector<WalkEntry> walkStack;

bool Drawable(const Object3D& o) {
  return (o.kind == kObjectMesh || o.kind == kObjectFacing) && o.positions && o.normals && o.texCoords &&
         o.faces && o.faceCount > 0;
}

// Sends a value only when it differs from the last one or is forced, and records it before the
// call.
template <typename T>
void SendState(int32_t value, int32_t& last, bool& force, T send) {
  if (value == last && !force) return;
  last = value;
  force = false;
  send();
}

// Material and texture come first: binding a texture in the GL driver forces the render states and
// clears the cached wrap, so the comparisons below must run after it.
void DrawOne(Object3D& o) {
  SelectMaterial(o.colourMode == 1 ? o.inheritedMaterial : o.material);
  // An own texture wins over the inherited one even in colour mode 1. SelectTexture stands first
  // in the condition, so it runs with textures disabled too.
  bool textured = SelectTexture(o.colourMode == 1 && o.texture < 0 ? o.inheritedTexture : o.texture) &&
                  Textures.enabled;
  int32_t fill = Scene.fill && o.fill, lighting = Scene.lighting && o.lighting, smooth = Scene.smooth && o.smooth;
  SendState(fill, States.fill, States.forceFill, [&] { Driver.SetFillMode(fill); });
  SendState(lighting, States.lighting, States.forceLighting, [&] { Driver.SetLighting(lighting); });
  SendState(smooth, States.shading, States.forceShading, [&] { Driver.SetShading(smooth); });
  SendState(o.culling, States.culling, States.forceCulling, [&] { Driver.SetCulling(o.culling); });
  // Without a texture the filters are skipped and their force flags stay set for the next textured
  // object.
  if (textured) {
    int32_t mag = Scene.magLinear && o.magLinear;
    int32_t min = Scene.minLinear && o.minLinear, mip = Scene.mipmap && o.mipmap;
    SendState(mag, States.mag, States.forceMag, [&] { Driver.SetMagFilter(mag); });
    if ((min != States.min || States.forceMin) || (mip != States.mipmap || States.forceMipmap)) {
      States.min = min, States.mipmap = mip;
      States.forceMin = States.forceMipmap = false;
      Driver.SetMinFilter(min, mip);
    }
  }
  if (!lighting) MakeUnlitColours(o);
  // One number for all three settings: source 5, destination 6 and blending on give 5 + 96 + 256 =
  // 357. Distinct settings stay distinct only while both factors are below 16.
  int32_t blend = o.sourceBlend + 16 * o.destBlend + 256 * o.blending;
  if (blend != States.blend) {
    States.blend = blend;
    Driver.SetBlend(o);
  }
  int32_t alpha = o.alphaTest ? o.alphaReferenceByte : 0;
  if (alpha != States.alphaReference) {
    States.alphaReference = alpha;
    Driver.SetAlphaTest(o);
  }
  if (textured) {
    int32_t wrap = o.wrapU + 2 * o.wrapV;
    if (wrap != States.wrap) {
      States.wrap = wrap;
      Driver.SetTextureWrap(o);
    }
  }
  Driver.DrawObject(o);
}

// Walks the tree depth first with its own stack. Unsorted objects are drawn on the way, sorted
// ones collected and drawn afterwards, the furthest first.
void DrawScene() {
  sortList.clear();
  walkStack.clear();
  const float* eye = &Objects.objects[kCameraId].world[12];
  double depth = Scene.viewBack - Scene.viewFront;
  // Scales squared distances so that one full view depth gives 67108864 and half of it 16777216.
  // With a depth of 0 every key is 0 and the tree order remains.
  double keyScale = depth != 0 ? 67108864.0 / (depth * depth) : 0;
  walkStack.push_back({kRootId, 0, -1});
  while (!walkStack.empty()) {
    WalkEntry e = walkStack.back();
    walkStack.pop_back();
    Object3D& o = Objects.objects[e.id];
    // Leaving before the children are pushed hides the whole subtree.
    if (!o.visible) continue;
    o.inheritedMaterial = e.material;
    o.inheritedTexture = e.texture;
    if (e.id != kRootId && Drawable(o)) {
      if (o.sorted) {
        double d2 = 0;
        for (int c = 0; c < 3; ++c) d2 += double(o.world[12 + c] - eye[c]) * double(o.world[12 + c] - eye[c]);
        double key = std::nearbyint(d2 * keyScale);
        sortList.push_back({key < 9e18 ? int64_t(key) : INT64_MAX, e.id});
      } else {
        DrawOne(o);
      }
    }
    // Only a material built from the object's colours (mode 2) replaces the inherited one. For
    // textures, modes 0 and 2 hand down the object's own entry even when it is -1, which ends the
    // inheritance.
    int32_t material = o.colourMode == 2 ? o.material : e.material;
    int32_t texture = o.colourMode == 1 ? (o.texture >= 0 ? o.texture : e.texture) : o.texture;
    // Children pushed last first, so that they are taken in their order.
    size_t mark = walkStack.size();
    for (int32_t c = o.firstChild; c >= 0; c = Objects.objects[c].nextSibling)
      walkStack.push_back({c, material, texture});
    std::reverse(walkStack.begin() + long(mark), walkStack.end());
  }
  // Stable, so objects with equal keys keep their tree order from frame to frame.
  std::stable_sort(sortList.begin(), sortList.end(),
                   [](const SortedObject& a, const SortedObject& b) { return a.key > b.key; });
  for (const SortedObject& s : sortList)
    if (IsObject(s.id)) DrawOne(Objects.objects[s.id]);
}

// Pipe.view must already hold the new rectangle, because the driver's Resize reads it. The
// restarted resends bring the states to the new surface on the next frame.
void ApplyNewView() {
  StartResends();
  Driver.Resize();
  Driver.Move();
  Driver.Repaint();
}

}  // namespace

// aspect is height / width and must be above 0. The ratio m[5] / m[0] is 1 / aspect, which keeps
// shapes undistorted: 0.5 with a near distance of 1 gives 1.5 and 3. Signs and order of front and
// back don't matter.
void BuildProjection(float m[16], double front, double back, double aspect, bool openGl) {
  double nearD = std::min(std::fabs(front), std::fabs(back));
  double farD = std::max(std::fabs(front), std::fabs(back));
  if (!(nearD >= 1.0 / 128)) nearD = 1.0 / 128;
  if (!(farD >= nearD + 1.0 / 128)) farD = nearD + 1.0 / 128;
  // The depth range starts nearer than the near distance used for the scale: z = n2 maps to 0 and
  // z = farD to 1 after the division by w, which is z.
  double n2 = openGl ? nearD / 2 : nearD / 4;
  std::fill(m, m + 16, 0.0f);
  m[0] = float(nearD * (aspect + 1));
  m[5] = float(nearD * (1 / aspect + 1));
  m[2 * 4 + 3] = 1;
  m[2 * 4 + 2] = float(farD / (farD - n2));
  m[3 * 4 + 2] = float(-n2 * farD / (farD - n2));
}

// Reads the squares and writes only derived values, so callers can try a copy before touching
// Pipe.view. A negative position moves to 0 without shortening the size: x = -1 with width 3
// covers pixels 0 to 96.
void ComputeViewRect(ViewRect& v) {
  const FieldState& f = Field;
  int64_t x = Pixels(v.x), y = Pixels(v.y), w = Pixels(v.width), h = Pixels(v.height);
  if (x < 0) x = 0;
  if (y < 0) y = 0;
  if (w < 0) w = 0;
  if (h < 0) h = 0;
  x = std::min<int64_t>(x, f.width), y = std::min<int64_t>(y, f.height);
  w = std::min<int64_t>(w, f.width - x), h = std::min<int64_t>(h, f.height - y);
  v.fieldX = int32_t(x), v.fieldY = int32_t(y), v.fieldWidth = int32_t(w), v.fieldHeight = int32_t(h);
  v.wholeField = x == 0 && y == 0 && w == f.width && h == f.height;
  double s = f.scale > 0 ? f.scale : 1;
  int32_t sx = int32_t(std::floor(x * s)), sy = int32_t(std::floor(y * s));
  int32_t sw = int32_t(std::floor(w * s)), sh = int32_t(std::floor(h * s));
  int32_t shownHeight = f.shownHeight > 0 ? f.shownHeight : f.height;
  int32_t left = sx + f.offsetX;
  // Field y counts from the bottom, window y from the top. With 480 rows shown at scale 1 and no
  // offset, a view at y 64 with height 160 starts at row 256.
  int32_t top = f.offsetY + shownHeight - sy - sh;
  const PlatformWindowState& window = PlatformWindowNow();
  int32_t cw = window.clientWidth > 0 ? window.clientWidth : f.offsetX * 2 + (f.shownWidth > 0 ? f.shownWidth : f.width);
  int32_t ch = window.clientHeight > 0 ? window.clientHeight : f.offsetY * 2 + shownHeight;
  // The far edges are fixed before left and top are raised to 0, so a part cut off there makes the
  // view smaller instead of shifting it.
  int32_t right = std::min(left + sw, cw), bottom = std::min(top + sh, ch);
  left = std::max(left, 0), top = std::max(top, 0);
  v.left = left, v.top = top;
  v.outWidth = std::max(0, right - left), v.outHeight = std::max(0, bottom - top);
}

// A requested type or device of 0 leaves that choice open. On failure the view stays closed, as
// Close3D left it.
bool Open3D() {
  Close3D();
  ComputeViewRect(Pipe.view);
  if (Pipe.view.outWidth <= 0 || Pipe.view.outHeight <= 0) return false;
  static constexpr int32_t kDevices[] = {1, 2, 5, 4, 6, 3};
  static constexpr int32_t kTypes[] = {8, 7, 2, 1, 6, 5, 4};
  bool opened = false;
  int32_t type = Pipe.requestedType, device = Pipe.requestedDevice;
  auto tryDevices = [&](int32_t t) {
    if (device != 0) return OpenGlDriver(t, device) ? (Pipe.type = t, Pipe.device = device, true) : false;
    for (int32_t d : kDevices)
      if (OpenGlDriver(t, d)) return Pipe.type = t, Pipe.device = d, true;
    return false;
  };
  if (type != 0) {
    opened = tryDevices(type);
  } else if (device != 0) {
    for (int32_t t : kTypes)
      if ((opened = tryDevices(t))) break;
  } else {
    // The device is the outer loop: every type is tried on device 1 before any on the next.
    for (int32_t d : kDevices) {
      for (int32_t t : kTypes)
        if (OpenGlDriver(t, d)) {
          Pipe.type = t, Pipe.device = d, opened = true;
          break;
        }
      if (opened) break;
    }
  }
  if (!opened) {
    Pipe.type = Pipe.device = 0;
    return false;
  }
  Pipe.open = true;
  DriverKey = Pipe.type * 100 + Pipe.device;
  // Clamped before the rounding, which needs at least 1 and must not overflow when doubling; 3000
  // becomes 2048.
  Caps.maxTextureWidth = std::clamp(Caps.maxTextureWidth, 1, 32768);
  Caps.maxTextureHeight = std::clamp(Caps.maxTextureHeight, 1, 32768);
  if (Caps.powerOfTwo) {
    auto floorPow2 = [](int32_t v) {
      int32_t p = 1;
      while (p * 2 <= v) p *= 2;
      return p;
    };
    Caps.maxTextureWidth = floorPow2(Caps.maxTextureWidth);
    Caps.maxTextureHeight = floorPow2(Caps.maxTextureHeight);
  }
  if (Caps.square) Caps.maxTextureWidth = Caps.maxTextureHeight = std::min(Caps.maxTextureWidth, Caps.maxTextureHeight);
  Caps.maxTerrainTexels = std::max(Caps.maxTerrainTexels, 2048);
  StartResends();
  ResetCaches();
  std::fill(Pipe.projection, Pipe.projection + 16, 0.0f);
  Scene.viewChanged = Scene.backChanged = Scene.fogChanged = Scene.ambientChanged = true;
  Pipe.initStates = true;
  // Keeps the time spent closed or opening out of the first frame's dt.
  Pipe.lastFrame_ms = PlatformNow_ms();
  Pipe.average = 0;
  Pipe.warmUp = 10;
  Pipe.verticalBlank = true;
  Driver.Repaint();
  return true;
}

// Also works when nothing is open. Driver-side resources go while the driver can still be called,
// before its table is reset. The objects, the requested driver and the view's squares remain, so
// Open3D can start again from them.
void Close3D() {
  if (Pipe.open) {
    ReleaseMaterials();
    for (int32_t id = Objects.capacity - 1; id >= 0; --id)
      if (Objects.used[id]) Driver.ReleaseMesh(Objects.objects[id]);
    ResetLights();
    ReleaseTextures();
    Driver.Close();
  }
  ResetCaches();
  Pipe.type = Pipe.device = 0;
  Pipe.open = false;
  Pipe.frameTime = 0;
  Pipe.fps = 0;
  Pipe.lastRate = 0;
  ResetDriverTable();
  // The 2D field alone again.
  PlatformPresentOverlay(nullptr, 0, 0, PlatformRect());
  Driver.Repaint();
}

// UpdateWorld comes first because it rebuilds the view matrix that SetView sends. Present runs
// before anything is drawn, so it shows the picture finished by the previous call.
void RenderFrame() {
  if (!Pipe.open) return;
  ResendStep();
  UpdateWorld();
  Driver.BeginFrame();
  if (Scene.viewChanged) {
    Scene.viewChanged = false;
    double aspect = Pipe.view.outWidth > 0 ? double(Pipe.view.outHeight) / Pipe.view.outWidth : 1;
    BuildProjection(Pipe.projection, Scene.viewFront, Scene.viewBack, aspect, Pipe.type == 1 || Pipe.type == 2);
    Driver.SetProjection();
  }
  Driver.Present();
  Driver.SetView();
  UpdateLights();
  if (Pipe.initStates) {
    Pipe.initStates = false;
    Driver.InitRenderStates();
  }
  if (Scene.fogChanged) {
    Scene.fogChanged = false;
    Driver.SetFog();
  }
  Driver.ClearView();
  if (Scene.ambientChanged) {
    Scene.ambientChanged = false;
    Driver.SetAmbient();
  }
  DrawScene();
  Driver.EndFrame();
  TimeFrame();
  ++Pipe.frames;
}

// The squares are stored even when the result is empty and the view closes, so a later
// ChooseDriver can open with them.
void SetViewRect(double x, double y, double width, double height) {
  Pipe.view.x = x, Pipe.view.y = y, Pipe.view.width = width, Pipe.view.height = height;
  ViewRect v = Pipe.view;
  ComputeViewRect(v);
  if (v.outWidth <= 0 || v.outHeight <= 0) {
    Close3D();
    return;
  }
  if (!Pipe.open) {
    Open3D();
    return;
  }
  Pipe.view = v;
  Scene.viewChanged = true;
  ApplyNewView();
  MarkAllDirty();
}

void ChooseDriver(int32_t type, int32_t device) {
  bool changed = type != Pipe.requestedType || device != Pipe.requestedDevice;
  Pipe.requestedType = type, Pipe.requestedDevice = device;
  if (Pipe.open) {
    // An open driver never has type or device 0, so a request with a 0 in it opens anew on each
    // call.
    if (changed || Pipe.type != type || Pipe.device != device) Open3D();
    return;
  }
  ViewRect v = Pipe.view;
  ComputeViewRect(v);
  if (v.outWidth > 0 && v.outHeight > 0) Open3D();
}

void ViewWindowChanged(bool resized) {
  if (!Pipe.open) return;
  ViewRect v = Pipe.view;
  ComputeViewRect(v);
  // Unlike SetViewRect, a window without room for the view leaves the driver open and the old
  // rectangle in place.
  if (v.outWidth <= 0 || v.outHeight <= 0) return;
  bool newSize = v.outWidth != Pipe.view.outWidth || v.outHeight != Pipe.view.outHeight;
  Pipe.view = v;
  if (resized && newSize) {
    Scene.viewChanged = true;
    Driver.Resize();
  }
  Driver.Move();
  Driver.Repaint();
}

// Copies the last image into a field picture of 3 bytes per pixel, rows from the top, taking the
// nearest image pixel at or before each position. With 100 field rows and 150 image rows, row 50
// reads image row 75; the 64-bit product can't overflow.
void ComposeViewOverField(uint8_t* rgb, int32_t width, int32_t height) {
  if (!Pipe.open) return;
  int32_t iw = 0, ih = 0;
  const uint32_t* image = PlatformGlImage(iw, ih);
  const ViewRect& v = Pipe.view;
  if (!image || iw <= 0 || ih <= 0 || v.fieldWidth <= 0 || v.fieldHeight <= 0) return;
  // The view in field pixels, rows from the top; the image is the view at
  // the window's scale.
  int32_t top = height - v.fieldY - v.fieldHeight;
  for (int32_t y = 0; y < v.fieldHeight; ++y) {
    int32_t fy = top + y;
    if (fy < 0 || fy >= height) continue;
    int32_t iy = std::min(ih - 1, int32_t(int64_t(y) * ih / v.fieldHeight));
    for (int32_t x = 0; x < v.fieldWidth; ++x) {
      int32_t fx = v.fieldX + x;
      if (fx < 0 || fx >= width) continue;
      int32_t ix = std::min(iw - 1, int32_t(int64_t(x) * iw / v.fieldWidth));
      uint32_t c = image[size_t(iy) * size_t(iw) + size_t(ix)];
      uint8_t* p = &rgb[(size_t(fy) * size_t(width) + size_t(fx)) * 3];
      p[0] = uint8_t(c >> 16), p[1] = uint8_t(c >> 8), p[2] = uint8_t(c);
    }
  }
}

}  // namespace tobik
