// The prediction core's answers to the sentence lattice: the phrase readings of a start position
// and the reading scorer, which runs the Chinese candidate builder on a sentence reading and takes
// the score the context ranking gives its best candidate.
//
// The phrase readings of a start position are the converter's key for the whole rest of the input
// (a one-key rest: each code of its key, digits and case twins skipped), and in Zhuyin sentence
// input a rest that ends in a tone mark is the one reading of its position.
#include <algorithm>
#include <cstring>
#include <memory>

#include "UnicodeCase.h"
#include "engine/cjk/CjkBridge.h"
#include "engine/cjk/CjkTypes.h"
#include "engine/cjk/SentenceWords.h"
#include "engine/core/PredictionCore.h"

namespace {

constexpr char16_t kSeparator = u'\'';

bool isToneMark(char16_t c) { return c == 0x02CA || c == 0x02C7 || c == 0x02CB || c == 0x02D9; }

bool sameIgnoringCase(char16_t a, char16_t b) {
  return unicodeToLowerChar(a) == unicodeToLowerChar(b);
}

class CoreSentenceWords final : public SentenceWordSource {
 public:
  EngineResult findWords(PredictionCore& core, InputRecord* work, uint64_t maximum,
                         SentenceMatchArray* matches, uint8_t first) override;
  EngineResult scoreReading(PredictionCore& core, const char16_t* reading, uint64_t length,
                            uint8_t languageId, const SegmentArray* segments, uint8_t keep,
                            ReadingScore* out) override;
  const uint8_t* phraseAttributes(PredictionCore& core, const SentencePhraseMatch& m) override {
    CjkBridge* bridge = core.cjkBridge();
    if (bridge == nullptr) return nullptr;
    return bridge->phraseAttributes(static_cast<int64_t>(m.id), m.userFlag != 0 ? 1 : 0,
                                    m.trieIndex);
  }
};

EngineResult CoreSentenceWords::findWords(PredictionCore& core, InputRecord* work, uint64_t maximum,
                                          SentenceMatchArray* matches, uint8_t first) {
  CjkBridge* bridge = core.cjkBridge();
  if (work == nullptr || work->keyCount == 0 || bridge == nullptr || matches == nullptr)
    return kResultMissingObject;
  const uint64_t n = std::min<uint64_t>(work->keyCount, kInputBufferUnits - 1);
  const uint64_t s = work->prefixLength < n ? work->prefixLength : 0;
  const char16_t* rest = work->keyBuffer + s;
  const uint64_t length = n - s;
  matches->clear();

  if (core.currentInputType() == kInputTypeZhuyinSentence && isToneMark(rest[length - 1])) {
    ReadingScore score;
    scoreReading(core, rest, length, bridge->languageId(), nullptr, first, &score);
    matches->append(rest, length, score.score, kNoPhraseKey);
    matches->match[0].hasEntry = static_cast<uint8_t>(score.phraseMode);
    matches->match[0].userFlag = score.candidateFlag;
    return kResultSuccess;
  }
  if (length == 1) {
    const KeyMapIndexEntry* entry =
        s < work->keyAlternatives.size() ? work->keyAlternatives[s] : nullptr;
    const char16_t typed[1] = {rest[0]};
    const char16_t* codes =
        entry != nullptr && entry->key != nullptr && entry->key->codes != nullptr
            ? entry->key->codes
            : typed;
    const uint64_t count = codes == typed ? 1 : entry->key->codeCount;
    for (uint64_t i = 0; i < count && static_cast<uint64_t>(matches->count) < maximum; ++i) {
      const char16_t code = codes[i];
      if (code >= u'0' && code <= u'9') continue;
      uint8_t flag = 0;
      uint64_t id = kNoPhraseKey;
      int32_t trie = -1;
      bridge->lookupPhrase(&code, 1, &flag, &id, &trie);
      if (id == kNoPhraseKey || id == UINT64_MAX) continue;
      bool twin = false;
      for (int32_t k = 0; k < matches->count && !twin; ++k)
        twin = sameIgnoringCase(matches->match[k].text[0], code);
      if (!twin) matches->append(&code, 1, 0.0, kNoPhraseKey);
    }
    return kResultSuccess;
  }
  uint8_t flag = 0;
  uint64_t id = kNoPhraseKey;
  int32_t trie = -1;
  if (bridge->lookupPhrase(rest, length, &flag, &id, &trie) != 1) return kResultSuccess;
  ReadingScore score;
  scoreReading(core, rest, length, bridge->languageId(), nullptr, first, &score);
  if (matches->append(rest, length, score.score, id)) {
    SentencePhraseMatch& m = matches->match[matches->count - 1];
    m.trieIndex = trie;
    m.hasEntry = 1;
  }
  return kResultSuccess;
}

EngineResult CoreSentenceWords::scoreReading(PredictionCore& core, const char16_t* reading,
                                             uint64_t length, uint8_t languageId,
                                             const SegmentArray* segments, uint8_t keep,
                                             ReadingScore* out) {
  if (reading == nullptr || out == nullptr) return kResultMissingObject;
  *out = ReadingScore();
  CjkBridge* bridge = core.cjkBridge();
  if (bridge == nullptr) return kResultMissingObject;
  length = std::min<uint64_t>(length, kInputBufferUnits - 1);
  auto work = std::make_unique<InputRecord>();
  std::copy_n(reading, length, work->keyBuffer);
  work->keyCount = work->keyCursor = length;
  if (!work->keyText.assign(reading, length)) return kResultOutOfMemory;
  uint8_t segmented = 0;
  bool partialInside = false;
  uint8_t exact = 0;
  auto isInitial = [&](const char16_t* text, uint64_t n) {
    if (n != 2) return false;
    const char16_t pair[3] = {text[0], text[1], 0};
    int32_t flag = 0;
    return bridge->isTwoLetterInitial(pair, &flag) == kResultSuccess && flag == 1;
  };
  SegmentArray& own = work->segments;
  if (segments == nullptr || segments->segmentCount == 0) {
    if (!own.segment[0].text.assign(reading, length)) return kResultOutOfMemory;
    own.segment[0].flag = length == 1 || isInitial(reading, length) ? 0 : 1;
    own.index[0] = length;
    own.segmentCount = own.secondCount = 1;
    exact = own.segment[0].flag;
  } else {
    const uint64_t count = std::min<uint64_t>(segments->segmentCount, kSegmentCapacity);
    for (uint64_t k = 0; k < count; ++k) {
      const WideString& text = segments->segment[k].text;
      if (!own.segment[k].text.assign(text.data() != nullptr ? text.data() : u"", text.length()))
        return kResultOutOfMemory;
      own.index[k] = segments->index[k];
      own.segment[k].flag = text.length() == 1 || isInitial(text.data(), text.length()) ? 0 : 1;
      if (own.segment[k].flag == 0 && k + 1 < count) segmented = 1, partialInside = true;
    }
    own.segmentCount = own.secondCount = count;
    exact = own.segment[count - 1].flag;
  }
  if (reading[length - 1] == kSeparator && own.segmentCount < kSegmentCapacity) ++own.segmentCount;
  const bool separated =
      bridge->arrayContains(reinterpret_cast<const uint16_t*>(reading), length, kSeparator);
  if (separated) segmented = 1;

  WordCandidateList completions;
  WordCandidateList exacts;
  uint8_t phraseFlag = 0;
  uint8_t extraFlag = 0;
  int32_t more = 0;
  const EngineResult built =
      bridge->buildChineseCandidates(work.get(), &completions, &exacts, &phraseFlag, 0, &segmented,
                                     languageId, exact, &extraFlag, &more, 1);
  out->moreFlag = more;
  if (built != kResultSuccess) return built;
  out->kind = partialInside || separated ? kLatticeSeparated
              : !exacts.empty()          ? kLatticeWhole
                                         : kLatticePartial;
  (void)keep;
  WordCandidateList& best = !exacts.empty() ? exacts : completions;
  if (best.empty()) return kResultSuccess;
  EngineResult ranked = kResultSuccess;
  if (phraseFlag == 0) {
    ranked = core.scoreCandidatesWithContext(0, nullptr, &best, languageId);
    if (ranked == kResultSuccess) {
      std::stable_sort(
          best.begin(), best.end(), [](const WordCandidate& a, const WordCandidate& b) {
            return a.score != b.score ? a.score > b.score : a.secondaryScore > b.secondaryScore;
          });
    }
    out->score = best[0].secondaryScore;
  } else {
    out->phraseMode = 1;
    ranked = core.rankCandidatesByContextPairs(0, nullptr, &best, languageId);
    out->score = best[0].score;
  }
  out->candidateFlag = best[0].readingBacked != 0 ? 1 : 0;
  return ranked;
}

}  // namespace

void SentenceMatchArray::clear() {
  std::memset(match, 0, sizeof match);
  for (SentencePhraseMatch& m : match) m.id = kNoPhraseKey;
  count = 0;
}

bool SentenceMatchArray::append(const char16_t* text, uint64_t length, double score, uint64_t id) {
  if (count < 0 || static_cast<size_t>(count) >= kSentenceMatchRoom) return false;
  SentencePhraseMatch& m = match[count++];
  std::memset(&m, 0, sizeof m);
  const uint64_t n = std::min<uint64_t>(length, kSentenceMatchTextUnits - 1);
  std::copy_n(text, n, m.text);
  m.length = length;
  m.score = score;
  m.id = id;
  return true;
}

SentenceWordSource& coreSentenceWordSource() {
  static CoreSentenceWords source;
  return source;
}
