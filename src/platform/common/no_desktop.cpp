// Built when the desktop backend is not: every run is headless.
#include "platform/backend.h"

namespace tobik {

const PlatformBackend* DesktopBackend(std::string& why) {
  why = "this runtime was built without the desktop backend";
  return nullptr;
}

}  // namespace tobik
