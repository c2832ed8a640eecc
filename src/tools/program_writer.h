// Writes program files.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "program/prog_item.h"

namespace tobik {

struct ProgramWriter {
  bool scrambled = false;
  std::vector<uint32_t> blockLanguages{9};      // TEXT blocks in order
  std::vector<std::vector<std::string>> texts;  // texts[k][block], bytes in the block's code page
  std::vector<ProgItem> trees[3];               // GLOBAL, LOCAL, PROGRAM
  std::vector<double> reals;
  std::vector<uint8_t> bools;
  std::vector<std::string> imports;
  std::vector<std::vector<uint8_t>> media[6];   // records of PICTURE ... MUSIC, as stored

  std::vector<uint8_t> Write() const;
};

// The code page of a TEXT block's language (1252 for the neutral block and
// unknown ids).
uint32_t CodePageOfLanguage(uint32_t languageId);

}  // namespace tobik
