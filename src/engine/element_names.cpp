// Names of elements in program texts, from the one list of elements; the
// disassembler and listings print them too.
#include "engine/element_names.h"

#include "engine/element_ids.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <cstring>
#include <unordered_map>

namespace tobik {

namespace {

const NamedElement kElementNames[] = {
#define TOBIK_ELEMENT_NAME(constant, id, name) {id, name},
    TOBIK_ELEMENTS(TOBIK_ELEMENT_NAME)
#undef TOBIK_ELEMENT_NAME
};

// Lookups by id and by name, made once: programs name an element at
// every line and disassemblies at every record.
const std::unordered_map<int32_t, const char*>& NamesById() {
  static const std::unordered_map<int32_t, const char*> byId = [] {
    std::unordered_map<int32_t, const char*> m;
    for (const NamedElement& e : kElementNames) m.emplace(e.id, e.name);
    return m;
  }();
  return byId;
}

const std::unordered_map<std::string_view, int32_t>& IdsByName() {
  static const std::unordered_map<std::string_view, int32_t> byName = [] {
    std::unordered_map<std::string_view, int32_t> m;
    for (const NamedElement& e : kElementNames)
      if (e.name) m.emplace(e.name, e.id);
    return m;
  }();
  return byName;
}

}  // namespace

std::span<const NamedElement> ElementList() { return kElementNames; }

const char* ElementNameOf(int32_t id) {
  // The list is kept in id order: searched in place, which costs a
  // program text's start nothing. The table above serves a list that is not.
  static const bool inOrder = std::is_sorted(std::begin(kElementNames), std::end(kElementNames),
                                             [](const NamedElement& a, const NamedElement& b) { return a.id < b.id; });
  if (inOrder) {
    auto it = std::lower_bound(std::begin(kElementNames), std::end(kElementNames), id,
                               [](const NamedElement& e, int32_t v) { return e.id < v; });
    return it != std::end(kElementNames) && it->id == id ? it->name : nullptr;
  }
  auto it = NamesById().find(id);
  return it == NamesById().end() ? nullptr : it->second;
}

bool ElementIdOf(std::string_view name, int32_t& id) {
  if (auto it = IdsByName().find(name); it != IdsByName().end()) {
    id = it->second;
    return true;
  }
  // eN with N any 32-bit signed value.
  bool negative = name.size() >= 3 && name[1] == '-';
  size_t first = negative ? 2 : 1;
  if (name.size() > first && name[0] == 'e' && name.size() <= first + 10) {
    int64_t v = 0;
    for (size_t i = first; i < name.size(); ++i) {
      if (name[i] < '0' || name[i] > '9') return false;
      v = v * 10 + (name[i] - '0');
    }
    if (negative) v = -v;
    if (v > INT32_MAX || v < INT32_MIN) return false;
    id = int32_t(v);
    return true;
  }
  return false;
}

std::string ElementClassName(int32_t id) {
  const char* n = ElementNameOf(id);
  return n ? std::string(n) : "e" + std::to_string(id);
}

}  // namespace tobik
