#pragma once

#include <cstddef>
#include <cstring>
#include <memory>
#include <new>
#include <utility>

// A work array of a codec stage. It is kept between blocks and only grows, so that decoding a
// block normally allocates nothing. Allocation never throws: a failure leaves the array empty
// (capacity 0) and the next block tries again.
template <typename T>
class CodecArray {
 public:
  CodecArray() = default;
  // A moved-from array is empty: its capacity goes with its elements.
  CodecArray(CodecArray&& other) noexcept
      : items_(std::move(other.items_)), capacity_(std::exchange(other.capacity_, 0)) {}
  CodecArray& operator=(CodecArray&& other) noexcept {
    items_ = std::move(other.items_);
    capacity_ = std::exchange(other.capacity_, 0);
    return *this;
  }

  T* data() { return items_.get(); }
  const T* data() const { return items_.get(); }
  size_t capacity() const { return capacity_; }

  // Makes room for `count` elements. When the array has to grow its old contents are dropped and
  // the new elements are zeroed.
  bool ensure(size_t count) {
    if (count <= capacity_) return true;
    release();
    T* fresh = new (std::nothrow) T[count]();
    if (fresh == nullptr) return false;
    items_.reset(fresh);
    capacity_ = count;
    return true;
  }

  // Grows to at least `count` elements and keeps the current ones.
  bool growKeeping(size_t count) {
    if (count <= capacity_) return true;
    T* fresh = new (std::nothrow) T[count]();
    if (fresh == nullptr) {
      release();
      return false;
    }
    if (capacity_ > 0) std::memcpy(fresh, items_.get(), capacity_ * sizeof(T));
    items_.reset(fresh);
    capacity_ = count;
    return true;
  }

  void release() {
    items_.reset();
    capacity_ = 0;
  }

 private:
  std::unique_ptr<T[]> items_;
  size_t capacity_ = 0;
};
