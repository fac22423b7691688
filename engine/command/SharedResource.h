// Shared resource holders: a resource pointer plus a reference to a shared count block that
// knows how to destroy the resource.
//
// Loaders keep their open files and heap blocks in holders so that every early return closes
// and frees what was taken. The count block starts at 1; copying a holder adds a reference and
// the last release destroys the resource, unless the block was detached, which hands the
// resource to whoever asked for it (releaseOwnership).
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "engine/base/EngineAllocation.h"

class SharedResourceCount {
 public:
  explicit SharedResourceCount(void* resource) : resource_(resource) {}
  virtual ~SharedResourceCount() = default;
  SharedResourceCount(const SharedResourceCount&) = delete;
  SharedResourceCount& operator=(const SharedResourceCount&) = delete;

  // Applies the deleter to the resource and forgets it.
  virtual void destroyResource() = 0;

  int32_t count = 1;
  bool detached = false;

 protected:
  void* resource_;
};

// The count block of one deleter. Deleters are stateless and accept null.
template <typename Deleter>
class SharedResourceCountOf final : public SharedResourceCount {
 public:
  using SharedResourceCount::SharedResourceCount;
  void destroyResource() override {
    Deleter()(resource_);
    resource_ = nullptr;
  }
};

class SharedCountRef {
 public:
  SharedCountRef() = default;
  explicit SharedCountRef(SharedResourceCount* block) : block_(block) {}
  SharedCountRef(const SharedCountRef& other) : block_(other.block_) {
    if (block_ != nullptr) ++block_->count;
  }
  SharedCountRef& operator=(const SharedCountRef& other) {
    SharedCountRef copy(other);
    swap(copy);
    return *this;
  }
  ~SharedCountRef() { release(); }

  // Drops this reference; the last one destroys the resource unless detached, then the block.
  // An empty reference stays empty.
  void release() {
    SharedResourceCount* block = std::exchange(block_, nullptr);
    if (block == nullptr || --block->count > 0) return;
    if (!block->detached) block->destroyResource();
    delete block;
  }
  void swap(SharedCountRef& other) { std::swap(block_, other.block_); }
  void setDetached(bool detached) {
    if (block_ != nullptr) block_->detached = detached;
  }
  int32_t useCount() const { return block_ != nullptr ? block_->count : 0; }

 private:
  SharedResourceCount* block_ = nullptr;
};

template <typename T, typename Deleter>
class SharedHolder {
 public:
  SharedHolder() = default;
  // Takes ownership. When no count block can be allocated the resource is destroyed at once
  // and the holder stays empty, so a caller never leaks what it handed over.
  explicit SharedHolder(T* resource) {
    if (resource == nullptr) return;
    auto* block = new (kEngineAlloc) SharedResourceCountOf<Deleter>(resource);
    if (block == nullptr) {
      Deleter()(resource);
      return;
    }
    resource_ = resource;
    ref_ = SharedCountRef(block);
  }

  T* get() const { return resource_; }
  int32_t useCount() const { return ref_.useCount(); }

  // Hands the resource to the caller: it survives this holder and every copy of it.
  T* releaseOwnership() {
    ref_.setDetached(true);
    T* resource = std::exchange(resource_, nullptr);
    SharedCountRef empty;
    ref_.swap(empty);
    return resource;
  }

 private:
  T* resource_ = nullptr;
  SharedCountRef ref_;
};

struct FileCloser {
  void operator()(void* file) const {
    if (file != nullptr) std::fclose(static_cast<FILE*>(file));
  }
};

struct HeapFreer {
  void operator()(void* block) const { std::free(block); }
};

using SharedFile = SharedHolder<FILE, FileCloser>;
using SharedBuffer = SharedHolder<uint8_t, HeapFreer>;
using SharedText = SharedHolder<char, HeapFreer>;
using SharedPointerArray = SharedHolder<void*, HeapFreer>;
