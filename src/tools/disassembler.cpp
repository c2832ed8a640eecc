// Program file to program text. The text is printed in its natural form;
// fields that assembling the text would not reproduce are added as raw
// attributes until the records come out the same.
#include <charconv>
#include <cmath>
#include <cstring>
#include <map>
#include <optional>
#include <set>

#include "base/codepage.h"
#include "engine/element_ids.h"
#include "engine/element_names.h"
#include "engine/item_info.h"
#include "engine/value_kinds.h"
#include "program/program_image.h"
#include "audio/sound.h"
#include "audio/sound_formats.h"
#include "graphics/image_files.h"
#include "graphics/palette.h"
#include "platform/platform_files.h"
#include "tools/media_records.h"
#include "tools/program_text.h"
#include "tools/program_writer.h"

namespace tobik {

namespace {

// Fields of one record that must be printed as raw attributes. An empty optional means that the
// natural text has not been found to lose the field; a set one holds the original's value, which
// may well be 0 or -1, so no number could serve as the mark for "none".
struct Overrides {
  std::optional<uint32_t> flags;
  std::optional<int32_t> refsec, refidx, datasec, dataidx, icon, name;
  bool Any() const { return flags || refsec || refidx || datasec || dataidx || icon || name; }
};

// Names are only ever written after "$" or a declaration's keyword, so
// every identifier can be one.
bool IsIdentifier(const std::string& s) {
  // The casts keep bytes above 0x7F from reaching isalpha and isalnum as negative values, which is
  // undefined.
  if (s.empty() || !(std::isalpha(uint8_t(s[0])) || s[0] == '_')) return false;
  for (char c : s)
    if (!(std::isalnum(uint8_t(c)) || c == '_')) return false;
  return true;
}

std::string NumberText(double d) {
  if (std::isinf(d)) return d > 0 ? "inf" : "-inf";
  if (std::isnan(d)) return "nan";
  char buf[64];
  // Without a format, to_chars gives the shortest digits that read back to the same double and
  // ignores the locale: 0.1 prints as "0.1". The buffer is ample for that form.
  auto r = std::to_chars(buf, buf + sizeof buf, d);
  return std::string(buf, r.ptr);
}

// Works on three record trees: 0 is GLOBAL, 1 is LOCAL and 2 is PROGRAM. Print may be called
// repeatedly; overrides_ lives on between calls, so each print carries the raw attributes that
// AddOverrides has gathered so far. With an extraction folder set, printing also writes the media
// files that the text refers to. The image and the options are held by reference and must outlive
// the object.
class Disassembler {
 public:
  Disassembler(const ProgramImage& image, const DisassemblyOptions& options) : image_(image), options_(options) {
    for (int s = 0; s < 3; ++s) {
      BuildItemInfo(image.trees[s], info_[s]);
      overrides_[s].resize(image.trees[s].size());
      // Records lie parent first with their descendants right behind, so a step of subtreeSize
      // lands on the next root. Subtrees of 3, 1 and 2 records put the roots at 0, 3 and 4.
      for (int32_t i = 0; i < int32_t(image.trees[s].size()); i += info_[s][size_t(i)].subtreeSize)
        roots_[s].push_back(i);
    }
    for (size_t k = 0; k < roots_[1].size(); ++k) localOrdinal_[roots_[1][k]] = k;
  }

