// MIDI data and CUE sheets from outside: songs keep their tempo maps, and
// damaged or lying input gives a clean failure or a shorter song, never a
// read outside the bytes or a sheet that points past its files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio/cue_sheet.h"
#include "audio/midi_file.h"

namespace tobik {
namespace {

using Bytes = std::vector<uint8_t>;

// Most significant byte first, as MIDI stores its numbers: Be32(6) gives 0, 0, 0, 6.
Bytes Be32(uint32_t v) { return {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)}; }

Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// The chunk holds six bytes: format 1, the track count and the division, two bytes each. Division
// 96 is written as 0, 0x60 and means ticks per quarter; one with the top bit set counts frames per
// second instead.
Bytes Header(uint16_t tracks, uint16_t division) {
  return Cat({{'M', 'T', 'h', 'd'}, Be32(6), {0, 1, uint8_t(tracks >> 8), uint8_t(tracks), uint8_t(division >> 8),
                                              uint8_t(division)}});
}

// A track chunk claiming `claimed` bytes (the body's own size when -1).
Bytes Track(const Bytes& body, int64_t claimed = -1) {
  // The claimed length may exceed the body, which makes a track that seems to run past the end of
  // the data.
  return Cat({{'M', 'T', 'r', 'k'}, Be32(uint32_t(claimed < 0 ? int64_t(body.size()) : claimed)), body});
}

// Delta 0 followed by the end-of-track meta event.
const Bytes kEnd = {0, 0xFF, 0x2F, 0};

// The length and the event count are compared only when ok is true; failing cases leave them 0.
struct MidiCase {
  const char* what;
  Bytes data;
  bool ok;
  double lengthMs;
  size_t events;
};

TEST(MidiFile, TempoMapsAndDamage) {
  // 96 ticks a quarter; a note of one quarter at the default 120 bpm.
  Bytes note = {0, 0x90, 60, 100, 96, 0x80, 60, 0};
  // The first tempo, 0x0F4240, is 1,000,000 microseconds a quarter and lasts 0x60 = 96 ticks, so
  // 1000 ms. The second, 0x07A120, is 500,000 and adds 500 ms, which makes 1500.
  Bytes twoTempos = {0, 0xFF, 0x51, 3, 0x0F, 0x42, 0x40, 0x60, 0xFF, 0x51, 3, 0x07, 0xA1, 0x20, 0x60, 0xFF, 0x2F, 0};
  // Division 0xE728 is -25 frames and 40 ticks, so 1000 ticks a second, and the delta 0x81 0x74 is
  // 128 + 116 = 244 ticks or 244 ms. A tempo of 0 still gives a length above zero, 0.001 ms for
  // its one quarter. The longest delta is 268,435,455 ticks of half a second each, so the length
  // stops at kMidiLongestMs and the notes beyond are dropped. Damage inside a track ends that
  // track but does not fail the song.
  const MidiCase cases[] = {
      {"nothing", {}, false, 0, 0},
      {"a header alone", Header(1, 96), false, 0, 0},
      {"no tracks", Cat({Header(0, 96), Track(kEnd)}), false, 0, 0},
      {"division 0", Cat({Header(1, 0), Track(Cat({note, kEnd}))}), false, 0, 0},
      {"one quarter at 120 bpm", Cat({Header(1, 96), Track(Cat({note, kEnd}))}), true, 500, 2},
      {"1 s then 0.5 s a quarter", Cat({Header(1, 96), Track(twoTempos)}), true, 1500, 0},
      {"25 frames of 40 ticks", Cat({Header(1, 0xE728), Track({0x81, 0x74, 0xFF, 0x2F, 0})}), true, 244, 0},
      {"a track cut short", Cat({Header(1, 96), Track(Cat({note, kEnd}), 1000)}), true, 500, 2},
      {"a message cut short", Cat({Header(1, 96), Track({0, 0x90, 60})}), true, 0, 0},
      {"running status with none before", Cat({Header(1, 96), Track({0, 60, 100, 96, 0x80, 60, 0})}), true, 0, 0},
      {"a five-byte delta", Cat({Header(1, 96), Track({0x81, 0x81, 0x81, 0x81, 0x01, 0x90, 60, 100})}), true, 0,
       0},
      {"a tempo of 0", Cat({Header(1, 96), Track({0, 0xFF, 0x51, 3, 0, 0, 0, 0x60, 0xFF, 0x2F, 0})}), true, 0.001, 0},
      {"the longest delta, again and again",
       Cat({Header(1, 1), Track({0xFF, 0xFF, 0xFF, 0x7F, 0x90, 60, 100, 0xFF, 0xFF, 0xFF, 0x7F, 0x80, 60, 0})}),
       true, kMidiLongestMs, 0},
      {"a meta event longer than its track", Cat({Header(1, 96), Track({0, 0xFF, 0x01, 0x7F, 'a'})}), true, 0, 0},
      // An RMID chunk whose pad byte lies one past the end.
      {"an odd RMID chunk at the end", Cat({{'R', 'I', 'F', 'F', 9, 0, 0, 0, 'R', 'M', 'I', 'D', 'L', 'I', 'S', 'T'},
                                            {1, 0, 0, 0, 'x'}}),
       false, 0, 0},
  };
  for (const MidiCase& c : cases) {
    // A fresh song for each case, so nothing read earlier can satisfy a later check.
    MidiSong song;
    EXPECT_EQ(ReadMidiSong(c.data.data(), c.data.size(), song), c.ok) << c.what;
    if (!c.ok) continue;
    // Lengths are sums of floating-point steps, hence the small tolerance.
    EXPECT_NEAR(song.lengthMs, c.lengthMs, 1e-9) << c.what;
    EXPECT_EQ(song.events.size(), c.events) << c.what;
  }
}

TEST(MidiFile, AnRmidFileHoldsItsSong) {
  Bytes smf = Cat({Header(1, 96), Track({0, 0x90, 60, 100, 96, 0x80, 60, 0, 0, 0xFF, 0x2F, 0})});
  uint32_t n = uint32_t(smf.size());
  // RIFF sizes are little-endian and count what follows the size field: "RMID", "data" and the
  // data length take 12 bytes, then the song. Here n is 34, so the outer size is 46. Two bytes of
  // each size are enough for so small a song.
  Bytes rmid = Cat({{'R', 'I', 'F', 'F'}, {uint8_t(n + 12), uint8_t((n + 12) >> 8), 0, 0}, {'R', 'M', 'I', 'D'},
                    {'d', 'a', 't', 'a', uint8_t(n), uint8_t(n >> 8), 0, 0}, smf});
  MidiSong song;
  ASSERT_TRUE(ReadMidiSong(rmid.data(), rmid.size(), song));
  EXPECT_EQ(song.lengthMs, 500);
}

// Files of the sheets: a.bin holds 1000 sectors, b.bin 10; others are missing.
int64_t Sizes(const std::string& path) {
  // The paths begin with "d/" because ReadCueSheet gets "d" as the sheet's folder and must join it
  // to the file names.
  if (path == "d/a.bin") return 1000 * int64_t(kSectorBytes);
  // The 7 extra bytes do not fill a sector and must not be counted: a track starting at sector 5
  // of b.bin has 5 sectors, not 6.
  if (path == "d/b.bin") return 10 * int64_t(kSectorBytes) + 7;
  return -1;
}

struct CueCase {
  const char* what;
  const char* text;
  bool ok;
  std::vector<int32_t> sectors;  // of each track
};

TEST(CueSheet, TracksFromTheSheetAndItsFiles) {
  // Times are minutes:seconds:frames with 75 frames a second, one sector each. INDEX 01 at
  // 00:04:00 is sector 300, so the first track has 300 sectors and the second the other 700; the
  // pause from INDEX 00 at sector 150 stays with the first. In a.bin 00:14:00 is sector 1050, past
  // its 1000. The huge index is far beyond 32 bits and has to be refused, not wrapped into range.
  const CueCase cases[] = {
      {"two tracks in one file", "FILE \"a.bin\" BINARY\r\n  TRACK 01 AUDIO\r\n    INDEX 01 00:00:00\r\n"
                                 "  TRACK 02 AUDIO\r\n    INDEX 00 00:02:00\r\n    INDEX 01 00:04:00\r\n",
       true, {300, 700}},
      {"a track a file, lower case", "file a.bin binary\ntrack 1 audio\nindex 1 00:00:00\n"
                                     "file \"b.bin\" binary\ntrack 2 audio\nindex 1 00:00:05\n",
       true, {1000, 5}},
      {"a missing file", "FILE \"c.bin\" BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n", false, {}},
      {"a track past the end", "FILE a.bin BINARY\nTRACK 01 AUDIO\nINDEX 01 00:14:00\n", false, {}},
      {"a huge index", "FILE a.bin BINARY\nTRACK 01 AUDIO\nINDEX 01 99999999999999:00:00\n", false, {}},
      {"seconds out of range", "FILE a.bin BINARY\nTRACK 01 AUDIO\nINDEX 01 00:60:00\n", false, {}},
      {"indexes backwards", "FILE a.bin BINARY\nTRACK 01 AUDIO\nINDEX 01 00:05:00\nTRACK 02 AUDIO\nINDEX 01 00:01:00\n",
       false, {}},
      {"track numbers backwards", "FILE a.bin BINARY\nTRACK 02 AUDIO\nINDEX 01 00:00:00\nTRACK 01 AUDIO\n"
                                  "INDEX 01 00:01:00\n",
       false, {}},
      {"a track without INDEX 01", "FILE a.bin BINARY\nTRACK 01 AUDIO\nINDEX 00 00:00:00\n", false, {}},
      {"an index before any track", "FILE a.bin BINARY\nINDEX 01 00:00:00\n", false, {}},
      {"a track before any file", "TRACK 01 AUDIO\nINDEX 01 00:00:00\n", false, {}},
      {"no tracks", "FILE a.bin BINARY\n", false, {}},
      {"a wave file", "FILE a.wav WAVE\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n", false, {}},
  };
  for (const CueCase& c : cases) {
    CueImage image;
    EXPECT_EQ(ReadCueSheet(c.text, "d", Sizes, image), c.ok) << c.what;
    if (!c.ok) continue;
    // Stops the test here on a mismatch, because the loop below indexes tracks by the expected
    // count.
    ASSERT_EQ(image.tracks.size(), c.sectors.size()) << c.what;
    // Tracks lie end to end on the disc even when they come from different files: the second track
    // of the two-file case starts 1000 sectors after the first, although its index is 5 in its own
    // file.
    int32_t start = kFirstTrackSector;
    for (size_t i = 0; i < c.sectors.size(); ++i) {
      EXPECT_EQ(image.tracks[i].sectors, c.sectors[i]) << c.what << " track " << i + 1;
      EXPECT_EQ(image.tracks[i].startSector, start) << c.what << " track " << i + 1;
      start += c.sectors[i];
    }
  }
}

TEST(CueSheet, NoMoreFilesThanTracksCanUse) {
  std::string text;
  for (int i = 0; i < 100; ++i) text += "FILE a.bin BINARY\n";
  text += "TRACK 01 AUDIO\nINDEX 01 00:00:00\n";
  CueImage image;
  EXPECT_FALSE(ReadCueSheet(text, "d", Sizes, image));
  // The list of files must stay within 99 even though the sheet is refused; checking only after
  // all the files were added would fail here.
  EXPECT_TRUE(image.files.size() <= 99u);
}

}  // namespace
}  // namespace tobik
