// Elements of file attributes and times: read from the input file, set on
// the output file.
#include "engine/calendar.h"
#include "engine/compiler.h"
#include "engine/element_ids.h"
#include "engine/element_registry.h"
#include "platform/platform_file_system.h"
#include "system/file_attributes.h"
#include "system/file_names.h"
#include "system/file_search.h"
#include "system/files.h"
#include "system/time_values.h"

namespace tobik {

namespace {

// Attributes of the input file; 0 with FileError on failure.
uint32_t InputAttributes() {
  CloseFiles();
  uint32_t a = 0;
  // An empty name is refused before it is resolved. The 0 returned on failure makes each attribute
  // read as not set, so FileError alone tells the two cases apart.
  if (Files.inputName.Length() == 0 || !ReadFileAttributes(ResolveFileName(Files.inputName), a)) {
    Files.fileError = true;
    return 0;
  }
  return a;
}

// One instance for each bit, which gives every table row a function without parameters. The
// comparison turns the masked bit into 0 or 1, since a high bit would be lost in a uint8_t.
template <uint32_t kBit>
uint8_t ExecAttribute() {
  return (InputAttributes() & kBit) != 0;
}

void ChangeOutputAttribute(uint32_t bit, bool on) {
  CloseFiles();
  if (Files.outputName.Length() == 0 || !ChangeFileAttribute(ResolveFileName(Files.outputName), bit, on))
    Files.fileError = true;
}

template <uint32_t kBit>
void ExecSetAttribute() {
  // RunLogical is an argument, so it runs before ChangeOutputAttribute closes the files.
  ChangeOutputAttribute(kBit, RunLogical());
}

template <uint32_t kBit>
void ExecToggleAttribute() {
  CloseFiles();
  uint32_t a = 0;
  // The present state comes from the output file, not the input file. If it cannot be read,
  // nothing is changed.
  if (Files.outputName.Length() == 0 || !ReadFileAttributes(ResolveFileName(Files.outputName), a)) {
    Files.fileError = true;
    return;
  }
  // True when the bit is off now, so the call turns it on, and the other way round.
  ChangeOutputAttribute(kBit, (a & kBit) == 0);
}

// Used as a template argument, so each table row gets its own function for one of the three times.
enum class Stamp { Birth, Access, Write };

// A time of the input file, found by the file search, as a local time
// value; 0 with FileError on failure.
template <Stamp kStamp>
double ExecFileTime() {
  CloseFiles();
  FoundFiles found;
  FileFacts facts;
  double value = 0;
  // Each test relies on those before it: names[0] exists only once the list is known not to be
  // empty. When several files match, the first one found counts. A birth time also needs
  // `hasBirth`, as not every file has one to report.
  if (Files.inputName.Length() > 0 && FindFiles(Files.inputName, found) && !found.names.empty() &&
      PlatformFileFacts(found.folder + "/" + found.names[0], facts) && (kStamp != Stamp::Birth || facts.hasBirth)) {
    const FileStamp& s = kStamp == Stamp::Birth ? facts.birth : kStamp == Stamp::Access ? facts.access : facts.write;
    // A stamp that cannot be converted falls through to the error below.
    if (LocalTimeValueOf(s, value)) return value;
  }
  Files.fileError = true;
  return 0;
}

// Sets a time of the output file, opening it as the output file opens.
// The system keeps no settable time of making a file.
template <Stamp kStamp>
void ExecSetFileTime() {
  // Runs before any test, so the operand is evaluated even when the command then fails.
  double value = RunNumber();
  CloseFiles();
  FileStamp s;
  FileHandle f = kNoFile;
  // The chain stops at the first failure. Stamp::Birth fails at once, before a file is opened, and
  // so ends in FileError. Of the two times handed over, the one not being set is null.
  bool ok = kStamp != Stamp::Birth && Files.outputName.Length() > 0 && UniversalStampOf(value, s) &&
            (f = PlatformOpenFile(ResolveFileName(Files.outputName), true)) != kNoFile &&
            PlatformSetFileTimes(f, kStamp == Stamp::Access ? &s : nullptr, kStamp == Stamp::Write ? &s : nullptr);
  // `f` differs from kNoFile only if the open succeeded, so the file is closed even when setting
  // its time failed.
  if (f != kNoFile) PlatformCloseFile(f);
  if (!ok) Files.fileError = true;
}

constexpr Operand kNumber[] = {{Kind::Number}};

#define ATTRIBUTE(ID, BIT, MEANING) \
  {.id = ID, .kind = Kind::Logical, .shape = Shape::Plain, .fn = AsAny(ExecAttribute<BIT>), .meaning = "input file is " MEANING}
// Makes two rows with the same id: a logical value that reads the input file and a command that
// changes the output file. The command hands both its setting and its toggling function to the
// compile step.
#define SETTABLE_ATTRIBUTE(ID, BIT, MEANING)                                                              \
  ATTRIBUTE(ID, BIT, MEANING), {                                                                          \
    .id = ID, .kind = Kind::Command, .shape = Shape::Custom, .fn = AsAny(ExecSetAttribute<BIT>),          \
    .compile = CompileLogicalSetting<ExecSetAttribute<BIT>, ExecToggleAttribute<BIT>>,                   \
    .meaning = "set whether the output file is " MEANING                                                 \
  }
// Also two rows for one id, a number to read and a command that takes a number.
#define FILE_TIME(ID, STAMP, MEANING)                                                                        \
  {.id = ID, .kind = Kind::Number, .shape = Shape::Plain, .fn = AsAny(ExecFileTime<STAMP>),                  \
   .meaning = MEANING " of the input file"},                                                                 \
      {.id = ID, .kind = Kind::Command, .shape = Shape::Operand, .fn = AsAny(ExecSetFileTime<STAMP>),        \
       .operands = kNumber, .meaning = "set the " MEANING " of the output file"}

// Rows made with plain ATTRIBUTE, such as the directory one, have no command and can only be read.
const ElementRow kAttributeElements[] = {
    SETTABLE_ATTRIBUTE(kReadOnlyAttribute, kAttrReadOnly, "read-only"),
    SETTABLE_ATTRIBUTE(kHiddenAttribute, kAttrHidden, "hidden"),
    SETTABLE_ATTRIBUTE(kSystemAttribute, kAttrSystem, "a system file"),
    ATTRIBUTE(kDirectoryAttribute, kAttrDirectory, "a directory"),
    SETTABLE_ATTRIBUTE(kArchiveAttribute, kAttrArchive, "to be archived"),
    ATTRIBUTE(kTemporaryAttribute, kAttrTemporary, "temporary"),
    ATTRIBUTE(kCompressedAttribute, kAttrCompressed, "compressed"),
    ATTRIBUTE(kOfflineAttribute, kAttrOffline, "offline"),
    FILE_TIME(kCreationTime, Stamp::Birth, "creation time"),
    FILE_TIME(kAccessTime, Stamp::Access, "last access time"),
    FILE_TIME(kWriteTime, Stamp::Write, "last write time"),
};

}  // namespace

void RegisterAttributeElements() { RegisterElements(kAttributeElements); }

}  // namespace tobik