  std::string Print() {
    out_.clear();
    names_.clear();
    for (auto& n : printedName_) n.clear();
    for (auto& n : nameText_) n.clear();
    // Has to run before any naming: both NameScope and the search for main's declaration below ask
    // functionOfDecl_ which global records are functions.
    FindFunctions();
    out_ += "languages";
    if (image_.textBlocks.empty()) out_ += " en";
    for (const TextBlock& b : image_.textBlocks) {
      const char* tag = LanguageTagOf(b.language);
      out_ += ' ';
      out_ += *tag ? tag : std::to_string(b.language);
    }
    out_ += '\n';
    if (image_.scrambled) out_ += "scrambled\n";
    const auto& globals = image_.trees[0];
    std::vector<int32_t> roots = Roots(0);
    int32_t mainDecl = -1;
    // The assembler writes main's declaration as the last root; whatever
    // its fields, the attributes of the main line give them back.
    if (!roots.empty()) {
      const ProgItem& last = globals[size_t(roots.back())];
      if (last.elementId == kFunction && !last.HasChildren() && !functionOfDecl_.count(roots.back()))
        mainDecl = roots.back();
    }
    // Names first, so that uses anywhere can print them.
    NameScope(0, roots, globalNames_);
    iconDecls_.clear();
    declaredIcons_.clear();
    // Pictures of both trees count here, named or not, because PrintCode must not print a colour
    // number for an icon record that a declaration uses as well.
    for (int t = 0; t < 2; ++t)
      for (const ProgItem& d : image_.trees[t])
        if (d.elementId == kPicture && d.dataSection == kSecPicture) declaredIcons_.insert(d.dataIndex);
    // Only named global pictures can be the fill of a map. The map runs by record index, so when
    // several declarations share an icon record the first one is taken.
    for (const auto& [decl, name] : printedName_[0]) {
      const ProgItem& d = Item(0, decl);
      if (d.elementId == kPicture && d.dataSection == kSecPicture && d.dataIndex >= 0 && !iconDecls_.count(uint32_t(d.dataIndex)))
        iconDecls_[uint32_t(d.dataIndex)] = decl;
    }
    // The "global" line is left out when main's declaration is the only root, or when there are
    // none.
    bool any = false;
    for (int32_t r : roots)
      if (r != mainDecl) any = true;
    if (any) {
      out_ += "global\n";
      for (int32_t r : roots) {
        if (r == mainDecl) continue;
        auto f = functionOfDecl_.find(r);
        if (f != functionOfDecl_.end()) PrintFunction(r, f->second);
        else PrintDeclaration(0, r, 1, nullptr);
      }
    }
    out_ += "main";
    if (mainDecl >= 0) {
      const ProgItem& d = globals[size_t(mainDecl)];
      if (d.name >= 0 && size_t(d.name) < image_.Count(kSecText)) out_ += " " + StringText(d.name);
      Attributes(0, mainDecl, /*nameDerived=*/d.name >= 0 && size_t(d.name) < image_.Count(kSecText));
    }
    out_ += '\n';
    // Main's body is record 0 of LOCAL. When that is no root with code, the text ends with the
    // main line.
    if (mainLocal_ == 0) PrintBody(0);
    return out_;
  }

  // Compares the records of a re-assembled file with the original and adds
  // overrides for every field that differs. False when nothing changed or
  // the trees no longer line up.
  bool AddOverrides(const ProgramImage& again) {
    bool changed = false;
    for (int s = 0; s < 3; ++s) {
      const auto& a = image_.trees[s];
      const auto& b = again.trees[s];
      // Records are matched by position alone, so trees of different sizes cannot be compared.
      if (a.size() != b.size()) return false;
      for (size_t i = 0; i < a.size(); ++i) {
        Overrides& o = overrides_[s][i];
        // Keeps the original's value, whatever the assembler made of the field. A field that
        // differs again after its override was printed still counts as a change.
        auto set = [&](std::optional<int32_t>& field, int32_t want, int32_t got) {
          if (want != got) {
            field = want;
            changed = true;
          }
        };
        // The two lowest flag bits take no part, neither in the comparison nor in the override:
        // original flags of 0x13 are kept as 0x10, which Attributes prints as "off".
        if ((a[i].flags & ~3u) != (b[i].flags & ~3u)) {
          o.flags = a[i].flags & ~3u;
          changed = true;
        }
        set(o.refsec, a[i].refSection, b[i].refSection);
        set(o.refidx, a[i].refIndex, b[i].refIndex);
        set(o.datasec, a[i].dataSection, b[i].dataSection);
        set(o.dataidx, a[i].dataIndex, b[i].dataIndex);
        set(o.icon, a[i].icon, b[i].icon);
        set(o.name, a[i].name, b[i].name);
      }
    }
    return changed;
  }

 private:
  const ProgItem& Item(int t, int32_t i) const { return image_.trees[t][size_t(i)]; }

  const std::vector<int32_t>& Roots(int t) const { return roots_[t]; }
  // The first child follows its parent directly, and each step skips a whole child subtree. A leaf
  // has a subtree of 1, so the loop ends at once and the list is empty.
  std::vector<int32_t> Children(int t, int32_t i) const {
    std::vector<int32_t> r;
    int32_t end = i + info_[t][size_t(i)].subtreeSize;
    for (int32_t c = i + 1; c < end; c += info_[t][size_t(c)].subtreeSize) r.push_back(c);
    return r;
  }

  // Takes an index as it stands in a record, so the range is tested before the lookup.
  bool IsProgramRoot(int32_t c) const {
    return c >= 0 && size_t(c) < image_.trees[2].size() && info_[2][size_t(c)].parent == -1;
  }

  // A root of LOCAL with code to print: its own, or else the PROGRAM root
  // in the same place of the root order (the assembler lays them out so).
  int32_t CodeOf(int32_t l) const {
    // For example, the third LOCAL root with no usable data index takes the third PROGRAM root; if
    // there are fewer than three, the result is -1.
    if (IsProgramRoot(Item(1, l).dataIndex)) return Item(1, l).dataIndex;
    auto k = localOrdinal_.find(l);
    return k != localOrdinal_.end() && k->second < roots_[2].size() ? roots_[2][k->second] : -1;
  }

