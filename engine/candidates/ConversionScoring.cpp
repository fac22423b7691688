// Context-count scoring of the conversion lists of the CJK builders. A candidate is a phrase of up
// to six component words (dictionary entry indices) or a whole word of the user dictionary, whose
// components are the keys of its stored reading (up to 20). Its scores come from what the context
// caches of the language counted:
//   n_i      the word count of component i (word cache),
//   p(a, b)  the pair count of two WordIds (pair cache),
//   q(a, b)  the pair count the dictionary manager answers in the application context,
//   P        the phrase value: the converter's count of the phrase entry, or the use count of the
//            whole word's reading; absent when neither knows it.
// Where no phrase value is known, the count of a longer phrase is estimated from the pairs along
// it: chain3 = p01 x p12 / n1 and chain4 = p01 x p12 x p23 / (n1 x n2). The products are taken in
// 64 bits so that large counts never wrap.
//
// A candidate that cannot be scored (a reading in another language, a lookup the rules skip)
// keeps the scores it had. The lists are changed in place; nothing else is.
#include "engine/candidates/ConversionScoring.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "WordId.h"
#include "engine/cjk/CjkBridge.h"
#include "engine/context/ContextCache.h"
#include "engine/core/CoreResults.h"
#include "engine/dictionary/DictionaryManager.h"
#include "engine/dictionary/UserDictionary.h"

namespace {

constexpr uint8_t kJapanese = 67;
constexpr uint16_t kPairKind = 2;
constexpr uint16_t kTripleKind = 3;
// The sentence-start word that stands for a missing context word.
constexpr WordId kSentenceStartContext = 2;

// The component words of one candidate: entry indices with the language's slot byte, their word
// counts fetched on demand.
struct Components {
  uint32_t entry[kReadingKeyLimit] = {};
  uint32_t k = 0;
  bool wholeWord = false;
};

enum class Fetch { kScored, kSkipped, kFailed };

// What the scoring operations read: the caches, bridge and user dictionary for one language.
class Counts {
 public:
  Counts(const ConversionCandidateState& state, const ScoringServices& services, uint8_t id)
      : state_(state), services_(services), id_(id) {}

  // 18 unless the word cache (and, when asked, the pair cache) is there and loaded.
  EngineResult open(bool needPairs) {
    DictionaryManager* manager = services_.dictionaries;
    if (manager == nullptr) return kResultMissingObject;
    words_ = manager->findWordCache(id_);
    if (words_ == nullptr || !words_->isLoaded()) return kResultMissingObject;
    if (needPairs) {
      pairs_ = manager->findPairCache(id_);
      if (pairs_ == nullptr || !pairs_->isLoaded()) return kResultMissingObject;
    }
    return kResultSuccess;
  }

  // The components of c; a whole word's reading comes from the user dictionary. *result is 23
  // for more than six components or 20 reading keys.
  Fetch components(const WordCandidate& c, Components* out, EngineResult* result) {
    out->wholeWord = c.readingBacked != 0;
    if (!out->wholeWord) {
      if (c.unitCount > kWordCandidateUnits) {
        *result = kResultBadFileHeader;
        return Fetch::kFailed;
      }
      out->k = c.unitCount;
      for (uint32_t i = 0; i < out->k; ++i) out->entry[i] = wordIdIndex(c.unitIds[i]);
      return out->k == 0 ? Fetch::kSkipped : Fetch::kScored;
    }
    auto* user = static_cast<UserDictionary*>(services_.userDictionary);
    if (user == nullptr) return Fetch::kSkipped;
    int32_t keys[kUserReadingKeyCapacity] = {};
    uint32_t count = 0;  // all keys
    uint8_t language = 0;
    const EngineResult fetched =
        user->getReadingKeys(wordIdIndex(static_cast<WordId>(c.wordId)),
                             static_cast<uint16_t>(c.value), keys, &count, &language);
    if (fetched == kResultBadFileHeader || count > kReadingKeyLimit) {
      *result = kResultBadFileHeader;
      return Fetch::kFailed;
    }
    if (fetched != kResultSuccess || count == 0) return Fetch::kSkipped;
    if (language != state_.readingLanguage) return Fetch::kSkipped;
    out->k = count;
    for (uint32_t i = 0; i < count; ++i) out->entry[i] = wordIdIndex(static_cast<WordId>(keys[i]));
    return Fetch::kScored;
  }

