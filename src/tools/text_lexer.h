// The lexer of program texts: lines, their indentation as a tree, and the
// tokens of each line.
#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tobik {

// Where a program text is wrong, and what.
struct TextFailure {
  int line = 0, col = 0;
  std::string what;
};

// A string literal: pieces of UTF-8 text and raw bytes (\xHH).
struct Piece {
  bool raw;
  std::string bytes;
};
using StringValue = std::vector<Piece>;

enum class TokKind { Word, String, Tagged, Attr };

struct Token {
  TokKind kind;
  std::string text;  // word, tag, or attribute body
  StringValue value;
  int col;
};

struct Line {
  int number;
  int indent;
  std::vector<Token> tokens;
  std::vector<Line*> children;
};

struct LexedText {
  std::vector<std::unique_ptr<Line>> lines;  // every line with tokens
  std::vector<Line*> roots;                  // the top-level lines
};

bool LexProgramText(std::string_view source, LexedText& out, TextFailure& failure);

}  // namespace tobik
