// The elements that play music.
#include <cmath>

#include "audio/music_player.h"
#include "engine/compiler.h"
#include "engine/element_ids.h"
#include "engine/element_registry.h"
#include "engine/value_kind_table.h"

namespace tobik {

namespace {

// RunValue() fills the local from the element's operand, so this has to be called exactly once for
// each command that takes music.
Music ReadMusic() {
  Music m;
  RunValue(m);
  return m;
}

void ExecPlayOnce() { PlayMusic(ReadMusic(), false); }
void ExecPlayLooping() { PlayMusic(ReadMusic(), true); }
void ExecStop() { StopMusic(); }
// Runs only for the form with an operand; the form without one goes to ExecTogglePaused().
void ExecSetPaused() { SetMusicPaused(RunLogical() != 0); }
void ExecTogglePaused() { ToggleMusicPause(); }
uint8_t ExecPaused() { return MusicPaused(); }
uint8_t ExecLoaded() { return MusicLoaded(); }
// The player counts in milliseconds and the program in seconds, so position and length are divided
// by 1000 here.
double ExecPosition() { return MusicPosition() / 1000; }
// Rounded to a whole millisecond: 2.0006 seconds becomes 2001.
void ExecSeek() { SeekMusic(std::nearbyint(RunNumber() * 1000)); }
double ExecLength() { return MusicLength() / 1000; }

constexpr Operand kMusicOperand[] = {{Kind::Music}};
constexpr Operand kNumberOperand[] = {{Kind::Number}};

// The paused state and the position each have two rows under one id, one to read and one to set,
// told apart by their kind.
const ElementRow kMusicElements[] = {
    {.id = kPlayMusic, .kind = Kind::Command, .shape = Shape::Positional, .fn = AsAny(ExecPlayOnce),
     .operands = kMusicOperand, .meaning = "play the music once"},
    {.id = kPlayMusicLooping, .kind = Kind::Command, .shape = Shape::Positional, .fn = AsAny(ExecPlayLooping),
     .operands = kMusicOperand, .meaning = "play the music over and over"},
    {.id = kStopMusic, .kind = Kind::Command, .shape = Shape::Plain, .fn = AsAny(ExecStop),
     .meaning = "stop the music"},
    {.id = kMusicPaused, .kind = Kind::Command, .shape = Shape::Custom, .fn = AsAny(ExecSetPaused),
     .compile = CompileLogicalSetting<ExecSetPaused, ExecTogglePaused>,
     .meaning = "pause the music or go on; toggle without an operand"},
    {.id = kMusicPaused, .kind = Kind::Logical, .shape = Shape::Plain, .fn = AsAny(ExecPaused),
     .meaning = "the music is paused"},
    {.id = kMusicLoaded, .kind = Kind::Logical, .shape = Shape::Plain, .fn = AsAny(ExecLoaded),
     .meaning = "music is loaded, playing or paused"},
    {.id = kMusicPosition, .kind = Kind::Number, .shape = Shape::Plain, .fn = AsAny(ExecPosition),
     .meaning = "the second of the music heard now"},
    {.id = kMusicPosition, .kind = Kind::Command, .shape = Shape::Positional, .fn = AsAny(ExecSeek),
     .operands = kNumberOperand, .meaning = "go to this second of the music"},
    {.id = kMusicLength, .kind = Kind::Number, .shape = Shape::Plain, .fn = AsAny(ExecLength),
     .meaning = "the length of the music in seconds; 86400 while none is loaded"},
};

}  // namespace

void RegisterMusicElements() {
  RegisterElements(kMusicElements);
  // The toggle is no row's own function, as it appears only as an argument of the custom compile
  // step, so it is given its name separately.
  NameExecutor(AsAny(ExecTogglePaused), "toggle music pause");
}

}  // namespace tobik
