/*
 * Keeps the scene's objects in one growing table, links them by index into a tree and turns their
 * scale, angles and translation into matrices. Ids stay valid when the table moves, while
 * references into it do not, so they are taken after an object is created. The setters only mark
 * an object dirty; UpdateWorld later walks the tree parents first, rebuilding what changed, and
 * the view when the camera moved. Free records are chained through `kind`, and deleting an object
 * gives its id back for the next creation.
 */
#include "d3/objects.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "base/memory.h"
#include "d3/driver3d.h"
#include "d3/surfaces.h"

namespace tobik {

ObjectTable Objects;
int32_t CurrentObject = kCameraId;
int32_t CurrentTerrain = -1;
float ViewMatrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

namespace {

constexpr float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

void Defaults(Object3D& o) {
  std::memset(&o, 0, sizeof o);
  o.kind = kObjectGroup;
  o.parent = kRootId;
  o.firstChild = o.prevSibling = o.nextSibling = -1;
  o.visible = 1;
  o.fill = o.lighting = o.smooth = o.minLinear = o.magLinear = o.mipmap = 1;
  o.culling = 1;
  o.light = -1;
  for (int a = 0; a < 3; ++a) o.scale[a] = 1, o.cosine[a] = 1;
  std::memcpy(o.local, kIdentity, sizeof kIdentity);
  std::memcpy(o.world, kIdentity, sizeof kIdentity);
  o.colourKey = -1;
  o.diffuse = 0xFFFFFF;
  o.ambient = -1;
  o.texture = -1;
  o.sourceBlend = 1;
  o.transparency = 1;
}

// New records are chained into the free list in ascending order.
void Grow() {
  int32_t old = Objects.capacity;
  int32_t capacity = old ? old * 2 : 64;
  Objects.objects = static_cast<Object3D*>(MemRealloc(Objects.objects, sizeof(Object3D) * size_t(capacity)));
  Objects.used = static_cast<uint8_t*>(MemRealloc(Objects.used, size_t(capacity)));
  for (int32_t i = old; i < capacity; ++i) {
    Objects.used[i] = 0;
    // `kind` holds the next free id. Growing from 64 to 128 chains 64 to 65 and so on up to 127,
    // which takes the old head, negative because Grow runs only when no record is free.
    Objects.objects[i].kind = i + 1 < capacity ? i + 1 : Objects.freeHead;
  }
  Objects.freeHead = old;
  Objects.capacity = capacity;
}

// Takes the node out of its parent's child list but leaves `parent` as it was; the caller sets it,
// by LinkFirst or by hand.
void Unlink(int32_t id) {
  Object3D& o = Objects.objects[id];
  if (o.prevSibling >= 0) Objects.objects[o.prevSibling].nextSibling = o.nextSibling;
  else if (o.parent >= 0) Objects.objects[o.parent].firstChild = o.nextSibling;
  if (o.nextSibling >= 0) Objects.objects[o.nextSibling].prevSibling = o.prevSibling;
  o.prevSibling = o.nextSibling = -1;
}

// The child must be unlinked already, and cycles are not checked here; Link does both.
void LinkFirst(int32_t parent, int32_t child) {
  Object3D& c = Objects.objects[child];
  Object3D& p = Objects.objects[parent];
  c.parent = parent;
  c.prevSibling = -1;
  c.nextSibling = p.firstChild;
  if (p.firstChild >= 0) Objects.objects[p.firstChild].prevSibling = child;
  p.firstChild = child;
}

template <class T>
T* CopyArray(const T* from, size_t count) {
  if (!from) return nullptr;
  T* to = static_cast<T*>(MemAlloc(sizeof(T) * count));
  std::memcpy(to, from, sizeof(T) * count);
  return to;
}

// Post-multiplies a rotation about `axis` onto rows 0..rows-1 of m.
void Rotate(double m[16], int axis, double s, double c, int rows) {
  for (int r = 0; r < rows; ++r) {
    double* row = &m[r * 4];
    double x = row[0], y = row[1], z = row[2];
    if (axis == 0) row[1] = c * y - s * z, row[2] = c * z + s * y;
    else if (axis == 1) row[0] = c * x + s * z, row[2] = c * z - s * x;
    else row[0] = c * x - s * y, row[1] = c * y + s * x;
  }
}

// The axes of each rotation order.
constexpr int kOrders[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};

// a * b for affine matrices (fourth column 0, 0, 0, 1), which every local
// and world matrix is.
void Multiply(const float a[16], const float b[16], float out[16]) {
  // Built aside so that `out` may be `a` or `b`.
  float r[16];
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 3; ++j) {
      // The fourth column of `a` is 1 only in row 3, so only that row takes in the translation of
      // `b`.
      double sum = i == 3 ? double(b[12 + j]) : 0;
      for (int k = 0; k < 3; ++k) sum += double(a[i * 4 + k]) * double(b[k * 4 + j]);
      r[i * 4 + j] = float(sum);
    }
  r[3] = r[7] = r[11] = 0, r[15] = 1;
  std::memcpy(out, r, sizeof r);
}

// The inverse of one object's local transform, post-multiplied onto m.
void ApplyInverse(double m[16], const Object3D& o) {
  // A local transform scales, rotates, then translates, so the inverse goes backwards:
  // translation, the rotations in reverse order with negated sines, then scale. Dividing works
  // because SetScale never stores 0.
  for (int c = 0; c < 3; ++c) m[12 + c] -= o.translation[c];
  const int* order = kOrders[o.rotationOrder];
  for (int k = 2; k >= 0; --k) {
    int axis = order[k];
    if (o.rotationActive[axis]) Rotate(m, axis, -o.sine[axis], o.cosine[axis], 4);
  }
  for (int c = 0; c < 3; ++c)
    if (o.scale[c] != 1)
      for (int r = 0; r < 4; ++r) m[r * 4 + c] /= o.scale[c];
}

void TurnTowardsCamera(Object3D& o) {
  // Distant objects are turned less often: at dx 30 and dz 40 the countdown becomes 14 + 5 = 19,
  // so the next 19 calls return here.
  if (--o.countdown >= 0) return;
  const float* cam = Objects.objects[kCameraId].world;
  double dx = double(cam[12]) - o.world[12], dz = double(cam[14]) - o.world[14];
  // The turn is 0 when the camera lies straight along +z, where atan2 gives a quarter circle.
  double turn = M_PI / 2 - std::atan2(dz, dx);
  if (turn != o.extraTurn) {
    o.extraTurn = turn;
    // SetAngle adds the same extra turn; both must, or setting the angle would lose it.
    o.sine[1] = std::sin(o.angle[1] + turn);
    o.cosine[1] = std::cos(o.angle[1] + turn);
    o.rotationActive[1] = 1;
    o.localDirty = 1;
  }
  double frames = std::nearbyint((std::fabs(dx) + std::fabs(dz)) * 0.2) + 5;
  o.countdown = frames < 1e9 ? int32_t(frames) : 1000000000;  // far away or not a number: seldom
}

}  // namespace

