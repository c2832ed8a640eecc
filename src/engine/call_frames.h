// Pushing and releasing the frames of calls, for the value tables the
// engine holds.
#pragma once

namespace tobik {

void RegisterCallFrames();

}  // namespace tobik
