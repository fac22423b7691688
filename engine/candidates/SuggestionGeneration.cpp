/*
 * Turns one suggestion request into output entries. The typed word and its context run through the
 * suggestion pass, which leaves ranked candidates in the shared working table; these are then
 * cased, joined with a prefix or following word, filtered and appended to the caller's list. Word
 * splits and transliterations go in before them, auto-texts and number forms after. Entries
 * already in the list count towards the wanted number. The tables, phrase pairs and auto-text ids
 * in state_ are shared with the steps, so they are sized before the pass and cleared afterwards.
 */
#include "engine/candidates/SuggestionGeneration.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "EngineAllocation.h"
#include "EngineStatus.h"
#include "Hangul.h"
#include "UnicodeCase.h"
#include "engine/candidates/CandidateText.h"
#include "engine/candidates/SuggestionPass.h"
#include "engine/candidates/SuggestionSources.h"
#include "engine/cjk/TransliterationTable.h"
#include "engine/core/BuilderState.h"
#include "engine/core/CandidateBuilders.h"
#include "engine/core/CoreServices.h"
#include "engine/core/LanguageTables.h"
#include "engine/core/NaviWords.h"
#include "engine/core/TurkishCasing.h"
#include "engine/core/WordLookup.h"
#include "engine/dictionary/AutoTextStore.h"
#include "input/Token.h"
#include "input/TokenNode.h"

namespace {

constexpr auto reported = reportedBy<kStatusModulePredictionCore>;

constexpr int32_t kWordKind = 1;
constexpr int32_t kPhraseKind = 3;
// An entry of this kind carries the auto-text's id as its value, while one found by context
// carries 1.
constexpr int32_t kAutoTextByKeyKind = 10;
constexpr int32_t kAutoTextByContextKind = 22;
constexpr int32_t kTransliterationKind = 26;
constexpr int32_t kNumberFormKind = 31;
// Goes with the offset of the second part, which is stored in the entry's flags from bit 24
// upwards.
constexpr uint32_t kEntryBuiltFromParts = 0x04;
constexpr uint32_t kEntryPreferred = 0x40;
constexpr uint32_t kRequestReadingKeys = 0x100;
constexpr uint32_t kRequestWithoutCurrentWord = 0x10000;
constexpr uint32_t kRequestFlag27 = 0x8000000;
constexpr uint32_t kRequestFlag29 = 0x20000000;
// Has a meaning only together with a slot byte of 0xFF in the word id; the two are tested as a
// pair.
constexpr uint32_t kNoDictionaryBit = 0x200000;
constexpr uint8_t kHangulB = 66;
constexpr uint8_t kHangulS = 83;

bool isHangul(uint8_t id) { return id == kHangulB || id == kHangulS; }
bool isChinese(uint8_t id) { return id == 68 || id == 69 || id == 195; }

// The caller owns the entry until it is pushed onto an output list, and has to check for null.
SuggestionEntry* newEntry(int32_t kind, const char16_t* text, uint64_t length, int32_t value) {
  return createEngineObject<SuggestionEntry>(kind, text, length, value);
}

// Compares unit by unit and needs no terminator, as both lengths are given. Texts whose case forms
// differ in length never match.
bool equalIgnoringCase(const char16_t* a, uint64_t aLength, const char16_t* b, uint64_t bLength) {
  if (aLength != bLength) return false;
  for (uint64_t i = 0; i < aLength; ++i)
    if (unicodeToLowerChar(a[i]) != unicodeToLowerChar(b[i])) return false;
  return true;
}

// The nodes of one candidate's token chain; released when the candidate is done.
struct Chain {
  std::vector<std::unique_ptr<PooledTokenNode>> nodes;
  // Returns null when the text cannot be stored, which callers report as out of memory. The
  // returned pointer stays valid while the chain lives, even when the vector grows, because the
  // vector holds pointers to the nodes and not the nodes themselves.
  TokenNode* add(uint8_t kind, const char16_t* text, uint64_t length, WordId word,
                 TokenNode* previous) {
    auto node = std::make_unique<PooledTokenNode>();
    node->setHeapFlag(0);
    if (!node->embedded().assign(kind, text, length)) return nullptr;
    node->embedded().setWordId(word);
    node->linkAside(previous, nullptr);
    nodes.push_back(std::move(node));
    return nodes.back().get();
  }
};

}  // namespace

