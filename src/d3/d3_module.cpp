/*
 * Writes the 3D scene as text when the program ends and ties the scene to the engine's hooks.
 * Setting --scene-out opens `sceneLog`; WriteSceneDump later brings matrices and lights up to
 * date, collects the text in one string and appends it, and FinishSceneDump closes the file. The
 * objects are written by ascending id, followed by materials, lights, textures and the scene
 * settings. Registration adds the elements before InitScene sets up the state, and ResetD3Module
 * tears that state down and builds it again.
 */
#include "d3/d3_module.h"

#include <cstdio>
#include <string>

#include "base/run_log.h"
#include "d3/driver3d.h"
#include "d3/objects.h"
#include "d3/pipeline.h"
#include "engine/main_loop.h"
#include "field/screenshots.h"
#include "platform/events.h"
#include "d3/surfaces.h"

namespace tobik {

void RegisterSceneElements();
void RegisterSurfaceElements();
void RegisterTerrainElements();
void RegisterXFileElements();
void RegisterTextureHooks();
void RegisterViewElements();

namespace {

RunLog sceneLog;

bool OpenSceneDump(std::string_view path, std::string& error) { return sceneLog.Open(path, error); }

// Four decimals; a value that rounds to zero prints without its sign.
std::string F(double v) {
  // A finite float needs at most 45 characters here: a sign, 39 digits, the point and four
  // decimals.
  char b[64];
  std::snprintf(b, sizeof b, "%.4f", v);
  std::string s = b;
  // Tiny negative noise such as -0.00001 would otherwise make two equal scenes differ in the text.
  if (s == "-0.0000") s = "0.0000";
  return s;
}

void Row(std::string& out, const char* head, const float* v, int n) {
  out += head;
  for (int i = 0; i < n; ++i) out += " " + F(v[i]);
  out += "\n";
}

void Matrix(std::string& out, const char* name, const float m[16]) {
  out += std::string("  ") + name + "\n";
  for (int r = 0; r < 4; ++r) Row(out, "   ", &m[r * 4], 4);
}

// A mesh of 200 vertices is still listed in full; one of 201 gets sums only.
constexpr int32_t kListedVertices = 200;

void Mesh(std::string& out, const Object3D& o) {
  out += "  mesh " + std::to_string(o.vertexCount) + " vertices " + std::to_string(o.faceCount) + " faces wrap " +
         std::to_string(o.wrapU) + " " + std::to_string(o.wrapV) + "\n";
  if (o.vertexCount <= kListedVertices) {
    for (int32_t i = 0; i < o.vertexCount; ++i) {
      std::string head = "   v" + std::to_string(i);
      // The last five slots start at zero and stay so when the object has no normals or texture
      // coordinates.
      float row[8] = {o.positions[i * 3], o.positions[i * 3 + 1], o.positions[i * 3 + 2]};
      for (int c = 0; c < 3; ++c) row[3 + c] = o.normals ? o.normals[i * 3 + c] : 0;
      for (int c = 0; c < 2; ++c) row[6 + c] = o.texCoords ? o.texCoords[i * 2 + c] : 0;
      Row(out, head.c_str(), row, 8);
    }
    for (int32_t f = 0; f < o.faceCount; ++f)
      out += "   f" + std::to_string(f) + " " + std::to_string(o.faces[f * 3]) + " " +
             std::to_string(o.faces[f * 3 + 1]) + " " + std::to_string(o.faces[f * 3 + 2]) + "\n";
  } else {
    // Sums instead of the list.
    double sums[8] = {};
    // Same column order as the listed rows: position, normal, texture coordinates. Doubles keep
    // rounding small over many vertices.
    for (int32_t i = 0; i < o.vertexCount; ++i) {
      for (int c = 0; c < 3; ++c) sums[c] += o.positions[i * 3 + c];
      for (int c = 0; c < 3; ++c) sums[3 + c] += o.normals ? o.normals[i * 3 + c] : 0;
      for (int c = 0; c < 2; ++c) sums[6 + c] += o.texCoords ? o.texCoords[i * 2 + c] : 0;
    }
    // 64 bits because indices reach 65535: 10923 faces can already pass the 32-bit signed range.
    int64_t faceSum = 0;
    for (int64_t k = 0; k < int64_t(o.faceCount) * 3; ++k) faceSum += o.faces[k];
    out += "   sums";
    for (double s : sums) out += " " + F(s);
    out += " faces " + std::to_string(faceSum) + "\n";
  }
  if (o.packedColours) {
    out += "   colours key " + std::to_string(o.colourKey);
    for (int32_t i = 0; i < o.vertexCount && i < 8; ++i) {
      char b[16];
      std::snprintf(b, sizeof b, " %08X", o.packedColours[i]);
      out += b;
    }
    out += "\n";
  }
}

void ObjectText(std::string& out, int32_t id) {
  const Object3D& o = Objects.objects[id];
  char b[256];
  std::snprintf(b, sizeof b,
                "object %d kind %d parent %d visible %d material %d texture %d colour mode %d light %d "
                "blend %d %d %d sorted %d alpha test %d %d culling %d\n",
                id, o.kind, o.parent, o.visible, o.material, o.texture, o.colourMode, o.light, o.blending,
                o.sourceBlend, o.destBlend, o.sorted, o.alphaTest, o.alphaReferenceByte, o.culling);
  out += b;
  // The root ends after its head line: no matrices or mesh are written for it.
  if (id == kRootId) return;
  Matrix(out, "local", o.local);
  Matrix(out, "world", o.world);
  if (o.vertexCount > 0) Mesh(out, o);
}

void Surfaces(std::string& out) {
  out += "materials " + std::to_string(Materials.count) + "\n";
  for (int32_t i = 0; i < Materials.count; ++i) {
    const Material& m = Materials.items[i];
    std::string head = "  m" + std::to_string(i);
    // Row reads on from `diffuse` through the floats that follow it in Material, so those must
    // stay contiguous and number kMaterialWords.
    Row(out, head.c_str(), &m.diffuse[0], kMaterialWords);
  }
  out += "lights " + std::to_string(Lights.count) + "\n";
  // Freed lights are listed too, with used 0: the index is what objects refer to, so no number is
  // skipped.
  for (int32_t i = 0; i < Lights.count; ++i) {
    const Light& l = Lights.items[i];
    char b[128];
    std::snprintf(b, sizeof b, "  l%d used %d enabled %d type %d owner %d", i, l.used, l.enabled, l.type, l.owner);
    float block[18] = {l.diffuse[0], l.diffuse[1], l.diffuse[2], l.position[0], l.position[1], l.position[2],
                       l.direction[0], l.direction[1], l.direction[2], l.range, l.falloff, l.attenuation[0],
                       l.attenuation[1], l.attenuation[2], l.inner, l.outer};
    Row(out, b, block, 16);
  }
  out += "textures " + std::to_string(Textures.count) + "\n";
  for (int32_t i = 0; i < Textures.count; ++i) {
    const TextureEntry& e = Textures.items[i];
    out += "  t" + std::to_string(i) + " count " + std::to_string(e.refCount);
    // A slot without users has only its count written; its picture and image are not looked at.
    if (e.refCount == 0) {
      out += "\n";
      continue;
    }
    const TextureImage* image = TextureImageOf(i);
    out += " picture " + std::to_string(e.picture.Width()) + "x" + std::to_string(e.picture.Height()) + " image " +
           std::to_string(image->width) + "x" + std::to_string(image->height) + " levels " +
           std::to_string(image->levels);
    // The first texel of each level.
    const uint32_t* p = image->pixels;
    // The levels lie one after another in `pixels`, each side halving down to 1: an 8x2 image has
    // levels of 16, 4, 2 and 1 texels, so their first texels are at 0, 16, 20 and 22.
    for (int32_t w = image->width, h = image->height, k = 0; k < image->levels; ++k) {
      char b[16];
      std::snprintf(b, sizeof b, " %08X", *p);
      out += b;
      p += size_t(w) * size_t(h);
      w = w > 1 ? w / 2 : 1, h = h > 1 ? h / 2 : 1;
    }
    out += "\n";
  }
  char b[256];
  std::snprintf(b, sizeof b,
                "scene back %d picture %d ambient %d %08X fog %d mode %d vertex %d %s %s %s reduction %s\n",
                Scene.backColour, Scene.backPicture, Scene.ambientColour, Scene.ambientPacked, Scene.fogColour,
                Scene.fogMode, Scene.vertexFog, F(Scene.fogStart).c_str(), F(Scene.fogEnd).c_str(),
                F(Scene.fogDensity).c_str(), F(Scene.reduction).c_str());
  out += b;
}

}  // namespace

const ModuleOption kD3Options[1] = {
    {.name = "--scene-out",
     .argument = "FILE",
     .help = "the 3D scene when the program ends: objects, matrices, meshes, materials, lights, textures",
     .set = OpenSceneDump},
};

void WriteSceneDump() {
  if (!sceneLog.IsOpen()) return;
  // Objects first: UpdateLights copies positions and directions from the world matrices. Without
  // both calls, changes since the last drawn frame would be missing from the dump.
  UpdateWorld();
  UpdateLights();
  std::string out = "current " + std::to_string(CurrentObject) + "\n";
  Matrix(out, "view", ViewMatrix);
  // Pre-order through the tree, then the objects outside it (none).
  for (int32_t id = 0; id < Objects.capacity; ++id)
    if (Objects.used[id]) ObjectText(out, id);
  Surfaces(out);
  sceneLog.Append(out);
}

void FinishSceneDump() { sceneLog.Finish("the scene (--scene-out)"); }

void ShutDown3D() {
  WriteSceneDump();
  Close3D();
}

void Handle3DWindowEvent(const PlatformEvent& event) {
  // The view is placed in the client area: only its size matters.
  if (event.kind == EventKind::Resized) ViewWindowChanged(true);
}

void RegisterD3Module() {
  RegisterSceneElements();
  RegisterSurfaceElements();
  RegisterTerrainElements();
  RegisterXFileElements();
  RegisterTextureHooks();
  RegisterViewElements();
  InitScene();
  BeforeWait = RenderFrame;
  SetScreenshotOverlay(ComposeViewOverField);
}

// Close3D runs first, while Driver may still hold an open driver's functions; the defaults go in
// only after the scene is freed. InitScene comes last because it fills the emptied state.
void ResetD3Module() {
  Close3D();
  Pipe = Pipeline();
  FreeScene();
  ResetDriverTable();
  InitScene();
}

}  // namespace tobik
