// The desktop sources reach the runtime only through the host table, so
// that the module links against nothing of the runtime.
#include "platform/desktop_module.h"

namespace tobik {

const PlatformBackend* DesktopBackendOfQt();

namespace {
const DesktopHost* host = nullptr;
}  // namespace

const DesktopHost& Host() { return *host; }

const DesktopModule* DesktopStart(const DesktopHost* h) {
  if (!h || h->version != kDesktopInterfaceVersion || h->size != sizeof(DesktopHost)) return nullptr;
  host = h;
  static const DesktopModule module = {
      .version = kDesktopInterfaceVersion, .size = sizeof(DesktopModule), .backend = DesktopBackendOfQt()};
  return &module;
}

}  // namespace tobik
