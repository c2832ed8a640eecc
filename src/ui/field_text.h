// Text written into the background layer of the playing field, and the
// width within which its lines are centred.
#pragma once
#include <cstdint>

#include "engine/text.h"
#include "ui/font_cache.h"

namespace tobik {

// Draws `text` in palette index `colour` with the lower left corner of its
// first line at pixel (x, y) (y upward), turned by `angle` about it;
// `height` and `width` in squares as a program gives them, the flags of
// `style` for the face. Marks the whole field dirty.
void DrawFieldText(const Text& text, uint8_t colour, int32_t x, int32_t y, double angle, double height,
                   double width, FontRequest style);

// Pixels; lines are centred within it when it is at least 1.
extern int32_t TextBoxWidth;

void RegisterFieldTextElements();
void ResetFieldText();

}  // namespace tobik
