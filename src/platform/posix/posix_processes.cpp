// Programs started with posix_spawn.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "platform/platform_processes.h"

// Starts programs, waits for them and collects those that run detached. Each start returns the
// process id, which the wait takes to give an exit code. Detached children are also remembered in
// a list shared with the collector, which must be called from time to time, or ended children stay
// behind as zombies.
extern char** environ;

namespace tobik {

namespace {

// Started without waiting, not yet collected.
std::vector<pid_t> detachedChildren;

// Ties the two spawn objects to a scope, so that every return destroys them; a copy would destroy
// them twice.
struct SpawnSettings {
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  SpawnSettings() {
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
  }
  ~SpawnSettings() {
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
  }
  SpawnSettings(const SpawnSettings&) = delete;
  SpawnSettings& operator=(const SpawnSettings&) = delete;
};

}  // namespace

bool PlatformStartProcess(const std::vector<std::string>& words, bool searchPath, bool detached, int64_t& id) {
  if (words.empty() || words[0].empty()) return false;
  SpawnSettings s;
  short flags = POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK;
  // The runtime ignores SIGPIPE and catches others; the child starts clean.
  sigset_t all, none;
  sigemptyset(&all);
  // The handling of SIGKILL and SIGSTOP cannot be changed, so they stay out of the set.
  for (int sig = 1; sig < NSIG; ++sig)
    if (sig != SIGKILL && sig != SIGSTOP) sigaddset(&all, sig);
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&s.attributes, &all);
  posix_spawnattr_setsigmask(&s.attributes, &none);
  if (detached) {
#ifdef POSIX_SPAWN_SETSID
    // A session of its own separates the child from the terminal and its signals.
    flags |= POSIX_SPAWN_SETSID;
#endif
    for (int fd = 0; fd < 3; ++fd)
      posix_spawn_file_actions_addopen(&s.actions, fd, "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY, 0);
  }
#if defined(__GLIBC__) && (__GLIBC__ > 2 || __GLIBC_MINOR__ >= 34)
  // File actions run in the order they were added, so this closes everything above the three
  // standard descriptors after those are set up.
  posix_spawn_file_actions_addclosefrom_np(&s.actions, 3);
#endif
  posix_spawnattr_setflags(&s.attributes, flags);

  std::vector<char*> argv;
  // The pointers borrow from words, which outlives the call; the list must end with a null.
  for (const std::string& w : words) argv.push_back(const_cast<char*>(w.c_str()));
  argv.push_back(nullptr);
  // What the program printed so far comes before what the child prints.
  std::fflush(nullptr);
  pid_t pid;
  int error = searchPath ? posix_spawnp(&pid, argv[0], &s.actions, &s.attributes, argv.data(), environ)
                         : posix_spawn(&pid, argv[0], &s.actions, &s.attributes, argv.data(), environ);
  if (error != 0) return false;
  if (detached) detachedChildren.push_back(pid);
  id = pid;
  return true;
}

int32_t PlatformWaitProcess(int64_t id) {
  int status = 0;
  pid_t pid = pid_t(id);
  // A signal only interrupts the wait, so it is repeated; any other error gives 1.
  while (waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) return 1;
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  // As in shells, a child ended by signal 9 gives 128 + 9 = 137.
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return 1;
}

void PlatformCollectEndedProcesses() {
  detachedChildren.erase(std::remove_if(detachedChildren.begin(), detachedChildren.end(),
                                        [](pid_t pid) {
                                          int status;
                                          pid_t r = waitpid(pid, &status, WNOHANG);
                                          // A result of 0 means still running and keeps the entry.
                                          // ECHILD means there is nothing left to collect, as
                                          // after PlatformWaitProcess took the same id.
                                          return r == pid || (r < 0 && errno == ECHILD);
                                        }),
                         detachedChildren.end());
}

}  // namespace tobik
