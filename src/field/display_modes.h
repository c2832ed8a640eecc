// Full-screen display modes: the list a program sees, choosing one for a
// requested size, the order in which modes are tried, and the texts of
// element 794. On today's displays a mode is a logical screen that the
// window scales to fit.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace tobik {

struct DisplayMode {
  int32_t width = 0, height = 0, bits = 0;
  bool operator==(const DisplayMode&) const = default;
};

constexpr int kMaxDisplayModes = 64;

// Modes in the order offered, filtered (160 ... 10000 wide, 100 ... 10000
// high, 8, 16, 24 or 32 bits), without duplicates, at most 64, sorted by
// width, height, bits.
std::vector<DisplayMode> BuildModeList(const std::vector<DisplayMode>& offered);
// What today's screens offer: the usual sizes and the screen's own, up to
// the screen's size, at 8, 16, 24 and 32 bits.
std::vector<DisplayMode> OfferedModes(int32_t screenWidth, int32_t screenHeight);

// The mode for a requested width, height and bits (0: any), for a field of
// fieldWidth x fieldHeight pixels and a map of mapWidth x mapHeight
// squares; -1 when none fits.
int ChooseMode(const std::vector<DisplayMode>& list, int32_t width, int32_t height, int32_t bits, int32_t fieldWidth,
               int32_t fieldHeight, int32_t mapWidth, int32_t mapHeight);
// The modes to try, in order, when `chosen` is tried first and fails.
std::vector<int> ModeAttempts(const std::vector<DisplayMode>& list, int chosen);

// Element 794's request text: width, "*" or "x", height, "/" or "\",
// bits; missing parts are 0.
DisplayMode ParseModeRequest(const std::string& text);
// Element 794's list text, "<" after the mode in use.
std::string ModeListText(const std::vector<DisplayMode>& list, const DisplayMode* inUse);

}  // namespace tobik
