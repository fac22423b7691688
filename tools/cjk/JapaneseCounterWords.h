// Numbers with their counters (三階, 五分, 二十分, 九時) under the readings Japanese speaks them
// in. The open dictionary lists such compounds, but mostly under one regular reading of the
// counter (五分 as ごぷん, 三階 as さんかい only) and leaves many out (二十分, 十一時), so that
// typing ごふん or さんがい finds another word (胡粉, 三界). The spoken readings follow the sound
// changes of the number's last digit before the counter: いっぷん, さんぷん, ろっぷん, はっぷん,
// じゅっぷん, さんがい, さんぼん, よじ, くじ.
#pragma once

#include <vector>

#include "cjk/ConnectionMatrix.h"
#include "cjk/JapaneseCostTableWriter.h"

namespace cjktable {

// The open dictionary gives the numerals written in kanji (三, 五) and the compounds they begin
// (三時, 三階) a class of their own, whose joins are dear: after the start of the input 4048 and
// after 午後 3106, against 2986 and 1890 for a number in Arabic digits, for the text it was counted
// from writes most numbers in digits. The data set leaves the spellings of ASCII out, so the kanji
// numerals stand for the numbers a user types (午後三時, not ご誤算時): they take the class of the
// Arabic numerals, the left class most of the digits 1 to 9 alone take in `arabic`, on either
// side. Nothing changes where either class is not found.
void joinNumeralsAsArabic(const std::vector<JapaneseToken>& arabic,
                          std::vector<JapaneseToken>* tokens);

// The open dictionary writes a number with its counter most cheaply in Arabic digits, the digits
// and the counter joined as two words (3 + 時: 1396 + 2211 + 18), and its compounds in kanji cost
// more (三時 4340), so that a number alone read as another word (さんじ as 惨事). The data set
// keeps only the kanji: each word of `tokens` written as a number of 1 to 99 in kanji and a word
// of `tokens` after it (a counter), under the readings of the two, costs no more than the Arabic
// number of `arabic` under the number's reading, its join (`joins`) to the counter and the counter.
void priceCountedNumbersAsArabic(const std::vector<JapaneseToken>& arabic,
                                 const ConnectionMatrix& joins, std::vector<JapaneseToken>* tokens);

// The compounds of the numbers and counters of the table (1 to 10 with every counter, up to 24
// with the hours, up to 59 with the minutes) that `tokens` lacks under their spoken reading. Each
// takes the classes the open dictionary gives most of its compounds of the same counter after a
// numeral (the numeral's left class, the compounds' right class) and the least cost among those
// compounds; a counter the dictionary has no such compound of gives none.
std::vector<JapaneseToken> counterWords(const std::vector<JapaneseToken>& tokens);

}  // namespace cjktable
