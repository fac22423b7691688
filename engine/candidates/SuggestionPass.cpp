/*
 * Builds the ranked candidate list for one input. It collects the words that can complete the
 * typed text, fills the list from context, caches, the autocorrect list and a correction search,
 * then ranks, deduplicates and trims it. The stages append to the caller's array and advance one
 * shared count, so their order decides which source gets room first. The correction search keeps
 * its runs and the last searched input in the pass state between calls, so a longer input can
 * rescore what a shorter one left. The buffer helpers bracket that search: prepare before it,
 * rotate once it has succeeded.
 */
#include "engine/candidates/SuggestionPass.h"

#include <algorithm>
#include <string>
#include <vector>

#include "CharClass.h"
#include "EngineStatus.h"
#include "Hangul.h"
#include "UnicodeCase.h"
#include "engine/candidates/ContextWords.h"
#include "engine/candidates/SuggestionSources.h"
#include "engine/core/BuilderState.h"
#include "engine/core/CoreResults.h"
#include "engine/core/CorrectionMerge.h"
#include "engine/core/LanguageTables.h"
#include "engine/core/WordLookup.h"
#include "engine/dictionary/AutoTextStore.h"
#include "engine/dictionary/CompressedDictionary.h"
#include "engine/dictionary/DictionaryManager.h"
#include "input/KeyedToken.h"
#include "input/LocaleRegistry.h"
#include "input/Token.h"
#include "input/TokenNode.h"