  bool IsLocalRoot(int32_t l) const {
    // The order matters: CodeOf reads the record without a range test of its own.
    return l >= 0 && size_t(l) < image_.trees[1].size() && info_[1][size_t(l)].parent == -1 && CodeOf(l) >= 0;
  }

  void FindFunctions() {
    functionOfDecl_.clear();
    localRootOwner_.clear();
    mainLocal_ = IsLocalRoot(0) ? 0 : -1;
    // Record 0 is main's body, so no declaration may claim it. A body can also be claimed only
    // once: a second declaration that points at it is not treated as a function, which keeps the
    // body from being printed twice.
    std::set<int32_t> used{0};
    for (int32_t r : Roots(0)) {
      const ProgItem& d = Item(0, r);
      if (d.elementId != kFunction || d.dataSection != kSecLocal || !IsLocalRoot(d.dataIndex) || used.count(d.dataIndex))
        continue;
      used.insert(d.dataIndex);
      functionOfDecl_[r] = d.dataIndex;
      localRootOwner_[d.dataIndex] = r;
    }
  }

  // The first block's bytes of a text record.
  std::string FirstBlockText(int32_t k) const {
    // An index out of range, or an image without text blocks, gives an empty string, so callers
    // may pass a record's name field unchecked.
    if (k < 0 || size_t(k) >= image_.Count(kSecText) || image_.textBlocks.empty()) return "";
    return BlockText(0, k);
  }
  std::string BlockText(size_t b, int32_t k) const {
    // No range tests here: b and k must both be valid. A record is a 32-bit length followed by
    // that many bytes, and in a scrambled image the bytes have to pass through ScrambleByte before
    // they can be read.
    const uint8_t* p = image_.At(image_.textBlocks[b].records[size_t(k)]);
    std::string s(reinterpret_cast<const char*>(p + 4), ReadU32(p));
    if (image_.scrambled)
      for (char& c : s) c = char(ScrambleByte(uint8_t(c)));
    return s;
  }

  // Turns bytes of the given code page into a quoted UTF-8 string from which the assembler can get
  // the same bytes back.
  static std::string Quote(const std::string& bytes, uint32_t codePage) {
    std::string out = "\"";
    for (unsigned char c : bytes) {
      char buf[8];
      if (c == '"') out += "\\\"";
      else if (c == '\\') out += "\\\\";
      else if (c == '\n') out += "\\n";
      else if (c == '\r') out += "\\r";
      else if (c == '\t') out += "\\t";
      else if (c == 0) out += "\\0";
      else if (c >= 0x20 && c < 0x7F) out += char(c);
      else {
        // A high byte is written as its character only when that character converts back to the
        // very same byte; the compared literal is U+FFFD, the replacement character. In code page
        // 1252, 0xE9 prints as the letter é. Everything else, control bytes and 0x7F included,
        // becomes a hex escape such as \x07.
        std::string one(1, char(c)), utf8 = c >= 0x80 ? ToUtf8(one, codePage) : "", back;
        if (c >= 0x80 && utf8 != "\xEF\xBF\xBD" && FromUtf8(utf8, codePage, back) && back == one) {
          out += utf8;
        } else {
          std::snprintf(buf, sizeof buf, "\\x%02X", c);
          out += buf;
        }
      }
    }
    return out + "\"";
  }

  // A multi-language string of text record k.
  std::string StringText(int32_t k) const {
    std::string out;
    for (size_t b = 0; b < image_.textBlocks.size(); ++b) {
      std::string s = BlockText(b, k);
      uint32_t lang = image_.textBlocks[b].language;
      // The first block is the plain string and is written even when empty, since the tagged ones
      // follow it. Later blocks appear only when they hold text, as in "Yes" de:"Ja".
      if (b == 0) {
        out += Quote(s, CodePageOfLanguage(lang));
        continue;
      }
      if (s.empty()) continue;
      const char* tag = LanguageTagOf(lang);
      out += ' ' + (*tag ? std::string(tag) : std::to_string(lang)) + ':' + Quote(s, CodePageOfLanguage(lang));
    }
    return image_.textBlocks.empty() ? "\"\"" : out;
  }

