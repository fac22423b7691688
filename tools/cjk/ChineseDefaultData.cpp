/*
 * Gathers word counts, readings and shape codes from text sources and derives from them the key
 * rows of the input methods. The readers run in a fixed order, because later ones rescale, reorder
 * or extend the counts earlier ones stored in words_, and test characters against sets filled
 * before them. Once loading is done, the row maker only reads this state: it picks the characters
 * to offer, splits their counts over their readings, adds the words under their likely readings,
 * and turns it all into phonetic and shape keys.
 */
#include "cjk/ChineseDefaultData.h"

#include <bzlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <set>
#include <sstream>
#include <tuple>

#include "cjk/TerraPinyin.h"
#include "context/FollowerList.h"
#include "dictionary/DictionaryDescription.h"

namespace cjkdata {

using cjktable::splitFields;

namespace {

// Matches the basic block alone, so a character of another block is offered by offeredCharacters
// only when a word in words_ contains it.
bool isUnifiedIdeograph(char16_t c) { return c >= 0x4E00 && c <= 0x9FFF; }

// Ranks the words the heaviest first, by their text where they weigh the same.
template <typename Weight>
void sortByWeight(std::vector<std::u16string>* words, const Weight& weight) {
  // The fallback to the text gives distinct words a strict order at equal weight too, so the
  // ranking does not depend on the order they came in.
  std::sort(words->begin(), words->end(), [&](const std::u16string& x, const std::u16string& y) {
    const double weightX = weight(x);
    const double weightY = weight(y);
    return weightX != weightY ? weightX > weightY : x < y;
  });
}

// A homophone's weight in the spoken order: count^(1 - kSpokenOrderShare) x spoken
// count^kSpokenOrderShare, as logarithms.
double spokenWeight(uint64_t count, uint64_t spoken) {
  // Each count is raised to at least 1, whose logarithm is 0, because the logarithm of 0 is minus
  // infinity and would sink a word whatever its other count.
  return (1 - kSpokenOrderShare) * std::log(std::max<double>(static_cast<double>(count), 1)) +
         kSpokenOrderShare * std::log(std::max<double>(static_cast<double>(spoken), 1));
}

// Readings as map keys: by letters, then tone, syllable by syllable.
struct SyllablesOrder {
  bool operator()(const std::vector<Syllable>& x, const std::vector<Syllable>& y) const {
    // A reading that begins another sorts before it. Tones take part, so words grouped under this
    // order are homophones in tone as well as in letters.
    return std::lexicographical_compare(
        x.begin(), x.end(), y.begin(), y.end(), [](const Syllable& a, const Syllable& b) {
          return std::tie(a.letters, a.tone) < std::tie(b.letters, b.tone);
        });
  }
};

// "U+4E2D" -> 0x4E2D; nullopt outside the Basic Multilingual Plane or for anything else.
std::optional<char16_t> unihanCharacter(const std::string& field) {
  // The length test lets four or five digits through. U+20000 passes it and is refused below for
  // exceeding 0xFFFF; a character that is no hex digit stops strtoul early and leaves `end` short
  // of the terminator.
  if (field.size() < 6 || field.size() > 7 || field.compare(0, 2, "U+") != 0) return std::nullopt;
  char* end = nullptr;
  const unsigned long code = std::strtoul(field.c_str() + 2, &end, 16);
  if (*end != '\0' || code > 0xFFFF) return std::nullopt;
  return static_cast<char16_t>(code);
}

// A phrase's usage count is on the logarithmic scale of the caches' counts, so that a phrase and
// the characters it spans can be weighed against each other.
void addKeyRow(std::vector<cjktable::PhraseRow>* rows, const std::u16string& key,
               std::vector<uint8_t> syllables, const std::u16string& phrase, uint32_t count) {
  // The floor keeps a row's usage at 1 or more, whatever the logarithmic scale makes of a small
  // count.
  const uint32_t usage = std::max<uint32_t>(1, logarithmicCount(count));
  rows->push_back({dictionaryfile::encodeUtf8(key), std::move(syllables), phrase, usage});
}

// The Pinyin key (letters) and the Zhuyin key (letters and tone marks) of a reading, with the
// length of each syllable; false when a syllable has no Zhuyin.
bool phoneticKeys(const std::vector<Syllable>& syllables, std::u16string* pinyin,
                  std::vector<uint8_t>* pinyinLengths, std::u16string* zhuyin,
                  std::vector<uint8_t>* zhuyinLengths) {
  for (const Syllable& syllable : syllables) {
    const auto key = zhuyinKey(syllable);
    // On failure the outputs keep the syllables appended so far. They are never cleared here, so a
    // caller passes them empty and drops them when the result is false, as addReading in makeRows
    // does.
    if (!key) return false;
    zhuyin->append(*key);
    zhuyinLengths->push_back(static_cast<uint8_t>(key->size()));
    pinyin->append(syllable.letters.begin(), syllable.letters.end());
    // The Pinyin key carries no tone, so its lengths count letters alone: zhong in any tone adds
    // 5.
    pinyinLengths->push_back(static_cast<uint8_t>(syllable.letters.size()));
  }
  return true;
}

}  // namespace

// Reads a whole file into memory and decompresses it when its name ends in .bz2; the suffix
// decides, not the content. nullopt comes with a message in `error`.
std::optional<std::string> readSourceFile(const std::string& path, std::string* error) {
  if (!path.ends_with(".bz2")) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
      *error = "cannot read " + path;
      return std::nullopt;
    }
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // The FILE closes itself on every return, but the bzip2 handle on top of it has to be closed by
  // hand, and first, since BZ2_bzReadClose does not close the FILE beneath.
  std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
  int status = BZ_OK;
  BZFILE* bz = file ? BZ2_bzReadOpen(&status, file.get(), 0, 0, nullptr, 0) : nullptr;
  if (bz == nullptr || status != BZ_OK) {
    if (bz != nullptr) BZ2_bzReadClose(&status, bz);
    *error = "cannot read " + path;
    return std::nullopt;
  }
  std::string text;
  char buffer[1 << 16];
  // BZ_OK means that more may follow. The end of the stream or an error ends the loop, and bytes
  // delivered together with the end are still appended.
  while (status == BZ_OK) {
    const int read = BZ2_bzRead(&status, bz, buffer, sizeof buffer);
    if (read > 0) text.append(buffer, static_cast<size_t>(read));
  }
  // The result is noted before closing, because BZ2_bzReadClose writes its own status into the
  // same variable. A file cut short ends in an error rather than BZ_STREAM_END, so half a text is
  // not handed on.
  const bool complete = status == BZ_STREAM_END;
  BZ2_bzReadClose(&status, bz);
  if (!complete) {
    *error = "cannot decompress " + path;
    return std::nullopt;
  }
  return text;
}

