// The text value: a pointer to a shared, reference-counted record.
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

class Text {
 public:
  Text();
  Text(const char* bytes, int32_t count);  // count < 0: up to the zero byte
  explicit Text(std::string_view bytes) : Text(bytes.data(), int32_t(bytes.size())) {}
  Text(const Text& other) : data_(other.data_) { ++data_->refCount; }
  Text& operator=(const Text& other) {
    Assign(other);
    return *this;
  }
  ~Text() { Release(); }

  int32_t Length() const { return data_->length; }
  const char* Chars() const { return data_->chars; }
  int32_t SourceIndex() const { return data_->sourceIndex; }
  void SetSourceIndex(int32_t k) { data_->sourceIndex = k; }
  std::string_view View() const { return {data_->chars, size_t(data_->length)}; }
  bool Equals(const Text& o) const { return View() == o.View(); }
  const TextData* Data() const { return data_; }

  void Assign(const Text& other);
  void Clear();
  void MakeUnique();
  void SetLength(int32_t n);
  void Append(const Text& other) { AppendBytes(other.Chars(), other.Length()); }
  void AppendBytes(const char* bytes, int32_t count);
  static Text Concat(const Text& a, const Text& b);

 private:
  void Release();
  TextData* data_;
};

extern TextData EmptyTextData;

}  // namespace tobik