  // Names of the declarations of one scope: their own when usable, else made up.
  void NameScope(int t, const std::vector<int32_t>& roots, std::map<std::string, int32_t>& scope) {
    scope.clear();
    // A stack filled in reverse, so that records come off in file order and the earlier of two
    // declarations with the same name keeps it. The result depends on nothing but the records, so
    // the same scope gets the same names each time.
    std::vector<int32_t> stack(roots.rbegin(), roots.rend());
    while (!stack.empty()) {
      int32_t i = stack.back();
      stack.pop_back();
      const ProgItem& it = Item(t, i);
      bool isDecl = ValueKindOfDeclaration(it.elementId, it.dataSection) || it.elementId == kList || (t == 0 && functionOfDecl_.count(i));
      if (isDecl) {
        // A name text that cannot be the name gets a label for references
        // and is kept after "text".
        std::string name = FirstBlockText(it.name);
        bool hasText = it.name >= 0 && size_t(it.name) < image_.Count(kSecText) && !image_.textBlocks.empty();
        // The two strings are equal only when no further language has a text; printing just the
        // identifier would lose those texts.
        bool single = hasText && StringText(it.name) == Quote(name, CodePageOfLanguage(image_.textBlocks[0].language));
        if (!IsIdentifier(name) || scope.count(name) || !single) {
          // The label is built from the record index: global record 12 becomes "g12", or "g12_" if
          // that name is already taken in the scope.
          name = std::string(t == 0 ? "g" : "l") + std::to_string(i);
          while (scope.count(name)) name += "_";
          if (hasText) nameText_[t][i] = " text " + StringText(it.name);
          // A label is no name text: the record keeps the field it has.
          else overrides_[t][size_t(i)].name = it.name;
        }
        scope[name] = i;
        printedName_[t][i] = name;
      }
      // The members of a list and of the parameter groups belong to the same scope as their
      // parent, so they compete for the same names.
      if (it.elementId == kList || (t == 1 && (it.elementId == kIparam || it.elementId == kOparam || it.elementId == kFunction))) {
        auto ch = Children(t, i);
        stack.insert(stack.end(), ch.rbegin(), ch.rend());
      }
    }
  }

  std::string NameText(int t, int32_t i) const {
    auto it = nameText_[t].find(i);
    return it == nameText_[t].end() ? "" : it->second;
  }

  // Two spaces a level; deep lines give the count as "@N " instead, so that
  // the text of a deep tree grows with its size, not its depth squared.
  void Indent(int depth) {
    // Depth 40 is the last one written out, as 80 spaces; depth 41 starts its line with "@82 ".
    if (depth <= kWrittenDepth) out_.append(size_t(depth) * 2, ' ');
    else out_ += "@" + std::to_string(depth * 2) + " ";
  }
  static constexpr int kWrittenDepth = 40;

  void Attributes(int t, int32_t i, bool nameDerived) {
    const Overrides& o = overrides_[t][size_t(i)];
    (void)nameDerived;
    std::string a;
    auto add = [&](const char* key, const std::optional<int32_t>& v) {
      if (v) a += std::string(a.empty() ? "" : " ") + key + "=" + std::to_string(*v);
    };
    if (o.flags) {
      // The flags come first and so need no separator; add puts a space before whatever follows.
      // Flags of 0x10 with an icon of 5 end the line with " [off icon=5]", and a record without
      // overrides gets no brackets at all.
      if (*o.flags == 0x10) a += "off";
      else {
        char buf[32];
        std::snprintf(buf, sizeof buf, "flags=0x%X", *o.flags);
        a += buf;
      }
    }
    add("refsec", o.refsec);
    add("refidx", o.refidx);
    add("datasec", o.datasec);
    add("dataidx", o.dataidx);
    add("icon", o.icon);
    add("name", o.name);
    if (!a.empty()) out_ += " [" + a + "]";
  }

  void PrintFunction(int32_t decl, int32_t localRoot) {
    Indent(1);
    out_ += "function " + printedName_[0][decl] + NameText(0, decl);
    Attributes(0, decl, true);
    out_ += '\n';
    // PrintBody reads its depth from this field. A function's sections stand one level below its
    // line, while main's stand at level 1, so the value is put back afterwards.
    functionDepth_ = 2;
    PrintBody(localRoot);
    functionDepth_ = 1;
  }

  // in, out, local and code of the function whose local root is `l`.
  void PrintBody(int32_t l) {
    int depth = functionDepth_;
    currentLocal_ = l;
    // Must come before any line of the body is printed: declarations print only by the names made
    // here, and Resolves looks the code's references up in localNames_.
    NameScope(1, Children(1, l), localNames_);
    std::vector<int32_t> in, out, locals;
    for (int32_t c : Children(1, l)) {
      int32_t id = Item(1, c).elementId;
      // Only a first kIparam ahead of everything else becomes "in", and only a first kOparam ahead
      // of the locals becomes "out". A group in any other place goes under "local", so the printed
      // order stays the order of the records.
      if (id == kIparam && in.empty() && out.empty() && locals.empty()) in.push_back(c);
      else if (id == kOparam && out.empty() && locals.empty()) out.push_back(c);
      else locals.push_back(c);
    }
    for (int32_t g : in) PrintGroup("in", g, depth);
    for (int32_t g : out) PrintGroup("out", g, depth);
    // The "local" line is also needed without any locals when the body's root has overrides, since
    // that line is where they are written.
    if (!locals.empty() || overrides_[1][size_t(l)].Any()) {
      Indent(depth);
      out_ += "local";
      Attributes(1, l, false);
      out_ += '\n';
      for (int32_t d : locals) PrintDeclaration(1, d, depth + 1, nullptr);
    }
    // Never -1 here: l is either main's root or one from functionOfDecl_, and both passed
    // IsLocalRoot, which requires code.
    int32_t code = CodeOf(l);
    Indent(depth);
    out_ += "code";
    Attributes(2, code, false);
    out_ += '\n';
    for (int32_t c : Children(2, code)) PrintCode(c, depth + 1, -1);
  }