// Read again wherever it is needed rather than kept in a local, since resizeCandidateTables can
// change it in the middle of a request.
uint16_t SuggestionGeneration::candidateCapacity() const { return state_.tables.capacity; }

// Appends to request->candidates and leaves what is already there in front, except that a number
// as typed is moved to the very start and auto-texts may push out entries from the end. A request
// that is suppressed, lacks the current word it needs, or already has its wanted count ends in
// success with nothing added.
EngineResult SuggestionGeneration::generateSuggestions(TokenNode* earlier, TokenNode* previous,
                                                       TokenNode* current, uint8_t languageId,
                                                       CandidateRequest* request, uint8_t autoText,
                                                       WordId typedWordId) {
  // Done before the early returns, so that selections of the last request do not survive one that
  // produces nothing.
  if (services_.navigation.database() != nullptr) {
    services_.navigation.database()->clearSelection();
    services_.navigation.database()->clearSelections();
  }
  if (steps_.suppressesSuggestions(languageId)) return kResultSuccess;
  if (request == nullptr || request->candidates == nullptr)
    return reported(kResultMissingObject, __LINE__);
  SuggestionEntryList& output = *request->candidates;
  // The navigation builder appends its words right before this one runs, after whatever the
  // session put first (a context candidate): they are the last navigation results now.
  const uint64_t naviEnd = output.size();
  // The minimum keeps the subtraction from wrapping when the count is larger than the list. With 6
  // entries and 4 navigation results the range is [2, 6); with 3 entries and 4 results it is [0,
  // 3).
  const uint64_t naviBegin =
      naviEnd - std::min<uint64_t>(services_.navigation.naviResultCount(), naviEnd);
  // Has to precede the copy of the typed text and the pass, which both read the tokens of these
  // nodes.
  for (TokenNode* node : {current, previous, earlier}) {
    if (node != nullptr && node->kind() == kTokenEmoji) steps_.replaceEmojiToken(node, languageId);
  }
  state_.pass.requestFlag27 = (request->flags & kRequestFlag27) != 0 ? 1 : 0;
  state_.pass.requestFlag29 = (request->flags & kRequestFlag29) != 0 ? 1 : 0;

  // Counts.
  auto n = static_cast<uint16_t>(request->wantedCount);
  if ((request->flags & kRequestWithoutCurrentWord) == 0 && current == nullptr)
    return kResultSuccess;
  // Also guards the subtraction below: n is unsigned and would wrap if the list were longer than
  // the wanted count. With 10 wanted and 3 present, 7 remain.
  if (output.size() >= n) return kResultSuccess;
  n = static_cast<uint16_t>(n - output.size());
  bool adding = true;
  // headWord is used here as a number: the most phrase continuations this request may add.
  const auto continuations = static_cast<uint16_t>(request->headWord);
  uint16_t passLimit = n;
  // When fewer places remain than continuations are asked for, the pass still looks for enough
  // words to build them, but the single words stay out of the output. With n = 3 and 5
  // continuations, passLimit is 5 and only phrases are added from the candidates.
  if (n < continuations) {
    passLimit = continuations;
    adding = false;
  }
  // The tables must have their final size before the working array is handed to the elision step
  // and to the pass.
  if (passLimit > candidateCapacity()) {
    const EngineResult resized = steps_.resizeCandidateTables(passLimit);
    if (resized != kResultSuccess) return resized;
  }

  // The typed text before the context shift.
  const Token* typedToken = current != nullptr ? current->token() : nullptr;
  // Copied, because the shift below moves the three node pointers and the later length and digit
  // tests need the text as it was typed.
  const std::u16string typed =
      typedToken != nullptr ? std::u16string(typedToken->textData(), typedToken->textLength())
                            : std::u16string();
  // Kept apart from the text: a token with empty text still counts as a typed word, whereas no
  // token gives the same empty string.
  const bool wordTyped = typedToken != nullptr;
  // May change all three pointers. A false result also keeps following words from being joined to
  // the candidates further down.
  const bool allowFollowing = shiftPastJoiningWord(&earlier, &previous, &current);
  // The sentence-start questions use these two nodes, whereas the chain pointers are reset after
  // the first candidate.
  const TokenNode* sentenceEarlier = earlier;
  TokenNode* sentencePrevious = previous;

  // An elided prefix typed without its mark may place the first candidate.
  uint16_t count = 0;
  // Filled by the elision step and handed on to the word split.
  int32_t counter = 0;
  const uint8_t currentLanguage = services_.words.currentLanguageId();
  // Skipped when correction is off or the current token is already an abbreviation, as well as for
  // the Hangul and Chinese ids. A candidate placed here raises count, and the pass receives that
  // count as its starting value.
  if (!isHangul(currentLanguage) && !isChinese(currentLanguage) &&
      services_.correctionParameter != 0 && current != nullptr && current->token() != nullptr &&
      current->token()->kind() != kTokenAbbreviation) {
    const EngineResult split = steps_.addElisionSplitCandidate(
        current, previous, state_.tables.working, &count, &counter, 1);
    if (split != kResultSuccess) return split;
  }
  // Has to be read now, since the pass raises count for its own candidates too.
  const bool elisionSplit = count != 0;

  // The pass.
  state_.phrasePairsKept = 0;
  SuggestionPassArgs args;
  args.earlier = earlier;
  args.previous = previous;
  args.current = current;
  args.resultLimit = passLimit;
  args.candidates = state_.tables.working;
  args.capacity = candidateCapacity();
  args.allowFollowing = allowFollowing ? 1 : 0;
  args.languageId = languageId;
  args.completionOption = 1;
  EngineResult result = kResultSuccess;
  // Every return below goes through this, because the casing chosen per word and the auto-text ids
  // must not leak into the next request.
  const auto endRequest = [&](EngineResult code) {
    state_.sources.autoTextIds.clear();
    resetTurkishCasing();
    return code;
  };
  // Collected now but written out only after the word split, which puts them behind the split's
  // entries and ahead of the words.
  std::vector<TrnCandidate> transliterations;
  if ((request->flags & kRequestReadingKeys) != 0) {
    result = steps_.runReadingSuggestionPass(args, request->readingKeys, &count);
  } else {
    // The completion option is switched on for this one pass, and the value the setter returned is
    // put back directly after it, whether or not the pass succeeded.
    const bool flat = state_.pass.transliterationMode == 1;
    const uint8_t option = flat ? steps_.setCompletionOptionA(1) : 0;
    result = steps_.runSuggestionPass(args, &count);
    if (flat) steps_.setCompletionOptionA(option);
    const Token* word = current != nullptr ? current->token() : nullptr;
    if (result == kResultSuccess && state_.pass.transliterationMode == 1 &&
        services_.words.transliterationTable() != nullptr &&
        services_.words.transliterationTable()->languageId() ==
            services_.words.currentLanguageId() &&
        word != nullptr && word->hasText()) {
      // A copy is passed, so transliterations do not change count and take no place among the
      // working candidates.
      uint64_t found = count;
      // No transliteration is no failure of the suggestions.
      steps_.addTransliterations(word->textData(), word->textLength(), &found, &transliterations);
    }
  }
  if (result != kResultSuccess) return endRequest(result);

  // Stored suggestions (further following words of phrase candidates).
  RankedSuggestion** working = state_.tables.working;
  // Pairs go behind both the candidates found and those kept. With count 5, 3 kept and 2 pairs, j
  // is 5, the pairs land at 5 and 6, and count becomes 7.
  const uint64_t j = std::max<uint64_t>(count, state_.phrasePairsKept);
  if (state_.phrasePairCount != 0 && candidateCapacity() > j) {
    uint64_t placed = 0;
    // Pairs that no longer fit in the working array are left out; placed counts just those that
    // were stored.
    for (uint64_t k = 0; k < state_.phrasePairCount && j + k < candidateCapacity(); ++k, ++placed) {
      if (!working[j + k]->word.assign(state_.phrasePairs[k].word) ||
          !working[j + k]->followingWord.assign(state_.phrasePairs[k].followingWord)) {
        steps_.releasePhrasePairs();
        return endRequest(reported(kResultOutOfMemory, __LINE__));
      }
    }
    count = static_cast<uint16_t>(count + placed);
    // The pairs were put at the end without regard to score, so the whole array is ranked again
    // before entries are made in its order.
    result = steps_.rankCandidates(previous, working, passLimit, &count);
    if (result != kResultSuccess) {
      steps_.releasePhrasePairs();
      return endRequest(result);
    }
  }
  // The failing paths above release the pairs as well, so none remain for the next request.
  steps_.releasePhrasePairs();

  // The typed run read as two words seen together.
  uint8_t dropPreferred = 0;
  if (state_.pass.requestFlag29 != 0) {
    // The correction cost of the first candidate marked as preferred, or 0 when none is marked, is
    // what the split is given to compare with.
    uint64_t costLimit = 0;
    for (uint16_t i = 0; i < count; ++i) {
      if ((working[i]->word.flags & kEntryPreferred) != 0) {
        costLimit = working[i]->word.correctionCost;
        break;
      }
    }
    // Writes its entries straight into the output, ahead of the words. It may set dropPreferred,
    // and the word entries then lose their preferred mark. An elision split already placed turns
    // the eighth argument to 0.
    result = steps_.predictWordSplit(earlier, previous, current, languageId, counter,
                                     elisionSplit ? 0 : 1, &dropPreferred, costLimit, &output);
    if (result != kResultSuccess) return endRequest(result);
  }
  state_.pass.preferredCorrectionMarked = 0;
  state_.pass.splitCandidateAdded = 0;

  // Transliterations, each marked like a preferred correction.
  for (const TrnCandidate& each : transliterations) {
    // The text is cut at kLookupMaxUnits, and the word id becomes the entry's value.
    SuggestionEntry* entry = newEntry(kTransliterationKind, each.output.data(),
                                      std::min<uint64_t>(each.output.size(), kLookupMaxUnits),
                                      static_cast<int32_t>(each.wordId));
    if (entry == nullptr) return endRequest(reported(kResultOutOfMemory, __LINE__));
    entry->flags = kEntryPreferred;
    output.push_back(entry);
  }

  // Candidates into entries.
  uint16_t phrases = 0;
  if (count != 0) {
    // Must precede the isSentenceStart calls in the loop, so that they are answered for this
    // request's context.
    services_.languages.resetSentenceStartCache();
    const Token* prefixToken = previous != nullptr ? previous->token() : nullptr;
    // An abbreviation as the previous token is an elided prefix, and its text is put in front of
    // every candidate: l' before ami gives l'ami.
    const bool prefixed = prefixToken != nullptr && prefixToken->kind() == kTokenAbbreviation &&
                          prefixToken->hasText();
    TokenNode* chainPrevious = previous;
    TokenNode* chainEarlier = earlier;
    for (uint16_t m = 0; m < count && result == kResultSuccess; ++m) {
      RankedSuggestion& candidate = *working[m];
      SuggestionWord& first = candidate.word;
      // Leaves out the typed word's own id when its length differs from what was typed. Like the
      // other skips in this loop, it goes round the chain reset at the end, so the next candidate
      // still sees the real previous word.
      if (typedWordId != 0 && first.wordId == typedWordId && first.textLength != typed.size() &&
          state_.pass.transliterationMode == 0)
        continue;
      // Chooses the casing rules for this word, so it has to run before the prefix or the word is
      // cased.
      services_.words.selectCasingForWord(languageId, first.wordId);
      CandidateText built;
      uint64_t secondStart = 0;
      if (prefixed) {
        CandidateText prefix;
        prefix.append(prefixToken->textData(), prefixToken->textLength());
        // The prefix is the first part of the text, so it is the one tested for a sentence start,
        // using the node before it. The word behind it is then cased as standing inside the
        // sentence.
        steps_.applyCandidateCase(
            prefix.text, &prefix.length, kLookupMaxUnits, 0,
            services_.languages.isSentenceStart(const_cast<TokenNode*>(sentenceEarlier),
                                                prefixToken->wordId()));
        built.append(prefix.text, prefix.length);
        secondStart = built.length;
      }
      CandidateText word;
      word.append(first.text.data(), first.text.length());
      steps_.applyCandidateCase(
          word.text, &word.length, kLookupMaxUnits, first.attribute,
          prefixed ? 0 : services_.languages.isSentenceStart(sentencePrevious, first.wordId));
      // A candidate without a word id, or one that no longer fits behind its prefix, is passed
      // over without failing the request.
      if (first.wordId == 0 || !built.append(word.text, word.length)) continue;
      // Starts as the first word's id and is replaced by the following word's id when one is
      // joined.
      int32_t value = static_cast<int32_t>(first.wordId);

      Chain chain;
      TokenNode* node = nullptr;
      // A chain is needed only for a continuation, so none is built once the allowed number of
      // phrases is reached.
      const bool chained = phrases < continuations && (first.flags & 0x02) == 0;
      const bool joins = (first.attribute & kAttributeWantsFollowingWord) != 0;
      if (chained) {
        node = chain.add(joins ? kTokenAbbreviation : kTokenWord, word.text, word.length,
                         first.wordId, chainPrevious);
        if (node == nullptr) {
          result = reported(kResultOutOfMemory, __LINE__);
          break;
        }
      }
      // Set for a joining word that does not even cover the typed text; such a candidate gives
      // neither a word nor a phrase.
      bool dropped = false;
      const SuggestionWord& second = candidate.followingWord;
      if (!prefixed && allowFollowing) {
        // A joining word takes its following word only once it has been typed in full. For l' (2
        // units), typing one unit offers l' alone, while typing three joins the following word.
        if (!second.text.isEmpty() && (!joins || typed.size() >= built.length)) {
          CandidateText following;
          following.append(second.text.data(), second.text.length());
          steps_.applyCandidateCase(following.text, &following.length, kLookupMaxUnits,
                                    second.attribute, 0);
          const uint64_t before = built.length;
          // Joined in a copy, so that when the following word does not fit, the candidate keeps
          // its single word, its value and its chain node.
          CandidateText joined = built;
          if (joined.append(following.text, following.length)) {
            if (joins && (first.flags & kCandidateTailNotAppended) != 0) joined.append(u".", 1);
            built = joined;
            // The following word begins where the first one ended: after a first word of 3 units
            // this is 3.
            secondStart = before;
            value = static_cast<int32_t>(second.wordId);
            if (node != nullptr) {
              // The chain now ends in the following word, so a continuation is predicted from that
              // word and not from the first.
              node = chain.add(kTokenWord, following.text, following.length, second.wordId, node);
              if (node == nullptr) {
                result = reported(kResultOutOfMemory, __LINE__);
                break;
              }
            }
          }
        } else if (second.text.isEmpty() && joins) {
          // With nothing to follow it, a joining word of 2 units cannot stand for 3 typed units.
          // At equal length or longer it is still offered.
          if (word.length < typed.size()) dropped = true;
        }
      }
      if (adding && !dropped) {
        // Taken after the joining, so the tests below look at the following word's id where there
        // is one.
        const auto unsignedValue = static_cast<uint32_t>(value);
        const bool noDictionary =
            wordIdSlotByte(unsignedValue) == 0xFF && (unsignedValue & kNoDictionaryBit) != 0;
        bool add = !noDictionary;
        if (isHangul(languageId) && services_.navigation.naviEnabled() != 0 &&
            services_.navigation.database() != nullptr) {
          // Replaces the general rule with nearly its reverse: here an id with slot byte 0xFF is
          // refused when the bit is clear, and accepted when it is set.
          add = wordIdSlotByte(unsignedValue) != 0xFF || (unsignedValue & kNoDictionaryBit) != 0;
          // Destinations come from the navigation list, its place names first and then the
          // nouns it holds: of the general words only the typed text itself is offered, never a
          // completion, which would as often be a verb or adjective form (부산하세요) as a place.
          char16_t composed[kWordTextUnits] = {};
          // The size test comes first so that a long text never reaches the fixed array.
          // Composition must succeed and give some text before it is compared with the candidate.
          const bool typedText =
              typed.size() < kLookupMaxUnits && hangulComposeJamo(typed.c_str(), composed) == 1 &&
              composed[0] != 0 &&
              equalIgnoringCase(composed, std::char_traits<char16_t>::length(composed), built.text,
                                built.length);
          if (!typedText) add = false;
          // The navigation results already offer the syllables the typed jamo compose into.
          if (add && m == 0 && services_.navigation.naviResultCount() != 0) add = false;
          // Compares with the navigation entries alone, by index, and stops at the first equal
          // text because add then turns false.
          for (uint64_t e = naviBegin; add && e < naviEnd; ++e)
            add = !equalIgnoringCase(output[e]->text.data(), output[e]->text.length(), built.text,
                                     built.length);
        }
        if (add) {
          SuggestionEntry* entry = newEntry(kWordKind, built.text, built.length, value);
          if (entry == nullptr) {
            result = reported(kResultOutOfMemory, __LINE__);
            break;
          }
          // The pass's flags are carried over first; the preferred mark and the part offset are
          // adjusted on top of them.
          entry->flags = first.flags;
          if (dropPreferred != 0) entry->flags &= ~kEntryPreferred;
          // A prefix of 2 units adds 0x02000004: the offset 2 in the top byte and the
          // built-from-parts bit. A single word adds nothing.
          if (prefixed || secondStart != 0)
            entry->flags |= kEntryBuiltFromParts | static_cast<uint32_t>(secondStart << 24);
          entry->sourceValueA = first.valueA;
          entry->sourceDetail = first.valueC;
          entry->sourceValueB = first.valueB;
          entry->companionText.assign(first.companionText.data(), first.companionText.length());
          entry->companionId = first.companionId;
          output.push_back(entry);
        }
      }
      if (node != nullptr && !dropped) {
        // The word before this candidate: the real previous word for the first one, null for those
        // after it, which makes the continuation fall back to the sentence start.
        chainEarlier = chainPrevious;
        // Without a typed word no phrases are added, even if continuations were asked for.
        if (wordTyped) {
          result = addPhraseContinuation(chainEarlier, node, built.text, built.length, first.wordId,
                                         &output, &phrases, *request);
        }
      }
      // Only the first kept candidate sees the real previous word.
      chainPrevious = nullptr;
      chainEarlier = nullptr;
    }
    // Reached after a failed loop too, since break leaves only the loop. The working candidates
    // must not be used past this point.
    steps_.resetCandidates();
    steps_.resetWordPredictionCandidates();
  }

  // Auto-texts.
  if (result == kResultSuccess && autoText != 0)
    result = addAutoTextSuggestions(typed.c_str(), typed.size(), n, &output);
  state_.sources.autoTextIds.clear();

  // Number forms of typed digits, led by the number as it was typed: the other forms only add
  // separators to it.
  if (!typed.empty() && output.size() < passLimit && steps_.isAllDigits(typed.c_str())) {
    const size_t before = output.size();
    const EngineResult plain =
        steps_.addCandidate(typed.c_str(), &output, nullptr, kNumberFormKind, 1, 0, -1);
    if (plain != kResultSuccess) return endRequest(plain);
    // Moves the new last entry to the front and the others one place back: a, b, 12 becomes 12, a,
    // b. Without the size test, an unrelated entry would be moved when nothing was added.
    if (output.size() > before) std::rotate(output.begin(), output.end() - 1, output.end());
    // A number with a leading zero, such as 007, is not grouped.
    if (typed[0] != u'0') {
      char16_t grouped[kWordTextUnits] = {};
      std::copy(typed.begin(), typed.end(), grouped);
      // The separators are inserted in place, hence the copy in a larger array. An answer of 0
      // adds no second form.
      if (steps_.insertThousandsSeparators(grouped, kWordTextUnits) != 0) {
        const EngineResult added =
            steps_.addCandidate(grouped, &output, nullptr, kNumberFormKind, 1, 0, -1);
        if (added != kResultSuccess) return endRequest(added);
      }
    }
    // Time and date readings are tried for 2 to 8 digits only.
    if (typed.size() >= 2 && typed.size() <= 8) {
      std::vector<LeadingZeroFlags> flags;
      const std::vector<ZOMDateTime> records =
          steps_.addNumberTimeDateCandidates(typed.c_str(), &flags, 1);
      // Each record has its flags at the same index, so the two lists are used only when their
      // sizes agree.
      if (!records.empty() && records.size() == flags.size()) {
        const EngineResult added = steps_.addDigitTimeDateCandidates(
            records, flags, typed.c_str(), typed.size(), &output, 1, passLimit, 0);
        if (added != kResultSuccess) return endRequest(added);
      }
    }
  }
  return endRequest(result);
}

