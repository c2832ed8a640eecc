// Uses of a list's size, index and step.
#pragma once
#include <cstdint>

#include "engine/element_registry.h"
#include "engine/item_info.h"

namespace tobik {

// A use of list part `item` (255, 256 or 257) of the list of `decl`.
bool CompileListPart(Kind kind, int32_t index, const ProgItem& item, const ItemInfo& decl, bool local);
void NameListParts();

}  // namespace tobik
