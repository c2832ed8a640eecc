// Find in the text of a rich-text control, as its find dialog and F3 do.
#include <array>
#include <cwctype>
#include <locale.h>
#include <map>

#include "base/codepage.h"
#include "engine/text_case.h"
#include "ui/rich_text.h"
#include "ui/rich_text_bytes.h"

namespace tobik {

namespace {

// Which bytes of a code page belong to words: letters, digits and '_';
// in the double-byte code pages every byte from 0x80 on.
const std::array<bool, 256>& WordBytes(uint32_t codePage) {
  static std::map<uint32_t, std::array<bool, 256>> cache;
  auto it = cache.find(codePage);
  if (it != cache.end()) return it->second;
  // Made once and kept, so that classification follows Unicode rather than the process locale;
  // without C.UTF-8 the plain C locale serves.
  static locale_t unicode = [] {
    locale_t l = newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr);
    return l ? l : newlocale(LC_CTYPE_MASK, "C", nullptr);
  }();
  std::array<bool, 256>& t = cache[codePage];
  bool single = IsSingleByteCodePage(codePage);
  for (int b = 0; b < 256; ++b) {
    if (b < 0x80) {
      t[b] = (b >= '0' && b <= '9') || (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || b == '_';
    } else if (!single) {
      t[b] = true;
    } else {
      std::u32string c = DecodeUtf8(SingleByteUtf8(codePage, uint8_t(b)));
      // A byte that is undefined or decodes to several characters does not count as part of a
      // word.
      t[b] = c.size() == 1 && c[0] != 0xFFFD && iswalnum_l(wint_t(c[0]), unicode);
    }
  }
  return t;
}

}  // namespace

int64_t FindInPlainText(std::string_view text, std::string_view what, int64_t from, bool matchCase,
                        bool wholeWord, uint32_t codePage) {
  if (what.empty() || what.size() > text.size()) return -1;
  // Done before both tables are fetched, so that case and word rules come from the same code page.
  if (!IsKnownCodePage(codePage)) codePage = 1252;
  const uint8_t* lower = LowerTable(codePage);
  const std::array<bool, 256>& word = WordBytes(codePage);
  auto same = [&](uint8_t a, uint8_t b) { return a == b || (!matchCase && lower[a] == lower[b]); };
  // A negative start searches from the beginning; one past the last possible match skips the loop
  // and gives -1.
  size_t start = size_t(std::max<int64_t>(from, 0));
  for (size_t i = start; i + what.size() <= text.size(); ++i) {
    size_t k = 0;
    while (k < what.size() && same(uint8_t(text[i + k]), uint8_t(what[k]))) ++k;
    if (k < what.size()) continue;
    if (wholeWord) {
      size_t end = i + what.size();
      // An edge is refused only when the bytes on both sides of it are word bytes. Whole word
      // "cat" in "concat cat" fails at 3, where "n" precedes it, and is found at 7.
      if (i > 0 && word[uint8_t(text[i - 1])] && word[uint8_t(text[i])]) continue;
      if (end < text.size() && word[uint8_t(text[end])] && word[uint8_t(text[end - 1])]) continue;
    }
    // The result is a byte offset into the text, not a count of characters.
    return int64_t(i);
  }
  return -1;
}

}  // namespace tobik