void FreeMeshArrays(Object3D& o) {
  MemFree(o.positions), o.positions = nullptr;
  MemFree(o.normals), o.normals = nullptr;
  MemFree(o.packedColours), o.packedColours = nullptr;
  MemFree(o.floatColours), o.floatColours = nullptr;
  MemFree(o.texCoords), o.texCoords = nullptr;
  MemFree(o.faces), o.faces = nullptr;
  o.vertexCount = o.faceCount = 0;
}

int32_t CreateObject() {
  if (Objects.freeHead < 0) Grow();
  int32_t id = Objects.freeHead;
  Object3D& o = Objects.objects[id];
  // Must be read before Defaults overwrites `kind`, which holds the next free id.
  Objects.freeHead = o.kind;
  Objects.used[id] = 1;
  Defaults(o);
  // A new object starts as a child of the root, so the root has to be created first.
  if (id == kRootId) o.parent = -1;
  else LinkFirst(kRootId, id);
  return id;
}

int32_t CreateMesh(int32_t vertexCount, const float* positions, int32_t faceCount, const uint16_t* faces) {
  int32_t id = CreateObject();
  // Unusable counts still give an object, an empty group without arrays.
  if (vertexCount <= 2 || faceCount <= 0 || vertexCount > kMaxMeshVertices) return id;
  Object3D& o = Objects.objects[id];
  o.vertexCount = vertexCount;
  o.positions = CopyArray(positions, size_t(vertexCount) * 3);
  o.faceCount = faceCount;
  o.faces = CopyArray(faces, size_t(faceCount) * 3);
  // An index outside the vertices is replaced by 0, so later readers of `faces` stay within the
  // arrays.
  for (int64_t i = 0; i < int64_t(faceCount) * 3; ++i)
    if (o.faces[i] >= vertexCount) o.faces[i] = 0;
  o.kind = kObjectMesh;
  o.meshChanged = 1;
  return id;
}

