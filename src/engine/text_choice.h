// Picking each program text in the current language from the TEXT blocks.
#pragma once
#include <cstdint>

#include "base/languages.h"
#include "engine/text.h"
#include "program/program_image.h"

namespace tobik {

struct TextCursors {
  int32_t block[kLanguageRows];  // text block of each language row, -1 for none
  uint32_t next = 0;             // number of the next text
};

// Points every row at its language's block; of two blocks for the same
// language the later one wins. Blocks of unknown languages are skipped.
void ResetTextCursors(const ProgramImage& image, TextCursors& cursors);

// Text number `cursors.next` in the current language (then its fallback,
// English, and every row in table order); advances to the next number.
Text ReadNextText(const ProgramImage& image, TextCursors& cursors);

}  // namespace tobik
