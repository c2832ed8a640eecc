// The sound and music elements: conversions, tones, properties, files.
#include "audio/sound_operand.h"
#include "audio/sound.h"
#include "audio/sound_files.h"
#include "audio/sound_ops.h"
#include "engine/compiler.h"
#include "engine/element_ids.h"
#include "engine/element_registry.h"
#include "engine/operands.h"
#include "engine/value_kind_table.h"

namespace tobik {

namespace {

// Makes an element function out of a conversion that works in place. Assigning the operand to the
// result only shares its record, so the conversion must take a copy of its own before it writes,
// as the changing methods of Sound do.
template <void (*Convert)(Sound&)>
void Converted(Sound& out) {
  out = ReadSound();
  Convert(out);
}

// Fixes the rate at compile time, so that resampling has the one-argument form that Converted
// takes.
template <int32_t kRate>
void ResampleTo(Sound& s) {
  Resample(s, kRate);
}

void DecompressSound(Sound& s) { Decompress(s); }
// A member function can't be passed as a plain function pointer, hence this wrapper.
void Distinct(Sound& s) { s.MakeDistinct(); }

void ExecSpeed(Sound& out) {
  out = ReadSound();
  // The factor is read after the sound, in the order of kSoundAndFactor.
  ChangeSpeed(out, RunNumber());
}

void ExecConcat(Sound& out) {
  // The count leaves out the first sound: with 2, three sounds are read, and the second and third
  // are joined to the first in that order.
  int32_t n = Self()->param;
  out = ReadSound();
  for (int32_t i = 0; i < n; ++i) Concat(out, ReadSound());
}
// Reads one sound and joins nothing, for the oneFn entry of the kSoundConcat row.
void ExecFirstSound(Sound& out) { out = ReadSound(); }

void ExecTone(Sound& out) {
  // Read in two statements because C++ leaves the order of evaluating call arguments open; inside
  // one call to Tone, frequency and duration could change places.
  double frequency = RunNumber();
  double duration = RunNumber();
  out = Tone(frequency, duration);
}

double ExecBits() { return ReadSound().Bits(); }
double ExecRate() { return ReadSound().Rate(); }
double ExecDuration() { return Duration(ReadSound()); }
// Logical results are a byte: 1 for two channels, otherwise 0.
uint8_t ExecStereo() { return ReadSound().Channels() == 2; }

void ExecLoadSound(Sound& out) { out = LoadSound(); }
void ExecSaveSound() { SaveSound(ReadSound()); }

void ExecLoadMusic(Music& out) { out = LoadMusic(); }
void ExecSaveMusic() {
  // The local handle holds the music while it is written and gives it back on return.
  Music m;
  RunValue(m);
  SaveMusic(m);
}

// The operand lists must name the kinds in the order in which the functions above read them.
constexpr Operand kSound[] = {{Kind::Sound}};
constexpr Operand kMusic[] = {{Kind::Music}};
constexpr Operand kSoundAndFactor[] = {{Kind::Sound}, {Kind::Number}};
constexpr Operand kFrequencyAndDuration[] = {{Kind::Number}, {Kind::Number}};

// The conversion rows differ only in id, function and meaning. FN may be a template such as
// ResampleTo<11025>, but one with a comma between its angle brackets would be split into two macro
// arguments.
#define CONVERSION(ID, FN, MEANING)                                                                          \
  ElementRow {                                                                                               \
    .id = ID, .kind = Kind::Sound, .shape = Shape::Positional, .fn = AsAny(Converted<FN>), .operands = kSound, \
    .meaning = MEANING                                                                                       \
  }

// Each function's form has to fit the kind of its row: sounds and music come back through a
// reference, numbers as double, logical values as a byte, and commands return nothing. The ids
// kLoadSound and kLoadMusic each stand twice, once as a value that loads and once as a command
// that saves, so an id alone does not pick out a row.
const ElementRow kSoundElements[] = {
    CONVERSION(kSoundTo8Bit, To8Bit, "the sound in 8 bits"),
    CONVERSION(kSoundTo16Bit, To16Bit, "the sound in 16 bits"),
    CONVERSION(kSoundToStereo, ToStereo, "the sound in stereo"),
    CONVERSION(kSoundToMono, ToMono, "the sound in mono"),
    CONVERSION(kSoundTo11025, ResampleTo<11025>, "the sound at 11025 samples a second"),
    CONVERSION(kSoundTo22050, ResampleTo<22050>, "the sound at 22050 samples a second"),
    CONVERSION(kSoundTo44100, ResampleTo<44100>, "the sound at 44100 samples a second"),
    CONVERSION(kDecompress, DecompressSound, "the sound decompressed"),
    CONVERSION(kSoundDistinct, Distinct, "a copy of the sound that can play beside it"),
    {.id = kSoundConcat, .kind = Kind::Sound, .shape = Shape::Nary, .fn = AsAny(ExecConcat), .operands = kSound,
     .oneFn = AsAny(ExecFirstSound), .meaning = "the sounds one after the other"},
    {.id = kSoundSpeed, .kind = Kind::Sound, .shape = Shape::Positional, .fn = AsAny(ExecSpeed),
     .operands = kSoundAndFactor, .meaning = "the sound played faster by a factor"},
    {.id = kTone, .kind = Kind::Sound, .shape = Shape::Positional, .fn = AsAny(ExecTone),
     .operands = kFrequencyAndDuration, .meaning = "a sine tone of a frequency and a duration"},
    {.id = kSoundBits, .kind = Kind::Number, .shape = Shape::Positional, .fn = AsAny(ExecBits), .operands = kSound,
     .meaning = "bits per sample"},
    {.id = kSoundRate, .kind = Kind::Number, .shape = Shape::Positional, .fn = AsAny(ExecRate), .operands = kSound,
     .meaning = "samples per second"},
    {.id = kSoundDuration, .kind = Kind::Number, .shape = Shape::Positional, .fn = AsAny(ExecDuration),
     .operands = kSound, .meaning = "duration in seconds"},
    {.id = kSoundStereo, .kind = Kind::Logical, .shape = Shape::Positional, .fn = AsAny(ExecStereo),
     .operands = kSound, .meaning = "the sound is stereo"},
    {.id = kLoadSound, .kind = Kind::Sound, .shape = Shape::Plain, .fn = AsAny(ExecLoadSound),
     .meaning = "a sound read from the input file"},
    {.id = kLoadSound, .kind = Kind::Command, .shape = Shape::Operand, .fn = AsAny(ExecSaveSound), .operands = kSound,
     .meaning = "write the sound to the output file as WAV"},
    {.id = kLoadMusic, .kind = Kind::Music, .shape = Shape::Plain, .fn = AsAny(ExecLoadMusic),
     .meaning = "music read from the input file"},
    {.id = kLoadMusic, .kind = Kind::Command, .shape = Shape::Operand, .fn = AsAny(ExecSaveMusic), .operands = kMusic,
     .meaning = "write the music to the output file"},
};

}  // namespace

// The table is private to its unnamed namespace and reaches the registry through this call. It has
// static storage, so it stays valid after the call returns.
void RegisterSoundElements() { RegisterElements(kSoundElements); }

}  // namespace tobik
