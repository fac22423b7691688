// Split-word candidates after elided prefixes: a run such as "lhomme" typed for "l'homme". The
// typed word is split after each prefix of the current locale record (shortest first); the
// prefix takes an apostrophe, else a hyphen, and the two words become one two-word candidate of
// the working array: first exactly (both words of the current language, the remainder starting
// with one of the dictionary's elision characters, the pair seen before), else by a nested
// suggestion pass on the remainder with the prefix as its joining context word.
#include <algorithm>
#include <cstring>

#include "EngineAllocation.h"
#include "EngineStatus.h"
#include "engine/candidates/SuggestionPass.h"
#include "engine/candidates/WordSplitPrediction.h"
#include "engine/candidates/WordSplitScoring.h"
#include "engine/core/CoreResults.h"
#include "engine/core/RankedSuggestion.h"
#include "engine/core/WordLookup.h"
#include "engine/dictionary/DictionaryManager.h"
#include "input/LocaleRegistry.h"
#include "input/Token.h"
#include "input/TokenNode.h"

namespace {

constexpr uint8_t kJoiningKind = 4;
constexpr uint8_t kWordKind = 1;
constexpr char16_t kApostrophe = u'\'';
constexpr char16_t kHyphen = u'-';
constexpr uint64_t kTextUnits = kWordTextUnits;

constexpr auto reported = reportedBy<kStatusModulePredictionCore>;

// A lookup that finds nothing is an ordinary answer here; any other result but success is a
// failure and ends the search.
bool acceptable(EngineResult result) {
  return result == kResultSuccess || result == kResultNotFound;
}

// Accepts a missing node or a node without a token and answers false for both.
bool joins(const TokenNode* node) {
  return node != nullptr && node->token() != nullptr && node->token()->kind() == kJoiningKind;
}

// A word of the current language: found, and reported from that language's dictionary.
bool isCurrentWord(EngineResult found, WordId word, uint8_t id, uint8_t current) {
  // The dictionary id must match as well, because a lookup can succeed with a word that belongs to
  // another language.
  return found == kResultSuccess && word != 0 && id == current;
}

// The prefix form (k units and a mark) and the remainder of the typed word.
struct SplitTexts {
  // Both buffers start zero-filled, so the copied units, and the mark after the prefix, are
  // followed by a terminator. The loops make a fresh object for each prefix, so nothing is left
  // over from the one before.
  char16_t prefix[kTextUnits] = {};
  char16_t remainder[kTextUnits] = {};
  WordId prefixWord = 0;

  // The first k typed units with an apostrophe, else with a hyphen: *isWord when that form is a
  // word of the current language. *id is the lookup's dictionary preference, started afresh for
  // each form unless carried. The failure of a lookup is returned.
  EngineResult lookUpPrefix(WordLookup& words, const char16_t* typed, uint64_t k, uint8_t language,
                            bool carried, uint8_t* id, bool* isWord) {
    std::copy_n(typed, k, prefix);
    EngineResult found = kResultSuccess;
    *isWord = false;
    for (const char16_t mark : {kApostrophe, kHyphen}) {
      // The hyphen overwrites the apostrophe in place. When neither form is a word, the buffer
      // keeps the hyphen form and the result of the second lookup is returned.
      prefix[k] = mark;
      if (!carried) *id = 0;
      found = words.lookupWordIdInDictionary(prefix, &prefixWord, id);
      if (!acceptable(found)) return found;
      *isWord = isCurrentWord(found, prefixWord, *id, language);
      if (*isWord) break;
    }
    return found;
  }
};

// Deletes the split nodes however the step ends.
struct SplitNodes {
  TokenNode* prefix = nullptr;
  TokenNode* remainder = nullptr;
  ~SplitNodes() {
    delete prefix;
    delete remainder;
  }
};

}  // namespace

