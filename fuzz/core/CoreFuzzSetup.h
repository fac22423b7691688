// What the fuzz targets of the prediction core share: a navigation database that keeps the
// frequency records it is given.
#pragma once

#include <vector>

#include "engine/core/CoreServices.h"

// Keeps the last frequency records it was given and hands them back on export, while the other
// queries report success without a result. This lets a target compare what a loader delivered with
// the bytes of its input.
class KeptFrequencies final : public NaviWordDatabase {
 public:
  EngineResult clear() override { return kResultSuccess; }
  int32_t selectedIndex() override { return -1; }
  void clearSelection() override {}
  void setFrequencies(const std::vector<NaviFrequencyRecord>& given) override {
    records = given;
    loaded = true;
  }
  EngineResult exportFrequencies(std::vector<NaviFrequencyRecord>* out) override {
    *out = records;
    return kResultSuccess;
  }
  EngineResult koreanWordId(const char16_t*, int32_t* id) override {
    *id = -1;
    return kResultSuccess;
  }
  EngineResult findKorean(int32_t, int32_t, const char16_t*,
                          std::vector<SuggestionEntry*>*) override {
    return kResultSuccess;
  }
  EngineResult predictKoreanNextWords(int32_t, int32_t, std::vector<SuggestionEntry*>*) override {
    return kResultSuccess;
  }

  std::vector<NaviFrequencyRecord> records;
  // Tells a load of zero records from no load. Nothing resets it, not even clear(), so each input
  // needs a fresh object.
  bool loaded = false;
};
