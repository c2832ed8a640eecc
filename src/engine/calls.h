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

// The call executors of the engine's own kinds, in their kinds' rows.
void RegisterCalls();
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
