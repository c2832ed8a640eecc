/*
 * Maps Windows attribute bits onto a file here: the owner's write permission carries read-only,
 * the file's own facts give directory and compressed, and an extended attribute holds the rest as
 * text. Reading merges these sources. Changing a bit starts from the merged value and writes back
 * the part that can be stored.
 */
#include "system/file_attributes.h"

#include "platform/platform_file_system.h"

namespace tobik {

namespace {

constexpr const char* kDosAttrib = "DOSATTRIB";
// What the extended attribute holds; the rest comes from the file itself.
constexpr uint32_t kKept = kAttrReadOnly | kAttrHidden | kAttrSystem | kAttrArchive | kAttrTemporary | kAttrOffline;

// Trailing slashes go first, so "/home/.cache/" counts as ".cache"; "." and ".." are not hidden
// names.
bool HasLeadingDot(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  std::string name = path.substr(path.find_last_of('/') + 1);  // npos + 1 is 0
  return name.size() > 1 && name[0] == '.' && name != "..";
}

}  // namespace

bool ParseDosAttrib(std::string_view value, uint32_t& attributes) {
  size_t end = value.find('\0');
  if (end != std::string_view::npos) value = value.substr(0, end);
  // At most 10 characters means "0x" and eight digits, so v cannot overflow 32 bits.
  if (value.size() < 3 || value[0] != '0' || (value[1] != 'x' && value[1] != 'X') || value.size() > 10) return false;
  uint32_t v = 0;
  for (size_t i = 2; i < value.size(); ++i) {
    char c = value[i];
    int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    if (d < 0) return false;
    v = v * 16 + uint32_t(d);
  }
  attributes = v;
  return true;
}

std::string FormatDosAttrib(uint32_t attributes) {
  static const char kHex[] = "0123456789abcdef";
  std::string digits;
  // The body runs at least once, so 0 becomes "0x0"; 33 becomes "0x21".
  do {
    digits.insert(digits.begin(), kHex[attributes & 15]);
    attributes >>= 4;
  } while (attributes);
  return "0x" + digits + std::string(1, '\0');
}

bool ReadFileAttributes(const std::string& path, uint32_t& attributes) {
  FileFacts facts;
  if (!PlatformFileFacts(path, facts)) return false;
  uint32_t a = 0;
  std::string stored;
  uint32_t kept;
  if (PlatformGetUserAttribute(path, kDosAttrib, stored) && ParseDosAttrib(stored, kept)) {
    // The stored read-only bit is dropped because the permission, tested below, decides it.
    a = kept & kKept & ~kAttrReadOnly;
  } else if (facts.regular) {
    // Never backed up: what Windows gives a new file.
    a = kAttrArchive;
  }
  if (!facts.ownerWritable) a |= kAttrReadOnly;
  if (facts.directory) a |= kAttrDirectory;
  if (facts.compressed) a |= kAttrCompressed;
  if (HasLeadingDot(path)) a |= kAttrHidden;
  attributes = a;
  return true;
}

bool ChangeFileAttribute(const std::string& path, uint32_t attribute, bool on) {
  uint32_t a;
  if (!ReadFileAttributes(path, a) || ((a & attribute) != 0) == on) return false;
  uint32_t changed = on ? a | attribute : a & ~attribute;
  if (attribute == kAttrReadOnly) {
    // The permission changes first; if that fails, the stored copy stays untouched.
    if (!PlatformSetWritable(path, !on)) return false;
    // A stored copy follows, so that Samba reads the same.
    std::string stored;
    if (PlatformGetUserAttribute(path, kDosAttrib, stored))
      PlatformSetUserAttribute(path, kDosAttrib, FormatDosAttrib(changed & kKept));
    return true;
  }
  // The dot of a name cannot be taken away.
  if (attribute == kAttrHidden && !on && HasLeadingDot(path)) return false;
  return PlatformSetUserAttribute(path, kDosAttrib, FormatDosAttrib(changed & kKept));
}

}  // namespace tobik
