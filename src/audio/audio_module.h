// Sound and music: their values, elements and files; mixing and output
// join here.
#pragma once

namespace tobik {

void RegisterAudioModule();
void ResetAudioModule();

}  // namespace tobik
