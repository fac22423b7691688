// The first candidate of a phrase-by-phrase Chinese conversion: the first phrase of the best
// segmentation of the whole reading, so that 是 + 學生 comes before 視學 + 生 although 視學 is
// the longer phrase at the start.
//
// Every window of at most five closed syllables is converted as a reading of its own and its best
// phrases of one character per syllable kept with their context scores. Those scores are
// logarithmic (100 x ln of a count, the caches' scale), so a path scores the sum of its phrases'
// scores less a fixed cost per phrase, the logarithm of the counts' whole: a word model in which
// each phrase stands for its share of running text, with a little of the pair counts between
// one phrase and the next; the character before the cursor (what the user committed last) is the
// phrase before the first. The best path that reaches furthest gives the first phrase.
#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/candidates/CandidateText.h"
#include "engine/candidates/ChineseCandidateBuilder.h"
#include "engine/candidates/ConversionScoring.h"
#include "engine/cjk/CjkBridge.h"
#include "engine/context/ContextCache.h"
#include "engine/core/WordLookup.h"
#include "engine/dictionary/DictionaryManager.h"
#include "input/SuggestionEntry.h"

namespace {

constexpr uint64_t kLongestWindow = 5;
// The phrases of a window, and the paths that end at a position, that the search keeps.
constexpr size_t kWindowPhrases = 5;
constexpr size_t kPathsKept = 5;
// The windows whose phrases are kept between requests, at most.
constexpr size_t kWindowsKept = 512;
// The cost of one more phrase in a path, on the same scale: about the logarithm of the counts'
// whole, set on the development set of the evaluation.
constexpr double kPhraseCost = 2000.0;
// What a phrase's first character after the path's last one adds to the path: a share of the
// pair's count (the pair caches' scale), as far as that count comes near the count of the
// character before on its own; a pair far rarer than its first character (它是 beside 它) adds
// nothing, so that the running text the pairs come from does not decide everyday sentences. Both
// set on the development set.
constexpr double kPairWeight = 0.3;
constexpr double kPairReach = 800.0;

double pairBonus(uint16_t pair, uint32_t alone) {
  const double above = static_cast<double>(pair) - static_cast<double>(alone) + kPairReach;
  return kPairWeight * std::clamp(above, 0.0, static_cast<double>(pair));
}

struct KeySpan {
  uint64_t begin = 0;
  uint64_t end = 0;
};

// Whether the key at `at` gives the syllable before it the first tone: a separator within the
// keys, or the space that ends them.
bool firstToneAt(const InputRecord& input, uint64_t at) {
  if (at >= input.keyText.length()) return false;
  const char16_t key = input.keyText.data()[at];
  return key == kSyllableSeparator || key == u' ';
}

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

// The keys of the Zhuyin segments [start, end) without separators, when every syllable ends in
// a mark or a first-tone separator: a key of the tries as it stands. Nullopt when a syllable may
// stand for any tone, and only converting the window tells which phrases it holds.
std::optional<std::u16string> exactReading(const InputRecord& input,
                                           const std::vector<KeySpan>& spans, uint64_t start,
                                           uint64_t end) {
  const char16_t* keys = input.keyText.data();
  std::u16string reading;
  for (uint64_t k = start; k < end; ++k) {
    const KeySpan& span = spans[k];
    if (!isZhuyinToneMark(keys[span.end - 1]) && !firstToneAt(input, span.end)) {
      return std::nullopt;
    }
    reading.append(keys + span.begin, keys + span.end);
  }
  return reading;
}

// The key of the tries these keys are, for the characters of a phrase from `typedFrom` on.
std::optional<TypedKey> typedKey(CjkBridge& bridge, const char16_t* keys, uint64_t length,
                                 uint64_t typedFrom) {
  uint8_t phraseFlag = 0;
  TypedKey key;
  key.typedFrom = typedFrom;
  if (bridge.lookupPhrase(keys, length, &phraseFlag, &key.keyId, &key.trieIndex) != 1) {
    return std::nullopt;
  }
  return key;
}

bool holdsPhrase(const WideString& text, const std::u16string& phrase) {
  return text.length() == phrase.size() &&
         std::equal(phrase.begin(), phrase.end(), text.data() != nullptr ? text.data() : u"");
}

}  // namespace

