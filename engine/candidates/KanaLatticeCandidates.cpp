// The Japanese conversion builder's costed conversions: the kana reading through the lattice of
// the data set's words (engine/cjk/KanaLattice.h), its cheapest whole paths and the cheapest path
// through each word the reading may begin with, and the completions of the reading (the
// converter's and the user's words read by longer readings that begin with it, each at the cost of
// its path read by its own reading and of the kana not yet typed), merged by cost, as candidates
// of kind 11; and the converter's lists placed as one by the same cost, for the rest of the page:
// a word of the whole reading at what its one-word path costs, every other word or phrase as a
// completion.
//
// The lattice's words are the converter's words of each span of the reading, in each class the
// cost table gives them under that reading; its step costs are what the context caches count (the
// word, the pair with the word before, the three words with the two before), weighed as
// KanaCostModel says.
#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <memory>
#include <new>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "CharClass.h"
#include "UnicodeText.h"
#include "engine/candidates/JapanesePhraseScoring.h"
#include "engine/candidates/JapanesePhraseSegmentation.h"
#include "engine/candidates/JapaneseWordCosts.h"
#include "engine/candidates/KanaCandidateBuilder.h"
#include "engine/candidates/UserReadingWords.h"
#include "engine/cjk/CjkBridge.h"
#include "engine/cjk/CjkTypes.h"
#include "engine/cjk/JapaneseCostTable.h"
#include "engine/cjk/KanaLattice.h"
#include "engine/cjk/LearnedKanaWords.h"
#include "engine/core/BuilderState.h"
#include "engine/core/CandidateSelection.h"
#include "engine/core/WordLookup.h"
#include "engine/dictionary/DictionaryManager.h"
#include "engine/dictionary/UserDictionary.h"
#include "input/session/SessionRecords.h"

namespace {

constexpr int32_t kKindSegmentation = 11;
constexpr uint32_t kKanaInputType = 256;
// The spans whose words the builders' state remembers at most.
constexpr size_t kMostSpansKept = 4096;
// The longest reading a pick is learned under (EngineCore::learnCjkWord's longest Japanese word).
constexpr size_t kLongestLearnedReading = 20;
// The paths of each kind asked of the lattice before they are merged.
constexpr size_t kPathsAsked = kKanaLatticeKeptPaths;

// The data set's words of each span, and the context caches' counts of each step. The lattice asks
// each step and each three words once a build; what this keeps for one build serves the many steps
// that share a word (its counts) or two words (whether any three-word count follows them).
class DataSetWords final : public KanaLatticeWords {
 public:
  DataSetWords(BuilderState& state, CjkBridge& bridge, WordLookup& words,
               DictionaryManager* manager, const JapaneseCostTable& costs, uint32_t context,
               double normaliser, const LearnedKanaWords& learned)
      : state_(state),
        bridge_(bridge),
        words_(words),
        manager_(manager),
        costs_(costs),
        context_(context),
        normaliser_(normaliser),
        learned_(learned) {}

  size_t wordsOf(const char16_t* reading, size_t length, KanaLatticeWord* out,
                 size_t capacity) override;
  // The word of dictionary entry `entry` read by reading[0, length), in each class the table gives
  // it under that reading, at the cost the lattice gives its words; into out, how many.
  size_t entryWords(uint32_t entry, const char16_t* reading, size_t length, KanaLatticeWord* out,
                    size_t capacity);
  // The same classes at the same costs without the word's text, which entryText reads: none when
  // the table does not cost the entry under the reading.
  size_t entryClasses(uint32_t entry, const char16_t* reading, size_t length, KanaLatticeWord* out,
                      size_t capacity) const;
  // The entry's text, or false where it makes no word of the lattice (none, too long, or no
  // conversion's text).
  bool entryText(uint32_t entry, char16_t* out) const;
  // The cost of the cheapest path of one word, the entry read by the whole reading, in its
  // classes there (the cost entryWords gives the path); false when the table gives it none.
  bool wordPathCost(uint32_t entry, const char16_t* reading, size_t length, KanaLattice& lattice,
                    double* cost);
  // A cost that path does not go below, whatever reading reads the entry: the same path over its
  // classes under every reading. False where the table gives it none, or more than this looks at.
  bool wordPathCostBound(uint32_t entry, KanaLattice& lattice, double* least);
  double stepCost(uint32_t previous, uint32_t word) override;
  double contextCost(uint32_t earlier, uint32_t previous, uint32_t word) override;
  bool hasContexts(uint32_t earlier, uint32_t previous) override;
  uint64_t revision() override { return state_.kanaWordsRevision; }
  // Whether the three-word caches count any word after the two.
  bool hasCountedContexts(uint32_t earlier, uint32_t previous);

  // The words of the span at their table costs, looked up or remembered.
  const std::vector<KanaLatticeWord>& spanWords(const char16_t* reading, size_t length);
  // Digits typed as one word: the number the user wrote, its text the digits as typed, at
  // KanaCostModel::typedNumberCost. The data set leaves numbers in Arabic digits out (the kanji
  // numerals stand for them, in the Arabic numerals' classes), so the digits take the classes of
  // the kanji numeral of the last one (3 as 三, 10 as 〇: what joins a number to its counter) and no
  // word id, for no count speaks of them. Without it each digit was a kana no word reads, and a
  // conversion through a number cost more than the open dictionary's few words that begin with
  // one (3時頃 over 3時). False where the span is not all digits or the data set lacks the numeral.
  bool numeralWord(const char16_t* digits, size_t length, KanaLatticeWord* out);

