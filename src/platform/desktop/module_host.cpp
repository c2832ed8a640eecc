// Inside the desktop module: the runtime's functions the backend calls,
// reached through the table the runtime hands over at loading.
#include "platform/desktop_module.h"

namespace tobik {

namespace {
const DesktopHost* host = nullptr;
}  // namespace

PlatformWindowState& SharedWindow() { return host->sharedWindow(); }
const uint32_t* PaletteColours() { return host->paletteColours(); }
void SnapClientSize(int32_t& clientWidth, int32_t& clientHeight) { host->snapClientSize(clientWidth, clientHeight); }
int64_t MonotonicNow_ms() { return host->monotonicNow_ms(); }
const PlatformImage* PlatformImageOf(int32_t handle) { return host->platformImageOf(handle); }
void PlatformPostEvent(const PlatformEvent& event) { host->postEvent(event); }

}  // namespace tobik

extern "C" __attribute__((visibility("default"))) const tobik::PlatformBackend* TobikDesktopEntry(
    const tobik::DesktopHost* h) {
  tobik::host = h;
  return tobik::DesktopBackendOfQt();
}
