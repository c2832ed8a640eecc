// Console mode: the program talks through standard input, output and error.
#include "ui/console.h"

#include <string>

#include "base/codepage.h"
#include "base/languages.h"
#include "engine/compiler.h"
#include "engine/element_ids.h"
#include "engine/element_registry.h"
#include "platform/platform.h"
#include "ui/print_log.h"

namespace tobik {

bool ConsoleMode = false;

namespace {

// Returns early when the state is already right, so the platform hears only of real switches.
// Turning the mode on twice makes one PlatformSetConsoleMode call.
void SetConsoleMode(bool on) {
  if (on == ConsoleMode) return;
  ConsoleMode = on;
  PlatformSetConsoleMode(on);
}

void ExecToggleConsole() { SetConsoleMode(!ConsoleMode); }
void ExecSetConsole() { SetConsoleMode(RunLogical() != 0); }
uint8_t ExecConsoleMode() { return ConsoleMode; }

// Shared by both print commands, which differ only in the stream. The operand runs and the text is
// logged even with console mode off; just the console write depends on the mode. An empty text is
// neither logged nor written.
void Write(ConsoleStream stream) {
  Text text;
  RunText(text);
  if (text.Length() == 0) return;
  std::string utf8 = ToUtf8(text.View(), Language.currentCodePage);
  LogPrinted(utf8);
  if (ConsoleMode) PlatformConsoleWrite(stream, utf8);
}
void ExecPrint() { Write(ConsoleStream::Output); }
void ExecPrintError() { Write(ConsoleStream::Error); }

// Clearing first makes the result an empty text when console mode is off or the platform has no
// line to give.
void ExecReadLine(Text& out) {
  out.Clear();
  std::string line;
  if (!ConsoleMode || !PlatformConsoleReadLine(line)) return;
  std::string bytes;
  // Every trailing CR and LF is stripped after the conversion, so "abc" followed by CR LF yields
  // "abc", and a bare line end yields an empty text.
  FromUtf8Lossy(line, Language.currentCodePage, bytes);
  while (!bytes.empty() && (bytes.back() == '\r' || bytes.back() == '\n')) bytes.pop_back();
  out = Text(bytes);
}

constexpr Operand kTextOperand[] = {{Kind::Text}};

// kConsole has two rows, told apart by kind: as a command it sets the mode, as a logical value it
// reads it.
const ElementRow kConsoleElements[] = {
    {.id = kConsole, .kind = Kind::Command, .shape = Shape::Custom, .fn = AsAny(ExecSetConsole),
     .compile = CompileLogicalSetting<ExecSetConsole, ExecToggleConsole>,
     .meaning = "set console mode; toggle it without an operand"},
    {.id = kConsole, .kind = Kind::Logical, .shape = Shape::Plain, .fn = AsAny(ExecConsoleMode),
     .meaning = "console mode is on"},
    {.id = kPrint, .kind = Kind::Command, .shape = Shape::Positional, .fn = AsAny(ExecPrint),
     .operands = kTextOperand, .meaning = "write the text to standard output"},
    {.id = kPrintError, .kind = Kind::Command, .shape = Shape::Positional, .fn = AsAny(ExecPrintError),
     .operands = kTextOperand, .meaning = "write the text to standard error"},
    {.id = kReadLine, .kind = Kind::Text, .shape = Shape::Plain, .fn = AsAny(ExecReadLine),
     .meaning = "a line read from the console"},
};

}  // namespace

void RegisterConsoleElements() {
  RegisterElements(kConsoleElements);
  // ExecToggleConsole is not the fn of any row, just a template argument of the compile handler,
  // so it is named separately here.
  NameExecutor(AsAny(ExecToggleConsole), "console");
}

void ResetConsole() { ConsoleMode = false; }

}  // namespace tobik
