// Writing streams whose 16-bit control words lie between data bytes: a
// reader takes the next word when it needs a bit and has none left, and
// takes data bytes where it stands.
#pragma once
#include <cstddef>
#include <cstdint>

namespace tobik {

// A word's place is taken when its first bit comes, so data bytes go
// straight behind the word that holds the bits read before them. out must
// have room for the whole stream.
struct ControlWordSink {
  uint8_t* out;
  size_t size = 2;
  size_t slot = 0;
  uint32_t word = 0;
  unsigned used = 0;

  // n (at most 16) bits of value, bit 0 first. A full word waits for the
  // next bit: a byte read after the word's last bit belongs behind it.
  void Put(uint32_t value, unsigned n) {
    word |= value << used;
    used += n;
    if (used > 16) {
      StoreWord();
      slot = size;
      size += 2;
      word >>= 16;
      used -= 16;
    }
  }
  void Byte(uint8_t b) { out[size++] = b; }
  // The last word with its unused bits 0; returns the stream's length.
  size_t Finish() {
    StoreWord();
    return size;
  }

 private:
  void StoreWord() {
    out[slot] = uint8_t(word);
    out[slot + 1] = uint8_t(word >> 8);
  }
};

}  // namespace tobik
