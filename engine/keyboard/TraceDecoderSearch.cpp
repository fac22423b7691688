// TraceDecoder: which words are worth aligning, their key paths and their evaluation.
//
// Candidates come from the word-start index by the trace's first keys, from the user dictionary
// by the first letter, from CJK phrase lookups and from words written after an elided prefix.
// Words arrive in dictionary order, so consecutive words share path prefixes (and alignment
// rows); the length window rejects most words while their path is built.
#include <algorithm>

#include "CharClass.h"
#include "TraceDecoder.h"
#include "UnicodeCase.h"

namespace {

constexpr float kSameRowWeight = 2.0f;
constexpr float kAdjacentRowWeight = 1.5f;
constexpr float kSameKeyWeight = 2.5f;
// A word may start on a key in the row above or below the trace's first key when the trace
// started on the edge towards that key (a traceReachShare of at most this): where a trace starts
// is the finger's aim at the word's first key, which scatters about that key's centre.
constexpr double kStartReach = 0.5;
// Mode-1 scores that let a start entry or an elided prefix through.
constexpr float kKoreanStartScore = 0.51f;
constexpr float kPrefixScore = 0.11f;
constexpr float kElidedStartScore = 0.31f;
constexpr int32_t kKoreanStartColumns = 5;
// A word's key path may be this much longer than the distance the finger travelled over the
// keys (plus a key radius) and still fit a whole trace: a loose trace cuts the corners of a path
// that doubles back (these, next), so the finger travels less than the path is long.
constexpr float kTravelledFactor = 1.3f;

// Slot of the dictionary's list in phraseRanges_. An id not listed here gives -1, which the
// callers report as kResultMissingObject rather than use as an index.
int phraseListIndex(uint8_t id) {
  switch (id) {
    case 68:
      return 0;
    case 69:
      return 1;
    case 195:
      return 2;
    case 67:
      return 3;
    default:
      return -1;
  }
}

bool onlyDigitsAndPunctuation(const char16_t* text) {
  if (text == nullptr || text[0] == 0) return false;
  for (const char16_t* p = text; *p != 0; ++p) {
    if (!unicodeIsDigit(*p) && !unicodeIsPunctuation(*p)) return false;
  }
  return true;
}

uint64_t textLength(const char16_t* text) {
  uint64_t n = 0;
  while (text[n] != 0) ++n;
  return n;
}

// A lookup that found nothing is no failure of the search.
bool failed(EngineResult result) { return result != kResultSuccess && result != kResultNotFound; }

}  // namespace

// Ids 0 and 1 share the first slot; any other id n uses slot n - 1.
std::vector<TraceWordRange>& TraceDecoder::currentRanges() {
  return ranges_[dictionaryId_ == 0 ? 0 : dictionaryId_ - 1];
}

// A missing key or pair weighs 0, below the thresholds used here, so a letter without a key fails
// the weight tests with no check by the caller.
float TraceDecoder::weightBetween(const KeyRect* a, const KeyRect* b) const {
  if (a == nullptr || b == nullptr) return 0.0f;
  const KeyPairInfo* info = geometry_->pairInfo(a, b);
  return info != nullptr ? info->weight : 0.0f;
}

// Tries the letter itself, then the dictionary's replacement if that differs. With a key found,
// the punctuation flag is the one the geometry reports; without one it comes from the Unicode
// class of the original letter, so the flag can be set while the key is null.
const KeyRect* TraceDecoder::keyOfLetter(char16_t letter, TraceLexicon* dictionary,
                                         uint8_t* punctuation) {
  uint8_t flag = 0;
  const KeyRect* key = geometry_->keyOfCharacter(letter, &flag);
  if (key == nullptr && dictionary != nullptr) {
    const char16_t replacement = dictionary->replacementCharacter(letter);
    if (replacement != letter) key = geometry_->keyOfCharacter(replacement, &flag);
  }
  if (punctuation != nullptr) *punctuation = key != nullptr ? flag : unicodeIsPunctuation(letter);
  return key;
}

EngineResult TraceDecoder::lowerCased(char16_t character, TraceLexicon* dictionary, char16_t* out) {
  if (dictionary != nullptr && dictionary->usesTurkicCasing()) {
    // The switch is process-wide: it is on only around this one conversion.
    unicodeEnableTurkishCasing();
    *out = unicodeToLowerChar(character);
    unicodeDisableTurkishCasing();
  } else {
    *out = unicodeToLowerChar(character);
  }
  return kResultSuccess;
}

float TraceDecoder::wholeUpperBound() const {
  // The anchors join the keys where the trace turns; a finger rounds its turns, and a turn that
  // left no anchor shortens their path below the trace's. What the finger travelled over the keys
  // bounds the word's path as well, so the larger of the two bounds holds.
  const float anchored = shape_.wholeUpperBound();
  if (shape_.keyRunCount() == 0) return anchored;
  // With 400 travelled and a key radius of 30 the second bound is 400 * 1.3 + 30 = 550, which
  // replaces an anchored bound of 500 but not one of 600.
  return std::max(anchored, shape_.travelledLength() * kTravelledFactor + geometry_->keyRadius());
}

