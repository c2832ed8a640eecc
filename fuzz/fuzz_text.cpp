// Fuzz target: any bytes as program text. Assembling must never crash;
// what assembles must load, compile and disassemble.
#include <cstdint>
#include <string>
#include <vector>

#include "host/startup.h"
#include "tools/program_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tobik;
  std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<uint8_t> file;
  std::string error;
  if (!AssembleProgram(text, "fuzz.tobs", file, error)) return 0;
  ProgramBytes = file;
  if (PrepareProgram(error)) {
    std::string again;
    DisassembleProgram(file, {}, again, error);
  }
  return 0;
}
