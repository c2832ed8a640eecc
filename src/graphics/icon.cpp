#include "graphics/icon.h"

#include <cstring>

#include "base/memory.h"
#include "graphics/image_codec.h"
#include "platform/platform_images.h"
#include "program/program_image.h"

namespace tobik {

namespace {

constexpr int32_t kStoredBias = 1 << 30;

uint8_t emptyPixels[kIconPixels];
// Known to be fully transparent.
IconData emptyIcon = {1, kImageInvisible, 0, kPlatformArrowCursor, 0, emptyPixels};

IconData* NewRecord() {
  auto* d = static_cast<IconData*>(MemAlloc(sizeof(IconData)));
  *d = {1, kIconPresent, 0, 0, 0, static_cast<uint8_t*>(MemAlloc(kIconPixels))};
  return d;
}

// Decompresses a stored icon in place: its own pixels, and the bias of
// the program image gone from its count.
void EnsurePixels(IconData* d) {
  if (d->state != kIconCompressed) return;
  const uint8_t* block = d->pixels;
  auto* pixels = static_cast<uint8_t*>(MemAlloc(kIconPixels));
  std::memset(pixels, 0, kIconPixels);
  DecompressImage(pixels, block + 4, ReadU32(block), kIconPixels, kIconSide);
  d->pixels = pixels;
  d->state = kIconPresent;
  d->refCount -= kStoredBias;
}

}  // namespace

const uint8_t* EmptyIconPixels() { return emptyPixels; }

Icon::Icon() : d_(&emptyIcon) { ++d_->refCount; }

Icon& Icon::operator=(const Icon& other) {
  ++other.d_->refCount;  // first, so that self-assignment is safe
  Release();
  d_ = other.d_;
  return *this;
}

void Icon::Release() {
  if (--d_->refCount == 0) {
    if (d_->windowIcon) PlatformDestroyImage(d_->windowIcon);
    if (d_->cursor) PlatformDestroyImage(d_->cursor);
    MemFree(d_->pixels);
    MemFree(d_);
  }
}

bool Icon::IsEmpty() const { return d_ == &emptyIcon; }

Icon Icon::FromRecord(const uint8_t* record) {
  auto* d = static_cast<IconData*>(MemAlloc(sizeof(IconData)));
  // The program file reader checked the block's length against the file.
  *d = {kStoredBias + 1, kIconCompressed, 0, 0, 0, const_cast<uint8_t*>(record)};  // the bias and the holder returned
  return Icon(d);
}

Icon Icon::New() { return Icon(NewRecord()); }

const uint8_t* Icon::Pixels() const {
  EnsurePixels(d_);
  return d_->pixels;
}

uint8_t* Icon::MutablePixels() {
  EnsurePixels(d_);
  if (d_->refCount > 1) {
    IconData* copy = NewRecord();
    std::memcpy(copy->pixels, d_->pixels, kIconPixels);
    --d_->refCount;
    d_ = copy;
  } else {
    d_->state = kIconPresent;  // to be classified again
    // What was made from the old pixels would show them.
    if (d_->windowIcon) PlatformDestroyImage(d_->windowIcon);
    if (d_->cursor) PlatformDestroyImage(d_->cursor);
    d_->windowIcon = d_->cursor = 0;
  }
  return d_->pixels;
}

}  // namespace tobik
