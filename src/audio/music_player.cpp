/*
 * Plays one MIDI song at a time by sending its events to the synthesiser and rendering the sound
 * between them into the output stream's blocks. One static record holds all the state: PlayMusic
 * fills it, RenderMusic moves the sequencer on as blocks are asked for, and MusicTick ends or
 * restarts the song once it has been heard. The sequencer runs ahead of the ear, so the reported
 * position comes from the played marks and not from the frame rendered up to.
 */
#include "audio/music_player.h"

#include <algorithm>
#include <cmath>

#include "audio/midi_file.h"
#include "audio/output_stream.h"
#include "audio/played_marks.h"
#include "platform/platform_synth.h"

namespace tobik {

namespace {

// The position may stand still in the song's last 20 ms for this many ticks; the next one makes
// MusicTick end the song.
constexpr int kWatchdogTicks = 72;
// After a song that can't be read, PlayMusic returns at once until MusicTick has counted this down
// to -1, or until SetMusicPaused is called with the state that already holds.
constexpr int kRetryTicks = 90;
constexpr double kFramesPerMs = kAudioRate / 1000.0;

struct MusicState {
  bool loaded = false, paused = false, loop = false;
  double length = kNoMusicLength, pos = 0;
  int watchdog = kWatchdogTicks;
  int retry = -1;  // -1: idle
  MidiSong song;
  // The sequencer: the next event, the frame rendered up to, the song's
  // last frame, and whether rendering has reached it.
  size_t next = 0;
  int64_t frame = 0, endFrame = 0;
  bool renderedEnd = false;
  PlayedMarks marks;
  PlatformSynth* synth = nullptr;
  bool synthTried = false;
} music;

// Seeking and rendering both compare events by this rounded frame, so an event falls on the same
// side of a position for both.
int64_t FrameOf(double ms) { return std::llround(ms * kFramesPerMs); }

void Send(const MidiEvent& e) {
  if (e.status == 0xF0) SynthSysex(music.synth, music.song.sysex.data() + e.sysexAt, e.sysexSize);
  else SynthMessage(music.synth, e.status, e.data1, e.data2);
}

// The sequencer to `ms`: every voice stops, and the programs, controllers
// and system messages before that point are sent again. A loop inside a
// block keeps what that block has rendered before it.
void SeekSequencer(double ms, bool restartMarks = true) {
  SynthReset(music.synth);
  int64_t to = FrameOf(ms);
  size_t i = 0;
  const auto& events = music.song.events;
  // Events exactly at the target frame are left for RenderMusic, whose test is <=, so none is lost
  // or sent twice.
  for (; i < events.size() && FrameOf(events[i].ms) < to; ++i) {
    uint8_t kind = events[i].status & 0xF0;
    // Note-off (0x80) and note-on (0x90) are skipped, or all the notes passed over would sound at
    // once.
    if (kind != 0x80 && kind != 0x90) Send(events[i]);
  }
  music.next = i;
  music.frame = to;
  music.renderedEnd = false;
  if (restartMarks) music.marks.Restart(ms);
}

double DevicePosition() { return std::clamp(music.marks.Position(), 0.0, music.length); }

void EndOfMusic() {
  if (music.loop) {
    SeekSequencer(0);
    music.pos = 0;
    music.watchdog = kWatchdogTicks;
  } else {
    StopMusic();
  }
}

}  // namespace

void PlayMusic(const Music& value, bool loop) {
  if (music.retry != -1) return;
  if (music.loaded) StopMusic();
  MidiSong song;
  if (value.IsEmpty() || !ReadMidiSong(value.Bytes(), size_t(value.Size()), song)) {
    music.retry = kRetryTicks;
    return;
  }
  if (!music.synthTried) {
    music.synthTried = true;
    music.synth = SynthOpen(kAudioRate);
  }
  // The song is set up as paused and then toggled, so a pause chosen before it was loaded still
  // holds.
  bool wasPaused = music.paused;
  music.song = std::move(song);
  // At least 1 ms, which is 22 frames at 22050 Hz, so each round of a looping song moves
  // RenderMusic forward.
  music.length = std::clamp(music.song.lengthMs, 1.0, kNoMusicLength);
  music.endFrame = FrameOf(music.length);
  music.loaded = true;
  music.paused = true;
  music.loop = loop;
  music.watchdog = kWatchdogTicks;
  // A SeekMusic made while no song was loaded counts here; replacing a loaded song starts at 0,
  // because StopMusic cleared the position.
  music.pos = std::min(music.pos, music.length - 1);
  SeekSequencer(music.pos > 0 ? music.pos : 0);
  if (!wasPaused) ToggleMusicPause();
}

void StopMusic() {
  music.loaded = false;
  music.length = kNoMusicLength;
  music.pos = 0;
  music.song = MidiSong();
  music.renderedEnd = true;
  music.marks.Restart(0);
  SynthReset(music.synth);
}

void ToggleMusicPause() {
  music.paused = !music.paused;
  if (!music.loaded) return;
  if (music.paused) {
    // What is queued ahead plays out; the song goes on from what was heard.
    music.pos = DevicePosition();
    SeekSequencer(music.pos);
  }
}

void SetMusicPaused(bool paused) {
  if (paused == music.paused) {
    music.retry = -1;
    return;
  }
  ToggleMusicPause();
}

bool MusicPaused() { return music.paused; }
bool MusicLoaded() { return music.loaded; }
double MusicPosition() { return music.pos; }
double MusicLength() { return music.length; }

void SeekMusic(double ms) {
  // Written as a negation so that NaN also becomes 0.
  if (!(ms >= 0)) ms = 0;
  music.pos = std::min(ms, music.length - 1);
  if (music.loaded) SeekSequencer(music.pos);
}

void MusicTick() {
  if (music.retry > -1) --music.retry;
  if (!music.loaded) return;
  // The song has been heard to its end.
  if (!music.paused && music.renderedEnd && music.marks.AllPlayed()) {
    EndOfMusic();
    if (!music.loaded) return;
  }
  double pos = music.paused ? music.pos : DevicePosition();
  if (music.paused || pos < music.length - 20 || pos != music.pos) {
    music.pos = pos;
    music.watchdog = kWatchdogTicks;
  } else if (--music.watchdog < 0) {
    EndOfMusic();
  }
}

bool MusicSounding() { return music.loaded && !music.paused && !music.renderedEnd; }

void RenderMusic(int32_t* mix, int32_t frames) {
  const auto& events = music.song.events;
  int32_t done = 0;
  while (done < frames && MusicSounding()) {
    while (music.next < events.size() && FrameOf(events[music.next].ms) <= music.frame) Send(events[music.next++]);
    int64_t stop = music.endFrame;
    if (music.next < events.size()) stop = std::min(stop, FrameOf(events[music.next].ms));
    // Renders up to the next event, the song's end or the block's end, whichever comes first. With
    // 4096 frames wanted and an event 1000 frames ahead, it renders 1000, sends the event and goes
    // on with 3096.
    int32_t n = int32_t(std::min<int64_t>(frames - done, stop - music.frame));
    if (n > 0) {
      SynthRender(music.synth, mix + 2 * done, n);
      music.marks.Add(done, double(music.frame) / kFramesPerMs, n);
      music.frame += n;
      done += n;
    } else if (music.next < events.size()) {
      // Reached at the song's end frame: events timed after it are sent with no sound rendered
      // between them.
      Send(events[music.next++]);
    } else if (music.loop) {
      // The marks are kept, since the end of this round is rendered but not yet heard.
      SeekSequencer(0, false);
    } else {
      music.renderedEnd = true;
    }
  }
}

void ShutDownMusic() {
  // Must come before SynthClose, because StopMusic still resets the synthesiser.
  StopMusic();
  SynthClose(music.synth);
  music = MusicState();
}

}  // namespace tobik