void SetNormals(int32_t id, const float* normals) {
  Object3D* o = ObjectAt(id);
  if (!o || o->vertexCount <= 0) return;
  if (!o->normals) o->normals = static_cast<float*>(MemAlloc(sizeof(float) * 3 * size_t(o->vertexCount)));
  for (int32_t i = 0; i < o->vertexCount; ++i) {
    const float* n = &normals[i * 3];
    // Squares are summed as doubles because those of large floats would overflow: (0, 3, 4) has
    // length 5 and becomes (0, 0.6, 0.8).
    double length = std::sqrt(double(n[0]) * n[0] + double(n[1]) * n[1] + double(n[2]) * n[2]);
    float* to = &o->normals[i * 3];
    if (length == 0 || !std::isfinite(length)) {
      to[0] = 0, to[1] = 0, to[2] = 1;
    } else {
      for (int c = 0; c < 3; ++c) to[c] = float(n[c] / length);
    }
  }
  o->meshChanged = 1;
}

void SetTextureCoords(int32_t id, const float* coords) {
  Object3D* o = ObjectAt(id);
  if (!o || o->vertexCount <= 0) return;
  if (!o->texCoords) o->texCoords = static_cast<float*>(MemAlloc(sizeof(float) * 2 * size_t(o->vertexCount)));
  std::memcpy(o->texCoords, coords, sizeof(float) * 2 * size_t(o->vertexCount));
  if (o->texture >= 0) o->meshChanged = 1;
}

void SetWrap(int32_t id, bool wrapU, bool wrapV) {
  if (Object3D* o = ObjectAt(id)) o->wrapU = wrapU, o->wrapV = wrapV;
}

bool IsInSubtree(int32_t id, int32_t ancestor) {
  // The tree has no cycles (Link refuses them), so the climb ends.
  for (int32_t p = id; p >= 0; p = Objects.objects[p].parent)
    if (p == ancestor) return true;
  return false;
}

void Link(int32_t parent, int32_t child) {
  if (!IsObject(parent) || !IsObject(child) || child == kRootId || child == parent) return;
  // Refuses a parent that lies below the child: the subtree would become a loop cut off from the
  // root.
  if (Objects.objects[child].parent == parent || IsInSubtree(parent, child)) return;
  Unlink(child);
  LinkFirst(parent, child);
  Objects.objects[child].worldDirty = 1;
}

