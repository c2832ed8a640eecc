// Program text to program file.
#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>

#include "base/codepage.h"
#include "tools/program_writer.h"
#include "engine/element_names.h"
#include "tools/program_text.h"

namespace tobik {

namespace {

const char* const kLanguageTags[][2] = {
    {"bg", "2"},  {"cs", "5"},  {"da", "6"},  {"de", "7"},  {"el", "8"},  {"en", "9"},
    {"es", "10"}, {"fi", "11"}, {"fr", "12"}, {"hu", "14"}, {"is", "15"}, {"it", "16"},
    {"nl", "19"}, {"no", "20"}, {"pl", "21"}, {"pt", "22"}, {"ro", "24"}, {"ru", "25"},
    {"hr", "26"}, {"sk", "27"}, {"sq", "28"}, {"sv", "29"}, {"tr", "31"}, {"neutral", "0"},
};

}  // namespace

const char* LanguageTagOf(uint32_t id) {
  for (const auto& t : kLanguageTags)
    if (std::to_string(id) == t[1]) return t[0];
  return "";
}

bool LanguageIdOfTag(std::string_view tag, uint32_t& id) {
  for (const auto& t : kLanguageTags)
    if (tag == t[0]) {
      id = uint32_t(std::atoi(t[1]));
      return true;
    }
  if (tag.empty() || tag.size() > 9) return false;
  uint32_t v = 0;
  for (char c : tag) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + uint32_t(c - '0');
  }
  id = v;
  return true;
}

// [+-]?(digits[.digits] | .digits)([eE][+-]?digits)?, inf, -inf or nan.
bool IsNumberLiteral(const std::string& s) {
  if (s == "inf" || s == "-inf" || s == "nan") return true;
  size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  size_t digits = 0, fraction = 0;
  while (i < s.size() && std::isdigit(uint8_t(s[i]))) ++i, ++digits;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && std::isdigit(uint8_t(s[i]))) ++i, ++fraction;
  }
  if (digits == 0 && fraction == 0) return false;
  if (digits == 0 && s[i - fraction - 1] != '.') return false;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    size_t e = 0;
    while (i < s.size() && std::isdigit(uint8_t(s[i]))) ++i, ++e;
    if (e == 0) return false;
  }
  return i == s.size();
}

namespace {

// A string literal: pieces of UTF-8 text and raw bytes (\xHH).
struct Piece {
  bool raw;
  std::string bytes;
};
using StringValue = std::vector<Piece>;

constexpr uint32_t kFirstBlock = 0xFFFFFFFF;

struct MultiString {
  std::vector<std::pair<uint32_t, StringValue>> variants;  // language id, or kFirstBlock
  int line = 0, col = 0;
};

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

struct Failure {
  int line, col;
  std::string what;
};

// Declarations, element uses and the roots of functions.
struct Function;

enum class DataKind { None, Real, Bool, Text, Media, FunctionLocal, FunctionCode };

struct Node {
  ProgItem item;
  int line = 0, col = 0;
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
  Function* function = nullptr;  // FunctionLocal / FunctionCode / local root reference
  Node* reference = nullptr;     // the declaration this item uses
  bool plain = true;             // refSection 0: names its class in IMPORT
  uint32_t extraFlags = 0;
  std::optional<int32_t> refsec, refidx, datasec, dataidx, icon, nameIndex;
  // A declaration's type, for resolving uses.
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

struct DeclType {
  const char* keyword;
  int32_t element;
  int section;
};

const DeclType kDeclTypes[] = {
    {"number", 43, kSecReal},     {"logical", 63, kSecBool},   {"text", 51, kSecText},
    {"icon", 44, kSecPicture},    {"map", 48, kSecMap},        {"picture", 246, kSecBackgrnd},
    {"sprite", 49, kSecSprite},   {"sound", 45, kSecSound},    {"music", 46, kSecMusic},
};

const DeclType* FindDeclType(std::string_view word) {
  for (const DeclType& t : kDeclTypes)
    if (word == t.keyword) return &t;
  return nullptr;
}

bool IsIdentifier(std::string_view s) {
  if (s.empty() || !(std::isalpha(uint8_t(s[0])) || s[0] == '_')) return false;
  for (char c : s)
    if (!(std::isalnum(uint8_t(c)) || c == '_')) return false;
  return true;
}

double NumberOfLiteral(const std::string& s) {
  if (s == "inf") return HUGE_VAL;
  if (s == "-inf") return -HUGE_VAL;
  if (s == "nan") return std::nan("");
  return std::strtod(s.c_str(), nullptr);
}

// Media records that stand for "no value".
std::vector<uint8_t> EmptyMediaRecord(int section) {
  auto u32 = [](std::vector<uint8_t>& v, uint32_t x) {
    for (int i = 0; i < 4; ++i) v.push_back(uint8_t(x >> (8 * i)));
  };
  std::vector<uint8_t> r;
  switch (section) {
    case kSecPicture: case kSecMusic: u32(r, 0); break;
    case kSecMap: u32(r, 0); u32(r, 0); break;
    case kSecBackgrnd: u32(r, 0); u32(r, 0); u32(r, 0); break;
    case kSecSprite: r.assign(32, 0); break;
    case kSecSound:
      u32(r, 0);
      u32(r, 22050);
      r.insert(r.end(), {1, 0, 1, 16});
      break;
  }
  return r;
}

class Assembler {
 public:
  Assembler(std::string_view source, std::string fileName) : source_(source), fileName_(std::move(fileName)) {}