// Merges a "word count" list into words_; load may run it on two lists. A blank line is passed
// over and a line without a second field fails with its number, counted from 1. A word that
// hanText does not accept, or that is longer than kMaxWordLength, is skipped without an error.
bool ChineseSources::readWords(const std::string& text, std::string* error) {
  std::istringstream in(text);
  std::string line;
  for (uint64_t number = 1; std::getline(in, line); ++number) {
    const std::vector<std::string> fields = splitFields(line, ' ');
    if (line.empty()) continue;
    if (fields.size() < 2) {
      *error = "words line " + std::to_string(number) + ": not \"word count [tag]\"";
      return false;
    }
    const auto word = hanText(fields[0]);
    if (!word || word->size() > kMaxWordLength) continue;
    const auto count = static_cast<uint32_t>(std::strtoul(fields[1].c_str(), nullptr, 10));
    // Two words may convert to one: the more frequent one's count stands.
    uint32_t& stored = words_[*word];
    // A new word starts at 0, so its first count stands. Counts of 120 and 80 for one word leave
    // 120, not 200, and the same holds across the two lists.
    stored = std::max(stored, count);
    // Marks the characters that occur inside longer words. countAlone gives a character without
    // this mark a count of 1, however high its own entry is.
    if (word->size() > 1) usedCharacters_.insert(word->begin(), word->end());
  }
  return true;
}

// Keeps one customary reading per character from the kMandarin rows. wordReadings offers it beside
// rime's shares, and characterReadings falls back on it when no share is large enough.
void ChineseSources::readUnihanReadings(const std::string& text) {
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    const std::vector<std::string> fields = splitFields(line, '\t');
    if (fields.size() != 3 || fields[1] != "kMandarin") continue;
    const auto character = unihanCharacter(fields[0]);
    if (!character) continue;
    const std::vector<std::string> values = splitFields(fields[2], ' ');
    // Where Unihan gives two readings, the first is the mainland's and the second Taiwan's; a
    // single value serves both scripts.
    const std::string& value =
        script_ == Script::kTraditional && values.size() > 1 ? values[1] : values.front();
    characters_[*character].mandarin = parseMarkedPinyin(value);
  }
}

void ChineseSources::readUnihanCangjie(const std::string& text) {
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    const std::vector<std::string> fields = splitFields(line, '\t');
    if (fields.size() != 3 || fields[1] != "kCangjie") continue;
    const auto character = unihanCharacter(fields[0]);
    // The code is kept as it stands. makeRows turns it into radicals, and a character whose code
    // gives none gets no Cangjie or quick row.
    if (character) characters_[*character].cangjie = fields[2];
  }
}

// Sorts characters by the traditional forms Unihan gives them. One whose forms leave out the
// character itself is a simplified form; one that lists itself beside others belongs to both
// scripts and is left for isSimplifiedForm to settle. A row naming nothing but the character
// itself marks nothing.
void ChineseSources::readUnihanVariants(const std::string& text) {
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    const std::vector<std::string> fields = splitFields(line, '\t');
    if (fields.size() != 3 || fields[1] != "kTraditionalVariant") continue;
    const auto character = unihanCharacter(fields[0]);
    if (!character) continue;
    const std::vector<std::string> forms = splitFields(fields[2], ' ');
    // A form outside the Basic Multilingual Plane becomes nullopt, which never equals the
    // character, so it counts as a different form.
    if (std::none_of(forms.begin(), forms.end(),
                     [&](const std::string& form) { return unihanCharacter(form) == character; })) {
      simplifiedForms_.insert(*character);
    } else if (forms.size() > 1) {
      sharedTraditionalForms_.insert(*character);
    }
  }
}

// Fills bigFive_ with the characters that have a Big Five code, and commonCharacters_ with those
// whose code lies in the common range, both ends included. load calls this for the traditional
// script only; otherwise both sets stay empty, which isCommon and isSimplifiedForm read as no
// restriction.
void ChineseSources::readUnihanBigFive(const std::string& text) {
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    const std::vector<std::string> fields = splitFields(line, '\t');
    if (fields.size() != 3 || fields[1] != "kBigFive") continue;
    const auto character = unihanCharacter(fields[0]);
    if (!character) continue;
    bigFive_.insert(*character);
    const unsigned long code = std::strtoul(fields[2].c_str(), nullptr, 16);
    if (code >= kCommonBigFiveFirst && code <= kCommonBigFiveLast) {
      commonCharacters_.insert(*character);
    }
  }
}

// Without a common set every character passes, so the filters built on this do nothing for the
// simplified script.
bool ChineseSources::isCommon(char16_t c) const {
  return commonCharacters_.empty() || commonCharacters_.count(c) != 0;
}

// A character of both scripts counts as simplified only when Big Five is loaded and lacks it. A
// character in neither variant set is never refused here, even if Big Five does not hold it.
bool ChineseSources::isSimplifiedForm(char16_t c) const {
  return simplifiedForms_.count(c) != 0 ||
         (!bigFive_.empty() && bigFive_.count(c) == 0 && sharedTraditionalForms_.count(c) != 0);
}

