// The storage and editing rules that WideString, NarrowString and ByteString share; each class
// takes the operations it offers from here and keeps its own name and operation set.
//
// Record: {u64 length, u64 capacity, buffer}. A string that never allocated has length 0,
// capacity 0 and a null buffer, and every operation accepts that state. Otherwise the buffer
// holds capacity + 1 characters, buffer[length] is NUL and length <= capacity. Buffers come from
// engineMalloc and are released with free. Nothing throws and nothing is reported: a failing
// operation returns false (null, -1 or 0 where stated) and leaves the string as it was.
//
// Growth: appending reserves exactly length + count (no geometric growth); inserting into a full
// buffer grows it to capacity + count + extra, the extra being the caller's slack for later
// inserts. A source text may lie inside the string's own buffer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <utility>

#include "EngineAllocation.h"

namespace engine_string {

template <typename Char>
class StringCore {
 public:
  size_t length() const { return length_; }
  size_t capacity() const { return capacity_; }
  bool isEmpty() const { return length_ == 0; }
  bool isNonEmpty() const { return length_ != 0; }

  static size_t bufferBytes(size_t capacity) { return (capacity + 1) * sizeof(Char); }

  void release() {
    std::free(buffer_);
    buffer_ = nullptr;
    length_ = 0;
    capacity_ = 0;
  }

  void clear() {
    length_ = 0;
    if (buffer_ != nullptr) buffer_[0] = 0;
  }

  bool allocate(size_t n) {
    if (reserve(n) == nullptr) return false;
    clear();
    return true;
  }

  // Exact growth: a buffer of n + 1 characters holding the current text.
  Char* reserve(size_t n) {
    if (buffer_ != nullptr && capacity_ >= n) return buffer_;
    if (n >= kMaxCapacity) return nullptr;
    auto* grown = static_cast<Char*>(engineMalloc((n + 1) * sizeof(Char)));
    if (grown == nullptr) return nullptr;
    if (length_ != 0) std::memcpy(grown, buffer_, length_ * sizeof(Char));
    grown[length_] = 0;
    std::free(buffer_);
    buffer_ = grown;
    capacity_ = n;
    return buffer_;
  }

  Char* detachBuffer() {
    Char* buffer = buffer_;
    buffer_ = nullptr;
    length_ = 0;
    capacity_ = 0;
    return buffer;
  }

  // Exchanges the two strings' buffers; allocates nothing.
  void swapWith(StringCore& other) noexcept {
    std::swap(length_, other.length_);
    std::swap(capacity_, other.capacity_);
    std::swap(buffer_, other.buffer_);
  }

  // Takes a malloc'ed buffer of n + 1 characters holding n characters and a NUL.
  void adoptBuffer(Char* buffer, size_t n) {
    std::free(buffer_);
    buffer_ = buffer;
    length_ = buffer != nullptr ? n : 0;
    capacity_ = length_;
  }

  void updateLength() {
    length_ = 0;
    if (buffer_ == nullptr) return;
    while (length_ < capacity_ && buffer_[length_] != 0) ++length_;
    buffer_[length_] = 0;
  }

  void setLength(size_t n) {
    if (buffer_ == nullptr) return;
    length_ = n < capacity_ ? n : capacity_;
    buffer_[length_] = 0;
  }

  bool assign(const Char* text) {
    if (text == nullptr) {
      clear();
      return false;
    }
    return assign(text, measure(text));
  }

  bool assign(const Char* text, size_t count) {
    if (count == 0 || text == nullptr) {
      clear();
      return count == 0;
    }
    if (text == buffer_ && count <= length_) {
      setLength(count);
      return true;
    }
    const SourceCopy source(*this, text, count);
    if (!source.ok()) return false;
    clear();
    return append(source.text(), count);
  }

  bool append(const Char* text, size_t count) {
    if (count == 0) return true;
    if (text == nullptr || count > kMaxCapacity - length_) return false;
    const SourceCopy source(*this, text, count);
    if (!source.ok() || reserve(length_ + count) == nullptr) return false;
    std::memcpy(buffer_ + length_, source.text(), count * sizeof(Char));
    length_ += count;
    buffer_[length_] = 0;
    return true;
  }

