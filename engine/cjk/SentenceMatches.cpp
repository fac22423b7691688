// The sentence converter's answers to the lattice: the phrase readings of a start position
// and their scores.
//
// The readings of a start position come from the dictionaries' key-sequence lookup, which for the
// language's Chinese dictionary lists the phrase keys a mistyped key sequence may have meant; a
// one-key rest is each code of its key (digits and case twins skipped); in Zhuyin sentence input a
// rest that ends in a tone mark is the one reading of its position. A phrase that starts the
// sentence is scored by the reading scorer, which runs the Chinese converter on it and takes the
// score the context ranking gives its best candidate; any other phrase by usage counts alone: the
// word cache for one character, the pair cache for two, the converter's phrase counts for more.
// The same counts over the phrase entries of a text's own key, in the Chinese or the Japanese
// converter, are the usage score that the frequency class of a CJK word is read from.
#include <algorithm>
#include <cstring>
#include <memory>

#include "CharClass.h"
#include "EngineStatus.h"
#include "UnicodeCase.h"
#include "engine/cjk/CjkBridge.h"
#include "engine/cjk/CjkTypes.h"
#include "engine/cjk/SentenceConverter.h"
#include "engine/context/ContextCache.h"
#include "engine/dictionary/DictionaryInterface.h"
#include "engine/dictionary/DictionaryManager.h"
#include "input/KeyedToken.h"

