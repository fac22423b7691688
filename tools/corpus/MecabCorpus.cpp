#include "corpus/MecabCorpus.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <set>

#include "corpus/JapaneseText.h"

namespace jacorpus {
namespace {

constexpr std::string_view kSymbol = "記号";
constexpr std::string_view kNoun = "名詞";
constexpr std::string_view kParticle = "助詞";
constexpr std::string_view kVerb = "動詞";
constexpr std::string_view kAdjective = "形容詞";
// How many of a morpheme's features name its class.
constexpr size_t kClassFeatures = 6;

std::vector<std::string_view> splitFeatures(std::string_view features) {
  std::vector<std::string_view> fields;
  size_t start = 0;
  while (true) {
    const size_t comma = features.find(',', start);
    fields.push_back(features.substr(start, comma - start));
    if (comma == std::string_view::npos) return fields;
    start = comma + 1;
  }
}

bool hasLatinOrDigit(const std::string& text) {
  const std::u32string chars = decodeUtf8(text);
  return std::any_of(chars.begin(), chars.end(), isLatinOrDigit);
}

// The features that name a morpheme's class: its part of speech with the three subdivisions, the
// kind of inflection and the inflected form (動詞,自立,*,*,五段・カ行イ音便,連用形).
std::string partOfSpeech(const Morpheme& m) {
  size_t end = 0;
  for (size_t field = 0; field < kClassFeatures && end != std::string::npos; ++field)
    end = m.features.find(',', end == 0 ? 0 : end + 1);
  return m.features.substr(0, end);
}

bool holdsKanji(const std::string& text) {
  const std::u32string chars = decodeUtf8(text);
  return std::any_of(chars.begin(), chars.end(), isKanji);
}

// The second feature, the sub-class of the part of speech (接続助詞, 接尾 ...).
std::string_view subClass(const Morpheme& m) {
  const std::string_view features = m.features;
  const size_t comma = features.find(',');
  if (comma == std::string_view::npos) return {};
  const std::string_view rest = features.substr(comma + 1);
  return rest.substr(0, rest.find(','));
}

// An adverb, or a noun that stands as one (今, 明日: 名詞,副詞可能).
bool leadsVerb(const Morpheme& m) {
  return m.partOfSpeech == "副詞" || (m.partOfSpeech == kNoun && subClass(m) == "副詞可能");
}

bool isFunctionWord(const Morpheme& m) {
  return m.partOfSpeech == "助詞" || m.partOfSpeech == "助動詞";
}

bool cutsFragment(const Morpheme& m) {
  return m.partOfSpeech == kSymbol || !m.hasReading || hasLatinOrDigit(m.surface);
}

std::string surfaceText(const Analysis& analysis) {
  std::string text;
  for (const Morpheme& m : analysis) text += m.surface;
  return text;
}

struct Span {
  size_t begin;
  size_t end;
};

// The character offsets where the morphemes of an analysis start, and the end of the last.
std::vector<size_t> boundaries(const Analysis& analysis) {
  std::vector<size_t> offsets{0};
  for (const Morpheme& m : analysis)
    offsets.push_back(offsets.back() + decodeUtf8(m.surface).size());
  return offsets;
}

// The reading of the morphemes of `analysis` that lie within characters [begin, end); a
// morpheme without a reading stands for itself.
std::string spanReading(const Analysis& analysis, const std::vector<size_t>& offsets, Span span) {
  std::string reading;
  for (size_t i = 0; i < analysis.size(); ++i) {
    if (offsets[i] < span.begin || offsets[i + 1] > span.end) continue;
    const Morpheme& m = analysis[i];
    reading += m.hasReading ? encodeUtf8(toHiragana(decodeUtf8(m.reading))) : "\x01" + m.surface;
  }
  return reading;
}

// The spans of characters that the two analyses read differently: between two offsets where
// both put a morpheme boundary, the readings of their morphemes differ.
std::vector<Span> readingDifferences(const Analysis& best, const Analysis& second) {
  const std::vector<size_t> a = boundaries(best);
  const std::vector<size_t> b = boundaries(second);
  if (a.back() != b.back()) return {{0, std::max(a.back(), b.back())}};
  std::vector<size_t> common;
  std::set_intersection(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(common));
  std::vector<Span> differences;
  for (size_t k = 0; k + 1 < common.size(); ++k) {
    const Span span{common[k], common[k + 1]};
    if (spanReading(best, a, span) != spanReading(second, b, span)) differences.push_back(span);
  }
  return differences;
}

// Splits morphemes [begin, end) into pieces of at most kLongestItem kana, cut only after a
// particle or auxiliary that a word of another class follows; a piece between two such places
// that is longer stays whole.
std::vector<Span> fragmentPieces(const Analysis& analysis, const std::vector<size_t>& kana,
                                 size_t begin, size_t end) {
  size_t total = 0;
  for (size_t i = begin; i < end; ++i) total += kana[i];
  if (total <= kLongestItem) return {{begin, end}};
  std::vector<Span> chunks;
  size_t chunkStart = begin;
  for (size_t i = begin; i < end; ++i) {
    const bool boundary =
        i + 1 == end || (isFunctionWord(analysis[i]) && !isFunctionWord(analysis[i + 1]));
    if (boundary) {
      chunks.push_back({chunkStart, i + 1});
      chunkStart = i + 1;
    }
  }
  std::vector<Span> pieces;
  size_t length = 0;
  for (const Span& chunk : chunks) {
    size_t chunkLength = 0;
    for (size_t i = chunk.begin; i < chunk.end; ++i) chunkLength += kana[i];
    if (!pieces.empty() && pieces.back().end == chunk.begin &&
        length + chunkLength <= kLongestItem) {
      pieces.back().end = chunk.end;
      length += chunkLength;
    } else {
      pieces.push_back(chunk);
      length = chunkLength;
    }
  }
  return pieces;
}

}  // namespace

bool MecabReader::next(Analysis& analysis) {
  if (peeked_) {
    analysis = std::move(*peeked_);
    peeked_.reset();
    return true;
  }
  return read(analysis);
}

const Analysis* MecabReader::peek() {
  if (!peeked_) {
    Analysis analysis;
    if (!read(analysis)) return nullptr;
    peeked_ = std::move(analysis);
  }
  return &*peeked_;
}

bool MecabReader::read(Analysis& analysis) {
  analysis.clear();
  std::string line;
  while (std::getline(in_, line)) {
    ++line_;
    if (line == "EOS") return true;
    const size_t tab = line.find('\t');
    if (tab == std::string::npos || tab == 0) {
      error_ = "line " + std::to_string(line_) + " is neither \"surface\\tfeatures\" nor EOS";
      return false;
    }
    const std::vector<std::string_view> fields =
        splitFeatures(std::string_view(line).substr(tab + 1));
    Morpheme m;
    m.surface = line.substr(0, tab);
    m.partOfSpeech = fields[0];
    m.features = line.substr(tab + 1);
    if (fields.size() >= 8 && fields[7] != "*") {
      m.reading = fields[7];
      m.hasReading = true;
    }
    analysis.push_back(std::move(m));
  }
  if (!analysis.empty()) error_ = "the input ends inside a sentence (no EOS)";
  return false;
}

std::optional<std::string> hiraganaReading(const Morpheme& m) {
  const std::u32string surface = decodeUtf8(m.surface);
  std::u32string reading;
  if (m.hasReading) {
    reading = toHiragana(decodeUtf8(m.reading));
  } else if (!surface.empty() && std::all_of(surface.begin(), surface.end(), isKana)) {
    reading = toHiragana(surface);
  }
  if (!isHiraganaReading(reading)) return std::nullopt;
  return encodeUtf8(reading);
}

bool endsWord(const Morpheme& before, const Morpheme& m) {
  const bool afterVerb = before.partOfSpeech == "動詞";
  const bool afterInflected =
      afterVerb || before.partOfSpeech == "形容詞" || before.partOfSpeech == "助動詞";
  if (m.partOfSpeech == "助動詞") return afterInflected;
  if (m.partOfSpeech == "動詞") return afterVerb && subClass(m) == "接尾";
  return m.partOfSpeech == kParticle && subClass(m) == "接続助詞" &&
         (m.surface == "て" || m.surface == "で") && afterInflected;
}

bool isCountSkipped(const Morpheme& m) {
  return m.partOfSpeech == kSymbol || hasLatinOrDigit(m.surface);
}

namespace {

// The whole words of a run of counted morphemes as they are met, and the pairs of two of them of
// which one has endings.
class WholeWordPairs {
 public:
  explicit WholeWordPairs(std::map<CorpusCounts::Pair, uint64_t>* pairs) : pairs_(*pairs) {}
  ~WholeWordPairs() { breakRun(); }

