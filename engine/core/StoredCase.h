// The capitals a word's text was stored with: a user word keeps them in its caps bitmap, any other
// word in the mixed-case pattern table. Chinese words have none. Cheap to make: it holds the word
// lookup and the pattern table, neither owned.
#pragma once

#include "EngineResult.h"
#include "WordId.h"
#include "engine/core/WordLookupLimits.h"

class MixedCasePatternTable;
class WordLookup;

class StoredCase {
 public:
  StoredCase(WordLookup& words, const MixedCasePatternTable* patterns)
      : words_(words), patterns_(patterns) {}

  // out := source with the stored capitals of the word (user bitmap or pattern table); out is
  // written only when 1 is returned.
  EngineResult apply(WordId word, char16_t out[kWordTextUnits], const char16_t* source) const;

 private:
  WordLookup& words_;
  const MixedCasePatternTable* patterns_;  // null: no stored capitals but the user words'
};
