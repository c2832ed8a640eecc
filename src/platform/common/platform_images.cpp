#include "platform/platform_images.h"

#include <cstddef>
#include <utility>

namespace tobik {

namespace {

// Slot i holds handle i + 1; freed slots are reused. Never destroyed:
// values held by global tables release their images during exit, after
// any table of ours would be gone.
struct ImageTable {
  std::vector<PlatformImage> images;
  std::vector<bool> used;
  std::vector<size_t> freeSlots;
};
ImageTable& Table() {
  static ImageTable* table = new ImageTable;
  return *table;
}

}  // namespace

int32_t PlatformCreateImage(PlatformImage image) {
  auto& [images, used, freeSlots] = Table();
  size_t slot = used.size();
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
  auto& [images, used, freeSlots] = Table();
  if (handle < 1 || size_t(handle) > used.size() || !used[size_t(handle - 1)]) return nullptr;
  return &images[size_t(handle - 1)];
}

void PlatformDestroyImage(int32_t handle) {
  if (!PlatformImageOf(handle)) return;
  auto& [images, used, freeSlots] = Table();
  images[size_t(handle - 1)] = PlatformImage();
  used[size_t(handle - 1)] = false;
  freeSlots.push_back(size_t(handle - 1));
}

}  // namespace tobik
