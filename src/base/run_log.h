// A file that a run writes beside what the program does (--status-out,
// --print-out): made empty when the option is read, written unbuffered so
// that nothing waits in memory, closed by an exit step (also from a signal
// handler, which a stdio stream would not allow).
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/platform_files.h"

namespace tobik {

struct RunLog {
  FileHandle file = kNoFile;
  int64_t at = 0;
  bool failed = false;

  bool Open(std::string_view path, std::string& error) {
    Finish(nullptr);
    file = PlatformOpenFile(std::string(path), true);
    if (file == kNoFile || !PlatformSetFileSize(file, 0)) {
      error = std::string(path) + " cannot be written";
      return false;
    }
    at = 0;
    failed = false;
    return true;
  }
  bool IsOpen() const { return file != kNoFile; }
  void Append(std::string_view bytes) {
    if (file == kNoFile || failed) return;
    failed = !PlatformWriteAt(file, bytes.data(), int64_t(bytes.size()), at);
    at += int64_t(bytes.size());
  }
  // `what` names the output in the message when some of it was lost.
  void Finish(const char* what);
};

}  // namespace tobik
