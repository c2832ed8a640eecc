// The value kinds: what compile operations produce, and the declarations
// of each kind (variable element, section of the initial value, keyword of
// the text form). ORDER Kind: kValueKinds.
#pragma once
#include <cstdint>
#include <string_view>

namespace tobik {

enum class Kind : uint8_t { Command, Number, Logical, Text, Icon, Map, Picture, Sprite, Sound, Music };
constexpr int kKindCount = 10;

struct ValueKind {
  Kind kind;
  int32_t variable;  // the element of its variables
  int dataSection;   // the section of a declaration's initial value
  const char* keyword;
};
// Every kind but Command, in Kind order.
extern const ValueKind kValueKinds[kKindCount - 1];

// The kind of a variable element, Command for other elements.
Kind KindOfVariable(int32_t element);
int32_t VariableElementOf(Kind kind);
const char* KindName(Kind kind);
// The kind a text-form keyword declares, or null.
const ValueKind* ValueKindOfKeyword(std::string_view keyword);
// The kind of a declaration record (its element and data section), or null.
const ValueKind* ValueKindOfDeclaration(int32_t element, int dataSection);

}  // namespace tobik