// Makes both nodes or neither. The prefix gets the given word id, while the remainder gets 0
// because its word is still to be found by the pass.
EngineResult WordSplitPrediction::makeSplitTokens(WordId word, const char16_t* prefix,
                                                  uint64_t prefixLength, TokenNode** prefixNode,
                                                  const char16_t* remainder,
                                                  TokenNode** remainderNode) {
  *prefixNode = nullptr;
  *remainderNode = nullptr;
  // Word 0 is a success with both nodes null, so the caller must know the prefix is a word before
  // it uses them. predictAfterElisionPrefix calls this only after isCurrentWord held, which rules
  // out 0.
  if (word == 0) return kResultSuccess;
  const auto made = [](const char16_t* text, uint64_t length, WordId id) -> TokenNode* {
    Token* token = createEngineObject<Token>();
    if (token == nullptr) return nullptr;
    if (!token->assign(kWordKind, text, length)) {
      delete token;
      return nullptr;
    }
    token->setWordId(id);
    TokenNode* node = newTokenNode(token);
    // The token is deleted here only while no node holds it; afterwards it is reached through the
    // node.
    if (node == nullptr) delete token;
    return node;
  };
  *prefixNode = made(prefix, prefixLength, word);
  if (*prefixNode != nullptr)
    *remainderNode = made(remainder, std::char_traits<char16_t>::length(remainder), 0);
  // If the remainder fails after the prefix was made, the prefix is deleted and cleared too, so
  // the caller has nothing to release.
  if (*prefixNode == nullptr || *remainderNode == nullptr) {
    delete *prefixNode;
    *prefixNode = nullptr;
    return kResultOutOfMemory;
  }
  return kResultSuccess;
}

