// zhuyin_eval: how well Zhuyin input converts readings into Traditional Chinese, as a user of the
// phrase-by-phrase HMI meets it; a figure, not a test.
//
//   zhuyin_eval <data folder> <set.tsv> [--show N] [--limit N]
//
// The set holds the phrases and sentences zh_corpus_tool writes (tools/cjk/ZhuyinEvalScore.h),
// drawn from text the data is not counted from. The data folder is copied into a temporary root,
// where the service's request layer (IME_*, service/ime_kj/IMECallKrj.h) runs in this process on
// the real engine as the HMI's requests reach it: Traditional Chinese is initialised
// (initialize 0) in Zhuyin input (setIntParameter 1 0). For each item the keys of its syllables
// are typed (addSymbol; a space after a syllable without tone mark, its first tone), the
// candidates built (buildCandidates) and the first page taken (getCandidates). Its first
// candidate is the whole-input answer and the first greedy commit; the commit takes one syllable
// per character, and the syllables after it are typed anew and converted the same way until the
// reading is used up (or a first candidate is no conversion). The input is emptied between
// conversions (removeAllSymbols) and nothing is selected, so nothing is learned and no item sees
// another's text; a commit's text is not the next conversion's context, as it would be on the
// HMI.
//
// Printed, for phrases and sentences apart: the items measured, exact whole-input top-1, exact
// greedy commit and the character accuracy of the greedy result. --show N prints the first N
// items whose greedy result is not the text; --limit N measures the first N items only. Time is
// not measured here (bench/).
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "EvalServiceRoot.h"
#include "cjk/Utf16Text.h"
#include "cjk/ZhuyinEvalScore.h"
#include "ime_kj/IMECallKrj.h"

namespace {

constexpr int kTraditionalChinese = 0;
constexpr int kZhuyinInput = 0;

// The first candidate the service gives the syllables from `from` on; empty when there is none.
std::string firstCandidate(const zhuyineval::Item& item, size_t from) {
  for (size_t s = from; s < item.syllables.size(); ++s) {
    for (const char16_t key : zhuyineval::keysOf(item.syllables[s])) IME_AddSymbol(key);
  }
  int built = 0;
  IME_BuildCandidates(&built);
  const std::vector<std::string> page = IME_GetCandidates();
  IME_RemoveAllSymbols();
  return page.empty() ? std::string() : page[0];
}

// The first candidates taken in turn: each covers one syllable per character.
std::string greedyCommits(const zhuyineval::Item& item, const std::string& first) {
  std::string joined;
  size_t at = 0;
  std::string candidate = first;
  while (at < item.syllables.size()) {
    const size_t units = cjktable::decodeUtf8(candidate).value_or(u"").size();
    joined += candidate;
    if (units == 0 || candidate.find_first_of(" \t") != std::string::npos) break;
    at += units;
    if (at < item.syllables.size()) candidate = firstCandidate(item, at);
  }
  return joined;
}

void printTally(const char* name, const zhuyineval::Tally& t) {
  std::printf("%-9s %6zu items  whole top-1 %5.1f%%  greedy %5.1f%%  characters %5.1f%%\n", name,
              t.items, 100.0 * t.wholeRate(), 100.0 * t.greedyRate(),
              100.0 * t.characterAccuracy());
}

int measure(const evaltool::Options& options) {
  std::vector<zhuyineval::Item> items;
  std::string error;
  evaltool::ServiceRoot root;
  if (!evaltool::loadSet(options, zhuyineval::readSet, &items, error) ||
      !root.startService("zhuyin_eval", options.data, kTraditionalChinese, kZhuyinInput, error)) {
    std::fprintf(stderr, "zhuyin_eval: %s\n", error.c_str());
    return 1;
  }
  zhuyineval::Score score;
  std::string misses;
  size_t shown = 0;
  for (const zhuyineval::Item& item : items) {
    const std::string first = firstCandidate(item, 0);
    const std::string greedy = greedyCommits(item, first);
    if (score.add(item, first, greedy) || shown == options.show) continue;
    ++shown;
    misses += item.text + "  " + greedy + '\n';
  }
  IME_Shutdown();
  printTally("phrases", score.phrases());
  printTally("sentences", score.sentences());
  if (shown != 0)
    std::printf("first %zu misses (expected  greedy commits):\n%s", shown, misses.c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::optional<evaltool::Options> options = evaltool::parseOptions(argc, argv);
  if (!options) {
    std::fprintf(stderr, "usage: zhuyin_eval <data folder> <set.tsv> [--show N] [--limit N]\n");
    return 2;
  }
  return measure(*options);
}
