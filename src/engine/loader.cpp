#include "engine/loader.h"
#include "engine/element_ids.h"

#include <cmath>

#include "engine/calls.h"
#include "engine/compiler.h"
#include "engine/kind_ops.h"
#include "engine/number_constant.h"
#include "engine/operands.h"
#include "engine/value_tables.h"
#include "engine/variables.h"

namespace tobik {

TextCursors ProgramTextCursors;

namespace {
SectionLoader sectionLoaders[kSectionCount] = {};
}  // namespace

void SetSectionLoader(int section, SectionLoader load) {
  if (section >= 0 && section < kSectionCount) sectionLoaders[section] = load;
}
ValueTables Values;

void UnloadProgram() {
  for (int k = 0; k < kKindCount; ++k)
    if (KindOpsOf(Kind(k)).clear) KindOpsOf(Kind(k)).clear();
  Values.lists.Clear();
}

namespace {

double InitialNumber(int32_t dataIndex) {
  return dataIndex >= 0 && dataIndex < Values.numbers.Count() ? Values.numbers[dataIndex] : 0;
}

// Size of a list: the first list-size element, read like a number constant.
int32_t ListSize(const std::vector<ProgItem>& tree, const std::vector<ItemInfo>& info, int32_t list) {
  int32_t end = list + info[size_t(list)].subtreeSize;
  for (int32_t d = list + 1; d < end; ++d) {
    if (tree[size_t(d)].elementId != kListSize) continue;
    double v;
    if (!NumberConstantValue(tree, info, d, v) || !(v >= 1)) v = 1;
    if (v > 2147483647.0) v = 2147483647.0;
    int64_t size = int64_t(v + 0.5);
    return int32_t(size > kMaxListSize ? kMaxListSize : size);
  }
  return 1;
}

// Lists of one tree: a record each; the variables of global lists get their
// entries here, those of local lists at each call.
void LoadLists(int section) {
  const auto& tree = Program.Tree(section);
  auto& info = Program.Info(section);
  int32_t n = int32_t(tree.size());
  for (int32_t i = 0; i < n; ++i) {
    const ProgItem& item = tree[size_t(i)];
    if (item.IsOff()) {
      i += info[size_t(i)].subtreeSize - 1;
      continue;
    }
    if (item.elementId != kList) continue;
    ListRecord record;
    record.size = ListSize(tree, info, i);
    int32_t list = Values.lists.Count();
    int32_t end = i + info[size_t(i)].subtreeSize;
    for (int32_t d = i; d < end; ++d) {
      info[size_t(d)].list = list;
      const ProgItem& v = tree[size_t(d)];
      if (v.elementId == kListIndex)
        record.index = WrapListIndex(int64_t(std::round(InitialNumber(v.dataIndex))), record.size);
      else if (v.elementId == kListStep)
        record.increment = RoundToInt32(InitialNumber(v.dataIndex));
      Kind kind = KindOfVariable(v.elementId);
      if (section == kSecGlobal && kind != Kind::Command && record.size >= 2) {
        info[size_t(d)].dataIndex = TableCount(kind);
        if (KindOpsOf(kind).appendCopies) KindOpsOf(kind).appendCopies(v.dataIndex, record.size);
      }
    }
    Values.lists.Append(record);
  }
}

// Slots of the local variables, counted per kind from the top of each
// function's frame, and the ordinals of its lists likewise.
void LoadLocalSlots() {
  const auto& tree = Program.Tree(kSecLocal);
  auto& info = Program.Info(kSecLocal);
  for (int32_t root = 0; root < int32_t(tree.size()); root += info[size_t(root)].subtreeSize) {
    int32_t counters[kKindCount] = {};
    int32_t ordinal = 0;
    int32_t end = root + info[size_t(root)].subtreeSize;
    for (int32_t d = end - 1; d >= root; --d) {
      const ProgItem& item = tree[size_t(d)];
      ItemInfo& in = info[size_t(d)];
      Kind kind = KindOfVariable(item.elementId);
      if (kind != Kind::Command && item.dataIndex >= 0) {
        int32_t size = in.list >= 0 ? Values.lists[in.list].size : 1;
        counters[int(kind)] += size;
        in.localSlot = counters[int(kind)];
      }
      if (item.elementId == kList) in.listOrdinal = ++ordinal;
    }
    for (int32_t d = root; d < end; ++d) {
      if (tree[size_t(d)].elementId != kList) continue;
      int32_t listEnd = d + info[size_t(d)].subtreeSize;
      for (int32_t k = d + 1; k < listEnd; ++k) info[size_t(k)].listOrdinal = info[size_t(d)].listOrdinal;
    }
  }
}

// Items below a sprite declaration stand for that sprite.
void LoadSpriteSubtrees(int section) {
  const auto& tree = Program.Tree(section);
  auto& info = Program.Info(section);
  for (int32_t s = 0; s < int32_t(tree.size()); ++s) {
    if (tree[size_t(s)].elementId != kSprite || !tree[size_t(s)].HasChildren()) continue;
    int32_t end = s + info[size_t(s)].subtreeSize;
    for (int32_t d = s + 1; d < end; ++d) {
      info[size_t(d)].dataIndex = info[size_t(s)].dataIndex;
      info[size_t(d)].list = info[size_t(s)].list;
      info[size_t(d)].localSlot = info[size_t(s)].localSlot;
      info[size_t(d)].listOrdinal = info[size_t(s)].listOrdinal;
    }
  }
}

}  // namespace

void LoadProgram() {
  UnloadProgram();
  const ProgramImage& image = Program.image;
  // 1. Numbers.
  const uint8_t* p = image.At(image.sections[kSecReal].offset);
  for (uint32_t i = 0; i < image.Count(kSecReal); ++i) Values.numbers.Append(ReadF64(p + 8 * i));
  // 2. Texts in the current language, each remembering its number.
  ResetTextCursors(image, ProgramTextCursors);
  for (uint32_t k = 0; k < image.Count(kSecText); ++k) Values.texts.Append(ReadNextText(image, ProgramTextCursors));
  // 3. Logical values.
  p = image.At(image.sections[kSecBool].offset);
  for (uint32_t i = 0; i < image.Count(kSecBool); ++i) Values.logicals.Append(p[i] != 0);
  // 4.-9. Icons, maps, pictures, sprites, sounds and music, by the modules
  // of their value types.
  for (int section = kSecPicture; section <= kSecMusic; ++section)
    if (sectionLoaders[section]) sectionLoaders[section](image);
  // 10. GLOBAL: working table, lists with their entries, sprites.
  BuildItemInfo(image.Tree(kSecGlobal), Program.Info(kSecGlobal));
  LoadLists(kSecGlobal);
  LoadSpriteSubtrees(kSecGlobal);
  // 11. LOCAL: working table, list records, slots and ordinals, sprites.
  BuildItemInfo(image.Tree(kSecLocal), Program.Info(kSecLocal));
  LoadLists(kSecLocal);
  LoadLocalSlots();
  LoadSpriteSubtrees(kSecLocal);
  // 12. PROGRAM: the working table alone.
  BuildItemInfo(image.Tree(kSecProgram), Program.Info(kSecProgram));
}

}  // namespace tobik