  WordId word(const Components& c, uint32_t i) const { return makeWordId(c.entry[i], id_); }

  // scoreCandidates takes the conversion state's count overrides in place of what the cache holds.
  void useOverrides() { overrides_ = true; }

  uint32_t n(const Components& c, uint32_t i) const {
    if (overrides_ && !c.wholeWord) {
      for (const CountOverride& o : state_.countOverrides) {
        if (o.entryIndex == c.entry[i]) return o.count;
      }
    }
    uint32_t count = 0;
    return words_->countAtPosition(c.entry[i], &count) == kResultSuccess ? count : 0;
  }

  uint64_t p(WordId a, WordId b) const {
    uint16_t count = 0;
    return pair(a, b, &count) == kResultSuccess ? count : 0;
  }
  EngineResult pair(WordId a, WordId b, uint16_t* count) const {
    return pairs_->pairCount(a, b, count);
  }

  // The manager's pair count; *answer its result.
  uint64_t q(WordId a, WordId b, uint16_t kind, EngineResult* answer = nullptr) const {
    uint16_t count = 0;
    const EngineResult result = services_.dictionaries->findPairCount(
        a, b, static_cast<uint32_t>(services_.appCategory), kind, &count);
    if (answer != nullptr) *answer = result;
    return result == kResultSuccess ? count : 0;
  }

  uint64_t wordCount(WordId word) const {
    uint32_t count = 0;
    return services_.dictionaries->getWordCount(word, &count) == kResultSuccess ? count : 0;
  }

  // The phrase value of the candidate, the converter's table asked for a phrase of length words.
  bool phraseValue(const WordCandidate& c, const Components& comps, uint32_t length,
                   uint64_t* value) const {
    if (comps.wholeWord) {
      auto* user = static_cast<UserDictionary*>(services_.userDictionary);
      uint32_t stored = 0;
      if (user == nullptr || user->getReadingValue(c.value, &stored) != kResultSuccess) {
        return false;
      }
      *value = stored;
      return true;
    }
    CjkBridge* bridge = services_.bridge;
    uint16_t count = 0;
    if (bridge == nullptr ||
        bridge->phraseCount(static_cast<uint16_t>(c.value), &count, length) != kResultSuccess) {
      return false;
    }
    *value = count;
    return true;
  }

  uint64_t chain3(const Components& c) const {
    const uint64_t n1 = n(c, 1);
    if (n1 == 0) return 0;
    return p(word(c, 0), word(c, 1)) * p(word(c, 1), word(c, 2)) / n1;
  }

  uint64_t chain4(const Components& c) const {
    const uint64_t divisor = uint64_t{n(c, 1)} * n(c, 2);
    if (divisor == 0) return 0;
    const uint64_t product =
        p(word(c, 0), word(c, 1)) * p(word(c, 1), word(c, 2)) * p(word(c, 2), word(c, 3));
    return product / divisor;
  }

  // The value both pair-based operations start from: n0 for one word; for two, a whole word's P
  // or the pair count (n0 instead of a pair never counted, when asked); P or the chain for three
  // or four; 0 for longer ordinary candidates and P for longer whole words. False for a whole
  // word without P, which is not scored.
  bool pairBase(const WordCandidate& c, const Components& comps, bool n0WhenNoPair,
                uint64_t* value) const {
    uint64_t phrase = 0;
    if (comps.wholeWord && !phraseValue(c, comps, comps.k, &phrase)) return false;
    *value = 0;
    if (comps.k == 1) {
      *value = n(comps, 0);
    } else if (comps.wholeWord && comps.k != 3 && comps.k != 4) {
      *value = phrase;
    } else if (comps.k == 2) {
      *value = p(word(comps, 0), word(comps, 1));
      if (*value == 0 && n0WhenNoPair) *value = n(comps, 0);
    } else if (comps.k <= 4) {
      *value = phraseOrChain(c, comps);
    }
    return true;
  }

