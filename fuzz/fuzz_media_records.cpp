// Fuzz target: any bytes as the media records of a program file, run. The
// input is split into a map, a sprite and a sound record (two 16-bit
// lengths first); a fixed program makes the map its field, walks the
// sprite across it and converts, joins and plays the sound, headless in
// virtual time for a few ticks. Loading and using the records must never
// crash or touch memory outside the runtime's buffers.
// Records that are only large are left out: a field of more than 4096
// squares, sprites of more than 4096 pictures or pictures above 256 pixels
// a side cost memory and time (their limits have tests of their own, and
// end a run as exhausted memory), not safety.
#include <signal.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "base/constant_tables.h"
#include "base/languages.h"
#include "engine/exec_item.h"
#include "engine/main_loop.h"
#include "fuzz_runtime.h"
#include "platform/platform.h"
#include "program/program_image.h"
#include "tools/program_text.h"

namespace {

std::string Base64(const uint8_t* p, size_t n) {
  static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (size_t i = 0; i < n; i += 3) {
    uint32_t v = uint32_t(p[i]) << 16 | (i + 1 < n ? uint32_t(p[i + 1]) << 8 : 0) | (i + 2 < n ? p[i + 2] : 0);
    out += digits[v >> 18 & 63];
    out += digits[v >> 12 & 63];
    out += i + 1 < n ? digits[v >> 6 & 63] : '=';
    out += i + 2 < n ? digits[v & 63] : '=';
  }
  return out;
}

const char kProgram[] = R"(
main
  code
    e250 $a
      3
    e251 $a
      2
    e299
      $s
    $t
      e541
        $s
        e537
          e536
            e535
              $s
        e542
          e538
            $s
          3
    e299
      $t
      0.5
      1
    $s
      e534
        e540
          $t
    wait
    wait
    wait
)";

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  static char folder[] = "/tmp/tobik_fuzz_media_XXXXXX";
  return tobik::fuzz::StartFuzzRuntime(folder) ? 0 : 1;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tobik;
  if (size < 4) return 0;
  size_t mapBytes = ReadU16(data) % (size - 3), spriteBytes = ReadU16(data + 2) % (size - 3 - mapBytes);
  const uint8_t* map = data + 4;
  const uint8_t* sprite = map + mapBytes;
  const uint8_t* sound = sprite + spriteBytes;
  size_t soundBytes = size - 4 - mapBytes - spriteBytes;
  auto atLeast1 = [](uint32_t v) { return uint64_t(v < 1 ? 1 : v); };
  if (mapBytes >= 8 && atLeast1(ReadU32(map)) * atLeast1(ReadU32(map + 4)) > 4096) return 0;
  if (spriteBytes >= 16 && (atLeast1(ReadU32(sprite)) * atLeast1(ReadU32(sprite + 4)) > 4096 ||
                            ReadU16(sprite + 12) > 256 || ReadU16(sprite + 14) > 256))
    return 0;
  std::string text = "global\n  map field = bytes \"" + Base64(map, mapBytes) + "\"\n  sprite a = bytes \"" +
                     Base64(sprite, spriteBytes) + "\"\n  sound s = bytes \"" + Base64(sound, soundBytes) +
                     "\"\n  sound t\n" + kProgram;
  std::vector<uint8_t> file;
  std::string error;
  if (!AssembleProgram(text, "fuzz.tobs", file, error)) return 0;
  ProgramBytes = std::move(file);
  fuzz::RunFuzzProgram(10);
  return 0;
}
