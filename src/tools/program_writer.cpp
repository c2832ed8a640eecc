/*
 * Turns the tables gathered in a ProgramWriter into the bytes of a program file. Each section is
 * first built in a buffer of its own, with a record count and four extra words, because the table
 * in front of the data states the sizes. The table and the buffers then go out in the same section
 * order. Write changes nothing in the writer, so the tables must be complete before it is called.
 */
#include "base/byte_order.h"
#include "tools/program_writer.h"

#include <cstring>

#include "base/languages.h"
#include "graphics/palette.h"

namespace tobik {


uint32_t CodePageOfLanguage(uint32_t languageId) {
  int row = FindLanguageRow(languageId);
  return row < 0 ? 1252 : LanguageTable[row].codePage;
}

std::vector<uint8_t> ProgramWriter::Write() const {
  std::vector<uint8_t> data[kSectionCount];
  uint32_t counts[kSectionCount] = {};
  uint32_t extra[kSectionCount][4] = {};

  for (const std::string& name : imports) {
    data[kSecImport].push_back(uint8_t(name.size()));
    data[kSecImport].insert(data[kSecImport].end(), name.begin(), name.end());
  }
  counts[kSecImport] = uint32_t(imports.size());

  for (int t = 0; t < 3; ++t) {
    for (const ProgItem& it : trees[t]) {
      uint32_t words[8] = {it.flags,           uint32_t(it.refSection), uint32_t(it.refIndex),
                           uint32_t(it.dataSection), uint32_t(it.dataIndex), uint32_t(it.icon),
                           uint32_t(it.name),  uint32_t(it.elementId)};
      for (uint32_t w : words) PutLe32(data[kSecGlobal + t], w);
    }
    counts[kSecGlobal + t] = uint32_t(trees[t].size());
  }

  // The bit pattern goes out low word first: 1.0, which is 0x3FF0000000000000, becomes the words
  // 0x00000000 and 0x3FF00000.
  for (double d : reals) {
    uint64_t bits;
    std::memcpy(&bits, &d, 8);
    PutLe32(data[kSecReal], uint32_t(bits));
    PutLe32(data[kSecReal], uint32_t(bits >> 32));
  }
  counts[kSecReal] = uint32_t(reals.size());

  for (size_t b = 0; b < blockLanguages.size(); ++b) {
    auto& out = data[kSecText];
    PutLe32(out, blockLanguages[b]);
    PutLe32(out, CodePageOfLanguage(blockLanguages[b]));
    for (const auto& variants : texts) {
      const std::string empty;
      // A text without a variant for this block still gets a record, of length 0, so text k has
      // the same position in each block.
      const std::string& s = b < variants.size() ? variants[b] : empty;
      PutLe32(out, uint32_t(s.size()));
      for (char c : s) out.push_back(scrambled ? ScrambleByte(uint8_t(c)) : uint8_t(c));
    }
  }
  // This counts the texts of one block, not the records of all blocks together.
  counts[kSecText] = uint32_t(texts.size());
  extra[kSecText][1] = uint32_t(blockLanguages.size());

  data[kSecBool] = bools;
  counts[kSecBool] = uint32_t(bools.size());

  for (int m = 0; m < 6; ++m) {
    for (const auto& record : media[m]) data[kSecPicture + m].insert(data[kSecPicture + m].end(), record.begin(), record.end());
    counts[kSecPicture + m] = uint32_t(media[m].size());
  }

  BuildStandardPalette();
  for (int i = 0; i < kLogicalColours; ++i) {
    const Rgb& c = StandardPalette[i];
    data[kSecPalette].insert(data[kSecPalette].end(), {c.b, c.g, c.r, 0});
  }
  counts[kSecPalette] = kLogicalColours;

  size_t total = kHeaderSize;
  for (const auto& d : data) total += d.size();
  // A short file is filled up with zero bytes here while the section's count stays 0. The table
  // below states the padded size, so this has to come first.
  if (total < kProgramMinSize) data[kSecClass].resize(kProgramMinSize - total, 0);

  std::vector<uint8_t> out;
  out.insert(out.end(), {uint8_t(scrambled ? 'R' : 'T'), uint8_t(scrambled ? 'E' : 'O'), uint8_t(scrambled ? 'L' : 'B'), 1});
  PutLe32(out, 0);
  PutLe32(out, kHeaderSize);
  PutLe32(out, kSectionCount);
  for (int s = 0; s < kSectionCount; ++s) {
    PutLe32(out, uint32_t(data[s].size()));
    PutLe32(out, counts[s]);
    char name[8];
    // Names are filled up with spaces and have no terminator, so 8 characters are the limit.
    std::memset(name, ' ', 8);
    std::memcpy(name, kSectionNames[s], std::strlen(kSectionNames[s]));
    out.insert(out.end(), name, name + 8);
    for (uint32_t w : extra[s]) PutLe32(out, w);
  }
  for (const auto& d : data) out.insert(out.end(), d.begin(), d.end());
  return out;
}

}  // namespace tobik
