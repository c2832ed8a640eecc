// Elements of files and directories by name: creating, deleting, testing,
// listing, the current directory, and copying and moving the input file.
#include "engine/compiler.h"
#include "engine/element_ids.h"
#include "engine/element_registry.h"
#include "engine/operands.h"
#include "system/current_directory.h"
#include "system/file_operations.h"
#include "system/files.h"

namespace tobik {

namespace {

// Raises the flag on failure and leaves it alone on success, so an error from an earlier operation
// is not wiped out by a later one that works. The result passes through for the forms that return
// it.
uint8_t Checked(bool ok) {
  if (!ok) Files.fileError = true;
  return ok;
}

// The operation is a template argument, so each instantiation is a function without parameters
// that a table row can hold. The name is read from the program when the element runs.
template <bool (*kOperation)(const Text&)>
uint8_t ExecOnName() {
  return Checked(kOperation(ReadTextOperand()));
}
// The statement form drops the result, which leaves the file-error flag as its trace of a failure.
template <bool (*kOperation)(const Text&)>
void ExecOnNameCommand() {
  Checked(kOperation(ReadTextOperand()));
}

// For operations without an operand: nothing is read from the program before the call.
template <bool (*kOperation)()>
uint8_t ExecOnFiles() {
  return Checked(kOperation());
}
template <bool (*kOperation)()>
void ExecOnFilesCommand() {
  Checked(kOperation());
}

// A missing file is an answer here and not an error, so the result does not go through Checked.
uint8_t ExecExists() { return ExistsNamed(ReadTextOperand()); }

// CurrentDirectoryName raises the flag itself and then returns an empty text, so Checked is not
// needed.
void ExecCurrentDirectory(Text& out) { out = CurrentDirectoryName(); }
void ExecSetCurrentDirectory() { Checked(ChangeCurrentDirectory(ReadTextOperand())); }

void ExecFileList(Text& out) {
  Text masks = ReadTextOperand();
  // On failure the flag goes up and out keeps whatever ListFiles left in it.
  Checked(ListFiles(masks, out));
}

constexpr Operand kText[] = {{Kind::Text}};

// An id may have two rows told apart by kind: kDeleteFile gives a result through ExecOnName and
// runs as a statement through ExecOnNameCommand. The function's signature has to go with the kind:
// uint8_t for Logical, a Text& parameter for Text, void without parameters for Command.
const ElementRow kDirectoryElements[] = {
    {.id = kCreateFile, .kind = Kind::Logical, .shape = Shape::Operand, .fn = AsAny(ExecOnName<CreateFileNamed>), .operands = kText, .meaning = "create a file"},
    {.id = kCreateFile, .kind = Kind::Command, .shape = Shape::Operand, .fn = AsAny(ExecOnNameCommand<CreateFileNamed>), .operands = kText, .meaning = "create a file"},
    {.id = kCreateDirectory, .kind = Kind::Logical, .shape = Shape::Operand, .fn = AsAny(ExecOnName<CreateDirectoryNamed>), .operands = kText, .meaning = "create a directory and its parents"},
    {.id = kCreateDirectory, .kind = Kind::Command, .shape = Shape::Operand, .fn = AsAny(ExecOnNameCommand<CreateDirectoryNamed>), .operands = kText, .meaning = "create a directory and its parents"},
    {.id = kDeleteFile, .kind = Kind::Logical, .shape = Shape::Operand, .fn = AsAny(ExecOnName<DeleteNamed>), .operands = kText, .meaning = "delete a file or an empty directory"},
    {.id = kDeleteFile, .kind = Kind::Command, .shape = Shape::Operand, .fn = AsAny(ExecOnNameCommand<DeleteNamed>), .operands = kText, .meaning = "delete a file or an empty directory"},
    {.id = kFileExists, .kind = Kind::Logical, .shape = Shape::Operand, .fn = AsAny(ExecExists), .operands = kText, .meaning = "a file, directory or drive exists"},
    {.id = kCurrentDirectory, .kind = Kind::Text, .shape = Shape::Plain, .fn = AsAny(ExecCurrentDirectory), .meaning = "current directory"},
    {.id = kCurrentDirectory, .kind = Kind::Command, .shape = Shape::Operand, .fn = AsAny(ExecSetCurrentDirectory), .operands = kText, .meaning = "set the current directory"},
    {.id = kCopyFile, .kind = Kind::Logical, .shape = Shape::Plain, .fn = AsAny(ExecOnFiles<CopyInputToOutput>), .meaning = "copy the input file to the output file"},
    {.id = kCopyFile, .kind = Kind::Command, .shape = Shape::Plain, .fn = AsAny(ExecOnFilesCommand<CopyInputToOutput>), .meaning = "copy the input file to the output file"},
    {.id = kMoveFile, .kind = Kind::Logical, .shape = Shape::Plain, .fn = AsAny(ExecOnFiles<MoveInputToOutput>), .meaning = "move the input file to the output file"},
    {.id = kMoveFile, .kind = Kind::Command, .shape = Shape::Plain, .fn = AsAny(ExecOnFilesCommand<MoveInputToOutput>), .meaning = "move the input file to the output file"},
    {.id = kFileList, .kind = Kind::Text, .shape = Shape::Positional, .fn = AsAny(ExecFileList), .operands = kText, .meaning = "names of the files a mask finds"},
};

}  // namespace

void RegisterDirectoryElements() { RegisterElements(kDirectoryElements); }

}  // namespace tobik
