// Decoding compressed images. Where there is room (rows at least a run
// long, past the first row, away from the end of the pixels and of the
// stream) chunks of control words are taken apart first: their bits side
// by side, their literal bytes side by side. The codes are then read
// without minding where words end, and written a whole word at a time.
// Elsewhere codes are read one at a time, exactly.
#include <array>
#include <bit>
#include <cstring>

#include "base/byte_order.h"
#include "graphics/image_codec.h"
#include "graphics/image_codes.h"

namespace tobik {

using namespace image_codes;

namespace {

// What a code copies from: the left neighbour, two to the left, above,
// above and to the right; or a literal.
enum CodeSource : uint8_t { kLeft, kSecondLeft, kAbove, kUpRight, kLiteral };

struct Code {
  uint8_t source;
  uint8_t bits;
  uint8_t pixels;
  bool copy;  // an above run of more than one pixel; others repeat one pixel
};

// Every code by the six bits that start it; the bits after a shorter
// code do not matter.
constexpr std::array<Code, 64> MakeCodeTable() {
  std::array<Code, 64> table{};
  for (unsigned b = 0; b < 64; ++b) {
    bool above = b & 2;
    unsigned v = b >> 3;
    if (!(b & 1)) table[b] = {kLiteral, 1, 1, false};
    else if (!(b & 4)) table[b] = {above ? kAbove : kLeft, 3, 1, false};
    else if (v == 1) table[b] = {above ? kUpRight : kSecondLeft, 6, 1, false};
    else table[b] = {above ? kAbove : kLeft, 6, uint8_t(v == 0 ? kLongRun : v), above};
  }
  return table;
}
constexpr std::array<Code, 64> kCodes = MakeCodeTable();

// A step of the chunk path by the next 12 bits: the literals before the
// first 1 bit, then the code that starts there if it ends within the 12
// bits (no code otherwise: pixels 0).
constexpr unsigned kStepBits = 12;
enum StepSource : uint8_t { kStepLeft, kStepSecondLeft, kStepAbove, kStepUpRight, kStepAboveRun };

struct Step {
  uint8_t literals;
  uint8_t bits;
  uint8_t source;
  uint8_t pixels;
};

constexpr std::array<Step, 1u << kStepBits> MakeStepTable() {
  std::array<Step, 1u << kStepBits> table{};
  for (unsigned b = 0; b < 1u << kStepBits; ++b) {
    unsigned k = 0;
    while (k < kStepBits && !(b >> k & 1)) ++k;
    Code code = kCodes[(b >> k) & 63];
    if (k == kStepBits || k + code.bits > kStepBits) {
      table[b] = {uint8_t(k), uint8_t(k), kStepLeft, 0};
      continue;
    }
    uint8_t source = code.copy ? uint8_t(kStepAboveRun) : code.source;
    table[b] = {uint8_t(k), uint8_t(k + code.bits), source, code.pixels};
  }
  return table;
}
constexpr auto kSteps = MakeStepTable();

// The literal codes that start in a byte of control bits, by what the
// bits before it left open: 0 to 6 bits of a code still to skip, or the
// first one or two bits of a code seen.
constexpr unsigned kSeenOne = 7, kSeenTwo = 8, kWordStates = 9;

struct ByteStep {
  uint8_t literals;
  uint8_t exit;
};

constexpr std::array<std::array<ByteStep, 256>, kWordStates> MakeByteSteps() {
  std::array<std::array<ByteStep, 256>, kWordStates> steps{};
  for (unsigned state = 0; state < kWordStates; ++state)
    for (unsigned byte = 0; byte < 256; ++byte) {
      unsigned st = state, literals = 0;
      for (unsigned i = 0; i < 8; ++i) {
        bool bit = byte >> i & 1;
        if (st == 0) st = bit ? kSeenOne : (++literals, 0);
        else if (st == kSeenOne) st = kSeenTwo;
        else if (st == kSeenTwo) st = bit ? 3 : 0;
        else --st;
      }
      steps[state][byte] = {uint8_t(literals), uint8_t(st)};
    }
  return steps;
}
constexpr auto kByteSteps = MakeByteSteps();

uint64_t Load8(const uint8_t* p) {
  uint64_t v;
  std::memcpy(&v, p, 8);
  return v;
}
void Store8(uint8_t* p, uint64_t v) { std::memcpy(p, &v, 8); }
uint32_t Load16(const uint8_t* p) { return ReadU16(p); }

constexpr uint8_t kZeros[24] = {};

// n is 1 to 22. Overlapping stores cover every length without a loop.
void FillRun(uint8_t* d, uint8_t value, size_t n) {
  if (n >= 8) {
    uint64_t w = 0x0101010101010101ull * value;
    Store8(d, w);
    Store8(d + n - 8, w);
    if (n > 16) {
      Store8(d + 8, w);
      Store8(d + n - 16, w);
    }
  } else {
    for (size_t i = 0; i < n; ++i) d[i] = value;
  }
}

// Copies n (1 to 22) pixels from distance back. A distance shorter than
// the run repeats the pixels the run itself writes.
void CopyRun(uint8_t* d, size_t distance, size_t n) {
  const uint8_t* s = d - distance;
  if (distance < n || n < 8) {
    for (size_t i = 0; i < n; ++i) d[i] = s[i];
    return;
  }
  uint64_t a = Load8(s), b = Load8(s + n - 8);
  if (n > 16) {
    uint64_t c = Load8(s + 8), e = Load8(s + n - 16);
    Store8(d + 8, c);
    Store8(d + n - 16, e);
  }
  Store8(d, a);
  Store8(d + n - 8, b);
}

// Where decoding stands between codes.
struct Cursor {
  const uint8_t* in;    // the next literal byte; the next word when avail is 0
  uint32_t bits;        // the unread bits of the current word, next in bit 0
  unsigned avail;
  const uint8_t* word;  // the current word
  unsigned entry;       // the state its first bit began in
  size_t pos;
};

// A group of chunk steps writes whole words up to kReach bytes past the
// position. The pixels it overwrites before decoding reaches them are
// kept here, and put back when decoding stops short of them.
class Overrun {
 public:
  static constexpr size_t kReach = 192;

