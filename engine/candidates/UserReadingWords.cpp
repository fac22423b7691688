/*
 * Looks up a user word by the reading it was learned under and sorts, drops or expands candidates
 * by that reading. The stored text of the user WordId is the reading. The conversion is a list of
 * codes fetched by entry index and use counter, whose words live in the dictionary the caller
 * names. The candidate functions and the walk over the whole store share these two lookups.
 * keepUserWordsOfReading yields a lead text in the form that putFirst searches for.
 */
#include "engine/candidates/UserReadingWords.h"

#include <algorithm>
#include <vector>

#include "WordId.h"
#include "engine/core/WordLookup.h"
#include "engine/dictionary/DictionaryInterface.h"
#include "engine/dictionary/UserDictionary.h"
#include "input/session/ReadingText.h"

namespace {

// The reading the user word of `c` was learned under; false when `c` is no user word.
bool userReading(const WordCandidate& c, UserDictionary& user, char16_t (&text)[255],
                 size_t* units) {
  uint8_t attribute = 0;
  // Only the index part of the candidate's id is kept and tagged as a user id, because the
  // candidate itself may carry the dictionary of its conversion, as userConversionWords requires.
  const WordId word = makeWordId(wordIdIndex(static_cast<WordId>(c.wordId)), kDictionaryUser);
  if (c.readingBacked == 0 || user.getWord(word, text, &attribute) != kResultSuccess) return false;
  *units = std::char_traits<char16_t>::length(text);
  return true;
}

}  // namespace

bool userConversionText(const UserDictionary& user, WordLookup& words, uint8_t dictionaryId,
                        uint32_t entry, uint32_t counter, std::u16string* text) {
  int32_t codes[kUserReadingKeyCapacity] = {};
  uint32_t count = 0;
  uint8_t language = 0;
  // The count is checked against the buffer before the loop reads codes. A count of 0 passes here
  // and ends as false through the empty text.
  if (user.getReadingKeys(entry, counter, codes, &count, &language) != kResultSuccess ||
      count > kUserReadingKeyCapacity) {
    return false;
  }
  text->clear();
  for (uint32_t i = 0; i < count; ++i) {
    char16_t part[kWordTextUnits] = {};
    uint8_t attribute = 0;
    const WordId word = makeWordId(wordIdIndex(static_cast<WordId>(codes[i])), dictionaryId);
    if (words.getWordText(word, part, &attribute) != kResultSuccess) return false;
    text->append(part, std::char_traits<char16_t>::length(part));
  }
  return !text->empty();
}

bool userConversionWords(const WordCandidate& c, UserDictionary& user, uint8_t dictionaryId,
                         std::u16string* reading, WordCandidate* words) {
  char16_t text[255] = {};
  size_t units = 0;
  if (c.dictionaryId != dictionaryId || !userReading(c, user, text, &units) ||
      !isPlainKanaReading(text, units)) {
    return false;
  }
  int32_t codes[kUserReadingKeyCapacity] = {};
  uint32_t count = 0;
  uint8_t language = 0;
  // The candidate's value serves as the use counter that picks the conversion. Every refusal comes
  // before *words and *reading are written, so both keep their contents on false.
  if (user.getReadingKeys(wordIdIndex(static_cast<WordId>(c.wordId)), c.value, codes, &count,
                          &language) != kResultSuccess ||
      count == 0 || count > kWordCandidateUnits) {
    return false;
  }
  words->init();
  words->unitCount = static_cast<uint8_t>(count);
  words->dictionaryId = dictionaryId;
  for (uint32_t k = 0; k < count; ++k)
    words->unitIds[k] = makeWordId(wordIdIndex(static_cast<WordId>(codes[k])), dictionaryId);
  reading->assign(text, units);
  return true;
}

void forEachUserKanaConversion(
    const UserDictionary& user, WordLookup& words, uint8_t dictionaryId, size_t longest,
    const std::function<void(const std::u16string& reading, const std::u16string& text)>& learn) {
  std::vector<UserWordDetail> details;
  if (user.listAllWords(&details) != kResultSuccess) return;
  for (const UserWordDetail& detail : details) {
    const auto units = static_cast<size_t>(detail.length);
    if (units > longest || !isPlainKanaReading(detail.text, units)) continue;
    const uint32_t entry = wordIdIndex(detail.id);
    const uint32_t* counters = nullptr;
    uint16_t conversions = 0;
    // The result is not checked: if nothing is written, the null pointer and the zero count keep
    // the loop from running.
    user.getReadingRecord(entry, &counters, &conversions);
    const std::u16string reading(detail.text, units);
    for (uint16_t k = 0; k < conversions && counters != nullptr; ++k) {
      std::u16string text;
      if (userConversionText(user, words, dictionaryId, entry, counters[k], &text))
        learn(reading, text);
    }
  }
}

void dropUserWordsOfMarkedReadings(WordCandidateList* list, UserDictionary* user) {
  if (list == nullptr || user == nullptr) return;
  // Compacts in place: kept never passes i, so no unread candidate is overwritten. With the second
  // of three dropped, the third moves to slot 1 and the list is cut to 2.
  size_t kept = 0;
  for (size_t i = 0; i < list->count(); ++i) {
    const WordCandidate c = (*list)[i];
    char16_t text[255] = {};
    size_t units = 0;
    // A reading with a mark, a Latin letter or a space in it was learned whole by mistake: its
    // words are no conversion of any reading typed.
    if (userReading(c, *user, text, &units) && !isPlainKanaReading(text, units)) continue;
    (*list)[kept++] = c;
  }
  list->truncate(kept);
}

void keepUserWordsOfReading(WordCandidateList* leading, WordCandidateList* longer,
                            UserDictionary* user, WordLookup& words, uint8_t dictionaryId,
                            const char16_t* reading, std::u16string* lead) {
  // Cleared before the null checks, so an early return also leaves an empty lead.
  lead->clear();
  if (leading == nullptr || longer == nullptr || user == nullptr || reading == nullptr) return;
  const size_t length = std::char_traits<char16_t>::length(reading);
  size_t kept = 0;
  for (size_t i = 0; i < leading->count(); ++i) {
    const WordCandidate c = (*leading)[i];
    char16_t text[255] = {};
    size_t units = 0;
    const bool known = userReading(c, *user, text, &units);
    // For a typed reading of 1 unit, a user word of 3 units moves to longer. If the append fails,
    // the word stays in leading instead of being lost.
    if (known && units > length && longer->append(c)) continue;
    // Only lengths are compared, so this relies on the listed words beginning with the typed
    // reading. Once lead has text, later words of the same reading do not replace it.
    if (known && units == length && lead->empty()) {
      userConversionText(*user, words, dictionaryId, wordIdIndex(static_cast<WordId>(c.wordId)),
                         c.value, lead);
    }
    (*leading)[kept++] = c;
  }
  leading->truncate(kept);
}

void putFirst(SuggestionEntryList* list, const std::u16string& lead) {
  if (list == nullptr || lead.empty()) return;
  // The length test comes first and keeps std::equal within the entry's text.
  const auto at = std::find_if(list->begin(), list->end(), [&](const SuggestionEntry* entry) {
    return entry != nullptr && entry->text.length() == lead.size() &&
           std::equal(lead.begin(), lead.end(), entry->text.data());
  });
  // Rotating the range up to the match shifts the entries before it by one: a, b, c with a match
  // at c becomes c, a, b. Only the first match moves.
  if (at != list->end()) std::rotate(list->begin(), at, at + 1);
}
