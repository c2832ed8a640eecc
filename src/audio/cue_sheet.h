// A CD image described by a CUE sheet: its tracks as runs of raw 2352-byte
// sectors (44100 Hz stereo 16-bit samples for audio) in one or more BIN
// files. A sheet that lies (a missing file, a track past a file's end,
// indexes out of order or out of range) is no image.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tobik {

constexpr int32_t kSectorBytes = 2352;
constexpr int32_t kSectorsPerSecond = 75;
// The first track starts 2 s into the disc, as on a pressed disc.
constexpr int32_t kFirstTrackSector = 150;
constexpr int32_t kMostDiscTracks = 99;

struct CueTrack {
  int32_t file;          // index in CueImage::files
  int64_t fileOffset;    // bytes to its first sector
  int32_t startSector;   // on the disc
  int32_t sectors;
  bool audio;
};

struct CueImage {
  std::vector<std::string> files;
  std::vector<CueTrack> tracks;
};

// `fileSize` gives the size of a file the sheet names (a path relative to
// the sheet's folder already joined), -1 when it is missing.
bool ReadCueSheet(std::string_view text, const std::string& folder, int64_t (*fileSize)(const std::string& path),
                  CueImage& image);

}  // namespace tobik
