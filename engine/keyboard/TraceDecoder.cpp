// TraceDecoder: the decode, the ranking of matches and the emission of candidates.
#include "TraceDecoder.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "UnicodeCase.h"

namespace {

// Scores whose difference is at most this count as equal, so that rounding noise does not decide
// an order that the context value or the count should decide.
constexpr double kOrderEpsilon = 1e-6;
// This bound is exclusive while the other three include their own value: a relative cost of
// exactly 0.1 is level 2, and one equal to kDropLimit is still kept.
constexpr float kLevelOneLimit = 0.1f;
constexpr float kLevelTwoLimit = 0.31f;
constexpr float kLevelTwoLimitOneRow = 0.21f;
// Used twice: against the cost relative to the best match in rankMatch, and against the plain
// score of a text in emitScoredTexts.
constexpr float kDropLimit = 0.51f;
// The count weighs against the alignment cost in words of an alphabetic dictionary: a word
// kTopCount or more costs nothing more, one without a count up to the weight more. The weight
// grows with the best match's cost, so that the count decides among the words a loose trace fits
// alike, while a precise trace that fits one word's key path far better than another's keeps
// that word first.
constexpr uint32_t kTopCount = 1000;
// The full weight is 0.4 + 0.4 * best cost, with the cost capped at kCountCostCap, so it runs from
// 0.4 for a perfect best match to 1.2 for a cost of 2.0 or more.
constexpr float kCountWeight = 0.4f;
constexpr float kCountWeightPerCost = 0.4f;
constexpr float kCountCostCap = 2.0f;
// A whole-trace word whose key path is shorter than the finger travelled over the keys costs the
// weight times the log of their ratio more: a finger rounds the corners of the path it follows
// and so travels about as far as the word's path or less, while a trace that ran further than a
// word's path follows a longer word (you rather than to, licenses rather than license).
constexpr float kShortPathWeight = 2.0f;
// This id alone switches a decode to the tighter Korean tolerance and band. As the top byte of a
// word id, both Korean values send the text lookup through koreanComposedWord.
constexpr uint8_t kKoreanId = 'B';
constexpr uint8_t kKoreanOtherId = 'S';
// The top byte of a word id names its dictionary. This value marks words of the user dictionary,
// which must be looked up there whatever dictionary the decode runs on.
constexpr uint32_t kUserSlot = 0xFF;

// Tests the request's dictionary id, which governs limits, output kind and count weighing. The
// text lookups ask the lexicon's own isCjk() instead, so a new id of this kind has to satisfy both
// tests.
bool isCjkId(uint8_t id) { return id == 67 || id == 68 || id == 69 || id == 195; }

// Stops at capacity when there is no terminator, so the result can equal capacity and text[result]
// is then outside the range examined.
uint64_t unitsOf(const char16_t* text, uint64_t capacity) {
  uint64_t n = 0;
  while (n < capacity && text[n] != 0) ++n;
  return n;
}

}  // namespace

// Sorts by group, then lower cost, higher context value, higher count and lower word id. The id
// makes the order repeatable between equal matches. Two matches that tie on all five are one
// element to a std::set, so the second is not inserted.
bool TraceMatchOrder::operator()(const TraceMatch& a, const TraceMatch& b) const {
  if (a.group != b.group) return a.group < b.group;
  if (std::fabs(static_cast<double>(a.relativeScore) - b.relativeScore) > kOrderEpsilon) {
    return a.relativeScore < b.relativeScore;
  }
  if (std::fabs(static_cast<double>(a.contextValue) - b.contextValue) > kOrderEpsilon) {
    return a.contextValue > b.contextValue;
  }
  if (a.frequency != b.frequency) return a.frequency > b.frequency;
  return a.wordId < b.wordId;
}

// A constructor cannot return a result, so a failed matrix or prediction allocation is kept in
// status_, and decode hands it back before touching either of them.
TraceDecoder::TraceDecoder() {
  currentWord_.reserve(kPathReserve);
  previousWord_.reserve(kPathReserve);
  letterPath_.reserve(kPathReserve);
  previousReduced_.reserve(kPathReserve);
  reducedPath_.reserve(kPathReserve);
  scoredPath_.reserve(kPathReserve);
  marks_.reserve(kPathReserve);
  breakPoints_.reserve(kPathReserve);
  passes_[0].reserve(kMatchReserve);
  passes_[1].reserve(kMatchReserve);
  scoredTexts_.reserve(kMatchReserve);
  status_ = matrix_.init();
  if (status_ != kResultSuccess) return;
  predictions_ =
      static_cast<TracePrediction*>(std::calloc(kPredictionCapacity, sizeof(TracePrediction)));
  if (predictions_ == nullptr) status_ = kResultOutOfMemory;
}

