#include "system/file_names.h"

#include <cctype>
#include <cwctype>
#include <locale.h>
#include <map>
#include <vector>

#include "base/codepage.h"
#include "base/languages.h"
#include "platform/platform_file_system.h"
#include "platform/platform_files.h"

namespace tobik {

namespace {

std::map<char, std::string> driveDirectories;
std::string defaultDriveDirectory = ".";
char currentDrive = 'C';

std::string DriveDirectory(char letter) {
  auto it = driveDirectories.find(char(std::toupper(uint8_t(letter))));
  return it != driveDirectories.end() ? it->second : defaultDriveDirectory;
}

locale_t UnicodeCtype() {
  static locale_t loc = newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr);
  return loc;
}

// Equality of two UTF-8 names without regard to case.
bool SameNameIgnoringCase(const std::string& a, const std::string& b) {
  std::u32string x = DecodeUtf8(a), y = DecodeUtf8(b);
  if (x.size() != y.size()) return false;
  for (size_t i = 0; i < x.size(); ++i)
    if (x[i] != y[i] && FoldNameChar(x[i]) != FoldNameChar(y[i])) return false;
  return true;
}

// Each component that does not exist as written is looked up without
// regard to case; the first that matches nothing stays as written.
std::string MatchExisting(const std::string& path) {
  if (path.empty() || PlatformPathExists(path)) return path;
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= path.size()) {
    size_t slash = path.find('/', start);
    if (slash == std::string::npos) slash = path.size();
    parts.push_back(path.substr(start, slash - start));
    start = slash + 1;
  }
  std::string out = path[0] == '/' ? "/" : "";
  bool matching = true;
  std::vector<std::string> names;
  for (size_t i = 0; i < parts.size(); ++i) {
    const std::string& part = parts[i];
    if (part.empty()) continue;
    std::string candidate = out + (out.empty() || out.back() == '/' ? "" : "/") + part;
    if (matching && part != "." && part != ".." && !PlatformPathExists(candidate)) {
      matching = false;
      if (PlatformListDirectory(out.empty() ? "." : out, names))
        for (const std::string& n : names)
          if (SameNameIgnoringCase(n, part)) {
            candidate = out + (out.empty() || out.back() == '/' ? "" : "/") + n;
            matching = true;
            break;
          }
    }
    out = candidate;
  }
  return out;
}

}  // namespace

char32_t FoldNameChar(char32_t c) {
  if (c < 0x80) return c >= 'A' && c <= 'Z' ? c + 32 : c;
  return UnicodeCtype() ? char32_t(towlower_l(wint_t(c), UnicodeCtype())) : c;
}

char CurrentDrive() { return currentDrive; }
void SetCurrentDrive(char letter) { currentDrive = char(std::toupper(uint8_t(letter))); }
std::string DriveFolder(char letter) { return DriveDirectory(letter); }

namespace {

// Drive folders stay where they are when the program changes its current
// directory.
std::string Absolute(const std::string& directory) {
  std::string cwd;
  if (directory.empty() || directory[0] == '/' || !PlatformCurrentDirectory(cwd)) return directory;
  return directory == "." ? cwd : (cwd == "/" ? "" : cwd) + "/" + directory;
}

}  // namespace

void SetDriveDirectory(char letter, const std::string& directory) {
  char d = char(std::toupper(uint8_t(letter)));
  if (directory.empty()) driveDirectories.erase(d);
  else driveDirectories[d] = Absolute(directory);
}

void SetDefaultDriveDirectory(const std::string& directory) {
  defaultDriveDirectory = Absolute(directory.empty() ? "." : directory);
}

namespace {

// The folders of a name below its drive's root, with "." dropped and ".."
// going up one folder but never above the root, as on Windows.
std::string BelowRoot(const std::string& rest) {
  std::vector<std::string> kept;
  size_t start = 0;
  while (start <= rest.size()) {
    size_t slash = rest.find('/', start);
    if (slash == std::string::npos) slash = rest.size();
    std::string part = rest.substr(start, slash - start);
    if (part == "..") {
      if (!kept.empty()) kept.pop_back();
    } else if (!part.empty() && part != ".") {
      kept.push_back(part);
    }
    start = slash + 1;
  }
  std::string out;
  for (const std::string& k : kept) out += "/" + k;
  return out;
}

std::string ResolveUtf8(const std::string& utf8Name) {
  std::string name = utf8Name;
  for (char& c : name)
    if (c == '\\') c = '/';
  std::string path;
  if (name.size() >= 2 && std::isalpha(uint8_t(name[0])) && name[1] == ':') {
    path = DriveDirectory(name[0]) + BelowRoot(name.substr(2));
  } else if (!name.empty() && name[0] == '/') {
    path = DriveDirectory(currentDrive) + BelowRoot(name);
  } else {
    path = name;
  }
  return MatchExisting(path);
}

}  // namespace

