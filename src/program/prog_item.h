// Records and section numbers of the program file.
#pragma once
#include <cstdint>

namespace tobik {

// Sections are found by position, never by name.
enum SectionIndex : int {
  kSecImport = 0,
  kSecClass = 1,
  kSecGlobal = 2,
  kSecLocal = 3,
  kSecProgram = 4,
  kSecStruc = 5,
  kSecReal = 6,
  kSecText = 7,
  kSecBool = 8,
  kSecPicture = 9,
  kSecMap = 10,
  kSecBackgrnd = 11,
  kSecSprite = 12,
  kSecSound = 13,
  kSecMusic = 14,
  kSecPalette = 15,
  kSectionCount = 16,
};

extern const char* const kSectionNames[kSectionCount];

constexpr uint32_t kFlagHasChildren = 0x01;
constexpr uint32_t kFlagHasNext = 0x02;
constexpr uint32_t kFlagsOff = 0x90;  // either bit switches the item and its subtree off

constexpr uint32_t kProgramMinSize = 500;
constexpr uint32_t kHeaderSize = 16 + 32 * kSectionCount;
constexpr uint32_t kPaletteColours = 224;

// One element-tree record, exactly as stored (little-endian, 32 bytes).
struct ProgItem {
  uint32_t flags = 0;
  int32_t refSection = 0;
  int32_t refIndex = 0;
  int32_t dataSection = -1;
  int32_t dataIndex = -1;
  int32_t icon = -1;
  int32_t name = -1;
  int32_t elementId = 0;

  bool HasChildren() const { return flags & kFlagHasChildren; }
  bool HasNext() const { return flags & kFlagHasNext; }
  bool IsOff() const { return flags & kFlagsOff; }
};
static_assert(sizeof(ProgItem) == 32, "ProgItem is the stored record");

// Texts of "REL" files are stored as kScrambleKey - byte (mod 256); the same
// operation undoes it.
constexpr uint8_t kScrambleKey = 0xA5;
inline uint8_t ScrambleByte(uint8_t b) { return static_cast<uint8_t>(kScrambleKey - b); }

}  // namespace tobik