// resetRequest comes first because it deletes the ScoredText objects, which the vector holds as
// raw pointers and would not free itself.
TraceDecoder::~TraceDecoder() {
  resetRequest();
  std::free(predictions_);
  matrix_.release();
}

// Only borrows the pointers: nothing here deletes them, so they must outlive the decodes. Null is
// accepted at this point and reported by decode as kResultMissingObject.
EngineResult TraceDecoder::attach(KeyboardGeometry* geometry, TraceDictionaries* dictionaries,
                                  TracePredictor* predictor, TraceLocales* locales) {
  geometry_ = geometry;
  dictionaries_ = dictionaries;
  predictor_ = predictor;
  locales_ = locales;
  shape_.setGeometry(geometry);
  return kResultSuccess;
}

// Drops everything that belongs to one request, including the borrowed input and token pointers,
// which are valid only during the call. The prediction buffer keeps its old contents;
// predictionCount_ at zero is what marks it empty.
void TraceDecoder::resetRequest() {
  wholeTrace_ = firstThenRest_ = firstTwoThenRest_ = 0;
  quota0_ = quota1_ = restQuota_ = 0;
  predictionCount_ = 0;
  // Done before dictionaryId_ is zeroed below, while the member still holds the finished request's
  // id.
  currentRanges().clear();
  for (std::vector<TraceKeyRecord>& list : phraseRanges_) list.clear();
  userCandidates_.clear();
  input_ = nullptr;
  beforePreviousToken_ = contextToken_ = nullptr;
  previousId_ = beforePreviousId_ = 0;
  dictionaryId_ = 0;
  dictionary_ = userDictionary_ = nullptr;
  thresholds_[0] = thresholds_[1] = 0;
  currentWord_.clear();
  letterPath_.clear();
  previousWord_.clear();
  previousReduced_.clear();
  reducedPath_.clear();
  scoredPath_.clear();
  marks_.clear();
  reducedLength_ = 0;
  // Starts at the default tolerance. storeMatch lowers it to the smallest stored cost, so a pass
  // without matches keeps 3.0.
  bestRaw_[0] = bestRaw_[1] = 3.0f;
  passes_[0].clear();
  passes_[1].clear();
  for (auto& pass : ranked_) {
    for (auto& level : pass) level.clear();
  }
  shape_.clear();
  for (ScoredText* text : scoredTexts_) delete text;
  scoredTexts_.clear();
  breakPoints_.clear();
  pathConsumedAll_ = false;
  korean_ = 0;
  // Puts back the defaults so that a Korean request does not leave its narrower limits to the next
  // one.
  tolerance_ = kDefaultTolerance;
  band_ = kDefaultBand;
}

void TraceDecoder::setModeFlags(bool whole, bool firstThenRest, bool firstTwoThenRest) {
  wholeTrace_ = whole ? 1 : 0;
  firstThenRest_ = firstThenRest ? 1 : 0;
  firstTwoThenRest_ = firstTwoThenRest ? 1 : 0;
}

void TraceDecoder::setQuotas(uint64_t pass0, uint64_t pass1, uint64_t rest) {
  quota0_ = pass0;
  quota1_ = pass1;
  restQuota_ = rest;
}