namespace {

bool IsDeviceName(std::string_view part) {
  // The device is meant whatever the extension and trailing spaces.
  std::string base(part.substr(0, part.find('.')));
  while (!base.empty() && base.back() == ' ') base.pop_back();
  for (char& c : base) c = char(std::toupper(uint8_t(c)));
  if (base == "CON" || base == "PRN" || base == "AUX" || base == "NUL") return true;
  return base.size() == 4 && (base.compare(0, 3, "COM") == 0 || base.compare(0, 3, "LPT") == 0) && base[3] >= '1' &&
         base[3] <= '9';
}

// What Windows refuses in a name: control characters, the characters that
// mean something to it, a colon but after a drive letter, device names.
bool WindowsAllows(std::string_view name) {
  for (size_t i = 0; i < name.size(); ++i) {
    unsigned char c = uint8_t(name[i]);
    if (c < 0x20 || std::string_view("\"*?<>|").find(char(c)) != std::string_view::npos) return false;
    if (c == ':' && !(i == 1 && std::isalpha(uint8_t(name[0])))) return false;
  }
  size_t start = 0;
  while (start <= name.size()) {
    size_t end = name.find_first_of("\\/", start);
    if (end == std::string_view::npos) end = name.size();
    std::string_view part = name.substr(start, end - start);
    if (start == 0 && part.size() >= 2 && part[1] == ':') part.remove_prefix(2);
    if (IsDeviceName(part)) return false;
    start = end + 1;
  }
  return true;
}

// Windows drops one period that ends a folder's name, and every period and
// space that ends the last name ("DATA." is "DATA"); "." and ".." stay.
// False when nothing of the last name is left.
bool TrimAsWindows(std::string& name) {
  std::string out;
  size_t start = 0;
  while (start <= name.size()) {
    size_t end = name.find_first_of("\\/", start);
    bool last = end == std::string::npos;
    if (last) end = name.size();
    std::string part = name.substr(start, end - start);
    bool dots = part.find_first_not_of('.') == std::string::npos;
    if (!(dots && part.size() <= 2)) {
      if (last) {
        size_t keep = part.find_last_not_of(". ");
        bool had = !part.empty();
        part.erase(keep == std::string::npos ? 0 : keep + 1);
        if (had && part.empty()) return false;
      } else if (!part.empty() && part.back() == '.') {
        part.pop_back();
      }
    }
    out += part;
    if (!last) out += name[end];
    start = end + 1;
  }
  name = out;
  return true;
}

}  // namespace

Text TrimmedName(const Text& name) {
  Text out = name;
  out.TrimLeft();
  out.TrimRight();
  return out;
}

std::string ResolveFileName(const Text& name) {
  // A zero byte would end the path early, naming another file.
  if (name.View().find('\0') != std::string_view::npos) return "";
  std::string utf8 = NameToUtf8(name.View(), Language.currentCodePage);
  if (!WindowsAllows(utf8) || !TrimAsWindows(utf8)) return "";
  return ResolveUtf8(utf8);
}

namespace {

// The part of `path` below `folder` ("" for the folder itself), when the
// real paths of both put it there.
bool InsideFolder(const std::string& path, const std::string& folder, std::string& below) {
  std::string real = PlatformRealPath(path), root = PlatformRealPath(folder);
  if (real.empty() || root.empty()) return false;
  if (root == "/") root.clear();
  if (real.compare(0, root.size(), root) != 0 || (real.size() > root.size() && real[root.size()] != '/'))
    return false;
  below = real.substr(root.size());
  return true;
}

}  // namespace

std::string WindowsNameOf(const std::string& path) {
  std::string order(1, currentDrive);
  order += 'C';
  for (char d = 'A'; d <= 'Z'; ++d) order += d;
  for (char d : order) {
    std::string below;
    if (!InsideFolder(path, DriveDirectory(d), below)) continue;
    std::string name = std::string(1, d) + ":";
    for (char c : below) name += c == '/' ? '\\' : c;
    return below.empty() ? name + "\\" : name;
  }
  return "";
}

}  // namespace tobik
