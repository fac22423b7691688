// The first candidate of a phrase-by-phrase Chinese conversion: the first phrase of the best
// segmentation of the whole reading, so that 是 + 學生 comes before 視學 + 生 although 視學 is
// the longer phrase at the start.
//
// Every window of at most five segments is converted as a reading of its own and its best
// phrase of one character per segment kept with its context score. Those scores are logarithmic
// (100 x ln of a count, the caches' scale), so a path scores the sum of its phrases' scores less a
// fixed cost per phrase, the logarithm of the counts' whole: a word model in which each phrase
// stands for its share of running text. The best path reaching furthest wins.
#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "engine/candidates/CandidateText.h"
#include "engine/cjk/CjkBridge.h"
#include "engine/context/ContextCache.h"
#include "engine/core/PredictionCore.h"
#include "engine/dictionary/DictionaryManager.h"
#include "input/SuggestionEntry.h"

namespace {

constexpr uint64_t kLongestWindow = 5;
// The cost of one more phrase in a path, on the same scale: about the logarithm of the counts'
// whole, set on the development set of the evaluation.
constexpr double kPhraseCost = 2000.0;
// What the count of a phrase's first character after the path's last one (the pair caches' scale)
// adds to the path, set on the same development set.
constexpr double kPairWeight = 0.5;

struct KeySpan {
  uint64_t begin = 0;
  uint64_t end = 0;
};

// Where each segment lies in the keys: segments follow one another, an apostrophe between two
// belongs to neither. False when the segments do not fit the keys.
bool segmentSpans(const InputRecord& input, uint64_t n, std::vector<KeySpan>* spans) {
  const uint64_t length = input.keyText.length();
  const char16_t* keys = input.keyText.data();
  uint64_t p = 0;
  for (uint64_t k = 0; k < n; ++k) {
    const uint64_t size = input.segments.segment[k].text.length();
    if (keys == nullptr || size == 0 || p + size > length) return false;
    spans->push_back({p, p + size});
    p += size;
    if (p < length && keys[p] == kSyllableSeparator) ++p;
  }
  return true;
}

bool holdsPhrase(const WideString& text, const std::u16string& phrase) {
  return text.length() == phrase.size() &&
         std::equal(phrase.begin(), phrase.end(), text.data() != nullptr ? text.data() : u"");
}

}  // namespace

EngineResult PredictionCore::bestWindowPhrase(const InputRecord& input, uint64_t keysBegin,
                                              uint64_t keysEnd, uint64_t start, uint64_t end,
                                              uint8_t dictionaryId, WindowPhrase* phrase) {
  ConversionCandidateState& state = conversion_;
  if (!makeWorkRecord(&state.windowRecord)) return kResultOutOfMemory;
  InputRecord& window = *state.windowRecord;
  window.reset();
  for (uint64_t i = start; i < end; ++i) {
    const Segment& segment = input.segments.segment[i];
    Segment& copy = window.segments.segment[i - start];
    if (!copy.text.assign(segment.text.data(), segment.text.length())) return kResultOutOfMemory;
    copy.flag = segment.flag;
    copy.value = segment.value;
    window.segments.index[i - start] = segment.text.length();
  }
  window.segments.segmentCount = window.segments.secondCount = end - start;
  const char16_t* keys = input.keyText.data() + keysBegin;
  const uint64_t length = keysEnd - keysBegin;
  std::copy_n(keys, length, window.keyBuffer);
  if (!window.keyText.assign(keys, length)) return kResultOutOfMemory;
  window.keyCount = window.keyCursor = length;

  WordCandidateList lists[2];
  uint8_t first = 0;
  uint8_t second = 0;
  uint8_t third = 0;
  int32_t more = 0;
  const EngineResult converted = cjkBridge_->buildChineseCandidates(
      &window, &lists[1], &lists[0], &first, 1, &second, dictionaryId, 0, &third, &more, 0);
  if (converted != kResultSuccess) return converted;
  const uint64_t size = end - start;
  // A window that ends at a separator ends with a syllable the user gave the first tone: its
  // character must stand under that syllable as typed, though the window converted alone takes
  // the syllable in any tone, or as the start of a longer one.
  const bool firstTone =
      keysEnd < input.keyText.length() && input.keyText.data()[keysEnd] == kSyllableSeparator;
  const Segment& lastSegment = input.segments.segment[end - 1];
  const auto readsAsTyped = [&](const WordCandidate& c) {
    return !firstTone ||
           cjkBridge_->readsCharacter(lastSegment.text.data(), lastSegment.text.length(),
                                      static_cast<uint16_t>(wordIdIndex(c.unitIds[size - 1])));
  };
  const WordCandidate* best = nullptr;
  for (WordCandidateList& list : lists) {
    const EngineResult scored = scoreCandidates(&list, dictionaryId);
    if (scored != kResultSuccess) return scored;
    for (const WordCandidate& c : list) {
      if (c.unitCount == size && (best == nullptr || c.score > best->score) && readsAsTyped(c))
        best = &c;
    }
  }
  if (best == nullptr) return kResultNotFound;
  phrase->score = best->score;
  phrase->text.clear();
  const uint8_t units = std::min<uint8_t>(best->unitCount, kWordCandidateUnits);
  for (uint8_t m = 0; m < units; ++m) {
    char16_t text[kWordTextUnits] = {};
    uint8_t attribute = 0;
    getWordText(makeWordId(wordIdIndex(best->unitIds[m]), dictionaryId), text, &attribute);
    phrase->text.push_back(text[0]);
  }
  phrase->first = makeWordId(wordIdIndex(best->unitIds[0]), dictionaryId);
  phrase->last = makeWordId(wordIdIndex(best->unitIds[units - 1]), dictionaryId);
  return kResultSuccess;
}

