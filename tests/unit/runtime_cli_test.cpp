// The tobik binary as users meet it: exit codes, messages, program sources.
#include <gtest/gtest.h>

#include <cstring>

#include "program/locate.h"
#include "program/program_image.h"
#include "test_support.h"

namespace tobik {
namespace {

using test::Assemble;
using test::RunCommand;
using test::TempPath;
using test::WriteBytes;

const char kHello[] = "main\n  code\n    console\n    print\n      \"hi\"\n    return_code\n      7\n";

std::string RunTobik(const std::string& path, int& code, const std::string& extra = "", const std::string& shell = "") {
  std::string out;
  code = RunCommand(shell + TOBIK_BINARY + " run --headless --virtual-time " + extra + "'" + path + "' 2>&1", out);
  return out;
}

TEST(RuntimeCli, BadProgramFilesExit251WithOneLine) {
  auto good = Assemble(kHello);
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    const char* message;
  };
  auto wrongVersion = good;
  wrongVersion[3] = 2;
  auto truncated = good;
  truncated.resize(good.size() - 10);
  auto badCount = good;
  badCount[16 + 32 * 4 + 4] = 200;  // PROGRAM count
  auto put32 = [](std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(v >> (8 * i));
  };
  // Counts whose product wraps a 64-bit check around to a small size.
  auto textBlocks = good;
  put32(textBlocks, 16 + 32 * 7 + 4, 0xFFFFFFFE);   // TEXT count
  put32(textBlocks, 16 + 32 * 7 + 20, 0x40000000);  // language blocks
  auto withMap = Assemble("global\n  map m\n" + std::string(kHello));
  uint32_t mapOffset = 528;
  for (int s = 0; s < 10; ++s) mapOffset += ReadU32(&withMap[16 + 32 * size_t(s)]);
  put32(withMap, mapOffset, 0x80000000);
  put32(withMap, mapOffset + 4, 0x40000000);
  const Case cases[] = {
      {"499 bytes", std::vector<uint8_t>(499, 'T'), "at least 500"},
      {"wrong magic", std::vector<uint8_t>(600, 'x'), "\"TOB\" or \"REL\""},
      {"wrong version", wrongVersion, "format version 2"},
      {"truncated", truncated, "past the end of the file"},
      {"count out of range", badCount, "section PROGRAM"},
      {"text blocks times texts wrap", textBlocks, "section TEXT"},
      {"map squares wrap", withMap, "section MAP, record 0"},
  };
  for (const Case& c : cases) {
    std::string path = TempPath("bad.tob");
    WriteBytes(path, c.bytes);
    int code;
    std::string out = RunTobik(path, code);
    EXPECT_EQ(code, 251) << c.what << ": " << out;
    EXPECT_NE(out.find(c.message), std::string::npos) << c.what << ": " << out;
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << c.what << ": " << out;
    // The tools refuse it the same way.
    for (const std::string& tool : {std::string("disasm"), std::string("disasm --items"), "pack -o " + TempPath("packed")}) {
      std::string toolOut;
      int toolCode = RunCommand(std::string(TOBIK_BINARY) + " " + tool + " '" + path + "' 2>&1", toolOut);
      EXPECT_EQ(toolCode, 251) << tool << ", " << c.what << ": " << toolOut;
      EXPECT_NE(toolOut.find(c.message), std::string::npos) << tool << ", " << c.what << ": " << toolOut;
    }
    std::remove(path.c_str());
  }
  int code;
  std::string out = RunTobik(TempPath("missing.tob"), code);
  EXPECT_EQ(code, 251);
  EXPECT_NE(out.find("cannot open"), std::string::npos) << out;
}

TEST(RuntimeCli, ProgramTextErrorsNameLineAndColumn) {
  std::string path = TempPath("bad.tobs");
  std::string text = "main\n  code\n    print\n      $nobody\n";
  WriteBytes(path, std::vector<uint8_t>(text.begin(), text.end()));
  int code;
  std::string out = RunTobik(path, code);
  EXPECT_EQ(code, 251);
  EXPECT_NE(out.find("bad.tobs:4:7: unknown name \"nobody\""), std::string::npos) << out;
  std::remove(path.c_str());
}

// A Windows executable with the program in its .tobprg section.
std::vector<uint8_t> MakePe(const std::vector<uint8_t>& program) {
  std::vector<uint8_t> pe(0x200, 0);
  pe[0] = 'M';
  pe[1] = 'Z';
  pe[0x3C] = 0x80;
  std::memcpy(&pe[0x80], "PE\0\0", 4);
  uint8_t* coff = &pe[0x84];
  coff[0] = 0x4C;
  coff[1] = 0x01;        // i386
  coff[2] = 2;           // two sections
  coff[16] = 0xE0;       // optional header size
  uint8_t* table = &pe[0x84 + 20 + 0xE0];
  auto section = [&](uint8_t* s, const char* name, uint32_t vsize, uint32_t rawSize, uint32_t rawOffset) {
    std::memcpy(s, name, std::strlen(name));
    for (int i = 0; i < 4; ++i) {
      s[8 + i] = uint8_t(vsize >> (8 * i));
      s[16 + i] = uint8_t(rawSize >> (8 * i));
      s[20 + i] = uint8_t(rawOffset >> (8 * i));
    }
  };
  uint32_t padded = (uint32_t(program.size()) + 0x1FF) & ~0x1FFu;
  section(table, ".text", 0x10, 0x200, 0x200);
  section(table + 40, ".tobprg", uint32_t(program.size()), padded, 0x400);
  pe.resize(0x400, 0xCC);
  pe.insert(pe.end(), program.begin(), program.end());
  pe.resize(0x400 + padded, 0);
  return pe;
}

TEST(RuntimeCli, RunsTheProgramOfAWindowsExecutable) {
  auto program = Assemble(kHello);
  auto pe = MakePe(program);
  std::vector<uint8_t> extracted;
  std::string error;
  ASSERT_TRUE(ExtractPeSection(pe, ".tobprg", extracted, error)) << error;
  EXPECT_EQ(extracted, program);
  std::string path = TempPath("game.exe");
  WriteBytes(path, pe);
  int code;
  EXPECT_EQ(RunTobik(path, code), "hi");
  EXPECT_EQ(code, 7);
  // Without the section, or cut short, it is a bad program.
  auto cut = pe;
  cut.resize(0x400 + 100);
  EXPECT_FALSE(ExtractPeSection(cut, ".tobprg", extracted, error));
  WriteBytes(path, cut);
  std::string out = RunTobik(path, code);
  EXPECT_EQ(code, 251);
  EXPECT_NE(out.find("runs past the end"), std::string::npos) << out;
  EXPECT_FALSE(ExtractPeSection(pe, ".other", extracted, error));
  std::remove(path.c_str());
}

TEST(RuntimeCli, LanguageOption) {
  std::string path = TempPath("lang.tobs");
  std::string text = "languages en de\nmain\n  code\n    console\n    print\n      \"yes\" de:\"ja\"\n";
  WriteBytes(path, std::vector<uint8_t>(text.begin(), text.end()));
  int code;
  EXPECT_EQ(RunTobik(path, code, "--language 7 "), "ja");
  EXPECT_EQ(RunTobik(path, code, "--language=9 "), "yes");
  std::string out = RunTobik(path, code, "--language german ");
  EXPECT_NE(out.find("not a number"), std::string::npos) << out;
  std::remove(path.c_str());
}

// The executors recurse as deep as the tree, on every level of calls: a
// deep expression around a recursive call needs far more than the usual
// 8 MB of stack, whatever limit the shell set.
TEST(RuntimeCli, DeepExpressionsInDeepRecursion) {
  const int depth = 950, levels = 190;
  std::string text =
      "global\n  function f\n    in\n      number n\n    out\n      number r\n    code\n      if\n"
      "        if_cond\n          >\n            $n\n            0\n        then\n          $r\n";
  std::string indent = "            ";
  for (int i = 0; i < depth; ++i) {
    text += indent + "+\n" + indent + "  1\n";
    indent += "  ";
  }
  text += indent + "$f\n" + indent + "  $n\n" + indent + "    -\n" + indent + "      $n\n" + indent + "      1\n";
  text += "main\n  code\n    console\n    print\n      to_text\n        $f\n          $n\n            " +
          std::to_string(levels) + "\n";
  std::string path = TempPath("deep.tobs");
  WriteBytes(path, std::vector<uint8_t>(text.begin(), text.end()));
  int code;
  EXPECT_EQ(RunTobik(path, code, "", "ulimit -S -s 8192; "), std::to_string(depth * levels));
  EXPECT_EQ(code, 0);
  std::remove(path.c_str());
}

}  // namespace
}  // namespace tobik

