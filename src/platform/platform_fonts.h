// Fonts and one-bit text rasterising, the same in every backend: faces
// found by family and style, glyphs drawn into a mask whose clear bits are
// ink.
#pragma once
#include <cstddef>
#include <cstdint>

namespace tobik {

// The largest cell height a font is made with, and the largest average
// character width as a multiple of it; larger requests are cut to these.
constexpr int32_t kMaxFontCellHeight = 2048;
constexpr int32_t kMaxFontWidthPerHeight = 8;

struct PlatformFontSpec {
  const char* family;    // UTF-8; a family not installed gives the best match
  bool bold, italic;
  int32_t cellHeight;    // pixels from the top of the ascent to the bottom of the descent
  int32_t averageWidth;  // pixels; 0 the face's natural width
  int32_t escapement;    // tenths of a degree counter-clockwise, 0 to 3599
};

struct PlatformFont;

// Null when no face at all can be opened.
PlatformFont* PlatformOpenFont(const PlatformFontSpec& spec);
void PlatformCloseFont(PlatformFont* font);

// Offsets of strokes: rows below the baseline of their top row (negative
// above it).
struct PlatformFontMetrics {
  int32_t ascent, descent;
  int32_t underlineTop, underlineRows;
  int32_t strikeOutTop, strikeOutRows;
};
PlatformFontMetrics PlatformMetricsOf(const PlatformFont* font);

// The width of a run along its baseline, in pixels.
int64_t PlatformTextWidth(PlatformFont* font, const char16_t* text, size_t count);

// Rows top first, the leftmost pixel in the high bit; bits start set and
// ink clears them.
struct PlatformMask {
  uint8_t* bits;
  int32_t width, height, stride;
};
// Draws a run whose cell has its top left corner at (left, top), turned
// about that point by the font's escapement, with underline and strike-out
// at the face's own positions. The rows actually touched widen `touched`
// (top, bottom exclusive), which starts empty when top >= bottom.
struct PlatformRows {
  int32_t top, bottom;
};
void PlatformDrawText(PlatformFont* font, const char16_t* text, size_t count, int64_t left, int64_t top,
                      bool underline, bool strikeOut, const PlatformMask& mask, PlatformRows& touched);

// Lets the font libraries go once every font is closed (the end of a run,
// tests); the next font starts them again.
void PlatformReleaseFontLibraries();

// The path of the face a font uses (tests, tools).
const char* PlatformFontFile(const PlatformFont* font);

}  // namespace tobik
