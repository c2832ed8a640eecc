// The status line in the room the window gives it: cut after a whole word,
// never inside one, with an ellipsis where it was cut. In the header: the
// desktop module, which shares no code with the runtime, uses it.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace tobik {

// The text when it fits `room`; else its longest start that ends after a
// word and, with "…" after it, fits; a first word too long for the room is
// cut after a whole character. `widthOf` measures a text.
inline std::string FitWords(std::string_view text, int32_t room,
                            const std::function<int32_t(std::string_view)>& widthOf) {
  const std::string ellipsis = "\xE2\x80\xA6";
  if (widthOf(text) <= room) return std::string(text);
  auto fits = [&](std::string_view start) { return widthOf(std::string(start) + ellipsis) <= room; };
  std::string_view best;
  bool found = false;
  // Every end of a word: the place before a space that follows a non-space.
  for (size_t i = 1; i < text.size(); ++i)
    if (text[i] == ' ' && text[i - 1] != ' ') {
      std::string_view start = text.substr(0, i);
      if (!fits(start)) break;
      best = start;
      found = true;
    }
  if (found) return std::string(best) + ellipsis;
  // One long word: whole characters (UTF-8 sequences) of it.
  size_t end = 0;
  for (size_t i = 1; i <= text.size(); ++i) {
    if (i < text.size() && (uint8_t(text[i]) & 0xC0) == 0x80) continue;
    if (!fits(text.substr(0, i))) break;
    end = i;
  }
  if (end == 0) return fits("") ? ellipsis : std::string();
  return std::string(text.substr(0, end)) + ellipsis;
}

}  // namespace tobik