// Reads "word, tab, weight" lines and returns the words of the wanted length together with the
// factor that brings their weights to the size of the counts in words_. If the list counts add up
// to 5000 and the weights to 1000, the scale is 5 and a weight of 12 becomes a count of 60.
ChineseSources::WeightedWords ChineseSources::weightedWords(const std::string& text,
                                                            size_t shortest, size_t longest) const {
  std::map<std::u16string, uint64_t> weights;
  uint64_t whole = 0;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    const std::vector<std::string> fields = splitFields(line, '\t');
    if (fields.size() < 2) continue;
    const uint64_t weight = std::strtoull(fields[1].c_str(), nullptr, 10);
    // Added before the word is judged, so refused words count in the total too and the scale
    // compares whole source with whole list.
    whole += weight;
    const auto word = hanText(fields[0]);
    // An empty bigFive_ refuses every word here, so readUnihanBigFive has to run first, as it does
    // in load.
    if (!word || word->size() < shortest || word->size() > longest ||
        !std::all_of(word->begin(), word->end(), [&](char16_t c) { return bigFive_.count(c); })) {
      continue;
    }
    // Lines that hanText turns into the same word add up, unlike in readWords, where the larger
    // count stands.
    weights[*word] += weight;
  }
  // The sum is taken over words_ as it is now. When readPhraseCounts runs after
  // readCharacterCounts, it already includes the rescaled characters.
  uint64_t listWhole = 0;
  for (const auto& [word, count] : words_) listWhole += count;
  WeightedWords weighted;
  // Leaves before the division when the source has no weight at all.
  if (whole == 0) return weighted;
  weighted.weights = std::move(weights);
  weighted.scale = static_cast<double>(listWhole) / static_cast<double>(whole);
  return weighted;
}

// The fraction is cut off, so a small weight can become 0. The cap is needed because converting a
// double beyond the range of uint32_t is undefined.
uint32_t ChineseSources::WeightedWords::count(uint64_t weight) const {
  return static_cast<uint32_t>(
      std::min<double>(scale * static_cast<double>(weight), std::numeric_limits<uint32_t>::max()));
}

// Replaces the counts of the single characters the source weighs and adds those the list lacks;
// the others keep their list count.
void ChineseSources::readCharacterCounts(const std::string& text) {
  const WeightedWords weighted = weightedWords(text, 1, 1);
  for (const auto& [character, weight] : weighted.weights) {
    words_[character] = weighted.count(weight);
  }
}

// Lets the weighed source overrule the list for words of two or more characters. The scale is
// worked out first, while words_ is still whole, so the removal below does not shift it.
void ChineseSources::readPhraseCounts(const std::string& text) {
  const WeightedWords weighted = weightedWords(text, 2, kMaxWordLength);
  // A rare listed word that the source does not know is dropped. Single characters stay whatever
  // their count, and so do words above kMostUnweighedWordCount.
  std::erase_if(words_, [&](const auto& entry) {
    return entry.first.size() > 1 && entry.second <= kMostUnweighedWordCount &&
           weighted.weights.count(entry.first) == 0;
  });
  for (const auto& [word, weight] : weighted.weights) {
    const auto listed = words_.find(word);
    if (listed != words_.end()) {
      // A listed word takes the scaled weight even if that is lower than its old count; only an
      // unlisted word has to reach kLeastPhraseWeight to come in.
      listed->second = weighted.count(weight);
    } else if (weight >= kLeastPhraseWeight) {
      words_.emplace(word, weighted.count(weight));
    }
  }
}

// Moves the weight of words written with 臺 to the spelling with 台 and leaves the old spelling a
// count of 1, so it can still be found but ranks low. 臺灣 at 300 beside 台灣 at 500 ends as 1 and
// 800. The single character 臺 is not touched.
void ChineseSources::preferEverydayTai() {
  std::map<std::u16string, uint64_t> everyday;
  for (auto& [word, count] : words_) {
    if (word.size() < 2 || word.find(u'臺') == std::u16string::npos) continue;
    std::u16string tai = word;
    std::replace(tai.begin(), tai.end(), u'臺', u'台');
    // The totals wait in a map of their own, so words_ gains no entries while it is being walked;
    // two 臺 words may also meet in one 台 spelling.
    everyday[tai] += count;
    count = 1;
  }
  for (const auto& [word, count] : everyday) {
    uint32_t& total = words_[word];
    total = static_cast<uint32_t>(std::min<uint64_t>(total + count, UINT32_MAX));
  }
}

// Reorders the counts in words_ by how often words are said, without changing the counts
// themselves. Needs the readings loaded, since homophones are found through them, and replaces the
// spoken counts of an earlier call.
void ChineseSources::readSpokenCounts(const std::string& text) {
  spoken_.clear();
  spokenAlone_.clear();
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    const std::vector<std::string> fields = splitFields(line, ' ');
    if (fields.size() < 2) continue;
    const auto word = hanText(fields[0]);
    // A single character is noted apart from the words: spokenAlone_ serves rankSpokenCharacters,
    // while spoken_ takes words of two characters up to kMaxWordLength.
    if (word && word->size() == 1 && isCommon(word->front())) {
      spokenAlone_[word->front()] += std::strtoull(fields[1].c_str(), nullptr, 10);
    }
    if (!word || word->size() < 2 || word->size() > kMaxWordLength ||
        !std::all_of(word->begin(), word->end(),
                     [&](char16_t c) { return bigFive_.count(c) != 0 && isCommon(c); })) {
      continue;
    }
    // Two spellings may become one in Taiwan's forms (裏, 裡): their counts add up.
    spoken_[*word] += std::strtoull(fields[1].c_str(), nullptr, 10);
  }
  // All groups are ranked before any count changes hands, so each ranking sees the counts as
  // loaded. A word stands in one group only, that of its first reading, so the exchanges cannot
  // disturb one another.
  spokenHomophones_ = rankSpokenHomophones();
  for (const auto& group : spokenHomophones_) handOutCounts(group);
  rankSpokenCharacters();
}

// Deals a group's own counts out again, the largest to the first word. Words A, B and C with 50,
// 900 and 10, ranked in that order, end with 900, 50 and 10. The group's sum stays the same, so
// its weight against other words does too. Each word must already be in words_, or at() throws.
void ChineseSources::handOutCounts(const std::vector<std::u16string>& ranked) {
  std::vector<uint32_t> counts;
  for (const auto& word : ranked) counts.push_back(words_.at(word));
  std::sort(counts.rbegin(), counts.rend());
  for (size_t i = 0; i < ranked.size(); ++i) words_[ranked[i]] = counts[i];
}

