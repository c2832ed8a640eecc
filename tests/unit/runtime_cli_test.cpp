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

namespace tobik {
namespace {

// The command line as users type it: help on stdout with success, usage
// mistakes as one line and the command's usage on stderr with exit 2,
// whatever the command.
TEST(RuntimeCli, CommandLineTable) {
  std::string dir = TempPath("cli");
  std::string ignored;
  RunCommand("rm -rf '" + dir + "' && mkdir -p '" + dir + "'", ignored);
  std::string program = dir + "/p.tobs";
  std::string text(kHello);
  WriteBytes(program, std::vector<uint8_t>(text.begin(), text.end()));
  std::string badKeys = dir + "/bad.input";
  std::string script = "2 key press ENTR\n";
  WriteBytes(badKeys, std::vector<uint8_t>(script.begin(), script.end()));
  struct Case {
    std::string words;  // P stands for the program
    int code;
    const char* out;    // what standard output starts with ("" for nothing)
    const char* error;  // what standard error holds ("" for nothing)
    bool oneLine = false;  // a fault in a file the run reads: its one line, without the usage
  };
  const std::string run = "run --headless --virtual-time ";
  const Case cases[] = {
      {"run --help", 0, "usage: tobik run [", ""},
      {"run -h", 0, "usage: tobik run [", ""},
      {"run --headless --help P", 0, "usage: tobik run [", ""},
      {"asm --help", 0, "usage: tobik asm [--strict] FILE.tobs [-o FILE.tob]\nWithout -o the program file is FILE.tob", ""},
      {"check --help", 0, "usage: tobik check FILE.tobs...\n", ""},
      {"elements --help", 0, "usage: tobik elements [WORD | --markdown]\n", ""},
      {"check P", 0, "", ""},
      {"asm --strict P -o p.tob", 0, "", ""},
      {"check", 2, "", "tobik: check needs a program text\n"},
      {"check --all P", 2, "", "tobik: unknown option --all\n"},
      {"check missing.tobs", 1, "", "cannot open"},
      {"elements draw_line", 0, "  308  draw_line ", ""},
      {"elements E308", 0, "  308  draw_line ", ""},
      {"elements zzzqqq", 1, "", "tobik: no element holds zzzqqq\n"},
      {"elements a b", 2, "", "tobik: elements takes at most one word\n"},
      {"asm P -h", 0, "usage: tobik asm ", ""},
      {"disasm --help", 0, "usage: tobik disasm ", ""},
      {"png --help", 0, "usage: tobik png ", ""},
      {"pack --help", 0, "usage: tobik pack ", ""},
      {"--help", 0, "usage: tobik run [", ""},
      // The program's own words are its own, --help among them.
      {run + "P --help", 7, "hi", ""},
      {"P", 7, "hi", ""},
      {"P --max-ticks abc", 7, "hi", ""},
      {run + "--max-ticks 100000 --random-seed 4294967295 --scale 16 P", 7, "hi", ""},
      {run + "--random-seed 0 --scale 1 --max-ticks 1 P", 7, "hi", ""},
      {"run --max-ticks abc P", 2, "", "tobik: --max-ticks wants a whole number from 1 to "},
      {"run --max-ticks -5 P", 2, "", "--max-ticks wants a whole number from 1 to 1000000000000000, not -5\n"},
      {"run --max-ticks 10x P", 2, "", "not 10x\n"},
      {"run --max-ticks 0 P", 2, "", "not 0\n"},
      {"run --max-ticks ' 5' P", 2, "", "not  5\n"},
      {"run --max-ticks 99999999999999999999999 P", 2, "", "--max-ticks wants"},
      {"run --max-ticks", 2, "", "tobik: --max-ticks wants a value\n"},
      {"run --random-seed xyz P", 2, "", "--random-seed wants a whole number from 0 to 4294967295, not xyz\n"},
      {"run --random-seed 4294967296 P", 2, "", "not 4294967296\n"},
      {"run --random-seed 0x10 P", 2, "", "not 0x10\n"},
      {"run --scale 0 P", 2, "", "--scale wants a whole number from 1 to 16, not 0\n"},
      {"run --scale 17 P", 2, "", "not 17\n"},
      {"run --scale 2x P", 2, "", "not 2x\n"},
      {"run --bogus P", 2, "", "tobik: unknown option --bogus\n"},
      {"run", 2, "", "tobik: run needs a program\n"},
      {"run --net-port", 2, "", "tobik: --net-port wants N\n"},
      {"run --net-port 99999999 P", 2, "", "tobik: --net-port: "},
      {"run --scale", 2, "", "tobik: --scale wants a value\n"},
      {"run --screen 10x10 P", 2, "", "tobik: --screen wants WIDTHxHEIGHT"},
      {"run --input " + badKeys + " P", 2, "", "bad.input:1: \"key press\" wants a key name", true},
      {"asm", 2, "", "tobik: asm needs a program text\n"},
      {"asm P P", 2, "", "tobik: asm does not take "},
      {"asm P -o", 2, "", "tobik: -o wants a file name\n"},
      {"asm --strange P", 2, "", "tobik: unknown option --strange\n"},
      {"disasm", 2, "", "tobik: disasm needs a program\n"},
      {"png P", 2, "", "tobik: png needs a program, icon, picture or sprite"},
      {"png P icon 0", 2, "", "tobik: png needs"},
      {"png P drawing 0 -o x.png", 2, "", "tobik: png wants icon, picture or sprite, not drawing\n"},
      {"png P icon -1 -o x.png", 2, "", "tobik: unknown option -1\n"},
      {"png P icon 1x -o x.png", 2, "", "tobik: png wants an index from 0, not 1x\n"},
      {"png P icon 5 -o x.png", 2, "", " records of icons\n"},
      {"pack P", 2, "", "tobik: pack needs a program and -o NAME\n"},
      {"pack", 2, "", "tobik: pack needs a program and -o NAME\n"},
      {"frobnicate", 2, "", "tobik: unknown command or program frobnicate\nusage: tobik run"},
      // A name that looks like a program is run, and a missing one fails as a run does.
      {"missing.tobs", 251, "", "cannot open"},
  };
  const std::string errors = dir + "/stderr";
  for (const Case& c : cases) {
    std::string words = c.words;
    for (size_t at; (at = words.find('P')) != std::string::npos && (at == 0 || words[at - 1] == ' ') &&
                    (at + 1 == words.size() || words[at + 1] == ' ');)
      words.replace(at, 1, "'" + program + "'");
    std::string out;
    int code = RunCommand("cd '" + dir + "' && env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM " + TOBIK_BINARY + " " + words + " 2>'" + errors + "'", out);
    std::string err;
    RunCommand("cat '" + errors + "'", err);
    EXPECT_EQ(code, c.code) << c.words << "\n" << out << err;
    if (*c.out) {
      EXPECT_EQ(out.rfind(c.out, 0), 0u) << c.words << "\n" << out;
    } else {
      EXPECT_EQ(out, "") << c.words;
    }
    if (*c.error) {
      EXPECT_NE(err.find(c.error), std::string::npos) << c.words << "\n" << err;
    } else {
      EXPECT_EQ(err, "") << c.words;
    }
    // A usage mistake says what it is first, then how the command is used.
    if (c.code == 2) {
      EXPECT_EQ(err.rfind("tobik: ", 0), 0u) << c.words << "\n" << err;
      if (c.oneLine) {
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << c.words << "\n" << err;
      } else {
        EXPECT_NE(err.find("\nusage: tobik "), std::string::npos) << c.words << "\n" << err;
      }
    }
  }
  RunCommand("rm -rf '" + dir + "'", ignored);
}

TEST(RuntimeCli, VersionAndAsmOutputName) {
  std::string out;
  EXPECT_EQ(RunCommand(std::string(TOBIK_BINARY) + " --version 2>&1", out), 0);
  // One line: the name and a version of numbers and dots.
  ASSERT_GT(out.size(), 7u) << out;
  EXPECT_EQ(out.substr(0, 6), "tobik ") << out;
  EXPECT_EQ(out.find_first_not_of("0123456789.", 6), out.size() - 1) << out;
  EXPECT_EQ(out.back(), '\n');

  // Without -o, asm writes beside the text and says where.
  std::string dir = TempPath("asm_out");
  RunCommand("rm -rf '" + dir + "' && mkdir -p '" + dir + "'", out);
  std::string text(kHello);
  WriteBytes(dir + "/game.tobs", std::vector<uint8_t>(text.begin(), text.end()));
  EXPECT_EQ(RunCommand("cd '" + dir + "' && " + TOBIK_BINARY + " asm game.tobs 2>&1", out), 0);
  EXPECT_EQ(out, "tobik: wrote game.tob\n");
  EXPECT_EQ(RunCommand("cd '" + dir + "' && " + TOBIK_BINARY + " game.tob 2>&1", out), 7);
  EXPECT_EQ(out, "hi");
  // With -o nothing is said.
  EXPECT_EQ(RunCommand("cd '" + dir + "' && " + TOBIK_BINARY + " asm game.tobs -o other.tob 2>&1", out), 0);
  EXPECT_EQ(out, "");
  EXPECT_EQ(RunCommand("cd '" + dir + "' && cmp game.tob other.tob 2>&1", out), 0) << out;
  RunCommand("rm -rf '" + dir + "'", out);
}

}  // namespace
}  // namespace tobik