  void Keep(const uint8_t* out, size_t pos) {
    if (to_ >= pos + kReach) return;
    if (to_ == 0) from_ = to_ = pos;
    if (to_ - from_ + kReach > sizeof saved_) {
      std::memmove(saved_, saved_ + (to_ - 2 * kReach - from_), 2 * kReach);
      from_ = to_ - 2 * kReach;
    }
    std::memcpy(saved_ + (to_ - from_), out + to_, kReach);
    to_ += kReach;
  }
  void PutBack(uint8_t* out, size_t pos) const {
    if (to_ > pos) std::memcpy(out + pos, saved_ + (pos - from_), to_ - pos);
  }

 private:
  uint8_t saved_[1024];
  size_t from_ = 0, to_ = 0;  // saved_[i - from_] held pixel i
};

constexpr unsigned kChunkWords = 32;
// A word of a chunk is read with the 16 bytes after it, its literals and
// whatever follows them.
constexpr size_t kWordRead = 18;
// Steps go in groups of four between refills of the bit buffer; a group
// reads at most 48 bits and writes at most 4 x 34 + 40 pixels on.
constexpr unsigned kGroupBits = 4 * kStepBits;
constexpr size_t kGroupRoom = 4 * 34 + 40;
static_assert(kGroupRoom + 16 <= Overrun::kReach);
// Pixels a chunk group needs after the position: what it writes and
// what Keep saves.
constexpr size_t kChunkRoom = 2 * Overrun::kReach;

// A chunk of words taken apart. Index j runs over its words and the word
// after them.
struct Chunk {
  uint8_t bits[2 * kChunkWords + 16];
  uint8_t literals[16 * kChunkWords + 16];
  const uint8_t* wordAt[kChunkWords + 1];
  uint16_t literalsBefore[kChunkWords + 1];
  uint8_t entry[kChunkWords + 1];

