// Sources that match the typed text against fixed lists instead of dictionaries: the client's
// autocorrect list (the replacement pair table, whose entries starting with the typed text become
// candidates carrying the text of the same item in the target group), and the string table of the
// language's locale record, whose strings matching the typed keys go to the keyed completion
// search.
//
// The sources read the key-map index, the group filter and the target group from the suggestion
// sources' state and keep the lowered typed text, its key codes and boundaries there between a
// collection and its matches.
#pragma once

#include <cstdint>
#include <vector>

#include "EngineResult.h"

class KeyedToken;
class LanguageTables;
class LocaleRegistry;
class ReplacementPairTable;
struct AutoCorrectKey;
struct BuilderState;
struct LocaleStringItem;
struct RankedSuggestion;
struct ReplacementPair;

// The lists the sources match against; fixed for the sources' lifetime.
struct AutoCorrectServices {
  const ReplacementPairTable& replacementPairs;
  const LocaleRegistry* localeRegistry;  // null: no locale strings
  LanguageTables& languages;
  uint64_t longestLocaleText;  // typed units past this are given no key code or boundary
};

class AutoCorrectSources {
 public:
  AutoCorrectSources(BuilderState& state, const AutoCorrectServices& services)
      : state_(state), services_(services) {}

  // The list entries starting with the typed text, into candidates from *count on, while
  // *count is below limit and the candidate tables' capacity.
  EngineResult addAutoCorrectCandidates(KeyedToken* token, const char16_t* typed, uint64_t length,
                                        uint32_t keyed, RankedSuggestion** candidates,
                                        uint16_t limit, uint16_t* count);
  bool startsWithTypedText(const ReplacementPair& entry, const AutoCorrectKey& key);
  EngineResult collectLocaleStringCandidates(KeyedToken* token,
                                             std::vector<const LocaleStringItem*>* list);
  bool localeStringMatches(const char16_t* entry, uint64_t entryLength, const char16_t* typed,
                           uint64_t typedLength) const;

 private:
  BuilderState& state_;
  AutoCorrectServices services_;
};
