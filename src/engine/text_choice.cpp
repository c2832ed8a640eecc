#include "engine/text_choice.h"

#include <string>

namespace tobik {

void ResetTextCursors(const ProgramImage& image, TextCursors& cursors) {
  for (int32_t& b : cursors.block) b = -1;
  for (size_t i = 0; i < image.textBlocks.size(); ++i) {
    int row = FindLanguageRow(image.textBlocks[i].language);
    if (row >= 0) cursors.block[row] = int32_t(i);
  }
  cursors.next = 0;
}

namespace {

// Length and bytes of record k of the row's block, or 0.
uint32_t RecordOf(const ProgramImage& image, const TextCursors& cursors, int row, uint32_t k, const uint8_t*& bytes) {
  if (row < 0 || cursors.block[row] < 0) return 0;
  const TextBlock& block = image.textBlocks[size_t(cursors.block[row])];
  if (k >= block.records.size()) return 0;
  const uint8_t* p = image.At(block.records[k]);
  bytes = p + 4;
  return ReadU32(p);
}

}  // namespace

Text ReadNextText(const ProgramImage& image, TextCursors& cursors) {
  uint32_t k = cursors.next++;
  const uint8_t* bytes = nullptr;
  uint32_t length = 0;
  const int preferred[3] = {Language.currentRow, Language.fallbackRow, kRowEnglish};
  for (int row : preferred)
    if ((length = RecordOf(image, cursors, row, k, bytes)) != 0) break;
  for (int row = 0; length == 0 && row < kLanguageRows; ++row) length = RecordOf(image, cursors, row, k, bytes);
  // A record of its own even when empty: the language switch finds every
  // program text by its number.
  Text text = Text::FromProgram(reinterpret_cast<const char*>(bytes), int32_t(length), int32_t(k));
  if (image.scrambled) {
    char* c = const_cast<char*>(text.Chars());
    for (uint32_t i = 0; i < length; ++i) c[i] = char(ScrambleByte(uint8_t(c[i])));
  }
  return text;
}

}  // namespace tobik