int32_t CloneObject(int32_t id) {
  if (!IsObject(id)) return -1;
  int32_t n = CreateObject();  // may move the table
  Object3D& to = Objects.objects[n];
  const Object3D& from = Objects.objects[id];
  // The copy below overwrites the links CreateObject just made, so they are kept and put back;
  // otherwise the clone would sit in the source's place without its neighbours knowing.
  int32_t parent = to.parent, prev = to.prevSibling, next = to.nextSibling;
  // For now both records point to the same arrays; each pointer is replaced by a copy of its own
  // below.
  std::memcpy(&to, &from, sizeof to);
  to.parent = parent, to.prevSibling = prev, to.nextSibling = next, to.firstChild = -1;
  if (from.light >= 0) {
    int32_t light = CreateLight();
    // Looked up only after CreateLight, which may move the light table.
    if (const Light* source = LightAt(from.light)) Lights.items[light] = *source;
    Light& l = Lights.items[light];
    l.owner = n;
    l.changed = 1;
    l.driverHandle[0] = l.driverHandle[1] = nullptr;
    to.light = light;
  }
  size_t v = size_t(from.vertexCount);
  // The heights form a grid of corners: a width of 16 and a depth of 8 take 17 * 9 = 153 values.
  to.heights = CopyArray(from.heights, size_t(from.terrainWidth + 1) * size_t(from.terrainDepth + 1));
  to.positions = CopyArray(from.positions, v * 3);
  to.normals = CopyArray(from.normals, v * 3);
  to.packedColours = CopyArray(from.packedColours, v);
  to.floatColours = CopyArray(from.floatColours, v * 4);
  to.texCoords = CopyArray(from.texCoords, v * 2);
  to.faces = CopyArray(from.faces, size_t(from.faceCount) * 3);
  // The clone is one more user of the texture, matched by the ReleaseTexture in DeleteOne.
  if (to.texture >= 0 && IsTexture(to.texture)) ++Textures.items[to.texture].refCount;
  else to.texture = -1;
  // The handles belong to the source; a shared one would be released twice.
  to.driverHandle[0] = to.driverHandle[1] = nullptr;
  to.worldDirty = 1;
  return n;
}

int32_t CloneTree(int32_t id) {
  if (!IsObject(id) || id == kRootId || id == kCameraId) return CreateObject();
  int32_t top = CloneObject(id);
  // Pre-order through the source's subtree; `clones` holds the clone of
  // each source on the path from id down to the current node.
  std::vector<int32_t> clones{top};
  int32_t s = Objects.objects[id].firstChild;
  int32_t parentClone = top;
  while (s >= 0) {
    int32_t c = CloneObject(s);
    // A fresh clone is no ancestor of anything: no cycle check (which
    // would climb the whole depth at each node of a deep chain).
    Unlink(c);
    LinkFirst(parentClone, c);
    const Object3D& so = Objects.objects[s];
    if (so.firstChild >= 0) {
      clones.push_back(c);
      parentClone = c;
      s = so.firstChild;
      continue;
    }
    // Up until a node with a next sibling, not above id.
    while (s != id && Objects.objects[s].nextSibling < 0) {
      s = Objects.objects[s].parent;
      if (s == id) break;
      // Leaving a level drops its clone, so the next sibling goes under the clone one level up.
      clones.pop_back();
      parentClone = clones.back();
    }
    if (s == id) break;
    s = Objects.objects[s].nextSibling;
  }
  return top;
}

namespace {

void DeleteOne(int32_t id) {
  Object3D& o = Objects.objects[id];
  if (o.texture >= 0) ReleaseTexture(o.texture);
  o.texture = -1;
  if (o.light >= 0) FreeLight(o.light);
  o.light = -1;
  MemFree(o.heights), o.heights = nullptr;
  // The driver's copy goes while the mesh arrays still exist.
  Driver.ReleaseMesh(o);
  FreeMeshArrays(o);
  // Before `parent` is cleared, since Unlink needs it to move the parent's `firstChild` on.
  Unlink(id);
  o.parent = -1;
  Objects.used[id] = 0;
  o.kind = Objects.freeHead;
  Objects.freeHead = id;
  if (CurrentTerrain == id) CurrentTerrain = -1;
}

}  // namespace

void DeleteObject(int32_t id) {
  if (!IsObject(id)) return;
  // The camera outlives the group it was linked into: it goes back to
  // the root with its own transform, so that id 1 stays the camera.
  if (id != kCameraId && id != kRootId && IsInSubtree(kCameraId, id)) {
    Unlink(kCameraId);
    LinkFirst(kRootId, kCameraId);
    Objects.objects[kCameraId].worldDirty = 1;
  }
  // Children first, without recursion: trees may be deep.
  int32_t n = id;
  // Each deletion moves the parent's `firstChild` to the next sibling, so going back to the parent
  // finds what is left until id itself is a leaf.
  for (;;) {
    while (Objects.objects[n].firstChild >= 0) n = Objects.objects[n].firstChild;
    int32_t parent = Objects.objects[n].parent;
    DeleteOne(n);
    if (n == id) break;
    n = parent;
  }
}

