// cjk_table_tool: makes a Chinese or Japanese converter's data set.
//
//   cjk_table_tool build [--version N] [--dictionary FILE --id N --language CODE --name NAME]
//                        INPUT BASE
//       INPUT: one phrase a line, tab-separated: key (UTF-8; Pinyin letters), syllable lengths
//       (comma-separated, in key units), phrase, count; "#" starts a comment line. Writes
//       BASE1.dic .. BASEn.dic and BASE.iv (n = 4 for data version 1, else 5). With
//       --dictionary the same run writes the language dictionary whose words are the phrases'
//       characters; a phrase character's code is its entry index there. Without it the code is
//       the character's own UTF-16 value.
//
//   cjk_table_tool japanese --ipadic FOLDER --counts COUNTS.tsv --words WORDS.tsv
//                           --pairs PAIRS.tsv --pair-counts PAIRCOUNTS.tsv [--common EDICT]
//                           [--open-tokens TOKENS.tsv --open-connections JOINS.bin
//                            --open-phrase-edges EDGES.tsv]
//                           [--triples TRIPLES.tsv --triple-counts TRIPLECOUNTS.tsv]
//                           [--word-classes CLASSES.tsv] [--everyday-forms FORMS.tsv]
//                           [--depfile FILE] OUTPUT
//       The default Japanese data set in the folder OUTPUT: the language dictionary jpnjp.vqd
//       (id 67) of mecab-ipadic's surface forms (FOLDER/*.csv, EUC-JP), the kana words of the
//       counted text that IPADIC lacks and the fixed texts of JapaneseDefaultData.h; the RJ set
//       jpnjp_RJ (each romaji segment: its hiragana word, then its katakana word); the KN set
//       jpnjp_KN (each hiragana reading: the surfaces with that reading and their counts; single
//       words, so the tries of longer phrases stay empty); COUNTS, the count table of the
//       dictionary (entry index, spelling, count) from which context_tool makes the word cache;
//       and PAIRCOUNTS, the pairs of the counted text and of its classes' followers (entry index,
//       next entry index, count) from which context_tool makes the pair cache. WORDS and PAIRS
//       are the text's counts (JapaneseCounts.h tells how they blend with IPADIC's costs).
//       EDICT's common words (the "(P)" lines, EUC-JP) weigh the counts, and those of kanji that
//       IPADIC lacks are added as words; its words written in kana in every sense keep the
//       text's hiragana words from counting for their kanji spelling (addKanjiSpellings), and
//       their kana spelling counts above the kanji one (JapaneseCountModel). A
//       subsidiary verb's pairs after a clause count for its kana spelling
//       (spellSubsidiaryVerbsInKana). The readings the text never gives a spelling it often uses
//       stay out of the KN set (rareReadings), but those EDICT marks common where the text does not
//       write the reading in kana as a word of its own (角 read かど stays; 後 read あと, which the
//       text writes あと, does not). TOKENS and JOINS, the open dictionary's words with
//       their classes and costs and its class joins (OpenDictionaryFiles.h), add their readings to
//       the KN set and their spellings to the dictionary; the KN set's word classes and costs and
//       the class joins go into jpnjp_KN.cost (JapaneseCostTableWriter.h), from the open dictionary
//       where it is given, else from IPADIC's own costs and matrix.def. TRIPLES, the text's
//       triples (a noun, a particle and the next word; an adverb or time word, a verb and its
//       ending; surfaces and readings and a count a line), go to TRIPLECOUNTS as entry indexes and
//       count, those of three words of the dictionary, from which context_tool makes the three-word
//       cache. CLASSES, the counted text's words by class (surface, mecab's features from the part
//       of speech to the inflected form, count), limit the share of a verb's or adjective's stem in
//       its surface's count to the text's uses of it as the stem (JapaneseCountModel). FORMS, the
//       everyday text's verbs and adjectives with kanji (surface, reading, class as CLASSES names
//       it, count), lower the cost of a spelling of an inflected form that it uses more often than
//       a cheaper spelling (weighEverydayForms).
//
//   cjk_table_tool edict-phrases EDICT OUTPUT
//       EDICT's expressions and common words as they are usually written, one a line
//       (readEdictPhrases), for mecab: a second counted text of everyday phrasing.
//
//   cjk_table_tool open-dictionary MOZC_SERVER FOLDER
//       The open Japanese dictionary compiled into mozc-server's executable (mozc-server's
//       /usr/lib/mozc/mozc_server; OpenJapaneseDictionary.h), read whole and checked, written into
//       FOLDER as open_dictionary_tokens.tsv and open_dictionary_connections.bin
//       (OpenDictionaryFiles.h); nothing is written when it cannot be read whole.
//
// Numbers are written as the running engine reads them (byte-order conversion on). Every file
// is written beside its final name and renamed into place. Exit status: 0 success,
// 1 a bad input line, 2 bad usage or a file that cannot be read or written.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <future>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "EngineByteOrder.h"
#include "FileOutput.h"
#include "cjk/CharacterDictionary.h"
#include "cjk/ChineseTableWriter.h"
#include "cjk/JapaneseCostTableWriter.h"
#include "cjk/JapaneseCounterWords.h"
#include "cjk/JapaneseCounts.h"
#include "cjk/JapaneseDefaultData.h"
#include "cjk/OpenDictionaryFiles.h"
#include "cjk/RomajiTable.h"
#include "dictionary/DictionaryDescription.h"
#include "dictionary/DictionaryWriter.h"
#include "engine/cjk/JapaneseCostTable.h"