  bool Run(std::vector<uint8_t>& file, std::string& error) {
    if (!Lex() || !Structure() || !CompileCode() || !Layout()) {
      error = fileName_ + ":" + std::to_string(failure_.line) + ":" + std::to_string(failure_.col) + ": " +
              failure_.what;
      return false;
    }
    file = writer_.Write();
    return true;
  }

 private:
  bool Fail(int line, int col, std::string what) {
    if (failure_.what.empty()) failure_ = {line, col, std::move(what)};
    return false;
  }
  bool Fail(const Line& l, const Token& t, std::string what) { return Fail(l.number, t.col, std::move(what)); }

  // ---- Lexing: lines, indentation and tokens.

  bool Lex() {
    if (source_.substr(0, 3) == "\xEF\xBB\xBF") source_.remove_prefix(3);
    std::vector<std::string_view> texts;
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
      auto line = std::make_unique<Line>();
      line->number = int(n) + 1;
      if (!LexLine(text, *line)) return false;
      if (line->tokens.empty()) continue;
      Line* raw = line.get();
      lines_.push_back(std::move(line));
      while (!stack.empty() && stack.back()->indent > raw->indent) stack.pop_back();
      if (!stack.empty() && stack.back()->indent == raw->indent) stack.pop_back();
      else if (!stack.empty() && !stack.back()->children.empty())
        return Fail(raw->number, raw->indent + 1, "indentation matches no enclosing line");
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
      for (i = 1; i < text.size() && std::isdigit(uint8_t(text[i])) && n < INT32_MAX; ++i) n = n * 10 + (text[i] - '0');
      if (n >= INT32_MAX || i >= text.size() || text[i] != ' ')
        return Fail(line.number, 1, "@ wants a number of spaces and a space after it");
      line.indent = int(n);
    }
    while (i < text.size()) {
      char c = text[i];
      if (c == ' ' || c == '\t') {
        ++i;
        continue;
      }
      if (c == '#') break;
      Token t;
      t.col = int(i) + 1;
      if (c == '"') {
        t.kind = TokKind::String;
        if (!LexString(text, i, line, t.value)) return false;
      } else if (c == '[') {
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

  bool LexString(std::string_view text, size_t& i, const Line& line, StringValue& value) {
    int startCol = int(i) + 1;
    ++i;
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
        case '0': add(true, '\0'); break;
        case 'x': {
          auto hex = [](char h) { return std::isxdigit(uint8_t(h)) ? (std::isdigit(uint8_t(h)) ? h - '0' : (std::tolower(h) - 'a' + 10)) : -1; };
          if (i + 1 >= text.size() + 0 || i + 2 > text.size() || hex(text[i]) < 0 || hex(text[i + 1]) < 0)
            return Fail(line.number, int(i) - 1, "\\x needs two hexadecimal digits");
          add(true, char(hex(text[i]) * 16 + hex(text[i + 1])));
          i += 2;
          break;
        }
        default: return Fail(line.number, int(i) - 1, std::string("unknown escape \\") + e);
      }
    }
  }

  // ---- Structure: languages, declarations, functions.

