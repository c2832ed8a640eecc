// Growable array over the memory manager: doubles its capacity when full,
// starting from a first capacity of the element type's own.
#pragma once
#include <cstdint>
#include <new>
#include <type_traits>
#include <utility>

#include "base/memory.h"

namespace tobik {

// T must survive being moved by a byte copy (plain data, or a handle to a
// shared record such as Text).
template <class T, int32_t kFirstCapacity>
class MemArray {
 public:
  MemArray() = default;
  MemArray(const MemArray&) = delete;
  MemArray& operator=(const MemArray&) = delete;
  ~MemArray() { Clear(); }

  int32_t Count() const { return count_; }
  T& operator[](int32_t i) { return items_[i]; }
  const T& operator[](int32_t i) const { return items_[i]; }
  T* begin() { return items_; }
  T* end() { return items_ + count_; }

  void Append(const T& value) {
    if (count_ == capacity_) [[unlikely]] {
      // The value may be one of the entries, which the growth moves.
      T copy(value);
      Grow();
      new (&items_[count_]) T(std::move(copy));
    } else {
      new (&items_[count_]) T(value);
    }
    ++count_;
  }
  // Copies of entry i, or empty values when i is not below the count
  // before the append.
  void AppendCopies(int32_t i, int32_t n) {
    for (int32_t k = 0; k < n; ++k) Append(i >= 0 && i < count_ ? T(items_[i]) : T());
  }
  // Lowers the count by n, not below 0; keeps the block.
  void RemoveLast(int32_t n) {
    if constexpr (std::is_trivially_destructible_v<T>) {
      count_ = n >= count_ ? 0 : n > 0 ? count_ - n : count_;
    } else {
      for (; n > 0 && count_ > 0; --n) items_[--count_].~T();
    }
  }
  // Releases the elements from the last to the first and frees the block.
  void Clear() {
    RemoveLast(count_);
    MemFree(items_);
    items_ = nullptr;
    capacity_ = 0;
  }

 private:
  void Grow() {
    int32_t capacity = capacity_ ? capacity_ * 2 : kFirstCapacity;
    items_ = static_cast<T*>(MemRealloc(items_, sizeof(T) * size_t(capacity)));
    capacity_ = capacity;
  }

  T* items_ = nullptr;
  int32_t count_ = 0;
  int32_t capacity_ = 0;
};

}  // namespace tobik
