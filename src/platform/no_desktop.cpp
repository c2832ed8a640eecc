// Built when the desktop backend is not: every run is headless.
#include "platform/backend.h"

namespace tobik {

const PlatformBackend* DesktopBackend() { return nullptr; }

}  // namespace tobik