 private:
  int32_t learnedCost(const std::vector<KanaLatticeWord>& found, const std::vector<int32_t>& costs,
                      size_t learned);
  // The word's own count, and what a step from it asks (read the first time one does: most
  // words a build costs end its paths or are completions, and step from nothing).
  struct Counts {
    uint64_t count = 0;
    bool followersRead = false;
    uint64_t followers = 0;
    // False when no pair the caches count begins with the word: its steps ask for no pair.
    bool pairsAfter = false;
  };
  Counts& countsOf(WordId word);
  const Counts& countsBefore(WordId word);
  double countChanceCost(double chance) const;
  void keepCheapest(const KanaLatticeWord& word, KanaLatticeWord* out, size_t* count,
                    size_t capacity) const;
  // The entry's word in each class the table gives it under the reading, at the table's costs,
  // appended to out; none when its text is no conversion.
  void addTableWords(uint32_t entry, const char16_t* reading, size_t length,
                     std::vector<KanaLatticeWord>& out) const;
  // What the caches' count of the word takes off its table cost.
  KanaLatticeWord counted(KanaLatticeWord word) const;
  // The cheapest path of one word over its classes (uncounted); false when there are none.
  bool cheapestOneWordPath(const KanaLatticeWord* classes, size_t count, KanaLattice& lattice,
                           double* cost);

