// The built-in shapes: flat ones, the cube and bodies of revolution, each
// a new mesh in the unit cube around the origin that becomes the current
// object. The switches (splits, upper, lower) come from the scene settings.
#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

namespace tobik {

int32_t MakeWall();
int32_t MakeTriangle();
int32_t MakeCross();
int32_t MakeCube();
int32_t MakeSphere();
int32_t MakeHemisphere();
int32_t MakeCylinder();
int32_t MakeCone();
int32_t MakeTorus(double thickness);
int32_t MakeDisc();
// Lines of "height radius" (space, semicolon or tab between), at most 300.
int32_t MakeRotary(std::string_view profile);

struct ProfilePoint {
  double y, r;
};
// The body of revolution of a profile: `splits` sets the smoothness rule,
// `around` the number of steps per half turn.
int32_t MakeRevolution(const std::vector<ProfilePoint>& profile, int32_t splits, int32_t around, bool smoothAll);

}  // namespace tobik
