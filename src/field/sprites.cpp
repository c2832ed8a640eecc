/*
 * Moves, turns, animates and hides sprites, keeping their states in step with index lists of the
 * moving, animating and visible ones and with a draw queue. MoveSprite sets a target and a
 * distance per step; SpriteTick then counts each sprite down, advances its place and phase and
 * queues the moving ones. Positions are in squares, with a rounded pixel position beside them at
 * 32 pixels a square. SpriteTick marks the old squares dirty before it moves a sprite, since
 * afterwards the old place is no longer known.
 */
#include "field/sprites.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/exec_item.h"
#include "engine/main_loop.h"
#include "field/field_state.h"

namespace tobik {

SpriteLists Sprites;

namespace {

constexpr double kTurn = 2 * std::numbers::pi;

int32_t Nearest(double v) {
  double r = std::nearbyint(v);
  // NaN fails both comparisons, so INT32_MIN stands for NaN and for values out of range.
  return r >= -2147483648.0 && r <= 2147483647.0 ? int32_t(r) : INT32_MIN;
}
int32_t PixelOf(double squares) { return Nearest(squares * 32); }

void Remove(std::vector<int32_t>& list, int32_t i) {
  auto at = std::find(list.begin(), list.end(), i);
  if (at != list.end()) list.erase(at);
}
bool Contains(const std::vector<int32_t>& list, int32_t i) {
  return std::find(list.begin(), list.end(), i) != list.end();
}

void AddToAnimating(int32_t i) {
  SpriteState& s = SpriteAt(i);
  // Animation needs two rest phases to alternate between; the search keeps a sprite from being
  // listed twice.
  if (!s.visible || s.look.Data().restPhases < 2 || Contains(Sprites.animating, i)) return;
  Sprites.animating.push_back(i);
  if (s.phaseCountdown <= 0) s.phaseCountdown = DelayTicks(s.look.Data().delay);
}

int32_t DirectionIndex(double angle, int32_t directions) {
  // With 8 directions, -pi / 2 gives -2, which wraps to 6 below.
  int32_t index = Nearest(angle / (kTurn / directions));
  if (index == INT32_MIN) return 0;
  index %= directions;
  return index < 0 ? index + directions : index;
}

// A pending phase beyond the look's phases is passed over but kept; -1 means none.
bool PendingValid(const SpriteState& s) { return s.pendingPhase >= 0 && s.pendingPhase < s.look.Data().phases; }

int32_t TakePending(SpriteState& s) {
  int32_t p = s.pendingPhase;
  s.pendingPhase = -1;
  return p;
}

// The phase after `phase` while walking: the last wraps to the first
// walking phase, or to 0 without walking phases.
int32_t NextWalkingPhase(const SpriteData& d, int32_t phase) {
  // With 2 rest phases of 6, phase 5 is followed by 2, the first walking phase.
  int32_t next = phase + 1;
  return next < d.phases ? next : d.phases > d.restPhases ? d.restPhases : 0;
}

// Standing at the target: the move is over.
void Arrive(int32_t i) {
  SpriteState& s = SpriteAt(i);
  MarkSpriteDirty(i);
  s.currentX = s.targetX;
  s.currentY = s.targetY;
  s.pixelX = PixelOf(s.targetX);
  s.pixelY = PixelOf(s.targetY);
  if (s.moving) {
    s.stepsLeft = -1;
    s.moving = 0;
    Remove(Sprites.moving, i);
  }
  if (s.look.Data().restPhases == 1) s.phase = 0;
  QueueSpriteForDrawing(i);
  AddToAnimating(i);
}

}  // namespace

void SpriteRect(int32_t i, int32_t& left, int32_t& bottom, int32_t& width, int32_t& height) {
  const SpriteState& s = SpriteAt(i);
  // The size comes from the first picture, whatever phase is showing.
  const Picture& first = s.look.Data().pictures[0];
  left = s.pixelX;
  bottom = s.pixelY;
  width = first.Width();
  height = first.Height();
}

void MarkSpriteDirty(int32_t i) {
  int32_t left, bottom, width, height;
  SpriteRect(i, left, bottom, width, height);
  // Rounds down for negative pixels too: 31 gives square 0, 32 gives 1 and -1 gives -1. Anything
  // farther left or below also becomes -1.
  auto square = [](int64_t pixel) { return int32_t(std::clamp<int64_t>(pixel >= 0 ? pixel / 32 : (pixel - 31) / 32, -1, INT32_MAX)); };
  MarkSquaresDirty(square(left), square(bottom), square(int64_t(left) + width - 1), square(int64_t(bottom) + height - 1));
}

void QueueSpriteForDrawing(int32_t i) {
  SpriteState& s = SpriteAt(i);
  if (s.queued) return;
  s.queued = 1;
  int32_t level = s.look.Data().level;
  SpriteLists& q = Sprites;
  size_t at = 0;
  // The queue runs from high level to low and, within a level, from low y to high; equals keep
  // their order. Its three vectors share one index and must change together.
  while (at < q.queueIndex.size() &&
         (q.queueLevel[at] > level || (q.queueLevel[at] == level && q.queueY[at] <= s.currentY)))
    ++at;
  q.queueLevel.insert(q.queueLevel.begin() + long(at), level);
  q.queueY.insert(q.queueY.begin() + long(at), s.currentY);
  q.queueIndex.insert(q.queueIndex.begin() + long(at), i);
}

void MoveSprite(int32_t i, double x, double y) {
  SpriteState& s = SpriteAt(i);
  s.targetX = x;
  s.targetY = y;
  int32_t tx = PixelOf(x), ty = PixelOf(y);
  // A hidden sprite jumps to its target, so the pixel test below sends it to Arrive.
  if (!s.visible) {
    s.currentX = x, s.currentY = y;
    s.pixelX = tx, s.pixelY = ty;
  }
  if (tx == s.pixelX && ty == s.pixelY) {
    Arrive(i);
    return;
  }
  // Both loops of SpriteTick use phaseCountdown, so a sprite in both lists would be counted down
  // twice.
  Remove(Sprites.animating, i);
  const SpriteData& d = s.look.Data();
  double dx = x - s.currentX, dy = y - s.currentY;
  s.direction = DirectionIndex(std::atan2(dy, dx), d.directions);
  s.angle = s.direction * kTurn / d.directions;
  if (!s.moving) {
    s.moving = 1;
    // Makes the first step fall on the next tick. A sprite already moving keeps its countdown.
    s.phaseCountdown = 1;
    Sprites.moving.push_back(i);
    // One before the first walking phase, which the first step then reaches.
    if (s.phase < d.restPhases && d.phases > d.restPhases) s.phase = d.restPhases - 1;
  }
  // At 8 steps a square, a move by (3, 4) takes 40 steps of (0.075, 0.1).
  double steps = std::nearbyint(d.steps * std::sqrt(dx * dx + dy * dy));
  if (steps == 0) {
    if (d.steps == 0) {
      Arrive(i);
      return;
    }
    steps = 1;
  }
  s.stepsLeft = !(steps <= 2147483647.0) ? INT32_MAX : int32_t(steps);  // NaN too
  s.stepX = dx / steps;
  s.stepY = dy / steps;
}

void SetSpriteDirection(int32_t i, double angle) {
  SpriteState& s = SpriteAt(i);
  int32_t directions = s.look.Data().directions;
  int32_t index = DirectionIndex(angle, directions);
  if (index == s.direction) return;
  s.direction = index;
  // The angle is snapped as well: with 4 directions, 1.0 becomes pi / 2.
  s.angle = index * kTurn / directions;
  MarkSpriteDirty(i);
}

void SetSpriteVisible(int32_t i, bool visible) {
  SpriteState& s = SpriteAt(i);
  if (bool(s.visible) == visible) return;
  if (visible) {
    s.visible = 1;
    Sprites.visible.push_back(i);
    // The visible flag has to be set by now, as AddToAnimating refuses hidden sprites.
    AddToAnimating(i);
    MarkSpriteDirty(i);
    return;
  }
  // Marked before the move is cut short below, so the place last shown is redrawn.
  MarkSpriteDirty(i);
  s.visible = 0;
  Remove(Sprites.visible, i);
  Remove(Sprites.animating, i);
  if (s.moving) {
    s.currentX = s.targetX, s.currentY = s.targetY;
    s.pixelX = PixelOf(s.targetX), s.pixelY = PixelOf(s.targetY);
    s.stepsLeft = -1;
    s.moving = 0;
    Remove(Sprites.moving, i);
  }
  // Brings a walking phase back among the rest phases: with 2 of them, 5 becomes 1. It relies on
  // restPhases being at least 1.
  int32_t rest = s.look.Data().restPhases;
  while (s.phase >= rest) s.phase -= rest;
}

void SetSpriteLook(int32_t i, const Sprite& look) {
  SpriteState& s = SpriteAt(i);
  if (s.look.Record() == look.Record()) return;
  const SpriteData& old = s.look.Data();
  const SpriteData& now = look.Data();
  if (s.visible) {
    if (old.restPhases > 1 && now.restPhases == 1) Remove(Sprites.animating, i);
    MarkSpriteDirty(i);
  }
  if (s.phase >= old.restPhases) {
    // A walking phase keeps its distance from the first one: from 1 rest phase to 2, phase 3
    // becomes 4.
    s.phase += now.restPhases - old.restPhases;
    if (s.phase >= now.phases) s.phase = now.restPhases;
  } else if (s.phase >= now.restPhases) {
    s.phase = 0;
  }
  // The old look's data is not used after this assignment.
  s.look = look;
  if (s.phase >= now.phases || s.phase < 0) s.phase = 0;
  s.direction = DirectionIndex(s.angle, now.directions);
  s.angle = s.direction * kTurn / now.directions;
  if (s.visible) AddToAnimating(i);
}

void SetSpritePhase(int32_t i, int32_t phase) { SpriteAt(i).pendingPhase = phase; }

void SetSpriteIndicator(int32_t i, double value) {
  SpriteState& s = SpriteAt(i);
  if (s.indicatorValue == value) return;
  s.indicatorValue = value;
  // An indicator of -1 or less is not shown.
  s.indicatorShown = value > -1;
  MarkSpriteDirty(i);
}

int32_t NextPhaseOf(int32_t i) {
  const SpriteState& s = SpriteAt(i);
  const SpriteData& d = s.look.Data();
  if (PendingValid(s)) return s.pendingPhase;
  // Foretells what SpriteTick will choose, without taking the pending phase.
  if (!s.moving) return d.restPhases >= 2 ? (s.phase + 1) % d.restPhases : s.phase;
  return NextWalkingPhase(d, s.phase);
}

void SpriteTick() {
  // Moving sprites, from the end of their list.
  for (int32_t k = int32_t(Sprites.moving.size()) - 1; k >= 0; --k) {
    if (k >= int32_t(Sprites.moving.size())) continue;
    int32_t i = Sprites.moving[size_t(k)];
    SpriteState& s = SpriteAt(i);
    // A countdown of 3 lets two ticks pass and acts on the third.
    if (s.phaseCountdown-- >= 2) continue;
    MarkSpriteDirty(i);
    const SpriteData& d = s.look.Data();
    // After the last step one more update sets the exact target, removing the rounding errors of
    // the added steps.
    if (--s.stepsLeft < 0) {
      s.currentX = s.targetX, s.currentY = s.targetY;
      s.pixelX = PixelOf(s.targetX), s.pixelY = PixelOf(s.targetY);
      if (PendingValid(s)) {
        s.phase = TakePending(s);
      } else {
        int32_t p = s.phase >= d.restPhases ? s.phase - d.restPhases : s.phase;
        // With 2 rest phases, walking phase 4 ends as rest phase 1.
        s.phase = (p + 1) % d.restPhases;
      }
      Sprites.moving.erase(Sprites.moving.begin() + k);
      s.moving = 0;
      if (d.restPhases >= 2) AddToAnimating(i);
    } else {
      s.currentX += s.stepX, s.currentY += s.stepY;
      s.pixelX = PixelOf(s.currentX), s.pixelY = PixelOf(s.currentY);
      s.phaseCountdown = DelayTicks(d.delay);
      s.phase = PendingValid(s) ? TakePending(s) : NextWalkingPhase(d, s.phase);
    }
    QueueSpriteForDrawing(i);
  }
  // Standing sprites that animate.
  for (int32_t k = int32_t(Sprites.animating.size()) - 1; k >= 0; --k) {
    int32_t i = Sprites.animating[size_t(k)];
    SpriteState& s = SpriteAt(i);
    const SpriteData& d = s.look.Data();
    if (s.phaseCountdown <= 0) s.phaseCountdown = DelayTicks(d.delay);
    if (s.phaseCountdown-- >= 2) continue;
    MarkSpriteDirty(i);
    s.phase = PendingValid(s) ? TakePending(s) : (s.phase + 1) % d.restPhases;
    s.phaseCountdown = DelayTicks(d.delay);
  }
}

// The conditions are tested again after each pump, so the wait also ends when the sprite is gone.
void WaitForSprite(int32_t i) {
  while (i < SpriteCount() && SpriteAt(i).stepsLeft > 0 && !StopFlags) PumpMessages(true);
}

void ShiftSprites(double dx, double dy) {
  if (dx == 0 && dy == 0) return;
  for (int32_t i = 0; i < SpriteCount(); ++i) {
    SpriteState& s = SpriteAt(i);
    // Target and position shift alike, so a move under way keeps its steps.
    s.targetX += dx, s.targetY += dy;
    s.currentX += dx, s.currentY += dy;
    s.pixelX = PixelOf(s.currentX), s.pixelY = PixelOf(s.currentY);
  }
  MarkAllDirty();
}

void ResetSprites() {
  Sprites = SpriteLists();
  for (int32_t i = 0; i < SpriteCount(); ++i)
    if (SpriteAt(i).visible) {
      Sprites.visible.push_back(i);
      AddToAnimating(i);
    }
}

void ForgetSpritesFrom(int32_t count) {
  auto forget = [count](std::vector<int32_t>& list) {
    list.erase(std::remove_if(list.begin(), list.end(), [count](int32_t i) { return i >= count; }), list.end());
  };
  forget(Sprites.moving);
  forget(Sprites.animating);
  forget(Sprites.visible);
  SpriteLists& q = Sprites;
  // Going backwards, an erase does not shift entries still to be checked.
  for (size_t k = q.queueIndex.size(); k-- > 0;)
    if (q.queueIndex[k] >= count) {
      q.queueIndex.erase(q.queueIndex.begin() + long(k));
      q.queueLevel.erase(q.queueLevel.begin() + long(k));
      q.queueY.erase(q.queueY.begin() + long(k));
    }
}

}  // namespace tobik
