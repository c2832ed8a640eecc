// The text form of programs: one line per element-tree record, indentation
// for the tree.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tobik {

// Assembles program text into a program file. On failure `error` holds
// "NAME:LINE:COLUMN: what".
bool AssembleProgram(std::string_view source, const std::string& fileName, std::vector<uint8_t>& file,
                     std::string& error);

// Where each record of the code tree was written, and its head as written,
// for messages about the program that name its lines.
struct CodePosition {
  int line = 0, col = 0;
  std::string head;
};
bool AssembleProgram(std::string_view source, const std::string& fileName, std::vector<uint8_t>& file,
                     std::string& error, std::vector<CodePosition>& code);

struct DisassemblyOptions {
  // Where images of media records are written as PNG files, which the text
  // names; empty: media records are printed as their bytes.
  std::string extractDir;
};

// Prints a program file as program text; false with the reason when the file
// is malformed.
bool DisassembleProgram(const std::vector<uint8_t>& file, const DisassemblyOptions& options, std::string& text,
                        std::string& error);

// A number literal of the text form.
bool IsNumberLiteral(const std::string& s);

// Language tags of the text form: the tag of an id, or "" when it has none.
const char* LanguageTagOf(uint32_t id);
bool LanguageIdOfTag(std::string_view tag, uint32_t& id);

}  // namespace tobik
