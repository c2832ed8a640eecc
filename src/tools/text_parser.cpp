/*
 * Turns the lexed line tree of a program text into a ParsedProgram in two passes. The first pass
 * reads the header lines, the global declarations, main and the parts of each function, and enters
 * names in scope maps as it goes. The second pass compiles the code lines, by which time the
 * globals, functions and locals are all known, so code may call a function declared further down.
 * Parsing methods pass a token index along the line and end with the attributes, where an unread
 * token becomes an error. The first failure is recorded with its place and a false return unwinds
 * the whole parse.
 */
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>

#include "audio/sound_formats.h"
#include "engine/element_ids.h"
#include "graphics/image_files.h"
#include "platform/platform_files.h"
#include "tools/media_records.h"
#include "engine/element_names.h"
#include "engine/value_kinds.h"
#include "tools/program_text.h"
#include "tools/text_nodes.h"

namespace tobik {

namespace {

// Rejects an empty string before s[0] is read. The casts to uint8_t matter because isalpha and
// isalnum are undefined for negative values, which a plain char may hold for bytes above 127.
bool IsIdentifier(std::string_view s) {
  if (s.empty() || !(std::isalpha(uint8_t(s[0])) || s[0] == '_')) return false;
  for (char c : s)
    if (!(std::isalnum(uint8_t(c)) || c == '_')) return false;
  return true;
}

// Levenshtein distance with a single row of the usual table: after round i, row[j] is the cost of
// turning the first i letters of a into the first j letters of b. "conter" against "counter" gives
// 1, for one inserted letter.
size_t EditDistance(std::string_view a, std::string_view b) {
  std::vector<size_t> row(b.size() + 1);
  for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    // Keeps the previous round's value of the cell to the left, which the inner loop has already
    // overwritten by the time it is needed.
    size_t diagonal = row[0];
    row[0] = i;
    for (size_t j = 1; j <= b.size(); ++j) {
      size_t up = row[j];
      // The three choices are dropping a letter of a, inserting a letter of b, and replacing one,
      // which costs nothing when the letters are equal.
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = up;
    }
  }
  return row[b.size()];
}

// The candidate closest to a mistyped name: a small edit away, else one
// that holds the name as a whole word ("status" in status_text); "" for
// none.
std::string ClosestName(std::string_view wrong, const std::vector<std::string_view>& candidates) {
  std::string best;
  // One edit in a short name, two (a swap of neighbours) from four letters.
  size_t bestDistance = (wrong.size() < 4 ? 1 : std::max<size_t>(2, wrong.size() / 3)) + 1;
  for (std::string_view c : candidates) {
    size_t d = EditDistance(wrong, c);
    // bestDistance starts one above the allowed limit, so this test also enforces the limit. A
    // wrong name of 6 letters allows 2 edits and starts at 3; one of 9 letters allows 3 and starts
    // at 4. On a tie the earlier candidate stays.
    if (d < bestDistance) {
      bestDistance = d;
      best = c;
    }
  }
  // The whole-word search is only a fallback, and names of one or two letters do not get it.
  if (!best.empty() || wrong.size() < 3) return best;
  for (std::string_view c : candidates) {
    size_t at = c.find(wrong);
    // A word is bounded by the ends of the candidate or by underscores. The npos test has to come
    // before c[at - 1] is read.
    bool starts = at == 0 || (at != std::string_view::npos && c[at - 1] == '_');
    size_t end = at + wrong.size();
    bool ends = at != std::string_view::npos && (end == c.size() || c[end] == '_');
    // Among several whole-word matches the shortest candidate wins, as it adds the least to what
    // was typed.
    if (starts && ends && (best.empty() || c.size() < best.size())) best = c;
  }
  return best;
}

// Gives an empty string when there is no suggestion, so callers can append the result to a message
// without a test.
std::string DidYouMean(const std::string& best) { return best.empty() ? "" : "; did you mean \"" + best + "\"?"; }

// Callers check IsNumberLiteral first, because strtod reports nothing here and gives 0 for text it
// cannot read.
double NumberOfLiteral(const std::string& s) {
  if (s == "inf") return HUGE_VAL;
  if (s == "-inf") return -HUGE_VAL;
  if (s == "nan") return std::nan("");
  return std::strtod(s.c_str(), nullptr);
}

// Holds only references, so the text, the program and the failure must outlive the parser. The
// program also keeps pointers into the line tree, since Function::code is set to the line of the
// code part.
class Parser {
 public:
  Parser(const LexedText& text, ParsedProgram& out, TextFailure& failure)
      : text_(text), out_(out), failure_(failure) {}

  // The order is fixed: CompileCode relies on out_.main and on the complete name maps that
  // Structure leaves behind, and it is skipped when Structure fails.
  bool Run() { return Structure() && CompileCode(); }

 private:
  // Keeps the first message and ignores later ones, so the most precise error survives while
  // callers unwind. It returns false so that a caller can report and leave in one statement.
  bool Fail(int line, int col, std::string what) {
    if (failure_.what.empty()) failure_ = {line, col, std::move(what)};
    return false;
  }
  bool Fail(const Line& l, const Token& t, std::string what) { return Fail(l.number, t.col, std::move(what)); }

