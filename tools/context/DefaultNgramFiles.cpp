/*
 * Builds the pair and three-word caches of a dictionary, with a tab-separated table of the n-grams
 * beside each cache that is not empty. Counts come from gloss text, tables of words, ready counts
 * or tables of entry indexes, and are gathered in one NgramCounts whose sorted maps keep the
 * n-grams of a first word together. Pruning then drops, bounds and caps them, and has to precede
 * saving because the savers store the capped values. Pairs enter their cache one by one, while
 * three-word sequences go through a key trie with one count per key id.
 */
#include "context/DefaultNgramFiles.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <unordered_map>

#include "engine/context/ContextCache.h"
#include "engine/dictionary/CompressedDictionary.h"
#include "trie/SuccinctTrie.h"
#include "trie/TrieCursor.h"
#include "trie/TrieKeyBatch.h"

namespace contextfile {

namespace {

constexpr uint32_t kPairContext = 1;

struct CacheDeleter {
  void operator()(ContextCache* cache) const { delete cache; }
};
using CachePtr = std::unique_ptr<ContextCache, CacheDeleter>;

// ASCII letters only, whatever the locale: a byte of a multi-byte UTF-8 character is no letter and
// so ends a chain in countGloss.
bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Counts the n-grams of one chain of known words.
void countChain(const std::vector<WordId>& chain, NgramCounts* counts) {
  // Written as i + 1 < size() because size() - 1 would wrap on an empty chain. A chain A B C D
  // gives the pairs AB, BC, CD and the triples ABC, BCD; a single word gives nothing.
  for (size_t i = 0; i + 1 < chain.size(); ++i) {
    ++counts->pairs[{chain[i], chain[i + 1]}];
    if (i + 2 < chain.size()) ++counts->triples[{chain[i], chain[i + 1], chain[i + 2]}];
  }
}

// Walks the gloss once and grows a chain of word ids. Punctuation, a digit or an unknown word
// closes the chain, so no n-gram spans such a gap: "big red, dog" counts the pair big red but not
// red dog.
void countGloss(const std::string& gloss, WordLookup lookup, void* context, NgramCounts* counts) {
  std::vector<WordId> chain;
  size_t i = 0;
  while (i < gloss.size()) {
    const char c = gloss[i];
    // The word loop below takes the apostrophes that stand between letters, so one that arrives
    // here is a quote mark or a trailing one. Like a space, it leaves the chain unbroken.
    if (c == ' ' || c == '\'') {
      ++i;
      continue;
    }
    if (!isLetter(c)) {
      countChain(chain, counts);
      chain.clear();
      ++i;
      continue;
    }
    // An apostrophe between letters belongs to the word (don't, I'm): split there, the word
    // would count its fragments (don, t, m) as words.
    std::string word;
    while (i < gloss.size() && isLetter(gloss[i])) {
      // Setting bit 0x20 turns 'A' (0x41) into 'a' (0x61) and leaves a small letter as it is. This
      // holds for letters only, which the loop condition ensures.
      word += static_cast<char>(gloss[i] | 0x20);
      ++i;
      // At this point i is already past the letter. The apostrophe is taken only when another
      // letter follows, so the loop goes on with that letter, while in "dogs' " the word ends at
      // the s.
      if (i + 1 < gloss.size() && gloss[i] == '\'' && isLetter(gloss[i + 1])) word += gloss[i++];
    }
    const WordId id = lookup(word, context);
    if (id == 0) {
      countChain(chain, counts);
      chain.clear();
    } else {
      chain.push_back(id);
    }
  }
  // A gloss can end without anything that closes its last chain, so the remainder is counted here.
  countChain(chain, counts);
}

std::string entryRow(std::initializer_list<uint32_t> values) {
  std::string row;
  for (uint32_t value : values) {
    if (!row.empty()) row += '\t';
    row += std::to_string(value);
  }
  return row + '\n';
}

bool writeTable(const std::string& path, const std::string& text, std::string& error) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  // A failed open leaves the stream in a failed state as well, so this one test covers both
  // opening and writing. Without the flush, an error on text still buffered would show only when
  // the stream closes.
  if (!out.flush()) {
    error = "cannot write " + path;
    return false;
  }
  return true;
}

// A full follower list overwrites its follower of the smallest age when the user's learning adds
// another. The ages a list is written with therefore follow its counts, the rarest follower the
// oldest, so that learning pushes out the rarest pairs first and never a common one merely because
// it was counted first. They lie within 1 to kShippedAgeSpan, so that the user's learning takes
// younger ages for that many learning events before the list's clock wraps. The pairs held for
// completions only are stamped kCompletionOnlyAge, older than every other, and go first.
constexpr uint32_t kShippedAgeSpan = 127;

// Needs a list that already holds all its followers with their final counts, because an age
// depends on the rank among them. Completion-only followers stay out of the ranking, so the others
// share the whole span.
void stampAgesByCount(FollowerList<PairFollower>* list, const PairSet& completionOnly) {
  std::vector<uint16_t> order;
  PairFollower* followers = list->followers;
  for (uint16_t i = 0; i < list->count; ++i) {
    if (completionOnly.contains({list->first, followers[i].next})) {
      followers[i].age = kCompletionOnlyAge;
    } else {
      order.push_back(i);
    }
  }
  // Sorts positions rather than followers, so the list keeps its order and only ages change. Among
  // equal counts the stable sort keeps the list order, which puts the earlier follower at the
  // smaller age.
  std::stable_sort(order.begin(), order.end(), [followers](uint16_t a, uint16_t b) {
    return followers[a].count < followers[b].count;
  });
  // Four ranked followers get the ages 1, 32, 64 and 96. As rank stays below the size, the highest
  // possible age is 127. With more than 127 followers some share an age, but a rarer one still
  // gets no larger age than a more frequent one.
  for (size_t rank = 0; rank < order.size(); ++rank) {
    followers[order[rank]].age = static_cast<uint16_t>(1 + rank * kShippedAgeSpan / order.size());
  }
  list->settleAges();
}

// Expects pruned counts. Works in three steps that cannot be swapped: all pairs are added, then
// each first word's list is stamped with ages, then the cache is saved. The table is written only
// after the cache has been saved.
bool savePairs(CompressedDictionary& dictionary, uint8_t id, uint32_t dataVersion,
               const NgramCounts& counts, const std::string& path, const std::string& tablePath,
               std::string& error) {
  CachePtr cache(ContextCache::create(nullptr, id, 0, kContextKindPairs));
  EngineResult result =
      cache == nullptr ? kResultOutOfMemory : cache->initFollowerStore(&dictionary, dataVersion);
  std::string table;
  for (const auto& [words, count] : counts.pairs) {
    if (result != kResultSuccess) break;
    result = cache->addPairCount(words.first, words.second, kPairContext, count, 1);
    table += entryRow({wordIdIndex(words.first), wordIdIndex(words.second), count});
  }
  // Visits each first word once: upper_bound with the largest second word lands on the first pair
  // of the next first word. For the pairs (5,1), (5,9), (8,2) the loop stops at (5,1) and (8,2).
  for (auto pair = counts.pairs.begin(); result == kResultSuccess && pair != counts.pairs.end();
       pair = counts.pairs.upper_bound({pair->first.first, UINT32_MAX})) {
    if (auto* list = cache->findPairList(pair->first.first, kPairContext))
      stampAgesByCount(list, counts.completionOnly);
  }
  if (result == kResultSuccess) result = cache->saveAs(path.c_str(), 0);
  if (result != kResultSuccess) {
    error = "cannot make the pair cache " + path + " (" + std::to_string(result) + ")";
    return false;
  }
  return writeTable(tablePath, table, error);
}

// Goes over the triples twice, because the id of a key is known only when the trie is complete.
// The first pass collects the keys for the build, the second looks each one up and puts its count
// at the key's id.
bool saveTriples(CompressedDictionary& dictionary, uint8_t id, uint32_t dataVersion,
                 const NgramCounts& counts, const std::string& path, const std::string& tablePath,
                 std::string& error) {
  TrieKeyBatch batch;
  for (const auto& [words, count] : counts.triples) {
    char key[25];
    tripleKeyText(std::get<0>(words), std::get<1>(words), std::get<2>(words), key);
    batch.push(key, 24, 1.0f);
  }
  SuccinctTrie trie;
  // An empty set counts as a failure here, with the same message as a failed build. A caller that
  // wants a file without triples has to use saveEmpty.
  if (counts.triples.empty() || trie.build(batch, 0) != kTrieSuccess) {
    error = "cannot build the three-word key trie";
    return false;
  }
  std::vector<uint16_t> keyCounts(trie.numKeys(), 0);
  std::string table;
  for (const auto& [words, count] : counts.triples) {
    char key[25];
    tripleKeyText(std::get<0>(words), std::get<1>(words), std::get<2>(words), key);
    TrieCursor cursor;
    // The query must be the same 24 characters that the build pass pushed, so both passes form
    // their keys with tripleKeyText.
    cursor.setQuery(key, 24);
    // The id becomes an index into keyCounts, so it is held against the size before the write
    // below.
    if (!trie.lookup(cursor) || cursor.key().id() >= keyCounts.size()) {
      error = "a three-word key is missing from its trie";
      return false;
    }
    // The cast keeps the value only as long as kRescaleFollowersAbove, the cap set by pruneNgrams,
    // fits in 16 bits.
    keyCounts[cursor.key().id()] = static_cast<uint16_t>(count);
    table += entryRow({wordIdIndex(std::get<0>(words)), wordIdIndex(std::get<1>(words)),
                       wordIdIndex(std::get<2>(words)), count});
  }
  CachePtr cache(ContextCache::create(nullptr, id, 0, kContextKindTriples));
  EngineResult result =
      cache == nullptr ? kResultOutOfMemory : cache->initFollowerStore(&dictionary, dataVersion);
  // Hands over the counts, so keyCounts must not be read after this call.
  if (result == kResultSuccess) result = cache->adoptKeyTrie(&trie, std::move(keyCounts));
  if (result == kResultSuccess) result = cache->saveAs(path.c_str(), 0);
  if (result != kResultSuccess) {
    error = "cannot make the three-word cache " + path + " (" + std::to_string(result) + ")";
    return false;
  }
  return writeTable(tablePath, table, error);
}

bool openDictionary(CompressedDictionary& dictionary, const std::string& path, uint8_t* id,
                    uint32_t* dataVersion, std::string& error) {
  if (dictionary.open(path.c_str()) != kResultSuccess ||
      dictionary.getDictionaryId(id) != kResultSuccess ||
      dictionary.getDataVersion(dataVersion) != kResultSuccess) {
    error = "cannot open the dictionary " + path;
    return false;
  }
  return true;
}

// Takes the steps of savePairs without adding an n-gram: the cache gets an initialised store for
// this dictionary and data version and is saved as it is. No table is written beside it.
bool saveEmpty(CompressedDictionary& dictionary, uint8_t id, uint32_t dataVersion, uint16_t kind,
               const std::string& path, std::string& error) {
  CachePtr cache(ContextCache::create(nullptr, id, 0, kind));
  EngineResult result =
      cache == nullptr ? kResultOutOfMemory : cache->initFollowerStore(&dictionary, dataVersion);
  if (result == kResultSuccess) result = cache->saveAs(path.c_str(), 0);
  if (result != kResultSuccess) {
    error = "cannot make the empty cache " + path + " (" + std::to_string(result) + ")";
    return false;
  }
  return true;
}

}  // namespace

