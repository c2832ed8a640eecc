#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace tobik {

const char* ElementNameOf(int32_t id);  // nullptr when the element has no name
// A name, or eN for element N.
bool ElementIdOf(std::string_view name, int32_t& id);
// The name, or eN.
std::string ElementClassName(int32_t id);

}  // namespace tobik