// The order matters: analyse fills the shape that the later steps read, the selectors gather
// ranges and user words, and evaluateCandidates aligns them. A trace over no key succeeds with
// nothing found. The steps after the two run-count tests rely on at least two key runs and read
// the first unchecked. The elided-prefix step comes last, as it overwrites the predictions.
EngineResult TraceDecoder::runSearch() {
  EngineResult result = shape_.analyse(input_->x, input_->y, input_->pointCount, korean_ != 0);
  if (result != kResultSuccess) return result;
  result = matrix_.ensureColumns(shape_.anchorCount());
  if (result != kResultSuccess) return result;
  if (shape_.keyRunCount() == 0) return kResultSuccess;
  if (shape_.keyRunCount() == 1) return collectSingleKeyCompletions();
  result = korean_ != 0 ? selectKoreanStartCandidates() : selectStartCandidates();
  if (result != kResultSuccess) return result;
  result = collectUserStartWords();
  if (result != kResultSuccess) return result;
  result = evaluateCandidates();
  if (result != kResultSuccess) return result;
  return evaluateElidedPrefixWords();
}

// Adds the one-character words of the first anchor's key, which the two-letter start index is not
// asked for. Each becomes a range of one id, in phrases when that list is given and in the current
// ranges otherwise.
void TraceDecoder::addFirstKeyWords(std::vector<TraceKeyRecord>* phrases) {
  const KeyRect* firstAnchor = shape_.anchors()[0].key;
  for (uint64_t i = 0; i < firstAnchor->characterCount; ++i) {
    const char16_t text[2] = {firstAnchor->characters[i], 0};
    if (phrases != nullptr) {
      uint32_t id = 0, flag = 0;
      int32_t trie = -1;
      if (dictionary_->findPhraseId(text, &id, &flag, &trie) == kResultSuccess) {
        TraceKeyRecord record{};
        record.firstId = record.lastId = id;
        record.trieIndex = static_cast<uint32_t>(trie);
        phrases->push_back(record);
      }
    } else {
      WordId id = 0;
      if (dictionary_->findWord(text, &id) == kResultSuccess) currentRanges().push_back({id, id});
    }
  }
}

// Tests the first letter of a word start but only weighs the second, since the callers set
// different limits for it. *second may come back null, and *secondWeight is written only when the
// result is true.
bool TraceDecoder::startLettersFit(const TraceWordStart& start, float* secondWeight,
                                   const KeyRect** second) {
  uint8_t firstPunctuation = 0, secondPunctuation = 0;
  const KeyRect* first = keyOfLetter(start.letters[0], dictionary_, &firstPunctuation);
  *second = keyOfLetter(start.letters[1], dictionary_, &secondPunctuation);
  // With only two runs the second is the end of the trace, so it is not offered as another place
  // for the first letter.
  const KeyRect* secondRun = shape_.keyRunCount() > 2 ? shape_.keyRuns()[1].key : nullptr;
  const TraceKeyPoint& startPoint = shape_.anchors()[0];
  const float firstWeight = weightBetween(startPoint.key, first);
  // One of four grounds is enough: a weight of 2.0 or more, an adjacent row with the trace
  // starting towards it, the second run's own key, or a punctuation letter. A weight of 1.5 with a
  // reach share of 0.4 passes by the second ground, while a share of 0.6 needs one of the last
  // two.
  const bool firstFits =
      firstWeight >= kSameRowWeight ||
      (firstWeight >= kAdjacentRowWeight && traceReachShare(startPoint, first) <= kStartReach) ||
      (secondRun != nullptr && weightBetween(secondRun, first) == kSameKeyWeight) ||
      firstPunctuation != 0;
  if (!firstFits) return false;
  // A punctuation letter second passes whatever its key.
  const KeyRect* secondAnchor = shape_.anchorCount() >= 2 ? shape_.anchors()[1].key : nullptr;
  *secondWeight = secondPunctuation != 0 ? kSameKeyWeight : weightBetween(secondAnchor, *second);
  return true;
}