EngineResult ChineseCandidateBuilder::windowPhrases(const InputRecord& input, uint64_t keysBegin,
                                                    uint64_t keysEnd, uint64_t start, uint64_t end,
                                                    uint8_t dictionaryId, const TypedKey* typed,
                                                    std::vector<WindowPhrase>* phrases) {
  phrases->clear();
  const ConvertedWindow* converted = nullptr;
  const EngineResult made =
      convertChineseWindow(input.segments, start, end, input.keyText.data() + keysBegin,
                           keysEnd - keysBegin, dictionaryId, &converted);
  if (made != kResultSuccess) return made;
  if (converted->result != kResultSuccess) return converted->result;
  WordCandidateList lists[2] = {converted->exact, converted->completions};
  const uint64_t size = end - start;
  const auto readsAsTyped = [&](const WordCandidate& c) {
    if (typed == nullptr) return true;
    uint16_t codes[kWordCandidateUnits] = {};
    for (uint64_t m = typed->typedFrom; m < size; ++m) {
      codes[m - typed->typedFrom] = static_cast<uint16_t>(wordIdIndex(c.unitIds[m]));
    }
    return services_.bridge->keyHoldsPhrase(typed->trieIndex, typed->keyId, codes,
                                            static_cast<uint8_t>(size - typed->typedFrom));
  };
  std::vector<const WordCandidate*> fitting;
  for (WordCandidateList& list : lists) {
    const EngineResult scored = conversionScoring().scoreCandidates(&list, dictionaryId);
    if (scored != kResultSuccess) return scored;
    for (const WordCandidate& c : list) {
      if (c.unitCount == size && size <= kWordCandidateUnits) fitting.push_back(&c);
    }
  }
  // The best first; a phrase both lists hold counts once.
  std::stable_sort(
      fitting.begin(), fitting.end(),
      [](const WordCandidate* a, const WordCandidate* b) { return a->score > b->score; });
  for (const WordCandidate* c : fitting) {
    if (phrases->size() == kWindowPhrases) break;
    if (!readsAsTyped(*c)) continue;
    WindowPhrase phrase;
    phrase.score = c->score;
    for (uint64_t m = 0; m < size; ++m) {
      char16_t text[kWordTextUnits] = {};
      uint8_t attribute = 0;
      services_.words.getWordText(makeWordId(wordIdIndex(c->unitIds[m]), dictionaryId), text,
                                  &attribute);
      phrase.text.push_back(text[0]);
    }
    if (std::any_of(phrases->begin(), phrases->end(),
                    [&](const WindowPhrase& p) { return p.text == phrase.text; })) {
      continue;
    }
    phrase.first = makeWordId(wordIdIndex(c->unitIds[0]), dictionaryId);
    phrase.last = makeWordId(wordIdIndex(c->unitIds[size - 1]), dictionaryId);
    phrases->push_back(std::move(phrase));
  }
  return kResultSuccess;
}

