// The sprite's look: a picture per phase and direction and the animation
// parameters, in one shared, reference-counted record.
#pragma once
#include <cstdint>

#include "graphics/picture.h"

namespace tobik {

// The ranges of a sprite's timing, as sprite files hold them.
constexpr int32_t kMaxSpriteDelay_ms = 3600000;
constexpr double kMaxSpriteSteps = 1000000;
constexpr double kStandardSpriteSteps = 8;

struct SpriteData {
  int32_t refCount;
  int32_t phases;      // per direction, at least 1
  int32_t directions;  // at least 1; direction k at k x 360 / directions degrees
  int32_t restPhases;  // 0 ... rest - 1 while standing, the others walking; 1 ... phases
  int32_t delay;       // milliseconds per phase
  int32_t level;       // below 0 under the map's icons
  double steps;        // ticks per square
  Picture pictures[1];  // phases x directions: phase p of direction d at p + phases x d
};

class Sprite {
 public:
  Sprite();
  Sprite(const Sprite& other) : d_(other.d_) { ++d_->refCount; }
  Sprite& operator=(const Sprite& other);
  ~Sprite() { Release(); }

  // The empty sprite's parameters (delay 55, level 1000, steps 8) and
  // empty pictures; sizes below 1 become 1.
  static Sprite New(int32_t phases, int32_t directions);

  const void* Record() const { return d_; }
  bool IsEmpty() const;
  int32_t Phases() const { return d_->phases; }
  int32_t Directions() const { return d_->directions; }
  int32_t PictureCount() const { return d_->phases * d_->directions; }
  const SpriteData& Data() const { return *d_; }
  const Picture& PictureAt(int32_t phase, int32_t direction) const {
    return d_->pictures[phase + d_->phases * direction];
  }
  // A record of its own first (only for a sprite being made).
  SpriteData& Mutable();

 private:
  explicit Sprite(SpriteData* adopted) : d_(adopted) {}
  void Release();
  SpriteData* d_;
};

// Milliseconds per phase in ticks of 55 ms.
inline int32_t DelayTicks(int32_t delay_ms) { return int32_t((int64_t(delay_ms) + 22) / 55); }

}  // namespace tobik
