/*
 * Acts as a CD player over either a CUE image or a real drive. CdDeviceOpen fills one track table,
 * counted in sectors, and the other calls work from it whatever the source. While playing, the
 * position comes from the marks of what has been heard; otherwise it is the stored `pos`, so pause
 * and stop must save it before they change the mode. RenderCd pulls samples through a cache of one
 * sector and moves the cursor ahead of what is heard.
 */
#include "audio/cd_device.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "audio/cue_sheet.h"
#include "audio/output_stream.h"
#include "audio/played_marks.h"
#include "platform/platform_cd.h"
#include "platform/platform_files.h"

namespace tobik {

namespace {

constexpr int32_t kSectorFrames = kSectorBytes / 4;  // 588 at 44100 Hz
constexpr double kSourceFramesPerMs = 44.1;
constexpr int64_t kMostCueBytes = 1 << 20;

struct Track {
  int32_t start, sectors;
  bool audio;
  // -1 marks a track of the drive; Sector chooses its way of reading by this.
  int32_t file = -1;  // images: the file and the offset of the first sector
  int64_t fileOffset = 0;
};

// Resetting means assigning a fresh Device, so files and drive must be closed first.
struct Device {
  bool open = false, doorOpen = false, hasDisc = false;
  CdMode mode = CdMode::Stopped;
  std::vector<Track> tracks;
  std::vector<FileHandle> files;
  PlatformCdDrive* drive = nullptr;
  // Playing: the next source frame (44100 Hz, from sector 0), where it
  // stops, and whether rendering got there.
  int64_t cursor = 0, end = 0;
  bool renderedEnd = false;
  double pos = 0;  // while not playing
  PlayedMarks marks;
  // The sector last read.
  int32_t cachedSector = -1;
  uint8_t sector[kSectorBytes];
} cd;

// Kept outside Device, so the chosen image outlasts a reset. The string is never freed, so no
// destructor runs at exit.
std::string& ImagePath() {
  static auto* path = new std::string;
  return *path;
}

// Sector 150 is at 2000 ms; sector 1 is at 13.33 ms, which is why the way back needs a small
// allowance.
double MsOfSector(int64_t sector) { return double(sector) * 1000 / kSectorsPerSecond; }
// A sector's own time maps back to it despite rounding.
int64_t SectorOfMs(double ms) { return int64_t(std::floor(ms * kSectorsPerSecond / 1000 + 1e-6)); }
// One past the last sector; relies on the tracks being in disc order.
int32_t DiscEnd() { return cd.tracks.empty() ? 0 : cd.tracks.back().start + cd.tracks.back().sectors; }

int64_t FileSizeOf(const std::string& path) {
  FileHandle f = PlatformOpenFile(path, false);
  if (f == kNoFile) return -1;
  int64_t size = PlatformFileSize(f);
  PlatformCloseFile(f);
  return size;
}

bool OpenImage() {
  std::vector<uint8_t> bytes;
  std::string error;
  const std::string& path = ImagePath();
  if (!PlatformReadWholeFile(path, bytes, error, kMostCueBytes)) return false;
  size_t slash = path.rfind('/');
  std::string folder = slash == std::string::npos ? "." : path.substr(0, slash);
  CueImage image;
  if (!ReadCueSheet({reinterpret_cast<const char*>(bytes.data()), bytes.size()}, folder, FileSizeOf, image))
    return false;
  for (const std::string& name : image.files) {
    FileHandle f = PlatformOpenFile(name, false);
    if (f == kNoFile) {
      // Files already opened are closed here, because the caller then replaces `cd` together with
      // its list of them.
      for (FileHandle g : cd.files) PlatformCloseFile(g);
      cd.files.clear();
      return false;
    }
    cd.files.push_back(f);
  }
  for (const CueTrack& t : image.tracks) cd.tracks.push_back({t.startSector, t.sectors, t.audio, t.file, t.fileOffset});
  cd.hasDisc = true;
  return true;
}

void ReadDriveTracks() {
  std::vector<DriveTrack> tracks;
  cd.tracks.clear();
  cd.hasDisc = CdDriveTracks(cd.drive, tracks);
  for (const DriveTrack& t : tracks) cd.tracks.push_back({t.startSector, t.sectors, t.audio});
}

// The samples of one sector; silence outside the audio tracks or when it
// cannot be read.
const uint8_t* Sector(int32_t s) {
  if (s == cd.cachedSector) return cd.sector;
  // Marked before reading, so a sector that fails stays cached as silence instead of being tried
  // again for each sample.
  cd.cachedSector = s;
  std::memset(cd.sector, 0, sizeof cd.sector);
  for (const Track& t : cd.tracks) {
    if (s < t.start || s >= t.start + t.sectors) continue;
    if (!t.audio) break;
    if (t.file >= 0) {
      int64_t at = t.fileOffset + int64_t(s - t.start) * kSectorBytes;
      if (PlatformReadAt(cd.files[size_t(t.file)], cd.sector, kSectorBytes, at) != kSectorBytes)
        std::memset(cd.sector, 0, sizeof cd.sector);
    } else if (!CdDriveRead(cd.drive, s, 1, cd.sector)) {
      std::memset(cd.sector, 0, sizeof cd.sector);
    }
    break;
  }
  return cd.sector;
}

int16_t SampleAt(int64_t frame, int side) {
  // Samples are little-endian, left and right by turns: frame 600 on side 1 is sector 1, byte 12 *
  // 4 + 2 = 50.
  const uint8_t* p = Sector(int32_t(frame / kSectorFrames)) + (frame % kSectorFrames) * 4 + side * 2;
  return int16_t(p[0] | p[1] << 8);
}

double Clamp(double ms) { return std::clamp(ms, 0.0, MsOfSector(DiscEnd())); }

// Playing that has been heard to the end of the disc stops there.
void SettleEnd() {
  // Rendering reaches the end before the listener does, so both conditions are needed. The check
  // runs when the mode or position is asked for, not from RenderCd.
  if (cd.mode == CdMode::Playing && cd.renderedEnd && cd.marks.AllPlayed()) {
    cd.mode = CdMode::Stopped;
    cd.pos = MsOfSector(DiscEnd());
  }
}

}  // namespace

bool SetCdImage(std::string_view path, std::string& error) {
  if (path.empty()) {
    error = "wants the path of a CUE sheet";
    return false;
  }
  // Read when the device is next opened; a device already open keeps its disc.
  ImagePath() = std::string(path);
  return true;
}

bool CdDeviceOpen() {
  if (cd.open) return true;
  cd = Device();
  if (!ImagePath().empty()) {
    if (!OpenImage()) {
      cd = Device();
      return false;
    }
  } else {
    cd.drive = CdDriveOpen();
    if (!cd.drive) return false;
    ReadDriveTracks();
  }
  // A drive without a disc still opens; CdDeviceMode then reports NotReady.
  cd.open = true;
  cd.pos = MsOfSector(kFirstTrackSector);
  if (!cd.tracks.empty()) cd.pos = MsOfSector(cd.tracks.front().start);
  return true;
}

void CdDeviceClose() {
  for (FileHandle f : cd.files) PlatformCloseFile(f);
  CdDriveClose(cd.drive);
  cd = Device();
}

CdMode CdDeviceMode() {
  if (!cd.open) return CdMode::NotReady;
  if (cd.doorOpen) return CdMode::DoorOpen;
  if (!cd.hasDisc) return CdMode::NotReady;
  SettleEnd();
  return cd.mode;
}

double CdDevicePosition() {
  // Must come first: at the end of the disc it switches from the marks to `pos`.
  SettleEnd();
  if (cd.mode == CdMode::Playing) return Clamp(cd.marks.Position());
  return cd.pos;
}

int32_t CdDeviceTracks() { return int32_t(cd.tracks.size()); }

double CdDeviceTrackStart(int32_t track) {
  // A track out of range gives 0 instead of an error.
  if (track < 1 || size_t(track) > cd.tracks.size()) return 0;
  return MsOfSector(cd.tracks[size_t(track - 1)].start);
}

double CdDeviceTrackLength(int32_t track) {
  if (track < 1 || size_t(track) > cd.tracks.size()) return 0;
  return MsOfSector(cd.tracks[size_t(track - 1)].sectors);
}

double CdDeviceLength() {
  if (cd.tracks.empty()) return 0;
  return MsOfSector(DiscEnd() - cd.tracks.front().start);
}

void CdDeviceTrackOf(double ms, int32_t& track, int32_t& minutes, int32_t& seconds, int32_t& frames) {
  track = 1, minutes = seconds = frames = 0;
  if (cd.tracks.empty()) return;
  int64_t s = SectorOfMs(ms);
  size_t t = 0;
  while (t + 1 < cd.tracks.size() && s >= cd.tracks[t + 1].start) ++t;
  // A position before the first track counts as its start. With track 1 at sector 150, 63500 ms is
  // sector 4762, offset 4612: 1 minute, 1 second, 37 frames.
  int64_t offset = std::clamp<int64_t>(s - cd.tracks[t].start, 0, cd.tracks[t].sectors);
  track = int32_t(t + 1);
  minutes = int32_t(offset / (60 * kSectorsPerSecond));
  seconds = int32_t(offset / kSectorsPerSecond % 60);
  frames = int32_t(offset % kSectorsPerSecond);
}

double CdDeviceTmsf(int32_t track, int32_t minutes, int32_t seconds, int32_t frames) {
  if (cd.tracks.empty()) return 0;
  track = std::clamp(track, 1, int32_t(cd.tracks.size()));
  // Frames may be 75 or more, and a time past the track's end runs into the next track; just the
  // end of the disc limits it.
  int64_t s = cd.tracks[size_t(track - 1)].start + (int64_t(minutes) * 60 + seconds) * kSectorsPerSecond + frames;
  return MsOfSector(std::min<int64_t>(s, DiscEnd()));
}

void CdDevicePlay(double ms) {
  if (!cd.open || cd.doorOpen || !cd.hasDisc) return;
  ms = Clamp(ms);
  cd.mode = CdMode::Playing;
  // In source frames: 2000 ms gives 88200, which is 150 sectors of 588.
  cd.cursor = std::llround(ms * kSourceFramesPerMs);
  cd.end = int64_t(DiscEnd()) * kSectorFrames;
  // A play from the very end has no samples to render, so CdSounding is false at once.
  cd.renderedEnd = cd.cursor >= cd.end;
  cd.marks.Restart(ms);
}

void CdDevicePause() {
  if (CdDeviceMode() != CdMode::Playing) return;
  // Taken before the mode changes, since CdDevicePosition reads the marks only while playing.
  cd.pos = CdDevicePosition();
  cd.mode = CdMode::Paused;
}

void CdDeviceStop() {
  CdMode mode = CdDeviceMode();
  if (mode != CdMode::Playing && mode != CdMode::Paused) return;
  cd.pos = CdDevicePosition();
  cd.mode = CdMode::Stopped;
}

void CdDeviceSeek(double ms) {
  if (!cd.open || cd.doorOpen || !cd.hasDisc) return;
  cd.pos = Clamp(ms);
  // Seeking also ends playing; the caller must play again to be heard.
  cd.mode = CdMode::Stopped;
}

void CdDeviceDoor(bool open) {
  if (!cd.open) return;
  // Stops through CdDeviceStop so that the position heard so far is kept.
  if (open) CdDeviceStop();
  cd.mode = CdMode::Stopped;
  if (cd.drive) {
    CdDriveDoor(cd.drive, open);
    // The disc may have been changed, so its tracks are read again; an image keeps its table.
    if (!open) ReadDriveTracks();
  }
  cd.doorOpen = open;
  // The cached sector may belong to the previous disc.
  cd.cachedSector = -1;
}

bool CdSounding() { return cd.open && !cd.doorOpen && cd.mode == CdMode::Playing && !cd.renderedEnd; }

void RenderCd(int32_t* mix, int32_t frames) {
  int32_t done = 0;
  // Taken before the loop moves the cursor, as the mark needs the time of the block's first frame.
  double startMs = double(cd.cursor) / kSourceFramesPerMs;
  for (; done < frames && cd.cursor < cd.end; ++done, cd.cursor += 2) {
    // Two frames at 44100 Hz make one at 22050 Hz.
    int64_t next = std::min(cd.cursor + 1, cd.end - 1);
    for (int side = 0; side < 2; ++side)
      mix[2 * done + side] += (int32_t(SampleAt(cd.cursor, side)) + SampleAt(next, side)) >> 1;
  }
  cd.marks.Add(0, startMs, done);
  // `done` may be less than `frames` here; the rest of the mix is left as it was.
  if (cd.cursor >= cd.end) cd.renderedEnd = true;
}

}  // namespace tobik
