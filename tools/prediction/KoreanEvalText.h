// The Korean text tools/predict_eval types, and the keys a 2-set (Dubeolsik) keyboard user
// presses for it.
//
// A sentence is read as its units, in order: each eojeol (space-separated unit) without the
// punctuation before and after it; kSentenceEnd between two eojeol where a '.', '!' or '?' ends
// the first, kPunctuation where a ',', ';' or ':' does (as the English sayings are read, so that
// the engine's text context holds the same tokens it holds when a user types them); and an empty
// unit for an eojeol that is not all Hangul syllables once its punctuation is passed over
// ("Calc에서", "3개"): it is not measured, and the context starts anew after it. A unit of
// punctuation alone ("-") stands for no eojeol.
//
// Keys: the 2-set keyboard has a key for each simple consonant and vowel; the tense consonants
// (ㄲ ㄸ ㅃ ㅆ ㅉ) and ㅒ ㅖ are the shifted positions of their keys and count one key, as an
// English capital does. A compound vowel is typed as its two parts (ㅘ as ㅗ ㅏ) and so is a double
// final (ㄺ as ㄹ ㄱ). The engine's session composes each key into the syllable before the cursor
// as hangulComposeJamo composes the keys typed so far, so the word being typed after some keys is
// their composition: ㄷㅏㄹㄱ shows 닭, and one more ㅣ shows 달기.
#pragma once

#include <cstddef>
#include <istream>
#include <string>
#include <vector>

namespace predicteval {

using KoreanSentence = std::vector<std::u16string>;
extern const std::u16string kSentenceEnd;
extern const std::u16string kPunctuation;

// The units of one sentence, as above.
KoreanSentence splitKoreanSentence(const std::u16string& text);

// Sentences one a line (UTF-8; a line that is not is read as empty), until mostEojeol eojeol are
// read; lines without a unit are passed over.
std::vector<KoreanSentence> readKoreanSentences(std::istream& in, size_t mostEojeol);

struct TopicSentence {
  std::string topic;
  KoreanSentence units;
};

// A set of "topic TAB sentence" lines, the topic of ASCII lower-case letters and the sentence
// UTF-8 text holding a Hangul eojeol; lines starting with '#' and empty lines are passed over.
// False with the line's number and what is wrong with it in *error for any other line.
bool readTopicSentences(std::istream& in, std::vector<TopicSentence>* out, std::string* error);

// An eojeol typed key by key on the 2-set keyboard.
class TwoSetTyping {
 public:
  explicit TwoSetTyping(const std::u16string& eojeol);
  // The jamo of the keys pressed, in order.
  const std::u16string& keys() const { return keys_; }
  // The word being typed once the first typedKeys keys are pressed.
  std::u16string shownAfter(size_t typedKeys) const;

 private:
  std::u16string keys_;
};

}  // namespace predicteval