  bool Structure() {
    bool seenBody = false;
    bool languagesSet = false;
    for (const Line* l : roots_) {
      const Token& head = l->tokens[0];
      if (head.kind != TokKind::Word) return Fail(*l, head, "expected languages, scrambled, global or main");
      if (head.text == "languages" || head.text == "scrambled") {
        if (seenBody) return Fail(*l, head, head.text + " must come before global and main");
        if (!l->children.empty()) return Fail(l->children[0]->number, l->children[0]->indent + 1, "unexpected indented line");
        if (head.text == "scrambled") {
          if (l->tokens.size() > 1) return Fail(*l, l->tokens[1], "scrambled takes nothing after it");
          writer_.scrambled = true;
          continue;
        }
        if (languagesSet) return Fail(*l, head, "languages is given twice");
        languagesSet = true;
        writer_.blockLanguages.clear();
        for (size_t k = 1; k < l->tokens.size(); ++k) {
          const Token& t = l->tokens[k];
          uint32_t id;
          if (t.kind != TokKind::Word || !LanguageIdOfTag(t.text, id)) return Fail(*l, t, "unknown language tag");
          for (uint32_t b : writer_.blockLanguages)
            if (b == id) return Fail(*l, t, "language " + t.text + " is listed twice");
          writer_.blockLanguages.push_back(id);
        }
        if (writer_.blockLanguages.empty()) return Fail(*l, head, "languages needs at least one tag");
        continue;
      }
      seenBody = true;
      if (head.text == "global") {
        if (l->tokens.size() > 1) return Fail(*l, l->tokens[1], "global takes nothing after it");
        for (const Line* d : l->children)
          if (!GlobalDeclaration(*d)) return false;
      } else if (head.text == "main") {
        if (main_) return Fail(*l, head, "main is given twice");
        if (!MainFunction(*l)) return false;
      } else {
        return Fail(*l, head, "expected languages, scrambled, global or main, found \"" + head.text + "\"");
      }
    }
    if (!main_) return Fail(roots_.empty() ? 1 : roots_.back()->number, 1, "the program has no main");
    return true;
  }

  bool GlobalDeclaration(const Line& l) {
    const Token& head = l.tokens[0];
    if (head.kind == TokKind::Word && head.text == "function") return FunctionDeclaration(l);
    std::unique_ptr<Node> node;
    if (!Declaration(l, kSecGlobal, globals_, node)) return false;
    globalRoots_.push_back(std::move(node));
    return true;
  }

  // The name text of a declaration: "text" and a string after its name,
  // else the name itself.
  bool NameTextAt(const Line& l, size_t& k, const Token& name, Node& node) {
    node.name.emplace();
    if (k + 1 < l.tokens.size() && l.tokens[k].kind == TokKind::Word && l.tokens[k].text == "text" &&
        l.tokens[k + 1].kind == TokKind::String) {
      ++k;
      return MultiStringAt(l, k, *node.name);
    }
    *node.name = Multi({{false, name.text}}, l, name);
    node.nameIsIdentifier = true;
    return true;
  }

  bool CheckNewName(const Line& l, const Token& t, std::map<std::string, Node*>& scope) {
    if (!IsIdentifier(t.text)) return Fail(l, t, "\"" + t.text + "\" is not a name");
    if (scope.count(t.text) || (&scope == &globals_ && functions_.count(t.text)))
      return Fail(l, t, "\"" + t.text + "\" is declared twice");
    return true;
  }

