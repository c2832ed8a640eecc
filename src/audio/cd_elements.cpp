// The elements of audio CD.
#include "audio/cd_audio.h"
#include "engine/compiler.h"
#include "engine/element_ids.h"
#include "engine/element_registry.h"

namespace tobik {

namespace {

// Takes the track as given; CdPlayTrack rounds it and wraps it into the disc's range, so 13 on a
// disc of 12 tracks plays track 1.
void ExecPlay() { CdPlayTrack(RunNumber()); }
void ExecStop() { CdStop(); }
void ExecSetPaused() { CdSetPaused(RunLogical() != 0); }
// Stands in for ExecSetPaused when the command has no operand.
void ExecTogglePaused() { CdTogglePause(); }
// Also true for a stopped disc standing more than 800 ms in, as after a seek.
uint8_t ExecPaused() { return CdRefresh().paused; }
uint8_t ExecPlaying() { return CdRefresh().playing; }
// The view counts in milliseconds, the program in seconds. Without a known disc this gives 3600.
double ExecLength() { return CdRefresh().discLength / 1000; }
double ExecTracks() { return CdRefresh().tracks; }
// Counted from the start of track 1, so the 2 s before it are left out. Between device queries the
// value is an estimate moved on by CdTick.
double ExecPosition() { return CdRefresh().discPos / 1000; }
// Wraps around the disc: -5 goes to five seconds before its end.
void ExecGoToPosition() { CdGoToDisc(RunNumber() * 1000); }
double ExecTrack() { return CdRefresh().track; }
// Unlike ExecPlay, this starts no playing: a disc that is not playing is just moved.
void ExecGoToTrack() { CdGoToTrack(RunNumber()); }
double ExecTrackLength() { return CdRefresh().trackLength / 1000; }
double ExecTrackPosition() { return CdRefresh().trackPos / 1000; }
// Limited to the current track, where ExecGoToPosition wraps.
void ExecGoToTrackPosition() { CdGoToTrackPosition(RunNumber() * 1000); }
// Also true with the door shut, when the drive is empty or the device cannot be opened.
uint8_t ExecDoorOpen() { return !CdRefresh().known; }
void ExecSetDoor() { CdSetDoor(RunLogical() != 0); }
void ExecToggleDoor() { CdToggleDoor(); }

constexpr Operand kNumber[] = {{Kind::Number}};

// An id may appear twice, once as a command that sets and once as a value that reads; the kind
// tells them apart. AsAny hides the function's type, so the kind must fit what it returns: void
// for a command, double for a number, uint8_t for a logical.
const ElementRow kCdElements[] = {
    {.id = kCdPlay, .kind = Kind::Command, .shape = Shape::Positional, .fn = AsAny(ExecPlay), .operands = kNumber,
     .meaning = "play the CD from this track to the end of the disc"},
    {.id = kCdStop, .kind = Kind::Command, .shape = Shape::Plain, .fn = AsAny(ExecStop),
     .meaning = "stop the CD and go back to the start of track 1"},
    {.id = kCdPaused, .kind = Kind::Command, .shape = Shape::Custom, .fn = AsAny(ExecSetPaused),
     .compile = CompileLogicalSetting<ExecSetPaused, ExecTogglePaused>,
     .meaning = "pause the CD or go on; toggle without an operand"},
    {.id = kCdPaused, .kind = Kind::Logical, .shape = Shape::Plain, .fn = AsAny(ExecPaused),
     .meaning = "the CD is paused"},
    {.id = kCdPlaying, .kind = Kind::Logical, .shape = Shape::Plain, .fn = AsAny(ExecPlaying),
     .meaning = "the CD plays"},
    {.id = kCdLength, .kind = Kind::Number, .shape = Shape::Plain, .fn = AsAny(ExecLength),
     .meaning = "the length of the disc in seconds"},
    {.id = kCdTracks, .kind = Kind::Number, .shape = Shape::Plain, .fn = AsAny(ExecTracks),
     .meaning = "the number of tracks on the disc"},
    {.id = kCdPosition, .kind = Kind::Number, .shape = Shape::Plain, .fn = AsAny(ExecPosition),
     .meaning = "the second of the disc playing"},
    {.id = kCdPosition, .kind = Kind::Command, .shape = Shape::Positional, .fn = AsAny(ExecGoToPosition),
     .operands = kNumber, .meaning = "go to this second of the disc"},
    {.id = kCdTrack, .kind = Kind::Number, .shape = Shape::Plain, .fn = AsAny(ExecTrack),
     .meaning = "the track playing"},
    {.id = kCdTrack, .kind = Kind::Command, .shape = Shape::Positional, .fn = AsAny(ExecGoToTrack),
     .operands = kNumber, .meaning = "go to this track"},
    {.id = kCdTrackLength, .kind = Kind::Number, .shape = Shape::Plain, .fn = AsAny(ExecTrackLength),
     .meaning = "the length of the current track in seconds"},
    {.id = kCdTrackPosition, .kind = Kind::Number, .shape = Shape::Plain, .fn = AsAny(ExecTrackPosition),
     .meaning = "the second of the current track playing"},
    {.id = kCdTrackPosition, .kind = Kind::Command, .shape = Shape::Positional, .fn = AsAny(ExecGoToTrackPosition),
     .operands = kNumber, .meaning = "go to this second of the current track"},
    {.id = kCdDoor, .kind = Kind::Logical, .shape = Shape::Plain, .fn = AsAny(ExecDoorOpen),
     .meaning = "the CD door is open (no disc known)"},
    {.id = kCdDoor, .kind = Kind::Command, .shape = Shape::Custom, .fn = AsAny(ExecSetDoor),
     .compile = CompileLogicalSetting<ExecSetDoor, ExecToggleDoor>,
     .meaning = "open or close the CD door; without an operand open it when a disc is known, else close it"},
};

}  // namespace

void RegisterCdElements() {
  RegisterElements(kCdElements);
  // The toggles are no row's `fn`; they are reached through CompileLogicalSetting, so they get
  // their names here.
  NameExecutor(AsAny(ExecTogglePaused), "toggle CD pause");
  NameExecutor(AsAny(ExecToggleDoor), "toggle CD door");
}

}  // namespace tobik
