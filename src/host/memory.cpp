// Pooled memory manager. Blocks up to 4096 bytes come from ten size-class
// pools whose pages are committed on demand inside 1 MB regions; larger
// blocks come from the heap (the C library's, which reports block sizes).
//
// All regions are carved out of one address range reserved at start-up, so
// whether a pointer is a pool block is a range test plus one RegionMap
// byte, and its page descriptor is found by address arithmetic.
//
// Single-threaded by design: no locks.
#include "host/memory.h"

#include <malloc.h>
#include <sys/mman.h>

#include <cassert>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "host/exit.h"

#if defined(__SANITIZE_ADDRESS__)
#define TOBIK_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TOBIK_ASAN 1
#endif
#endif
#ifdef TOBIK_ASAN
#include <sanitizer/asan_interface.h>
// Free pool blocks are poisoned past their two links, so that the
// sanitizer sees uses of freed blocks inside the pools too.
#define POISON(p, n) ASAN_POISON_MEMORY_REGION((p), (n))
#define UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION((p), (n))
#else
#define POISON(p, n) ((void)(p), (void)(n))
#define UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace tobik {

namespace {

constexpr uint32_t kPageSize = 4096;
constexpr uint32_t kRegionSize = 1u << 20;
constexpr uint32_t kPagesPerRegion = kRegionSize / kPageSize;  // page 0 is the header
constexpr uint32_t kRegionCount = 1919;
constexpr uint32_t kClassCount = 10;
constexpr uint32_t kLargestBlock = 4096;
constexpr uint32_t kNone = 0xFFFFFFFF;

// Links are 32-bit offsets from the arena base: the whole arena is below
// 2 GB, and offset 0 (region 0's header) is never a block.
struct FreeBlock {
  uint32_t next;
  uint32_t prev;
};

struct PageDescriptor {
  uint32_t next;  // free-page list, global page numbers
  uint32_t prev;
  uint16_t pool;  // kNoPool while the page is not committed for a pool
  uint16_t count;  // blocks handed out
  uint32_t unused;
};
static_assert(sizeof(PageDescriptor) == 16, "descriptors fill the header page");
constexpr uint16_t kNoPool = 0xFFFF;

struct RegionHeader {
  uint32_t committedPages;
};

struct Pool {
  uint32_t blockSize;
  uint32_t freeHead;   // offset of the first free block, 0 for none
  uint32_t sparePage;  // global page number, kNone for none
};

struct Manager {
  bool ready = false;
  uint8_t* base = nullptr;
  uint8_t regionMap[kRegionCount] = {};
  uint32_t freePages = kNone;  // head of the free-page list
  uint32_t spareRegion = kNone;
  uint32_t cursor = 0;
  Pool pools[kClassCount];
};
Manager M;

inline bool InArena(const void* p) {
  return M.base && uintptr_t(p) - uintptr_t(M.base) < uintptr_t(kRegionCount) * kRegionSize;
}
inline uint32_t OffsetOf(const void* p) { return uint32_t(static_cast<const uint8_t*>(p) - M.base); }
inline uint8_t* At(uint32_t offset) { return M.base + offset; }
inline uint32_t RegionOf(uint32_t offset) { return offset >> 20; }
inline uint32_t PageOf(uint32_t offset) { return offset >> 12; }  // global page number
inline uint8_t* PageAddress(uint32_t page) { return M.base + size_t(page) * kPageSize; }
inline RegionHeader* HeaderOf(uint32_t region) {
  return reinterpret_cast<RegionHeader*>(M.base + size_t(region) * kRegionSize);
}
inline PageDescriptor* Descriptor(uint32_t page) {
  return reinterpret_cast<PageDescriptor*>(M.base + size_t(page / kPagesPerRegion) * kRegionSize) +
         page % kPagesPerRegion;
}
inline FreeBlock* Block(uint32_t offset) { return reinterpret_cast<FreeBlock*>(M.base + offset); }

uint32_t ClassOf(size_t size) {
  uint32_t c = 0;
  while (M.pools[c].blockSize < size) ++c;
  return c;
}

bool Commit(void* p, size_t n) { return mprotect(p, n, PROT_READ | PROT_WRITE) == 0; }
void Decommit(void* p, size_t n) {
  madvise(p, n, MADV_DONTNEED);
  mprotect(p, n, PROT_NONE);
}

size_t RoundToHeap(size_t size) { return (size + 255) & ~size_t(255); }

void* HeapAlloc(size_t size) {
  void* p = std::malloc(RoundToHeap(size));
  if (!p) OutOfMemory();
  return p;
}

// ---- The free-page list.

void UnlinkPage(uint32_t page) {
  PageDescriptor* d = Descriptor(page);
  if (d->prev != kNone) Descriptor(d->prev)->next = d->next;
  else M.freePages = d->next;
  if (d->next != kNone) Descriptor(d->next)->prev = d->prev;
}

void PushFreePage(uint32_t page) {
  PageDescriptor* d = Descriptor(page);
  d->prev = kNone;
  d->next = M.freePages;
  if (M.freePages != kNone) Descriptor(M.freePages)->prev = page;
  M.freePages = page;
}

// ---- Regions.

bool ReserveRegion() {
  for (uint32_t tries = 0; tries < kRegionCount; ++tries) {
    uint32_t r = M.cursor;
    M.cursor = M.cursor + 1 == kRegionCount ? 0 : M.cursor + 1;
    if (M.regionMap[r]) continue;
    uint8_t* start = M.base + size_t(r) * kRegionSize;
    if (!Commit(start, kPageSize)) continue;
    HeaderOf(r)->committedPages = 0;
    M.regionMap[r] = 1;
    M.spareRegion = r;
    for (uint32_t k = kPagesPerRegion - 1; k >= 1; --k) {
      uint32_t page = r * kPagesPerRegion + k;
      Descriptor(page)->pool = kNoPool;
      Descriptor(page)->count = 0;
      PushFreePage(page);
    }
    return true;
  }
  return false;
}

void ReleaseRegion(uint32_t r) {
  for (uint32_t k = 1; k < kPagesPerRegion; ++k) UnlinkPage(r * kPagesPerRegion + k);
  M.regionMap[r] = 0;
  Decommit(M.base + size_t(r) * kRegionSize, kPageSize);
}

// ---- Pages of a pool.

void PushBlock(Pool& pool, uint32_t offset) {
  FreeBlock* b = Block(offset);
  b->next = pool.freeHead;
  b->prev = 0;
  if (pool.freeHead) Block(pool.freeHead)->prev = offset;
  pool.freeHead = offset;
}

void UnlinkBlock(Pool& pool, uint32_t offset) {
  FreeBlock* b = Block(offset);
  if (b->prev) Block(b->prev)->next = b->next;
  else pool.freeHead = b->next;
  if (b->next) Block(b->next)->prev = b->prev;
}

bool NewPage(uint32_t poolIndex) {
  if (M.freePages == kNone && !ReserveRegion()) return false;
  uint32_t page = M.freePages;
  uint8_t* start = PageAddress(page);
  if (!Commit(start, kPageSize)) return false;
  uint32_t region = page / kPagesPerRegion;
  ++HeaderOf(region)->committedPages;
  if (M.spareRegion == region) M.spareRegion = kNone;
  UnlinkPage(page);
  Pool& pool = M.pools[poolIndex];
  // Blocks go to the front of the free list in address order.
  uint32_t first = OffsetOf(start);
  for (uint32_t off = first + kPageSize - pool.blockSize;; off -= pool.blockSize) {
    PushBlock(pool, off);
    POISON(At(off) + sizeof(FreeBlock), pool.blockSize - sizeof(FreeBlock));
    if (off == first) break;
  }
  PageDescriptor* d = Descriptor(page);
  d->pool = uint16_t(poolIndex);
  d->count = 0;
  pool.sparePage = page;
  return true;
}

void ReleasePage(uint32_t page) {
  PageDescriptor* d = Descriptor(page);
  Pool& pool = M.pools[d->pool];
  uint32_t first = OffsetOf(PageAddress(page));
  for (uint32_t off = first; off < first + kPageSize; off += pool.blockSize) UnlinkBlock(pool, off);
  UNPOISON(PageAddress(page), kPageSize);
  Decommit(PageAddress(page), kPageSize);
  d->pool = kNoPool;
  d->count = 0;
  PushFreePage(page);
  uint32_t region = page / kPagesPerRegion;
  if (--HeaderOf(region)->committedPages == 0) {
    if (M.spareRegion != kNone && M.spareRegion != region) ReleaseRegion(M.spareRegion);
    M.spareRegion = region;
  }
}

// The descriptor of a live pool block, or null for an address that is not
// one (inside a free or foreign page, or not at a block start).
PageDescriptor* LiveBlock(uint32_t offset) {
  if ((offset & (kRegionSize - 1)) < kPageSize) return nullptr;  // a region header
  PageDescriptor* d = Descriptor(PageOf(offset));
  if (d->pool >= kClassCount || d->count == 0 || offset % M.pools[d->pool].blockSize != 0) return nullptr;
  return d;
}

}  // namespace

