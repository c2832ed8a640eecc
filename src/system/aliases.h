// Display names of files, per language, in "ALIASES.INI" beside them.
#pragma once

#include "engine/text.h"

namespace tobik {

// The alias of the input file: the first non-empty value of the current
// language, the start-up language, English, then the table's languages;
// else the file name without its last extension.
Text InputAlias();
// Sets (or, for an empty text, removes) the output file's alias in the
// current language.
void SetOutputAlias(const Text& alias);

}  // namespace tobik
