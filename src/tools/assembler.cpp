// Program text to program file: lexer, parser, layout.
#include "graphics/palette.h"
#include "tools/program_text.h"
#include "tools/program_writer.h"
#include "tools/text_nodes.h"

namespace tobik {

namespace {

// Without recursion: trees may be tens of thousands deep.
void NoteCodePositions(const Node& root, std::vector<CodePosition>& code) {
  std::vector<const Node*> pending{&root};
  while (!pending.empty()) {
    const Node& node = *pending.back();
    pending.pop_back();
    // A node with a negative index gets no entry. The table grows to the highest index met, so the
    // order of the walk does not matter.
    if (node.index >= 0) {
      if (code.size() <= size_t(node.index)) code.resize(size_t(node.index) + 1);
      code[size_t(node.index)] = {node.line, node.col, node.head};
    }
    for (const auto& c : node.children) pending.push_back(c.get());
  }
}

}  // namespace

bool AssembleProgram(std::string_view source, const std::string& fileName, std::vector<uint8_t>& file,
                     std::string& error) {
  std::vector<CodePosition> code;
  return AssembleProgram(source, fileName, file, error, code);
}

bool AssembleProgram(std::string_view source, const std::string& fileName, std::vector<uint8_t>& file,
                     std::string& error, std::vector<CodePosition>& code) {
  LexedText text;
  ParsedProgram program;
  ProgramWriter writer;
  TextFailure failure;
  BuildStandardPalette();
  // The slash is kept: "a/b.txt" gives "a/", and a name without a slash gives an empty base
  // directory.
  size_t slash = fileName.find_last_of('/');
  program.baseDirectory = slash == std::string::npos ? "" : fileName.substr(0, slash + 1);
  // The stages stop at the first failure, since each one reads what the one before it filled in.
  if (!LexProgramText(source, text, failure) || !ParseProgramText(text, program, failure) ||
      !LayOutProgram(program, writer, failure)) {
    error = fileName + ":" + std::to_string(failure.line) + ":" + std::to_string(failure.col) + ": " + failure.what;
    return false;
  }
  // The caller's file and code are first changed here, so a failed call leaves both as they were.
  file = writer.Write();
  code.clear();
  // Main and the functions share one table, so node indexes must number the code as a whole.
  NoteCodePositions(*program.main->codeRoot, code);
  for (const auto& f : program.functionOrder) NoteCodePositions(*f->codeRoot, code);
  return true;
}

}  // namespace tobik