bool MemInit() {
  if (M.ready) return true;
  void* range = mmap(nullptr, size_t(kRegionCount) * kRegionSize, PROT_NONE,
                     MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (range == MAP_FAILED) return false;
  M = Manager();
  M.base = static_cast<uint8_t*>(range);
  for (uint32_t c = 0; c < kClassCount; ++c) M.pools[c] = {8u << c, 0, kNone};
  if (!ReserveRegion()) {
    munmap(range, size_t(kRegionCount) * kRegionSize);
    M.base = nullptr;
    return false;
  }
  M.ready = true;
  return true;
}

void MemTerm() {}

void* MemAlloc(size_t size) {
  if (size == 0) size = 1;
  if (size > kLargestBlock || !M.ready) return HeapAlloc(size);
  uint32_t c = ClassOf(size);
  Pool& pool = M.pools[c];
  if (!pool.freeHead && !NewPage(c)) return HeapAlloc(size);
  uint32_t offset = pool.freeHead;
  FreeBlock* b = Block(offset);
  pool.freeHead = b->next;
  if (pool.freeHead) Block(pool.freeHead)->prev = 0;
  uint32_t page = PageOf(offset);
  ++Descriptor(page)->count;
  if (pool.sparePage == page) pool.sparePage = kNone;
  UNPOISON(b, pool.blockSize);
  return b;
}

void MemFree(void* block) {
  if (!block) return;
  if (!InArena(block) || !M.regionMap[RegionOf(OffsetOf(block))]) {
    std::free(block);
    return;
  }
  uint32_t offset = OffsetOf(block);
  PageDescriptor* d = LiveBlock(offset);
  assert(d && "MemFree of an address that is not a live pool block");
  if (!d) return;
  Pool& pool = M.pools[d->pool];
  PushBlock(pool, offset);
  POISON(At(offset) + sizeof(FreeBlock), pool.blockSize - sizeof(FreeBlock));
  if (--d->count == 0) {
    uint32_t page = PageOf(offset);
    if (pool.sparePage != kNone && pool.sparePage != page) ReleasePage(pool.sparePage);
    pool.sparePage = page;
  }
}

void* MemRealloc(void* block, size_t size) {
  if (!block) return size ? MemAlloc(size) : nullptr;
  if (size == 0) {
    MemFree(block);
    return nullptr;
  }
  if (InArena(block) && M.regionMap[RegionOf(OffsetOf(block))]) {
    PageDescriptor* d = LiveBlock(OffsetOf(block));
    assert(d && "MemRealloc of an address that is not a live pool block");
    if (!d) return nullptr;
    size_t blockSize = M.pools[d->pool].blockSize;
    // Kept in place while the block is within four times the new size.
    if ((blockSize == 8 && size <= 8) || (blockSize >= size && blockSize / 4 < size)) return block;
    void* moved = MemAlloc(size);
    std::memcpy(moved, block, size < blockSize ? size : blockSize);
    MemFree(block);
    return moved;
  }
  if (size > 2048) {
    void* p = std::realloc(block, RoundToHeap(size));
    if (!p) OutOfMemory();
    return p;
  }
  size_t old = malloc_usable_size(block);
  void* moved = MemAlloc(size);
  std::memcpy(moved, block, size < old ? size : old);
  std::free(block);
  return moved;
}

size_t MemBlockSize(const void* block) {
  if (!block) return 0;
  if (InArena(block) && M.regionMap[RegionOf(OffsetOf(block))]) {
    PageDescriptor* d = LiveBlock(OffsetOf(block));
    return d ? M.pools[d->pool].blockSize : 0;
  }
  return malloc_usable_size(const_cast<void*>(block));
}

MemStats MemGetStats() {
  MemStats s;
  for (uint32_t r = 0; r < kRegionCount; ++r) {
    if (!M.regionMap[r]) continue;
    ++s.regions;
    s.committedPages += HeaderOf(r)->committedPages;
  }
  return s;
}

bool MemIsPoolBlock(const void* block) { return InArena(block) && M.regionMap[RegionOf(OffsetOf(block))]; }

}  // namespace tobik
