/*
 * Binds the listed SDL functions from the shared library through BindLazily.
 */
#include "platform/sdl/sdl_api.h"

namespace tobik {

const SdlApi* LoadSdl() {
  return BindLazily<SdlApi>({"libSDL2-2.0.so.0"}, [](SdlApi& api, LazyBinder& binder) {
    TOBIK_SDL_FUNCTIONS(TOBIK_LAZY_BIND)
  });
}

}  // namespace tobik
