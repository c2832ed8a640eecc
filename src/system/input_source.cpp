/*
 * Turns a bounded read at an offset into a ReadBlock call judged by the error flag.
 */
#include "system/input_source.h"

namespace tobik {

bool InputFileSource::ReadAt(int64_t at, uint8_t* out, size_t n) {
  if (!FitsIn(at, n, Size())) return false;
  Files.inputPos = int32_t(start_ + at);
  Files.fileError = false;
  ReadBlock(out, int32_t(n));
  return !Files.fileError;
}

}  // namespace tobik
