/*
 * Converts between plain text in a code page and the paragraph record, and holds the code page
 * rules the RTF code shares. Plain text passes through UTF-8 in both directions. For single-byte
 * code pages, tables built on first use and kept from then on answer lookups from byte to
 * character and back.
 */
#include "ui/rich_text.h"

#include <array>
#include <map>
#include <memory>
#include <unordered_map>

#include "base/codepage.h"
#include "ui/rich_text_bytes.h"

namespace tobik {

bool IsRtfText(std::string_view text) {
  static constexpr std::string_view kStart = "{\\rtf";
  if (text.size() < kStart.size()) return false;
  for (size_t i = 0; i < kStart.size(); ++i) {
    char c = text[i];
    // Lowered by hand for A to Z only, so the result does not depend on the locale.
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    if (c != kStart[i]) return false;
  }
  return true;
}

bool IsKnownCodePage(uint32_t codePage) {
  switch (codePage) {
    case 437: case 850: case 852: case 866: case 874:
    case 932: case 936: case 949: case 950:
      return true;
    default:
      return codePage >= 1250 && codePage <= 1258;
  }
}

bool IsSingleByteCodePage(uint32_t codePage) {
  return IsKnownCodePage(codePage) && codePage != 932 && codePage != 936 && codePage != 949 && codePage != 950;
}

uint32_t CodePageOfCharset(int32_t charset) {
  switch (charset) {
    case 0: return 1252;
    case 128: return 932;
    case 129: return 949;
    case 134: return 936;
    case 136: return 950;
    case 161: return 1253;
    case 162: return 1254;
    case 163: return 1258;
    case 177: return 1255;
    case 178: return 1256;
    case 186: return 1257;
    case 204: return 1251;
    case 222: return 874;
    case 238: return 1250;
    case 255: return 437;
    default: return 0;  // 1 default, 2 symbol, 77 Macintosh and the rest: the document's
  }
}

uint32_t RunCodePage(const RichText& text, int32_t font) {
  if (font >= 0 && size_t(font) < text.fonts.size()) {
    // A font of charset 238 gives 1250 whatever the document says; charset 1 gives 0 and falls
    // through to the document's code page, or to 1252 when that is unknown.
    uint32_t cp = CodePageOfCharset(text.fonts[font].charset);
    if (cp) return cp;
  }
  return IsKnownCodePage(text.codePage) ? text.codePage : 1252;
}

namespace {

struct SingleByteTables {
  std::array<std::string, 256> utf8;
  std::unordered_map<char32_t, uint8_t> bytes;
};

const SingleByteTables& TablesOf(uint32_t codePage) {
  static std::map<uint32_t, std::unique_ptr<SingleByteTables>> cache;
  // The tables sit behind pointers and are not removed, so the references SingleByteUtf8 returns
  // stay valid as more code pages are added.
  std::unique_ptr<SingleByteTables>& t = cache[codePage];
  if (!t) {
    t = std::make_unique<SingleByteTables>();
    for (int b = 0; b < 256; ++b) {
      std::string one(1, char(b));
      t->utf8[b] = b < 0x80 ? one : ToUtf8(one, codePage);
      std::u32string cs = DecodeUtf8(t->utf8[b]);
      // Undefined bytes and bytes of more than one character have no way back.
      if (cs.size() == 1 && cs[0] != 0xFFFD) t->bytes.emplace(cs[0], uint8_t(b));
    }
  }
  return *t;
}

}  // namespace

const std::string& SingleByteUtf8(uint32_t codePage, uint8_t b) { return TablesOf(codePage).utf8[b]; }

int32_t SingleByteOf(uint32_t codePage, char32_t c) {
  const SingleByteTables& t = TablesOf(codePage);
  auto it = t.bytes.find(c);
  return it == t.bytes.end() ? -1 : it->second;
}

std::string RichTextUtf8(const RichText& text) {
  std::string out;
  for (size_t p = 0; p < text.paragraphs.size(); ++p) {
    // The break goes between paragraphs only: "a" followed by an empty paragraph gives "a" CR LF.
    if (p) out += "\r\n";
    for (const RichRun& run : text.paragraphs[p].runs) out += run.text;
  }
  return out;
}

std::string RichTextPlain(const RichText& text, uint32_t codePage) {
  std::string out;
  FromUtf8Lossy(RichTextUtf8(text), codePage, out);
  return out;
}

RichText RichTextFromPlain(std::string_view bytes, uint32_t codePage) {
  RichText out;
  out.codePage = IsKnownCodePage(codePage) ? codePage : 1252;
  std::string utf8 = ToUtf8(bytes, out.codePage);
  std::string line;
  auto endLine = [&](bool more) {
    // An empty line adds no run, as the record allows no empty run texts.
    if (!line.empty()) out.paragraphs.back().runs.push_back(RichRun{.text = line});
    line.clear();
    if (more) out.paragraphs.emplace_back();
  };
  for (size_t i = 0; i < utf8.size(); ++i) {
    char c = utf8[i];
    // Scanning the UTF-8 bytes is enough, since bytes of longer characters are all 0x80 or above.
    // "a", CR LF, LF, "b" gives three paragraphs, the middle one empty.
    if (c == '\r' || c == '\n') {
      if (c == '\r' && i + 1 < utf8.size() && utf8[i + 1] == '\n') ++i;
      endLine(true);
    } else if (c != '\0') {
      line += c;
    }
  }
  // The last line has no break of its own; after a closing line break this leaves an empty last
  // paragraph.
  endLine(false);
  return out;
}

}  // namespace tobik
