// Windows file attributes of files on this system: read-only from the
// write permissions; hidden, system, archive, temporary and offline kept
// as Samba keeps them, in the extended attribute user.DOSATTRIB; a leading
// dot also reads as hidden.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace tobik {

enum : uint32_t {
  kAttrReadOnly = 1,
  kAttrHidden = 2,
  kAttrSystem = 4,
  kAttrDirectory = 16,
  kAttrArchive = 32,
  kAttrTemporary = 256,
  kAttrCompressed = 2048,
  kAttrOffline = 4096,
};

// The value starts with "0x" and the attributes in hex, ended by a zero
// byte or the value's end; Samba's later fields follow the zero.
bool ParseDosAttrib(std::string_view value, uint32_t& attributes);
std::string FormatDosAttrib(uint32_t attributes);

// False when the path names nothing.
bool ReadFileAttributes(const std::string& path, uint32_t& attributes);
// Sets or clears one of read-only, hidden, system and archive. False when
// it cannot, and when the attribute already is so.
bool ChangeFileAttribute(const std::string& path, uint32_t attribute, bool on);

}  // namespace tobik