// Validates the request, turns its flags and wanted count into a mode and quotas, lets runSearch
// fill passes_, ranks each pass and then emits. The order is fixed: ranking needs the final best
// cost of a pass, and emission reads the ranked sets. Every exit after the first reset resets
// again, so no pointer into the caller's data stays behind.
EngineResult TraceDecoder::decode(const void* beforePreviousToken, const void* contextToken,
                                  WordId previous, WordId beforePrevious, uint8_t dictionaryId,
                                  const TraceInput* input) {
  if (status_ != kResultSuccess) return status_;
  if (dictionaries_ == nullptr || predictor_ == nullptr || locales_ == nullptr) {
    return kResultMissingObject;
  }
  resetRequest();
  dictionaryId_ = dictionaryId;
  dictionary_ = dictionaries_->dictionary(dictionaryId);
  userDictionary_ = dictionaries_->userDictionary();
  if (input == nullptr || input->x == nullptr || input->y == nullptr || dictionary_ == nullptr ||
      userDictionary_ == nullptr || geometry_ == nullptr) {
    resetRequest();
    return kResultMissingObject;
  }
  if (input->pointCount == 0 ||
      (input->flags & (kTraceWholeTrace | kTraceFirstThenRest | kTraceFirstTwoThenRest)) == 0) {
    resetRequest();
    return kResultBadArgument;
  }
  // Runs before the wanted test, so a geometry that cannot be built is reported even when no
  // candidates are asked for.
  EngineResult result = geometry_->build();
  if (result != kResultSuccess) {
    resetRequest();
    return result;
  }
  if (input->wanted == 0) {
    resetRequest();
    return kResultSuccess;
  }
  input_ = input;
  beforePreviousToken_ = beforePreviousToken;
  contextToken_ = contextToken;
  previousId_ = previous;
  beforePreviousId_ = beforePrevious;
  if (dictionaryId == kKoreanId) {
    korean_ = 1;
    tolerance_ = kKoreanTolerance;
    band_ = kKoreanBand;
  }
  // Whole trace wins over first-two-then-rest, which wins over first-then-rest. With wanted 5 they
  // give quota0_ 5, quota0_ 2 with quota1_ 3, and quota0_ 1 with restQuota_ 4. When nothing is
  // left for a rest, the request is searched as a whole trace.
  const uint64_t n = input->wanted;
  if ((input->flags & kTraceWholeTrace) != 0) {
    wholeTrace_ = 1;
    quota0_ = n;
  } else if ((input->flags & kTraceFirstTwoThenRest) != 0) {
    quota0_ = 2;
    if (n > 2) {
      firstTwoThenRest_ = 1;
      quota1_ = n - 2;
    } else {
      wholeTrace_ = 1;
    }
  } else {
    quota0_ = 1;
    if (n >= 2) {
      firstThenRest_ = 1;
      // The rest of this mode is served from scoredTexts_, not from pass 1, hence a quota of its
      // own.
      restQuota_ = n - 1;
    } else {
      wholeTrace_ = 1;
    }
  }

  result = runSearch();
  if (result != kResultSuccess) {
    resetRequest();
    return result;
  }
  // Must wait until the search has ended: relative costs are taken from bestRaw_, which any later
  // stored match could still lower.
  if (quota0_ != 0) rankPass(0, quota0_);
  if (quota1_ != 0) rankPass(1, quota1_);
  result = emitCandidates();
  resetRequest();
  return result;
}

// Fills in the alignment data and passes the match to the predictor for scoring. A cost above the
// tolerance is a normal outcome, not an error, so it returns success and the search goes on.
EngineResult TraceDecoder::storeMatch(int pass, WordId id, WordId prefixId, uint32_t phraseFlag,
                                      int32_t trieIndex, float rawScore, float pathLength,
                                      const char16_t* text) {
  if (rawScore > tolerance_) return kResultSuccess;
  TraceMatch match;
  match.wordId = id;
  match.prefixWordId = prefixId;
  match.phraseFlag = phraseFlag;
  match.phraseTrieIndex = trieIndex;
  match.rawScore = rawScore;
  match.pathLength = pathLength;
  const EngineResult result =
      predictor_->scoreTraceMatch(predictions_, predictionCount_, previousId_, beforePreviousId_,
                                  &match, text, dictionaryId_, thresholds_);
  if (result != kResultSuccess) return result;
  // Reached only when scoring succeeded, so a failed match neither enters the pass nor moves its
  // best cost.
  passes_[pass].push_back(match);
  bestRaw_[pass] = std::min(bestRaw_[pass], rawScore);
  return kResultSuccess;
}

bool TraceDecoder::weighsCounts() const { return korean_ == 0 && !isCjkId(dictionaryId_); }

// With a best cost of 0.5 the weight is 0.6, and a word with count 250 lies 750 below the top, so
// it pays 0.6 * 750 / 1000 = 0.45. Taking the minimum first keeps the unsigned subtraction from
// wrapping for counts above kTopCount.
float TraceDecoder::countPenalty(int pass, uint32_t frequency) const {
  const float weight = kCountWeight + kCountWeightPerCost * std::min(bestRaw_[pass], kCountCostCap);
  const float below = static_cast<float>(kTopCount - std::min(frequency, kTopCount));
  return weight * below / static_cast<float>(kTopCount);
}

