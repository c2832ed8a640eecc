/*
 * Carries out file and directory requests made by Windows names: a name is trimmed, mapped to a
 * path by ResolveFileName and handed to the platform calls. Creating, deleting, copying and moving
 * files call CloseFiles before they touch the disk, so that buffered output is written and neither
 * of the program's own files is open meanwhile. CreateFileNamed leans on CreateDirectoryNamed when
 * a folder is missing, while ExistsNamed and ListFiles leave the matching to FindFiles.
 */
#include "system/file_operations.h"

#include <string>
#include <vector>

#include "base/codepage.h"
#include "base/languages.h"
#include "platform/platform_file_system.h"
#include "system/current_directory.h"
#include "system/drives.h"
#include "system/file_attributes.h"
#include "system/file_names.h"
#include "system/file_search.h"
#include "system/files.h"

namespace tobik {

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

bool Facts(const std::string& path, FileFacts& facts) { return !path.empty() && PlatformFileFacts(path, facts); }

// "a/../b" is "b", as Windows reads names, so that no folder "a" is made
// on the way; ".." that climbs above the start stays.
std::string WithoutClimbs(const std::string& path) {
  // For example "x/a/../b" gathers x and a, drops a at the "..", and gives "x/b". An empty part is
  // kept only at the front, where it stands for a leading slash, so "a//b" becomes "a/b".
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= path.size()) {
    size_t slash = path.find('/', start);
    if (slash == std::string::npos) slash = path.size();
    std::string part = path.substr(start, slash - start);
    if (part == ".." && !parts.empty() && parts.back() != ".." && !parts.back().empty()) parts.pop_back();
    else if (part != "." && (!part.empty() || parts.empty())) parts.push_back(part);
    start = slash + 1;
  }
  std::string out;
  for (size_t i = 0; i < parts.size(); ++i) out += (i ? "/" : "") + parts[i];
  // "a/.." leaves no parts at all, which means the current directory.
  return out.empty() ? "." : out;
}

}  // namespace

bool CreateFileNamed(const Text& given) {
  Text name = TrimmedName(given);
  std::string_view v = name.View();
  // A name that ends in a separator can only mean a folder, so no file is made for it.
  if (v.empty() || IsSeparator(v.back())) return false;
  CloseFiles();
  if (PlatformCreateFile(ResolveFileName(name))) return true;
  FileFacts facts;
  // Something is there already but could not be emptied: a file passes, a directory does not.
  if (Facts(ResolveFileName(name), facts)) return !facts.directory;
  std::string_view folder, last;
  SplitFolder(v, folder, last);
  // Folders are made only now that the plain attempt has failed and nothing is there. "A\B\C.TXT"
  // hands on "A\B\", whose last backslash CreateDirectoryNamed strips.
  if (folder.empty() || !CreateDirectoryNamed(Text(folder))) return false;
  // Resolved afresh, because the mapping looks at existing names and the folders have only just
  // been made.
  return PlatformCreateFile(ResolveFileName(name));
}

bool CreateDirectoryNamed(const Text& given) {
  Text name = given;
  int32_t n = name.Length();
  while (n > 0 && (name.CharAt(n - 1) == ' ' || IsSeparator(name.CharAt(n - 1)))) --n;
  name = name.Left(n);
  name.TrimLeft();
  if (name.Length() == 0) return false;
  std::string path = ResolveFileName(name);
  if (path.empty()) return false;
  if (path[0] != '/') path = WithoutClimbs(path);
  // The result is not looked at, since the facts decide: a directory that was there before counts
  // as success, a file of that name does not.
  PlatformMakeDirectory(path);
  FileFacts facts;
  return Facts(path, facts) && facts.directory;
}

bool DeleteNamed(const Text& given) {
  Text name = TrimmedName(given);
  if (name.Length() == 0) return false;
  CloseFiles();
  std::string path = ResolveFileName(name);
  FileFacts facts;
  if (!Facts(path, facts)) return false;
  // Windows keeps read-only files from being deleted.
  if (facts.regular && !facts.ownerWritable) return false;
  return PlatformDeleteFile(path) || (facts.directory && PlatformRemoveDirectory(path));
}

bool ExistsNamed(const Text& given) {
  Text name = TrimmedName(given);
  std::string_view v = name.View();
  // Bare drives and drive roots have no last part to search for, so they are answered here and not
  // by FindFiles.
  if (IsDriveName(v)) return DrivePresent(v[0], false);
  if (v.size() == 3 && IsDriveName(v.substr(0, 2)) && IsSeparator(v[2])) return DrivePresent(v[0], true);
  FoundFiles found;
  // FindFiles also gives true for a readable folder without a match, hence the look at the names.
  return v.size() > 0 && FindFiles(name, found) && !found.names.empty();
}

bool ListFiles(const Text& masks, Text& list) {
  std::string out;
  bool ok = true;
  std::string_view all = masks.View();
  if (TrimmedName(masks).Length() == 0) all = "*.*";
  size_t start = 0;
  // The "<=" lets the text after the last semicolon have its turn; empty pieces, as in
  // "*.TXT;;*.DOC", are skipped.
  while (start <= all.size()) {
    size_t semicolon = all.find(';', start);
    if (semicolon == std::string_view::npos) semicolon = all.size();
    Text mask = TrimmedName(Text(all.substr(start, semicolon - start)));
    start = semicolon + 1;
    if (mask.Length() == 0) continue;
    FoundFiles found;
    // One unreadable folder makes the result false, but the other masks are still searched and the
    // list still gets their names. A name that two masks find is listed twice.
    if (!FindFiles(mask, found)) {
      ok = false;
      continue;
    }
    for (const std::string& n : found.names) {
      std::string bytes;
      NameFromUtf8(n, Language.currentCodePage, bytes);
      out += bytes + "\r\n";
    }
  }
  list = Text(out);
  return ok;
}

bool CopyInputToOutput() {
  CloseFiles();
  // Both positions go back to the start even when the copy then fails.
  Files.inputPos = Files.outputPos = 0;
  std::string from = ResolveFileName(Files.inputName), to = ResolveFileName(Files.outputName);
  if (Files.inputName.Length() == 0 || Files.outputName.Length() == 0 || !PlatformCopyFile(from, to)) return false;
  // Attributes go with the copy, as on Windows.
  std::string stored;
  if (PlatformGetUserAttribute(from, "DOSATTRIB", stored)) PlatformSetUserAttribute(to, "DOSATTRIB", stored);
  return true;
}

bool MoveInputToOutput() {
  CloseFiles();
  Files.inputPos = Files.outputPos = 0;
  if (Files.inputName.Length() == 0 || Files.outputName.Length() == 0) return false;
  std::string from = ResolveFileName(Files.inputName), to = ResolveFileName(Files.outputName);
  std::string real = PlatformRealPath(from);
  // Both names can lead to one file because the mapping ignores case. With "readme.txt" on disk,
  // the output name "README.TXT" resolves to "readme.txt" too, so the target is put together from
  // the resolved folder and the last part as written.
  if (!real.empty() && PlatformRealPath(to) == real) {
    // The same file under a name that differs in case: renamed to the
    // name as written.
    std::string_view folder, last;
    SplitFolder(Files.outputName.View(), folder, last);
    std::string base = folder.empty() ? "" : ResolveFileName(Text(folder));
    if (!base.empty() && base.back() != '/') base += '/';
    to = base + NameToUtf8(last, Language.currentCodePage);
    // The file already bears exactly this name, so there is nothing to rename.
    if (to == from) return false;
  }
  return PlatformMoveFile(from, to);
}

}  // namespace tobik
