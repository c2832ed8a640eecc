// The four forms in which an item reads or assigns a variable of a value
// table: global, an element of a global list, local (counted from the end
// of the table), an element of a local list.
#pragma once
#include <cstdint>

#include "engine/exec_item.h"
#include "engine/value_tables.h"

namespace tobik {

enum class Form : uint8_t { Global, GlobalList, Local, LocalList };
constexpr int kFormCount = 4;

// The table entry an item addresses. With `advance` the list moves on at
// once (a read); otherwise `list` is left for the caller to advance after
// storing (an assignment). Entries outside the table (only a malformed
// program can address them) come back as -1.
template <Form F, class Table>
inline int32_t EntryOf(const ExecItem* s, Table& table, bool advance, ListRecord*& list) {
  int32_t i;
  list = nullptr;
  if constexpr (F == Form::Global) {
    i = s->param;
  } else if constexpr (F == Form::GlobalList) {
    ListRecord& r = Values.lists[s->data];
    i = s->param + (advance ? UseListIndex(r) : r.index);
    list = &r;
  } else if constexpr (F == Form::Local) {
    i = table.Count() - s->param;
  } else {
    int32_t l = Values.lists.Count() - s->data;
    if (l < 0 || l >= Values.lists.Count()) return -1;
    ListRecord& r = Values.lists[l];
    i = table.Count() + (advance ? UseListIndex(r) : r.index) - s->param;
    list = &r;
  }
  return i >= 0 && i < table.Count() ? i : -1;
}

// The executors of one kind in the four forms, indexed by Form.
struct AccessFns {
  AnyFn read[kFormCount];
  AnyFn assign[kFormCount];
};
extern const AccessFns kNumberAccess;

}  // namespace tobik