// CJK dictionaries collect phrase records and others collect id ranges, and evaluateCandidates
// makes the same choice when it reads them. The list in use is cleared first, so nothing from an
// earlier trace remains. A missing start index is an error, not an empty result.
EngineResult TraceDecoder::selectStartCandidates() {
  currentRanges().clear();
  const bool cjk = dictionary_ != nullptr && dictionary_->isCjk();
  std::vector<TraceKeyRecord>* phrases = nullptr;
  if (cjk) {
    const int index = phraseListIndex(dictionaryId_);
    if (index < 0) return kResultMissingObject;
    phrases = &phraseRanges_[index];
    phrases->clear();
  }
  if (dictionary_ == nullptr || !dictionary_->hasWordStartIndex()) return kResultMissingObject;

  addFirstKeyWords(phrases);

  const uint64_t count = dictionary_->wordStartCount(2);
  for (uint64_t e = 0; e < count; ++e) {
    const TraceWordStart start = dictionary_->wordStart(2, e);
    float secondWeight = 0;
    const KeyRect* second = nullptr;
    if (!startLettersFit(start, &secondWeight, &second)) continue;
    if (!(secondWeight >= kAdjacentRowWeight || shape_.isStartKey(second))) continue;
    if (cjk) {
      const char16_t text[3] = {start.letters[0], start.letters[1], 0};
      const EngineResult result = dictionary_->predictPhrasesForTrace(text, 2, phrases, 3);
      if (failed(result)) return result;
    } else {
      currentRanges().push_back({start.first, start.last});
    }
  }
  return kResultSuccess;
}

// Pairs yield only words of exactly two letters. Longer words come from aligning each three-letter
// start with the trace in mode 1 and keeping its range when it fits early and cheaply, which
// narrows the ranges before whole words are built.
EngineResult TraceDecoder::selectKoreanStartCandidates() {
  currentRanges().clear();
  if (dictionary_ == nullptr || !dictionary_->hasWordStartIndex()) return kResultMissingObject;
  addFirstKeyWords(nullptr);
  const uint64_t pairs = dictionary_->wordStartCount(2);
  for (uint64_t e = 0; e < pairs; ++e) {
    const TraceWordStart start = dictionary_->wordStart(2, e);
    float secondWeight = 0;
    const KeyRect* second = nullptr;
    // Stricter than selectStartCandidates: a second weight of exactly 1.5 passes there and fails
    // here.
    if (!startLettersFit(start, &secondWeight, &second) || !(secondWeight > kAdjacentRowWeight)) {
      continue;
    }
    const char16_t text[3] = {start.letters[0], start.letters[1], 0};
    WordId id = 0;
    if (dictionary_->findWord(text, &id) == kResultSuccess) currentRanges().push_back({id, id});
  }
  const uint64_t triples = dictionary_->wordStartCount(3);
  for (uint64_t e = 0; e < triples; ++e) {
    const TraceWordStart start = dictionary_->wordStart(3, e);
    const EngineResult result = buildShortPath(start.letters, 3, dictionary_);
    if (result != kResultSuccess) return result;
    if (scoredPath_.empty() ||
        weightBetween(scoredPath_[0].key, shape_.keyRuns()[0].key) < kSameRowWeight) {
      continue;
    }
    float score = 0;
    int32_t column = -1;
    const EngineResult scored = scoreWord(&score, dictionary_, 1, &column);
    if (scored != kResultSuccess) return scored;
    // The column counts anchors from 0, so a start that fits best beyond the sixth anchor is
    // refused however low its score.
    if (column <= kKoreanStartColumns && score <= kKoreanStartScore) {
      currentRanges().push_back({start.first, start.last});
    }
  }
  return kResultSuccess;
}

// Gathers user words by first letter from the first run's key, its row neighbours and the second
// run's key. The letters are looked up in lower case, and one without words is not a failure.
// evaluateCandidates goes through the ids after the main dictionary.
EngineResult TraceDecoder::collectUserStartWords() {
  RecordArray<const KeyRect*> keys;
  const KeyRect* firstRun = shape_.keyRuns()[0].key;
  EngineResult result = geometry_->rowNeighbours(firstRun, &keys);
  if (result != kResultSuccess) return result;
  const auto listed = [&keys](const KeyRect* key) {
    for (const KeyRect* k : keys) {
      if (k == key) return true;
    }
    return false;
  };
  if (shape_.keyRunCount() >= 2 && !listed(shape_.keyRuns()[1].key)) {
    if (!keys.append(shape_.keyRuns()[1].key)) return kResultOutOfMemory;
  }
  if (!keys.append(firstRun)) return kResultOutOfMemory;
  const bool cjk = dictionary_->isCjk();
  for (const KeyRect* key : keys) {
    for (uint64_t i = 0; i < key->characterCount; ++i) {
      char16_t lower = 0;
      result = lowerCased(key->characters[i], dictionary_, &lower);
      if (result != kResultSuccess) return result;
      result = userDictionary_->findWordsByPrefix(&lower, 1, &userCandidates_, cjk);
      if (failed(result)) return result;
    }
  }
  return kResultSuccess;
}

