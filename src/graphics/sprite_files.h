// Sprites in the program's data files: a "TSPR" header with the sprite's
// parameters, a colour table and the pixels of every picture, compressed
// as one stream.
#pragma once
#include <cstdint>
#include <vector>

#include "base/byte_source.h"
#include "graphics/sprite.h"

namespace tobik {

constexpr int kSpriteFileHeader = 40;

// The sprite at the start of the source; `end` becomes the offset after
// its pixels. Counts and sizes are checked against the bytes that are
// there before anything is made.
bool ReadSprite(ByteSource& source, Sprite& sprite, int64_t& end);
// The file of a sprite: 224 colours, compressed; empty when its pixels do
// not fit one stream.
std::vector<uint8_t> SpriteFileOf(const Sprite& sprite);

// From the input file: false leaves the position and sets the error flag.
bool ReadSpriteFile(Sprite& sprite);
void WriteSpriteFile(const Sprite& sprite);

}  // namespace tobik
