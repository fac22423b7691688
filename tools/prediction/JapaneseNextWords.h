// The Japanese next-word measurement of tools/predict_eval (--japanese-next): after each word a
// user of kana input commits, is the word that follows among the next words the service offers?
#pragma once

#include <cstdio>
#include <string>

namespace predicteval {

// Measures the sentences of `analysis` (mecab's analysis, one morpheme a line and EOS after each
// sentence) on a copy of the data folder and prints top-1 and top-3; with `trace` a line for each
// measured word. 0, or 1 with a message on stderr when the set or the service fails.
int measureJapaneseNextWords(const std::string& analysis, const std::string& data, FILE* trace);

}  // namespace predicteval
