/*
 * Opens the first library name that loads and looks up its functions for the tables of BindLazily.
 */
#include "platform/common/lazy_library.h"

#include <dlfcn.h>

namespace tobik {

void* LazyBinder::Symbol(const char* name) { return dlsym(library_, name); }

void* OpenLazyLibrary(std::initializer_list<const char*> names) {
  for (const char* name : names)
    if (void* library = dlopen(name, RTLD_NOW | RTLD_LOCAL)) return library;
  return nullptr;
}

}  // namespace tobik
