/*
 * Plays MIDI messages through FluidSynth and adds the sound to a caller's integer mix. SynthOpen
 * binds the library, makes the settings and the synth, then loads a sound font, undoing the
 * earlier steps when a later one fails. The handle it returns carries the function table the other
 * calls use, and they do nothing on a null handle. Messages, sysex and resets change the synth's
 * state; SynthRender turns that state into the next frames.
 */
#include <fluidsynth.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "platform/common/lazy_library.h"
#include "platform/platform_synth.h"

namespace tobik {

// Bound when a program first plays music.
#define TOBIK_FLUID_FUNCTIONS(X)                                                                                \
  X(new_fluid_settings) X(delete_fluid_settings) X(fluid_settings_setnum) X(fluid_settings_setint)             \
  X(new_fluid_synth) X(delete_fluid_synth) X(fluid_synth_sfload) X(fluid_synth_noteon) X(fluid_synth_noteoff)  \
  X(fluid_synth_cc) X(fluid_synth_program_change) X(fluid_synth_pitch_bend) X(fluid_synth_channel_pressure)    \
  X(fluid_synth_key_pressure) X(fluid_synth_sysex) X(fluid_synth_system_reset) X(fluid_synth_write_float)      \
  X(fluid_set_log_function)
struct FluidApi {
  TOBIK_FLUID_FUNCTIONS(TOBIK_LAZY_POINTER)
};

namespace {

const FluidApi* LoadFluid() {
  return BindLazily<FluidApi>({"libfluidsynth.so.3", "libfluidsynth.so.2"}, [](FluidApi& api, LazyBinder& binder) {
    TOBIK_FLUID_FUNCTIONS(TOBIK_LAZY_BIND)
  });
}

const char* const kSystemFonts[] = {"/usr/share/sounds/sf2/default-GM.sf2", "/usr/share/sounds/sf2/FluidR3_GM.sf2",
                                    "/usr/share/soundfonts/default.sf2", "/usr/share/sounds/sf2/TimGM6mb.sf2"};

}  // namespace

struct PlatformSynth {
  const FluidApi* api;
  fluid_settings_t* settings;
  fluid_synth_t* synth;
  // Scratch for SynthRender, kept between calls so that a steady frame count needs no new
  // allocation.
  std::vector<float> left, right;
};

PlatformSynth* SynthOpen(int32_t rate) {
  const FluidApi* api = LoadFluid();
  if (!api) return nullptr;
  // The library's messages would land in the program's standard error.
  for (int level = FLUID_PANIC; level <= FLUID_DBG; ++level) api->fluid_set_log_function(level, nullptr, nullptr);
  fluid_settings_t* settings = api->new_fluid_settings();
  if (!settings) return nullptr;
  api->fluid_settings_setnum(settings, "synth.sample-rate", rate);
  // One thread: the program's.
  api->fluid_settings_setint(settings, "synth.cpu-cores", 1);
  fluid_synth_t* synth = api->new_fluid_synth(settings);
  if (!synth) {
    api->delete_fluid_settings(settings);
    return nullptr;
  }
  int font = FLUID_FAILED;
  // A font named here is the only one tried: when it does not load, opening fails without a look
  // at the system fonts. An unset or empty variable selects the list.
  if (const char* named = std::getenv("TOBIK_SOUNDFONT"); named && *named) {
    font = api->fluid_synth_sfload(synth, named, 1);
  } else {
    // The first font that loads ends the search; the 1 has the channels take their presets from
    // it.
    for (const char* path : kSystemFonts)
      if ((font = api->fluid_synth_sfload(synth, path, 1)) != FLUID_FAILED) break;
  }
  if (font == FLUID_FAILED) {
    api->delete_fluid_synth(synth);
    api->delete_fluid_settings(settings);
    return nullptr;
  }
  return new PlatformSynth{api, settings, synth, {}, {}};
}

void SynthClose(PlatformSynth* s) {
  if (!s) return;
  // The synth goes before the settings it was made from.
  s->api->delete_fluid_synth(s->synth);
  s->api->delete_fluid_settings(s->settings);
  delete s;
}

void SynthMessage(PlatformSynth* s, uint8_t status, uint8_t d1, uint8_t d2) {
  if (!s) return;
  const FluidApi* a = s->api;
  // The low four bits are the channel, the high four the message: 0x93 is a note on for channel 3.
  int chan = status & 15;
  switch (status & 0xF0) {
    case 0x80: a->fluid_synth_noteoff(s->synth, chan, d1); break;
    case 0x90:
      // In MIDI a note on with velocity 0 releases the note.
      if (d2 == 0) a->fluid_synth_noteoff(s->synth, chan, d1);
      else a->fluid_synth_noteon(s->synth, chan, d1, d2);
      break;
    case 0xA0: a->fluid_synth_key_pressure(s->synth, chan, d1, d2); break;
    case 0xB0: a->fluid_synth_cc(s->synth, chan, d1, d2); break;
    case 0xC0: a->fluid_synth_program_change(s->synth, chan, d1); break;
    case 0xD0: a->fluid_synth_channel_pressure(s->synth, chan, d1); break;
    // The bend is 14 bits, low seven first: d1 0 and d2 64 give 8192, the centre.
    case 0xE0: a->fluid_synth_pitch_bend(s->synth, chan, d1 | (d2 << 7)); break;
    default: break;
  }
}

void SynthSysex(PlatformSynth* s, const uint8_t* data, size_t size) {
  // Longer messages are dropped whole, not cut.
  if (!s || size == 0 || size > 65536) return;
  s->api->fluid_synth_sysex(s->synth, reinterpret_cast<const char*>(data), int(size), nullptr, nullptr, nullptr,
                            0);
}

void SynthReset(PlatformSynth* s) {
  if (s) s->api->fluid_synth_system_reset(s->synth);
}

void SynthRender(PlatformSynth* s, int32_t* mix, int32_t frames) {
  if (!s || frames <= 0) return;
  s->left.resize(size_t(frames));
  s->right.resize(size_t(frames));
  // Each channel fills its own array from offset 0 in steps of 1; the loop below interleaves them.
  s->api->fluid_synth_write_float(s->synth, frames, s->left.data(), 0, 1, s->right.data(), 0, 1);
  for (int32_t i = 0; i < frames; ++i) {
    // Added, not stored, so mix must hold 2 * frames set values on entry. Each sample is clamped
    // to 16 bits (0.5 becomes 16384), but the sum is not.
    mix[2 * i] += int32_t(std::lrint(std::clamp(s->left[size_t(i)] * 32767.0f, -32768.0f, 32767.0f)));
    mix[2 * i + 1] += int32_t(std::lrint(std::clamp(s->right[size_t(i)] * 32767.0f, -32768.0f, 32767.0f)));
  }
}

}  // namespace tobik