EngineResult WordSplitPrediction::addElisionSplitCandidate(TokenNode* current, TokenNode* previous,
                                                           RankedSuggestion** candidates,
                                                           uint16_t* count, int32_t* counter,
                                                           uint8_t secondStrategy) {
  const Token* token = current != nullptr ? current->token() : nullptr;
  // predictAfterElisionPrefix puts a node of the joining kind before its remainder, so refusing
  // such nodes keeps a remainder from being split again. Every condition here means there is
  // nothing to do and returns success.
  if (token == nullptr || services_.correctionParameter == 0 || joins(previous) || joins(current) ||
      candidates == nullptr || count == nullptr)
    return kResultSuccess;
  const uint64_t n = std::min<uint64_t>(token->textLength(), kLookupMaxUnits);
  // A single unit can't give both a prefix and a remainder.
  if (n <= 1) return kResultSuccess;
  char16_t typed[kTextUnits] = {};
  std::copy_n(token->textData(), n, typed);

  const uint8_t language = services_.words.currentLanguageId();
  WordId whole = 0;
  uint8_t wholeId = 0;
  EngineResult found = services_.words.lookupWordIdInDictionary(typed, &whole, &wholeId);
  if (!acceptable(found)) return reported(found, __LINE__);
  // Whether the whole typed run is unknown in the current language; only then may a split be
  // marked as the preferred correction.
  const bool newWord = !isCurrentWord(found, whole, wholeId, language);

  int32_t lengths[kTextUnits + 1] = {};
  // The list ends at the first negative entry. Setting it beforehand means that without a registry
  // both loops find no prefix at all.
  lengths[0] = -1;
  if (services_.localeRegistry != nullptr) {
    const EngineResult matched =
        services_.localeRegistry->matchCurrentPrefixes(typed, n, lengths, kTextUnits + 1);
    if (matched != kResultSuccess) return matched;
  }
  DictionaryBase* dictionary =
      dictionaries() != nullptr ? dictionaries()->findDictionary(language) : nullptr;

  EngineResult result = kResultSuccess;
  for (const int32_t* k = lengths; *k >= 0 && *count < candidateCapacity(); ++k) {
    const auto length = static_cast<uint64_t>(*k);
    // A cut at 0 or at the end would leave one side empty.
    if (length == 0 || length >= n) continue;
    SplitTexts texts;
    uint8_t id = 0;
    bool prefixWord = false;
    found = texts.lookUpPrefix(services_.words, typed, length, language, false, &id, &prefixWord);
    if (!acceptable(found)) {
      result = reported(found, __LINE__);
      break;
    }
    std::copy_n(typed + length, n - length, texts.remainder);
    // Without a dictionary the exact route accepts no split. The nested route makes no such check,
    // so it can still find one.
    if (!prefixWord || dictionary == nullptr ||
        dictionary->isElisionCharacter(texts.remainder[0]) == 0)
      continue;
    WordId remainderWord = 0;
    id = 0;
    found = services_.words.lookupWordIdInDictionary(texts.remainder, &remainderWord, &id);
    if (!acceptable(found)) {
      result = reported(found, __LINE__);
      break;
    }
    if (!isCurrentWord(found, remainderWord, id, language)) continue;
    uint16_t pair = 0;
    found = splitPairCount(texts.prefixWord, remainderWord, &pair);
    if (!acceptable(found)) {
      result = reported(found, __LINE__);
      break;
    }
    // A pair that was not seen before is not offered, even if both halves are words.
    if (pair == 0) continue;

    // The next free record is filled in place and the count is raised last, so a return on failed
    // memory leaves the count as it was.
    RankedSuggestion& record = *candidates[*count];
    SuggestionWord& first = record.word;
    SuggestionWord& second = record.followingWord;
    char16_t scratch[kTextUnits] = {};
    first.wordId = texts.prefixWord;
    // The extra unit is the mark. For lhomme cut at 1, the first word is l' with 2 units and the
    // second is homme with 5.
    if (!first.text.assign(texts.prefix, length + 1)) return reported(kResultOutOfMemory, __LINE__);
    // Called for the attribute only; the spelling it returns goes to scratch, and the record keeps
    // the typed form.
    services_.words.getWordText(texts.prefixWord, scratch, &first.attribute);
    first.flags |= kCandidateCorrection;
    first.textLength = length + 1;
    // The shared flag lets this route mark a preferred correction only while none has been marked.
    if (services_.addUnknownWord != 0 && newWord && state_.pass.preferredCorrectionMarked == 0) {
      first.flags |= kCandidateBestCorrectionShown;
      state_.pass.preferredCorrectionMarked = 1;
    }
    second.wordId = remainderWord;
    if (!second.text.assign(texts.remainder, n - length))
      return reported(kResultOutOfMemory, __LINE__);
    services_.words.getWordText(remainderWord, scratch, &second.attribute);
    second.textLength = n - length;
    record.followingWordTried = 1;
    record.freeFollowingWord = 0;
    state_.pass.splitCandidateAdded = 1;
    ++*count;
    break;
  }
  // The nested route runs only when the whole array is empty, since it reads its result from the
  // first record and resets the records, which would lose earlier candidates.
  if (*count == 0 && secondStrategy != 0) {
    result =
        predictAfterElisionPrefix(previous, lengths, candidates, count, typed, n, newWord ? 1 : 0);
    if (*count != 0 && counter != nullptr) ++*counter;
  }
  return result == kResultNotFound ? kResultSuccess : result;
}