  // Takes apart the words from word on (whose first bit began in state)
  // that lie far enough from the stream's end; returns how many.
  unsigned Read(const uint8_t* word, unsigned state, const uint8_t* end) {
    unsigned n = 0, j = 0;
    for (; j < kChunkWords && size_t(end - word) >= kWordRead; ++j) {
      wordAt[j] = word;
      literalsBefore[j] = uint16_t(n);
      entry[j] = uint8_t(state);
      bits[2 * j] = word[0];
      bits[2 * j + 1] = word[1];
      std::memcpy(literals + n, word + 2, 16);
      ByteStep low = kByteSteps[state][word[0]], high = kByteSteps[low.exit][word[1]];
      state = high.exit;
      n += low.literals + high.literals;
      word += 2 + low.literals + high.literals;
    }
    wordAt[j] = word;
    literalsBefore[j] = uint16_t(n);
    entry[j] = uint8_t(state);
    std::memset(bits + 2 * j, 0, sizeof bits - 2 * j);
    return j;
  }
};

// Decodes chunk after chunk while there is room; leaves the cursor where
// the exact path goes on.
void DecodeChunks(uint8_t* out, Cursor& c, const uint8_t* end, size_t count, size_t row, Overrun& overrun) {
  const size_t distances[] = {1, 2, row, row - 1, row};  // by StepSource
  // Where the word to start from lies, the state its first bit began in,
  // the bits and literals of it already read.
  const uint8_t* word = c.in;
  unsigned entry = 0, offset = 0;
  size_t skip = 0;
  if (c.avail != 0) {
    word = c.word;
    entry = c.entry;
    offset = 16 - c.avail;
    skip = size_t(c.in - (c.word + 2));
  }
  const size_t lastPos = count - kChunkRoom;
  Chunk chunk;
  size_t pos = c.pos;
  while (pos <= lastPos) {
    unsigned limit = 16 * chunk.Read(word, entry, end);
    if (offset + kGroupBits > limit) break;
    const uint8_t* next = chunk.bits;  // the next byte of bits to load
    uint64_t buf = 0;
    unsigned held = 0, done = offset;
    const uint8_t* literal = chunk.literals + skip;
    // Bits are refilled without a branch: whatever is loaded beyond the
    // count is the same bits again.
    auto refill = [&] {
      buf |= Load8(next) << held;
      next += (63 - held) >> 3;
      held |= 56;
    };
    refill();
    buf >>= offset;
    held -= offset;
    while (done + kGroupBits <= limit && pos <= lastPos) {
      overrun.Keep(out, pos);
      refill();
      for (int i = 0; i < 4; ++i) {
        // Literals, then a code. A step without a code writes words that
        // the next steps write again.
        const Step s = kSteps[buf & ((1u << kStepBits) - 1)];
        Store8(out + pos, Load8(literal));
        Store8(out + pos + 8, Load8(literal + 8));
        literal += s.literals;
        pos += s.literals;
        buf >>= s.bits;
        held -= s.bits;
        done += s.bits;
        // An above run copies words; other codes repeat one pixel. All
        // words are read before any is written.
        const uint8_t* from = out + pos - distances[s.source];
        uint64_t copy = 0 - uint64_t(s.source == kStepAboveRun);
        auto words = reinterpret_cast<const uint8_t*>((reinterpret_cast<uintptr_t>(from) & copy) |
                                                      (reinterpret_cast<uintptr_t>(kZeros) & ~copy));
        uint64_t fill = 0x0101010101010101ull * *from & ~copy;
        uint64_t x = Load8(words), y = Load8(words + 8), z = Load8(words + 16);
        Store8(out + pos, fill | x);
        Store8(out + pos + 8, fill | y);
        Store8(out + pos + 16, fill | z);
        pos += s.pixels;
      }
    }
    unsigned j = done / 16;
    word = chunk.wordAt[j];
    entry = chunk.entry[j];
    offset = done % 16;
    skip = size_t(literal - chunk.literals) - chunk.literalsBefore[j];
  }
  // The exact path reads the next word itself, and only if it is there.
  c.word = word;
  c.entry = entry;
  c.bits = offset == 0 ? 0 : Load16(word) >> offset;
  c.avail = offset == 0 ? 0 : 16 - offset;
  c.in = offset == 0 ? word : word + 2 + skip;
  c.pos = pos;
}

}  // namespace

void DecompressImage(uint8_t* out, const uint8_t* stream, size_t streamSize, int32_t pixelCount,
                     int32_t rowLength) {
  if (pixelCount <= 0) return;
  const size_t count = size_t(pixelCount);
  const size_t row = RowLengthOf(pixelCount, rowLength);
  const uint8_t* const end = stream + streamSize;
  const size_t distances[] = {1, 2, row, row - 1, 0};  // by CodeSource
  Overrun overrun;
  const uint8_t* in = stream;  // as in Cursor
  uint32_t bits = 0;
  unsigned avail = 0;
  const uint8_t* word = stream;
  unsigned entry = 0;
  size_t pos = 0;
  // Chunks need every source at least a run's length back.
  bool chunks = row >= kLongRun;
  while (pos < count) {
    if (chunks && pos >= row && count - pos >= kChunkRoom) {
      Cursor c{in, bits, avail, word, entry, pos};
      DecodeChunks(out, c, end, count, row, overrun);
      // No progress: the stream's end is near, and stays so.
      chunks = c.pos != pos;
      in = c.in, bits = c.bits, avail = c.avail, word = c.word, entry = c.entry, pos = c.pos;
      continue;
    }
    if (avail == 0) {
      if (end - in < 2) break;
      word = in;
      entry = 0;
      bits = Load16(in);
      in += 2;
      avail = 16;
    }
    if (!(bits & 1)) {
      // The literals that follow in this word have their bytes together.
      size_t n = std::min<size_t>(size_t(std::countr_zero(bits | 1u << avail)), count - pos);
      size_t have = size_t(end - in);
      if (n > have) {
        if (have) std::memcpy(out + pos, in, have);
        pos += have;
        break;
      }
      std::memcpy(out + pos, in, n);
      in += n;
      pos += n;
      bits >>= n;
      avail -= unsigned(n);
      continue;
    }
    // Only a code that goes on into the next word may read it now: the
    // bytes of literals later in this word come first.
    unsigned before = avail;
    if (avail < 6 && (avail < 3 || (bits & 4))) {
      if (end - in < 2) break;
      word = in;
      bits |= Load16(in) << avail;
      in += 2;
      avail += 16;
    }
    const Code code = kCodes[bits & 63];
    if (avail > 16) entry = code.bits - before;
    bits >>= code.bits;
    avail -= code.bits;
    size_t n = std::min<size_t>(code.pixels, count - pos);
    size_t distance = distances[code.source];
    if (distance > pos) break;
    if (code.source == kLeft) FillRun(out + pos, out[pos - 1], n);
    else CopyRun(out + pos, distance, n);
    pos += n;
  }
  overrun.PutBack(out, pos);
}

}  // namespace tobik
