// Fuzz target: any bytes as the RTF of a rich-text control. Reading must
// never crash and must give a well-formed record; what the writer makes of
// it must be ASCII and read back as the same record; the plain text and
// find must stay inside it.
//
// Byte 0 chooses the program's code page, the rest is the document.
#include <cstdint>
#include <string>
#include <string_view>

#include "ui/rich_text.h"

namespace {

void Require(bool ok) {
  if (!ok) __builtin_trap();
}

constexpr uint32_t kCodePages[] = {1252, 1250, 1251, 932, 936, 949, 950, 1253, 1254, 1255, 1256, 1257, 1258, 874, 437, 0};

void CheckWellFormed(const tobik::RichText& t) {
  using namespace tobik;
  Require(!t.paragraphs.empty());
  Require(t.fonts.size() <= size_t(kRtfMaxFonts) && t.colours.size() <= size_t(kRtfMaxColours));
  Require(IsKnownCodePage(t.codePage));
  for (const RichFont& f : t.fonts) Require(f.name.size() <= size_t(kRtfMaxFontName));
  for (const RichParagraph& p : t.paragraphs) {
    for (size_t i = 0; i < p.runs.size(); ++i) {
      const RichRun& r = p.runs[i];
      Require(!r.text.empty());
      Require(r.text.find_first_of(std::string_view("\r\n\0", 3)) == std::string::npos);
      Require(i == 0 || !r.SameFormat(p.runs[i - 1]));
      Require(r.font >= -1 && r.font < int32_t(t.fonts.size()));
      Require(r.colour == 0 || (r.colour > 0 && size_t(r.colour) < t.colours.size()));
      Require(r.size >= 0 && r.size <= kRtfMaxSize);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tobik;
  if (size == 0) return 0;
  uint32_t codePage = kCodePages[data[0] % std::size(kCodePages)];
  std::string_view rtf(reinterpret_cast<const char*>(data + 1), size - 1);
  RichText t = ReadRtf(rtf, codePage);
  CheckWellFormed(t);
  std::string written = WriteRtf(t);
  for (unsigned char c : written) Require(c < 0x80);
  Require(IsRtfText(written));
  RichText back = ReadRtf(written, 1252);
  Require(back == t);
  std::string plain = RichTextPlain(t, codePage);
  RichText fromPlain = RichTextFromPlain(plain, codePage);
  CheckWellFormed(fromPlain);
  Require(ReadRtf(WriteRtf(fromPlain), codePage) == fromPlain);
  if (!plain.empty()) {
    std::string_view what = std::string_view(plain).substr(plain.size() / 3, 1 + plain.size() % 5);
    int64_t at = FindInPlainText(plain, what, 0, data[0] & 1, data[0] & 2, codePage);
    Require(at >= -1 && at <= int64_t(plain.size() - what.size()));
    if (!(data[0] & 2)) Require(at >= 0 && at <= int64_t(plain.size() / 3));
  }
  return 0;
}
