#include "engine/command_line.h"

namespace tobik {

Text CommandLineText;
Text ExePathText;

namespace {

std::vector<Text> words;

bool IsSeparator(unsigned char c) { return c >= 1 && c <= 32; }

}  // namespace

void SetCommandLine(const std::vector<std::string>& given) {
  words.clear();
  for (const std::string& w : given) words.push_back(Text(w));
  CommandLineText = Text(JoinCommandLine(given));
}

Text CommandLineWordText(int32_t k) { return k >= 0 && size_t(k) < words.size() ? words[size_t(k)] : Text(); }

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

// Every quote of a word is doubled, which leaves the grouping as it was;
// a word with separators is grouped by one quote on each side. A run of n
// quotes reads back as n / 2 of them, so the grouping quotes never add one.
std::string JoinCommandLine(const std::vector<std::string>& given) {
  std::string line;
  for (size_t i = 0; i < given.size(); ++i) {
    const std::string& w = given[i];
    if (i) line += ' ';
    if (w.empty()) {
      // One quote groups the rest of the line: right only for the last.
      line += i + 1 == given.size() ? "\"" : "\"\"";
      continue;
    }
    bool group = false;
    for (char c : w) group |= IsSeparator(uint8_t(c));
    if (group) line += '"';
    for (char c : w) line += c == '"' ? std::string("\"\"") : std::string(1, c);
    if (group) line += '"';
  }
  return line;
}

}  // namespace tobik
