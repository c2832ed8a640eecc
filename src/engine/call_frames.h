// Pushing and releasing the frames of calls, for the value tables the
// engine holds.
#pragma once

namespace tobik {

void RegisterCallFrames();

// The push of a copy of number entry param (a local's initial value).
void ExecPushNumber();

}  // namespace tobik
