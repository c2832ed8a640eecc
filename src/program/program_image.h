// The program file as the runtime reads it: header, section table and the
// framing of every record, all checked against the file's size.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "base/byte_order.h"
#include "program/prog_item.h"

namespace tobik {

struct SectionInfo {
  uint32_t offset = 0;  // from the start of the file
  uint32_t size = 0;
  uint32_t count = 0;
  char name[9] = {};
  uint32_t extra[4] = {};
};

struct TextBlock {
  uint32_t language = 0;
  uint32_t codePage = 0;
  std::vector<uint32_t> records;  // file offset of each record's length word
};

struct ProgramImage {
  const uint8_t* start = nullptr;
  uint32_t size = 0;
  bool scrambled = false;
  uint32_t headerSize = 0;
  SectionInfo sections[kSectionCount];
  std::vector<ProgItem> trees[3];  // GLOBAL, LOCAL, PROGRAM
  std::vector<TextBlock> textBlocks;
  // File offset of every record of the variable-length sections (the record
  // start, before its byte count), indexed by section.
  std::vector<uint32_t> records[kSectionCount];

  const std::vector<ProgItem>& Tree(int section) const { return trees[section - kSecGlobal]; }
  uint32_t Count(int section) const { return sections[section].count; }
  const uint8_t* At(uint32_t offset) const { return start + offset; }
};

// What went wrong with a file, and where.
struct ProgramError {
  std::string message;
  explicit operator bool() const { return !message.empty(); }
};

// Checks the whole file and fills `image`. The bytes must outlive the image.
// On failure returns false and a one-line description in `error`.
bool OpenProgramImage(const uint8_t* data, size_t size, ProgramImage& image, ProgramError& error);

// The largest side of a stored picture (and of any picture made).
constexpr uint32_t kMaxStoredPictureSide = 32768;
double ReadF64(const uint8_t* p);

}  // namespace tobik
