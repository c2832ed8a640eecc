// The one place that knows every element module.
#pragma once

namespace tobik {

// Registers the elements of every module and the services' parts of each
// tick and of every exit; safe to call more than once.
void RegisterAllModules();
// Stops the services of every module after the program, in the order of
// the shut-down, with the window and the timer at their places.
void ShutDownModules();

}  // namespace tobik