// Asks the predictor first, except for CJK, then builds and scores the candidates: phrases or id
// ranges, then user words. A word whose text cannot be read is skipped, but an error from its
// evaluation ends the search.
EngineResult TraceDecoder::evaluateCandidates() {
  const bool cjk = dictionary_->isCjk();
  if (!cjk) {
    std::vector<WordId> users(userCandidates_);
    std::sort(users.begin(), users.end(), [](WordId a, WordId b) { return a > b; });
    const EngineResult result = predictor_->predictFollowingWords(
        previousId_, beforePreviousId_, currentRanges(), users.data(), users.size(),
        kPredictionCapacity, &predictionCount_, predictions_, true);
    if (result != kResultSuccess) return result;
    predictionCount_ = std::min<uint16_t>(predictionCount_, kPredictionLimit);
  }
  dictionaries_->frequencyThresholds(dictionaryId_, &thresholds_[0], &thresholds_[1]);

  char16_t text[256];
  if (cjk) {
    const int index = phraseListIndex(dictionaryId_);
    if (index < 0) return kResultMissingObject;
    for (const TraceKeyRecord& record : phraseRanges_[index]) {
      // The counter is 64 bits wide, so a range ending at the largest 32-bit id still ends the
      // loop instead of wrapping to 0.
      for (uint64_t id = record.firstId; id <= record.lastId; ++id) {
        const char16_t* word = nullptr;
        if (record.firstId == record.lastId && record.textLength != 0 && record.text[0] != 0) {
          word = record.text;
        } else {
          uint64_t length = 0;
          if (dictionary_->phraseText(static_cast<uint32_t>(id), record.flags,
                                      static_cast<int32_t>(record.trieIndex), text,
                                      &length) != kResultSuccess) {
            continue;
          }
          // Keeps the terminator inside the buffer whatever length was reported.
          text[std::min<uint64_t>(length, 255)] = 0;
          word = text;
        }
        const EngineResult result =
            evaluateWord(static_cast<WordId>(id), word, dictionary_, record.flags,
                         static_cast<int32_t>(record.trieIndex), 0);
        if (result != kResultSuccess) return result;
      }
    }
  } else {
    for (const TraceWordRange& range : currentRanges()) {
      for (uint64_t id = range.first; id <= range.last; ++id) {
        uint8_t attribute = 0;
        if (dictionary_->getWord(static_cast<WordId>(id), text, &attribute) != kResultSuccess) {
          continue;
        }
        text[254] = 0;
        const EngineResult result =
            evaluateWord(static_cast<WordId>(id), text, dictionary_, 0, -1, 0);
        if (result != kResultSuccess) return result;
      }
    }
  }
  for (const WordId id : userCandidates_) {
    uint8_t attribute = 0;
    if (userDictionary_->getWord(id, text, &attribute) != kResultSuccess) continue;
    text[254] = 0;
    const EngineResult result = evaluateWord(id, text, userDictionary_, 0, -1, 0);
    if (result != kResultSuccess) return result;
  }
  return kResultSuccess;
}

// Common gate for candidate words. Either break flag sends the word to evaluateWithBreaks, which
// can also match the trace with only the beginning of the word. A word dropped as numeric still
// counts as success, so the search goes on.
EngineResult TraceDecoder::evaluateWord(WordId id, const char16_t* text, TraceLexicon* dictionary,
                                        uint32_t phraseFlag, int32_t trieIndex, WordId prefixId) {
  if (text == nullptr) return kResultMissingObject;
  if (skipNumeric_ != 0 && onlyDigitsAndPunctuation(text)) return kResultSuccess;
  if (firstThenRest_ != 0 || firstTwoThenRest_ != 0) {
    return evaluateWithBreaks(id, text, dictionary, phraseFlag, trieIndex, prefixId);
  }
  return evaluateWholeWord(id, text, dictionary, phraseFlag, trieIndex, prefixId);
}

// The last letter must weigh at least 1.5 against the last run's key, or lie exactly on the run
// before it when there are more than two. If it does not fit but is punctuation, the letter before
// it gets the same test, so a word ending in an apostrophe can pass by its last real letter.
bool TraceDecoder::endsWhereTraceEnds(const char16_t* text, uint64_t length) const {
  if (length == 0 || shape_.keyRunCount() == 0) return false;
  const auto& runs = shape_.keyRuns();
  const KeyRect* lastRun = runs.back().key;
  const KeyRect* beforeLast = runs.size() > 2 ? runs[runs.size() - 2].key : nullptr;
  for (uint64_t n = 0; n < 2 && n < length; ++n) {
    uint8_t punctuation = 0;
    const KeyRect* key = const_cast<TraceDecoder*>(this)->keyOfLetter(text[length - 1 - n],
                                                                      dictionary_, &punctuation);
    if (key != nullptr &&
        (weightBetween(key, lastRun) >= kAdjacentRowWeight ||
         (beforeLast != nullptr && weightBetween(key, beforeLast) == kSameKeyWeight))) {
      return true;
    }
    // Only a trailing punctuation letter hands the decision to the letter before it.
    if (n == 0 && !unicodeIsPunctuation(text[length - 1]) && punctuation == 0) break;
  }
  return false;
}