namespace {

struct Options {
  uint16_t version = 2;
  std::string dictionaryPath;
  uint32_t dictionaryId = 0;
  std::string language;
  std::string name;
  std::string input;
  std::string base;
};

int usage() {
  std::fprintf(
      stderr,
      "usage: cjk_table_tool build [--version N] [--dictionary FILE --id N --language "
      "CODE --name NAME] INPUT BASE\n"
      "       cjk_table_tool japanese --ipadic FOLDER --counts COUNTS.tsv --words WORDS.tsv "
      "--pairs PAIRS.tsv --pair-counts PAIRCOUNTS.tsv [--common EDICT]\n"
      "                               [--open-tokens TOKENS.tsv --open-connections JOINS.bin "
      "--open-phrase-edges EDGES.tsv]\n"
      "                               [--triples TRIPLES.tsv --triple-counts TRIPLECOUNTS.tsv] "
      "[--word-classes CLASSES.tsv] [--everyday-forms FORMS.tsv] [--depfile FILE] OUTPUT\n"
      "       cjk_table_tool edict-phrases EDICT OUTPUT\n"
      "       cjk_table_tool open-dictionary MOZC_SERVER FOLDER\n");
  return 2;
}

bool parseRow(const std::string& line, cjktable::PhraseRow* row) {
  std::istringstream fields(line);
  std::string lengths;
  std::string phrase;
  std::string count;
  if (!std::getline(fields, row->key, '\t') || !std::getline(fields, lengths, '\t') ||
      !std::getline(fields, phrase, '\t') || !std::getline(fields, count, '\t')) {
    return false;
  }
  row->syllables.clear();
  std::istringstream parts(lengths);
  std::string part;
  while (std::getline(parts, part, ',')) {
    const unsigned long value = std::strtoul(part.c_str(), nullptr, 10);
    if (value == 0 || value > 255) return false;
    row->syllables.push_back(static_cast<uint8_t>(value));
  }
  const auto text = cjktable::decodeUtf8(phrase);
  if (!text) return false;
  row->phrase = *text;
  row->count = static_cast<uint32_t>(std::strtoul(count.c_str(), nullptr, 10));
  return true;
}

bool writeSet(cjktable::PhraseTableWriter& writer, const std::map<std::u16string, uint32_t>& index,
              const std::string& base) {
  const bool ok = writer.finish([&](const std::u16string& word) -> std::optional<uint32_t> {
    const auto found = index.find(word);
    if (found == index.end()) return std::nullopt;
    return found->second;
  });
  if (!ok || !writer.write(base, base + ".iv")) {
    std::fprintf(stderr, "cjk_table_tool: %s: %s\n", base.c_str(), writer.error().c_str());
    return false;
  }
  return true;
}

// The open dictionary's words that cost this much or more are left out: most are names and rare
// compounds, and the rest of the data set grows with them (jpnjp* 47 MB with all 1,154,406 tokens,
// 28 MB with the 513,187 below 7000). Left out at 7000: the everyday sets unchanged (80.0 %,
// 78.0 %), the help-page development set 91.0 % -> 90.8 %, the Debian Reference's 85.5 % ->
// 84.6 %; language_memory_bench, ja-JP, resident after typing 46.8 -> 38.5 MB, peak 53.6 ->
// 45.3 MB. At 7500, 41.8 MB and 48.6 MB. At 6900 the 64,600 words from 6900 go as well, 45,997
// of them at 6912, the dictionary's cost for the least known names and compounds (大瀬戸町, 和衛,
// 試験期間, which its parts still spell): jpnjp* 29.5 -> 27.5 MB; first candidate exact, everyday /
// help-page / Debian Reference development sets 85.7 / 93.3 / 84.8 % -> 85.7 / 93.2 / 84.7 %;
// resident after typing 40.0 -> 38.4 MB, peak 47.2 -> 45.6 MB.
constexpr uint16_t kMostOpenWordCost = 6900;

// The open dictionary's tokens (reading in hiragana) and joins as the build keeps them
// (OpenDictionaryFiles.h), less the dearest words, its kanji numerals joined and its numbers with
// a counter priced as its Arabic ones, with the numbers and counters it lacks under their spoken
// readings (JapaneseCounterWords.h), and the start of the input joined to each class with a share
// of its phrase start cost (addPhraseStartCosts); nothing when no token file is named.
// False with a message when a file cannot be read or a token's text is no UTF-8.
bool readOpenWords(const std::string& tokensPath, const std::string& joinsPath,
                   const std::string& edgesPath, std::vector<cjktable::JapaneseToken>* tokens,
                   cjktable::ConnectionMatrix* joins, std::string& error) {
  if (tokensPath.empty()) return true;
  std::vector<cjktable::OpenDictionaryToken> read;
  std::vector<cjktable::PhraseEdgeCosts> edges;
  if (!cjktable::readOpenDictionaryTokens(tokensPath, &read, error) ||
      !cjktable::readOpenDictionaryConnections(joinsPath, joins, error) ||
      !cjktable::readOpenDictionaryPhraseEdges(edgesPath, &edges, error)) {
    return false;
  }
  if (!cjktable::addPhraseStartCosts(joins, edges)) {
    error = edgesPath + ": not one line for each class of " + joinsPath;
    return false;
  }
  tokens->reserve(read.size());
  std::vector<cjktable::JapaneseToken> arabic;  // the numbers in Arabic digits left out
  for (const auto& token : read) {
    if (token.cost >= kMostOpenWordCost) continue;
    const auto reading = cjktable::decodeUtf8(token.reading);
    const auto surface = cjktable::decodeUtf8(token.surface);
    if (!reading || !surface || reading->empty() || surface->empty()) {
      error = tokensPath + ": a token that is no UTF-8 text";
      return false;
    }
    cjktable::JapaneseToken kept{cjktable::toHiragana(*reading), *surface, token.leftId,
                                 token.rightId, token.cost};
    // A spelling of ASCII alone (The, the, CD) is a word of the Latin-script dictionaries: in the
    // Japanese one as well, a lookup of it across the languages in use would find it twice.
    if (std::all_of(surface->begin(), surface->end(), [](char16_t unit) { return unit < 0x80; })) {
      if (std::all_of(surface->begin(), surface->end(),
                      [](char16_t unit) { return unit >= u'0' && unit <= u'9'; })) {
        arabic.push_back(std::move(kept));
      }
      continue;
    }
    tokens->push_back(std::move(kept));
  }
  cjktable::joinNumeralsAsArabic(arabic, tokens);
  const std::vector<cjktable::JapaneseToken> counted = cjktable::counterWords(*tokens);
  tokens->insert(tokens->end(), counted.begin(), counted.end());
  cjktable::priceCountedNumbersAsArabic(arabic, *joins, tokens);
  return true;
}

// The triples whose three words the dictionary holds, as entry indexes and count a line.
bool writeTripleCounts(const cjktable::JapaneseTextTriples& triples,
                       const std::map<std::u16string, uint32_t>& index, const std::string& path) {
  std::ofstream out(path, std::ios::trunc);
  for (const auto& [words, count] : triples) {
    uint32_t entries[3] = {};
    bool known = true;
    for (size_t w = 0; w < 3 && known; ++w) {
      const auto found = index.find(words[w]);
      known = found != index.end();
      if (known) entries[w] = found->second;
    }
    if (known)
      out << entries[0] << '\t' << entries[1] << '\t' << entries[2] << '\t' << count << '\n';
  }
  if (!out.flush()) {
    std::fprintf(stderr, "cjk_table_tool: cannot write %s\n", path.c_str());
    return false;
  }
  return true;
}

int makeJapanese(int argc, char** argv) {
  std::map<std::string, std::string> options = {{"--ipadic", ""},
                                                {"--counts", ""},
                                                {"--words", ""},
                                                {"--pairs", ""},
                                                {"--pair-counts", ""},
                                                {"--depfile", ""},
                                                {"--common", ""},
                                                {"--open-tokens", ""},
                                                {"--open-connections", ""},
                                                {"--open-phrase-edges", ""},
                                                {"--triples", ""},
                                                {"--triple-counts", ""},
                                                {"--word-classes", ""},
                                                {"--everyday-forms", ""}};
  int i = 2;
  for (; i + 1 < argc && argv[i][0] == '-' && argv[i][1] == '-'; i += 2) {
    const auto option = options.find(argv[i]);
    if (option == options.end()) return usage();
    option->second = argv[i + 1];
  }
  if (argc - i != 1) return usage();
  for (const auto& [name, value] : options) {
    const bool optional = name == "--depfile" || name == "--common" || name == "--open-tokens" ||
                          name == "--open-connections" || name == "--open-phrase-edges" ||
                          name == "--triples" || name == "--triple-counts" ||
                          name == "--word-classes" || name == "--everyday-forms";
    if (value.empty() && !optional) return usage();
  }
  if (options["--triples"].empty() != options["--triple-counts"].empty()) return usage();
  if (options["--open-tokens"].empty() != options["--open-connections"].empty() ||
      options["--open-tokens"].empty() != options["--open-phrase-edges"].empty()) {
    return usage();
  }
  const std::string folder = argv[i];
  std::vector<cjktable::IpadicEntry> entries;
  std::vector<std::string> filesRead;
  std::string error;
  cjktable::JapaneseTextCounts text;
  std::set<std::pair<std::u16string, std::u16string>> common;
  cjktable::WordSet kanaWords;
  cjktable::ConnectionMatrix matrix;
  std::vector<cjktable::JapaneseToken> openTokens;
  cjktable::ConnectionMatrix openJoins;
  cjktable::JapaneseTextTriples triples;
  cjktable::JapaneseEverydayForms everydayForms;
  const std::string matrixPath = options["--ipadic"] + "/matrix.def";
  // The open dictionary, the largest of the inputs, is read beside the others.
  std::string openError;
  std::future<bool> openRead =
      std::async(std::launch::async, [&, tokensPath = options["--open-tokens"],
                                      joinsPath = options["--open-connections"],
                                      edgesPath = options["--open-phrase-edges"]] {
        return readOpenWords(tokensPath, joinsPath, edgesPath, &openTokens, &openJoins, openError);
      });
  const bool read =
      cjktable::readIpadic(options["--ipadic"], &entries, &filesRead, error) &&
      cjktable::readConnectionMatrix(matrixPath, &matrix, error) &&
      cjktable::readJapaneseTextCounts(options["--words"], options["--pairs"], &text, error) &&
      (options["--word-classes"].empty() ||
       cjktable::readJapaneseTextClasses(options["--word-classes"], &text, error)) &&
      (options["--everyday-forms"].empty() ||
       cjktable::readJapaneseEverydayForms(options["--everyday-forms"], &everydayForms, error)) &&
      (options["--common"].empty() ||
       cjktable::readEdictCommonWords(options["--common"], &common, error, &kanaWords));
  const bool openReadOk = openRead.get();
  if (read && !openReadOk) error = openError;
  if (!read || !openReadOk ||
      (!options["--triples"].empty() &&
       !cjktable::readJapaneseTextTriples(options["--triples"], &triples, error))) {
    std::fprintf(stderr, "cjk_table_tool: %s\n", error.c_str());
    return 2;
  }
  filesRead.push_back(matrixPath);
  if (!options["--common"].empty()) filesRead.push_back(options["--common"]);
  cjktable::addCommonCompounds(common, &entries);
  cjktable::addKanjiSpellings(entries, common, kanaWords, &text);
  cjktable::spellSubsidiaryVerbsInKana(entries, &text);
  // Every reading of the kana set: IPADIC's, then the counted text's that IPADIC lacks; gathered
  // while the count model is built.
  using Readings = std::set<std::pair<std::u16string, std::u16string>>;  // {reading, surface}
  std::future<Readings> readingsGathered = std::async(std::launch::async, [&] {
    Readings readings;
    for (const auto& entry : entries) readings.insert({entry.reading, entry.surface});
    for (const auto& [word, count] : text.words) readings.insert({word.second, word.first});
    for (const auto& token : openTokens) readings.insert({token.reading, token.surface});
    return readings;
  });
  // The readings' surfaces, each once and in order, so that their counts go into their map at its
  // end.
  std::future<std::vector<std::u16string>> surfacesGathered = std::async(std::launch::async, [&] {
    std::vector<std::u16string> surfaces;
    for (const auto& entry : entries) surfaces.push_back(entry.surface);
    for (const auto& [word, count] : text.words) surfaces.push_back(word.first);
    for (const auto& token : openTokens) surfaces.push_back(token.surface);
    std::sort(surfaces.begin(), surfaces.end());
    surfaces.erase(std::unique(surfaces.begin(), surfaces.end()), surfaces.end());
    return surfaces;
  });
  const cjktable::JapaneseCountModel model(entries, text, common, &matrix, kanaWords);
  const Readings readings = readingsGathered.get();
  // The counts of the kana set's rows, and the readings it leaves out, are looked up while the
  // dictionary is made.
  std::set<std::pair<std::u16string, std::u16string>> rare;
  std::future<std::vector<uint32_t>> readingCountsTaken = std::async(std::launch::async, [&] {
    rare = cjktable::rareReadings(text, readings);
    std::vector<uint32_t> counts;
    counts.reserve(readings.size());
    for (const auto& [reading, surface] : readings)
      counts.push_back(model.readingCount(surface, reading));
    return counts;
  });
  std::map<std::u16string, uint32_t> wordCounts;
  for (auto& surface : surfacesGathered.get()) {
    const uint32_t count = model.wordCount(surface);
    wordCounts.emplace_hint(wordCounts.end(), std::move(surface), count);
  }
  for (const auto& word : cjktable::fixedJapaneseWords()) {
    wordCounts.emplace(word, model.wordCount(word));
  }
  // The whole words only the text's pairs name (an inflected form with its endings: 撮って,
  // 混んで) are words of the dictionary, so that the pair cache offers them as next words; they
  // are no readings of the kana set, which converts their parts. One written in kana alone (こんで,
  // でした) stays out: the converter offers a reading that is a word of the dictionary as that
  // word, which no cost ranks, before the conversions of the reading.
  for (const auto& [pair, count] : text.pairs) {
    for (const std::u16string* surface : {&pair.first, &pair.second}) {
      if (!wordCounts.contains(*surface) && cjktable::holdsKanji(*surface))
        wordCounts.emplace(*surface, model.wordCount(*surface));
    }
  }

  dictionaryfile::DictionaryWriter dictionary(cjktable::japaneseDictionaryHeader());
  size_t skipped = 0;
  for (const auto& [word, count] : wordCounts) {
    if (!dictionary.addWord(word, 0)) ++skipped;
  }
  std::vector<uint8_t> image;
  if (!dictionary.finish(&image) ||
      !dictionaryfile::writeDictionaryFile(folder + "/jpnjp.vqd", image, 0, &error)) {
    std::fprintf(stderr, "cjk_table_tool: dictionary: %s%s\n", dictionary.error().c_str(),
                 error.c_str());
    return 2;
  }
  std::map<std::u16string, uint32_t> index;
  std::ofstream table(options["--counts"], std::ios::trunc);
  const auto& words = dictionary.entries();
  for (size_t e = 0; e < words.size(); ++e) {
    index[words[e].text] = static_cast<uint32_t>(e + 1);
    table << e + 1 << '\t' << dictionaryfile::encodeUtf8(words[e].text) << '\t'
          << wordCounts[words[e].text] << '\n';
  }
  if (!table.flush()) {
    std::fprintf(stderr, "cjk_table_tool: cannot write %s\n", options["--counts"].c_str());
    return 2;
  }
  // The pair and triple tables, the word costs and the two phrase sets need nothing of each
  // other: the tables and the costs are written on threads of their own while the sets are
  // written here.
  const std::string pairsPath = options["--pair-counts"];
  const std::string triplesPath = options["--triple-counts"];
  std::future<bool> pairsWritten = std::async(std::launch::async, [&] {
    std::ofstream pairTable(pairsPath, std::ios::trunc);
    for (const auto& [pair, count] : model.pairCounts()) {
      const auto first = index.find(pair.first);
      const auto next = index.find(pair.second);
      if (first == index.end() || next == index.end()) continue;
      pairTable << first->second << '\t' << next->second << '\t' << count << '\n';
    }
    if (!pairTable.flush()) {
      std::fprintf(stderr, "cjk_table_tool: cannot write %s\n", pairsPath.c_str());
      return false;
    }
    return triplesPath.empty() || writeTripleCounts(triples, index, triplesPath);
  });

  // The words' classes and costs: the open dictionary's where it is given, else IPADIC's own.
  std::future<bool> costsWritten = std::async(std::launch::async, [&] {
    const bool open = !openTokens.empty();
    std::vector<cjktable::JapaneseToken> tokens;
    if (!open) {
      tokens.reserve(entries.size());
      for (const auto& entry : entries) {
        tokens.push_back({entry.reading, entry.surface, entry.leftId, entry.rightId, entry.cost});
      }
    }
    // Each word's cost carries what its shipped count will take off it (JapaneseCostTable.h).
    std::vector<cjktable::JapaneseToken>& costed = open ? openTokens : tokens;
    cjktable::weighEverydayForms(entries, everydayForms, &costed);
    for (auto& token : costed) {
      const auto count = wordCounts.find(token.surface);
      if (count != wordCounts.end()) {
        token.cost += static_cast<int32_t>(
            std::lround(kJapaneseCountCost * std::log1p(static_cast<double>(count->second))));
      }
    }
    std::vector<uint8_t> costImage;
    if (!cjktable::writeJapaneseCostTable(open ? openJoins : matrix, costed, index,
                                          static_cast<uint32_t>(words.size()),
                                          dictionary.entryFingerprint(), &costImage, error) ||
        !writeFileAside(folder + "/jpnjp_KN.cost", costImage)) {
      std::fprintf(stderr, "cjk_table_tool: word costs: %s\n",
                   error.empty() ? "cannot write the file" : error.c_str());
      return false;
    }
    return true;
  });

  cjktable::PhraseTableWriter romaji(2, cjktable::kJapaneseLayout);
  for (const auto& segment : cjktable::romajiTable()) {
    const auto units = static_cast<uint8_t>(segment.romaji.size());
    romaji.add({segment.romaji, {units}, {segment.hiragana}, 2});
    if (segment.katakana != segment.hiragana) {
      romaji.add({segment.romaji, {units}, {segment.katakana}, 1});
    }
  }
  cjktable::PhraseTableWriter kana(2, cjktable::kJapaneseLayout);
  const std::vector<uint32_t> readingCounts = readingCountsTaken.get();
  auto readingCount = readingCounts.begin();
  // An EDICT common reading the text leaves to a kanji spelling's other readings is an everyday
  // word it merely has no use for (交差点の角 read かど): everyday development set 84.2 -> 84.5 %,
  // help pages unchanged; every common reading kept, 84.9 % but two help-page items lost to 後 read
  // あと (docs/data-tuning.md, "Three-word cache").
  for (const auto& [reading, surface] : readings) {
    const uint32_t count = *readingCount++;
    if (reading.size() > 255 || index.count(surface) == 0 ||
        (rare.count({surface, reading}) != 0 &&
         (common.count({surface, reading}) == 0 || text.words.count({reading, reading}) != 0))) {
      continue;
    }
    kana.add({dictionaryfile::encodeUtf8(reading),
              {static_cast<uint8_t>(reading.size())},
              {surface},
              count});
  }
  if (!writeSet(romaji, index, folder + "/jpnjp_RJ") ||
      !writeSet(kana, index, folder + "/jpnjp_KN")) {
    return 2;
  }
  const bool pairsOk = pairsWritten.get();
  if (!costsWritten.get() || !pairsOk) return 2;
  if (!options["--depfile"].empty()) {
    std::ofstream deps(options["--depfile"], std::ios::trunc);
    deps << folder << "/jpnjp.vqd:";
    for (const auto& file : filesRead) deps << ' ' << file;
    deps << '\n';
  }
  std::printf("cjk_table_tool: %zu IPADIC rows, %zu words (%zu refused), %zu rare readings\n",
              entries.size(), words.size(), skipped, rare.size());
  return 0;
}

// The lines, each ended by a line feed, in place of output.
bool writeLines(const std::string& output, const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + '\n';
  if (writeFileAside(output, {reinterpret_cast<const uint8_t*>(text.data()), text.size()}))
    return true;
  std::fprintf(stderr, "cjk_table_tool: cannot write %s\n", output.c_str());
  return false;
}

int writeEdictPhrases(const std::string& edict, const std::string& output) {
  std::vector<std::string> phrases;
  std::string error;
  if (!cjktable::readEdictPhrases(edict, &phrases, error)) {
    std::fprintf(stderr, "cjk_table_tool: %s\n", error.c_str());
    return 2;
  }
  if (!writeLines(output, phrases)) return 2;
  std::printf("cjk_table_tool: %zu EDICT phrases\n", phrases.size());
  return 0;
}

int writeOpenDictionary(const std::string& executable, const std::string& folder) {
  cjktable::OpenDictionary dictionary;
  std::string error;
  if (!cjktable::readOpenDictionaryFile(executable, &dictionary, error) ||
      !cjktable::writeOpenDictionaryFiles(dictionary, folder, error)) {
    std::fprintf(stderr, "cjk_table_tool: %s\n", error.c_str());
    return 2;
  }
  std::printf("cjk_table_tool: %zu tokens of %zu readings, %u x %u connection costs\n",
              dictionary.tokens.size(), dictionary.readings, dictionary.connections.rights,
              dictionary.connections.lefts);
  return 0;
}

}  // namespace

