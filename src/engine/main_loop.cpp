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

constexpr int kMaxTickSteps = 16;
struct TickStep {
  void (*step)();
  bool duringPause;
};
TickStep tickSteps[kMaxTickSteps];
int tickStepCount = 0;
void (*refreshStep)() = nullptr;
constexpr int kMaxEventHandlers = 8;
void (*eventHandlers[kMaxEventHandlers])(const PlatformEvent&);
int eventHandlerCount = 0;

}  // namespace

void AddTickStep(void (*step)(), bool duringPause) {
  for (int i = 0; i < tickStepCount; ++i)
    if (tickSteps[i].step == step) return;
  if (tickStepCount < kMaxTickSteps) tickSteps[tickStepCount++] = {step, duringPause};
}

void SetRefreshStep(void (*step)()) { refreshStep = step; }

void AddEventHandler(void (*handler)(const PlatformEvent&)) {
  for (int i = 0; i < eventHandlerCount; ++i)
    if (eventHandlers[i] == handler) return;
  if (eventHandlerCount < kMaxEventHandlers) eventHandlers[eventHandlerCount++] = handler;
}

void RefreshDisplay() {
  RefreshCountdown = kRefreshTicks;
  if (refreshStep) refreshStep();
}

void Tick() {
  ++TickCount;
  if (MaxTicks > 0 && TickCount >= MaxTicks) PlatformPostQuit();
  for (int i = 0; i < tickStepCount; ++i)
    if (!Paused || tickSteps[i].duringPause) tickSteps[i].step();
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
      for (int i = 0; i < eventHandlerCount; ++i) eventHandlers[i](event);
      if (StopFlags) return;
      continue;
    }
    if (m == Message::Quit) {
      StopFlags |= kStopEnd;
      return;
    }
    if (m == Message::Timer) {
      if (!wait) Tick();
      wait = false;
      YieldCounter = kYieldRounds;
    }
  }
  // Another component may have changed the rounding mode.
  std::fesetround(FE_TONEAREST);
}

void WaitTicks(int32_t count) {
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
    lastCountdown = RefreshCountdown;
  }
}

}  // namespace tobik