// Does for single characters what handOutCounts does for words, within groups that share their
// most shared reading, tone included.
void ChineseSources::rankSpokenCharacters() {
  std::map<std::vector<Syllable>, std::vector<std::u16string>, SyllablesOrder> byReading;
  for (const auto& [word, count] : words_) {
    // Characters never said alone, or never seen in a longer word or the running text, take no
    // part and keep their counts.
    if (word.size() != 1 || spokenAloneCount(word[0]) == 0 || usedCharacters_.count(word[0]) == 0) {
      continue;
    }
    const auto found = characters_.find(word[0]);
    if (found == characters_.end()) continue;
    if (const auto common = mostSharedReading(found->second.shares)) {
      byReading[{*common}].push_back(word);
    }
  }
  for (auto& [reading, group] : byReading) {
    if (group.size() < 2) continue;
    sortByWeight(&group, [&](const std::u16string& character) {
      return spokenWeight(words_.at(character), spokenAloneCount(character[0]));
    });
    handOutCounts(group);
  }
}

// Groups the words of two or more characters by their first reading and returns the groups worth
// reordering, each with its best word first. Words taken out of a group here keep their count in
// words_.
std::vector<std::vector<std::u16string>> ChineseSources::rankSpokenHomophones() const {
  const auto spokenCount = [&](const std::u16string& word) -> uint64_t {
    const auto found = spoken_.find(word);
    return found == spoken_.end() ? 0 : found->second;
  };
  std::map<std::vector<Syllable>, std::vector<std::u16string>, SyllablesOrder> byReading;
  for (const auto& [word, count] : words_) {
    if (word.size() < 2) continue;
    const auto readings = wordReadings(word);
    if (!readings.empty()) byReading[readings.front()].push_back(word);
  }
  std::vector<std::vector<std::u16string>> groups;
  for (auto& [reading, group] : byReading) {
    const bool saidOften = std::any_of(group.begin(), group.end(), [&](const auto& word) {
      return spokenCount(word) >= kOftenSpokenCount;
    });
    // A word never said stays in the ranking only if a homophone is said often and its own
    // characters are all common. Without a homophone said often there is too little evidence to
    // move it.
    std::erase_if(group, [&](const std::u16string& word) {
      return spokenCount(word) == 0 &&
             (!saidOften ||
              !std::all_of(word.begin(), word.end(), [&](char16_t c) { return isCommon(c); }));
    });
    if (group.size() < 2) continue;
    // A word never said is ranked by what the lists count of it: the running text's additions
    // (a manual's 巨集) do not lift it above a homophone said often (聚集).
    const auto rankedCount = [&](const std::u16string& word) -> uint32_t {
      if (spokenCount(word) != 0) return words_.at(word);
      // A word missing from the list counts, such as one the running text brought in, falls back
      // to its present count.
      const auto listed = listCounts_.find(word);
      return listed != listCounts_.end() ? listed->second : words_.at(word);
    };
    sortByWeight(&group, [&](const std::u16string& word) {
      // kUnspokenCount is the least spoken count used, so a word said less often than that weighs
      // the same on this side as one never said.
      return spokenWeight(rankedCount(word), std::max(spokenCount(word), kUnspokenCount));
    });
    groups.push_back(std::move(group));
  }
  return groups;
}

uint64_t ChineseSources::spokenAloneCount(char16_t character) const {
  const auto found = spokenAlone_.find(character);
  return found == spokenAlone_.end() ? 0 : found->second;
}

// Takes over rime's word readings and character shares. emplace keeps a reading that is already
// stored, while shares are appended to those a character has.
void ChineseSources::readTerraPinyin(const std::string& text) {
  TerraPinyinReadings readings = parseTerraPinyin(text, kMaxWordLength);
  for (auto& [word, syllables] : readings.words) wordReadings_.emplace(word, std::move(syllables));
  for (auto& [word, later] : readings.laterWordReadings) {
    laterWordReadings_.emplace(word, std::move(later));
  }
  for (auto& [character, shares] : readings.shares) {
    auto& stored = characters_[character].shares;
    stored.insert(stored.end(), shares.begin(), shares.end());
  }
}

// A character may have several stroke sequences, and each gives a row of its own in makeRows, so a
// repeated one is dropped here.
void ChineseSources::readStrokes(const std::string& text) {
  forEachRimeLine(text, [&](const std::vector<std::string>& fields) {
    if (fields.size() < 2) return;
    const auto character = hanText(fields[0]);
    if (!character || character->size() != 1) return;
    auto& strokes = characters_[(*character)[0]].strokes;
    if (std::find(strokes.begin(), strokes.end(), fields[1]) == strokes.end()) {
      strokes.push_back(fields[1]);
    }
  });
}

