/*
 * Reads link files into a vector of 64-bit pairs sorted by key and answers lookups from it in both
 * directions. A load goes through readFile, which checks the version and the pair count before it
 * fills the vector, and loaded_ is set last, so the lookups refuse to answer from a half-read
 * file. The forward lookup relies on the key order that readFile establishes, while the reverse
 * one scans. The list class runs a lookup over its readers in turn and gathers the answers.
 */
#include "engine/context/LinkDataReader.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "EngineAllocation.h"
#include "engine/base/RecordList.h"

namespace {

bool isLinkValueDictionary(uint8_t id) { return id == 2 || id == 4 || id == 9 || id == 11; }

// Compares keys alone, so pairs with equal keys count as equivalent whatever their values. The
// sort and the halving search must both use this order.
bool keyOrder(uint64_t a, uint64_t b) { return linkPairKey(a) < linkPairKey(b); }

}  // namespace

LinkDataReader* LinkDataReader::create() { return createEngineObject<LinkDataReader>(); }

// Swapping with an empty vector gives the storage back, which clear() would not do. The path,
// header values and version read are left as they were.
void LinkDataReader::unload() {
  loaded_ = 0;
  std::vector<uint64_t>().swap(pairs_);
}

EngineResult LinkDataReader::read32(ZOMPalFile* file, uint32_t* value) {
  uint32_t raw = 0;
  const EngineResult result = ZOMPal_Read(&context_, file, sizeof raw, &raw);
  if (result != kResultSuccess) return result;
  *value = byteOrder_.fileToHost32(raw);
  return kResultSuccess;
}

// A null path is refused before unload(), so it leaves the current pairs in place; a later failure
// does not. path_ is written on success alone, so after a failed load it still holds the path of
// the last file that loaded.
EngineResult LinkDataReader::load(const char* path) {
  if (path == nullptr) return kResultBadArgument;
  unload();
  ZOMPalFile* file = ZOMPal_OpenFileForRead(&context_, path);
  if (file == nullptr) return kResultFileOpenFailed;
  const EngineResult result = readFile(file);
  // Closed before the result is looked at, so success and failure both release the file.
  ZOMPal_CloseFileNoCommit(&context_, file);
  if (result != kResultSuccess) {
    unload();
    return result;
  }
  // A longer path is cut to leave room for the terminator; this copy is for path() and plays no
  // part in opening the file.
  const size_t length = std::min(std::strlen(path), sizeof path_ - 1);
  std::memcpy(path_, path, length);
  path_[length] = '\0';
  loaded_ = 1;
  return kResultSuccess;
}

EngineResult LinkDataReader::readFile(ZOMPalFile* file) {
  uint32_t size = 0;
  EngineResult result = ZOMPal_GetFileSize(&context_, file, &size);
  if (result != kResultSuccess) return result;
  result = read32(file, &versionRead_);
  if (result != kResultSuccess) return result;
  if (versionRead_ != expectedVersion_) return kResultWrongFileVersion;
  // From here the first failure is carried in result and skips the remaining header reads, so one
  // test after the pair count covers them all.
  result = ZOMPal_Read(&context_, file, 1, &kind_);
  for (uint32_t& value : header_) {
    if (result == kResultSuccess) result = read32(file, &value);
  }
  // The test below divides the bytes after the header instead of multiplying the count, which
  // could overflow: a 45-byte file admits (45 - 21) / 8 = 3 pairs. The subtraction cannot wrap,
  // since 21 bytes have been read by then.
  uint32_t count = 0;
  if (result == kResultSuccess) result = read32(file, &count);
  if (result != kResultSuccess) return result;
  // Checked before anything is sized: a count the file cannot hold is a short file.
  if (count > (size - kLinkFileHeaderSize) / kLinkPairSize) return kResultBadData;
  if (!resizeRecords(&pairs_, count)) return kResultOutOfMemory;
  bool sorted = true;
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t key = 0;
    uint32_t value = 0;
    result = read32(file, &key);
    if (result == kResultSuccess) result = read32(file, &value);
    if (result != kResultSuccess) return result;
    pairs_[i] = makeLinkPair(key, value);
    // Equal neighbouring keys still count as sorted; a key lower than the one before it is what
    // calls for the sort.
    if (i > 0 && keyOrder(pairs_[i], pairs_[i - 1])) sorted = false;
  }
  if (!sorted) {
    try {
      // Stability keeps pairs of one key in file order, so the forward lookup answers with the
      // pair that came first in the file.
      std::stable_sort(pairs_.begin(), pairs_.end(), keyOrder);
    } catch (const std::bad_alloc&) {
      return kResultOutOfMemory;
    }
  }
  return kResultSuccess;
}