  // Reads the root lines in order. The header lines languages and scrambled must precede the first
  // global or main; global sections may be repeated and may stand on either side of main, which
  // must occur exactly once.
  bool Structure() {
    bool seenBody = false;
    bool languagesSet = false;
    for (const Line* l : text_.roots) {
      // Each line must hold at least one token, as tokens[0] is read here and in the other methods
      // without a check.
      const Token& head = l->tokens[0];
      if (head.kind != TokKind::Word) return Fail(*l, head, "expected languages, scrambled, global or main");
      if (head.text == "languages" || head.text == "scrambled") {
        if (seenBody) return Fail(*l, head, head.text + " must come before global and main");
        // Columns count from 1 while the indent counts the characters in front, so indent + 1 is
        // the first character of the child line.
        if (!l->children.empty()) return Fail(l->children[0]->number, l->children[0]->indent + 1, "unexpected indented line");
        if (head.text == "scrambled") {
          if (l->tokens.size() > 1) return Fail(*l, l->tokens[1], "scrambled takes nothing after it");
          out_.scrambled = true;
          continue;
        }
        if (languagesSet) return Fail(*l, head, "languages is given twice");
        languagesSet = true;
        // A languages line replaces the list already in the program. Without such a line that list
        // stays as the caller set it.
        out_.blockLanguages.clear();
        for (size_t k = 1; k < l->tokens.size(); ++k) {
          const Token& t = l->tokens[k];
          uint32_t id;
          if (t.kind != TokKind::Word || !LanguageIdOfTag(t.text, id)) return Fail(*l, t, "unknown language tag");
          for (uint32_t b : out_.blockLanguages)
            if (b == id) return Fail(*l, t, "language " + t.text + " is listed twice");
          // The order of the tags counts: the first language is the one an untagged string belongs
          // to, which MultiStringAt relies on.
          out_.blockLanguages.push_back(id);
        }
        if (out_.blockLanguages.empty()) return Fail(*l, head, "languages needs at least one tag");
        continue;
      }
      seenBody = true;
      if (head.text == "global") {
        if (l->tokens.size() > 1) return Fail(*l, l->tokens[1], "global takes nothing after it");
        for (const Line* d : l->children)
          if (!GlobalDeclaration(*d)) return false;
      } else if (head.text == "main") {
        // The test looks at the program itself, so it must be handed over without a main.
        if (out_.main) return Fail(*l, head, "main is given twice");
        if (!MainFunction(*l)) return false;
      } else {
        return Fail(*l, head, "expected languages, scrambled, global or main, found \"" + head.text + "\"");
      }
    }
    if (!out_.main) return Fail(text_.roots.empty() ? 1 : text_.roots.back()->number, 1, "the program has no main");
    return true;
  }

  // A function has a body with parts of its own and so takes a separate path. For the rest,
  // globalRoots owns the node while the globals map only points to it.
  bool GlobalDeclaration(const Line& l) {
    const Token& head = l.tokens[0];
    if (head.kind == TokKind::Word && head.text == "function") return FunctionDeclaration(l);
    std::unique_ptr<Node> node;
    if (!Declaration(l, kSecGlobal, out_.globals, node)) return false;
    out_.globalRoots.push_back(std::move(node));
    return true;
  }

  // The name text of a declaration: "text" and a string after its name,
  // else the name itself.
  bool NameTextAt(const Line& l, size_t& k, const Token& name, Node& node) {
    // On entry k is the token after the name; it moves only if a text string is really there. The
    // name is created in both cases, so a named declaration never lacks one.
    node.name.emplace();
    if (k + 1 < l.tokens.size() && l.tokens[k].kind == TokKind::Word && l.tokens[k].text == "text" &&
        l.tokens[k + 1].kind == TokKind::String) {
      ++k;
      return MultiStringAt(l, k, *node.name);
    }
    *node.name = Multi({{false, name.text}}, l, name);
    // Records that the name text was taken from the identifier and not written out as a string.
    node.nameIsIdentifier = true;
    return true;
  }

  // The address of the scope tells whether this is a global name. Globals and functions share one
  // set of names, while a local may repeat the name of either, since ResolveName looks among the
  // locals first.
  bool CheckNewName(const Line& l, const Token& t, std::map<std::string, Node*>& scope) {
    if (!IsIdentifier(t.text)) return Fail(l, t, "\"" + t.text + "\" is not a name");
    if (scope.count(t.text) || (&scope == &out_.globals && out_.functions.count(t.text)))
      return Fail(l, t, "\"" + t.text + "\" is declared twice");
    return true;
  }

