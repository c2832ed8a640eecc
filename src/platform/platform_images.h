// Window icons and cursors: images the runtime hands to the platform
// layer, which keeps them under a handle until they are destroyed. The
// desktop backend turns them into the system's icons and cursors when a
// window shows them; the headless backend only keeps them, so that tests
// can read them back.
#pragma once
#include <cstdint>
#include <vector>

namespace tobik {

// The system's standard arrow cursor: never made, never destroyed.
constexpr int32_t kPlatformArrowCursor = -1;

enum class PlatformImageKind : uint8_t { WindowIcon, Cursor };

struct PlatformImage {
  PlatformImageKind kind = PlatformImageKind::WindowIcon;
  int32_t width = 0, height = 0;
  // Window icons: width x height pixels 0xAARRGGBB, the top row first.
  std::vector<uint32_t> argb;
  // Cursors: monochrome AND and XOR planes, rows top first, 8 pixels a
  // byte with the leftmost in the high bit (AND 1 XOR 0 shows the screen,
  // AND 1 XOR 1 inverts it, AND 0 gives the XOR bit's black or white);
  // the hot spot counted from the top left.
  std::vector<uint8_t> andPlane, xorPlane;
  int32_t hotX = 0, hotY = 0;
};

// A handle of 1 or more.
int32_t PlatformCreateImage(PlatformImage image);
// Null for a handle that is not (or no longer) one.
const PlatformImage* PlatformImageOf(int32_t handle);
void PlatformDestroyImage(int32_t handle);

}  // namespace tobik
