/*
 * Adjusts an array of ranked candidates in place, moving pointers between slots while the records
 * stay the same. Length ranking, the repeat check, duplicate removal and preparation are separate
 * operations that a caller runs one by one on the same array. Candidate texts are filled on demand
 * through the steps interface, so a text may still be empty when an operation starts. Phrase
 * completion works on a single candidate instead: it runs a nested suggestion pass behind that
 * candidate's word and shares its result array and the pair table through the builder state.
 */
#include "engine/candidates/CandidateReranking.h"

#include <algorithm>
#include <bit>
#include <cstdlib>

#include "EngineStatus.h"
#include "UnicodeText.h"
#include "engine/candidates/ContextWords.h"
#include "engine/candidates/SuggestionPass.h"
#include "engine/core/CandidateBuilders.h"
#include "engine/core/RankedSuggestion.h"
#include "engine/core/ScoringParameters.h"
#include "engine/core/WordLookup.h"
#include "input/Token.h"
#include "input/TokenNode.h"

namespace {

constexpr auto reported = reportedBy<kStatusModulePredictionCore>;

constexpr uint8_t kHangulDictionaryB = 66;
constexpr uint8_t kHangulDictionaryS = 83;
constexpr uint8_t kUserSlot = 0xFF;
// Compared with request.secondOption, the same value that completePhrase passes on as the language
// id.
constexpr uint8_t kJapaneseId = 67;

// Multiplies each score of the range by 1 / p(d) for the length difference d.
void penalise(RankedSuggestion** from, uint16_t count, uint64_t typedLength, double x2, double x1,
              double x0) {
  // The sum is p(1), so a zero sum switches the whole penalty off, as all-zero coefficients do.
  if (x2 + x1 + x0 == 0.0) return;
  for (uint16_t i = 0; i < count; ++i) {
    SuggestionWord& word = from[i]->word;
    const auto length = static_cast<int64_t>(word.textLength);
    if (length == static_cast<int64_t>(typedLength)) continue;
    // Signed: a candidate shorter than the typed text is penalised by its distance, so that a
    // near word ("the" for "thee") keeps a usable score.
    const double d = static_cast<double>(length - static_cast<int64_t>(typedLength));
    // With x2 = 1, x1 = 0, x0 = 1 and two units of difference, p is 5 and the score drops to a
    // fifth. A zero p leaves the score alone rather than dividing by it.
    const double p = x2 * d * d + x1 * d + x0;
    if (p != 0.0) word.score *= 1.0 / p;
  }
}

void sortGroup(RankedSuggestion** from, uint16_t count, int32_t mode) {
  if (count < 2) return;
  if (mode == 0) sortByScore(from, count);
  if (mode == 1) sortByLength(from, count);
}

bool textEqualsIgnoringCase(const Token& token, const WideString& text) {
  return textsEqualIgnoringCase(token.text(), text);
}

// A token without text counts as equal.
bool tokenTextsEqual(const Token& a, const Token& b) {
  if (!a.hasText() || !b.hasText()) return true;
  return textsEqualIgnoringCase(a.text(), b.text());
}

// A node without a token does not stop a walk; the walk just passes over it.
bool stopsWalk(const Token* token) {
  return token != nullptr &&
         (token->kind() == kTokenBoundary || token->kind() == kTokenSentenceEnd);
}

// The context token that follows node, passing over nodes that hold none.
const Token* followingContextToken(const TokenNode* node, const TokenNode* end) {
  for (const TokenNode* at = node->next(); at != nullptr && at != end; at = at->next()) {
    if (ContextWords::isContextToken(at->token(), true)) return at->token();
  }
  return nullptr;
}

}  // namespace

LengthRankingSettings CandidateReranking::keyedLengthSettings(const ScoringParameters& p) {
  LengthRankingSettings s;
  s.smallest = p.option109;
  s.largest = p.option110;
  s.enabled = p.option100;
  s.firstMode = p.option104;
  // Options 101 and 105 carry the bit pattern of a double, so the bits are reinterpreted:
  // 0x3FF0000000000000 gives 1.0, where a plain conversion would give a huge number.
  s.a2 = std::bit_cast<double>(p.option101);
  s.a1 = p.option102;
  s.a0 = p.option103;
  s.secondMode = p.option108;
  s.b2 = std::bit_cast<double>(p.option105);
  s.b1 = p.option106;
  s.b0 = p.option107;
  s.languageFactor = p.option99;
  return s;
}

