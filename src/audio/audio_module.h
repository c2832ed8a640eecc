// Sound and music: their values, elements and files; mixing and output
// join here.
#pragma once

namespace tobik {

void RegisterAudioModule();
// Stops every sound at the end of a program.
void ShutDownAudioModule();

}  // namespace tobik
