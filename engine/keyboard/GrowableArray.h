// GrowableArray: the {data, count, capacity} array of the keyboard code for trivially copyable
// elements. It never throws: a growth that cannot be had returns false and leaves the array as
// it was. Growing to n elements reserves n + 5 when the capacity is smaller; it never shrinks
// until release().
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <type_traits>

template <typename T>
class GrowableArray {
  static_assert(std::is_trivially_copyable_v<T>, "elements are moved with realloc");

 public:
  GrowableArray() = default;
  ~GrowableArray() { release(); }
  GrowableArray(const GrowableArray&) = delete;
  GrowableArray& operator=(const GrowableArray&) = delete;

  bool reserve(size_t n) {
    if (n <= capacity_) return true;
    const size_t wanted = n + kSlack;
    if (wanted > SIZE_MAX / sizeof(T)) return false;
    void* grown = std::realloc(data_, wanted * sizeof(T));
    if (grown == nullptr) return false;
    data_ = static_cast<T*>(grown);
    capacity_ = wanted;
    return true;
  }

  bool append(const T& value) {
    if (!reserve(count_ + 1)) return false;
    data_[count_++] = value;
    return true;
  }

  void clear() { count_ = 0; }
  void release() {
    std::free(data_);
    data_ = nullptr;
    count_ = 0;
    capacity_ = 0;
  }

  T* data() { return data_; }
  const T* data() const { return data_; }
  size_t size() const { return count_; }
  size_t capacity() const { return capacity_; }
  bool empty() const { return count_ == 0; }
  T& operator[](size_t index) { return data_[index]; }
  const T& operator[](size_t index) const { return data_[index]; }
  T* begin() { return data_; }
  T* end() { return data_ + count_; }
  const T* begin() const { return data_; }
  const T* end() const { return data_ + count_; }

 private:
  static constexpr size_t kSlack = 5;

  T* data_ = nullptr;
  size_t count_ = 0;
  size_t capacity_ = 0;
};
