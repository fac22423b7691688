// The evaluation set, the keys that type it and the figures of chinese_eval, apart from the
// engine that is measured.
//
// Set file (written by zh_corpus_tool evalset): UTF-8, one item a line,
// "kind<TAB>zhuyin<TAB>pinyin<TAB>text": kind "phrase" or "sentence"; the Zhuyin syllables
// separated by single spaces, each with its tone mark (none for the first tone); the toneless
// Pinyin syllables likewise, in lower-case letters (v for u with umlaut); the Traditional text,
// one character per syllable. Blank lines are skipped; a line ending in CR is taken without it.
// A character of the text that is no syllable (a mark ，。！？、, a digit, a Latin letter) stands
// in both reading fields as itself, one token a character, and is typed as it is: the messages
// people write hold them between the syllables.
//
// A set may read 一 and 不 with the tones they take before another syllable (不對 ㄅㄨˊ ㄉㄨㄟˋ,
// 一樣 ㄧˊ ㄧㄤˋ, 一起 ㄧˋ ㄑㄧˇ), as Taiwan's dictionaries give them; the same items are also
// typed with the two characters in their citation tones (ㄅㄨˋ, ㄧ), as other users type them.
//
// Figures per kind: exact whole-input top-1 (the first candidate of the whole reading is the
// text), exact greedy commit (taking the first candidate and going on with the syllables after
// it until the reading is used up gives the text) and the character accuracy of the greedy
// result, the sum over the items of max(0, n - d) over the sum of n, where n is the text's length
// and d the Levenshtein distance between the greedy result and the text, in UTF-16 units.
#pragma once

#include <cstddef>
#include <istream>
#include <string>
#include <vector>

namespace chineseeval {

struct Item {
  bool sentence = false;
  bool marked = false;                    // holds a token typed as itself
  std::vector<std::u16string> syllables;  // Zhuyin, as typed
  std::vector<std::u16string> pinyin;     // one a syllable of `syllables`
  std::string text;                       // UTF-8, as the candidates are compared
  std::u16string text16;
};

// Reads every item of `in`; false with `error` naming the line of the first bad one (not four
// fields, an unknown kind, an empty syllable or text, bytes that are not UTF-8, a Pinyin syllable
// that is not lower-case letters, a Zhuyin or Pinyin syllable count that is not the text's
// length).
bool readSet(std::istream& in, std::vector<Item>* items, std::string& error);

// The keys that type a Zhuyin syllable: its letters and tone mark, and a space after a syllable
// without one (the first tone); a token that is no syllable is typed as it is.
std::u16string keysOf(const std::u16string& syllable);

// Whether a reading token is typed as itself: it holds neither a Zhuyin letter nor a tone mark.
bool typedAsItself(const std::u16string& token);

// The item without the tokens typed as themselves and their characters: the same message as a
// user who leaves out the marks types it.
Item withoutMarks(const Item& item);

// The item with every 一 and 不 that the set reads in another tone typed in its citation tone, ㄧ
// and ㄅㄨˋ; the other syllables and the Pinyin are the item's.
Item citationTyping(const Item& item);

enum class Method { zhuyin, pinyin };

// The keys that type the item's syllables from `from` on, as a user of the method types them.
// Pinyin: the letters of each syllable, and an apostrophe before a syllable that starts with a, o
// or e and follows another typed one. That is where Pinyin's letters may be split otherwise and
// the engine splits them otherwise (xi'an against xian, fang'an against fan|gan, ji'e against
// jie); elsewhere the letters run on without separator, as the engine's splitting finds the
// syllables of a run of letters by itself.
std::u16string keysFrom(const Item& item, Method method, size_t from);

struct Tally {
  size_t items = 0;
  size_t whole = 0;
  size_t greedy = 0;
  size_t textUnits = 0;     // sum of n
  size_t matchedUnits = 0;  // sum of max(0, n - d)
  size_t refused = 0;

  Tally& operator+=(const Tally& other);
  double wholeRate() const;
  double greedyRate() const;
  double characterAccuracy() const;
};

class Score {
 public:
  // `first`: the first candidate of the whole reading; `greedy`: the joined first candidates;
  // `refused`: whether the service refused a key or a build on the way. True when the greedy
  // result is the text.
  bool add(const Item& item, const std::string& first, const std::string& greedy,
           bool refused = false);

  const Tally& phrases() const { return phrases_; }
  const Tally& sentences() const { return sentences_; }
  Tally overall() const;

 private:
  Tally phrases_;
  Tally sentences_;
};

}  // namespace chineseeval
