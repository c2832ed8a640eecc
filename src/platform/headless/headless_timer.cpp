// The headless message queue: timer messages from the real clock or from a
// virtual one, and the quit message (posted by the program's end, --max-ticks
// or SIGINT/SIGTERM).
#include <signal.h>
#include <time.h>
#include <unistd.h>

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

// A program sees the quit message only when it looks at its messages (in
// loops and waits); one deep in a recursion may never look. After a signal
// it has this long to take the message, and a second signal ends it at once.
constexpr unsigned kQuitGrace_s = 3;
std::atomic<int> quitSignal{0};  // the signal that asked to quit, until taken
void (*forcedEnd)(int code) = nullptr;

void OnDeadline(int) {
  static const char kMessage[] = "tobik: the program did not stop when asked; ended\n";
  ssize_t ignored = write(STDERR_FILENO, kMessage, sizeof kMessage - 1);
  (void)ignored;
  int sig = quitSignal.load();
  int code = 128 + (sig ? sig : SIGTERM);
  if (forcedEnd) forcedEnd(code);  // returns when the end must wait a moment
  else _exit(code);
}

void OnSignal(int sig) {
  if (quitSignal.exchange(sig) != 0) OnDeadline(sig);
  quitPosted = true;
  alarm(kQuitGrace_s);
}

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

void PlatformSetForcedEnd(void (*end)(int code)) { forcedEnd = end; }

void InstallQuitSignals() {
  // A reader that went away (tobik run prog | head) is a console write
  // error, which the program does not see, not the end of the run.
  signal(SIGPIPE, SIG_IGN);
  struct sigaction sa = {};
  sa.sa_handler = OnSignal;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGINT, &sa, nullptr);
  sigaction(SIGTERM, &sa, nullptr);
  sa.sa_handler = OnDeadline;
  sigaction(SIGALRM, &sa, nullptr);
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
    if (quitPosted.exchange(false)) {
      // Taken: the program now unwinds and shuts down at its own pace.
      if (quitSignal.exchange(0) != 0) alarm(0);
      return Message::Quit;
    }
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