bool makeEmptyNgramFiles(const std::string& dictionaryPath, const std::string& pairsPath,
                         const std::string& triplesPath, std::string& error) {
  CompressedDictionary dictionary;
  uint8_t id = 0;
  uint32_t dataVersion = 0;
  // The chain stops at the first failure, so error describes that one. If the three-word file
  // fails, the pair file written before it stays in place.
  return openDictionary(dictionary, dictionaryPath, &id, &dataVersion, error) &&
         saveEmpty(dictionary, id, dataVersion, kContextKindPairs, pairsPath, error) &&
         saveEmpty(dictionary, id, dataVersion, kContextKindTriples, triplesPath, error);
}

void countGlosses(const std::string& text, WordLookup lookup, void* context, NgramCounts* counts) {
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    // The licence text at the top of each file is indented; data lines start with an offset.
    if (line.empty() || line[0] == ' ') continue;
    // The gloss begins after the first " | ", and a line without one adds nothing. Each gloss is
    // counted by itself, so no n-gram spans two lines.
    const size_t bar = line.find(" | ");
    if (bar != std::string::npos) countGloss(line.substr(bar + 3), lookup, context, counts);
  }
}

namespace {

// A follower list holds at most kMaxFollowers n-grams of one first word, and the engine reads no
// more: each first word's run of a map sorted by first word keeps its most frequent (then
// smallest) ones.
template <typename Key>
void keepMostFrequentPerFirstWord(std::map<Key, uint32_t>* ngrams) {
  auto run = ngrams->begin();
  while (run != ngrams->end()) {
    const WordId first = std::get<0>(run->first);
    auto end = run;
    // Holds copies of the keys, ordered by count when the run has to be cut; the map itself can
    // only be walked in key order.
    std::vector<std::pair<uint32_t, Key>> followers;
    while (end != ngrams->end() && std::get<0>(end->first) == first) {
      followers.emplace_back(end->second, end->first);
      ++end;
    }
    if (followers.size() > kMaxFollowers) {
      // Puts the highest count first and, among equal counts, the smaller key, which makes the cut
      // the same on every run. With room for two, the counts 7, 3, 3 keep the 7 and the 3 with the
      // smaller key.
      std::sort(followers.begin(), followers.end(), [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first > b.first : a.second < b.second;
      });
      for (size_t i = kMaxFollowers; i < followers.size(); ++i) ngrams->erase(followers[i].second);
    }
    // Erasing from a map invalidates only iterators to the erased entries. end lies past the run,
    // so it is still valid, whereas run may have pointed at an entry that is gone.
    run = end;
  }
}

}  // namespace