// The end test comes first because it needs two letters at most, while the path may need the whole
// word. A word refused there leaves letterPath_ and currentWord_ as the last built word set them,
// so the next word compares its prefix with that one.
EngineResult TraceDecoder::evaluateWholeWord(WordId id, const char16_t* text,
                                             TraceLexicon* dictionary, uint32_t phraseFlag,
                                             int32_t trieIndex, WordId prefixId) {
  const uint64_t length = textLength(text);
  if (!endsWhereTraceEnds(text, length)) return kResultSuccess;
  bool accepted = false;
  EngineResult result = buildWordPath(text, length, dictionary, &accepted);
  if (result != kResultSuccess || !accepted) return result;
  float score = 0;
  result = scoreWord(&score, dictionary, 0, nullptr);
  if (result != kResultSuccess) return result;
  // The length comes from letterPath_, because rescoreWithoutOptional may have shortened
  // scoredPath_.
  return storeMatch(0, id, prefixId, phraseFlag, trieIndex, score, letterPath_.back().coreLength,
                    text);
}

// Cuts letterPath_ back to the entries within the letters both words share and returns the index
// of the next letter to append. After "hello" the path holds letters 0, 1, 2 and 4, since the
// second l adds nothing. For "hells" four letters agree, entries 0, 1 and 2 stay and the result is
// 3, where the second l is passed over again.
uint64_t TraceDecoder::reusePathPrefix(const char16_t* text, uint64_t length,
                                       TraceLexicon* dictionary) {
  uint64_t limit = std::min<uint64_t>(length, currentWord_.size());
  // Letters after the last entry do not count as shared, as the build may have stopped there
  // before reading them.
  limit =
      letterPath_.empty()
          ? 0
          : std::min<uint64_t>(limit, static_cast<uint64_t>(letterPath_.back().letterIndex) + 1);
  uint64_t i = 0;
  while (i < limit && text[i] == currentWord_[i]) ++i;
  size_t kept = 0;
  while (kept < letterPath_.size() &&
         static_cast<int64_t>(letterPath_[kept].letterIndex) <= static_cast<int64_t>(i) - 1) {
    ++kept;
  }
  letterPath_.resize(kept);
  if (kept != 0) {
    // A kept entry ending in punctuation may have been optional for the old word only.
    uint8_t punctuation = 0;
    keyOfLetter(text[i - 1], dictionary, &punctuation);
    if (punctuation != 0) letterPath_.pop_back();
  }
  currentWord_.assign(text, length);
  return letterPath_.empty() ? 0 : static_cast<uint64_t>(letterPath_.back().letterIndex) + 1;
}

// Returns true only when an entry was added. A repeated letter, a letter without a key and a
// letter on the last entry's key add none. In the last case a letter that is not punctuation makes
// an optional entry required, since the word now needs that key.
bool TraceDecoder::appendLetter(const char16_t* text, uint64_t next, TraceLexicon* dictionary) {
  if (next > 0 && text[next] == text[next - 1]) return false;
  uint8_t punctuation = 0;
  const KeyRect* key = keyOfLetter(text[next], dictionary, &punctuation);
  if (key == nullptr) return false;
  if (!letterPath_.empty() && letterPath_.back().key == key) {
    if (letterPath_.back().optional != 0 && punctuation == 0) letterPath_.back().optional = 0;
    return false;
  }
  KeyPathEntry entry{key, static_cast<int32_t>(next), 0, 0, 0, punctuation, 0, kDtwBorder};
  if (!letterPath_.empty()) {
    const KeyPathEntry& previous = letterPath_.back();
    // fullLength follows the path through every entry, coreLength leaves out the optional ones.
    // For d, an apostrophe 80 away, and t 50 from the apostrophe and 60 from d, the t entry has a
    // full length of 130 and a core length of 60.
    entry.fullLength = previous.fullLength + geometry_->pairInfo(previous.key, key)->distance;
    entry.coreLength = previous.coreLength;
    if (punctuation == 0) {
      for (size_t k = letterPath_.size(); k-- > 0;) {
        if (letterPath_[k].optional == 0) {
          entry.coreLength =
              letterPath_[k].coreLength + geometry_->pairInfo(letterPath_[k].key, key)->distance;
          break;
        }
      }
    }
  }
  letterPath_.push_back(entry);
  return true;
}

