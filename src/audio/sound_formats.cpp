#include "base/byte_writer.h"
#include "audio/sound_formats.h"

#include <cstring>

#include "program/program_image.h"

namespace tobik {

namespace {

constexpr uint32_t kLargestFmt = 100000;
constexpr size_t kLargestMusic = 100000000;

bool Is(const uint8_t* p, const char* tag) { return std::memcmp(p, tag, 4) == 0; }
uint32_t BigU32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }


SoundParse ParseWav(const uint8_t* p, size_t size, SoundFile& out) {
  uint32_t riff = ReadU32(p + 4), fmtLength = ReadU32(p + 16);
  uint16_t tag = fmtLength <= 17 ? uint16_t(kFormatPcm) : ReadU16(p + 20);
  uint64_t end = 8 + uint64_t(riff);
  // The format chunk whole, then the chunks after it up to "data".
  if (20 + uint64_t(fmtLength) > size) return SoundParse::Broken;
  std::vector<uint8_t> format(p + 20, p + 20 + fmtLength);
  uint64_t at = 20 + uint64_t(fmtLength);
  for (;;) {
    if (at >= end || at + 8 > size) return SoundParse::Broken;
    uint32_t length = ReadU32(p + at + 4);
    if (Is(p + at, "data")) {
      if (at + 8 + length > size) return SoundParse::Broken;
      const uint8_t* data = p + at + 8;
      out.consumed = end;
      out.channels = ReadU16(p + 22) == 2 ? 2 : 1;
      out.rate = int32_t(ReadU32(p + 24));
      out.bits = ReadU16(p + 34);
      if (tag == kFormatPcm) {
        out.formatTag = kFormatPcm;
        out.bits = out.bits == 16 ? 16 : 8;
        out.rate = out.rate < 16537 ? 11025 : out.rate < 33076 ? 22050 : 44100;
        out.dataOffset = 0;
        out.block.assign(data, data + length);
      } else {
        if (format.size() < 18) format.resize(18, 0);
        uint16_t extra = uint16_t(tag == kFormatMpegLayer3 ? 12 : fmtLength - 18);
        format[16] = uint8_t(extra);
        format[17] = uint8_t(extra >> 8);
        out.formatTag = tag;
        out.dataOffset = int32_t(format.size());
        out.block = format;
        out.block.insert(out.block.end(), data, data + length);
      }
      return SoundParse::Sound;
    }
    at += 8 + uint64_t(length);  // no pad byte after odd lengths
  }
}

// Bit rates in kbit/s by MPEG-1 layers I, II, III, then MPEG-2 layer I and
// layers II and III; index 0 (free) and 15 give none.
const uint16_t kBitRates[5][16] = {
    {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448, 0},
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0},
    {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0},
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256, 0},
    {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},
};

SoundParse ParseMpeg(const uint8_t* p, size_t size, SoundFile& out) {
  if (size < 4 || p[0] != 0xFF || (p[1] & 0xF0) != 0xF0) return SoundParse::NotASound;
  bool mpeg1 = p[1] & 0x08;
  int layer = 4 - ((p[1] >> 1) & 3);  // 1, 2 or 3; 4 is reserved
  int bitrateIndex = p[2] >> 4, rateIndex = (p[2] >> 2) & 3;
  if (layer > 3 || rateIndex == 3) return SoundParse::NotASound;
  int table = mpeg1 ? layer - 1 : (layer == 1 ? 3 : 4);
  uint32_t bitrate = uint32_t(kBitRates[table][bitrateIndex]) * 1000;
  static const int32_t kRates[3] = {44100, 48000, 32000};
  int32_t rate = kRates[rateIndex] / (mpeg1 ? 1 : 2);
  if (bitrate == 0) return SoundParse::NotASound;
  int mode = p[3] >> 6;
  int channels = mode == 3 ? 1 : 2;
  uint32_t average = bitrate / 8;
  std::vector<uint8_t> format;
  PutLe16(format, layer == 3 ? kFormatMpegLayer3 : kFormatMpeg);
  PutLe16(format, uint32_t(channels));
  PutLe32(format, uint32_t(rate));
  PutLe32(format, average);
  if (layer == 3) {
    PutLe16(format, 1);   // block align
    PutLe16(format, 0);   // bits
    PutLe16(format, 12);  // extra bytes
    PutLe16(format, 1);   // identifier
    PutLe32(format, 2);   // flags
    PutLe16(format, uint32_t((mpeg1 ? 576 : 288) * uint64_t(average) * channels / uint32_t(rate)));
    PutLe16(format, 1);     // frames per block
    PutLe16(format, 1393);  // codec delay
  } else {
    uint32_t frame = layer == 1 ? 4 * (12 * bitrate / uint32_t(rate)) : 144 * bitrate / uint32_t(rate);
    PutLe16(format, frame);
    PutLe16(format, 0);
    PutLe16(format, 22);
    PutLe16(format, layer == 1 ? 1 : 2);                       // layer
    PutLe32(format, bitrate);                                  // bit rate
    PutLe16(format, mode == 0 ? 1 : mode == 1 ? 2 : mode == 2 ? 4 : 8);  // mode
    PutLe16(format, uint32_t(1) << ((p[3] >> 4) & 3));         // mode extension
    PutLe16(format, uint32_t(p[3] & 3) + 1);                   // emphasis
    PutLe16(format, (p[2] & 1 ? 1 : 0) | (p[3] & 8 ? 2 : 0) | (p[3] & 4 ? 4 : 0) | (p[1] & 1 ? 0 : 8) |
                      (mpeg1 ? 0x10 : 0));                   // private, copyright, original, protection, MPEG-1
    PutLe32(format, 0);
    PutLe32(format, 0);
  }
  size_t length = size;
  if (length >= 128 && std::memcmp(p + length - 128, "TAG", 3) == 0) length -= 128;
  out.formatTag = layer == 3 ? kFormatMpegLayer3 : kFormatMpeg;
  out.rate = rate;
  out.channels = channels;
  out.bits = 0;
  out.dataOffset = int32_t(format.size());
  out.block = format;
  out.block.insert(out.block.end(), p, p + length);
  out.consumed = size;
  return SoundParse::Sound;
}

}  // namespace

