// The Korean words people write on the web: the word list of tesseract-ocr-kor's recognition model
// (Apache-2.0), which its makers built from web text to tell the model which words are likely. The
// list is a set, without counts or order; membership says that people write a word or a form
// (안녕하세요, 어떻게, 계세요), which the help pages the counts come from cannot say.
//
// It is read from the model's word graph ("lstm-word-dawg") as tesseract's own dawg2wordlist
// prints it, one word a line, through the model's character set ("lstm-unicharset"); both are
// taken out of the ".traineddata" file with combine_tessdata.
//
// How it weighs: a word of the Korean dictionary (an entry or an inflected form) in the list
// counts kWrittenWordUses uses more in the word cache than the help text gives it, as if the web
// text had used it that often: among words the help text uses alike, the ones people write come
// first (날씨 before 날개가, 내일 before 내각에). A word of the list that the dictionary lacks
// joins it as an inflected form at the plain entries' count when hunspell-ko accepts it
// (tools/corpus/KoreanForms.h).
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <string_view>

namespace kocorpus {

// Uses a listed word counts more. Set on the everyday development set: more uses gain keystrokes
// there (10 gave 28.7 % against 28.2 % with 2) but lift the plain entries of the list, nouns
// mostly, above the everyday forms that it lacks (감사원 and 감상문 before 감사합니다, 한합니다
// before 한국), and the help pages' own savings fall.
inline constexpr uint32_t kWrittenWordUses = 2;

// The lines of a word list that are Hangul syllables alone (the list also holds Latin words,
// digits and Hanja), as UTF-8.
std::set<std::string> writtenHangulWords(std::string_view list);

}  // namespace kocorpus
