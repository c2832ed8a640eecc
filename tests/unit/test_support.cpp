/*
 * Turns program text into bytes, compiled items or a finished run for the unit tests, and adds
 * helpers for shell commands, temporary files and hand-written bit streams. Programs go through
 * the global ProgramBytes, set before PrepareProgram, so each new program replaces the last. The
 * memory manager starts once, ahead of the first test; a ModuleTest also resets the modules before
 * and after its body.
 */
#include "test_support.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <sstream>

#include "base/memory.h"
#include "engine/item_listing.h"
#include "host/modules.h"

namespace tobik::test {

std::vector<uint8_t> Assemble(const std::string& text) {
  std::vector<uint8_t> file;
  std::string error;
  EXPECT_TRUE(AssembleProgram(text, "test.tobs", file, error)) << error;
  return file;
}

// The compiled items stay in the global tables after the return, so a test can compile and run
// more behind them.
std::string CompileListing(const std::string& text) {
  ProgramBytes = Assemble(text);
  std::string error;
  EXPECT_TRUE(PrepareProgram(error)) << error;
  return ListItems();
}

int RunCommand(const std::string& command, std::string& output) {
  output.clear();
  std::FILE* p = popen(command.c_str(), "r");
  if (!p) return -1;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) output.append(buf, n);
  int status = pclose(p);
  // -1 stands for a command that could not be started or did not exit by itself, such as one ended
  // by a signal.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The process id keeps test processes running at the same time out of each other's files.
std::string TempPath(const std::string& name) {
  return (std::getenv("TMPDIR") ? std::string(std::getenv("TMPDIR")) : std::string("/tmp")) + "/tobik_test_" +
         std::to_string(getpid()) + "_" + name;
}

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

std::vector<uint8_t> ControlWordStream(const std::string& tokens) {
  struct Word {
    unsigned bits = 0, used = 0;
    std::vector<uint8_t> bytes;
  };
  std::vector<Word> words;
  auto bit = [&](unsigned b) {
    if (words.empty() || words.back().used == 16) words.emplace_back();
    words.back().bits |= b << words.back().used++;
  };
  std::istringstream in(tokens);
  std::string token;
  while (in >> token) {
    if (token[0] == 'L' || token[0] == 'B') {
      // The 0 bit goes first, since it may open a new word for the byte to follow. A B token opens
      // none, so a stream cannot start with one.
      if (token[0] == 'L') bit(0);
      words.back().bytes.push_back(uint8_t(std::stoi(token.substr(1))));
    } else {
      for (char c : token) bit(c == '1');
    }
  }
  std::vector<uint8_t> stream;
  for (const Word& w : words) {
    // Bits fill a word from the lowest up, and the word goes out low byte first: "1 L7" gives 01
    // 00 07.
    stream.push_back(uint8_t(w.bits));
    stream.push_back(uint8_t(w.bits >> 8));
    stream.insert(stream.end(), w.bytes.begin(), w.bytes.end());
  }
  return stream;
}

}  // namespace tobik::test

namespace {

// Every unit test runs with the pooled memory manager started, as the
// runtime does.
class MemoryEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { ASSERT_TRUE(tobik::MemInit()); }
};
::testing::Environment* const memoryEnvironment = ::testing::AddGlobalTestEnvironment(new MemoryEnvironment);

}  // namespace

namespace tobik::test {

void ModuleTest::SetUp() {
  StartHeadlessRuntimeOnce();
  ResetAllModules();
}

void ModuleTest::TearDown() { ResetAllModules(); }

void ModuleTest::RunProgramText(const std::string& text) {
  ProgramBytes = Assemble(text);
  std::string error;
  ASSERT_TRUE(PrepareProgram(error)) << error;
  RunPreparedProgram(StartOptions());
}

}  // namespace tobik::test