SoundParse ParseSoundFile(const uint8_t* bytes, size_t size, bool mpegAllowed, SoundFile& out) {
  out = SoundFile();
  if (size >= 36 && Is(bytes, "RIFF") && ReadU32(bytes + 4) > 35 && Is(bytes + 8, "WAVE") && Is(bytes + 12, "fmt ") &&
      ReadU32(bytes + 16) <= kLargestFmt)
    return ParseWav(bytes, size, out);
  if (!mpegAllowed) return SoundParse::NotASound;
  SoundParse r = ParseMpeg(bytes, size, out);
  // A size beyond what a sound holds is no sound either.
  if (r == SoundParse::Sound && out.block.size() > size_t(INT32_MAX)) return SoundParse::Broken;
  return r;
}

Sound SoundOf(const SoundFile& file) {
  Sound s = Sound::New(int32_t(file.block.size()), file.rate, file.formatTag, file.channels, file.bits,
                       file.dataOffset);
  if (!file.block.empty()) std::memcpy(s.MutableBytes(), file.block.data(), file.block.size());
  return s;
}

std::vector<uint8_t> WavFileOf(const Sound& s) {
  std::vector<uint8_t> f;
  f.reserve(44 + size_t(s.Size()));
  auto tag = [&](const char* t) {
    for (int i = 0; i < 4; ++i) f.push_back(uint8_t(t[i]));
  };
  uint32_t size = uint32_t(s.Size());
  tag("RIFF");
  if (s.IsPcm()) {
    uint32_t frame = uint32_t(s.Bits() / 8 * s.Channels());
    PutLe32(f, size + 36);
    tag("WAVE");
    tag("fmt ");
    PutLe32(f, 16);
    PutLe16(f, kFormatPcm);
    PutLe16(f, uint32_t(s.Channels()));
    PutLe32(f, uint32_t(s.Rate()));
    PutLe32(f, frame * uint32_t(s.Rate()));
    PutLe16(f, frame);
    PutLe16(f, uint32_t(s.Bits()));
    tag("data");
    PutLe32(f, size);
    f.insert(f.end(), s.Bytes(), s.Bytes() + size);
  } else {
    uint32_t offset = uint32_t(s.DataOffset());
    PutLe32(f, size + 20);
    tag("WAVE");
    tag("fmt ");
    PutLe32(f, offset);
    f.insert(f.end(), s.Bytes(), s.Bytes() + offset);
    tag("data");
    PutLe32(f, size - offset);
    f.insert(f.end(), s.Bytes() + offset, s.Bytes() + size);
  }
  return f;
}

size_t MidiFileLength(const uint8_t* p, size_t size) {
  if (size < 16) return 0;
  if (Is(p, "RIFF") && Is(p + 8, "RMID") && Is(p + 12, "data")) {
    uint64_t total = uint64_t(ReadU32(p + 4)) + 8;
    return total < kLargestMusic && total <= size ? size_t(total) : 0;
  }
  if (!Is(p, "MThd")) return 0;
  uint32_t tracks = uint32_t(p[10]) << 8 | p[11];
  if (tracks < 1 || tracks > 1000) return 0;
  uint64_t at = 8 + uint64_t(BigU32(p + 4));
  for (uint32_t t = 0; t < tracks; ++t) {
    if (at + 8 > size || !Is(p + at, "MTrk")) return 0;
    at += 8 + uint64_t(BigU32(p + at + 4));
  }
  return at > 16 && at <= kLargestMusic && at <= size ? size_t(at) : 0;
}

}  // namespace tobik
