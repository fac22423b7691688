// Evaluation of the trace decoder through an engine core opened on a data set: words drawn from
// word lists with a fixed seed, each traced synthetically over the English layout at a spread and
// decoded in whole-trace mode without context; top-1 and top-3 overall and by word length, and
// the time each decode took. Used by the evaluation program in bench/ and by its short version
// among the tests.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "KeyboardGeometry.h"
#include "trace/TraceSynthesis.h"

class EngineCore;
class DictionaryBase;

namespace traceevaluation {

inline constexpr uint8_t kEnglish = 2;

// An engine core on a data folder (a copy of the default data set), opened as the engine opens
// it, with its keyboard geometry filled from a layout description. It attaches the system
// layer's context for its lifetime.
class EvaluationCore {
 public:
  EvaluationCore(const std::string& dataFolder, const std::string& layoutPath);
  ~EvaluationCore();
  EvaluationCore(const EvaluationCore&) = delete;
  EvaluationCore& operator=(const EvaluationCore&) = delete;

  // Empty when the core stands; else what failed.
  const std::string& failure() const { return failure_; }
  EngineCore& core();
  DictionaryBase* english();
  const KeyboardGeometry& geometry();

 private:
  struct State;
  std::unique_ptr<State> state_;
  std::string failure_;
};

// Up to count distinct words of the lists (one a line, UTF-8) drawn in a seeded shuffle, keeping
// those of letters a-z that the dictionary holds.
std::vector<std::u16string> drawWords(const std::vector<std::string>& listPaths, size_t count,
                                      uint64_t seed, DictionaryBase* dictionary);
inline std::vector<std::u16string> drawWords(const std::string& listPath, size_t count,
                                             uint64_t seed, DictionaryBase* dictionary) {
  return drawWords(std::vector<std::string>{listPath}, count, seed, dictionary);
}

// Up to count distinct words of running text (UTF-8 files), drawn by position in a seeded
// shuffle of the text's words, so that a word the text uses often is likelier to be drawn, each
// once. A word is a run of letters a-z and A-Z between characters that are not letters or
// apostrophes (a word with an apostrophe is passed over); it is kept when the dictionary holds it,
// in the case the dictionary gives it (London, I, the), whatever its case in the text.
std::vector<std::u16string> drawRunningWords(const std::vector<std::string>& textPaths,
                                             size_t count, uint64_t seed,
                                             DictionaryBase* dictionary);

// The candidates of the word's trace at the spread (in key widths), best first; the decode's
// wall time in microseconds into *microseconds when given.
std::vector<std::u16string> decodeWord(
    EvaluationCore& core, const std::u16string& word, double spread, uint64_t seed, uint64_t wanted,
    double* microseconds = nullptr, tracesynthesis::Finger finger = tracesynthesis::Finger::kDrawn);

// The keys a word's trace passes in order, each run of letters on one key once, as the keys'
// first characters.
std::u16string keyPath(const KeyboardGeometry& geometry, const std::u16string& word);

struct Tally {
  size_t words = 0;
  size_t top1 = 0;
  size_t top3 = 0;
};

struct Miss {
  std::u16string word;
  std::vector<std::u16string> candidates;
  bool sharedKeyPath;  // a candidate before it has the same key path
};

struct Report {
  Tally overall;
  std::map<size_t, Tally> byLength;
  std::vector<Miss> misses;       // words not in the top 3
  std::vector<Miss> sharedPaths;  // words not first because another word has their key path
  std::vector<double> decodeMicroseconds;  // one a word, in the words' order
};

// The candidates are asked for in the case the dictionary stores (as the service asks for its
// suggestions). Each word traced by the finger at the spread, its trace seeded by seed plus its
// position among the words.
Report evaluate(EvaluationCore& core, const std::vector<std::u16string>& words, double spread,
                uint64_t seed, tracesynthesis::Finger finger = tracesynthesis::Finger::kDrawn);

// The value below which the fraction (0 to 1) of the values lies (nearest rank); 0 for none.
double percentile(std::vector<double> values, double fraction);

}  // namespace traceevaluation
