// The desktop backend, loaded from its module when a display answers: Qt
// and the libraries it brings cost a headless run nothing.
#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/backend.h"
#include "platform/desktop_module.h"
#include "platform/common/control_actions.h"
#include "platform/common/display_probe.h"
#include "platform/fonts/font_files.h"

// Defined where the desktop sources are linked in (the tests).
namespace tobik {
// A weak function that nothing defines has a null address instead of failing the link;
// DesktopBackend tests that address to choose between linked-in sources and the module file.
[[gnu::weak]] const DesktopModule* DesktopStart(const DesktopHost* host);
}

namespace tobik {

namespace {

PlatformWindowState* WindowState() { return &SharedWindow(); }
void ResetWindowState() { ResetSharedObjects(); }
void SnapClientSizeOf(int32_t* clientWidth, int32_t* clientHeight) { SnapClientSize(*clientWidth, *clientHeight); }
// A null text counts as empty whatever the length says, because a string_view must not be built
// from null with a length.
void PostEvent(const PlatformEvent* event, const char* utf8, uint32_t length) {
  PlatformPostEvent(*event, std::string_view(utf8 ? utf8 : "", utf8 ? length : 0));
}

void ActByRules(const PlatformUserAction* action) { ActOnControl(*action); }

// The result points into one static string: it holds until the next call, so a caller that needs
// two files at once must copy the first. Null means no file was found.
const char* FontFile(const char* family, bool bold, bool italic) {
  static std::string file;
  file = FontFileFor(family, bold, italic);
  return file.empty() ? nullptr : file.c_str();
}

const DesktopHost kHost = {.version = kDesktopInterfaceVersion,
                           .size = sizeof(DesktopHost),
                           .windowState = WindowState,
                           .objectState = SharedObject,
                           .resetWindowState = ResetWindowState,
                           .paletteColours = PaletteColours,
                           .snapClientSize = SnapClientSizeOf,
                           .monotonicNow_ms = MonotonicNow_ms,
                           .imageOf = PlatformImageOf,
                           .postEvent = PostEvent,
                           .actByRules = ActByRules,
                           .fontFile = FontFile};

// readlink writes no terminating zero, so the string is built from the returned length.
// "/opt/app/bin/run" gives "/opt/app/bin"; a failed read gives an empty string.
std::string FolderOfExecutable() {
  char path[4096];
  ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return "";
  std::string p(path, size_t(n));
  size_t slash = p.rfind('/');
  return slash == std::string::npos ? "" : p.substr(0, slash);
}

// Beside the runtime (a packed copy too), then where it was built.
void* OpenModule(std::string& why) {
  std::string candidates[] = {FolderOfExecutable() + "/" + kDesktopModuleName,
                              std::string(TOBIK_MODULE_DIR) + "/" + kDesktopModuleName};
  why.clear();
  for (const std::string& c : candidates) {
    // RTLD_NOW makes an unresolved function fail here, where the next candidate can still be
    // tried, and not at its first call.
    if (void* h = dlopen(c.c_str(), RTLD_NOW | RTLD_LOCAL)) return h;
    // The first candidate that exists but fails says most.
    if (why.empty() && access(c.c_str(), F_OK) == 0) why = dlerror();
  }
  if (why.empty()) why = std::string("the desktop module ") + kDesktopModuleName + " is not beside the runtime";
  return nullptr;
}

// Version and size must both match exactly before the backend pointer is read, since another
// layout would put it elsewhere.
const PlatformBackend* Checked(const DesktopModule* module, std::string& why) {
  if (!module || module->version != kDesktopInterfaceVersion || module->size != sizeof(DesktopModule)) {
    why = std::string("the desktop module ") + kDesktopModuleName + " belongs to another build of the runtime";
    return nullptr;
  }
  return module->backend;
}

}  // namespace

// A null result comes with its reason in why. On success why may be untouched or hold the first
// candidate's error, so callers go by the pointer.
const PlatformBackend* DesktopBackend(std::string& why) {
  if (!DisplayReachable()) {
    why = "no display answers (DISPLAY, WAYLAND_DISPLAY or QT_QPA_PLATFORM)";
    return nullptr;
  }
  if (DesktopStart) return Checked(DesktopStart(&kHost), why);
  // The load runs once, so its error is kept beside the result and later calls repeat the same
  // answer. The display test above is not kept: a call without a display leaves the load still to
  // be tried.
  static std::string loadError;
  static const PlatformBackend* loaded = [] () -> const PlatformBackend* {
    void* module = OpenModule(loadError);
    if (!module) return nullptr;
    auto entry = reinterpret_cast<DesktopEntry>(dlsym(module, kDesktopEntryName));
    if (!entry) {
      loadError = std::string("the desktop module has no ") + kDesktopEntryName;
      return nullptr;
    }
    return Checked(entry(&kHost), loadError);
  }();
  why = loadError;
  return loaded;
}

}  // namespace tobik
