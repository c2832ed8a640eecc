// The terrain elements: new terrains from pictures and maps, and the
// height of the current terrain at a point.
#include "d3/element_helpers.h"
#include "d3/objects.h"
#include "d3/terrain.h"
#include "engine/element_ids.h"
#include "engine/value_kind_table.h"

namespace tobik {

namespace {

// An operand left out: the camera's position.
constexpr double kUnset = 16777216;

double ExecTerrain() {
  Picture picture;
  RunValue(picture);
  // The new terrain becomes both the current object and the current terrain, so ExecLevel answers
  // for it from then on.
  return MakeTerrainFromPicture(picture);
}

double ExecTerrainMap() {
  Map map;
  RunValue(map);
  return MakeTerrainFromMap(map);
}

double ExecLevel() {
  double x = RunNumber();
  double z = RunNumber();
  const Object3D& camera = Objects.objects[kCameraId];
  // Each coordinate is replaced on its own, so x can be given while z follows the camera. The
  // comparison is exact, which works because a double holds this whole number without rounding; a
  // program that passes that very number gets the camera's position too.
  if (x == kUnset) x = camera.translation[0];
  if (z == kUnset) z = camera.translation[2];
  return TerrainLevel(x, z);
}

constexpr Operand kMapOperand3d[] = {{Kind::Map}};
// The second role is named Y but fills z, the horizontal axis across x; height is the result. The
// order must match the two reads in ExecLevel.
constexpr Operand kLevelOperands[] = {{Kind::Number, kD3dLevelX, kUnset}, {Kind::Number, kD3dLevelY, kUnset}};

const ElementRow kTerrainElements[] = {
    {.id = kD3dTerrain, .kind = Kind::Number, .shape = Shape::Positional, .fn = AsAny(ExecTerrain),
     .operands = kPictureOperand,
     .meaning = "a new terrain, heights from the picture's brightness, textured with it; its id"},
    {.id = kD3dTerrainMap, .kind = Kind::Number, .shape = Shape::Positional, .fn = AsAny(ExecTerrainMap),
     .operands = kMapOperand3d,
     .meaning = "a new terrain, heights from number field 1 of the map's squares (1000 = 1), textured with its "
                "icons; its id"},
    {.id = kD3dLevel, .kind = Kind::Number, .shape = Shape::RolesOrPositional, .fn = AsAny(ExecLevel),
     .operands = kLevelOperands,
     .meaning = "the current terrain's height at x and z (left out: the camera's), 0 without a terrain"},
};

}  // namespace

void RegisterTerrainElements() { RegisterElements(kTerrainElements); }

}  // namespace tobik
