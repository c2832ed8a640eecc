/*
 * Reports and changes the process's current directory under Windows names, and keeps the current
 * drive in step with it. A failed query raises the shared file-error flag here, while a failed
 * change is just returned, for the caller to flag.
 */
#include "system/current_directory.h"

#include <cctype>

#include "base/codepage.h"
#include "base/languages.h"
#include "platform/platform_file_system.h"
#include "system/file_names.h"
#include "system/files.h"

namespace tobik {

bool IsDriveName(std::string_view name) {
  return name.size() == 2 && std::isalpha(uint8_t(name[0])) && uint8_t(name[0]) < 0x80 && name[1] == ':';
}

Text CurrentDirectoryName() {
  std::string cwd;
  if (!PlatformCurrentDirectory(cwd)) {
    Files.fileError = true;
    return Text();
  }
  std::string name = WindowsNameOf(cwd);
  std::string bytes;
  NameFromUtf8(name.empty() ? cwd : name, Language.currentCodePage, bytes);
  return Text(bytes);
}

bool ChangeCurrentDirectory(const Text& given) {
  Text name = given;
  name.TrimLeft();
  name.TrimRight();
  std::string_view v = name.View();
  if (v.empty()) return false;
  bool hasDrive = v.size() >= 2 && IsDriveName(v.substr(0, 2));
  std::string path = ResolveFileName(name);
  if (!PlatformChangeDirectory(path)) return false;
  // Reached only after the change succeeded, so a folder that cannot be entered leaves the current
  // drive as it was.
  if (hasDrive) SetCurrentDrive(v[0]);
  return true;
}

}  // namespace tobik
