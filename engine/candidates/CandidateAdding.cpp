/*
 * Delivers candidates to the caller's suggestion list and mirrors them as records on the last
 * cached page. addCandidate does this for one text, addUserWordCompletions for a queue of user
 * words that survives between calls. Beside them, ranked cache words are copied through a best-N
 * list into a prediction table, and variants of the typed text are prepared, fetched by index and
 * marked as used. Pages, queue, variants and flags live in the shared source state, so order
 * matters: a page must be open before a record is added, and variants must be prepared before they
 * are fetched.
 */
#include "engine/candidates/CandidateAdding.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "EngineAllocation.h"
#include "EngineStatus.h"
#include "UnicodeCase.h"
#include "UnicodeText.h"
#include "engine/candidates/CandidateText.h"
#include "engine/candidates/SuggestionSources.h"
#include "engine/cjk/CjkBridge.h"
#include "engine/core/CandidateBuilders.h"
#include "engine/core/WordLookup.h"
#include "engine/dictionary/UserDictionary.h"
#include "input/TokenNode.h"
#include "input/session/SessionRecords.h"

namespace {

// Units of the longest candidate text.
constexpr size_t kCandidateMaxUnits = 254;
// Typed texts from this length on keep the variants of the previous call.
constexpr size_t kTypedVariantMaxUnits = 50;
// Both bits must be set before the stored case is looked up: 0x06 and 0x07 qualify, 0x02 alone
// does not.
constexpr uint8_t kStoredCaseAttributes = 0x02 | 0x04;

// Callers pass their own __LINE__, so the reported status points at the failing check and not at
// this helper.
EngineResult reportedMissing(uint32_t line) {
  reportEngineStatus(kResultMissingObject, kStatusModulePredictionCore, line);
  return kResultMissingObject;
}

// The comparison is exact, so texts that differ only in case count as different candidates.
bool listHolds(const SuggestionEntryList& list, const char16_t* text, size_t length) {
  for (const SuggestionEntry* entry : list) {
    if (entry->text.length() == length &&
        std::char_traits<char16_t>::compare(entry->text.data(), text, length) == 0)
      return true;
  }
  return false;
}

// Starts a new page unless the candidate shares the last one; false when memory runs out.
bool startPage(SuggestionSourceState& state, uint8_t samePage) {
  // The page count is tested as well, because the first candidate needs a page even when it asks
  // to share one; recordOnPage relies on a last page being there.
  if (samePage != 0 && state.candidatePageCount != 0) return true;
  try {
    state.candidatePages.emplace_back();
  } catch (...) {
    return false;
  }
  // Raised only after the page exists, so a failed allocation leaves the count as it was.
  ++state.candidatePageCount;
  return true;
}

// Appends the record to the last page; false when memory runs out.
bool recordOnPage(SuggestionSourceState& state, CandidateWithText&& record) {
  try {
    state.candidatePages.back().push_back(std::move(record));
  } catch (...) {
    return false;
  }
  return true;
}

}  // namespace

// Takes over the entry in either case: on failure it is deleted here, and the caller must not use
// or delete it again.
bool appendEntry(SuggestionEntryList* list, SuggestionEntry* entry) {
  try {
    list->push_back(entry);
  } catch (...) {
    delete entry;
    return false;
  }
  return true;
}

// Allocates only when the holder is empty, so a record made earlier is kept together with its
// contents. False means the allocation failed.
bool makeWorkRecord(std::unique_ptr<InputRecord, void (*)(InputRecord*)>* record) {
  if (!*record) {
    *record = std::unique_ptr<InputRecord, void (*)(InputRecord*)>(
        new (std::nothrow) InputRecord(), [](InputRecord* made) { delete made; });
  }
  return *record != nullptr;
}

void copyInputKeys(const InputRecord& input, SuggestionEntry* entry) {
  const uint64_t segments =
      std::min<uint64_t>(input.segments.segmentCount, kSuggestionReadingUnits);
  // Each count is stored in one byte, so just the low eight bits are kept: 0x103 would become
  // 0x03.
  for (uint64_t i = 0; i < segments; ++i) {
    entry->readingKeyCounts[i] = static_cast<uint8_t>(input.segments.index[i] & 0xFF);
  }
  const size_t keys = unicodeStringLengthWithin(input.keyBuffer, kInputBufferUnits);
  // Strictly less, to leave room for the terminator. A longer key text is not cut but left out,
  // and the reading stays as it was.
  if (keys < kSuggestionReadingUnits) {
    std::char_traits<char16_t>::copy(entry->reading, input.keyBuffer, keys);
    entry->reading[keys] = 0;
  }
}

