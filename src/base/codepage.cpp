/*
 * Converts text between code pages, UTF-8 and UTF-16 by way of iconv. Convert does the work for
 * the public functions and either fails on bad input or puts a replacement in its place, depending
 * on whether the caller gives one. File names in single-byte code pages go through a table of 128
 * characters instead, built with Convert on first use and searched backwards for the return trip.
 */
#include "base/codepage.h"

#include <iconv.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <map>

namespace tobik {

namespace {

std::string IconvName(uint32_t codePage) { return "CP" + std::to_string(codePage); }

// Converts one character at a time so that undefined bytes can be replaced.
// `replacement` (its bytes in the target encoding) stands in for input
// that does not convert; without one the conversion fails.
bool Convert(const char* to, const char* from, std::string_view in, std::string& out,
             std::string_view replacement) {
  bool replace = !replacement.empty();
  iconv_t cd = iconv_open(to, from);
  // For a code page iconv does not know, callers with a replacement get their bytes back
  // unchanged; the others get a failure.
  if (cd == (iconv_t)-1) {
    if (!replace) return false;
    out.assign(in);
    return true;
  }
  out.clear();
  char* src = const_cast<char*>(in.data());
  size_t srcLeft = in.size();
  char buf[256];
  bool ok = true;
  while (srcLeft > 0) {
    char* dst = buf;
    size_t dstLeft = sizeof buf;
    size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    out.append(buf, dst - buf);
    // E2BIG only means that buf is full, so the loop goes on: 600 bytes of output take rounds of
    // 256, 256 and 88. On other errors src stands at the offending byte, which is skipped alone.
    if (r == (size_t)-1 && errno != E2BIG) {
      if (!replace) { ok = false; break; }
      out.append(replacement);
      ++src;
      --srcLeft;
    }
  }
  iconv_close(cd);
  return ok;
}

}  // namespace

std::string ToUtf8(std::string_view bytes, uint32_t codePage) {
  bool ascii = true;
  for (unsigned char c : bytes) ascii &= c < 0x80;
  if (ascii) return std::string(bytes);
  std::string out;
  Convert("UTF-8", IconvName(codePage).c_str(), bytes, out, "\xEF\xBF\xBD");
  return out;
}

void FromUtf8Lossy(std::string_view utf8, uint32_t codePage, std::string& out) {
  // The whole text is tried first, since the loop below opens a converter for each non-ASCII
  // character.
  if (FromUtf8(utf8, codePage, out)) return;
  // Character by character: each UTF-8 sequence either converts or becomes '?'.
  out.clear();
  for (size_t i = 0; i < utf8.size();) {
    // The limit keeps a sequence cut off at the end of the text within it.
    size_t n = std::min(Utf8SequenceLength(uint8_t(utf8[i])), utf8.size() - i);
    std::string one;
    if (FromUtf8(utf8.substr(i, n), codePage, one)) out += one;
    else out += '?';
    i += n;
  }
}

// Without a replacement Convert stops at the first bad character, so after false `out` may hold
// the part before it.
bool FromUtf8(std::string_view utf8, uint32_t codePage, std::string& out) {
  bool ascii = true;
  for (unsigned char c : utf8) ascii &= c < 0x80;
  if (ascii) {
    out.assign(utf8);
    return true;
  }
  return Convert(IconvName(codePage).c_str(), "UTF-8", utf8, out, {});
}

std::u32string DecodeUtf8(std::string_view utf8) {
  std::u32string out;
  for (size_t i = 0; i < utf8.size();) {
    uint8_t lead = uint8_t(utf8[i]);
    size_t n = Utf8SequenceLength(lead);
    if (n == 1 || i + n > utf8.size()) {
      out += char32_t(lead);
      ++i;
      continue;
    }
    // The shift leaves the lead byte's payload bits. For E2 82 AC, n is 3 and the mask 0x0F: 2,
    // then 0x82, then 0x20AC.
    char32_t cp = lead & (0x7F >> n);
    for (size_t k = 1; k < n; ++k) cp = cp << 6 | (uint8_t(utf8[i + k]) & 0x3F);
    out += cp;
    i += n;
  }
  return out;
}

void CodePageToWide(std::string_view bytes, uint32_t codePage, std::u16string& out) {
  out.clear();
  std::string utf16;
  // The replacement is U+FFFD in little-endian order, matching the target encoding.
  Convert("UTF-16LE", IconvName(codePage).c_str(), bytes, utf16, std::string_view("\xFD\xFF", 2));
  for (size_t i = 0; i + 1 < utf16.size(); i += 2) out += char16_t(uint8_t(utf16[i]) | uint8_t(utf16[i + 1]) << 8);
}

void WideToCodePage(const char16_t* units, size_t count, uint32_t codePage, std::string& out) {
  out.clear();
  for (size_t i = 0; i < count; ++i) {
    // Each unit is converted alone, so one failure costs one '?'; a surrogate pair gives two. The
    // bytes are used as they lie in memory, which is UTF-16LE only on a little-endian machine.
    std::string in(reinterpret_cast<const char*>(units + i), 2), one;
    if (Convert(IconvName(codePage).c_str(), "UTF-16LE", in, one, {})) out += one;
    else out += '?';
  }
}

std::string EncodeUtf8(char32_t c) {
  std::string out;
  if (c < 0x80) {
    out += char(c);
  } else if (c < 0x800) {
    out += char(0xC0 | c >> 6);
    out += char(0x80 | (c & 63));
  } else if (c < 0x10000) {
    // Surrogates are not characters, so they give an empty string, as do values from 0x110000 up.
    if (c >= 0xD800 && c < 0xE000) return out;
    out += char(0xE0 | c >> 12);
    out += char(0x80 | (c >> 6 & 63));
    out += char(0x80 | (c & 63));
  } else if (c < 0x110000) {
    out += char(0xF0 | c >> 18);
    out += char(0x80 | (c >> 12 & 63));
    out += char(0x80 | (c >> 6 & 63));
    out += char(0x80 | (c & 63));
  }
  return out;
}

namespace {

bool IsSingleByte(uint32_t codePage) { return codePage == 874 || (codePage >= 1250 && codePage <= 1258); }

// The character each byte 0x80-0xFF of a single-byte code page stands for
// in file names. A byte the code page leaves undefined stands for a
// character of its own, as Windows gives it one: 0x80-0x9F the C1 control
// of that number, higher ones a private-use character.
const std::array<char32_t, 128>& NameCharacters(uint32_t codePage) {
  // A std::map never moves its entries, so the returned reference stays valid when other code
  // pages are added.
  static std::map<uint32_t, std::array<char32_t, 128>> tables;
  auto it = tables.find(codePage);
  if (it != tables.end()) return it->second;
  std::array<char32_t, 128> table;
  for (uint32_t b = 0x80; b < 0x100; ++b) {
    std::string one(1, char(b)), utf8;
    std::u32string c;
    if (Convert("UTF-8", IconvName(codePage).c_str(), one, utf8, {})) c = DecodeUtf8(utf8);
    // If 0x81 is undefined it becomes U+0081; an undefined 0xAA becomes 0xF700 + 0xAA, U+F7AA.
    table[b - 0x80] = c.size() == 1 ? c[0] : b < 0xA0 ? char32_t(b) : char32_t(0xF700 + b);
  }
  return tables.emplace(codePage, table).first->second;
}

}  // namespace

std::string NameToUtf8(std::string_view bytes, uint32_t codePage) {
  if (!IsSingleByte(codePage)) return ToUtf8(bytes, codePage);
  const std::array<char32_t, 128>& table = NameCharacters(codePage);
  std::string out;
  for (unsigned char b : bytes) out += b < 0x80 ? std::string(1, char(b)) : EncodeUtf8(table[b - 0x80]);
  return out;
}

void NameFromUtf8(std::string_view utf8, uint32_t codePage, std::string& out) {
  if (!IsSingleByte(codePage)) {
    FromUtf8Lossy(utf8, codePage, out);
    return;
  }
  const std::array<char32_t, 128>& table = NameCharacters(codePage);
  out.clear();
  for (char32_t c : DecodeUtf8(utf8)) {
    if (c < 0x80) {
      out += char(c);
      continue;
    }
    // The index in the table gives the byte back: index 0x2A is byte 0xAA.
    auto at = std::find(table.begin(), table.end(), c);
    out += at != table.end() ? char(0x80 + (at - table.begin())) : '?';
  }
}

}  // namespace tobik
