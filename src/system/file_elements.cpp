// Elements of the program's files: names, positions, flags, and values of
// every width read from the input file and written to the output file.
#include <cmath>
#include <cstring>

#include "base/exit.h"
#include "engine/compiler.h"
#include "engine/element_ids.h"
#include "engine/element_registry.h"
#include "engine/operands.h"
#include "system/aliases.h"
#include "system/files.h"

namespace tobik {

namespace {

// ---- Names, positions, size, flags.

void ExecInputName(Text& out) { out = Files.inputName; }
void ExecSetInputName() { SetInputName(ReadTextOperand()); }
void ExecOutputName(Text& out) { out = Files.outputName; }
void ExecSetOutputName() { SetOutputName(ReadTextOperand()); }

double ExecInputPos() { return Files.inputPos; }
// A negative position becomes 0, so -5 goes to the start of the file. No upper limit is applied
// here, and a position beyond the file's end is stored as given.
void ExecSetInputPos() {
  int32_t v = ReadInt32Operand();
  Files.inputPos = v < 0 ? 0 : v;
}
double ExecOutputPos() { return Files.outputPos; }
void ExecSetOutputPos() {
  int32_t v = ReadInt32Operand();
  Files.outputPos = v < 0 ? 0 : v;
}

double ExecFileSize() { return double(InputFileSize()); }
// The size is read from the input file but set on the output file. The operand is 64 bits wide, so
// sizes of 2 GB and more fit; a negative one becomes 0.
void ExecSetFileSize() {
  int64_t size = ReadInt64Operand();
  SetOutputFileSize(size > 0 ? size : 0);
}

uint8_t ExecFileError() { return Files.fileError; }
void ExecSetFileError() { Files.fileError = RunLogical(); }
void ExecToggleFileError() { Files.fileError = !Files.fileError; }

double ExecFixedLength() { return Files.fixedTextLength; }
// A length set here is at least 1, so fixed-length reads and writes handle at least one character.
void ExecSetFixedLength() {
  int32_t v = ReadInt32Operand();
  Files.fixedTextLength = v < 1 ? 1 : v;
}

uint8_t ExecUnicodeMode() { return Files.unicodeMode; }
void ExecSetUnicodeMode() { Files.unicodeMode = RunLogical(); }
void ExecToggleUnicodeMode() { Files.unicodeMode = !Files.unicodeMode; }

// ---- Numbers of every width, little-endian.

uint32_t ReadBytes(int n) {
  // The first byte read is the lowest: 34 12 in the file gives 0x1234. n may be at most 4, since a
  // shift by 32 bits or more is undefined for this type.
  uint32_t v = 0;
  for (int i = 0; i < n; ++i) v |= uint32_t(ReadByte()) << (8 * i);
  return v;
}

// Mirrors ReadBytes, lowest byte first. Bits above the n bytes are dropped, so range checks belong
// to the caller.
void WriteBytes(uint32_t v, int n) {
  for (int i = 0; i < n; ++i) WriteByte(uint8_t(v >> (8 * i)));
}

template <int kBytes, bool kSigned>
double ExecReadInteger() {
  uint32_t v = ReadBytes(kBytes);
  if (!kSigned) return v;
  // Moves the value's sign bit to bit 31, so that the signed shift back fills the upper bits with
  // it. For one byte the shift is 24: 0xFE becomes 0xFE000000 and then -2.
  int shift = 32 - 8 * kBytes;
  return double(int32_t(v << shift) >> shift);
}

// Clamped to the width's range after rounding to the nearest integer.
template <int kBytes, bool kSigned>
void ExecWriteInteger() {
  // In the default rounding mode halves go to the even neighbour: 2.5 writes 2 and 3.5 writes 4.
  double v = std::nearbyint(RunNumber());
  double lo = kSigned ? -std::ldexp(1.0, 8 * kBytes - 1) : 0;
  // One byte gives -128 to 127 signed and 0 to 255 unsigned, so 300 is written as 127 or 255.
  double hi = kSigned ? std::ldexp(1.0, 8 * kBytes - 1) - 1 : std::ldexp(1.0, 8 * kBytes) - 1;
  // Both comparisons of the clamp are false for NaN, which would then reach the integer
  // conversion, where it is undefined.
  if (std::isnan(v)) v = 0;
  v = v < lo ? lo : v > hi ? hi : v;
  // Going through int64_t gives negative values their two's complement bits: -2 becomes
  // 0xFFFFFFFE, and one byte of it is FE.
  WriteBytes(uint32_t(int64_t(v)), kBytes);
}

double ExecReadInt32() { return int32_t(ReadBytes(4)); }
// The clamp of ExecWriteInteger does not apply here; the operand comes from ReadInt32Operand
// already 32 bits wide.
void ExecWriteInt32() { WriteBytes(uint32_t(ReadInt32Operand()), 4); }

double ExecReadUint32() { return ReadBytes(4); }
// (value + 0.5) truncated; negative gives 0, 2^32 and above wrap.
void ExecWriteUint32() {
  // Halves go up here, unlike in ExecWriteInteger: 2.5 gives 3. For -3 the sum is -2.5, truncated
  // to -2 and written as 0. NaN fails the test for v > 0 and is written as 0 too.
  double v = std::trunc(RunNumber() + 0.5);
  WriteBytes(v > 0 ? Low32BitsOf(v) : 0, 4);
}

double ExecReadFloat() {
  uint32_t bits = ReadBytes(4);
  float f;
  // Copies the bit pattern; a cast would convert the integer's value instead.
  std::memcpy(&f, &bits, 4);
  return f;
}
void ExecWriteFloat() {
  // Rounds to float precision, so a value such as 0.1 does not read back as exactly the same
  // double.
  float f = float(RunNumber());
  uint32_t bits;
  std::memcpy(&bits, &f, 4);
  WriteBytes(bits, 4);
}

double ExecReadDouble() {
  // The two initialisers run in order, so the low half is read first. Both are 64 bits wide
  // because hi is shifted by 32 below.
  uint64_t lo = ReadBytes(4), hi = ReadBytes(4);
  uint64_t bits = lo | hi << 32;
  double d;
  std::memcpy(&d, &bits, 8);
  return d;
}
void ExecWriteDouble() {
  double d = RunNumber();
  uint64_t bits;
  std::memcpy(&bits, &d, 8);
  // Low half first, the order in which ExecReadDouble takes them.
  WriteBytes(uint32_t(bits), 4);
  WriteBytes(uint32_t(bits >> 32), 4);
}

// Any byte but 0 reads as true, while writing produces just 0 or 1.
uint8_t ExecReadLogical() { return ReadByte() != 0; }
void ExecWriteLogical() { WriteByte(RunLogical() ? 1 : 0); }

// ---- Texts, as bytes or, in Unicode mode, as UTF-16 units.

uint16_t ReadCharacter() { return Files.unicodeMode ? ReadUnit() : ReadByte(); }

// Characters read so far, as a text of the current code page.
struct TextCollector {
  // Unicode mode fills units and byte mode fills bytes, so the sum of the two sizes is the length
  // so far. The mode must not change between the first Add and Done, which picks one of them by
  // the mode at that moment.
  std::u16string units;
  std::string bytes;
  void Add(uint16_t c) {
    // The test is >= because one more character is about to be added, while AddBytes counts its n
    // bytes in and uses >. Both let a text reach exactly kMaxTextLength.
    if (units.size() + bytes.size() >= size_t(kMaxTextLength)) OutOfMemory();
    if (Files.unicodeMode) units += char16_t(c);
    else bytes += char(c);
  }
  void AddBytes(const uint8_t* p, int32_t n) {
    if (bytes.size() + size_t(n) > size_t(kMaxTextLength)) OutOfMemory();
    bytes.append(reinterpret_cast<const char*>(p), size_t(n));
  }
  Text Done() const {
    return Files.unicodeMode ? Text::FromWide(units.data(), int32_t(units.size())) : Text(bytes);
  }
};

// count is in UTF-16 units in Unicode mode and in bytes otherwise. The callers here pass INT32_MAX
// to write the whole text.
void WriteCharacters(const Text& t, int32_t count) {
  if (Files.unicodeMode) {
    std::u16string wide(size_t(t.Length()) + 1, u'\0');
    int32_t n = t.ToWide(wide.data());
    for (int32_t i = 0; i < n && i < count; ++i) WriteUnit(wide[size_t(i)]);
  } else {
    WriteBlock(t.Chars(), t.Length() < count ? t.Length() : count);
  }
}
void WriteCharacter(uint16_t c) {
  if (Files.unicodeMode) WriteUnit(c);
  else WriteByte(uint8_t(c));
}

// Collects characters up to the first for which `ends` holds, which is read
// too and returned; 0 (which always ends) at the end of the file.
template <class Ends>
uint16_t ReadUntil(TextCollector& c, Ends ends) {
  // Bytes are taken a buffered stretch at a time.
  while (!Files.unicodeMode) {
    const uint8_t* p;
    int32_t n = PeekInput(p);
    int32_t i = 0;
    while (i < n && p[i] != 0 && !ends(p[i])) ++i;
    c.AddBytes(p, i);
    SkipInput(i);
    // i < n means a zero or an end character was found; it is left unread for the loop below. n ==
    // 0 means there is no more input. Otherwise the whole stretch was taken and the next one is
    // looked at.
    if (i < n || n == 0) break;
  }
  // In byte mode this picks up the character that stopped the stretches; in Unicode mode it does
  // all the collecting. It relies on ReadCharacter giving 0 at the end of the file.
  for (;;) {
    uint16_t ch = ReadCharacter();
    if (ch == 0 || ends(ch)) return ch;
    c.Add(ch);
  }
}

void ExecReadZeroText(Text& out) {
  TextCollector c;
  // No character ends the text here, which leaves the zero that ReadUntil stops at by itself.
  ReadUntil(c, [](uint16_t) { return false; });
  out = c.Done();
}
void ExecWriteZeroText() {
  Text t = ReadTextOperand();
  WriteCharacters(t, INT32_MAX);
  WriteCharacter(0);
}

// CR, LF, CR LF and LF CR all end a line.
void ExecReadLine(Text& out) {
  TextCollector c;
  uint16_t ch = ReadUntil(c, [](uint16_t ch) { return ch == '\r' || ch == '\n'; });
  if (ch != 0) {
    // Only the opposite character belongs to the same line end. After "a" CR LF the LF is taken
    // too, but in "a" LF LF the second LF is put back and the next read gives an empty line.
    uint16_t pair = ch == '\r' ? '\n' : '\r';
    // Putting the position back undoes the read in both modes, whether the character took one byte
    // or two.
    int32_t before = Files.inputPos;
    if (ReadCharacter() != pair) Files.inputPos = before;
  }
  out = c.Done();
}
void ExecWriteLine() {
  Text t = ReadTextOperand();
  WriteCharacters(t, INT32_MAX);
  WriteCharacter('\r');
  WriteCharacter('\n');
}

void ExecReadFixedText(Text& out) {
  TextCollector c;
  // Reads the full length even after a zero, so the position ends up behind the whole field. Zeros
  // become spaces, and the trim below then removes either kind of padding: "AB" and two zeros read
  // with length 4 give "AB", while a zero between letters stays as a space.
  for (int32_t i = 0; i < Files.fixedTextLength; ++i) {
    uint16_t ch = ReadCharacter();
    c.Add(ch == 0 ? ' ' : ch);
  }
  out = c.Done();
  out.TrimRight();
}
void ExecWriteFixedText() {
  Text t = ReadTextOperand();
  int32_t n = Files.fixedTextLength;
  // Bytes can be counted at once; the number of UTF-16 units is known only after the conversion
  // below.
  int32_t written = Files.unicodeMode ? 0 : (t.Length() < n ? t.Length() : n);
  if (Files.unicodeMode) {
    std::u16string wide(size_t(t.Length()) + 1, u'\0');
    written = t.ToWide(wide.data());
    if (written > n) written = n;
    for (int32_t i = 0; i < written; ++i) WriteUnit(wide[size_t(i)]);
  } else {
    WriteBlock(t.Chars(), written);
  }
  // Pads to the full length, so each field has the same number of characters: "AB" with length 5
  // is followed by three spaces, and a longer text was cut above.
  for (int32_t i = written; i < n; ++i) WriteCharacter(' ');
}

void ExecInputAlias(Text& out) { out = InputAlias(); }
void ExecSetOutputAlias() { SetOutputAlias(ReadTextOperand()); }

constexpr Operand kText[] = {{Kind::Text}};
constexpr Operand kNumber[] = {{Kind::Number}};
constexpr Operand kLogical[] = {{Kind::Logical}};

// Makes two rows with one id, the Number row that reads and the Command row that writes. READ and
// WRITE need parentheses when they hold a template comma, which would otherwise split the macro's
// arguments. MEANING must be a string literal, as it is joined to the word before it.
#define NUMBER_IO(ID, READ, WRITE, MEANING)                                                                    \
  ElementRow{.id = ID, .kind = Kind::Number, .shape = Shape::Plain, .fn = AsAny(READ), .meaning = "read " MEANING}, \
      ElementRow {                                                                                             \
    .id = ID, .kind = Kind::Command, .shape = Shape::Operand, .fn = AsAny(WRITE), .operands = kNumber, \
    .meaning = "write " MEANING                                                             \
  }

// One id can act on different files: as values kFileSize and kFileAlias ask about the input file,
// as commands they change the output file. The commands for the two flags have a compile function,
// which is given both a setting and a toggling function.
const ElementRow kFileElements[] = {
    {.id = kInputFile, .kind = Kind::Text, .shape = Shape::Plain, .fn = AsAny(ExecInputName), .meaning = "input file name"},
    {.id = kInputFile, .kind = Kind::Command, .shape = Shape::Operand, .fn = AsAny(ExecSetInputName), .operands = kText, .meaning = "set the input file name"},
    {.id = kOutputFile, .kind = Kind::Text, .shape = Shape::Plain, .fn = AsAny(ExecOutputName), .meaning = "output file name"},
    {.id = kOutputFile, .kind = Kind::Command, .shape = Shape::Operand, .fn = AsAny(ExecSetOutputName), .operands = kText, .meaning = "set the output file name"},
    {.id = kInputPosition, .kind = Kind::Number, .shape = Shape::Plain, .fn = AsAny(ExecInputPos), .meaning = "input position"},
    {.id = kInputPosition, .kind = Kind::Command, .shape = Shape::Operand, .fn = AsAny(ExecSetInputPos), .operands = kNumber, .meaning = "set the input position"},
    {.id = kOutputPosition, .kind = Kind::Number, .shape = Shape::Plain, .fn = AsAny(ExecOutputPos), .meaning = "output position"},
    {.id = kOutputPosition, .kind = Kind::Command, .shape = Shape::Operand, .fn = AsAny(ExecSetOutputPos), .operands = kNumber, .meaning = "set the output position"},
    {.id = kFileSize, .kind = Kind::Number, .shape = Shape::Plain, .fn = AsAny(ExecFileSize), .meaning = "input file size"},
    {.id = kFileSize, .kind = Kind::Command, .shape = Shape::Operand, .fn = AsAny(ExecSetFileSize), .operands = kNumber, .meaning = "set the output file size"},
    {.id = kFileError, .kind = Kind::Logical, .shape = Shape::Plain, .fn = AsAny(ExecFileError), .meaning = "file error"},
    {.id = kFileError, .kind = Kind::Command, .shape = Shape::Custom, .fn = AsAny(ExecSetFileError),
     .compile = CompileLogicalSetting<ExecSetFileError, ExecToggleFileError>,
     .meaning = "set the file error flag"},
    {.id = kFixedTextLength, .kind = Kind::Number, .shape = Shape::Plain, .fn = AsAny(ExecFixedLength),
     .meaning = "length of fixed-length texts"},
    {.id = kFixedTextLength, .kind = Kind::Command, .shape = Shape::Operand, .fn = AsAny(ExecSetFixedLength), .operands = kNumber, .meaning = "set the length of fixed-length texts"},
    {.id = kUnicodeMode, .kind = Kind::Logical, .shape = Shape::Plain, .fn = AsAny(ExecUnicodeMode), .meaning = "Unicode mode"},
    {.id = kUnicodeMode, .kind = Kind::Command, .shape = Shape::Custom, .fn = AsAny(ExecSetUnicodeMode),
     .compile = CompileLogicalSetting<ExecSetUnicodeMode, ExecToggleUnicodeMode>,
     .meaning = "set Unicode mode"},
    NUMBER_IO(kFileInt8, (ExecReadInteger<1, true>), (ExecWriteInteger<1, true>), "a signed byte"),
    NUMBER_IO(kFileUint8, (ExecReadInteger<1, false>), (ExecWriteInteger<1, false>), "an unsigned byte"),
    NUMBER_IO(kFileInt16, (ExecReadInteger<2, true>), (ExecWriteInteger<2, true>), "a signed 16-bit value"),
    NUMBER_IO(kFileUint16, (ExecReadInteger<2, false>), (ExecWriteInteger<2, false>), "an unsigned 16-bit value"),
    NUMBER_IO(kFileInt24, (ExecReadInteger<3, true>), (ExecWriteInteger<3, true>), "a signed 24-bit value"),
    NUMBER_IO(kFileUint24, (ExecReadInteger<3, false>), (ExecWriteInteger<3, false>), "an unsigned 24-bit value"),
    NUMBER_IO(kFileInt32, ExecReadInt32, ExecWriteInt32, "a signed 32-bit value"),
    NUMBER_IO(kFileUint32, ExecReadUint32, ExecWriteUint32, "an unsigned 32-bit value"),
    NUMBER_IO(kFileFloat, ExecReadFloat, ExecWriteFloat, "a 32-bit float"),
    NUMBER_IO(kFileDouble, ExecReadDouble, ExecWriteDouble, "a 64-bit double"),
    {.id = kFileLogical, .kind = Kind::Logical, .shape = Shape::Plain, .fn = AsAny(ExecReadLogical),
     .meaning = "read a logical byte"},
    {.id = kFileLogical, .kind = Kind::Command, .shape = Shape::Operand, .fn = AsAny(ExecWriteLogical), .operands = kLogical, .meaning = "write a logical byte"},
    {.id = kFileZeroText, .kind = Kind::Text, .shape = Shape::Plain, .fn = AsAny(ExecReadZeroText),
     .meaning = "read a text up to a zero"},
    {.id = kFileZeroText, .kind = Kind::Command, .shape = Shape::Operand, .fn = AsAny(ExecWriteZeroText), .operands = kText, .meaning = "write a text and a zero"},
    {.id = kFileLine, .kind = Kind::Text, .shape = Shape::Plain, .fn = AsAny(ExecReadLine), .meaning = "read a line"},
    {.id = kFileLine, .kind = Kind::Command, .shape = Shape::Operand, .fn = AsAny(ExecWriteLine), .operands = kText, .meaning = "write a text and CR LF"},
    {.id = kFileFixedText, .kind = Kind::Text, .shape = Shape::Plain, .fn = AsAny(ExecReadFixedText),
     .meaning = "read a fixed-length text"},
    {.id = kFileFixedText, .kind = Kind::Command, .shape = Shape::Operand, .fn = AsAny(ExecWriteFixedText), .operands = kText, .meaning = "write a fixed-length text"},
    {.id = kFileAlias, .kind = Kind::Text, .shape = Shape::Plain, .fn = AsAny(ExecInputAlias),
     .meaning = "alias of the input file"},
    {.id = kFileAlias, .kind = Kind::Command, .shape = Shape::Operand, .fn = AsAny(ExecSetOutputAlias), .operands = kText, .meaning = "set the alias of the output file"},
};

}  // namespace

void RegisterFileElements() { RegisterElements(kFileElements); }

}  // namespace tobik
