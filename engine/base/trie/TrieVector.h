// The one growable array of the succinct trie.
//
// A vector is filled in memory, read from a trie image, written to one, or laid over a mapped
// image without copying; a mapped vector is read-only (fixed). Elements are plain records that
// are moved as bytes, so T must be trivially copyable.
//
// Serialised form (integers in host order, little-endian on the target):
//   u64 totalSize        element count x sizeof(T)
//   totalSize bytes      the elements as they lie in memory
//   zero bytes           up to the next multiple of 8
//
// The trie uses no exceptions: storage comes from malloc, and every operation that may allocate
// returns false (and leaves the vector as it was) when memory runs out.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <type_traits>
#include <utility>

#include "trie/TrieFileMapper.h"
#include "trie/TrieFileReader.h"
#include "trie/TrieFileWriter.h"
#include "trie/TrieStatus.h"

// Fixed-size fields of an image, through either source: read into out, or copied from the
// mapped bytes (which need not be aligned for the field's type).
inline TrieStatus trieLoadFields(TrieFileReader& reader, void* out, uint64_t n) {
  return reader.read(out, n);
}

inline TrieStatus trieLoadFields(TrieFileMapper& mapper, void* out, uint64_t n) {
  const void* bytes = mapper.take(n);
  if (bytes == nullptr) return kTrieReadFailed;
  std::memcpy(out, bytes, n);
  return kTrieSuccess;
}

template <typename T>
class TrieVector {
  static_assert(std::is_trivially_copyable_v<T>, "trie vectors move their elements as bytes");

 public:
  TrieVector() = default;
  ~TrieVector() { std::free(buffer_); }
  TrieVector(const TrieVector&) = delete;
  TrieVector& operator=(const TrieVector&) = delete;

  // The largest element count whose byte size fits in 64 bits.
  static constexpr uint64_t maxSize() { return UINT64_MAX / sizeof(T); }
  // No trie array comes near this; a larger request is refused before it reaches the allocator.
  static constexpr uint64_t kMaxBytes = uint64_t{1} << 40;

  [[nodiscard]] bool reserve(uint64_t n) {
    if (n <= capacity_) return true;
    uint64_t next = n;
    if (n < capacity_ * 2) next = capacity_ > maxSize() / 2 ? maxSize() : capacity_ * 2;
    return reallocate(next);
  }

  [[nodiscard]] bool reallocate(uint64_t n) {
    if (fixed_ || n < size_ || n > kMaxBytes / sizeof(T)) return false;
    T* array = nullptr;
    if (n > 0) {
      array = static_cast<T*>(std::malloc(static_cast<size_t>(n * sizeof(T))));
      if (array == nullptr) return false;
      if (size_ > 0) std::memcpy(array, constObjects_, static_cast<size_t>(size_ * sizeof(T)));
    }
    std::free(buffer_);
    buffer_ = array;
    objects_ = array;
    constObjects_ = array;
    capacity_ = n;
    return true;
  }

  [[nodiscard]] bool resize(uint64_t n) { return resize(n, T()); }
  [[nodiscard]] bool resize(uint64_t n, const T& value) {
    if (fixed_) return false;
    if (n > size_) {
      if (!reserve(n)) return false;
      for (uint64_t i = size_; i < n; ++i) objects_[i] = value;
    }
    size_ = n;
    return true;
  }

  [[nodiscard]] bool pushBack(const T& value) {
    if (size_ >= capacity_ && !reserve(size_ + 1)) return false;
    objects_[size_++] = value;
    return true;
  }
  void popBack() { --size_; }

  [[nodiscard]] bool shrink() { return fixed_ || capacity_ == size_ || reallocate(size_); }

  // Drops the elements (and a mapping) and frees the storage.
  void clear() {
    TrieVector empty;
    swap(empty);
  }

  void swap(TrieVector& other) {
    std::swap(buffer_, other.buffer_);
    std::swap(objects_, other.objects_);
    std::swap(constObjects_, other.constObjects_);
    std::swap(size_, other.size_);
    std::swap(capacity_, other.capacity_);
    std::swap(fixed_, other.fixed_);
  }

