// Fuzz target: any bytes as a program file. Opening, loading, compiling
// and disassembling must never crash or read outside the file.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/compiler.h"
#include "host/startup.h"
#include "tools/program_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tobik;
  ProgramBytes.assign(data, data + size);
  std::string error;
  if (PrepareProgram(error)) {
    std::string text;
    std::vector<uint8_t> file(data, data + size);
    DisassembleProgram(file, {}, text, error);
  }
  return 0;
}
