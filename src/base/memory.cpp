// Pooled memory manager. Blocks up to 4096 bytes come from ten size-class
// pools whose pages are committed on demand inside 1 MB regions; larger
// blocks come from the heap (the C library's, which reports block sizes).
//
// All regions are carved out of one address range reserved at start-up, so
// whether a pointer is a pool block is a range test plus one RegionMap
// byte, and its page descriptor is found by address arithmetic.
//
// Single-threaded by design: no locks.
#include "base/memory.h"

#include <malloc.h>
#include <sys/mman.h>
#include <sys/resource.h>

#include <cassert>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "base/exit.h"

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
constexpr uint32_t kMaxRegions = 1919;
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
  uint32_t pending;  // while released and resident: its release number, else 0
};
static_assert(sizeof(PageDescriptor) == 16, "descriptors fill the header page");
constexpr uint16_t kNoPool = 0xFFFF;

// Overlays the first 16 bytes of the header page, where page 0's
// descriptor would be: its pool field reads "none", so an address in the
// header is never taken for a live block.
struct RegionHeader {
  uint32_t committedPages;
  uint32_t unused;
  uint16_t noPool;
};

struct Pool {
  uint32_t blockSize;
  uint32_t blockMask;  // blockSize - 1: sizes are powers of two
  uint32_t freeHead;   // offset of the first free block, 0 for none
  // The page last given to the pool or emptied, kNone for none: the
  // pool's spare page while none of its blocks is handed out. Taking a
  // block of it then needs no bookkeeping, which keeps a block taken and
  // given back in turn as cheap as can be.
  uint32_t sparePage;
};

struct Manager {
  bool ready = false;
  uint8_t* base = nullptr;
  uint32_t regionCount = 0;  // regions of the reserved range
  uint8_t regionMap[kMaxRegions] = {};
  uint32_t freePages = kNone;  // head of the free-page list
  uint32_t spareRegion = kNone;
  uint32_t cursor = 0;
  Pool pools[kClassCount];
};
Manager M;

