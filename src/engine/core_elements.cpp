// Elements of the engine's own: stop commands, logical constants and the
// exit code.
#include <cmath>

#include "base/exit.h"
#include "engine/compiler.h"
#include "engine/element_ids.h"
#include "engine/element_registry.h"

namespace tobik {

namespace {

// OR keeps a stop flag that is already raised, so several can be pending at once.
void ExecBreak() { StopFlags |= kStopBreak; }
void ExecReturn() { StopFlags |= kStopReturn; }

void ExecSetReturnCode() {
  // The operand is the item after this one, run through RunNumber. Adding a half before truncating
  // rounds 2.5 to 3 and 2.4 to 2.
  double v = std::trunc(RunNumber() + 0.5);
  if (!(v >= 0)) v = 0;  // NaN too
  // Capped before the cast, since converting a double beyond the range of uint32_t is undefined:
  // 5000000000 ends as 4294967295.
  if (v > 4294967295.0) v = 4294967295.0;
  ExitCode = uint32_t(v);
}
double ExecReturnCode() { return double(ExitCode); }

constexpr Operand kNumberOperand[] = {{Kind::Number}};

// The registry stores pointers to these rows, so the array must have static lifetime. kReturnCode
// may stand twice because its rows differ in kind.
const ElementRow kCoreElements[] = {
    {.id = kBreak, .kind = Kind::Command, .shape = Shape::Plain, .fn = AsAny(ExecBreak), .meaning = "leave the enclosing loop"},
    {.id = kReturn, .kind = Kind::Command, .shape = Shape::Plain, .fn = AsAny(ExecReturn), .meaning = "leave the function"},
    {.id = kTrue, .kind = Kind::Logical, .shape = Shape::Plain, .fn = AsAny(ExecTrue), .meaning = "true"},
    {.id = kFalse, .kind = Kind::Logical, .shape = Shape::Plain, .fn = AsAny(ExecFalse), .meaning = "false"},
    {.id = kReturnCode, .kind = Kind::Command, .shape = Shape::Operand, .fn = AsAny(ExecSetReturnCode),
     .operands = kNumberOperand, .meaning = "set the exit code"},
    {.id = kReturnCode, .kind = Kind::Number, .shape = Shape::Plain, .fn = AsAny(ExecReturnCode), .meaning = "the exit code"},
};

}  // namespace

void RegisterCoreElements() { RegisterElements(kCoreElements); }

}  // namespace tobik
