// kanji_eval: how well kana input converts readings into written Japanese, as a user of the HMI
// meets it; a figure, not a test.
//
//   kanji_eval <data folder> <set.tsv> [--show N] [--limit N] [--learn <picks.tsv>]
//
// The set holds "reading<TAB>surface" lines (tools/cjk/KanjiEvalScore.h) of text the data is not
// counted from: the help-page sets ja_corpus_tool writes, the outside sets it writes from the
// Debian Reference (kanji_eval/reference_dev.tsv, _test.tsv; the target kanji_reference_sets), or
// the everyday sentences written for the evaluation (data/eval/japanese_everyday_dev.tsv,
// _test.tsv). The data folder is copied into a
// temporary root, where the service's request layer (IME_*, service/ime_kj/IMECallKrj.h) runs in
// this process on the real engine, exactly as the HMI's requests reach it (through the engine
// adapter's C entry-point calls to the engine's command handlers and its input session; only the
// packets are left out): the engine is created on the copy, Japanese is initialised (initialize 1)
// and the input mode set to kana (setIntParameter 1 9). For each item every kana of the reading is
// typed as one symbol (addSymbol), the candidates are built once after the last one
// (buildCandidates) and the first page of ten is taken (getCandidates 10); then the input is
// emptied (removeAllSymbols), so no item sees another's text or context. Nothing is selected, so
// nothing is learned. The given folder is never written.
//
// With --learn, the items of another set (of the same form) are picked first, as a user teaches
// the converter: each reading is typed, and where its surface is on the first page it is selected
// (selectCandidate) and the text cleared (clear); then the set is measured as above. The count of
// picks made and of those whose surface was not on the page is printed before the figures. This
// shows what the user's picks do to readings that hold them (learn the words set, measure the
// sentences) and to readings that do not (measure another kind of text).
//
// A key or a build the service refuses (a result other than 0) is counted and shown.
//
// Printed, overall and by reading length (5-9, 10-14, 15-19, 20-25 kana; the items of other
// lengths count only overall): the items measured, exact top-1 (the first candidate is the
// expected surface), top-5 (the surface is among the first five), top-10 (on the page of ten)
// and the character accuracy of
// the first candidate, the sum over the items of max(0, n - d) over the sum of n, where n is the
// surface's length and d the Levenshtein distance from the first candidate (none: empty) to the
// surface, both in UTF-16 units, and the items with a refusal. --show N prints the first N items
// whose first candidate is not the surface or that met a refusal; --limit N measures the first N
// items only. Time is not measured here (bench/).
#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "EvalServiceRoot.h"
#include "cjk/KanjiEvalScore.h"
#include "ime_kj/IMECallKrj.h"

namespace {

constexpr size_t kPageSize = 10;

// The first page of candidates the service gives the typed reading; `refused` names the first
// key or build it refused ("key U+3092", "build"), typed past as a user types on.
std::vector<std::string> convert(const std::u16string& kana, std::string* refused) {
  for (const char16_t c : kana) {
    if (IME_AddSymbol(c) == 0 || !refused->empty()) continue;
    char name[16];
    std::snprintf(name, sizeof name, "key U+%04X", static_cast<unsigned>(c));
    *refused = name;
  }
  int built = 0;
  if (IME_BuildCandidates(&built) != 0 && refused->empty()) *refused = "build";
  std::vector<std::string> page = IME_GetCandidates();
  if (page.size() > kPageSize) page.resize(kPageSize);
  IME_RemoveAllSymbols();
  return page;
}

void printTally(const char* name, const kanjieval::Tally& t) {
  std::printf(
      "%-10s %6zu items  top-1 %5.1f%%  top-5 %5.1f%%  top-10 %5.1f%%  characters %5.1f%%  "
      "refused %zu\n",
      name, t.items, 100.0 * t.top1Rate(), 100.0 * t.top5Rate(), 100.0 * t.top10Rate(),
      100.0 * t.characterAccuracy(), t.refused);
}

void report(const kanjieval::Score& score) {
  printTally("all", score.overall());
  for (size_t i = 0; i < kanjieval::kBuckets.size(); ++i) {
    const kanjieval::Bucket& b = kanjieval::kBuckets[i];
    const std::string name = std::to_string(b.fewest) + "-" + std::to_string(b.most) + " kana";
    printTally(name.c_str(), score.bucket(i));
  }
  if (score.outsideBuckets() != 0)
    std::printf("(%zu items outside 5-25 kana count only in \"all\")\n", score.outsideBuckets());
}

// Picks the surface of each item where the first page holds it; false when the set cannot be read.
bool learn(const evaltool::Options& options, std::string& error) {
  std::vector<kanjieval::Item> picks;
  evaltool::Options learned = options;
  learned.set = options.learn;
  learned.limit = SIZE_MAX;
  if (!evaltool::loadSet(learned, kanjieval::readSet, &picks, error)) return false;
  size_t picked = 0;
  for (const kanjieval::Item& item : picks)
    picked += evaltool::pickWhole(item.kana, item.surface, kPageSize) ? 1 : 0;
  std::printf("learned %zu picks of %zu (%zu not on the first page)\n", picked, picks.size(),
              picks.size() - picked);
  return true;
}

int measure(const evaltool::Options& options) {
  std::vector<kanjieval::Item> items;
  std::string error;
  evaltool::ServiceRoot root;
  if (!evaltool::loadSet(options, kanjieval::readSet, &items, error) ||
      !root.startService("kanji_eval", options.data, evaltool::kJapanese, evaltool::kKanaInput,
                         error) ||
      (!options.learn.empty() && !learn(options, error))) {
    std::fprintf(stderr, "kanji_eval: %s\n", error.c_str());
    return 1;
  }
  kanjieval::Score score;
  std::string misses;
  size_t shown = 0;
  for (const kanjieval::Item& item : items) {
    std::string refused;
    const std::vector<std::string> page = convert(item.kana, &refused);
    if ((score.add(item, page, !refused.empty()) && refused.empty()) || shown == options.show)
      continue;
    ++shown;
    misses += item.reading + "  " + item.surface + "  " + (page.empty() ? "(none)" : page[0]) +
              (refused.empty() ? "" : "  (refused " + refused + ")") + '\n';
  }
  IME_Shutdown();
  report(score);
  if (shown != 0)
    std::printf("first %zu misses (reading  expected  got):\n%s", shown, misses.c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::optional<evaltool::Options> options = evaltool::parseOptions(argc, argv);
  if (!options) {
    std::fprintf(stderr,
                 "usage: kanji_eval <data folder> <set.tsv> [--show N] [--limit N] "
                 "[--learn <picks.tsv>]\n");
    return 2;
  }
  return measure(*options);
}