  bool append(const Char* text) { return text != nullptr && append(text, measure(text)); }

  bool append(Char ch) { return append(&ch, 1); }

  bool insert(size_t position, const Char* text, size_t count, size_t extra) {
    if (count == 0 || text == nullptr || position > length_) return false;
    if (count > kMaxCapacity - capacity_ || extra > kMaxCapacity - capacity_ - count) return false;
    const SourceCopy source(*this, text, count);
    if (!source.ok()) return false;
    if (buffer_ != nullptr && capacity_ >= length_ + count) {
      std::memmove(buffer_ + position + count, buffer_ + position,
                   (length_ - position + 1) * sizeof(Char));
      std::memcpy(buffer_ + position, source.text(), count * sizeof(Char));
    } else {
      const size_t grownCapacity = capacity_ + count + extra;
      auto* grown = static_cast<Char*>(engineMalloc((grownCapacity + 1) * sizeof(Char)));
      if (grown == nullptr) return false;
      if (position != 0) std::memcpy(grown, buffer_, position * sizeof(Char));
      std::memcpy(grown + position, source.text(), count * sizeof(Char));
      if (length_ > position) {
        std::memcpy(grown + position + count, buffer_ + position,
                    (length_ - position) * sizeof(Char));
      }
      std::free(buffer_);
      buffer_ = grown;
      capacity_ = grownCapacity;
    }
    length_ += count;
    buffer_[length_] = 0;
    return true;
  }

  // Index of the first occurrence of a NUL-terminated text at or after start.
  int32_t find(const Char* text, size_t start) const {
    if (length_ == 0 || start >= length_ || text == nullptr) return -1;
    for (size_t i = start; i < length_; ++i) {
      if (matchesAt(i, text, length_)) return toIndex(i);
    }
    return -1;
  }

  int32_t findChar(Char ch, size_t start) const {
    if (length_ == 0 || start >= length_) return -1;
    for (size_t i = start; i < length_; ++i) {
      if (buffer_[i] == ch) return toIndex(i);
    }
    return -1;
  }

  int32_t findLastChar(Char ch, size_t start) const {
    if (length_ == 0 || start >= length_) return -1;
    for (size_t i = length_; i > start; --i) {
      if (buffer_[i - 1] == ch) return toIndex(i - 1);
    }
    return -1;
  }

  bool erase(size_t position, size_t count) {
    if (position >= length_ || count > length_ - position) return false;
    std::memmove(buffer_ + position, buffer_ + position + count,
                 (length_ - position - count + 1) * sizeof(Char));
    length_ -= count;
    return true;
  }

  // Replaces every occurrence of find, left to right without overlap; matches do not span a NUL
  // inside the text. Returns the number of replacements.
  size_t replaceAll(const Char* find, const Char* replacement) {
    if (length_ == 0 || find == nullptr || replacement == nullptr || *find == 0) return 0;
    const size_t f = measure(find);
    const size_t r = measure(replacement);
    const SourceCopy findCopy(*this, find, f);
    const SourceCopy replacementCopy(*this, replacement, r);
    if (!findCopy.ok() || !replacementCopy.ok()) return 0;
    const size_t count = countMatches(findCopy.text(), f);
    if (count == 0) return 0;
    size_t finalLength = length_;
    if (r >= f) {
      if (count > (kMaxCapacity - length_) / (r - f + 1)) return 0;
      finalLength += count * (r - f);
    } else {
      finalLength -= count * (f - r);
    }
    if (reserve(finalLength > length_ ? finalLength : length_) == nullptr) return 0;
    size_t current = length_;
    size_t position = 0;
    for (size_t done = 0; done < count && position < current;) {
      if (!matchesAt(position, findCopy.text(), current)) {
        ++position;
        continue;
      }
      std::memmove(buffer_ + position + r, buffer_ + position + f,
                   (current - position - f + 1) * sizeof(Char));
      std::memcpy(buffer_ + position, replacementCopy.text(), r * sizeof(Char));
      current = current + r - f;
      position += r;
      ++done;
    }
    length_ = current;
    buffer_[length_] = 0;
    return count;
  }

