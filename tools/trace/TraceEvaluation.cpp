/*
 * Scores the engine's trace decoder on synthetic traces. An engine core is started on a data
 * folder and given a keyboard geometry; words are drawn by seed and kept only if its dictionary
 * holds them. Each word is then turned into a trace over that geometry, decoded, and ranked among
 * the candidates returned. The core reports trouble through failure() and not by throwing, so
 * callers look at it before they use the dictionary or the geometry. With the same inputs and
 * seeds the traces repeat; the decode times do not.
 */
#include "trace/TraceEvaluation.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <set>

#include "KeymapDescription.h"
#include "dictionary/DictionaryDescription.h"
#include "engine/core/CandidateBuilders.h"
#include "engine/core/CandidateRequest.h"
#include "engine/core/EngineCore.h"
#include "engine/core/EngineCreateSettings.h"
#include "engine/core/PredictionCore.h"
#include "engine/dictionary/CompressedDictionary.h"
#include "engine/dictionary/DictionaryManager.h"
#include "input/SuggestionEntry.h"
#include "trace/TraceSynthesis.h"
#include "zomsysmem/zomsystemcontext.h"

namespace traceevaluation {

// The system layer and the settings are given pointers into this struct, so it stays at one heap
// address for the core's whole life. The core is declared after what it was started with, and so
// is destroyed before it.
struct EvaluationCore::State {
  ZOMSystemContext context{};
  bool attached = false;
  std::string lang;
  EngineCreateSettings settings{};
  EngineCore core;
  bool opened = false;
};

EvaluationCore::EvaluationCore(const std::string& dataFolder, const std::string& layoutPath)
    : state_(std::make_unique<State>()) {
  // Every early return below still leaves a constructed object, so the destructor runs and undoes
  // as much of the start as was reached.
  State& s = *state_;
  s.context.swapFlag = 1;
  s.context.newline.text[0] = '\n';
  s.attached = ZOMSystem_Attach(&s.context) == ZOM_SUCCESS;
  if (!s.attached) {
    failure_ = "the system layer did not attach";
    return;
  }
  s.lang = dataFolder + "/Lang";
  std::memset(&s.settings, 0, sizeof s.settings);
  s.settings.version = 5;
  std::memcpy(s.settings.primaryLanguage, u"en-US", sizeof s.settings.primaryLanguage);
  // Borrows the string's buffer: lang must not be changed once this is set.
  s.settings.keyMapFolder = s.lang.c_str();
  s.settings.installKind = 8;
  s.settings.keyMapVariant = 2;
  if (s.core.initialize(nullptr, dataFolder.c_str(), &s.settings) != kResultSuccess ||
      s.core.changeDataFolder(dataFolder.c_str()) != kResultSuccess) {
    failure_ = "the core did not start on " + dataFolder;
    return;
  }
  uint8_t flag = 0;
  if (s.core.openLanguageData(&flag, 0) != kResultSuccess) {
    failure_ = "the language data did not open";
    return;
  }
  // Set only here, so that the destructor unloads language data only when it was opened.
  s.opened = true;
  if (english() == nullptr) {
    failure_ = "no English dictionary";
    return;
  }
  // Reading the layout may throw. An exception leaving the constructor would skip the destructor,
  // and the system layer would stay attached; it becomes a failure text instead.
  try {
    const KeymapDescription layout = readKeymapDescription(layoutPath);
    if (!tracesynthesis::fillGeometry(layout, s.core.traceDecoderSettings()) ||
        s.core.traceDecoderSettings()->build() != kResultSuccess) {
      failure_ = "the layout has no usable keys";
    }
  } catch (const std::exception& error) {
    failure_ = error.what();
  }
}

EvaluationCore::~EvaluationCore() {
  // Undoes the start in reverse: the language data goes before the core that holds it, and the
  // system layer is detached last.
  State& s = *state_;
  if (s.opened) s.core.unloadLanguageData();
  s.core.close();
  if (s.attached) ZOMSystem_Detach();
}

EngineCore& EvaluationCore::core() { return state_->core; }

// Looked up afresh at each call; null when the core has no prediction core, no dictionary manager
// or no such dictionary.
DictionaryBase* EvaluationCore::english() {
  DictionaryManager* manager = state_->core.predictionCore() != nullptr
                                   ? state_->core.predictionCore()->dictionaryManager()
                                   : nullptr;
  return manager != nullptr ? manager->findDictionary(kEnglish) : nullptr;
}

// Dereferences without a check, so it is for a core whose failure() is empty.
const KeyboardGeometry& EvaluationCore::geometry() { return *state_->core.traceDecoderSettings(); }

std::vector<std::u16string> drawWords(const std::vector<std::string>& listPaths, size_t count,
                                      uint64_t seed, DictionaryBase* dictionary) {
  // The vector keeps first-seen order and the set only filters repeats, so the shuffle's input
  // depends on the order of the lists and their lines.
  std::vector<std::u16string> all;
  std::set<std::u16string> seen;
  for (const std::string& listPath : listPaths) {
    std::ifstream in(listPath);
    for (std::string line; std::getline(in, line);) {
      std::u16string word;
      if (!dictionaryfile::decodeUtf8(line, &word) || word.empty()) continue;
      // A line with a capital, an accent, a space or an apostrophe is dropped whole, not trimmed
      // or folded.
      if (!std::all_of(word.begin(), word.end(),
                       [](char16_t c) { return c >= u'a' && c <= u'z'; })) {
        continue;
      }
      if (seen.insert(word).second) all.push_back(word);
    }
  }
  std::mt19937_64 random(seed);
  // The order a seed gives is repeatable with one standard library; another may shuffle
  // differently from the same generator.
  std::shuffle(all.begin(), all.end(), random);
  std::vector<std::u16string> drawn;
  for (const std::u16string& word : all) {
    if (drawn.size() >= count) break;
    WordId id = 0;
    // Asked after the shuffle, so lookups stop once enough words are found. Without a dictionary
    // nothing is drawn.
    if (dictionary != nullptr && dictionary->findWord(word.c_str(), &id) == kResultSuccess) {
      drawn.push_back(word);
    }
  }
  return drawn;
}

namespace {

// The word in the case the dictionary gives it; empty when the dictionary does not hold it.
std::u16string dictionaryCase(std::u16string word, DictionaryBase* dictionary) {
  // Folded first, so the case in the text has no say: LONDON is looked up as london and comes back
  // as London if its attribute asks for a capital first letter.
  for (char16_t& c : word) c = c >= u'A' && c <= u'Z' ? c + 32 : c;
  WordId id = 0;
  char16_t stored[kWordBufferUnits] = {};
  uint8_t attribute = 0;
  if (dictionary->findWord(word.c_str(), &id) != kResultSuccess ||
      dictionary->getWord(id, stored, &attribute) != kResultSuccess) {
    return u"";
  }
  if ((attribute & kWordCapitalWord) != 0) {
    for (char16_t& c : word) c = c >= u'a' && c <= u'z' ? c - 32 : c;
  } else if ((attribute & kWordForceFirstUpper) != 0) {
    word[0] = word[0] >= u'a' && word[0] <= u'z' ? word[0] - 32 : word[0];
  }
  return word;
}

bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

}  // namespace

std::vector<std::u16string> drawRunningWords(const std::vector<std::string>& textPaths,
                                             size_t count, uint64_t seed,
                                             DictionaryBase* dictionary) {
  // Holds every occurrence, repeats included, which is what makes frequent words likelier to come
  // early in the shuffle. Repeats are removed only afterwards.
  std::vector<std::string> running;
  for (const std::string& path : textPaths) {
    std::ifstream in(path);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (size_t i = 0; i < text.size();) {
      if (!isAsciiLetter(text[i]) && text[i] != '\'') {
        ++i;
        continue;
      }
      size_t end = i;
      bool apostrophe = false;
      while (end < text.size() && (isAsciiLetter(text[end]) || text[end] == '\'')) {
        apostrophe = apostrophe || text[end] == '\'';
        ++end;
      }
      // A byte of 0x80 or more belongs to a UTF-8 character outside ASCII, so the run before it is
      // only part of a word: the caf of café is not kept.
      const bool letters = end == text.size() || static_cast<unsigned char>(text[end]) < 0x80;
      if (!apostrophe && letters) running.push_back(text.substr(i, end - i));
      i = end;
    }
  }
  std::mt19937_64 random(seed);
  std::shuffle(running.begin(), running.end(), random);
  std::vector<std::u16string> drawn;
  std::set<std::u16string> seen;
  for (const std::string& token : running) {
    // The null test has to come before dictionaryCase, which uses the dictionary unchecked.
    if (drawn.size() >= count || dictionary == nullptr) break;
    const std::u16string word =
        dictionaryCase(std::u16string(token.begin(), token.end()), dictionary);
    // Compared in the dictionary's case, so The and the count as one word.
    if (!word.empty() && seen.insert(word).second) drawn.push_back(word);
  }
  return drawn;
}

std::vector<std::u16string> decodeWord(EvaluationCore& core, const std::u16string& word,
                                       double spread, uint64_t seed, uint64_t wanted,
                                       double* microseconds, tracesynthesis::Finger finger) {
  const tracesynthesis::Trace trace =
      tracesynthesis::synthesise(core.geometry(), word, spread, seed, finger);
  TraceInput points;
  // The input only points into the trace's vectors, so the trace must stay alive and unchanged
  // until the decode returns.
  points.x = trace.x.data();
  points.y = trace.y.data();
  points.pointCount = trace.x.size();
  std::vector<SuggestionEntry*> list;
  CandidateRequest request;
  request.wantedCount = wanted;
  request.flags = kTraceWholeTrace | kRequestStoredCase;
  request.candidates = &list;
  request.trace = &points;
  BuildContext context;
  context.request = &request;
  context.contextLanguage = kEnglish;
  std::vector<std::u16string> out;
  // The clock starts after the trace is made and stops before the candidates are copied, so only
  // the decode is timed.
  const auto start = std::chrono::steady_clock::now();
  const EngineResult result = core.core().predictionCore()->decodeTrace(context);
  if (microseconds != nullptr) {
    *microseconds =
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
  }
  if (result == kResultSuccess) {
    for (const SuggestionEntry* entry : list) {
      out.emplace_back(entry->text.data(), entry->text.length());
    }
  }
  // The entries are this function's to delete, whatever the result was; their texts have been
  // copied by now.
  for (SuggestionEntry* entry : list) delete entry;
  return out;
}

std::u16string keyPath(const KeyboardGeometry& geometry, const std::u16string& word) {
  std::u16string path;
  const KeyRect* last = nullptr;
  for (const char16_t letter : word) {
    char16_t lower = letter >= u'A' && letter <= u'Z' ? letter + 32 : letter;
    const KeyRect* key = geometry.keyOfCharacter(lower, nullptr);
    // A letter without a key leaves last as it was, so equal keys on both sides of it still merge.
    // With one key a letter, hello gives helo.
    if (key == nullptr || key == last) continue;
    last = key;
    path += key->characters[0];
  }
  return path;
}

Report evaluate(EvaluationCore& core, const std::vector<std::u16string>& words, double spread,
                uint64_t seed, tracesynthesis::Finger finger) {
  Report report;
  uint64_t n = 0;
  for (const std::u16string& word : words) {
    double microseconds = 0;
    // The seed goes by position, so words added at the end leave the traces of the earlier ones
    // unchanged.
    const std::vector<std::u16string> candidates =
        decodeWord(core, word, spread, seed + n++, 3, &microseconds, finger);
    report.decodeMicroseconds.push_back(microseconds);
    // An exact match, case included: a word not given in the dictionary's case would count as a
    // miss.
    const auto found = std::find(candidates.begin(), candidates.end(), word);
    // SIZE_MAX stands for not found. It fails both tallies below, falls under the misses, and
    // makes the loop compare all the candidates.
    const size_t rank =
        found == candidates.end() ? SIZE_MAX : static_cast<size_t>(found - candidates.begin());
    Tally& length = report.byLength[word.size()];
    for (Tally* tally : {&report.overall, &length}) {
      ++tally->words;
      if (rank == 0) ++tally->top1;
      if (rank < 3) ++tally->top3;
    }
    bool shared = false;
    const std::u16string path = keyPath(core.geometry(), word);
    // Only candidates ahead of the word matter: at rank 1 just the first is compared, at rank 0
    // none.
    for (size_t i = 0; i < std::min(rank, candidates.size()); ++i) {
      if (keyPath(core.geometry(), candidates[i]) == path) shared = true;
    }
    if (rank >= 3)
      report.misses.push_back({word, candidates, shared});
    else if (rank > 0 && shared)
      report.sharedPaths.push_back({word, candidates, shared});
  }
  return report;
}

double percentile(std::vector<double> values, double fraction) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  // With four values and a fraction of 0.5 the rank is 2, the second smallest. A fraction of 0
  // gives rank 0, which is raised to 1, the smallest.
  const double rank = std::ceil(std::clamp(fraction, 0.0, 1.0) * values.size());
  return values[static_cast<size_t>(std::max(rank, 1.0)) - 1];
}

}  // namespace traceevaluation
