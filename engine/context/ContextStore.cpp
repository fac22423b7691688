#include "engine/context/ContextStore.h"

#include <cstdlib>
#include <cstring>

namespace {

// Grows one array by exactly one element when it is full; false when memory runs out (the array
// is then as it was).
template <typename T>
bool growByOne(T** array, uint32_t* capacity, uint32_t needed) {
  if (*capacity >= needed) return true;
  void* grown = std::realloc(*array, static_cast<size_t>(needed) * sizeof(T));
  if (grown == nullptr) return false;
  *array = static_cast<T*>(grown);
  *capacity = needed;
  return true;
}

}  // namespace

ContextStore::ContextStore(uint8_t dictionaryId, uint8_t flags, uint16_t kind)
    : kind_(kind), dictionaryId_(dictionaryId), flags_(flags) {}

ContextStore::~ContextStore() {
  releaseWordArrays();
  releaseFollowers();
}

EngineResult ContextStore::setFilePath(const char* path) {
  if (path == nullptr || path[0] == '\0') return kResultBadArgument;
  const size_t length = std::strlen(path);
  if (length >= sizeof filePath_) return kResultBadArgument;
  std::memcpy(filePath_, path, length + 1);
  return kResultSuccess;
}

bool ContextStore::hasAppContext(uint32_t context) const {
  if (context < 1 || context > kApplicationContextCount) return false;
  return context == 1 || appContexts_[context - 1].present != 0;
}

uint32_t ContextStore::entryCount() const {
  if (kind_ == kContextKindWords) return wordCount_;
  return static_cast<uint32_t>(kind_ == kContextKindTriples ? tripleGroups_.size()
                                                            : pairGroups_.size());
}

void ContextStore::releaseWordArrays() {
  std::free(stamps_);
  std::free(counts_);
  std::free(wordIds_);
  stamps_ = nullptr;
  counts_ = nullptr;
  wordIds_ = nullptr;
  wordCount_ = countCapacity_ = idCapacity_ = stampCapacity_ = 0;
}

bool ContextStore::growWordArrays() {
  const uint32_t needed = wordCount_ + 1;
  // An array that was grown before a later one failed keeps its larger capacity.
  return growByOne(&counts_, &countCapacity_, needed) &&
         (!isUserStore() || (growByOne(&wordIds_, &idCapacity_, needed) &&
                             growByOne(&stamps_, &stampCapacity_, needed)));
}

WordId ContextStore::storedWordId(uint32_t position) const {
  return isUserStore() ? wordIds_[position] : makeWordId(position + 1, dictionaryId_);
}