  // TYPE NAME [= VALUE], list NAME ..., or an element line kept as written.
  bool Declaration(const Line& l, int section, std::map<std::string, Node*>& scope, std::unique_ptr<Node>& out) {
    const Token& head = l.tokens[0];
    if (head.kind != TokKind::Word) return Fail(l, head, "expected a declaration");
    if (head.text == "list") return ListDeclaration(l, section, scope, out);
    const DeclType* type = FindDeclType(head.text);
    if (!type) {
      // Odd records in declaration trees are written as element lines.
      return CodeLine(l, nullptr, nullptr, section, out);
    }
    size_t k = 1;
    if (k >= l.tokens.size() || l.tokens[k].kind != TokKind::Word)
      return Fail(l.number, int(head.col + head.text.size() + 1), "expected a name after " + head.text);
    const Token& name = l.tokens[k++];
    if (!CheckNewName(l, name, scope)) return false;
    auto node = NewNode(l, head, section, type->element);
    if (!NameTextAt(l, k, name, *node)) return false;
    node->declId = type->element;
    node->item.dataSection = type->section;
    switch (type->section) {
      case kSecReal: node->dataKind = DataKind::Real; break;
      case kSecBool: node->dataKind = DataKind::Bool; break;
      case kSecText: node->dataKind = DataKind::Text; break;
      default:
        node->dataKind = DataKind::Media;
        node->mediaSection = type->section;
        node->media = EmptyMediaRecord(type->section);
    }
    if (k < l.tokens.size() && l.tokens[k].kind == TokKind::Word && l.tokens[k].text == "=") {
      ++k;
      if (k >= l.tokens.size() || l.tokens[k].kind == TokKind::Attr)
        return Fail(l, l.tokens[k - 1], "expected a value after =");
      const Token& v = l.tokens[k];
      switch (type->section) {
        case kSecReal:
          if (v.kind != TokKind::Word || !IsNumberLiteral(v.text)) return Fail(l, v, "expected a number");
          node->real = NumberOfLiteral(v.text);
          ++k;
          break;
        case kSecBool:
          if (v.kind != TokKind::Word || (v.text != "true" && v.text != "false"))
            return Fail(l, v, "expected true or false");
          node->boolean = v.text == "true";
          ++k;
          break;
        case kSecText:
          if (!MultiStringAt(l, k, node->text)) return false;
          break;
        default:
          return Fail(l, v, std::string(type->keyword) + " values from files or generators are not supported yet");
      }
    }
    if (!Attributes(l, k, *node)) return false;
    if (!l.children.empty())
      return Fail(l.children[0]->number, l.children[0]->indent + 1, "a declaration has no indented lines");
    scope[name.text] = node.get();
    out = std::move(node);
    return true;
  }

  bool ListDeclaration(const Line& l, int section, std::map<std::string, Node*>& scope, std::unique_ptr<Node>& out) {
    const Token& head = l.tokens[0];
    size_t k = 1;
    if (k >= l.tokens.size() || l.tokens[k].kind != TokKind::Word) return Fail(l, head, "expected a list name");
    const Token& name = l.tokens[k++];
    if (!CheckNewName(l, name, scope)) return false;
    auto list = NewNode(l, head, section, 56);
    if (!NameTextAt(l, k, name, *list)) return false;
    list->declId = 56;
    bool hasSize = false;
    while (k < l.tokens.size() && l.tokens[k].kind == TokKind::Word) {
      const Token& key = l.tokens[k];
      int32_t part = key.text == "size" ? 255 : key.text == "index" ? 256 : key.text == "step" ? 257 : 0;
      if (!part) return Fail(l, key, "expected size, index or step");
      if (++k >= l.tokens.size() || l.tokens[k].kind == TokKind::Attr) return Fail(l, key, "expected a value after " + key.text);
      const Token& v = l.tokens[k++];
      auto child = NewNode(l, key, section, part);
      if (part == 255) {
        if (hasSize) return Fail(l, key, "size is given twice");
        hasSize = true;
        // The size is kept exactly as written, as the list's name text.
        child->name = Multi(v.kind == TokKind::String ? v.value : StringValue{{false, v.text}}, l, v);
      } else {
        if (v.kind != TokKind::Word || !IsNumberLiteral(v.text)) return Fail(l, v, "expected a number");
        child->name = Multi({{false, v.text}}, l, v);
        child->item.dataSection = kSecReal;
        child->dataKind = DataKind::Real;
        child->real = NumberOfLiteral(v.text);
      }
      list->children.push_back(std::move(child));
    }
    if (!hasSize) return Fail(l, head, "a list needs a size");
    if (!Attributes(l, k, *list)) return false;
    for (const Line* d : l.children) {
      std::unique_ptr<Node> v;
      if (!Declaration(*d, section, scope, v)) return false;
      list->children.push_back(std::move(v));
    }
    scope[name.text] = list.get();
    out = std::move(list);
    return true;
  }

  bool FunctionDeclaration(const Line& l) {
    const Token& head = l.tokens[0];
    if (l.tokens.size() < 2 || l.tokens[1].kind != TokKind::Word) return Fail(l, head, "expected a function name");
    const Token& name = l.tokens[1];
    if (!CheckNewName(l, name, globals_)) return false;
    auto fn = std::make_unique<Function>();
    fn->name = name.text;
    fn->line = l.number;
    auto decl = NewNode(l, head, kSecGlobal, 47);
    size_t k = 2;
    if (!NameTextAt(l, k, name, *decl)) return false;
    decl->item.dataSection = kSecLocal;
    decl->dataKind = DataKind::FunctionLocal;
    decl->function = fn.get();
    decl->declId = 47;
    if (!Attributes(l, k, *decl)) return false;
    fn->globalDecl = decl.get();
    Function* raw = fn.get();
    functions_[name.text] = raw;
    functionOrder_.push_back(std::move(fn));
    globalRoots_.push_back(std::move(decl));
    return FunctionBody(l, *raw);
  }

