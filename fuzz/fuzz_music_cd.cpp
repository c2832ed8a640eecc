// Fuzz target: any bytes as MIDI data and as a CUE sheet. The MIDI reader
// must stay inside the bytes and give events in time order within the
// song's length; the sheet reader must give tracks that lie inside the
// files it was told of, in disc order.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "audio/cue_sheet.h"
#include "audio/midi_file.h"
#include "base/memory.h"

namespace {

// Every file the sheet names exists and holds 100 sectors.
int64_t HundredSectors(const std::string&) { return 100 * tobik::kSectorBytes; }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) { return tobik::MemInit() ? 0 : 1; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tobik;
  MidiSong song;
  if (ReadMidiSong(data, size, song)) {
    if (!(song.lengthMs >= 0 && song.lengthMs <= kMidiLongestMs)) std::abort();
    double last = 0;
    for (const MidiEvent& e : song.events) {
      if (!(e.ms >= last && e.ms <= song.lengthMs)) std::abort();
      last = e.ms;
      if (e.status == 0xF0 && uint64_t(e.sysexAt) + e.sysexSize > song.sysex.size()) std::abort();
      if (e.status != 0xF0 && (e.status < 0x80 || e.status >= 0xF0 || e.data1 > 127 || e.data2 > 127)) std::abort();
    }
  }
  CueImage image;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  if (ReadCueSheet(text, ".", HundredSectors, image)) {
    int64_t next = kFirstTrackSector;
    for (const CueTrack& t : image.tracks) {
      if (t.file < 0 || size_t(t.file) >= image.files.size() || t.sectors <= 0 || t.startSector != next) std::abort();
      if (t.fileOffset < 0 || t.fileOffset + int64_t(t.sectors) * kSectorBytes > 100 * kSectorBytes) std::abort();
      next += t.sectors;
    }
  }
  return 0;
}
