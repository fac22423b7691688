// Conversion candidate pages: one page's worth of a conversion list taken into the working
// candidates with display texts, and every delivered page recorded in the page cache as
// CandidateWithText records so that a page asked for again is replayed, not converted again.
// Also the small list services the builders share: the last-page marker, texts from WordIds and
// the copy of ranked working candidates into records.
//
// Every candidate fillConversionEntries looks at leaves the list, delivered or not. Texts are
// built in 255-unit buffers; a Japanese joined text that would pass 254 units drops its
// candidate.
#include "engine/candidates/ConversionPages.h"

#include <algorithm>
#include <utility>

#include "EngineStatus.h"
#include "engine/candidates/CandidateText.h"
#include "engine/cjk/CjkBridge.h"
#include "engine/core/CoreResults.h"
#include "engine/core/RankedSuggestion.h"
#include "engine/core/WordLookup.h"
#include "engine/dictionary/UserDictionary.h"

namespace {

// Both bits must be set in a word's attribute before applyStoredCase is asked; an attribute with
// only 0x02 or only 0x04 goes to applyCandidateCase instead.
constexpr uint8_t kStoredCase = 0x02 | 0x04;

// Reads text[0] without knowing the length, so the caller tests for a non-empty text first.
bool startsWithAsciiLetter(const char16_t* text) {
  const char16_t c = text[0];
  return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

// Half-width katakana and the full-width yen sign are never delivered in Japanese input.
bool hasHalfWidthKana(const char16_t* text, uint64_t length) {
  return std::any_of(text, text + length,
                     [](char16_t c) { return (c >= 0xFF65 && c <= 0xFF9F) || c == 0xFFE5; });
}

// Turns the exception of a failed push_back into an answer, so that the callers can return
// kResultOutOfMemory. Records appended before the failure stay in the page.
bool appendRecord(std::vector<CandidateWithText>* page, const CandidateWithText& record) {
  try {
    page->push_back(record);
  } catch (...) {
    return false;
  }
  return true;
}

}  // namespace

void ConversionPages::updateLastPageMarker() {
  ConversionCandidateState& state = state_.conversion;
  const bool empty = std::all_of(std::begin(state.lists), std::begin(state.lists) + 2,
                                 [](const WordCandidateList& l) { return l.empty(); }) &&
                     state.extraLists[0].empty() && state.extraLists[1].empty();
  // pendingPredictions is signed and is lowered by subtraction as next words are delivered, so a
  // value below zero also means that nothing is pending.
  if (empty && state.pendingPredictions <= 0 && state.conversionExhausted != 0) {
    state.lastPageReached = 1;
    // This is a count, not an index: with three pages counted the number is 3, while the last of
    // them has index 2.
    state.lastPageNumber = static_cast<uint16_t>(state_.sources.candidatePageCount);
  } else {
    state.lastPageReached = 0;
    state.lastPageNumber = 0xFFFF;
  }
}

void ConversionPages::clearContextCaches() {
  const WordLookup& words = services_.words;
  for (uint16_t i = 0; i < words.languageCount() && words.languageIds() != nullptr; ++i) {
    const uint8_t id = words.languageIds()[i];
    // Language ids start at 1 and the list of id n sits at n - 1, so an id of 0 has to be skipped
    // or the index would fall below the array.
    if (id != 0) state_.sources.languageCandidateLists[id - 1].clear();
  }
}

EngineResult ConversionPages::fillTextsFromWordIds(RankedSuggestion** candidates, uint16_t& count) {
  // The count is only read here. After a failure the candidates before the failing one have their
  // new texts and the later ones keep the old; textLength is not touched in either case.
  for (uint16_t i = 0; i < count; ++i) {
    if (candidates == nullptr || candidates[i] == nullptr) return kResultMissingObject;
    SuggestionWord& word = candidates[i]->word;
    char16_t text[kWordTextUnits] = {};
    uint8_t attribute = 0;
    const EngineResult result = services_.words.getWordText(word.wordId, text, &attribute);
    if (result != kResultSuccess) return result;
    if (!word.text.assign(text)) return kResultOutOfMemory;
  }
  return kResultSuccess;
}

void ConversionPages::sortByOrderKey(RankedSuggestion** candidates, uint16_t count) {
  if (candidates == nullptr) return;
  // Only the pointers move. Equal lengths keep their order: lengths 3, 1, 3, 2 come out as 1, 2,
  // 3, 3 with the two threes as they stood.
  std::stable_sort(candidates, candidates + count,
                   [](const RankedSuggestion* a, const RankedSuggestion* b) {
                     return a->word.textLength < b->word.textLength;
                   });
}

void ConversionPages::sortByOrderThenScore(RankedSuggestion** candidates, uint16_t count) {
  if (candidates == nullptr) return;
  std::stable_sort(candidates, candidates + count,
                   [](const RankedSuggestion* a, const RankedSuggestion* b) {
                     if (a->word.textLength != b->word.textLength) {
                       return a->word.textLength < b->word.textLength;
                     }
                     return a->word.score > b->word.score;
                   });
}

EngineResult ConversionPages::appendCandidatesWithText(RankedSuggestion** candidates,
                                                       uint16_t count, uint8_t sort,
                                                       std::vector<CandidateWithText>* out,
                                                       uint16_t kind, uint8_t inputLength) {
  // The sort comes before the test of out, so the working candidates are put in order even when no
  // records are wanted.
  if (sort != 0 && count > 1 && state_.conversion.keepOrder != 1) sortByOrderKey(candidates, count);
  if (out == nullptr || candidates == nullptr) return kResultSuccess;
  for (uint16_t i = 0; i < count; ++i) {
    CandidateWithText record;
    record.init();
    record.candidate = candidates[i]->source;
    record.kind = kind;
    const uint64_t stamped = candidates[i]->source.inputLength;
    // Zero is tested on the whole stamped value and the low byte is taken afterwards: a stamped
    // 0x0103 is recorded as 3, and a stamped 0 takes the caller's inputLength.
    record.inputLength = static_cast<uint16_t>(stamped != 0 ? stamped & 0xFF : inputLength);
    if (!appendRecord(out, record)) return kResultOutOfMemory;
  }
  return kResultSuccess;
}

EngineResult ConversionPages::storeSplitWordId(CandidateWithText* record, WordId word,
                                               uint16_t kind) {
  WordCandidate& c = record->candidate;
  // A WordId of 0x00120034 becomes 0x0034 in component 0 and 0x0012 in component 1. unitCount is
  // still 1 because the record stands for one word, so a reader must join both halves whatever the
  // count says. The dictionary id is left to the caller.
  c.unitIds[0] = word & 0xFFFF;
  c.unitIds[1] = word >> 16;
  c.unitCount = 1;
  c.wordId = kWordCandidateNoWord;
  c.value = 0;
  c.readingBacked = 0;
  record->kind = kind;
  record->inputLength = 0;
  return kResultSuccess;
}

// Two positions advance: consumed for each candidate dealt with, index only for an accepted one,
// so a rejected candidate's working slot is used again by the next. A failure returns at once,
// without writing *outCount; the candidate that caused it is not counted as consumed and stays at
// the front of the list.
EngineResult ConversionPages::fillConversionEntries(WordCandidateList* list,
                                                    RankedSuggestion** candidates,
                                                    uint16_t* outCount, uint8_t dictionaryId,
                                                    uint8_t wanted) {
  if (list == nullptr || list->empty()) return kResultNullText;
  if (candidates == nullptr || outCount == nullptr) return kResultMissingObject;
  const bool japanese = isJapaneseInputType(services_.inputType);
  // The working array is indexed without further checks below, so its capacity bounds the fill
  // whatever the caller wants.
  const uint16_t limit = std::min<uint16_t>(wanted, state_.tables.capacity);
  // The candidates looked at leave the list together when the fill ends, not one by one: a long
  // list would otherwise move its whole tail once per candidate.
  size_t consumed = 0;
  struct Consume {
    WordCandidateList* list;
    const size_t& consumed;
    // Runs on every return after this point, failures included. With 4 of 10 candidates consumed,
    // entries 4 to 9 move to 0 to 5 and the list is cut to 6.
    ~Consume() {
      const size_t n = std::min(consumed, list->count());
      std::move(list->begin() + n, list->end(), list->begin());
      list->truncate(list->count() - n);
    }
  } consume{list, consumed};
  uint16_t index = 0;
  while (index < limit && consumed < list->count()) {
    RankedSuggestion& r = *candidates[index];
    r.word.text.clear();
    // A copy, because unitCount is replaced below for a user dictionary word; on acceptance the
    // copy becomes the working candidate's source.
    WordCandidate c = (*list)[consumed];
    // Kept apart from the record because a stored reading can have more keys than the record has
    // components.
    uint32_t entries[kReadingKeyLimit] = {};
    uint32_t k = c.unitCount;
    if (c.readingBacked != 0) {
      auto* user = static_cast<UserDictionary*>(services_.words.userDictionary());
      int32_t keys[kUserReadingKeyCapacity] = {};
      uint32_t count = 0;
      uint8_t language = 0;
      const EngineResult fetched =
          user == nullptr
              ? kResultMissingObject
              : user->getReadingKeys(wordIdIndex(static_cast<WordId>(c.wordId)),
                                     static_cast<uint16_t>(c.value), keys, &count, &language);
      // The count is tested before any key is copied, since entries holds only kReadingKeyLimit of
      // them. A damaged reading ends the fill, while a missing user dictionary, another failed
      // lookup or a reading in another language only passes over this candidate.
      if (fetched == kResultBadFileHeader || count > kReadingKeyLimit) return kResultBadFileHeader;
      if (fetched != kResultSuccess || language != state_.conversion.readingLanguage) {
        ++consumed;
        continue;
      }
      k = count;
      c.unitCount = static_cast<uint8_t>(count);
      for (uint32_t i = 0; i < k; ++i) entries[i] = wordIdIndex(static_cast<WordId>(keys[i]));
    } else {
      // Reading on would run past unitIds. Japanese input passes over such a candidate; elsewhere
      // it ends the fill.
      if (k > kWordCandidateUnits) {
        if (!japanese) return kResultBadFileHeader;
        ++consumed;
        continue;
      }
      // The slot byte is stripped so that makeWordId can put in the one of dictionaryId.
      for (uint32_t i = 0; i < k; ++i) entries[i] = wordIdIndex(c.unitIds[i]);
    }

    CandidateText joined;
    bool fits = true;
    uint32_t mask = 0;
    uint8_t firstAttribute = 0;
    for (uint32_t i = 0; i < k; ++i) {
      char16_t text[kWordTextUnits] = {};
      uint8_t attribute = 0;
      if (services_.words.getWordText(makeWordId(entries[i], dictionaryId), text, &attribute) !=
          kResultSuccess) {
        continue;
      }
      if (i == 0) firstAttribute = attribute;
      if (!joined.append(text, std::char_traits<char16_t>::length(text))) fits = false;
      // Marks where each component ends in the joined text, before any change of case. Components
      // of 2, 1 and 3 units end at 2, 3 and 6, which gives 4 + 8 + 64 = 76; an end at 33 wraps
      // round to bit 1.
      mask |= 1u << (joined.length % 32);
    }
    if (japanese) {
      if (k == 1 && joined.length != 0 && startsWithAsciiLetter(joined.text)) {
        char16_t cased[kWordTextUnits] = {};
        const WordId first = makeWordId(entries[0], dictionaryId);
        // When the stored capitals cannot be applied, cased is not used and the general case rules
        // apply instead.
        if ((firstAttribute & kStoredCase) == kStoredCase &&
            steps_.applyStoredCase(first, cased, joined.text) == kResultSuccess) {
          // append adds to what is there, so the joined text starts afresh before the cased form
          // goes in.
          joined = CandidateText();
          fits = joined.append(cased, std::char_traits<char16_t>::length(cased)) && fits;
        } else {
          steps_.applyCandidateCase(joined.text, &joined.length, kWordTextUnits, firstAttribute, 0);
        }
      }
      // Compared after the case change, so words that became equal through it count as repeated.
      // Only candidates accepted in this fill are looked at, and the earlier one in the list wins.
      bool repeated = false;
      for (uint16_t j = 0; j < index && !repeated; ++j) {
        const WideString& earlier = candidates[j]->word.text;
        repeated = earlier.length() == joined.length &&
                   std::equal(joined.text, joined.text + joined.length, earlier.data());
      }
      if (!fits || repeated || hasHalfWidthKana(joined.text, joined.length)) {
        ++consumed;
        continue;
      }
      r.word.reserved = mask;
    }
    if (!r.word.text.assign(joined.text, joined.length)) return kResultOutOfMemory;
    r.word.textLength = joined.length;
    // For a phrase this names the first component only; the candidate itself is kept in source.
    r.word.wordId = makeWordId(entries[0], dictionaryId);
    r.word.score = c.score;
    r.source = c;
    ++consumed;
    ++index;
  }
  *outCount = index;
  return kResultSuccess;
}

EngineResult ConversionPages::convertWordCandidates(WordCandidateList* list,
                                                    RankedSuggestion** candidates, uint16_t* count,
                                                    uint8_t dictionaryId, uint16_t limit,
                                                    uint16_t kind, uint8_t inputLength,
                                                    uint8_t sort,
                                                    std::vector<CandidateWithText>* target) {
  // The wanted count is a single byte there: a limit of 300 is capped at 255, where a bare cast
  // would leave 44.
  fillConversionEntries(list, candidates, count, dictionaryId,
                        static_cast<uint8_t>(std::min<uint16_t>(limit, 0xFF)));
  if (*count != 0) {
    appendCandidatesWithText(candidates, *count, sort, target, kind, inputLength);
  }
  return kResultSuccess;
}

// The list named by the selector is drained into the working candidates and, as records, into
// taken. From there the records are added to an existing page, start a new one or are dropped,
// depending on append, record and what the cache already holds.
EngineResult ConversionPages::collectPageCandidates(const PageCollection& page) {
  ConversionCandidateState& state = state_.conversion;
  if (page.lists == nullptr) return kResultNullText;
  if (page.selector != 1 && page.selector != 2) return kResultMissingObject;
  WordCandidateList* list = &page.lists[page.selector - 1];
  uint16_t limit = page.wanted;
  // More candidates may be taken than are reported: with wanted 10 and secondLimit 30, up to 30
  // leave the list and become records, while *count is cut back to 10 below.
  if (page.selector == 2 && page.dictionaryId == 67)
    limit = std::max(page.wanted, page.secondLimit);
  if (list->empty() && !page.allowEmpty) return kResultNotInitialised;
  uint16_t* count = page.count;
  uint16_t ignored = 0;
  if (count == nullptr) count = &ignored;

  CandidatePages& pages = state_.sources.candidatePages;
  std::vector<CandidateWithText> taken;
  const bool appendToPage = page.append != 0 && page.pageIndex < pages.size();
  convertWordCandidates(list, page.candidates, count, page.dictionaryId, limit, page.kind,
                        page.inputLength, page.sort, &taken);
  if (appendToPage) {
    for (const CandidateWithText& record : taken) {
      if (!appendRecord(&pages[page.pageIndex], record)) return kResultOutOfMemory;
    }
    // Emptied so that the recording step below does not add the same records a second time.
    taken.clear();
  }
  *count = std::min(*count, page.wanted);
  if (page.record == 0) return kResultSuccess;

  bool recordIt = false;
  // A page with another one behind it is already recorded. With three pages in the cache, indexes
  // 0 and 1 stop here and index 2 or above goes on. The sum is taken in 64 bits so that it cannot
  // wrap.
  if (uint64_t{page.pageIndex} + 1 < pages.size()) {
    recordIt = false;
  } else if (page.pageIndex == 0) {
    const std::u16string keys = page.keys != nullptr ? std::u16string(page.keys) : u"";
    if (state.lastConvertedKeys.length() == 0) {
      if (!state.lastConvertedKeys.assign(keys.c_str(), keys.size())) return kResultOutOfMemory;
      recordIt = true;
    } else {
      // Page 0 asked for again with the keys already noted is not recorded twice.
      recordIt =
          keys != std::u16string(state.lastConvertedKeys.data(), state.lastConvertedKeys.length());
    }
  } else {
    recordIt = true;
  }
  if (recordIt && !taken.empty()) {
    // A page that already has records is extended; otherwise the records become a new page at the
    // end of the cache.
    if (page.pageIndex < pages.size() && !pages[page.pageIndex].empty()) {
      for (const CandidateWithText& record : taken) {
        if (!appendRecord(&pages[page.pageIndex], record)) return kResultOutOfMemory;
      }
    } else {
      try {
        pages.push_back(std::move(taken));
      } catch (...) {
        return kResultOutOfMemory;
      }
      // Raised only once the page is in, because updateLastPageMarker takes its page number from
      // this count.
      ++state_.sources.candidatePageCount;
    }
  }
  // Reached only when recording was asked for; other collections leave these two values as they
  // were.
  state.lastCollectedCount = *count;
  state.lastCollectedPage = static_cast<uint16_t>(page.pageIndex);
  return kResultSuccess;
}

EngineResult ConversionPages::collectConversionCandidates(const PageCollection& page) {
  return collectPageCandidates(page);
}

EngineResult ConversionPages::collectConversionCandidatesUnsorted(const PageCollection& page) {
  // Makes appendCandidatesWithText leave the list order alone even when the page asks for a sort.
  // It is cleared again after a failed collection too, so that later pages are sorted as they ask.
  state_.conversion.keepOrder = 1;
  const EngineResult result = collectPageCandidates(page);
  state_.conversion.keepOrder = 0;
  return result;
}
