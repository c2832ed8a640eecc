// The 3D scene: its elements, its state at program start, and the scene
// dump of `tobik run --scene-out`.
#pragma once
#include "base/module_option.h"

namespace tobik {

void RegisterD3Module();
void ResetD3Module();
// At the program's end: the scene as text into the --scene-out file.
void WriteSceneDump();
void FinishSceneDump();
// The program's end: the scene dump, then 3D closes.
void ShutDown3D();
struct PlatformEvent;
// The main window changed size or place: the view follows.
void Handle3DWindowEvent(const PlatformEvent& event);
extern const ModuleOption kD3Options[1];

}  // namespace tobik
