// What programs do with pictures: made from icons and maps, mirrored,
// masked, resized, brightened and rotated. Each gives a picture of its own
// or changes a unique copy; the operand is left alone.
#pragma once
#include <cstdint>

#include "graphics/icon.h"
#include "graphics/map_value.h"
#include "graphics/picture.h"

namespace tobik {

Picture PictureFromIcon(const Icon& icon);
// 32 x 32 pixels per square, each the square's icon as it is.
Picture PictureFromMap(const Map& map);

void MirrorHorizontally(Picture& picture);  // left to right
void MirrorVertically(Picture& picture);    // top to bottom
// Pixels where the mask (aligned at the lower left) is 0, or which lie
// beyond the mask, become 0.
Picture MaskPicture(const Picture& picture, const Picture& mask);

// Widths and heights in pixels; beyond +-32768 counts as missing, which
// keeps the proportions; negative sizes mirror.
Picture ResizePicture(const Picture& picture, int32_t width, int32_t height, bool smooth, bool dither);
// To width x height (each at least 1): nearest pixels, or smooth.
Picture ScalePicture(const Picture& picture, int32_t width, int32_t height, bool smooth, bool dither);
// Colours times |factor| (at most 1000).
Picture BrightenPicture(const Picture& picture, double factor, bool smooth);
// Counter-clockwise by `angle` radians; quarter and half turns exact.
Picture RotatePicture(const Picture& picture, double angle, bool smooth, bool dither);

}  // namespace tobik