// Serves two destinations, the output list and the page cache, and keeps them in step: when the
// page record fails, an entry appended by this call is removed again. An empty text is a success
// that changes nothing.
EngineResult CandidateAdding::addCandidate(const char16_t* text, SuggestionEntryList* list,
                                           const InputRecord* input, int32_t kind, uint8_t samePage,
                                           uint8_t listUntouched, int32_t id) {
  if (text == nullptr || list == nullptr) return reportedMissing(__LINE__);
  const size_t length = unicodeStringLength(text);
  if (length == 0) return kResultSuccess;
  bool appended = false;
  if (listUntouched == 0) {
    // A duplicate ends the call here, so it gets neither a second entry nor a page record.
    if (listHolds(*list, text, length)) return kResultSuccess;
    // A text above the limit gets no list entry but still goes on to the page record.
    if (length <= kCandidateMaxUnits) {
      SuggestionEntry* entry = createEngineObject<SuggestionEntry>(kind, text, length, 0);
      if (entry == nullptr) return kResultOutOfMemory;
      if (input != nullptr) copyInputKeys(*input, entry);
      entry->companionId = id;
      if (!appendEntry(list, entry)) return kResultOutOfMemory;
      appended = true;
    }
  }
  // Candidates with a companion id stop here: they are in the list but not on a page.
  if (id != -1) return kResultSuccess;

  CandidateWithText record;
  record.init();
  record.candidate.dictionaryId = kJapaneseDictionaryId;
  record.candidate.score = 0.0f;
  record.candidate.secondaryScore = 0.0f;
  record.candidate.wordId = 0;
  record.kind = static_cast<uint16_t>(kind);
  record.inputLength = 0;
  WordId word = 0;
  DictionaryBase* dictionary = services_.words.currentLanguageDictionary();
  // A word known to the current language dictionary is recorded by its index alone; any other text
  // is stored in the record itself.
  if (dictionary != nullptr && dictionary->findWord(text, &word) == kResultSuccess && word != 0) {
    record.candidate.unitIds[0] = wordIdIndex(word);
    record.candidate.unitCount = 1;
  } else if (!record.text.assign(text, length)) {
    // The entry appended above is the last one in the list, and the list holds plain pointers, so
    // it has to be deleted before it is popped.
    if (appended) {
      delete list->back();
      list->pop_back();
    }
    return kResultFalse;
  }
  if (!startPage(state_.sources, samePage) || !recordOnPage(state_.sources, std::move(record))) {
    if (appended) {
      delete list->back();
      list->pop_back();
    }
    return kResultFalse;
  }
  return kResultSuccess;
}

// Works on the builders' shared best-words list and next-word table, so each call overwrites the
// results of the previous one.
EngineResult CandidateAdding::collectCacheCandidates(const CacheCollection& collection,
                                                     uint16_t* count) {
  // The core's table has kNextWordTableSize entries, whatever capacity the caller names.
  CacheCollection bounded = collection;
  bounded.capacity =
      static_cast<uint16_t>(std::min<uint64_t>(collection.capacity, kNextWordTableSize));
  return collectCacheCandidatesInto(bounded, count, &state_.tables.bestWords,
                                    state_.tables.nextWords);
}

// Ranks into list, then copies the ranked ids into table. The count and the list are cleared
// first, so the early returns after that point leave an empty result.
EngineResult CandidateAdding::collectCacheCandidatesInto(const CacheCollection& collection,
                                                         uint16_t* count, BestNList* list,
                                                         NextWordPrediction* table) {
  if (count == nullptr || list == nullptr || table == nullptr) return kResultMissingObject;
  *count = 0;
  list->reset(0);
  uint16_t limit = std::min(collection.capacity, list->capacity);
  // The smallest value wins: capacity 20, list capacity 16 and a configured limit of 5 give 5. A
  // configured limit of zero or below is ignored.
  if (state_.sources.cacheCandidateLimit > 0 &&
      static_cast<uint16_t>(state_.sources.cacheCandidateLimit) < limit)
    limit = static_cast<uint16_t>(state_.sources.cacheCandidateLimit);
  list->limit = limit;
  if (services_.dictionaries == nullptr) return kResultSuccess;

  EngineResult result = kResultFalse;
  // forceRanking set to 1 overrides the best-words export and leads to the range lists. When
  // neither source applies, the result stays kResultFalse and the call ends with no candidates.
  if (collection.bestWords != 0 && collection.forceRanking != 1) {
    result = services_.dictionaries->exportBestWordsForLanguage(
        list, collection.dictionaryId, 1, collection.exclusions, collection.filter);
  } else if (collection.rangeLists != nullptr) {
    ResultIdRecord user;
    user.ids = reinterpret_cast<const int32_t*>(collection.userIds);
    // A null id pointer forces the count to zero, whatever the caller named.
    user.count = collection.userIds != nullptr ? collection.userIdCount : 0;
    result = services_.dictionaries->rankWordIdListsForLanguage(
        collection.rangeLists, user, list, collection.dictionaryId, 1, collection.userWordsOnly);
  }
  // A failed ranking is not passed on; the caller sees success with a count of zero.
  if (result != kResultSuccess || list->count == 0) return kResultSuccess;

  // Sorting has to come before the copy, which takes entries in list order and stops at the limit.
  list->sortBy(0);
  for (uint16_t i = 0; i < list->count && *count < limit; ++i) {
    const BestNEntry& entry = list->entries[i];
    // The excluded word takes no table slot, but it did take a place in the ranking: five ranked
    // entries that include it yield four.
    if (entry.id == collection.excluded) continue;
    NextWordPrediction& out = table[*count];
    out = NextWordPrediction{};
    out.wordId = entry.id;
    out.value = entry.orderKey;
    out.score = static_cast<double>(entry.score);
    ++*count;
  }
  return kResultSuccess;
}

