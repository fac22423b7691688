// The Japanese mode of predict_eval: how many keys the words on the kana page save a typist.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

namespace predicteval {

// Measures the everyday prediction sets (japanese_prediction_dev.tsv, then _test.tsv, in
// kanji_eval's "reading<TAB>surface" format) in setFolder on a copy of the data folder, `shown`
// candidates seen after each key; a line a word of the development set into `trace` when given.
// With `picked`, each word of a set is first typed whole and its surface picked where the first
// page of ten holds it, as by a user who wrote each once: what the predictions of the user's own
// picks save. 0, or 1 with the reason on stderr.
int measureJapanesePrediction(const std::string& data, const std::string& setFolder, size_t shown,
                              bool picked, FILE* trace);

}  // namespace predicteval
