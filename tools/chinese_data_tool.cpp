// chinese_data_tool: makes the Chinese data sets of the default data (cjk/ChineseDefaultData.h).
//
//   chinese_data_tool --script traditional|simplified --words FILE [--more-words FILE]
//                     --unihan FOLDER [--terra FILE] [--strokes FILE] [--running-text FILE]
//                     [--character-counts FILE] [--phrase-counts FILE]
//                     [--spoken-counts FILE] --stem STEM
//                     --id N --language CODE --name NAME DATA COUNTS
//       Writes into DATA/Dictionaries/ the language dictionary STEM.vqd, whose entry indexes are
//       the phrases' character codes, and per input method STEM + suffix + 1..5 ".dic" and
//       STEM + suffix ".iv"; into DATA/Context/ the dictionary's word, pair and three-word caches
//       STEM_0.vqc, STEM_1.vqc, STEM_2.vqc; into COUNTS/ their tables STEM.tsv, STEM_1.tsv,
//       STEM_2.tsv. Prints the phrases and keys of each input method. --more-words names a second
//       word list whose words join the first's; --running-text names words of running text whose
//       counts join the word list's; --character-counts names weighted words (rime's essay.txt)
//       whose single characters give Traditional characters their counts where larger;
//       --phrase-counts names weighted words in Taiwan's forms whose frequent words join the
//       Traditional word list; --spoken-counts names counted words of spoken usage in Taiwan's
//       forms that order the Traditional homophones they know (cjk/ChineseDefaultData.h).
//
// Every file is written aside and renamed into place. Exit status: 0 success, 1 data that do
// not make a data set, 2 bad usage or a file that cannot be read or written.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <tuple>

#include "EngineByteOrder.h"
#include "WordId.h"
#include "cjk/CharacterDictionary.h"
#include "cjk/ChineseDefaultData.h"
#include "context/DefaultContextFile.h"
#include "context/DefaultNgramFiles.h"
#include "context/FollowerList.h"
#include "dictionary/DictionaryDescription.h"

namespace {

struct Options {
  std::map<std::string, std::string> values;
  std::string data;
  std::string counts;

