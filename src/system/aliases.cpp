/*
 * Reads and writes display names of files, kept in an ALIASES.INI in the file's own folder. The
 * file name is split into folder and last part: the folder leads to the INI file, the last part is
 * the key, and each language has its own section. Every call loads the INI file afresh as lines
 * and works on those; setting an alias then writes them all back. The file names come from the
 * shared Files state, whose error flag reports a missing name or a failed write.
 */
#include "system/aliases.h"

#include <string>
#include <vector>

#include "base/codepage.h"
#include "base/languages.h"
#include "platform/platform_files.h"
#include "system/file_names.h"
#include "system/files.h"

namespace tobik {

namespace {

// In bytes, applied both when an alias is read and when it is written.
constexpr size_t kMaxAlias = 1023;

// The folder part of a name: up to the last backslash, else up to a colon;
// a trailing backslash is removed first.
std::string FolderOf(std::string name, std::string& fileName) {
  while (!name.empty() && (name.back() == '\\' || name.back() == '/')) name.pop_back();
  // The folder keeps its separator so that a name can be appended directly. "C:\data\a.txt" splits
  // into "C:\data\" and "a.txt", "C:a.txt" into "C:" and "a.txt", and a bare "a.txt" has an empty
  // folder.
  size_t cut = name.find_last_of("\\/");
  if (cut == std::string::npos) cut = name.find(':') == std::string::npos ? std::string::npos : name.find(':');
  fileName = cut == std::string::npos ? name : name.substr(cut + 1);
  return cut == std::string::npos ? "" : name.substr(0, cut + 1);
}

// The folder is in the program's code page, like every name it gives.
std::string AliasFileOf(const std::string& folder) { return ResolveFileName(tobik::Text(folder + "ALIASES.INI")); }

bool SameIgnoringCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  // The casts matter: tolower is undefined for a negative char, which bytes from 0x80 up can be.
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(uint8_t(a[i])) != std::tolower(uint8_t(b[i]))) return false;
  return true;
}

std::string Trim(const std::string& s) {
  size_t a = s.find_first_not_of(" \t\r");
  size_t b = s.find_last_not_of(" \t\r");
  return a == std::string::npos ? "" : s.substr(a, b - a + 1);
}

// An INI file as lines; sections and keys match without regard to case.
struct IniFile {
  std::vector<std::string> lines;

  void Load(const std::string& path) {
    lines.clear();
    std::vector<uint8_t> raw;
    std::string error;
    // A file that cannot be read leaves no lines, so lookups find nothing and Set begins with an
    // empty file.
    if (!PlatformReadWholeFile(path, raw, error)) return;
    std::string bytes(raw.begin(), raw.end());
    size_t start = 0;
    while (start < bytes.size()) {
      size_t end = bytes.find('\n', start);
      // Takes a last line that has no line break; a break at the very end adds no empty line.
      if (end == std::string::npos) end = bytes.size();
      std::string line = bytes.substr(start, end - start);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back(line);
      start = end + 1;
    }
  }

  // Index of the section's header line, or -1.
  int FindSection(const std::string& section) const {
    for (size_t i = 0; i < lines.size(); ++i) {
      std::string t = Trim(lines[i]);
      if (t.size() >= 2 && t.front() == '[' && t.back() == ']' && SameIgnoringCase(Trim(t.substr(1, t.size() - 2)), section))
        return int(i);
    }
    return -1;
  }

  // Index of the key's line in the section starting at `header`, or -1.
  int FindKey(int header, const std::string& key) const {
    for (size_t i = size_t(header) + 1; i < lines.size(); ++i) {
      std::string t = Trim(lines[i]);
      // The next header ends the section, so a key of the same name further down is not found.
      if (!t.empty() && t.front() == '[') break;
      size_t eq = t.find('=');
      if (eq != std::string::npos && SameIgnoringCase(Trim(t.substr(0, eq)), key)) return int(i);
    }
    return -1;
  }

  std::string Get(const std::string& section, const std::string& key) const {
    int h = FindSection(section);
    int k = h < 0 ? -1 : FindKey(h, key);
    // A missing section, a missing key and an empty value all give "", which InputAlias takes as a
    // sign to try the next language.
    if (k < 0) return "";
    // FindKey has made sure of the '='. Only the first one splits the line, so a value may contain
    // more of them.
    std::string v = Trim(lines[size_t(k)].substr(lines[size_t(k)].find('=') + 1));
    if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
    return v.substr(0, kMaxAlias);
  }

  void Set(const std::string& section, const std::string& key, const std::string& value) {
    int h = FindSection(section);
    if (h < 0) {
      // Nothing to remove, so no empty section is created.
      if (value.empty()) return;
      if (!lines.empty() && !lines.back().empty()) lines.push_back("");
      lines.push_back("[" + section + "]");
      h = int(lines.size() - 1);
    }
    int k = FindKey(h, key);
    if (value.empty()) {
      if (k >= 0) lines.erase(lines.begin() + k);
      return;
    }
    std::string line = key + "=" + value;
    if (k >= 0) lines[size_t(k)] = line;
    else {
      // Runs to the end of the section, then back over its blank lines, so the new key joins the
      // others. With the header at 0, a key at 1, a blank at 2 and the next header at 3, it goes
      // in at 2.
      size_t at = size_t(h) + 1;
      while (at < lines.size() && !(Trim(lines[at]).size() && Trim(lines[at]).front() == '[')) ++at;
      while (at > size_t(h) + 1 && Trim(lines[at - 1]).empty()) --at;
      lines.insert(lines.begin() + long(at), line);
    }
  }

  std::string Text() const {
    std::string out;
    for (const std::string& l : lines) out += l + "\r\n";
    return out;
  }
};

std::string SectionOf(uint32_t languageId) { return "LANGID " + std::to_string(languageId); }

}  // namespace

Text InputAlias() {
  if (Files.inputName.Length() == 0) {
    Files.fileError = true;
    return Text();
  }
  std::string fileName;
  std::string folder = FolderOf(std::string(Files.inputName.View()), fileName);
  std::string result = fileName;
  // Prepares the fallback: "a.tar.gz" gives "a.tar". The lookup below still uses the full name
  // with its extension.
  size_t dot = result.find_last_of('.');
  if (dot != std::string::npos) result.resize(dot);
  IniFile ini;
  ini.Load(AliasFileOf(folder));
  if (!ini.lines.empty()) {
    // A row may appear twice; trying it again only gives the same empty answer.
    std::vector<int> rows = {Language.currentRow, Language.startupRow, kRowEnglish};
    for (int r = 0; r < kLanguageRows; ++r) rows.push_back(r);
    for (int r : rows) {
      std::string v = ini.Get(SectionOf(LanguageTable[r].languageId), fileName);
      if (!v.empty()) return tobik::Text(v);
    }
  }
  return tobik::Text(result);
}

void SetOutputAlias(const Text& alias) {
  if (Files.outputName.Length() == 0) {
    Files.fileError = true;
    return;
  }
  // Trimming needs a copy, as the argument is const. An alias of blanks alone becomes empty here
  // and so removes the entry.
  tobik::Text value = alias;
  value.TrimLeft();
  value.TrimRight();
  std::string fileName;
  std::string folder = FolderOf(std::string(Files.outputName.View()), fileName);
  std::string path = AliasFileOf(folder);
  IniFile ini;
  ini.Load(path);
  ini.Set(SectionOf(Language.currentId), fileName, std::string(value.View()).substr(0, kMaxAlias));
  std::string error;
  if (!PlatformReplaceFile(path, ini.Text(), false, error)) Files.fileError = true;
}

}  // namespace tobik
