// The memory manager against the C library's malloc on the allocation
// patterns of the runtime. Each pattern runs once per allocator; bench/run
// prints the ratios.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/memory.h"

namespace {

struct Pooled {
  static void* Alloc(size_t n) { return tobik::MemAlloc(n); }
  static void Free(void* p) { tobik::MemFree(p); }
  static void* Realloc(void* p, size_t n) { return tobik::MemRealloc(p, n); }
};

struct Libc {
  static void* Alloc(size_t n) { return std::malloc(n); }
  static void Free(void* p) { std::free(p); }
  static void* Realloc(void* p, size_t n) { return std::realloc(p, n); }
};

uint32_t Next(uint32_t& seed) { return seed = seed * 1103515245u + 12345u; }

// Many small texts and records made, then released in another order.
template <class A>
void BM_SmallRecords(benchmark::State& state) {
  std::vector<void*> blocks(4096);
  for (auto _ : state) {
    uint32_t seed = 7;
    for (auto& b : blocks) {
      b = A::Alloc(13 + (Next(seed) >> 16) % 64);
      *static_cast<char*>(b) = 1;
    }
    for (size_t i = 0; i < blocks.size(); i += 2) A::Free(blocks[i]);
    for (size_t i = 1; i < blocks.size(); i += 2) A::Free(blocks[i]);
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(blocks.size()));
}

// A temporary made and released at once, as executors do.
template <class A>
void BM_AlternatingAllocFree(benchmark::State& state) {
  for (auto _ : state) {
    for (int i = 0; i < 4096; ++i) {
      void* p = A::Alloc(16 + (i & 7) * 8);
      benchmark::DoNotOptimize(p);
      A::Free(p);
    }
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * 4096);
}

// A text growing by one character at a time (exact-length records).
template <class A>
void BM_TextAppend(benchmark::State& state) {
  for (auto _ : state) {
    char* p = nullptr;
    for (size_t n = 1; n <= 1024; ++n) {
      p = static_cast<char*>(A::Realloc(p, n + 13));
      p[n + 12] = 'x';
    }
    A::Free(p);
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * 1024);
}

// Value tables and item arrays doubling their capacity.
template <class A>
void BM_GrowingArrays(benchmark::State& state) {
  for (auto _ : state) {
    void* arrays[8] = {};
    for (size_t size = 64; size <= (256u << 10); size *= 2)
      for (auto& a : arrays) {
        a = A::Realloc(a, size);
        static_cast<char*>(a)[size - 1] = 1;
      }
    for (auto& a : arrays) A::Free(a);
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * 8 * 13);
}

// A mix of sizes up to 8000 bytes with frees in random order.
template <class A>
void BM_Mixed(benchmark::State& state) {
  std::vector<void*> live;
  live.reserve(4096);
  for (auto _ : state) {
    uint32_t seed = 11;
    for (int i = 0; i < 8192; ++i) {
      if (!live.empty() && Next(seed) % 3 == 0) {
        size_t k = (seed >> 8) % live.size();
        A::Free(live[k]);
        live[k] = live.back();
        live.pop_back();
      } else {
        size_t n = 1 + (Next(seed) >> 12) % ((seed >> 28) < 2 ? 8000 : 300);
        void* p = A::Alloc(n);
        static_cast<char*>(p)[0] = 1;
        live.push_back(p);
      }
    }
    for (void* p : live) A::Free(p);
    live.clear();
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * 8192);
}

#define PATTERN(name)                     \
  BENCHMARK_TEMPLATE(name, Pooled);       \
  BENCHMARK_TEMPLATE(name, Libc);
PATTERN(BM_SmallRecords)
PATTERN(BM_AlternatingAllocFree)
PATTERN(BM_TextAppend)
PATTERN(BM_GrowingArrays)
PATTERN(BM_Mixed)

}  // namespace

int main(int argc, char** argv) {
  tobik::MemInit();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
}
