// chinese_eval: how well Zhuyin and Pinyin input convert readings into Traditional Chinese, as a
// user of the phrase-by-phrase HMI meets them; a figure, not a test.
//
//   chinese_eval <data folder> <set.tsv> [--show N] [--limit N]
//
// The set holds the phrases and sentences zh_corpus_tool writes (tools/cjk/ChineseEvalScore.h),
// drawn from text the data is not counted from. The data folder is copied into a temporary root,
// where the service's request layer (IME_*, service/ime_kj/IMECallKrj.h) runs in this process on
// the real engine as the HMI's requests reach it: Traditional Chinese is initialised
// (initialize 0) in Zhuyin input (setIntParameter 1 0). Each item is measured in Zhuyin first,
// then in Pinyin. The HMI offers no Pinyin input for Chinese, so the tool chooses it beneath the
// request layer: it sends the engine the same input-mode command (ZOM_CMD_SET_INPUT_MODE) the
// service's adapter sends for Zhuyin, with the same fields applied and the Pinyin input method (2)
// in place of Zhuyin's (4); the service's requests then run on as before.
//
// For each item the keys of its syllables are typed (addSymbol; Zhuyin: a space after a syllable
// without tone mark, its first tone; Pinyin: the letters, with an apostrophe only before a
// syllable starting with a, o or e), the candidates built (buildCandidates) and the first page
// taken (getCandidates). Its first candidate is the whole-input answer and the first greedy
// commit; the commit takes one syllable per character, and the syllables after it are typed anew
// and converted the same way until the reading is used up (or a first candidate is no
// conversion). The input is emptied between conversions (removeAllSymbols) and nothing is
// selected, so nothing is learned and no item sees another's text. As on the HMI, where a commit
// is the text before the cursor, the item's text committed so far is the next conversion's
// context (setPredictionContext); an item's first conversion has none (clearPredictionContext).
//
// Printed, for each input method and for phrases and sentences apart: the items measured, exact
// whole-input top-1, exact greedy commit and the character accuracy of the greedy result. --show N
// prints, per method, the first N items whose greedy result is not the text, with a bar between
// its commits; --limit N measures the first N items only. Time is not measured here (bench/).
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "EvalServiceRoot.h"
#include "cjk/ChineseEvalScore.h"
#include "cjk/Utf16Text.h"
#include "command/ZOMEngine.h"
#include "ime_kj/IMECallKrj.h"

namespace {

using chineseeval::Method;

constexpr int kTraditionalChinese = 0;
constexpr int kZhuyinInput = 0;

// The input-mode record the service's adapter sends for Zhuyin: the input method and the
// error-correction switch (left off) applied; here with the engine's Pinyin input method.
constexpr uint32_t kApplyInputMethodAndCorrection = 0x14;
constexpr uint32_t kMethodPinyin = 2;

bool selectPinyinInput() {
  ZOMInputManagerConfig record{};
  record.InpMgrConfig_fieldMask = kApplyInputMethodAndCorrection;
  record.InpMgrConfig_composeWindowMode = kMethodPinyin;
  const ZOMCommandStatus status =
      ZOMEngine_Call(ZOM_CMD_SET_INPUT_MODE, reinterpret_cast<uintptr_t>(&record), 0);
  return static_cast<int32_t>(status) >= 0;
}

// The first candidate the service gives the syllables from `from` on, after the text `before`;
// empty when there is none.
std::string firstCandidate(const chineseeval::Item& item, Method method, size_t from,
                           const std::string& before) {
  if (before.empty()) {
    IME_ClearPredictionContext();
  } else {
    IME_SetPredictionContext(before.data(), static_cast<int>(before.size()));
  }
  for (const char16_t key : chineseeval::keysFrom(item, method, from)) IME_AddSymbol(key);
  int built = 0;
  IME_BuildCandidates(&built);
  const std::vector<std::string> page = IME_GetCandidates();
  IME_RemoveAllSymbols();
  return page.empty() ? std::string() : page[0];
}

// The first candidates taken in turn: each covers one syllable per character. `shown` gets them
// with a bar between one commit and the next.
std::string greedyCommits(const chineseeval::Item& item, Method method, const std::string& first,
                          std::string* shown) {
  std::string joined;
  size_t at = 0;
  std::string candidate = first;
  while (at < item.syllables.size()) {
    const size_t units = cjktable::decodeUtf8(candidate).value_or(u"").size();
    joined += candidate;
    *shown += (shown->empty() ? "" : "|") + candidate;
    if (units == 0 || candidate.find_first_of(" \t") != std::string::npos) break;
    at += units;
    if (at < item.syllables.size()) candidate = firstCandidate(item, method, at, joined);
  }
  return joined;
}

void printTally(const char* method, const char* kind, const chineseeval::Tally& t) {
  std::printf("%-6s %-9s %6zu items  whole top-1 %5.1f%%  greedy %5.1f%%  characters %5.1f%%\n",
              method, kind, t.items, 100.0 * t.wholeRate(), 100.0 * t.greedyRate(),
              100.0 * t.characterAccuracy());
}

// Measures every item in the input method chosen now; prints its figures and first misses.
void measureMethod(const std::vector<chineseeval::Item>& items, Method method, const char* name,
                   size_t show) {
  chineseeval::Score score;
  std::string misses;
  size_t shown = 0;
  for (const chineseeval::Item& item : items) {
    const std::string first = firstCandidate(item, method, 0, {});
    std::string commits;
    const std::string greedy = greedyCommits(item, method, first, &commits);
    if (score.add(item, first, greedy) || shown == show) continue;
    ++shown;
    misses += item.text + "  " + commits + '\n';
  }
  printTally(name, "phrases", score.phrases());
  printTally(name, "sentences", score.sentences());
  if (shown != 0)
    std::printf("%s: first %zu misses (expected  greedy commits):\n%s", name, shown,
                misses.c_str());
}

int measure(const evaltool::Options& options) {
  std::vector<chineseeval::Item> items;
  std::string error;
  evaltool::ServiceRoot root;
  if (!evaltool::loadSet(options, chineseeval::readSet, &items, error) ||
      !root.startService("chinese_eval", options.data, kTraditionalChinese, kZhuyinInput, error)) {
    std::fprintf(stderr, "chinese_eval: %s\n", error.c_str());
    return 1;
  }
  measureMethod(items, Method::zhuyin, "Zhuyin", options.show);
  std::fflush(stdout);
  if (!selectPinyinInput()) {
    IME_Shutdown();
    std::fprintf(stderr, "chinese_eval: the engine refuses Pinyin input on %s\n",
                 options.data.c_str());
    return 1;
  }
  measureMethod(items, Method::pinyin, "Pinyin", options.show);
  IME_Shutdown();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::optional<evaltool::Options> options = evaltool::parseOptions(argc, argv);
  if (!options) {
    std::fprintf(stderr, "usage: chinese_eval <data folder> <set.tsv> [--show N] [--limit N]\n");
    return 2;
  }
  return measure(*options);
}