// Pairs are bounded per first word in every case, triples only with boundTriples. A leastCount of
// 1 drops nothing that was counted at least once.
void pruneNgrams(NgramCounts* counts, uint32_t leastCount, bool boundTriples) {
  std::erase_if(counts->triples, [&](const auto& entry) { return entry.second < leastCount; });
  std::erase_if(counts->pairs, [&](const auto& entry) { return entry.second < leastCount; });
  keepMostFrequentPerFirstWord(&counts->pairs);
  if (boundTriples) keepMostFrequentPerFirstWord(&counts->triples);
  // Capping comes last. Done before the selection, it would make all counts above the cap equal,
  // and the smaller key rather than the higher count would decide which followers stay.
  for (auto& entry : counts->pairs) entry.second = std::min(entry.second, kRescaleFollowersAbove);
  for (auto& entry : counts->triples) entry.second = std::min(entry.second, kRescaleFollowersAbove);
}

// Changes the caller's counts in place. Pairs are saved first, and if that fails the three-word
// files are not attempted.
static bool pruneAndSave(CompressedDictionary& dictionary, uint8_t id, uint32_t dataVersion,
                         NgramCounts* counts, const std::string& pairsPath,
                         const std::string& triplesPath, const std::string& pairsTablePath,
                         const std::string& triplesTablePath, bool boundTriples,
                         std::string& error) {
  pruneNgrams(counts, kMinNgramCount, boundTriples);
  return savePairs(dictionary, id, dataVersion, *counts, pairsPath, pairsTablePath, error) &&
         saveTriples(dictionary, id, dataVersion, *counts, triplesPath, triplesTablePath, error);
}

