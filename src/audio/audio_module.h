// Sound and music: their values, elements and files; mixing and output
// join here.
#pragma once

#include "base/module_option.h"

namespace tobik {

extern const ModuleOption kAudioOptions[1];

void RegisterAudioModule();
void ResetAudioModule();

}  // namespace tobik