// Fills two groups of three: 0 to 2 from the text as typed, 3 to 5 from its width-toggled form.
// Within a group come the plain text, the text with its first letter raised, and the text in upper
// case, so "abc" gives "abc", "Abc" and "ABC".
EngineResult CandidateAdding::prepareTypedVariants(const InputRecord* input) {
  if (input == nullptr) return kResultMissingObject;
  const char16_t* typed = input->mappedReading;
  const size_t length = unicodeStringLengthWithin(typed, kInputBufferUnits);
  if (length >= kTypedVariantMaxUnits) return kResultSuccess;

  TypedVariant* variants = state_.sources.typedVariants;
  for (int i = 0; i < kTypedVariantCount; ++i) {
    // Clearing the buffers also supplies the terminators, since the copies below write only the
    // characters. Used marks from the previous text go too.
    std::memset(variants[i].text, 0, sizeof variants[i].text);
    variants[i].used = 0;
  }
  std::char_traits<char16_t>::copy(variants[0].text, typed, length);
  // Width toggling takes up to two units a character; the variants are cut to the buffer.
  char16_t toggled[2 * kTypedVariantMaxUnits + 1] = {};
  unicodeToggleWidth(variants[0].text, toggled);
  const size_t toggledLength = unicodeStringLengthWithin(toggled, kCandidateMaxUnits);
  std::char_traits<char16_t>::copy(variants[3].text, toggled, toggledLength);

  for (int base : {0, 3}) {
    const char16_t* source = variants[base].text;
    const size_t n = unicodeStringLength(source);
    std::char_traits<char16_t>::copy(variants[base + 1].text, source, n);
    char16_t upper[2] = {};
    // A first character whose upper case is not exactly one unit stays as typed, because the
    // replacement overwrites a single unit in place.
    if (n != 0 && unicodeToUpperChar(source[0], upper) == 1) variants[base + 1].text[0] = upper[0];
    // When the conversion fails, the plain text takes this place.
    if (unicodeToUpperBuffer(source, n, variants[base + 2].text, kTypedVariantMaxUnits) < 0)
      std::char_traits<char16_t>::copy(variants[base + 2].text, source, n);
  }
  return kResultSuccess;
}

// An index of 0 asks for the first unused variant, and its number is written back: with 0 and 1
// used, *index becomes 2. Another valid index is returned directly, used or not. Fetching does not
// mark a variant; markTypedVariantUsed does that.
const char16_t* CandidateAdding::nextTypedVariant(int* index) {
  if (index == nullptr) return nullptr;
  if (*index == 0) {
    for (int i = 0; i < kTypedVariantCount; ++i) {
      if (state_.sources.typedVariants[i].used == 0) {
        *index = i;
        break;
      }
    }
  }
  if (*index < 0 || *index >= kTypedVariantCount) return nullptr;
  return state_.sources.typedVariants[*index].text;
}

void CandidateAdding::markTypedVariantUsed(int index) {
  if (index >= 0 && index < kTypedVariantCount) state_.sources.typedVariants[index].used = 1;
}

namespace {

bool sameText(const char16_t* a, const char16_t* b) { return unicodeCompare(a, b) == 0; }

}  // namespace