// Adds a table of spelled words to what counts already holds. A malformed line ends the work with
// an error, while a well-formed line with an unknown word is skipped. length has to be 2 or 3: ids
// has three slots, and any length other than 2 goes to the triples.
bool addSequenceTable(const std::string& table, size_t length, WordLookup lookup, void* context,
                      NgramCounts* counts, std::string& error) {
  std::istringstream lines(table);
  std::string line;
  for (size_t number = 1; std::getline(lines, line); ++number) {
    if (line.empty()) continue;
    std::vector<std::string> fields;
    size_t start = 0;
    for (size_t tab = line.find('\t'); tab != std::string::npos; tab = line.find('\t', start)) {
      fields.push_back(line.substr(start, tab - start));
      start = tab + 1;
    }
    // The last field has no tab after it, so the loop leaves it over; a line without tabs becomes
    // a single field.
    fields.push_back(line.substr(start));
    char* end = nullptr;
    const unsigned long long count =
        fields.size() == length + 1 ? std::strtoull(fields.back().c_str(), &end, 10) : 0;
    // A wrong number of fields arrives here as count 0 and is refused together with a real zero.
    // For "12x" the count is 12 but end points at the x, which refuses it too. The last field is
    // left out of the search for empty words because it is the count.
    if (count == 0 || end == nullptr || *end != '\0' ||
        std::any_of(fields.begin(), fields.end() - 1,
                    [](const std::string& w) { return w.empty(); })) {
      error = "sequence table line " + std::to_string(number) + " is not " +
              std::to_string(length) + " words and a count";
      return false;
    }
    WordId ids[3] = {};
    bool known = true;
    // Stops at the first word without an id, since one unknown word makes the whole sequence
    // unusable.
    for (size_t i = 0; i < length && known; ++i) known = (ids[i] = lookup(fields[i], context)) != 0;
    if (!known) continue;
    const uint32_t added = static_cast<uint32_t>(std::min<unsigned long long>(count, UINT32_MAX));
    uint32_t& total =
        length == 2 ? counts->pairs[{ids[0], ids[1]}] : counts->triples[{ids[0], ids[1], ids[2]}];
    // The sum is formed in 64 bits so that it cannot wrap, then capped: 4294967290 plus 10 becomes
    // 4294967295. A new n-gram starts from the 0 that the map's operator[] inserts.
    total = static_cast<uint32_t>(std::min<uint64_t>(uint64_t{total} + added, UINT32_MAX));
  }
  return true;
}