  bool truncate(size_t position) {
    if (position >= length_) return false;
    length_ = position;
    buffer_[length_] = 0;
    return true;
  }

  bool cropToRange(size_t start, size_t end) {
    if (end > length_ || start >= end) return false;
    if (start == 0 && end == length_) return true;
    std::memmove(buffer_, buffer_ + start, (end - start) * sizeof(Char));
    length_ = end - start;
    buffer_[length_] = 0;
    return true;
  }

  size_t trimTrailing(Char ch) {
    return trimTrailingWhile([ch](Char unit) { return unit == ch; });
  }

  template <typename IsSpace>
  size_t trimTrailingWhile(IsSpace isSpace) {
    const size_t before = length_;
    while (length_ != 0 && isSpace(buffer_[length_ - 1])) --length_;
    if (buffer_ != nullptr) buffer_[length_] = 0;
    return before - length_;
  }

  template <typename IsSpace>
  size_t trimLeadingWhile(IsSpace isSpace) {
    size_t count = 0;
    while (count < length_ && isSpace(buffer_[count])) ++count;
    if (count != 0) erase(0, count);
    return count;
  }

 protected:
  StringCore() = default;
  // Construction from a text: count 0 means up to the NUL.
  StringCore(const Char* text, size_t count) {
    if (count == 0) {
      if (text != nullptr) append(text);
    } else {
      append(text, count);
    }
  }

  ~StringCore() { release(); }
  StringCore(const StringCore&) = delete;
  StringCore& operator=(const StringCore&) = delete;

  bool assignFrom(const StringCore& other) {
    return this == &other || assign(other.buffer_, other.length_);
  }
  bool appendFrom(const StringCore& other) { return append(other.buffer_, other.length_); }
  bool insertFrom(size_t position, const StringCore& other, size_t extra) {
    return insert(position, other.buffer_, other.length_, extra);
  }

  static size_t measure(const Char* text) {
    size_t length = 0;
    while (text[length] != 0) ++length;
    return length;
  }

  // Whether a text lies in this string's buffer, where growing or clearing would disturb it.
  bool holds(const Char* text) const {
    if (buffer_ == nullptr) return false;
    const std::less_equal<const Char*> notAfter;
    return notAfter(buffer_, text) && notAfter(text, buffer_ + capacity_);
  }

  // A source text, copied aside when it lies in the string's own buffer.
  class SourceCopy {
   public:
    SourceCopy(const StringCore& owner, const Char* text, size_t count) : text_(text) {
      if (!owner.holds(text)) return;
      copy_ = static_cast<Char*>(engineMalloc((count + 1) * sizeof(Char)));
      if (copy_ == nullptr) return;
      std::memcpy(copy_, text, count * sizeof(Char));
      copy_[count] = 0;
      text_ = copy_;
    }
    ~SourceCopy() { std::free(copy_); }
    SourceCopy(const SourceCopy&) = delete;
    SourceCopy& operator=(const SourceCopy&) = delete;
    bool ok() const { return text_ != nullptr; }
    const Char* text() const { return text_; }

   private:
    const Char* text_;
    Char* copy_ = nullptr;
  };

  static constexpr size_t kMaxCapacity = SIZE_MAX / sizeof(Char) / 2;

  uint64_t length_ = 0;
  uint64_t capacity_ = 0;
  Char* buffer_ = nullptr;

 private:
  static int32_t toIndex(size_t index) {
    return index <= INT32_MAX ? static_cast<int32_t>(index) : -1;
  }

  // Whether text (NUL-terminated) stands at position, within the first end characters.
  bool matchesAt(size_t position, const Char* text, size_t end) const {
    for (size_t k = 0; text[k] != 0; ++k) {
      if (position + k >= end || buffer_[position + k] != text[k]) return false;
    }
    return true;
  }

  size_t countMatches(const Char* find, size_t f) const {
    size_t count = 0;
    for (size_t position = 0; position < length_;) {
      if (matchesAt(position, find, length_)) {
        ++count;
        position += f;
      } else {
        ++position;
      }
    }
    return count;
  }
};

}  // namespace engine_string