// A trace of length 600 over a word path of 400 costs 2 * ln(1.5), about 0.81. Pass 1 pays nothing
// because its words may cover only the start of the trace, which makes the full length no measure
// for them. The negated comparisons also return 0 for a zero path length, before the division.
float TraceDecoder::shortPathPenalty(int pass, float pathLength) const {
  const float travelled = shape_.travelledLength();
  if (pass != 0 || !(pathLength > 0.0f) || !(travelled > pathLength)) return 0.0f;
  return kShortPathWeight * std::log(travelled / pathLength);
}

// Chooses the level from the alignment cost alone and adds the penalties afterwards, so they
// change a match's order but neither its level nor whether it is dropped. With a best cost of
// 0.50, a raw cost of 0.75 is 0.25 away: level 2 normally, level 3 when two anchors share one row.
void TraceDecoder::rankMatch(int pass, const TraceMatch& given) {
  TraceMatch match = given;
  match.relativeScore = match.rawScore - bestRaw_[pass];
  const float levelTwo = shape_.hasTwoAnchorsInOneRow() ? kLevelTwoLimitOneRow : kLevelTwoLimit;
  int level = 3;
  if (match.relativeScore > kDropLimit) return;
  if (match.relativeScore < kLevelOneLimit) {
    level = 1;
  } else if (match.relativeScore <= levelTwo) {
    level = 2;
  }
  // Folds the groups from 2 up into one, since the comparator looks at the group first and would
  // otherwise never reach the weighed cost. Group 1 stays ahead, and matches with a prefix word
  // keep their own group and cost.
  if (weighsCounts() && match.group >= 2 && match.prefixWordId == 0) {
    match.relativeScore +=
        countPenalty(pass, match.frequency) + shortPathPenalty(pass, match.pathLength);
    match.group = 2;
  }
  // The quota applies to each level separately, so a pass can hold up to three times as many
  // matches. The surplus can replace matches that emission skips.
  const uint64_t quota = pass == 0 ? quota0_ : quota1_;
  auto& set = ranked_[pass][level];
  if (set.size() < quota) {
    set.insert(match);
    return;
  }
  // The set is empty here only when the quota is 0; testing that first keeps std::prev off an
  // empty set. Otherwise a match that sorts after the last one kept cannot enter.
  if (set.empty() || TraceMatchOrder()(*std::prev(set.end()), match)) return;
  set.insert(match);
  // The size is tested again because inserting an equivalent match adds nothing, and erasing then
  // would lose an entry without a replacement.
  if (set.size() > quota) set.erase(std::prev(set.end()));
}

void TraceDecoder::rankPass(int pass, uint64_t) {
  for (const TraceMatch& match : passes_[pass]) rankMatch(pass, match);
  passes_[pass].clear();
}

// A level-1 match of group 1 or with a prefix word always keeps its place. A group 1 match b
// passes a group 2 match only when less than 0.11 behind, as with 0.15 against 0.05, and passes
// higher groups at any distance.
bool TraceDecoder::prefersLevelTwo(const TraceMatch& a, const TraceMatch& b) const {
  if (a.prefixWordId != 0 || a.group == 1) return false;
  const double d = static_cast<double>(b.relativeScore) - a.relativeScore;
  if (b.group == 1) return (a.group == 2 && d < 0.11) || a.group > 2;
  if (a.group <= 2 || (a.wordId >> 24) == kUserSlot) return false;
  if (korean_ != 0 && shape_.anchorCount() <= 3) return false;
  // Here the counts decide: b goes first when a holds less than the share r of both counts. For
  // counts 20 and 80, r of 0.33 or 0.25 puts b first, as 20 is below 33 and 25, while the 0.2 for
  // two anchors does not, as 20 is not below 20.
  const float r = shape_.hasTwoAnchors() ? 0.2f : (d > 0.29 ? 0.25f : 0.33f);
  const uint32_t sum = a.frequency + b.frequency;
  return static_cast<float>(a.frequency) < static_cast<float>(sum) * r;
}

// Counts the caller's whole list, including entries it held before this decode.
uint64_t TraceDecoder::outputCount() const {
  return input_ != nullptr && input_->candidates != nullptr ? input_->candidates->size() : 0;
}

// Raises or lowers only the number emitted. The ranked sets were filled under the quota, so with
// quota 1 a pass still has at most one match per level to offer.
uint64_t TraceDecoder::limitFor(uint64_t quota) const {
  return isCjkId(dictionaryId_) && input_ != nullptr ? input_->cjkLimit : quota;
}

