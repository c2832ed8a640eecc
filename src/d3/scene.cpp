// The scene at program start and its end.
#include <cmath>

#include "base/memory.h"
#include "d3/objects.h"
#include "d3/surfaces.h"

namespace tobik {

// Objects are made in a fixed order, root, camera, then light, because other code reaches the
// camera through the constant kCameraId and not through the id returned here.
void InitScene() {
  Scene = SceneSettings();
  Material standard = {{1, 1, 1, 1}, {1, 1, 1, 1}, {0, 0, 0, 1}, {0, 0, 0, 1}, 0, {nullptr, nullptr}};
  AddMaterial(standard);
  CreateObject();  // the root
  int32_t camera = CreateObject();
  Objects.objects[camera].kind = kObjectCamera;
  SetTranslation(Objects.objects[camera], 2, -5);
  int32_t light = CreateObject();
  Object3D& o = Objects.objects[light];
  o.kind = kObjectLight;
  o.light = CreateLight();
  Lights.items[o.light].owner = light;
  Lights.items[o.light].type = 3;
  SetAngle(o, 0, M_PI / 4);
  SetAngle(o, 1, M_PI / 4);
  CurrentObject = kCameraId;
  CurrentTerrain = -1;
}

void FreeScene() {
  // Each live object's own arrays go first, while the table that points to them still exists.
  for (int32_t i = 0; i < Objects.capacity; ++i)
    if (Objects.used[i]) {
      Object3D& o = Objects.objects[i];
      FreeMeshArrays(o);
      MemFree(o.heights);
    }
  MemFree(Objects.objects);
  MemFree(Objects.used);
  Objects = ObjectTable();
  for (int32_t i = 0; i < Textures.count; ++i) {
    TextureEntry& e = Textures.items[i];
    // A picture that is still referenced can outlive the table, so its slot number is reset to -1
    // before the entry goes. The destructor is called by hand because MemFree runs none.
    if (e.refCount > 0) e.picture.Shared()->textureSlot = -1;
    e.picture.~Picture();
  }
  MemFree(Textures.items);
  Textures = TextureTable();
  MemFree(Materials.items);
  Materials = MaterialTable();
  MemFree(Lights.items);
  Lights = LightTable();
  CurrentObject = kCameraId;
  CurrentTerrain = -1;
}

}  // namespace tobik
