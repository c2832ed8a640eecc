// Writing a block to the output file does what writing its bytes one by
// one does: the same file, position and error flag, also when the writes
// jump back into the buffered bytes or past them, or reach the last
// position.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "system/file_names.h"
#include "system/files.h"
#include "test_support.h"

namespace tobik {
namespace {

// A write of `count` bytes at `at` (-1: where the last one ended).
struct Write {
  int64_t at;
  int32_t count;
};

struct Outcome {
  std::vector<uint8_t> bytes;
  int32_t pos;
  bool error;
};

Outcome WriteAll(const std::string& dir, const std::vector<Write>& writes, bool whole) {
  SetDriveDirectory('W', dir);
  std::string name = whole ? "block.bin" : "bytes.bin";
  SetOutputName(Text("W:\\" + name));
  Files.fileError = false;
  uint32_t seed = 5;
  for (const Write& w : writes) {
    if (w.at >= 0) Files.outputPos = int32_t(w.at);
    std::vector<uint8_t> data(size_t(w.count));
    for (auto& b : data) b = uint8_t((seed = seed * 1103515245u + 12345u) >> 24);
    if (whole) WriteBlock(data.data(), w.count);
    else
      for (uint8_t b : data) WriteByte(b);
  }
  Outcome o{{}, Files.outputPos, Files.fileError};
  CloseFiles();
  std::string path = dir + "/" + name;
  if (std::filesystem::file_size(path) < (1u << 24)) {
    std::ifstream f(path, std::ios::binary);
    o.bytes.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
  } else {
    o.bytes.assign(1, uint8_t(std::filesystem::file_size(path) & 0xFF));  // the size alone
  }
  SetOutputName(Text());
  return o;
}

TEST(FileWrites, ABlockWritesWhatItsBytesOneByOneWrite) {
  std::string dir = test::TempPath("file_writes");
  std::string output;
  ASSERT_EQ(test::RunCommand("mkdir -p " + dir, output), 0);
  constexpr int32_t kBuf = kFileBufferSize;
  const std::vector<std::vector<Write>> cases = {
      {{0, 10}},
      {{0, kBuf - 3}, {-1, 10}},                  // across the buffer's end
      {{0, 3 * kBuf + 17}},                       // several buffers at once
      {{0, 100}, {40, 20}, {-1, 200}},            // back into the buffered bytes and past them
      {{0, 100}, {500, 20}, {30, 5}},             // past the buffered bytes: a gap
      {{0, kBuf + 50}, {10, 30}, {kBuf + 20, 100}},  // back before the buffer, then into it
      {{0, 0}, {7, 1}},
      {{kPositionLimit - 5, 3}, {-1, 10}, {-1, 4}},  // reaching the last position
      {{kPositionLimit, 6}},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    Outcome block = WriteAll(dir, cases[i], true), bytes = WriteAll(dir, cases[i], false);
    EXPECT_EQ(block.bytes, bytes.bytes) << "case " << i;
    EXPECT_EQ(block.pos, bytes.pos) << "case " << i;
    EXPECT_EQ(block.error, bytes.error) << "case " << i;
  }
  SetDriveDirectory('W', "");
  test::RunCommand("rm -rf " + dir, output);
}

}  // namespace
}  // namespace tobik
