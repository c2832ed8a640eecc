// Sounds and music in the program's data files, at the current positions.
#pragma once

#include "audio/sound.h"

namespace tobik {

// A WAV file or an MPEG audio stream from the input file; anything else
// gives the empty sound, sets the file error flag and leaves the position.
Sound LoadSound();
void SaveSound(const Sound& s);
// A standard MIDI or RMID file from the input file, as LoadSound.
Music LoadMusic();
void SaveMusic(const Music& m);

}  // namespace tobik
