// chinese_eval: how well Zhuyin and Pinyin input convert readings into Traditional Chinese, as a
// user of the phrase-by-phrase HMI meets them; a figure, not a test.
//
//   chinese_eval <data folder> <set.tsv> [--show N] [--limit N]
//
// The set holds phrases and sentences (tools/cjk/ChineseEvalScore.h) of text the data is not
// counted from: the help-page sets zh_corpus_tool writes, the outside sets it writes from the
// Debian Reference (chinese_eval/reference_dev.tsv, _test.tsv; the target chinese_reference_sets),
// or the everyday sets written for the evaluation (data/eval/chinese_everyday_dev.tsv, _test.tsv).
// The data folder is copied into a
// temporary root, where the service's request layer (IME_*, service/ime_kj/IMECallKrj.h) runs in
// this process on the real engine as the HMI's requests reach it: Traditional Chinese is
// initialised (initialize 0) in Zhuyin input (setIntParameter 1 0). Each item is measured in Zhuyin
// first as the set reads it (一 and 不 in the tones they take before the next syllable, where the
// set gives them so), then in Zhuyin with 一 and 不 in their citation tones, then in Pinyin. The
// HMI offers no Pinyin input for Chinese, so the tool chooses it beneath the request layer: it
// sends the engine the same input-mode command (ZOM_CMD_SET_INPUT_MODE) the service's adapter sends
// for Zhuyin, with the same fields applied and the Pinyin input method (2) in place of Zhuyin's
// (4); the service's requests then run on as before.
//
// For each item the keys of its syllables are typed as on a Zhuyin (Dachen) keyboard (addSymbol;
// Zhuyin: the letters, then the tone key ˊ ˇ ˋ ˙, or a space after a first-tone syllable; Pinyin:
// the letters, with an apostrophe only before a syllable starting with a, o or e), the candidates
// built (buildCandidates) and the first page taken (getCandidates). Its first candidate is the
// whole-input answer and the first greedy commit; the commit takes one syllable per character, and
// the syllables after it are typed anew and converted the same way until the reading is used up (or
// a first candidate is no conversion). The input is emptied between conversions (removeAllSymbols)
// and nothing is selected, so nothing is learned and no item sees another's text. As on the HMI,
// where a commit is the text before the cursor, the item's text committed so far is the next
// conversion's context (setPredictionContext); an item's first conversion has none
// (clearPredictionContext).
//
// A set whose readings hold marks, digits or Latin letters (typed as they are) is measured in
// Zhuyin a second time without them, as the same messages typed by a user who leaves them out.
//
// A key or a build the service refuses (a result other than 0) is counted and shown, and typing
// goes on as a user's would.
//
// Printed, for each typing and for phrases, sentences and all items: the items measured, exact
// whole-input top-1, exact greedy commit, the character accuracy of the greedy result and the
// items with a refusal. --show N prints, per typing, the first N items whose greedy result is not
// the text or that met a refusal: the reading, the text, the commits with a bar between them;
// --limit N measures the first N items only. Time is not measured here (bench/).
#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "EvalServiceRoot.h"
#include "cjk/ChineseEvalScore.h"
#include "cjk/Utf16Text.h"
#include "dictionary/DictionaryDescription.h"
#include "engine/api/ZOMEngine.h"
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

// What the service answered one conversion: its first candidate (empty when there is none), and
// the first key or build it refused, if any ("key U+3105", "build").
struct Conversion {
  std::string first;
  std::string refused;
};

std::string codePoint(char16_t key) {
  char name[8];
  std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(key));
  return name;
}

// The first candidate the service gives the syllables from `from` on, after the text `before`.
// A refused key is typed past, as a user types on.
Conversion firstCandidate(const chineseeval::Item& item, Method method, size_t from,
                          const std::string& before) {
  if (before.empty()) {
    IME_ClearPredictionContext();
  } else {
    IME_SetPredictionContext(before.data(), static_cast<int>(before.size()));
  }
  Conversion conversion;
  for (const char16_t key : chineseeval::keysFrom(item, method, from)) {
    if (IME_AddSymbol(key) != 0 && conversion.refused.empty())
      conversion.refused = "key " + codePoint(key);
  }
  int built = 0;
  if (IME_BuildCandidates(&built) != 0 && conversion.refused.empty()) conversion.refused = "build";
  const std::vector<std::string> page = IME_GetCandidates();
  IME_RemoveAllSymbols();
  if (!page.empty()) conversion.first = page[0];
  return conversion;
}

// One item typed: its whole-input first candidate, the greedy commits joined and shown with a
// bar between one commit and the next, and the first refusal on the way.
struct Typed {
  std::string first;
  std::string greedy;
  std::string shown;
  std::string refused;
};

