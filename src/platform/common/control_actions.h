// What standard controls do when the user acts on them, where no system
// widget does it for us: the headless backend, and controls of the
// desktop that have no widget of their own.
#pragma once
#include "platform/window.h"

namespace tobik {

// Carries the action out on the shared state of the control and posts
// what the control reports (focus first, as a click gives it). Ignored
// where a user could not act: an object that is not live, visible and
// enabled, or whose window is hidden or blocked by a modal window.
void ActOnControl(const PlatformUserAction& action);

}  // namespace tobik