// Finds the lexicon from the top byte of the id. The user slot is tested first because user words
// also turn up in decodes on a CJK dictionary. For other CJK words the text stays empty and only
// the kind is set.
EngineResult TraceDecoder::matchText(const TraceMatch&, WordId id, char16_t text[255],
                                     uint8_t* attribute, uint8_t* kind) {
  text[0] = 0;
  *attribute = 0;
  EngineResult result = kResultSuccess;
  const uint32_t slot = id >> 24;
  if (slot == kUserSlot) {
    result = userDictionary_->getWord(id, text, attribute);
  } else if (dictionary_->isCjk()) {
    *kind = kTraceKindPhrase;
    return kResultSuccess;  // the phrase text comes through the converter (emitMatch)
  } else if (slot == kKoreanId || slot == kKoreanOtherId) {
    result = predictor_->koreanComposedWord(id, text, attribute);
  } else {
    result = dictionary_->getWord(id, text, attribute);
  }
  // Forces a terminator into the last unit, so a word fills at most 254 units.
  text[254] = 0;
  return result;
}

// Looks up the text, puts the prefix word in front, skips it if the output has it already, applies
// upper and lower case and appends. Success with *added false means the match was skipped, and
// callers must not count it.
EngineResult TraceDecoder::emitMatch(const TraceMatch& match, uint8_t kind, bool* added) {
  *added = false;
  if (input_->candidates == nullptr) return kResultMissingObject;
  // Weakly grouped words after an elided prefix are used only while the output list is still
  // empty.
  if (!input_->candidates->empty() && match.prefixWordId != 0 && match.group >= 3) {
    return kResultSuccess;
  }
  char16_t word[256];
  uint8_t attribute = 0;
  EngineResult result = kResultSuccess;
  if ((match.wordId >> 24) != kUserSlot && dictionary_->isCjk()) {
    kind = kTraceKindPhrase;
    uint64_t length = 0;
    result = dictionary_->phraseText(match.wordId, match.phraseFlag, match.phraseTrieIndex, word,
                                     &length);
    // Runs before the result is checked; length starts at 0, so a failed call still writes inside
    // the buffer.
    word[std::min<uint64_t>(length, 255)] = 0;
  } else {
    result = matchText(match, match.wordId, word, &attribute, &kind);
  }
  if (result != kResultSuccess) return result;

  char16_t prefix[256] = {0};
  uint8_t prefixAttribute = 0;
  uint64_t prefixLength = 0;
  if (match.prefixWordId != 0) {
    result = matchText(match, match.prefixWordId, prefix, &prefixAttribute, &kind);
    if (result != kResultSuccess) return result;
    prefixLength = unitsOf(prefix, 254);
  }
  uint64_t wordLength = unitsOf(word, 255);
  // The joined text is at most 255 units; the word gives way.
  wordLength = std::min<uint64_t>(wordLength, 255 - prefixLength);
  char16_t joined[512];
  std::copy(prefix, prefix + prefixLength, joined);
  std::copy(word, word + wordLength, joined + prefixLength);
  uint64_t length = prefixLength + wordLength;
  joined[length] = 0;
  // Compares the text before casing, so this has to stay ahead of the case steps below, which
  // rewrite joined.
  if (predictor_->outputHolds(*input_->candidates, match.wordId, joined, length)) {
    return kResultSuccess;
  }

  // A stored spelling takes precedence and is used as it is. Only when there is none do the
  // attribute and the sentence start decide the case.
  if (match.prefixWordId == 0) {
    char16_t cased[256];
    if (predictor_->applyStoredCase(match.wordId, cased, joined) == kResultSuccess) {
      cased[255] = 0;
      length = unitsOf(cased, 255);
      // The extra unit copies the terminator as well.
      std::copy(cased, cased + length + 1, joined);
    } else {
      const uint8_t start = predictor_->isSentenceStart(contextToken_, match.wordId);
      result = predictor_->applyCandidateCase(joined, &length, 255, attribute, start);
      if (result != kResultSuccess) return result;
    }
  } else {
    // The two parts are cased separately: the prefix stands at the possible sentence start and
    // takes that flag, while the word behind it is given 0.
    const uint8_t start = predictor_->isSentenceStart(contextToken_, match.prefixWordId);
    result = predictor_->applyCandidateCase(prefix, &prefixLength, 255, prefixAttribute, start);
    if (result != kResultSuccess) return result;
    uint64_t casedWord = wordLength;
    result = predictor_->applyCandidateCase(word, &casedWord, 255, attribute, 0);
    if (result != kResultSuccess) return result;
    // Casing takes the lengths by pointer and may change them, so the joint limit of 255 is
    // applied a second time.
    prefixLength = std::min<uint64_t>(prefixLength, 255);
    casedWord = std::min<uint64_t>(casedWord, 255 - prefixLength);
    std::copy(prefix, prefix + prefixLength, joined);
    std::copy(word, word + casedWord, joined + prefixLength);
    length = prefixLength + casedWord;
    joined[length] = 0;
  }
  result = predictor_->appendOutput(input_->candidates, kind, joined, length, match.wordId);
  if (result != kResultSuccess) return result;
  *added = true;
  return kResultSuccess;
}