// Works from one of two sources: ids the context already supplied, of which only the first is
// offered, or else a search by the typed text. The context ids win, and the search runs only when
// there are none. A missing store, output or text is no error.
EngineResult SuggestionGeneration::addAutoTextSuggestions(const char16_t* typed, uint64_t length,
                                                          uint16_t requested,
                                                          SuggestionEntryList* output) {
  AutoTextStore* store = services_.words.autoTexts();
  if (store == nullptr || output == nullptr || typed == nullptr) return kResultSuccess;
  // A reference to the shared list, so clearing it here clears it for the other steps as well.
  std::vector<uint32_t>& ids = state_.sources.autoTextIds;
  // The key is looked up in lower case, and the zero pushed behind it ends the string for findId.
  std::vector<char16_t> lowered(typed, typed + length);
  lowered.push_back(0);
  for (uint64_t i = 0; i < length; ++i) lowered[i] = unicodeToLowerChar(lowered[i]);
  WordId exact = 0;
  // The id is kept only when the entry expands to the typed text itself, ignoring case; for an
  // ordinary shortcut it falls back to 0.
  if (length != 0 && store->findId(lowered.data(), &exact) == kResultSuccess) {
    char16_t expansion[kAutoTextWordUnits] = {};
    if (store->getExpansionText(exact, expansion) != kResultSuccess ||
        !equalIgnoringCase(expansion, std::char_traits<char16_t>::length(expansion), typed, length))
      exact = 0;
  }
  // The typed text is itself an auto-text other than the one the context named, so the context ids
  // are given up and the typed key is searched instead.
  if (!ids.empty() && exact != 0 && ids.front() != exact) ids.clear();
  // Removes entries from the end and deletes them, since the list holds owning raw pointers. It
  // stops at an empty list, however large the excess.
  const auto trim = [&](uint64_t excess) {
    for (; excess > 0 && !output->empty(); --excess) {
      delete output->back();
      output->pop_back();
    }
  };
  std::vector<AutoTextCandidate> found;
  if (!ids.empty()) {
    // Makes room for the one entry the context gives: with 5 requested and 5 present, 1 is
    // removed.
    if (output->size() + 1 > requested) trim(output->size() + 1 - requested);
  } else {
    if (length == 0) return kResultSuccess;
    if (store->collectCandidates(typed, 1, &found, nullptr) != kResultSuccess) return 0;
    if (found.empty()) return kResultSuccess;
    // Makes room for all the matches at once: with 5 requested, 4 present and 3 found, 2 are
    // removed.
    if (output->size() + found.size() > requested) trim(output->size() + found.size() - requested);
  }
  // Appends one expansion, cut at kLookupMaxUnits and cased as at the start of a sentence.
  const auto append = [&](const char16_t* text, int32_t kind, int32_t value) -> EngineResult {
    CandidateText cased;
    cased.append(text,
                 std::min<uint64_t>(std::char_traits<char16_t>::length(text), kLookupMaxUnits));
    steps_.applyCandidateCase(cased.text, &cased.length, kLookupMaxUnits, 0, 1);
    SuggestionEntry* entry = newEntry(kind, cased.text, cased.length, value);
    if (entry == nullptr) return reported(kResultOutOfMemory, __LINE__);
    output->push_back(entry);
    return kResultSuccess;
  };
  EngineResult result = kResultSuccess;
  if (!ids.empty()) {
    char16_t expansion[kAutoTextWordUnits] = {};
    result = store->getExpansionText(ids.front(), expansion);
    if (result == kResultSuccess) result = append(expansion, kAutoTextByContextKind, 1);
  }
  // At most one of this loop and the block above does any work, as found is filled only when ids
  // is empty. The first failure ends the loop.
  for (const AutoTextCandidate& each : found) {
    if (result != kResultSuccess) break;
    AutoTextRecord record;
    WordId id = 0;
    char16_t expansion[kAutoTextWordUnits] = {};
    // The match gives only its shortcut, so the id needed for the expansion and for the entry's
    // value is looked up first.
    result = store->getEntry(each.shortcut.c_str(), &record, &id);
    if (result == kResultSuccess) result = store->getExpansionText(id, expansion);
    if (result == kResultSuccess)
      result = append(expansion, kAutoTextByKeyKind, static_cast<int32_t>(id));
  }
  // Runs after a failed step too, so the matches are released either way.
  AutoTextStore::freeCandidates(&found);
  return result;
}

