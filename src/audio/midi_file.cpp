#include "audio/midi_file.h"

#include <algorithm>
#include <cstring>

#include "base/byte_order.h"

namespace tobik {

namespace {

// Bounds that keep hostile files small in memory.
constexpr size_t kMostEvents = size_t(1) << 22;
constexpr size_t kMostSysexBytes = size_t(1) << 24;
constexpr int kMostTracks = 65535;

// An event before the tempo map turns ticks into time.
struct TickEvent {
  uint64_t tick;
  uint32_t order;  // tracks in file order at equal ticks
  uint8_t status, data1, data2;
  uint32_t tempo;  // a tempo change when status is 0xFF
  uint32_t sysexAt, sysexSize;
};

struct Reader {
  const uint8_t* p;
  const uint8_t* end;
  bool Has(size_t n) const { return size_t(end - p) >= n; }
  // A variable-length quantity of at most four bytes; false when cut off.
  bool Vlq(uint32_t& v) {
    v = 0;
    for (int i = 0; i < 4; ++i) {
      if (p >= end) return false;
      uint8_t b = *p++;
      v = (v << 7) | (b & 0x7F);
      if (!(b & 0x80)) return true;
    }
    return false;
  }
};

uint32_t Be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

// The MIDI data of an RMID file: its "data" chunk.
bool FindRmidData(const uint8_t*& data, size_t& size) {
  if (size < 12 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "RMID", 4) != 0) return true;
  size_t at = 12;
  // A pad byte may take `at` one past the end.
  while (at <= size && size - at >= 8) {
    uint32_t length = ReadU32(data + at + 4);
    if (std::memcmp(data + at, "data", 4) == 0) {
      data += at + 8;
      size = std::min<size_t>(length, size - at - 8);
      return true;
    }
    if (length > size - at - 8) return false;
    at += 8 + length + (length & 1);
  }
  return false;
}

// One track's events; stops quietly at the first damage.
void ReadTrack(Reader r, uint32_t track, std::vector<TickEvent>& out, std::vector<uint8_t>& sysex,
               uint64_t& lastTick) {
  uint64_t tick = 0;
  uint8_t running = 0;
  while (r.p < r.end && out.size() < kMostEvents) {
    uint32_t delta;
    if (!r.Vlq(delta)) return;
    tick += delta;
    if (r.p >= r.end) return;
    uint8_t status = *r.p;
    if (status & 0x80) ++r.p;
    else if (running) status = running;
    else return;
    TickEvent e{tick, track, status, 0, 0, 0, 0, 0};
    if (status == 0xFF) {
      if (!r.Has(1)) return;
      uint8_t type = *r.p++;
      uint32_t length;
      if (!r.Vlq(length) || !r.Has(length)) return;
      const uint8_t* body = r.p;
      r.p += length;
      lastTick = std::max(lastTick, tick);
      if (type == 0x2F) return;
      if (type == 0x51 && length == 3) {
        e.tempo = uint32_t(body[0]) << 16 | uint32_t(body[1]) << 8 | body[2];
        out.push_back(e);
      }
      continue;
    }
    if (status == 0xF0 || status == 0xF7) {
      uint32_t length;
      if (!r.Vlq(length) || !r.Has(length)) return;
      const uint8_t* body = r.p;
      r.p += length;
      running = 0;
      lastTick = std::max(lastTick, tick);
      // The synthesiser takes a message without its framing bytes.
      uint32_t n = length;
      if (n > 0 && body[n - 1] == 0xF7) --n;
      if (status == 0xF0 && n > 0 && sysex.size() + n <= kMostSysexBytes) {
        e.status = 0xF0;
        e.sysexAt = uint32_t(sysex.size());
        e.sysexSize = n;
        sysex.insert(sysex.end(), body, body + n);
        out.push_back(e);
      }
      continue;
    }
    if (status >= 0xF0) return;  // no other system message belongs in a file
    running = status;
    int needs = (status & 0xE0) == 0xC0 ? 1 : 2;
    if (!r.Has(size_t(needs))) return;
    e.data1 = r.p[0] & 0x7F;
    e.data2 = needs == 2 ? r.p[1] & 0x7F : 0;
    r.p += needs;
    lastTick = std::max(lastTick, tick);
    out.push_back(e);
  }
}

}  // namespace

bool ReadMidiSong(const uint8_t* data, size_t size, MidiSong& song) {
  song = MidiSong();
  if (!data || !FindRmidData(data, size)) return false;
  if (size < 14 || std::memcmp(data, "MThd", 4) != 0) return false;
  uint32_t headerLength = Be32(data + 4);
  if (headerLength < 6 || headerLength > size - 8) return false;
  int tracks = data[10] << 8 | data[11];
  int division = data[12] << 8 | data[13];
  if (tracks < 1 || tracks > kMostTracks || division == 0) return false;
  // Milliseconds per tick: from the tempo (quarter notes), or fixed for
  // SMPTE time.
  double smpteMsPerTick = 0;
  if (division & 0x8000) {
    int fps = -int8_t(division >> 8);
    int perFrame = division & 0xFF;
    if (fps <= 0 || perFrame == 0) return false;
    smpteMsPerTick = 1000.0 / ((fps == 29 ? 29.97 : fps) * perFrame);
  }
  std::vector<TickEvent> events;
  uint64_t lastTick = 0;
  size_t at = 8 + headerLength;
  int found = 0;
  while (found < tracks && size - at >= 8) {
    uint32_t length = Be32(data + at + 4);
    bool isTrack = std::memcmp(data + at, "MTrk", 4) == 0;
    at += 8;
    size_t available = std::min<size_t>(length, size - at);
    if (isTrack) {
      ReadTrack(Reader{data + at, data + at + available}, uint32_t(found), events, song.sysex, lastTick);
      ++found;
    }
    if (length > size - at) break;
    at += length;
  }
  if (found == 0) return false;
  std::stable_sort(events.begin(), events.end(),
                   [](const TickEvent& a, const TickEvent& b) { return a.tick < b.tick; });
  // The tempo map: each change holds from its tick on.
  // Multiplied before divided, so whole milliseconds stay whole.
  double ms = 0, tempo = 500000, perTick = smpteMsPerTick ? smpteMsPerTick : 0;
  uint64_t tick = 0;
  song.events.reserve(events.size());
  auto timeOf = [&](uint64_t t) {
    return perTick ? ms + double(t - tick) * perTick : ms + double(t - tick) * tempo / (1000.0 * division);
  };
  for (const TickEvent& e : events) {
    double when = timeOf(e.tick);
    if (when > kMidiLongestMs) break;
    if (e.status == 0xFF) {
      ms = when, tick = e.tick;
      tempo = std::max<uint32_t>(e.tempo, 1);
      continue;
    }
    song.events.push_back({when, e.status, e.data1, e.data2, e.sysexAt, e.sysexSize});
  }
  song.lengthMs = std::min(timeOf(std::max(lastTick, tick)), kMidiLongestMs);
  return true;
}

}  // namespace tobik
