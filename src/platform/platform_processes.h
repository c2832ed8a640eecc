// Other programs started by the runtime.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace tobik {

// Starts words[0] with the words as its arguments, in the current
// directory. A name without a slash is looked for in PATH when `searchPath`
// is set. The program gets the standard streams and no other open file of
// ours, and every signal at its default; a detached one gets no streams and
// a session of its own, so that the terminal's signals miss it. False
// when it cannot be started.
bool PlatformStartProcess(const std::vector<std::string>& words, bool searchPath, bool detached, int64_t& id);
// Waits for a started program to end: its exit code, or 128 + the signal
// that ended it.
int32_t PlatformWaitProcess(int64_t id);
// Collects the programs started without waiting that have ended.
void PlatformCollectEndedProcesses();

}  // namespace tobik
