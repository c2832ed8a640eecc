// What each sprite variable holds besides its look: where the sprite is,
// which way it faces and walks, which phase it shows. The variable table
// of sprites is a table of these; reading a variable gives its look,
// assigning one changes only the look.
#pragma once
#include <cstdint>

#include "graphics/sprite.h"

namespace tobik {

struct SpriteState {
  Sprite look;
  uint8_t visible = 0;
  uint8_t moving = 0;     // a move is in progress
  uint8_t queued = 0;     // queued for drawing in this redraw
  uint8_t animating = 0;  // among the standing sprites that animate
  int32_t pixelX = 0, pixelY = 0;  // position x 32, nearest
  int32_t phaseCountdown = 0;      // ticks until the next phase
  int32_t stepsLeft = 0;           // of the current move; -1 when not moving
  int32_t phase = 0;
  int32_t direction = 0;
  double targetX = 0, targetY = 0;  // squares
  double currentX = 0, currentY = 0;
  double stepX = 0, stepY = 0;  // squares per step of the current move
  double angle = 0;             // radians, direction x 2 pi / directions
  int32_t pendingPhase = -1;    // to show next, -1 for none
  uint8_t indicatorShown = 0;
  double indicatorValue = -1;  // -1 when hidden

  SpriteState() = default;
  // A new state with this look.
  SpriteState(const Sprite& s) : look(s) {}  // NOLINT: a look stands for a new state of it
  // A look given to the variable: its state stays.
  SpriteState& operator=(const Sprite& s) {
    look = s;
    return *this;
  }
  operator const Sprite&() const { return look; }  // NOLINT: reading the variable gives its look
};

}  // namespace tobik