// Looks the input up only when no words are left over from an earlier call, then delivers up to
// limit words from the front of the queue. With 12 words found and a limit of 5, seven wait for
// the next call.
EngineResult CandidateAdding::addUserWordCompletions(SuggestionEntryList* list,
                                                     const InputRecord* input, uint64_t* added,
                                                     uint64_t limit, uint8_t samePage) {
  if (list == nullptr || input == nullptr || added == nullptr) return reportedMissing(__LINE__);
  *added = 0;
  if (services_.userDictionary == nullptr) return kResultOutOfMemory;
  UserDictionary* user = static_cast<UserDictionary*>(services_.userDictionary);

  // The words found for the input wait here until they are delivered, so that a later page
  // continues where the last one stopped instead of offering the first words again.
  std::vector<uint32_t>& words = state_.sources.pendingUserWords;
  // Fixed before the first lookup: tested inside collect, it would turn false once one spelling
  // had found words, and the other spellings would be skipped.
  const bool fresh = words.empty();
  auto collect = [&](const char16_t* text) {
    if (!fresh) return;
    const size_t n = unicodeStringLengthWithin(text, kInputBufferUnits);
    if (n == 0) return;
    uint8_t exact = 0;
    user->findWordsByPrefix(text, n, &words, 0, 0, 0, &exact, 0);
  };
  const bool romaji = isRomajiInputType(services_.inputType);
  const char16_t* typed = input->mappedReading;
  // The kana reading is preferred; the raw keys stand in when it is empty.
  const char16_t* first = input->kanaReading[0] != 0 ? input->kanaReading : input->keyBuffer;
  if (romaji) {
    collect(typed);
    char16_t toggled[2 * kInputBufferUnits + 1] = {};
    unicodeToggleWidth(typed, toggled);
    toggled[kCandidateMaxUnits] = 0;
    collect(toggled);
  }
  // These comparisons keep one spelling from being looked up twice when the readings coincide.
  if (!(romaji && sameText(typed, first))) collect(first);
  if (!sameText(input->displayReading, first) &&
      !(romaji && sameText(typed, input->displayReading)))
    collect(input->displayReading);

  if (!words.empty()) {
    const uint64_t wanted = std::min<uint64_t>(limit, words.size());
    // The page is opened before a word leaves the queue, so a failure here loses none of them.
    if (!startPage(state_.sources, samePage)) return kResultOutOfMemory;
    while (*added < wanted && !words.empty()) {
      const WordId word = words.front();
      char16_t text[kWordTextUnits] = {};
      uint8_t attribute = 0;
      if (services_.words.getWordText(word, text, &attribute) == kResultSuccess) {
        if ((attribute & kStoredCaseAttributes) == kStoredCaseAttributes) {
          char16_t cased[kWordTextUnits];
          if (services_.storedCase.apply(word, cased, text) == kResultSuccess)
            std::memcpy(text, cased, sizeof text);
        }
        uint64_t length = unicodeStringLength(text);
        steps_.applyCandidateCase(text, &length, kWordTextUnits, attribute, 0);
        // The length is measured again because the case step may have changed the text.
        SuggestionEntry* entry = createEngineObject<SuggestionEntry>(
            1, text, unicodeStringLength(text), static_cast<int32_t>(word));
        if (entry == nullptr || !appendEntry(list, entry)) {
          reportEngineStatus(kResultOutOfMemory, kStatusModulePredictionCore, __LINE__);
          return kResultOutOfMemory;
        }
        CandidateWithText record;
        record.init();
        record.candidate.unitIds[0] = word;
        record.candidate.unitCount = 1;
        record.kind = 1;
        if (!recordOnPage(state_.sources, std::move(record))) return kResultOutOfMemory;
      }
      // Runs for a word without readable text too, so that it cannot block the queue. For that
      // reason added counts words taken from the queue, not entries appended.
      words.erase(words.begin());
      ++*added;
    }
  }
  // Also set when the lookups found nothing. With the queue empty, the next call searches afresh.
  if (words.empty()) state_.sources.requestFlags |= kRequestUserWordsExhausted;
  return kResultSuccess;
}

EngineResult CandidateAdding::fillCandidateText(TokenNode*, RankedSuggestion* candidate) {
  if (candidate == nullptr) return kResultMissingObject;
  return fillWordText(&candidate->word);
}

// A failed text lookup returns before the word is touched. If the stored case cannot be applied,
// the dictionary's plain text is used.
EngineResult CandidateAdding::fillWordText(SuggestionWord* filled) {
  if (filled == nullptr) return kResultMissingObject;
  SuggestionWord& word = *filled;
  char16_t text[kWordTextUnits] = {};
  uint8_t attribute = 0;
  const EngineResult result = services_.words.getWordText(word.wordId, text, &attribute);
  if (result != kResultSuccess) return result;
  const char16_t* chosen = text;
  char16_t cased[kWordTextUnits];
  if ((attribute & kStoredCaseAttributes) == kStoredCaseAttributes &&
      services_.storedCase.apply(word.wordId, cased, text) == kResultSuccess)
    chosen = cased;
  const size_t length = unicodeStringLength(chosen);
  word.text.assign(chosen, length);
  word.textLength = word.text.length();
  word.attribute = attribute;
  // Failure is read from the outcome: a non-empty source that left an empty text is reported as
  // out of memory.
  if (length != 0 && word.text.length() == 0) {
    reportEngineStatus(kResultOutOfMemory, kStatusModulePredictionCore, __LINE__);
    return kResultOutOfMemory;
  }
  return kResultSuccess;
}
