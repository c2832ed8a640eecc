// The 3D view on the desktop: the renderer's finished image in a widget of
// its own over the field, in the view rectangle. Mouse and keys go through
// to the field below.
#pragma once
#include <QWidget>
#include <cstdint>

#include "platform/window.h"

namespace tobik {

// Shows the image in `where` of the field widget's area; null hides it.
void PresentView3D(QWidget* field, const uint32_t* argb, int32_t width, int32_t height, const PlatformRect& where);

}  // namespace tobik
