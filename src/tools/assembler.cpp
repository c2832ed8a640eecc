// Program text to program file: lexer, parser, layout.
#include "graphics/palette.h"
#include "tools/program_text.h"
#include "tools/program_writer.h"
#include "tools/text_nodes.h"

namespace tobik {

bool AssembleProgram(std::string_view source, const std::string& fileName, std::vector<uint8_t>& file,
                     std::string& error) {
  LexedText text;
  ParsedProgram program;
  ProgramWriter writer;
  TextFailure failure;
  BuildStandardPalette();
  size_t slash = fileName.find_last_of('/');
  program.baseDirectory = slash == std::string::npos ? "" : fileName.substr(0, slash + 1);
  if (!LexProgramText(source, text, failure) || !ParseProgramText(text, program, failure) ||
      !LayOutProgram(program, writer, failure)) {
    error = fileName + ":" + std::to_string(failure.line) + ":" + std::to_string(failure.col) + ": " + failure.what;
    return false;
  }
  file = writer.Write();
  return true;
}

}  // namespace tobik
