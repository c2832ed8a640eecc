// The icon: 32 x 32 palette indices, bottom row first, in a shared,
// reference-counted record. Icons of the program file stay compressed in
// the program image until their pixels are first needed, and carry a
// count of 2^30 until then, so that they are never freed there.
#pragma once
#include <cstdint>

namespace tobik {

constexpr int32_t kIconSide = 32;
constexpr int32_t kIconPixels = kIconSide * kIconSide;

// An image's state: its transparency class once drawn (opaque, with
// transparent or shadow pixels, fully transparent), unclassified, or still
// compressed. Icons and pictures share the values.
enum : int32_t {
  kImageOpaque = 0,
  kImageSeeThrough = 1,
  kImageInvisible = 2,
  kIconPresent = 3,
  kIconCompressed = 4,
};

struct IconData {
  int32_t refCount;
  int32_t state;         // a transparency class, kIconPresent, or kIconCompressed
  int32_t windowIcon;    // platform image handle of its window icon, 0 until made
  int32_t cursor;        // platform image handle of its cursor, 0 until made
  int32_t reserved;
  uint8_t* pixels;       // 1024 indices, or the compressed block (u32 length, stream)
};

class Icon {
 public:
  Icon();
  Icon(const Icon& other) : d_(other.d_) { ++d_->refCount; }
  Icon& operator=(const Icon& other);
  ~Icon() { Release(); }

  // A stored icon of a PICTURE record, still compressed.
  static Icon FromRecord(const uint8_t* record);
  // A new icon whose pixels the caller fills completely.
  static Icon New();

  const void* Record() const { return d_; }
  bool IsEmpty() const;
  // The pixels, decompressed first when they are still in the program.
  const uint8_t* Pixels() const;
  // Pixels of a record of its own, to write every one of.
  uint8_t* MutablePixels();
  const IconData* Data() const { return d_; }
  // The record every holder shares, for what is made from it once and
  // kept there (window icon, cursor).
  IconData* Shared() const { return d_; }

 private:
  explicit Icon(IconData* adopted) : d_(adopted) {}
  void Release();
  IconData* d_;
};

// The pixels of the empty icon (all transparent).
const uint8_t* EmptyIconPixels();

// The platform's window icon and cursor of an icon, made on first demand
// and destroyed with the record. The empty icon's cursor is the arrow.
int32_t IconWindowHandle(const Icon& icon);
int32_t IconCursorHandle(const Icon& icon);

}  // namespace tobik