void SetScale(Object3D& o, int axis, double value) {
  // 0 would collapse the axis and break the division in ApplyInverse, so it counts as 1.
  if (value == 0) value = 1;
  if (value == o.scale[axis]) return;
  o.scale[axis] = value;
  o.localDirty = 1;
}

void SetAngle(Object3D& o, int axis, double angle) {
  if (angle == o.angle[axis]) return;
  o.angle[axis] = angle;
  double turned = axis == 1 ? angle + o.extraTurn : angle;
  o.sine[axis] = std::sin(turned);
  o.cosine[axis] = std::cos(turned);
  // Axis 1 stays active at angle 0 while the turn towards the camera is not 0.
  o.rotationActive[axis] = angle != 0 || (axis == 1 && o.extraTurn != 0);
  o.localDirty = 1;
}

void SetTranslation(Object3D& o, int axis, double value) {
  if (value == o.translation[axis]) return;
  o.translation[axis] = value;
  o.localDirty = 1;
}

void SetRotationOrder(Object3D& o, int32_t order) {
  if (order < 0 || order > 5) order = 0;
  if (order == o.rotationOrder) return;
  o.rotationOrder = order;
  o.localDirty = 1;
}

void RebuildLocal(Object3D& o) {
  double m[16] = {o.scale[0], 0, 0, 0, 0, o.scale[1], 0, 0, 0, 0, o.scale[2], 0, 0, 0, 0, 1};
  // Three rows suffice: the translation row is still zero here and is filled afterwards.
  for (int axis : kOrders[o.rotationOrder])
    if (o.rotationActive[axis]) Rotate(m, axis, o.sine[axis], o.cosine[axis], 3);
  for (int c = 0; c < 3; ++c) m[12 + c] += o.translation[c];
  for (int i = 0; i < 16; ++i) o.local[i] = float(m[i]);
  o.localDirty = 0;
  o.worldDirty = 1;
}

void RebuildView() {
  // The camera's ancestors below the root, outermost first.
  std::vector<int32_t> chain;
  for (int32_t p = kCameraId; p > kRootId; p = Objects.objects[p].parent) chain.push_back(p);
  double m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  // The world matrix multiplies the camera's local by its parent's and so on outwards, so its
  // inverse starts with the outermost. It reads scale, angles and translation directly, not the
  // local matrices.
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) ApplyInverse(m, Objects.objects[*it]);
  for (int i = 0; i < 16; ++i) ViewMatrix[i] = float(m[i]);
}

void UpdateWorld() {
  if (Objects.capacity == 0) return;
  Object3D* all = Objects.objects;
  int32_t n = all[kRootId].firstChild;
  while (n >= 0) {
    Object3D& o = all[n];
    if (o.kind == kObjectFacing) TurnTowardsCamera(o);
    if (o.localDirty) RebuildLocal(o);
    // A parent's mark is from this same walk because parents are visited first; a change thus
    // reaches every descendant.
    bool ancestorChanged = o.parent != kRootId && all[o.parent].mark;
    o.mark = 0;
    if (o.worldDirty || ancestorChanged) {
      o.worldDirty = 0;
      if (Light* l = LightAt(o.light)) l->changed = 1;
      if (o.parent == kRootId) std::memcpy(o.world, o.local, sizeof o.world);
      else Multiply(o.local, all[o.parent].world, o.world);
      if (n == kCameraId) RebuildView();
      o.mark = 1;
    }
    // Pre-order: first child, else the next sibling of the nearest
    // ancestor that has one.
    if (o.firstChild >= 0) {
      n = o.firstChild;
      continue;
    }
    while (n > kRootId && all[n].nextSibling < 0) n = all[n].parent;
    n = n > kRootId ? all[n].nextSibling : -1;
  }
}

}  // namespace tobik