  // P when known, else the chain estimate of the first three or four components.
  uint64_t phraseOrChain(const WordCandidate& c, const Components& comps) const {
    uint64_t value = 0;
    if (phraseValue(c, comps, comps.k, &value)) return value;
    return comps.k == 3 ? chain3(comps) : chain4(comps);
  }

 private:
  const ConversionCandidateState& state_;
  const ScoringServices& services_;
  uint8_t id_;
  ContextCache* words_ = nullptr;
  ContextCache* pairs_ = nullptr;
  bool overrides_ = false;
};

void setScores(WordCandidate* c, double score, double secondary) {
  c->score = static_cast<float>(score);
  c->secondaryScore = static_cast<float>(secondary);
}

// Visits every candidate with its components; score(c, comps) answers whether it was scored.
// scored[i] tells the best-first step which candidates take part.
template <typename Score>
EngineResult visit(Counts& counts, WordCandidateList* list, std::vector<uint8_t>* scored,
                   Score score) {
  for (size_t i = 0; i < list->count(); ++i) {
    WordCandidate& c = (*list)[i];
    Components comps;
    EngineResult failure = kResultSuccess;
    const Fetch fetch = counts.components(c, &comps, &failure);
    if (fetch == Fetch::kFailed) return failure;
    const bool done = fetch == Fetch::kScored && score(c, comps);
    if (scored != nullptr) scored->push_back(done ? 1 : 0);
  }
  return kResultSuccess;
}

// Candidate 0 is the starting best; a later scored candidate takes its place when its scores are
// greater. Earlier candidates win ties.
void bestFirst(WordCandidateList* list, const std::vector<uint8_t>& scored) {
  size_t best = 0;
  for (size_t i = 1; i < list->count(); ++i) {
    if (scored[i] == 0) continue;
    const WordCandidate& c = (*list)[i];
    const WordCandidate& b = (*list)[best];
    if (c.score > b.score || (c.score == b.score && c.secondaryScore > b.secondaryScore)) {
      best = i;
    }
  }
  if (best != 0) std::swap((*list)[0], (*list)[best]);
}

void sortByScore(WordCandidateList* list) {
  std::stable_sort(list->begin(), list->end(), compareCandidatesByScore);
}

}  // namespace

