/*
 * Keeps a log of status texts: the option's setter opens it, LogStatusText turns each text into
 * one UTF-8 line and appends it if new, and FinishStatusLog ends it.
 */
#include "field/status_log.h"

#include "base/codepage.h"
#include "base/languages.h"
#include "base/run_log.h"
#include "engine/main_loop.h"

namespace tobik {

namespace {

RunLog statusLog;
std::string lastLine;

bool OpenStatusLog(std::string_view path, std::string& error) {
  lastLine.clear();
  return statusLog.Open(path, error);
}

}  // namespace

const ModuleOption kFieldOptions[1] = {
    {.name = "--status-out",
     .argument = "FILE",
     .help = "every change of the status line, a line \"TICK TEXT\" each (UTF-8)",
     .set = OpenStatusLog},
};

void LogStatusText(const Text& text) {
  if (!statusLog.IsOpen()) return;
  std::string line = ToUtf8(text.View(), Language.currentCodePage);
  // One line each: line breaks in the text show as spaces.
  for (char& c : line)
    if (c == '\r' || c == '\n') c = ' ';
  // Compared after line breaks became spaces, so "a\nb" following "a b" adds nothing; an empty
  // first text is skipped too.
  if (line == lastLine) return;
  lastLine = line;
  statusLog.Append(std::to_string(TickCount) + " " + line + "\n");
}

void FinishStatusLog() { statusLog.Finish("the status lines (--status-out)"); }

}  // namespace tobik