  void PrintGroup(const char* word, int32_t g, int depth) {
    Indent(depth);
    out_ += word;
    Attributes(1, g, false);
    out_ += '\n';
    for (int32_t d : Children(1, g)) PrintDeclaration(1, d, depth + 1, nullptr);
  }

  // Tells whether the one-line list form can carry this record: a size first, then optionally an
  // index and a step in that order, then the members. Other shapes are left to the raw form. Index
  // and step must be real records named by a number literal, whereas the size may have any text.
  bool PrintableList(int t, int32_t i) const {
    auto ch = Children(t, i);
    if (ch.empty() || Item(t, ch[0]).elementId != kListSize) return false;
    size_t k = 1;
    for (int32_t part : {kListIndex, kListStep})
      if (k < ch.size() && Item(t, ch[k]).elementId == part) {
        if (Item(t, ch[k]).dataSection != kSecReal || !HasNumberName(Item(t, ch[k]))) return false;
        ++k;
      }
    // Catches a second size, index or step, or one out of order: with a step ahead of the index,
    // the loop above passes over the step and the index is found here.
    for (; k < ch.size(); ++k) {
      int32_t id = Item(t, ch[k]).elementId;
      if (id == kListSize || id == kListIndex || id == kListStep) return false;
    }
    return Item(t, ch[0]).name >= 0 && size_t(Item(t, ch[0]).name) < image_.Count(kSecText);
  }

  bool HasNumberName(const ProgItem& it) const { return IsNumberLiteral(FirstBlockText(it.name)); }

  void PrintDeclaration(int t, int32_t i, int depth, const char*) {
    const ProgItem& it = Item(t, i);
    const ValueKind* type = ValueKindOfDeclaration(it.elementId, it.dataSection);
    // Uses one of three forms: a typed line with its value, a list line, or the raw record when
    // neither fits. The names must have been made by NameScope beforehand, as a declaration
    // without one falls through to the raw form.
    if (type && printedName_[t].count(i)) {
      Indent(depth);
      out_ += std::string(type->keyword) + " " + printedName_[t][i] + NameText(t, i);
      bool inRange = it.dataIndex >= 0;
      switch (type->dataSection) {
        case kSecReal:
          if (inRange && uint32_t(it.dataIndex) < image_.Count(kSecReal)) {
            double d = ReadF64(image_.At(image_.sections[kSecReal].offset + 8 * uint32_t(it.dataIndex)));
            uint64_t bits;
            // Compares bits, not values: -0.0 equals 0 but has its sign bit set, so it is printed,
            // and only a zero with all bits clear counts as the default.
            std::memcpy(&bits, &d, 8);
            if (bits != 0) out_ += " = " + NumberText(d);
          }
          break;
        case kSecBool:
          if (inRange && uint32_t(it.dataIndex) < image_.Count(kSecBool) &&
              image_.At(image_.sections[kSecBool].offset)[it.dataIndex])
            out_ += " = true";
          break;
        case kSecText:
          if (inRange && uint32_t(it.dataIndex) < image_.Count(kSecText)) {
            // The value is left out only when the text is empty in every language.
            bool empty = true;
            for (size_t b = 0; b < image_.textBlocks.size(); ++b) empty &= BlockText(b, it.dataIndex).empty();
            if (!empty) out_ += " = " + StringText(it.dataIndex);
          }
          break;
        default:
          // An index past the last media record gives no value text, like an empty record.
          if (inRange) out_ += MediaValue(type->dataSection, uint32_t(it.dataIndex));
          break;
      }
      Attributes(t, i, true);
      out_ += '\n';
      // The declaration line has no place for child records, so they follow it in raw form.
      if (it.HasChildren())
        for (int32_t c : Children(t, i)) PrintGeneric(t, c, depth + 1);
      return;
    }
    if (it.elementId == kList && printedName_[t].count(i) && PrintableList(t, i)) {
      auto ch = Children(t, i);
      Indent(depth);
      out_ += "list " + printedName_[t][i] + NameText(t, i);
      std::string size = FirstBlockText(Item(t, ch[0]).name);
      // A size that is a number is printed bare, as in "size 10"; any other text is quoted, with
      // its languages.
      out_ += " size " + (IsNumberLiteral(size) ? size : StringText(Item(t, ch[0]).name));
      size_t k = 1;
      // Follows the order that PrintableList has checked, so k stops at the first member.
      for (const char* word : {"index", "step"})
        if (k < ch.size() && Item(t, ch[k]).elementId == (std::strcmp(word, "index") == 0 ? kListIndex : kListStep)) {
          out_ += std::string(" ") + word + " " + FirstBlockText(Item(t, ch[k]).name);
          ++k;
        }
      Attributes(t, i, true);
      out_ += '\n';
      for (; k < ch.size(); ++k) PrintDeclaration(t, ch[k], depth + 1, nullptr);
      return;
    }
    PrintGeneric(t, i, depth);
  }

