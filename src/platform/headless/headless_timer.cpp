// The headless message queue: timer messages from the real clock or from a
// virtual one, and the quit message (posted by the program's end, --max-ticks
// or SIGINT/SIGTERM).
#include <signal.h>
#include <time.h>

#include <atomic>
#include <cstdio>

#include "platform/platform.h"

namespace tobik {

bool HeadlessVirtualTime();

namespace {

std::atomic<bool> quitPosted{false};
bool timerRunning = false;
int32_t interval_ms = 55;
int64_t nextTick_ms = 0;   // when the next timer message is due
int64_t virtualNow_ms = 0;

int64_t Now_ms() {
  if (HeadlessVirtualTime()) return virtualNow_ms;
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return int64_t(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

void OnSignal(int) { quitPosted = true; }

void SleepUntil(int64_t when_ms) {
  if (HeadlessVirtualTime()) {
    if (virtualNow_ms < when_ms) virtualNow_ms = when_ms;
    return;
  }
  int64_t left = when_ms - Now_ms();
  if (left <= 0) return;
  // What the program wrote is out before it sleeps.
  std::fflush(stdout);
  timespec ts{time_t(left / 1000), long(left % 1000) * 1000000};
  nanosleep(&ts, nullptr);  // a signal cuts it short, and then posts quit
}

}  // namespace

void InstallQuitSignals() {
  struct sigaction sa = {};
  sa.sa_handler = OnSignal;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGINT, &sa, nullptr);
  sigaction(SIGTERM, &sa, nullptr);
}

void PlatformStartTimer(int32_t interval) {
  interval_ms = interval > 0 ? interval : 55;
  timerRunning = true;
  nextTick_ms = Now_ms() + interval_ms;
}

void PlatformStopTimer() { timerRunning = false; }

bool PlatformTimerDue() {
  if (!timerRunning) return false;
  if (HeadlessVirtualTime() && virtualNow_ms < nextTick_ms) virtualNow_ms += kVirtualPeek_ms;
  return Now_ms() >= nextTick_ms;
}

void PlatformPostQuit() { quitPosted = true; }

Message PlatformNextMessage(bool block) {
  for (;;) {
    if (quitPosted.exchange(false)) return Message::Quit;
    int64_t now = Now_ms();
    if (timerRunning && now >= nextTick_ms) {
      // Intervals that passed meanwhile make one message.
      nextTick_ms += interval_ms * ((now - nextTick_ms) / interval_ms + 1);
      return Message::Timer;
    }
    if (!block || !timerRunning) return Message::None;
    SleepUntil(nextTick_ms);
  }
}

}  // namespace tobik
