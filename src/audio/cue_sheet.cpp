/*
 * Reads a CUE sheet into a list of files and a track table laid out on one disc. The first pass
 * goes line by line, checks each command against what came before and collects tracks with their
 * start in their file. The second works out where each track ends, which needs the start of the
 * next, and places them one after another from sector 150. File sizes come through a callback, so
 * the parser opens no files itself.
 */
#include "audio/cue_sheet.h"

#include <cctype>

namespace tobik {

namespace {

// The longest disc the sheet may describe: a day of audio.
constexpr int64_t kMostSectors = int64_t(86400) * kSectorsPerSecond;

struct Words {
  std::string_view line;
  size_t at = 0;
  void Skip() {
    while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
  }
  // The next word, or a quoted string without its quotes.
  std::string_view Next() {
    Skip();
    if (at >= line.size()) return {};
    size_t start = at;
    if (line[at] == '"') {
      // A quote left open runs to the end of the line. `at` may then be one past the line, which
      // the check above allows for. FILE "My Disc.bin" BINARY gives My Disc.bin as one word.
      size_t close = line.find('"', at + 1);
      if (close == std::string_view::npos) close = line.size();
      at = close + 1;
      return line.substr(start + 1, close - start - 1);
    }
    while (at < line.size() && line[at] != ' ' && line[at] != '\t') ++at;
    return line.substr(start, at - start);
  }
};

bool Same(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  // The casts matter: toupper is undefined for negative char values.
  for (size_t i = 0; i < a.size(); ++i)
    if (std::toupper(uint8_t(a[i])) != std::toupper(uint8_t(b[i]))) return false;
  return true;
}

// A whole number of at most `digits` digits; -1 otherwise.
int64_t Number(std::string_view s, size_t digits) {
  // The digit limit also keeps the sum from overflowing.
  if (s.empty() || s.size() > digits) return -1;
  int64_t v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return -1;
    v = v * 10 + (c - '0');
  }
  return v;
}

// mm:ss:ff as sectors; -1 when malformed.
int64_t Msf(std::string_view s) {
  // 03:20:15 is (3 * 60 + 20) * 75 + 15 = 15015. A third colon falls into the frames part, where
  // Number rejects it.
  size_t a = s.find(':'), b = a == std::string_view::npos ? a : s.find(':', a + 1);
  if (b == std::string_view::npos) return -1;
  int64_t m = Number(s.substr(0, a), 4), sec = Number(s.substr(a + 1, b - a - 1), 2),
          f = Number(s.substr(b + 1), 2);
  if (m < 0 || sec < 0 || sec > 59 || f < 0 || f > 74) return -1;
  return (m * 60 + sec) * kSectorsPerSecond + f;
}

struct PendingTrack {
  int32_t file;
  int64_t index1;  // sector in its file; -1 until INDEX 01
  bool audio;
};

}  // namespace

bool ReadCueSheet(std::string_view text, const std::string& folder, int64_t (*fileSize)(const std::string&),
                  CueImage& image) {
  // On failure the image may be partly filled, so it is usable only after true.
  image = CueImage();
  std::vector<int64_t> fileSectors;
  std::vector<PendingTrack> tracks;
  int64_t lastNumber = 0;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(at, end - at);
    at = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    Words w{line};
    std::string_view command = w.Next();
    // Commands without a branch here, such as REM or TITLE, are passed over.
    if (Same(command, "FILE")) {
      std::string_view name = w.Next();
      std::string_view type = w.Next();
      // A disc holds at most 99 tracks, so a sheet needs no more files.
      if (name.empty() || !Same(type, "BINARY") || image.files.size() >= size_t(kMostDiscTracks)) return false;
      if (name.find('\0') != std::string_view::npos) return false;
      std::string path = name[0] == '/' ? std::string(name) : folder + "/" + std::string(name);
      int64_t size = fileSize(path);
      if (size < 0) return false;
      image.files.push_back(path);
      // Whole sectors only; a partial one at the end of the file is dropped.
      fileSectors.push_back(size / kSectorBytes);
    } else if (Same(command, "TRACK")) {
      int64_t number = Number(w.Next(), 2);
      std::string_view mode = w.Next();
      // Numbers must rise but may skip. They are not kept: tracks 02 and 05 become the first and
      // second of the disc.
      if (image.files.empty() || number <= lastNumber || number > kMostDiscTracks) return false;
      lastNumber = number;
      tracks.push_back({int32_t(image.files.size() - 1), -1, Same(mode, "AUDIO")});
    } else if (Same(command, "INDEX")) {
      int64_t number = Number(w.Next(), 2);
      int64_t sector = Msf(w.Next());
      if (tracks.empty() || number < 0 || sector < 0) return false;
      PendingTrack& t = tracks.back();
      // Other indexes are checked but not stored, so a pregap under INDEX 00 belongs to the end of
      // the track before it in the same file.
      if (number == 1) {
        if (t.index1 >= 0 || sector >= fileSectors[size_t(t.file)]) return false;
        t.index1 = sector;
      }
    }
  }
  if (tracks.empty()) return false;
  int64_t disc = kFirstTrackSector;
  for (size_t i = 0; i < tracks.size(); ++i) {
    const PendingTrack& t = tracks[i];
    if (t.index1 < 0) return false;
    // A track ends where the next one of its file starts, or at its file's end.
    int64_t end = fileSectors[size_t(t.file)];
    // With starts 0 and 15015 in a file of 30000 sectors, the tracks take 15015 and 14985 sectors
    // and begin at 150 and 15165 on the disc.
    if (i + 1 < tracks.size() && tracks[i + 1].file == t.file) end = tracks[i + 1].index1;
    // Rejects starts out of order, and a next track without INDEX 01, whose -1 becomes `end`. The
    // disc limit keeps the casts to 32 bits in range.
    if (end <= t.index1 || disc + (end - t.index1) > kMostSectors) return false;
    image.tracks.push_back({t.file, t.index1 * kSectorBytes, int32_t(disc), int32_t(end - t.index1), t.audio});
    disc += end - t.index1;
  }
  return true;
}

}  // namespace tobik