  BuilderState& state_;
  CjkBridge& bridge_;
  WordLookup& words_;
  DictionaryManager* manager_;
  const JapaneseCostTable& costs_;
  const uint32_t context_;
  const double normaliser_;
  const LearnedKanaWords& learned_;
  const KanaCostModel& model_ = kKanaCostModel;
  std::unordered_map<WordId, Counts> counts_;
  std::unordered_map<uint64_t, bool> tripleContexts_;
};

uint64_t pairKey(uint32_t a, uint32_t b) { return uint64_t{a} << 32 | b; }

DataSetWords::Counts& DataSetWords::countsOf(WordId word) {
  const auto found = counts_.find(word);
  if (found != counts_.end()) return found->second;
  Counts counts;
  counts.count = cachedWordCount(manager_, word);
  return counts_.emplace(word, counts).first->second;
}

const DataSetWords::Counts& DataSetWords::countsBefore(WordId word) {
  Counts& counts = countsOf(word);
  if (!counts.followersRead) {
    counts.followers = cachedFollowerCount(manager_, word, context_);
    counts.pairsAfter = cachedPairsAfter(manager_, word, context_);
    counts.followersRead = true;
  }
  return counts;
}

double DataSetWords::countChanceCost(double chance) const {
  if (normaliser_ <= 0.0) return 0.0;
  return -model_.countChanceCost * std::log(std::max(chance, model_.leastCountChance));
}

double DataSetWords::stepCost(uint32_t previous, uint32_t word) {
  if (previous == 0)
    return countChanceCost(static_cast<double>(countsOf(word).count) / normaliser_);
  const uint64_t count = countsOf(word).count;
  const Counts& before = countsBefore(previous);
  JoinCounts counts;
  counts.pathCount = before.count;
  counts.pathFollowers = before.followers;
  counts.matchCount = count;
  counts.pairCount = before.pairsAfter ? cachedPairCount(manager_, previous, word, context_) : 0;
  const double learned = learned_.isLearnedPair(previous, word) ? model_.learnedPairCost : 0.0;
  return -model_.pairCountCost * std::log1p(static_cast<double>(counts.pairCount)) - learned +
         countChanceCost(joinFactor(static_cast<double>(count), true, counts, normaliser_));
}

bool DataSetWords::hasCountedContexts(uint32_t earlier, uint32_t previous) {
  if (earlier == 0 || previous == 0) return false;
  const uint64_t context = pairKey(earlier, previous);
  auto tripled = tripleContexts_.find(context);
  if (tripled == tripleContexts_.end()) {
    tripled =
        tripleContexts_.emplace(context, cachedTriplesAfter(manager_, earlier, previous, context_))
            .first;
  }
  return tripled->second;
}

bool DataSetWords::hasContexts(uint32_t earlier, uint32_t previous) {
  return learned_.hasLearnedTriplesAfter(earlier, previous) ||
         hasCountedContexts(earlier, previous);
}

double DataSetWords::contextCost(uint32_t earlier, uint32_t previous, uint32_t word) {
  if (word == 0) return 0.0;
  double cost = 0.0;
  if (learned_.isLearnedTriple(earlier, previous, word)) cost -= model_.learnedTripleCost;
  if (hasCountedContexts(earlier, previous) &&
      cachedTripleCount(manager_, earlier, previous, word, context_) != 0) {
    cost -= model_.tripleCountCost;
  }
  return cost;
}

// A word of the same text and classes is kept once, at its lower cost; a full list gives up its
// dearest word for a cheaper one.
void DataSetWords::keepCheapest(const KanaLatticeWord& word, KanaLatticeWord* out, size_t* count,
                                size_t capacity) const {
  for (size_t k = 0; k < *count; ++k) {
    KanaLatticeWord& kept = out[k];
    if (kept.left != word.left || kept.right != word.right ||
        std::char_traits<char16_t>::compare(kept.text, word.text, kKanaLatticeWordUnits) != 0) {
      continue;
    }
    if (word.cost < kept.cost) kept = word;
    return;
  }
  if (*count < capacity) {
    out[(*count)++] = word;
    return;
  }
  KanaLatticeWord* dearest = std::max_element(
      out, out + *count,
      [](const KanaLatticeWord& a, const KanaLatticeWord& b) { return a.cost < b.cost; });
  if (dearest != out + *count && word.cost < dearest->cost) *dearest = word;
}

bool DataSetWords::numeralWord(const char16_t* digits, size_t length, KanaLatticeWord* out) {
  if (length == 0 || length >= kKanaLatticeWordUnits) return false;
  int last = -1;
  for (size_t i = 0; i < length; ++i) {
    const char16_t c = digits[i];
    last = c >= u'0' && c <= u'9'             ? c - u'0'
           : c >= u'\uFF10' && c <= u'\uFF19' ? c - u'\uFF10'
                                             : -1;
    if (last < 0) return false;
  }
  // Each digit's kanji numeral, and the reading it has alone.
  static constexpr std::u16string_view kNumerals[] = {u"〇れい", u"一いち", u"二に",   u"三さん",
                                                      u"四よん", u"五ご",   u"六ろく", u"七なな",
                                                      u"八はち", u"九きゅう"};
  const std::u16string_view numeral = kNumerals[last];
  const std::u16string_view read = numeral.substr(1);
  const KanaLatticeWord* cheapest = nullptr;
  for (const KanaLatticeWord& word : spanWords(read.data(), read.size())) {
    if (word.text[0] == numeral[0] && word.text[1] == 0 &&
        (cheapest == nullptr || word.cost < cheapest->cost)) {
      cheapest = &word;
    }
  }
  if (cheapest == nullptr) return false;
  *out = KanaLatticeWord{};
  out->left = cheapest->left;
  out->right = cheapest->right;
  out->cost = model_.typedNumberCost;
  std::copy_n(digits, length, out->text);
  return true;
}

const std::vector<KanaLatticeWord>& DataSetWords::spanWords(const char16_t* reading,
                                                            size_t length) {
  if (state_.kanaSpanWordsOwner != costs_.mapping() ||
      state_.kanaSpanWords.size() >= kMostSpansKept) {
    state_.kanaSpanWords.clear();
    state_.kanaSpanWordsOwner = costs_.mapping();
  }
  std::u16string span(reading, length);
  const auto known = state_.kanaSpanWords.find(span);
  if (known != state_.kanaSpanWords.end()) return known->second;
  // Read before the span is kept: the numeral's own span may be looked up on the way.
  KanaLatticeWord number;
  const bool isNumber = numeralWord(reading, length, &number);
  const auto [at, added] = state_.kanaSpanWords.try_emplace(std::move(span));
  if (!added) return at->second;
  std::vector<KanaLatticeWord>& kept = at->second;
  if (isNumber) kept.push_back(number);
  WordCandidateList found;
  if (bridge_.lookupJapaneseWords(reading, length, &found) != kResultSuccess) return kept;
  for (const WordCandidate& c : found) {
    if (c.readingBacked != 0 || c.unitCount != 1) continue;
    addTableWords(wordIdIndex(c.unitIds[0]), reading, length, kept);
  }
  return kept;
}

bool DataSetWords::entryText(uint32_t entry, char16_t* out) const {
  char16_t text[kWordTextUnits] = {};
  uint8_t attribute = 0;
  if (words_.getWordText(makeWordId(entry, kLanguageJapanese), text, &attribute) != kResultSuccess)
    return false;
  const uint64_t units = unicodeStringLengthWithin(text, kWordTextUnits);
  if (units == 0 || units >= kKanaLatticeWordUnits || !isConvertiblePhraseText(text)) return false;
  std::fill_n(out, kKanaLatticeWordUnits, u'\0');
  std::copy_n(text, units, out);
  return true;
}

size_t DataSetWords::entryClasses(uint32_t entry, const char16_t* reading, size_t length,
                                  KanaLatticeWord* out, size_t capacity) const {
  // A word the table does not cost under this reading is no word of the data set's.
  JapaneseWordClass classes[kMostWordClasses];
  const size_t costed =
      costs_.wordClasses(entry, reading, length, classes, std::min(capacity, kMostWordClasses));
  for (size_t k = 0; k < costed; ++k) {
    out[k] = KanaLatticeWord{};
    out[k].id = makeWordId(entry, kLanguageJapanese);
    out[k].left = classes[k].left;
    out[k].right = classes[k].right;
    out[k].cost = classes[k].cost;
  }
  return costed;
}

void DataSetWords::addTableWords(uint32_t entry, const char16_t* reading, size_t length,
                                 std::vector<KanaLatticeWord>& out) const {
  char16_t text[kKanaLatticeWordUnits] = {};
  if (!entryText(entry, text)) return;
  KanaLatticeWord classes[kMostWordClasses];
  const size_t costed = entryClasses(entry, reading, length, classes, kMostWordClasses);
  for (size_t k = 0; k < costed; ++k) {
    std::copy_n(text, kKanaLatticeWordUnits, classes[k].text);
    out.push_back(classes[k]);
  }
}

KanaLatticeWord DataSetWords::counted(KanaLatticeWord word) const {
  word.cost = static_cast<int32_t>(std::lround(word.cost - wordCountCost(manager_, word.id)));
  return word;
}

size_t DataSetWords::wordsOf(const char16_t* reading, size_t length, KanaLatticeWord* out,
                             size_t capacity) {
  const std::vector<KanaLatticeWord>& found = spanWords(reading, length);
  std::vector<int32_t> costs(found.size());
  for (size_t k = 0; k < found.size(); ++k) costs[k] = counted(found[k]).cost;
  size_t count = 0;
  for (size_t k = 0; k < found.size(); ++k) {
    KanaLatticeWord word = found[k];
    word.cost = costs[k];
    if (learned_.isLearned(reading, length, word.id)) word.cost = learnedCost(found, costs, k);
    keepCheapest(word, out, &count, capacity);
  }
  return count;
}

size_t DataSetWords::entryWords(uint32_t entry, const char16_t* reading, size_t length,
                                KanaLatticeWord* out, size_t capacity) {
  std::vector<KanaLatticeWord> found;
  addTableWords(entry, reading, length, found);
  size_t count = 0;
  for (const KanaLatticeWord& word : found) keepCheapest(counted(word), out, &count, capacity);
  return count;
}

bool DataSetWords::wordPathCost(uint32_t entry, const char16_t* reading, size_t length,
                                KanaLattice& lattice, double* cost) {
  KanaLatticeWord classes[kMostWordClasses];
  const size_t count = entryClasses(entry, reading, length, classes, kMostWordClasses);
  return cheapestOneWordPath(classes, count, lattice, cost);
}

bool DataSetWords::wordPathCostBound(uint32_t entry, KanaLattice& lattice, double* least) {
  constexpr size_t kMostClassesBounded = 32;
  JapaneseWordClass found[kMostClassesBounded];
  const size_t count = costs_.wordClassesOfAnyReading(entry, found, kMostClassesBounded);
  if (count == kMostClassesBounded) return false;
  KanaLatticeWord classes[kMostClassesBounded];
  for (size_t k = 0; k < count; ++k) {
    classes[k].id = makeWordId(entry, kLanguageJapanese);
    classes[k].left = found[k].left;
    classes[k].right = found[k].right;
    classes[k].cost = found[k].cost;
  }
  return cheapestOneWordPath(classes, count, lattice, least);
}

bool DataSetWords::cheapestOneWordPath(const KanaLatticeWord* classes, size_t count,
                                       KanaLattice& lattice, double* cost) {
  for (size_t k = 0; k < count; ++k) {
    const KanaLatticeWord word = counted(classes[k]);
    const double path = lattice.wordsPathCost(&word, 1, *this);
    if (k == 0 || path < *cost) *cost = path;
  }
  return count != 0;
}

// A learned word of a span that another word wins alone (its path as a whole reading: its cost,
// the joins from and to the edges and its counted chance) costs enough less to win it by
// KanaCostModel::learnedWordCost; one that wins it already keeps its cost, so that a pick of the
// word a reading gave anyway changes nothing where the words around it ask for another.
int32_t DataSetWords::learnedCost(const std::vector<KanaLatticeWord>& found,
                                  const std::vector<int32_t>& costs, size_t learned) {
  const auto alone = [&](size_t k) {
    const KanaLatticeWord& w = found[k];
    return costs_.joinCost(kJapaneseEdgeClass, w.left) + costs[k] +
           costs_.joinCost(w.right, kJapaneseEdgeClass) + stepCost(0, w.id);
  };
  const double own = alone(learned);
  double rival = std::numeric_limits<double>::infinity();
  for (size_t k = 0; k < found.size(); ++k) {
    if (found[k].id != found[learned].id) rival = std::min(rival, alone(k));
  }
  if (own <= rival) return costs[learned];
  return static_cast<int32_t>(std::lround(costs[learned] - (own - rival) - model_.learnedWordCost));
}

// Whether the text is not empty and each of its units is of the kind.
template <typename Kind>
bool textOfKind(const char16_t* text, Kind isOfKind) {
  if (text[0] == 0) return false;
  for (; *text != 0; ++text) {
    if (!isOfKind(*text)) return false;
  }
  return true;
}

// The paths after the cheapest that go after all others, whatever they cost:
// - one of several words that reads the end of the reading as a word of one character of another
//   kind than the cheapest path's last word, where that word is an ending typed in kana (つい他,
//   到着し多, 電気がつ痛 beside 付いた): it mostly stands where the ending was typed. A word read
//   by the whole reading (橋 for はし) stands for no ending, nor does a last word after a cheapest
//   path that ends in a word of its own (日本ご beside 日本語);
// - one that joins a kanji numeral to a katakana word (二ホン beside 日本): a user who typed it
//   means the word.
bool standsForAnEnding(const KanaLattice& lattice, const KanaLatticePath& path,
                       const KanaLatticeWord& cheapestLast) {
  if (path.nodeCount < 2 || !textOfKind(cheapestLast.text, unicodeIsHiragana)) return false;
  const KanaLatticeWord& last = lattice.word(path.nodes[path.nodeCount - 1]);
  return last.text[1] == 0 && last.right != cheapestLast.right;
}

bool kanjiNumeral(char16_t c) {
  return std::u16string_view(u"〇一二三四五六七八九十百千万").find(c) != std::u16string_view::npos;
}

bool joinsNumeralToKatakana(const KanaLattice& lattice, const KanaLatticePath& path) {
  for (uint8_t k = 1; k < path.nodeCount; ++k) {
    const KanaLatticeWord& before = lattice.word(path.nodes[k - 1]);
    const size_t units = std::char_traits<char16_t>::length(before.text);
    if (units != 0 && kanjiNumeral(before.text[units - 1]) &&
        textOfKind(lattice.word(path.nodes[k]).text, unicodeIsKatakana)) {
      return true;
    }
  }
  return false;
}

// Whether the words of a path make a conversion: a path of marks alone, or whose words the
// segmentation refuses (digits alone, half-width katakana among other kana), does not. The marks
// are the user's own and stand as typed.
bool convertiblePath(const KanaLattice& lattice, const KanaLatticePath& path) {
  char16_t words[kLookupMaxUnits + 1] = {};
  size_t used = 0;
  for (uint8_t k = 0; k < path.nodeCount; ++k) {
    if (lattice.isMark(path.nodes[k])) continue;
    const char16_t* text = lattice.word(path.nodes[k]).text;
    const size_t units = std::char_traits<char16_t>::length(text);
    if (used + units >= std::size(words)) return false;
    std::copy_n(text, units, words + used);
    used += units;
  }
  return isConvertiblePhraseText(words);
}

// The reading the lattice converts. Kana input: the keys as typed, marks and all (the kana reading
// holds the keys lowered and ends where the syllable split meets a key it cannot read). Romaji:
// the kana reading.
std::u16string latticeReading(const InputRecord& input, bool kana) {
  if (kana)
    return std::u16string(input.keyBuffer,
                          std::min<uint64_t>(input.keyCursor, kInputBufferUnits - 1));
  return std::u16string(input.kanaReading,
                        unicodeStringLengthWithin(input.kanaReading, kInputBufferUnits));
}

// A text of the page at the lattice's cost.
struct CostedText {
  double cost = 0.0;
  std::u16string text;
};

// The cheapest path of a phrase's words (one word or several) read by key[0, units): each word's
// dictionary entry read by a piece of the key, the pieces in order, in each of its classes there;
// over every way to cut the key. False when no cut gives each word a class.
bool cheapestPhrasePath(const WordCandidate& phrase, const char16_t* key, size_t units,
                        DataSetWords& words, KanaLattice& lattice, CostedText* best) {
  if (phrase.unitCount == 0 || phrase.unitCount > kWordCandidateUnits) return false;
  const size_t wordCount = phrase.unitCount;
  KanaLatticeWord chosen[kWordCandidateUnits];
  bool found = false;
  const auto cut = [&](const auto& self, size_t word, size_t at) -> void {
    if (word >= wordCount) {
      if (at != units) return;
      const double cost = lattice.wordsPathCost(chosen, word, words);
      if (found && cost >= best->cost) return;
      found = true;
      best->cost = cost;
      best->text.clear();
      for (size_t k = 0; k < word; ++k) best->text += chosen[k].text;
      return;
    }
    if (word >= kWordCandidateUnits) return;  // never: wordCount is at most that
    const size_t after = wordCount - word - 1;
    for (size_t end = at + 1; end + after <= units; ++end) {
      KanaLatticeWord classes[kMostWordClasses];
      const size_t count = words.entryWords(wordIdIndex(phrase.unitIds[word]), key + at, end - at,
                                            classes, kMostWordClasses);
      for (size_t k = 0; k < count; ++k) {
        chosen[word] = classes[k];
        self(self, word + 1, end);
      }
    }
  };
  cut(cut, 0, 0);
  return found;
}

// Whether a path reads the whole reading as one inflected word: a word and its endings, each word
// after the first joining the one before it at most KanaCostModel::endingJoinCost (付い た,
// 着き ます; a particle after a word costs more: 書く に). A reading the user has typed out as such
// a word is what the user means, whatever longer word it begins (ついた: 着いた before 1日).
bool inflectedWord(const KanaLattice& lattice, const KanaLatticePath& path,
                   const JapaneseCostTable& costs) {
  if (path.nodeCount < 2) return false;
  for (uint8_t k = 0; k < path.nodeCount; ++k) {
    if (lattice.isMark(path.nodes[k]) || lattice.word(path.nodes[k]).id == 0) return false;
    if (k != 0 &&
        costs.joinCost(lattice.word(path.nodes[k - 1]).right, lattice.word(path.nodes[k]).left) >
            kKanaCostModel.endingJoinCost) {
      return false;
    }
  }
  return true;
}

// The completions offered so far, one a text at its cheapest; the place of the first word that
// gave a text orders texts of the same cost. A word that costs more than the `most`-th cheapest
// text so far cannot be among the cheapest `most`: it is passed over without reading its text,
// and without reading its key where what it costs under any reading tells as much.
// Only where the cheapest `most` hold two texts of the same cost (or the `most`-th ties the next)
// may a word passed over have given one of them an earlier place, and those words are read then.
class CompletionList {
 public:
  explicit CompletionList(size_t most) : most_(most) {}