// The array starts with firstGroup candidates followed by secondGroup candidates; anything behind
// them keeps its place and score. Scores are scaled and penalised first and sorted last, because
// the sort has to see the final values.
EngineResult CandidateReranking::rerankByLength(const LengthRankingSettings& settings,
                                                uint64_t typedLength, uint16_t count,
                                                RankedSuggestion** candidates, uint16_t firstGroup,
                                                uint16_t secondGroup) {
  if (count == 0 || candidates == nullptr || settings.enabled == 0) return kResultSuccess;
  if (static_cast<int64_t>(typedLength) < settings.smallest ||
      static_cast<int64_t>(typedLength) > settings.largest)
    return kResultSuccess;
  firstGroup = std::min(firstGroup, count);
  // Keeps both groups inside the array: with count 10, firstGroup 7 and secondGroup 5, the second
  // group shrinks to 3.
  secondGroup = std::min<uint16_t>(secondGroup, count - firstGroup);
  for (uint16_t i = 0; i < count; ++i) {
    // Records the order before sorting, while the index still tells it.
    candidates[i]->position = i;
    SuggestionWord& word = candidates[i]->word;
    if (word.textLength == 0) word.textLength = words_.wordClassOf(word.wordId);
  }
  RankedSuggestion** second = candidates + firstGroup;
  if (firstGroup != 0 && secondGroup != 0) {
    // Scales the second group to continue below the first: if the first group ends at 0.5 and the
    // second starts at 3.0, the factor is 0.125 and the second now starts at 0.375. The added 1.0
    // keeps a zero score from dividing by zero.
    const double factor = candidates[firstGroup - 1]->word.score / (second[0]->word.score + 1.0);
    for (uint16_t i = 0; i < secondGroup; ++i) second[i]->word.score *= factor;
  }
  penalise(candidates, firstGroup, typedLength, settings.a2, settings.a1, settings.a0);
  penalise(second, secondGroup, typedLength, settings.b2, settings.b1, settings.b0);
  const uint16_t both = firstGroup + secondGroup;
  // Modes 2 and 3 mix the two groups in one sort, and secondMode is then ignored. Otherwise each
  // group is sorted within its own bounds, and a mode other than 0 or 1 leaves its order
  // unchanged.
  if (settings.firstMode == 2) {
    sortByScore(candidates, both);
  } else if (settings.firstMode == 3) {
    sortByLength(candidates, both);
  } else {
    sortGroup(candidates, firstGroup, settings.firstMode);
    sortGroup(second, secondGroup, settings.secondMode);
  }
  return kResultSuccess;
}

// Finds what followed earlier occurrences of the previous word and moves up the first candidate
// that would not repeat it. After "new york and new", with "york" ranked before "car", "car" can
// take the first place.
EngineResult CandidateReranking::avoidRepeatedContinuation(TokenNode* context, uint16_t count,
                                                           RankedSuggestion** candidates) {
  if (context == nullptr) return kResultSuccess;
  TokenNode* w = context;
  while (w != nullptr && !ContextWords::isContextToken(w->token(), true)) w = w->previous();
  if (w == nullptr) return kResultSuccess;
  const Token& previousWord = *w->token();
  // The nearest earlier occurrence E of the previous word and the token F after it.
  TokenNode* occurrence = nullptr;
  for (TokenNode* at = w->previous(); at != nullptr; at = at->previous()) {
    const Token* token = at->token();
    if (stopsWalk(token)) break;
    if (!ContextWords::isContextToken(token, true)) continue;
    if (tokenTextsEqual(*token, previousWord)) {
      occurrence = at;
      break;
    }
  }
  if (occurrence == nullptr) return kResultSuccess;

  int64_t chosen = -1;
  // The search ends at the first candidate that passes, so texts of later candidates are not
  // filled needlessly.
  for (uint16_t i = 0; i < count && chosen < 0; ++i) {
    if (candidates == nullptr || candidates[i] == nullptr)
      return reported(kResultMissingObject, __LINE__);
    bool compared = false;
    bool repeats = false;
    for (TokenNode* at = occurrence; at != nullptr && !repeats; at = at->previous()) {
      const Token* token = at->token();
      if (stopsWalk(token)) break;
      if (!ContextWords::isContextToken(token, true) || !tokenTextsEqual(*token, previousWord))
        continue;
      // The search stops short of w, so an occurrence directly before w has no following word and
      // is not compared.
      const Token* following = followingContextToken(at, w);
      if (following == nullptr || !following->hasText()) continue;
      if (candidates[i]->word.text.isEmpty()) {
        const EngineResult filled = steps_.fillCandidateText(nullptr, candidates[i]);
        if (filled != kResultSuccess) return filled;
      }
      compared = true;
      repeats = textEqualsIgnoringCase(*following, candidates[i]->word.text);
    }
    // A candidate counts only if at least one following word was really compared; without a
    // comparison nothing is chosen and the order stays.
    if (compared && !repeats) chosen = i;
  }
  // Index 0 is already in front. For index 2 the rotation turns A B C D into C A B D, so the
  // others keep their relative order. If the chosen candidate lacks the flag, no other one is
  // tried.
  if (chosen > 0 && (candidates[chosen]->word.flags & kCandidateFromContext) != 0)
    std::rotate(candidates, candidates + chosen, candidates + chosen + 1);
  return kResultSuccess;
}