namespace tobik {
namespace {

// What the tools write goes to what the name stands for: a file beside it
// with the name plus ".tmp" stays, a symbolic link keeps pointing at the
// file it names (which gets the output), and a FIFO or device is written
// in place instead of being replaced by a regular file.
TEST(RuntimeCli, ToolsWriteToWhatIsThere) {
  std::string dir = TempPath("outputs");
  std::string ignored;
  RunCommand("rm -rf '" + dir + "' && mkdir -p '" + dir + "'", ignored);
  std::string source = dir + "/p.tobs";
  std::string text(kHello);
  WriteBytes(source, std::vector<uint8_t>(text.begin(), text.end()));
  std::string bin = std::string("'") + TOBIK_BINARY + "'";
  auto run = [&](const std::string& command) {
    std::string out;
    int code = RunCommand("cd '" + dir + "' && " + command + " 2>&1", out);
    EXPECT_EQ(code, 0) << command << ": " << out;
    return out;
  };
  // A stranger's file NAME.tmp survives.
  run("echo keep > p.tob.tmp && " + bin + " asm p.tobs -o p.tob && cat p.tob.tmp");
  EXPECT_EQ(run("cat p.tob.tmp"), "keep\n");
  // A link keeps linking; its target gets the program.
  run("ln -s p.tob link.tob && " + bin + " disasm link.tob -o p.txt && ln -sf p.txt link.txt && " + bin +
      " disasm p.tob -o link.txt");
  EXPECT_EQ(run("test -L link.txt && readlink link.txt"), "p.txt\n");
  EXPECT_EQ(run("head -c 4 p.txt"), "lang");
  // A FIFO is written into, and stays a FIFO.
  run("mkfifo pipe && (cat pipe > from_pipe &) && " + bin + " disasm p.tob -o pipe && sleep 0.2 && test -p pipe");
  EXPECT_EQ(run("head -c 4 from_pipe"), "lang");
  // Nothing beside the targets but what was there and what was asked for.
  EXPECT_EQ(run("ls -A"), "from_pipe\nlink.tob\nlink.txt\np.tob\np.tob.tmp\np.tobs\np.txt\npipe\n");
  // The mode of a replaced file stays.
  run("chmod 640 p.tob && " + bin + " asm p.tobs -o p.tob");
  EXPECT_EQ(run("stat -c %a p.tob"), "640\n");
  // pack makes no copy of a file that is not a program.
  std::string out;
  EXPECT_EQ(RunCommand("cd '" + dir + "' && " + bin + " pack p.tob.tmp -o app 2>&1", out), 251) << out;
  EXPECT_EQ(run("ls app 2>/dev/null; true"), "");
  RunCommand("rm -rf '" + dir + "'", ignored);
}

// The backend is what the user asked for or a clear failure, and --probe
// tells scripts what a run would get.
TEST(RuntimeCli, BackendChoiceAndProbe) {
  std::string path = TempPath("backend.tobs");
  std::string text = kHello;
  WriteBytes(path, std::vector<uint8_t>(text.begin(), text.end()));
  const std::string bin = TOBIK_BINARY;
  const std::string noDisplay = "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM ";
  std::string out;
  EXPECT_EQ(RunCommand(noDisplay + bin + " run --backend desktop '" + path + "' 2>&1", out), 252);
  EXPECT_NE(out.find("the desktop backend cannot be used: no display answers"), std::string::npos) << out;
  EXPECT_EQ(out.find("hi"), std::string::npos) << out;
  EXPECT_EQ(RunCommand(noDisplay + bin + " run --backend headless '" + path + "' 2>&1", out), 7);
  EXPECT_EQ(RunCommand(bin + " run --backend window '" + path + "' 2>&1", out), 2);
  EXPECT_NE(out.find("--backend wants desktop or headless"), std::string::npos) << out;
  // Without a display the run is headless, and so is its sound.
  EXPECT_EQ(RunCommand(noDisplay + "-u SDL_AUDIODRIVER " + bin + " --probe", out), 0);
  EXPECT_EQ(out, "backend headless\nwindow no\nsound no\nscreen-grab no\ngl no\n");
#ifdef TOBIK_HAS_DESKTOP
  EXPECT_EQ(RunCommand("QT_QPA_PLATFORM=offscreen " + bin + " run --backend desktop --virtual-time '" + path +
                           "' 2>&1",
                       out),
            7)
      << out;
  EXPECT_EQ(RunCommand("QT_QPA_PLATFORM=offscreen " + bin + " --probe", out), 0);
  EXPECT_EQ(out.substr(0, 27), "backend desktop\nwindow yes\n");
#endif
  std::remove(path.c_str());
}

}  // namespace
}  // namespace tobik