  // Any record as an element line with raw fields.
  void PrintGeneric(int t, int32_t i, int depth) {
    const ProgItem& it = Item(t, i);
    Indent(depth);
    // Only the element's name is printed at first. Fields that the name alone does not bring back
    // turn up as attributes after the next comparison.
    out_ += ElementClassName(it.elementId);
    Attributes(t, i, false);
    out_ += '\n';
    for (int32_t c : Children(t, i)) PrintGeneric(t, c, depth + 1);
  }

  // The declaration a name resolves to, as the assembler would look it up.
  bool Resolves(const std::string& name, int t, int32_t decl, int32_t callee) const {
    // The scopes are searched from the inside out: the called function's names, then the current
    // body's, then the globals. The first scope that has the name decides, even against us: if a
    // local and a global are both called x, "$x" means the local, and a reference to the global is
    // refused here.
    if (callee >= 0) {
      auto it = calleeNames_.find(callee);
      if (it != calleeNames_.end() && it->second.count(name)) return t == 1 && it->second.at(name) == decl;
    }
    if (localNames_.count(name)) return t == 1 && localNames_.at(name) == decl;
    if (globalNames_.count(name)) return t == 0 && globalNames_.at(name) == decl;
    return false;
  }

  // Names of another function's scope, made as its own printing makes them.
  void CalleeScope(int32_t localRoot) {
    if (!calleeNames_.count(localRoot)) NameScope(1, Children(1, localRoot), calleeNames_[localRoot]);
  }

  // callee is the LOCAL root of the function called by the parent record, or -1. It reaches only
  // the direct children of a call, so that arguments can name the called function's parameters;
  // deeper records start again from their own parent.
  void PrintCode(int32_t i, int depth, int32_t callee) {
    const ProgItem& it = Item(2, i);
    Indent(depth);
    std::string head;
    int32_t nextCallee = -1;
    // Only GLOBAL and LOCAL references can be printed by name. The index is tested against the
    // tree, because it comes from the record unchecked.
    auto refTree = it.refSection == kSecGlobal ? 0 : it.refSection == kSecLocal ? 1 : -1;
    bool refOk = refTree >= 0 && it.refIndex >= 0 && size_t(it.refIndex) < image_.trees[refTree].size();
    if (refOk && it.elementId == kFunction && refTree == 0 && functionOfDecl_.count(it.refIndex) &&
        Resolves(printedName_[0][it.refIndex], 0, it.refIndex, callee)) {
      head = "$" + printedName_[0][it.refIndex];
      nextCallee = functionOfDecl_[it.refIndex];
      CalleeScope(nextCallee);
    } else if (refOk && it.elementId == kFunction && refTree == 1 && localRootOwner_.count(it.refIndex)) {
      std::string f = printedName_[0][localRootOwner_[it.refIndex]];
      // A reference to the body record itself, as opposed to the global declaration, gets its own
      // suffix so that the two stay apart.
      head = "$" + f + ".body";
    } else if (refOk && printedName_[refTree].count(it.refIndex) &&
               Resolves(printedName_[refTree][it.refIndex], refTree, it.refIndex, callee) &&
               !(refTree == 0 && functionOfDecl_.count(it.refIndex))) {
      const ProgItem& d = Item(refTree, it.refIndex);
      std::string name = "$" + printedName_[refTree][it.refIndex];
      // The bare name is enough when the record has the same element as its declaration.
      // Otherwise, and for lists in any case, the element's name goes in front.
      head = d.elementId == it.elementId && d.elementId != kList ? name : ElementClassName(it.elementId) + " " + name;
    } else if (it.refSection == 0 && it.elementId == kNum) {
      std::string text = FirstBlockText(it.name);
      bool single = it.name >= 0 && size_t(it.name) < image_.Count(kSecText) && !image_.textBlocks.empty() &&
                    StringText(it.name) == Quote(text, CodePageOfLanguage(image_.textBlocks[0].language));
      if (it.name >= 0 && size_t(it.name) < image_.Count(kSecText))
        head = single && IsNumberLiteral(text) && !it.HasChildren() ? text : "num " + StringText(it.name);
      else
        head = "num";
    } else if (it.refSection == 0 && it.elementId == kTextConstant && it.name >= 0 && size_t(it.name) < image_.Count(kSecText)) {
      head = StringText(it.name);
    } else if (it.refSection == 0 && (it.elementId == kTrue || it.elementId == kFalse)) {
      head = it.elementId == kTrue ? "true" : "false";
    } else if (int colour = ColourOfIcon(it); it.refSection == 0 && it.elementId == kColor && colour >= 0 &&
                                              !it.HasChildren() && !declaredIcons_.count(it.icon)) {
      // Reached only for an icon of one colour that no picture declaration uses, so the palette
      // index is enough to describe it.
      head = "color " + std::to_string(colour);
    } else {
      head = ElementClassName(it.elementId);
    }
    out_ += head;
    Attributes(2, i, true);
    out_ += '\n';
    for (int32_t c : Children(2, i)) PrintCode(c, depth + 1, nextCallee);
  }

