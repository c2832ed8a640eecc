#include "engine/element_registry.h"

#include <vector>

namespace tobik {

namespace {

std::vector<const ElementRow*> rowsByKind[kKindCount];

}  // namespace

void RegisterElements(std::span<const ElementRow> rows) {
  for (const ElementRow& row : rows) {
    auto& table = rowsByKind[int(row.kind)];
    if (table.size() <= size_t(row.id)) table.resize(size_t(row.id) + 1, nullptr);
    table[size_t(row.id)] = &row;
  }
}

const ElementRow* FindElement(int32_t id, Kind kind) {
  const auto& table = rowsByKind[int(kind)];
  return id >= 0 && size_t(id) < table.size() ? table[size_t(id)] : nullptr;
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
  if (!ExecutorName(fn)) executorNames.push_back({fn, name});
}

const char* ExecutorName(AnyFn fn) {
  for (const auto& [f, n] : executorNames)
    if (f == fn) return n;
  return nullptr;
}


}  // namespace tobik