// Extends the reused prefix letter by letter and gives up once the core length passes the upper
// bound, as further letters cannot shorten it. The unfinished path left behind is still right for
// its letters, so the next word can reuse it.
EngineResult TraceDecoder::buildWordPath(const char16_t* text, uint64_t length,
                                         TraceLexicon* dictionary, bool* accepted) {
  *accepted = false;
  const float low = shape_.wholeLowerBound();
  const float high = wholeUpperBound();
  for (uint64_t next = reusePathPrefix(text, length, dictionary); next < length; ++next) {
    if (appendLetter(text, next, dictionary) && letterPath_.back().coreLength > high) {
      return kResultSuccess;
    }
  }
  if (letterPath_.empty()) return kResultSuccess;
  // The lower bound takes the full length and the upper the core length, so optional punctuation
  // can help a word into the window but cannot push it out: with a window of 300 to 500, a full
  // length of 520 and a core length of 480 pass.
  if (letterPath_.back().fullLength >= low && letterPath_.back().coreLength <= high) {
    *accepted = true;
    // A copy, because scoring may erase entries from scoredPath_ while letterPath_ must stay whole
    // for the next word.
    scoredPath_ = letterPath_;
  }
  return kResultSuccess;
}

// Builds a path with no length window, for a start or prefix matched against part of the trace.
// Clearing currentWord_ also makes align find no letters shared with the word before, so it fills
// the matrix from row 1, and again for the word after this one.
EngineResult TraceDecoder::buildShortPath(const char16_t* text, uint64_t length,
                                          TraceLexicon* dictionary) {
  for (uint64_t next = reusePathPrefix(text, length, dictionary); next < length; ++next) {
    appendLetter(text, next, dictionary);
  }
  scoredPath_ = letterPath_;
  letterPath_.clear();
  currentWord_.clear();
  return kResultSuccess;
}

bool TraceDecoder::startFits(const KeyPathEntry& first) const {
  const auto& runs = shape_.keyRuns();
  int32_t relation = geometry_->keyRelation(first.key, runs[0].key);
  if (relation != kKeyRelationSamePosition && shape_.briefFirstKey() && runs.size() >= 2) {
    relation = geometry_->keyRelation(first.key, runs[1].key);
  }
  return relation == kKeyRelationSamePosition;
}

// Finds where the word may be broken: entries on the trace's last key whose length fits the
// partial window. On return, matched means the word is worth scoring, complete that its whole path
// is, and partial that its breaks are. If the start does not fit, only a word that ends where the
// trace ends goes on. An early return means no match.
EngineResult TraceDecoder::buildWordPathWithBreaks(const char16_t* text, uint64_t length,
                                                   TraceLexicon* dictionary, bool* matched,
                                                   bool* complete, bool* partial,
                                                   std::vector<int32_t>* breakPoints) {
  *matched = *complete = *partial = false;
  pathConsumedAll_ = false;
  breakPoints->clear();
  const bool ends = endsWhereTraceEnds(text, length);
  const float wholeHigh = wholeUpperBound();
  const float high = ends ? wholeHigh : shape_.partialUpperBound();
  const float partLow = shape_.partialLowerBound();
  const float partHigh = shape_.partialUpperBound();
  const KeyRect* lastRunKey = shape_.keyRuns().back().key;
  bool startOk = false;

  uint64_t next = reusePathPrefix(text, length, dictionary);
  // Entries kept from the previous word carry their break flags along, so their breaks are listed
  // again without repeating the test.
  for (size_t k = 0; k < letterPath_.size(); ++k) {
    if (letterPath_[k].breakFlag != 0) breakPoints->push_back(static_cast<int32_t>(k));
  }
  if (!letterPath_.empty()) {
    startOk = startFits(letterPath_[0]);
    if (!startOk && !ends) return kResultSuccess;
  }
  bool stopped = false;
  for (; next < length; ++next) {
    const bool wasEmpty = letterPath_.empty();
    if (!appendLetter(text, next, dictionary)) continue;
    KeyPathEntry& entry = letterPath_.back();
    if (wasEmpty) {
      startOk = startFits(entry);
      if (!startOk && !ends) return kResultSuccess;
    }
    if (entry.fullLength >= partLow && entry.coreLength <= partHigh && entry.key == lastRunKey) {
      entry.breakFlag = 1;
      if (startOk) breakPoints->push_back(static_cast<int32_t>(letterPath_.size() - 1));
    }
    if (entry.coreLength > high) {
      stopped = true;
      break;
    }
  }
  if (letterPath_.empty()) return kResultSuccess;
  pathConsumedAll_ = !stopped;
  const KeyPathEntry& last = letterPath_.back();
  const bool fitsWhole = pathConsumedAll_ && last.fullLength >= shape_.wholeLowerBound() &&
                         last.coreLength <= wholeHigh && ends;
  if (startOk) {
    if (!breakPoints->empty()) {
      *matched = true;
      // A single break on the very last entry makes the broken path the whole word, so it is
      // complete and not partial. With six entries and breaks at 3 and 5 the word is partial, and
      // fitsWhole below may make it complete as well.
      if (pathConsumedAll_ && breakPoints->size() == 1 &&
          breakPoints->back() == static_cast<int32_t>(letterPath_.size() - 1)) {
        *complete = true;
      } else {
        *partial = true;
      }
    } else if (fitsWhole) {
      *matched = *complete = true;
    }
  }
  if (fitsWhole) *matched = *complete = true;
  return kResultSuccess;
}