// Emits text that has no word id, passing 0 in its place. With no word to derive a language from,
// the sentence start is asked for the decode's dictionary id instead.
EngineResult TraceDecoder::emitText(const char16_t* text, uint64_t length, uint8_t kind,
                                    bool* added) {
  *added = false;
  if (input_->candidates == nullptr) return kResultMissingObject;
  if (length > 255) length = 255;
  char16_t cased[256];
  std::copy(text, text + length, cased);
  cased[length] = 0;
  if (predictor_->outputHolds(*input_->candidates, 0, cased, length)) return kResultSuccess;
  const uint8_t start = predictor_->isSentenceStartForLanguage(contextToken_, dictionaryId_);
  EngineResult result = predictor_->applyCandidateCase(cased, &length, 255, 0, start);
  if (result != kResultSuccess) return result;
  if (isCjkId(dictionaryId_)) kind = kTraceKindPhrase;
  result = predictor_->appendOutput(input_->candidates, kind, cased, length, 0);
  if (result != kResultSuccess) return result;
  *added = true;
  return kResultSuccess;
}

// Emits the ranked levels of a pass until limit texts were really added; skipped duplicates do not
// use up the limit. Count-weighing dictionaries take a full merge. The others run through level 1,
// letting at most one level-2 match go ahead of each level-1 match, then finish level 2 and level
// 3.
EngineResult TraceDecoder::emitPass(int pass, uint8_t kind, uint64_t limit) {
  uint64_t added = 0;
  const auto emit = [&](const TraceMatch& match) -> EngineResult {
    bool one = false;
    const EngineResult result = emitMatch(match, kind, &one);
    if (one) ++added;
    return result;
  };
  if (weighsCounts()) return emitMerged(pass, emit, limit, &added);
  auto& one = ranked_[pass][1];
  auto& two = ranked_[pass][2];
  auto a = one.begin();
  auto b = two.begin();
  while (a != one.end() && b != two.end() && added < limit) {
    if (prefersLevelTwo(*a, *b)) {
      const EngineResult result = emit(*b);
      if (result != kResultSuccess) return result;
      ++b;
      // The level-2 match may have filled the limit, and the loop condition is not tested again
      // before the level-1 match goes out.
      if (added >= limit) return kResultSuccess;
    }
    const EngineResult result = emit(*a);
    if (result != kResultSuccess) return result;
    ++a;
  }
  for (; a != one.end() && added < limit; ++a) {
    const EngineResult result = emit(*a);
    if (result != kResultSuccess) return result;
  }
  for (; b != two.end() && added < limit; ++b) {
    const EngineResult result = emit(*b);
    if (result != kResultSuccess) return result;
  }
  for (auto c = ranked_[pass][3].begin(); c != ranked_[pass][3].end() && added < limit; ++c) {
    const EngineResult result = emit(*c);
    if (result != kResultSuccess) return result;
  }
  return kResultSuccess;
}

