// Numbers with their counters (三階, 五分, 二十分, 九時) under the readings Japanese speaks them
// in. The open dictionary lists such compounds, but mostly under one regular reading of the
// counter (五分 as ごぷん, 三階 as さんかい only) and leaves many out (二十分, 十一時), so that
// typing ごふん or さんがい finds another word (胡粉, 三界). The spoken readings follow the sound
// changes of the number's last digit before the counter: いっぷん, さんぷん, ろっぷん, はっぷん,
// じゅっぷん, さんがい, さんぼん, よじ, くじ.
#pragma once

#include <vector>

#include "cjk/JapaneseCostTableWriter.h"

namespace cjktable {

// The compounds of the numbers and counters of the table (1 to 10 with every counter, up to 24
// with the hours, up to 59 with the minutes) that `tokens` lacks under their spoken reading. Each
// takes the classes the open dictionary gives most of its compounds of the same counter after a
// numeral (the numeral's left class, the compounds' right class) and the least cost among those
// compounds; a counter the dictionary has no such compound of gives none.
std::vector<JapaneseToken> counterWords(const std::vector<JapaneseToken>& tokens);

}  // namespace cjktable
