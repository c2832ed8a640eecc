// Lights: one record per light object, refreshed from its owner's world
// matrix each frame and sent to the driver.
#include <cmath>
#include <cstring>

#include "base/memory.h"
#include "d3/driver3d.h"
#include "d3/objects.h"
#include "d3/surfaces.h"

namespace tobik {

LightTable Lights;

namespace {

void Defaults(Light& l) {
  // Clears everything first, driver handles and owner included, so a reused record keeps nothing
  // of the freed light.
  std::memset(&l, 0, sizeof l);
  l.used = l.changed = l.enabled = 1;
  l.type = 1;
  for (int c = 0; c < 4; ++c) l.diffuse[c] = l.specular[c] = 1;
  l.ambient[3] = 1;
  l.direction[2] = 1;
  l.range = 1000000;
  l.falloff = 1;
  l.attenuation[0] = 1;
  l.inner = l.outer = float(M_PI / 4);
  l.colour = 0xFFFFFF;
  l.rangeValue = 1000000;
  l.attenuationValue[0] = 1;
  l.innerValue = M_PI / 4;
  // RecomputeLight takes the larger angle, so with this 0 the outer cone equals the inner one.
  l.outerValue = 0;
}

}  // namespace

int32_t CreateLight() {
  // Freed records are reused before the table grows. Growing may move the table, so callers keep
  // the index, not a pointer.
  for (int32_t i = 0; i < Lights.count; ++i)
    if (!Lights.items[i].used) {
      Defaults(Lights.items[i]);
      return i;
    }
  if (Lights.count == Lights.capacity) {
    Lights.capacity = Lights.capacity ? Lights.capacity * 2 : 16;
    Lights.items = static_cast<Light*>(MemRealloc(Lights.items, sizeof(Light) * size_t(Lights.capacity)));
  }
  Defaults(Lights.items[Lights.count]);
  return Lights.count++;
}

void FreeLight(int32_t index) {
  Light* l = LightAt(index);
  if (!l) return;
  // The record stays in place, off and marked changed, and UpdateLights still hands it to the
  // driver.
  if (l->enabled) l->enabled = 0, l->changed = 1;
  l->used = 0;
}

void RecomputeLight(Light& l) {
  ColourToFloats(l.colour, l.diffuse);
  l.falloff = 1;
  l.inner = float(l.innerValue);
  l.outer = float(l.outerValue > l.innerValue ? l.outerValue : l.innerValue);
  for (int k = 0; k < 3; ++k) l.attenuation[k] = float(l.attenuationValue[k]);
  // With three zeros the attenuation divisor would be 0, so the constant term becomes 1.
  if (l.attenuationValue[0] == 0 && l.attenuationValue[1] == 0 && l.attenuationValue[2] == 0)
    l.attenuation[0] = 1;
  l.changed = 1;
}

void UpdateLights() {
  for (int32_t i = 0; i < Lights.count; ++i) {
    Light& l = Lights.items[i];
    if (const Object3D* o = ObjectAt(l.owner); o && l.used) {
      // Row 3 of the world matrix is the position and row 2 the z axis, so UpdateWorld must run
      // before.
      for (int c = 0; c < 3; ++c) l.position[c] = o->world[12 + c], l.direction[c] = o->world[8 + c];
    }
    Driver.SetLight(i, l);
    l.changed = 0;
  }
}

void ResetLights() {
  for (int32_t i = 0; i < Lights.count; ++i) {
    Driver.DropLight(i, Lights.items[i]);
    Lights.items[i].changed = 1;
  }
}

}  // namespace tobik
