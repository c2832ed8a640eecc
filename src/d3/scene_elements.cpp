// The elements of the scene tree: shapes, ids, linking, deleting, the
// transform values and the render switches of objects and of the scene.
#include <algorithm>
#include <cmath>

#include "d3/driver3d.h"
#include "d3/element_helpers.h"
#include "d3/objects.h"
#include "d3/shapes.h"
#include "d3/surfaces.h"
#include "engine/compiler.h"
#include "engine/element_ids.h"
#include "engine/value_kind_table.h"

namespace tobik {

namespace {

// Adapts a shape maker that returns an integer id to the number result an element gives. The maker
// is a template argument, so each shape gets an executor address of its own for the table.
template <int32_t (*Make)()>
double ExecMake() {
  return Make();
}
double ExecTorus() { return MakeTorus(RunNumber()); }
double ExecRotary() { return MakeRotary(ReadTextOperand().View()); }
// Makes the new object current as well as returning its id, just as the shape makers do in their
// last step.
double ExecEmpty() {
  CurrentObject = CreateObject();
  return CurrentObject;
}

// An id that names no object leaves -1 as the current object, and the setters below then do
// nothing. CurrentTerrain follows only when the object is a terrain; choosing another kind of
// object keeps the previous terrain current.
void BecomeCurrent(int32_t id) {
  CurrentObject = IsObject(id) ? id : -1;
  if (CurrentObject >= 0 && Objects.objects[id].terrain) CurrentTerrain = id;
}

// The copy becomes the current object. The id is returned as CloneTree gave it, even when
// BecomeCurrent turned it into -1 for the current object.
double ExecClone() {
  int32_t id = CloneTree(ReadInt32Operand());
  BecomeCurrent(id);
  return id;
}

void ExecSetObjectId() { BecomeCurrent(ReadInt32Operand()); }
double ExecObjectId() { return CurrentObject; }

// n + 1 ids (the block header's param).
void ExecDelete() {
  // The loop runs down to 0 inclusive, so a param of 2 reads three ids. The operand is read before
  // it is tested, so a refused id still uses up its place and the next read gets the right
  // operand.
  for (int32_t n = Self()->param; n >= 0; --n) {
    int32_t id = ReadInt32Operand();
    // Ids up to kCameraId belong to the root and the camera, which the scene cannot do without.
    if (id > kCameraId) DeleteObject(id);
  }
}
// The form for exactly one operand, entered in the table as oneFn; it needs no count from the
// block header.
void ExecDeleteOne() {
  int32_t id = ReadInt32Operand();
  if (id > kCameraId) DeleteObject(id);
}
// The current object becomes the parent of each id read. As with deleting, the header's param is
// one less than the number of operands.
void ExecLink() {
  for (int32_t n = Self()->param; n >= 0; --n) Link(CurrentObject, ReadInt32Operand());
}
void ExecLinkOne() { Link(CurrentObject, ReadInt32Operand()); }

// The root and the camera cannot be hidden, and setting the present state again does nothing. An
// object that carries a light switches the light with it and marks it changed, so hiding a lamp
// object also turns off its light.
void SetVisible(bool on) {
  Object3D* o = Current();
  if (!o || CurrentObject <= kCameraId || o->visible == on) return;
  o->visible = on;
  if (Light* l = LightAt(o->light)) l->enabled = on, l->changed = 1;
}
void ExecSetVisible() { SetVisible(RunLogical() != 0); }
// Goes through SetVisible and does not flip the field itself, so that the root and camera guard
// and the light's state are kept here too.
void ExecToggleVisible() {
  if (Object3D* o = Current()) SetVisible(!o->visible);
}
uint8_t ExecVisible() {
  Object3D* o = Current();
  return o && o->visible;
}

// The operand is evaluated before the current object is looked up, and the order matters in the
// setters that follow as well. An operand may itself be an element that makes a shape and so
// changes the current object; the lookup then finds the new one. It is also used up when there is
// no current object.
template <int kAxis>
void ExecSetScale() {
  double v = RunNumber();
  if (Object3D* o = Current()) SetScale(*o, kAxis, v);
}
template <int kAxis>
double ExecScale() {
  // Without a current object the scale reads as 1, the neutral factor, while angles and
  // translations read as 0.
  Object3D* o = Current();
  return o ? o->scale[kAxis] : 1;
}
template <int kAxis>
void ExecSetAngle() {
  double v = ReadAngleOperand();
  if (Object3D* o = Current()) SetAngle(*o, kAxis, v);
}
template <int kAxis>
double ExecAngle() {
  Object3D* o = Current();
  return o ? o->angle[kAxis] : 0;
}
template <int kAxis>
void ExecSetTranslation() {
  double v = RunNumber();
  if (Object3D* o = Current()) SetTranslation(*o, kAxis, v);
}
template <int kAxis>
double ExecTranslation() {
  Object3D* o = Current();
  return o ? o->translation[kAxis] : 0;
}

// The value is passed on as read; any limit on the order is left to SetRotationOrder.
void ExecSetOrder() {
  int32_t order = ReadInt32Operand();
  if (Object3D* o = Current()) SetRotationOrder(*o, order);
}
double ExecOrder() {
  Object3D* o = Current();
  return o ? o->rotationOrder : 0;
}

void ExecSetSplits() {
  int32_t s = ReadInt32Operand();
  // Values below 2 give 4, not 2, and values above 100 give 100: 1 becomes 4, 2 stays 2 and 250
  // becomes 100. The shape code divides by this number, so it must never reach 0.
  Scene.splits = s < 2 ? 4 : s > 100 ? 100 : s;
}
double ExecSplits() { return Scene.splits; }

// Global switches of the scene.
template <bool SceneSettings::*F>
void ExecSetSwitch() {
  Scene.*F = RunLogical() != 0;
}
// The field is a template argument, so one body serves every scene switch while each still has a
// separate function address for its table row.
template <bool SceneSettings::*F>
void ExecToggleSwitch() {
  Scene.*F = !(Scene.*F);
}
template <bool SceneSettings::*F>
uint8_t ExecSwitch() {
  return Scene.*F;
}

// The current object's switches; without one the reader gives the global.
template <uint8_t Object3D::*F>
void ExecSetObjectSwitch() {
  bool on = RunLogical() != 0;
  if (Object3D* o = Current()) o->*F = on;
}
// Flips the object's own value; the scene's switch of the same name is neither read nor changed.
template <uint8_t Object3D::*F>
void ExecToggleObjectSwitch() {
  if (Object3D* o = Current()) o->*F = !(o->*F);
}
// F is the object's field and G the scene switch that answers in its place when no object is
// current.
template <uint8_t Object3D::*F, bool SceneSettings::*G>
uint8_t ExecObjectSwitch() {
  Object3D* o = Current();
  return o ? o->*F : Scene.*G;
}

void ExecSetCulling() {
  int32_t c = ReadInt32Operand();
  // Anything outside 0 to 2 is stored as 0, which culls neither side. The test comes before the
  // narrowing to 16 bits, so a large number cannot wrap round into the valid range.
  if (Object3D* o = Current()) o->culling = int16_t(c >= 0 && c <= 2 ? c : 0);
}
// Reads 1 without a current object, unlike the 0 that an invalid setting stores.
double ExecCulling() {
  Object3D* o = Current();
  return o ? o->culling : 1;
}

// Inside out: normals negated, every face wound the other way.
void ExecInvert() {
  Object3D* o = Current();
  // Group nodes and other objects without a mesh are left alone. Normals are optional and are
  // tested separately.
  if (!o || !o->positions) return;
  if (o->normals)
    for (int64_t i = 0; i < int64_t(o->vertexCount) * 3; ++i) o->normals[i] = -o->normals[i];
  // Swapping the last two corners reverses the winding: (0, 1, 2) becomes (0, 2, 1). Normals and
  // winding must turn together, or lighting and culling would disagree about which side is the
  // front.
  for (int32_t f = 0; f < o->faceCount; ++f) std::swap(o->faces[f * 3 + 1], o->faces[f * 3 + 2]);
  // The arrays were edited in place, so what the driver holds for this mesh is stale; it is
  // released and the mesh marked as changed.
  Driver.ReleaseMesh(*o);
  o->meshChanged = 1;
}

// Unit size: the larger of the x and y extents becomes 1, centred in x and
// y; the children move and scale with the mesh.
void ExecNormalize() {
  Object3D* o = Current();
  if (!o || !o->positions || o->vertexCount <= 0) return;
  // The bounds start from the first vertex, so the loop can begin at the second; this is why an
  // empty mesh must have returned already.
  float lo[2] = {o->positions[0], o->positions[1]}, hi[2] = {lo[0], lo[1]};
  for (int32_t i = 1; i < o->vertexCount; ++i)
    for (int c = 0; c < 2; ++c) {
      lo[c] = std::min(lo[c], o->positions[i * 3 + c]);
      hi[c] = std::max(hi[c], o->positions[i * 3 + c]);
    }
  double e = std::max(double(hi[0]) - lo[0], double(hi[1]) - lo[1]);
  // A mesh with no extent in x and y, or with one that is not finite, keeps its size. The negated
  // test also catches a NaN, which would fail a plain comparison with 0.
  if (!(e > 0) || !std::isfinite(e)) e = 1;
  // With x from 0 to 4 and y from 0 to 2, e is 4, k is 0.25 and the centre is (2, 1). A vertex at
  // (4, 2, 8) then lands on (0.5, 0.25, 2).
  double k = 1 / e, cx = (double(lo[0]) + hi[0]) / 2, cy = (double(lo[1]) + hi[1]) / 2;
  // A mesh that already fits is left untouched, which avoids releasing and rebuilding it on
  // repeated calls.
  if (std::fabs(k - 1) < 0.0001 && std::fabs(cx) < 0.0001 && std::fabs(cy) < 0.0001) return;
  // z is scaled but not measured or centred. The factor is positive and equal on the three axes,
  // so the normals keep their directions and need no change.
  for (int32_t i = 0; i < o->vertexCount; ++i) {
    float* p = &o->positions[i * 3];
    p[0] = float((p[0] - cx) * k), p[1] = float((p[1] - cy) * k), p[2] = float(p[2] * k);
  }
  Driver.ReleaseMesh(*o);
  o->meshChanged = 1;
  // Direct children get the same shift and factor, so they keep their place relative to the mesh.
  // In the example above, a child at (2, 1, 4) with scale 1 moves to (0, 0, 1) with scale 0.25.
  for (int32_t c = o->firstChild; c >= 0; c = Objects.objects[c].nextSibling) {
    Object3D& child = Objects.objects[c];
    SetTranslation(child, 0, (child.translation[0] - cx) * k);
    SetTranslation(child, 1, (child.translation[1] - cy) * k);
    SetTranslation(child, 2, child.translation[2] * k);
    for (int a = 0; a < 3; ++a) SetScale(child, a, child.scale[a] * k);
    child.localDirty = 1;
  }
}

// One row for a shape that takes no operand; FN becomes the template argument of ExecMake.
#define MAKE(ID, FN, MEANING) \
  ElementRow { .id = ID, .kind = Kind::Number, .shape = Shape::Plain, .fn = AsAny(ExecMake<FN>), .meaning = MEANING }

// Expands to two rows with the same id, a command that sets and a number that reads, so a use in
// the table counts as two entries.
#define PROPERTY(ID, SET, GET, WHAT)                                                                          \
  ElementRow{.id = ID, .kind = Kind::Command, .shape = Shape::Positional, .fn = AsAny(SET),                   \
             .operands = kNumberOperand, .meaning = "set the current object's " WHAT},                        \
      ElementRow {                                                                                            \
    .id = ID, .kind = Kind::Number, .shape = Shape::Plain, .fn = AsAny(GET), .meaning = "the current object's " WHAT \
  }

// The compile function is given both executors, one for a command with an operand and one for the
// bare command that toggles. A second row with the same id reads the switch.
#define SWITCH(ID, FIELD, WHAT)                                                                             \
  ElementRow{.id = ID, .kind = Kind::Command, .shape = Shape::Custom, .fn = AsAny(ExecSetSwitch<FIELD>),   \
             .compile = CompileLogicalSetting<ExecSetSwitch<FIELD>, ExecToggleSwitch<FIELD>>,              \
             .meaning = WHAT " on or off; toggled without an operand"},                                    \
      ElementRow {                                                                                          \
    .id = ID, .kind = Kind::Logical, .shape = Shape::Plain, .fn = AsAny(ExecSwitch<FIELD>), .meaning = WHAT \
  }

// Works like SWITCH on a field of the current object. GLOBAL is used by the reading row alone, as
// its answer when no object is current.
#define OBJECT_SWITCH(ID, FIELD, GLOBAL, WHAT)                                                                  \
  ElementRow{.id = ID, .kind = Kind::Command, .shape = Shape::Custom, .fn = AsAny(ExecSetObjectSwitch<FIELD>), \
             .compile = CompileLogicalSetting<ExecSetObjectSwitch<FIELD>, ExecToggleObjectSwitch<FIELD>>,      \
             .meaning = "the current object's " WHAT " on or off; toggled without an operand"},                \
      ElementRow {                                                                                              \
    .id = ID, .kind = Kind::Logical, .shape = Shape::Plain, .fn = AsAny(ExecObjectSwitch<FIELD, GLOBAL>),       \
    .meaning = "the current object's " WHAT                                                                     \
  }

// An id may stand here twice, once as a command and once as a value; the kind tells the two apart.
// Rows of shape Nary carry two executors, fn for a counted list and oneFn for a single operand.
const ElementRow kSceneElements[] = {
    MAKE(kD3dWall, MakeWall, "a new wall facing -z; its id"),
    MAKE(kD3dTriangle, MakeTriangle, "a new triangle facing -z; its id"),
    MAKE(kD3dCube, MakeCube, "a new cube (upper and lower switches); its id"),
    MAKE(kD3dSphere, MakeSphere, "a new sphere; its id"),
    MAKE(kD3dHemisphere, MakeHemisphere, "a new hemisphere (lower switch); its id"),
    MAKE(kD3dCylinder, MakeCylinder, "a new cylinder (upper and lower switches); its id"),
    MAKE(kD3dCone, MakeCone, "a new cone (lower switch); its id"),
    MAKE(kD3dCircle, MakeDisc, "a new disc facing -z; its id"),
    {.id = kD3dTorus, .kind = Kind::Number, .shape = Shape::Positional, .fn = AsAny(ExecTorus),
     .operands = kNumberOperand, .meaning = "a new torus of a thickness; its id"},
    {.id = kD3dRotary, .kind = Kind::Number, .shape = Shape::Positional, .fn = AsAny(ExecRotary),
     .operands = kTextOperand3d, .meaning = "a new body of revolution of a profile, lines of height and radius"},
    {.id = kD3dEmpty, .kind = Kind::Number, .shape = Shape::Plain, .fn = AsAny(ExecEmpty),
     .meaning = "a new empty object; its id"},
    {.id = kD3dClone, .kind = Kind::Number, .shape = Shape::Positional, .fn = AsAny(ExecClone),
     .operands = kNumberOperand, .meaning = "a copy of an object and everything below it; its id"},
    {.id = kD3dObjectId, .kind = Kind::Command, .shape = Shape::Positional, .fn = AsAny(ExecSetObjectId),
     .operands = kNumberOperand, .meaning = "make an object the current one (-1 when there is none)"},
    {.id = kD3dObjectId, .kind = Kind::Number, .shape = Shape::Plain, .fn = AsAny(ExecObjectId),
     .meaning = "the current object's id"},
    {.id = kD3dDelete, .kind = Kind::Command, .shape = Shape::Nary, .fn = AsAny(ExecDelete), .operands = kNumberOperand,
     .oneFn = AsAny(ExecDeleteOne), .meaning = "delete objects and everything below them (not the root or camera)"},
    {.id = kD3dLink, .kind = Kind::Command, .shape = Shape::Nary, .fn = AsAny(ExecLink), .operands = kNumberOperand,
     .oneFn = AsAny(ExecLinkOne), .meaning = "link objects below the current object"},
    {.id = kD3dVisible, .kind = Kind::Command, .shape = Shape::Custom, .fn = AsAny(ExecSetVisible),
     .compile = CompileLogicalSetting<ExecSetVisible, ExecToggleVisible>,
     .meaning = "show or hide the current object; toggled without an operand"},
    {.id = kD3dVisible, .kind = Kind::Logical, .shape = Shape::Plain, .fn = AsAny(ExecVisible),
     .meaning = "the current object is shown"},
    PROPERTY(kD3dScaleX, ExecSetScale<0>, ExecScale<0>, "scale along x"),
    PROPERTY(kD3dScaleY, ExecSetScale<1>, ExecScale<1>, "scale along y"),
    PROPERTY(kD3dScaleZ, ExecSetScale<2>, ExecScale<2>, "scale along z"),
    PROPERTY(kD3dRotateX, ExecSetAngle<0>, ExecAngle<0>, "rotation about x"),
    PROPERTY(kD3dRotateY, ExecSetAngle<1>, ExecAngle<1>, "rotation about y"),
    PROPERTY(kD3dRotateZ, ExecSetAngle<2>, ExecAngle<2>, "rotation about z"),
    PROPERTY(kD3dTransX, ExecSetTranslation<0>, ExecTranslation<0>, "translation along x"),
    PROPERTY(kD3dTransY, ExecSetTranslation<1>, ExecTranslation<1>, "translation along y"),
    PROPERTY(kD3dTransZ, ExecSetTranslation<2>, ExecTranslation<2>, "translation along z"),
    PROPERTY(kD3dOrder, ExecSetOrder, ExecOrder, "rotation order, 0 to 5"),
    PROPERTY(kD3dCulling, ExecSetCulling, ExecCulling, "culling: 0 both sides, 1 or 2 one winding"),
    {.id = kD3dSplits, .kind = Kind::Command, .shape = Shape::Positional, .fn = AsAny(ExecSetSplits),
     .operands = kNumberOperand, .meaning = "segments of new round shapes, 2 to 100"},
    {.id = kD3dSplits, .kind = Kind::Number, .shape = Shape::Plain, .fn = AsAny(ExecSplits),
     .meaning = "segments of new round shapes"},
    SWITCH(kD3dUpper, &SceneSettings::upper, "new shapes have their top"),
    SWITCH(kD3dLower, &SceneSettings::lower, "new shapes have their bottom"),
    SWITCH(kD3dSolid, &SceneSettings::fill, "solid filling (off: wireframe)"),
    SWITCH(kD3dLighting, &SceneSettings::lighting, "lighting"),
    SWITCH(kD3dSmooth, &SceneSettings::smooth, "smooth shading"),
    SWITCH(kD3dMinfilter, &SceneSettings::minLinear, "linear minification of textures"),
    SWITCH(kD3dMagfilter, &SceneSettings::magLinear, "linear magnification of textures"),
    SWITCH(kD3dMipmap, &SceneSettings::mipmap, "mipmaps of textures"),
    OBJECT_SWITCH(kD3dObjectSolid, &Object3D::fill, &SceneSettings::fill, "solid filling"),
    OBJECT_SWITCH(kD3dObjectLighting, &Object3D::lighting, &SceneSettings::lighting, "lighting"),
    OBJECT_SWITCH(kD3dObjectSmooth, &Object3D::smooth, &SceneSettings::smooth, "smooth shading"),
    OBJECT_SWITCH(kD3dObjectMinfilter, &Object3D::minLinear, &SceneSettings::minLinear, "linear minification"),
    OBJECT_SWITCH(kD3dObjectMagfilter, &Object3D::magLinear, &SceneSettings::magLinear, "linear magnification"),
    OBJECT_SWITCH(kD3dObjectMipmap, &Object3D::mipmap, &SceneSettings::mipmap, "mipmaps"),
    {.id = kD3dInvert, .kind = Kind::Command, .shape = Shape::Plain, .fn = AsAny(ExecInvert),
     .meaning = "turn the current mesh inside out"},
    {.id = kD3dNormalize, .kind = Kind::Command, .shape = Shape::Plain, .fn = AsAny(ExecNormalize),
     .meaning = "scale the current mesh to unit size, centred in x and y"},
};

}  // namespace

void RegisterSceneElements() {
  RegisterElements(kSceneElements);
  // The toggle is no row's fn, being reached through the compile function of the d3d_visible row,
  // so it is given its name here.
  NameExecutor(AsAny(ExecToggleVisible), "toggle d3d_visible");
}

}  // namespace tobik
