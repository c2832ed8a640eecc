// Materials: one record per distinct material, shared by every object
// whose colours give the same one; and the per-vertex colours of objects
// drawn without lighting.
#include <cstring>

#include "base/memory.h"
#include "d3/driver3d.h"
#include "d3/objects.h"
#include "d3/surfaces.h"

namespace tobik {

MaterialTable Materials;
SceneSettings Scene;

void ColourToFloats(int32_t colour, float out[3]) {
  // Red is the low byte, and a negative colour counts as black: 0x0080FF gives 1, 0.502 and 0.
  uint32_t c = colour < 0 ? 0 : uint32_t(colour);
  out[0] = float((c & 0xFF) / 255.0);
  out[1] = float(((c >> 8) & 0xFF) / 255.0);
  out[2] = float(((c >> 16) & 0xFF) / 255.0);
}

uint32_t ColourToPacked(int32_t colour) {
  uint32_t c = colour < 0 ? 0 : uint32_t(colour);
  // Swaps red and blue and sets full alpha: 0x123456 becomes 0xFF563412.
  return 0xFF000000u | (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF);
}

// Compares the first kMaterialWords floats byte for byte, which leaves the driver handles out. The
// index stays valid when the table grows; a reference does not.
int32_t AddMaterial(const Material& m) {
  for (int32_t i = 0; i < Materials.count; ++i)
    if (std::memcmp(&Materials.items[i], &m, sizeof(float) * kMaterialWords) == 0) return i;
  if (Materials.count == Materials.capacity) {
    Materials.capacity = Materials.capacity ? Materials.capacity * 2 : 64;
    Materials.items =
        static_cast<Material*>(MemRealloc(Materials.items, sizeof(Material) * size_t(Materials.capacity)));
  }
  Material& added = Materials.items[Materials.count];
  added = m;
  // Copied handles would belong to the material this one was made from.
  added.driverHandle[0] = added.driverHandle[1] = nullptr;
  return Materials.count++;
}

void SelectMaterial(int32_t index) {
  if (index < 0 || index >= Materials.count || index == Materials.selected) return;
  Materials.selected = index;
  Driver.SetMaterial(Materials.items[index]);
}

void ReleaseMaterials() {
  // Forgetting the selection makes the next SelectMaterial reach the driver even for the same
  // index.
  Materials.selected = -1;
  for (int32_t i = 0; i < Materials.count; ++i) Driver.DropMaterial(Materials.items[i]);
}

void BuildObjectMaterial(Object3D& o) {
  // Works on a copy, because the record may be shared with other objects; the object moves to a
  // matching or new record instead. A bad index starts from material 0, which must exist.
  Material m = o.material >= 0 && o.material < Materials.count ? Materials.items[o.material] : Materials.items[0];
  ColourToFloats(o.diffuse, m.diffuse);
  m.diffuse[3] = float(o.alpha);
  // A negative ambient colour means that ambient follows diffuse, alpha included.
  if (o.ambient < 0) {
    std::memcpy(m.ambient, m.diffuse, sizeof m.ambient);
  } else {
    ColourToFloats(o.ambient, m.ambient);
  }
  ColourToFloats(o.emissive, m.emissive);
  ColourToFloats(o.specular, m.specular);
  m.power = float(o.power);
  o.material = AddMaterial(m);
  o.meshChanged = 1;
}

void MakeUnlitColours(Object3D& o) {
  if (o.vertexCount <= 0 || (o.colourKey == -1 && o.packedColours)) return;  // from a mesh file
  // `colourKey` holds the diffuse colour the arrays were filled with, so an unchanged colour costs
  // nothing.
  if (o.packedColours && o.colourKey == o.diffuse) return;
  Driver.ReleaseMesh(o);
  size_t n = size_t(o.vertexCount);
  if (!o.packedColours) o.packedColours = static_cast<uint32_t*>(MemAlloc(sizeof(uint32_t) * n));
  if (!o.floatColours) o.floatColours = static_cast<float*>(MemAlloc(sizeof(float) * 4 * n));
  uint32_t c = o.diffuse < 0 ? 0 : uint32_t(o.diffuse);
  uint32_t packed = (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF);
  float f[3];
  ColourToFloats(o.diffuse, f);
  for (size_t i = 0; i < n; ++i) {
    o.packedColours[i] = packed;
    float* to = &o.floatColours[i * 4];
    to[0] = f[0], to[1] = f[1], to[2] = f[2], to[3] = 255.0f;
  }
  o.colourKey = o.diffuse;
}

}  // namespace tobik
