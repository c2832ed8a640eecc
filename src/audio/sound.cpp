#include "audio/sound.h"

#include <cstring>

#include "base/memory.h"
#include "program/program_image.h"

namespace tobik {

namespace {

SoundData emptySound = {1, 0, 22050, kFormatPcm, 1, 16, 0, nullptr};
MusicData emptyMusic = {1, 0, 0, nullptr};

SoundData* NewSoundRecord() { return static_cast<SoundData*>(MemAlloc(sizeof(SoundData))); }

// The fields of a SOUND record, its data where it lies.
void FillFromRecord(SoundData& sound, const uint8_t* record) {
  SoundData* d = &sound;
  d->size = int32_t(ReadU32(record));  // the reader refused sizes of 2^31 and more
  d->formatTag = ReadU16(record + 8);
  // The fields as the WAV reader leaves them: one or two channels, PCM of
  // 8 or 16 bits, and a rate that the conversions accept (others snap to
  // the nearest of the three standard ones, as WAV files do).
  uint32_t rate = ReadU32(record + 4);
  d->rate = rate >= kLowestRate && rate <= kHighestRate ? int32_t(rate)
            : rate < 16537                              ? 11025
            : rate < 33076                              ? 22050
                                                        : 44100;
  d->channels = record[10] == 2 ? 2 : 1;
  d->bits = d->formatTag != kFormatPcm ? record[11] : record[11] == 16 ? 16 : 8;
  d->data = const_cast<uint8_t*>(record + 12);  // never written: MakeUnique copies first
  // The program file reader checked that a compressed record holds its
  // format block.
  d->dataOffset = d->formatTag == kFormatPcm ? 0 : 18 + ReadU16(record + 12 + 16);
}

}  // namespace

Sound::Sound() : d_(&emptySound) { ++d_->refCount; }

Sound& Sound::operator=(const Sound& other) {
  ++other.d_->refCount;  // first, so that self-assignment is safe
  Release();
  d_ = other.d_;
  return *this;
}

void Sound::Release() {
  if (--d_->refCount == 0) {
    MemFree(d_->data);
    MemFree(d_);
  }
}

bool Sound::IsEmpty() const { return d_ == &emptySound; }

Sound Sound::FromRecord(const uint8_t* record) {
  SoundData* d = NewSoundRecord();
  d->refCount = kPermanentCount;
  FillFromRecord(*d, record);
  return Sound(d);
}

Sound Sound::CopyOfRecord(const uint8_t* record) {
  SoundData* d = NewSoundRecord();
  d->refCount = 1;
  FillFromRecord(*d, record);
  const uint8_t* bytes = d->data;
  d->data = d->size > 0 ? static_cast<uint8_t*>(MemAlloc(size_t(d->size))) : nullptr;
  if (d->size > 0) std::memcpy(d->data, bytes, size_t(d->size));
  return Sound(d);
}


Sound Sound::New(int32_t size, int32_t rate, int32_t formatTag, int32_t channels, int32_t bits,
                 int32_t dataOffset) {
  SoundData* d = NewSoundRecord();
  *d = {1, size, rate, formatTag, channels, bits, dataOffset, nullptr};
  d->data = size > 0 ? static_cast<uint8_t*>(MemAlloc(size_t(size))) : nullptr;
  return Sound(d);
}

void Sound::MakeUnique() {
  if (d_->refCount <= 1) return;
  SoundData* copy = NewSoundRecord();
  *copy = *d_;
  copy->refCount = 1;
  copy->data = d_->size > 0 ? static_cast<uint8_t*>(MemAlloc(size_t(d_->size))) : nullptr;
  if (d_->size > 0) std::memcpy(copy->data, d_->data, size_t(d_->size));
  --d_->refCount;
  d_ = copy;
}

uint8_t* Sound::MutableBytes() {
  MakeUnique();
  return d_->data;
}

void Sound::SetRate(int32_t rate) {
  MakeUnique();
  // The shared empty record is never changed: a new one carries the rate.
  if (d_ == &emptySound) *this = New(0, rate, kFormatPcm, 1, 16, 0);
  else d_->rate = rate;
}

void Sound::MakeDistinct() {
  if (d_->refCount >= kPermanentFloor) {
    SoundData* copy = NewSoundRecord();
    *copy = *d_;
    copy->refCount = kPermanentCount;
    --d_->refCount;
    d_ = copy;
    return;
  }
  MakeUnique();
}

Music::Music() : d_(&emptyMusic) { ++d_->refCount; }

Music& Music::operator=(const Music& other) {
  ++other.d_->refCount;
  Release();
  d_ = other.d_;
  return *this;
}

void Music::Release() {
  if (--d_->refCount == 0) {
    MemFree(d_->data);
    MemFree(d_);
  }
}

bool Music::IsEmpty() const { return d_ == &emptyMusic; }

Music Music::FromRecord(const uint8_t* record) {
  auto* d = static_cast<MusicData*>(MemAlloc(sizeof(MusicData)));
  *d = {kPermanentCount, int32_t(ReadU32(record)), 0, const_cast<uint8_t*>(record + 4)};
  return Music(d);
}

Music Music::New(const uint8_t* bytes, int32_t size) {
  auto* d = static_cast<MusicData*>(MemAlloc(sizeof(MusicData)));
  *d = {1, size, 0, size > 0 ? static_cast<uint8_t*>(MemAlloc(size_t(size))) : nullptr};
  if (size > 0) std::memcpy(d->data, bytes, size_t(size));
  return Music(d);
}

}  // namespace tobik
