// The bytes of a file from some position on, as the media readers take
// them: a buffer in memory or the program's input file. Readers ask only
// for bytes that are there, so a header cannot make them read past the end.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace tobik {

// Whether n bytes at `at` lie within `size` bytes.
inline bool FitsIn(int64_t at, size_t n, int64_t size) { return at >= 0 && at <= size && n <= uint64_t(size - at); }

class ByteSource {
 public:
  // The bytes from the reading position to the end of the file.
  virtual int64_t Size() const = 0;
  // The whole file's size, which a claim (a frame size, a pixel count)
  // must not exceed to be believed.
  virtual int64_t FileSize() const { return Size(); }
  // False unless all n bytes at `at` were read.
  virtual bool ReadAt(int64_t at, uint8_t* out, size_t n) = 0;
  // All the bytes at once, where the source holds them (null otherwise).
  virtual const uint8_t* Contiguous() const { return nullptr; }

 protected:
  ~ByteSource() = default;
};

class MemorySource final : public ByteSource {
 public:
  MemorySource(const uint8_t* bytes, size_t size) : bytes_(bytes), size_(size) {}
  int64_t Size() const override { return int64_t(size_); }
  bool ReadAt(int64_t at, uint8_t* out, size_t n) override {
    if (!FitsIn(at, n, int64_t(size_))) return false;
    std::memcpy(out, bytes_ + at, n);
    return true;
  }
  const uint8_t* Contiguous() const override { return bytes_; }

 private:
  const uint8_t* bytes_;
  size_t size_;
};

}  // namespace tobik