  const std::string& operator[](const std::string& name) { return values[name]; }
};

int usage() {
  std::fprintf(
      stderr,
      "usage: chinese_data_tool --script traditional|simplified --words FILE [--more-words "
      "FILE] --unihan FOLDER [--terra FILE] [--strokes FILE] [--running-text FILE] "
      "[--character-counts FILE] [--phrase-counts FILE] [--spoken-counts FILE] --stem STEM "
      "--id N "
      "--language CODE --name "
      "NAME DATA COUNTS\n");
  return 2;
}

// Every count the data set holds (characters, pairs, triples, phrases) is on one scale, the
// logarithmic one the context cache itself compacts its counts to. Phrase segmentation multiplies
// a character's score with its neighbours' and compares that with the pair or phrase that joins
// them, so the counts must be comparable: on raw or square-root counts a path of single
// characters always outscored the phrase that spans them.
uint32_t cachedCount(uint64_t count) {
  return std::max<uint32_t>(1, logarithmicCount(static_cast<uint32_t>(
                                   std::min<uint64_t>(count, std::numeric_limits<uint32_t>::max()))));
}

// A two-character phrase is scored by its characters' pair count: the pairs inside longer words
// (部隊 of 部隊長, 特種部隊) weigh this share of their words' counts, so that the pair stays close
// to the count of the word the two characters make. At a tenth rather than a fifth 不對 comes
// before 部隊 for ㄅㄨˋ ㄉㄨㄟˋ, for 0.2 point (one phrase) of the everyday development set; the
// help pages' set is the same.
constexpr double kLongerWordNgramWeight = 0.1;

// The third-person pronouns, one syllable for a man, a woman and a thing: the running text of a
// manual speaks of things (它在, 把它) where everyday text speaks of people. The pairs that differ
// only in the pronoun take the sums they hold in the order of count^(1 - share) x the pronoun's
// spoken count alone^share, so that 他 comes before 它 after 把 and before 在 while 將它 stays. At
// a share of 0.5 the everyday development set gains 把他加到聯絡人 (93.0 → 93.2 % of Zhuyin greedy
// exact) and the help pages' set keeps its figures; at 0.2 it stays 93.0 %, at 1 the help pages'
// phrases lose 0.1 point.
constexpr char16_t kPronouns[] = u"他她它";
constexpr double kPronounSpokenShare = 0.5;

void orderPronounPairs(const cjkdata::ChineseSources& sources,
                       const std::map<char16_t, uint16_t>& codes, uint8_t dictionaryId,
                       std::map<std::pair<WordId, WordId>, uint64_t>* pairs) {
  std::vector<std::pair<WordId, double>> pronouns;  // with the log of its spoken count
  for (const char16_t* p = kPronouns; *p != 0; ++p) {
    const auto code = codes.find(*p);
    const uint64_t spoken = sources.spokenAloneCount(*p);
    if (code != codes.end() && spoken != 0) {
      pronouns.emplace_back(makeWordId(code->second, dictionaryId),
                            std::log(static_cast<double>(spoken)));
    }
  }
  if (pronouns.size() < 2) return;
  // The other character of each pair, and whether it follows the pronoun.
  std::set<std::pair<WordId, bool>> neighbours;
  for (const auto& [pair, sum] : *pairs) {
    for (const auto& [pronoun, spoken] : pronouns) {
      if (pair.first == pronoun) neighbours.emplace(pair.second, true);
      if (pair.second == pronoun) neighbours.emplace(pair.first, false);
    }
  }
  for (const auto& [other, follows] : neighbours) {
    std::vector<std::pair<double, uint64_t*>> ranked;  // weight, the pair's sum
    for (const auto& [pronoun, spoken] : pronouns) {
      const auto found =
          pairs->find(follows ? std::pair{pronoun, other} : std::pair{other, pronoun});
      if (found == pairs->end()) continue;
      const double weight =
          (1 - kPronounSpokenShare) * std::log(std::max<double>(found->second, 1)) +
          kPronounSpokenShare * spoken;
      ranked.emplace_back(weight, &found->second);
    }
    std::vector<uint64_t> sums;
    for (const auto& [weight, sum] : ranked) sums.push_back(*sum);
    std::sort(sums.rbegin(), sums.rend());
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    for (size_t i = 0; i < ranked.size(); ++i) *ranked[i].second = sums[i];
  }
}

// The pairs and triples of characters inside the kept words, each word weighing by its count
// (a word of three or more characters by kLongerWordNgramWeight of it), and those of the running
// text with their counts.
contextfile::NgramCounts characterNgrams(const cjkdata::ChineseSources& sources,
                                         const std::map<char16_t, uint16_t>& codes,
                                         uint8_t dictionaryId) {
  std::map<std::pair<WordId, WordId>, uint64_t> pairs;
  std::map<std::tuple<WordId, WordId, WordId>, uint64_t> triples;
  const auto idsOf = [&](const std::u16string& text, std::vector<WordId>* ids) {
    ids->clear();
    for (char16_t c : text) {
      const auto code = codes.find(c);
      if (code == codes.end()) return false;
      ids->push_back(makeWordId(code->second, dictionaryId));
    }
    return true;
  };
  std::vector<WordId> ids;
  for (const auto& [word, count] : sources.keptWords()) {
    if (!idsOf(word, &ids)) continue;
    const uint32_t capped = std::min<uint32_t>(count, 100000);
    const auto weight = static_cast<uint64_t>(
        ids.size() > 2 ? kLongerWordNgramWeight * static_cast<double>(capped) : capped);
    for (size_t i = 0; i + 1 < ids.size(); ++i) {
      pairs[{ids[i], ids[i + 1]}] += weight;
      if (i + 2 < ids.size()) triples[{ids[i], ids[i + 1], ids[i + 2]}] += weight;
    }
  }
  for (const auto& [sequence, count] : sources.runningSequences()) {
    if (!idsOf(sequence, &ids)) continue;
    if (ids.size() == 2) pairs[{ids[0], ids[1]}] += count;
    if (ids.size() == 3) triples[{ids[0], ids[1], ids[2]}] += count;
  }
  // A two-character word is scored by its pair, which the running text's sequences add to: the
  // pairs of the homophones spoken usage knows take their group's sums in its order.
  for (const auto& group : sources.spokenHomophones()) {
    if (group.front().size() != 2) continue;
    std::vector<std::pair<WordId, WordId>> keys;
    std::vector<uint64_t> sums;
    for (const auto& word : group) {
      if (!idsOf(word, &ids)) continue;
      keys.emplace_back(ids[0], ids[1]);
      sums.push_back(pairs[keys.back()]);
    }
    std::sort(sums.rbegin(), sums.rend());
    for (size_t i = 0; i < keys.size(); ++i) pairs[keys[i]] = sums[i];
  }
  orderPronounPairs(sources, codes, dictionaryId, &pairs);
  contextfile::NgramCounts counts;
  for (const auto& [pair, sum] : pairs) counts.pairs[pair] = cachedCount(sum);
  for (const auto& [triple, sum] : triples) counts.triples[triple] = cachedCount(sum);
  return counts;
}

bool writeText(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  return static_cast<bool>(out.flush());
}

// The word, pair and three-word caches, made through the engine's ContextCache.
bool writeCaches(const cjkdata::ChineseSources& sources, const std::map<char16_t, uint16_t>& codes,
                 uint8_t dictionaryId, const std::string& dictionaryPath,
                 const std::string& contextBase, const std::string& countsBase) {
  std::vector<contextfile::CountRow> rows;
  std::string table;
  for (const auto& [character, code] : codes) {
    const std::string spelling = dictionaryfile::encodeUtf8(std::u16string(1, character));
    const uint32_t count = cachedCount(sources.commonReadingCount(character));
    rows.push_back({code, spelling, count});
    table += std::to_string(code) + "\t" + spelling + "\t" + std::to_string(count) + "\n";
  }
  std::string error;
  const bool made =
      writeText(countsBase + ".tsv", table) &&
      contextfile::makeDefaultContextFile(dictionaryPath, rows, contextBase + "_0.vqc", error) &&
      contextfile::makeNgramFilesFromCounts(
          dictionaryPath, characterNgrams(sources, codes, dictionaryId), contextBase + "_1.vqc",
          contextBase + "_2.vqc", countsBase + "_1.tsv", countsBase + "_2.tsv", error);
  if (!made) std::fprintf(stderr, "chinese_data_tool: caches: %s\n", error.c_str());
  return made;
}

}  // namespace