  // TYPE NAME [= VALUE], list NAME ..., or an element line kept as written.
  bool Declaration(const Line& l, int section, std::map<std::string, Node*>& scope, std::unique_ptr<Node>& out) {
    // Reads a line from left to right: type, name, optional text, optional value, attributes. The
    // same code serves globals, locals and the items of a list; only the section and the scope
    // differ.
    const Token& head = l.tokens[0];
    if (head.kind != TokKind::Word) return Fail(l, head, "expected a declaration");
    if (head.text == "list") return ListDeclaration(l, section, scope, out);
    const ValueKind* type = ValueKindOfKeyword(head.text);
    // A line that starts with no known type is passed on with neither a function nor a callee, so
    // a $NAME in it can only mean a global or a function read before it.
    if (!type) {
      // Odd records in declaration trees are written as element lines.
      return CodeLine(l, nullptr, nullptr, section, out);
    }
    size_t k = 1;
    if (k >= l.tokens.size() || l.tokens[k].kind != TokKind::Word)
      return Fail(l.number, int(head.col + head.text.size() + 1), "expected a name after " + head.text);
    const Token& name = l.tokens[k++];
    if (!CheckNewName(l, name, scope)) return false;
    auto node = NewNode(l, head, section, type->variable);
    if (!NameTextAt(l, k, name, *node)) return false;
    node->declId = type->variable;
    node->item.dataSection = type->dataSection;
    // The data section of the type decides which field of the node carries the value. Types other
    // than real, bool and text are media and start with an empty record, which remains if no value
    // follows.
    switch (type->dataSection) {
      case kSecReal: node->dataKind = DataKind::Real; break;
      case kSecBool: node->dataKind = DataKind::Bool; break;
      case kSecText: node->dataKind = DataKind::Text; break;
      default:
        node->dataKind = DataKind::Media;
        node->mediaSection = type->dataSection;
        node->media = EmptyMediaRecord(type->dataSection);
    }
    if (k < l.tokens.size() && l.tokens[k].kind == TokKind::Word && l.tokens[k].text == "=") {
      ++k;
      // An attribute is refused here so that "= " followed directly by attributes is reported as a
      // missing value.
      if (k >= l.tokens.size() || l.tokens[k].kind == TokKind::Attr)
        return Fail(l, l.tokens[k - 1], "expected a value after =");
      const Token& v = l.tokens[k];
      switch (type->dataSection) {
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
          if (!MediaValue(l, k, *type, scope, *node)) return false;
      }
    }
    // Whatever the value did not consume is checked here, so stray words after it are reported as
    // unexpected.
    if (!Attributes(l, k, *node)) return false;
    if (!l.children.empty())
      return Fail(l.children[0]->number, l.children[0]->indent + 1, "a declaration has no indented lines");
    // The name is entered only after the value has been read, so a value cannot refer to its own
    // declaration. The pointer stays valid after the move below, because moving a unique_ptr
    // leaves the node where it is.
    scope[name.text] = node.get();
    out = std::move(node);
    return true;
  }

  // ---- Media values: fill, file, map, sprite, bytes.

  bool WholeNumber(const Line& l, size_t k, int64_t low, int64_t high, int64_t& v) {
    // The message for a missing token quotes the one before it, so k must be at least 1.
    if (k >= l.tokens.size() || l.tokens[k].kind != TokKind::Word)
      return Fail(l, l.tokens[k - 1], "expected a whole number after \"" + TokenText(l.tokens[k - 1]) + "\"");
    const Token& t = l.tokens[k];
    char* end = nullptr;
    long long n = std::strtoll(t.text.c_str(), &end, 10);
    // The whole token must be used up, so "12x" fails at the x. A number too large for strtoll
    // comes back as the limit of long long, which lies outside the ranges asked for in this
    // parser.
    if (*end || t.text.empty() || n < low || n > high)
      return Fail(l, t, "expected a whole number from " + std::to_string(low) + " to " + std::to_string(high));
    v = n;
    return true;
  }

  // Joins the pieces of one string token. Tagged variants after it are not read, so a file name or
  // a base64 text has a single form.
  bool StringAt(const Line& l, size_t k, std::string& out) {
    if (k >= l.tokens.size() || l.tokens[k].kind != TokKind::String)
      return Fail(l, l.tokens[k - 1], "expected a string after \"" + TokenText(l.tokens[k - 1]) + "\"");
    out.clear();
    for (const Piece& p : l.tokens[k].value) out += p.bytes;
    return true;
  }

  // An image file beside the program text, as palette indices.
  bool ImageAt(const Line& l, size_t k, RgbaImage& image, std::vector<uint8_t>& indices) {
    std::string name;
    if (!StringAt(l, k, name)) return false;
    // The base directory is put in front without a separator, so it must bring its own trailing
    // slash. A path starting with a slash is used as it is.
    std::string path = name.empty() || name[0] == '/' ? name : out_.baseDirectory + name;
    std::vector<uint8_t> bytes;
    std::string error;
    if (!PlatformReadWholeFile(path, bytes, error)) return Fail(l, l.tokens[k], error);
    // The decoder's message gets the file name in front, while the platform's read error above is
    // passed on unchanged.
    if (!DecodeImageFile(bytes.data(), bytes.size(), image, error)) return Fail(l, l.tokens[k], name + ": " + error);
    indices = PaletteIndicesOf(image);
    return true;
  }

