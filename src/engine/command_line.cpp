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

namespace {

// The word that starts at or after `i`, with `i` moved past it; false when
// none is left. A zero byte ends the line.
bool NextWord(std::string_view line, size_t& i, std::string& out) {
  while (i < line.size() && IsSeparator(uint8_t(line[i]))) ++i;
  if (i >= line.size() || line[i] == '\0') return false;
  size_t start = i;
  bool quoted = false;
  while (i < line.size() && line[i] != '\0' && (quoted || !IsSeparator(uint8_t(line[i])))) {
    if (line[i] == '"') quoted = !quoted;
    ++i;
  }
  std::string_view raw = line.substr(start, i - start);
  out.clear();
  for (size_t j = 0; j < raw.size(); ++j) {
    if (raw[j] != '"') out += raw[j];
    else if (j + 1 < raw.size() && raw[j + 1] == '"') {
      out += '"';
      ++j;
    }
  }
  return true;
}

}  // namespace

std::string CommandLineWord(std::string_view line, int32_t k) {
  if (k < 0) return "";
  size_t i = 0;
  std::string word;
  for (int32_t n = 0; NextWord(line, i, word); ++n)
    if (n == k) return word;
  return "";
}

std::vector<std::string> CommandLineWords(std::string_view line) {
  std::vector<std::string> all;
  size_t i = 0;
  std::string word;
  while (NextWord(line, i, word)) all.push_back(word);
  return all;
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
