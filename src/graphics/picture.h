// The picture: palette indices of any size, bottom row first, in a shared,
// reference-counted record. Pictures of the program file stay compressed
// in the program image until first use, with the count bias of icons.
#pragma once
#include <cstdint>

namespace tobik {

// The largest side a picture is made with.
constexpr int32_t kMaxPictureSide = 32768;  // kMaxStoredPictureSide of program files

enum : int32_t {
  kPictureOpaque = 0,
  kPictureSeeThrough = 1,  // transparent or shadow pixels
  kPictureInvisible = 2,   // every pixel transparent
  kPictureUnclassified = 3,
  kPictureCompressed = 4,
};
// (The same values as the icons' states.)

struct PictureData {
  int32_t refCount;
  int32_t state;
  int32_t width, height;  // at least 1
  uint8_t* pixels;        // width * height indices, or the compressed block (u32 length, stream)
  int32_t textureSlot;    // -1 until the 3D scene gives it one
  void* textureCache;     // the 3D scene's scaled copies, null until made
};

class Picture {
 public:
  Picture();
  Picture(const Picture& other) : d_(other.d_) { ++d_->refCount; }
  Picture& operator=(const Picture& other);
  ~Picture() { Release(); }

  // A stored picture: the BACKGRND record (width, height, compressed
  // block), still compressed.
  static Picture FromRecord(const uint8_t* record);
  // A stored picture of the given size from its compressed block (u32
  // length, stream); sizes below 1 give the empty picture.
  static Picture FromBlock(int32_t width, int32_t height, const uint8_t* block);
  // A new picture (sizes below 1 become 1) whose pixels the caller fills.
  static Picture New(int32_t width, int32_t height);

  const void* Record() const { return d_; }
  bool IsEmpty() const;
  int32_t Width() const { return d_->width; }
  int32_t Height() const { return d_->height; }
  int64_t PixelCount() const { return int64_t(d_->width) * d_->height; }
  // The pixels, decompressed first when they are still in the program.
  const uint8_t* Pixels() const;
  // Pixels of a record of its own, unclassified, to change.
  uint8_t* MutablePixels();
  // The record every holder shares (transparency class, 3D textures).
  PictureData* Shared() const { return d_; }

 private:
  explicit Picture(PictureData* adopted) : d_(adopted) {}
  void Release();
  PictureData* d_;
};

// Frees the 3D scene's copies of a picture; set by the 3D scene.
extern void (*ReleaseTextureCache)(PictureData* picture);
// Told when only the 3D scene's texture table still holds a picture that
// has a texture slot; set by the 3D scene.
extern void (*PictureLeftToTextures)(PictureData* picture);

}  // namespace tobik
