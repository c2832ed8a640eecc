#include "graphics/picture_files.h"

#include <algorithm>
#include <vector>

#include "graphics/bitmap_files.h"
#include "graphics/jpeg_images.h"
#include "graphics/video_frames.h"
#include "system/files.h"

namespace tobik {

namespace {

// The input file from `start` to its end, read through the file's buffer.
class InputFileSource final : public ByteSource {
 public:
  InputFileSource(int32_t start, int64_t fileSize)
      : start_(start), fileSize_(std::min<int64_t>(fileSize, kPositionLimit)) {}
  int64_t Size() const override { return std::max<int64_t>(0, fileSize_ - start_); }
  int64_t FileSize() const override { return fileSize_; }
  bool ReadAt(int64_t at, uint8_t* out, size_t n) override {
    if (!FitsIn(at, n, Size())) return false;
    Files.inputPos = int32_t(start_ + at);
    Files.fileError = false;
    ReadBlock(out, int32_t(n));
    return !Files.fileError;
  }

 private:
  int64_t start_, fileSize_;
};

}  // namespace

bool ReadPicture(ByteSource& source, Picture& picture, int64_t& end) {
  if (ReadBitmap(source, picture, end) || ReadVideoFrame(source, picture, end)) return true;
  BgrImage image;
  if (!DecodeJpeg(source, image, end)) return false;
  picture = PictureOfBgr(image);
  return true;
}

Picture ReadPictureFile() {
  int32_t start = Files.inputPos;
  bool error = Files.fileError;
  Files.fileError = false;
  int64_t fileSize = InputFileSize();
  Picture picture;
  int64_t end = 0;
  if (Files.fileError) {
    Files.inputPos = start;
    return picture;
  }
  InputFileSource source(start, fileSize);
  if (!ReadPicture(source, picture, end)) {
    Files.inputPos = start;
    Files.fileError = true;
    return Picture();
  }
  Files.inputPos = int32_t(start + end);
  Files.fileError = error;
  return picture;
}

void WritePictureFile(const Picture& picture) {
  std::vector<uint8_t> file = BitmapFileOf(picture);
  // Written in pieces that a 32-bit count holds.
  for (size_t at = 0; at < file.size(); at += size_t(INT32_MAX))
    WriteBlock(file.data() + at, int32_t(std::min<size_t>(file.size() - at, size_t(INT32_MAX))));
}

}  // namespace tobik
