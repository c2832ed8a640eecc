#include "base/byte_writer.h"
#include "audio/sound_formats.h"

#include <algorithm>
#include <cstring>

#include "program/program_image.h"

namespace tobik {

namespace {

constexpr uint32_t kLargestFmt = 100000;
constexpr size_t kLargestMusic = 100000000;

bool Is(const uint8_t* p, const char* tag) { return std::memcmp(p, tag, 4) == 0; }
uint32_t BigU32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }


// Header fields are read through `source`; only the data chunk's bytes are
// taken, so a small sound at the start of a large file reads little.
SoundParse ParseWav(ByteSource& source, SoundFile& out) {
  uint8_t head[36];
  if (!source.ReadAt(0, head, 36)) return SoundParse::Broken;
  uint32_t riff = ReadU32(head + 4), fmtLength = ReadU32(head + 16);
  uint64_t end = 8 + uint64_t(riff);
  // The format chunk whole, then the chunks after it up to "data".
  std::vector<uint8_t> format(fmtLength);
  if (!source.ReadAt(20, format.data(), fmtLength)) return SoundParse::Broken;
  uint16_t tag = fmtLength <= 17 ? uint16_t(kFormatPcm) : ReadU16(format.data());
  int64_t size = source.Size();
  uint64_t at = 20 + uint64_t(fmtLength);
  for (;;) {
    uint8_t chunk[8];
    if (at >= end || at + 8 > uint64_t(size) || !source.ReadAt(int64_t(at), chunk, 8)) return SoundParse::Broken;
    uint32_t length = ReadU32(chunk + 4);
    if (!Is(chunk, "data")) {
      at += 8 + uint64_t(length);  // no pad byte after odd lengths
      continue;
    }
    // A data chunk cut off by the end of the file gives what is there.
    uint64_t there = uint64_t(size) - (at + 8);
    if (length > there) {
      length = uint32_t(there);
      out.cutOff = true;
    }
    out.consumed = end;
    out.channels = ReadU16(head + 22) == 2 ? 2 : 1;
    out.rate = int32_t(ReadU32(head + 24));
    out.bits = ReadU16(head + 34);
    size_t offset = 0;
    if (tag == kFormatPcm) {
      out.formatTag = kFormatPcm;
      out.bits = out.bits == 16 ? 16 : 8;
      out.rate = out.rate < 16537 ? 11025 : out.rate < 33076 ? 22050 : 44100;
      out.dataOffset = 0;
    } else {
      if (format.size() < 18) format.resize(18, 0);
      uint16_t extra = uint16_t(tag == kFormatMpegLayer3 ? 12 : fmtLength - 18);
      format[16] = uint8_t(extra);
      format[17] = uint8_t(extra >> 8);
      out.formatTag = tag;
      out.dataOffset = int32_t(format.size());
      offset = format.size();
    }
    if (offset + length > size_t(INT32_MAX)) return SoundParse::Broken;
    out.block.resize(offset + length);
    if (offset) std::memcpy(out.block.data(), format.data(), offset);
    if (!source.ReadAt(int64_t(at + 8), out.block.data() + offset, length)) return SoundParse::Broken;
    return SoundParse::Sound;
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

struct FrameHeader {
  bool mpeg1;
  int layer, mode, channels;
  int32_t rate;
  uint32_t bitrate;
};

// The four bytes of an MPEG audio frame header; false when they are none.
bool ReadFrameHeader(const uint8_t* p, FrameHeader& h) {
  if (p[0] != 0xFF || (p[1] & 0xF0) != 0xF0) return false;
  h.mpeg1 = p[1] & 0x08;
  h.layer = 4 - ((p[1] >> 1) & 3);  // 1, 2 or 3; 4 is reserved
  int bitrateIndex = p[2] >> 4, rateIndex = (p[2] >> 2) & 3;
  if (h.layer > 3 || rateIndex == 3) return false;
  int table = h.mpeg1 ? h.layer - 1 : (h.layer == 1 ? 3 : 4);
  h.bitrate = uint32_t(kBitRates[table][bitrateIndex]) * 1000;
  static const int32_t kRates[3] = {44100, 48000, 32000};
  h.rate = kRates[rateIndex] / (h.mpeg1 ? 1 : 2);
  h.mode = p[3] >> 6;
  h.channels = h.mode == 3 ? 1 : 2;
  return h.bitrate != 0;
}

int SamplesPerFrame(const FrameHeader& h) { return h.layer == 1 ? 384 : h.layer == 3 && !h.mpeg1 ? 576 : 1152; }

// Bytes of the frame a header starts, its padding byte (or slot) included.
uint32_t FrameLength(const FrameHeader& h, const uint8_t* p) {
  uint32_t pad = (p[2] >> 1) & 1;
  if (h.layer == 1) return (12 * h.bitrate / uint32_t(h.rate) + pad) * 4;
  return uint32_t(SamplesPerFrame(h)) / 8 * h.bitrate / uint32_t(h.rate) + pad;
}

// The frame count an encoder's header in the first frame gives (the Xing
// or Info header after the side information, or a VBRI header), else 0.
// `variable`: the header says the bit rate varies.
uint32_t FramesOfEncoderHeader(const uint8_t* p, size_t size, const FrameHeader& h, bool& variable) {
  size_t side = h.mpeg1 ? (h.channels == 1 ? 17 : 32) : (h.channels == 1 ? 9 : 17);
  for (size_t at : {4 + side, 6 + side}) {
    if (h.layer != 3 || at + 12 > size) continue;
    bool xing = std::memcmp(p + at, "Xing", 4) == 0;
    if (!xing && std::memcmp(p + at, "Info", 4) != 0) continue;
    if (!(BigU32(p + at + 4) & 1)) return 0;  // no frame count
    variable = xing;
    return BigU32(p + at + 8);
  }
  if (h.layer == 3 && 36 + 18 <= size && std::memcmp(p + 36, "VBRI", 4) == 0) {
    variable = true;
    return BigU32(p + 36 + 14);
  }
  return 0;
}

// The average bytes per second of a stream: its bit rate when every frame
// has the first one's, else its length over its duration, from the
// encoder's header or from the frames one by one.
uint32_t AverageBytesPerSecond(const uint8_t* p, size_t size, const FrameHeader& first) {
  uint32_t constant = first.bitrate / 8;
  bool variable = false;
  uint64_t frames = FramesOfEncoderHeader(p, size, first, variable);
  uint64_t walked = size;
  if (frames == 0) {
    size_t at = 0;
    FrameHeader h;
    while (at + 4 <= size && ReadFrameHeader(p + at, h) && h.rate == first.rate && h.layer == first.layer) {
      variable |= h.bitrate != first.bitrate;
      ++frames;
      at += FrameLength(h, p + at);
    }
    walked = std::min(at, size);
  }
  if (!variable || frames == 0) return constant;
  uint64_t samples = frames * uint64_t(SamplesPerFrame(first));
  uint64_t average = (walked * uint64_t(first.rate) + samples / 2) / samples;
  return average >= 1 && average <= UINT32_MAX ? uint32_t(average) : constant;
}

// Bytes of an ID3 version 2 tag at the start of the source, and of the
// zero padding behind it; 0 when there is none.
int64_t TagLength(ByteSource& source) {
  uint8_t tag[10];
  if (!source.ReadAt(0, tag, 10) || std::memcmp(tag, "ID3", 3) != 0 || ((tag[6] | tag[7] | tag[8] | tag[9]) & 0x80))
    return 0;
  int64_t length = 10 + (int64_t(tag[6]) << 21 | int64_t(tag[7]) << 14 | int64_t(tag[8]) << 7 | tag[9]);
  if (tag[5] & 0x10) length += 10;  // a footer
  uint8_t b = 0;
  for (int k = 0; k < 65536 && source.ReadAt(length, &b, 1) && b == 0; ++k) ++length;
  return length;
}

SoundParse ParseMpeg(ByteSource& source, SoundFile& out) {
  int64_t skip = TagLength(source);
  uint8_t p[4];
  FrameHeader h;
  if (!source.ReadAt(skip, p, 4) || !ReadFrameHeader(p, h)) return SoundParse::NotASound;
  int64_t length = source.Size() - skip;
  uint8_t last[3];
  if (length >= 128 && source.ReadAt(skip + length - 128, last, 3) && std::memcmp(last, "TAG", 3) == 0) length -= 128;
  size_t offset = h.layer == 3 ? 30 : 40;
  // A size beyond what a sound holds is no sound either.
  if (length > int64_t(INT32_MAX) - int64_t(offset)) return SoundParse::Broken;
  out.block.resize(offset + size_t(length));
  uint8_t* stream = out.block.data() + offset;
  if (!source.ReadAt(skip, stream, size_t(length))) return SoundParse::Broken;
  uint32_t rate = uint32_t(h.rate), average = AverageBytesPerSecond(stream, size_t(length), h);
  std::vector<uint8_t> format;
  PutLe16(format, h.layer == 3 ? kFormatMpegLayer3 : kFormatMpeg);
  PutLe16(format, uint32_t(h.channels));
  PutLe32(format, rate);
  PutLe32(format, average);
  if (h.layer == 3) {
    PutLe16(format, 1);   // block align
    PutLe16(format, 0);   // bits
    PutLe16(format, 12);  // extra bytes
    PutLe16(format, 1);   // identifier
    PutLe32(format, 2);   // flags
    PutLe16(format, uint32_t((h.mpeg1 ? 576 : 288) * uint64_t(average) * uint32_t(h.channels) / rate));
    PutLe16(format, 1);     // frames per block
    PutLe16(format, 1393);  // codec delay
  } else {
    uint32_t frame = h.layer == 1 ? 4 * (12 * h.bitrate / rate) : 144 * h.bitrate / rate;
    PutLe16(format, frame);
    PutLe16(format, 0);
    PutLe16(format, 22);
    PutLe16(format, h.layer == 1 ? 1 : 2);                                         // layer
    PutLe32(format, h.bitrate);                                                    // bit rate
    PutLe16(format, h.mode == 0 ? 1 : h.mode == 1 ? 2 : h.mode == 2 ? 4 : 8);      // mode
    PutLe16(format, uint32_t(1) << ((p[3] >> 4) & 3));                             // mode extension
    PutLe16(format, uint32_t(p[3] & 3) + 1);                                       // emphasis
    PutLe16(format, (p[2] & 1 ? 1 : 0) | (p[3] & 8 ? 2 : 0) | (p[3] & 4 ? 4 : 0) | (p[1] & 1 ? 0 : 8) |
                      (h.mpeg1 ? 0x10 : 0));  // private, copyright, original, protection, MPEG-1
    PutLe32(format, 0);
    PutLe32(format, 0);
  }
  std::memcpy(out.block.data(), format.data(), offset);
  out.formatTag = h.layer == 3 ? kFormatMpegLayer3 : kFormatMpeg;
  out.rate = h.rate;
  out.channels = h.channels;
  out.bits = 0;
  out.dataOffset = int32_t(offset);
  out.consumed = uint64_t(source.Size());
  return SoundParse::Sound;
}

}  // namespace

SoundParse ParseSoundFile(ByteSource& source, bool mpegAllowed, SoundFile& out) {
  out = SoundFile();
  uint8_t head[20];
  if (source.Size() >= 36 && source.ReadAt(0, head, 20) && Is(head, "RIFF") && ReadU32(head + 4) > 35 &&
      Is(head + 8, "WAVE") && Is(head + 12, "fmt ") && ReadU32(head + 16) <= kLargestFmt)
    return ParseWav(source, out);
  if (!mpegAllowed) return SoundParse::NotASound;
  return ParseMpeg(source, out);
}

SoundParse ParseSoundFile(const uint8_t* bytes, size_t size, bool mpegAllowed, SoundFile& out) {
  MemorySource source(bytes, size);
  return ParseSoundFile(source, mpegAllowed, out);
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

uint64_t MidiFileClaim(ByteSource& source) {
  uint8_t p[16];
  if (!source.ReadAt(0, p, 16)) return 0;
  if (Is(p, "RIFF") && Is(p + 8, "RMID") && Is(p + 12, "data")) {
    uint64_t total = uint64_t(ReadU32(p + 4)) + 8;
    return total < kLargestMusic ? total : 0;
  }
  if (!Is(p, "MThd")) return 0;
  uint32_t tracks = uint32_t(p[10]) << 8 | p[11];
  if (tracks < 1 || tracks > 1000) return 0;
  uint64_t at = 8 + uint64_t(BigU32(p + 4));
  for (uint32_t t = 0; t < tracks; ++t) {
    uint8_t track[8];
    if (at > kLargestMusic || !source.ReadAt(int64_t(at), track, 8) || !Is(track, "MTrk")) return 0;
    at += 8 + uint64_t(BigU32(track + 4));
  }
  return at > 16 && at <= kLargestMusic ? at : 0;
}

size_t MidiFileLength(const uint8_t* p, size_t size) {
  MemorySource source(p, size);
  uint64_t claim = MidiFileClaim(source);
  return claim <= size ? size_t(claim) : 0;
}

}  // namespace tobik
