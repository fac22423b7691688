// The sentences are mecab's analysis of the everyday sentences written for the kana-kanji
// evaluation (data/eval/japanese_everyday_dev.tsv and _test.tsv, analysed into
// <build>/japanese_corpus/everyday_next_dev.mecab and _test.mecab by the target
// japanese_next_word_sets): each morpheme with the endings that follow it is one word
// (jacorpus::endsWord: ございます, 撮って, 行きませんでした), the unit a user picks and the counted
// pairs of next words are made of. The
// service's request layer runs in this process on a copy of the data folder (EvalServiceRoot), in
// Japanese kana input, as kanji_eval runs it. Each sentence starts on an empty context (clear);
// each of its words is typed as its reading in hiragana, one key a kana (a symbol or a word
// without a reading as written), and the candidate that is its surface is picked; where none is,
// the first candidates are picked until the keys are used up, as a user who takes what is offered.
// Every pick is learned as the service learns it. After each pick the candidates of the empty input
// are the next words; the word that follows is measured unless it is a symbol or has no reading:
// top-1 when the first next word is it (or it and the words after it, which one pick commits),
// top-3 when one of the first three is.
//
// Printed: the words measured, top-1, top-3, and the words whose own surface was not offered.
// With a trace file, a line for each measured word: the word before, the word, its place among
// the next words (0 for none) and the first five next words, tab-separated.
#include "prediction/JapaneseNextWords.h"

#include <algorithm>
#include <fstream>
#include <optional>
#include <vector>

#include "EvalServiceRoot.h"
#include "corpus/JapaneseText.h"
#include "corpus/MecabCorpus.h"
#include "ime_kj/IMECallKrj.h"

namespace predicteval {

namespace {

constexpr size_t kTopMany = 3;
constexpr size_t kTracedNextWords = 5;
// Picks of first candidates for one word at most; a reading is never longer.
constexpr int kMostPicks = 64;

struct Word {
  std::string surface;
  std::u32string keys;
  bool measured = false;
};

struct Tally {
  size_t measured = 0;
  size_t top1 = 0;
  size_t top3 = 0;
  size_t notOffered = 0;
};

std::vector<std::vector<Word>> readSentences(std::istream& in, std::string& error) {
  std::vector<std::vector<Word>> sentences;
  jacorpus::MecabReader reader(in);
  jacorpus::Analysis analysis;
  while (reader.next(analysis)) {
    std::vector<Word> words;
    const jacorpus::Morpheme* last = nullptr;
    for (const jacorpus::Morpheme& m : analysis) {
      const std::optional<std::string> reading =
          jacorpus::isCountSkipped(m) ? std::nullopt : jacorpus::hiraganaReading(m);
      const std::u32string keys = jacorpus::decodeUtf8(reading ? *reading : m.surface);
      if (reading && last != nullptr && jacorpus::endsWord(*last, m)) {
        words.back().surface += m.surface;
        words.back().keys += keys;
      } else {
        words.push_back({m.surface, keys, reading.has_value()});
      }
      last = reading ? &m : nullptr;
    }
    if (!words.empty()) sentences.push_back(std::move(words));
  }
  error = reader.error();
  return sentences;
}

std::vector<std::string> build() {
  int count = 0;
  IME_BuildCandidates(&count);
  return IME_GetCandidates();
}

// Types the word and picks its surface; false when it was not offered and the first candidates
// were taken instead.
bool commit(const Word& word) {
  for (const char32_t key : word.keys) IME_AddSymbol(static_cast<int>(key));
  const std::vector<std::string> page = build();
  const auto found = std::find(page.begin(), page.end(), word.surface);
  if (found != page.end()) {
    IME_SelectCandidate(static_cast<int>(found - page.begin()));
    return true;
  }
  for (int picks = 0; picks < kMostPicks && !IME_GetSpelling().empty(); ++picks) {
    if (build().empty() || IME_SelectCandidate(0) != 0) break;
  }
  IME_RemoveAllSymbols();
  return false;
}

// The place of the first next word that is the sentence's words from `first` on, one or more of
// them (撮ってください for 撮って ください: one pick commits both); next.size() when there is none.
size_t placeOfNextWords(const std::vector<std::string>& next, const std::vector<Word>& sentence,
                        size_t first) {
  for (size_t k = 0; k < next.size(); ++k) {
    std::string words;
    for (size_t j = first; j < sentence.size() && sentence[j].measured; ++j) {
      words += sentence[j].surface;
      if (words == next[k]) return k;
      if (words.size() >= next[k].size()) break;
    }
  }
  return next.size();
}

void measureSentence(const std::vector<Word>& sentence, FILE* trace, Tally* tally) {
  IME_Clear();
  for (size_t i = 0; i < sentence.size(); ++i) {
    if (!commit(sentence[i])) ++tally->notOffered;
    if (i + 1 == sentence.size() || !sentence[i + 1].measured) continue;
    const std::vector<std::string> next = build();
    const std::string& expected = sentence[i + 1].surface;
    const size_t place = placeOfNextWords(next, sentence, i + 1);
    ++tally->measured;
    if (place == 0) ++tally->top1;
    if (place < kTopMany) ++tally->top3;
    if (trace == nullptr) continue;
    std::string shown;
    for (size_t k = 0; k < std::min(next.size(), kTracedNextWords); ++k)
      shown += (k == 0 ? "" : " ") + next[k];
    std::fprintf(trace, "%s\t%s\t%zu\t%s\n", sentence[i].surface.c_str(), expected.c_str(),
                 place < next.size() ? place + 1 : 0, shown.c_str());
  }
}

}  // namespace

int measureJapaneseNextWords(const std::string& analysis, const std::string& data, FILE* trace) {
  std::ifstream in(analysis, std::ios::binary);
  std::string error;
  const std::vector<std::vector<Word>> sentences =
      in ? readSentences(in, error) : std::vector<std::vector<Word>>{};
  if (sentences.empty() || !error.empty()) {
    std::fprintf(stderr, "predict_eval: %s: %s\n", analysis.c_str(),
                 !in             ? "cannot be read"
                 : error.empty() ? "no sentences"
                                 : error.c_str());
    return 1;
  }
  evaltool::ServiceRoot root;
  if (!root.startService("predict_eval", data, evaltool::kJapanese, evaltool::kKanaInput, error)) {
    std::fprintf(stderr, "predict_eval: %s\n", error.c_str());
    return 1;
  }
  Tally tally;
  for (const std::vector<Word>& sentence : sentences) measureSentence(sentence, trace, &tally);
  IME_Shutdown();
  const auto share = [&](size_t n) {
    return tally.measured == 0 ? 0.0 : 100.0 * static_cast<double>(n) / tally.measured;
  };
  std::printf(
      "%zu sentences, %zu next words measured: top-1 %.1f%%, top-3 %.1f%%; %zu words "
      "not offered as their own reading's candidate\n",
      sentences.size(), tally.measured, share(tally.top1), share(tally.top3), tally.notOffered);
  return 0;
}

}  // namespace predicteval
