// ContextStore: what a context cache (ContextCache.h) keeps of one dictionary's learned data, its
// identity and its file.
//
// Kinds (kContextKindWords ...): 1 word counts (one 16-bit count per word), 2 word pairs, 3
// three-word contexts. This store holds the word counts; a pair or three-word cache is created and
// kept empty, and the files and operations of those kinds answer 15.
//
// Word counts, by dictionary:
// - the user's store (dictionary id 255) keeps parallel arrays of counts, WordIds and use stamps,
//   sorted by WordId with bit 0x200000 cleared (two ids that differ only in that bit are one
//   word), and inserts new words;
// - a dictionary store (any other id) keeps only counts, the count of entry index i at position
//   i - 1, and never adds a word.
// The arrays come from malloc/realloc and grow one slot at a time as the user learns words.
#pragma once

#include <cstdint>

#include "ByteOrderConverter.h"
#include "EngineResult.h"
#include "ScramblingFileAdapter.h"
#include "WordId.h"
#include "ZOMPal.h"
#include "engine/dictionary/UserWordServices.h"
#include "input/EngineObject.h"

class DictionaryBase;

inline constexpr uint32_t kApplicationContextCount = 6;
inline constexpr uint8_t kUserStoreId = 255;
// A WordId bit that does not tell user words apart.
inline constexpr WordId kUserWordVariantBit = 0x200000;
inline constexpr uint32_t kContextPathCapacity = kZOMPalPathCapacity;

// Whether an application context (1 to 6) has tables in a pair or three-word store, and which.
struct AppContextSlot {
  uint8_t present;
  int64_t groupIndex;
};

class ContextStoreBase : public EngineObject {
 public:
  ContextStoreBase() = default;
  virtual ~ContextStoreBase() = default;
  ContextStoreBase(const ContextStoreBase&) = delete;
  ContextStoreBase& operator=(const ContextStoreBase&) = delete;
};

class ContextStore : public ContextStoreBase {
 public:
  ~ContextStore() override;

  void setDictionary(DictionaryBase* dictionary) { dictionary_ = dictionary; }
  DictionaryBase* dictionary() const { return dictionary_; }
  // 13 for a null or empty path or one of 4096 bytes or more.
  EngineResult setFilePath(const char* path);
  const char* filePath() const { return filePath_; }
  uint8_t dictionaryId() const { return dictionaryId_; }
  bool ownsWordId(WordId id) const { return wordIdSlotByte(id) == dictionaryId_; }
  bool isUserStore() const { return dictionaryId_ == kUserStoreId; }
  bool isLoaded() const { return loaded_ != 0; }
  bool isChanged() const { return changed_ != 0; }
  uint16_t kind() const { return kind_; }
  // Context 1 always counts as present; contexts outside 1 to 6 never.
  bool hasAppContext(uint32_t context) const;
  // Kind 1: the number of words; kinds 2 and 3: the number of groups.
  uint32_t entryCount() const;
  uint32_t version() const { return version_; }
  uint8_t flags() const { return flags_; }

 protected:
  ContextStore(uint8_t dictionaryId, uint8_t flags, uint16_t kind);

  // Frees the three word arrays; 0 words.
  void releaseWordArrays();
  // Makes room for one more word in every array in use (exactly one slot each); false, with
  // the arrays as they were, when memory runs out.
  bool growWordArrays();
  WordId storedWordId(uint32_t position) const;

  char filePath_[kContextPathCapacity] = {};
  uint8_t loaded_ = 0;
  uint8_t changed_ = 0;
  AppContextSlot appContexts_[kApplicationContextCount] = {};
  uint8_t keyTrieLoaded_ = 0;
  uint8_t threeWordModel_ = 0;
  uint32_t wordCount_ = 0;
  uint32_t countCapacity_ = 0;
  uint32_t idCapacity_ = 0;
  uint32_t stampCapacity_ = 0;
  uint16_t* stamps_ = nullptr;  // user store only
  uint16_t* counts_ = nullptr;
  WordId* wordIds_ = nullptr;  // user store only
  uint16_t kind_ = 0;
  ScramblingFileAdapter fileAdapter_;
  ByteOrderConverter byteOrder_;
  DictionaryBase* dictionary_ = nullptr;  // not owned
  uint8_t dictionaryId_ = 0;
  uint32_t headerWord_ = 0;
  uint32_t version_ = 0;
  uint8_t flags_ = 0;
  uint8_t userFlag_ = 0;
  uint16_t userWord_ = 0;
};