  // What a completion may cost at most to be among the cheapest `most` of those offered so far.
  double bound() const { return bound_; }
  // The completion of the word at place `at` of the lists.
  void offer(CostedText completion, size_t at);
  // A word at place `at` that costs more than bound().
  void passOver(const WordCandidate& word, size_t at) { passed_.push_back({&word, at}); }
  // The cheapest `most` texts, cheapest first; `offerPassed(word, at)` offers a word passed over
  // where they need it.
  template <typename OfferPassed>
  std::vector<CostedText> cheapest(OfferPassed offerPassed);

 private:
  struct Offered {
    CostedText completion;
    size_t first = 0;
  };
  struct Passed {
    const WordCandidate* word = nullptr;
    size_t at = 0;
  };
  void add(CostedText completion, size_t at);
  void sortOffered();
  bool tiedAmongCheapest() const;

  const size_t most_;
  double bound_ = std::numeric_limits<double>::infinity();
  std::vector<Offered> offered_;
  std::unordered_map<std::u16string, size_t> byText_;
  std::vector<Passed> passed_;
};

void CompletionList::add(CostedText completion, size_t at) {
  const auto [found, added] = byText_.try_emplace(completion.text, offered_.size());
  if (added) {
    offered_.push_back({std::move(completion), at});
    return;
  }
  Offered& same = offered_[found->second];
  same.completion.cost = std::min(same.completion.cost, completion.cost);
  same.first = std::min(same.first, at);
}

void CompletionList::offer(CostedText completion, size_t at) {
  const double cost = completion.cost;
  add(std::move(completion), at);
  if (cost >= bound_ || offered_.size() < most_ || most_ == 0) return;
  std::vector<double> costs(offered_.size());
  for (size_t k = 0; k < offered_.size(); ++k) costs[k] = offered_[k].completion.cost;
  std::nth_element(costs.begin(), costs.begin() + static_cast<std::ptrdiff_t>(most_ - 1),
                   costs.end());
  bound_ = costs[most_ - 1];
}

void CompletionList::sortOffered() {
  std::sort(offered_.begin(), offered_.end(), [](const Offered& a, const Offered& b) {
    if (a.completion.cost != b.completion.cost) return a.completion.cost < b.completion.cost;
    return a.first < b.first;
  });
  byText_.clear();
  for (size_t k = 0; k < offered_.size(); ++k) byText_.emplace(offered_[k].completion.text, k);
}

bool CompletionList::tiedAmongCheapest() const {
  const size_t compared = std::min(offered_.size(), most_ + 1);
  for (size_t k = 1; k < compared; ++k) {
    if (offered_[k].completion.cost == offered_[k - 1].completion.cost) return true;
  }
  return false;
}

template <typename OfferPassed>
std::vector<CostedText> CompletionList::cheapest(OfferPassed offerPassed) {
  sortOffered();
  if (tiedAmongCheapest() && !passed_.empty()) {
    const std::vector<Passed> passed = std::move(passed_);
    passed_.clear();
    for (const Passed& word : passed) offerPassed(*word.word, word.at);
    sortOffered();
  }
  std::vector<CostedText> cheapest;
  for (size_t k = 0; k < offered_.size() && k < most_; ++k)
    cheapest.push_back(std::move(offered_[k].completion));
  return cheapest;
}

// The converter's words and phrases of the lists (those of the whole reading and of the longer
// readings it begins) on the lattice's scale, each read by its own key: a word the lattice reads
// the whole reading with at what its one-word path costs there; any other at what the path of its
// words read by its key costs, and for a key longer than the reading (a completion)
// KanaCostModel's cost of the kana not yet typed. A word's key is read up to the longest reading
// the lattice takes (the cost table prices a word by its whole key, however long); a
// phrase's only up to a lattice's word, as every cut of a longer key into its words is tried.
class ListEntryCosts {
 public:
  ListEntryCosts(const std::u16string& reading, CjkBridge& bridge, DataSetWords& words,
                 KanaLattice& lattice, WordLookup& lookup, DictionaryManager* manager)
      : reading_(reading),
        bridge_(bridge),
        words_(words),
        lattice_(lattice),
        lookup_(lookup),
        manager_(manager) {}

