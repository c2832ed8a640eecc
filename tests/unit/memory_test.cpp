/*
 * Checks an allocator that serves sizes up to 4096 from pools of fixed block sizes and larger ones
 * from a heap. The tests go from size rounding through resizing and page release to a long random
 * mix, then to bad addresses and exhaustion. The allocator's state is shared by the whole process,
 * so the page test compares counts with those at its start. Cases that end the process run as
 * death tests in a child.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstring>
#include <vector>

#include "base/languages.h"
#include "base/memory.h"

namespace tobik {
namespace {

TEST(Memory, SizeClassesAndTheHeap) {
  struct Case {
    size_t size;
    bool pool;
    size_t blockSize;
  };
  // Pool sizes round up to a power of two, at least 8: 100 gives 128. Heap sizes round up to a
  // multiple of 256: 4097 gives 17 x 256 = 4352. The heap may hand out more, so there the size is
  // only a lower bound.
  const Case cases[] = {{0, true, 8},      {1, true, 8},       {8, true, 8},       {9, true, 16},
                        {100, true, 128},  {4096, true, 4096}, {4097, false, 4352}, {10000, false, 10240}};
  for (const Case& c : cases) {
    void* p = MemAlloc(c.size);
    EXPECT_EQ(MemIsPoolBlock(p), c.pool) << c.size;
    if (c.pool) EXPECT_EQ(MemBlockSize(p), c.blockSize) << c.size;
    else EXPECT_GE(MemBlockSize(p), c.blockSize) << c.size;
    // A pool block is aligned to its own size, a heap block to 16 bytes.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % (c.pool ? c.blockSize : 16), 0u) << c.size;
    std::memset(p, 0xAB, c.size);
    MemFree(p);
  }
}

TEST(Memory, ReallocKeepsInPlaceWithinFourTimes) {
  char* p = static_cast<char*>(MemAlloc(64));
  std::memset(p, 'x', 64);
  // A 64-byte block stays while the new size is above a quarter of it. 17 still keeps it; 16 is
  // exactly a quarter and moves to a 16-byte block.
  EXPECT_EQ(MemRealloc(p, 40), p);
  EXPECT_EQ(MemRealloc(p, 17), p);
  char* small = static_cast<char*>(MemRealloc(p, 16));
  EXPECT_NE(small, p);
  EXPECT_EQ(MemBlockSize(small), 16u);
  EXPECT_EQ(std::string(small, 16), std::string(16, 'x'));
  char* grown = static_cast<char*>(MemRealloc(small, 65));
  EXPECT_EQ(MemBlockSize(grown), 128u);
  EXPECT_EQ(std::string(grown, 16), std::string(16, 'x'));
  void* tiny = MemAlloc(3);
  EXPECT_EQ(MemRealloc(tiny, 8), tiny);
  MemFree(tiny);
  // Resizing to 0 returns null, and grown is not freed again after it.
  EXPECT_EQ(MemRealloc(grown, 0), nullptr);
  void* fresh = MemRealloc(nullptr, 10);
  EXPECT_TRUE(MemIsPoolBlock(fresh));
  MemFree(fresh);
}

TEST(Memory, ReallocBetweenHeapAndPool) {
  char* big = static_cast<char*>(MemAlloc(5000));
  EXPECT_FALSE(MemIsPoolBlock(big));
  std::memset(big, 'y', 5000);
  char* resized = static_cast<char*>(MemRealloc(big, 6000));
  EXPECT_FALSE(MemIsPoolBlock(resized));
  EXPECT_GE(MemBlockSize(resized), 6144u);
  EXPECT_EQ(resized[4999], 'y');
  char* pooled = static_cast<char*>(MemRealloc(resized, 1000));
  EXPECT_TRUE(MemIsPoolBlock(pooled));
  EXPECT_EQ(MemBlockSize(pooled), 1024u);
  // Moving to a smaller block copies only as much as the new size holds.
  EXPECT_EQ(std::string(pooled, 1000), std::string(1000, 'y'));
  char* back = static_cast<char*>(MemRealloc(pooled, 5000));
  EXPECT_FALSE(MemIsPoolBlock(back));
  EXPECT_EQ(std::string(back, 1000), std::string(1000, 'y'));
  MemFree(back);
}

TEST(Memory, TwoEmptiedPagesLeaveOneCommitted) {
  // 512-byte blocks: 8 to a page. Fill two fresh pages, free everything.
  MemStats before = MemGetStats();
  std::vector<void*> blocks;
  // A page holds 4096 / 512 = 8 blocks. The extra 8 use up room left in a page that was already
  // committed, so the other 16 need two new pages.
  for (int i = 0; i < 16 + 8; ++i) blocks.push_back(MemAlloc(512));
  MemStats full = MemGetStats();
  EXPECT_GE(full.committedPages, before.committedPages + 2);
  for (void* b : blocks) MemFree(b);
  MemStats after = MemGetStats();
  EXPECT_LE(after.committedPages, before.committedPages + 1);
  EXPECT_GE(after.committedPages, 1u);
  // The kept page is used again without committing another.
  void* again = MemAlloc(512);
  EXPECT_EQ(MemGetStats().committedPages, after.committedPages);
  MemFree(again);
}

TEST(Memory, ManyBlocksStayDistinctAndIntact) {
  // Byte i of a block of n bytes holds n + i modulo 256, so an overlap with another block or a
  // stray write shows when the block is checked before its release. The fixed seed makes each run
  // the same.
  std::vector<std::pair<uint8_t*, size_t>> live;
  uint32_t seed = 1;
  for (int round = 0; round < 20000; ++round) {
    seed = seed * 1103515245 + 12345;
    if (!live.empty() && (seed >> 16) % 3 == 0) {
      size_t k = (seed >> 8) % live.size();
      auto [p, n] = live[k];
      for (size_t i = 0; i < n; ++i) ASSERT_EQ(p[i], uint8_t(n + i)) << "block of " << n;
      MemFree(p);
      // The last entry fills the gap, as the order of live blocks does not matter.
      live[k] = live.back();
      live.pop_back();
      continue;
    }
    // The top four bits are below 2 in about one of eight rounds; those sizes reach 9000 and so
    // include heap blocks.
    size_t n = 1 + (seed >> 12) % ((seed >> 28) < 2 ? 9000 : 300);
    auto* p = static_cast<uint8_t*>(MemAlloc(n));
    for (size_t i = 0; i < n; ++i) p[i] = uint8_t(n + i);
    live.push_back({p, n});
  }
  for (auto [p, n] : live) MemFree(p);
}

#ifdef NDEBUG
// With NDEBUG a bad address is ignored; without it the process stops with a message, which the
// other variant expects.
TEST(Memory, AddressesThatAreNoLiveBlockAreIgnored) {
  char* p = static_cast<char*>(MemAlloc(64));
  char* q = static_cast<char*>(MemAlloc(64));
  MemFree(p + 8);  // not a block start
  EXPECT_EQ(MemRealloc(p + 8, 100), nullptr);
  MemFree(q);
  MemFree(p);
  MemFree(p);  // its page has no blocks out any more
  void* r = MemAlloc(64);
  MemFree(r);
}
#else
TEST(MemoryDeathTest, AddressesThatAreNoLiveBlockAreReported) {
  char* p = static_cast<char*>(MemAlloc(64));
  EXPECT_DEATH(MemFree(p + 8), "not a live pool block");
  // Only the child process died, so the block is still live here.
  MemFree(p);
}
#endif

TEST(MemoryDeathTest, OutOfMemoryShowsTheMessageAndExits253) {
#ifdef __SANITIZE_ADDRESS__
  GTEST_SKIP() << "the sanitizer's own allocator handles exhaustion itself";
#endif
  // The child starts the test binary afresh instead of continuing from a bare fork.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The address space limit applies to the child alone. At 4 GiB, fewer than 64 blocks of 64 MiB
  // fit, so the loop ends soon without the memory being written.
  EXPECT_EXIT(
      {
        ResetLanguages();
        SelectLanguage(3);  // German
        rlimit rl;
        getrlimit(RLIMIT_AS, &rl);
        rl.rlim_cur = 4ull << 30;
        setrlimit(RLIMIT_AS, &rl);
        for (;;) MemAlloc(64u << 20);
      },
      ::testing::ExitedWithCode(253), "Speicherplatzmangel: Ich bedauere");
}

}  // namespace
}  // namespace tobik
