/*
 * Keeps images in a table of parallel vectors that grow together and never shrink, so live handles
 * keep their numbers.
 */
#include "platform/platform_images.h"

#include <cstddef>
#include <utility>

namespace tobik {

namespace {

// Slot i holds handle i + 1; freed slots are reused.
std::vector<PlatformImage> images;
std::vector<bool> used;
std::vector<size_t> freeSlots;

}  // namespace

int32_t PlatformCreateImage(PlatformImage image) {
  size_t slot = used.size();
  // The slot freed last goes first: destroying handles 2, then 3 makes the next image 3.
  if (!freeSlots.empty()) {
    slot = freeSlots.back();
    freeSlots.pop_back();
  } else {
    images.emplace_back();
    used.push_back(false);
  }
  images[slot] = std::move(image);
  used[slot] = true;
  return int32_t(slot + 1);
}

const PlatformImage* PlatformImageOf(int32_t handle) {
  if (handle < 1 || size_t(handle) > used.size() || !used[size_t(handle - 1)]) return nullptr;
  // Valid only until a later create, which may move the elements.
  return &images[size_t(handle - 1)];
}

void PlatformDestroyImage(int32_t handle) {
  // Stops a repeated destroy from listing a slot twice.
  if (!PlatformImageOf(handle)) return;
  images[size_t(handle - 1)] = PlatformImage();
  used[size_t(handle - 1)] = false;
  freeSlots.push_back(size_t(handle - 1));
}

}  // namespace tobik
