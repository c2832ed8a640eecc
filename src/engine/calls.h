// Calls of program functions and the frame each call builds.
#pragma once
#include <cstdint>

#include "engine/element_registry.h"

namespace tobik {

constexpr int32_t kMaxCallDepth = 200;
extern int32_t CallDepth;  // nested calls still allowed

// A PROGRAM item of element 47 that refers to a declaration.
bool CompileCall(Kind kind, int32_t index);
// The call of the function whose local tree starts at LOCAL record 0.
bool CompileMainCall();

// Frame building of a call, supplied per value kind by the module that owns
// the kind's value table. `declaration` is a LOCAL record of the callee,
// `argument` the PROGRAM record of its argument or -1. Returns the number of
// table entries the emitted item pushes.
struct FrameOps {
  int32_t (*emitPush)(int32_t declaration, int32_t argument) = nullptr;
  AnyFn releaseFn = nullptr;  // param = entries to remove
};
void SetFrameOps(Kind kind, FrameOps ops);
// Push-list (param: the list's record) and release of list records.
void SetListFrameOps(AnyFn pushList, AnyFn releaseLists);


// Runs the compiled program from its entry until it returns.
void RunProgramEntry();

void ExecCallProcedure();
double ExecCallNumber();
uint8_t ExecCallLogical();
void ExecCallText(Text& out);
void ExecSelfReference();

}  // namespace tobik