  // On entry k is the keyword after "=". Each accepted form writes the node and moves k past all
  // it used, so the caller can go on with the attributes. A keyword that does not suit the section
  // matches no branch and reaches the message at the end, which lists the forms allowed there.
  bool MediaValue(const Line& l, size_t& k, const ValueKind& type, std::map<std::string, Node*>& scope, Node& node) {
    const Token& how = l.tokens[k];
    int section = type.dataSection;
    if (how.kind == TokKind::Word && how.text == "bytes") {
      std::string text;
      if (!StringAt(l, k + 1, text)) return false;
      std::string error;
      // The decoded bytes replace the empty record and must then pass as one record of this
      // section before they are accepted.
      if (!DecodeBase64(text, node.media)) return Fail(l, l.tokens[k + 1], "not base64");
      if (!IsOneRecord(section, node.media, error)) return Fail(l, l.tokens[k + 1], error);
      k += 2;
      return true;
    }
    if (how.kind == TokKind::Word && how.text == "fill" && (section == kSecPicture || section == kSecBackgrnd)) {
      // An icon keeps this size, as its record is built from the pixels alone; a background must
      // state its own size below.
      int64_t index, width = 32, height = 32;
      if (!WholeNumber(l, k + 1, 0, 255, index)) return false;
      k += 2;
      if (section == kSecBackgrnd) {
        const Token* size = k < l.tokens.size() ? &l.tokens[k] : nullptr;
        size_t x = size && size->kind == TokKind::Word ? size->text.find('x') : std::string::npos;
        char* end = nullptr;
        if (x != std::string::npos) {
          // For "640x480" x is 3: the first number must stop exactly there, giving 640, and the
          // second starts at 4 and gives 480. Any other stopping place is turned into npos, the
          // mark for a malformed size.
          width = std::strtoll(size->text.c_str(), &end, 10);
          if (end != size->text.c_str() + x) x = std::string::npos;
          else height = std::strtoll(size->text.c_str() + x + 1, &end, 10);
        }
        // The npos test comes first because end may still be null when no x was found. After that,
        // *end is the character where the height stopped and must be the end of the token.
        if (x == std::string::npos || *end || width < 1 || height < 1 || width > kMaxImageSide || height > kMaxImageSide)
          return Fail(l, size ? *size : how, "expected the size as WIDTHxHEIGHT, from 1 to " + std::to_string(kMaxImageSide));
        ++k;
      }
      // The index was limited to 0 to 255 above, so the cast to a byte loses nothing, and both
      // sides are limited, which bounds the buffer.
      std::vector<uint8_t> pixels(size_t(width * height), uint8_t(index));
      node.media = section == kSecPicture ? IconRecord(pixels.data())
                                          : PictureRecord(int32_t(width), int32_t(height), pixels.data());
      return true;
    }
    if (how.kind == TokKind::Word && how.text == "file" && (section == kSecPicture || section == kSecBackgrnd)) {
      RgbaImage image;
      std::vector<uint8_t> indices;
      if (!ImageAt(l, k + 1, image, indices)) return false;
      // The icon record takes no size, so an image of other dimensions has to be refused before
      // its pixels are passed on.
      if (section == kSecPicture && (image.width != 32 || image.height != 32))
        return Fail(l, l.tokens[k + 1], "an icon is 32 x 32 pixels, this image " + std::to_string(image.width) + " x " +
                                            std::to_string(image.height));
      node.media = section == kSecPicture ? IconRecord(indices.data()) : PictureRecord(image.width, image.height, indices.data());
      k += 2;
      return true;
    }
    if (how.kind == TokKind::Word && how.text == "map" && section == kSecMap) {
      int64_t width, height;
      if (!WholeNumber(l, k + 1, 1, 65535, width) || !WholeNumber(l, k + 2, 1, 65535, height)) return false;
      // The product is formed in 64 bits, as 65535 x 65535 does not fit in a signed 32-bit
      // integer. A map of 4096 x 4096 is exactly at the limit and passes.
      if (width * height > 16 * 1024 * 1024) return Fail(l, l.tokens[k + 1], "a map of more than 16777216 squares");
      k += 3;
      if (k + 1 >= l.tokens.size() || l.tokens[k].kind != TokKind::Word || l.tokens[k].text != "fill" ||
          l.tokens[k + 1].kind != TokKind::Word || l.tokens[k + 1].text[0] != '$')
        return Fail(l, l.tokens[k - 1], "expected fill $ICON after the map's size");
      const Token& ref = l.tokens[k + 1];
      std::string name = ref.text.substr(1);
      // The current scope comes before the globals, so a local icon hides a global one of the same
      // name. Only icons declared on earlier lines are in these maps.
      Node* icon = scope.count(name) ? scope[name] : out_.globals.count(name) ? out_.globals[name] : nullptr;
      if (!icon || icon->declId != kPicture) return Fail(l, ref, "\"" + name + "\" is no icon declared before");
      // The node stores the icon and the size instead of squares. The pointer is not owned, so the
      // icon's node must live as long as this one.
      node.mapIcon = icon;
      node.mapWidth = int32_t(width);
      node.mapHeight = int32_t(height);
      k += 2;
      return true;
    }
    if (how.kind == TokKind::Word && how.text == "sprite" && section == kSecSprite) {
      int64_t phases, directions, rest, delay, level;
      // Five whole numbers follow the keyword in a fixed order. The level alone may be negative.
      if (!WholeNumber(l, k + 1, 1, 256, phases) || !WholeNumber(l, k + 2, 1, 256, directions) ||
          !WholeNumber(l, k + 3, 1, 256, rest) || !WholeNumber(l, k + 4, 0, INT32_MAX, delay) ||
          !WholeNumber(l, k + 5, INT32_MIN, INT32_MAX, level))
        return false;
      if (k + 6 >= l.tokens.size() || !IsNumberLiteral(l.tokens[k + 6].text))
        return Fail(l, l.tokens[k + 5], "expected the steps per square");
      if (k + 7 >= l.tokens.size() || l.tokens[k + 7].text != "file")
        return Fail(l, l.tokens[k + 6], "expected file \"SHEET\" after the steps");
      RgbaImage image;
      std::vector<uint8_t> indices;
      if (!ImageAt(l, k + 8, image, indices)) return false;
      // The sheet is a grid with phases across and directions down, and it must divide evenly. A
      // sheet of 256 x 128 with 8 phases and 4 directions gives frames of 32 x 32.
      if (image.width % phases || image.height % directions || image.width / phases > 65535 || image.height / directions > 65535)
        return Fail(l, l.tokens[k + 8], "a sheet of " + std::to_string(image.width) + " x " + std::to_string(image.height) +
                                            " pixels cannot be cut into " + std::to_string(phases) + " phases across and " +
                                            std::to_string(directions) + " directions down");
      SpriteLook look;
      look.phases = uint32_t(phases);
      look.directions = uint32_t(directions);
      look.restPhases = uint32_t(rest);
      look.delay = uint32_t(delay);
      // Stores the signed level as its 32-bit pattern, so -1 becomes 4294967295.
      look.level = uint32_t(int32_t(level));
      look.steps = NumberOfLiteral(l.tokens[k + 6].text);
      look.width = int32_t(image.width / phases);
      look.height = int32_t(image.height / directions);
      node.media = SpriteRecord(look, indices.data());
      // Nine tokens are used: the keyword, five whole numbers, the steps, the word file and the
      // sheet's name.
      k += 9;
      return true;
    }
    if (how.kind == TokKind::Word && how.text == "file" && (section == kSecSound || section == kSecMusic)) {
      std::string name;
      if (!StringAt(l, k + 1, name)) return false;
      std::string path = name.empty() || name[0] == '/' ? name : out_.baseDirectory + name;
      std::vector<uint8_t> bytes;
      std::string error;
      if (!PlatformReadWholeFile(path, bytes, error)) return Fail(l, l.tokens[k + 1], error);
      if (section == kSecMusic) {
        size_t length = MidiFileLength(bytes.data(), bytes.size());
        // A length of 0 means that the file was not recognised. Otherwise that length, and not the
        // size of the file, goes into the record.
        if (length == 0) return Fail(l, l.tokens[k + 1], name + ": neither a standard MIDI nor an RMID file");
        node.media = MusicRecord(bytes.data(), length);
      } else {
        SoundFile sound;
        if (ParseSoundFile(bytes.data(), bytes.size(), true, sound) != SoundParse::Sound)
          return Fail(l, l.tokens[k + 1], name + ": neither a WAV file nor an MPEG audio stream");
        // A file can be recognised as sound and still end too early, so this needs its own test
        // after the parse succeeded.
        if (sound.cutOff) return Fail(l, l.tokens[k + 1], name + ": the WAV file's data are cut off");
        node.media = SoundRecord(sound.rate, sound.formatTag, sound.channels, sound.bits, sound.block);
      }
      k += 2;
      return true;
    }
    return Fail(l, how, std::string("a value of ") + type.keyword + " is " +
                            (section == kSecPicture     ? "fill INDEX, file \"IMAGE\" or bytes \"BASE64\""
                             : section == kSecBackgrnd  ? "fill INDEX WIDTHxHEIGHT, file \"IMAGE\" or bytes \"BASE64\""
                             : section == kSecMap       ? "map WIDTH HEIGHT fill $ICON or bytes \"BASE64\""
                             : section == kSecSprite    ? "sprite PHASES DIRECTIONS REST DELAY LEVEL STEPS file \"SHEET\" or bytes \"BASE64\""
                                                        : "file \"FILE\" or bytes \"BASE64\""));
  }

