// The desktop backend, loaded from its module when a display answers: Qt
// and the libraries it brings cost a headless run nothing.
#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/backend.h"
#include "platform/desktop_module.h"
#include "platform/display_probe.h"

// Defined where the desktop sources are linked in (the tests).
namespace tobik {
[[gnu::weak]] const PlatformBackend* DesktopBackendOfQt();
}

namespace tobik {

namespace {

const DesktopHost kHost = {SharedWindow, PaletteColours, SnapClientSize, MonotonicNow_ms, PlatformImageOf,
                           PlatformPostEvent};

std::string FolderOfExecutable() {
  char path[4096];
  ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return "";
  std::string p(path, size_t(n));
  size_t slash = p.rfind('/');
  return slash == std::string::npos ? "" : p.substr(0, slash);
}

// Beside the runtime (a packed copy too), then where it was built.
void* OpenModule() {
  std::string candidates[] = {FolderOfExecutable() + "/" + kDesktopModuleName,
                              std::string(TOBIK_MODULE_DIR) + "/" + kDesktopModuleName};
  for (const std::string& c : candidates)
    if (void* h = dlopen(c.c_str(), RTLD_NOW | RTLD_LOCAL)) return h;
  return nullptr;
}

}  // namespace

const PlatformBackend* DesktopBackend() {
  if (!DisplayReachable()) return nullptr;
  if (DesktopBackendOfQt) return DesktopBackendOfQt();
  static const PlatformBackend* loaded = [] () -> const PlatformBackend* {
    void* module = OpenModule();
    if (!module) {
      if (std::getenv("TOBIK_QT_MESSAGES")) std::fprintf(stderr, "tobik: %s\n", dlerror());
      return nullptr;
    }
    auto entry = reinterpret_cast<DesktopEntry>(dlsym(module, kDesktopEntryName));
    return entry ? entry(&kHost) : nullptr;
  }();
  return loaded;
}

}  // namespace tobik
