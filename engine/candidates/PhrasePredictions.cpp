// Two further users of the suggestion pass: phrases predicted after a committed word, and the
// candidate list of a word-suggestion request.
#include <algorithm>
#include <memory>
#include <vector>

#include "EngineAllocation.h"
#include "EngineStatus.h"
#include "engine/candidates/CandidateText.h"
#include "engine/candidates/SuggestionGeneration.h"
#include "engine/candidates/SuggestionPass.h"
#include "engine/core/BuilderState.h"
#include "engine/core/LanguageTables.h"
#include "engine/core/RankedSuggestion.h"
#include "engine/core/TurkishCasing.h"
#include "engine/core/WordLookup.h"
#include "input/Token.h"
#include "input/TokenNode.h"

namespace {

// Errors that arise in this code go through it with their line; results of the called steps are
// handed up as they came.
constexpr auto reported = reportedBy<kStatusModulePredictionCore>;

// Counts the committed word as well, so at most two words are predicted after it.
constexpr uint64_t kMostPhraseWords = 3;
constexpr uint64_t kDefaultPhrases = 2;
constexpr int32_t kWordKind = 1;
constexpr int32_t kPhraseKind = 3;
constexpr uint32_t kRequestWithoutCurrentWord = 0x10000;
constexpr uint32_t kRequestFlag27 = 0x8000000;
constexpr uint32_t kRequestFlag29 = 0x20000000;

}  // namespace

