/*
 * Gives each parsed node its place in the three element trees and fills the writer's tables with
 * the records and data the nodes point to. The first pass numbers the nodes of all trees and sets
 * their tree flags; the second turns names, references and data into table indexes and appends the
 * finished records. Results are stored in the nodes too, since later nodes read the indexes of
 * earlier ones. The writer's trees must be empty at the start, because numbering begins at 0.
 */
#include "base/codepage.h"
#include "engine/element_names.h"
#include "tools/media_records.h"
#include "tools/program_writer.h"
#include "tools/text_nodes.h"

namespace tobik {

namespace {

class Layout {
 public:
  Layout(ParsedProgram& program, ProgramWriter& writer, TextFailure& failure)
      : program_(program), writer_(writer), failure_(failure) {
    // InternText takes the number and order of the blocks from the writer, so the languages must
    // be there before a text is interned.
    writer_.scrambled = program.scrambled;
    writer_.blockLanguages = program.blockLanguages;
  }

  // Numbers in preorder: a root with children A and C, where A holds B, gives root 0, A 1, B 2, C
  // 3. `order` keeps growing over the roots of a section, so indexes run on from one root to the
  // next.
  static void Flatten(Node& node, int section, std::vector<Node*>& order) {
    node.index = int32_t(order.size());
    node.section = section;
    order.push_back(&node);
    for (auto& c : node.children) Flatten(*c, section, order);
  }

  // The tree is stored only as flags on records in preorder. Of three siblings the first two get
  // kFlagHasNext and the last does not; the roots of a section count as siblings as well.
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
    // One entry per block; a block without a variant stays empty. A variant's language must be
    // among blockLanguages, as the search below ends only on a match.
    std::vector<std::string> blocks(writer_.blockLanguages.size());
    for (const auto& [lang, value] : s.variants) {
      size_t b = 0;
      if (lang != kFirstBlock)
        while (writer_.blockLanguages[b] != lang) ++b;
      uint32_t cp = CodePageOfLanguage(writer_.blockLanguages[b]);
      std::string bytes;
      for (const Piece& piece : value) {
        if (piece.raw) {
          // Raw bytes skip the conversion and reach the file as written, whatever the code page.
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
    // The key is the converted bytes of all blocks, so two names that differ in just one language
    // keep separate records. A text that is not shared is left out of the index, so no later name
    // can land on a variable's record.
    auto it = textIndex_.find(blocks);
    if (shared && it != textIndex_.end()) return it->second;
    int32_t k = int32_t(writer_.texts.size());
    writer_.texts.push_back(blocks);
    if (shared && it == textIndex_.end()) textIndex_[blocks] = k;
    return k;
  }

  // Elements with the same class name share one import, placed in order of first use.
  int32_t ImportIndex(int32_t element) {
    std::string name = ElementClassName(element);
    auto it = importIndex_.find(name);
    if (it != importIndex_.end()) return it->second;
    int32_t k = int32_t(writer_.imports.size());
    writer_.imports.push_back(name);
    importIndex_[name] = k;
    return k;
  }

  // Needs every tree numbered, since it copies the indexes of other nodes. Derived values come
  // first and the explicitly written ones replace them at the end.
  bool ResolveFields(Node& n) {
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
        // An index written by hand points to an existing place, so no record is added for it.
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
        // The icon's dataIndex must be final here, so the icon has to be resolved before the map
        // that uses it.
        if (n.mapIcon) n.media = MapRecord(n.mapWidth, n.mapHeight, uint32_t(n.mapIcon->item.dataIndex), 0);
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
    // Palette index 0 is a colour too; only a negative value means none. The icon joins the same
    // table as the media records, so it takes up an index there.
    if (n.colorIndex >= 0) {
      // A colour constant's own icon, filled with its colour.
      std::vector<uint8_t> pixels(32 * 32, uint8_t(n.colorIndex));
      auto& icons = writer_.media[0];
      it.icon = int32_t(icons.size());
      icons.push_back(IconRecord(pixels.data()));
    }
    if (n.icon) it.icon = *n.icon;
    if (n.nameIndex) it.name = *n.nameIndex;
    return true;
  }

  bool Run() {
    // GLOBAL: declarations as written, main's declaration last. LOCAL and
    // PROGRAM: main first, then the functions as declared.
    std::vector<Function*> all{program_.main.get()};
    for (auto& f : program_.functionOrder) all.push_back(f.get());
    std::vector<Node*> roots[3];
    for (auto& r : program_.globalRoots) roots[0].push_back(r.get());
    roots[0].push_back(program_.main->ownedDecl.get());
    for (Function* f : all) {
      roots[1].push_back(f->localRoot.get());
      roots[2].push_back(f->codeRoot.get());
    }
    std::vector<Node*> order[3];
    for (int s = 0; s < 3; ++s) {
      for (Node* r : roots[s]) Flatten(*r, kSecGlobal + s, order[s]);
      DeriveFlags(roots[s]);
    }
    // Starts only after all three trees are numbered: a record in GLOBAL may need the index of a
    // root in LOCAL or PROGRAM. Records are appended in numbering order, so each lands at its
    // node's index.
    for (int s = 0; s < 3; ++s)
      for (Node* n : order[s]) {
        if (!ResolveFields(*n)) return false;
        writer_.trees[s].push_back(n->item);
      }
    return true;
  }

 private:
  // Keeps the first failure; a later one does not replace it.
  bool Fail(int line, int col, std::string what) {
    if (failure_.what.empty()) failure_ = {line, col, std::move(what)};
    return false;
  }

  ParsedProgram& program_;
  ProgramWriter& writer_;
  TextFailure& failure_;
  std::map<std::vector<std::string>, int32_t> textIndex_;
  std::map<std::string, int32_t> importIndex_;
};

}  // namespace

bool LayOutProgram(ParsedProgram& program, ProgramWriter& writer, TextFailure& failure) {
  return Layout(program, writer, failure).Run();
}

}  // namespace tobik