// Counts words, runs of two or three neighbouring words, and character sequences in text already
// split by tabs, then adds them to words_ on the scale of the list. Readings have to be loaded
// before, since a joined phrase gets its reading from its parts.
void ChineseSources::readRunningText(const std::string& text) {
  std::map<std::u16string, uint64_t> counts;
  std::map<std::u16string, uint64_t> sequences;
  // Two or three words that follow one another, by their text.
  struct WordRun {
    std::vector<size_t> lengths;  // its words' lengths where it was first seen
    uint64_t count = 0;
  };
  std::map<std::u16string, WordRun> wordRuns;
  uint64_t runningTotal = 0;
  // Kept from before the additions below; rankSpokenHomophones ranks words never said by these
  // counts.
  listCounts_ = words_;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    std::u16string run;                  // the Han characters since the last word that is not Han
    std::vector<std::u16string> before;  // the one or two Han words before, the nearest last
    for (const std::string& field : splitFields(line, '\t')) {
      const auto word = hanText(field);
      if (!word) {
        // A field that is not Han, such as punctuation, cuts the run, so no phrase or sequence
        // reaches across it. The end of a line does the same, as both variables begin anew with
        // each line.
        run.clear();
        before.clear();
        continue;
      }
      // n is how many of the words before are joined to this one. With A and B before and C now, n
      // = 1 counts BC and n = 2 counts ABC.
      for (size_t n = 1; n <= before.size(); ++n) {
        std::u16string joined;
        std::vector<size_t> lengths;
        for (size_t b = before.size() - n; b < before.size(); ++b) {
          joined += before[b];
          lengths.push_back(before[b].size());
        }
        joined += *word;
        lengths.push_back(word->size());
        if (joined.size() > (n == 1 ? kMaxWordLength : kMaxWordTripleLength)) continue;
        // The key is the joined text, so the same characters split into words differently share
        // one count, and the split seen first decides the reading and the threshold used below.
        WordRun& counted = wordRuns[joined];
        if (counted.count++ == 0) counted.lengths = std::move(lengths);  // read as first seen
      }
      before.push_back(*word);
      if (before.size() > 2) before.erase(before.begin());
      usedCharacters_.insert(word->begin(), word->end());
      for (char16_t c : *word) {
        run.push_back(c);
        // Sequences run across word borders. After 中 and then 文字, this has counted 中文, 文字 and 中文字.
        for (size_t n = 2; n <= 3 && n <= run.size(); ++n) ++sequences[run.substr(run.size() - n)];
      }
      // An overlong word has still marked its characters as used and fed the runs and sequences;
      // it is only left out of the word counts and the total.
      if (word->size() > kMaxWordLength) continue;
      ++counts[*word];
      ++runningTotal;
    }
  }
  uint64_t listTotal = 0;
  for (const auto& [word, count] : words_) listTotal += count;
  // Without a counted word there is nothing to scale, and the division below would be by zero.
  if (runningTotal == 0) return;
  // Makes the text as a whole weigh kRunningTextWeight times the list. With a list sum of 10000
  // and 2000 running words, one occurrence adds 5 times kRunningTextWeight. An empty list counts
  // as 1.
  const double scale =
      kRunningTextWeight * static_cast<double>(std::max<uint64_t>(listTotal, 1)) / runningTotal;
  for (const auto& [word, count] : counts) {
    const auto listed = words_.find(word);
    // A listed word gains from a single occurrence. An unlisted one needs at least two characters
    // and kLeastNewWordCount occurrences, so the text never brings in a single character.
    if (listed == words_.end() && (count < kLeastNewWordCount || word.size() < 2)) continue;
    uint32_t& stored = words_[word];
    const double sum = static_cast<double>(stored) + scale * static_cast<double>(count);
    stored = static_cast<uint32_t>(std::min<double>(sum, std::numeric_limits<uint32_t>::max()));
  }
  // Words seen together often enough are a phrase of their own, read as their words are, so that
  // a single character that mostly stands before a word is found with it (已 + 選取), and a word
  // with the particle that follows it (所 + 做 + 的 beside the listed 所作).
  for (const auto& [text, run] : wordRuns) {
    // A pair of single characters has a threshold of its own; the other pairs and all triples
    // share kLeastWordPairCount.
    const uint64_t least =
        run.lengths == std::vector<size_t>{1, 1} ? kLeastCharacterPairCount : kLeastWordPairCount;
    // Skipping texts already in words_ also covers words the loop above has just added, so no
    // phrase is counted twice.
    if (run.count < least || words_.count(text) != 0) continue;
    std::vector<Syllable> reading;
    size_t at = 0;
    for (const size_t length : run.lengths) {
      const auto part = wordReadings(text.substr(at, length));
      if (part.empty()) break;
      reading.insert(reading.end(), part.front().begin(), part.front().end());
      at += length;
    }
    // A part without a reading broke off the loop and left `at` short, so the whole phrase is
    // dropped rather than stored half read.
    if (at != text.size()) continue;
    // emplace lets a reading rime already gives for this text stand.
    wordReadings_.emplace(text, std::move(reading));
    words_[text] = static_cast<uint32_t>(std::min<double>(scale * static_cast<double>(run.count),
                                                          std::numeric_limits<uint32_t>::max()));
  }
  for (const auto& [sequence, count] : sequences) {
    // Put on the same scale as the word counts, with the fraction cut off.
    runningSequences_[sequence] = static_cast<uint64_t>(scale * static_cast<double>(count));
  }
}

// Runs the readers in the order their data depends on and stops at the first failure with that
// reader's message. An optional source is skipped when its path is empty. Rime's readings come
// before the running text, which reads its joined phrases with them, and the spoken counts come
// after both, because they rearrange counts that should be complete by then.
bool ChineseSources::load(const SourcePaths& paths, std::string* error) {
  const auto words = readSourceFile(paths.words, error);
  if (!words || !readWords(*words, error)) return false;
  if (!paths.moreWords.empty()) {
    const auto more = readSourceFile(paths.moreWords, error);
    if (!more || !readWords(*more, error)) return false;
  }
  const auto readings = readSourceFile(paths.unihanFolder + "/Unihan_Readings.txt.bz2", error);
  if (!readings) return false;
  readUnihanReadings(*readings);
  const auto cangjie =
      readSourceFile(paths.unihanFolder + "/Unihan_DictionaryLikeData.txt.bz2", error);
  if (!cangjie) return false;
  readUnihanCangjie(*cangjie);
  // Variants, Big Five and the weighed sources apply to the traditional script alone; for the
  // simplified one their paths are not looked at. Big Five comes before the weights, since
  // weightedWords refuses characters outside it.
  if (script_ == Script::kTraditional) {
    const auto variants = readSourceFile(paths.unihanFolder + "/Unihan_Variants.txt.bz2", error);
    if (!variants) return false;
    readUnihanVariants(*variants);
    const auto bigFive =
        readSourceFile(paths.unihanFolder + "/Unihan_OtherMappings.txt.bz2", error);
    if (!bigFive) return false;
    readUnihanBigFive(*bigFive);
    if (!paths.characterCounts.empty()) {
      const auto weights = readSourceFile(paths.characterCounts, error);
      if (!weights) return false;
      readCharacterCounts(*weights);
    }
    if (!paths.phraseCounts.empty()) {
      const auto phrases = readSourceFile(paths.phraseCounts, error);
      if (!phrases) return false;
      readPhraseCounts(*phrases);
    }
    // Has to follow the weighed counts: they overwrite listed counts and would undo the move from
    // 臺 to 台.
    preferEverydayTai();
  }
  if (!paths.terraPinyin.empty()) {
    const auto terra = readSourceFile(paths.terraPinyin, error);
    if (!terra) return false;
    readTerraPinyin(*terra);
  }
  if (!paths.runningText.empty()) {
    const auto running = readSourceFile(paths.runningText, error);
    if (!running) return false;
    readRunningText(*running);
  }
  if (!paths.spokenCounts.empty()) {
    const auto spoken = readSourceFile(paths.spokenCounts, error);
    if (!spoken) return false;
    readSpokenCounts(*spoken);
  }
  if (!paths.strokes.empty()) {
    const auto strokes = readSourceFile(paths.strokes, error);
    if (!strokes) return false;
    readStrokes(*strokes);
  }
  return true;
}