// Compares pairs among the first n candidates, preparing each text just before it is needed. The
// earlier of two equal candidates stays, and *count shrinks by one for each one removed.
EngineResult CandidateReranking::removeDuplicateSuggestions(const SuggestionPassRequest& request,
                                                            RankedSuggestion** candidates,
                                                            uint16_t limit, uint16_t* count,
                                                            uint16_t secondLimit) {
  if (candidates == nullptr || count == nullptr) return reported(kResultMissingObject, __LINE__);
  const uint16_t n = std::min(limit, secondLimit);
  EngineResult status = kResultSuccess;
  for (uint16_t i = 0; i < n && i < *count; ++i) {
    status = steps_.prepareCandidate(request, candidates[i]);
    if (status != kResultSuccess) return status;
    if ((candidates[i]->word.flags & kCandidatePhraseDuplicate) != 0) continue;
    for (uint16_t j = i + 1; j < n && j < *count; ++j) {
      status = steps_.prepareCandidate(request, candidates[j]);
      if (status != kResultSuccess) return status;
      RankedSuggestion* later = candidates[j];
      if ((later->word.flags & kCandidatePhraseDuplicate) != 0) continue;
      if (!candidates[i]->sameTexts(*later)) continue;
      // For this id, a match that is not exact keeps both candidates and ends the comparisons for
      // candidate i.
      if (request.secondOption == kJapaneseId && !candidates[i]->sameTextsExact(*later)) break;
      later->reset();
      // The cleared record goes behind the counted ones, so its pointer stays in the array: with
      // count 5 and j = 2, A B C D E becomes A B D E C and count 4.
      std::rotate(candidates + j, candidates + j + 1, candidates + *count);
      --*count;
      candidates[*count] = later;
      // Removal may have pulled an unchecked candidate into the first n. The index wraps to 65535
      // and the loop's increment makes it 0; this ends because each restart follows a smaller
      // *count.
      if (j < *count) i = static_cast<uint16_t>(-1);  // scan again from the start
      break;
    }
  }
  return status;
}

EngineResult CandidateReranking::prepareTopCandidates(const SuggestionPassRequest& request,
                                                      RankedSuggestion** candidates, uint16_t count,
                                                      uint16_t limit, uint8_t* userWord) {
  if (candidates == nullptr) return reported(kResultMissingObject, __LINE__);
  EngineResult status = kResultSuccess;
  // The index is signed so that the loop can end below 0; an empty array starts at -1 and does
  // nothing. The first failure stops the loop and is returned.
  for (int32_t i = std::min(count, limit) - 1; i >= 0 && status == kResultSuccess; --i) {
    const uint8_t slot = wordIdSlotByte(candidates[i]->word.wordId);
    if (slot == kHangulDictionaryB || slot == kHangulDictionaryS) {
      status = steps_.fillKoreanCandidateText(candidates[i]);
    } else {
      status = steps_.prepareCandidate(request, candidates[i]);
    }
    // Only ever set to 1 here, so the caller must clear it beforehand.
    if (slot == kUserSlot && userWord != nullptr) *userWord = 1;
  }
  return status;
}