// Without an arena the count is 0, so no address is in it.
inline bool InArena(const void* p) {
  return uintptr_t(p) - uintptr_t(M.base) < uintptr_t(M.regionCount) * kRegionSize;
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

// The first class whose blocks hold `size` (1 ... 4096) bytes.
inline uint32_t ClassOf(size_t size) {
  return size <= 8 ? 0 : uint32_t(32 - __builtin_clz(uint32_t(size - 1))) - 3;
}

// The arena is mapped readable and writable without reserving swap, so a
// page is backed when first touched and "committing" costs nothing. Pages
// the pools release stay resident up to a budget, oldest handed back to
// the system first: a page taken again soon never faults (faults cost more
// than the page is worth keeping), and a program that frees much still
// gives memory back.
constexpr uint32_t kResidentBudget = 1024;  // pages: 4 MB
constexpr uint32_t kRingSize = 4 * kResidentBudget;
struct Release {
  uint32_t page;
  uint32_t number;  // a page released again has a newer entry
};
Release releaseRing[kRingSize];
uint32_t ringHead = 0, ringCount = 0;
uint32_t releaseNumber = 0;
uint32_t residentFree = 0;  // released pages still resident

// Hands back the oldest released pages until the budget holds.
void TrimResident(uint32_t budget) {
  while (ringCount > 0 && (residentFree > budget || ringCount == kRingSize)) {
    Release r = releaseRing[ringHead];
    ringHead = (ringHead + 1) % kRingSize;
    --ringCount;
    if (!M.regionMap[r.page / kPagesPerRegion]) continue;  // went back with its region
    uint32_t page = r.page;
    PageDescriptor* d = Descriptor(page);
    if (d->pending != r.number) continue;  // taken again since
    madvise(PageAddress(page), kPageSize, MADV_DONTNEED);
    d->pending = 0;
    --residentFree;
  }
}

void Decommit(uint32_t page) {
  PageDescriptor* d = Descriptor(page);
  if (++releaseNumber == 0) releaseNumber = 1;
  d->pending = releaseNumber;
  ++residentFree;
  if (ringCount == kRingSize) TrimResident(kResidentBudget);
  releaseRing[(ringHead + ringCount++) % kRingSize] = {page, releaseNumber};
  if (residentFree > kResidentBudget) TrimResident(kResidentBudget);
}

// A released page taken again while still resident.
inline void Recommit(uint32_t page) {
  PageDescriptor* d = Descriptor(page);
  if (d->pending) {
    d->pending = 0;
    --residentFree;
  }
}

size_t RoundToHeap(size_t size) { return (size + 255) & ~size_t(255); }

__attribute__((noinline)) void* HeapAlloc(size_t size) {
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
  for (uint32_t tries = 0; tries < M.regionCount; ++tries) {
    uint32_t r = M.cursor;
    M.cursor = M.cursor + 1 == M.regionCount ? 0 : M.cursor + 1;
    if (M.regionMap[r]) continue;
    HeaderOf(r)->committedPages = 0;
    HeaderOf(r)->noPool = kNoPool;
    M.regionMap[r] = 1;
    M.spareRegion = r;
    for (uint32_t k = kPagesPerRegion - 1; k >= 1; --k) {
      uint32_t page = r * kPagesPerRegion + k;
      Descriptor(page)->pool = kNoPool;
      Descriptor(page)->count = 0;
      Descriptor(page)->pending = 0;
      PushFreePage(page);
    }
    return true;
  }
  return false;
}

void ReleaseRegion(uint32_t r) {
  for (uint32_t k = 1; k < kPagesPerRegion; ++k) UnlinkPage(r * kPagesPerRegion + k);
  for (uint32_t k = 1; k < kPagesPerRegion; ++k)
    if (Descriptor(r * kPagesPerRegion + k)->pending) --residentFree;
  M.regionMap[r] = 0;
  madvise(M.base + size_t(r) * kRegionSize, kRegionSize, MADV_DONTNEED);
}

// ---- Pages of a pool.

// The head's prev link is not kept: popping the head then writes nothing
// but the pool, and unlinking tells the head by the pool's own word.
inline void PushBlock(Pool& pool, uint32_t offset) {
  FreeBlock* b = Block(offset);
  b->next = pool.freeHead;
  if (pool.freeHead) Block(pool.freeHead)->prev = offset;
  pool.freeHead = offset;
}

void UnlinkBlock(Pool& pool, uint32_t offset) {
  FreeBlock* b = Block(offset);
  if (pool.freeHead == offset) pool.freeHead = b->next;
  else Block(b->prev)->next = b->next;
  if (b->next) Block(b->next)->prev = b->prev;
}

__attribute__((noinline)) bool NewPage(uint32_t poolIndex) {
  if (!M.ready || (M.freePages == kNone && !ReserveRegion())) return false;
  uint32_t page = M.freePages;
  uint8_t* start = PageAddress(page);
  Recommit(page);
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

__attribute__((noinline)) void ReleasePage(uint32_t page) {
  PageDescriptor* d = Descriptor(page);
  Pool& pool = M.pools[d->pool];
  uint32_t first = OffsetOf(PageAddress(page));
  for (uint32_t off = first; off < first + kPageSize; off += pool.blockSize) UnlinkBlock(pool, off);
  UNPOISON(PageAddress(page), kPageSize);
  Decommit(page);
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
  PageDescriptor* d = Descriptor(PageOf(offset));
  if (d->pool >= kClassCount || d->count == 0 || (offset & M.pools[d->pool].blockMask) != 0) return nullptr;
  return d;
}

}  // namespace

size_t AddressSpaceLimit() {
  rlimit rl;
  if (getrlimit(RLIMIT_AS, &rl) != 0 || rl.rlim_cur == RLIM_INFINITY) return SIZE_MAX;
  return size_t(rl.rlim_cur);
}

bool MemInit() {
  if (M.ready) return true;
  // The whole range where the address space allows it; under a limit a
  // quarter of it, leaving the rest to the heap and the stack; smaller
  // ranges when even that cannot be had.
  size_t budget = AddressSpaceLimit() / 4 / kRegionSize;
  uint32_t regions = budget < kMaxRegions ? uint32_t(budget > 0 ? budget : 1) : kMaxRegions;
  void* range = MAP_FAILED;
  for (; regions >= 1; regions /= 2) {
    range = mmap(nullptr, size_t(regions) * kRegionSize, PROT_READ | PROT_WRITE,
                 MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (range != MAP_FAILED) break;
  }
  if (range == MAP_FAILED) return false;
  M = Manager();
  M.base = static_cast<uint8_t*>(range);
  M.regionCount = regions;
  // The heap holds only the large blocks now; without the small ones in
  // between, its top would be handed back and faulted in again on every
  // swing. Keep up to 8 MB of free top, as the pools keep their pages.
  mallopt(M_TRIM_THRESHOLD, 8 << 20);
  // Setting a threshold above fixes the C library's mapping threshold at
  // 128 KB: each picture or sound buffer would be a fresh mapping, every
  // page of it faulted in and cleared on each use. Blocks up to 32 MB
  // come from the heap instead and reuse the memory freed before them.
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  for (uint32_t c = 0; c < kClassCount; ++c) M.pools[c] = {8u << c, (8u << c) - 1, 0, kNone};
  if (!ReserveRegion()) {
    munmap(range, size_t(regions) * kRegionSize);
    M.base = nullptr;
    M.regionCount = 0;
    return false;
  }
  M.ready = true;
  return true;
}

void MemTerm() {}

namespace {

// Pops a block of a pool whose free list is not empty.
inline void* PopBlock(Pool& pool) {
  uint32_t offset = pool.freeHead;
  FreeBlock* b = Block(offset);
  pool.freeHead = b->next;
  uint32_t page = PageOf(offset);
  ++Descriptor(page)->count;
  UNPOISON(b, pool.blockSize);
  return b;
}

__attribute__((noinline)) void* AllocSlow(size_t size) {
  if (size == 0) size = 1;
  if (size > kLargestBlock) return HeapAlloc(size);
  uint32_t c = ClassOf(size);
  Pool& pool = M.pools[c];
  if (!pool.freeHead && !NewPage(c)) return HeapAlloc(size);
  return PopBlock(pool);
}

__attribute__((noinline)) void FreeSlow(void* block) {
  if (!block) return;
  if (!InArena(block) || !M.regionMap[RegionOf(OffsetOf(block))]) {
    std::free(block);
    return;
  }
  assert(!"MemFree of an address that is not a live pool block");
}

__attribute__((noinline)) void PageEmptied(Pool& pool, uint32_t page) {
  // The emptied page becomes the spare; an older spare goes.
  if (pool.sparePage != kNone && Descriptor(pool.sparePage)->count == 0) ReleasePage(pool.sparePage);
  pool.sparePage = page;
}

}  // namespace

// The fast paths make no calls, so they need no saved registers; all else
// is in the slow functions they jump to.
void* MemAlloc(size_t size) {
  if (size - 1 < kLargestBlock) {
    Pool& pool = M.pools[ClassOf(size)];
    if (pool.freeHead) return PopBlock(pool);
  }
  return AllocSlow(size);
}

void MemFree(void* block) {
  if (!InArena(block) || !M.regionMap[RegionOf(OffsetOf(block))]) return FreeSlow(block);
  uint32_t offset = OffsetOf(block);
  PageDescriptor* d = LiveBlock(offset);
  if (!d) return FreeSlow(block);
  Pool& pool = M.pools[d->pool];
  PushBlock(pool, offset);
  POISON(At(offset) + sizeof(FreeBlock), pool.blockSize - sizeof(FreeBlock));
  if (--d->count == 0) {
    uint32_t page = PageOf(offset);
    if (pool.sparePage != page) PageEmptied(pool, page);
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
  for (uint32_t r = 0; r < M.regionCount; ++r) {
    if (!M.regionMap[r]) continue;
    ++s.regions;
    s.committedPages += HeaderOf(r)->committedPages;
  }
  return s;
}

bool MemIsPoolBlock(const void* block) { return InArena(block) && M.regionMap[RegionOf(OffsetOf(block))]; }

}  // namespace tobik