// A character outside common use counts 1 whatever the sources say, which puts it behind those of
// common use.
uint32_t ChineseSources::characterCount(char16_t character) const {
  if (!isCommon(character)) return 1;
  return std::max(countAlone(character), leastCount(character));
}

// The raised floor applies only where a common set is loaded; without one the floor is 1.
uint32_t ChineseSources::leastCount(char16_t character) const {
  return !commonCharacters_.empty() && isCommon(character) ? kLeastCommonCount : 1;
}

// A character's own entry is trusted only if the character also occurs in a longer word or in the
// running text; otherwise it counts 1.
uint32_t ChineseSources::countAlone(char16_t character) const {
  const auto found = words_.find(std::u16string(1, character));
  if (found == words_.end() || usedCharacters_.count(character) == 0) return 1;
  return std::max<uint32_t>(found->second, 1);
}

// The part of a character's count that falls to its most shared reading: 1000 with shares of 70
// and 30 gives 700. Without shares the whole count is returned. The product is taken in 64 bits
// because a large count times 100 overflows 32.
uint32_t ChineseSources::commonReadingCount(char16_t character) const {
  const uint32_t count = characterCount(character);
  const auto found = characters_.find(character);
  if (found == characters_.end() || found->second.shares.empty()) return count;
  uint32_t largest = 0;
  for (const auto& [syllable, percent] : found->second.shares) largest = std::max(largest, percent);
  return std::max<uint32_t>(leastCount(character),
                            static_cast<uint32_t>(uint64_t{count} * std::min(largest, 100u) / 100));
}

// Collects the characters that get rows: those of the words that have a reading, and those of the
// basic block that Unihan reads, in both cases without simplified forms. A character offered twice
// gets the same count both times.
std::map<char16_t, uint32_t> ChineseSources::offeredCharacters() const {
  std::map<char16_t, uint32_t> counts;
  const auto offer = [&](char16_t c) {
    if (!isSimplifiedForm(c)) counts[c] = characterCount(c);
  };
  for (const auto& [word, count] : words_) {
    for (char16_t c : word) {
      if (!characterReadings(c).empty()) offer(c);
    }
  }
  for (const auto& [c, data] : characters_) {
    if (isUnifiedIdeograph(c) && data.mandarin) offer(c);
  }
  return counts;
}

// Splits a character's count over its readings by rime's shares: 400 at 25 percent gives 100,
// raised to leastCount if lower. Shares below kMinSharePercent are left out. An unknown character
// has no readings.
std::vector<ChineseSources::Reading> ChineseSources::characterReadings(char16_t character) const {
  const auto found = characters_.find(character);
  if (found == characters_.end()) return {};
  const uint32_t count = characterCount(character);
  std::vector<Reading> readings;
  for (const auto& [syllable, percent] : found->second.shares) {
    if (percent < kMinSharePercent) continue;
    const uint64_t share = static_cast<uint64_t>(count) * percent / 100;
    readings.push_back(
        {{syllable}, static_cast<uint32_t>(std::max<uint64_t>(share, leastCount(character)))});
  }
  // Unihan's reading is used only when no share was kept, and then carries the whole count.
  if (readings.empty() && found->second.mandarin) {
    readings.push_back({{*found->second.mandarin}, count});
  }
  return readings;
}

// Replaces each neutral tone (5) by the full tone the character has most often with the same
// letters. A ma5 whose character has ma1 at 60 and ma3 at 40 becomes ma1. nullopt means that
// nothing changed, so callers can fall back on the reading they have.
std::optional<std::vector<Syllable>> ChineseSources::fullToneReading(
    const std::u16string& word, std::vector<Syllable> reading) const {
  bool changed = false;
  for (size_t k = 0; k < reading.size() && k < word.size(); ++k) {
    if (reading[k].tone != 5) continue;
    const auto found = characters_.find(word[k]);
    if (found == characters_.end()) continue;
    const std::pair<Syllable, uint32_t>* best = nullptr;
    for (const auto& share : found->second.shares) {
      // Letters must match, so a different pronunciation of the character cannot slip in; on equal
      // shares the first listed stays.
      if (share.first.letters == reading[k].letters && share.first.tone != 5 &&
          (best == nullptr || share.second > best->second)) {
        best = &share;
      }
    }
    if (best == nullptr) continue;
    reading[k].tone = best->first.tone;
    changed = true;
  }
  if (!changed) return std::nullopt;
  return reading;
}

