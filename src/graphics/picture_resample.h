// Smooth resizing of expanded pictures: two separable passes of the
// Mitchell-Netravali cubic (B = C = 1/3), bytes rounded after each pass.
#pragma once
#include <cstdint>

#include "graphics/expanded_image.h"

namespace tobik {

// The image at width x height (each at least 1). The pass that shrinks
// the height runs first; a pass that keeps its size is skipped.
// Tests switch this off to check the vector paths against the plain ones.
extern bool ResampleMayUseAvx2;

ExpandedImage ResampleImage(const ExpandedImage& image, int32_t width, int32_t height);

}  // namespace tobik
