// The run phase: the message pump, timer ticks and waiting. The services
// of the element modules take part in each tick through the tables of
// steps the top layer installs, in the order of a tick.
#pragma once
#include <cstdint>
#include <span>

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

// The services' parts of a run, each a table in the order they run. The
// top layer installs them once; a step of the game (sprites) skips the
// ticks of a pause.
struct TickStep {
  const char* name;
  void (*step)();
  bool duringPause = true;
};
// Handlers of the events the pump takes from the queue (window, keys,
// mouse, joysticks, controls), each seeing every event.
struct PlatformEvent;
struct EventHandler {
  const char* name;
  void (*handle)(const PlatformEvent& event);
};
// The display refresh (the field's redraw, ...), run by RefreshDisplay.
struct RefreshStep {
  const char* name;
  void (*step)();
};
void SetRunSteps(std::span<const TickStep> tick, std::span<const EventHandler> events,
                 std::span<const RefreshStep> refresh);

// Runs when the program starts a wait (for ticks, a key or input), before
// it waits: the 3D view draws its frame there.
extern void (*BeforeWait)();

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