  bool MainFunction(const Line& l) {
    auto fn = std::make_unique<Function>();
    fn->name = "main";
    fn->line = l.number;
    auto decl = NewNode(l, l.tokens[0], kSecGlobal, 47);
    decl->item.dataSection = kSecLocal;
    decl->dataKind = DataKind::FunctionLocal;
    decl->function = fn.get();
    size_t k = 1;
    if (k < l.tokens.size() && l.tokens[k].kind == TokKind::String) {
      MultiString title;
      if (!MultiStringAt(l, k, title)) return false;
      decl->name = title;
    }
    if (!Attributes(l, k, *decl)) return false;
    fn->globalDecl = decl.get();
    fn->ownedDecl = std::move(decl);
    main_ = fn.get();
    mainOwner_ = std::move(fn);
    return FunctionBody(l, *main_);
  }

  // in, out, local and code below a function line.
  bool FunctionBody(const Line& l, Function& fn) {
    fn.localRoot = NewNode(l, l.tokens[0], kSecLocal, 47);
    fn.localRoot->item.dataSection = kSecProgram;
    fn.localRoot->dataKind = DataKind::FunctionCode;
    fn.localRoot->function = &fn;
    fn.codeRoot = NewNode(l, l.tokens[0], kSecProgram, 47);
    bool seen[4] = {};
    static const char* const kParts[] = {"in", "out", "local", "code"};
    std::unique_ptr<Node> groups[2];
    std::vector<std::unique_ptr<Node>> locals;
    int last = -1;
    for (const Line* part : l.children) {
      const Token& head = part->tokens[0];
      int which = -1;
      for (int p = 0; p < 4; ++p)
        if (head.kind == TokKind::Word && head.text == kParts[p]) which = p;
      if (which < 0) return Fail(*part, head, "expected in, out, local or code");
      if (seen[which]) return Fail(*part, head, head.text + " is given twice");
      if (which < last) return Fail(*part, head, "in, out, local and code come in this order");
      last = which;
      seen[which] = true;
      size_t k = 1;
      // Attributes of local and code belong to the function's local and code roots.
      if (which == 3) {
        if (!Attributes(*part, k, *fn.codeRoot)) return false;
        fn.code = part;
        continue;
      }
      std::vector<std::unique_ptr<Node>>* into = &locals;
      if (which < 2) {
        groups[which] = NewNode(*part, head, kSecLocal, which == 0 ? 53 : 54);
        if (!Attributes(*part, k, *groups[which])) return false;
        into = &groups[which]->children;
      } else if (!Attributes(*part, k, *fn.localRoot)) {
        return false;
      }
      bool resultTypes[kSectionCount] = {};
      for (const Line* d : part->children) {
        std::unique_ptr<Node> node;
        if (!Declaration(*d, kSecLocal, fn.locals, node)) return false;
        if (which == 1 && node->declId && node->declId != 56) {
          if (resultTypes[node->item.dataSection])
            return Fail(*d, d->tokens[0], "out holds at most one variable of each type");
          resultTypes[node->item.dataSection] = true;
        }
        into->push_back(std::move(node));
      }
    }
    for (auto& g : groups)
      if (g) fn.localRoot->children.push_back(std::move(g));
    for (auto& d : locals) fn.localRoot->children.push_back(std::move(d));
    return true;
  }

  // ---- Code.

  bool CompileCode() {
    std::vector<Function*> all{main_};
    for (auto& f : functionOrder_) all.push_back(f.get());
    for (Function* fn : all) {
      if (!fn->code) continue;
      for (const Line* c : fn->code->children) {
        std::unique_ptr<Node> node;
        if (!CodeLine(*c, fn, nullptr, kSecProgram, node)) return false;
        fn->codeRoot->children.push_back(std::move(node));
      }
    }
    return true;
  }

  // The declaration a $NAME stands for, or the function it calls.
  bool Resolve(const Line& l, const Token& t, const std::string& name, Function* fn, Function* callee, Node*& decl,
               Function*& function) {
    decl = nullptr;
    function = nullptr;
    if (callee && callee->locals.count(name)) {
      decl = callee->locals[name];
      return true;
    }
    if (fn && fn->locals.count(name)) {
      decl = fn->locals[name];
      return true;
    }
    if (globals_.count(name)) {
      decl = globals_[name];
      return true;
    }
    if (functions_.count(name)) {
      function = functions_[name];
      return true;
    }
    return Fail(l, t, "unknown name \"" + name + "\"");
  }

