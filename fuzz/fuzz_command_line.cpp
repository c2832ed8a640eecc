// Fuzz target: any argument vector (the input split at zero bytes). Every
// word comes back unchanged through the word element, and through the
// joined command line wherever splitting can give it back (every word up
// to the first empty one that is not the last).
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/memory.h"
#include "engine/command_line.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) { return tobik::MemInit() ? 0 : 1; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tobik;
  std::vector<std::string> words(1);
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == 0) words.emplace_back();
    else words.back() += char(data[i]);
  }
  SetCommandLine(words);
  std::string line = JoinCommandLine(words);
  bool splittable = true;
  for (size_t k = 0; k < words.size(); ++k) {
    if (CommandLineWordText(int32_t(k)).View() != words[k]) std::abort();
    if (words[k].empty() && k + 1 < words.size()) splittable = false;
    if (splittable && CommandLineWord(line, int32_t(k)) != words[k]) std::abort();
  }
  if (splittable && !CommandLineWord(line, int32_t(words.size())).empty()) std::abort();
  if (!CommandLineWordText(int32_t(words.size())).View().empty() || !CommandLineWordText(-1).View().empty()) std::abort();
  return 0;
}
