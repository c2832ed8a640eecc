/*
 * Appends a program file to a runtime executable and finds it again. The last 24 bytes hold a
 * magic, an offset and a size. Packing writes this trailer, while reading and stripping accept it
 * through one shared check, so all three depend on the same layout. The PE section lookup stands
 * apart and takes the program out of an executable image already in memory.
 */
#include "program/locate.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "base/byte_order.h"
#include "program/program_image.h"

namespace tobik {

namespace {

void PutU64(std::vector<uint8_t>& out, uint64_t v) {
  for (int i = 0; i < 8; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

// Offset and size of a packed program, when the trailer is sound.
bool FindTrailer(const uint8_t* end, uint64_t fileSize, uint64_t& offset, uint64_t& size) {
  // Comes first because the pointer and the subtractions below would go out of range for a shorter
  // file. Only the 24 bytes before `end` are read, so a caller may pass just the trailer with the
  // whole file's size.
  if (fileSize < kPackTrailerSize) return false;
  const uint8_t* t = end - kPackTrailerSize;
  if (std::memcmp(t, kPackMagic, 8) != 0) return false;
  offset = ReadU64(t + 8);
  size = ReadU64(t + 16);
  // Program and trailer must fill the file exactly: with 1000 bytes and offset 700 the size has to
  // be 276. The first test keeps the second subtraction from wrapping.
  return offset <= fileSize - kPackTrailerSize && size == fileSize - kPackTrailerSize - offset;
}

}  // namespace

bool ReadPackedProgram(const std::string& exePath, std::vector<uint8_t>& program) {
  std::FILE* f = std::fopen(exePath.c_str(), "rb");
  if (!f) return false;
  bool ok = false;
  uint8_t trailer[kPackTrailerSize];
  if (std::fseek(f, 0, SEEK_END) == 0) {
    long size = std::ftell(f);
    uint64_t offset, length;
    if (size >= long(kPackTrailerSize) && std::fseek(f, size - long(kPackTrailerSize), SEEK_SET) == 0 &&
        std::fread(trailer, 1, sizeof trailer, f) == sizeof trailer &&
        FindTrailer(trailer + sizeof trailer, uint64_t(size), offset, length) &&
        std::fseek(f, long(offset), SEEK_SET) == 0) {
      program.resize(length);
      ok = std::fread(program.data(), 1, length, f) == length;
    }
  }
  std::fclose(f);
  return ok;
}

void StripPackedProgram(std::vector<uint8_t>& runtime) {
  uint64_t offset, size;
  if (FindTrailer(runtime.data() + runtime.size(), runtime.size(), offset, size)) runtime.resize(offset);
}

std::vector<uint8_t> PackProgram(const std::vector<uint8_t>& runtime, const std::vector<uint8_t>& program) {
  std::vector<uint8_t> out = runtime;
  StripPackedProgram(out);
  uint64_t offset = out.size();
  out.insert(out.end(), program.begin(), program.end());
  // Eight characters, without the array's terminating zero.
  out.insert(out.end(), kPackMagic, kPackMagic + 8);
  PutU64(out, offset);
  PutU64(out, program.size());
  return out;
}

bool ExtractPeSection(const std::vector<uint8_t>& pe, const char* name, std::vector<uint8_t>& out, std::string& error) {
  auto fail = [&](const std::string& what) {
    error = "not a usable Windows executable: " + what;
    return false;
  };
  uint64_t size = pe.size();
  if (size < 0x40 || pe[0] != 'M' || pe[1] != 'Z') return fail("no MZ header");
  uint64_t peOffset = ReadU32(&pe[0x3C]);
  // 24 bytes are the signature and the 20-byte COFF header, so the reads through `coff` stay
  // inside the file.
  if (peOffset + 24 > size || std::memcmp(&pe[peOffset], "PE\0\0", 4) != 0) return fail("no PE signature");
  const uint8_t* coff = &pe[peOffset + 4];
  uint32_t sections = coff[2] | coff[3] << 8;
  uint32_t optionalSize = coff[16] | coff[17] << 8;
  uint64_t table = peOffset + 24 + optionalSize;
  if (table + uint64_t(sections) * 40 > size) return fail("section table runs past the end of the file");
  for (uint32_t i = 0; i < sections; ++i) {
    const uint8_t* s = &pe[table + 40 * i];
    // The ninth byte ends a name that fills all eight.
    char sectionName[9] = {};
    std::memcpy(sectionName, s, 8);
    if (std::strcmp(sectionName, name) != 0) continue;
    uint64_t virtualSize = ReadU32(s + 8);
    uint64_t rawSize = ReadU32(s + 16);
    uint64_t rawOffset = ReadU32(s + 20);
    // Raw data is padded in the file: virtual size 0x1234 with raw size 0x1400 gives 0x1234. A
    // virtual size of 0, or one above the raw size, gives the raw size.
    uint64_t length = virtualSize && virtualSize < rawSize ? virtualSize : rawSize;
    if (rawOffset + length > size) return fail(std::string("section ") + name + " runs past the end of the file");
    out.assign(pe.begin() + long(rawOffset), pe.begin() + long(rawOffset + length));
    return true;
  }
  return fail(std::string("it has no ") + name + " section");
}

}  // namespace tobik
