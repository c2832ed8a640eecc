/*
 * Gives the program buffered access to its input and output file. Files holds the names, positions
 * and error flag that callers see, while two Slots hold the handles and the stretch of each file
 * now in memory: bufferCount bytes from bufferOffset on. Reads reload that stretch when the
 * position leaves it; writes collect in it until a position no longer adjoins it, and FlushOutput
 * then writes it out. Each use of a file restarts a countdown that FilesTick runs down to
 * CloseFiles, and the next access opens the file again by name.
 */
#include "system/files.h"

#include <algorithm>
#include <cstring>

#include "base/exit.h"
#include "base/memory.h"
#include "platform/platform_files.h"
#include "system/file_names.h"

namespace tobik {

FileState Files;

namespace {

// The buffer is allocated on first use and kept when the file closes. A bufferCount of 0 marks its
// contents as void: no position is then inside the window.
struct Slot {
  FileHandle handle = kNoFile;
  uint8_t* buffer = nullptr;
  int64_t bufferOffset = 0;
  int32_t bufferCount = 0;  // valid (input) or buffered (output) bytes
};
Slot input, output;

void Touch() { Files.closeCountdown = kIdleCloseTicks; }

// The output buffer and its counts change together: a forced end waits
// until they agree again.
struct OutputChange {
  // These guards nest: WriteByte holds one while OpenOutput and FlushOutput take their own.
  OutputChange() { EnterExitCritical(); }
  ~OutputChange() { LeaveExitCritical(); }
  OutputChange(const OutputChange&) = delete;
  OutputChange& operator=(const OutputChange&) = delete;
};

uint8_t* Buffer(Slot& s) {
  if (!s.buffer) s.buffer = static_cast<uint8_t*>(MemAlloc(kFileBufferSize));
  return s.buffer;
}

bool OpenInput() {
  Touch();
  if (input.handle != kNoFile) return true;
  input.handle = PlatformOpenFile(ResolveFileName(Files.inputName), false);
  input.bufferCount = 0;
  if (input.handle == kNoFile) Files.fileError = true;
  return input.handle != kNoFile;
}

bool OpenOutput() {
  OutputChange change;
  // Comes before the test for an open file, so that every use restarts the countdown and not just
  // the opening.
  Touch();
  if (output.handle != kNoFile) return true;
  output.handle = PlatformOpenFile(ResolveFileName(Files.outputName), true);
  output.bufferCount = 0;
  if (output.handle == kNoFile) Files.fileError = true;
  return output.handle != kNoFile;
}

// Loads the read window so that it reaches 15360 bytes behind `pos`.
void LoadWindow(int64_t pos) {
  // Keeping bytes behind the position lets short steps back stay in memory. For position 100000
  // the window starts at 84640 and reaches up to 146080; for 5000 it starts at 0.
  input.bufferOffset = std::max<int64_t>(0, pos - kReadBehind);
  int64_t n = PlatformReadAt(input.handle, Buffer(input), kFileBufferSize, input.bufferOffset);
  if (n < 0) {
    Files.fileError = true;
    n = 0;
  }
  // Near the end of the file the count comes out short, so InWindow still fails after a load;
  // callers take that as the end or a failure.
  input.bufferCount = int32_t(n);
}

bool InWindow(int64_t pos) {
  return pos >= input.bufferOffset && pos < input.bufferOffset + input.bufferCount;
}

}  // namespace

bool FlushOutput() {
  OutputChange change;
  if (output.handle == kNoFile || output.bufferCount == 0) return true;
  bool written = PlatformWriteAt(output.handle, output.buffer, output.bufferCount, output.bufferOffset);
  if (!written) Files.fileError = true;
  // The buffer is emptied even after a failed write, so those bytes are not tried again.
  output.bufferCount = 0;
  return written;
}

bool CloseFiles() {
  OutputChange change;
  bool written = true;
  if (input.handle != kNoFile) {
    PlatformCloseFile(input.handle);
    input.handle = kNoFile;
  }
  input.bufferCount = 0;
  if (output.handle != kNoFile) {
    // Has to come before the close, as it needs the handle.
    written = FlushOutput();
    PlatformCloseFile(output.handle);
    output.handle = kNoFile;
  }
  Files.closeCountdown = 0;
  return written;
}

void FilesTick() {
  if (Files.closeCountdown > 0 && --Files.closeCountdown == 0) CloseFiles();
}

void SetInputName(const Text& name) {
  // Closing comes first, so that reading starts afresh under the new name; SetOutputName does it
  // so that buffered bytes still go to the old file.
  CloseFiles();
  Text trimmed = name;
  trimmed.TrimLeft();
  trimmed.TrimRight();
  Files.inputName = trimmed;
  Files.inputPos = 0;
}

void SetOutputName(const Text& name) {
  CloseFiles();
  Text trimmed = name;
  trimmed.TrimLeft();
  trimmed.TrimRight();
  Files.outputName = trimmed;
  Files.outputPos = 0;
}

uint8_t ReadByte() {
  if (Files.inputPos >= kPositionLimit) {
    Files.fileError = true;
    return 0;
  }
  // The position moves on even when the file cannot be opened or has ended; the caller then gets 0
  // and the error flag.
  int64_t pos = Files.inputPos++;
  if (!OpenInput()) return 0;
  if (!InWindow(pos)) LoadWindow(pos);
  if (!InWindow(pos)) {
    Files.fileError = true;
    return 0;
  }
  return input.buffer[pos - input.bufferOffset];
}

int32_t PeekInput(const uint8_t*& bytes) {
  int64_t pos = Files.inputPos;
  if (pos >= kPositionLimit || !OpenInput()) return 0;
  if (!InWindow(pos)) LoadWindow(pos);
  if (!InWindow(pos)) return 0;
  // The pointer leads into the window itself and holds only until the next load. The count stops
  // at the window's end, so a long scan has to call again after SkipInput.
  bytes = input.buffer + (pos - input.bufferOffset);
  return int32_t(std::min<int64_t>(input.bufferOffset + input.bufferCount, kPositionLimit) - pos);
}

// Checks nothing: n must not exceed what PeekInput gave, which also keeps the position within the
// limit.
void SkipInput(int32_t n) { Files.inputPos += n; }

uint16_t ReadUnit() {
  // Read in a statement of its own because the operands of | have no fixed order; bytes 34 12
  // (hex) must give 0x1234.
  uint16_t lo = ReadByte();
  return uint16_t(lo | ReadByte() << 8);
}

void ReadBlock(void* buffer, int32_t count) {
  if (count <= 0) return;
  auto* out = static_cast<uint8_t*>(buffer);
  int64_t pos = Files.inputPos;
  // What lies past the last position reads as zeros with the error flag.
  int32_t beyond = int32_t(std::max<int64_t>(0, pos + count - kPositionLimit));
  if (beyond > 0) {
    // Four bytes before the limit, a count of 10 has 6 beyond: the last 6 are zeroed here and the
    // first 4 are read below.
    std::memset(out + (count - beyond), 0, size_t(beyond));
    Files.fileError = true;
    count -= beyond;
  }
  Files.inputPos = int32_t(pos + count);
  if (count == 0) return;
  if (!OpenInput()) {
    std::memset(out, 0, size_t(count));
    return;
  }
  // A block of a buffer's size or more goes straight to its destination and leaves the window as
  // it is.
  if (count >= kFileBufferSize) {
    int64_t n = PlatformReadAt(input.handle, out, count, pos);
    if (n < count) {
      Files.fileError = true;
      std::memset(out + std::max<int64_t>(n, 0), 0, size_t(count - std::max<int64_t>(n, 0)));
    }
    return;
  }
  int32_t done = 0;
  // A fresh window holds at least 46080 bytes from the position on, unless the file ends sooner,
  // so a block under 61440 needs two loads at most. The cap on passes keeps short reads from going
  // on and on.
  for (int reloads = 0; done < count; ++reloads) {
    if (!InWindow(pos + done)) {
      if (reloads >= 4) break;
      LoadWindow(pos + done);
      if (!InWindow(pos + done)) break;
    }
    int64_t at = pos + done - input.bufferOffset;
    int32_t n = int32_t(std::min<int64_t>(count - done, input.bufferCount - at));
    std::memcpy(out + done, input.buffer + at, size_t(n));
    done += n;
  }
  if (done < count) {
    Files.fileError = true;
    std::memset(out + done, 0, size_t(count - done));
  }
}

void WriteByte(uint8_t b) {
  if (Files.outputPos >= kPositionLimit) {
    Files.fileError = true;
    return;
  }
  OutputChange change;
  int64_t pos = Files.outputPos++;
  if (!OpenOutput()) return;
  // The place in the buffer: below bufferCount it overwrites, at bufferCount it appends. With 100
  // bytes held from offset 0, position 50 overwrites and 100 appends, but 200 would leave a gap of
  // undefined bytes, so the 100 are written out and a new stretch starts at 200.
  int64_t d = pos - output.bufferOffset;
  if (d < 0 || d > output.bufferCount || d >= kFileBufferSize) {
    FlushOutput();
    output.bufferOffset = pos;
    d = 0;
  }
  Buffer(output)[d] = b;
  if (d == output.bufferCount) ++output.bufferCount;
}

void WriteUnit(uint16_t u) {
  WriteByte(uint8_t(u));
  WriteByte(uint8_t(u >> 8));
}

void WriteWord(uint32_t w) {
  // Low byte first: 0x11223344 goes out as 44 33 22 11.
  for (int i = 0; i < 4; ++i) WriteByte(uint8_t(w >> (8 * i)));
}

// What writing the bytes one by one does, a buffer's worth at a time.
void WriteBlock(const void* buffer, int32_t count) {
  if (count <= 0) return;
  const auto* in = static_cast<const uint8_t*>(buffer);
  OutputChange change;
  // Bytes that would pass the last position are dropped with the error flag.
  int64_t pos = Files.outputPos;
  int32_t n = int32_t(std::min<int64_t>(count, std::max<int64_t>(0, kPositionLimit - pos)));
  if (n < count) Files.fileError = true;
  if (n == 0) return;
  Files.outputPos = int32_t(pos + n);
  if (!OpenOutput()) return;
  for (int32_t done = 0; done < n;) {
    int64_t d = pos + done - output.bufferOffset;
    if (d < 0 || d > output.bufferCount || d >= kFileBufferSize) {
      FlushOutput();
      output.bufferOffset = pos + done;
      d = 0;
    }
    int32_t k = int32_t(std::min<int64_t>(n - done, kFileBufferSize - d));
    std::memcpy(Buffer(output) + d, in + done, size_t(k));
    // The larger of the two, since overwriting in the middle must not cut off bytes held behind
    // it.
    output.bufferCount = std::max(output.bufferCount, int32_t(d + k));
    done += k;
  }
}

bool InputIsRealFile() {
  // Uses a handle of its own, so that the window, the countdown and the error flag stay untouched.
  FileHandle f = PlatformOpenFile(ResolveFileName(Files.inputName), false);
  if (f == kNoFile) return false;
  PlatformCloseFile(f);
  return true;
}

int64_t InputFileSize() {
  // When both names mean the same file, its size has to include the bytes still buffered.
  FlushOutput();
  if (!OpenInput()) return 0;
  int64_t size = PlatformFileSize(input.handle);
  if (size < 0) {
    Files.fileError = true;
    return 0;
  }
  return size;
}

void CloseFilesAtExit() {
  if (output.handle != kNoFile && output.bufferCount > 0 &&
      !PlatformWriteAt(output.handle, output.buffer, output.bufferCount, output.bufferOffset))
    NoteLostOutput("the program's output file");
  if (output.handle != kNoFile) PlatformCloseFile(output.handle);
  if (input.handle != kNoFile) PlatformCloseFile(input.handle);
  // Cleared so that a second call finds nothing left to write or close.
  output.handle = input.handle = kNoFile;
  output.bufferCount = input.bufferCount = 0;
}

void SetOutputFileSize(int64_t size) {
  OutputChange change;
  if (!OpenOutput()) return;
  // Buffered bytes go out first; written later, they could lengthen a file that was just cut. The
  // output position stays where it was.
  FlushOutput();
  if (!PlatformSetFileSize(output.handle, size < 0 ? 0 : size)) Files.fileError = true;
}

}  // namespace tobik
