// Builds the global value tables and the working tables of the trees.
#pragma once

#include "engine/text_choice.h"

namespace tobik {

extern TextCursors ProgramTextCursors;

// The program must have been opened into Program.image.
void LoadProgram();
// Empties the value tables (tests load several programs in one process).
void UnloadProgram();

// The media sections are loaded by the modules of their value types, in
// section order.
using SectionLoader = void (*)(const ProgramImage& image);
void SetSectionLoader(int section, SectionLoader load);

}  // namespace tobik