// Predicts the likeliest word after a candidate and offers both as one phrase. When no usable word
// follows, it returns success without adding anything, and *phraseCount rises only for an entry
// really added.
EngineResult SuggestionGeneration::addPhraseContinuation(TokenNode* earlier,
                                                         TokenNode* candidateNode,
                                                         const char16_t* text, uint64_t length,
                                                         WordId word, SuggestionEntryList* output,
                                                         uint16_t* phraseCount,
                                                         const CandidateRequest& /*request*/) {
  if (candidateNode == nullptr) return kResultSuccess;
  WordId twoBack = 0;
  // The older half of the two-word context. Without an earlier token the sentence-start word takes
  // its place, provided it has a non-zero index; otherwise the id stays 0.
  if (earlier != nullptr && earlier->token() != nullptr) {
    twoBack = earlier->token()->wordId();
  } else if (wordIdIndex(steps_.sentenceStartWordId()) != 0) {
    twoBack = steps_.sentenceStartWordId();
  }
  // The node may stand for a joined following word, so its id is preferred to the candidate's
  // first word.
  const WordId previousWord =
      candidateNode->token() != nullptr ? candidateNode->token()->wordId() : word;
  std::vector<NextWordPrediction> table(state_.tables.combinedCount);
  uint16_t found = 0;
  const EngineResult boosted = NgramScoring(state_, services_.ngram)
                                   .applyNgramBoosts(1, twoBack, previousWord, candidateCapacity(),
                                                     &found, nullptr, 1, table.data(), 0);
  // Not found is an ordinary outcome and leads to the empty check below; other failures are passed
  // on.
  if (boosted != kResultSuccess && boosted != kResultNotFound) return boosted;
  // Only the first row of the table is used.
  if (found == 0 || table[0].wordId == 0) return kResultSuccess;
  char16_t next[kWordTextUnits] = {};
  uint8_t attribute = 0;
  const EngineResult text2 = services_.words.getWordText(table[0].wordId, next, &attribute);
  if (text2 != kResultSuccess && text2 != kResultNotFound) return text2;
  const uint64_t nextLength = std::char_traits<char16_t>::length(next);
  // Refuses a word that would itself need another after it, which would leave the phrase
  // unfinished, and a phrase made of two single units.
  if (nextLength == 0 || (attribute & kAttributeWantsFollowingWord) != 0 ||
      (length == 1 && nextLength == 1))
    return kResultSuccess;
  CandidateText phrase;
  // The phrase needs room for both words and the space: 5 and 4 units make 10. One that does not
  // fit is left out.
  if (!phrase.append(text, length) || !phrase.append(u" ", 1) || !phrase.append(next, nextLength))
    return kResultSuccess;
  // The value is the id of the candidate's first word, not that of the predicted one.
  SuggestionEntry* entry =
      newEntry(kPhraseKind, phrase.text, phrase.length, static_cast<int32_t>(word));
  if (entry == nullptr) return reported(kResultOutOfMemory, __LINE__);
  output->push_back(entry);
  ++*phraseCount;
  return kResultSuccess;
}