EngineResult WordSplitPrediction::predictAfterElisionPrefix(TokenNode* previous,
                                                            const int32_t* prefixLengths,
                                                            RankedSuggestion** candidates,
                                                            uint16_t* count, const char16_t* typed,
                                                            uint64_t length, uint8_t newWord) {
  const uint8_t language = services_.words.currentLanguageId();
  uint8_t id = 0;  // carries over from one prefix form's lookup to the next
  EngineResult result = kResultSuccess;
  for (const int32_t* k = prefixLengths; *k >= 0; ++k) {
    const auto cut = static_cast<uint64_t>(*k);
    if (cut == 0 || cut >= length) continue;
    SplitTexts texts;
    bool prefixWord = false;
    const EngineResult found =
        texts.lookUpPrefix(services_.words, typed, cut, language, true, &id, &prefixWord);
    if (!acceptable(found)) {
      result = reported(found, __LINE__);
      break;
    }
    if (!prefixWord) continue;
    std::copy_n(typed + cut, length - cut, texts.remainder);
    SplitNodes nodes;
    result = makeSplitTokens(texts.prefixWord, texts.prefix, cut + 1, &nodes.prefix,
                             texts.remainder, &nodes.remainder);
    if (result != kResultSuccess) break;

    state_.pass.nestedPass = 1;
    // The spare state survives only when the last input is a non-empty beginning of the typed
    // word: after lho it is kept for lhomme, after lha it is cleared. Testing the length first
    // keeps the comparison inside the typed text.
    if (state_.pass.lastLength == 0 || state_.pass.lastLength > length ||
        !std::equal(state_.pass.lastInput, state_.pass.lastInput + state_.pass.lastLength, typed))
      state_.pass.spareState = 0;
    // makeSplitTokens gives the prefix the word kind. It has the joining kind only while the pass
    // runs and gets the word kind back before the result is tested, so failures restore it too.
    nodes.prefix->token()->setKind(kJoiningKind);
    SuggestionPassArgs args;
    args.earlier = previous;
    args.previous = nodes.prefix;
    args.current = nodes.remainder;
    args.resultLimit = 1;
    args.candidates = candidates;
    args.capacity = candidateCapacity();
    args.languageId = language;
    args.completionOption = 0;
    result = steps_.runSuggestionPass(args, count);
    state_.pass.nestedPass = 0;
    nodes.prefix->token()->setKind(kWordKind);
    if (result != kResultSuccess) break;
    if (*count == 0) continue;

    uint16_t pair = 0;
    // The pair is checked with the word the pass found, which can be a completion and need not
    // equal the typed remainder.
    result = splitPairCount(texts.prefixWord, candidates[0]->word.wordId, &pair);
    if (!acceptable(result)) {
      result = reported(result, __LINE__);
      break;
    }
    result = kResultSuccess;
    if (pair == 0) {
      // Clears the rejected result so that the pass for the next prefix starts from an empty
      // array.
      steps_.resetCandidates();
      *count = 0;
      continue;
    }
    RankedSuggestion& record = *candidates[0];
    // The pass left the second word in the place where the prefix has to go, and the reset that
    // follows clears that record. Text, word id and attribute are therefore saved first and then
    // moved to the following word: homme moves behind and l' takes the front.
    WideString kept;
    if (!kept.assign(record.word.text)) return reported(kResultOutOfMemory, __LINE__);
    const WordId keptWord = record.word.wordId;
    const uint8_t keptAttribute = record.word.attribute;
    steps_.resetCandidates();
    SuggestionWord& first = record.word;
    SuggestionWord& second = record.followingWord;
    second.text.swap(kept);
    second.wordId = keptWord;
    second.attribute = keptAttribute;
    second.textLength = second.text.length();
    first.wordId = texts.prefixWord;
    if (!first.text.assign(texts.prefix, cut + 1)) return reported(kResultOutOfMemory, __LINE__);
    first.flags |= kCandidateCorrection;
    first.textLength = cut + 1;
    // A completion that runs more than a third past the typed word is no preferred correction.
    if (services_.addUnknownWord != 0 && newWord != 0 &&
        completionWithinThird(cut + 1, second.textLength, length)) {
      first.flags |= kCandidateBestCorrectionShown;
      state_.pass.preferredCorrectionMarked = 1;
    }
    record.followingWordTried = 1;
    record.freeFollowingWord = 0;
    state_.pass.splitCandidateAdded = 1;
    // Every record behind the first was reset: only the first stands for a candidate.
    *count = 1;
  }
  // Finding nothing is no failure for the caller.
  return result == kResultNotFound ? kResultSuccess : result;
}
