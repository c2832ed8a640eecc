/*
 * Translates between value kinds, variable elements, data sections and text keywords through one
 * constant table. Lookups by element or keyword scan it and give Command or null when nothing
 * matches, while lookups by kind index it directly. Returned row pointers lead into that table and
 * stay valid for the whole run.
 */
#include "engine/value_kinds.h"

#include "engine/element_ids.h"
#include "program/prog_item.h"

namespace tobik {

const ValueKind kValueKinds[kKindCount - 1] = {
    {Kind::Number, kReal, kSecReal, "number"},        {Kind::Logical, kLogicalVariable, kSecBool, "logical"},
    {Kind::Text, kTextVariable, kSecText, "text"},    {Kind::Icon, kPicture, kSecPicture, "icon"},
    {Kind::Map, kMap, kSecMap, "map"},                {Kind::Picture, kBackground, kSecBackgrnd, "picture"},
    {Kind::Sprite, kSprite, kSecSprite, "sprite"},    {Kind::Sound, kSoundVariable, kSecSound, "sound"},
    {Kind::Music, kMusicVariable, kSecMusic, "music"},
};

Kind KindOfVariable(int32_t element) {
  for (const ValueKind& v : kValueKinds)
    if (v.variable == element) return v.kind;
  return Kind::Command;
}

// Command has no row, so it is answered first and the other kinds index one lower: Sprite is 7 and
// uses row 6.
int32_t VariableElementOf(Kind kind) { return kind == Kind::Command ? 0 : kValueKinds[int(kind) - 1].variable; }

const char* KindName(Kind kind) { return kind == Kind::Command ? "command" : kValueKinds[int(kind) - 1].keyword; }

const ValueKind* ValueKindOfKeyword(std::string_view keyword) {
  for (const ValueKind& v : kValueKinds)
    if (keyword == v.keyword) return &v;
  return nullptr;
}

const ValueKind* ValueKindOfDeclaration(int32_t element, int dataSection) {
  for (const ValueKind& v : kValueKinds)
    if (v.variable == element && v.dataSection == dataSection) return &v;
  return nullptr;
}

}  // namespace tobik
