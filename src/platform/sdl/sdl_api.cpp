#include "platform/sdl/sdl_api.h"

#include <dlfcn.h>

namespace tobik {

const SdlApi* LoadSdl() {
  static SdlApi api;
  static const SdlApi* loaded = [] () -> const SdlApi* {
    void* library = dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
    if (!library) return nullptr;
    bool complete = true;
#define TOBIK_SDL_LOAD(name)                                                   \
  api.name = reinterpret_cast<decltype(api.name)>(dlsym(library, #name)); \
  complete = complete && api.name;
    TOBIK_SDL_FUNCTIONS(TOBIK_SDL_LOAD)
#undef TOBIK_SDL_LOAD
    return complete ? &api : nullptr;
  }();
  return loaded;
}

}  // namespace tobik