  const T& operator[](uint64_t i) const { return constObjects_[i]; }
  // Writing is only for vectors that are not fixed; reading works on both kinds.
  T& operator[](uint64_t i) { return const_cast<T&>(constObjects_[i]); }
  const T* data() const { return constObjects_; }
  T* mutableData() { return objects_; }
  const T& back() const { return constObjects_[size_ - 1]; }
  T& back() { return objects_[size_ - 1]; }

  uint64_t size() const { return size_; }
  uint64_t capacity() const { return capacity_; }
  bool empty() const { return size_ == 0; }
  bool fixed() const { return fixed_; }

  uint64_t totalSize() const { return size_ * sizeof(T); }
  uint64_t ioSize() const { return ((totalSize() + 7) & ~uint64_t{7}) + sizeof(uint64_t); }

  TrieStatus write(TrieFileWriter& writer) const {
    const uint64_t total = totalSize();
    TrieStatus status = writer.write(&total, sizeof total);
    if (status == kTrieSuccess && total > 0) status = writer.write(constObjects_, total);
    if (status == kTrieSuccess) status = writer.zeroFill(padding(total));
    return status;
  }

  // Reads into a fresh vector that replaces this one only when the whole section has arrived.
  // Without a known file size the elements are read in growing pieces, so a damaged size costs
  // at most twice the bytes that are really there.
  TrieStatus read(TrieFileReader& reader) {
    uint64_t total = 0;
    TrieStatus status = reader.read(&total, sizeof total);
    if (status != kTrieSuccess) return status;
    if (total % sizeof(T) != 0) return kTrieBadImage;
    const uint64_t known = reader.remaining();
    if (known != TrieFileReader::kUnknownSize && total > known) return kTrieReadFailed;
    TrieVector fresh;
    const uint64_t count = total / sizeof(T);
    uint64_t done = 0;
    while (done < count) {
      uint64_t piece = count - done;
      if (known == TrieFileReader::kUnknownSize) {
        const uint64_t limit = done < kFirstPiece ? kFirstPiece : done;
        if (piece > limit) piece = limit;
      }
      if (!fresh.resize(done + piece)) return kTrieOutOfMemory;
      status = reader.read(fresh.objects_ + done, piece * sizeof(T));
      if (status != kTrieSuccess) return status;
      done += piece;
    }
    status = reader.skip(padding(total));
    if (status != kTrieSuccess) return status;
    swap(fresh);
    return kTrieSuccess;
  }

  // A section through either source, so that the trie's structures read and map alike.
  TrieStatus load(TrieFileReader& reader) { return read(reader); }
  TrieStatus load(TrieFileMapper& mapper) { return map(mapper); }

  // Points the vector at the elements inside the image; refuses a section that the image does
  // not hold in full or whose elements would not be aligned for T.
  TrieStatus map(TrieFileMapper& mapper) {
    const void* sizeField = mapper.take(sizeof(uint64_t));
    if (sizeField == nullptr) return kTrieReadFailed;
    uint64_t total;
    std::memcpy(&total, sizeField, sizeof total);
    if (total % sizeof(T) != 0) return kTrieBadImage;
    if (total > mapper.available()) return kTrieReadFailed;
    const void* elements = mapper.take(total);
    if (elements == nullptr || !mapper.skip(padding(total))) return kTrieReadFailed;
    if (reinterpret_cast<uintptr_t>(elements) % alignof(T) != 0) return kTrieBadArgument;
    TrieVector fresh;
    fresh.constObjects_ = static_cast<const T*>(elements);
    fresh.size_ = total / sizeof(T);
    fresh.fixed_ = true;
    swap(fresh);
    return kTrieSuccess;
  }

 private:
  static constexpr uint64_t kFirstPiece = (uint64_t{1} << 16) / sizeof(T) + 1;  // elements
  static uint64_t padding(uint64_t total) { return (8 - total % 8) % 8; }

  T* buffer_ = nullptr;
  T* objects_ = nullptr;
  const T* constObjects_ = nullptr;
  uint64_t size_ = 0;
  uint64_t capacity_ = 0;
  bool fixed_ = false;
};
