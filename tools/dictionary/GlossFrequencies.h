// How often English words occur in running text, counted from the glosses of WordNet's data files
// (Debian's wordnet-base) or read from the unigram probabilities of a language model (ARPA text,
// as tools/sphinx_lm.py writes pocketsphinx-en-us's), and the count a default dictionary word
// starts with from that and its word-list level.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace dictionaryfile {

// Occurrences by lower-case word.
using WordFrequencies = std::unordered_map<std::u16string, uint32_t>;

// The data files whose glosses are counted, in FOLDER.
inline constexpr const char* kGlossFiles[] = {"data.noun", "data.verb", "data.adj", "data.adv"};

// Counts the words of the glosses of one data file's text: the part of each data line after
// " | " (lines that begin with a space are the licence text). A word is a run of ASCII letters,
// lowered, with apostrophes between letters kept ("don't"); a trailing "'s" is a possessive and
// counts for the word without it.
void countGlossWords(const std::string& text, WordFrequencies* out);

// countGlossWords over every file of kGlossFiles in FOLDER, each named in filesRead. False with
// the path in error when one cannot be read.
bool countGlossFolder(const std::string& folder, WordFrequencies* out,
                      std::vector<std::string>* filesRead, std::string& error);

// A language model's unigram probabilities as expected occurrences in kModelWords words of
// running text: round(10^log10p x kModelWords), lowered words ("<s>", "</s>" and "<unk>" left
// out; of spellings that lower alike the likelier). Reads the ARPA header's "ngram 1=N" and
// exactly N lines of "\1-grams:" (log10 probability, word, optional backoff, tab- or
// space-separated); false with the line in error for a malformed line or a section with fewer or
// more lines than declared, as a writer cut short leaves it.
inline constexpr double kModelWords = 1e9;
bool readArpaUnigrams(const std::string& text, WordFrequencies* out, std::string& error);

// The count of a word with the given level weight that the glosses use `occurrences` times:
// round(weight x (1 + ln(1 + occurrences))), at most 65535 (the largest count a word cache
// keeps), and the weight itself for a word the glosses never use. The logarithm keeps the
// glosses' own slant (definitions use "genus" more than "hello") from outweighing the level,
// and keeps the default counts near the few counts a user's committed words earn.
uint32_t weightedCount(uint32_t weight, uint32_t occurrences);

}  // namespace dictionaryfile
