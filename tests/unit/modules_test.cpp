// The module table: programs run one after another in one process see
// nothing of each other once the modules are reset, and the tables refuse
// what would silently go wrong.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <set>
#include <sstream>

#include "base/exit.h"
#include "engine/element_registry.h"
#include "engine/main_loop.h"
#include "field/sprites.h"
#include "host/modules.h"
#include "system/file_names.h"
#include "system/files.h"
#include "test_support.h"

namespace tobik::test {
namespace {

// Reads in binary so the bytes come back unchanged. A file that cannot be opened yields an empty
// string, which then fails the comparison with "kept".
std::string ReadFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

using ModulesTest = ModuleTest;

TEST_F(ModulesTest, ASecondProgramStartsFromNothingOfTheFirst) {
  // Drive C is the temporary folder.
  std::string folder = TempPath("modules");
  // A folder left by an earlier run is accepted, since mkdir then fails with EEXIST.
  ASSERT_EQ(mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST, true);
  SetDriveDirectory('C', folder);
  std::string path = folder + "/kept.txt";
  // An old kept.txt must go first, or its text could pass for the output of this run.
  std::remove(path.c_str());
  RunProgramText("main\n  code\n    output_file\n      \"C:\\\\kept.txt\"\n    e475\n      \"kept\"\n    wait\n      1\n    return_code\n      7\n");
  EXPECT_EQ(ExitCode, 7u);
  EXPECT_GT(TickCount, 0);
  // The program's end closed its output file.
  EXPECT_EQ(ReadFile(path).substr(0, 4), "kept");
  // The first program left exit code 7 and a positive tick count, so the zeros below can only come
  // from this reset.
  ResetAllModules();
  EXPECT_EQ(ExitCode, 0u);
  EXPECT_EQ(TickCount, 0);
  EXPECT_EQ(SpriteCount(), 0);
  // This program sets no return code, so a leftover 7 would show in ExitCode.
  RunProgramText("main\n  code\n    return\n");
  EXPECT_EQ(ExitCode, 0u);
  std::remove(path.c_str());
  rmdir(folder.c_str());
}

TEST_F(ModulesTest, ResetTwiceAndRegisterTwiceAreHarmless) {
  RegisterAllModules();
  ResetAllModules();
  ResetAllModules();
  // Exit code 3 shows that programs still run after the repeated calls.
  RunProgramText("main\n  code\n    return_code\n      3\n");
  EXPECT_EQ(ExitCode, 3u);
}

TEST(ModuleTable, EveryModuleCanRegisterAndResetAndItsOptionsAreDistinct) {
  std::set<std::string> names, options;
  for (const Module& m : Modules()) {
    EXPECT_TRUE(names.insert(m.name).second) << m.name;
    EXPECT_NE(m.Register, nullptr) << m.name;
    EXPECT_NE(m.Reset, nullptr) << m.name;
    for (const ModuleOption& o : m.options) {
      EXPECT_EQ(std::string(o.name).rfind("--", 0), 0u) << o.name;
      EXPECT_TRUE(options.insert(o.name).second) << o.name;
      EXPECT_NE(o.set, nullptr) << o.name;
      // Compares addresses, not contents: the lookup must point into the same table that Modules()
      // exposes, which is why both loops bind by reference.
      EXPECT_EQ(FindModuleOption(o.name), &o);
    }
  }
  EXPECT_EQ(FindModuleOption("--no-such-option"), nullptr);
}

const ElementRow kFirst[] = {{.id = 29999, .kind = Kind::Number, .shape = Shape::Plain, .meaning = "first"}};
const ElementRow kSecond[] = {{.id = 29999, .kind = Kind::Number, .shape = Shape::Plain, .meaning = "second"}};
const ElementRow kNegative[] = {{.id = -2, .kind = Kind::Number, .shape = Shape::Plain, .meaning = "negative"}};

// EXPECT_DEATH runs its statement in a child process, so the rows registered here never reach the
// tables of this process.
TEST(ElementRowsDeathTest, TwoRowsForOneElementStopTheStart) {
  EXPECT_DEATH(
      {
        RegisterElements(kFirst);
        RegisterElements(kSecond);
      },
      "element 29999 .* has two rows \\(\"first\" and \"second\"\\)");
  EXPECT_DEATH(RegisterElements(kNegative), "element row with id -2");
}

}  // namespace
}  // namespace tobik::test
