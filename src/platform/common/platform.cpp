// The platform layer's own part, the same for every backend: the message
// queue with timer messages from the real clock or a virtual one, the quit
// message (the program's end, --max-ticks, SIGINT/SIGTERM), the console on
// the process's streams, local time. Windows and waits are the chosen
// backend's.
#include <signal.h>
#include <sys/time.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <deque>
#include <string>
#include <cstdlib>
#include <ctime>

#include "platform/backend.h"
#include "platform/input_script.h"
#include "platform/joysticks.h"

namespace tobik {

namespace {

const PlatformBackend* backend = nullptr;
PlatformOptions options;
PlatformCaps caps;

std::atomic<bool> quitPosted{false};
struct QueuedEvent {
  PlatformEvent event;
  std::string text;
};
std::deque<QueuedEvent> events;
std::string takenText;  // the text of the event taken last
bool timerRunning = false;
int32_t interval_ms = 55;
int64_t nextTick_ms = 0;   // when the next timer message is due
int64_t virtualNow_ms = 0;
int64_t timerTicks = 0;  // timer messages given so far

int64_t Now_ms() { return options.virtualTime ? virtualNow_ms : MonotonicNow_ms(); }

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
  if (options.virtualTime) {
    if (virtualNow_ms < when_ms) virtualNow_ms = when_ms;
    return;
  }
  if (when_ms <= Now_ms()) return;
  // What the program wrote is out before it sleeps.
  std::fflush(stdout);
  backend->waitUntil(when_ms);  // a signal cuts it short, and then posts quit
}

}  // namespace

void PlatformSetForcedEnd(void (*end)(int code)) { forcedEnd = end; }

namespace {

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

}  // namespace

int64_t MonotonicNow_ms() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return int64_t(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// Sound goes to a device where a window could show: on a desktop in real
// time, or wherever SDL is told a driver by hand.
bool SoundWanted(const PlatformOptions& o, bool desktop) {
  if (std::getenv("SDL_AUDIODRIVER")) return true;
  return desktop && !o.virtualTime;
}

bool PlatformInit(const PlatformOptions& o, std::string& why) {
  options = o;
  caps = PlatformCaps();
  backend = nullptr;
  BackendOptions b = {.screenWidth = o.screenWidth, .screenHeight = o.screenHeight, .smooth = o.smooth};
  if (o.backend != BackendChoice::Headless) {
    std::string reason;
    const PlatformBackend* desktop = DesktopBackend(reason);
    if (desktop && desktop->init(b)) backend = desktop;
    else if (desktop) reason = "the desktop backend did not start";
    if (!backend && o.backend == BackendChoice::Desktop) {
      why = "the desktop backend cannot be used: " + reason;
      return false;
    }
  }
  bool desktop = backend != nullptr;
  if (!backend) {
    backend = HeadlessBackend();
    if (!backend->init(b)) {
      why = "the headless backend did not start";
      return false;
    }
  }
  caps.backend = backend->name;
  caps.window = desktop;
  caps.screenGrab = desktop;
  caps.sound = SoundWanted(o, desktop);
  caps.gl = false;  // GL is bound only when a program opens a 3D view (platform_gl.h)
  InstallQuitSignals();
  JoysticksInit();
  return true;
}

const PlatformBackend* ActiveBackend() { return backend; }
int64_t PlatformNow_ms() { return Now_ms(); }
const PlatformOptions& PlatformOptionsInUse() { return options; }
const PlatformCaps& PlatformCapsInUse() { return caps; }

void PlatformTerm() {
  JoysticksTerm();
  backend->term();
}
bool PlatformCreateMainWindow() { return backend->createMainWindow(); }
void PlatformDestroyMainWindow() { backend->destroyMainWindow(); }

void PlatformShowFatalMessage(const std::string& caption, const std::string& text) {
  // Before the platform starts (out of memory at start-up) there is only
  // standard error.
  (backend ? backend : HeadlessBackend())->showFatalMessage(caption.c_str(), text.c_str());
}

void PlatformSetConsoleMode(bool on) {
  SharedWindow().console = on;
  backend->setConsoleMode(on);
}

void PlatformConsoleWrite(ConsoleStream stream, std::string_view utf8) {
  std::FILE* f = stream == ConsoleStream::Output ? stdout : stderr;
  std::fwrite(utf8.data(), 1, utf8.size(), f);
  if (stream == ConsoleStream::Error) std::fflush(f);
}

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
  return LocalTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min,
                   tm.tm_sec,         int(tv.tv_usec / 1000), tm.tm_wday};
}

void PlatformStartTimer(int32_t interval) {
  interval_ms = interval > 0 ? interval : 55;
  timerRunning = true;
  nextTick_ms = Now_ms() + interval_ms;
  timerTicks = 0;
  QueueScriptedEvents(0);
}

void PlatformStopTimer() { timerRunning = false; }

bool PlatformTimerDue() {
  if (!timerRunning) return false;
  if (options.virtualTime && virtualNow_ms < nextTick_ms) virtualNow_ms += kVirtualPeek_ms;
  return Now_ms() >= nextTick_ms;
}

void PlatformPostQuit() { quitPosted = true; }

void PlatformPostEvent(const PlatformEvent& event, std::string_view utf8) {
  QueuedEvent& q = events.emplace_back();
  q.event = event;
  q.event.hasText = !utf8.empty();
  q.text.assign(utf8);
}

const std::string& PlatformEventText() { return takenText; }

Message PlatformNextMessage(bool block, PlatformEvent* event) {
  takenText.clear();
  backend->poll();
  for (;;) {
    if (quitPosted.exchange(false)) {
      // Taken: the program now unwinds and shuts down at its own pace.
      if (quitSignal.exchange(0) != 0) alarm(0);
      return Message::Quit;
    }
    if (!events.empty()) {
      if (event) *event = events.front().event;
      takenText.swap(events.front().text);
      events.pop_front();
      return Message::Event;
    }
    int64_t now = Now_ms();
    if (timerRunning && now >= nextTick_ms) {
      // Intervals that passed meanwhile make one message.
      nextTick_ms += interval_ms * ((now - nextTick_ms) / interval_ms + 1);
      // A script's events of the tick come right behind its timer message.
      QueueScriptedEvents(++timerTicks);
      return Message::Timer;
    }
    if (!block || !timerRunning) return Message::None;
    SleepUntil(nextTick_ms);
  }
}

}  // namespace tobik
