// Helpers shared by the unit tests.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/compiler.h"
#include "host/startup.h"
#include "tools/program_text.h"

namespace tobik::test {

// Assembles program text; fails the test on an error.
std::vector<uint8_t> Assemble(const std::string& text);
// Assembles, loads and compiles; returns the item listing.
std::string CompileListing(const std::string& text);
// Runs a shell command; returns its exit code and fills its output.
int RunCommand(const std::string& command, std::string& output);
std::string TempPath(const std::string& name);
void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes);
// A stream of 16-bit control words and data bytes written by hand, in the
// order a reader takes them: groups of bits ("101"), data bytes ("B255")
// and literals ("L7", a 0 bit and the byte). A word starts when a bit
// comes and the last word is full; a byte goes behind the word that holds
// the bit before it.
std::vector<uint8_t> ControlWordStream(const std::string& tokens);

}  // namespace tobik::test

namespace tobik::test {

// Tests that run programs in this process: the runtime starts once
// (headless, virtual time) and every module is back to its start before
// and after each test, so no test sees what another left.
class ModuleTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Assembles, prepares and runs a program to its end, as `tobik run`
  // does short of exiting.
  void RunProgramText(const std::string& text);
};

}  // namespace tobik::test
