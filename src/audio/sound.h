// Sampled sounds and MIDI music: handles of shared, reference-counted
// records, copied before they change. Records made from the program file
// are permanent: their count starts at 2^30 and their data lie in the
// program image, which is never written.
#pragma once
#include <cstdint>

namespace tobik {

constexpr int32_t kPermanentCount = 1 << 30;
// Counts from here on are permanent records (minus what holders may have
// taken and given back).
constexpr int32_t kPermanentFloor = 1073740825;
constexpr int32_t kFormatPcm = 1;
constexpr int32_t kFormatMpeg = 80;       // MPEG layers 1 and 2
constexpr int32_t kFormatMpegLayer3 = 85;
// The rates a sound may have: those that resampling accepts.
constexpr uint32_t kLowestRate = 100;
constexpr uint32_t kHighestRate = 200000;

struct SoundData {
  int32_t refCount;
  int32_t size;        // bytes of the data block, a compressed sound's format block included
  int32_t rate;        // samples per second
  int32_t formatTag;   // 1: PCM
  int32_t channels;    // 1 or 2
  int32_t bits;        // 8 or 16 for PCM
  int32_t dataOffset;  // a compressed sound's format block before its data
  uint8_t* data;
};

class Sound {
 public:
  Sound();
  Sound(const Sound& other) : d_(other.d_) { ++d_->refCount; }
  Sound& operator=(const Sound& other);
  ~Sound() { Release(); }

  // A permanent sound of a SOUND record of the program file (its fields,
  // then the data), `dataOffset` worked out for compressed ones.
  static Sound FromRecord(const uint8_t* record);
  // The same as a sound of its own, freed when its last holder lets go
  // (the tools, which read records of programs they do not run).
  static Sound CopyOfRecord(const uint8_t* record);
  // A new sound with its own data block of `size` bytes, not yet written.
  static Sound New(int32_t size, int32_t rate, int32_t formatTag, int32_t channels, int32_t bits,
                   int32_t dataOffset);

  const void* Record() const { return d_; }
  bool IsEmpty() const;
  bool IsPcm() const { return d_->formatTag == kFormatPcm; }
  int32_t Size() const { return d_->size; }
  int32_t Rate() const { return d_->rate; }
  int32_t FormatTag() const { return d_->formatTag; }
  int32_t Channels() const { return d_->channels; }
  int32_t Bits() const { return d_->bits; }
  int32_t DataOffset() const { return d_->dataOffset; }
  const uint8_t* Bytes() const { return d_->data; }
  // Bytes of one sample frame of a PCM sound.
  int32_t FrameBytes() const { return d_->channels * (d_->bits / 8); }

  // A record of its own, then its data to change.
  void MakeUnique();
  uint8_t* MutableBytes();
  void SetRate(int32_t rate);
  // A record that no other value shares, so that it can play beside its
  // original; a permanent sound keeps sharing its data in the image.
  void MakeDistinct();

 private:
  explicit Sound(SoundData* adopted) : d_(adopted) {}
  void Release();
  SoundData* d_;
};

struct MusicData {
  int32_t refCount;
  int32_t size;
  int32_t reserved;
  uint8_t* data;
};

class Music {
 public:
  Music();
  Music(const Music& other) : d_(other.d_) { ++d_->refCount; }
  Music& operator=(const Music& other);
  ~Music() { Release(); }

  // A permanent music value of a MUSIC record (its size, then the bytes).
  static Music FromRecord(const uint8_t* record);
  static Music New(const uint8_t* bytes, int32_t size);

  const void* Record() const { return d_; }
  bool IsEmpty() const;
  int32_t Size() const { return d_->size; }
  const uint8_t* Bytes() const { return d_->data; }

 private:
  explicit Music(MusicData* adopted) : d_(adopted) {}
  void Release();
  MusicData* d_;
};

}  // namespace tobik
