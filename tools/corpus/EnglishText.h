// The English running text of the default English pair counts: the sentences of the US English
// LibreOffice help pages (libreoffice-help-en-us, MPL-2.0) and the word pairs counted from them.
//
// Sentences: a page's text (jacorpus::helpPageText) is cut at each line end and after '.', '!'
// and '?' that stand before a space or the end of the line, as the text context ends a sentence
// at such a mark before a space. A sentence is kept when it holds at least kMinSentenceWords
// words.
//
// Words and chains, as the text context of the English locale splits typed text: a word is a run
// of ASCII letters; an apostrophe (U+0027 or U+2019) or a hyphen between two letters joins the
// letters into one word ("don't", "built-in"), as the locale's word-internal characters do.
// Words are lowered, as the dictionary stores them. Spaces separate the words of a chain; any
// other character (punctuation, digits, quotes, other letters) ends the chain, so that no pair
// spans a comma, a bracket or a sentence end. The pairs of adjacent words of each chain are
// counted; whether a word is one of the dictionary's is decided when the counts are turned into
// WordIds (a word the dictionary lacks breaks the chain there).
#pragma once

#include <cstdint>
#include <unordered_map>
#include <string>
#include <string_view>
#include <vector>

namespace encorpus {

inline constexpr size_t kMinSentenceWords = 3;
// Pairs counted fewer times than this are left out of the written tables.
inline constexpr uint32_t kMinTableCount = 2;

// The kept sentences of text as jacorpus::helpPageText gives it.
std::vector<std::string> englishSentences(std::string_view text);
std::vector<std::string> helpPageEnglishSentences(std::string_view html);

// The chains of lowered words of one sentence.
std::vector<std::vector<std::string>> wordChains(std::string_view sentence);

// Counts of adjacent words, keyed by the words joined with single spaces.
struct SequenceCounts {
  std::unordered_map<std::string, uint32_t> pairs;
  void addSentence(std::string_view sentence);
};

// One line per n-gram counted at least leastCount times: the words and the count, tab-separated,
// sorted by the words.
std::string sequenceTable(const std::unordered_map<std::string, uint32_t>& counts,
                          uint32_t leastCount = kMinTableCount);

}  // namespace encorpus