// Gives a word's readings, the most usual first, which callers rely on when they take front(). A
// reading listed for the word is preferred to one put together from its characters. An empty
// result means that some character has no reading at all.
std::vector<std::vector<Syllable>> ChineseSources::wordReadings(const std::u16string& word) const {
  const auto listed = wordReadings_.find(word);
  if (listed != wordReadings_.end()) {
    // rime's readings, its first (the common one) first, up to kMaxWordReadings.
    std::vector<std::vector<Syllable>> readings{listed->second};
    const auto later = laterWordReadings_.find(word);
    if (later != laterWordReadings_.end()) {
      for (const auto& reading : later->second) {
        if (readings.size() < kMaxWordReadings) readings.push_back(reading);
      }
    }
    return readings;
  }
  // Else the common readings of its characters: rime's most shared one first, then the others
  // rime gives at least kAlternateSharePercent of the uses (Taiwan's le4 se4 of 垃圾 beside
  // la1 ji1), then Unihan's customary one where rime shares it less (咖 of 咖啡 is kā, which rime
  // gives 15 % beside the gā of 咖哩); every combination of them, the most shared first, up to
  // kMaxWordReadings.
  std::vector<std::vector<Syllable>> readings(1);
  for (char16_t c : word) {
    const auto found = characters_.find(c);
    if (found == characters_.end()) return {};
    std::vector<Syllable> choices;
    if (const auto common = mostSharedReading(found->second.shares)) choices.push_back(*common);
    for (const auto& [syllable, percent] : found->second.shares) {
      if (percent >= kAlternateSharePercent &&
          std::find(choices.begin(), choices.end(), syllable) == choices.end()) {
        choices.push_back(syllable);
      }
    }
    const auto& customary = found->second.mandarin;
    if (customary && std::find(choices.begin(), choices.end(), *customary) == choices.end()) {
      choices.push_back(*customary);
    }
    if (choices.empty()) return {};
    std::vector<std::vector<Syllable>> longer;
    // The choices form the outer loop, so combinations with an earlier choice come first and the
    // limit cuts off the later ones. Readings a1 and a2 with choices b1 and b2 give a1b1, a2b1,
    // a1b2, a2b2.
    for (const Syllable& choice : choices) {
      for (const std::vector<Syllable>& reading : readings) {
        if (longer.size() == kMaxWordReadings) break;
        longer.push_back(reading);
        longer.back().push_back(choice);
      }
    }
    readings = std::move(longer);
  }
  return readings;
}

// Adds up, for each character, the counts of the longer words that read it with a given syllable.
// Two words of 30 and 20 that both read a character as ge5 give it ge5 with 50. Only the first
// listed reading of a word counts, and words without a listed one add nothing.
std::map<char16_t, std::vector<std::pair<Syllable, uint32_t>>> ChineseSources::wordGivenReadings()
    const {
  std::map<char16_t, std::vector<std::pair<Syllable, uint32_t>>> given;
  for (const auto& [word, count] : words_) {
    const auto listed = wordReadings_.find(word);
    if (word.size() < 2 || listed == wordReadings_.end()) continue;
    for (size_t i = 0; i < word.size() && i < listed->second.size(); ++i) {
      auto& readings = given[word[i]];
      const Syllable& syllable = listed->second[i];
      auto found = std::find_if(readings.begin(), readings.end(),
                                [&](const auto& r) { return r.first == syllable; });
      // insert returns the place of the new pair, so `found` is valid below in either case.
      if (found == readings.end()) found = readings.insert(readings.end(), {syllable, 0});
      found->second = static_cast<uint32_t>(std::min<uint64_t>(
          uint64_t{found->second} + count, std::numeric_limits<uint32_t>::max()));
    }
  }
  return given;
}

// Weighs how often 一 and 不 are spoken in each tone by the counts of the words that hold them.
// `uses` is the sum over the tones, against which makeRows takes each tone's share.
std::map<char16_t, ChineseSources::SpokenTones> ChineseSources::spokenYiBuTones() const {
  std::map<char16_t, SpokenTones> spoken;
  for (const auto& [word, count] : keptWords()) {
    if (word.find_first_of(u"一不") == std::u16string::npos) continue;
    const auto readings = wordReadings(word);
    if (readings.empty()) continue;
    const std::vector<Syllable>& reading = readings.front();
    const auto full = fullToneReading(word, reading).value_or(reading);
    const auto said = yiBuReading(word, reading, full, YiBuTones::kSpoken);
    for (size_t k = 0; k < said.size() && k < word.size(); ++k) {
      if (word[k] != u'一' && word[k] != u'不') continue;
      SpokenTones& tones = spoken[word[k]];
      tones.counts[said[k].tone] += count;
      tones.uses += count;
    }
  }
  return spoken;
}

// Single characters are left out, as makeRows files them reading by reading with counts of their
// own.
std::vector<std::pair<std::u16string, uint32_t>> ChineseSources::keptWords() const {
  std::vector<std::pair<std::u16string, uint32_t>> kept;
  for (const auto& [word, count] : words_) {
    if (word.size() > 1) kept.emplace_back(word, count);
  }
  return kept;
}

