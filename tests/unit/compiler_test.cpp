/*
 * Compiles small programs written as indented element trees and compares the listing of the
 * resulting items. A table of programs pins whole listings, since the position of an item, its
 * param and its jump depend on one another. The other tests look for a fragment only, in one case
 * to show that numbers keep their value and in the other that extreme nesting still gives a
 * listing.
 */
#include <gtest/gtest.h>

#include "test_support.h"

namespace tobik {
namespace {

using test::CompileListing;

// Element tree in, threaded items out.
TEST(Compiler, BlocksAndCalls) {
  struct Case {
    const char* what;
    const char* program;
    const char* items;
  };
  // The jumps of commands are relative and lead past the end of their block: in the group case
  // items 1, 2 and 3 carry 3, 2 and 1, which all arrive at item 4. The param of a block is its
  // command count less one, so three commands give 2 and an empty block -1.
  const Case cases[] = {
      {"one command gets the one-command header",
       "main\n  code\n    console\n",
       "   0   block1 param=0 data=-1 jump=0\n"
       "   1   console param=0 data=-1 jump=1\n"
       "   2 > call param=0 data=-1 jump=0\n"
       "   3   block param=-1 data=-1 jump=1\n"
       "   4   block param=-1 data=-1 jump=1\n"},
      {"no commands give do nothing",
       "main\n  code\n    e9999\n",
       "   0   nothing param=0 data=-1 jump=0\n"
       "   1 > call param=0 data=-1 jump=0\n"
       "   2   block param=-1 data=-1 jump=1\n"
       "   3   block param=-1 data=-1 jump=1\n"},
      {"groups are flattened, switched-off commands left out",
       "main\n  code\n    console\n    group\n      break\n      console [off]\n      group\n    return\n",
       "   0   block param=2 data=-1 jump=0\n"
       "   1   console param=0 data=-1 jump=3\n"
       "   2   break param=0 data=-1 jump=2\n"
       "   3   return param=0 data=-1 jump=1\n"
       "   4 > call param=0 data=-1 jump=0\n"
       "   5   block param=-1 data=-1 jump=1\n"
       "   6   block param=-1 data=-1 jump=1\n"},
      {"an operator whose operands all fail is removed, its parent takes the default",
       "main\n  code\n    print\n      concat\n        e9999\n        e9998\n",
       "   0   block1 param=0 data=-1 jump=0\n"
       "   1   print param=0 data=-1 jump=2\n"
       "   2   empty_text/text param=0 data=-1 jump=0\n"
       "   3 > call param=0 data=-1 jump=0\n"
       "   4   block param=-1 data=-1 jump=1\n"
       "   5   block param=-1 data=-1 jump=1\n"},
      {"calls are patched to code starts of functions compiled later",
       "global\n  function f\n    code\n      return\nmain\n  code\n    $f\n    $f.body\n",
       "   0   block param=1 data=-1 jump=0\n"
       "   1   call param=5 data=-1 jump=4\n"
       "   2   block param=-1 data=-1 jump=1\n"
       "   3   block param=-1 data=-1 jump=1\n"
       "   4   body param=5 data=-1 jump=1\n"
       "   5   block1 param=0 data=-1 jump=0\n"
       "   6   return param=0 data=-1 jump=1\n"
       "   7 > call param=0 data=-1 jump=0\n"
       "   8   block param=-1 data=-1 jump=1\n"
       "   9   block param=-1 data=-1 jump=1\n"},
      {"a main that cannot be called starts at item 0",
       "main\n  local [datasec=-1]\n  code\n    break\n",
       "   0 > block1 param=0 data=-1 jump=0\n"
       "   1   break param=0 data=-1 jump=1\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(CompileListing(c.program), c.items) << c.what;
}

TEST(Compiler, NumberConstantsHoldTheirValue) {
  std::string items = CompileListing("main\n  code\n    return_code\n      num \"-\"\n    return_code\n      e19\n");
  EXPECT_NE(items.find("num -1 jump=0"), std::string::npos) << items;
  // Ending the fragment with the jump keeps 2 from matching 20 or 25.
  EXPECT_NE(items.find("num 2 jump=0"), std::string::npos) << items;
}

TEST(Compiler, DeepTreesDoNotCompileInsteadOfOverflowing) {
  std::string program = "main\n  code\n    print\n";
  std::string indent = "      ";
  // Each concat sits two columns deeper than the last and so is the operand of the one before;
  // after 3000 levels the text stands at an indent of 6006.
  for (int i = 0; i < 3000; ++i) {
    program += indent + "concat\n";
    indent += "  ";
  }
  program += indent + "\"deep\"\n";
  std::string items = CompileListing(program);
  // Only the command itself is looked for; what the listing puts in place of its operand is left
  // open.
  EXPECT_NE(items.find("print"), std::string::npos);
}

}  // namespace
}  // namespace tobik
