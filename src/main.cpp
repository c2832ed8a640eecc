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
#include "tools/element_reference.h"
#include "tools/media_records.h"
#include "tools/program_checks.h"
#include "tools/program_text.h"

using namespace tobik;

namespace {

constexpr char kVersion[] = "0.1.0";

// Every command's usage: the lines after "usage: tobik ", then what its
// --help adds. The general usage is all of them in this order.
struct CommandUsage {
  // The key for FindCommand; the command functions pass the same word to ShowCommandUsage and
  // FailUsage.
  const char* name;
  // Ends with its own newline, because the printing functions add none. Further lines carry their
  // own indent.
  const char* usage;
  const char* notes;
};

const CommandUsage kCommands[] = {
    {"run",
     "run [--headless | --backend desktop|headless] [--virtual-time] [--language ID] [--max-ticks N]\n"
     "                 [--random-seed N] [--drive LETTER=FOLDER] [--screenshot FILE.png]\n"
     "                 [--screenshot-at TICK:FILE.png] [--scale N] [--smooth] [--screen WxH]\n"
     "                 [--screenshot-window FILE.png] [--audio-out FILE.wav]\n"
     "                 [--input SCRIPT]\n"
     "                 PROGRAM [ARGUMENTS...]\n",
     "tobik PROGRAM [ARGUMENTS...] is the same as tobik run PROGRAM [ARGUMENTS...].\n"
     "--max-ticks N: quit after N ticks (1 or more); --random-seed N: 0 to 4294967295;\n"
     "--scale N: 1 to 16. Options go before PROGRAM; the words after it are the program's.\n"
     "--screenshot-window: the window's client area with its controls at the end (desktop backend).\n"},
    {"asm", "asm [--strict] FILE.tobs [-o FILE.tob]\n",
     "Without -o the program file is FILE.tob beside FILE.tobs (its name is printed).\n"
     "Warnings about the text go to standard error; --strict makes them errors (exit 1, no file).\n"},
    {"check", "check FILE.tobs...\n",
     "Assembles and compiles each program text and reports every mistake found, with its line\n"
     "and column; exit 0 when there is none, 1 otherwise.\n"},
    {"elements", "elements [WORD | --markdown]\n",
     "The elements whose name or meaning holds WORD (all without it): id, name, kind,\n"
     "operands with their defaults, meaning. --markdown: all of them as docs/elements.md has them.\n"},
    {"disasm", "disasm [--items | --extract DIR] FILE.tob [-o FILE.tobs]\n",
     "Without -o the text goes to standard output.\n"},
    {"png", "png PROGRAM icon|picture|sprite INDEX -o FILE.png\n",
     "INDEX counts the records of that kind from 0.\n"},
    {"pack", "pack PROGRAM -o NAME\n",
     "NAME is a copy of tobik that runs PROGRAM with any arguments.\n"},
};

// The forms that have no row in kCommands, printed once after all the rows.
const char kUsageTail[] =
    "       tobik --probe    (what this machine offers: backend, window, sound, ...)\n"
    "       tobik --version\n"
    "       tobik COMMAND --help\n"
    "PROGRAM is a program file (.tob), a program text (.tobs) or a Windows executable\n"
    "with a .tobprg section. A packed copy runs its own program with any arguments.\n";

// Null for a word that is no command. The result points into the constant table, so it stays valid
// for the whole process.
const CommandUsage* FindCommand(const std::string& name) {
  for (const CommandUsage& c : kCommands)
    if (name == c.name) return &c;
  return nullptr;
}

void PrintUsage(FILE* to) {
  bool first = true;
  for (const CommandUsage& c : kCommands) {
    // Six blanks are as wide as "usage:", so the word tobik lines up under itself from row to row.
    std::fprintf(to, "%s tobik %s", first ? "usage:" : "      ", c.usage);
    first = false;
  }
  std::fputs(kUsageTail, to);
}

void PrintCommandUsage(const char* command, FILE* to) {
  // The command has to be a name in kCommands, since the result is used without a test. The
  // callers here pass fixed words that the table holds.
  const CommandUsage* c = FindCommand(command);
  std::fprintf(to, "usage: tobik %s%s", c->usage, c->notes);
  // Only a run takes the modules' options, and their text comes from the module table rather than
  // from kCommands.
  if (std::strcmp(command, "run") == 0) PrintModuleOptions(to);
}

// --help: the command's usage on standard output, and success.
int ShowCommandUsage(const char* command) {
  PrintCommandUsage(command, stdout);
  return 0;
}

// A mistake in the command line: one line, the command's usage, exit 2.
int FailUsage(const char* command, const std::string& what) {
  std::fprintf(stderr, "tobik: %s\n", what.c_str());
  PrintCommandUsage(command, stderr);
  return 2;
}

bool IsHelp(const char* word) { return std::strcmp(word, "--help") == 0 || std::strcmp(word, "-h") == 0; }

// Any --help or -h among a tool's words asks for its usage.
bool ToolWantsHelp(int argc, char** argv) {
  // Starts behind tobik and the command word. The value of an option counts too: asm a.tobs -o
  // --help prints the usage.
  for (int i = 2; i < argc; ++i)
    if (IsHelp(argv[i])) return true;
  return false;
}

// A whole number in decimal digits from low to high: no sign, no spaces,
// nothing after it. "abc", "-5" and "10x" are refused.
bool ParseWholeNumber(const char* text, int64_t low, int64_t high, int64_t& value) {
  // An empty text is refused here, because its first character is the terminating zero.
  if (!std::isdigit(uint8_t(text[0]))) return false;
  int64_t v = 0;
  for (const char* p = text; *p; ++p) {
    if (!std::isdigit(uint8_t(*p))) return false;
    // Tested before the multiplication, so that v stays within high and cannot overflow. With high
    // 16 and the text 17, v is 1 at the digit 7, (16 - 7) / 10 is 0, and 1 > 0 refuses it; for 16,
    // (16 - 6) / 10 is 1 and the digit is taken. This counts on a high of at least 9, which each
    // caller here has.
    if (v > (high - (*p - '0')) / 10) return false;
    v = v * 10 + (*p - '0');
  }
  // Only the finished number can be held against low, since its first digits alone may well be
  // smaller. value is written on success only, so a caller's default survives a refusal.
  if (v < low) return false;
  value = v;
  return true;
}

// The path of the running executable, or an empty string when the link cannot be read. Main then
// does not look for a packed program.
std::string SelfPath() {
  char buf[4096];
  // readlink writes no terminating zero, so one byte of the buffer is kept back for it.
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return "";
  buf[n] = 0;
  return buf;
}

// The result can have a slash and a name put after it: a.tob gives ".", /a.tob gives "/" and
// games/a.tob gives "games".
std::string DirectoryOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

bool EndsWith(const std::string& s, const char* suffix) {
  size_t n = std::strlen(suffix);
  // The length is tested first, because s.size() - n would wrap around for a string shorter than
  // the suffix. Case counts, so A.TOBS does not end with .tobs.
  return s.size() >= n && s.compare(s.size() - n, n, suffix) == 0;
}

// Links are followed unless the caller asks otherwise; CmdPack does so for the desktop module.
bool WriteFile(const std::string& path, const void* data, size_t size, bool executable, std::string& error,
               LinkRule links = LinkRule::Follow) {
  return PlatformReplaceFile(path, std::string_view(static_cast<const char*>(data), size), executable, error, links);
}

// A file the run writes at its end goes into a folder that is there now,
// so that a mistyped name fails at the start and not after the run.
bool FolderExistsFor(const std::string& path) {
  struct stat st;
  // stat follows links, so a link to a folder counts as a folder.
  return stat(DirectoryOf(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The program file of whatever the user named: text, executable or file.
bool LoadProgramSource(const std::string& path, std::vector<uint8_t>& bytes, std::string& error) {
  std::vector<uint8_t> raw;
  if (!PlatformReadWholeFile(path, raw, error)) return false;
  // The name alone decides that something is a program text. The other two forms are told apart by
  // their contents below.
  if (EndsWith(path, ".tobs")) {
    std::string text(raw.begin(), raw.end());
    return AssembleProgram(text, path, bytes, error);
  }
  // The size test keeps a file of one byte or none from being read past its end. MZ opens a
  // Windows executable, whose .tobprg section then is the program.
  if (raw.size() >= 2 && raw[0] == 'M' && raw[1] == 'Z') return ExtractPeSection(raw, ".tobprg", bytes, error);
  // Nothing about the bytes has been checked at this point. OpenProgramImage judges them later, in
  // PrepareProgram or in the tool itself.
  bytes = std::move(raw);
  return true;
}

// A run of a program text reports what the checks find once it is
// compiled, on standard error, and runs it anyway.
CompileTrace runTrace;
// The hooks in StartOptions are plain function pointers that carry no context, so LocateFromPath
// leaves the trace, these positions and the name here for ReportRunWarnings.
std::vector<CodePosition> runPositions;
std::string runTextName;

bool LocateFromPath(const std::string& source, std::vector<uint8_t>& bytes, std::string& error) {
  // Only a text has lines and columns to report. The other sources leave Trace as it is, so that
  // ReportRunWarnings finds null and stays silent.
  if (!EndsWith(source, ".tobs")) return LoadProgramSource(source, bytes, error);
  std::vector<uint8_t> raw;
  if (!PlatformReadWholeFile(source, raw, error)) return false;
  if (!AssembleProgram(std::string(raw.begin(), raw.end()), source, bytes, error, runPositions)) return false;
  runTextName = source;
  // Set after the text has assembled and before StartUp goes on to PrepareProgram, so the compiler
  // finds it in place. A Trace that is not null also tells ReportRunWarnings that there is
  // something to check.
  Trace = &runTrace;
  return true;
}

void ReportRunWarnings() {
  if (!Trace) return;
  // Switched off before the program runs. The records gathered so far stay in runTrace, which the
  // next line reads.
  Trace = nullptr;
  std::string text = FormatWarnings(CheckCompiledCode(runTrace, runPositions), runTextName);
  std::fwrite(text.data(), 1, text.size(), stderr);
}

// Main has read the packed program once to recognise the copy, but into a buffer of its own. This
// second reading fills the bytes that StartUp passes in.
bool LocatePacked(const std::string& source, std::vector<uint8_t>& bytes, std::string& error) {
  if (ReadPackedProgram(source, bytes)) return true;
  error = "the packed program in " + source + " cannot be read";
  return false;
}

// Returns 1, for trouble with the tool's own work such as a file that cannot be written. FailUsage
// returns 2 for a wrong command line, and FailProgram has its own code for the program.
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
  // Unset, empty and 0 leave fusion on. Any other value switches it off, not only 1.
  return !off || !*off || std::string(off) == "0";
}

// Longer runs than any test or recording needs; far from overflowing.
constexpr int64_t kMostTicks = 1000000000000000;

// CmdRun asks this when an option is the last word. Without it the option's own branch would fail
// its i + 1 < argc test and the word would end up as an unknown option. A new option with a value
// therefore needs an entry here as well as a branch there.
bool IsRunOptionWithValue(const std::string& option) {
  static const char* const kWithValue[] = {"--backend",       "--language", "--drive", "--random-seed",
                                           "--max-ticks",     "--screenshot", "--screenshot-at", "--screenshot-window", "--audio-out",
                                           "--scale",         "--input",    "--screen"};
  for (const char* o : kWithValue)
    if (option == o) return true;
  return false;
}

// The run's options start at argv[first]: after "run", or after "tobik"
// when the first word is the program.
int CmdRun(int argc, char** argv, int first, const std::string& self) {
  StartOptions options;
  options.fusion = FusionFromEnvironment();
  int i = first;
  // The options end at the first word that does not start with two dashes, apart from -h, which
  // IsHelp lets in. A lone - or a word such as -x is therefore taken as the program.
  for (; i < argc && argv[i][0] == '-' && (argv[i][1] == '-' || IsHelp(argv[i])); ++i) {
    std::string a = argv[i];
    int64_t number = 0;
    if (IsHelp(argv[i])) return ShowCommandUsage("run");
    if (i + 1 >= argc && IsRunOptionWithValue(a)) return FailUsage("run", a + " wants a value");
    if (a == "--headless") options.platform.backend = BackendChoice::Headless;
    else if (a == "--virtual-time") options.platform.virtualTime = true;
    else if (a == "--backend" && i + 1 < argc) {
      std::string b = argv[++i];
      if (b == "desktop") options.platform.backend = BackendChoice::Desktop;
      else if (b == "headless") options.platform.backend = BackendChoice::Headless;
      else {
        return FailUsage("run", "--backend wants desktop or headless, not " + b);
      }
    }
    else if (a == "--language" && i + 1 < argc) {
      // Kept as text here. ConfiguredLanguage parses it at start-up, where a bad value gives a
      // message and not a usage error.
      options.languageGiven = true;
      options.language = argv[++i];
    } else if (a.rfind("--language=", 0) == 0) {
      options.languageGiven = true;
      // 11 is the length of "--language=". Nothing after the equals sign still counts as given,
      // and the empty value is then refused as a number at start-up.
      options.language = a.substr(11);
    } else if (a == "--drive" && i + 1 < argc) {
      std::string d = argv[++i];
      // The shortest form is three characters, as in C=x, so an empty folder is refused. The
      // letter is stored in upper case: c=/tmp becomes C with /tmp.
      if (d.size() < 3 || !std::isalpha(uint8_t(d[0])) || d[1] != '=') {
        return FailUsage("run", "--drive wants LETTER=FOLDER, not " + d);
      }
      options.drives.push_back({char(std::toupper(uint8_t(d[0]))), d.substr(2)});
    } else if (a == "--random-seed" && i + 1 < argc) {
      // The step to the value is taken inside the condition, so argv[i] in the message is already
      // the value and not the option. The other numeric options do the same.
      if (!ParseWholeNumber(argv[++i], 0, UINT32_MAX, number))
        return FailUsage("run", std::string("--random-seed wants a whole number from 0 to 4294967295, not ") + argv[i]);
      options.randomSeedGiven = true;
      options.randomSeed = uint32_t(number);
    } else if (a == "--no-fusion") {
      options.fusion = false;
    } else if (a == "--max-ticks" && i + 1 < argc) {
      // 0 would mean no limit, which is what leaving the option out says.
      if (!ParseWholeNumber(argv[++i], 1, kMostTicks, number))
        return FailUsage("run", std::string("--max-ticks wants a whole number from 1 to ") +
                                    std::to_string(kMostTicks) + ", not " + argv[i]);
      options.maxTicks = number;
    } else if (a == "--screenshot" && i + 1 < argc) {
      // A tick of -1 means that no tick was given. --screenshot-at refuses negative numbers, so
      // the two kinds cannot be mixed up.
      options.screenshots.push_back({-1, argv[++i]});
    } else if (a == "--screenshot-window" && i + 1 < argc) {
      options.screenshots.push_back({-1, argv[++i], true});
    } else if (a == "--screenshot-at" && i + 1 < argc) {
      std::string v = argv[++i];
      size_t colon = v.find(':');
      char* end = nullptr;
      long long tick = colon == std::string::npos ? -1 : std::strtoll(v.c_str(), &end, 10);
      // The number has to end exactly at the first colon. 12:a.png gives tick 12 and a.png, while
      // 1x:a.png stops at the x and is refused, as are :a.png without a tick and 12: without a
      // file. Later colons belong to the file name.
      if (colon == std::string::npos || colon == 0 || end != v.c_str() + colon || tick < 0 || colon + 1 == v.size()) {
        return FailUsage("run", "--screenshot-at wants TICK:FILE.png, not " + v);
      }
      options.screenshots.push_back({tick, v.substr(colon + 1)});
    } else if (a == "--audio-out" && i + 1 < argc) {
      options.platform.audioOut = argv[++i];
    } else if (a == "--scale" && i + 1 < argc) {
      if (!ParseWholeNumber(argv[++i], 1, 16, number))
        return FailUsage("run", std::string("--scale wants a whole number from 1 to 16, not ") + argv[i]);
      options.platform.scale = int(number);
    } else if (a == "--input" && i + 1 < argc) {
      std::string error;
      // The script is loaded while the options are still being read, so a bad one ends the command
      // before anything is started. The command line itself was well formed, so its usage is not
      // printed.
      if (!LoadInputScript(argv[++i], error)) {
        std::fprintf(stderr, "tobik: %s\n", error.c_str());
        return 2;
      }
    } else if (a == "--smooth") {
      options.platform.smooth = true;
    } else if (a == "--screen" && i + 1 < argc) {
      int w = 0, h = 0;
      if (std::sscanf(argv[++i], "%dx%d", &w, &h) != 2 || w < 160 || h < 100 || w > 10000 || h > 10000) {
        return FailUsage("run", std::string("--screen wants WIDTHxHEIGHT (160x100 to 10000x10000), not ") + argv[i]);
      }
      options.platform.screenWidth = w;
      options.platform.screenHeight = h;
    } else if (a == "--") {
      // break skips the loop's own ++i, so the -- is stepped over by hand. The word after it is
      // the program even when it starts with dashes.
      ++i;
      break;
    } else if (const ModuleOption* o = FindModuleOption(a)) {
      // Options of the services (ports, network, discs) belong to their modules.
      std::string value, error;
      // An option without an argument text is a plain switch, and its setter gets an empty value.
      // The missing value is tested here, because IsRunOptionWithValue does not know the modules'
      // options.
      if (o->argument) {
        if (i + 1 >= argc) return FailUsage("run", std::string(o->name) + " wants " + o->argument);
        value = argv[++i];
      }
      // The setter runs while the command line is still being read. StartRuntime registers the
      // modules later, so a setter cannot count on anything that their Register functions set up.
      if (!o->set(value, error)) return FailUsage("run", std::string(o->name) + ": " + error);
    } else {
      return FailUsage("run", "unknown option " + a);
    }
  }
  // Also reached when the words end with an option or with --.
  if (i >= argc) {
    return FailUsage("run", "run needs a program");
  }
  // All the folders are checked once the whole line is read, so the order of the options does not
  // matter.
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
  options.afterPrepare = ReportRunWarnings;
  // Starts at the program itself, which makes it word 0. For run --scale 2 a.tob x the words are
  // a.tob and x.
  for (int k = i; k < argc; ++k) options.words.push_back(argv[k]);
  options.exePath = self;
  // Declared noreturn, which is why no value follows it.
  StartUp(options);
}

// For scripts: what a run would get here, one "name value" line each.
int CmdProbe() {
  // The defaults are what a run without platform options passes on, so the probe gets the same
  // choice of backend.
  PlatformOptions options;
  std::string why;
  if (!PlatformInit(options, why)) return Fail(why);
  // Asked for between PlatformInit and PlatformTerm, so that the answers describe the platform
  // while it is up.
  const PlatformCaps& c = PlatformCapsInUse();
  auto yes = [](bool b) { return b ? "yes" : "no"; };
  std::printf("backend %s\nwindow %s\nsound %s\nscreen-grab %s\ngl %s\n", c.backend, yes(c.window), yes(c.sound),
              yes(c.screenGrab), yes(c.gl));
  PlatformTerm();
  return 0;
}

// The words of a tool: -o FILE and plain words, at most `most` of them.
// False (with the message) on anything else.
bool ReadToolWords(int argc, char** argv, size_t most, std::vector<std::string>& words, std::string& out,
                   std::string& what) {
  // Begins at index 2, so a list built by the caller has to keep two words in front, as CmdAsm
  // does.
  for (int i = 2; i < argc; ++i) {
    if (std::strcmp(argv[i], "-o") == 0) {
      if (i + 1 >= argc) {
        what = "-o wants a file name";
        return false;
      }
      // When -o is given more than once, the last name counts.
      out = argv[++i];
    } else if (argv[i][0] == '-' && argv[i][1]) {
      // A lone - has no second character, so it does not get here and counts as a plain word.
      what = std::string("unknown option ") + argv[i];
      return false;
    } else if (words.size() < most) {
      words.push_back(argv[i]);
    } else {
      // argv[1] is the command's name, so the message reads like "pack does not take b.tob".
      what = std::string(argv[1]) + " does not take " + argv[i];
      return false;
    }
  }
  return true;
}

// Assembles a program text and compiles it with a trace: the findings of
// the checks, or false with the reason it does not assemble.
bool AssembleChecked(const std::string& in, std::vector<uint8_t>& file, std::vector<TextWarning>& warnings,
                     std::string& error) {
  std::vector<uint8_t> raw;
  std::vector<CodePosition> positions;
  if (!PlatformReadWholeFile(in, raw, error)) return false;
  // The positions tie the compiled code back to the text, and CheckCompiledCode needs them further
  // down. A text that does not assemble returns here, before the runtime is started or reset for
  // it.
  if (!AssembleProgram(std::string(raw.begin(), raw.end()), in, file, error, positions)) return false;
  static bool started = false;
  // CmdCheck calls this once for each text in the same process. The runtime is started for the
  // first one that assembles, and before each later one the modules drop what the previous program
  // left in them.
  if (started) ResetAllModules();
  if (!started) {
    StartOptions options;
    // Compiling needs the runtime but no window, so a text can be checked on a machine without a
    // display.
    options.platform.backend = BackendChoice::Headless;
    options.fusion = FusionFromEnvironment();
    StartRuntime(options);
    started = true;
  }
  // PrepareProgram works on the global bytes. They are copied and not moved, because CmdAsm writes
  // file to disk afterwards.
  ProgramBytes = file;
  CompileTrace trace;
  // trace is a local, so Trace is set back to null right after the compile, before either way out.
  // Otherwise it would point at a dead object when the next text is compiled.
  Trace = &trace;
  bool prepared = PrepareProgram(error);
  Trace = nullptr;
  if (!prepared) {
    error = in + ": bad program file: " + error;
    return false;
  }
  warnings = CheckCompiledCode(trace, positions);
  return true;
}

int CmdAsm(int argc, char** argv) {
  if (ToolWantsHelp(argc, argv)) return ShowCommandUsage("asm");
  std::vector<std::string> words;
  std::string out, what;
  bool strict = false;
  // --strict is taken out here, because ReadToolWords would refuse it as an unknown option. The
  // first two words stay in the list: the reading starts behind them, and the second is named in a
  // message.
  std::vector<char*> rest{argv[0], argv[1]};
  for (int i = 2; i < argc; ++i)
    if (std::strcmp(argv[i], "--strict") == 0) strict = true;
    else rest.push_back(argv[i]);
  if (!ReadToolWords(int(rest.size()), rest.data(), 1, words, out, what)) return FailUsage("asm", what);
  if (words.empty()) return FailUsage("asm", "asm needs a program text");
  const std::string& in = words[0];
  // Noted now, because after the next line a name that was made up looks the same as one the user
  // gave.
  bool announce = out.empty();
  // 5 is the length of .tobs: game.tobs becomes game.tob, and a name without that ending just gets
  // .tob added, so game.txt becomes game.txt.tob.
  if (out.empty()) out = (EndsWith(in, ".tobs") ? in.substr(0, in.size() - 5) : in) + ".tob";
  std::vector<uint8_t> file;
  std::vector<TextWarning> warnings;
  std::string error;
  if (!AssembleChecked(in, file, warnings, error)) return FailProgram(error);
  std::string text = FormatWarnings(warnings, in);
  std::fwrite(text.data(), 1, text.size(), stderr);
  // The warnings have been printed by now and the output file has not been touched, so an older
  // file of that name stays as it was.
  if (strict && !warnings.empty()) return 1;
  if (!WriteFile(out, file.data(), file.size(), false, error)) return Fail(error);
  // A name the user did not give is said, so that the file is not a surprise.
  if (announce) std::printf("tobik: wrote %s\n", out.c_str());
  return 0;
}

// Every mistake in the program texts, as errors; nothing is written.
int CmdCheck(int argc, char** argv) {
  if (ToolWantsHelp(argc, argv)) return ShowCommandUsage("check");
  std::vector<std::string> texts;
  for (int i = 2; i < argc; ++i) {
    // A lone - passes as a file name, as it does in ReadToolWords.
    if (argv[i][0] == '-' && argv[i][1]) return FailUsage("check", std::string("unknown option ") + argv[i]);
    texts.push_back(argv[i]);
  }
  if (texts.empty()) return FailUsage("check", "check needs a program text");
  // Goes from 0 to 1 at the first mistake and is not set back, so a good text after a bad one does
  // not hide it.
  int status = 0;
  for (const std::string& in : texts) {
    std::vector<uint8_t> file;
    std::vector<TextWarning> warnings;
    std::string error;
    // A text that fails to assemble or to load gives one message, and the loop goes on with the
    // next text.
    if (!AssembleChecked(in, file, warnings, error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      status = 1;
      continue;
    }
    std::string text;
    for (const TextWarning& w : warnings)
      text += in + ":" + std::to_string(w.line) + ":" + std::to_string(w.col) + ": error: " + w.what + "\n";
    std::fwrite(text.data(), 1, text.size(), stderr);
    if (!warnings.empty()) status = 1;
  }
  return status;
}

// The element reference, or the rows that hold a word.
int CmdElements(int argc, char** argv) {
  if (ToolWantsHelp(argc, argv)) return ShowCommandUsage("elements");
  if (argc > 3) return FailUsage("elements", "elements takes at most one word");
  // The reference lists what the modules register, so this is the one part of the start-up that is
  // needed; platform and memory stay untouched.
  RegisterAllModules();
  bool markdown = argc == 3 && std::strcmp(argv[2], "--markdown") == 0;
  // The empty word selects all elements.
  std::string text = markdown ? ElementReferenceMarkdown() : ElementReference(argc == 3 ? argv[2] : "");
  if (text.empty()) {
    std::fprintf(stderr, "tobik: no element holds %s\n", argv[2]);
    return 1;
  }
  std::fwrite(text.data(), 1, text.size(), stdout);
  return 0;
}

int CmdDisasm(int argc, char** argv) {
  std::string in, out;
  bool items = false;
  DisassemblyOptions disassembly;
  if (ToolWantsHelp(argc, argv)) return ShowCommandUsage("disasm");
  for (int i = 2; i < argc; ++i) {
    // An -o or --extract at the end of the line fails its i + 1 < argc test and falls through to
    // the dash test, which is why that message speaks of a missing value too.
    if (std::strcmp(argv[i], "-o") == 0 && i + 1 < argc) out = argv[++i];
    else if (std::strcmp(argv[i], "--items") == 0) items = true;
    else if (std::strcmp(argv[i], "--extract") == 0 && i + 1 < argc) disassembly.extractDir = argv[++i];
    else if (argv[i][0] == '-' && argv[i][1]) return FailUsage("disasm", std::string("unknown option or missing value: ") + argv[i]);
    else if (in.empty()) in = argv[i];
    else return FailUsage("disasm", "disasm takes one program");
  }
  if (in.empty()) return FailUsage("disasm", "disasm needs a program");
  std::vector<uint8_t> file;
  std::string error, text;
  // A program text is assembled here first, so a .tobs file can be taken apart as well.
  if (!LoadProgramSource(in, file, error)) return FailProgram(error);
  if (items) {
    // The compiled items, as the runtime would run them.
    StartOptions options;
    options.platform.backend = BackendChoice::Headless;
    // The list has to follow the same switch as a run, since fusion changes which items the
    // compiler makes.
    options.fusion = FusionFromEnvironment();
    StartRuntime(options);
    ProgramBytes = file;
    if (!PrepareProgram(error)) return FailProgram(in + ": bad program file: " + error);
    text = ListItems();
  } else {
    // The folder is made before the disassembly, which is given it as the place to extract to.
    if (!disassembly.extractDir.empty() && !PlatformMakeDirectory(disassembly.extractDir))
      return Fail("cannot make the folder " + disassembly.extractDir);
    if (!DisassembleProgram(file, disassembly, text, error)) return FailProgram(in + ": bad program file: " + error);
  }
  // Only the result goes to standard output. The errors above went to standard error, so the
  // output can be piped.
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
  if (ToolWantsHelp(argc, argv)) return ShowCommandUsage("png");
  std::vector<std::string> words;
  std::string out, what;
  if (!ReadToolWords(argc, argv, 3, words, out, what)) return FailUsage("png", what);
  // The message names all the parts at once, as a missing word and a missing -o both end here.
  if (words.size() < 3 || out.empty())
    return FailUsage("png", "png needs a program, icon, picture or sprite, an index and -o FILE.png");
  const std::string &in = words[0], &kind = words[1];
  // The words and the section names cross over: an icon comes from kSecPicture and a picture from
  // kSecBackgrnd. -1 marks a word that is none of the three.
  int section = kind == "icon" ? kSecPicture : kind == "picture" ? kSecBackgrnd : kind == "sprite" ? kSecSprite : -1;
  if (section < 0) return FailUsage("png", "png wants icon, picture or sprite, not " + kind);
  int64_t index = 0;
  if (!ParseWholeNumber(words[2].c_str(), 0, INT32_MAX, index))
    return FailUsage("png", "png wants an index from 0, not " + words[2]);
  std::vector<uint8_t> file;
  std::string error;
  if (!LoadProgramSource(in, file, error)) return FailProgram(error);
  ProgramImage image;
  ProgramError perr;
  if (!OpenProgramImage(file.data(), file.size(), image, perr)) return FailProgram(in + ": bad program file: " + perr.message);
  const auto& records = image.records[section];
  // The index counts from 0, so with 3 records 2 is the last one. This test also covers a program
  // without records of that kind, and the lines below rely on it.
  if (size_t(index) >= records.size())
    return FailUsage("png", in + " has " + std::to_string(records.size()) + " records of " + kind + "s");
  // A record reaches to the start of the next one, and the last one to the end of its section.
  // With records at 100 and 160 in a section at offset 96 with size 104, record 0 has 60 bytes,
  // and record 1 ends at 200 and has 40.
  uint32_t end = size_t(index) + 1 < records.size() ? records[size_t(index) + 1]
                                                    : image.sections[section].offset + image.sections[section].size;
  const uint8_t* record = image.At(records[size_t(index)]);
  size_t size = end - records[size_t(index)];
  std::vector<uint8_t> pixels, png;
  // The fixed size of an icon, since IconPixels reports none. PicturePixels replaces it, and for a
  // sprite it is worked out from look below.
  int32_t width = 32, height = 32;
  SpriteLook look;
  // The pixels are palette indexes and EncodeIndexedPng gets no palette as an argument, so the
  // standard one has to be built first. This command does not go through StartRuntime.
  BuildStandardPalette();
  bool ok = section == kSecPicture ? IconPixels(record, size, pixels)
            : section == kSecBackgrnd ? PicturePixels(record, size, width, height, pixels)
                                      : SpriteSheet(record, size, look, pixels);
  if (section == kSecSprite) {
    // Phases lie side by side and directions below each other: 32 by 48 pixels with 4 phases and 8
    // directions give a sheet of 128 by 384. The size is used only after ok has been tested.
    width = look.width * int32_t(look.phases);
    height = look.height * int32_t(look.directions);
  }
  if (!ok || !EncodeIndexedPng(pixels.data(), width, height, true, png))
    return Fail(kind + " " + std::to_string(index) + " of " + in + " cannot be shown");
  if (!WriteFile(out, png.data(), png.size(), false, error)) return Fail(error);
  return 0;
}

int CmdPack(int argc, char** argv, const std::string& self) {
  if (ToolWantsHelp(argc, argv)) return ShowCommandUsage("pack");
  std::vector<std::string> words;
  std::string out, what;
  if (!ReadToolWords(argc, argv, 1, words, out, what)) return FailUsage("pack", what);
  if (words.empty() || out.empty()) return FailUsage("pack", "pack needs a program and -o NAME");
  const std::string& in = words[0];
  std::vector<uint8_t> program, runtime;
  std::string error;
  if (!LoadProgramSource(in, program, error)) return FailProgram(error);
  // A copy that would only fail when started is not made.
  ProgramImage image;
  // The image is opened just for this test; what gets packed is the program's bytes.
  ProgramError programError;
  if (!OpenProgramImage(program.data(), program.size(), image, programError))
    return FailProgram(in + ": bad program file: " + programError.message);
  // The runtime is the running executable itself. It carries no program yet, because Main would
  // have run that instead of reading a command.
  if (!PlatformReadWholeFile(self, runtime, error)) return Fail(error);
  std::vector<uint8_t> packed = PackProgram(runtime, program);
  // Written as executable, so the copy can be started directly.
  if (!WriteFile(out, packed.data(), packed.size(), true, error)) return Fail(error);
  // The desktop module goes beside the copy, which finds it there: without
  // it the copy runs without a window.
  std::vector<uint8_t> module;
  std::string moduleError;
  std::string moduleName = std::string(kDesktopModuleName);
  // A module that cannot be read is no failure: its error text is dropped and the pack still
  // succeeds. Once it has been read, failing to write it beside the copy does fail the command.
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
  // _Exit runs no destructors and no exit handlers, which might ask for memory again. stderr is
  // unbuffered, so the line is out by then.
  std::_Exit(kExitNoMemory);
}

int Main(int argc, char** argv) {
  // Set before anything large is read, since the search for a packed program already fills a
  // vector. StartRuntime puts its own handler in place later.
  std::set_new_handler(ToolOutOfMemory);
  std::string self = SelfPath();
  std::vector<uint8_t> packed;
  // Comes before the arguments are looked at, so that a packed copy hands even --help, --version
  // or asm to its program.
  if (!self.empty() && ReadPackedProgram(self, packed)) {
    // A packed copy: every argument belongs to the program.
    StartOptions options;
    options.fusion = FusionFromEnvironment();
    options.programSource = self;
    options.programDirectory = DirectoryOf(self);
    options.locate = LocatePacked;
    // Starts at 0, so the name the copy was started with is the program's word 0.
    for (int k = 0; k < argc; ++k) options.words.push_back(argv[k]);
    options.exePath = self;
    StartUp(options);
  }
  // A call without words is a mistake: the usage goes to standard error with exit code 2. Asked
  // for with --help or -h, it goes to standard output with 0.
  if (argc < 2 || IsHelp(argv[1])) {
    PrintUsage(argc < 2 ? stderr : stdout);
    PrintModuleOptions(argc < 2 ? stderr : stdout);
    return argc < 2 ? 2 : 0;
  }
  std::string cmd = argv[1];
  if (cmd == "--version") {
    std::printf("tobik %s\n", kVersion);
    return 0;
  }
  if (cmd == "--probe") return CmdProbe();
  // 2 is the place after the word run. The call at the end passes 1, where the program stands in
  // place of the command.
  if (cmd == "run") return CmdRun(argc, argv, 2, self);
  if (cmd == "asm") return CmdAsm(argc, argv);
  if (cmd == "check") return CmdCheck(argc, argv);
  if (cmd == "elements") return CmdElements(argc, argv);
  if (cmd == "disasm") return CmdDisasm(argc, argv);
  if (cmd == "pack") return CmdPack(argc, argv, self);
  if (cmd == "png") return CmdPng(argc, argv);
  // Not a command: a program to run, when it names a file or looks like
  // one (a missing program then fails as a run of it would).
  struct stat st;
  // The commands have been compared by now, so a file named asm has to be given as ./asm or after
  // run. A folder does not count as a program, and a word with a leading dash is refused: the
  // options of a run need the word run before them.
  if (cmd[0] != '-' && ((stat(cmd.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) || EndsWith(cmd, ".tobs") || EndsWith(cmd, ".tob") ||
                        EndsWith(cmd, ".exe")))
    return CmdRun(argc, argv, 1, self);
  std::fprintf(stderr, "tobik: unknown command or program %s\n", cmd.c_str());
  PrintUsage(stderr);
  return 2;
}

}  // namespace

// The executors recurse as deep as the program's trees and calls nest.
int main(int argc, char** argv) { return RunOnLargeStack(Main, argc, argv); }
