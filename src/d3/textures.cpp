// Texture entries: one per picture used as a texture, holding the picture;
// the picture holds its converted image (a chain of 32-bit levels) made
// for the open driver's capabilities.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/memory.h"
#include "d3/driver3d.h"
#include "d3/surfaces.h"
#include "graphics/expanded_image.h"
#include "graphics/picture_resample.h"

namespace tobik {

// Users keep plain indices into this table, so entries are never moved to another index; a freed
// one is reused by AddTexture.
TextureTable Textures;

namespace {

// The largest first level made, whatever the driver allows: a picture of
// 32768 x 32768 would otherwise ask for gigabytes.
constexpr int64_t kMaxTextureTexels = int64_t(1) << 24;
// Pictures larger than this are thinned out before they are expanded.
constexpr int64_t kMaxExpandedPixels = int64_t(1) << 24;

// The picture holds its image as an untyped pointer, and this is the one place that casts it.
TextureImage* ImageOf(PictureData* d) { return static_cast<TextureImage*>(d->textureCache); }

// Frees the pixels before the record that points to them. Clearing the pointer lets
// EnsureImageRecord start anew.
void ForgetImage(PictureData* d) {
  TextureImage* image = ImageOf(d);
  if (!image) return;
  MemFree(image->pixels);
  MemFree(image);
  d->textureCache = nullptr;
}

// Makes a record without pixels, which TextureImageOf fills on first need. The scene's reduction
// at this moment stays with the picture, whatever the scene is set to later.
TextureImage* EnsureImageRecord(PictureData* d) {
  if (!d->textureCache) {
    auto* image = static_cast<TextureImage*>(MemAlloc(sizeof(TextureImage)));
    *image = TextureImage();
    image->reduction = Scene.reduction;
    d->textureCache = image;
  }
  return ImageOf(d);
}

// The driver goes first, while the entry still has its handles. The picture's slot is cleared
// before the entry lets go of the picture, because that may free the data holding the slot.
void FreeEntry(int32_t index) {
  TextureEntry& e = Textures.items[index];
  Driver.DropTexture(e);
  if (Textures.selected == index) Textures.selected = -1;
  e.refCount = 0;
  e.driverHandle[0] = e.driverHandle[1] = nullptr;
  e.picture.Shared()->textureSlot = -1;
  e.picture = Picture();  // may free the picture
}

// Only the table holds the picture now.
void PictureLeft(PictureData* d) {
  int32_t index = d->textureSlot;
  // A count of 1 is the table's own hold with no users left. The last test makes sure that the
  // slot still belongs to this picture.
  if (index >= 0 && index < Textures.count && Textures.items[index].refCount == 1 &&
      Textures.items[index].picture.Shared() == d)
    FreeEntry(index);
}

// The smallest power of two that is at least about three quarters of the size: 341 gives 256,
// while 342 already gives 512.
int32_t PowerOfTwoNear(int32_t size) {
  int32_t least = (3 * size + 2) / 4, p = 1;
  while (p < least) p *= 2;
  return p;
}

// Nearest pixels of a picture at most kMaxExpandedPixels large.
Picture Thinned(const Picture& picture) {
  int64_t w = picture.Width(), h = picture.Height();
  // The smallest whole step that brings the picture under the limit: 8192 x 8192 has 2^26 pixels,
  // and a step of 2 leaves 4096 x 4096, exactly 2^24.
  int64_t k = 1;
  while ((w / k) * (h / k) > kMaxExpandedPixels) ++k;
  if (k == 1) return picture;
  Picture small = Picture::New(int32_t(w / k), int32_t(h / k));
  const uint8_t* from = picture.Pixels();
  uint8_t* to = small.MutablePixels();
  for (int64_t r = 0; r < h / k; ++r)
    for (int64_t c = 0; c < w / k; ++c) to[r * (w / k) + c] = from[r * k * w + c * k];
  return small;
}

// Turns the rows upside down, so the level's first row is stored last. The fourth byte is inverted
// into the top byte: 0 becomes 255.
void StoreLevel(const ExpandedImage& level, uint32_t* out) {
  const uint8_t* p = level.bytes.data();
  for (int32_t row = 0; row < level.height; ++row) {
    uint32_t* to = out + size_t(level.height - 1 - row) * size_t(level.width);
    const uint8_t* from = p + size_t(row) * size_t(level.width) * kExpandedBytes;
    for (int32_t c = 0; c < level.width; ++c, from += kExpandedBytes)
      to[c] = uint32_t(255 - from[3]) << 24 | uint32_t(from[2]) << 16 | uint32_t(from[1]) << 8 | from[0];
  }
}

// All levels share one block, largest first, each half the size of the one before but at least 1 a
// side: 4 x 2, 2 x 1 and 1 x 1 take 8 + 2 + 1 = 11 texels in 3 levels.
void MakeImage(const Picture& picture, TextureImage& image, int32_t width, int32_t height) {
  int64_t total = 0;
  int32_t levels = 0;
  for (int32_t w = width, h = height;; w = std::max(1, w / 2), h = std::max(1, h / 2)) {
    total += int64_t(w) * h;
    ++levels;
    if (w == 1 && h == 1) break;
  }
  MemFree(image.pixels);
  image.pixels = static_cast<uint32_t*>(MemAlloc(sizeof(uint32_t) * size_t(total)));
  image.width = width, image.height = height, image.levels = levels;
  ExpandedImage level = ResampleImage(ExpandPicture(Thinned(picture)), width, height);
  uint32_t* out = image.pixels;
  for (int32_t i = 0; i < levels; ++i) {
    StoreLevel(level, out);
    out += size_t(level.width) * size_t(level.height);
    // Each level is made from the one before, so the full-size picture is expanded only once.
    if (i + 1 < levels) level = ResampleImage(level, std::max(1, level.width / 2), std::max(1, level.height / 2));
  }
}

}  // namespace

void RegisterTextureHooks() {
  ReleaseTextureCache = ForgetImage;
  PictureLeftToTextures = PictureLeft;
}

bool IsTexture(int32_t index) { return index >= 0 && index < Textures.count && Textures.items[index].refCount > 0; }

Picture TexturePicture(int32_t index) { return IsTexture(index) ? Textures.items[index].picture : Picture(); }

// Pictures that share their data share one entry, and each call adds a use that ReleaseTexture
// takes back. An empty picture gives -1.
int32_t AddTexture(const Picture& picture) {
  if (picture.IsEmpty()) return -1;
  PictureData* d = picture.Shared();
  if (IsTexture(d->textureSlot) && Textures.items[d->textureSlot].picture.Shared() == d) {
    ++Textures.items[d->textureSlot].refCount;
    return d->textureSlot;
  }
  int32_t index = 0;
  while (index < Textures.count && Textures.items[index].refCount > 0) ++index;
  if (index == Textures.count) {
    if (Textures.count == Textures.capacity) {
      Textures.capacity = Textures.capacity ? Textures.capacity * 2 : 64;
      Textures.items =
          static_cast<TextureEntry*>(MemRealloc(Textures.items, sizeof(TextureEntry) * size_t(Textures.capacity)));
    }
    // The grown memory is raw, and assigning a Picture needs a constructed one to assign to.
    // Reused entries already hold one.
    new (&Textures.items[index]) TextureEntry{0, Picture(), {nullptr, nullptr}};
    ++Textures.count;
  }
  TextureEntry& e = Textures.items[index];
  // One for the table and one for the caller.
  e.refCount = 2;
  e.picture = picture;
  e.driverHandle[0] = e.driverHandle[1] = nullptr;
  d->textureSlot = index;
  EnsureImageRecord(d);
  return index;
}

// When the last user leaves, the entry goes only if nobody else holds the picture. Otherwise it
// stays with a count of 1, so that adding the picture again finds its image ready; PictureLeft
// clears it later.
void ReleaseTexture(int32_t index) {
  if (!IsTexture(index)) return;
  TextureEntry& e = Textures.items[index];
  if (e.refCount-- == 2 && e.picture.Shared()->refCount == 1) FreeEntry(index);
}

const TextureImage* TextureImageOf(int32_t index) {
  if (!IsTexture(index)) return nullptr;
  const Picture& picture = Textures.items[index].picture;
  PictureData* d = picture.Shared();
  TextureImage& image = *EnsureImageRecord(d);
  // With a reduction of 0 an image once made serves every driver; otherwise it must have been
  // checked for the present one.
  if (image.pixels && (image.reduction == 0 || image.key == DriverKey)) return &image;
  double reduction = image.reduction > 0 ? image.reduction : Scene.reduction;
  auto reduced = [&](int32_t size) {
    double v = std::nearbyint(size / reduction);
    return v >= 1 ? int32_t(std::min(v, 32768.0)) : 1;
  };
  int32_t w = reduced(picture.Width()), h = reduced(picture.Height());
  // The mean of both sides, as 300 x 200 becomes 250 x 250. Reduction, square, power of two and
  // the driver's limits follow in this order, each working on the result of the last.
  if (Caps.square) w = h = (w + h + 1) / 2;
  if (Caps.powerOfTwo) w = PowerOfTwoNear(w), h = PowerOfTwoNear(h);
  // The inner max keeps the upper bound at 1 or more, since std::clamp is undefined when its
  // bounds are reversed.
  w = std::clamp(w, 1, std::max(1, Caps.maxTextureWidth));
  h = std::clamp(h, 1, std::max(1, Caps.maxTextureHeight));
  while (int64_t(w) * h > kMaxTextureTexels) (w >= h ? w : h) = std::max(1, (w >= h ? w : h) / 2);
  // An image made for another driver is made again only for a smaller size.
  if (image.pixels && w >= image.width && h >= image.height) {
    image.key = DriverKey;
    return &image;
  }
  MakeImage(picture, image, w, h);
  image.key = DriverKey;
  return &image;
}

// The image is made before the driver is given the entry. Choosing the selected texture again only
// switches texturing back on; an index that is no texture switches it off but leaves the
// selection, so coming back is cheap.
bool SelectTexture(int32_t index) {
  if (IsTexture(index)) {
    TextureImageOf(index);
    if (Textures.selected == index) {
      if (!Textures.enabled) Driver.EnableTexture();
      Textures.enabled = true;
      return true;
    }
    bool done = Driver.SetTexture(Textures.items[index]);
    Textures.selected = index;
    Textures.enabled = true;
    return done;
  }
  if (Textures.enabled) {
    Driver.DisableTexture();
    Textures.enabled = false;
  }
  return false;
}

// Only the driver's side is dropped: entries, pictures and converted images stay. With the
// selection at -1, the next SelectTexture hands its texture to the driver again.
void ReleaseTextures() {
  Driver.DisableTexture();
  for (int32_t i = 0; i < Textures.count; ++i)
    if (Textures.items[i].refCount > 0) Driver.DropTexture(Textures.items[i]);
  Textures.selected = -1;
  Textures.enabled = false;
}

}  // namespace tobik
