// Sprites on the playing field: moving toward their targets one step per
// phase, animating while they stand, shown and hidden, and the queue in
// which a redraw draws them. Sprites are addressed by their entry in the
// sprite variable table.
#pragma once
#include <cstdint>
#include <vector>

#include "engine/value_kind_table.h"
#include "graphics/sprite_state.h"

namespace tobik {

using SpriteTable = ValueKindTable<Sprite, Kind::Sprite, SpriteState>;
inline SpriteState& SpriteAt(int32_t i) { return SpriteTable::values[i]; }
inline int32_t SpriteCount() { return SpriteTable::values.Count(); }

// The lists of the tick step and the draw queue of one redraw (parallel:
// level descending, then current y ascending).
struct SpriteLists {
  std::vector<int32_t> moving, animating, visible;
  std::vector<int32_t> queueLevel, queueIndex;
  std::vector<double> queueY;
};
extern SpriteLists Sprites;

void MoveSprite(int32_t i, double x, double y);
void SetSpriteDirection(int32_t i, double angle);
void SetSpriteVisible(int32_t i, bool visible);
void SetSpriteLook(int32_t i, const Sprite& look);
void SetSpritePhase(int32_t i, int32_t phase);
void SetSpriteIndicator(int32_t i, double value);
// The phase the sprite shows next (element 636).
int32_t NextPhaseOf(int32_t i);

// The squares under the sprite's picture are composed again.
void MarkSpriteDirty(int32_t i);
void QueueSpriteForDrawing(int32_t i);
// The sprite's picture rectangle in field pixels: left, bottom, and its
// size (the first picture's).
void SpriteRect(int32_t i, int32_t& left, int32_t& bottom, int32_t& width, int32_t& height);

// The sprite part of every tick, then the redraw countdown.
void SpriteTick();
// Sprite 0 or 1: waits tick by tick while it moves.
void WaitForSprite(int32_t i);
// Every sprite moved by dx, dy squares (elements 570, 571).
void ShiftSprites(double dx, double dy);

// The start of a program: the lists from the loaded sprites (sprite 0
// visible).
void ResetSprites();
// Entries from `count` on are gone (a call returned): out of every list.
void ForgetSpritesFrom(int32_t count);

}  // namespace tobik
