/*
 * Turns a number constant of the item tree into text and then into a double. The characters come
 * from the digit elements in its subtree, or from the name text when there are none, and
 * ParseNumber reads both by the same rules.
 */
#include "engine/number_constant.h"
#include "engine/element_ids.h"

#include "engine/number_text.h"
#include "engine/value_tables.h"

namespace tobik {

namespace {

char DigitChar(int32_t id) {
  if (id == kDigitMinus) return '-';
  if (id >= kDigit0 && id <= kDigit9) return char('0' + id - kDigit0);
  if (id == kDigitPoint) return '.';
  if (id == kDigitE) return 'E';
  return 0;
}

}  // namespace

bool NumberConstantText(const std::vector<ProgItem>& tree, const std::vector<ItemInfo>& info, int32_t index,
                        std::string& text) {
  text.clear();
  const ProgItem& item = tree[size_t(index)];
  // A digit element on its own stands for its character.
  if (char c = DigitChar(item.elementId)) text += c;
  // The subtree size counts the item itself, so this is one past its last descendant. The walk
  // also reaches nested digits, and an off child is skipped with all below it.
  int32_t end = index + info[size_t(index)].subtreeSize;
  for (int32_t d = index + 1; d < end;) {
    const ProgItem& child = tree[size_t(d)];
    if (child.IsOff()) {
      d += info[size_t(d)].subtreeSize;
      continue;
    }
    if (char c = DigitChar(child.elementId)) text += c;
    ++d;
  }
  // Name -1 means no text: the string stays empty and ParseNumber gives 0.
  if (text.empty() && item.name != -1) {
    if (item.name < 0 || item.name >= Values.texts.Count()) return false;
    text = std::string(Values.texts[item.name].View());
  }
  if (text == "-") text = "-1";
  return true;
}

bool NumberConstantValue(const std::vector<ProgItem>& tree, const std::vector<ItemInfo>& info, int32_t index,
                         double& value) {
  std::string text;
  if (!NumberConstantText(tree, info, index, text)) return false;
  value = ParseNumber(text);
  return true;
}

}  // namespace tobik
