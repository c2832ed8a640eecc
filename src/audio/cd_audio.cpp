/*
 * Keeps a cached view of the CD for the program's elements and turns their requests into device
 * commands. Queries and commands first go through Refresh, which opens the device if needed and
 * re-reads it once the refresh count has run out. A command then sets the count to 0, so the next
 * query sees its effect. CdTick drives the rest: it counts down, moves the shown positions on and
 * lets an unused device go.
 */
#include "audio/cd_audio.h"

#include <algorithm>
#include <cmath>

#include "audio/cd_device.h"
#include "engine/operands.h"

namespace tobik {

namespace {

// At 55 ms a tick, a failed open is retried after about 3 s and the view is re-read about once a
// second.
constexpr int kOpenRetryTicks = 54;
constexpr int kRefreshTicks = 18;
constexpr int kCloseAt = -29;  // 47 ticks without a CD element
constexpr double kTickMs = 55;
constexpr double kMostMs = 86400000;
constexpr int32_t kMostTracks = 999;

struct CdState {
  bool open = false;
  int openRetry = 0, refresh = 0;
  double track1Start = 2000;
  // Without a known disc the view shows one track of an hour, at position 0.
  CdView view{3600000, 3600000, 0, 0, 1, 1, false, false, false};
} state;

void Defaults() {
  state.track1Start = 2000;
  state.view = CdView{3600000, 3600000, 0, 0, 1, 1, false, false, false};
}

double Limit(double ms) { return std::clamp(ms, 0.0, kMostMs); }

// n wrapped into 1 ... tracks.
int32_t Wrap(double n) {
  // At least 1, so the remainder below has no zero divisor. With 12 tracks, 13 becomes 1 and 0
  // becomes 12; 64 bits keep t - 1 from overflowing.
  int32_t count = std::max(1, state.view.tracks);
  int64_t t = RoundToInt32(n);
  t = ((t - 1) % count + count) % count + 1;
  return int32_t(t);
}

bool Opened() {
  if (state.open) return true;
  // A failed open blocks further tries until CdTick has counted openRetry down, which it does even
  // while the device is closed.
  if (state.openRetry > 0) return false;
  if (!CdDeviceOpen()) {
    state.openRetry = kOpenRetryTicks;
    return false;
  }
  state.open = true;
  return true;
}

void Refresh() {
  if (state.refresh > 0 && state.open) return;
  if (!Opened()) return;
  CdView& v = state.view;
  double previousTrackPos = v.trackPos;
  state.refresh = kRefreshTicks;
  v.discPos = v.trackPos = 0;
  v.playing = v.paused = false;
  double position = CdDevicePosition();
  v.discPos = std::max(0.0, position - state.track1Start);
  CdMode mode = CdDeviceMode();
  // Forgetting the disc clears `known`, so the next disc has its track table read afresh.
  if (mode == CdMode::NotReady || mode == CdMode::DoorOpen) {
    Defaults();
    return;
  }
  // A stopped device more than 800 ms into the disc counts as paused. A seek leaves the device
  // stopped, so this is what lets a later "go on" play from there.
  if (mode == CdMode::Playing) v.playing = true;
  else if (mode == CdMode::Paused || v.discPos > 800) v.paused = true;
  // Read once per disc. Track 0 matches no real track, so the length of the current one is fetched
  // below.
  if (!v.known) {
    state.track1Start = Limit(CdDeviceTrackStart(1));
    v.discPos = std::max(0.0, position - state.track1Start);
    v.discLength = Limit(CdDeviceLength());
    v.tracks = std::min(CdDeviceTracks(), kMostTracks);
    v.known = true;
    v.track = 0;
  }
  int32_t track, m, s, f;
  CdDeviceTrackOf(position, track, m, s, f);
  // Frames become milliseconds rounded to nearest: frame 74 gives 74037 / 75 = 987.
  v.trackPos = Limit(double((f * 1000 + 37) / 75 + s * 1000 + m * 60000));
  if (track == 0 || track > v.tracks) track = 1;
  // A reading of the next track whose position still fits the tail of the current one keeps the
  // old track. With track 3 of 200000 ms last seen at 194000, a reading of track 4 at 195000 stays
  // on 3.
  bool sameTrack = track == v.track + 1 && track > 1 && v.trackPos > 5000 && v.trackPos > v.trackLength - 10000 &&
                   v.trackPos > previousTrackPos - 4000;
  if (!sameTrack && track != v.track) {
    v.track = track;
    v.trackLength = Limit(CdDeviceTrackLength(track));
  }
  v.trackLength = std::min(v.trackLength, v.discLength);
  v.trackPos = std::min(v.trackPos, v.trackLength);
  v.discPos = std::min(v.discPos, v.discLength);
}

// Plays or seeks to a place on the disc, as the device is doing now.
void GoTo(double ms) {
  if (state.view.playing) CdDevicePlay(ms);
  else CdDeviceSeek(ms);
}

void Commanded() { state.refresh = 0; }

}  // namespace

const CdView& CdRefresh() {
  Refresh();
  return state.view;
}

void CdPlayTrack(double n) {
  Refresh();
  if (!state.open) return;
  CdDevicePlay(CdDeviceTrackStart(Wrap(n)));
  Commanded();
}

void CdStop() {
  Refresh();
  if (!state.open) return;
  if (state.view.playing || state.view.paused) {
    CdDeviceStop();
    CdDeviceSeek(state.track1Start);
  }
  Commanded();
}

void CdSetPaused(bool paused) {
  Refresh();
  if (!state.open) return;
  // Going on is a new play from the held position.
  if (paused && state.view.playing) CdDevicePause();
  else if (!paused && state.view.paused) CdDevicePlay(CdDevicePosition());
  Commanded();
}

void CdTogglePause() {
  Refresh();
  CdSetPaused(!state.view.paused);
}

void CdGoToDisc(double ms) {
  Refresh();
  if (!state.open) return;
  double length = std::max(1.0, state.view.discLength);
  // Places wrap around the disc: on one of 60000 ms, 65000 becomes 5000 and -5000 becomes 55000.
  // NaN fails the comparison below and becomes 0.
  double at = std::fmod(std::nearbyint(ms), length);
  if (!(at >= 0)) at = std::isnan(at) ? 0 : at + length;
  GoTo(at + state.track1Start);
  Commanded();
}

void CdGoToTrack(double n) {
  Refresh();
  if (!state.open) return;
  GoTo(CdDeviceTrackStart(Wrap(n)));
  Commanded();
}

void CdGoToTrackPosition(double ms) {
  Refresh();
  if (!state.open) return;
  // Clamped to the track instead of wrapped. NaN passes through clamp, so it is caught before the
  // cast to an integer.
  double at = std::clamp(std::nearbyint(ms), 0.0, std::max(0.0, state.view.trackLength - 1));
  if (std::isnan(at)) at = 0;
  int64_t whole = int64_t(at);
  int32_t minutes = int32_t(whole / 60000), seconds = int32_t(whole / 1000 % 60);
  // Milliseconds to 75ths, rounded: 987 gives 74. 999 gives 75, which CdDeviceTmsf adds up to a
  // full second.
  int32_t frames = int32_t((whole % 1000 * 3 + 20) / 40);
  GoTo(CdDeviceTmsf(std::max(1, state.view.track), minutes, seconds, frames));
  Commanded();
}

void CdSetDoor(bool open) {
  Refresh();
  if (!state.open) return;
  CdDeviceDoor(open);
  Commanded();
}

void CdToggleDoor() {
  Refresh();
  CdSetDoor(state.view.known);
}

void CdTick() {
  if (state.openRetry > 0) --state.openRetry;
  if (!state.open) return;
  --state.refresh;
  // The count runs on below 0: from 18 that takes 47 ticks, from the 0 a command leaves 29.
  if (state.refresh <= kCloseAt) {
    // A disc that plays goes on playing, as a drive does.
    if (CdDeviceMode() != CdMode::Playing) CdDeviceClose();
    // A playing device stays open underneath; CdDeviceOpen then finds it open and the view picks
    // it up again.
    state.open = false;
    state.refresh = 0;
    Defaults();
    return;
  }
  CdView& v = state.view;
  // From a fresh count of 18 this adds 16 steps, 880 ms, then holds until the next query corrects
  // it.
  if (v.playing && state.refresh > 1) {
    v.discPos = std::min(v.discPos + kTickMs, v.discLength);
    v.trackPos = std::min(v.trackPos + kTickMs, v.trackLength);
  }
}

void ShutDownCd() {
  // Unlike CdTick, this closes the device even while it plays.
  CdDeviceClose();
  state = CdState();
}

}  // namespace tobik
