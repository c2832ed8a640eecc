// All dynamic memory of the runtime goes through these operations; running
// out of memory never returns to the caller.
#pragma once
#include <cstddef>

namespace tobik {

bool MemInit();
void MemTerm();
void* MemAlloc(size_t size);
void MemFree(void* block);
void* MemRealloc(void* block, size_t size);

}  // namespace tobik