  bool CodeLine(const Line& l, Function* fn, Function* callee, int section, std::unique_ptr<Node>& out) {
    const Token& head = l.tokens[0];
    size_t k = 1;
    std::unique_ptr<Node> node;
    Function* calls = nullptr;  // a call's arguments resolve among its callee's names
    if (head.kind == TokKind::String) {
      node = NewNode(l, head, section, 64);
      MultiString s;
      k = 0;
      if (!MultiStringAt(l, k, s)) return false;
      node->name = s;
    } else if (head.kind != TokKind::Word) {
      return Fail(l, head, "expected an element");
    } else if (head.text[0] == '$') {
      std::string name = head.text.substr(1);
      bool body = name.size() > 5 && name.compare(name.size() - 5, 5, ".body") == 0;
      if (body) name.resize(name.size() - 5);
      Node* decl;
      Function* function;
      if (!Resolve(l, head, name, fn, callee, decl, function)) return false;
      if (body) {
        if (!function) return Fail(l, head, "\"" + name + "\" is not a function");
        node = NewNode(l, head, section, 47);
        node->plain = false;
        node->function = function;
      } else if (function) {
        node = NewNode(l, head, section, 47);
        node->plain = false;
        node->reference = function->globalDecl;
        calls = function;
      } else {
        if (decl->declId == 0 || decl->declId == 56)
          return Fail(l, head, "\"" + name + "\" cannot be used on its own; write the element before it");
        node = NewNode(l, head, section, decl->declId);
        node->plain = false;
        node->reference = decl;
      }
    } else if (IsNumberLiteral(head.text)) {
      node = NewNode(l, head, section, 16);
      node->name = Multi({{false, head.text}}, l, head);
    } else if (head.text == "true" || head.text == "false") {
      node = NewNode(l, head, section, head.text == "true" ? 65 : 66);
    } else if (head.text == "color") {
      return Fail(l, head, "colour constants need icons, which are not supported yet");
    } else {
      int32_t id;
      if (!ElementIdOf(head.text, id)) return Fail(l, head, "unknown element \"" + head.text + "\"");
      node = NewNode(l, head, section, id);
      if (id == 16 && k < l.tokens.size() && l.tokens[k].kind == TokKind::String) {
        node->name = Multi(l.tokens[k].value, l, l.tokens[k]);
        ++k;
      } else if (k < l.tokens.size() && l.tokens[k].kind == TokKind::Word && l.tokens[k].text[0] == '$') {
        const Token& ref = l.tokens[k++];
        Node* decl;
        Function* function;
        if (!Resolve(l, ref, ref.text.substr(1), fn, callee, decl, function)) return false;
        node->plain = false;
        node->reference = function ? function->globalDecl : decl;
      }
    }
    if (!Attributes(l, k, *node)) return false;
    for (const Line* c : l.children) {
      std::unique_ptr<Node> child;
      if (!CodeLine(*c, fn, calls, section, child)) return false;
      node->children.push_back(std::move(child));
    }
    out = std::move(node);
    return true;
  }

  // ---- Pieces shared by all lines.

  std::unique_ptr<Node> NewNode(const Line& l, const Token& t, int section, int32_t element) {
    auto n = std::make_unique<Node>();
    n->line = l.number;
    n->col = t.col;
    n->section = section;
    n->item.elementId = element;
    return n;
  }

  static MultiString Multi(StringValue v, const Line& l, const Token& t) {
    MultiString m;
    m.variants.push_back({kFirstBlock, std::move(v)});
    m.line = l.number;
    m.col = t.col;
    return m;
  }

  // A string and its TAG:"..." variants starting at token k.
  bool MultiStringAt(const Line& l, size_t& k, MultiString& out) {
    const Token& first = l.tokens[k];
    if (first.kind != TokKind::String) return Fail(l, first, "expected a string");
    out = Multi(first.value, l, first);
    ++k;
    while (k < l.tokens.size() && l.tokens[k].kind == TokKind::Tagged) {
      const Token& t = l.tokens[k++];
      uint32_t id;
      if (!LanguageIdOfTag(t.text, id)) return Fail(l, t, "unknown language tag \"" + t.text + "\"");
      bool known = false;
      for (uint32_t b : writer_.blockLanguages) known |= b == id;
      if (!known) return Fail(l, t, "language " + t.text + " has no block; add it to the languages line");
      for (auto& v : out.variants)
        if (v.first == id || (v.first == kFirstBlock && id == writer_.blockLanguages[0]))
          return Fail(l, t, "language " + t.text + " is given twice");
      out.variants.push_back({id, t.value});
    }
    return true;
  }

