// The RTF writer: a header with the code page and the two tables, then the
// runs, each preceded by the words that change the format from the run
// before. The reader gives the same record back.
#include <algorithm>
#include <string>

#include "base/codepage.h"
#include "ui/rich_text.h"
#include "ui/rich_text_bytes.h"

namespace tobik {

namespace {

constexpr std::string_view kFamilies[] = {"fnil", "froman", "fswiss", "fmodern", "fscript", "fdecor", "ftech", "fbidi"};

void AppendHex(std::string& out, uint8_t b) {
  static constexpr char kDigits[] = "0123456789abcdef";
  out += "\\'";
  out += kDigits[b >> 4];
  out += kDigits[b & 15];
}

void AppendUnicode(std::string& out, char32_t c) {
  auto unit = [&](uint32_t u) {
    out += "\\u";
    out += std::to_string(u > 32767 ? int32_t(u) - 65536 : int32_t(u));
    out += '?';  // the fallback for readers without \u, skipped after \uc1
  };
  if (c > 0xFFFF) {
    c -= 0x10000;
    unit(0xD800 + (c >> 10));
    unit(0xDC00 + (c & 0x3FF));
  } else {
    unit(c);
  }
}

// Text in code page `codePage`; `name` for a font name, where ';' ends
// the name and control characters have no place.
void AppendText(std::string& out, std::string_view utf8, uint32_t codePage, bool name) {
  bool single = IsSingleByteCodePage(codePage);
  for (char32_t c : DecodeUtf8(utf8)) {
    if (c == 0 || c == '\r' || c == '\n') continue;
    if (c == '\\' || c == '{' || c == '}') {
      out += '\\';
      out += char(c);
    } else if (c == ';' && name) {
      AppendHex(out, ';');
    } else if (c == '\t' && !name) {
      out += "\\tab ";
    } else if (c < 0x20 || c == 0x7F) {
      if (!name || c == 0x7F) AppendHex(out, uint8_t(c));
    } else if (c < 0x80) {
      out += char(c);
    } else if (single) {
      int32_t b = SingleByteOf(codePage, c);
      if (b >= 0) AppendHex(out, uint8_t(b));
      else AppendUnicode(out, c);
    } else {
      // Only bytes that read back as the same character: some characters
      // share their bytes with others.
      std::string one = EncodeUtf8(c), bytes;
      if (c != 0xFFFD && FromUtf8(one, codePage, bytes) && !bytes.empty() && ToUtf8(bytes, codePage) == one) {
        for (unsigned char b : bytes) AppendHex(out, b);
      } else {
        AppendUnicode(out, c);
      }
    }
  }
}

}  // namespace

std::string WriteRtf(const RichText& text) {
  std::string out = "{\\rtf1\\ansi\\ansicpg";
  uint32_t codePage = IsKnownCodePage(text.codePage) ? text.codePage : 1252;
  out += std::to_string(codePage);
  out += "\\deff0";
  if (!text.fonts.empty()) {
    out += "{\\fonttbl";
    for (size_t i = 0; i < text.fonts.size(); ++i) {
      const RichFont& f = text.fonts[i];
      out += "{\\f" + std::to_string(i) + "\\";
      out += kFamilies[std::clamp(f.family, 0, 7)];
      if (f.pitch) out += "\\fprq" + std::to_string(std::clamp(f.pitch, 0, 2));
      out += "\\fcharset" + std::to_string(std::clamp(f.charset, 0, 255)) + " ";
      uint32_t cp = CodePageOfCharset(f.charset);
      AppendText(out, f.name, cp ? cp : codePage, true);
      out += ";}";
    }
    out += "}";
  }
  if (!text.colours.empty()) {
    out += "{\\colortbl ";
    for (const RichColour& c : text.colours) {
      if (!c.automatic)
        out += "\\red" + std::to_string(c.red) + "\\green" + std::to_string(c.green) + "\\blue" + std::to_string(c.blue);
      out += ';';
    }
    out += "}";
  }
  out += "\\uc1\\pard\r\n";
  // What the reader holds before the first run: \plain with the \deff font.
  RichRun state;
  state.font = text.fonts.empty() ? -1 : 0;
  const int32_t fontCount = int32_t(text.fonts.size());
  for (size_t p = 0; p < text.paragraphs.size(); ++p) {
    if (p) out += "\\par\r\n";
    for (const RichRun& run : text.paragraphs[p].runs) {
      if (run.text.empty()) continue;
      size_t before = out.size();
      auto flag = [&](bool now, bool& was, const char* on, const char* off) {
        if (now != was) out += now ? on : off;
        was = now;
      };
      flag(run.bold, state.bold, "\\b", "\\b0");
      flag(run.italic, state.italic, "\\i", "\\i0");
      flag(run.underline, state.underline, "\\ul", "\\ulnone");
      flag(run.strikeOut, state.strikeOut, "\\strike", "\\strike0");
      // A number outside the table reads back as the control's own font.
      int32_t font = run.font >= 0 && run.font < fontCount ? run.font : -1;
      if (font != state.font) out += "\\f" + std::to_string(font >= 0 ? font : fontCount);
      state.font = font;
      int32_t colour = run.colour > 0 && size_t(run.colour) < text.colours.size() ? run.colour : 0;
      if (colour != state.colour) out += "\\cf" + std::to_string(colour);
      state.colour = colour;
      int32_t size = std::clamp(run.size, 0, kRtfMaxSize);
      if (size != state.size) out += "\\fs" + std::to_string(size);
      state.size = size;
      if (out.size() != before) out += ' ';
      AppendText(out, run.text, RunCodePage(text, font), false);
    }
  }
  out += "}";
  return out;
}

}  // namespace tobik