EngineResult ConversionScoring::scoreCandidates(WordCandidateList* list, uint8_t dictionaryId) {
  if (list == nullptr) return kResultMissingObject;
  Counts counts(state_, services_, dictionaryId);
  const EngineResult opened = counts.open(true);
  if (opened != kResultSuccess) return opened;
  counts.useOverrides();
  const bool japanese = dictionaryId == kJapanese;
  for (size_t i = 0; i < list->count(); ++i) {
    WordCandidate& c = (*list)[i];
    if (c.unitCount >= 5) {
      setScores(&c, 1.0, 1.0);
      continue;
    }
    Components comps;
    EngineResult failure = kResultSuccess;
    const Fetch fetch = counts.components(c, &comps, &failure);
    if (fetch == Fetch::kFailed) return failure;
    if (fetch == Fetch::kSkipped) continue;
    if (comps.wholeWord) {
      // The record holds six components; a longer reading is scored from all its keys but only
      // its first six are kept in the record.
      const uint32_t kept = std::min<uint32_t>(comps.k, kWordCandidateUnits);
      std::copy_n(comps.entry, kept, c.unitIds);
    }
    const uint64_t n0 = counts.n(comps, 0);
    uint64_t value = 0;
    bool phraseKnown = false;
    double score = 0;
    double secondary = 0;
    if (comps.k == 1) {
      score = secondary = static_cast<double>(n0);
    } else if (comps.k == 2) {
      phraseKnown = comps.wholeWord && counts.phraseValue(c, comps, 2, &value);
      score = static_cast<double>(
          phraseKnown ? value : counts.p(counts.word(comps, 0), counts.word(comps, 1)));
      secondary = static_cast<double>(n0);
    } else {
      phraseKnown = counts.phraseValue(c, comps, comps.k, &value);
      if (phraseKnown) {
        score = static_cast<double>(value);
      } else {
        score = static_cast<double>(comps.k == 3 ? counts.chain3(comps) : counts.chain4(comps));
      }
    }
    // Japanese floors: with the kana cost file the lattice's cost places these lists, and the
    // scores only order entries of the same cost and keep the user's words' places.
    if (japanese) {
      if (comps.k <= 2) {
        if (score == 0) score = 1;
        if (secondary == 0) secondary = 1;
      } else if (phraseKnown) {
        score = 10.0 * static_cast<double>(value);
      } else {
        if (score == 0) score = 10;
        if (secondary == 0) secondary = 1;
      }
    }
    setScores(&c, score, secondary);
  }
  return kResultSuccess;
}

EngineResult ConversionScoring::scoreCandidatesWithoutContext(uint16_t, const WordId*,
                                                              WordCandidateList* list,
                                                              uint8_t dictionaryId) {
  return scoreCandidates(list, dictionaryId);
}

EngineResult ConversionScoring::pickBestCandidate(WordCandidateList* list, uint8_t dictionaryId) {
  if (list == nullptr) return kResultMissingObject;
  Counts counts(state_, services_, dictionaryId);
  const EngineResult opened = counts.open(true);
  if (opened != kResultSuccess) return opened;
  std::vector<uint8_t> scored;
  const EngineResult result =
      visit(counts, list, &scored, [&](WordCandidate& c, const Components& comps) {
        const uint64_t n0 = counts.n(comps, 0);
        uint64_t value = 0;
        if (comps.k == 1) {
          setScores(&c, static_cast<double>(n0), static_cast<double>(n0));
        } else if (comps.k == 2) {
          const bool known = comps.wholeWord && counts.phraseValue(c, comps, 2, &value);
          if (!known) value = counts.p(counts.word(comps, 0), counts.word(comps, 1));
          setScores(&c, static_cast<double>(value), static_cast<double>(n0));
        } else {
          setScores(&c, static_cast<double>(counts.phraseOrChain(c, comps)), 0);
        }
        return true;
      });
  if (result != kResultSuccess) return result;
  if (!list->empty()) bestFirst(list, scored);
  return kResultSuccess;
}

EngineResult ConversionScoring::pickBestCandidateByPairs(WordCandidateList* list,
                                                         uint8_t dictionaryId) {
  if (list == nullptr) return kResultMissingObject;
  Counts counts(state_, services_, dictionaryId);
  const EngineResult opened = counts.open(true);
  if (opened != kResultSuccess) return opened;
  std::vector<uint8_t> scored;
  const EngineResult result =
      visit(counts, list, &scored, [&](WordCandidate& c, const Components& comps) {
        uint64_t value = 0;
        if (!counts.pairBase(c, comps, false, &value)) return false;
        setScores(&c, static_cast<double>(value), static_cast<double>(value));
        return true;
      });
  if (result != kResultSuccess) return result;
  if (!list->empty()) bestFirst(list, scored);
  return kResultSuccess;
}