EngineResult LinkDataReader::lookupForward(WordId key, WordId* value) const {
  if (wordIdSlotByte(key) != kLinkKeyDictionaryId || value == nullptr) return kResultBadArgument;
  if (!loaded_) return kResultNotInitialised;
  // The 0 is a filler, as keyOrder ignores values. With keys 5, 5, 8, a search for 5 lands on the
  // first 5, and one for 6 lands on 8, which the key test below turns into not found.
  const auto found = std::lower_bound(pairs_.begin(), pairs_.end(), makeLinkPair(key, 0), keyOrder);
  if (found == pairs_.end() || linkPairKey(*found) != key) return kResultNotFound;
  *value = linkPairValue(*found);
  return kResultSuccess;
}

EngineResult LinkDataReader::lookupReverse(WordId value, WordId* key) const {
  if (!isLinkValueDictionary(wordIdSlotByte(value)) || key == nullptr) return kResultBadArgument;
  if (!loaded_) return kResultNotInitialised;
  // The pairs are not ordered by value, so this takes time linear in their number. If keys 5 and 8
  // share a value, 5 is the answer.
  for (uint64_t pair : pairs_) {
    if (linkPairValue(pair) == value) {
      *key = linkPairKey(pair);
      return kResultSuccess;
    }
  }
  return kResultNotFound;
}

EngineResult LinkDataReader::headerValues(uint32_t* first, uint32_t* second,
                                          uint32_t* third) const {
  if (!loaded_) return kResultNotInitialised;
  if (first == nullptr || second == nullptr || third == nullptr) return kResultBadArgument;
  *first = header_[0];
  *second = header_[1];
  *third = header_[2];
  return kResultSuccess;
}

EngineResult LinkDataReader::copyPairs(std::vector<uint64_t>* pairs) const {
  if (!loaded_) return kResultNotInitialised;
  if (pairs == nullptr) return kResultBadArgument;
  try {
    pairs->insert(pairs->end(), pairs_.begin(), pairs_.end());
  } catch (const std::bad_alloc&) {
    return kResultOutOfMemory;
  }
  return kResultSuccess;
}

EngineResult LinkDataReaderList::addFiles(const char* const* paths, uint16_t count) {
  if (paths == nullptr || count == 0) return kResultBadArgument;
  // The old readers go before the first new file is tried, so a failure does not bring them back,
  // and pointers obtained from reader() are dead from here on.
  destroy();
  for (uint16_t i = 0; i < count; ++i) {
    std::unique_ptr<LinkDataReader> reader(LinkDataReader::create());
    if (reader == nullptr) return kResultOutOfMemory;
    const EngineResult loaded = reader->load(paths[i]);
    if (loaded != kResultSuccess) return loaded;
    try {
      readers_.push_back(std::move(reader));
    } catch (const std::bad_alloc&) {
      return kResultOutOfMemory;
    }
  }
  return kResultSuccess;
}

namespace {

// Asks every reader in turn through one of its lookups, collecting what they find.
template <typename Lookup>
EngineResult collectFromReaders(const std::vector<std::unique_ptr<LinkDataReader>>& readers,
                                WordId id, std::vector<WordId>* found, Lookup lookup) {
  // A reader that fails for whatever reason counts as having no answer, so an id of the wrong
  // dictionary comes out as 3 here, not as the reader's 13. Two readers giving the same answer put
  // it in the list twice.
  if (found == nullptr) return kResultBadArgument;
  found->clear();
  for (const auto& reader : readers) {
    WordId answer = 0;
    if ((reader.get()->*lookup)(id, &answer) == kResultSuccess && !appendRecord(found, answer)) {
      return kResultOutOfMemory;
    }
  }
  return found->empty() ? kResultNotFound : kResultSuccess;
}

}  // namespace

EngineResult LinkDataReaderList::lookupForward(WordId key, std::vector<WordId>* values) const {
  return collectFromReaders(readers_, key, values, &LinkDataReader::lookupForward);
}

EngineResult LinkDataReaderList::lookupReverse(WordId value, std::vector<WordId>* keys) const {
  return collectFromReaders(readers_, value, keys, &LinkDataReader::lookupReverse);
}

EngineResult LinkDataReaderList::headerValues(uint32_t* first, uint32_t* second,
                                              uint32_t* third) const {
  if (readers_.empty()) return kResultNotInitialised;
  return readers_.front()->headerValues(first, second, third);
}