  bool Attributes(const Line& l, size_t k, Node& node) {
    for (; k < l.tokens.size(); ++k) {
      const Token& t = l.tokens[k];
      if (t.kind != TokKind::Attr) return Fail(l, t, "unexpected \"" + TokenText(t) + "\"");
      size_t p = 0;
      const std::string& body = t.text;
      while (p < body.size()) {
        while (p < body.size() && body[p] == ' ') ++p;
        size_t e = body.find(' ', p);
        if (e == std::string::npos) e = body.size();
        std::string a = body.substr(p, e - p);
        p = e;
        if (a.empty()) continue;
        if (a == "off") {
          node.extraFlags |= 0x10;
          continue;
        }
        size_t eq = a.find('=');
        std::string key = a.substr(0, eq);
        int64_t v;
        if (eq == std::string::npos || !ParseInt(a.substr(eq + 1), v))
          return Fail(l, t, "bad attribute \"" + a + "\"");
        if (key == "flags") node.extraFlags = uint32_t(v) & ~3u;
        else if (key == "refsec") node.refsec = int32_t(v);
        else if (key == "refidx") node.refidx = int32_t(v);
        else if (key == "datasec") node.datasec = int32_t(v);
        else if (key == "dataidx") node.dataidx = int32_t(v);
        else if (key == "icon") node.icon = int32_t(v);
        else if (key == "name" || key == "text") node.nameIndex = int32_t(v);
        else return Fail(l, t, "unknown attribute \"" + key + "\"");
      }
    }
    return true;
  }

  static std::string TokenText(const Token& t) {
    if (t.kind == TokKind::Word) return t.text;
    if (t.kind == TokKind::Tagged) return t.text + ":\"...\"";
    return "\"...\"";
  }

  static bool ParseInt(const std::string& s, int64_t& v) {
    if (s.empty()) return false;
    char* end;
    bool hex = s.rfind("0x", 0) == 0 || s.rfind("-0x", 0) == 0;
    v = std::strtoll(s.c_str(), &end, hex ? 16 : 10);
    return *end == 0 && v >= INT32_MIN && v <= int64_t(UINT32_MAX);
  }

  // ---- Layout: records, references and data in file order.

  static void Flatten(Node& node, int section, std::vector<Node*>& order) {
    node.index = int32_t(order.size());
    node.section = section;
    order.push_back(&node);
    for (auto& c : node.children) Flatten(*c, section, order);
  }

  static void DeriveFlags(const std::vector<Node*>& siblings) {
    for (size_t i = 0; i < siblings.size(); ++i) {
      Node& n = *siblings[i];
      n.item.flags = n.extraFlags | (n.children.empty() ? 0 : kFlagHasChildren) |
                     (i + 1 < siblings.size() ? kFlagHasNext : 0);
      std::vector<Node*> children;
      for (auto& c : n.children) children.push_back(c.get());
      DeriveFlags(children);
    }
  }

  // Names and constants share records with equal strings; the initial
  // value of a text variable is a record of its own (it is the variable).
  int32_t InternText(const MultiString& s, bool shared = true) {
    std::vector<std::string> blocks(writer_.blockLanguages.size());
    for (const auto& [lang, value] : s.variants) {
      size_t b = 0;
      if (lang != kFirstBlock)
        while (writer_.blockLanguages[b] != lang) ++b;
      uint32_t cp = CodePageOfLanguage(writer_.blockLanguages[b]);
      std::string bytes;
      for (const Piece& piece : value) {
        if (piece.raw) {
          bytes += piece.bytes;
          continue;
        }
        std::string converted;
        if (!FromUtf8(piece.bytes, cp, converted)) {
          Fail(s.line, s.col, "the text has a character that code page " + std::to_string(cp) + " cannot hold");
          return -1;
        }
        bytes += converted;
      }
      blocks[b] = bytes;
    }
    auto it = textIndex_.find(blocks);
    if (shared && it != textIndex_.end()) return it->second;
    int32_t k = int32_t(writer_.texts.size());
    writer_.texts.push_back(blocks);
    if (shared && it == textIndex_.end()) textIndex_[blocks] = k;
    return k;
  }