namespace {

bool readWholeFile(const std::string& path, std::string* text, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot read " + path;
    return false;
  }
  text->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

}  // namespace

// All sources add to the same maps before anything is pruned, so an n-gram that is rare in each
// source can still reach kMinNgramCount through their sum.
bool makeDefaultNgramFiles(const std::string& dictionaryPath, const NgramSources& sources,
                           const std::string& pairsPath, const std::string& triplesPath,
                           const std::string& pairsTablePath, const std::string& triplesTablePath,
                           std::string& error) {
  CompressedDictionary dictionary;
  uint8_t id = 0;
  uint32_t dataVersion = 0;
  if (!openDictionary(dictionary, dictionaryPath, &id, &dataVersion, error)) return false;
  struct Lookup {
    CompressedDictionary* dictionary;
    std::unordered_map<std::string, WordId> known;
  } words{&dictionary, {}};
  // Captures nothing and takes its state through context, so each call has to pass the address of
  // words along with it.
  const WordLookup lookup = [](const std::string& lowered, void* context) -> WordId {
    auto* self = static_cast<Lookup*>(context);
    const auto found = self->known.find(lowered);
    if (found != self->known.end()) return found->second;
    std::u16string text(lowered.begin(), lowered.end());
    WordId id = 0;
    if (self->dictionary->lookupWord(text.data(), text.size(), &id) != kResultSuccess) id = 0;
    // Misses are remembered as 0 as well, so a frequent unknown word costs one dictionary search
    // rather than one per occurrence.
    self->known.emplace(lowered, id);
    return id;
  };
  NgramCounts counts;
  if (!sources.wordnetFolder.empty()) {
    for (const char* part : {"data.noun", "data.verb", "data.adj", "data.adv"}) {
      std::string text;
      if (!readWholeFile(sources.wordnetFolder + "/" + part, &text, error)) return false;
      countGlosses(text, lookup, &words, &counts);
    }
    // The glosses' three-word sequences are a dictionary's phrasing ("of the genus", "one of the
    // family"), which would bury those of running text: only their pairs are kept.
    counts.triples.clear();
  }
  // Read after the gloss triples were cleared; the other way round, the clear would also throw
  // away the sequences of tripleTables. The number beside each list is the count of words a line
  // must have.
  const std::pair<const std::vector<std::string>*, size_t> tables[] = {{&sources.pairTables, 2},
                                                                       {&sources.tripleTables, 3}};
  for (const auto& [paths, length] : tables) {
    for (const std::string& path : *paths) {
      std::string text;
      if (!readWholeFile(path, &text, error)) return false;
      if (!addSequenceTable(text, length, lookup, &words, &counts, error)) {
        error = path + ": " + error;
        return false;
      }
    }
  }
  return pruneAndSave(dictionary, id, dataVersion, &counts, pairsPath, triplesPath, pairsTablePath,
                      triplesTablePath, false, error);
}

// Takes counts by value, so pruning leaves the caller's object as it was. Here triples are bounded
// per first word too, unlike in the other two functions that save counted n-grams.
bool makeNgramFilesFromCounts(const std::string& dictionaryPath, NgramCounts counts,
                              const std::string& pairsPath, const std::string& triplesPath,
                              const std::string& pairsTablePath,
                              const std::string& triplesTablePath, std::string& error) {
  CompressedDictionary dictionary;
  uint8_t id = 0;
  uint32_t dataVersion = 0;
  if (!openDictionary(dictionary, dictionaryPath, &id, &dataVersion, error)) return false;
  return pruneAndSave(dictionary, id, dataVersion, &counts, pairsPath, triplesPath, pairsTablePath,
                      triplesTablePath, true, error);
}

