/*
 * Reads one uncompressed frame per call by walking chunks from the source's start. A source that
 * begins with "RIFF" first has its lists searched for the frame size and the movie data; any other
 * must already start at a chunk and takes its size from CurrentFrameSize. So the first frame of a
 * file has to be read before its later ones, each from the `end` of the call before.
 * CurrentFrameSize changes only once a frame has been made.
 */
#include "graphics/video_frames.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "graphics/true_colour.h"
#include "program/program_image.h"

namespace tobik {

FrameSize CurrentFrameSize;

namespace {

struct Chunk {
  uint8_t id[4];
  uint32_t size;
  int64_t data, next;  // offsets of its data and of the chunk after it
};

bool Is(const uint8_t* id, const char* tag) { return std::memcmp(id, tag, 4) == 0; }

bool ReadChunk(ByteSource& s, int64_t at, Chunk& c) {
  uint8_t h[8];
  if (!s.ReadAt(at, h, 8)) return false;
  std::memcpy(c.id, h, 4);
  c.size = ReadU32(h + 4);
  c.data = at + 8;
  // An odd size is followed by a pad byte it doesn't count: data at 20 with size 5 puts the next
  // chunk at 26. The sum is 64-bit, so a huge size can't wrap.
  c.next = c.data + c.size + (c.size & 1);  // chunks are word-aligned
  return true;
}

// The frame size of the main header in the "hdrl" list, and where the
// data of the "movi" list starts.
bool ReadMovieHeader(ByteSource& s, FrameSize& size, int64_t& movie) {
  uint8_t h[12];
  if (!s.ReadAt(0, h, 12) || !Is(h + 8, "AVI ")) return false;
  int64_t riffEnd = std::min<int64_t>(8 + int64_t(ReadU32(h + 4)), s.Size());
  bool sized = false;
  Chunk c;
  for (int64_t at = 12; at < riffEnd && ReadChunk(s, at, c); at = c.next) {
    uint8_t type[4];
    if (!Is(c.id, "LIST") || c.size < 4 || !s.ReadAt(c.data, type, 4)) continue;
    if (Is(type, "movi")) {
      movie = c.data + 4;
      // The size has to be known by now: a "movi" list ahead of the "hdrl" list makes the read
      // fail.
      return sized;
    }
    if (!Is(type, "hdrl")) continue;
    int64_t listEnd = std::min(c.data + c.size, riffEnd);
    Chunk sub;
    for (int64_t in = c.data + 4; in < listEnd && ReadChunk(s, in, sub); in = sub.next) {
      if (!Is(sub.id, "avih")) continue;
      uint8_t main[40];
      if (sub.size < sizeof main || !s.ReadAt(sub.data, main, sizeof main)) return false;
      uint32_t width = ReadU32(main + 32), height = ReadU32(main + 36);
      if (width < kMinFrameSide || width > kMaxPictureSide || height < kMinFrameSide || height > kMaxPictureSide)
        return false;
      size = {int32_t(width), int32_t(height)};
      sized = true;
      break;
    }
    if (!sized) return false;
  }
  return false;
}

}  // namespace

bool ReadVideoFrame(ByteSource& source, Picture& frame, int64_t& end) {
  FrameSize size = CurrentFrameSize;
  int64_t at = 0;
  uint8_t riff[4];
  if (source.ReadAt(0, riff, 4) && Is(riff, "RIFF") && !ReadMovieHeader(source, size, at)) return false;
  Chunk c;
  for (;; at = c.next) {
    if (!ReadChunk(source, at, c)) return false;
    if (!Is(c.id, "JUNK")) break;
  }
  if (!Is(c.id, "00db") || c.data + c.size > source.Size()) return false;
  // Rounded up to 4 bytes: 5 pixels take 10 bytes and a stride of 12.
  size_t stride = (size_t(size.width) * 2 + 3) & ~size_t(3);
  size_t frameBytes = stride * size_t(size.height);
  // Uncompressed movies hold whole frames: a frame larger than the file
  // itself is a header's claim, not a movie.
  if (int64_t(frameBytes) > source.FileSize()) return false;
  std::vector<uint8_t> pixels(frameBytes, 0);
  // Bytes beyond the frame are ignored; those a short chunk lacks stay 0, which affects the top
  // rows, stored last.
  if (!source.ReadAt(c.data, pixels.data(), std::min<size_t>(c.size, frameBytes))) return false;
  frame = PictureOf555Rows(pixels.data(), ptrdiff_t(stride), size.width, size.height);
  CurrentFrameSize = size;
  // The pad byte may be absent at the end of the data, hence the cap.
  end = std::min(c.next, source.Size());
  return true;
}

}  // namespace tobik
