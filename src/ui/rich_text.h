// What a rich-text control holds: paragraphs of formatted runs with their
// font and colour tables, read from and written to RTF, and its plain text.
//
// Run texts and font names are UTF-8; the program's texts are bytes in its
// code page, converted at RichTextFromPlain / RichTextPlain. An RTF text
// itself is ASCII: characters outside it are escaped as \'hh in the code
// page of their font (or of the document) or as \uN.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tobik {

struct RichFont {
  std::string name;      // UTF-8, without the closing ';'
  int32_t charset = 1;   // \fcharset: 0 ANSI, 1 default (the document's code page), 238 central European...
  int32_t family = 0;    // 0 \fnil, 1 \froman, 2 \fswiss, 3 \fmodern, 4 \fscript, 5 \fdecor, 6 \ftech, 7 \fbidi
  int32_t pitch = 0;     // \fprq: 0 default, 1 fixed, 2 variable
  bool operator==(const RichFont&) const = default;
};

struct RichColour {
  bool automatic = true;  // the control's text colour (an empty entry of \colortbl)
  uint8_t red = 0, green = 0, blue = 0;
  bool operator==(const RichColour&) const = default;
};

struct RichRun {
  std::string text;  // UTF-8; tabs as '\t', never a paragraph break
  bool bold = false, italic = false, underline = false, strikeOut = false;
  int32_t font = -1;   // index into fonts, -1 the control's own font
  int32_t colour = 0;  // index into colours; 0 (or an automatic entry) the control's text colour
  int32_t size = 0;    // half-points, 0 the control's own size
  bool SameFormat(const RichRun& o) const {
    return bold == o.bold && italic == o.italic && underline == o.underline && strikeOut == o.strikeOut &&
           font == o.font && colour == o.colour && size == o.size;
  }
  bool operator==(const RichRun&) const = default;
};

// Runs of one paragraph: never empty texts, neighbours never of the same
// format. An empty paragraph has no runs.
struct RichParagraph {
  std::vector<RichRun> runs;
  bool operator==(const RichParagraph&) const = default;
};

// The paragraphs are what lies between paragraph marks: a text without a
// mark is one paragraph, "a\par" two (the second empty). Never empty.
struct RichText {
  std::vector<RichParagraph> paragraphs{1};
  std::vector<RichFont> fonts;
  std::vector<RichColour> colours;
  uint32_t codePage = 1252;  // \ansicpg: the document's code page
  bool operator==(const RichText&) const = default;
};

// Bounds on hostile documents: groups deeper than this are skipped whole,
// table entries past these counts are dropped, longer font names cut.
constexpr int32_t kRtfMaxDepth = 100;
constexpr int32_t kRtfMaxFonts = 1024;
constexpr int32_t kRtfMaxColours = 1024;
constexpr int32_t kRtfMaxFontName = 256;
constexpr int32_t kRtfMaxSize = 3276;  // half-points: 1638 points, the most a control shows

// Whether a program's text is to be loaded as RTF: it begins with "{\rtf"
// in any letter case.
bool IsRtfText(std::string_view text);

// Reads RTF. `codePage` (the program's) stands for the document's code page
// until \ansicpg names a known one. Never fails: unknown control words are
// skipped, unknown and starred destinations skipped whole, a truncated
// document ends where the input does, anything after the outermost group is
// ignored. Time and memory are linear in the input.
RichText ReadRtf(std::string_view rtf, uint32_t codePage);

// RTF for the record, ASCII only; ReadRtf gives the same record back for
// any record whose indexes and numbers are in range, whose runs keep the
// rules above and whose font names have no control characters and no
// spaces at either end (the reader drops those).
std::string WriteRtf(const RichText& text);

// The plain text: paragraphs joined by CR LF, in UTF-8 or in `codePage`
// (characters without a place in it become '?').
std::string RichTextUtf8(const RichText& text);
std::string RichTextPlain(const RichText& text, uint32_t codePage);

// A record of one unformatted run per line of a program's text in
// `codePage`; CR LF, CR and LF each end a line, NUL bytes are dropped.
RichText RichTextFromPlain(std::string_view bytes, uint32_t codePage);

// The code page whose bytes a \'hh in a run of `font` stands for: the
// font's charset when it names one, else the document's code page.
uint32_t RunCodePage(const RichText& text, int32_t font);
// The code page of a charset, 0 for none (default, symbol, unknown).
uint32_t CodePageOfCharset(int32_t charset);
// Whether texts in this code page can be converted here.
bool IsKnownCodePage(uint32_t codePage);

// Finds `what` in a control's plain text (bytes in `codePage`) at or after
// `from`; -1 when absent or `what` is empty. Without matchCase letters
// compare by the code page's case; with wholeWord the match must neither
// begin nor end inside a word.
int64_t FindInPlainText(std::string_view text, std::string_view what, int64_t from, bool matchCase,
                        bool wholeWord, uint32_t codePage);

}  // namespace tobik
