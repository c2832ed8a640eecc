// All dynamic memory of the runtime goes through these operations; running
// out of memory never returns to the caller.
#pragma once
#include <cstddef>
#include <cstdint>

namespace tobik {

bool MemInit();
void MemTerm();
// Size 0 counts as 1. Contents are not cleared.
void* MemAlloc(size_t size);
// Null is ignored, and so is an address that is not a live pool block.
void MemFree(void* block);
// Null allocates; size 0 frees and returns null. Pool blocks stay in place
// while they are within four times the new size.
void* MemRealloc(void* block, size_t size);

// The address space the process may map (SIZE_MAX without a limit).
size_t AddressSpaceLimit();

// The bytes a live block holds, all of them the owner's: at least the size
// asked for (a pool's size class, the heap's usable size).
size_t MemBlockSize(const void* block);

// For tests and benchmarks.
bool MemIsPoolBlock(const void* block);
struct MemStats {
  uint32_t regions = 0;         // reserved regions
  uint32_t committedPages = 0;  // pool pages committed in them
};
MemStats MemGetStats();

}  // namespace tobik
