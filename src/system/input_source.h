// The program's input file as a byte source, and the way every reader of
// media files takes something from it: from the file's position, moving past
// what it took, or leaving the position and setting the error flag.
#pragma once
#include <algorithm>
#include <cstdint>

#include "base/byte_source.h"
#include "system/files.h"

namespace tobik {

// The input file from `start` to its end, read through the file's buffer.
class InputFileSource final : public ByteSource {
 public:
  InputFileSource(int32_t start, int64_t fileSize)
      : start_(start), fileSize_(std::min<int64_t>(fileSize, kPositionLimit)) {}
  int64_t Size() const override { return std::max<int64_t>(0, fileSize_ - start_); }
  int64_t FileSize() const override { return fileSize_; }
  bool ReadAt(int64_t at, uint8_t* out, size_t n) override;

 private:
  int64_t start_, fileSize_;
};

// Calls read(source, end) on the input file from its position. When it
// succeeds the position moves `end` bytes on and the error flag stays as
// it was; otherwise the position stays and the error flag is set.
template <class Reader>
bool ReadFromInputFile(Reader&& read) {
  int32_t start = Files.inputPos;
  bool error = Files.fileError;
  Files.fileError = false;
  int64_t size = InputFileSize();
  int64_t end = 0;
  bool ok = !Files.fileError;
  if (ok) {
    InputFileSource source(start, size);
    ok = read(static_cast<ByteSource&>(source), end);
  }
  if (!ok) {
    Files.inputPos = start;
    Files.fileError = true;
    return false;
  }
  Files.inputPos = int32_t(std::min<int64_t>(start + end, kPositionLimit));
  Files.fileError = error;
  return true;
}

}  // namespace tobik
