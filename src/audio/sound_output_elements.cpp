// The elements that play sounds.
#include "audio/sound_operand.h"
#include "audio/sound_output.h"
#include "engine/compiler.h"
#include "engine/element_ids.h"
#include "engine/element_registry.h"
#include "engine/operands.h"
#include "engine/value_kind_table.h"

namespace tobik {

namespace {

// The operands must be read in the order of kPlayOperands. Separate declarations guarantee that
// order; written as arguments of a single call, the reads could run in any order.
void ExecPlaySound() {
  Sound s = ReadSound();
  double volume = RunNumber(), balance = RunNumber(), speed = RunNumber(), repeats = RunNumber();
  bool restart = RunLogical() != 0;
  PlaySound(s, volume, balance, speed, repeats, restart);
}

void ExecStopSound() { StopSound(ReadSound()); }
void ExecStopAllSounds() { StopAllSounds(); }

// If EmitWithOperand returns false, the element is compiled to the item that stops every sound.
// Both ways count as compiled.
bool CompileStop(int32_t index, const ElementRow&) {
  if (EmitWithOperand(Kind::Sound, index, AsAny(ExecStopSound))) return true;
  EmitItem(AsAny(ExecStopAllSounds));
  return true;
}

uint8_t ExecSoundPlaying() { return SoundPlaying(ReadSound()); }
uint8_t ExecDeviceOpen() { return SoundDeviceOpen(); }

// The two forms ask different things: the device can still be open after the last channel has
// ended, until its queued blocks are done.
bool CompilePlaying(int32_t index, const ElementRow&) {
  if (EmitWithOperand(Kind::Sound, index, AsAny(ExecSoundPlaying))) return true;
  EmitItem(AsAny(ExecDeviceOpen));
  return true;
}

// Acts on the sound started last, and does nothing while the output is closed or paused.
void ExecSetPosition() { SetSoundPosition(RunNumber()); }
double ExecPosition() { return SoundPosition(); }

void ExecPause() { PauseSound(RunLogical() != 0); }
// With no stream open PauseSound ignores the request, so toggling then leaves the state unpaused.
void ExecTogglePause() { PauseSound(!SoundPaused()); }
uint8_t ExecPaused() { return SoundPaused(); }

// The order must match the reads in ExecPlaySound. A sound given alone plays once at volume 1,
// balance 0 and speed 1, from its start. An explicit 0 for repeats is not the fallback: it reaches
// RepeatsOf and plays endlessly.
constexpr Operand kPlayOperands[] = {{Kind::Sound},
                                     {.kind = Kind::Number, .fallback = 1},
                                     {.kind = Kind::Number, .fallback = 0},
                                     {.kind = Kind::Number, .fallback = 1},
                                     {.kind = Kind::Number, .fallback = 1},
                                     {.kind = Kind::Logical, .fallback = 1}};
constexpr Operand kNumberOperand[] = {{Kind::Number}};

// kSoundPosition and kPauseSound each have two rows, a command that sets and a value that reads,
// so an id alone does not identify a row; its kind is needed too.
const ElementRow kSoundOutputElements[] = {
    {.id = kPlaySound, .kind = Kind::Command, .shape = Shape::Positional, .fn = AsAny(ExecPlaySound),
     .operands = kPlayOperands, .meaning = "play a sound: sound, volume, balance, speed, repeats, restart"},
    {.id = kStopSound, .kind = Kind::Command, .shape = Shape::Custom, .fn = AsAny(ExecStopSound),
     .compile = CompileStop, .meaning = "stop the sound; every sound without an operand"},
    {.id = kSoundPlaying, .kind = Kind::Logical, .shape = Shape::Custom, .fn = AsAny(ExecSoundPlaying),
     .compile = CompilePlaying, .meaning = "the sound plays; without an operand: the sound device is open"},
    {.id = kSoundPosition, .kind = Kind::Command, .shape = Shape::Positional, .fn = AsAny(ExecSetPosition),
     .operands = kNumberOperand, .meaning = "play the current sound from this second on"},
    {.id = kSoundPosition, .kind = Kind::Number, .shape = Shape::Plain, .fn = AsAny(ExecPosition),
     .meaning = "the second of the current sound playing now"},
    {.id = kPauseSound, .kind = Kind::Command, .shape = Shape::Custom, .fn = AsAny(ExecPause),
     .compile = CompileLogicalSetting<ExecPause, ExecTogglePause>,
     .meaning = "pause the sound output or go on; toggle without an operand"},
    {.id = kPauseSound, .kind = Kind::Logical, .shape = Shape::Plain, .fn = AsAny(ExecPaused),
     .meaning = "the sound output is paused"},
};

}  // namespace

void RegisterSoundOutputElements() { RegisterElements(kSoundOutputElements); }

}  // namespace tobik