  // The list node gets its size, index and step as child nodes first, in the order written, and
  // then the declarations indented below it. Since those go through Declaration again, a list may
  // contain lists.
  bool ListDeclaration(const Line& l, int section, std::map<std::string, Node*>& scope, std::unique_ptr<Node>& out) {
    const Token& head = l.tokens[0];
    size_t k = 1;
    if (k >= l.tokens.size() || l.tokens[k].kind != TokKind::Word) return Fail(l, head, "expected a list name");
    const Token& name = l.tokens[k++];
    if (!CheckNewName(l, name, scope)) return false;
    auto list = NewNode(l, head, section, kList);
    if (!NameTextAt(l, k, name, *list)) return false;
    list->declId = kList;
    bool hasSize = false;
    while (k < l.tokens.size() && l.tokens[k].kind == TokKind::Word) {
      const Token& key = l.tokens[k];
      // 0 stands for a word that is none of the three keys.
      int32_t part = key.text == "size" ? kListSize : key.text == "index" ? kListIndex : key.text == "step" ? kListStep : 0;
      if (!part) return Fail(l, key, "expected size, index or step");
      // Moves on to the value inside the condition, so from here k is the value while key still
      // refers to the word before it, where the error is shown.
      if (++k >= l.tokens.size() || l.tokens[k].kind == TokKind::Attr) return Fail(l, key, "expected a value after " + key.text);
      const Token& v = l.tokens[k++];
      auto child = NewNode(l, key, section, part);
      if (part == kListSize) {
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
    // The parts may come in any order, so a missing size can only be noticed after the loop.
    if (!hasSize) return Fail(l, head, "a list needs a size");
    if (!Attributes(l, k, *list)) return false;
    // The items are entered in the scope that surrounds the list, not in one of its own. Their
    // names must therefore differ from the others there, and code can refer to them directly.
    for (const Line* d : l.children) {
      std::unique_ptr<Node> v;
      if (!Declaration(*d, section, scope, v)) return false;
      list->children.push_back(std::move(v));
    }
    scope[name.text] = list.get();
    out = std::move(list);
    return true;
  }

  // Creates two linked objects: the Function with its parts, and the declaration node that stands
  // for it among the globals and that calls refer to.
  bool FunctionDeclaration(const Line& l) {
    const Token& head = l.tokens[0];
    if (l.tokens.size() < 2 || l.tokens[1].kind != TokKind::Word) return Fail(l, head, "expected a function name");
    const Token& name = l.tokens[1];
    // Checking against the globals also covers the functions, so neither kind of name can take one
    // used by the other.
    if (!CheckNewName(l, name, out_.globals)) return false;
    auto fn = std::make_unique<Function>();
    fn->name = name.text;
    fn->line = l.number;
    auto decl = NewNode(l, head, kSecGlobal, kFunction);
    size_t k = 2;
    if (!NameTextAt(l, k, name, *decl)) return false;
    decl->item.dataSection = kSecLocal;
    decl->dataKind = DataKind::FunctionLocal;
    decl->function = fn.get();
    decl->declId = kFunction;
    if (!Attributes(l, k, *decl)) return false;
    fn->globalDecl = decl.get();
    // Taken before the unique_ptr is moved. The Function itself stays in place, so this pointer
    // and the one in the declaration remain valid.
    Function* raw = fn.get();
    // Entered before the body is read, so the function's own lines can already name it.
    out_.functions[name.text] = raw;
    out_.functionOrder.push_back(std::move(fn));
    out_.globalRoots.push_back(std::move(decl));
    return FunctionBody(l, *raw);
  }

  // Unlike other functions, main is not entered in the function map or the global roots; it owns
  // its declaration node itself. Its title is an optional string directly after the word main,
  // without the word text.
  bool MainFunction(const Line& l) {
    auto fn = std::make_unique<Function>();
    fn->name = "main";
    fn->line = l.number;
    auto decl = NewNode(l, l.tokens[0], kSecGlobal, kFunction);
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
    out_.main = std::move(fn);
    return FunctionBody(l, *out_.main);
  }

  // in, out, local and code below a function line.
  bool FunctionBody(const Line& l, Function& fn) {
    // Builds the chain that leads from a function to its code: the global declaration has the
    // local section as its data section, this root has the program section, and the code root lies
    // there. Both roots exist even if the function has no parts at all.
    fn.localRoot = NewNode(l, l.tokens[0], kSecLocal, kFunction);
    fn.localRoot->item.dataSection = kSecProgram;
    fn.localRoot->dataKind = DataKind::FunctionCode;
    fn.localRoot->function = &fn;
    fn.codeRoot = NewNode(l, l.tokens[0], kSecProgram, kFunction);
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
      // Parts may be left out but not reordered: out may come first when there is no in, while
      // local after code is refused, as 2 is less than 3.
      if (which < last) return Fail(*part, head, "in, out, local and code come in this order");
      last = which;
      seen[which] = true;
      size_t k = 1;
      // Attributes of local and code belong to the function's local and code roots.
      if (which == 3) {
        if (!Attributes(*part, k, *fn.codeRoot)) return false;
        // Only the line is remembered here. Its children are compiled in the second pass, when
        // functions further down are known too.
        fn.code = part;
        continue;
      }
      // Chooses where the declarations go: into the in or out group node, or into the plain list
      // of locals. All of them are entered in the same map, so an input and a local cannot share a
      // name.
      std::vector<std::unique_ptr<Node>>* into = &locals;
      if (which < 2) {
        groups[which] = NewNode(*part, head, kSecLocal, which == 0 ? kIparam : kOparam);
        if (!Attributes(*part, k, *groups[which])) return false;
        into = &groups[which]->children;
      } else if (!Attributes(*part, k, *fn.localRoot)) {
        return false;
      }
      bool resultTypes[kSectionCount] = {};
      for (const Line* d : part->children) {
        std::unique_ptr<Node> node;
        if (!Declaration(*d, kSecLocal, fn.locals, node)) return false;
        // Element lines, which have no declId, and lists are exempt. Two results of the same type
        // are refused, while a number and a truth value may stand side by side.
        if (which == 1 && node->declId && node->declId != kList) {
          if (resultTypes[node->item.dataSection])
            return Fail(*d, d->tokens[0], "out holds at most one variable of each type");
          resultTypes[node->item.dataSection] = true;
        }
        into->push_back(std::move(node));
      }
    }
    // The groups become the first children of the local root and the ordinary locals follow. A
    // part that was not written leaves no empty group behind.
    for (auto& g : groups)
      if (g) fn.localRoot->children.push_back(std::move(g));
    for (auto& d : locals) fn.localRoot->children.push_back(std::move(d));
    return true;
  }

  // ---- Code.

  bool CompileCode() {
    // Main is compiled first and the functions follow in the order of their declaration, which
    // also decides which of several errors is reported.
    std::vector<Function*> all{out_.main.get()};
    for (auto& f : out_.functionOrder) all.push_back(f.get());
    for (Function* fn : all) {
      // A function without a code part keeps an empty code root.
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
  bool ResolveName(const Line& l, const Token& t, const std::string& name, Function* fn, Function* callee, Node*& decl,
               Function*& function) {
    // On success exactly one of the two results is set, and callers tell a variable from a
    // function by which one it is.
    decl = nullptr;
    function = nullptr;
    // Directly below a call the callee's names come first, so its inputs and outputs can be
    // written by name. If both functions have a local called width, $width in an argument line
    // means the callee's.
    if (callee && callee->locals.count(name)) {
      decl = callee->locals[name];
      return true;
    }
    if (fn && fn->locals.count(name)) {
      decl = fn->locals[name];
      return true;
    }
    if (out_.globals.count(name)) {
      decl = out_.globals[name];
      return true;
    }
    if (out_.functions.count(name)) {
      function = out_.functions[name];
      return true;
    }
    // Gathers the names from the same scopes that were searched. The views point at the keys of
    // the maps, which do not change during the call.
    std::vector<std::string_view> known;
    for (const auto* scope : {callee ? &callee->locals : nullptr, fn ? &fn->locals : nullptr, &out_.globals})
      if (scope)
        for (const auto& [n, d] : *scope) known.push_back(n);
    for (const auto& [n, f] : out_.functions) known.push_back(n);
    return Fail(l, t, "unknown name \"" + name + "\"" + DidYouMean(ClosestName(name, known)));
  }

  // Compiles one line and, by recursion, the lines indented below it. The first token selects the
  // kind of node, k then marks the first unread token, and out is set only after the attributes
  // and all children have succeeded.
  bool CodeLine(const Line& l, Function* fn, Function* callee, int section, std::unique_ptr<Node>& out) {
    const Token& head = l.tokens[0];
    size_t k = 1;
    std::unique_ptr<Node> node;
    Function* calls = nullptr;  // a call's arguments resolve among its callee's names
    if (head.kind == TokKind::String) {
      node = NewNode(l, head, section, kTextConstant);
      MultiString s;
      // The string is the first token itself, so reading restarts at 0 to include its tagged
      // variants.
      k = 0;
      if (!MultiStringAt(l, k, s)) return false;
      node->name = s;
    } else if (head.kind != TokKind::Word) {
      return Fail(l, head, "expected an element");
    } else if (head.text[0] == '$') {
      std::string name = head.text.substr(1);
      // For "$Area.body" the name becomes "Area". The size must exceed 5 so that at least one
      // letter remains in front of the suffix.
      bool body = name.size() > 5 && name.compare(name.size() - 5, 5, ".body") == 0;
      if (body) name.resize(name.size() - 5);
      Node* decl;
      Function* function;
      if (!ResolveName(l, head, name, fn, callee, decl, function)) return false;
      if (body) {
        if (!function) return Fail(l, head, "\"" + name + "\" is not a function");
        node = NewNode(l, head, section, kFunction);
        node->plain = false;
        // The .body form ties the node to the function itself, while a plain call below refers to
        // the function's global declaration.
        node->function = function;
      } else if (function) {
        node = NewNode(l, head, section, kFunction);
        node->plain = false;
        node->reference = function->globalDecl;
        // Only this plain call makes the callee's names visible to the lines below it.
        calls = function;
      } else {
        if (decl->declId == 0 || decl->declId == kList)
          return Fail(l, head, "\"" + name + "\" cannot be used on its own; write the element before it");
        // A variable used on its own line takes the element that belongs to its type. Lists have
        // none that could be assumed, so they need the element written in front.
        node = NewNode(l, head, section, decl->declId);
        node->plain = false;
        node->reference = decl;
      }
    } else if (IsNumberLiteral(head.text)) {
      node = NewNode(l, head, section, kNum);
      node->name = Multi({{false, head.text}}, l, head);
    } else if (head.text == "true" || head.text == "false") {
      node = NewNode(l, head, section, head.text == "true" ? kTrue : kFalse);
    } else if (head.text == "color" && l.tokens.size() > 1 && l.tokens[1].kind == TokKind::Word) {
      // With a palette index, the constant gets an icon of that colour;
      // without, it is the plain element (its icon given as an attribute).
      int64_t index;
      // Any word after color is taken as the palette index, so it has to be a number from 0 to
      // 255.
      if (!WholeNumber(l, 1, 0, 255, index)) return false;
      node = NewNode(l, head, section, kColor);
      node->colorIndex = int32_t(index);
      k = 2;
    } else {
      int32_t id;
      if (!ElementIdOf(head.text, id)) {
        // Type words are not elements, so a declaration placed under code would otherwise be
        // reported as an unknown element.
        if (section == kSecProgram && (ValueKindOfKeyword(head.text) || head.text == "list"))
          return Fail(l, head, "a declaration goes under local (or global), not under code");
        std::vector<std::string_view> known;
        for (const NamedElement& e : ElementList())
          if (e.name) known.push_back(e.name);
        return Fail(l, head, "unknown element \"" + head.text + "\"" + DidYouMean(ClosestName(head.text, known)));
      }
      node = NewNode(l, head, section, id);
      // A number element may carry its value as a string, which is kept as the node's name text
      // exactly as written.
      if (id == kNum && k < l.tokens.size() && l.tokens[k].kind == TokKind::String) {
        node->name = Multi(l.tokens[k].value, l, l.tokens[k]);
        ++k;
      } else if (k < l.tokens.size() && l.tokens[k].kind == TokKind::Word && l.tokens[k].text[0] == '$') {
        const Token& ref = l.tokens[k++];
        Node* decl;
        Function* function;
        if (!ResolveName(l, ref, ref.text.substr(1), fn, callee, decl, function)) return false;
        node->plain = false;
        // A function is referred to through its global declaration, so the reference is a node in
        // either case. The callee is not set here, so lines below such an element do not see that
        // function's names.
        node->reference = function ? function->globalDecl : decl;
      }
    }
    if (!Attributes(l, k, *node)) return false;
    for (const Line* c : l.children) {
      std::unique_ptr<Node> child;
      // Passes on the callee of this line and not the one received. Only the direct arguments of a
      // call see the callee's names; one level deeper the names are those of fn again, unless that
      // line is a call itself.
      if (!CodeLine(*c, fn, calls, section, child)) return false;
      node->children.push_back(std::move(child));
    }
    out = std::move(node);
    return true;
  }

  // Besides section and element, the node keeps its line, its column and a short form of its first
  // token.
  std::unique_ptr<Node> NewNode(const Line& l, const Token& t, int section, int32_t element) {
    auto n = std::make_unique<Node>();
    n->line = l.number;
    n->col = t.col;
    n->head = t.kind == TokKind::String ? "\"" + TextOfString(t.value) + "\"" : t.text;
    n->section = section;
    n->item.elementId = element;
    return n;
  }

  // Wraps a single string as the variant of the first language block, together with the place it
  // came from.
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
    // The untagged string always comes first and fills the first block; tagged ones are added
    // behind it.
    out = Multi(first.value, l, first);
    ++k;
    while (k < l.tokens.size() && l.tokens[k].kind == TokKind::Tagged) {
      const Token& t = l.tokens[k++];
      uint32_t id;
      if (!LanguageIdOfTag(t.text, id)) return Fail(l, t, "unknown language tag \"" + t.text + "\"");
      bool known = false;
      // A variant is accepted only for a language that has a block in this program, so the list
      // cannot be empty when its first entry is read below.
      for (uint32_t b : out_.blockLanguages) known |= b == id;
      if (!known) return Fail(l, t, "language " + t.text + " has no block; add it to the languages line");
      // The untagged string counts as the first language. If that language has the tag en, then
      // "Yes" en:"Yes" is refused as given twice.
      for (auto& v : out.variants)
        if (v.first == id || (v.first == kFirstBlock && id == out_.blockLanguages[0]))
          return Fail(l, t, "language " + t.text + " is given twice");
      out.variants.push_back({id, t.value});
    }
    return true;
  }

  // Must be the last step on a line: it runs to the end, takes k by value and rejects all tokens
  // that are not attributes. One attribute token may hold several entries separated by spaces.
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
        // Spaces at the end of the token leave an empty entry, which is skipped.
        if (a.empty()) continue;
        if (a == "off") {
          node.extraFlags |= 0x10;
          continue;
        }
        size_t eq = a.find('=');
        std::string key = a.substr(0, eq);
        int64_t v;
        // The missing "=" is tested first, because eq + 1 would wrap round to 0 for npos and the
        // whole entry would be parsed as the number.
        if (eq == std::string::npos || !ParseInt(a.substr(eq + 1), v))
          return Fail(l, t, "bad attribute \"" + a + "\"");
        // The two lowest bits cannot be set from the text: flags=0x13 is stored as 0x10.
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

  // Makes a short form for display only. Raw pieces appear as a question mark, and a text longer
  // than 24 bytes is cut to 21 plus three dots, which makes 24 again.
  static std::string TextOfString(const StringValue& v) {
    std::string s;
    for (const Piece& p : v) s += p.raw ? std::string("?") : p.bytes;
    return s.size() > 24 ? s.substr(0, 21) + "..." : s;
  }

  static std::string TokenText(const Token& t) {
    if (t.kind == TokKind::Word) return t.text;
    if (t.kind == TokKind::Tagged) return t.text + ":\"...\"";
    return "\"...\"";
  }

  static bool ParseInt(const std::string& s, int64_t& v) {
    if (s.empty()) return false;
    char* end;
    // The base is chosen by hand because base 0 would read a leading zero as octal; here 010 is
    // ten.
    bool hex = s.rfind("0x", 0) == 0 || s.rfind("-0x", 0) == 0;
    v = std::strtoll(s.c_str(), &end, hex ? 16 : 10);
    // The range covers signed and unsigned 32-bit values, so 0xFFFFFFFF is accepted and becomes -1
    // where the caller casts it to int32_t. A number too large for strtoll is clamped and fails
    // this test.
    return *end == 0 && v >= INT32_MIN && v <= int64_t(UINT32_MAX);
  }

  const LexedText& text_;
  ParsedProgram& out_;
  TextFailure& failure_;
};

}  // namespace

// The failure must arrive with an empty message, since an existing one is not replaced. When the
// result is false, the program may be partly filled.
bool ParseProgramText(const LexedText& text, ParsedProgram& out, TextFailure& failure) {
  return Parser(text, out, failure).Run();
}

}  // namespace tobik
