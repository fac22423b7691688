// Each word of a set is typed kana by kana through the service's request layer, as the HMI's
// requests reach it (tools/EvalServiceRoot.h: the service on a copy of the data folder, Japanese
// initialised and the input mode set to kana): after each kana the candidates are built and the
// first page asked for (IME_BuildCandidates, IME_GetCandidates), and the word is taken with one key
// as soon as it stands among the first `shown`. Then the input is emptied (IME_RemoveAllSymbols);
// nothing is selected, so nothing is learned and no word sees another's context. With `picked`,
// the words of a set were each picked once before, whole; the test set then also finds the
// development set's picks.
//
// Reported for each set: keystroke savings, the kana a word was not typed for (its kana less the
// kana typed before it showed; a word that shows only when typed out, or never, saves none) over
// the kana of the set, and how many words stood among the first `shown` after two and after three
// kana (a shorter word: once typed out). A key or a build the service refuses is counted.
// The trace has a line a word of the development set: the reading, the word, the kana typed when it
// showed ("-": never) and the first `shown` candidates after three kana (or the whole reading),
// tab-separated.
#include "prediction/JapanesePredictionEval.h"

#include <algorithm>
#include <fstream>
#include <vector>

#include "EvalServiceRoot.h"
#include "cjk/KanjiEvalScore.h"
#include "ime_kj/IMECallKrj.h"

namespace predicteval {

namespace {

// The kana after which the page is looked at for the shares reported.
constexpr size_t kEarlyKana[] = {2, 3};

struct SetFigures {
  size_t words = 0;
  size_t kana = 0;
  size_t saved = 0;
  size_t shownEarly[std::size(kEarlyKana)] = {};
  size_t refused = 0;
};

// Types the word's kana one by one until it shows among the first `shown` candidates, at least
// as far as the longest of kEarlyKana; the kana typed when it showed (0: never).
size_t typeWord(const kanjieval::Item& item, size_t shown, SetFigures& figures, FILE* trace) {
  const size_t length = item.kana.size();
  const size_t atLeast = std::min(length, kEarlyKana[std::size(kEarlyKana) - 1]);
  size_t showedAt = 0;
  bool refused = false;
  std::vector<std::string> traced;
  for (size_t typed = 1; typed <= length && (showedAt == 0 || typed <= atLeast); ++typed) {
    if (IME_AddSymbol(item.kana[typed - 1]) != 0) refused = true;
    int built = 0;
    if (IME_BuildCandidates(&built) != 0) refused = true;
    std::vector<std::string> page = IME_GetCandidates();
    if (page.size() > shown) page.resize(shown);
    const bool onPage = std::find(page.begin(), page.end(), item.surface) != page.end();
    if (onPage && showedAt == 0) showedAt = typed;
    for (size_t k = 0; k < std::size(kEarlyKana); ++k) {
      if (typed == std::min(length, kEarlyKana[k]) && onPage) ++figures.shownEarly[k];
    }
    if (typed == atLeast) traced = page;
  }
  IME_RemoveAllSymbols();
  ++figures.words;
  figures.kana += length;
  if (showedAt != 0) figures.saved += length - showedAt;
  if (refused) ++figures.refused;
  if (trace != nullptr) {
    std::string line = item.reading + '\t' + item.surface + '\t' +
                       (showedAt == 0 ? std::string("-") : std::to_string(showedAt));
    for (const std::string& candidate : traced) line += '\t' + candidate;
    std::fprintf(trace, "%s\n", line.c_str());
  }
  return showedAt;
}

// Types each word whole and picks its surface where the first page of ten holds it; how many were
// picked.
size_t pickEach(const std::vector<kanjieval::Item>& items) {
  size_t picked = 0;
  for (const kanjieval::Item& item : items)
    picked += evaltool::pickWhole(item.kana, item.surface, 10) ? 1 : 0;
  return picked;
}

void report(const char* name, const SetFigures& f, size_t shown) {
  const auto percent = [](size_t part, size_t whole) {
    return whole == 0 ? 0.0 : 100.0 * static_cast<double>(part) / static_cast<double>(whole);
  };
  std::printf("%-5s %4zu words %5zu kana  keystroke savings %5.1f%%", name, f.words, f.kana,
              percent(f.saved, f.kana));
  for (size_t k = 0; k < std::size(kEarlyKana); ++k) {
    std::printf("  top-%zu after %zu kana %5.1f%% (%zu)", shown, kEarlyKana[k],
                percent(f.shownEarly[k], f.words), f.shownEarly[k]);
  }
  std::printf("  refused %zu\n", f.refused);
}

}  // namespace

int measureJapanesePrediction(const std::string& data, const std::string& setFolder, size_t shown,
                              bool picked, FILE* trace) {
  const struct {
    const char* name;
    const char* file;
  } sets[] = {{"dev", "japanese_prediction_dev.tsv"}, {"test", "japanese_prediction_test.tsv"}};
  std::vector<kanjieval::Item> items[std::size(sets)];
  std::string error;
  for (size_t s = 0; s < std::size(sets); ++s) {
    evaltool::Options options;
    options.data = data;
    options.set = setFolder + "/" + sets[s].file;
    if (!evaltool::loadSet(options, kanjieval::readSet, &items[s], error)) {
      std::fprintf(stderr, "predict_eval: %s\n", error.c_str());
      return 1;
    }
  }
  evaltool::ServiceRoot root;
  if (!root.startService("predict_eval", data, evaltool::kJapanese, evaltool::kKanaInput, error)) {
    std::fprintf(stderr, "predict_eval: %s\n", error.c_str());
    return 1;
  }
  for (size_t s = 0; s < std::size(sets); ++s) {
    if (picked) {
      std::printf("%-5s picked %zu of %zu words first\n", sets[s].name, pickEach(items[s]),
                  items[s].size());
    }
    SetFigures figures;
    for (const kanjieval::Item& item : items[s])
      typeWord(item, shown, figures, s == 0 ? trace : nullptr);
    report(sets[s].name, figures, shown);
  }
  IME_Shutdown();
  return 0;
}

}  // namespace predicteval