  // ---- Media.

  // The bytes of record k of a media section, or false.
  bool RecordBytes(int section, uint32_t k, const uint8_t*& bytes, size_t& size) const {
    const auto& records = image_.records[section];
    if (k >= records.size()) return false;
    // Records have no common length field; each ends where the next begins, and the last at the
    // section's end. With records at 100 and 140 in a section that ends at 200, the sizes are 40
    // and 60.
    uint32_t end = k + 1 < records.size() ? records[k + 1]
                                          : image_.sections[section].offset + image_.sections[section].size;
    bytes = image_.At(records[k]);
    size = end - records[k];
    return true;
  }

  // The palette index of a colour constant's icon when it is one colour all
  // over, else -1.
  int ColourOfIcon(const ProgItem& it) const {
    const uint8_t* bytes;
    size_t size;
    std::vector<uint8_t> pixels;
    if (it.icon < 0 || !RecordBytes(kSecPicture, uint32_t(it.icon), bytes, size) || !IconPixels(bytes, size, pixels))
      return -1;
    for (uint8_t p : pixels)
      if (p != pixels[0]) return -1;
    return pixels[0];
  }

  // " = VALUE" of a media declaration's record k (nothing for the empty
  // record): a file written into the extraction folder, or the bytes.
  std::string MediaValue(int section, uint32_t k) {
    const uint8_t* bytes;
    size_t size;
    if (!RecordBytes(section, k, bytes, size)) return "";
    std::vector<uint8_t> record(bytes, bytes + size);
    // A declaration without a value stands for the empty record, so nothing is printed.
    if (record == EmptyMediaRecord(section)) return "";
    // Each case below first decodes the record, then writes its file, and returns only when both
    // worked. If any step fails, control runs on to the base64 form at the end, which can hold any
    // record.
    if (!options_.extractDir.empty()) {
      std::vector<uint8_t> pixels;
      int32_t width = 32, height = 32;
      uint32_t icon;
      SpriteLook look;
      // The section name and the record number together keep the files of different records apart.
      std::string name = std::string(kSectionNames[section]) + std::to_string(k) + ".png";
      for (char& c : name) c = char(std::tolower(uint8_t(c)));
      if (section == kSecPicture && IconPixels(bytes, size, pixels) && Extract(name, pixels, 32, 32))
        return " = file " + QuoteFileName(name);
      if (section == kSecBackgrnd && PicturePixels(bytes, size, width, height, pixels) &&
          Extract(name, pixels, width, height))
        return " = file " + QuoteFileName(name);
      // The sheet has a column for each phase and a row for each direction: 8 phases and 4
      // directions of 32 by 32 pixels make an image of 256 by 128. The counts are printed too, as
      // the image alone does not tell where to cut it.
      if (section == kSecSprite && SpriteSheet(bytes, size, look, pixels) &&
          Extract(name, pixels, look.width * int32_t(look.phases), look.height * int32_t(look.directions)))
        return " = sprite " + std::to_string(look.phases) + " " + std::to_string(look.directions) + " " +
               std::to_string(look.restPhases) + " " + std::to_string(look.delay) + " " +
               std::to_string(int32_t(look.level)) + " " + NumberText(look.steps) + " file " + QuoteFileName(name);
      if (section == kSecSound) {
        std::string wav = std::string("sound") + std::to_string(k) + ".wav";
        std::vector<uint8_t> file = WavFileOf(Sound::CopyOfRecord(bytes));
        if (WriteExtracted(wav, file)) return " = file " + QuoteFileName(wav);
      }
      if (section == kSecMusic && size >= 4) {
        std::string mid = std::string("music") + std::to_string(k) + (std::memcmp(bytes + 4, "RIFF", 4) == 0 ? ".rmi" : ".mid");
        std::vector<uint8_t> file(bytes + 4, bytes + size);
        // The MIDI data must fill the record to its last byte. Anything behind it would be missing
        // from the file, so such a record is printed as bytes.
        if (MidiFileLength(file.data(), file.size()) == file.size() && WriteExtracted(mid, file))
          return " = file " + QuoteFileName(mid);
      }
      // A map with the same icon in all cells is described by its size and that icon, provided
      // that a named global picture has the icon record and its name can be used.
      if (section == kSecMap && UniformMap(bytes, size, width, height, icon) && iconDecls_.count(icon) &&
          Resolves(printedName_[0][iconDecls_[icon]], 0, iconDecls_[icon], -1))
        return " = map " + std::to_string(width) + " " + std::to_string(height) + " fill $" +
               printedName_[0][iconDecls_[icon]];
    }
    return " = bytes \"" + EncodeBase64(record) + "\"";
  }

