/*
 * Shares the console-mode flag and the calls that register its elements and clear it.
 */
#pragma once

namespace tobik {

extern bool ConsoleMode;
void RegisterConsoleElements();
void ResetConsole();

}  // namespace tobik
