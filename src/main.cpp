// tobik: runs programs, and turns them between their text and file forms.
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "base/exit.h"
#include "base/large_stack.h"
#include "engine/item_listing.h"
#include "graphics/image_files.h"
#include "graphics/palette.h"
#include "host/modules.h"
#include "host/startup.h"
#include "platform/desktop_module.h"
#include "platform/audio_device.h"
#include "platform/platform_files.h"
#include "program/locate.h"
#include "platform/input_script.h"
#include "program/program_image.h"
#include "tools/media_records.h"
#include "tools/program_text.h"

using namespace tobik;

namespace {

const char kUsage[] =
    "usage: tobik run [--headless | --backend desktop|headless] [--virtual-time] [--language ID] [--max-ticks N]\n"
    "                 [--random-seed N] [--drive LETTER=FOLDER] [--screenshot FILE.png]\n"
    "                 [--screenshot-at TICK:FILE.png] [--scale N] [--smooth] [--screen WxH]\n"
    "                 [--audio-out FILE.wav]\n"
    "                 [--input SCRIPT]\n"
    "                 PROGRAM [ARGUMENTS...]\n"
    "       tobik asm FILE.tobs -o FILE.tob\n"
    "       tobik disasm [--items | --extract DIR] FILE.tob [-o FILE.tobs]\n"
    "       tobik png PROGRAM icon|picture|sprite INDEX -o FILE.png\n"
    "       tobik pack PROGRAM -o NAME\n"
    "       tobik --probe    (what this machine offers: backend, window, sound, ...)\n"
    "PROGRAM is a program file (.tob), a program text (.tobs) or a Windows executable\n"
    "with a .tobprg section. A packed copy runs its own program with any arguments.\n";

std::string SelfPath() {
  char buf[4096];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return "";
  buf[n] = 0;
  return buf;
}

std::string DirectoryOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

bool EndsWith(const std::string& s, const char* suffix) {
  size_t n = std::strlen(suffix);
  return s.size() >= n && s.compare(s.size() - n, n, suffix) == 0;
}

bool WriteFile(const std::string& path, const void* data, size_t size, bool executable, std::string& error,
               LinkRule links = LinkRule::Follow) {
  return PlatformReplaceFile(path, std::string_view(static_cast<const char*>(data), size), executable, error, links);
}

// A file the run writes at its end goes into a folder that is there now,
// so that a mistyped name fails at the start and not after the run.
bool FolderExistsFor(const std::string& path) {
  struct stat st;
  return stat(DirectoryOf(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The program file of whatever the user named: text, executable or file.
bool LoadProgramSource(const std::string& path, std::vector<uint8_t>& bytes, std::string& error) {
  std::vector<uint8_t> raw;
  if (!PlatformReadWholeFile(path, raw, error)) return false;
  if (EndsWith(path, ".tobs")) {
    std::string text(raw.begin(), raw.end());
    return AssembleProgram(text, path, bytes, error);
  }
  if (raw.size() >= 2 && raw[0] == 'M' && raw[1] == 'Z') return ExtractPeSection(raw, ".tobprg", bytes, error);
  bytes = std::move(raw);
  return true;
}

bool LocateFromPath(const std::string& source, std::vector<uint8_t>& bytes, std::string& error) {
  return LoadProgramSource(source, bytes, error);
}

bool LocatePacked(const std::string& source, std::vector<uint8_t>& bytes, std::string& error) {
  if (ReadPackedProgram(source, bytes)) return true;
  error = "the packed program in " + source + " cannot be read";
  return false;
}

int Fail(const std::string& what) {
  std::fprintf(stderr, "tobik: %s\n", what.c_str());
  return 1;
}

// A program that is missing or cannot be read as one: the exit code of a
// run of it.
int FailProgram(const std::string& what) {
  std::fprintf(stderr, "tobik: %s\n", what.c_str());
  return kExitBadProgram;
}

// TOBIK_NO_FUSION=1 switches the fused executors off, as --no-fusion does.
bool FusionFromEnvironment() {
  const char* off = std::getenv("TOBIK_NO_FUSION");
  return !off || !*off || std::string(off) == "0";
}

int CmdRun(int argc, char** argv, const std::string& self) {
  StartOptions options;
  options.fusion = FusionFromEnvironment();
  int i = 2;
  for (; i < argc && argv[i][0] == '-' && argv[i][1] == '-'; ++i) {
    std::string a = argv[i];
    if (a == "--headless") options.platform.backend = BackendChoice::Headless;
    else if (a == "--virtual-time") options.platform.virtualTime = true;
    else if (a == "--backend" && i + 1 < argc) {
      std::string b = argv[++i];
      if (b == "desktop") options.platform.backend = BackendChoice::Desktop;
      else if (b == "headless") options.platform.backend = BackendChoice::Headless;
      else {
        std::fprintf(stderr, "tobik: --backend wants desktop or headless, not %s\n", b.c_str());
        return 2;
      }
    }
    else if (a == "--language" && i + 1 < argc) {
      options.languageGiven = true;
      options.language = argv[++i];
    } else if (a.rfind("--language=", 0) == 0) {
      options.languageGiven = true;
      options.language = a.substr(11);
    } else if (a == "--drive" && i + 1 < argc) {
      std::string d = argv[++i];
      if (d.size() < 3 || !std::isalpha(uint8_t(d[0])) || d[1] != '=') {
        std::fprintf(stderr, "tobik: --drive wants LETTER=FOLDER, not %s\n", d.c_str());
        return 2;
      }
      options.drives.push_back({char(std::toupper(uint8_t(d[0]))), d.substr(2)});
    } else if (a == "--random-seed" && i + 1 < argc) {
      options.randomSeedGiven = true;
      options.randomSeed = uint32_t(std::strtoul(argv[++i], nullptr, 0));
    } else if (a == "--no-fusion") {
      options.fusion = false;
    } else if (a == "--max-ticks" && i + 1 < argc) {
      options.maxTicks = std::atoll(argv[++i]);
    } else if (a == "--screenshot" && i + 1 < argc) {
      options.screenshots.push_back({-1, argv[++i]});
    } else if (a == "--screenshot-at" && i + 1 < argc) {
      std::string v = argv[++i];
      size_t colon = v.find(':');
      char* end = nullptr;
      long long tick = colon == std::string::npos ? -1 : std::strtoll(v.c_str(), &end, 10);
      if (colon == std::string::npos || colon == 0 || end != v.c_str() + colon || tick < 0 || colon + 1 == v.size()) {
        std::fprintf(stderr, "tobik: --screenshot-at wants TICK:FILE.png, not %s\n", v.c_str());
        return 2;
      }
      options.screenshots.push_back({tick, v.substr(colon + 1)});
    } else if (a == "--audio-out" && i + 1 < argc) {
      options.platform.audioOut = argv[++i];
    } else if (a == "--scale" && i + 1 < argc) {
      int scale = std::atoi(argv[++i]);
      if (scale < 1 || scale > 16) {
        std::fprintf(stderr, "tobik: --scale wants a whole number from 1 to 16, not %s\n", argv[i]);
        return 2;
      }
      options.platform.scale = scale;
    } else if (a == "--input" && i + 1 < argc) {
      std::string error;
      if (!LoadInputScript(argv[++i], error)) {
        std::fprintf(stderr, "tobik: %s\n", error.c_str());
        return 2;
      }
    } else if (a == "--smooth") {
      options.platform.smooth = true;
    } else if (a == "--screen" && i + 1 < argc) {
      int w = 0, h = 0;
      if (std::sscanf(argv[++i], "%dx%d", &w, &h) != 2 || w < 160 || h < 100 || w > 10000 || h > 10000) {
        std::fprintf(stderr, "tobik: --screen wants WIDTHxHEIGHT (160x100 to 10000x10000), not %s\n", argv[i]);
        return 2;
      }
      options.platform.screenWidth = w;
      options.platform.screenHeight = h;
    } else if (a == "--") {
      ++i;
      break;
    } else if (const ModuleOption* o = FindModuleOption(a)) {
      // Options of the services (ports, network, discs) belong to their modules.
      std::string value, error;
      if (o->argument) {
        if (i + 1 >= argc) {
          std::fprintf(stderr, "tobik: %s wants %s\n", o->name, o->argument);
          return 2;
        }
        value = argv[++i];
      }
      if (!o->set(value, error)) {
        std::fprintf(stderr, "tobik: %s: %s\n", o->name, error.c_str());
        return 2;
      }
    } else {
      std::fprintf(stderr, "tobik: unknown option %s\n%s", a.c_str(), kUsage);
      PrintModuleOptions(stderr);
      return 2;
    }
  }
  if (i >= argc) {
    std::fprintf(stderr, "tobik: run needs a program\n%s", kUsage);
    return 2;
  }
  for (const ScreenshotRequest& r : options.screenshots)
    if (!FolderExistsFor(r.path)) {
      std::fprintf(stderr, "tobik: screenshot %s: the folder %s does not exist\n", r.path.c_str(),
                   DirectoryOf(r.path).c_str());
      return 2;
    }
  if (!AudioRecordTo(options.platform.audioOut)) {
    std::fprintf(stderr, "tobik: --audio-out: %s cannot be written\n", options.platform.audioOut.c_str());
    return 2;
  }
  options.programSource = argv[i];
  options.programDirectory = DirectoryOf(argv[i]);
  options.locate = LocateFromPath;
  for (int k = i; k < argc; ++k) options.words.push_back(argv[k]);
  options.exePath = self;
  StartUp(options);
}

// For scripts: what a run would get here, one "name value" line each.
int CmdProbe() {
  PlatformOptions options;
  std::string why;
  if (!PlatformInit(options, why)) return Fail(why);
  const PlatformCaps& c = PlatformCapsInUse();
  auto yes = [](bool b) { return b ? "yes" : "no"; };
  std::printf("backend %s\nwindow %s\nsound %s\nscreen-grab %s\ngl %s\n", c.backend, yes(c.window), yes(c.sound),
              yes(c.screenGrab), yes(c.gl));
  PlatformTerm();
  return 0;
}

int CmdAsm(int argc, char** argv) {
  std::string in, out;
  for (int i = 2; i < argc; ++i) {
    if (std::strcmp(argv[i], "-o") == 0 && i + 1 < argc) out = argv[++i];
    else if (in.empty()) in = argv[i];
    else return Fail("asm takes one program text");
  }
  if (in.empty()) return Fail(std::string("asm needs a program text\n") + kUsage);
  if (out.empty()) out = (EndsWith(in, ".tobs") ? in.substr(0, in.size() - 5) : in) + ".tob";
  std::vector<uint8_t> raw, file;
  std::string error;
  if (!PlatformReadWholeFile(in, raw, error)) return FailProgram(error);
  if (!AssembleProgram(std::string(raw.begin(), raw.end()), in, file, error)) return FailProgram(error);
  if (!WriteFile(out, file.data(), file.size(), false, error)) return Fail(error);
  return 0;
}

int CmdDisasm(int argc, char** argv) {
  std::string in, out;
  bool items = false;
  DisassemblyOptions disassembly;
  for (int i = 2; i < argc; ++i) {
    if (std::strcmp(argv[i], "-o") == 0 && i + 1 < argc) out = argv[++i];
    else if (std::strcmp(argv[i], "--items") == 0) items = true;
    else if (std::strcmp(argv[i], "--extract") == 0 && i + 1 < argc) disassembly.extractDir = argv[++i];
    else if (in.empty()) in = argv[i];
    else return Fail("disasm takes one program");
  }
  if (in.empty()) return Fail(std::string("disasm needs a program\n") + kUsage);
  std::vector<uint8_t> file;
  std::string error, text;
  if (!LoadProgramSource(in, file, error)) return FailProgram(error);
  if (items) {
    // The compiled items, as the runtime would run them.
    StartOptions options;
    options.platform.backend = BackendChoice::Headless;
    options.fusion = FusionFromEnvironment();
    StartRuntime(options);
    ProgramBytes = file;
    if (!PrepareProgram(error)) return FailProgram(in + ": bad program file: " + error);
    text = ListItems();
  } else {
    if (!disassembly.extractDir.empty() && !PlatformMakeDirectory(disassembly.extractDir))
      return Fail("cannot make the folder " + disassembly.extractDir);
    if (!DisassembleProgram(file, disassembly, text, error)) return FailProgram(in + ": bad program file: " + error);
  }
  if (out.empty()) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    return 0;
  }
  if (!WriteFile(out, text.data(), text.size(), false, error)) return Fail(error);
  return 0;
}

// One image of a program file as a PNG: an icon, a picture, or a sprite's
// phases (across) and directions (down).
int CmdPng(int argc, char** argv) {
  std::string in, kind, out;
  long index = -1;
  for (int i = 2; i < argc; ++i) {
    if (std::strcmp(argv[i], "-o") == 0 && i + 1 < argc) out = argv[++i];
    else if (in.empty()) in = argv[i];
    else if (kind.empty()) kind = argv[i];
    else if (index < 0) index = std::strtol(argv[i], nullptr, 10);
    else return Fail(std::string("png takes a program, a kind and an index\n") + kUsage);
  }
  int section = kind == "icon" ? kSecPicture : kind == "picture" ? kSecBackgrnd : kind == "sprite" ? kSecSprite : -1;
  if (in.empty() || section < 0 || index < 0 || out.empty())
    return Fail(std::string("png needs a program, icon, picture or sprite, an index and -o FILE.png\n") + kUsage);
  std::vector<uint8_t> file;
  std::string error;
  if (!LoadProgramSource(in, file, error)) return FailProgram(error);
  ProgramImage image;
  ProgramError perr;
  if (!OpenProgramImage(file.data(), file.size(), image, perr)) return FailProgram(in + ": bad program file: " + perr.message);
  const auto& records = image.records[section];
  if (size_t(index) >= records.size())
    return Fail(in + " has " + std::to_string(records.size()) + " records of " + kind + "s");
  uint32_t end = size_t(index) + 1 < records.size() ? records[size_t(index) + 1]
                                                    : image.sections[section].offset + image.sections[section].size;
  const uint8_t* record = image.At(records[size_t(index)]);
  size_t size = end - records[size_t(index)];
  std::vector<uint8_t> pixels, png;
  int32_t width = 32, height = 32;
  SpriteLook look;
  BuildStandardPalette();
  bool ok = section == kSecPicture ? IconPixels(record, size, pixels)
            : section == kSecBackgrnd ? PicturePixels(record, size, width, height, pixels)
                                      : SpriteSheet(record, size, look, pixels);
  if (section == kSecSprite) {
    width = look.width * int32_t(look.phases);
    height = look.height * int32_t(look.directions);
  }
  if (!ok || !EncodeIndexedPng(pixels.data(), width, height, true, png))
    return Fail(kind + " " + std::to_string(index) + " of " + in + " cannot be shown");
  if (!WriteFile(out, png.data(), png.size(), false, error)) return Fail(error);
  return 0;
}

int CmdPack(int argc, char** argv, const std::string& self) {
  std::string in, out;
  for (int i = 2; i < argc; ++i) {
    if (std::strcmp(argv[i], "-o") == 0 && i + 1 < argc) out = argv[++i];
    else if (in.empty()) in = argv[i];
    else return Fail("pack takes one program");
  }
  if (in.empty() || out.empty()) return Fail(std::string("pack needs a program and -o NAME\n") + kUsage);
  std::vector<uint8_t> program, runtime;
  std::string error;
  if (!LoadProgramSource(in, program, error)) return FailProgram(error);
  // A copy that would only fail when started is not made.
  ProgramImage image;
  ProgramError programError;
  if (!OpenProgramImage(program.data(), program.size(), image, programError))
    return FailProgram(in + ": bad program file: " + programError.message);
  if (!PlatformReadWholeFile(self, runtime, error)) return Fail(error);
  std::vector<uint8_t> packed = PackProgram(runtime, program);
  if (!WriteFile(out, packed.data(), packed.size(), true, error)) return Fail(error);
  // The desktop module goes beside the copy, which finds it there: without
  // it the copy runs without a window.
  std::vector<uint8_t> module;
  std::string moduleError;
  std::string moduleName = std::string(kDesktopModuleName);
  if (PlatformReadWholeFile(DirectoryOf(self) + "/" + moduleName, module, moduleError)) {
    // A link of that name is replaced, never written through: the name is
    // ours, where it points need not be.
    std::string target = DirectoryOf(out) + "/" + moduleName;
    if (!WriteFile(target, module.data(), module.size(), true, error, LinkRule::Replace)) return Fail(error);
  }
  return 0;
}

// The tools end on exhausted memory with one line, as a run does with its
// message; a run installs its own handler when it starts.
void ToolOutOfMemory() {
  std::fputs("tobik: out of memory\n", stderr);
  std::_Exit(kExitNoMemory);
}

int Main(int argc, char** argv) {
  std::set_new_handler(ToolOutOfMemory);
  std::string self = SelfPath();
  std::vector<uint8_t> packed;
  if (!self.empty() && ReadPackedProgram(self, packed)) {
    // A packed copy: every argument belongs to the program.
    StartOptions options;
    options.fusion = FusionFromEnvironment();
    options.programSource = self;
    options.programDirectory = DirectoryOf(self);
    options.locate = LocatePacked;
    for (int k = 0; k < argc; ++k) options.words.push_back(argv[k]);
    options.exePath = self;
    StartUp(options);
  }
  if (argc < 2 || std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
    std::fputs(kUsage, argc < 2 ? stderr : stdout);
    PrintModuleOptions(argc < 2 ? stderr : stdout);
    return argc < 2 ? 2 : 0;
  }
  std::string cmd = argv[1];
  if (cmd == "--probe") return CmdProbe();
  if (cmd == "run") return CmdRun(argc, argv, self);
  if (cmd == "asm") return CmdAsm(argc, argv);
  if (cmd == "disasm") return CmdDisasm(argc, argv);
  if (cmd == "pack") return CmdPack(argc, argv, self);
  if (cmd == "png") return CmdPng(argc, argv);
  std::fprintf(stderr, "tobik: unknown command %s\n%s", cmd.c_str(), kUsage);
  return 2;
}

}  // namespace

// The executors recurse as deep as the program's trees and calls nest.
int main(int argc, char** argv) { return RunOnLargeStack(Main, argc, argv); }
