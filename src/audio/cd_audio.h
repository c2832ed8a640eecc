// The CD elements' rules: the device opened on demand and queried at most
// every 18 ticks, positions estimated between queries, disc defaults while
// no disc is known, and the device closed after 47 ticks without a CD
// element. Times in milliseconds.
#pragma once
#include <cstdint>

namespace tobik {

struct CdView {
  double discLength, trackLength, discPos, trackPos;
  int32_t tracks, track;
  bool known, playing, paused;
};

// Each element first refreshes what it shows.
const CdView& CdRefresh();
void CdPlayTrack(double track);
void CdStop();
void CdSetPaused(bool paused);
void CdTogglePause();
void CdGoToDisc(double ms);
void CdGoToTrack(double track);
void CdGoToTrackPosition(double ms);
void CdSetDoor(bool open);
void CdToggleDoor();
void CdTick();
void ShutDownCd();

}  // namespace tobik