int run(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "open-dictionary") {
    return writeOpenDictionary(argv[2], argv[3]);
  }
  if (argc >= 2 && std::string(argv[1]) == "japanese") return makeJapanese(argc, argv);
  if (argc == 4 && std::string(argv[1]) == "edict-phrases") {
    return writeEdictPhrases(argv[2], argv[3]);
  }
  if (argc < 2 || std::string(argv[1]) != "build") return usage();
  Options options;
  int i = 2;
  for (; i + 1 < argc && argv[i][0] == '-' && argv[i][1] == '-'; i += 2) {
    const std::string name = argv[i];
    const std::string value = argv[i + 1];
    if (name == "--version") {
      options.version = static_cast<uint16_t>(std::stoul(value));
    } else if (name == "--dictionary") {
      options.dictionaryPath = value;
    } else if (name == "--id") {
      options.dictionaryId = static_cast<uint32_t>(std::stoul(value));
    } else if (name == "--language") {
      options.language = value;
    } else if (name == "--name") {
      options.name = value;
    } else {
      return usage();
    }
  }
  if (argc - i != 2) return usage();
  options.input = argv[i];
  options.base = argv[i + 1];

  std::ifstream input(options.input);
  if (!input) {
    std::fprintf(stderr, "cjk_table_tool: cannot read %s\n", options.input.c_str());
    return 2;
  }
  cjktable::ChineseTableWriter writer(options.version);
  std::u16string characters;
  std::string line;
  for (uint64_t number = 1; std::getline(input, line); ++number) {
    if (line.empty() || line[0] == '#') continue;
    cjktable::PhraseRow row;
    if (!parseRow(line, &row) || !writer.add(row)) {
      std::fprintf(stderr, "cjk_table_tool: %s:%llu: bad line %s\n", options.input.c_str(),
                   static_cast<unsigned long long>(number), writer.error().c_str());
      return 1;
    }
    characters += row.phrase;
  }

  std::map<char16_t, uint16_t> codes;
  if (!options.dictionaryPath.empty()) {
    cjktable::CharacterDictionaryHeader header;
    header.dataVersion = options.version;
    header.dictionaryId = static_cast<uint8_t>(options.dictionaryId);
    header.displayName = *cjktable::decodeUtf8(options.name);
    header.languageCode = *cjktable::decodeUtf8(options.language);
    std::string error;
    if (!cjktable::writeCharacterDictionary(characters, header, options.dictionaryPath, &codes,
                                            &error)) {
      std::fprintf(stderr, "cjk_table_tool: dictionary: %s\n", error.c_str());
      return 2;
    }
  }
  const auto codeOf = [&](char16_t character) -> std::optional<uint16_t> {
    if (options.dictionaryPath.empty()) return character;
    const auto found = codes.find(character);
    if (found == codes.end()) return std::nullopt;
    return found->second;
  };
  if (!writer.finish(codeOf)) {
    std::fprintf(stderr, "cjk_table_tool: %s\n", writer.error().c_str());
    return 1;
  }
  if (!writer.write(options.base, options.base + ".iv")) {
    std::fprintf(stderr, "cjk_table_tool: cannot write %s\n", options.base.c_str());
    return 2;
  }
  return 0;
}

int main(int argc, char** argv) {
  return runWithEngineByteOrder("cjk_table_tool", run, argc, argv);
}
