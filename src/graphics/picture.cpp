#include "graphics/picture.h"

#include <cstring>

#include "base/exit.h"
#include "base/memory.h"
#include "graphics/image_codec.h"
#include "program/program_image.h"

namespace tobik {

void (*ReleaseTextureCache)(PictureData* picture) = nullptr;
void (*PictureLeftToTextures)(PictureData* picture) = nullptr;

namespace {

constexpr int32_t kStoredBias = 1 << 30;

uint8_t emptyPixels[32 * 32];
PictureData emptyPicture = {1, kPictureInvisible, 32, 32, emptyPixels, -1, nullptr};  // fully transparent

uint8_t* NewPixels(int64_t count) {
  // Pixel counts are 32-bit throughout (indices, file sizes).
  if (count > INT32_MAX) OutOfMemory();
  return static_cast<uint8_t*>(MemAlloc(size_t(count)));
}

PictureData* NewRecord(int32_t width, int32_t height) {
  auto* d = static_cast<PictureData*>(MemAlloc(sizeof(PictureData)));
  *d = {1, kPictureUnclassified, width, height, NewPixels(int64_t(width) * height), -1, nullptr};
  return d;
}

// Decompresses a stored picture in place; the bias of the program image
// leaves its count.
void EnsurePixels(PictureData* d) {
  if (d->state != kPictureCompressed) return;
  const uint8_t* block = d->pixels;
  int64_t count = int64_t(d->width) * d->height;
  uint8_t* pixels = NewPixels(count);
  std::memset(pixels, 0, size_t(count));
  DecompressImage(pixels, block + 4, ReadU32(block), int32_t(count), d->width);
  d->pixels = pixels;
  d->state = kPictureUnclassified;
  d->refCount -= kStoredBias;
}

}  // namespace

Picture::Picture() : d_(&emptyPicture) { ++d_->refCount; }

Picture& Picture::operator=(const Picture& other) {
  ++other.d_->refCount;
  Release();
  d_ = other.d_;
  return *this;
}

void Picture::Release() {
  int32_t left = --d_->refCount;
  if (left == 0) {
    if (d_->textureCache && ReleaseTextureCache) ReleaseTextureCache(d_);
    MemFree(d_->pixels);
    MemFree(d_);
  } else if (left == 1 && d_->textureSlot >= 0 && PictureLeftToTextures) {
    // The hook may drop the table's reference, which frees the record.
    PictureLeftToTextures(d_);
  }
}

bool Picture::IsEmpty() const { return d_ == &emptyPicture; }

Picture Picture::FromRecord(const uint8_t* record) {
  return FromBlock(int32_t(ReadU32(record)), int32_t(ReadU32(record + 4)), record + 8);
}

Picture Picture::FromBlock(int32_t width, int32_t height, const uint8_t* block) {
  // The program file reader checked the sizes (at most 32768) and the
  // block's length; a size of 0 is a picture declared without one.
  if (width < 1 || height < 1) return Picture();
  auto* d = static_cast<PictureData*>(MemAlloc(sizeof(PictureData)));
  *d = {kStoredBias + 1, kPictureCompressed, width, height, const_cast<uint8_t*>(block), -1, nullptr};
  return Picture(d);
}

Picture Picture::New(int32_t width, int32_t height) {
  return Picture(NewRecord(width < 1 ? 1 : width, height < 1 ? 1 : height));
}

const uint8_t* Picture::Pixels() const {
  EnsurePixels(d_);
  return d_->pixels;
}

uint8_t* Picture::MutablePixels() {
  EnsurePixels(d_);
  if (d_->refCount > 1) {
    PictureData* copy = NewRecord(d_->width, d_->height);
    std::memcpy(copy->pixels, d_->pixels, size_t(PixelCount()));
    Picture left(d_);  // lets go of the shared record as any holder does
    d_ = copy;
  } else {
    if (d_->textureCache && ReleaseTextureCache) ReleaseTextureCache(d_);
    d_->state = kPictureUnclassified;
  }
  return d_->pixels;
}

}  // namespace tobik
