// The run phase: the message pump, timer ticks and waiting. The services
// of the element modules take part in each tick through the steps the top
// layer adds, in the order of a tick.
#pragma once
#include <cstdint>

namespace tobik {

constexpr int32_t kYieldRounds = 50;
constexpr int32_t kRefreshTicks = 4;
constexpr double kTicksPerSecond = 18.20648;
// The timer runs at the tick the language counts with (1/18.2 second),
// whatever the system's own timer granularity.
constexpr int32_t kTimerInterval_ms = 55;

extern int32_t YieldCounter;
extern int32_t RefreshCountdown;
extern int64_t TickCount;  // ticks run since the start
extern int64_t MaxTicks;   // post the quit message after this many (0: never)

// The pause flag: ticks move no sprites and refresh nothing, and waits do
// not end while it is set.
extern bool Paused;

// A service's part of every tick (files closing when idle, sound output,
// ...), run in the order added; steps of the game (sprites) skip the ticks
// of a pause.
void AddTickStep(void (*step)(), bool duringPause = true);

// The display refresh (the field's redraw), run by RefreshDisplay.
void SetRefreshStep(void (*step)());
// Handlers of the events the pump takes from the queue (window, keys,
// mouse, joysticks), each seeing every event, in the order added.
struct PlatformEvent;
void AddEventHandler(void (*handler)(const PlatformEvent& event));

void PumpMessages(bool wait);
void WaitTicks(int32_t count);
void Tick();
void RefreshDisplay();

// What loops do every round: hand over to the pump every 50 rounds when a
// timer message is due, and refresh the display when ticks keep changing
// the countdown. `lastCountdown` and `changes` belong to one run of a loop.
void LoopRoundSlow(int32_t& lastCountdown, int32_t& changes);
inline void LoopRound(int32_t& lastCountdown, int32_t& changes) {
  if (--YieldCounter <= 0 || RefreshCountdown != lastCountdown) LoopRoundSlow(lastCountdown, changes);
}

}  // namespace tobik
