// Frames of uncompressed video files (RIFF "AVI "): each read takes the
// next 16-bit frame from the movie data.
#pragma once
#include <cstdint>

#include "base/byte_source.h"
#include "graphics/picture.h"

namespace tobik {

constexpr int32_t kMinFrameSide = 5;

// The size of the frames read, set by the header of the last video file
// read from its start.
struct FrameSize {
  int32_t width = 384, height = 288;
};
extern FrameSize CurrentFrameSize;

// At a RIFF header: the file's frame size becomes the current one and the
// first frame of its movie data is read. Elsewhere: the frame at the
// source's start. "JUNK" chunks are skipped; the frame is the first "00db"
// chunk, 16-bit 5-5-5 pixels of the current frame size, rows bottom first
// and padded to 4 bytes, bytes the chunk lacks read as 0. `end` becomes the
// offset after that chunk. False for any other chunk or the end of the data.
bool ReadVideoFrame(ByteSource& source, Picture& frame, int64_t& end);

}  // namespace tobik
