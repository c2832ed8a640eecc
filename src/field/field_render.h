// Composing the playing field: icons of the field map over the background
// layer, sprites of negative levels under them and the others over them,
// for the squares marked dirty and the sprites that touch them.
#pragma once
#include <cstdint>

namespace tobik {

// The sprite clip rectangle in field pixels (elements 572-575); until the
// program sets one it covers the whole field.
struct SpriteClip {
  bool set = false;
  int32_t left = 0, bottom = 0, right = 0, top = 0;
};
extern SpriteClip Clip;

// The transparency class of an image's pixels.
int32_t ClassifyPixels(const uint8_t* pixels, int64_t count);

// Steps 2a to 2e of a redraw: propagation, background, low sprites,
// icons, high sprites. Widens the output rectangle by what it drew.
void ComposeDirty();

}  // namespace tobik