// Builds each phrase by running the suggestion pass again and again: the word just chosen becomes
// the previous node of the next pass, so every step predicts from the text grown so far. Phrases
// differ in their first predicted word: phrase j starts with the candidate of rank j and goes on
// with the best one each time. A phrase that finds no further word ends early and is still put on
// the list with what it has.
EngineResult SuggestionGeneration::predictWordListPhrases(TokenNode* earlier, TokenNode* committed,
                                                          TokenNode* current, const char16_t* text,
                                                          WordId word, uint8_t languageId,
                                                          SuggestionEntryList* output,
                                                          const CandidateRequest& request) {
  if (output == nullptr || text == nullptr) return reported(kResultMissingObject, __LINE__);
  // With a limit of 0 or 1 no pass runs and the phrase is the committed text alone.
  const uint64_t wordLimit =
      request.phraseWordCount <= kMostPhraseWords ? request.phraseWordCount : kMostPhraseWords;
  uint64_t phrases = request.secondHeadWord == 1 || request.secondHeadWord == 2
                         ? request.secondHeadWord
                         : kDefaultPhrases;
  // A non-zero reserved field lifts the usual bound of two up to the table's capacity, since the
  // phrase number is also the index of its first candidate. A secondHeadWord of 5 gives two
  // phrases when reserved is 0, and five when it is set and the table holds at least five; 0 gives
  // two either way.
  if (request.reserved != 0 && request.secondHeadWord != 0 &&
      request.secondHeadWord <= candidateCapacity())
    phrases = request.secondHeadWord;
  std::u16string phrase;
  phrase.reserve(wordLimit * 256 + 1);
  services_.languages.resetSentenceStartCache();
  const uint64_t committedLength = std::char_traits<char16_t>::length(text);
  EngineResult result = kResultSuccess;
  for (uint64_t j = 0; j < phrases && result == kResultSuccess; ++j) {
    phrase.assign(text, committedLength);
    WordId last = word;
    TokenNode* context2 = earlier;
    TokenNode* previousNode = committed;
    TokenNode* typedNode = current;
    // Owns the nodes made for this phrase. The context pointers above point into it, so it has to
    // outlive all passes of the phrase; the nodes are held by pointer and stay in place when the
    // vector grows.
    std::vector<std::unique_ptr<PooledTokenNode>> chain;
    const auto addNode = [&](uint8_t kind, const char16_t* t, uint64_t n, WordId id,
                             TokenNode* before) -> TokenNode* {
      auto node = std::make_unique<PooledTokenNode>();
      node->setHeapFlag(0);
      if (!node->embedded().assign(kind, t, n)) return nullptr;
      node->embedded().setWordId(id);
      node->linkAside(before, nullptr);
      chain.push_back(std::move(node));
      return chain.back().get();
    };
    for (uint64_t w = 0; w + 1 < wordLimit; ++w) {
      // Predicted words leave a plain word node behind, so the abbreviation test can only stop a
      // phrase at its first step, when the committed node is one.
      if (previousNode == nullptr || previousNode->kind() == kTokenAbbreviation) break;
      // For j = 1 the first pass asks for two results and takes the second; the passes after it
      // ask for one and take that.
      const uint16_t index = w == 0 ? static_cast<uint16_t>(j) : 0;
      SuggestionPassArgs args;
      args.earlier = context2;
      args.previous = previousNode;
      args.current = typedNode;
      args.resultLimit = static_cast<uint16_t>(index + 1);
      args.candidates = state_.tables.wordPrediction;
      args.capacity = candidateCapacity();
      args.skipCache = 1;
      args.allowFollowing = 1;
      args.languageId = languageId;
      uint16_t count = 0;
      result = steps_.runSuggestionPass(args, &count);
      // The typed node belongs to the first pass only; later words have nothing typed yet.
      typedNode = nullptr;
      if (result != kResultSuccess || count <= index) break;
      RankedSuggestion& candidate = *state_.tables.wordPrediction[index];
      // A candidate may carry only its id. Its text and attribute are fetched here because the
      // casing and the joining test below read both.
      if (candidate.word.wordId != 0 && candidate.word.textLength == 0) {
        char16_t filled[kWordTextUnits] = {};
        uint8_t attribute = 0;
        if (services_.words.getWordText(candidate.word.wordId, filled, &attribute) ==
            kResultSuccess) {
          candidate.word.text.assign(filled);
          candidate.word.attribute = attribute;
        }
      }
      services_.words.selectCasingForWord(languageId, candidate.word.wordId);
      CandidateText next;
      next.append(candidate.word.text.data(),
                  std::min<uint64_t>(candidate.word.text.length(), kLookupMaxUnits));
      steps_.applyCandidateCase(next.text, &next.length, kLookupMaxUnits, candidate.word.attribute,
                                0);
      last = candidate.word.wordId;
      // A word that wants a following word enters the phrase only together with that word, written
      // without a space between them but kept as two nodes. When the second is missing or wants a
      // following word itself, the phrase ends before the pair.
      const bool joins = (candidate.word.attribute & kAttributeWantsFollowingWord) != 0;
      TokenNode* added = addNode(joins ? kTokenAbbreviation : kTokenWord, next.text, next.length,
                                 last, previousNode);
      if (added == nullptr) {
        result = reported(kResultOutOfMemory, __LINE__);
        break;
      }
      if (joins) {
        const SuggestionWord& second = candidate.followingWord;
        if (second.text.isEmpty() || (second.attribute & kAttributeWantsFollowingWord) != 0) break;
        CandidateText tail;
        tail.append(second.text.data(), std::min<uint64_t>(second.text.length(), kLookupMaxUnits));
        steps_.applyCandidateCase(tail.text, &tail.length, kLookupMaxUnits, second.attribute, 0);
        if (!next.append(tail.text, tail.length)) break;
        last = second.wordId;
        added = addNode(kTokenWord, tail.text, tail.length, last, added);
        if (added == nullptr) {
          result = reported(kResultOutOfMemory, __LINE__);
          break;
        }
      }
      phrase.push_back(u' ');
      phrase.append(next.text, next.length);
      context2 = previousNode;
      previousNode = added;
      // Must come after the last use of candidate, which refers into this table.
      steps_.resetWordPredictionCandidates();
    }
    if (result != kResultSuccess) break;
    auto* entry = createEngineObject<SuggestionEntry>(kPhraseKind, phrase.c_str(), phrase.size(),
                                                      static_cast<int32_t>(last));
    if (entry == nullptr) {
      result = reported(kResultOutOfMemory, __LINE__);
      break;
    }
    output->push_back(entry);
  }
  // Failures inside the loops leave by break, not by return, so that this clearing of shared state
  // runs for them too.
  state_.sources.autoTextIds.clear();
  steps_.resetWordPredictionCandidates();
  resetTurkishCasing();
  return result;
}

