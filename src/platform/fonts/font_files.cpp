/*
 * Opens a font for a family and style just long enough to learn which file it came from.
 */
#include "platform/fonts/font_files.h"

#include "platform/platform_fonts.h"

namespace tobik {

std::string FontFileFor(const char* family, bool bold, bool italic) {
  PlatformFontSpec spec{family ? family : "", bold, italic, 16, 0, 0};
  PlatformFont* font = PlatformOpenFont(spec);
  if (!font) return {};
  // Copied before the close, which frees the font's own string.
  std::string file = PlatformFontFile(font);
  PlatformCloseFont(font);
  return file;
}

}  // namespace tobik
