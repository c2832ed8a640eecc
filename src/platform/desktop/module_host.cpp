// The module's one exported symbol.
#include "platform/desktop_module.h"

extern "C" __attribute__((visibility("default"))) const tobik::DesktopModule* TobikDesktopEntry(
    const tobik::DesktopHost* host) {
  return tobik::DesktopStart(host);
}
