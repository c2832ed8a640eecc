// Variables, lists and the frames of calls.
#pragma once
#include <cstdint>

#include "engine/element_registry.h"
#include "engine/variable_forms.h"

namespace tobik {

// Entries of each kind, and list records, that the arguments compiled so
// far push for a call under construction: the local forms add them.
extern int32_t PendingEntries[kKindCount];
extern int32_t PendingLists;

// A use of a declaration (reference to GLOBAL or LOCAL): a read, an
// assignment (as a command), or a list part.
bool CompileVariable(Kind kind, int32_t index);

// Where the declaration that item `index` refers to keeps a variable of
// `type`: its form, and the item parameters that address it.
bool ResolveVariable(int32_t index, Kind type, Form& form, int32_t& param, int32_t& data);

// Entries in the value table of a kind (0 for kinds without a table yet).
int32_t TableCount(Kind kind);
void RegisterVariables();

}  // namespace tobik
