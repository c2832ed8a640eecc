// The tests run on the large stack, as the runtime and its tools do: deep
// trees recurse as deep in the tests as in real use.
#include <gtest/gtest.h>

#include "base/large_stack.h"

namespace {

int RunTests(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}

}  // namespace

int main(int argc, char** argv) { return tobik::RunOnLargeStack(RunTests, argc, argv); }
