// Elements that run other programs, with and without waiting.
#include "engine/compiler.h"
#include "engine/element_ids.h"
#include "engine/element_registry.h"
#include "system/run_program.h"

namespace tobik {

namespace {

Text ReadCommandLine() {
  Text t;
  RunText(t);
  return t;
}

// Does not wait, so the 0 that RunCommandLine gives for a started program says nothing of how it
// ended.
void ExecRunProgram() { RunCommandLine(ReadCommandLine(), false); }
// The exit code becomes a double as the element's number. A start that fails gives 1, like a
// program that ends with 1; the error flag tells them apart.
double ExecRunAndWait() { return RunCommandLine(ReadCommandLine(), true); }
void ExecRunAndWaitCommand() { RunCommandLine(ReadCommandLine(), true); }

constexpr Operand kText[] = {{Kind::Text}};

// kRunAndWait has two rows, told apart by kind: as a number it gives the exit code, as a command
// it drops it.
const ElementRow kProgramElements[] = {
    {.id = kRunProgram, .kind = Kind::Command, .shape = Shape::Positional, .fn = AsAny(ExecRunProgram), .operands = kText, .meaning = "run a program"},
    {.id = kRunAndWait, .kind = Kind::Number, .shape = Shape::Positional, .fn = AsAny(ExecRunAndWait), .operands = kText, .meaning = "run a program and wait: its exit code"},
    {.id = kRunAndWait, .kind = Kind::Command, .shape = Shape::Positional, .fn = AsAny(ExecRunAndWaitCommand), .operands = kText, .meaning = "run a program and wait"},
};

}  // namespace

void RegisterProgramElements() { RegisterElements(kProgramElements); }

}  // namespace tobik
