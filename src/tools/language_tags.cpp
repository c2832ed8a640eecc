// Language tags of the text form: the rows of the language table, and
// "neutral" for the language-neutral block.
#include <cstdlib>

#include "base/languages.h"
#include "tools/program_text.h"

namespace tobik {

const char* LanguageTagOf(uint32_t id) {
  if (id == 0) return "neutral";
  int row = FindLanguageRow(id);
  return row < 0 ? "" : LanguageTable[row].tag;
}

bool LanguageIdOfTag(std::string_view tag, uint32_t& id) {
  if (tag == "neutral") {
    id = 0;
    return true;
  }
  for (const LanguageRow& row : LanguageTable)
    if (tag == row.tag) {
      id = row.languageId;
      return true;
    }
  if (tag.empty() || tag.size() > 9) return false;
  uint32_t v = 0;
  for (char c : tag) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + uint32_t(c - '0');
  }
  id = v;
  return true;
}

}  // namespace tobik