// Builds the rows in stages: the shape rows at once and the characters' readings into a waiting
// list, then those readings once the syllables of common use are known, and last the words. For
// the simplified script only the Pinyin rows are returned.
std::vector<MethodRows> ChineseSources::makeRows() const {
  MethodRows zhuyin{"_ZY", {}};
  MethodRows pinyin{"_PY", {}};
  MethodRows cangjie{"_CJ", {}};
  MethodRows quick{"_QCJ", {}};
  MethodRows stroke{"_BH", {}};
  auto addReading = [&](const std::vector<Syllable>& syllables, const std::u16string& phrase,
                        uint32_t count, bool inPinyin = true, bool inZhuyin = true) {
    std::u16string pinyinKey;
    std::u16string zhuyinKey;
    std::vector<uint8_t> pinyinLengths;
    std::vector<uint8_t> zhuyinLengths;
    // Both keys are made before either row is added, so a reading with a syllable that has no
    // Zhuyin is left out of Pinyin as well.
    if (!phoneticKeys(syllables, &pinyinKey, &pinyinLengths, &zhuyinKey, &zhuyinLengths)) return;
    if (inPinyin) addKeyRow(&pinyin.rows, pinyinKey, std::move(pinyinLengths), phrase, count);
    if (inZhuyin) addKeyRow(&zhuyin.rows, zhuyinKey, std::move(zhuyinLengths), phrase, count);
  };
  // The characters' own readings, held back until every character of common use has given its
  // syllables.
  struct CharacterReading {
    char16_t character;
    Syllable syllable;
    uint32_t count;
    bool inPinyin;
  };
  std::vector<CharacterReading> characterRows;
  // A Zhuyin syllable only rime's words read (the neutral ge5 of 這個 and 第一個) is given to
  // the characters those words read so, so that the syllable is one a key holds. A syllable rime
  // shares to some character is not, nor are toneless Pinyin syllables, which every reading of
  // the letters holds already: the caches rank a character by its count whatever the syllable,
  // and 和 would come before 或 for huo.
  const std::map<char16_t, uint32_t> offered = offeredCharacters();
  std::set<std::pair<std::string, uint8_t>> shared;
  // This pass has to finish before the next begins, since a syllable counts as shared whichever
  // character has it.
  for (const auto& [character, count] : offered) {
    for (const Reading& reading : characterReadings(character)) {
      shared.emplace(reading.syllables.front().letters, reading.syllables.front().tone);
    }
  }
  const auto wordGiven = wordGivenReadings();
  const auto spokenYiBu = spokenYiBuTones();
  for (const auto& [character, count] : offered) {
    const std::u16string phrase(1, character);
    for (const Reading& reading : characterReadings(character)) {
      characterRows.push_back({character, reading.syllables.front(), reading.count, true});
    }
    if (const auto given = wordGiven.find(character); given != wordGiven.end()) {
      for (const auto& [syllable, uses] : given->second) {
        if (shared.count({syllable.letters, syllable.tone}) == 0) {
          // The false keeps this reading out of the Pinyin rows.
          characterRows.push_back({character, syllable, uses, false});
        }
      }
    }
    // A single 一 or 不 is found in the tones it is spoken in too, as often as words speak it so,
    // for the words sentence input meets it before.
    if (const auto tones = spokenYiBu.find(character); tones != spokenYiBu.end()) {
      const Syllable citation = character == u'一' ? Syllable{"yi", 1} : Syllable{"bu", 4};
      for (const auto& [tone, uses] : tones->second.counts) {
        if (tone == citation.tone) continue;
        // The character's count is divided as the words divide theirs: a count of 1000 with 300 of
        // 1500 uses in tone 2 gives 200. A share that comes to 0 is raised to 1.
        const uint64_t share = uint64_t{count} * uses / std::max<uint64_t>(tones->second.uses, 1);
        characterRows.push_back({character,
                                 {citation.letters, tone},
                                 static_cast<uint32_t>(std::max<uint64_t>(share, 1)),
                                 false});
      }
    }
    // at() cannot throw here, because both loops of offeredCharacters offer only characters that
    // have an entry in characters_.
    const Character& data = characters_.at(character);
    if (const auto radicals = cangjieRadicals(data.cangjie)) {
      // A shape code counts as a single syllable as long as its key. These rows carry the
      // character's whole count, since they do not depend on a reading.
      addKeyRow(&cangjie.rows, *radicals, {static_cast<uint8_t>(radicals->size())}, phrase, count);
      const std::u16string quickKey = quickCangjieKey(*radicals);
      addKeyRow(&quick.rows, quickKey, {static_cast<uint8_t>(quickKey.size())}, phrase, count);
    }
    for (const std::string& letters : data.strokes) {
      const auto strokes = strokeKey(letters);
      // A syllable length is one byte and the engine files stroke keys by that sum.
      if (!strokes || strokes->size() >= 255) continue;
      addKeyRow(&stroke.rows, *strokes, {static_cast<uint8_t>(strokes->size())}, phrase, count);
    }
  }
  // A character outside common use stands alone under a syllable only where no character of
  // common use does (in Pinyin: under its letters), so that a syllable's candidates are the
  // characters of common use; the shape methods offer every character.
  std::set<std::pair<std::string, uint8_t>> commonSyllables;
  std::set<std::string> commonLetters;
  // Goes through the whole list before any reading is filed, because the character of common use
  // that holds a syllable may come later than the rare one that would take it.
  for (const CharacterReading& row : characterRows) {
    if (!isCommon(row.character)) continue;
    commonSyllables.emplace(row.syllable.letters, row.syllable.tone);
    commonLetters.insert(row.syllable.letters);
  }
  for (const CharacterReading& row : characterRows) {
    const bool common = isCommon(row.character);
    // The two methods decide apart. If a common character has the same letters in tone 1 and a
    // rare one is read in tone 4, the rare one still gets its Zhuyin row when no common character
    // has that tone, but no Pinyin row.
    addReading({row.syllable}, std::u16string(1, row.character), row.count,
               row.inPinyin && (common || commonLetters.count(row.syllable.letters) == 0),
               common || commonSyllables.count({row.syllable.letters, row.syllable.tone}) == 0);
  }
  for (const auto& [word, count] : keptWords()) {
    auto readings = wordReadings(word);
    if (readings.empty()) continue;
    // A word listed with a neutral tone can then also be typed with the full tone of its
    // character.
    const auto toned = fullToneReading(word, readings.front());
    if (toned && std::find(readings.begin(), readings.end(), *toned) == readings.end()) {
      readings.push_back(*toned);
    }
    // 一 and 不 are typed in the tones they are spoken in and in their citation tones alike.
    for (size_t r = 0, listed = readings.size(); r < listed; ++r) {
      // The loop's bound was taken before it began, so the variants added here are not varied
      // again. Readings are reached by index because push_back may move them.
      const auto full = fullToneReading(word, readings[r]).value_or(readings[r]);
      for (const YiBuTones tones : {YiBuTones::kCitation, YiBuTones::kSpoken}) {
        auto typed = yiBuReading(word, readings[r], full, tones);
        if (std::find(readings.begin(), readings.end(), typed) == readings.end()) {
          readings.push_back(std::move(typed));
        }
      }
    }
    // Toneless Pinyin holds a word once under each spelling.
    std::set<std::string> spellings;
    for (const auto& syllables : readings) {
      std::string spelling;
      // The space after each syllable keeps spellings apart that would otherwise run together,
      // such as xi an and xian.
      for (const Syllable& syllable : syllables) spelling += syllable.letters + ' ';
      // insert reports whether the spelling is new. A reading that differs from an earlier one in
      // tone alone therefore gets a Zhuyin row but no second Pinyin row.
      addReading(syllables, word, count, spellings.insert(spelling).second);
    }
  }
  if (script_ == Script::kSimplified) return {std::move(pinyin)};
  std::vector<MethodRows> methods;
  methods.push_back(std::move(zhuyin));
  methods.push_back(std::move(pinyin));
  methods.push_back(std::move(cangjie));
  methods.push_back(std::move(quick));
  methods.push_back(std::move(stroke));
  return methods;
}

}  // namespace cjkdata
