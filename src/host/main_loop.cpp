#include "host/main_loop.h"

#include <cfenv>

#include "engine/compiler.h"
#include "host/constant_tables.h"
#include "host/startup.h"
#include "platform/platform.h"
#include "system/files.h"
#include "ui/console.h"

namespace tobik {

int32_t YieldCounter = kYieldRounds;
int32_t RefreshCountdown = kRefreshTicks;
bool Paused = false;
int64_t TickCount = 0;
int64_t MaxTicks = 0;

void RefreshDisplay() {
  // The playing field draws itself here once it exists.
  RefreshCountdown = kRefreshTicks;
}

void Tick() {
  ++TickCount;
  if (MaxTicks > 0 && TickCount >= MaxTicks) PlatformPostQuit();
  // 1. Joystick timers. 2. Sound output, music, CD: here as they arrive.
  // 3. Files idle for 10 ticks are closed.
  FilesTick();
  // 4. Device-query rate limits. 5. Network polling: here as they arrive.
  if (Paused) return;
  // 7. Sprites that move and animate.
  // 8. The display, every fourth tick.
  if (RefreshCountdown-- <= 1) RefreshDisplay();
}

void PumpMessages(bool wait) {
  // 1. Pending lock-key changes are applied here once keyboards exist.
  if (wait) {
    Tick();
    RefreshDisplay();
  }
  for (;;) {
    Message m = PlatformNextMessage(wait);
    if (m == Message::None) break;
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
  // 4. The mouse position is read here once there is a mouse.
  // 5. Another component may have changed the rounding mode.
  std::fesetround(FE_TONEAREST);
}

void WaitTicks(int32_t count) {
  for (;;) {
    if (count <= 0 && !Paused) return;
    if (StopFlags) return;
    PumpMessages(true);
    --count;
  }
}

void LoopRoundSlow(int32_t& lastCountdown, int32_t& changes) {
  if (YieldCounter <= 0) {
    YieldCounter = kYieldRounds;
    if (PlatformTimerDue()) {
      PumpMessages(false);
      while (Paused && !StopFlags) WaitTicks(1);
    }
  }
  if (RefreshCountdown != lastCountdown) {
    if (++changes >= 2) {
      RefreshCountdown = 0;
      RefreshDisplay();
    }
    lastCountdown = RefreshCountdown;
  }
}

void RunProgram() {
  // 1.-4. Fonts, network identifier, serial ports, playing field, sound
  // channels and joysticks are prepared here as they arrive.
  // 5. The timer. The language's tick is 1/18.2 second; the timer runs at it.
  PlatformStartTimer(TimerInterval_ms);
  // 6. The program.
  StartProgram();
  // 7. Shut-down in this order: files, sound, music, network, sockets,
  // display mode, 3D drivers, console, window, mixer, timer, brushes,
  // serial ports, fonts (the services not built yet have their place here).
  CloseFiles();
  ResetConsole();
  PlatformDestroyMainWindow();
  PlatformStopTimer();
}

}  // namespace tobik