// The penalties come after the level is chosen, so a level-2 match can sort ahead of level 1: at a
// best cost of 0, a level-1 word at 0.05 with count 0 weighs 0.45, a level-2 word at 0.20 with
// count 1000 stays at 0.20 and goes first. The added pointer refers to the counter that emit
// raises.
template <typename Emit>
EngineResult TraceDecoder::emitMerged(int pass, Emit& emit, uint64_t limit, const uint64_t* added) {
  using Iterator = std::set<TraceMatch, TraceMatchOrder>::const_iterator;
  Iterator heads[3] = {ranked_[pass][1].begin(), ranked_[pass][2].begin(),
                       ranked_[pass][3].begin()};
  while (*added < limit) {
    int next = -1;
    for (int level = 0; level < 3; ++level) {
      if (heads[level] == ranked_[pass][level + 1].end()) continue;
      // A strict comparison, so on a tie the lower level goes first.
      if (next < 0 || TraceMatchOrder()(*heads[level], *heads[next])) next = level;
    }
    if (next < 0) break;
    // Moves the head on even when the match is skipped, which is what lets the loop end if nothing
    // more can be added.
    const EngineResult result = emit(*heads[next]++);
    if (result != kResultSuccess) return result;
  }
  return kResultSuccess;
}

// A trace that stays on one key has no path between keys to rank by and is answered by a separate
// routine.
EngineResult TraceDecoder::emitCandidates() {
  if (shape_.keyRunCount() == 1) return emitSingleKeyResults();
  predictor_->resetSentenceStartCache();
  // A failing pass keeps what it added and does not stop the other; the first failure is the
  // decode's result.
  EngineResult first = kResultSuccess;
  EngineResult result = emitPass(0, kTraceKindFirst, limitFor(quota0_));
  if (result != kResultSuccess) first = result;
  // decode sets at most one of these two quotas, so the rest comes either from pass 1 or from the
  // scored texts.
  if (quota1_ != 0) {
    result = emitPass(1, kTraceKindRest, limitFor(quota1_));
  } else if (restQuota_ != 0) {
    result = emitScoredTexts();
  }
  if (result != kResultSuccess && first == kResultSuccess) first = result;
  return first;
}

EngineResult TraceDecoder::emitScoredTexts() {
  const uint64_t wanted = std::min<uint64_t>(scoredTexts_.size(), input_->wanted);
  // In a decode restQuota_ is set only when at least 2 are wanted, so a value of 0 or 1 here means
  // the list itself has no more than one entry to order.
  if (wanted > 1) {
    partialSortScoredTexts(&scoredTexts_, 0, static_cast<int64_t>(scoredTexts_.size()) - 1,
                           static_cast<int64_t>(wanted));
  }
  uint64_t added = 0;
  for (const ScoredText* text : scoredTexts_) {
    // Ends the loop instead of skipping, because the sorted part rises in score and later entries
    // there cannot pass either. The negated form also stops at a score that is not a number.
    if (!(text->score <= kDropLimit) || added >= restQuota_) break;
    // The limit covers the entire output, so what pass 0 already added counts against it.
    if (isCjkId(dictionaryId_) && outputCount() >= input_->cjkLimit) break;
    bool one = false;
    const EngineResult result =
        emitText(text->text.data(), text->text.size(), kTraceKindScoredText, &one);
    if (result != kResultSuccess) return result;
    if (one) ++added;
  }
  return kResultSuccess;
}

// A quicksort over the inclusive range lo to hi that orders only the first limit positions. limit
// counts from the start of the list, not from lo, and passes unchanged through the recursion.
void TraceDecoder::partialSortScoredTexts(std::vector<ScoredText*>* list, int64_t lo, int64_t hi,
                                          int64_t limit) {
  std::vector<ScoredText*>& v = *list;
  const auto compare = [](const ScoredText* a, const ScoredText* b) {
    return a->score < b->score ? -1 : (a->score > b->score ? 1 : 0);
  };
  if (hi - lo + 1 < 2) return;
  // The three swaps put the lowest, median and highest of three samples in order. The median
  // becomes the pivot and waits at hi - 1, which avoids the worst case on lists already sorted.
  const int64_t mid = lo + (hi - lo) / 2;
  if (compare(v[lo], v[mid]) > 0) std::swap(v[lo], v[mid]);
  if (compare(v[lo], v[hi]) > 0) std::swap(v[lo], v[hi]);
  if (compare(v[mid], v[hi]) > 0) std::swap(v[mid], v[hi]);
  std::swap(v[mid], v[hi - 1]);
  const ScoredText* pivot = v[hi - 1];
  int64_t i = lo;
  int64_t j = hi - 1;
  for (;;) {
    // Both scans stop at scores equal to the pivot's, which keeps the halves balanced when many
    // scores are the same. The index tests hold them inside lo and hi - 1.
    while (i < hi - 1 && compare(pivot, v[++i]) > 0) {
    }
    while (j > lo && compare(pivot, v[--j]) < 0) {
    }
    if (i >= j) break;
    std::swap(v[i], v[j]);
  }
  // Brings the pivot to its final place: nothing before it scores higher and nothing after it
  // lower.
  std::swap(v[i], v[hi - 1]);
  if (i != 0) partialSortScoredTexts(list, lo, i - 1, limit);
  // With limit 3, a pivot at index 1 still needs the right side sorted for index 2; at index 2 the
  // first three are settled and the right side is left unordered.
  if (i < limit - 1) partialSortScoredTexts(list, i + 1, hi, limit);
}

