#include "host/memory.h"

#include <cstdlib>

#include "host/exit.h"

// The system allocator stands in until the pooled manager replaces it.
namespace tobik {

bool MemInit() { return true; }
void MemTerm() {}

void* MemAlloc(size_t size) {
  void* p = std::malloc(size ? size : 1);
  if (!p) OutOfMemory();
  return p;
}

void MemFree(void* block) { std::free(block); }

void* MemRealloc(void* block, size_t size) {
  void* p = std::realloc(block, size ? size : 1);
  if (!p) OutOfMemory();
  return p;
}

}  // namespace tobik
