// The text value: a pointer to a shared, reference-counted record of 8-bit
// characters in the current language's code page, always zero-terminated.
#pragma once
#include <cstdint>
#include <string_view>

namespace tobik {

struct TextData {
  int32_t refCount;
  int32_t length;
  int32_t sourceIndex;  // program text number of an unchanged copy, else -1
  char chars[1];        // length characters and a zero byte
};

extern TextData EmptyTextData;

// The longest text there can be; an operation that would make a longer one
// ends the program as out of memory.
constexpr int32_t kMaxTextLength = INT32_MAX - 64;
// `length` when a text can be that long; otherwise the out-of-memory exit.
int32_t CheckTextLength(int64_t length);

class Text {
 public:
  Text();
  explicit Text(char c);                   // character 0 gives the empty text
  Text(const char* bytes, int32_t count);  // count < 0: up to the zero byte; null: empty
  explicit Text(std::string_view bytes) : Text(bytes.data(), CheckTextLength(int64_t(bytes.size()))) {}
  Text(const Text& other) : data_(other.data_) { ++data_->refCount; }
  Text& operator=(const Text& other) {
    Assign(other);
    return *this;
  }
  ~Text() { Release(); }

  // A fresh record even for no characters, so that it can carry the
  // number of the program text it comes from.
  static Text FromProgram(const char* bytes, int32_t count, int32_t sourceIndex);
  // Conversions from and to UTF-16 in the current code page.
  static Text FromWide(const char16_t* units, int32_t count);  // count < 0: up to a zero unit
  int32_t ToWide(char16_t* buffer) const;                      // length + 1 units at least

  // Reading.
  int32_t Length() const { return data_->length; }
  const char* Chars() const { return data_->chars; }
  int32_t SourceIndex() const { return data_->sourceIndex; }
  void SetSourceIndex(int32_t k) { data_->sourceIndex = k; }
  std::string_view View() const { return {data_->chars, size_t(data_->length)}; }
  const TextData* Data() const { return data_; }
  char CharAt(int32_t i) const { return i >= 0 && i < Length() ? data_->chars[i] : 0; }
  bool Equals(const Text& o) const { return View() == o.View(); }
  bool CollatesNotAfter(const Text& o) const;
  int32_t Find(const Text& needle) const;
  Text Left(int32_t n) const;
  Text Right(int32_t n) const;
  Text Mid(int32_t position, int32_t n) const;
  int32_t LineCount() const;
  Text Line(int32_t i) const;

  // Changing in place; each makes the record its own first.
  void Assign(const Text& other);
  void Clear();
  void MakeUnique();
  void SetLength(int32_t n);
  void Append(const Text& other) { AppendBytes(other.Chars(), other.Length()); }
  void AppendCString(const char* s);
  void AppendBytes(const char* bytes, int32_t count);
  void AppendChar(char c);
  // Appends as Concat would join (no program text number, the shared empty
  // text for nothing), in this record when it is not shared. A record that
  // grows keeps room to spare, so that a text built by many appends is
  // copied only a few times.
  void AppendInPlace(const Text& other);
  void Delete(int32_t position, int32_t n);
  void TrimLeft();
  void TrimRight();
  void Upper();
  void Lower();
  void AppendTwoDigits(int32_t v);
  void AppendTwoDigitsSpaced(int32_t v);
  void AppendFourDigits(int32_t v);

  // Building new texts.
  static Text Concat(const Text& a, const Text& b);
  static Text Concat(const Text& a, const char* b);
  static Text Concat(char a, const Text& b);
  static Text Concat(const Text& a, char b);
  static Text FromHex8(uint32_t v);

 private:
  explicit Text(TextData* adopted) : data_(adopted) {}
  void Release();
  TextData* data_;
};

}  // namespace tobik
