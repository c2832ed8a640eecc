// Files the fuzzer once crashed on: each must now load, compile and
// disassemble, or be rejected, without harm.
#include <gtest/gtest.h>

#include <dirent.h>

#include "platform/platform_files.h"
#include "program/locate.h"
#include "test_support.h"

namespace tobik {
namespace {

TEST(FuzzRegressions, AllFilesAreHandled) {
  std::string dir = std::string(TOBIK_TEST_DIR) + "/fuzz_regressions";
  DIR* d = opendir(dir.c_str());
  ASSERT_NE(d, nullptr);
  int files = 0;
  while (dirent* e = readdir(d)) {
    if (e->d_name[0] == '.') continue;
    std::vector<uint8_t> bytes;
    std::string error, text;
    ASSERT_TRUE(PlatformReadWholeFile(dir + "/" + e->d_name, bytes, error)) << error;
    ProgramBytes = bytes;
    if (PrepareProgram(error)) DisassembleProgram(bytes, {}, text, error);
    ++files;
  }
  closedir(d);
  EXPECT_GT(files, 0);
}

}  // namespace
}  // namespace tobik
