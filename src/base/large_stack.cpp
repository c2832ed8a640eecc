#include "base/large_stack.h"

#include "base/memory.h"

#include <sys/mman.h>
#include <sys/resource.h>
#include <ucontext.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <string>
#include <vector>

#ifndef __has_feature
#define __has_feature(x) 0
#endif

namespace tobik {

namespace {

// Enough for the deepest trees the compiler takes times the deepest
// recursion; pages are touched only as far as a program goes.
constexpr size_t kStackSize = size_t(1) << 30;
// Below this the usual stack is as good.
constexpr size_t kSmallestStack = size_t(16) << 20;

#if defined(__SANITIZE_ADDRESS__) || __has_feature(address_sanitizer)

// The address sanitizer does not follow a switch of stacks: the process
// raises its own stack limit and starts again instead.
void RaiseStackLimit(char** argv) {
  rlimit rl;
  // The mark of the restart is taken away, so that processes this one
  // starts raise their own limits again.
  if (std::getenv("TOBIK_STACK_SET")) {
    unsetenv("TOBIK_STACK_SET");
    return;
  }
  if (getrlimit(RLIMIT_STACK, &rl) != 0 || rl.rlim_cur == RLIM_INFINITY || rl.rlim_cur >= kStackSize) return;
  rlim_t target = rl.rlim_max == RLIM_INFINITY || rl.rlim_max >= kStackSize ? kStackSize : rl.rlim_max;
  if (target <= rl.rlim_cur) return;
  rl.rlim_cur = target;
  if (setrlimit(RLIMIT_STACK, &rl) != 0) return;
  setenv("TOBIK_STACK_SET", "1", 1);
  std::vector<char> self(4096);
  ssize_t n = readlink("/proc/self/exe", self.data(), self.size() - 1);
  if (n > 0) {
    self[size_t(n)] = 0;
    execv(self.data(), argv);
  }
}

#else

int (*pendingBody)(int, char**);
int pendingArgc;
char** pendingArgv;
int bodyResult;

void RunPendingBody() { bodyResult = pendingBody(pendingArgc, pendingArgv); }

#endif

}  // namespace

int RunOnLargeStack(int (*body)(int, char**), int argc, char** argv) {
#if defined(__SANITIZE_ADDRESS__) || __has_feature(address_sanitizer)
  RaiseStackLimit(argv);
  return body(argc, argv);
#else
  // Under an address-space limit an eighth of it, so that the memory
  // manager and the heap keep the most.
  size_t size = std::min(kStackSize, AddressSpaceLimit() / 8);
  void* stack = MAP_FAILED;
  while (size >= kSmallestStack) {
    stack = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_STACK, -1, 0);
    if (stack != MAP_FAILED) break;
    size /= 2;
  }
  if (stack == MAP_FAILED) return body(argc, argv);
  // A guard page below: running out faults instead of writing elsewhere.
  mprotect(stack, size_t(sysconf(_SC_PAGESIZE)), PROT_NONE);
  ucontext_t caller, callee;
  getcontext(&callee);
  callee.uc_stack.ss_sp = stack;
  callee.uc_stack.ss_size = size;
  callee.uc_link = &caller;
  pendingBody = body;
  pendingArgc = argc;
  pendingArgv = argv;
  makecontext(&callee, RunPendingBody, 0);
  int result = swapcontext(&caller, &callee) == 0 ? bodyResult : body(argc, argv);
  munmap(stack, size);
  return result;
#endif
}

}  // namespace tobik
