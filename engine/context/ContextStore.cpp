#include "engine/context/ContextStore.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "FileScrambler.h"

namespace {

constexpr uint32_t kComparedPagesKept = 256 * 1024;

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
  if (storedCounts_ != 0) storedFile_.release();
  storedCounts_ = 0;
  countWindowSize_ = 0;
}

void ContextStore::mapStoredFile(const char* path, int32_t scheme, const uint8_t* image,
                                 uint32_t size) {
  storedFile_.release();
  if (image == nullptr || storedFile_.map(path) != kResultSuccess) return;
  // The file read may not be the one mapped when it was replaced in between.
  const size_t fileSize = storedFile_.size();
  bool same = fileSize >= size;
  uint8_t chunk[4096];
  for (uint32_t at = 0; same && at < size; at += sizeof chunk) {
    const uint32_t n = std::min<uint32_t>(sizeof chunk, size - at);
    std::memcpy(chunk, storedFile_.data() + at, n);
    FileScrambler::applyAt(scheme, chunk, n, at, fileSize);
    same = std::memcmp(chunk, image + at, n) == 0;
    // The pages compared are given back as the comparison goes, so that the file is never
    // resident whole beside the image read from it; only the pages of the parts asked for are
    // needed again.
    if ((at + n) % kComparedPagesKept == 0 || at + n == size) storedFile_.dropResidentPages();
  }
  if (!same) {
    storedFile_.release();
    return;
  }
  storedScheme_ = scheme;
}

void ContextStore::readStored(uint64_t offset, uint32_t bytes, uint8_t* out) const {
  std::memcpy(out, storedFile_.data() + offset, bytes);
  FileScrambler::applyAt(storedScheme_, out, bytes, offset, storedFile_.size());
}

uint64_t ContextStore::storedCountOffset(uint32_t position) const {
  const uint32_t special = std::min<uint32_t>(position, storedSpecialRecords_);
  // A special record's extra byte precedes its count.
  return storedCounts_ + uint64_t{special} * 3 + uint64_t{position - special} * 2 +
         (position < storedSpecialRecords_ ? 1 : 0);
}

uint16_t ContextStore::storedCount(uint32_t position) const {
  if (position - countWindowFirst_ >= countWindowSize_) {
    // A scan reads the counts in order: where one reads on from the window, the next window of
    // them is descrambled at once; a lookup descrambles its own count only.
    const bool scan = position == countWindowFirst_ + countWindowSize_;
    const uint32_t n = std::min<uint32_t>(scan ? kCountWindow : 1, wordCount_ - position);
    const uint64_t from = storedCountOffset(position) - (position < storedSpecialRecords_ ? 1 : 0);
    const uint64_t to = storedCountOffset(position + n - 1) + 2;
    uint8_t raw[kCountWindow * 3];
    readStored(from, static_cast<uint32_t>(to - from), raw);
    for (uint32_t i = 0; i < n; ++i) {
      uint16_t count = 0;
      std::memcpy(&count, raw + (storedCountOffset(position + i) - from), sizeof count);
      countWindow_[i] = byteOrder_.fileToHost16(count);
    }
    countWindowFirst_ = position;
    countWindowSize_ = n;
  }
  return countWindow_[position - countWindowFirst_];
}

bool ContextStore::ownCounts() {
  if (counts_ != nullptr || storedCounts_ == 0) return true;
  auto* own =
      static_cast<uint16_t*>(std::malloc((wordCount_ == 0 ? 1 : wordCount_) * sizeof(uint16_t)));
  if (own == nullptr) return false;
  for (uint32_t position = 0; position < wordCount_; ++position) {
    own[position] = storedCount(position);
  }
  counts_ = own;
  countCapacity_ = wordCount_;
  storedCounts_ = 0;
  countWindowSize_ = 0;
  storedFile_.release();
  return true;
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