namespace {

constexpr char16_t kSeparator = u'\'';
constexpr uint32_t kWordEntryFlag = 1;
static_assert(kSentenceMatchLists == kCjkLanguageCount);

bool isToneMark(char16_t c) { return c == 0x02CA || c == 0x02C7 || c == 0x02CB || c == 0x02D9; }

bool sameIgnoringCase(char16_t a, char16_t b) {
  return unicodeToLowerChar(a) == unicodeToLowerChar(b);
}

constexpr auto reported = reportedBy<kStatusModulePredictionCore>;

// "ch", "sh" and "zh" of Pinyin input: initials that are never a phrase of their own.
bool isTwoLetterInitial(CjkBridge& bridge, const char16_t* text, uint64_t n) {
  if (n != 2) return false;
  const char16_t pair[3] = {text[0], text[1], 0};
  int32_t flag = 0;
  return bridge.isTwoLetterInitial(pair, &flag) == kResultSuccess && flag == 1;
}

// A phrase key record of a word or key text (cut at 255 units).
TraceKeyRecord keyRecord(uint32_t id, uint32_t flags, uint32_t user, const char16_t* text,
                         uint64_t length, uint32_t trieIndex) {
  TraceKeyRecord r{};
  r.firstId = r.lastId = id;
  r.flags = flags;
  r.reserved = user;
  r.textLength = std::min<uint64_t>(length, std::size(r.text) - 1);
  std::copy_n(text, r.textLength, r.text);
  r.trieIndex = trieIndex;
  return r;
}

// The language's word and pair caches, both loaded; 18 otherwise.
EngineResult loadedCaches(DictionaryManager* manager, uint8_t languageId, ContextCache** words,
                          ContextCache** pairs) {
  if (manager == nullptr) return kResultMissingObject;
  *words = manager->findWordCache(languageId);
  *pairs = manager->findPairCache(languageId);
  if (*words == nullptr || *pairs == nullptr || !(*words)->isLoaded() || !(*pairs)->isLoaded()) {
    return kResultMissingObject;
  }
  return kResultSuccess;
}

// The highest usage count among the rows of a phrase entry of either converter (their cells are
// entry indexes of the language dictionary), each row counted as a phrase of its length.
template <typename Cell>
double highestRowUsage(SentenceConverter& converter, const PhraseEntry<Cell>& entry,
                       uint8_t languageId, ContextCache* words, ContextCache* pairs) {
  double best = 0.0;
  if (entry.codes == nullptr || entry.length == 0) return best;
  ContextCache* cache = entry.length == 1 ? words : pairs;
  for (uint16_t c = 0; c < entry.count; ++c) {
    const PhraseCells<Cell> row = entry.codes + size_t{c} * entry.length;
    // The caches count the first two words; a longer phrase is counted under its usage index.
    const uint32_t leading[2] = {row[0], entry.length > 1 ? row[1] : Cell{0}};
    const uint16_t usage =
        entry.usageIndexes != nullptr ? static_cast<uint16_t>(entry.usageIndexes[c]) : 0;
    double count = 0.0;
    converter.phraseUsageCount(entry.length, leading, languageId, &count, cache, usage);
    best = std::max(best, count);
  }
  return best;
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

EngineResult SentenceConverter::findWords(InputRecord* work, uint64_t maximum,
                                          SentenceMatchArray* matches, uint8_t first) {
  return findSentenceWords(work, maximum, matches, first);
}

EngineResult SentenceConverter::scoreReading(const char16_t* reading, uint64_t length,
                                             uint8_t languageId, const SegmentArray* segments,
                                             uint8_t keep, ReadingScore* out) {
  return scoreSentenceReading(reading, length, languageId, segments, keep, 0, out);
}

const uint8_t* SentenceConverter::phraseAttributes(const SentencePhraseMatch& m) {
  if (services_.bridge == nullptr) return nullptr;
  return services_.bridge->phraseAttributes(static_cast<int64_t>(m.id), m.userFlag != 0 ? 1 : 0,
                                            m.trieIndex);
}

namespace {

// The matches of a one-key rest: each code of the key (the typed unit without a key entry) that
// begins a phrase key, digits skipped and a code that differs from an earlier one only in case
// taken once; scored by usage counts when the match state asks for it.
EngineResult singleKeyWords(SentenceConverter& converter, SentenceMatchState& state,
                            CjkBridge& bridge, const InputRecord& input, uint64_t s,
                            uint64_t maximum, uint8_t first, SentenceMatchArray* matches) {
  const KeyMapIndexEntry* entry =
      s < input.keyAlternatives.size() ? input.keyAlternatives[s] : nullptr;
  const char16_t typed[1] = {input.keyBuffer[s]};
  const bool keyed = entry != nullptr && entry->key != nullptr && entry->key->codes != nullptr;
  const char16_t* codes = keyed ? entry->key->codes : typed;
  const uint64_t count = keyed ? entry->key->codeCount : 1;
  uint16_t& counter = state.counter;
  counter = 0;
  for (uint64_t i = 0; i < count && static_cast<uint64_t>(matches->count) < maximum; ++i) {
    const char16_t code = codes[i];
    if ((unicodeCharClass(code) & kCharClassDigit) != 0) continue;
    uint8_t flag = 0;
    uint64_t id = kNoPhraseKey;
    int32_t trie = -1;
    bridge.lookupPhrase(&code, 1, &flag, &id, &trie);
    if (id == kNoPhraseKey || id == UINT64_MAX) continue;
    bool twin = false;
    for (int32_t k = 0; k < matches->count && !twin; ++k) {
      twin = sameIgnoringCase(matches->match[k].text[0], code);
    }
    if (!twin && matches->append(&code, 1, 0.0, kNoPhraseKey)) ++counter;
  }
  if (state.scoreSingleKeys == 0) return kResultSuccess;
  for (int32_t k = 0; k < matches->count; ++k) {
    SentencePhraseMatch& m = matches->match[k];
    ReadingScore score;
    const EngineResult scored =
        converter.scoreSentenceWord(m.text, 1, bridge.languageId(), first, 0, &score);
    m.score = score.score;
    if (scored != kResultSuccess) return scored;
  }
  return kResultSuccess;
}

}  // namespace

EngineResult SentenceConverter::findSentenceWords(InputRecord* input, uint64_t maximum,
                                                  SentenceMatchArray* matches, uint8_t first) {
  CjkBridge* bridge = services_.bridge;
  if (services_.dictionaries == nullptr || input == nullptr || input->keyCount == 0 ||
      bridge == nullptr || matches == nullptr) {
    return reported(kResultMissingObject, __LINE__);
  }
  const uint64_t n = std::min<uint64_t>(input->keyCount, kInputBufferUnits - 1);
  const uint64_t s = input->prefixLength < n ? input->prefixLength : 0;
  const char16_t* rest = input->keyBuffer + s;
  const uint64_t length = n - s;
  const uint8_t languageId = bridge->languageId();
  matches->clear();

  if (services_.inputType == kInputTypeZhuyinSentence && isToneMark(rest[length - 1])) {
    // The rest is the one match only when it is a key of the tries (a light tone typed last
    // matches the key without it, as the conversion does). Any toned rest would otherwise match:
    // one that starts inside a syllable (ˇㄏㄠˇ) took the place of the true last syllable, since
    // the start found first ends the search. The match carries its key, so that its syllables are
    // its phrase's (你好 is ㄋㄧˇ and ㄏㄠˇ, not one syllable).
    const bool light = rest[length - 1] == kToneLight && length > 1;
    uint8_t phraseFlag = 0;
    uint64_t keyId = UINT64_MAX;
    int32_t trie = -1;
    if (bridge->lookupPhrase(rest, light ? length - 1 : length, &phraseFlag, &keyId, &trie) != 1)
      return kResultSuccess;
    ReadingScore score;
    scoreSentenceWord(rest, length, languageId, first, 0, &score);
    matches->append(rest, length, score.score, kNoPhraseKey);
    SentencePhraseMatch& match = matches->match[0];
    match.hasEntry = static_cast<uint8_t>(score.phraseMode);
    match.userFlag = score.candidateFlag;
    if (!light) {
      match.id = keyId;
      match.trieIndex = trie;
      match.hasEntry = 1;
    }
    return kResultSuccess;
  }
  const int index = cjkLanguageIndex(languageId);
  if (index < 0) return kResultMissingObject;
  std::vector<TraceKeyRecord>& list = state_.matches.lists[static_cast<size_t>(index)];
  list.clear();

  // The typed keys of the rest with their key entries (an entry not held yet is looked up when
  // the search asks for it).
  WideString text;
  ByteArray attributes;
  KeyRecordPtrVector keys(length, nullptr);
  for (uint64_t i = 0; i < length; ++i) {
    if (s + i < input->keyAlternatives.size()) keys[i] = input->keyAlternatives[s + i];
    const uint8_t attribute =
        s + i < input->keyAttributes.length() ? *input->keyAttributes.at(s + i) : 0;
    if (!attributes.append(attribute)) return kResultFalse;
  }
  KeyedToken token;
  if (!text.assign(rest, length) ||
      !token.assignTail(kTokenComposition, text, 0, attributes, 0, keys, 0)) {
    return kResultFalse;
  }

  EngineResult result = kResultSuccess;
  if (length > 1) {
    std::vector<uint32_t> words;
    result = services_.dictionaries->collectKeySequenceWords(&token, 0, state_.matches.lists.data(),
                                                             &words, languageId, length, first, 1);
    if (result != kResultSuccess && result != kResultOutOfMemory && list.empty()) {
      // Without key-prefix tables (or a Chinese dictionary of its own) the language corrects
      // nothing: the typed reading's own key is then its one phrase reading.
      uint8_t flag = 0;
      uint64_t id = kNoPhraseKey;
      int32_t trie = -1;
      if (bridge->lookupPhrase(rest, length, &flag, &id, &trie) == 1) {
        list.push_back(keyRecord(static_cast<uint32_t>(id), flag, 0, rest, length,
                                 static_cast<uint32_t>(trie)));
      }
      result = list.empty() ? kResultNotFound : kResultSuccess;
    }
    if (result == kResultSuccess) {
      for (uint32_t word : words) {
        char16_t wordText[255] = {};
        uint8_t attribute = 0;
        DictionaryBase* dictionary = services_.dictionaries->findDictionary(wordIdSlotByte(word));
        if (dictionary == nullptr ||
            dictionary->getWord(word, wordText, &attribute) != kResultSuccess) {
          continue;
        }
        uint64_t units = 0;
        while (units < std::size(wordText) && wordText[units] != 0) ++units;
        list.push_back(keyRecord(word, kWordEntryFlag, 1, wordText, units, 0));
      }
      result = collectSentenceWords(&list, maximum, &state_.matches.counter, matches, first);
    }
  } else {
    result = singleKeyWords(*this, state_.matches, *bridge, *input, s, maximum, first, matches);
  }
  state_.matches.counter = 0;
  return result;
}

EngineResult SentenceConverter::collectSentenceWords(std::vector<TraceKeyRecord>* list,
                                                     uint64_t maximum, uint16_t* count,
                                                     SentenceMatchArray* matches, uint8_t first) {
  CjkBridge* bridge = services_.bridge;
  if (list == nullptr || count == nullptr || matches == nullptr || bridge == nullptr) {
    return kResultMissingObject;
  }
  const bool pinyin = services_.inputType == kInputTypePinyinSentence;
  auto initial = [&](const TraceKeyRecord& r) {
    return pinyin && isTwoLetterInitial(*bridge, r.text, r.textLength);
  };
  if (first != 0) {
    const EngineResult scored = scoreFirstSentenceWords(list, first);
    if (scored != kResultSuccess) return scored;
  } else {
    const uint8_t languageId = bridge->languageId();
    if (languageId == 0) return kResultNotServed;
    for (TraceKeyRecord& r : *list) {
      if (initial(r)) continue;
      ReadingScore score;
      const EngineResult scored = scoreSentenceWord(r.text, r.textLength, languageId, 0, 1, &score);
      r.score = score.score;
      if (scored != kResultSuccess) return scored;
    }
  }
  std::stable_sort(list->begin(), list->end(), comparePhraseMatchItems);
  *count = 0;
  for (const TraceKeyRecord& r : *list) {
    if (*count >= maximum) break;
    ++*count;
    // A two-letter initial takes up its place among the allowed items without becoming one.
    if (initial(r) || !matches->append(r.text, r.textLength, r.score, r.firstId)) continue;
    SentencePhraseMatch& m = matches->match[matches->count - 1];
    m.hasEntry = r.flags != 0 ? 1 : 0;
    m.userFlag = 0;
    m.trieIndex = static_cast<int32_t>(r.trieIndex);
  }
  return kResultSuccess;
}

EngineResult SentenceConverter::scoreFirstSentenceWords(std::vector<TraceKeyRecord>* list,
                                                        uint8_t first) {
  CjkBridge* bridge = services_.bridge;
  if (list == nullptr || bridge == nullptr) return kResultMissingObject;
  const uint8_t languageId = bridge->languageId();
  for (TraceKeyRecord& r : *list) {
    std::unique_ptr<SegmentArray> segments;
    const uint8_t* syllables = r.trieIndex > 0
                                   ? bridge->phraseAttributes(r.firstId, r.reserved != 0 ? 1 : 0,
                                                              static_cast<int32_t>(r.trieIndex))
                                   : nullptr;
    if (syllables != nullptr) {
      segments = std::make_unique<SegmentArray>();
      uint64_t at = 0;
      for (uint64_t k = 0; syllables[k] != 0 && k < kSegmentCapacity; ++k) {
        // Slices never reach past the reading, whatever the entry's syllables say.
        const uint64_t units = std::min<uint64_t>(syllables[k], r.textLength - at);
        if (units == 0) break;
        if (!segments->segment[k].text.assign(r.text + at, units)) return kResultOutOfMemory;
        segments->index[k] = units;
        segments->segmentCount = segments->secondCount = k + 1;
        at += units;
      }
    }
    ReadingScore score;
    const EngineResult scored =
        scoreSentenceReading(r.text, r.textLength, languageId, segments.get(), first, 1, &score);
    r.score = score.score;
    if (scored != kResultSuccess && scored != kResultNotFound) return scored;
  }
  return kResultSuccess;
}

EngineResult SentenceConverter::scoreSentenceWord(const char16_t* reading, uint64_t length,
                                                  uint8_t languageId, uint8_t first, uint8_t exact,
                                                  ReadingScore* out) {
  if (reading == nullptr || out == nullptr) return kResultMissingObject;
  if (first != 0) {
    return scoreSentenceReading(reading, length, languageId, nullptr, first, 0, out);
  }
  *out = ReadingScore();
  CjkBridge* bridge = services_.bridge;
  if (bridge == nullptr) return kResultMissingObject;
  ContextCache* words = nullptr;
  ContextCache* pairs = nullptr;
  const EngineResult opened = loadedCaches(services_.dictionaries, languageId, &words, &pairs);
  if (opened != kResultSuccess) return opened;
  auto scoreEntry = [&](int64_t keyId, int32_t trieIndex) {
    PhraseTableEntry entry;
    const EngineResult fetched = bridge->phraseEntry(keyId, trieIndex, &entry);
    if (fetched != kResultSuccess) return fetched;
    out->score = std::max(out->score, highestRowUsage(*this, entry, languageId, words, pairs));
    return kResultSuccess;
  };
  if (exact != 0) {
    uint8_t flag = 0;
    uint64_t id = kNoPhraseKey;
    int32_t trie = -1;
    if (bridge->lookupPhrase(reading, length, &flag, &id, &trie) == 1) {
      return scoreEntry(static_cast<int64_t>(id), trie);
    }
    return kResultSuccess;
  }
  TrieKeyBatch keys;
  int32_t trie = -1;
  if (!bridge->prefixInTries(reading, length, &keys, &trie)) return kResultSuccess;
  for (uint64_t i = 0; i < keys.size(); ++i) {
    const EngineResult scored = scoreEntry(keys[i].id(), trie);
    if (scored != kResultSuccess) return scored;
  }
  return kResultSuccess;
}

EngineResult SentenceConverter::phraseUsageCount(uint32_t wordCount, const uint32_t* codes,
                                                 uint8_t languageId, double* score,
                                                 ContextCache* cache, uint16_t usageIndex) {
  *score = 0.0;
  if (codes == nullptr || wordCount == 0) return kResultSuccess;
  auto word = [&](uint32_t k) { return makeWordId(codes[k], languageId); };
  if (wordCount == 1) {
    uint32_t count = 0;
    if (cache != nullptr && cache->wordCount(word(0), &count) == kResultSuccess) *score = count;
  } else if (wordCount == 2) {
    uint16_t count = 0;
    if (cache != nullptr && cache->pairCount(word(0), word(1), &count) == kResultSuccess) {
      *score = count;
    }
  } else if (CjkBridge* bridge = services_.bridge) {
    uint16_t count = 0;
    if (bridge->phraseCount(usageIndex, &count, wordCount) == kResultSuccess) *score = count;
  }
  return kResultSuccess;
}

EngineResult SentenceConverter::scoreSentenceReading(const char16_t* reading, uint64_t length,
                                                     uint8_t languageId,
                                                     const SegmentArray* segments, uint8_t keep,
                                                     uint8_t force, ReadingScore* out) {
  if (reading == nullptr || out == nullptr || length == 0) return kResultMissingObject;
  *out = ReadingScore();
  CjkBridge* bridge = services_.bridge;
  if (bridge == nullptr) return kResultMissingObject;
  length = std::min<uint64_t>(length, kInputBufferUnits - 1);
  auto work = std::make_unique<InputRecord>();
  std::copy_n(reading, length, work->keyBuffer);
  work->keyCount = work->keyCursor = length;
  if (!work->keyText.assign(reading, length)) return kResultOutOfMemory;
  uint8_t segmented = 0;
  bool partialInside = false;
  uint8_t exact = 0;
  SegmentArray& own = work->segments;
  if (segments == nullptr || segments->segmentCount == 0) {
    if (!own.segment[0].text.assign(reading, length)) return kResultOutOfMemory;
    own.segment[0].flag = length == 1 || isTwoLetterInitial(*bridge, reading, length) ? 0 : 1;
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
      own.segment[k].flag =
          text.length() == 1 || isTwoLetterInitial(*bridge, text.data(), text.length()) ? 0 : 1;
      if (own.segment[k].flag == 0 && k + 1 < count) segmented = 1, partialInside = true;
    }
    own.segmentCount = own.secondCount = count;
    exact = own.segment[count - 1].flag;
  }
  if (force != 0) exact = 1;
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
  if (keep != 0 && more == 0) {
    SentenceMatchState& kept = state_.matches;
    for (const WordCandidate& c : exacts) {
      if (!kept.exact.append(c)) return kResultOutOfMemory;
    }
    for (const WordCandidate& c : completions) {
      if (!kept.completions.append(c)) return kResultOutOfMemory;
    }
    kept.resultFlags = static_cast<uint16_t>(
        (kept.resultFlags & ~(kCjkResultPhrase | kCjkResultExtra | kCjkResultSegmented |
                              kCjkResultWhole | kCjkResultSeparated | kCjkResultSixth)) |
        (phraseFlag != 0 ? kCjkResultPhrase : 0) | (extraFlag != 0 ? kCjkResultExtra : 0) |
        (segmented != 0 ? kCjkResultSegmented : 0));
  }
  WordCandidateList& best = !exacts.empty() ? exacts : completions;
  if (best.empty()) return kResultSuccess;
  EngineResult ranked = kResultSuccess;
  if (phraseFlag == 0) {
    ranked = services_.ranking.scoreCandidatesWithContext(&best, languageId);
    if (ranked == kResultSuccess) {
      std::stable_sort(
          best.begin(), best.end(), [](const WordCandidate& a, const WordCandidate& b) {
            return a.score != b.score ? a.score > b.score : a.secondaryScore > b.secondaryScore;
          });
    }
    out->score = best[0].secondaryScore;
  } else {
    out->phraseMode = 1;
    ranked = services_.ranking.rankCandidatesByContextPairs(&best, languageId);
    out->score = best[0].score;
  }
  out->candidateFlag = best[0].readingBacked != 0 ? 1 : 0;
  return ranked;
}

EngineResult SentenceConverter::phraseScoreOfText(const char16_t* text, uint64_t length,
                                                  uint8_t languageId, double* score) {
  if (score == nullptr) return kResultMissingObject;
  *score = 0.0;
  if (text == nullptr) return kResultMissingObject;
  if (languageId == kLanguageJapanese) return japanesePhraseScore(text, length, score);
  if (!isChineseDictionaryId(languageId)) return kResultNotFound;
  if (length == 0) return kResultSuccess;
  ReadingScore usage;
  const EngineResult result = scoreSentenceWord(text, length, languageId, 0, 1, &usage);
  *score = usage.score;
  return result;
}

EngineResult SentenceConverter::japanesePhraseScore(const char16_t* text, uint64_t length,
                                                    double* score) {
  if (length == 0) return kResultSuccess;
  CjkBridge* bridge = services_.bridge;
  if (bridge == nullptr) return kResultMissingObject;
  ContextCache* words = nullptr;
  ContextCache* pairs = nullptr;
  const EngineResult opened =
      loadedCaches(services_.dictionaries, kLanguageJapanese, &words, &pairs);
  if (opened != kResultSuccess) return opened;
  PhraseEntry<uint32_t> entry;
  const EngineResult found = bridge->japanesePhraseEntry(text, length, &entry);
  if (found == kResultNotFound) return kResultSuccess;
  if (found != kResultSuccess) return found;
  *score = highestRowUsage(*this, entry, kLanguageJapanese, words, pairs);
  return kResultSuccess;
}
