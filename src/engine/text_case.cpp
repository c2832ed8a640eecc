#include "engine/text_case.h"

#include <clocale>
#include <cstring>
#include <cwctype>
#include <locale.h>
#include <map>
#include <string>

#include "base/codepage.h"
#include "base/languages.h"
#include "engine/text.h"
#include "platform/platform_collation.h"

namespace tobik {

namespace {

struct CaseTables {
  uint8_t upper[256];
  uint8_t lower[256];
};

// The ctype of a Unicode locale; C.UTF-8 is there on every glibc system.
locale_t UnicodeLocale() {
  static locale_t loc = [] {
    locale_t l = newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr);
    return l ? l : newlocale(LC_CTYPE_MASK, "C", nullptr);
  }();
  return loc;
}

const CaseTables& TablesOf(uint32_t codePage) {
  static std::map<uint32_t, CaseTables> cache;
  auto it = cache.find(codePage);
  if (it != cache.end()) return it->second;
  CaseTables& t = cache[codePage];
  for (int b = 0; b < 256; ++b) {
    t.upper[b] = t.lower[b] = uint8_t(b);
    if (b == 0) continue;
    std::u16string wide;
    CodePageToWide(std::string(1, char(b)), codePage, wide);
    if (wide.size() != 1 || wide[0] == 0xFFFD) continue;
    for (int dir = 0; dir < 2; ++dir) {
      wint_t mapped = dir == 0 ? towupper_l(wide[0], UnicodeLocale()) : towlower_l(wide[0], UnicodeLocale());
      if (mapped == wide[0] || mapped > 0xFFFF) continue;
      char16_t unit = char16_t(mapped);
      std::string back;
      WideToCodePage(&unit, 1, codePage, back);
      if (back.size() == 1 && back[0] != '?') (dir == 0 ? t.upper : t.lower)[b] = uint8_t(back[0]);
    }
  }
  return t;
}

// The text as UTF-16, up to its first zero (collation reads C strings).
std::u16string CollationUnits(const Text& t) {
  std::u16string wide;
  CodePageToWide(t.View(), Language.currentCodePage, wide);
  size_t zero = wide.find(u'\0');
  if (zero != std::u16string::npos) wide.resize(zero);
  return wide;
}

}  // namespace

const uint8_t* UpperTable(uint32_t codePage) { return TablesOf(codePage).upper; }
const uint8_t* LowerTable(uint32_t codePage) { return TablesOf(codePage).lower; }

int CollateTexts(const Text& a, const Text& b) {
  std::u16string wa = CollationUnits(a), wb = CollationUnits(b);
  // The collation of the current language, the same on every machine (the
  // system's depends on the locales installed).
  int order;
  if (PlatformCollate(LanguageTable[Language.currentRow].tag, wa.data(), wa.size(), wb.data(), wb.size(), order))
    return order;
  return wa.compare(wb);
}

}  // namespace tobik
