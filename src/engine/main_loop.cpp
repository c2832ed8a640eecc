/*
 * Runs the program's clock: timer messages become ticks, and a tick runs the installed steps and,
 * at intervals, the display refresh. SetRunSteps has to come first, since empty tables run no
 * step. Waits go through WaitTicks and busy loops through LoopRoundSlow; both reach PumpMessages,
 * which leaves early once StopFlags is set.
 */
#include "engine/main_loop.h"

#include <cfenv>

#include "engine/exec_item.h"
#include "platform/platform.h"

namespace tobik {

int32_t YieldCounter = kYieldRounds;
int32_t RefreshCountdown = kRefreshTicks;
int64_t TickCount = 0;
int64_t MaxTicks = 0;
bool Paused = false;

namespace {

std::span<const TickStep> tickSteps;
std::span<const EventHandler> eventHandlers;
std::span<const RefreshStep> refreshSteps;

}  // namespace

void SetRunSteps(std::span<const TickStep> tick, std::span<const EventHandler> events,
                 std::span<const RefreshStep> refresh) {
  // Spans do not own their elements, so the arrays passed in must outlive the run.
  tickSteps = tick;
  eventHandlers = events;
  refreshSteps = refresh;
}

void RefreshDisplay() {
  RefreshCountdown = kRefreshTicks;
  for (const RefreshStep& r : refreshSteps) r.step();
}

void Tick() {
  ++TickCount;
  if (MaxTicks > 0 && TickCount >= MaxTicks) PlatformPostQuit();
  for (const TickStep& t : tickSteps)
    if (!Paused || t.duringPause) t.step();
  if (Paused) return;
  // The display, every fourth tick.
  if (RefreshCountdown-- <= 1) RefreshDisplay();
}

void PumpMessages(bool wait) {
  if (wait) {
    Tick();
    RefreshDisplay();
  }
  for (;;) {
    PlatformEvent event;
    Message m = PlatformNextMessage(wait, &event);
    if (m == Message::None) break;
    if (m == Message::Event) {
      for (const EventHandler& h : eventHandlers) h.handle(event);
      if (StopFlags) return;
      continue;
    }
    if (m == Message::Quit) {
      StopFlags |= kStopEnd;
      return;
    }
    if (m == Message::Timer) {
      // A waiting call ran its tick on entry, so the first timer message only ends the wait; later
      // ones tick as usual while the queue drains.
      if (!wait) Tick();
      wait = false;
      YieldCounter = kYieldRounds;
    }
  }
  // Another component may have changed the rounding mode.
  std::fesetround(FE_TONEAREST);
}

void (*BeforeWait)() = nullptr;

void WaitTicks(int32_t count) {
  if (BeforeWait) BeforeWait();
  for (; (count > 0 || Paused) && !StopFlags; --count) PumpMessages(true);
}

void LoopRoundSlow(int32_t& lastCountdown, int32_t& changes) {
  if (YieldCounter <= 0) {
    YieldCounter = kYieldRounds;
    if (PlatformTimerDue()) PumpMessages(false);
  }
  if (RefreshCountdown != lastCountdown) {
    if (++changes >= 2) {
      RefreshCountdown = 0;
      RefreshDisplay();
    }
    // Taken after the refresh, so that its reset to 4 does not count as another change.
    lastCountdown = RefreshCountdown;
  }
}

}  // namespace tobik