  // Reads the entry's key; true where it is the reading or a longer one that begins with it.
  bool readKey(const WordCandidate& c) {
    // The converter keeps the keys of phrases of n words in its n-th trie.
    return bridge_.keyText(static_cast<int64_t>(c.wordId), 1, key_, std::size(key_), &units_,
                           c.unitCount - 1) == kResultSuccess &&
           units_ >= reading_.size() &&
           units_ <= (c.unitCount == 1 ? kKanaLatticeLongestReading : kKanaLatticeLongestWord) &&
           std::u16string_view(key_, reading_.size()) == reading_;
  }
  // Whether the key readKey read is longer than the reading.
  bool completion() const { return units_ > reading_.size(); }
  // The cost of the word of dictionary entry `entry` read by the key readKey read.
  bool wordCost(uint32_t entry, double* cost) {
    if (!words_.wordPathCost(entry, key_, units_, lattice_, cost)) return false;
    *cost += untyped();
    return true;
  }
  // The cheapest path of the phrase read by the key readKey read, and its text.
  bool phrasePath(const WordCandidate& c, CostedText* path) {
    if (!cheapestPhrasePath(c, key_, units_, words_, lattice_, path)) return false;
    path->cost += untyped();
    return true;
  }
  // The cost of an entry that is no user's word; false where it has none.
  bool entryCost(const WordCandidate& c, double* cost) {
    if (c.unitCount == 0 || c.unitCount > kWordCandidateUnits) return false;
    const uint32_t entry = wordIdIndex(c.unitIds[0]);
    if (c.unitCount == 1 && lattice_.wholeReadingCost(makeWordId(entry, kLanguageJapanese), cost))
      return true;
    if (!readKey(c)) return false;
    if (c.unitCount == 1) return wordCost(entry, cost);
    CostedText path;
    if (!phrasePath(c, &path)) return false;
    *cost = path.cost;
    return true;
  }
  // The cost of the user's word `c` of a longer reading, a prediction of the user's own pick: the
  // cheapest path of its conversion's words read by its reading (read as far as readKey reads a
  // key), as a completion, less what KanaCostModel gives a word picked before. False where it is
  // no such word or no cut of its reading gives each word a class.
  bool userCompletion(const WordCandidate& c, CostedText* path) {
    auto* user = static_cast<UserDictionary*>(lookup_.userDictionary());
    std::u16string reading;
    WordCandidate phrase;
    if (user == nullptr ||
        !userConversionWords(c, *user, kLanguageJapanese, &reading, &phrase) ||
        reading.size() <= reading_.size() ||
        reading.size() >
            (phrase.unitCount == 1 ? kKanaLatticeLongestReading : kKanaLatticeLongestWord) ||
        reading.compare(0, reading_.size(), reading_) != 0 ||
        !cheapestPhrasePath(phrase, reading.data(), reading.size(), words_, lattice_, path)) {
      return false;
    }
    path->cost += kKanaCostModel.completionCost - kKanaCostModel.pickedCompletionCost;
    return true;
  }
  // The cost of a word or phrase entryCost has none for (a word the cost table lacks, a phrase no
  // cut of its key gives each word a class): the reading's cheapest path, KanaCostModel's
  // uncostedEntryCost more and what the caches' count of its first word takes off. False for an
  // entry of no words or one whose text no path may hold (letters, ＴＯＫＹＯ), which keeps the
  // place its counted score gave it.
  bool unreadEntryCost(const WordCandidate& c, double cheapestPath, double* cost) {
    if (c.unitCount == 0 || c.unitCount > kWordCandidateUnits) return false;
    const WordId first = makeWordId(wordIdIndex(c.unitIds[0]), kLanguageJapanese);
    char16_t text[kWordTextUnits + 1] = {};  // the last unit ends even a text that fills the rest
    uint8_t attribute = 0;
    if (lookup_.getWordText(first, text, &attribute) != kResultSuccess ||
        !isConvertiblePhraseText(text))
      return false;
    *cost = cheapestPath + kKanaCostModel.uncostedEntryCost - wordCountCost(manager_, first);
    return true;
  }

