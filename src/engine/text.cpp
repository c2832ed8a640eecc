/*
 * Keeps texts as reference-counted records that many Text values can share, so that copying a text
 * only raises a count. Methods that write characters first get a record no other Text holds,
 * through MakeUnique or a new block, and then bring length, zero byte and sourceIndex into line.
 * Left, Right, Mid and Line clamp their arguments and build new texts instead. Joined lengths are
 * summed in 64 bits and pass CheckTextLength before memory is taken for them.
 */
#include "engine/text.h"


#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/codepage.h"
#include "base/exit.h"
#include "base/find_bytes.h"
#include "base/languages.h"
#include "base/memory.h"
#include "engine/text_case.h"

namespace tobik {

// The count starts at 1 for the record itself, so Release can never bring it to zero and free
// static memory. A Text that holds it makes the count at least 2, which is why MakeUnique copies
// it.
TextData EmptyTextData = {1, 0, -1, {0}};

namespace {

// The bytes before the characters. A block is kHeader + length + 1 bytes, the last for the zero;
// sizeof(TextData) would also count the one-element array and its padding.
constexpr size_t kHeader = offsetof(TextData, chars);

// The new record has one reference, which the caller takes over, and no program text number. Its
// characters are not filled in; only the zero byte is set.
TextData* NewRecord(int64_t wanted) {
  int32_t length = wanted < 0 ? 0 : CheckTextLength(wanted);
  auto* d = static_cast<TextData*>(MemAlloc(kHeader + size_t(length) + 1));
  d->refCount = 1;
  d->length = length;
  d->sourceIndex = -1;
  d->chars[length] = 0;
  return d;
}

// Room to spare when a record grows by appending: half its length, within
// bounds, so that growth is geometric without doubling huge texts.
constexpr int64_t kMaxSpare = 64 << 20;

// The block size in bytes for a record growing to `length`: 100 characters get room for 150, so
// kHeader + 151 bytes. The sum is 64-bit because length plus spare can pass the 32-bit range
// before it is capped.
size_t GrownSize(int32_t length) {
  int64_t room = int64_t(length) + std::min<int64_t>(length / 2, kMaxSpare);
  return kHeader + size_t(std::min<int64_t>(room, kMaxTextLength)) + 1;
}

// The characters a record's block holds, its zero byte not counted: the
// block may be larger than the record asked for (size classes, the heap's
// rounding).
size_t RoomOf(const TextData* d) {
  size_t block = MemBlockSize(d);
  return block > kHeader ? block - kHeader - 1 : 0;
}

// Clamps a position and count the way Mid does.
void ClampRange(int32_t length, int32_t& position, int32_t& n) {
  if (position < 0) position = 0;
  if (position > length) position = length;
  if (n < 0) n = 0;
  if (n > length - position) n = length - position;
}

}  // namespace

int32_t CheckTextLength(int64_t length) {
  if (length > kMaxTextLength) OutOfMemory();
  return int32_t(length);
}

Text::Text() : data_(&EmptyTextData) { ++data_->refCount; }

Text::Text(char c) : Text(&c, c ? 1 : 0) {}

// No characters means the shared empty text, not a record of its own; FromProgram differs in this.
Text::Text(const char* bytes, int32_t count) {
  if (!bytes) count = 0;
  else if (count < 0) count = CheckTextLength(int64_t(std::strlen(bytes)));
  if (count == 0) {
    data_ = &EmptyTextData;
    ++data_->refCount;
    return;
  }
  data_ = NewRecord(count);
  std::memcpy(data_->chars, bytes, size_t(count));
}

Text Text::FromProgram(const char* bytes, int32_t count, int32_t sourceIndex) {
  TextData* d = NewRecord(count);
  if (count > 0) std::memcpy(d->chars, bytes, size_t(count));
  d->sourceIndex = sourceIndex;
  return Text(d);
}

// Leaves data_ pointing at a record that may be gone, so a caller must set data_ right after,
// unless the text itself is ending.
void Text::Release() {
  if (--data_->refCount == 0) MemFree(data_);
}

void Text::Assign(const Text& other) {
  ++other.data_->refCount;  // first, so that self-assignment is safe
  Release();
  data_ = other.data_;
}

void Text::Clear() {
  Release();
  data_ = &EmptyTextData;
  ++data_->refCount;
}

// After this the record may be written without another Text seeing it. The program text number
// goes because the characters are about to differ from that text.
void Text::MakeUnique() {
  if (data_->refCount > 1) {
    TextData* copy = NewRecord(data_->length);
    std::memcpy(copy->chars, data_->chars, size_t(data_->length));
    --data_->refCount;
    data_ = copy;
  }
  // The shared empty text is never written.
  if (data_ != &EmptyTextData) data_->sourceIndex = -1;
}

// Keeps the characters up to the shorter of the two lengths. When the text grows, the new
// characters are undefined until the caller writes them.
void Text::SetLength(int32_t n) {
  n = n < 0 ? 0 : CheckTextLength(n);
  MakeUnique();
  if (data_ == &EmptyTextData) {
    if (n == 0) return;
    --data_->refCount;
    data_ = NewRecord(n);
    return;
  }
  data_ = static_cast<TextData*>(MemRealloc(data_, kHeader + size_t(n) + 1));
  data_->length = n;
  data_->chars[n] = 0;
}

bool Text::CollatesNotAfter(const Text& o) const { return CollateTexts(*this, o) <= 0; }

int32_t Text::Find(const Text& needle) const {
  return int32_t(FindBytes(Chars(), size_t(Length()), needle.Chars(), size_t(needle.Length())));
}

Text Text::Left(int32_t n) const { return Mid(0, n); }

// Clamped before the subtraction, so that Length() - n stays between 0 and Length().
Text Text::Right(int32_t n) const {
  if (n < 0) n = 0;
  if (n > Length()) n = Length();
  return Mid(Length() - n, n);
}

// After the clamp n is never negative, so the constructor copies exactly n characters and does not
// measure up to a zero byte.
Text Text::Mid(int32_t position, int32_t n) const {
  ClampRange(Length(), position, n);
  return Text(Chars() + position, n);
}

// A break at the very end closes the last line without opening another: "a\r\nb" and "a\r\nb\r\n"
// both have 2 lines. Breaks are counted only up to the first zero byte.
int32_t Text::LineCount() const {
  int32_t breaks = 0;
  int32_t n = int32_t(std::strlen(Chars()));
  if (n > Length()) n = Length();
  for (int32_t i = 0; i + 1 < n; ++i)
    if (data_->chars[i] == '\r' && data_->chars[i + 1] == '\n') ++breaks, ++i;
  bool endsWithBreak = Length() >= 2 && data_->chars[Length() - 2] == '\r' && data_->chars[Length() - 1] == '\n';
  return Length() == 0 || endsWithBreak ? breaks : breaks + 1;
}

Text Text::Line(int32_t i) const {
  if (i < 0) i = 0;
  std::string_view v = View();
  size_t start = 0;
  for (int32_t line = 0; line < i; ++line) {
    size_t br = v.find("\r\n", start);
    if (br == std::string_view::npos) return Text();
    start = br + 2;
  }
  if (start >= v.size()) return Text();
  size_t end = v.find("\r\n", start);
  if (end == std::string_view::npos) end = v.size();
  return Mid(int32_t(start), int32_t(end - start));
}

void Text::AppendCString(const char* s) {
  if (s) AppendBytes(s, CheckTextLength(int64_t(std::strlen(s))));
}

void Text::AppendBytes(const char* bytes, int32_t count) {
  if (count <= 0) return;
  int32_t old = Length();
  int32_t length = CheckTextLength(int64_t(old) + count);
  // `bytes` may point into this text, which the reallocation can move.
  if (bytes >= data_->chars && bytes < data_->chars + old) {
    // The second reference makes SetLength copy instead of reallocating, so the old record, and
    // `bytes` in it, live until the copy is done.
    Text keep(*this);
    SetLength(length);
    std::memcpy(data_->chars + old, keep.Chars() + (bytes - keep.Chars()), size_t(count));
    return;
  }
  SetLength(length);
  std::memcpy(data_->chars + old, bytes, size_t(count));
}

void Text::AppendChar(char c) { AppendBytes(&c, 1); }

void Text::AppendInPlace(const Text& other) {
  int32_t old = Length();
  int32_t count = other.Length();
  int32_t length = CheckTextLength(int64_t(old) + count);
  if (length == 0) {
    Clear();
    return;
  }
  // A record of its own is written in place; `other` shares it only when it
  // is this very text, and then it is copied like a shared one.
  if (data_->refCount == 1 && data_ != &EmptyTextData && other.data_ != data_) {
    if (size_t(length) > RoomOf(data_)) data_ = static_cast<TextData*>(MemRealloc(data_, GrownSize(length)));
    std::memcpy(data_->chars + old, other.Chars(), size_t(count));
  } else {
    auto* d = static_cast<TextData*>(MemAlloc(GrownSize(length)));
    d->refCount = 1;
    // Both copies come before Release, because this text or `other` may be the holder of the
    // record being let go.
    std::memcpy(d->chars, Chars(), size_t(old));
    std::memcpy(d->chars + old, other.Chars(), size_t(count));
    Release();
    data_ = d;
  }
  data_->length = length;
  data_->sourceIndex = -1;
  data_->chars[length] = 0;
}

void Text::Delete(int32_t position, int32_t n) {
  ClampRange(Length(), position, n);
  if (n == 0) return;
  MakeUnique();
  // The tail moves down before SetLength shortens the block: deleting 2 characters at 1 from
  // "abcdef" moves "def" to 1, then cuts the length to 4. SetLength also writes the new zero byte.
  std::memmove(data_->chars + position, data_->chars + position + n, size_t(Length() - position - n));
  SetLength(Length() - n);
}

// Removes codes 1 to 32 and stops at a zero byte, while TrimRight removes zero bytes too.
void Text::TrimLeft() {
  int32_t i = 0;
  while (i < Length() && data_->chars[i] >= 1 && uint8_t(data_->chars[i]) <= 32) ++i;
  Delete(0, i);
}

void Text::TrimRight() {
  int32_t n = Length();
  while (n > 0 && uint8_t(data_->chars[n - 1]) <= 32) --n;
  if (n != Length()) SetLength(n);
}

void Text::Upper() {
  MakeUnique();
  const uint8_t* table = UpperTable(Language.currentCodePage);
  // Bytes map one to one, so the length stays. The loop ends at the first zero byte, and
  // characters after one inside the text keep their case.
  for (char* p = data_->chars; *p; ++p) *p = char(table[uint8_t(*p)]);
}

void Text::Lower() {
  MakeUnique();
  const uint8_t* table = LowerTable(Language.currentCodePage);
  for (char* p = data_->chars; *p; ++p) *p = char(table[uint8_t(*p)]);
}

// Only the low byte counts, as a signed number, and is then held to 0..99: 120 gives "99", but 200
// becomes -56 and gives "00". Callers with larger values must clamp first.
void Text::AppendTwoDigits(int32_t v) {
  int32_t x = int8_t(v);
  if (x > 99) x = 99;
  if (x < 0) x = 0;
  char pair[2] = {char('0' + x / 10), char('0' + x % 10)};
  AppendBytes(pair, 2);
}

void Text::AppendTwoDigitsSpaced(int32_t v) {
  int32_t start = Length();
  AppendTwoDigits(v);
  if (data_->chars[start] == '0') data_->chars[start] = ' ';
}

// The low 16 bits, signed, held to 0..9999 and written as two pairs: 2024 gives "20" and "24".
// Each half is at most 99, within what AppendTwoDigits takes.
void Text::AppendFourDigits(int32_t v) {
  int32_t x = int16_t(v);
  if (x > 9999) x = 9999;
  if (x < 0) x = 0;
  AppendTwoDigits(x / 100);
  AppendTwoDigits(x % 100);
}

// Builds a new record even when one side is empty, so the result never carries a program text
// number from an operand.
Text Text::Concat(const Text& a, const Text& b) {
  int64_t length = int64_t(a.Length()) + b.Length();
  if (length == 0) return Text();
  TextData* d = NewRecord(length);
  std::memcpy(d->chars, a.Chars(), size_t(a.Length()));
  std::memcpy(d->chars + a.Length(), b.Chars(), size_t(b.Length()));
  return Text(d);
}

Text Text::Concat(const Text& a, const char* b) { return Concat(a, Text(b, -1)); }
Text Text::Concat(char a, const Text& b) { return Concat(Text(a), b); }
Text Text::Concat(const Text& a, char b) { return Concat(a, Text(b)); }

Text Text::FromHex8(uint32_t v) {
  char buf[9];
  std::snprintf(buf, sizeof buf, "%08X", v);
  return Text(buf, 8);
}

// The result has as many bytes as the code page needs, which can differ from the number of units.
Text Text::FromWide(const char16_t* units, int32_t count) {
  if (!units) return Text();
  if (count < 0) {
    count = 0;
    while (units[count]) ++count;
  }
  std::string bytes;
  WideToCodePage(units, size_t(count), Language.currentCodePage, bytes);
  return Text(bytes);
}

int32_t Text::ToWide(char16_t* buffer) const {
  std::u16string wide;
  CodePageToWide(View(), Language.currentCodePage, wide);
  std::memcpy(buffer, wide.data(), wide.size() * sizeof(char16_t));
  buffer[wide.size()] = 0;
  return int32_t(wide.size());
}

}  // namespace tobik
