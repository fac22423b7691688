// A language dictionary for the CJK tests and benchmarks: it only names its id and data version,
// which is all a converter asks of it while loading.
#pragma once

#include <cstdint>

#include "EngineResult.h"
#include "engine/dictionary/DictionaryBase.h"

// Opening and dumping report kResultNoHandler, the word lookups kResultNotFound, and the names are
// null. A converter that came to need more of its dictionary would meet these answers in the
// tests.
class VersionDictionary final : public DictionaryBase {
 public:
  VersionDictionary(uint8_t id, uint32_t version) : id_(id), version_(version) {}
  EngineResult getDictionaryId(uint8_t* out) override {
    *out = id_;
    return kResultSuccess;
  }
  EngineResult open(const char*) override { return kResultNoHandler; }
  EngineResult openUserFiles(const char*, const char*, const char*) override {
    return kResultNoHandler;
  }
  const char16_t* getDisplayName() override { return nullptr; }
  const char16_t* getLanguageCode() override { return nullptr; }
  EngineResult loadImvFile(const char*) override { return kResultNoHandler; }
  // The object's own address serves as the tag, so two instances alive at once never share one.
  const void* typeTag() const override { return this; }
  EngineResult getDataVersion(uint32_t* out) override {
    *out = version_;
    return kResultSuccess;
  }
  // The lookups leave their out parameters untouched, so a caller has to check the result before
  // using them.
  EngineResult getWord(WordId, char16_t*, uint8_t*) override { return kResultNotFound; }
  EngineResult findWord(const char16_t*, WordId*) override { return kResultNotFound; }
  // Maps each character to itself and succeeds, unlike the lookups around it.
  EngineResult mapCharacter(char16_t c, char16_t* out) override {
    *out = c;
    return kResultSuccess;
  }
  EngineResult hasPrefix(const char16_t*, uint16_t, uint32_t*) override { return kResultNotFound; }
  // Zero is returned without writing to the second parameter.
  uint16_t findSpecialCharacter(char16_t, uint16_t*) override { return 0; }
  EngineResult dumpSummary(TextFileWriter*, uint64_t) override { return kResultNoHandler; }
  EngineResult dumpEntries(TextFileWriter*) override { return kResultNoHandler; }

 private:
  uint8_t id_;
  uint32_t version_;
};