EngineResult ConversionScoring::scoreCandidatesWithContext(uint16_t contextCount,
                                                           const WordId* context,
                                                           WordCandidateList* list,
                                                           uint8_t dictionaryId) {
  if (list == nullptr) return kResultMissingObject;
  Counts counts(state_, services_, dictionaryId);
  const EngineResult opened = counts.open(true);
  if (opened != kResultSuccess) return opened;
  const uint16_t m = context != nullptr ? contextCount : 0;
  return visit(counts, list, nullptr, [&](WordCandidate& c, const Components& comps) {
    uint64_t base = 0;
    if (!counts.pairBase(c, comps, true, &base)) return false;
    double score = static_cast<double>(base);
    if (m >= 1) {
      uint16_t pair = 0;
      const EngineResult answer = counts.pair(context[0], counts.word(comps, 0), &pair);
      if (answer != kResultSuccess && answer != kResultNotFound) return false;
      score = pair != 0 ? static_cast<double>(pair) : state_.zeroPairScore;
      if (m >= 2 && dictionaryId != kJapanese && services_.secondContextWeight != 0) {
        score *= services_.secondContextWeight;
      }
    }
    setScores(&c, score, static_cast<double>(base));
    return true;
  });
}

EngineResult ConversionScoring::rankCandidatesByContextPairs(uint16_t contextCount,
                                                             const WordId* context,
                                                             WordCandidateList* list,
                                                             uint8_t dictionaryId) {
  if (list == nullptr) return kResultMissingObject;
  Counts counts(state_, services_, dictionaryId);
  const EngineResult opened = counts.open(false);
  if (opened != kResultSuccess) return opened;
  const uint16_t m = context != nullptr ? contextCount : 0;
  const WordId c0 = m >= 1 ? context[0] : kSentenceStartContext;
  const WordId c1 = m >= 2 ? context[1] : 0;
  const EngineResult result =
      visit(counts, list, nullptr, [&](WordCandidate& c, const Components& comps) {
        const auto t = static_cast<uint8_t>(comps.k + m);
        uint64_t score = 0;
        if (comps.wholeWord) {
          uint64_t phrase = 0;
          if (!counts.phraseValue(c, comps, comps.k, &phrase)) return false;
          score = t == 1 ? 0 : phrase;
        } else {
          const WordId w0 = counts.word(comps, 0);
          uint64_t phrase = 0;
          uint64_t q1 = 0;
          uint64_t q2 = 0;
          if (t == 2) {
            q1 = counts.q(c0, w0, kPairKind);
          } else if (t == 3 || t == 4) {
            if (!counts.phraseValue(c, comps, t, &phrase)) {
              EngineResult answer = kResultSuccess;
              q1 = counts.q(c0, w0, kPairKind, &answer);
              if (answer != kResultSuccess && answer != kResultNotFound) return false;
              if (m >= 2) {
                q2 = counts.q(c1, w0, kTripleKind, &answer);
                if (answer != kResultSuccess && answer != kResultNotFound) return false;
              }
            }
          }
          if (t == 2) {
            score = q1;
          } else if (t >= 3) {
            score = phrase != 0 || m == 0 ? phrase : (q2 != 0 ? q1 * q2 : q1);
          }
        }
        setScores(&c, static_cast<double>(score), static_cast<double>(counts.n(comps, 0)));
        return true;
      });
  if (result != kResultSuccess) return result;
  sortByScore(list);
  return kResultSuccess;
}

