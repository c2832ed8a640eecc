// Elements of the engine's own: stop commands, constants, exit code, the
// command line and the basic text constants.
#include <cmath>

#include "engine/compiler.h"
#include "engine/command_line.h"
#include "engine/element_registry.h"
#include "engine/number_text.h"
#include "engine/operands.h"
#include "engine/value_tables.h"
#include "host/exit.h"
#include "host/startup.h"

namespace tobik {

namespace {

void ExecBreak() { StopFlags |= kStopBreak; }
void ExecReturn() { StopFlags |= kStopReturn; }

void ExecSetReturnCode() {
  double v = std::trunc(RunNumber() + 0.5);
  if (!(v >= 0)) v = 0;  // NaN too
  if (v > 4294967295.0) v = 4294967295.0;
  ExitCode = uint32_t(v);
}
double ExecReturnCode() { return double(ExitCode); }

void ExecCommandLine(Text& out) { out = CommandLineText; }

void ExecCommandLineWord(Text& out) {
  int32_t k = ReadInt32Operand();
  out = Text(CommandLineWord(CommandLineText.View(), k));
}

void ExecToText(Text& out) { out = Text(FormatNumber(RunNumber())); }

void ExecEmptyText(Text& out) { out.Clear(); }

void ExecLineBreak(Text& out) {
  static const Text kCrLf("\r\n", 2);
  out = kCrLf;
}

// A text constant reads the copy of constant k that the compiler appended
// to the text table, so that the language switch reaches it.
void ExecTextConstant(Text& out) { out = Values.texts[Self()->param]; }

bool CompileTextConstant(int32_t index, const ElementRow& row) {
  int32_t name = Program.Tree(kSecProgram)[size_t(index)].name;
  Text value;
  if (name != -1) {
    if (name < 0 || size_t(name) >= Program.image.Count(kSecText) || name >= Values.texts.Count())
      return false;
    value = Values.texts[name];
  }
  Values.texts.Append(value);
  EmitItem(row.fn, Values.texts.Count() - 1);
  return true;
}

void ExecConcat(Text& out) {
  int32_t n = Self()->param;
  RunText(out);
  Text part;
  for (int32_t i = 0; i < n; ++i) {
    RunText(part);
    out.Append(part);
  }
}
void ExecConcatOne(Text& out) { RunText(out); }

constexpr Operand kNumberOperand[] = {{Kind::Number}};
constexpr Operand kTextOperand[] = {{Kind::Text}};

const ElementRow kCoreElements[] = {
    {.id = 9, .kind = Kind::Command, .shape = Shape::Plain, .fn = AsAny(ExecBreak), .meaning = "leave the enclosing loop"},
    {.id = 73, .kind = Kind::Command, .shape = Shape::Plain, .fn = AsAny(ExecReturn), .meaning = "leave the function"},
    {.id = 65, .kind = Kind::Logical, .shape = Shape::Plain, .fn = AsAny(ExecTrue), .meaning = "true"},
    {.id = 66, .kind = Kind::Logical, .shape = Shape::Plain, .fn = AsAny(ExecFalse), .meaning = "false"},
    {.id = 245, .kind = Kind::Command, .shape = Shape::Operand, .fn = AsAny(ExecSetReturnCode),
     .operands = kNumberOperand, .operandCount = 1, .meaning = "set the exit code"},
    {.id = 245, .kind = Kind::Number, .shape = Shape::Plain, .fn = AsAny(ExecReturnCode), .meaning = "the exit code"},
    {.id = 244, .kind = Kind::Text, .shape = Shape::Plain, .fn = AsAny(ExecCommandLine),
     .meaning = "the process command line"},
    {.id = 64, .kind = Kind::Text, .shape = Shape::Custom, .fn = AsAny(ExecTextConstant),
     .compile = CompileTextConstant, .meaning = "text constant"},
    {.id = 285, .kind = Kind::Text, .shape = Shape::Nary, .fn = AsAny(ExecConcat), .operands = kTextOperand,
     .operandCount = 1, .oneFn = AsAny(ExecConcatOne), .meaning = "the operands joined"},
    {.id = 523, .kind = Kind::Text, .shape = Shape::Plain, .fn = AsAny(ExecLineBreak), .meaning = "the line break CR LF"},
    {.id = 580, .kind = Kind::Text, .shape = Shape::Positional, .fn = AsAny(ExecCommandLineWord),
     .operands = kNumberOperand, .operandCount = 1, .meaning = "command-line word N"},
    {.id = 287, .kind = Kind::Text, .shape = Shape::Operand, .fn = AsAny(ExecToText), .operands = kNumberOperand,
     .operandCount = 1, .meaning = "the number as text"},
    {.id = 717, .kind = Kind::Text, .shape = Shape::Plain, .fn = AsAny(ExecEmptyText), .meaning = "the empty text"},
    {.id = 718, .kind = Kind::Text, .shape = Shape::Plain, .fn = AsAny(ExecEmptyText), .meaning = "the empty text"},
};

}  // namespace

void RegisterCoreElements() {
  RegisterElements(kCoreElements);
  SetEmptyValueExecutor(Kind::Text, AsAny(ExecEmptyText));
}

}  // namespace tobik
