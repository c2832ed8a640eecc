// What the parser makes of a program text and the layout turns into
// records: declarations, element uses and the roots of functions.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "program/prog_item.h"
#include "tools/text_lexer.h"

namespace tobik {

// Variants of a string: the first block's (kFirstBlock), then by language.
constexpr uint32_t kFirstBlock = 0xFFFFFFFF;

struct MultiString {
  std::vector<std::pair<uint32_t, StringValue>> variants;  // language id, or kFirstBlock
  int line = 0, col = 0;
};

struct Function;

enum class DataKind { None, Real, Bool, Text, Media, FunctionLocal, FunctionCode };

struct Node {
  ProgItem item;
  int line = 0, col = 0;
  std::string head;  // the line's first word as written, for messages
  int section = 0;
  int32_t index = -1;  // record index once laid out
  std::vector<std::unique_ptr<Node>> children;
  std::optional<MultiString> name;
  // The name is the identifier written (not interned under a [name=N]);
  // strings written out are always interned.
  bool nameIsIdentifier = false;
  DataKind dataKind = DataKind::None;
  double real = 0;
  bool boolean = false;
  MultiString text;
  int mediaSection = 0;
  std::vector<uint8_t> media;
  // A map filled with one icon: its record is made once the icon has its
  // place in the icon table.
  Node* mapIcon = nullptr;
  int32_t mapWidth = 0, mapHeight = 0;
  int32_t colorIndex = -1;  // a colour constant's palette index
  Function* function = nullptr;  // FunctionLocal / FunctionCode / local root reference
  Node* reference = nullptr;     // the declaration this item uses
  bool plain = true;             // refSection 0: names its class in IMPORT
  uint32_t extraFlags = 0;
  std::optional<int32_t> refsec, refidx, datasec, dataidx, icon, nameIndex;
  // A declaration's variable element, for resolving uses.
  int32_t declId = 0;
};

struct Function {
  std::string name;
  int line = 0;
  Node* globalDecl = nullptr;
  std::unique_ptr<Node> ownedDecl;  // main's declaration, laid out last
  std::unique_ptr<Node> localRoot;
  std::unique_ptr<Node> codeRoot;
  std::map<std::string, Node*> locals;
  const Line* code = nullptr;
};

struct ParsedProgram {
  std::string baseDirectory;  // of the program text, for its media files ("" or ending in '/')
  bool scrambled = false;
  std::vector<uint32_t> blockLanguages{9};  // TEXT blocks in order
  std::map<std::string, Node*> globals;
  std::map<std::string, Function*> functions;
  std::vector<std::unique_ptr<Function>> functionOrder;  // as declared
  std::vector<std::unique_ptr<Node>> globalRoots;
  std::unique_ptr<Function> main;
};

// Declarations, functions and code of lexed lines.
bool ParseProgramText(const LexedText& text, ParsedProgram& out, TextFailure& failure);
// Records and data of a parsed program, in file order.
bool LayOutProgram(ParsedProgram& program, struct ProgramWriter& writer, TextFailure& failure);

}  // namespace tobik
