/*
 * Manages the shared sprite records: copies of a sprite count up one record, and the last holder
 * to let go destroys its pictures and frees it. Default sprites share a static empty record whose
 * initial count of 1 belongs to no Sprite, so it outlives them all. Mutable must come before any
 * change, as it splits off a shared record.
 */
#include "graphics/sprite.h"

#include <cstddef>
#include <new>

#include "base/exit.h"
#include "base/memory.h"

namespace tobik {

namespace {

SpriteData* NewRecord(int32_t phases, int32_t directions) {
  int64_t count = int64_t(phases) * directions;
  // Picture references of a sprite fit a 32-bit count of bytes.
  if (count > (int64_t(1) << 31) / int64_t(sizeof(Picture))) OutOfMemory();
  // The declared array has one element, so the size is measured from its offset to hold count
  // pictures.
  auto* d = static_cast<SpriteData*>(MemAlloc(offsetof(SpriteData, pictures) + size_t(count) * sizeof(Picture)));
  d->refCount = 1;
  d->phases = phases;
  d->directions = directions;
  d->restPhases = 1;
  d->delay = 55;
  d->level = 1000;
  d->steps = kStandardSpriteSteps;
  for (int64_t i = 0; i < count; ++i) new (&d->pictures[i]) Picture();
  return d;
}

SpriteData* EmptySprite() {
  static SpriteData* empty = NewRecord(1, 1);
  return empty;
}

}  // namespace

Sprite::Sprite() : d_(EmptySprite()) { ++d_->refCount; }

Sprite& Sprite::operator=(const Sprite& other) {
  // Counting up before Release keeps the record alive when a sprite is assigned to itself.
  ++other.d_->refCount;
  Release();
  d_ = other.d_;
  return *this;
}

void Sprite::Release() {
  if (--d_->refCount == 0) {
    for (int64_t i = 0, n = int64_t(d_->phases) * d_->directions; i < n; ++i) d_->pictures[i].~Picture();
    MemFree(d_);
  }
}

bool Sprite::IsEmpty() const { return d_ == EmptySprite(); }

Sprite Sprite::New(int32_t phases, int32_t directions) {
  return Sprite(NewRecord(phases < 1 ? 1 : phases, directions < 1 ? 1 : directions));
}

SpriteData& Sprite::Mutable() {
  if (d_->refCount > 1) {
    SpriteData* copy = NewRecord(d_->phases, d_->directions);
    copy->restPhases = d_->restPhases;
    copy->delay = d_->delay;
    copy->level = d_->level;
    copy->steps = d_->steps;
    for (int64_t i = 0, n = int64_t(d_->phases) * d_->directions; i < n; ++i) copy->pictures[i] = d_->pictures[i];
    --d_->refCount;
    d_ = copy;
  }
  return *d_;
}

}  // namespace tobik