// Scores a complete path for pass 0, then leaves the breaks to storeBreakMatches. The score is
// cached in the last entry, where a break of this word, or of a later word that keeps the entry,
// can find it.
EngineResult TraceDecoder::evaluateWithBreaks(WordId id, const char16_t* text,
                                              TraceLexicon* dictionary, uint32_t phraseFlag,
                                              int32_t trieIndex, WordId prefixId) {
  const uint64_t length = textLength(text);
  bool matched = false, complete = false, partial = false;
  EngineResult result = buildWordPathWithBreaks(text, length, dictionary, &matched, &complete,
                                                &partial, &breakPoints_);
  if (result != kResultSuccess || !matched) return result;
  bool completeStored = false;
  if (complete && !letterPath_.empty()) {
    scoredPath_ = letterPath_;
    float score = 0;
    result = scoreWord(&score, dictionary, 0, nullptr);
    if (result != kResultSuccess) return result;
    letterPath_.back().cached = 1;
    letterPath_.back().cachedScore = score;
    // Success from storeMatch is not taken to mean that a match was added, so the size of the pass
    // is compared.
    const size_t before = passes_[0].size();
    result = storeMatch(0, id, prefixId, phraseFlag, trieIndex, score,
                        letterPath_.back().coreLength, text);
    if (result != kResultSuccess) return result;
    completeStored = passes_[0].size() > before;
  }
  if (partial) {
    return storeBreakMatches(id, text, dictionary, phraseFlag, trieIndex, prefixId, completeStored);
  }
  return kResultSuccess;
}

// Goes from the longest part to the shortest, scoring the path up to each break unless that score
// is cached. A break on the final entry of a fully read word counts as the whole word and goes to
// pass 0, unless it is already stored; the others go to pass 1.
EngineResult TraceDecoder::storeBreakMatches(WordId id, const char16_t* text,
                                             TraceLexicon* dictionary, uint32_t phraseFlag,
                                             int32_t trieIndex, WordId prefixId,
                                             bool completeStored) {
  const int32_t lastEntry = static_cast<int32_t>(letterPath_.size()) - 1;
  for (size_t n = breakPoints_.size(); n-- > 0;) {
    const int32_t b = breakPoints_[n];
    if (b < 0 || b > lastEntry) continue;
    float score = 0;
    if (letterPath_[b].cached != 0) {
      score = letterPath_[b].cachedScore;
    } else {
      scoredPath_.assign(letterPath_.begin(), letterPath_.begin() + b + 1);
      if (scoredPath_.empty()) continue;
      const EngineResult result = scoreWord(&score, dictionary, 0, nullptr);
      if (result != kResultSuccess) return result;
      letterPath_[b].cached = 1;
      letterPath_[b].cachedScore = score;
    }
    // Without firstTwoThenRest_ the loop only fills the score caches.
    if (firstTwoThenRest_ == 0) continue;
    const float length = letterPath_[b].coreLength;
    EngineResult result = kResultSuccess;
    if (pathConsumedAll_ && b == lastEntry) {
      if (!completeStored) {
        result = storeMatch(0, id, prefixId, phraseFlag, trieIndex, score, length, text);
      }
    } else {
      result = storeMatch(1, id, prefixId, phraseFlag, trieIndex, score, length, text);
      // When a single optional entry follows the break, the part is the word without its closing
      // punctuation, so it is stored as a whole word too.
      if (result == kResultSuccess && pathConsumedAll_ && letterPath_[lastEntry].optional != 0 &&
          letterPath_.size() > 2 && b == lastEntry - 1 && !completeStored) {
        result = storeMatch(0, id, prefixId, phraseFlag, trieIndex, score, length, text);
      }
    }
    if (result != kResultSuccess) return result;
  }
  return kResultSuccess;
}

// Tries words written joined to a shortened prefix. The prefix with its mark must be a dictionary
// word, and the prefix alone must start near the first run and closely match the beginning of the
// trace. If no elision data can be had for the language, the search still succeeds.
EngineResult TraceDecoder::evaluateElidedPrefixWords() {
  if (locales_ == nullptr || dictionary_ == nullptr) return kResultSuccess;
  std::vector<std::u16string> prefixes;
  std::u16string marks;
  if (locales_->elisionPrefixes(dictionary_->languageCode(), &prefixes, &marks) != kResultSuccess) {
    return kResultSuccess;
  }
  const bool cjk = dictionary_->isCjk();
  const KeyRect* firstRun = shape_.keyRuns()[0].key;
  for (const std::u16string& prefix : prefixes) {
    for (const char16_t mark : marks) {
      const std::u16string elided = prefix + mark;
      WordId prefixId = 0;
      if (dictionary_->findWord(elided.c_str(), &prefixId) != kResultSuccess) continue;
      EngineResult result = buildShortPath(prefix.data(), prefix.size(), dictionary_);
      if (result != kResultSuccess) return result;
      if (scoredPath_.empty() || weightBetween(scoredPath_[0].key, firstRun) < kSameRowWeight) {
        continue;
      }
      float prefixScore = 0;
      int32_t column = -1;
      result = scoreWord(&prefixScore, dictionary_, 1, &column);
      if (result != kResultSuccess) return result;
      if (!(prefixScore <= kPrefixScore)) continue;
      result = buildShortPath(elided.data(), elided.size(), dictionary_);
      if (result != kResultSuccess) return result;
      float elidedScore = kDtwBorder;
      result = align(&elidedScore, 1, &column);
      if (result != kResultSuccess) return result;
      // The mark stays in the joined word when the path with it fits the trace at least as well as
      // the prefix alone. Otherwise the word is matched as if written without the mark, though
      // prefixId still names the marked prefix.
      const std::u16string written = elidedScore <= prefixScore ? elided : prefix;
      // Failures of these evaluations end only the word they were for.
      evaluateAfterPrefix(written, prefixId, cjk);
    }
  }
  return kResultSuccess;
}

