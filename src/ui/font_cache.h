// The fonts of window controls and of text on the field: 64 slots, the
// first four kept for the stock fonts, the rest a ring of fonts shared by
// every user with the same attributes.
#pragma once
#include <cstdint>
#include <string>

#include "engine/text.h"

namespace tobik {

struct PlatformFont;

struct FontRequest {
  bool bold = false, italic = false, underline = false, strikeOut = false, serif = false, fixedPitch = false;
  int32_t height = 0;        // pixels, 0 the default of 16, negative as positive
  double widthFactor = 0;    // 0 the face's natural width, negative as positive
  double angle = 0;          // radians
};

constexpr int32_t kFontSlots = 64;
constexpr int32_t kStockFontSlots = 4;
constexpr int32_t kNoFont = -1;

// The family serif + fixed-pitch fonts use (initially "Impact").
extern Text CurrentFontName;

// A slot holding a font for the request, its use count raised; kNoFont
// when every slot of the ring is in use or no face opens.
int32_t AcquireFont(const FontRequest& request);
void ReleaseFont(int32_t slot);
PlatformFont* FontInSlot(int32_t slot);
int32_t FontUses(int32_t slot);

// A font made outside the cache for when it is full; the caller closes it.
PlatformFont* OpenUncachedFont(const FontRequest& request);

// What a request comes to: the family chosen by serif and fixed pitch,
// the cell height, the average width (0 the natural one) and the
// escapement in tenths of a degree, 0 to 3599. Controls pass it on to
// the platform's widgets.
struct FontLook {
  std::string family;  // UTF-8
  int32_t height = 16, width = 0, escapement = 0;
};
FontLook LookOfFont(const FontRequest& request);

void ResetFontCache();

}  // namespace tobik