// The first candidates taken in turn: each covers one syllable per character.
Typed typeItem(const chineseeval::Item& item, Method method) {
  Conversion conversion = firstCandidate(item, method, 0, {});
  Typed typed{conversion.first, {}, {}, conversion.refused};
  size_t at = 0;
  while (at < item.syllables.size()) {
    const std::string& candidate = conversion.first;
    const size_t units = cjktable::decodeUtf8(candidate).value_or(u"").size();
    typed.greedy += candidate;
    typed.shown += (typed.shown.empty() ? "" : "|") + candidate;
    if (units == 0 || candidate.find_first_of(" \t") != std::string::npos) break;
    at += units;
    if (at >= item.syllables.size()) break;
    conversion = firstCandidate(item, method, at, typed.greedy);
    if (typed.refused.empty()) typed.refused = conversion.refused;
  }
  return typed;
}

// Types every item in the input method chosen now. An item typed with the same syllables as the
// item of the same place in `earlier` (the set typed before) takes its result.
std::vector<Typed> typeAll(const std::vector<chineseeval::Item>& items, Method method,
                           const std::vector<chineseeval::Item>* earlierItems = nullptr,
                           const std::vector<Typed>* earlier = nullptr) {
  std::vector<Typed> typed;
  typed.reserve(items.size());
  for (size_t i = 0; i < items.size(); ++i) {
    if (earlier != nullptr && (*earlierItems)[i].syllables == items[i].syllables) {
      typed.push_back((*earlier)[i]);
    } else {
      typed.push_back(typeItem(items[i], method));
    }
  }
  return typed;
}

void printTally(const char* typing, const char* kind, const chineseeval::Tally& t) {
  std::printf(
      "%-15s %-9s %6zu items  whole top-1 %5.1f%%  greedy %5.1f%%  characters %5.1f%%  "
      "refused %zu\n",
      typing, kind, t.items, 100.0 * t.wholeRate(), 100.0 * t.greedyRate(),
      100.0 * t.characterAccuracy(), t.refused);
}

std::string readingOf(const chineseeval::Item& item, Method method) {
  const std::vector<std::u16string>& syllables =
      method == Method::zhuyin ? item.syllables : item.pinyin;
  std::u16string joined;
  for (const std::u16string& syllable : syllables)
    joined += (joined.empty() ? u"" : u" ") + syllable;
  return dictionaryfile::encodeUtf8(joined);
}

// Prints the figures of one typing of the set, and its first `show` misses and refusals.
void report(const std::vector<chineseeval::Item>& items, const std::vector<Typed>& typed,
            Method method, const char* typing, size_t show) {
  chineseeval::Score score;
  std::string misses;
  size_t shown = 0;
  for (size_t i = 0; i < items.size(); ++i) {
    const Typed& t = typed[i];
    const bool exact = score.add(items[i], t.first, t.greedy, !t.refused.empty());
    if ((exact && t.refused.empty()) || shown == show) continue;
    ++shown;
    misses += readingOf(items[i], method) + "  " + items[i].text + "  " + t.shown +
              (t.refused.empty() ? "" : "  (refused " + t.refused + ")") + '\n';
  }
  printTally(typing, "phrases", score.phrases());
  printTally(typing, "sentences", score.sentences());
  printTally(typing, "all", score.overall());
  if (shown != 0)
    std::printf("%s: first %zu misses (reading  expected  greedy commits):\n%s", typing, shown,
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
  const std::vector<Typed> asRead = typeAll(items, Method::zhuyin);
  report(items, asRead, Method::zhuyin, "Zhuyin", options.show);
  if (std::any_of(items.begin(), items.end(), [](const auto& item) { return item.marked; })) {
    std::vector<chineseeval::Item> bare;
    for (const chineseeval::Item& item : items) bare.push_back(chineseeval::withoutMarks(item));
    report(bare, typeAll(bare, Method::zhuyin), Method::zhuyin, "Zhuyin no marks", options.show);
  }
  std::vector<chineseeval::Item> citation;
  for (const chineseeval::Item& item : items) citation.push_back(chineseeval::citationTyping(item));
  const size_t retyped = static_cast<size_t>(std::count_if(
      citation.begin(), citation.end(),
      [&, i = size_t{0}](const auto& c) mutable { return c.syllables != items[i++].syllables; }));
  std::printf("(%zu items read 一 or 不 in another tone than their citation tone)\n", retyped);
  report(citation, typeAll(citation, Method::zhuyin, &items, &asRead), Method::zhuyin,
         "Zhuyin citation", options.show);
  std::fflush(stdout);
  if (!selectPinyinInput()) {
    IME_Shutdown();
    std::fprintf(stderr, "chinese_eval: the engine refuses Pinyin input on %s\n",
                 options.data.c_str());
    return 1;
  }
  report(items, typeAll(items, Method::pinyin), Method::pinyin, "Pinyin", options.show);
  IME_Shutdown();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::optional<evaltool::Options> options = evaltool::parseOptions(argc, argv);
  if (!options || !options->learn.empty()) {
    std::fprintf(stderr, "usage: chinese_eval <data folder> <set.tsv> [--show N] [--limit N]\n");
    return 2;
  }
  return measure(*options);
}
