#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace tobik {

struct NamedElement {
  int32_t id;
  const char* name;  // nullptr for elements written eN
};
// Every element of the one list, in its order.
std::span<const NamedElement> ElementList();

const char* ElementNameOf(int32_t id);  // nullptr when the element has no name
// A name, or eN for element N.
bool ElementIdOf(std::string_view name, int32_t& id);
// The name, or eN.
std::string ElementClassName(int32_t id);

}  // namespace tobik
