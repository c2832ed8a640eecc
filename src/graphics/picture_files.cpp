/*
 * Reads a picture by trying one format after another until a reader accepts the source, and writes
 * one as a bitmap file built whole in memory before its first block goes out.
 */
#include "graphics/picture_files.h"

#include <algorithm>
#include <vector>

#include "graphics/bitmap_files.h"
#include "graphics/jpeg_images.h"
#include "graphics/video_frames.h"
#include "system/input_source.h"
#include "system/files.h"

namespace tobik {

bool ReadPicture(ByteSource& source, Picture& picture, int64_t& end) {
  if (ReadBitmap(source, picture, end) || ReadVideoFrame(source, picture, end)) return true;
  BgrImage image;
  // A decoded JPEG is a colour image, so it still has to be turned into palette indices.
  if (!DecodeJpeg(source, image, end)) return false;
  picture = PictureOfBgr(image);
  return true;
}

Picture ReadPictureFile() {
  Picture picture;
  if (!ReadFromInputFile([&](ByteSource& source, int64_t& end) { return ReadPicture(source, picture, end); }))
    return Picture();
  return picture;
}

void WritePictureFile(const Picture& picture) {
  std::vector<uint8_t> file = BitmapFileOf(picture);
  // Written in pieces that a 32-bit count holds.
  for (size_t at = 0; at < file.size(); at += size_t(INT32_MAX))
    WriteBlock(file.data() + at, int32_t(std::min<size_t>(file.size() - at, size_t(INT32_MAX))));
}

}  // namespace tobik