EngineResult ConversionScoring::rankCandidatesBySequence(uint16_t contextCount,
                                                         const WordId* context,
                                                         WordCandidateList* list,
                                                         uint8_t dictionaryId) {
  const auto m = static_cast<int16_t>(contextCount);
  if (m <= 0 || m > kSequenceContextLimit || context == nullptr || list == nullptr) {
    return kResultNullText;
  }
  Counts counts(state_, services_, dictionaryId);
  const EngineResult opened = counts.open(false);
  if (opened != kResultSuccess) return opened;
  const WordId nearest = context[0];
  const EngineResult result =
      visit(counts, list, nullptr, [&](WordCandidate& c, const Components& comps) {
        uint64_t score = 0;
        if (comps.k >= 2) {
          uint64_t phrase = 0;
          const auto length = static_cast<uint32_t>(m) + comps.k;
          if (counts.phraseValue(c, comps, length, &phrase)) {
            score = phrase;
          } else {
            const WordId w0 = counts.word(comps, 0);
            const WordId w1 = counts.word(comps, 1);
            const uint64_t a = counts.q(w0, w1, kPairKind);
            const uint64_t b = counts.q(nearest, w0, kPairKind);
            const uint64_t n0 = counts.n(comps, 0);
            if (comps.k == 2) {
              uint64_t divisor = 0;
              if (m == 1) divisor = n0;
              if (m == 2) divisor = counts.wordCount(nearest) * n0;
              score = divisor != 0 ? a * b / divisor : 0;
            } else {
              const uint64_t divisor = n0 * counts.n(comps, 1);
              const uint64_t w12 = counts.q(w1, counts.word(comps, 2), kPairKind);
              score = divisor != 0 ? w12 * a * b / divisor : 0;
            }
          }
        }
        setScores(&c, static_cast<double>(score), 0);
        return true;
      });
  if (result != kResultSuccess) return result;
  sortByScore(list);
  return kResultSuccess;
}

EngineResult removeDuplicateCandidates(WordCandidateList* list, KeySequenceTable* table) {
  if (list == nullptr || list->count() < 2) return kResultSuccess;
  std::vector<uint8_t> removed(list->count(), 0);
  size_t kept = 0;
  for (size_t i = 1; i < list->count(); ++i) {
    const WordCandidate& a = (*list)[kept];
    const WordCandidate& b = (*list)[i];
    const uint64_t units = std::min<uint64_t>(a.unitCount, kWordCandidateUnits);
    const bool duplicate = !(a.readingBacked != 0 && b.readingBacked != 0) &&
                           a.unitCount == b.unitCount &&
                           unitSequencesEqual(a.unitIds, units, b.unitIds, units) != 0;
    if (!duplicate) {
      kept = i;
      continue;
    }
    removed[i] = 1;
    if (table != nullptr) {
      addValueForKeySequence(reinterpret_cast<const int32_t*>(a.unitIds), units, a.wordId, b.wordId,
                             table);
    }
  }
  for (size_t i = list->count(); i-- > 1;) {
    if (removed[i] == 0) continue;
    const size_t last = list->count() - 1;
    if (i != last) (*list)[i] = (*list)[last];
    list->truncate(last);
  }
  return kResultSuccess;
}

EngineResult removeCandidatesFoundIn(WordCandidateList* a, WordCandidateList* b,
                                     KeySequenceTable* table) {
  if (a == nullptr || b == nullptr) return kResultNullText;
  uint64_t position = 0;
  for (size_t i = 0; i < a->count() && !b->empty(); ++i) {
    const WordCandidate& candidate = (*a)[i];
    const uint64_t units = std::min<uint64_t>(candidate.unitCount, kWordCandidateUnits);
    WordCandidate found;
    if (findCandidateByUnits(candidate.unitIds, units, *b, &position, &found) == 0) continue;
    if (table != nullptr) {
      addValueForKeySequence(reinterpret_cast<const int32_t*>(candidate.unitIds), units,
                             candidate.wordId, found.wordId, table);
    }
    b->erase(position);
  }
  return kResultSuccess;
}

void selectTopScoredCandidates(WordCandidateList* list, uint64_t n) {
  if (list == nullptr || list->count() < 2) return;
  const uint64_t wanted = std::min<uint64_t>(n, list->count());
  for (uint64_t i = 0; i < wanted; ++i) {
    uint64_t best = i;
    for (uint64_t j = i + 1; j < list->count(); ++j) {
      if (compareCandidatesByScore((*list)[j], (*list)[best])) best = j;
    }
    if (best != i) {
      // Rotating keeps the passed-over candidates in their order, so ties stay in list order.
      std::rotate(list->begin() + i, list->begin() + best, list->begin() + best + 1);
    }
  }
}
