// Fuzz target: any bytes as a video file, read frame after frame as the
// input file would be. No read may pass the bytes, every frame has the
// current frame size, and each read ends further on.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "base/memory.h"
#include "graphics/palette.h"
#include "graphics/picture_files.h"
#include "graphics/video_frames.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (!tobik::MemInit()) return 1;
  tobik::BuildPaletteTables();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tobik;
  std::vector<uint8_t> bytes(data, data + size);
  CurrentFrameSize = FrameSize();
  size_t at = 0;
  for (int frames = 0; frames < 64 && at < bytes.size(); ++frames) {
    MemorySource source(bytes.data() + at, bytes.size() - at);
    Picture frame;
    int64_t end = 0;
    if (!ReadVideoFrame(source, frame, end)) break;
    if (end < 8 || end > source.Size() || frame.Width() != CurrentFrameSize.width ||
        frame.Height() != CurrentFrameSize.height)
      std::abort();
    at += size_t(end);
  }
  // And the whole reader, as the picture element uses it.
  MemorySource source(bytes.data(), bytes.size());
  Picture picture;
  int64_t end = 0;
  if (ReadPicture(source, picture, end) && (end < 1 || end > source.Size())) std::abort();
  return 0;
}
