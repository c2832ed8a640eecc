// The elements of surfaces and light: object colours and material,
// textures and their mapping, blending, lights, and the scene's
// background, ambient light, fog, view distances and texture reduction.
#include <algorithm>
#include <cmath>

#include "d3/element_helpers.h"
#include "d3/objects.h"
#include "d3/shapes.h"
#include "d3/surfaces.h"
#include "engine/element_ids.h"
#include "engine/value_kind_table.h"

namespace tobik {

namespace {

// Colour values of the current object's material.
void ColourChanged(Object3D& o) {
  // Mode 2 makes the object's own colour values its material, so changing one of them, say the
  // specular colour, also brings the stored diffuse and ambient colours into use.
  o.colourMode = 2;
  BuildObjectMaterial(o);
}

// The setters read their operand before they look up the object, so it is evaluated even when
// there is no current object, and an operand that itself changes the current object is answered by
// the new one.
void ExecSetColour() {
  int32_t c = ReadColourOperand();
  Object3D* o = Current();
  if (!o) return;
  // The two special numbers only switch the mode: -1 gives mode 0 and -2 gives mode 1. The stored
  // diffuse colour stays, so it is still there for a later change to mode 2.
  if (c == -1 || c == -2) {
    o->colourMode = c == -1 ? 0 : 1;
    return;
  }
  // Other negative numbers, from -3 down, count as black.
  if (c < 0) c = 0;
  // The mode belongs in this test: after colour 255 and then -1, setting 255 again finds the same
  // diffuse value but mode 0, and still has to switch back to mode 2.
  if (o->colourMode == 2 && o->diffuse == c) return;
  o->diffuse = c;
  ColourChanged(*o);
}
// Turns the mode back into the number that sets it, so a value read here can be given to
// ExecSetColour again. Without an object the answer is 0, the same as for black.
double ExecColour() {
  Object3D* o = Current();
  if (!o) return 0;
  return o->colourMode == 0 ? -1 : o->colourMode == 1 ? -2 : o->diffuse;
}

// One body serves the emissive and the specular colour; the member pointer picks the field at
// compile time. Negative numbers become 0 because these fields have no special values.
template <int32_t Object3D::*F>
void ExecSetObjectColour() {
  int32_t c = std::max(ReadColourOperand(), 0);
  Object3D* o = Current();
  if (!o || o->*F == c) return;
  o->*F = c;
  ColourChanged(*o);
}
template <int32_t Object3D::*F>
double ExecObjectColour() {
  Object3D* o = Current();
  return o ? o->*F : 0;
}

void ExecSetAmbient() {
  int32_t c = ReadColourOperand();
  // Every negative number is stored as -1, so that equal meanings compare equal in the test below
  // and reading gives back a single value.
  if (c < 0) c = -1;
  Object3D* o = Current();
  if (!o || o->ambient == c) return;
  o->ambient = c;
  ColourChanged(*o);
}
double ExecAmbient() {
  Object3D* o = Current();
  return o ? o->ambient : -1;
}

void ExecSetPower() {
  double v = RunNumber();
  // Not-a-number has to be caught first: std::clamp would pass it through, and since it never
  // equals itself the test for an unchanged value would never hold.
  v = std::isnan(v) ? 0 : std::clamp(v, 0.0, 128.0);
  Object3D* o = Current();
  if (!o || o->power == v) return;
  o->power = v;
  ColourChanged(*o);
}
double ExecPower() {
  Object3D* o = Current();
  return o ? o->power : 5;
}

void GiveTexture(Object3D& o, const Picture& picture) {
  // The new entry is added before the old one is released. When the same picture is given again,
  // its count goes up and then back, for example 2, 3, 2, and never dips below its starting value,
  // which could free an entry still in use.
  int32_t previous = o.texture;
  o.texture = AddTexture(picture);
  ReleaseTexture(previous);
  o.meshChanged = 1;
}

void ExecSetTexture() {
  Picture picture;
  RunValue(picture);
  // The texture entry is only made when there is an object to hold it; otherwise the picture is
  // read and dropped with no count taken.
  if (Object3D* o = Current()) GiveTexture(*o, picture);
}
void ExecTexture(Picture& out) {
  Object3D* o = Current();
  out = o ? TexturePicture(o->texture) : Picture();
}

void ExecSetTransparent() {
  int32_t code = ReadInt32Operand();
  // Codes outside 0 to 100 fall back to 1, which means no blending, rather than being ignored.
  if (code < 0 || code > 100) code = 1;
  Object3D* o = Current();
  if (!o || o->transparency == code) return;
  o->transparency = code;
  // The units digit is the source factor and the tens digit the destination factor: 65 gives
  // source 5 and destination 6. Source factor 10 does not fit in one digit, so code 100 stands for
  // it, with destination 0.
  o->sourceBlend = code == 100 ? 10 : code % 10;
  o->destBlend = code == 100 ? 0 : code / 10;
  o->blending = code != 1;
  // Sorting is asked for when the destination takes part or the source factor is above 5. Code 1
  // gives neither blending nor sorting, code 5 blending without sorting, and code 100 both,
  // through its source factor 10.
  o->sorted = o->destBlend != 0 || o->sourceBlend > 5;
}
double ExecTransparent() {
  Object3D* o = Current();
  return o ? o->transparency : 1;
}

void SetAlphaReference(Object3D& o, double v) {
  v = std::isnan(v) ? 0 : std::clamp(v, 0.0, 1.0);
  if (o.alphaReference == v) return;
  o.alphaReference = v;
  // The test works on the byte, not on the number as set: 0.5 becomes 127.5 and rounds to 128,
  // while 0.001 becomes 0.255 and rounds to 0, which leaves the alpha test off although 0.001 is
  // still what reading returns.
  o.alphaReferenceByte = int32_t(std::nearbyint(v * 255));
  o.alphaTest = o.alphaReferenceByte != 0;
}
void ExecSetAlphaReference() {
  double v = RunNumber();
  if (Object3D* o = Current()) SetAlphaReference(*o, v);
}
double ExecAlphaReference() {
  Object3D* o = Current();
  return o ? o->alphaReference : 0;
}

// Textured shapes that show their texture's holes.
double ExecBillboard() {
  Picture picture;
  RunValue(picture);
  // The picture is read before the wall is made, so an operand that makes an object of its own
  // cannot take the current object away from the new wall.
  int32_t id = MakeWall();
  Object3D& o = Objects.objects[id];
  o.kind = kObjectFacing;
  GiveTexture(o, picture);
  // Switches the new object to mode 2, so that its material is built from the colour values it
  // starts with.
  ColourChanged(o);
  // A reference of 0.5 turns the alpha test on with byte 128, which is what lets the transparent
  // parts of the picture show as holes.
  SetAlphaReference(o, 0.5);
  return id;
}
double ExecCross() {
  Picture picture;
  RunValue(picture);
  int32_t id = MakeCross();
  Object3D& o = Objects.objects[id];
  // Unlike the billboard, the cross keeps the kind MakeCross gave it, so it is not made to face
  // the camera.
  GiveTexture(o, picture);
  ColourChanged(o);
  SetAlphaReference(o, 0.5);
  return id;
}

void ExecTextureMapping() {
  TextureMapping m;
  // The twelve reads follow the order of kMappingOperands exactly; the rotation about z comes
  // before x and y. Changing one order without the other would put values into the wrong fields.
  m.method = ReadInt32Operand();
  m.type = ReadInt32Operand();
  for (double& c : m.origin) c = RunNumber();
  m.rotationZ = ReadAngleOperand();
  m.rotationX = ReadAngleOperand();
  m.rotationY = ReadAngleOperand();
  m.offsetU = RunNumber();
  m.offsetV = RunNumber();
  m.scaleU = RunNumber();
  m.scaleV = RunNumber();
  if (Object3D* o = Current()) MapTexture(*o, m);
}

// Lights.
double ExecNewLight() {
  int32_t id = CreateObject();
  int32_t light = CreateLight();
  Object3D& o = Objects.objects[id];
  o.kind = kObjectLight;
  // Object and light refer to each other by index: the object holds its light's index, and the
  // light holds its owner's id. Both must be set for CurrentLight to find the light and for the
  // light to lead back to its object.
  o.light = light;
  Lights.items[light].owner = id;
  CurrentObject = id;
  return id;
}

// Gives null for no object, for an object of another kind and for a light index not in use. The
// light setters then do nothing, and the getters answer with a default.
Light* CurrentLight() {
  Object3D* o = Current();
  return o && o->kind == kObjectLight ? LightAt(o->light) : nullptr;
}

void ExecSetLightColour() {
  int32_t c = std::max(ReadColourOperand(), 0);
  Light* l = CurrentLight();
  if (!l || l->colour == c) return;
  l->colour = c;
  // The driver's block holds colours as floats, so the number as set is kept for reading and the
  // block is worked out from it.
  RecomputeLight(*l);
}
double ExecLightColour() {
  Light* l = CurrentLight();
  return l ? l->colour : 0;
}
void ExecSetLightType() {
  int32_t t = ReadInt32Operand();
  Light* l = CurrentLight();
  // A type outside 1 to 3 leaves the light as it was, with no fallback value.
  if (!l || t < 1 || t > 3 || l->type == t) return;
  l->type = t;
  // The type is a field of the driver's block itself, so marking the light as changed is enough
  // and nothing has to be recomputed.
  l->changed = 1;
}
double ExecLightType() {
  Light* l = CurrentLight();
  return l ? l->type : 3;
}
template <double Light::*F>
void ExecSetLightAngle() {
  // Angles are in radians here and are cut at half a turn; the same body serves the inner and the
  // outer cone.
  double a = std::min(ReadAngleOperand(), M_PI);
  Light* l = CurrentLight();
  if (!l || l->*F == a) return;
  l->*F = a;
  RecomputeLight(*l);
}
template <double Light::*F>
double ExecLightAngle() {
  Light* l = CurrentLight();
  return l ? l->*F : 0;
}
void ExecSetLightRange() {
  double v = RunNumber();
  v = v > 0 ? v : 0;  // negative and not a number: 0
  Light* l = CurrentLight();
  if (!l || l->rangeValue == v) return;
  // The double is kept for reading and for the comparison above, since a value such as 0.1 would
  // not equal its float form; the driver's block gets the float.
  l->rangeValue = v;
  l->range = float(v);
  l->changed = 1;
}
double ExecLightRange() {
  Light* l = CurrentLight();
  return l ? l->rangeValue : 0;
}
template <int kIndex>
void ExecSetAttenuation() {
  double v = RunNumber();
  // Written as a comparison with 0 so that not-a-number also ends up as 0.
  v = v > 0 ? v : 0;
  Light* l = CurrentLight();
  if (!l || l->attenuationValue[kIndex] == v) return;
  l->attenuationValue[kIndex] = v;
  RecomputeLight(*l);
}
template <int kIndex>
double ExecAttenuation() {
  Light* l = CurrentLight();
  // Without a light the answers are 1, 0 and 0 for the three terms, which means no weakening with
  // distance.
  return l ? l->attenuationValue[kIndex] : kIndex == 0 ? 1 : 0;
}

// Scene settings.
void ExecSetBackColour() {
  int32_t c = ReadColourOperand();
  if (c < 0) c = -1;
  // Setting a colour always removes the background picture. The change is marked here as well,
  // because the colour may equal the stored one and the function would then return before the
  // second mark.
  if (Scene.backPicture >= 0) {
    ReleaseTexture(Scene.backPicture);
    Scene.backPicture = -1;
    Scene.backChanged = true;
  }
  if (Scene.backColour == c) return;
  Scene.backColour = c;
  Scene.backChanged = true;
}
double ExecBackColour() { return Scene.backColour; }
void ExecSetBackPicture() {
  Picture picture;
  RunValue(picture);
  // As with object textures, the old entry is released only after the new one is added, so giving
  // the same picture again keeps its entry.
  int32_t previous = Scene.backPicture;
  Scene.backPicture = AddTexture(picture);
  ReleaseTexture(previous);
  Scene.backChanged = true;
}
void ExecBackPicture(Picture& out) { out = TexturePicture(Scene.backPicture); }

void ExecSetAmbientLight() {
  int32_t c = std::max(ReadColourOperand(), 0);
  if (Scene.ambientColour == c) return;
  Scene.ambientColour = c;
  ColourToFloats(c, Scene.ambient);
  // ColourToFloats fills only red, green and blue, so alpha is set here.
  Scene.ambient[3] = 1;
  Scene.ambientPacked = ColourToPacked(c);
  Scene.ambientChanged = true;
}
double ExecAmbientLight() { return Scene.ambientColour; }

void ExecSetFogColour() {
  int32_t c = ReadColourOperand();
  if (c < 0) c = -1;
  if (Scene.fogColour == c) return;
  Scene.fogColour = c;
  Scene.fogChanged = true;
}
double ExecFogColour() { return Scene.fogColour; }
void ExecSetFogMode() {
  int32_t m = ReadInt32Operand();
  // Modes 4 to 6 are modes 0 to 2 worked out per vertex: 5 becomes mode 1 with vertexFog on.
  // Numbers outside both ranges, such as 3 or 7, become plain mode 1.
  bool vertex = m >= 4 && m <= 6;
  if (vertex) m -= 4;
  if (m < 0 || m > 2) m = 1;
  if (Scene.fogMode == m && Scene.vertexFog == vertex) return;
  Scene.fogMode = m;
  Scene.vertexFog = vertex;
  Scene.fogChanged = true;
}
double ExecFogMode() { return Scene.fogMode + (Scene.vertexFog ? 4 : 0); }
template <double SceneSettings::*F>
void ExecSetFogValue() {
  double v = RunNumber();
  // Setting a start, end or density while the fog is off turns it on, in the background colour, or
  // in black when the background is not cleared. This comes before the comparison, so even storing
  // an unchanged value turns the fog on.
  if (Scene.fogColour < 0) {
    Scene.fogColour = Scene.backColour >= 0 ? Scene.backColour : 0;
    Scene.fogChanged = true;
  }
  if (Scene.*F == v) return;
  Scene.*F = v;
  Scene.fogChanged = true;
}
template <double SceneSettings::*F>
double ExecSceneValue() {
  return Scene.*F;
}
template <double SceneSettings::*F>
void ExecSetViewDistance() {
  double v = RunNumber();
  if (Scene.*F == v) return;
  Scene.*F = v;
  Scene.viewChanged = true;
}
void ExecSetReduction() {
  double v = RunNumber();
  // No change mark is needed, as the divisor applies to textures made later.
  Scene.reduction = std::isnan(v) ? 1 : std::clamp(v, 1.0, 1000.0);
}

// Makes two rows with the same id, told apart by their kind: the command that sets and the number
// that reads. WHAT must be a string literal, since it is joined to "set ", and a comma inside SET
// or GET would split it into two arguments.
#define PROPERTY(ID, SET, GET, WHAT)                                                                 \
  ElementRow{.id = ID, .kind = Kind::Command, .shape = Shape::Positional, .fn = AsAny(SET),          \
             .operands = kNumberOperand, .meaning = "set " WHAT},                                    \
      ElementRow {                                                                                   \
    .id = ID, .kind = Kind::Number, .shape = Shape::Plain, .fn = AsAny(GET), .meaning = WHAT         \
  }

// The last value is what an operand left out gets; these match the defaults of TextureMapping. The
// offset of -0.5 is half the unit range.
constexpr Operand kMappingOperands[] = {
    {Kind::Number, kD3dTextmapMethod, 0}, {Kind::Number, kD3dTextmapType, 0}, {Kind::Number, kD3dTextmapOx, 0},
    {Kind::Number, kD3dTextmapOy, 0},     {Kind::Number, kD3dTextmapOz, 0},   {Kind::Number, kD3dTextmapRz, 0},
    {Kind::Number, kD3dTextmapRx, 0},     {Kind::Number, kD3dTextmapRy, 0},   {Kind::Number, kD3dTextmapOu, -0.5},
    {Kind::Number, kD3dTextmapOv, -0.5},  {Kind::Number, kD3dTextmapSu, 1},   {Kind::Number, kD3dTextmapSv, 1},
};

// Elements that take or give a picture are written out, because PROPERTY fits only number operands
// and results.
const ElementRow kSurfaceElements[] = {
    PROPERTY(kD3dColor, ExecSetColour, ExecColour,
             "the current object's colour (-1: its material as is, -2: its parent's material and texture)"),
    PROPERTY(kD3dEmissive, ExecSetObjectColour<&Object3D::emissive>, ExecObjectColour<&Object3D::emissive>,
             "the current object's emissive colour"),
    PROPERTY(kD3dSpecular, ExecSetObjectColour<&Object3D::specular>, ExecObjectColour<&Object3D::specular>,
             "the current object's specular colour"),
    PROPERTY(kD3dAmbient, ExecSetAmbient, ExecAmbient, "the current object's ambient colour (-1: as its colour)"),
    PROPERTY(kD3dPower, ExecSetPower, ExecPower, "the current object's specular power, 0 to 128"),
    {.id = kD3dTexture, .kind = Kind::Command, .shape = Shape::Positional, .fn = AsAny(ExecSetTexture),
     .operands = kPictureOperand, .meaning = "texture the current object with a picture (the empty one: none)"},
    {.id = kD3dTexture, .kind = Kind::Picture, .shape = Shape::Plain, .fn = AsAny(ExecTexture),
     .meaning = "the current object's texture picture"},
    {.id = kD3dTextmap, .kind = Kind::Command, .shape = Shape::RolesOrPositional, .fn = AsAny(ExecTextureMapping),
     .operands = kMappingOperands,
     .meaning = "texture coordinates or colours of the current object by a projection: method, type, origin, "
                "rotation z x y, offset u v, scale u v"},
    PROPERTY(kD3dTransparent, ExecSetTransparent, ExecTransparent,
             "the current object's blending code: source factor + 10 x destination factor (1: none)"),
    PROPERTY(kD3dAlpharef, ExecSetAlphaReference, ExecAlphaReference,
             "the current object's alpha reference, 0 to 1 (0: no alpha test)"),
    {.id = kD3dBillboard, .kind = Kind::Number, .shape = Shape::Positional, .fn = AsAny(ExecBillboard),
     .operands = kPictureOperand, .meaning = "a new wall that turns towards the camera, textured; its id"},
    {.id = kD3dCross, .kind = Kind::Number, .shape = Shape::Positional, .fn = AsAny(ExecCross),
     .operands = kPictureOperand, .meaning = "a new cross of two two-sided walls, textured; its id"},
    {.id = kD3dLight, .kind = Kind::Number, .shape = Shape::Plain, .fn = AsAny(ExecNewLight),
     .meaning = "a new light object; its id"},
    PROPERTY(kD3dLightColor, ExecSetLightColour, ExecLightColour, "the current light's colour"),
    PROPERTY(kD3dLightType, ExecSetLightType, ExecLightType, "the current light's type: 1 point, 2 spot, 3 directional"),
    PROPERTY(kD3dLightInner, ExecSetLightAngle<&Light::innerValue>, ExecLightAngle<&Light::innerValue>,
             "the current light's inner cone angle"),
    PROPERTY(kD3dLightOuter, ExecSetLightAngle<&Light::outerValue>, ExecLightAngle<&Light::outerValue>,
             "the current light's outer cone angle"),
    PROPERTY(kD3dLightRange, ExecSetLightRange, ExecLightRange, "the current light's range"),
    PROPERTY(kD3dLightAtt0, ExecSetAttenuation<0>, ExecAttenuation<0>, "the current light's constant attenuation"),
    PROPERTY(kD3dLightAtt1, ExecSetAttenuation<1>, ExecAttenuation<1>, "the current light's linear attenuation"),
    PROPERTY(kD3dLightAtt2, ExecSetAttenuation<2>, ExecAttenuation<2>, "the current light's quadratic attenuation"),
    PROPERTY(kD3dBackColor, ExecSetBackColour, ExecBackColour, "the background colour (-1: not cleared)"),
    {.id = kD3dBackPicture, .kind = Kind::Command, .shape = Shape::Positional, .fn = AsAny(ExecSetBackPicture),
     .operands = kPictureOperand, .meaning = "set the background picture (the empty one: none)"},
    {.id = kD3dBackPicture, .kind = Kind::Picture, .shape = Shape::Plain, .fn = AsAny(ExecBackPicture),
     .meaning = "the background picture"},
    PROPERTY(kD3dAmbientLight, ExecSetAmbientLight, ExecAmbientLight, "the ambient light colour"),
    PROPERTY(kD3dFogColor, ExecSetFogColour, ExecFogColour, "the fog colour (-1: no fog)"),
    PROPERTY(kD3dFogMode, ExecSetFogMode, ExecFogMode, "the fog mode: 0 linear, 1 exponential, 2 squared; +4 per vertex"),
    PROPERTY(kD3dFogStart, ExecSetFogValue<&SceneSettings::fogStart>, ExecSceneValue<&SceneSettings::fogStart>,
             "the distance where linear fog starts"),
    PROPERTY(kD3dFogEnd, ExecSetFogValue<&SceneSettings::fogEnd>, ExecSceneValue<&SceneSettings::fogEnd>,
             "the distance where linear fog is full"),
    PROPERTY(kD3dFogDensity, ExecSetFogValue<&SceneSettings::fogDensity>, ExecSceneValue<&SceneSettings::fogDensity>,
             "the density of exponential fog"),
    PROPERTY(kD3dViewFront, ExecSetViewDistance<&SceneSettings::viewFront>, ExecSceneValue<&SceneSettings::viewFront>,
             "the front view distance"),
    PROPERTY(kD3dViewBack, ExecSetViewDistance<&SceneSettings::viewBack>, ExecSceneValue<&SceneSettings::viewBack>,
             "the back view distance"),
    PROPERTY(kD3dReduction, ExecSetReduction, ExecSceneValue<&SceneSettings::reduction>,
             "the divisor of picture sizes for new textures, 1 to 1000"),
};

}  // namespace

void RegisterSurfaceElements() { RegisterElements(kSurfaceElements); }

}  // namespace tobik
