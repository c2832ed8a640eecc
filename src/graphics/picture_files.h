// Pictures in the program's data files: read from a bitmap, a frame of an
// uncompressed video or a JPEG image at the input file's position, and
// written as 8-bit run-length-encoded bitmaps at the output position.
#pragma once

#include "base/byte_source.h"
#include "graphics/picture.h"

namespace tobik {

// The picture at the start of the source, trying a bitmap, a video frame,
// then a JPEG image; `end` becomes the offset after what it took.
bool ReadPicture(ByteSource& source, Picture& picture, int64_t& end);

// From the input file: on success the position moves past the picture;
// otherwise the result is the empty picture, the position stays where it
// was and the error flag is set.
Picture ReadPictureFile();
void WritePictureFile(const Picture& picture);

}  // namespace tobik
