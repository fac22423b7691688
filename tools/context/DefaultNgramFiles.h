// The pair and three-word caches of the default English data set: "engUS_1.vqc" (word pairs) and
// "engUS_2.vqc" (three-word contexts as a key trie), counted from running English text (the
// tables of the help pages' counted text, tools/corpus/EnglishText.h), from the pairs of the
// glosses of WordNet's data files and from the pairs and three-word contexts a language model
// expects (tools/sphinx_lm.py), and saved through the engine's own ContextCache, so that the files
// are exactly what the engine reads.
//
// Counting the glosses: each gloss (the text after " | " on a data line) is split into runs of
// ASCII letters; a run of letters, spaces and apostrophes between two other characters
// (punctuation, digits, quotes, hyphens) is one chain, so no pair spans a comma or a sentence end.
// A word the dictionary does not hold (looked up lower-cased) breaks the chain too. Pairs and
// triples seen fewer than kMinNgramCount times are left out; a first word keeps its kMaxFollowers
// most frequent pairs and as many three-word contexts; counts stop at kRescaleFollowersAbove, so
// that no list is rescaled and every count is stored as counted.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "WordId.h"
#include "engine/context/FollowerList.h"

namespace contextfile {

inline constexpr uint32_t kMinNgramCount = 2;

using PairSet = std::set<std::pair<WordId, WordId>>;

struct NgramCounts {
  std::map<std::pair<WordId, WordId>, uint32_t> pairs;
  std::map<std::tuple<WordId, WordId, WordId>, uint32_t> triples;
  // Of the pairs, those held for completions only (stamped kCompletionOnlyAge).
  PairSet completionOnly;
};

// Maps a lower-cased word to its WordId; 0 when the dictionary does not hold it.
using WordLookup = WordId (*)(const std::string& lowered, void* context);

// Counts the pairs and triples of the glosses of one WordNet data file's text.
void countGlosses(const std::string& text, WordLookup lookup, void* context, NgramCounts* counts);

// Drops the n-grams counted fewer than leastCount times, keeps each first word's kMaxFollowers
// most frequent pairs (all a follower list holds) and, with boundTriples, as many three-word
// contexts, and caps the counts. The three-word contexts are saved as keys of a trie, which the
// engine searches by their first two words: no follower list holds them.
void pruneNgrams(NgramCounts* counts, uint32_t leastCount = kMinNgramCount,
                 bool boundTriples = true);

// Adds the counted word sequences of a table (one line per n-gram: n words and its count,
// tab-separated; n is 2 or 3 as `length` says) to counts: an n-gram with a word the dictionary does
// not hold is left out, as the counting of running text breaks its chain at such a word. False
// with the line number in error for a line of other shape.
bool addSequenceTable(const std::string& table, size_t length, WordLookup lookup, void* context,
                      NgramCounts* counts, std::string& error);

// What the default caches are counted from: the glosses of data.noun, data.verb, data.adj and
// data.adv in wordnetFolder (none when empty; their pairs only, as the glosses' three-word
// sequences are a dictionary's phrasing) and tables of pairs and triples (addSequenceTable): those
// counted from running text, and those a language model expects. The counts of all are added.
struct NgramSources {
  std::string wordnetFolder;
  std::vector<std::string> pairTables;
  std::vector<std::string> tripleTables;
};

// Counts the sources with the words of the dictionary, and saves the pair cache to pairsPath and
// the three-word cache (a key trie, holding every three-word context counted often enough) to
// triplesPath; the tables (one line per n-gram: the entry indexes and the count, tab-separated) go
// to pairsTablePath and triplesTablePath. The system context must be attached with its byte-order
// flag set. False with a message on any failure.
bool makeDefaultNgramFiles(const std::string& dictionaryPath, const NgramSources& sources,
                           const std::string& pairsPath, const std::string& triplesPath,
                           const std::string& pairsTablePath, const std::string& triplesTablePath,
                           std::string& error);

// Prunes counts made elsewhere (pruneNgrams) and saves them as makeDefaultNgramFiles does, with
// the dictionary at dictionaryPath, whose entries the WordIds name.
bool makeNgramFilesFromCounts(const std::string& dictionaryPath, NgramCounts counts,
                              const std::string& pairsPath, const std::string& triplesPath,
                              const std::string& pairsTablePath,
                              const std::string& triplesTablePath, std::string& error);

// Saves an empty pair cache to pairsPath and an empty three-word cache to triplesPath for the
// dictionary, for a language without counted n-grams: the engine opens every one of a
// dictionary's three context files. The system context must be attached with its byte-order flag
// set. False with a message on any failure.
bool makeEmptyNgramFiles(const std::string& dictionaryPath, const std::string& pairsPath,
                         const std::string& triplesPath, std::string& error);

// A table of counted three-word contexts (one line per context: three entry indexes and the
// count, tab-separated) and where the table of what the three-word cache holds goes.
struct TripleTable {
  std::string table;
  std::string tablePath;
};

// Saves the pair cache of a table of counted pairs (one line per pair: entry index, next entry
// index, count, tab-separated; entries of the dictionary at dictionaryPath), pruned as
// pruneNgrams does but keeping every count (the table's writer chose its pairs), to pairsPath with
// the kept pairs' table at pairsTablePath, and to triplesPath the three-word cache (a key trie) of
// every context of `triples`, empty without them. The pairs of completionOnly (one line per pair:
// entry index and next entry index, tab-separated; pairs the first table lacks are passed over)
// are held for completions only: the engine offers them once a word's first key is typed, never
// before it (kCompletionOnlyAge). False with a message on a line that does not fit the dictionary
// or any failure.
bool makePairFilesFromTable(const std::string& dictionaryPath, const std::string& table,
                            const std::string& pairsPath, const std::string& triplesPath,
                            const std::string& pairsTablePath, std::string& error,
                            const TripleTable* triples = nullptr,
                            const std::string* completionOnly = nullptr);

}  // namespace contextfile