// Takes the following words from three sources: user words the predictor offers, single elision
// characters, and words whose two-letter start begins with one. The path is built from the joined
// text, while id names only the following word.
void TraceDecoder::evaluateAfterPrefix(const std::u16string& written, WordId prefixId, bool cjk) {
  char16_t text[256];
  std::u16string joined;
  const auto evaluateJoined = [&](WordId id, const char16_t* word) {
    joined = written;
    joined.append(word);
    if (joined.size() > 254) return;
    evaluateWord(id, joined.c_str(), dictionary_, 0, -1, prefixId);
  };
  if (!cjk) {
    const std::vector<TraceWordRange> none;
    uint16_t count = 0;
    if (predictor_->predictFollowingWords(prefixId, 0, none, nullptr, 0, kPredictionCapacity,
                                          &count, predictions_, true) == kResultSuccess) {
      predictionCount_ = std::min<uint16_t>(count, kPredictionLimit);
      for (uint16_t n = 0; n < predictionCount_; ++n) {
        const WordId id = predictions_[n].wordId;
        // Only ids with 0xFF in the top byte are read from the user dictionary; other predictions
        // are passed over.
        if ((id >> 24) != 0xFF) continue;
        uint8_t attribute = 0;
        if (userDictionary_->getWord(id, text, &attribute) != kResultSuccess) continue;
        text[254] = 0;
        evaluateJoined(id, text);
      }
    }
  }
  const char16_t* starts = nullptr;
  const uint64_t startCount = dictionary_->elisionCharacters(&starts);
  for (uint64_t n = 0; n < startCount && starts != nullptr; ++n) {
    const char16_t letter[2] = {starts[n], 0};
    WordId id = 0;
    if (dictionary_->findWord(letter, &id) == kResultSuccess) evaluateJoined(id, letter);
  }
  if (!dictionary_->hasWordStartIndex()) return;
  const uint64_t count = dictionary_->wordStartCount(2);
  for (uint64_t e = 0; e < count; ++e) {
    const TraceWordStart start = dictionary_->wordStart(2, e);
    if (!dictionary_->isElisionCharacter(start.letters[0])) continue;
    joined = written;
    joined.append(start.letters, 2);
    // The prefix and two more letters must match the trace in mode 1 before the words behind that
    // start are read, which saves building each of them for a start that cannot fit.
    if (buildShortPath(joined.data(), joined.size(), dictionary_) != kResultSuccess) continue;
    float score = 0;
    int32_t column = -1;
    if (scoreWord(&score, dictionary_, 1, &column) != kResultSuccess) continue;
    if (!(score <= kElidedStartScore)) continue;
    for (uint64_t id = start.first; id <= start.last; ++id) {
      uint8_t attribute = 0;
      if (dictionary_->getWord(static_cast<WordId>(id), text, &attribute) != kResultSuccess) {
        continue;
      }
      text[254] = 0;
      evaluateJoined(static_cast<WordId>(id), text);
    }
  }
}

// One key gives no path to align, so words starting with its letters are gathered as they are,
// from the user dictionary into userCandidates_ and from the main one into the current ranges.
// Nothing is scored here.
EngineResult TraceDecoder::collectSingleKeyCompletions() {
  const KeyRect* key = shape_.keyRuns()[0].key;
  const bool cjk = dictionary_->isCjk();
  for (uint64_t i = 0; i < key->characterCount; ++i) {
    char16_t lower = 0;
    EngineResult result = lowerCased(key->characters[i], dictionary_, &lower);
    if (result != kResultSuccess) return result;
    result = userDictionary_->findWordsByPrefix(&lower, 1, &userCandidates_, cjk);
    if (failed(result)) return result;
    result = dictionary_->findCompletions(&lower, 1, &currentRanges());
    if (failed(result)) return result;
  }
  return kResultSuccess;
}