  int32_t ImportIndex(int32_t element) {
    std::string name = ElementClassName(element);
    auto it = importIndex_.find(name);
    if (it != importIndex_.end()) return it->second;
    int32_t k = int32_t(writer_.imports.size());
    writer_.imports.push_back(name);
    importIndex_[name] = k;
    return k;
  }

  bool Resolve(Node& n) {
    ProgItem& it = n.item;
    if (n.plain) {
      it.refSection = 0;
      it.refIndex = ImportIndex(it.elementId);
    } else if (n.reference) {
      it.refSection = n.reference->section;
      it.refIndex = n.reference->index;
    } else {  // a function body reference
      it.refSection = kSecLocal;
      it.refIndex = n.function->localRoot->index;
    }
    if (n.name && !(n.nameIndex && n.nameIsIdentifier)) {
      it.name = InternText(*n.name);
      if (it.name < 0) return false;
    }
    switch (n.dataKind) {
      case DataKind::None: break;
      case DataKind::Real:
        if (n.dataidx) break;
        it.dataIndex = int32_t(writer_.reals.size());
        writer_.reals.push_back(n.real);
        break;
      case DataKind::Bool:
        if (n.dataidx) break;
        it.dataIndex = int32_t(writer_.bools.size());
        writer_.bools.push_back(n.boolean);
        break;
      case DataKind::Text:
        if (n.dataidx) break;
        if (n.text.variants.empty()) n.text.variants.push_back({kFirstBlock, {}});
        it.dataIndex = InternText(n.text, false);
        if (it.dataIndex < 0) return false;
        break;
      case DataKind::Media: {
        if (n.dataidx) break;
        auto& records = writer_.media[n.mediaSection - kSecPicture];
        it.dataIndex = int32_t(records.size());
        records.push_back(n.media);
        break;
      }
      case DataKind::FunctionLocal: it.dataIndex = n.function->localRoot->index; break;
      case DataKind::FunctionCode: it.dataIndex = n.function->codeRoot->index; break;
    }
    if (n.refsec) it.refSection = *n.refsec;
    if (n.refidx) it.refIndex = *n.refidx;
    if (n.datasec) it.dataSection = *n.datasec;
    if (n.dataidx) it.dataIndex = *n.dataidx;
    if (n.icon) it.icon = *n.icon;
    if (n.nameIndex) it.name = *n.nameIndex;
    return true;
  }

  bool Layout() {
    // GLOBAL: declarations as written, main's declaration last. LOCAL and
    // PROGRAM: main first, then the functions as declared.
    std::vector<Function*> all{main_};
    for (auto& f : functionOrder_) all.push_back(f.get());
    std::vector<Node*> roots[3];
    for (auto& r : globalRoots_) roots[0].push_back(r.get());
    roots[0].push_back(main_->ownedDecl.get());
    for (Function* f : all) {
      roots[1].push_back(f->localRoot.get());
      roots[2].push_back(f->codeRoot.get());
    }
    std::vector<Node*> order[3];
    for (int s = 0; s < 3; ++s) {
      for (Node* r : roots[s]) Flatten(*r, kSecGlobal + s, order[s]);
      DeriveFlags(roots[s]);
    }
    for (int s = 0; s < 3; ++s)
      for (Node* n : order[s]) {
        if (!Resolve(*n)) return false;
        writer_.trees[s].push_back(n->item);
      }
    return true;
  }

  std::string_view source_;
  std::string fileName_;
  Failure failure_{0, 0, ""};
  std::vector<std::unique_ptr<Line>> lines_;
  std::vector<Line*> roots_;
  ProgramWriter writer_;
  std::map<std::string, Node*> globals_;
  std::map<std::string, Function*> functions_;
  std::vector<std::unique_ptr<Function>> functionOrder_;
  std::vector<std::unique_ptr<Node>> globalRoots_;
  Function* main_ = nullptr;
  std::unique_ptr<Function> mainOwner_;
  std::map<std::vector<std::string>, int32_t> textIndex_;
  std::map<std::string, int32_t> importIndex_;
};

}  // namespace

bool AssembleProgram(std::string_view source, const std::string& fileName, std::vector<uint8_t>& file,
                     std::string& error) {
  Assembler a(source, fileName);
  return a.Run(file, error);
}

}  // namespace tobik
