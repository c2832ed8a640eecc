#include <gtest/gtest.h>

#include "field/main_window.h"

namespace tobik {
namespace {

// The whole scale a window opens at: the largest that fits three quarters
// of the room each way, at least 1 and at most 16.
TEST(OpeningScale, LargestWholeScaleThatFitsComfortably) {
  struct Case {
    int32_t fieldWidth, fieldHeight, clientWidth, clientHeight;
    int scale;
  };
  const Case cases[] = {
      {256, 320, 2560, 1400, 3},   // 1050 high / 320 = 3.28
      {256, 320, 1920, 1040, 2},   // 780 / 320 = 2.43
      {480, 320, 800, 800, 1},     // 600 / 480 = 1.25
      {1024, 768, 1024, 768, 1},   // larger than the room: still 1
      {32, 32, 3840, 2100, 16},    // a tiny field stops at 16
      {640, 64, 1280, 1024, 1},    // the narrow way decides: 960 / 640
      {64, 640, 1280, 1024, 1},
      {0, 320, 1920, 1040, 1},     // no field yet
  };
  for (const Case& c : cases)
    EXPECT_EQ(OpeningScale(c.fieldWidth, c.fieldHeight, c.clientWidth, c.clientHeight), c.scale)
        << c.fieldWidth << "x" << c.fieldHeight << " in " << c.clientWidth << "x" << c.clientHeight;
}

}  // namespace
}  // namespace tobik
