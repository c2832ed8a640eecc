// The sprite elements of the graphics module: sprite files. Variables,
// calls and comparison come with the value kind's table.
#include "engine/element_ids.h"
#include "engine/element_registry.h"
#include "engine/value_kind_table.h"
#include "graphics/sprite_files.h"

namespace tobik {

namespace {

// A sprite that cannot be read leaves what the variable held.
void ExecReadSprite(Sprite& out) {
  Sprite s;
  if (ReadSpriteFile(s)) out = s;
}

void ExecWriteSprite() {
  Sprite s;
  RunValue(s);
  WriteSpriteFile(s);
}

constexpr Operand kSpriteOperand[] = {{Kind::Sprite}};

const ElementRow kSpriteElements[] = {
    {.id = kSpriteFile, .kind = Kind::Sprite, .shape = Shape::Plain, .fn = AsAny(ExecReadSprite),
     .meaning = "a sprite read from the input file"},
    {.id = kSpriteFile, .kind = Kind::Command, .shape = Shape::Operand, .fn = AsAny(ExecWriteSprite),
     .operands = kSpriteOperand, .meaning = "write the sprite to the output file as a sprite file"},
};

}  // namespace

void RegisterSpriteElements() { RegisterElements(kSpriteElements); }

}  // namespace tobik
