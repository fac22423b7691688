// What the sentiment fuzz targets share: a classifier over a reference dictionary (id 96, data
// version 1) held in memory that knows the seeds' words, and a private folder for its files.
#pragma once

#include <cmath>
#include <vector>

#include "../keyboard/FuzzTempFile.h"
#include "../zomsystem/FuzzCheck.h"
#include "engine/intents/IntentTypes.h"
#include "engine/intents/SentimentClassifier.h"
#include "support/MemoryDictionary.h"

struct SentimentFuzzSetup {
  test::MemoryLanguageDictionary reference{kReferenceDictionaryId};
  SentimentClassifier classifier;
  FuzzTempFolder folder;

  SentimentFuzzSetup() {
    for (const char16_t* word : {u"good", u"bad", u"but", u"not", u"very", u"trip"})
      reference.add(word);
    classifier.setDictionary(&reference);
  }

  // Scores what a text of the known words and of unknown ids gives: always a probability.
  void askLoaded() {
    std::vector<uint32_t> ids;
    for (uint32_t index = 0; index <= 7; ++index) ids.push_back(makeWordId(index, 96));
    ids.push_back(0);
    ids.push_back(0xFFFFFFFF);
    for (size_t n = 1; n <= ids.size(); ++n) {
      double value = -1;
      classifier.score(std::vector<uint32_t>(ids.begin(), ids.begin() + n), &value, &reference);
      CHECK(std::isfinite(value) && value >= 0 && value <= 1);
    }
  }
};
