/*
 * Translates between the record's paragraphs with table indexes and the widget's flat list of runs
 * with family and colour spelled out. Going out, each paragraph break becomes a '\n' at the end of
 * the run before it; coming back, runs are split at '\n' and the font and colour tables are
 * rebuilt in order of first use.
 */
#include "ui/rich_text_runs.h"

#include <string_view>

namespace tobik {

namespace {

// Neighbours of one format become one run, as the record's rules want.
void AddRun(RichParagraph& paragraph, RichRun run) {
  // Splitting at '\n' yields empty pieces, which the record must not hold.
  if (run.text.empty()) return;
  if (!paragraph.runs.empty() && paragraph.runs.back().SameFormat(run)) paragraph.runs.back().text += run.text;
  else paragraph.runs.push_back(std::move(run));
}

}  // namespace

std::vector<PlatformRichRun> RichTextToRuns(const RichText& text) {
  std::vector<PlatformRichRun> runs;
  for (size_t p = 0; p < text.paragraphs.size(); ++p) {
    if (p > 0) {
      // When the text starts with an empty paragraph there is no run yet to carry the break, so an
      // unformatted one is made.
      if (runs.empty()) runs.emplace_back();
      runs.back().text += '\n';
    }
    for (const RichRun& r : text.paragraphs[p].runs) {
      PlatformRichRun run{.text = r.text, .size = r.size, .bold = r.bold, .italic = r.italic,
                          .underline = r.underline, .strikeOut = r.strikeOut};
      if (r.font >= 0 && size_t(r.font) < text.fonts.size()) run.family = text.fonts[size_t(r.font)].name;
      if (r.colour > 0 && size_t(r.colour) < text.colours.size() && !text.colours[size_t(r.colour)].automatic) {
        const RichColour& c = text.colours[size_t(r.colour)];
        // Packed as 0xRRGGBB: red 255, green 128, blue 0 gives 0xFF8000.
        run.colour = int32_t(uint32_t(c.red) << 16 | uint32_t(c.green) << 8 | c.blue);
      }
      runs.push_back(std::move(run));
    }
  }
  return runs;
}

RichText RichTextFromRuns(const std::vector<PlatformRichRun>& runs, uint32_t codePage) {
  RichText text;
  text.codePage = codePage;
  text.colours.push_back(RichColour());  // entry 0: the control's own colour
  auto fontIndex = [&](const std::string& family) {
    if (family.empty()) return -1;
    for (size_t i = 0; i < text.fonts.size(); ++i)
      if (text.fonts[i].name == family) return int32_t(i);
    // With the table full, further families fall back to the control's own font.
    if (text.fonts.size() >= size_t(kRtfMaxFonts)) return -1;
    text.fonts.push_back(RichFont{.name = family});
    return int32_t(text.fonts.size() - 1);
  };
  auto colourIndex = [&](int32_t colour) {
    if (colour < 0) return 0;
    RichColour c{false, uint8_t(colour >> 16), uint8_t(colour >> 8), uint8_t(colour)};
    // Starts at 1 because entry 0 is the automatic colour and must not stand for a real one.
    for (size_t i = 1; i < text.colours.size(); ++i)
      if (text.colours[i] == c) return int32_t(i);
    if (text.colours.size() >= size_t(kRtfMaxColours)) return 0;
    text.colours.push_back(c);
    return int32_t(text.colours.size() - 1);
  };
  for (const PlatformRichRun& r : runs) {
    RichRun format{.bold = r.bold, .italic = r.italic, .underline = r.underline, .strikeOut = r.strikeOut,
                   .font = fontIndex(r.family), .colour = colourIndex(r.colour),
                   .size = r.size > 0 && r.size <= kRtfMaxSize ? r.size : 0};
    std::string_view rest = r.text;
    for (;;) {
      // "a\nb" adds "a", opens a paragraph and adds "b". "a\n" leaves the new paragraph empty, and
      // the next run continues in it.
      size_t end = rest.find('\n');
      RichRun piece = format;
      piece.text = std::string(rest.substr(0, end));
      AddRun(text.paragraphs.back(), std::move(piece));
      if (end == std::string_view::npos) break;
      text.paragraphs.emplace_back();
      rest.remove_prefix(end + 1);
    }
  }
  // Only the automatic entry is left, so every run has colour 0 and needs no table.
  if (text.colours.size() == 1) text.colours.clear();
  return text;
}

}  // namespace tobik