  void add(const Morpheme& m, const std::string& reading) {
    if (!current_.surface.empty() && endsWord(*last_, m)) {
      current_.surface += m.surface;
      current_.reading += reading;
      current_.endings = true;
    } else {
      finishWord();
      current_ = {
          m.surface, reading, false,
          m.partOfSpeech == kParticle || m.partOfSpeech == "接頭詞" || m.partOfSpeech == kNoun};
    }
    last_ = &m;
  }

  void breakRun() {
    finishWord();
    previous_ = {};
  }

 private:
  struct Word {
    std::string surface;
    std::string reading;
    bool endings = false;
    bool joinedToNext = false;  // a particle, a prefix or a noun
  };

  void finishWord() {
    if (current_.surface.empty()) return;
    if (!previous_.surface.empty() && (previous_.endings || current_.endings) &&
        !previous_.joinedToNext) {
      ++pairs_[{previous_.surface, previous_.reading, current_.surface, current_.reading}];
    }
    previous_ = std::move(current_);
    current_ = {};
  }

  std::map<CorpusCounts::Pair, uint64_t>& pairs_;
  Word previous_;
  Word current_;
  const Morpheme* last_ = nullptr;
};

}  // namespace

void CorpusCounts::add(const Analysis& sentence) {
  // The counted words since the last break: surface and reading, and each one's morpheme.
  std::vector<std::pair<std::string, std::string>> chain;
  std::vector<const Morpheme*> kept;
  const std::pair<std::string, std::string>* previous = nullptr;
  bool previousParticle = false;
  bool previousInflecting = false;
  WholeWordPairs wholeWords(&pairs);
  for (const Morpheme& m : sentence) {
    std::optional<std::string> reading;
    if (!isCountSkipped(m)) reading = hiraganaReading(m);
    if (!reading) {
      previous = nullptr;
      chain.clear();
      kept.clear();
      wholeWords.breakRun();
      continue;
    }
    wholeWords.add(m, *reading);
    const auto word = words.try_emplace({m.surface, *reading}, 0).first;
    ++word->second;
    ++classes[{m.surface, partOfSpeech(m)}];
    if ((m.partOfSpeech == kVerb || m.partOfSpeech == kAdjective) && holdsKanji(m.surface))
      ++inflections[{m.surface, *reading, partOfSpeech(m)}];
    if (previous) {
      ++pairs[{previous->first, previous->second, m.surface, *reading}];
      if (previousInflecting && isFunctionWord(m))
        forms.insert({previous->first, previous->second, m.surface, *reading});
    }
    // The noun before the particle, and the compounds of up to kMostTripleNouns nouns that end
    // there (救急 車 is the one word 救急車 to a converter).
    if (previousParticle && chain.size() >= 2) {
      std::string surface;
      std::string nounReading;
      for (size_t k = 1; k <= kMostTripleNouns && k + 1 <= chain.size(); ++k) {
        const size_t at = chain.size() - 1 - k;
        if (kept[at]->partOfSpeech != kNoun) break;
        surface.insert(0, chain[at].first);
        nounReading.insert(0, chain[at].second);
        ++triples[{surface, nounReading, previous->first, previous->second, m.surface, *reading}];
      }
    }
    // An adverb or a time word, the verb with kanji after it and the verb's ending (今 着い た,
    // やっと 着い た): the word that tells a verb from its homophones stands before it, where the
    // pair of the verb and its ending does not reach. A verb in kana has no homophones to tell
    // apart, and its triples would lift kana readings of any verb (どう し て in かどうして).
    if (kept.size() >= 2 && kept.back()->partOfSpeech == kVerb && holdsKanji(previous->first) &&
        endsWord(*kept.back(), m) && leadsVerb(*kept[kept.size() - 2])) {
      const auto& [leadSurface, leadReading] = chain[chain.size() - 2];
      ++triples[{leadSurface, leadReading, previous->first, previous->second, m.surface, *reading}];
    }
    chain.emplace_back(m.surface, *reading);
    kept.push_back(&m);
    previous = &word->first;
    previousParticle = m.partOfSpeech == kParticle;
    previousInflecting = m.partOfSpeech == kVerb || m.partOfSpeech == kAdjective;
  }
}

namespace {

// Counts by spelling, under a key of the words around the spelled one.
using SpellingCounts =
    std::map<std::tuple<std::string, std::string, std::string>, std::map<std::string, uint64_t>>;

// How often `table` counts spellings other than `own` under `key`.
uint64_t otherSpellings(const SpellingCounts& table,
                        const std::tuple<std::string, std::string, std::string>& key,
                        const std::string& own) {
  const auto found = table.find(key);
  uint64_t others = 0;
  if (found == table.end()) return others;
  for (const auto& [spelling, count] : found->second) {
    if (spelling != own) others += count;
  }
  return others;
}

}  // namespace

void addEverydayPairs(CorpusCounts* counts, const CorpusCounts& everyday) {
  // How often the counted text joins each first word (surface and reading) to each spelling of
  // each next reading; how often it joins each spelling with kanji of each first reading to each
  // next word; and how often it writes each spelling of each reading.
  SpellingCounts joined;
  SpellingCounts formed;
  for (const auto& [pair, count] : counts->pairs) {
    const auto& [surface, reading, nextSurface, nextReading] = pair;
    joined[{surface, reading, nextReading}][nextSurface] += count;
    if (holdsKanji(surface)) formed[{reading, nextSurface, nextReading}][surface] += count;
  }
  std::map<std::string, std::map<std::string, uint64_t>> spellingsOf;
  for (const auto& [word, count] : counts->words) spellingsOf[word.second][word.first] += count;
  const auto outspelt = [&](const std::string& surface, const std::string& reading) {
    const auto found = spellingsOf.find(reading);
    if (found == spellingsOf.end()) return false;
    const auto own = found->second.find(surface);
    const uint64_t ownCount = own != found->second.end() ? own->second : 0;
    return std::any_of(found->second.begin(), found->second.end(),
                       [&](const auto& spelling) { return spelling.second > ownCount; });
  };
  for (const auto& [pair, count] : everyday.pairs) {
    const auto weighted = static_cast<uint64_t>(std::llround(count * kEverydayPairWeight));
    const auto& [surface, reading, nextSurface, nextReading] = pair;
    if (weighted == 0 ||
        otherSpellings(joined, {surface, reading, nextReading}, nextSurface) >= weighted) {
      continue;
    }
    const bool form = everyday.forms.count(pair) != 0 && holdsKanji(surface);
    if (form ? otherSpellings(formed, {reading, nextSurface, nextReading}, surface) >= weighted
             : outspelt(surface, reading)) {
      continue;
    }
    counts->pairs[pair] += weighted;
  }
}

namespace {

// A triple's noun and particle (surfaces and readings) and its third word's reading: what it
// chooses a spelling for.
using TripleContext = std::array<std::string, 5>;

TripleContext contextOf(const CorpusCounts::Triple& t) { return {t[0], t[1], t[2], t[3], t[5]}; }

}  // namespace

void addEverydayTriples(CorpusCounts* counts, const CorpusCounts& everyday) {
  std::set<TripleContext> chosen;
  for (const auto& [triple, count] : counts->triples) chosen.insert(contextOf(triple));
  for (const auto& [triple, count] : everyday.triples) {
    if (chosen.count(contextOf(triple)) != 0) continue;
    counts->triples[triple] += count;
  }
}

void keepChosenTripleSpellings(CorpusCounts* counts) {
  std::map<TripleContext, uint64_t> most;
  for (const auto& [triple, count] : counts->triples) {
    uint64_t& best = most[contextOf(triple)];
    best = std::max(best, count);
  }
  std::erase_if(counts->triples,
                [&](const auto& entry) { return entry.second < most[contextOf(entry.first)]; });
}

std::vector<EvaluationItem> evaluationItems(const Analysis& best, const Analysis* second) {
  const std::vector<size_t> offsets = boundaries(best);
  std::vector<std::u32string> readings;
  std::vector<size_t> kana;
  for (const Morpheme& m : best) {
    readings.push_back(toHiragana(decodeUtf8(m.reading)));
    kana.push_back(readings.back().size());
  }
  const std::vector<Span> differences =
      second ? readingDifferences(best, *second) : std::vector<Span>{};

  std::vector<EvaluationItem> items;
  const auto addPiece = [&](Span piece) {
    std::u32string reading;
    std::string surface;
    for (size_t i = piece.begin; i < piece.end; ++i) {
      reading += readings[i];
      surface += best[i].surface;
    }
    if (reading.size() < kShortestItem || reading.size() > kLongestItem) return;
    if (!isHiraganaReading(reading)) return;
    const std::u32string chars = decodeUtf8(surface);
    if (std::none_of(chars.begin(), chars.end(),
                     [](char32_t c) { return isKanji(c) || isKatakana(c); })) {
      return;
    }
    const size_t begin = offsets[piece.begin];
    const size_t end = offsets[piece.end];
    if (std::any_of(differences.begin(), differences.end(),
                    [&](Span d) { return d.begin < end && begin < d.end; })) {
      return;
    }
    items.push_back({encodeUtf8(reading), std::move(surface)});
  };
  size_t i = 0;
  while (i < best.size()) {
    if (cutsFragment(best[i])) {
      ++i;
      continue;
    }
    size_t end = i;
    while (end < best.size() && !cutsFragment(best[end])) ++end;
    for (Span piece : fragmentPieces(best, kana, i, end)) addPiece(piece);
    i = end;
  }
  return items;
}

bool SecondBestReader::next(const Analysis& best, std::optional<Analysis>& second) {
  second.reset();
  Analysis first;
  if (!reader_.next(first)) {
    error_ = reader_.error().empty() ? "the second-best analyses end early" : reader_.error();
    return false;
  }
  if (surfaceText(first) != surfaceText(best)) {
    error_ = "the second-best analyses are not of the same sentences";
    return false;
  }
  const Analysis* following = reader_.peek();
  if (!following && !reader_.error().empty()) {
    error_ = reader_.error();
    return false;
  }
  // The following analysis is the next sentence's unless it reads the same text otherwise.
  if (following && *following != first && surfaceText(*following) == surfaceText(best)) {
    second.emplace();
    reader_.next(*second);
  }
  return true;
}

}  // namespace jacorpus
