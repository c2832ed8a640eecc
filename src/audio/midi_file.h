// A standard MIDI file (or the MIDI data of a RIFF RMID file) read into one
// time-ordered list of events with their times in milliseconds from the
// tempo map. Any bytes are safe: damaged data ends the song where it stops
// making sense, and data with no track at all is no song.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tobik {

// Longer music is cut here; so are the events past it.
constexpr double kMidiLongestMs = 86400000;

struct MidiEvent {
  double ms;
  uint8_t status;  // a channel message, or 0xF0 for system exclusive
  uint8_t data1, data2;
  uint32_t sysexAt, sysexSize;  // in MidiSong::sysex
};

struct MidiSong {
  std::vector<MidiEvent> events;
  std::vector<uint8_t> sysex;
  double lengthMs = 0;  // the time of the last event, end of track included
};

bool ReadMidiSong(const uint8_t* data, size_t size, MidiSong& song);

}  // namespace tobik
