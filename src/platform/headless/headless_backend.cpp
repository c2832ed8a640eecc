// The headless backend: no window, messages on standard error, waits that
// sleep. Tests, CI, servers and --headless run on it.
#include <time.h>

#include <cstdio>

#include "platform/backend.h"

namespace tobik {

namespace {

bool windowOpen = false;

bool Init(const PlatformOptions&) { return true; }
void Term() { windowOpen = false; }

bool CreateMainWindow() {
  windowOpen = true;
  return true;
}

void DestroyMainWindow() { windowOpen = false; }

void ShowFatalMessage(const std::string& caption, const std::string& text) {
  std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
}

void SetConsoleMode(bool) {}

void WaitUntil(int64_t when_ms) {
  int64_t left = when_ms - MonotonicNow_ms();
  if (left <= 0) return;
  timespec ts{time_t(left / 1000), long(left % 1000) * 1000000};
  nanosleep(&ts, nullptr);
}

const PlatformBackend kHeadless = {"headless", Init, Term, CreateMainWindow, DestroyMainWindow,
                                   ShowFatalMessage, SetConsoleMode, WaitUntil};

}  // namespace

const PlatformBackend* HeadlessBackend() { return &kHeadless; }

}  // namespace tobik
