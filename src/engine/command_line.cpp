#include "engine/command_line.h"

namespace tobik {

namespace {
bool IsSeparator(unsigned char c) { return c >= 1 && c <= 32; }
}  // namespace

std::string CommandLineWord(std::string_view line, int32_t k) {
  if (k < 0) return "";
  size_t end = line.find('\0');
  if (end != std::string_view::npos) line = line.substr(0, end);
  size_t i = 0;
  for (int32_t word = 0;; ++word) {
    while (i < line.size() && IsSeparator(uint8_t(line[i]))) ++i;
    if (i >= line.size()) return "";
    size_t start = i;
    bool quoted = false;
    while (i < line.size() && (quoted || !IsSeparator(uint8_t(line[i])))) {
      if (line[i] == '"') quoted = !quoted;
      ++i;
    }
    if (word < k) continue;
    std::string raw(line.substr(start, i - start)), out;
    for (size_t j = 0; j < raw.size(); ++j) {
      if (raw[j] != '"') out += raw[j];
      else if (j + 1 < raw.size() && raw[j + 1] == '"') {
        out += '"';
        ++j;
      }
    }
    return out;
  }
}

}  // namespace tobik