// Runs one pass and turns each ranked candidate into an entry, in rank order. A candidate is
// written alone, after the joining word already typed, or with its own following word.
EngineResult SuggestionGeneration::buildWordSuggestionList(TokenNode* earlier, TokenNode* previous,
                                                           TokenNode* current, uint8_t languageId,
                                                           KeySuggestionRequest* request) {
  if (request == nullptr || request->candidates == nullptr)
    return reported(kResultMissingObject, __LINE__);
  state_.pass.requestFlag27 = (request->flags & kRequestFlag27) != 0 ? 1 : 0;
  state_.pass.requestFlag29 = (request->flags & kRequestFlag29) != 0 ? 1 : 0;
  const auto n = static_cast<uint16_t>(request->wantedCount);
  // No current word is an empty answer, not an error, unless the request says it can do without
  // one.
  if ((request->flags & kRequestWithoutCurrentWord) == 0 && current == nullptr)
    return kResultSuccess;
  // Has to precede the filling of args, which takes the table and its capacity.
  if (n > candidateCapacity()) {
    const EngineResult resized = steps_.resizeCandidateTables(n);
    if (resized != kResultSuccess) return resized;
  }
  // May move all three nodes, so the pass, the prefix test and the sentence start checks below
  // work on the shifted ones.
  const bool allowFollowing = shiftPastJoiningWord(&earlier, &previous, &current);
  SuggestionPassArgs args;
  args.earlier = earlier;
  args.previous = previous;
  args.current = current;
  args.resultLimit = n;
  args.candidates = state_.tables.secondPass;
  args.capacity = candidateCapacity();
  args.allowFollowing = allowFollowing ? 1 : 0;
  args.languageId = languageId;
  uint16_t count = 0;
  EngineResult result = steps_.runSuggestionPass(args, &count);
  const Token* prefixToken = previous != nullptr ? previous->token() : nullptr;
  const bool prefixed =
      prefixToken != nullptr && prefixToken->kind() == kTokenAbbreviation && prefixToken->hasText();
  if (result == kResultSuccess && count != 0 && n != 0) {
    services_.languages.resetSentenceStartCache();
    for (uint16_t m = 0; m < count; ++m) {
      RankedSuggestion& candidate = *state_.tables.secondPass[m];
      const SuggestionWord& first = candidate.word;
      services_.words.selectCasingForWord(languageId, first.wordId);
      CandidateText built;
      uint64_t secondStart = 0;
      // The prefix now opens the text, so the sentence start is tested for it against the earlier
      // node, and the word after it gets 0.
      if (prefixed) {
        built.append(prefixToken->textData(), prefixToken->textLength());
        steps_.applyCandidateCase(
            built.text, &built.length, kLookupMaxUnits, 0,
            services_.languages.isSentenceStart(earlier, prefixToken->wordId()));
        secondStart = built.length;
      }
      CandidateText word;
      word.append(first.text.data(), std::min<uint64_t>(first.text.length(), kLookupMaxUnits));
      steps_.applyCandidateCase(
          word.text, &word.length, kLookupMaxUnits, first.attribute,
          prefixed ? 0 : services_.languages.isSentenceStart(previous, first.wordId));
      // A candidate that doesn't fit behind the prefix is left out; the others go on.
      if (!built.append(word.text, word.length)) continue;
      int32_t value = static_cast<int32_t>(first.wordId);
      const SuggestionWord& second = candidate.followingWord;
      const bool joins = (first.attribute & kAttributeWantsFollowingWord) != 0;
      if (!prefixed && allowFollowing && !second.text.isEmpty()) {
        CandidateText tail;
        tail.append(second.text.data(), std::min<uint64_t>(second.text.length(), kLookupMaxUnits));
        steps_.applyCandidateCase(tail.text, &tail.length, kLookupMaxUnits, second.attribute, 0);
        // Joined in a copy, so that a tail that doesn't fit leaves the first word as an entry of
        // its own, with its own id.
        CandidateText joined = built;
        if (joined.append(tail.text, tail.length)) {
          if (joins && (first.flags & kCandidateTailNotAppended) != 0) joined.append(u".", 1);
          // Taken before built is replaced: it is the length of the first part, where the tail
          // begins.
          secondStart = built.length;
          built = joined;
          value = static_cast<int32_t>(second.wordId);
        }
      }
      auto* entry = createEngineObject<SuggestionEntry>(kWordKind, built.text, built.length, value);
      if (entry == nullptr) {
        result = reported(kResultOutOfMemory, __LINE__);
        break;
      }
      entry->flags = first.flags;
      // The top eight bits hold the offset of the second part and 0x04 marks that there is one. A
      // prefix of two units adds 0x02000004; a single word adds nothing.
      if (secondStart != 0) entry->flags |= 0x04 | static_cast<uint32_t>(secondStart << 24);
      entry->sourceValueA = first.valueA;
      entry->sourceDetail = first.valueC;
      request->candidates->push_back(entry);
    }
  }
  // The entries are made from the second pass table, so it is reset only after the loop. Entries
  // added before a failure stay on the list.
  steps_.resetSecondPassCandidates();
  steps_.resetCandidates();
  steps_.resetWordPredictionCandidates();
  state_.sources.autoTextIds.clear();
  resetTurkishCasing();
  return result;
}
