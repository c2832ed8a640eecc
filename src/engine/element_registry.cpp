/*
 * Finds the row that describes an element from its id and value kind. Registration stores a
 * pointer to each row in a table per kind, indexed by id, and aborts the process on a negative id
 * or a second row for the same pair. The lookups read those tables and give null where a slot is
 * empty or out of range. A separate list names executors for listings.
 */
#include "engine/element_registry.h"

#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <vector>

namespace tobik {

namespace {

std::vector<const ElementRow*> rowsByKind[kKindCount];

// A fault of the element tables themselves, found at start-up: no program
// could run right with it.
[[noreturn]] void DuplicateOrBadRow(const ElementRow& row, const ElementRow* first) {
  if (first)
    std::fprintf(stderr, "tobik: element %d of kind %d has two rows (\"%s\" and \"%s\")\n", int(row.id),
                 int(row.kind), first->meaning, row.meaning);
  else
    std::fprintf(stderr, "tobik: element row with id %d\n", int(row.id));
  std::abort();
}

}  // namespace

void RegisterElements(std::span<const ElementRow> rows) {
  for (const ElementRow& row : rows) {
    auto& table = rowsByKind[int(row.kind)];
    if (row.id < 0) DuplicateOrBadRow(row, nullptr);
    // Grows only as far as the id needs: id 5 in an empty table makes six slots, the unused ones
    // null.
    if (table.size() <= size_t(row.id)) table.resize(size_t(row.id) + 1, nullptr);
    // Taken after the resize, which may move the entries and leave an earlier reference dangling.
    const ElementRow*& slot = table[size_t(row.id)];
    // Two rows for one element and kind: the second would silently win.
    if (slot && slot != &row) DuplicateOrBadRow(row, slot);
    slot = &row;
  }
}

const ElementRow* FindElement(int32_t id, Kind kind) {
  const auto& table = rowsByKind[int(kind)];
  return id >= 0 && size_t(id) < table.size() ? table[size_t(id)] : nullptr;
}

std::vector<const ElementRow*> ElementRowsOf(int32_t id) {
  std::vector<const ElementRow*> rows;
  for (int k = 0; k < kKindCount; ++k)
    if (const ElementRow* row = FindElement(id, Kind(k))) rows.push_back(row);
  return rows;
}

std::vector<int32_t> RegisteredElementIds() {
  size_t most = 0;
  for (const auto& table : rowsByKind) most = std::max(most, table.size());
  std::vector<int32_t> ids;
  // Walks ids outside and kinds inside, so the result is ascending and the break lists an element
  // once however many kinds it has.
  for (size_t id = 0; id < most; ++id)
    for (const auto& table : rowsByKind)
      if (id < table.size() && table[id]) {
        ids.push_back(int32_t(id));
        break;
      }
  return ids;
}

const ElementRow* FindElementByExecutor(AnyFn fn) {
  for (const auto& table : rowsByKind)
    for (const ElementRow* row : table)
      if (row && (row->fn == fn || row->oneFn == fn)) return row;
  return nullptr;
}

namespace {
std::vector<std::pair<AnyFn, const char*>> executorNames;
}  // namespace

void NameExecutor(AnyFn fn, const char* name) {
  // The first name given stays, so naming the same executor repeatedly adds no entries. Only the
  // pointer is stored: the text must outlive the list.
  if (!ExecutorName(fn)) executorNames.push_back({fn, name});
}

const char* ExecutorName(AnyFn fn) {
  for (const auto& [f, n] : executorNames)
    if (f == fn) return n;
  return nullptr;
}


}  // namespace tobik