EngineResult PredictionCore::bestFirstPhrase(const InputRecord& input, uint8_t dictionaryId,
                                             std::u16string* phrase) {
  const uint64_t n = std::min<uint64_t>(input.segments.segmentCount, kChinesePhraseSlotCount);
  std::vector<KeySpan> spans;
  if (n < 2 || cjkBridge_ == nullptr || !segmentSpans(input, n, &spans)) return kResultNotFound;
  struct Reach {
    bool reached = false;
    double score = 0;
    std::u16string first;
    WordId last = 0;  // the last character of the path
  };
  std::vector<Reach> reach(n + 1);
  reach[0].reached = true;
  ContextCache* pairs =
      dictionaryManager() != nullptr ? dictionaryManager()->findPairCache(dictionaryId) : nullptr;
  if (pairs != nullptr && !pairs->isLoaded()) pairs = nullptr;
  for (uint64_t end = 1; end <= n; ++end) {
    for (uint64_t start = end > kLongestWindow ? end - kLongestWindow : 0; start < end; ++start) {
      if (!reach[start].reached) continue;
      WindowPhrase phrase;
      const EngineResult found = bestWindowPhrase(input, spans[start].begin, spans[end - 1].end,
                                                  start, end, dictionaryId, &phrase);
      if (found == kResultNotFound) continue;
      if (found != kResultSuccess) return found;
      double total = reach[start].score + phrase.score - kPhraseCost;
      uint16_t pair = 0;
      if (start > 0 && pairs != nullptr &&
          pairs->pairCount(reach[start].last, phrase.first, &pair) == kResultSuccess) {
        total += kPairWeight * pair;
      }
      Reach& here = reach[end];
      if (!here.reached || total > here.score) {
        here.reached = true;
        here.score = total;
        here.first = start == 0 ? phrase.text : reach[start].first;
        here.last = phrase.last;
      }
    }
  }
  for (uint64_t end = n; end > 0; --end) {
    if (!reach[end].reached) continue;
    *phrase = reach[end].first;
    return kResultSuccess;
  }
  return kResultNotFound;
}

EngineResult PredictionCore::putBestFirstPhraseFirst(const InputRecord& input, uint8_t dictionaryId,
                                                     SuggestionEntryList* output, size_t first) {
  std::u16string phrase;
  const EngineResult found = bestFirstPhrase(input, dictionaryId, &phrase);
  if (found != kResultSuccess) return found;
  const auto entries = output->begin() + static_cast<ptrdiff_t>(first);
  const auto entry = std::find_if(entries, output->end(), [&](const SuggestionEntry* e) {
    return e != nullptr && holdsPhrase(e->text, phrase);
  });
  if (entry == output->end()) return kResultNotFound;
  std::rotate(entries, entry, entry + 1);
  // The recorded page replays in the order delivered.
  if (!sources_.candidatePages.empty()) {
    std::vector<CandidateWithText>& page = sources_.candidatePages[0];
    const auto recorded = std::find_if(page.begin(), page.end(), [&](const CandidateWithText& c) {
      return holdsPhrase(c.text, phrase);
    });
    if (recorded != page.end()) std::rotate(page.begin(), recorded, recorded + 1);
  }
  return kResultSuccess;
}
