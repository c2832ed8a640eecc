/*
 * Cuts a program text into lines and tokens and links the lines into a tree by their indentation.
 * Each line is checked as UTF-8, split into tokens, and then hung under the nearest open line with
 * a smaller indentation, which a stack keeps track of. Lexing stops at the first error, with its
 * line and byte column in the failure. Tokens hold copies of their text, so the result does not
 * depend on the source staying alive.
 */
#include "tools/text_lexer.h"

#include <cctype>
#include <cstdint>
#include <cstdio>

namespace tobik {

namespace {

// The column (from 1) of the first byte that is not part of a valid UTF-8
// sequence, or 0 when the whole line is valid.
int InvalidUtf8Column(std::string_view text) {
  // Columns count bytes, and a broken sequence is reported at its lead byte, not at the byte that
  // breaks it.
  for (size_t i = 0; i < text.size();) {
    uint8_t c = uint8_t(text[i]);
    // The high bits of the lead byte give the length; a stray continuation byte such as 0x80
    // matches none and gets 0.
    size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (n == 0 || i + n > text.size()) return int(i) + 1;
    // Drops the length bits and keeps the payload: for C3 A9 that is 3, and the loop makes 3 * 64
    // + 0x29 = 0xE9. C0 80 would give 0, which the range check refuses as overlong.
    uint32_t cp = n == 1 ? c : n == 2 ? c & 0x1F : n == 3 ? c & 0x0F : c & 0x07;
    for (size_t k = 1; k < n; ++k) {
      uint8_t t = uint8_t(text[i + k]);
      if ((t >> 6) != 2) return int(i) + 1;
      cp = cp << 6 | (t & 0x3F);
    }
    // Overlong forms, surrogates and values beyond Unicode are not UTF-8.
    if ((n == 2 && cp < 0x80) || (n == 3 && cp < 0x800) || (n == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
        (cp >= 0xD800 && cp <= 0xDFFF))
      return int(i) + 1;
    i += n;
  }
  return 0;
}

class Lexer {
 public:
  Lexer(std::string_view source, LexedText& out, TextFailure& failure)
      : source_(source), lines_(out.lines), roots_(out.roots), failure_(failure) {}

bool Lex() {
    // Columns on the first line count from after the byte order mark.
    if (source_.substr(0, 3) == "\xEF\xBB\xBF") source_.remove_prefix(3);
    std::vector<std::string_view> texts;
    // With `<=`, the part after a final newline counts as one more, empty line, which is dropped
    // later for having no tokens.
    for (size_t pos = 0; pos <= source_.size();) {
      size_t end = source_.find('\n', pos);
      if (end == std::string_view::npos) end = source_.size();
      texts.push_back(source_.substr(pos, end - pos));
      pos = end + 1;
    }
    std::vector<Line*> stack;  // the open line of every depth
    for (size_t n = 0; n < texts.size(); ++n) {
      std::string_view text = texts[n];
      if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
      if (int col = InvalidUtf8Column(text)) {
        char byte[8];
        std::snprintf(byte, sizeof byte, "0x%02X", unsigned(uint8_t(text[size_t(col) - 1])));
        return Fail(int(n) + 1, col, std::string("invalid UTF-8: byte ") + byte +
                                         " starts no character (the text form is UTF-8; write raw bytes in strings as \\xHH)");
      }
      auto line = std::make_unique<Line>();
      line->number = int(n) + 1;
      if (!LexLine(text, *line)) return false;
      // Blank lines and pure comments leave before they touch the stack, so their indentation is
      // free.
      if (line->tokens.empty()) continue;
      // Stays valid after the move below, because the line itself lives on the heap and only its
      // owner changes.
      Line* raw = line.get();
      lines_.push_back(std::move(line));
      while (!stack.empty() && stack.back()->indent > raw->indent) stack.pop_back();
      // A line of equal indentation is a sibling and closes the open one. Otherwise the line is
      // deeper than the top of the stack and may only be its first child: with indentations 0, 4,
      // 2 the third line finds a parent that already has a child at 4, and fails.
      if (!stack.empty() && stack.back()->indent == raw->indent) stack.pop_back();
      else if (!stack.empty() && !stack.back()->children.empty())
        return Fail(raw->number, raw->indent + 1, "indentation matches no enclosing line");
      // The first top-level line sets the indentation for all others, and it need not be 0.
      if (stack.empty() && raw->indent != (roots_.empty() ? raw->indent : roots_[0]->indent))
        return Fail(raw->number, raw->indent + 1, "indentation matches no enclosing line");
      (stack.empty() ? roots_ : stack.back()->children).push_back(raw);
      stack.push_back(raw);
    }
    return true;
  }

  bool LexLine(std::string_view text, Line& line) {
    size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    if (i < text.size() && text[i] == '\t') return Fail(line.number, int(i) + 1, "tabs are not allowed for indentation");
    line.indent = int(i);
    // "@N " stands for N spaces, so that deep trees stay short.
    if (i == 0 && text.size() >= 3 && text[0] == '@' && std::isdigit(uint8_t(text[1]))) {
      int64_t n = 0;
      // The bound on n ends the loop before a long row of digits can overflow; such a number is
      // then refused.
      for (i = 1; i < text.size() && std::isdigit(uint8_t(text[i])) && n < INT32_MAX; ++i) n = n * 10 + (text[i] - '0');
      if (n >= INT32_MAX || i >= text.size() || text[i] != ' ')
        return Fail(line.number, 1, "@ wants a number of spaces and a space after it");
      // Token columns still follow the text as written: in "@12 Foo" the indentation is 12 and Foo
      // is at column 5. Further spaces after the number add nothing.
      line.indent = int(n);
    }
    while (i < text.size()) {
      char c = text[i];
      if (c == ' ' || c == '\t') {
        ++i;
        continue;
      }
      // Starts a comment only where a token could start; in a#b it is part of the word.
      if (c == '#') break;
      Token t;
      t.col = int(i) + 1;
      if (c == '"') {
        t.kind = TokKind::String;
        if (!LexString(text, i, line, t.value)) return false;
      } else if (c == '[') {
        // The list ends at the first ], so its body cannot contain one, not even in quotes.
        size_t close = text.find(']', i);
        if (close == std::string_view::npos) return Fail(line.number, t.col, "attribute list has no closing ]");
        t.kind = TokKind::Attr;
        t.text = std::string(text.substr(i + 1, close - i - 1));
        i = close + 1;
      } else {
        size_t start = i;
        while (i < text.size() && text[i] != ' ' && text[i] != '\t' && text[i] != '"' && text[i] != '[') ++i;
        t.kind = TokKind::Word;
        t.text = std::string(text.substr(start, i - start));
        // A word ending in a colon right before a quote is a tag: de:"Hallo" becomes one token
        // with the text de and the string as its value. With a space between them they are two
        // tokens.
        if (t.text.back() == ':' && i < text.size() && text[i] == '"') {
          t.kind = TokKind::Tagged;
          t.text.pop_back();
          if (!LexString(text, i, line, t.value)) return false;
        } else if (i < text.size() && text[i] == '"') {
          return Fail(line.number, int(i) + 1, "a string must be separated from \"" + t.text + "\" by a space");
        }
      }
      line.tokens.push_back(std::move(t));
    }
    return true;
  }

  // Expects `i` on the opening quote and leaves it just behind the closing one.
  bool LexString(std::string_view text, size_t& i, const Line& line, StringValue& value) {
    int startCol = int(i) + 1;
    ++i;
    // Neighbouring characters of the same kind share a piece: "ab\x41c" gives the text ab, the raw
    // byte 0x41 and the text c.
    auto add = [&](bool raw, char c) {
      if (value.empty() || value.back().raw != raw) value.push_back({raw, ""});
      value.back().bytes += c;
    };
    while (true) {
      if (i >= text.size()) return Fail(line.number, startCol, "string has no closing quote");
      char c = text[i++];
      if (c == '"') return true;
      if (c != '\\') {
        add(false, c);
        continue;
      }
      if (i >= text.size()) return Fail(line.number, int(i), "escape at the end of the line");
      char e = text[i++];
      switch (e) {
        case '\\': add(false, '\\'); break;
        case '"': add(false, '"'); break;
        case 'n': add(false, '\n'); break;
        case 'r': add(false, '\r'); break;
        case 't': add(false, '\t'); break;
        // Added as a raw byte, like \xHH, so it starts a new piece after ordinary text.
        case '0': add(true, '\0'); break;
        case 'x': {
          auto hex = [](char h) { return std::isxdigit(uint8_t(h)) ? (std::isdigit(uint8_t(h)) ? h - '0' : (std::tolower(h) - 'a' + 10)) : -1; };
          if (i + 1 >= text.size() + 0 || i + 2 > text.size() || hex(text[i]) < 0 || hex(text[i + 1]) < 0)
            return Fail(line.number, int(i) - 1, "\\x needs two hexadecimal digits");
          // \x4F gives 4 * 16 + 15 = 79.
          add(true, char(hex(text[i]) * 16 + hex(text[i + 1])));
          i += 2;
          break;
        }
        default: return Fail(line.number, int(i) - 1, std::string("unknown escape \\") + e);
      }
    }
  }


 private:
  bool Fail(int line, int col, std::string what) {
    if (failure_.what.empty()) failure_ = {line, col, std::move(what)};
    return false;
  }

  std::string_view source_;
  // Owns the lines; the roots and the child lists only point into it.
  std::vector<std::unique_ptr<Line>>& lines_;
  std::vector<Line*>& roots_;
  TextFailure& failure_;
};

}  // namespace

bool LexProgramText(std::string_view source, LexedText& out, TextFailure& failure) {
  return Lexer(source, out, failure).Lex();
}

// [+-]?(digits[.digits] | .digits)([eE][+-]?digits)?, inf, -inf or nan.
bool IsNumberLiteral(const std::string& s) {
  // These are compared as whole strings, so +inf and -nan are not numbers.
  if (s == "inf" || s == "-inf" || s == "nan") return true;
  size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  size_t digits = 0, fraction = 0;
  while (i < s.size() && std::isdigit(uint8_t(s[i]))) ++i, ++digits;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && std::isdigit(uint8_t(s[i]))) ++i, ++fraction;
  }
  // Digits on one side of the point are enough: "5." and ".5" pass, "." and "-" do not.
  if (digits == 0 && fraction == 0) return false;
  if (digits == 0 && s[i - fraction - 1] != '.') return false;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    size_t e = 0;
    while (i < s.size() && std::isdigit(uint8_t(s[i]))) ++i, ++e;
    // An exponent sign or letter without digits, as in 1e or 1e+, is refused.
    if (e == 0) return false;
  }
  // Anything left over, as in 1.5x, makes it no number.
  return i == s.size();
}

}  // namespace tobik