EngineResult ChineseCandidateBuilder::bestFirstPhrase(const InputRecord& input,
                                                      uint8_t dictionaryId, WordId previous,
                                                      std::u16string* phrase, std::u16string* path,
                                                      PathEnd pathEnd) {
  uint64_t n = std::min<uint64_t>(input.segments.segmentCount, kChinesePhraseSlotCount);
  const bool zhuyin = isZhuyinInputType(services_.inputType);
  std::vector<KeySpan> spans;
  if (services_.bridge == nullptr || !segmentSpans(input, n, &spans)) return kResultNotFound;
  // A syllable still being typed has no phrases yet, only the longer ones it may begin; a Zhuyin
  // syllable is typed until its mark or its first-tone space. The search stops before it.
  const bool closedEnd = pathEnd == PathEnd::kClosed;
  const uint64_t last = n;
  const auto open = [&](uint64_t k) {
    if (input.segments.segment[k].flag == 0) return true;
    if (!zhuyin || (closedEnd && k + 1 == last)) return false;
    const char16_t* keys = input.keyText.data();
    const uint64_t after = spans[k].end;
    return !isZhuyinToneMark(keys[after - 1]) && !firstToneAt(input, after);
  };
  while (n > 0 && open(n - 1)) --n;
  // One syllable is a path of its own only after the text before it.
  const WordId context = wordIdInSlot(previous, dictionaryId) ? previous : 0;
  if (n == 0 || (n == 1 && context == 0 && !closedEnd)) return kResultNotFound;
  // The best paths that end at each position, best first.
  struct Path {
    double score = 0;
    const std::u16string* text = nullptr;  // the text of its last phrase
    WordId last = 0;                       // its last character
    uint64_t start = 0;                    // where its last phrase starts
    size_t before = 0;                     // the path it extends among those ending there
  };
  std::vector<std::vector<Path>> reach(n + 1);
  // The text before the cursor joins the first phrase as a phrase before it would.
  Path origin;
  origin.last = context;
  reach[0].push_back(origin);
  // The windows of a reading typed on from the last one were converted before. The paths point at
  // the texts of the kept phrases, which stay until the search ends.
  uint64_t revision = 0;
  std::u16string owner = chineseWindowOwner(input.segments, dictionaryId, &revision);
  if (owner != state_.windowPhrasesOwner || revision != state_.windowPhrasesRevision ||
      state_.windowPhrases.size() > kWindowsKept) {
    state_.windowPhrases.clear();
    state_.windowPhrasesOwner = std::move(owner);
    state_.windowPhrasesRevision = revision;
  }
  ContextCache* pairs = services_.scoring.dictionaries != nullptr
                            ? services_.scoring.dictionaries->findPairCache(dictionaryId)
                            : nullptr;
  if (pairs != nullptr && !pairs->isLoaded()) pairs = nullptr;
  ContextCache* words = services_.scoring.dictionaries != nullptr
                            ? services_.scoring.dictionaries->findWordCache(dictionaryId)
                            : nullptr;
  for (uint64_t end = 1; end <= n; ++end) {
    std::vector<Path>& here = reach[end];
    for (uint64_t start = end > kLongestWindow ? end - kLongestWindow : 0; start < end; ++start) {
      if (reach[start].empty()) continue;
      const char16_t* keys = input.keyText.data();
      const uint64_t keysEnd = spans[end - 1].end;
      std::u16string windowKeys(keys + spans[start].begin, keys + keysEnd);
      windowKeys.push_back(keysEnd < input.keyText.length() ? keys[keysEnd] : u'\0');
      auto cached = state_.windowPhrases.find(windowKeys);
      if (cached == state_.windowPhrases.end()) {
        // A window converted alone takes a syllable without mark in any tone, or as the start of
        // a longer one. Where the user gave every syllable its tone, a phrase must stand under the
        // keys as typed, and no phrase of several syllables does when they are no key; where
        // only the last ends at a first-tone separator, its character must stand under it. A
        // single syllable that is no key converts as the converter finds it.
        std::vector<WindowPhrase> phrases;
        std::optional<TypedKey> typed;
        bool convert = true;
        if (zhuyin) {
          if (const auto exact = exactReading(input, spans, start, end)) {
            typed = typedKey(*services_.bridge, exact->data(), exact->size(), 0);
            convert = typed || end - start == 1;
          } else if (firstToneAt(input, keysEnd)) {
            const KeySpan& last = spans[end - 1];
            typed = typedKey(*services_.bridge, keys + last.begin, last.end - last.begin,
                             end - start - 1);
            convert = typed.has_value();
          }
        }
        if (convert) {
          const EngineResult found =
              windowPhrases(input, spans[start].begin, keysEnd, start, end, dictionaryId,
                            typed ? &*typed : nullptr, &phrases);
          if (found != kResultSuccess && found != kResultNotFound) return found;
        }
        cached = state_.windowPhrases.emplace(std::move(windowKeys), std::move(phrases)).first;
      }
      for (const WindowPhrase& phrase : cached->second) {
        for (size_t b = 0; b < reach[start].size(); ++b) {
          const Path& before = reach[start][b];
          Path path;
          path.score = before.score + phrase.score - kPhraseCost;
          uint16_t pair = 0;
          if (before.last != 0 && pairs != nullptr &&
              pairs->pairCount(before.last, phrase.first, &pair) == kResultSuccess) {
            uint32_t alone = 0;
            if (words == nullptr ||
                words->countAtPosition(wordIdIndex(before.last), &alone) != kResultSuccess) {
              alone = 0;
            }
            path.score += pairBonus(pair, alone);
          }
          path.text = &phrase.text;
          path.last = phrase.last;
          path.start = start;
          path.before = b;
          const auto at = std::find_if(here.begin(), here.end(),
                                       [&](const Path& p) { return p.score < path.score; });
          if (at == here.end() && here.size() == kPathsKept) continue;
          here.insert(at, path);
          if (here.size() > kPathsKept) here.pop_back();
        }
      }
    }
  }
  for (uint64_t end = n; end > 0; --end) {
    if (reach[end].empty()) continue;
    // The path followed back from its last phrase to its first.
    path->clear();
    for (const Path* p = &reach[end].front(); p->text != nullptr; p = &reach[p->start][p->before]) {
      path->insert(0, *p->text);
      *phrase = *p->text;
    }
    return kResultSuccess;
  }
  return kResultNotFound;
}

EngineResult ChineseCandidateBuilder::putBestFirstPhraseFirst(const InputRecord& input,
                                                              uint8_t dictionaryId, WordId previous,
                                                              SuggestionEntryList* output,
                                                              size_t pageStart, size_t first) {
  std::u16string phrase;
  std::u16string path;
  const EngineResult found = bestFirstPhrase(input, dictionaryId, previous, &phrase, &path);
  if (found != kResultSuccess) return found;
  // A segmentation candidate at the head of the page stays there only where it converts the
  // reading as the best path does; the user of phrase input takes the first candidate.
  const SuggestionEntry* head = pageStart < output->size() ? (*output)[pageStart] : nullptr;
  if (head != nullptr && head->kind == kSegmentationCandidateKind && !holdsPhrase(head->text, path))
    first = pageStart;
  const auto entries = output->begin() + static_cast<ptrdiff_t>(first);
  const auto entry = std::find_if(entries, output->end(), [&](const SuggestionEntry* e) {
    return e != nullptr && holdsPhrase(e->text, phrase);
  });
  if (entry == output->end()) return kResultNotFound;
  std::rotate(entries, entry, entry + 1);
  // The recorded page replays in the order delivered.
  if (!state_.sources.candidatePages.empty()) {
    std::vector<CandidateWithText>& page = state_.sources.candidatePages[0];
    const auto recorded = std::find_if(page.begin(), page.end(), [&](const CandidateWithText& c) {
      return holdsPhrase(c.text, phrase);
    });
    if (recorded != page.end()) std::rotate(page.begin(), recorded, recorded + 1);
  }
  return kResultSuccess;
}