// Treats the candidate as already entered and asks a nested pass for the word after it. The best
// result becomes the candidate's following word; further results are stored as pairs with the
// candidate's word.
EngineResult CandidateReranking::completePhrase(const SuggestionPassRequest& request,
                                                RankedSuggestion* candidate) {
  if (candidate == nullptr) return reported(kResultMissingObject, __LINE__);
  PooledTokenNode wordNode;
  wordNode.setHeapFlag(0);
  const WideString& text = candidate->word.text;
  if (!wordNode.embedded().assign(kTokenAbbreviation, text.data(), text.length()))
    return reported(kResultOutOfMemory, __LINE__);
  wordNode.embedded().setWordId(candidate->word.wordId);
  wordNode.linkAside(request.contextNode, nullptr);
  if (state_.phraseCandidates == nullptr) {
    const EngineResult made =
        createRankedSuggestionArray(&state_.phraseCandidates, state_.tables.capacity);
    if (made != kResultSuccess) return made;
  }

  const Token* typed = request.typedToken != nullptr ? request.typedToken->token() : nullptr;
  // Declared after wordNode, so it is destroyed first, while the node it is linked to still
  // exists.
  PooledKeyedTokenNode rest;
  rest.setHeapFlag(0);
  SuggestionPassArgs args;
  args.previous = &wordNode;
  args.candidates = state_.phraseCandidates;
  args.capacity = state_.tables.capacity;
  args.skipCache = request.firstOption;
  args.languageId = request.secondOption;
  const bool longer = typed != nullptr && typed->textLength() > text.length();
  if (longer) {
    KeyedToken& tail = rest.embedded();
    bool filled = false;
    // A keyed token's attributes and key records must be cut at the same offset as its text, or
    // they would no longer line up. For ten typed units and a five-unit candidate, the last five
    // remain.
    if (typed->typeTag() == KeyedToken::classTag()) {
      const auto& keyed = static_cast<const KeyedToken&>(*typed);
      filled = tail.assignTail(typed->kind(), keyed.text(), text.length(), keyed.attributes(),
                               text.length(), keyed.keyRecords(), text.length());
    } else {
      filled = tail.assign(typed->kind(), typed->textData() + text.length(),
                           typed->textLength() - text.length());
    }
    if (!filled) return reported(kResultOutOfMemory, __LINE__);
    rest.linkAside(&wordNode, nullptr);
    args.current = &rest;
    args.resultLimit = state_.tables.capacity;
    candidate->freeFollowingWord = 0;
  } else {
    // Nothing typed is left to restrict the next word. Alternatives are collected only when the
    // typed length equals the candidate's; otherwise one result is enough.
    candidate->freeFollowingWord = 1;
    const bool exact = typed != nullptr && typed->textLength() == text.length();
    args.resultLimit = exact ? state_.tables.capacity : 1;
  }
  uint16_t found = 0;
  const EngineResult result = steps_.runSuggestionPass(args, &found);
  if (result == kResultSuccess) {
    if (args.resultLimit == state_.tables.capacity && found > 1) {
      // Result 0 goes to the candidate itself, so found - 1 pairs are appended: with 10 pairs and
      // 4 results, room for 13 is requested and slots 10 to 12 are filled.
      const uint64_t first = state_.phrasePairCount;
      const EngineResult grown = steps_.growPhrasePairs(first + found - 1);
      if (grown != kResultSuccess) {
        steps_.resetPhraseCompletionCandidates();
        return grown;
      }
      for (uint16_t k = 1; k < found; ++k) {
        PhraseCompletionPair& pair = state_.phrasePairs[first + k - 1];
        if (!pair.word.assign(candidate->word) ||
            !pair.followingWord.assign(state_.phraseCandidates[k]->word)) {
          steps_.resetPhraseCompletionCandidates();
          return reported(kResultOutOfMemory, __LINE__);
        }
      }
    }
    if (found >= 1) {
      // Must come before the shared array is reset below. The swap leaves the candidate's old
      // following word in the array, where it is cleared.
      candidate->followingWord.swap(state_.phraseCandidates[0]->word);
      state_.phraseCandidates[0]->word.reset();
    }
  }
  steps_.resetPhraseCompletionCandidates();
  return result;
}