int run(int argc, char** argv) {
  Options options;
  int i = 1;
  for (; i + 1 < argc && std::string(argv[i]).starts_with("--"); i += 2) {
    options.values[argv[i] + 2] = argv[i + 1];
  }
  if (argc - i != 2) return usage();
  options.data = argv[i];
  options.counts = argv[i + 1];
  const std::string script = options["script"];
  if ((script != "traditional" && script != "simplified") || options["words"].empty() ||
      options["unihan"].empty() || options["stem"].empty() || options["id"].empty()) {
    return usage();
  }

  cjkdata::ChineseSources sources(script == "traditional" ? cjkdata::Script::kTraditional
                                                          : cjkdata::Script::kSimplified);
  std::string error;
  if (!sources.load({options["words"], options["more-words"], options["unihan"], options["terra"],
                     options["strokes"], options["running-text"], options["character-counts"],
                     options["phrase-counts"], options["spoken-counts"]},
                    &error)) {
    std::fprintf(stderr, "chinese_data_tool: %s\n", error.c_str());
    return 2;
  }
  const std::vector<cjkdata::MethodRows> methods = sources.makeRows();

  std::u16string characters;
  for (const auto& method : methods) {
    for (const auto& row : method.rows) characters += row.phrase;
  }
  cjktable::CharacterDictionaryHeader header;
  header.dataVersion = 2;
  header.dictionaryId = static_cast<uint8_t>(std::stoul(options["id"]));
  dictionaryfile::decodeUtf8(options["language"], &header.languageCode);
  dictionaryfile::decodeUtf8(options["name"], &header.displayName);
  const std::string stem = options["stem"];
  const std::string dictionaries = options.data + "/Dictionaries/";
  const std::string dictionaryPath = dictionaries + stem + ".vqd";
  std::map<char16_t, uint16_t> codes;
  if (!cjktable::writeCharacterDictionary(characters, header, dictionaryPath, &codes, &error)) {
    std::fprintf(stderr, "chinese_data_tool: dictionary: %s\n", error.c_str());
    return 2;
  }
  const auto codeOf = [&](char16_t character) -> std::optional<uint16_t> {
    const auto found = codes.find(character);
    if (found == codes.end()) return std::nullopt;
    return found->second;
  };
  for (const auto& method : methods) {
    cjktable::ChineseTableWriter writer(header.dataVersion);
    std::set<std::u16string> phrases;
    for (const auto& row : method.rows) {
      if (!writer.add(row)) {
        std::fprintf(stderr, "chinese_data_tool: %s: %s\n", method.suffix.c_str(),
                     writer.error().c_str());
        return 1;
      }
      phrases.insert(row.phrase);
    }
    if (!writer.finish(codeOf)) {
      std::fprintf(stderr, "chinese_data_tool: %s: %s\n", method.suffix.c_str(),
                   writer.error().c_str());
      return 1;
    }
    const std::string base = dictionaries + stem + method.suffix;
    if (!writer.write(base, base + ".iv")) {
      std::fprintf(stderr, "chinese_data_tool: cannot write %s\n", base.c_str());
      return 2;
    }
    uint64_t keys = 0;
    for (uint16_t t = 0; t < writer.trieCount(); ++t) keys += writer.trie(t).numKeys();
    std::printf("%s%s: %zu phrases (%zu texts), %llu keys\n", stem.c_str(), method.suffix.c_str(),
                method.rows.size(), phrases.size(), static_cast<unsigned long long>(keys));
  }
  return writeCaches(sources, codes, header.dictionaryId, dictionaryPath,
                     options.data + "/Context/" + stem, options.counts + "/" + stem)
             ? 0
             : 2;
}

int main(int argc, char** argv) {
  return runWithEngineByteOrder("chinese_data_tool", run, argc, argv);
}