 private:
  double untyped() const { return completion() ? kKanaCostModel.completionCost : 0.0; }

  const std::u16string& reading_;
  CjkBridge& bridge_;
  DataSetWords& words_;
  KanaLattice& lattice_;
  WordLookup& lookup_;
  DictionaryManager* manager_;
  char16_t key_[kKanaLatticeLongestReading + 1] = {};
  uint64_t units_ = 0;
};

// The completions of the reading among the converter's words and phrases of the lists and the
// user's words of `userWords` (the list the converter hands the user's words of the reading in),
// at what ListEntryCosts gives them; one a text, cheapest first, at most `most`.
std::vector<CostedText> costCompletions(std::initializer_list<const WordCandidateList*> lists,
                                        const WordCandidateList& userWords,
                                        ListEntryCosts& costs, DataSetWords& words,
                                        KanaLattice& lattice, size_t most) {
  CompletionList found(most);
  // A word is passed over, when `bounded`, as soon as it is known to cost more than bound().
  const auto offerWord = [&](const WordCandidate& c, size_t at, bool bounded) {
    const uint32_t entry = wordIdIndex(c.unitIds[0]);
    double cost = 0.0;
    if (bounded && words.wordPathCostBound(entry, lattice, &cost) &&
        cost + kKanaCostModel.completionCost > found.bound()) {
      found.passOver(c, at);
      return;
    }
    if (!costs.readKey(c) || !costs.completion() || !costs.wordCost(entry, &cost)) return;
    if (bounded && cost > found.bound()) {
      found.passOver(c, at);
      return;
    }
    char16_t text[kKanaLatticeWordUnits] = {};
    if (words.entryText(entry, text)) found.offer({cost, text}, at);
  };
  size_t at = 0;
  for (const WordCandidateList* list : lists) {
    for (const WordCandidate& c : *list) {
      ++at;
      CostedText path;
      if (c.readingBacked != 0) {
        if (costs.userCompletion(c, &path)) found.offer(std::move(path), at);
        continue;
      }
      if (c.unitCount == 0 || c.unitCount > kWordCandidateUnits) continue;
      if (c.unitCount == 1) {
        offerWord(c, at, true);
        continue;
      }
      if (!costs.readKey(c) || !costs.completion() || !costs.phrasePath(c, &path)) continue;
      found.offer(std::move(path), at);
    }
  }
  for (const WordCandidate& c : userWords) {
    ++at;
    CostedText path;
    if (c.readingBacked != 0 && costs.userCompletion(c, &path)) found.offer(std::move(path), at);
  }
  return found.cheapest([&](const WordCandidate& c, size_t place) { offerWord(c, place, false); });
}

// Reads the user's picked conversions again when the user dictionary or the data set has changed
// since they were read. Each is weighed against what `lattice` (made, and built again after this)
// gives its reading with nothing learned; what the words answer has then changed, and the
// lattice's words take a new revision.
void learnUserKanaWords(BuilderState& state, const UserDictionary* user, WordLookup& lookup,
                        const JapaneseCostTable& costs, DataSetWords& words, KanaLattice* lattice) {
  LearnedKanaWords& learned = state.kanaLearned;
  const uint64_t revision = user != nullptr ? user->revision() : 0;
  if (lattice == nullptr || !learned.stale(revision, costs.mapping())) return;
  ++state.kanaWordsRevision;
  learned.begin(revision, costs.mapping());
  if (user == nullptr) return;
  std::vector<std::pair<std::u16string, std::u16string>> conversions;
  forEachUserKanaConversion(*user, lookup, kLanguageJapanese, kLongestLearnedReading,
                            [&](const std::u16string& reading, const std::u16string& text) {
                              conversions.emplace_back(reading, text);
                            });
  const KanaSpanWords spans = [&](const char16_t* reading,
                                  size_t length) -> const std::vector<KanaLatticeWord>& {
    return words.spanWords(reading, length);
  };
  const KanaFirstConversion first = [&](const std::u16string& reading) {
    KanaLatticePath path;
    char16_t text[kLookupMaxUnits + 1] = {};
    if (lattice->build(reading.data(), reading.size(), 0, 0, costs, words) != kResultSuccess ||
        lattice->bestPaths(&path, 1) != 1 || !lattice->pathText(path, text, std::size(text))) {
      return std::u16string();
    }
    return std::u16string(text);
  };
  const KanaJoinCost joins = [&](uint16_t right, uint16_t left) {
    return costs.joinCost(right, left);
  };
  for (const auto& [reading, text] : conversions) learned.weigh(reading, text, spans, first, joins);
  for (const auto& [reading, text] : conversions) learned.learn(reading, text);
  ++state.kanaWordsRevision;
}

// The data set's words as a build over the dictionary costs them.
DataSetWords dataSetWords(BuilderState& state, const ConversionBuildServices& services,
                          KanaBuildSteps& steps, uint8_t dictionary,
                          const JapaneseCostTable& costs) {
  double normaliser = 0.0;
  if (!steps.countNormaliser(dictionary, &normaliser)) normaliser = 0.0;
  const KanaWordsSource source{static_cast<uint32_t>(services.scoring.appCategory), dictionary,
                               normaliser};
  if (!(source == state.kanaWordsSource)) {
    state.kanaWordsSource = source;
    ++state.kanaWordsRevision;
  }
  return DataSetWords(state, *services.bridge, services.words, services.scoring.dictionaries, costs,
                      static_cast<uint32_t>(services.scoring.appCategory), normaliser,
                      state.kanaLearned);
}

}  // namespace

