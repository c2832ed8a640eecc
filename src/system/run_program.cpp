#include "system/run_program.h"

#include <string>
#include <vector>

#include "base/codepage.h"
#include "base/languages.h"
#include "engine/command_line.h"
#include "platform/platform_file_system.h"
#include "platform/platform_processes.h"
#include "system/current_directory.h"
#include "system/file_names.h"
#include "system/files.h"

namespace tobik {

namespace {

std::string Utf8Of(std::string_view bytes) { return ToUtf8(bytes, Language.currentCodePage); }

bool IsRegularFile(const std::string& path) {
  FileFacts facts;
  return !path.empty() && PlatformFileFacts(path, facts) && facts.regular;
}

// "cd" in either case followed by a tab, space, full stop or backslash.
bool IsChangeDirectory(std::string_view line) {
  if (line.size() < 3 || (line[0] != 'c' && line[0] != 'C') || (line[1] != 'd' && line[1] != 'D')) return false;
  char c = line[2];
  return c == '\t' || c == ' ' || c == '.' || c == '\\';
}

// The path to start for the program word, and whether PATH is searched.
// A name with a folder or drive goes through the name mapping; a path of
// this system (the runtime's own, say) is taken as it is when the mapping
// finds nothing. A bare name is looked for in the current directory as on
// Windows, then in PATH.
bool ProgramPath(const std::string& word, std::string& path, bool& searchPath) {
  searchPath = false;
  std::string utf8 = Utf8Of(word);
  path = ResolveFileName(Text(word));
  if (word.find_first_of("\\/:") != std::string::npos) {
    if (IsRegularFile(path)) return true;
    path = utf8;
    return !utf8.empty() && utf8[0] == '/' && IsRegularFile(path);
  }
  if (IsRegularFile(path)) {
    path = "./" + path;
    return true;
  }
  path = utf8;
  searchPath = true;
  return !path.empty();
}

bool Start(const std::vector<std::string>& words, bool searchPath, bool wait, int32_t& exitCode) {
  // A child that reads what the program wrote finds all of it.
  FlushOutput();
  int64_t id;
  if (!PlatformStartProcess(words, searchPath, !wait, id)) return false;
  exitCode = wait ? PlatformWaitProcess(id) : 0;
  return true;
}

int32_t Failed() {
  Files.fileError = true;
  return 1;
}

}  // namespace

int32_t RunCommandLine(const Text& commandLine, bool wait) {
  Text line = commandLine;
  line.TrimLeft();
  if (line.Length() == 0) return 0;
  Text whole = line;
  whole.TrimRight();
  std::string_view v = whole.View();
  // Changes of drive and directory start nothing, as a program named "cd"
  // would change only its own directory.
  if (IsDriveName(v)) return ChangeCurrentDirectory(whole) ? 0 : Failed();
  if (IsChangeDirectory(v)) return ChangeCurrentDirectory(Text(v.substr(2))) ? 0 : Failed();

  std::vector<std::string> words = CommandLineWords(line.View());
  int32_t exitCode = 0;
  std::string path;
  bool searchPath;
  if (!words.empty() && ProgramPath(words[0], path, searchPath)) {
    std::vector<std::string> argv = {path};
    for (size_t i = 1; i < words.size(); ++i) argv.push_back(Utf8Of(words[i]));
    if (Start(argv, searchPath, wait, exitCode)) return exitCode;
  }
  if (Start({"/bin/sh", "-c", Utf8Of(line.View())}, false, wait, exitCode)) return exitCode;
  return Failed();
}

void CollectEndedPrograms() { PlatformCollectEndedProcesses(); }

}  // namespace tobik
