// A dictionary held in memory, for tests of the dictionaries' users (the prediction core, the
// word lookups): words are numbered from 1 in the order they are added, so the n-th word's
// WordId is makeWordId(n, id). Texts are matched exactly as given; a Turkic dictionary only
// reports Turkic casing, the caller does the lower-casing. Every lookup is recorded, and lookups
// can be made to fail with a chosen result.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/dictionary/DictionaryBase.h"

namespace test {

class MemoryDictionary : public DictionaryBase {
 public:
  explicit MemoryDictionary(uint8_t id, bool turkic = false);

  WordId add(const std::u16string& word, uint32_t wordClass = 0);
  void addAssociation(WordId word, uint16_t followingIndex, int16_t useCount,
                      const std::u16string& text = u"");
  void addReplacement(const std::u16string& text, const std::u16string& replacement);
  // findWord answers result from now on (1 and 3 restore the normal answers).
  void failLookupsWith(EngineResult result) { failure_ = result; }
  void setBridge(CjkBridgeInterface* bridge) { bridge_ = bridge; }
  int16_t useCount(WordId word, uint16_t followingIndex) const;

  // The texts findWord was asked for, in order.
  std::vector<std::u16string> asked;
  int replacementQueries = 0;

  // DictionaryInterface.
  EngineResult getDictionaryId(uint8_t* out) override;
  EngineResult open(const char*) override { return kResultNoHandler; }
  EngineResult openUserFiles(const char*, const char*, const char*) override {
    return kResultNoHandler;
  }
  const char16_t* getDisplayName() override { return u"memory"; }
  const char16_t* getLanguageCode() override { return nullptr; }
  EngineResult loadImvFile(const char*) override { return kResultNoHandler; }
  const void* typeTag() const override;

  // DictionaryBase.
  EngineResult getDataVersion(uint32_t* out) override;
  EngineResult getWord(WordId id, char16_t text[255], uint8_t* attribute) override;
  EngineResult findWord(const char16_t* text, WordId* out) override;
  EngineResult mapCharacter(char16_t character, char16_t* out) override;
  EngineResult hasPrefix(const char16_t* text, uint16_t length, uint32_t* matchFlags) override;
  uint16_t findSpecialCharacter(char16_t, uint16_t*) override { return 0; }
  EngineResult dumpSummary(TextFileWriter*, uint64_t) override { return kResultNoHandler; }
  EngineResult dumpEntries(TextFileWriter*) override { return kResultNoHandler; }
  uint32_t wordClass(WordId id) override;
  EngineResult collectAssociations(WordId id, std::vector<WordAssociation>* list) override;
  EngineResult countAssociationUse(WordId id, uint16_t followingIndex, uint32_t value) override;
  EngineResult findReplacement(const char16_t* text, char16_t replacement[255],
                               uint32_t* count) override;
  CjkBridgeInterface* cjkBridge() const override { return bridge_; }

 private:
  struct Entry {
    std::u16string text;
    uint32_t wordClass;
  };
  struct Association {
    WordId word;
    WordAssociation association;
  };
  struct Replacement {
    std::u16string text;
    std::u16string replacement;
  };

  const Entry* entry(WordId id) const;

  std::vector<Entry> words_;
  std::vector<Association> associations_;
  std::vector<Replacement> replacements_;
  EngineResult failure_ = kResultSuccess;
  CjkBridgeInterface* bridge_ = nullptr;
};

}  // namespace test