  bool Extract(const std::string& name, const std::vector<uint8_t>& pixels, int32_t width, int32_t height) {
    std::vector<uint8_t> png;
    // Nothing is written when the encoding fails; either failure makes the caller fall back to the
    // bytes.
    return EncodeIndexedPng(pixels.data(), width, height, true, png) && WriteExtracted(name, png);
  }

  bool WriteExtracted(const std::string& name, const std::vector<uint8_t>& bytes) {
    // The message is dropped on purpose: a file that cannot be written does not end the
    // disassembly, as the record can still be printed as bytes.
    std::string error;
    return PlatformReplaceFile(options_.extractDir + "/" + name,
                               std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), false, error);
  }

  // A path in the text's own UTF-8.
  std::string QuoteFileName(const std::string& name) const {
    std::string out = "\"";
    for (char c : options_.extractDir + "/" + name) {
      // Only the quote and the backslash are escaped; the code page conversion of Quote would be
      // wrong for a path.
      if (c == '"' || c == '\\') out += '\\';
      out += c;
    }
    return out + "\"";
  }

  const ProgramImage& image_;
  const DisassemblyOptions& options_;
  // The global declaration of each icon record, for maps filled with one.
  std::map<uint32_t, int32_t> iconDecls_;
  // Icon records of declarations: no colour constant has one of its own.
  std::set<int32_t> declaredIcons_;
  // Runs parallel to the trees: entry i holds the subtree size and the parent of record i.
  std::vector<ItemInfo> info_[3];
  std::vector<int32_t> roots_[3];
  std::map<int32_t, size_t> localOrdinal_;  // LOCAL root -> its place among the roots
  std::map<int32_t, std::string> nameText_[2];  // " text ..." of declarations whose name is a label
  // One entry for each record, sized once in the constructor, so indexing needs no test.
  std::vector<Overrides> overrides_[3];
  std::string out_;
  // From record index to printed name, for GLOBAL and LOCAL. The scope maps below go the other
  // way, from a name to its record.
  std::map<int32_t, std::string> printedName_[2];
  std::map<std::string, int32_t> globalNames_, localNames_;
  std::map<int32_t, std::map<std::string, int32_t>> calleeNames_;
  // A function's global declaration to its LOCAL root, and back.
  std::map<int32_t, int32_t> functionOfDecl_, localRootOwner_;
  std::map<std::string, int32_t> names_;
  int32_t mainLocal_ = -1;
  int32_t currentLocal_ = -1;
  int functionDepth_ = 1;
};

}  // namespace

bool DisassembleProgram(const std::vector<uint8_t>& file, const DisassemblyOptions& options, std::string& text,
                        std::string& error) {
  ProgramImage image;
  ProgramError perr;
  // Opening the image is the one step whose failure is reported to the caller.
  if (!OpenProgramImage(file.data(), file.size(), image, perr)) {
    error = perr.message;
    return false;
  }
  BuildStandardPalette();
  Disassembler d(image, options);
  // Prints, assembles the text again and compares, until no field differs, the text does not
  // assemble or the trees cannot be matched. Since an override need not settle its field, the
  // number of rounds is limited.
  for (int round = 0; round < 16; ++round) {
    text = d.Print();
    std::vector<uint8_t> again;
    std::string asmError;
    // The name given has no slash, which leaves the assembler's base directory empty.
    if (!AssembleProgram(text, "(disassembly)", again, asmError)) break;
    ProgramImage image2;
    if (!OpenProgramImage(again.data(), again.size(), image2, perr) || !d.AddOverrides(image2)) break;
  }
  // However the loop ended, text holds the last print.
  return true;
}

}  // namespace tobik
