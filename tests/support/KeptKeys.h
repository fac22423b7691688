// Whether a typing session keeps everything the user typed, judged step by step from the outside,
// as the HMI sees it: the spelling before and after each request, the result of the request and
// the text of a picked candidate (which the HMI inserts).
//
// The property: each key the service accepts is in the spelling afterwards; a pick takes from the
// front of the spelling only what its text stands for and leaves the rest; a build changes no
// spelling; a deletion takes back one key; a refused key, pick or deletion (a result other than
// 0, which the HMI meets as an error notice) leaves the spelling as it was. A key that ended the
// word in English or Korean (notice 49) is the exception: the HMI writes the spelling it showed
// and the key itself, so the spelling is left empty.
//
// What a converter makes of a reading is free: kana become kanji, Zhuyin becomes Han, jamo
// complete into words, an English word (its letters and the digits among them) is corrected or
// replaced by the word the user picks, a number becomes a date. So the check follows two kinds of
// characters apart:
// - marks, digits and (where they are not the reading) Latin letters by count and order: a pick
//   whose text does not hold the marks, digits and letters it took from the spelling, in order,
//   lost them (a number or a run of marks alone may take another form, 42 → 4 February);
// - the reading (kana, Zhuyin, jamo, romaji or English letters) by what each step adds to the
//   spelling or takes from it; a pick whose text is all kana must spell the kana it took, and one
//   with converted characters may stand for at most a bounded reading each.
// A deletion right after a pick opens the picked word again as the spelling; its Hangul was not
// typed key by key, so a deletion may take its last syllable whole until the spelling is picked or
// emptied.
//
// Full-width forms and the Japanese marks count as the ASCII marks they are typed as (、 as `,`,
// 。 as `.`, 「 as `[`, ・ as `/`, 〜 as `~`), so a converter may write a mark in either width; in
// Japanese `-` and ー are the reading's long vowel, written either way.
#pragma once

#include <string>

namespace keptkeys {

// The service's result for a key that ended the word (the HMI meets it as the notice 49).
constexpr int kEndedWord = -19;

// UTF-8 of `text`.
std::string encode(const std::u32string& text);

// What the letters of the input mode are read as.
enum class Reading { kZhuyin, kKana, kRomaji, kHangul, kLatin };

// The reading of a service language (0 zh-TW, 1 ja-JP, 2 ko-KR, 3 en-US) in an input mode (ja-JP:
// 8 romaji, 9 kana; the others have one).
Reading readingOf(int language, int mode);

// Each check returns what the step lost or broke, or an empty text when it kept everything.
// Spellings and texts are UTF-8.
class Checker {
 public:
  explicit Checker(Reading reading) : reading_(reading) {}

  // The key `key` (a code point) was typed with `result` (a service result).
  std::string key(char32_t key, int result, const std::string& before, const std::string& after);
  // The candidate with text `text` was picked with `result`.
  std::string pick(const std::string& text, int result, const std::string& before,
                   const std::string& after);
  // One removeSymbol with `result`.
  std::string removal(int result, const std::string& before, const std::string& after);
  // A buildCandidates (or anything else that must leave the spelling alone).
  std::string unchanged(const std::string& before, const std::string& after) const;

 private:
  std::string readingAfterKey(char32_t key, const std::u32string& before,
                              const std::u32string& after) const;
  std::string readingOfPick(const std::u32string& taken, const std::u32string& text) const;

  Reading reading_;
  bool reopened_ = false;  // the spelling is a picked word opened again by a deletion
};

}  // namespace keptkeys