namespace {

// Adds the n-grams of a table of entry indexes (n of them and a count a line) to counts; false
// with the line number in error for a line that does not fit the dictionary.
bool addEntryTable(const std::string& table, size_t length, uint8_t id, uint32_t entries,
                   const char* what, NgramCounts* counts, std::string& error) {
  std::istringstream lines(table);
  std::string line;
  for (uint64_t number = 1; std::getline(lines, line); ++number) {
    if (line.empty()) continue;
    std::istringstream fields(line);
    // Read as 64 bits so that an oversized index is compared in full: 4294967297 is refused,
    // whereas cut to 32 bits it would pass as entry 1.
    uint64_t words[3] = {};
    uint64_t count = 0;
    bool fits = true;
    for (size_t i = 0; i < length && fits; ++i) {
      fits = static_cast<bool>(fields >> words[i]) && words[i] != 0 && words[i] <= entries;
    }
    std::string rest;
    // Reading rest must fail, for it succeeds when anything but white space follows the count: "3
    // 7 12 x" is refused. The count is read only after all indexes fit.
    if (!fits || !(fields >> count) || (fields >> rest) || count == 0) {
      error = std::string(what) + " table line " + std::to_string(number) +
              " does not fit the dictionary";
      return false;
    }
    WordId ids[3] = {};
    for (size_t i = 0; i < length; ++i) ids[i] = makeWordId(static_cast<uint32_t>(words[i]), id);
    const auto capped = static_cast<uint32_t>(std::min<uint64_t>(count, kRescaleFollowersAbove));
    // Assigns instead of adding: if a table repeats an n-gram, the last line's count stands,
    // whereas addSequenceTable sums them.
    if (length == 2) {
      counts->pairs[{ids[0], ids[1]}] = capped;
    } else {
      counts->triples[{ids[0], ids[1], ids[2]}] = capped;
    }
  }
  return true;
}

// Adds the pairs of a table of entry index pairs (completion-only) to *pairs; false with the line
// number in error for a line of other shape.
bool addEntryPairs(const std::string& table, uint8_t id, uint32_t entries, PairSet* pairs,
                   std::string& error) {
  std::istringstream lines(table);
  std::string line;
  for (uint64_t number = 1; std::getline(lines, line); ++number) {
    if (line.empty()) continue;
    std::istringstream fields(line);
    uint64_t first = 0, next = 0;
    std::string rest;
    if (!(fields >> first >> next) || (fields >> rest) || first == 0 || next == 0 ||
        first > entries || next > entries) {
      error =
          "completion-only table line " + std::to_string(number) + " does not fit the dictionary";
      return false;
    }
    // A pair listed here without a count has no effect, because stampAgesByCount asks only about
    // followers that are in a list.
    pairs->emplace(makeWordId(static_cast<uint32_t>(first), id),
                   makeWordId(static_cast<uint32_t>(next), id));
  }
  return true;
}

}  // namespace

// triples and completionOnly may be null. All tables are parsed before the first file is written,
// so a bad line leaves the output files untouched.
bool makePairFilesFromTable(const std::string& dictionaryPath, const std::string& table,
                            const std::string& pairsPath, const std::string& triplesPath,
                            const std::string& pairsTablePath, std::string& error,
                            const TripleTable* triples, const std::string* completionOnly) {
  CompressedDictionary dictionary;
  uint8_t id = 0;
  uint32_t dataVersion = 0;
  if (!openDictionary(dictionary, dictionaryPath, &id, &dataVersion, error)) return false;
  const uint32_t entries = dictionary.entryCount();
  NgramCounts counts;
  if (!addEntryTable(table, 2, id, entries, "pair", &counts, error)) return false;
  if (triples != nullptr &&
      !addEntryTable(triples->table, 3, id, entries, "triple", &counts, error)) {
    return false;
  }
  if (completionOnly != nullptr &&
      !addEntryPairs(*completionOnly, id, entries, &counts.completionOnly, error)) {
    return false;
  }
  // The tables' writers chose their n-grams: every one is kept, and as many three-word contexts
  // of a first word as were counted, for the engine searches them by their first two words.
  pruneNgrams(&counts, 1, false);
  if (!savePairs(dictionary, id, dataVersion, counts, pairsPath, pairsTablePath, error)) {
    return false;
  }
  // saveTriples refuses an empty set, so this case gets an empty cache instead, and no three-word
  // table is written.
  if (triples == nullptr || counts.triples.empty()) {
    return saveEmpty(dictionary, id, dataVersion, kContextKindTriples, triplesPath, error);
  }
  return saveTriples(dictionary, id, dataVersion, counts, triplesPath, triples->tablePath, error);
}

}  // namespace contextfile