// Emits the key's own letter as the first result, then fills quota1_ with words predicted from the
// context. Calls for keyRuns() to hold an entry, which emitCandidates ensures by testing for
// exactly one run.
EngineResult TraceDecoder::emitSingleKeyResults() {
  const KeyRect* key = shape_.keyRuns()[0].key;
  const bool cjk = dictionary_->isCjk();
  if (quota0_ != 0 && key->characterCount != 0) {
    char16_t lower = 0;
    EngineResult result = lowerCased(key->characters[0], dictionary_, &lower);
    if (result != kResultSuccess) return result;
    const char16_t text[2] = {lower, 0};
    TraceMatch match;
    if (cjk) {
      uint32_t id = 0, flag = 0;
      int32_t trie = -1;
      result = dictionary_->findPhraseId(text, &id, &flag, &trie);
      match.wordId = id;
      match.phraseFlag = flag;
      match.phraseTrieIndex = trie;
    } else {
      result = dictionary_->findWord(text, &match.wordId);
    }
    // Each lookup falls back only on kResultNotFound: dictionary, then user dictionary, then the
    // bare letter. Any other failure ends the routine.
    if (result == kResultNotFound) result = userDictionary_->findWord(text, &match.wordId);
    bool added = false;
    if (result == kResultNotFound) {
      result = emitText(text, 1, kTraceKindFirst, &added);
    } else if (result == kResultSuccess) {
      result = emitMatch(match, kTraceKindFirst, &added);
    }
    if (result != kResultSuccess) return result;
  }
  if (quota1_ == 0) return kResultSuccess;
  // Sorts a copy, highest id first, and leaves userCandidates_ as the search collected it.
  std::vector<WordId> users(userCandidates_);
  std::sort(users.begin(), users.end(), [](WordId a, WordId b) { return a > b; });
  const uint64_t limit = cjk ? input_->cjkLimit : quota1_;
  uint64_t added = 0;
  // Reads the shared prediction buffer, so each batch must be emitted before the next predictor
  // call overwrites it.
  const auto emitPredictions = [&](uint16_t count) -> EngineResult {
    for (uint16_t n = 0; n < count && added < limit; ++n) {
      TraceMatch match;
      match.wordId = predictions_[n].wordId;
      match.contextValue = static_cast<float>(predictions_[n].value);
      bool one = false;
      const EngineResult result = emitMatch(match, kTraceKindRest, &one);
      if (result != kResultSuccess) return result;
      if (one) ++added;
    }
    return kResultSuccess;
  };
  uint16_t count = 0;
  if (!cjk) {
    const uint32_t maximum =
        static_cast<uint32_t>(std::min<uint64_t>(quota1_, kPredictionCapacity));
    EngineResult result = predictor_->predictFollowingWords(
        previousId_, beforePreviousId_, currentRanges(), users.data(), users.size(), maximum,
        &count, predictions_, false);
    if (result != kResultSuccess) return result;
    // Up to 600 predictions may be requested, but only the first 60 of this batch are tried.
    result = emitPredictions(std::min<uint16_t>(count, kPredictionLimit));
    if (result != kResultSuccess) return result;
  }
  // General words make up what the context left open: with quota1_ 10 and 4 added, 6 are
  // requested. For CJK the first batch is skipped, so the whole quota is requested here, while
  // emission stops at cjkLimit.
  if (added < quota1_) {
    const uint32_t missing =
        static_cast<uint32_t>(std::min<uint64_t>(quota1_ - added, kPredictionCapacity));
    count = 0;
    EngineResult result =
        predictor_->predictGeneralWords(previousId_, missing, &count, predictions_, dictionaryId_);
    if (result != kResultSuccess) return result;
    result = emitPredictions(std::min<uint16_t>(count, static_cast<uint16_t>(missing)));
    if (result != kResultSuccess) return result;
  }
  return kResultSuccess;
}
