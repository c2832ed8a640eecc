#include "field/status_log.h"

#include <cstdio>

#include "base/codepage.h"
#include "base/exit.h"
#include "base/languages.h"
#include "engine/main_loop.h"

namespace tobik {

namespace {

std::FILE* logFile = nullptr;
std::string lastLine;
bool failed = false;

bool OpenStatusLog(std::string_view path, std::string& error) {
  if (logFile) std::fclose(logFile);
  logFile = std::fopen(std::string(path).c_str(), "w");
  if (!logFile) {
    error = std::string(path) + " cannot be written";
    return false;
  }
  lastLine.clear();
  failed = false;
  return true;
}

}  // namespace

const ModuleOption kFieldOptions[1] = {
    {.name = "--status-out",
     .argument = "FILE",
     .help = "every change of the status line, a line \"TICK TEXT\" each (UTF-8)",
     .set = OpenStatusLog},
};

void LogStatusText(const Text& text) {
  if (!logFile || failed) return;
  std::string line = ToUtf8(text.View(), Language.currentCodePage);
  // One line each: line breaks in the text show as spaces.
  for (char& c : line)
    if (c == '\r' || c == '\n') c = ' ';
  if (line == lastLine) return;
  lastLine = line;
  if (std::fprintf(logFile, "%lld %s\n", static_cast<long long>(TickCount), line.c_str()) < 0) failed = true;
}

void FinishStatusLog() {
  if (!logFile) return;
  if (std::fclose(logFile) != 0 || failed) NoteLostOutput("the status lines (--status-out)");
  logFile = nullptr;
}

}  // namespace tobik
