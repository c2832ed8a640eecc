// The headless backend: no window, console on the process's own streams.
#include <sys/time.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "platform/platform.h"

namespace tobik {

namespace {
// Keeps the options, from which HeadlessVirtualTime tells the timer which clock to use, and serves
// console and local time from the process's streams and the system clock.
PlatformOptions options;
bool windowOpen = false;
}  // namespace

void InstallQuitSignals();
bool HeadlessVirtualTime() { return options.virtualTime; }

bool PlatformInit(const PlatformOptions& o) {
  options = o;
  InstallQuitSignals();
  return true;
}

void PlatformTerm() { windowOpen = false; }

bool PlatformCreateMainWindow() {
  windowOpen = true;
  return true;
}

void PlatformDestroyMainWindow() { windowOpen = false; }

void PlatformShowFatalMessage(const std::string& caption, const std::string& text) {
  std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
}

void PlatformSetConsoleMode(bool) {}

// Error text is flushed at once, while output may wait in the buffer until a read or a sleep
// flushes it.
void PlatformConsoleWrite(ConsoleStream stream, std::string_view utf8) {
  std::FILE* f = stream == ConsoleStream::Output ? stdout : stderr;
  std::fwrite(utf8.data(), 1, utf8.size(), f);
  if (stream == ConsoleStream::Error) std::fflush(f);
}

// Flushes first so that a prompt is seen before the wait. A last line without a line break still
// counts; at the end of input utf8 is left empty.
bool PlatformConsoleReadLine(std::string& utf8) {
  std::fflush(stdout);
  utf8.clear();
  // The whole line, zero bytes included, so that no character is split.
  char* line = nullptr;
  size_t capacity = 0;
  ssize_t n = getline(&line, &capacity, stdin);
  if (n > 0) utf8.assign(line, size_t(n));
  std::free(line);
  return n > 0;
}

LocalTime PlatformLocalTime() {
  timeval tv;
  gettimeofday(&tv, nullptr);
  std::tm tm;
  localtime_r(&tv.tv_sec, &tm);
  // tm counts years from 1900 and months from 0; weekday 0 is Sunday.
  return LocalTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min,
                   tm.tm_sec,         int(tv.tv_usec / 1000), tm.tm_wday};
}

}  // namespace tobik
