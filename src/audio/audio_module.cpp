/*
 * Connects sounds, music, the mixer and the CD to the engine. Registration installs the value
 * tables, the loaders for the sound and music sections, and the elements; a loader later turns
 * each record of its section into a table value. The reset stops sounds, music and the CD before
 * it resets the mixer. The option table passes the argument of --cd to the CD device.
 */
#include "audio/audio_module.h"

#include "audio/cd_audio.h"
#include "audio/cd_device.h"
#include "audio/mixer.h"
#include "audio/music_player.h"
#include "audio/sound.h"
#include "audio/sound_output.h"
#include "engine/element_ids.h"
#include "engine/loader.h"
#include "engine/value_kind_table.h"

namespace tobik {

void RegisterSoundElements();
void RegisterSoundOutputElements();
void RegisterMusicElements();
void RegisterMixerElements();
void RegisterCdElements();

namespace {

using SoundTable = ValueKindTable<Sound, Kind::Sound>;
using MusicTable = ValueKindTable<Music, Kind::Music>;

// The program's sounds and music refer to their records in place.
void LoadSoundSection(const ProgramImage& image) {
  // Values are appended in record order, so their order in the table follows the section's.
  for (uint32_t record : image.records[kSecSound]) SoundTable::values.Append(Sound::FromRecord(image.At(record)));
}

void LoadMusicSection(const ProgramImage& image) {
  for (uint32_t record : image.records[kSecMusic]) MusicTable::values.Append(Music::FromRecord(image.At(record)));
}

}  // namespace

void RegisterAudioModule() {
  SoundTable::Register(kSoundSame);
  MusicTable::Register(kMusicSame);
  SetSectionLoader(kSecSound, LoadSoundSection);
  SetSectionLoader(kSecMusic, LoadMusicSection);
  RegisterSoundElements();
  RegisterSoundOutputElements();
  RegisterMusicElements();
  RegisterMixerElements();
  RegisterCdElements();
}

void ResetAudioModule() {
  StopAllSounds();
  ShutDownMusic();
  ShutDownCd();
  ResetMixer();
}

const ModuleOption kAudioOptions[1] = {
    {.name = "--cd",
     .argument = "FILE.cue",
     .help = "a CD image (BIN/CUE) to play as the disc in the drive",
     .set = SetCdImage},
};

}  // namespace tobik
