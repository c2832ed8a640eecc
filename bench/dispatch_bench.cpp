// Cost of dispatch: a long block of commands with constant operands, and a
// long n-ary text expression of constants, run through the threaded items.
// Reports nanoseconds per executed element.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/calls.h"
#include "engine/compiler.h"
#include "host/startup.h"
#include "tools/program_text.h"

namespace {

using namespace tobik;

void Prepare(const std::string& text) {
  // Elements such as console reach the platform.
  StartHeadlessRuntimeOnce();
  std::string error;
  if (!AssembleProgram(text, "bench.tobs", ProgramBytes, error) || !PrepareProgram(error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    std::abort();
  }
}

// Seconds per executed element (printed with an SI prefix: "n" is ns).
void ReportPerElement(benchmark::State& state, int elements) {
  state.counters["per_element"] = benchmark::Counter(
      double(elements), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// n commands, each a command element and its number constant.
void BM_CommandsWithConstants(benchmark::State& state) {
  int n = int(state.range(0));
  std::string text = "main\n  code\n";
  for (int i = 0; i < n; ++i) text += "    return_code\n      " + std::to_string(i % 7) + "\n";
  Prepare(text);
  for (auto _ : state) RunProgramEntry();
  ReportPerElement(state, 2 * n);
}

// n pairs of console toggles: commands without operands.
void BM_NoOps(benchmark::State& state) {
  int n = int(state.range(0));
  std::string text = "main\n  code\n";
  for (int i = 0; i < n; ++i) text += "    e717\n";  // a text element used as a command does not compile
  text = "main\n  code\n";
  for (int i = 0; i < n; ++i) text += "    console\n    console\n";  // two toggles: a no-op pair
  Prepare(text);
  for (auto _ : state) RunProgramEntry();
  ReportPerElement(state, 2 * n);
}

}  // namespace

BENCHMARK(BM_CommandsWithConstants)->Arg(10000);
BENCHMARK(BM_NoOps)->Arg(10000);
BENCHMARK_MAIN();
