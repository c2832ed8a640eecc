#include "engine/text.h"

#include <cstring>

#include "host/memory.h"

namespace tobik {

TextData EmptyTextData = {1, 0, -1, {0}};

namespace {

constexpr size_t kHeader = offsetof(TextData, chars);

TextData* NewRecord(int32_t length) {
  if (length < 0) length = 0;
  auto* d = static_cast<TextData*>(MemAlloc(kHeader + size_t(length) + 1));
  d->refCount = 1;
  d->length = length;
  d->sourceIndex = -1;
  d->chars[length] = 0;
  return d;
}

}  // namespace

Text::Text() : data_(&EmptyTextData) { ++data_->refCount; }

Text::Text(const char* bytes, int32_t count) {
  if (!bytes) count = 0;
  if (count < 0) count = int32_t(std::strlen(bytes));
  if (count == 0) {
    data_ = &EmptyTextData;
    ++data_->refCount;
    return;
  }
  data_ = NewRecord(count);
  std::memcpy(data_->chars, bytes, size_t(count));
}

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

void Text::MakeUnique() {
  if (data_->refCount > 1) {
    TextData* copy = NewRecord(data_->length);
    std::memcpy(copy->chars, data_->chars, size_t(data_->length));
    --data_->refCount;
    data_ = copy;
  }
  data_->sourceIndex = -1;
}

void Text::SetLength(int32_t n) {
  if (n < 0) n = 0;
  MakeUnique();
  if (data_ == &EmptyTextData) {
    if (n == 0) return;
    --data_->refCount;
    data_ = NewRecord(n);
    std::memset(data_->chars, 0, size_t(n));
    return;
  }
  data_ = static_cast<TextData*>(MemRealloc(data_, kHeader + size_t(n) + 1));
  data_->length = n;
  data_->chars[n] = 0;
}

void Text::AppendBytes(const char* bytes, int32_t count) {
  if (count <= 0) return;
  int32_t old = Length();
  // `bytes` may point into this text; the reallocation would move it.
  if (bytes >= data_->chars && bytes < data_->chars + old) {
    Text keep(*this);
    SetLength(old + count);
    std::memcpy(data_->chars + old, keep.Chars() + (bytes - keep.Chars()), size_t(count));
    return;
  }
  SetLength(old + count);
  std::memcpy(data_->chars + old, bytes, size_t(count));
}

Text Text::Concat(const Text& a, const Text& b) {
  Text r;
  int32_t n = a.Length() + b.Length();
  if (n == 0) return r;
  r.Release();
  r.data_ = NewRecord(n);
  std::memcpy(r.data_->chars, a.Chars(), size_t(a.Length()));
  std::memcpy(r.data_->chars + a.Length(), b.Chars(), size_t(b.Length()));
  return r;
}

}  // namespace tobik