namespace {

constexpr auto reported = reportedBy<kStatusModulePredictionCore>;

constexpr uint8_t kHangulB = 66;
constexpr uint8_t kHangulS = 83;
constexpr uint8_t kJapanese = 67;
// With this id current, cache words may be added even when a correction search is going to run.
constexpr uint8_t kAnyLanguageId = 3;
// Replaces all three limits of the caller for Japanese; the two fill limits are then still cut to
// the table capacity.
constexpr uint16_t kJapaneseLimit = 60;
// Size of the jamo buffer. The guard reserves five units per typed unit plus a terminator, so 614
// typed units are decomposed (614 * 5 + 1 = 3071) and 615 are not (3076).
constexpr uint64_t kJamoUnits = 3072;
// Counted in units as typed, not in jamo: 16 syllables can still get a correction search, 17
// cannot.
constexpr uint64_t kLongestHangulInput = 16;
// Up to this length the search writes the short-input buffer; longer inputs alternate between
// buffers 0 and 1.
constexpr uint64_t kShortInputUnits = 3;
constexpr double kFlatLanguageFactor = 0.005;

bool isHangul(uint8_t id) { return id == kHangulB || id == kHangulS; }
bool isAsciiLetter(char16_t u) { return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z'); }
bool isDigit(char16_t u) { return u >= u'0' && u <= u'9'; }

// Not found means a source had nothing to add, so the pass goes on with the next one; callers
// return on other results.
bool acceptable(EngineResult result) {
  return result == kResultSuccess || result == kResultNotFound;
}

// Restores the candidate capacity on every exit of a Hangul pass without input.
class CapacityRestore {
 public:
  // Records the capacity at construction, so the object must exist before any step can resize the
  // tables.
  CapacityRestore(const CandidateTables& tables, SuggestionPassSteps& steps)
      : tables_(tables), steps_(steps), entered_(tables.capacity) {}
  // tables_ is a reference, so the comparison sees the capacity as it stands at exit, and the
  // resize is skipped when nothing changed it.
  ~CapacityRestore() {
    if (armed_ && tables_.capacity != entered_) steps_.resizeCandidateTables(entered_);
  }
  void arm() { armed_ = true; }

 private:
  const CandidateTables& tables_;
  SuggestionPassSteps& steps_;
  uint16_t entered_;
  bool armed_ = false;
};

}  // namespace

// Chooses the buffer the search reads (previous) and the one it writes (current). Typing "hel",
// "hell", "hello" runs so: "hel" writes the short buffer; "hell" extends it, reads the short
// buffer and writes 0; rotation then makes 0 the previous and 1 the current, so "hello" reads 0
// and writes 1. A nested pass changes nothing here because it searches in the spare buffer.
void prepareSearchBuffers(SuggestionPassState& s, const char16_t* lowered, uint64_t length) {
  if (s.nestedPass != 0) return;
  if (length <= kShortInputUnits) {
    s.current = kShortInputBuffer;
    return;
  }
  // A shorter input does not extend the remembered one: its words are no subset of the runs
  // the longer input left.
  const bool extends = s.lastLength != 0 && length >= s.lastLength &&
                       std::equal(s.lastInput, s.lastInput + s.lastLength, lowered);
  // The runs left by the last input do not cover this one, so the search starts again from the
  // short-input buffer.
  if (!extends) {
    s.previous = kShortInputBuffer;
    s.current = 0;
    // Only the first three units matter for the short buffer: going from "hello" to "help" keeps
    // the search state, going to "world" clears it. The earlier length test guarantees that the
    // new text has these units.
    const bool sameStart =
        s.lastLength != 0 && std::equal(lowered, lowered + kShortInputUnits, s.lastInput);
    if (!sameStart) {
      s.stateWord = 0;
      s.spareState = 0;
    }
  } else if (s.current == kShortInputBuffer) {
    s.current = 0;
  }
}

// Makes the buffer just written the one the next search reads. While the short buffer is in either
// role the indexes are set explicitly, since a swap would make it the target for a longer input;
// afterwards 0 and 1 simply trade places.
void rotateSearchBuffers(SuggestionPassState& s, const char16_t* lowered, uint64_t length) {
  if (s.current == kShortInputBuffer || s.previous == kShortInputBuffer) {
    s.previous = s.current;
    if (length > kShortInputUnits) s.current = 1;
  } else {
    std::swap(s.current, s.previous);
  }
  // A very long input is remembered by its leading units only, so the later extension test
  // compares just those.
  s.lastLength = std::min<uint64_t>(length, kRememberedInputUnits - 1);
  std::copy_n(lowered, s.lastLength, s.lastInput);
}

// Moves the context one word on when the current token is itself a joining word, so that it
// becomes the previous word and the input becomes empty. Answers false only when a joining word is
// already followed by a word token, in which case the nodes are left as they are.
bool shiftPastJoiningWord(TokenNode** earlier, TokenNode** previous, TokenNode** current) {
  if (*current != nullptr && (*current)->kind() == kTokenAbbreviation) {
    *earlier = *previous;
    *previous = *current;
    *current = nullptr;
    return true;
  }
  return !(*previous != nullptr && (*previous)->kind() == kTokenAbbreviation &&
           *current != nullptr && (*current)->kind() == kTokenWord);
}

// Beyond the allowance, a correction near the top gives its place to the next ordinary candidate,
// so that what is typed keeps room for its completions. Not to one the ranking scored below it:
// the correction merge gives every completion of the typed text the best edit score, so a
// correction that still outscores one is the more used word ("hello" for "helo" over the rare
// "helot"), and lifting such a completion would put a word nobody meant before the one intended.
EngineResult SuggestionPass::limitCorrectionsAtTop(RankedSuggestion** candidates, uint16_t count) {
  if (candidates == nullptr) return kResultBadArgument;
  // A split candidate earns one more correction among the first three places.
  const uint16_t allowance = state_.pass.splitCandidateAdded != 0 ? 2 : 1;
  uint16_t corrections = 0;
  for (uint16_t i = 0; i < 3 && i < count; ++i) {
    // Refers to the candidate itself, not to its slot, so it stays valid while the pointers are
    // rotated below.
    const SuggestionWord& correction = candidates[i]->word;
    if ((correction.flags & kCandidateCorrection) == 0) continue;
    if (++corrections <= allowance) continue;
    // Takes the nearest ordinary candidate. With allowance 1 and sufficient scores, C1 C2 W1 W2
    // becomes C1 W1 C2 W2 at i = 1; C2 is met again at i = 2 and W2 passes it, giving C1 W1 W2 C2.
    // If the nearest one scores lower, the search stops and the correction keeps its place.
    for (uint16_t j = i + 1; j < count; ++j) {
      const SuggestionWord& word = candidates[j]->word;
      if ((word.flags & kCandidateCorrection) != 0) continue;
      if (word.score < correction.score) break;
      std::rotate(candidates + i, candidates + j, candidates + j + 1);
      break;
    }
  }
  return kResultSuccess;
}

// Brings candidates of the current language, and those with slot byte 0xFF, before the rest. They
// keep their order among themselves, but the displaced ones may not: with X and Y foreign and A
// ours, X Y A becomes A Y X. An unset current language leaves the list alone.
EngineResult SuggestionPass::orderCurrentLanguageFirst(RankedSuggestion** candidates,
                                                       uint16_t count) {
  const uint8_t current = services_.words.currentLanguageId();
  if (candidates == nullptr || count == 0 || current == 0) return kResultSuccess;
  const auto ours = [&](const RankedSuggestion* c) {
    const uint8_t slot = wordIdSlotByte(c->word.wordId);
    return slot == current || slot == 0xFF;
  };
  for (uint16_t i = 0; i < count; ++i) {
    if (ours(candidates[i])) continue;
    RankedSuggestion** next = std::find_if(candidates + i + 1, candidates + count, ours);
    if (next == candidates + count) break;
    std::swap(candidates[i], *next);
  }
  return kResultSuccess;
}

// A candidate whose text could not be found (length key 0) leaves the walked range and the
// context caches; one with WordId 0 ends the walk.
EngineResult SuggestionPass::purgeVanishedCandidates(RankedSuggestion** candidates, uint16_t walked,
                                                     uint16_t* kept) {
  if (candidates == nullptr || kept == nullptr || services_.words.dictionaryManager() == nullptr)
    return kResultMissingObject;
  // The index stays put after a removal because the next candidate has moved into that slot. With
  // A, x, B, C and x without text, the array becomes A, B, C, x, the end drops to 3 and B is
  // looked at next.
  uint16_t end = walked;
  for (uint16_t i = 0; i < end;) {
    SuggestionWord& word = candidates[i]->word;
    if (word.textLength != 0) {
      ++i;
      continue;
    }
    if (word.wordId == 0) break;
    // Removed from every cache whatever its dictionary answers: a word whose dictionary is
    // disabled or failed must not keep counts that bring it back.
    const EngineResult removed =
        services_.words.dictionaryManager()->removeWordFromCaches(word.wordId);
    if (!acceptable(removed)) return removed;
    word.wordId = 0;
    // Rotating instead of overwriting keeps every pointer in the array, so the removed entry
    // remains available behind the kept range.
    std::rotate(candidates + i, candidates + i + 1, candidates + walked);
    --end;
  }
  *kept = end;
  return kResultSuccess;
}

EngineResult SuggestionPass::runSuggestionPass(const SuggestionPassArgs& args, uint16_t* count) {
  return suggestionPass(args, nullptr, count);
}

// Works on a copy of the arguments so the caller's stay unchanged. The cache-only option is
// cleared because it would return before context, corrections and ranking.
EngineResult SuggestionPass::runReadingSuggestionPass(const SuggestionPassArgs& args,
                                                      const int16_t* readingKeys, uint16_t* count) {
  SuggestionPassArgs reading = args;
  reading.cacheOnly = 0;
  reading.completionOption = 1;
  return suggestionPass(reading, readingKeys, count);
}

// Runs the stages in turn: context words, language, typed text, dictionary ranges, context and
// cache words, autocorrect list, correction search, ranking, finishing. The count is read as well
// as written: stages append behind the entries it reports, so the caller must initialise it. When
// suggestions are suppressed for the language the call succeeds and leaves the count as it came
// in.
EngineResult SuggestionPass::suggestionPass(const SuggestionPassArgs& args,
                                            const int16_t* readingKeys, uint16_t* count) {
  if (count == nullptr || args.candidates == nullptr)
    return reported(kResultMissingObject, __LINE__);
  if (steps_.suppressesSuggestions(args.languageId)) return kResultSuccess;
  if (services_.words.dictionaryManager() == nullptr)
    return reported(kResultMissingObject, __LINE__);
  CapacityRestore restore(state_.tables, steps_);
  RankedSuggestion** candidates = args.candidates;

  // Context words.
  const uint8_t current = services_.words.currentLanguageId();
  const Token* previousToken = args.previous != nullptr ? args.previous->token() : nullptr;
  const Token* earlierToken = args.earlier != nullptr ? args.earlier->token() : nullptr;
  WordId previous = 0, twoBack = 0;
  uint8_t previousLanguage = 0;
  bool previousJoins = false;
  // A previous token counts as context only if its kind passes the test, which also depends on
  // whether its word belongs to another language than the current one. Otherwise the previous id
  // stays 0 and nothing counts as joining.
  if (previousToken != nullptr &&
      ContextWords::isWordTokenKind(previousToken->kind(),
                                    current != wordIdSlotByte(previousToken->wordId()))) {
    previous = previousToken->wordId();
    previousLanguage = wordIdSlotByte(previous);
    previousJoins = previousToken->kind() == kTokenAbbreviation;
  }
  // The word two back is used only if the token between is context too; otherwise the two words
  // would not be adjacent.
  if (earlierToken != nullptr && ContextWords::isWordTokenKind(earlierToken->kind(), false) &&
      ContextWords::isContextToken(previousToken, false))
    twoBack = earlierToken->wordId();

  // Language.
  const uint8_t language = current;
  DictionaryBase* dictionary = services_.words.dictionaryManager()->findDictionary(language);
  if (dictionary == nullptr) return kResultNoLanguageDictionary;
  const char16_t* code = nullptr;
  // The type tag is checked first because the cast below is unchecked.
  if (dictionary->typeTag() == CompressedDictionary::classTag() &&
      services_.localeRegistry != nullptr &&
      services_.languages.languageCodeFor(language, &code) == kResultSuccess && code != nullptr)
    static_cast<CompressedDictionary*>(dictionary)
        ->setLocaleRecord(services_.localeRegistry->findByLanguageTag(code));
  services_.words.dictionaryManager()->setCurrentLanguageId(language);
  bool switched = false;
  // A requested language that differs from the current one may amount to a switch, which turns off
  // the context predictions further down.
  if (args.languageId != 0 && args.languageId != language) {
    uint8_t reported = 0;
    const EngineResult checked = ContextWords(services_.words, state_.sources)
                                     .checkLanguageSwitch(args.earlier, args.previous, args.current,
                                                          args.languageId, &reported);
    if (checked != kResultSuccess) return checked;
    switched = reported != 0;
    // A refreshed previous token cuts off both context words, since the older one lies beyond it;
    // a refreshed earlier token cuts off only itself.
    if (previousToken != nullptr && previousToken->refreshFlag() == 1) {
      previous = twoBack = 0;
    } else if (earlierToken != nullptr && earlierToken->refreshFlag() == 1) {
      twoBack = 0;
    }
  }
  steps_.updateSentenceStartContext(args.previous, args.earlier);

  // The typed text.
  const Token* typedToken = args.current != nullptr ? args.current->token() : nullptr;
  const char16_t* typed = typedToken != nullptr ? typedToken->textData() : u"";
  uint64_t length = typedToken != nullptr ? typedToken->textLength() : 0;
  // Kept from before the jamo decomposition, as the Hangul length limit counts typed units.
  const uint64_t typedLength = length;
  const bool digitStart = length != 0 && isDigit(typed[0]);
  const bool asciiStart = length != 0 && isAsciiLetter(typed[0]);
  KeyedToken* keyedToken = nullptr;
  if (typedToken != nullptr && typedToken->kind() == kTokenComposition &&
      typedToken->typeTag() == KeyedToken::classTag())
    keyedToken = const_cast<KeyedToken*>(static_cast<const KeyedToken*>(typedToken));
  const bool keyed = keyedToken != nullptr;
  const LengthRankingSettings keyedSettings = steps_.keyedLengthSettings();
  // Key-based input with text takes the factor of the keyed settings; otherwise completion option
  // A selects the flat factor, and without it the typed settings apply.
  state_.sources.languageScoreFactor = keyed && length != 0 ? keyedSettings.languageFactor
                                       : services_.completionOptionA != 0
                                           ? kFlatLanguageFactor
                                           : state_.pass.typedSettings.languageFactor;
  const bool noInput = length == 0;
  if (isHangul(language) && noInput) restore.arm();

  std::vector<char16_t> jamo;
  // Hangul is looked up by jamo, so from here typed and length describe the decomposed text: a
  // syllable of three jamo turns length 1 into 3. The buffer is declared outside this block
  // because typed keeps pointing into it. If the text is too long or decomposition fails, the
  // syllables are used as typed.
  if (isHangul(language) && !noInput) {
    std::vector<char16_t> source(typed, typed + length);
    source.push_back(0);
    jamo.assign(kJamoUnits, 0);
    if (length * 5 + 1 <= kJamoUnits &&
        hangulDecomposeSyllables(source.data(), jamo.data()) == kResultSuccess) {
      typed = jamo.data();
      length = std::char_traits<char16_t>::length(typed);
    }
  }

  uint16_t passLimit = args.capacity;
  uint16_t capacityArg = args.capacity;
  uint16_t resultLimit = args.resultLimit;
  if (language == kJapanese) passLimit = capacityArg = resultLimit = kJapaneseLimit;
  // The fill limits may not exceed the allocated tables, whatever the caller asked for.
  passLimit = std::min(passLimit, state_.tables.capacity);
  capacityArg = std::min(capacityArg, state_.tables.capacity);

  AutoCorrectSources autoCorrect(state_, services_.autoCorrect);
  std::vector<const LocaleStringItem*> localeStrings;
  if (keyed && !previousJoins) {
    const EngineResult collected =
        autoCorrect.collectLocaleStringCandidates(keyedToken, &localeStrings);
    if (collected != kResultSuccess) return collected;
  }

  // Dictionary stage.
  uint16_t firstGroup = 0, secondGroup = 0;
  uint8_t exactCompletions = 0, exactWord = 0;
  RangeLists& ranges = state_.sources.languageCandidateLists;
  std::vector<uint32_t> autoTextKeyIds;
  std::vector<uint32_t> userIds;
  WordIdRangeTable rangeTable;  // the completion ranges as the context caches take them
  ContextFilter filter;
  // With flag800 set, the dictionaries, context, caches and correction search are all skipped, and
  // the autocorrect list below is the source left.
  if (services_.requests.flag800 == 0) {
    ResultIdRecord user;
    EngineResult found;
    for (auto& list : ranges) list.clear();
    // There are three ways to collect the ranges: from key sequences, with the locale strings as
    // extra stems; from readings; or from the typed text. Only the last also tells whether the
    // text is itself a word.
    if (keyed) {
      std::vector<std::u16string> stems;
      for (const LocaleStringItem* item : localeStrings)
        stems.emplace_back(item->text, item->length);
      found = services_.words.dictionaryManager()->collectKeySequenceWords(
          keyedToken, services_.completionOptionB, previousJoins ? 1 : 0, stems, &ranges, &user,
          readingKeys != nullptr);
    } else if (readingKeys != nullptr) {
      const std::u16string text(typed, length);
      found = services_.words.dictionaryManager()->collectReadingCompletions(
          text.c_str(), readingKeys, &ranges, &user, &exactCompletions);
    } else {
      // The language dictionary's answer whether the typed text is itself one of its words
      // decides below whether corrections are searched at all.
      found = services_.words.dictionaryManager()->collectCompletionsForLanguage(
          typed, length, previousJoins ? 1 : 0, services_.completionOptionA,
          services_.completionOptionB, &ranges, &user, language, &exactCompletions, &exactWord);
    }
    if (!acceptable(found)) return reported(found, __LINE__);
    userIds.assign(user.ids, user.ids + user.count);
    std::sort(userIds.begin(), userIds.end());
    rangeTable.assign(std::begin(ranges), std::end(ranges));
    // The filter holds pointers to these local tables, so they must stay alive and in place while
    // later stages use it. A null text stands for no input.
    filter.text = noInput ? nullptr : typed;
    filter.rangeLists = &ranges;
    filter.ranges.ranges = &rangeTable;
    filter.userIds = userIds.data();
    filter.userIdCount = userIds.size();

    CacheCandidateRequest cache;
    cache.excluded = previous;
    cache.previousLanguage = previousLanguage;
    cache.noInput = noInput ? 1 : 0;
    cache.filter = &filter;
    cache.previousJoins = previousJoins ? 1 : 0;
    cache.limit = capacityArg;
    // A cache-only request ends here and hands back the cache words without ranking or
    // deduplication.
    if (args.cacheOnly != 0)
      return steps_.addCacheCandidates(cache, candidates, capacityArg, count);

    bool withheld = false;  // no list after the eojeol before, not even the user's words
    if (services_.useContextCandidates != 0 && !switched) {
      if (!noInput && services_.words.autoTexts() != nullptr) {
        std::vector<char16_t> key(typed, typed + length);
        key.push_back(0);
        const EngineResult ids =
            services_.words.autoTexts()->collectIdsByPrefix(key.data(), &autoTextKeyIds);
        if (!acceptable(ids)) return ids;
        filter.autoTextKeyIds = &autoTextKeyIds;
      }
      ContextPredictionRequest context;
      context.twoBack = twoBack;
      context.previous = previous;
      context.noInput = noInput ? 1 : 0;
      // Words that follow a joining word are the completions even when nothing is typed.
      context.filter = noInput && !previousJoins ? nullptr : &filter;
      context.previousJoins = previousJoins ? 1 : 0;
      context.limit = passLimit;
      context.autoTextIds = &state_.sources.autoTextIds;
      const EngineResult predicted =
          steps_.addContextPredictions(context, candidates, passLimit, count);
      if (!acceptable(predicted)) return predicted;
      withheld = noInput && state_.nextWordsWithheld;
      // Marks the context predictions, which at this point are all the entries in the list.
      for (uint16_t i = 0; i < *count; ++i) candidates[i]->word.valueB = 1;
      // The two group sizes tell the length ranking where the entries came from: 5 predictions
      // followed by a fill to 12 give 5 and 7.
      firstGroup = *count;
    }
    const bool correctionOff = services_.correctionParameter == 0 || exactCompletions != 0;
    // Cache words are mostly added here when corrections will not be: no input, keyed input, a
    // leading digit, corrections off, or exact completions found. When corrections are to be
    // merged, that step gets the same filter and the skip option and deals with cache words
    // itself.
    if (services_.useShortInputCacheWords != 0 && args.skipCache == 0 &&
        *count < state_.tables.capacity && !withheld &&
        (services_.requests.notFlag1000 == 0 || digitStart || noInput || keyed || correctionOff ||
         (isHangul(language) && asciiStart) || (exactCompletions != 0 && length == 1) ||
         language == kAnyLanguageId)) {
      const uint16_t before = *count;
      cache.noInput = noInput ? 1 : 0;
      // Korean counts come from manuals: their most frequent words say nothing of what follows
      // a word the pairs do not know, so only the user's own words fill the list then.
      cache.userStoreOnly = isHangul(language) && noInput ? 1 : 0;
      const EngineResult added = steps_.addCacheCandidates(cache, candidates, capacityArg, count);
      if (!acceptable(added)) return added;
      secondGroup = *count - before;
    }
  }

  // Autocorrect list.
  if ((services_.requests.flag400 != 0 || services_.requests.flag800 != 0) && *count < passLimit) {
    const EngineResult added = autoCorrect.addAutoCorrectCandidates(
        keyedToken, typed, length, keyed ? 1 : 0, candidates, passLimit, count);
    if (!acceptable(added)) return reported(added, __LINE__);
  }

  // The lowered input and the correction search.
  std::vector<char16_t> lowered(typed, typed + length);
  lowered.push_back(0);
  // Lowering goes unit by unit, so the text keeps its length and positions still match the typed
  // text.
  for (uint64_t i = 0; i < length; ++i) lowered[i] = unicodeToLowerChar(lowered[i]);
  bool searchAllowed = services_.requests.notFlag1000 != 0 && services_.correctionParameter != 0 &&
                       !noInput && !keyed && !digitStart && services_.requests.flag800 == 0;
  if (isHangul(language) && (typedLength > kLongestHangulInput || asciiStart))
    searchAllowed = false;
  // Three units are searched even when the list is full: the search leaves the ranges that a
  // fourth unit will start from.
  if (searchAllowed && (*count < passLimit || length == kShortInputUnits)) {
    // Trailing punctuation is left out of the search and its length passed to the fill: "helo," is
    // searched as four units with a tail of one.
    uint64_t searched = length;
    while (searched > 0 && unicodeIsPunctuation(lowered[searched - 1])) --searched;
    const uint64_t trimmed = length - searched;
    SuggestionPassState& s = state_.pass;
    prepareSearchBuffers(s, lowered.data(), searched);
    // A nested pass uses the spare buffer for both reading and writing, and its own state word, so
    // the runs kept for the typed input are not overwritten.
    PhraseKeyLists& currentBuffer = s.nestedPass != 0 ? s.spareBuffer : s.buffers[s.current];
    PhraseKeyLists& previousBuffer = s.nestedPass != 0 ? s.spareBuffer : s.buffers[s.previous];
    uint8_t& state = s.nestedPass != 0 ? s.spareState : s.stateWord;
    ResultIdRecord user;
    // The search rescores the ranges the previous buffer holds (the runs of the input this one
    // extends, or the three-key ranges) and leaves its runs in the current buffer.
    const EngineResult searchedResult = services_.words.dictionaryManager()->collectCompletions(
        lowered.data(), searched, keyed ? 1 : 0, services_.editDistance, previousJoins ? 1 : 0,
        language, &previousBuffer, &currentBuffer, &user, &state_.tables.correctionList,
        &state_.tables.contextList, &state, 1, readingKeys != nullptr);
    if (!acceptable(searchedResult)) {
      // Forgetting the remembered input keeps the next pass from extending runs a failed search
      // may have left incomplete.
      s.lastLength = 0;
      return reported(searchedResult, __LINE__);
    }
    // With exact completions or a full list the search has still served the next, longer input,
    // but no corrections are offered.
    if (exactCompletions == 0 && *count < passLimit) {
      CorrectionMergeRequest merge;
      merge.previous = previous;
      merge.beforePrevious = twoBack;
      merge.typed = typed;
      merge.lookup = lowered.data();
      merge.length = searched;
      merge.collection.limit = passLimit;
      // Short input: the cache words offered beside the corrections are the completions'.
      merge.collection.context = &filter;
      merge.requestLanguage = language;
      merge.skipCacheWords = args.skipCache;
      merge.firstLanguage = language;
      EngineResult result = steps_.mergeCorrectionLists(merge, &exactCompletions);
      if (result != kResultSuccess) return result;
      // In transliteration mode a single unit that is not an ASCII letter gets no corrections.
      if (!(state_.pass.transliterationMode != 0 && length == 1 && !isAsciiLetter(typed[0]))) {
        CorrectionFill fill;
        fill.typed = typed;
        fill.typedLength = length;
        fill.minimumLength = searched;
        fill.limit = passLimit;
        fill.tailLength = trimmed;
        result = steps_.fillFromCorrectionLists(fill, candidates, count);
        if (result != kResultSuccess) return result;
      }
      // The exact-completion value is tested again because the merge can change it. No correction
      // is promoted over a text that is itself a word, nor when a preferred one is already marked.
      if (exactCompletions == 0 && exactWord == 0 && services_.requests.flag20000 == 0 &&
          state_.pass.preferredCorrectionMarked == 0 && services_.addUnknownWord != 0) {
        result = isHangul(language) ? steps_.promoteBestCorrectionKorean(*count, candidates)
                                    : steps_.promoteBestCorrection(*count, candidates);
        if (result != kResultSuccess) return result;
      }
      // Room left after the corrections goes to cache words of the other languages; the current
      // one is skipped.
      if (searched > kShortInputUnits && services_.useShortInputCacheWords != 0 &&
          *count < capacityArg && args.skipCache == 0) {
        CacheCandidateRequest others;
        others.filter = &filter;
        others.limit = capacityArg;
        others.skippedLanguage = language;
        steps_.addCacheCandidates(others, candidates, capacityArg, count);
      }
    }
    rotateSearchBuffers(s, lowered.data(), searched);
  }

  // Ranking.
  SuggestionPassRequest preparation;
  preparation.contextNode = args.previous;
  preparation.firstOption = args.skipCache;
  // Hangul words never elide, so none of them waits for a following word.
  preparation.phraseCompletion = isHangul(language) ? 0 : args.allowFollowing;
  preparation.secondOption = language;
  preparation.typedToken = args.current;
  // A single candidate needs no ordering.
  if (*count > 1) {
    const LengthRankingSettings& settings =
        keyed && !noInput ? keyedSettings : state_.pass.typedSettings;
    EngineResult result =
        steps_.rerankByLength(settings, length, *count, candidates, firstGroup, secondGroup);
    if (result == kResultSuccess)
      result = steps_.avoidRepeatedContinuation(args.previous, *count, candidates);
    // Clearing the count keeps the caller from using a partly ordered list; the finishing steps do
    // the same.
    if (result != kResultSuccess) {
      *count = 0;
      return result;
    }
    if (*count >= 2) {
      // Comes before the top candidate is prepared, because it can change which one that is.
      if (services_.correctionParameter != 0) limitCorrectionsAtTop(candidates, *count);
      result = steps_.prepareCandidate(preparation, candidates[0]);
      if (result != kResultSuccess && result != kResultNotFound) return result;
      // After a joining word phrase candidates are dropped; otherwise the list is compacted.
      result = previousJoins
                   ? steps_.dropPhraseCandidates(preparation, candidates, count, resultLimit)
                   : steps_.compactCandidates(preparation, candidates, count, resultLimit);
      if (result != kResultSuccess) return result;
    }
  }

  // Finishing.
  uint16_t walked = std::min(*count, resultLimit);
  EngineResult result =
      steps_.removeDuplicateSuggestions(preparation, candidates, walked, count, resultLimit);
  if (result != kResultSuccess && result != kResultNotFound) return result;
  // Removing duplicates can shorten the list, so the walked range is worked out again.
  walked = std::min(*count, resultLimit);
  result = steps_.prepareTopCandidates(preparation, candidates, walked, resultLimit, nullptr);
  if (result != kResultSuccess && result != kResultNotFound) {
    *count = 0;
    return result;
  }
  uint16_t kept = walked;
  result = purgeVanishedCandidates(candidates, walked, &kept);
  if (result != kResultSuccess) {
    *count = 0;
    return result;
  }
  *count = kept;
  result = markPreferredByDictionary(candidates, *count, typedToken, language);
  if (result != kResultSuccess) return result;
  // Placed after the dictionary preference, which may have swapped its choice to the top. Input
  // made only of digits is left out.
  if (typedToken != nullptr && !typedToken->isAllDigits())
    steps_.placeTypedWordFirst(args.current, candidates, count,
                               static_cast<uint8_t>(services_.addUnknownWord),
                               state_.pass.transliterationMode != 0 ? 1 : 0, resultLimit);
  // Passes the token itself, since typed now points at the jamo.
  if (typedToken != nullptr && isHangul(language))
    steps_.keepTypedSyllablesFirst(*typedToken, candidates, *count);
  return kResultSuccess;
}

// Marks a same-length completion as the best correction when the typed text is unknown. It leaves
// the list unchanged if a candidate already carries the mark, or if the lookup answers anything
// but not found, so a failed lookup does not pass for an unknown word.
EngineResult SuggestionPass::markPreferredByDictionary(RankedSuggestion** candidates,
                                                       uint16_t count, const Token* typed,
                                                       uint8_t language) {
  if (services_.correctionParameter == 0 || services_.addUnknownWord == 0 || typed == nullptr ||
      !typed->hasText() || count == 0)
    return kResultSuccess;
  for (uint16_t i = 0; i < count; ++i)
    if ((candidates[i]->word.flags & kCandidateBestCorrectionShown) != 0) return kResultSuccess;
  const uint64_t length = std::min<uint64_t>(typed->textLength(), kLookupMaxUnits);
  std::vector<char16_t> lowered(typed->textData(), typed->textData() + length);
  lowered.push_back(0);
  for (uint64_t i = 0; i < length; ++i) lowered[i] = unicodeToLowerChar(lowered[i]);
  WordId known = 0;
  if (services_.words.lookupWordId(lowered.data(), length, &known) != kResultNotFound)
    return kResultSuccess;
  std::vector<WordIdRange> ranges;
  // Only compressed dictionaries of the requested language supply ranges; the tag check also makes
  // the cast valid.
  for (DictionaryBase* dictionary : services_.words.languageDictionaries()) {
    uint8_t id = 0;
    if (dictionary == nullptr || dictionary->getDictionaryId(&id) != kResultSuccess ||
        id != language || dictionary->typeTag() != CompressedDictionary::classTag())
      continue;
    uint8_t exact = 0;
    static_cast<CompressedDictionary*>(dictionary)
        ->findCompletions(lowered.data(), length, &ranges, 0, 1, 0, &exact);
  }
  for (uint16_t i = 0; i < count; ++i) {
    SuggestionWord& word = candidates[i]->word;
    // Longer completions are passed over: for four typed units a seven-unit word is no
    // replacement. The length is that of the typed units, not of jamo.
    if (word.textLength != length) continue;
    const bool inRange = std::any_of(ranges.begin(), ranges.end(), [&](const WordIdRange& r) {
      return word.wordId >= r.first && word.wordId <= r.last;
    });
    if (!inRange) continue;
    word.flags |= kCandidateBestCorrectionShown | kCandidateCorrection;
    // The first match trades places with the top candidate and the others stay where they are; if
    // it already leads, only its flags change.
    std::swap(candidates[0], candidates[i]);
    break;
  }
  return kResultSuccess;
}
