// Fuzz target: any bytes as a program file, run. Whatever a program does,
// running it must never crash or touch memory outside the runtime's
// buffers. Runs are headless in virtual time, end after 20 ticks, and get
// at most a second of processor time (then the end bit of StopFlags is
// set, as the quit message would, so calls and loops unwind as usual).
// Files are made in a scratch folder; input is empty, output discarded.
#include <cstdint>

#include "fuzz_runtime.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  static char folder[] = "/tmp/tobik_fuzz_run_XXXXXX";
  return tobik::fuzz::StartFuzzRuntime(folder) ? 0 : 1;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tobik::ProgramBytes.assign(data, data + size);
  tobik::fuzz::RunFuzzProgram(20);
  return 0;
}