void KanaCandidateBuilder::learnPickedKanaWords(KanaBuildRequest& r) {
  if (services_.bridge == nullptr || services_.bridge->japaneseCosts() == nullptr) return;
  const JapaneseCostTable& costs = *services_.bridge->japaneseCosts();
  DataSetWords words = dataSetWords(state_, services_, steps_, r.dictionaryId, costs);
  learnUserKanaWords(state_, static_cast<const UserDictionary*>(services_.words.userDictionary()),
                     services_.words, costs, words, state_.kanaLattice.get());
}

bool KanaCandidateBuilder::costKanaReading(KanaBuildRequest& r) {
  InputRecord& input = *r.input;
  const JapaneseCostTable& costs = *services_.bridge->japaneseCosts();
  std::vector<std::u16string>& conversions = state_.kanaLatticeConversions;
  conversions.clear();
  const std::u16string reading = latticeReading(input, r.inputType == kKanaInputType);
  state_.kanaLatticeReading = reading;
  DataSetWords words = dataSetWords(state_, services_, steps_, r.dictionaryId, costs);
  const bool fits = !reading.empty() && reading.size() <= kKanaLatticeLongestReading;
  std::unique_ptr<KanaLattice>& lattice = state_.kanaLattice;
  if (fits && !lattice) {
    lattice.reset(new (std::nothrow) KanaLattice());
    if (!lattice) r.status = kResultOutOfMemory;
  }
  learnUserKanaWords(state_, static_cast<const UserDictionary*>(services_.words.userDictionary()),
                     services_.words, costs, words, lattice.get());
  const WordId previous = r.contextCount > 0 ? r.context[0] : 0;
  const WordId earlier = r.contextCount > 1 ? r.context[1] : 0;
  const bool marked = std::any_of(reading.begin(), reading.end(), isKanaLatticeMark);
  r.marked = marked;
  const bool built = fits && lattice &&
                     lattice->build(reading.data(), reading.size(), earlier, previous, costs,
                                    words) == kResultSuccess;
  // A user's word that leads the whole-reading words keeps the lattice's conversions off the page.
  const WordCandidateList& primary = state_.conversion.primary();
  const bool userLeads = !primary.empty() && primary[0].readingBacked != 0;
  if (!built) return !userLeads;
  // No word of the converter reads a reading that holds a mark: the paths go first.
  const bool pathsFirst = !userLeads || marked;
  ListEntryCosts listCosts(reading, *services_.bridge, words, *lattice, services_.words,
                           services_.scoring.dictionaries);
  const std::vector<CostedText> completions =
      marked ? std::vector<CostedText>{}
             : costCompletions({&state_.conversion.primary(), &state_.conversion.secondary()},
                               state_.conversion.leading(), listCosts, words, *lattice,
                               kKanaCostModel.pageConversions);
  // The rest of the page's conversions follow the same cost, both lists as one.
  KanaLatticePath cheapest;
  const bool anyPath = lattice->bestPaths(&cheapest, 1) == 1;
  if (placeJapaneseEntriesByCost(&state_.conversion.primary(), &state_.conversion.secondary(),
                                 [&](const WordCandidate& c, double* cost) {
                                   return listCosts.entryCost(c, cost) ||
                                          (anyPath &&
                                           listCosts.unreadEntryCost(c, cheapest.cost, cost));
                                 })) {
    state_.kanaListsCosted = true;
  } else {
    r.status = kResultOutOfMemory;
  }

  KanaLatticePath paths[2 * kPathsAsked];
  size_t count = lattice->bestPaths(paths, kPathsAsked);
  count += lattice->firstWordPaths(words, paths + count, kPathsAsked);
  std::stable_sort(paths, paths + count, [](const KanaLatticePath& a, const KanaLatticePath& b) {
    return a.cost < b.cost;
  });
  if (count != 0) {
    const KanaLatticeWord& last = lattice->word(paths[0].nodes[paths[0].nodeCount - 1]);
    std::stable_partition(paths + 1, paths + count, [&](const KanaLatticePath& p) {
      return !standsForAnEnding(*lattice, p, last) && !joinsNumeralToKatakana(*lattice, p);
    });
  }
  // The completions go among the paths by cost, the paths keeping their order; an inflected word
  // the reading spells whole goes before them all.
  size_t next = 0;
  const auto offer = [&](const std::u16string& text) {
    if (std::find(conversions.begin(), conversions.end(), text) == conversions.end())
      conversions.push_back(text);
  };
  for (size_t k = 0; k < count; ++k) {
    char16_t text[kLookupMaxUnits + 1] = {};
    if (!lattice->pathText(paths[k], text, std::size(text)) ||
        !convertiblePath(*lattice, paths[k])) {
      continue;
    }
    if (!inflectedWord(*lattice, paths[k], costs)) {
      for (; next < completions.size() && completions[next].cost < paths[k].cost; ++next)
        offer(completions[next].text);
    }
    offer(text);
  }
  for (; next < completions.size(); ++next) offer(completions[next].text);
  return pathsFirst;
}

void KanaCandidateBuilder::addKanaLatticeCandidates(KanaBuildRequest& r, uint16_t room) {
  if (state_.kanaLatticeReading != latticeReading(*r.input, r.inputType == kKanaInputType)) return;
  InputRecord& input = *r.input;
  SuggestionEntryList* output = r.request->candidates;
  const uint8_t samePage = !output->empty() && state_.sources.candidatePageCount != 0 ? 1 : 0;
  size_t added = 0;
  for (const std::u16string& text : state_.kanaLatticeConversions) {
    if (added == kKanaCostModel.pageConversions || added == room) break;
    const size_t before = output->size();
    r.status =
        steps_.addCandidate(text.c_str(), output, &input, kKindSegmentation, samePage, 0, -1);
    if (r.status != kResultSuccess) return;
    if (output->size() == before + 1) ++added;
  }
  r.added += added;
}
