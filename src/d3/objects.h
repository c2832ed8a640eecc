// The 3D scene as plain data: the object record, the table that holds the
// objects, the tree (link, clone, delete) and the matrices derived from the
// transform values. Nothing here knows a renderer; the driver table is
// told only what it must drop (driver3d.h).
//
// Row vectors: v' = v * M, the translation in the fourth row, matrices
// stored row by row (m[row * 4 + column]). Left-handed, y up.
#pragma once
#include <cstdint>

namespace tobik {

enum : int32_t {
  kObjectGroup = 0,
  kObjectCamera = 1,
  kObjectMesh = 2,
  kObjectFacing = 3,  // a mesh that turns towards the camera about its y axis
  kObjectLight = 4,
};
constexpr int32_t kRootId = 0, kCameraId = 1;
// Face indices are 16 bits wide.
constexpr int32_t kMaxMeshVertices = 65536;

struct Object3D {
  int32_t kind;  // the next free record while the record is free
  int32_t parent;
  int32_t firstChild;
  int32_t prevSibling, nextSibling;
  uint8_t visible;
  // Render switches, each ANDed with the global switch of the same name.
  uint8_t fill, lighting, smooth, minLinear, magLinear, mipmap;
  int16_t culling;  // 0 both sides, 1 and 2 the two windings
  int32_t light;    // light record of a kind 4 object, else -1
  int32_t rotationOrder;  // 0..5: XYZ XZY YXZ YZX ZXY ZYX
  double scale[3];
  double angle[3];  // x, y, z as set (y without the extra turn)
  double extraTurn;  // kind 3: the turn towards the camera
  int32_t countdown;  // kind 3: frames until the turn is looked at again
  double sine[3], cosine[3];  // y: of angle + extra turn
  double translation[3];
  uint8_t rotationActive[3];
  uint8_t localDirty, worldDirty;
  uint8_t mark;  // during the world update: the world changed for the children
  float local[16];
  float world[16];
  uint8_t terrain;
  int32_t terrainWidth, terrainDepth;
  float* heights;  // (width + 1) x (depth + 1)
  int32_t vertexCount;
  float* positions;  // 3 per vertex
  float* normals;    // 3 per vertex, unit length
  int32_t colourKey;  // the colour the colour arrays were built from; -1 from a mesh file
  uint32_t* packedColours;  // A8R8G8B8 per vertex
  float* floatColours;      // red, green, blue, alpha per vertex
  float* texCoords;         // u, v per vertex
  uint8_t wrapU, wrapV;
  int32_t faceCount;
  uint16_t* faces;  // 3 per triangle
  int32_t colourMode;  // 0 material index as is, 1 inherited, 2 built from the colours
  int32_t diffuse;     // program colour number (red in the low byte)
  int32_t ambient;     // -1: as diffuse
  int32_t emissive, specular;
  double power;
  double alpha;  // diffuse alpha of the built material (mesh files)
  int32_t material;
  int32_t inheritedMaterial;
  int32_t texture;  // texture entry or -1
  int32_t inheritedTexture;
  uint8_t meshChanged;
  uint8_t blending, alphaTest, sorted;
  int32_t sourceBlend, destBlend;
  int32_t transparency;  // 0..100
  double alphaReference;
  int32_t alphaReferenceByte;
  void* driverHandle[2];
};

struct ObjectTable {
  Object3D* objects = nullptr;
  uint8_t* used = nullptr;
  int32_t capacity = 0;
  int32_t freeHead = -1;
};
extern ObjectTable Objects;

// The subsystem's current object and terrain.
extern int32_t CurrentObject;
extern int32_t CurrentTerrain;
// The view matrix, rebuilt with the camera's world matrix.
extern float ViewMatrix[16];

inline bool IsObject(int32_t id) { return id >= 0 && id < Objects.capacity && Objects.used[id]; }
// The object or null for an invalid id. The pointer lives until the next
// object is created (the table moves when it grows).
inline Object3D* ObjectAt(int32_t id) { return IsObject(id) ? &Objects.objects[id] : nullptr; }
inline Object3D* Current() { return ObjectAt(CurrentObject); }

// The default material, the root, the camera and the default light.
void InitScene();
// Frees every object, light, material and texture entry.
void FreeScene();

int32_t CreateObject();
// An empty node unless vertexCount > 2 and faceCount > 0; face indices at
// or beyond vertexCount become 0.
int32_t CreateMesh(int32_t vertexCount, const float* positions, int32_t faceCount, const uint16_t* faces);
void SetNormals(int32_t id, const float* normals);
void SetTextureCoords(int32_t id, const float* coords);
void SetWrap(int32_t id, bool wrapU, bool wrapV);
int32_t CloneObject(int32_t id);
int32_t CloneTree(int32_t id);
void DeleteObject(int32_t id);
void Link(int32_t parent, int32_t child);
// True when `id` is `ancestor` or lies below it.
bool IsInSubtree(int32_t id, int32_t ancestor);

// Transform values; equal values change nothing.
void SetScale(Object3D& o, int axis, double value);
void SetAngle(Object3D& o, int axis, double angle);
void SetTranslation(Object3D& o, int axis, double value);
void SetRotationOrder(Object3D& o, int32_t order);
void RebuildLocal(Object3D& o);

// Once per frame before drawing: facing objects turn, local and world
// matrices and the view matrix are brought up to date.
void UpdateWorld();
void RebuildView();

// Frees an object's vertex and face arrays (not its terrain heights).
void FreeMeshArrays(Object3D& o);

}  // namespace tobik
